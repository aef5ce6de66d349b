/*
 * Parses CREATE TABLE texts and cuts multi-statement scripts, then compares the pieces with
 * hand-written expectations. Each table test makes its own TSQLiteTableText, lets Parse fill it
 * and then reads its fields, so the successful tests assert on Parse first. The refusal test wants
 * an error text and no columns instead. Script cutting is a free function and shares no state with
 * the parser.
 */
#include "drivers/sqlite/SQLiteTableText.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(SQLiteTableText, ReadsColumnsTypesAndColumnConstraints)
{
    TSQLiteTableText t;
    // Commas and parentheses also stand inside strings, comments and nested expressions here. The
    // comment after the second column even opens a parenthesis it never closes, so counting
    // without skipping comments would lose the end of the list.
    ASSERT_TRUE(t.Parse(QStringLiteral(
        "CREATE TABLE \"main\".[Odd \"Name\"] (\r\n"
        "  id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,\r\n"
        "  \"na\"\"me\" VARCHAR(100) NOT NULL COLLATE NOCASE, -- a comment, with (parentheses\r\n"
        "  price DECIMAL (10, 2) DEFAULT -1.5 CONSTRAINT ck_price CHECK (price >= 0 AND (price < 1e+3)),\r\n"
        "  note TEXT DEFAULT 'it''s {x}, (y)' /* comment */ UNIQUE,\r\n"
        "  created TIMESTAMP DEFAULT (datetime('now', 'localtime')),\r\n"
        "  `order` UNSIGNED BIG INT REFERENCES parent (a) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,\r\n"
        "  untyped\r\n"
        ") WITHOUT ROWID, STRICT;")));
    EXPECT_EQ(t.Schema, QStringLiteral("main"));
    EXPECT_EQ(t.Name, QStringLiteral("Odd \"Name\""));
    EXPECT_EQ(t.Options, QStringLiteral("WITHOUT ROWID, STRICT"));
    // The loop below indexes the seven rows of expected by column number, so another count has to
    // stop the test here.
    ASSERT_EQ(t.Columns.size(), 7);
    // Lengths and scales are kept as text: DECIMAL (10, 2) gives "10" and "2", a missing one gives
    // "". Defaults keep their source spelling, with sign, quotes and outer parentheses.
    const struct {
        const char* name;
        const char* type;
        const char* length;
        const char* scale;
        const char* defaultValue;
        bool notNull;
    } expected[] = {
        {"id", "INTEGER", "", "", "", true},
        {"na\"me", "VARCHAR", "100", "", "", true},
        {"price", "DECIMAL", "10", "2", "-1.5", false},
        {"note", "TEXT", "", "", "'it''s {x}, (y)'", false},
        {"created", "TIMESTAMP", "", "", "(datetime('now', 'localtime'))", false},
        {"order", "UNSIGNED BIG INT", "", "", "", false},
        {"untyped", "", "", "", "", false},
    };
    for (qsizetype i = 0; i < t.Columns.size(); ++i) {
        const TSQLiteColumnText& c = t.Columns.at(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(c.Name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(c.TypeName, QString::fromUtf8(expected[i].type));
        EXPECT_EQ(c.Length, QString::fromUtf8(expected[i].length));
        EXPECT_EQ(c.Scale, QString::fromUtf8(expected[i].scale));
        EXPECT_EQ(c.Default, QString::fromUtf8(expected[i].defaultValue));
        EXPECT_EQ(c.NotNull, expected[i].notNull);
    }
    EXPECT_TRUE(t.Columns.at(0).PrimaryKey);
    EXPECT_TRUE(t.Columns.at(0).AutoIncrement);
    EXPECT_EQ(t.Columns.at(1).Collation, QStringLiteral("NOCASE"));
    // Unlike a default, a check loses its outer parentheses; the inner pair stays.
    EXPECT_EQ(t.Columns.at(2).Check, QStringLiteral("price >= 0 AND (price < 1e+3)"));
    EXPECT_EQ(t.Columns.at(2).CheckName, QStringLiteral("ck_price"));
    EXPECT_TRUE(t.Columns.at(3).Unique);
    EXPECT_EQ(t.Columns.at(5).ReferencesTable, QStringLiteral("parent"));
    // The REFERENCES clause of this column has no CONSTRAINT name, so the lookup yields an empty
    // string.
    EXPECT_EQ(t.ForeignKeyName(QStringLiteral("PARENT"), {QStringLiteral("order")}), QString());
}

TEST(SQLiteTableText, ReadsTableConstraintsAndNamesForeignKeys)
{
    TSQLiteTableText t;
    ASSERT_TRUE(t.Parse(QStringLiteral(
        "create table if not exists line (a int, b int, c text,"
        " constraint pk_line primary key (a DESC, b) on conflict rollback,"
        " constraint uq unique (c collate nocase),"
        " check (a > b),"
        " constraint fk_head foreign key (a, b) references head (x, y) on delete set null,"
        " foreign key (c) references other)")));
    // Constraints stand in the order of the text, and the indexes below rely on that.
    ASSERT_EQ(t.Constraints.size(), 5);
    EXPECT_EQ(t.Constraints.at(0).Kind, TSQLiteTableConstraintText::PrimaryKey);
    // Only the bare column names are kept; DESC here and the collation in the next constraint are
    // dropped.
    EXPECT_EQ(t.Constraints.at(0).Columns, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(t.Constraints.at(1).Columns, QStringList({QStringLiteral("c")}));
    EXPECT_EQ(t.Constraints.at(2).Expression, QStringLiteral("a > b"));
    EXPECT_EQ(t.Constraints.at(2).Name, QString());
    EXPECT_EQ(t.Constraints.at(3).ParentColumns, QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    // Column names match ignoring case: "A" finds a.
    EXPECT_EQ(t.ForeignKeyName(QStringLiteral("head"), {QStringLiteral("A"), QStringLiteral("b")}),
              QStringLiteral("fk_head"));
    // The whole column list has to match; a alone does not find the key on (a, b).
    EXPECT_EQ(t.ForeignKeyName(QStringLiteral("head"), {QStringLiteral("a")}), QString());
    EXPECT_TRUE(t.Constraints.at(4).ParentColumns.isEmpty());
}

TEST(SQLiteTableText, RefusesWhatIsNotATableDefinition)
{
    // In the sixth text the only closing parenthesis ends the CHECK, so the column list stays
    // open.
    for (const char* text : {"", "CREATE VIEW v AS SELECT 1", "CREATE TABLE t AS SELECT 1 AS a", "CREATE TABLE t (",
                             "CREATE TABLE t ()", "CREATE TABLE t (a int CHECK (a > 0)", "CREATE TABLE t (a int ?!)"}) {
        TSQLiteTableText t;
        QString error;
        EXPECT_FALSE(t.Parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        // The last two texts hold a column before the error, so a failed Parse must not leave
        // partial results.
        EXPECT_TRUE(t.Columns.isEmpty());
    }
}

TEST(SQLiteTableText, ScriptsAreCutAtStatementEndsOutsideTriggerBodies)
{
    // Inside a trigger, the END of a CASE followed by a semicolon looks like the end of the body,
    // so CASE nesting has to be tracked. A plain BEGIN; opens no body. Closing semicolons, empty
    // statements and a comment before a statement are dropped, while comments within one stay.
    const struct {
        const char* script;
        std::vector<const char*> statements;
    } cases[] = {
        {"INSERT INTO t VALUES ('a;b');\nINSERT INTO t VALUES (\"c;\");", {"INSERT INTO t VALUES ('a;b')", "INSERT INTO t VALUES (\"c;\")"}},
        {"SELECT 1; -- x; y\nSELECT [a;b] /* ; */ FROM t", {"SELECT 1", "SELECT [a;b] /* ; */ FROM t"}},
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n UPDATE t SET a = CASE WHEN a > 0 THEN 1 ELSE 2 END;\n"
         " DELETE FROM u;\nEND;\nCREATE TEMP TRIGGER t2 BEFORE DELETE ON t BEGIN SELECT 1; END; SELECT 2",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n UPDATE t SET a = CASE WHEN a > 0 THEN 1 ELSE 2 END;\n"
          " DELETE FROM u;\nEND",
          "CREATE TEMP TRIGGER t2 BEFORE DELETE ON t BEGIN SELECT 1; END", "SELECT 2"}},
        {"BEGIN; COMMIT;", {"BEGIN", "COMMIT"}},
        {" ; ;\n", {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* s : c.statements)
            expected << QString::fromUtf8(s);
        EXPECT_EQ(SplitSQLiteScript(QString::fromUtf8(c.script)), expected) << c.script;
    }
}
