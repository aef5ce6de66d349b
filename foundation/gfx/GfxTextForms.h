// Text forms of fonts, pens and brushes as settings and project files keep
// them, and the HTML/CSS forms of font styles.
//   font:  name,size,style letters,pitch,colour text,0   e.g. "Tahoma,8,B,0,clBlack,0"
//   pen:   style,width,mode,colour (decimal)
//   brush: style,colour (decimal)
// Readers accept "," or ";" between fields and trim each field.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

QString FontToText(const TFont& font);
// Name; size (kept when not a number); style letters; pitch (kept when not a
// number); colour (an invalid colour text raises EGfxConvertError and leaves
// the font as it was). Missing fields leave their values alone.
void TextToFont(const QString& text, TFont& font);

QString PenToText(const TPen& pen);
// Style, width, mode, colour; a field that is not a number (or a style or mode
// out of range) raises EGfxConvertError and leaves the pen unchanged.
void TextToPen(const QString& text, TPen& pen);

QString BrushToText(const TBrush& brush);
void TextToBrush(const QString& text, TBrush& brush);

// The characters from Position (1-based) up to, not including, the first
// character of Separators (or to the end); Position moves behind it.
QString NextDelimitedField(const QString& text, int& position, const QString& separators);

// "B", "I", "U", "S" in this order; the reader finds each letter anywhere, in either case.
QString FontStyleToLetters(TFontStyles style);
TFontStyles LettersToFontStyle(const QString& letters);
// The lower-case words "bold", "italic", "underline" and "strikeout" anywhere in the text.
TFontStyles TextToFontStyle(const QString& text);

QString FontStyleToCSSStyle(TFontStyles style);       // "italic" or "normal"
QString FontStyleToCSSWeight(TFontStyles style);      // "bold" or "normal"
QString FontStyleToCSSDecoration(TFontStyles style);  // "underline", "line-through", both joined by ",", or "none"

// The font colour for text on Background: white when ContrastTextColor says
// so, else the link blue for a link or black; Underline adds underline.
void SetContrastFontColor(TFont& font, TColor background, bool asLink, bool underline);

// The step a dialog's fonts go through to follow the main window's font: a
// font whose text form differs from the main font's takes its name and size,
// keeping its own style and colour. True when the font changed.
bool ApplyMainFont(TFont& font, const TFont& mainFont);

// Gives the font the desktop's title font (the application font on this
// system); nothing when there is no GUI application.
void GetIconTitleFont(TFont& font);
