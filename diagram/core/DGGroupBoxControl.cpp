/*
 * Paints a filled and framed rectangle with one caption taken from its model object, and shifts
 * its contents when it is moved. Painting starts from a canvas on which TDGControl::Paint has
 * already set the zoomed pen and font. A move first shifts the box through the base class, then
 * the controls found within its former bounds, and last calls Changed on those controls and on
 * their connectors. The two caption placements are saved as tags after those of the base class.
 */
#include "diagram/core/DGGroupBoxControl.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/dgbase.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/Geometry.h"
#include "model/zGroupbox.h"

#include <algorithm>
#include <unordered_set>

TDGGroupBoxControl::TDGGroupBoxControl(TDGPanel* diagram) : TDGControl(diagram)
{
    TypeTag = QStringLiteral("GROUPBOXC");
    Pen = TPen{psSolid, 0, pmCopy, clBlack};
    Brush = TBrush{bsSolid, clSilver};
    Font.Name = QStringLiteral("Arial");
    Width = 200;
    Height = 200;
    Shadow = false;
    Background = true;
    CanConnect = false;
}

void TDGGroupBoxControl::SetAlignment(int value)
{
    if (value == Alignment)
        return;
    Alignment = value;
    Invalidate();
}

void TDGGroupBoxControl::SetAlignmentType(int value)
{
    if (value == AlignmentType)
        return;
    AlignmentType = value;
    Invalidate();
}

void TDGGroupBoxControl::SetWordWrap(bool value)
{
    if (value == WordWrap)
        return;
    WordWrap = value;
    Invalidate();
}

QString TDGGroupBoxControl::Caption() const
{
    const auto* box = dynamic_cast<const TBRNGroupbox*>(ModelObject());
    return box ? box->ObjectCaption : QString();
}

void TDGGroupBoxControl::Changed()
{
    // The first Invalidate covers the old rectangle, the second the one after each side is raised
    // to at least 10, so that a width of 4 becomes 10.
    if (Ready) {
        Invalidate();
        Width = std::max(Width, 10);
        Height = std::max(Height, 10);
        Invalidate();
    }
    TDGControl::Changed();
}

void TDGGroupBoxControl::PaintContent(TCanvas& canvas, const TRect& rect, int zoom)
{
    if (!ModelObject())
        return;
    TRect text = rect;
    const int pen = GetPenWidth(canvas.Pen);
    if (pen > 0)
        text = TRect{rect.Left + pen, rect.Top + pen, rect.Right - pen, rect.Bottom - pen};
    if (!IsTransparent())
        canvas.FillRect(rect);
    if (pen > 0) {
        // The outline is drawn with a clear brush, since the filling is done above and a
        // transparent box must stay unfilled.
        const TBrush brush = canvas.Brush;
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect);
        canvas.Brush = brush;
    }
    const QString caption = Caption();
    if (caption.isEmpty())
        return;
    const TSize size = canvas.TextExtent(caption);
    // Left is the fallback for other values. Centred, a text area from 10 to 110 and a caption 40
    // wide give 10 + (100 - 40) / 2 = 40.
    int x = text.Left;
    if (Alignment == 1)
        x = text.Right - size.cx;
    else if (Alignment == 2)
        x = text.Left + (text.Width() - size.cx) / 2;
    const int y = AlignmentType == 1 ? text.Bottom - size.cy : text.Top;
    const TBrush brush = canvas.Brush;
    canvas.Brush.Style = bsClear;
    canvas.TextRect(text, x, y, caption);
    canvas.Brush = brush;
}

void TDGGroupBoxControl::MoveBy(int dx, int dy)
{
    // Taken before the move, because the contents are still at their old places and must be tested
    // against the old rectangle.
    const TRect before = GetBounds();
    const int oldLeft = Left;
    const int oldTop = Top;
    TDGControl::MoveBy(dx, dy);
    if (!Diagram || (Left == oldLeft && Top == oldTop && dx == 0 && dy == 0))
        return;
    std::vector<TDGControl*> carried;
    for (int i = 0; i < Diagram->ControlCount(); ++i) {
        TDGControl* c = Diagram->GetControl(i);
        if (c == this || Diagram->Selection.Contains(c))
            continue;
        const TRect r = c->GetBounds();
        if (r.Left >= before.Left && r.Top >= before.Top && r.Right <= before.Right && r.Bottom <= before.Bottom) {
            c->MoveBy(dx, dy);
            carried.push_back(c);
        }
    }
    for (TDGControl* c : carried)
        c->Changed();
    // The lines of the carried controls follow them.
    std::unordered_set<TDGConnector*> seen;
    // A connector between two carried controls is attached to both; the set makes sure that
    // Changed runs once for it. The list is copied, so that Changed may alter the attachments
    // during the loop.
    for (TDGControl* c : carried)
        for (TDGConnector* k : std::vector<TDGConnector*>(c->AttachedConnectors()))
            if (seen.insert(k).second)
                k->Changed();
}

void TDGGroupBoxControl::WriteProperties(QString& text) const
{
    TDGControl::WriteProperties(text);
    text += WriteXMLTag(QStringLiteral("ALIGNMENT"), QString::number(Alignment));
    text += WriteXMLTag(QStringLiteral("ALIGNMENTTYPE"), QString::number(AlignmentType));
}

void TDGGroupBoxControl::ReadProperties(const QString& text)
{
    TDGNotReady notReady(this);
    TDGControl::ReadProperties(text);
    // Each search starts at 1 again, so the two tags may stand in either order.
    int position = 1;
    Alignment = DGStrToInt(GetXMLTagValue(QStringLiteral("ALIGNMENT"), position, text, QStringLiteral("0")));
    position = 1;
    AlignmentType = DGStrToInt(GetXMLTagValue(QStringLiteral("ALIGNMENTTYPE"), position, text, QStringLiteral("0")));
}
