// The test connection and the database name list of the connection frame over
// a driver of our own: the progress window shows what is being tried and comes
// down in every case, a failure keeps its text but never the password.
#include "dbms/ConnectionCheck.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace conncheck {

// The connections are made and freed inside the functions under test, so the driver writes its
// steps here and reads from here whether it should fail; the test has no other hold on it.
struct conncheck_Log {
    QStringList steps;
    QString failWith;  // "" : Connect succeeds
};
conncheck_Log& conncheck_TheLog()
{
    static conncheck_Log log;
    return log;
}

class conncheck_Connection : public TDBConnection {
public:
    // The attempt is logged before the failure is thrown, so a refused login still leaves its
    // step.
    void Connect() override
    {
        conncheck_TheLog().steps << QStringLiteral("connect as ") + ConnectionParameters.GetValue(QStringLiteral("UserName"));
        if (!conncheck_TheLog().failWith.isEmpty())
            throw EBRNException(conncheck_TheLog().failWith);
    }
    void Disconnect() override { conncheck_TheLog().steps << QStringLiteral("disconnect"); }
    void GetDatabaseNames(QStringList& list) override
    {
        // Connecting here lets failWith stop the name list as well: the throw comes before a name
        // is added. The names below are unsorted so that the sorting done by the caller shows.
        Connect();
        list << QStringLiteral("shop") << QStringLiteral("Archive") << QStringLiteral("billing");
    }
    QString GetConnectionDisplayText() override { return QStringLiteral("db.example"); }
};

class conncheck_Services : public TUserServices {
public:
    QStringList shown;
    bool up = false;
    void ShowProgress(const QString& caption, int) override
    {
        shown << caption;
        up = true;
    }
    // The captions stay in shown, so a test can check them after the window has come down.
    void HideProgress() override { up = false; }
};

} // namespace conncheck

class ConnectionCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(dir.file(QStringLiteral("definitions")));
        testsupport::writeBytes(dir.file(QStringLiteral("definitions/checkdb.def")),
                                "[general]\ndbmsname=Check DB\ndrivername=checkdriver\n");
        SetAppFolder(dir.path());
        // The key has to equal the drivername written into checkdb.def above, since the target id
        // leads to the driver through that definition.
        RegisterDBConnectionClass(QStringLiteral("checkdriver"),
                                  [] { return std::make_unique<conncheck::conncheck_Connection>(); });
        SetUserServices(&services);
        // The log is a static that outlives each test, so it starts anew here.
        conncheck::conncheck_TheLog() = {};
        // The keys are upper case while Connect asks for UserName; the step "connect as ann"
        // therefore rests on a look-up that ignores case.
        parameters.SetAsText(QStringLiteral("HOST=db.example;USERNAME=ann;PASSWORD=s3cret-pw"));
    }
    void TearDown() override
    {
        // The registered pointer is to a member of this fixture, so it is withdrawn before that
        // member is destroyed.
        SetUserServices(nullptr);
        ResetDBConnectionClasses();
        SetAppFolder(QString());
    }
    testsupport::TempDir dir;
    conncheck::conncheck_Services services;
    TBRNSettingsList parameters;
};

TEST_F(ConnectionCheckTest, ConnectsDisconnectsAndNeverShowsThePassword)
{
    TestDatabaseConnection(QStringLiteral("checkdb"), parameters);
    EXPECT_EQ(conncheck::conncheck_TheLog().steps, (QStringList{"connect as ann", "disconnect"}));
    EXPECT_EQ(services.shown, QStringList{"Testing connection to db.example."});
    EXPECT_FALSE(services.up);

    // The driver's text repeats the PASSWORD value of the parameters; the message that arrives has
    // five asterisks in its place and keeps the rest.
    conncheck::conncheck_TheLog().failWith = QStringLiteral("Login failed for ann with password s3cret-pw.");
    QString message;
    try {
        TestDatabaseConnection(QStringLiteral("checkdb"), parameters);
    } catch (const EBRNException& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, QStringLiteral("Login failed for ann with password *****."));
    EXPECT_FALSE(services.up);

    // The names come sorted without regard to case; a failure as above.
    conncheck::conncheck_TheLog().failWith.clear();
    EXPECT_EQ(CollectDatabaseNames(QStringLiteral("checkdb"), parameters),
              (QStringList{"Archive", "billing", "shop"}));
    EXPECT_EQ(services.shown.constLast(), QStringLiteral("Collecting database names. Please wait...."));
    EXPECT_FALSE(services.up);
    conncheck::conncheck_TheLog().failWith = QStringLiteral("no s3cret-pw here");
    EXPECT_THROW(CollectDatabaseNames(QStringLiteral("checkdb"), parameters), EBRNException);
    EXPECT_FALSE(services.up);

    // A target without a definition or driver: the error of what is missing.
    try {
        TestDatabaseConnection(QStringLiteral("nosuchdb"), parameters);
        // ADD_FAILURE marks the test failed when the call returns; without it a missing exception
        // would pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("nosuchdb.def"))) << e.Message().toStdString();
    }
}
