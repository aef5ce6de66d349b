// What the diagram surface needs of the window that shows it. The widget
// implements it; a surface without a host (export, printing, tests) paints on
// demand and keeps its scroll state to itself.
#pragma once

#include "foundation/gfx/GfxTypes.h"

class TDGObject;

// Pointer shapes the surface asks for.
// Insert: a tool that places an object; Connect: a tool that joins two.
enum class TDGCursor { Arrow, SizeNWSE, SizeNESW, SizeWE, SizeNS, Drag, Hand, Insert, Connect };

class TDGHost {
public:
    virtual ~TDGHost() = default;
    // A repaint of the rectangle (client pixels), without erasing.
    virtual void InvalidateRect(const TRect& clientRect) = 0;
    // Ranges of the two scroll bars (surface pixels) and their line step.
    virtual void SetScrollRanges(int horizontalRange, int verticalRange, int increment) = 0;
    // The positions of the two scroll bars.
    virtual void SetScrollPosition(int x, int y) = 0;
    virtual void SetCursor(TDGCursor cursor) = 0;
    // Starts (Milliseconds > 0) or stops (0) the timer with the given number;
    // the window calls TDGPanel::TimerFired when it fires.
    virtual void StartTimer(int timerId, int milliseconds) = 0;
    // An object is about to be freed (nullptr: every object), so the window
    // forgets what it holds of it.
    virtual void ObjectRemoved(const TDGObject* object) {}
    // The colour of the parent window (for ParentBackground).
    virtual TColor ParentColor() const { return TColor(0xFFFFFF); }
};
