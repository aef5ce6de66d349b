/*
 * Checks the making of object IDs, the sessions counter behind them, the machine prefix and the
 * folder and page-name helpers next to them. The fixture swaps the clock, the random source, the
 * machine identification and the counter store for members of its own, so a test steers the code
 * by changing a member. InitObjectIdGenerator has to run before an ID is checked: it raises the
 * stored counter and fixes prefix and session random, and GenerateObjectId then joins prefix, time
 * stamp, session random, sessions counter and running counter. The last test works on global
 * variables and real folders, and puts them back itself.
 */
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

// A fixed clock, fixed random numbers, a fixed machine and a registry of its own.
class ObjectIdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store belongs to the fixture; SetSessionsCounterStore gets a bare pointer, which
        // TearDown has to take back before the store is destroyed.
        m_store = std::make_unique<RegistryStore>(m_dir.file(QStringLiteral("registry")));
        SetSessionsCounterStore(m_store.get());
        // The lambda reads m_now at the moment of the call, so a test may move the time without
        // setting the clock again.
        SetTarvikClock([this] { return m_now; });
        SetObjectIdRandom([this](int bound) {
            // Checked at every draw, so a generator asking for another range fails whichever test
            // runs it. An empty list answers 0.
            EXPECT_EQ(bound, 9999);
            return m_randoms.isEmpty() ? 0 : m_randoms.takeFirst();
        });
        SetMachineIdSource([this] { return m_machine; });
    }
    // The installed lambdas hold this fixture's address. Left in place, they would be called on a
    // destroyed object by the next test that makes an ID.
    void TearDown() override
    {
        SetSessionsCounterStore(nullptr);
        SetTarvikClock(nullptr);
        SetObjectIdRandom(nullptr);
        SetMachineIdSource(nullptr);
    }
    // Reads the counter from the store and not from the generator, so a test can tell that the
    // raised value was really saved.
    int StoredCounter() { return m_store->readInteger(AppRegistryKey, QStringLiteral("sessionscounter")); }

    // Declared before m_store: members are destroyed in reverse order, so the store goes first and
    // its folder after it.
    testsupport::TempDir m_dir;
    std::unique_ptr<RegistryStore> m_store;
    QDateTime m_now{QDate(2023, 3, 5), QTime(13, 45, 30, 123)};
    QList<int> m_randoms;
    QByteArray m_machine = QByteArrayLiteral("0123456789abcdef0123456789abcdef\n");
};

TEST_F(ObjectIdsTest, TimestampTexts)
{
    // Milliseconds are filled up to six digits: 123 ms reads .123000, and 7 ms below reads
    // .007000.
    EXPECT_EQ(FormatTimestamp(m_now), QStringLiteral("20230305 13:45:30.123000"));
    EXPECT_EQ(FormatTimestamp(QDateTime(QDate(2023, 12, 31), QTime(0, 0, 0, 7))),
              QStringLiteral("20231231 00:00:00.007000"));
    // 22 digits without separators: 20230305, 134530, 123, then five zeros.
    EXPECT_EQ(TimestampId(), QStringLiteral("2023030513453012300000"));
}

// On the system clock the digits up to the second are kept for a second: each
// ID still reads as the local time it was made, in order, and the first ID of a
// new second carries that second.
TEST_F(ObjectIdsTest, SystemClockTimestampsFollowTheLocalTime)
{
    SetTarvikClock(nullptr);
    const auto asTime = [](const QString& id) {
        // The first 17 digits are date, time and milliseconds; the five zeros after them are cut
        // off before parsing.
        return QDateTime::fromString(id.left(17), QStringLiteral("yyyyMMddHHmmsszzz"));
    };
    QString previous = TimestampId();
    for (int i = 0; i < 4; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const QString id = TimestampId();
        const QDateTime after = QDateTime::currentDateTime();
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}00000$")).match(id).hasMatch()) << id.toStdString();
        // The ID may lie one millisecond behind the clock read just before it, but not ahead of
        // the one read after it.
        EXPECT_GE(asTime(id), before.addMSecs(-1)) << id.toStdString();
        EXPECT_LE(asTime(id), after) << id.toStdString();
        // Comparing as text is enough for the order, since the IDs are digits of one fixed length.
        EXPECT_GE(id, previous);
        previous = id;
        // In the second pass the sleep lasts for what is left of the running second: at .400 it is
        // 600 ms, so the next ID falls into a new second. The other passes wait 290 ms.
        QThread::msleep(i == 1 ? 1000 - QTime::currentTime().msec() : 290); // once across a second's turn
    }
    // An object ID carries the same digits between the prefix and its counters.
    InitObjectIdGenerator();
    // The counter is raised before it is used, so the ID made next ends in 42.
    SetRunningCounter(41);
    const QDateTime before = QDateTime::currentDateTime();
    const QString id = GenerateObjectId();
    const QString prefix = GetObjectIdPrefix();
    ASSERT_TRUE(id.startsWith(prefix)) << id.toStdString();
    const QString rest = id.mid(prefix.size());
    // Session random and sessions counter are taken from the accessors, so the pattern holds
    // whatever numbers this start drew.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}00000-%1-%2-42$").arg(SessionRandom()).arg(SessionsCounter()))
                    .match(rest)
                    .hasMatch())
        << id.toStdString();
    EXPECT_GE(asTime(rest), before.addMSecs(-1)) << id.toStdString();
}

