/*
 * Runs a table of default-value texts through four helpers, comparing each answer with the one
 * listed beside the text, then tries IsQuotedDefault on two literals of its own.
 */
#include "model/DefaultValueForms.h"

#include <gtest/gtest.h>

TEST(DefaultValueForms, ExpressionsCallsAndConstants)
{
    // The flags are independent: "((1 + 2))" is both an expression and a constant, whereas "(1) +
    // (2)" is only a constant. Its first parenthesis closes before the end, so stripping must
    // leave the text whole.
    const struct {
        const char* text;
        bool expression;
        bool singleCall;
        bool constant;
        const char* stripped;
    } cases[] = {
        {"now()", true, true, false, "now()"},
        {"(UUID())", true, false, false, "UUID()"},
        {"((1 + 2))", true, false, true, "1 + 2"},
        {"(1) + (2)", false, false, true, "(1) + (2)"},
        {"substring(x, 1, 2)", true, true, false, "substring(x, 1, 2)"},
        {"now() AT TIME ZONE 'UTC'", true, false, false, "now() AT TIME ZONE 'UTC'"},
        {"nextval('t_id_seq'::regclass)", true, true, false, "nextval('t_id_seq'::regclass)"},
        {"'a::b'", false, false, true, "'a::b'"},
        {"'it''s (x)'", false, false, true, "'it''s (x)'"},
        {"f(')')", true, true, false, "f(')')"},
        {"CURRENT_TIMESTAMP", false, false, false, "CURRENT_TIMESTAMP"},
        {"-12.5", false, false, true, "-12.5"},
        {"hello world", false, false, false, "hello world"},
        {"(unclosed", false, false, false, "(unclosed"},
        {"'open", false, false, false, "'open"},
        {"", false, false, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDefaultExpression(QLatin1String(c.text)), c.expression) << c.text;
        EXPECT_EQ(IsSingleCall(QLatin1String(c.text)), c.singleCall) << c.text;
        EXPECT_EQ(IsConstantDefault(QLatin1String(c.text)), c.constant) << c.text;
        EXPECT_EQ(StripEnclosingParentheses(QLatin1String(c.text)), QLatin1String(c.stripped)) << c.text;
    }
    // A doubled quote does not end a literal, so this is one quoted value. The next text also
    // starts and ends with quotes, but holds two literals.
    EXPECT_TRUE(IsQuotedDefault(QStringLiteral("'it''s'")));
    EXPECT_FALSE(IsQuotedDefault(QStringLiteral("'a' || 'b'")));
}
