/*
 * The tests save a small model as a folder project, a tree with files for single entities,
 * relationships, diagrams and controls, and then reopen it from disk. Several change the tree in
 * between: they cut a file short, plant conflict markers or add a stray file. What was written is
 * checked by counting files and looking at names, bytes and modification times; what was read is
 * checked on a second TBRNProject, so that nothing can survive in memory alone. All paths lie
 * under the fixture's temporary folder.
 */
#include "ProjectFixture.h"

#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"
#include "model/ObjectKinds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Lists only the files directly in the folder, sorted by name, so front() picks the same file for
// as long as the folder is unchanged. A missing folder gives an empty list, just like an empty
// one.
QStringList FilesIn(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::Files, QDir::Name);
    return list;
}

// Saves the small project as a folder project and answers its file name.
QString SaveSmallFolderProject(testsupport::TempDir& dir, const QString& name = QStringLiteral("shop"))
{
    // With the default name this gives shop/shop.tvkproj: the project file sits in a folder of the
    // same name.
    const QString file = dir.file(name + QLatin1Char('/') + name + QStringLiteral(".tvkproj"));
    // The project is local and gone on return, so callers start from what is on disk. The file
    // name must be set before Save, which takes no path.
    TBRNProject p;
    BuildSmallProject(p);
    p.SetFileName(file);
    p.Save();
    return file;
}

} // namespace

TEST_F(ProjectTest, FolderProjectWritesTheLayoutAndReadsBackTheSameProject)
{
    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    QString before;
    {
        TBRNProject p;
        BuildSmallProject(p);
        p.SetFileName(file);
        EXPECT_TRUE(p.IsFolderProject());
        EXPECT_EQ(p.GetProjectFolder(), dir.file(QStringLiteral("shop/")));
        p.Save();
        // The same project as a single file, read back, is the reference.
        p.SetFileName(dir.file(QStringLiteral("shop.tvk")));
        p.Save();
        // The reference comes from a reopened project, not from p, so both texts compared below
        // have been through a save and a load.
        TBRNProject single;
        single.OpenFile(dir.file(QStringLiteral("shop.tvk")));
        before = ProjectModelText(single);
    }
    const QString folder = dir.file(QStringLiteral("shop/"));
    // The list holds paths relative to the project folder, and folder already ends in a slash, so
    // the two can simply be joined.
    QStringList folders;
    GetProjectFolderList(folders);
    for (const QString& sub : folders)
        EXPECT_TRUE(QFileInfo(folder + sub).isDir()) << sub.toStdString();
    for (const char* name : {"shop.tvkproj", "shop.dds", "shop.ddp", "shop.tvkproj.bmp"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1String(name))) << name;
    EXPECT_EQ(FilesIn(folder + QStringLiteral("data dictionary/entities")).size(), 2);
    EXPECT_EQ(FilesIn(folder + QStringLiteral("data dictionary/relationships")).size(), 1);
    EXPECT_EQ(FilesIn(folder + QStringLiteral("diagrams")).size(), 2);
    EXPECT_EQ(FilesIn(folder + QStringLiteral("labels")).size(), 2);
    // Two diagrams show ORDERS: one control file per diagram.
    EXPECT_EQ(FilesIn(folder + QStringLiteral("diagrams/diagramobjects/entitycontrols")).size(), 3);
    const QByteArray settings = testsupport::readBytes(folder + QStringLiteral("shop.tvkproj"));
    // The root element must follow the header after exactly one CRLF, and the file must end with a
    // CRLF too.
    EXPECT_TRUE(settings.startsWith(QByteArray(QByteArray(XMLFileHeader) + "\r\n<PROJECTSETTINGS>")));
    EXPECT_TRUE(settings.endsWith("</PROJECTSETTINGS>\r\n"));

    TBRNProject p;
    p.OpenFile(file);
    EXPECT_EQ(ProjectModelText(p), before);
    // A file that cannot be read is collected in FailedFiles and does not stop the open, so a
    // clean return from OpenFile is not proof enough.
    EXPECT_TRUE(p.FailedFiles.isEmpty());
    EXPECT_EQ(p.Diagrams->GetMainDiagram()->Name(), QStringLiteral("Main Diagram"));
}

