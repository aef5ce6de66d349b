/*
 * Builds the main window and switches it between a start page and a project page, depending on
 * whether a project is active. Opening and closing go through m_road; afterwards ProjectChanged
 * rebinds the view, panels and undo history to the active project, and UpdateCommandState
 * recomputes which commands apply. The first show event runs DoShow, which reads the options and
 * can queue AfterShown for the start-up sequence. The flags Loading, Closing and Terminated change
 * what these steps do while a project loads or the window goes.
 */
#include "app/TFormMain.h"
#include "app/TFormMainPopup.h"

#include "app/MainWindowRoad.h"
#include "editors/zCodePanel.h"

#include "app/TFormAbout.h"
#include "app/TFormCheckForUpdates.h"
#include "app/TFormSplash.h"
#include "app/core/AppGuard.h"
#include "app/core/AppOptions.h"
#include "app/core/CommandLine.h"
#include "app/core/ObjectCommands.h"
#include "app/core/StartupSequence.h"
#include "app/core/UnbuiltCommands.h"
#include "app/core/UpdateCheck.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "foundation/RegistryStore.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "app/frmNewMessagesList.h"
#include "ui/BRNMRU.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/BRNThumbnailScrollBox.h"
#include "ui/UIServices.h"
#include "ui/zMyStyle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Creates a dock with an empty placeholder that a later setWidget replaces. The object name is
// required: saveState identifies docks by it when HidePanels stores the layout.
QDockWidget* makeDock(QMainWindow* owner, const QString& name, const QString& caption, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(caption, owner);
    dock->setObjectName(name);
    auto* placeholder = new QWidget(dock);
    placeholder->setObjectName(name + QStringLiteral("Content"));
    placeholder->setAutoFillBackground(true);
    dock->setWidget(placeholder);
    MyStyle().ApplyTo(dock);
    owner->addDockWidget(area, dock);
    return dock;
}

} // namespace

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
{
    init(TStartSettings());
}

TFormMain::TFormMain(const TStartSettings& settings, QWidget* parent)
    : QMainWindow(parent)
{
    init(settings);
}

// Both constructors end here, and the order matters. The projects and undo list come first because
// later steps use them; the pages come before the bars placed inside them, and the menus before
// the combos, zoom buttons and recent-files list that look up entries by name. m_road is created
// late, and until then UpdateCommandState returns at once, so signals raised during construction
// do no harm to half-built state.
void TFormMain::init(const TStartSettings& settings)
{
    m_settings = settings;
    setObjectName(QStringLiteral("FormMain"));
    SetAppMainForm(this);
    SetHelpTopicHandler(&ShowHelpFileTopic);

    // A damaged settings file is set aside before anything reads it.
    const QString damaged = SetDamagedRegistryAside(AppOptions().Store());
    if (!damaged.isEmpty())
        ShowErrorMessage(damaged);
    // The target list scans the folder "definitions" at once.
    TargetDatabases().LoadDefinitions();
    m_projects = std::make_unique<TBRNProjects>();
    SetProjects(m_projects.get());
    // The undo history belongs to the open project: emptied when it closes.
    m_undo = std::make_unique<TBRNUndoList>();
    m_undo->OnActionEnded = [this](TBRNUndoList*) { UpdateCommandState(); };
    m_undo->OnUndone = [this](TBRNUndoList*) {
        // An undo may touch objects shown in several diagrams, so all of the project's diagrams
        // are refreshed and not just the visible one.
        if (TBRNProject* project = m_projects->GetActiveProject())
            project->RefreshAllDiagrams();
        if (m_activeView)
            m_activeView->update();
        UpdateCommandState();
    };
    m_projects->OnBeforeClose = [this](TBRNProjects*) {
        // The view was built on a diagram of the closing project and the undo list refers to its
        // data dictionary, so both let go before the project does. The null dictionary also makes
        // ProjectChanged treat the next project as a new one.
        releaseViews();
        m_undo->Clear();
        m_undo->DataDictionary = nullptr;
    };

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    setCentralWidget(Pages);
    buildStartPage();
    buildProjectPage();
    buildMenus();
    buildToolBars();
    buildDiagramBars();
    buildStatusBar();
    wirePanelCommands();

    m_mru = std::make_unique<TBRNMRU>(Menu(QStringLiteral("mnuReopen")), AppRegistryKey + QStringLiteral("\\MRU"),
                                      &AppOptions().Store());
    m_mru->OnClick = [this](TBRNMRU*, const QString& fileName) { Guarded([&] { OpenProjectFile(fileName); }); };
    m_roadHost = std::make_unique<TMainWindowRoadHost>(*this);
    m_road = std::make_unique<TProjectRoad>(*m_projects, *m_roadHost);
    // Host and road refer to each other: the road takes the host in its constructor, so the host
    // can get its pointer back only afterwards.
    m_roadHost->Road = m_road.get();
    dockCodeEditor->setWidget(new TCodePanel(dockCodeEditor));
    wireEditing();
    watchFocus();
    m_popup = std::make_unique<TMainPopup>(*this);
    BuildDataTypesMenu(*this);
    BuildImportMenus();
    // An entry whose file is gone is reported (the list itself stays silent).
    connect(m_mru->MenuItem, &QMenu::triggered, this, [this](QAction* entry) {
        const QString fileName = TBRNMRU::EntryFileName(entry);
        if (!fileName.isEmpty() && !QFileInfo::exists(fileName))
            Guarded([&] { throw EBRNException(QStringLiteral("Cannot find file \"%1\".").arg(fileName)); });
    });

    resize(1200, 800);
    UpdateCaption();
    if (m_settings.ShowSplash)
        ShowSplash(this);
}

