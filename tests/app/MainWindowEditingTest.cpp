// The editing commands in the real main window, offscreen: the drawing tools
// as one exclusive group with the "&Insert" items checked after them, tables
// placed without any editor built, undo's caption, the display menus'
// captions, drops sent to the diagram view, the wheel and the diagram list.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmSelectTarget.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/ObjectKinds.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"
#include "ui/BRNMessagesPanel.h"
#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"
#include "ui/UiTestSupport.h"
#include "ui/zTreeOfObjects.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// As shipped: no dialog of the table built.
class MainWindowEditing : public TNewProjectWindowFixture {
protected:
    // The base fixture is set up first and the project comes after it, so the tests in this class
    // start with a new SQLite project open. Tests still check view themselves before they use it.
    void SetUp() override
    {
        TNewProjectWindowFixture::SetUp();
        newProject("SQLite");
    }
    // Counts entities in the active data dictionary, not shapes on a diagram. A table shown on two
    // diagrams counts once, and an undo has to remove it from the model to lower the number.
    int entityCount() const
    {
        QList<TBRNNamedObject*> list;
        GetActiveDataDictionary()->GetEntities(list);
        return list.size();
    }
    // A table placed with the entity tool, which stays chosen.
    void place(QPoint at)
    {
        // This overload hides the fixture's own place, which returns the new control. Tests that
        // need that control call TNewProjectWindowFixture::place by its full name. The position is
        // in viewport coordinates.
        action("ToolButtonClick_1")->trigger();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};


// Goes through the tools one by one and, after each, looks at the whole Insert menu. The direction
// is then turned round: menu items are triggered and the checked tool and the state of the view
// are read.
TEST_F(MainWindowEditing, ToolsAreOneGroupAndTheInsertItemsFollowThem)
{
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(w->DrawingTools->isExclusive());
    // Nine actions match the nine rows of the table below, so a tool added to the group needs a
    // row there and a new number here.
    EXPECT_EQ(w->DrawingTools->actions().size(), 9);
    const struct {
        const char* button;
        const char* item;   // the item checked, "" for none
    } tools[] = {
        {"ToolButtonClick_1", "mnuInsertEntityClick"},
        {"ToolButtonClick_2", "mnuInsertIdentifyingRelationshipClick"},
        {"ToolButtonClick_3", "mnuInsertNonIdentifyingRelationshipClick"},
        {"ToolButtonClick_4", ""},
        {"ToolButtonClick_5", "mnuInsertSubCategoryClick"},
        {"ToolButtonClick_6", "mnuInsertTextAreaClick"},
        {"ToolButtonClick_7", "mnuInsertGroupBoxClick"},
        {"sbToolHand1Click", ""},
        {"ToolButtonClick_0", "mnuInsertPointerClick"},
    };
    const QList<QAction*> items = w->Menu(QStringLiteral("mnuInsert"))->actions();
    for (const auto& t : tools) {
        SCOPED_TRACE(t.button);
        action(t.button)->trigger();
        EXPECT_EQ(w->DrawingTools->checkedAction(), action(t.button));
        // Every checkable item is compared, not just the expected one. This also catches an item
        // left checked from the tool of the round before.
        for (QAction* item : items)
            if (item->isCheckable())
                EXPECT_EQ(item->isChecked(), item->objectName() == QLatin1String(t.item))
                    << item->objectName().toStdString();
    }
    // The Insert items put their tool down.
    action("mnuInsertManyToManyClick")->trigger();
    // The many-to-many item selects tool 4, although the row of that tool in the table expects no
    // checked item.
    EXPECT_EQ(w->DrawingTools->checkedAction(), action("ToolButtonClick_4"));
    EXPECT_TRUE(view->ConnectMode);
    // Choosing the hand must end the connect mode begun by the many-to-many tool as well as start
    // panning, or the next press would mean two things at once. PanState goes to 1 here and back
    // to 0 with the pointer.
    action("sbToolHand1Click")->trigger();
    EXPECT_FALSE(view->ConnectMode);
    EXPECT_EQ(view->PanState, 1);
    action("mnuInsertPointerClick")->trigger();
    EXPECT_EQ(view->PanState, 0);
}

// As shipped (no entity editor), a table is still placed, and undo takes it
// back until "Undo" is disabled and reads "Undo".
TEST_F(MainWindowEditing, TablesArePlacedWithoutAnEditorAndUndoneToTheEnd)
{
    ASSERT_NE(view, nullptr);
    place(QPoint(80, 80));
    place(QPoint(400, 80));
    EXPECT_EQ(entityCount(), 2);
    // A missing editor must not be reported to the user while a table is placed, so no recorded
    // info may contain "not available".
    EXPECT_TRUE(services.infos.filter(QStringLiteral("not available")).isEmpty());
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo add entity"));
    // Pending paint and layout events are handled first, so that the picture shows both tables.
    QApplication::processEvents();
    uitest::Shot(*w, QStringLiteral("editing-two-tables"));
    // Each placement is an undo action of its own: two tables need two undos, and the count goes
    // from 2 through 1 to 0.
    action("mnuUndoClick")->trigger();
    action("mnuUndoClick")->trigger();
    EXPECT_EQ(entityCount(), 0);
    EXPECT_FALSE(action("mnuUndoClick")->isEnabled());
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo"));
    // Commands that only open a missing dialog are disabled.
    EXPECT_FALSE(action("mnuDiagramClick")->isEnabled());
    EXPECT_FALSE(action("mnuDomainsClick")->isEnabled());
    // The counterpart of the two checks above: a command that needs no dialog stays enabled, so
    // the disabling is not a blanket one.
    EXPECT_TRUE(action("mnuZoomInClick")->isEnabled());
}

// Checks the fixed captions first, then one display option of each sort on the active diagram,
// then zooming by menu and by wheel, and at the end scrolling. The zoom is set back to 100 between
// the steps, because each expected number builds on the one before.
TEST_F(MainWindowEditing, DisplayMenusZoomAndTheWheel)
{
    ASSERT_NE(view, nullptr);
    auto captions = [this](const char* menu) {
        QStringList list;
        for (QAction* a : w->Menu(QString::fromLatin1(menu))->actions())
            list << a->text();
        return list;
    };
    EXPECT_EQ(captions("mnuIndexDisplayLevel"),
              (QStringList{"None", "All indexes", "Non key indexes"}));
    EXPECT_EQ(captions("mnuDataTypeDisplay"),
              (QStringList{"Do not display data types", "Data type", "Data type or domain", "Physical data type",
                           "Physical data type or domain"}));
    EXPECT_EQ(captions("mnuEntityCaptionStyle"), (QStringList{"Simple name", "Qualified name (includes schema)"}));
    EXPECT_EQ(captions("mnuRelationshipCaptionStyle"),
              (QStringList{"None", "Parent and child phrase", "Relationship name"}));
    // Only the first caption is compared. value(0) gives an empty string for a menu without items,
    // so the check fails cleanly where an index would go out of range.
    EXPECT_EQ(captions("mnuHighlightMode").value(0), QStringLiteral("Do not highlight objects"));

    TBRNDiagram* d = GetActiveDiagram();
    // The option is checked in two places: the diagram must hold the new value 2, and the menu
    // item must show itself as checked.
    w->Action(QStringLiteral("IndexesToDisplayClick_2"))->trigger();
    EXPECT_EQ(d->IndexesToDisplay, 2);
    EXPECT_TRUE(w->Action(QStringLiteral("IndexesToDisplayClick_2"))->isChecked());
    w->Action(QStringLiteral("mnuShowNotNullIndicatorClick"))->trigger();
    EXPECT_TRUE(d->ShowNotNullIndicator);

    action("mnuZoomInClick")->trigger();
    EXPECT_EQ(d->Zoom(), 110);
    EXPECT_EQ(w->sbZoom->text(), QStringLiteral("110%"));
    action("mnuZoomTo100Click")->trigger();
    action("mnuFittoviewClick")->trigger();   // an empty diagram keeps its zoom
    EXPECT_EQ(d->Zoom(), 100);

    const QPointF at(100, 100);
    // An angle of -120 is one wheel notch towards the user. The pixel delta is left null, so the
    // view has to work from the angle, and with Ctrl held the notch zooms out one step, from 100
    // to 90.
    QWheelEvent zoomOut(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &zoomOut);
    EXPECT_EQ(d->Zoom(), 90);
    action("mnuZoomTo100Click")->trigger();
    // The diagram is scrolled down first, because from position 0 an upward notch would have
    // nowhere to go.
    d->SetScrollPosition(0, 200);
    d->UpdateScrollOffset();
    QWheelEvent up(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &up);
    // One notch moves by the system's number of wheel lines, 12 units each. With a setting of 3
    // lines the position becomes 200 - 36 = 164. The setting is read at run time, so the test does
    // not depend on the machine.
    EXPECT_EQ(d->ScrollY, 200 - QApplication::wheelScrollLines() * 12);
}

TEST_F(MainWindowEditing, DropsSentToTheDiagramView)
{
    ASSERT_NE(view, nullptr);
    place(QPoint(80, 80));
    QList<TBRNNamedObject*> list;
    GetActiveDataDictionary()->GetEntities(list);
    ASSERT_EQ(list.size(), 1);
    TBRNNamedObject* entity = list[0];

    // A second diagram, active, and the entity dropped on it.
    TBRNProject* project = GetActiveProject();
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("R&D"));
    project->Diagrams->SetActiveDiagram(sub);
    w->ShowActiveDiagram();
    // The drop helper below uses view at the moment it runs, so view must be the one that now
    // shows the second diagram.
    view = w->ActiveView();
    // Sends the enter and drop events straight to the viewport, without a real drag. The drop is
    // sent even if the enter was refused, and the result tells only whether the enter was
    // accepted. The payload is the object's ID as UTF-8 under the program's own MIME type.
    auto drop = [&](const QString& id, QPoint at) {
        QMimeData data;
        data.setData(QStringLiteral("application/x-tarvik-object-id"), id.toUtf8());
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &dropped);
        return accepted;
    };
    EXPECT_TRUE(drop(entity->ID, QPoint(150, 120)));
    ASSERT_NE(sub->FindObjectByID(entity->ID), nullptr);
    // The drop point decides the position: x = 150 in the viewport becomes the left edge of the
    // new control.
    EXPECT_EQ(sub->FindObjectByID(entity->ID)->AsControl()->Left, 150);
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo add object to diagram"));
    // The entity is on this diagram already, so the second drop must end in an error message. An
    // ID that the model does not know is turned away earlier, at the enter event.
    drop(entity->ID, QPoint(500, 400));
    EXPECT_EQ(services.errors.value(0), QStringLiteral("Entity \"%1\" already on this diagram").arg(entity->GetName()));
    EXPECT_FALSE(drop(QStringLiteral("unknown"), QPoint(500, 400)));

    // The diagram list finds the diagram by its ID ("&" in its name).
    w->bDiagramClick();
    QMenu* popup = w->findChild<QMenu*>(QStringLiteral("PopupDiagrams"));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 2);
    // In a menu text a single "&" marks the shortcut letter, so the name has to be doubled there
    // to be shown as written. Looking a diagram up by this text would miss "R&D"; the button
    // further down carries the plain name.
    EXPECT_EQ(popup->actions()[1]->text(), QStringLiteral("R&&D"));
    popup->hide();
    popup->actions()[0]->trigger();
    EXPECT_TRUE(GetActiveDiagram()->IsMainDiagram);
    popup->actions()[1]->trigger();
    EXPECT_EQ(GetActiveDiagram(), sub);
    EXPECT_EQ(w->bDiagram->text(), QStringLiteral("R&D"));
}

