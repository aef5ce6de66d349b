/*
 * Turns the rectangles of two table windows and the heights of their linked fields into a line
 * that can be drawn and clicked. GSCQBFieldY gives the two heights, GSCQBPlaceLink makes a
 * rectangle and an orientation from them, GSCQBLinkPoints draws within that rectangle, and
 * GSCQBLinkHitBand surrounds the middle of the line for GSCQBLinkHit. The margins of 7 and 15
 * pixels are shared by placement and points, so they must change together.
 */
#include "querybuilder/core/GSCQBLinkGeometry.h"

#include <algorithm>

int GSCQBFieldY(const QRect& table, int listTop, int entryHeight, int index, int topIndex)
{
    const int first = listTop + entryHeight / 2 + 1;
    const int y = first + (index - topIndex) * entryHeight;
    // std::clamp needs its lower bound not to exceed the upper one, which a very low window would
    // break without the max.
    const int last = std::max(first, table.height() - 10);
    return table.top() + std::clamp(y, first, last);
}

TGSCQBLinkPlacement GSCQBPlaceLink(const QRect& table1, const QRect& table2, bool self, int y1, int y2)
{
    TGSCQBLinkPlacement p;
    const int left1 = table1.x();
    const int right1 = table1.x() + table1.width();
    const int left2 = table2.x();
    const int right2 = table2.x() + table2.width();
    int from = 0;
    int to = 0;
    const auto overlap = [&] {
        // Here x 0 of the link is the smaller right edge and x w - 15 the larger one.
        p.Orientation = right1 < right2 ? 2 : 3;
        from = std::min(right1, right2);
        to = std::max(right1, right2) + 15;
    };
    if (self) {
        p.Self = true;
        from = right1;
        to = right1 + 15;
    } else if (left1 < left2) {
        if (right1 + 15 < left2) {
            p.Orientation = 1;
            from = right1;
            to = left2;
        } else
            overlap();
    } else {
        if (left1 >= right2 + 15) {
            p.Orientation = 4;
            from = right2;
            to = left1;
        } else
            overlap();
    }
    // The 7 pixels added above and below put the fields at y 7 and h - 7 in the link's own
    // coordinates.
    const int top = std::min(y1, y2) - 7;
    const int bottom = std::max(y1, y2) + 7;
    p.Bounds = QRect(from, top, to - from, bottom - top);
    p.VerticalOrder = y1 < y2 ? 1 : 2;
    return p;
}

std::array<QPoint, 4> GSCQBLinkPoints(const TGSCQBLinkPlacement& p)
{
    const int w = p.Bounds.width();
    const int h = p.Bounds.height();
    const int o = p.Orientation;
    const int v = p.VerticalOrder;
    if (p.Self)
        return {QPoint(0, 7), QPoint(10, 7), QPoint(10, h - 7), QPoint(0, h - 7)};
    if ((o == 1 && v == 1) || (o == 4 && v == 2))
        return {QPoint(0, 7), QPoint(15, 7), QPoint(w - 15, h - 7), QPoint(w, h - 7)};
    if ((o == 4 && v == 1) || (o == 1 && v == 2))
        return {QPoint(w, 7), QPoint(w - 15, 7), QPoint(15, h - 7), QPoint(0, h - 7)};
    // The right edges differ by less than 13 pixels, too little for a slanted bracket.
    if (w < 28)
        return {QPoint(0, 7), QPoint(w - 12, 7), QPoint(w - 12, h - 7), QPoint(0, h - 7)};
    if ((o == 2 && v == 1) || (o == 3 && v == 2))
        return {QPoint(0, 7), QPoint(15, 7), QPoint(w - 5, h - 7), QPoint(w - 15, h - 7)};
    return {QPoint(w - 15, 7), QPoint(w - 5, 7), QPoint(15, h - 7), QPoint(0, h - 7)};
}

QPolygon GSCQBLinkHitBand(const std::array<QPoint, 4>& pt)
{
    QPolygon band;
    band << QPoint(pt[1].x() + 5, pt[1].y() - 5) << QPoint(pt[1].x() - 5, pt[1].y() + 5)
         << QPoint(pt[2].x() - 5, pt[2].y() + 5) << QPoint(pt[2].x() + 5, pt[2].y() - 5);
    return band;
}

QPolygon GSCQBInitialHitBand()
{
    return QPolygon(QRect(0, 0, 16, 16));
}

bool GSCQBLinkHit(const QPolygon& band, const QPoint& point)
{
    return band.containsPoint(point, Qt::OddEvenFill);
}
