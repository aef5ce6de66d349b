/*
 * Checks the object browser from its tree contents to its layout. Each test opens a sample
 * project, binds a fresh browser window to it through the fixture and compares the node captions
 * with expected lists, in order. Captions carry their counts, as in "Entities (3)", so finding a
 * folder by caption also checks its size. Changes to the model, the active diagram or the settings
 * reach the tree on a rebuild, which the tests call themselves where no control does it. Further
 * tests cover filter text, reordering by drag, node pictures and the filter bar.
 */
#include "tests/app/PanelsFixture.h"

#include "app/frmNewObjectBrowser.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "tests/ui/UiShots.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

using panelstest::Child;
using panelstest::PanelsTest;
using panelstest::Texts;
using TNode = TBRNTreeOfObjects::TNode;

// Notices are recorded instead of shown.
class PanelsNoticeServices : public TUserServices {
public:
    QStringList Infos;
    // Returns at once, so a notice cannot stop the test waiting for an answer.
    int ShowInfoMessage(const QString& text) override
    {
        Infos << text;
        return 1;
    }
};

class ObjectBrowserTest : public PanelsTest {
protected:
    // A test registers a services object that is local to its body and already gone at this point.
    // The pointer is dropped first, so that the base teardown cannot reach it.
    void TearDown() override
    {
        SetUserServices(nullptr);
        PanelsTest::TearDown();
    }
    // Each call replaces the window of the call before, so references to the old window or its
    // tree are dead afterwards. The returned reference lasts as long as the fixture keeps this
    // window.
    TFormNewObjectBrowser& Browser(TBRNProject& p)
    {
        form = std::make_unique<TFormNewObjectBrowser>();
        form->Bind(p.DataDictionary.get(), p.Diagrams.get());
        return *form;
    }
    std::unique_ptr<TFormNewObjectBrowser> form;
};

TEST_F(ObjectBrowserTest, FoldersComeInOrderWithCountsAndTheTargetsOwnWords)
{
    // The three targets share one sample model. They differ in the word for sequences and in which
    // folders exist at all.
    struct Case {
        const char* dbid;
        QStringList top;
    } cases[] = {
        {"postgresql15",
         {"Diagrams (3)", "Entities (3)", "Relationships (1)", "Domains (1)", "Sequences (1)", "Procedures (1)",
          "Views (1)"}},
        {"firebird3",
         {"Diagrams (3)", "Entities (3)", "Relationships (1)", "Domains (1)", "Sequences/generators (1)",
          "Procedures (1)", "Views (1)"}},
        // No sequences and no procedures on this target.
        {"sqlite", {"Diagrams (3)", "Entities (3)", "Relationships (1)", "Domains (1)", "Views (1)"}},
    };
    for (const Case& c : cases) {
        // Names the target in each failure message, as the checks are the same for all three.
        SCOPED_TRACE(c.dbid);
        TBRNObjectBrowserTree& tree = *Browser(Open(QString::fromLatin1(c.dbid))).Tree();
        EXPECT_EQ(Texts(tree), c.top);
        // Diagrams in list order, entities by name.
        EXPECT_EQ(Texts(tree, Child(tree, nullptr, "Diagrams (3)")),
                  QStringList({"Main Diagram", "Sales", "Archive"}));
        TNode* entities = Child(tree, nullptr, "Entities (3)");
        EXPECT_EQ(Texts(tree, entities), QStringList({"Customer", "Orders", "Product"}));
        // Attributes keep the column order, indexes are alphabetical.
        TNode* customer = Child(tree, entities, "Customer");
        // A null node would be read as the root by the calls below, so the test stops here if the
        // table is not found.
        ASSERT_TRUE(customer);
        EXPECT_EQ(Texts(tree, customer), QStringList({"Attributes (3)", "Indexes (2)", "Triggers (0)"}));
        EXPECT_EQ(Texts(tree, Child(tree, customer, "Attributes (3)")), QStringList({"CustomerID", "Name", "Email"}));
        EXPECT_EQ(Texts(tree, Child(tree, customer, "Indexes (2)")), QStringList({"AK_Email", "IX_Name"}));
        EXPECT_EQ(Texts(tree, Child(tree, Child(tree, entities, "Orders"), "Triggers (1)")),
                  QStringList({"TR_Orders_Stamp"}));
    }

    // A target without triggers shows no "Triggers" folder under entities.
    TBRNObjectBrowserTree& tree = *form->Tree();
    project->DataDictionary->DatabaseSettings->enabletriggers = false;
    // Setting the flag does not change the tree by itself; the folders are made anew here.
    tree.Rebuild();
    TNode* customer = Child(tree, Child(tree, nullptr, "Entities (3)"), "Customer");
    EXPECT_EQ(Texts(tree, customer), QStringList({"Attributes (3)", "Indexes (2)"}));

    // Schema names on request.
    tree.DisplaySchemaNames = true;
    tree.Rebuild();
    // The order follows the shown text, not the bare name. Customer came first before and, as
    // sales.Customer, now comes after Product.
    EXPECT_EQ(Texts(tree, Child(tree, nullptr, "Entities (3)")), QStringList({"Orders", "Product", "sales.Customer"}));
}

