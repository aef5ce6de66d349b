/*
 * Runs a TProjectRoad through creating, opening, saving, converting and closing projects, with
 * scripted answers in place of a user. A test hands a project list and a RoadHost to a road, calls
 * the road, and then compares the active project and what the host recorded with what it expects.
 * Input files are mostly written first by a separate road and list, so the opening road starts
 * from the disk alone. Models are compared as sorted text, which leaves their order in the
 * dictionary out of it. The fixture has to set the application folder and the model classes before
 * any project is made.
 */
#include "app/core/ProjectRoad.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/zTarvikGlobals.h"
#include "model/DiagramObjectClasses.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Answers the road's questions from a script and writes down what it was asked.
class RoadHost : public TProjectRoadHost {
public:
    // One line per call, in call order, with a prefix such as "ask: " or "saveas: " that the tests
    // match on. Conflicts, recent files and the two counters are kept outside it, so those calls
    // never disturb a check of log.last().
    QStringList log;
    bool yesNo = true;
    // The tests replace this with 2 for Cancel and 7 for No.
    int yesNoCancel = 6;
    QString saveAsName;       // "" cancels the save-as dialog
    QString openName;
    // Answers every target choice, for new projects, switches and conversions alike; an empty
    // string stands for a cancelled dialog.
    QString target = QStringLiteral("dbindependent");
    QStringList recent;
    QStringList conflicts;
    int commandStates = 0;
    int afterLoads = 0;

    bool AskYesNo(const QString& q) override { log << "ask: " + q; return yesNo; }
    int AskYesNoCancel(const QString& q) override { log << "ask3: " + q; return yesNoCancel; }
    void ShowInfoMessage(const QString& t) override { log << "info: " + t; }
    void ShowProgress(const QString& t) override { log << "progress: " + t; }
    void HideProgress() override { log << "hide"; }
    // The name goes both ways: the incoming proposal is logged before it is overwritten, so a test
    // can check what the road suggested. On a cancel it returns false and leaves the name as it
    // came.
    bool ShowSaveProjectAs(QString& fileName) override
    {
        log << "saveas: " + fileName;
        if (saveAsName.isEmpty())
            return false;
        fileName = saveAsName;
        return true;
    }
    QString SelectProjectFile(const QString& folder) override { log << "open dialog: " + folder; return openName; }
    QString SelectTargetDatabase(const QString& caption, bool) override { log << "target: " + caption; return target; }
    void ShowMergeConflicts(const QStringList& files) override { conflicts = files; }
    // Removing the name before putting it in front keeps one entry per file, newest first: adding
    // a, b and a again gives a, b.
    void AddRecentFile(const QString& fileName) override { recent.removeAll(fileName); recent.prepend(fileName); }
    void UpdateCommandState() override { ++commandStates; }
    void ProjectAfterLoad(TBRNProject*) override { ++afterLoads; }
};

class ProjectRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        InitializeModel();
        // LastDirectory is a global that saving a project changes, so its value is kept here and
        // put back in TearDown; otherwise one test's temporary folder would leak into the next.
        m_savedLast = LastDirectory;
    }
    void TearDown() override
    {
        LastDirectory = m_savedLast;
        SetAppFolder(QString());
    }

    // A saved project with two tables joined by a relationship.
    QString SavedProject(const QString& name)
    {
        // The list, host and road belong to this call alone. Tests that open the returned file
        // make their own, so nothing but the file and savedShape carries over.
        TBRNProjects projects;
        RoadHost host;
        TProjectRoad road(projects, host);
        road.NewProjectClick();
        TBRNProject* p = projects.GetActiveProject();
        AddTables(p);
        host.saveAsName = dir.file(name);
        // Taken from the model in memory before the save, so a loss while writing or reading shows
        // up as a difference later. Each call overwrites it: after two saved projects it describes
        // the second.
        savedShape = Shape(*p->DataDictionary);
        // A new project has no file yet, so even SaveProject(false) goes through the save-as
        // answer set above. It is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(road.SaveProject(false));
        return host.saveAsName;
    }
    // The file of a folder-based project that holds the table (relationship
    // files left out); "" when none does.
    static QString FileOfTable(const QString& projectFile, const QByteArray& name)
    {
        // Searches the subfolders too and returns the first match. The name is looked for in the
        // raw bytes, so a relationship file that mentions the table would match as well; the test
        // on the path keeps those out.
        QDirIterator it(QFileInfo(projectFile).absolutePath(), {QStringLiteral("*.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (testsupport::readBytes(file).contains(name) && !file.contains("relationship", Qt::CaseInsensitive))
                return file;
        }
        return QString();
    }
    static void AddTables(TBRNProject* p)
    {
        TBRNDiagram* main = p->Diagrams->GetMainDiagram();
        auto* customer = static_cast<TBRNEntity*>(p->AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
        customer->SetName(QStringLiteral("CUSTOMER"));
        auto* order = static_cast<TBRNEntity*>(p->AddNewObject(ClassOf<TBRNEntity>(), main, 300, 40));
        order->SetName(QStringLiteral("ORDERS"));
        for (TBRNEntity* e : {customer, order}) {
            TBRNAttribute* key = e->AddAttribute();
            key->SetName(QStringLiteral("ID"));
            key->DataType->SetDataType(QStringLiteral("INTEGER"));
            key->SetPrimaryKey(true);
        }
        // The relationship is tied to its tables by their IDs, so both tables must exist before it
        // is made.
        auto* rel = static_cast<TBRNRelationship*>(
            p->AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, customer->ID, order->ID));
        // Runs after both ID columns have become primary keys, so that there is a parent key to
        // migrate.
        rel->MigrateParentKey();
    }
    // Tables with their key columns and the relationships with their pairs, as text.
    static QStringList Shape(TBRNDataDictionary& dd)
    {
        // A table gives a line such as "CUSTOMER: ID(PK)", with its columns in model order; a
        // relationship gives its two table names and its number of column pairs. Data types and
        // positions are not part of it, so a comparison of shapes says nothing about them.
        QStringList shape;
        QList<TBRNNamedObject*> entities;
        dd.GetEntities(entities);
        for (TBRNNamedObject* o : entities) {
            auto* e = static_cast<TBRNEntity*>(o);
            QString line = e->GetName() + ":";
            for (int i = 0; i < e->AttributeCount(); ++i) {
                TBRNAttribute* a = e->GetAttribute(i);
                line += " " + a->GetName() + (a->IsPrimaryKey() ? "(PK)" : "") + (a->IsForeignKey() ? "(FK)" : "");
            }
            shape << line;
        }
        // The dictionary holds objects of several kinds, so the cast doubles as the filter;
        // GetEntities above has already done that for the tables.
        for (TBRNNamedObject* o : dd)
            if (auto* r = dynamic_cast<TBRNRelationship*>(o))
                shape << QStringLiteral("rel %1 -> %2 pairs %3")
                             .arg(r->GetParentEntity()->GetName(), r->GetChildEntity()->GetName())
                             .arg(r->Pairs.Count());
        // Makes the comparison independent of the order in which objects were created or loaded.
        shape.sort();
        return shape;
    }

    testsupport::TempDir dir;
    QStringList savedShape;
    QString m_savedLast;
};


TEST_F(ProjectRoadTest, NewProjectTakesTheChosenTargetAndCancelMakesNone)
{
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    // An empty target is the cancelled dialog: the road must stop there without leaving a
    // half-made project in the list.
    host.target.clear();
    road.NewProjectClick();
    EXPECT_EQ(projects.GetActiveProject(), nullptr);

    host.target = QStringLiteral("postgresql15");
    road.NewProjectClick();
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsNewProject());
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    ASSERT_NE(p->GetActiveDiagram(), nullptr);
    EXPECT_EQ(p->GetActiveDiagram()->Name(), QStringLiteral("Main Diagram"));
    EXPECT_TRUE(host.log.contains(QStringLiteral("target: Select target DBMS")));
    EXPECT_TRUE(host.log.last().startsWith(QStringLiteral("info: Your project has been created.")));
    // Counts both clicks, so 1 also shows that the cancelled one never reached the after-load
    // step.
    EXPECT_EQ(host.afterLoads, 1);
}

