/*
 * Scripts are split into statements under each terminator style, and the statements, the
 * unfinished rest and the terminator in force afterwards are compared with expected values. A
 * parser carries its pending text and its terminator from one Parse call to the next, while
 * Statements holds only what the latest call completed. The table of cases therefore uses a new
 * parser per row, and other tests reuse one parser to check that carried state. The last test
 * feeds random scripts in two pieces and checks general properties instead of exact results.
 */
#include "dbms/BRNSQLScriptParser.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

// One row of the table: the parser's settings, the script, and the state expected after a single
// Parse. The terminator appears twice because SET TERM and DELIMITER lines in the script can
// change it.
struct SplitCase {
    const char* name;
    quint8 style;
    bool compact;
    QString terminator;
    QString script;
    QStringList statements;
    QString pending;
    QString terminatorAfter;
};

} // namespace

TEST(SQLScriptParser, TableOfCases)
{
    using P = TBRNSQLScriptParser;
    // The body has semicolons of its own, so it comes out as one statement only if the SET TERM
    // line has really switched the terminator to ^.
    const QString procedure = QStringLiteral("CREATE PROCEDURE p AS\nBEGIN\n  x = 1;\n  y = 2;\nEND");
    const SplitCase cases[] = {
        {"semicolons", P::tsSemicolon, true, ";", "a; b;", {"a", "b"}, "", ";"},
        {"rest is pending", P::tsSemicolon, true, ";", "a; b", {"a"}, "b", ";"},
        {"no terminator at all", P::tsSemicolon, true, ";", "  select\n 1  ", {}, "select 1", ";"},
        {"dash comments", P::tsSemicolon, true, ";", "-- a; 'b\nc -- d;\n;", {"c"}, "", ";"},
        {"dash comments kept", P::tsSemicolon, false, ";", "-- a; b\nc; -- d;\n", {"-- a; b\nc"}, "-- d;", ";"},
        {"comments separate words", P::tsSemicolon, true, ";", "a/*x*/b// y\nc;", {"a b c"}, "", ";"},
        {"quoted and commented terminators", P::tsSemicolon, true, ";", "x = ';' /* ; */ y; // ;\nz;",
         {"x = ';' y", "z"}, "", ";"},
        {"compact collapses whitespace", P::tsSemicolon, true, ";", "\n  select\t a ,\r\n b  from t  ;  ",
         {"select a , b from t"}, "", ";"},
        {"not compact keeps comments and breaks", P::tsSemicolon, false, ";",
         "  a /* ; */\n  b ;\n\n c\n;\n", {"a /* ; */\n  b", "c"}, "", ";"},
        {"GO style", P::tsGo, true, ";", "a\nGO\nb\ngo\nGOTO x\nGO", {"a", "b", "GOTO x"}, "", ";"},
        {"GO style not compact", P::tsGo, false, ";", "a\n  b\ngo\n", {"a\n  b"}, "", ";"},
        {"SET TERM", P::tsTerminator, false, ";",
         "SET TERM ^ ;\n" + procedure + "^\nSET TERM ; ^\nSELECT 1;", {procedure, "SELECT 1"}, "", ";"},
        {"SET TERM compact", P::tsTerminator, true, ";",
         "set term !! ;\nA; B!!\nset term ; !!\nC;", {"A; B", "C"}, "", ";"},
        {"DELIMITER lines", P::tsTerminator, false, ";",
         "DELIMITER $$\nCREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND$$\nDELIMITER ;\nCALL p();\n",
         {"CREATE PROCEDURE p()\nBEGIN\n  SELECT 1;\nEND", "CALL p()"}, "", ";"},
        {"DELIMITER with comment", P::tsTerminator, false, ";", "delimiter $$ // note\nA;B$$\n", {"A;B"}, "", "$$"},
        {"DELIMITER after a script's captions", P::tsTerminator, false, ";",
         "CREATE TABLE t (a INT);\r\n/* ---- */\r\n/* Add procedures */\r\n\r\nDELIMITER $$\r\n"
         "CREATE PROCEDURE p() BEGIN SELECT 1; END$$\r\nDELIMITER ;\r\nCALL p();",
         {"CREATE TABLE t (a INT)", "CREATE PROCEDURE p() BEGIN SELECT 1; END", "CALL p()"}, "", ";"},
        {"DELIMITER //", P::tsTerminator, false, ";", "DELIMITER //\nA /* x */;\nB//\nDELIMITER ;\nC;",
         {"A /* x */;\nB", "C"}, "", ";"},
        {"DELIMITER // compact", P::tsTerminator, true, ";", "DELIMITER //\nA /* x */;\nB// c\nDELIMITER ;\nC;",
         {"A ; B", "C"}, "", ";"},
        {"DELIMITER ended by the terminator", P::tsTerminator, true, ";", "DELIMITER @ ;\nA;B@", {"A;B"}, "", "@"},
        {"two-character terminator", P::tsTerminator, true, "$$", "a$$ b $ $ c$$ END$$", {"a", "b $ $ c", "END"}, "",
         "$$"},
        {"GO as terminator text", P::tsTerminator, true, "GO", "a\nGO\nb go\nGOTO x\nflamingo\nGO",
         {"a", "b", "GOTO x flamingo"}, "", "GO"},
        {"terminator in quotes", P::tsTerminator, true, "$$", "'$$' \"$$\" /* $$ */ x $$", {"'$$' \"$$\" x"}, "", "$$"},
        {"blank lines", P::tsBlankLine, true, ";", "a;\n\nb\n\n", {"a", "b"}, "", ";"},
        {"blank lines with CR LF", P::tsBlankLine, true, ";", "a\r\nb\r\n\r\nc\r\n", {"a b"}, "c", ";"},
        {"blank line after line comment", P::tsBlankLine, false, ";", "a // x\r\n\r\nb\n  \nc", {"a // x", "b"},
         "c", ";"},
        {"blank line not compact joins lines", P::tsBlankLine, false, ";", "a\nb;\n\n", {"a b"}, "", ";"},
    };
    for (const SplitCase& c : cases) {
        // Terminator and pending text survive a Parse, so a shared parser would let one row affect
        // the next.
        TBRNSQLScriptParser parser = TBRNSQLScriptParser::CreateWithTokenizer();
        parser.TerminatorStyle = c.style;
        parser.Compact = c.compact;
        parser.Terminator = c.terminator;
        parser.Parse(c.script);
        EXPECT_EQ(parser.Statements, c.statements) << c.name;
        EXPECT_EQ(parser.PendingText, c.pending) << c.name;
        EXPECT_EQ(parser.Terminator, c.terminatorAfter) << c.name;
        EXPECT_EQ(parser.GetStatementCount(), c.statements.size()) << c.name;
    }
}

