/*
 * Checks the arithmetic and geometry of connector routes. After the two rounding rules, a table of
 * boxes is connected, in some rows edited, and the points and end sides are compared. Edits either
 * write Points and call Changed, which applies the routing rules again, or call HitTestSegment and
 * then DragSegment. The other tests cover end symbols, straightening, spreading along a side and
 * deleting an end.
 */
#include "DiagramFixture.h"

#include "diagram/core/DGMath.h"
#include "foundation/gfx/Geometry.h"

TEST(DiagramRounding, MultiplyDivideHalvesAwayFromZeroRoundHalvesToEven)
{
    struct Case {
        int a, b, c, mulDiv;
    };
    // 25 * 10 / 100 = 2.5 gives 3 and -2.5 gives -3, so ties move away from zero; 4 * 10 / 100 =
    // 0.4 still drops to 0.
    const Case cases[] = {{5, 50, 100, 3},   {-5, 50, 100, -3}, {15, 10, 100, 2}, {25, 10, 100, 3},
                          {-15, 10, 100, -2}, {1, 150, 100, 2},  {3, 50, 100, 2},  {7, 50, 100, 4},
                          {4, 10, 100, 0},    {10, 100, 150, 7}, {10, 100, 50, 20}, {13600, 150, 100, 20400}};
    for (const Case& c : cases)
        EXPECT_EQ(DGMulDiv(c.a, c.b, c.c), c.mulDiv) << c.a << "*" << c.b << "/" << c.c;
    // Ties go to the even neighbour here: 2.5 gives 2 where DGMulDiv gives 3, but 3.5 gives 4 with
    // both.
    const std::pair<double, int> rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}};
    for (const auto& [v, r] : rounds)
        EXPECT_EQ(DGRound(v), r) << v;
    // The mid point of two centres rounds its half distance to even.
    EXPECT_EQ(MidPoint(0, 0, 5, 7), (TPoint{2, 4}));
    // Surface pixels back to diagram units with the same rule.
    EXPECT_EQ(DGUnscale(10, 200), 5);
    // -3 * 100 / 200 = -1.5 goes to -2; plain integer division would give -1.
    EXPECT_EQ(DGUnscale(-3, 200), -2);
}

namespace {

enum class Act { None, DragMiddleTo150, NegativeMiddle, MiddleAt205, MiddleAt250, DragLoopOverControl };

struct RouteCase {
    const char* name;
    TRect from;   // left, top, width, height
    TRect to;     // ignored for a loop (from used twice)
    bool loop;
    int routing;
    Act act;
    const char* points;
    int fromSide;
    int toSide;
};

} // namespace

