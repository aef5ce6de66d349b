// "Test connection" and the database name list of the connection frame
// against the live servers (PostgreSQL, MariaDB) and SQLite files: success,
// and a clear message for a wrong password, an unreachable server, a missing
// database file and a file that is no database, never holding the password.
#include "dbms/ConnectionFactory.h"
#include "drivers/interbase/InterBaseConnection.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/brennholtctrls.h"
#include "ui/framLoadDatabase.h"
#include "ui/frmPickList.h"

#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

#include <memory>

namespace {

// An unset variable reads as an empty string, so the isEmpty() guards in the tests treat unset and
// empty alike.
QString cfl_Env(const char* name) { return qEnvironmentVariable(name); }

// Notices and progress captions, recorded.
class cfl_Services : public testsupport::RecordingServices {
public:
    // Grows over the whole test: test() clears errors and infos but leaves this list, so a check
    // at the end still sees the captions of every earlier attempt.
    QStringList progress;
    // True between ShowProgress and HideProgress; a value still true after a test run means that
    // the progress window was left open.
    bool shown = false;
    void ShowProgress(const QString& caption, int) override
    {
        progress << caption;
        shown = true;
    }
    void HideProgress() override { shown = false; }
};

class ConnectionFrameLive : public ::testing::Test {
protected:
    // The frame is a member and therefore already built when this runs, which is why it gets its
    // target list through a setter. The drivers are registered before any test picks a database
    // id.
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        RegisterPostgreSQLDriver();
        RegisterMySQLDriver();
        RegisterSQLiteDriver();
        RegisterInterBaseDrivers();
        targets = std::make_unique<TTargetDatabases>();
        SetUserServices(&services);
        frame.SetTargetDatabases(targets.get());
        frame.SetConnectionPurpose(TFrameLoadDatabase::cpImport);
        frame.resize(460, 320);
        frame.show();
    }
    // Runs before the members are destroyed, so the global pointer to services is taken back while
    // that object still exists.
    void TearDown() override
    {
        SetUserServices(nullptr);
        SetAppFolder(QString());
        ResetDBConnectionClasses();
    }
    // Fills one parameter control, found by its key. A spin box gets the number, and text that is
    // no number becomes 0; any other control must be a QLineEdit, as the static_cast doesn't check
    // it. A missing control fails the test, but the ASSERT leaves only this helper, so the caller
    // runs on.
    void set(const QString& key, const QString& value)
    {
        QWidget* c = frame.ParameterControl(key);
        ASSERT_NE(c, nullptr) << key.toStdString();
        if (auto* number = dynamic_cast<QSpinBox*>(c))
            number->setValue(value.toInt());
        else
            static_cast<QLineEdit*>(c)->setText(value);
    }
    // Presses "Test connection"; the one message it gave.
    QString test()
    {
        // Emptied before each press, so the count below covers this attempt alone. Callers also
        // rely on it: after test() returns, an empty infos list means that the message came as an
        // error.
        services.errors.clear();
        services.infos.clear();
        // click() runs the handler before it returns, so the message is expected to be there on
        // the next line.
        frame.bTestConnection->click();
        const QStringList all = services.errors + services.infos;
        EXPECT_EQ(all.size(), 1) << all.join(QLatin1Char('/')).toStdString();
        // The count check doesn't stop the test; with no message at all an empty string is
        // returned, and the caller's own comparison then fails too.
        return all.isEmpty() ? QString() : all.constFirst();
    }
    // Chooses the target and fills in the login, or returns false with the frame untouched when no
    // host is set. The skip itself stays in the test body, because it has to return from there.
    // DATABASENAME is left to the caller.
    bool postgresql()
    {
        if (cfl_Env("TARVIK_PG_HOST").isEmpty())
            return false;
        frame.SetDatabaseId(QStringLiteral("postgresql15"));
        set(QStringLiteral("HOST"), cfl_Env("TARVIK_PG_HOST"));
        set(QStringLiteral("PORT"), cfl_Env("TARVIK_PG_PORT"));
        set(QStringLiteral("USERNAME"), cfl_Env("TARVIK_PG_USER"));
        set(QStringLiteral("PASSWORD"), cfl_Env("TARVIK_PG_PASSWORD"));
        return true;
    }
    // Members are built in this order and destroyed in reverse. The forms environment therefore
    // exists before the frame and outlives it, and the frame, which holds a plain pointer to
    // targets, goes before them.
    uitest::FormsEnvironment env;
    cfl_Services services;
    testsupport::TempDir dir;
    std::unique_ptr<TTargetDatabases> targets;
    TFrameLoadDatabase frame;
};

