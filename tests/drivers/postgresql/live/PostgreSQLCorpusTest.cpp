// Real PostgreSQL schemas through the driver, one behaviour per case.
//
// Round trip: the schema is created in database A with psql, read back
// through the driver, and the model's create script is run through the driver
// on an empty database B; "pg_dump --schema-only" of A and B must be equal.
//
// Migration: the current schema (with rows) is created in C and the desired
// one in D; both are read back, the objects of the desired model take the IDs
// of their namesakes in the current one (as a comparison pairs them), and the
// alter run from the current to the desired model is made on C. C must then
// dump as D does and keep the rows of every table that stays.
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "dbms/DBRestructure.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "support/ClientProgram.h"
#include "support/TestSupport.h"
#include "PgLiveParameters.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

// One row of the table below. Desired decides which of the two procedures the test runs. The
// members after Current have defaults, so a row can stop as soon as it has said what it needs. All
// of them point to string literals, which live as long as the program, so the copies the test
// framework makes of a row stay valid.
struct pgcorpus_Case {
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    const char* Name;
    // The schema that is read back (round trip) or altered (migration).
    const char* Current;
    // The schema the alter run must reach; nullptr for a round trip.
    const char* Desired = nullptr;
    // Rows put into the current database before the alter run.
    const char* Rows = nullptr;
    // Set while a case waits for a change elsewhere.
    const char* Waits = nullptr;
    // What the model has no place for: the schema must read back without
    // error, and its create script must run and read back to the same
    // script, but the database made differs from the original in it.
    const char* LeftOut = nullptr;
};

