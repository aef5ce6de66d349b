// The diagram surface as data: the controls in drawing order and the
// connectors, zoom and scroll offset, grid and page lines, the update
// bracket, painting onto any canvas, hit tests, look-ups by ID, selection and
// highlighting. A window shows it through TDGHost.
#pragma once

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGHost.h"
#include "diagram/core/DGObject.h"
#include "diagram/core/DGSelection.h"

#include <QHash>

#include <memory>

class TDGPanel {
public:
    TDGPanel();
    virtual ~TDGPanel();
    TDGPanel(const TDGPanel&) = delete;
    TDGPanel& operator=(const TDGPanel&) = delete;

    // Events (unassigned ones are skipped).
    std::function<void(TDGPanel*, int phase)> OnPan;
    std::function<void(TDGPanel*)> OnAfterPaint;
    std::function<void(TDGObject*)> OnObjectLoaded;
    std::function<void(TDGSelection*)> OnSelectionChange;
    std::function<void(TDGPanel*)> OnConnectModeChange;
    std::function<void(TDGSelection*)> OnBeforeMove;
    std::function<void(TDGConnector*)> OnConnectorPress;
    std::function<void(TDGConnector*)> OnConnectorRelease;
    std::function<void(TDGPanel*)> OnConnect;
    std::function<void(TDGPanel*)> OnInsertClick;
    std::function<void(TDGObject*)> OnRightClick;
    std::function<void(TDGObject*)> OnObjectDblClick;
    std::function<void(TDGObject*)> OnObjectPress;
    std::function<void(TDGObject*)> OnObjectSelect;
    std::function<void(TDGObject*)> OnObjectDelete;
    std::function<void(TDGPanel*)> OnScroll;
    std::function<void(const QString&)> OnLinkClick;
    std::function<void(TDGPanel*, TDGObject*, const QString&)> OnObjectHint;

    bool InUpdate = false;
    bool Highlighting = false;
    TDGObject* HotObject = nullptr;
    // The hint of the hot object (UpdateHint): its text ("" for none), how
    // long it stays on screen (ms) and whether hints are shown. The window
    // shows it as its tooltip.
    QString HintText;
    int HintHidePause = 0;
    bool ShowHints = false;
    int PageWidth = 900;
    int PageHeight = 1000;
    int DiagramWidth = 0;
    int DiagramHeight = 0;
    int PaperOrientation = 0;
    int PaperSize = 4;
    int CustomPaperWidth = 0;
    int CustomPaperHeight = 0;
    int ScrollX = 0;
    int ScrollY = 0;
    bool SnapGrid = true;
    bool ShowGrid = true;
    bool ShowPageBreaks = true;
    bool ParentBackground = false;
    TColor GridColor = 0;
    QString DiagramID;
    int HighlightMode = 0;
    TDGSelection Selection;
    // Where the last button press on the surface was (surface pixels); set
    // by the window.
    TPoint PressPoint;

