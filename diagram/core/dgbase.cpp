/*
 * Implements the diagram panel, which owns the controls and connectors, and the list that moves a
 * group of controls together. Geometry is kept in unscaled diagram units; the zoom turns it into
 * surface pixels, and subtracting the scroll offset gives window pixels. Changes meet in shared
 * state: a geometry counter that outdates the hit grid, a dirty flag for the ID index, and a queue
 * of objects waiting for the end of an update. Painting raises a lock that holds off changes to
 * the scroll offset and the drawing size. Windowing is left to a host, which may be absent.
 */
#include "diagram/core/dgbase.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/DiagramOptions.h"
#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "foundation/gfx/Geometry.h"
#include "model/DataDictionaryHelpers.h"
#include "model/zConnection.h"
#include "model/zNamedObject.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace {

// Paper sizes in millimetres by index; 13 is the custom size.
constexpr int kPaperWidth[13] = {212, 212, 184, 297, 210, 148, 127, 254, 279, 212, 420, 594, 841};
// Read in pairs with kPaperWidth: index 4 is 210 x 297, upright A4. PageSizeInUnits swaps the pair
// when the orientation is 1.
constexpr int kPaperHeight[13] = {279, 356, 267, 420, 297, 210, 212, 355, 431, 279, 594, 841, 1189};

// A null object is no connection, so GetSelectedModelObjects lets nulls through and its callers
// have to test for them.
bool dgpanel_isConnection(const TBRNNamedObject* object)
{
    return dynamic_cast<const TBRNConnection*>(object) != nullptr;
}

} // namespace

TDGPanel::TDGPanel() : Selection(this)
{
    // Done before the panel holds any object, so its first text measurement already uses the
    // replacement fonts.
    RegisterDiagramFontSubstitutes();
    // The panel's own handler is read at the time of the event, so it may be set or replaced after
    // construction.
    Selection.OnChange = [this](TDGSelection* selection) {
        if (OnSelectionChange)
            OnSelectionChange(selection);
    };
}

// ClearObjects still calls the host, so a host that is set must outlive the panel or be detached
// with SetHost(nullptr) beforehand.
TDGPanel::~TDGPanel()
{
    HotObject = nullptr;
    Selection.Forget();
    m_pending.clear();
    ClearObjects();
}

// Frees everything at once instead of going through each object's Delete, as Release does. The
// host is told first, with one null call, and the panel's own pointers to objects are dropped
// before the objects they point to.
void TDGPanel::ClearObjects()
{
    if (m_host)
        m_host->ObjectRemoved(nullptr);
    Selection.Forget();
    m_pending.clear();
    HotObject = nullptr;
    // Connectors first, so no control frees under a connector still routing.
    m_connectors.clear();
    m_controls.clear();
    m_controlByID.clear();
    m_connectorByID.clear();
    m_indexDirty = true;
    // The hit grid stores indices into the two lists, so it has to go stale together with them.
    GeometryChanged();
}

// Takes the objects down one by one through their Delete. The loops end only because Delete
// removes the object from its list. Looking at the back of the list afresh each time copes with a
// Delete that takes other objects with it.
void TDGPanel::Release()
{
    Selection.Forget();
    while (!m_controls.empty())
        m_controls.back()->Delete();
    while (!m_connectors.empty())
        m_connectors.back()->Delete();
}

// A new host gets the present state at once. The ranges go before the position, because a scroll
// bar limits a position to the range it has at that moment.
void TDGPanel::SetHost(TDGHost* host)
{
    m_host = host;
    if (m_host) {
        m_host->SetScrollRanges(m_hRange, m_vRange, m_increment);
        m_host->SetScrollPosition(m_hPos, m_vPos);
    }
}

// The position is set again only to have it clamped: with a range of 1000 and a position of 600,
// growing the window from 400 to 700 brings the position down to 300.
void TDGPanel::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
    SetScrollPosition(m_hPos, m_vPos);
    Repaint();
}

// ---------------------------------------------------------------------------
// Objects

void TDGPanel::wireObject(TDGObject* object)
{
    // The object's events are passed on to the panel's handlers, which are looked up at each
    // event, so a handler set after the object was added is still called.
    object->OnLoaded = [this](TDGObject* o) {
        if (OnObjectLoaded)
            OnObjectLoaded(o);
    };
    object->OnDelete = [this](TDGObject* o) {
        if (OnObjectDelete)
            OnObjectDelete(o);
    };
}

// Takes the object out of the pending queue, the ID index and its list, then frees it. The caller
// must not touch the object afterwards.
void TDGPanel::removeObject(TDGObject* object)
{
    if (object->m_pending) {
        m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), object), m_pending.end());
        object->m_pending = false;
    }
    // Has to run while the object is alive, since it asks the object for its kind and compares it
    // with the others in its list.
    forgetIndexed(object);
    GeometryChanged();
    if (object->IsControl()) {
        auto it = std::find_if(m_controls.begin(), m_controls.end(),
                               [object](const std::unique_ptr<TDGControl>& c) { return c.get() == object; });
        if (it != m_controls.end()) {
            // Ownership leaves the list before the erase, so the destructor runs on return, when
            // the list no longer has a gap or a pointer to the object.
            std::unique_ptr<TDGControl> owned = std::move(*it);
            m_controls.erase(it);
            return;   // freed here
        }
    } else {
        auto it = std::find_if(m_connectors.begin(), m_connectors.end(),
                               [object](const std::unique_ptr<TDGConnector>& c) { return c.get() == object; });
        if (it != m_connectors.end()) {
            std::unique_ptr<TDGConnector> owned = std::move(*it);
            m_connectors.erase(it);
            return;
        }
    }
    delete object;   // not in a list
}

// Appends without clearing, in painting order from the back to the front.
void TDGPanel::GetControls(std::vector<TDGControl*>& list) const
{
    for (const auto& c : m_controls)
        list.push_back(c.get());
}

void TDGPanel::GetAllObjects(std::vector<TDGObject*>& list) const
{
    for (const auto& c : m_controls)
        list.push_back(c.get());
    for (const auto& c : m_connectors)
        list.push_back(c.get());
}

// An object without a model object adds a null entry, so callers have to test each one.
void TDGPanel::GetObjects(std::vector<TBRNNamedObject*>& list) const
{
    for (const auto& c : m_controls)
        list.push_back(c->ModelObject());
    for (const auto& c : m_connectors)
        list.push_back(c->ModelObject());
}

// Keeps the ID index in step when an object's model object changes. It must be called after the
// change, because the new model object is read from the object itself; old is the one it had
// before.
void TDGPanel::modelObjectSet(TDGObject* object, TBRNNamedObject* old)
{
    if (m_indexDirty)
        return;
    TBRNNamedObject* now = object->ModelObject();
    // A first model object of the newest object of its list keeps the index
    // valid: it comes after every other object of that list. Anything else
    // rebuilds it on the next look-up.
    const bool newest = object->IsControl() ? (!m_controls.empty() && m_controls.back().get() == object)
                                            : (!m_connectors.empty() && m_connectors.back().get() == object);
    if (old || !now || !newest) {
        m_indexDirty = true;
    GeometryChanged();
        return;
    }
    if (TDGControl* c = object->AsControl()) {
        // An ID that is already present belongs to an earlier object, which must stay the one
        // found, just as after a rebuild.
        if (!m_controlByID.contains(now->ID))
            m_controlByID.insert(now->ID, c);
    } else if (TDGConnector* k = object->AsConnector()) {
        if (!m_connectorByID.contains(now->ID))
            m_connectorByID.insert(now->ID, k);
    }
}

