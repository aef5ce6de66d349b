/*
 * Checks the small list helpers: a text-to-text mapping with forward and reverse lookup, an
 * integer list, a text index searched by bisection, and template routines that copy or free
 * pointer lists. Each test builds its own containers, so none depends on another having run.
 * Within a test the order matters, since later expectations rely on the entries left by earlier
 * adds, deletes and sorts.
 */
#include <gtest/gtest.h>

#include "foundation/BRNListIndex.h"
#include "foundation/BRNStringMappingList.h"
#include "foundation/IntegersList.h"
#include "foundation/ListRoutines.h"
#include "tests/support/TestSupport.h"

#include <QList>

#include <stdexcept>
#include <vector>

namespace {

TEST(StringMappingList, LookupsTakeTheLastEntry)
{
    TBRNStringMappingList m;
    m.Add("a", "1");
    m.Add("a", "2");
    m.Add("b", "2");
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.Lookup("a"), QString("2"));
    EXPECT_EQ(m.LookupText("A"), QString("2"));
    EXPECT_EQ(m.Lookup("A"), QString());
    EXPECT_EQ(m.Lookup("zz"), QString());
    // Both "a" and "b" map to "2", and the later entry wins here as it does in forward lookups.
    EXPECT_EQ(m.ReverseLookup("2"), QString("b"));
    EXPECT_EQ(m.ReverseLookup("1"), QString("a"));
    EXPECT_EQ(m.ReverseLookup("x"), QString());

    // Deletes by position: index 2 is the "b" entry, so the reverse lookup of "2" falls back to
    // the second "a".
    m.Delete(2);
    EXPECT_EQ(m.ReverseLookup("2"), QString("a"));
    m.Delete(7); // nothing there
    EXPECT_EQ(m.GetCount(), 2);

    TBRNStringMappingList copy;
    copy.Add("old", "old");
    copy.Assign(m);
    EXPECT_EQ(copy.FromTexts(), QStringList({"a", "a"}));
    EXPECT_EQ(copy.ToTexts(), QStringList({"1", "2"}));
    // Emptying the source after Assign proves that the copy holds entries of its own.
    m.Clear();
    EXPECT_EQ(m.GetCount(), 0);
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST(StringMappingList, LoadStringMapping)
{
    TBRNStringMappingList m;
    m.Add("keep", "k");
    // Loading appends to what is there. A line needs an "=" and text on at least one side of it,
    // so "=" and "noequals" are skipped while "y=" and "=z" stay.
    LoadStringMapping("x=1\r\n=\r\nnoequals\r\ny=\r\n=z", m);
    EXPECT_EQ(m.FromTexts(), QStringList({"keep", "x", "y", ""}));
    EXPECT_EQ(m.ToTexts(), QStringList({"k", "1", "", "z"}));

    TBRNStringMappingList n;
    // A lone CR or LF also ends a line, and the first "=" splits it, so "a=b=c" gives "a" and
    // "b=c".
    LoadStringMapping("a=b=c\rd=e\nf", n);
    EXPECT_EQ(n.FromTexts(), QStringList({"a", "d"}));
    EXPECT_EQ(n.ToTexts(), QStringList({"b=c", "e"}));
}

TEST(IntegersList, AddFindSortClear)
{
    TIntegersList list;
    EXPECT_EQ(list.Add(3), 0);
    EXPECT_EQ(list.Add(-1), 1);
    EXPECT_EQ(list.Add(2), 2);
    EXPECT_EQ(list.Add(-1), 3);
    EXPECT_EQ(list.IndexOf(-1), 1);
    EXPECT_EQ(list.IndexOf(7), -1);
    // Index 3 is the second -1; without it 3, -1, 2 sort to -1, 2, 3.
    list.Delete(3);
    list.Sort();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0), -1);
    EXPECT_EQ(list.GetItem(1), 2);
    EXPECT_EQ(list[2], 3);
    list.SetItem(1, 9);
    EXPECT_EQ(list.GetItem(1), 9);
    EXPECT_THROW(list.GetItem(3), std::out_of_range);
    EXPECT_THROW(list.SetItem(-1, 0), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    EXPECT_EQ(CompareIntegers(1, 1), 0);
    EXPECT_EQ(CompareIntegers(-5, 1), -1);
    EXPECT_EQ(CompareIntegers(5, 1), 1);
}