TEST_F(ProjectRoadTest, SaveWritesAFileThatOpensToTheSameProject)
{
    const QString file = SavedProject(QStringLiteral("shop.tvk"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The save also moves LastDirectory to the project's folder, with a closing slash.
    EXPECT_EQ(LastDirectory, dir.path() + "/");

    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.OpenProject(file);
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(road.Loading());
    EXPECT_EQ(p->FileName(), file);
    // Two tables and one relationship. The fixed number keeps the next comparison from passing on
    // two empty lists.
    EXPECT_EQ(savedShape.size(), 3);
    EXPECT_EQ(Shape(*p->DataDictionary), savedShape);
    EXPECT_EQ(host.recent.value(0), file);
    EXPECT_EQ(host.afterLoads, 1);

    // Saving again asks nothing, keeps the name and reports its progress.
    host.log.clear();
    EXPECT_TRUE(road.SaveProject(false));
    EXPECT_FALSE(host.log.join("\n").contains("saveas"));
    // The closing 100% must be reported, and the progress display must be the last thing taken
    // away, as the check on "hide" shows.
    EXPECT_TRUE(host.log.contains("progress: Saving project to file \"" + file + "\" : 100%"))
        << host.log.join("\n").toStdString();
    EXPECT_EQ(host.log.last(), QStringLiteral("hide"));
}

TEST_F(ProjectRoadTest, OpeningAsksTheSaveQuestionFirstAndCancelKeepsTheProject)
{
    const QString first = SavedProject(QStringLiteral("first.tvk"));
    const QString second = SavedProject(QStringLiteral("second.tvk"));
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.OpenProject(first);
    // A change makes the question come.
    projects.GetActiveProject()->DataDictionary->GetObject(0)->SetName(QStringLiteral("CHANGED"));
    host.recent.clear();
    host.log.clear();
    host.yesNoCancel = 2;  // Cancel
    road.OpenProject(second);
    ASSERT_NE(projects.GetActiveProject(), nullptr);
    EXPECT_EQ(projects.GetActiveProject()->FileName(), first);
    // Comparing the whole log shows that the question was the only message: no progress was shown,
    // so the second file was not started on.
    EXPECT_EQ(host.log, QStringList({"ask3: Save changes to project \"" + first + "\" ?"}));
    EXPECT_TRUE(host.recent.isEmpty());

    // No: the first closes unsaved and the second opens.
    host.yesNoCancel = 7;
    road.OpenProject(second);
    // Opening replaces the active project instead of adding to the list.
    EXPECT_EQ(projects.Count(), 1);
    EXPECT_EQ(projects.GetActiveProject()->FileName(), second);
}

TEST_F(ProjectRoadTest, TheSaveQuestionComesOnlyAfterAChange)
{
    const QString file = SavedProject(QStringLiteral("tracked.tvk"));
    const QString other = SavedProject(QStringLiteral("other.tvk"));
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.OpenProject(file);
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->HasUnsavedChanges());

    // A change and its reversal leave nothing to save; a diagram change, a
    // setting and a label count like a model change.
    TBRNNamedObject* table = p->DataDictionary->GetObject(0);
    const QString name = table->GetName();
    // The flag follows the content and not the mere fact of an edit, so putting the old name back
    // must clear it again.
    table->SetName(QStringLiteral("RENAMED"));
    EXPECT_TRUE(p->HasUnsavedChanges());
    table->SetName(name);
    EXPECT_FALSE(p->HasUnsavedChanges());
    const std::function<void()> changes[] = {
        [&] { p->GetActiveDiagram()->SetDiagramName(QStringLiteral("Overview")); },
        [&] { p->GetCommonSettings().SetValue(QStringLiteral("Author"), QStringLiteral("someone else")); },
        [&] { table->AddLabel(QStringLiteral("NEWLABEL")); },
    };
    // The save inside the loop resets the flag, so every change has to raise it by itself and
    // cannot lean on the one before.
    for (const auto& change : changes) {
        change();
        EXPECT_TRUE(p->HasUnsavedChanges());
        // Saved: nothing to ask about again.
        ASSERT_TRUE(road.SaveProject(false));
        EXPECT_FALSE(p->HasUnsavedChanges());
    }

    // Unchanged: the project closes without a question.
    host.log.clear();
    road.OpenProject(other);
    EXPECT_FALSE(host.log.join("\n").contains("ask3")) << host.log.join("\n").toStdString();
    EXPECT_EQ(projects.GetActiveProject()->FileName(), other);
    EXPECT_TRUE(road.CloseProjectQuery());
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
}

TEST_F(ProjectRoadTest, ANewProjectSavesThroughSaveAsAndCancelThereKeepsIt)
{
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.NewProjectClick();
    host.log.clear();
    // The host answers yes to saving and then cancels the save-as dialog. That has to count as a
    // cancel of the whole close, so the query returns false and the project stays.
    host.saveAsName.clear();
    EXPECT_FALSE(road.CloseProjectQuery());
    EXPECT_NE(projects.GetActiveProject(), nullptr);
    EXPECT_EQ(host.log, QStringList({"ask: This is a new project. Do you want to save this project?",
                                     "saveas: New project"}));

    // No to the question closes the project without saving.
    host.yesNo = false;
    EXPECT_TRUE(road.CloseProjectQuery());
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
}

TEST_F(ProjectRoadTest, RepositoryProjectSaveAsAnsweredNoWritesNothing)
{
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.NewProjectClick();
    TBRNProject* p = projects.GetActiveProject();
    // A value for this setting is all that makes the new project a repository project here, as
    // IsRepositoryProject confirms below.
    p->ProjectSettings->RepositorySettings.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QStringLiteral("4"));
    host.saveAsName = dir.file(QStringLiteral("repo.tvk"));
    host.yesNo = false;
    EXPECT_FALSE(road.SaveProject(true));
    EXPECT_FALSE(QFileInfo::exists(host.saveAsName));
    // The question is the last entry, so after the No there was neither progress nor a notice.
    EXPECT_TRUE(host.log.last().startsWith(QStringLiteral("ask: This is a repository project.")));
    EXPECT_TRUE(p->IsRepositoryProject());
    EXPECT_TRUE(host.recent.isEmpty());

    host.yesNo = true;
    EXPECT_TRUE(road.SaveProject(true));
    // Saving to a file after a Yes detaches the project: it no longer counts as a repository
    // project.
    EXPECT_FALSE(p->IsRepositoryProject());
    EXPECT_TRUE(QFileInfo::exists(host.saveAsName));
}

