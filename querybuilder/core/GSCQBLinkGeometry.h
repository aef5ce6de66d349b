// Where a link between two table windows lies and how it is drawn: pure
// functions of the two windows' rectangles (work-area coordinates) and the
// vertical positions of the two fields.
#pragma once

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <array>

struct TGSCQBLinkPlacement {
    // The link's rectangle on the work area.
    QRect Bounds;
    // 1 Table1 left of Table2, 4 right of it, 2 and 3 overlapping brackets;
    // 0 for a link of a table to itself.
    int Orientation = 0;
    // 1 when Field1 lies higher than Field2, else 2.
    int VerticalOrder = 2;
    bool Self = false;
};

// The vertical position of a field entry, in work-area coordinates: the
// middle of its entry, counted from the first visible entry of the list and
// kept within the list's visible part (at most 10 pixels above the window's
// bottom).
int GSCQBFieldY(const QRect& table, int listTop, int entryHeight, int index, int topIndex);

TGSCQBLinkPlacement GSCQBPlaceLink(const QRect& table1, const QRect& table2, bool self, int y1, int y2);

// The four points of the drawn line, in the link's own coordinates.
std::array<QPoint, 4> GSCQBLinkPoints(const TGSCQBLinkPlacement& placement);

// The band about the middle segment in which a point belongs to the link.
QPolygon GSCQBLinkHitBand(const std::array<QPoint, 4>& points);
// The band before the link is first drawn.
QPolygon GSCQBInitialHitBand();
bool GSCQBLinkHit(const QPolygon& band, const QPoint& point);
