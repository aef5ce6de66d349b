// The Oracle driver's connection (kinds of connection, the failing connect
// on a system without client), its comment remover and statement splitter,
// and its value placeholders.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBScript.h"
#include "drivers/oracle/OracleConnection.h"

#include <gtest/gtest.h>

// Exercises the Oracle driver without a database server or client. The connection tests set
// parameters by name and compare the display text, the server text and the message of the failed
// connect. The script tests pass text straight to the splitter, or load it into a TOracleScript,
// where RemoveComments cleans the lines before ParseStatements fills Statements. The placeholder
// tests ask a TOracleQuery for SQL text and do not run it. Each test builds its own objects, so
// none relies on the result of another.
TEST(OracleDriverTest, FactoryMakesTheDriverForItsKey)
{
    RegisterOracleDriver();
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("oracle"));
    // The assertion stops the test here because the next lines dereference the connection. A null
    // pointer from the factory ends up here too, as dynamic_cast of null gives null.
    ASSERT_NE(dynamic_cast<TOracleConnection*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOracleQuery*>(connection->DefaultQuery.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOracleScript*>(connection->CreateScript().get()), nullptr);
    EXPECT_NE(connection->Restructure, nullptr);
}

TEST(OracleDriverTest, OneTestDecidesTheConnectionKindForDisplayAndConnect)
{
    // Case does not matter in the type: "TNS NAME" gives the same texts as "Tns name". A TNS
    // connection shows the alias alone, while the others join host, port and database, so
    // db.example, 1521 and orclpdb give db.example:1521:sn=orclpdb.
    const struct {
        const char* type;
        const char* display;
        const char* server;
    } cases[] = {
        {"Tns name", "scott@ORCL_ALIAS", "ORCL_ALIAS"},
        {"TNS NAME", "scott@ORCL_ALIAS", "ORCL_ALIAS"},
        {"Direct", "scott@orclpdb on db.example:1521:orclpdb", "db.example:1521:sn=orclpdb"},
        // Neither word: a direct connection for the display as for Connect.
        {"", "scott@orclpdb on db.example:1521:orclpdb", "db.example:1521:sn=orclpdb"},
        {"Easy connect", "scott@orclpdb on db.example:1521:orclpdb", "db.example:1521:sn=orclpdb"},
    };
    for (const auto& c : cases) {
        TOracleConnection connection;
        connection.ConnectionParameters.SetValue(QStringLiteral("CONNECTIONTYPE"), QString::fromLatin1(c.type));
        // Alias, host, port and database are set in every case, so the connection type alone
        // decides which of them reach the texts.
        connection.ConnectionParameters.SetValue(QStringLiteral("TNSNAME"), QStringLiteral("ORCL_ALIAS"));
        connection.ConnectionParameters.SetValue(QStringLiteral("Host"), QStringLiteral("db.example"));
        connection.ConnectionParameters.SetValue(QStringLiteral("Port"), QStringLiteral("1521"));
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), QStringLiteral("orclpdb"));
        connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("scott"));
        connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("tiger#1"));
        EXPECT_EQ(connection.GetConnectionDisplayText(), QString::fromLatin1(c.display)) << c.type;
        EXPECT_EQ(connection.ServerText(), QString::fromLatin1(c.server)) << c.type;
        // No Oracle client on this system: one clear message, never the password.
        try {
            // Connect has to throw an EDBError. A normal return runs into ADD_FAILURE, and an
            // exception of another type passes the handler and fails the test.
            connection.Connect();
            ADD_FAILURE() << "connected without a client";
        } catch (const EDBError& e) {
            const QString message = e.Message();
            EXPECT_TRUE(message.contains(QStringLiteral("this system has no Oracle client"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.server))) << message.toStdString();
            // The password is tiger#1. Looking for the part before the # also catches a message
            // that holds only a piece of it.
            EXPECT_FALSE(message.contains(QStringLiteral("tiger"))) << message.toStdString();
        }
        EXPECT_FALSE(connection.IsConnected());
    }
}