TEST_F(ObjectBrowserTest, SearchTextBecomesAMaskAndGivesAFlatList)
{
    TFormNewObjectBrowser& b = Browser(Open());
    TBRNObjectBrowserTree& tree = *b.Tree();
    EXPECT_EQ(b.FilterEdit()->text(), TFormNewObjectBrowser::SearchPlaceholder());

    // The blanks around the text are trimmed and asterisks put on both sides, so the mask finds
    // the text anywhere in a name.
    b.FilterEdit()->setText(QStringLiteral(" ord "));
    EXPECT_EQ(tree.Filter, QStringLiteral("*ord*"));
    EXPECT_FALSE(tree.rootIsDecorated());
    // The expected trigger caption is taken from the model, as its display name is more than the
    // plain name.
    const QString trigger = Entity("Orders")->Triggers.GetObject(0)->GetDisplayName();
    // Matching ignores case, so "ord" finds Orders and OrderID. Orders.CustomerID is missing from
    // the list although its table matches: the mask is held against the attribute's own name, not
    // the prefix shown before it.
    EXPECT_EQ(Texts(tree), QStringList({"Orders (Entity)", "Orders.OrderID (Attribute)",
                                        "Orders.OrderDate (Attribute)", trigger + " (Trigger)",
                                        "Customer_Orders (Relationship)", "seq_order (Sequence)",
                                        "v_orders (View)"}));
    // A flat list means more than hidden branches: no found node may have children.
    for (const auto& n : tree.TreeModel()->Root().Children)
        EXPECT_TRUE(n->Children.empty());

    // A filter already wrapped in asterisks is taken as it stands; a label
    // term lists what carries the label, diagrams included.
    b.FilterEdit()->setText(QStringLiteral("*Cust*"));
    EXPECT_EQ(tree.Filter, QStringLiteral("*Cust*"));
    EXPECT_EQ(Texts(tree).first(), QStringLiteral("Customer (Entity)"));
    // The prefix makes this a search by label, not by name, so neither Sales nor Orders needs the
    // word in its name.
    b.FilterEdit()->setText(QStringLiteral("LABEL:Audit"));
    EXPECT_EQ(Texts(tree), QStringList({"Sales (Diagram)", "Orders (Entity)"}));

    // Entering the edit takes the placeholder away; leaving it empty puts it back.
    b.FilterEdit()->setText(QString());
    // Focus events are sent directly because the window is not shown here and would not receive
    // real ones. sendEvent delivers before it returns, so the text can be checked at once.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(b.FilterEdit(), &out);
    EXPECT_EQ(b.FilterEdit()->text(), TFormNewObjectBrowser::SearchPlaceholder());
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(b.FilterEdit(), &in);
    EXPECT_TRUE(b.FilterEdit()->text().isEmpty());
    // The edit's text changed twice, to the placeholder and back to empty, and neither may be left
    // as a filter.
    EXPECT_TRUE(tree.Filter.isEmpty());

    // A mask being typed never raises.
    b.FilterEdit()->setText(QStringLiteral("[a"));
    EXPECT_TRUE(Texts(tree).isEmpty());

    // The placeholder and the Clear button both mean no filter.
    b.FilterEdit()->setText(TFormNewObjectBrowser::SearchPlaceholder());
    EXPECT_TRUE(tree.Filter.isEmpty());
    // A real filter is set first, so that the Clear button has something to take away.
    b.FilterEdit()->setText(QStringLiteral("x"));
    QTest::mouseClick(b.ClearButton(), Qt::LeftButton);
    EXPECT_TRUE(tree.Filter.isEmpty());
    EXPECT_TRUE(tree.rootIsDecorated());
    EXPECT_EQ(Texts(tree).first(), QStringLiteral("Diagrams (3)"));
}