TEST_F(ProjectRoadTest, AFailedSaveRaisesAndLeavesTheRecentListAlone)
{
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.NewProjectClick();
    // The folder does not exist and a plain project file does not get one made for it, so the
    // write fails. Folder projects differ: the tests below save to "shop/shop.tvkproj" without
    // creating "shop" first.
    host.saveAsName = dir.file(QStringLiteral("missing folder/x.tvk"));
    EXPECT_ANY_THROW(road.SaveProject(true));
    // The progress display has to be taken down even when the save leaves by an exception.
    EXPECT_EQ(host.log.last(), QStringLiteral("hide"));
    EXPECT_TRUE(host.recent.isEmpty());
    EXPECT_NE(projects.GetActiveProject(), nullptr);
}

TEST_F(ProjectRoadTest, AFailedOpenLeavesNoProjectAndKeepsTheFileInTheRecentList)
{
    const QString broken = dir.file(QStringLiteral("broken.tvk"));
    testsupport::writeBytes(broken, "this is no project");
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    EXPECT_THROW(road.OpenProject(broken), EBRNException);
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
    EXPECT_FALSE(road.Loading());
    // Unlike a failed save, a failed open still puts its file in the recent list. value(0) gives
    // an empty string for an empty list, so a missing entry fails the check instead of stopping
    // the program.
    EXPECT_EQ(host.recent.value(0), broken);
    EXPECT_EQ(host.log.last(), QStringLiteral("hide"));
    EXPECT_GE(host.commandStates, 1);
    EXPECT_EQ(host.afterLoads, 0);
}

TEST_F(ProjectRoadTest, AFolderProjectOpensAndSavesThroughTheRoad)
{
    const QString file = SavedProject(QStringLiteral("shop/shop.tvkproj"));
    ASSERT_TRUE(QFileInfo(file).isFile());
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.OpenProject(file);
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsFolderProject());
    EXPECT_EQ(Shape(*p->DataDictionary), savedShape);
    EXPECT_TRUE(p->FailedFiles.isEmpty());

    // A table added and saved through the road is there on the next open.
    auto* extra = static_cast<TBRNEntity*>(
        p->AddNewObject(ClassOf<TBRNEntity>(), p->Diagrams->GetMainDiagram(), 40, 300));
    extra->SetName(QStringLiteral("PRODUCT"));
    host.log.clear();
    EXPECT_TRUE(road.SaveProject(false));
    EXPECT_TRUE(host.log.contains("progress: Saving project to folder \"" + QFileInfo(file).absolutePath() +
                                  "\" : 100%"))
        << host.log.join("\n").toStdString();
    // Taken now because the next open replaces the project, after which p must not be used.
    const QStringList shape = Shape(*p->DataDictionary);
    // Nothing should be unsaved at this point; with No as the answer, a question that came anyway
    // could not write the file a second time and hide a poor first save.
    host.yesNoCancel = 7;
    road.OpenProject(file);
    ASSERT_NE(projects.GetActiveProject(), nullptr);
    EXPECT_EQ(Shape(*projects.GetActiveProject()->DataDictionary), shape);
    EXPECT_EQ(projects.Count(), 1);
}

