/*
 * Checks the conversions between fonts, pens and brushes and their one-line text forms, and some
 * font helpers beside them. Writers are compared with exact strings, and readers are tested by
 * round trips, by loosely written input and by input they must refuse. Font texts are read
 * leniently, with fields that make no sense skipped, except that a bad colour raises
 * EGfxConvertError. Pen and brush texts raise it for any bad or missing field tried here. A
 * refused text has to leave its target as it was.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"

TEST(TextForms, FontTextForm)
{
    TFont f;
    f.Name = "Tahoma";
    f.Size = 8;
    f.Style = fsBold | fsItalic;
    f.Pitch = fpDefault;
    f.Color = clBlack;
    EXPECT_EQ(FontToText(f), QString("Tahoma,8,BI,0,clBlack,0"));

    // The flags are given in reverse, yet the letters come out in the fixed order B, I, U, S. A
    // colour without a name is written as "$" and eight hex digits.
    f.Style = fsStrikeOut | fsUnderline | fsItalic | fsBold;
    f.Color = TColor(0x00123456);
    f.Pitch = fpFixed;
    EXPECT_EQ(FontToText(f), QString("Tahoma,8,BIUS,2,$00123456,0"));
}

TEST(TextForms, FontRoundTripsExactly)
{
    // The texts cover an empty style, a negative size, a face name with a blank, and colours by
    // name and by number, one with the top bit set.
    const char* texts[] = {"Tahoma,8,BI,0,clBlack,0", "DejaVu Sans,12,,1,clBtnFace,0", "Courier New,10,US,2,$00C0FFEE,0",
                           "Arial,-11,B,0,$80000019,0"};
    for (const char* t : texts) {
        TFont f;
        TextToFont(t, f);
        EXPECT_EQ(FontToText(f), QString(t));
    }
}

TEST(TextForms, FontReaderIsLenient)
{
    TFont f;
    f.Name = "Tahoma";
    f.Size = 10;
    f.Pitch = fpFixed;
    f.Color = clNavy;
    // Semicolons separate fields too. "x" is no number and "y" no pitch, so size and pitch keep
    // their values, and the missing colour field leaves clNavy in place.
    TextToFont("Arial;x;u;y", f);
    EXPECT_EQ(f.Name, QString("Arial"));
    EXPECT_EQ(f.Size, 10);
    EXPECT_EQ(f.Style, fsUnderline);
    EXPECT_EQ(f.Pitch, fpFixed);
    EXPECT_EQ(f.Color, clNavy);

    // Blanks around fields are dropped, case and order of the style letters do not matter, and
    // surplus fields are ignored. The style is replaced, not added to: the underline from before
    // is gone.
    TextToFont(" Verdana , 12 , sIb , 1 , clred , 0, extra", f);
    EXPECT_EQ(f.Name, QString("Verdana"));
    EXPECT_EQ(f.Size, 12);
    EXPECT_EQ(f.Style, fsBold | fsItalic | fsStrikeOut);
    EXPECT_EQ(f.Pitch, fpVariable);
    EXPECT_EQ(f.Color, clRed);

    TextToFont("Mono,9,,2,4210752,0", f);
    // A plain decimal number is taken as the colour value; 4210752 is 0x404040.
    EXPECT_EQ(f.Color, TColor(4210752));
}

TEST(TextForms, InvalidFontColourRaisesAndKeepsTheFont)
{
    TFont f;
    f.Name = "Tahoma";
    const TFont before = f;
    // Name and size come before the bad colour and are valid, but must not be applied either.
    EXPECT_THROW(TextToFont("Arial,12,B,0,notacolour,0", f), EGfxConvertError);
    EXPECT_EQ(f, before);
}

TEST(TextForms, PenAndBrush)
{
    TPen p;
    p.Style = psDashDot;
    p.Width = 3;
    p.Mode = pmXor;
    p.Color = clBtnShadow;
    const QString text = PenToText(p);
    // Style, width, mode and colour as numbers. The colour is written as a signed 32-bit value:
    // clBtnShadow, 0x80000010, becomes -2147483648 + 16.
    EXPECT_EQ(text, QString("3,3,14,-2147483632"));
    TPen q;
    TextToPen(text, q);
    EXPECT_EQ(q, p);
    TextToPen(" 5 ; 1 ; 4 ; 255 ", q);
    EXPECT_EQ(q.Style, psClear);
    EXPECT_EQ(q.Color, clRed);

    TBrush b;
    b.Style = bsDiagCross;
    b.Color = TColor(0x123456);
    // 1193046 is 0x123456 in decimal.
    EXPECT_EQ(BrushToText(b), QString("7,1193046"));
    TBrush c;
    TextToBrush(BrushToText(b), c);
    EXPECT_EQ(c, b);
}

TEST(TextForms, BadPenAndBrushTextsRaiseAndChangeNothing)
{
    // In turn: a field that is no number, a missing field, an empty text, a style and a mode out
    // of range, and a colour name, which font texts accept but pen texts do not.
    const char* badPens[] = {"0,x,4,0", "0,1,4", "", "7,1,4,0", "0,1,16,0", "0,1,4,clRed"};
    for (const char* t : badPens) {
        TPen p;
        // Most of the bad texts hold width 1, so a width of 2 would reveal one that was partly
        // applied.
        p.Width = 2;
        const TPen before = p;
        EXPECT_THROW(TextToPen(t, p), EGfxConvertError) << t;
        EXPECT_EQ(p, before) << t;
    }
    for (const char* t : {"8,0", "0", "a,b"}) {
        TBrush b;
        EXPECT_THROW(TextToBrush(t, b), EGfxConvertError) << t;
    }
}

TEST(TextForms, NextDelimitedField)
{
    const QString text = "ab,c;;d";
    int pos = 1;
    EXPECT_EQ(NextDelimitedField(text, pos, ",;"), QString("ab"));
    // Positions count from 1 and move past the delimiter: "ab," takes up 1 to 3, so the next field
    // starts at 4.
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(NextDelimitedField(text, pos, ",;"), QString("c"));
    // Two delimiters in a row enclose an empty field, which is returned and not skipped.
    EXPECT_EQ(NextDelimitedField(text, pos, ",;"), QString(""));
    EXPECT_EQ(NextDelimitedField(text, pos, ",;"), QString("d"));
    EXPECT_GT(pos, text.size());
    // Once past the end, further calls keep returning an empty field, so a loop has to watch pos
    // to know when to stop.
    EXPECT_EQ(NextDelimitedField(text, pos, ",;"), QString(""));
}

TEST(TextForms, StylesAndCss)
{
    EXPECT_EQ(LettersToFontStyle("xsbu"), fsBold | fsUnderline | fsStrikeOut);
    EXPECT_EQ(FontStyleToLetters(fsStrikeOut | fsBold), QString("BS"));
    EXPECT_EQ(TextToFontStyle("font: bold italic; text-decoration: underline"), fsBold | fsItalic | fsUnderline);
    // The style words are matched in lower case only.
    EXPECT_EQ(TextToFontStyle("BOLD"), 0);
    const struct {
        TFontStyles style;
        const char* cssStyle;
        const char* weight;
        const char* decoration;
    } cases[] = {
        {0, "normal", "normal", "none"},
        {fsBold | fsItalic, "italic", "bold", "none"},
        {fsUnderline, "normal", "normal", "underline"},
        {fsStrikeOut, "normal", "normal", "line-through"},
        {fsUnderline | fsStrikeOut, "normal", "normal", "underline,line-through"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontStyleToCSSStyle(c.style), QString(c.cssStyle));
        EXPECT_EQ(FontStyleToCSSWeight(c.style), QString(c.weight));
        EXPECT_EQ(FontStyleToCSSDecoration(c.style), QString(c.decoration));
    }
}

TEST(TextForms, ContrastFontColourAndTitleFont)
{
    TFont f;
    SetContrastFontColor(f, clWhite, true, true);
    // With red in the lowest byte this is red 0x42, green 0x85, blue 0xF4.
    EXPECT_EQ(f.Color, TColor(0xF48542));
    EXPECT_TRUE(f.Style & fsUnderline);
    SetContrastFontColor(f, clWhite, false, false);
    EXPECT_EQ(f.Color, clBlack);
    SetContrastFontColor(f, clNavy, true, false);
    // On a dark background the text turns white even though the first flag is set.
    EXPECT_EQ(f.Color, clWhite);

    TFont t;
    // Emptied first, so a name found afterwards must come from the call.
    t.Name.clear();
    GetIconTitleFont(t);
    EXPECT_FALSE(t.Name.isEmpty());
    EXPECT_GT(t.Size, 0);
}

TEST(TextForms, ApplyMainFontKeepsStyleAndColour)
{
    TFont main;
    main.Name = "DejaVu Sans";
    main.Size = 11;
    TFont dialog;
    dialog.Name = "Tahoma";
    dialog.Size = 8;
    dialog.Style = fsBold;
    dialog.Color = clRed;
    EXPECT_TRUE(ApplyMainFont(dialog, main));
    EXPECT_EQ(dialog.Name, QString("DejaVu Sans"));
    EXPECT_EQ(dialog.Size, 11);
    EXPECT_EQ(dialog.Style, fsBold);
    EXPECT_EQ(dialog.Color, clRed);
    TFont same = main;
    // The result tells whether anything changed; a font that already has the name and size reports
    // false.
    EXPECT_FALSE(ApplyMainFont(same, main));
}
