// A stable sort of items by a 32-bit key in up to four passes of a byte each
// after one that counts them all: linear in the number of items, and every
// pass reads the items in order.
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
    // The counts of all four bytes are taken in one pass; a byte that every
    // item shares needs no pass of its own.
    size_t counts[4][256] = {};
    for (const T& item : items) {
        const std::uint32_t k = std::uint32_t(key(item));
        ++counts[0][k & 0xFF];
        ++counts[1][(k >> 8) & 0xFF];
        ++counts[2][(k >> 16) & 0xFF];
        ++counts[3][k >> 24];
    }
    std::vector<T> other;
    for (int pass = 0; pass < 4; ++pass) {
        const size_t* count = counts[pass];
        if (std::find(count, count + 256, items.size()) != count + 256)
            continue;
        if (other.empty())
            other.resize(items.size());
        size_t start[256];
        size_t sum = 0;
        for (int i = 0; i < 256; ++i) {
            start[i] = sum;
            sum += count[i];
        }
        const int shift = pass * 8;
        for (T& item : items)
            other[start[(std::uint32_t(key(item)) >> shift) & 0xFF]++] = std::move(item);
        items.swap(other);
    }
}
