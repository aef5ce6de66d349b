// The project road and the command state wired into the main window: new
// project through the target selection, the command state applied to the
// actions by name, save as and close.
#include "app/TFormMain.h"
#include "app/core/AppStartup.h"
#include "app/frmSaveProjectAs.h"
#include "editors/frmSelectTarget.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "ui/BRNMRU.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"

#include "support/TestSupport.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A single scenario takes one main window through a project's whole life: nothing open, created,
// saved under a name, closed, and opened again from disk. Every step works on what the step before
// it left, so the order can't be changed. Message boxes go to QuietServices, which records the
// text instead of blocking, and each modal dialog is answered by a TScopedDialogRunner whose block
// also holds the menu trigger. After each step the test compares the window title, the enabled
// actions and the current page with the active project.
class QuietServices : public TUserServices {
public:
    QStringList infos;
    QStringList errors;
    int ShowInfoMessage(const QString& text) override { infos << text; return 1; }
    int ShowErrorMessage(const QString& text) override { errors << text; return 1; }
};

class MainWindowRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        SetUserServices(&services);
        // A target remembered from an earlier run would otherwise still be stored, so the test
        // starts without one and has to pick SQLite itself.
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
    }
    void TearDown() override
    {
        // The global services pointer refers to a member of this fixture and would dangle once the
        // fixture is destroyed, so it is reset here.
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    static TFormMain::TStartSettings quiet()
    {
        TFormMain::TStartSettings s;
        s.ShowSplash = false;
        s.AutoStart = false;
        return s;
    }
    QuietServices services;
    testsupport::TempDir dir;
};


TEST_F(MainWindowRoad, NewProjectSaveAsAndCloseDriveTheCommandState)
{
    TFormMain w(quiet());
    w.resize(1100, 700);
    w.show();
    w.UpdateCommandState();
    // With no project the name between the two hyphens is empty, which leaves two spaces there.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarvik for Databases 14.4.1 -  -"));
    EXPECT_TRUE(w.Action(QStringLiteral("mnuOpenProjectClick"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("mnuNewProjectClick"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("mnuHelpIndexClick"))->isEnabled());
    for (const char* name : {"mnuSaveProjectClick", "mnuGenerateDatabaseClick", "mnuCopyClick", "mnuUndoClick",
                             "mnuSwitchTargetDatabaseClick"})
        EXPECT_FALSE(w.Action(QString::fromLatin1(name))->isEnabled()) << name;

    {
        // The runner lives only to the end of this block, so it answers this one dialog and the
        // save dialog below gets its own. The cast is unchecked: the first dialog the command
        // opens must be the target selection.
        TScopedDialogRunner runner([](QDialog& d) -> int {
            auto& form = static_cast<TFormSelectTarget&>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Select target DBMS"));
            form.rbTarget->setChecked(true);
            const auto items = form.lbTargets->findItems(QStringLiteral("SQLite"), Qt::MatchStartsWith);
            EXPECT_EQ(items.size(), 1);
            // The list is searched by prefix, and value(0) gives a null item when nothing matches,
            // so a missing target fails the expectations instead of reading past the list.
            form.lbTargets->setCurrentItem(items.value(0));
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            // The result comes from the form's own reaction to the click, so a form that refuses
            // the input is not reported as accepted.
            return form.result();
        });
        w.Action(QStringLiteral("mnuNewProjectClick"))->trigger();
    }
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveDataDictionary()->GetDBID(), QStringLiteral("sqlite"));
    EXPECT_EQ(w.Pages->currentWidget(), w.pProject);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarvik for Databases 14.4.1 - New project -"));
    EXPECT_TRUE(w.sbDBMS->text().startsWith(QStringLiteral("SQLite")));
    EXPECT_TRUE(w.Action(QStringLiteral("mnuSaveProjectClick"))->isEnabled());
    EXPECT_TRUE(w.Action(QStringLiteral("mnuGenerateDatabaseClick"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("mnuViewLastGeneratedClick"))->isEnabled());
    // SQLite has no sequences, procedures or schemas.
    EXPECT_FALSE(w.Action(QStringLiteral("mnuViewSequencesClick"))->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("mnuManageSchemasownersClick"))->isVisible());
    EXPECT_TRUE(services.infos.value(0).startsWith(QStringLiteral("Your project has been created.")));
    EXPECT_EQ(w.sbZoom->text(), QStringLiteral("100%"));
    // Pending layout and paint events have to run first, or the picture and the label width below
    // could be taken from a stale layout.
    QApplication::processEvents();
    uitest::Shot(w, QStringLiteral("main-window-new-project"));
    EXPECT_GE(w.sbZoom->width(), w.sbZoom->fontMetrics().horizontalAdvance(QStringLiteral("100%")));

    const QString file = dir.file(QStringLiteral("demo.tvk"));
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = static_cast<TFormSaveProjectAs&>(d);
            form.eName->setText(QStringLiteral("demo"));
            form.eLocation->setText(dir.path());
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        w.Action(QStringLiteral("mnuSaveProjectAsClick"))->trigger();
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    // The title now carries the full file path where "New project" stood before.
    EXPECT_EQ(w.windowTitle(), "Tarvik for Databases 14.4.1 - " + file + " -");
    EXPECT_EQ(w.MRU()->Files().value(0), file);

    // The headless answer to "Save changes ...?" is Yes: saved and closed.
    w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    EXPECT_EQ(GetActiveProject(), nullptr);
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
    EXPECT_FALSE(w.Action(QStringLiteral("mnuSaveProjectClick"))->isEnabled());
    // Checked once for the whole road so far: any error box from creating, saving or closing would
    // have left its text here.
    EXPECT_TRUE(services.errors.isEmpty()) << services.errors.join("\n").toStdString();

    // Reopened from the recent list, the same project.
    w.OpenProjectFile(file);
    ASSERT_NE(GetActiveProject(), nullptr);
    EXPECT_EQ(GetActiveDataDictionary()->GetDBID(), QStringLiteral("sqlite"));
    // Opening must have ended completely, with the loading flag cleared again.
    EXPECT_FALSE(w.Loading);
}

} // namespace
