// The import run headless: its dialogs answered by a host, its questions and
// notices recorded. Chinook's PostgreSQL script into an empty project, the
// refusals and failures that leave the project as it was, schema diagrams,
// another DBMS than the project's, a database import from an SQLite file, and
// the import menus built from the targets.
#include "app/core/AppDialogs.h"
#include "app/core/AppStartup.h"
#include "app/core/ImportMenus.h"
#include "app/core/ImportRun.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/dgbase.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "import/core/ImportOptions.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace importrun_test {

// Registers itself as the program's user services for as long as it lives, so questions and
// notices land in the log instead of on a screen. Only one may exist at a time, since the
// destructor sets the services back to null.
class importrun_Services : public TUserServices {
public:
    importrun_Services() { SetUserServices(this); }
    ~importrun_Services() override { SetUserServices(nullptr); }
    QStringList log;
    int shown = 0;
    int hidden = 0;
    bool progressVisible = false;
    // Questions are answered No unless a test changes this.
    bool yes = false;
    bool AskYesNo(const QString& q) override
    {
        log << QStringLiteral("ask: ") + q;
        return yes;
    }
    int ShowInfoMessage(const QString& t) override
    {
        log << QStringLiteral("info: ") + t;
        return 1;
    }
    int ShowErrorMessage(const QString& t) override
    {
        log << QStringLiteral("error: ") + t;
        return 1;
    }
    void ShowProgress(const QString&, int) override
    {
        ++shown;
        // The tests read this after each run, including runs that raise, to see that no progress
        // window is left open.
        progressVisible = true;
    }
    void HideProgress() override
    {
        ++hidden;
        progressVisible = false;
    }
};

// Plays the main window and its dialogs from answers set beforehand. The calls list keeps the
// order of the steps, which the tests use to tell whether a project was made, whether the undo
// history was detached and whether a run got to its end.
class importrun_Host : public TImportRunHost {
public:
    // The dialog's answers.
    bool dialogOK = true;
    QString sqlFile;
    QStringList parameters;  // "NAME=value"
    QStringList options;
    // The selection: OK, and the display names to leave out.
    bool selectOK = true;
    QStringList leaveOut;
    QStringList calls;
    QStringList logLines;
    int selectionShown = 0;

    // Hands the answers back through the reference parameters. On Cancel it returns before
    // touching them, so the caller's values stay as they were. The call is recorded first, so a
    // cancelled dialog is still seen in the list.
    bool ShowImportDialog(const QString& dbmsId, int importKind, TBRNSettingsList& p, TBRNSettingsList& o,
                          QString& file) override
    {
        calls << QStringLiteral("dialog %1 %2").arg(dbmsId).arg(importKind);
        if (!dialogOK)
            return false;
        p.Assign(parameters);
        o.Assign(options);
        file = sqlFile;
        return true;
    }
    // Acts as the user unticking tables by name.
    bool ShowSelectObjects(TBRNDataDictionary& dictionary) override
    {
        ++selectionShown;
        if (!selectOK)
            return false;
        // The IDs are collected first and the objects deleted afterwards in one go, because
        // deleting inside the loop would leave pointers in the entity list to objects already
        // gone.
        QStringList ids;
        QList<TBRNNamedObject*> entities;
        dictionary.GetEntities(entities);
        for (TBRNNamedObject* e : entities)
            if (leaveOut.contains(e->GetName()))
                ids << e->ID;
        DeleteObjectsLeftOut(dictionary, ids);
        return true;
    }
    // Recorded because its absence later shows that a run worked in the project already open.
    void ProjectAfterLoad(TBRNProject*) override { calls << QStringLiteral("after load"); }
    // Set: the window fails while the project is being built.
    bool failToClearBrowsers = false;
    void ClearBrowsers() override
    {
        // Stops the run in the middle of building, after the dialogs have been answered.
        if (failToClearBrowsers)
            throw EBRNException(QStringLiteral("the window failed"));
    }
    void BindBrowsers() override {}
    // Only lines logged after the last clear are left for the tests to look at.
    void ClearMessages() override { logLines.clear(); }
    void AddLogLine(int, const QString& line) override { logLines << line; }
    void DetachUndo() override { calls << QStringLiteral("detach undo"); }
    void AttachUndo(TBRNDataDictionary*) override { calls << QStringLiteral("attach undo"); }
    void ClearUndo() override { calls << QStringLiteral("clear undo"); }
    void ShowActiveDiagram() override {}
};

