/*
 * Drives the free SQL text routines with tables of input and expected output, then with random
 * text. The routines share a few conventions that the cases pin down: an empty token stands for a
 * line break, words compare without regard to case, and a search that finds nothing gives -1 or
 * leaves its output alone. Literals can be swapped for numbered markers before tokens are split
 * and put back afterwards, so the tests for protection, tokens and option clauses describe steps
 * that depend on each other. A change in how the tokenizer ends a line shows up in many of the
 * later checks.
 */
#include "dbms/SQLTextUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Starts from a fresh list on every call, so a test sees only the tokens of its own text.
QStringList sqlTokens(const QString& text)
{
    QStringList tokens;
    TokenizeSQL(text, tokens);
    return tokens;
}

// Records the calls ParseDataTypeText makes, in order.
struct RecordingDataType {
    // Each setter appends "Name=value" to this one list, so a single comparison checks the values,
    // the order of the calls and that no extra call was made.
    QStringList calls;
    void SetDataType(const QString& v) { calls << "DataType=" + v; }
    void SetLength(const QString& v) { calls << "Length=" + v; }
    void SetPrecision(int v) { calls << "Precision=" + QString::number(v); }
    void SetAutoNumber(bool v) { calls << QStringLiteral("AutoNumber=") + (v ? "true" : "false"); }
    void SetZeroFill(bool v) { calls << QStringLiteral("ZeroFill=") + (v ? "true" : "false"); }
    void SetUnsigned(bool v) { calls << QStringLiteral("Unsigned=") + (v ? "true" : "false"); }
    void SetItems(const QString& v) { calls << "Items=" + v; }
    void SetSeed(int v) { calls << "Seed=" + QString::number(v); }
    void SetIncrement(int v) { calls << "Increment=" + QString::number(v); }
};

} // namespace

TEST(SQLTextUtils, ParseDataTypeText)
{
    struct Case {
        QString text, name, length;
        int precision;
        bool autoNumber;
        int seed, increment;
        bool zeroFill, isUnsigned;
        QString items;
    };
    // The rows also fix the defaults: length "0", precision 0, seed 0 and increment 1. A part that
    // isn't a number falls back to its default, so "decimal(10,x)" keeps length 10 with precision
    // 0, while "max" passes because the length is text. Enum and set lists go to the items and
    // leave the length at "0". Once auto_increment has been met, a later identity(3,3) no longer
    // changes seed or increment.
    const Case cases[] = {
        {"int(11) unsigned zerofill", "INT", "11", 0, false, 0, 1, true, true, ""},
        {"decimal(10,2)", "DECIMAL", "10", 2, false, 0, 1, false, false, ""},
        {"NUMERIC ( 12 , 4 )", "NUMERIC", "12", 4, false, 0, 1, false, false, ""},
        {"decimal(10,x)", "DECIMAL", "10", 0, false, 0, 1, false, false, ""},
        {"varchar(max)", "VARCHAR", "max", 0, false, 0, 1, false, false, ""},
        {"enum('a','b')", "ENUM", "0", 0, false, 0, 1, false, false, "'a','b'"},
        {"enum('a,b','c')", "ENUM", "0", 0, false, 0, 1, false, false, "'a,b','c'"},
        {"set('x y', 'it''s')", "SET", "0", 0, false, 0, 1, false, false, "'x y','it''s'"},
        {"int identity(5,2)", "INT", "0", 0, true, 5, 2, false, false, ""},
        {"int identity", "INT", "0", 0, true, 0, 1, false, false, ""},
        {"int identity(a,b)", "INT", "0", 0, true, 0, 1, false, false, ""},
        {"int auto_increment", "INT", "0", 0, true, 0, 1, false, false, ""},
        {"bigint(20) AUTO_INCREMENT identity(3,3)", "BIGINT", "20", 0, true, 0, 1, false, false, ""},
        {"double precision", "DOUBLE", "0", 0, false, 0, 1, false, false, ""},
        {"\"varchar\"(30)", "VARCHAR", "30", 0, false, 0, 1, false, false, ""},
        {"[nvarchar](40)", "NVARCHAR", "40", 0, false, 0, 1, false, false, ""},
        {"char()", "CHAR", "0", 0, false, 0, 1, false, false, ""},
        {"", "", "0", 0, false, 0, 1, false, false, ""},
    };
    for (const Case& c : cases) {
        const TBRNDataTypeText r = ParseDataTypeTextParts(c.text);
        const std::string what = c.text.toStdString();
        EXPECT_EQ(r.Name, c.name) << what;
        EXPECT_EQ(r.Length, c.length) << what;
        EXPECT_EQ(r.Precision, c.precision) << what;
        EXPECT_EQ(r.AutoNumber, c.autoNumber) << what;
        EXPECT_EQ(r.Seed, c.seed) << what;
        EXPECT_EQ(r.Increment, c.increment) << what;
        EXPECT_EQ(r.ZeroFill, c.zeroFill) << what;
        EXPECT_EQ(r.Unsigned, c.isUnsigned) << what;
        EXPECT_EQ(r.Items, c.items) << what;
    }

    // Two recorders keep the call lists apart. The plain type must produce exactly seven calls,
    // with no seed or increment among them.
    RecordingDataType plain, identity;
    ParseDataTypeText(QStringLiteral("int(11) unsigned"), plain);
    EXPECT_EQ(plain.calls, (QStringList{"DataType=INT", "Length=11", "Precision=0", "AutoNumber=false",
                                        "ZeroFill=false", "Unsigned=true", "Items="}));
    ParseDataTypeText(QStringLiteral("int identity(5,2)"), identity);
    // Skipping the seven common calls leaves just the two made for an identity column, so this
    // also proves that nothing follows the increment.
    EXPECT_EQ(identity.calls.mid(7), (QStringList{"Seed=5", "Increment=2"}));
}