TEST_F(ProjectRoadTest, MergeConflictsEndWithNoProjectAndTheirList)
{
    const QString file = SavedProject(QStringLiteral("shop/shop.tvkproj"));
    // One table's file as a merge left it.
    const QString conflict = FileOfTable(file, "CUSTOMER");
    ASSERT_FALSE(conflict.isEmpty());
    // Wraps the whole table in the marks of a Git merge: the old content is one side and the other
    // side is empty. The marks alone must be enough for the file to count as a conflict.
    testsupport::writeBytes(conflict, "<<<<<<< HEAD\n" + testsupport::readBytes(conflict) + "=======\n>>>>>>> b\n");

    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    // Conflicts are handed to the host as a list and do not raise, in contrast to the broken
    // project file above.
    EXPECT_NO_THROW(road.OpenProject(file));
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
    ASSERT_EQ(host.conflicts.size(), 1);
    // Canonical paths are compared because the same file can be spelled in two ways, for example
    // through a linked temporary folder.
    EXPECT_EQ(QFileInfo(host.conflicts.first()).canonicalFilePath(), QFileInfo(conflict).canonicalFilePath());
    EXPECT_FALSE(road.Loading());
    EXPECT_EQ(host.afterLoads, 0);
    EXPECT_EQ(host.log.last(), QStringLiteral("hide"));
}

TEST_F(ProjectRoadTest, AnUnreadableFileOfAFolderProjectIsReportedAndLeftOut)
{
    const QString file = SavedProject(QStringLiteral("shop/shop.tvkproj"));
    const QString broken = FileOfTable(file, "ORDERS");
    ASSERT_FALSE(broken.isEmpty());
    // The tags are never closed, so the file cannot be parsed. One bad table must not stop the
    // project from opening: it is listed in FailedFiles and named in a notice.
    testsupport::writeBytes(broken, "<ENTITY><NAME>half written");

    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.OpenProject(file);
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->FailedFiles.size(), 1) << host.log.join("\n").toStdString();
    // filter and value(0) give an empty string when no such notice came, so the next check fails
    // and prints the log.
    const QString notice = host.log.filter(QStringLiteral("info: 1 file(s) of the project could not be read")).value(0);
    EXPECT_TRUE(notice.contains(QFileInfo(broken).fileName())) << host.log.join("\n").toStdString();
    EXPECT_EQ(host.afterLoads, 1);
}

TEST_F(ProjectRoadTest, AFolderProjectWhoseLastSaveStoppedHalfWayAsksBeforeOpening)
{
    const QString file = SavedProject(QStringLiteral("shop/shop.tvkproj"));
    const QString table = FileOfTable(file, "ORDERS");
    ASSERT_FALSE(table.isEmpty());
    // The journal a save leaves when it stops after putting it in place.
    const QString folder = QFileInfo(file).absolutePath();
    // The extra 1 skips the slash after the folder: "/t/shop" and "/t/shop/a/b.xml" give
    // "a/b.xml". The journal names files relative to the project folder.
    const QString relative = table.mid(folder.size() + 1);
    QDir().mkpath(folder + QStringLiteral("/.tarvik-save"));
    testsupport::writeBytes(folder + QStringLiteral("/.tarvik-save/save-journal"),
                            "Tarvik folder save\nW " + relative.toUtf8() + "\n");

    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    host.yesNo = false;
    // The answer No ends the open with an exception, and the table named in the journal must still
    // be on the disk afterwards.
    EXPECT_THROW(road.OpenProject(file), EBRNException);
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
    const QString question = host.log.filter(QStringLiteral("ask: The last save of the project")).value(0);
    EXPECT_TRUE(question.contains(QDir::toNativeSeparators(table))) << host.log.join("\n").toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("Do you want to open the project as it is?")));
    EXPECT_TRUE(QFileInfo(table).isFile());

    host.yesNo = true;
    road.OpenProject(file);
    ASSERT_NE(projects.GetActiveProject(), nullptr);
    EXPECT_EQ(Shape(*projects.GetActiveProject()->DataDictionary), savedShape);
    // The file is still listed on this second open, so the refused one must have left the journal
    // in place.
    EXPECT_EQ(projects.GetActiveProject()->InterruptedSaveFiles, QStringList{QFileInfo(table).absoluteFilePath()});
}