TEST_F(ObjectBrowserTest, ActiveDiagramModeKeepsOnlyWhatTheDiagramShows)
{
    TBRNProject& p = Open();
    TFormNewObjectBrowser& b = Browser(p);
    TBRNObjectBrowserTree& tree = *b.Tree();
    // The active diagram is chosen before the mode is switched, so the one rebuild counted below
    // already sees Sales.
    p.Diagrams->SetActiveDiagram(p.Diagrams->FindByName(QStringLiteral("Sales")));
    // Only the difference matters, as binding the window may have rebuilt the tree any number of
    // times.
    const int rebuilds = tree.RebuildCount();
    // Entry 1 is the active diagram mode. Changing the combo box must reach the tree by itself and
    // cost one rebuild.
    b.ObjectsToShow()->setCurrentIndex(1);
    EXPECT_TRUE(tree.ActiveDiagramOnly());
    EXPECT_EQ(tree.RebuildCount(), rebuilds + 1);
    tree.SetActiveDiagramOnly(true); // no change, no rebuild
    EXPECT_EQ(tree.RebuildCount(), rebuilds + 1);
    const QStringList top = Texts(tree);
    EXPECT_FALSE(top.contains(QStringLiteral("Diagrams (3)")));
    // Two of the three entities are on Sales, so both the count in the caption and the list under
    // it shrink.
    EXPECT_EQ(Texts(tree, Child(tree, nullptr, "Entities (2)")), QStringList({"Customer", "Orders"}));
    // Domains, sequences, procedures and views stay.
    for (const char* folder : {"Domains (1)", "Sequences (1)", "Procedures (1)", "Views (1)"})
        EXPECT_TRUE(top.contains(QString::fromLatin1(folder))) << folder;

    // An empty diagram shows no entities; resetting brings everything back.
    p.Diagrams->SetActiveDiagram(p.Diagrams->FindByName(QStringLiteral("Archive")));
    // The rebuild is called here so that the tree is sure to show the newly active diagram.
    tree.Rebuild();
    // An empty folder stays with a count of 0 and is not left out.
    EXPECT_TRUE(Texts(tree).contains(QStringLiteral("Entities (0)")));
    b.ResetFilter();
    tree.Rebuild();
    EXPECT_EQ(b.ObjectsToShow()->currentIndex(), 0);
    EXPECT_EQ(Texts(tree).first(), QStringLiteral("Diagrams (3)"));
}

TEST_F(ObjectBrowserTest, DiagramsAreReorderedByDragAndTheMainOneStaysFirst)
{
    PanelsNoticeServices services;
    SetUserServices(&services);
    TBRNProject& p = Open();
    TBRNObjectBrowserTree& tree = *Browser(p).Tree();
    TNode* folder = Child(tree, nullptr, "Diagrams (3)");
    // Nodes are looked up by caption at each use, so a reordered list is never addressed through
    // an old child pointer.
    auto node = [&](const char* name) { return Child(tree, folder, QString::fromLatin1(name)); };
    // What is dragged is the source tree's current node; the node passed to DropFrom is just the
    // place it lands on. The selection therefore has to come first.
    auto drag = [&](const char* from, const char* onto) {
        tree.setCurrentIndex(tree.TreeModel()->IndexOf(node(from)));
        tree.DropFrom(&tree, node(onto));
    };
    auto order = [&] {
        QStringList names;
        for (TBRNDiagram* d : p.Diagrams->Items())
            names << d->Name();
        return names;
    };

    // Both ways of displacing the first diagram are tried: moving it away and dropping another one
    // on it. Each gives its own notice and leaves the order alone.
    drag("Main Diagram", "Archive");
    EXPECT_EQ(services.Infos, QStringList({"You cannot move the main diagram."}));
    drag("Archive", "Main Diagram");
    EXPECT_EQ(services.Infos.last(), QStringLiteral("Main diagram will always be the first diagram in the list."));
    EXPECT_EQ(order(), QStringList({"Main Diagram", "Sales", "Archive"}));

    // The dragged diagram takes the place of the one it lands on. Archive goes from index 2 to 1
    // and pushes Sales to 2, with no further notice.
    drag("Archive", "Sales");
    EXPECT_EQ(services.Infos.size(), 2);
    EXPECT_EQ(order(), QStringList({"Main Diagram", "Archive", "Sales"}));
    // The stored position has to follow the index in the list, not just the order on screen.
    EXPECT_EQ(p.Diagrams->Get(2)->Position, 2);
    EXPECT_EQ(Texts(tree, folder), QStringList({"Main Diagram", "Archive", "Sales"}));

    // Drops are taken only from a browser tree of this program carrying the
    // browser's own MIME type.
    QMimeData own;
    // The content is of no account here; the format name is what marks the data as coming from a
    // browser.
    own.setData(QString::fromLatin1(BrowserDragMimeType), QByteArray("x"));
    QMimeData foreign;
    foreign.setText(QStringLiteral("Archive"));
    QWidget notATree;
    // Source and format both have to fit. The next three cases break one condition each: foreign
    // data, a source that is no tree, and no source.
    EXPECT_EQ(BrowserDragSource(&tree, &own), &tree);
    EXPECT_EQ(BrowserDragSource(&tree, &foreign), nullptr);
    EXPECT_EQ(BrowserDragSource(&notATree, &own), nullptr);
    EXPECT_EQ(BrowserDragSource(nullptr, &own), nullptr);

    // An entity dropped on a diagram, or anything without a project, does nothing.
    tree.setCurrentIndex(tree.TreeModel()->IndexOf(Child(tree, Child(tree, nullptr, "Entities (3)"), "Customer")));
    tree.DropFrom(&tree, node("Sales"));
    EXPECT_EQ(order(), QStringList({"Main Diagram", "Archive", "Sales"}));
    // This tree is never bound to a project, so a rebuild has to cope with having no model.
    TBRNObjectBrowserTree empty;
    empty.Rebuild();
    EXPECT_EQ(empty.TreeModel()->Root().Children.size(), 0u);
    // The source still has a current node, but the receiving tree has no diagrams and the target
    // is null.
    empty.DropFrom(&tree, nullptr);
    // Still the two notices from the start: the drops that do nothing do so silently.
    EXPECT_EQ(services.Infos.size(), 2);
}

