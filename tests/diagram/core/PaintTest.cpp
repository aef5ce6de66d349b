/*
 * Checks what the diagram panel draws, and in which order, at several zoom levels. The tests lay
 * out boxes and connectors, then paint either onto a recording canvas, whose calls are compared as
 * short words or filtered by kind, or onto an image whose pixels are read back. PaintWindow gives
 * the whole picture, while PaintObjects, PaintGrid and PaintPageBreaks are called directly to look
 * at one layer.
 */
#include "DiagramFixture.h"

#include "support/TestSupport.h"
#include "diagram/core/DGMath.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/RecordingCanvas.h"

#include <QDir>
#include <QImage>

namespace {

// One word per recorded call: F<colour> for a fill, R for a rectangle, L for a line.
QStringList OpWords(const TRecordingCanvas& canvas)
{
    QStringList words;
    for (const TCanvasOp& op : canvas.Ops) {
        switch (op.Kind) {
        // The colour is padded to six lower-case hex digits, so 0x00FF00 becomes F00ff00. Hex()
        // must build the same text, or the compared lists would stop matching.
        case TCanvasOpKind::FillRect: words << QStringLiteral("F%1").arg(op.Brush.Color, 6, 16, QLatin1Char('0')); break;
        case TCanvasOpKind::Rectangle: words << QStringLiteral("R"); break;
        case TCanvasOpKind::Line: words << QStringLiteral("L"); break;
        // A call of another kind still leaves a word, so an unexpected operation fails the
        // comparison instead of going unnoticed.
        default: words << QStringLiteral("?"); break;
        }
    }
    return words;
}

QString Hex(TColor c)
{
    return QStringLiteral("F%1").arg(c, 6, 16, QLatin1Char('0'));
}

// TColor holds red in its low byte while QRgb holds it higher up, so the parts are repacked:
// 0x000080 becomes qRgb(128, 0, 0).
QRgb Rgb(TColor c)
{
    return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace

TEST_F(DiagramTest, PaintsBackgroundShadowsConnectorsControlsThenHandles)
{
    panel.SetBackgroundColor(0xEEEEEE);
    TDGControl* group = box(50, 50, 700, 400);
    group->Background = true;
    group->SetBrush(TBrush{bsSolid, 0x00FF00});
    TDGControl* a = box(100, 100, 100, 100);
    a->SetBrush(TBrush{bsSolid, 0x0000FF});
    TDGControl* b = box(400, 100, 100, 100);
    b->SetBrush(TBrush{bsSolid, 0xFF0000});
    TDGConnector* k = connect(a, b);
    panel.SelectObject(a, false);
    const QString shadow = Hex(GetShadowColor(0xEEEEEE));

    for (int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        panel.SetZoom(zoom);
        TRecordingCanvas canvas;
        panel.SetClientSize(2000, 2000);
        panel.PaintWindow(canvas, TRect{0, 0, 2000, 2000});
        const QStringList expected = {Hex(0xEEEEEE),                  // background
                                      Hex(0x00FF00), "R",             // the background control
                                      shadow, shadow, shadow,         // shadows, drawing order
                                      "L", "L", "L",                  // the connector's three segments
                                      Hex(0x0000FF), "R", Hex(0xFF0000), "R",   // the controls
                                      "F000000", "F000000", "F000000", "F000000", "F000000", "F000000",
                                      "F000000", "F000000"};          // eight handles of the selected control
        EXPECT_EQ(OpWords(canvas), expected);
        // Control bodies and pens scale; connector pens and handles do not.
        const auto rects = canvas.OpsOf(TCanvasOpKind::Rectangle);
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_EQ(rects[1].Rect, (TRect{DGScale(100, zoom), DGScale(100, zoom), DGScale(200, zoom), DGScale(200, zoom)}));
        EXPECT_EQ(rects[1].Pen.Width, DGScale(2, zoom));
        for (const TCanvasOp& line : canvas.OpsOf(TCanvasOpKind::Line))
            EXPECT_EQ(line.Pen.Width, 1);
        // The fills run background, group, three shadows, a, b, handles. Index 3 is therefore a's
        // shadow, with its left edge at 104, or at 150 + 6 = 156 when zoomed, and the last is a
        // handle.
        const auto fills = canvas.OpsOf(TCanvasOpKind::FillRect);
        EXPECT_EQ(fills.back().Rect.Width(), 5);
        EXPECT_EQ(fills.back().Rect.Height(), 5);
        // The shadow is 4 units right and down.
        EXPECT_EQ(fills[3].Rect.Left, DGScale(100, zoom) + DGScale(4, zoom));
    }
    EXPECT_EQ(k->Pen.Width, 1);
}

TEST_F(DiagramTest, ClippedPaintSkipsFarObjectsAndHiddenConnectors)
{
    TDGControl* a = box(100, 100, 100, 100);
    TDGControl* b = box(400, 100, 100, 100);
    // Lies outside the 600 x 300 clip, so it must not add a third rectangle.
    box(2000, 2000, 100, 100);
    TDGConnector* k = connect(a, b);
    TRecordingCanvas canvas;
    panel.PaintObjects(canvas, TRect{0, 0, 600, 300}, 0, 0, true, false, false, true, 100);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Rectangle).size(), 2u);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::Line).size(), 3u);
    k->SetHidden(true);
    TRecordingCanvas hidden;
    panel.PaintObjects(hidden, TRect{0, 0, 600, 300}, 0, 0, true, false, false, true, 100);
    EXPECT_TRUE(hidden.OpsOf(TCanvasOpKind::Line).empty());
}

