// Value records of the drawing layer: colours, points, rectangles, fonts,
// pens and brushes. They hold the values the program stores (integer colours
// with system colours, point sizes, style numbers); Qt objects are made from
// them only to paint.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

// A colour: red in the low byte, green in the second, blue in the third. A
// value with the top bit set is a system colour ($80000000 + its number).
using TColor = std::int32_t;

// Raised by the readers of colour, font, pen and brush text forms for a text
// that is not a valid number or colour.
class EGfxConvertError : public std::runtime_error {
public:
    explicit EGfxConvertError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle in device pixels; Right and Bottom lie just outside the area,
// as drawing calls treat them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect MakeRect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// Font style flags, combined with "|".
enum TFontStyleFlag : int {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8
};
using TFontStyles = int;

enum TFontPitch : int { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

enum TPenStyle : int {
    psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5, psInsideFrame = 6
};

enum TPenMode : int {
    pmBlack = 0, pmWhite = 1, pmNop = 2, pmNot = 3, pmCopy = 4, pmNotCopy = 5,
    pmMergePenNot = 6, pmMaskPenNot = 7, pmMergeNotPen = 8, pmMaskNotPen = 9,
    pmMerge = 10, pmNotMerge = 11, pmMask = 12, pmNotMask = 13, pmXor = 14, pmNotXor = 15
};

enum TBrushStyle : int {
    bsSolid = 0, bsClear = 1, bsHorizontal = 2, bsVertical = 3, bsFDiagonal = 4,
    bsBDiagonal = 5, bsCross = 6, bsDiagCross = 7
};

// Colour identifiers used as defaults below; the full table is in Colors.h.
inline constexpr TColor kGfxBlack = 0;
inline constexpr TColor kGfxWhite = 0xFFFFFF;
inline constexpr TColor kGfxWindowText = TColor(0x80000008u);

struct TFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;                 // points
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;
    TColor Color = kGfxWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TPen {
    TPenStyle Style = psSolid;
    int Width = 1;
    TPenMode Mode = pmCopy;
    TColor Color = kGfxBlack;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = kGfxWhite;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};
