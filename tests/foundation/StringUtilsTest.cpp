/*
 * Pins down the behaviour of the free text functions: searching, splitting, conversion, quoting,
 * line handling, templates, replacing, similarity, masking and file appends. Many tests walk a
 * local table of inputs and expected results and stream the input into the failure message, so a
 * broken row can be identified. Positions are one-based with 0 for "not found". Functions that
 * return through reference parameters are often handed stale values first, which shows that old
 * content is overwritten. Only the file test touches the disk, and its appends build up one file,
 * so their order is part of the expected bytes.
 */
#include <gtest/gtest.h>

#include "foundation/StringUtils.h"
#include "tests/support/TestSupport.h"

#include <QFile>

namespace {

// ---------------------------------------------------------------------------
// Search and position

struct StrUtilPosCase {
    const char* sub;
    const char* text;
    // One-based; a start below 1 searches from the beginning, and one behind the end finds
    // nothing.
    int start;
    int expected;
};

TEST(StringUtils, PosFromAndPosTextFrom)
{
    // With start 3, "b" in "abcb" is found at 4, counted from the start of the text and not from
    // the search position. An empty search text is never found.
    const StrUtilPosCase exact[] = {
        {"b", "abcb", 1, 2},   {"b", "abcb", 3, 4},   {"b", "abcb", 5, 0},  {"", "abc", 1, 0},
        {"abcd", "abc", 1, 0}, {"B", "abcb", 1, 0},   {"abc", "abc", 1, 1}, {"c", "abc", 0, 3},
    };
    for (const auto& c : exact)
        EXPECT_EQ(PosFrom(c.sub, c.text, c.start), c.expected) << c.sub << " in " << c.text << " from " << c.start;

    const StrUtilPosCase caseless[] = {
        {"B", "abcb", 1, 2}, {"b", "ABCB", 3, 4}, {"X", "abc", 1, 0}, {"bc", "aBC", -5, 2}, {"", "abc", 1, 0},
    };
    for (const auto& c : caseless)
        EXPECT_EQ(PosTextFrom(c.sub, c.text, c.start), c.expected) << c.sub << " in " << c.text;
    // Only a-z change when upper-casing.
    EXPECT_EQ(PosTextFrom(QString::fromUtf8("\xc3\xa9"), QString::fromUtf8("x\xc3\x89"), 1), 0);
}

TEST(StringUtils, LastPosBeforeAndCountOccurrences)
{
    // The whole match must lie within the first N characters. The second "ab" covers positions 4
    // and 5, so N = 5 reaches it, and an N beyond the end acts like the text length.
    EXPECT_EQ(LastPosBefore("ab", "abxab", 5), 4);
    EXPECT_EQ(LastPosBefore("ab", "abxab", 4), 1); // the second one reaches past N
    EXPECT_EQ(LastPosBefore("ab", "abxab", 1), 0);
    EXPECT_EQ(LastPosBefore("ab", "abxab", 99), 4);
    EXPECT_EQ(LastPosBefore("", "abxab", 5), 0);

    // Overlapping matches count: "aaaa" holds "aa" at positions 1, 2 and 3. Case matters, and an
    // empty search text gives 0 instead of looping.
    EXPECT_EQ(CountOccurrences("aaaa", "aa"), 3);
    EXPECT_EQ(CountOccurrences("aaa", "aa"), 2);
    EXPECT_EQ(CountOccurrences("aXa", "x"), 0);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

TEST(StringUtils, StartsEndsAndVowel)
{
    EXPECT_TRUE(StartsWithText("Create table", "CREATE"));
    EXPECT_FALSE(StartsWithText("Cr", "CREATE"));
    // Each text starts with the empty prefix, while a text shorter than the prefix or suffix can't
    // match.
    EXPECT_TRUE(StartsWithText("x", ""));
    EXPECT_TRUE(EndsWithText("name.XML", ".xml"));
    EXPECT_FALSE(EndsWithText("xml", ".xml"));
    EXPECT_TRUE(StartsWithVowel("entity"));
    EXPECT_TRUE(StartsWithVowel("Order"));
    EXPECT_FALSE(StartsWithVowel("table"));
    EXPECT_FALSE(StartsWithVowel(""));
}

TEST(StringUtils, ExtractBetweenAndGetWordAfter)
{
    QString v = "stale";
    // The fourth argument turns case sensitivity on. The blanks next to the delimiters belong to
    // the result.
    EXPECT_TRUE(ExtractBetween("x BEGIN body END y", "begin", "end", false, v));
    EXPECT_EQ(v, QString(" body "));
    // A failed search also clears the output, so callers can't mistake an earlier result for a new
    // one.
    EXPECT_FALSE(ExtractBetween("x BEGIN body END y", "begin", "end", true, v));
    EXPECT_EQ(v, QString());
    v = "stale";
    EXPECT_FALSE(ExtractBetween("(abc", "(", ")", true, v));
    EXPECT_EQ(v, QString());
    EXPECT_TRUE(ExtractBetween(")a(b)", "(", ")", true, v)); // closing searched behind opening
    EXPECT_EQ(v, QString("b"));

    int pos = -1;
    QString word;
    GetWordAfter("CREATE VIEW V1", "create view ", pos, word);
    // The search text has 12 characters and matches at 1, so the word behind it starts at 13.
    EXPECT_EQ(pos, 13);
    EXPECT_EQ(word, QString("V1"));
    // A line break ends the word, so "AS" on the next line is not picked up.
    GetWordAfter("CREATE VIEW V1\r\nAS", "view ", pos, word);
    EXPECT_EQ(word, QString("V1"));
    GetWordAfter("CREATE TABLE", "view", pos, word);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(word, QString());
}

TEST(StringUtils, GetSectionLines)
{
    const QStringList lines = {"head", "[[One]]", "a", "", "b", "[[Two]]", "c"};
    // The section runs to the next "[[...]]" header. Blank lines inside it are kept, and each
    // line, the last one included, gets a CR LF.
    EXPECT_EQ(GetSectionLines(lines, "one"), QString("a\r\n\r\nb\r\n"));
    EXPECT_EQ(GetSectionLines(lines, "one", Qt::CaseSensitive), QString());
    EXPECT_EQ(GetSectionLines(lines, "Two"), QString("c\r\n"));
    EXPECT_EQ(GetSectionLines(lines, "Three"), QString());
    // A header followed directly by another gives the same empty result as a missing section.
    EXPECT_EQ(GetSectionLines({"[[E]]", "[[F]]"}, "E"), QString());
}

// ---------------------------------------------------------------------------
// Split and join

TEST(StringUtils, SplitTextAndSplitIntoStrings)
{
    struct {
        const char* text;
        const char* sep;
        QStringList split;    // SplitText
        QStringList strings;  // SplitIntoStrings
    } cases[] = {
        {"a;b;", ";", {"a", "b", ""}, {"a", "b", ""}},
        {"a,b,", ",", {"a", "b", ""}, {"a", "b", ""}},
        {"", ";", {}, {}},
        {"a", ";", {"a"}, {"a"}},
        {";", ";", {"", ""}, {"", ""}},
        {"a::b::c", "::", {"a", "b", "c"}, {"a", "b", "c"}},
        {"a;b", "", {"a;b"}, {"a;b"}},
    };
    // A trailing separator yields a final empty piece, but an empty text yields no pieces at all.
    // An empty separator leaves the text whole. The "old" entry must vanish, since both functions
    // replace the list instead of appending.
    for (const auto& c : cases) {
        QStringList list = {"old"};
        SplitText(c.text, list, c.sep);
        EXPECT_EQ(list, c.split) << c.text;
        QStringList strings = {"old"};
        SplitIntoStrings(strings, c.text, c.sep);
        EXPECT_EQ(strings, c.strings) << c.text;
    }
    EXPECT_EQ(JoinStrings({"a", "b", ""}, ", "), QString("a, b, "));
    EXPECT_EQ(JoinStrings({}, ","), QString());
}

TEST(StringUtils, SplitOffFirst)
{
    QString text = "a=b=c";
    QString piece;
    // The text is shortened in place and the separator itself is dropped, so repeated calls walk
    // through the pieces.
    SplitOffFirst(text, "=", piece);
    EXPECT_EQ(piece, QString("a"));
    EXPECT_EQ(text, QString("b=c"));
    // Without a separator the whole remainder becomes the piece and the text ends up empty, which
    // lets a loop over the pieces finish.
    SplitOffFirst(text, "x", piece);
    EXPECT_EQ(piece, QString("b=c"));
    EXPECT_EQ(text, QString());

    // The first separator far into a long text.
    QString longText = QString(70000, u'x') + "|tail|end";
    SplitOffFirst(longText, "|", piece);
    EXPECT_EQ(piece.size(), 70000);
    EXPECT_EQ(longText, QString("tail|end"));
}

TEST(StringUtils, ExtractToken)
{
    const QStringList seps = {" ", "(", ")", "-"};
    struct {
        const char* text;
        const char* token;
        // The separator that was found, except that "-" is reported as "**". An empty value means
        // that none was found.
        const char* sep;
        const char* rest;
    } cases[] = {
        {"ORDER-BY", "ORDER", "**", "BY"},
        {"ORDER BY", "ORDER", " ", "BY"},
        {"f(x)-y", "f", "(", "x)-y"},
        {"a-b c", "a", "**", "b c"},   // earliest position wins
        {"(x", "", "(", "x"},
        {"plain", "plain", "", ""},
    };
    for (const auto& c : cases) {
        // Works on a copy, because ExtractToken cuts the token and its separator off the text.
        QString text = c.text;
        QString sep = "old";
        QString token = "old";
        ExtractToken(text, seps, sep, token);
        EXPECT_EQ(token, QString(c.token)) << c.text;
        EXPECT_EQ(sep, QString(c.sep)) << c.text;
        EXPECT_EQ(text, QString(c.rest)) << c.text;
    }
    // On equal positions the earlier separator of the list wins.
    QString text = "a--b";
    QString sep, token;
    ExtractToken(text, {"--", "-", ";"}, sep, token);
    EXPECT_EQ(sep, QString("--"));
    EXPECT_EQ(text, QString("b"));

    QStringList result;
    TokenizeText("CHAR(10) NOT", result, seps);
    // Separators are entries of their own. No empty entry stands between the adjacent ")" and " ",
    // but a text that ends without a separator adds two empty entries at the end.
    EXPECT_EQ(result, QStringList({"CHAR", "(", "10", ")", " ", "NOT", "", ""}));
}

TEST(StringUtils, RemoveStrings)
{
    QStringList list = {"a", "B", "b", "c"};
    // Each requested text removes one entry, the first that matches. Ignoring case, that is "B",
    // so the later "b" stays; "x" matches nothing and is ignored.
    RemoveStrings(list, {"b", "x"});
    EXPECT_EQ(list, QStringList({"a", "b", "c"}));
    RemoveStrings(list, {"C"}, Qt::CaseSensitive);
    EXPECT_EQ(list, QStringList({"a", "b", "c"}));
}

// ---------------------------------------------------------------------------
// Boolean, numbers, dates

TEST(StringUtils, BooleanTextForms)
{
    EXPECT_EQ(BoolTo01(true), QString("1"));
    EXPECT_EQ(BoolTo01(false), QString("0"));
    EXPECT_EQ(BoolToTrueFalse(true), QString("TRUE"));
    EXPECT_EQ(BoolToYesNo(false), QString("No"));

    struct {
        const char* text;
        // The three tests widen step by step: "yes", then also "1", then also "y" and "true". Case
        // is ignored but blanks are not trimmed, so "yes " and " 1" fail all of them.
        bool yes, oneOrYes, trueText;
    } cases[] = {
        {"Yes", true, true, true},   {"yEs", true, true, true},     {"1", false, true, true},
        {"y", false, false, true},   {"True", false, false, true},  {"TRUE", false, false, true},
        {"T", false, false, false},  {"", false, false, false},     {" 1", false, false, false},
        {"no", false, false, false}, {"yes ", false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsYes(c.text), c.yes) << c.text;
        EXPECT_EQ(IsOneOrYes(c.text), c.oneOrYes) << c.text;
        EXPECT_EQ(IsTrueText(c.text), c.trueText) << c.text;
    }
}

TEST(StringUtils, IntegerTests)
{
    struct {
        const char* text;
        // A leading "-" passes only as an integer, and "+" passes nowhere. The two digit tests
        // differ on the empty text: allDigits accepts it because no character is wrong, digits
        // needs at least one.
        bool isInteger, allDigits, digits;
        // Text that can't be converted or doesn't fit in 32 bits gives 0, so the result alone
        // can't tell "0" from a failure. The lowest value is written as a subtraction because the
        // literal 2147483648 doesn't fit an int.
        int safe;
    } cases[] = {
        {"123", true, true, true, 123},   {"-42", true, false, false, -42}, {"", false, true, false, 0},
        {"-", false, false, false, 0},    {"+5", false, false, false, 0},   {"1.5", false, false, false, 0},
        {" 7", false, false, false, 0},   {"007", true, true, true, 7},
        {"2147483647", true, true, true, 2147483647},
        {"2147483648", true, true, true, 0}, // too big for 32 bits
        {"-2147483648", true, false, false, int(-2147483647 - 1)},
        {"99999999999999999999", true, true, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInteger(c.text), c.isInteger) << c.text;
        EXPECT_EQ(IsAllDigits(c.text), c.allDigits) << c.text;
        EXPECT_EQ(IsDigits(c.text), c.digits) << c.text;
        EXPECT_EQ(StrToIntSafe(c.text), c.safe) << c.text;
    }
    EXPECT_EQ(IntMax(3, -1), 3);
    EXPECT_EQ(IntMin(3, -1), -1);
}

TEST(StringUtils, StrToFloatAnySeparator)
{
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySeparator("-12"), -12.0);
    EXPECT_THROW(StrToFloatAnySeparator("abc"), EConvertError);
    EXPECT_THROW(StrToFloatAnySeparator(""), EConvertError);
    // Either mark works as the decimal separator, but not both together: there is no support for
    // thousands separators.
    EXPECT_THROW(StrToFloatAnySeparator("1.000,5"), EConvertError);
}

TEST(StringUtils, IsoDates)
{
    EXPECT_EQ(DateTimeToISOText(QDateTime(QDate(2023, 3, 5), QTime(7, 8, 9))), QString("2023-03-05 07:08:09"));
    // The year is padded to four digits, which keeps the fields at fixed places and the texts
    // sortable.
    EXPECT_EQ(DateTimeToISOText(QDateTime(QDate(987, 12, 31), QTime(23, 0, 0))), QString("0987-12-31 23:00:00"));

    // Blank text gives a fixed default one second past midnight, whereas ISOTextToDate gives the
    // same day at midnight.
    EXPECT_EQ(ISOTextToDateTime(" "), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(ISOTextToDateTime("2023-03-05 07:08:09"), QDateTime(QDate(2023, 3, 5), QTime(7, 8, 9)));
    // Separators are not checked; missing time fields count as 0.
    EXPECT_EQ(ISOTextToDateTime("2023/03/05T07"), QDateTime(QDate(2023, 3, 5), QTime(7, 0, 0)));
    // Unreadable month and day count as 1.
    EXPECT_EQ(ISOTextToDateTime("2023-xx-yy"), QDateTime(QDate(2023, 1, 1), QTime(0, 0, 0)));
    EXPECT_EQ(ISOTextToDate("2023-03-05 07:08:09"), QDateTime(QDate(2023, 3, 5), QTime(0, 0, 0)));
    EXPECT_EQ(ISOTextToDate(""), QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)));

