/*
 * Checks the table that turns a driver key into a new connection object: which keys it accepts,
 * what it does with unusable registrations and what the built-in "sql" key yields. The fixture
 * puts two constructors into the process-wide table, each stamping its key on the object it makes,
 * so a test can tell which one ran. The table outlives a test, hence the reset on both sides. A
 * helper turns a failed creation into its message text for comparison. The last test works on the
 * connection made for "sql" and calls it without a database.
 */
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBDataSet.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "dbms/SQLConnection.h"
#include "foundation/BRNException.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace connfactorytest {

// Key holds the registration key, written by the constructor function that made the object.
class connfactorytest_Connection : public TDBConnection {
public:
    QString Key;
};

} // namespace connfactorytest

using connfactorytest::connfactorytest_Connection;

class ConnectionFactoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what earlier tests may have registered; the exact key list expected below depends
        // on it.
        ResetDBConnectionClasses();
        RegisterDBConnectionClass(QStringLiteral("mysql"), [] {
            auto c = std::make_unique<connfactorytest_Connection>();
            c->Key = QStringLiteral("mysql");
            return std::unique_ptr<TDBConnection>(std::move(c));
        });
        RegisterDBConnectionClass(QStringLiteral("DBISAM4Driver.DLL"), [] {
            auto c = std::make_unique<connfactorytest_Connection>();
            c->Key = QStringLiteral("DBISAM4Driver.DLL");
            return std::unique_ptr<TDBConnection>(std::move(c));
        });
    }
    void TearDown() override { ResetDBConnectionClasses(); }
};

namespace {

// An empty result means that creation succeeded; the connection made is a temporary and is freed
// at once.
QString connfactorytest_ErrorOf(const QString& key)
{
    try {
        CreateDBConnection(key);
    } catch (const EBRNException& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Keys are matched exactly: case and blanks count.
TEST_F(ConnectionFactoryTest, KeysMatchExactly)
{
    struct Case {
        const char* key;
        const char* made; // "sql", a registered key, or nullptr for the error
    };
    const Case cases[] = {
        {"sql", "sql"},
        {"mysql", "mysql"},
        {"DBISAM4Driver.DLL", "DBISAM4Driver.DLL"},
        {"SQL", nullptr},
        {"Sql", nullptr},
        {"sql ", nullptr},
        {" sql", nullptr},
        {"MySQL", nullptr},
        {"mysql ", nullptr},
        {"dbisam4driver.dll", nullptr},
        {"", nullptr},
        {"postgresql", nullptr}, // a driver whose library did not register
        {"sqlite\"; rm", nullptr},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        if (c.made) {
            std::unique_ptr<TDBConnection> connection = CreateDBConnection(key);
            ASSERT_TRUE(connection);
            // The fixture does not register "sql", which yields a TSQLConnection. The other
            // accepted keys come from the fixture's constructors, which is what makes the
            // static_cast below valid.
            if (key == QLatin1String("sql"))
                EXPECT_NE(dynamic_cast<TSQLConnection*>(connection.get()), nullptr);
            else
                EXPECT_EQ(static_cast<connfactorytest_Connection*>(connection.get())->Key, key);
        } else {
            EXPECT_EQ(connfactorytest_ErrorOf(key),
                      QStringLiteral("Invalid database driver. Database driver \"") + key
                          + QStringLiteral("\" not found."));
        }
    }
}

TEST_F(ConnectionFactoryTest, RegistrationTable)
{
    // The key mysql was registered first, yet the expected order is by character code: capital D
    // comes before m, and m before s.
    EXPECT_EQ(RegisteredDBConnectionKeys(),
              (QStringList{QStringLiteral("DBISAM4Driver.DLL"), QStringLiteral("mysql"), QStringLiteral("sql")}));
    // Empty keys and constructors are not taken.
    RegisterDBConnectionClass(QString(), [] { return std::unique_ptr<TDBConnection>(new TSQLConnection()); });
    // The braces give an empty std::function, which could not be called to make a connection.
    RegisterDBConnectionClass(QStringLiteral("oracle"), {});
    EXPECT_FALSE(IsDBConnectionClassRegistered(QString()));
    EXPECT_FALSE(IsDBConnectionClassRegistered(QStringLiteral("oracle")));
    EXPECT_FALSE(connfactorytest_ErrorOf(QString()).isEmpty());

    // A constructor that makes nothing counts as an unknown driver.
    RegisterDBConnectionClass(QStringLiteral("broken"), [] { return std::unique_ptr<TDBConnection>(); });
    EXPECT_EQ(connfactorytest_ErrorOf(QStringLiteral("broken")),
              QStringLiteral("Invalid database driver. Database driver \"broken\" not found."));

    UnregisterDBConnectionClass(QStringLiteral("mysql"));
    EXPECT_FALSE(connfactorytest_ErrorOf(QStringLiteral("mysql")).isEmpty());
    // A reset removes the registered drivers but leaves "sql".
    ResetDBConnectionClasses();
    EXPECT_EQ(RegisteredDBConnectionKeys(), QStringList{QStringLiteral("sql")});
}

// The script-only connection: a plain restructure object on itself, no
// query, nothing to connect to and nothing to import.
TEST_F(ConnectionFactoryTest, ScriptOnlyConnection)
{
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("sql"));
    ASSERT_TRUE(connection->Restructure);
    // typeid on the dereferenced pointer gives the dynamic type, so a class derived from
    // TDBRestructure would fail here where a dynamic_cast would pass.
    EXPECT_EQ(typeid(*connection->Restructure), typeid(TDBRestructure));
    EXPECT_EQ(connection->Restructure->Connection, connection.get());
    EXPECT_EQ(connection->Restructure->GetDatabaseSettings(), connection->DatabaseSettings());
    // A user of this connection has to expect null for the default query, for new queries and for
    // datasets.
    EXPECT_FALSE(connection->DefaultQuery);
    EXPECT_FALSE(connection->CreateQuery());
    EXPECT_FALSE(connection->NewQuery(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(connection->CreateTableDataSet(QStringLiteral("T")));

    connection->Connect();
    EXPECT_TRUE(connection->IsConnected());
    connection->StartTransaction();
    connection->Commit();
    connection->Rollback();
    connection->Disconnect();
    // Walks the kinds as integers, which needs the mq constants to be consecutive from the first
    // to the last named here.
    for (int kind = mqTableNames; kind <= mqFKConstraintColumns; ++kind)
        EXPECT_TRUE(connection->GetMetadataQuery(kind).isEmpty()) << kind;

    // The one entry shows two things at once: the calls neither clear the caller's list nor add to
    // it.
    QStringList names{QStringLiteral("kept")};
    connection->GetSchemaNames(names);
    connection->GetTableNames(names, false);
    connection->GetDatabaseNames(names);
    EXPECT_FALSE(connection->GetDisabledTriggers(names));
    EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(connection->ErrorCount, 0);

    // Statements need a database: a clear error, never a crash.
    EXPECT_THROW(connection->ExecuteSQL(QStringLiteral("SELECT 1")), EBRNException);
    EXPECT_THROW(connection->OpenSQL(QStringLiteral("SELECT 1")), EBRNException);
    EXPECT_THROW(connection->GetRowCount(QStringLiteral("T")), EBRNException);
    EXPECT_THROW(connection->DeleteAllRows(QStringLiteral("T")), EBRNException);
}
