// The main window of the program: the start page and the project page (the
// diagram window in the centre with the docked panels around it), the menu
// bar and tool bars, the global objects of a run and its start and close.
//
// Every menu item and tool button is one QAction whose objectName is the name
// of its handler ("mnuOpenProjectClick"); a menu item and its tool-button twin
// share the action (the drawing tools excepted: their buttons are one
// exclusive group of their own, "ToolButtonClick_0" ... "_7" and the hand,
// and the "&Insert" items are checked after them). Items of a group that share one handler (display level,
// highlight mode ...) are named handler + "_" + position ("DisplayLevelClick_2")
// and the handler gets the position. Every handler runs through RunGuarded, so
// an exception is reported and never crosses the event loop.
#pragma once

#include "foundation/Event.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class QAction;
enum class TGenerationResult;
struct TModelCheckHost;
class QComboBox;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TBRNDiagram;
class TBRNMRU;
class TBRNNamedObject;
class TBRNProject;
class TBRNProjects;
class TBRNThumbnailScrollBox;
class TBRNUndoList;
class TDGObject;
class TDGPanelView;
class TMainPopup;
class TBRNEntity;
class TObjectCommands;
class TMenuCommands;
class QPrinter;
class TObjectCommandsHost;
class QWheelEvent;
class TBRNBrowserCommands;
class TFormNewLabelBrowser;
class TFormNewMessagesList;
class TFormNewObjectBrowser;
class TFormNewPackageBrowser;
class TFormNewPanAndZoom;
class TMainWindowRoadHost;
class TProjectRoad;
class TUpdateFetcher;

// Shows a topic of the program's help: "help/<topic>.html" in the program
// folder through the desktop; a missing page gives a notice.
void ShowHelpFileTopic(const QString& topic);

class TFormMain : public QMainWindow {
public:
    // Settings of a start that tests and the program set before the window
    // is built.
    struct TStartSettings {
        // Show the splash window from the constructor.
        bool ShowSplash = true;
        // Run the after-shown step (message 2048) by itself once shown.
        bool AutoStart = true;
        // The command-line parameters after the program's name; unset: the
        // application's arguments.
        std::optional<QStringList> Parameters;
        // Fetches the update page (nullptr: over the network).
        TUpdateFetcher* UpdateFetcher = nullptr;
        // Associate the project file types with the program when shown.
        bool RegisterFileTypes = true;
        // Ends the program when the start finds no definitions (unset: the
        // application exits with code 1).
        std::function<void()> Terminate;
    };

