// Attribute package files and the package dialogs' logic without windows:
// a reviewed package file read and written byte for byte, the names of new
// packages, file-name rules, renames that write the new file before the old
// one goes, the editor's checks and the items restored on Cancel.
#include "editors/core/PackagesCore.h"
#include "foundation/BRNException.h"
#include "model/zPackages.h"
#include "project/ProjectFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Checks package files on disk and the logic behind the package dialogs. Test files go into the
// target's folder first, and load() then sets the target on the store, which reads them. Tests
// edit and save the packages and compare the written bytes with a reviewed golden file. A file
// that can't be opened reads as no bytes, so a missing output shows up as a difference from the
// golden file. The packages directory is a setting outside the fixture, so it is set before each
// test and reset after it.
QByteArray packagescore_Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PackagesCore : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        SetPackagesDirectory(dir.file(QStringLiteral("packages/")));
        folder = dir.file(QStringLiteral("packages/dbindependent/"));
        // Tests write straight into this folder, and QFile doesn't create missing directories.
        QDir().mkpath(folder);
        golden = testsupport::sourceDir() + QStringLiteral("/tests/editors/core/data/audit columns.apk");
    }
    void TearDown() override
    {
        // Without the reset, a later test would still look into this test's folder.
        SetPackagesDirectory(QString());
        ProjectTest::TearDown();
    }
    // Call it after the files are in place: setting the target is what fills the store.
    void load() { store.SetDBID(QStringLiteral("dbindependent")); }
    QString folder;
    QString golden;
    TBRNPackages store{nullptr};
};

TEST_F(PackagesCore, AReviewedPackageFileReadsAndWritesByteForByte)
{
    const QString file = folder + QStringLiteral("audit columns.apk");
    ASSERT_TRUE(QFile::copy(golden, file));
    load();
    ASSERT_EQ(store.Packages.Count(), 1);
    TBRNPackage* package = store.GetPackage(0);
    EXPECT_EQ(package->GetName(), QStringLiteral("audit columns"));
    EXPECT_EQ(package->GetDescription(), QStringLiteral("Columns every table keeps: keys & audit"));
    ASSERT_EQ(package->Items.Count(), 3);
    const TBRNPackageItem* key = package->GetItem(0);
    EXPECT_TRUE(key->NotNull);
    EXPECT_TRUE(key->DataType->AutoNumber);
    EXPECT_EQ(key->GetDescription(), QStringLiteral("The key"));
    // The less-than and greater-than signs here, like the ampersand in the description, are
    // characters a tagged file can't hold as they are, so the round trip covers them too.
    EXPECT_EQ(package->GetItem(1)->CheckConstraint, QStringLiteral("CREATED_BY <> ''"));
    EXPECT_EQ(package->GetItem(2)->DataType->Precision, 2);

    // Removed first, so the bytes compared can only come from SaveToFile and not from the copy
    // made above.
    QFile::remove(file);
    package->SaveToFile();
    EXPECT_EQ(packagescore_Bytes(file), packagescore_Bytes(golden));
}

