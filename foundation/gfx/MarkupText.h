// Measuring text, and drawing, measuring and wrapping text with formatting
// tags ("<B>", "<I>", "<A HREF=...>", "<FONT ...>").
#pragma once

#include "foundation/gfx/Canvas.h"

#include <QString>
#include <QStringList>

// The width of Text and the height of "W" in the font, on a scratch surface.
int GetTextWidth(const TFont& font, const QString& text);
int GetFontHeight(const TFont& font);
// The width a button takes for its caption: the caption's width in the font plus 32.
int ButtonWidthForCaption(const TFont& font, const QString& caption);
// (width of Text, height of "W") on the canvas in the font; the canvas font is restored.
TSize GetTextExtent(TCanvas& canvas, const TFont& font, const QString& text);

// Draws (or only measures) Text with a TBRNTextDrawer on the canvas.
void DrawMarkupText(TCanvas& canvas, const QString& text, const TRect& rect, int alignment, bool wrap, int& width,
                    int& height, bool measureOnly, QStringList* hotSpots, int hoveredLink, TColor linkColor,
                    int hotSpotOffsetX, int hotSpotOffsetY);
// (width, height) of a text with tags in the font, on one line.
TSize MeasureMarkupText(const TFont& font, const QString& text);
// The height of a text with tags in the font wrapped to Width.
int GetMarkupTextHeight(const QString& text, const TFont& font, int width);

// Every line of Text broken into lines that fit the width of Rect, added to Lines.
void WrapTextLines(TCanvas& canvas, const TRect& rect, const QString& text, QStringList& lines);
void WrapFormattedLine(TCanvas& canvas, int width, const QString& line, QStringList& lines);
// Characters before the last blank outside tags; 0 when there is none or it is the first character.
int FindWrapPosition(const QString& text);
// Width: sum of the pieces; height: the largest of a line and the pieces.
TSize MeasureFormattedLine(TCanvas& canvas, const QString& text);
TSize MeasureFormattedPiece(TCanvas& canvas, const QString& piece);
// Plain texts and whole elements in order (a text before an element also when empty).
void SplitFormattedText(const QString& text, QStringList& pieces);

struct TFormatElementPos {
    int Start = -1;  // index of the opening tag, -1 for none
    int End = -1;    // index just behind the closing tag
};
TFormatElementPos FindFirstFormatElement(const QString& text);
// The visible text of an element; any other piece as it is.
QString GetFormatElementText(const QString& piece);

// The lines of a text as a string list sees them: broken at CR LF, LF or CR;
// a line break at the end adds no empty line.
QStringList GfxTextLines(const QString& text);