namespace {

// clang-format off
const pgcorpus_Case pgcorpus_Cases[] = {
    // --- Read back and create again -------------------------------------------------
    {"PlainKeysForeignKeysAndIndexes",
     "CREATE TABLE customer (id integer NOT NULL, name varchar(40) NOT NULL, email varchar(100),"
     " CONSTRAINT pk_customer PRIMARY KEY (id));"
     "CREATE TABLE orders (id integer NOT NULL, customer_id integer, total numeric(10,2) DEFAULT 0,"
     " CONSTRAINT pk_orders PRIMARY KEY (id),"
     " CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE);"
     "CREATE INDEX ix_orders_customer ON orders (customer_id);"
     "CREATE UNIQUE INDEX ix_customer_email ON customer (email DESC);"},
    {"DefaultHoldingAQuote",
     "CREATE TABLE t (a text DEFAULT 'it''s', b varchar(10) DEFAULT '''q''');"},
    {"FixedLengthTextWithDefaultAndCheck",
     "CREATE TABLE t (s char(1) NOT NULL DEFAULT 'A' CONSTRAINT ck_s CHECK (s IN ('A', 'I')), c char(3) DEFAULT 'ab');"},
    {"DefaultExpressionIsNoLiteral",
     "CREATE TABLE t (a text DEFAULT ('a' || 'b'), b text DEFAULT lower('X'), c integer DEFAULT (1 + 2));"},
    {"DefaultHoldingBraces",
     "CREATE TABLE t (a text DEFAULT '{}', b jsonb DEFAULT '{\"k\": 1}', c text[] NOT NULL DEFAULT '{}');"},
    {"ArrayColumnsKeepTheirBrackets",
     "CREATE TABLE t (a integer[], b text[] NOT NULL, c varchar(20)[], d numeric(8,2)[][]);"},
    {"RangeColumns",
     "CREATE TABLE t (a int4range, b daterange, c tstzrange);"},
    {"EnumerationColumn",
     "CREATE TYPE mood AS ENUM ('sad', 'it''s ok', 'happy');"
     "CREATE TABLE t (id integer PRIMARY KEY, m mood DEFAULT 'happy');"},
    {"DomainColumnKeepsItsDomain",
     "CREATE DOMAIN positive AS integer CHECK (VALUE > 0);"
     "CREATE DOMAIN code AS varchar(8) DEFAULT 'x';"
     "CREATE TABLE t (id integer PRIMARY KEY, qty positive, c code);"},
    {"TablesWhoseNamesDifferInCase",
     "CREATE TABLE \"Item\" (id integer PRIMARY KEY, label text);"
     "CREATE TABLE item (id integer PRIMARY KEY, item_ref integer REFERENCES \"Item\" (id));"
     "CREATE TABLE other (id integer PRIMARY KEY, lower_ref integer REFERENCES item (id),"
     " upper_ref integer REFERENCES \"Item\" (id));"},
    {"ViewsWhoseNamesDifferInCase",
     "CREATE TABLE t (a integer);"
     "CREATE VIEW \"V\" AS SELECT a FROM t;"
     "CREATE VIEW v AS SELECT a + 1 AS b FROM t;"},
    {"DefaultsThatNeedTheirParentheses",
     "CREATE TABLE t (a timestamp DEFAULT (now() AT TIME ZONE 'utc'),"
     " b integer DEFAULT CASE WHEN random() > 0.5 THEN 1 ELSE 0 END,"
     " c boolean DEFAULT (1 < 2) );"},
    {"IndexExpressionsThatNeedTheirParentheses",
     "CREATE TABLE t (a integer, b integer, c text);"
     "CREATE INDEX ix_sum ON t ((a + b));"
     "CREATE INDEX ix_case ON t ((CASE WHEN a > 0 THEN a ELSE b END));"
     "CREATE INDEX ix_mixed ON t (c, lower(c), (a * 2));"},
    {"CheckWithNoInherit",
     "CREATE TABLE t (a integer, CONSTRAINT ck_a CHECK (a > 0) NO INHERIT);"},
    {"ColumnNameHoldingADot",
     "CREATE TABLE t (\"a.b\" integer NOT NULL, \"x.y.z\" text, CONSTRAINT pk_t PRIMARY KEY (\"a.b\"));"
     "CREATE INDEX ix_t ON t (\"x.y.z\");"},
    {"ViewsReadingViews",
     "CREATE TABLE t (a integer);"
     "CREATE VIEW z_base AS SELECT a FROM t;"
     "CREATE VIEW m_middle AS SELECT a FROM z_base;"
     "CREATE VIEW a_top AS SELECT a FROM m_middle;"},
    {"SerialColumns",
     "CREATE TABLE t (id serial PRIMARY KEY, big bigserial, name text);"},
    {"UniqueConstraints",
     "CREATE TABLE t (id integer PRIMARY KEY, a integer, b integer,"
     " CONSTRAINT uq_a UNIQUE (a), CONSTRAINT uq_ab UNIQUE (a, b));"
     "CREATE UNIQUE INDEX ix_b ON t (b);"},
    {"IdentityWithNegativeStart",
     "CREATE TABLE t (id integer GENERATED BY DEFAULT AS IDENTITY (START WITH -5 INCREMENT BY 1 MINVALUE -5),"
     " name text);"},
    {"ColumnAndTableComments",
     "CREATE TABLE t (a integer, b text);"
     "COMMENT ON TABLE t IS 'The table''s comment';"
     "COMMENT ON COLUMN t.a IS 'Column a';"},

    // --- Alter from the current to the desired schema ---------------------------------
    {"AlterAddsAnIdentity",
     "CREATE TABLE t (id integer NOT NULL, name text, CONSTRAINT pk_t PRIMARY KEY (id));",
     "CREATE TABLE t (id integer GENERATED BY DEFAULT AS IDENTITY, name text, CONSTRAINT pk_t PRIMARY KEY (id));",
     "INSERT INTO t VALUES (1, 'a'), (2, 'b');"},
    {"AlterRemovesAnIdentity",
     "CREATE TABLE t (id integer GENERATED BY DEFAULT AS IDENTITY, name text, CONSTRAINT pk_t PRIMARY KEY (id));",
     "CREATE TABLE t (id integer NOT NULL, name text, CONSTRAINT pk_t PRIMARY KEY (id));",
     "INSERT INTO t (name) VALUES ('a'), ('b');"},
    {"AlterAddsAnIdentityWithNegativeStart",
     "CREATE TABLE t (id integer NOT NULL, name text);",
     "CREATE TABLE t (id integer GENERATED BY DEFAULT AS IDENTITY (START WITH -5 MINVALUE -5) NOT NULL, name text);",
     "INSERT INTO t VALUES (1, 'a');"},
    {"AlterClearsAColumnComment",
     "CREATE TABLE t (a integer, b text); COMMENT ON COLUMN t.a IS 'Column a';",
     "CREATE TABLE t (a integer, b text);",
     "INSERT INTO t VALUES (1, 'x');"},
    {"AlterDropsATableWithASerial",
     "CREATE TABLE keep (id integer PRIMARY KEY); CREATE TABLE t (id serial PRIMARY KEY, name text);",
     "CREATE TABLE keep (id integer PRIMARY KEY);",
     "INSERT INTO keep VALUES (1); INSERT INTO t (name) VALUES ('a');"},
    {"AlterDropsAUniqueConstraint",
     "CREATE TABLE t (id integer PRIMARY KEY, a integer, CONSTRAINT uq_a UNIQUE (a));",
     "CREATE TABLE t (id integer PRIMARY KEY, a integer);",
     "INSERT INTO t VALUES (1, 1), (2, 2);"},
    {"AlterAddsAUniqueConstraint",
     "CREATE TABLE t (id integer PRIMARY KEY, a integer);",
     "CREATE TABLE t (id integer PRIMARY KEY, a integer, CONSTRAINT uq_a UNIQUE (a));",
     "INSERT INTO t VALUES (1, 1), (2, 2);"},
    {"AlterDropsViewsThatReadViews",
     "CREATE TABLE t (a integer); CREATE VIEW z_base AS SELECT a FROM t; CREATE VIEW a_top AS SELECT a FROM z_base;",
     "CREATE TABLE t (a integer);",
     "INSERT INTO t VALUES (1);"},
    {"AlterAddsViewsThatReadViews",
     "CREATE TABLE t (a integer);",
     "CREATE TABLE t (a integer); CREATE VIEW z_base AS SELECT a FROM t; CREATE VIEW a_top AS SELECT a FROM z_base;",
     "INSERT INTO t VALUES (1);"},
    {"AlterChangesDefaultsWithQuotesAndExpressions",
     "CREATE TABLE t (a text DEFAULT 'x', b timestamp);",
     "CREATE TABLE t (a text DEFAULT 'it''s', b timestamp DEFAULT (now() AT TIME ZONE 'utc'));",
     "INSERT INTO t VALUES ('r', now());"},
    {"AlterAddsColumnsOfArrayEnumAndDomainTypes",
     "CREATE TYPE mood AS ENUM ('sad', 'happy'); CREATE DOMAIN positive AS integer CHECK (VALUE > 0);"
     "CREATE TABLE t (id integer PRIMARY KEY);",
     "CREATE TYPE mood AS ENUM ('sad', 'happy'); CREATE DOMAIN positive AS integer CHECK (VALUE > 0);"
     "CREATE TABLE t (id integer PRIMARY KEY, tags text[], m mood, qty positive);",
     "INSERT INTO t VALUES (1), (2);"},
    {"AlterInsertsAColumnBeforeOthers",
     "CREATE TABLE t (id serial PRIMARY KEY, name text DEFAULT 'n');",
     "CREATE TABLE t (id serial PRIMARY KEY, code varchar(5), name text DEFAULT 'n');",
     "INSERT INTO t (name) VALUES ('a'), ('b');"},

    // --- Schemas of real migrations ---------------------------------------------------
    {"CompositePrimaryKeyInKeyOrder",
     "CREATE TABLE t (a integer NOT NULL, b integer NOT NULL, c text, CONSTRAINT pk_t PRIMARY KEY (b, a));", nullptr, nullptr,
     nullptr, "the model keeps a primary key in the order of the table's columns"},
    {"IdentityAlwaysWithSequenceOptions",
     "CREATE TABLE t (id integer GENERATED ALWAYS AS IDENTITY (START WITH 10 INCREMENT BY 5 MAXVALUE 1000),"
     " b bigint GENERATED BY DEFAULT AS IDENTITY (MINVALUE 3 MAXVALUE 99 CYCLE), name text);", nullptr, nullptr,
     nullptr, "an identity's ALWAYS and its sequence options beyond start and step"},
    {"OptionsWithoutAPlaceInTheModel",
     "CREATE TABLE p (a integer NOT NULL, b integer NOT NULL, CONSTRAINT pk_p PRIMARY KEY (a, b));"
     "CREATE TABLE t (id integer NOT NULL, r tsrange, name text, code varchar(10), pa integer, pb integer,"
     " CONSTRAINT pk_t PRIMARY KEY (id) INCLUDE (name),"
     " CONSTRAINT uq_t UNIQUE NULLS NOT DISTINCT (code) DEFERRABLE INITIALLY DEFERRED,"
     " CONSTRAINT ex_t EXCLUDE USING gist (r WITH &&),"
     " CONSTRAINT fk_t_p FOREIGN KEY (pa, pb) REFERENCES p (a, b) MATCH FULL DEFERRABLE)"
     " WITH (fillfactor = 70);"
     "CREATE INDEX ix_name ON t (name text_pattern_ops DESC NULLS LAST) INCLUDE (code) WITH (fillfactor = 80);"
     "CREATE INDEX ix_code ON t USING hash (code);"
     "CREATE INDEX ix_coll ON t (name COLLATE \"C\");"
     "COMMENT ON INDEX ix_name IS 'by name'; COMMENT ON CONSTRAINT uq_t ON t IS 'one code';",
     nullptr, nullptr, nullptr,
     "exclusion constraints, INCLUDE columns, NULLS NOT DISTINCT, DEFERRABLE, MATCH FULL, storage parameters,"
     " access methods, operator classes, collations and NULLS LAST of index columns, comments on indexes and"
     " constraints"},
    {"CastsKeptInDefaultsAndChecks",
     "CREATE TABLE t (a text DEFAULT ((CURRENT_TIMESTAMP)::date)::text,"
     " b text CONSTRAINT ck_b CHECK ((length(b))::text <> '5'),"
     " c varchar(10) DEFAULT ((1 + 2))::text,"
     " CONSTRAINT ck_t CHECK (((a)::date) > '2000-01-01'::date));"},
    {"GeneratedColumn",
     "CREATE TABLE t (a integer, b integer GENERATED ALWAYS AS (a * 2) STORED);"},
    {"AlterAddsTypedLiteralDefaults",
     "CREATE TABLE t (id integer PRIMARY KEY, u uuid, d date, n numeric(6,2));",
     "CREATE TABLE t (id integer PRIMARY KEY, u uuid DEFAULT uuid 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',"
     " d date DEFAULT date '2020-01-02', n numeric(6,2) DEFAULT '-1.5');",
     "INSERT INTO t VALUES (1, NULL, NULL, NULL);"},
    {"AlterChangesASerialType",
     "CREATE TABLE t (id serial PRIMARY KEY, name text);",
     "CREATE TABLE t (id bigserial PRIMARY KEY, name text);",
     "INSERT INTO t (name) VALUES ('a'), ('b');"},
    {"AlterTurnsASerialIntoAnInteger",
     "CREATE TABLE t (id bigserial PRIMARY KEY, name text);",
     "CREATE TABLE t (id integer PRIMARY KEY, name text);",
     "INSERT INTO t (name) VALUES ('a'), ('b');"},
    {"AlterTurnsAnIntegerIntoASerial",
     "CREATE TABLE t (id integer PRIMARY KEY, name text);",
     "CREATE TABLE t (id serial PRIMARY KEY, name text);",
     "INSERT INTO t VALUES (1, 'a'), (2, 'b');"},
    {"AlterAddsAGeneratedColumn",
     "CREATE TABLE t (a integer);",
     "CREATE TABLE t (a integer, b integer GENERATED ALWAYS AS (a * 2) STORED);",
     "INSERT INTO t VALUES (1), (2);"},
    {"AlterDropsAnExclusionConstraint",
     "CREATE TABLE t (id integer PRIMARY KEY, r tsrange, CONSTRAINT ex_r EXCLUDE USING gist (r WITH &&));",
     "CREATE TABLE t (id integer PRIMARY KEY, r tsrange);",
     "INSERT INTO t VALUES (1, '[2020-01-01,2020-01-02)');"},
    {"AlterChangesAViewThatAnotherReads",
     "CREATE TABLE t (a integer, b integer); CREATE VIEW z_base AS SELECT a FROM t;"
     " CREATE VIEW a_top AS SELECT a FROM z_base;",
     "CREATE TABLE t (a integer, b integer); CREATE VIEW z_base AS SELECT a, b FROM t;"
     " CREATE VIEW a_top AS SELECT a, b FROM z_base;",
     "INSERT INTO t VALUES (1, 2);"},
    {"AlterChangesAViewThatAnUnchangedOneReads",
     "CREATE TABLE t (a integer, b integer); CREATE VIEW a_base AS SELECT a, b FROM t;"
     " CREATE VIEW z_top AS SELECT a FROM a_base;",
     "CREATE TABLE t (a integer, b integer); CREATE VIEW a_base AS SELECT a, b + 1 AS b FROM t;"
     " CREATE VIEW z_top AS SELECT a FROM a_base;",
     "INSERT INTO t VALUES (1, 2);"},
    {"AlterDropsAViewThatAKeptOneNoLongerReads",
     "CREATE TABLE t (a integer); CREATE VIEW a_base AS SELECT a FROM t;"
     " CREATE VIEW z_top AS SELECT a FROM a_base;",
     "CREATE TABLE t (a integer); CREATE VIEW z_top AS SELECT a FROM t;",
     "INSERT INTO t VALUES (1);"},
    {"AlterDropsAViewThatAnotherReads",
     "CREATE TABLE t (a integer); CREATE VIEW a_base AS SELECT a FROM t;"
     " CREATE VIEW z_top AS SELECT a FROM a_base;",
     "CREATE TABLE t (a integer);",
     "INSERT INTO t VALUES (1);"},
};
// clang-format on

QString pgcorpus_Bin(const char* tool)
{
    const QString name = QString::fromLatin1(tool);
    // With PGBIN unset this would be a path in the root folder; the condition below asks for the
    // variable first, so that path is not used.
    const QString fromBin = qEnvironmentVariable("PGBIN") + QLatin1Char('/') + name;
    if (!qEnvironmentVariableIsEmpty("PGBIN") && QFileInfo(fromBin).isExecutable())
        return fromBin;
    // Searches the PATH and gives an empty string if the tool is not found, which SetUp() takes as
    // a reason not to run the case.
    return QStandardPaths::findExecutable(name);
}

// Runs a PostgreSQL tool against a database; false with the tool's errors in `output`.
bool pgcorpus_Run(const QString& tool, const QStringList& arguments, const QString& input, QString& output)
{
    // A copy of the program's own environment with the password added. The tools read PGPASSWORD
    // by themselves, so the password does not show up among the arguments and no tool stops to ask
    // for it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    // These options go in front of the caller's arguments, so the database name that pg_dump
    // expects as its last argument stays last.
    const QStringList connection = {QStringLiteral("-h"), qEnvironmentVariable("TARVIK_PG_HOST"),
                                    QStringLiteral("-p"), qEnvironmentVariable("TARVIK_PG_PORT"),
                                    QStringLiteral("-U"), qEnvironmentVariable("TARVIK_PG_USER")};
    return testsupport::RunClientProgram(tool, connection + arguments, environment, input, output);
}

// The schema dump without comments, settings and blank lines.
QString pgcorpus_Dump(const QString& database)
{
    // Receives the dump, or the tool's errors if it fails. The failure is recorded but does not
    // stop the case, so a failed dump also shows up in the comparison of the caller.
    QString text;
    EXPECT_TRUE(pgcorpus_Run(pgcorpus_Bin("pg_dump"),
                             {QStringLiteral("--schema-only"), QStringLiteral("--no-owner"),
                              QStringLiteral("--no-privileges"), database},
                             QString(), text))
        << text.toStdString();
    // What is left keeps its order, so two dumps are equal only if the same statements and the
    // same columns come in the same sequence.
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Session settings, comments and blank lines say nothing about the schema: "SET
        // statement_timeout = 0;" goes, "CREATE TABLE public.t (" stays.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1String("SET "))
            || line.startsWith(QLatin1String("SELECT pg_catalog.set_config"))
            // The dump's own random session key.
            || line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict ")))
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// The objects of the desired model take the IDs of their namesakes in the
// current model (tables and what they hold, views, domains, sequences,
// procedures, relationships), so that the alter run pairs them.
void pgcorpus_MatchIDs(TBRNDataDictionary& desired, const TBRNDataDictionary& current)
{
    // Maps the ID of an object in the desired model to the ID of its namesake in the current one.
    // It is filled while walking the models and applied to the saved text at the end.
    QHash<QString, QString> ids;
    // Accepts null on either side, so callers can hand over optional constraints without asking
    // first. Empty IDs must stay out: an empty search text would match at every position when the
    // IDs are replaced below.
    const auto pair = [&ids](const TBRNNamedObject* mine, const TBRNNamedObject* theirs) {
        if (mine && theirs && !mine->ID.isEmpty() && !theirs->ID.isEmpty() && mine->ID != theirs->ID)
            ids.insert(mine->ID, theirs->ID);
    };
    // The class name is part of the key, so objects of different kinds with the same name are not
    // paired. The comparison respects case, which keeps "Item" and item apart. Objects that are
    // not database objects have no qualified name and go by their plain name.
    const auto key = [](const TBRNNamedObject* object) -> QString {
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
        return object->ClassName() + QLatin1Char('\n') + (db ? db->GetQualifiedName() : object->Name);
    };
    // An index over the current model, so that each desired object is found by one lookup. If two
    // objects had the same key, the later one would replace the earlier.
    QHash<QString, TBRNNamedObject*> theirs;
    for (TBRNNamedObject* object : current)
        theirs.insert(key(object), object);
    for (TBRNNamedObject* object : desired) {
        TBRNNamedObject* other = theirs.value(key(object));
        // An object without a namesake keeps its own ID, and the alter run will treat it as new.
        if (!other)
            continue;
        pair(object, other);
        // The static_cast below is valid because both objects were found under the same class
        // name. The foreign key constraint has an ID of its own and has to be paired besides the
        // relationship.
        if (auto* relationship = dynamic_cast<TBRNRelationship*>(object))
            pair(relationship->ForeignKeyConstraint.get(),
                 static_cast<TBRNRelationship*>(other)->ForeignKeyConstraint.get());
        auto* table = dynamic_cast<TBRNEntity*>(object);
        auto* otherTable = dynamic_cast<TBRNEntity*>(other);
        // What follows concerns the contents of tables; views, sequences and other objects are
        // finished here.
        if (!table || !otherTable)
            continue;
        pair(table->PrimaryKey.get(), otherTable->PrimaryKey.get());
        for (int i = 0; i < table->AttributeCount(); ++i) {
            TBRNAttribute* column = table->GetAttribute(i);
            // Columns are matched by name. One that exists only in the desired table, like code in
            // AlterInsertsAColumnBeforeOthers, keeps its ID and is seen as an added column.
            TBRNAttribute* otherColumn = otherTable->FindAttributeByName(column->Name);
            if (!otherColumn)
                continue;
            pair(column, otherColumn);
            // The constraints of a column carry IDs too. A column may lack one on either side,
            // which pair() lets pass: in AlterChangesDefaultsWithQuotesAndExpressions column b has
            // a default only in the desired model.
            pair(column->NotNullCon(), otherColumn->NotNullCon());
            pair(column->DefaultCon(), otherColumn->DefaultCon());
            pair(column->CheckCon(), otherColumn->CheckCon());
        }
        // Pairs the entries of two lists by name and class. Each entry is compared with each of
        // the other list, which is cheap enough for the few a table has here.
        const auto children = [&pair](const TBRNDatabaseObjectsList& mine, const TBRNDatabaseObjectsList& others) {
            for (TBRNNamedObject* child : mine.Items())
                for (TBRNNamedObject* otherChild : others.Items())
                    if (child->GetName() == otherChild->GetName() && child->ClassType() == otherChild->ClassType())
                        pair(child, otherChild);
        };
        children(table->Indexes, otherTable->Indexes);
        children(table->TableConstraints, otherTable->TableConstraints);
        children(table->Triggers, otherTable->Triggers);
    }
    // The IDs are exchanged in the saved text, not on the objects, so that places which refer to
    // an object by its ID change together with the object itself.
    QString text = desired.SaveToText();
    // The hash gives the pairs in no fixed order, and each replacement works on the result of the
    // one before. This relies on the IDs of the two models being distinct: if a current ID were
    // also a key, text already replaced would be replaced again.
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
        text.replace(it.key(), it.value());
    // The database ID is remembered across Clear() and set again before the text is loaded. The
    // map holds only strings, so nothing used from here on points into the objects that were
    // cleared.
    const QString dbid = desired.GetDBID();
    desired.Clear();
    desired.SetDBID(dbid);
    desired.LoadFromText(text);
}

} // namespace

// One instance is made for each row of the table, so prefix and databases belong to a single case.
// The helpers create databases and read them back, and TearDown() drops whatever was created.
class PostgreSQLCorpusTest : public ::testing::TestWithParam<pgcorpus_Case> {
protected:
    void SetUp() override
    {
        // The checks for server and tools stand before anything is created, so a case that ends
        // here leaves the list of databases empty and TearDown() has nothing to drop.
        if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
        if (pgcorpus_Bin("pg_dump").isEmpty() || pgcorpus_Bin("psql").isEmpty())
            TARVIK_LIVE_SKIP() << "pg_dump or psql is missing";
        SetAppFolder(testsupport::appDir());
        // As the program starts: model classes and the script layer's hooks.
        InitializeDbms();
        RegisterDictionaryObjectClasses();
        // The random part keeps runs on the same server from taking each other's databases. The
        // name must stay in lower case: CREATE DATABASE gets it without quotes and would fold
        // capitals, while psql and pg_dump take it literally.
        prefix = QStringLiteral("tarvik_corpus_%1_").arg(QRandomGenerator::global()->bounded(1000000));
    }
    void TearDown() override
    {
        if (databases.isEmpty())
            return;
        // Works from the postgres database, since a session cannot drop the database it is
        // connected to. The connections of the test body are local to it and gone by now; an open
        // one would make DROP DATABASE fail.
        TPostgreSQLConnection admin;
        pglive_Parameters(admin, QStringLiteral("postgres"));
        admin.Connect();
        for (const QString& database : databases)
            admin.ExecuteSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
        SetAppFolder(QString());
    }

