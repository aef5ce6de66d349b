/*
 * Keeps the selected objects, their grab handles and a lookup set in step, and applies group
 * operations to them. Handles are built from a control's zoomed bounds or a connector's points and
 * stay in surface pixels, so they have to be placed again after the object changes. A drag moves
 * just an outline: BeginDrag sets the start point, DragTo shifts the outline, EndDrag takes it
 * away, and the objects move when DropAt is called. Repaints go through the diagram in client
 * coordinates, that is, surface pixels less the scroll position.
 */
#include "diagram/core/DGSelection.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/dgbase.h"
#include "foundation/gfx/Geometry.h"

#include <algorithm>

namespace {

TRect dgsel_grown(const TRect& r, int d)
{
    return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

TRect dgsel_toClient(const TDGPanel* diagram, const TRect& r)
{
    return TRect{r.Left - diagram->ScrollX, r.Top - diagram->ScrollY, r.Right - diagram->ScrollX,
                 r.Bottom - diagram->ScrollY};
}

// Handle kinds in the order in which a control's handles are kept.
constexpr int kControlHandleOrder[8] = {1, 4, 6, 2, 7, 8, 5, 3};

} // namespace

void TDGGrabHandle::Invalidate() const
{
    if (Diagram && Diagram->Host())
        Diagram->InvalidateClientRect(dgsel_grown(dgsel_toClient(Diagram, Bounds()), 3));
}

void TDGGrabHandle::Paint(TCanvas& canvas, int offsetX, int offsetY) const
{
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 0;
    canvas.Pen.Color = 0;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0;
    canvas.FillRect(TRect{m_x - offsetX, m_y - offsetY, m_x - offsetX + 5, m_y - offsetY + 5});
}

std::vector<const TDGGrabHandle*> TDGSelection::Handles() const
{
    std::vector<const TDGGrabHandle*> result;
    for (const THandles& entry : m_handles)
        for (const TDGGrabHandle& h : entry.Handles)
            result.push_back(&h);
    return result;
}

// Linear search by identity. The pointer is into m_handles and is invalid as soon as an object is
// added or removed.
TDGSelection::THandles* TDGSelection::entryOf(const TDGObject* object)
{
    for (THandles& entry : m_handles)
        if (entry.Object == object)
            return &entry;
    return nullptr;
}

void TDGSelection::placeControlHandles(const TDGControl* control, std::vector<TDGGrabHandle>& handles) const
{
    // Growing the bounds by 8 puts the 5-pixel handles outside the control with a gap of 3. A
    // control from 100 to 200 gives r from 92 to 208; the left handle covers 92 to 97, the right
    // one 203 to 208, and the middle one starts at 92 + (116 - 5) / 2 = 147.
    const TRect r = dgsel_grown(control->GetZoomedBounds(), 8);
    const int midX = (r.Width() - 5) / 2;
    const int midY = (r.Height() - 5) / 2;
    for (TDGGrabHandle& h : handles) {
        int x = r.Left;
        int y = r.Top;
        switch (h.Kind) {
        case 1: x = r.Left; y = r.Top; break;
        case 2: x = r.Left; y = r.Top + midY; break;
        case 3: x = r.Left; y = r.Bottom - 5; break;
        case 4: x = r.Left + midX; y = r.Top; break;
        case 5: x = r.Left + midX; y = r.Bottom - 5; break;
        case 6: x = r.Right - 5; y = r.Top; break;
        case 7: x = r.Right - 5; y = r.Top + midY; break;
        case 8: x = r.Right - 5; y = r.Bottom - 5; break;
        default: break;
        }
        h.SetX(x);
        h.SetY(y);
    }
}

void TDGSelection::createHandles(THandles& entry)
{
    // The old positions are lost here, so callers replacing visible handles invalidate them
    // beforehand; the loop at the end repaints the new places.
    entry.Handles.clear();
    if (TDGControl* control = entry.Object->AsControl()) {
        for (int kind : kControlHandleOrder)
            entry.Handles.emplace_back(Diagram, control, kind);
        placeControlHandles(control, entry.Handles);
    } else if (TDGConnector* connector = entry.Object->AsConnector()) {
        const int zoom = Diagram->Zoom();
        for (const TDGPoint& p : connector->Points) {
            TDGGrabHandle h(Diagram, connector, 0);
            // Less 2 centres the 5-pixel square on the bend point: a point at 50 gets a handle
            // covering pixels 48 to 52.
            h.SetX(DGScale(p.X, zoom) - 2);
            h.SetY(DGScale(p.Y, zoom) - 2);
            entry.Handles.push_back(h);
        }
    }
    for (const TDGGrabHandle& h : entry.Handles)
        h.Invalidate();
}

void TDGSelection::Add(TDGObject* object)
{
    if (!object || Contains(object))
        return;
    if (TDGConnector* connector = object->AsConnector(); connector && connector->Hidden)
        return;
    // A control pushes selected connectors out. Nothing is removed when a connector is added, so
    // one can join controls that are already selected.
    if (object->IsControl())
        RemoveConnectors();
    m_items.push_back(object);
    m_set.insert(object);
    // Pushed right after the item, because Remove uses one index for both lists.
    m_handles.push_back(THandles{object, {}});
    createHandles(m_handles.back());
    // Fired after the handles exist. Remove, Clear and Forget do not fire it.
    if (OnChange)
        OnChange(this);
}

void TDGSelection::Remove(TDGObject* object)
{
    if (!Contains(object))
        return;
    // The position in m_items is also the position in m_handles. The handles are invalidated
    // before the erase, while their places are still known.
    const auto it = std::find(m_items.begin(), m_items.end(), object);
    const size_t index = size_t(it - m_items.begin());
    for (const TDGGrabHandle& h : m_handles[index].Handles)
        h.Invalidate();
    m_items.erase(it);
    m_handles.erase(m_handles.begin() + std::ptrdiff_t(index));
    m_set.erase(object);
}

void TDGSelection::Clear()
{
    while (!m_items.empty())
        Remove(m_items.back());
}

void TDGSelection::Forget()
{
    // Touches neither the objects nor the surface, unlike Clear, which reads the handles to
    // repaint them.
    m_items.clear();
    m_handles.clear();
    m_set.clear();
}

void TDGSelection::RemoveConnectors()
{
    // Counts down because Remove erases entry i; the entries still to be visited keep their
    // indexes.
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i]->IsConnector())
            Remove(m_items[i]);
}

