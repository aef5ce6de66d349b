// The command state of the main window as one function of the program state:
// which menu items and tool buttons are enabled, visible or checked, the
// captions that follow the target, the window caption, the application title,
// the status bar texts and the diagram-name button. The main window gathers
// the input, computes the state and applies it to its actions by objectName
// (the handler names: "mnuOpenProjectClick", group items "HighlightModeClick_2").
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TBRNDatabaseSettings;
class TBRNDiagram;
class TBRNProject;

// What the state is computed from.
struct TCommandStateInput {
    QString ProductName;       // "Tarvik for Databases"
    QString ProductVersion;    // "14.4.1"

    bool HasProject = false;
    bool Loading = false;
    QString ProjectFileName;           // full path ("New project" while never saved)
    int RepositoryVersion = -1;        // -1: a local project
    QString RepositoryPermission;      // REPOSITORYPROJECTPERMISSION
    QString RepositoryDownloadDate;    // REPOSITORYGETLATESTVERSIONDATE, "YYYY-MM-DD HH:NN:SS"
    QString LastGeneratedFiles;
    // The target definition of the active data dictionary (nullptr without a project).
    const TBRNDatabaseSettings* Target = nullptr;
    // The repository connection settings as text (name=value pairs joined by ";").
    QString RepositorySettingsText;

    // The docked panels that are visible.
    bool ObjectBrowserVisible = false;
    bool PackageBrowserVisible = false;
    bool PanAndZoomVisible = false;
    bool MessagesVisible = false;
    bool LabelBrowserVisible = false;

    // The active diagram (HasDiagram false when there is none).
    bool HasDiagram = false;
    QString DiagramName;
    int HighlightMode = 0;
    int AttributeDisplayLevel = 0;
    int IndexDisplayLevel = 0;
    int DataTypeDisplayLevel = 0;
    int EntityCaptionStyle = 0;
    int LabelDisplayStyle = 0;
    int RelationshipCaptionStyle = 0;
    bool ShowPKIndicator = false;
    bool ShowFKIndicator = false;
    bool ShowNotNullIndicator = false;
    bool ShowIndexIndicator = false;
    bool IsMainDiagram = false;
    int Zoom = 100;
    int Notation = 0;   // 0 relational, 1 IDEF1X
    // The selection of the active diagram: drawn objects, controls among
    // them, stamps, text areas and group boxes among them; and whether some
    // objects are highlighted.
    int SelectedCount = 0;
    int SelectedControls = 0;
    int SelectedFramed = 0;
    bool Highlighting = false;
    // The keyboard focus is where "Delete" acts on something else than the
    // diagram (a browser's filter box or tree).
    bool FocusTakesDelete = false;

    // The commands whose feature is not built yet (the main window hands in
    // UnbuiltCommands()); they end disabled whatever the rules say.
    QStringList Unbuilt;

    // Action names of the drawing tools that are down ("mnuInsertEntityClick" ...).
    QSet<QString> ToolsDown;
    int UndoCount = 0;
    QString UndoCaption;  // the newest action's caption
    // The clipboard's text begins with the objects' header.
    bool ClipboardHasObjects = false;
    // Commands that only open a dialog that is not built (AppDialogs).
    QStringList UnbuiltDialogCommands;
};

// One action's (or menu's) settings; unset fields are left as they are.
struct TActionState {
    std::optional<bool> Enabled;
    std::optional<bool> Visible;
    std::optional<bool> Checked;
    std::optional<QString> Caption;
};

struct TCommandState {
    // Every action of the tool bars, every item below the top-level menus and
    // every popup item is first enabled or disabled by this.
    bool AllEnabled = false;
    // Menus (objectName) that are enabled with all their items at every depth
    // after AllEnabled was applied.
    QStringList EnabledMenus;
    // Then these, by objectName (an action, or a menu's own item).
    QHash<QString, TActionState> Actions;
    // Last, whatever the rules above say: the commands whose feature is not
    // built yet are disabled (names and "prefix*" patterns of actions, menus
    // and widgets; see UnbuiltCommands.h).
    QStringList Unbuilt;
    // Group menus whose items are checked by position: every item of the menu
    // unchecked, the one at the position checked.
    QHash<QString, int> CheckedPosition;

    QString Caption;            // the window caption
    QString ApplicationTitle;   // the task bar title
    std::optional<QString> StatusDBMS;
    std::optional<QString> StatusZoom;
    QString StatusRepository;
    QString DiagramButtonText;
    // The combos of the tool bar (set without running their commands).
    std::optional<int> HighlightModeCombo;
    std::optional<int> DisplayLevelCombo;

    // The final values for a name, as the main window ends up with them.
    bool IsEnabled(const QString& name) const;
    // Visible unless the state hides it.
    bool IsVisible(const QString& name) const;
    std::optional<bool> CheckedOf(const QString& name) const;
};

// The drawing tools, zoom and display commands: disabled without an active diagram.
const QStringList& DiagramCommands();

// The items that stay enabled without a project or while one is loading.
const QStringList& NoProjectCommands();
// The menus whose items all stay enabled then.
const QStringList& NoProjectMenus();

TCommandState ComputeCommandState(const TCommandStateInput& input);

// "Tarvik for Databases 14.4.1 - <path> -" and " [Version: n]" for a repository project.
QString MakeMainCaption(const TCommandStateInput& input);
// The project file name without folder + " - " + product name, or the product name.
QString MakeApplicationTitle(const TCommandStateInput& input);
// The repository status text of the status bar ("" for a local project).
QString MakeRepositoryStatus(const TCommandStateInput& input);

// Fills the project-dependent part of the input from the active project, its
// data dictionary and its active diagram (any of them may be null).
void FillCommandStateInput(TCommandStateInput& input, TBRNProject* project);