// Tears down in dependency order. Signals are cut first, then m_road, whose absence turns
// UpdateCommandState into a no-op. The view goes before the projects that own its diagram, and the
// undo list goes after them because OnBeforeClose uses it. The global pointers are cleared only if
// they still refer to this window, so another main window that has registered itself since keeps
// its registration.
TFormMain::~TFormMain()
{
    // Docks hidden while the window goes must not reach the command state.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        disconnect(dock, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    m_road.reset();
    releaseViews();
    m_mru.reset();
    if (GetProjects() == m_projects.get())
        SetProjects(nullptr);
    m_projects.reset();
    m_undo.reset();
    if (AppMainForm() == this) {
        SetAppMainForm(nullptr);
        SetHelpTopicHandler({});
    }
}

// Handlers that may throw are run through this, because Qt does not support exceptions that leave
// a slot or an event handler.
bool TFormMain::Guarded(const std::function<void()>& handler)
{
    return RunGuarded(handler);
}

// --- Pages ---------------------------------------------------------------------

void TFormMain::buildStartPage()
{
    pStart = new QWidget(Pages);
    pStart->setObjectName(QStringLiteral("pStart"));
    pStart->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pStart);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto* buttons = new QHBoxLayout;
    auto makeButton = [this, buttons](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, pStart);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    bNewProject = makeButton(QStringLiteral("bNewProject"), QStringLiteral("Create a new (empty) project..."));
    bOpenProject = makeButton(QStringLiteral("bOpenProject"), QStringLiteral("Browse and open project..."));
    bImportProject = makeButton(QStringLiteral("bImportProject"),
                                QStringLiteral("Connect to a database and create a new project..."));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(bNewProject, &QPushButton::clicked, this, [this] { Guarded([this] { mnuNewProjectClick(); }); });
    connect(bOpenProject, &QPushButton::clicked, this, [this] { Guarded([this] { mnuOpenProjectClick(); }); });
    // The import popup (one entry per importable target) opens below the button.
    auto* importPopup = new QMenu(this);
    importPopup->setObjectName(QStringLiteral("PopupImport"));
    connect(bImportProject, &QPushButton::clicked, this, [this, importPopup] {
        // The popup is created empty here, and a click does nothing as long as it has no entries.
        if (!importPopup->isEmpty())
            importPopup->popup(bImportProject->mapToGlobal(QPoint(0, bImportProject->height())));
    });

    // Takes the box member by reference, so one helper fills both RecentBox and SamplesBox. A
    // click on a thumbnail in either opens the file the same way as an entry of the recent-files
    // menu.
    auto makeBox = [this, layout](const QString& name, const QString& caption, TBRNThumbnailScrollBox*& box) {
        auto* title = new QLabel(caption, pStart);
        QFont f = title->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        title->setFont(f);
        layout->addWidget(title);
        auto* panel = new QWidget(pStart);
        panel->setObjectName(name);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        box = new TBRNThumbnailScrollBox(panel);
        inner->addWidget(box);
        box->OnFileClick = [this](TBRNThumbnailScrollBox*, const QString& fileName) {
            Guarded([&] { OpenProjectFile(fileName); });
        };
        layout->addWidget(panel, 1);
        return panel;
    };
    pRecent = makeBox(QStringLiteral("pRecent"), QStringLiteral("Recent projects"), RecentBox);
    pSamples = makeBox(QStringLiteral("pSamples"), QStringLiteral("Sample models"), SamplesBox);
    Pages->addWidget(pStart);
}

