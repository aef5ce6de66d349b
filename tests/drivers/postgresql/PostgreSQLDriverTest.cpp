/*
 * Exercises the PostgreSQL driver's rules on text and on models, so the tests need no running
 * server; the one that calls Connect() expects it to fail. The fixture points the application
 * folder at the test data first, because choosing a database ID loads that target's definition
 * from there. The other tests follow two paths: catalogue queries and catalogue texts being read
 * into model values, and model values being prepared for the scripts that create or alter a
 * database. Most of them run a table of inputs with expected results through one static method and
 * name the failing input in the message.
 */
#include "dbms/ConnectionFactory.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "drivers/postgresql/PostgreSQLRestructure.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zEntity.h"
#include "model/zSequence.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class PostgreSQLDriverTest : public ::testing::Test {
protected:
    // The folder is global state, so each test sets it anew and TearDown() empties it again for
    // tests that run later in the same process.
    void SetUp() override { SetAppFolder(testsupport::appDir()); }
    void TearDown() override { SetAppFolder(QString()); }
};

TEST_F(PostgreSQLDriverTest, FactoryMakesTheDriverForItsKey)
{
    // The factory knows the key "postgresql" through this registration, so it has to come before
    // CreateDBConnection().
    RegisterPostgreSQLDriver();
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("postgresql"));
    // An assertion that ends the test, because the lines below dereference the connection.
    ASSERT_NE(dynamic_cast<TPostgreSQLConnection*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<TPostgreSQLRestructure*>(connection->Restructure.get()), nullptr);
    EXPECT_NE(dynamic_cast<TPostgreSQLQuery*>(connection->DefaultQuery.get()), nullptr);
    // The temporary returned by CreateScript() lives until the end of the full expression, which
    // is long enough for the cast and the comparison with null.
    EXPECT_NE(dynamic_cast<TPostgreSQLScript*>(connection->CreateScript().get()), nullptr);
    // Keys are matched with their case: the same word in mixed case is unknown and throws instead
    // of returning null.
    EXPECT_THROW(CreateDBConnection(QStringLiteral("PostgreSQL")), EBRNException);
}

TEST_F(PostgreSQLDriverTest, CatalogueQueriesQuoteTheSchemaAndLeaveSystemSchemasOut)
{
    TPostgreSQLConnection connection;
    // The ID comes before the first query because the text of some queries depends on the server
    // version taken from it.
    connection.SetDBID(QStringLiteral("postgresql15"));
    const QString all = connection.GetMetadataQuery(mqTables);
    // Without a schema name the system schemas are excluded. This query already has a condition,
    // so the filter is joined with AND; the one for procedures starts its own WHERE.
    EXPECT_TRUE(all.contains(QStringLiteral(" AND n.nspname not in ('pg_catalog','information_schema')"))) << all.toStdString();
    EXPECT_TRUE(connection.GetMetadataQuery(mqProcedures)
                    .contains(QStringLiteral("WHERE n.nspname not in ('pg_catalog','information_schema')")));

    // A schema name with quotes and a percent sign. Each of its four quotes must be doubled, so
    // that the whole value stays one literal and the OR inside it never becomes part of the
    // condition.
    connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), QStringLiteral("x' OR '1'='1%s"));
    EXPECT_TRUE(connection.GetMetadataQuery(mqTables)
                    .contains(QStringLiteral(" AND n.nspname = 'x'' OR ''1''=''1%s' ORDER BY")));
    // The base formats this kind: the percent sign of the value is doubled
    // so that formatting gives it back as it was.
    const QString procedures = connection.GetMetadataQuery(mqProcedures);
    EXPECT_TRUE(procedures.contains(QStringLiteral("WHERE n.nspname= 'x'' OR ''1''=''1%%s' "))) << procedures.toStdString();
    // A kind without a query of its own gives an empty text, not an exception.
    EXPECT_EQ(connection.GetMetadataQuery(mqTableUniqueCons), QString());
}

