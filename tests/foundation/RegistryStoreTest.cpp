/*
 * Checks the file-backed registry: keys hold typed values, names ignore case, and the contents are
 * kept in one text file. Many tests open several stores on the same path, since a store has its
 * own cache and still must notice what another one wrote. The same sharing is then tried with
 * threads and with child processes, where increments must not be lost. The damaged-file test fixes
 * the order of recovery: errors first, then setDamagedFileAside, then normal use of the same
 * store.
 */
#include "foundation/RegistryStore.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <climits>
#include <set>
#include <thread>
#include <vector>

namespace {

const QString regtest_Key = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases\\Options");

class RegistryStoreTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Only a path: the file does not exist until a test or a store writes it.
    QString file() const { return dir.file(QStringLiteral("registry")); }
};

TEST_F(RegistryStoreTest, RoundTripsAllTypesAcrossAReload)
{
    // The length is given because the first byte is zero, which would otherwise end the literal at
    // once. The line break, quote and backslash are characters the text file uses itself.
    const QByteArray bytes("\x00\x01\xff\n\"\\", 6);
    const QString awkward = QStringLiteral("line1\r\nline2\t\"quoted\" back\\slash \u00e9\u4e2d \x01");
    {
        // The block ends the first store before the second is opened, so what is read below can
        // come from the file alone.
        RegistryStore s(file());
        s.writeString(regtest_Key, QStringLiteral("lastdirectory"), awkward);
        // The empty name is the default value of the key. It counts as a value like the others,
        // hence seven names below.
        s.writeString(regtest_Key, QString(), QStringLiteral("default value"));
        s.writeInteger(regtest_Key, QStringLiteral("gridsize"), 30);
        s.writeInteger(regtest_Key, QStringLiteral("negative"), INT_MIN);
        s.writeInteger(regtest_Key, QStringLiteral("max"), INT_MAX);
        s.writeBinary(regtest_Key, QStringLiteral("blob"), bytes);
        s.writeBinary(regtest_Key, QStringLiteral("empty blob"), QByteArray());
        // The name holds a percent sign, a closing bracket and a line break, which would break the
        // bracketed key line if they were written as they are.
        s.createKey(QStringLiteral("SOFTWARE\\Empty%Key]\\Child\n"));
    }
    RegistryStore s(file());
    EXPECT_EQ(s.readString(regtest_Key, QStringLiteral("lastdirectory")), awkward);
    EXPECT_EQ(s.readString(regtest_Key, QString()), QStringLiteral("default value"));
    EXPECT_EQ(s.readInteger(regtest_Key, QStringLiteral("gridsize")), 30);
    EXPECT_EQ(s.readInteger(regtest_Key, QStringLiteral("negative")), INT_MIN);
    EXPECT_EQ(s.readInteger(regtest_Key, QStringLiteral("max")), INT_MAX);
    EXPECT_EQ(s.readBinary(regtest_Key, QStringLiteral("blob")), bytes);
    EXPECT_EQ(s.readBinary(regtest_Key, QStringLiteral("empty blob")), QByteArray());
    EXPECT_TRUE(s.keyExists(QStringLiteral("SOFTWARE\\Empty%Key]\\Child\n")));
    // Direct children alone are listed: "Child" is missing although it was created in the same
    // call as its parent.
    EXPECT_EQ(s.subKeys(QStringLiteral("SOFTWARE")),
              QStringList({QStringLiteral("Brennholt"), QStringLiteral("Empty%Key]")}));
    EXPECT_EQ(s.valueNames(regtest_Key).size(), 7);
    // Readable and writable for the owner and nobody else. Qt reports the rights of the current
    // user beside those of the owner, so both pairs of flags are expected.
    EXPECT_EQ(QFile::permissions(file()), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                              | QFileDevice::WriteUser);
}