// Builds the project page as a main window nested inside the page stack, so that the docks belong
// to this page and disappear with it when the start page is shown. The diagram area is its central
// widget, with the name bar on top, the view container in the middle and the status line below.
void TFormMain::buildProjectPage()
{
    pProject = new QMainWindow(Pages);
    pProject->setObjectName(QStringLiteral("pProject"));
    // A QMainWindow is a top-level window by default; this flag makes it an ordinary child that
    // can live in the stack.
    pProject->setWindowFlags(Qt::Widget);
    pProject->setDockNestingEnabled(true);

    pDiagramWindow = new QWidget(pProject);
    pDiagramWindow->setObjectName(QStringLiteral("pDiagramWindow"));
    pDiagramWindow->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(pDiagramWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pDiagramName = new QWidget(pDiagramWindow);
    pDiagramName->setObjectName(QStringLiteral("pDiagramName"));
    pDiagramName->setFixedHeight(26);
    pDiagramName->setAutoFillBackground(true);
    QPalette grey = pDiagramName->palette();
    grey.setColor(QPalette::Window, QColor(238, 238, 238));
    pDiagramName->setPalette(grey);
    auto* nameLayout = new QHBoxLayout(pDiagramName);
    nameLayout->setContentsMargins(1, 1, 1, 1);
    nameLayout->setSpacing(2);
    bDiagram = new QToolButton(pDiagramName);
    bDiagram->setObjectName(QStringLiteral("bDiagram"));
    bDiagram->setText(QStringLiteral("No active diagram"));
    bDiagram->setAutoRaise(true);
    bAddDiagram = new QToolButton(pDiagramName);
    bAddDiagram->setObjectName(QStringLiteral("bAddDiagram"));
    bAddDiagram->setText(QStringLiteral("+"));
    bAddDiagram->setToolTip(QStringLiteral("Add a diagram"));
    bAddDiagram->setAutoRaise(true);
    nameLayout->addWidget(bDiagram);
    nameLayout->addWidget(bAddDiagram);
    nameLayout->addStretch(1);
    connect(bDiagram, &QToolButton::clicked, this, [this] { Guarded([this] { bDiagramClick(); }); });
    connect(bAddDiagram, &QToolButton::clicked, this, [this] { Guarded([this] { bAddDiagramClick(); }); });
    layout->addWidget(pDiagramName);

    pContainer = new QStackedWidget(pDiagramWindow);
    pContainer->setObjectName(QStringLiteral("pContainer"));
    layout->addWidget(pContainer, 1);

    // The bottom panel: the object status line and the zoom bar.
    pBottom = new QWidget(pDiagramWindow);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setAutoFillBackground(true);
    QPalette white = pBottom->palette();
    white.setColor(QPalette::Window, Qt::white);
    pBottom->setPalette(white);
    auto* bottomLayout = new QHBoxLayout(pBottom);
    bottomLayout->setContentsMargins(4, 0, 4, 0);
    bottomLayout->setSpacing(2);
    lObjectStatus = new QLabel(pBottom);
    lObjectStatus->setObjectName(QStringLiteral("lObjectStatus"));
    lObjectStatus->setContentsMargins(0, 2, 0, 2);
    bottomLayout->addWidget(lObjectStatus, 1);
    layout->addWidget(pBottom);

    pProject->setCentralWidget(pDiagramWindow);

    // The starting layout; the default layout of the panels replaces it.
    dockObjectBrowser = makeDock(pProject, QStringLiteral("dockObjectBrowser"), QStringLiteral("Object browser"),
                                 Qt::LeftDockWidgetArea);
    dockLabelBrowser = makeDock(pProject, QStringLiteral("dockLabelBrowser"), QStringLiteral("Label browser"),
                                Qt::LeftDockWidgetArea);
    pProject->tabifyDockWidget(dockObjectBrowser, dockLabelBrowser);
    dockPanAndZoom = makeDock(pProject, QStringLiteral("dockPanAndZoom"), QStringLiteral("Pan and zoom"),
                              Qt::RightDockWidgetArea);
    dockPackageBrowser = makeDock(pProject, QStringLiteral("dockPackageBrowser"), QStringLiteral("Package browser"),
                                  Qt::RightDockWidgetArea);
    pProject->splitDockWidget(dockPanAndZoom, dockPackageBrowser, Qt::Vertical);
    dockMessages = makeDock(pProject, QStringLiteral("dockMessages"), QStringLiteral("Messages"),
                            Qt::BottomDockWidgetArea);
    dockCodeEditor = makeDock(pProject, QStringLiteral("dockCodeEditor"), QStringLiteral("Code editor"),
                              Qt::BottomDockWidgetArea);
    pProject->tabifyDockWidget(dockMessages, dockCodeEditor);
    pProject->resizeDocks({dockObjectBrowser, dockPanAndZoom}, {240, 220}, Qt::Horizontal);
    pProject->resizeDocks({dockPanAndZoom, dockPackageBrowser}, {240, 240}, Qt::Vertical);
    pProject->resizeDocks({dockMessages}, {150}, Qt::Vertical);
    createPanels();
    // The code editor is not among DockPanels, so it is added here; otherwise closing it by its
    // own button would leave its menu entry checked.
    QList<QDockWidget*> docks = DockPanels();
    docks << dockCodeEditor;
    for (QDockWidget* dock : docks)
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { Guarded([this] { UpdateCommandState(); }); });

    Pages->addWidget(pProject);
}