TEST_F(ConnectionFrameLive, PostgreSQLConnectsAndSaysWhyNot)
{
    if (!postgresql())
        TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
    // The correct login comes first, so the failures further down can be put down to the one value
    // changed each time.
    EXPECT_EQ(test(), QStringLiteral("Connected successfully."));
    ASSERT_FALSE(services.progress.isEmpty());
    EXPECT_TRUE(services.progress.constFirst().startsWith(QLatin1String("Testing connection to ")))
        << services.progress.constFirst().toStdString();

    const QString wrong = QStringLiteral("Wr0ngPassw0rd-7731");
    set(QStringLiteral("PASSWORD"), wrong);
    QString message = test();
    EXPECT_TRUE(services.infos.isEmpty());
    EXPECT_TRUE(message.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive))
        << message.toStdString();
    EXPECT_FALSE(message.contains(wrong)) << message.toStdString();

    // Nobody listens on this port.
    QTcpServer probe;
    // Given no port number, listen() takes a free one from the system. The number has to be read
    // before close(), since a server that isn't listening reports port 0.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closed = probe.serverPort();
    probe.close();
    set(QStringLiteral("PORT"), QString::number(closed));
    message = test();
    EXPECT_TRUE(services.infos.isEmpty());
    // The wording of a refused connection varies, so either the port number or the word "refused"
    // is enough.
    EXPECT_TRUE(message.contains(QString::number(closed)) || message.contains(QLatin1String("refused"), Qt::CaseInsensitive))
        << message.toStdString();
    EXPECT_FALSE(message.contains(wrong)) << message.toStdString();
    // The progress window came down every time and never showed the password.
    EXPECT_FALSE(services.shown);
    // Covers the captions of all three attempts. TARVIK_PG_PASSWORD must not be empty here,
    // because every string contains the empty one.
    for (const QString& caption : std::as_const(services.progress))
        EXPECT_FALSE(caption.contains(wrong) || caption.contains(cfl_Env("TARVIK_PG_PASSWORD")))
            << caption.toStdString();
}

TEST_F(ConnectionFrameLive, ThePostgreSQLDatabaseNamesAreOfferedToPick)
{
    if (!postgresql())
        TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
    auto* name = dynamic_cast<TBRNLabeledButtonEdit*>(frame.ParameterControl(QStringLiteral("DATABASENAME")));
    ASSERT_NE(name, nullptr);
    // Cleared so that the final comparison proves the picked name was written back into the field.
    name->setText(QString());
    QStringList offered;
    {
        // While the runner is in scope, this lambda answers the dialog in place of a user. The
        // cast to a reference throws if a dialog other than the pick list turns up. If "postgres"
        // isn't offered, indexOf() gives -1 and no row is selected; the check after the block then
        // prints the names that were.
        TScopedDialogRunner runner([&offered](QDialog& d) {
            auto& pick = dynamic_cast<TFormPickList&>(d);
            EXPECT_EQ(pick.windowTitle(), QStringLiteral("Select a database"));
            for (int i = 0; i < pick.ListBox->count(); ++i)
                offered << pick.ListBox->item(i)->text();
            pick.ListBox->setCurrentRow(offered.indexOf(QStringLiteral("postgres")));
            pick.done(QDialog::Accepted);
            return pick.result();
        });
        name->BoundButton()->click();
    }
    EXPECT_TRUE(offered.contains(QStringLiteral("postgres"))) << offered.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(name->text(), QStringLiteral("postgres"));
}

