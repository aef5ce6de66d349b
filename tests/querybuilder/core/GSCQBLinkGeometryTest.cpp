// Where a link lies between two table windows, its drawn points and the
// band in which it takes the mouse.
#include "querybuilder/core/GSCQBLinkGeometry.h"

#include <gtest/gtest.h>

// Checks link drawing in the order a link is built: first the rectangle and orientation between
// two table windows, then the four points inside that rectangle, then the band around the middle
// segment that takes the mouse, and last the height at which a field's end of the link sits. The
// placement result is the input of the point function, and the points are the input of the band,
// so a change in one stage shifts what the next receives. Orientation and vertical order together
// select which way the points run.
TEST(GSCQBLinkGeometryTest, Placement)
{
    struct Case {
        const char* what;
        QRect t1;
        QRect t2;
        bool self;
        int y1;
        int y2;
        QRect bounds;
        int orientation;
        int order;
    };
    // The right edge here is x + width, 10 + 127 = 137, which is one more than QRect::right()
    // returns.
    const QRect left(10, 10, 127, 163); // right edge 137
    // Bounds reach 7 pixels above the upper end and 7 below the lower one: ends at 40 and 80 give
    // y 33 and height 40 + 14 = 54. Tables apart are joined edge to edge, 300 - 137 = 163 wide.
    // Overlapping ones are joined on the right, from the nearer right edge to 15 past the further
    // one: 147 + 15 - 137 = 25. The order is 1 when the first end is higher, and 2 otherwise,
    // equal heights included.
    const Case cases[] = {
        {"far to the right", left, QRect(300, 50, 127, 163), false, 40, 80, QRect(137, 33, 163, 54), 1, 1},
        {"far to the left", QRect(300, 50, 127, 163), left, false, 80, 40, QRect(137, 33, 163, 54), 4, 2},
        {"just within 15 pixels overlaps", left, QRect(152, 10, 127, 163), false, 40, 40,
         QRect(137, 33, 279 + 15 - 137, 14), 2, 2},
        {"under it, right edge further", left, QRect(20, 200, 127, 163), false, 40, 230, QRect(137, 33, 25, 204), 2,
         1},
        {"under it, right edge nearer", QRect(20, 200, 127, 163), left, false, 230, 40, QRect(137, 33, 25, 204), 3,
         2},
        {"same left edge, same width", left, QRect(10, 300, 127, 163), false, 40, 320, QRect(137, 33, 15, 294), 3, 1},
        {"self link", left, left, true, 40, 60, QRect(137, 33, 15, 34), 0, 1},
    };
    for (const Case& c : cases) {
        const TGSCQBLinkPlacement p = GSCQBPlaceLink(c.t1, c.t2, c.self, c.y1, c.y2);
        EXPECT_EQ(p.Bounds, c.bounds) << c.what;
        EXPECT_EQ(p.Orientation, c.orientation) << c.what;
        EXPECT_EQ(p.VerticalOrder, c.order) << c.what;
        EXPECT_EQ(p.Self, c.self) << c.what;
    }
}