    explicit TFormMain(QWidget* parent = nullptr);
    TFormMain(const TStartSettings& settings, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The action of a handler name (nullptr when there is none).
    QAction* Action(const QString& handlerName) const;
    QMenu* Menu(const QString& objectName) const;

    // --- Pages and panels ----------------------------------------------------
    QStackedWidget* Pages = nullptr;     // holds pStart and pProject
    QWidget* pStart = nullptr;           // start page
    QWidget* pRecent = nullptr;          // start page: recent projects
    QWidget* pSamples = nullptr;         // start page: sample models
    QPushButton* bNewProject = nullptr;      // "Create a new (empty) project..."
    QPushButton* bOpenProject = nullptr;     // "Browse and open project..."
    QPushButton* bImportProject = nullptr;   // "Connect to a database and create a new project..."
    TBRNThumbnailScrollBox* RecentBox = nullptr;
    TBRNThumbnailScrollBox* SamplesBox = nullptr;

    QMainWindow* pProject = nullptr;     // project page: docks around the diagram window
    QWidget* pDiagramWindow = nullptr;   // the diagram window (the sixth docking control)
    QWidget* pDiagramName = nullptr;     // the diagram-name bar
    QToolButton* bDiagram = nullptr;     // the diagram-name button
    QToolButton* bAddDiagram = nullptr;  // "+": "Add a diagram"
    QStackedWidget* pContainer = nullptr;    // the diagram views
    QComboBox* cbDisplayLevel = nullptr;   // attribute display level of the active diagram
    QComboBox* cbHighlightMode = nullptr;  // highlight mode of the active diagram
    QWidget* pBottom = nullptr;          // under the diagram: status line and zoom bar
    QLabel* lObjectStatus = nullptr;     // object status line under the diagram

    QDockWidget* dockObjectBrowser = nullptr;
    QDockWidget* dockLabelBrowser = nullptr;
    QDockWidget* dockPackageBrowser = nullptr;
    QDockWidget* dockMessages = nullptr;
    QDockWidget* dockPanAndZoom = nullptr;
    QDockWidget* dockCodeEditor = nullptr;
    // The five browsing panels, in the order HidePanels hides them.
    QList<QDockWidget*> DockPanels() const;
    // The panel windows inside those docks.
    TFormNewObjectBrowser* ObjectBrowser = nullptr;
    TFormNewLabelBrowser* LabelBrowser = nullptr;
    TFormNewPackageBrowser* PackageBrowser = nullptr;
    TFormNewMessagesList* MessagesList = nullptr;
    TFormNewPanAndZoom* PanAndZoom = nullptr;
    // The popups and events of the browser trees (a child of the window).
    TBRNBrowserCommands* BrowserCommands = nullptr;
    // Binds the browser trees and the overview to the active project.
    void BindPanels();
    // Empties the three browser trees (before the model changes as a whole).
    void ClearBrowsers();
    // The messages pane: one line of a model check, an open or a run.
    void AddMessage(int level, TBRNNamedObject* object, const QString& text);

    QToolBar* tbMain = nullptr;
    QToolBar* tbDrawingTools = nullptr;
    QToolBar* tbDatabase = nullptr;
    QActionGroup* DrawingTools = nullptr;

    QLabel* sbProgress = nullptr;        // status bar: progress text
    QLabel* sbDBMS = nullptr;            // status bar: target DBMS name
    QLabel* sbRepository = nullptr;      // status bar: repository status
    QLabel* sbZoom = nullptr;            // status bar: zoom percentage

    // The diagram view of the active diagram (nullptr without a project).
    TDGPanelView* ActiveView() const { return m_activeView; }
    // The diagram's object and diagram popups and the clipboard's side.
    TMainPopup* Popup() const { return m_popup.get(); }

    // --- State ---------------------------------------------------------------
    bool Closing = false;          // while FormCloseQuery runs
    bool CommandLineMode = false;  // set by the command-line run before it closes
    bool Loading = false;          // while a project file is opened
    bool Terminated = false;       // the start ended the program

    TBRNProjects* Projects() const { return m_projects.get(); }
    TBRNMRU* MRU() const { return m_mru.get(); }
    // The road of opening, saving and closing projects.
    TProjectRoad* Road() const { return m_road.get(); }
    // The undo history of the active project (empty without one).
    TBRNUndoList* UndoList() const { return m_undo.get(); }

    // --- Start and close -----------------------------------------------------
    // The show step (DoShow): panels hidden, options read, application
    // folders and sessions counter, file types; then the after-shown step is
    // posted.
    void DoShow();
    // The after-shown step (message 2048): required folders, first run,
    // update check, command line, auto-open.
    void AfterShown();
    // The command-line run of the given parameters.
    void ProcessCommandLine(const QStringList& parameters);
    // The repository connection settings (the repository is not built yet).
    void LoadRepositorySettings();
    // The update check: by the schedule at the start, at once from the menu.
    void RunUpdateCheck(bool fromMenu);
    // FormCloseQuery: whether the window may close now.
    bool FormCloseQuery();
    // FormClose: options written, panels hidden without a project.
    void FormClose();

    // --- Projects ------------------------------------------------------------
    // The one open routine: settles and closes the active project, then
    // loads the file and shows the project page. Raises on failure (the
    // half-loaded project is closed first).
    void OpenProjectFile(const QString& fileName);
    // The active project is settled (save question) and closed; false when
    // the user kept it open.
    bool CloseProjectQuery();
    // Runs after a project was created, opened or closed: pages, panels,
    // diagram view, command state.
    void ProjectChanged();
    // Shows the active diagram of the active project in the diagram window.
    void ShowActiveDiagram();
    // Binds the window's reactions to the events of the project
    // (TFormMainEvents.cpp).
    void BindProjectEvents(TBRNProject* project);

    // --- Panels and command state ----------------------------------------------
    void HidePanels();
    void UpdateCommandState();
    void UpdateCaption();
    // ApplyOptions: the changed options on every diagram of the active
    // project, "Align to grid" and the window font.
    void ApplyOptions();
    // Refills the start page's recent projects and samples.
    void FillStartPage();

    // Runs a handler through the guard (for handlers wired by other units).
    bool Guarded(const std::function<void()>& handler);

    // --- Generation and model check (TFormMainGeneration.cpp, with
    // ProcessCommandLine) ---------------------------------------------------------
    // The generation run on the active project.
    // written (when given) receives the files the run wrote.
    TGenerationResult GenerateDatabase(bool fromCommandLine, QStringList* written = nullptr);
    // The messages pane, the panel and the check window lent to a model check.
    TModelCheckHost ModelCheckHost(bool fromCommandLine);

    // --- Command handlers ------------------------------------------------------
    // File
    void mnuNewProjectClick();
    void mnuOpenProjectClick();
    void mnuSaveProjectClick();
    void mnuSaveProjectAsClick();
    void mnuCloseProjectClick();
    void mnuVersionsClick();
    void mnuArchiveCurrentVersionClick();
    void mnuPrintClick();
    void mnuPageSetupClick();
    void mnuExportImageClick();
    void mnuReportsClick();
    void mnuExportCSVClick();
    void mnuExitClick();
    // Edit
    void mnuUndoClick();
    void mnuCopyClick();
    void mnuCopyAsImageClick();
    // The image commands of the active diagram (TFormMainImage.cpp): the
    // file export with its options and size, and the selection's picture on
    // the clipboard (also the object popup's "Copy as image").
    void ExportDiagramAsImage();
    void CopyDiagramAsImage();
    void mnuPasteClick();
    void mnuDeleteClick();
    void mnuDuplicateClick();
    void mnuSelectAllClick();
    void mnuSelectHighlightedClick();
    void mnuSelectTransitiveClick();
    void mnuSelectParentsClick();
    void mnuSelectChildrenClick();
    void mnuSelectParentsAndChildrenClick();
    void mnuSelectUsingFilterClick();
    void mnuSelectByLabelsClick();
    void mnuHighlightTransitiveClick();
    void mnuHighlightParentsClick();
    void mnuHighlightChildrenClick();
    void mnuHighlightParentsAndChildrenClick();
    void mnuHighlightSelectedClick();
    void mnuHighlightUsingFilterClick();
    void mnuAlignToGridClick();
    void mnuAlignClick();
    void mnuSearchClick();
    void mnuSearchAndReplaceClick();
    void mnuSearchReplaceDataTypesClick();
    // View
    void mnuObjectBrowserClick();
    void mnuLabelBrowserClick();
    void mnuPackageBrowserClick();
    void mnuMessageListClick();
    void mnuPanAndZoomClick();
    void mnuCodeEditorClick();
    void mnuRestoreDockableWindowsClick();
    void mnuZoomInClick();
    void mnuZoomOutClick();
    void mnuZoomTo100Click();
    void mnuFittoviewClick();
    void DisplayLevelClick(int position);
    void IndexesToDisplayClick(int position);
    void VisibleAttributesClick(int position);
    void EntityCaptionStyleClick(int position);
    void CaptionStyleClick(int position);
    void LabelDisplayStyleClick(int position);
    void HighlightModeClick(int position);
    void mnuNotationClick(int position);
    void mnuShowPrimaryKeyIndicatorClick();
    void mnuShowForeignKeyIndicatorClick();
    void mnuShowNotNullIndicatorClick();
    void mnuShowIndexIndicatorClick();
    void mnuDisplayPreferencesClick();
    // Insert (drawing tools; TFormMainEditing.cpp)
    void ToolButtonClick(int position);
    // Puts a drawing tool down (TDrawingTool) and sets the diagram's modes.
    void SelectTool(int tool);
    // The "&Insert" item of a tool ("" for the hand).
    static QString InsertItemOfTool(int tool);
    void mnuInsertPointerClick();
    void mnuInsertEntityClick();
    void mnuInsertIdentifyingRelationshipClick();
    void mnuInsertNonIdentifyingRelationshipClick();
    void mnuInsertManyToManyClick();
    void mnuInsertSubCategoryClick();
    void mnuInsertTextAreaClick();
    void mnuInsertGroupBoxClick();
    void sbToolHand1Click();
    void mnuAddStampClick();
    // Diagram
    void mnuDiagramClick();
    void mnuAddRemoveobjectsClick();
    void mnuNewDiagramClick();
    void mnuNewDiagramFromSelectionClick();
    void mnuDiagramsClick();
    void mnuDeleteDiagramClick();
    void mnuAutoLayOutClick();
    void mnuDiagramColorClick();
    void mnuShowHideRelationshipsClick();
    void mnuCreateSchemaDiagramsClick();
    void bAddDiagramClick();
    void bDiagramClick();
    // Format
    void mnuFormatFontClick();
    void mnuFormatColorClick();
    void mnuFormatLineColorClick();
    void mnuFormatLineWidthClick(int position);
    void mnuFormatSolidClick();
    void mnuFormatDashClick();
    void mnuFormatDotClick();
    void mnuFormatDashDotClick();
    void mnuFormatStraightenAllClick();
    void mnuTransparencyOnClick();
    void mnuTransparencyOffClick();
    // Model
    void mnuNewEntityClick();
    void mnuEntitiesClick();
    void mnuDeleteentityClick();
    void mnuNewRelationshipClick();
    void mnuRelationshipsClick();
    void mnuDeleterelationshipClick();
    void mnuDomainsClick();
    void mnuViewSequencesClick();
    void mnuViewProceduresClick();
    void mnuViewViewsClick();
    void mnuViewUserDefinedPropertiesClick();
    void mnuAttributePackagesClick();
    void mnuManageSchemasownersClick();
    void mnuUpdateIndexesClick();
    void mnuSortAttributesClick();
    void mnuGloballyHiddenAttributesClick();
    void mnuManageLabelsClick();
    void mnuToDoListClick();
    void mnuApplyNameTemplateClick(int position);
    void mnuSearchreplacenamesClick();
    void mnuSmartrelationshipfinderClick();
    void mnuCheckModelClick();
    void mnuModelValidationClick();
    void mnuProjectOptionsClick();
    // Database
    void mnuGenerateDatabaseClick();
    void mnuPrePostScriptsClick();
    void mnuViewLastGeneratedClick();
    void mnuUpdateModelFromSQLFileClick();
    void mnuUpdateModelFromDatabaseClick();
    void mnuUpdateDatabaseFromSQLFileClick();
    void mnuUpdateDatabaseFromDatabaseClick();
    void mnuCompareArchivedModelsClick();
    void mnuCompareAndMergeProjectsClick();
    void mnuSwitchTargetDatabaseClick();
    void mnuEditConversionRulesClick();
    // "Manage data types" of the target with this DBMS id.
    void DataTypesMenuClick(const QString& dbmsId);
    // The import run for a DBMS id and kind (0 database, 1 SQL file), and the
    // "&Import database" menu and the import popup built from the targets.
    void ImportDatabase(const QString& dbmsId, int importKind);
    void BuildImportMenus();
    void mnuCreateNewDatabaseDefinitionFileClick();
    // Tools
    void mnuOptionsClick();
    void mnuQueryBuilderClick();
    // Repository
    void mnuRepositorySetupClick();
    void mnuRepositoryOpenProjectClick();
    void mnuRepositoryProjectsClick();
    void mnuRepositoryChangePasswordClick();
    void mnuRepositoryAddProjectClick();
    void mnuRepositoryCommitClick();
    void mnuRepositoryHistoryClick();
    void mnuRepositoryGetLatestClick();
    // Help
    void mnuHelpIndexClick();
    void mnuCheckForUpdatesClick();
    void mnuAboutClick();
    // Messages pane popup
    void popupClearAllMessagesClick();
    void popupClearErrorsClick();
    void popupClearwarningsClick();
    void popupClearhintsClick();
    void popupClearSearchResultsClick();
    void popupViewObjectClick();
    void popupMesPrint1Click();
    void popupMesSaveToFileClick();

    // --- Editing (TFormMainEditing.cpp) ----------------------------------------------
    // The editing commands of the active project.
    TObjectCommands* Commands() const;
    // A new diagram: its properties dialog when built, recorded as "add diagram".
    void AddDiagram();
    // The "Related objects" and "In diagrams" lists of an entity's popup.
    void BuildEntityMenus(TBRNEntity* entity, QMenu* related, QMenu* inDiagrams);
    // The object status line for the hot object (nullptr: empty and hidden).
    void ShowObjectStatus(TDGObject* object);
    // The window's mouse wheel over the diagram; true when handled.
    bool FormMouseWheel(QWheelEvent* event);

    // --- Menu commands (MainWindowMenuCommands.cpp) ----------------------------------
    // Selecting, highlighting, pick lists and diagrams of the menus.
    TMenuCommands& MenuCommands();
    // The messages pane's popup and its clicks on a line.
    void wireMessagesPane();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init(const TStartSettings& settings);
    void buildStartPage();
    void buildProjectPage();
    void createPanels();
    void buildStatusBar();
    void buildMenus();
    void buildToolBars();
    void buildDiagramBars();
    QAction* addAction(QMenu* menu, const QString& name, const QString& caption, void (TFormMain::*handler)(),
                       const QKeySequence& shortcut = QKeySequence());
    void addGroup(QMenu* menu, const QString& name, const QStringList& captions, void (TFormMain::*handler)(int),
                  bool exclusive = true);
    QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption);
    QMenu* addMenu(QMenu* parent, const QString& name, const QString& caption);
    void toggleDock(QDockWidget* dock);
    void wireEditing();
    void bindDiagram(TBRNDiagram* diagram, TDGPanelView* view);
    void zoomChanged();
    void applyDisplay(const std::function<void(TBRNDiagram&)>& change);
    void b_manageLabels();
    void releaseViews();
    // Reactions to the project's events (TFormMainEvents.cpp).
    void RefreshBrowserTexts();
    void ObjectAdded(TBRNNamedObject* object);
    void ObjectRemoved(TBRNNamedObject* object);
    // A step that adds and removes many objects at once (an undo): the
    // browsers are emptied at its start, leave every addition and removal
    // alone meanwhile and are filled once at its end.
    void BeginBrowserBatch();
    void EndBrowserBatch();
    void DiagramsChanged(TBRNDiagram* diagram, bool deleted);
    void ActiveDiagramChanged();
    // The panels' own buttons and popups tied to the window's commands.
    void wirePanelCommands();