    // A new empty database, with the SQL run in it by psql.
    QString NewDatabase(const QString& letter, const QString& sql)
    {
        const QString name = prefix + letter;
        // Runs on a connection of its own that ends with the call, so no session of this helper
        // stays open while the case works with the new database.
        pglive_Admin(QStringLiteral("CREATE DATABASE ") + name);
        // Noted before the SQL runs, so that the database is dropped even if that SQL fails.
        databases << name;
        if (!sql.isEmpty()) {
            QString output;
            // The schema goes in through psql and not through the driver, so a mistake of the
            // driver cannot hide in the starting point. -X ignores a user's psqlrc file.
            // ON_ERROR_STOP makes psql stop at the first error and return a failure; by default it
            // would carry on and report success.
            EXPECT_TRUE(pgcorpus_Run(pgcorpus_Bin("psql"),
                                     {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                      QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), name},
                                     sql, output))
                << "the case's own SQL fails: " << output.toStdString();
        }
        return name;
    }

    // Reads a database into a model. The connection stays open afterwards, and it is up to the
    // caller to close it or to go on using it.
    void ReadBack(TPostgreSQLConnection& connection, const QString& database, TBRNDataDictionary& into)
    {
        pglive_Parameters(connection, database);
        connection.SetDBID(QStringLiteral("postgresql15"));
        connection.Connect();
        // Fills the list of tables to load, so it needs the open connection and has to come before
        // ReverseEngineer().
        connection.GetTableNames(connection.TablesToLoad, false);
        // The model gets the same target as the connection, so that both go by the same definition
        // of types and rules.
        into.SetDBID(QStringLiteral("postgresql15"));
        EXPECT_TRUE(connection.ReverseEngineer(&into, QString()));
        // Checked besides the return value, so that an error that was merely counted fails the
        // case as well, with the messages shown.
        EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    }