TEST_F(DiagramTest, ControlTooSmallAtTheZoomPaintsOnlyItsShadow)
{
    // At 10 percent the width of 10 shrinks to a single pixel, too thin for a body, while the
    // height is still 10.
    box(100, 100, 10, 100);
    panel.SetZoom(10);
    TRecordingCanvas canvas;
    panel.PaintObjects(canvas, TRect{0, 0, 100, 100}, 0, 0, false, true, false, true, 10);
    EXPECT_EQ(canvas.OpsOf(TCanvasOpKind::FillRect).size(), 1u);   // the shadow
    EXPECT_TRUE(canvas.OpsOf(TCanvasOpKind::Rectangle).empty());
}

TEST_F(DiagramTest, GridDotsPenAndHandlesKeepTheirPixelSizeAtAnyZoom)
{
    panel.ShowGrid = true;
    panel.GridColor = 0x000080;   // dark red
    panel.SetBackgroundColor(0xFFFFFF);
    TDGControl* a = box(96, 96, 96, 48);
    TDGControl* b = box(400, 96, 96, 48);
    TDGConnector* k = connect(a, b);
    a->Shadow = b->Shadow = false;
    panel.SelectObject(b, false);
    for (int zoom : {50, 100, 200}) {
        SCOPED_TRACE(zoom);
        panel.SetZoom(zoom);
        QImage image(1100, 500, QImage::Format_RGB32);
        {
            // The inner scope destroys the canvas before the image is saved and its pixels are
            // read.
            TQtCanvas canvas(&image);
            panel.SetClientSize(image.width(), image.height());
            panel.PaintWindow(canvas, TRect{0, 0, image.width(), image.height()});
        }
        testsupport::saveShot(image, QStringLiteral("tarvik-diagram-zoom%1.png").arg(zoom));
        const int g = DGScale(8, zoom);
        // A grid dot far from the objects: 2 x 2 pixels, then background.
        const int x = g * 3;
        // 40 steps down is 160 or 320 pixels, but 640 at 200 percent would leave the image, so 30
        // steps (480) are used there. These rows lie below the boxes.
        const int y = g * 40 < 480 ? g * 40 : g * 30;
        EXPECT_EQ(image.pixel(x, y), Rgb(0x000080));
        EXPECT_EQ(image.pixel(x + 1, y + 1), Rgb(0x000080));
        EXPECT_EQ(image.pixel(x + 2, y), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(x, y + 2), qRgb(255, 255, 255));
        // The connector line is one pixel thick.
        const int lineY = DGScale(k->Points[0].Y, zoom);
        // Halfway along the first segment, clear of both the box and the bend: (192 + 296) / 2 =
        // 244 units.
        const int lineX = DGScale((k->Points[0].X + k->Points[1].X) / 2, zoom);
        EXPECT_EQ(image.pixel(lineX, lineY), qRgb(0, 0, 0));
        EXPECT_NE(image.pixel(lineX, lineY - 1), qRgb(0, 0, 0));
        EXPECT_NE(image.pixel(lineX, lineY + 1), qRgb(0, 0, 0));
        // The top-left handle of the selected control: 5 x 5 black.
        const TRect zb = b->GetZoomedBounds();
        // The handle starts 8 pixels outside the corner at each of these zooms and is 5 wide, so
        // offset 4 is still black and 5 is already outside.
        const int hx = zb.Left - 8;
        const int hy = zb.Top - 8;
        EXPECT_EQ(image.pixel(hx, hy), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(hx + 4, hy + 4), qRgb(0, 0, 0));
        EXPECT_NE(image.pixel(hx + 5, hy + 2), qRgb(0, 0, 0));
        EXPECT_NE(image.pixel(hx + 2, hy + 5), qRgb(0, 0, 0));
    }
}