// File names are appended directly, so this path has to end with a separator.
const QString importrun_Corpus = testsupport::chinookCorpus();

// Counts one kind of object. The dictionary's own Count is used where the tests need to know that
// it holds nothing of any kind.
int importrun_Count(const TBRNDataDictionary& dd, bool relationships)
{
    QList<TBRNNamedObject*> list;
    if (relationships)
        dd.GetRelationships(list);
    else
        dd.GetEntities(list);
    return int(list.size());
}

// Turns settings, dictionary, diagrams and labels into one text, so two projects can be compared
// as strings. The archived versions are not among the arguments, so tests that care about them
// compare their count separately.
QString importrun_Text(TBRNProject& p)
{
    return BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(), p.Diagrams.get(),
                            p.Labels.get());
}

} // namespace importrun_test

// Gives each test its own project list, recorded services and scripted host. The usual course is
// to set the host's answers, call Run, and then look at the active project and at what the host
// and the services recorded.
class ImportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetProjects(&projects);
        TargetDatabases().LoadDefinitions();
    }
    // The program keeps pointers and paths that outlast a test. The project list must be taken
    // back here, because it is a member of this fixture and is destroyed right after.
    void TearDown() override
    {
        SetProjects(nullptr);
        SetAppFolder(QString());
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString file = dir.file(name);
        testsupport::writeBytes(file, bytes);
        return file;
    }
    // Kind 0 imports from a database and kind 1 from an SQL file. The run object ends with this
    // method, so its diagram count is copied out first. When the import raises, the copy is
    // skipped and schemaDiagrams keeps its earlier value.
    TImportRunResult Run(const QString& dbmsId, int kind)
    {
        TImportRun run(projects, host);
        lastRun = &run;
        const TImportRunResult result = run.ImportDatabase(dbmsId, kind);
        schemaDiagrams = run.SchemaDiagramCount;
        lastRun = nullptr;
        return result;
    }
    // Members are destroyed in reverse order: the host and services go before the projects, and
    // the folder goes last, so files outlive the projects that were opened from them.
    testsupport::TempDir dir;
    TBRNProjects projects;
    importrun_test::importrun_Services services;
    importrun_test::importrun_Host host;
    TImportRun* lastRun = nullptr;
    // -1 tells "no run has finished" from 0, a run that made no subdiagrams.
    int schemaDiagrams = -1;
};

