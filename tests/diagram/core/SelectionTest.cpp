/*
 * Checks selecting, hit testing, resizing, aligning and moving, and the look-ups and scroll ranges
 * the panel keeps up to date. The tests act through the panel and its Selection and read back
 * positions, handles or counted events. One test makes random edits and compares ObjectAt with a
 * plain walk over the object lists. ResizeKind and ResizeAnchor must be set before ResizeTo, and
 * an ID changed directly in the model needs ObjectIDsChanged before it can be found.
 */
#include "DiagramFixture.h"

#include <QRandomGenerator>

namespace {

// Lists the handles in their stored order as kind:x,y, so a changed order fails the comparison as
// well as a changed place.
QString HandlesText(const TDGSelection& selection)
{
    QStringList parts;
    for (const TDGGrabHandle* h : selection.Handles())
        parts << QStringLiteral("%1:%2,%3").arg(h->Kind).arg(h->X()).arg(h->Y());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST_F(DiagramTest, HandlesGoClockwiseFromTopLeftAndConnectorsGetOnePerBend)
{
    TDGControl* a = box(100, 100, 100, 100);
    TDGControl* b = box(400, 100, 100, 100);
    TDGConnector* k = connect(a, b);
    // Handles sit 8 pixels before the near edge (92), 3 past the far edge (203) and around the
    // middle (147). Kinds 1 to 3 are the left column from top to bottom, 4 and 5 the middle, 6 to
    // 8 the right. After the top row the list has left middle, right middle, then the bottom from
    // right to left.
    panel.SelectObject(a, false);
    EXPECT_EQ(HandlesText(panel.Selection),
              QStringLiteral("1:92,92 4:147,92 6:203,92 2:92,147 7:203,147 8:203,203 5:147,203 3:92,203"));
    panel.SetZoom(50);   // handles follow the scale, keep their size
    EXPECT_EQ(HandlesText(panel.Selection),
              QStringLiteral("1:42,42 4:72,42 6:103,42 2:42,72 7:103,72 8:103,103 5:72,103 3:42,103"));
    panel.SetZoom(100);
    // Selecting a connector keeps selected controls, so a's handles must be cleared first.
    panel.Selection.Clear();
    panel.SelectObject(k, false);
    // Starting 2 pixels before the point centres a 5 pixel handle on it. The two coinciding bends
    // get one handle apiece.
    EXPECT_EQ(HandlesText(panel.Selection), QStringLiteral("0:198,148 0:298,148 0:298,148 0:397,148"));
}

TEST_F(DiagramTest, SelectionChangeEvents)
{
    int changes = 0;
    panel.OnSelectionChange = [&](TDGSelection*) { ++changes; };
    TDGControl* a = box(100, 100, 100, 100);
    TDGControl* b = box(400, 100, 100, 100);
    TDGConnector* k = connect(a, b);
    TDGConnector* hidden = connect(b, a);
    hidden->SetHidden(true);

    panel.SelectObject(k, false);
    EXPECT_EQ(changes, 1);
    panel.SelectObject(k, false);        // already selected
    panel.SelectObject(hidden, false);   // hidden: never selected
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(panel.Selection.Contains(hidden));
    panel.SelectObject(a, false);        // a control drops the earlier connector
    EXPECT_EQ(panel.Selection.Items(), std::vector<TDGObject*>{a});
    panel.SelectObject(k, false);        // a connector keeps the controls
    EXPECT_EQ(panel.Selection.Items(), (std::vector<TDGObject*>{a, k}));
    panel.Selection.Remove(k);
    panel.SelectObject(b, false);
    changes = 0;
    panel.Selection.MoveBy(10, 0);       // one event per moved control
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a->Left, 110);
    EXPECT_EQ(b->Left, 410);
    // The connector between two moved controls moved with them.
    EXPECT_EQ(PointsText(k), QStringLiteral("(210,150) (310,150) (310,150) (409,150)"));
    changes = 0;
    panel.Selection.Clear();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(panel.Selection.Count(), 0);

    // A press and release at one point moves nothing.
    panel.SelectObject(a, false);
    panel.Selection.BeginDrag(150, 150);
    panel.Selection.EndDrag();
    panel.Selection.DropAt(150, 150);
    EXPECT_EQ(a->Left, 110);
}

TEST_F(DiagramTest, ResizeRefusesTooSmallAndFollowsHandleKindRules)
{
    TDGControl* a = box(100, 100, 100, 100);
    panel.SelectObject(a, false);
    struct Case {
        int zoom, kind, dx, dy;
        TRect bounds;   // left, top, width, height after the step
    };
    // A size below 2 is refused outright rather than raised to 2, so the first row keeps 100 x
    // 100. Kind 1 moves left and top while the far edges stay: 110 + 90 = 200 and 120 + 80 = 200.
    const Case cases[] = {
        {100, 8, -99, -99, {100, 100, 100, 100}},   // would leave 1 x 1: refused
        {100, 8, -98, -98, {100, 100, 2, 2}},
        {100, 1, 10, 20, {110, 120, 90, 80}},
        {100, 2, 10, 20, {110, 100, 90, 100}},      // middle left: width only
        {100, 5, 10, 20, {100, 100, 100, 120}},     // bottom middle: height only
        {50, 7, 10, 0, {100, 100, 110, 100}},       // steps are not scaled by the zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        panel.SetZoom(c.zoom);
        a->SetBounds(100, 100, 100, 100);
        panel.Selection.ResizeKind = c.kind;
        panel.Selection.ResizeAnchor = TPoint{500, 500};
        // The size changes by the distance from the anchor, so the 500 cancels out and dx and dy
        // remain.
        panel.Selection.ResizeTo(500 + c.dx, 500 + c.dy);
        EXPECT_EQ((TRect{a->Left, a->Top, a->Width, a->Height}), c.bounds);
    }
    panel.SetZoom(100);
    // HandleAt: which handles resize.
    panel.Selection.Clear();
    a->SetBounds(100, 100, 100, 100);
    panel.SelectObject(a, false);
    // HandleAt gives the kind, or 0 where nothing resizes. This handle starts at 92 and still
    // answers at 97, one pixel past its painted five.
    EXPECT_EQ(panel.Selection.HandleAt(94, 94), 1);
    EXPECT_EQ(panel.Selection.HandleAt(97, 97), 1);   // edges included
    EXPECT_EQ(panel.Selection.HandleAt(98, 98), 0);
    // A corner changes both sizes, so it stops resizing once the height is fixed; the middle-left
    // handle needs only the width.
    a->HeightSizable = false;
    EXPECT_EQ(panel.Selection.HandleAt(94, 94), 0);
    EXPECT_EQ(panel.Selection.HandleAt(94, 149), 2);
    // Automatic sizing fixes the width too, which leaves the middle-left handle nothing to change.
    // The flags affect what HandleAt answers, not how many handles there are.
    a->SetAutoSize(true);
    EXPECT_FALSE(a->WidthSizable);
    EXPECT_EQ(panel.Selection.HandleAt(94, 149), 0);
    EXPECT_EQ(panel.Selection.Handles().size(), 8u);
}

TEST_F(DiagramTest, AlignUsesExtentsTakenBeforeMoving)
{
    TDGControl* a = box(100, 100, 100, 60);   // right 200
    TDGControl* b = box(150, 300, 150, 40);   // right 300
    panel.SelectObject(a, false);
    // Aligned alone, a would move by its own shadow of 4, so a left of 100 shows that nothing
    // happened.
    panel.Selection.Align(2, 0);              // one object: nothing
    EXPECT_EQ(a->Left, 100);
    panel.SelectObject(b, false);
    panel.Selection.Align(2, 0);
    // The target is b's right edge plus its shadow, 300 + 4, so b moves as well: its left goes
    // from 150 to 154, and a's to 204.
    EXPECT_EQ(a->GetRight(), 304);            // the shadow counts
    EXPECT_EQ(b->GetRight(), 304);
    // The centre of b is 154 + 75 = 229, so a starts at 229 - 50 = 179. The tops meet at the
    // smaller one, 100.
    panel.Selection.Align(3, 1);
    // Centred on the leftmost control (b now, its left 154 < a's 204).
    EXPECT_EQ(b->Left, 154);
    EXPECT_EQ(a->Left, 154 + 150 / 2 - 100 / 2);
    EXPECT_EQ(a->Top, 100);
    EXPECT_EQ(b->Top, 100);
    EXPECT_EQ(panel.Selection.Handles().size(), 16u);
}

TEST_F(DiagramTest, HitOrderControlThenConnectorThenBackground)
{
    TDGControl* group = box(0, 0, 1000, 1000);
    group->Background = true;
    TDGControl* a = box(100, 100, 100, 100);
    TDGControl* b = box(400, 100, 100, 100);
    TDGConnector* k = connect(a, b);
    TDGControl* onLine = box(320, 140, 20, 20);
    struct Case {
        int x, y;
        TDGObject* expected;
    };
    // The line at y = 150 can be hit from 8 pixels away but not from 11. The group covers these
    // points except the last, yet is returned only where no other object answers.
    const Case cases[] = {{150, 150, a},       {250, 150, k},     {250, 158, k},      {250, 161, group},
                          {330, 150, onLine},  {600, 600, group}, {2000, 2000, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(panel.ObjectAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    k->SetHidden(true);
    EXPECT_EQ(panel.ObjectAt(250, 150), group);
    EXPECT_EQ(panel.ConnectorAt(250, 150), nullptr);
    // Scrolled and zoomed: points are surface pixels.
    k->SetHidden(false);
    panel.SetZoom(200);
    panel.SetClientSize(100, 100);
    panel.SetScrollPosition(300, 200);
    // The scroll position is not added: (500,300) at 200 percent is (250,150) in units, on the
    // line. Adding it would give (400,250) in units, where only the group lies.
    EXPECT_EQ(panel.ObjectAt(500, 300), k);
    EXPECT_EQ(panel.ObjectAt(300, 300), a);
}

// The plain walk the hit index must agree with.
static TDGObject* walkObjectAt(const TDGPanel& panel, int x, int y)
{
    // Going backwards meets the object painted last, and so on top, first. Ordinary controls come
    // before visible connectors, and background controls are tried last.
    for (int i = panel.ControlCount(); i-- > 0;)
        if (!panel.GetControl(i)->Background && panel.GetControl(i)->ContainsPoint(x, y))
            return panel.GetControl(i);
    for (int i = panel.ConnectorCount(); i-- > 0;)
        if (!panel.GetConnector(i)->Hidden && panel.GetConnector(i)->HitTest(x, y))
            return panel.GetConnector(i);
    for (int i = panel.ControlCount(); i-- > 0;)
        if (panel.GetControl(i)->Background && panel.GetControl(i)->ContainsPoint(x, y))
            return panel.GetControl(i);
    return nullptr;
}

TEST_F(DiagramTest, HitIndexAgreesWithThePlainWalkThroughEdits)
{
    // The fixed seed repeats the same edits and probes, so a failing step can be reproduced.
    QRandomGenerator random(7);
    std::vector<TDGControl*> controls;
    for (int i = 0; i < 60; ++i) {
        controls.push_back(box(int(random.bounded(1500)), int(random.bounded(1500)), 20 + int(random.bounded(200)),
                               20 + int(random.bounded(150))));
        controls.back()->Background = i % 9 == 0;
    }
    for (int i = 0; i < 90; ++i)
        connect(controls[random.bounded(60u)], controls[random.bounded(60u)]);
    panel.SetClientSize(800, 600);
    // Each step changes where things lie through one public way, then
    // probes points all over the area (on edges too).
    for (int step = 0; step < 40; ++step) {
        // Taken from the panel rather than from controls, since case 7 deletes objects that the
        // vector still points to.
        TDGControl* c = panel.GetControl(int(random.bounded(quint32(panel.ControlCount()))));
        switch (step % 8) {
        case 0: c->SetBounds(int(random.bounded(1500)), int(random.bounded(1500)), c->Width, c->Height); break;
        case 1: c->MoveBy(int(random.bounded(200)) - 100, int(random.bounded(200)) - 100); break;
        case 2: panel.GetConnector(int(random.bounded(quint32(panel.ConnectorCount()))))->SetHidden(step % 3 != 0); break;
        case 3: panel.MoveControlInOrder(c, step % 2 == 0); break;
        case 4: panel.SetZoom(step % 3 == 0 ? 100 : 50 + int(random.bounded(100))); break;
        case 5: panel.SetScrollPosition(int(random.bounded(400)), int(random.bounded(400))); break;
        case 6:
            panel.SelectObject(c, false);
            // Align leaves a single object where it is, so control 0 joins c.
            panel.Selection.Add(panel.GetControl(0));
            panel.Selection.Align(int(random.bounded(4)), int(random.bounded(4)));
            break;
        case 7:
            if (panel.ControlCount() > 20)
                c->Delete();
            else
                connect(box(int(random.bounded(1500)), int(random.bounded(1500)), 50, 50), c);
            break;
        }
        for (int probe = 0; probe < 400; ++probe) {
            const int x = int(random.bounded(2000)) - 50;
            const int y = int(random.bounded(2000)) - 50;
            ASSERT_EQ(panel.ObjectAt(x, y), walkObjectAt(panel, x, y)) << "step " << step << " at " << x << "," << y;
        }
        for (int i = 0; i < panel.ControlCount(); ++i) {
            // Two corners and the column just past the right edge show a disagreement of a single
            // pixel.
            const TRect r = panel.GetControl(i)->GetZoomedBounds();
            for (const TPoint p : {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Right + 1, r.Top}})
                ASSERT_EQ(panel.ObjectAt(p.X, p.Y), walkObjectAt(panel, p.X, p.Y)) << "step " << step;
        }
    }
}

TEST_F(DiagramTest, LookUpByIDPrefersControlsAndFollowsDeletes)
{
    TDGControl* a = box(100, 100, 100, 100, QStringLiteral("X"));
    TDGControl* b = box(400, 100, 100, 100, QStringLiteral("Y"));
    TDGConnector* k = connect(a, b, QStringLiteral("X"));
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("X")), a);
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("Y")), b);
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("Z")), nullptr);
    int deleted = 0;
    panel.OnObjectDelete = [&](TDGObject*) { ++deleted; };
    a->Delete();
    // Deleting a raises one event and leaves its connector in place, which then answers to the
    // shared ID.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("X")), k);
    b->ModelObject()->ID = QStringLiteral("Y2");
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("Y2")), nullptr);   // told nothing yet
    // An ID written straight into the model is not noticed; this call makes the panel look at the
    // IDs again.
    panel.ObjectIDsChanged();
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("Y2")), b);
}