    TStartSettings m_settings;
    bool m_shownOnce = false;
    bool m_dockSizesSet = false;
    std::unique_ptr<TBRNProjects> m_projects;
    std::unique_ptr<TBRNMRU> m_mru;
    std::unique_ptr<TMainWindowRoadHost> m_roadHost;
    std::unique_ptr<TProjectRoad> m_road;
    // The window's progress listeners of each project it bound.
    std::map<TBRNProject*, std::vector<TEventConnection>> m_progressListeners;
    // The active project's tables about to change go into the open undo action.
    TEventConnection m_entityChangeListener;
    std::unique_ptr<TBRNUndoList> m_undo;
    int m_browserBatch = 0;
    TDGPanelView* m_activeView = nullptr;
    std::unique_ptr<TObjectCommandsHost> m_objectHost;
    std::unique_ptr<TObjectCommands> m_commands;
    std::unique_ptr<TMenuCommands> m_menuCommands;
    void selectInObjectBrowser(TBRNNamedObject* object);
    void selectDiagramInObjectBrowser(TBRNDiagram* diagram);
    void afterDiagramCommand();
    void showMessageObject(bool edit);
    QStringList messageLines() const;
    QString m_pendingUndoCaption;
    bool m_selectingTool = false;
    // The command state once the events settle (a rubber band or "Select
    // all" changes the selection many times in a row).
    bool m_commandStatePending = false;
    void scheduleCommandState();
    void watchFocus();
    std::unique_ptr<TMainPopup> m_popup;
};

// Prints the lines as one document: x = 100, from y = 100, one text height apart.
void PrintMessageLines(QPrinter& printer, const QStringList& lines);