TEST_F(DiagramTest, RoutesAsTheRulesSay)
{
    // Between a right edge of 200 and a left edge of 400 the bend is at 300. Both bends are kept
    // even when they coincide, so Points[1] and Points[2] exist for the edits below. Automatic
    // routes end just outside the box (200 and 399), left-right and top-bottom routes on its
    // outermost pixel (199 and 300).
    const RouteCase cases[] = {
        {"side by side: middle halfway between the facing edges", {100, 100, 100, 100}, {400, 100, 100, 100}, false,
         drtAutoRouting, Act::None, "(200,150) (300,150) (300,150) (399,150)", dsRight, dsLeft},
        {"one above the other: vertical, horizontal, vertical", {100, 100, 100, 100}, {100, 400, 100, 100}, false,
         drtAutoRouting, Act::None, "(150,200) (150,300) (150,300) (150,399)", dsBottom, dsTop},
        {"to the left and up", {400, 400, 100, 100}, {100, 100, 100, 100}, false, drtAutoRouting, Act::None,
         "(450,399) (450,300) (150,300) (150,200)", dsTop, dsBottom},
        {"bend kept when both end segments are longer than 10", {100, 100, 100, 100}, {400, 100, 100, 100}, false,
         drtAutoRouting, Act::MiddleAt250, "(200,150) (250,150) (250,150) (399,150)", dsRight, dsLeft},
        {"an end segment of 5 re-centres the bend", {100, 100, 100, 100}, {400, 100, 100, 100}, false,
         drtAutoRouting, Act::MiddleAt205, "(200,150) (300,150) (300,150) (399,150)", dsRight, dsLeft},
        {"left-right: new route bends halfway", {100, 100, 100, 100}, {300, 300, 100, 100}, false, drtLeftRight,
         Act::None, "(199,150) (250,150) (250,350) (300,350)", dsRight, dsLeft},
        {"left-right: middle dragged over the start control goes 20 left of it", {100, 100, 100, 100},
         {300, 300, 100, 100}, false, drtLeftRight, Act::DragMiddleTo150, "(100,150) (80,150) (80,350) (300,350)",
         dsLeft, dsLeft},
        {"left-right: controls 30 apart, negative middle goes to the larger right edge + 19", {100, 100, 100, 100},
         {230, 300, 100, 100}, false, drtLeftRight, Act::NegativeMiddle, "(199,150) (349,150) (349,350) (329,350)",
         dsRight, dsRight},
        {"top-bottom: controls side by side bend 20 above the topmost", {100, 100, 100, 100}, {400, 100, 100, 100},
         false, drtTopBottom, Act::None, "(150,100) (150,80) (450,80) (450,100)", dsTop, dsTop},
        {"loop on one control", {100, 100, 200, 100}, {}, true, drtAutoRouting, Act::None,
         "(200,99) (200,60) (340,60) (340,150) (300,150)", dsTop, dsRight},
        {"loop dragged over its control goes 20 left and enters the left side", {100, 100, 200, 100}, {}, true,
         drtAutoRouting, Act::DragLoopOverControl, "(200,99) (200,60) (80,60) (80,150) (99,150)", dsTop, dsLeft},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        panel.ClearObjects();
        TDGControl* f = box(c.from.Left, c.from.Top, c.from.Right, c.from.Bottom);
        TDGControl* t = c.loop ? f : box(c.to.Left, c.to.Top, c.to.Right, c.to.Bottom);
        TDGConnector* k = connect(f, t);
        if (c.routing != drtAutoRouting)
            k->SetRouting(c.routing);
        switch (c.act) {
        case Act::None:
            break;
        case Act::MiddleAt250:
        case Act::MiddleAt205:
            // Both bends move together to keep the middle segment vertical. At 250 the end
            // segments are 50 and 149 long and the bend stays; at 205 the first is only 5, so
            // Changed returns it to 300.
            k->Points[1].X = k->Points[2].X = c.act == Act::MiddleAt250 ? 250 : 205;
            k->Changed();
            break;
        case Act::DragMiddleTo150:
            // The point lies on the vertical middle segment. DragSegment works on what this hit
            // test stored, so the assertion ends the test if the grab missed.
            k->HitTestSegment(250, 250);
            ASSERT_EQ(k->SegmentKind, 2);
            k->DragSegment(150, 250);
            break;
        case Act::NegativeMiddle:
            // The larger right edge is 230 + 100 = 330, so the middle lands at 349.
            k->Points[1].X = k->Points[2].X = -10;
            k->Changed();
            break;
        case Act::DragLoopOverControl:
            // Grabs the third segment, from (340,60) to (340,150). Dropping it at x = 200 lands
            // inside the control, so it goes to 100 - 20 = 80.
            k->HitTestSegment(340, 100);
            ASSERT_EQ(k->SegmentKind, 2);
            ASSERT_EQ(k->DragPoint, 3);
            k->DragSegment(200, 100);
            break;
        }
        EXPECT_EQ(PointsText(k), QString::fromLatin1(c.points));
        EXPECT_EQ(k->FromSide, c.fromSide);
        EXPECT_EQ(k->ToSide, c.toSide);
    }
}

TEST_F(DiagramTest, EndSymbolAndSymbolTextPlaces)
{
    TDGControl* f = box(100, 100, 100, 100);
    TDGControl* t = box(400, 100, 100, 100);
    TDGConnector* k = connect(f, t);
    k->SymbolText = QStringLiteral("P");
    k->Changed();
    // Symbols: 22 along the line, 14 across, from the end point outwards.
    EXPECT_EQ(k->FromSymbolRect, (TRect{200, 143, 222, 157}));
    // The end point is (399,150): 399 - 22 = 377 along the line, and 150 - 7 to 150 + 7 across.
    EXPECT_EQ(k->ToSymbolRect, (TRect{377, 143, 399, 157}));
    // The line arrives from the left: the text sits left of the end, 4 below the line.
    const TSize s = panel.GetTextExtent(k->Font, QStringLiteral("P"));
    EXPECT_EQ(k->SymbolTextRect, (TRect{399 - s.cx - 8, 154, 391, 154 + s.cy}));
}

