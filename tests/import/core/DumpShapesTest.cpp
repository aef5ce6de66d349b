// Shapes of real dump files (pg_dump, mysqldump, SQL Server and Oracle
// scripts) through the DDL parser and the whole file import: what the model
// can hold arrives exactly, what it cannot hold is named in the import's
// messages.
#include "import/core/BRNDDLParser.h"
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "dbms/DbmsStartup.h"
#include "dbms/SplitSQLScript.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "support/ImportRowsRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The rows of one statement as "table: name=value, ..." (non-empty values),
// then the notes as "note: ...".
QStringList dumpshape_Parse(const QString& statement, const QString& dialect)
{
    // The recorder stands in for the import model, so a single statement can be checked by the
    // rows it writes, with no database behind it.
    TImportRowsRecorder model;
    TBRNDDLParser parser;
    const TBRNDDLParseResult r = parser.ParseStatement(&model, statement, dialect, QStringLiteral(";"));
    QStringList rows;
    for (const auto& row : model.Rows) {
        QStringList parts;
        // Names and Values run in parallel. Empty values are left out, so a column missing from an
        // expected row means that the parser gave it no text, while a value of 0 still shows. The
        // value is copied because replace changes its string in place. Each CR LF pair becomes a
        // backslash and the letter n, which the expected texts spell as \\n in C++; a lone line
        // feed stays as it is.
        for (qsizetype i = 0; i < row.Names.size(); ++i)
            if (!row.Values.at(i).isEmpty())
                parts << row.Names.at(i) + QLatin1Char('=') + QString(row.Values.at(i)).replace(QLatin1String("\r\n"), QLatin1String("\\n"));
        rows << row.Table + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    // Notes come after the rows, whatever point of the parse they arose at, so an expected list
    // has to put them last.
    for (const QString& note : r.Notes)
        rows << QStringLiteral("note: ") + note;
    // A skipped statement leaves a line of its own. An expected list without such a line therefore
    // also proves that the parser did not skip the statement.
    if (r.Skipped)
        rows << QStringLiteral("skipped: ") + r.Reason;
    return rows;
}

} // namespace

