// Connector end symbols, rectangle shapes with an optional gradient, and
// stretching a bitmap.
#pragma once

#include "foundation/gfx/Canvas.h"

class QImage;

// Connector end symbols.
enum TConnectorEndSymbol : int {
    cesFork = 1,          // crow's foot
    cesOpenCircle = 2,
    cesBar = 3,
    cesFilledCircle = 4,
    cesDiamond = 5
};
// The edge of the symbol's box the symbol points at.
enum TConnectorSide : int { csRight = 0, csLeft = 1, csBottom = 2, csTop = 3 };

// Draws one end symbol of a connector line in the box Rect (unzoomed diagram
// coordinates) with the canvas pen and brush; every rectangle is zoomed and
// moved by (-ScrollX, -ScrollY) before drawing. The diamond is filled with
// Background, the colour of the surface behind it. Other symbol numbers draw
// nothing. The filled circle leaves the brush clear (its colour restored);
// every other symbol restores the pen and brush.
void DrawConnectorEndSymbol(TCanvas& canvas, const TRect& rect, int symbol, int side, int scrollX, int scrollY,
                            int zoom, TColor background);

// The frame of a (rounded) rectangle in Pen, optionally filled with the
// gradient of the canvas brush colour; the canvas pen is restored.
void DrawShapeFrame(TCanvas& canvas, const TPen& pen, const TRect& rect, int cornerSize, bool gradient);
// A (rounded) rectangle in the canvas pen and brush, the brush optionally as
// a gradient; pen and brush are restored.
void DrawRectShape(TCanvas& canvas, const TRect& rect, int cornerSize, bool gradient);
// Columns from the brush colour lightened by 25 to it darkened by 25, left to right.
void FillGradient(TCanvas& canvas, const TRect& rect);
void FillGradientInRoundRect(TCanvas& canvas, const TRect& rect, int cornerSize);

// Dest becomes Width × Height with Source drawn stretched over all of it.
void StretchBitmap(QImage& dest, const QImage& source, int width, int height);
