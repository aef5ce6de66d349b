// A list of integers.
#pragma once

#include <QList>

// 0 when equal, -1 when the first is smaller, 1 otherwise.
int CompareIntegers(int a, int b);

class TIntegersList {
public:
    TIntegersList() = default;
    virtual ~TIntegersList() = default;

    // Appends Value and returns its index.
    int Add(int value);
    // Index out of range throws std::out_of_range.
    int GetItem(int index) const;
    void SetItem(int index, int value);
    void Delete(int index);
    // Index of the first entry equal to Value; -1 when absent.
    int IndexOf(int value) const;
    int Count() const { return int(m_items.size()); }
    virtual void Clear();
    // Ascending by CompareIntegers.
    virtual void Sort();

    int operator[](int index) const { return GetItem(index); }

private:
    void checkIndex(int index) const;
    QList<int> m_items;
};
