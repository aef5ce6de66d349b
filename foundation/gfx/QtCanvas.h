// The canvas painting with QPainter (on a widget, an image, a printer).
#pragma once

#include "foundation/gfx/Canvas.h"

#include <memory>
#include <optional>

class QFont;
class QFontMetrics;
class QPainter;
class QPaintDevice;

class TQtCanvas : public TCanvas {
public:
    // Paints with the caller's painter, which must outlive the canvas.
    explicit TQtCanvas(QPainter& painter);
    // Opens its own painter on the device (closed with the canvas).
    explicit TQtCanvas(QPaintDevice* device);
    ~TQtCanvas() override;

    QPainter& Painter() { return *m_painter; }

    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void Ellipse(const TRect& rect) override;
    void FillRect(const TRect& rect) override;
    void StretchDraw(const TRect& rect, const QImage& image) override;
    void TextRect(const TRect& clip, int x, int y, const QString& text) override;
    TSize TextExtent(const QString& text) override;
    void SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void ClearClip() override;

protected:
    void Line(TPoint from, TPoint to) override;

private:
    void applyPenAndBrush(bool withBrush);
    // The Qt font of Font and its metrics on the device, made again only
    // when Font changed since the last text call.
    const QFont& currentFont();
    std::optional<TFont> m_fontOf;
    std::unique_ptr<QFont> m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
    std::unique_ptr<QPainter> m_own;
    QPainter* m_painter = nullptr;
};
