/*
 * Implements three controls that show a model object: a fixed subcategory symbol, a text with
 * markup and links, and a stamp listing properties. Changed works out the size in diagram units
 * and PaintContent draws into a rectangle already scaled, so the two have to agree on margins. In
 * the text area, painting also records where the links lie, and the mouse methods depend on that
 * record: a move picks the hot link and a click reports it to the diagram.
 */
#include "diagram/core/DGSmallControls.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/DiagramOptions.h"
#include "diagram/core/dgbase.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/Geometry.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "foundation/gfx/Shapes.h"
#include "model/zTextArea.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Subcategory

TDGSubCategoryControl::TDGSubCategoryControl(TDGPanel* diagram) : TDGControl(diagram)
{
    TypeTag = QStringLiteral("SUBCATC");
    Pen = TPen{psSolid, 1, pmCopy, clBlack};
    Brush.Style = bsClear;
    Font.Name = QStringLiteral("Arial");
    AutoSize = true;
    WidthSizable = HeightSizable = false;
    Shadow = false;
}

void TDGSubCategoryControl::Changed()
{
    if (Ready) {
        // One call for the old bounds and one for the new, so a shrinking control leaves nothing
        // behind. The base class runs in any case, also when Ready is false.
        Invalidate();
        Width = 30;
        Height = 40;
        Invalidate();
    }
    TDGControl::Changed();
}

void TDGSubCategoryControl::PaintContent(TCanvas& canvas, const TRect& rect, int zoom)
{
    if (!ModelObject())
        return;
    // The offsets are pixels at every zoom.
    canvas.MoveTo(rect.Left, rect.Bottom - 6);
    // For a rectangle 30 by 40 at the origin the circle fills 30 by 30, with the lines at y 34 and
    // 39.
    canvas.LineTo(rect.Right, rect.Bottom - 6);
    canvas.MoveTo(rect.Left, rect.Bottom - 1);
    canvas.LineTo(rect.Right, rect.Bottom - 1);
    canvas.Ellipse(TRect{rect.Left, rect.Top, rect.Right, rect.Bottom - 10});
}

void TDGSubCategoryControl::ReadProperties(const QString& text)
{
    // Setters called while reading reach Changed with Ready false, so no size is computed from
    // half-read properties. The guard sets Ready again on leaving but does not itself recompute.
    TDGNotReady notReady(this);
    TDGControl::ReadProperties(text);
}

// ---------------------------------------------------------------------------
// Text area

TDGTextAreaControl::TDGTextAreaControl(TDGPanel* diagram) : TDGControl(diagram)
{
    TypeTag = QStringLiteral("TEXTC");
    Pen = TPen{psSolid, 2, pmCopy, clRed};
    Brush.Style = bsClear;
    Font.Name = QStringLiteral("Arial");
    Rounded = 10;
    AutoSize = true;
    WidthSizable = HeightSizable = false;
    Shadow = false;
    CanConnect = false;
}

QString TDGTextAreaControl::Text() const
{
    // A missing object or one of another type gives an empty text.
    const auto* area = dynamic_cast<const TBRNTextArea*>(ModelObject());
    return area ? area->Text : QString();
}

void TDGTextAreaControl::SetAlignment(int value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    Invalidate();
}

void TDGTextAreaControl::SetWordWrap(bool value)
{
    if (value == WordWrap)
        return;
    WordWrap = value;
    // Word wrap needs a given width while auto size derives the width from the text, so switching
    // one on switches the other off; SetAutoSize does the reverse.
    if (value)
        TDGControl::SetAutoSize(false);
    Invalidate();
}

void TDGTextAreaControl::SetPadding(int value)
{
    Padding = DGClamp(value, 0, 25);
    Invalidate();
}

void TDGTextAreaControl::SetAutoSize(bool value)
{
    if (value)
        SetWordWrap(false);
    TDGControl::SetAutoSize(value);
}

void TDGTextAreaControl::Changed()
{
    if (Ready && AutoSize && ModelObject()) {
        // Blank text is measured as one space, so that the control keeps the height of a line.
        QString text = Text();
        if (text.trimmed().isEmpty())
            text = QStringLiteral(" ");
        const int pen = GetPenWidth(Pen);
        TRecordingCanvas measure;
        measure.Font = Font;
        int w = 0;
        int h = 0;
        // Measured on a recording canvas without zoom, in a rectangle large enough not to limit
        // the text.
        DrawMarkupText(measure, text, TRect{0, 0, 100000, 100000}, Alignment, WordWrap, w, h, true, nullptr, -1,
                       DiagramOptions().LinkColor, 0, 0);
        Invalidate();
        // Padding and pen count on both sides: text 80 by 16 with padding 5 and pen 2 gives 94 by
        // 30.
        Height = h + 2 * Padding + 2 * pen;
        Width = w + 2 * Padding + 2 * pen;
        Invalidate();
    }
    TDGControl::Changed();
}

