// The start and close of the program without a window.
#include "app/core/AppOptions.h"
#include "app/core/StartupSequence.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using testsupport::RecordingServices;

// Runs the start against a temporary application folder, with hooks that write their names to
// calls instead of acting, so a test can compare what ran and in which order. NewestRecentFile is
// the exception: it answers recent and leaves no entry. SetUp fills global state (application
// folder, user services) that TearDown must clear again.
class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final slash is needed, because folder names are appended directly here and in the
        // expected paths.
        appFolder = dir.path() + QStringLiteral("/app/");
        QDir().mkpath(appFolder + QStringLiteral("definitions"));
        QDir().mkpath(appFolder + QStringLiteral("dbmstemplates"));
        QDir().mkpath(appFolder + QStringLiteral("packages"));
        QDir().mkpath(appFolder + QStringLiteral("sample models"));
        // The content does not matter: the OpenProject hook only notes the path, so the sample
        // model just has to exist.
        testsupport::writeBytes(appFolder + QStringLiteral("sample models/online-shop.tvk"), "x");
        // This has to come before normalOptions, whose default folders lie below the application
        // folder.
        SetAppFolder(appFolder);
        SetUserServices(&services);
        hooks.ShowNoProject = [this] { calls << QStringLiteral("noproject"); };
        hooks.LoadRepositorySettings = [this] { calls << QStringLiteral("repository"); };
        hooks.OpenProject = [this](const QString& f) { calls << QStringLiteral("open ") + f; };
        hooks.CheckForUpdates = [this] { calls << QStringLiteral("updates"); };
        hooks.ProcessCommandLine = [this](const QStringList& p) {
            calls << QStringLiteral("commandline ") + p.join(QLatin1Char(' '));
        };
        hooks.NewestRecentFile = [this] { return recent; };
        hooks.Terminate = [this] { calls << QStringLiteral("terminate"); };
    }
    void TearDown() override
    {
        // services is a member of the fixture and ends with it, so the global pointer must be
        // cleared first.
        SetUserServices(nullptr);
        SetAppFolder(QString());
        // A first run sets this global, and the next test must not start with its value.
        LastDirectory.clear();
    }
    // Options whose folders all exist, so that a start with them reports nothing and each test
    // spoils just the setting it is about.
    TAppOptions normalOptions()
    {
        TAppOptions o(&store);
        o.DataDirectory = TAppOptions::DefaultDataDirectory();
        o.PackagesDirectory = TAppOptions::DefaultPackagesDirectory();
        o.LogFilesDirectory = dir.path() + QLatin1Char('/');
        o.FirstRunModel = QStringLiteral("online-shop.tvk");
        return o;
    }
    testsupport::TempDir dir;
    QString appFolder;
    // Built from dir, so it must stay declared after it: members are initialized in the order of
    // their declaration.
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    RecordingServices services;
    TStartupHooks hooks;
    QStringList calls;
    QString recent;
};

TEST_F(StartupSequenceTest, WithoutDefinitionsTheErrorAndTheEndAndNothingElse)
{
    QDir(appFolder + QStringLiteral("definitions")).removeRecursively();
    TAppOptions o = normalOptions();
    // A bad data directory, a first run and a parameter are set as well, to show that missing
    // definitions come before all of them.
    o.DataDirectory = QStringLiteral("/no/such/folder/");
    o.FirstRun = true;
    EXPECT_EQ(RunAfterShown(o, {QStringLiteral("x.tvk")}, hooks), TStartupResult::Terminated);
    EXPECT_EQ(services.errors, QStringList{QString::fromLatin1(MissingDefinitionsMessage)});
    EXPECT_EQ(calls, QStringList{QStringLiteral("terminate")});
    // The run ends before the directory check and the first-run settings, so both options keep
    // their values.
    EXPECT_EQ(o.DataDirectory, QStringLiteral("/no/such/folder/"));
    EXPECT_TRUE(o.FirstRun);
}