TEST_F(ImportRunTest, ChinookScriptFillsAnEmptyProjectWithTheChosenTables)
{
    // The script is not part of every checkout, so the test is skipped rather than failed without
    // it.
    if (!QFile::exists(importrun_test::importrun_Corpus + QStringLiteral("Chinook_PostgreSql.sql")))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    host.sqlFile = importrun_test::importrun_Corpus + QStringLiteral("Chinook_PostgreSql.sql");
    host.leaveOut = {QStringLiteral("playlist"), QStringLiteral("genre")};
    // No project is open at this point, so the run has to create one and give it the chosen DBMS.
    ASSERT_EQ(Run(QStringLiteral("postgresql15"), 1), TImportRunResult::Imported);
    TBRNProject* project = projects.GetActiveProject();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    // 11 tables less 2; the relationships to them went with them.
    EXPECT_EQ(importrun_test::importrun_Count(*project->DataDictionary, false), 9);
    EXPECT_EQ(importrun_test::importrun_Count(*project->DataDictionary, true), 9);
    EXPECT_FALSE(project->DataDictionary->FindEntity(QStringLiteral("genre")));
    // Every table and relationship on the main diagram, laid out without overlaps.
    TBRNDiagram* main = project->Diagrams->GetMainDiagram();
    ASSERT_TRUE(main);
    // With no schemas to split by, the main diagram is the only one and is also the active one.
    EXPECT_EQ(project->GetActiveDiagram(), main);
    EXPECT_EQ(project->Diagrams->Count(), 1);
    std::vector<TDGControl*> controls;
    main->GetControls(controls);
    QList<QRect> boxes;
    // Other controls may be on the diagram, so only those standing for an entity are taken. A
    // QRect made from two points includes both corners, so a box ending at x = 10 and another
    // starting at x = 10 already count as overlapping.
    for (TDGControl* c : controls)
        if (c->ModelObject() && c->ModelObject()->Kind == okEntity)
            boxes << QRect(QPoint(c->ObjectLeft(), c->ObjectTop()), QPoint(c->ObjectRight(false), c->ObjectBottom(false)));
    int connectors = 0;
    // Connectors are filtered in the same way, by the model object behind them.
    for (int i = 0; i < main->ConnectorCount(); ++i)
        if (main->GetConnector(i)->ModelObject() && main->GetConnector(i)->ModelObject()->Kind == okRelationship)
            ++connectors;
    EXPECT_EQ(boxes.size(), 9);
    EXPECT_EQ(connectors, 9);
    // Starting at i + 1 takes each pair once and never compares a box with itself: 9 boxes give 36
    // pairs.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    // One archived version, the undo history emptied after the rebuild.
    ASSERT_EQ(project->OldVersions->Count(), 1);
    // The label goes on with the time of the import, so only the part up to the century is
    // compared.
    EXPECT_TRUE(project->OldVersions->Get(0)->VersionLabel.startsWith(QLatin1String("Archived imported model 20")));
    EXPECT_EQ(project->OldVersions->Get(0)->Comments,
              QStringLiteral("This version has been archived automatically after importing from the database."));
    // The undo history must be off while the model is filled. Taking the index of the first detach
    // covers two mistakes at once: attaching too early, and not attaching at all, since a missing
    // entry gives -1 and fails the comparison.
    const qsizetype detach = host.calls.indexOf(QStringLiteral("detach undo"));
    EXPECT_GE(detach, 0);
    EXPECT_LT(detach, host.calls.indexOf(QStringLiteral("attach undo")));
    // Clearing comes last, so that nothing done during the rebuild can be undone step by step.
    EXPECT_EQ(host.calls.last(), QStringLiteral("clear undo"));
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(0));
    EXPECT_EQ(schemaDiagrams, 0);
    EXPECT_FALSE(services.progressVisible);
    // The script's statements that made nothing are counted in one line.
    const QStringList nothing = host.logLines.filter(QStringLiteral("held nothing to import: "));
    ASSERT_EQ(nothing.size(), 1) << host.logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(nothing[0].contains(QLatin1String("INSERT"))) << nothing[0].toStdString();
    EXPECT_TRUE(host.logLines.filter(QStringLiteral("Adding ")).isEmpty());

    // Saved and opened again, the project is the same.
    const QString file = dir.file(QStringLiteral("chinook.tvk"));
    // Save takes no name, so the file name has to be set before it.
    project->SetFileName(file);
    project->Save();
    TBRNProject reopened;
    reopened.OpenFile(file);
    EXPECT_EQ(importrun_test::importrun_Text(reopened), importrun_test::importrun_Text(*project));
    EXPECT_EQ(reopened.OldVersions->Count(), 1);
}