TEST_F(DiagramTest, LookUpByIDKeepsUpWithManyDeletesAndSharedIDs)
{
    // Two controls of one ID: the first is found, the second once it goes.
    TDGControl* first = box(100, 100, 100, 100, QStringLiteral("S"));
    TDGControl* second = box(300, 100, 100, 100, QStringLiteral("S"));
    std::vector<TDGControl*> others;
    for (int i = 0; i < 6; ++i)
        others.push_back(box(100 + i * 150, 400, 100, 100, QStringLiteral("O%1").arg(i)));
    TDGConnector* k = connect(others[0], others[1], QStringLiteral("K"));
    ASSERT_EQ(panel.FindObjectByID(QStringLiteral("S")), first);
    first->Delete();
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("S")), second);
    // Deleting one after another, each look-up in between.
    for (int i = 5; i >= 2; --i) {
        others[size_t(i)]->Delete();
        EXPECT_EQ(panel.FindObjectByID(QStringLiteral("O%1").arg(i)), nullptr);
        for (int j = 0; j < i; ++j)
            EXPECT_EQ(panel.FindObjectByID(QStringLiteral("O%1").arg(j)), others[size_t(j)]);
        EXPECT_EQ(panel.FindObjectByID(QStringLiteral("K")), k);
    }
    k->Delete();
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("K")), nullptr);
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("O0")), others[0]);
    second->Delete();
    EXPECT_EQ(panel.FindObjectByID(QStringLiteral("S")), nullptr);
}