void TFormMain::buildDiagramBars()
{
    // The display-level and highlight-mode combos show the captions of their
    // menus and run the same commands.
    auto* nameLayout = static_cast<QHBoxLayout*>(pDiagramName->layout());
    auto makeCombo = [this, nameLayout](const QString& name, const QString& menuName, const QString& tip) {
        auto* combo = new QComboBox(pDiagramName);
        combo->setObjectName(name);
        combo->setToolTip(tip);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // One item is added per menu action, in menu order, so the index handed to the click
        // handlers is the action's position in the menu. The menus must be filled before this
        // runs.
        for (QAction* a : Menu(menuName)->actions())
            combo->addItem(a->text());
        nameLayout->addWidget(combo);
        return combo;
    };
    cbDisplayLevel = makeCombo(QStringLiteral("cbDisplayLevel"), QStringLiteral("mnuAttributeDisplayLevel"),
                               QStringLiteral("Attribute display level"));
    cbHighlightMode = makeCombo(QStringLiteral("cbHighlightMode"), QStringLiteral("mnuHighlightMode"),
                                QStringLiteral("Highlight mode"));
    // The activated signal is sent for the user's choices and not when code sets the index, so
    // showing the current state in a combo does not run the command again.
    connect(cbDisplayLevel, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { DisplayLevelClick(index); }); });
    connect(cbHighlightMode, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { HighlightModeClick(index); }); });

    // The zoom bar shares the actions of the View menu.
    auto* bottomLayout = static_cast<QHBoxLayout*>(pBottom->layout());
    for (const char* name : {"mnuZoomOutClick", "mnuZoomInClick", "mnuZoomTo100Click", "mnuFittoviewClick"}) {
        auto* button = new QToolButton(pBottom);
        button->setObjectName(QStringLiteral("zb") + QString::fromLatin1(name));
        // With a default action the button takes its icon, text and enabled state from the menu
        // entry and follows later changes to it.
        button->setDefaultAction(Action(QString::fromLatin1(name)));
        button->setAutoRaise(true);
        bottomLayout->addWidget(button);
    }
}