TEST_F(ProjectRoadTest, AVersion2FileOpensAfterItsConversion)
{
    // The old format goes by position: after each section mark the values follow one per line, and
    // the empty strings hold the places of values not given. Removing one would shift all the
    // values after it in that section.
    const QStringList lines = {
        "***VERSION***", "2.0", "", "Shop", "old shop", "Ann", "(c) Ann", "", "2001-02-03", "", "4000", "3000", "",
        "", "", "",
        "***ENTITY***", "CUSTOMER", "CU", "buyers", "", "10", "20", "120", "80",
        "***ATTRIBUTE***", "CUSTOMER", "ID", "", "", "", "AUTONUMBER", "", "", "", "no", "YES", "yes", "the key", "",
        "",
        "***ENDOFVERSION***"};
    const QString file = dir.file(QStringLiteral("v2.tvk"));
    testsupport::writeBytes(file, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");

    // The user stops at the choice of the target: no project, the file untouched.
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    // The conversion itself is agreed to, since yesNo is still true; the cancel comes at the later
    // choice of a target.
    host.target.clear();
    EXPECT_THROW(road.OpenProject(file), EBRNException);
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
    EXPECT_TRUE(host.log.contains("info: " + OldFormatNotice(file))) << host.log.join("\n").toStdString();
    EXPECT_EQ(host.log.last(), QStringLiteral("hide"));

    // Confirmed with a target: converted, opened, and the user told so.
    host.log.clear();
    host.target = QStringLiteral("dbindependent");
    road.OpenProject(file);
    TBRNProject* p = projects.GetActiveProject();
    ASSERT_NE(p, nullptr) << host.log.join("\n").toStdString();
    EXPECT_EQ(Shape(*p->DataDictionary), QStringList{QStringLiteral("CUSTOMER: ID(PK)")});
    const QString log = host.log.join("\n");
    EXPECT_TRUE(log.contains("ask: This is a project file for Tarvik for Databases")) << log.toStdString();
    EXPECT_TRUE(log.contains("target: Select new target DBMS")) << log.toStdString();
    EXPECT_TRUE(log.contains("progress: Converting file to the latest file format version.")) << log.toStdString();
    EXPECT_TRUE(log.contains("info: File converted succesfully.")) << log.toStdString();
    EXPECT_EQ(host.afterLoads, 1);

    // Refused conversion: the open ends with the user's cancel.
    road.CloseProjectQuery();
    host.yesNo = false;
    // Writes the version 2 text again after the conversion above, so that this open meets the old
    // format and asks once more.
    testsupport::writeBytes(file, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    // Caught by hand because the message matters as well as the type; ADD_FAILURE covers an open
    // that raises nothing.
    try {
        road.OpenProject(file);
        ADD_FAILURE() << "the open went on";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("User pressed cancel. Project not opened or converted."));
    }
    EXPECT_EQ(projects.GetActiveProject(), nullptr);
}

TEST_F(ProjectRoadTest, SwitchingTheTargetAndBackKeepsTablesKeysAndRelationships)
{
    TBRNProjects projects;
    RoadHost host;
    TProjectRoad road(projects, host);
    road.NewProjectClick();
    TBRNProject* p = projects.GetActiveProject();
    AddTables(p);
    const QStringList before = Shape(*p->DataDictionary);

    host.target = QStringLiteral("postgresql15");
    host.log.clear();
    road.SwitchTargetDBMS();
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    EXPECT_EQ(Shape(*p->DataDictionary), before);
    EXPECT_TRUE(host.log.contains(QStringLiteral("target: Select new target DBMS")));
    EXPECT_TRUE(host.log.last().startsWith(QStringLiteral("info: Project converted from target DBMS \"")));
    // The current target again is refused and changes nothing.
    EXPECT_THROW(road.SwitchTargetDBMS(), EBRNException);
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("postgresql15"));

    host.target = QStringLiteral("dbindependent");
    road.SwitchTargetDBMS();
    EXPECT_EQ(p->DataDictionary->GetDBID(), QStringLiteral("dbindependent"));
    // Compared with the shape from before the first switch, so a loss in either direction shows.
    EXPECT_EQ(Shape(*p->DataDictionary), before);
}

} // namespace
