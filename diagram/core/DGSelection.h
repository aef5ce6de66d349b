// The selected drawn objects of a surface with their grab handles, and the
// operations on them as a group: dragging with an outline, moving, resizing
// one control, aligning.
#pragma once

#include "diagram/core/DGObject.h"

#include <functional>
#include <unordered_set>

// A 5 x 5 pixel square at (X, Y), surface pixels; its size does not follow
// the zoom. Kind 0 is a bend point of a connector, 1 to 8 the places around
// a control (1 top left, 2 middle left, 3 bottom left, 4 top middle,
// 5 bottom middle, 6 top right, 7 middle right, 8 bottom right).
class TDGGrabHandle {
public:
    TDGGrabHandle(TDGPanel* diagram, TDGObject* owner, int kind) : Diagram(diagram), Owner(owner), Kind(kind) {}
    TDGPanel* Diagram = nullptr;
    TDGObject* Owner = nullptr;
    int Kind = 0;

    int X() const { return m_x; }
    int Y() const { return m_y; }
    void SetX(int x) { m_x = x; }
    void SetY(int y) { m_y = y; }
    TRect Bounds() const { return TRect{m_x, m_y, m_x + 5, m_y + 5}; }
    // Repaint of its client rectangle grown by 3.
    void Invalidate() const;
    void Paint(TCanvas& canvas, int offsetX, int offsetY) const;

private:
    int m_x = 0;
    int m_y = 0;
};

class TDGSelection {
public:
    explicit TDGSelection(TDGPanel* diagram) : Diagram(diagram) {}

    TDGPanel* Diagram = nullptr;
    TPoint DragStart;
    bool Dragging = false;
    int ResizeKind = 0;
    TPoint ResizeAnchor;
    TPoint DragOffset;
    std::function<void(TDGSelection*)> OnChange;

    // The selected objects in the order of selection.
    const std::vector<TDGObject*>& Items() const { return m_items; }
    // All handles, those of one object together, in the order of the items.
    std::vector<const TDGGrabHandle*> Handles() const;
    int Count() const { return int(m_items.size()); }

    void Add(TDGObject* object);
    void Remove(TDGObject* object);
    void Clear();
    // Empties the item list without deselecting one by one (no repaints).
    void Forget();
    void RemoveConnectors();
    bool Contains(const TDGObject* object) const { return m_set.count(object) != 0; }
    int CountControls() const;
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    void EndDrag();
    void DropAt(int x, int y);
    void MoveBy(int dx, int dy);
    void ResizeTo(int x, int y);
    int HandleAt(int x, int y) const;
    void Align(int horizontal, int vertical);
    void RefreshConnectors();
    void UpdateConnectorHandles(TDGConnector* connector);
    void Paint(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY) const;

private:
    struct THandles {
        TDGObject* Object = nullptr;
        std::vector<TDGGrabHandle> Handles;
    };
    void createHandles(THandles& entry);
    void placeControlHandles(const TDGControl* control, std::vector<TDGGrabHandle>& handles) const;
    THandles* entryOf(const TDGObject* object);
    TRect outlineRect(const TDGControl* control) const;   // surface pixels
    void invalidateOutlines() const;

    std::vector<TDGObject*> m_items;
    std::vector<THandles> m_handles;   // parallel to m_items
    std::unordered_set<const TDGObject*> m_set;
};
