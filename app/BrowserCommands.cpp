/*
 * Builds two popup menus once and afterwards works by switching the visibility, caption and
 * enabled state of their actions, which are found by object name. A mouse-down, focus change or
 * double click stores the tree in LastTree; a tree command that follows reads the focused node
 * from there again, so the tree has to be recorded before the command runs. Commands then call a
 * std::function handler set from outside, or change labels and packages directly. Package changes
 * that go through also synchronize the table attributes with the packages and rebuild the package
 * tree.
 */
#include "app/BrowserCommands.h"

#include "app/BrowserSupport.h"
#include "app/core/AppDialogs.h"
#include "app/frmNewLabelBrowser.h"
#include "app/frmNewObjectBrowser.h"
#include "app/frmNewPackageBrowser.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "model/zPackages.h"
#include "project/BRNDiagrams.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The object name is the key by which Item() finds the action later, so it must match the strings
// in the show, enable and connect calls. The caption is free to change, as that of putvNew does.
QAction* browsercmd_add(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The plain name goes to the menu action, because that is what the parent menu's actions() lists
// and Item() searches. The submenu is then reached with Item("putvAddLabel")->menu(), while
// "putvAddLabelMenu" names the QMenu itself.
QAction* browsercmd_submenu(QMenu* menu, const char* name, const QString& caption)
{
    QMenu* sub = menu->addMenu(caption);
    sub->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub->menuAction();
}

// Lower case because the kind stands inside a caption: a display name "View" would give "New
// view...".
QString browsercmd_kind_lower(int kind)
{
    return ObjectKindDisplayName(kind).toLower();
}

} // namespace

TBRNBrowserCommands::TBRNBrowserCommands(QWidget* owner) : QObject(owner)
{
    PopupTreeview = new QMenu(owner);
    PopupTreeview->setObjectName(QStringLiteral("PopupTreeview"));
    browsercmd_add(PopupTreeview, "putvNew", QStringLiteral("New..."));
    browsercmd_add(PopupTreeview, "putvProperties", QStringLiteral("Properties..."));
    browsercmd_add(PopupTreeview, "putvDelete", QStringLiteral("Delete..."));
    // The separator is named as well, so that prepareTreePopup can hide it with the other actions
    // and bring it back for entities.
    PopupTreeview->addSeparator()->setObjectName(QStringLiteral("putvSeparator1"));
    browsercmd_add(PopupTreeview, "putvNewAttribute", QStringLiteral("New attribute..."));
    browsercmd_add(PopupTreeview, "putvNewIndex", QStringLiteral("New index..."));
    browsercmd_add(PopupTreeview, "putvNewTrigger", QStringLiteral("New trigger..."));
    browsercmd_submenu(PopupTreeview, "putvAddLabel", QStringLiteral("Add label to object"));
    browsercmd_submenu(PopupTreeview, "putvRemoveLabel", QStringLiteral("Delete label from object"));
    browsercmd_add(PopupTreeview, "putvManageLabels", QStringLiteral("Manage labels..."));
    browsercmd_add(PopupTreeview, "putvAddRemoveObjects", QStringLiteral("Add/remove objects..."));
    browsercmd_submenu(PopupTreeview, "putvRelatedObjects", QStringLiteral("Related objects"));
    browsercmd_submenu(PopupTreeview, "putvInDiagrams", QStringLiteral("In diagrams"));

    // Captured by value in the connected lambdas, since this local is gone when a click arrives.
    // It catches what derives from std::exception and reads the message as UTF-8.
    const auto guard = [](const std::function<void()>& f) {
        // A refusal or failure is shown, never thrown out of the event loop.
        try {
            f();
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromUtf8(e.what()));
        }
    };
    // Looks up the action by name, so the tree popup must be filled before these calls.
    // PopupPackages is still null at this point; Item() searches the tree popup first and returns
    // at the match, which is why a name passed here has to exist in PopupTreeview.
    const auto on = [&](const char* name, void (TBRNBrowserCommands::*handler)()) {
        // The menu is the context object, so Qt drops the connection when the menu is destroyed.
        QObject::connect(Item(QString::fromLatin1(name)), &QAction::triggered, PopupTreeview,
                         [this, handler, guard] { guard([this, handler] { (this->*handler)(); }); });
    };
    on("putvNew", &TBRNBrowserCommands::putvNewClick);
    on("putvProperties", &TBRNBrowserCommands::putvPropertiesClick);
    on("putvDelete", &TBRNBrowserCommands::putvDeleteClick);
    on("putvNewAttribute", &TBRNBrowserCommands::putvNewAttributeClick);
    on("putvNewIndex", &TBRNBrowserCommands::putvNewIndexClick);
    on("putvNewTrigger", &TBRNBrowserCommands::putvNewTriggerClick);
    on("putvAddRemoveObjects", &TBRNBrowserCommands::putvAddRemoveObjectsClick);
    // ManageLabels is tested at the click and not here, so the window can set or replace it after
    // construction.
    QObject::connect(Item(QStringLiteral("putvManageLabels")), &QAction::triggered, PopupTreeview, [this] {
        if (ManageLabels)
            ManageLabels();
    });

    PopupPackages = new QMenu(owner);
    PopupPackages->setObjectName(QStringLiteral("PopupPackages"));
    // The object name doubles as the command id: a QString copy is kept in the action's lambda and
    // handed to PopupPackagesClick, which branches on it. A renamed entry needs the same change
    // there and in PackageTreeMouseDown.
    for (const auto& [name, caption] : {std::pair{"puNewPackage", "New package..."},
                                        std::pair{"puPackageProperties", "Package properties..."},
                                        std::pair{"puDeletePackage", "Delete package"},
                                        std::pair{"puNewPackageItem", "New package item..."},
                                        std::pair{"puPackageItemProperties", "Package item properties..."},
                                        std::pair{"puDeletePackageItem", "Delete package item"}}) {
        QAction* a = browsercmd_add(PopupPackages, name, QString::fromLatin1(caption));
        const QString itemName = QString::fromLatin1(name);
        QObject::connect(a, &QAction::triggered, PopupPackages,
                         [this, itemName, guard] { guard([this, itemName] { PopupPackagesClick(itemName); }); });
    }
}

