// The editing road of the main window: the drawing tools, the diagram's
// events bound to the editing commands whenever a diagram becomes active,
// zoom, display settings, the diagram list, the object status line, drops
// from the browsers, deleting and undo.
#include "app/TFormMain.h"

#include "app/BrowserCommands.h"
#include "app/PickColor.h"
#include "app/TFormMainPopup.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/ObjectCommands.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "app/frmNewPanAndZoom.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/gfx/BRNTextDrawer.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/UIServices.h"
#include "ui/frmDialog.h"
#include "ui/zTreeOfObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QMenu>
#include <QMimeData>
#include <QStyleHints>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The "&Insert" item of each tool ("" for the hand).
const char* const kInsertItems[DrawingToolCount] = {
    "mnuInsertPointerClick",    "mnuInsertEntityClick",          "mnuInsertIdentifyingRelationshipClick",
    "mnuInsertNonIdentifyingRelationshipClick", "mnuInsertManyToManyClick", "mnuInsertSubCategoryClick",
    "mnuInsertTextAreaClick",   "mnuInsertGroupBoxClick",        ""};

// The payload under this format is the dragged object's ID as UTF-8 text. CanAcceptDrop and OnDrop
// both decode it that way, so a drag source has to write it in the same form.
const QString kObjectMime = QStringLiteral("application/x-tarvik-object-id");

} // namespace

// The window's side of the editing commands.
class TMainObjectHost : public TObjectCommandsHost {
public:
    // Keeps a plain reference: the window owns this host through m_objectHost, so the reference
    // stays valid as long as the host lives.
    explicit TMainObjectHost(TFormMain& window) : m_window(window) {}
    // Looked up again on each call, so the commands follow a change of project and get nullptr
    // when none is active.
    TBRNProject* ActiveProject() const override { return m_window.Projects()->GetActiveProject(); }
    TBRNUndoList* UndoList() const override { return m_window.UndoList(); }
    int AskButtons(const QString& kinds, const QString& captions, const QString& text) override
    {
        // The box shows markup: only its own specials are escaped (a quote stays a quote).
        return ShowMessageDialog(kinds, captions, EscapeMarkupText(text), 2);
    }
    // Both ends of the bracket are empty here: the browsers are refilled as a whole by
    // RefreshBrowsers, so nothing is held back in between.
    void BeginBrowserUpdate() override {}
    void EndBrowserUpdate() override {}
    void RefreshBrowsers() override
    {
        m_window.BindPanels();
        m_window.UpdateCommandState();
    }
    void ActiveDiagramChanged() override
    {
        m_window.ShowActiveDiagram();
        m_window.BindPanels();
        m_window.UpdateCommandState();
    }
    bool OpenExternalLink(const QString& link) override { return OpenLinkSafely(link); }
    // Goes through SelectTool rather than setting the tool directly, so the view's modes, the
    // checked button and the commands' Tool change together.
    void SelectPointerTool() override { m_window.SelectTool(dtPointer); }

private:
    TFormMain& m_window;
};