TEST_F(StartupSequenceTest, AMissingDataDirectoryIsReportedOnceAndReset)
{
    TAppOptions o = normalOptions();
    o.DataDirectory = QStringLiteral("/no/such/folder/");
    EXPECT_EQ(RunAfterShown(o, {}, hooks), TStartupResult::Normal);
    // ASSERT rather than EXPECT, since first() below needs a list that is not empty.
    ASSERT_EQ(services.infos.size(), 1);
    EXPECT_EQ(services.infos.first(),
              QStringLiteral("Your data directory \"/no/such/folder/\" does not exist. The data directory will be set "
                             "to the default data dictionary \"") +
                  appFolder + QStringLiteral("dbmstemplates/\"."));
    EXPECT_EQ(o.DataDirectory, appFolder + QStringLiteral("dbmstemplates/"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("repository"), QStringLiteral("noproject"), QStringLiteral("updates")}));

    // All three, in the order data, packages, log files.
    services.infos.clear();
    o.DataDirectory = QStringLiteral("/gone/1/");
    o.PackagesDirectory = QStringLiteral("/gone/2/");
    // Stored without a final slash, and the message quotes it just so.
    o.LogFilesDirectory = QStringLiteral("/gone/3");
    CheckConfiguredDirectories(o);
    ASSERT_EQ(services.infos.size(), 3);
    EXPECT_TRUE(services.infos[1].startsWith(
        QStringLiteral("Your packages directory \"/gone/2/\" does not exist. The packages directory will be set to "
                       "the default packages directory \"")));
    EXPECT_TRUE(services.infos[2].startsWith(
        QStringLiteral("Your log files directory \"/gone/3\" does not exist. The log files directory will be set to "
                       "the default log files directory \"")));
    // The options are corrected in place, so the caller's object holds the defaults after the
    // check.
    EXPECT_EQ(o.PackagesDirectory, appFolder + QStringLiteral("packages/"));
    EXPECT_EQ(o.LogFilesDirectory, TAppOptions::DefaultLogFilesDirectory());
}

TEST_F(StartupSequenceTest, TheProgramsOwnMissingFoldersAreMadeWithoutAWord)
{
    // A fresh home: the defaults are stored, none of their folders exists
    // (the documents folder neither), and nothing is reported.
    QDir(appFolder + QStringLiteral("dbmstemplates")).removeRecursively();
    QDir(appFolder + QStringLiteral("packages")).removeRecursively();
    const QString documents = TAppOptions::DefaultLogFilesDirectory();
    // The folder may be deleted at the end of this test, so the test goes on only if it lies under
    // the home or the temporary folder.
    ASSERT_TRUE(documents.startsWith(QDir::homePath()) || documents.startsWith(QDir::tempPath()))
        << documents.toStdString();
    // A documents folder that was there before is left alone; only one made during the test is
    // removed.
    const bool documentsExisted = QFileInfo(documents).isDir();
    if (!documentsExisted) {
        // A plain file of that name would keep the folder from being made.
        ASSERT_FALSE(QFileInfo::exists(documents));
    }
    // An empty and a blank log folder both count as not set and become the default without a
    // message. The first pass has to make the folders, the second finds them there.
    for (const QString& stored : {QString(), QStringLiteral("   ")}) {
        TAppOptions o = normalOptions();
        o.LogFilesDirectory = stored;
        o.DataDirectory = TAppOptions::DefaultDataDirectory();
        // This must still be taken for the default: otherwise the first pass, where the folder is
        // gone, would report it like a missing folder of the user's choice. The slash is back
        // afterwards.
        o.PackagesDirectory = appFolder + QStringLiteral("packages");  // the default without its "/"
        EXPECT_EQ(RunAfterShown(o, {}, hooks), TStartupResult::Normal);
        EXPECT_TRUE(services.infos.isEmpty()) << services.infos.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(o.DataDirectory, appFolder + QStringLiteral("dbmstemplates/"));
        EXPECT_EQ(o.PackagesDirectory, appFolder + QStringLiteral("packages/"));
        EXPECT_EQ(o.LogFilesDirectory, documents);
        EXPECT_TRUE(QFileInfo(appFolder + QStringLiteral("dbmstemplates")).isDir());
        EXPECT_TRUE(QFileInfo(appFolder + QStringLiteral("packages")).isDir());
        EXPECT_TRUE(QFileInfo(documents).isDir());
    }
    if (!documentsExisted)
        QDir(documents).removeRecursively();
}

