// A connector: an orthogonal line of bend points between two controls, with
// end symbols and captions, routed again whenever something changes.
#pragma once

#include "diagram/core/DGObject.h"

#include <cstdint>

struct TDGPoint {
    int X = 0;
    int Y = 0;
    bool IsEnd = false;
    // The segment arriving at this point from the previous one is horizontal.
    bool Horizontal = false;
};

// The direction in which the line leaves a control.
enum TDGSide : int { dsRight = 0, dsLeft = 1, dsBottom = 2, dsTop = 3 };
enum TDGRouting : int { drtAutoRouting = 0, drtLeftRight = 1, drtTopBottom = 2 };

// End symbol bits.
enum TDGSymbolBit : int {
    dsyNone = 1, dsyCrowsFoot = 2, dsyOpenCircle = 4, dsyBar = 8, dsyFilledCircle = 16, dsyDiamond = 32
};

class TDGConnector : public TDGObject {
public:
    explicit TDGConnector(TDGPanel* diagram);
    ~TDGConnector() override;

    bool IsConnector() const override { return true; }

    int CaptionStyle = 0;
    std::vector<TDGPoint> Points;
    int DragPrev = -1;    // indices into Points of the segment found by HitTestSegment
    int DragPoint = -1;
    TRect FromSymbolRect, ToSymbolRect;
    TRect StartCaptionRect, EndCaptionRect, MiddleCaptionRect;
    QString StartCaption, EndCaption, MiddleCaption;
    int Routing = drtAutoRouting;
    bool Hidden = false;
    TRect SymbolTextRect;
    int FromSymbols = 0;
    int ToSymbols = 0;
    int FromSide = 0;
    int ToSide = 0;
    int SegmentKind = 0;   // 0 none, 1 horizontal, 2 vertical
    int FromRelativeX = 5000, FromRelativeY = 5000, ToRelativeX = 5000, ToRelativeY = 5000;
    QString SymbolText;

    TDGControl* FromControl() const { return m_from; }
    TDGControl* ToControl() const { return m_to; }
    // Sets the end controls and keeps the controls' lists of attached connectors.
    void SetEnds(TDGControl* from, TDGControl* to);
    void SetFromControl(TDGControl* control) { SetEnds(control, m_to); }
    void SetToControl(TDGControl* control) { SetEnds(m_from, control); }

    virtual void PaintTexts(TCanvas& canvas, int offsetX, int offsetY, int zoom);
    virtual void PaintEndSymbols(TCanvas& canvas, int offsetX, int offsetY, int zoom);
    virtual void UpdateTextPositions();
    virtual void Paint(TCanvas& canvas, int offsetX, int offsetY, int zoom);
    virtual void PaintIfVisible(TCanvas& canvas, const TRect& clipRect, int offsetX, int offsetY, int zoom,
                                bool clipTest);

    void Invalidate() override;
    // The routing pipeline.
    void Changed() override;
    void WriteProperties(QString& text) const override;
    void ReadProperties(const QString& text) override;

    void SetCaptionStyle(int value);
    void SetHidden(bool value);
    void SetRouting(int value);
    void Straighten();
    void ResetLoop();
    // Moves every point by a distance in surface pixels.
    void ShiftPoints(int dx, int dy);
    bool HitTest(int x, int y) const;
    void HitTestSegment(int x, int y);
    void DragSegment(int x, int y);
    bool IntersectsRect(const TRect& rect, bool test) const;
    // The hit area in client pixels: line bands, symbols and captions.
    std::vector<TRect> GetRegion() const;
    int GetPointsLeft() const;
    int GetPointsTop() const;
    int GetPointsRight() const;
    int GetPointsBottom() const;
    int SideAt(const TDGControl* control) const { return control == m_from ? FromSide : ToSide; }
    bool StartsHorizontal() const { return Points.size() >= 4 && Points[1].Horizontal; }
    TPoint GetMidPoint() const;

    void PlaceFromSymbol();
    void PlaceToSymbol();
    void PlaceSymbolText();
    void PlaceStartCaption();
    void PlaceEndCaption();
    void PlaceMiddleCaption();

    int ObjectLeft() const override { return GetPointsLeft(); }
    int ObjectTop() const override { return GetPointsTop(); }
    int ObjectRight(bool withShadow) const override { return GetPointsRight() + (withShadow ? 4 : 0); }
    int ObjectBottom(bool withShadow) const override { return GetPointsBottom() + (withShadow ? 4 : 0); }

    // Creation order; the surface's connector list keeps it.
    std::uint64_t Sequence() const { return m_sequence; }

private:
    friend class TDGPanel;
    friend class TDGControl;
    void EnsurePoints();
    void SetOrientations(bool first);
    void ChooseOrientation();
    void ComputeEndPoints();
    void AdjustRoute();
    int SegmentLength(int a, int b) const;
    TRect SegmentBand(int i) const;   // diagram units, normalized
    // Calls Visit for each rectangle of the region (client pixels) until it returns true.
    template <class F>
    bool anyRegionRect(F visit) const;
    TRect PlaceCaption(int from, int to, int reference, const QString& text) const;
    void Detach(TDGControl* control);

    TDGControl* m_from = nullptr;
    TDGControl* m_to = nullptr;
    std::uint64_t m_sequence = 0;
};