void TDGPanel::forgetIndexed(const TDGObject* object)
{
    if (m_indexDirty)
        return;
    // The entry goes at once (a rebuild on every removal makes deleting many
    // objects quadratic). Where another object bears the same ID, the next
    // look-up rebuilds the index, so that the first of them is found.
    auto drop = [this, object](auto& index, const auto& list) {
        // Searched by value and not by ID, so the entry is found even when the model object's ID
        // has changed since it was indexed. An object that was never indexed, such as a second one
        // with the same ID, leaves the index untouched.
        for (auto it = index.begin(); it != index.end(); ++it) {
            if (it.value() != object)
                continue;
            // A copy, because the erase destroys the key inside the index.
            const QString id = it.key();
            index.erase(it);
            for (const auto& other : list)
                if (other.get() != object)
                    if (TBRNNamedObject* m = other->ModelObject(); m && m->ID == id) {
                        m_indexDirty = true;
                        return;
                    }
            return;
        }
    };
    if (object->IsControl())
        drop(m_controlByID, m_controls);
    else
        drop(m_connectorByID, m_connectors);
}

void TDGPanel::rebuildIndex()
{
    // A later insert replaces an earlier one with the same key: for two controls with one ID at
    // positions 1 and 4, position 4 goes in first and position 1 then takes its place.
    m_controlByID.clear();
    m_connectorByID.clear();
    // Walked backwards so that the first object of an ID is the one kept.
    for (size_t i = m_controls.size(); i-- > 0;)
        if (TBRNNamedObject* m = m_controls[i]->ModelObject())
            m_controlByID.insert(m->ID, m_controls[i].get());
    for (size_t i = m_connectors.size(); i-- > 0;)
        if (TBRNNamedObject* m = m_connectors[i]->ModelObject())
            m_connectorByID.insert(m->ID, m_connectors[i].get());
    m_indexDirty = false;
}

// Returns null when nothing bears the ID; a control wins over a connector with the same ID. Only a
// hit that turns out wrong leads to a second rebuild, a miss returns at once. Standard exceptions
// on the way come out as EBRNException naming the ID.
TDGObject* TDGPanel::FindObjectByID(const QString& id)
{
    try {
        if (m_indexDirty)
            rebuildIndex();
        auto lookup = [&]() -> TDGObject* {
            if (TDGControl* c = m_controlByID.value(id))
                return c;
            return m_connectorByID.value(id);
        };
        TDGObject* found = lookup();
        // A model object whose ID changed behind our back: look again.
        if (found && found->GetObjectID() != id) {
            rebuildIndex();
            found = lookup();
        }
        return found;
    } catch (const std::exception&) {
        throw EBRNException(QStringLiteral("Error finding object/control with ID %1.").arg(id));
    }
}

void TDGPanel::GetAttachedConnectors(const TDGControl* control, std::vector<TDGConnector*>& list) const
{
    list.insert(list.end(), control->m_attached.begin(), control->m_attached.end());
}

void TDGPanel::GetConnectorsOnSide(const TDGControl* control, int side, std::vector<TDGConnector*>& list) const
{
    for (TDGConnector* c : control->m_attached)
        if (c->SideAt(control) == side)
            list.push_back(c);
}

// Walks the connectors depth first; depth 1 gives the direct neighbours. The result list doubles
// as the list of visited controls, which keeps a ring of controls from being walked for ever. The
// start control is not entered, so if it is in allowed, a neighbour can lead back to it and add
// it, unless the caller has put it in result beforehand.
void TDGPanel::CollectConnectedControls(const TDGControl* control, int depth, std::vector<TDGControl*>& result,
                                        const std::vector<TDGControl*>& allowed) const
{
    if (depth <= 0)
        return;
    for (TDGConnector* c : control->m_attached) {
        TDGControl* other = c->FromControl() == control ? c->ToControl() : c->FromControl();
        if (!other)
            continue;
        if (std::find(allowed.begin(), allowed.end(), other) == allowed.end())
            continue;
        if (std::find(result.begin(), result.end(), other) != result.end())
            continue;
        result.push_back(other);
        CollectConnectedControls(other, depth - 1, result, allowed);
    }
}

// Returns the index of the cell that holds the surface point, or -1 outside the grid.
int TDGPanel::THitGrid::CellAt(int x, int y) const
{
    // Tested before dividing, because integer division rounds towards zero: a point 5 pixels left
    // of the grid would otherwise land in column 0.
    if (x < Left || y < Top)
        return -1;
    const int column = (x - Left) / Cell;
    const int row = (y - Top) / Cell;
    return column < Columns && row < Rows ? row * Columns + column : -1;
}

// Returns the up-to-date grid, or null as long as walking the whole list is the cheaper way;
// callers must handle both. The cache changes inside a const method, so two threads must not query
// one panel at the same time.
const TDGPanel::THitGrid* TDGPanel::hitGrid() const
{
    THitGrid& g = m_hit;
    if (g.Geometry == m_geometry && g.ControlCount == m_controls.size() && g.ConnectorCount == m_connectors.size())
        return &g;
    // Rebuilding costs about as much as a few dozen walks.
    const std::uint64_t key = m_geometry + m_controls.size() * 0x9E3779B97F4A7C15ull + m_connectors.size();
    // A change of geometry or of the object counts starts the counting anew. While objects are
    // being dragged, the queries between two changes rarely reach the limit, and the grid is not
    // rebuilt for each step.
    if (key != m_staleGeometry) {
        m_staleGeometry = key;
        m_staleQueries = 0;
    }
    // The first 32 queries at one state get null and the 33rd builds the grid.
    if (++m_staleQueries <= 32)
        return nullptr;
    g.Geometry = m_geometry;
    g.ControlCount = m_controls.size();
    g.ConnectorCount = m_connectors.size();
    // Hit areas in surface pixels, inclusive on every edge (a little more
    // than the exact tests, which run on the candidates).
    struct Box {
        TRect r;
        int index;
        bool connector;
    };
    std::vector<Box> boxes;
    boxes.reserve(m_controls.size() + m_connectors.size() * 3);
    const int zoom = m_zoom;
    for (size_t i = 0; i < m_controls.size(); ++i) {
        const TDGControl* c = m_controls[i].get();
        const int l = DGScale(c->Left, zoom);
        const int t = DGScale(c->Top, zoom);
        boxes.push_back({TRect{l, t, l + DGScale(c->Width, zoom), t + DGScale(c->Height, zoom)}, int(i), false});
    }
    // The region comes in window pixels. Adding the scroll offset back makes the boxes independent
    // of the scroll position, so scrolling does not outdate the grid. A connector may add several
    // boxes.
    for (size_t i = 0; i < m_connectors.size(); ++i)
        for (const TRect& r : m_connectors[i]->GetRegion())
            boxes.push_back({TRect{r.Left + ScrollX, r.Top + ScrollY, r.Right + ScrollX, r.Bottom + ScrollY}, int(i),
                             true});
    g.Controls.clear();
    g.Connectors.clear();
    g.Columns = g.Rows = 0;
    // With no columns and no rows, no point falls into a cell.
    if (boxes.empty())
        return &g;
    TRect all = boxes.front().r;
    for (const Box& b : boxes) {
        all.Left = std::min(all.Left, b.r.Left);
        all.Top = std::min(all.Top, b.r.Top);
        all.Right = std::max(all.Right, b.r.Right);
        all.Bottom = std::max(all.Bottom, b.r.Bottom);
    }
    // Computed in double, since the product of the two sides can exceed an int.
    const double area = (double(all.Right) - all.Left + 1) * (double(all.Bottom) - all.Top + 1);
    // About one cell per object, never below 16 pixels.
    const double objects = double(m_controls.size() + m_connectors.size());
    // 50 objects on 2000 x 1000 pixels have 40000 square pixels each, so a cell is 200 wide and
    // the grid gets 10 x 5 cells.
    g.Cell = std::max(16, int(std::ceil(std::sqrt(area / std::max(1.0, objects)))));
    g.Left = all.Left;
    g.Top = all.Top;
    // The + 1 gives the outermost right edge a column of its own when it falls exactly on a cell
    // border, so the indices below stay inside the grid.
    g.Columns = (all.Right - all.Left) / g.Cell + 1;
    g.Rows = (all.Bottom - all.Top) / g.Cell + 1;
    const size_t cells = size_t(g.Columns) * size_t(g.Rows);
    g.Controls.resize(cells);
    g.Connectors.resize(cells);
    for (const Box& b : boxes) {
        // A box is entered in every cell it touches: from 150 to 420 with cells of 200 it covers
        // columns 0 to 2.
        const int c0 = (b.r.Left - g.Left) / g.Cell, c1 = (b.r.Right - g.Left) / g.Cell;
        const int r0 = (b.r.Top - g.Top) / g.Cell, r1 = (b.r.Bottom - g.Top) / g.Cell;
        for (int row = r0; row <= r1; ++row)
            for (int column = c0; column <= c1; ++column) {
                std::vector<int>& list = (b.connector ? g.Connectors : g.Controls)[size_t(row * g.Columns + column)];
                // The boxes of one connector follow each other, so a look at the last entry is
                // enough to keep an index from appearing twice. The indices also stay ascending,
                // which the topmost search relies on.
                if (list.empty() || list.back() != b.index)
                    list.push_back(b.index);
            }
    }
    return &g;
}