    // Fields that can be read but don't form a real date or time throw; they are not clamped.
    // February 30 therefore fails, although an unreadable day would have become 1.
    EXPECT_THROW(ISOTextToDateTime("2023-02-30 00:00:00"), EConvertError);
    EXPECT_THROW(ISOTextToDateTime("2023-01-01 25:00:00"), EConvertError);
    EXPECT_THROW(ISOTextToDate("abcd-01-01"), EConvertError); // year 0
    EXPECT_THROW(ISOTextToDate("2023-13-01"), EConvertError);
}

TEST(StringUtils, IsNullVariant)
{
    EXPECT_TRUE(IsNullVariant(QVariant()));
    // A variant can have a type and still hold no value; that counts as null, while 0 and the
    // empty text are values.
    EXPECT_TRUE(IsNullVariant(QVariant(QMetaType::fromType<int>())));
    EXPECT_FALSE(IsNullVariant(QVariant(0)));
    EXPECT_FALSE(IsNullVariant(QVariant(QString(""))));
}

// ---------------------------------------------------------------------------
// Case, cleaning, shaping

TEST(StringUtils, CaseModes)
{
    struct {
        // 0 keeps the text, 1 and 2 change all of it, 3 capitalizes the first character and lowers
        // the rest, and 4 does so for each part between underscores. An unknown mode such as 9
        // acts like 0.
        int mode;
        const char* text;
        const char* expected;
    } cases[] = {
        {0, "oRdEr_line", "oRdEr_line"},     {1, "order_Line", "ORDER_LINE"},
        {2, "ORDER_Line", "order_line"},     {3, "oRDER_LINE", "Order_line"},
        {4, "ORDER_LINE_ITEM", "Order_Line_Item"}, {4, "_a__b", "_A__B"},
        {3, "", ""},                          {4, "", ""},
        {9, "Keep", "Keep"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyCaseMode(c.mode, c.text), QString(c.expected)) << c.mode << " " << c.text;

    const QStringList texts = CaseModeTexts();
    ASSERT_EQ(texts.size(), 5);
    // The position in the list is the mode number, so reordering the texts would change what a
    // chosen text means.
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(CaseModeFromText(texts[i]), i);
    EXPECT_EQ(texts[4], QString("First char after \"_\" upper case"));
    // An unrecognized text gives 0, the mode that leaves its input alone.
    EXPECT_EQ(CaseModeFromText("upper case"), 0);
    EXPECT_EQ(CaseModeFromText("Upper case "), 0);
    EXPECT_EQ(CapitalizeText("hELLO"), QString("Hello"));
    EXPECT_EQ(CapitalizeText(""), QString());
}

TEST(StringUtils, QuotesAndNames)
{
    EXPECT_EQ(RemoveQuoteChars("[a].\"b\".'c'.`d`"), QString("a.b.c.d"));
    EXPECT_EQ(StripQuoteChars("[x]"), QString("x"));
    // Existing quotes are removed before each part around the dot is quoted anew, so they don't
    // pile up. An empty name stays empty instead of becoming "[]".
    EXPECT_EQ(QuoteQualifiedName("\"dbo\".tab", "[", "]"), QString("[dbo].[tab]"));
    EXPECT_EQ(QuoteQualifiedName("a.b", "[", "]"), QString("[a].[b]"));
    EXPECT_EQ(QuoteQualifiedName("t", "\"", "\""), QString("\"t\""));
    EXPECT_EQ(QuoteQualifiedName("", "[", "]"), QString());
    const struct {
        const char* name;
        const char* open;
        const char* close;
        const char* quoted;
    } identifiers[] = {
        {"it's", "\"", "\"", "\"it's\""},
        {"dq\"name", "\"", "\"", "\"dq\"\"name\""},
        {"a.b", "\"", "\"", "\"a.b\""},
        {"end\"", "\"", "\"", "\"end\"\"\""},
        {"b`t", "`", "`", "`b``t`"},
        {"[x]y]", "[", "]", "[[x]]y]]]"},
        {"plain", "", "", "plain"},
    };
    // Here the name is one identifier: a dot doesn't split it and quotes in it are data. Only the
    // closing delimiter is doubled, so "[x]y]" becomes "[", "[x", "]]", "y", "]]", "]". Empty
    // delimiters leave the name as it is.
    for (const auto& c : identifiers)
        EXPECT_EQ(QuoteIdentifier(c.name, c.open, c.close), QString(c.quoted)) << c.name;
    // A name written between one pair of delimiters; anything else is a name.
    EXPECT_EQ(UndelimitedName("[Order Lines]"), QString("Order Lines"));
    EXPECT_EQ(UndelimitedName("\"Order\""), QString("Order"));
    // The inner "]" means that the outer brackets are not a single pair, so nothing is removed.
    EXPECT_EQ(UndelimitedName("[a]b]"), QString("[a]b]"));
    EXPECT_EQ(UndelimitedName("\"lead"), QString("\"lead"));
    // One character can't be both the opening and the closing delimiter.
    EXPECT_EQ(UndelimitedName("\""), QString("\""));
    // Empty brackets are dropped even with blanks inside, but those with a length or precision
    // stay.
    EXPECT_EQ(NormalizeTypeName("varchar ( )"), QString("VARCHAR"));
    EXPECT_EQ(NormalizeTypeName(" int [] "), QString("INT"));
    EXPECT_EQ(NormalizeTypeName("numeric(10,2)"), QString("NUMERIC(10,2)"));
    EXPECT_EQ(RemoveInvalidFileNameChars("a\\b/c:d*e?f\"g<h>i|j"), QString("abcdefghij"));
}

TEST(StringUtils, ShapingRoutines)
{
    QString t = "  x y ";
    // Changes the text in place and returns the number of masked blanks; later blanks are
    // untouched.
    EXPECT_EQ(MaskLeadingSpaces(t), 2);
    EXPECT_EQ(t, QString("!!x y "));
    QString none = "x";
    EXPECT_EQ(MaskLeadingSpaces(none), 0);

    // Empty stays empty, because a lone backslash would be a path to the root.
    EXPECT_EQ(AddTrailingBackslash(""), QString());
    EXPECT_EQ(AddTrailingBackslash("c:\\x\\"), QString("c:\\x\\"));
    EXPECT_EQ(AddTrailingBackslash("c:\\x"), QString("c:\\x\\"));
    EXPECT_EQ(DeleteLastChar("abc"), QString("ab"));
    EXPECT_EQ(DeleteLastChar(""), QString());

    // Blanks here are space, CR and LF. A tab is not one, so trimming stops at it and the space
    // before the inner tab survives.
    EXPECT_EQ(TrimBlanks(" \r\n\tx \t\r\n "), QString("\tx \t"));
    EXPECT_EQ(TrimLeadingBlanks("\n x "), QString("x "));
    EXPECT_EQ(TrimTrailingBlanks(" x \r\n"), QString(" x"));
    // Only the CR LF pair is removed; a lone LF or CR stays.
    EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc\r"), QString("ab\nc\r"));
    EXPECT_EQ(PadRight("ab", u'.', 4), QString("ab.."));
    EXPECT_EQ(PadLeft("ab", u'0', 4), QString("00ab"));
    // Padding never shortens: a text already longer than the width comes back whole.
    EXPECT_EQ(PadLeft("abcde", u'0', 4), QString("abcde"));
    EXPECT_EQ(RepeatText("ab", 3), QString("ababab"));
    EXPECT_EQ(RepeatText("ab", 0), QString());
    EXPECT_EQ(RepeatText("ab", -2), QString());
}

TEST(StringUtils, LineRoutines)
{
    struct {
        const char* text;
        // One tab at most is taken from each line, so two tabs leave one.
        const char* noTabs;
        const char* trimmed;
        // Lines holding only blanks go as well, yet trailing blanks on the remaining lines are
        // kept.
        const char* noEmpty;
    } cases[] = {
        {"\t\ta\r\n\tb", "\ta\r\nb\r\n", "\t\ta\r\n\tb\r\n", "\t\ta\r\n\tb\r\n"},
        {"x  \t\ny\r", "x  \t\r\ny\r\n", "x\r\ny\r\n", "x  \t\r\ny\r\n"},
        {"\r\n", "\r\n", "\r\n", ""},
        {"\t", "", "", ""},
        {"  ", "  \r\n", "", ""},
        {"", "", "", ""},
        {"a\r\n \r\n\r\nb", "a\r\n \r\n\r\nb\r\n", "a\r\n\r\n\r\nb\r\n", "a\r\nb\r\n"},
    };
    // Whatever line breaks come in, CR LF goes out, and a last line without a break gets one. If
    // that unterminated last line ends up empty, it adds nothing, so a lone tab gives an empty
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveLeadingTabs(c.text), QString(c.noTabs)) << c.text;
        EXPECT_EQ(TrimLinesRight(c.text), QString(c.trimmed)) << c.text;
        EXPECT_EQ(RemoveEmptyLines(c.text), QString(c.noEmpty)) << c.text;
    }
    EXPECT_EQ(TextToLines("a\r\nb\rc\nd\n"), QStringList({"a", "b", "c", "d"}));
    // A break closes its line and doesn't open another, so two breaks make two empty lines, not
    // three.
    EXPECT_EQ(TextToLines("\n\n"), QStringList({"", ""}));
}

