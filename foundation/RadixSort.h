// A stable sort of items by a 32-bit key in four passes of a byte each:
// linear in the number of items, and every pass reads the items in order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// Sorts `items` by key(item) (an unsigned 32-bit value), keeping items of
// equal keys in their order. Small lists are sorted by comparison.
template <typename T, typename KeyOf>
void RadixSortStable32(std::vector<T>& items, KeyOf key)
{
    if (items.size() < 256) {
        std::stable_sort(items.begin(), items.end(),
                         [&key](const T& a, const T& b) { return key(a) < key(b); });
        return;
    }
    std::vector<T> other(items.size());
    for (int shift = 0; shift < 32; shift += 8) {
        size_t start[257] = {};
        for (const T& item : items)
            ++start[((std::uint32_t(key(item)) >> shift) & 0xFF) + 1];
        for (int i = 1; i < 257; ++i)
            start[i] += start[i - 1];
        for (T& item : items)
            other[start[(std::uint32_t(key(item)) >> shift) & 0xFF]++] = std::move(item);
        items.swap(other);
    }
}
