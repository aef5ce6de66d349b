/*
 * Checks the parts of the MySQL driver that need no database server. The text functions (script
 * splitting, catalogue clean-up, quoting) are fed from tables of inputs and expected results, and
 * the insert and update statements are built on a connection that is never opened. Where Connect
 * is called, it is meant to throw, and the tests then look at the exception text or at what was
 * handed to AccessConnection before the failure. The tests share only the application folder,
 * which the fixture sets before each one and clears afterwards, so they can run in any order.
 */
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "drivers/mysql/MySQLConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zDataDictionary.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

class MySQLDriverTest : public ::testing::Test {
protected:
    void SetUp() override { SetAppFolder(testsupport::appDir()); }
    void TearDown() override { SetAppFolder(QString()); }
};

TEST_F(MySQLDriverTest, FactoryMakesTheDriverForItsKey)
{
    // The driver has to be registered before the factory is asked for the key "mysql".
    RegisterMySQLDriver();
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("mysql"));
    // A dynamic_cast of a null pointer gives null, so this covers both an empty result and an
    // object of another class. It is an ASSERT because the lines below dereference the connection.
    ASSERT_NE(dynamic_cast<TMySQLConnection*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMySQLRestructure*>(connection->Restructure.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMySQLQuery*>(connection->DefaultQuery.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMySQLScript*>(connection->CreateScript().get()), nullptr);
}

TEST_F(MySQLDriverTest, ScriptsAreCutAsTheClientCutsThem)
{
    const struct {
        const char* script;
        std::vector<const char*> statements;
    } cases[] = {
        {"SELECT 1; SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO t VALUES ('it\\'s; here', \"a\\\"; b\", 'x''; y');\nSELECT `a;b` FROM t",
         {"INSERT INTO t VALUES ('it\\'s; here', \"a\\\"; b\", 'x''; y')", "SELECT `a;b` FROM t"}},
        {"SELECT 1 # a comment; still\n; -- another; one\nSELECT 2 /* block; */;", {"SELECT 1", "SELECT 2"}},
        {"/*!40101 SET NAMES utf8 */;\nSELECT 3--1; SELECT 4-- 5;\n", {"/*!40101 SET NAMES utf8 */", "SELECT 3--1", "SELECT 4"}},
        {"DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END$$\nDELIMITER ;\nSELECT 4;",
         {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "SELECT 4"}},
        {"  ;  ; \n", {}},
        {"SELECT 'unterminated; text", {"SELECT 'unterminated; text"}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* s : c.statements)
            expected << QString::fromUtf8(s);
        EXPECT_EQ(SplitMySQLScript(QString::fromUtf8(c.script)), expected) << c.script;
    }
}

TEST_F(MySQLDriverTest, CatalogueTextsAreTidied)
{
    // The server's "InnoDB free" note is cut up to and including its semicolon, so the blank after
    // it survives in " orders of the shop". A remainder that only describes a foreign key (REFER)
    // goes as well, leaving an empty text.
    const struct {
        const char* comment;
        const char* expected;
    } comments[] = {
        {"InnoDB free: 9216 kB; orders of the shop", " orders of the shop"},
        {"InnoDB free: 9216 kB; (`a`) REFER `db/t`(`b`)", ""},
        {"plain", "plain"},
        {"  ", "  "},
        // The user's own text, without what the server adds, stays whole.
        {"a''b;c", "a''b;c"},
        {"`x`; it's", "`x`; it's"},
    };
    for (const auto& c : comments)
        EXPECT_EQ(TMySQLConnection::CleanTableComment(QString::fromUtf8(c.comment)), QString::fromUtf8(c.expected));

    // With mariaDB set, a string default arrives as a quoted SQL literal and is unquoted; without
    // it the text arrives bare and is kept. An empty string default comes out as '' either way,
    // which tells it from no default at all. 'a' + 'b' starts and ends with a quote but is not one
    // literal, so it stays an expression.
    const struct {
        const char* value;  // nullptr: NULL
        const char* type;
        bool mariaDB;
        const char* expected;
    } defaults[] = {
        {nullptr, "int(11)", true, ""},
        {"NULL", "varchar(10)", true, ""},
        {"'it''s \\\\ {x}\\n'", "varchar(10)", true, "it's \\ {x}\n"},
        {"''", "varchar(10)", true, "''"},
        {"'a' + 'b'", "varchar(10)", true, "'a' + 'b'"},
        {"current_timestamp()", "datetime", true, "current_timestamp()"},
        {"it's \\ {x}", "varchar(10)", false, "it's \\ {x}"},
        {"", "varchar(10)", false, "''"},
        {"-1.50", "decimal(10,2)", false, "-1.50"},
    };
    // An invalid QVariant stands for SQL NULL; converting a null pointer to a QString instead
    // would blur it with the empty string of another row.
    for (const auto& d : defaults)
        EXPECT_EQ(TMySQLConnection::ColumnDefault(d.value ? QVariant(QString::fromUtf8(d.value)) : QVariant(),
                                                  QString::fromUtf8(d.type), d.mariaDB),
                  QString::fromUtf8(d.expected))
            << d.type;

    // Everything before the view's SELECT is dropped, even with a doubled backquote in the view
    // name. Clause words and commas between columns then start new lines, but the ' from ' inside
    // the literal must not.
    EXPECT_EQ(TMySQLConnection::TidyViewCode(QStringLiteral(
                  "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v``1` AS select "
                  "`a`.`x` AS `x`,`a`.`y` AS `y` from `a` where `a`.`x` = ' from ' and `a`.`y` > 1")),
              QStringLiteral("select `a`.`x` AS `x`\r\n,`a`.`y` AS `y`\r\nFROM `a`\r\nWHERE `a`.`x` = ' from '"
                             "\r\nAND `a`.`y` > 1"));
    // Literals with escaped quotes and names holding clause words stay as they are.
    EXPECT_EQ(TMySQLConnection::TidyViewCode(QStringLiteral(
                  "CREATE VIEW `v` AS select `a FROM b` AS `x, y` from `a` where `x` = 'it\\'s AND y' or "
                  "`y` = \"x\\\" OR \"")),
              QStringLiteral("select `a FROM b` AS `x, y`\r\nFROM `a`\r\nWHERE `x` = 'it\\'s AND y'\r\nOR "
                             "`y` = \"x\\\" OR \""));
    // StringLiteral adds the outer quotes and doubles quotes and backslashes inside.
    // QuoteCatalogValue, checked below, does the same doubling without outer quotes, so its caller
    // has to supply them.
    EXPECT_EQ(TMySQLConnection::StringLiteral(QStringLiteral("a'b\\c")), QStringLiteral("'a''b\\\\c'"));
    EXPECT_EQ(TMySQLConnection::QuoteName(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
    TMySQLConnection connection;
    EXPECT_EQ(connection.QuoteCatalogValue(QStringLiteral("x' OR '\\")), QStringLiteral("x'' OR ''\\\\"));
}

TEST_F(MySQLDriverTest, AServerThatIsNotThereOrDoesNotAnswerGivesAClearMessage)
{
    // A port with nothing behind it, and a socket that accepts and stays silent.
    QTcpServer closed;
    // Listening without a port number lets the system pick a free one. The number must be read
    // before close(), after which nothing answers on it.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QTcpServer silent;
    // This server stays open through the loop. The system completes the TCP handshake by itself,
    // so the client connects and then waits for a greeting that is never sent.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    for (const quint16 port : {closedPort, silent.serverPort()}) {
        TMySQLConnection connection;
        connection.ConnectTimeout = 2;
        connection.ConnectionParameters.SetValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        connection.ConnectionParameters.SetValue(QStringLiteral("Port"), QString::number(port));
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), QStringLiteral("shop"));
        connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("ann"));
        connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("Sesame-9"));
        QElapsedTimer timer;
        timer.start();
        try {
            connection.Connect();
            ADD_FAILURE() << "connected to port " << port;
        } catch (const EBRNException& e) {
            const QString message = e.Message();
            EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot connect to the MySQL server 127.0.0.1:%1, database "
                                                          "\"shop\".")
                                               .arg(port)))
                << message.toStdString();
            // The message may name host, port and database, but the password must not turn up in
            // it.
            EXPECT_FALSE(message.contains(QStringLiteral("Sesame"))) << message.toStdString();
        }
        // Milliseconds, far above the two-second timeout, so a slow machine passes while an
        // endless wait on the silent socket does not.
        EXPECT_LT(timer.elapsed(), 30000);
    }
}

