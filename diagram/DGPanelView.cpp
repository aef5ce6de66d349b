/*
 * Shows a TDGPanel in a Qt scroll area and turns mouse, key, wheel and drop events into calls on
 * the panel, its selection and its handlers. Event positions are in viewport pixels; adding
 * ScrollX and ScrollY gives the surface coordinates in which objects are found and gestures
 * measured. A gesture starts in mouseDown, which sets a flag or a pressed object, goes on in
 * mouseMove and ends in mouseUp, and the order of the tests there decides which gesture wins. In
 * the other direction, the panel reaches the view as its host for repaints, scroll bars, cursor
 * and timers. Handlers may delete objects, so ObjectRemoved clears the pointers the view holds.
 */
#include "diagram/DGPanelView.h"

#include "diagram/core/DGMath.h"
#include "foundation/gfx/Geometry.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/QtGfx.h"

#include <QApplication>
#include <QHelpEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

bool dgview_empty(const TRect& r)
{
    // An inverted rectangle counts as empty too.
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

Qt::CursorShape dgview_shape(TDGCursor cursor)
{
    switch (cursor) {
    case TDGCursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case TDGCursor::SizeNESW: return Qt::SizeBDiagCursor;
    case TDGCursor::SizeWE: return Qt::SizeHorCursor;
    case TDGCursor::SizeNS: return Qt::SizeVerCursor;
    case TDGCursor::Drag: return Qt::ClosedHandCursor;
    case TDGCursor::Hand: return Qt::OpenHandCursor;
    case TDGCursor::Insert: return Qt::CrossCursor;
    case TDGCursor::Connect: return Qt::PointingHandCursor;
    case TDGCursor::Arrow: break;
    }
    return Qt::ArrowCursor;
}

}   // namespace

TDGPanelView::TDGPanelView(TDGPanel* panel, QWidget* parent) : QAbstractScrollArea(parent), m_panel(panel)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background before a paint event, so PaintWindow has to cover the whole
    // area it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button held are needed as well: they drive the hot object and the cursor,
    // and UpdateCursor prepares the resize handle for the next press.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Bars that stay visible keep the viewport's size independent of the scroll ranges, so setting
    // a range cannot cause another resize.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { scrollBarMoved(Qt::Horizontal, v); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { scrollBarMoved(Qt::Vertical, v); });
    // The host is set first, so that whatever the panel asks of it from here on reaches this view.
    m_panel->SetHost(this);
    m_panel->SetClientSize(viewport()->width(), viewport()->height());
}

TDGPanelView::~TDGPanelView()
{
    // Another view may have become the host meanwhile, and its link must stay. The panel is used
    // here, so it must outlive the view.
    if (m_panel->Host() == this)
        m_panel->SetHost(nullptr);
}

// ---------------------------------------------------------------------------
// The window side of the surface

void TDGPanelView::InvalidateRect(const TRect& r)
{
    // Viewport coordinates are expected here; callers with surface coordinates go through
    // invalidateSurfaceRect.
    const TRect n = NormalizeRect(r);
    viewport()->update(QRect(n.Left, n.Top, n.Width(), n.Height()));
}

void TDGPanelView::SetScrollRanges(int horizontalRange, int verticalRange, int increment)
{
    // The full ranges are kept because the bars' limits also depend on the viewport, and a resize
    // has to work them out again.
    m_hRange = horizontalRange;
    m_vRange = verticalRange;
    m_increment = increment;
    applyScrollBars();
}

void TDGPanelView::applyScrollBars()
{
    // Setting a range can shift a bar's value and emit valueChanged; the flag keeps scrollBarMoved
    // from passing that on to the panel as a user's scroll. The old value is put back instead of
    // false, so nested calls stay guarded.
    const bool was = std::exchange(m_syncing, true);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A bar's maximum is what does not fit: a range of 2000 in a viewport of 800 scrolls from 0 to
    // 1200, and a range below 800 leaves 0.
    h->setRange(0, std::max(0, m_hRange - viewport()->width()));
    v->setRange(0, std::max(0, m_vRange - viewport()->height()));
    h->setPageStep(std::max(1, viewport()->width()));
    v->setPageStep(std::max(1, viewport()->height()));
    h->setSingleStep(m_increment);
    v->setSingleStep(m_increment);
    m_syncing = was;
}