TEST_F(PackagesCore, AMissingDefaultReadsAsMinusOneAndAForeignTargetIsSkipped)
{
    QByteArray text = packagescore_Bytes(golden);
    // The line break before the element goes with it, so no blank line is left behind. The second
    // item loses its default this way.
    text.replace("\r\n<DEFVAL>'system'</DEFVAL>", "");
    QFile f(folder + QStringLiteral("P.apk"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closed before loading, since buffered text may not be on disk yet.
    f.close();
    QByteArray other = packagescore_Bytes(golden);
    // The file lies in the right folder and only its content names another target, so it is the
    // content that decides.
    other.replace("<DBID>dbindependent</DBID>", "<DBID>firebird3</DBID>");
    QFile g(folder + QStringLiteral("Other.apk"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(other);
    g.close();
    load();
    // Only P.apk counts; Other.apk was passed over.
    ASSERT_EQ(store.Packages.Count(), 1);
    EXPECT_EQ(store.GetPackage(0)->GetItem(1)->DefaultValue, QStringLiteral("-1"));
}

TEST_F(PackagesCore, PackageNamesMustBePlainFileNames)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Audit", true},       {"audit columns", true}, {"v1.2", true},      {"", false},
        {" Audit", false},     {"a/b", false},          {"a\\b", false},     {"..", false},
        {"a..b", false},       {".hidden", false},      {"tab\there", false}, {"line\nbreak", false},
        {"bell\x07", false},
    };
    // A single point inside a name is fine, as in v1.2, but a leading one or two in a row are
    // refused, as are both kinds of slash, a leading space and control characters.
    for (const auto& c : cases)
        EXPECT_EQ(TBRNPackages::IsValidPackageName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

TEST_F(PackagesCore, NewPackagesTakeTheFirstFreeNumber)
{
    load();
    EXPECT_EQ(NewPackageName(store), QStringLiteral("Package1"));
    for (const char* taken : {"Package1.apk", "Package2.apk", "Package4.apk"}) {
        QFile f(folder + QLatin1String(taken));
        // Opening for writing is enough to create the file; it closes when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The files appeared after load(), so the folder is consulted and not just the packages
    // already read. 1 and 2 are taken and 3 is the first gap; 4 plays no part.
    EXPECT_EQ(NewPackageName(store), QStringLiteral("Package3"));
}

TEST_F(PackagesCore, EditorChecksRenamesAndCancel)
{
    ASSERT_TRUE(QFile::copy(golden, folder + QStringLiteral("A.apk")));
    ASSERT_TRUE(QFile::copy(golden, folder + QStringLiteral("Other.apk")));
    load();
    // The file holds the golden text but is found as A: a package is named after its file.
    TBRNPackage* a = store.FindPackage(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    // Turns a refusal into its message; an empty result means the edit was accepted.
    const auto refusal = [&](TBRNPackage& package, const QString& name) {
        try {
            CheckPackageEdit(package, name);
        } catch (const EBRNException& e) {
            return e.Message();
        }
        return QString();
    };
    TBRNPackage empty(&store);
    empty.Name = QStringLiteral("Empty");
    EXPECT_EQ(refusal(*a, QStringLiteral("  ")), QStringLiteral("Package name may not be empty."));
    EXPECT_EQ(refusal(empty, QStringLiteral("Empty")), QStringLiteral("Package has no attribute."));
    EXPECT_EQ(refusal(*a, QStringLiteral("Other")), QStringLiteral("There already exists a package named \"Other\"."));
    EXPECT_EQ(refusal(*a, QStringLiteral("../evil")), QStringLiteral("Package name \"../evil\" cannot be used as a file name."));
    // A.apk exists, but a package that keeps its own name doesn't clash with itself.
    EXPECT_EQ(refusal(*a, QStringLiteral("A")), QString());

    // A rename writes the new file, then the old one goes; the name lists
    // hold the new name where the old one stood.
    TPackageNameLists names;
    // Filled before the rename, so the old list still holds A.
    names.Fill(store);
    ASSERT_TRUE(refusal(*a, QStringLiteral("B")).isEmpty());
    ApplyPackageEdit(*a, QStringLiteral("B"), a->GetDescription(), a->ToDo);
    a->SaveToFile();
    names.Renamed(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("A.apk")));
    EXPECT_EQ(packagescore_Bytes(folder + QStringLiteral("B.apk")), packagescore_Bytes(golden));
    // Both lists run in parallel: the index of A in the old names leads to B in the new ones.
    EXPECT_EQ(names.NewNames.at(names.OldNames.indexOf(QStringLiteral("A"))), QStringLiteral("B"));

    // A save that cannot write the new file keeps the old one.
    QDir().mkpath(folder + QStringLiteral("C.apk"));
    ApplyPackageEdit(*a, QStringLiteral("C"), a->GetDescription(), a->ToDo);
    // A directory now stands where C.apk should be written, so the save has to fail.
    EXPECT_THROW(a->SaveToFile(), std::exception);
    EXPECT_EQ(packagescore_Bytes(folder + QStringLiteral("B.apk")), packagescore_Bytes(golden));

    // Cancel: items added, deleted and edited come back as they were.
    const QString kept = PackageItemsText(*a);
    a->AddItem();
    a->Items.Delete(a->GetItem(0));
    // Deleting the first item moved the others up, so this edits what was the second.
    a->GetItem(0)->SetName(QStringLiteral("CHANGED"));
    // True says the items differed and were put back; the repeated call below finds nothing to
    // restore and returns false.
    EXPECT_TRUE(RestorePackageItems(*a, kept));
    EXPECT_EQ(PackageItemsText(*a), kept);
    EXPECT_FALSE(RestorePackageItems(*a, kept));
}

} // namespace