TEST_F(StartupSequenceTest, AFirstRunOpensTheSampleModelAndSkipsAutoOpenAndUpdates)
{
    TAppOptions o = normalOptions();
    o.FirstRun = true;
    // Auto-open is on and a recent file is known, yet neither may have an effect on a first run.
    o.AutoOpen = true;
    recent = QStringLiteral("/r.tvk");
    o.PackagesDirectory = QStringLiteral("/stored/packages/");
    EXPECT_EQ(RunAfterShown(o, {}, hooks), TStartupResult::FirstRun);
    EXPECT_FALSE(o.FirstRun);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("repository"), QStringLiteral("noproject"),
                                  QStringLiteral("open ") + appFolder + QStringLiteral("sample models/online-shop.tvk")}));
    EXPECT_EQ(o.LastDirectory, appFolder + QStringLiteral("sample models/"));
    // The option and the global of the same name have to agree after a first run.
    EXPECT_EQ(LastDirectory, o.LastDirectory);
    EXPECT_EQ(o.PackagesDirectory, appFolder + QStringLiteral("packages/"));
    EXPECT_EQ(services.infos.size(), 1);  // the missing folder was reported before

    // A first-run model that is not there opens nothing.
    calls.clear();
    o.FirstRun = true;
    o.FirstRunModel = QStringLiteral("gone.tvk");
    RunAfterShown(o, {}, hooks);
    // The update check stays out too, even though no project was opened.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("repository"), QStringLiteral("noproject")}));
}

TEST_F(StartupSequenceTest, AFirstRunRunsTheCommandLineInsteadOfTheSample)
{
    TAppOptions o = normalOptions();
    o.FirstRun = true;
    o.AutoOpen = true;
    recent = QStringLiteral("/r.tvk");
    EXPECT_EQ(RunAfterShown(o, {QStringLiteral("other.tvk"), QStringLiteral("-generate")}, hooks),
              TStartupResult::FirstRun);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("repository"), QStringLiteral("noproject"),
                                  QStringLiteral("commandline other.tvk -generate")}));
    // A file the user opened with the program (a lone parameter) likewise.
    calls.clear();
    // The run before has cleared the flag, so it is set again for each further first run.
    o.FirstRun = true;
    RunAfterShown(o, {QStringLiteral("mine.tvk")}, hooks);
    // The first two entries are "repository" and "noproject", which come before the rest of the
    // start; mid(2) leaves what follows them.
    EXPECT_EQ(calls.mid(2), QStringList{QStringLiteral("commandline mine.tvk")});
    // The first-run settings are made all the same, and the next start is not a first run.
    EXPECT_FALSE(o.FirstRun);
    // The last directory is the sample folder although the sample itself was not opened.
    EXPECT_EQ(o.LastDirectory, appFolder + QStringLiteral("sample models/"));

    // Without parameters the sample model opens as on any first run.
    calls.clear();
    o.FirstRun = true;
    RunAfterShown(o, {}, hooks);
    // value(2) gives an empty string when the list is too short, so a missing call fails the check
    // instead of reading past the end.
    EXPECT_EQ(calls.value(2), QStringLiteral("open ") + appFolder + QStringLiteral("sample models/online-shop.tvk"));
}