// A null store counts as an empty id, which the pattern refuses, so GetFolder() is reached with a
// real store.
QString TBRNBrowserCommands::CheckedPackageFolder(const TBRNPackages* store)
{
    // The first character may not be a dot, later ones may: "abc_1.2" matches, ".abc" and "a/b" do
    // not. Being static, the expression is built on the first call and then reused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    const QString id = store ? store->DBID : QString();
    // The pattern alone would let "a..b" through, so two dots in a row are tested separately.
    if (!plain.match(id).hasMatch() || id.contains(QLatin1String("..")))
        throw EBRNException(QStringLiteral("Target DBMS \"%1\" has no packages folder.").arg(id));
    return store->GetFolder();
}

// Searches the top level of both popups, not the entries inside submenus. An unknown name gives
// nullptr, and the callers here use the result without a test, so their names must be ones set in
// the constructor.
QAction* TBRNBrowserCommands::Item(const QString& objectName) const
{
    for (QMenu* menu : {PopupTreeview, PopupPackages})
        for (QAction* a : menu->actions())
            if (a->objectName() == objectName)
                return a;
    return nullptr;
}

// Serves callers both as a type test and as a check that the diagram is still in Diagrams: an
// object that is no diagram item, a diagram missing from the list and a null Diagrams give nullptr
// alike.
TBRNDiagram* TBRNBrowserCommands::diagramOf(const TBRNPersistent* object) const
{
    return TBRNDiagramItems::DiagramOf(object, Diagrams);
}

// --- Tree popup ------------------------------------------------------------------------

void TBRNBrowserCommands::TreeMouseDown(TBRNTreeOfObjects* tree)
{
    if (!DataDictionary || !tree)
        return;
    // The order matters: enableByHandlers decides on "Add label to object" by looking whether its
    // submenu is empty, and prepareTreePopup is what fills that submenu.
    prepareTreePopup(tree);
    enableByHandlers(tree);
}