// Creates the commands and hangs them on the browser trees and the status line. BrowserCommands
// and lObjectStatus must exist by now, as both are used unchecked. The host is made first because
// the commands take a reference to it; as the earlier member it is also destroyed after them.
void TFormMain::wireEditing()
{
    m_objectHost = std::make_unique<TMainObjectHost>(*this);
    m_commands = std::make_unique<TObjectCommands>(*m_objectHost);

    TBRNBrowserCommands* b = BrowserCommands;
    b->EditObject = [this](TBRNNamedObject* object, int page) { m_commands->EditObject(object, page); };
    b->EditDiagram = [this](TBRNDiagram* diagram, int page) {
        // The entries of AppDialogs may be unset, so they are tested at the moment of the call; an
        // absent dialog gives a notice instead of a call through an empty function.
        if (!AppDialogs().EditDiagramProperties) {
            ShowInfoMessage(DialogNotBuiltMessage(QStringLiteral("diagram properties dialog")));
            return;
        }
        AppDialogs().EditDiagramProperties(diagram, page);
        UpdateCommandState();
    };
    b->ShowObjectListEditor = [this](int kind) {
        if (!AppDialogs().ShowObjectListEditor) {
            ShowInfoMessage(DialogNotBuiltMessage(QStringLiteral("list editor")));
            return;
        }
        AppDialogs().ShowObjectListEditor(kind, QString(), false);
        // The list editor may have added, renamed or removed objects, so the trees are bound
        // afresh whatever the user did in it.
        BindPanels();
    };
    b->AddObjectOfKind = [this](int kind, TBRNEntity* entity, TPoint at) {
        // AddObjectOfKind takes no position, so the place has to be left in LastPress before the
        // call.
        m_commands->LastPress = at;
        m_commands->AddObjectOfKind(kind, entity);
    };
    b->AddDiagram = [this] { AddDiagram(); };
    // "New..." on the relationships folder opens the "New relationship"
    // dialog, as the Model menu does.
    b->AddRelationshipByDialog = [this] { mnuNewRelationshipClick(); };
    b->DeleteObject = [this](TBRNNamedObject* object) {
        // The scope is opened before the deletion so that the removal falls inside one undo
        // action. When DeleteObject returns false, Drop discards the action, which keeps an undo
        // step without effect out of the history.
        TUndoActionScope action(UndoList(), QStringLiteral("delete object(s)"));
        const bool deleted = m_commands->DeleteObject(object, true);
        if (!deleted)
            action.Drop();
        return deleted;
    };
    b->DeleteDiagram = [this](TBRNDiagram* diagram) {
        // Same pattern as for objects, with the same caption, so the user sees one wording for
        // both kinds of deletion.
        TUndoActionScope action(UndoList(), QStringLiteral("delete object(s)"));
        const bool deleted = m_commands->DeleteDiagram(diagram, true);
        if (!deleted)
            action.Drop();
        return deleted;
    };
    // The caption is needed only by EndAction, so it waits in m_pendingUndoCaption until
    // EndUndoAction. There is a single slot: a second begin before the matching end would replace
    // the first caption. A null object opens the action without recording anything.
    b->BeginUndoAction = [this](const QString& caption, TBRNNamedObject* changed) {
        m_pendingUndoCaption = caption;
        UndoList()->BeginAction();
        if (changed)
            UndoList()->RecordChange(changed);
    };
    // Must follow a BeginUndoAction, which supplies the caption. The commit flag is handed on, so
    // the caller decides whether the action is kept.
    b->EndUndoAction = [this](bool commit) { UndoList()->EndAction(m_pendingUndoCaption, commit); };
    // Unlike the hooks above, this one is set only if the list editor is already registered when
    // wireEditing runs; otherwise ManageLabels is left as it was.
    if (AppDialogs().ShowObjectListEditor)
        b->ManageLabels = [this] { b_manageLabels(); };
    b->BuildEntityMenus = [this](TBRNEntity* entity, QMenu* related, QMenu* inDiagrams) {
        BuildEntityMenus(entity, related, inDiagrams);
    };

    // The object status line's links.
    lObjectStatus->setTextFormat(Qt::RichText);
    // Only links react to the mouse and the text cannot be selected. QLabel does not open links by
    // itself by default, so a click arrives as linkActivated and goes to OpenObjectLink.
    lObjectStatus->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lObjectStatus, &QLabel::linkActivated, this,
            [this](const QString& link) { Guarded([this, link] { m_commands->OpenObjectLink(link); }); });
}

TObjectCommands* TFormMain::Commands() const { return m_commands.get(); }

void TFormMain::b_manageLabels()
{
    if (!AppDialogs().ShowObjectListEditor) {
        ShowInfoMessage(DialogNotBuiltMessage(QStringLiteral("label list editor")));
        return;
    }
    AppDialogs().ShowObjectListEditor(okLabel, QString(), false);
    BindPanels();
}

