/*
 * Compares RadixSortStable32 with std::stable_sort on generated keys. Each item pairs a 32-bit key
 * with its starting position, and both sorts look at the key alone.
 */
#include "foundation/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace {

// Sorted as a stable comparison sort sorts them, whichever bytes the keys
// share (passes skipped) and however many keys are equal.
TEST(RadixSort, SortsAsStableSort)
{
    // The fixed seed gives the same keys in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // A key is (random & Mask) | Fixed. Mask 0xFF with Fixed 0x12345600 gives 0x12345600 to
    // 0x123456FF: three bytes shared, one varying.
    const struct {
        const char* What;
        std::uint32_t Mask;
        std::uint32_t Fixed;
    } cases[] = {
        {"random", 0xFFFFFFFFu, 0},
        {"few distinct", 0x00000003u, 0},
        {"low byte only", 0x000000FFu, 0x12345600u},
        {"high byte only", 0xFF000000u, 0},
        {"middle bytes", 0x00FFFF00u, 0x80000001u},
        {"all equal", 0, 0xDEADBEEFu},
    };
    for (const auto& c : cases)
        for (const size_t n : {size_t(10), size_t(300), size_t(5000)}) {
            // The position makes equal keys distinguishable, so the comparison also fails if two
            // of them changed places.
            std::vector<std::pair<std::uint32_t, int>> items;
            for (size_t i = 0; i < n; ++i)
                items.emplace_back((std::uint32_t(random()) & c.Mask) | c.Fixed, int(i));
            auto expected = items;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            RadixSortStable32(items, [](const auto& item) { return item.first; });
            EXPECT_EQ(items, expected) << c.What << " " << n;
        }
}

} // namespace
