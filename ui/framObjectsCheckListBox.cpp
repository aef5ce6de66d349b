/*
 * Shows the objects of a data dictionary as a tree with check boxes and carries the user's choice
 * back to them. FillTree turns the flat list from BuildObjectCheckNodes into folders and leaves;
 * an item stores its object's pointer, null for a folder, and the other methods tell the two apart
 * by it. UnselectedKeys keeps the choice between fillings: it is handed over when the tree is
 * built, and ApplySelection rewrites it from the check marks. The tree does not own the objects,
 * so it has to be filled again before pointers to deleted ones are used.
 */
#include "ui/framObjectsCheckListBox.h"

#include "model/zDataDictionary.h"

#include <QApplication>
#include <QLabel>
#include <QStackedLayout>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <vector>

namespace {

constexpr int ocb_ObjectRole = Qt::UserRole + 1;

// Hides the tree while it is filled, and shows it again whatever happens.
struct ocb_ShowAgain {
    QStackedLayout* layout;
    QWidget* tree;
    ~ocb_ShowAgain() { layout->setCurrentWidget(tree); }
};

} // namespace

TFrameObjectsCheckListBox::TFrameObjectsCheckListBox(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameObjectsCheckListBox"));
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    lWait = new QLabel(QStringLiteral("Please wait while list is being filled..."), this);
    lWait->setObjectName(QStringLiteral("lWait"));
    lWait->setAlignment(Qt::AlignCenter);
    lWait->setAutoFillBackground(true);
    QPalette white = lWait->palette();
    white.setColor(QPalette::Window, Qt::white);
    lWait->setPalette(white);
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    Tree->setColumnCount(1);
    Tree->setUniformRowHeights(true);
    stack->addWidget(Tree);
    stack->addWidget(lWait);
    stack->setCurrentWidget(Tree);
}

TFrameObjectsCheckListBox::~TFrameObjectsCheckListBox() = default;

void TFrameObjectsCheckListBox::AddObjectKind(const QString& caption, const QString& className)
{
    m_kinds.append({caption, className});
}

// A tree filled from a dictionary that gave no nodes counts as not filled as well, and
// ApplySelection then works from the keys.
bool TFrameObjectsCheckListBox::IsFilled() const { return Tree->topLevelItemCount() > 0; }

void TFrameObjectsCheckListBox::FillTree()
{
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentWidget(lWait);
    // Lets the waiting label paint before the fill blocks the event loop. User input is held back
    // so that a click cannot start another action in the middle.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ocb_ShowAgain showAgain{stack, Tree};
    Tree->clear();
    if (!m_dictionary)
        return;
    const std::vector<TObjectCheckNode> nodes = BuildObjectCheckNodes(*m_dictionary, m_kinds, UnselectedKeys);
    // Built off the tree and added in one go per folder: the tree lays out once.
    QList<QTreeWidgetItem*> roots;
    // Holds the latest folder of each level, so a parent has to come before its children in the
    // list. An object of level 2 goes under the folder last stored at index 1, which itself hangs
    // under the one at index 0.
    std::vector<QTreeWidgetItem*> parents(3, nullptr);
    for (const TObjectCheckNode& node : nodes) {
        auto* item = new QTreeWidgetItem(QStringList(node.Text));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (!node.Object)
            flags |= Qt::ItemIsAutoTristate;
        item->setFlags(flags);
        item->setData(0, ocb_ObjectRole, QVariant::fromValue(quintptr(node.Object)));
        if (node.Level == 0)
            roots.append(item);
        else if (parents[size_t(node.Level - 1)])
            parents[size_t(node.Level - 1)]->addChild(item);
        if (!node.Object && node.Level < 2)
            parents[size_t(node.Level)] = item;
        // Leaves first: a folder takes its state from its children below.
        if (node.Object)
            item->setCheckState(0, node.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // A folder shows checked, unchecked or mixed by its objects (the tree
    // works that out); one without objects stays checked.
    std::function<void(QTreeWidgetItem*)> settle = [&](QTreeWidgetItem* folder) {
        if (folder->childCount() == 0)
            folder->setCheckState(0, Qt::Checked);
        // Goes down into folders only; leaves got their state when they were created.
        for (int i = 0; i < folder->childCount(); ++i)
            if (!ObjectOf(folder->child(i)))
                settle(folder->child(i));
    };
    for (QTreeWidgetItem* root : std::as_const(roots))
        settle(root);
    Tree->addTopLevelItems(roots);
    // Has to wait until the items are in the tree, since an item outside a view cannot be
    // expanded.
    for (QTreeWidgetItem* root : std::as_const(roots))
        root->setExpanded(true);
}

void TFrameObjectsCheckListBox::FocusFirstNode()
{
    if (QTreeWidgetItem* first = Tree->topLevelItem(0)) {
        Tree->setCurrentItem(first);
        Tree->setFocus();
    }
}

// Sets only the top items; their auto-tristate flag passes the state on to everything below.
void TFrameObjectsCheckListBox::SetAllChecked(bool checked)
{
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        Tree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

TBRNNamedObject* TFrameObjectsCheckListBox::ObjectOf(const QTreeWidgetItem* node) const
{
    return node ? reinterpret_cast<TBRNNamedObject*>(node->data(0, ocb_ObjectRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem* TFrameObjectsCheckListBox::NodeOf(const TBRNNamedObject* object) const
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (ObjectOf(*it) == object)
            return *it;
    return nullptr;
}

void TFrameObjectsCheckListBox::CheckObjects(const QList<TBRNNamedObject*>& objects)
{
    // Clearing first makes the checked leaves exactly the given objects. Folders are skipped and
    // take their state from their leaves; null pointers and objects not in the tree have no
    // effect.
    SetAllChecked(false);
    const QSet<TBRNNamedObject*> wanted(objects.cbegin(), objects.cend());
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (TBRNNamedObject* object = ObjectOf(*it); object && wanted.contains(object))
            (*it)->setCheckState(0, Qt::Checked);
}

void TFrameObjectsCheckListBox::GetUncheckedObjects(QList<TBRNNamedObject*>& list) const
{
    list.clear();
    // Folders drop out because they carry no object, so a partly checked folder adds just its
    // unchecked leaves.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (TBRNNamedObject* object = ObjectOf(*it); object && (*it)->checkState(0) == Qt::Unchecked)
            list.append(object);
}

// Asks the stored keys, not the tree, so a click shows up here only after ApplySelection.
bool TFrameObjectsCheckListBox::IsUnselected(const TBRNNamedObject* object) const
{
    const QString key = GetObjectCheckKey(object);
    for (const QString& k : UnselectedKeys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFrameObjectsCheckListBox::ApplySelection()
{
    // The tree, once filled, is the authority and the keys are rebuilt from it. Selected is only
    // ever cleared: an object that stays checked keeps the flag it had.
    if (IsFilled()) {
        UnselectedKeys.clear();
        QList<TBRNNamedObject*> unchecked;
        GetUncheckedObjects(unchecked);
        for (TBRNNamedObject* object : std::as_const(unchecked)) {
            object->Selected = false;
            UnselectedKeys.append(GetObjectCheckKey(object));
        }
        return;
    }
    // Without a filled tree the stored keys are applied directly, so an earlier choice holds even
    // if the list was not opened.
    if (m_dictionary)
        DeselectObjectsByKeys(*m_dictionary, UnselectedKeys);
}
