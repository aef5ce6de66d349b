#include "foundation/gfx/Colors.h"

#include <cmath>
#include <utility>

namespace {

struct ColorsIdent {
    const char* name;
    TColor value;
};

const ColorsIdent kColorsIdents[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
    {"clMedGray", clMedGray}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption}, {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu}, {"clWindow", clWindow}, {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText}, {"clWindowText", clWindowText}, {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder}, {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace}, {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}, {"clHotLight", clHotLight},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clMenuHighlight", clMenuHighlight}, {"clMenuBar", clMenuBar},
};

// The fixed values of the system colours on this system, by number.
const TColor kColorsSystemValues[] = {
    RGBToColor(200, 200, 200), // 0 scroll bar
    RGBToColor(0, 0, 0),       // 1 desktop
    RGBToColor(153, 180, 209), // 2 active caption
    RGBToColor(191, 205, 219), // 3 inactive caption
    RGBToColor(240, 240, 240), // 4 menu
    RGBToColor(255, 255, 255), // 5 window
    RGBToColor(100, 100, 100), // 6 window frame
    RGBToColor(0, 0, 0),       // 7 menu text
    RGBToColor(0, 0, 0),       // 8 window text
    RGBToColor(0, 0, 0),       // 9 caption text
    RGBToColor(180, 180, 180), // 10 active border
    RGBToColor(244, 247, 252), // 11 inactive border
    RGBToColor(171, 171, 171), // 12 application work space
    RGBToColor(0, 120, 215),   // 13 highlight
    RGBToColor(255, 255, 255), // 14 highlight text
    RGBToColor(240, 240, 240), // 15 button face
    RGBToColor(160, 160, 160), // 16 button shadow
    RGBToColor(109, 109, 109), // 17 grey text
    RGBToColor(0, 0, 0),       // 18 button text
    RGBToColor(0, 0, 0),       // 19 inactive caption text
    RGBToColor(255, 255, 255), // 20 button highlight
    RGBToColor(105, 105, 105), // 21 3D dark shadow
    RGBToColor(227, 227, 227), // 22 3D light
    RGBToColor(0, 0, 0),       // 23 tooltip text
    RGBToColor(255, 255, 225), // 24 tooltip background
    RGBToColor(0, 0, 0),       // 25 (unused)
    RGBToColor(0, 102, 204),   // 26 hot light
    RGBToColor(185, 209, 234), // 27 gradient active caption
    RGBToColor(215, 228, 242), // 28 gradient inactive caption
    RGBToColor(51, 153, 255),  // 29 menu highlight
    RGBToColor(240, 240, 240), // 30 menu bar
};

double colors_roundHalfEven(double v)
{
    return std::nearbyint(v); // the default rounding mode rounds halves to even
}

// "$" or "0x" hexadecimal or a signed decimal number of 32 bits.
std::optional<TColor> colors_parseNumber(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        v = digits.toLongLong(&ok, 16);
        if (!ok || digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')))
            return std::nullopt;
    } else {
        v = t.toLongLong(&ok, 10);
        if (!ok || v < -2147483648LL || v > 4294967295LL)
            return std::nullopt;
    }
    return TColor(std::uint32_t(v));
}

int colors_hexPair(const QString& pair)
{
    bool ok = false;
    const int v = pair.size() == 2 ? pair.toInt(&ok, 16) : 0;
    if (!ok || pair.startsWith(QLatin1Char('-')) || pair.startsWith(QLatin1Char('+')))
        throw EGfxConvertError(QStringLiteral("'%1' is not a valid hexadecimal colour part").arg(pair));
    return v;
}

} // namespace

TColor ColorToRGB(TColor color)
{
    if (IsSystemColor(color)) {
        const int number = color & 0xFF;
        if (number < int(std::size(kColorsSystemValues)))
            return kColorsSystemValues[number];
        return 0;
    }
    return color & 0xFFFFFF;
}