// Walks the candidates (indices in list order) topmost first.
template <class List, class Test>
static auto dgbase_topmost(const List& list, const std::vector<int>* candidates, Test test)
    -> decltype(list.front().get())
{
    // Null candidates mean that there is no grid yet, and the whole list is tested. Both walks
    // start at the back, because later objects are painted over earlier ones.
    if (candidates) {
        for (auto i = candidates->rbegin(); i != candidates->rend(); ++i)
            if (test(*list[size_t(*i)]))
                return list[size_t(*i)].get();
    } else {
        for (size_t i = list.size(); i-- > 0;)
            if (test(*list[i]))
                return list[i].get();
    }
    return nullptr;
}

// Takes surface pixels and tests in the reverse of the painting order: ordinary controls, then
// visible connectors, then background controls. A connector that crosses a background control is
// therefore found before the control.
TDGObject* TDGPanel::ObjectAt(int x, int y) const
{
    const THitGrid* g = hitGrid();
    // Without a grid, 0 only serves to pass the test below; the candidate pointers are then null
    // and the cell is not used.
    const int cell = g ? g->CellAt(x, y) : 0;
    if (cell < 0)
        return nullptr;
    const std::vector<int>* controls = g ? &g->Controls[size_t(cell)] : nullptr;
    if (TDGControl* c = dgbase_topmost(m_controls, controls, [&](const TDGControl& c) {
            return !c.Background && c.ContainsPoint(x, y);
        }))
        return c;
    if (TDGConnector* k = dgbase_topmost(m_connectors, g ? &g->Connectors[size_t(cell)] : nullptr,
                                         [&](const TDGConnector& k) { return !k.Hidden && k.HitTest(x, y); }))
        return k;
    return dgbase_topmost(m_controls, controls,
                          [&](const TDGControl& c) { return c.Background && c.ContainsPoint(x, y); });
}

// Looks at connectors alone, so it also finds one that lies under a control at that point.
TDGConnector* TDGPanel::ConnectorAt(int x, int y) const
{
    const THitGrid* g = hitGrid();
    const int cell = g ? g->CellAt(x, y) : 0;
    if (cell < 0)
        return nullptr;
    return dgbase_topmost(m_connectors, g ? &g->Connectors[size_t(cell)] : nullptr,
                          [&](const TDGConnector& k) { return !k.Hidden && k.HitTest(x, y); });
}

void TDGPanel::CenterControlBetween(TDGControl* control, const TDGControl* a, const TDGControl* b)
{
    const TPoint ca = a->GetCenter();
    const TPoint cb = b->GetCenter();
    // Ordering the centres first lets half the distance be added to the smaller one: 100 and 301
    // give 100 + 100 = 200.
    const int xs = std::min(ca.X, cb.X), xl = std::max(ca.X, cb.X);
    const int ys = std::min(ca.Y, cb.Y), yl = std::max(ca.Y, cb.Y);
    control->SetBounds(xs + (xl - xs) / 2, ys + (yl - ys) / 2, control->Width, control->Height);
}

// The list order is the painting order, so the front is the end of the list. A control that is not
// in the list is ignored.
void TDGPanel::MoveControlInOrder(TDGControl* control, bool toFront)
{
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [control](const std::unique_ptr<TDGControl>& c) { return c.get() == control; });
    if (it == m_controls.end())
        return;
    std::unique_ptr<TDGControl> owned = std::move(*it);
    m_controls.erase(it);
    if (toFront)
        m_controls.push_back(std::move(owned));
    else
        m_controls.insert(m_controls.begin(), std::move(owned));
    // Where two controls share an ID, another one may now be the first, and the hit grid's indices
    // no longer match the list. Both have to be renewed although no control has changed its
    // bounds.
    m_indexDirty = true;
    GeometryChanged();
    control->Invalidate();
}

// The index counts positions after the control has been taken out: in A B C D, placing A at 2
// gives B C A D. An index past the end puts it in front of all others, a negative one changes
// nothing.
void TDGPanel::PlaceControlInOrder(TDGControl* control, int index)
{
    auto it = std::find_if(m_controls.begin(), m_controls.end(),
                           [control](const std::unique_ptr<TDGControl>& c) { return c.get() == control; });
    if (it == m_controls.end() || index < 0)
        return;
    std::unique_ptr<TDGControl> owned = std::move(*it);
    m_controls.erase(it);
    const size_t at = std::min(size_t(index), m_controls.size());
    m_controls.insert(m_controls.begin() + std::ptrdiff_t(at), std::move(owned));
    m_indexDirty = true;
    GeometryChanged();
    control->Invalidate();
}

// ---------------------------------------------------------------------------
// Update bracket

void TDGPanel::BeginUpdate()
{
    // Entries left from before are dropped without a Changed call. InUpdate is a flag and not a
    // counter, so brackets do not nest: a second BeginUpdate empties the queue again, and the
    // first EndUpdate ends the update.
    for (TDGObject* o : m_pending)
        o->m_pending = false;
    m_pending.clear();
    InUpdate = true;
    for (const auto& c : m_controls)
        c->Ready = false;
    for (const auto& c : m_connectors)
        c->Ready = false;
}

void TDGPanel::EndUpdate()
{
    // The flag is cleared and all objects are made ready before the first Changed call, so that an
    // object which looks at others during its Changed finds them ready.
    InUpdate = false;
    for (const auto& c : m_controls)
        c->Ready = true;
    for (const auto& c : m_connectors)
        c->Ready = true;
    std::vector<TDGObject*> pending;
    // Swapped out, so that objects queued during the Changed calls go into the new queue and not
    // into the vector being walked. A Changed must not delete another object of this round,
    // because removeObject can take it out of m_pending only.
    pending.swap(m_pending);
    for (TDGObject* o : pending)
        o->m_pending = false;
    // An object deleted while queued has left the list already.
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i]->Changed();
}

// The mark on the object saves searching the queue, and however often an object is queued, it gets
// a single Changed at the end.
void TDGPanel::QueuePending(TDGObject* object)
{
    if (object->m_pending)
        return;
    object->m_pending = true;
    m_pending.push_back(object);
}

// ---------------------------------------------------------------------------
// Zoom, drawing area, scrolling