// Refills both submenus from the model each time. Either menu may be null and is then skipped;
// without a project or an entity both keep their old content. The items hold IDs instead of
// pointers, because the object, the diagram or the project may be gone by the time an item is
// triggered.
void TFormMain::BuildEntityMenus(TBRNEntity* entity, QMenu* related, QMenu* inDiagrams)
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project || !entity)
        return;
    if (related) {
        related->clear();
        QList<TBRNNamedObject*> connections;
        project->DataDictionary->GetConnectionsOf(entity, connections);
        QStringList seen;
        for (TBRNNamedObject* connection : connections) {
            QString parentID;
            QString childID;
            // A connection that cannot name both its ends has no other side to list.
            if (!connection->GetConnectionEnds(parentID, childID))
                continue;
            // Takes the end that is not this entity. For entity A, a connection from A to B gives
            // B and one from C to A gives C; a connection from A to itself gives A, so a
            // self-reference lists the entity itself.
            const QString other = parentID == entity->ID ? childID : parentID;
            TBRNNamedObject* end = project->DataDictionary->FindByID(other);
            // Several connections to the same object give one item; an end whose ID is no longer
            // in the dictionary is left out.
            if (!end || seen.contains(end->ID))
                continue;
            seen << end->ID;
            QAction* item = related->addAction(MenuCaptionOf(end->GetName()));
            const QString id = end->ID;
            connect(item, &QAction::triggered, this, [this, id] {
                Guarded([this, id] {
                    TBRNProject* p = m_projects->GetActiveProject();
                    if (!p)
                        return;
                    TBRNDiagram* d = p->GetActiveDiagram();
                    // The active diagram is kept if it shows the object. Otherwise the main
                    // diagram is made active, and d has to be fetched again, or the selection
                    // would be made on the diagram just left.
                    if (d && !d->FindObjectByID(id)) {
                        p->Diagrams->SetActiveDiagram(p->Diagrams->GetMainDiagram());
                        ShowActiveDiagram();
                        d = p->GetActiveDiagram();
                    }
                    if (d)
                        d->SelectObjectByID(id);
                    UpdateCommandState();
                });
            });
        }
        // An empty list greys the submenu instead of opening as an empty box.
        related->setEnabled(!related->isEmpty());
    }
    if (inDiagrams) {
        inDiagrams->clear();
        for (TBRNDiagram* d : project->Diagrams->Items()) {
            if (!d->FindObjectByID(entity->ID))
                continue;
            // Qt reads a single "&" in a menu text as the mark of a shortcut letter, so it is
            // doubled: "R&D" is passed as "R&&D" and shown as "R&D".
            QAction* item = inDiagrams->addAction(QString(d->Name()).replace(QLatin1Char('&'), QStringLiteral("&&")));
            const QString diagramID = d->DiagramID;
            const QString id = entity->ID;
            connect(item, &QAction::triggered, this, [this, diagramID, id] {
                Guarded([this, diagramID, id] {
                    TBRNProject* p = m_projects->GetActiveProject();
                    // The diagram is searched by ID in whichever project is active now; if the
                    // project was closed or the diagram deleted meanwhile, the click does nothing.
                    TBRNDiagram* target = p ? p->Diagrams->FindByID(diagramID) : nullptr;
                    if (!target)
                        return;
                    // The diagram is made active and shown before the selection, so the object is
                    // selected in the diagram the user then sees.
                    p->Diagrams->SetActiveDiagram(target);
                    ShowActiveDiagram();
                    target->SelectObjectByID(id);
                    UpdateCommandState();
                });
            });
        }
        inDiagrams->setEnabled(!inDiagrams->isEmpty());
    }
}

// Creates the diagram first and then lets the user edit it, so a cancelled dialog has to take the
// diagram back. It is recorded for undo and made active only once it is accepted.
void TFormMain::AddDiagram()
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project)
        return;
    TUndoActionScope action(UndoList(), QStringLiteral("add diagram"));
    TBRNDiagram* diagram = project->Diagrams->AddDiagram();
    // ShowDiagramProperties has priority and EditDiagramProperties stands in for it. If neither is
    // set, the condition below fails and the diagram is kept without asking.
    const auto& properties =
        AppDialogs().ShowDiagramProperties ? AppDialogs().ShowDiagramProperties : AppDialogs().EditDiagramProperties;
    if (properties && !properties(diagram, 0)) {
        // The diagram is already in the project's list here, so it is released, the undo action
        // dropped, and the panels bound again to match the list.
        diagram->Release();
        action.Drop();
        BindPanels();
        return;
    }
    UndoList()->RecordAdd(diagram);
    project->Diagrams->SetActiveDiagram(diagram);
    ShowActiveDiagram();
    BindPanels();
}