// Values are not converted: the text "12" is not readable as the number 12, nor the other way
// round.
TEST_F(RegistryStoreTest, ReadingAnotherTypeOrAMissingValueRaises)
{
    RegistryStore s(file());
    s.writeString(regtest_Key, QStringLiteral("text"), QStringLiteral("12"));
    s.writeInteger(regtest_Key, QStringLiteral("number"), 12);
    s.writeBinary(regtest_Key, QStringLiteral("bytes"), QByteArray("12"));
    EXPECT_THROW(s.readInteger(regtest_Key, QStringLiteral("text")), ERegistryError);
    EXPECT_THROW(s.readBinary(regtest_Key, QStringLiteral("text")), ERegistryError);
    EXPECT_THROW(s.readString(regtest_Key, QStringLiteral("number")), ERegistryError);
    EXPECT_THROW(s.readString(regtest_Key, QStringLiteral("bytes")), ERegistryError);
    // The try form forgives a missing value, not a wrong type. A caller that uses it still has to
    // expect ERegistryError.
    EXPECT_THROW(s.tryReadInteger(regtest_Key, QStringLiteral("bytes")), ERegistryError);
    EXPECT_THROW(s.readString(regtest_Key, QStringLiteral("absent")), ERegistryError);
    EXPECT_FALSE(s.tryReadString(regtest_Key, QStringLiteral("absent")).has_value());
    // Writing another type replaces the value.
    s.writeInteger(regtest_Key, QStringLiteral("text"), 5);
    EXPECT_EQ(s.readInteger(regtest_Key, QStringLiteral("text")), 5);
}

// Lookups ignore case while listings show the spelling of the first write. Writing "lastdirectory"
// over "LastDirectory" changes the value from "a" to "b" and leaves the name as it was.
TEST_F(RegistryStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    RegistryStore s(file());
    // The closing backslash is ignored, so this is the same key as the one in the next line.
    s.writeString(QStringLiteral("Software\\MyKey\\"), QStringLiteral("LastDirectory"), QStringLiteral("a"));
    s.writeString(QStringLiteral("SOFTWARE\\mykey"), QStringLiteral("lastdirectory"), QStringLiteral("b"));
    EXPECT_EQ(s.readString(QStringLiteral("software\\MYKEY"), QStringLiteral("LASTDIRECTORY")), QStringLiteral("b"));
    // An empty path stands for the root, whose children are the top keys.
    EXPECT_EQ(s.subKeys(QString()), QStringList(QStringLiteral("Software")));
    EXPECT_EQ(s.subKeys(QStringLiteral("software")), QStringList(QStringLiteral("MyKey")));
    EXPECT_EQ(s.valueNames(QStringLiteral("software\\mykey")), QStringList(QStringLiteral("LastDirectory")));
    EXPECT_TRUE(s.deleteValue(QStringLiteral("SOFTWARE\\MYKEY"), QStringLiteral("lastDIRECTORY")));
    EXPECT_FALSE(s.valueExists(QStringLiteral("Software\\MyKey"), QStringLiteral("LastDirectory")));
    // The key outlived its last value and has to be deleted by itself. Its parent stays, and
    // deleting it a second time returns false.
    EXPECT_TRUE(s.deleteKey(QStringLiteral("SOFTWARE\\MYKEY")));
    EXPECT_FALSE(s.keyExists(QStringLiteral("Software\\MyKey")));
    EXPECT_TRUE(s.keyExists(QStringLiteral("Software")));
    EXPECT_FALSE(s.deleteKey(QStringLiteral("Software\\MyKey")));
}