// The panels that appear together whenever a project is active. The code editor is left out:
// ProjectChanged does not open it, and HidePanels hides it separately.
QList<QDockWidget*> TFormMain::DockPanels() const
{
    return {dockPackageBrowser, dockLabelBrowser, dockMessages, dockPanAndZoom, dockObjectBrowser};
}

void TFormMain::buildStatusBar()
{
    auto makeLabel = [this](const QString& name, int stretch) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(name);
        statusBar()->addWidget(label, stretch);
        return label;
    };
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // The last number is the share of spare width: of 6 parts the progress text gets 3, the DBMS 1
    // and the repository 2, while the zoom label keeps its natural width.
    sbProgress = makeLabel(QStringLiteral("sbProgress"), 3);
    sbDBMS = makeLabel(QStringLiteral("sbDBMS"), 1);
    sbRepository = makeLabel(QStringLiteral("sbRepository"), 2);
    sbZoom = makeLabel(QStringLiteral("sbZoom"), 0);
}

// Searches the whole widget tree by object name, so renaming an action breaks its lookups without
// a compile error. The result is null when nothing matches.
QAction* TFormMain::Action(const QString& handlerName) const
{
    return findChild<QAction*>(handlerName);
}

QMenu* TFormMain::Menu(const QString& objectName) const
{
    return findChild<QMenu*>(objectName);
}

// --- Start and close ----------------------------------------------------------

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    // Set before DoShow, so a show event that arrives while DoShow runs, or after the window was
    // hidden and shown again, does not repeat the start.
    m_shownOnce = true;
    Guarded([this] { DoShow(); });
}

// Does the once-only work of the first show. The options are read and published before the folders
// are set up and before the fonts are chosen, and the window font is applied before the status bar
// measures it. A registry error from the folder set-up is shown and the start goes on; other
// exceptions end the method and reach Guarded.
void TFormMain::DoShow()
{
    HidePanels();
    TAppOptions& options = AppOptions();
    options.ReadOptionsFromRegistry(font().toString());
    options.Publish();
    if (options.UseAppFont && !options.AppFont.isEmpty()) {
        QFont appFont;
        // A stored text that is not a valid font description is ignored, and the window keeps its
        // font.
        if (appFont.fromString(options.AppFont))
            setFont(appFont);
    }
    SetSessionsCounterStore(&options.Store());
    try {
        InitApplicationFolders();
    } catch (const ERegistryError& e) {
        ShowErrorMessage(e.message());
    }
    // Status bar: the window font, its height the font height + 20; the
    // progress text in bold.
    statusBar()->setFont(font());
    // With a font 16 pixels high the bar becomes 36 pixels high.
    statusBar()->setFixedHeight(QFontMetrics(font()).height() + 20);
    QFont bold = font();
    bold.setBold(true);
    sbProgress->setFont(bold);
    UpdateCommandState();
    if (m_settings.RegisterFileTypes) {
        try {
            RegisterFileAssociation(QStringLiteral(".tvk"), QStringLiteral("Tarvik Project File"));
            RegisterFileAssociation(QStringLiteral(".tvkproj"), QStringLiteral("Tarvik Folder Based Project"));
        } catch (...) {
            // the program works without the association
        }
    }
    // A zero timer fires when the event loop runs again, so the show event has finished before
    // projects are opened or dialogs appear.
    if (m_settings.AutoStart)
        QTimer::singleShot(0, this, [this] { Guarded([this] { AfterShown(); }); });
}