// Text areas, group boxes and stamps are placed and kept without their
// dialogs, each in an undo action of its own.
TEST_F(MainWindowEditing, TextAreaGroupBoxAndStampAreKeptWithoutTheirDialogs)
{
    ASSERT_NE(view, nullptr);
    TBRNDataDictionary* dd = GetActiveDataDictionary();
    const struct {
        const char* tool;
        int kind;
        const char* caption;
    } cases[] = {
        {"ToolButtonClick_6", okTextArea, "Undo add text area"},
        {"ToolButtonClick_7", okGroupbox, "Undo add groupbox"},
        {"mnuAddStampClick", okStamp, "Undo add stamp"},
    };
    // y grows by 90 before each click, so the text area is placed at 150 and the group box at 240.
    // The stamp gets no click, as its command adds it directly.
    int y = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        action(c.tool)->trigger();
        if (c.kind != okStamp)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(300, y += 90));
        QList<TBRNNamedObject*> list;
        // The search runs over the whole dictionary by kind and must find exactly one object. The
        // check after it makes sure that the object is on the diagram too and not only in the
        // model.
        for (TBRNNamedObject* o : *dd)
            if (o->Kind == c.kind)
                list << o;
        ASSERT_EQ(list.size(), 1);
        EXPECT_NE(GetActiveDiagram()->FindObjectByID(list[0]->ID), nullptr);
        EXPECT_EQ(action("mnuUndoClick")->text(), QString::fromLatin1(c.caption));
        // After each of these objects the pointer is chosen again, while the entity tool used by
        // place stays down.
        EXPECT_EQ(w->DrawingTools->checkedAction(), action("ToolButtonClick_0"));
    }
    QApplication::processEvents();
    uitest::Shot(*w, QStringLiteral("editing-small-objects"));
    // One undo for each row of the table above; the number has to follow when a row is added.
    for (int i = 0; i < 3; ++i)
        action("mnuUndoClick")->trigger();
    for (const auto& c : cases) {
        int left = 0;
        for (TBRNNamedObject* o : *dd)
            left += o->Kind == c.kind;
        EXPECT_EQ(left, 0) << c.tool;
    }
}

} // namespace

