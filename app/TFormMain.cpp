#include "app/TFormMain.h"

#include "app/core/AppGuard.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/BRNMRU.h"
#include "ui/BRNThumbnailScrollBox.h"
#include "ui/UIServices.h"
#include "ui/zMyStyle.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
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

namespace {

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

void TFormMain::init(const TStartSettings& settings)
{
    m_settings = settings;
    setObjectName(QStringLiteral("FormMain"));
    SetAppMainForm(this);

    m_projects = std::make_unique<TBRNProjects>();
    SetProjects(m_projects.get());
    m_projects->OnBeforeClose = [this](TBRNProjects*) { releaseViews(); };

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    setCentralWidget(Pages);
    buildStartPage();
    buildProjectPage();
    buildMenus();
    buildToolBars();
    buildStatusBar();

    m_mru = std::make_unique<TBRNMRU>(Menu(QStringLiteral("mnuReopen")), AppRegistryKey + QStringLiteral("\\MRU"));
    m_mru->OnClick = [this](TBRNMRU*, const QString& fileName) { Guarded([&] { OpenProjectFile(fileName); }); };

    resize(1200, 800);
    UpdateCaption();
}

TFormMain::~TFormMain()
{
    releaseViews();
    m_mru.reset();
    if (GetProjects() == m_projects.get())
        SetProjects(nullptr);
    m_projects.reset();
    if (AppMainForm() == this)
        SetAppMainForm(nullptr);
}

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

void TFormMain::buildProjectPage()
{
    pProject = new QMainWindow(Pages);
    pProject->setObjectName(QStringLiteral("pProject"));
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

    lObjectStatus = new QLabel(pDiagramWindow);
    lObjectStatus->setObjectName(QStringLiteral("lObjectStatus"));
    lObjectStatus->setContentsMargins(4, 2, 4, 2);
    lObjectStatus->setAutoFillBackground(true);
    QPalette white = lObjectStatus->palette();
    white.setColor(QPalette::Window, Qt::white);
    lObjectStatus->setPalette(white);
    layout->addWidget(lObjectStatus);

    pProject->setCentralWidget(pDiagramWindow);

    dockObjectBrowser = makeDock(pProject, QStringLiteral("dockObjectBrowser"), QStringLiteral("Object browser"),
                                 Qt::LeftDockWidgetArea);
    dockLabelBrowser = makeDock(pProject, QStringLiteral("dockLabelBrowser"), QStringLiteral("Label browser"),
                                Qt::LeftDockWidgetArea);
    dockPackageBrowser = makeDock(pProject, QStringLiteral("dockPackageBrowser"), QStringLiteral("Package browser"),
                                  Qt::LeftDockWidgetArea);
    pProject->tabifyDockWidget(dockObjectBrowser, dockLabelBrowser);
    pProject->tabifyDockWidget(dockLabelBrowser, dockPackageBrowser);
    dockObjectBrowser->raise();
    dockPanAndZoom = makeDock(pProject, QStringLiteral("dockPanAndZoom"), QStringLiteral("Pan and zoom"),
                              Qt::RightDockWidgetArea);
    dockMessages = makeDock(pProject, QStringLiteral("dockMessages"), QStringLiteral("Messages"),
                            Qt::BottomDockWidgetArea);
    dockCodeEditor = makeDock(pProject, QStringLiteral("dockCodeEditor"), QStringLiteral("Code editor"),
                              Qt::BottomDockWidgetArea);
    pProject->tabifyDockWidget(dockMessages, dockCodeEditor);
    dockMessages->raise();
    pProject->resizeDocks({dockObjectBrowser, dockPanAndZoom}, {260, 220}, Qt::Horizontal);
    pProject->resizeDocks({dockMessages}, {160}, Qt::Vertical);
    QList<QDockWidget*> docks = DockPanels();
    docks << dockCodeEditor;
    for (QDockWidget* dock : docks)
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { Guarded([this] { UpdateCommandState(); }); });

    Pages->addWidget(pProject);
}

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
    sbProgress = makeLabel(QStringLiteral("sbProgress"), 3);
    sbDBMS = makeLabel(QStringLiteral("sbDBMS"), 1);
    sbRepository = makeLabel(QStringLiteral("sbRepository"), 2);
    sbZoom = makeLabel(QStringLiteral("sbZoom"), 0);
}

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
    m_shownOnce = true;
    Guarded([this] { HidePanels(); });
    if (m_settings.AutoStart)
        QTimer::singleShot(0, this, [this] { Guarded([this] { AfterShown(); }); });
}