void TDGPanelView::SetScrollPosition(int x, int y)
{
    // The position comes from outside the bars, so their signals must not be sent back as a new
    // scroll.
    const bool was = std::exchange(m_syncing, true);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
    m_syncing = was;
}

void TDGPanelView::scrollBarMoved(Qt::Orientation orientation, int value)
{
    // Beyond this test the change did not come from applyScrollBars or SetScrollPosition.
    if (m_syncing)
        return;
    // A dragged thumb tracks (repainting only on a real change); anything
    // else is a plain scroll step.
    if (orientation == Qt::Horizontal)
        m_panel->HorizontalScroll(horizontalScrollBar()->isSliderDown() ? 5 : 0, value);
    else
        m_panel->VerticalScroll(verticalScrollBar()->isSliderDown() ? 5 : 0, value);
}

void TDGPanelView::scrollContentsBy(int, int)
{
    // The surface repaints what a scroll needs itself.
}

void TDGPanelView::SetCursor(TDGCursor cursor)
{
    // Remembered so that UpdateCursor can leave the widget alone while the shape stays the same.
    Cursor = cursor;
    viewport()->setCursor(dgview_shape(cursor));
}

void TDGPanelView::StartTimer(int timerId, int milliseconds)
{
    auto it = m_timers.find(timerId);
    // Zero or less stops the timer but keeps the object, which the next start uses again; stopping
    // an unknown id does nothing.
    if (milliseconds <= 0) {
        if (it != m_timers.end())
            it->second->stop();
        return;
    }
    QTimer* timer = nullptr;
    if (it == m_timers.end()) {
        // The view is the parent and deletes the timer. It repeats until stopped, so a handler
        // that wants a single shot must stop it, as HintTimerFired does.
        timer = new QTimer(this);
        timer->setSingleShot(false);
        connect(timer, &QTimer::timeout, this, [this, timerId] { FireTimer(timerId); });
        m_timers[timerId] = timer;
    } else {
        timer = it->second;
    }
    timer->start(milliseconds);
}

bool TDGPanelView::TimerActive(int timerId) const
{
    auto it = m_timers.find(timerId);
    return it != m_timers.end() && it->second->isActive();
}

int TDGPanelView::TimerInterval(int timerId) const
{
    auto it = m_timers.find(timerId);
    // A stopped timer still reports its last interval; 0 means that this id was never started.
    return it == m_timers.end() ? 0 : it->second->interval();
}

void TDGPanelView::FireTimer(int timerId)
{
    // The activity test makes a direct call without effect once the hint has been cancelled. Other
    // ids have no action here.
    if (timerId == kHintTimer && TimerActive(kHintTimer))
        HintTimerFired();
}

TColor TDGPanelView::ParentColor() const
{
    const QWidget* p = parentWidget() ? parentWidget() : this;
    const QColor c = p->palette().color(QPalette::Window);
    // The colour is packed with red in the lowest byte: red 255, green 128, blue 0 gives 255 + 128
    // * 256 = 33023.
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

void TDGPanelView::ObjectRemoved(const TDGObject* object)
{
    // A handler that deletes the object under a gesture must not leave the
    // gesture pointing at freed memory.
    auto gone = [object](const TDGObject* held) { return held && (!object || held == object); };
    // This is how fireAndKeep learns that the object it watches was deleted during the handler.
    if (gone(m_watched))
        m_watchedGone = true;
    if (gone(PressedControl)) {
        PressedControl = nullptr;
        // The drag is ended along with the pointer, so the release that follows finds nothing to
        // drop.
        m_panel->Selection.EndDrag();
    }
    if (gone(PressedConnector))
        PressedConnector = nullptr;
    if (gone(ConnectSource))
        ConnectSource = nullptr;
    if (gone(ConnectTarget))
        ConnectTarget = nullptr;
    if (gone(HintObject))
        StopHintTimer();
}

void TDGPanelView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars depend on the viewport's new size, which the panel is told next.
    applyScrollBars();
    m_panel->SetClientSize(viewport()->width(), viewport()->height());
}

