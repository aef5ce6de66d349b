// Colour values, identifiers, system colours, HTML and CSS forms, contrast
// colours and the hue-luminance-saturation scale.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

#include <optional>

inline constexpr TColor clBlack = 0;
inline constexpr TColor clMaroon = 0x80;
inline constexpr TColor clGreen = 0x8000;
inline constexpr TColor clOlive = 0x8080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0xFF;
inline constexpr TColor clLime = 0xFF00;
inline constexpr TColor clYellow = 0xFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// System colours: $80000000 plus the system colour number.
constexpr TColor SystemColor(int number) { return TColor(0x80000000u | unsigned(number)); }
inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clHotLight = SystemColor(26);
inline constexpr TColor clGradientActiveCaption = SystemColor(27);
inline constexpr TColor clGradientInactiveCaption = SystemColor(28);
inline constexpr TColor clMenuHighlight = SystemColor(29);
inline constexpr TColor clMenuBar = SystemColor(30);

constexpr TColor RGBToColor(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int ColorRed(TColor c) { return c & 0xFF; }
constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }
constexpr bool IsSystemColor(TColor c) { return (std::uint32_t(c) & 0x80000000u) != 0; }

// The RGB value of a colour: a system colour gives its fixed value on this
// system (a light desktop palette), any other colour its low 24 bits.
TColor ColorToRGB(TColor color);

// Identifiers ("clBlack" ... "clMenuBar"), compared without regard to case.
std::optional<TColor> IdentToColor(const QString& ident);
std::optional<QString> ColorToIdent(TColor color);

// The identifier when the colour has one, else "$" and 8 hexadecimal digits.
QString ColorToString(TColor color);
// An identifier, a "$" hexadecimal number or a decimal number; anything else
// raises EGfxConvertError.
TColor StringToColor(const QString& text);
// As StringToColor, but clMedGray for an empty or unreadable text.
TColor TextToColorDef(const QString& text);

// "#RRGGBB" in upper-case hexadecimal; system colours are resolved first.
QString ColorToHTML(TColor color);
// The six hexadecimal digits behind the first "#" (from the start when there
// is none) as red, green and blue; an invalid pair raises EGfxConvertError.
TColor HTMLColorToColor(const QString& text);

// Black (0) or white ($FFFFFF) for text on the background.
TColor ContrastTextColor(TColor background);

// Hue, luminance and saturation, each 0..240.
struct THLS {
    int H = 0;
    int L = 0;
    int S = 0;
    friend bool operator==(const THLS&, const THLS&) = default;
};
THLS ColorToHLS(TColor color);
TColor HLSToColor(int hue, int luminance, int saturation);
double HueToColorPart(double m1, double m2, double hue);
int RoundColorPart(double value);
TColor AdjustLuminance(TColor color, int delta);
TColor GetShadowColor(TColor color);
