// The main window offscreen: menus and actions by handler name, the two
// pages, the docked panels, the one open routine and the handler guard.
#include "app/PickColor.h"
#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/UnbuiltCommands.h"
#include "diagram/DGPanelView.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "diagram/core/DiagramOptions.h"
#include "diagram/core/zDiagram.h"
#include "foundation/gfx/Colors.h"
#include "foundation/zTarvikGlobals.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/BRNMRU.h"
#include "ui/DialogRunner.h"

#include <QAction>
#include <QColorDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingServices;

// Drives the main window through its actions and public methods, without the automatic start. The
// source tree serves as the application folder for its definitions, while projects and the
// registry store live in a temporary folder.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetUserServices(&services);
        AppOptions() = TAppOptions(&store);
        SetSessionsCounterStore(&store);
    }
    void TearDown() override
    {
        // Lets go of the store and the services before these members are destroyed. The diagram
        // options are not reset here, so a test that changes them has to do that itself.
        SetSessionsCounterStore(nullptr);
        AppOptions() = TAppOptions();
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    // With AutoStart off, showing the window does not open the sample, although the fresh store
    // would count as a first run. Each test decides for itself what is opened and when.
    static TFormMain::TStartSettings quiet()
    {
        TFormMain::TStartSettings s;
        s.ShowSplash = false;
        s.AutoStart = false;
        s.RegisterFileTypes = false;
        return s;
    }
    // Writes a project with one entity, CUSTOMER, holding one attribute, ID, on the main diagram,
    // and returns its path. The project object ends with the function, so a test has to open the
    // file to work with it. A second call in the same test writes to the same path.
    QString saveSmallProject()
    {
        TBRNProject p;
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        TBRNDiagram* main = p.Diagrams->AddMainDiagram();
        auto* e = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, 40, 40));
        e->SetName(QStringLiteral("CUSTOMER"));
        e->AddAttribute()->SetName(QStringLiteral("ID"));
        const QString file = dir.file(QStringLiteral("small.tvk"));
        // Save() takes no path, so the file name has to be set first.
        p.SetFileName(file);
        p.Save();
        return file;
    }
    RecordingServices services;
    testsupport::TempDir dir;
    // Its path comes from dir, which therefore has to be declared above it.
    RegistryStore store{dir.file(QStringLiteral("registry"))};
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
        // Searches the whole tree below the window by object name, so a second action of that name
        // would be found wherever it hangs.
        const QList<QAction*> found = w.findChildren<QAction*>(QString::fromLatin1(name));
        EXPECT_EQ(found.size(), 1) << name;
    }
    // A menu item and its tool button share the action.
    QAction* open = w.Action(QStringLiteral("mnuOpenProjectClick"));
    // Both lists are searched for the same pointer. Enabling or checking the command in one place
    // therefore shows in the other.
    EXPECT_TRUE(w.tbMain->actions().contains(open));
    EXPECT_TRUE(w.Menu(QStringLiteral("mnuFile"))->actions().contains(open));
    // No action name is used twice.
    QStringList all;
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            all << a->objectName();
    // removeDuplicates() returns how many entries it removed, so 0 means that no name occurred
    // twice.
    EXPECT_EQ(all.removeDuplicates(), 0);
    EXPECT_EQ(w.menuBar()->actions().size(), 11);
}

// Follows the project page through one open and one close: hidden panels on the start page, the
// diagram and object browser once a project is open, and no view or project left after the close.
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
    // Compares addresses: the view must show the active diagram itself, not another object with
    // the same content.
    EXPECT_EQ(static_cast<TBRNDiagram*>(w.ActiveView()->Panel()), GetActiveDiagram());
    EXPECT_TRUE(w.dockObjectBrowser->isVisible());
    EXPECT_TRUE(w.Action(QStringLiteral("mnuObjectBrowserClick"))->isChecked());
    EXPECT_TRUE(w.windowTitle().contains(file));

    // The action works as a switch. Its check mark and the panel's visibility have to change
    // together.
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
    // Guarded returns false for a handler that failed and reports the failure through the user
    // services, so the error does not reach the test itself.
    EXPECT_FALSE(w.Guarded([&] { w.OpenProjectFile(file); }));
    EXPECT_EQ(services.errors.size(), 1);
    EXPECT_EQ(GetActiveProject(), nullptr);
    // The flag must come down on the failing path too; a window with Loading set refuses to close.
    EXPECT_FALSE(w.Loading);
    EXPECT_EQ(w.Pages->currentWidget(), w.pStart);
}

} // namespace

