/*
 * Draws a scaled-down picture of the active diagram with a frame around its visible part, and
 * turns mouse positions on that picture back into scroll positions. ComputeLayout works out the
 * bounds, from them the scale and from both the paint box's place; painting and the mouse methods
 * read the stored bounds and scale, so a layout has to come first. Three measures meet here:
 * diagram units, window pixels at the diagram's zoom, and overview pixels. The track bar sets the
 * diagram's zoom and UpdateFromDiagram sets the track bar, with a flag that keeps the second from
 * setting off the first.
 */
#include "app/frmNewPanAndZoom.h"

#include "diagram/DGPanelView.h"
#include "diagram/core/DGMath.h"
#include "diagram/core/DiagramOverview.h"
#include "diagram/core/dgbase.h"
#include "foundation/gfx/QtCanvas.h"
#include "project/BRNProject.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolBar>

#include <algorithm>

TOverviewBounds ComputeOverviewBounds(const TDGPanel* diagram)
{
    TOverviewBounds b;
    if (!diagram)
        return TOverviewBounds{1, 1, 1, 1};
    b.Left = diagram->GetObjectsLeft(false);
    b.Top = diagram->GetObjectsTop(false);
    b.Right = diagram->GetObjectsRight(false, false);
    b.Bottom = diagram->GetObjectsBottom(false, false);
    const int zoom = std::max(1, diagram->Zoom());
    // Grows a range that is shorter than the window evenly on both sides, but not below 0. With
    // 100 to 300 and a window of 600, low goes to -100, is raised to 0, and high becomes 600. A
    // range at least as long as the window is left as it is.
    const auto widen = [](int& low, int& high, int window) {
        if (high - low >= window)
            return;
        low -= (window - (high - low)) / 2;
        if (low < 0)
            low = 0;
        high = low + window;
    };
    // Window pixels become diagram units: 800 pixels at zoom 50 show 1600 units.
    widen(b.Left, b.Right, DGMulDiv(diagram->ClientWidth(), 100, zoom));
    widen(b.Top, b.Bottom, DGMulDiv(diagram->ClientHeight(), 100, zoom));
    for (int* v : {&b.Left, &b.Top, &b.Right, &b.Bottom})
        if (*v <= 0)
            *v = 1;
    return b;
}

double ComputeOverviewScale(const TOverviewBounds& bounds, int availableWidth, int availableHeight)
{
    // An extent of at least 1 keeps the divisions below defined for an empty or inverted range.
    const int width = std::max(1, bounds.Right - bounds.Left);
    const int height = std::max(1, bounds.Bottom - bounds.Top);
    // The smaller ratio makes both directions fit: 1000 by 500 units in 242 by 200 pixels give
    // 0.242 and 0.4, so 0.242 is taken. With no room left the scale is 0, which the mouse methods
    // test for before they divide by it.
    const double scale = std::min(double(std::max(0, availableHeight)) / height,
                                  double(std::max(0, availableWidth)) / width);
    return std::min(scale, 0.7);
}

TRect ComputeOverviewViewport(const TDGPanel* diagram, const TOverviewBounds& bounds, double scale)
{
    if (!diagram)
        return TRect{};
    const int zoom = std::max(1, diagram->Zoom());
    // Everything in diagram units first: the scroll offset is in pixels at
    // the diagram's zoom, the bounds are not.
    const int width = DGRound(DGMulDiv(diagram->ClientWidth(), 100, zoom) * scale);
    const int height = DGRound(DGMulDiv(diagram->ClientHeight(), 100, zoom) * scale);
    // For example, ScrollX 400 at zoom 200 is 200 units; with Left 50 and scale 0.5 the area
    // starts at overview pixel 75. The result is negative when the diagram is scrolled to before
    // the bounds.
    const int left = DGRound((DGMulDiv(diagram->ScrollX, 100, zoom) - bounds.Left) * scale);
    const int top = DGRound((DGMulDiv(diagram->ScrollY, 100, zoom) - bounds.Top) * scale);
    return TRect{left, top, left + width, top + height};
}