void TDGTextAreaControl::PaintContent(TCanvas& canvas, const TRect& rect, int zoom)
{
    if (!ModelObject())
        return;
    const int pen = GetPenWidth(canvas.Pen);
    TRect text = rect;
    if (pen > 0)
        text = TRect{rect.Left + pen, rect.Top + pen, rect.Right - pen, rect.Bottom - pen};
    const int pad = DGScale(Padding, zoom);
    text = TRect{text.Left + pad, text.Top + pad, text.Right - pad, text.Bottom - pad};
    DrawRectShape(canvas, rect, DGScale(GetRounded(), zoom), Gradient && !IsTransparent());
    // Rebuilt on every paint with a model object, so the mouse methods work with the links as last
    // drawn.
    HotSpots.clear();
    const TBrush brush = canvas.Brush;
    // A clear brush keeps the text from painting over the shape's fill; the old brush is put back
    // afterwards.
    canvas.Brush.Style = bsClear;
    int w = 0;
    int h = 0;
    QStringList spots;
    DrawMarkupText(canvas, Text(), text, Alignment, WordWrap, w, h, false, &spots, HotIndex,
                   DiagramOptions().LinkColor, 0, 0);
    canvas.Brush = brush;
    // Hot spots are kept unscaled and relative to the control.
    for (const QString& spot : spots) {
        QStringList f = spot.split(QLatin1Char('|'));
        if (f.size() < 5)
            continue;
        for (int i = 0; i < 4; ++i) {
            // The drawer gives positions inside the text rectangle.
            const int inset = (i % 2 == 0) ? text.Left - rect.Left : text.Top - rect.Top;
            // Even fields are X and odd ones Y. At double size, a spot at X 6 with an inset of 14
            // is stored as (6 + 14) / 2 = 10.
            f[i] = QString::number(DGUnscale(f[i].toInt() + inset, zoom));
        }
        HotSpots << f.join(QLatin1Char('|'));
    }
}

void TDGTextAreaControl::MouseMoveAt(int x, int y)
{
    const int zoom = GetZoom();
    int found = -1;
    for (int i = 0; i < HotSpots.size(); ++i) {
        const QStringList f = HotSpots[i].split(QLatin1Char('|'));
        if (f.size() < 5)
            continue;
        // The control's position is added before scaling, because the spots are relative and
        // unscaled while x and y are surface pixels. The first spot hit wins.
        const TRect r{DGScale(f[0].toInt() + Left, zoom), DGScale(f[1].toInt() + Top, zoom),
                      DGScale(f[2].toInt() + Left, zoom), DGScale(f[3].toInt() + Top, zoom)};
        if (PointInRect(x, y, r)) {
            found = i;
            break;
        }
    }
    if (found != HotIndex) {
        HotIndex = found;
        Invalidate();
    }
}

bool TDGTextAreaControl::ClickAt(int x, int y)
{
    // HotIndex can outlast the list it was found in, as a repaint may leave fewer spots.
    if (HotIndex < 0 || HotIndex >= HotSpots.size())
        return false;
    // Field 4 to the end, so a target that itself contains "|" stays whole. It is copied before
    // the handler runs, which might cause HotSpots to be rebuilt.
    const QString target = HotSpots[HotIndex].section(QLatin1Char('|'), 4);
    HotIndex = -1;
    if (Diagram && Diagram->OnLinkClick)
        Diagram->OnLinkClick(target);
    return true;
}

void TDGTextAreaControl::MouseLeave()
{
    if (HotIndex != -1) {
        HotIndex = -1;
        Invalidate();
    }
}

void TDGTextAreaControl::WriteProperties(QString& text) const
{
    TDGControl::WriteProperties(text);
    text += WriteXMLTag(QStringLiteral("ALIGNMENT"), QString::number(Alignment));
    text += WriteXMLTag(QStringLiteral("WORDWRAP"), BoolTo01(WordWrap));
    text += WriteXMLTag(QStringLiteral("PADDING"), QString::number(Padding));
}