TEST_F(ObjectIdsTest, IdLayoutAndRunningCounterWrap)
{
    // The first number drawn becomes the session random, 4711. Where the running counter starts
    // does not matter here, as SetRunningCounter replaces it below.
    m_randoms = {4711, 59998};
    InitObjectIdGenerator();
    EXPECT_EQ(SessionsCounter(), 1);   // first start on this machine
    EXPECT_EQ(StoredCounter(), 1);
    EXPECT_EQ(SessionRandom(), 4711);
    const QString prefix = GetObjectIdPrefix();
    ASSERT_EQ(prefix.size(), 16);
    EXPECT_EQ(prefix, prefix.toUpper());
    EXPECT_EQ(prefix, GetMachineId());

    SetRunningCounter(59998);
    const QString stamp = QStringLiteral("2023030513453012300000");
    EXPECT_EQ(GenerateObjectId(), prefix + stamp + QStringLiteral("-4711-1-59999"));
    // 60000 is the highest running number; the ID after it goes back to 1, not to 0.
    const QString id = GenerateObjectId();
    EXPECT_EQ(id, prefix + stamp + QStringLiteral("-4711-1-60000"));
    // Prefix 16, time stamp 22, three hyphens, "4711" 4, "1" 1 and "60000" 5: 51 characters.
    EXPECT_EQ(id.size(), 16 + 22 + 3 + 4 + 1 + 5);
    EXPECT_EQ(GenerateObjectId(), prefix + stamp + QStringLiteral("-4711-1-1"));

    // Shortest and longest layouts.
    m_randoms = {0, 0};
    // Stored 8 becomes 9 at the start, still one digit. With "-0-9-1" after prefix and stamp the
    // ID has 16 + 22 + 6 = 44 characters.
    m_store->writeInteger(AppRegistryKey, QStringLiteral("sessionscounter"), 8);
    InitObjectIdGenerator();
    EXPECT_EQ(GenerateObjectId().size(), 44);
    m_randoms = {9998, 0};
    // Stored 60999 becomes 61000, the longest counter. "-9998-61000-60000" has 17 characters, so
    // the ID has 38 + 17 = 55.
    m_store->writeInteger(AppRegistryKey, QStringLiteral("sessionscounter"), 60999);
    InitObjectIdGenerator();
    SetRunningCounter(59999);
    EXPECT_EQ(GenerateObjectId().size(), 55);
}

// A start takes the stored number, adds one and stores the result. 61000 is still handed out and 0
// follows it, unlike the running counter, which restarts at 1.
TEST_F(ObjectIdsTest, SessionsCounterWraps)
{
    struct Case { int stored; int next; };
    for (const Case c : {Case{0, 1}, Case{60999, 61000}, Case{61000, 0}, Case{41, 42}}) {
        m_store->writeInteger(AppRegistryKey, QStringLiteral("sessionscounter"), c.stored);
        InitObjectIdGenerator();
        EXPECT_EQ(SessionsCounter(), c.next) << c.stored;
        EXPECT_EQ(StoredCounter(), c.next) << c.stored;
    }
    // A value of another type is raised to the start-up code.
    m_store->writeString(AppRegistryKey, QStringLiteral("sessionscounter"), QStringLiteral("x"));
    // Starting again from 0 here could repeat numbers already used, so the error has to pass
    // through InitObjectIdGenerator to its caller.
    EXPECT_THROW(InitObjectIdGenerator(), ERegistryError);
}