// The relationship tools connect by two clicks as well as by a drag: a click
// on the parent waits (the status line says so) for the click on the child;
// Escape or a click on empty space drops the connection begun.
TEST_F(MainWindowEditing, RelationshipsByTwoClicksOrByADrag)
{
    ASSERT_NE(view, nullptr);
    TDGControl* parent = TNewProjectWindowFixture::place(QPoint(80, 80));
    TDGControl* child = TNewProjectWindowFixture::place(QPoint(420, 80));
    ASSERT_NE(parent, child);
    const QPoint onParent(parent->Left + 20, parent->Top + 10);
    const QPoint onChild(child->Left + 20, child->Top + 10);
    const QPoint empty(300, 500);
    // Writes each relationship as "parent>child", so a comparison covers the direction as well as
    // the number. The cast relies on GetRelationships putting only relationships into the list.
    auto relationships = [this] {
        QList<TBRNNamedObject*> list;
        GetActiveDataDictionary()->GetRelationships(list);
        QStringList ends;
        for (TBRNNamedObject* o : list) {
            auto* r = static_cast<TBRNRelationship*>(o);
            ends << r->ParentEntity()->GetName() + QStringLiteral(">") + r->ChildEntity()->GetName();
        }
        return ends;
    };
    const QString p = parent->ModelObject()->GetName();
    const QString c = child->ModelObject()->GetName();
    auto click = [this](QPoint at) { QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at); };

    // Two clicks: parent, then child.
    action("ToolButtonClick_3")->trigger();
    click(onParent);
    EXPECT_TRUE(view->ConnectWaiting);
    EXPECT_EQ(w->statusBar()->currentMessage(), QStringLiteral("Click the child table"));
    QTest::mouseMove(view->viewport(), QPoint(300, 120));
    QApplication::processEvents();
    uitest::Shot(*w, QStringLiteral("editing-connect-waiting"));
    click(onChild);
    // The whole list is compared, so this one check proves that there is exactly one relationship
    // and that the table clicked first became the parent.
    EXPECT_EQ(relationships(), QStringList{p + QStringLiteral(">") + c});
    EXPECT_FALSE(view->ConnectMode);
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(w->DrawingTools->checkedAction(), action("ToolButtonClick_0"));
    EXPECT_EQ(action("mnuUndoClick")->text(), QStringLiteral("Undo add relationship"));

    // Escape, a click on empty space and a right click drop what was begun.
    const std::function<void()> cancels[] = {
        [&] { QTest::keyClick(view, Qt::Key_Escape); },
        [&] { click(empty); },
        [&] { QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, empty); },
    };
    // Each way of cancelling starts from a fresh connection with the parent already clicked.
    // Afterwards the mode, the status line and the chosen tool must all be back at rest, and the
    // count must still be 1 from the two clicks above.
    for (const auto& cancel : cancels) {
        action("ToolButtonClick_2")->trigger();
        click(onParent);
        ASSERT_TRUE(view->ConnectWaiting);
        cancel();
        EXPECT_FALSE(view->ConnectMode);
        EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
        EXPECT_EQ(relationships().size(), 1);
        EXPECT_EQ(w->DrawingTools->checkedAction(), action("ToolButtonClick_0"));
        // If the cancel had left the parent remembered, this click on the child would complete a
        // second relationship.
        click(onChild);   // the pointer again: no connection
        EXPECT_EQ(relationships().size(), 1);
    }
    // The right click may have opened a context menu, and an open popup would take the mouse
    // events meant for the drag below.
    for (QMenu* m : w->findChildren<QMenu*>())
        m->hide();

    // A drag from child to parent still connects at once.
    action("ToolButtonClick_3")->trigger();
    // The drag is played as press, a move part of the way, a move to the target and release. The
    // table where it starts becomes the parent, so dragging from child to parent adds
    // "child>parent" beside the "parent>child" made earlier.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, onChild);
    QTest::mouseMove(view->viewport(), QPoint(250, 90));
    QTest::mouseMove(view->viewport(), onParent);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, onParent);
    EXPECT_EQ(relationships().size(), 2);
    EXPECT_TRUE(relationships().contains(c + QStringLiteral(">") + p));
    EXPECT_FALSE(view->ConnectMode);

    // The second click on the same table: a relationship to itself.
    action("ToolButtonClick_3")->trigger();
    click(onParent);
    click(onParent);
    EXPECT_TRUE(relationships().contains(p + QStringLiteral(">") + p));
    EXPECT_FALSE(view->ConnectMode);
}