TEST_F(MySQLDriverTest, DataStatementsBackQuoteNamesAndConvertGeometry)
{
    TMySQLConnection connection;
    connection.SetDBID(QStringLiteral("mysql8"));
    auto* query = static_cast<TMySQLQuery*>(connection.DefaultQuery.get());
    const std::vector<TDBColumnRef> columns = {{QStringLiteral("order"), QStringLiteral("INT")},
                                               {QStringLiteral("first name"), QStringLiteral("VARCHAR")},
                                               {QStringLiteral("shape"), QStringLiteral("GEOMETRY")}};
    // A named parameter cannot contain a blank, so "first name" is bound as :first_DS_name while
    // the column itself is only backquoted. The geometry value is bound as text and converted by
    // the server.
    EXPECT_EQ(query->BuildInsertSQL(QStringLiteral("shop"), columns),
              QStringLiteral("INSERT INTO `shop` (`order`,`first name`,`shape`) VALUES "
                             "(:order,:first_DS_name,ST_GeomFromText(:shape))"));
    // The lists are the columns to set, the columns to search by and the names of those that are
    // NULL. "SHAPE" finds "shape" regardless of case and gives IS NULL, since a comparison with
    // NULL by "=" matches no row.
    EXPECT_EQ(query->BuildUpdateSQL(QStringLiteral("shop"), {columns.at(1)}, {columns.at(0), columns.at(2)},
                                    {QStringLiteral("SHAPE")}),
              QStringLiteral("UPDATE `shop` SET `first name` = :first_DS_name WHERE `order` = :order AND `shape` IS NULL"));
}

