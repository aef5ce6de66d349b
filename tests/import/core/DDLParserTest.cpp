/*
 * Feeds the DDL parser and the script splitter with single statements, whole scripts and damaged
 * text, and checks the rows that come out. Single statements go through ddltest_Parse, which turns
 * the recorded rows into text lines to compare with lists written beside each statement. Scripts
 * are first cut by SplitSQLScript, and the pieces then go one by one to a single parser, with the
 * same dialect and terminator for both steps. The tests on real scripts skip themselves when these
 * are not found. Most tests on damaged text expect no particular rows, only that every call
 * returns.
 */
#include "import/core/BRNDDLParser.h"

#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "support/HostileModel.h"
#include "support/ImportRowsRecorder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A row as "table: name=value, ..." with its non-empty values, leaving out
// the values every data type has until it says otherwise.
QString ddltest_Describe(const TImportRowsRecorder::Row& row)
{
    // The entries are whole name=value pairs, so only the usual value is left out: increment=1
    // disappears while increment=5 is shown, and is_nullable appears only as is_nullable=0.
    static const QSet<QString> usual = {
        QStringLiteral("data_type_length=0"),      QStringLiteral("data_type_precision=0"),
        QStringLiteral("data_type_autonumber=0"),  QStringLiteral("data_type_seed=0"),
        QStringLiteral("data_type_increment=1"),   QStringLiteral("data_type_zerofill=0"),
        QStringLiteral("data_type_unsigned=0"),    QStringLiteral("is_nullable=1"),
    };
    QStringList parts;
    // Names and Values run in parallel: the same index gives a column and its value.
    for (qsizetype i = 0; i < row.Names.size(); ++i) {
        const QString pair = row.Names.at(i) + QLatin1Char('=') + row.Values.at(i);
        if (row.Values.at(i).isEmpty() || usual.contains(pair))
            continue;
        // Shortened only after the look-up above, as that set holds the full column names.
        QString name = row.Names.at(i);
        if (name == QLatin1String("data_type"))
            name = QStringLiteral("type");
        else if (name.startsWith(QLatin1String("data_type_")))
            name = name.mid(10);
        // "data_type_" has ten characters, so data_type_length becomes length. The bare data_type
        // has no underscore at its end and needs the branch of its own.
        QString value = row.Values.at(i);
        // Writes a line break as the two characters \n, which keeps a row on one line; the
        // expected rows spell it "\\n" in the C++ source. Only CR LF is changed, a single LF stays
        // as it is.
        value.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        parts << name + QLatin1Char('=') + value;
    }
    return row.Table + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

// Reads one statement with a new parser and a new recorder and returns the described rows, so
// generated constraint names start at generateduniquename1 in every case. The full parse result
// goes to the caller only through the optional last parameter.
QStringList ddltest_Parse(const QString& statement, const QString& dialect = QString(),
                          const QString& terminator = QStringLiteral(";"), TBRNDDLParseResult* result = nullptr)
{
    TImportRowsRecorder model;
    TBRNDDLParser parser;
    const TBRNDDLParseResult r = parser.ParseStatement(&model, statement, dialect, terminator);
    QStringList rows;
    // Checked on every call: the number of rows the parser reports has to match what the recorder
    // received.
    EXPECT_EQ(r.Rows, model.Rows.size()) << statement.toStdString();
    if (result)
        *result = r;
    for (const auto& row : model.Rows)
        rows << ddltest_Describe(row);
    // A skipped statement adds one more line after its rows. Rows written before the failure stay
    // in the list, so a caller that counts lines must count this one too.
    if (r.Skipped)
        rows << QStringLiteral("skipped: ") + r.Reason;
    return rows;
}

// Compares complete lists, so the order of the rows is part of what is tested. The rows of an
// inline key, default or reference come before the row of their column, the rows of a table
// constraint follow the columns listed before it, and the "tables" row comes last.
TEST(DDLParserTest, StatementsGiveTheirRowsInOrder)
{
    // A terminator of "#13#10GO" stands for a line break followed by GO in any letter case, as the
    // second case with it shows. Numbers in brackets are spread over columns: IDENTITY(10,5) gives
    // seed=10 and increment=5, DECIMAL(10,2) gives length=10 and precision=2. In views, procedures
    // and triggers the name goes into columns of its own and the stored code gets a placeholder
    // instead: CREATE OR REPLACE VIEW s.v becomes CREATE OR REPLACE VIEW %viewname%, with
    // schema_name=s and view_name=v.
    const struct { const char* dialect; const char* terminator; const char* statement; QStringList rows; } cases[] = {
        // Columns, inline keys, identity and a default in parentheses.
        {"", ";", "CREATE TABLE s.t (id INT NOT NULL IDENTITY(10,5) PRIMARY KEY, name VARCHAR(50) DEFAULT ('x'))",
         {"primary_key_constraints: schema_name=s, table_name=t, constraint_name=generateduniquename1, column_name=id",
          "columns: schema_name=s, table_name=t, column_name=id, type=INT, autonumber=1, seed=10, increment=5, is_nullable=0",
          "default_constraints: schema_name=s, table_name=t, column_name=name, constraint_name=generateduniquename2, default_value='x'",
          "columns: schema_name=s, table_name=t, column_name=name, type=VARCHAR, length=50",
          "tables: schema_name=s, table_name=t, table_options=\\n"}},
        // The terminator: one trailing ";" goes; with GO a trailing GO goes and ";" stays.
        {"", ";", "CREATE TABLE t (a INT);", {"columns: table_name=t, column_name=a, type=INT", "tables: table_name=t, table_options=\\n"}},
        {"", "#13#10GO", "CREATE TABLE t (a INT);\r\ngo",
         {"columns: table_name=t, column_name=a, type=INT", "tables: table_name=t, table_options=;\\n"}},
        // Comments: removed before and inside a table, kept inside a view but for the leading one.
        {"", ";", "-- note\r\nCREATE TABLE t (a INT, -- it's a quote in a comment\r\n b INT) -- last line",
         {"columns: table_name=t, column_name=a, type=INT", "columns: table_name=t, column_name=b, type=INT",
          "tables: table_name=t, table_options=\\n"}},
        {"", ";", "/* header */\r\nCREATE VIEW v AS SELECT a -- the a\\nFROM t",
         {"views: view_name=v, view_code=CREATE VIEW %viewname% AS SELECT a -- the a\\nFROM t\\n\\n"}},
        // "REM " only first on a line, "# " only at a line start or after a blank.
        {"", ";", "CREATE TABLE THEOREM (emp#no INT,\r\n# a comment\r\nb INT)",
         {"columns: table_name=THEOREM, column_name=emp#no, type=INT", "columns: table_name=THEOREM, column_name=b, type=INT",
          "tables: table_name=THEOREM, table_options=\\n"}},
        // Literals survive comment removal and restoring; other "%s" text stays.
        {"", ";", "CREATE TABLE t (a VARCHAR(9) DEFAULT 'a -- b', b VARCHAR(9) DEFAULT '%s7') ENGINE=%s0%",
         {"default_constraints: table_name=t, column_name=a, constraint_name=generateduniquename1, default_value='a -- b'",
          "columns: table_name=t, column_name=a, type=VARCHAR, length=9",
          "default_constraints: table_name=t, column_name=b, constraint_name=generateduniquename2, default_value='%s7'",
          "columns: table_name=t, column_name=b, type=VARCHAR, length=9",
          "tables: table_name=t, table_options= ENGINE=%s0%\\n\\n"}},
        // MySQL: a backslash escapes a quote; table options and comment.
        {"mysql", ";", "CREATE TABLE `o` (a VARCHAR(5) DEFAULT 'it\\'s', b INT) ENGINE=InnoDB COMMENT='orders' DEFAULT CHARSET=utf8",
         {"default_constraints: table_name=o, column_name=a, constraint_name=generateduniquename1, default_value='it\\'s'",
          "columns: table_name=o, column_name=a, type=VARCHAR, length=5",
          "columns: table_name=o, column_name=b, type=INT",
          "tables: table_name=o, table_comment=orders, table_options= ENGINE=InnoDB "}},
        {"", ";", "RECREATE TABLE t (a INT)", {"columns: table_name=t, column_name=a, type=INT", "tables: table_name=t, table_options=\\n"}},
        {"", ";", "CREATE OR REPLACE TABLE t (a INT)", {"columns: table_name=t, column_name=a, type=INT", "tables: table_name=t, table_options=\\n"}},
        // NOT NULL across blanks, with and without a constraint name.
        {"", ";", "CREATE TABLE t (id INT CONSTRAINT nn_id NOT NULL, b INT NOT  NULL)",
         {"columns: table_name=t, column_name=id, type=INT, is_nullable=0, not_null_constraint_name=nn_id",
          "columns: table_name=t, column_name=b, type=INT, is_nullable=0", "tables: table_name=t, table_options=\\n"}},
        // Types: precision, MAX, items, computed, arrays, words of one type.
        {"", ";", "CREATE TABLE t (a DECIMAL(10,2), b VARCHAR(MAX), c ENUM('a','b'), total AS (price * qty), d INT[], "
                  "e CHARACTER VARYING(10), f TIMESTAMP(3) WITH TIME ZONE, g DOUBLE PRECISION)",
         {"columns: table_name=t, column_name=a, type=DECIMAL, length=10, precision=2",
          "columns: table_name=t, column_name=b, type=VARCHAR, length=MAX",
          "columns: table_name=t, column_name=c, type=ENUM, items='a','b'",
          "columns: table_name=t, column_name=total, type=COMPUTEDFIELD, expression=(price * qty)",
          "columns: table_name=t, column_name=d, type=INT",
          "columns: table_name=t, column_name=e, type=CHARACTER VARYING, length=10",
          "columns: table_name=t, column_name=f, type=TIMESTAMP WITH TIME ZONE, length=3",
          "columns: table_name=t, column_name=g, type=DOUBLE PRECISION", "tables: table_name=t, table_options=\\n"}},
        // A record column and its fields.
        {"", ";", "CREATE TABLE t (rec STRUCT<a INT64, b STRING>, z INT)",
         {"columns: table_name=t, column_name=rec, type=STRUCT", "columns: table_name=t, column_name=rec.a, type=INT64",
          "columns: table_name=t, column_name=rec.b, type=STRING", "columns: table_name=t, column_name=z, type=INT",
          "tables: table_name=t, table_options=\\n"}},
        // Foreign keys: lists that differ write nothing; rules; no parent list.
        {"", ";", "CREATE TABLE c (a INT, b INT, FOREIGN KEY (a, b) REFERENCES p (x), "
                  "CONSTRAINT fk FOREIGN KEY (a) REFERENCES s.p (x) ON DELETE SET NULL ON UPDATE CASCADE)",
         {"columns: table_name=c, column_name=a, type=INT", "columns: table_name=c, column_name=b, type=INT",
          "foreign_key_constraints: table_name=c, constraint_name=fk, key_schema_name=s, key_table_name=p, "
          "update_rule=Cascade, delete_rule=Set Null, key_column_name=x, fk_column_name=a, column_position=0",
          "tables: table_name=c, table_options=\\n"}},
        {"", ";", "CREATE TABLE c (pid INT REFERENCES p)",
         {"foreign_key_constraints: table_name=c, constraint_name=generateduniquename1, key_table_name=p, "
          "fk_column_name=pid, column_position=0",
          "columns: table_name=c, column_name=pid, type=INT", "tables: table_name=c, table_options=\\n"}},
        // A default ends where another clause begins; DEFAULT NULL is a value.
        {"", ";", "CREATE TABLE t (a INT DEFAULT 0 PRIMARY KEY, b CHAR(1) DEFAULT ('x') NULL, c INT DEFAULT NULL, "
                  "d INT DEFAULT (1) + (2) NOT NULL)",
         {"default_constraints: table_name=t, column_name=a, constraint_name=generateduniquename1, default_value=0",
          "primary_key_constraints: table_name=t, constraint_name=generateduniquename2, column_name=a",
          "columns: table_name=t, column_name=a, type=INT",
          "default_constraints: table_name=t, column_name=b, constraint_name=generateduniquename3, default_value='x'",
          "columns: table_name=t, column_name=b, type=CHAR, length=1",
          "default_constraints: table_name=t, column_name=c, constraint_name=generateduniquename4, default_value=NULL",
          "columns: table_name=t, column_name=c, type=INT",
          "default_constraints: table_name=t, column_name=d, constraint_name=generateduniquename5, default_value=(1) + (2)",
          "columns: table_name=t, column_name=d, type=INT, is_nullable=0", "tables: table_name=t, table_options=\\n"}},
        // Table constraints and an inline index without a name.
        {"", ";", "CREATE TABLE t (a INT, b INT, CONSTRAINT pk PRIMARY KEY CLUSTERED (a, b), UNIQUE (b), "
                  "CONSTRAINT ck CHECK ((a > 0)), KEY (b))",
         {"columns: table_name=t, column_name=a, type=INT", "columns: table_name=t, column_name=b, type=INT",
          "primary_key_constraints: table_name=t, constraint_name=pk, pk_clustering=CLUSTERED, column_name=a, column_position=0",
          "primary_key_constraints: table_name=t, constraint_name=pk, pk_clustering=CLUSTERED, column_name=b, column_position=1",
          "unique_constraints: table_name=t, constraint_name=generateduniquename1, column_name=b, column_position=0",
          "check_constraints: table_name=t, constraint_name=ck, check_constraint=a > 0",
          "indexes: table_name=t, index_name=generateduniquename2, index_column_column_name=b, index_column_position=0",
          "tables: table_name=t, table_options=\\n"}},
        {"mysql", ";", "CREATE TABLE t (u TIMESTAMP DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)",
         {"default_constraints: table_name=t, column_name=u, constraint_name=generateduniquename1, default_value=CURRENT_TIMESTAMP",
          "columns: table_name=t, column_name=u, type=TIMESTAMP, column_options=ON UPDATE CURRENT_TIMESTAMP",
          "tables: table_name=t, table_options=\\n"}},
        // Qualified names are cut at dots outside quotes; quotes inside names stay.
        {"", ";", "CREATE TABLE \"my.schema\".\"t.x\" (\"My\"\"Name\" INT, [br]]ack] INT, `back``tick` INT)",
         {"columns: schema_name=my.schema, table_name=t.x, column_name=My\"Name, type=INT",
          "columns: schema_name=my.schema, table_name=t.x, column_name=br]ack, type=INT",
          "columns: schema_name=my.schema, table_name=t.x, column_name=back`tick, type=INT",
          "tables: schema_name=my.schema, table_name=t.x, table_options=\\n"}},
        // No table without a name followed by "(", nor with an unclosed list.
        {"", ";", "CREATE TABLE t AS SELECT 1 AS a", {}},
        {"", ";", "CREATE TABLE t (a INT, b VARCHAR(10)", {"skipped: CREATE TABLE with an unclosed column list"}},
        // ALTER TABLE clauses.
        {"", ";", "ALTER TABLE t WITH CHECK ADD CONSTRAINT ck CHECK ((qty > 0))",
         {"check_constraints: table_name=t, constraint_name=ck, check_constraint=qty > 0"}},
        {"", ";", "ALTER TABLE ONLY s.t ADD CONSTRAINT u1 UNIQUE (a), ADD CONSTRAINT u2 UNIQUE (b)",
         {"unique_constraints: schema_name=s, table_name=t, constraint_name=u1, column_name=a, column_position=0",
          "unique_constraints: schema_name=s, table_name=t, constraint_name=u2, column_name=b, column_position=0"}},
        {"", ";", "ALTER TABLE t ADD CONSTRAINT df DEFAULT ((0)) FOR c",
         {"default_constraints: table_name=t, column_name=c, constraint_name=df, default_value=0"}},
        {"", ";", "ALTER TABLE c ADD CONSTRAINT fk FOREIGN KEY (a) REFERENCES p (x)",
         {"foreign_key_constraints: table_name=c, constraint_name=fk, key_table_name=p, key_column_name=x, "
          "fk_column_name=a, column_position=0"}},
        // Indexes.
        {"", ";", "CREATE UNIQUE INDEX ix_a ON s.t (a DESC, b)",
         {"indexes: schema_name=s, table_name=t, index_name=ix_a, index_type=UNIQUE, index_sortoption=DESC, "
          "index_column_column_name=a, index_column_sortoption=DESC, index_column_position=0",
          "indexes: schema_name=s, table_name=t, index_name=ix_a, index_type=UNIQUE, index_sortoption=DESC, "
          "index_column_column_name=b, index_column_position=1"}},
        {"", ";", "CREATE INDEX ix ON t (a) WITH (FILLFACTOR = 80)",
         {"indexes: table_name=t, index_name=ix, index_options=WITH (FILLFACTOR = 80), index_column_column_name=a, "
          "index_column_position=0"}},
        // Views, procedures and triggers: only their own handler runs.
        {"", ";", "CREATE OR REPLACE VIEW s.v AS SELECT 'x' FROM t",
         {"views: schema_name=s, view_name=v, view_code=CREATE OR REPLACE VIEW %viewname% AS SELECT 'x' FROM t\\n\\n"}},
        {"", ";", "CREATE VIEW v OPTIONS(description='Sales') AS SELECT 1",
         {"views: view_name=v, view_comment=Sales, view_code=CREATE VIEW %viewname% OPTIONS() AS SELECT 1\\n\\n"}},
        {"", ";", "CREATE PROCEDURE dbo.p AS CREATE TABLE x (a INT); CREATE INDEX i ON x (a)",
         {"procedures: schema_name=dbo, procedure_name=p, procedure_code=CREATE PROCEDURE %procname% AS CREATE TABLE x "
          "(a INT); CREATE INDEX i ON x (a)\\n"}},
        {"", ";", "ALTER PROCEDURE p AS ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)",
         {"procedures: procedure_name=p, procedure_code=ALTER PROCEDURE %procname% AS ALTER TABLE t ADD CONSTRAINT pk "
          "PRIMARY KEY (a)\\n"}},
        {"", ";", "CREATE /* a table and its index */ VIEW v AS SELECT a FROM t -- key ON t (a)",
         {"views: view_name=v, view_code=CREATE /* a table and its index */ VIEW %viewname% AS SELECT a FROM t -- key ON t "
          "(a)\\n"}},
        {"sqlite", ";", "CREATE TRIGGER s.trg BEFORE INSERT ON t FOR EACH ROW BEGIN ALTER TABLE u ADD PRIMARY KEY (a); END",
         {"triggers: schema_name=s, table_name=t, trigger_name=trg, trigger_code=CREATE TRIGGER %triggername% BEFORE "
          "INSERT ON t FOR EACH ROW BEGIN ALTER TABLE u ADD PRIMARY KEY (a); END\\n\\n"}},
        {"", ";", "CREATE TRIGGER trg FOR t ACTIVE BEFORE INSERT AS BEGIN END",
         {"triggers: table_name=t, trigger_name=trg, trigger_code=CREATE TRIGGER %triggername% FOR t ACTIVE BEFORE "
          "INSERT AS BEGIN END\\n\\n"}},
        // Sequences.
        {"", ";", "CREATE SEQUENCE sq START WITH 100 INCREMENT BY 5 NO CYCLE CACHE 20",
         {"sequences: sequence_name=sq, sequence_increment=5, sequence_seed=100, sequence_cachecode=CACHE, "
          "sequence_cache=20, sequence_cycle=NO CYCLE"}},
        {"", ";", "CREATE GENERATOR g", {"sequences: sequence_name=g, sequence_increment=1, sequence_seed=0"}},
        // Nothing to read.
        {"", "#13#10GO", "GO", {}},
        {"", ";", "", {}},
        {"", ";", "DROP TABLE t", {}},
    };
    // A failed case does not stop the others; the statement is printed to tell which one it was.
    for (const auto& c : cases)
        EXPECT_EQ(ddltest_Parse(QString::fromUtf8(c.statement), QString::fromLatin1(c.dialect),
                                QString::fromLatin1(c.terminator)),
                  c.rows)
            << c.statement;
}

// Uses one parser and one recorder throughout. Rows in a result counts the rows of that call only:
// the index at the end of the first part gives 1 although the view before it has already written a
// row.
TEST(DDLParserTest, SwitchesTurnHandlersOffAndLongDataStatementsAreNotSearched)
{
    TImportRowsRecorder model;
    TBRNDDLParser parser;
    TBRNSettingsList options;
    options.SetValue(QStringLiteral("RevEngIndexes"), QStringLiteral("0"));
    // "no" does not turn the handler off: the view below is still expected to give its row, while
    // "0" does stop the index.
    options.SetValue(QStringLiteral("RevEngViews"), QStringLiteral("no"));
    EXPECT_EQ(parser.ParseStatement(&model, QStringLiteral("CREATE INDEX i ON t (a)"), QString(), QStringLiteral(";"), &options).Rows, 0);
    EXPECT_EQ(parser.ParseStatement(&model, QStringLiteral("CREATE VIEW v AS SELECT 1"), QString(), QStringLiteral(";"), &options).Rows, 1);
    // Options are replaced on every call.
    EXPECT_EQ(parser.ParseStatement(&model, QStringLiteral("CREATE INDEX i ON t (a)"), QString(), QStringLiteral(";")).Rows, 1);

    // The 3000 digits make this a long statement with text that reads like an index at its far
    // end. It contains no CREATE, so that text is expected to give no row.
    const QString insert = QStringLiteral("INSERT INTO t VALUES (") + QString(3000, QLatin1Char('1')) + QStringLiteral(") ")
                           + QStringLiteral("INDEX x ON t (a)");
    EXPECT_EQ(parser.ParseStatement(&model, insert, QString(), QStringLiteral(";")).Rows, 0);
    // The same text with CREATED at its end is searched again and gives the index row. The letters
    // CREATE inside a longer word are enough for that, wherever they stand.
    EXPECT_EQ(parser.ParseStatement(&model, insert + QStringLiteral(" CREATED"), QString(), QStringLiteral(";")).Rows, 1);
}

// Covers a failure before any row, a failure after a row has been written, and a call without a
// place to write to.
TEST(DDLParserTest, FailuresAreReportedAndKeepTheRowsBefore)
{
    // Used for both calls; ddltest_Parse overwrites it completely each time.
    TBRNDDLParseResult r;
    // The second column list never closes: the table is skipped.
    EXPECT_EQ(ddltest_Parse(QStringLiteral("CREATE TABLE t (a INT"), QString(), QStringLiteral(";"), &r).size(), 1);
    // The single line counted above is therefore the "skipped: " line and not a row.
    EXPECT_TRUE(r.Skipped);
    EXPECT_FALSE(r.Reason.isEmpty());
    // A foreign key without its closing ")" fails after the primary key row.
    const QStringList rows = ddltest_Parse(
        QStringLiteral("ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a), ADD CONSTRAINT fk FOREIGN KEY (b) REFERENCES p (x"),
        QString(), QStringLiteral(";"), &r);
    // Two lines: the primary key row and the "skipped: " line. ASSERT is needed because rows[0] is
    // read next.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QLatin1String("primary_key_constraints: table_name=t, constraint_name=pk")));
    EXPECT_TRUE(r.Skipped);
    // Counts real rows only, so it is one less than the number of lines above.
    EXPECT_EQ(r.Rows, 1);
    TBRNDDLParser parser;
    // A null recorder is reported as a skipped statement.
    EXPECT_TRUE(parser.ParseStatement(nullptr, QStringLiteral("CREATE TABLE t (a INT)"), QString(), QString()).Skipped);
}

// Tests two helpers directly, without the parser: taking the quotes off a name, and finding the
// kind of a statement from its tokens.
TEST(DDLParserTest, QuotesAndClassification)
{
    // The flag decides what happens to doubled quotes inside a name. With false every quote goes,
    // so "My""Name" gives MyName and '[x]' loses both layers; with true only the outer pair goes
    // and a doubled quote becomes a single one, which gives My"Name. With true, a text that opens
    // with one sign and ends with another stays unchanged.
    const struct { const char* text; bool dequote; const char* result; } quotes[] = {
        {"[dbo]", false, "dbo"}, {"`n`", false, "n"}, {"\"My\"\"Name\"", false, "MyName"},
        {"\"My\"\"Name\"", true, "My\"Name"}, {"'[x]'", false, "x"}, {"'it''s'", true, "it's"}, {"\"a'", true, "\"a'"},
    };
    for (const auto& q : quotes)
        EXPECT_EQ(StripQuotes(QString::fromUtf8(q.text), q.dequote), QString::fromUtf8(q.result)) << q.text;

    // The kind comes from the words at the start, past additions such as GLOBAL TEMPORARY, UNIQUE
    // or OR REPLACE. A procedure whose body creates a table therefore gives 14 and not the 1 of a
    // table. Statements that do not create anything give 0 here.
    const struct { const char* statement; int kind; } kinds[] = {
        {"CREATE GLOBAL TEMPORARY TABLE t (a INT)", 1}, {"CREATE UNIQUE INDEX i ON t (a)", 9},
        {"CREATE VIEW v AS SELECT * FROM t", 15}, {"CREATE PROCEDURE p AS CREATE TABLE x (a INT)", 14},
        {"CREATE OR REPLACE VIEW v AS SELECT 1", 15}, {"RECREATE TABLE t (a INT)", 1},
        {"CREATE SEQUENCE s", 8}, {"CREATE TRIGGER t ON x", 7}, {"ALTER TABLE t ADD a INT", 0}, {"EXEC p", 0},
    };
    for (const auto& k : kinds) {
        // A new list for each statement, so no tokens of the one before can take part.
        QStringList tokens;
        TokenizeSQL(QString::fromUtf8(k.statement), tokens);
        EXPECT_EQ(ClassifyStatement(tokens), k.kind) << k.statement;
    }
}

// Checks where a script is cut: a terminator inside a block, a literal, a quoted name or a comment
// must not end the statement.
TEST(DDLParserTest, SplitterKeepsBlocksWholeAndSkipsQuotesOnce)
{
    // In the trigger, the END of CASE must not count as the end of the block; otherwise the text
    // would be cut after "THEN 2 END" and DELETE FROM v would stand alone. The Oracle "/" on a
    // line of its own closes a block and is not part of any statement, and the END; before it
    // keeps its semicolon. Elsewhere the terminator is dropped, as after the END of the trigger.
    // Comments stay with the statement that follows them.
    const struct { const char* dialect; const char* terminator; const char* script; QStringList expected; } cases[] = {
        {"oracle", ";",
         "CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  UPDATE t SET a = 1;\n  COMMIT;\nEND;\n/\nCREATE TABLE t (a INT);\n"
         "BEGIN\n  NULL;\nEND;\n/\n",
         {"CREATE OR REPLACE PROCEDURE p IS\nBEGIN\n  UPDATE t SET a = 1;\n  COMMIT;\nEND;", "CREATE TABLE t (a INT)",
          "BEGIN\n  NULL;\nEND;"}},
        {"sqlite", ";",
         "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  UPDATE u SET n = CASE WHEN 1 THEN 2 END;\n  DELETE FROM v;\nEND;\n"
         "CREATE TABLE x (a INT);",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n  UPDATE u SET n = CASE WHEN 1 THEN 2 END;\n  DELETE FROM v;\nEND",
          "CREATE TABLE x (a INT)"}},
        {"mysql", ";",
         "INSERT INTO t VALUES ('it\\'s; fine', \"a\\\"b;\");\n# a comment; still\nSELECT 1;",
         {"INSERT INTO t VALUES ('it\\'s; fine', \"a\\\"b;\")", "# a comment; still\nSELECT 1"}},
        {"", ";", "-- it's a comment; with a quote\nSELECT 'a''b;c', [x;y] FROM t; /* ' */ SELECT 2",
         {"-- it's a comment; with a quote\nSELECT 'a''b;c', [x;y] FROM t", "/* ' */ SELECT 2"}},
    };
    for (const auto& c : cases) {
        // The splitter returns each statement as a list of lines, which are joined again below for
        // the comparison.
        QList<QStringList> statements;
        SplitSQLScript(QString::fromUtf8(c.script), QString::fromLatin1(c.dialect), QString::fromLatin1(c.terminator),
                       statements);
        QStringList texts;
        for (const QStringList& s : statements)
            texts << s.join(QLatin1Char('\n'));
        EXPECT_EQ(texts, c.expected) << c.script;
    }
}