void TDGPanel::SetZoom(int value)
{
    // A zoom outside 10 to 200 is ignored altogether, without even refreshing the scroll ranges.
    if (value < 10 || value > 200)
        return;
    if (value != m_zoom) {
        // A copy, because the selection is emptied at the old zoom and filled again at the new
        // one.
        const std::vector<TDGObject*> selected = Selection.Items();
        Selection.Clear();
        m_zoom = value;
        GeometryChanged();
        for (TDGObject* o : selected)
            Selection.Add(o);
        Repaint();
    }
    UpdateScrollRanges();
}

// Silently refuses a width that would cut off content. The limit includes the 4 units of a
// control's shadow: with the rightmost control ending at 496, the smallest accepted width is 500.
// Nothing changes during painting either.
void TDGPanel::SetDiagramWidth(int value)
{
    if (IsPainting() || value < GetObjectsRight(false, true))
        return;
    DiagramWidth = value;
    UpdateScrollRanges();
    Repaint();
}

void TDGPanel::SetDiagramHeight(int value)
{
    if (IsPainting() || value < GetObjectsBottom(false, true))
        return;
    DiagramHeight = value;
    UpdateScrollRanges();
    Repaint();
}

void TDGPanel::UpdateScrollRanges()
{
    if (IsPainting())
        return;
    // One scroll step is 10 diagram units at the present zoom: 10 pixels at 100, 2 at 25, and
    // never less than 1.
    m_increment = std::max(1, m_zoom * 10 / 100);
    m_hRange = DGScale(DiagramWidth, m_zoom);
    m_vRange = DGScale(DiagramHeight, m_zoom);
    if (m_host)
        m_host->SetScrollRanges(m_hRange, m_vRange, m_increment);
    // The ranges may have shrunk, so the old position has to be clamped again.
    SetScrollPosition(m_hPos, m_vPos);
}

// Painting and hit areas read ScrollX and ScrollY, not the position. Holding them still while
// painting makes one paint use the same offset from start to end.
void TDGPanel::UpdateScrollOffset()
{
    if (IsPainting())
        return;
    ScrollX = m_hPos;
    ScrollY = m_vPos;
}

// With a range of 1000 and a window of 400 the position stays within 0 to 600; a window larger
// than the range leaves only 0. The host is told the clamped value. Nothing is repainted here, so
// callers do that themselves where needed.
void TDGPanel::SetScrollPosition(int x, int y)
{
    m_hPos = DGClamp(x, 0, std::max(0, m_hRange - m_clientWidth));
    m_vPos = DGClamp(y, 0, std::max(0, m_vRange - m_clientHeight));
    if (m_host)
        m_host->SetScrollPosition(m_hPos, m_vPos);
    UpdateScrollOffset();
}

void TDGPanel::HorizontalScroll(int code, int position)
{
    SetScrollPosition(position, m_vPos);
    // For code 5 a repeated position is not painted again. The comparison uses the position as
    // requested, before clamping. The other codes repaint each time and leave the remembered
    // position alone.
    if (code == 5) {
        if (position != m_lastTrackX)
            Repaint();
        m_lastTrackX = position;
    } else {
        Repaint();
    }
    if (OnScroll)
        OnScroll(this);
}

void TDGPanel::VerticalScroll(int code, int position)
{
    SetScrollPosition(m_hPos, position);
    // As in HorizontalScroll, with a remembered position of its own.
    if (code == 5) {
        if (position != m_lastTrackY)
            Repaint();
        m_lastTrackY = position;
    } else {
        Repaint();
    }
    if (OnScroll)
        OnScroll(this);
}

void TDGPanel::ScrollToObject(const TDGObject* object)
{
    if (!object)
        return;
    // Brings the object's top left corner to the middle of the window, as far as the scroll range
    // allows.
    CenterOn(object->ObjectLeft(), object->ObjectTop());
}

// Takes diagram units: at zoom 100 with a window 800 wide, x = 1000 asks for position 600. Near
// the edges of the drawing the clamping keeps the point off centre.
void TDGPanel::CenterOn(int x, int y)
{
    SetScrollPosition(DGScale(x, m_zoom) - m_clientWidth / 2, DGScale(y, m_zoom) - m_clientHeight / 2);
}

// The visible part is converted to diagram units and compared strictly, so an object that just
// touches the edge is not in view. A control must lie inside completely, while a connector is
// judged by its left and top alone.
bool TDGPanel::IsObjectInView(const TDGObject* object) const
{
    const int vl = DGUnscale(m_hPos, m_zoom);
    const int vt = DGUnscale(m_vPos, m_zoom);
    const int vw = DGUnscale(m_clientWidth, m_zoom);
    const int vh = DGUnscale(m_clientHeight, m_zoom);
    if (object->IsControl()) {
        const auto* c = static_cast<const TDGControl*>(object);
        return vl < c->Left && c->GetRight() < vl + vw && vt < c->Top && c->GetBottom() < vt + vh;
    }
    const int x = object->ObjectLeft();
    const int y = object->ObjectTop();
    return vl < x && x < vl + vw && vt < y && y < vt + vh;
}

TPoint TDGPanel::GetViewCenter() const
{
    return TPoint{DGUnscale(m_hPos, m_zoom) + m_clientWidth / 2, DGUnscale(m_vPos, m_zoom) + m_clientHeight / 2};
}

// ---------------------------------------------------------------------------
// Grid, paper, colours

void TDGPanel::SetGridSize(int value)
{
    // ShowGrid is passed as the condition for the repaint, since the size matters on the screen
    // only while the grid is shown. The page settings below do the same with ShowPageBreaks.
    setAndRepaint(m_gridSize, value, ShowGrid);
}

void TDGPanel::SetShowGrid(bool value)
{
    setAndRepaint(ShowGrid, value, true);
}

void TDGPanel::SetShowPageBreaks(bool value)
{
    setAndRepaint(ShowPageBreaks, value, true);
}

void TDGPanel::SetPageWidth(int value)
{
    setAndRepaint(PageWidth, value, ShowPageBreaks);
}

void TDGPanel::SetPageHeight(int value)
{
    setAndRepaint(PageHeight, value, ShowPageBreaks);
}

void TDGPanel::SetPaperOrientation(int value)
{
    setAndRepaint(PaperOrientation, value, ShowPageBreaks);
}

void TDGPanel::SetPaperSize(int value)
{
    setAndRepaint(PaperSize, value, ShowPageBreaks);
}

// The result can be 0 even for a positive grid size, for example 4 at zoom 10, so callers must
// test it before dividing by it.
int TDGPanel::ScaledGridSize() const
{
    return m_gridSize > 0 ? DGScale(m_gridSize, m_zoom) : 0;
}

// Works in diagram units and moves towards zero: with a grid of 30, 47 becomes 30 and -10 becomes
// 0.
void TDGPanel::SnapToGrid(int& x, int& y) const
{
    if (!ShowGrid || !SnapGrid || m_gridSize <= 0 || ScaledGridSize() <= 0)
        return;   // no grid on the screen: no snapping either
    x -= x % m_gridSize;
    y -= y % m_gridSize;
}

// Works in surface pixels, hence the scaled grid size. All edges move by the offset of the top
// left corner, which keeps the size: with a step of 30, 47 to 147 becomes 30 to 130.
void TDGPanel::SnapRect(TRect& rect) const
{
    if (!ShowGrid || !SnapGrid)
        return;
    const int g = ScaledGridSize();
    if (g <= 0)
        return;   // a grid that scales to nothing does not snap
    const int dx = rect.Left % g;
    const int dy = rect.Top % g;
    rect = TRect{rect.Left - dx, rect.Top - dy, rect.Right - dx, rect.Bottom - dy};
}

void TDGPanel::SetBackgroundColor(TColor color)
{
    if (color == m_background)
        return;
    m_background = color;
    Repaint();
}

