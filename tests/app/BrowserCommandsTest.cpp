/*
 * Tests the popup, double-click, focus and package commands of TBRNBrowserCommands by calling its
 * handlers directly on three bound browser forms. A test focuses a tree node, calls a handler and
 * then checks the visible menu items, the recorded callbacks or the changed model. Callbacks stand
 * where editors and dialogs would open, and a substitute for the user services answers questions.
 * Node texts contain counts, such as "Entities (3)", so the paths used here depend on the content
 * of the fixture's project.
 */
#include "tests/app/PanelsFixture.h"

#include "app/BrowserCommands.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/zPackages.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QWidget>

namespace {

using panelstest::Child;
using TNode = TBRNTreeOfObjects::TNode;

// Stands in for the yes/no box: it returns the preset Answer and keeps each question, so a test
// sets Answer before the command and inspects Questions after it.
class PanelsAnsweringServices : public TUserServices {
public:
    bool Answer = true;
    QStringList Questions;
    bool AskYesNo(const QString& question) override
    {
        Questions << question;
        return Answer;
    }
};

// Binds the browsers and the commands to one open project. Members are destroyed in reverse order,
// so `commands` goes before `commandsOwner` and the browser forms whose trees it points to.
class BrowserCommandsTest : public panelstest::PanelsTest {
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        SetUserServices(&services);
        // Placed under the fixture's own directory, so package folders made by a test land there.
        SetPackagesDirectory(dir.file(QStringLiteral("packages")));
        TBRNProject& p = Open();
        objects.Bind(p.DataDictionary.get(), p.Diagrams.get());
        labels.Bind(p.DataDictionary.get(), p.Diagrams.get(), p.Labels.get());
        packages.Bind(p.DataDictionary->PackageStore.get());
        commands.DataDictionary = p.DataDictionary.get();
        commands.Diagrams = p.Diagrams.get();
        commands.Labels = p.Labels.get();
        commands.LabelTree = labels.Tree();
        commands.PackageTree = packages.Tree();
        // The callbacks only log: editors as name/page ("Orders/2"), list editors as list/kind
        // ("list/8"), and new objects as new/kind/table ("new/7/Orders"), with nothing after the
        // last slash when no table was passed.
        commands.EditObject = [this](TBRNNamedObject* o, int page) { edits << o->GetName() + u'/' + QString::number(page); };
        commands.EditDiagram = [this](TBRNDiagram* d, int page) { edits << d->Name() + u'/' + QString::number(page); };
        commands.ShowObjectListEditor = [this](int kind) { edits << QStringLiteral("list/") + QString::number(kind); };
        commands.AddObjectOfKind = [this](int kind, TBRNEntity* e, TPoint) {
            edits << QStringLiteral("new/") + QString::number(kind) + u'/' + (e ? e->GetName() : QString());
        };
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        SetUserServices(nullptr);
        SetPackagesDirectory(QString());
        PanelsTest::TearDown();
    }
    // Focuses the node of the path (texts from the top) in the object browser.
    TNode* Focus(TBRNTreeOfObjects& tree, const QStringList& path)
    {
        // A null parent makes the first lookup start at the top level; each node found is the
        // parent for the next text.
        TNode* node = nullptr;
        for (const QString& text : path)
            node = Child(tree, node, text);
        // When there is no node the focus is cleared, so an earlier focus does not linger.
        tree.setCurrentIndex(node ? tree.TreeModel()->IndexOf(node) : QModelIndex());
        return node;
    }
    // Reads each action's own visibility flag, so the popup need not be on screen; a TreeMouseDown
    // call has to set the flags first.
    QStringList Shown() const
    {
        QStringList names;
        for (QAction* a : commands.PopupTreeview->actions())
            if (a->isVisible() && !a->isSeparator())
                names << a->text();
        return names;
    }
    PanelsAnsweringServices services;
    TFormNewObjectBrowser objects;
    TFormNewLabelBrowser labels;
    TFormNewPackageBrowser packages;
    // The owner of the commands' popup menus, as the main window is: they go with it.
    QWidget commandsOwner;
    TBRNBrowserCommands commands{&commandsOwner};
    QStringList edits;
};

