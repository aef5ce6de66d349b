// Enhanced metafiles of our own: a canvas that writes every drawing call as
// metafile records (pens, brushes and fonts as created objects, colours
// resolved, text with its character advances), and a reader that turns the
// records back into drawing calls.
#pragma once

#include "foundation/gfx/RecordingCanvas.h"

#include <QByteArray>
#include <QImage>

#include <stdexcept>

class EEmfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TEmfCanvas : public TCanvas {
public:
    // The picture's frame in pixels at 96 dots per inch.
    TEmfCanvas(int width, int height);
    ~TEmfCanvas() override;

    void Polyline(const std::vector<TPoint>& points) override;
    void Polygon(const std::vector<TPoint>& points) override;
    void Rectangle(const TRect& rect) override;
    void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void Ellipse(const TRect& rect) override;
    void FillRect(const TRect& rect) override;
    void StretchDraw(const TRect& rect, const QImage& image) override;
    void TextRect(const TRect& clip, int x, int y, const QString& text) override;
    // Rounded clip corners are kept as the bounding rectangle.
    void SetClipRoundRect(const TRect& rect, int cornerWidth, int cornerHeight) override;
    void ClearClip() override;

    // The whole metafile: header, records, end record.
    QByteArray Finish();

protected:
    void Line(TPoint from, TPoint to) override;

private:
    void record(quint32 type, const QByteArray& body);
    int replaceObject(int current, int first, quint32 createType, const QByteArray& body);
    void usePen(bool on);
    void useBrush(bool on);
    void useFont();
    void grow(const TRect& r);
    int m_width;
    int m_height;
    QByteArray m_records;
    quint32 m_count = 0;
    TRect m_bounds{0, 0, 0, 0};
    bool m_any = false;
    // Selected objects (handles 1..6: two slots each for pen, brush, font).
    int m_penSlot = 0, m_brushSlot = 0, m_fontSlot = 0;
    TPen m_pen;
    TBrush m_brush;
    TFont m_font;
    bool m_nullPen = false, m_nullBrush = false;
    int m_bkMode = 0;
    TColor m_textColor = -1, m_bkColor = -1;
};

// The drawing calls of a metafile written by TEmfCanvas: pens, brushes and
// fonts as selected when each call was made (colours as RGB values, font
// sizes in points). Raises EEmfError for data that is not such a metafile.
struct TEmfPicture {
    int Width = 0;
    int Height = 0;
    std::vector<TCanvasOp> Ops;
    // The pictures of the image calls, in their order.
    std::vector<QImage> Images;
};
TEmfPicture ReadEmf(const QByteArray& data);
// Makes the drawing calls of a metafile on a canvas.
void PlayEmf(const TEmfPicture& picture, TCanvas& canvas);