void TFormMain::AfterShown()
{
    if (!QDir(GetAppFolder() + QStringLiteral("definitions")).exists()) {
        ShowErrorMessage(QStringLiteral("Unable to find the required subdirectories. This executable must be placed "
                                        "in Tarvik's application directory."));
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    ProjectChanged();
}

bool TFormMain::FormCloseQuery()
{
    Closing = true;
    bool canClose = false;
    try {
        if (CommandLineMode)
            canClose = true;
        else if (!Loading)
            canClose = CloseProjectQuery();
    } catch (...) {
        Closing = false;
        throw;
    }
    Closing = false;
    return canClose;
}

void TFormMain::FormClose()
{
    if (!m_projects->GetActiveProject())
        HidePanels();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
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
    if (m_projects->GetActiveProject())
        m_projects->CloseActiveProject();
    return true;
}

void TFormMain::OpenProjectFile(const QString& fileName)
{
    if (!CloseProjectQuery())
        return;
    Loading = true;
    UpdateCommandState();
    try {
        TBRNProject* project = m_projects->NewProject();
        project->OpenFile(fileName);
    } catch (...) {
        Loading = false;
        if (m_projects->GetActiveProject())
            m_projects->CloseActiveProject();
        ProjectChanged();
        throw;
    }
    Loading = false;
    m_mru->AddFile(fileName);
    ProjectChanged();
}

void TFormMain::releaseViews()
{
    if (m_activeView) {
        pContainer->removeWidget(m_activeView);
        delete m_activeView;
    }
    m_activeView = nullptr;
}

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
    } else {
        bDiagram->setText(QStringLiteral("No active diagram"));
    }
}

void TFormMain::ProjectChanged()
{
    if (Loading)
        return;
    if (m_projects->GetActiveProject()) {
        Pages->setCurrentWidget(pProject);
        ShowActiveDiagram();
        for (QDockWidget* dock : DockPanels())
            dock->show();
        pDiagramWindow->show();
    } else {
        releaseViews();
        if (!Closing)
            Pages->setCurrentWidget(pStart);
        HidePanels();
        FillStartPage();
    }
    UpdateCommandState();
}

void TFormMain::FillStartPage()
{
    RecentBox->SetFiles(m_mru ? m_mru->Files() : QStringList());
    QStringList samples;
    const QDir dir(GetSampleModelsFolder());
    for (const QString& name : dir.entryList({QStringLiteral("*.tvk")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        samples << dir.filePath(name);
    SamplesBox->SetFiles(samples);
}

// --- Panels and command state ----------------------------------------------------

void TFormMain::HidePanels()
{
    for (QDockWidget* dock : DockPanels())
        dock->hide();
    dockCodeEditor->hide();
}

void TFormMain::toggleDock(QDockWidget* dock)
{
    dock->setVisible(!dock->isVisible());
}

void TFormMain::UpdateCommandState()
{
    const bool hasProject = m_projects && m_projects->GetActiveProject() && !Loading;
    if (QAction* a = Action(QStringLiteral("mnuObjectBrowserClick")))
        a->setChecked(dockObjectBrowser->isVisible());
    if (QAction* a = Action(QStringLiteral("mnuLabelBrowserClick")))
        a->setChecked(dockLabelBrowser->isVisible());
    if (QAction* a = Action(QStringLiteral("mnuPackageBrowserClick")))
        a->setChecked(dockPackageBrowser->isVisible());
    if (QAction* a = Action(QStringLiteral("mnuMessageListClick")))
        a->setChecked(dockMessages->isVisible());
    if (QAction* a = Action(QStringLiteral("mnuPanAndZoomClick")))
        a->setChecked(dockPanAndZoom->isVisible());
    if (QAction* a = Action(QStringLiteral("mnuCodeEditorClick")))
        a->setChecked(dockCodeEditor->isVisible());
    for (const char* name : {"mnuSaveProjectClick", "mnuSaveProjectAsClick", "mnuCloseProjectClick"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(hasProject);
    if (TDGPanelView* view = m_activeView)
        sbZoom->setText(QString::number(view->Panel()->Zoom()) + QStringLiteral("%"));
    else
        sbZoom->clear();
    UpdateCaption();
}

void TFormMain::UpdateCaption()
{
    QString caption = AppProductName + QStringLiteral(" ") + AppVersionText + QStringLiteral(" - ");
    TBRNProject* project = m_projects ? m_projects->GetActiveProject() : nullptr;
    if (project)
        caption += project->FileName();
    caption += QStringLiteral(" -");
    setWindowTitle(caption);
}