namespace {

TEST_F(MainWindowTest, ARecentFileThatIsGoneIsReported)
{
    const QString gone = dir.file(QStringLiteral("gone.tvk"));
    // Written before the window is built, because the recent menu takes its entries from the store
    // at that point.
    store.writeString(AppRegistryKey + QStringLiteral("\\MRU\\MRU\\Menu0"), QStringLiteral("FileName"), gone);
    TFormMain w(quiet());
    QAction* entry = w.MRU()->GetFirstItem();
    ASSERT_NE(entry, nullptr);
    // Goes through the menu entry as a user would. The test calls no guard of its own, so the
    // entry's handler has to report the missing file itself.
    entry->trigger();
    EXPECT_EQ(services.errors, QStringList{QStringLiteral("Cannot find file \"") + gone + QStringLiteral("\".")});
    EXPECT_EQ(GetActiveProject(), nullptr);
}

// Covers both answers of the colour dialog: cancelling gives back the colour passed in, accepting
// gives the dialog's current colour. It also follows the custom colours from the store into the
// dialog and back.
TEST_F(MainWindowTest, PickColorTakesTheChosenColourAndKeepsTheCustomColours)
{
    store.writeString(AppRegistryKey + QStringLiteral("\\CustomColors"), QStringLiteral("ColorB"),
                      QStringLiteral("0000FF"));
    {
        // The runner's scope ends with this block, so the second one below starts with no other in
        // place.
        TScopedDialogRunner cancel([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_EQ(PickColor(RGBToColor(1, 2, 3)), RGBToColor(1, 2, 3));
    }
    QColor custom;
    TScopedDialogRunner choose([&](QDialog& d) {
        // PickColor is expected to show no dialog but the colour dialog, which the cast relies on.
        auto& dialog = static_cast<QColorDialog&>(d);
        // The letters count the places from A, so ColorB is index 1 here and ColorC is index 2
        // below.
        custom = QColorDialog::customColor(1);
        dialog.setCurrentColor(QColor(10, 20, 30));
        QColorDialog::setCustomColor(2, QColor(0, 128, 255));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(PickColor(RGBToColor(1, 2, 3)), RGBToColor(10, 20, 30));
    // The stored "0000FF" is a colour value: red.
    EXPECT_EQ(custom, QColor(255, 0, 0));
    // The value is written with blue first and red last. QColor(0, 128, 255) has blue 255, green
    // 128 and red 0, which gives FF, 80 and 00.
    EXPECT_EQ(store.readString(AppRegistryKey + QStringLiteral("\\CustomColors"), QStringLiteral("ColorC")),
              QStringLiteral("FF8000"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, ApplyOptionsReachesEveryDiagramAndAlignToGrid)
{
    TFormMain w(quiet());
    w.OpenProjectFile(saveSmallProject());
    // A reference to the shared options. Changing the fields does not touch the open diagram;
    // ApplyOptions carries them over.
    TAppOptions& o = AppOptions();
    o.DisplayGrid = true;
    o.SnapToGrid = false;
    o.GridSize = 40;
    o.DisplayShadows = false;
    w.ApplyOptions();
    TBRNDiagram* d = GetActiveDiagram();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ShowGrid);
    EXPECT_EQ(d->GridSize(), 40);
    EXPECT_FALSE(d->DisplayShadows);
    // "Align to grid" follows the options once its command is built.
    EXPECT_EQ(w.Action(QStringLiteral("mnuAlignToGridClick"))->isEnabled(),
              !IsUnbuiltCommand(QStringLiteral("mnuAlignToGridClick")));
    o.SnapToGrid = true;
    w.ApplyOptions();
    EXPECT_TRUE(d->SnapGrid);
    // With snapping on, the command is off whether or not it is built, so no question to
    // IsUnbuiltCommand is needed here.
    EXPECT_FALSE(w.Action(QStringLiteral("mnuAlignToGridClick"))->isEnabled());
    // The diagram options are global and outlive the window. Without the reset, later tests would
    // start with a grid of 40 and snapping on.
    DiagramOptions() = TDiagramOptions();
}

} // namespace

namespace {

TEST_F(MainWindowTest, ClosingTheLastProjectKeepsTheLayoutOnlyWhileTheDiagramShows)
{
    const QString docking = AppRegistryKey + QStringLiteral("\\Docking");
    {
        TFormMain w(quiet());
        // Closing with no project and a hidden window must not store a layout, since there is no
        // arrangement of panels on view worth keeping.
        w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();  // nothing open, not shown
        EXPECT_FALSE(store.valueExists(docking, QStringLiteral("Docking")));
        w.show();
        w.OpenProjectFile(saveSmallProject());
        w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
        // The layout is stored as binary data, and this happens on closing the project, while the
        // window itself stays open.
        EXPECT_EQ(store.valueType(docking, QStringLiteral("Docking")), RegistryStore::ValueType::Binary);
        for (QDockWidget* d : w.DockPanels())
            EXPECT_FALSE(d->isVisible());
    }
}

// Takes the window's one undo list through a project's life: bound to its dictionary on opening,
// filled by a deletion, emptied by the undo, and released on closing.
TEST_F(MainWindowTest, UndoFollowsTheActiveProjectsHistory)
{
    TFormMain w(quiet());
    ASSERT_NE(w.UndoList(), nullptr);
    QAction* undo = w.Action(QStringLiteral("mnuUndoClick"));
    w.OpenProjectFile(saveSmallProject());
    TBRNProject* p = GetActiveProject();
    ASSERT_NE(p, nullptr);
    TBRNUndoList& list = *w.UndoList();
    EXPECT_EQ(list.DataDictionary, p->DataDictionary.get());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));

    // A deletion recorded in one action: the command offers it by its caption.
    TBRNNamedObject* customer = p->DataDictionary->FindByName(QStringLiteral("CUSTOMER"));
    ASSERT_NE(customer, nullptr);
    // Copied now, because the object behind the pointer is deleted below and the id is needed to
    // recognise it after the undo.
    const QString id = customer->ID;
    // What is recorded up to EndAction forms one step, so a single undo brings back the entity
    // together with its controls.
    list.BeginAction();
    std::vector<TDGObject*> controls;
    p->Diagrams->GetControlsOfObject(id, controls);
    for (TDGObject* c : controls)
        list.RecordDelete(c);
    // Recorded before the dictionary deletes it, while the object can still be read. Its controls
    // on the diagrams are recorded ahead of it.
    list.RecordDelete(customer);
    p->DataDictionary->Delete(customer);
    list.EndAction(QStringLiteral("delete object(s)"), true);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo delete object(s)"));

    // Undo brings the table back, on its diagram too; nothing is left to undo.
    undo->trigger();
    // Searched for again by name, as the old pointer is no longer valid to use. The equal id shows
    // that it is the same object to the rest of the project.
    TBRNNamedObject* back = p->DataDictionary->FindByName(QStringLiteral("CUSTOMER"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ID, id);
    EXPECT_NE(p->Diagrams->GetMainDiagram()->FindObjectByID(id), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo"));

    // Closing the project empties the history and lets go of its dictionary.
    list.BeginAction();
    // An action with nothing recorded in it still counts as one entry, which gives the close below
    // something to clear.
    list.EndAction(QStringLiteral("move objects"), true);
    ASSERT_EQ(list.Count(), 1);
    w.Action(QStringLiteral("mnuCloseProjectClick"))->trigger();
    EXPECT_EQ(GetActiveProject(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.DataDictionary, nullptr);
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(MainWindowTest, ThePlusButtonAsksOnlyWithASelection)
{
    TFormMain w(quiet());
    w.show();
    w.OpenProjectFile(saveSmallProject());
    int asked = 0;
    // Counts the dialogs and answers each with the cancel code, so no test step waits for a user.
    TScopedDialogRunner runner([&](QDialog&) {
        ++asked;
        return 2;  // Cancel
    });
    // The button leads to the new-diagram commands: enabled with them.
    EXPECT_EQ(w.bAddDiagram->isEnabled(), !IsUnbuiltCommand(QStringLiteral("mnuNewDiagramClick")));
    TBRNDiagram* d = GetActiveDiagram();
    ASSERT_NE(d, nullptr);
    const int diagrams = GetActiveProject()->Diagrams->Count();
    // Called directly, so the step works even when the button itself is disabled.
    w.bAddDiagramClick();
    EXPECT_EQ(asked, 0);
    // Without the diagram dialog the new empty diagram is kept and shown.
    EXPECT_EQ(GetActiveProject()->Diagrams->Count(), diagrams + 1);
    // The first click made a new diagram the active one. The test returns to the old diagram,
    // which has the control it wants to select.
    GetActiveProject()->Diagrams->SetActiveDiagram(d);
    w.ShowActiveDiagram();
    ASSERT_GT(d->ControlCount(), 0);
    // One selected control is enough to make the next click ask.
    d->Selection.Add(d->GetControl(0));
    w.bAddDiagramClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(services.errors.isEmpty());
}

} // namespace

namespace {

// Checks the main window's labels and buttons as a user meets them: the title, one letter per
// menu, one command per shortcut, and tool buttons with a painted picture and a tooltip.
TEST_F(MainWindowTest, CaptionAcceleratorsAndDrawnToolButtons)
{
    TFormMain w(quiet());
    w.resize(1000, 700);
    w.show();
    // Without a project the file name in the title is empty, which leaves two spaces between the
    // dashes. The title further down has the path in that place.
    EXPECT_EQ(w.windowTitle(), AppProductName + QLatin1Char(' ') + AppVersionText + QStringLiteral(" -  -"));
    const QString file = saveSmallProject();
    w.OpenProjectFile(file);
    EXPECT_EQ(w.windowTitle(), AppProductName + QLatin1Char(' ') + AppVersionText + QStringLiteral(" - ") + file +
                                   QStringLiteral(" -"));

    // Alt + a letter opens exactly one menu of the menu bar.
    QMap<QChar, QStringList> mnemonics;
    for (QAction* top : w.menuBar()->actions()) {
        const QString text = top->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << text.toStdString();
        // The letter after the ampersand is the key. "&File" has it at position 0 and is filed
        // under "f"; lower case makes "F" and "f" count as the same key.
        mnemonics[text.at(amp + 1).toLower()] << text;
    }
    for (auto it = mnemonics.cbegin(); it != mnemonics.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.value().join(QStringLiteral(", ")).toStdString();
    // No shortcut belongs to two commands.
    QMap<QString, QStringList> shortcuts;
    // Walks the actions and not the menus, so a command that sits in a menu and on a tool bar is
    // counted once. Actions without a name are left out.
    for (QAction* a : w.findChildren<QAction*>())
        for (const QKeySequence& key : a->shortcuts())
            if (!key.isEmpty() && !a->objectName().isEmpty())
                shortcuts[key.toString()] << a->objectName();
    for (auto it = shortcuts.cbegin(); it != shortcuts.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": "
                                        << it.value().join(QStringLiteral(", ")).toStdString();

    // The buttons of the main and database tool bars show a picture the
    // program paints, and the command's text as their tooltip.
    for (const char* name : {"tbMain", "tbDatabase"}) {
        auto* bar = w.findChild<QToolBar*>(QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        for (QAction* a : bar->actions()) {
            // Separators are actions too, but have no picture or tooltip to check.
            if (a->isSeparator())
                continue;
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
            // Not an empty picture: some pixels are painted.
            const QImage picture = a->icon().pixmap(24, 24).toImage();
            // Counts the pixels that are not fully transparent. At a device pixel ratio of 1 the
            // picture has at most 24 * 24 = 576 pixels, so more than 40 is about a fourteenth of
            // it: low enough for a thin line drawing, too high for an empty icon.
            int painted = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    painted += qAlpha(picture.pixel(x, y)) > 0;
            EXPECT_GT(painted, 40) << a->objectName().toStdString();
        }
    }
    EXPECT_EQ(w.Action(QStringLiteral("mnuGenerateDatabaseClick"))->toolTip(), QStringLiteral("Generate database"));
    // The zoom buttons under the diagram show pictures too.
    for (const char* name : {"mnuZoomOutClick", "mnuZoomInClick", "mnuZoomTo100Click", "mnuFittoviewClick"}) {
        // These buttons are named "zb" plus the handler name, for example "zbmnuZoomInClick", so
        // renaming a handler changes the button's name with it.
        auto* button = w.findChild<QToolButton*>(QStringLiteral("zb") + QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
    testsupport::saveShot(w.grab().toImage(), QStringLiteral("app-main-window-tool-bars.png"));
}

} // namespace