TEST_F(ConnectionFrameLive, MariaDBRefusesAWrongPasswordWithoutShowingIt)
{
    if (cfl_Env("TARVIK_MYSQL_HOST").isEmpty())
        TARVIK_LIVE_SKIP() << "TARVIK_MYSQL_HOST is not set";
    frame.SetDatabaseId(QStringLiteral("mysql8"));
    set(QStringLiteral("HOST"), cfl_Env("TARVIK_MYSQL_HOST"));
    set(QStringLiteral("PORT"), cfl_Env("TARVIK_MYSQL_PORT"));
    set(QStringLiteral("USERNAME"), cfl_Env("TARVIK_MYSQL_USER"));
    set(QStringLiteral("DATABASENAME"), QStringLiteral("mysql"));
    set(QStringLiteral("PASSWORD"), cfl_Env("TARVIK_MYSQL_PASSWORD"));
    // Proves that host, port and user are right, so the refusal below can only stem from the
    // password.
    EXPECT_EQ(test(), QStringLiteral("Connected successfully."));
    const QString wrong = QStringLiteral("n0tThePassword!42");
    set(QStringLiteral("PASSWORD"), wrong);
    const QString message = test();
    EXPECT_TRUE(message.contains(QLatin1String("Access denied"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_FALSE(message.contains(wrong)) << message.toStdString();
}

TEST_F(ConnectionFrameLive, SQLiteFilesThatAreMissingOrNoDatabase)
{
    frame.SetDatabaseId(QStringLiteral("sqlite"));
    const struct {
        const char* file;
        // QByteArray() is null and writes no file, while QByteArray("") is empty but not null and
        // writes a file of 0 bytes. SQLite takes such a file for an empty database, so that case
        // connects. The notes come to 36 * 40 = 1440 bytes, more than the 100-byte header SQLite
        // looks for.
        QByteArray content;  // nothing written when null
        const char* message; // part of the message; nullptr: connects
    } cases[] = {
        {"missing.db", QByteArray(), "does not exist"},
        {"notes.db", QByteArray("These are my notes, not a database.\n").repeated(40), "cannot be read as an SQLite database"},
        {"empty.db", QByteArray(""), nullptr},
    };
    // Only the file changes from case to case; the database id chosen above stays in force.
    for (const auto& c : cases) {
        const QString path = dir.file(QLatin1String(c.file));
        if (!c.content.isNull())
            testsupport::writeBytes(path, c.content);
        set(QStringLiteral("DATABASEFILE"), path);
        const QString message = test();
        if (c.message) {
            EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.file << ": " << message.toStdString();
            EXPECT_TRUE(services.infos.isEmpty()) << c.file;
        } else {
            EXPECT_EQ(message, QStringLiteral("Connected successfully.")) << c.file;
        }
    }
    // Testing never creates the missing file.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing.db"))));
}

// Firebird runs embedded here, with no server to reach over the network.
TEST_F(ConnectionFrameLive, AFirebirdServerThatIsNotThereIsNamed)
{
    if (cfl_Env("TARVIK_FB_DIR").isEmpty())
        TARVIK_LIVE_SKIP() << "TARVIK_FB_DIR is not set";
    frame.SetDatabaseId(QStringLiteral("firebird3"));
    // Lies in the test's own temporary folder and is never written by the test, so the last check
    // can tell whether the attempt created it.
    const QString file = dir.file(QStringLiteral("nowhere.fdb"));
    set(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1"));
    set(QStringLiteral("DATABASENAME"), file);
    set(QStringLiteral("USERNAME"), cfl_Env("TARVIK_FB_USER"));
    set(QStringLiteral("PASSWORD"), cfl_Env("TARVIK_FB_PASSWORD"));
    const QString message = test();
    EXPECT_TRUE(services.infos.isEmpty());
    // The quotation marks are part of the expected text: the message has to name the host as it
    // was entered.
    EXPECT_TRUE(message.contains(QLatin1String("host \"127.0.0.1\""))) << message.toStdString();
    EXPECT_FALSE(message.contains(cfl_Env("TARVIK_FB_PASSWORD"))) << message.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