void TDGPanelView::paintEvent(QPaintEvent* event)
{
    // A paint event that arrives while the panel is painting is dropped, so PaintWindow is not
    // entered twice.
    if (m_panel->IsPainting())
        return;
    const QRect r = event->rect();
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    TQtCanvas canvas(painter);
    // QRect's right and bottom are the last pixels inside, TRect's lie just outside: a rectangle
    // at 0 with width 100 has right() 99 and is passed on as 100.
    m_panel->PaintWindow(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    // The band and the connecting line come last, so they lie over the diagram.
    paintRubberBand(canvas, m_panel->ScrollX, m_panel->ScrollY);
    paintConnectLine(canvas, m_panel->ScrollX, m_panel->ScrollY);
}

void TDGPanelView::paintRubberBand(TQtCanvas& canvas, int offsetX, int offsetY)
{
    if (dgview_empty(RubberBandRect))
        return;
    // A dotted frame drawn by inverting what lies below.
    QPainter& p = canvas.Painter();
    p.save();
    // XOR with a white pen inverts the colours: white below turns black and black turns white, so
    // the frame shows on both.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    const TRect& r = RubberBandRect;
    // A frame drawn by QPainter covers one pixel more than its width. With the -1, a band from 10
    // to 20 covers pixels 10 to 19 and its right edge stays excluded.
    p.drawRect(QRect(r.Left - offsetX, r.Top - offsetY, r.Width() - 1, r.Height() - 1));
    p.restore();
}

void TDGPanelView::paintConnectLine(TQtCanvas& canvas, int offsetX, int offsetY)
{
    if (!ConnectMode || !ConnectSource)
        return;
    TCanvasSaver saver(canvas);
    canvas.Pen.Style = psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = kGfxBlack;
    // Drawn from the two points and not from ConnectLineRect, which is normalized and no longer
    // tells which diagonal the line follows.
    canvas.MoveTo(PressPoint.X - offsetX, PressPoint.Y - offsetY);
    canvas.LineTo(CurrentPoint.X - offsetX, CurrentPoint.Y - offsetY);
}

void TDGPanelView::invalidateSurfaceRect(const TRect& r)
{
    // The zero rectangle stands for nothing shown, so there is nothing to repaint.
    if (r == TRect{})
        return;
    // One unit is added on each side to take in the pixels on the border. It also gives a level
    // line an area: from y 50 to y 50 becomes 49 to 51.
    InvalidateRect(TRect{r.Left - 1 - m_panel->ScrollX, r.Top - 1 - m_panel->ScrollY, r.Right + 1 - m_panel->ScrollX,
                         r.Bottom + 1 - m_panel->ScrollY});
}

// ---------------------------------------------------------------------------
// Modes, hot object, hint, rubber band, connect line

void TDGPanelView::SetConnectMode(bool value)
{
    // Ending a mode that has already ended does nothing, so the guards that switch it off on
    // leaving may run after a handler has done so itself.
    if (value == ConnectMode)
        return;
    ConnectMode = value;
    // Source, target, waiting state and line belong to one connection and are dropped together, on
    // entering as well as on leaving. The handler is called last and sees the finished state.
    ConnectSource = nullptr;
    ConnectTarget = nullptr;
    setConnectWaiting(false);
    SetConnectLine(TRect{});
    if (m_panel->OnConnectModeChange)
        m_panel->OnConnectModeChange(m_panel);
}

void TDGPanelView::setConnectWaiting(bool value)
{
    // The callback hears real changes only, although the setter is also called just to make sure.
    if (value == ConnectWaiting)
        return;
    ConnectWaiting = value;
    if (OnConnectWaiting)
        OnConnectWaiting(value);
}

void TDGPanelView::finishClickConnect(const TPoint& p)
{
    CurrentPoint = p;
    // Looked up before the mode ends. A click on empty space or on something that cannot be
    // connected gives null and cancels the connection.
    TDGControl* target = ConnectableControlAt(p.X, p.Y);
    // The mode ends also when the handler fails.
    struct TEnd {
        TDGPanelView* view;
        ~TEnd() { view->SetConnectMode(false); }
    } end{this};
    setConnectWaiting(false);
    if (!target || !ConnectSource)
        return;
    // The handler takes no ends as arguments; it finds them in ConnectSource and ConnectTarget,
    // which are valid during the call and cleared by the guard after it.
    ConnectTarget = target;
    if (m_panel->OnConnect)
        m_panel->OnConnect(m_panel);
}

void TDGPanelView::SetHotObject(TDGObject* object)
{
    if (object == m_panel->HotObject)
        return;
    // The old object is left before the new one is entered, so two objects are not hot at once.
    ClearHotObject();
    m_panel->HotObject = object;
    NotifyHotObject();
    if (OnHotObjectChanged)
        OnHotObjectChanged(object);
}

void TDGPanelView::ClearHotObject()
{
    if (!m_panel->HotObject)
        return;
    TDGObject* hot = m_panel->HotObject;
    // Cleared before MouseLeave is called, so code run from there finds no hot object and no old
    // hint.
    m_panel->HotObject = nullptr;
    m_panel->ClearHint();
    QToolTip::hideText();
    hot->MouseLeave();
}

void TDGPanelView::NotifyHotObject()
{
    if (m_panel->HotObject)
        m_panel->HotObject->MouseEnter();
    // MouseEnter may have deleted it.
    m_panel->UpdateHint();
}

bool TDGPanelView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    // The hint of the object under the pointer, kept on screen as long as
    // the diagram says; over empty space or a gesture no hint.
    const auto* help = static_cast<QHelpEvent*>(event);
    // During a gesture the hot object stays as it is; otherwise it is brought up to date here,
    // because the hint text belongs to it.
    const bool gesture = PressedControl || PressedConnector || RubberBanding || Resizing || ConnectMode ||
                         PanState != 0 || CtrlPanning;
    if (!gesture)
        SetHotObject(m_panel->ObjectAt(help->pos().x() + m_panel->ScrollX, help->pos().y() + m_panel->ScrollY));
    if (!gesture && m_panel->ShowHints && !m_panel->HintText.isEmpty())
        QToolTip::showText(help->globalPos(), m_panel->HintText, viewport(), QRect(), m_panel->HintHidePause);
    else
        QToolTip::hideText();
    return true;
}

