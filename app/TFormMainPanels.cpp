// The main window's docked panel windows: made into their docks once, and
// bound to the active project whenever it changes.
#include "app/TFormMain.h"

#include "app/BrowserCommands.h"
#include "app/core/AppDialogs.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "app/frmNewPanAndZoom.h"
#include "model/zDataDictionary.h"
#include "model/zLabel.h"
#include "model/zPackages.h"
#include "project/BRNProject.h"

#include <QDockWidget>
#include <QItemSelectionModel>
#include <QMenu>

// Fills the main window's docks with their panels, routes panel and tree events to the window's
// commands, and points the panels at the active project. createPanels must run first, because
// BindPanels uses the panels and BrowserCommands without a null check. Tree events go through the
// shared BrowserCommands object, which works on the raw dictionary, diagram and label pointers
// that BindPanels stores in it. The project owns those objects, so BindPanels has to run again
// when the active project changes; without a project the pointers are null and the tree popups
// stay closed.
void TFormMain::createPanels()
{
    // Each window goes into its dock, which takes the window's caption.
    const auto dockIn = [](QDockWidget* dock, QWidget* form) {
        // QDockWidget::setWidget hides the widget it replaces but does not delete it, so the old
        // one is fetched first and deleted after the swap. An empty dock gives null, which delete
        // accepts.
        QWidget* placeholder = dock->widget();
        dock->setWidget(form);
        delete placeholder;
        dock->setWindowTitle(form->windowTitle());
    };
    ObjectBrowser = new TFormNewObjectBrowser(dockObjectBrowser);
    dockIn(dockObjectBrowser, ObjectBrowser);
    LabelBrowser = new TFormNewLabelBrowser(dockLabelBrowser);
    dockIn(dockLabelBrowser, LabelBrowser);
    PackageBrowser = new TFormNewPackageBrowser(dockPackageBrowser);
    dockIn(dockPackageBrowser, PackageBrowser);
    MessagesList = new TFormNewMessagesList(dockMessages);
    dockIn(dockMessages, MessagesList);
    wireMessagesPane();
    PanAndZoom = new TFormNewPanAndZoom(dockPanAndZoom);
    dockIn(dockPanAndZoom, PanAndZoom);
    PanAndZoom->OnZoomIn = [this] { Guarded([this] { mnuZoomInClick(); }); };
    PanAndZoom->OnZoomOut = [this] { Guarded([this] { mnuZoomOutClick(); }); };
    PanAndZoom->OnZoomTo100 = [this] { Guarded([this] { mnuZoomTo100Click(); }); };
    PanAndZoom->OnFitToView = [this] { Guarded([this] { mnuFittoviewClick(); }); };
    PanAndZoom->OnCommandState = [this] { UpdateCommandState(); };

    // The trees' popups, focus and double clicks.
    BrowserCommands = new TBRNBrowserCommands(this);
    BrowserCommands->LabelTree = LabelBrowser->Tree();
    BrowserCommands->PackageTree = PackageBrowser->Tree();
    BrowserCommands->EditPackage = AppDialogs().EditPackage;
    BrowserCommands->ActiveDiagramChanged = [this](TBRNDiagram*) {
        ShowActiveDiagram();
        PanAndZoom->UpdateFromDiagram();
        UpdateCommandState();
    };
    // The casts give both trees one element type, which the braced list needs. The handlers below
    // capture the pointer by value, as the loop variable is gone when they run.
    for (TBRNTreeOfObjects* tree : {static_cast<TBRNTreeOfObjects*>(ObjectBrowser->Tree()),
                                    static_cast<TBRNTreeOfObjects*>(LabelBrowser->Tree())}) {
        connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
            // The tree is made known before the popup opens. The position arrives in viewport
            // coordinates, so the viewport maps it to the screen.
            Guarded([this, tree] { BrowserCommands->TreeMouseDown(tree); });
            if (BrowserCommands->DataDictionary)
                BrowserCommands->PopupTreeview->popup(tree->viewport()->mapToGlobal(pos));
        });
        connect(tree, &QAbstractItemView::doubleClicked, this,
                [this, tree] { Guarded([this, tree] { BrowserCommands->TreeDblClick(tree); }); });
        // This connects to the selection model the tree has now; setting another model on the view
        // would replace it, and focus changes would no longer arrive.
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, tree] { Guarded([this, tree] { BrowserCommands->TreeFocusChanged(tree); }); });
    }
    TBRNPackageBrowserTree* packages = PackageBrowser->Tree();
    connect(packages, &QWidget::customContextMenuRequested, this, [this, packages](const QPoint& pos) {
        Guarded([this] { BrowserCommands->PackageTreeMouseDown(); });
        if (BrowserCommands->DataDictionary)
            BrowserCommands->PopupPackages->popup(packages->viewport()->mapToGlobal(pos));
    });
    connect(packages, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded([this] { BrowserCommands->PackageTreeDblClick(); }); });
}

void TFormMain::BindPanels()
{
    TBRNProject* project = m_projects ? m_projects->GetActiveProject() : nullptr;
    TBRNDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
    TBRNDiagrams* diagrams = project ? project->Diagrams.get() : nullptr;
    BrowserCommands->DataDictionary = dictionary;
    BrowserCommands->Diagrams = diagrams;
    BrowserCommands->Labels = project ? project->Labels.get() : nullptr;
    // The remembered tree is dropped along with the old pointers, so it does not carry over to the
    // project bound now.
    BrowserCommands->LastTree = nullptr;
    if (project)
        ObjectBrowser->ResetFilter();
    ObjectBrowser->Bind(dictionary, diagrams);
    LabelBrowser->Bind(dictionary, diagrams, project ? project->Labels.get() : nullptr);
    PackageBrowser->Bind(dictionary ? dictionary->PackageStore.get() : nullptr);
    // The overview follows every paint of the diagram shown.
    if (diagrams)
        for (TBRNDiagram* d : diagrams->Items())
            d->OnAfterPaint = [this](TDGPanel*) {
                // The callback is set on the diagrams that exist now; one added later gets it at
                // the next BindPanels call. Paints skip the overview while its dock is hidden.
                if (dockPanAndZoom->isVisible())
                    PanAndZoom->UpdateFromDiagram();
            };
    PanAndZoom->UpdateFromDiagram();
    PanAndZoom->update();
}
