// The gestures of the diagram window driven by mouse and key events.
#include "ViewFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

TEST_F(ViewTest, ClicksSelectAsTheModifiersSay)
{
    // Start: A selected. Each row is one click.
    struct Case {
        const char* what;
        bool onB;
        Qt::KeyboardModifiers mods;
        const char* selection;
    } cases[] = {
        {"plain click on an unselected control replaces", true, {}, "B"},
        {"shift click on an unselected control adds", true, Qt::ShiftModifier, "A B"},
        {"shift click on a selected control removes it", false, Qt::ShiftModifier, ""},
        {"plain click on a selected control keeps the selection", false, {}, "A"},
    };
    // A is control 0 and spans x 50 to 150, B spans 250 to 350. The clicks at x 100 and 300, y 80,
    // therefore hit their middles.
    box(50, 50, 100, 60, QStringLiteral("A"));
    box(250, 50, 100, 60, QStringLiteral("B"));
    for (const Case& c : cases) {
        // Every row starts again with only A selected, whatever the row before left behind.
        panel.Selection.Clear();
        panel.SelectObject(panel.GetControl(0), false);
        click(at(c.onB ? 300 : 100, 80), c.mods);
        EXPECT_EQ(selected(), QString::fromLatin1(c.selection)) << c.what;
    }
}

TEST_F(ViewTest, ConnectorClickReplacesSelectionEvenWithShift)
{
    auto* a = box(50, 50, 100, 60, QStringLiteral("A"));
    auto* b = box(400, 50, 100, 60, QStringLiteral("B"));
    auto* k = connect(a, b, QStringLiteral("K"));
    // The point computed below needs a first and a last point.
    ASSERT_GE(k->Points.size(), 2u);
    // Both boxes have the same top and height, so the line between them runs level and the first
    // point's Y also holds halfway along. The next check makes sure that the connector is really
    // hit there.
    const TPoint mid{(k->Points.front().X + k->Points.back().X) / 2, k->Points.front().Y};
    ASSERT_EQ(panel.ObjectAt(mid.X, mid.Y), k);
    panel.SelectObject(a, false);
    click(at(mid.X, mid.Y), Qt::ShiftModifier);
    // On a control, Shift would have added to the selection. Here A is dropped.
    EXPECT_EQ(selected(), QStringLiteral("K"));
    EXPECT_EQ(events, (QStringList{"press K", "kpress K", "krelease K"}));
}

TEST_F(ViewTest, DragMovesOnceAndADragBackMovesNothing)
{
    auto* a = box(48, 48, 96, 64, QStringLiteral("A"));
    // Without the grid nothing snaps, and the distances below can be checked to the pixel.
    panel.ShowGrid = false;
    press(at(100, 80));
    move(at(130, 100));
    move(at(140, 120));
    release(at(140, 120));
    EXPECT_EQ(events.count(QStringLiteral("beforemove")), 1);
    // Two mouse moves make one change: the offset is taken from the press point, (140,120) minus
    // (100,80), so A goes from 48 to 88 both ways. Adding up the offsets of both moves would give
    // 118 and 108.
    EXPECT_EQ(a->Left, 88);
    EXPECT_EQ(a->Top, 88);

    events.clear();
    // A now starts at 88,88, so this press still hits it.
    press(at(100, 100));
    move(at(160, 130));
    move(at(100, 100));
    release(at(100, 100));
    // The pointer was 60 pixels away in between, yet no event came. The move is announced only
    // once the drag ends somewhere else than it began.
    EXPECT_EQ(events.count(QStringLiteral("beforemove")), 0);
    EXPECT_EQ(a->Left, 88);
    EXPECT_EQ(a->Top, 88);
}

// The surface keeps where the last button press on it was, in surface
// pixels, for the commands that place new objects there.
TEST_F(ViewTest, TheSurfaceKeepsWhereTheLastPressWas)
{
    box(48, 48, 96, 64, QStringLiteral("A"));
    // The first press hits a control with the left button, the second hits empty space with the
    // right one. Both have to be kept.
    press(at(100, 80));
    release(at(100, 80));
    EXPECT_EQ(panel.PressPoint.X, 100);
    EXPECT_EQ(panel.PressPoint.Y, 80);
    press(at(300, 250), {}, Qt::RightButton);
    release(at(300, 250), {}, Qt::RightButton);
    EXPECT_EQ(panel.PressPoint.X, 300);
    EXPECT_EQ(panel.PressPoint.Y, 250);
}