// Sets the enabled state whether or not an entry is visible; visibility is prepareTreePopup's
// part. putvRemoveLabel is left out because its state depends on the object's labels and is set
// there.
void TBRNBrowserCommands::enableByHandlers(TBRNTreeOfObjects* tree)
{
    // An item whose handler the window has not set (its dialog or command is
    // not built yet) is shown disabled rather than doing nothing.
    const auto enable = [this](const char* name, bool on) { Item(QString::fromLatin1(name))->setEnabled(on); };
    TBRNTreeOfObjects::TNode* node = tree->FocusedNode();
    const int kind = node ? TBRNTreeOfObjects::GetNodeKind(node) : 0;
    // Follows the branches of putvNewClick, so that the entry is enabled by the same handler the
    // click will call. Without a focused node kind is 0 and AddObjectOfKind decides.
    bool canNew = bool(AddObjectOfKind);
    if (kind == okDiagram)
        canNew = bool(AddDiagram);
    else if (kind == okRelationship)
        canNew = bool(AddRelationshipByDialog) && bool(AppDialogs().ShowNewRelationship);
    enable("putvNew", canNew);
    // Folders are ruled out first, so a folder of diagrams counts as an ordinary node here. For a
    // diagram node, properties and delete depend on the diagram handlers instead of the object
    // ones.
    const bool diagram = node && !node->IsFolder() && diagramOf(node->Object);
    enable("putvProperties", diagram ? bool(EditDiagram) : bool(EditObject));
    enable("putvDelete", diagram ? bool(DeleteDiagram) : bool(DeleteObject));
    for (const char* name : {"putvNewAttribute", "putvNewIndex", "putvNewTrigger"})
        enable(name, bool(AddObjectOfKind));
    enable("putvManageLabels", bool(ManageLabels));
    enable("putvAddRemoveObjects", bool(EditDiagram));
    enable("putvRelatedObjects", bool(BuildEntityMenus));
    enable("putvInDiagrams", bool(BuildEntityMenus));
    enable("putvAddLabel", !Item(QStringLiteral("putvAddLabel"))->menu()->isEmpty());
}

