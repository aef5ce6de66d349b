// The options in the registry: defaults of an empty store, the version and
// first-run rules, values of the wrong type, and what is written when.
#include "app/core/AppOptions.h"
#include "diagram/core/DiagramOptions.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/ProgramOptions.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingServices;

// Drives TAppOptions against a registry store kept in a temporary folder: reading fills the
// fields, writing stores them, and publishing passes them on to the program's global options. The
// fixture sets the application folder, a recording message service and a fixed clock before each
// test and takes them back afterwards, which makes default folders and first-run dates
// predictable. The store outlives the option objects of a test, so a second object shows what was
// really saved. Reading comes before writing, because it settles the first-run flag on which the
// writing of options depends.
class AppOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(dir.path() + QStringLiteral("/app"));
        SetUserServices(&services);
        // A first run takes its date from this clock, hence the 20 May 2026 expected in the tests
        // below.
        SetTarvikClock([] { return QDateTime(QDate(2026, 5, 20), QTime(10, 0)); });
    }
    void TearDown() override
    {
        SetTarvikClock({});
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    testsupport::TempDir dir;
    // Must stay below dir: members are initialised in the order of declaration, and this
    // initialiser already asks dir for a path.
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    RecordingServices services;
};

TEST_F(AppOptionsTest, AnEmptyStoreGivesTheDefaultsAVersionChangeAndAFirstRun)
{
    TAppOptions o(&store);
    // The argument is the font that AppFont falls back on when the store holds none.
    o.ReadOptionsFromRegistry(QStringLiteral("Sans,9"));
    EXPECT_TRUE(services.errors.isEmpty());
    // A store without a version number counts as a version change, just as one with an older
    // number does.
    EXPECT_TRUE(o.VersionChanged);
    EXPECT_TRUE(o.FirstRun);
    EXPECT_EQ(o.FirstRunModel, QStringLiteral("online-shop.tvk"));
    EXPECT_EQ(o.FirstRunDate, QDate(2026, 5, 20));
    EXPECT_EQ(o.DataDirectory, GetAppFolder() + QStringLiteral("dbmstemplates/"));
    EXPECT_EQ(o.PackagesDirectory, GetAppFolder() + QStringLiteral("packages/"));
    EXPECT_TRUE(o.LogFilesDirectory.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(o.DisplayGrid);
    EXPECT_TRUE(o.DisplayPageDividers);
    EXPECT_EQ(o.GridSize, 30);
    EXPECT_EQ(o.GridPointColor, 0);
    EXPECT_EQ(o.LinkColor, 13001472);
    EXPECT_EQ(o.SortAttributes, QStringLiteral("PRU"));
    EXPECT_TRUE(o.ConfirmDeletions);
    EXPECT_FALSE(o.AutoOpen);
    EXPECT_TRUE(o.AutoSizeEntities && o.DisplayShadows && o.DisplaySchemaNamesInObjectBrowser);
    EXPECT_EQ(o.FKColumnNameGenerationOption3, QStringLiteral("%columnname%"));
    EXPECT_TRUE(o.FKPropagateOnDelete && o.AutoCreateFK);
    EXPECT_EQ(o.AppFont, QStringLiteral("Sans,9"));
    EXPECT_EQ(o.EntityHint, QStringLiteral("Description"));
    EXPECT_EQ(o.RelationshipHint, QStringLiteral("Description"));
    // The version change wrote the Application values at once (flags as integers).
    const QString a = TAppOptions::ApplicationKey();
    EXPECT_EQ(store.readString(a, QStringLiteral("appversionnumber")), QStringLiteral("14.4.1"));
    EXPECT_EQ(store.valueType(a, QStringLiteral("firstrun")), RegistryStore::ValueType::Integer);
    // ... and nothing else: a first run writes no options.
    EXPECT_FALSE(store.keyExists(TAppOptions::OptionsKey()));
    // FirstRun is still true here, so even an explicit write leaves the Options and Search keys
    // uncreated.
    o.WriteOptionsToRegistry();
    EXPECT_FALSE(store.keyExists(TAppOptions::OptionsKey()));
    EXPECT_FALSE(store.keyExists(TAppOptions::SearchKey()));
}

TEST_F(AppOptionsTest, WrittenOptionsReadBackWithIntegersForFlagsAndNumbers)
{
    TAppOptions o(&store);
    o.ReadOptionsFromRegistry();
    // Reading the empty store has set the flag, and with it set the write below would leave out
    // the options under test.
    o.FirstRun = false;
    o.DisplayGrid = true;
    o.GridSize = 45;
    o.LinkColor = 255;
    o.AutoOpen = true;
    o.SearchText = QStringLiteral("needle");
    o.SearchCaseSensitive = true;
    o.CodeEditorOptions = QStringLiteral("a=1;b=2");
    o.LastDirectory = QStringLiteral("/somewhere/");
    o.WriteOptionsToRegistry();
    EXPECT_TRUE(services.errors.isEmpty());
    const QString opt = TAppOptions::OptionsKey();
    // The last two names are not assigned by this test: options left at their defaults are written
    // as well, and as integers.
    for (const char* name : {"displaygrid", "gridsize", "linkcolor", "autoopen", "snaptogrid", "nameconflictresolution"})
        EXPECT_EQ(store.valueType(opt, QLatin1String(name)), RegistryStore::ValueType::Integer) << name;
    EXPECT_EQ(store.valueType(TAppOptions::SearchKey(), QStringLiteral("searchcasesensitive")),
              RegistryStore::ValueType::Integer);
    EXPECT_EQ(store.readString(TAppOptions::ApplicationKey(), QStringLiteral("firstrundate")),
              QStringLiteral("2026-05-20"));
    EXPECT_EQ(store.readString(TAppOptions::ApplicationKey(), QStringLiteral("installdir")), GetAppFolder());

    // A fresh object holds nothing from the assignments above, so what it shows came from the
    // store. The first read already saved the current version, which is why no change is seen this
    // time.
    TAppOptions back(&store);
    back.ReadOptionsFromRegistry();
    EXPECT_FALSE(back.VersionChanged);
    EXPECT_FALSE(back.FirstRun);
    EXPECT_TRUE(back.DisplayGrid);
    EXPECT_EQ(back.GridSize, 45);
    EXPECT_EQ(back.LinkColor, 255);
    EXPECT_TRUE(back.AutoOpen);
    EXPECT_EQ(back.SearchText, QStringLiteral("needle"));
    EXPECT_TRUE(back.SearchCaseSensitive);
    EXPECT_EQ(back.CodeEditorOptions, QStringLiteral("a=1;b=2"));
    EXPECT_EQ(back.LastDirectory, QStringLiteral("/somewhere/"));

    back.Publish();
    EXPECT_TRUE(DiagramOptions().DisplayGrid);
    EXPECT_EQ(DiagramOptions().GridSize, 45);
    EXPECT_EQ(LastDirectory, QStringLiteral("/somewhere/"));
    // These globals are shared by the whole test process, so they go back to their defaults for
    // the tests that follow.
    DiagramOptions() = TDiagramOptions();
    KeyMigrationOptions() = TBRNKeyMigrationOptions();
    LastDirectory.clear();
}

TEST_F(AppOptionsTest, ValuesOfTheWrongType)
{
    const QString opt = TAppOptions::OptionsKey();
    // The current version together with a cleared first-run flag makes this an ordinary start, so
    // neither the stored flag nor the stored date is replaced.
    store.writeString(TAppOptions::ApplicationKey(), QStringLiteral("appversionnumber"), QStringLiteral("14.4.1"));
    store.writeInteger(TAppOptions::ApplicationKey(), QStringLiteral("firstrun"), 0);
    store.writeString(TAppOptions::ApplicationKey(), QStringLiteral("firstrundate"), QStringLiteral("2021-03-07"));
    store.writeInteger(opt, QStringLiteral("gridsize"), 50);
    store.writeString(opt, QStringLiteral("linkcolor"), QStringLiteral("red"));
    store.writeInteger(opt, QStringLiteral("snaptogrid"), 1);

    // A colour of another type is skipped silently; reading goes on.
    TAppOptions o(&store);
    // A marker unlike the default of 13001472: finding 77 afterwards shows that the text "red"
    // neither changed the field nor made it fall back on the default.
    o.LinkColor = 77;
    o.ReadOptionsFromRegistry();
    EXPECT_TRUE(services.errors.isEmpty());
    EXPECT_FALSE(o.FirstRun);
    EXPECT_EQ(o.FirstRunDate, QDate(2021, 3, 7));
    EXPECT_EQ(o.LinkColor, 77);
    EXPECT_TRUE(o.SnapToGrid);
    EXPECT_EQ(o.GridSize, 50);

    // displaygrid as text: one message and every later option keeps its value.
    store.writeString(opt, QStringLiteral("displaygrid"), QStringLiteral("yes"));
    // A new object is needed, since o already holds the values of the successful read and would
    // hide where this one stops.
    TAppOptions p(&store);
    p.ReadOptionsFromRegistry();
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(services.errors.first(), QStringLiteral("Problem reading options from registry."));
    // The store holds 50 and the default is 30, yet the field keeps the 0 it was constructed with:
    // the read broke off before reaching gridsize. In the same way snaptogrid stays false although
    // 1 is stored.
    EXPECT_EQ(p.GridSize, 0);
    EXPECT_FALSE(p.SnapToGrid);
    EXPECT_TRUE(p.EntityHint.isEmpty());
    // The other sub-keys are still read.
    EXPECT_FALSE(p.FirstRun);
}

TEST_F(AppOptionsTest, FirstRunDatesAndVersions)
{
    // The second argument is returned whenever the text is no valid date: month 13, a letter in
    // the year and an empty text all give 1 January 2026.
    EXPECT_EQ(DecodeFirstRunDate(QStringLiteral("2021-03-07"), QDate(2026, 1, 1)), QDate(2021, 3, 7));
    EXPECT_EQ(DecodeFirstRunDate(QStringLiteral("2021-13-07"), QDate(2026, 1, 1)), QDate(2026, 1, 1));
    EXPECT_EQ(DecodeFirstRunDate(QStringLiteral("20x1-03-07"), QDate(2026, 1, 1)), QDate(2026, 1, 1));
    EXPECT_EQ(DecodeFirstRunDate(QString(), QDate(2026, 1, 1)), QDate(2026, 1, 1));

    // An older release rewrites the Application values at once and starts a first run.
    const QString a = TAppOptions::ApplicationKey();
    // 13.0.2 differs from the running 14.4.1, and that outweighs the other stored values: the flag
    // 0 turns into a first run, and 2020-01-02 gives way to the date of the clock.
    store.writeString(a, QStringLiteral("appversionnumber"), QStringLiteral("13.0.2"));
    store.writeInteger(a, QStringLiteral("firstrun"), 0);
    store.writeString(a, QStringLiteral("firstrundate"), QStringLiteral("2020-01-02"));
    store.writeString(TAppOptions::OptionsKey(), QStringLiteral("datadirectory"), QStringLiteral("/data"));
    TAppOptions o(&store);
    o.ReadOptionsFromRegistry();
    EXPECT_TRUE(o.VersionChanged);
    EXPECT_TRUE(o.FirstRun);
    EXPECT_EQ(o.FirstRunDate, QDate(2026, 5, 20));
    EXPECT_EQ(store.readString(a, QStringLiteral("appversionnumber")), QStringLiteral("14.4.1"));
    // A stored first-run date lets the folders be read (with a trailing "/").
    EXPECT_EQ(o.DataDirectory, QStringLiteral("/data/"));
}

TEST_F(AppOptionsTest, AnUnwritableStoreReportsOnceAndKeepsGoing)
{
    TAppOptions o(&store);
    o.ReadOptionsFromRegistry();
    // Without this the write would skip the options and try fewer keys of the broken store.
    o.FirstRun = false;
    // A directory where the store's file should be makes every write fail.
    RegistryStore broken(dir.path());
    // Swapped in only after the read, so the options were loaded from a working store and the
    // failure comes from writing alone.
    o.SetStore(&broken);
    o.WriteOptionsToRegistry();
    // The write covers the Application, Options and Search keys, but their failures add up to a
    // single message. Only its beginning is compared.
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_TRUE(services.errors.first().startsWith(QStringLiteral("Unable to write to the registry.")));
}

} // namespace