TEST_F(BrowserCommandsTest, TheTreePopupOffersWhatTheNodeAllows)
{
    TBRNObjectBrowserTree& tree = *objects.Tree();
    // A folder inside a table offers only its own kind of part, and the top folder only a new
    // entity; the entity node further down offers the full set.
    Focus(tree, {"Entities (3)", "Customer", "Attributes (3)"});
    commands.TreeMouseDown(&tree);
    EXPECT_EQ(Shown(), QStringList({"New attribute..."}));
    Focus(tree, {"Entities (3)"});
    commands.TreeMouseDown(&tree);
    EXPECT_EQ(Shown(), QStringList({"New entity..."}));

    Focus(tree, {"Entities (3)", "Customer"});
    commands.TreeMouseDown(&tree);
    EXPECT_EQ(Shown(), QStringList({"New entity...", "Properties...", "Delete entity...", "New attribute...",
                                    "New index...", "New trigger...", "Add label to object",
                                    "Delete label from object", "Related objects", "In diagrams"}));
    // Every label, sorted; the one the object carries is disabled.
    QStringList offered;
    for (QAction* a : commands.Item(QStringLiteral("putvAddLabel"))->menu()->actions())
        offered << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
    EXPECT_EQ(offered, QStringList({"Audit", "Finance (off)", "Plain"}));
    // Customer carries one label, "Finance", so the removal submenu has a single entry.
    EXPECT_EQ(commands.Item(QStringLiteral("putvRemoveLabel"))->menu()->actions().size(), 1);

    // A diagram other than the main one can have its objects edited; an
    // empty spot of the label browser offers the label manager.
    Focus(tree, {"Diagrams (3)", "Sales"});
    commands.TreeMouseDown(&tree);
    EXPECT_TRUE(Shown().contains(QStringLiteral("Add/remove objects...")));
    EXPECT_EQ(Shown().first(), QStringLiteral("New diagram..."));
    Focus(tree, {"Diagrams (3)", "Main Diagram"});
    commands.TreeMouseDown(&tree);
    EXPECT_FALSE(Shown().contains(QStringLiteral("Add/remove objects...")));
    commands.TreeMouseDown(labels.Tree());
    EXPECT_EQ(Shown(), QStringList({"Manage labels..."}));
    // Tests the combination: the removal item may be empty or enabled, but not both at once.
    EXPECT_FALSE(commands.Item(QStringLiteral("putvRemoveLabel"))->menu()->isEmpty() &&
                 commands.Item(QStringLiteral("putvRemoveLabel"))->isEnabled());
}