// --- Diagram events -------------------------------------------------------------

void TFormMain::bindDiagram(TBRNDiagram* diagram, TDGPanelView* view)
{
    // A table about to change is recorded in the open undo action.
    if (TBRNProject* project = m_projects->GetActiveProject())
        m_entityChangeListener = project->DataDictionary->OnBeforeObjectChange.Connect(
            [this](TBRNNamedObject* object) { m_commands->RecordEntityChange(object); });
    // The hooks are assigned, not added, so binding a diagram again replaces the earlier ones
    // instead of running each command twice.
    diagram->OnObjectDblClick = [this](TDGObject* object) {
        Guarded([this, object] { m_commands->EditDrawnObject(object); });
    };
    // The diagram's hooks outlive its view: they reach the view shown now.
    diagram->OnInsertClick = [this](TDGPanel*) {
        Guarded([this] {
            // The press position is copied first because InsertClick takes no arguments and can
            // learn the place only from LastPress.
            if (m_activeView)
                m_commands->LastPress = m_activeView->PressPoint;
            m_commands->InsertClick();
        });
    };
    diagram->OnConnect = [this](TDGPanel*) {
        Guarded([this] {
            if (!m_activeView)
                return;
            m_commands->LastPress = m_activeView->PressPoint;
            // Source and target are read from the view at the call. SelectTool clears both, so
            // they must be taken before anything puts another tool down.
            m_commands->Connect(m_activeView->ConnectSource, m_activeView->ConnectTarget);
        });
    };
    // When connect mode ends without a tool change, the pointer tool is put down. SelectTool
    // itself switches connect mode off on its way; without the m_selectingTool test, choosing the
    // entity tool after a relationship tool could land here and select the pointer in the middle
    // of that choice.
    diagram->OnConnectModeChange = [this](TDGPanel*) {
        if (m_activeView && !m_activeView->ConnectMode && !m_selectingTool)
            SelectTool(dtPointer);
    };
    // A right click opens the object popup, or the diagram popup on empty space.
    diagram->OnRightClick = [this](TDGObject* object) {
        Guarded([this, object] {
            if (!m_activeView || !m_popup)
                return;
            TBRNDiagram* d = GetActiveDiagram();
            // PressPoint is in diagram coordinates, while mapToGlobal expects viewport ones, so
            // the scroll offset is subtracted: a press at X = 500 with ScrollX = 300 lies 200
            // pixels from the left edge of the viewport.
            const QPoint at(m_activeView->PressPoint.X - (d ? d->ScrollX : 0),
                            m_activeView->PressPoint.Y - (d ? d->ScrollY : 0));
            m_popup->ObjectPopup(object, m_activeView->viewport()->mapToGlobal(at));
        });
    };
    diagram->OnObjectPress = [this](TDGObject*) {
        if (m_activeView)
            m_commands->LastPress = m_activeView->PressPoint;
    };
    // The commands on the selection follow it at once while it is small;
    // a long run of changes (a rubber band, "Select all") is followed once
    // the events settle.
    diagram->OnSelectionChange = [this](TDGSelection* selection) {
        // The limit is inclusive: 64 selected objects still update at once, 65 are deferred. If a
        // rubber band adds 200 objects one by one, the first 64 changes each update and the other
        // 136 share one update.
        if (selection->Count() <= 64)
            UpdateCommandState();
        else
            scheduleCommandState();
    };
    diagram->OnBeforeMove = [this](TDGSelection* selection) {
        Guarded([this, selection] { m_commands->SelectionMoved(selection); });
    };
    // Press and release belong together: ConnectorMoved runs when the connector is taken,
    // ConnectorMoveEnded when it is let go. The command state is refreshed only at the end.
    diagram->OnConnectorPress = [this](TDGConnector* connector) {
        Guarded([this, connector] { m_commands->ConnectorMoved(connector); });
    };
    diagram->OnConnectorRelease = [this](TDGConnector* connector) {
        Guarded([this, connector] {
            m_commands->ConnectorMoveEnded(connector);
            UpdateCommandState();
        });
    };
    // The three style hooks share one command; the last argument tells it which part of the style,
    // fill, font or line, is about to change.
    diagram->OnBeforeBrushChange = [this](TDGObject* o) { m_commands->BeforeStyleChange(o, ueFill); };
    diagram->OnBeforeFontChange = [this](TDGObject* o) { m_commands->BeforeStyleChange(o, ueFont); };
    diagram->OnBeforePenChange = [this](TDGObject* o) { m_commands->BeforeStyleChange(o, ueLine); };
    diagram->OnLinkClick = [this](const QString& link) {
        Guarded([this, link] { m_commands->OpenObjectLink(link); });
    };
    // Alt+click or press-and-hold on a name: the in-place editor over it.
    diagram->OnObjectHint = [this](TDGPanel*, TDGObject* object, const QString& link) {
        ShowObjectStatus(object);
        if (AppDialogs().ShowInplaceEdit)
            Guarded([this, object, link] {
                // The editor gets a write callback and passes its change as a function, so the
                // change is carried out through WriteInPlace and the command state follows each
                // write.
                AppDialogs().ShowInplaceEdit(object, link, QStringLiteral("###"),
                                             [this](TBRNNamedObject* o, const std::function<void()>& change) {
                                                 m_commands->WriteInPlace(o, change);
                                                 UpdateCommandState();
                                             });
            });
    };
    diagram->OnScroll = [this](TDGPanel*) {
        // A hidden overview is not redrawn, which spares work on every scroll step.
        if (dockPanAndZoom->isVisible())
            PanAndZoom->UpdateFromDiagram();
    };
    view->OnHotObjectChanged = [this, view](TDGObject* object) {
        ShowObjectStatus(object);
        // Moving the mouse onto an object gives the diagram the keyboard focus. Leaving an object
        // (null) only empties the status line and leaves the focus where it is.
        if (object && view->isVisible())
            view->setFocus();
    };
    view->CanAcceptDrop = [this](const QMimeData* data, QObject* source) {
        // From a browser tree of this window (a drag whose source is not
        // known, as a sent drop event, is judged by what it carries).
        if (!data || !data->hasFormat(kObjectMime) || (source && !dynamic_cast<TBRNTreeOfObjects*>(source)))
            return false;
        return m_commands->CanDrop(QString::fromUtf8(data->data(kObjectMime)));
    };
    view->OnDrop = [this](const QMimeData* data, QObject*, int x, int y) {
        // The ID is copied out of the drag data first, since the guarded lambda keeps its own
        // copy. Panels and command state are refreshed outside the guard, so this happens even if
        // Drop fails and the guard reports it.
        const QString id = QString::fromUtf8(data->data(kObjectMime));
        Guarded([this, id, x, y] { m_commands->Drop(id, x, y); });
        BindPanels();
        UpdateCommandState();
    };
    view->OnConnectWaiting = [this](bool waiting) {
        // The message is shown without a time limit, so it stays until the waiting ends and
        // clearMessage removes it.
        if (waiting)
            statusBar()->showMessage(QStringLiteral("Click the child table"));
        else
            statusBar()->clearMessage();
    };
    view->OnWheel = [this](QWheelEvent* event) {
        // Stays false if the handler throws, so the wheel event then counts as not handled.
        bool taken = false;
        Guarded([&] { taken = FormMouseWheel(event); });
        return taken;
    };
    // A new view starts with the tool that is down.
    SelectTool(m_commands->Tool == dtHand ? dtHand : dtPointer);
}

