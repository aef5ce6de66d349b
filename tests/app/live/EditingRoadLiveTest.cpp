// The editing road through the real main window, offscreen, ending on the
// live PostgreSQL server (scripts/live-servers.sh): a new PostgreSQL project,
// two tables placed with the entity tool (a stand-in entity editor gives each
// a key column), a relationship drawn between them with the key migrated, the
// parent deleted and the deletion undone, the project saved, closed and
// reopened, and its create script generated, run on the server with every
// error fatal and compared with the committed script.
#include "drivers/postgresql/live/PgLiveParameters.h"

#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/frmSaveProjectAs.h"
#include "dbms/SplitSQLScript.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "editors/frmSelectTarget.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "support/TextDiff.h"
#include "ui/DialogRunner.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Plays a user's session on one main window: mouse events go to the diagram's viewport, menu and
// tool commands are triggered as actions, and modal dialogs are answered by scoped runners. The
// stages of the single test build on each other, so their order matters, and they share the
// process-wide active project, options, dialog table and user services. The fixture swaps in its
// own options, dialogs and services, creates a database of its own on the server, and undoes this
// in TearDown. Whole project states are compared as text, and the caption of the undo action shows
// which step is on top of the undo stack.
class roadlive_Services : public TUserServices {
public:
    // Every question is answered yes, so an unwanted one would pass unseen; the test finds it only
    // by looking in this list.
    QStringList Questions;
    QStringList Errors;
    bool AskYesNo(const QString& question) override
    {
        Questions << question;
        return true;
    }
    int ShowInfoMessage(const QString&) override { return 1; }
    int ShowErrorMessage(const QString& text) override
    {
        Errors << text;
        return 1;
    }
};

// Needs an active project, whose settings, dictionary, diagrams and labels all go into the text.
// Two equal texts therefore mean that layout and settings agree too, not just the tables.
QString roadlive_Text()
{
    TBRNProject* p = GetActiveProject();
    return BuildVersionText(QString(), p->ProjectSettings.get(), p->DataDictionary.get(), p->Diagrams.get(),
                            p->Labels.get());
}

// The centre of an object's control in the view's client pixels.
QPoint roadlive_Centre(TDGPanelView& view, const TBRNNamedObject* object)
{
    // An object that is not on the panel, or has no control there, gives the default point (0, 0).
    TDGObject* o = view.Panel()->FindObjectByID(object->ID);
    if (!o || !o->AsControl())
        return QPoint();
    const TRect r = o->AsControl()->GetZoomedBounds();
    // The bounds count from the panel's origin, the mouse from the visible corner, hence the
    // subtraction. With Left 400, Right 500 and ScrollX 50 the answer is x = 450 - 50 = 400.
    return QPoint((r.Left + r.Right) / 2 - view.Panel()->ScrollX, (r.Top + r.Bottom) / 2 - view.Panel()->ScrollY);
}

class EditingRoadLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both skips come before the process-wide state is touched, so a skipped test has nothing
        // to put back.
        if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
        if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QPSQL")))
            TARVIK_LIVE_SKIP() << "Qt SQL plugin QPSQL missing";
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        SetUserServices(&services);
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
        // Copied before the assignments below overwrite them; TearDown writes the copies back for
        // the tests that follow in the same process.
        savedDialogs = AppDialogs();
        savedConfirm = AppOptions().ConfirmDeletions;
        savedLogs = AppOptions().LogFilesDirectory;
        AppOptions().ConfirmDeletions = false;
        AppOptions().LogFilesDirectory = dir.file(QStringLiteral("logs"));
        QDir().mkpath(AppOptions().LogFilesDirectory);
        // The stand-in entity editor gives a table its key column.
        AppDialogs() = TAppDialogs();
        // The key is named after its table, so a table T gets T_ID. The test later finds the
        // migrated column by this rule, so the two must change together.
        AppDialogs().EditEntity = [](TBRNEntity* entity, TBRNNamedObject*, QList<TBRNEntity*>& changed, int, int) {
            TBRNAttribute* key = entity->AddAttribute();
            key->SetName(entity->GetName() + QStringLiteral("_ID"));
            key->DataType->SetDataType(QStringLiteral("INTEGER"));
            key->DataType->ApplyDefinitionDefaults();
            key->SetPrimaryKey(true);
            changed << entity;
            return true;
        };
        // A number from 0 to 99999999 keeps concurrent runs apart. The name is all lower case
        // because PostgreSQL folds the unquoted name in CREATE DATABASE, and the later connection
        // has to find it under the same spelling.
        database = QStringLiteral("editroad_%1").arg(QRandomGenerator::global()->bounded(100000000));
        pglive_Admin(QStringLiteral("CREATE DATABASE ") + database);
        created = true;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp as well; created is still false then.
        if (!created)
            return;
        // PostgreSQL refuses to drop a database that still has sessions. That error is swallowed
        // so the options and services below are restored anyway.
        try {
            pglive_Admin(QStringLiteral("DROP DATABASE ") + database);
        } catch (const EBRNException&) {
        }
        AppDialogs() = savedDialogs;
        AppOptions().ConfirmDeletions = savedConfirm;
        AppOptions().LogFilesDirectory = savedLogs;
        // The services object is a member of this fixture and dies with it, so the global pointer
        // must not outlive the test.
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    // Sends the statements one at a time and stops at the first that fails, reporting the error
    // with its SQL. The fatal assertions leave only this function, which must return void for
    // them; the calling test goes on to its next line.
    void runOnServer(const QString& fileName)
    {
        QList<QStringList> statements;
        SplitSQLScript(QString::fromUtf8(testsupport::readBytes(fileName)), QStringLiteral("postgresql"),
                       QStringLiteral(";"), statements);
        // An empty script would run without any error and prove nothing.
        ASSERT_FALSE(statements.isEmpty());
        TPostgreSQLConnection server;
        pglive_Parameters(server, database);
        server.Connect();
        for (const QStringList& lines : statements) {
            const QString sql = lines.join(QLatin1Char('\n'));
            try {
                server.ExecuteSQL(sql);
            } catch (const std::exception& e) {
                FAIL() << e.what() << "\n" << sql.toStdString();
            }
        }
        server.Disconnect();
    }

    roadlive_Services services;
    testsupport::TempDir dir;
    // The values found by SetUp, kept for TearDown.
    TAppDialogs savedDialogs;
    bool savedConfirm = false;
    QString savedLogs;
    QString database;
    bool created = false;
};