TEST_F(ObjectBrowserTest, NodesShowTheirPicturesAndTheWindowLaysOutItsFilterBar)
{
    TFormNewObjectBrowser& b = Browser(Open());
    TBRNObjectBrowserTree& tree = *b.Tree();
    TNode* entities = Child(tree, nullptr, "Entities (3)");
    TNode* orders = Child(tree, entities, "Orders");
    TNode* attributes = Child(tree, orders, "Attributes (3)");
    ASSERT_TRUE(attributes);
    // Orders: OrderID (primary key), OrderDate, the migrated CustomerID (foreign key).
    QList<int> images;
    // Pictures are collected in the order of the children, so the three numbers below line up with
    // the three column names.
    for (const auto& c : attributes->Children)
        images << BrowserImageIndex(c.get());
    EXPECT_EQ(Texts(tree, attributes), QStringList({"OrderID", "OrderDate", "CustomerID"}));
    EXPECT_EQ(images, QList<int>({3, 4, 2}));
    EXPECT_EQ(BrowserImageIndex(entities), 15);
    EXPECT_EQ(BrowserImageIndex(orders), 13);
    EXPECT_EQ(BrowserImageIndex(Child(tree, nullptr, "Diagrams (3)")->Children[0].get()), 9);
    // An index into the pictures says nothing about whether one exists, so the model is asked for
    // the decoration itself.
    EXPECT_TRUE(tree.TreeModel()->data(tree.TreeModel()->IndexOf(orders), Qt::DecorationRole).isValid());

    b.resize(260, 420);
    b.show();
    // Opened from the outside in, so that the attribute rows are really visible in the picture.
    tree.expand(tree.TreeModel()->IndexOf(entities));
    tree.expand(tree.TreeModel()->IndexOf(orders));
    tree.expand(tree.TreeModel()->IndexOf(attributes));
    // The layout and the expanded rows need the pending events before geometry and pixels can be
    // trusted.
    QCoreApplication::processEvents();
    const QImage shot = uishots::Save(&b, QStringLiteral("objectbrowser"));
    testsupport::saveShot(shot, QStringLiteral("objectbrowser.png"));

    // Filter bar: the combo box at top 5 over the full width, the edit 5 below
    // it and 21 narrower, the Clear button beside it, 5 below the edit.
    QWidget* bar = b.FilterBar();
    EXPECT_EQ(b.ObjectsToShow()->geometry().top(), 5);
    EXPECT_EQ(b.ObjectsToShow()->width(), bar->width());
    // bottom() is the last row inside, so one is added before the gap. A box at 5 with a height of
    // 22 ends at 26 and puts the edit at 32.
    EXPECT_EQ(b.FilterEdit()->geometry().top(), b.ObjectsToShow()->geometry().bottom() + 1 + 5);
    EXPECT_EQ(b.FilterEdit()->width(), bar->width() - 21);
    // Edit and button touch without a gap: the edit leaves 21 free and the button starts in the
    // next column.
    EXPECT_EQ(b.ClearButton()->geometry().left(), b.FilterEdit()->geometry().right() + 1);
    EXPECT_EQ(b.ClearButton()->geometry().top(), b.FilterEdit()->geometry().top());
    EXPECT_EQ(b.ClearButton()->height(), b.FilterEdit()->height());
    EXPECT_EQ(bar->height(), b.FilterEdit()->geometry().bottom() + 1 + 5);

    // The rows under the bar hold text and pictures.
    const QRect rows = tree.viewport()->geometry().translated(tree.mapTo(&b, QPoint(0, 0)));
    // The limit of 300 is a rough floor that tells drawn rows from an empty area; it does not
    // check their content.
    EXPECT_GT(uishots::InkPixels(shot, rows, Qt::white), 300);
    const QRect first = tree.visualRect(tree.TreeModel()->IndexOf(entities));
    EXPECT_GT(first.height(), 0);
}

} // namespace