TEST_F(ViewTest, ArrowKeysFireBeforeMoveOncePerRun)
{
    auto* a = box(48, 48, 96, 64, QStringLiteral("A"));
    panel.ShowGrid = false;
    panel.SelectObject(a, false);
    view->setFocus();
    // Builds the key events by hand, because the auto-repeat flag decides whether a release ends
    // the run.
    auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers m, bool repeat) {
        QKeyEvent e(type, k, m, QString(), repeat);
        QApplication::sendEvent(view.get(), &e);
    };
    // Held right arrow: a press, repeats (with their release and press pairs), the release.
    key(QEvent::KeyPress, Qt::Key_Right, {}, false);
    for (int i = 0; i < 3; ++i) {
        key(QEvent::KeyRelease, Qt::Key_Right, {}, true);
        key(QEvent::KeyPress, Qt::Key_Right, {}, true);
    }
    key(QEvent::KeyRelease, Qt::Key_Right, {}, false);
    // Releases marked as repeats do not end the run, so four presses give one event.
    EXPECT_EQ(events, QStringList{"beforemove"});
    // One press and three repeats move A by one pixel each: 48 + 4 = 52.
    EXPECT_EQ(a->Left, 52);

    // A second run fires again; Control steps by the grid size.
    key(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier, false);
    key(QEvent::KeyRelease, Qt::Key_Down, Qt::ControlModifier, false);
    key(QEvent::KeyPress, Qt::Key_Up, {}, false);
    key(QEvent::KeyRelease, Qt::Key_Up, {}, false);
    // One event from the held key and one from each of the two single presses, since the list was
    // not cleared in between.
    EXPECT_EQ(events.count(QStringLiteral("beforemove")), 3);
    // Down with Control adds the grid size, even with the grid hidden, and the plain Up takes one
    // pixel back.
    EXPECT_EQ(a->Top, 48 + panel.GridSize() - 1);
}

TEST_F(ViewTest, EmptySpaceClearsAndRubberBandSelectsWhatLiesInside)
{
    box(50, 50, 60, 40, QStringLiteral("A"));
    box(150, 50, 60, 40, QStringLiteral("B"));
    box(300, 50, 60, 40, QStringLiteral("C"));
    panel.SelectObject(panel.GetControl(2), false);
    view->SetConnectMode(true);
    // Drops the event from entering connect mode, so the one expected below comes from leaving it.
    events.clear();
    press(at(40, 40));
    // The press alone clears the selection and ends connect mode; no release is needed.
    EXPECT_EQ(selected(), QString());
    EXPECT_FALSE(view->ConnectMode);
    // The band ends at y 80 here, above the lower edge of the boxes at 90, so it does not yet
    // enclose A.
    move(at(150, 80));
    move(at(220, 100));   // B lies inside now, C does not
    EXPECT_EQ(view->RubberBandRect, (TRect{40, 40, 220, 100}));
    release(at(220, 100));
    // The band from 40,40 to 220,100 encloses A (50 to 110) and B (150 to 210). C starts at 300.
    EXPECT_EQ(selected(), QStringLiteral("A B"));
    EXPECT_EQ(view->RubberBandRect, TRect{});
    EXPECT_EQ(events, (QStringList{"connectmode", "press -"}));
}

TEST_F(ViewTest, ConnectGesture)
{
    auto* a = box(50, 50, 60, 40, QStringLiteral("A"));
    box(250, 50, 60, 40, QStringLiteral("B"));
    auto* t = box(50, 250, 60, 40, QStringLiteral("T"));
    t->CanConnect = false;
    // The first "connectmode" in each list comes from switching the mode on, the last one from the
    // release that ends it. A press on T starts no connection, so its row has no second one.
    struct Case {
        const char* what;
        TPoint from, to;
        QStringList events;
    } cases[] = {
        {"from a control to another", {80, 70}, {280, 70}, {"connectmode", "press A", "connect A B", "connectmode"}},
        {"released on empty space", {80, 70}, {600, 600}, {"connectmode", "press A", "connectmode"}},
        {"onto a control that takes no connectors", {80, 70}, {80, 270}, {"connectmode", "press A", "connectmode"}},
        {"from a control that takes no connectors", {80, 270}, {280, 70}, {"connectmode", "press T"}},
    };
    for (const Case& c : cases) {
        // A row can leave the mode on. Switching it off before the list is cleared keeps that
        // change out of the row's events.
        view->SetConnectMode(false);
        events.clear();
        view->SetConnectMode(true);
        press(at(c.from.X, c.from.Y));
        move(at(c.to.X, c.to.Y));
        release(at(c.to.X, c.to.Y));
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(selected(), QString()) << c.what;
    }
    (void)a;
}

