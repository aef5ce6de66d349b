/*
 * Draws a bordered panel with an optional header and marked-up text whose links react to the
 * mouse. Painting and mouse handling share one list: each full paint rebuilds HotSpots from the
 * links it draws, and the mouse handlers look positions up in it, so links can be hit only after a
 * paint. The geometry is nested, each rectangle being cut from the one before: outer, inner,
 * content, caption. Setters store a value, recompute the contents margins where the layout depends
 * on it, and ask for a repaint; automatic height is applied during that paint.
 */
#include "ui/BRNHotSpotPanel.h"

#include "ui/UIServices.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/QtCanvas.h"

#include <QMouseEvent>
#include <QPainter>

TFont TFontFromQFont(const QFont& font)
{
    TFont f;
    f.Name = font.family();
    // Qt reports -1 for a point size when the font was set in pixels. Those are converted at 96
    // dots per inch and rounded: 13 pixels give (936 + 48) / 96 = 10 points. If neither is set,
    // Size keeps its default.
    if (font.pointSize() > 0)
        f.Size = font.pointSize();
    else if (font.pixelSize() > 0)
        f.Size = (font.pixelSize() * 72 + 48) / 96;
    f.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
              (font.strikeOut() ? fsStrikeOut : 0);
    f.Color = kGfxBlack;
    return f;
}

TBRNHotSpotPanel::TBRNHotSpotPanel(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and links wouldn't light
    // up on hover.
    setMouseTracking(true);
    resize(185, 41);
    Realign();
}

void TBRNHotSpotPanel::SetActiveHotSpot(int value)
{
    // Called for every mouse move, so the panel repaints only when the mouse enters or leaves a
    // link.
    if (value == m_activeHotSpot)
        return;
    m_activeHotSpot = value;
    update();
}

// Generates a setter whose parameter type is taken from the field. Pass true for realign when the
// value takes part in the layout, such as the header height; colours and the title's indent matter
// only to painting and need just the update().
#define TBRN_SETTER(Name, member, realign) \
    void TBRNHotSpotPanel::Set##Name(decltype(member) value) \
    { \
        member = value; \
        if (realign) \
            Realign(); \
        update(); \
    }

TBRN_SETTER(Color, m_color, false)
TBRN_SETTER(BorderColor, m_borderColor, false)
TBRN_SETTER(AutoSizePanel, m_autoSize, true)
TBRN_SETTER(Transparent, m_transparent, false)
TBRN_SETTER(Margin, m_margin, true)
TBRN_SETTER(Alignment, m_alignment, false)
TBRN_SETTER(HeaderColor, m_headerColor, false)
TBRN_SETTER(ToolBarInHeader, m_toolBarInHeader, true)
TBRN_SETTER(HeaderMarginLeft, m_headerMarginLeft, false)
TBRN_SETTER(HeaderHeight, m_headerHeight, true)
#undef TBRN_SETTER

void TBRNHotSpotPanel::SetCaption(const QString& value)
{
    // No realignment is needed, as the content rectangle doesn't depend on the caption; with
    // automatic size the next paint adjusts the height.
    m_caption = value;
    update();
}

void TBRNHotSpotPanel::SetHeaderText(const QString& value)
{
    // Going from blank to non-blank text, or back, switches the header on or off and so moves the
    // top of the content.
    m_headerText = value;
    Realign();
    update();
}

void TBRNHotSpotPanel::SetHeaderSubText(const QString& value)
{
    m_headerSubText = value;
    Realign();
    update();
}

void TBRNHotSpotPanel::SetBorders(bool left, bool top, bool right, bool bottom)
{
    m_borderLeft = left;
    m_borderTop = top;
    m_borderRight = right;
    m_borderBottom = bottom;
    Realign();
    update();
}

void TBRNHotSpotPanel::SetMargins(int left, int top, int right, int bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    Realign();
    update();
}

void TBRNHotSpotPanel::SetPaddings(int left, int top, int right, int bottom)
{
    m_paddingLeft = left;
    m_paddingTop = top;
    m_paddingRight = right;
    m_paddingBottom = bottom;
    Realign();
    update();
}

// Text made of spaces alone counts as none. The tool bar flag reserves the header even without a
// title.
bool TBRNHotSpotPanel::HasHeader() const { return !m_headerText.trimmed().isEmpty() || m_toolBarInHeader; }