// Hides the whole menu and resets the two changing captions, then shows what fits the focused
// node. Because of this start, the early returns below leave the other entries hidden instead of
// as the previous click left them.
void TBRNBrowserCommands::prepareTreePopup(TBRNTreeOfObjects* tree)
{
    LastTree = tree;
    for (QAction* a : PopupTreeview->actions())
        a->setVisible(false);
    Item(QStringLiteral("putvNew"))->setText(QStringLiteral("New..."));
    Item(QStringLiteral("putvDelete"))->setText(QStringLiteral("Delete..."));
    const auto show = [this](const char* name) { Item(QString::fromLatin1(name))->setVisible(true); };

    TBRNTreeOfObjects::TNode* node = tree->FocusedNode();
    // With no node focused, the label browser still offers label management; in another tree the
    // menu stays without visible entries.
    if (!node) {
        if (dynamic_cast<TBRNLabelBrowserTree*>(tree))
            show("putvManageLabels");
        return;
    }
    const int kind = TBRNTreeOfObjects::GetNodeKind(node);
    QAction* newItem = Item(QStringLiteral("putvNew"));
    // A folder gets one entry for creating an object of its kind. Index and attribute folders use
    // the dedicated items, which find the entity through newPartOfEntity; trigger folders use
    // putvNew, whose click handler looks up the entity itself.
    if (node->IsFolder()) {
        if (kind == okIndex)
            show("putvNewIndex");
        else if (kind == okAttribute)
            show("putvNewAttribute");
        else {
            newItem->setText(QStringLiteral("New ") + browsercmd_kind_lower(kind) + QStringLiteral("..."));
            show("putvNew");
        }
        return;
    }
    TBRNPersistent* object = node->Object;
    newItem->setText(QStringLiteral("New ") + browsercmd_kind_lower(kind) + QStringLiteral("..."));
    Item(QStringLiteral("putvDelete"))
        ->setText(QStringLiteral("Delete ") + browsercmd_kind_lower(kind) + QStringLiteral("..."));
    show("putvNew");
    show("putvProperties");
    show("putvDelete");
    // A label node gets "Manage labels..." in place of the two label submenus.
    auto* label = dynamic_cast<TBRNLabel*>(object);
    if (!label) {
        // Labels sit on the named object itself or, for a diagram node, on the diagram behind it.
        // An object that is neither leaves the list empty.
        QStringList carried;
        if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object))
            carried = named->Labels;
        else if (TBRNDiagram* d = diagramOf(object))
            carried = d->Labels;
        QStringList all;
        if (Labels)
            for (int i = 0; i < Labels->Count(); ++i)
                all << Labels->GetObject(i)->GetName();
        std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        // A sorted copy without repeats: carried labels "b", "A", "b" give the entries "A", "b".
        // removeDuplicates compares case-sensitively, so "Key" and "key" would both stay.
        QStringList own = carried;
        own.removeDuplicates();
        std::sort(own.begin(), own.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        QMenu* add = Item(QStringLiteral("putvAddLabel"))->menu();
        QMenu* remove = Item(QStringLiteral("putvRemoveLabel"))->menu();
        // The submenus are reused from click to click. Clearing deletes the old entries and their
        // connections with them; without it the labels of the previous object would pile up.
        add->clear();
        remove->clear();
        for (const QString& name : all) {
            QAction* a = add->addAction(name);
            // A label already carried stays in the list but is disabled, whatever its letter case.
            a->setEnabled(!carried.contains(name, Qt::CaseInsensitive));
            QObject::connect(a, &QAction::triggered, add, [this, a] { AddLabelClick(a->text()); });
        }
        for (const QString& name : own) {
            QAction* a = remove->addAction(name);
            QObject::connect(a, &QAction::triggered, remove, [this, a] { RemoveLabelClick(a->text()); });
        }
        // The submenu is shown for objects without labels too, but disabled, as there is nothing
        // to take off.
        Item(QStringLiteral("putvRemoveLabel"))->setEnabled(!own.isEmpty());
        show("putvAddLabel");
        show("putvRemoveLabel");
    } else {
        show("putvManageLabels");
    }
    // The main diagram does not get this entry.
    if (TBRNDiagram* d = diagramOf(object); d && !d->IsMainDiagram)
        show("putvAddRemoveObjects");
    if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
        show("putvNewAttribute");
        show("putvNewIndex");
        // Trigger creation is offered when the target's settings turn triggers on; missing
        // settings count as off.
        if (DataDictionary->DatabaseSettings && DataDictionary->DatabaseSettings->enabletriggers)
            show("putvNewTrigger");
        show("putvSeparator1");
        QMenu* related = Item(QStringLiteral("putvRelatedObjects"))->menu();
        QMenu* inDiagrams = Item(QStringLiteral("putvInDiagrams"))->menu();
        // Without this handler the two submenus are not filled. They are still shown below, and
        // enableByHandlers then disables them.
        if (BuildEntityMenus)
            BuildEntityMenus(entity, related, inDiagrams);
        show("putvRelatedObjects");
        show("putvInDiagrams");
    }
}

// Carries the tree's selection over to the diagram: a diagram node makes its diagram the active
// one, another object is selected on the active diagram if it is there.
void TBRNBrowserCommands::selectOnDiagram(TBRNTreeOfObjects* tree)
{
    TBRNPersistent* object = tree->GetSelectedObject();
    if (TBRNDiagram* d = diagramOf(object)) {
        // The test for a real change keeps ActiveDiagramChanged from firing when the diagram is
        // already active. It fires after SetActiveDiagram, so the handler sees the new state.
        if (Diagrams && Diagrams->ActiveDiagram != d) {
            Diagrams->SetActiveDiagram(d);
            if (ActiveDiagramChanged)
                ActiveDiagramChanged(d);
        }
        return;
    }
    const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
    TBRNDiagram* active = Diagrams ? Diagrams->ActiveDiagram : nullptr;
    if (!named || !active)
        return;
    // Objects of these kinds return before the selection is touched, so focusing one leaves the
    // diagram's current selection as it is.
    switch (named->Kind) {
    case okProcedure:
    case okView:
    case okSequence:
    case okDomain:
    case okLabel:
        return;
    default:
        break;
    }
    // An attribute, index or trigger stands for its table: focusing a column of table Orders looks
    // for the ID of Orders. OwningEntityOf gives nullptr for the table itself, and then its own ID
    // is used.
    const TBRNNamedObject* shown = OwningEntityOf(named);
    const QString id = shown ? shown->ID : named->ID;
    if (active->ContainsObject(id))
        active->SelectObjectByID(id);
    else
        active->Selection.Clear();
}

