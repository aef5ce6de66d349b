#include "foundation/gfx/Canvas.h"

#include "foundation/gfx/QtGfx.h"

#include <QFontMetrics>
#include <QImage>

#include <optional>
#include <utility>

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
    // Text is mostly measured in one font many times over: keep its metrics.
    thread_local std::optional<std::pair<TFont, QFontMetrics>> last;
    if (!last || !(last->first == font))
        last.emplace(font, QFontMetrics(ToQFont(font), &scratch));
    const QFontMetrics& fm = last->second;
    return TSize{fm.horizontalAdvance(text), fm.height()};
}