// One statement each: the rows it gives, exactly, and the notes of what the
// model has no place for.
TEST(DumpShapesTest, StatementsGiveExactRowsAndNameWhatIsNotKept)
{
    const struct {
        const char* dialect;
        const char* statement;
        // What dumpshape_Parse must return, in the same order. An empty list asks for no rows, no
        // notes and no skip line, as for the two OWNER TO statements; the CHECK case also has an
        // empty list, but the loop below tests it by other means.
        QStringList rows;
    } cases[] = {
        // pg_dump's owner statements change no code.
        {"postgresql", "ALTER FUNCTION public.f(integer) OWNER TO app", {}},
        {"postgresql", "ALTER PROCEDURE public.p() OWNER TO app", {}},
        // A function returning trigger is a function.
        {"postgresql", "CREATE FUNCTION public.touch() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END;$$",
         {"procedures: schema_name=public, procedure_name=touch, procedure_code=CREATE FUNCTION %procname%() RETURNS "
          "trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END;$$\\n\\n"}},
        // NO MINVALUE / NO MAXVALUE leave the bounds empty; INCREMENT without BY.
        {"postgresql",
         "CREATE SEQUENCE public.s AS integer START WITH 5 INCREMENT 2 NO MINVALUE NO MAXVALUE CACHE 1",
         {"sequences: schema_name=public, sequence_name=s, sequence_integertype=integer, sequence_increment=2, "
          "sequence_seed=5, sequence_cachecode=CACHE, sequence_cache=1"}},
        {"postgresql", "CREATE SEQUENCE s INCREMENT BY -3 MINVALUE -100 MAXVALUE 0 START WITH -1 CYCLE",
         {"sequences: sequence_name=s, sequence_increment=-3, sequence_seed=-1, sequence_minvalue=-100, "
          "sequence_maxvalue=0, sequence_cycle=CYCLE"}},
        // Index names: CONCURRENTLY is no name; an unnamed index gets the server's name.
        {"postgresql", "CREATE INDEX CONCURRENTLY ix ON public.t (c)",
         {"indexes: schema_name=public, table_name=t, index_name=ix, index_column_column_name=c, "
          "index_column_position=0"}},
        {"postgresql", "CREATE INDEX ON t (c)",
         {"indexes: table_name=t, index_name=t_c_idx, index_column_column_name=c, index_column_position=0"}},
        // Sort order per column; NULLS, operator classes and methods are named.
        {"postgresql", "CREATE INDEX ix ON t USING brin (a ASC NULLS FIRST, b DESC NULLS LAST, name text_pattern_ops)",
         {"indexes: table_name=t, index_name=ix, index_sortoption=ASC, index_column_column_name=a, "
          "index_column_sortoption=ASC, index_column_position=0",
          "indexes: table_name=t, index_name=ix, index_sortoption=ASC, index_column_column_name=b, "
          "index_column_sortoption=DESC, index_column_position=1",
          "indexes: table_name=t, index_name=ix, index_sortoption=ASC, index_column_column_name=name, "
          "index_column_position=2",
          "note: index ix: NULLS FIRST of column a not kept", "note: index ix: NULLS LAST of column b not kept",
          "note: index ix: operator class text_pattern_ops not kept", "note: index ix: method brin not kept"}},
        {"postgresql", "CREATE UNIQUE INDEX ux ON t (lower(name))",
         {"indexes: table_name=t, index_name=ux, index_type=UNIQUE, index_column_expression=lower(name), "
          "index_column_position=0"}},
        // Columns named like keywords stay columns; an unnamed UNIQUE KEY gets MySQL's name.
        {"mysql", "CREATE TABLE t (`fulltext` varchar(20), `key` int, UNIQUE KEY (`key`), KEY `ix` (`fulltext`))",
         {"columns: table_name=t, column_name=fulltext, data_type=VARCHAR, data_type_length=20, "
          "data_type_precision=0, data_type_autonumber=0, data_type_seed=0, data_type_increment=1, "
          "data_type_zerofill=0, data_type_unsigned=0, is_nullable=1",
          "columns: table_name=t, column_name=key, data_type=INT, data_type_length=0, data_type_precision=0, "
          "data_type_autonumber=0, data_type_seed=0, data_type_increment=1, data_type_zerofill=0, "
          "data_type_unsigned=0, is_nullable=1",
          "indexes: table_name=t, index_name=key, index_type=UNIQUE, index_column_column_name=key, "
          "index_column_position=0",
          "indexes: table_name=t, index_name=ix, index_column_column_name=fulltext, index_column_position=0",
          "tables: table_name=t, table_options=\\n"}},
        // A check that mentions NOT NULL leaves the column nullable.
        {"postgresql", "CREATE TABLE t (n1 integer CHECK (n1 = 0 OR n1 IS NOT NULL))", {}},
        // COMMENT ... IS NULL is no comment text.
        {"postgresql", "COMMENT ON COLUMN t.c IS NULL", {"columns: table_name=t, column_name=c"}},
        // A package holds its functions: nothing becomes a procedure.
        {"oracle", "CREATE OR REPLACE PACKAGE p AS FUNCTION f RETURN NUMBER; END p;",
         {"note: package p: not kept (the model has no package)"}},
    };
    for (const auto& c : cases) {
        const QStringList rows = dumpshape_Parse(QString::fromUtf8(c.statement), QString::fromLatin1(c.dialect));
        // The CHECK case looks at one property and goes on before the exact comparison, so its
        // empty list is never compared. The case is found by the start of its text: a new case
        // that begins the same way would miss the exact comparison too.
        if (QByteArray(c.statement).startsWith("CREATE TABLE t (n1")) {
            // first() needs a list that is not empty, hence the fatal assertion. It ends the whole
            // test, so the cases after it do not run, whereas a failed EXPECT lets the loop go on.
            ASSERT_FALSE(rows.filter(QStringLiteral("columns:")).isEmpty()) << c.statement;
            EXPECT_TRUE(rows.filter(QStringLiteral("columns:")).first().contains(QStringLiteral("is_nullable=1")))
                << rows.join(u'\n').toStdString();
            continue;
        }
        // The comparison covers order as well as content: for the brin index, the three column
        // rows must come in the order a, b, name, followed by the four notes.
        EXPECT_EQ(rows, c.rows) << c.statement << "\n" << rows.join(u'\n').toStdString();
    }
}

