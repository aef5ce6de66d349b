// The main window's import commands: "&Import database" and the start page's
// import popup built from the targets, every item ending in the import run of
// app/core with the window as its host.
#include "app/TFormMain.h"

#include "app/MainWindowRoad.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppGuard.h"
#include "app/core/ImportMenus.h"
#include "app/core/ImportRun.h"
#include "app/core/ProjectRoad.h"
#include "app/frmNewMessagesList.h"
#include "foundation/BRNLogger.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/BRNMRU.h"
#include "ui/BRNMessagesPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

namespace {

// Fills the window's two import menus from the target databases and runs an import when one of
// their items is chosen. BuildImportMenus turns the item tree into submenus and actions, and each
// action calls ImportDatabase with the DBMS id and import kind it captured. ImportDatabase gives
// the run a host on the stack, which forwards the run's requests for dialogs, browsers, messages,
// undo and status to the window. The host holds a plain reference, so the window must outlive it.
// However the run ends, a guard rebinds the panels and refreshes the command state.
class mwimport_Host : public TImportRunHost {
public:
    explicit mwimport_Host(TFormMain& window) : m_window(window) {}

    bool ShowImportDialog(const QString& dbmsId, int importKind, TBRNSettingsList& parameters,
                          TBRNSettingsList& options, QString& sqlFileName) override
    {
        // The dialog is an optional hook: while none is installed the call is skipped and the
        // answer is false, just as when the hook itself declines.
        const auto& open = AppDialogs().ShowImportDatabaseDialog;
        return open && open(dbmsId, importKind, parameters, options, sqlFileName);
    }
    bool ShowSelectObjects(TBRNDataDictionary& dictionary) override
    {
        const auto& open = AppDialogs().ShowSelectObjectsToAddToProject;
        return open && open(&dictionary);
    }
    void ProjectAfterLoad(TBRNProject* project) override
    {
        if (TProjectRoad* road = m_window.Road())
            road->AfterLoad(project);
        else
            m_window.ProjectChanged();
    }
    void ClearBrowsers() override { m_window.ClearBrowsers(); }
    void BindBrowsers() override { m_window.BindPanels(); }
    void ClearMessages() override { m_window.MessagesList->MessagesPanel()->Clear(); }
    void AddLogLine(int level, const QString& line) override { m_window.AddMessage(level, nullptr, line); }
    void DetachUndo() override { m_window.UndoList()->DataDictionary = nullptr; }
    void AttachUndo(TBRNDataDictionary* dictionary) override { m_window.UndoList()->DataDictionary = dictionary; }
    void ClearUndo() override
    {
        m_window.UndoList()->Clear();
        m_window.UpdateCommandState();
    }
    void ShowActiveDiagram() override { m_window.ShowActiveDiagram(); }
    void ClearStatusProgress() override
    {
        if (m_window.sbProgress)
            m_window.sbProgress->clear();
    }
    // The window can repaint during a long import, while clicks and keys stay queued and cannot
    // start another command halfway through.
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void UpdateCommandState() override { m_window.UpdateCommandState(); }

private:
    TFormMain& m_window;
};

// Items of the popup take the prefix "Popup": every action name is the window's only one.
void mwimport_AddItems(TFormMain& window, QMenu* menu, const QList<TImportMenuItem>& items, const QString& prefix)
{
    for (const TImportMenuItem& item : items) {
        // An item that is no command becomes a submenu, filled by recursion; its object name
        // extends the parent's, so a nested menu carries its whole path.
        if (!item.IsCommand()) {
            QMenu* sub = menu->addMenu(item.Caption);
            sub->setObjectName(menu->objectName() + QLatin1Char('_') + item.Caption);
            mwimport_AddItems(window, sub, item.Items, prefix);
            continue;
        }
        QAction* action = menu->addAction(item.Caption);
        // Kind 0 gives the database name, any other kind the SQL file name: id X in the popup
        // becomes PopupImportFromDatabaseClick_X.
        action->setObjectName(prefix +
                              (item.ImportKind == 0 ? QStringLiteral("ImportFromDatabaseClick_")
                                                    : QStringLiteral("ImportFromSQLFileClick_")) +
                              item.DBMSId);
        action->setData(item.Tag);
        // Copied for the lambda, which runs long after the item list is gone.
        const QString id = item.DBMSId;
        const int kind = item.ImportKind;
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, id, kind] { RunGuarded([&window, id, kind] { window.ImportDatabase(id, kind); }); });
    }
}

} // namespace

void TFormMain::BuildImportMenus()
{
    const QList<TImportMenuItem> items = BuildImportMenuItems(TargetDatabases());
    for (const QString& name : {QStringLiteral("mnuImportDatabase"), QStringLiteral("PopupImport")}) {
        QMenu* menu = findChild<QMenu*>(name);
        if (!menu)
            continue;
        FreeMenuSubItemsDeep(menu);
        mwimport_AddItems(*this, menu, items,
                          name == QLatin1String("PopupImport") ? QStringLiteral("Popup") : QString());
    }
}

void TFormMain::ImportDatabase(const QString& dbmsId, int importKind)
{
    mwimport_Host host(*this);
    TImportRun run(*m_projects, host);
    run.CreateSmartRelationshipFinder = AppDialogs().CreateSmartRelationshipFinder;
    // Declared after the host and the run, so it is destroyed before them, also when the import
    // throws. An exception leaving this destructor during unwinding would end the program.
    struct TAfter {
        TFormMain& Window;
        ~TAfter()
        {
            try {
                Window.BindPanels();
                Window.UpdateCommandState();
            } catch (...) {
                // The run's own outcome stands.
            }
        }
    } after{*this};
    run.ImportDatabase(dbmsId, importKind);
}
