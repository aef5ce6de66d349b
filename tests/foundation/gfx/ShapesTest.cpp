/*
 * Checks the drawing routines for connector end symbols, gradients, frames and rectangles in two
 * ways. A TRecordingCanvas keeps drawing calls as operations with their points, rectangle, pen and
 * brush, which gives exact geometry without rendering. A TQtCanvas paints on a small white QImage
 * whose pixels are then read back through isColor and inkBox. The symbol tests share the rectangle
 * (10, 10, 50, 30), so their expected numbers can be compared with one another. Several tests also
 * look at the canvas's own pen and brush afterwards, to see what a call leaves behind.
 */
#include <gtest/gtest.h>

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "foundation/gfx/Shapes.h"

#include <QImage>
#include <QPainter>

namespace {

QImage shapesImage(int w = 80, int h = 80)
{
    QImage img(w, h, QImage::Format_RGB32);
    // QImage's constructor leaves the pixels uninitialised, so without this fill inkBox would
    // count garbage as ink.
    img.fill(Qt::white);
    return img;
}

// An exact match without tolerance, which suits pixels painted in one flat colour; the gradient
// test reads its pixels directly and allows a margin.
bool isColor(const QImage& img, int x, int y, QColor c)
{
    return img.pixelColor(x, y) == c;
}

// Bounding box of every pixel that is not white; empty when all are white.
QRect inkBox(const QImage& img)
{
    // A default QRect is null, and uniting it with another rectangle gives the other one, so the
    // first inked pixel sets the box without pulling in the origin. QRect counts inclusively:
    // right() and bottom() name the last inked pixel, one less than an exclusive TRect edge.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The canvas lives only inside this helper, so it is gone by the time the caller reads the image.
// A white brush on a white image keeps fills invisible to inkBox, which then measures the pen
// strokes alone unless a test passes another background.
void drawSymbol(QImage& img, int symbol, int side, TRect rect, int zoom = 100, int sx = 0, int sy = 0,
                TColor background = clWhite)
{
    TQtCanvas canvas(&img);
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clWhite;
    DrawConnectorEndSymbol(canvas, rect, symbol, side, sx, sy, zoom, background);
}

} // namespace

TEST(EndSymbols, UnknownSymbolsDrawNothing)
{
    // The recording shows that no drawing call is made at all, the image that no pixel changes.
    // Zero, a negative number and numbers that are too large give the same result.
    for (int symbol : {0, 6, 99, -1}) {
        TRecordingCanvas rec;
        DrawConnectorEndSymbol(rec, TRect{10, 10, 50, 30}, symbol, csRight, 0, 0, 100, clWhite);
        EXPECT_TRUE(rec.Ops.empty()) << symbol;
        QImage img = shapesImage();
        drawSymbol(img, symbol, csRight, TRect{10, 10, 50, 30});
        EXPECT_TRUE(inkBox(img).isEmpty()) << symbol;
    }
}

TEST(EndSymbols, ForkLinesPerSide)
{
    // Both prongs start at the apex, which lies seven pixels inside the edge named by the side: 50
    // - 7 = 43 for the right, 10 + 7 = 17 for the left. They run to the two corners of the
    // opposite edge, and the order of the two lines is part of the expectation.
    const struct {
        int side;
        TRect rect;
        std::vector<TPoint> lines; // from, to, from, to
    } cases[] = {
        {csRight, {10, 10, 50, 30}, {{43, 20}, {10, 30}, {43, 20}, {10, 10}}},
        {csLeft, {10, 10, 50, 30}, {{17, 20}, {50, 30}, {17, 20}, {50, 10}}},
        {csBottom, {10, 10, 50, 30}, {{30, 23}, {10, 10}, {30, 23}, {50, 10}}},
        {csTop, {10, 10, 50, 30}, {{30, 17}, {10, 30}, {30, 17}, {50, 30}}},
    };
    for (const auto& c : cases) {
        TRecordingCanvas rec;
        DrawConnectorEndSymbol(rec, c.rect, cesFork, c.side, 0, 0, 100, clWhite);
        // Stops the test when the count is wrong, because the lines below index into Ops.
        ASSERT_EQ(rec.Ops.size(), 2u) << c.side;
        EXPECT_EQ(rec.Ops[0].Points, (std::vector<TPoint>{c.lines[0], c.lines[1]})) << c.side;
        EXPECT_EQ(rec.Ops[1].Points, (std::vector<TPoint>{c.lines[2], c.lines[3]})) << c.side;
    }
}

TEST(EndSymbols, BarRendersAtTheShortenedEdgeWithZoomAndScroll)
{
    QImage img = shapesImage(120, 120);
    drawSymbol(img, cesBar, csRight, TRect{10, 10, 50, 30});
    QRect ink = inkBox(img);
    // Left and right are the same column, so the bar is one pixel wide, at 50 - 7 = 43.
    EXPECT_EQ(ink.left(), 43);
    EXPECT_EQ(ink.right(), 43);
    EXPECT_EQ(ink.top(), 10);
    EXPECT_TRUE(isColor(img, 43, 20, Qt::black));

    img = shapesImage(120, 120);
    // Zoom 200: the bar's rectangle becomes (20, 20, 86, 60), scrolled by (5, 4).
    drawSymbol(img, cesBar, csRight, TRect{10, 10, 50, 30}, 200, 5, 4);
    ink = inkBox(img);
    // The edge 43 doubles to 86 and the scroll takes off 5, giving 81; the top 10 doubles to 20
    // and loses 4, giving 16. Zoom comes before scroll: the other order would give (43 - 5) * 2 =
    // 76.
    EXPECT_EQ(ink.left(), 81);
    EXPECT_EQ(ink.right(), 81);
    EXPECT_EQ(ink.top(), 16);

    img = shapesImage(120, 120);
    drawSymbol(img, cesBar, csBottom, TRect{10, 10, 50, 30});
    ink = inkBox(img);
    // On the bottom side the bar lies flat at 30 - 7 = 23 and starts at the rectangle's left edge.
    EXPECT_EQ(ink.top(), 23);
    EXPECT_EQ(ink.bottom(), 23);
    EXPECT_EQ(ink.left(), 10);
}

TEST(EndSymbols, ForkRendersInsideItsBox)
{
    QImage img = shapesImage();
    drawSymbol(img, cesFork, csRight, TRect{10, 10, 50, 30});
    const QRect ink = inkBox(img);
    EXPECT_EQ(ink.left(), 10);
    EXPECT_LE(ink.right(), 43);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.bottom(), 30);
    EXPECT_TRUE(isColor(img, 43, 20, Qt::black)); // the apex
    // At x = 30 the prongs have spread to about y = 16 and y = 24, so the middle line stays
    // unpainted.
    EXPECT_TRUE(isColor(img, 30, 20, Qt::white)); // between the prongs
}