int TDGSelection::CountControls() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const TDGObject* o) { return o->IsControl(); }));
}

TRect TDGSelection::outlineRect(const TDGControl* control) const
{
    // DragOffset is in surface pixels, so it is added to the zoomed bounds, and snapping comes
    // after the shift.
    TRect r = control->GetZoomedBounds();
    r = TRect{r.Left + DragOffset.X, r.Top + DragOffset.Y, r.Right + DragOffset.X, r.Bottom + DragOffset.Y};
    Diagram->SnapRect(r);
    return r;
}

void TDGSelection::invalidateOutlines() const
{
    if (!Diagram->Host())
        return;
    for (TDGObject* o : m_items)
        if (const TDGControl* c = o->AsControl())
            Diagram->InvalidateClientRect(dgsel_toClient(Diagram, dgsel_grown(outlineRect(c), 3)));
}

void TDGSelection::BeginDrag(int x, int y)
{
    Dragging = true;
    DragOffset = TPoint{0, 0};
    DragStart = TPoint{x, y};
}

void TDGSelection::DragTo(int x, int y)
{
    // Called with the old offset to wipe the previous outline, then with the new one to draw the
    // next.
    invalidateOutlines();
    DragOffset = TPoint{x - DragStart.X, y - DragStart.Y};
    invalidateOutlines();
}

void TDGSelection::EndDrag()
{
    invalidateOutlines();
    Dragging = false;
}

void TDGSelection::DropAt(int x, int y)
{
    // Measured from DragStart, so BeginDrag must have run. A drop on the starting pixel counts as
    // a click and moves nothing.
    DragOffset = TPoint{x - DragStart.X, y - DragStart.Y};
    if (x == DragStart.X && y == DragStart.Y)
        return;
    MoveBy(DragOffset.X, DragOffset.Y);
}

