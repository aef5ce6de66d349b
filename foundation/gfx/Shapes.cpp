/*
 * Draws connector end symbols, framed rectangles and column gradients on a TCanvas, and stretches
 * a QImage. A symbol's box is trimmed in diagram units first, then zoomed and scrolled by
 * shapes_toDevice, and drawn last. The rectangle functions take their box as it comes: they pull
 * its edges in for the pen width, fill it through FillGradientInRoundRect, which clips and calls
 * FillGradient, and draw the outline on top. Changes to pen, brush and clip are undone by local
 * objects whose destructors also run on an early return or an exception.
 */
#include "foundation/gfx/Shapes.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/Geometry.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

// Rect with the edge at the side moved inwards by N pixels.
TRect shapes_shorten(TRect r, int side, int n)
{
    switch (side) {
    case csRight: r.Right -= n; break;
    case csLeft: r.Left += n; break;
    case csBottom: r.Bottom -= n; break;
    case csTop: r.Top += n; break;
    default: break;
    }
    return r;
}

// The scroll offsets are subtracted after zooming, so they count in zoomed pixels and not in
// diagram units.
TRect shapes_toDevice(TRect r, int scrollX, int scrollY, int zoom)
{
    ZoomRect(r, zoom);
    r.Left -= scrollX;
    r.Right -= scrollX;
    r.Top -= scrollY;
    r.Bottom -= scrollY;
    return r;
}

void shapes_line(TCanvas& c, int x1, int y1, int x2, int y2)
{
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}

// Thick pens draw partly outside the rectangle: move the edges in.
TRect shapes_adjustForPen(TRect r, int penWidth)
{
    // Width 3 pulls in the right and bottom edges, width 4 pulls in all four, and other widths
    // leave the box alone. A box 0,0,100,50 becomes 0,0,99,49 for width 3 and 1,1,99,49 for width
    // 4.
    if (penWidth == 3) {
        r.Right -= 1;
        r.Bottom -= 1;
    } else if (penWidth == 4) {
        r.Left += 1;
        r.Top += 1;
        r.Right -= 1;
        r.Bottom -= 1;
    }
    return r;
}

void shapes_outline(TCanvas& canvas, const TRect& r, int cornerSize)
{
    if (cornerSize != 0)
        canvas.RoundRect(r, cornerSize, cornerSize);
    else
        canvas.Rectangle(r);
}

// Clears the clip when the scope ends, also after an exception. It keeps no earlier clip to put
// back.
struct ShapesClipGuard {
    TCanvas& canvas;
    ~ShapesClipGuard() { canvas.ClearClip(); }
};

} // namespace

