// The window paints the surface as painting it directly would, scrolled, with
// the rubber band and the connect line on top.
#include "ViewFixture.h"

#include "foundation/gfx/QtCanvas.h"

#include <QDir>
#include <QScrollBar>

namespace {

// Pictures for a person to look at, saved into $TARVIK_UI_SHOTS when it is set.
void saveShot(const QImage& image, const char* name)
{
    const QString dir = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        image.save(dir + QStringLiteral("/view-") + QLatin1String(name) + QStringLiteral(".png"));
}

QImage paintDirect(TDGPanel& panel, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    TQtCanvas canvas(&image);
    panel.PaintWindow(canvas, TRect{0, 0, size.width(), size.height()});
    return image;
}

QImage grabViewport(TDGPanelView& view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}   // namespace

TEST_F(ViewTest, WindowPaintsTheSurfaceAndFollowsTheScrollBars)
{
    panel.ShowGrid = true;
    panel.ShowPageBreaks = true;
    auto* a = box(40, 40, 120, 80, QStringLiteral("A"));
    a->SetBrush(TBrush{bsSolid, TColor(0x40C0F0)});
    auto* b = box(300, 200, 120, 80, QStringLiteral("B"));
    connect(a, b, QStringLiteral("K"));
    for (int i = 0; i < 6; ++i)
        box(100 + 150 * i, 700 + 40 * i, 100, 60);
    panel.SelectObject(b, false);
    const QSize size = vp()->size();
    ASSERT_GT(size.width(), 300);
    QImage shown = grabViewport(*view);
    saveShot(shown, "top");
    EXPECT_TRUE(shown == paintDirect(panel, size));
    EXPECT_EQ(shown.pixelColor(100, 80), QColor(0xF0, 0xC0, 0x40));

    // Scrolled by the bars: the same picture shifted, the scroll ranges from the drawing area.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 4000 - size.width());
    EXPECT_EQ(view->verticalScrollBar()->singleStep(), 10);
    view->verticalScrollBar()->setValue(600);
    view->horizontalScrollBar()->setValue(60);
    EXPECT_EQ(panel.ScrollX, 60);
    EXPECT_EQ(panel.ScrollY, 600);
    shown = grabViewport(*view);
    saveShot(shown, "scrolled");
    saveShot(view->grab().toImage(), "window");
    EXPECT_TRUE(view->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_TRUE(shown == paintDirect(panel, size));

    // The zoom scales the ranges and the step; the positions stay.
    panel.SetZoom(150);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 6000 - size.width());
    EXPECT_EQ(view->horizontalScrollBar()->singleStep(), 15);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 60);
    EXPECT_TRUE(grabViewport(*view) == paintDirect(panel, size));
    panel.SetZoom(100);

    // Rubber band: inverted dots on its frame only.
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
    panel.Selection.Clear();
    const QImage before = grabViewport(*view);
    press(QPoint(200, 20));
    move(QPoint(280, 150));
    shown = grabViewport(*view);
    saveShot(shown, "band");
    int changedOnFrame = 0, changedInside = 0;
    for (int y = 20; y <= 150; ++y)
        for (int x = 200; x <= 280; ++x) {
            const bool frame = x == 200 || x == 279 || y == 20 || y == 149;
            if (shown.pixel(x, y) != before.pixel(x, y))
                (frame ? changedOnFrame : changedInside)++;
        }
    EXPECT_GT(changedOnFrame, 50);
    EXPECT_EQ(changedInside, 0);
    release(QPoint(280, 150));
    EXPECT_TRUE(grabViewport(*view) == before);

    // Connect line: black from the press to the pointer.
    view->SetConnectMode(true);
    press(QPoint(100, 60));
    move(QPoint(100, 180));
    shown = grabViewport(*view);
    EXPECT_EQ(shown.pixelColor(100, 150), QColor(Qt::black));
    release(QPoint(100, 180));
    EXPECT_TRUE(grabViewport(*view) == before);
}
