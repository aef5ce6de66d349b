/*
 * Gives diagram objects their common state, saving and deletion, and gives rectangular controls
 * their geometry, painting, links and attached connectors. Positions and sizes are kept in
 * unzoomed diagram units; painting, hit tests and repaint requests scale them by the zoom first
 * and then, where needed, subtract the scroll offset in pixels. Setters that compare first do
 * nothing for an equal value, and otherwise end in Invalidate for a mere repaint or in Changed for
 * more. A control enters its panel's list when it is constructed and leaves it through Delete.
 */
#include "diagram/core/DGObject.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/dgbase.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/Geometry.h"
#include "model/zNamedObject.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TDGObject

TDGObject::TDGObject(TDGPanel* diagram) : Diagram(diagram)
{
    Pen.Color = clYellow;
    Pen.Width = 2;
    Pen.Style = psSolid;
}

TDGObject::~TDGObject() = default;

void TDGObject::SetModelObject(TBRNNamedObject* object)
{
    TBRNNamedObject* old = m_model;
    m_model = object;
    // The old object is passed along because m_model already holds the new one when the panel is
    // told.
    if (Diagram)
        Diagram->modelObjectSet(this, old);
}

TDGControl* TDGObject::AsControl()
{
    return IsControl() ? static_cast<TDGControl*>(this) : nullptr;
}

TDGConnector* TDGObject::AsConnector()
{
    return IsConnector() ? static_cast<TDGConnector*>(this) : nullptr;
}

void TDGObject::SetPen(const TPen& pen)
{
    Pen = pen;
    PenChanged();
}

void TDGObject::SetFont(const TFont& font)
{
    Font = font;
    FontChanged();
}

void TDGObject::Changed()
{
    if (Diagram)
        Diagram->GeometryChanged();
    // Inside an update the object is also queued on the panel; the geometry notice above is given
    // at once in either case.
    if (Diagram && Diagram->InUpdate)
        Diagram->QueuePending(this);
}

void TDGObject::WriteProperties(QString& text) const
{
    text += WriteXMLTag(QStringLiteral("ID"), GetObjectID());
    text += WriteXMLTag(QStringLiteral("DIAGRAMID"), Diagram ? Diagram->DiagramID : QString());
}

// WriteProperties is virtual, so the block holds the tags of the actual class; each override calls
// its base first, which puts ID and DIAGRAMID at the front.
QString TDGObject::SaveToText() const
{
    QString inner;
    WriteProperties(inner);
    return WriteXMLBlock(TypeTag, inner);
}

// The object is gone when this returns, so the caller must not touch it again; without a panel it
// must have been created with new. OnDelete runs first, while the object is still whole and
// listed. Selection, host and HotObject then drop their pointers before the panel frees it.
void TDGObject::Delete()
{
    if (OnDelete)
        OnDelete(this);
    if (!Diagram) {
        delete this;
        return;
    }
    Diagram->Selection.Remove(this);
    if (Diagram->Host())
        Diagram->Host()->ObjectRemoved(this);
    if (Diagram->HotObject == this) {
        Diagram->HotObject = nullptr;
        Diagram->ClearHint();
    }
    // Needs the bounds and the panel, so it has to come before the removal.
    Invalidate();
    Diagram->removeObject(this);   // frees the object
}

QString TDGObject::GetObjectID() const
{
    return m_model ? m_model->ID : QString();
}

void TDGObject::SetDimmed(bool value)
{
    if (value == Dimmed)
        return;
    Dimmed = value;
    Invalidate();
}

int TDGObject::GetZoom() const
{
    return Diagram ? Diagram->Zoom() : 100;
}

TColor TDGObject::GetDimLineColor() const
{
    return GetShadowColor(GetDimFillColor());
}

TColor TDGObject::GetDimFillColor() const
{
    return Diagram ? Diagram->GetBackgroundColor() : TColor(15391681);
}

// ---------------------------------------------------------------------------
// TDGControl

TDGControl::TDGControl(TDGPanel* diagram) : TDGObject(diagram)
{
    Brush.Style = bsSolid;
    Brush.Color = clSilver;
    // From here the panel holds the control, which must therefore be removed with Delete and not
    // with a plain delete.
    if (diagram)
        diagram->m_controls.emplace_back(this);
}

TDGControl::~TDGControl()
{
    // Connectors keep no pointer to a control that is gone.
    const std::vector<TDGConnector*> attached = m_attached;
    // Runs over a copy, so that Detach is free to change m_attached.
    for (TDGConnector* connector : attached)
        connector->Detach(this);
}

