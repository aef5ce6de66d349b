/*
 * Checks the drawer that renders text with inline tags for bold, underline, font and links,
 * together with its helper routines. Most tests go through the fixture: draw() runs the drawer on
 * a recording canvas, texts() returns the visible pieces in drawing order, and the resulting size
 * lands in width and height. Expected positions are built from measured text widths instead of
 * fixed numbers, so they follow the metrics of the font in use. Recorded operations pile up over
 * several draws, so a test that draws again clears canvas.Ops before it indexes the new pieces.
 * The last tests call the parsing helpers directly and render once on a real image.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "foundation/gfx/BRNTextDrawer.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/RecordingCanvas.h"

#include <QImage>
#include <QPainter>

class TextDrawer : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas.Font.Name = "DejaVu Sans";
        canvas.Font.Size = 10;
        canvas.Font.Color = clBlack;
        drawer.Canvas = &canvas;
        // The height of a measured line break serves as the expected height of one line; the tests
        // multiply it by the number of lines.
        lineHeight = GfxMeasureText(canvas.Font, "\r\n").cy;
    }
    // Works on a copy of the canvas font, so measuring a bold or underlined run leaves the font
    // under test alone.
    int widthOf(const QString& text, TFontStyles extra = 0) const
    {
        TFont f = canvas.Font;
        f.Style |= extra;
        return GfxMeasureText(f, text).cx;
    }
    // The text calls that put something visible (a closing tag at the end of a
    // line leaves an empty piece).
    std::vector<TCanvasOp> texts() const
    {
        std::vector<TCanvasOp> res;
        for (const auto& op : canvas.OpsOf(TCanvasOpKind::Text))
            if (!op.Text.isEmpty())
                res.push_back(op);
        return res;
    }
    // The fixture's width and height are handed over as outputs and overwritten by the drawer. The
    // closing 100 and 200 are the offsets that the link test finds again in the hot spot's
    // coordinates.
    void draw(const QString& text, TRect rect, int alignment = 0, bool wrap = false, bool measure = false,
              QStringList* hotSpots = nullptr, int hovered = -1)
    {
        drawer.DrawText(text, rect, alignment, wrap, width, height, measure, hotSpots, hovered, clBlue, 100, 200);
    }

    TRecordingCanvas canvas;
    TBRNTextDrawer drawer;
    int lineHeight = 0;
    // Starts at -1, a size no drawing gives, so a result that was never written cannot pass for a
    // real one.
    int width = -1;
    int height = -1;
};

TEST_F(TextDrawer, BoldRunAndFontRestored)
{
    const TFont before = canvas.Font;
    draw("a<B>b</B>c", TRect{10, 20, 300, 100});
    const auto ops = texts();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].Text, QString("a"));
    EXPECT_EQ(ops[1].Text, QString("b"));
    EXPECT_EQ(ops[2].Text, QString("c"));
    EXPECT_FALSE(ops[0].Font.Style & fsBold);
    EXPECT_TRUE(ops[1].Font.Style & fsBold);
    EXPECT_FALSE(ops[2].Font.Style & fsBold);
    EXPECT_EQ(ops[0].Points[0], (TPoint{10, 20}));
    // Each piece starts where the one before it ends, and a piece counts with the width of its own
    // font: "c" is placed after the bold width of "b".
    EXPECT_EQ(ops[1].Points[0], (TPoint{10 + widthOf("a"), 20}));
    EXPECT_EQ(ops[2].Points[0], (TPoint{10 + widthOf("a") + widthOf("b", fsBold), 20}));
    EXPECT_EQ(ops[1].Rect, (TRect{10 + widthOf("a"), 20, 300, 100})); // clipped to the rectangle
    EXPECT_EQ(width, widthOf("a") + widthOf("b", fsBold) + widthOf("c"));
    EXPECT_EQ(height, lineHeight);
    EXPECT_EQ(canvas.Font, before);
}

TEST_F(TextDrawer, LinkHotSpotAndHover)
{
    const QString text = "see <A HREF=\"http://x/y\">here</A> now";
    QStringList spots;
    draw(text, TRect{10, 20, 300, 100}, 0, false, false, &spots, 0);
    ASSERT_EQ(spots.size(), 1);
    // The hot spot is measured from the rectangle's corner plus the offsets: the 10 and 20 of the
    // rectangle do not go into it. The right end uses the underlined width, because link number 0
    // is the hovered one and is drawn underlined.
    const int x1 = widthOf("see ") + 100;
    const int y1 = 200;
    EXPECT_EQ(spots[0], QStringLiteral("%1|%2|%3|%4|http://x/y").arg(x1).arg(y1).arg(x1 + widthOf("here", fsUnderline)).arg(y1 + lineHeight));
    const auto ops = texts();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].Font.Color, clBlue);
    EXPECT_TRUE(ops[1].Font.Style & fsUnderline);
    EXPECT_EQ(ops[2].Font.Color, clBlack);
    EXPECT_FALSE(ops[2].Font.Style & fsUnderline);

    // Measuring adds nothing; another hovered number or no list: no underline.
    QStringList none;
    // texts() returns everything recorded so far, so the operations of the first draw have to go
    // before the next check.
    canvas.Ops.clear();
    draw(text, TRect{10, 20, 300, 100}, 0, false, true, &none, 0);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(canvas.Ops.empty());
    draw(text, TRect{10, 20, 300, 100}, 0, false, false, &none, 1);
    EXPECT_FALSE(texts()[1].Font.Style & fsUnderline);
    // The measuring call before it added no entry, so the single one comes from the real draw.
    EXPECT_EQ(none.size(), 1);
    canvas.Ops.clear();
    // Without a list the hovered number 0 matches no link, even though the text has one.
    draw(text, TRect{10, 20, 300, 100}, 0, false, false, nullptr, 0);
    EXPECT_FALSE(texts()[1].Font.Style & fsUnderline);
    // A link whose target holds "font" is still a link.
    QStringList fontLink;
    // Looking for "font" anywhere in the tag would take this link for a font tag. It also shows
    // that a link target may stand in single quotes.
    draw("<A HREF='fonts.html'>f</A>", TRect{0, 0, 300, 100}, 0, false, false, &fontLink, -1);
    ASSERT_EQ(fontLink.size(), 1);
    EXPECT_TRUE(fontLink[0].endsWith("|fonts.html"));
}

TEST_F(TextDrawer, FontTags)
{
    draw("a<FONT SIZE='12'>b</FONT><FONT SIZE=\"14\" FACE=\"DejaVu Serif\" COLOR=\"#FF0000\">c</FONT>"
         "<font color=\"clNavy\">d</font><FONT COLOR=\"clNoSuch\">e</FONT>",
         TRect{0, 0, 500, 100});
    const auto ops = texts();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[1].Font.Size, 10);  // single quotes are not read
    EXPECT_EQ(ops[2].Font.Size, 14);
    EXPECT_EQ(ops[2].Font.Name, QString("DejaVu Serif"));
    // The text gives red, green, blue, and #FF0000 has to arrive as clRed.
    EXPECT_EQ(ops[2].Font.Color, clRed);
    // The closing tag has put back size and face, so "d" differs from the canvas font in colour
    // alone.
    EXPECT_EQ(ops[3].Font.Size, 10);
    EXPECT_EQ(ops[3].Font.Name, QString("DejaVu Sans"));
    EXPECT_EQ(ops[3].Font.Color, clNavy);
    // An unknown colour name is passed over and the colour stays black.
    EXPECT_EQ(ops[4].Font.Color, clBlack);
    TFont big = canvas.Font;
    big.Size = 14;
    big.Name = "DejaVu Serif";
    // The line is as high as its tallest piece, here the 14 point "c".
    EXPECT_EQ(height, GfxMeasureText(big, "c").cy);
}

TEST_F(TextDrawer, EntitiesAndLines)
{
    draw("1 &LT; 2 &gt; 0\r\nsecond<U>line</U>", TRect{0, 0, 500, 100});
    const auto ops = texts();
    ASSERT_EQ(ops.size(), 3u);
    // Entities are decoded whatever their case, and the decoded "<" and ">" are not taken for
    // tags.
    EXPECT_EQ(ops[0].Text, QString("1 < 2 > 0"));
    EXPECT_EQ(ops[1].Points[0], (TPoint{0, lineHeight}));
    EXPECT_TRUE(ops[2].Font.Style & fsUnderline);
    EXPECT_EQ(height, 2 * lineHeight);
    // The width is that of the widest line, while the height adds up over both.
    EXPECT_EQ(width, std::max(widthOf("1 < 2 > 0"), widthOf("second") + widthOf("line", fsUnderline)));
}

TEST_F(TextDrawer, Centring)
{
    draw("abc", TRect{10, 0, 210, 50}, 2);
    // The box is 200 wide, so its middle is 10 + 100, and half the text width is taken off that.
    EXPECT_EQ(texts()[0].Points[0].X, 10 + 100 - widthOf("abc") / 2);
    canvas.Ops.clear();
    draw("a much longer line than the box", TRect{10, 0, 30, 50}, 2);
    // A line wider than the box is still centred and so begins to the left of it; it is not moved
    // to the left edge.
    EXPECT_LT(texts()[0].Points[0].X, 10);
    EXPECT_EQ(texts()[0].Points[0].X, 10 + 10 - widthOf("a much longer line than the box") / 2);
    // Tags in the measuring pass leave no trace.
    canvas.Ops.clear();
    draw("<B>x</B><FONT SIZE=\"20\">y</FONT>", TRect{0, 0, 400, 50}, 2);
    TFont big = canvas.Font;
    big.Size = 20;
    const auto ops = texts();
    ASSERT_EQ(ops.size(), 2u);
    // Both pieces are centred as one line: their widths are added, each in its own font, and the
    // sum is halved once.
    EXPECT_EQ(ops[0].Points[0].X, 200 - (widthOf("x", fsBold) + GfxMeasureText(big, "y").cx) / 2);
    EXPECT_TRUE(ops[0].Font.Style & fsBold);
    EXPECT_EQ(ops[1].Font.Size, 20);
    EXPECT_FALSE(ops[1].Font.Style & fsBold);
    EXPECT_EQ(canvas.Font.Size, 10);
}

TEST_F(TextDrawer, Wrapping)
{
    const int twoWords = widthOf("aaa bbb");
    // The box is exactly as wide as two words, so a line that just fits is not broken. The blank
    // at the break is dropped from both lines.
    draw("aaa bbb ccc", TRect{0, 0, twoWords, 500}, 0, true);
    auto ops = texts();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].Text, QString("aaa bbb"));
    EXPECT_EQ(ops[1].Text, QString("ccc"));
    EXPECT_EQ(ops[1].Points[0].Y, lineHeight);
    EXPECT_EQ(height, 2 * lineHeight);

    // Two long words in a box that holds only the first stay on one line.
    canvas.Ops.clear();
    draw("extraordinarily lengthy", TRect{0, 0, widthOf("extraordinarily") + 1, 500}, 0, true);
    ops = texts();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].Text, QString("extraordinarily lengthy"));

    // Tagged words are measured in their font: just too narrow for them in the
    // large font, the candidate comes down to one word and the line stays whole.
    TFont big = canvas.Font;
    big.Size = 20;
    const int bigTwoWords = GfxMeasureText(big, "aaa bbb").cx;
    const QString tagged = "<FONT SIZE=\"20\">aaa bbb ccc</FONT>";
    // Tags are not repeated or closed at a break: the opening tag stays on the first line and the
    // closing one on the second, so the font has to carry over from line to line.
    EXPECT_EQ(drawer.WrapText(TRect{0, 0, bigTwoWords, 100}, tagged),
              (QStringList{"<FONT SIZE=\"20\">aaa bbb", "ccc</FONT>"}));
    EXPECT_EQ(drawer.WrapText(TRect{0, 0, bigTwoWords - 1, 100}, tagged), QStringList{tagged});
    // DrawText puts the font back after wrapping.
    canvas.Font.Size = 10;
    draw(tagged, TRect{0, 0, bigTwoWords, 500}, 0, true);
    EXPECT_EQ(canvas.Font.Size, 10);
    EXPECT_EQ(height, 2 * GfxMeasureText(big, "W").cy);
    // A lone line break wraps to a single empty line, not to an empty list.
    EXPECT_EQ(drawer.WrapText(TRect{0, 0, 100, 100}, "\r\n"), QStringList{QString()});
}

// The two lists run in parallel, each text following the tag at its index. Text before the first
// tag gets an empty tag, "x<B>y" giving ("", "x") and ("B", "y"), but a line that starts with a
// tag gets no such pair. A ">" without a "<" makes what precedes it a tag, and after a tag has
// closed, a further ">" is plain text.
TEST(TextDrawerRoutines, SplitTaggedLine)
{
    const struct {
        const char* line;
        QStringList texts;
        QStringList tags;
    } cases[] = {
        {"x<B>y", {"x", "y"}, {"", "B"}},
        {"a>b", {"b"}, {"a"}},
        {"<B>", {""}, {"B"}},
        {"<B>a</B>", {"a", ""}, {"B", "/B"}},
        {"p<I>q>r", {"p", "q>r"}, {"", "I"}},
    };
    for (const auto& c : cases) {
        QStringList texts, tags;
        SplitTaggedLine(c.line, texts, tags);
        EXPECT_EQ(texts, c.texts) << c.line;
        EXPECT_EQ(tags, c.tags) << c.line;
    }
}

TEST(TextDrawerRoutines, ColourTextsBreaksAndTargets)
{
    // Empty text and plain words that are no number give 0, while an unknown "cl" name or bad hex
    // digits give no value, so a caller can tell these from black.
    EXPECT_EQ(ColorFromText(""), TColor(0));
    EXPECT_EQ(ColorFromText("clRed"), clRed);
    EXPECT_EQ(ColorFromText("CLWINDOW"), clWindow);
    EXPECT_EQ(ColorFromText("clNoSuch"), std::nullopt);
    // TColor keeps red in the lowest byte, so #FF8000 turns into 0x0080FF.
    EXPECT_EQ(ColorFromText("#FF8000"), TColor(0x0080FF));
    EXPECT_EQ(ColorFromText("#ZZ0000"), std::nullopt);
    EXPECT_EQ(ColorFromText("255"), TColor(255));
    EXPECT_EQ(ColorFromText("abc"), TColor(0));
    // The blank inside the tag does not count, and 0 stands for no break; in "ab cd" the result is
    // the blank's index, 2.
    EXPECT_EQ(TBRNTextDrawer::FindLastBreak("<A HREF=\"a b\">x</A>"), 0);
    EXPECT_EQ(TBRNTextDrawer::FindLastBreak("ab cd"), 2);
    EXPECT_EQ(TBRNTextDrawer::GetLinkTarget("A HREF=\"t1\" x='t2'"), QString("t1"));
    EXPECT_EQ(TBRNTextDrawer::GetLinkTarget("A HREF='t2'"), QString("t2"));
    // A target without quotes is not read.
    EXPECT_EQ(TBRNTextDrawer::GetLinkTarget("A HREF=t3"), QString());
}

TEST(TextDrawerRoutines, DrawsOnAnImage)
{
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    TQtCanvas canvas(&img);
    canvas.Font.Name = "DejaVu Sans";
    canvas.Font.Size = 12;
    canvas.Font.Color = clRed;
    canvas.Brush.Style = bsClear;
    TBRNTextDrawer drawer;
    drawer.Canvas = &canvas;
    int w = 0, h = 0;
    drawer.DrawText("x<B>W</B>", TRect{0, 0, 200, 40}, 0, false, w, h, false, nullptr, -1, clBlue, 0, 0);
    canvas.Painter().end();
    int reddish = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Nothing may be painted at or beyond the measured width, so w has to cover the bold
            // piece as well.
            if (x >= w) {
                EXPECT_EQ(c, QColor(Qt::white)) << x << "," << y;
            }
            // Glyph edges blend into the white ground, so near-red pixels are counted instead of
            // asking for pure red.
            reddish += c.red() > 200 && c.green() < 100;
        }
    EXPECT_GT(reddish, 10);
}