// Merges many requests into one update. The first call sets the flag and posts a zero timer, which
// fires when control is back in the event loop; calls until then find the flag set and return.
// With the window as context object, Qt drops the timer if the window is destroyed first.
void TFormMain::scheduleCommandState()
{
    if (std::exchange(m_commandStatePending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so a change made during UpdateCommandState can schedule
        // another one instead of being lost.
        m_commandStatePending = false;
        UpdateCommandState();
    });
}

void TFormMain::ShowObjectStatus(TDGObject* object)
{
    const QString text = TObjectCommands::StatusText(object);
    // This runs whenever the object under the mouse changes, so the label is set only when the
    // text differs. Visibility follows the text: an empty one hides the label.
    if (text != lObjectStatus->text())
        lObjectStatus->setText(text);
    lObjectStatus->setVisible(!text.isEmpty());
}

bool TFormMain::FormMouseWheel(QWheelEvent* event)
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!m_projects->GetActiveProject() || !diagram)
        return false;
    // The vertical movement has priority; the horizontal one counts only when there is no vertical
    // one, as with a tilted wheel.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // With Ctrl only the sign of the movement matters: each event zooms by one command, however
    // large the delta is. Ctrl is tested before Shift, so both together zoom.
    if (event->modifiers() & Qt::ControlModifier) {
        if (delta < 0)
            mnuZoomOutClick();
        else
            mnuZoomInClick();
        return true;
    }
    // The step takes the system's lines-per-notch setting into account. It is subtracted from the
    // scroll offset, so a positive step moves towards the top, or with Shift towards the left.
    const int step = TObjectCommands::WheelStep(delta, QApplication::wheelScrollLines());
    if (event->modifiers() & Qt::ShiftModifier)
        diagram->HorizontalScroll(5, diagram->ScrollX - step);
    else
        diagram->VerticalScroll(5, diagram->ScrollY - step);
    diagram->UpdateScrollOffset();
    return true;
}