// The host's colour wins while ParentBackground is set. The panel's own colour is kept and serves
// again without a host.
TColor TDGPanel::GetBackgroundColor() const
{
    if (ParentBackground && m_host)
        return m_host->ParentColor();
    return m_background;
}

// Converts millimetres to diagram units at 4.2857 per millimetre: 210 x 297 becomes 900 x 1273, or
// 1273 x 900 with orientation 1. A PaperSize outside 0 to 12 uses the custom measures.
TSize TDGPanel::PageSizeInUnits() const
{
    int w = CustomPaperWidth;
    int h = CustomPaperHeight;
    if (PaperSize >= 0 && PaperSize < 13) {
        w = kPaperWidth[PaperSize];
        h = kPaperHeight[PaperSize];
    }
    const int pw = DGRound(w * 4.2857);
    const int ph = DGRound(h * 4.2857);
    return PaperOrientation == 1 ? TSize{ph, pw} : TSize{pw, ph};
}

// ---------------------------------------------------------------------------
// Painting

void TDGPanel::InvalidateClientRect(const TRect& rect)
{
    // Takes window pixels; without a host there is no window and the request is dropped.
    if (m_host)
        m_host->InvalidateRect(rect);
}

void TDGPanel::Repaint()
{
    if (m_host)
        m_host->InvalidateRect(TRect{0, 0, m_clientWidth, m_clientHeight});
}

// The height is that of a W, whatever the text, so all single lines in one font are equally high
// and an empty text still has a height. Only this height is cached, by name, size and style; the
// width is measured on each call.
TSize TDGPanel::GetTextExtent(const TFont& font, const QString& text) const
{
    const QString key = font.Name + QLatin1Char('/') + QString::number(font.Size) + QLatin1Char('/') +
                        QString::number(font.Style);
    int h = m_wHeightCache.value(key, -1);
    if (h < 0) {
        h = DGMeasureText(font, QStringLiteral("W")).cy;
        m_wHeightCache.insert(key, h);
    }
    return TSize{text.isEmpty() ? 0 : DGMeasureText(font, text).cx, h};
}

// Paints the given window rectangle, background first. A paint that starts while another is
// running is ignored.
void TDGPanel::PaintWindow(TCanvas& canvas, const TRect& r)
{
    if (IsPainting())
        return;
    ++m_paintLock;
    // Releases the lock on every way out, including an exception; a lock left behind would block
    // painting and scrolling for good.
    struct TUnlock {
        int& lock;
        ~TUnlock() { --lock; }
    } unlock{m_paintLock};
    const TRect clip = NormalizeRect(r);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = GetBackgroundColor();
    canvas.FillRect(clip);
    PaintAll(canvas, clip, 0, 0);
}

// x and y shift the whole picture on top of the scroll offset; both are subtracted from surface
// coordinates. Later layers cover earlier ones, so the selection marks come last. In a window
// paint OnAfterPaint still runs under the paint lock, where a handler's SetDiagramWidth has no
// effect.
void TDGPanel::PaintAll(TCanvas& canvas, const TRect& clipRect, int x, int y)
{
    const int offsetX = x + ScrollX;
    const int offsetY = y + ScrollY;
    PaintGrid(canvas, clipRect, offsetX, offsetY);
    PaintPageBreaks(canvas, clipRect, offsetX, offsetY);
    PaintObjects(canvas, clipRect, offsetX, offsetY, true, true, false, true, m_zoom);
    Selection.Paint(canvas, clipRect, offsetX, offsetY);
    if (OnAfterPaint)
        OnAfterPaint(this);
}

void TDGPanel::PaintGrid(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY)
{
    if (!ShowGrid)
        return;
    const int g = ScaledGridSize();
    if (g <= 0)
        return;   // a grid that scales to nothing is not drawn
    TCanvasSaver saver(canvas);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = GridColor;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = GridColor;
    const int w = DGScale(DiagramWidth, m_zoom);
    const int h = DGScale(DiagramHeight, m_zoom);
    // Only the dots near the clip rectangle are visited: with a step of 30, a scroll offset of 50
    // and a clip from 100 to 200, the columns run from 150 / 30 = 5 to 250 / 30 + 1 = 9. The loops
    // also stop at the drawing's scaled edge.
    const int i0 = (clipRect.Left + ScrollX) / g;
    const int i1 = (clipRect.Right + ScrollX) / g + 1;
    const int j0 = (clipRect.Top + ScrollY) / g;
    const int j1 = (clipRect.Bottom + ScrollY) / g + 1;
    // The dots are 2 x 2 pixels at every zoom; only their spacing scales.
    for (int i = std::max(0, i0); i <= i1 && qint64(g) * i <= w; ++i)
        for (int j = std::max(0, j0); j <= j1 && qint64(g) * j <= h; ++j)
            canvas.FillRect(TRect{g * i - offsetX, g * j - offsetY, g * i - offsetX + 2, g * j - offsetY + 2});
}

void TDGPanel::PaintPageBreaks(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY)
{
    if (!ShowPageBreaks)
        return;
    // The page size divides the drawing below, so an empty custom paper has to end the method
    // here.
    const TSize page = PageSizeInUnits();
    if (page.cx <= 0 || page.cy <= 0)
        return;
    TCanvasSaver saver(canvas);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = GridColor;
    // A drawing 2000 wide with pages of 900 gets lines at 900 and 1800.
    for (int i = 1; i <= DiagramWidth / page.cx; ++i) {
        const int px = page.cx * i;
        TRect line{px, 0, px + 1, DiagramHeight};
        ZoomRect(line, m_zoom);
        line.Right = line.Left + 1;   // 1 pixel wide at every zoom
        // The clip test needs window pixels, so it subtracts the scroll offset alone, while the
        // drawing itself also follows the extra shift from PaintAll.
        const TRect client{line.Left - ScrollX, line.Top - ScrollY, line.Right - ScrollX, line.Bottom - ScrollY};
        if (RectsNear(client, clipRect))
            canvas.Rectangle(TRect{line.Left - offsetX, line.Top - offsetY, line.Right - offsetX, line.Bottom - offsetY});
    }
    for (int j = 1; j <= DiagramHeight / page.cy; ++j) {
        const int py = page.cy * j;
        TRect line{0, py, DiagramWidth, py + 1};
        ZoomRect(line, m_zoom);
        line.Bottom = line.Top + 1;   // 1 pixel high at every zoom
        const TRect client{line.Left - ScrollX, line.Top - ScrollY, line.Right - ScrollX, line.Bottom - ScrollY};
        if (RectsNear(client, clipRect))
            canvas.Rectangle(TRect{line.Left - offsetX, line.Top - offsetY, line.Right - offsetX, line.Bottom - offsetY});
    }
}

// Paints in layers: background controls, shadows, connectors, then the other controls. Shadows
// thus fall on background controls and lie beneath the connectors, and a control covers the
// connector ends that reach under it. With clipTest false everything is painted, whatever the clip
// rectangle.
void TDGPanel::PaintObjects(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, bool clipTest,
                            bool shadows, bool selectedOnly, bool includeBackground, int zoom)
{
    std::vector<TDGControl*> controls;
    std::vector<TDGConnector*> connectors;
    if (selectedOnly) {
        std::vector<TDGObject*> selected;
        // This also brings in the connectors between two selected controls, so a picture of the
        // selection keeps its lines.
        GetSelectedObjects(selected);
        for (TDGObject* o : selected) {
            if (TDGControl* c = o->AsControl())
                controls.push_back(c);
            else if (TDGConnector* c = o->AsConnector())
                connectors.push_back(c);
        }
        // A selected background control has to appear even if the caller left the background out.
        includeBackground = true;
    } else {
        controls.reserve(m_controls.size());
        for (const auto& c : m_controls)
            controls.push_back(c.get());
        connectors.reserve(m_connectors.size());
        for (const auto& c : m_connectors)
            connectors.push_back(c.get());
    }
    if (includeBackground)
        for (TDGControl* c : controls)
            if (c->Background)
                c->PaintIfVisible(canvas, clipRect, offsetX, offsetY, zoom, clipTest);
    if (shadows)
        for (TDGControl* c : controls)
            if (!clipTest || RectsNear(c->GetClientBounds(), clipRect))
                c->PaintShadow(canvas, offsetX, offsetY, zoom);
    for (TDGConnector* c : connectors)
        c->PaintIfVisible(canvas, clipRect, offsetX, offsetY, zoom, clipTest);
    for (TDGControl* c : controls)
        if (!c->Background)
            c->PaintIfVisible(canvas, clipRect, offsetX, offsetY, zoom, clipTest);
}