void TBRNBrowserCommands::TreeFocusChanged(TBRNTreeOfObjects* tree)
{
    if (!tree)
        return;
    // Recorded before the selection step, so a menu command started later works on the tree that
    // last had the focus change.
    LastTree = tree;
    selectOnDiagram(tree);
}

// Also runs for "Properties...", through putvPropertiesClick, so both open the same editor. An
// object or diagram node opens its editor at page 0, a folder below an entity opens that entity at
// a matching page, and other folders may open a list editor by their caption.
void TBRNBrowserCommands::TreeDblClick(TBRNTreeOfObjects* tree)
{
    if (!tree)
        return;
    LastTree = tree;
    TBRNTreeOfObjects::TNode* node = tree->FocusedNode();
    if (!node)
        return;
    selectOnDiagram(tree);
    if (!node->IsFolder()) {
        if (TBRNDiagram* d = diagramOf(node->Object)) {
            if (EditDiagram)
                EditDiagram(d, 0);
        } else if (auto* named = dynamic_cast<TBRNNamedObject*>(node->Object)) {
            if (EditObject)
                EditObject(named, 0);
        }
        return;
    }
    const QString caption = TBRNTreeOfObjects::GetNodeCaption(node);
    if (auto* entity = dynamic_cast<TBRNEntity*>(node->Parent ? node->Parent->Object : nullptr)) {
        // The folder's caption picks the page: Attributes 1, Indexes 2, Triggers 3. Another
        // caption gives -1, which opens nothing. The comparison is exact, so a changed folder
        // caption has to be changed here too.
        const int page = caption == QLatin1String("Attributes") ? 1
                         : caption == QLatin1String("Indexes")  ? 2
                         : caption == QLatin1String("Triggers") ? 3
                                                                : -1;
        if (page > 0 && EditObject)
            EditObject(entity, page);
        return;
    }
    const auto is = [&caption](const QString& text) { return caption.compare(text, Qt::CaseInsensitive) == 0; };
    // The sequences folder also answers to the target's own word for sequences.
    const QString ownWord = DataDictionary && DataDictionary->DatabaseSettings
                                ? DataDictionary->DatabaseSettings->seqslabel
                                : QString();
    // 0 means that no caption matched, and then no list is opened. An empty own word is tested
    // before it is compared, since it would otherwise match a folder with an empty caption.
    int kind = 0;
    if (is(QStringLiteral("Views")))
        kind = okView;
    else if (is(QStringLiteral("Procedures")))
        kind = okProcedure;
    else if (is(QStringLiteral("Sequences")) || is(QStringLiteral("Generators")) || (!ownWord.isEmpty() && is(ownWord)))
        kind = okSequence;
    else if (is(QStringLiteral("Domains")))
        kind = okDomain;
    if (kind && ShowObjectListEditor)
        ShowObjectListEditor(kind);
}

// Finds the table that the focused node of LastTree belongs to. The node's own object is tried
// first, then the owner of an attribute, index, trigger or constraint, and for a folder the object
// GetParentObject finds. With folderNodesToo false, an Indexes folder below Orders gives nullptr;
// with true it gives Orders.
TBRNEntity* TBRNBrowserCommands::nodeEntity(bool folderNodesToo) const
{
    TBRNTreeOfObjects::TNode* node = LastTree ? LastTree->FocusedNode() : nullptr;
    if (!node)
        return nullptr;
    if (auto* e = dynamic_cast<TBRNEntity*>(node->Object))
        return e;
    if (!node->IsFolder())
        return dynamic_cast<TBRNEntity*>(OwningEntity(node->Object));
    if (!folderNodesToo)
        return nullptr;
    return dynamic_cast<TBRNEntity*>(TBRNTreeOfObjects::GetParentObject(node));
}

