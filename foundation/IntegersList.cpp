/*
 * Wraps a QList of int, with an index check in front of each access by position and one comparison
 * function behind the sort.
 */
#include "foundation/IntegersList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

int CompareIntegers(int a, int b)
{
    // Compares instead of subtracting, because a - b can overflow, as with INT_MIN and 1.
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

void TIntegersList::checkIndex(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

int TIntegersList::Add(int value)
{
    m_items.append(value);
    return int(m_items.size()) - 1;
}

int TIntegersList::GetItem(int index) const
{
    checkIndex(index);
    return m_items.at(index);
}

void TIntegersList::SetItem(int index, int value)
{
    checkIndex(index);
    m_items[index] = value;
}

void TIntegersList::Delete(int index)
{
    checkIndex(index);
    m_items.removeAt(index);
}

int TIntegersList::IndexOf(int value) const
{
    return int(m_items.indexOf(value));
}

void TIntegersList::Clear()
{
    // Overwrites the entries before dropping them; begin() detaches a shared QList, so other
    // copies keep their values.
    std::fill(m_items.begin(), m_items.end(), 0);
    m_items.clear();
}

void TIntegersList::Sort()
{
    std::sort(m_items.begin(), m_items.end(), [](int a, int b) { return CompareIntegers(a, b) < 0; });
}