TEST(ListIndex, FindNeedsSortAndComparesExactly)
{
    TBRNListIndex index;
    EXPECT_EQ(index.Find("x"), -1);
    index.Sort(); // empty: nothing to do

    const char* texts[] = {"m", "c", "x", "a", "ABC", "abc", "q", "b", "z", "d"};
    int value = 0;
    for (const char* t : texts)
        index.Add(value++, t);

    // Unsorted, a binary search can miss texts that are present.
    int missing = 0;
    for (const char* t : texts)
        if (index.Find(t) < 0)
            ++missing;
    EXPECT_GT(missing, 0);

    index.Sort();
    // The ten texts differ, so neighbours must be strictly ascending.
    for (int i = 0; i < index.Count() - 1; ++i)
        EXPECT_LT(QString::compare(index.Item(i).Text, index.Item(i + 1).Text, Qt::CaseSensitive), 0);
    value = 0;
    for (const char* t : texts)
        EXPECT_EQ(index.Find(t), value++) << t;
    EXPECT_EQ(index.Find("Abc"), -1);
    EXPECT_EQ(index.Find(""), -1);

    index.Clear();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(index.Find("m"), -1);
}

TEST(ListIndex, SortsLargeAndDuplicateTexts)
{
    TBRNListIndex index;
    // 7919 and 5000 share no factor, so the products modulo 5000 hit each number below 5000 once,
    // in scattered order. Padding to five digits makes text order equal numeric order.
    for (int i = 0; i < 5000; ++i)
        index.Add(i, QString::number((i * 7919) % 5000).rightJustified(5, u'0'));
    // Equal texts carry one value, because a binary search may land on any of them.
    for (int i = 0; i < 2000; ++i)
        index.Add(-2, "same");
    index.Sort();
    for (int i = 0; i < index.Count() - 1; ++i)
        ASSERT_LE(QString::compare(index.Item(i).Text, index.Item(i + 1).Text), 0) << i;
    EXPECT_EQ(index.Find("same"), -2);
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(index.Find(QString::number((i * 7919) % 5000).rightJustified(5, u'0')), i);
}

struct ListTestCounted {
    explicit ListTestCounted(int& counter) : freed(counter) {}
    ~ListTestCounted() { ++freed; }
    int& freed;
};

TEST(ListRoutines, AddCopyAndFree)
{
    int a = 1, b = 2, c = 3;
    QList<int*> dest = {&a, &b};
    const QList<int*> source = {&b, &c, &c};
    // With false, pointers already in the list are skipped: &b is present, and &c goes in once
    // although the source holds it twice.
    AddListItems(dest, source, false);
    EXPECT_EQ(dest, QList<int*>({&a, &b, &c}));
    AddListItems(dest, source, true);
    EXPECT_EQ(dest, QList<int*>({&a, &b, &c, &b, &c, &c}));
    AddListItems(dest, dest, true); // source and dest the same list
    EXPECT_EQ(dest.size(), 12);

    CopyList(source, dest);
    EXPECT_EQ(dest, source);
    CopyList(dest, dest); // copying a list onto itself keeps it
    EXPECT_EQ(dest, source);

    int freed = 0;
    std::vector<ListTestCounted*> owned = {new ListTestCounted(freed), new ListTestCounted(freed),
                                           new ListTestCounted(freed)};
    // Frees the objects and also empties the list, so no dangling pointers stay behind.
    FreeListObjects(owned);
    EXPECT_TRUE(owned.empty());
    EXPECT_EQ(freed, 3);
    QList<ListTestCounted*> qowned = {new ListTestCounted(freed)};
    FreeListObjects(qowned);
    EXPECT_TRUE(qowned.isEmpty());
    EXPECT_EQ(freed, 4);
}

} // namespace