void TDGPanelView::StartHintTimer()
{
    // A timer already running is not started over, so its delay counts from the first call.
    if (!TimerActive(kHintTimer))
        StartTimer(kHintTimer, kHintDelay);
}

void TDGPanelView::StopHintTimer()
{
    // Stopping also forgets the object, so the hint of an earlier press cannot appear later.
    StartTimer(kHintTimer, 0);
    HintObject = nullptr;
}

void TDGPanelView::HintTimerFired()
{
    // Read before StopHintTimer, which clears it. The stop also makes the repeating timer fire
    // once for a press.
    TDGObject* object = HintObject;
    StopHintTimer();
    if (!object)
        return;
    // The text is looked up where the button went down. The pointer has not moved since, as a move
    // or a release stops the timer.
    const QString text = object->GetLinkAt(PressPoint.X, PressPoint.Y, nullptr);
    if (!text.isEmpty() && m_panel->OnObjectHint)
        m_panel->OnObjectHint(m_panel, object, text);
}

void TDGPanelView::SetRubberBand(const TRect& rect)
{
    const TRect n = NormalizeRect(rect);
    if (n == RubberBandRect)
        return;
    // Both the old and the new area are repainted: the first to remove the old frame, the second
    // to show the new one.
    invalidateSurfaceRect(RubberBandRect);
    RubberBandRect = n;
    invalidateSurfaceRect(RubberBandRect);
}

void TDGPanelView::SetConnectLine(const TRect& rect)
{
    const TRect n = NormalizeRect(rect);
    if (n == ConnectLineRect)
        return;
    invalidateSurfaceRect(ConnectLineRect);
    ConnectLineRect = n;
    invalidateSurfaceRect(ConnectLineRect);
}

void TDGPanelView::SelectInRect(const TRect& rect)
{
    for (int i = 0; i < m_panel->ControlCount(); ++i) {
        TDGControl* c = m_panel->GetControl(i);
        const TRect b = c->GetZoomedBounds();
        // A control must lie wholly inside: with a band from 0 to 100, one that ends at 101 is
        // left out. Hits are added to the selection, and connectors are not looked at.
        if (b.Left >= rect.Left && b.Top >= rect.Top && b.Right <= rect.Right && b.Bottom <= rect.Bottom)
            m_panel->SelectObject(c, false);
    }
}

TDGControl* TDGPanelView::ConnectableControlAt(int x, int y) const
{
    TDGObject* o = m_panel->ObjectAt(x, y);
    TDGControl* c = o ? o->AsControl() : nullptr;
    // Null covers three cases: nothing there, an object that is not a control, and a control that
    // does not allow connections.
    return c && c->CanConnect ? c : nullptr;
}

