// Figures of the user-interface foundation, printed beside their aims.
#include "BenchFigures.h"

#include "foundation/NameFilter.h"
#include "model/zNamedObject.h"
#include "ui/zFilteredListBox.h"
#include "ui/zTreeOfObjects.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A browser tree with a folder per kind, sorted by name.
class BenchTree : public TBRNTreeOfObjects {
public:
    // Borrowed pointers: main keeps the owners in a separate vector that outlives the tree.
    std::vector<TBRNNamedObject*> Objects;
    void FillTree() override
    {
        // The four folders go in before the objects, one for each kind that main gives to its
        // objects.
        for (quint8 kind : {okEntity, okView, okDomain, okSequence})
            AddNode(nullptr, ObjectKindDisplayName(kind), nullptr, 2, kind);
        for (TBRNNamedObject* o : Objects)
            AddObject(o);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const char* stems[] = {"CUSTOMER", "ORDER", "PRODUCT", "INVOICE", "ADDRESS", "PAYMENT", "SUPPLIER", "STOCK"};
    QStringList names;
    TBRNFilteredListBox box;
    for (int i = 0; i < 10000; ++i) {
        // The running number makes each name unique while the stems repeat every eight: 9 gives
        // ORDER_9.
        names.append(QStringLiteral("%1_%2").arg(QString::fromLatin1(stems[i % 8])).arg(i));
        box.AllItems.append({names.last(), nullptr});
    }
    const QString filter = QStringLiteral("*OR*;[A-P]*;-*_1??");
    BenchReport("ApplyFilterToList, 10,000 names, 3 pieces", BenchBestMs([&] {
                     // A new copy per call, so that each call filters the full 10,000 names. The
                     // cost of copying is part of the figure.
                     QStringList list = names;
                     ApplyFilterToList(list, filter);
                 }),
                 100);
    box.FilterText = filter;
    BenchReport("TBRNFilteredListBox::ApplyFilter, 10,000 items, 3 pieces", BenchBestMs([&] { box.ApplyFilter(); }), 100);
    box.FilterText.clear();
    BenchReport("TBRNFilteredListBox::ApplyFilter, 10,000 items, no filter", BenchBestMs([&] { box.ApplyFilter(); }),
                 100);

    // Declared before the tree and so destroyed after it, which keeps the tree's pointers valid
    // for its whole life.
    std::vector<std::unique_ptr<TBRNNamedObject>> owned;
    BenchTree tree;
    // Entities stand twice, so of 10,000 objects 4,000 are entities and 2,000 are of each other
    // kind.
    const quint8 kinds[] = {okEntity, okEntity, okView, okDomain, okSequence};
    // 7919 shares no factor with 10,000, so the numbers run through 0 to 9999 without a repeat and
    // the names stay unique. For i = 1 the stem is 7 and the name STOCK_7919; for i = 2 it is
    // SUPPLIER_5838.
    for (int i = 0; i < 10000; ++i) {
        owned.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        // Names out of order, so that the sort has work to do.
        owned.back()->Name = QStringLiteral("%1_%2").arg(QString::fromLatin1(stems[(i * 7) % 8])).arg((i * 7919) % 10000);
        owned.back()->Kind = kinds[i % 5];
        tree.Objects.push_back(owned.back().get());
    }
    tree.resize(300, 600);
    tree.show();
    BenchReport("TBRNTreeOfObjects::Rebuild, 10,000 objects in 4 folders", BenchBestMs([&] { tree.Rebuild(); }), 300);
    // Opens the folders before timing, so that the first timed rebuild also starts from an
    // expanded tree.
    tree.expandAll();
    BenchReport("TBRNTreeOfObjects::Rebuild, 10,000 objects, expanded", BenchBestMs([&] {
                     tree.Rebuild();
                     tree.expandAll();
                 }),
                 300);
    tree.Filter = QStringLiteral("*OR*");
    BenchReport("TBRNTreeOfObjects::Rebuild, 10,000 objects, filtered flat view", BenchBestMs([&] { tree.Rebuild(); }),
                 300);
    return 0;
}
