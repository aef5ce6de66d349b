/*
 * Fills a tree with folders and named objects and checks what it shows after sorting, filtering,
 * batched updates, renaming and selection. Rebuild calls FillTree of TestTree, which adds the
 * folders and then hands over the listed objects; AddObject puts each into the folders of its
 * kind. The fixture owns the objects and the tree refers to them by raw pointer, so the tree is
 * declared last and destroyed first. Expected lists come from texts(), which reads the shown
 * captions in tree order.
 */
#include <gtest/gtest.h>

#include "model/zNamedObject.h"
#include "tests/ui/UiShots.h"
#include "ui/zTreeOfObjects.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// A browser tree: Entities sorted by name, Views in their order, and a
// second folder for entities ("Main").
class TestTree : public TBRNTreeOfObjects {
public:
    std::vector<TBRNNamedObject*> Objects;
    bool SecondEntityFolder = false;
    int BeforeRebuildCalls = 0;
    int Drags = 0;
    void BeforeRebuild() override { ++BeforeRebuildCalls; }
    // Folders must come before the objects, since AddObject only places an object in folders that
    // already exist. The fourth argument sets the order inside a folder: 2 sorts by name, 0 keeps
    // the order of adding. While a filter is set AddNode makes no folder, and the same calls give
    // a flat list.
    void FillTree() override
    {
        AddNode(nullptr, QStringLiteral("Entities"), nullptr, 2, okEntity);
        AddNode(nullptr, QStringLiteral("Views"), nullptr, 0, okView);
        if (SecondEntityFolder)
            AddNode(nullptr, QStringLiteral("Main"), nullptr, 2, okEntity);
        for (TBRNNamedObject* o : Objects)
            AddObject(o);
    }
    void StartDrag() override { ++Drags; }
};

class TreeFixture : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<TBRNNamedObject>> owned;
    // Only lists the object; it shows up after the next Rebuild or an explicit AddObject. The
    // returned pointer stays valid when the vector grows, because the object itself lives on the
    // heap.
    TBRNNamedObject* make(const QString& name, quint8 kind)
    {
        owned.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        owned.back()->Name = name;
        owned.back()->Kind = kind;
        tree.Objects.push_back(owned.back().get());
        return owned.back().get();
    }
    // Without a parent it lists the top level. Folder texts include the count, as in "Views (2)".
    QStringList texts(TBRNTreeNode* parent = nullptr)
    {
        QStringList out;
        const TBRNTreeNode& p = parent ? *parent : tree.TreeModel()->Root();
        for (const auto& c : p.Children)
            out.append(tree.ShownText(c.get()));
        return out;
    }
    TestTree tree;
};

TEST_F(TreeFixture, FoldersCountsAndSorting)
{
    make("order", okEntity);
    make("Customer", okEntity);
    make("address", okEntity);
    make("v_b", okView);
    make("v_a", okView);
    tree.Rebuild();
    EXPECT_EQ(texts(), QStringList({"Entities (3)", "Views (2)"}));
    TBRNTreeNode* entities = tree.FindFolderNode(nullptr, okEntity);
    TBRNTreeNode* views = tree.FindFolderNode(nullptr, okView);
    // A comparison by character code would put "Customer" first, as capitals come before small
    // letters.
    EXPECT_EQ(texts(entities), QStringList({"address", "Customer", "order"})); // by name, any case
    EXPECT_EQ(texts(views), QStringList({"v_b", "v_a"}));                      // as added
    EXPECT_TRUE(tree.rootIsDecorated());
    EXPECT_EQ(tree.GetNodeLevel(entities->Children[0].get()), 1);
    EXPECT_EQ(tree.GetNodeLevel(entities), 0);
    EXPECT_EQ(tree.GetNodeLevel(nullptr), -1);
    // A null parent finds nothing here, although a top-level folder has this caption; it does not
    // stand for the root.
    EXPECT_EQ(tree.FindChildByCaption(nullptr, "Views"), nullptr);

    // A folder added to a subfolder stays before the objects and in its order.
    tree.AddNode(entities, QStringLiteral("Sub"), nullptr, 0, 99);
    tree.AddNode(entities, QStringLiteral("Another"), nullptr, 0, 99);
    EXPECT_EQ(texts(entities), QStringList({"Sub (0)", "Another (0)", "address", "Customer", "order"}));
    // Compares the bare caption, without the " (0)" shown after it, and minds the case.
    EXPECT_EQ(tree.FindChildByCaption(entities, "Another"), entities->Children[1].get());
    EXPECT_EQ(tree.FindChildByCaption(entities, "another"), nullptr);
}

