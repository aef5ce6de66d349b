// The SQL Server driver's connection (connection string, error roads over
// the real ODBC plugin and FreeTDS), its statement splitter and its value
// rules.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBScript.h"
#include "drivers/qtpack/ODBCConnectionString.h"
#include "drivers/mssql/SQLServerConnection.h"
#include "drivers/mssql/SQLServerRestructure.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

// Checks the SQL Server driver mostly without a server: factory, connection string, error texts,
// statement splitter, expression cleaner and parameter rules are called directly and their results
// compared with exact texts. Only the connect test goes through the ODBC layer, and it first looks
// for the FreeTDS library. The tests share no fixture and build the objects they need themselves,
// so they can run in any order. The last test feeds the golden create script of the restructure
// tests to the splitter, which ties the script generator to the code that cuts its output into
// statements.
TEST(SQLServerDriverTest, FactoryMakesTheDriverForItsKey)
{
    // The driver registers here so that the test does not lean on another test having done it
    // before the lookup by key.
    RegisterSQLServerDriver();
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("mssqlserver"));
    // This also covers a factory that returns nothing, since the cast of a null pointer is null.
    // It is an ASSERT because the lines below go through the pointer.
    ASSERT_NE(dynamic_cast<TSQLServerConnection*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<TSQLServerRestructure*>(connection->Restructure.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMSSQLQuery*>(connection->DefaultQuery.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMSSQLScript*>(connection->CreateScript().get()), nullptr);
    // The table name comes in already bracketed and goes into the statement as it is.
    EXPECT_EQ(connection->GetIdentityInsertOnSQL(QStringLiteral("[dbo].[T]")), QStringLiteral("SET IDENTITY_INSERT [dbo].[T] ON"));
    EXPECT_EQ(connection->GetIdentityInsertOffSQL(QStringLiteral("[dbo].[T]")), QStringLiteral("SET IDENTITY_INSERT [dbo].[T] OFF"));
}

TEST(SQLServerDriverTest, ConnectionStringEscapesEveryValue)
{
    // The braces do the quoting, so semicolon, equals sign, opening brace and trailing space stay
    // as they are. Only a closing brace would end the value early and is doubled: } becomes }}.
    EXPECT_EQ(ODBCConnectionValue(QStringLiteral("a;b}c{=d ")), QStringLiteral("{a;b}}c{=d }"));
    TSQLServerConnection connection;
    // The port follows the server name after a comma, as SQL Server writes it, and is split off
    // into its own attribute: SERVER={db.example};PORT={1533}.
    connection.ConnectionParameters.SetValue(QStringLiteral("ServerName"), QStringLiteral("db.example,1533"));
    // A name that reads like another attribute must stay one value. Its own closing brace is
    // doubled and the outer one follows, hence the three braces in DATABASE={Shop;DRIVER={x}}}.
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), QStringLiteral("Shop;DRIVER={x}"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("ann"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("p;w}d"));
    EXPECT_EQ(connection.ConnectionString(true),
              QStringLiteral("DRIVER={FreeTDS};SERVER={db.example};PORT={1533};DATABASE={Shop;DRIVER={x}}};UID={ann};"
                             "PWD={p;w}}d}"));
    // With false the string leaves out DATABASE and nothing else, so a connection can be opened
    // without naming a database.
    EXPECT_EQ(connection.ConnectionString(false),
              QStringLiteral("DRIVER={FreeTDS};SERVER={db.example};PORT={1533};UID={ann};PWD={p;w}}d}"));
    // User name and password are still set at this point. The mode alone decides that UID and PWD
    // give way to Trusted_Connection.
    connection.ConnectionParameters.SetValue(QStringLiteral("AuthenticationMode"), QStringLiteral("windows authentication"));
    EXPECT_EQ(connection.ConnectionString(true),
              QStringLiteral("DRIVER={FreeTDS};SERVER={db.example};PORT={1533};DATABASE={Shop;DRIVER={x}}};"
                             "Trusted_Connection={Yes}"));
    // The display text shows the raw values: no braces, no doubling, and the port still behind its
    // comma.
    EXPECT_EQ(connection.GetConnectionDisplayText(), QStringLiteral("Shop;DRIVER={x} on db.example,1533"));
}

namespace {

// Connects and answers the message of the error (none: connected).
QString mssqldrv_ConnectError(const QString& server, const QString& password, const QString& driver = QString())
{
    TSQLServerConnection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("ServerName"), server);
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), QStringLiteral("shop"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("ann"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), password);
    // Without a driver argument the parameter stays unset and the connection uses its default, the
    // FreeTDS seen in the connection strings above.
    if (!driver.isEmpty())
        connection.ConnectionParameters.SetValue(QStringLiteral("ODBCDriver"), driver);
    // Only EDBError becomes a message; another exception leaves the helper and fails the test. An
    // unexpected success returns an empty text, which the checks on the message's wording then
    // reject.
    try {
        connection.Connect();
    } catch (const EDBError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(SQLServerDriverTest, ConnectErrorsNameWhatFailedAndNeverThePassword)
{
    // Without the library the second case below would report a missing driver instead of a server
    // that does not answer.
    if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so")))
        TARVIK_LIVE_SKIP() << "the FreeTDS ODBC driver (tdsodbc) is not installed";
    // The password holds a semicolon and a closing brace, the two characters that matter inside a
    // connection string.
    const QString password = QStringLiteral("S3cret;pw}");
    // No such ODBC driver registered.
    const QString noDriver = mssqldrv_ConnectError(QStringLiteral("127.0.0.1,1"), password, QStringLiteral("NoSuchTDS"));
    EXPECT_TRUE(noDriver.contains(QStringLiteral("ODBC driver \"NoSuchTDS\""))) << noDriver.toStdString();
    EXPECT_TRUE(noDriver.contains(QStringLiteral("tdsodbc"))) << noDriver.toStdString();
    // A port on this machine where nothing listens: refused at once.
    const int port = 1;
    const QString noServer = mssqldrv_ConnectError(QStringLiteral("127.0.0.1,%1").arg(port), password);
    // Only the start is compared, as the rest may carry the driver's own wording. The server is
    // named as it was given, port included.
    EXPECT_TRUE(noServer.startsWith(QStringLiteral("SQL Server \"127.0.0.1,%1\" does not answer").arg(port)))
        << noServer.toStdString();
    for (const QString& message : {noDriver, noServer}) {
        // The check looks for the part before the semicolon, so it also finds a password that was
        // cut there or had its brace doubled.
        EXPECT_FALSE(message.contains(QStringLiteral("S3cret"))) << message.toStdString();
        EXPECT_EQ(message.count(QLatin1Char('\n')), 0) << message.toStdString();
    }
}

TEST(SQLServerDriverTest, RefusedLoginIsToldAsSuch)
{
    // The FreeTDS text of a refused login (no server runs here to refuse one).
    TSQLServerConnection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("ServerName"), QStringLiteral("db"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("ann"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("hunter2"));
    // The text says both that the login failed and that the connection could not be made; the
    // refusal must win over the "does not answer" message. It also ends in a PWD attribute, so
    // passing the driver's text on whole would fail the last check.
    const QString message = connection.ConnectErrorMessage(
        QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'ann'. QODBC: Unable to connect PWD={hunter2}"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("SQL Server \"db\" refused the login of user \"ann\"")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("hunter2"))) << message.toStdString();
}

TEST(SQLServerDriverTest, SplitterEndsStatementsOutsideQuotesBlocksAndAtGo)
{
    // The ending semicolon or GO is not part of a statement, and empty pieces vanish, as between
    // GO and the second "  go  ". In the trigger the inner BEGIN and END sit inside the outer
    // pair, so the first cut comes after the outer END. BEGIN TRANSACTION opens no such block and
    // the END of a CASE closes none. In the last row ]] stays inside the bracketed name, and an
    // unclosed quote runs to the end of the script.
    const struct {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"CREATE TABLE [a;b] (x INT);\nINSERT INTO t VALUES ('x;y', \"q;\");",
         {"CREATE TABLE [a;b] (x INT)", "INSERT INTO t VALUES ('x;y', \"q;\")"}},
        {"-- a; comment\nSELECT 1 /* b; /* nested; */ c; */ ;SELECT 2",
         {"-- a; comment\nSELECT 1 /* b; /* nested; */ c; */", "SELECT 2"}},
        {"CREATE TRIGGER t ON x AFTER INSERT AS\nBEGIN\n  SET NOCOUNT ON;\n  IF 1=1 BEGIN SELECT 1; END\nEND;\nSELECT 3;",
         {"CREATE TRIGGER t ON x AFTER INSERT AS\nBEGIN\n  SET NOCOUNT ON;\n  IF 1=1 BEGIN SELECT 1; END\nEND", "SELECT 3"}},
        {"CREATE PROCEDURE p AS\nSELECT 1\nSELECT 2\nGO\n  go  \nSELECT 'GO'\nGO",
         {"CREATE PROCEDURE p AS\nSELECT 1\nSELECT 2", "SELECT 'GO'"}},
        {"BEGIN TRANSACTION;\nUPDATE t SET a = CASE WHEN b = 1 THEN 2 ELSE 3 END;\nCOMMIT;",
         {"BEGIN TRANSACTION", "UPDATE t SET a = CASE WHEN b = 1 THEN 2 ELSE 3 END", "COMMIT"}},
        {"SELECT 'it''s; fine' AS [x]]y;];SELECT 'open", {"SELECT 'it''s; fine' AS [x]]y;]", "SELECT 'open"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTSQLStatements(QString::fromLatin1(c.script)), c.statements) << c.script;

    // No connection is needed, since only the text steps of the script run here.
    TMSSQLScript script(nullptr);
    script.Script = {QStringLiteral("EXEC dbo.sp_executesql @statement = N'"), QStringLiteral("CREATE VIEW v AS SELECT 1"),
                     QStringLiteral("  '  "), QStringLiteral("-- kept"), QStringLiteral("GO")};
    // The sp_executesql line and the line with its lone closing quote go, which leaves the wrapped
    // statement bare. An ordinary comment line and GO stay.
    script.RemoveComments();
    EXPECT_EQ(script.Script, (QStringList{QStringLiteral("CREATE VIEW v AS SELECT 1"), QStringLiteral("-- kept"), QStringLiteral("GO")}));
    script.ParseStatements();
    // The three remaining lines give one statement: GO ends it without adding text, and the two
    // lines before it are joined with CR LF.
    ASSERT_EQ(script.Statements.size(), 1u);
    EXPECT_EQ(script.Statements.front()->SQL, QStringLiteral("CREATE VIEW v AS SELECT 1\r\n-- kept"));
}

TEST(SQLServerDriverTest, ExpressionsAreCleanedAsTheCatalogueWritesThem)
{
    // Two outer pairs of parentheses come off at most, so (((1))) keeps one, and the pair that
    // belongs to getdate() is left alone. Quotes around a text go too, as do the head of a default
    // or rule and the @ of the rule's variable.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"((0))", "0"},
        {"('N/A')", "N/A"},
        {"(getdate())", "getdate()"},
        {"CREATE DEFAULT d AS 0", "0"},
        {"CREATE RULE r AS\r\n@value > 0", "value > 0"},
        {"(((1)))", "(1)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSQLServerConnection::CleanExpression(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(SQLServerDriverTest, ParametersOfMoneyBinaryAndBooleans)
{
    TSQLServerConnection connection;
    // The query is given pointers into the connection, which is declared first and so outlives it.
    TMSSQLQuery query(&connection, &connection.AccessConnection);
    // These types get an explicit conversion around the placeholder, while INT below is passed
    // bare.
    EXPECT_EQ(query.GetParamPlaceholder({QStringLiteral("Price"), QStringLiteral("MONEY")}), QStringLiteral("CONVERT(money,:Price)"));
    EXPECT_EQ(query.GetParamPlaceholder({QStringLiteral("Node"), QStringLiteral("HIERARCHYID")}), QStringLiteral("CAST(:Node AS hierarchyid)"));
    EXPECT_EQ(query.GetParamPlaceholder({QStringLiteral("Pic"), QStringLiteral("VARBINARY")}), QStringLiteral("CONVERT(varbinary,:Pic)"));
    // A space cannot stand in a parameter name after the colon, so it is replaced by _DS_.
    EXPECT_EQ(query.GetParamPlaceholder({QStringLiteral("A B"), QStringLiteral("INT")}), QStringLiteral(":A_DS_B"));
    TDBParam param(QStringLiteral("flag"));
    param.Value = true;
    EXPECT_EQ(query.GetParamValue(&param), QVariant(1));
}

TEST(SQLServerDriverTest, GeneratedScriptSplitsIntoItsStatements)
{
    // The splitter gets a script as the generator writes it, with its remarks, rather than a text
    // made up for the test.
    const QString script = QString::fromUtf8(
        testsupport::readBytes(testsupport::sourceDir() + QStringLiteral("/tests/drivers/mssql/golden/shop_create.sql")));
    const QStringList statements = SplitTSQLStatements(script);
    QStringList heads;
    for (const QString& statement : statements) {
        // Each statement after the comments that stand before it.
        QString text = statement;
        // Several comments can stand in a row, so trimming brings the next one to the front for
        // another round. A comment without an end gives -1 + 2 = 1, which cuts off the slash and
        // ends the loop.
        while (text.startsWith(QStringLiteral("/*")))
            text = text.mid(text.indexOf(QStringLiteral("*/")) + 2).trimmed();
        // The first two words are enough to tell kind and order; the golden comparison covers the
        // rest.
        heads.append(text.section(QLatin1Char(' '), 0, 1));
    }
    EXPECT_EQ(heads, (QStringList{QStringLiteral("CREATE SEQUENCE"), QStringLiteral("CREATE TABLE"),
                                  QStringLiteral("ALTER TABLE"), QStringLiteral("CREATE TABLE"),
                                  QStringLiteral("CREATE NONCLUSTERED"), QStringLiteral("ALTER TABLE"),
                                  QStringLiteral("ALTER TABLE"), QStringLiteral("CREATE VIEW")}))
        << statements.join(QStringLiteral("\n----\n")).toStdString();
}