TDGCursor TDGPanelView::HandleCursor(int kind)
{
    // The handle kinds run from 1 to 8, and two kinds that resize along the same axis share a
    // cursor. Kind 0, no handle under the pointer, gets the arrow.
    switch (kind) {
    case 1: case 8: return TDGCursor::SizeNWSE;
    case 3: case 6: return TDGCursor::SizeNESW;
    case 2: case 7: return TDGCursor::SizeWE;
    case 4: case 5: return TDGCursor::SizeNS;
    default: return TDGCursor::Arrow;
    }
}

TDGCursor TDGPanelView::ConnectorSegmentCursor(int segmentKind)
{
    // A horizontal segment moves up and down, a vertical one sideways.
    switch (segmentKind) {
    case 1: return TDGCursor::SizeNS;
    case 2: return TDGCursor::SizeWE;
    default: return TDGCursor::Arrow;
    }
}

void TDGPanelView::UpdateCursor(int x, int y)
{
    TDGSelection& s = m_panel->Selection;
    // Reset first, so a handle found earlier does not linger. The value outlives this call: the
    // next left press starts a resize when it is not 0.
    s.ResizeKind = 0;
    TDGCursor cursor = TDGCursor::Arrow;
    // Handles and segments are looked for only with a single object selected; with more, the
    // cursor stays an arrow.
    if (s.Count() == 1) {
        TDGObject* o = s.Items().front();
        if (o->IsControl()) {
            s.ResizeKind = s.HandleAt(x, y);
            cursor = HandleCursor(s.ResizeKind);
        } else if (TDGConnector* k = o->AsConnector()) {
            // The hit test leaves its result in the connector's SegmentKind, which the next line
            // reads.
            k->HitTestSegment(x, y);
            cursor = ConnectorSegmentCursor(k->SegmentKind);
        }
    }
    if (cursor != Cursor)
        SetCursor(cursor);
}

bool TDGPanelView::fireAndKeep(TDGObject* object, const std::function<void()>& fire)
{
    // ObjectRemoved compares deleted objects with m_watched while the handler runs. The guard ends
    // the watch even when the handler raises. A null object cannot be reported gone, so the result
    // is then true.
    m_watched = object;
    m_watchedGone = false;
    struct TBack {
        TDGPanelView* view;
        ~TBack() { view->m_watched = nullptr; }
    } back{this};
    fire();
    return !m_watchedGone;
}

void TDGPanelView::DoObjectPress(TDGObject* object)
{
    // A null object tells the handler that the press hit no object or served another purpose, such
    // as a resize.
    if (m_panel->OnObjectPress)
        m_panel->OnObjectPress(object);
}

// ---------------------------------------------------------------------------
// Mouse

void TDGPanelView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);   // the arrow keys move what was clicked
    const QPoint p = event->position().toPoint();
    mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TDGPanelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click takes the double-click case (of
    // the left button only: two right clicks are two popups).
    DblClickPending = event->button() == Qt::LeftButton;
    const QPoint p = event->position().toPoint();
    mouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TDGPanelView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A right click is answered by mouseUp, so taking it here as well would open two popups. What
    // remains is the keyboard's menu key.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    const TPoint p{event->pos().x() + m_panel->ScrollX, event->pos().y() + m_panel->ScrollY};
    // Set as a press would set it, so code that reads the press point finds the menu's position.
    PressPoint = p;
    m_panel->PressPoint = p;
    if (m_panel->OnRightClick)
        m_panel->OnRightClick(m_panel->ObjectAt(p.X, p.Y));
}

void TDGPanelView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    mouseMove(event->modifiers(), p.x(), p.y());
}