TEST_F(PostgreSQLDriverTest, VersionRulesGoByRanges)
{
    // Targets of other server versions: the definition of the current one under their ids.
    testsupport::TempDir app;
    // QFile::copy() does not create folders, so the target folder has to exist before the loop
    // copies into it.
    QDir().mkpath(app.file(QStringLiteral("definitions")));
    // The expected numbers show how an ID is read: 83 and 85 stand as they are, while 9, 10 and 15
    // become 90, 100 and 150. That puts 8.3 below 9 and 9 below 10, which the bare digits would
    // not. The rows lie on both sides of the change between 90 and 100, where the queries begin to
    // use pg_get_constraintdef.
    const struct {
        const char* id;
        int version;
        bool definitionFunction;
        bool internalTriggersLeftOut;
    } cases[] = {
        {"postgresql83", 83, false, false}, {"postgresql9", 90, false, true}, {"postgresql10", 100, true, true},
        {"postgresql15", 150, true, true},  {"postgresql85", 85, false, false},
    };
    for (const auto& c : cases)
        QFile::copy(testsupport::appDir() + QStringLiteral("/definitions/postgresql15.def"),
                    app.file(QStringLiteral("definitions/") + QString::fromLatin1(c.id) + QStringLiteral(".def")));
    // Switched after the copies are made and before the first SetDBID(), which looks for the
    // definition under this folder.
    SetAppFolder(app.path());
    for (const auto& c : cases) {
        TPostgreSQLConnection connection;
        connection.SetDBID(QString::fromLatin1(c.id));
        EXPECT_EQ(connection.PostgreSQLVersion(), c.version) << c.id;
        // Checks of tables and checks of domains must change over at the same version, so both
        // queries are compared with the same flag.
        EXPECT_EQ(connection.GetMetadataQuery(mqTableCheckCons).contains(QStringLiteral("pg_get_constraintdef")),
                  c.definitionFunction)
            << c.id;
        EXPECT_EQ(connection.GetMetadataQuery(mqDomains).contains(QStringLiteral("pg_get_constraintdef")),
                  c.definitionFunction)
            << c.id;
    }
}

TEST_F(PostgreSQLDriverTest, CastsRulesAndViewLayout)
{
    // Casts the catalogue adds to a string literal are dropped when the type is a plain text type,
    // so 'abc'::character varying is read as 'abc'.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("'abc'::character varying")), QStringLiteral("'abc'"));
    // The type name is compared without regard to case, and the literal may stand inside a call.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("nextval('s'::REGCLASS)")), QStringLiteral("nextval('s')"));
    // A cast of anything but a literal is part of the meaning and stays.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("now()::date")), QStringLiteral("now()::date"));
    // Both casts follow a closing parenthesis, not a literal, so even the final ::text stays.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("((CURRENT_TIMESTAMP)::date)::text")),
              QStringLiteral("((CURRENT_TIMESTAMP)::date)::text"));
    // A date literal keeps its cast, since without it the text would be an ordinary string.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("'2000-01-01'::date")), QStringLiteral("'2000-01-01'::date"));
    // The scan has to know quoting: ::text inside a quoted name is part of the name, and the
    // doubled quote in 'it''s' does not end the literal, so the cast behind it is still found.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("\"a::text\" || 'it''s'::text")),
              QStringLiteral("\"a::text\" || 'it''s'"));
    // Array casts and casts with a length stay whole.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("(s)::text = ANY ((ARRAY['A'::character varying])::text[])")),
              QStringLiteral("(s)::text = ANY ((ARRAY['A'])::text[])"));
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("'x'::character varying(5)")),
              QStringLiteral("'x'::character varying(5)"));
    // The type has to match as a whole word: textual merely begins with text.
    EXPECT_EQ(TPostgreSQLConnection::RemoveCasts(QStringLiteral("a::textual")), QStringLiteral("a::textual"));
    // The outer parentheses go only if the first one closes at the end of the expression. In the
    // third row it closes before AND, so just the keyword is taken off. Parentheses inside plain,
    // escaped and dollar-quoted strings are not counted: in E'\')' the backslash keeps the quote
    // from ending the string.
    const struct {
        const char* text;
        const char* expected;
    } checks[] = {
        {"CHECK ((VALUE > 0))", "(VALUE > 0)"},
        {"CHECK ((a > 0)) NOT VALID", "(a > 0)"},
        {"CHECK ((a > 0)) AND ((b < 1))", "((a > 0)) AND ((b < 1))"},
        {"CHECK ((s = ')('))", "(s = ')(')"},
        {"CHECK ((s = E'\\')'))", "(s = E'\\')')"},
        {"CHECK ((s = 'it''s)'))", "(s = 'it''s)')"},
        {"CHECK ((s = $$)$$))", "(s = $$)$$)"},
        {"a > 0", "a > 0"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(TPostgreSQLConnection::StripCheckKeyword(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected))
            << c.text;
    // The letters are the catalogue's codes for restrict, cascade, set null and set default, in
    // the order 1 to 4. No action and an empty code both give 0, and a capital C is accepted for
    // cascade.
    const struct {
        const char* code;
        quint8 rule;
    } rules[] = {{"r", 1}, {"C", 2}, {"n", 3}, {"d", 4}, {"a", 0}, {"", 0}};
    for (const auto& r : rules)
        EXPECT_EQ(TPostgreSQLConnection::RuleFromCatalogCode(QString::fromLatin1(r.code)), r.rule) << r.code;
    // The select gets a line break before each comma, FROM, WHERE and AND, the leading blank is
    // trimmed, and a header with the placeholder %viewname% goes in front. The second argument
    // false, used below, leaves the header out.
    EXPECT_EQ(TPostgreSQLConnection::LayoutViewCode(QStringLiteral(" SELECT a, b FROM t WHERE x = 1 AND y = 2;")),
              QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n\r\nSELECT a\r\n, b\r\nFROM t\r\nWHERE x = 1"
                             "\r\nAND y = 2;"));
    // Literals and names keep their text.
    EXPECT_EQ(TPostgreSQLConnection::LayoutViewCode(
                  QStringLiteral("SELECT \"a, b FROM\" FROM t WHERE x = 'it''s AND y' AND z = E'\\' AND '"),
                  false),
              QStringLiteral("SELECT \"a, b FROM\"\r\nFROM t\r\nWHERE x = 'it''s AND y'\r\nAND z = E'\\' AND '"));
}

