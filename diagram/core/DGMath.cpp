#include "diagram/core/DGMath.h"

#include "foundation/gfx/QtGfx.h"
#include "model/ModelPersistence.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>

#include <cmath>
#include <cstdint>
#include <memory>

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

namespace {
// One font's metrics on the fixed measuring device, with the widths of the
// texts it measured: a table's rows are measured again at every change of
// the table, and the same names and types recur from table to table.
struct dgmath_FontMetrics {
    explicit dgmath_FontMetrics(const QFont& font, QPaintDevice* device) : Metrics(font, device) {}
    QFontMetrics Metrics;
    QHash<QString, int> Widths;
};
} // namespace

TSize DGMeasureText(const TFont& font, const QString& text)
{
    static QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    static QHash<QString, std::shared_ptr<dgmath_FontMetrics>> cache;
    static TFont lastFont;
    static std::shared_ptr<dgmath_FontMetrics> last;
    if (!last || !(font.Name == lastFont.Name && font.Size == lastFont.Size && font.Style == lastFont.Style
                   && font.Pitch == lastFont.Pitch)) {
        const QString key = font.Name + QLatin1Char('/') + QString::number(font.Size) + QLatin1Char('/') +
                            QString::number(font.Style) + QLatin1Char('/') + QString::number(int(font.Pitch));
        auto it = cache.find(key);
        if (it == cache.end()) {
            if (cache.size() > 256)
                cache.clear();
            it = cache.insert(key, std::make_shared<dgmath_FontMetrics>(ToQFont(font), &scratch));
        }
        last = *it;
        lastFont = font;
    }
    dgmath_FontMetrics& m = *last;
    if (text.isEmpty())
        return TSize{0, m.Metrics.height()};
    auto width = m.Widths.constFind(text);
    if (width == m.Widths.constEnd()) {
        if (m.Widths.size() > 200000)
            m.Widths.clear();
        width = m.Widths.insert(text, m.Metrics.horizontalAdvance(text));
    }
    return TSize{*width, m.Metrics.height()};
}