TEST_F(BrowserCommandsTest, DoubleClicksOpenEditorsAndNewCommandsFindTheirTable)
{
    TBRNObjectBrowserTree& tree = *objects.Tree();
    // The expected list follows the order of the calls. The Indexes folder opens its table on page
    // 2, the table itself and the diagram open on page 0, and the top folders open the list editor
    // of kind 8 and kind 5. The last one goes through the Properties command instead of a double
    // click.
    Focus(tree, {"Entities (3)", "Orders", "Indexes (0)"});
    commands.TreeDblClick(&tree);
    Focus(tree, {"Entities (3)", "Orders"});
    commands.TreeDblClick(&tree);
    Focus(tree, {"Diagrams (3)", "Sales"});
    commands.TreeDblClick(&tree);
    Focus(tree, {"Sequences (1)"});
    commands.TreeDblClick(&tree);
    Focus(tree, {"Domains (1)"});
    commands.putvPropertiesClick();
    EXPECT_EQ(edits, QStringList({"Orders/2", "Orders/0", "Sales/0", "list/8", "list/5"}));

    // "New trigger..." on the Triggers folder creates it in that folder's table.
    edits.clear();
    // The specific command and the general "new" command must give the same result on this folder,
    // hence two equal "new/7/Orders" entries.
    Focus(tree, {"Entities (3)", "Orders", "Triggers (1)"});
    commands.putvNewTriggerClick();
    Focus(tree, {"Entities (3)", "Orders", "Triggers (1)"});
    commands.putvNewClick();
    // The focus is on an attribute, two levels below the table, yet the new index must go to
    // Customer.
    Focus(tree, {"Entities (3)", "Customer", "Attributes (3)", "Email"});
    commands.putvNewIndexClick();
    // Views belong to no table, so the entry ends in an empty table name. Five commands run in
    // this part and four entries are expected, because the relationship node adds none.
    Focus(tree, {"Views (1)"});
    commands.putvNewClick();
    Focus(tree, {"Relationships (1)", "Customer_Orders"});
    commands.putvNewAttributeClick(); // not a part of a table: nothing
    EXPECT_EQ(edits, QStringList({"new/7/Orders", "new/7/Orders", "new/9/Customer", "new/15/"}));
}

TEST_F(BrowserCommandsTest, FocusSelectsOnTheDiagramAndLabelItemsChangeTheObject)
{
    TBRNObjectBrowserTree& tree = *objects.Tree();
    TBRNDiagram* main = project->Diagrams->GetMainDiagram();
    // Focus changes select on the active diagram, so the main one is activated before the first
    // check.
    project->Diagrams->SetActiveDiagram(main);
    Focus(tree, {"Entities (3)", "Customer", "Attributes (3)", "Name"});
    commands.TreeFocusChanged(&tree);
    // Fatal on failure, because front() on an empty selection is undefined. The focused node is an
    // attribute, but the selected item is its entity.
    ASSERT_EQ(main->Selection.Items().size(), 1u);
    EXPECT_EQ(main->Selection.Items().front()->ModelObject(), Entity("Customer"));

    // A diagram becomes the active one; there Product is not shown.
    TBRNDiagram* changed = nullptr;
    // Captures a local by reference, so this callback may only run while the test body is active.
    commands.ActiveDiagramChanged = [&](TBRNDiagram* d) { changed = d; };
    Focus(tree, {"Diagrams (3)", "Sales"});
    commands.TreeFocusChanged(&tree);
    EXPECT_EQ(changed, project->Diagrams->FindByName(QStringLiteral("Sales")));
    EXPECT_EQ(project->Diagrams->ActiveDiagram, changed);
    Focus(tree, {"Entities (3)", "Product"});
    commands.TreeFocusChanged(&tree);
    EXPECT_TRUE(changed->Selection.Items().empty());

    // The command accepts the text as a menu shows it, with the mnemonic ampersand; the stored
    // label is plain "Audit", added after the existing "Plain".
    commands.AddLabelClick(QStringLiteral("&Audit"));
    EXPECT_EQ(Entity("Product")->Labels, QStringList({"Plain", "Audit"}));
    // The counts are part of the node texts, so the lookup succeeds only if the label tree shows
    // these totals after the command.
    EXPECT_TRUE(Child(*labels.Tree(), Child(*labels.Tree(), nullptr, "Finance (3)"), "Audit (3)"));
    commands.RemoveLabelClick(QStringLiteral("Plain"));
    EXPECT_EQ(Entity("Product")->Labels, QStringList({"Audit"}));
    // Labels can be set on diagrams as well, through the same command and the focused node.
    Focus(tree, {"Diagrams (3)", "Archive"});
    commands.AddLabelClick(QStringLiteral("Finance"));
    EXPECT_EQ(project->Diagrams->FindByName(QStringLiteral("Archive"))->Labels, QStringList({"Finance"}));
}