// --- Tools ------------------------------------------------------------------------

void TFormMain::SelectTool(int tool)
{
    // Rejects numbers outside the tool list before anything changes; the number is later cast to
    // TDrawingTool without another test.
    if (tool < 0 || tool >= DrawingToolCount)
        return;
    m_selectingTool = true;
    // The destructor clears the flag on every way out, exceptions included. If it stayed set,
    // OnConnectModeChange would no longer return to the pointer.
    struct TEnd {
        bool& flag;
        ~TEnd() { flag = false; }
    } end{m_selectingTool};
    // Every mode is switched off first and then at most one is switched on, so no tool inherits a
    // mode from the one before. Clearing source and target drops a half-made connection. Without a
    // view the tool is still remembered and its button checked.
    if (TDGPanelView* view = m_activeView) {
        view->SetCursor(TDGCursor::Arrow);
        view->SetInsertMode(false);
        view->SetConnectMode(false);
        view->LeavePanMode();
        view->ConnectSource = nullptr;
        view->ConnectTarget = nullptr;
        switch (tool) {
        case dtHand:
            view->SetCursor(TDGCursor::Hand);
            view->EnterPanMode();
            break;
        case dtEntity:
        case dtTextArea:
        case dtGroupBox:
            view->SetInsertMode(true);
            view->SetCursor(TDGCursor::Insert);
            break;
        case dtIdentifying:
        case dtNonIdentifying:
        case dtManyToMany:
        case dtSubCategory:
            view->SetConnectMode(true);
            view->SetCursor(TDGCursor::Connect);
            break;
        // The pointer needs no mode of its own: the reset above already left the view in its
        // state.
        default:
            break;
        }
    }
    m_commands->Tool = TDrawingTool(tool);
    // The hand has its own action name; the others are found by number, so tool 2 checks
    // "ToolButtonClick_2".
    const QString name = tool == dtHand ? QStringLiteral("sbToolHand1Click")
                                        : QStringLiteral("ToolButtonClick_") + QString::number(tool);
    // setChecked does not emit triggered, so checking the button does not count as a click on it.
    if (QAction* button = Action(name))
        button->setChecked(true);
    UpdateCommandState();
}

// An out-of-range number gives the same empty string as the hand, so callers cannot tell the two
// apart. The table is indexed by tool number and must keep the order of TDrawingTool.
QString TFormMain::InsertItemOfTool(int tool)
{
    return tool >= 0 && tool < DrawingToolCount ? QString::fromLatin1(kInsertItems[tool]) : QString();
}