TEST(EndSymbols, CirclesAndTheirBrushes)
{
    {
        TRecordingCanvas rec;
        // Halves round up: 25 * 1.5 = 37.5 becomes 38 and 39 * 1.5 = 58.5 becomes 59. The scroll
        // is taken off the rounded corners, so 38 - 2 = 36 and 20 - 3 = 17.
        DrawConnectorEndSymbol(rec, TRect{10, 10, 50, 30}, cesOpenCircle, csRight, 2, 3, 150, clWhite);
        ASSERT_EQ(rec.Ops.size(), 1u);
        EXPECT_EQ(rec.Ops[0].Kind, TCanvasOpKind::Ellipse);
        // (25, 13, 39, 27) zoomed to (38, 20, 59, 41), scrolled by (2, 3).
        EXPECT_EQ(rec.Ops[0].Rect, (TRect{36, 17, 57, 38}));
    }
    // Open circle: filled with the brush colour, outline in the pen; brush restored.
    QImage img = shapesImage();
    {
        TQtCanvas canvas(&img);
        canvas.Pen.Color = clRed;
        // The style is clear on entry and the circle still comes out yellow, so the routine has to
        // make the brush solid for the fill and then put the clear style back.
        canvas.Brush.Style = bsClear;
        canvas.Brush.Color = clYellow;
        DrawConnectorEndSymbol(canvas, TRect{10, 10, 50, 30}, cesOpenCircle, csRight, 0, 0, 100, clWhite);
        EXPECT_EQ(canvas.Brush.Style, bsClear);
        EXPECT_EQ(canvas.Brush.Color, clYellow);
    }
    // (32, 20) is the centre of the box (25, 13, 39, 27), (25, 20) lies on its left outline and
    // (45, 20) is beyond its right side.
    EXPECT_TRUE(isColor(img, 32, 20, Qt::yellow));
    EXPECT_TRUE(isColor(img, 25, 20, Qt::red));
    EXPECT_TRUE(isColor(img, 45, 20, Qt::white));

    // Filled circle: filled with the pen colour; the brush is left clear with its colour.
    img = shapesImage();
    {
        TQtCanvas canvas(&img);
        canvas.Pen.Color = clBlue;
        canvas.Brush.Color = clYellow;
        DrawConnectorEndSymbol(canvas, TRect{10, 10, 50, 30}, cesFilledCircle, csRight, 0, 0, 100, clWhite);
        EXPECT_EQ(canvas.Brush.Style, bsClear);
        EXPECT_EQ(canvas.Brush.Color, clYellow);
    }
    const QRect ink = inkBox(img); // box (10, 13, 35, 27)
    EXPECT_EQ(ink.left(), 10);
    // The box's right side, 35, is exclusive, so 34 is the last column that may hold ink.
    EXPECT_LE(ink.right(), 34);
    EXPECT_EQ(ink.top(), 13);
    EXPECT_TRUE(isColor(img, 22, 20, Qt::blue));
}

