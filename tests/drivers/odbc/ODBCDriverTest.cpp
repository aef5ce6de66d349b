// The ODBC base, BigQuery and Snowflake: connection strings, placeholders,
// escaping, DML texts, script generation and the message of a missing
// vendor driver (unixODBC is installed, the vendors' drivers are not).
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "drivers/odbc/ODBCConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Each case sets its parameters on a fresh connection and compares the whole string, so the order
// of the attributes and their punctuation count as much as the values. Connect is not called:
// GetConnectionString only puts text together, and the cases run without a vendor driver. The base
// class is checked at the end on an object built directly, not through the factory.
TEST(ODBCDriverTest, BuiltConnectionStringsFollowTheParameters)
{
    // A parameter that a case leaves out is not set on the connection at all. That is how the
    // second BigQuery case gets its empty Email and KeyFilePath.
    struct Case {
        const char* key;
        std::vector<std::pair<const char*, const char*>> parameters;
        const char* expected;
    };
    // In the braces case the password a;Driver={evil} gets an opening brace, its own "}" is
    // doubled and a closing brace follows, which makes the three braces at the end. The last case
    // chooses the given string but sets none, so the answer is empty and not a built string.
    const Case cases[] = {
        {"googlebigquery",
         {{"GOOGLESERVICEACCOUNTEMAIL", "svc@proj.iam.gserviceaccount.com"}, {"KEYFILEPATH", "/keys/k.json"}, {"PROJECTID", "proj"}},
         "Driver={Simba ODBC Driver for Google BigQuery};OAuthMechanism=0;Email=svc@proj.iam.gserviceaccount.com;"
         "KeyFilePath=/keys/k.json;Catalog=proj"},
        // Any method other than the given string builds it; empty values stay empty.
        {"googlebigquery", {{"ConnectionMethod", "Service account"}, {"PROJECTID", "p"}},
         "Driver={Simba ODBC Driver for Google BigQuery};OAuthMechanism=0;Email=;KeyFilePath=;Catalog=p"},
        {"snowflake",
         {{"SNOWFLAKEACCOUNTID", "xy12345.eu-central-1"}, {"PORT", "443"}, {"DATABASENAME", "SALES"}, {"UserName", "ann"},
          {"Password", "secret"}},
         "Driver={SnowflakeDSIIDriver};Server=xy12345.eu-central-1.snowflakecomputing.com;Port=443;Database=SALES;"
         "Uid=ann;pwd=secret"},
        // A value that would end its attribute goes between braces.
        {"snowflake",
         {{"SNOWFLAKEACCOUNTID", "acc"}, {"PORT", "443"}, {"DATABASENAME", "D"}, {"UserName", "ann"},
          {"Password", "a;Driver={evil}"}},
         "Driver={SnowflakeDSIIDriver};Server=acc.snowflakecomputing.com;Port=443;Database=D;Uid=ann;"
         "pwd={a;Driver={evil}}}"},
        // The given string, whatever the method's letter case.
        {"snowflake", {{"ConnectionMethod", "odbc CONNECTION string"}, {"ConnectionString", "DSN=sf;UID=%username%"}},
         "DSN=sf;UID=%username%"},
        {"googlebigquery", {{"ConnectionMethod", "ODBC connection string"}}, ""},
    };
    // The keys have to be registered before CreateDBConnection is asked for them. This test has no
    // fixture that would do it.
    RegisterODBCDrivers();
    for (const Case& c : cases) {
        std::unique_ptr<TDBConnection> connection = CreateDBConnection(QLatin1String(c.key));
        for (const auto& [name, value] : c.parameters)
            connection->ConnectionParameters.SetValue(QLatin1String(name), QLatin1String(value));
        // The cast gives null for a missing connection as well as for one of another class, so one
        // assertion covers both.
        auto* odbc = dynamic_cast<TBRNODBCConnection*>(connection.get());
        ASSERT_NE(odbc, nullptr);
        EXPECT_EQ(odbc->GetConnectionString(), QLatin1String(c.expected)) << c.key;
    }
    // The base has no key and answers the given string.
    EXPECT_FALSE(IsDBConnectionClassRegistered(QStringLiteral("odbc")));
    TBRNODBCConnection base;
    base.ConnectionParameters.SetValue(QStringLiteral("ConnectionString"), QStringLiteral("DSN=x"));
    // No ConnectionMethod is set here, and the given string still comes back. The two vendor
    // classes build their string in that situation.
    EXPECT_EQ(base.GetConnectionString(), QStringLiteral("DSN=x"));
}

