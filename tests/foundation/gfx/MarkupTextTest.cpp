/*
 * Covers splitting, measuring and wrapping of text with B, I, A and FONT tags. Expected sizes are
 * computed with GfxMeasureText or MeasureFormattedLine in the same font, so no pixel width is
 * written down. Styled pieces are measured in their own style, and the tests check that the canvas
 * font is unchanged afterwards.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "foundation/gfx/MarkupText.h"
#include "foundation/gfx/RecordingCanvas.h"

namespace {

// The canvas and the expected sizes must share this font, or the sums would not match.
TFont markupFont()
{
    TFont f;
    f.Name = "DejaVu Sans";
    f.Size = 10;
    return f;
}

TFont withStyle(TFont f, TFontStyles extra)
{
    f.Style |= extra;
    return f;
}

} // namespace

TEST(MarkupText, FindWrapPosition)
{
    // The result is the index of the last blank outside a tag, 7 in the first case. 0 means there
    // is no place to wrap, and a leading blank gives 0 too.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"aaa bbb ccc", 7},
        {"x <A HREF=\"y\">z</A>", 1},       // the blank inside the tag does not count
        {"<A HREF=\"a b\">x</A>", 0},
        {"<B>a b</B>", 4},
        {" abc", 0},
        {"abc", 0},
        {"", 0},
        {"a>b c", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWrapPosition(c.text), c.expected) << c.text;
}

TEST(MarkupText, SplitAndElementText)
{
    // Text before the first element is kept even when empty, as the second case shows, but no
    // empty piece follows a final element. A closing tag ahead of its opening one is plain text.
    const struct {
        const char* text;
        QStringList pieces;
    } cases[] = {
        {"a<B>b</B>c<I>d</I>", {"a", "<B>b</B>", "c", "<I>d</I>"}},
        {"<b>x</b>", {"", "<b>x</b>"}},
        {"plain", {"plain"}},
        {"x</B>y<B>z", {"x</B>y<B>z"}},
        {"go <a href=\"u\">there</a> <FONT COLOR=\"#FF0000\">now</FONT>!",
         {"go ", "<a href=\"u\">there</a>", " ", "<FONT COLOR=\"#FF0000\">now</FONT>", "!"}},
    };
    for (const auto& c : cases) {
        QStringList pieces;
        SplitFormattedText(c.text, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    EXPECT_EQ(FindFirstFormatElement("ab<I>c</I><B>d</B>").Start, 2);
    // End is one past the element: the italic one starts at 2 and is 8 characters long.
    EXPECT_EQ(FindFirstFormatElement("ab<I>c</I><B>d</B>").End, 10);
    EXPECT_EQ(FindFirstFormatElement("abc").Start, -1);
    EXPECT_EQ(GetFormatElementText("<A HREF=\"u\">link</A>"), QString("link"));
    EXPECT_EQ(GetFormatElementText("<FONT COLOR=\"#FF0000\">red</FONT>"), QString("red"));
    EXPECT_EQ(GetFormatElementText("<b>bold</b>"), QString("bold"));
    EXPECT_EQ(GetFormatElementText("plain"), QString("plain"));
}

TEST(MarkupText, MeasuringAddsBoldAndItalicPieces)
{
    TRecordingCanvas c;
    c.Font = markupFont();
    const TSize s = MeasureFormattedLine(c, "ab<B>cd</B><I>ef</I><A HREF=\"x\">gh</A>");
    const TFont f = markupFont();
    // The link text gh is measured in the plain font, unlike the bold and italic pieces.
    const int expected = GfxMeasureText(f, "ab").cx + GfxMeasureText(withStyle(f, fsBold), "cd").cx +
                         GfxMeasureText(withStyle(f, fsItalic), "ef").cx + GfxMeasureText(f, "gh").cx;
    EXPECT_EQ(s.cx, expected);
    EXPECT_EQ(s.cy, GfxMeasureText(f, "\r\n").cy);
    EXPECT_EQ(c.Font, markupFont());

    const TSize m = MeasureMarkupText(f, "ab<B>cd</B>");
    EXPECT_EQ(m.cx, GfxMeasureText(f, "ab").cx + GfxMeasureText(withStyle(f, fsBold), "cd").cx);
    EXPECT_EQ(GetTextWidth(f, "Hello"), GfxMeasureText(f, "Hello").cx);
    EXPECT_EQ(GetFontHeight(f), GfxMeasureText(f, "W").cy);
    TFont other = f;
    other.Size = 20;
    EXPECT_EQ(GetTextExtent(c, other, "Hi"), (TSize{GfxMeasureText(other, "Hi").cx, GfxMeasureText(other, "W").cy}));
    EXPECT_EQ(c.Font, markupFont());
}

TEST(MarkupText, WrapTextLines)
{
    TRecordingCanvas c;
    c.Font = markupFont();
    // As a limit this is an exact fit, so a line just as wide as the limit must not wrap.
    const int twoWords = MeasureFormattedLine(c, "aaa bbb").cx;
    const struct {
        const char* text;
        int width;
        QStringList expected;
    } cases[] = {
        {"aaa bbb ccc", twoWords, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 1, {"aaa", "bbb", "ccc"}},
        {"  aaa bbb ccc  ", 10000, {"aaa bbb ccc"}},
        {"aaa bbb ccc\r\n\r\nddd\n", 10000, {"aaa bbb ccc", "", "ddd"}},
        {"<B>aaa bbb</B> ccc", 1, {"<B>aaa", "bbb</B>", "ccc"}},
    };
    // A word wider than the limit still gets a line of its own, and a tag pair cut by a wrap is
    // not closed and reopened.
    for (const auto& cs : cases) {
        QStringList lines;
        WrapTextLines(c, TRect{5, 0, 5 + cs.width, 100}, cs.text, lines);
        EXPECT_EQ(lines, cs.expected) << cs.text << " @" << cs.width;
    }
    QStringList one;
    // A line of blanks gives one empty line, not an empty list.
    WrapFormattedLine(c, 100, "   ", one);
    EXPECT_EQ(one, QStringList{QString()});
}

TEST(MarkupText, MarkupHeightCountsWrappedLines)
{
    const TFont f = markupFont();
    const int line = GfxMeasureText(f, "W").cy;
    TRecordingCanvas c;
    c.Font = f;
    const int twoWords = MeasureFormattedLine(c, "aaa bbb").cx;
    // The width holds the first two words exactly, so ccc makes the second line.
    EXPECT_EQ(GetMarkupTextHeight("aaa bbb ccc", f, twoWords), 2 * line);
    EXPECT_EQ(GetMarkupTextHeight("aaa bbb ccc", f, 10000), line);
}