TEST_F(ProjectTest, AMergeConflictInOneFileStopsTheOpen)
{
    const QString file = SaveSmallFolderProject(dir);
    const QString controls = dir.file(QStringLiteral("shop/diagrams/diagramobjects/entitycontrols/"));
    const QString conflicted = controls + FilesIn(controls).front();
    QByteArray bytes = testsupport::readBytes(conflicted);
    // The three marker lines form a single conflict, which is the 1 in the expected message. They
    // go in front of an element, as a merge tool would leave them.
    bytes.insert(bytes.indexOf("<L>"), "<<<<<<< HEAD\r\n=======\r\n>>>>>>> other\r\n");
    testsupport::writeBytes(conflicted, bytes);
    // A picture's bytes can spell the marker: only the project's text files
    // are searched.
    testsupport::writeBytes(dir.file(QStringLiteral("shop/shop.tvkproj.bmp")), "BM<<<<<<<<<<");
    TBRNProject p;
    try {
        p.OpenFile(file);
        // Reached only if OpenFile returns normally.
        FAIL();
    } catch (const ELoadFileMergeConflicts& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("We found 1 merge conflicts that need to be resolved before you can "
                                              "open the project."));
    }
    EXPECT_EQ(p.ConflictFiles, QStringList{conflicted});
    // The open must stop before anything is left in the model, not halfway through a load.
    EXPECT_EQ(p.DataDictionary->Count(), 0);
}

TEST_F(ProjectTest, ALoneProjectFileOpensEmptyAndMakesTheLayout)
{
    const QString file = dir.file(QStringLiteral("empty/empty.tvkproj"));
    QDir().mkpath(dir.file(QStringLiteral("empty")));
    // The folder holds nothing but this settings file. The author value is there so that the test
    // can tell settings that were read from mere defaults.
    testsupport::writeBytes(file, QByteArray(XMLFileHeader) + QByteArray("\r\n<PROJECTSETTINGS>\r\n<COMMONSETTINGS>\r\n<FILEFORMATVERSION>140</FILEFORMATVERSION>\r\n<AUTHOR>Ann"
                                                              "</AUTHOR>\r\n</COMMONSETTINGS>\r\n</PROJECTSETTINGS>\r\n"));
    TBRNProject p;
    p.OpenFile(file);
    EXPECT_EQ(p.DataDictionary->Count(), 0);
    // No diagram file exists, yet an opened project still has one diagram.
    EXPECT_EQ(p.Diagrams->Count(), 1);
    EXPECT_EQ(p.GetCommonSettings().GetValue(QStringLiteral("AUTHOR")), QStringLiteral("Ann"));
    QStringList folders;
    GetProjectFolderList(folders);
    for (const QString& sub : folders)
        EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("empty/")) + sub).isDir()) << sub.toStdString();
}

TEST_F(ProjectTest, DeletingAnObjectRemovesItsFilesAndLeavesUnchangedFilesAlone)
{
    const QString file = SaveSmallFolderProject(dir);
    const QString folder = dir.file(QStringLiteral("shop/"));
    // Three days back is far enough that any rewrite during the test shows up as a different
    // modification time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    // ReadWrite opens the file without emptying it, and setFileTime needs an open file. A failed
    // ASSERT here leaves only the lambda, not the test.
    auto age = [&](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    };
    QStringList all;
    ListFilesRecursive(folder, QStringLiteral("*.xml"), all);
    for (const QString& path : all)
        age(path);

    TBRNProject p;
    p.OpenFile(file);
    auto* view = p.DataDictionary->FindFirstOfClass(ClassOf<TBRNView>());
    ASSERT_TRUE(view);
    // Copied first, because the file name is built from the ID after the object has been deleted.
    const QString viewID = view->ID;
    p.DataDictionary->Delete(view);
    p.Save();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("data dictionary/views/") + viewID + QStringLiteral(".xml")));
    QStringList after;
    ListFilesRecursive(folder, QStringLiteral("*.xml"), after);
    // The view accounts for exactly one XML file in this project, so one fewer must remain.
    EXPECT_EQ(after.size(), all.size() - 1);
    // Rewriting a file with identical bytes would fail here too: Save has to leave an unchanged
    // file untouched.
    for (const QString& path : after)
        EXPECT_EQ(QFileInfo(path).lastModified(), old) << path.toStdString();
}