TEST_F(TreeFixture, FilteredFlatView)
{
    TBRNNamedObject* order = make("Order", okEntity);
    make("Customer", okEntity);
    make("OrderView", okView);
    tree.Filter = QStringLiteral("ord*");
    tree.Rebuild();
    EXPECT_FALSE(tree.rootIsDecorated());
    // The pattern ignores case and picks from both kinds; "Customer" does not start with "ord".
    EXPECT_EQ(texts(), QStringList({"Order", "OrderView"}));
    EXPECT_EQ(tree.AddNode(nullptr, QStringLiteral("Folder"), nullptr, 0, 1), nullptr);
    EXPECT_EQ(tree.GetSelectedObject(), nullptr);
    tree.SetSelectedObject(order);
    EXPECT_EQ(tree.GetSelectedObject(), order);

    for (const char* filter : {"#LABEL:x", "[ord"}) { // a label term and a half-typed set
        tree.Filter = QString::fromLatin1(filter);
        // Neither filter may throw; each simply matches none of the objects.
        EXPECT_NO_THROW(tree.Rebuild());
        EXPECT_TRUE(texts().isEmpty()) << filter;
    }
    tree.Filter.clear();
    tree.Rebuild();
    EXPECT_TRUE(tree.rootIsDecorated());
    EXPECT_EQ(texts(), QStringList({"Entities (2)", "Views (1)"}));
}

TEST_F(TreeFixture, UpdateBracketsAndAutoRefresh)
{
    make("a", okEntity);
    tree.Rebuild();
    const int fills = tree.RebuildCount();
    tree.BeginTreeUpdate();
    // make() also puts each object into tree.Objects, so the rebuild at the end of the bracket
    // finds all of them: 1 + 5 = 6. Had AddObject worked inside the bracket too, the objects would
    // have been handled twice.
    for (int i = 0; i < 5; ++i)
        tree.AddObject(make(QStringLiteral("n%1").arg(i), okEntity));
    EXPECT_EQ(texts(), QStringList({"Entities (1)", "Views (0)"})); // nothing added inside the bracket
    tree.EndTreeUpdate();
    EXPECT_EQ(tree.RebuildCount(), fills + 1); // rebuilt once
    EXPECT_EQ(texts(), QStringList({"Entities (6)", "Views (0)"}));

    tree.AutoRefresh = false;
    const int before = tree.BeforeRebuildCalls;
    make("late", okEntity);
    // With AutoRefresh off, Rebuild still calls BeforeRebuild but leaves the nodes alone, so
    // "late" is listed in Objects and missing from the count.
    tree.Rebuild();
    EXPECT_EQ(tree.BeforeRebuildCalls, before + 1);
    EXPECT_EQ(texts(), QStringList({"Entities (6)", "Views (0)"}));
}

