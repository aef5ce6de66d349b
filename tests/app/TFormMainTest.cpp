// The main window offscreen: menus and actions by handler name, the two
// pages, the docked panels, the one open routine and the handler guard.
#include "app/TFormMain.h"
#include "app/core/AppStartup.h"
#include "diagram/DGPanelView.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

class RecordingServices : public TUserServices {
public:
    QStringList errors;
    QStringList infos;
    int ShowErrorMessage(const QString& text) override { errors << text; return 1; }
    int ShowInfoMessage(const QString& text) override { infos << text; return 1; }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetUserServices(&services);
    }
    void TearDown() override
    {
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
    QString saveSmallProject()
    {
        TBRNProject p;
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        TBRNDiagram* main = p.Diagrams->AddMainDiagram();
        auto* e = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
        e->SetName(QStringLiteral("CUSTOMER"));
        e->AddAttribute()->SetName(QStringLiteral("ID"));
        const QString file = dir.file(QStringLiteral("small.tvk"));
        p.SetFileName(file);
        p.Save();
        return file;
    }
    RecordingServices services;
    testsupport::TempDir dir;
};

TEST_F(MainWindowTest, EveryHandlerIsOneNamedActionInTheMenus)
{
    TFormMain w(quiet());
    // Each handler name names exactly one action.
    for (const char* name : {"mnuNewProjectClick", "mnuOpenProjectClick", "mnuSaveProjectClick", "mnuExitClick",
                             "mnuCopyClick", "mnuZoomInClick", "mnuObjectBrowserClick", "mnuGenerateDatabaseClick",
                             "mnuCheckModelClick", "mnuAboutClick", "mnuCheckForUpdatesClick", "DisplayLevelClick_5",
                             "HighlightModeClick_0", "mnuApplyNameTemplateClick_7", "popupClearErrorsClick",
                             "sbToolHand1Click", "mnuInsertGroupBoxClick"}) {
        const QList<QAction*> found = w.findChildren<QAction*>(QString::fromLatin1(name));
        EXPECT_EQ(found.size(), 1) << name;
    }
    // A menu item and its tool button share the action.
    QAction* open = w.Action(QStringLiteral("mnuOpenProjectClick"));
    EXPECT_TRUE(w.tbMain->actions().contains(open));
    EXPECT_TRUE(w.Menu(QStringLiteral("mnuFile"))->actions().contains(open));
    // No action name is used twice.
    QStringList all;
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            all << a->objectName();
    EXPECT_EQ(all.removeDuplicates(), 0);
    EXPECT_EQ(w.menuBar()->actions().size(), 11);
}

TEST_F(MainWindowTest, ProjectPageHoldsTheDiagramWindowAndSixPanels)
{
    TFormMain w(quiet());
    w.resize(1000, 700);
    w.show();
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
    EXPECT_EQ(w.pProject->centralWidget(), w.pDiagramWindow);
    const QList<QDockWidget*> docks = w.pProject->findChildren<QDockWidget*>();
    EXPECT_EQ(docks.size(), 6);
    for (QDockWidget* d : docks)
        EXPECT_FALSE(d->isVisible()) << d->objectName().toStdString();

    const QString file = saveSmallProject();
    w.OpenProjectFile(file);
    EXPECT_EQ(w.Pages->currentWidget(), w.pProject);
    ASSERT_NE(w.ActiveView(), nullptr);
    EXPECT_EQ(static_cast<TBRNDiagram*>(w.ActiveView()->Panel()), GetActiveDiagram());
    EXPECT_TRUE(w.dockObjectBrowser->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("mnuObjectBrowserClick"))->isChecked());
    EXPECT_TRUE(w.windowTitle().contains(file));

    w.Action(QStringLiteral("mnuObjectBrowserClick"))->trigger();
    EXPECT_FALSE(w.dockObjectBrowser->isVisible());
    EXPECT_FALSE(w.Action(QStringLiteral("mnuObjectBrowserClick"))->isChecked());

    w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
    EXPECT_EQ(w.ActiveView(), nullptr);
    EXPECT_EQ(GetActiveProject(), nullptr);
}

TEST_F(MainWindowTest, AFailedOpenClosesTheHalfLoadedProjectAndIsReported)
{
    TFormMain w(quiet());
    const QString file = dir.file(QStringLiteral("broken.tvk"));
    testsupport::writeBytes(file, "not a project");
    EXPECT_FALSE(w.Guarded([&] { w.OpenProjectFile(file); }));
    EXPECT_EQ(services.errors.size(), 1);
    EXPECT_EQ(GetActiveProject(), nullptr);
    EXPECT_FALSE(w.Loading);
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
}

} // namespace