// The values are escaped while they are filled in, so a user name or password stays inside its own
// attribute. The second half checks ODBCDriverName, which reads the driver out of a finished
// string.
TEST(ODBCDriverTest, PlaceholdersAreFilledOnceAndCannotAddAttributes)
{
    // The password x}y shows both steps of the escaping: "}" is doubled to x}}y, then braces go
    // around it, giving {x}}y}. A leading blank also calls for braces. With the password
    // %username%, a second pass over the result would wrongly turn it into ann.
    const struct {
        const char* text;
        const char* user;
        const char* password;
        const char* expected;
    } cases[] = {
        {"DSN=a;UID=%username%;PWD=%password%", "ann", "pw", "DSN=a;UID=ann;PWD=pw"},
        {"DSN=a;UID=%UserName%;PWD=%PASSWORD%", "ann", "pw", "DSN=a;UID=ann;PWD=pw"},
        // A password holding the other placeholder is not read again.
        {"UID=%username%;PWD=%password%", "ann", "%username%", "UID=ann;PWD=%username%"},
        {"UID=%username%;PWD=%password%", "ann", "x;DSN=other", "UID=ann;PWD={x;DSN=other}"},
        {"UID=%username%;PWD=%password%", "ann", "x}y", "UID=ann;PWD={x}}y}"},
        // Already between braces: only "}" is doubled.
        {"PWD={%password%}", "", "a;b}c", "PWD={a;b}}c}"},
        {"PWD=%password%", "", " lead", "PWD={ lead}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillODBCPlaceholders(QLatin1String(c.text), QLatin1String(c.user), QLatin1String(c.password)),
                  QLatin1String(c.expected))
            << c.text << " / " << c.password;
    // The Driver attribute need not come first, and the braces around its value are not part of
    // the name.
    EXPECT_EQ(ODBCDriverName(QStringLiteral("DSN=x;Driver={Simba ODBC Driver for Google BigQuery};A=1")),
              QStringLiteral("Simba ODBC Driver for Google BigQuery"));
    // The attribute name is matched in any letter case, and the blanks around "=" are dropped.
    EXPECT_EQ(ODBCDriverName(QStringLiteral("driver = SQLite3;Database=/x")), QStringLiteral("SQLite3"));
    EXPECT_EQ(ODBCDriverName(QStringLiteral("DSN=x")), QString());
}

// The app folder is set through a free function and outlives the fixture object, so TearDown
// clears it for the tests that follow in the same process. The registrations are repeated before
// each test and not undone, so they must bear being called again.
class ODBCTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        RegisterODBCDrivers();
    }
    void TearDown() override { SetAppFolder(QString()); }
};

// Plain names get double quotes, while names with a blank or a reserved word get backticks.
// Parameter names cannot hold a blank, so "order date" is bound as order_DS_date. The GEOMETRY
// column has its parameter wrapped in GeomFromText.
TEST_F(ODBCTargetTest, DMLTextsQuoteBlanksAndReservedWordsWithBackticks)
{
    TBRNSnowFlakeConnection connection;
    connection.SetDBID(QStringLiteral("snowflake"));
    // The cast is unchecked and relies on this connection making a TBRNODBCQuery as its default
    // query. The connection keeps the ownership.
    auto* query = static_cast<TBRNODBCQuery*>(connection.DefaultQuery.get());
    // The positions matter, since the update below picks its columns by index.
    const std::vector<TDBColumnRef> columns = {{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                               {QStringLiteral("order date"), QStringLiteral("DATE")},
                                               {QStringLiteral("SELECT"), QStringLiteral("VARCHAR")},
                                               {QStringLiteral("shape"), QStringLiteral("GEOMETRY")}};
    EXPECT_EQ(query->BuildInsertSQL(QStringLiteral("T"), columns),
              QStringLiteral("INSERT INTO \"T\" (\"id\",`order date`,`SELECT`,\"shape\") VALUES "
                             "(:id,:order_DS_date,:SELECT,GeomFromText(:shape))"));
    // The last list names key columns whose old value is NULL. They are matched in any letter case
    // and compared with IS NULL and no parameter, because "= NULL" is never true in SQL.
    EXPECT_EQ(query->BuildUpdateSQL(QStringLiteral("T"), {columns[2]}, {columns[0], columns[1]}, {QStringLiteral("ORDER DATE")}),
              QStringLiteral("UPDATE \"T\" SET `SELECT` = :SELECT WHERE \"id\" = :id AND `order date` IS NULL"));
    // The keys are given as SELECT, id, but the WHERE clause follows the order of the columns, so
    // id comes first.
    EXPECT_EQ(query->BuildDeleteSQL(QStringLiteral("T"), columns, {QStringLiteral("SELECT"), QStringLiteral("id")}, {}),
              QStringLiteral("DELETE FROM \"T\" WHERE \"id\" = :id AND `SELECT` = :SELECT"));
}

// Both targets get the same model, so the differences in the scripts come from the target alone.
// The checks look for telling fragments and do not compare the whole script.
TEST_F(ODBCTargetTest, ScriptsOfBothTargetsGenerateFromTheFixtureModel)
{
    for (const char* key : {"googlebigquery", "snowflake"}) {
        std::unique_ptr<TDBConnection> connection = CreateDBConnection(QLatin1String(key));
        connection->SetDBID(QLatin1String(key));
        TBRNDataDictionary dd;
        dd.SetDBID(QLatin1String(key));
        livefix::livefix_Build(dd);
        // The object belongs to the connection and is valid only within this turn of the loop.
        TDBRestructure* rs = connection->Restructure.get();
        ASSERT_NE(rs, nullptr);
        rs->Script.clear();
        ASSERT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        const QString script = rs->Script.join(QLatin1Char('\n'));
        if (QLatin1String(key) == QLatin1String("googlebigquery")) {
            EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE `customer`"))) << script.toStdString();
            // BigQuery accepts primary and foreign keys only as unenforced ones, so the words NOT
            // ENFORCED must follow both.
            EXPECT_TRUE(script.contains(QStringLiteral("PRIMARY KEY (`customer_id`) NOT ENFORCED"))) << script.toStdString();
            EXPECT_TRUE(script.contains(QStringLiteral("REFERENCES `customer` (`customer_id`) NOT ENFORCED")))
                << script.toStdString();
            EXPECT_FALSE(script.contains(QStringLiteral("CREATE INDEX"))) << script.toStdString();
        } else {
            EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE \"customer\""))) << script.toStdString();
            EXPECT_TRUE(script.contains(QStringLiteral("AUTOINCREMENT"))) << script.toStdString();
            EXPECT_TRUE(script.contains(QStringLiteral("CREATE SEQUENCE \"order_no_seq\""))) << script.toStdString();
            EXPECT_TRUE(script.contains(QStringLiteral("COMMENT = 'People and firms that order'"))) << script.toStdString();
        }
        // The same object now makes the drop script, so the text and state of the create run are
        // cleared first. Only success is checked here, not the text.
        rs->Script.clear();
        rs->Clear();
        EXPECT_TRUE(rs->GenerateDropScript(&dd)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    }
}