// Defaults keep what they say: parentheses around an expression stay,
// typed literals and arrays arrive whole.
TEST(DumpShapesTest, DefaultsArriveAsWritten)
{
    const struct {
        const char* column;
        // The text expected after default_value=. Parentheses around a plain literal go, so ((0))
        // gives 0 and ('x') gives 'x', while those around the now() expression stay.
        const char* value;
    } cases[] = {
        {"a timestamp DEFAULT (now() AT TIME ZONE 'utc')", "(now() AT TIME ZONE 'utc')"},
        {"b integer DEFAULT ((0))", "0"},
        {"c varchar(10) DEFAULT ('x')", "'x'"},
        {"d interval DEFAULT interval '2 days'", "interval '2 days'"},
        {"e date DEFAULT DATE '2024-01-01'", "DATE '2024-01-01'"},
        {"f int[] DEFAULT ARRAY[1,2]", "ARRAY[1,2]"},
    };
    for (const auto& c : cases) {
        const QStringList rows = dumpshape_Parse(QStringLiteral("CREATE TABLE t (%1)").arg(QLatin1String(c.column)),
                                                 QStringLiteral("postgresql"));
        // filter keeps the rows that contain the text anywhere. The size check after it makes sure
        // that the column gave exactly one default, which first() relies on.
        const QStringList defaults = rows.filter(QStringLiteral("default_constraints:"));
        ASSERT_EQ(defaults.size(), 1) << c.column << "\n" << rows.join(u'\n').toStdString();
        // The name default_value= is part of the compared ending, which fixes where the value
        // starts as well as where it ends. A leftover (0) would give default_value=(0), which does
        // not end with default_value=0. The default has to be the last value of its row that is
        // not empty.
        EXPECT_TRUE(defaults.first().endsWith(QStringLiteral("default_value=") + QLatin1String(c.value)))
            << c.column << "\n" << defaults.first().toStdString();
    }
}

// Scripts whose batches end at GO lines alone, whatever the terminator.
TEST(DumpShapesTest, GoLinesEndStatements)
{
    // No statement here ends with the semicolon that is passed as terminator, so the GO lines
    // alone have to separate them.
    QString script;
    for (int i = 0; i < 16; ++i)
        script += QStringLiteral("CREATE TABLE t%1 (id int)\r\nGO\r\n").arg(i);
    // The last batch ends with a lower-case go and a count. The count must not repeat the batch:
    // 16 numbered tables and this one make 17 statements, where a repeat would give 18.
    script += QStringLiteral("CREATE TABLE last (id int)\r\ngo 2\r\n");
    for (const char* dialect : {"mssqlserver", "", "mysql"}) {
        // A new list for each dialect, so that the count belongs to one split alone.
        QList<QStringList> statements;
        SplitSQLScript(script, QLatin1String(dialect), QStringLiteral(";"), statements);
        EXPECT_EQ(statements.size(), 17) << dialect;
    }
}

// An unclosed quote, name, body or comment: the warning names the line it
// opened on.
TEST(DumpShapesTest, UnclosedQuotesAreWarnedWithTheirLine)
{
    const struct {
        const char* dialect;
        const char* script;
        // The start of the expected warning; an empty text means that no warning may come.
        const char* warning;
    } cases[] = {
        {"postgresql", "CREATE TABLE a (x int);\nCREATE TABLE b (y varchar(3) DEFAULT 'oops);\nCREATE TABLE c (z int);",
         "The quoted text opened on line 2"},
        {"postgresql", "CREATE TABLE a (x int);\n\nCREATE FUNCTION f() RETURNS int AS $$\nSELECT 1;\n",
         "The body opened on line 3"},
        {"postgresql", "CREATE TABLE \"a (x int);\nCREATE TABLE b (y int);", "The quoted name opened on line 1"},
        {"mysql", "CREATE TABLE a (x int);\r\n/* not closed\r\nCREATE TABLE b (y int);", "The comment opened on line 2"},
        {"postgresql", "CREATE TABLE a (x int);\nCREATE TABLE b (y int);", ""},
    };
    for (const auto& c : cases) {
        QList<QStringList> statements;
        QString unclosed;
        SplitSQLScript(QString::fromLatin1(c.script), QLatin1String(c.dialect), QStringLiteral(";"), statements,
                       &unclosed);
        EXPECT_EQ(unclosed.left(int(qstrlen(c.warning))), QLatin1String(c.warning)) << c.script;
        // For an empty expected warning, left(0) is empty whatever the split reported, so the
        // check above passes in any case. This one makes sure that a warning comes exactly when
        // one is expected.
        EXPECT_EQ(unclosed.isEmpty(), qstrlen(c.warning) == 0) << c.script;
    }
}