// ---------------------------------------------------------------------------
// Selection and highlight

void TDGPanel::SelectObject(TDGObject* object, bool notify)
{
    // With notify false the object is only added, with no highlight and no OnObjectSelect; the
    // methods that select many objects use it this way.
    Selection.Add(object);
    if (!notify)
        return;
    // Only a single selected object drives the highlight. A connector lights up its two ends,
    // anything else the objects related to it by the criterion of the highlight mode.
    if (HighlightMode != 0 && Selection.Count() == 1) {
        std::vector<TDGObject*> list;
        if (TDGConnector* c = object->AsConnector()) {
            if (c->FromControl())
                list.push_back(c->FromControl());
            if (c->ToControl())
                list.push_back(c->ToControl());
        } else {
            // Indexed by HighlightMode: 2 gives criterion 3 and 3 gives criterion 0. Mode 0 does
            // not get here, and modes outside 1 to 5 fall back to 9.
            static const int kCriterion[6] = {9, 9, 3, 0, 1, 2};
            const int criterion = HighlightMode >= 1 && HighlightMode <= 5 ? kCriterion[HighlightMode] : 9;
            CollectObjects(criterion, QString(), 0, QString(), {}, list);
        }
        Highlight(list);
    }
    if (Selection.Count() == 1 && OnObjectSelect)
        OnObjectSelect(object);
}

// Clearing first leaves exactly one object selected, which SelectObject needs to highlight and to
// call OnObjectSelect. The object must not be null.
void TDGPanel::SelectAndShow(TDGObject* object)
{
    Selection.Clear();
    if (!IsObjectInView(object))
        ScrollToObject(object);
    SelectObject(object, true);
}

void TDGPanel::SelectObjectByID(const QString& id)
{
    if (TDGObject* o = FindObjectByID(id))
        SelectAndShow(o);
}

void TDGPanel::SelectUndimmedControls()
{
    for (const auto& c : m_controls)
        if (!c->Dimmed)
            SelectObject(c.get(), false);
}

void TDGPanel::GetSelectedObjects(std::vector<TDGObject*>& list) const
{
    const auto& items = Selection.Items();
    list.insert(list.end(), items.begin(), items.end());
    // Connectors between two selected controls, in connector order: found
    // through the selected controls, not by walking every connector.
    std::vector<TDGConnector*> between;
    // Only the from end is matched, so a connector is not collected a second time when its other
    // control comes up.
    for (TDGObject* o : items)
        if (const TDGControl* c = o->IsControl() ? static_cast<const TDGControl*>(o) : nullptr)
            for (TDGConnector* k : c->m_attached)
                if (k->FromControl() == c && Selection.Contains(k->ToControl()))
                    between.push_back(k);
    // The walk went control by control, so the connectors' own order has to be restored.
    std::sort(between.begin(), between.end(),
              [](const TDGConnector* a, const TDGConnector* b) { return a->Sequence() < b->Sequence(); });
    list.insert(list.end(), between.begin(), between.end());
}

void TDGPanel::GetSelectedModelObjects(std::vector<TBRNNamedObject*>& list, bool excludeConnections) const
{
    std::vector<TDGObject*> objects;
    GetSelectedObjects(objects);
    for (TDGObject* o : objects) {
        TBRNNamedObject* m = o->ModelObject();
        if (excludeConnections && dgpanel_isConnection(m))
            continue;
        list.push_back(m);
    }
}

// A connector stays bright only when both its controls are in the list; a connector in the list
// itself has no influence. An empty list dims everything and yet leaves Highlighting false.
void TDGPanel::Highlight(const std::vector<TDGObject*>& list)
{
    Highlighting = !list.empty();
    std::unordered_set<const TDGObject*> in(list.begin(), list.end());
    for (const auto& c : m_controls)
        c->SetDimmed(in.count(c.get()) == 0);
    for (const auto& c : m_connectors)
        c->SetDimmed(in.count(c->FromControl()) == 0 || in.count(c->ToControl()) == 0);
}

void TDGPanel::ClearHighlight()
{
    // An empty highlight also dims everything, so undimming does not depend
    // on Highlighting.
    for (const auto& c : m_controls)
        c->SetDimmed(false);
    for (const auto& c : m_connectors)
        c->SetDimmed(false);
    Highlighting = false;
}

// Appends the diagram objects that meet the criterion. 5 takes the selected controls and 7 looks
// up the given model objects; the others are worked out on the model objects by
// SelectRelatedObjects and mapped back to the diagram by ID.
void TDGPanel::CollectObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                              const std::vector<TBRNNamedObject*>& modelObjects, std::vector<TDGObject*>& result)
{
    if (criterion == 5) {
        for (TDGObject* o : Selection.Items())
            if (o->IsControl() && std::find(result.begin(), result.end(), o) == result.end())
                result.push_back(o);
        return;
    }
    if (criterion == 7) {
        for (TBRNNamedObject* m : modelObjects)
            if (m)
                if (TDGObject* o = FindObjectByID(m->ID))
                    result.push_back(o);
        return;
    }
    std::vector<TBRNNamedObject*> all;
    GetObjects(all);
    std::vector<TBRNNamedObject*> selected;
    // Connections are left out, so relations are followed from the selected controls' model
    // objects and not from the lines between them.
    GetSelectedModelObjects(selected, true);
    TBRNObjectList allList;
    TBRNObjectList selectedList;
    for (TBRNNamedObject* m : all)
        if (m)
            allList.push_back(m);
    for (TBRNNamedObject* m : selected)
        if (m)
            selectedList.push_back(m);
    TBRNObjectList related;
    SelectRelatedObjects(selectedList, allList, criterion, false, related, label, QString(), filterText);
    for (TBRNNamedObject* m : related)
        if (TDGObject* o = FindObjectByID(m->ID))
            result.push_back(o);
}

void TDGPanel::SelectObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                             const std::vector<TBRNNamedObject*>& modelObjects, bool clearFirst)
{
    // Criteria 4 and 7 do not start from the selection; the others, 10 included, need at least one
    // selected object.
    if (criterion != 4 && criterion != 7 && Selection.Count() == 0)
        throw EBRNException(QStringLiteral(
            "At least one object (entity, subcategory,...) must be selected to be able to select related controls."));
    // Adds all undimmed objects to the selection, whatever clearFirst says.
    if (criterion == 10) {
        for (const auto& c : m_controls)
            if (!c->Dimmed)
                SelectObject(c.get(), false);
        for (const auto& c : m_connectors)
            if (!c->Dimmed)
                SelectObject(c.get(), false);
        return;
    }
    std::vector<TDGObject*> list;
    // Collected before the selection is cleared, because most criteria are worked out from it.
    CollectObjects(criterion, filterText, filterOptions, label, modelObjects, list);
    if (clearFirst)
        Selection.Clear();
    for (TDGObject* o : list)
        SelectObject(o, false);
}