TEST(EndSymbols, DiamondIsFilledWithTheGivenBackground)
{
    TRecordingCanvas rec;
    rec.Brush.Color = clYellow;
    DrawConnectorEndSymbol(rec, TRect{10, 10, 50, 30}, cesDiamond, csRight, 0, 0, 100, clLime);
    ASSERT_EQ(rec.Ops.size(), 1u);
    // The corners are the edge middles of the box (10, 10, 46, 30): (10 + 46) / 2 = 28 across and
    // 20 down. The right tip ends four pixels short of the rectangle's edge.
    EXPECT_EQ(rec.Ops[0].Points, (std::vector<TPoint>{{46, 20}, {28, 30}, {10, 20}, {28, 10}}));
    // The operation holds the brush as it was during the call, so it shows the passed background
    // although the canvas's own brush is yellow again afterwards.
    EXPECT_EQ(rec.Ops[0].Brush.Color, clLime);
    EXPECT_EQ(rec.Brush.Color, clYellow);

    QImage img = shapesImage();
    drawSymbol(img, cesDiamond, csRight, TRect{10, 10, 50, 30}, 100, 0, 0, clLime);
    // clLime and Qt::green are both full green, (0, 255, 0).
    EXPECT_TRUE(isColor(img, 28, 20, Qt::green));  // the inside: the background passed in
    EXPECT_TRUE(isColor(img, 12, 12, Qt::white));  // outside the diamond
    EXPECT_TRUE(isColor(img, 46, 20, Qt::black));  // a corner, in the pen
}

TEST(ShapeFrames, GradientRunsFromLightToDarkAndPenIsRestored)
{
    TRecordingCanvas rec;
    rec.Brush.Color = RGBToColor(100, 100, 100);
    rec.Pen.Color = clRed;
    rec.Pen.Style = psDash;
    // Colour and style both differ from those the gradient draws with, so a missing restore would
    // show in the comparison with this copy.
    const TPen before = rec.Pen;
    FillGradient(rec, TRect{10, 5, 14, 9});
    ASSERT_EQ(rec.Ops.size(), 4u);
    // The brush's 100 is spread by 25 each way, from 125 towards 75, in steps of -50 / 4 = -12.5.
    // Column 1 gives 125 + ceil(-12.5) = 113 and column 3 gives 125 + ceil(-37.5) = 88.
    const int expected[] = {125, 113, 100, 88}; // 125 + ceil(-50 / 4 * x)
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(rec.Ops[x].Points, (std::vector<TPoint>{{10 + x, 5}, {10 + x, 9}}));
        EXPECT_EQ(rec.Ops[x].Pen.Color, RGBToColor(expected[x], expected[x], expected[x]));
        EXPECT_EQ(rec.Ops[x].Pen.Style, psSolid);
    }
    EXPECT_EQ(rec.Pen, before);

    TRecordingCanvas empty;
    // Left equals right, so there is no column to draw.
    FillGradient(empty, TRect{10, 5, 10, 9});
    EXPECT_TRUE(empty.Ops.empty());

    TRecordingCanvas clipped;
    FillGradientInRoundRect(clipped, TRect{0, 0, 3, 3}, 6);
    ASSERT_GE(clipped.Ops.size(), 2u);
    // The clip must come before the columns and be removed after them; left in place, it would cut
    // off whatever is drawn on the canvas next.
    EXPECT_EQ(clipped.Ops.front().Kind, TCanvasOpKind::ClipRoundRect);
    EXPECT_EQ(clipped.Ops.back().Kind, TCanvasOpKind::ClearClip);
}