TEST_F(PostgreSQLDriverTest, SequenceBoundsLetTheStartValueBeCreated)
{
    // PostgreSQL lets an ascending sequence start at 1 or above and a descending one at -1 or
    // below unless a bound says otherwise. So seed 0 with step 1 needs the minimum 0, and seed 0
    // with step -1 the maximum 0. A bound that is given, like -10, is kept.
    const struct {
        int seed;
        int increment;
        const char* min;
        const char* max;
        const char* expectedMin;
        const char* expectedMax;
    } cases[] = {
        {0, 1, "", "", "0", ""},      {1, 1, "", "", "", ""},        {-5, 1, "", "", "-5", ""},
        {0, 1, "-10", "", "-10", ""}, {0, -1, "", "", "", "0"},      {-1, -1, "", "", "", ""},
    };
    for (const auto& c : cases) {
        TBRNSequence sequence(nullptr);
        sequence.Seed = c.seed;
        sequence.Increment = c.increment;
        sequence.Min = QString::fromLatin1(c.min);
        sequence.Max = QString::fromLatin1(c.max);
        // Works in place on the sequence, so the bounds are read from the same object afterwards.
        TPostgreSQLRestructure::PrepareSequenceForCreate(&sequence);
        // Both bounds are compared in each row, which also proves that the side not concerned
        // stays empty.
        EXPECT_EQ(sequence.Min, QString::fromLatin1(c.expectedMin)) << c.seed << "/" << c.increment;
        EXPECT_EQ(sequence.Max, QString::fromLatin1(c.expectedMax)) << c.seed << "/" << c.increment;
    }
}