// ---------------------------------------------------------------------------
// Template placeholder

TEST(StringUtils, FillTemplatePlaceholder)
{
    struct {
        const char* templ;
        const char* placeholder;
        const char* value;
        const char* expected;
    } cases[] = {
        {"a{ DEFAULT %d%} b", "%d%", "5", "a DEFAULT 5 b"},
        {"a{ DEFAULT %d%} b", "%d%", "", "a b"},
        {"x %d% {y}", "%d%", "5", "x 5 {y}"},
        {"{a} %d%", "%d%", "", "{a} "},
        {"a {x %D% y} b", "%d%", "", "a  b"},          // placeholder ignores case
        {"no placeholder {here}", "%d%", "", "no placeholder {here}"},
        {"{%d%} and {%d%}", "%d%", "", " and {}"},      // only the first group resolves
        {"{%d%} and {%d%}", "%d%", "v", "v and {v}"},
        {"{a %d%", "%d%", "", "{a "},                   // no closing brace: no group
        {"{a %d% { b }", "%d%", "", "{a  { b }"},       // "{" first on the forward scan
        {"{%d%}", "%d%", "x}y", "xy}"},                 // a "}" in the value ends the group
        {"{%d%}", "%d%", "x{y", "{x{y}"},               // a "{" in the value cancels it
        {"p&^q", "%d%", "", "p&^q"},                    // unchanged when the placeholder is absent
    };
    // The value goes in first, then the braces around the first placeholder are looked up. With a
    // value only the braces are dropped; with an empty value the whole group goes, so "a{ DEFAULT
    // %d%} b" becomes "a b". Later placeholders are filled too, but their braces stay. As the
    // lookup runs on the filled text, braces in a value take part in it.
    for (const auto& c : cases)
        EXPECT_EQ(FillTemplatePlaceholder(c.templ, c.placeholder, c.value), QString(c.expected))
            << c.templ << " / " << c.value;
    // An empty placeholder returns the template unchanged.
    EXPECT_EQ(FillTemplatePlaceholder("a %d%", "", "v"), QString("a %d%"));
}

