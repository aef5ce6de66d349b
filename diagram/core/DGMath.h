// The rounding rules of the diagram engine and strict number reading.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

// A × B / C with the exact quotient rounded to the nearest integer, halves
// away from zero. C = 0 gives -1.
int DGMulDiv(int a, int b, int c);
// Diagram coordinates to surface pixels at Zoom: DGMulDiv(Value, Zoom, 100).
inline int DGScale(int value, int zoom) { return DGMulDiv(value, zoom, 100); }
// Surface pixels back to diagram coordinates: DGMulDiv(Value, 100, Zoom).
inline int DGUnscale(int value, int zoom) { return DGMulDiv(value, 100, zoom); }
// The nearest integer, halves to the even neighbour.
int DGRound(double value);
// Integer division truncating toward zero (C++'s own), named for clarity.
inline int DGDiv(int a, int b) { return a / b; }
// Value held to Low..High.
inline int DGClamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
// A decimal integer; anything else raises EConvertError.
int DGStrToInt(const QString& text);

// Width of the text and height of a line in the font on the fixed measuring
// device (as GfxMeasureText), with the font's metrics kept between calls.
TSize DGMeasureText(const TFont& font, const QString& text);