void TDGPanelView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    mouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TDGPanelView::mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    StopHintTimer();
    // From here on p is in surface coordinates, while x and y stay in viewport pixels; panning
    // needs both.
    const TPoint p{x + m_panel->ScrollX, y + m_panel->ScrollY};
    if (ConnectMode && ConnectWaiting) {
        if (DblClickPending) {
            // The code runs on from here with the mode off and reaches the double-click case
            // below.
            SetConnectMode(false);   // a double click keeps its own meaning
        } else {
            // The second click of a connection; the press point stays the
            // source's, as after a drag.
            if (button == Qt::LeftButton)
                finishClickConnect(p);
            else
                SetConnectMode(false);
            return;
        }
    }
    PressPoint = p;
    m_panel->PressPoint = p;
    PressShift = shift;
    const bool extend = shift & Qt::ShiftModifier;
    // Ctrl without Shift pans for one press. PanState is 0 for off, 1 for ready and 2 while
    // dragging; CtrlPanning tells mouseUp to return to 0 and not to 1.
    if (!extend && (shift & Qt::ControlModifier)) {
        CtrlPanning = true;
        PanState = 1;
    }
    if (button == Qt::RightButton) {
        // Remembered so that a release without its press in this view opens no popup.
        m_rightPressed = true;
        DoObjectPress(nullptr);
        return;
    }
    if (button != Qt::LeftButton)
        return;   // a middle press never starts a drag
    TDGSelection& selection = m_panel->Selection;
    // Panning comes before the object tests, so it starts over objects as well as over empty
    // space.
    if (PanState == 1) {
        PanState = 2;
        if (m_panel->OnPan)
            m_panel->OnPan(m_panel, 0);
        // Pointer plus scroll is the surface point being held. Pressed at 100 with a scroll of 50
        // it is 150; with the pointer at 80 the scroll becomes 150 - 80 = 70, and the point stays
        // under the pointer.
        m_panStart = TPoint{x + m_panel->ScrollX, y + m_panel->ScrollY};
        return;
    }
    // UpdateCursor found a handle here during the last move. This is tested before the objects, so
    // a handle wins over an object that lies under it.
    if (selection.ResizeKind != 0) {
        Resizing = true;
        selection.ResizeAnchor = p;
        DoObjectPress(nullptr);
        return;
    }
    if (InsertMode) {
        // Switched off before the handler, so one press inserts once and the handler may turn the
        // mode on again.
        InsertMode = false;
        if (m_panel->OnInsertClick)
            m_panel->OnInsertClick(m_panel);
        DoObjectPress(nullptr);
        return;
    }
    TDGObject* o = m_panel->ObjectAt(p.X, p.Y);
    // With Alt the link text is reported at once, without the hint's delay, and the press neither
    // selects nor drags.
    if (o && (shift & Qt::AltModifier)) {
        const QString text = o->GetLinkAt(p.X, p.Y, nullptr);
        if (!text.isEmpty() && m_panel->OnObjectHint)
            m_panel->OnObjectHint(m_panel, o, text);
        return;
    }
    if (DblClickPending) {
        SetConnectMode(false);
        DblClickPending = false;
        // The handler may delete the object, so the press is reported only if the object is still
        // there. Over empty space both handlers get null.
        const bool kept = fireAndKeep(o, [&] {
            if (m_panel->OnObjectDblClick)
                m_panel->OnObjectDblClick(o);
        });
        if (kept)
            DoObjectPress(o);
        return;
    }
    if (!o) {
        SetConnectMode(false);
        // A press on empty space clears the selection even with Shift held, then starts the rubber
        // band.
        selection.Clear();
        m_panel->ClearHighlight();
        RubberBanding = true;
        DoObjectPress(nullptr);
        return;
    }
    // True means that the object used the click itself; it is then neither selected nor dragged.
    if (o->ClickAt(p.X, p.Y))
        return;
    if (!fireAndKeep(o, [&] { DoObjectPress(o); }))
        return;   // the handler deleted it
    if (TDGControl* c = o->AsControl()) {
        if (ConnectMode) {
            // In connect mode a press picks the source and leaves the selection alone. The line
            // will start at PressPoint.
            if (c->CanConnect)
                ConnectSource = c;
            return;
        }
        StartHintTimer();
        HintObject = c;
        // A plain press on a selected control keeps the whole selection, so a group can be dragged
        // by one of its members. Shift adds a control that is not selected and removes one that
        // is.
        if (!selection.Contains(c)) {
            if (!extend)
                selection.Clear();
            m_panel->SelectObject(c, true);
        } else if (extend) {
            selection.Remove(c);
        }
        PressedControl = c;
        selection.BeginDrag(p.X, p.Y);
    } else if (TDGConnector* k = o->AsConnector(); k && !ConnectMode) {
        if (!selection.Contains(k)) {
            // A connector replaces the selection, with Shift as well as without.
            selection.Clear();
            m_panel->SelectObject(k, true);
        }
        if (m_panel->OnConnectorPress)
            m_panel->OnConnectorPress(k);
        // Finds the segment under the pointer before the drag; mouseMove then passes on the
        // pointer's position alone.
        k->HitTestSegment(p.X, p.Y);
        PressedConnector = k;
    }
}