TEST_F(ImportRunTest, RefusalsCancelsAndBadScriptsLeaveTheProjectAsItWas)
{
    // Each input stands for one way a script can go: usable, readable but creating nothing, and
    // not text at all.
    const QString good = Write(QStringLiteral("good.sql"), "CREATE TABLE a (id INTEGER PRIMARY KEY);\n");
    const QString noObjects = Write(QStringLiteral("none.sql"), "INSERT INTO a VALUES (1);\nGRANT SELECT ON a TO b;\n");
    QByteArray binaryBytes("CREATE TABLE a (id INTEGER);");
    // The zero byte is appended on its own because a string literal would end there. The file
    // begins with a valid statement, so it must be refused for its bytes and not for lack of a
    // table.
    binaryBytes.append('\0');
    binaryBytes.append(QByteArray(300, '\x02'));
    const QString binary = Write(QStringLiteral("binary.sql"), binaryBytes);
    const struct {
        const char* what;
        QString file;
        bool dialogOK;
        bool selectOK;
        TImportRunResult result;  // when nothing raises
        const char* error;        // part of the raised text; nullptr: nothing raised
        const char* notice;       // part of the last notice; nullptr: none
    } cases[] = {
        {"dialog cancelled", good, false, true, TImportRunResult::Cancelled, nullptr, nullptr},
        {"selection cancelled", good, true, false, TImportRunResult::Cancelled, nullptr, nullptr},
        {"empty file name", QString(), true, true, TImportRunResult::Cancelled, "No SQL file was chosen", nullptr},
        {"blank file name", QStringLiteral("   "), true, true, TImportRunResult::Cancelled, "No SQL file was chosen",
         nullptr},
        {"missing file", dir.file(QStringLiteral("gone.sql")), true, true, TImportRunResult::Cancelled,
         "does not exist", nullptr},
        {"a folder", dir.path(), true, true, TImportRunResult::Cancelled, "cannot be read", nullptr},
        {"binary file", binary, true, true, TImportRunResult::Cancelled, "binary", nullptr},
        {"no objects", noObjects, true, true, TImportRunResult::NothingFound, nullptr, "No database objects were found"},
    };
    // Each round closes the project and empties the records, so the run starts without a project
    // and no notice or call from an earlier case can satisfy a check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        projects.CloseActiveProject();
        services.log.clear();
        host.calls.clear();
        host.selectionShown = 0;
        host.sqlFile = c.file;
        host.dialogOK = c.dialogOK;
        host.selectOK = c.selectOK;
        QString error;
        // No case expects Imported. If a run raises where it should not, this value is still
        // there, the comparison below fails, and the raised text is printed with it.
        TImportRunResult result = TImportRunResult::Imported;
        try {
            result = Run(QStringLiteral("postgresql15"), 1);
        } catch (const EBRNException& e) {
            error = e.Message();
        }
        // For a case that raises, the result column is not read, since no result was returned.
        if (c.error)
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        else
            EXPECT_EQ(result, c.result) << error.toStdString();
        if (c.notice)
            EXPECT_TRUE(services.log.join(QLatin1Char('\n')).contains(QLatin1String(c.notice)));
        // The project the run created stays, empty, with nothing archived.
        TBRNProject* project = projects.GetActiveProject();
        ASSERT_TRUE(project);
        // In the cancelled selection a table had already been read from the script. The count of 0
        // shows that objects reach the project only after the selection is confirmed.
        EXPECT_EQ(project->DataDictionary->Count(), 0);
        EXPECT_EQ(project->OldVersions->Count(), 0);
        EXPECT_FALSE(services.progressVisible);
        // Clearing the undo history is the last step of a completed import, so its absence shows
        // that the run stopped earlier.
        EXPECT_FALSE(host.calls.contains(QStringLiteral("clear undo")));
        // A file that cannot be read is refused before the objects are offered.
        if (c.error)
            EXPECT_EQ(host.selectionShown, 0);
    }

    // Into a model that holds an object: the notice and nothing else.
    projects.CloseActiveProject();
    // A project made by hand needs its DBMS and an active main diagram before a run can work in
    // it.
    TBRNProject* project = projects.NewProject();
    project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
    // One object of any kind is enough to make the model count as not empty.
    project->DataDictionary->AddNew(ClassOf<TBRNEntity>());
    // Taken after the object is added, so the comparison below covers that object too.
    const QString before = importrun_test::importrun_Text(*project);
    host.calls.clear();
    host.sqlFile = good;
    host.dialogOK = host.selectOK = true;
    EXPECT_EQ(Run(QStringLiteral("postgresql15"), 1), TImportRunResult::Refused);
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + ImportRefusalText());
    // Not even the dialog was shown: the refusal comes before any question to the user.
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(importrun_test::importrun_Text(*project), before);
}