TEST_F(DiagramTest, GridThatScalesToNothingIsNotDrawnAndDoesNotSnap)
{
    panel.ShowGrid = true;
    panel.SetGridSize(4);
    panel.SetZoom(10);
    // 4 * 10 / 100 = 0.4 rounds to 0. None of the coordinates below is a multiple of 4, so
    // snapping with the unscaled step would show up.
    EXPECT_EQ(panel.ScaledGridSize(), 0);
    TRecordingCanvas canvas;
    panel.PaintGrid(canvas, TRect{0, 0, 500, 500}, 0, 0);
    EXPECT_TRUE(canvas.Ops.empty());
    TRect r{13, 17, 23, 27};
    panel.SnapRect(r);
    EXPECT_EQ(r, (TRect{13, 17, 23, 27}));
    int x = 13, y = 17;
    panel.SnapToGrid(x, y);
    EXPECT_EQ(x, 13);
    EXPECT_EQ(y, 17);
    // The second way to a zero step: the grid size itself is 0 at full zoom.
    panel.SetGridSize(0);
    panel.SetZoom(100);
    panel.PaintGrid(canvas, TRect{0, 0, 500, 500}, 0, 0);
    panel.SnapToGrid(x, y);
    EXPECT_TRUE(canvas.Ops.empty());
}

TEST_F(DiagramTest, PageLinesFollowThePaper)
{
    panel.ShowPageBreaks = true;
    panel.DiagramWidth = 2000;
    panel.DiagramHeight = 3000;
    for (int orientation : {0, 1}) {
        panel.SetPaperOrientation(orientation);
        TRecordingCanvas canvas;
        panel.PaintPageBreaks(canvas, TRect{0, 0, 2000, 3000}, 0, 0);
        QStringList lines;
        // A page break is a thin rectangle: a width of 1 means a vertical line, named by its left
        // edge, otherwise it is named by its top. Multiples past the area are left out, such as 3
        // * 900 = 2700 against a width of 2000.
        for (const TCanvasOp& op : canvas.OpsOf(TCanvasOpKind::Rectangle))
            lines << (op.Rect.Width() == 1 ? QStringLiteral("x%1").arg(op.Rect.Left) : QStringLiteral("y%1").arg(op.Rect.Top));
        // A4 is 900 x 1273 units upright.
        EXPECT_EQ(lines.join(QLatin1Char(' ')), orientation == 0 ? QStringLiteral("x900 x1800 y1273 y2546")
                                                                 : QStringLiteral("x1273 y900 y1800 y2700"));
    }
}