TEST(SQLScriptParser, PendingTextJoinsTheNextPiece)
{
    TBRNSQLScriptParser parser = TBRNSQLScriptParser::CreateWithTokenizer();
    parser.Parse(QStringLiteral("a; b"));
    EXPECT_EQ(parser.Statements, QStringList{"a"});
    // The lone semicolon completes the "b" left from the first call. The result is just "b",
    // without the earlier "a", because each Parse starts a new statement list.
    parser.Parse(QStringLiteral(";"));
    EXPECT_EQ(parser.Statements, QStringList{"b"});
    EXPECT_EQ(parser.PendingText, QString());

    // Outside compact mode the pending text and the next piece are joined by a line break, so the
    // two pieces give "select a\nfrom t".
    parser.Compact = false;
    parser.Parse(QStringLiteral("select a"));
    parser.Parse(QStringLiteral("from t;"));
    EXPECT_EQ(parser.Statements, QStringList{"select a\nfrom t"});

    // A DELIMITER line at the end of one piece applies to the next.
    parser.TerminatorStyle = TBRNSQLScriptParser::tsTerminator;
    parser.Parse(QStringLiteral("DELIMITER //"));
    parser.Parse(QStringLiteral("a; b//"));
    EXPECT_EQ(parser.Statements, QStringList{"a; b"});
    EXPECT_EQ(parser.Terminator, QStringLiteral("//"));
}

