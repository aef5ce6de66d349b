// The main window's side of the project road and the command state: the host
// that answers the road with the program's dialogs and the window's own
// reactions, the gathering of the command state's input from the window, and
// the application of the computed state to the window's actions by name.
#pragma once

#include "app/core/CommandState.h"
#include "app/core/ProjectRoad.h"

class QWidget;
class TFormMain;

class TMainWindowRoadHost : public TProjectRoadHost {
public:
    explicit TMainWindowRoadHost(TFormMain& window) : m_window(window) {}
    TProjectRoad* Road = nullptr;

    void ProcessMessages() override;
    bool ShowSaveProjectAs(QString& fileName) override;
    QString SelectProjectFile(const QString& folder) override;
    QString SelectTargetDatabase(const QString& caption, bool targetOnly) override;
    void ShowMergeConflicts(const QStringList& files) override;
    void AddRecentFile(const QString& fileName) override;
    void ProjectAfterLoad(TBRNProject* project) override;
    void UpdateCommandState() override;
    void ClearBrowsers() override;
    void BindBrowsers() override;
    void ReportModelMessage(int level, TBRNNamedObject* object, const QString& text) override;
    void RunModelCheck(TBRNDataDictionary& dictionary) override;

private:
    TFormMain& m_window;
};

// The state of the window as the command state reads it.
TCommandStateInput GatherCommandStateInput(const TFormMain& window);
// Sets the window's actions, menus, caption, status bar and diagram button.
void ApplyCommandState(TFormMain& window, const TCommandState& state);

// "Manage data types": one item per DBMS name of every target, sorted.
void BuildDataTypesMenu(TFormMain& window);
// The target list read again, the menus built from it rebuilt, and the files
// every target needs written where missing (best effort).
void RebuildTargetMenus(TFormMain& window);