    // The window; nullptr for a surface that is only painted on demand.
    TDGHost* Host() const { return m_host; }
    void SetHost(TDGHost* host);
    // The size of the window's client area (pixels).
    void SetClientSize(int width, int height);
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }

    // Objects.
    int ControlCount() const { return int(m_controls.size()); }
    int ConnectorCount() const { return int(m_connectors.size()); }
    TDGControl* GetControl(int index) const { return m_controls[size_t(index)].get(); }
    TDGConnector* GetConnector(int index) const { return m_connectors[size_t(index)].get(); }
    // Creates an object of class T on this surface with its events routed.
    template <class T>
    T* CreateObject()
    {
        T* object = new T(this);
        wireObject(object);
        return object;
    }
    void GetControls(std::vector<TDGControl*>& list) const;
    void GetAllObjects(std::vector<TDGObject*>& list) const;
    void GetObjects(std::vector<TBRNNamedObject*>& list) const;
    // The first control, else the first connector, whose model object has
    // the ID; nullptr when none.
    TDGObject* FindObjectByID(const QString& id);
    bool ContainsObject(const QString& id) { return FindObjectByID(id) != nullptr; }
    // To be called when the ID of a shown model object changes.
    void ObjectIDsChanged() { m_indexDirty = true; }
    void GetAttachedConnectors(const TDGControl* control, std::vector<TDGConnector*>& list) const;
    void GetConnectorsOnSide(const TDGControl* control, int side, std::vector<TDGConnector*>& list) const;
    void CollectConnectedControls(const TDGControl* control, int depth, std::vector<TDGControl*>& result,
                                  const std::vector<TDGControl*>& allowed) const;
    // Hit tests in surface pixels: controls, then visible connectors, then
    // background controls, topmost first.
    TDGObject* ObjectAt(int x, int y) const;
    TDGConnector* ConnectorAt(int x, int y) const;
    // To be called whenever where an object lies may have changed (bounds,
    // points, order, zoom): the hit index is rebuilt on the next hit test.
    void GeometryChanged() { ++m_geometry; }
    void CenterControlBetween(TDGControl* control, const TDGControl* a, const TDGControl* b);
    // Moves a control to the end (front) or the start (back) of the drawing order.
    void MoveControlInOrder(TDGControl* control, bool toFront);
    // Moves a control to a place in the drawing order (the others keep their
    // order); an index past the end puts it in front.
    void PlaceControlInOrder(TDGControl* control, int index);

    // Update bracket.
    void BeginUpdate();
    void EndUpdate();
    void QueuePending(TDGObject* object);

    // Zoom, drawing area and scrolling.
    int Zoom() const { return m_zoom; }
    void SetZoom(int value);
    void SetDiagramWidth(int value);
    void SetDiagramHeight(int value);
    void UpdateScrollRanges();
    void UpdateScrollOffset();
    int HorizontalRange() const { return m_hRange; }
    int VerticalRange() const { return m_vRange; }
    int ScrollIncrement() const { return m_increment; }
    // Sets the scroll bar positions (kept within their ranges), then the offset.
    void SetScrollPosition(int x, int y);
    // A scroll message of the window: Code 5 tracks the thumb to Position.
    void HorizontalScroll(int code, int position);
    void VerticalScroll(int code, int position);
    void ScrollToObject(const TDGObject* object);
    void CenterOn(int x, int y);
    bool IsObjectInView(const TDGObject* object) const;
    TPoint GetViewCenter() const;
    // Whether the surface is painting (its canvas is locked).
    bool IsPainting() const { return m_paintLock > 0; }

    // Grid, paper and colours.
    int GridSize() const { return m_gridSize; }
    void SetGridSize(int value);
    void SetShowGrid(bool value);
    void SetShowPageBreaks(bool value);
    void SetPageWidth(int value);
    void SetPageHeight(int value);
    void SetPaperOrientation(int value);
    void SetPaperSize(int value);
    void SetSnapToGrid(bool value) { SnapGrid = value; }
    // The grid step in surface pixels; 0 when it scales to nothing (no grid
    // and no snapping then).
    int ScaledGridSize() const;
    void SnapToGrid(int& x, int& y) const;
    void SnapRect(TRect& rect) const;
    TColor BackgroundColor() const { return m_background; }
    void SetBackgroundColor(TColor color);
    TColor GetBackgroundColor() const;
    // Page width and height in diagram units for the paper settings.
    TSize PageSizeInUnits() const;

    // Painting. PaintWindow paints the client rectangle R onto a canvas whose
    // origin is the client's top-left corner.
    void PaintWindow(TCanvas& canvas, const TRect& r);
    void PaintAll(TCanvas& canvas, const TRect& clipRect, int x, int y);
    void PaintGrid(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY);
    void PaintPageBreaks(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY);
    void PaintObjects(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, bool clipTest, bool shadows,
                      bool selectedOnly, bool includeBackground, int zoom);
    // Asks the window to repaint the client rectangle / everything.
    void InvalidateClientRect(const TRect& rect);
    void Repaint();
    // Text size in a font on the fixed measuring device: width of the text,
    // height of "W".
    TSize GetTextExtent(const TFont& font, const QString& text) const;

    // Selection, highlight and related objects.
    void SelectObject(TDGObject* object, bool notify);
    void SelectAndShow(TDGObject* object);
    void SelectObjectByID(const QString& id);
    void SelectUndimmedControls();
    void GetSelectedObjects(std::vector<TDGObject*>& list) const;
    void GetSelectedModelObjects(std::vector<TBRNNamedObject*>& list, bool excludeConnections) const;
    void Highlight(const std::vector<TDGObject*>& list);
    void ClearHighlight();
    // Criteria 5 (selected controls) and 7 (drawn objects of model objects)
    // are answered here; the others through the model's related objects.
    void CollectObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                        const std::vector<TBRNNamedObject*>& modelObjects, std::vector<TDGObject*>& result);
    void SelectObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                       const std::vector<TBRNNamedObject*>& modelObjects, bool clearFirst);
    void HighlightObjects(int criterion, const QString& filterText, int filterOptions, const QString& label,
                          const std::vector<TBRNNamedObject*>& modelObjects, bool selectedOnlyResult, bool selectToo);

    // Extents of the used area.
    int GetObjectsLeft(bool selectedOnly) const;
    int GetObjectsTop(bool selectedOnly) const;
    int GetObjectsRight(bool selectedOnly, bool withShadow) const;
    int GetObjectsBottom(bool selectedOnly, bool withShadow) const;
    int GetObjectsWidth(bool selectedOnly, bool withShadow) const
    {
        return GetObjectsRight(selectedOnly, withShadow) - GetObjectsLeft(selectedOnly);
    }
    int GetObjectsHeight(bool selectedOnly, bool withShadow) const
    {
        return GetObjectsBottom(selectedOnly, withShadow) - GetObjectsTop(selectedOnly);
    }
    void GetUsedCells(TDGCellList& list, int cellWidth, int cellHeight, bool selectedOnly) const;

    // Connector ends and bends.
    static int FindFreePosition(std::vector<int> positions);
    void DistributeConnectorEnd(TDGConnector* connector, const TDGControl* control, int side);
    void DistributeConnectorEnds(TDGConnector* connector);
    void SpreadConnectorsOnSide(const TDGControl* control, int side);
    void SpreadConnectorsOnSides(const TDGControl* control);
    static int FindFreeBendPosition(const TDGConnector* connector, std::vector<int> positions);
    void SeparateBend(TDGConnector* connector);
    void SeparateBends(const std::vector<TDGConnector*>& list);

    // The hint of an object under the pointer; "" here (a diagram of the
    // model builds it from the object's model properties).
    virtual QString BuildObjectHint(const TDGObject* object) const;
    // The hint of HotObject built again (the pointer found a new hot object):
    // a hint stays 1000 ms per line plus 3000 ms; no text turns hints off.
    void UpdateHint();
    void ClearHint();

    // Frees every object (no OnDelete) and empties the lists.
    void ClearObjects();
    // Deletes every control and connector, last first (OnDelete fires).
    virtual void Release();

