// A sorted index from texts to integers with binary search. Texts are ordered
// by plain code comparison (case-sensitive, no locale). Call Sort after the
// last Add and before Find.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class TBRNListIndexItem {
public:
    TBRNListIndexItem() = default;
    TBRNListIndexItem(int value, const QString& text) : Value(value), Text(text) {}
    int Value = 0;
    QString Text;
};

class TBRNListIndex {
public:
    TBRNListIndex() = default;
    virtual ~TBRNListIndex();
    TBRNListIndex(const TBRNListIndex&) = delete;
    TBRNListIndex& operator=(const TBRNListIndex&) = delete;

    // Appends a new item; the index is not kept sorted.
    void Add(int value, const QString& text);
    void Sort();
    // Sorts the items from Low to High (0-based, inclusive) by Text.
    void QuickSort(int low, int high);
    // The Value of an item whose Text equals Text exactly; -1 when absent.
    int Find(const QString& text) const;
    // Frees every item, from the last to the first.
    virtual void Clear();

    int Count() const { return int(m_items.size()); }
    const TBRNListIndexItem& Item(int index) const { return *m_items.at(size_t(index)); }

private:
    std::vector<std::unique_ptr<TBRNListIndexItem>> m_items;
};