TEST_F(StartupSequenceTest, CommandLineOrAutoOpenAfterTheUpdateCheck)
{
    TAppOptions o = normalOptions();
    // Auto-open stays on for the runs with parameters, which shows that a command line replaces
    // the recent file and does not open in addition to it.
    o.AutoOpen = true;
    recent = QStringLiteral("/r.tvk");
    // An unattended run never checks for updates; an interactive start does.
    RunAfterShown(o, {QStringLiteral("a.tvk"), QStringLiteral("-generate")}, hooks);
    EXPECT_EQ(calls.mid(2), QStringList{QStringLiteral("commandline a.tvk -generate")});
    calls.clear();
    RunAfterShown(o, {QStringLiteral("a.tvk")}, hooks);
    // The order counts here: the update check comes first, then the command line.
    EXPECT_EQ(calls.mid(2), (QStringList{QStringLiteral("updates"), QStringLiteral("commandline a.tvk")}));
    calls.clear();
    RunAfterShown(o, {}, hooks);
    EXPECT_EQ(calls.mid(2), (QStringList{QStringLiteral("updates"), QStringLiteral("open /r.tvk")}));
    // Auto-open with an empty recent list opens nothing; without auto-open neither.
    calls.clear();
    recent.clear();
    RunAfterShown(o, {}, hooks);
    EXPECT_EQ(calls.mid(2), QStringList{QStringLiteral("updates")});
    calls.clear();
    recent = QStringLiteral("/r.tvk");
    // The recent file is set again, so that only the switched-off option can be what keeps it
    // closed.
    o.AutoOpen = false;
    RunAfterShown(o, {}, hooks);
    EXPECT_EQ(calls.mid(2), QStringList{QStringLiteral("updates")});
}

TEST_F(StartupSequenceTest, CloseRules)
{
    int asked = 0;
    // Makes a question with a fixed answer that counts how often it is put. The inner function
    // holds asked by reference, so the count adds up over all calls.
    auto settle = [&asked](bool answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    // The first flag lets the window close at once, even with the second one set. Here and in the
    // next case the prepared answer is the opposite of the expected result, so a result taken from
    // the question would show.
    EXPECT_TRUE(CanCloseMainWindow(true, true, settle(false)));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(CanCloseMainWindow(false, true, settle(true)));
    EXPECT_EQ(asked, 0);
    // With both flags false the question decides: one call answers false, the next true, which
    // makes the count 2.
    EXPECT_FALSE(CanCloseMainWindow(false, false, settle(false)));
    EXPECT_TRUE(CanCloseMainWindow(false, false, settle(true)));
    EXPECT_EQ(asked, 2);
}

} // namespace

namespace {

TEST_F(StartupSequenceTest, ADamagedSettingsFileIsKeptAsideAndTheRunStartsWithDefaults)
{
    // A store without damage gives an empty message, which is how the caller knows that nothing
    // was set aside.
    EXPECT_EQ(SetDamagedRegistryAside(store), QString());
    const QString file = dir.file(QStringLiteral("damaged-registry"));
    testsupport::writeBytes(file, "not a settings file\n");
    RegistryStore damaged(file);
    const QString message = SetDamagedRegistryAside(damaged);
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("The program starts with its default settings.")));
    // Takes the text between the last two quotation marks, the path of the kept copy. Cut at the
    // marks, a text ending in "b". has b and the full stop as its last pieces, and -2 picks b.
    const QString aside = message.section(QLatin1Char('"'), -2, -2);
    // The copy must hold the same bytes, so that the user can still get at the old settings.
    EXPECT_EQ(testsupport::readBytes(aside), QByteArray("not a settings file\n"));
    // Reads through the same store object that met the damage: it has to be usable after the file
    // was set aside, and gives the defaults.
    TAppOptions o(&damaged);
    o.ReadOptionsFromRegistry();
    EXPECT_TRUE(o.FirstRun);
    EXPECT_EQ(o.GridSize, 30);
}

} // namespace