TEST_F(PostgreSQLDriverTest, TableIsRecreatedOnlyForColumnsInsertedOrMoved)
{
    // Columns are paired by ID, so the test gives no names.
    TBRNEntity oldTable(nullptr);
    oldTable.AddAttribute()->SetID(QStringLiteral("A"));
    oldTable.AddAttribute()->SetID(QStringLiteral("B"));
    // ALTER TABLE can only add a column at the end. "A,B,N" therefore needs no new table, while
    // "A,N,B" does, because N stands before an old column. A different order alone, as in "B,A",
    // does not count; the moved mark does. Dropping a column needs no new table either.
    const struct {
        const char* ids;  // the new table's columns by ID; "*" marks a moved column
        bool recreate;
    } cases[] = {
        {"A,B", false}, {"A,B,N", false}, {"A,B,N,M", false}, {"A,N,B", true}, {"N,A,B", true},
        {"A*,B", true}, {"B,A", false}, {"A", false},
    };
    for (const auto& c : cases) {
        TBRNEntity newTable(nullptr);
        for (QString id : QString::fromLatin1(c.ids).split(QLatin1Char(','))) {
            TBRNAttribute* attribute = newTable.AddAttribute();
            // The mark is read before the asterisk is removed, since the ID set below must equal
            // the old one for "A*" to pair with A.
            attribute->DiffMoved = id.endsWith(QLatin1Char('*'));
            id.remove(QLatin1Char('*'));
            attribute->SetID(id);
        }
        EXPECT_EQ(TPostgreSQLRestructure::ColumnsNeedRecreation(&newTable, &oldTable), c.recreate) << c.ids;
    }
}

TEST_F(PostgreSQLDriverTest, ScriptKeepsFunctionBodiesWholeAndStripsComments)
{
    TPostgreSQLConnection connection;
    TPostgreSQLScript script(&connection);
    // The function body spans three entries and holds a comment and semicolons of its own, so
    // neither step may work line by line without tracking the $BODY$ quotes.
    script.Script = QStringList{
        QStringLiteral("-- a comment"),
        QStringLiteral("CREATE TABLE t (a int); /* block */"),
        QStringLiteral("CREATE FUNCTION f() RETURNS int AS $BODY$"),
        QStringLiteral("BEGIN -- kept inside the body"),
        QStringLiteral("  RETURN 1; END; $BODY$ LANGUAGE plpgsql;"),
        QStringLiteral("INSERT INTO t VALUES (1) -- trailing"),
    };
    // Changes Script itself, so it has to run before ParseStatements() cuts that text into
    // statements.
    script.RemoveComments();
    const QString text = script.Script.join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("a comment")));
    EXPECT_FALSE(text.contains(QStringLiteral("block")));
    EXPECT_FALSE(text.contains(QStringLiteral("trailing")));
    EXPECT_TRUE(text.contains(QStringLiteral("BEGIN -- kept inside the body")));
    script.ParseStatements();
    // The table, the function and the insert: the semicolons inside the body do not split it, and
    // the last statement counts although no semicolon ends it. The assertion guards the at() calls
    // below.
    ASSERT_EQ(script.Statements.size(), 3u);
    EXPECT_TRUE(script.Statements.at(1)->SQL.contains(QStringLiteral("RETURN 1; END; $BODY$ LANGUAGE plpgsql")));
    EXPECT_TRUE(script.Statements.at(2)->SQL.trimmed().startsWith(QStringLiteral("INSERT INTO t")));
}

TEST_F(PostgreSQLDriverTest, ConnectFailureNamesTheCaseRuleAndNeverThePassword)
{
    TPostgreSQLConnection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    // The test relies on no PostgreSQL server answering on this port.
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), QStringLiteral("1"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), QStringLiteral("none"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("u"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("secret-pw-123"));
    try {
        connection.Connect();
        // FAIL() also leaves the test, so an unexpected connection cannot go on to the checks
        // below.
        FAIL() << "connected";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(". Please note that the database name is CaSe Sensitive.")));
        EXPECT_FALSE(e.Message().contains(QStringLiteral("secret-pw-123")));
    }
    // A port that is no number connects on 5432.
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), QStringLiteral("abc"));
    // The attempt has to fail here too, but the port is settled before that, which is why it can
    // be read from AccessConnection afterwards.
    EXPECT_ANY_THROW(connection.Connect());
    EXPECT_EQ(connection.AccessConnection.Port, 5432);
    EXPECT_EQ(connection.GetConnectionDisplayText(), QStringLiteral("none on 127.0.0.1"));
}

