// Comparison rules: the stored form, reading back, property access and
// applying rules to a text.
#include "compare/core/zIDMatcher.h"

#include "foundation/BRNException.h"

#include <gtest/gtest.h>

namespace {

// Follows comparison rules from objects to their stored text, back to objects, and on to the
// strings they rewrite. The first helper fills a rule in memory and the second turns one into
// stored text, the form ApplyComparisonRules takes, so the apply cases also pass through writing
// and parsing. The tests share no state and need no fixture. Failures are expected as exceptions
// that name the rule.
std::unique_ptr<TBRNComparisonRule> MakeRule(const QString& name, const QString& find, const QString& replace,
                                              bool wholeWords = false, bool caseSensitive = false, bool regex = false)
{
    auto rule = std::make_unique<TBRNComparisonRule>();
    rule->SetName(name);
    rule->TextToFind = find;
    rule->ReplaceText = replace;
    rule->WholeWordsOnly = wholeWords;
    rule->CaseSensitive = caseSensitive;
    rule->IsRegularExpression = regex;
    return rule;
}

// Takes over the rule and returns it as one stored line that ends in a line break. Because of that
// ending, the results of two calls can simply be joined to give a list of two rules.
QString RulesText(std::unique_ptr<TBRNComparisonRule> rule)
{
    TBRNComparisonRules rules;
    rules.push_back(std::move(rule));
    return ComparisonRulesToText(rules);
}

} // namespace

TEST(ComparisonRulesTest, StoredFormAndReadingBack)
{
    // The name has < and & in it to show that values are escaped; flags are written as Yes or No.
    auto rule = MakeRule(QStringLiteral("a<b & c"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"), true);
    EXPECT_EQ(rule->WriteProperties(),
              QStringLiteral("<CRNAME>a&lt;b &amp; c</CRNAME><CRTTF>VARCHAR2</CRTTF><CRRT>VARCHAR</CRRT>"
                             "<CRWW>Yes</CRWW><CRCS>No</CRCS><CRREGEX>No</CRREGEX>"));
    // Moving the rule into the list empties the local pointer, so its own text had to be checked
    // before this.
    TBRNComparisonRules list;
    list.push_back(std::move(rule));
    list.push_back(MakeRule(QStringLiteral("second"), QStringLiteral("x\r\ny"), QStringLiteral("p\nq\rr"), false,
                            true, true));
    const QString text = ComparisonRulesToText(list);
    // Two rules give two line breaks. The second rule has three more breaks inside its values, and
    // none of them may reach the text, where a break separates rules.
    EXPECT_EQ(text.count(QLatin1String("\r\n")), 2);
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));

    TBRNComparisonRules read;
    // Blank lines before and after, with spaces or a tab in them, must not turn into empty rules.
    ParseComparisonRules(QStringLiteral("\r\n   \r\n") + text + QStringLiteral("  \t\r\n"), read);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->GetName(), QStringLiteral("a<b & c"));
    EXPECT_EQ(read[0]->TextToFind, QStringLiteral("VARCHAR2"));
    EXPECT_TRUE(read[0]->WholeWordsOnly);
    EXPECT_FALSE(read[0]->CaseSensitive);
    // Line breaks inside a value do not survive storing (nor split the rule).
    EXPECT_EQ(read[1]->TextToFind, QStringLiteral("xy"));
    EXPECT_EQ(read[1]->ReplaceText, QStringLiteral("pqr"));
    EXPECT_TRUE(read[1]->CaseSensitive);
    EXPECT_TRUE(read[1]->IsRegularExpression);
    // The inner breaks were already dropped by the first writing, so writing again gives the same
    // text.
    EXPECT_EQ(ComparisonRulesToText(read), text);

    // Missing elements: empty texts, flags "No".
    TBRNComparisonRules partial;
    // Three lines ended by a bare line feed give three rules. The second shows that a lower-case
    // yes counts as set, and the third that a line without any known element still becomes a rule,
    // with empty values.
    ParseComparisonRules(QStringLiteral("<CRNAME>only a name</CRNAME>\n<CRTTF>x</CRTTF><CRCS>yes</CRCS>\ngarbage"),
                         partial);
    ASSERT_EQ(partial.size(), 3u);
    EXPECT_EQ(partial[0]->GetName(), QStringLiteral("only a name"));
    EXPECT_EQ(partial[0]->TextToFind, QString());
    EXPECT_FALSE(partial[0]->WholeWordsOnly || partial[0]->CaseSensitive || partial[0]->IsRegularExpression);
    EXPECT_EQ(partial[1]->TextToFind, QStringLiteral("x"));
    EXPECT_TRUE(partial[1]->CaseSensitive);
    EXPECT_EQ(partial[2]->GetName(), QString());

    // No rules means no text at all, not even a line break.
    EXPECT_EQ(ComparisonRulesToText(TBRNComparisonRules()), QString());
}