// The position in the button group is used directly as the tool number, so the order of the
// buttons must match TDrawingTool.
void TFormMain::ToolButtonClick(int position) { SelectTool(position); }
void TFormMain::mnuInsertPointerClick() { SelectTool(dtPointer); }
void TFormMain::mnuInsertEntityClick() { SelectTool(dtEntity); }
void TFormMain::mnuInsertIdentifyingRelationshipClick() { SelectTool(dtIdentifying); }
void TFormMain::mnuInsertNonIdentifyingRelationshipClick() { SelectTool(dtNonIdentifying); }
void TFormMain::mnuInsertManyToManyClick() { SelectTool(dtManyToMany); }
void TFormMain::mnuInsertSubCategoryClick() { SelectTool(dtSubCategory); }
void TFormMain::mnuInsertTextAreaClick() { SelectTool(dtTextArea); }
void TFormMain::mnuInsertGroupBoxClick() { SelectTool(dtGroupBox); }
void TFormMain::sbToolHand1Click() { SelectTool(dtHand); }

// Unlike the drawing tools, a stamp is added at once by the command, without arming a mode and
// waiting for a click in the diagram.
void TFormMain::mnuAddStampClick()
{
    if (!GetActiveDiagram())
        return;
    m_commands->AddObjectOfKind(okStamp);
    BindPanels();
    UpdateCommandState();
}

// --- Zoom and display -----------------------------------------------------------------

void TFormMain::zoomChanged()
{
    if (m_activeView)
        m_activeView->update();
    if (dockPanAndZoom->isVisible())
        PanAndZoom->UpdateFromDiagram();
    UpdateCommandState();
}

// Also reached by Ctrl and the wheel through FormMouseWheel. Like the other zoom commands it ends
// in zoomChanged, which brings the view, a visible overview and the command state in line with the
// new zoom.
void TFormMain::mnuZoomInClick()
{
    m_commands->ZoomIn();
    zoomChanged();
}

void TFormMain::mnuZoomOutClick()
{
    m_commands->ZoomOut();
    zoomChanged();
}

void TFormMain::mnuZoomTo100Click()
{
    m_commands->ZoomTo100();
    zoomChanged();
}

void TFormMain::mnuFittoviewClick()
{
    m_commands->FitToView();
    zoomChanged();
}

// The common path of the display commands, for the active diagram only. The change writes the
// fields, ApplyDisplaySettings then puts them into effect and Repaint draws the result, so the
// order matters. The command state comes last, when the diagram holds its new values.
void TFormMain::applyDisplay(const std::function<void(TBRNDiagram&)>& change)
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    change(*diagram);
    diagram->ApplyDisplaySettings();
    diagram->Repaint();
    UpdateCommandState();
}

// In this and the following group handlers the position is stored unchanged as the setting, so
// reordering the captions of a group would change what each item sets.
void TFormMain::DisplayLevelClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.DisplayLevel = position; });
}
void TFormMain::IndexesToDisplayClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.IndexesToDisplay = position; });
}
void TFormMain::VisibleAttributesClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.VisibleAttr = position; });
}
void TFormMain::EntityCaptionStyleClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.EntCaptStyle = position; });
}
void TFormMain::CaptionStyleClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.CaptionStyle = position; });
}
void TFormMain::LabelDisplayStyleClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.EntLabelDisplayType = position; });
}
void TFormMain::mnuNotationClick(int position)
{
    applyDisplay([position](TBRNDiagram& d) { d.Notation = position; });
}

// Goes beyond the active diagram: the mode is written to the preferences shared by the diagrams,
// as text (position 2 becomes "2"), and copied to every diagram of the project. It does not pass
// through applyDisplay, which would reach only one.
void TFormMain::HighlightModeClick(int position)
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project)
        return;
    project->Diagrams->DisplayPreferences.SetValue(QStringLiteral("HIGHLIGHTMODE"), QString::number(position));
    for (TBRNDiagram* d : project->Diagrams->Items()) {
        d->HighlightMode = position;
        d->Repaint();
    }
    UpdateCommandState();
}

