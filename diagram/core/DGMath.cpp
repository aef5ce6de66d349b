#include "diagram/core/DGMath.h"

#include "foundation/gfx/QtGfx.h"
#include "model/ModelPersistence.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>

#include <cmath>
#include <cstdint>

int DGMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    if (b == c)
        return a;   // zoom 100: nothing to scale
    const std::int64_t n = std::int64_t(a) * b;
    const std::int64_t an = n < 0 ? -n : n;
    const std::int64_t ac = c < 0 ? -std::int64_t(c) : std::int64_t(c);
    const std::int64_t q = (2 * an + ac) / (2 * ac);
    return int(((n < 0) != (c < 0)) ? -q : q);
}

int DGRound(double value)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(value));
}

int DGStrToInt(const QString& text)
{
    return ModelStrToInt(text);
}

TSize DGMeasureText(const TFont& font, const QString& text)
{
    static QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    static QHash<QString, QFontMetrics> cache;
    const QString key = font.Name + QLatin1Char('/') + QString::number(font.Size) + QLatin1Char('/') +
                        QString::number(font.Style) + QLatin1Char('/') + QString::number(int(font.Pitch));
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, QFontMetrics(ToQFont(font), &scratch));
    }
    return TSize{text.isEmpty() ? 0 : it->horizontalAdvance(text), it->height()};
}
