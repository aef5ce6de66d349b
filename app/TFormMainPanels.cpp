// The main window's docked panel windows: made into their docks once, and
// bound to the active project whenever it changes.
#include "app/TFormMain.h"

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

void TFormMain::createPanels()
{
    // Each window goes into its dock, which takes the window's caption.
    const auto dockIn = [](QDockWidget* dock, QWidget* form) {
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
    PanAndZoom = new TFormNewPanAndZoom(dockPanAndZoom);
    dockIn(dockPanAndZoom, PanAndZoom);
    PanAndZoom->OnZoomIn = [this] { Guarded([this] { mnuZoomInClick(); }); };
    PanAndZoom->OnZoomOut = [this] { Guarded([this] { mnuZoomOutClick(); }); };
    PanAndZoom->OnZoomTo100 = [this] { Guarded([this] { mnuZoomTo100Click(); }); };
    PanAndZoom->OnFitToView = [this] { Guarded([this] { mnuFittoviewClick(); }); };
    PanAndZoom->OnCommandState = [this] { UpdateCommandState(); };
}

void TFormMain::BindPanels()
{
    TBRNProject* project = m_projects ? m_projects->GetActiveProject() : nullptr;
    TBRNDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
    TBRNDiagrams* diagrams = project ? project->Diagrams.get() : nullptr;
    if (project)
        ObjectBrowser->ResetFilter();
    ObjectBrowser->Bind(dictionary, diagrams);
    LabelBrowser->Bind(dictionary, diagrams, project ? project->Labels.get() : nullptr);
    PackageBrowser->Bind(dictionary ? dictionary->PackageStore.get() : nullptr);
    // The overview follows every paint of the diagram shown.
    if (diagrams)
        for (TBRNDiagram* d : diagrams->Items())
            d->OnAfterPaint = [this](TDGPanel*) {
                if (dockPanAndZoom->isVisible())
                    PanAndZoom->UpdateFromDiagram();
            };
    PanAndZoom->UpdateFromDiagram();
    PanAndZoom->update();
}
