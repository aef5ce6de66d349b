// The main window's reactions to the events of the active project: the
// browser trees, the messages pane, the undo history, the diagram view and
// the command state follow every change the project reports, so that no
// panel ever keeps a node or a line of an object that is gone.
#include "app/TFormMain.h"

#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "app/frmNewPanAndZoom.h"
#include "app/core/ProjectRoad.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "foundation/Services.h"
#include "model/zNamedObject.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/BRNMessagesPanel.h"

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>

void TFormMain::BindProjectEvents(TBRNProject* project)
{
    if (!project)
        return;
    // The handlers run inside the model's own steps: they only bring the
    // window in step and never raise.
    project->OnFileNameChange = [this](TBRNProject*) { UpdateCommandState(); };
    project->OnActiveDiagramChange = [this](TBRNDiagram*) { ActiveDiagramChanged(); };
    project->OnDiagramNameChange = [this, project](TBRNDiagram*) {
        // Stamps can show the diagram's name.
        project->UpdateStamps();
        RefreshBrowserTexts();
        UpdateCommandState();
    };
    project->OnNewObject = [this](TBRNNamedObject* object) { ObjectAdded(object); };
    project->OnDiagramAdded = [this](TBRNDiagram* diagram) { DiagramsChanged(diagram, false); };
    project->OnDiagramDeleted = [this](TBRNDiagram* diagram) { DiagramsChanged(diagram, true); };
    project->OnModelObjectRemoved = [this](TBRNNamedObject* object) { ObjectRemoved(object); };
    project->OnObjectNameChange = [this](TBRNNamedObject*) { RefreshBrowserTexts(); };
    // Binding the project again replaces the window's own listeners; those
    // of projects that have gone ended with them.
    std::erase_if(m_progressListeners, [](const auto& entry) {
        for (const TEventConnection& c : entry.second)
            if (c.Connected())
                return false;
        return true;
    });
    std::vector<TEventConnection>& progress = m_progressListeners[project];
    progress.clear();
    progress.push_back(project->OnLoadProgress.Connect([](TBRNProject*, int percent) {
        UserServices().ShowProgress(QStringLiteral("Opening project: %1%").arg(percent), -1);
    }));
    progress.push_back(project->OnSaveProgress.Connect([](TBRNProject* p, int percent) {
        UserServices().ShowProgress(SaveProgressText(p->FileName(), percent), -1);
    }));
}

void TFormMain::ClearBrowsers()
{
    ObjectBrowser->Tree()->ClearTree();
    LabelBrowser->Tree()->ClearTree();
    PackageBrowser->Tree()->ClearTree();
}

void TFormMain::RefreshBrowserTexts()
{
    // The trees ask for a node's text when they paint it.
    ObjectBrowser->Tree()->viewport()->update();
    LabelBrowser->Tree()->viewport()->update();
}

void TFormMain::BeginBrowserBatch()
{
    if (m_browserBatch++ == 0)
        ClearBrowsers();
}

void TFormMain::EndBrowserBatch()
{
    if (m_browserBatch > 0 && --m_browserBatch == 0)
        BindPanels();
}

void TFormMain::ObjectAdded(TBRNNamedObject* object)
{
    if (!object || Loading || m_browserBatch > 0)
        return;
    ObjectBrowser->Tree()->AddObject(object);
    LabelBrowser->Tree()->AddObject(object);
}

void TFormMain::ObjectRemoved(TBRNNamedObject* object)
{
    if (!object)
        return;
    m_undo->RecordDelete(object);
    if (m_browserBatch == 0) {
        ObjectBrowser->Tree()->RemoveObjectNodes(object);
        LabelBrowser->Tree()->RemoveObjectNodes(object);
    }
    MessagesList->MessagesPanel()->ForgetObject(object->ID);
}

void TFormMain::DiagramsChanged(TBRNDiagram* diagram, bool deleted)
{
    if (deleted) {
        // The view of a diagram that goes must go first.
        if (m_activeView && m_activeView->Panel() == static_cast<TDGPanel*>(diagram))
            releaseViews();
        m_undo->RecordDelete(diagram);
    } else if (diagram) {
        diagram->OnAfterPaint = [this](TDGPanel*) {
            if (dockPanAndZoom->isVisible())
                PanAndZoom->UpdateFromDiagram();
        };
    }
    if (Loading || m_browserBatch > 0)
        return;
    // Diagram nodes stand for their diagrams: the trees are filled again.
    ObjectBrowser->Tree()->Rebuild();
    LabelBrowser->Tree()->Rebuild();
    UpdateCommandState();
}

void TFormMain::ActiveDiagramChanged()
{
    lObjectStatus->clear();
    TBRNDiagram* diagram = GetActiveDiagram();
    const bool shown = m_activeView && m_activeView->Panel() == static_cast<TDGPanel*>(diagram);
    if (!shown && !Loading)
        ShowActiveDiagram();
    PanAndZoom->UpdateFromDiagram();
    if (ObjectBrowser->Tree()->ActiveDiagramOnly() && m_browserBatch == 0)
        ObjectBrowser->Tree()->Rebuild();
    UpdateCommandState();
}

void TFormMain::AddMessage(int level, TBRNNamedObject* object, const QString& text)
{
    MessagesList->MessagesPanel()->AddMessage(level, object, text);
}

void TFormMain::wirePanelCommands()
{
    // The pan-and-zoom window's buttons run the zoom commands: they follow
    // those commands' state.
    if (auto* bar = PanAndZoom->findChild<QToolBar*>(QStringLiteral("PanAndZoomToolBar"))) {
        const QList<QAction*> buttons = bar->actions();
        const char* names[] = {"mnuZoomInClick", "mnuZoomOutClick", "mnuZoomTo100Click", "mnuFittoviewClick"};
        for (int i = 0; i < buttons.size() && i < 4; ++i) {
            QAction* command = Action(QString::fromLatin1(names[i]));
            if (!command)
                continue;
            buttons[i]->setEnabled(command->isEnabled());
            connect(command, &QAction::enabledChanged, buttons[i], &QAction::setEnabled);
        }
    }
    // The messages pane shows its popup.
    if (QMenu* popup = Menu(QStringLiteral("PopupMessagesList"))) {
        QWidget* box = MessagesList->MessagesPanel()->Box();
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [box, popup](const QPoint& pos) { popup->popup(box->mapToGlobal(pos)); });
    }
}