// Wraps the window's operations as callbacks and hands them to RunAfterShown, which decides which
// of them to call. The hooks capture this window and, being local, are meant for use during that
// call. The start page is filled at the end, after the sequence may have changed the recent files.
void TFormMain::AfterShown()
{
    TStartupHooks hooks;
    hooks.LoadRepositorySettings = [this] { LoadRepositorySettings(); };
    hooks.ShowNoProject = [this] { ProjectChanged(); };
    hooks.OpenProject = [this](const QString& fileName) { OpenProjectFile(fileName); };
    hooks.CheckForUpdates = [this] { Guarded([this] { RunUpdateCheck(false); }); };
    hooks.ProcessCommandLine = [this](const QStringList& parameters) { ProcessCommandLine(parameters); };
    hooks.NewestRecentFile = [this] {
        const QStringList files = m_mru->Files();
        return files.isEmpty() ? QString() : files.first();
    };
    hooks.Terminate = [this] {
        // Must be set before the window goes: closeEvent then accepts without asking about the
        // project, and FormClose writes no options.
        Terminated = true;
        hide();
        if (m_settings.Terminate) {
            m_settings.Terminate();
        } else {
            // Also on standard error: on a system without a display nobody
            // sees the box (an unattended run's services put it there already).
            if (!dynamic_cast<TCommandLineServices*>(&UserServices()))
                fprintf(stderr, "%s\n", MissingDefinitionsMessage);
            // Exit code 1 is requested from a later turn of the event loop, after the current
            // handler has returned.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
        }
    };
    // Parameters given in the settings are used as they are, even an empty list. Otherwise the
    // first argument, the program's name, is dropped: "app a.tvk" gives just "a.tvk".
    const QStringList parameters =
        m_settings.Parameters ? *m_settings.Parameters : QCoreApplication::arguments().mid(1);
    RunAfterShown(AppOptions(), parameters, hooks);
    FillStartPage();
}

void TFormMain::LoadRepositorySettings() {}

// Supplies the check with the store, the fetcher and the window's dialogs as callbacks; whether
// the user asked for it is passed on through fromMenu.
void TFormMain::RunUpdateCheck(bool fromMenu)
{
    TUpdateCheckContext context;
    context.Store = &AppOptions().Store();
    context.Fetcher = m_settings.UpdateFetcher;
    context.FirstRunDate = AppOptions().FirstRunDate;
    context.ShowDialog = [this](const QString& cacheFile) {
        ShowCheckForUpdatesDialog(this, AppOptions().Store(), cacheFile);
    };
    context.ShowProgress = [](const QString& text) { UserServices().ShowProgress(text, -1); };
    context.HideProgress = [] { UserServices().HideProgress(); };
    CheckForUpdates(fromMenu, context);
}

// Closing is true while the user is asked and the project is closed, which keeps ProjectChanged
// from flipping to the start page in a window that is about to go. It is reset on every way out,
// including an exception; otherwise a later close of just the project would stay on the project
// page.
bool TFormMain::FormCloseQuery()
{
    Closing = true;
    bool canClose = false;
    try {
        canClose = CanCloseMainWindow(CommandLineMode, Loading, [this] { return CloseProjectQuery(); });
    } catch (...) {
        Closing = false;
        throw;
    }
    Closing = false;
    return canClose;
}

void TFormMain::FormClose()
{
    // SaveSettingsOnClose; a start that found no definitions touches nothing.
    if (!Terminated) {
        AppOptions().LastDirectory = LastDirectory;
        AppOptions().WriteOptionsToRegistry();
    }
    if (!m_projects->GetActiveProject())
        HidePanels();
}