// ---------------------------------------------------------------------------
// Real scripts

struct ddltest_Dialect {
    // File name only; ddltest_ReadCorpus finds the folder.
    const char* file;
    // Given to the splitter and the parser alike. It is empty for the SQL Server and Db2 scripts,
    // which are read without a dialect name.
    const char* dialect;
    // Goes to both steps too, as the parser removes a terminator left at the end of a statement.
    const char* terminator;
    // Number of different table and column pairs expected in the index rows, not the number of
    // index names. The Oracle script is expected to give none.
    int indexes;
};

// The order matters in one place: the first entry supplies the model with which the others are
// compared.
const ddltest_Dialect ddltest_Chinook[] = {
    {"Chinook_PostgreSql.sql", "postgresql", ";", 11}, {"Chinook_MySql.sql", "mysql", ";", 11},
    {"Chinook_Sqlite.sql", "sqlite", ";", 11},         {"Chinook_SqlServer.sql", "", "#13#10GO", 11},
    {"Chinook_Oracle.sql", "oracle", ";", 0},          {"Chinook_Db2.sql", "", ";", 11},
};

// The corpus lies in shared/corpus beside the project root (a worktree's
// root may sit one folder deeper).
QString ddltest_ReadCorpus(const char* file)
{
    QDir dir(testsupport::sourceDir());
    QString folder;
    // Moves up before it looks, so the source folder itself is not searched. At most three folders
    // above it are tried, the nearest match wins, and the search ends early at the root of the
    // file system.
    for (int up = 0; up < 3 && folder.isEmpty() && dir.cdUp(); ++up)
        if (dir.exists(QStringLiteral("shared/corpus/import/chinook")))
            folder = dir.filePath(QStringLiteral("shared/corpus/import/chinook"));
    QFile f(folder + QLatin1Char('/') + QLatin1String(file));
    // An empty string is the sign for a missing script, and the tests skip on it.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// A name without case, quotes and underscores, so that the dialects compare.
QString ddltest_Plain(const QString& name)
{
    // With case and underscores gone, artist_id and ArtistId both become artistid.
    QString s = name.toLower();
    s.remove(QLatin1Char('_'));
    return s;
}

// Turns every script into a sorted list of columns, key columns and foreign key pairs, and expects
// the same list from all of them. Data types are not part of it, because the systems name them
// differently.
TEST(DDLParserCorpusTest, ChinookGivesTheSameModelInEveryDialect)
{
    QStringList reference;
    for (const ddltest_Dialect& d : ddltest_Chinook) {
        const QString script = ddltest_ReadCorpus(d.file);
        // Leaves the whole test and not just this round of the loop.
        if (script.isEmpty())
            GTEST_SKIP() << "the Chinook corpus is not beside the source tree";
        QList<QStringList> statements;
        SplitSQLScript(script, QLatin1String(d.dialect), QLatin1String(d.terminator), statements);
        // One recorder and one parser serve the whole script, so the rows of all its statements
        // are collected before anything is counted.
        TImportRowsRecorder model;
        TBRNDDLParser parser;
        for (const QStringList& s : statements) {
            const TBRNDDLParseResult r =
                parser.ParseStatement(&model, s.join(QStringLiteral("\r\n")), QLatin1String(d.dialect), QLatin1String(d.terminator));
            // A statement can be very long, so the message shows its first 300 characters only.
            EXPECT_FALSE(r.Skipped) << d.file << ": " << r.Reason.toStdString() << "\n" << s.join(QLatin1Char('\n')).left(300).toStdString();
        }
        QStringList summary;
        // A set counts a table once, however many rows name it.
        QSet<QString> tables;
        for (const auto& row : model.RowsOf(QStringLiteral("tables")))
            tables.insert(ddltest_Plain(row.Get(QStringLiteral("table_name"))));
        EXPECT_EQ(tables.size(), 11) << d.file;
        for (const auto& row : model.RowsOf(QStringLiteral("columns")))
            summary << QStringLiteral("column ") + ddltest_Plain(row.Get(QStringLiteral("table_name"))) + QLatin1Char('.')
                           + ddltest_Plain(row.Get(QStringLiteral("column_name"))) + QLatin1Char(' ')
                           + row.Get(QStringLiteral("is_nullable"));
        for (const auto& row : model.RowsOf(QStringLiteral("primary_key_constraints")))
            summary << QStringLiteral("key ") + ddltest_Plain(row.Get(QStringLiteral("table_name"))) + QLatin1Char('.')
                           + ddltest_Plain(row.Get(QStringLiteral("column_name")));
        // Rows with the same constraint name count as one key, so the expected number is that of
        // the constraints and not of their columns.
        QSet<QString> foreignKeys;
        for (const auto& row : model.RowsOf(QStringLiteral("foreign_key_constraints"))) {
            foreignKeys.insert(row.Get(QStringLiteral("constraint_name")));
            summary << QStringLiteral("fk ") + ddltest_Plain(row.Get(QStringLiteral("table_name"))) + QLatin1Char('.')
                           + ddltest_Plain(row.Get(QStringLiteral("fk_column_name"))) + QStringLiteral(" -> ")
                           + ddltest_Plain(row.Get(QStringLiteral("key_table_name"))) + QLatin1Char('.')
                           + ddltest_Plain(row.Get(QStringLiteral("key_column_name")));
        }
        EXPECT_EQ(foreignKeys.size(), 11) << d.file;
        // Indexes are counted by table and column, because their names are not compared. They stay
        // out of the summary: the expected number differs between the scripts, and the comparison
        // at the end would fail for Oracle.
        QSet<QString> indexes;
        for (const auto& row : model.RowsOf(QStringLiteral("indexes")))
            indexes.insert(ddltest_Plain(row.Get(QStringLiteral("table_name"))) + QLatin1Char('.')
                           + ddltest_Plain(row.Get(QStringLiteral("index_column_column_name"))));
        EXPECT_EQ(indexes.size(), d.indexes) << d.file;
        // The scripts need not list their tables and constraints in the same order, so the lines
        // are sorted before they are compared.
        summary.sort();
        EXPECT_EQ(summary.filter(QStringLiteral("column ")).size(), 64) << d.file;
        // The first script sets the reference. Its own contents are checked only by the counts
        // above, which keeps a model that is wrong in the same way everywhere from passing
        // unnoticed.
        if (reference.isEmpty())
            reference = summary;
        else
            EXPECT_EQ(summary, reference) << d.file;
    }
}

// ---------------------------------------------------------------------------
// Bad input

void ddltest_ParseScript(const QString& script, const QString& dialect, const QString& terminator)
{
    // Splits and parses as the corpus test does, but drops every result. It serves inputs with no
    // expected rows, where the test is that the calls come to an end.
    QList<QStringList> statements;
    SplitSQLScript(script, dialect, terminator, statements);
    TImportRowsRecorder model;
    TBRNDDLParser parser;
    for (const QStringList& s : statements)
        parser.ParseStatement(&model, s.join(QStringLiteral("\r\n")), dialect, terminator);
}

// Cuts the scripts off at many places, first inside single statements and then inside the script
// as a whole, so that the parser and the splitter both meet text that stops in the middle of a
// word, a quote or a list.
TEST(DDLParserRobustnessTest, EveryCutOfTheCorpusDDL)
{
    for (const ddltest_Dialect& d : ddltest_Chinook) {
        const QString script = ddltest_ReadCorpus(d.file);
        if (script.isEmpty())
            GTEST_SKIP() << "the Chinook corpus is not beside the source tree";
        // The DDL ends where the data begins.
        const QString ddl = script.left(script.indexOf(QLatin1String("INSERT INTO")));
        QList<QStringList> statements;
        SplitSQLScript(ddl, QLatin1String(d.dialect), QLatin1String(d.terminator), statements);
        TImportRowsRecorder model;
        // The rows are never looked at here, and the many cuts of one statement would write much
        // the same rows again and again.
        model.Keep = false;
        // Kept for all cuts of a script, so whatever a broken statement leaves behind in the
        // parser meets the statements after it.
        TBRNDDLParser parser;
        for (const QStringList& s : statements) {
            const QString text = s.join(QStringLiteral("\r\n"));
            // Includes the empty text and the full one: a statement of 50 characters is parsed 51
            // times.
            for (qsizetype cut = 0; cut <= text.size(); ++cut)
                parser.ParseStatement(&model, text.left(cut), QLatin1String(d.dialect), QLatin1String(d.terminator));
        }
        // Each round splits and parses everything from the start, so it moves on by 97 characters
        // to keep the time down. For 1000 characters the cuts are 0, 97, 194 and so on up to 970,
        // which makes 11 rounds.
        for (qsizetype cut = 0; cut <= ddl.size(); cut += 97)
            ddltest_ParseScript(ddl.left(cut), QLatin1String(d.dialect), QLatin1String(d.terminator));
    }
}

// Uses each difficult name for a table, a column, a constraint and an index at once, and expects
// to get it back unchanged from every place, in each style of quoting.
TEST(DDLParserRobustnessTest, HostileNamesInEveryQuoteStyleComeBackWhole)
{
    // The opening and closing signs are kept apart because they differ for square brackets.
    const struct { QChar open; QChar close; const char* dialect; } styles[] = {
        {QLatin1Char('"'), QLatin1Char('"'), ""}, {QLatin1Char('['), QLatin1Char(']'), ""},
        {QLatin1Char('`'), QLatin1Char('`'), "mysql"}, {QLatin1Char('"'), QLatin1Char('"'), "postgresql"},
    };
    for (const auto& style : styles) {
        for (const QString& name : hostile::hostile_Names()) {
            QString quoted = name;
            // Only the closing sign is doubled, since it alone could end the name too early: a]b
            // is written [a]]b], while a [ inside the name stays single.
            quoted.replace(style.close, QString(2, style.close));
            quoted = style.open + quoted + style.close;
            const QString statement = QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (") + quoted
                                      + QStringLiteral(" INT NOT NULL, CONSTRAINT ") + quoted + QStringLiteral(" PRIMARY KEY (")
                                      + quoted + QStringLiteral("))");
            QList<QStringList> statements;
            SplitSQLScript(statement + QStringLiteral(";\nCREATE INDEX ") + quoted + QStringLiteral(" ON ") + quoted
                               + QStringLiteral(" (") + quoted + QStringLiteral(");"),
                           QLatin1String(style.dialect), QStringLiteral(";"), statements);
            // A name cut at a sign inside it would change the number of statements; stopping here
            // keeps such a fault in splitting apart from one in parsing.
            ASSERT_EQ(statements.size(), 2) << name.toStdString();
            TImportRowsRecorder model;
            TBRNDDLParser parser;
            // Joined with a plain LF, unlike the other tests: CR LF would change a name that has a
            // line break in it, and it would no longer equal the original.
            for (const QStringList& s : statements)
                EXPECT_FALSE(parser.ParseStatement(&model, s.join(QLatin1Char('\n')), QLatin1String(style.dialect),
                                                   QStringLiteral(";")).Skipped);
            // The four rows are the column, the primary key, the table and the index, in this
            // order. The checks below read them by position, so a wrong number has to end the test
            // here.
            ASSERT_EQ(model.Rows.size(), 4) << name.toStdString() << " " << style.dialect;
            EXPECT_EQ(model.Rows[0].Get(QStringLiteral("column_name")), name);
            EXPECT_EQ(model.Rows[1].Get(QStringLiteral("constraint_name")), name);
            EXPECT_EQ(model.Rows[1].Get(QStringLiteral("column_name")), name);
            EXPECT_EQ(model.Rows[2].Get(QStringLiteral("table_name")), name);
            EXPECT_EQ(model.Rows[3].Get(QStringLiteral("index_name")), name);
            EXPECT_EQ(model.Rows[3].Get(QStringLiteral("index_column_column_name")), name);
        }
    }
}

// Has no expectations on the rows: it passes when every text has been split and parsed without a
// crash or an endless loop. The sizes are chosen so that work growing with the square of the
// length would show as a very long run.
TEST(DDLParserRobustnessTest, UnbalancedQuotesHugeTokensAndRandomBytes)
{
    // 1 << 20 is 1,048,576 characters, used below as one single name, type or literal.
    const QString big(1 << 20, QLatin1Char('x'));
    // The text with null characters needs its length given, as it would otherwise end at the first
    // of them. The 48 are 22 characters for the table, a null, 23 for the index, a null, and the
    // null that ends the literal itself.
    const QStringList texts = {
        QStringLiteral("CREATE TABLE 't (a INT)"),
        QStringLiteral("CREATE TABLE \"t (a INT"),
        QStringLiteral("CREATE TABLE [t (a INT); CREATE TABLE u (b INT)"),
        QStringLiteral("CREATE TABLE t (a INT /* never closed"),
        QStringLiteral("CREATE TABLE ") + big + QStringLiteral(" (a INT)"),
        QStringLiteral("CREATE TABLE t (a ") + big + QStringLiteral(")"),
        QStringLiteral("CREATE TABLE t (a INT DEFAULT '") + big + QStringLiteral("')"),
        QString::fromLatin1("CREATE TABLE t (a INT)\0CREATE INDEX i ON t (a)\0", 48),
        QString(5000, QLatin1Char('(')), QString(5000, QLatin1Char(')')),
        // Signs that open something never closed, a million times.
        QString(1 << 20, QLatin1Char('{')), QString(1 << 20, QLatin1Char('[')), QStringLiteral("$a").repeated(1 << 19),
        QStringLiteral("CREATE TABLE t (a INT) ") + QStringLiteral("%s").repeated(1 << 18),
        QStringLiteral("CREATE TABLE t (") + QString(3000, QLatin1Char('(')) + QStringLiteral("a INT)"),
    };
    // The rules for quotes and comments depend on the dialect, so each of the 15 texts runs under
    // five of them, which makes 75 runs.
    for (const QString& text : texts)
        for (const char* dialect : {"", "mysql", "postgresql", "oracle", "sqlite"})
            ddltest_ParseScript(text, QLatin1String(dialect), QStringLiteral(";"));

    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(58);
    // Single characters are drawn from this text, not words. It is rich in quotes, brackets and
    // comment signs, so the result often opens something without closing it.
    const QByteArray alphabet("CREATE TABLE INDEX VIEW ( ) , ; ' \" ` [ ] -- /* */ # REM \n \r \\ % s 0 . NOT NULL DEFAULT");
    // Each round parses its bytes twice, which makes 600 scripts in all.
    for (int n = 0; n < 300; ++n) {
        QByteArray bytes;
        // The upper bound is not included, so a text has 1 to 399 bytes.
        const int size = random.bounded(1, 400);
        // About one byte in four can have any value from 0 to 255; the others come from the
        // alphabet.
        for (int i = 0; i < size; ++i)
            bytes += random.bounded(4) == 0 ? char(random.bounded(256)) : alphabet.at(random.bounded(alphabet.size()));
        // Latin-1 turns each byte into exactly one character. Odd rounds use the backslash rules
        // of MySQL, even rounds run without a dialect.
        ddltest_ParseScript(QString::fromLatin1(bytes), n % 2 ? QStringLiteral("mysql") : QString(), QStringLiteral(";"));
        // The same bytes read as UTF-8 give another text, since invalid sequences become
        // replacement characters. This run also covers the terminator that stands on a line of its
        // own.
        ddltest_ParseScript(QString::fromUtf8(bytes), QStringLiteral("oracle"), QStringLiteral("#13#10GO"));
    }
}

} // namespace