// The box of a deletion shows the name in plain quotes and has a title; a
// closed project takes its messages and status line with it.
TEST_F(MainWindowEditing, DeletionBoxReadsPlainAndClosingClearsTheMessages)
{
    ASSERT_NE(view, nullptr);
    TDGControl* table = TNewProjectWindowFixture::place(QPoint(80, 80));
    TBRNNamedObject* entity = table->ModelObject();
    TBRNProject* project = GetActiveProject();
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    sub->SetDiagramName(QStringLiteral("Sales"));
    // The same entity is now drawn on both diagrams, so the shape on the second one is found
    // through the entity's ID. It is then selected, because the delete command works on the
    // selection.
    project->Diagrams->CopyControlsToDiagram({table}, sub);
    project->Diagrams->SetActiveDiagram(sub);
    w->ShowActiveDiagram();
    TDGObject* copy = sub->FindObjectByID(entity->ID);
    ASSERT_NE(copy, nullptr);
    sub->SelectObject(copy, true);
    QString title, caption;
    {
        // The handler stands in for the user while the box is open, and texts are copied out
        // because the box may be gone afterwards. It returns an int, so ASSERT macros, which
        // return nothing, cannot be used inside; an unexpected dialog is recorded as a failure and
        // rejected.
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto* box = dynamic_cast<TFormDialog*>(&d);
            EXPECT_NE(box, nullptr) << d.objectName().toStdString();
            if (!box)
                return QDialog::Rejected;
            title = box->windowTitle();
            caption = box->pText->Caption();
            uitest::Shot(*box, QStringLiteral("editing-delete-box"));
            return TFormDialog::KindResult(QStringLiteral("mbCancel"));
        });
        action("mnuDeleteClick")->trigger();
    }
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(caption.contains(QStringLiteral("\"%1\"").arg(entity->GetName()))) << caption.toStdString();
    EXPECT_FALSE(caption.contains(QLatin1String("&quot;"))) << caption.toStdString();
    // The box was answered with Cancel, so the table must still be on the diagram.
    EXPECT_NE(sub->FindObjectByID(entity->ID), nullptr);

    w->AddMessage(2, nullptr, QStringLiteral("a warning of this project"));
    w->sbProgress->setText(QStringLiteral("Working"));
    // Without a message present beforehand, the check for an empty panel after closing would prove
    // nothing.
    ASSERT_FALSE(w->MessagesList->MessagesPanel()->Messages().isEmpty());
    // "Save this new project?" No.
    struct TNo : testsupport::RecordingServices {
        bool AskYesNo(const QString&) override { return false; }
    } no;
    // The replacement lives on the stack of this test. The fixture's services are put back right
    // after the close and before the next ASSERT, which could leave the test early and let the
    // program keep a pointer to a dead object.
    SetUserServices(&no);
    action("mnuCloseProjectClick")->trigger();
    SetUserServices(&services);
    ASSERT_EQ(GetActiveProject(), nullptr);
    EXPECT_TRUE(w->MessagesList->MessagesPanel()->Messages().isEmpty());
    EXPECT_TRUE(w->sbProgress->text().isEmpty());
}
