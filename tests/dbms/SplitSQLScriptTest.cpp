/*
 * Splits whole scripts with SplitSQLScript and compares the resulting statements. The table covers
 * what must not end a statement in a given dialect, such as terminators in literals, comments and
 * procedure bodies, and the script lines that switch the terminator midway. A second test checks
 * the output list itself and then feeds in random text, where the one demand is that no blank
 * statement comes out.
 */
#include "dbms/SplitSQLScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Joins the lines of a statement with "\n", so an expected statement can be written as one string.
QStringList splitscrtest_Split(const QString& text, const QString& dialect, const QString& terminator)
{
    QList<QStringList> statements;
    SplitSQLScript(text, dialect, terminator, statements);
    QStringList result;
    for (const QStringList& s : statements)
        result << s.join(QStringLiteral("\n"));
    return result;
}

TEST(SplitSQLScriptTest, DialectRules)
{
    // An empty terminator falls back to the semicolon. DELIMITER, SET TERM and --#SET TERMINATOR
    // change the terminator for what follows and don't appear in the result. In PostgreSQL a
    // dollar quote ends only at its own tag, so $q$ inside $body$ is plain text, and the dollars
    // in a$b$c open nothing. An unclosed literal takes in the rest of the script, and pieces with
    // nothing but blanks yield no statement.
    const struct { const char* dialect; const char* terminator; const char* script; QStringList expected; } cases[] = {
        {"", ";", "CREATE TABLE a (x INT);\nCREATE TABLE b (y INT)", {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"}},
        {"", "#13#10GO", "CREATE TABLE a (x INT)\r\nGO\r\nCREATE TABLE flamingo (y INT)\r\ngo",
         {"CREATE TABLE a (x INT)", "CREATE TABLE flamingo (y INT)"}},
        {"", "", "DROP TABLE a; DROP TABLE b;", {"DROP TABLE a", "DROP TABLE b"}},
        {"", ";", "INSERT INTO t VALUES ('a;b'); /* ; */ DROP TABLE t", {"INSERT INTO t VALUES ('a;b')", "/* ; */ DROP TABLE t"}},
        {"mysql", ";",
         "DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\nDROP TABLE t;",
         {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "DROP TABLE t"}},
        {"firebird", ";", "SET TERM ^ ;\nCREATE TRIGGER t FOR x AS BEGIN new.a = 1; END^\nSET TERM ; ^\nDROP TABLE x;",
         {"CREATE TRIGGER t FOR x AS BEGIN new.a = 1; END", "DROP TABLE x"}},
        {"db2", ";",
         "CREATE TABLE x (a INT);\n--#SET TERMINATOR @\nCREATE TRIGGER t BEFORE INSERT ON x REFERENCING NEW AS n "
         "FOR EACH ROW BEGIN ATOMIC\n  SET n.a = 1;\nEND\n@\n--#SET TERMINATOR ;\nDROP TABLE x;",
         {"CREATE TABLE x (a INT)",
          "CREATE TRIGGER t BEFORE INSERT ON x REFERENCING NEW AS n FOR EACH ROW BEGIN ATOMIC\n  SET n.a = 1;\nEND",
          "DROP TABLE x"}},
        {"postgresql", ";",
         "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\n"
         "CREATE FUNCTION g() RETURNS text AS $body$ SELECT 'x;' || $q$;$q$; $body$ LANGUAGE sql;\n"
         "SELECT E'it\\'s;', 'a''b;', \"c;d\" -- ; comment\n; /* nested /* ; */ ; */ DROP TABLE t",
         {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
          "CREATE FUNCTION g() RETURNS text AS $body$ SELECT 'x;' || $q$;$q$; $body$ LANGUAGE sql",
          "SELECT E'it\\'s;', 'a''b;', \"c;d\" -- ; comment", "/* nested /* ; */ ; */ DROP TABLE t"}},
        {"PostgreSQL", ";", "SELECT a$b$c FROM t; SELECT $1", {"SELECT a$b$c FROM t", "SELECT $1"}},
        {"postgresql", ";", "SELECT 'unterminated; DROP TABLE t", {"SELECT 'unterminated; DROP TABLE t"}},
        {"postgresql", ";", " ;; \n ; ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitscrtest_Split(QString::fromUtf8(c.script), QString::fromLatin1(c.dialect),
                                     QString::fromLatin1(c.terminator)),
                  c.expected)
            << c.script;
}

TEST(SplitSQLScriptTest, AppendsLineListsAndSurvivesRandomText)
{
    // The list starts with an entry to show that new statements are appended after it.
    QList<QStringList> statements{QStringList{QStringLiteral("kept")}};
    SplitSQLScript(QStringLiteral("CREATE TABLE t (\r\n  a INT\r\n);"), QString(), QStringLiteral(";"), statements);
    ASSERT_EQ(statements.size(), 2);
    // Each line is its own entry, without its line break but with its indentation.
    EXPECT_EQ(statements[1], (QStringList{QStringLiteral("CREATE TABLE t ("), QStringLiteral("  a INT"), QStringLiteral(")")}));

    quint32 seed = 99;
    const QString alphabet = QStringLiteral("$;'\"-/*Eab\n GO");
    for (int n = 0; n < 2000; ++n) {
        QString s;
        for (int i = 0; i < 30; ++i) {
            // Unsigned arithmetic simply wraps here. The character is picked from the upper bits
            // because the low bits of such a generator repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            s += alphabet.at(int((seed >> 16) % quint32(alphabet.size())));
        }
        QList<QStringList> out;
        // Odd rounds use the PostgreSQL rules and even rounds the default ones, so both get a
        // thousand texts.
        SplitSQLScript(s, n % 2 ? QStringLiteral("postgresql") : QString(), QStringLiteral("GO"), out);
        for (const QStringList& st : out)
            EXPECT_FALSE(st.join(QString()).trimmed().isEmpty());
    }
}

} // namespace
