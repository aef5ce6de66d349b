/*
 * Connects the loading and saving of projects to the main window and keeps the window's commands
 * in step with its state. The host's methods are callbacks that pass on to the window, its dialogs
 * or its panels. GatherCommandStateInput reads the window, the project, the undo list and the
 * focus into a plain input, and ApplyCommandState writes a computed state back to actions, menus,
 * combos and status texts. Its passes run from general to specific, so a later one overrides an
 * earlier one. The window's Loading flag is part of that input and has to be current before the
 * state is updated.
 */
#include "app/MainWindowRoad.h"

#include "app/TFormMain.h"
#include "app/TFormMainPopup.h"
#include "app/core/ModelCheck.h"
#include "app/core/TargetMenus.h"
#include "app/core/AppGuard.h"
#include "app/core/UnbuiltCommands.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmSaveProjectAs.h"
#include "editors/frmSelectTarget.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/TargetDatabases.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/BRNMRU.h"
#include "ui/DialogRunner.h"
#include "ui/zTreeOfObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The menu's own action comes first, since a disabled one would keep the whole menu shut whatever
// its entries say. The recursion then does the same for each submenu.
void mainroad_EnableDeep(QMenu* menu)
{
    menu->menuAction()->setEnabled(true);
    for (QAction* action : menu->actions()) {
        action->setEnabled(true);
        if (QMenu* sub = action->menu())
            mainroad_EnableDeep(sub);
    }
}

} // namespace

void TMainWindowRoadHost::ProcessMessages()
{
    // Pending user events are handled inside this call, so the caller has to expect that window
    // code runs before it returns.
    QCoreApplication::processEvents();
}

bool TMainWindowRoadHost::ShowSaveProjectAs(QString& fileName)
{
    // The :: is needed: without it the name would find this method again and call itself without
    // end. SelectTargetDatabase below does the same.
    return ::ShowSaveProjectAs(fileName);
}

