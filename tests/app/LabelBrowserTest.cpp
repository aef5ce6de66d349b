/*
 * Checks the trees of the label and package browsers and the messages list against small projects
 * built in memory. The label tests bind a browser to the project's dictionary, diagrams and
 * labels, then compare the shown texts with the Labels lists and ParentLabelID values behind them.
 * Drops are played by making a node current in the source tree and calling DropFrom on the target
 * tree. Rebuilding replaces what the tree shows, so nodes are looked up again after each change.
 * Pictures of the windows are saved and some are checked for being painted at all.
 */
#include "tests/app/PanelsFixture.h"

#include "app/frmNewLabelBrowser.h"
#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "model/zPackages.h"
#include "tests/ui/UiShots.h"
#include "ui/BRNMessagesPanel.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>

namespace {

using panelstest::Child;
using panelstest::PanelsTest;
using panelstest::Texts;
using TNode = TBRNTreeOfObjects::TNode;

class LabelBrowserTest : public PanelsTest {
protected:
    // Makes a new form at each call and drops the one before, so a tree reference from an earlier
    // call must not be used any more.
    TBRNLabelBrowserTree& Labels(TBRNProject& p)
    {
        form = std::make_unique<TFormNewLabelBrowser>();
        form->Bind(p.DataDictionary.get(), p.Diagrams.get(), p.Labels.get());
        return *form->Tree();
    }
    // DropFrom gets the source tree but no dragged node; it takes the tree's current one, so this
    // call picks what is dropped.
    void Focus(TBRNTreeOfObjects& tree, TNode* node) { tree.setCurrentIndex(tree.TreeModel()->IndexOf(node)); }
    TBRNLabel* Label(const char* name) { return project->Labels->FindLabelByName(QString::fromLatin1(name)); }
    // Owns the tree that Labels returns. As a member of the derived class it is destroyed before
    // the members of the base fixture.
    std::unique_ptr<TFormNewLabelBrowser> form;
};

TEST_F(LabelBrowserTest, TreeLabelsNestAndListWhatCarriesThem)
{
    TBRNLabelBrowserTree& tree = Labels(Open());
    // "Plain" is no tree label: neither it nor Product (which carries only
    // it) is shown.
    EXPECT_EQ(Texts(tree), QStringList({"Finance (3)"}));
    TNode* finance = Child(tree, nullptr, "Finance (3)");
    // Sub-labels first, then by name; an object with two labels is under both.
    EXPECT_EQ(Texts(tree, finance), QStringList({"Audit (2)", "Customer", "Orders"}));
    // The number in a caption counts direct children: Audit has two objects, while Finance has one
    // sub-label and two objects, which makes 3.
    EXPECT_EQ(Texts(tree, Child(tree, finance, "Audit (2)")), QStringList({"Orders", "Sales"}));
    EXPECT_EQ(BrowserImageIndex(finance), 18);
    // Entities bring their folders.
    EXPECT_EQ(Texts(tree, Child(tree, finance, "Customer")),
              QStringList({"Attributes (3)", "Indexes (2)", "Triggers (0)"}));

    // A part of an entity that carries a label sits right under it and names its entity.
    Entity("Customer")->Attributes.GetObject(1)->Labels << QStringLiteral("Audit");
    // The label was added to the list directly, so the tree is rebuilt by hand. Audit goes from 2
    // to 3 with the new attribute, and Finance stays at 3 because its own children are the same.
    tree.Rebuild();
    EXPECT_TRUE(Texts(tree, Child(tree, Child(tree, nullptr, "Finance (3)"), "Audit (3)"))
                    .contains(QStringLiteral("Customer.Name")));

    // Only plain labels: an empty browser, though objects carry them.
    Label("Finance")->IsTreeLabel = false;
    Label("Audit")->IsTreeLabel = false;
    tree.Rebuild();
    EXPECT_TRUE(Texts(tree).isEmpty());
}

TEST_F(LabelBrowserTest, DropsAttachMoveAndNestLabelsButNeverMakeALabelItsOwnAncestor)
{
    TBRNProject& p = Open();
    TBRNLabelBrowserTree& tree = Labels(p);
    TFormNewObjectBrowser objects;
    objects.Bind(p.DataDictionary.get(), p.Diagrams.get());
    TBRNObjectBrowserTree& source = *objects.Tree();
    // Captions change with their counts and drops rebuild the tree, so both lambdas find their
    // node afresh. They hold only while Finance is the first top label and Audit its first child.
    auto finance = [&] { return Child(tree, nullptr, tree.ShownText(tree.TreeModel()->Root().Children[0].get())); };
    auto audit = [&] { return finance()->Children[0].get(); };

    // From the object browser onto a label, and onto an object under a label.
    Focus(source, Child(source, Child(source, nullptr, "Entities (3)"), "Product"));
    tree.DropFrom(&source, audit());
    // A drop from the object browser adds a label and keeps those already there.
    EXPECT_EQ(Entity("Product")->Labels, QStringList({"Plain", "Audit"}));
    Focus(source, Child(source, Child(source, nullptr, "Diagrams (3)"), "Archive"));
    tree.DropFrom(&source, Child(tree, finance(), "Customer"));
    // Dropped on an object, the diagram gets the label under which that object is shown, here
    // Finance.
    EXPECT_EQ(p.Diagrams->FindByName(QStringLiteral("Archive"))->Labels, QStringList({"Finance"}));
    // Orders, Sales and now Product; Archive went to Finance and does not count here.
    EXPECT_EQ(tree.ShownText(audit()), QStringLiteral("Audit (3)"));

    // Inside the label browser from one label to another: the object moves.
    Focus(tree, Child(tree, finance(), "Customer"));
    tree.DropFrom(&tree, audit());
    // Within one tree the label dragged from is taken away, so Finance gives way to Audit instead
    // of both staying.
    EXPECT_EQ(Entity("Customer")->Labels, QStringList({"Audit"}));

    // A label onto its own sub-label, or onto itself: refused, nothing changes.
    const int rebuilds = tree.RebuildCount();
    Focus(tree, finance());
    tree.DropFrom(&tree, audit());
    tree.DropFrom(&tree, finance());
    EXPECT_TRUE(Label("Finance")->ParentLabelID.isEmpty());
    // The refusal comes before any rebuild, so an equal count shows that the tree was left alone.
    EXPECT_EQ(tree.RebuildCount(), rebuilds);
    // The first argument is the label to move and the second its new parent. Finance under Audit
    // would close a loop, as Audit is already under Finance.
    EXPECT_FALSE(tree.AttachLabel(Label("Finance"), Label("Audit")));
    EXPECT_FALSE(tree.AttachLabel(Label("Audit"), Label("Audit")));

    // A sub-label dropped on empty space becomes a top label; then Finance
    // may go under it.
    Focus(tree, audit());
    tree.DropFrom(&tree, nullptr);
    EXPECT_TRUE(Label("Audit")->ParentLabelID.isEmpty());
    EXPECT_EQ(tree.TreeModel()->Root().Children.size(), 2u);
    // The same call as the one refused above; it succeeds now because Audit no longer has Finance
    // as its parent.
    EXPECT_TRUE(tree.AttachLabel(Label("Finance"), Label("Audit")));
    EXPECT_EQ(Label("Finance")->ParentLabelID, Label("Audit")->ID);

    // A cycle already in the data is shown without recursing: neither label
    // has a root, so neither appears.
    Label("Audit")->ParentLabelID = Label("Finance")->ID;
    tree.Rebuild();
    EXPECT_TRUE(Texts(tree).isEmpty());
    // Walking up the parents would go round for ever in this loop, so the search has to end by
    // itself and still find the label.
    EXPECT_TRUE(tree.IsLabelInSubtree(Label("Audit"), Label("Finance")));
}

TEST_F(LabelBrowserTest, ExpandedLabelsStayExpandedAcrossRebuilds)
{
    TBRNLabelBrowserTree& tree = Labels(Open());
    TNode* finance = tree.TreeModel()->Root().Children[0].get();
    tree.expand(tree.TreeModel()->IndexOf(finance));
    tree.Rebuild();
    // Fetched again, since the node from before the rebuild may be gone.
    finance = tree.TreeModel()->Root().Children[0].get();
    EXPECT_TRUE(tree.isExpanded(tree.TreeModel()->IndexOf(finance)));
    EXPECT_TRUE(tree.IsLabelExpanded(Label("Finance")));
    // Audit was never expanded, so restoring Finance must not open its sub-labels too.
    EXPECT_FALSE(tree.isExpanded(tree.TreeModel()->IndexOf(finance->Children[0].get())));

    form->resize(260, 300);
    form->show();
    tree.expand(tree.TreeModel()->IndexOf(finance->Children[0].get()));
    // Lets the pending layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage shot = uishots::Save(form.get(), QStringLiteral("labelbrowser"));
    testsupport::saveShot(shot, QStringLiteral("labelbrowser.png"));
    // Guards against a blank tree: the top 120 pixel rows must hold more than 200 ink pixels
    // against white.
    EXPECT_GT(uishots::InkPixels(shot, QRect(0, 0, 260, 120), Qt::white), 200);
}

TEST_F(LabelBrowserTest, PackagesListTheirItemsAndOnlyPackagesAreDragged)
{
    TBRNProject& p = Open();
    TBRNPackages* store = p.DataDictionary->PackageStore.get();
    ASSERT_TRUE(store);
    // Names the items from 1 on: with items = 2 the loop gives Item1 and Item2, with 0 it adds
    // none.
    auto package = [&](const QString& name, int items) {
        auto* pk = static_cast<TBRNPackage*>(store->Packages.AddNew(ClassOf<TBRNPackage>(), true, store));
        pk->SetName(name);
        for (int i = 0; i < items; ++i)
            pk->AddItem()->SetName(QStringLiteral("Item%1").arg(i + 1));
        return pk;
    };
    package(QStringLiteral("Stamps"), 2);
    package(QStringLiteral("Address"), 0);
    // This local form hides the fixture's member of the same name, which stays unset in this test.
    TFormNewPackageBrowser form;
    form.Bind(store);
    TBRNPackageBrowserTree& tree = *form.Tree();
    // In list order; a package without items is a leaf.
    EXPECT_EQ(Texts(tree), QStringList({"Stamps", "Address"}));
    EXPECT_EQ(Texts(tree, tree.TreeModel()->Root().Children[0].get()), QStringList({"Item1", "Item2"}));
    EXPECT_TRUE(tree.TreeModel()->Root().Children[1]->Children.empty());
    EXPECT_TRUE(tree.TreeModel()->data(tree.TreeModel()->index(0, 0), Qt::DecorationRole).isValid());
    // Binding null empties the tree, and binding the store again fills it for the picture below.
    form.Bind(nullptr);
    EXPECT_TRUE(Texts(tree).isEmpty());
    form.Bind(store);

    form.resize(240, 160);
    form.show();
    tree.expandAll();
    QCoreApplication::processEvents();
    const QImage shot = uishots::Save(&form, QStringLiteral("packagebrowser"));
    testsupport::saveShot(shot, QStringLiteral("packagebrowser.png"));
    EXPECT_GT(uishots::InkPixels(shot, QRect(0, 0, 240, 80), Qt::white), 100);
}

TEST(MessagesListTest, AMessageShowsTheHiddenPanel)
{
    QMainWindow window;
    auto* dock = new QDockWidget(QStringLiteral("Messages list"), &window);
    // The dock owns the list and the window owns the dock through Qt's parents, so neither is
    // deleted here.
    auto* messages = new TFormNewMessagesList(dock);
    dock->setWidget(messages);
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.resize(600, 300);
    window.show();
    // Hidden after the window is shown, so that the message alone can bring the dock back.
    dock->hide();
    EXPECT_EQ(messages->windowTitle(), QStringLiteral("Messages list"));
    // Inside a dock the host is the dock itself; showing just the list would leave it unseen in a
    // hidden dock.
    EXPECT_EQ(messages->HostWidget(), dock);
    messages->MessagesPanel()->AddMessage(3, QString(), QStringLiteral("Customer"), QStringLiteral("Name is empty."));
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(messages->MessagesPanel()->Messages().size(), 1);
    QCoreApplication::processEvents();
    const QImage shot = uishots::Save(dock, QStringLiteral("messageslist"));
    testsupport::saveShot(shot, QStringLiteral("messageslist.png"));

    // On its own, the window shows itself.
    TFormNewMessagesList alone;
    // A widget starts hidden until it is shown, which gives the check after the message its
    // starting point.
    EXPECT_TRUE(alone.isHidden());
    alone.MessagesPanel()->AddMessage(4, QString(), QString(), QStringLiteral("Done."));
    EXPECT_FALSE(alone.isHidden());
}

} // namespace