// ---------------------------------------------------------------------------
// Search and replace

TEST(StringUtils, SearchAndReplacePlain)
{
    struct {
        const char* text;
        const char* search;
        const char* replaceText;
        // Without replace, each hit is kept in its own spelling and wrapped in BOLD marks, and the
        // replacement text is ignored.
        bool caseSensitive, wholeWord, replace;
        const char* expected;
        // A changed flag for plain searches, not a count: "Abc abc" has two hits and still gives
        // 1.
        int result;
    } cases[] = {
        {"Abc abc", "abc", "", false, false, false, "<BOLD>abc</BOLD> <BOLD>abc</BOLD>", 1},
        {"Abc abc", "abc", "", true, false, false, "Abc <BOLD>abc</BOLD>", 1},
        {"Abc abc", "abc", "X", false, false, true, "X X", 1},
        {"aaaa", "aa", "b", true, false, true, "bb", 1},            // no overlap
        {"cat catalog (cat)", "cat", "dog", true, true, true, "dog catalog (dog)", 1},
        {"catalog", "cat", "dog", true, true, true, "catalog", 0},
        // Letters, digits and "_" make words; every other character ends one.
        {"CUSTOMER_ID ID ID2 \xc3\xa4ID ID.x", "ID", "K", true, true, true, "CUSTOMER_ID K ID2 \xc3\xa4ID K.x", 1},
        {"_ID", "ID", "K", true, true, true, "_ID", 0},
        {"a-ID,ID;(ID)", "ID", "K", true, true, true, "a-K,K;(K)", 1},
        {"abc", "x", "y", true, false, true, "abc", 0},
        {"abc", "abc", "abc", true, false, true, "abc", 0},         // unchanged text gives 0
    };
    for (const auto& c : cases) {
        QString out;
        EXPECT_EQ(SearchAndReplaceText(QString::fromUtf8(c.text), c.search, c.replaceText, c.caseSensitive,
                                       c.wholeWord, c.replace, false, out),
                  c.result)
            << c.text << " / " << c.search;
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.text << " / " << c.search;
    }
}