TEST_F(EditingRoadLive, PlaceConnectDeleteUndoSaveReopenAndGenerate)
{
    TFormMain::TStartSettings quiet;
    quiet.ShowSplash = false;
    quiet.AutoStart = false;
    TFormMain w(quiet);
    // Leaves room in the diagram for the fixed click positions used below, x = 60 and x = 420.
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    // The options read at the show: deletions without questions.
    AppOptions().ConfirmDeletions = false;

    {
        TScopedDialogRunner runner([](QDialog& d) -> int {
            // The cast is unchecked: the target selection must be the only dialog opened while
            // this runner is in scope.
            auto& form = static_cast<TFormSelectTarget&>(d);
            form.rbTarget->setChecked(true);
            const auto items = form.lbTargets->findItems(QStringLiteral("PostgreSQL 15"), Qt::MatchStartsWith);
            EXPECT_EQ(items.size(), 1);
            // value(0) gives null instead of failing on an empty list, so a missing entry shows up
            // as the failed count above.
            form.lbTargets->setCurrentItem(items.value(0));
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        w.Action(QStringLiteral("mnuNewProjectClick"))->trigger();
    }
    ASSERT_NE(GetActiveProject(), nullptr);
    ASSERT_EQ(GetActiveDataDictionary()->GetDBID(), QStringLiteral("postgresql15"));
    QApplication::processEvents();
    TDGPanelView* view = w.ActiveView();
    ASSERT_NE(view, nullptr);
    // A scroll area takes its mouse events on the viewport, so the clicks have to be sent there
    // and use its coordinates.
    QWidget* surface = view->viewport();

    // Two tables with the entity tool: by its tool button, then by "&Insert".
    w.Action(QStringLiteral("ToolButtonClick_1"))->trigger();
    // The tool button and the menu item stand for one tool, so choosing either must check the
    // other.
    EXPECT_TRUE(w.Action(QStringLiteral("mnuInsertEntityClick"))->isChecked());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    // Placing a table falls back to tool 0, which is why the entity tool is chosen again for the
    // second one.
    EXPECT_TRUE(w.Action(QStringLiteral("ToolButtonClick_0"))->isChecked());
    w.Action(QStringLiteral("mnuInsertEntityClick"))->trigger();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(420, 60));
    QList<TBRNNamedObject*> entities;
    GetActiveDataDictionary()->GetEntities(entities);
    ASSERT_EQ(entities.size(), 2);
    auto* parent = static_cast<TBRNEntity*>(entities[0]);
    auto* child = static_cast<TBRNEntity*>(entities[1]);
    EXPECT_EQ(w.Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo add entity"));

    // A non-identifying relationship drawn from the parent to the child.
    w.Action(QStringLiteral("ToolButtonClick_3"))->trigger();
    const QPoint from = roadlive_Centre(*view, parent);
    const QPoint to = roadlive_Centre(*view, child);
    // The drag needs its moves between press and release. With centres at (120, 100) and (480,
    // 100), the first move goes to (300, 100).
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
    QList<TBRNNamedObject*> relationships;
    GetActiveDataDictionary()->GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    // The child's own key carries the child's name, so a column with the parent's name can only
    // have come through the relationship.
    TBRNAttribute* foreignKey = child->FindAttributeByName(parent->GetName() + QStringLiteral("_ID"));
    ASSERT_NE(foreignKey, nullptr);
    EXPECT_TRUE(foreignKey->IsForeignKey());
    EXPECT_EQ(w.Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo add relationship"));
    EXPECT_TRUE(w.Action(QStringLiteral("ToolButtonClick_0"))->isChecked());
    QApplication::processEvents();
    uitest::Shot(w, QStringLiteral("editing-road-drawn"));

    // The parent selected and deleted, then the deletion undone.
    const QString beforeDelete = roadlive_Text();
    // Taken while the entity still exists; after the deletion the table is looked up by name and
    // the two pointers are not used again.
    const QString parentName = parent->GetName();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, roadlive_Centre(*view, parent));
    w.Action(QStringLiteral("mnuDeleteClick"))->trigger();
    parent = nullptr;
    child = nullptr;
    EXPECT_EQ(GetActiveDataDictionary()->FindEntity(parentName), nullptr);
    EXPECT_EQ(w.Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo delete object(s)"));
    EXPECT_TRUE(services.Questions.isEmpty()) << services.Questions.join(QLatin1Char('\n')).toStdString();
    w.Action(QStringLiteral("mnuUndoClick"))->trigger();
    EXPECT_TRUE(roadlive_Text() == beforeDelete) << testsupport::TextDiff(beforeDelete, roadlive_Text());
    // One undo has to take back the whole deletion, which leaves the relationship as the next
    // step.
    EXPECT_EQ(w.Action(QStringLiteral("mnuUndoClick"))->text(), QStringLiteral("Undo add relationship"));

    // Saved, closed and reopened: the same text.
    const QString file = dir.file(QStringLiteral("road.tvk"));
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = static_cast<TFormSaveProjectAs&>(d);
            // Name and folder together must give road.tvk in the temporary folder, the path
            // checked after the save.
            form.eName->setText(QStringLiteral("road"));
            form.eLocation->setText(dir.path());
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        w.Action(QStringLiteral("mnuSaveProjectAsClick"))->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    // Taken before the close, since the text is built from the active project.
    const QString saved = roadlive_Text();
    w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    // With no project left here, the one found after OpenProjectFile must have come from the file.
    ASSERT_EQ(GetActiveProject(), nullptr);
    w.OpenProjectFile(file);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_TRUE(roadlive_Text() == saved) << testsupport::TextDiff(saved, roadlive_Text());

    // The create script: generated, run on the server, equal to the committed one.
    const QString createFile = dir.file(QStringLiteral("road_create.sql"));
    const QString dropFile = dir.file(QStringLiteral("road_drop.sql"));
    // The paths are set in the project because the runner below accepts the dialog without filling
    // it in. This comes after the text comparison, which the new values would otherwise disturb.
    GetActiveProject()->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"), createFile);
    GetActiveProject()->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"), dropFile);
    {
        TScopedDialogRunner runner([](QDialog&) { return int(QDialog::Accepted); });
        w.Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(createFile));
    runOnServer(createFile);
    // The script as committed, its moment of creation left out.
    QByteArray script = testsupport::readBytes(createFile);
    // Matches exactly twelve spaces before the date. If that layout changes, the real time stays
    // in the script and the comparison fails.
    static const QRegularExpression moment(QStringLiteral("Created on: {12}\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
    script = QString::fromUtf8(script)
                 .replace(moment, QStringLiteral("Created on:            YYYY-MM-DD HH:NN"))
                 .toUtf8();
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/app/live/data/editing_road_create.sql");
    // Compared byte for byte, so an intended change to the generated script needs the committed
    // file changed with it.
    EXPECT_EQ(script.toStdString(), testsupport::readBytes(golden).toStdString());
    EXPECT_TRUE(services.Errors.isEmpty()) << services.Errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace
