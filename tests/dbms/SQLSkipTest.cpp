#include "dbms/SQLTextUtils.h"

#include <gtest/gtest.h>

namespace {

QStringList sqlskip_Spans(const QString& text, const TSQLSkipRules& rules)
{
    static const char* const kinds[] = {"none", "text", "name", "dollar", "line", "block"};
    QStringList spans;
    ForEachSQLSpan(text, rules, [&](qsizetype start, const TSQLSpan& span) {
        spans << QString::fromLatin1(kinds[int(span.Kind)]) + (span.Closed ? QStringLiteral(":") : QStringLiteral("!:"))
                     + text.mid(start, span.End - start);
    });
    return spans;
}

TEST(SQLSkipTest, OnePassFindsQuotedTextsAndComments)
{
    TSQLSkipRules parser = SQLSkipRulesForDialect(QString());
    parser.HashComments = parser.RemComments = parser.SlashComments = parser.BraceComments = true;
    const struct { const char* dialect; bool parserRules; const char* text; QStringList spans; } cases[] = {
        // A quote in a comment or in another kind of quoted text opens nothing.
        {"", false, "a -- it's\nb /* \"x */ 'c\"d' \"e'f\"",
         {"line:-- it's", "block:/* \"x */", "text:'c\"d'", "name:\"e'f\""}},
        // Doubled closing delimiters stay inside.
        {"", false, "'it''s' \"a\"\"b\" [x]]y] `p``q`", {"text:'it''s'", "name:\"a\"\"b\"", "name:[x]]y]", "name:`p``q`"}},
        // MySQL: a backslash escapes; "# " at a line start or after a blank.
        {"mysql", false, "'a\\'b' \"c\\\"d\" x#y # z\n#w", {"text:'a\\'b'", "name:\"c\\\"d\"", "line:# z"}},
        {"", false, "'a\\'b'", {"text:'a\\'", "text!:'"}},
        // MySQL: "--" is a comment only before a blank.
        {"mysql", false, "3--1 -- x\n4--\t5 --", {"line:-- x", "line:--\t5 --"}},
        // PostgreSQL: E'' escapes, dollar quotes, nested block comments, no brackets.
        {"postgresql", false, "E'a\\'b' $$ 'x $$ $t$ y $t$ /* a /* b */ c */ [d]",
         {"text:'a\\'b'", "dollar:$$ 'x $$", "dollar:$t$ y $t$", "block:/* a /* b */ c */"}},
        // Oracle: "REM " first on a line only.
        {"oracle", false, "THEOREM x\n  REM note\nREMARK", {"line:REM note"}},
        {"", true, "a // b\n{c} d", {"line:// b", "block:{c}"}},
        // Unclosed texts and comments run to the end.
        {"", false, "x 'open", {"text!:'open"}},
        {"", false, "x /* open", {"block!:/* open"}},
        {"", false, "[open", {"name!:[open"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlskip_Spans(QString::fromUtf8(c.text), c.parserRules ? parser : SQLSkipRulesForDialect(QLatin1String(c.dialect))),
                  c.spans)
            << c.text;

    EXPECT_EQ(SplitOutsideQuotes(QStringLiteral("\"s.x\".[t.y].z"), u'.', SQLSkipRulesForDialect(QString())),
              (QStringList{QStringLiteral("\"s.x\""), QStringLiteral("[t.y]"), QStringLiteral("z")}));
    EXPECT_EQ(IndexOfCharOutsideQuotes(QStringLiteral("'a;b' -- ;\n;"), u';', 0, SQLSkipRulesForDialect(QString())), 11);
}

} // namespace