// Bytes that are no UTF-8 read as Windows-1252: nothing is dropped.
TEST(DumpShapesTest, Windows1252ScriptsKeepEveryCharacter)
{
    // The literal is split after \x80 because a hex escape takes in all the hex digits that
    // follow, and the 5 would become part of it. The bytes 92, 80, 96, 93 and 94 are UTF-8
    // continuation bytes with no lead byte before them, so the text cannot be valid UTF-8; in
    // Windows-1252 they are the apostrophe, the euro sign, the dash and the two quotation marks
    // checked below.
    const QByteArray bytes("COMMENT ON TABLE t IS 'it\x92s \x80" "5 \x96 \x93quoted\x94';");
    EXPECT_EQ(DecodeTextBytes(bytes),
              QStringLiteral("COMMENT ON TABLE t IS 'it\u2019s \u20AC5 \u2013 \u201Cquoted\u201D';"));
}

// Runs whole script files through TDBConnection::ReverseEngineer into a data dictionary, using an
// import model built from the schema script in the source tree. GoogleTest makes a new fixture for
// each test, so each has its own folder. The import model maker is set outside the fixture, which
// is why SetUp and TearDown come as a pair.
class DumpShapesImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        const QString folder = dir.path();
        const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // The maker is called later, during an import, when the locals of SetUp are gone; it
        // therefore captures folder and schema by value.
        SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });
    }
    // The maker from SetUp holds the path of this fixture's folder and should not be left in place
    // for the tests that follow.
    void TearDown() override { RegisterSQLiteImportModel(); }

    // Imports the script for the target with the import dialog's defaults.
    QStringList Import(const QString& dbid, const QByteArray& script, TBRNDataDictionary& dd)
    {
        const QString file = dir.file(QStringLiteral("dump.sql"));
        testsupport::writeBytes(file, script);
        TDBConnection connection;
        connection.SetDBID(dbid);
        // Each call makes a new connection, so the options have to be set every time, before
        // ReverseEngineer runs.
        for (const char* key : {"RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK"})
            connection.ImportOptions.SetValue(QString::fromLatin1(key), QStringLiteral("0"));
        dd.SetDBID(dbid);
        // An ASSERT would not compile here, since a fatal assertion returns without a value and
        // this function returns a list. After a failure the messages still go back to the caller,
        // whose own checks then run.
        EXPECT_TRUE(connection.ReverseEngineer(&dd, file));
        return connection.Messages;
    }
    // Gives null when the entity found is not a TBRNEntity or when none was found, so callers
    // check the result before they use it.
    static TBRNEntity* Table(TBRNDataDictionary& dd, const char* name)
    {
        return dynamic_cast<TBRNEntity*>(dd.FindEntity(QString::fromLatin1(name)));
    }
    static QString Key(TBRNEntity* entity)
    {
        // Names are joined in the order the primary key holds them, which is what the key order
        // check depends on. Neither the entity nor its PrimaryKey may be null.
        QStringList names;
        entity->PrimaryKey->GetAttributeIDs().GetAttributeNames(names);
        return names.join(u',');
    }
    testsupport::TempDir dir;
};

