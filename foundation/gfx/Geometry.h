// Zoom scaling by percent and small rectangle helpers.
#pragma once

#include "foundation/gfx/GfxTypes.h"

// Value × Zoom / 100 rounded to the nearest integer, halves away from zero.
int ZoomValue(int value, int zoom);
void ZoomRect(TRect& rect, int zoom);
void ZoomFont(TFont& font, int zoom);
void ZoomPen(TPen& pen, int zoom);

// (min(X1, X2) + round(|X1 - X2| / 2), the same for Y), halves to even.
TPoint MidPoint(int x1, int y1, int x2, int y2);
// The top-left point at which a box of Width × Height is centred in Rect.
TPoint CenterInRect(const TRect& rect, int width, int height);
bool PointInRect(int x, int y, const TRect& rect);
TRect NormalizeRect(const TRect& rect);
// True when the two rectangles, each grown by 5 pixels on every side, overlap.
bool RectsNear(const TRect& rect1, const TRect& rect2);
// The pen width; 0 for the clear style.
int GetPenWidth(const TPen& pen);
// The rectangle inside the border a pen of width 1 to 4 draws.
TRect InsetRectForPen(const TRect& rect, const TPen& pen);

// Placement helpers for the windows and controls of the user interface:
// the top-left corner that centres a window of Width x Height in Area (the
// screen, or the client area of the main window or of the parent), never
// left of or above 0; the left edge that centres a control horizontally in a
// parent of ParentWidth, never below 0.
TPoint CenterFormPosition(const TRect& area, int width, int height);
int CenterHorizontallyLeft(int parentWidth, int width);