TEST(GSCQBLinkGeometryTest, PointsOfEveryCase)
{
    struct Case {
        int orientation;
        int order;
        bool self;
        int w;
        std::array<QPoint, 4> points;
    };
    // Subtracting the 7 pixel margin at both ends leaves the link ends at y 7 and 50 - 7 = 43.
    const int h = 50;
    // Points run from the upper end to the lower one, so swapping the tables and the order
    // together gives the same line: 1/1 equals 4/2. On overlapping tables a width of 27 still
    // gives a bracket with one vertical line, while 28 gives a slanted middle: its nearer end
    // starts at 28 - 15 = 13 and turns at 28 - 5 = 23.
    const Case cases[] = {
        {0, 1, true, 15, {QPoint(0, 7), QPoint(10, 7), QPoint(10, 43), QPoint(0, 43)}},
        {1, 1, false, 100, {QPoint(0, 7), QPoint(15, 7), QPoint(85, 43), QPoint(100, 43)}},
        {4, 2, false, 100, {QPoint(0, 7), QPoint(15, 7), QPoint(85, 43), QPoint(100, 43)}},
        {4, 1, false, 100, {QPoint(100, 7), QPoint(85, 7), QPoint(15, 43), QPoint(0, 43)}},
        {1, 2, false, 100, {QPoint(100, 7), QPoint(85, 7), QPoint(15, 43), QPoint(0, 43)}},
        {2, 1, false, 20, {QPoint(0, 7), QPoint(8, 7), QPoint(8, 43), QPoint(0, 43)}},
        {3, 2, false, 27, {QPoint(0, 7), QPoint(15, 7), QPoint(15, 43), QPoint(0, 43)}},
        {2, 1, false, 40, {QPoint(0, 7), QPoint(15, 7), QPoint(35, 43), QPoint(25, 43)}},
        {3, 2, false, 40, {QPoint(0, 7), QPoint(15, 7), QPoint(35, 43), QPoint(25, 43)}},
        {3, 1, false, 40, {QPoint(25, 7), QPoint(35, 7), QPoint(15, 43), QPoint(0, 43)}},
        {2, 2, false, 28, {QPoint(13, 7), QPoint(23, 7), QPoint(15, 43), QPoint(0, 43)}},
    };
    for (const Case& c : cases) {
        TGSCQBLinkPlacement p;
        p.Bounds = QRect(0, 0, c.w, h);
        p.Orientation = c.orientation;
        p.VerticalOrder = c.order;
        p.Self = c.self;
        EXPECT_EQ(GSCQBLinkPoints(p), c.points) << c.orientation << "/" << c.order << " w " << c.w;
    }
}

TEST(GSCQBLinkGeometryTest, HitBandAboutTheMiddleSegment)
{
    const std::array<QPoint, 4> pt = {QPoint(0, 7), QPoint(15, 7), QPoint(85, 43), QPoint(100, 43)};
    const QPolygon band = GSCQBLinkHitBand(pt);
    // Each end of the middle segment is moved by (+5, -5) and (-5, +5): (15, 7) gives (20, 2) and
    // (10, 12), and (85, 43) gives (80, 48) and (90, 38).
    EXPECT_EQ(band, QPolygon({QPoint(20, 2), QPoint(10, 12), QPoint(80, 48), QPoint(90, 38)}));
    EXPECT_TRUE(GSCQBLinkHit(band, QPoint(50, 25)));  // on the middle segment
    EXPECT_TRUE(GSCQBLinkHit(band, QPoint(52, 23)));  // near it
    EXPECT_FALSE(GSCQBLinkHit(band, QPoint(2, 7)));   // on the first segment
    // At x 80 the upper edge of the band lies near y 33, so y 10 is well above it.
    EXPECT_FALSE(GSCQBLinkHit(band, QPoint(80, 10))); // inside the rectangle only
    EXPECT_TRUE(GSCQBLinkHit(GSCQBInitialHitBand(), QPoint(7, 7)));
    EXPECT_FALSE(GSCQBLinkHit(GSCQBInitialHitBand(), QPoint(40, 40)));
}

TEST(GSCQBLinkGeometryTest, FieldPositionFollowsTheVisibleList)
{
    const QRect table(100, 200, 127, 163);
    struct Case {
        int index;
        int topIndex;
        int y;
    };
    // listTop 18, entry height 13: entry 0 at 18 + 6 + 1 = 25.
    const Case cases[] = {
        {0, 0, 200 + 25},          {3, 0, 200 + 25 + 39},
        {50, 0, 200 + 163 - 10},   // below the visible part: 10 above the bottom
        {12, 10, 200 + 25 + 26},   // scrolled list
        {2, 10, 200 + 25},         // scrolled out at the top
    };
    // The result includes the table's top of 200. Entry 3 lies 3 * 13 = 39 below the first; entry
    // 12 with 10 scrolled away counts as the third visible one, 2 * 13 = 26 below.
    for (const Case& c : cases)
        EXPECT_EQ(GSCQBFieldY(table, 18, 13, c.index, c.topIndex), c.y) << c.index << "/" << c.topIndex;
}