void TDGControl::PaintBackground(TCanvas& canvas, const TRect& rect, int zoom)
{
    // Asks the virtual getter, not the Rounded field, since a control may fix its own value:
    // TDGEntityControl gives 0 in notation 1 and 8 otherwise.
    const int rounded = GetRounded();
    if (rounded != 0) {
        canvas.RoundRect(rect, rounded, rounded);
    } else {
        canvas.FillRect(rect);
    }
}

void TDGControl::SetAutoSize(bool value)
{
    if (value == AutoSize)
        return;
    AutoSize = value;
    // A control that sizes itself cannot be sized by hand, so both flags are the opposite of
    // AutoSize. They are set before Changed, which may already rely on them.
    WidthSizable = !value;
    HeightSizable = !value;
    Changed();
}

void TDGControl::SetRounded(int value)
{
    if (value == Rounded)
        return;
    Rounded = value;
    Invalidate();
}

void TDGControl::Paint(TCanvas& canvas, int offsetX, int offsetY, int zoom)
{
    TRect rect = GetBounds();
    ZoomRect(rect, zoom);
    if (rect.Width() <= 1 || rect.Height() <= 1)
        return;
    rect.Left -= offsetX;
    rect.Right -= offsetX;
    rect.Top -= offsetY;
    rect.Bottom -= offsetY;
    TCanvasSaver saver(canvas);
    canvas.Pen = Pen;
    canvas.Brush = Brush;
    canvas.Font = Font;
    if (Dimmed) {
        canvas.Pen.Color = GetDimLineColor();
        canvas.Brush.Color = GetDimFillColor();
        canvas.Font.Color = GetDimLineColor();
    }
    // The zoom is applied to the canvas copies; the control's own Font and Pen stay unscaled, as
    // MeasureText and saving need them.
    ZoomFont(canvas.Font, zoom);
    ZoomPen(canvas.Pen, zoom);
    PaintContent(canvas, rect, zoom);
}

void TDGControl::PaintShadow(TCanvas& canvas, int offsetX, int offsetY, int zoom)
{
    if (!Shadow || Notation == 1)
        return;
    TRect rect = GetBounds();
    ZoomRect(rect, zoom);
    // Read before the brush is replaced below: the shade comes from the colour the caller left on
    // the canvas, not from the control's own filling.
    const TColor shadow = GetShadowColor(canvas.Brush.Color);
    TCanvasSaver saver(canvas);
    canvas.Pen = Pen;
    canvas.Pen.Style = psClear;
    canvas.Brush = Brush;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = shadow;
    // The shadow is shifted by 4 diagram units, the same 4 that GetClientBounds adds; change both
    // together. At zoom 150 this is 6 pixels, at zoom 10 it rounds to 0.
    const int d = DGScale(4, zoom);
    rect = TRect{rect.Left - offsetX + d, rect.Top - offsetY + d, rect.Right - offsetX + d, rect.Bottom - offsetY + d};
    PaintBackground(canvas, rect, zoom);
}

void TDGControl::PaintIfVisible(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, int zoom,
                                bool clipTest)
{
    // The test uses the panel's own zoom and scroll position, not the ones passed in, so a caller
    // that paints with different ones should pass clipTest as false.
    if (!clipTest || RectsNear(GetClientBounds(), clipRect))
        Paint(canvas, offsetX, offsetY, zoom);
}

// Takes surface pixels: at zoom 200 a dx of 10 moves the control by 5 units, and at zoom 400 a dx
// of 1 rounds to 0. The position is held to the diagram before it is snapped to the grid. Changed
// is not called and connectors are not told; the caller does both, as TDGGroupBoxControl::MoveBy
// does for the controls it carries.
void TDGControl::MoveBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    Invalidate();
    const int zoom = GetZoom();
    Left += DGUnscale(dx, zoom);
    if (Left < 0)
        Left = 0;
    const int dw = Diagram ? Diagram->DiagramWidth : 0;
    const int dh = Diagram ? Diagram->DiagramHeight : 0;
    if (Diagram && Left + Width > dw)
        Left = dw - Width;
    Top += DGUnscale(dy, zoom);
    if (Top < 0)
        Top = 0;
    if (Diagram && Top + Height > dh)
        Top = dh - Height;
    if (Diagram)
        Diagram->SnapToGrid(Left, Top);
    Invalidate();
}

void TDGControl::Invalidate()
{
    // Comes before the host test, because a panel without a host has to learn of new geometry too.
    if (Diagram)
        Diagram->GeometryChanged();
    if (!Diagram || !Diagram->Host())
        return;
    TRect r = GetClientBounds();
    const int w = GetPenWidth(Pen);
    Diagram->InvalidateClientRect(TRect{r.Left - w, r.Top - w, r.Right + w, r.Bottom + w});
}