TEST_F(ViewTest, InsertRightAltAndDoubleClick)
{
    hintBox(50, 50, 60, 40, QStringLiteral("A"));
    view->SetInsertMode(true);
    click(at(300, 300));
    click(at(300, 300));
    EXPECT_FALSE(view->InsertMode);
    // The first click inserts and ends the mode, so the second is an ordinary press on empty
    // space.
    EXPECT_EQ(events, (QStringList{"insert", "press -", "press -"}));

    // Neither a right click nor an Alt+click changes the selection.
    events.clear();
    press(at(80, 70), {}, Qt::RightButton);
    release(at(80, 70), {}, Qt::RightButton);
    press(at(80, 70), Qt::AltModifier);
    release(at(80, 70), Qt::AltModifier);
    // The right press reports no object in its press event and names A only in "right A". The
    // Alt+click shows the hint at once, without the pause.
    EXPECT_EQ(events, (QStringList{"press -", "right A", "hint A 'hint A'"}));
    EXPECT_EQ(selected(), QString());

    events.clear();
    view->SetConnectMode(true);
    // Sends the whole series of presses and releases of a double click, which must give one event
    // and leave nothing pending.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, at(80, 70));
    EXPECT_EQ(events.count(QStringLiteral("dblclick A")), 1) << events.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(view->ConnectMode);
    EXPECT_FALSE(view->DblClickPending);
}

TEST_F(ViewTest, PressAndHoldHintShowsOnlyAfterAnUndisturbedPause)
{
    hintBox(50, 50, 60, 40, QStringLiteral("A"));
    // What ends the pause: nothing, a move, a release.
    struct Case {
        const char* what;
        int disturb;   // 0 none, 1 move, 2 release
        bool hint;
    } cases[] = {{"held still", 0, true}, {"moved", 1, false}, {"released", 2, false}};
    for (const Case& c : cases) {
        events.clear();
        press(at(80, 70));
        ASSERT_TRUE(view->TimerActive(TDGPanelView::kHintTimer)) << c.what;
        // The pause lasts one second. The test fires the timer itself instead of waiting.
        EXPECT_EQ(view->TimerInterval(TDGPanelView::kHintTimer), 1000);
        // A single pixel is enough to end the pause.
        if (c.disturb == 1)
            move(at(81, 70));
        if (c.disturb == 2)
            release(at(80, 70));
        // Also fired after a disturbance, when it must have no effect.
        view->FireTimer(TDGPanelView::kHintTimer);
        EXPECT_EQ(events.contains(QStringLiteral("hint A 'hint A'")), c.hint) << c.what;
        EXPECT_FALSE(view->TimerActive(TDGPanelView::kHintTimer));
        // Lets go of the button where the row has not done so, so that the next row starts with a
        // fresh press.
        if (c.disturb != 2)
            release(at(81, 70));
    }
}

TEST_F(ViewTest, PanWithTheHandToolAndWithControl)
{
    box(50, 50, 60, 40, QStringLiteral("A"));
    view->verticalScrollBar()->setValue(200);
    view->horizontalScrollBar()->setValue(100);
    ASSERT_EQ(panel.ScrollX, 100);
    ASSERT_EQ(panel.ScrollY, 200);
    view->EnterPanMode();
    // These points are viewport pixels, because the surface moves under the pointer while panning.
    press(QPoint(200, 200));
    move(QPoint(180, 150));
    move(QPoint(170, 140));
    release(QPoint(170, 140));
    // The surface follows the pointer: 30 pixels left and 60 up raise the scroll position from 100
    // to 130 and from 200 to 260.
    EXPECT_EQ(panel.ScrollX, 130);
    EXPECT_EQ(panel.ScrollY, 260);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 130);
    EXPECT_EQ(view->PanState, 1);   // armed for the next drag
    // One event for the press, one for each move and one for the release.
    EXPECT_EQ(events, (QStringList{"pan 0", "pan 1", "pan 1", "pan 2"}));
    view->LeavePanMode();

    // Control pans for one drag and moves nothing.
    events.clear();
    press(QPoint(100, 100), Qt::ControlModifier);
    move(QPoint(90, 90));
    release(QPoint(90, 90), Qt::ControlModifier);
    EXPECT_EQ(view->PanState, 0);
    // Panning goes on from where the hand tool stopped: 130 + 10 = 140.
    EXPECT_EQ(panel.ScrollX, 140);
    EXPECT_EQ(selected(), QString());
    EXPECT_EQ(panel.GetControl(0)->Left, 50);
    EXPECT_EQ(events, (QStringList{"pan 0", "pan 1", "pan 2"}));

    // A middle press with Control arms panning only until its release.
    events.clear();
    press(QPoint(100, 100), Qt::ControlModifier, Qt::MiddleButton);
    EXPECT_EQ(view->PanState, 1);
    release(QPoint(100, 100), Qt::ControlModifier, Qt::MiddleButton);
    EXPECT_EQ(view->PanState, 0);
    EXPECT_EQ(events, QStringList{});
}

