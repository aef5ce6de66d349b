/*
 * Checks the conversions between TColor and its text, HTML and HLS forms, and the colours derived
 * from them. A plain TColor holds blue, green and red from high to low byte, so $0000FF is red,
 * while a system colour has the top bit set and an index below it. HLS values run from 0 to 240.
 * Round trips are exact for text but merely close for HLS, where rounding loses detail.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "foundation/gfx/Colors.h"

#include <cstdlib>

TEST(Colors, IdentifiersAndStringFormsRoundTrip)
{
    // 0x00123456 and 0x80000019 have no identifier, so they exercise the fallback of a dollar sign
    // and eight hex digits.
    const TColor all[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed,
                          clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue, clCream,
                          clMedGray, clNone, clDefault, clScrollBar, clBtnFace, clMenuBar, cl3DDkShadow,
                          TColor(0x00123456), TColor(0x80000019)};
    for (TColor c : all) {
        const QString s = ColorToString(c);
        EXPECT_EQ(StringToColor(s), c) << s.toStdString();
    }
    EXPECT_EQ(ColorToString(clBtnFace), QString("clBtnFace"));
    EXPECT_EQ(ColorToString(TColor(0x00123456)), QString("$00123456"));
    EXPECT_EQ(ColorToString(TColor(0x80000019)), QString("$80000019"));
    EXPECT_EQ(clBtnFace, TColor(0x8000000F));
    EXPECT_EQ(clMenuBar, TColor(0x8000001E));
}

TEST(Colors, ReadersAcceptIdentifiersHexAndDecimal)
{
    EXPECT_EQ(StringToColor("CLRED"), clRed);
    EXPECT_EQ(StringToColor(" clWindowText "), clWindowText);
    EXPECT_EQ(StringToColor("$FF"), TColor(0xFF));
    EXPECT_EQ(StringToColor("1193046"), TColor(0x123456));
    // Read as a signed 32-bit number, -2147483648 + 15 has the bits 0x8000000F.
    EXPECT_EQ(StringToColor("-2147483633"), clBtnFace);
    // Nine hex digits do not fit in 32 bits, and the # form is left to HTMLColorToColor.
    for (const char* bad : {"", "clNoSuchColour", "12ab", "$", "$123456789", "#FF0000"})
        EXPECT_THROW(StringToColor(bad), EGfxConvertError) << bad;
    EXPECT_EQ(TextToColorDef(""), clMedGray);
    EXPECT_EQ(TextToColorDef("garbage"), clMedGray);
    EXPECT_EQ(TextToColorDef("clTeal"), clTeal);
    EXPECT_EQ(TextToColorDef("$0000FF"), clRed);
}

TEST(Colors, HtmlForms)
{
    EXPECT_EQ(ColorToHTML(TColor(0x0080FF)), QString("#FF8000"));
    EXPECT_EQ(ColorToHTML(clNavy), QString("#000080"));
    EXPECT_EQ(ColorToHTML(clBtnFace), ColorToHTML(ColorToRGB(clBtnFace))); // system colours resolved
    EXPECT_FALSE(ColorToHTML(clBtnFace).startsWith("#80"));
    EXPECT_EQ(HTMLColorToColor("#FF8000"), TColor(0x0080FF));
    EXPECT_EQ(HTMLColorToColor("FF8000"), TColor(0x0080FF));
    EXPECT_EQ(HTMLColorToColor("color: #ff8000;"), TColor(0x0080FF));
    // The last text has six characters after the #, and a general number parser could accept its
    // sign, so checking the length alone would not reject it.
    for (const char* bad : {"#GG0000", "#FF80", "", "#-10000"})
        EXPECT_THROW(HTMLColorToColor(bad), EGfxConvertError) << bad;
}

TEST(Colors, ContrastTextColor)
{
    // For greys the switch to black text lies between 0xC0 and 0xE0.
    const struct {
        TColor background;
        TColor expected;
    } cases[] = {
        {clBtnFace, clWhite}, {clBlack, clWhite}, {TColor(0xFFFFFF), clBlack}, {TColor(0xE0E0E0), clBlack},
        {TColor(0xC0C0C0), clWhite}, {TColor(0x808080), clWhite}, {clYellow, clBlack}, {clNavy, clWhite},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContrastTextColor(c.background), c.expected) << std::hex << c.background;
}

TEST(Colors, HlsOfKnownColours)
{
    // Greys get hue 160 and saturation 0. For clGray, (256 * 240 + 255) / 510 is 120.97, which
    // rounds to 121.
    const struct {
        TColor color;
        THLS hls;
    } cases[] = {
        {clRed, {0, 120, 240}},   // luminance 120.5 and saturation 240.5 round to even
        {clLime, {80, 120, 240}},
        {clBlue, {160, 120, 240}},
        {clWhite, {160, 240, 0}}, // 240.5 rounds to 240
        {clBlack, {160, 0, 0}},   // 0.5 rounds to 0
        {clGray, {160, 121, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToHLS(c.color), c.hls) << std::hex << c.color;
    EXPECT_EQ(HLSToColor(0, 120, 240), clRed);
    EXPECT_EQ(HLSToColor(80, 120, 240), clLime);
    EXPECT_EQ(HLSToColor(160, 120, 240), clBlue);
    EXPECT_EQ(HLSToColor(160, 240, 0), clWhite);
    EXPECT_EQ(HLSToColor(160, 0, 0), clBlack);
}

TEST(Colors, HlsRoundTripStaysClose)
{
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int b = 0; b <= 255; b += 51) {
                const TColor c = RGBToColor(r, g, b);
                const THLS hls = ColorToHLS(c);
                ASSERT_TRUE(hls.H >= 0 && hls.H <= 240 && hls.L >= 0 && hls.L <= 240 && hls.S >= 0 && hls.S <= 240);
                const TColor back = HLSToColor(hls.H, hls.L, hls.S);
                // A channel has 256 levels but an HLS component has 241, so a channel may come
                // back up to 4 off.
                EXPECT_LE(std::abs(ColorRed(back) - r), 4) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(ColorGreen(back) - g), 4) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(ColorBlue(back) - b), 4) << r << "," << g << "," << b;
                EXPECT_EQ(back & ~0xFFFFFF, 0);
            }
}

TEST(Colors, ShadowColour)
{
    EXPECT_EQ(GetShadowColor(clBtnFace), clBtnShadow);
    // A very dark saturated colour gives something at least as dark, never lighter.
    const TColor dark = RGBToColor(40, 0, 0);
    // The luminance is 19 here, less than the usual drop of 50, so subtracting it outright would
    // go below 0.
    const TColor shadow = GetShadowColor(dark);
    EXPECT_LE(ColorRed(shadow), 40);
    EXPECT_EQ(ColorGreen(shadow), 0);
    EXPECT_EQ(ColorBlue(shadow), 0);
    // Saturated: luminance down by 50; unsaturated: down by 52.
    EXPECT_EQ(GetShadowColor(clRed), HLSToColor(0, 70, 240));
    EXPECT_EQ(GetShadowColor(clSilver), HLSToColor(160, ColorToHLS(clSilver).L - 52, 0));
    // The remembered last result does not leak into another colour.
    const TColor a = GetShadowColor(clSilver);
    // Aqua replaces the remembered result, so the next silver call cannot simply be answered from
    // it.
    const TColor b = GetShadowColor(clAqua);
    EXPECT_NE(a, b);
    EXPECT_EQ(GetShadowColor(clSilver), a);
    // Luminance stops at 0: white goes from 240 to 0, and black stays at 0 although 10 more is
    // taken off.
    EXPECT_EQ(AdjustLuminance(clWhite, -240), clBlack);
    EXPECT_EQ(AdjustLuminance(clBlack, -10), clBlack);
}