TEST_F(ImportRunTest, AFailureWhileTheProjectIsBuiltLeavesItAsItWas)
{
    // The project exists before the run, so what is checked is that it gets back its earlier
    // state, not that a new one stays empty.
    TBRNProject* project = projects.NewProject();
    project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
    // Stored parameters of the compare tools stay as they are.
    project->ProjectSettings->UpdDB_DBParams.SetValue(QStringLiteral("HOST"), QStringLiteral("kept"));
    // Two tables and a reference between them, so both entities and a relationship would be left
    // behind if the work were not undone.
    host.sqlFile = Write(QStringLiteral("two.sql"), "CREATE TABLE a (id INTEGER PRIMARY KEY);\n"
                                                    "CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES a (id));\n");
    host.parameters = {QStringLiteral("HOST=new")};
    host.failToClearBrowsers = true;
    EXPECT_THROW(Run(QStringLiteral("postgresql15"), 1), EBRNException);
    // The model, the archive and the diagrams are all back to their state before the run: no
    // objects, no version, and the one main diagram without a control on it.
    EXPECT_EQ(project->DataDictionary->Count(), 0);
    EXPECT_EQ(project->OldVersions->Count(), 0);
    EXPECT_EQ(project->Diagrams->Count(), 1);
    std::vector<TDGControl*> controls;
    project->Diagrams->GetMainDiagram()->GetControls(controls);
    EXPECT_TRUE(controls.empty());
    EXPECT_FALSE(services.progressVisible);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("clear undo")));
    // The run got as far as the parameters: the empty group took them, the other kept its own.
    EXPECT_EQ(project->ProjectSettings->UpdModel_DBParams.GetValue(QStringLiteral("HOST")), QStringLiteral("new"));
    EXPECT_EQ(project->ProjectSettings->UpdDB_DBParams.GetValue(QStringLiteral("HOST")), QStringLiteral("kept"));
}

TEST_F(ImportRunTest, TwoSchemasGiveOneSubdiagramEach)
{
    // Each schema holds two tables, and the one reference in each stays inside its schema. The
    // last name is written with doubled quotation marks, which stand for single ones, so the table
    // is called it's "odd".
    const QString file = Write(QStringLiteral("schemas.sql"),
                               "CREATE TABLE sales.orders (id INTEGER PRIMARY KEY, customer_id INTEGER);\n"
                               "CREATE TABLE sales.lines (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES "
                               "sales.orders (id));\n"
                               "CREATE TABLE hr.staff (id INTEGER PRIMARY KEY);\n"
                               "CREATE TABLE hr.\"it's \"\"odd\"\"\" (id INTEGER PRIMARY KEY, staff_id INTEGER "
                               "REFERENCES hr.staff (id));\n");
    host.sqlFile = file;
    ASSERT_EQ(Run(QStringLiteral("postgresql15"), 1), TImportRunResult::Imported);
    TBRNProject* project = projects.GetActiveProject();
    // Two schemas give two subdiagrams, and the main diagram makes three. The main one stays
    // active.
    EXPECT_EQ(schemaDiagrams, 2);
    EXPECT_EQ(project->Diagrams->Count(), 3);
    EXPECT_EQ(project->GetActiveDiagram(), project->Diagrams->GetMainDiagram());
    EXPECT_EQ(services.log.last(), QStringLiteral("info: ") + TImportRun::SuccessText(2));
    EXPECT_TRUE(TImportRun::SuccessText(2).startsWith(
        QLatin1String("Database successfully imported. One main diagram and 2 subdiagram(s) (one for each "
                      "schema/owner) were created.\r\n\r\n")));
    // The hostile name reaches the model, the diagram and the saved file.
    EXPECT_TRUE(project->DataDictionary->FindEntity(QStringLiteral("hr.it's \"odd\"")) ||
                project->DataDictionary->FindEntity(QStringLiteral("it's \"odd\"")));
    const QString saved = dir.file(QStringLiteral("schemas.tvk"));
    project->SetFileName(saved);
    project->Save();
    TBRNProject reopened;
    reopened.OpenFile(saved);
    // The odd name has to come through the file format as well: wrong quoting on saving would
    // change this text or stop the file from opening.
    EXPECT_EQ(importrun_test::importrun_Text(reopened), importrun_test::importrun_Text(*project));
    EXPECT_EQ(reopened.Diagrams->Count(), 3);
}

