/*
 * Checks how a save-as choice is proposed, shown, turned into a file name and validated, and how
 * the data types menu and missing type files follow from the target databases. A choice travels as
 * one value: ProposeSaveProjectAs splits a path into name, location and folder flag, and the text,
 * file name and validation functions put these together again. The tests work on real files, in a
 * temporary folder or, for a new project, in the documents folder. The menu test points the global
 * application folder at its temporary folder and clears the setting at the end.
 */
#include "app/core/SaveProjectAs.h"
#include "app/core/TargetMenus.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(SaveProjectAs, ANewProjectGetsTheFirstFreeNumberedNameInTheDocumentsFolder)
{
    const QString documents = GetMyDocumentsFolder();
    ASSERT_FALSE(documents.isEmpty());
    QDir().mkpath(documents);
    const QString first = documents + "/My Tarvik Project1.tvk";
    // A file left there by an earlier run would make the first proposal number 2.
    QFile::remove(first);
    // The odd case here and the usual one below must both count as a new project, so the match
    // ignores case.
    TSaveProjectAsChoice choice = ProposeSaveProjectAs(QStringLiteral("new PROJECT"));
    EXPECT_EQ(choice.Name, QStringLiteral("My Tarvik Project1"));
    EXPECT_EQ(choice.Location, documents + "/");
    EXPECT_FALSE(choice.FolderBased);
    // Number 1 is now taken on disk, so the next proposal must be number 2.
    testsupport::writeBytes(first, "x");
    choice = ProposeSaveProjectAs(QStringLiteral("New project"));
    QFile::remove(first);
    EXPECT_EQ(choice.Name, QStringLiteral("My Tarvik Project2"));
    EXPECT_EQ(SaveProjectAsInfoText(choice), "Project will be saved to: " + documents + "/My Tarvik Project2.tvk");
}

TEST(SaveProjectAs, SplitsNamesShowsThePathAndRefusesBadChoices)
{
    testsupport::TempDir dir;
    const QString folder = dir.path() + "/";
    TSaveProjectAsChoice choice = ProposeSaveProjectAs(folder + "shop.tvk");
    EXPECT_EQ(choice.Name, QStringLiteral("shop"));
    EXPECT_EQ(choice.Location, folder);
    // The same project switched to folder based at its location.
    choice.FolderBased = true;
    EXPECT_EQ(SaveProjectAsInfoText(choice), "Project will be created in folder: " + folder + "shop/");
    EXPECT_EQ(SaveProjectAsFileName(choice), folder + "shop/shop.tvkproj");

    // The location is the folder above the project's own one, because the name adds that folder
    // again: folder + "crm/" + "crm.tvkproj".
    const TSaveProjectAsChoice folderProject = ProposeSaveProjectAs(folder + "crm/crm.tvkproj");
    EXPECT_TRUE(folderProject.FolderBased);
    EXPECT_EQ(folderProject.Name, QStringLiteral("crm"));
    EXPECT_EQ(folderProject.Location, folder);

    TSaveProjectAsChoice blank = choice;
    blank.Name = QStringLiteral("   ");
    try {
        ValidateSaveProjectAs(blank, folder + "shop.tvk");
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Project name may not be empty."));
    }
    // An existing folder project is refused unless it is the one being saved.
    QDir().mkpath(folder + "shop");
    testsupport::writeBytes(folder + "shop/shop.tvkproj", "x");
    EXPECT_THROW(ValidateSaveProjectAs(choice, folder + "shop.tvk"), EBRNException);
    // SHOP and shop count as the same project being saved, so its existing file is no reason to
    // refuse.
    EXPECT_EQ(ValidateSaveProjectAs(choice, folder + "SHOP/shop.tvkproj"), folder + "shop/shop.tvkproj");
    choice.FolderBased = false;
    EXPECT_EQ(ValidateSaveProjectAs(choice, QString()), folder + "shop.tvk");
}

TEST(TargetMenus, DataTypesMenuAndMissingTypeFiles)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file("definitions"));
    const QString from = testsupport::sourceDir() + "/definitions/";
    for (const char* id : {"sqlite", "postgresql15", "dbindependent"})
        QFile::copy(from + id + ".def", dir.file(QStringLiteral("definitions/") + id + ".def"));
    // Only one of the three targets gets its type file, which leaves two to be written below.
    QFile::copy(from + "sqlite.typ", dir.file("definitions/sqlite.typ"));
    SetAppFolder(dir.path());
    TTargetDatabases targets(dir.file("definitions"));
    QStringList names = DataTypesMenuNames(targets);
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 3) << "the database-independent target too";

    const QStringList written = EnsureTargetFiles(targets);
    EXPECT_EQ(written.size(), 2);
    EXPECT_TRUE(QFile::exists(dir.file("definitions/postgresql15.typ")));
    EXPECT_EQ(QFileInfo(dir.file("definitions/postgresql15.typ")).size(), 0);
    EXPECT_GT(QFileInfo(dir.file("definitions/sqlite.typ")).size(), 0) << "an existing file stays";
    // The files just written are empty but exist, so a second call has nothing to do.
    EXPECT_TRUE(EnsureTargetFiles(targets).isEmpty());
    SetAppFolder(QString());
}