// Connect must fail with a message that names the driver, both when the string is built from
// parameters and when it is given as a whole.
TEST_F(ODBCTargetTest, AMissingVendorDriverIsNamedAndThePasswordIsNotShown)
{
    const struct {
        const char* key;
        std::vector<std::pair<const char*, const char*>> parameters;
        const char* driver;
    } cases[] = {
        {"googlebigquery", {{"PROJECTID", "p"}, {"KEYFILEPATH", "/nowhere.json"}, {"Password", "Open;Sesame"}},
         "Simba ODBC Driver for Google BigQuery"},
        {"snowflake",
         {{"SNOWFLAKEACCOUNTID", "acc"}, {"PORT", "443"}, {"UserName", "ann"}, {"Password", "Open;Sesame}"}},
         "SnowflakeDSIIDriver"},
        {"snowflake",
         {{"ConnectionMethod", "ODBC connection string"},
          {"ConnectionString", "Driver={SnowflakeDSIIDriver};Uid=%username%;Pwd=%password%"},
          {"UserName", "ann"}, {"Password", "Open-Sesame"}},
         "SnowflakeDSIIDriver"},
    };
    // Without Qt's plugin Connect would fail earlier for another reason, and the message checked
    // below would not be the one that comes.
    if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC plugin is not installed";
    for (const auto& c : cases) {
        std::unique_ptr<TDBConnection> connection = CreateDBConnection(QLatin1String(c.key));
        connection->SetDBID(QLatin1String(c.key));
        for (const auto& [name, value] : c.parameters)
            connection->ConnectionParameters.SetValue(QLatin1String(name), QLatin1String(value));
        try {
            connection->Connect();
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "connected without the vendor's driver";
        } catch (const EBRNException& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The ODBC driver \"%1\" is not installed").arg(QLatin1String(c.driver))))
                << e.what();
            // Only a fragment is searched for, because escaping changes the password: Open;Sesame}
            // becomes {Open;Sesame}}}. "Sesame" is found in either form.
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Sesame"))) << e.what();
        }
        EXPECT_FALSE(connection->IsConnected());
    }
}

// The stored form of the parameters keeps no password, also not one written
// between braces inside a connection string.
TEST(ODBCDriverTest, StoredParametersKeepNoPassword)
{
    TBRNSnowFlakeConnection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("ConnectionMethod"), QStringLiteral("ODBC connection string"));
    connection.ConnectionParameters.SetValue(
        QStringLiteral("ConnectionString"),
        QStringLiteral("Driver={SnowflakeDSIIDriver};Uid=ann;pwd=") + ODBCAttributeValue(QStringLiteral("Se;sa}me")));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("Open-Sesame"));
    const QString stored = connection.ConnectionParametersTextWithoutPassword();
    // ODBCAttributeValue writes the password as {Se;sa}}me}. Code that took the first ";" for the
    // end of the attribute would remove only "{Se" and leave "sa}}me}" behind, which this check
    // finds.
    EXPECT_FALSE(stored.contains(QStringLiteral("sa}"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Open-Sesame"))) << stored.toStdString();
    // The other attributes must survive; without this check an empty text would pass too.
    EXPECT_TRUE(stored.contains(QStringLiteral("Uid=ann"))) << stored.toStdString();
}