    // Connects before it counts, so the caller does not have to prepare the connection after an
    // alter run.
    qint64 Rows(TPostgreSQLConnection& connection, const TBRNEntity* table)
    {
        connection.Connect();
        // Quoted, because PostgreSQL folds a bare name to lower case and would count item when
        // asked for Item. The name itself must not contain a double quote.
        return connection.GetRowCount(QLatin1Char('"') + table->Name + QLatin1Char('"'));
    }

    QString prefix;
    // The databases made so far by this case, in the order of their creation; TearDown() goes by
    // this list.
    QStringList databases;
};

namespace {

void pgcorpus_Show(const char* what, const QStringList& messages)
{
    // Asks whether the variable is set, not what it holds, so an empty value also turns the output
    // on.
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << what << ":\n" << messages.join(QLatin1Char('\n')).toStdString() << std::endl;
}

} // namespace

TEST_P(PostgreSQLCorpusTest, RunsThroughTheDatabase)
{
    const pgcorpus_Case& c = GetParam();
    // Comes before the first NewDatabase(), so a waiting case costs nothing on the server.
    if (c.Waits)
        GTEST_SKIP() << c.Waits;
    // Round trip: A is filled by psql and read into the model, and the model is written to the
    // empty database B. The branch returns at its end, so the code behind it is for migrations
    // alone.
    if (!c.Desired) {
        const QString a = NewDatabase(QStringLiteral("a"), QString::fromUtf8(c.Current));
        TBRNDataDictionary model;
        TPostgreSQLConnection reader;
        ReadBack(reader, a, model);
        // The reader stays in scope until the branch returns, so its session is closed here, as
        // soon as the model is complete.
        reader.Disconnect();
        const QString b = NewDatabase(QStringLiteral("b"), QString());
        TPostgreSQLConnection writer;
        pglive_Parameters(writer, b);
        writer.SetDBID(QStringLiteral("postgresql15"));
        // With false the script is run on the writer's database. The scripter further down passes
        // true, never connects, and takes the text from Script.
        const bool created = writer.Restructure->GenerateCreateScript(&model, false);
        pgcorpus_Show("create run", writer.Restructure->Messages);
        EXPECT_TRUE(created) << writer.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
        // The session ends before the dump, so that pg_dump looks at the finished database and not
        // at one still in use by the writer.
        writer.Disconnect();
        if (!c.LeftOut) {
            // The dumps can be compared as they are, since pg_dump does not write the database's
            // name into its statements without --create.
            EXPECT_EQ(pgcorpus_Dump(b).toStdString(), pgcorpus_Dump(a).toStdString());
            return;
        }
        // What was left out stays out: the database made reads back to the
        // model it was made from.
        TBRNDataDictionary again;
        TPostgreSQLConnection rereader;
        // B is read instead of A, because A still has what the model cannot hold. In
        // CompositePrimaryKeyInKeyOrder the key (b, a) becomes (a, b) in the model; B is made with
        // (a, b), and reading it must give (a, b) again.
        ReadBack(rereader, b, again);
        rereader.Disconnect();
        // Writes a model as text with a fresh connection each time, so that nothing from the first
        // script can get into the second. The header and the comment lines are left out, which
        // limits the comparison to the statements.
        const auto script = [](TBRNDataDictionary& dictionary) {
            TPostgreSQLConnection scripter;
            scripter.SetDBID(QStringLiteral("postgresql15"));
            scripter.Restructure->WriteHeader = false;
            scripter.Restructure->GenerateCreateScript(&dictionary, true);
            QStringList lines = scripter.Restructure->Script;
            lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("--")); });
            return lines.join(QLatin1Char('\n')).toStdString();
        };
        // Proves that the loss happens once: a second reading must not lose or change anything
        // further.
        EXPECT_EQ(script(again), script(model)) << "left out: " << c.LeftOut;
        return;
    }
    // Schema and rows go to psql as one input, so the statements of Current must end with a
    // semicolon before those of Rows begin. A case without rows adds an empty text.
    const QString current = NewDatabase(QStringLiteral("c"),
                                        QString::fromUtf8(c.Current) + QString::fromUtf8(c.Rows ? c.Rows : ""));
    // Gets no rows, because only its schema is needed as the target.
    const QString desired = NewDatabase(QStringLiteral("d"), QString::fromUtf8(c.Desired));
    TBRNDataDictionary from;
    TBRNDataDictionary to;
    TPostgreSQLConnection connection;
    {
        // The reader of the desired database exists just for this block. The connection to the
        // current one is declared outside, because the row counts and the alter run go on using
        // it.
        TPostgreSQLConnection reader;
        ReadBack(reader, desired, to);
    }
    ReadBack(connection, current, from);
    // Needs both models complete, and has to come before FindCounterpart() and the alter run.
    // Without it the two models, read separately, would have unrelated IDs, and a table that stays
    // would look like one dropped and another created.
    pgcorpus_MatchIDs(to, from);
    // Row counts by table name, taken for the tables that the desired model still has. In
    // AlterDropsATableWithASerial that is keep with 1 row; t is to be dropped and is not counted.
    QHash<QString, qint64> rowsBefore;
    for (TBRNNamedObject* object : from)
        if (auto* table = dynamic_cast<TBRNEntity*>(object); table && to.FindCounterpart(table))
            rowsBefore.insert(table->Name, Rows(connection, table));
    // Output for finding the cause of a failing case. It comes after the IDs were matched, so it
    // shows the models exactly as the alter run gets them.
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        for (TBRNDataDictionary* model : {&from, &to}) {
            // A connection of its own, so that writing these scripts leaves the Restructure of the
            // connection under test untouched.
            TPostgreSQLConnection shower;
            shower.SetDBID(QStringLiteral("postgresql15"));
            shower.Restructure->GenerateCreateScript(model, true);
            pgcorpus_Show(model == &from ? "current model" : "desired model", shower.Restructure->Script);
            for (TBRNNamedObject* object : *model)
                if (dynamic_cast<TBRNEntity*>(object))
                    pgcorpus_Show("compare text", {static_cast<TBRNEntity*>(object)->GetCreateTableSQL(true, true)});
        }
    // Empties the Restructure so that the messages shown and reported below come from this alter
    // run alone.
    connection.Restructure->Clear();
    // The desired model comes first and the current one second; swapped, the run would try to undo
    // the migration. The last argument false makes it run on the database instead of just writing
    // a script.
    const bool altered = connection.Restructure->GenerateAlterScript(&to, &from, nullptr, false);
    pgcorpus_Show("alter run", connection.Restructure->Messages);
    EXPECT_TRUE(altered) << connection.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    // Matters most where a table is built anew: AlterInsertsAColumnBeforeOthers puts code between
    // id and name, and both rows have to come through. The number of rows is compared, not their
    // contents.
    for (TBRNNamedObject* object : from)
        if (auto* table = dynamic_cast<TBRNEntity*>(object); table && rowsBefore.contains(table->Name))
            EXPECT_EQ(Rows(connection, table), rowsBefore.value(table->Name)) << table->Name.toStdString();
    // Closes the session the row counts have used, before pg_dump reads the same database.
    connection.Disconnect();
    // The dump lists columns in the order of the table, so a column appended at the end instead of
    // inserted in its place makes the case fail although all columns are there.
    EXPECT_EQ(pgcorpus_Dump(current).toStdString(), pgcorpus_Dump(desired).toStdString());
}

// Turns each row of the table into a test of its own, so a new case needs nothing but a new row.
INSTANTIATE_TEST_SUITE_P(Corpus, PostgreSQLCorpusTest, ::testing::ValuesIn(pgcorpus_Cases),
                         [](const ::testing::TestParamInfo<pgcorpus_Case>& info) {
                             // Without this function the tests would be numbered. With the name, a
                             // single case can be picked by a filter such as *AlterAddsAnIdentity,
                             // and its name stays the same when rows are added above it.
                             return std::string(info.param.Name);
                         });