TEST_F(BrowserCommandsTest, PackageCommandsKeepOrDropWhatTheDialogDecided)
{
    TBRNPackageBrowserTree& tree = *packages.Tree();
    TBRNPackages* store = project->DataDictionary->PackageStore.get();
    commands.PackageTreeMouseDown();
    QStringList shown;
    for (QAction* a : commands.PopupPackages->actions())
        if (a->isVisible())
            shown << a->text();
    EXPECT_EQ(shown, QStringList({"New package..."}));

    // A missing folder is offered for creation; No ends the command.
    bool accept = true;
    // `accept` is captured by reference, so assigning it later changes how the next simulated
    // dialog ends.
    commands.EditPackage = [&](TBRNPackage*, TBRNPackageItem*) { return accept; };
    services.Answer = false;
    commands.PopupPackagesClick(QStringLiteral("puNewPackage"));
    EXPECT_EQ(store->Packages.Count(), 0);
    ASSERT_EQ(services.Questions.size(), 1);
    EXPECT_TRUE(services.Questions[0].contains(QStringLiteral("This directory does not exist.")));
    services.Answer = true;
    commands.PopupPackagesClick(QStringLiteral("puNewPackage"));
    // Fatal on failure, since the following lines fetch the object at position 0.
    ASSERT_EQ(store->Packages.Count(), 1);
    EXPECT_EQ(store->Packages.GetObject(0)->GetName(), QStringLiteral("Package1"));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("packages/postgresql15"))).exists());
    EXPECT_EQ(tree.TreeModel()->Root().Children.size(), 1u);

    // A new item whose dialog is cancelled is removed again.
    tree.setCurrentIndex(tree.TreeModel()->index(0, 0));
    accept = false;
    commands.PopupPackagesClick(QStringLiteral("puNewPackageItem"));
    // Points to an object held by the store; it is used only up to the deletion of the package
    // below.
    auto* package = static_cast<TBRNPackage*>(store->Packages.GetObject(0));
    EXPECT_EQ(package->Items.Count(), 0);
    accept = true;
    tree.setCurrentIndex(tree.TreeModel()->index(0, 0)); // a rebuild leaves no focus
    commands.PopupPackagesClick(QStringLiteral("puNewPackageItem"));
    EXPECT_EQ(package->Items.Count(), 1);
    // The inner index is the package and the outer one its first child, the new item.
    tree.setCurrentIndex(tree.TreeModel()->index(0, 0, tree.TreeModel()->index(0, 0)));
    commands.PackageTreeMouseDown();
    EXPECT_TRUE(commands.Item(QStringLiteral("puDeletePackageItem"))->isVisible());
    commands.PopupPackagesClick(QStringLiteral("puDeletePackageItem"));
    EXPECT_EQ(package->Items.Count(), 0);
    // The focus returns to the package, the node the next command deletes. Answer is still true,
    // so the confirmation question lets it through.
    tree.setCurrentIndex(tree.TreeModel()->index(0, 0));
    commands.PopupPackagesClick(QStringLiteral("puDeletePackage"));
    EXPECT_EQ(store->Packages.Count(), 0);
    EXPECT_TRUE(services.Questions.last().startsWith(QStringLiteral("Are you sure you want to delete package \"")));

    // A target id that is no plain definition name gives no folder.
    const QString saved = store->DBID;
    // Each id is set directly on the store and must raise an error; among them are ids with a path
    // separator, a parent step and a line break. The streamed value names the failing id.
    for (const char* bad : {"../outside", "a/b", ".", "", "x\ny"}) {
        store->DBID = QString::fromLatin1(bad);
        EXPECT_THROW(TBRNBrowserCommands::CheckedPackageFolder(store), EBRNException) << bad;
    }
    // With the original id back, the same call must succeed, which ties the errors above to the
    // ids. The expected path ends in a slash.
    store->DBID = saved;
    EXPECT_EQ(TBRNBrowserCommands::CheckedPackageFolder(store),
              dir.file(QStringLiteral("packages/postgresql15/")));
}

} // namespace