void TDGControl::Changed()
{
    TDGObject::Changed();
    if (Ready && Diagram && Diagram->Selection.Contains(this)) {
        Diagram->Selection.Remove(this);
        Diagram->Selection.Add(this);
    }
}

// Each link is "left|top|right|bottom|target", unscaled and relative to the control's corner. With
// Left 100 and zoom 200, a link from 5 to 60 covers the pixels from 210 to 320. The first hit
// wins, entries with fewer than four fields are skipped, and no hit clears the hot link.
void TDGControl::MouseMoveAt(int x, int y)
{
    const int zoom = GetZoom();
    int found = -1;
    for (int i = 0; i < Links.size(); ++i) {
        const QStringList f = Links[i].split(QLatin1Char('|'));
        if (f.size() < 4)
            continue;
        const TRect r{DGScale(StrToIntSafe(f[0]) + Left, zoom), DGScale(StrToIntSafe(f[1]) + Top, zoom),
                      DGScale(StrToIntSafe(f[2]) + Left, zoom), DGScale(StrToIntSafe(f[3]) + Top, zoom)};
        if (PointInRect(x, y, r)) {
            found = i;
            break;
        }
    }
    SetHotLink(found);
}

// Acts on the link that the last MouseMoveAt made hot, not on the point given. The range test also
// covers a Links list that has become shorter since then.
bool TDGControl::ClickAt(int x, int y)
{
    if (HotLink < 0 || HotLink >= Links.size())
        return false;
    const QStringList f = Links[HotLink].split(QLatin1Char('|'));
    // The target may contain the separator itself, so all fields from the fifth on are joined
    // again: "1|2|3|4|a|b" gives "a|b".
    const QString target = f.size() >= 5 ? f.mid(4).join(QLatin1Char('|')) : QString();
    // The target is copied and the hot link cleared before the handler runs, since the handler may
    // change the control or its links.
    SetHotLink(-1);
    if (Diagram && Diagram->OnLinkClick)
        Diagram->OnLinkClick(target);
    return true;
}

void TDGControl::MouseLeave()
{
    SetHotLink(-1);
}

// Enters the grid cells of the four corners, not the cells between them. With cells of 100 by 100,
// a control at 150,20 sized 100 by 100 gives "1,0", "2,0", "2,1" and "1,1".
void TDGControl::AddCornerCells(TDGCellList& list, int cellWidth, int cellHeight) const
{
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const int right = Left + Width;
    const int bottom = Top + Height;
    const TPoint corners[4] = {{Left, Top}, {right, Top}, {right, bottom}, {Left, bottom}};
    for (const TPoint& c : corners)
        list.insert(QString::number(c.X / cellWidth) + QLatin1Char(',') + QString::number(c.Y / cellHeight));
}

void TDGControl::WriteProperties(QString& text) const
{
    TDGObject::WriteProperties(text);
    text += WriteXMLTag(QStringLiteral("W"), QString::number(Width));
    text += WriteXMLTag(QStringLiteral("H"), QString::number(Height));
    text += WriteXMLTag(QStringLiteral("L"), QString::number(Left));
    text += WriteXMLTag(QStringLiteral("T"), QString::number(Top));
    text += WriteXMLTag(QStringLiteral("BRUSH"), BrushToText(Brush));
    text += WriteXMLTag(QStringLiteral("PEN"), PenToText(Pen));
    text += WriteXMLTag(QStringLiteral("FONT"), FontToText(Font));
    text += WriteXMLTag(QStringLiteral("TR"), BoolTo01(IsTransparent()));
    text += WriteXMLTag(QStringLiteral("AS"), BoolTo01(AutoSize));
    text += WriteXMLTag(QStringLiteral("ROUNDED"), QString::number(GetRounded()));
}