// The indicator commands flip the diagram's own field and do not look at the menu item's check
// mark, so the diagram stays the source of the state.
void TFormMain::mnuShowPrimaryKeyIndicatorClick()
{
    applyDisplay([](TBRNDiagram& d) { d.ShowPKIndicator = !d.ShowPKIndicator; });
}
void TFormMain::mnuShowForeignKeyIndicatorClick()
{
    applyDisplay([](TBRNDiagram& d) { d.ShowFKIndicator = !d.ShowFKIndicator; });
}
void TFormMain::mnuShowNotNullIndicatorClick()
{
    applyDisplay([](TBRNDiagram& d) { d.ShowNotNullIndicator = !d.ShowNotNullIndicator; });
}
void TFormMain::mnuShowIndexIndicatorClick()
{
    applyDisplay([](TBRNDiagram& d) { d.ShowIndexIndicator = !d.ShowIndexIndicator; });
}

void TFormMain::mnuDiagramColorClick()
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    diagram->SetBackgroundColor(PickColor(diagram->BackgroundColor()));
    if (m_activeView)
        m_activeView->update();
}

void TFormMain::mnuDiagramClick()
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram || !AppDialogs().EditDiagramProperties)
        return;
    // The dialog's result is not looked at: the diagram is shown again and the command state
    // refreshed even after a cancel.
    AppDialogs().EditDiagramProperties(diagram, 0);
    ShowActiveDiagram();
    UpdateCommandState();
}

// Opens the same dialog as mnuDiagramClick, but on page 1 instead of page 0.
void TFormMain::mnuAddRemoveobjectsClick()
{
    TBRNDiagram* diagram = GetActiveDiagram();
    if (!diagram || !AppDialogs().EditDiagramProperties)
        return;
    AppDialogs().EditDiagramProperties(diagram, 1);
    ShowActiveDiagram();
    UpdateCommandState();
}

// The diagram list: one item per diagram, found again by its ID (a name may
// hold "&").
void TFormMain::bDiagramClick()
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project)
        return;
    // The popup is created once as a child of the window and found again by its object name; later
    // clicks only refill it, so menus do not pile up.
    QMenu* popup = findChild<QMenu*>(QStringLiteral("PopupDiagrams"));
    if (!popup) {
        popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("PopupDiagrams"));
    }
    // Clearing deletes the menu's own actions and their connections with them, so no item of an
    // earlier list can fire.
    popup->clear();
    for (TBRNDiagram* d : project->Diagrams->Items()) {
        QAction* item = popup->addAction(QString(d->Name()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setObjectName(QStringLiteral("DiagramListClick_") + d->DiagramID);
        const QString id = d->DiagramID;
        connect(item, &QAction::triggered, this, [this, id] {
            Guarded([this, id] {
                TBRNProject* p = m_projects->GetActiveProject();
                TBRNDiagram* target = p ? p->Diagrams->FindByID(id) : nullptr;
                if (!target)
                    return;
                p->Diagrams->SetActiveDiagram(target);
                ShowActiveDiagram();
                PanAndZoom->UpdateFromDiagram();
                UpdateCommandState();
            });
        });
    }
    // popup returns at once and the choice comes later, which is why the items look up project and
    // diagram again. The menu opens at the button's lower left corner: for a button 24 pixels
    // high, at (0, 24) inside it.
    popup->popup(bDiagram->mapToGlobal(QPoint(0, bDiagram->height())));
}

// --- Edit ---------------------------------------------------------------------------------

void TFormMain::mnuUndoClick()
{
    TBRNProject* project = m_projects->GetActiveProject();
    if (!project || m_undo->Count() == 0)
        return;
    // From here until EndBrowserBatch the trees are empty and ignore additions and removals, so
    // each way out must end the batch exactly once.
    BeginBrowserBatch();
    try {
        m_undo->Undo(project);
    } catch (...) {
        // If the undo fails halfway, the trees are still filled again from the model as it now
        // stands and the command state refreshed; the exception then goes on to the caller.
        EndBrowserBatch();
        UpdateCommandState();
        throw;
    }
    EndBrowserBatch();
    UpdateCommandState();
}