TEST_F(DiagramTest, StraightenUsesTheCommonBandOrLeavesTheRoute)
{
    TDGControl* f = box(100, 100, 100, 100);
    TDGControl* t = box(400, 150, 100, 100);
    TDGConnector* k = connect(f, t);
    // The boxes share the band from 150 to 200, whose middle is 175. That is 75 of 100 down the
    // first box and 25 down the second, stored in ten-thousandths.
    k->Straighten();
    EXPECT_EQ(PointsText(k), QStringLiteral("(200,175) (300,175) (300,175) (399,175)"));
    EXPECT_EQ(k->FromRelativeY, 7500);
    EXPECT_EQ(k->ToRelativeY, 2500);
    k->Changed();   // the relative values keep the line straight
    EXPECT_EQ(PointsText(k), QStringLiteral("(200,175) (300,175) (300,175) (399,175)"));

    // Left-right between controls that share no vertical band: unchanged.
    TDGControl* a = box(100, 1000, 100, 100);
    TDGControl* b = box(400, 1400, 100, 100);
    TDGConnector* lr = connect(a, b);
    lr->SetRouting(drtLeftRight);
    const QString before = PointsText(lr);
    lr->Straighten();
    EXPECT_EQ(PointsText(lr), before);
    EXPECT_EQ(lr->Routing, drtLeftRight);
}

TEST(DiagramConnectorEnds, FreePositionsAndSpreading)
{
    // The result is the middle of the widest gap on a side of length 10000. With 5000 taken both
    // gaps are equal and the first wins; with 4999 the second is wider, giving 7500. Unsorted
    // input is accepted: 8000, 1000 gives 4500.
    const std::pair<std::vector<int>, int> free[] = {
        {{}, 5000}, {{5000}, 2500}, {{4999}, 7500}, {{2000, 8000}, 5000}, {{1000, 2000}, 6000}, {{8000, 1000}, 4500}};
    for (const auto& [positions, expected] : free)
        EXPECT_EQ(TDGPanel::FindFreePosition(positions), expected);
}

TEST_F(DiagramTest, SpreadConnectorsOnOneSideOrderedByTheOtherEnd)
{
    struct Case {
        int count;
        std::vector<int> positions;
    };
    // One, two and four connectors sit 1000 apart around 5000. Twelve would need 11 * 1000, more
    // than the side's 10000, so they start at 1 in steps of 909 (10000 / 11).
    const Case cases[] = {{1, {5000}}, {2, {4500, 5500}}, {4, {3500, 4500, 5500, 6500}}, {12, {1, 910, 1819}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        panel.ClearObjects();
        TDGControl* centre = box(100, 1000, 100, 200);
        // Filled from the front, so it ends up top to bottom although the connectors are created
        // the other way round.
        std::vector<TDGConnector*> byTop;
        // Created bottom first: the order must come from the other ends' tops.
        for (int i = c.count - 1; i >= 0; --i)
            byTop.insert(byTop.begin(), connect(centre, box(600, 1000 + 10 * i, 50, 50)));
        for (TDGConnector* k : byTop)
            ASSERT_EQ(k->FromSide, dsRight);
        panel.SpreadConnectorsOnSide(centre, dsRight);
        for (size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(byTop[i]->FromRelativeY, c.positions[i]) << i;
    }
}

TEST_F(DiagramTest, DeletedControlLeavesNoDanglingEnd)
{
    TDGControl* f = box(100, 100, 100, 100);
    TDGControl* t = box(400, 100, 100, 100);
    TDGConnector* k = connect(f, t);
    f->Delete();
    EXPECT_EQ(k->FromControl(), nullptr);
    EXPECT_EQ(k->ToControl(), t);
    k->Changed();   // no route without both ends, and no crash
    // The connector outlives its deleted end; comparing the whole list also shows it is attached
    // to the remaining control just once.
    std::vector<TDGConnector*> attached;
    panel.GetAttachedConnectors(t, attached);
    EXPECT_EQ(attached, std::vector<TDGConnector*>{k});
}