private:
    friend class TDGObject;
    friend class TDGControl;
    friend class TDGConnector;
    void wireObject(TDGObject* object);
    // Stores a changed value and repaints when Repaint says so.
    template <class T>
    void setAndRepaint(T& field, T value, bool repaint)
    {
        if (field == value)
            return;
        field = value;
        if (repaint)
            Repaint();
    }
    void removeObject(TDGObject* object);
    // Takes a leaving object out of the look-up by ID.
    void forgetIndexed(const TDGObject* object);
    // Keeps the look-up by ID when an object gets its model object.
    void modelObjectSet(TDGObject* object, TBRNNamedObject* old);
    void rebuildIndex();
    int objectsExtent(bool selectedOnly, bool horizontal, bool maximum, bool withShadow) const;

    // Hit index: a grid of square cells over surface pixels; each cell lists,
    // in drawing order, the controls and connectors whose hit area touches it.
    struct THitGrid {
        std::uint64_t Geometry = ~std::uint64_t(0);
        size_t ControlCount = 0;
        size_t ConnectorCount = 0;
        int Left = 0;
        int Top = 0;
        int Cell = 1;
        int Columns = 0;
        int Rows = 0;
        std::vector<std::vector<int>> Controls;
        std::vector<std::vector<int>> Connectors;
        // The cell holding a surface point; -1 outside the grid.
        int CellAt(int x, int y) const;
    };
    // The hit index, or nullptr while a plain walk is cheaper: after a change
    // the index is rebuilt only once enough hit tests asked for it (a drag
    // that changes geometry between hit tests walks, as it would without
    // the index).
    const THitGrid* hitGrid() const;
    std::uint64_t m_geometry = 0;
    mutable THitGrid m_hit;
    mutable std::uint64_t m_staleGeometry = ~std::uint64_t(0);
    mutable int m_staleQueries = 0;

    TDGHost* m_host = nullptr;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_zoom = 100;
    int m_gridSize = 8;
    TColor m_background = 15391681;
    int m_hRange = 4000;
    int m_vRange = 4000;
    int m_increment = 10;
    int m_hPos = 0;
    int m_vPos = 0;
    int m_lastTrackX = -1;
    int m_lastTrackY = -1;
    int m_paintLock = 0;
    std::uint64_t m_nextSequence = 1;
    std::vector<std::unique_ptr<TDGControl>> m_controls;
    std::vector<std::unique_ptr<TDGConnector>> m_connectors;
    std::vector<TDGObject*> m_pending;
    bool m_indexDirty = true;
    QHash<QString, TDGControl*> m_controlByID;
    QHash<QString, TDGConnector*> m_connectorByID;
    mutable QHash<QString, int> m_wHeightCache;
};

// Controls that move as a group; owns nothing.
class TDGControlsList {
public:
    explicit TDGControlsList(TDGPanel* diagram) : Diagram(diagram) {}
    TDGPanel* Diagram = nullptr;
    std::vector<TDGControl*> Items;

    int GetLeft() const;
    int GetTop() const;
    int GetRight() const;
    int GetBottom() const;
    int GetWidth() const { return GetRight() - GetLeft(); }
    int GetHeight() const { return GetBottom() - GetTop(); }
    void MoveTo(int x, int y) { MoveBy(x - GetLeft(), y - GetTop()); }
    // Surface pixels.
    void MoveBy(int dx, int dy);
};