void TBRNBrowserCommands::putvNewClick()
{
    TBRNDiagram* active = Diagrams ? Diagrams->ActiveDiagram : nullptr;
    // New objects are placed at the centre of the active diagram's view, or at a default TPoint
    // when no diagram is active.
    const TPoint at = active ? active->GetViewCenter() : TPoint{};
    TBRNTreeOfObjects::TNode* node = LastTree ? LastTree->FocusedNode() : nullptr;
    if (!node)
        return;
    const int kind = TBRNTreeOfObjects::GetNodeKind(node);
    if (kind == okDiagram) {
        if (AddDiagram)
            AddDiagram();
    } else if (kind == okRelationship) {
        if (AddRelationshipByDialog)
            AddRelationshipByDialog();
    } else if (kind == okAttribute || kind == okTrigger || kind == okIndex) {
        // These kinds cannot exist without a table, so the command ends quietly when no entity is
        // found. The kinds handled further down are passed with a null entity.
        TBRNEntity* entity = nodeEntity(true);
        if (entity && AddObjectOfKind)
            AddObjectOfKind(kind, entity, at);
    } else if (AddObjectOfKind) {
        AddObjectOfKind(kind, nullptr, at);
    }
}

// Here the kind comes from the menu entry, where putvNewClick takes it from the node: with a table
// focused, "New index..." passes okIndex although the node itself is an entity.
void TBRNBrowserCommands::newPartOfEntity(int kind)
{
    TBRNTreeOfObjects::TNode* node = LastTree ? LastTree->FocusedNode() : nullptr;
    // A node directly below the tree's root is refused before the entity is looked up.
    if (!node || !node->Parent || node->Parent == &LastTree->TreeModel()->Root())
        return;
    TBRNEntity* entity = nodeEntity(true);
    TBRNDiagram* active = Diagrams ? Diagrams->ActiveDiagram : nullptr;
    if (entity && AddObjectOfKind)
        AddObjectOfKind(kind, entity, active ? active->GetViewCenter() : TPoint{});
}

void TBRNBrowserCommands::putvNewAttributeClick() { newPartOfEntity(okAttribute); }
void TBRNBrowserCommands::putvNewIndexClick() { newPartOfEntity(okIndex); }
void TBRNBrowserCommands::putvNewTriggerClick() { newPartOfEntity(okTrigger); }

void TBRNBrowserCommands::putvDeleteClick()
{
    TBRNPersistent* object = LastTree ? LastTree->GetSelectedObject() : nullptr;
    if (!object)
        return;
    // Diagrams have their own handler and get no undo action from here.
    if (TBRNDiagram* d = diagramOf(object)) {
        if (DeleteDiagram)
            DeleteDiagram(d);
        return;
    }
    auto* named = dynamic_cast<TBRNNamedObject*>(object);
    if (!named || !DeleteObject)
        return;
    // Looked up before the deletion, while the object still exists. Deleting an index of Orders
    // begins "edit entity" with Orders as the changed object; deleting Orders itself has no owning
    // entity and begins "delete entity" with nullptr.
    TBRNNamedObject* entity = OwningEntityOf(named);
    if (BeginUndoAction)
        BeginUndoAction(entity ? QStringLiteral("edit entity") : QStringLiteral("delete entity"), entity);
    // BeginUndoAction needs its counterpart on every way out: committed when the handler reports a
    // deletion, dropped when it returns false or throws. The exception is passed on, so that the
    // guard around the menu click can show it.
    bool deleted = false;
    try {
        deleted = DeleteObject(named);
    } catch (...) {
        if (EndUndoAction)
            EndUndoAction(false);
        throw;
    }
    if (EndUndoAction)
        EndUndoAction(deleted);
}

// Works on the active diagram, not on the focused node; selectOnDiagram is what makes a focused
// diagram active. Page 1 is asked for, where a double click asks for page 0.
void TBRNBrowserCommands::putvAddRemoveObjectsClick()
{
    TBRNDiagram* active = Diagrams ? Diagrams->ActiveDiagram : nullptr;
    if (active && EditDiagram)
        EditDiagram(active, 1);
}

void TBRNBrowserCommands::changeLabel(const QString& itemCaption, bool add)
{
    // Menu texts may mark an access key with "&", which is no part of the label: "&Key" is looked
    // up as "Key".
    const QString label = QString(itemCaption).remove(u'&');
    TBRNPersistent* object = LastTree ? LastTree->GetSelectedObject() : nullptr;
    if (!object)
        return;
    if (TBRNDiagram* d = diagramOf(object))
        add ? d->AddLabel(label) : d->RemoveLabel(label);
    else if (auto* named = dynamic_cast<TBRNNamedObject*>(object))
        add ? named->AddLabel(label) : named->RemoveLabel(label);
    // The label tree is rebuilt after either change, even if the command came from another tree.
    if (LabelTree)
        LabelTree->Rebuild();
}

