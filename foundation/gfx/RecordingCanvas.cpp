/*
 * Turns each drawing call into an entry at the end of Ops and paints nothing. The calls start from
 * make, which copies the pen, brush and font in force, and then fill in the fields their kind
 * uses. Ops is never emptied here, so entries of successive drawings add up in call order.
 */
#include "foundation/gfx/RecordingCanvas.h"

#include <QImage>

// The values are copied, so changing the canvas pen later leaves recorded entries as they were.
TCanvasOp TRecordingCanvas::make(TCanvasOpKind kind) const
{
    TCanvasOp op;
    op.Kind = kind;
    op.Pen = Pen;
    op.Brush = Brush;
    op.Font = Font;
    return op;
}

void TRecordingCanvas::Line(TPoint from, TPoint to)
{
    TCanvasOp op = make(TCanvasOpKind::Line);
    op.Points = {from, to};
    Ops.push_back(op);
}

void TRecordingCanvas::Polyline(const std::vector<TPoint>& points)
{
    // Three points give two Line entries, and fewer than two give none; a polyline has no kind of
    // its own.
    for (size_t i = 1; i < points.size(); ++i)
        Line(points[i - 1], points[i]);
}

void TRecordingCanvas::Polygon(const std::vector<TPoint>& points)
{
    TCanvasOp op = make(TCanvasOpKind::Polygon);
    op.Points = points;
    Ops.push_back(op);
}

void TRecordingCanvas::Rectangle(const TRect& rect)
{
    TCanvasOp op = make(TCanvasOpKind::Rectangle);
    op.Rect = rect;
    Ops.push_back(op);
}

void TRecordingCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    TCanvasOp op = make(TCanvasOpKind::RoundRect);
    op.Rect = rect;
    op.CornerWidth = cornerWidth;
    op.CornerHeight = cornerHeight;
    Ops.push_back(op);
}

void TRecordingCanvas::Ellipse(const TRect& rect)
{
    TCanvasOp op = make(TCanvasOpKind::Ellipse);
    op.Rect = rect;
    Ops.push_back(op);
}

void TRecordingCanvas::FillRect(const TRect& rect)
{
    TCanvasOp op = make(TCanvasOpKind::FillRect);
    op.Rect = rect;
    Ops.push_back(op);
}

void TRecordingCanvas::StretchDraw(const TRect& rect, const QImage& image)
{
    TCanvasOp op = make(TCanvasOpKind::Image);
    op.Rect = rect;
    // Only the size is kept, not the pixels.
    op.ImageSize = image.size();
    Ops.push_back(op);
}

void TRecordingCanvas::TextRect(const TRect& clip, int x, int y, const QString& text)
{
    TCanvasOp op = make(TCanvasOpKind::Text);
    // The clip is stored as passed in, even when it means no clipping.
    op.Rect = clip;
    op.Points = {TPoint{x, y}};
    op.Text = text;
    Ops.push_back(op);
}

void TRecordingCanvas::SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight)
{
    TCanvasOp op = make(TCanvasOpKind::ClipRoundRect);
    op.Rect = rect;
    op.CornerWidth = cornerWidth;
    op.CornerHeight = cornerHeight;
    Ops.push_back(op);
}

void TRecordingCanvas::ClearClip()
{
    // Clip calls are entries like the others: they neither shorten nor drop what is recorded after
    // them.
    Ops.push_back(make(TCanvasOpKind::ClearClip));
}

// Returns copies in call order, or an empty list when the kind was not recorded.
std::vector<TCanvasOp> TRecordingCanvas::OpsOf(TCanvasOpKind kind) const
{
    std::vector<TCanvasOp> res;
    for (const auto& op : Ops)
        if (op.Kind == kind)
            res.push_back(op);
    return res;
}