// Right and Bottom lie one past the last pixel, here and in the rectangles derived from this one.
TRect TBRNHotSpotPanel::GetOuterRect() const
{
    return TRect{m_marginLeft, m_marginTop, width() - m_marginRight, height() - m_marginBottom};
}

TRect TBRNHotSpotPanel::GetInnerRect() const
{
    TRect r = GetOuterRect();
    r.Left += m_borderLeft ? 1 : 0;
    r.Top += m_borderTop ? 1 : 0;
    r.Right -= m_borderRight ? 1 : 0;
    r.Bottom -= m_borderBottom ? 1 : 0;
    return r;
}

// Without a header the height is 0 and the rectangle is empty.
TRect TBRNHotSpotPanel::GetHeaderRect() const
{
    TRect r = GetInnerRect();
    r.Bottom = r.Top + HeaderHeight();
    return r;
}

// With the default size of 185 x 41, all four borders, paddings of 10 and no header, the inner
// rectangle is 1, 1, 184, 40 and the content 11, 11, 174, 30. A header moves only the top.
TRect TBRNHotSpotPanel::GetContentRect() const
{
    TRect r = GetInnerRect();
    r.Left += m_paddingLeft;
    r.Top += m_paddingTop + HeaderHeight();
    r.Right -= m_paddingRight;
    r.Bottom -= m_paddingBottom;
    return r;
}

// m_margin is a single inset for all four sides of the caption, separate from the per-side margins
// around the panel.
TRect TBRNHotSpotPanel::GetCaptionRect() const
{
    TRect r = GetContentRect();
    return TRect{r.Left + m_margin, r.Top + m_margin, r.Right - m_margin, r.Bottom - m_margin};
}

// An empty caption adds nothing, not even one line. A text 20 high with paddings of 10, a header
// of 50 and both horizontal borders needs 20 + 20 + 50 + 2 = 92.
int TBRNHotSpotPanel::GetNeededHeight() const
{
    const TRect content = GetContentRect();
    const int text = m_caption.isEmpty() ? 0 : GetMarkupTextHeight(m_caption, PrepareFont(0), content.Width());
    return text + m_marginTop + m_marginBottom + m_paddingTop + m_paddingBottom + HeaderHeight() +
           (m_borderBottom ? 1 : 0) + (m_borderTop ? 1 : 0);
}

TFont TBRNHotSpotPanel::PrepareFont(int kind) const
{
    TFont f = TFontFromQFont(font());
    if (kind == 1) {
        f.Size += 2;
        f.Style |= fsBold;
    }
    // The body is set against the panel colour, title and subtitle against the header colour.
    // Where black results, the two header texts are softened to greys and the body stays black.
    SetContrastFontColor(f, kind == 0 ? m_color : m_headerColor, false, false);
    if (ColorToRGB(f.Color) == kGfxBlack) {
        if (kind == 1)
            f.Color = clGray;
        else if (kind == 2)
            f.Color = clMedGray;
    }
    return f;
}

void TBRNHotSpotPanel::DrawBorders(TCanvas& canvas, const TRect& r) const
{
    canvas.Pen = TPen{psSolid, 1, pmCopy, m_borderColor};
    if (m_borderLeft) {
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Left, r.Bottom - 1);
    }
    if (m_borderRight) {
        canvas.MoveTo(r.Right - 1, r.Top);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
    }
    if (m_borderTop) {
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
    }
    if (m_borderBottom) {
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Right, r.Bottom - 1);
    }
}

// The first match wins where links overlap, and entries with fewer than four fields are skipped.
// For "10|5|60|20|target" the points 10,5 and 60,20 are both inside.
int TBRNHotSpotPanel::HotSpotAt(QPoint pos) const
{
    for (int i = 0; i < HotSpots.size(); ++i) {
        const QStringList f = HotSpots[i].split(QLatin1Char('|'));
        if (f.size() < 4)
            continue;
        if (pos.x() >= f[0].toInt() && pos.y() >= f[1].toInt() && pos.x() <= f[2].toInt() && pos.y() <= f[3].toInt())
            return i;
    }
    return -1;
}

// Hands the content rectangle to Qt as contents margins, so a layout in the panel keeps child
// widgets clear of header, borders and paddings. With a border and a right padding of 10, the
// right margin is 11.
void TBRNHotSpotPanel::Realign()
{
    const TRect c = GetContentRect();
    setContentsMargins(c.Left, c.Top, std::max(0, width() - c.Right), std::max(0, height() - c.Bottom));
}