TEST_F(ObjectIdsTest, MachineIdentification)
{
    const QString id = GetMachineId();
    EXPECT_EQ(id.size(), 16);
    EXPECT_TRUE(id.contains(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$"))));
    // Stable, keyed: never the identification itself, and different machines differ.
    EXPECT_EQ(GetMachineId(), id);
    // The identification begins with sixteen hexadecimal digits itself, so an ID that was merely
    // cut from it would have the right form and be caught only here.
    EXPECT_FALSE(QString::fromLatin1(m_machine).toUpper().contains(id));
    // The source is asked again at the next call, so the new identification counts at once; a
    // result kept from the first call would fail here.
    m_machine = QByteArrayLiteral("another machine");
    EXPECT_NE(GetMachineId(), id);

    // An unknown machine: the prefix is the start of the time stamp.
    m_machine.clear();
    EXPECT_EQ(GetMachineId(), QString());
    InitObjectIdGenerator();
    // The first 16 of the 22 stamp digits: date, time to the second and the "12" of 123 ms. The
    // prefix thus keeps its usual length.
    EXPECT_EQ(GetObjectIdPrefix(), QStringLiteral("2023030513453012"));

    // The real machine gives the same text twice (or none at all).
    SetMachineIdSource(nullptr);
    EXPECT_EQ(GetMachineId(), GetMachineId());
}

TEST_F(ObjectIdsTest, FoldersAndUpdatePage)
{
    // These variables are shared by the whole test program. The checks below are EXPECTs, which go
    // on after a failure, so the lines that restore the values are still reached.
    const QString oldProduct = AppProductName, oldVersion = AppVersionText, oldLast = LastDirectory;
    EXPECT_EQ(GetUpdatePageName(), QStringLiteral("tarvik-for-databases-14-4-1-perp.html"));
    // The page text drops the "V", turns dots into hyphens and small-cases the rest, but keeps the
    // blank; the page name turns that into a hyphen too.
    AppVersionText = QStringLiteral("V15.0.2 Beta");
    EXPECT_EQ(GetVersionPageText(), QStringLiteral("15-0-2 beta"));
    EXPECT_EQ(GetUpdatePageName(), QStringLiteral("tarvik-for-databases-15-0-2-beta-perp.html"));
    EXPECT_TRUE(GetUpdateCheckURL().endsWith(QStringLiteral("/tarvik-for-databases-15-0-2-beta-perp.html")));
    AppVersionText = oldVersion;

    // A folder of blanks counts as none, and the documents folder is used instead.
    LastDirectory = QStringLiteral("   ");
    EXPECT_EQ(GetLastFolder(), GetMyDocumentsFolder());
    LastDirectory = QStringLiteral("/work/x");
    EXPECT_EQ(GetLastFolder(), QStringLiteral("/work/x"));
    LastDirectory = oldLast;

    SetAppFolder(m_dir.path());
    EXPECT_EQ(GetSampleModelsFolder(), m_dir.path() + QStringLiteral("/sample models/"));
    SetAppFolder(QString());

    // The per-user folder: <XDG data>/Brennholt/<product>/ with "temp" and "samples".
    ProductFolderName = QStringLiteral("Tarvik Test Folder");
    // Has to run after ProductFolderName is set, since the name becomes part of the path. It
    // creates both subfolders and records the path with a closing slash.
    InitApplicationFolders();
    const QString expected = GetLocalAppDataFolder() + QStringLiteral("Brennholt/Tarvik Test Folder/");
    EXPECT_EQ(UserDataFolderSetting(), expected);
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("temp")).isDir());
    EXPECT_TRUE(QFileInfo(expected + QStringLiteral("samples")).isDir());
    QDir(expected).removeRecursively();
    QDir().rmdir(GetLocalAppDataFolder() + QStringLiteral("Brennholt"));   // only when empty
    // With the folder gone GetUserDataFolder falls back to the temporary folder, so it does not
    // simply repeat the recorded setting.
    EXPECT_EQ(GetUserDataFolder(), GetTempFolder());
    ProductFolderName.clear();
    AppProductName = oldProduct;
}
