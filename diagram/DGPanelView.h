// The diagram window: a scrolling window that paints a diagram surface
// through the canvas and turns mouse and keyboard input into the surface's
// gestures: press, drag, double click, rubber band, connect, insert, pan,
// the hot object with its hint, the press-and-hold hint and the arrow keys.
// All positions handed to the surface are surface pixels (client position
// plus the scroll offset).
#pragma once

#include "diagram/core/dgbase.h"

#include <QAbstractScrollArea>

#include <functional>
#include <map>

class QMimeData;
class QTimer;
class QWheelEvent;
class TQtCanvas;

class TDGPanelView : public QAbstractScrollArea, public TDGHost {
public:
    // The press-and-hold hint timer.
    static constexpr int kHintTimer = 1;
    static constexpr int kHintDelay = 1000;

    explicit TDGPanelView(TDGPanel* panel, QWidget* parent = nullptr);
    ~TDGPanelView() override;

    TDGPanel* Panel() const { return m_panel; }

    // Interaction state.
    TPoint PressPoint;
    TPoint CurrentPoint;
    Qt::KeyboardModifiers PressShift;
    TDGControl* PressedControl = nullptr;
    TDGConnector* PressedConnector = nullptr;
    bool RubberBanding = false;
    bool Resizing = false;
    bool DblClickPending = false;
    bool ConnectMode = false;
    // A press and release on a control in connect mode chose the source;
    // the next click ends the connection there.
    bool ConnectWaiting = false;
    bool InsertMode = false;
    bool CtrlPanning = false;
    bool KeyMoveActive = false;
    int PanState = 0;   // 0 off, 1 armed, 2 panning
    TDGControl* ConnectSource = nullptr;
    TDGControl* ConnectTarget = nullptr;
    TDGObject* HintObject = nullptr;
    TRect RubberBandRect;    // surface pixels, empty when not shown
    TRect ConnectLineRect;   // surface pixels, empty when not shown
    TDGCursor Cursor = TDGCursor::Arrow;

    void SetConnectMode(bool value);
    void SetInsertMode(bool value) { InsertMode = value; }
    void EnterPanMode() { PanState = 1; }
    void LeavePanMode() { PanState = 0; }
    void SetHotObject(TDGObject* object);
    virtual void ClearHotObject();
    virtual void NotifyHotObject();
    void StartHintTimer();
    void StopHintTimer();
    void HintTimerFired();
    void SetRubberBand(const TRect& rect);
    void SetConnectLine(const TRect& rect);
    void SelectInRect(const TRect& rect);
    TDGControl* ConnectableControlAt(int x, int y) const;
    void UpdateCursor(int x, int y);
    void DoObjectPress(TDGObject* object);

    // Whether the timer runs, and firing it at once (as its interval ends).
    bool TimerActive(int timerId) const;
    int TimerInterval(int timerId) const;
    void FireTimer(int timerId);

    // TDGHost
    void InvalidateRect(const TRect& clientRect) override;
    void SetScrollRanges(int horizontalRange, int verticalRange, int increment) override;
    void SetScrollPosition(int x, int y) override;
    void SetCursor(TDGCursor cursor) override;
    void StartTimer(int timerId, int milliseconds) override;
    TColor ParentColor() const override;
    void ObjectRemoved(const TDGObject* object) override;

    // Drops from other windows: whether a drag may be dropped here, and the
    // drop at a surface point (client position plus the scroll offset).
    // Unset: nothing is accepted.
    std::function<bool(const QMimeData* data, QObject* source)> CanAcceptDrop;
    std::function<void(const QMimeData* data, QObject* source, int x, int y)> OnDrop;
    // The hot object (under the pointer) changed; nullptr when none.
    std::function<void(TDGObject* object)> OnHotObjectChanged;
    // A click chose the source of a connection and the window waits for the
    // click on its other end (true), or that wait ended (false).
    std::function<void(bool waiting)> OnConnectWaiting;
    // The mouse wheel; true when the handler took it (unset: the window scrolls).
    std::function<bool(QWheelEvent* event)> OnWheel;

    // The pointer shape over a grab handle of the given kind (0 to 8), and
    // over a connector segment of the given kind (1 horizontal, 2 vertical).
    static TDGCursor HandleCursor(int kind);
    static TDGCursor ConnectorSegmentCursor(int segmentKind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The menu key (and any context-menu request not made by the mouse)
    // opens the popup at the point given; a mouse's request is answered by
    // the right button's release.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The tooltip event shows the hint of the object under the pointer.
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void mouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void setConnectWaiting(bool value);
    // The click that ends a connection begun by a click: on a control that
    // takes connectors it connects, anywhere else it cancels.
    void finishClickConnect(const TPoint& p);
    void paintRubberBand(TQtCanvas& canvas, int offsetX, int offsetY);
    void paintConnectLine(TQtCanvas& canvas, int offsetX, int offsetY);
    void invalidateSurfaceRect(const TRect& rect);
    void applyScrollBars();
    void scrollBarMoved(Qt::Orientation orientation, int value);

    // Fires an object's event and tells whether the object still exists.
    bool fireAndKeep(TDGObject* object, const std::function<void()>& fire);

    TDGPanel* m_panel;
    const TDGObject* m_watched = nullptr;
    bool m_watchedGone = false;
    int m_hRange = 0;
    int m_vRange = 0;
    int m_increment = 10;
    bool m_syncing = false;
    TPoint m_panStart;
    // A right press waits for its release to open the popup: a menu shown
    // at the press would take the release as a click on its first item.
    bool m_rightPressed = false;
    std::map<int, QTimer*> m_timers;
};