void TDGControl::ReadProperties(const QString& text)
{
    if (Diagram)
        Diagram->GeometryChanged();
    TDGObject::ReadProperties(text);
    const QString d100 = QStringLiteral("100");
    // The size divides the attachment points of connectors: never below 1.
    Width = std::max(1, DGStrToInt(ReadXMLTag(QStringLiteral("W"), text, d100)));
    Height = std::max(1, DGStrToInt(ReadXMLTag(QStringLiteral("H"), text, d100)));
    Left = DGStrToInt(ReadXMLTag(QStringLiteral("L"), text, d100));
    Top = DGStrToInt(ReadXMLTag(QStringLiteral("T"), text, d100));
    if (const QString v = ReadXMLTag(QStringLiteral("BRUSH"), text); !v.isEmpty())
        TextToBrush(v, Brush);   // an absent value changes nothing
    if (const QString v = ReadXMLTag(QStringLiteral("PEN"), text); !v.isEmpty())
        TextToPen(v, Pen);   // an absent value changes nothing
    if (const QString v = ReadXMLTag(QStringLiteral("FONT"), text); !v.isEmpty())
        TextToFont(v, Font);   // an absent value changes nothing
    // Has to follow BRUSH, because transparency is kept in the brush style and reading the brush
    // later could overwrite it.
    SetTransparent(IsOneOrYes(ReadXMLTag(QStringLiteral("TR"), text, QStringLiteral("0"))));
    SetAutoSize(IsOneOrYes(ReadXMLTag(QStringLiteral("AS"), text, QStringLiteral("0"))));
    SetRounded(DGStrToInt(ReadXMLTag(QStringLiteral("ROUNDED"), text, QStringLiteral("0"))));
    if (Diagram) {
        // The far edge is checked first and zero last, so an oversized control ends at 0: width
        // 1200 in a diagram of 1000 gives -200, then 0.
        if (Left + Width > Diagram->DiagramWidth)
            Left = Diagram->DiagramWidth - Width;
        if (Left < 0)
            Left = 0;
        if (Top + Height > Diagram->DiagramHeight)
            Top = Diagram->DiagramHeight - Height;
        if (Top < 0)
            Top = 0;
    }
}

void TDGControl::SetBrush(const TBrush& brush)
{
    Brush = brush;
    BrushChanged();
}

TRect TDGControl::GetBounds() const
{
    // A negative size is turned round: Left 100 with Width -30 gives 70 to 100.
    return NormalizeRect(TRect{Left, Top, Left + Width, Top + Height});
}

TRect TDGControl::GetZoomedBounds() const
{
    TRect r = GetBounds();
    ZoomRect(r, GetZoom());
    return r;
}

TRect TDGControl::GetClientBounds() const
{
    TRect r = GetBounds();
    // Added before zooming, because the shadow offset is in diagram units; the scroll position is
    // in pixels and is subtracted afterwards.
    if (Shadow) {
        r.Right += 4;
        r.Bottom += 4;
    }
    ZoomRect(r, GetZoom());
    if (Diagram) {
        r.Left -= Diagram->ScrollX;
        r.Right -= Diagram->ScrollX;
        r.Top -= Diagram->ScrollY;
        r.Bottom -= Diagram->ScrollY;
    }
    return r;
}

// Sets the values as given, without holding them to the diagram, and does not call Changed.
void TDGControl::SetBounds(int left, int top, int width, int height)
{
    if (left == Left && top == Top && width == Width && height == Height)
        return;
    Invalidate();
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    Invalidate();
}

bool TDGControl::ContainsPoint(int x, int y) const
{
    const int zoom = GetZoom();
    const int l = DGScale(Left, zoom);
    const int t = DGScale(Top, zoom);
    // Takes surface pixels and counts both borders as inside: Left 10, Width 20 at zoom 200 covers
    // 20 to 60.
    return x >= l && y >= t && x <= l + DGScale(Width, zoom) && y <= t + DGScale(Height, zoom);
}

void TDGControl::SetTransparent(bool value)
{
    if (value == IsTransparent())
        return;
    Brush.Style = value ? bsClear : bsSolid;
    Changed();
}

void TDGControl::SetHotLink(int index)
{
    // MouseMoveAt calls this for each pointer move, so the test saves a repaint while the pointer
    // stays on the same link.
    if (index == HotLink)
        return;
    HotLink = index;
    Invalidate();
}

// The size is in diagram units, as the font is unscaled: the widest line by the sum of the line
// heights. Empty text, or a line break at the end, still counts as one empty line of full height.
TSize TDGControl::MeasureText(const QString& text, int alignment) const
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    TSize result;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const TSize s = DGMeasureText(Font, line);
        result.cx = std::max(result.cx, s.cx);
        result.cy += s.cy;
    }
    return result;
}

void TDGControl::RefreshConnectors()
{
    if (Updating)
        return;
    // Copied, so that a connector may attach or detach during its Changed call.
    const std::vector<TDGConnector*> attached = m_attached;
    for (TDGConnector* connector : attached)
        connector->Changed();
}

void TDGControl::GetConnectors(std::vector<TDGConnector*>& list) const
{
    list = m_attached;
}

bool TDGControl::IsNearRect(const TRect& rect, bool test) const
{
    return !test || RectsNear(GetClientBounds(), rect);
}
