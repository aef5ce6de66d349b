// The drawing surface every painting routine works on: a current pen, brush
// and font (value records), a pen position, and the few drawing calls the
// program needs. Coordinates are device pixels; Right and Bottom of a
// rectangle lie just outside the area drawn, and a line leaves out its last
// pixel. Backends: TQtCanvas paints with QPainter, TRecordingCanvas records
// the calls for tests.
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QString>

#include <vector>

class QImage;

class TCanvas {
public:
    virtual ~TCanvas();

    TFont Font;
    TPen Pen;
    TBrush Brush;
    TPoint PenPos;

    void MoveTo(int x, int y) { PenPos = TPoint{x, y}; }
    // A line from the pen position to (x, y), the end pixel left out.
    void LineTo(int x, int y);
    virtual void Polyline(const std::vector<TPoint>& points) = 0;
    virtual void Polygon(const std::vector<TPoint>& points) = 0;
    virtual void Rectangle(const TRect& rect) = 0;
    virtual void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) = 0;
    virtual void Ellipse(const TRect& rect) = 0;
    // Fills the rectangle with the brush, no outline.
    virtual void FillRect(const TRect& rect) = 0;
    // The image stretched over the rectangle.
    virtual void StretchDraw(const TRect& rect, const QImage& image) = 0;

    // Text with its top-left corner at (x, y), in the font; the background of
    // the text is filled with the brush unless the brush is clear.
    void TextOut(int x, int y, const QString& text) { TextRect(TRect{x, y, kTextNoClip, kTextNoClip}, x, y, text); }
    // The same, clipped to Clip.
    virtual void TextRect(const TRect& clip, int x, int y, const QString& text) = 0;
    // Width of the text and height of a line in the current font; "&" is an
    // ordinary character.
    virtual TSize TextExtent(const QString& text);
    int TextWidth(const QString& text) { return TextExtent(text).cx; }
    int TextHeight(const QString& text) { return TextExtent(text).cy; }

    // Drawing is clipped to the rounded rectangle until ClearClip.
    virtual void SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) = 0;
    virtual void ClearClip() = 0;

    static constexpr int kTextNoClip = 1 << 29;

protected:
    virtual void Line(TPoint from, TPoint to) = 0;
};

// Saves the canvas pen, brush and font and puts them back when it goes away,
// also when drawing fails.
class TCanvasSaver {
public:
    explicit TCanvasSaver(TCanvas& canvas)
        : m_canvas(canvas), m_pen(canvas.Pen), m_brush(canvas.Brush), m_font(canvas.Font) {}
    ~TCanvasSaver()
    {
        m_canvas.Pen = m_pen;
        m_canvas.Brush = m_brush;
        m_canvas.Font = m_font;
    }
    TCanvasSaver(const TCanvasSaver&) = delete;
    TCanvasSaver& operator=(const TCanvasSaver&) = delete;

private:
    TCanvas& m_canvas;
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
};

// Measures text in a font on a scratch surface (the resolution of an
// offscreen image): width of the text, height of a line.
TSize GfxMeasureText(const TFont& font, const QString& text);
