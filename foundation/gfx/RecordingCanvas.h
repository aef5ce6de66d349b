// A canvas that records every drawing call with the pen, brush and font in
// force, for tests. Text is measured like on an offscreen image.
#pragma once

#include "foundation/gfx/Canvas.h"

#include <QSize>

#include <vector>

enum class TCanvasOpKind { Line, Polygon, Rectangle, RoundRect, Ellipse, FillRect, Image, Text, ClipRoundRect, ClearClip };

struct TCanvasOp {
    TCanvasOpKind Kind = TCanvasOpKind::Line;
    std::vector<TPoint> Points;   // Line: from, to; Polygon: its corners; Text: its top-left corner
    TRect Rect;                   // rectangle shapes and images; Text: the clip rectangle
    QSize ImageSize;              // Image: the size of the image drawn
    int CornerWidth = 0;
    int CornerHeight = 0;
    QString Text;
    TPen Pen;
    TBrush Brush;
    TFont Font;
};

class TRecordingCanvas : public TCanvas {
public:
    std::vector<TCanvasOp> Ops;

    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void Ellipse(const TRect& rect) override;
    void FillRect(const TRect& rect) override;
    void StretchDraw(const TRect& rect, const QImage& image) override;
    void TextRect(const TRect& clip, int x, int y, const QString& text) override;
    void SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void ClearClip() override;

    // The recorded calls of one kind.
    std::vector<TCanvasOp> OpsOf(TCanvasOpKind kind) const;

protected:
    void Line(TPoint from, TPoint to) override;

private:
    TCanvasOp make(TCanvasOpKind kind) const;
};