TEST(SQLTextUtils, UnquoteIdentifier)
{
    // Each dotted part loses its own quotes, and nested kinds are peeled in turn, so "'x'" in
    // double quotes ends as x. A lone quote or bracket has no partner and stays, and so do
    // brackets that don't open the name, as in a[b].
    const std::pair<QString, QString> cases[] = {
        {"\"name\"", "name"},
        {"'name'", "name"},
        {"[dbo].[t]", "dbo.t"},
        {"\"s\".\"t\"", "s.t"},
        {"'s'.'t'", "s.t"},
        {"\"'x'\"", "x"},
        {"\"", "\""},
        {"[", "["},
        {"a[b]", "a[b]"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(UnquoteIdentifier(in), out) << in.toStdString();
}

TEST(SQLTextUtils, ProtectAndRestoreLiterals)
{
    // The list already holds one entry, so new markers must start at 1. Quoted texts are numbered
    // before bracketed ones: 'it''s' gets 1, the empty literal gets 2, and [x y] gets 3 although
    // it stands before the empty literal. The unclosed 'open gets no marker.
    QStringList literals{"earlier"};
    const QString text = QStringLiteral("a = 'it''s' and b = [x y] or c = '' and d = 'open");
    const QString protectedText = ProtectLiterals(text, u'\'', literals);
    EXPECT_EQ(protectedText, QStringLiteral("a = %s1% and b = %s3% or c = %s2% and d = 'open"));
    EXPECT_EQ(literals, (QStringList{"earlier", "'it''s'", "''", "[x y]"}));
    EXPECT_EQ(RestoreLiterals(protectedText, literals), text);

    // A bracket inside a quoted literal stays with that literal.
    QStringList l2;
    EXPECT_EQ(ProtectLiterals(QStringLiteral("'[a]' [b"), u'\'', l2), QStringLiteral("%s0% [b"));

    // A bracketed text around a quoted literal comes back whole.
    QStringList l3;
    const QString spanning = QStringLiteral("x = [a 'b' c] and 'd'");
    EXPECT_EQ(RestoreLiterals(ProtectLiterals(spanning, u'\'', l3), l3), spanning);

    // A restored literal that looks like a marker is not expanded again.
    const QStringList like{"'%s0%'"};
    // Restoring is a single pass over the text. Scanning the inserted literal once more would find
    // %s0% inside it and double its quotes.
    EXPECT_EQ(RestoreLiterals(QStringLiteral("x LIKE %s0%"), like), QStringLiteral("x LIKE '%s0%'"));
    // Markers in any case; bad numbers vanish; an unclosed marker stays.
    EXPECT_EQ(RestoreLiterals(QStringLiteral("%S0%|%s9%|%sx%|%s-1%|%s0"), like),
              QStringLiteral("'%s0%'||||%s0"));
}

TEST(SQLTextUtils, TokenizeSQLAndJoin)
{
    // A line break gives one empty token, and a tab comes out as a blank. The end of the text
    // gives one more empty token, and a second one when the text ends in a word: "INT(11)" ends
    // with one, "a >= b" with two. Operators are split into single characters.
    const std::pair<QString, QStringList> cases[] = {
        {"INT(11)", {"INT", "(", "11", ")", ""}},
        {"a >= b", {"a", " ", ">", "=", " ", "b", "", ""}},
        {"", {""}},
        {"a\tb\r\nc\nd", {"a", " ", "b", "", "c", "", "d", "", ""}},
        {"x,y;", {"x", ",", "y", ";", ""}},
        {"a\r", {"a", "", ""}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(sqlTokens(in), out) << in.toStdString();
    // Joining writes a line break for each empty token, so a round trip isn't exact: text ending
    // in a bracket gains one break, and text ending in a word gains two.
    EXPECT_EQ(JoinTokens(sqlTokens(QStringLiteral("CREATE TABLE t(a INT)"))),
              QStringLiteral("CREATE TABLE t(a INT)\r\n"));
    EXPECT_EQ(JoinTokens(sqlTokens(QStringLiteral("a\nb"))), QStringLiteral("a\r\nb\r\n\r\n"));
}

TEST(SQLTextUtils, TokenSearches)
{
    //                                 0       1   2      3   4  5  6   7  8   9  10 11 12  13
    const QStringList t = sqlTokens(QStringLiteral("CREATE TABLE t (a INT) \r\n ENGINE = InnoDB"));
    // The checks below use fixed indexes, so the layout is asserted first. Otherwise a tokenizer
    // change would look like a fault in the searches.
    ASSERT_EQ(t.mid(0, 10), (QStringList{"CREATE", " ", "TABLE", " ", "t", " ", "(", "a", " ", "INT"}));
    EXPECT_EQ(FirstTokenIndex(t), 0);
    // Index 1 is a blank, so the next token is at 2. Blank and empty tokens are passed over in
    // both directions.
    EXPECT_EQ(NextTokenIndex(t, 0), 2);
    EXPECT_EQ(GetNextToken(t, 2), QStringLiteral("t"));
    EXPECT_EQ(PreviousTokenIndex(t, 4), 2);
    EXPECT_EQ(GetPreviousToken(t, 0), QString());
    EXPECT_TRUE(FirstTokenIs(t, QStringLiteral("create")));
    EXPECT_TRUE(LastTokenIs(t, QStringLiteral("INNODB")));
    EXPECT_EQ(IndexOfToken(t, QStringLiteral("table")), 2);
    // The search begins at the given index, and TABLE at 2 lies before it.
    EXPECT_EQ(IndexOfToken(t, QStringLiteral("table"), 3), -1);
    EXPECT_EQ(IndexOfTokenContaining(t, QStringLiteral("nod")), t.indexOf("InnoDB"));
    EXPECT_EQ(IndexAfterToken(t, QStringLiteral("engine")), t.indexOf("="));
    QString value = QStringLiteral("unchanged");
    // A failed lookup must leave the output as it was, so callers can preset a default.
    GetTokenAfter(t, QStringLiteral("nothing"), 0, value);
    EXPECT_EQ(value, QStringLiteral("unchanged"));
    GetTokenAfterPair(t, QStringLiteral("ENGINE"), QStringLiteral("="), 0, value);
    EXPECT_EQ(value, QStringLiteral("InnoDB"));
    // The second word has to be the very next non-blank token. CREATE is followed by TABLE, so the
    // pair with VIEW fails.
    EXPECT_EQ(IndexAfterTokenPair(t, QStringLiteral("CREATE"), QStringLiteral("VIEW")), -1);
    EXPECT_EQ(IndexOfTokenPair(t, QStringLiteral("TABLE"), QStringLiteral("T")), 2);
    // InnoDB is the last word, so the search for its partner runs into the trailing empty tokens
    // and must stop there.
    EXPECT_EQ(IndexOfTokenPair(t, QStringLiteral("InnoDB"), QStringLiteral("x")), -1);
    // The start may be one past the last token. The result is the non-blank token before the word,
    // not the word itself, so CREATE at index 0 has none and gives -1.
    EXPECT_EQ(IndexBeforeTokenBackward(t, QStringLiteral("TABLE"), int(t.size())), 0);
    EXPECT_EQ(IndexBeforeTokenBackward(t, QStringLiteral("CREATE"), int(t.size())), -1);
    // Only blank tokens before the word.
    const QStringList blanks = sqlTokens(QStringLiteral("  \r\nX"));
    EXPECT_EQ(IndexBeforeTokenBackward(blanks, QStringLiteral("x"), 10), -1);
    // Out-of-range starts find nothing and do not crash.
    EXPECT_EQ(NextTokenIndex(t, 1000), -1);
    EXPECT_EQ(PreviousTokenIndex(t, -3), -1);
    EXPECT_EQ(GetNextToken(QStringList(), 0), QString());
    // An empty list has no first token, and asking for an empty word must not count as a match.
    EXPECT_FALSE(FirstTokenIs(QStringList(), QString()));
}

TEST(SQLTextUtils, TopLevelClauses)
{
    const QStringList t = sqlTokens(QStringLiteral("a, f(b, c), d"));
    QStringList collected{"old"};
    // The search starts at index 2, skips the comma at 6 because it is inside the parentheses, and
    // stops at the one at 10. The tokens from 2 to 9 are appended to what the list already held.
    const int comma = FindTokenAtTopLevel(t, QStringLiteral(","), 2, collected);
    EXPECT_EQ(t.at(comma), QStringLiteral(","));
    EXPECT_EQ(collected, (QStringList{"old", " ", "f", "(", "b", ",", " ", "c", ")"}));
    // On failure the list is emptied, including entries that were there before the call.
    EXPECT_EQ(FindTokenAtTopLevel(t, QStringLiteral("zz"), 0, collected), -1);
    EXPECT_TRUE(collected.isEmpty());
    EXPECT_EQ(FindTokenAtTopLevel(t, QStringLiteral(","), -1, collected), -1);

    QList<QStringList> parts;
    SplitTokensAtTopLevel(QStringLiteral(","), t, parts);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(JoinTokens(parts[1]), QStringLiteral(" f(b, c)"));
    // The earlier three parts are replaced, not added to. Splitting an empty list still yields one
    // part, so callers can count on at least one.
    SplitTokensAtTopLevel(QStringLiteral(","), QStringList(), parts);
    EXPECT_EQ(parts.size(), 1);

    // The last qualifying part is taken out.
    QStringList opts = sqlTokens(QStringLiteral("ENGINE = InnoDB COMMENT = 'a' , COMMENT = 'b, c' , X = 1"));
    QString text = QStringLiteral("unchanged");
    // The commas cut the list into four parts. The second, COMMENT = 'b, is the last one that
    // holds the word followed by the equals sign, so it is removed along with one comma, and the
    // COMMENT in the first part stays.
    ExtractOptionClause(opts, QStringLiteral("comment"), QStringLiteral("="), text, QStringLiteral(","));
    // Literals were not protected here: the comma inside one splits it.
    EXPECT_EQ(text, QStringLiteral("'b"));
    EXPECT_EQ(JoinTokens(opts), QStringLiteral("ENGINE = InnoDB COMMENT = 'a' , c' , X = 1\r\n\r\n"));
    QStringList opts2 = sqlTokens(QStringLiteral("A = 1, COMMENT = %s0%, B = 2"));
    // With the literal replaced by a marker, its value is one token without a comma, so the whole
    // clause goes. This is why literals are protected before options are extracted.
    ExtractOptionClause(opts2, QStringLiteral("COMMENT"), QStringLiteral("="), text, QStringLiteral(","));
    EXPECT_EQ(text, QStringLiteral("%s0%"));
    EXPECT_EQ(JoinTokens(opts2), QStringLiteral("A = 1, B = 2\r\n\r\n"));
    const QStringList before = opts2;
    // With no such clause left, both the tokens and the text from the previous call stay as they
    // were.
    ExtractOptionClause(opts2, QStringLiteral("COMMENT"), QStringLiteral("="), text, QStringLiteral(","));
    EXPECT_EQ(opts2, before);
    EXPECT_EQ(text, QStringLiteral("%s0%"));
}

TEST(SQLTextUtils, TrimBlankLines)
{
    // Only the two ends are trimmed; the blank line between a and b belongs to the content.
    QStringList lines{"  ", "", "a", " ", "b", "\t", ""};
    TrimBlankLines(lines);
    EXPECT_EQ(lines, (QStringList{"a", " ", "b"}));
    QStringList blank{" ", "", "\t"};
    TrimBlankLines(blank);
    EXPECT_TRUE(blank.isEmpty());
}

TEST(SQLTextUtils, StripComments)
{
    struct Case {
        const char* name;
        QString text, open, close, escape, expected;
    };
    // Every line comes back with a line break, and a line emptied by a comment stays, so line
    // counts match the input. Blanks before a comment are kept. Passing the quote itself as the
    // escape character makes a doubled quote part of the literal, while a backslash makes \' part
    // of it. With no quote characters given, nothing is a literal and the "--" in 'a -- b' cuts
    // the line.
    const Case cases[] = {
        {"comment after literal", "x = 'a--b' -- note", "'", "'", "'", "x = 'a--b' \r\n"},
        {"doubled quote", "y = 'it''s' # c", "'", "'", "'", "y = 'it''s' \r\n"},
        {"block across lines", "a /* b\nc */ d\ne", "'", "'", "'", "a \r\n d\r\ne\r\n"},
        {"brace comment closed by star slash", "a { b */ c", "'", "'", "'", "a  c\r\n"},
        {"quote across lines", "a 'x\n-- y' -- z", "'", "'", "'", "a 'x\r\n-- y' \r\n"},
        {"url after double quote", "\"http://host\" x", "'", "'", "'", "\"http://host\" x\r\n"},
        {"url without double quote", "see http://host", "'", "'", "'", "see http:\r\n"},
        {"REM at a word start", "x REM note\nTHEOREM y\nREM ", "'", "'", "'", "x \r\nTHEOREM y\r\nREM \r\n"},
        {"escape character", "'a\\'b -- c' -- d", "'", "'", "\\", "'a\\'b -- c' \r\n"},
        {"closing quote first on a line", "'a\n' -- b'", "'", "'", "\\", "'a\r\n' -- b'\r\n"},
        {"empty lines stay", "a\n\n-- x\nb", "'", "'", "'", "a\r\n\r\n\r\nb\r\n"},
        {"no quote characters", "'a -- b'", "", "", "", "'a \r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripComments(c.text, c.open, c.close, c.escape), c.expected) << c.name;

    // The open block comment has to carry over from one list entry to the next, and the entries
    // stay separate without added line breaks.
    QStringList lines{"a /* x", "y */ b"};
    StripScriptComments(lines, QStringLiteral("'"), QStringLiteral("'"), QStringLiteral("'"));
    EXPECT_EQ(lines, (QStringList{"a ", " b"}));
}

TEST(SQLTextUtils, RemoveSQLComments)
{
    // Braces don't nest: the first closing brace ends the comment, which leaves "c}".
    EXPECT_EQ(RemoveSQLComments(QStringLiteral("{a{b}c}")), QStringLiteral("c}\r\n"));
    // Unlike StripComments, this drops lines that held only a comment: the lines with d, e and f
    // leave no empty line behind.
    EXPECT_EQ(RemoveSQLComments(QStringLiteral("a /* x\ny */ b -- c\n-- d\n# e\nrem f\nTHEOREM g\nh // i # j")),
              QStringLiteral("a  b \r\nTHEOREM g\r\nh \r\n"));
    EXPECT_EQ(RemoveSQLComments(QStringLiteral("a /* open")), QStringLiteral("a /* open\r\n"));
    EXPECT_EQ(RemoveDelimitedText(QStringLiteral("<b>"), QStringLiteral("</B>"), QStringLiteral("x<B>y</b>z<b>w")),
              QStringLiteral("xz<b>w"));
    EXPECT_EQ(RemoveDelimitedText(QStringLiteral("/*"), QStringLiteral("*/"), QStringLiteral("a/*/b")),
              QStringLiteral("ab"));
    // An empty opening delimiter would match everywhere, so the text has to come back unchanged.
    EXPECT_EQ(RemoveDelimitedText(QString(), QStringLiteral("x"), QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(SQLTextUtils, StripTrailingTerminator)
{
    // Outer blanks go first, then one terminator; blanks that stood before it stay, as in "select
    // 1 ". A terminator that is a word must stand alone, so GO is not cut from "flamingo", while
    // $$ may touch the text before it. For "#13#10/" only the slash is removed and the line break
    // remains.
    const std::tuple<QString, QString, QString> cases[] = {
        {"select 1 ;", ";", "select 1 "},
        {"  select 1;\r\n", ";", "select 1"},
        {"select 1", ";", "select 1"},
        {"begin end;\r\n/", "#13#10/", "begin end;\r\n"},
        {"x\r\nGO", "GO", "x\r\n"},
        {"x go", "GO", "x "},
        {"select flamingo", "GO", "select flamingo"},
        {"GO", "go", ""},
        {"a$$", "$$", "a"},
        {"x;", "", "x;"},
    };
    for (const auto& [statement, terminator, expected] : cases)
        EXPECT_EQ(StripTrailingTerminator(statement, terminator), expected) << statement.toStdString();
}

// No input of any shape crashes the text routines, and protected literals
// always come back as written.
TEST(SQLTextUtils, RandomInputs)
{
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 rng(99);
    const QString alphabet = QStringLiteral("ab(),;=<> \t\r\n'\"[]{}%s0123-#/*REM x");
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int len = int(rng() % 50);
        for (int i = 0; i < len; ++i)
            text += alphabet.at(rng() % alphabet.size());
        QStringList literals;
        const QString p = ProtectLiterals(text, u'\'', literals);
        // Text that already contains %s can't be expected to survive: its own %s5% would be taken
        // for a marker and vanish when no literal 5 exists. The check ignores case because
        // restoring does.
        if (!text.contains(QLatin1String("%s"), Qt::CaseInsensitive)) {
            EXPECT_EQ(RestoreLiterals(p, literals), text) << text.toStdString();
        }
        const TBRNDataTypeText dt = ParseDataTypeTextParts(text);
        Q_UNUSED(dt);
        QStringList tokens;
        TokenizeSQL(text, tokens);
        ASSERT_FALSE(tokens.isEmpty());
        EXPECT_TRUE(tokens.back().isEmpty());
        QString value;
        ExtractOptionClause(tokens, QStringLiteral("a"), QStringLiteral("="), value, QStringLiteral(","));
        // The start ranges from -10 to 69, so it falls before, inside and beyond the list.
        IndexBeforeTokenBackward(tokens, QStringLiteral("b"), int(rng() % 80) - 10);
        StripComments(text, QStringLiteral("'"), QStringLiteral("'"), QStringLiteral("\\"));
        RemoveSQLComments(text);
        StripTrailingTerminator(text, QStringLiteral("x"));
    }
}
