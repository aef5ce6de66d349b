// Routines on lists of object references (QList<T*>, std::vector<T*> ...).
#pragma once

#include <algorithm>

// Appends each reference of Source, in order, to Dest; without
// AllowDuplicates a reference that Dest already holds is skipped.
template <class List>
void AddListItems(List& dest, const List& source, bool allowDuplicates)
{
    const List items = source; // Source may be Dest itself
    for (const auto& item : items)
        if (allowDuplicates || std::find(dest.begin(), dest.end(), item) == dest.end())
            dest.push_back(item);
}

// Empties Dest, then appends every reference of Source in order.
template <class List>
void CopyList(const List& source, List& dest)
{
    if (&source == &dest)
        return;
    dest.clear();
    for (const auto& item : source)
        dest.push_back(item);
}

// Frees the objects of an owning list, from the last entry to the first,
// removing each entry before its object is freed; leaves the list empty.
template <class List>
void FreeListObjects(List& list)
{
    while (!list.empty()) {
        auto* object = list.back();
        list.pop_back();
        delete object;
    }
}