// --- Package popup -----------------------------------------------------------------------

void TBRNBrowserCommands::PackageTreeMouseDown()
{
    if (!DataDictionary || !PackageTree)
        return;
    for (QAction* a : PopupPackages->actions())
        a->setVisible(false);
    TBRNPersistent* object = PackageTree->GetSelectedObject();
    const auto show = [this](const char* name) { Item(QString::fromLatin1(name))->setVisible(true); };
    // With nothing selected a package can still be created. A package node and an item node get
    // three commands for their own kind.
    if (!object) {
        show("puNewPackage");
    } else if (dynamic_cast<TBRNPackage*>(object)) {
        show("puPackageProperties");
        show("puNewPackage");
        show("puDeletePackage");
    } else if (dynamic_cast<TBRNPackageItem*>(object)) {
        show("puPackageItemProperties");
        show("puNewPackageItem");
        show("puDeletePackageItem");
    }
    // New packages and items and their properties need the package dialog.
    for (const char* name : {"puNewPackage", "puPackageProperties", "puNewPackageItem", "puPackageItemProperties"})
        Item(QString::fromLatin1(name))->setEnabled(bool(EditPackage));
    // Deleting does not need the dialog, so these two stay enabled when EditPackage is not set.
    for (const char* name : {"puDeletePackage", "puDeletePackageItem"})
        Item(QString::fromLatin1(name))->setEnabled(true);
}

void TBRNBrowserCommands::PackageTreeDblClick()
{
    // One command name is enough for packages and items: PopupPackagesClick takes both from the
    // focused node, and the properties branch passes the item along if there is one.
    PopupPackagesClick(QStringLiteral("puPackageProperties"));
}

void TBRNBrowserCommands::rebuildPackages()
{
    if (PackageTree)
        PackageTree->Rebuild();
}

// Two null lists mean that nothing was renamed. The store must not be null; synchronize() tests
// that for its callers.
void SynchronizePackageAttributes(TBRNPackages* store, const QStringList* newNames, const QStringList* oldNames)
{
    // The store's own confirmation handler is set aside for this one call and replaced by a
    // question to the user, whose answer goes back through the confirm reference.
    const TBRNPackages::TConfirmEvent saved = store->OnConfirmDelete;
    store->OnConfirmDelete = [](TBRNPackages*, bool& confirm) {
        confirm = AskYesNo(QStringLiteral("The project contains attributes linked to non existing packages or non "
                                          "existing package items. Would you like to delete these attributes?"));
    };
    // Puts the saved handler back in its destructor, so it is restored even if
    // SynchronizeAttributes throws.
    struct Restore {
        TBRNPackages* s;
        TBRNPackages::TConfirmEvent e;
        ~Restore() { s->OnConfirmDelete = e; }
    } restore{store, saved};
    store->SynchronizeAttributes(newNames, oldNames);
}

void TBRNBrowserCommands::synchronize(const QStringList* newNames, const QStringList* oldNames)
{
    if (TBRNPackages* store = DataDictionary ? DataDictionary->PackageStore.get() : nullptr)
        SynchronizePackageAttributes(store, newNames, oldNames);
}

// The common path for new and existing packages and items. The two flags say what to take back on
// cancel: a freshly added item or package is removed again, an existing one is kept. An unset
// EditPackage counts as a cancel, so a new object does not stay behind unedited.
void TBRNBrowserCommands::editPackage(TBRNPackage* package, TBRNPackageItem* item, bool removeItemOnCancel,
                                      bool removePackageOnCancel)
{
    TBRNPackages* store = DataDictionary ? DataDictionary->PackageStore.get() : nullptr;
    // A copy taken before the dialog, which may rename the package.
    const QString oldName = package->GetName();
    const bool ok = EditPackage && EditPackage(package, item);
    if (!ok) {
        // The object is deleted just when Extract reports taking it out of the list, so one that
        // is not in the list is left alone.
        if (removeItemOnCancel && item && package->Items.Extract(item))
            delete item;
        if (removePackageOnCancel && store && store->Packages.Extract(package))
            delete package;
        rebuildPackages();
        return;
    }
    rebuildPackages();
    // A rename is passed as two lists that match by position: from "Package1" to "Money" gives new
    // {"Money"} and old {"Package1"}, so linked attributes can follow the new name. Without a
    // rename both lists are null.
    if (package->GetName() != oldName) {
        const QStringList newNames{package->GetName()};
        const QStringList oldNames{oldName};
        synchronize(&newNames, &oldNames);
    } else {
        synchronize(nullptr, nullptr);
    }
}

