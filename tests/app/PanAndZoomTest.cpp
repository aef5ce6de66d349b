#include "tests/app/PanelsFixture.h"

#include "app/frmNewPanAndZoom.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/DiagramOverview.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/RecordingCanvas.h"
#include "tests/ui/UiShots.h"

#include <QCoreApplication>
#include <QSlider>

namespace {

using panelstest::PanelsTest;

class PanAndZoomTest : public PanelsTest {
protected:
    // The main diagram in a 400 x 300 window over a large drawing area, shown
    // by a 300 x 320 panel.
    TBRNDiagram* OpenShop()
    {
        TBRNProject& p = Open();
        diagram = p.Diagrams->GetMainDiagram();
        diagram->SetDiagramWidth(6000);
        diagram->SetDiagramHeight(6000);
        diagram->SetClientSize(400, 300);
        form = std::make_unique<TFormNewPanAndZoom>();
        form->ActiveDiagram = [this] { return static_cast<TDGPanel*>(diagram); };
        form->resize(300, 320);
        form->ComputeLayout();
        return diagram;
    }
    TBRNDiagram* diagram = nullptr;
    std::unique_ptr<TFormNewPanAndZoom> form;
};

TEST(PanAndZoomBoundsTest, BoundsAndScaleStayUsableForEmptyAndSmallDiagrams)
{
    // An empty diagram: every bound at least 1, the scale limited by the
    // window and never a division by zero.
    TBRNDiagram empty;
    const TOverviewBounds b = ComputeOverviewBounds(&empty);
    EXPECT_EQ(b.Left, 1);
    EXPECT_EQ(b.Top, 1);
    EXPECT_EQ(b.Right, 1);
    EXPECT_EQ(b.Bottom, 1);
    EXPECT_DOUBLE_EQ(ComputeOverviewScale(b, 250, 200), 0.7);
    EXPECT_DOUBLE_EQ(ComputeOverviewScale(b, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(ComputeOverviewScale(b, 250, -30), 0.0);

    // A small extent is widened to the window (in diagram units) and centred,
    // never below 0; a large one keeps its size.
    TBRNDiagram small;
    small.SetClientSize(400, 300);
    small.SetZoom(50); // the window shows 800 x 600 diagram units
    TOverviewBounds w = ComputeOverviewBounds(&small);
    EXPECT_EQ(w.Left, 1); // 0 widened stays 0, then at least 1
    EXPECT_EQ(w.Right, 800);
    EXPECT_EQ(w.Bottom, 600);
    // Large extents: the window decides; small ones never exceed 0.7.
    EXPECT_DOUBLE_EQ(ComputeOverviewScale(TOverviewBounds{0, 0, 5000, 1000}, 250, 200), 0.05);
    EXPECT_DOUBLE_EQ(ComputeOverviewScale(TOverviewBounds{10, 10, 110, 70}, 250, 200), 0.7);
}

TEST_F(PanAndZoomTest, ConnectorsAreLeftOutAtSmallScalesAndTheFrameIsDrawnOnTop)
{
    OpenShop();
    ASSERT_GT(diagram->ConnectorCount(), 0);
    const auto lines = [&](double scale) {
        TRecordingCanvas canvas;
        PaintDiagramOverview(diagram, canvas, 100, scale, 0, 0, 100);
        return canvas.OpsOf(TCanvasOpKind::Line);
    };
    EXPECT_TRUE(lines(0.05).empty());
    EXPECT_TRUE(lines(0.07).empty());
    const std::vector<TCanvasOp> drawn = lines(0.0701);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().Pen.Color, GetShadowColor(diagram->GetBackgroundColor()));

    // The panel paints the overview, then the visible area's frame.
    TRecordingCanvas canvas;
    form->PaintOverview(canvas);
    const std::vector<TCanvasOp> rects = canvas.OpsOf(TCanvasOpKind::Rectangle);
    ASSERT_FALSE(rects.empty());
    const TCanvasOp& frame = rects.back();
    EXPECT_EQ(frame.Pen.Width, 2);
    EXPECT_EQ(frame.Pen.Color, TColor(16024898));
    EXPECT_EQ(frame.Brush.Style, bsClear);
    // The window shows more than the drawing's extent: the frame keeps to
    // the margin just outside the overview, all four sides whole (the 2-pixel
    // pen covers one pixel left of and above the rectangle).
    const int m = TFormNewPanAndZoom::OverviewMargin;
    const TRect v = ComputeOverviewViewport(diagram, form->Bounds(), form->Scale());
    const int w = form->PaintBox()->width() - 2 * m;
    const int h = form->PaintBox()->height() - 2 * m;
    ASSERT_LT(v.Left, -1);
    EXPECT_EQ(frame.Rect.Left, -1);
    EXPECT_EQ(frame.Rect.Top, std::max(-1, v.Top));
    EXPECT_EQ(frame.Rect.Right, std::min(w + 2, v.Right));
    EXPECT_EQ(frame.Rect.Bottom, std::min(h + 2, v.Bottom));
    EXPECT_LE(form->Scale(), 0.7);
    // Scrolled into the drawing, the frame is the visible area itself.
    diagram->SetScrollPosition(DGScale(form->Bounds().Left + 20, diagram->Zoom()),
                               DGScale(form->Bounds().Top + 10, diagram->Zoom()));
    const TRect inside = ComputeOverviewViewport(diagram, form->Bounds(), form->Scale());
    TRecordingCanvas scrolled;
    form->PaintOverview(scrolled);
    const TCanvasOp whole = scrolled.OpsOf(TCanvasOpKind::Rectangle).back();
    EXPECT_EQ(whole.Rect.Left, inside.Left);
    EXPECT_EQ(whole.Rect.Top, inside.Top);
    EXPECT_EQ(whole.Rect.Right - whole.Rect.Left, std::min(DGRound(400 * form->Scale()), w + 2 - inside.Left));
    // The paint box has the overview's size and the margin around it that the
    // scale leaves free, centred right under the tool bar, inside the window.
    EXPECT_EQ(form->PaintBox()->y(), form->MainPanel()->height());
    EXPECT_EQ(form->PaintBox()->x(), (form->width() - w) / 2 - m);
    EXPECT_TRUE(form->rect().contains(form->PaintBox()->geometry()));
    EXPECT_EQ(w, DGRound(form->Scale() * (form->Bounds().Right - form->Bounds().Left)));
}

TEST_F(PanAndZoomTest, ClicksCentreTheDiagramAndDraggingTheFrameScrollsItAtAnyZoom)
{
    OpenShop();
    for (int zoom : {100, 50}) {
        SCOPED_TRACE(zoom);
        diagram->SetZoom(zoom);
        diagram->SetScrollPosition(0, 0);
        form->ComputeLayout();
        const double s = form->Scale();
        const TOverviewBounds b = form->Bounds();
        TRect v = ComputeOverviewViewport(diagram, b, s);

        // A press on the frame counts as outside: the point becomes the centre.
        const int x = v.Right;
        const int y = v.Top + 5;
        form->OverviewMouseDown(x, y);
        EXPECT_FALSE(form->Dragging());
        EXPECT_EQ(diagram->ScrollX, std::max(0, DGScale(DGRound(x / s) + b.Left, zoom) - 200));
        EXPECT_EQ(diagram->ScrollY, std::max(0, DGScale(DGRound(y / s) + b.Top, zoom) - 150));

        // A press inside starts a drag that does not move the diagram by
        // itself; moving then scrolls by the distance in diagram units.
        const int scrollX = diagram->ScrollX;
        const int scrollY = diagram->ScrollY;
        v = ComputeOverviewViewport(diagram, b, s);
        const int px = (v.Left + v.Right) / 2;
        const int py = (v.Top + v.Bottom) / 2;
        form->OverviewMouseDown(px, py);
        ASSERT_TRUE(form->Dragging());
        form->OverviewMouseMove(px, py);
        EXPECT_NEAR(diagram->ScrollX, scrollX, zoom / 50 + 1);
        EXPECT_NEAR(diagram->ScrollY, scrollY, zoom / 50 + 1);
        form->OverviewMouseMove(px + 20, py + 10);
        EXPECT_NEAR(diagram->ScrollX, scrollX + DGScale(DGRound(20 / s), zoom), 3);
        EXPECT_NEAR(diagram->ScrollY, scrollY + DGScale(DGRound(10 / s), zoom), 3);
        form->OverviewMouseUp();
        EXPECT_FALSE(form->Dragging());
        form->OverviewMouseMove(px, py);
        EXPECT_NEAR(diagram->ScrollX, scrollX + DGScale(DGRound(20 / s), zoom), 3);
    }
}

TEST_F(PanAndZoomTest, TrackBarAndDiagramZoomFollowEachOther)
{
    OpenShop();
    int states = 0;
    form->OnCommandState = [&] { ++states; };
    form->ZoomTrackBar()->setValue(150);
    EXPECT_EQ(diagram->Zoom(), 150);
    EXPECT_EQ(states, 1);
    diagram->SetZoom(60);
    form->UpdateFromDiagram();
    EXPECT_EQ(form->ZoomTrackBar()->value(), 60);
    EXPECT_EQ(states, 1); // the diagram's own change is not sent back
    EXPECT_EQ(form->ZoomTrackBar()->minimum(), 10);
    EXPECT_EQ(form->ZoomTrackBar()->maximum(), 200);

    // While the diagram's mouse draws a selection rectangle the panel waits.
    {
        TDGPanelView view(diagram);
        view.RubberBanding = true;
        diagram->SetZoom(90);
        form->UpdateFromDiagram();
        EXPECT_EQ(form->ZoomTrackBar()->value(), 60);
        view.RubberBanding = false;
        form->UpdateFromDiagram();
        EXPECT_EQ(form->ZoomTrackBar()->value(), 90);
    }

    // Without an active diagram nothing happens.
    form->ActiveDiagram = [] { return static_cast<TDGPanel*>(nullptr); };
    form->UpdateFromDiagram();
    form->OverviewMouseDown(5, 5);
    EXPECT_FALSE(form->Dragging());
}

TEST_F(PanAndZoomTest, PanelShowsTheOverviewUnderItsToolBar)
{
    OpenShop();
    diagram->SetZoom(100);
    diagram->SetScrollPosition(60, 20);
    form->show();
    form->UpdateFromDiagram();
    QCoreApplication::processEvents();
    const QImage shot = uishots::Save(form.get(), QStringLiteral("panandzoom"));
    testsupport::saveShot(shot, QStringLiteral("panandzoom.png"));
    // The entities show as filled boxes inside the paint box.
    const QRect box = form->PaintBox()->geometry();
    EXPECT_GT(box.width(), 50);
    EXPECT_GT(uishots::InkPixels(shot, box, Qt::white), 50);
    // The frame's blue lies on the visible area's edge.
    const TRect v = ComputeOverviewViewport(diagram, form->Bounds(), form->Scale());
    const int m = TFormNewPanAndZoom::OverviewMargin;
    const QColor edge = shot.pixelColor(box.left() + m + v.Left, box.top() + m + (v.Top + v.Bottom) / 2);
    EXPECT_GT(edge.blue(), edge.red() + 60);
}

} // namespace
