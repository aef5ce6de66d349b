/*
 * Runs the file helpers, registry routines and file associations on real files and keys, and
 * compares the exact bytes, names and orders that result. Functions on names are checked with
 * tables of strings, those on files inside a temporary folder per test. Questions to the user and
 * external commands are caught by replacements that are installed globally, record what they
 * receive and are taken out again in a destructor. The registry store and the user data folder
 * outlast a single test, so those fixtures work under a random key or clear their folders first.
 */
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <limits>

namespace {


// Each test gets its own folder, so names such as t.txt can be reused and a listing holds only
// what that test created.
class FileUtilsTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString path(const QString& name) const { return dir.file(name); }
    // The final slash matters to relative(), which cuts this prefix off: with it "sub1/x.xml"
    // remains, without it "/sub1/x.xml".
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    void touch(const QString& name, const QByteArray& data = "x") const
    {
        // Parent folders are created first, so a test can touch "sub1/deep/y.xml" directly.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        testsupport::writeBytes(path(name), data);
    }
    QStringList relative(const QStringList& list) const
    {
        QStringList out;
        // Entries outside the folder pass through unchanged, which lets a test follow an entry
        // such as "kept" that it put into the list itself.
        for (const QString& p : list)
            out << (p.startsWith(folder()) ? p.mid(folder().size()) : p);
        return out;
    }
};

// Answers AskYesNo with a fixed answer and counts the questions.
class fileutiltest_Answer : public TUserServices {
public:
    // Installs itself for the whole process and the destructor sets the services to null, not to
    // an earlier object. Keep only one alive at a time; the braces in the tests see to that.
    explicit fileutiltest_Answer(bool yes) : m_yes(yes) { SetUserServices(this); }
    ~fileutiltest_Answer() override { SetUserServices(nullptr); }
    bool AskYesNo(const QString& question) override
    {
        questions << question;
        return m_yes;
    }
    QStringList questions;
private:
    bool m_yes;
};

// --- names and folders --------------------------------------------------------------