void TBRNBrowserCommands::PopupPackagesClick(const QString& itemName)
{
    TBRNPackages* store = DataDictionary ? DataDictionary->PackageStore.get() : nullptr;
    if (!store || !PackageTree)
        return;
    TBRNTreeOfObjects::TNode* node = PackageTree->FocusedNode();
    TBRNPackage* package = nullptr;
    TBRNPackageItem* item = nullptr;
    // A node below the top level is an item, with its package in the parent node. A top-level node
    // is taken as the package itself and leaves item null.
    if (node && node->Parent && node->Parent != &PackageTree->TreeModel()->Root()) {
        item = dynamic_cast<TBRNPackageItem*>(node->Object);
        package = dynamic_cast<TBRNPackage*>(node->Parent->Object);
    } else {
        package = dynamic_cast<TBRNPackage*>(PackageTree->GetSelectedObject());
    }

    if (itemName == QLatin1String("puNewPackageItem")) {
        if (package)
            editPackage(package, package->AddItem(), true, false);
    } else if (itemName == QLatin1String("puPackageProperties") ||
               itemName == QLatin1String("puPackageItemProperties")) {
        if (package)
            editPackage(package, item, false, false);
    } else if (itemName == QLatin1String("puNewPackage")) {
        // The folder comes from the store's checked target id (GetFolder
        // refuses an id that is no plain folder name).
        const QString folder = CheckedPackageFolder(store);
        if (!store->FolderExists()) {
            // Answering no leaves before the package is added, so there is nothing to take back.
            if (!AskYesNo(QStringLiteral("Packages for this target DBMS will be saved in the following directory: "
                                         "\"%1\". \r\n\r\nThis directory does not exist. Create this directory now?")
                              .arg(folder)))
                return;
            if (!store->ForceFolder())
                throw EBRNException(QStringLiteral("Unable to create directory \"%1\".").arg(folder));
        }
        // Added to the store before the dialog opens; the last flag of editPackage removes it
        // again on cancel.
        auto* created = static_cast<TBRNPackage*>(store->Packages.AddNew(ClassOf<TBRNPackage>(), true, store));
        // The name comes from a numbered file name in the packages folder with the path and
        // extension removed: "Package1.apk" would give "Package1".
        created->SetName(ExtractFileNameWithoutExt(
            MakeNumberedFileName(folder, QStringLiteral("Package"), QStringLiteral(".apk"))));
        editPackage(created, nullptr, false, true);
    } else if (itemName == QLatin1String("puDeletePackage")) {
        if (!package ||
            !AskYesNo(QStringLiteral("Are you sure you want to delete package \"") + package->GetName() +
                      QStringLiteral("\"?")))
            return;
        // Tree nodes hold plain pointers to the packages, so the tree is emptied before the
        // package goes and rebuilt at the end. The node variable must not be used after this.
        PackageTree->ClearTree();
        store->DeletePackage(package);
        // Runs after the deletion, so that attributes linked to the package now count as linked to
        // a missing one and the user is asked about them.
        synchronize(nullptr, nullptr);
        rebuildPackages();
    } else if (itemName == QLatin1String("puDeletePackageItem")) {
        if (!package || !item ||
            !AskYesNo(QStringLiteral("Are you sure you want to delete package item \"") + item->GetName() +
                      QStringLiteral("\"?")))
            return;
        // The same order as for a package: empty the tree, delete, synchronize, rebuild. The
        // question above reads the item's name while it still exists.
        PackageTree->ClearTree();
        if (package->Items.Extract(item))
            delete item;
        synchronize(nullptr, nullptr);
        rebuildPackages();
    }
}