void TDGSelection::MoveBy(int dx, int dy)
{
    // A copy, since Remove and Add in the loop rearrange m_items.
    const std::vector<TDGObject*> items = m_items;
    for (TDGObject* o : items) {
        TDGControl* control = o->AsControl();
        if (!control)
            continue;
        // Taking the control out repaints its handles at the old place, and adding it again builds
        // them at the new one. As each goes to the back in turn, the controls end in their former
        // order. Add also drops selected connectors and fires OnChange for each control.
        Remove(control);
        control->MoveBy(dx, dy);
        Add(control);
    }
    // Connectors between two selected controls move with them.
    std::vector<TDGConnector*> shifted;
    for (TDGObject* o : items) {
        const TDGControl* control = o->AsControl();
        if (!control)
            continue;
        // Collected at the From end alone, so that a connector listed by both of its controls is
        // not shifted twice. The test runs after the loop above, when all moved controls are
        // selected again.
        for (TDGConnector* c : control->AttachedConnectors()) {
            if (c->FromControl() == control && Contains(c->ToControl()))
                shifted.push_back(c);
        }
    }
    // Shifting follows the connectors' sequence and not the order in which the controls were
    // selected.
    std::sort(shifted.begin(), shifted.end(),
              [](const TDGConnector* a, const TDGConnector* b) { return a->Sequence() < b->Sequence(); });
    for (TDGConnector* c : shifted)
        c->ShiftPoints(dx, dy);
    RefreshConnectors();
}

void TDGSelection::ResizeTo(int x, int y)
{
    if (m_items.size() != 1)
        return;
    TDGControl* control = m_items.front()->AsControl();
    if (!control)
        return;
    // Kinds 1 to 3 move the left edge and 6 to 8 the right; 1, 4, 6 move the top and 3, 5, 8 the
    // bottom. With Left 30, Width 100 and kind 8, a pointer 20 to the right of the anchor gives
    // right 150 and width 120. The distance is added to the current bounds and ResizeAnchor is not
    // advanced here, so a caller resizing in steps must advance it.
    const int kind = ResizeKind;
    int dx = 0;
    int dy = 0;
    if ((kind >= 1 && kind <= 3) || (kind >= 6 && kind <= 8))
        dx = x - ResizeAnchor.X;
    if (kind == 1 || kind == 4 || kind == 6 || kind == 3 || kind == 5 || kind == 8)
        dy = y - ResizeAnchor.Y;
    int left = control->Left;
    int top = control->Top;
    int right = control->Left + control->Width;
    int bottom = control->Top + control->Height;
    if (kind >= 1 && kind <= 3)
        left += dx;
    else if (kind >= 6 && kind <= 8)
        right += dx;
    if (kind == 1 || kind == 4 || kind == 6)
        top += dy;
    else if (kind == 3 || kind == 5 || kind == 8)
        bottom += dy;
    const int width = right - left;
    const int height = bottom - top;
    // An edge dragged onto or past the opposite one is ignored and the last valid size stays. The
    // fields are set directly, with a repaint but without Changed.
    if (width > 1 && height > 1) {
        control->Invalidate();
        control->Left = left;
        control->Top = top;
        control->Width = width;
        control->Height = height;
        control->Invalidate();
    }
    // With exactly one item selected, the first entry is this control's.
    THandles& entry = m_handles.front();
    for (const TDGGrabHandle& h : entry.Handles)
        h.Invalidate();
    placeControlHandles(control, entry.Handles);
    for (const TDGGrabHandle& h : entry.Handles)
        h.Invalidate();
}

// Returns the kind of the handle under a surface point, or 0 when resizing is not possible there.
// Connector handles are passed over. The first handle hit decides, also when its kind is refused:
// a control of fixed height accepts 2 and 7, one of fixed width 4 and 5.
int TDGSelection::HandleAt(int x, int y) const
{
    for (const THandles& entry : m_handles) {
        const TDGControl* control = entry.Object->IsControl() ? static_cast<const TDGControl*>(entry.Object) : nullptr;
        if (!control)
            continue;
        for (const TDGGrabHandle& h : entry.Handles) {
            if (!PointInRect(x, y, h.Bounds()))
                continue;
            const int kind = h.Kind;
            if (!control->HeightSizable && !control->WidthSizable)
                return 0;
            if (!control->HeightSizable)
                return (kind == 2 || kind == 7) ? kind : 0;
            if (!control->WidthSizable)
                return (kind == 4 || kind == 5) ? kind : 0;
            return kind;
        }
    }
    return 0;
}