TEST(FileNames, PathPieces)
{
    struct Case { const char* path; const char* nameNoExt; const char* folder; };
    // Only the last extension is cut, so "archive.tar.gz" leaves "archive.tar", and a dot in a
    // folder name is no extension. The folder keeps its final slash and is empty when the path has
    // none.
    const Case cases[] = {
        {"/home/ann/Shop.tvk", "Shop", "/home/ann/"},
        {"/home/ann/archive.tar.gz", "archive.tar", "/home/ann/"},
        {"/home/a.b/noext", "noext", "/home/a.b/"},
        {"plain.txt", "plain", ""},
        {"/", "", "/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileNameWithoutExt(QString::fromUtf8(c.path)), QString::fromUtf8(c.nameNoExt));
        EXPECT_EQ(ExtractFolderWithBackslash(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder));
    }
}

TEST(FileNames, HasFileExtIgnoresCaseOfAToZOnly)
{
    struct Case { QString file, ext; bool expected; };
    // The whole last extension must match, so ".tvkproj" is not ".tvk", and dots in folder names
    // do not count. An empty extension matches a file without one. Accented letters are compared
    // exactly.
    const Case cases[] = {
        {QStringLiteral("/w/Shop.TVK"), QStringLiteral(".tvk"), true},
        {QStringLiteral("/w/Shop.tvkproj"), QStringLiteral(".tvk"), false},
        {QStringLiteral("/w.tvk/Shop"), QStringLiteral(".tvk"), false},
        {QStringLiteral("/w/Shop"), QString(), true},
        {QStringLiteral("/w/x.\u00e9"), QStringLiteral(".\u00c9"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasFileExt(c.file, c.ext), c.expected) << c.file.toStdString() << " " << c.ext.toStdString();
}

TEST(FileNames, SplitProjectFileName)
{
    struct Case { const char* file; const char* ext; const char* name; const char* location; };
    // For the given extension one folder named like the project, in either case, is taken off the
    // location: "/Shop/Shop/Shop.tvkproj" gives "/Shop/". With another extension the folder of the
    // file is the location. A folder of a different name stays and comes back without a final
    // slash, as "/Work/Other".
    const Case cases[] = {
        {"/Work/Shop/Shop.tvkproj", ".tvkproj", "Shop", "/Work/"},
        {"/Work/shop/Shop.TVKPROJ", ".tvkproj", "Shop", "/Work/"},
        {"/Shop/Shop/Shop.tvkproj", ".tvkproj", "Shop", "/Shop/"},
        {"/Work/Shop.tvk", ".tvkproj", "Shop", "/Work/"},
        {"/Work/Other/Shop.tvkproj", ".tvkproj", "Shop", "/Work/Other"},
        {"/Shop.tvkproj", ".tvkproj", "Shop", "/"},
        {"Shop/Shop.tvkproj", ".tvkproj", "Shop", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString name, location;
        SplitProjectFileName(QString::fromUtf8(c.file), QString::fromUtf8(c.ext), name, location);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(location, QString::fromUtf8(c.location));
    }
}

TEST(FileNames, MakeProjectFileName)
{
    // The last argument chooses the form: true uses the first extension and adds a folder named
    // like the project, false uses the second and adds none. Extensions are put in lower case, and
    // a slash is added to the location only where it is missing.
    EXPECT_EQ(MakeProjectFileName(QStringLiteral("Shop"), QStringLiteral("/Work"), QStringLiteral(".TVKPROJ"),
                                  QStringLiteral(".tvk"), true),
              QStringLiteral("/Work/Shop/Shop.tvkproj"));
    EXPECT_EQ(MakeProjectFileName(QStringLiteral("Shop"), QStringLiteral("/Work/"), QStringLiteral(".tvkproj"),
                                  QStringLiteral(".TVK"), false),
              QStringLiteral("/Work/Shop.tvk"));
    // What SplitProjectFileName takes apart, MakeProjectFileName puts together; a
    // folder-based project outside a folder of its name gets such a folder.
    struct Case { const char* file; const char* made; };
    const Case cases[] = {
        {"/Work/Shop/Shop.tvkproj", "/Work/Shop/Shop.tvkproj"},
        {"/Work/Shop.tvk", "/Work/Shop.tvk"},
        {"/Work/Other/Shop.tvkproj", "/Work/Other/Shop/Shop.tvkproj"},
    };
    for (const Case& c : cases) {
        QString name, location;
        const QString f = QString::fromUtf8(c.file);
        SplitProjectFileName(f, QStringLiteral(".tvkproj"), name, location);
        // The form is taken from the file's own extension, so the .tvk row stays without a project
        // folder.
        EXPECT_EQ(MakeProjectFileName(name, location, QStringLiteral(".tvkproj"), QStringLiteral(".tvk"),
                                      HasFileExt(f, QStringLiteral(".tvkproj"))),
                  QString::fromUtf8(c.made));
    }
}

TEST_F(FileUtilsTest, NumberedNamesSkipWhateverExists)
{
    // Numbers start at 1, and the folder may be given with or without its final slash.
    EXPECT_EQ(MakeNumberedFileName(dir.path(), QStringLiteral("log"), QStringLiteral(".txt")), path("log1.txt"));
    touch(QStringLiteral("log1.txt"));
    EXPECT_EQ(MakeNumberedFileName(folder(), QStringLiteral("log"), QStringLiteral(".txt")), path("log2.txt"));
    QDir().mkdir(path("log2.txt")); // a folder of that name is taken too
    QFile::link(path("nowhere"), path("log3.txt")); // and so is a dangling link
    // QFile::exists follows links and reports a dangling one as absent, so that test alone would
    // offer log3.txt, and writing there would create the link's target instead.
    EXPECT_EQ(MakeNumberedFileName(dir.path(), QStringLiteral("log"), QStringLiteral(".txt")), path("log4.txt"));
    // The extension is part of the compared name: log1.txt exists, yet log1 is still free.
    EXPECT_EQ(MakeNumberedFolderName(dir.path(), QStringLiteral("log")), path("log1"));
    QDir().mkdir(path("log1"));
    EXPECT_EQ(MakeNumberedFolderName(dir.path(), QStringLiteral("log")), path("log2"));
    // An empty folder gives a bare name without a leading slash. It is looked up in the current
    // directory, hence the unlikely prefix.
    EXPECT_EQ(MakeNumberedFileName(QString(), QStringLiteral("zz-no-such-file-"), QStringLiteral(".txt")),
              QStringLiteral("zz-no-such-file-1.txt"));
}

TEST(Folders, UserAndProgramFolders)
{
    // The two checks together demand exactly one slash at the end.
    EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
    EXPECT_FALSE(GetTempFolder().endsWith(QStringLiteral("//")));
    EXPECT_TRUE(GetLocalAppDataFolder().endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetLocalAppDataFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/'));
    // A number without a folder gives an empty string rather than an error. Results of this
    // function carry no added slash, unlike those of GetLocalAppDataFolder.
    EXPECT_EQ(GetSpecialFolder(12345), QString());
    EXPECT_EQ(GetSpecialFolder(28), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));

    const QString docs = GetMyDocumentsFolder();
    EXPECT_FALSE(docs.endsWith(QLatin1Char('/')));
    // Only a bare file name is moved into the documents folder. A name with any slash in it, even
    // a relative one, and a blank name come back unchanged.
    EXPECT_EQ(MakeDocumentsPath(QStringLiteral("model.tvk")), docs + QStringLiteral("/model.tvk"));
    EXPECT_EQ(MakeDocumentsPath(QStringLiteral("/tmp/model.tvk")), QStringLiteral("/tmp/model.tvk"));
    EXPECT_EQ(MakeDocumentsPath(QStringLiteral("sub/model.tvk")), QStringLiteral("sub/model.tvk"));
    EXPECT_EQ(MakeDocumentsPath(QStringLiteral("  ")), QStringLiteral("  "));

    EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // The folder set here holds for the whole process. The empty string brings back the program's
    // own folder, and leaving that out would change GetAppFolder for tests that run later.
    SetAppFolder(QStringLiteral("/opt/tarvik"));
    EXPECT_EQ(GetAppFolder(), QStringLiteral("/opt/tarvik/"));
    SetAppFolder(QString());
    EXPECT_EQ(GetAppFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

// --- whole files -----------------------------------------------------------------------

TEST_F(FileUtilsTest, LoadTextFileEndsEveryLineWithCrLf)
{
    struct Case { QByteArray bytes; QString text; };
    // CR, LF and CR LF each count as one break, and a missing last one is added, except for an
    // empty file. LF followed by CR is two breaks, so "a\n\rb" has an empty line in the middle. A
    // lone byte E9 is read as Latin-1, while a byte order mark selects UTF-8 and is not part of
    // the text.
    const Case cases[] = {
        {"", QString()},
        {"one", QStringLiteral("one\r\n")},
        {"one\n", QStringLiteral("one\r\n")},
        {"one\ntwo", QStringLiteral("one\r\ntwo\r\n")},
        {"one\rtwo\r\nthree\n", QStringLiteral("one\r\ntwo\r\nthree\r\n")},
        {"a\n\rb", QStringLiteral("a\r\n\r\nb\r\n")},
        {"\n\n", QStringLiteral("\r\n\r\n")},
        {"caf\xe9", QStringLiteral("caf\u00e9\r\n")},
        {"\xef\xbb\xbf\xe4\xb8\xad\n", QStringLiteral("\u4e2d\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        testsupport::writeBytes(path("t.txt"), c.bytes);
        EXPECT_EQ(LoadTextFile(path("t.txt")), c.text);
    }
    // A missing file reads as empty text, but something that exists and cannot be read throws.
    EXPECT_EQ(LoadTextFile(path("missing.txt")), QString());
    EXPECT_THROW(LoadTextFile(dir.path()), EFileError); // a folder cannot be read as a file
}

TEST_F(FileUtilsTest, LoadTextFileExactKeepsEveryLineBreak)
{
    struct Case { QByteArray bytes; QString text; };
    // Bytes are decoded as in LoadTextFile, but no break is changed and none is added at the end.
    const Case cases[] = {
        {"", QString()},
        {"one", QStringLiteral("one")},
        {"a\nb\rc\r\nd\n\r", QStringLiteral("a\nb\rc\r\nd\n\r")},
        {"caf\xe9\n", QStringLiteral("caf\u00e9\n")},
        {"\xef\xbb\xbf\xe4\xb8\xad\n", QStringLiteral("\u4e2d\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        testsupport::writeBytes(path("t.txt"), c.bytes);
        EXPECT_EQ(LoadTextFileExact(path("t.txt")), c.text);
    }
    EXPECT_EQ(LoadTextFileExact(path("missing.txt")), QString());
}

TEST_F(FileUtilsTest, WriteTextFileOnlyIfChangedKeepsTheFileUntouched)
{
    const QString f = path("entity.xml");
    QStringList list;
    // With the third argument true the file is compared first and written only if it would differ.
    // The text itself lacks the final CR LF, which is added before comparing and writing.
    WriteTextFile(QStringLiteral("<A>1</A>"), f, true, &list);
    EXPECT_EQ(testsupport::readBytes(f), QByteArray("<A>1</A>\r\n"));
    // The time is set back an hour because a rewrite within the same clock tick would otherwise go
    // unnoticed. The inner block closes the file before it is written again.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    WriteTextFile(QStringLiteral("<A>1</A>"), f, true, &list);
    EXPECT_EQ(QFileInfo(f).lastModified(), old);
    WriteTextFile(QStringLiteral("<A>2</A>"), f, true, &list);
    EXPECT_EQ(testsupport::readBytes(f), QByteArray("<A>2</A>\r\n"));
    EXPECT_NE(QFileInfo(f).lastModified(), old);
    WriteTextFile(QStringLiteral("<A>2</A>"), f, false, nullptr);
    // The list receives the name on every call that passes it, even the second, which wrote
    // nothing: three such calls give three entries. The fourth passes null and adds none.
    EXPECT_EQ(list, QStringList({f, f, f}));

    // Latin-1 on disk; text Latin-1 cannot hold is kept whole.
    WriteTextFile(QStringLiteral("caf\u00e9"), f);
    EXPECT_EQ(testsupport::readBytes(f), QByteArray("caf\xe9\r\n"));
    WriteTextFile(QStringLiteral("\u4e2d\u00e9"), f);
    // Compared by loading and not by bytes, so the test does not fix the encoding chosen on disk,
    // only that both characters survive.
    EXPECT_EQ(LoadTextFile(f), QStringLiteral("\u4e2d\u00e9\r\n"));

    // Missing folders are not created.
    EXPECT_THROW(WriteTextFile(QStringLiteral("x"), path("no/such/folder/f.txt")), EFileError);
}

TEST_F(FileUtilsTest, CopyTextFileAndEmptyFile)
{
    // This is a copy by lines and not by bytes: all breaks become CR LF and a last one is added.
    testsupport::writeBytes(path("a.txt"), "one\ntwo\rthree");
    CopyTextFile(path("a.txt"), path("b.txt"));
    EXPECT_EQ(testsupport::readBytes(path("b.txt")), QByteArray("one\r\ntwo\r\nthree\r\n"));
    EXPECT_THROW(CopyTextFile(path("missing.txt"), path("c.txt")), EFileError);
    // A missing source must be noticed before the destination is created.
    EXPECT_FALSE(QFile::exists(path("c.txt")));
    // b.txt still has the copied text here, so this also shows that an existing file is emptied.
    CreateEmptyFile(path("b.txt"));
    EXPECT_TRUE(QFile::exists(path("b.txt")));
    EXPECT_EQ(QFileInfo(path("b.txt")).size(), 0);
}

TEST_F(FileUtilsTest, CopyFileAsk)
{
    testsupport::writeBytes(path("src"), "source bytes");
    testsupport::writeBytes(path("dst"), "old");
    // An existing destination does not hide the missing source, and the message names the source
    // path.
    try {
        CopyFileAsk(path("missing"), path("dst"), false);
        ADD_FAILURE();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Source file %1 does not exist.").arg(path("missing")));
    }
    {
        // Answering no makes the call return false and leaves the destination as it was.
        fileutiltest_Answer no(false);
        EXPECT_FALSE(CopyFileAsk(path("src"), path("dst"), true));
        EXPECT_EQ(testsupport::readBytes(path("dst")), QByteArray("old"));
        EXPECT_EQ(no.questions,
                  QStringList(QStringLiteral("The destination file %1 does already exist. Overwrite?").arg(path("dst"))));
        EXPECT_TRUE(CopyFileAsk(path("src"), path("new"), true)); // nothing to overwrite: no question
        EXPECT_EQ(no.questions.size(), 1);
        EXPECT_EQ(testsupport::readBytes(path("new")), QByteArray("source bytes"));
    }
    {
        fileutiltest_Answer yes(true);
        EXPECT_TRUE(CopyFileAsk(path("src"), path("dst"), true));
        EXPECT_EQ(testsupport::readBytes(path("dst")), QByteArray("source bytes"));
    }
    {
        // Would answer no, so the copy succeeds only if nothing is asked. The destination is reset
        // first because the block above already overwrote it.
        fileutiltest_Answer never(false);
        testsupport::writeBytes(path("dst"), "old");
        EXPECT_TRUE(CopyFileAsk(path("src"), path("dst"), false));
        EXPECT_EQ(testsupport::readBytes(path("dst")), QByteArray("source bytes"));
        EXPECT_TRUE(never.questions.isEmpty());
    }
    // Larger than one buffer, with every byte value.
    QByteArray big;
    // 7 and 256 have no common factor, so i * 7 cut to a byte runs through all 256 values in every
    // 256 steps, including zero, CR and LF.
    for (int i = 0; i < 200000; ++i)
        big.append(char(i * 7));
    testsupport::writeBytes(path("big"), big);
    EXPECT_TRUE(CopyFileAsk(path("big"), path("big2"), false));
    EXPECT_EQ(testsupport::readBytes(path("big2")), big);
}

TEST_F(FileUtilsTest, CopyFileAskOntoItselfKeepsTheFile)
{
    testsupport::writeBytes(path("model.tvk"), "precious");
    QDir().mkdir(path("sub"));
    QFile::link(path("model.tvk"), path("link.tvk"));
    // Four paths to one file. Comparing the strings would catch only the first, and a copy that
    // opens its destination for writing would then empty the source before reading it.
    const QString spellings[] = {
        path("model.tvk"),
        dir.path() + QStringLiteral("/sub/../model.tvk"),
        dir.path() + QStringLiteral("//./model.tvk"),
        path("link.tvk"),
    };
    for (bool ask : {false, true}) {
        for (const QString& dest : spellings) {
            SCOPED_TRACE(dest.toStdString());
            fileutiltest_Answer yes(true);
            EXPECT_THROW(CopyFileAsk(path("model.tvk"), dest, ask), EFileError);
            EXPECT_EQ(testsupport::readBytes(path("model.tvk")), QByteArray("precious"));
            // The refusal comes before the question, so even a user who would say yes is not
            // asked.
            EXPECT_TRUE(yes.questions.isEmpty());
        }
    }
    // The link must still be a link and not have been replaced by a file.
    EXPECT_TRUE(QFileInfo(path("link.tvk")).isSymLink());
}

TEST_F(FileUtilsTest, ReadFileRange)
{
    testsupport::writeBytes(path("f"), "0123456789\xe9");
    struct Case { qint64 from, to; QString text; };
    // Both offsets are inclusive and count bytes: 2 to 5 gives four characters. The file has 11
    // bytes, so an end beyond 10 is cut and a start of 11 gives nothing, as does an end before the
    // start. With the largest qint64 as the end, computing "to + 1" would overflow.
    const Case cases[] = {
        {0, 0, QStringLiteral("0")},
        {2, 5, QStringLiteral("2345")},
        {10, 9, QString()},
        {5, 1000, QStringLiteral("56789\u00e9")},
        {11, 20, QString()},
        {10, 10, QStringLiteral("\u00e9")},
        {1, std::numeric_limits<qint64>::max(), QStringLiteral("123456789\u00e9")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFileRange(path("f"), c.from, c.to), c.text) << c.from << ".." << c.to;
    try {
        ReadFileRange(path("missing"), 0, 1);
        ADD_FAILURE();
    } catch (const EFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File \"%1\" does not exist.").arg(path("missing")));
    }
    // Only a negative start is an error; a start past the end is not.
    EXPECT_THROW(ReadFileRange(path("f"), -1, 3), EFileError);
}

TEST_F(FileUtilsTest, FindTextInFile)
{
    // Filler that never holds the searched texts, with the texts at chosen offsets.
    QByteArray data(6000, '.');
    // Replaces as many bytes as it inserts, so the size stays 6000 and the other offsets remain
    // right.
    auto put = [&](qint64 at, const QByteArray& s) { data.replace(at, s.size(), s); };
    put(2045, "NEEDLE");           // straddles the first block boundary
    // The match for "aab" starts at 3001. A search that skips past the failed attempt at 3000,
    // instead of stepping on by one, would miss it.
    put(3000, "aaab");              // begins inside a partial match of "aab"
    put(4095, "XY");                // ends exactly on a boundary
    put(5990, "TAIL");              // near the end of the last, partial block
    testsupport::writeBytes(path("big"), data);
    struct Case { const char* text; qint64 start; qint64 expected; };
    // The start offset is inclusive: 2045 finds NEEDLE and 2046 does not. Two bytes last fit at
    // 5998, so a search from 5999 fails. A negative start counts as 0, and a start beyond the file
    // or an empty text gives -1.
    const Case cases[] = {
        {"NEEDLE", 0, 2045},
        {"NEEDLE", 2045, 2045},
        {"NEEDLE", 2046, -1},
        {"aab", 0, 3001},
        {"XY", 0, 4095},
        {"TAIL", 100, 5990},
        {"TAIL", 5991, -1},
        {"absent", 0, -1},
        {"", 0, -1},
        {"..", 5999, -1},
        {"..", 5998, 5998},
        {"..", 5997, 5997},
        {"NEEDLE", -5, 2045},
        {"NEEDLE", 1 << 30, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTextInFile(path("big"), QString::fromLatin1(c.text), c.start), c.expected)
            << c.text << " from " << c.start;
    EXPECT_EQ(FindTextInFile(path("missing"), QStringLiteral("x"), 0), -1);
    // The question mark is here on purpose: QString::toLatin1 may put "?" for characters it cannot
    // hold, and searching for that would wrongly report offset 1.
    testsupport::writeBytes(path("q"), "a?b\xe9");
    EXPECT_EQ(FindTextInFile(path("q"), QStringLiteral("\u4e2d"), 0), -1); // not "?"
    EXPECT_EQ(FindTextInFile(path("q"), QStringLiteral("b\u00e9"), 0), 2);
}

// --- file lists -------------------------------------------------------------------------------

TEST_F(FileUtilsTest, FileLists)
{
    touch(QStringLiteral("b.xml"));
    touch(QStringLiteral("A.XML"));
    touch(QStringLiteral("c.txt"));
    touch(QStringLiteral("noext"));
    touch(QStringLiteral(".hidden.xml"));
    touch(QStringLiteral("sub1/x.xml"));
    touch(QStringLiteral("sub1/deep/y.xml"));
    touch(QStringLiteral("Sub2/z.xml"));
    touch(QStringLiteral("Sub2/z.txt"));
    touch(QStringLiteral(".git/objects/o.xml"));
    QDir().mkdir(path("folder.xml"));
    QFile::link(path("sub1"), path("loop")); // a link to a folder is not walked

    QStringList list;
    // The mask and the order both ignore case, so A.XML is found and sorts before b.xml. Hidden
    // names and folders are listed too.
    ListFilesByMask(folder(), QStringLiteral("*.xml"), list);
    EXPECT_EQ(relative(list), QStringList({".hidden.xml", "A.XML", "b.xml", "folder.xml"}));
    list.clear();
    ListFilesByMask(folder(), QStringLiteral("*"), list);
    // With "*" even the two dot entries appear, so a caller that walks the result has to skip
    // them.
    EXPECT_TRUE(list.contains(folder() + QStringLiteral(".")));
    EXPECT_TRUE(list.contains(folder() + QStringLiteral("..")));
    list.clear();
    ListFilesOnly(folder(), QStringLiteral("*.xml"), list);
    EXPECT_EQ(relative(list), QStringList({".hidden.xml", "A.XML", "b.xml"}));
    list.clear();
    ListFilesOnly(folder(), QStringLiteral("*.*"), list); // every file, as on the original platform
    EXPECT_EQ(relative(list), QStringList({".hidden.xml", "A.XML", "b.xml", "c.txt", "noext"}));
    // Listing functions append and do not clear, which is why the list is emptied between the
    // other calls.
    list = QStringList(QStringLiteral("kept"));
    ListFilesOnly(folder(), QStringLiteral("?.txt"), list);
    EXPECT_EQ(relative(list), QStringList({"kept", "c.txt"}));

    list.clear();
    ListSubfolders(dir.path(), list);
    // Subfolders end with a slash. The link to a folder is listed here, but the hidden .git is
    // not.
    EXPECT_EQ(relative(list), QStringList({"folder.xml/", "loop/", "sub1/", "Sub2/"}));

    list.clear();
    ListFilesRecursive(dir.path(), QStringLiteral("*.xml"), list);
    EXPECT_EQ(relative(list), QStringList({"sub1/deep/y.xml", "sub1/x.xml", "Sub2/z.xml", ".hidden.xml", "A.XML", "b.xml"}));
    EXPECT_EQ(CountFilesRecursive(dir.path(), QStringLiteral("*.xml")), 6);
    // An empty folder name counts nothing instead of walking the current directory.
    EXPECT_EQ(CountFilesRecursive(QString(), QStringLiteral("*")), 0);
    EXPECT_EQ(CountFilesRecursive(path("missing"), QStringLiteral("*")), 0);
}

TEST_F(FileUtilsTest, DeleteFilesAndDeleteFilesNotIn)
{
    for (const char* n : {"a.xml", "b.xml", "C.xml", "keep.xml"})
        touch(QString::fromLatin1(n));
    QDir().mkdir(path("folder"));
    // Missing names and folders are passed over without an error, and the remaining names are
    // still handled.
    DeleteFiles({path("a.xml"), path("missing.xml"), path("folder")});
    EXPECT_FALSE(QFile::exists(path("a.xml")));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());

    // A file renamed only in case is a different file here: the old one goes.
    touch(QStringLiteral("c.xml"));
    // The first list holds the candidates and the second the names to keep. The folder is a
    // candidate that nothing keeps, and it still stays.
    DeleteFilesNotIn({path("b.xml"), path("C.xml"), path("keep.xml"), path("folder")},
                     {path("keep.xml"), path("c.xml")});
    EXPECT_FALSE(QFile::exists(path("b.xml")));
    EXPECT_FALSE(QFile::exists(path("C.xml")));
    EXPECT_TRUE(QFile::exists(path("c.xml")));
    EXPECT_TRUE(QFile::exists(path("keep.xml")));
    EXPECT_TRUE(QFileInfo(path("folder")).isDir());
    touch(QStringLiteral("D.xml"));
    // With case ignored, d.xml in the second list is enough to keep D.xml.
    DeleteFilesNotIn({path("D.xml")}, {path("d.xml")}, Qt::CaseInsensitive);
    EXPECT_TRUE(QFile::exists(path("D.xml")));
}

// --- registry -----------------------------------------------------------------------------------

class RegistryRoutinesTest : public ::testing::Test {
protected:
    // A key of its own under the shared test-mode store, removed afterwards.
    const QString key = QStringLiteral("SOFTWARE\\Brennholt\\TarvikTests\\")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Also runs after a failed ASSERT, because gtest destroys the fixture either way.
    ~RegistryRoutinesTest() override { RegistryStore::instance().deleteKey(key); }
};

TEST_F(RegistryRoutinesTest, ReadsGiveTheDefaultAndLeaveTheKeyBehind)
{
    // Reading has a side effect: the missing key is created, though without any value. The checks
    // below also show that a trailing backslash names the same key.
    EXPECT_EQ(ReadRegString(key + QStringLiteral("\\Options"), QStringLiteral("absent"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_TRUE(RegistryStore::instance().keyExists(key + QStringLiteral("\\Options\\")));
    EXPECT_TRUE(RegistryStore::instance().valueNames(key + QStringLiteral("\\Options")).isEmpty());
    EXPECT_EQ(ReadRegInteger(key, QStringLiteral("absent"), 42), 42);

    WriteRegString(key + QStringLiteral("\\"), QStringLiteral("Name"), QStringLiteral("value"));
    WriteRegInteger(key, QStringLiteral("Count"), -7);
    // Value names ignore case: "Name" is read back as "name".
    EXPECT_EQ(ReadRegString(key, QStringLiteral("name"), QString()), QStringLiteral("value"));
    EXPECT_EQ(ReadRegInteger(key, QStringLiteral("COUNT"), 0), -7);
    // The default is only for a missing value. One of the other type throws, in both directions.
    EXPECT_THROW(ReadRegInteger(key, QStringLiteral("Name"), 0), ERegistryError);
    EXPECT_THROW(ReadRegString(key, QStringLiteral("Count"), QString()), ERegistryError);

    RegistryKey reg(RegistryStore::instance(), key);
    EXPECT_EQ(ReadRegStringDef(reg, QStringLiteral("Name"), QString()), QStringLiteral("value"));
    EXPECT_EQ(ReadRegIntegerDef(reg, QStringLiteral("none"), 3), 3);
    // Any integer but zero is true, here -7. A missing value gives the default.
    EXPECT_TRUE(ReadRegBoolDef(reg, QStringLiteral("Count"), false));
    EXPECT_TRUE(ReadRegBoolDef(reg, QStringLiteral("none"), true));
    // Written by key path while reg is already open, and still seen through reg.
    WriteRegInteger(key, QStringLiteral("Off"), 0);
    EXPECT_FALSE(ReadRegBoolDef(reg, QStringLiteral("off"), true));
    EXPECT_THROW(ReadRegBoolDef(reg, QStringLiteral("Name"), true), ERegistryError);
}

TEST_F(RegistryRoutinesTest, HasAppVersionChanged)
{
    // With nothing stored yet, a real version number counts as changed but an empty one does not.
    EXPECT_TRUE(HasAppVersionChanged(key, QStringLiteral("14.4.1")));
    EXPECT_FALSE(HasAppVersionChanged(key, QString()));
    WriteRegString(key, QStringLiteral("appversionnumber"), QStringLiteral("14.4.1"));
    EXPECT_FALSE(HasAppVersionChanged(key, QStringLiteral("14.4.1")));
    EXPECT_TRUE(HasAppVersionChanged(key, QStringLiteral("14.4.2")));
    // Replaces the stored text by an integer, so reading it as a string fails. That must not look
    // like a new version.
    WriteRegInteger(key, QStringLiteral("appversionnumber"), 14);
    EXPECT_FALSE(HasAppVersionChanged(key, QStringLiteral("14.4.2"))); // a registry error gives false
}

// --- file associations -----------------------------------------------------------------------------

class FileAssociationTest : public ::testing::Test {
protected:
    FileAssociationTest()
    {
        // Catches the commands so that no real program is started. Arguments are joined with a
        // bar, so a command with one argument shows none.
        SetAssociationCommandRunner([this](const QString& program, const QStringList& args) {
            commands << program + QLatin1Char(' ') + args.join(QLatin1Char('|'));
        });
        // Files left by an earlier test would count as unchanged and suppress the expected
        // commands. Both folders are deleted whole, and dataHome is the user's real data folder
        // unless QStandardPaths is in test mode, so that mode must be on before this runs.
        QDir(dataHome + QStringLiteral("/mime/packages")).removeRecursively();
        QDir(dataHome + QStringLiteral("/applications")).removeRecursively();
    }
    // Lets go of the lambda, which holds a pointer to this fixture and must not be called once it
    // is gone.
    ~FileAssociationTest() override { SetAssociationCommandRunner({}); }
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList commands;
};

TEST_F(FileAssociationTest, WritesMimeTypeAndDesktopEntryForTheCurrentUser)
{
    // The description gives the MIME type and both file names: it is put in lower case and its
    // spaces become hyphens.
    RegisterFileAssociation(QStringLiteral(".tvk"), QStringLiteral("Tarvik Project File"));
    RegisterFileAssociation(QStringLiteral(".tvkproj"), QStringLiteral("Tarvik Folder Based Project"));
    EXPECT_EQ(FileAssociationMimeType(QStringLiteral("Tarvik Project File")),
              QStringLiteral("application/x-tarvik-project-file"));

    const QString mime = QString::fromUtf8(testsupport::readBytes(dataHome + QStringLiteral("/mime/packages/tarvik-project-file.xml")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<mime-type type=\"application/x-tarvik-project-file\">")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.tvk\"/>")));
    const QString desktop =
        QString::fromUtf8(testsupport::readBytes(dataHome + QStringLiteral("/applications/tarvik-folder-based-project.desktop")));
    EXPECT_TRUE(desktop.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-tarvik-folder-based-project;\n")));
    // The quotes keep a program path with spaces in one piece, and %f is where the desktop puts
    // the opened file.
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath()
                                 + QStringLiteral("\" %f\n")));

    const QString refreshMime = QStringLiteral("update-mime-database ") + dataHome + QStringLiteral("/mime");
    const QString refreshApps = QStringLiteral("update-desktop-database ") + dataHome + QStringLiteral("/applications");
    // Each registration that writes refreshes the MIME database first and the desktop database
    // second, so two of them give four commands.
    EXPECT_EQ(commands, QStringList({refreshMime, refreshApps, refreshMime, refreshApps}));
    // Unchanged files at the next start: nothing is written or refreshed.
    commands.clear();
    RegisterFileAssociation(QStringLiteral(".tvk"), QStringLiteral("Tarvik Project File"));
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(FileAssociationTest, RefusesNamesThatWouldEscapeTheirFiles)
{
    // In turn: no leading dot, a space, a path, characters that would break out of the XML
    // attribute, and a dot with nothing behind it.
    const QString badExts[] = {QStringLiteral("tvk"), QStringLiteral(".tv k"), QStringLiteral("./../x"),
                               QStringLiteral(".tvk\"/><x"), QStringLiteral(".")};
    for (const QString& ext : badExts)
        EXPECT_THROW(RegisterFileAssociation(ext, QStringLiteral("Tarvik Project File")), EFileError)
            << ext.toStdString();
    // Dots and slashes act as separators and are dropped at the start, so "../.." leaves no name
    // at all and is refused, while "../../etc/x" still yields "etc-x".
    EXPECT_THROW(RegisterFileAssociation(QStringLiteral(".tvk"), QStringLiteral("../..")), EFileError);
    EXPECT_EQ(FileAssociationMimeType(QStringLiteral("../../etc/x")), QStringLiteral("application/x-etc-x"));
    // The refusals come before any command is run.
    EXPECT_TRUE(commands.isEmpty());
}

} // namespace
