#include "diagram/core/DGMath.h"

#include "model/ModelPersistence.h"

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