// The message builder is static, so it is called directly with an error text and needs no
// connection. The error comes first and unchanged, followed by an empty line and the advice, with
// CRLF line ends.
TEST(OracleDriverTest, FailedOpenCarriesTheAdviceForCommonMistakes)
{
    const QString message = TOracleConnection::ConnectFailureMessage(QStringLiteral("ORA-12154: could not resolve"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("ORA-12154: could not resolve\r\n\r\nCommon mistakes:\r\n\r\n* Case sensitive\r\n")));
    EXPECT_TRUE(message.contains(QStringLiteral("You will see the  \u201CNET: Invalid SID\u201D error in that case.")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("please try it with an empty Owner/Schema name field.")));
}

// The splitter drops the semicolon that ends a plain statement but keeps the one after a block's
// END, because PL/SQL needs it there. The slash line itself belongs to no statement.
TEST(OracleDriverTest, StatementsEndAtSemicolonsAndBlocksAtSlashLines)
{
    // Semicolons inside quoted names, strings and comments do not split: "a;b" and 'x;y' stay
    // whole, and the first script gives two statements. A doubled quote does not close its string.
    // Blanks around the slash are allowed, and a slash after an already ended view adds no empty
    // statement. Text without a terminator, even with an open quote, is still returned as the last
    // statement.
    const struct {
        const char* script;
        QStringList statements;
    } cases[] = {
        {"CREATE TABLE \"a;b\" (x NUMBER(10));\nINSERT INTO t VALUES ('x;y');",
         {"CREATE TABLE \"a;b\" (x NUMBER(10))", "INSERT INTO t VALUES ('x;y')"}},
        {"SELECT 'it''s; fine' FROM dual;SELECT 2 FROM dual", {"SELECT 'it''s; fine' FROM dual", "SELECT 2 FROM dual"}},
        // A PL/SQL body keeps its semicolons; the slash line ends it.
        {"CREATE OR REPLACE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  :new.id := 1;\n  IF 1 = 1 THEN NULL; END IF;\nEND;\n/\nCOMMIT;",
         {"CREATE OR REPLACE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW\nBEGIN\n  :new.id := 1;\n  IF 1 = 1 THEN NULL; END IF;\nEND;", "COMMIT"}},
        {"create procedure p as\nbegin\n  delete from t; -- end;\nend;\n  /  \nbegin\n  p;\nend;\n/",
         {"create procedure p as\nbegin\n  delete from t; -- end;\nend;", "begin\n  p;\nend;"}},
        {"CREATE OR REPLACE EDITIONABLE PACKAGE BODY pk AS\n  PROCEDURE a IS BEGIN NULL; END;\nEND pk;\n/\nDROP TABLE t PURGE;",
         {"CREATE OR REPLACE EDITIONABLE PACKAGE BODY pk AS\n  PROCEDURE a IS BEGIN NULL; END;\nEND pk;", "DROP TABLE t PURGE"}},
        // A view is no block: its semicolon ends it.
        {"CREATE OR REPLACE VIEW v AS SELECT 1 AS x FROM dual;\n/\nSELECT 1 FROM dual;",
         {"CREATE OR REPLACE VIEW v AS SELECT 1 AS x FROM dual", "SELECT 1 FROM dual"}},
        {"/* a; comment */ SELECT 1 FROM dual;", {"/* a; comment */ SELECT 1 FROM dual"}},
        {"SELECT 'open", {"SELECT 'open"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitOracleStatements(QString::fromLatin1(c.script)), c.statements) << c.script;
}

// The first two tables have no semicolon after them, yet each has to come out as a statement of
// its own once both steps have run.
TEST(OracleDriverTest, CommentRemoverSeparatesTableStatementsOnlyAtStatementLevel)
{
    // Cleaning and parsing work on the lines alone, so no connection is given.
    TOracleScript script(nullptr);
    // The words "create table" and "alter table" also appear where they must not split: in a
    // default value, a check condition, a comment and a string inside the trigger body. The call
    // create_table_log contains similar words within one identifier.
    script.Script = {
        QStringLiteral("REM the shop"),
        QStringLiteral("PROMPT creating tables"),
        QStringLiteral("create table a (x number) -- no terminator"),
        QStringLiteral("CREATE TABLE b (note varchar2(40) DEFAULT 'create table c')"),
        QStringLiteral("alter table b add constraint ck check (note <> 'alter table');"),
        QStringLiteral("/* create table d */"),
        QStringLiteral("CREATE OR REPLACE TRIGGER trg AFTER INSERT ON a FOR EACH ROW"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  EXECUTE IMMEDIATE 'create table log (x number)';"),
        QStringLiteral("  INSERT INTO b VALUES ('x'); create_table_log(1);"),
        QStringLiteral("END;"),
        QStringLiteral("/"),
        QStringLiteral("  prompt done"),
    };
    script.RemoveComments();
    const QString text = script.Script.join(QLatin1Char('\n'));
    EXPECT_FALSE(text.contains(QStringLiteral("REM"))) << text.toStdString();
    // Case is ignored because the input has both PROMPT at the line start and an indented prompt.
    EXPECT_FALSE(text.contains(QStringLiteral("prompt"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("terminator"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("create table d"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("'create table c'"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("'alter table'"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EXECUTE IMMEDIATE 'create table log (x number)';"))) << text.toStdString();
    script.ParseStatements();
    QStringList statements;
    for (const auto& statement : script.Statements)
        statements.append(statement->SQL);
    // Two tables, one alter and one trigger make four. The assertion guards the indexed reads
    // below, which need all four entries.
    ASSERT_EQ(statements.size(), 4) << statements.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_EQ(statements.at(0), QStringLiteral("create table a (x number)"));
    EXPECT_EQ(statements.at(1), QStringLiteral("CREATE TABLE b (note varchar2(40) DEFAULT 'create table c')"));
    EXPECT_EQ(statements.at(2), QStringLiteral("alter table b add constraint ck check (note <> 'alter table')"));
    EXPECT_TRUE(statements.at(3).startsWith(QStringLiteral("CREATE OR REPLACE TRIGGER trg")));
    // The trigger stays in one piece despite the semicolons in its body. Its final semicolon is
    // kept and the slash is gone.
    EXPECT_TRUE(statements.at(3).endsWith(QStringLiteral("END;")));
    // Text whose statements are already separated comes back unchanged, with no second semicolon.
    EXPECT_EQ(SeparateOracleTableStatements(QStringLiteral("create table a (x int);\ncreate table b (y int)")),
              QStringLiteral("create table a (x int);\ncreate table b (y int)"));
}

TEST(OracleDriverTest, LargeObjectsGetTheirPlaceholders)
{
    TOracleConnection connection;
    // The query points at the connection, so it is declared after it and destroyed before it.
    TOracleQuery query(&connection, &connection.AccessConnection);
    // BLOB and the CLOB types get an empty value with no bind variable, BFILE and RAW wrap the
    // bind variable in a function, and other types such as VARCHAR2 use it bare. A blank is not
    // allowed in a bind name, so "Pic 1" becomes :Pic_DS_1.
    const struct {
        const char* type;
        const char* placeholder;
    } cases[] = {
        {"BLOB", "EMPTY_BLOB()"},          {"CLOB", "EMPTY_CLOB()"}, {"NCLOB", "EMPTY_CLOB()"},
        {"BFILE", "BFILENAME(:Pic_DS_1)"}, {"RAW", "RAWTOHEX(:Pic_DS_1)"}, {"VARCHAR2", ":Pic_DS_1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(query.GetParamPlaceholder({QStringLiteral("Pic 1"), QString::fromLatin1(c.type)}),
                  QString::fromLatin1(c.placeholder))
            << c.type;
}

TEST(OracleDriverTest, LargeObjectsAreFilledThroughAReturningClause)
{
    TOracleConnection connection;
    TOracleQuery query(&connection, &connection.AccessConnection);
    const std::vector<TDBColumnRef> columns{{QStringLiteral("\"ID\""), QStringLiteral("NUMBER")},
                                            {QStringLiteral("\"PIC\""), QStringLiteral("BLOB")},
                                            {QStringLiteral("\"NOTE\""), QStringLiteral("clob")}};
    // The row is inserted with an empty BLOB, and RETURNING hands its locator back through :PIC so
    // that the content can be written afterwards. The quotes around the table and column names are
    // gone from the result.
    EXPECT_EQ(query.BuildInsertSQL(QStringLiteral("\"T\""), columns),
              QStringLiteral("INSERT INTO T (ID,PIC,NOTE) VALUES (:ID,EMPTY_BLOB(),:NOTE) RETURNING PIC,NOTE INTO :PIC,:NOTE "));
    // Without a large object there is no RETURNING clause.
    EXPECT_EQ(query.BuildInsertSQL(QStringLiteral("\"T\""), {columns.front()}),
              QStringLiteral("INSERT INTO T (ID) VALUES (:ID)"));
}