TEST_F(MySQLDriverTest, PortAndSecureConnectionParametersReachThePack)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    // An empty or non-numeric port falls back to 3306, and the key path is passed on only when
    // SECURITY is "1". Semicolons separate the options, so the path in the last row would be read
    // as two options and is refused.
    const struct {
        const char* port;
        const char* security;
        const char* key;
        int expectedPort;
        const char* expectedOptions;  // nullptr: the connection is refused before the pack is asked
    } cases[] = {
        {"", "1", "/keys/client.pem", 3306, "MYSQL_OPT_CONNECT_TIMEOUT=1;SSL_KEY=/keys/client.pem"},
        {"x", "0", "/keys/client.pem", 3306, "MYSQL_OPT_CONNECT_TIMEOUT=1"},
        {"@", "1", "/keys/a;MYSQL_OPT_RECONNECT=1", 3306, nullptr},
    };
    for (const auto& c : cases) {
        TMySQLConnection connection;
        connection.ConnectTimeout = 1;
        connection.ConnectionParameters.SetValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
        // "@" marks the port released above, which is known only at run time and so cannot stand
        // in the table.
        connection.ConnectionParameters.SetValue(QStringLiteral("Port"),
                                                 QLatin1String(c.port) == QLatin1String("@") ? port : QLatin1String(c.port));
        connection.ConnectionParameters.SetValue(QStringLiteral("SECURITY"), QLatin1String(c.security));
        connection.ConnectionParameters.SetValue(QStringLiteral("CLIENTKEY"), QLatin1String(c.key));
        EXPECT_THROW(connection.Connect(), EBRNException) << c.key;
        if (!c.expectedOptions) {
            // Empty options show that Connect gave up before it wrote any, not that the network
            // attempt failed.
            EXPECT_TRUE(connection.AccessConnection.ConnectOptions.isEmpty()) << c.key;
            continue;
        }
        EXPECT_EQ(connection.AccessConnection.Port, c.expectedPort);
        EXPECT_EQ(connection.AccessConnection.ConnectOptions, QLatin1String(c.expectedOptions));
    }
}