QString TMainWindowRoadHost::SelectProjectFile(const QString& folder)
{
    // Through the one modal runner: tests answer it, a run without a
    // display takes Cancel.
    QFileDialog dialog(&m_window, QStringLiteral("Open Project"), folder,
                       QStringLiteral("Tarvik project file (*.tvk);;Tarvik folder based project (*.tvkproj);;All "
                                      "files (*)"));
    dialog.setObjectName(QStringLiteral("OpenProjectDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // An empty string stands for Cancel and for a dialog that closed without a file. ExistingFile
    // limits the choice to one file, so the first entry is the whole answer.
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString TMainWindowRoadHost::SelectTargetDatabase(const QString& caption, bool targetOnly)
{
    return ::SelectTargetDatabase(caption, targetOnly);
}

void TMainWindowRoadHost::ShowMergeConflicts(const QStringList& files)
{
    // The merge-conflicts window of the compare tools lists them once it is
    // built; until then the list goes into a notice.
    ShowErrorMessage(QStringLiteral("We found %1 merge conflicts that need to be resolved before you can open the "
                                    "project.")
                         .arg(files.size())
                     + QStringLiteral("\n\n") + files.join(QLatin1Char('\n')));
}

void TMainWindowRoadHost::AddRecentFile(const QString& fileName)
{
    if (m_window.MRU())
        m_window.MRU()->AddFile(fileName);
}

void TMainWindowRoadHost::ProjectAfterLoad(TBRNProject*)
{
    // Cleared before ProjectChanged, since GatherCommandStateInput copies this flag and would
    // otherwise still report a project that is loading.
    m_window.Loading = false;
    m_window.ProjectChanged();
}

void TMainWindowRoadHost::UpdateCommandState()
{
    // The window's flag is refreshed from the road first, because the state is worked out from the
    // window. A null Road counts as not loading.
    m_window.Loading = Road && Road->Loading();
    m_window.UpdateCommandState();
}

void TMainWindowRoadHost::ClearBrowsers()
{
    m_window.ClearBrowsers();
}

void TMainWindowRoadHost::BindBrowsers()
{
    m_window.BindPanels();
}

void TMainWindowRoadHost::ReportModelMessage(int level, TBRNNamedObject* object, const QString& text)
{
    m_window.AddMessage(level, object, text);
}

void TMainWindowRoadHost::RunModelCheck(TBRNDataDictionary& dictionary)
{
    ::RunModelCheck(false, &dictionary, &dictionary, false, true, m_window.ModelCheckHost(false));
}

TCommandStateInput GatherCommandStateInput(const TFormMain& window)
{
    TCommandStateInput input;
    input.ProductName = AppProductName;
    input.ProductVersion = AppVersionText;
    input.Loading = window.Loading;
    input.Unbuilt = UnbuiltCommands();
    input.ClipboardHasObjects = window.Popup() && window.Popup()->ClipboardHasObjects;
    FillCommandStateInput(input, window.Projects() ? window.Projects()->GetActiveProject() : nullptr);
    input.ObjectBrowserVisible = window.dockObjectBrowser->isVisible();
    input.PackageBrowserVisible = window.dockPackageBrowser->isVisible();
    input.PanAndZoomVisible = window.dockPanAndZoom->isVisible();
    input.MessagesVisible = window.dockMessages->isVisible();
    input.LabelBrowserVisible = window.dockLabelBrowser->isVisible();
    // Entry 0 is read only after the count was found to be above zero. With an empty list the
    // input keeps its default count and caption.
    if (const TBRNUndoList* undo = window.UndoList(); undo && undo->Count() > 0) {
        input.UndoCount = undo->Count();
        input.UndoCaption = undo->GetAction(0)->Caption;
    }
    if (window.DrawingTools)
        if (QAction* tool = window.DrawingTools->checkedAction())
            input.ToolsDown.insert(tool->data().toString());
    // "Delete" in the browsers' filter box or trees acts there, not on the diagram.
    if (QWidget* focus = QApplication::focusWidget()) {
        // The same three widgets that mnuDeleteClick tests before it turns to the diagram; the two
        // lists have to stay in step, or Delete would be enabled for one target and act on
        // another. Entries are null while a browser does not exist.
        const QList<QWidget*> takers{window.ObjectBrowser ? window.ObjectBrowser->FilterEdit() : nullptr,
                                     window.ObjectBrowser ? window.ObjectBrowser->Tree() : nullptr,
                                     window.LabelBrowser ? window.LabelBrowser->Tree() : nullptr};
        for (QWidget* taker : takers)
            if (taker && (focus == taker || taker->isAncestorOf(focus)))
                input.FocusTakesDelete = true;
    }
    return input;
}

void ApplyCommandState(TFormMain& window, const TCommandState& state)
{
    // Every command first; the top-level menus keep their state.
    QSet<QAction*> topLevel;
    for (QAction* action : window.menuBar()->actions())
        topLevel.insert(action);
    // The base state for named actions. The actions that open menus are handled by the next loop,
    // which can leave out the top-level ones.
    for (QAction* action : window.findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->isSeparator())
            action->setEnabled(state.AllEnabled);
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (topLevel.contains(menu->menuAction()))
            continue;
        menu->menuAction()->setEnabled(state.AllEnabled);
        // The entries of this menu are set directly, so they follow the base state even without an
        // object name.
        if (menu->objectName() == QLatin1String("mnuReopen"))
            for (QAction* entry : menu->actions())
                entry->setEnabled(state.AllEnabled);
    }
    // Runs after the base state so that whole menus can stay usable: with AllEnabled false, a menu
    // listed here is still enabled down to its last submenu.
    for (const QString& name : state.EnabledMenus)
        if (QMenu* menu = window.findChild<QMenu*>(name))
            mainroad_EnableDeep(menu);

    // A key names an action or, failing that, a menu, whose own action is then used. Each field is
    // optional and an unset one changes nothing: with Enabled false and Visible unset, the command
    // is greyed out and stays as visible as it was. Unknown names are skipped.
    for (auto it = state.Actions.constBegin(); it != state.Actions.constEnd(); ++it) {
        QAction* action = window.findChild<QAction*>(it.key());
        if (!action)
            if (QMenu* menu = window.findChild<QMenu*>(it.key()))
                action = menu->menuAction();
        if (!action)
            continue;
        const TActionState& s = it.value();
        if (s.Enabled)
            action->setEnabled(*s.Enabled);
        if (s.Visible)
            action->setVisible(*s.Visible);
        // setChecked emits toggled but not triggered, so a command connected to triggered does not
        // run from here.
        if (s.Checked && action->isCheckable())
            action->setChecked(*s.Checked);
        if (s.Caption)
            action->setText(*s.Caption);
    }
    for (auto it = state.CheckedPosition.constBegin(); it != state.CheckedPosition.constEnd(); ++it) {
        QMenu* menu = window.findChild<QMenu*>(it.key());
        if (!menu)
            continue;
        // Separators and submenus do not count as positions, but entries that can't be checked do.
        // For the entries A, separator, B, C and the value 1, B is checked and A and C are
        // unchecked.
        int position = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            if (action->isCheckable())
                action->setChecked(position == it.value());
            ++position;
        }
    }

    // Last: the commands whose feature is not built yet.
    if (!state.Unbuilt.isEmpty()) {
        // Actions, menus and other widgets are searched in turn, because a menu is matched by its
        // own name but disabled through its action. Placed earlier, this would be undone by the
        // passes that enable commands.
        for (QAction* action : window.findChildren<QAction*>())
            if (MatchesCommandList(state.Unbuilt, action->objectName()))
                action->setEnabled(false);
        for (QMenu* menu : window.findChildren<QMenu*>())
            if (MatchesCommandList(state.Unbuilt, menu->objectName()))
                menu->menuAction()->setEnabled(false);
        for (QWidget* widget : window.findChildren<QWidget*>())
            if (!qobject_cast<QMenu*>(widget) && MatchesCommandList(state.Unbuilt, widget->objectName()))
                widget->setEnabled(false);
    }

    // The combos show the diagram's settings without running their commands.
    if (state.HighlightModeCombo && window.cbHighlightMode) {
        const QSignalBlocker quiet(window.cbHighlightMode);
        window.cbHighlightMode->setCurrentIndex(*state.HighlightModeCombo);
    }
    if (state.DisplayLevelCombo && window.cbDisplayLevel) {
        const QSignalBlocker quiet(window.cbDisplayLevel);
        window.cbDisplayLevel->setCurrentIndex(*state.DisplayLevelCombo);
    }

    window.setWindowTitle(state.Caption);
    // The DBMS and zoom texts are optional and keep their old content when unset. The repository
    // text has no unset state, so it is compared and written only when it differs.
    if (state.StatusDBMS)
        window.sbDBMS->setText(*state.StatusDBMS);
    if (state.StatusZoom)
        window.sbZoom->setText(*state.StatusZoom);
    if (window.sbRepository->text() != state.StatusRepository)
        window.sbRepository->setText(state.StatusRepository);
    if (window.bDiagram)
        window.bDiagram->setText(state.DiagramButtonText);
}

void BuildDataTypesMenu(TFormMain& window)
{
    QMenu* menu = window.Menu(QStringLiteral("mnuManageDataTypes"));
    if (!menu)
        return;
    // The old entries go first, as the menu is built again with each reload and would otherwise
    // list every database twice.
    FreeMenuSubItems(menu);
    for (const QString& name : DataTypesMenuNames(TargetDatabases())) {
        QAction* item = menu->addAction(name);
        const QString id = TargetDatabases().GetIdByName(name);
        // The name gives each entry a handle for ApplyCommandState, which skips unnamed actions in
        // its base pass. The lambda copies id because the variable ends with the loop step, and
        // the window as context object ends the connection when it is destroyed.
        item->setObjectName(QStringLiteral("DataTypesMenuClick_") + id);
        QObject::connect(item, &QAction::triggered, &window,
                         [&window, id] { RunGuarded([&window, id] { window.DataTypesMenuClick(id); }); });
    }
}

void RebuildTargetMenus(TFormMain& window)
{
    // Loaded first, because both menus and the target files are made from the definitions.
    TargetDatabases().LoadDefinitions();
    BuildDataTypesMenu(window);
    window.BuildImportMenus();
    EnsureTargetFiles(TargetDatabases());
}