void PaintOverviewViewport(TCanvas& canvas, const TRect& area, const TRect& clip)
{
    TRect viewport = area;
    if (clip.Right > clip.Left && clip.Bottom > clip.Top) {
        // The 2-pixel pen covers one pixel left of the left line and above
        // the top one: keep those inside the clip as well.
        viewport.Left = std::max(viewport.Left, clip.Left + 1);
        viewport.Top = std::max(viewport.Top, clip.Top + 1);
        viewport.Right = std::min(viewport.Right, clip.Right);
        viewport.Bottom = std::min(viewport.Bottom, clip.Bottom);
        // Also catches an area outside the clip, where the cut sides have crossed and the
        // difference is negative.
        if (viewport.Right - viewport.Left < 2 || viewport.Bottom - viewport.Top < 2)
            return;
    }
    // The lightening needs a painter's opacity, so other canvases get the frame alone. Save and
    // restore keep that opacity from reaching the frame and later drawing.
    if (auto* qt = dynamic_cast<TQtCanvas*>(&canvas)) {
        QPainter& p = qt->Painter();
        p.save();
        p.setOpacity(30.0 / 255.0);
        p.fillRect(QRect(viewport.Left, viewport.Top, viewport.Right - viewport.Left, viewport.Bottom - viewport.Top),
                   Qt::white);
        p.restore();
    }
    TCanvasSaver saver(canvas);
    canvas.Brush = TBrush{bsClear, canvas.Brush.Color};
    canvas.Pen = TPen{psSolid, 2, pmCopy, TColor(16024898)};
    canvas.Rectangle(viewport);
    canvas.Pen.Width = 1;
}

namespace {

class TPanAndZoomPaintBox : public QWidget {
public:
    explicit TPanAndZoomPaintBox(TFormNewPanAndZoom* form) : QWidget(form), m_form(form)
    {
        setObjectName(QStringLiteral("PaintBox"));
    }

protected:
    // The overview starts inside the margin.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.translate(TFormNewPanAndZoom::OverviewMargin, TFormNewPanAndZoom::OverviewMargin);
        TQtCanvas canvas(painter);
        m_form->PaintOverview(canvas);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            const QPoint p = overviewPoint(e);
            m_form->OverviewMouseDown(p.x(), p.y());
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Moves are passed on whatever the button; the form ignores them unless a press inside the
        // visible area has started a drag.
        const QPoint p = overviewPoint(e);
        m_form->OverviewMouseMove(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_form->OverviewMouseUp(); }

private:
    static QPoint overviewPoint(const QMouseEvent* e)
    {
        // Takes back the shift made in paintEvent, so both must use the same margin: widget point
        // (14, 24) is overview point (10, 20).
        const int m = TFormNewPanAndZoom::OverviewMargin;
        return e->position().toPoint() - QPoint(m, m);
    }
    TFormNewPanAndZoom* m_form;
};

// The numbers match the add calls in the form's constructor: 0 and 1 are the magnifiers, 2 is 1:1
// and any higher number is the frame.
QIcon panzoom_icon(int which)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(50, 70, 110);
    p.setPen(QPen(ink, 1.5));
    if (which <= 1) { // magnifier with + or -
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(4, 6), QPointF(8, 6));
        if (which == 0)
            p.drawLine(QPointF(6, 4), QPointF(6, 8));
    } else if (which == 2) { // 1:1
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1:1"));
    } else { // fit: corners of a frame
        p.drawRect(QRectF(4.5, 4.5, 7, 7));
        for (const QPointF& c : {QPointF(1, 1), QPointF(15, 1), QPointF(1, 15), QPointF(15, 15)}) {
            // Both strokes run from the corner towards the middle: from (15, 1) they go to (12, 1)
            // and (15, 4).
            const qreal dx = c.x() < 8 ? 3 : -3;
            const qreal dy = c.y() < 8 ? 3 : -3;
            p.drawLine(c, QPointF(c.x() + dx, c.y()));
            p.drawLine(c, QPointF(c.x(), c.y() + dy));
        }
    }
    return QIcon(pm);
}

} // namespace