TEST(StringUtils, SearchAndReplaceRegEx)
{
    QString out;
    // In pattern mode the result is the number of matches, so callers can't compare it with the
    // flag of a plain search.
    EXPECT_EQ(SearchAndReplaceText("Abc abc", "a.", "", false, false, false, true, out), 2);
    EXPECT_EQ(out, QString("<BOLD>Ab</BOLD>c <BOLD>ab</BOLD>c"));
    EXPECT_EQ(SearchAndReplaceText("Abc abc", "a.", "", true, false, false, true, out), 1);
    EXPECT_EQ(out, QString("Abc <BOLD>ab</BOLD>c"));
    // The replacement is taken literally.
    EXPECT_EQ(SearchAndReplaceText("a1 b2", "(\\w)(\\d)", "\\2$1", true, false, true, true, out), 2);
    EXPECT_EQ(out, QString("\\2$1 \\2$1"));
    // Multi-line always on.
    EXPECT_EQ(SearchAndReplaceText("x\r\ny", "^y", "Z", true, false, true, true, out), 1);
    EXPECT_EQ(out, QString("x\r\nZ"));
    // A match count, not a changed flag: replacing by the same text still counts.
    EXPECT_EQ(SearchAndReplaceText("aa", "a", "a", true, false, true, true, out), 2);
    EXPECT_EQ(SearchAndReplaceText("abc", "x", "y", true, false, true, true, out), 0);
    EXPECT_EQ(out, QString("abc"));
    // The unclosed group is no valid pattern, and this is raised as an error instead of being
    // reported as 0 matches.
    EXPECT_THROW(SearchAndReplaceText("abc", "(", "", true, false, true, true, out), ERegExError);
}