TEST(ComparisonRulesTest, PropertiesByNameAndAssign)
{
    TBRNComparisonRule rule;
    // Flags read as No until they are set.
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("WholeWordsOnly")), QStringLiteral("No"));
    // Property names are found whatever their letter case, and the mixed spellings here and in the
    // reads below test that.
    rule.SetPropertyValue(QStringLiteral("objectname"), QStringLiteral("r1"));
    rule.SetPropertyValue(QStringLiteral("texttofind"), QStringLiteral("a"));
    rule.SetPropertyValue(QStringLiteral("REPLACETEXT"), QStringLiteral("b"));
    rule.SetPropertyValue(QStringLiteral("casesensitive"), QStringLiteral("YES"));
    // Only the word yes, in any case, switches a flag on. "true" does not, so this property still
    // reads No further down.
    rule.SetPropertyValue(QStringLiteral("wholewordsonly"), QStringLiteral("true"));
    rule.SetPropertyValue(QStringLiteral("IsRegularExpression"), QStringLiteral("yes"));
    EXPECT_EQ(rule.GetName(), QStringLiteral("r1"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("ObjectName")), QStringLiteral("r1"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("TextToFind")), QStringLiteral("a"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("replacetext")), QStringLiteral("b"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("CaseSensitive")), QStringLiteral("Yes"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("WholeWordsOnly")), QStringLiteral("No"));
    EXPECT_EQ(rule.GetPropertyValue(QStringLiteral("isregularexpression")), QStringLiteral("Yes"));

    // Comparing the written form covers the name, both texts and all three flags in one check.
    TBRNComparisonRule copy;
    copy.Assign(&rule);
    EXPECT_EQ(copy.WriteProperties(), rule.WriteProperties());
}

TEST(ComparisonRulesTest, ApplyingRules)
{
    // Each row gives a rules text, an input and the exact result. Two worked rows: with a to b
    // followed by b to c, "a b" becomes "b b" and then "c c". With ID to K as an expression, the
    // whole-words flag is ignored, so GUID loses its last two letters to K and becomes GUK.
    const struct {
        const char* what;
        // The stored form as it would be kept in settings, one rule to a line; blank text means no
        // rules.
        QString rules;
        QString text;
        // Compared in full, so line breaks count: a rule that takes a carriage return along must
        // show that here.
        QString result;
    } cases[] = {
        {"blank rules text", QStringLiteral("  \r\n\r\n \t\n"), QStringLiteral("a VARCHAR2(10)"),
         QStringLiteral("a VARCHAR2(10)")},
        {"plain, any case", RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"))),
         QStringLiteral("a varchar2(10),\r\nb VARCHAR2(5)"), QStringLiteral("a VARCHAR(10),\r\nb VARCHAR(5)")},
        {"plain, case-sensitive",
         RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR"), false, true)),
         QStringLiteral("a varchar2, b VARCHAR2"), QStringLiteral("a varchar2, b VARCHAR")},
        {"whole words", RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("ID"), QStringLiteral("KEY"), true)),
         QStringLiteral("ID GUID id (ID)"), QStringLiteral("KEY GUID KEY (KEY)")},
        {"regular expression, each line",
         RulesText(MakeRule(QStringLiteral("r"), QStringLiteral(" TABLESPACE.*$"), QString(), false, false, true)),
         QStringLiteral("CREATE TABLE a (x INT) tablespace t1;\r\nCREATE INDEX i ON a (x) TABLESPACE t2\r\nEND"),
         // "$" stands before the line feed, so ".*" takes the carriage return along.
         QStringLiteral("CREATE TABLE a (x INT)\nCREATE INDEX i ON a (x)\nEND")},
        {"regular expression, start of line",
         RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("^--.*\\n"), QString(), false, false, true)),
         QStringLiteral("-- one\nA\n-- two\nB"), QStringLiteral("A\nB")},
        {"replacement taken literally",
         RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("(a)(b)"), QStringLiteral("$1\\2&"), false, true, true)),
         QStringLiteral("ab AB"), QStringLiteral("$1\\2& AB")},
        {"whole words off for expressions",
         RulesText(MakeRule(QStringLiteral("r"), QStringLiteral("ID"), QStringLiteral("K"), true, true, true)),
         QStringLiteral("GUID ID"), QStringLiteral("GUK K")},
        {"later rules see earlier ones",
         RulesText(MakeRule(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b")))
             + RulesText(MakeRule(QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("c"))),
         QStringLiteral("a b"), QStringLiteral("c c")},
        {"empty text to find", RulesText(MakeRule(QStringLiteral("r"), QString(), QStringLiteral("x"))),
         QStringLiteral("abc"), QStringLiteral("abc")},
        {"hostile replacement", RulesText(MakeRule(QStringLiteral("<&>"), QStringLiteral("x"), QStringLiteral("<\"&'\u65e5>"))),
         QStringLiteral("x"), QStringLiteral("<\"&'\u65e5>")},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share one check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TBRNDDComparer::ApplyComparisonRules(c.text, c.rules), c.result);
    }
    // The opening parenthesis is never closed, which makes the expression invalid; as plain text
    // it would be accepted.
    const QString broken =
        RulesText(MakeRule(QStringLiteral("my rule"), QStringLiteral("(unclosed"), QString(), false, false, true));
    // Caught by hand because the message is examined, not just the type of the exception.
    try {
        TBRNDDComparer::ApplyComparisonRules(QStringLiteral("text"), broken);
        // Reached only if the call returns normally, which would mean that a broken rule went
        // unnoticed.
        ADD_FAILURE() << "an invalid expression was applied";
    } catch (const EBRNException& e) {
        // The quotation marks are part of the search, so the name must appear in the message as a
        // quoted whole.
        EXPECT_TRUE(e.Message().contains(QLatin1String("\"my rule\""))) << e.Message().toStdString();
    }
}
