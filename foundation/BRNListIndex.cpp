/*
 * Maps texts to integers by sorting owned items and halving the range on each lookup. Sorting and
 * searching share one comparison, so the search can rely on the order the sort leaves. Items added
 * after a sort stay at the end until the next one, and a search may miss them.
 */
#include "foundation/BRNListIndex.h"

#include <utility>

namespace {
int listindex_compare(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}
} // namespace

TBRNListIndex::~TBRNListIndex()
{
    // A virtual call in a destructor runs this class's own Clear, not an override.
    Clear();
}

void TBRNListIndex::Add(int value, const QString& text)
{
    m_items.push_back(std::make_unique<TBRNListIndexItem>(value, text));
}

void TBRNListIndex::Sort()
{
    if (!m_items.empty())
        QuickSort(0, int(m_items.size()) - 1);
}

void TBRNListIndex::QuickSort(int low, int high)
{
    if (low < 0 || high >= int(m_items.size()))
        return;
    // Recurse into the smaller part and loop over the larger one, so that the
    // depth stays logarithmic on unlucky orders.
    while (low < high) {
        const QString pivot = m_items[size_t((low + high) / 2)]->Text;
        int i = low;
        int j = high;
        do {
            while (listindex_compare(m_items[size_t(i)]->Text, pivot) < 0)
                ++i;
            while (listindex_compare(m_items[size_t(j)]->Text, pivot) > 0)
                --j;
            // Equal positions are swapped too, so both indexes move past each other and the loop
            // ends.
            if (i <= j) {
                std::swap(m_items[size_t(i)], m_items[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            if (low < j)
                QuickSort(low, j);
            low = i;
        } else {
            if (i < high)
                QuickSort(i, high);
            high = j;
        }
    }
}

int TBRNListIndex::Find(const QString& text) const
{
    int lo = 0;
    int hi = int(m_items.size()) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // With A, C, E and the text E, mid is 1, then 2, where it matches. Among equal texts the
        // one that mid meets first wins.
        const int c = listindex_compare(m_items[size_t(mid)]->Text, text);
        if (c == 0)
            return m_items[size_t(mid)]->Value;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

void TBRNListIndex::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
}
