// The pan-and-zoom panel: a scaled overview of the active diagram with its
// visible area outlined; dragging that area or clicking elsewhere scrolls the
// diagram; zoom buttons and a zoom track bar.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QWidget>

#include <functional>

class QSlider;
class QToolBar;
class QAction;
class TCanvas;
class TDGPanel;

// The overview bounds in diagram units.
struct TOverviewBounds {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// The extremes of all controls and connector points of the diagram, widened
// and centred to the diagram window's client size in diagram units when
// narrower; any bound of 0 or less becomes 1.
TOverviewBounds ComputeOverviewBounds(const TDGPanel* diagram);
// Overview pixels per diagram unit for the available size: the smaller of
// the two ratios, at most 0.7 (extents of at least 1).
double ComputeOverviewScale(const TOverviewBounds& bounds, int availableWidth, int availableHeight);
// The diagram's visible area in overview coordinates.
TRect ComputeOverviewViewport(const TDGPanel* diagram, const TOverviewBounds& bounds, double scale);
// The frame of the visible area (pen width 2, RGB 66, 133, 244, clear brush);
// on a QPainter canvas the area is first lightened with white at alpha 30.
// With a non-empty clip the frame is drawn around the part of the area inside
// it, so that all four sides stay visible; nothing
// when the area lies wholly outside.
void PaintOverviewViewport(TCanvas& canvas, const TRect& viewport, const TRect& clip = TRect{});

class TFormNewPanAndZoom : public QWidget {
public:
    explicit TFormNewPanAndZoom(QWidget* parent = nullptr);

    // The free space the paint box keeps around the overview, so that the
    // outlines at its edges and the visible area's frame are never cut by the
    // tool bar or the window's edges; the overview's coordinates start inside.
    static constexpr int OverviewMargin = 4;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The active diagram; by default the active project's.
    std::function<TDGPanel*()> ActiveDiagram;
    // The main window's zoom commands and its command-state update.
    std::function<void()> OnZoomIn;
    std::function<void()> OnZoomOut;
    std::function<void()> OnZoomTo100;
    std::function<void()> OnFitToView;
    std::function<void()> OnCommandState;

    QWidget* MainPanel() const { return m_pMain; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QSlider* ZoomTrackBar() const { return m_tbZoom; }
    QWidget* PaintBox() const { return m_paintBox; }
    const TOverviewBounds& Bounds() const { return m_bounds; }
    double Scale() const { return m_scale; }
    bool Dragging() const { return m_dragging; }

    // From a change of the active diagram: the track bar takes its zoom and
    // the overview is painted again; nothing while no diagram is active or
    // the diagram's mouse drags objects or a selection rectangle.
    void UpdateFromDiagram();
    // Bounds, scale and the paint box's place for the current diagram.
    void ComputeLayout();
    // Paints the overview and the visible area as the paint box shows them,
    // in overview coordinates (the paint box's less the margin).
    void PaintOverview(TCanvas& canvas);

    // Mouse on the overview, in overview coordinates.
    void OverviewMouseDown(int x, int y);
    void OverviewMouseMove(int x, int y);
    void OverviewMouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TDGPanel* activeDiagram() const;
    QWidget* m_pMain = nullptr;
    QToolBar* m_toolBar = nullptr;
    QSlider* m_tbZoom = nullptr;
    QWidget* m_paintBox = nullptr;
    TOverviewBounds m_bounds;
    double m_scale = 0.0;
    bool m_dragging = false;
    TPoint m_dragOffset;
    bool m_painting = false;
    bool m_settingTrackBar = false;
};
