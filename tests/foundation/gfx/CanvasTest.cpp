/*
 * Paints through TQtCanvas onto small QImages and checks what came out. Pixels are read back after
 * the canvas has let go of the image, by leaving its scope or by ending its painter. The text
 * tests compare TextExtent with GfxMeasureText for the same font, so they hold no fixed pixel
 * widths.
 */
#include <gtest/gtest.h>

#include "foundation/gfx/Colors.h"
#include "foundation/gfx/QtCanvas.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <vector>

TEST(QtCanvas, RectanglesAndLinesLeaveOutRightAndBottom)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        TQtCanvas c(&img);
        c.Pen.Color = clBlack;
        c.Brush.Color = clRed;
        c.Rectangle(TRect{10, 10, 20, 20});
        c.Brush.Color = clBlue;
        c.FillRect(TRect{25, 25, 30, 30});
        QImage green(2, 2, QImage::Format_RGB32);
        green.fill(Qt::green);
        // The 2x2 source is stretched over x 30 to 39 and y 0 to 4; the pixels checked below at
        // (39, 4) and (35, 5) lie just inside and just outside.
        c.StretchDraw(TRect{30, 0, 40, 5}, green);
        c.MoveTo(0, 35);
        c.LineTo(10, 35);
    }
    EXPECT_EQ(img.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(25, 25), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(29, 29), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(30, 30), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(30, 0), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(39, 4), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(35, 5), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(9, 35), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(10, 35), QColor(Qt::white));
}

TEST(QtCanvas, TextIsClippedAndMeasuredLikeTheScratchSurface)
{
    QImage img(100, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    TQtCanvas c(&img);
    c.Font.Name = "DejaVu Sans";
    c.Font.Size = 12;
    c.Font.Color = clBlack;
    c.Brush.Style = bsClear;
    EXPECT_EQ(c.TextExtent("Hello & W"), GfxMeasureText(c.Font, "Hello & W"));
    c.TextRect(TRect{0, 0, 100, 3}, 2, 5, "WWWW"); // the clip ends above the text
    // This call must leave ink below row 20 although the call above clipped at row 3, so a clip
    // left behind would fail the test.
    c.TextOut(2, 20, "WWWW");
    c.Painter().end();
    bool inkAbove = false, inkBelow = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            inkAbove |= img.pixelColor(x, y) != QColor(Qt::white);
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            inkBelow |= img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_FALSE(inkAbove);
    EXPECT_TRUE(inkBelow);
}

TEST(QtCanvas, EveryFontChangeBetweenTextCallsTakesEffect)
{
    QImage img(10, 10, QImage::Format_RGB32);
    TQtCanvas c(&img);
    c.Font.Name = "DejaVu Sans";
    c.Font.Size = 10;
    const QString text = QStringLiteral("Wide words");
    const TSize first = c.TextExtent(text);
    EXPECT_EQ(first, GfxMeasureText(c.Font, text));
    // The changes add up: the second measures bold at size 20, the last bold mono at size 10. A
    // canvas still using the font of the previous call would give a different extent from
    // GfxMeasureText.
    const std::vector<std::function<void(TFont&)>> changes = {
        [](TFont& f) { f.Size = 20; }, [](TFont& f) { f.Style = fsBold; },
        [](TFont& f) { f.Name = QStringLiteral("DejaVu Sans Mono"); }, [](TFont& f) { f.Size = 10; }};
    for (const auto& change : changes) {
        change(c.Font);
        c.TextRect(TRect{0, 0, 10, 10}, 0, 0, text);
        EXPECT_EQ(c.TextExtent(text), GfxMeasureText(c.Font, text)) << c.Font.Name.toStdString() << c.Font.Size;
    }
}
