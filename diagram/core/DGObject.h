// Everything drawn on a diagram surface: the common base TDGObject and the
// rectangular control TDGControl. Positions and sizes are diagram
// coordinates; "surface pixels" are these scaled by the zoom (DGScale).
#pragma once

#include "foundation/gfx/Canvas.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <set>
#include <vector>

class TBRNNamedObject;
class TDGPanel;
class TDGControl;
class TDGConnector;

// Cells touched by the drawing ("column,row"), sorted, no duplicates.
using TDGCellList = std::set<QString>;

class TDGObject {
public:
    using TNotify = std::function<void(TDGObject*)>;

    explicit TDGObject(TDGPanel* diagram);
    virtual ~TDGObject();
    TDGObject(const TDGObject&) = delete;
    TDGObject& operator=(const TDGObject&) = delete;

    TDGPanel* Diagram = nullptr;
    TPen Pen;            // change through SetPen to recompute
    TFont Font;          // change through SetFont to recompute
    bool Dimmed = false;
    int Notation = 0;    // 1: IDEF1X, no shadows
    bool Ready = true;   // false: Changed does not recompute
    QString TypeTag;
    bool LayoutPlaced = false;
    TNotify OnLoaded;
    TNotify OnDelete;

    TBRNNamedObject* ModelObject() const { return m_model; }
    void SetModelObject(TBRNNamedObject* object);

    virtual bool IsControl() const { return false; }
    virtual bool IsConnector() const { return false; }
    TDGControl* AsControl();
    TDGConnector* AsConnector();

    void SetPen(const TPen& pen);
    void SetFont(const TFont& font);
    virtual void PenChanged() { Changed(); }
    virtual void FontChanged() { Changed(); }
    // Hint or link text of what lies under a surface point (or belongs to
    // Part); "" when nothing.
    virtual QString GetLinkAt(int x, int y, TBRNNamedObject* part) { return QString(); }
    virtual void Invalidate() {}
    // Recomputes the object; the base queues it while the diagram is in an
    // update bracket.
    virtual void Changed();
    virtual void MouseMoveAt(int x, int y) {}
    virtual bool ClickAt(int x, int y) { return false; }
    virtual void MouseLeave() {}
    virtual void MouseEnter() {}
    virtual void AddCornerCells(TDGCellList& list, int cellWidth, int cellHeight) const {}
    virtual void WriteProperties(QString& text) const;
    virtual void ReadProperties(const QString& text) {}

    // The block element named by TypeTag holding the properties.
    QString SaveToText() const;
    // Fires OnDelete, leaves the selection, the hot object, the pending list
    // and the diagram's lists, and frees the object.
    void Delete();
    QString GetObjectID() const;
    void SetDimmed(bool value);
    int GetZoom() const;
    TColor GetDimLineColor() const;
    TColor GetDimFillColor() const;

    virtual int ObjectLeft() const { return 0; }
    virtual int ObjectTop() const { return 0; }
    virtual int ObjectRight(bool withShadow) const { return withShadow ? 4 : 0; }
    virtual int ObjectBottom(bool withShadow) const { return withShadow ? 4 : 0; }

private:
    friend class TDGPanel;
    TBRNNamedObject* m_model = nullptr;
    bool m_pending = false;
};

// Clears Ready for its lifetime and sets it again when it goes away, also
// when reading or setting up fails.
class TDGNotReady {
public:
    explicit TDGNotReady(TDGObject* object) : m_object(object) { m_object->Ready = false; }
    ~TDGNotReady() { m_object->Ready = true; }
    TDGNotReady(const TDGNotReady&) = delete;
    TDGNotReady& operator=(const TDGNotReady&) = delete;

private:
    TDGObject* m_object;
};

class TDGControl : public TDGObject {
public:
    explicit TDGControl(TDGPanel* diagram);
    ~TDGControl() override;

    bool IsControl() const override { return true; }

    TBrush Brush;          // change through SetBrush to repaint
    bool AutoSize = false;
    bool Background = false;
    int Rounded = 0;
    // Hot spots, one a line: "X1|Y1|X2|Y2|Target", relative to the top-left
    // corner, diagram units.
    QStringList Links;
    int HotLink = -1;
    bool Updating = false;
    int Left = 30;
    int Top = 30;
    int Width = 100;
    int Height = 100;
    int LayoutColumn = 0;
    int LayoutRow = 0;
    bool WidthSizable = true;
    bool HeightSizable = true;
    bool CanConnect = true;
    bool Shadow = true;
    bool Gradient = false;

    virtual void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) {}
    // Fills the shape (rounded or plain rectangle) with the canvas pen and brush.
    virtual void PaintBackground(TCanvas& canvas, const TRect& rect, int zoom);
    virtual void BrushChanged() { Invalidate(); }
    virtual void SetAutoSize(bool value);
    virtual void SetRounded(int value);
    virtual int GetRounded() const { return Rounded; }
    virtual void Paint(TCanvas& canvas, int offsetX, int offsetY, int zoom);
    virtual void PaintShadow(TCanvas& canvas, int offsetX, int offsetY, int zoom);
    virtual void PaintIfVisible(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, int zoom,
                                bool clipTest);
    // Moves by a distance in surface pixels, inside the drawing area, snapped.
    virtual void MoveBy(int dx, int dy);

    void Invalidate() override;
    void Changed() override;
    void MouseMoveAt(int x, int y) override;
    bool ClickAt(int x, int y) override;
    void MouseLeave() override;
    void AddCornerCells(TDGCellList& list, int cellWidth, int cellHeight) const override;
    void WriteProperties(QString& text) const override;
    void ReadProperties(const QString& text) override;

    void SetBrush(const TBrush& brush);
    int GetRight() const { return Left + Width; }
    int GetBottom() const { return Top + Height; }
    TPoint GetCenter() const { return TPoint{Left + Width / 2, Top + Height / 2}; }
    TRect GetBounds() const;
    TRect GetZoomedBounds() const;
    TRect GetClientBounds() const;
    void SetBounds(int left, int top, int width, int height);
    bool ContainsPoint(int x, int y) const;
    bool IsTransparent() const { return Brush.Style == bsClear; }
    void SetTransparent(bool value);
    void SetHotLink(int index);
    // Size of the text in the control's font, unscaled, no word wrap.
    TSize MeasureText(const QString& text, int alignment = 0) const;
    void RefreshConnectors();
    void GetConnectors(std::vector<TDGConnector*>& list) const;
    // The connectors attached to this control, in connector order.
    const std::vector<TDGConnector*>& AttachedConnectors() const { return m_attached; }
    bool IsNearRect(const TRect& rect, bool test) const;

    int ObjectLeft() const override { return Left; }
    int ObjectTop() const override { return Top; }
    int ObjectRight(bool withShadow) const override { return GetRight() + (withShadow ? 4 : 0); }
    int ObjectBottom(bool withShadow) const override { return GetBottom() + (withShadow ? 4 : 0); }

private:
    friend class TDGConnector;
    friend class TDGPanel;
    std::vector<TDGConnector*> m_attached;
};