void TDGPanel::HighlightObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                                const std::vector<TBRNNamedObject*>& modelObjects, bool selectedOnlyResult,
                                bool selectToo)
{
    if (criterion != 4 && criterion != 7 && Selection.Count() == 0)
        throw EBRNException(criterion == 5
                                ? QStringLiteral("At least one object (entity, subcategory,...) must be selected to be "
                                                 "able to highlight selected controls.")
                                : QStringLiteral("At least one object (entity, subcategory,...) must be selected to be "
                                                 "able to highlight related controls."));
    std::vector<TDGObject*> list;
    CollectObjects(criterion, filterText, filterOptions, label, modelObjects, list);
    // Unless only the result is wanted, the selected controls join the list, so that they are not
    // dimmed. This has to happen before the selection is cleared.
    if (!selectedOnlyResult)
        for (TDGObject* o : Selection.Items())
            if (o->IsControl() && std::find(list.begin(), list.end(), o) == list.end())
                list.push_back(o);
    Selection.Clear();
    Highlight(list);
    if (selectToo)
        for (TDGObject* o : list)
            SelectObject(o, false);
}

// ---------------------------------------------------------------------------
// Extents

int TDGPanel::objectsExtent(bool selectedOnly, bool horizontal, bool maximum, bool withShadow) const
{
    // Smallest left or top, or largest right or bottom. For the largest, the
    // last value that reached the running maximum decides, with 4 more for a
    // control's shadow; 0 when nothing counts.
    bool any = false;
    // running leaves the shadow out, so shadows never affect the comparison. A control ending at
    // 500 gives 504; a connector that also ends at 500 comes later, takes over and gives 500.
    int running = 0;
    int result = 0;
    auto count = [&](int v, int shadow) {
        if (!any || (maximum ? v >= running : v < running)) {
            running = v;
            result = v + shadow;
            any = true;
        }
    };
    const int shadow = maximum && withShadow ? 4 : 0;
    for (const auto& c : m_controls) {
        if (selectedOnly && !Selection.Contains(c.get()))
            continue;
        if (maximum)
            count(horizontal ? c->GetRight() : c->GetBottom(), shadow);
        else
            count(horizontal ? c->Left : c->Top, 0);
    }
    for (const auto& c : m_connectors) {
        // A connector counts as selected when its from control is; one without points has no
        // extent.
        if (c->Points.empty() || (selectedOnly && !Selection.Contains(c->FromControl())))
            continue;
        if (maximum)
            count(horizontal ? c->GetPointsRight() : c->GetPointsBottom(), 0);
        else
            count(horizontal ? c->GetPointsLeft() : c->GetPointsTop(), 0);
    }
    return any ? result : 0;
}

int TDGPanel::GetObjectsLeft(bool selectedOnly) const
{
    return objectsExtent(selectedOnly, true, false, false);
}

int TDGPanel::GetObjectsTop(bool selectedOnly) const
{
    return objectsExtent(selectedOnly, false, false, false);
}

int TDGPanel::GetObjectsRight(bool selectedOnly, bool withShadow) const
{
    return objectsExtent(selectedOnly, true, true, withShadow);
}

int TDGPanel::GetObjectsBottom(bool selectedOnly, bool withShadow) const
{
    return objectsExtent(selectedOnly, false, true, withShadow);
}