TEST(StringUtils, SearchAndReplaceEndsOnEmptyMatches)
{
    QString out = "stale";
    // An empty search text matches nothing in either mode, but the output still receives the
    // input, replacing the stale value.
    EXPECT_EQ(SearchAndReplaceText("abc", "", "x", true, false, true, false, out), 0);
    EXPECT_EQ(out, QString("abc"));
    EXPECT_EQ(SearchAndReplaceText("abc", "", "x", true, false, true, true, out), 0);
    EXPECT_EQ(out, QString("abc"));
    // A pattern that matches the empty text moves on behind each match.
    EXPECT_EQ(SearchAndReplaceText("ab", "x*", "-", true, false, true, true, out), 3);
    EXPECT_EQ(out, QString("-a-b-"));
    EXPECT_EQ(SearchAndReplaceText("a\nb", "^", ">", true, false, true, true, out), 2);
    EXPECT_EQ(out, QString(">a\n>b"));
}

// ---------------------------------------------------------------------------
// Similarity and masking

TEST(StringUtils, StringSimilarity)
{
    struct {
        const char* a;
        const char* b;
        // Percentage of the longer text, rounded down: "Customer" shares 8 of 9 characters with
        // "Customers", 88.9, so 88. Order counts, as the reversed "dcba" scores only 25, and case
        // counts too.
        int expected;
    } cases[] = {
        {"Customer", "Customers", 88}, {"Customers", "Customer", 88}, {"", "x", 0},
        {"x", "", 0},                  {"abc", "abc", 100},           {"abc", "xyz", 0},
        {"ABC", "abc", 0},             {"abcd", "dcba", 25},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringSimilarity(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
    // Long texts work too.
    const QString longA = QString(600, u'a');
    EXPECT_EQ(StringSimilarity(longA, longA), 100);
    // The shorter text is contained completely, but 300 of 600 characters give just 50.
    EXPECT_EQ(StringSimilarity(longA, QString(300, u'a')), 50);
}

TEST(StringUtils, MaskDelimitedBlocks)
{
    QString result;
    QStringList items;
    // Each block moves to the list with its delimiters, and a mark made of the prefix and its list
    // index takes its place, so the original text can be put back later.
    MaskDelimitedBlocks("x='a' and y='b'", "'", "'", result, "s", items);
    EXPECT_EQ(result, QString("x=%s0% and y=%s1%"));
    EXPECT_EQ(items, QStringList({"'a'", "'b'"}));

    // Numbering goes on from the items already there; CR LF in a block is written as "#13#10".
    MaskDelimitedBlocks("a /* c1\r\nc2 */ b /* open", "/*", "*/", result, "c", items);
    EXPECT_EQ(result, QString("a %c2% b /* open"));
    EXPECT_EQ(items.last(), QString("/* c1#13#10c2 */"));

    QStringList none;
    // With an empty prefix the blocks are cut out and not collected.
    MaskDelimitedBlocks("x='a' y", "'", "'", result, "", none);
    EXPECT_EQ(result, QString("x= y"));
    EXPECT_TRUE(none.isEmpty());
    // Without an opening delimiter there is nothing to search for, and the text passes through
    // unchanged.
    MaskDelimitedBlocks("x='a'", "", "'", result, "s", none);
    EXPECT_EQ(result, QString("x='a'"));
    // Two adjacent quotes are an empty block, masked like any other, while the single quote below
    // can't close itself.
    MaskDelimitedBlocks("''", "'", "'", result, "s", none);
    EXPECT_EQ(result, QString("%s0%"));
    EXPECT_EQ(none, QStringList({"''"}));
    MaskDelimitedBlocks("'", "'", "'", result, "s", none);
    EXPECT_EQ(result, QString("'"));
}

// ---------------------------------------------------------------------------
// File appends

TEST(StringUtils, FileAppends)
{
    testsupport::TempDir dir;
    const QString file = dir.file("log.txt");
    // The first append creates the file. Text is stored with one byte per character here, so the
    // two UTF-8 bytes of the accented letter end up as the single byte E9.
    AppendTextToFile(file, QString::fromUtf8("caf\xc3\xa9"));
    AppendTextToFile(file, QString("|"));
    // Breaks are written as CR LF and the last line gets one too; in the next call the empty
    // string becomes a blank line.
    AppendLinesToFile(file, "a\nb\r\nc");
    AppendStringsToFile(file, {"x", ""});
    // The byte array overload writes its bytes as they are, without any text conversion.
    AppendTextToFile(file, QByteArray("\x01\xff", 2));
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("caf\xe9|a\r\nb\r\nc\r\nx\r\n\r\n\x01\xff", 21));

    // Missing folders are not created, and a path that names a folder can't be opened for
    // appending; both raise the same error type.
    EXPECT_THROW(AppendTextToFile(dir.file("missing/folder/f.txt"), QString("x")), EFileAppendError);
    EXPECT_THROW(AppendLinesToFile(dir.path(), "x"), EFileAppendError);
}

} // namespace