TEST_F(DiagramTest, ExtentsAndCells)
{
    TDGControl* a = box(100, 100, 200, 100);   // right 300
    TDGConnector* k = panel.CreateObject<TDGConnector>();
    k->Points = {TDGPoint{250, 50}, TDGPoint{302, 50}};
    // The connector reaches furthest, to 302, and the control's shadow is not counted. Once the
    // connector ends at 298 the control is furthest and its shadow is added: 300 + 4 = 304.
    EXPECT_EQ(panel.GetObjectsRight(false, true), 302);
    k->Points[1].X = 298;
    EXPECT_EQ(panel.GetObjectsRight(false, true), 304);
    EXPECT_EQ(panel.GetObjectsTop(false), 50);
    EXPECT_EQ(panel.GetObjectsLeft(false), 100);
    // SetDiagramWidth below the used area is ignored.
    panel.SetDiagramWidth(303);
    // The used area ends at 304, so 303 leaves the width at 4000, while 304 itself just fits.
    EXPECT_EQ(panel.DiagramWidth, 4000);
    panel.SetDiagramWidth(304);
    EXPECT_EQ(panel.DiagramWidth, 304);
    k->Delete();

    // A connector spans every cell between its ends' corner cells.
    panel.ClearObjects();
    a = box(10, 10, 50, 50);
    TDGControl* b = box(250, 120, 20, 20);
    connect(a, b);
    TDGCellList cells;
    // With cells of 100, a lies in 0,0 and b in column 2, row 1; the connector adds the other four
    // cells of that block.
    panel.GetUsedCells(cells, 100, 100, false);
    EXPECT_EQ(QStringList(cells.begin(), cells.end()).join(QLatin1Char(' ')), QStringLiteral("0,0 0,1 1,0 1,1 2,0 2,1"));
}