TEST_F(RegistryStoreTest, SeesAndKeepsTheWritesOfAnotherStoreOnTheSameFile)
{
    RegistryStore a(file());
    RegistryStore b(file());
    a.writeInteger(regtest_Key, QStringLiteral("one"), 1);
    // b was opened before this value was written, so it must look at the file again instead of
    // relying on what it had.
    EXPECT_EQ(b.readInteger(regtest_Key, QStringLiteral("one")), 1);
    b.writeInteger(regtest_Key, QStringLiteral("two"), 2);
    a.writeInteger(regtest_Key, QStringLiteral("three"), 3); // must not drop "two"
    RegistryStore c(file());
    // Names come in the order they were first written; sorted by letter, "three" would stand
    // before "two".
    EXPECT_EQ(c.valueNames(regtest_Key),
              QStringList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(RegistryStoreTest, IncrementCountsAndWraps)
{
    RegistryStore a(file());
    RegistryStore b(file());
    const QString key = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases");
    // A missing value counts as 0, so the first increment returns 1 and creates key and value.
    EXPECT_EQ(a.incrementInteger(key, QStringLiteral("sessionscounter"), 61000), 1);
    EXPECT_EQ(b.incrementInteger(key, QStringLiteral("sessionscounter"), 61000), 2);
    a.writeInteger(key, QStringLiteral("sessionscounter"), 61000);
    // b last returned 2 and must start from the 61000 that a wrote since. The limit itself is a
    // valid number; the step after it gives 0.
    EXPECT_EQ(b.incrementInteger(key, QStringLiteral("sessionscounter"), 61000), 0);
    a.writeString(key, QStringLiteral("text"), QStringLiteral("1"));
    // A text is refused even if it reads as a number, instead of being counted on from 1.
    EXPECT_THROW(a.incrementInteger(key, QStringLiteral("text")), ERegistryError);
    // A change that fails half-way leaves neither the file nor the cache changed.
    EXPECT_THROW(a.modifyInteger(key, QStringLiteral("fresh"),
                                 [](std::optional<int>) -> int { throw ERegistryError(QStringLiteral("no")); }),
                 ERegistryError);
    EXPECT_FALSE(a.valueExists(key, QStringLiteral("fresh")));
    // Here the key is missing as well as the value, so a failed change must not leave an empty key
    // behind.
    EXPECT_THROW(a.modifyInteger(key + QStringLiteral("\\New"), QStringLiteral("n"),
                                 [](std::optional<int>) -> int { throw ERegistryError(QStringLiteral("no")); }),
                 ERegistryError);
    EXPECT_FALSE(a.keyExists(key + QStringLiteral("\\New")));
}

TEST_F(RegistryStoreTest, DamagedFileRaisesAndIsNeverOverwritten)
{
    // Each text breaks the format in one place: no header line, a value before any key, a short
    // dword, an open string, a bad hex digit, an unknown type, an open key line, a bad percent
    // escape, binary data, and a byte that is not valid UTF-8.
    const QByteArray cases[] = {
        "not a settings file\n",
        "Tarvik registry 1\n\"value before key\"=dword:00000001\n",
        "Tarvik registry 1\n[Key]\n\"v\"=dword:1\n",
        "Tarvik registry 1\n[Key]\n\"v\"=\"unterminated\n",
        "Tarvik registry 1\n[Key]\n\"v\"=hex:0g\n",
        "Tarvik registry 1\n[Key]\n\"v\"=float:1.0\n",
        "Tarvik registry 1\n[Key\n",
        "Tarvik registry 1\n[Key\\%zz]\n",
        QByteArray("\x00\xff\x13garbage", 10),
        "Tarvik registry 1\n[Key\xff]\n",
    };
    for (const QByteArray& bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        // Replaces the good file that the previous pass left under the same name.
        testsupport::writeBytes(file(), bad);
        // Opening does not fail; the error comes with the first access.
        RegistryStore s(file());
        EXPECT_THROW(s.readString(regtest_Key, QStringLiteral("x")), ERegistryError);
        // Writing has to load the file first and so fails as well. Without that, a store that took
        // the damaged file for an empty one would replace it and lose its contents.
        EXPECT_THROW(s.writeString(regtest_Key, QStringLiteral("x"), QStringLiteral("y")), ERegistryError);
        EXPECT_THROW(s.incrementInteger(regtest_Key, QStringLiteral("n")), ERegistryError);
        // Caught by hand because the message is checked too: it must name the file, so that the
        // user can find it.
        try {
            s.keyExists(regtest_Key);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryError& e) {
            EXPECT_TRUE(e.message().contains(file())) << e.message().toStdString();
        }
        EXPECT_EQ(testsupport::readBytes(file()), bad);
        // Returns the new path of the damaged file, which keeps its bytes. The same store object
        // then works on as an empty one, without being opened again.
        const QString aside = s.setDamagedFileAside();
        EXPECT_EQ(testsupport::readBytes(aside), bad);
        EXPECT_FALSE(s.keyExists(regtest_Key));
        s.writeInteger(regtest_Key, QStringLiteral("n"), 1);
        EXPECT_EQ(s.readInteger(regtest_Key, QStringLiteral("n")), 1);
        // The next pass sets its own file aside, so this one is cleared away first.
        QFile::remove(aside);
    }
}

TEST_F(RegistryStoreTest, EmptyOrMissingFileIsAnEmptyStore)
{
    RegistryStore missing(file());
    EXPECT_FALSE(missing.keyExists(QStringLiteral("SOFTWARE")));
    EXPECT_FALSE(QFile::exists(file())); // reading never creates the file
    // A file of no bytes is accepted although it lacks the header line, and there is nothing to
    // set aside, so the returned path is empty.
    testsupport::writeBytes(file(), QByteArray());
    RegistryStore empty(file());
    EXPECT_TRUE(empty.subKeys(QString()).isEmpty());
    EXPECT_EQ(empty.setDamagedFileAside(), QString());
}

TEST_F(RegistryStoreTest, OpenedKeyCreatesTheKeyAndReadsFlags)
{
    RegistryStore s(file());
    // Creates the key in the constructor, before any value is written. With false as third
    // argument, as below, a missing key stays missing.
    RegistryKey key(s, QStringLiteral("SOFTWARE\\Brennholt\\Forms\\FormEntity"));
    EXPECT_TRUE(s.keyExists(QStringLiteral("software\\brennholt\\forms\\formentity")));
    key.writeBool(QStringLiteral("snaptogrid"), true);
    EXPECT_TRUE(key.readBool(QStringLiteral("snaptogrid")));
    RegistryKey noCreate(s, QStringLiteral("SOFTWARE\\Other"), false);
    EXPECT_FALSE(s.keyExists(QStringLiteral("SOFTWARE\\Other")));
}

TEST_F(RegistryStoreTest, ConcurrentIncrementsNeverHandOutTheSameNumber)
{
    constexpr int threads = 4, rounds = 25;
    // Sized before the threads start, so the outer vector does not move, and a thread appends to
    // its own inner vector alone; no lock is needed.
    std::vector<std::vector<int>> got(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            RegistryStore own(file()); // as another program would: its own cache on the same file
            for (int i = 0; i < rounds; ++i) {
                got[t].push_back(own.incrementInteger(regtest_Key, QStringLiteral("counter")));
                // A second kind of write between the increments: a store saving from an old cache
                // would put back an older counter or drop another thread's value.
                own.writeInteger(regtest_Key, QStringLiteral("thread%1").arg(t), i);
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // A set keeps a number once, so it holds 4 * 25 = 100 entries only if no number was handed out
    // twice.
    std::set<int> all;
    for (const auto& g : got)
        all.insert(g.begin(), g.end());
    EXPECT_EQ(all.size(), size_t(threads * rounds));
    RegistryStore check(file());
    // The final count shows that no increment was lost; the last value a thread wrote is its last
    // round, 24.
    EXPECT_EQ(check.readInteger(regtest_Key, QStringLiteral("counter")), threads * rounds);
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(check.readInteger(regtest_Key, QStringLiteral("thread%1").arg(t)), rounds - 1);
}

// Run by the next test in child processes: increments a counter in the given file.
TEST(RegistryStoreChild, Increment)
{
    // The path arrives through the environment. In an ordinary run it is not set, and the test
    // skips itself.
    const QString file = qEnvironmentVariable("TARVIK_REGTEST_FILE");
    if (file.isEmpty())
        GTEST_SKIP() << "run by ProcessesShareTheFile";
    RegistryStore store(file);
    for (int i = 0; i < 30; ++i)
        store.incrementInteger(regtest_Key, QStringLiteral("counter"));
}

TEST_F(RegistryStoreTest, ProcessesShareTheFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in a copy of the environment, so this process does not see the variable and its own
    // Increment test still skips.
    env.insert(QStringLiteral("TARVIK_REGTEST_FILE"), file());
    std::vector<std::unique_ptr<QProcess>> children;
    // All children are started before the first one is waited for, so that their increments can
    // overlap.
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        // Starts this same test program again, with a filter that picks the one child test.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=RegistryStoreChild.Increment")});
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        ASSERT_TRUE(p->waitForFinished(60000));
        // Google Test ends with a code other than 0 if a check failed or an exception escaped, so
        // an error in a child shows up here with its output.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    RegistryStore store(file());
    // Three children with 30 increments each make 90; a smaller number would mean that one process
    // overwrote another's count.
    EXPECT_EQ(store.readInteger(regtest_Key, QStringLiteral("counter")), 90);
}

// Asks for the name and the address alone and writes no value, since this is the store of the user
// who runs the tests.
TEST(RegistryStoreInstance, UsesTheUsersConfigFolder)
{
    EXPECT_TRUE(RegistryStore::instance().fileName().endsWith(
        QStringLiteral("/Brennholt/Tarvik for Databases/registry")));
    EXPECT_EQ(&RegistryStore::instance(), &RegistryStore::instance());
}

} // namespace