void TDGTextAreaControl::ReadProperties(const QString& text)
{
    TDGNotReady notReady(this);
    TDGControl::ReadProperties(text);
    int position = 1;
    Alignment = DGStrToInt(GetXMLTagValue(QStringLiteral("ALIGNMENT"), position, text, QStringLiteral("0")));
    // Goes through the setter after the base class has read its part, so a saved word wrap
    // overrules auto size.
    SetWordWrap(IsOneOrYes(ReadXMLTag(QStringLiteral("WORDWRAP"), text, QStringLiteral("0"))));
    // Back to the start, so that PADDING is found wherever ALIGNMENT stood.
    position = 1;
    // Stored as read: a file may hold a padding beyond the editor's range.
    Padding = DGStrToInt(GetXMLTagValue(QStringLiteral("PADDING"), position, text, QStringLiteral("0")));
}

// ---------------------------------------------------------------------------
// Stamp

TDGStampControl::TDGStampControl(TDGPanel* diagram) : TDGControl(diagram)
{
    TypeTag = QStringLiteral("STAMPC");
    Pen = TPen{psSolid, 1, pmCopy, clBlack};
    Brush = TBrush{bsSolid, clWhite};
    AutoSize = true;
    WidthSizable = HeightSizable = false;
    Shadow = false;
    Rounded = 10;
    CanConnect = false;
}

QStringList TDGStampControl::Lines() const
{
    QStringList lines;
    const auto* stamp = dynamic_cast<const TBRNStamp*>(ModelObject());
    if (!stamp)
        return lines;
    // Lines follow the order of Properties. An unknown name still gives a line, with nothing after
    // the colon. Sizing and painting both use this list.
    for (const QString& name : stamp->Properties) {
        QString value;
        if (name == QLatin1String("Project Name"))
            value = stamp->ProjectName;
        else if (name == QLatin1String("Created"))
            value = stamp->Created;
        else if (name == QLatin1String("Modified"))
            value = stamp->Modified;
        else if (name == QLatin1String("Author"))
            value = stamp->Author;
        else if (name == QLatin1String("Copyright"))
            value = stamp->Copyright;
        else if (name == QLatin1String("Target DBMS"))
            value = stamp->DBMSName;
        else if (name == QLatin1String("Diagram Name"))
            value = DiagramName;
        lines << name + QStringLiteral(": ") + value;
    }
    return lines;
}

void TDGStampControl::Changed()
{
    if (Ready) {
        Invalidate();
        if (!ModelObject()) {
            Width = Height = 0;
        } else {
            const int pen = GetPenWidth(Pen);
            const QStringList lines = Lines();
            int height = pen + 5;
            int width = 0;
            for (const QString& line : lines) {
                const TSize s = DGMeasureText(Font, line);
                height += s.cy + 3;
                width = std::max(width, s.cx);
            }
            Height = height + pen + 3;
            Width = 2 * pen + width + 6;
        }
        Invalidate();
    }
    TDGControl::Changed();
}

void TDGStampControl::PaintContent(TCanvas& canvas, const TRect& rect, int zoom)
{
    // The frame is drawn even without a model object.
    DrawShapeFrame(canvas, canvas.Pen, rect, DGScale(GetRounded(), zoom), false);
    if (!ModelObject())
        return;
    const TRect inner = InsetRectForPen(rect, canvas.Pen);
    auto scaled = [zoom](int v) { return DGScale(v, zoom); };
    canvas.MoveTo(inner.Left, inner.Top + scaled(3));
    canvas.LineTo(inner.Right, inner.Top + scaled(3));
    int y = inner.Top + scaled(3) + scaled(2);
    TFont unscaled = Font;
    // The line step is the unscaled height of "W", scaled afterwards, so the spacing follows the
    // zoom and not the metrics of the zoomed font.
    const int step = scaled(DGMeasureText(unscaled, QStringLiteral("W")).cy);
    const TBrush brush = canvas.Brush;
    canvas.Brush.Style = bsClear;
    for (const QString& line : Lines()) {
        canvas.TextRect(TRect{inner.Left + scaled(3), y, inner.Right, inner.Bottom}, inner.Left + scaled(3), y, line);
        y += step + scaled(1);
        // No separator is drawn once y has reached the lower edge, where it would run into the
        // frame.
        if (y < inner.Bottom) {
            canvas.MoveTo(inner.Left, y);
            canvas.LineTo(inner.Right, y);
        }
        y += scaled(1);
    }
    canvas.Brush = brush;
}