std::optional<TColor> IdentToColor(const QString& ident)
{
    const QString t = ident.trimmed();
    for (const auto& e : kColorsIdents)
        if (t.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.value;
    return std::nullopt;
}

std::optional<QString> ColorToIdent(TColor color)
{
    for (const auto& e : kColorsIdents)
        if (e.value == color)
            return QString::fromLatin1(e.name);
    return std::nullopt;
}

QString ColorToString(TColor color)
{
    if (auto ident = ColorToIdent(color))
        return *ident;
    return QLatin1Char('$') + QStringLiteral("%1").arg(std::uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text)
{
    if (auto c = IdentToColor(text))
        return *c;
    if (auto c = colors_parseNumber(text))
        return *c;
    throw EGfxConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
}

TColor TextToColorDef(const QString& text)
{
    if (auto c = IdentToColor(text))
        return *c;
    if (auto c = colors_parseNumber(text))
        return *c;
    return clMedGray;
}

QString ColorToHTML(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QStringLiteral("#%1%2%3")
        .arg(ColorRed(rgb), 2, 16, QLatin1Char('0'))
        .arg(ColorGreen(rgb), 2, 16, QLatin1Char('0'))
        .arg(ColorBlue(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor HTMLColorToColor(const QString& text)
{
    const int hash = text.indexOf(QLatin1Char('#'));
    const QString digits = hash >= 0 ? text.mid(hash + 1) : text;
    const int r = colors_hexPair(digits.mid(0, 2));
    const int g = colors_hexPair(digits.mid(2, 2));
    const int b = colors_hexPair(digits.mid(4, 2));
    return RGBToColor(r, g, b);
}

TColor ContrastTextColor(TColor background)
{
    if (background <= 0)
        return clWhite;
    if (background == clWhite)
        return clBlack;
    const double luma =
        (0.299 * ColorRed(background) + 0.587 * ColorGreen(background) + 0.114 * ColorBlue(background)) / 255.0;
    return luma > 0.8 ? clBlack : clWhite;
}

THLS ColorToHLS(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    const double r = ColorRed(rgb), g = ColorGreen(rgb), b = ColorBlue(rgb);
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double l = ((mx + mn) * 240.0 + 255.0) / 510.0;
    THLS res;
    res.L = int(colors_roundHalfEven(l));
    if (mx == mn) {
        res.H = 160;
        res.S = 0;
        return res;
    }
    double s;
    if (l <= 120.0)
        s = ((mx - mn) * 240.0 + (mx + mn) / 2.0) / (mx + mn);
    else
        s = ((mx - mn) * 240.0 + (510.0 - mx - mn) / 2.0) / (510.0 - mx - mn);
    const double dr = ((mx - r) * 40.0 + (mx - mn) / 2.0) / (mx - mn);
    const double dg = ((mx - g) * 40.0 + (mx - mn) / 2.0) / (mx - mn);
    const double db = ((mx - b) * 40.0 + (mx - mn) / 2.0) / (mx - mn);
    double h;
    if (r == mx)
        h = db - dg;
    else if (g == mx)
        h = 80.0 + dr - db;
    else
        h = 160.0 + dg - dr;
    if (h < 0)
        h += 240.0;
    if (h > 240)
        h -= 240.0;
    res.H = int(colors_roundHalfEven(h));
    res.S = int(colors_roundHalfEven(s));
    return res;
}

double HueToColorPart(double m1, double m2, double hue)
{
    if (hue < 0)
        hue += 240.0;
    if (hue > 240)
        hue -= 240.0;
    double v;
    if (hue < 40)
        v = m1 + ((m2 - m1) * hue + 20.0) / 40.0;
    else if (hue < 120)
        v = m2;
    else if (hue < 160)
        v = m1 + ((m2 - m1) * (160.0 - hue) + 20.0) / 40.0;
    else
        v = m1;
    return colors_roundHalfEven(v);
}

int RoundColorPart(double value)
{
    const double v = colors_roundHalfEven(value);
    // A part outside 0..255 would spill into the neighbouring byte.
    if (v > 255)
        return 255;
    if (v < 0)
        return 0;
    return int(v);
}

TColor HLSToColor(int hue, int luminance, int saturation)
{
    const double h = hue, l = luminance, s = saturation;
    if (saturation == 0) {
        const int v = RoundColorPart(l * 255.0 / 240.0);
        return RGBToColor(v, v, v);
    }
    const double m2 = l <= 120 ? (l * (240.0 + s) + 120.0) / 240.0 : l + s - (l * s + 120.0) / 240.0;
    const double m1 = 2.0 * l - m2;
    const int r = RoundColorPart((HueToColorPart(m1, m2, h + 80.0) * 255.0 + 120.0) / 240.0);
    const int g = RoundColorPart((HueToColorPart(m1, m2, h) * 255.0 + 120.0) / 240.0);
    const int b = RoundColorPart((HueToColorPart(m1, m2, h - 80.0) * 255.0 + 120.0) / 240.0);
    return RGBToColor(r, g, b);
}

TColor AdjustLuminance(TColor color, int delta)
{
    const THLS hls = ColorToHLS(color);
    return HLSToColor(hls.H, std::max(0, hls.L + delta), hls.S);
}

TColor GetShadowColor(TColor color)
{
    thread_local std::optional<std::pair<TColor, TColor>> last;
    if (last && last->first == color)
        return last->second;
    TColor result;
    if (color == clBtnFace) {
        result = clBtnShadow;
    } else {
        const THLS hls = ColorToHLS(color);
        if (hls.S >= 160)
            result = HLSToColor(hls.H, std::max(0, hls.L - 50), hls.S);
        else
            result = AdjustLuminance(color, -52);
    }
    last = std::make_pair(color, result);
    return result;
}