TEST(ShapeFrames, FrameWithGradientRendered)
{
    QImage img = shapesImage();
    TQtCanvas canvas(&img);
    canvas.Brush.Color = RGBToColor(100, 150, 200);
    canvas.Pen.Color = clRed;
    TPen framePen;
    framePen.Color = clBlack;
    DrawShapeFrame(canvas, framePen, TRect{10, 10, 60, 40}, 0, true);
    // Painting is ended before the pixels are read, since this canvas is still in scope.
    canvas.Painter().end();
    EXPECT_EQ(canvas.Pen.Color, clRed);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    EXPECT_TRUE(isColor(img, 10, 20, Qt::black));
    // The right and bottom edges are exclusive: the frame's last column is 59 and its last row 39,
    // while column 60 stays white.
    EXPECT_TRUE(isColor(img, 59, 20, Qt::black));
    EXPECT_TRUE(isColor(img, 30, 39, Qt::black));
    EXPECT_TRUE(isColor(img, 60, 20, Qt::white));
    const QColor left = img.pixelColor(11, 20), right = img.pixelColor(58, 20);
    EXPECT_GT(left.red(), right.red());
    EXPECT_GT(left.blue(), right.blue());
    // Red starts at 100 + 25 = 125 and falls by 50 over about 50 columns, roughly one level per
    // column, so at x = 58 it is near 77.
    EXPECT_NEAR(left.red(), 125, 2);
    EXPECT_NEAR(right.red(), 77, 3);
}

TEST(ShapeFrames, ClearPenDrawsNothing)
{
    TRecordingCanvas rec;
    TPen clear;
    // The frame pen's style decides alone: even with a gradient asked for, no column is drawn.
    clear.Style = psClear;
    DrawShapeFrame(rec, clear, TRect{0, 0, 10, 10}, 4, true);
    EXPECT_TRUE(rec.Ops.empty());
}

TEST(ShapeFrames, RectShapeAdjustsForThickPensAndRestores)
{
    const struct {
        int width;
        // A pen of width 1 leaves the rectangle as it is, width 3 pulls in only the right and
        // bottom edges by one, and width 4 pulls in all four.
        TRect expected;
    } cases[] = {{1, {10, 10, 50, 40}}, {3, {10, 10, 49, 39}}, {4, {11, 11, 49, 39}}};
    for (const auto& c : cases) {
        TRecordingCanvas rec;
        rec.Pen.Width = c.width;
        rec.Brush.Color = clAqua;
        DrawRectShape(rec, TRect{10, 10, 50, 40}, 0, false);
        ASSERT_EQ(rec.Ops.size(), 1u);
        EXPECT_EQ(rec.Ops[0].Kind, TCanvasOpKind::Rectangle);
        EXPECT_EQ(rec.Ops[0].Rect, c.expected) << c.width;
        EXPECT_EQ(rec.Ops[0].Brush.Style, bsSolid);
    }
    // With a gradient: columns, then the rounded outline with a clear brush.
    TRecordingCanvas rec;
    rec.Pen.Style = psDot;
    DrawRectShape(rec, TRect{0, 0, 20, 10}, 6, true);
    const auto outline = rec.OpsOf(TCanvasOpKind::RoundRect);
    ASSERT_EQ(outline.size(), 1u);
    // A solid brush here would paint the outline's inside over the gradient.
    EXPECT_EQ(outline[0].Brush.Style, bsClear);
    EXPECT_EQ(outline[0].Pen.Style, psDot);
    // One line for each of the 20 columns. Gradient lines are solid, so the dotted pen has to be
    // back before the outline is drawn.
    EXPECT_EQ(rec.OpsOf(TCanvasOpKind::Line).size(), 20u);
    EXPECT_EQ(rec.Brush.Style, bsSolid);
    EXPECT_EQ(rec.Pen.Style, psDot);
    // A clear brush gets no gradient.
    TRecordingCanvas clearBrush;
    clearBrush.Brush.Style = bsClear;
    DrawRectShape(clearBrush, TRect{0, 0, 20, 10}, 0, true);
    EXPECT_TRUE(clearBrush.OpsOf(TCanvasOpKind::Line).empty());
    EXPECT_EQ(clearBrush.OpsOf(TCanvasOpKind::Rectangle).size(), 1u);
}

TEST(ShapeFrames, StretchBitmap)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixelColor(0, 0, Qt::red);
    src.setPixelColor(1, 0, Qt::blue);
    QImage dest;
    StretchBitmap(dest, src, 10, 4);
    ASSERT_EQ(dest.size(), QSize(10, 4));
    // Each source pixel is spread over five columns, so column 1 falls in the red half and column
    // 8 in the blue half, both away from the seam at 5.
    EXPECT_EQ(dest.pixelColor(1, 2), QColor(Qt::red));
    EXPECT_EQ(dest.pixelColor(8, 3), QColor(Qt::blue));
}
