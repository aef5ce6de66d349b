/*
 * Pins down the rounding and edge rules of the geometry helpers with exact integers. Zooming takes
 * a percentage and edits its argument in place; midpoints are returned and round differently, and
 * hit testing counts the right and bottom edges as inside.
 */
#include <gtest/gtest.h>

#include "foundation/gfx/Geometry.h"

TEST(Geometry, ZoomRoundsHalvesAwayFromZero)
{
    TRect r{10, 10, 21, 21};
    ZoomRect(r, 150);
    EXPECT_EQ(r, (TRect{15, 15, 32, 32}));
    TRect same{3, 5, 7, 9};
    ZoomRect(same, 100);
    EXPECT_EQ(same, (TRect{3, 5, 7, 9}));
    // -3 at 50 percent is -1.5 and becomes -2, the mirror of 3 becoming 2.
    TRect neg{3, 5, -3, -5};
    ZoomRect(neg, 50);
    EXPECT_EQ(neg, (TRect{2, 3, -2, -3}));
    TFont f;
    f.Size = 9;
    ZoomFont(f, 50);
    EXPECT_EQ(f.Size, 5);
    TPen p;
    p.Width = 3;
    ZoomPen(p, 150);
    EXPECT_EQ(p.Width, 5);
}

TEST(Geometry, MidPointRoundsHalvesToEven)
{
    EXPECT_EQ(MidPoint(0, 0, 1, 3), (TPoint{0, 2}));
    EXPECT_EQ(MidPoint(4, 4, 1, 1), (TPoint{3, 3}));   // 1 + round(1.5)
    EXPECT_EQ(MidPoint(0, 0, 5, 10), (TPoint{2, 5}));  // round(2.5) = 2
}

TEST(Geometry, RectangleHelpers)
{
    // The spare height 21 - 6 = 15 is halved to 7, the fraction dropped, so the top is 20 + 7 =
    // 27.
    EXPECT_EQ(CenterInRect(TRect{10, 20, 31, 41}, 5, 6), (TPoint{18, 27}));
    EXPECT_TRUE(PointInRect(10, 20, TRect{10, 20, 30, 40}));
    EXPECT_TRUE(PointInRect(30, 40, TRect{10, 20, 30, 40}));
    EXPECT_FALSE(PointInRect(31, 40, TRect{10, 20, 30, 40}));
    EXPECT_EQ(NormalizeRect(TRect{30, 40, 10, 20}), (TRect{10, 20, 30, 40}));
    // A gap of 9 counts as near, a gap of 10 does not.
    EXPECT_TRUE(RectsNear(TRect{0, 0, 10, 10}, TRect{19, 0, 30, 10}));
    EXPECT_FALSE(RectsNear(TRect{0, 0, 10, 10}, TRect{20, 0, 30, 10}));
    EXPECT_TRUE(RectsNear(TRect{0, 0, 10, 10}, TRect{2, 2, 3, 3}));
}

TEST(Geometry, PenWidthAndInset)
{
    // A pen of width 3 insets by 3 at the left and top but by 4 at the right and bottom; width 5
    // and a clear pen leave the rectangle alone.
    const TRect r{0, 0, 100, 50};
    const struct {
        int width;
        TPenStyle style;
        TRect expected;
    } cases[] = {
        {1, psSolid, {1, 1, 99, 49}},  {2, psSolid, {2, 2, 98, 48}}, {3, psSolid, {3, 3, 96, 46}},
        {4, psDash, {5, 5, 95, 45}},   {5, psSolid, {0, 0, 100, 50}}, {1, psClear, {0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        TPen p;
        p.Width = c.width;
        p.Style = c.style;
        EXPECT_EQ(InsetRectForPen(r, p), c.expected) << c.width;
        EXPECT_EQ(GetPenWidth(p), c.style == psClear ? 0 : c.width);
    }
}

TEST(Geometry, PlacementNeverNegative)
{
    EXPECT_EQ(CenterFormPosition(TRect{0, 0, 1000, 800}, 400, 200), (TPoint{300, 300}));
    // Centring would put the left at (300 - 400) / 2 = -50, which is raised to 0.
    EXPECT_EQ(CenterFormPosition(TRect{0, 0, 300, 100}, 400, 200), (TPoint{0, 0}));
    EXPECT_EQ(CenterHorizontallyLeft(100, 40), 30);
    EXPECT_EQ(CenterHorizontallyLeft(30, 40), 0);
}