// canClose starts as false, so a query that fails inside Guarded keeps the window and the project
// open. FormClose is different: once the query has agreed, a failure while saving the options does
// not stop the window from closing.
void TFormMain::closeEvent(QCloseEvent* event)
{
    if (Terminated) {
        event->accept();
        return;
    }
    bool canClose = false;
    Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    Guarded([this] { FormClose(); });
    event->accept();
}

// --- Projects -------------------------------------------------------------------

bool TFormMain::CloseProjectQuery()
{
    return m_road->CloseProjectQuery();
}

// ProjectChanged runs on success and on failure, because a failed open may already have closed the
// previous project. Loading is cleared first on failure, since ProjectChanged returns at once
// while it is set. The exception then goes on to the caller, which reports it.
void TFormMain::OpenProjectFile(const QString& fileName)
{
    try {
        m_road->OpenProject(fileName);
    } catch (...) {
        Loading = false;
        ProjectChanged();
        throw;
    }
    ProjectChanged();
}

// Deletes the view at once and not through deleteLater, because the diagram behind it may be
// destroyed next. The pointer is nulled, so repeated calls do nothing.
void TFormMain::releaseViews()
{
    if (m_activeView) {
        pContainer->removeWidget(m_activeView);
        delete m_activeView;
    }
    m_activeView = nullptr;
}

// Builds a new view on each call and does not reuse the old one, even for the same diagram, so
// pointers to the previous view are invalid afterwards.
void TFormMain::ShowActiveDiagram()
{
    releaseViews();
    TBRNDiagram* diagram = GetActiveDiagram();
    if (diagram) {
        m_activeView = new TDGPanelView(diagram, pContainer);
        m_activeView->setObjectName(QStringLiteral("DiagramView"));
        pContainer->addWidget(m_activeView);
        pContainer->setCurrentWidget(m_activeView);
        bDiagram->setText(diagram->Name());
        bindDiagram(diagram, m_activeView);
    } else {
        bDiagram->setText(QStringLiteral("No active diagram"));
    }
}

// Brings the whole window in line with the active project, or with having none. It may be called
// repeatedly: an unchanged project keeps its undo history, but its view is rebuilt. While Loading
// is set it does nothing, so whoever sets that flag must clear it and call again.
void TFormMain::ProjectChanged()
{
    if (Loading)
        return;
    if (TBRNProject* project = m_projects->GetActiveProject()) {
        // A project that replaced another starts with an empty history.
        if (m_undo->DataDictionary != project->DataDictionary.get()) {
            m_undo->Clear();
            m_undo->DataDictionary = project->DataDictionary.get();
        }
        Pages->setCurrentWidget(pProject);
        ShowActiveDiagram();
        BindPanels();
        BindProjectEvents(project);
        for (QDockWidget* dock : DockPanels())
            dock->show();
        // Both docks share a tab group with another one, and raising them brings the object
        // browser in front of the label browser and the messages in front of the code editor.
        dockObjectBrowser->raise();
        dockMessages->raise();
        pDiagramWindow->show();
        // The docks take their first sizes once they are laid out: before
        // the page is shown the main window ignores the request.
        if (!m_dockSizesSet && pProject->isVisible()) {
            // Applied once, so sizes the user has dragged since are not reset when another project
            // opens.
            m_dockSizesSet = true;
            pProject->resizeDocks({dockObjectBrowser, dockPanAndZoom}, {240, 220}, Qt::Horizontal);
            pProject->resizeDocks({dockPanAndZoom, dockPackageBrowser}, {240, 240}, Qt::Vertical);
            pProject->resizeDocks({dockMessages}, {150}, Qt::Vertical);
        }
    } else {
        // What the closed project left in the messages and the status line
        // goes with it.
        if (Pages->currentWidget() == pProject) {
            MessagesList->MessagesPanel()->Clear();
            if (sbProgress)
                sbProgress->clear();
            statusBar()->clearMessage();
            ShowObjectStatus(nullptr);
        }
        releaseViews();
        // Runs with no active project here, after the view has been deleted, so the panels are
        // bound again without either.
        BindPanels();
        HidePanels();
        if (!Closing)
            Pages->setCurrentWidget(pStart);
        FillStartPage();
    }
    UpdateCommandState();
}