TFormNewPanAndZoom::TFormNewPanAndZoom(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormNewPanAndZoom"));
    setWindowTitle(QStringLiteral("Pan and zoom"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // A default that the owner can replace; activeDiagram also copes with an empty function.
    ActiveDiagram = [] { return static_cast<TDGPanel*>(GetActiveDiagram()); };

    m_pMain = new QWidget(this);
    m_pMain->setObjectName(QStringLiteral("pMain"));
    m_pMain->setPalette(pal);
    m_pMain->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(m_pMain);
    row->setContentsMargins(2, 2, 4, 2);
    m_toolBar = new QToolBar(m_pMain);
    m_toolBar->setObjectName(QStringLiteral("PanAndZoomToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // Takes a pointer to the member instead of its present value, so a handler assigned after
    // construction is still found at the click. An unset one makes the button do nothing.
    const auto add = [this](int icon, const QString& hint, std::function<void()> TFormNewPanAndZoom::*handler) {
        QAction* a = m_toolBar->addAction(panzoom_icon(icon), hint);
        a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, this, [this, handler] {
            if (this->*handler)
                (this->*handler)();
        });
    };
    add(0, QStringLiteral("Zoom in"), &TFormNewPanAndZoom::OnZoomIn);
    add(1, QStringLiteral("Zoom out"), &TFormNewPanAndZoom::OnZoomOut);
    add(2, QStringLiteral("Zoom to 100%"), &TFormNewPanAndZoom::OnZoomTo100);
    add(3, QStringLiteral("Fit to view"), &TFormNewPanAndZoom::OnFitToView);
    row->addWidget(m_toolBar);
    m_tbZoom = new QSlider(Qt::Horizontal, m_pMain);
    m_tbZoom->setObjectName(QStringLiteral("tbZoom"));
    m_tbZoom->setRange(10, 200);
    m_tbZoom->setSingleStep(1);
    m_tbZoom->setTickInterval(1);
    // Set before the signal is connected, so this start value never reaches a diagram.
    m_tbZoom->setValue(10);
    row->addWidget(m_tbZoom, 1);
    QObject::connect(m_tbZoom, &QSlider::valueChanged, this, [this](int value) {
        // The value is then coming from the diagram itself and must not be written back to it.
        if (m_settingTrackBar)
            return;
        if (TDGPanel* d = activeDiagram())
            d->SetZoom(value);
        if (OnCommandState)
            OnCommandState();
        // Leads to paintEvent, which lays the overview out again for the new zoom.
        update();
    });

    m_paintBox = new TPanAndZoomPaintBox(this);
    m_paintBox->move(0, 0);
    resize(250, 250);
}

QSize TFormNewPanAndZoom::sizeHint() const
{
    return QSize(250, 250);
}

QSize TFormNewPanAndZoom::minimumSizeHint() const
{
    // The tool bar and an overview that still shows something.
    return QSize(m_pMain->minimumSizeHint().width(), m_pMain->sizeHint().height() + 2 * OverviewMargin + 60);
}

TDGPanel* TFormNewPanAndZoom::activeDiagram() const
{
    return ActiveDiagram ? ActiveDiagram() : nullptr;
}

void TFormNewPanAndZoom::UpdateFromDiagram()
{
    TDGPanel* d = activeDiagram();
    if (!d)
        return;
    if (auto* view = dynamic_cast<TDGPanelView*>(d->Host()))
        if (view->PressedControl || view->RubberBanding || view->Resizing)
            return;
    // The track bar limits its value to 10 to 200. Without the flag, a diagram at zoom 400 would
    // be set to 200 merely by being shown here.
    m_settingTrackBar = true;
    m_tbZoom->setValue(d->Zoom());
    m_settingTrackBar = false;
    ComputeLayout();
    update();
    m_paintBox->update();
}

void TFormNewPanAndZoom::ComputeLayout()
{
    // Placed first, because its height is subtracted from the room for the overview and gives the
    // paint box its top.
    m_pMain->setGeometry(0, 0, width(), m_pMain->sizeHint().height());
    TDGPanel* d = activeDiagram();
    if (!d) {
        m_paintBox->hide();
        return;
    }
    m_bounds = ComputeOverviewBounds(d);
    const int available = std::max(0, height() - m_pMain->height() - 2 * OverviewMargin);
    m_scale = ComputeOverviewScale(m_bounds, std::max(0, width() - 2 * OverviewMargin), available);
    const int boxWidth = DGRound(m_scale * std::max(1, m_bounds.Right - m_bounds.Left));
    const int boxHeight = DGRound(m_scale * std::max(1, m_bounds.Bottom - m_bounds.Top));
    // The overview is centred and the box begins one margin before it: a 100-pixel overview in a
    // 250-pixel panel starts at 75, its box at 71 with a width of 108.
    const QRect box((width() - boxWidth) / 2 - OverviewMargin, m_pMain->height(), boxWidth + 2 * OverviewMargin,
                    boxHeight + 2 * OverviewMargin);
    // This also runs from paintEvent, so an unchanged box is left alone and does not cause more
    // painting.
    if (m_paintBox->geometry() != box)
        m_paintBox->setGeometry(box);
    m_paintBox->show();
}

void TFormNewPanAndZoom::PaintOverview(TCanvas& canvas)
{
    TDGPanel* d = activeDiagram();
    if (!d || m_painting)
        return;
    // Refuses a nested call while the diagram is being drawn. The local struct clears the flag on
    // leaving the method, also by an exception.
    m_painting = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_painting};
    // The same formula as the box size in ComputeLayout, less the margins, so the picture fills
    // the box exactly.
    const int w = DGRound(m_scale * std::max(1, m_bounds.Right - m_bounds.Left));
    const int h = DGRound(m_scale * std::max(1, m_bounds.Bottom - m_bounds.Top));
    PaintDiagramOverview(d, canvas, w, m_scale, -m_bounds.Top, -m_bounds.Left, h);
    // A visible area reaching past the overview keeps its frame whole in the
    // margin around it, off the outlines at the overview's edges.
    PaintOverviewViewport(canvas, ComputeOverviewViewport(d, m_bounds, m_scale), TRect{-2, -2, w + 2, h + 2});
}

void TFormNewPanAndZoom::OverviewMouseDown(int x, int y)
{
    TDGPanel* d = activeDiagram();
    if (!d || m_scale <= 0)
        return;
    // The uncut area is used, although the painted frame may be clipped, so the offset stays right
    // when part of it lies outside the overview.
    const TRect v = ComputeOverviewViewport(d, m_bounds, m_scale);
    if (x > v.Left && x < v.Right && y > v.Top && y < v.Bottom) {
        m_dragging = true;
        // Remembering where the area was gripped keeps it from jumping to the pointer at the first
        // move.
        m_dragOffset = TPoint{x - v.Left, y - v.Top};
        return;
    }
    m_dragging = false;
    // Overview pixels back to diagram units: x 60 at scale 0.5 with Left 100 is unit 220.
    d->CenterOn(DGRound(x / m_scale) + m_bounds.Left, DGRound(y / m_scale) + m_bounds.Top);
    d->Repaint();
    m_paintBox->update();
}

void TFormNewPanAndZoom::OverviewMouseMove(int x, int y)
{
    TDGPanel* d = activeDiagram();
    if (!d || !m_dragging || m_scale <= 0)
        return;
    const int left = DGRound((x - m_dragOffset.X) / m_scale) + m_bounds.Left;
    const int top = DGRound((y - m_dragOffset.Y) / m_scale) + m_bounds.Top;
    // The scroll position is in pixels at the diagram's zoom, the reverse of the conversion in
    // ComputeOverviewViewport: unit 220 at zoom 50 is pixel 110.
    d->SetScrollPosition(DGScale(left, d->Zoom()), DGScale(top, d->Zoom()));
    d->Repaint();
    m_paintBox->update();
}

void TFormNewPanAndZoom::OverviewMouseUp()
{
    m_dragging = false;
}

void TFormNewPanAndZoom::paintEvent(QPaintEvent*)
{
    // The layout is renewed with each paint of the panel, so an update call is enough to pick up
    // changed bounds or zoom.
    ComputeLayout();
}

void TFormNewPanAndZoom::resizeEvent(QResizeEvent*)
{
    ComputeLayout();
}