void TDGPanelView::mouseMove(Qt::KeyboardModifiers, int x, int y)
{
    // A hint needs a pointer at rest.
    StopHintTimer();
    const TPoint p{x + m_panel->ScrollX, y + m_panel->ScrollY};
    CurrentPoint = p;
    if (InsertMode)
        return;
    if (PanState == 2) {
        // The arguments are target positions and not distances, worked out from the surface point
        // held since the last step.
        m_panel->HorizontalScroll(5, m_panStart.X - x);
        m_panel->VerticalScroll(5, m_panStart.Y - y);
        if (m_panel->OnPan)
            m_panel->OnPan(m_panel, 1);
        // Taken again from the scroll really reached. If the panel stopped at an edge, moving back
        // then scrolls at once instead of first making up the distance lost.
        m_panStart = TPoint{m_panel->ScrollX + x, m_panel->ScrollY + y};
    }
    // Covers the ready state too, in which moving over objects changes neither the hot object nor
    // the cursor.
    if (PanState != 0)
        return;
    TDGSelection& selection = m_panel->Selection;
    if (!ConnectMode) {
        if (Resizing) {
            selection.ResizeTo(p.X, p.Y);
            // The anchor moves with the pointer, so it marks where the last resize step ended.
            selection.ResizeAnchor = p;
        } else if (PressedControl) {
            selection.DragTo(p.X, p.Y);
        } else if (PressedConnector) {
            PressedConnector->DragSegment(p.X, p.Y);
            selection.UpdateConnectorHandles(PressedConnector);
        } else if (RubberBanding) {
            // Kept from the press point to the pointer; SetRubberBand puts the corners in order
            // when the drag goes up or left.
            SetRubberBand(TRect{PressPoint.X, PressPoint.Y, CurrentPoint.X, CurrentPoint.Y});
        } else {
            // No gesture is running: the object below gets the move, becomes hot, and the cursor
            // shows what a press would do.
            TDGObject* o = m_panel->ObjectAt(p.X, p.Y);
            if (o)
                o->MouseMoveAt(p.X, p.Y);
            SetHotObject(o);
            UpdateCursor(p.X, p.Y);
        }
    } else if (ConnectSource) {
        SetConnectLine(TRect{PressPoint.X, PressPoint.Y, CurrentPoint.X, CurrentPoint.Y});
    }
}

void TDGPanelView::mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    StopHintTimer();
    const TPoint p{x + m_panel->ScrollX, y + m_panel->ScrollY};
    if (button == Qt::RightButton) {
        // The popup for what was under the press.
        if (m_rightPressed) {
            m_rightPressed = false;
            // Looked up at the press point, so a small slip before the release does not change the
            // object.
            if (m_panel->OnRightClick)
                m_panel->OnRightClick(m_panel->ObjectAt(PressPoint.X, PressPoint.Y));
        }
        return;
    }
    TDGSelection& selection = m_panel->Selection;
    // Used up by this press; the next move works it out again.
    selection.ResizeKind = 0;
    if (CtrlPanning) {
        CtrlPanning = false;
        // Read before PanState is cleared. With Ctrl held but no pan begun, no end is reported.
        // OnPan gets 0 at the start, 1 for a step and 2 at the end.
        const bool panned = PanState == 2;
        PanState = 0;
        if (panned && m_panel->OnPan)
            m_panel->OnPan(m_panel, 2);
        return;
    }
    if (PanState == 2) {
        // Without Ctrl, panning is a lasting mode: it goes back to ready, and the next left press
        // pans again.
        PanState = 1;
        if (m_panel->OnPan)
            m_panel->OnPan(m_panel, 2);
        return;
    }
    if (ConnectMode && ConnectSource && !ConnectWaiting) {
        // The horizontal and vertical distances are added: with a drag distance of 10, a move by 4
        // and 5 is still a click, one by 6 and 5 is a drag.
        if ((QPoint(p.X, p.Y) - QPoint(PressPoint.X, PressPoint.Y)).manhattanLength() <
            QApplication::startDragDistance()) {
            // A click on the source: the next click chooses the other end.
            CurrentPoint = p;
            setConnectWaiting(true);
            return;
        }
        // A drag was made: the release chooses the target, and a release over nothing suitable
        // ends the mode without a connection.
        ConnectTarget = ConnectableControlAt(p.X, p.Y);
        // The mode ends also when the handler fails.
        struct TEnd {
            TDGPanelView* view;
            ~TEnd() { view->SetConnectMode(false); }
        } end{this};
        if (ConnectTarget && m_panel->OnConnect)
            m_panel->OnConnect(m_panel);
        return;
    }
    if (Resizing) {
        Resizing = false;
        // A resize starts with a single selected object, so the first control found is the one
        // resized.
        for (TDGObject* o : selection.Items())
            if (TDGControl* c = o->AsControl()) {
                c->RefreshConnectors();
                break;
            }
    }
    if (RubberBanding) {
        RubberBanding = false;
        // The band is used before it is cleared, and clearing it repaints the area it covered.
        SelectInRect(RubberBandRect);
        SetRubberBand(TRect{});
    }
    if (PressedControl) {
        // Cleared before the handlers run, so whatever they trigger no longer finds a drag in
        // progress.
        PressedControl = nullptr;
        selection.EndDrag();
        // A press and release on the same spot is a click: nothing is dropped and no move is
        // announced. For a real move OnBeforeMove comes before DropAt.
        if (!(p == PressPoint)) {
            if (m_panel->OnBeforeMove)
                m_panel->OnBeforeMove(&selection);
            selection.DropAt(p.X, p.Y);
        }
    }
    if (PressedConnector) {
        TDGConnector* k = PressedConnector;
        // The field is cleared first and the handler gets the local copy, so the gesture is over
        // by the time it runs.
        PressedConnector = nullptr;
        if (m_panel->OnConnectorRelease)
            m_panel->OnConnectorRelease(k);
    }
}