void TFormMain::FillStartPage()
{
    RecentBox->SetFiles(m_mru ? m_mru->Files() : QStringList());
    QStringList samples;
    const QDir dir(GetSampleModelsFolder());
    // Files are sorted by name without regard to case. A missing folder yields an empty list, and
    // the sample box is then simply empty.
    for (const QString& name : dir.entryList({QStringLiteral("*.tvk")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        samples << dir.filePath(name);
    SamplesBox->SetFiles(samples);
}

// --- Panels and command state ----------------------------------------------------

void TFormMain::HidePanels()
{
    // The layout is kept (never read back) while the diagram window shows.
    if (Pages->currentWidget() == pProject && pDiagramWindow->isVisible()) {
        try {
            // The layout must be saved before the loops below, or the stored state would record
            // every panel as hidden. A failed write does not keep the panels from being hidden.
            AppOptions().Store().writeBinary(AppRegistryKey + QStringLiteral("\\Docking"), QStringLiteral("Docking"),
                                             pProject->saveState());
        } catch (const std::exception&) {
            // the layout is not needed to go on
        }
    }
    for (QDockWidget* dock : DockPanels())
        dock->hide();
    dockCodeEditor->hide();
}

// Pushes the options into the open project and the window. It covers all diagrams of the project,
// not just the one on screen, so switching diagrams later shows the same settings.
void TFormMain::ApplyOptions()
{
    const TAppOptions& options = AppOptions();
    options.Publish();
    if (TBRNProject* project = m_projects->GetActiveProject()) {
        for (TBRNDiagram* diagram : project->Diagrams->Items()) {
            diagram->SetSnapToGrid(options.SnapToGrid);
            diagram->SetGridSize(options.GridSize);
            diagram->GridColor = TColor(options.GridPointColor);
            diagram->AutoSizeEntities = options.AutoSizeEntities;
            diagram->DisplayShadows = options.DisplayShadows;
            diagram->SetShowGrid(options.DisplayGrid);
            diagram->SetShowPageBreaks(options.DisplayPageDividers);
            diagram->ApplyDisplaySettings();
            diagram->Repaint();
        }
    }
    // Aligning by command makes sense with a visible grid and snapping off: with grid and snapping
    // both on, the action is disabled.
    if (QAction* align = Action(QStringLiteral("mnuAlignToGridClick")))
        align->setEnabled(options.DisplayGrid && !options.SnapToGrid && !IsUnbuiltCommand(align->objectName()));
    // Starts from the application's font and not the window's current one, so turning the custom
    // font off restores the default.
    QFont windowFont = QApplication::font();
    if (options.UseAppFont && !options.AppFont.isEmpty())
        windowFont.fromString(options.AppFont);
    setFont(windowFont);
}

void TFormMain::toggleDock(QDockWidget* dock)
{
    dock->setVisible(!dock->isVisible());
}

void TFormMain::watchFocus()
{
    // Where the focus is decides what "Delete" acts on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) {
        // The focus also moves while the window is being built or torn down, when m_road is null.
        // If an update is already pending, this one is skipped as redundant.
        if (m_road && !m_commandStatePending)
            UpdateCommandState();
    });
}

// Works in three steps: gather the facts from the window, compute the state from them, apply the
// result to the actions. Calls are cheap to repeat, so handlers make one after any change. Without
// m_road, early in construction and during destruction, nothing happens.
void TFormMain::UpdateCommandState()
{
    if (!m_road)
        return;
    ApplyCommandState(*this, ComputeCommandState(GatherCommandStateInput(*this)));
    if (QAction* a = Action(QStringLiteral("mnuCodeEditorClick")))
        a->setChecked(dockCodeEditor->isVisible());
}

// Derives the title from the same gathered input as the command state, so the two agree on what is
// open.
void TFormMain::UpdateCaption()
{
    setWindowTitle(MakeMainCaption(GatherCommandStateInput(*this)));
}