void DrawConnectorEndSymbol(TCanvas& canvas, const TRect& rect, int symbol, int side, int scrollX, int scrollY,
                            int zoom, TColor background)
{
    // The range test relies on TConnectorSide running from csRight (0) to csTop (3) without gaps.
    // Four of the symbols draw nothing for another side; the diamond then uses the whole box.
    const bool knownSide = side >= csRight && side <= csTop;
    switch (symbol) {
    case cesFork: {
        if (!knownSide)
            return;
        // The 7 units are taken off before zooming, so the gap grows with the zoom. The two prongs
        // start at the middle of the shortened edge and end in the corners of the opposite edge.
        const TRect r = shapes_toDevice(shapes_shorten(rect, side, 7), scrollX, scrollY, zoom);
        const int midX = r.Left + (r.Right - r.Left) / 2;
        const int midY = r.Top + (r.Bottom - r.Top) / 2;
        switch (side) {
        case csRight:
            shapes_line(canvas, r.Right, midY, r.Left, r.Bottom);
            shapes_line(canvas, r.Right, midY, r.Left, r.Top);
            break;
        case csLeft:
            shapes_line(canvas, r.Left, midY, r.Right, r.Bottom);
            shapes_line(canvas, r.Left, midY, r.Right, r.Top);
            break;
        case csBottom:
            shapes_line(canvas, midX, r.Bottom, r.Left, r.Top);
            shapes_line(canvas, midX, r.Bottom, r.Right, r.Top);
            break;
        // Only csTop can arrive here, because knownSide has turned away other values.
        default:
            shapes_line(canvas, midX, r.Top, r.Left, r.Bottom);
            shapes_line(canvas, midX, r.Top, r.Right, r.Bottom);
            break;
        }
        return;
    }
    case cesBar: {
        if (!knownSide)
            return;
        const TRect r = shapes_toDevice(shapes_shorten(rect, side, 7), scrollX, scrollY, zoom);
        switch (side) {
        case csRight: shapes_line(canvas, r.Right, r.Top, r.Right, r.Bottom); break;
        case csLeft: shapes_line(canvas, r.Left, r.Top, r.Left, r.Bottom); break;
        case csBottom: shapes_line(canvas, r.Left, r.Bottom, r.Right, r.Bottom); break;
        default: shapes_line(canvas, r.Left, r.Top, r.Right, r.Top); break;
        }
        return;
    }
    case cesOpenCircle: {
        if (!knownSide)
            return;
        // The circle's box is made square by setting its last edge from the other dimension, which
        // must be trimmed first. For csRight a box 0,0,30,20 gets Top 3, Bottom 17 and Left 15,
        // then Right 15 + 14 = 29.
        TRect b = rect;
        switch (side) {
        case csRight: b.Left += 15; b.Top += 3; b.Bottom -= 3; b.Right = b.Left + b.Height(); break;
        case csLeft: b.Top += 3; b.Right -= 15; b.Bottom -= 3; b.Right = b.Left + b.Height(); break;
        case csBottom: b.Left += 3; b.Top += 15; b.Right -= 3; b.Bottom = b.Top + b.Width(); break;
        default: b.Left += 3; b.Right -= 3; b.Bottom -= 15; b.Bottom = b.Top + b.Width(); break;
        }
        const TBrush saved = canvas.Brush;
        canvas.Brush.Style = bsSolid;
        struct Restore {
            TCanvas& c;
            TBrush b;
            ~Restore() { c.Brush = b; }
        } restore{canvas, saved};
        canvas.Ellipse(shapes_toDevice(b, scrollX, scrollY, zoom));
        return;
    }
    case cesFilledCircle: {
        if (!knownSide)
            return;
        // Here the 15 units come off the side the symbol points at, and the box is not made
        // square. For csRight a box 0,0,30,20 becomes 0,3,15,17, next to the place the open circle
        // takes.
        TRect b = rect;
        switch (side) {
        case csRight: b.Top += 3; b.Right -= 15; b.Bottom -= 3; break;
        case csLeft: b.Left += 15; b.Top += 3; b.Bottom -= 3; break;
        case csBottom: b.Left += 3; b.Right -= 3; b.Bottom -= 15; break;
        default: b.Left += 3; b.Top += 15; b.Right -= 3; break;
        }
        const TColor savedColor = canvas.Brush.Color;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = canvas.Pen.Color;
        struct Restore {
            TCanvas& c;
            TColor color;
            ~Restore()
            {
                c.Brush.Style = bsClear;
                c.Brush.Color = color;
            }
        } restore{canvas, savedColor};
        canvas.Ellipse(shapes_toDevice(b, scrollX, scrollY, zoom));
        return;
    }
    case cesDiamond: {
        const TRect d = shapes_toDevice(knownSide ? shapes_shorten(rect, side, 4) : rect, scrollX, scrollY, zoom);
        // The half sizes are rounded after adding one: edges 0 and 20 give 21 / 2 = 10, edges 0
        // and 21 give 11. They place the corners on the middle of each edge.
        const int halfW = std::abs((d.Right - d.Left + 1) / 2);
        const int halfH = std::abs((d.Bottom - d.Top + 1) / 2);
        const TBrush saved = canvas.Brush;
        struct Restore {
            TCanvas& c;
            TBrush b;
            ~Restore() { c.Brush = b; }
        } restore{canvas, saved};
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = background;
        canvas.Polygon({TPoint{d.Right, d.Top + halfH}, TPoint{d.Left + halfW, d.Bottom},
                        TPoint{d.Left, d.Top + halfH}, TPoint{d.Left + halfW, d.Top}});
        return;
    }
    default:
        return;
    }
}