TEST_F(ImportRunTest, ScriptOfAnotherDBMSIsConvertedToTheProjectsTarget)
{
    // An empty project of another DBMS is already open, so the run must use it instead of making
    // one.
    TBRNProject* project = projects.NewProject();
    project->DataDictionary->SetDBID(QStringLiteral("mysql8"));
    project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
    host.sqlFile = Write(QStringLiteral("pg.sql"), "CREATE TABLE t (id SERIAL PRIMARY KEY, body TEXT, ok BOOLEAN);\n");
    // The DBMS given here decides how the script is read. The project's own decides what the
    // columns become.
    ASSERT_EQ(Run(QStringLiteral("postgresql15"), 1), TImportRunResult::Imported);
    EXPECT_EQ(projects.GetActiveProject(), project);
    EXPECT_EQ(project->DataDictionary->GetDBID(), QStringLiteral("mysql8"));
    auto* table = dynamic_cast<TBRNEntity*>(project->DataDictionary->FindEntity(QStringLiteral("t")));
    ASSERT_TRUE(table);
    // SERIAL, TEXT and BOOLEAN are PostgreSQL spellings. The check is that no column is lost in
    // the conversion, not which type each one gets.
    EXPECT_EQ(table->AttributeCount(), 3);
    // No project was made and the dialog asked about the chosen DBMS.
    EXPECT_FALSE(host.calls.contains(QStringLiteral("after load")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("dialog postgresql15 1")));
}