TEST_F(ProjectTest, SaveAsToANewFolderKeepsEveryFileOfTheOriginal)
{
    const QString file = SaveSmallFolderProject(dir);
    QStringList original;
    ListFilesRecursive(dir.file(QStringLiteral("shop/")), QStringLiteral("*.*"), original);
    TBRNProject p;
    p.OpenFile(file);
    // Saved in place, this deletion would remove the view's file. Here the file name changes
    // before the save, so the removal must not reach the old folder.
    p.DataDictionary->Delete(p.DataDictionary->FindFirstOfClass(ClassOf<TBRNView>()));
    p.SetFileName(dir.file(QStringLiteral("copy/copy.tvkproj")));
    p.Save();
    QStringList still;
    ListFilesRecursive(dir.file(QStringLiteral("shop/")), QStringLiteral("*.*"), still);
    // Compares the lists of paths, not the contents of the files.
    EXPECT_EQ(still, original);
    EXPECT_EQ(FilesIn(dir.file(QStringLiteral("copy/data dictionary/views"))).size(), 0);
    // A count of zero views would also result if nothing had been written. The two entities show
    // that the copy really was.
    EXPECT_EQ(FilesIn(dir.file(QStringLiteral("copy/data dictionary/entities"))).size(), 2);
}

TEST_F(ProjectTest, FilesThatFailToLoadAreReportedAndLeftOnDisk)
{
    const QString file = SaveSmallFolderProject(dir);
    const QString entities = dir.file(QStringLiteral("shop/data dictionary/entities/"));
    const QString broken = entities + FilesIn(entities).front();
    QByteArray bytes = testsupport::readBytes(broken);
    bytes.truncate(bytes.size() / 2); // cut short
    testsupport::writeBytes(broken, bytes);
    QString message;
    {
        TBRNProject p;
        // Set before OpenFile, since the message arrives during the open.
        p.OnLoadMessage = [&](TBRNProject*, const QString& m) { message = m; };
        p.OpenFile(file);
        EXPECT_EQ(p.FailedFiles, QStringList{broken});
        EXPECT_FALSE(p.FileList.contains(broken));
        // One of the two entities is lost to the broken file; the other must still load.
        EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 1);
        EXPECT_TRUE(message.contains(broken));
        // The risky step: the model now lacks the broken entity, so to the save its file looks
        // like that of a deleted object.
        p.Save();
    }
    // Neither the open nor the save removed it, nor the file of its control.
    EXPECT_TRUE(testsupport::readBytes(broken) == bytes);
    EXPECT_EQ(FilesIn(dir.file(QStringLiteral("shop/diagrams/diagramobjects/entitycontrols"))).size(), 3);

    // A diagram that cannot be read keeps its controls' files too.
    const QString diagrams = dir.file(QStringLiteral("shop/diagrams/"));
    QString orders;
    // The diagram is found by the name inside its file, since file names come from IDs.
    for (const QString& name : FilesIn(diagrams))
        if (testsupport::readBytes(diagrams + name).contains("<NAME>Orders</NAME>"))
            orders = diagrams + name;
    ASSERT_FALSE(orders.isEmpty());
    testsupport::writeBytes(orders, "<?xml version=\"1.0\"?>\r\n<DIAGRAM>\r\n<NAME>Orders");
    {
        TBRNProject p;
        p.OnLoadMessage = [](TBRNProject*, const QString&) {};
        p.OpenFile(file);
        // Tested with contains, because the entity file cut short above is still broken and fails
        // again.
        EXPECT_TRUE(p.FailedFiles.contains(orders));
        EXPECT_EQ(p.Diagrams->Count(), 1);
        p.Save();
    }
    EXPECT_EQ(FilesIn(dir.file(QStringLiteral("shop/diagrams/diagramobjects/entitycontrols"))).size(), 3);
}