void TBRNHotSpotPanel::paintEvent(QPaintEvent*)
{
    // Also counts a pass that only resizes and draws nothing.
    ++PaintCount;
    if (m_autoSize) {
        const int needed = GetNeededHeight();
        if (needed != height()) {
            resize(width(), needed);
            return;  // the resize paints again
        }
    }
    QPainter painter(this);
    TQtCanvas canvas(painter);
    PaintPanel(canvas);
}

void TBRNHotSpotPanel::PaintPanel(TCanvas& canvas)
{
    if (!m_transparent) {
        canvas.Brush = TBrush{bsSolid, m_color};
        canvas.FillRect(TRect{0, 0, width(), height()});
    }
    if (HasHeader()) {
        const TRect h = GetHeaderRect();
        canvas.Brush = TBrush{bsSolid, m_headerColor};
        canvas.FillRect(h);
        canvas.Pen = TPen{psSolid, 1, pmCopy, RGBToColor(210, 210, 210)};
        canvas.MoveTo(h.Left, h.Bottom - 1);
        canvas.LineTo(h.Right, h.Bottom - 1);
    }
    DrawBorders(canvas, GetOuterRect());
    // Emptied once, before the three text calls that share it. Links are numbered in drawing
    // order: caption, title, subtitle. The active index refers to that numbering, so changing the
    // order changes which link lights up.
    HotSpots.clear();
    canvas.Brush = TBrush{bsClear, m_color};
    int w = 0, h = 0;
    if (!m_caption.isEmpty()) {
        canvas.Font = PrepareFont(0);
        const TRect r = GetCaptionRect();
        DrawMarkupText(canvas, m_caption, r, m_alignment, true, w, h, false, &HotSpots, m_activeHotSpot, LinkColor,
                       r.Left, r.Top);
    }
    if (!m_headerText.isEmpty()) {
        const TRect header = GetHeaderRect();
        const TFont title = PrepareFont(1);
        const TSize size = MeasureMarkupText(title, m_headerText);
        // Centres the title by its measured height: in a header of 50 starting at 1, a text 20
        // high begins at 25 + 1 - 10 = 16.
        const int top = HeaderHeight() / 2 + header.Top - size.cy / 2;
        const TRect r{header.Left + m_headerMarginLeft, top, header.Left + m_headerMarginLeft + size.cx,
                      top + size.cy};
        canvas.Font = title;
        DrawMarkupText(canvas, m_headerText, r, taLeftJustify, false, w, h, false, &HotSpots, m_activeHotSpot,
                       LinkColor, r.Left, r.Top);
        if (!m_headerSubText.isEmpty()) {
            const TFont sub = PrepareFont(2);
            const TSize s2 = MeasureMarkupText(sub, m_headerSubText);
            // Centred on its own height, since its font is smaller than the title's; it starts 20
            // pixels after the title ends.
            const int top2 = HeaderHeight() / 2 + header.Top - s2.cy / 2;
            const TRect r2{r.Right + 20, top2, r.Right + 20 + s2.cx, top2 + s2.cy};
            canvas.Font = sub;
            DrawMarkupText(canvas, m_headerSubText, r2, taLeftJustify, false, w, h, false, &HotSpots,
                           m_activeHotSpot, LinkColor, r2.Left, r2.Top);
        }
    }
}

void TBRNHotSpotPanel::mouseMoveEvent(QMouseEvent* event)
{
    // Updated before the callback, so OnMouseMove already sees the new active link.
    SetActiveHotSpot(HotSpotAt(event->position().toPoint()));
    if (OnMouseMove)
        OnMouseMove(this, event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TBRNHotSpotPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Dragging out of the panel before letting go cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // OnClick makes the whole panel one click target and takes precedence over links. Without it,
    // a click beside the links does nothing.
    if (m_activeHotSpot == -1 || OnClick) {
        if (OnClick)
            OnClick(this);
        return;
    }
    // value() gives an empty string if a repaint has left fewer links than the active index
    // assumes.
    const QString entry = HotSpots.value(m_activeHotSpot);
    // Takes everything from the fifth field on, so a target that itself contains a bar stays
    // whole: "10|5|60|20|a|b" gives "a|b".
    const QString target = entry.section(QLatin1Char('|'), 4);
    if (OnLinkClick)
        OnLinkClick(target);
    else
        OpenLinkSafely(target);
}

void TBRNHotSpotPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnLeave)
        OnLeave(this);
}

void TBRNHotSpotPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Realign();
    update();
}
