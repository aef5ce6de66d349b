#include "foundation/gfx/Canvas.h"

#include "foundation/gfx/QtGfx.h"

#include <QFontMetrics>
#include <QImage>

TCanvas::~TCanvas() = default;

void TCanvas::LineTo(int x, int y)
{
    const TPoint to{x, y};
    Line(PenPos, to);
    PenPos = to;
}

TSize TCanvas::TextExtent(const QString& text)
{
    return GfxMeasureText(Font, text);
}

TSize GfxMeasureText(const TFont& font, const QString& text)
{
    static QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetrics fm(ToQFont(font), &scratch);
    return TSize{fm.horizontalAdvance(text), fm.height()};
}