TEST_F(DiagramTest, ZoomAndScrollRanges)
{
    TRecordingHost host;
    panel.SetHost(&host);
    panel.DiagramWidth = 13600;
    panel.SetZoom(150);
    // 13600 * 150 / 100 = 20400. The increment is 10 scaled the same way: 15 here and 1 at 10
    // percent.
    EXPECT_EQ(host.HRange, 20400);
    EXPECT_EQ(host.Increment, 15);
    // Both values are refused, not moved to the nearest limit, so the zoom stays at 150.
    panel.SetZoom(5);
    panel.SetZoom(250);
    EXPECT_EQ(panel.Zoom(), 150);
    panel.SetZoom(10);
    EXPECT_EQ(host.Increment, 1);
    // Cleared to show that the next call writes it again: 13600 * 10 / 100 = 1360.
    host.HRange = 0;
    panel.SetZoom(10);   // the same zoom still recomputes the ranges
    EXPECT_EQ(host.HRange, 1360);
    // The host is local and goes away before the panel, so it is detached first.
    panel.SetHost(nullptr);
}

TEST_F(DiagramTest, UpdateBracketRecomputesEachObjectOnce)
{
    struct TCounting : TBoxControl {
        using TBoxControl::TBoxControl;
        int recomputed = 0;
        void Changed() override
        {
            // Calls made while the control is not Ready are passed on but not counted.
            if (Ready)
                ++recomputed;
            TBoxControl::Changed();
        }
    };
    auto* c = panel.CreateObject<TCounting>();
    panel.BeginUpdate();
    c->SetPen(TPen{psSolid, 3, pmCopy, 0});
    c->SetFont(TFont{});
    c->SetPen(TPen{psSolid, 4, pmCopy, 0});
    EXPECT_EQ(c->recomputed, 0);
    // Three setter calls, two of them on the pen, end in one recomputation when the bracket
    // closes.
    panel.EndUpdate();
    EXPECT_EQ(c->recomputed, 1);
}

TEST_F(DiagramTest, MovingClampsToTheAreaAndSnaps)
{
    TDGControl* a = box(100, 100, 100, 100);
    panel.SetZoom(200);
    // MoveBy takes surface pixels, so 10 at 200 percent is 5 units. The next move, -500 units,
    // stops at the left edge.
    a->MoveBy(10, 0);
    EXPECT_EQ(a->Left, 105);
    a->MoveBy(-1000, 0);
    EXPECT_EQ(a->Left, 0);
    panel.SetZoom(100);
    panel.ShowGrid = true;
    panel.SetGridSize(8);
    a->SetBounds(10, 100, 100, 100);
    // Snapping goes down to the lower grid line: 13 becomes 8 although 16 is nearer.
    a->MoveBy(3, 0);   // ends at 13, snapped to 8
    EXPECT_EQ(a->Left, 8);
    panel.ShowGrid = false;
    a->MoveBy(100000, 0);
    EXPECT_EQ(a->Left, panel.DiagramWidth - a->Width);
}
