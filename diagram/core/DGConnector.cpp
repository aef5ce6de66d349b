/*
 * Routes a connector between two controls as a chain of horizontal and vertical segments, then
 * paints it and tests points against it. Changed is the centre: it completes the points, picks the
 * directions, puts the ends on the controls' edges, corrects the bends and then places symbols and
 * captions from the final points. Points and text boxes are kept in diagram units without zoom,
 * and zoom and scrolling are applied on painting and testing. Setters and dragging alter a few
 * points or fractions and leave the rest to Changed, which does nothing until the connector is
 * ready and has both ends.
 */
#include "diagram/core/DGConnector.h"

#include "diagram/core/DGMath.h"
#include "diagram/core/dgbase.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/Geometry.h"
#include "foundation/gfx/Shapes.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

TRect dgconn_scaled(TRect r, int zoom)
{
    ZoomRect(r, zoom);
    return r;
}

TRect dgconn_shifted(TRect r, int dx, int dy)
{
    return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TRect dgconn_grown(TRect r, int d)
{
    return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// The right and bottom edges are outside, so two boxes that share an edge do not both claim a
// point on it.
bool dgconn_inRegionRect(const TRect& r, int x, int y)
{
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

// Boxes that merely touch do not overlap, in keeping with dgconn_inRegionRect.
bool dgconn_overlap(const TRect& a, const TRect& b)
{
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Adds the connector to a control's list once. SetEnds calls it twice for a loop on one control,
// and again for a control that was attached before.
void dgconn_attach(TDGControl* control, TDGConnector* connector, std::vector<TDGConnector*>& list)
{
    if (std::find(list.begin(), list.end(), connector) != list.end())
        return;
    // Kept in connector (creation) order.
    auto at = std::upper_bound(list.begin(), list.end(), connector, [](const TDGConnector* a, const TDGConnector* b) {
        return a->Sequence() < b->Sequence();
    });
    list.insert(at, connector);
}

} // namespace

// With a diagram the connector draws the next sequence number, which orders the controls' lists,
// and enters itself in the panel's list. Without one it can still exist, but has no number from a
// panel.
TDGConnector::TDGConnector(TDGPanel* diagram) : TDGObject(diagram)
{
    Pen.Width = 1;
    Pen.Color = 0;
    Pen.Style = psSolid;
    if (diagram) {
        m_sequence = diagram->m_nextSequence++;
        diagram->m_connectors.emplace_back(this);
    }
}

TDGConnector::~TDGConnector()
{
    // Takes the connector out of both controls' lists, so that they keep no pointer to a destroyed
    // object.
    SetEnds(nullptr, nullptr);
}

// Forgets a control at one or both ends. Unlike SetEnds it leaves the control's own list
// untouched, so it suits a caller that handles that list itself.
void TDGConnector::Detach(TDGControl* control)
{
    if (m_from == control)
        m_from = nullptr;
    if (m_to == control)
        m_to = nullptr;
}

void TDGConnector::SetEnds(TDGControl* from, TDGControl* to)
{
    for (TDGControl* old : {m_from, m_to}) {
        // A control that remains an end keeps its entry, even when from and to swap places. For a
        // loop the same control comes up twice, and the second removal finds nothing.
        if (old && old != from && old != to) {
            auto& list = old->m_attached;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    m_from = from;
    m_to = to;
    if (from)
        dgconn_attach(from, this, from->m_attached);
    if (to)
        dgconn_attach(to, this, to->m_attached);
}

// ---------------------------------------------------------------------------
// Routing

void TDGConnector::Changed()
{
    // The steps build on one another: directions need the full number of points, end points need
    // the directions, and symbols and texts need the corrected route. The first Invalidate marks
    // the place still drawn on screen, the second the new one.
    TDGObject::Changed();
    if (!Ready || !m_from || !m_to)
        return;
    Invalidate();
    EnsurePoints();
    ChooseOrientation();
    ComputeEndPoints();
    AdjustRoute();
    PlaceFromSymbol();
    PlaceToSymbol();
    PlaceSymbolText();
    UpdateTextPositions();
    Invalidate();
    if (Diagram && Diagram->Selection.Contains(this))
        Diagram->Selection.UpdateConnectorHandles(this);
}

// Brings the list to at least 4 points, or 5 for a loop, and marks the first and last as ends.
// Surplus points are kept.
void TDGConnector::EnsurePoints()
{
    const bool same = m_from == m_to;
    const size_t need = same ? 5 : 4;
    bool appended = false;
    while (Points.size() < need) {
        Points.push_back(TDGPoint{});
        appended = true;
    }
    for (size_t i = 0; i < Points.size(); ++i)
        Points[i].IsEnd = i == 0 || i + 1 == Points.size();
    // A loop takes its standard shape just when points were missing, so bends that were moved or
    // loaded survive later calls.
    if (same && appended)
        ResetLoop();
}

// Runs from the middle of the top edge up, right, down and back to the middle of the right edge,
// 40 units away from the control. With top 100 and right edge 180 the outer corner lies at (220,
// 60).
void TDGConnector::ResetLoop()
{
    if (!m_from || m_from != m_to || Points.size() != 5)
        return;
    const TDGControl* k = m_from;
    const int cx = k->Left + k->Width / 2;
    const int cy = k->Top + k->Height / 2;
    Points[0].X = cx;
    Points[0].Y = k->Top;
    Points[1].X = cx;
    Points[1].Y = k->Top - 40;
    Points[2].X = k->GetRight() + 40;
    Points[2].Y = k->Top - 40;
    Points[3].X = k->GetRight() + 40;
    Points[3].Y = cy;
    Points[4].X = k->GetRight();
    Points[4].Y = cy;
}

// Horizontal at a point describes the segment that arrives from the point before it. The value
// passed belongs to point 0, which has no such segment, so the first real segment has the opposite
// direction: false starts the line horizontally.
void TDGConnector::SetOrientations(bool first)
{
    bool h = first;
    for (TDGPoint& p : Points) {
        p.Horizontal = h;
        h = !h;
    }
}

void TDGConnector::ChooseOrientation()
{
    if (m_from == m_to) {
        // Vertical first and horizontal last, which matches the shape ResetLoop builds.
        SetOrientations(true);
        return;
    }
    if (Routing == drtLeftRight) {
        SetOrientations(false);
    } else if (Routing == drtTopBottom) {
        SetOrientations(true);
    } else {
        const TDGControl* u = m_from->Top < m_to->Top ? m_from : m_to;
        const TDGControl* l = u == m_from ? m_to : m_from;
        // Tests whether the lower control's top edge lies within the height of the upper one. If
        // so the controls stand side by side and the line starts horizontally, otherwise
        // vertically. With the upper one spanning 100 to 160, a lower top of 130 gives a
        // horizontal start and 200 a vertical one.
        SetOrientations(!PointInRect(u->Left, l->Top, u->GetBounds()));
    }
}

// Puts both ends on the controls and straightens the segments between them. It reads the bends to
// choose an edge, so it has to run again after AdjustRoute moves them.
void TDGConnector::ComputeEndPoints()
{
    const TDGControl* f = m_from;
    const TDGControl* t = m_to;
    TDGPoint& p0 = Points.front();
    TDGPoint& pl = Points.back();
    const TDGPoint& p1 = Points[1];
    // Fractions count in ten-thousandths of the control's size: 2500 on a width of 200 is 50 from
    // the left edge. The branches below then replace the coordinate across the chosen edge and
    // leave the one along it.
    p0.X = f->Left + DGRound(double(f->Width) * FromRelativeX / 10000.0);
    p0.Y = f->Top + DGRound(double(f->Height) * FromRelativeY / 10000.0);
    pl.X = t->Left + DGRound(double(t->Width) * ToRelativeX / 10000.0);
    pl.Y = t->Top + DGRound(double(t->Height) * ToRelativeY / 10000.0);
    if (f == t) {
        // A loop leaves by the bottom edge if its first bend lies below the control's top, else by
        // the top edge. Its end likewise takes the right or left edge according to the last bend.
        p0.Y = f->Top < p1.Y ? f->GetBottom() : f->Top - 1;
        pl.X = f->GetRight() < Points[Points.size() - 2].X ? t->GetRight() : t->Left - 1;
    } else if (Routing == drtLeftRight) {
        // Both ends face the shared vertical run: a run left of a control meets its left edge,
        // otherwise the right one.
        p0.X = p1.X < f->Left ? f->Left : f->GetRight() - 1;
        pl.X = p1.X < t->Left ? t->Left : t->GetRight() - 1;
    } else if (Routing == drtTopBottom) {
        p0.Y = p1.Y < f->Top ? f->Top : f->GetBottom() - 1;
        pl.Y = p1.Y < t->Top ? t->Top : t->GetBottom() - 1;
    } else {
        // In automatic routing each end turns towards the other. The last point is compared with
        // the first one after that has already moved to its edge.
        if (p1.Horizontal)
            p0.X = p0.X < pl.X ? f->GetRight() : f->Left - 1;
        else
            p0.Y = p0.Y < pl.Y ? f->GetBottom() : f->Top - 1;
        if (pl.Horizontal)
            pl.X = pl.X < p0.X ? t->GetRight() : t->Left - 1;
        else
            pl.Y = pl.Y < p0.Y ? t->GetBottom() : t->Top - 1;
    }
    // Align every segment: inner points follow their predecessor, the last
    // point pulls its predecessor.
    for (size_t i = 1; i < Points.size(); ++i) {
        TDGPoint& prev = Points[i - 1];
        TDGPoint& cur = Points[i];
        if (cur.IsEnd) {
            // Directions alternate, so pulling the point before the end along this axis merely
            // lengthens or shortens the segment before it and does not tilt it.
            if (cur.Horizontal)
                prev.Y = cur.Y;
            else
                prev.X = cur.X;
        } else {
            if (cur.Horizontal)
                cur.Y = prev.Y;
            else
                cur.X = prev.X;
        }
    }
}

// Finds for each axis the middle of the gap between the controls, or the middle between their
// centres where they overlap on that axis. A right edge at 100 and a left edge at 160 give 130. A
// missing end gives the origin.
TPoint TDGConnector::GetMidPoint() const
{
    const TDGControl* f = m_from;
    const TDGControl* t = m_to;
    if (!f || !t)
        return TPoint{};
    const TPoint fc = f->GetCenter();
    const TPoint tc = t->GetCenter();
    const TPoint mid = MidPoint(fc.X, fc.Y, tc.X, tc.Y);
    TPoint r;
    if (f->GetRight() < t->Left)
        r.X = f->GetRight() + (t->Left - f->GetRight()) / 2;
    else if (t->GetRight() < f->Left)
        r.X = t->GetRight() + (f->Left - t->GetRight()) / 2;
    else
        r.X = mid.X;
    if (f->GetBottom() < t->Top)
        r.Y = f->GetBottom() + (t->Top - f->GetBottom()) / 2;
    else if (t->GetBottom() < f->Top)
        r.Y = t->GetBottom() + (f->Top - t->GetBottom()) / 2;
    else
        r.Y = mid.Y;
    return r;
}

int TDGConnector::SegmentLength(int a, int b) const
{
    const TDGPoint& pa = Points[size_t(a)];
    const TDGPoint& pb = Points[size_t(b)];
    // The direction of a segment is stored at its later point, whichever order the two indexes
    // come in.
    const TDGPoint& later = a > b ? pa : pb;
    return later.Horizontal ? std::abs(pb.X - pa.X) : std::abs(pb.Y - pa.Y);
}

// Moves bends that run through a control, too close to it or off the diagram, and keeps the
// others. ComputeEndPoints follows each move, because an end may have to change to another edge.
void TDGConnector::AdjustRoute()
{
    if (Points.size() < 4)
        return;
    const TDGControl* f = m_from;
    const TDGControl* t = m_to;
    if (f == t) {
        const TDGControl* k = f;
        TDGPoint& p1 = Points[1];
        // The horizontal run of a loop must keep its distance from the control and must not be
        // negative. Otherwise it goes 20 above the top, or to 0 if there is less room.
        if ((k->Top - 20 < p1.Y && p1.Y < k->GetBottom() + 19) || p1.Y < 0) {
            const int y = std::max(0, k->Top - 20);
            Points[1].Y = y;
            Points[2].Y = y;
            ComputeEndPoints();
        }
        const int x3 = Points[3].X;
        // The vertical run is checked in the same way. If it is too close it goes to the left of
        // the control.
        if ((x3 <= k->Left - 20 || x3 >= k->GetRight() + 19) && x3 >= 0)
            return;
        const int x = std::max(0, k->Left - 20);
        Points[3].X = x;
        Points[2].X = x;
        ComputeEndPoints();
        return;
    }
    // Both fixed routings have one middle run crossing the gap. The variables hold positions along
    // x or y, so that one calculation serves both directions.
    if (Routing == drtLeftRight || Routing == drtTopBottom) {
        const bool lr = Routing == drtLeftRight;
        const int fLo = lr ? f->Left : f->Top;
        const int fHi = lr ? f->GetRight() : f->GetBottom();
        const int tLo = lr ? t->Left : t->Top;
        const int tHi = lr ? t->GetRight() : t->GetBottom();
        int m = lr ? Points[1].X : Points[1].Y;
        bool changed = false;
        if (fLo - 20 < m && m < fHi + 19) {
            // The run goes 20 before the from control if that comes first, or if the gap before it
            // is wide enough; otherwise before the to control. With from at 200 to 300 and to at
            // 50 to 100, a run at 210 moves to 180, inside the gap. With to at 50 to 170 the gap
            // is too narrow and the run goes to 30.
            m = (fLo < tLo || tHi + 39 < fLo) ? fLo - 20 : tLo - 20;
            changed = true;
        } else if (tLo - 20 < m && m < tHi + 19) {
            m = (tLo < fLo || fHi + 39 < tLo) ? tLo - 20 : fLo - 20;
            changed = true;
        }
        if (m < 0) {
            const TPoint mid = GetMidPoint();
            // No room remains before the controls, so the run goes into the gap if that exceeds
            // 39, else 19 beyond the farther edge. That is the nearest position which the distance
            // tests above accept.
            m = (fHi + 39 < tLo || tHi + 39 < fLo) ? (lr ? mid.X : mid.Y) : std::max(fHi, tHi) + 19;
            changed = true;
        }
        if (lr) {
            Points[1].X = m;
            Points[2].X = m;
        } else {
            Points[1].Y = m;
            Points[2].Y = m;
        }
        if (changed)
            ComputeEndPoints();
        return;
    }
    const size_t n = Points.size();
    const TDGPoint& p0 = Points[0];
    const TDGPoint& pl = Points[n - 1];
    const TDGPoint& p1 = Points[1];
    // Equality with the first value counts, because the first bend shares one coordinate with the
    // start point. Otherwise the value must lie strictly between the two.
    auto between = [](int v, int a, int b) { return v == a || (v > std::min(a, b) && v < std::max(a, b)); };
    // Existing bends stay while both end segments are longer than 10 and the first bend lies
    // between the ends. This is what preserves a segment the user has dragged.
    const bool keep = SegmentLength(0, 1) > 10 && SegmentLength(int(n) - 2, int(n) - 1) > 10 &&
                      between(p1.X, p0.X, pl.X) && between(p1.Y, p0.Y, pl.Y);
    if (keep)
        return;
    const TPoint mid = GetMidPoint();
    // Both bends start at the same point, and ComputeEndPoints then spreads them. For a horizontal
    // start with the middle at (130, 75) the first bend takes the start's y, the second the end's
    // y, and both keep x 130.
    Points[1].X = mid.X;
    Points[1].Y = mid.Y;
    Points[2].X = mid.X;
    Points[2].Y = mid.Y;
    ComputeEndPoints();
}

// ---------------------------------------------------------------------------
// Symbols and captions

namespace {

// The side at which an end lies and its symbol box: 22 along the line from
// the end point, 14 across it.
void dgconn_placeSymbol(const TDGPoint& end, const TDGPoint& neighbour, bool horizontal, int& side, TRect& rect)
{
    if (horizontal) {
        // The side is the direction in which the symbol extends from the end point, back along the
        // line. An end at (100, 50) with its neighbour further left gives dsLeft and the box 78 to
        // 100 by 43 to 57.
        side = end.X >= neighbour.X ? dsLeft : dsRight;
        rect = NormalizeRect(TRect{end.X, end.Y - 7, side == dsLeft ? end.X - 22 : end.X + 22, end.Y + 7});
    } else {
        side = end.Y >= neighbour.Y ? dsTop : dsBottom;
        rect = NormalizeRect(TRect{end.X - 7, end.Y, end.X + 7, side == dsTop ? end.Y - 22 : end.Y + 22});
    }
}

} // namespace

void TDGConnector::PlaceFromSymbol()
{
    if (Points.size() >= 2)
        dgconn_placeSymbol(Points[0], Points[1], Points[1].Horizontal, FromSide, FromSymbolRect);
}

void TDGConnector::PlaceToSymbol()
{
    if (Points.size() >= 2)
        dgconn_placeSymbol(Points.back(), Points[Points.size() - 2], Points.back().Horizontal, ToSide, ToSymbolRect);
}

// Places the text beside the end at the to control: below a horizontal line, or to the right of a
// vertical one. It is shifted back from the end point so that it stays clear of the control.
void TDGConnector::PlaceSymbolText()
{
    if (Points.size() < 2)
        return;
    const TSize s = Diagram ? Diagram->GetTextExtent(Font, SymbolText) : DGMeasureText(Font, SymbolText);
    // An empty text gets width 0, which makes anyRegionRect pass over its box.
    const int w = SymbolText.isEmpty() ? 0 : s.cx;
    const int h = s.cy;
    const TDGPoint& pl = Points.back();
    const TDGPoint& pk = Points[Points.size() - 2];
    if (pl.Horizontal) {
        if (pl.X >= pk.X)
            SymbolTextRect = TRect{pl.X - w - 8, pl.Y + 4, pl.X - 8, pl.Y + 4 + h};
        else
            SymbolTextRect = TRect{pl.X + 8, pl.Y + 4, pl.X + 8 + w, pl.Y + 4 + h};
    } else {
        if (pl.Y >= pk.Y)
            SymbolTextRect = TRect{pl.X + 8, pl.Y - h - 2, pl.X + 8 + w, pl.Y - 2};
        else
            SymbolTextRect = TRect{pl.X + 8, pl.Y + 2, pl.X + 8 + w, pl.Y + 2 + h};
    }
}

// Centres a text on one segment. On a horizontal segment it stands on the line, on a vertical one
// the line runs through its middle. The reference point supplies the coordinate that the segment
// keeps constant.
TRect TDGConnector::PlaceCaption(int from, int to, int reference, const QString& text) const
{
    const TSize s = Diagram ? Diagram->GetTextExtent(Font, text) : DGMeasureText(Font, text);
    const int w = text.isEmpty() ? 0 : s.cx;
    const int h = s.cy;
    const TDGPoint& a = Points[size_t(from)];
    const TDGPoint& b = Points[size_t(to)];
    const TDGPoint& r = Points[size_t(reference)];
    int left;
    int top;
    if (Points[size_t(std::max(from, to))].Horizontal) {
        // A segment from x 100 to 200 at y 50 with a text of 40 by 12 gives left 130 and top 38.
        // With the margin of 2 the box is 128 to 172 by 36 to 52.
        top = r.Y - h;
        left = std::min(a.X, b.X) + std::abs(a.X - b.X) / 2 - w / 2;
    } else {
        left = r.X - w / 2;
        top = std::min(a.Y, b.Y) + std::abs(a.Y - b.Y) / 2 - h / 2;
    }
    return dgconn_grown(TRect{left, top, left + w, top + h}, 2);
}

void TDGConnector::PlaceStartCaption()
{
    if (Points.size() >= 2)
        StartCaptionRect = PlaceCaption(0, 1, 0, StartCaption);
}

void TDGConnector::PlaceEndCaption()
{
    const int n = int(Points.size());
    if (n >= 2)
        EndCaptionRect = PlaceCaption(n - 2, n - 1, n - 1, EndCaption);
}

void TDGConnector::PlaceMiddleCaption()
{
    // With 4 or 5 points this is the segment from point 1 to point 2, the run between the two
    // bends.
    const int k = int(Points.size()) / 2;
    if (k >= 1)
        MiddleCaptionRect = PlaceCaption(k - 1, k, k - 1, MiddleCaption);
}

void TDGConnector::UpdateTextPositions()
{
    PlaceStartCaption();
    PlaceEndCaption();
    PlaceMiddleCaption();
}

// ---------------------------------------------------------------------------
// Painting and hit tests

void TDGConnector::Paint(TCanvas& canvas, int offsetX, int offsetY, int zoom)
{
    if (Hidden)
        return;
    TCanvasSaver saver(canvas);
    canvas.Pen = Pen;   // connector lines keep their width at every zoom
    if (Dimmed)
        canvas.Pen.Color = GetDimLineColor();
    // Points are zoomed first and the offset, given in zoomed pixels, is taken off afterwards.
    for (size_t i = 1; i < Points.size(); ++i) {
        const int x1 = DGScale(Points[i - 1].X, zoom) - offsetX;
        const int y1 = DGScale(Points[i - 1].Y, zoom) - offsetY;
        const int x2 = DGScale(Points[i].X, zoom) - offsetX;
        const int y2 = DGScale(Points[i].Y, zoom) - offsetY;
        if (y1 == y2) {
            // Drawing from the smaller to the larger coordinate puts the extra pixel at the same
            // end whichever way the route runs.
            canvas.MoveTo(std::min(x1, x2), y1);
            canvas.LineTo(std::max(x1, x2) + 1, y1);
        } else {
            canvas.MoveTo(x2, std::min(y1, y2));
            canvas.LineTo(x1, std::max(y1, y2) + 1);
        }
    }
    // Symbols go on top of the lines and texts on top of both, so the order matters.
    PaintEndSymbols(canvas, offsetX, offsetY, zoom);
    PaintTexts(canvas, offsetX, offsetY, zoom);
}

void TDGConnector::PaintEndSymbols(TCanvas& canvas, int offsetX, int offsetY, int zoom)
{
    if (FromSymbols == 0 && ToSymbols == 0)
        return;
    const TPenStyle style = canvas.Pen.Style;
    // Symbols are drawn solid even on a dashed line, and the line's style is put back at the end.
    canvas.Pen.Style = psSolid;
    // Pairs each flag with the symbol to draw. Several flags may be set at one end, and they are
    // drawn in table order, later ones over earlier ones.
    static const int kBits[5][2] = {{dsyCrowsFoot, cesFork}, {dsyBar, cesBar}, {dsyOpenCircle, cesOpenCircle},
                                    {dsyFilledCircle, cesFilledCircle}, {dsyDiamond, cesDiamond}};
    const TColor background = Diagram ? Diagram->GetBackgroundColor() : TColor(0xFFFFFF);
    for (const auto& bit : kBits)
        if (FromSymbols & bit[0])
            DrawConnectorEndSymbol(canvas, FromSymbolRect, bit[1], FromSide, offsetX, offsetY, zoom, background);
    for (const auto& bit : kBits)
        if (ToSymbols & bit[0])
            DrawConnectorEndSymbol(canvas, ToSymbolRect, bit[1], ToSide, offsetX, offsetY, zoom, background);
    canvas.Pen.Style = style;
}

void TDGConnector::PaintTexts(TCanvas& canvas, int offsetX, int offsetY, int zoom)
{
    if (StartCaption.isEmpty() && EndCaption.isEmpty() && MiddleCaption.isEmpty() && SymbolText.isEmpty())
        return;
    canvas.Font = Font;
    ZoomFont(canvas.Font, zoom);
    if (Dimmed)
        canvas.Font.Color = GetDimLineColor();
    const std::pair<const QString*, const TRect*> texts[4] = {{&StartCaption, &StartCaptionRect},
                                                              {&EndCaption, &EndCaptionRect},
                                                              {&MiddleCaption, &MiddleCaptionRect},
                                                              {&SymbolText, &SymbolTextRect}};
    for (const auto& [text, rect] : texts) {
        if (text->isEmpty())
            continue;
        // The text boxes are in diagram units and get the same zoom and offset as the lines.
        const TRect r = dgconn_shifted(dgconn_scaled(*rect, zoom), -offsetX, -offsetY);
        canvas.TextRect(r, r.Left, r.Top, *text);
    }
}

// Without clipTest the connector is painted whatever the clip rectangle.
void TDGConnector::PaintIfVisible(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, int zoom,
                                  bool clipTest)
{
    if (!clipTest || IntersectsRect(clipRect, true))
        Paint(canvas, offsetX, offsetY, zoom);
}

// The strip around the segment that ends at point i, 7 units to each side. i must be at least 1.
TRect TDGConnector::SegmentBand(int i) const
{
    const TDGPoint& a = Points[size_t(i - 1)];
    const TDGPoint& b = Points[size_t(i)];
    if (b.Horizontal)
        return NormalizeRect(TRect{b.X, b.Y - 7, a.X, b.Y + 7});
    return NormalizeRect(TRect{b.X - 7, b.Y, b.X + 7, a.Y});
}

// Passes each rectangle that the connector covers to visit, and stops with true as soon as visit
// returns true. Painting requests, hit tests and clipping share it and so agree on the area.
// Rectangles are zoomed and then moved by the scroll position: with ScrollX 100 a strip at 150 is
// reported at 50.
template <class F>
bool TDGConnector::anyRegionRect(F visit) const
{
    const int zoom = GetZoom();
    const int sx = Diagram ? -Diagram->ScrollX : 0;
    const int sy = Diagram ? -Diagram->ScrollY : 0;
    for (size_t i = 1; i < Points.size(); ++i)
        if (visit(dgconn_shifted(dgconn_grown(dgconn_scaled(SegmentBand(int(i)), zoom), 2), sx, sy)))
            return true;
    for (const TRect* r : {&FromSymbolRect, &ToSymbolRect, &SymbolTextRect, &StartCaptionRect, &EndCaptionRect,
                           &MiddleCaptionRect}) {
        if (r->Width() > 0 && r->Height() > 0 && visit(dgconn_shifted(dgconn_scaled(*r, zoom), sx, sy)))
            return true;
    }
    return false;
}

std::vector<TRect> TDGConnector::GetRegion() const
{
    std::vector<TRect> region;
    anyRegionRect([&](const TRect& r) {
        region.push_back(r);
        // Returning false keeps the walk going, so each rectangle is collected.
        return false;
    });
    return region;
}

bool TDGConnector::HitTest(int x, int y) const
{
    // The point comes in zoomed but unscrolled coordinates and is moved into the frame in which
    // the rectangles are reported.
    const int cx = x - (Diagram ? Diagram->ScrollX : 0);
    const int cy = y - (Diagram ? Diagram->ScrollY : 0);
    return anyRegionRect([&](const TRect& r) { return dgconn_inRegionRect(r, cx, cy); });
}

bool TDGConnector::IntersectsRect(const TRect& rect, bool test) const
{
    if (!test)
        return true;
    // The margin of 3 also counts a connector that just misses the rectangle, for instance with a
    // thick line.
    const TRect clip = dgconn_grown(rect, 3);
    return anyRegionRect([&](const TRect& r) { return dgconn_overlap(r, clip); });
}

// Finds the segment under a point and stores it for DragSegment. SegmentKind becomes 1 for a
// horizontal segment, 2 for a vertical one and 0 for a miss. The scroll position is not applied to
// either side, and where strips overlap the earlier segment wins.
void TDGConnector::HitTestSegment(int x, int y)
{
    SegmentKind = 0;
    if (Points.size() < 2)
        return;
    const int zoom = GetZoom();
    for (size_t i = 1; i < Points.size(); ++i) {
        DragPrev = int(i) - 1;
        DragPoint = int(i);
        const TRect band = dgconn_grown(dgconn_scaled(SegmentBand(int(i)), zoom), 2);
        if (dgconn_inRegionRect(band, x, y)) {
            SegmentKind = Points[i].Horizontal ? 1 : 2;
            return;
        }
    }
}

// Moves the segment found by HitTestSegment across its own direction, so that call must come
// first. Both of its points move together and the neighbouring segments stretch.
void TDGConnector::DragSegment(int x, int y)
{
    if (SegmentKind == 0 || DragPrev < 0 || DragPoint < 0 || size_t(DragPoint) >= Points.size())
        return;
    const int zoom = GetZoom();
    const int last = int(Points.size()) - 1;
    TDGPoint& prev = Points[size_t(DragPrev)];
    TDGPoint& point = Points[size_t(DragPoint)];
    const bool touchesFirst = DragPrev == 0 || DragPoint == 0;
    const bool touchesLast = DragPrev == last || DragPoint == last;
    if (SegmentKind == 1) {
        const int v = DGUnscale(y, zoom);
        if (v == prev.Y)
            return;
        // The old place has to be marked before the points move, as the rectangles are calculated
        // from them.
        Invalidate();
        prev.Y = std::max(0, v);
        point.Y = prev.Y;
        // When the segment touches a control, the new position is also stored as a fraction;
        // otherwise ComputeEndPoints would pull it back. For a control with top 100 and height 50,
        // y 120 gives 20 / 50 * 10000 = 4000. The clamp keeps the end on the control, and the
        // minimum size of 1 avoids division by zero.
        if (touchesFirst && m_from)
            FromRelativeY = DGClamp(
                DGRound(double(Points.front().Y - m_from->Top) / std::max(1, m_from->Height) * 10000.0), 0, 10000);
        else if (touchesLast && m_to)
            ToRelativeY = DGClamp(
                DGRound(double(Points.back().Y - m_to->Top) / std::max(1, m_to->Height) * 10000.0), 0, 10000);
    } else {
        const int v = DGUnscale(x, zoom);
        if (v == prev.X)
            return;
        Invalidate();
        prev.X = std::max(0, v);
        point.X = prev.X;
        if (touchesFirst && m_from)
            FromRelativeX = DGClamp(
                DGRound(double(Points.front().X - m_from->Left) / std::max(1, m_from->Width) * 10000.0), 0, 10000);
        else if (touchesLast && m_to)
            ToRelativeX = DGClamp(
                DGRound(double(Points.back().X - m_to->Left) / std::max(1, m_to->Width) * 10000.0), 0, 10000);
    }
    Changed();
}

void TDGConnector::Invalidate()
{
    // The panel is told even when there is no host to draw on, so anything it derives from the
    // geometry can follow.
    if (Diagram)
        Diagram->GeometryChanged();
    if (!Diagram || !Diagram->Host())
        return;
    anyRegionRect([&](const TRect& r) {
        Diagram->InvalidateClientRect(r);
        return false;
    });
}

void TDGConnector::SetCaptionStyle(int value)
{
    if (value == CaptionStyle)
        return;
    Invalidate();
    CaptionStyle = value;
    Invalidate();
}

void TDGConnector::SetHidden(bool value)
{
    if (value == Hidden)
        return;
    Hidden = value;
    // A hidden connector must not stay selected. One Invalidate is enough, because the area does
    // not depend on Hidden.
    if (value && Diagram)
        Diagram->Selection.Remove(this);
    Invalidate();
}

// Changes the routing and puts the middle run at a fitting start position, which Changed then
// refines.
void TDGConnector::SetRouting(int value)
{
    if (value == Routing)
        return;
    Invalidate();
    Routing = value;
    if (Diagram)
        Diagram->Selection.Remove(this);
    if (m_from && m_to && Points.size() >= 4) {
        const TDGControl* f = m_from;
        const TDGControl* t = m_to;
        if (value == drtLeftRight) {
            int x;
            if (f->GetRight() + 39 < t->Left || t->GetRight() + 39 < f->Left)
                x = GetMidPoint().X;
            else
                x = (t->Left >= f->Left ? f : t)->Left - 20;
            Points[1].X = x;
            Points[2].X = x;
        } else if (value == drtTopBottom) {
            int y;
            if (f->GetBottom() + 39 < t->Top || t->GetBottom() + 39 < f->Top)
                y = GetMidPoint().Y;
            else
                y = (t->Top >= f->Top ? f : t)->Top - 20;
            Points[1].Y = y;
            Points[2].Y = y;
        }
    }
    Changed();
}

// Puts all four points on one line if the controls share a stretch along the axis that crosses it.
// Loops and routes with other numbers of points are left alone.
void TDGConnector::Straighten()
{
    if (Points.size() != 4 || !m_from || !m_to)
        return;
    const TDGControl* f = m_from;
    const TDGControl* t = m_to;
    Invalidate();
    // Controls that overlap along the routing's own axis have no gap to cross in a straight line,
    // so the fixed routing gives way to the automatic one.
    if (Routing == drtLeftRight && t->Left < f->Left + f->Width && f->Left < t->Left + t->Width)
        SetRouting(drtAutoRouting);
    else if (Routing == drtTopBottom && t->Top < f->Top + f->Height && f->Top < t->Top + t->Height)
        SetRouting(drtAutoRouting);
    Changed();
    if (StartsHorizontal()) {
        // The shared stretch runs from the larger top to the smaller bottom. Controls at 100 to
        // 160 and 120 to 200 share 120 to 160, so the line goes to 140. Without a shared stretch
        // the route stays as Changed left it.
        const int a = std::max(f->Top, t->Top);
        const int b = std::min(f->GetBottom(), t->GetBottom());
        if (b < a)
            return;
        const int v = a + (b - a) / 2;
        Points[0].Y = Points[1].Y = Points[2].Y = Points[3].Y = v;
        // The final Changed calculates the ends from these fractions, so they must match the line.
        // At 140 on a control with top 100 and height 60 the fraction is 6667, which leads back to
        // 40 below the top.
        FromRelativeY = DGClamp(DGRound(double(v - f->Top) / std::max(1, f->Height) * 10000.0), 0, 10000);
        ToRelativeY = DGClamp(DGRound(double(v - t->Top) / std::max(1, t->Height) * 10000.0), 0, 10000);
    } else {
        const int a = std::max(f->Left, t->Left);
        const int b = std::min(f->GetRight(), t->GetRight());
        if (b < a)
            return;
        const int v = a + (b - a) / 2;
        Points[0].X = Points[1].X = Points[2].X = Points[3].X = v;
        FromRelativeX = DGClamp(DGRound(double(v - f->Left) / std::max(1, f->Width) * 10000.0), 0, 10000);
        ToRelativeX = DGClamp(DGRound(double(v - t->Left) / std::max(1, t->Width) * 10000.0), 0, 10000);
    }
    PlaceFromSymbol();
    PlaceToSymbol();
    PlaceSymbolText();
    UpdateTextPositions();
    Invalidate();
    if (Diagram && Diagram->Selection.Contains(this)) {
        Diagram->Selection.Remove(this);
        Diagram->Selection.Add(this);
    }
    Changed();
}

// Moves the whole route by a distance in zoomed pixels, converted once so that all points move
// alike and the shape is kept. The fractions stay as they are and nothing is rerouted, so a later
// Changed places the ends by the controls again.
void TDGConnector::ShiftPoints(int dx, int dy)
{
    Invalidate();
    const int zoom = GetZoom();
    const int ddx = DGUnscale(dx, zoom);
    const int ddy = DGUnscale(dy, zoom);
    for (TDGPoint& p : Points) {
        p.X += ddx;
        p.Y += ddy;
    }
    PlaceFromSymbol();
    PlaceToSymbol();
    PlaceSymbolText();
    UpdateTextPositions();
    Invalidate();
}

int TDGConnector::GetPointsLeft() const
{
    // Stays INT_MAX if there are no points, so an empty connector does not affect a minimum taken
    // over several. The right and bottom versions use -INT_MAX in the same way.
    int v = INT_MAX;
    for (const TDGPoint& p : Points)
        v = std::min(v, p.X);
    return v;
}

int TDGConnector::GetPointsTop() const
{
    int v = INT_MAX;
    for (const TDGPoint& p : Points)
        v = std::min(v, p.Y);
    return v;
}

int TDGConnector::GetPointsRight() const
{
    int v = -INT_MAX;
    for (const TDGPoint& p : Points)
        v = std::max(v, p.X);
    return v;
}

int TDGConnector::GetPointsBottom() const
{
    int v = -INT_MAX;
    for (const TDGPoint& p : Points)
        v = std::max(v, p.Y);
    return v;
}

// ---------------------------------------------------------------------------
// Element

void TDGConnector::WriteProperties(QString& text) const
{
    // The base class writes its own properties first. Directions, end marks, symbol boxes and
    // caption boxes are left out, because Changed works them out again.
    TDGObject::WriteProperties(text);
    text += WriteXMLTag(QStringLiteral("FONT"), FontToText(Font));
    text += WriteXMLTag(QStringLiteral("PEN"), PenToText(Pen));
    text += WriteXMLTag(QStringLiteral("HIDDEN"), BoolTo01(Hidden));
    text += WriteXMLTag(QStringLiteral("FROMRELATIVEX"), QString::number(FromRelativeX));
    text += WriteXMLTag(QStringLiteral("FROMRELATIVEY"), QString::number(FromRelativeY));
    text += WriteXMLTag(QStringLiteral("TORELATIVEX"), QString::number(ToRelativeX));
    text += WriteXMLTag(QStringLiteral("TORELATIVEY"), QString::number(ToRelativeY));
    // Automatic routing writes no tag, and ReadProperties takes a missing one as automatic.
    if (Routing == drtLeftRight)
        text += WriteXMLTag(QStringLiteral("ROUTING"), QStringLiteral("DRTLEFTRIGHT"));
    else if (Routing == drtTopBottom)
        text += WriteXMLTag(QStringLiteral("ROUTING"), QStringLiteral("DRTTOPBOTTOM"));
    QString points;
    for (const TDGPoint& p : Points)
        points += WriteXMLBlock(QStringLiteral("POINT"), WriteXMLTag(QStringLiteral("X"), QString::number(p.X)) +
                                                             WriteXMLTag(QStringLiteral("Y"), QString::number(p.Y)));
    text += WriteXMLBlock(QStringLiteral("POINTS"), points);
}

void TDGConnector::ReadProperties(const QString& text)
{
    if (Diagram)
        Diagram->GeometryChanged();
    TDGNotReady notReady(this);
    TDGObject::ReadProperties(text);
    if (const QString v = ReadXMLTag(QStringLiteral("PEN"), text); !v.isEmpty())
        TextToPen(v, Pen);   // an absent value changes nothing
    // Unlike the pen and font, a missing tag does not keep the present value but makes the
    // connector visible.
    Hidden = IsOneOrYes(ReadXMLTag(QStringLiteral("HIDDEN"), text, QStringLiteral("0")));
    if (const QString v = ReadXMLTag(QStringLiteral("FONT"), text); !v.isEmpty())
        TextToFont(v, Font);   // an absent value changes nothing
    // Attachment points are fractions of the control's size: held to 0..10000.
    auto relative = [&](const char* tag) {
        // A missing fraction becomes 5000, the middle of the side.
        return DGClamp(StrToIntSafe(ReadXMLTag(QLatin1String(tag), text, QStringLiteral("5000"))), 0, 10000);
    };
    FromRelativeX = relative("FROMRELATIVEX");
    FromRelativeY = relative("FROMRELATIVEY");
    ToRelativeX = relative("TORELATIVEX");
    ToRelativeY = relative("TORELATIVEY");
    const QString routing = ReadXMLTag(QStringLiteral("ROUTING"), text, QStringLiteral("DRTAUTOROUTING"));
    if (routing.compare(QLatin1String("DRTLEFTRIGHT"), Qt::CaseInsensitive) == 0)
        Routing = drtLeftRight;
    else if (routing.compare(QLatin1String("DRTTOPBOTTOM"), Qt::CaseInsensitive) == 0)
        Routing = drtTopBottom;
    else
        Routing = drtAutoRouting;
    // The stored points replace the old ones completely. If there are too few, EnsurePoints fills
    // them up on the next Changed.
    Points.clear();
    int position = 1;
    const QString points = GetXMLTagValue(QStringLiteral("POINTS"), position, text);
    // Text positions count from 1. The variable keeps its place between calls, which is how the
    // loop reaches one point after another.
    int at = 1;
    QString point;
    while (FindXMLTagValue(QStringLiteral("POINT"), at, points, point)) {
        // A point is read with its coordinates alone. Its direction and end mark are set when
        // Changed runs, so the points are not ready for use before that.
        TDGPoint p;
        p.X = DGStrToInt(ReadXMLTag(QStringLiteral("X"), point, QStringLiteral("1")));
        p.Y = DGStrToInt(ReadXMLTag(QStringLiteral("Y"), point, QStringLiteral("1")));
        Points.push_back(p);
    }
}