TEST_F(PostgreSQLDriverTest, CatalogueDefaultsBecomeWhatTheScriptWritesBack)
{
    // The script's text of a default of a text column: a plain value is
    // quoted, a quoted one or one in square brackets stands as it is.
    const auto textColumn = [](const QString& value) -> QString {
        // The brackets mark an expression in the model and are taken off on writing: [('a' ||
        // 'b')] becomes ('a' || 'b').
        if (value.startsWith(QLatin1Char('[')) && value.endsWith(QLatin1Char(']')))
            return value.mid(1, value.size() - 2);
        // An empty value means no default, so nothing is written for it.
        if (value.isEmpty() || value.startsWith(QLatin1Char('\'')) || value == QLatin1String("CURRENT_DATE"))
            return value;
        return QLatin1Char('\'') + QString(value).replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
    };
    // The model text is right when the writer above turns it back into the same default. A is
    // enough for 'A', because the writer adds the quotes. '''q''' keeps its quotes, as the bare
    // value 'q' would pass for a quoted q. An empty string stays '' because an empty model text
    // would mean no default at all. Expressions get brackets so that they are not quoted.
    const struct {
        const char* catalogue;
        const char* type;
        const char* model;
    } cases[] = {
        {"'A'::character varying", "character varying(10)", "A"},
        {"'it''s'::text", "text", "it's"},
        {"'A'::bpchar", "character(1)", "A"},
        {"'''q'''::text", "text", "'''q'''"},
        {"''::text", "text", "''"},
        {"'{}'::text[]", "text[]", "{}"},
        {"'happy'::mood", "mood", "happy"},
        {"('a'::text || 'b'::text)", "text", "[('a' || 'b')]"},
        {"(now() AT TIME ZONE 'utc'::text)", "text", "[(now() AT TIME ZONE 'utc')]"},
        {"'5'::integer", "text", "'5'::integer"},
        {"CURRENT_DATE", "date", "CURRENT_DATE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPostgreSQLConnection::ModelDefault(QString::fromUtf8(c.catalogue), QString::fromUtf8(c.type),
                                                      textColumn)
                      .toStdString(),
                  c.model)
            << c.catalogue;
}

TEST_F(PostgreSQLDriverTest, CheckOptionsStandBehindTheExpression)
{
    // NO INHERIT is part of the constraint and is returned as an option, while NOT VALID is
    // dropped, also when both are present. The literal ')' in the third row must not be taken for
    // the end of the expression.
    const struct {
        const char* definition;
        const char* expression;
        const char* options;
    } cases[] = {
        {"CHECK ((a > 0))", "(a > 0)", ""},
        {"CHECK ((a > 0)) NO INHERIT", "(a > 0)", "NO INHERIT"},
        {"CHECK ((b <> ')')) NOT VALID", "(b <> ')')", ""},
        {"CHECK (((a > 0) AND (b > 0))) NO INHERIT NOT VALID", "((a > 0) AND (b > 0))", "NO INHERIT"},
    };
    for (const auto& c : cases) {
        QString expression;
        QString options;
        // The two results come back through the reference arguments, the expression first.
        TPostgreSQLConnection::SplitCheckDefinition(QString::fromUtf8(c.definition), expression, options);
        EXPECT_EQ(expression.toStdString(), c.expression) << c.definition;
        EXPECT_EQ(options.toStdString(), c.options) << c.definition;
    }
}

TEST_F(PostgreSQLDriverTest, IdentitiesStartingOutsideTheDefaultRangeGetTheirBound)
{
    // Start 10 lies in the default range of an ascending identity, so the text is unchanged. Start
    // -5 gets MINVALUE -5, and start 3 with step -1 gets MAXVALUE 3. An identity without INCREMENT
    // BY counts as ascending, and each identity in the text is handled by itself.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10 INCREMENT BY 2)",
         "id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 10 INCREMENT BY 2)"},
        {"id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH -5 INCREMENT BY 1),\n"
         "  n BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 0)",
         "id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH -5 INCREMENT BY 1 MINVALUE -5),\n"
         "  n BIGINT GENERATED BY DEFAULT AS IDENTITY (START WITH 0 MINVALUE 0)"},
        {"id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 3 INCREMENT BY -1)",
         "id INTEGER GENERATED BY DEFAULT AS IDENTITY (START WITH 3 INCREMENT BY -1 MAXVALUE 3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPostgreSQLRestructure::WithIdentityBounds(QString::fromUtf8(c.text)).toStdString(), c.result);
}