void FillGradient(TCanvas& canvas, const TRect& rect)
{
    // An empty or reversed box draws nothing, which also keeps the division by width below from
    // dividing by zero.
    const int width = rect.Right - rect.Left;
    if (width <= 0)
        return;
    const TColor base = ColorToRGB(canvas.Brush.Color);
    // Both ends are clamped to 0..255 per channel: a channel of 240 runs from 255 to 215, not from
    // 265.
    const int start[3] = {std::min(255, ColorRed(base) + 25), std::min(255, ColorGreen(base) + 25),
                          std::min(255, ColorBlue(base) + 25)};
    const int end[3] = {std::max(0, ColorRed(base) - 25), std::max(0, ColorGreen(base) - 25),
                        std::max(0, ColorBlue(base) - 25)};
    const TPen saved = canvas.Pen;
    struct Restore {
        TCanvas& c;
        TPen p;
        ~Restore() { c.Pen = p; }
    } restore{canvas, saved};
    // The columns are drawn with a plain one-pixel pen, whatever the frame's pen is.
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Mode = pmCopy;
    for (int x = 0; x < width; ++x) {
        int part[3];
        // Each channel moves linearly from start and is rounded up. With 125 to 75 over 10
        // columns, column 0 gets 125 and column 9 gets 125 - 45 = 80, so the end value itself is
        // not reached.
        for (int i = 0; i < 3; ++i)
            part[i] = start[i] + int(std::ceil(double(end[i] - start[i]) / width * x));
        canvas.Pen.Color = RGBToColor(part[0], part[1], part[2]);
        canvas.MoveTo(rect.Left + x, rect.Top);
        canvas.LineTo(rect.Left + x, rect.Bottom);
    }
}

void FillGradientInRoundRect(TCanvas& canvas, const TRect& rect, int cornerSize)
{
    canvas.SetClipRoundRect(rect, cornerSize, cornerSize);
    ShapesClipGuard guard{canvas};
    FillGradient(canvas, rect);
}

void DrawShapeFrame(TCanvas& canvas, const TPen& pen, const TRect& rect, int cornerSize, bool gradient)
{
    const TPen savedPen = canvas.Pen;
    const TBrushStyle savedStyle = canvas.Brush.Style;
    struct Restore {
        TCanvas& c;
        TPen p;
        TBrushStyle s;
        ~Restore()
        {
            c.Pen = p;
            c.Brush.Style = s;
        }
    } restore{canvas, savedPen, savedStyle};
    canvas.Pen = pen;
    const TRect r = shapes_adjustForPen(rect, pen.Width);
    // A clear pen suppresses the gradient as well as the outline; the restore object still puts
    // the pen back.
    if (pen.Style == psClear)
        return;
    if (gradient) {
        FillGradientInRoundRect(canvas, r, cornerSize);
        // The outline would otherwise paint its own brush over the gradient just drawn.
        canvas.Brush.Style = bsClear;
    }
    shapes_outline(canvas, r, cornerSize);
}

void DrawRectShape(TCanvas& canvas, const TRect& rect, int cornerSize, bool gradient)
{
    TCanvasSaver saver(canvas);
    const TRect r = shapes_adjustForPen(rect, canvas.Pen.Width);
    if (gradient) {
        // A clear brush means no filling, so the gradient is left out and the outline alone is
        // drawn.
        if (canvas.Brush.Style != bsClear) {
            const TPenStyle penStyle = canvas.Pen.Style;
            canvas.Pen.Style = psSolid;
            FillGradientInRoundRect(canvas, r, cornerSize);
            canvas.Pen.Style = penStyle;
        }
        canvas.Brush.Style = bsClear;
        shapes_outline(canvas, r, cornerSize);
    } else {
        shapes_outline(canvas, r, cornerSize);
    }
}

void StretchBitmap(QImage& dest, const QImage& source, int width, int height)
{
    // Negative sizes count as 0. A size of 0 gives a null image, which is then handed to dest.
    QImage result(std::max(0, width), std::max(0, height),
                  source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (result.isNull()) {
        dest = result;
        return;
    }
    result.fill(Qt::transparent); // a paintable format, whatever the source's is
    if (!source.isNull()) {
        QPainter p(&result);
        // Source mode copies the pixels with their alpha instead of blending them with the
        // transparent ground.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(0, 0, width, height), source);
    }
    // Assigned last, so source and dest may be the same image.
    dest = result;
}