void TDGSelection::Align(int horizontal, int vertical)
{
    if (m_items.size() < 2)
        return;
    // All limits are taken before anything moves, so each control is aligned to the same edges.
    const int minLeft = Diagram->GetObjectsLeft(true);
    const int minTop = Diagram->GetObjectsTop(true);
    const int maxRight = Diagram->GetObjectsRight(true, true);
    const int maxBottom = Diagram->GetObjectsBottom(true, true);
    const TDGControl* leftmost = nullptr;
    const TDGControl* topmost = nullptr;
    for (TDGObject* o : m_items) {
        const TDGControl* c = o->AsControl();
        if (!c)
            continue;
        // With equal positions the control selected later becomes the reference.
        if (!leftmost || c->Left <= leftmost->Left)
            leftmost = c;
        if (!topmost || c->Top <= topmost->Top)
            topmost = c;
    }
    // The entries stay and only their handles go, which keeps m_handles parallel to m_items until
    // createHandles fills them again at the end.
    for (THandles& entry : m_handles) {
        for (const TDGGrabHandle& h : entry.Handles)
            h.Invalidate();
        entry.Handles.clear();
    }
    for (TDGObject* o : m_items) {
        TDGControl* c = o->AsControl();
        if (!c)
            continue;
        c->Invalidate();
        // 1 aligns to the left limit, 2 to the right limit, 3 to the centre of the leftmost
        // control. For 3, a reference at 30 with width 100 has its centre at 80, so a control 40
        // wide goes to 60. The reference computes its own Left again and stays put, so it remains
        // usable throughout the loop.
        if (horizontal == 1)
            c->Left = minLeft;
        else if (horizontal == 2)
            c->Left = maxRight - c->Width;
        else if (horizontal == 3 && leftmost)
            c->Left = leftmost->Width / 2 + leftmost->Left - c->Width / 2;
        if (vertical == 1)
            c->Top = minTop;
        else if (vertical == 2)
            c->Top = maxBottom - c->Height;
        else if (vertical == 3 && topmost)
            c->Top = topmost->Height / 2 + topmost->Top - c->Height / 2;
        c->Invalidate();
    }
    RefreshConnectors();
    for (THandles& entry : m_handles)
        createHandles(entry);
}

void TDGSelection::RefreshConnectors()
{
    // Both lists are copied, so the loops stay valid if Changed alters the selection or the
    // attachments.
    const std::vector<TDGObject*> items = m_items;
    for (TDGObject* o : items)
        if (TDGControl* c = o->AsControl())
            for (TDGConnector* connector : std::vector<TDGConnector*>(c->AttachedConnectors()))
                connector->Changed();
}

void TDGSelection::UpdateConnectorHandles(TDGConnector* connector)
{
    THandles* entry = entryOf(connector);
    if (!entry)
        return;
    const int zoom = Diagram->Zoom();
    // A different number of points means a bend was added or removed, so the handles are rebuilt.
    // Otherwise just those that moved are repainted.
    if (entry->Handles.size() != connector->Points.size()) {
        for (const TDGGrabHandle& h : entry->Handles)
            h.Invalidate();
        createHandles(*entry);
        return;
    }
    for (size_t i = 0; i < entry->Handles.size(); ++i) {
        TDGGrabHandle& h = entry->Handles[i];
        const int x = DGScale(connector->Points[i].X, zoom) - 2;
        const int y = DGScale(connector->Points[i].Y, zoom) - 2;
        if (h.X() != x || h.Y() != y) {
            h.Invalidate();
            h.SetX(x);
            h.SetY(y);
            h.Invalidate();
        }
    }
}

void TDGSelection::Paint(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY) const
{
    TCanvasSaver saver(canvas);
    // The test uses the same client rectangle, grown by 3, that Invalidate marks for repainting.
    for (const THandles& entry : m_handles)
        for (const TDGGrabHandle& h : entry.Handles)
            if (RectsNear(dgsel_grown(dgsel_toClient(Diagram, h.Bounds()), 3), clipRect))
                h.Paint(canvas, offsetX, offsetY);
    if (!Dragging)
        return;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = TColor(0xF48542);
    for (TDGObject* o : m_items) {
        const TDGControl* c = o->AsControl();
        if (!c)
            continue;
        TRect r = outlineRect(c);
        r = TRect{r.Left - offsetX, r.Top - offsetY, r.Right - offsetX, r.Bottom - offsetY};
        // Drawn as lines, not as a rectangle, so the brush does not fill the controls beneath.
        canvas.MoveTo(r.Left, r.Top);
        canvas.LineTo(r.Right, r.Top);
        canvas.LineTo(r.Right, r.Bottom);
        canvas.LineTo(r.Left, r.Bottom);
        canvas.LineTo(r.Left, r.Top);
    }
}