// Keys, unique indexes, relationships and schemas of a script arrive as
// written, for each dialect.
TEST_F(DumpShapesImportTest, KeysIndexesAndRelationshipsArriveAsWritten)
{
    // Both scripts declare the key as (line_no, order_no) although order_no is the first column,
    // so that a change of order shows. The first script creates orders without a schema and then
    // alters public.orders; the second creates part twice, once with a named foreign key and once
    // with an unnamed one.
    const struct {
        const char* dbid;
        const char* script;
    } cases[] = {
        {"postgresql15",
         "CREATE TABLE orders (order_no integer NOT NULL, line_no integer NOT NULL, note text);\n"
         "CREATE TABLE public.part (order_no integer, line_no integer);\n"
         "ALTER TABLE ONLY public.orders ADD CONSTRAINT orders_pkey PRIMARY KEY (line_no, order_no);\n"
         "CREATE UNIQUE INDEX orders_note_uq ON public.orders USING btree (note);\n"
         "ALTER TABLE ONLY public.part ADD CONSTRAINT part_fk FOREIGN KEY (line_no, order_no) "
         "REFERENCES public.orders(line_no, order_no);\n"},
        {"mysql8",
         "CREATE TABLE `orders` (`order_no` int NOT NULL, `line_no` int NOT NULL, `note` varchar(20),\n"
         "  PRIMARY KEY (`line_no`,`order_no`), UNIQUE KEY `orders_note_uq` (`note`));\n"
         "CREATE TABLE `part` (`order_no` int, `line_no` int,\n"
         "  CONSTRAINT `part_fk` FOREIGN KEY (`line_no`, `order_no`) REFERENCES `orders` (`line_no`, `order_no`));\n"
         "CREATE TABLE `part` (`order_no` int, `line_no` int,\n"
         "  FOREIGN KEY (`line_no`, `order_no`) REFERENCES `orders` (`line_no`, `order_no`));\n"},
    };
    for (const auto& c : cases) {
        TBRNDataDictionary dd;
        const QStringList messages = Import(QString::fromLatin1(c.dbid), QByteArray(c.script), dd);
        QList<TBRNNamedObject*> list;
        dd.GetEntities(list);
        // Two entities means that orders and public.orders came together as one table, and that
        // the second CREATE TABLE of part added none.
        EXPECT_EQ(list.size(), 2) << c.dbid;
        TBRNEntity* orders = Table(dd, "orders");
        ASSERT_TRUE(orders) << c.dbid;
        // The model keeps the key in column order, and says so; the foreign
        // key follows.
        EXPECT_EQ(Key(orders), QStringLiteral("order_no,line_no")) << c.dbid;
        // The message has to give both orders, the one in the script and the one kept, so that the
        // user learns of the change.
        EXPECT_FALSE(messages.filter(QStringLiteral("Table \"orders\": primary key (line_no, order_no) kept in the "
                                                    "order of the table's columns (order_no, line_no)"))
                         .isEmpty())
            << c.dbid << messages.join(u'\n').toStdString();
        // The unique index on note is the one index allowed; the primary key must not bring a
        // second one.
        ASSERT_EQ(orders->Indexes.Count(), 1) << c.dbid;
        EXPECT_EQ(orders->GetIndex(0)->IndexType, QStringLiteral("UNIQUE")) << c.dbid;
        // The list still holds the entities from above. They have to go before it is used for
        // relationships, or the count and the cast below would meet the wrong objects.
        list.clear();
        dd.GetRelationships(list);
        // For mysql8 this also shows that the repeated part table did not add its foreign key a
        // second time.
        ASSERT_EQ(list.size(), 1) << c.dbid;
        auto* r = static_cast<TBRNRelationship*>(list.first());
        ASSERT_EQ(r->PairCount(), 2) << c.dbid;
        // The script's foreign key starts with line_no, but the first pair must point to order_no:
        // the pairs follow the key in column order. KeyID is looked up in orders, the table
        // referred to.
        EXPECT_EQ(orders->FindAttributeByID(r->GetPair(0)->KeyID)->Name, QStringLiteral("order_no")) << c.dbid;
    }
}

// A script of more tables than an import takes is refused before anything
// is loaded, with a message that says why.
TEST_F(DumpShapesImportTest, ScriptOfTooManyTablesIsRefusedClearly)
{
    QByteArray script;
    // The loop includes 60000, so it writes 60001 statements, t0 to t60000, just one more than the
    // limit.
    for (int i = 0; i <= 60000; ++i)
        script += "CREATE TABLE t" + QByteArray::number(i) + " (c int); ";
    const QString file = dir.file(QStringLiteral("many.sql"));
    testsupport::writeBytes(file, script);
    // Import is not used here because it expects ReverseEngineer to return true, while this import
    // has to throw.
    TDBConnection connection;
    connection.SetDBID(QStringLiteral("postgresql15"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    try {
        connection.ReverseEngineer(&dd, file);
        // Reached when nothing was thrown. FAIL returns from the test, so the checks after the try
        // block run just for a refused import.
        FAIL() << "the script was imported";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("creates 60001 tables; an import takes at most 60000")))
            << e.Message().toStdString();
    }
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    // An empty dictionary shows that the limit was applied before loading, and not after the first
    // 60000 tables had gone in.
    EXPECT_TRUE(list.isEmpty());
}