TEST_F(ImportRunTest, DatabaseImportKeepsItsParametersWithoutThePassword)
{
    const QString file = dir.file(QStringLiteral("shop.db"));
    {
        // The block ends the database and query objects before removeDatabase is called. Qt needs
        // that, because a connection still held by an object is in use and cannot be removed
        // properly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("importrun"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY)")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("importrun"));
    // The password appears twice, as its own parameter and inside the connection string, so
    // removing the one entry alone is not enough.
    host.parameters = {QStringLiteral("DATABASEFILE=") + file, QStringLiteral("PASSWORD=secret"),
                       QStringLiteral("DSN=Driver=x;PWD=hidden;")};
    // Without relationships the finder is offered only when it is there.
    for (bool finder : {false, true}) {
        SCOPED_TRACE(finder);
        projects.CloseActiveProject();
        services.log.clear();
        // Made here instead of through Run, because the finder has to be set on the object before
        // the import starts.
        TImportRun run(projects, host);
        int made = 0;
        if (finder)
            run.CreateSmartRelationshipFinder = [&made](TBRNDataDictionary*) {
                ++made;
                return std::unique_ptr<TSmartRelationshipFinder>();
            };
        ASSERT_EQ(run.ImportDatabase(QStringLiteral("sqlite"), 0), TImportRunResult::Imported);
        // Two tables without a reference would justify the question in both rounds, so only the
        // presence of the finder decides whether it is asked.
        EXPECT_EQ(services.log.contains(QStringLiteral("ask: ") + QLatin1String(ImportNoRelationshipsQuestion)),
                  finder);
        EXPECT_EQ(made, 0);  // the question was answered No
        TBRNProject* project = projects.GetActiveProject();
        EXPECT_EQ(importrun_test::importrun_Count(*project->DataDictionary, false), 2);
        // The project is new in each round and both groups start empty, so both receive the
        // parameters.
        for (TBRNSettingsList* kept :
             {&project->ProjectSettings->UpdModel_DBParams, &project->ProjectSettings->UpdDB_DBParams}) {
            EXPECT_EQ(kept->GetValue(QStringLiteral("DATABASEFILE")), file);
            // A null and an empty string compare equal here, so it makes no difference whether the
            // entry was removed or only emptied.
            EXPECT_EQ(kept->GetValue(QStringLiteral("PASSWORD")), QString());
            EXPECT_FALSE(kept->GetValue(QStringLiteral("DSN")).contains(QLatin1String("hidden")));
        }
    }
}

TEST_F(ImportRunTest, ImportMenusFollowTheTargets)
{
    // The menu has families at the top. Below a family come either the commands themselves or,
    // when it has several targets, one sub-item for each target with its commands inside.
    const QList<TImportMenuItem> menu = BuildImportMenuItems(TargetDatabases());
    QStringList families;
    for (const TImportMenuItem& f : menu)
        families << f.Caption;
    // Sorting a copy and comparing it with the original checks the order without naming the
    // families, so a new target does not break the test.
    QStringList sorted = families;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(families, sorted);
    // Database-independent targets and the repository's own never show.
    EXPECT_FALSE(families.contains(TargetDatabases().GetInfoById(QStringLiteral("dbindependent")).FamilyName));
    EXPECT_FALSE(families.contains(QStringLiteral("Repository")));
    // Returns a copy of the family. An unknown caption gives an empty item, so the size checks
    // below fail cleanly instead of reading past a list.
    const auto family = [&menu](const QString& caption) {
        for (const TImportMenuItem& f : menu)
            if (f.Caption == caption)
                return f;
        return TImportMenuItem();
    };
    // One target: the commands right under the family.
    const TImportMenuItem pg = family(QStringLiteral("PostgreSQL"));
    // Stops the test on a wrong size, since the lines below read both entries.
    ASSERT_EQ(pg.Items.size(), 2);
    EXPECT_EQ(pg.Items[0].Caption, QStringLiteral("Import a PostgreSQL 15 database..."));
    EXPECT_EQ(pg.Items[0].ImportKind, 0);
    EXPECT_EQ(pg.Items[1].Caption, QStringLiteral("Import a PostgreSQL 15 SQL file..."));
    EXPECT_EQ(pg.Items[1].ImportKind, 1);
    EXPECT_EQ(pg.Items[1].DBMSId, QStringLiteral("postgresql15"));
    // A command's Tag is a position in the list of target names, and it is right only for the list
    // fetched and sorted in this same way. Another order would make the Tag point at a different
    // database.
    QStringList names;
    TargetDatabases().GetNames(names, true);
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names.at(pg.Items[1].Tag), QStringLiteral("PostgreSQL 15"));
    // Two Oracle targets: one sub-item each, the last sorted first, with "an".
    const TImportMenuItem oracle = family(TargetDatabases().GetInfoById(QStringLiteral("oracle12")).FamilyName);
    // Unlike the families, the targets inside one run in falling order, so the first caption
    // compares greater than the second.
    ASSERT_EQ(oracle.Items.size(), 2);
    EXPECT_FALSE(oracle.Items[0].IsCommand());
    EXPECT_GT(oracle.Items[0].Caption.compare(oracle.Items[1].Caption, Qt::CaseInsensitive), 0);
    ASSERT_FALSE(oracle.Items[0].Items.isEmpty());
    EXPECT_TRUE(oracle.Items[0].Items[0].Caption.startsWith(QLatin1String("Import an Oracle")));
    // Article by the first letter, in any case.
    EXPECT_EQ(ImportMenuCaption(QStringLiteral("oracle x"), true), QStringLiteral("Import an oracle x SQL file..."));
    EXPECT_EQ(ImportMenuCaption(QStringLiteral("Umbra"), false), QStringLiteral("Import an Umbra database..."));
    EXPECT_EQ(ImportMenuCaption(QStringLiteral("MySQL 8"), false), QStringLiteral("Import a MySQL 8 database..."));
    // A target without a native importer that is not an SQL target shows nowhere.
    for (const TImportMenuItem& f : menu)
        for (const TImportMenuItem& i : f.Items)
            for (const TImportMenuItem& c : i.IsCommand() ? QList<TImportMenuItem>{i} : i.Items) {
                // A command standing right under its family is wrapped in a list of one, so both
                // menu shapes pass through the same check. A database import needs a native
                // importer, while an SQL file import needs a target of the SQL type.
                const TTargetDatabaseInfo info = TargetDatabases().GetInfoById(c.DBMSId);
                EXPECT_TRUE(c.ImportKind == 0 ? info.NativeImporter : info.TargetType == ttSQL) << c.Caption.toStdString();
            }
}
