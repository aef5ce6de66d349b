#include "foundation/gfx/Geometry.h"

#include <cmath>
#include <cstdlib>

int ZoomValue(int value, int zoom)
{
    if (zoom == 100)
        return value;
    return int(std::lround(double(value) * zoom / 100.0)); // lround: halves away from zero
}

void ZoomRect(TRect& rect, int zoom)
{
    if (zoom == 100)
        return;
    rect.Left = ZoomValue(rect.Left, zoom);
    rect.Top = ZoomValue(rect.Top, zoom);
    rect.Right = ZoomValue(rect.Right, zoom);
    rect.Bottom = ZoomValue(rect.Bottom, zoom);
}

void ZoomFont(TFont& font, int zoom)
{
    font.Size = ZoomValue(font.Size, zoom);
}

void ZoomPen(TPen& pen, int zoom)
{
    pen.Width = ZoomValue(pen.Width, zoom);
}

TPoint MidPoint(int x1, int y1, int x2, int y2)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return TPoint{std::min(x1, x2) + int(std::nearbyint(std::abs(x1 - x2) / 2.0)),
                  std::min(y1, y2) + int(std::nearbyint(std::abs(y1 - y2) / 2.0))};
}

TPoint CenterInRect(const TRect& rect, int width, int height)
{
    return TPoint{rect.Left + (rect.Right - rect.Left) / 2 - width / 2,
                  rect.Top + (rect.Bottom - rect.Top) / 2 - height / 2};
}

bool PointInRect(int x, int y, const TRect& rect)
{
    return rect.Left <= x && x <= rect.Right && rect.Top <= y && y <= rect.Bottom;
}

TRect NormalizeRect(const TRect& rect)
{
    return TRect{std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                 std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom)};
}

bool RectsNear(const TRect& rect1, const TRect& rect2)
{
    const TRect a = NormalizeRect(rect1);
    const TRect b = NormalizeRect(rect2);
    const int left = std::max(a.Left - 5, b.Left - 5);
    const int right = std::min(a.Right + 5, b.Right + 5);
    const int top = std::max(a.Top - 5, b.Top - 5);
    const int bottom = std::min(a.Bottom + 5, b.Bottom + 5);
    return left < right && top < bottom;
}

int GetPenWidth(const TPen& pen)
{
    return pen.Style == psClear ? 0 : pen.Width;
}

TRect InsetRectForPen(const TRect& rect, const TPen& pen)
{
    if (pen.Style == psClear)
        return rect;
    switch (pen.Width) {
    case 1: return TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    case 2: return TRect{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    case 3: return TRect{rect.Left + 3, rect.Top + 3, rect.Right - 4, rect.Bottom - 4};
    case 4: return TRect{rect.Left + 5, rect.Top + 5, rect.Right - 5, rect.Bottom - 5};
    default: return rect;
    }
}

TPoint CenterFormPosition(const TRect& area, int width, int height)
{
    return TPoint{std::max(0, area.Left + (area.Width() - width) / 2),
                  std::max(0, area.Top + (area.Height() - height) / 2)};
}

int CenterHorizontallyLeft(int parentWidth, int width)
{
    return std::max(0, (parentWidth - width) / 2);
}
