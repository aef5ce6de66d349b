/*
 * Paints the canvas calls through a QPainter, either the caller's or its own. Outlined shapes
 * first convert the current Pen and Brush into painter state, so a changed field takes effect with
 * the next shape. The pen mode stays in the painter as its composition mode, which is why fills,
 * images and text set source-over themselves. Drawing and measuring text share one cached font
 * with its metrics.
 */
#include "foundation/gfx/QtCanvas.h"

#include "foundation/gfx/QtGfx.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {

QPolygon qtcanvas_polygon(const std::vector<TPoint>& points)
{
    QPolygon poly;
    poly.reserve(int(points.size()));
    for (const TPoint& p : points)
        poly << QPoint(p.X, p.Y);
    return poly;
}

// The area a drawing call covers with a one-pixel outline: Right and Bottom excluded.
QRect qtcanvas_frame(const TRect& r)
{
    // An outline drawn by Qt reaches one pixel past the width given, so 0 to 10 is passed as width
    // 9 and covers pixels 0 to 9.
    return QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

} // namespace

TQtCanvas::TQtCanvas(QPainter& painter) : m_painter(&painter) {}

// m_painter is taken from m_own, which relies on m_own being declared before it in the class.
TQtCanvas::TQtCanvas(QPaintDevice* device)
    : m_own(std::make_unique<QPainter>(device)), m_painter(m_own.get())
{
}

TQtCanvas::~TQtCanvas()
{
    // Only an own painter is ended; a caller's painter stays active.
    if (m_own && m_own->isActive())
        m_own->end();
}

void TQtCanvas::applyPenAndBrush(bool withBrush)
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(ToQPen(Pen));
    m_painter->setBrush(withBrush ? ToQBrush(Brush) : QBrush(Qt::NoBrush));
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setCompositionMode(ToCompositionMode(Pen.Mode));
}

void TQtCanvas::Line(TPoint from, TPoint to)
{
    applyPenAndBrush(false);
    if (from == to)
        return;
    // The end pixel is left out: axis-parallel lines (frames, gradient columns)
    // are shortened by one pixel; a slanted line keeps both ends, as Qt may
    // draw it in either direction.
    QPoint a(from.X, from.Y), b(to.X, to.Y);
    // Moves the end one pixel back towards the start: 0 to 10 is drawn as 0 to 9, and 10 to 0 as
    // 10 to 1.
    if (from.X == to.X)
        b.ry() += to.Y > from.Y ? -1 : 1;
    else if (from.Y == to.Y)
        b.rx() += to.X > from.X ? -1 : 1;
    m_painter->drawLine(a, b);
}

// Each segment is a separate Line call, so an axis-parallel one leaves its end pixel to the next
// segment and a corner is not inverted twice in a mode such as pmXor.
void TQtCanvas::Polyline(const std::vector<TPoint>& points)
{
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i]);
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points)
{
    applyPenAndBrush(true);
    m_painter->drawPolygon(qtcanvas_polygon(points));
}

void TQtCanvas::Rectangle(const TRect& rect)
{
    applyPenAndBrush(true);
    m_painter->drawRect(qtcanvas_frame(rect));
}

void TQtCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    applyPenAndBrush(true);
    // The corner sizes are whole diameters while Qt takes radii, so 16 becomes 8.
    m_painter->drawRoundedRect(qtcanvas_frame(rect), cornerWidth / 2.0, cornerHeight / 2.0);
}

void TQtCanvas::Ellipse(const TRect& rect)
{
    applyPenAndBrush(true);
    m_painter->drawEllipse(qtcanvas_frame(rect));
}

void TQtCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear)
        return;
    // An earlier shape may have left a raster operation of its pen mode in the painter.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), ToQBrush(Brush));
}

void TQtCanvas::StretchDraw(const TRect& rect, const QImage& image)
{
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), image);
}

const QFont& TQtCanvas::currentFont()
{
    // Font is a plain field that callers may change at any time, so it is compared by value here.
    // The metrics are made for the painter's device, since text widths depend on its resolution.
    if (!m_fontOf || !(*m_fontOf == Font) || !m_font) {
        m_font = std::make_unique<QFont>(ToQFont(Font));
        m_metrics = std::make_unique<QFontMetrics>(*m_font, m_painter->device());
        m_fontOf = Font;
    }
    return *m_font;
}

void TQtCanvas::TextRect(const TRect& clip, int x, int y, const QString& text)
{
    const QFont& qf = currentFont();
    const QFontMetrics& fm = *m_metrics;
    // Save and restore keep the clip, font, pen and mode set below from reaching later calls.
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Clipping is skipped only when both Right and Bottom hold kTextNoClip; otherwise the clip is
    // intersected with the one in force, so a rounded clip still holds.
    if (clip.Right != kTextNoClip || clip.Bottom != kTextNoClip)
        m_painter->setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()), Qt::IntersectClip);
    if (Brush.Style != bsClear)
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQBrush(Brush));
    m_painter->setFont(qf);
    m_painter->setPen(ToQColor(Font.Color));
    // Qt places text by its baseline, while y is the top of the text, hence the ascent.
    m_painter->drawText(QPoint(x, y + fm.ascent()), text);
    m_painter->restore();
}

TSize TQtCanvas::TextExtent(const QString& text)
{
    currentFont();
    return TSize{m_metrics->horizontalAdvance(text), m_metrics->height()};
}

void TQtCanvas::SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()), cornerWidth / 2.0,
                        cornerHeight / 2.0);
    // This replaces an earlier clip path; the two are not intersected.
    m_painter->setClipPath(path);
}

void TQtCanvas::ClearClip()
{
    m_painter->setClipping(false);
}