// ---------------------------------------------------------------------------
// Keys and focus

void TDGPanelView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    // Keys without a meaning here are accepted as well, so they do not travel on to the parent
    // widget.
    event->accept();
    if (key == Qt::Key_Escape && ConnectMode) {
        SetConnectMode(false);   // a connection begun is dropped
        return;
    }
    if (!arrow)
        return;
    // Ctrl moves by one grid step, otherwise by a single unit.
    const int step = (event->modifiers() & Qt::ControlModifier) ? m_panel->GridSize() : 1;
    TDGSelection& selection = m_panel->Selection;
    // A held arrow key sends many presses but announces one move: OnBeforeMove runs for the first,
    // and the flag stays set until a real key release.
    if (!KeyMoveActive) {
        if (m_panel->OnBeforeMove)
            m_panel->OnBeforeMove(&selection);
        KeyMoveActive = true;
    }
    switch (key) {
    case Qt::Key_Left: selection.MoveBy(-step, 0); break;
    case Qt::Key_Right: selection.MoveBy(step, 0); break;
    case Qt::Key_Up: selection.MoveBy(0, -step); break;
    default: selection.MoveBy(0, step); break;
    }
}

void TDGPanelView::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    // A held key repeats as release and press pairs; only the real release
    // ends the run.
    if (!event->isAutoRepeat())
        KeyMoveActive = false;
}

void TDGPanelView::focusOutEvent(QFocusEvent* event)
{
    // Without focus no object stays hot, and its tooltip goes too.
    ClearHotObject();
    QAbstractScrollArea::focusOutEvent(event);
}

// ---------------------------------------------------------------------------
// Drops and the wheel

void TDGPanelView::dragEnterEvent(QDragEnterEvent* event)
{
    // With no CanAcceptDrop set, the view refuses drags.
    if (CanAcceptDrop && CanAcceptDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDGPanelView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked again because Qt wants an answer for the moves as well as for the entry.
    if (CanAcceptDrop && CanAcceptDrop(event->mimeData(), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDGPanelView::dropEvent(QDropEvent* event)
{
    // A drop also needs OnDrop; without it the source is told that the data was not taken.
    if (!CanAcceptDrop || !OnDrop || !CanAcceptDrop(event->mimeData(), event->source())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPoint p = event->position().toPoint();
    // Passed on in surface coordinates: a drop at x 30 with a scroll of 200 lands at 230.
    OnDrop(event->mimeData(), event->source(), p.x() + m_panel->ScrollX, p.y() + m_panel->ScrollY);
}

void TDGPanelView::wheelEvent(QWheelEvent* event)
{
    // OnWheel returns true when it has used the event. Otherwise the scroll area moves its bars,
    // and scrollBarMoved passes the new value to the panel.
    if (OnWheel && OnWheel(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