TEST_F(ViewTest, GrabHandleResizesAndRecomputesConnectors)
{
    auto* a = box(48, 48, 96, 64, QStringLiteral("A"));
    auto* b = box(400, 48, 96, 64, QStringLiteral("B"));
    auto* k = connect(a, b, QStringLiteral("K"));
    panel.ShowGrid = false;
    panel.SelectObject(a, false);
    // Kept as text, so the later comparison sees whether any point of the connector changed.
    const QString before = PointsText(k);
    // The bottom-right handle lies just outside the corner.
    move(at(48 + 96 + 5, 48 + 64 + 5));
    EXPECT_EQ(panel.Selection.ResizeKind, 8);
    // The view's own cursor value and the cursor that Qt shows are separate, so both are checked.
    EXPECT_EQ(view->Cursor, TDGCursor::SizeNWSE);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeFDiagCursor);
    // 149,117 is the handle's point from above: 48 + 96 + 5 and 48 + 64 + 5.
    press(at(149, 117));
    move(at(199, 217));
    release(at(199, 217));
    // Dragging by 50 and 100 turns 96 by 64 into 146 by 164. The upper left corner is not part of
    // this gesture.
    EXPECT_EQ(a->Width, 146);
    EXPECT_EQ(a->Height, 164);
    EXPECT_NE(PointsText(k), before);
    EXPECT_EQ(panel.Selection.ResizeKind, 0);
    move(at(300, 300));
    EXPECT_EQ(view->Cursor, TDGCursor::Arrow);
}

TEST_F(ViewTest, HotObjectFollowsThePointer)
{
    struct TTracked : public TBoxControl {
        using TBoxControl::TBoxControl;
        // Has to be set before the first mouse move, since both handlers write through it
        // unchecked.
        QStringList* log = nullptr;
        void MouseEnter() override { *log << QStringLiteral("enter ") + GetObjectID(); }
        void MouseLeave() override { *log << QStringLiteral("leave ") + GetObjectID(); }
    };
    QStringList log;
    auto* a = panel.CreateObject<TTracked>();
    a->SetBounds(50, 50, 60, 40);
    a->SetModelObject(model(QStringLiteral("A")));
    a->log = &log;
    move(at(60, 60));
    move(at(70, 60));
    move(at(300, 300));
    // The second move stays inside A and must not report another enter.
    EXPECT_EQ(log, (QStringList{"enter A", "leave A"}));
    EXPECT_EQ(panel.HotObject, nullptr);
}

TEST_F(ViewTest, ObjectDeletedByAHandlerEndsItsGesture)
{
    // The press handler deletes the pressed control; the drag that follows
    // and the release must not touch it.
    auto* a = hintBox(50, 50, 60, 40, QStringLiteral("A"));
    bool deleted = false;
    // Replaces the fixture's handler. The flag keeps Delete from running twice on the same
    // pointer.
    panel.OnObjectPress = [&](TDGObject* o) {
        if (o == a && !deleted) {
            deleted = true;
            a->Delete();
        }
    };
    press(at(80, 70));
    EXPECT_TRUE(deleted);
    // The view has to let go of every pointer to the control, or the drag below would use a
    // deleted object.
    EXPECT_EQ(view->PressedControl, nullptr);
    EXPECT_EQ(view->HintObject, nullptr);
    move(at(120, 90));
    release(at(120, 90));
    EXPECT_EQ(panel.ControlCount(), 0);
    EXPECT_EQ(events.count(QStringLiteral("beforemove")), 0);

    // A double-click handler that deletes the object: no press event for it follows.
    auto* b = hintBox(50, 50, 60, 40, QStringLiteral("B"));
    QStringList pressed;
    panel.OnObjectPress = [&](TDGObject* o) { pressed << (o ? o->GetObjectID() : QStringLiteral("-")); };
    // -1 can never equal a list size, so the last check also fails if the double-click handler
    // never ran.
    qsizetype pressesBefore = -1;
    panel.OnObjectDblClick = [&](TDGObject* o) {
        if (o == b) {
            pressesBefore = pressed.size();
            b->Delete();
        }
    };
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, at(80, 70));
    EXPECT_EQ(panel.ControlCount(), 0);
    // The presses before the double-click event are allowed. None may be added once B is gone.
    EXPECT_EQ(pressed.size(), pressesBefore) << pressed.join(QLatin1Char(' ')).toStdString();
}