TEST(SQLScriptParser, ResetAndAccessors)
{
    TBRNSQLScriptParser parser = TBRNSQLScriptParser::CreateWithTokenizer();
    parser.TerminatorStyle = TBRNSQLScriptParser::tsTerminator;
    parser.Compact = false;
    // Leaves something in each part of the state that Reset has to clear: a changed terminator,
    // one finished statement x, and y as pending text.
    parser.Parse(QStringLiteral("SET TERM ^ ;\nx^ y"));
    EXPECT_EQ(parser.Terminator, QStringLiteral("^"));
    EXPECT_EQ(parser.GetStatement(0), QStringLiteral("x"));
    // One statement means index 0 is the only valid one; both neighbours must throw.
    EXPECT_THROW(parser.GetStatement(1), std::out_of_range);
    EXPECT_THROW(parser.GetStatement(-1), std::out_of_range);
    // Reset puts the terminator back to ";" and empties statements and pending text, but the
    // settings TerminatorStyle and Compact keep the values given above.
    parser.Reset();
    EXPECT_EQ(parser.Terminator, QStringLiteral(";"));
    EXPECT_EQ(parser.GetStatementCount(), 0);
    EXPECT_EQ(parser.PendingText, QString());
    EXPECT_EQ(parser.TerminatorStyle, TBRNSQLScriptParser::tsTerminator);
    EXPECT_FALSE(parser.Compact);

    // The two helpers differ on empty text: an empty prefix matches, an empty suffix does not.
    // EndsWith also respects case.
    EXPECT_TRUE(TBRNSQLScriptParser::StartsWith(QStringLiteral("abc"), QString()));
    EXPECT_FALSE(TBRNSQLScriptParser::StartsWith(QStringLiteral("a"), QStringLiteral("ab")));
    EXPECT_FALSE(TBRNSQLScriptParser::EndsWith(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(TBRNSQLScriptParser::EndsWith(QStringLiteral("abc"), QStringLiteral("bc")));
    EXPECT_FALSE(TBRNSQLScriptParser::EndsWith(QStringLiteral("abc"), QStringLiteral("BC")));
    EXPECT_EQ(TBRNSQLScriptParser::CountChar(QStringLiteral("a;b;;"), u';'), 3);
}

TEST(SQLScriptParser, WithoutTokenizerRaises)
{
    // A parser constructed directly has no tokenizer, unlike one from CreateWithTokenizer, and
    // Parse reports that with an exception.
    TBRNSQLScriptParser parser;
    try {
        parser.Parse(QStringLiteral("a;"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Tokenizer is not defined");
    }
    // The same object works once a tokenizer is assigned. A single "a" in the result also shows
    // that the failed call kept none of its text, which would otherwise have come out as a second
    // "a".
    parser.Tokenizer = std::make_shared<TBRNTokenizer>();
    parser.Parse(QStringLiteral("a;"));
    EXPECT_EQ(parser.Statements, QStringList{"a"});
}

// No input of any shape breaks the splitter; compact statements are trimmed
// and never empty, also when the script comes in two pieces.
TEST(SQLScriptParser, RandomInputs)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 rng(4711);
    // Characters are drawn one at a time, so the keywords here only make their letters likely; a
    // whole SET TERM turns up by chance alone.
    const QString alphabet = QStringLiteral("ab GO go ; $ ^ / * ' \" \n\r\t SET TERM DELIMITER -");
    const QString terminators[] = {";", "$$", "GO", "^", "", "//", "*/"};
    for (int round = 0; round < 3000; ++round) {
        QString script;
        const int len = int(rng() % 60);
        // About one character in 25 is any code unit below 0x500, which brings in control
        // characters and non-Latin letters.
        for (int i = 0; i < len; ++i)
            script += rng() % 25 == 0 ? QChar(char16_t(rng() % 0x500)) : alphabet.at(rng() % alphabet.size());
        TBRNSQLScriptParser parser = TBRNSQLScriptParser::CreateWithTokenizer();
        parser.TerminatorStyle = quint8(rng() % 5);  // 4 is no style: nothing ends a statement
        parser.Compact = rng() % 2;
        parser.Terminator = terminators[rng() % std::size(terminators)];
        // The check for an empty script avoids a modulo by zero. The cut is always below the size,
        // so a script that is not empty leaves at least one character for the second piece.
        const qsizetype cut = script.isEmpty() ? 0 : rng() % script.size();
        ASSERT_NO_THROW(parser.Parse(script.left(cut)));
        ASSERT_NO_THROW(parser.Parse(script.mid(cut)));
        // These are the statements completed by the second call, including those that began in the
        // first piece.
        for (const QString& s : parser.Statements) {
            EXPECT_FALSE(s.isEmpty());
            // A failed EXPECT does not stop the test, so emptiness is checked again before front()
            // and back() are used.
            if (parser.Compact && !s.isEmpty()) {
                // Character codes up to 32, the blank and the control characters below it, count
                // as whitespace to be trimmed.
                EXPECT_GT(s.front().unicode(), 32) << script.toStdString();
                EXPECT_GT(s.back().unicode(), 32) << script.toStdString();
            }
        }
    }
}
