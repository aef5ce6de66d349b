/*
 * Converts the value records into the Qt colour, font, pen and brush that painting needs. A pen
 * mode is split over two functions: ToQPen handles the modes that fix the colour or draw nothing,
 * and ToCompositionMode those that combine the pen with the pixels below. A caller has to apply
 * both for a mode to take effect.
 */
#include "foundation/gfx/QtGfx.h"

#include "foundation/gfx/Colors.h"

QColor ToQColor(TColor color)
{
    // Tested first, because the steps below would give an opaque colour.
    if (color == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(color);
    return QColor(ColorRed(rgb), ColorGreen(rgb), ColorBlue(rgb));
}

QFont ToQFont(const TFont& font)
{
    QFont f(font.Name);
    // Qt accepts only point sizes above 0; for others the default size stays.
    if (font.Size > 0)
        f.setPointSize(font.Size);
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    if (font.Pitch == fpFixed) {
        f.setFixedPitch(true);
        // The hint steers Qt to a typewriter-like font when the named one is not found.
        f.setStyleHint(QFont::TypeWriter);
    }
    return f;
}

QPen ToQPen(const TPen& pen)
{
    if (pen.Style == psClear || pen.Mode == pmNop)
        return QPen(Qt::NoPen);
    QColor c = ToQColor(pen.Color);
    if (pen.Mode == pmBlack)
        c = QColor(Qt::black);
    else if (pen.Mode == pmWhite)
        c = QColor(Qt::white);
    QPen p(c);
    // Widths of 0 or less also draw one pixel. Such a pen is cosmetic, so it stays one pixel wide
    // when the painter is scaled.
    p.setWidth(pen.Width <= 1 ? 1 : pen.Width);
    p.setCosmetic(pen.Width <= 1);
    p.setJoinStyle(Qt::MiterJoin);
    // A one-pixel line covers both its end points; thick lines end flat.
    p.setCapStyle(pen.Width <= 1 ? Qt::SquareCap : Qt::FlatCap);
    switch (pen.Style) {
    case psDash: p.setStyle(Qt::DashLine); break;
    case psDot: p.setStyle(Qt::DotLine); break;
    case psDashDot: p.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    // Takes psSolid and psInsideFrame.
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

QBrush ToQBrush(const TBrush& brush)
{
    const QColor c = ToQColor(brush.Color);
    switch (brush.Style) {
    case bsSolid: return QBrush(c, Qt::SolidPattern);
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(c, Qt::HorPattern);
    case bsVertical: return QBrush(c, Qt::VerPattern);
    case bsFDiagonal: return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(c, Qt::BDiagPattern);
    case bsCross: return QBrush(c, Qt::CrossPattern);
    case bsDiagCross: return QBrush(c, Qt::DiagCrossPattern);
    }
    // Reached only by a style number outside the enumeration, which paints solid.
    return QBrush(c);
}

// The source is the pen's colour, the destination the pixel already there; with pmXor, drawing the
// same line twice restores the pixels.
QPainter::CompositionMode ToCompositionMode(TPenMode mode)
{
    switch (mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    // Covers pmCopy, and also pmBlack, pmWhite and pmNop, which ToQPen has already turned into a
    // fixed colour or no pen.
    default: return QPainter::CompositionMode_SourceOver;
    }
}