// Lists the cells, as "x,y" texts, that the controls and connectors may occupy. Cell sizes of 0 or
// less give an empty list, and a connector with a loose end is passed over.
void TDGPanel::GetUsedCells(TDGCellList& list, int cellWidth, int cellHeight, bool selectedOnly) const
{
    list.clear();
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    for (const auto& c : m_controls)
        if (!selectedOnly || Selection.Contains(c.get()))
            c->AddCornerCells(list, cellWidth, cellHeight);
    for (const auto& k : m_connectors) {
        if (!k->FromControl() || !k->ToControl())
            continue;
        if (selectedOnly && !(Selection.Contains(k->FromControl()) && Selection.Contains(k->ToControl())))
            continue;
        // The true course of the line is not followed. Each corner cell of one control is paired
        // with each of the other, and the whole rectangle between them is marked: 0,0 and 2,1 mark
        // 6 cells. The estimate can be too large.
        TDGCellList a;
        TDGCellList b;
        k->FromControl()->AddCornerCells(a, cellWidth, cellHeight);
        k->ToControl()->AddCornerCells(b, cellWidth, cellHeight);
        for (const QString& ca : a) {
            const int ax = ca.section(QLatin1Char(','), 0, 0).toInt();
            const int ay = ca.section(QLatin1Char(','), 1, 1).toInt();
            for (const QString& cb : b) {
                const int bx = cb.section(QLatin1Char(','), 0, 0).toInt();
                const int by = cb.section(QLatin1Char(','), 1, 1).toInt();
                for (int x = std::min(ax, bx); x <= std::max(ax, bx); ++x)
                    for (int y = std::min(ay, by); y <= std::max(ay, by); ++y)
                        list.insert(QString::number(x) + QLatin1Char(',') + QString::number(y));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Connector ends and bends

int TDGPanel::FindFreePosition(std::vector<int> positions)
{
    // Positions run from 0 to 10000 along a side. An empty side gives the middle, and a single
    // position sends the newcomer to the middle of the opposite half: 4000 gives 7500.
    if (positions.empty())
        return 5000;
    if (positions.size() == 1)
        return positions[0] > 4999 ? 2500 : 7500;
    std::sort(positions.begin(), positions.end());
    // Looks for the widest gap, the two margins included, and returns its middle: 2000, 3000 and
    // 9000 give 6000. Of equal gaps the first one wins.
    int bestGap = positions[0];
    int result = positions[0] - DGRound(positions[0] / 2.0);
    for (size_t i = 1; i < positions.size(); ++i) {
        const int gap = positions[i] - positions[i - 1];
        if (gap > bestGap) {
            bestGap = gap;
            result = positions[i] - DGRound(gap / 2.0);
        }
    }
    const int lastGap = 10000 - positions.back();
    if (lastGap > bestGap)
        result = positions.back() + DGRound(lastGap / 2.0);
    return result;
}

void TDGPanel::DistributeConnectorEnd(TDGConnector* connector, const TDGControl* control, int side)
{
    // Moves the connector's end on this side to the middle of the widest gap between the other
    // ends there. A loose end arrives as a null control and is left alone.
    if (!connector || !control || !control->ModelObject())
        return;
    const QString name = control->ModelObject()->Name;
    // Ends are matched by the name of the model object and not by the control's address.
    auto sameName = [&](const TDGControl* c) { return c && c->ModelObject() && c->ModelObject()->Name == name; };
    // On the left and right sides an end slides up and down, so its relative Y counts; on the top
    // and bottom it is the relative X.
    const bool sideways = side == dsRight || side == dsLeft;
    std::vector<int> positions;
    for (TDGConnector* other : control->m_attached) {
        if (other == connector || other->GetObjectID() == connector->GetObjectID())
            continue;
        if (sameName(other->FromControl()) && other->FromSide == side)
            positions.push_back(sideways ? other->FromRelativeY : other->FromRelativeX);
        else if (sameName(other->ToControl()) && other->ToSide == side)
            positions.push_back(sideways ? other->ToRelativeY : other->ToRelativeX);
    }
    const int p = FindFreePosition(positions);
    // When both ends sit on this control and side, only the from end is moved.
    if (sameName(connector->FromControl()) && connector->FromSide == side)
        (sideways ? connector->FromRelativeY : connector->FromRelativeX) = p;
    else if (sameName(connector->ToControl()) && connector->ToSide == side)
        (sideways ? connector->ToRelativeY : connector->ToRelativeX) = p;
}

void TDGPanel::DistributeConnectorEnds(TDGConnector* connector)
{
    DistributeConnectorEnd(connector, connector->FromControl(), connector->FromSide);
    DistributeConnectorEnd(connector, connector->ToControl(), connector->ToSide);
}

void TDGPanel::SpreadConnectorsOnSide(const TDGControl* control, int side)
{
    // Orders the connectors on one side by where their other controls lie, which helps to keep the
    // lines from crossing, and then spaces them evenly around the middle.
    const bool sideways = side == dsRight || side == dsLeft;
    std::vector<std::pair<QString, TDGConnector*>> keyed;
    for (TDGConnector* c : control->m_attached) {
        if (c->SideAt(control) != side)
            continue;
        const TDGControl* other = c->FromControl() == control ? c->ToControl() : c->FromControl();
        const int position = other ? (sideways ? other->Top : other->Left) : 0;
        // Padding to ten digits makes the text order follow the numbers: 90 sorts before 700. The
        // ID decides between equal positions, so repeated runs give the same order.
        keyed.emplace_back(PadLeft(QString::number(position), QLatin1Char('0'), 10) + QLatin1Char('=') +
                               c->GetObjectID(),
                           c);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int n = int(keyed.size());
    if (n == 0)
        return;
    int start = 5000;
    int step = 0;
    if (n > 1) {
        // Three connectors get 4000, 5000 and 6000. Four have no middle one, so the start moves
        // back by half a step: 3500, 4500, 5500 and 6500. From twelve on the step shrinks to fit
        // the side: 909, running from 1 to 10000.
        step = std::min(1000, 10000 / (n - 1));
        start = 5000 - step * ((n - 1) / 2);
        if ((n - 1) % 2 == 1)
            start -= step / 2;
    }
    for (int k = 0; k < n; ++k) {
        TDGConnector* c = keyed[size_t(k)].second;
        const int position = start + k * step;
        const bool fromEnd = c->FromControl() == control;
        if (sideways)
            (fromEnd ? c->FromRelativeY : c->ToRelativeY) = position;
        else
            (fromEnd ? c->FromRelativeX : c->ToRelativeX) = position;
    }
}

void TDGPanel::SpreadConnectorsOnSides(const TDGControl* control)
{
    for (int side = 0; side < 4; ++side)
        SpreadConnectorsOnSide(control, side);
}

int TDGPanel::FindFreeBendPosition(const TDGConnector* connector, std::vector<int> positions)
{
    // Returns 0 for "leave the bend alone": with fewer than four points, or when no other bend
    // lies between the connector's first and fourth points.
    if (connector->Points.size() < 4)
        return 0;
    // A connector that leaves at the top or bottom has its bend at some height, so Y is compared;
    // otherwise X is.
    const bool topBottom = connector->FromSide == dsBottom || connector->FromSide == dsTop;
    const int a = topBottom ? connector->Points[0].Y : connector->Points[0].X;
    const int b = topBottom ? connector->Points[3].Y : connector->Points[3].X;
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    positions.erase(std::remove_if(positions.begin(), positions.end(), [&](int p) { return p < lo || p > hi; }),
                    positions.end());
    if (positions.empty())
        return 0;
    std::sort(positions.begin(), positions.end());
    // Again the middle of the widest gap, now between lo and hi: from 100 to 500 with bends at 200
    // and 400 the result is 400 - 100 = 300.
    int bestGap = positions[0] - lo;
    int result = positions[0] - DGRound(bestGap / 2.0);
    for (size_t i = 1; i < positions.size(); ++i) {
        const int gap = positions[i] - positions[i - 1];
        if (gap > bestGap) {
            bestGap = gap;
            result = positions[i] - DGRound(gap / 2.0);
        }
    }
    const int lastGap = hi - positions.back();
    if (lastGap > bestGap)
        result = positions.back() + DGRound(lastGap / 2.0);
    return result;
}

void TDGPanel::SeparateBend(TDGConnector* connector)
{
    const TDGControl* from = connector->FromControl();
    if (!from || connector->Points.size() < 2)
        return;
    // Relies on the left and right sides having the two codes below 2.
    const bool mineSideways = connector->FromSide < 2;
    std::vector<int> positions;
    for (TDGConnector* other : from->m_attached) {
        if (other == connector || other->GetObjectID() == connector->GetObjectID() || other->Points.size() < 2)
            continue;
        const bool otherSideways = other->FromSide < 2;
        // Only bends on the same axis can fall on one another, so a connector that leaves in the
        // other direction does not count.
        if (mineSideways && otherSideways)
            positions.push_back(other->Points[1].X);
        else if (!mineSideways && !otherSideways)
            positions.push_back(other->Points[1].Y);
    }
    if (positions.empty())
        return;
    const int p = FindFreeBendPosition(connector, positions);
    if (p == 0)
        return;
    if (mineSideways)
        connector->Points[1].X = p;
    else
        connector->Points[1].Y = p;
}

void TDGPanel::SeparateBends(const std::vector<TDGConnector*>& list)
{
    // The order matters: each connector is placed against the bends already moved for those before
    // it.
    for (TDGConnector* c : list)
        SeparateBend(c);
}

// ---------------------------------------------------------------------------
// TDGControlsList

int TDGControlsList::GetLeft() const
{
    // Without this test an empty list would report INT_MAX.
    if (Items.empty())
        return 0;
    int v = INT_MAX;
    for (const TDGControl* c : Items)
        v = std::min(v, c->ObjectLeft());
    return v;
}

int TDGControlsList::GetTop() const
{
    if (Items.empty())
        return 0;
    int v = INT_MAX;
    for (const TDGControl* c : Items)
        v = std::min(v, c->ObjectTop());
    return v;
}

int TDGControlsList::GetRight() const
{
    // Starts from 0, so the result is never negative and an empty list gives 0. Shadows are not
    // counted.
    int v = 0;
    for (const TDGControl* c : Items)
        v = std::max(v, c->ObjectRight(false));
    return v;
}

int TDGControlsList::GetBottom() const
{
    int v = 0;
    for (const TDGControl* c : Items)
        v = std::max(v, c->ObjectBottom(false));
    return v;
}

void TDGControlsList::MoveBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The set makes the membership tests below quick. A connector attached to two controls of the
    // group turns up twice, and seen keeps it from being shifted twice.
    std::unordered_set<const TDGControl*> members(Items.begin(), Items.end());
    std::vector<TDGConnector*> collected;
    std::unordered_set<TDGConnector*> seen;
    for (TDGControl* c : Items) {
        c->MoveBy(dx, dy);
        for (TDGConnector* k : c->AttachedConnectors())
            if (seen.insert(k).second)
                collected.push_back(k);
    }
    // With both ends in the group, the whole line moves along and keeps its shape. A connector
    // with one end outside, or a loose one, keeps its points here.
    for (TDGConnector* k : collected)
        if (members.count(k->FromControl()) && members.count(k->ToControl()))
            k->ShiftPoints(dx, dy);
    // Called only after all moves and shifts, so that each connector works with the final place of
    // both its ends.
    for (TDGConnector* k : collected)
        k->Changed();
}

// ---------------------------------------------------------------------------
// The hint of the hot object

QString TDGPanel::BuildObjectHint(const TDGObject*) const
{
    // The empty text makes UpdateHint clear the hint, so the panel by itself shows none.
    return QString();
}

void TDGPanel::UpdateHint()
{
    const QString text = HotObject ? BuildObjectHint(HotObject) : QString();
    if (text.isEmpty()) {
        ClearHint();
        return;
    }
    HintText = text;
    // Longer hints stay longer: 1000 for each line on top of 3000, so one line gives 4000 and
    // three lines give 6000.
    HintHidePause = 1000 * int(text.count(QLatin1Char('\n')) + 1) + 3000;
    ShowHints = true;
}

void TDGPanel::ClearHint()
{
    HintText.clear();
    HintHidePause = 0;
    ShowHints = false;
}