TEST_F(TreeFixture, ObjectsInTwoFoldersAndSelection)
{
    tree.SecondEntityFolder = true;
    TBRNNamedObject* e = make("Customer", okEntity);
    make("v", okView);
    tree.Rebuild();
    QList<TBRNTreeNode*> nodes;
    tree.FindObjectNodes(e, nodes);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0]->Parent->Caption, QStringLiteral("Entities"));
    tree.SetSelectedObject(e);
    // With several nodes for one object, the first in tree order gets the focus.
    EXPECT_EQ(tree.FocusedNode(), nodes[0]);
    tree.setCurrentIndex(tree.TreeModel()->IndexOf(nodes[0]->Parent));
    EXPECT_EQ(tree.GetSelectedObject(), nullptr); // a folder is focused
    // Selecting null changes nothing: the folder keeps the focus.
    tree.SetSelectedObject(nullptr);
    EXPECT_EQ(tree.FocusedNode(), nodes[0]->Parent);
    // Takes the object out of both folders; the object itself still belongs to the fixture.
    tree.RemoveObjectNodes(e);
    EXPECT_EQ(tree.FindObjectNode(e), nullptr);
    EXPECT_EQ(texts(), QStringList({"Entities (0)", "Views (1)", "Main (0)"}));
    // A kind without a folder gets no node.
    tree.AddObject(make("seq", okSequence));
    // Three folders and the node of "v"; "seq" added none.
    EXPECT_EQ(tree.AllNodes().size(), 4);
}

TEST_F(TreeFixture, RenameResortsAfterPaint)
{
    TBRNNamedObject* b = make("b", okEntity);
    make("c", okEntity);
    tree.Rebuild();
    TBRNTreeNode* entities = tree.FindFolderNode(nullptr, okEntity);
    EXPECT_EQ(texts(entities), QStringList({"b", "c"}));
    // The caption is read from the object each time, so the new name shows at once, while the node
    // moves only when pending events run.
    b->Name = QStringLiteral("z");
    EXPECT_EQ(texts(entities), QStringList({"z", "c"})); // shown as is ...
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(entities), QStringList({"c", "z"})); // ... and sorted after the paint
}

TEST_F(TreeFixture, IncrementalSearchDragAndPicture)
{
    make("Customer", okEntity);
    make("Order", okEntity);
    make("Sales", okView);
    tree.Rebuild();
    // An object inside a collapsed folder has no visible rectangle, and the mouse position below
    // is taken from one.
    tree.expandAll();
    tree.resize(240, 180);
    tree.show();
    // Matches the start of a caption in any case, on folders as well as objects.
    EXPECT_EQ(tree.ShownText(tree.IncrementalSearch("vie")), QStringLiteral("Views (1)"));
    EXPECT_EQ(tree.IncrementalSearch("Views (1"), nullptr); // the count is not searched
    EXPECT_EQ(tree.ShownText(tree.IncrementalSearch("ORD")), QStringLiteral("Order"));

    tree.SetSelectedObject(tree.Objects[0]);
    const QPoint p = tree.visualRect(tree.currentIndex()).center();
    // A move event names no button of its own; the held left button is in the next argument. It
    // goes to the viewport, where item views receive mouse input.
    QMouseEvent move(QEvent::MouseMove, p, tree.viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
    EXPECT_EQ(tree.Drags, 1);
    QMouseEvent shifted(QEvent::MouseMove, p, tree.viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                        Qt::ShiftModifier);
    QCoreApplication::sendEvent(tree.viewport(), &shifted);
    // With Shift held the same move starts no drag, so the count stays at 1.
    EXPECT_EQ(tree.Drags, 1);

    const QImage img = uishots::Save(&tree, QStringLiteral("tree-of-objects"));
    // The expand glyph of the first folder is drawn left of its caption.
    const QRect folder = tree.visualRect(tree.TreeModel()->IndexOf(tree.FindFolderNode(nullptr, okEntity)));
    // The picture covers the whole widget, so the rectangle is moved from viewport to widget
    // coordinates. The strip from 0 to the caption's left edge holds only the glyph.
    EXPECT_GT(uishots::InkPixels(img, QRect(0, folder.top(), folder.left(), folder.height())
                                          .translated(tree.viewport()->pos()),
                                 tree.palette().color(QPalette::Base)),
              4);
}

} // namespace