TEST_F(ProjectTest, AnInterruptedSaveStillOpens)
{
    const QString file = SaveSmallFolderProject(dir);
    const QString folder = dir.file(QStringLiteral("shop/"));
    // What a save killed while writing leaves: the atomic writer's unfinished
    // temporary beside a file, and the file of an object the new state no
    // longer holds (deleted only after every new file is written).
    const QString entities = folder + QStringLiteral("data dictionary/entities/");
    const QString some = entities + FilesIn(entities).front();
    // The copy has an extra ending after .xml and only the first 40 bytes, so it would not parse
    // if the open took it for an entity.
    testsupport::writeBytes(some + QStringLiteral(".aB3xYz"), testsupport::readBytes(some).left(40));
    TBRNProject p;
    p.OpenFile(file);
    EXPECT_TRUE(p.FailedFiles.isEmpty());
    EXPECT_EQ(p.DataDictionary->CountOfClass(ClassOf<TBRNEntity>()), 2);
}

TEST_F(ProjectTest, IDsFromFilesNeverLeadOutOfTheProjectFolder)
{
    // Each dot and slash becomes an underscore: the six characters of ../../ give six underscores,
    // and the slash after etc gives one more.
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("../../etc/x")), QStringLiteral("______etc_x"));
    EXPECT_EQ(SafeFileNamePart(QStringLiteral("AB-12_c")), QStringLiteral("AB-12_c"));
    // An empty ID still gives a usable name, not a bare extension.
    EXPECT_EQ(SafeFileNamePart(QString()), QStringLiteral("_"));
    // Only the ID is converted; the folder is used as given, with its slashes and space.
    EXPECT_EQ(TBRNOldVersions::VersionFileName(QStringLiteral("/p/archived versions/"), QStringLiteral("../v")),
              QStringLiteral("/p/archived versions/___v.xml"));

    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    TBRNProject p;
    BuildSmallProject(p);
    // Used as it stands, this ID would lead from shop/diagrams/ two levels up to escape.xml in the
    // temporary folder, the very path checked below.
    p.Diagrams->FindByName(QStringLiteral("Orders"))->DiagramID = QStringLiteral("../../escape");
    p.SetFileName(file);
    p.Save();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("escape.xml"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("shop/diagrams/______escape.xml"))));
    TBRNProject back;
    back.OpenFile(file);
    // The ID comes back unconverted, so it must be read from the file's content and not from its
    // name.
    EXPECT_TRUE(back.Diagrams->FindByID(QStringLiteral("../../escape")));
}

