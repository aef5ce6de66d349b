/*
 * Paints a button entirely by hand from three inputs: the style, the mouse and check state, and a
 * set of public colours. Enter and leave events only flip a hover flag and ask for a repaint; the
 * paint handler does the rest. It first brings the width in line with the caption, then reloads
 * the style's colours, so a colour the style defines can't be overridden from outside for longer
 * than one paint. Background, frame, glyph and caption follow in that order, the caption's colour
 * being derived from the background just chosen. The public fields have no setters, so whoever
 * changes one must call update().
 */
#include "ui/BRNFlatButton.h"

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtGfx.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>

namespace {
// Takes six digits with red first, as on web pages, whereas a TColor holds red in its lowest byte.
TColor hex(const char* text) { return HTMLColorToColor(QLatin1String(text)); }
} // namespace

TBRNFlatButton::TBRNFlatButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    SetColorsByStyle();
    resize(75, 30);
}

void TBRNFlatButton::SetFlatButtonStyle(TBRNFlatButtonStyle style)
{
    m_style = style;
    SetColorsByStyle();
    update();
}

void TBRNFlatButton::SetColorsByStyle()
{
    switch (m_style) {
    case brnfbsNormal:
    case brnfbsImportant:
        // The normal style doesn't touch FaceColor, so a face colour assigned by the owner
        // survives the reload at each paint.
        if (m_style == brnfbsImportant)
            FaceColor = RGBToColor(70, 112, 203);
        HotColor = hex(m_style == brnfbsImportant ? "0090E3" : "F1F1F1");
        DownColor = hex("CCCCCC");
        FrameColor = hex("D7D6D7");
        LightColor = hex("F3F3F3");
        ShadeColor = hex("ECEFF1");
        break;
    // Painting reads only HotColor for this style: it has no frame, and no fill unless hovered.
    case brnfbsText:
        HotColor = hex("F1F1F1");
        break;
    case brnfbsToolButton:
        HotColor = hex("F1F1F1");
        FrameColor = hex("D7D6D7");
        LightColor = hex("F3F3F3");
        ShadeColor = hex("ECEFF1");
        break;
    }
}

// Leaves 15 pixels on either side, or 5 for a tool button. A 40-pixel caption gives 70; with a
// 16-pixel glyph it is 16 + 6 + 40 + 30 = 92, and 72 as a tool button. Spacing counts only when
// there is both a glyph and a caption.
int TBRNFlatButton::MeasuredWidth() const
{
    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    int w = textWidth + 30;
    if (!Glyph.isNull())
        w = Glyph.width() + (text().isEmpty() ? 0 : Spacing) + textWidth + 30;
    if (m_style == brnfbsToolButton)
        w -= 20;
    return w;
}

// The hover flag may still be set when the button is disabled under the mouse, hence the second
// test.
bool TBRNFlatButton::IsHot() const { return m_hot && isEnabled(); }

// Without AutoWidth the current width is reported, so a layout keeps what the owner set.
QSize TBRNFlatButton::sizeHint() const { return QSize(AutoWidth ? MeasuredWidth() : width(), 30); }

void TBRNFlatButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TBRNFlatButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TBRNFlatButton::changeEvent(QEvent* event)
{
    // A new font changes the measured width; the repaint asked for here is what applies it.
    if (event->type() == QEvent::FontChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TBRNFlatButton::paintEvent(QPaintEvent*)
{
    // On the next paint the widths agree and drawing goes ahead, which ends the cycle.
    if (AutoWidth && width() != MeasuredWidth()) {
        resize(MeasuredWidth(), height());
        return;  // the resize paints again
    }
    SetColorsByStyle();
    QPainter p(this);
    const QRect r = rect();
    const bool down = isDown();
    // A checked button that isn't being pressed; like a pressed one, it shifts its content by one
    // pixel.
    const bool exclusive = !down && isCheckable() && isChecked();
    const bool disabled = !isEnabled();
    const bool hot = IsHot();
    const QPoint offset = (down || exclusive) ? QPoint(1, 1) : QPoint(0, 0);

    // Background.
    QColor background = palette().color(backgroundRole());
    if (m_style == brnfbsText || m_style == brnfbsToolButton) {
        if (hot) {
            background = ToQColor(HotColor);
            p.fillRect(r, background);
        }
    } else {
        TColor fill = FaceColor;
        if (disabled)
            fill = FaceColor;
        else if (down)
            fill = DownColor;
        else if (exclusive)
            fill = hot ? HotColor : DownColor;
        else
            fill = hot ? HotColor : FaceColor;
        background = ToQColor(fill);
        p.fillRect(r, background);
    }

    // Frame.
    if (m_style == brnfbsNormal || m_style == brnfbsImportant) {
        const QRect f = r.adjusted(0, 0, -1, -1);
        // The bottom and right lines come second and so own the two shared corners. Light above
        // and shade below looks raised (hovered); swapped, it looks sunken (pressed or checked).
        auto frame = [&](TColor topLeft, TColor bottomRight) {
            p.setPen(ToQColor(topLeft));
            p.drawLine(f.topLeft(), f.topRight());
            p.drawLine(f.topLeft(), f.bottomLeft());
            p.setPen(ToQColor(bottomRight));
            p.drawLine(f.bottomLeft(), f.bottomRight());
            p.drawLine(f.topRight(), f.bottomRight());
        };
        if (disabled)
            frame(FrameColor, FrameColor);
        else if (down || exclusive)
            frame(ShadeColor, LightColor);
        else if (hot)
            frame(LightColor, ShadeColor);
        else if (Default) {
            // A 2-pixel pen is centred on its path, so the path is moved in by 1 to keep the whole
            // line inside the button.
            p.setPen(QPen(ToQColor(FrameColor), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        } else
            frame(FrameColor, FrameColor);
    }

    // Caption font: contrasting with the background, black softened.
    QFont f = font();
    TColor textColor = ContrastTextColor(RGBToColor(background.red(), background.green(), background.blue()));
    if (textColor == kGfxBlack)
        textColor = hex("333333");
    if (m_style == brnfbsNormal || m_style == brnfbsImportant)
        f.setBold(true);
    else
        f.setUnderline(hot);
    p.setFont(f);

    // Glyph and caption, centred together.
    const QFontMetrics fm(f);
    // Measured with the bold or underlined font set above, so that the centring fits what is
    // drawn.
    const int textWidth = fm.horizontalAdvance(text());
    const int glyphWidth = Glyph.isNull() ? 0 : Glyph.width() + (text().isEmpty() ? 0 : Spacing);
    int x = (r.width() - glyphWidth - textWidth) / 2 + offset.x();
    if (!Glyph.isNull()) {
        QPixmap glyph = Glyph;
        // Every pixel of the bottom-left pixel's colour turns transparent, inside the picture as
        // well.
        const QColor transparent = glyph.toImage().pixelColor(0, glyph.height() - 1);
        glyph.setMask(glyph.createMaskFromColor(transparent));
        if (disabled) {
            // The grey format has no transparency, so the mask is put back afterwards.
            QImage grey = glyph.toImage().convertToFormat(QImage::Format_Grayscale8);
            QPixmap g = QPixmap::fromImage(grey);
            g.setMask(glyph.mask());
            glyph = g;
        }
        p.drawPixmap(x, (r.height() - glyph.height()) / 2 + offset.y(), glyph);
        x += glyphWidth;
    }
    const QRect textRect(x, offset.y(), textWidth, r.height());
    // Drawn twice for an engraved look: a light copy one pixel down and right, then the darker
    // text over it.
    if (disabled) {
        p.setPen(palette().color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
        p.setPen(palette().color(QPalette::Mid));
    } else {
        p.setPen(ToQColor(textColor));
    }
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, text());
}