TEST_F(ProjectTest, FolderDiagramsKeepTheirOrderWhateverTheirIDs)
{
    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    {
        TBRNProject p;
        BuildSmallProject(p);
        // File names sort the other way round.
        p.Diagrams->GetMainDiagram()->DiagramID = QStringLiteral("Z-main");
        p.Diagrams->FindByName(QStringLiteral("Orders"))->DiagramID = QStringLiteral("A-orders");
        p.SetFileName(file);
        p.Save();
    }
    TBRNProject p;
    p.OpenFile(file);
    QStringList names;
    // Loading in file name order would put A-orders, and so Orders, first. The order therefore has
    // to be saved with the project.
    p.Diagrams->GetDiagramNames(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Main Diagram"), QStringLiteral("Orders")}));
}

// IDs that differ only in characters a file name cannot hold each keep a
// file of their own: every diagram and every control is there again after
// reopening.
TEST_F(ProjectTest, IDsThatDifferOnlyInUnsafeCharactersKeepFilesOfTheirOwn)
{
    const QString file = dir.file(QStringLiteral("shop/shop.tvkproj"));
    // With dots and slashes replaced by underscores, all three come down to D_1.
    const QStringList diagramIDs{QStringLiteral("D.1"), QStringLiteral("D_1"), QStringLiteral("D/1")};
    // The last ID is already a legal file name, and is what E_1 with a numbered suffix would look
    // like. A name made to avoid one clash must not run into another.
    const QStringList entityIDs{QStringLiteral("E.1"), QStringLiteral("E_1"), QStringLiteral("E:1"),
                                QStringLiteral("E_1_2")};
    {
        TBRNProject p;
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        // The main diagram takes index 0, so the loop adds only the others, from 1 on.
        QList<TBRNDiagram*> diagrams{p.Diagrams->AddMainDiagram()};
        for (int i = 1; i < diagramIDs.size(); ++i) {
            diagrams << p.Diagrams->AddDiagram();
            diagrams.last()->SetDiagramName(QStringLiteral("Diagram %1").arg(i));
        }
        for (int i = 0; i < diagramIDs.size(); ++i)
            diagrams.at(i)->DiagramID = diagramIDs.at(i);
        for (int i = 0; i < entityIDs.size(); ++i) {
            TBRNNamedObject* e = p.DataDictionary->AddNew(ClassOf<TBRNEntity>(), true, nullptr);
            e->SetID(entityIDs.at(i));
            e->SetName(QStringLiteral("T%1").arg(i));
            for (int d = 0; d < diagrams.size(); ++d) {
                TDGObject* control = p.Diagrams->AddControlForObject(e, diagrams.at(d));
                ASSERT_TRUE(control && control->AsControl());
                // Gives each pair of diagram and entity its own position: diagram 2 with entity 3
                // gets 203. It serves as a fingerprint after reopening.
                control->AsControl()->Left = 100 * d + i;
            }
        }
        p.SetFileName(file);
        p.Save();
        // Saved twice: the second save keeps every file too.
        p.Save();
    }
    const QString folder = dir.file(QStringLiteral("shop/"));
    EXPECT_EQ(FilesIn(folder + QStringLiteral("diagrams")).size(), diagramIDs.size());
    // Three diagrams times four entities make twelve control files; two controls sharing a name
    // would leave fewer.
    EXPECT_EQ(FilesIn(folder + QStringLiteral("diagrams/diagramobjects/entitycontrols")).size(),
              diagramIDs.size() * entityIDs.size());

    TBRNProject p;
    p.OpenFile(file);
    EXPECT_TRUE(p.FailedFiles.isEmpty());
    ASSERT_EQ(p.Diagrams->Count(), diagramIDs.size());
    // The main diagram must keep its role, although its ID clashes with two others once converted.
    EXPECT_EQ(p.Diagrams->GetMainDiagram()->DiagramID, diagramIDs.first());
    for (int d = 0; d < diagramIDs.size(); ++d) {
        TBRNDiagram* diagram = p.Diagrams->FindByID(diagramIDs.at(d));
        ASSERT_TRUE(diagram) << diagramIDs.at(d).toStdString();
        EXPECT_EQ(diagram->ControlCount(), entityIDs.size());
        for (int i = 0; i < entityIDs.size(); ++i) {
            EXPECT_TRUE(p.DataDictionary->FindByID(entityIDs.at(i)));
            TDGObject* control = diagram->FindObjectByID(entityIDs.at(i));
            ASSERT_TRUE(control) << diagramIDs.at(d).toStdString() << " " << entityIDs.at(i).toStdString();
            // Shows that controls were not swapped between clashing names: D_1 with E:1 must come
            // back with 102.
            EXPECT_EQ(control->AsControl()->Left, 100 * d + i);
        }
    }
}
