/*
 * Shows the project's labels as a tree, with the objects that carry them below, and turns drops on
 * that tree into label changes. FillTree offers labels, diagrams and model objects in that order;
 * FindFolderNodes answers under which nodes each belongs, and AddObjectNode makes the node.
 * AddObjectNode also notes label nodes in m_labelNodes, which FindFolderNodes reads through
 * labelNodes during the same rebuild, so labels have to come before what hangs below them.
 * DropFrom changes the labels themselves and then rebuilds.
 */
#include "app/frmNewLabelBrowser.h"

#include "app/frmNewObjectBrowser.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zLabel.h"
#include "project/BRNDiagrams.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QVBoxLayout>

TBRNLabelBrowserTree::TBRNLabelBrowserTree(QWidget* parent) : TBRNTreeOfObjects(parent)
{
    setAcceptDrops(true);
    setDropIndicatorShown(true);
}

void TBRNLabelBrowserTree::GetTreeLabels(QList<TBRNLabel*>& list) const
{
    list.clear();
    if (!Labels)
        return;
    for (int i = 0; i < Labels->Count(); ++i) {
        TBRNLabel* label = Labels->GetLabel(i);
        // Labels whose parents form a loop all have a parent, so none of them is a root here and
        // GetSubLabels is not started inside the loop.
        if (!label || !label->IsTreeLabel || Labels->FindParentLabel(label))
            continue;
        list.append(label);
        GetSubLabels(*Labels, label, list, true);
    }
}

void TBRNLabelBrowserTree::GetObjectLabels(const TBRNPersistent* object, QStringList& list) const
{
    list.clear();
    // A label's place comes from its parent label, so it reports no labels. The test has to
    // precede the one for named objects, which a label can pass too.
    if (dynamic_cast<const TBRNLabel*>(object))
        return;
    if (const auto* named = dynamic_cast<const TBRNNamedObject*>(object))
        list = named->Labels;
    else if (TBRNDiagram* d = GetDiagram(object))
        list = d->Labels;
}

QList<TBRNTreeOfObjects::TNode*> TBRNLabelBrowserTree::labelNodes(const TBRNLabel* label) const
{
    // During a rebuild the hash answers, with an empty list for a label that has no node;
    // otherwise the tree itself is searched.
    if (Rebuilding())
        return m_labelNodes.value(label);
    QList<TNode*> nodes;
    FindObjectNodes(const_cast<TBRNLabel*>(label), nodes);
    return nodes;
}

void TBRNLabelBrowserTree::GetLabelParentNodes(const TBRNPersistent* object, QList<TNode*>& list) const
{
    if (!Labels)
        return;
    QStringList names;
    GetObjectLabels(object, names);
    for (const QString& name : names) {
        const auto* label = dynamic_cast<const TBRNLabel*>(Labels->FindByName(name));
        if (!label)
            continue;
        // The list is not cleared first, so callers can collect into it. A node goes in once even
        // if the object names a label twice.
        for (TNode* n : labelNodes(label))
            if (!list.contains(n))
                list.append(n);
    }
}

bool TBRNLabelBrowserTree::IsLabelInSubtree(const TBRNLabel* label, const TBRNLabel* ancestor) const
{
    if (!label || !ancestor)
        return false;
    if (label == ancestor)
        return true;
    // Walk up from the label; a cycle already in the data ends the walk.
    QSet<const TBRNLabel*> seen{label};
    const TBRNLabel* p = Labels ? Labels->FindParentLabel(label) : nullptr;
    // With C below B below A, asking for C and A visits B, then A, and gives true. If B and C are
    // each other's parent, the walk from C goes to B, meets C again in seen and ends with false.
    while (p && !seen.contains(p)) {
        if (p == ancestor)
            return true;
        seen.insert(p);
        p = Labels->FindParentLabel(p);
    }
    return false;
}

bool TBRNLabelBrowserTree::AttachLabel(TBRNPersistent* object, TBRNLabel* label)
{
    if (!object || !label)
        return false;
    // With C somewhere below A, attaching A to C asks whether C lies in A's subtree, gets true and
    // is refused. A label attached to itself is refused the same way.
    if (auto* sub = dynamic_cast<TBRNLabel*>(object)) {
        // The new parent may not be the label itself or one of its sub-labels:
        // the tree would recurse for ever.
        if (IsLabelInSubtree(label, sub))
            return false;
        sub->ParentLabelID = label->ID;
        return true;
    }
    if (auto* named = dynamic_cast<TBRNNamedObject*>(object))
        return named->AddLabel(label->GetName());
    if (TBRNDiagram* d = GetDiagram(object))
        return d->AddLabel(label->GetName());
    return false;
}

bool TBRNLabelBrowserTree::DetachLabel(TBRNPersistent* object, TBRNLabel* label)
{
    // A label's place is held in ParentLabelID and not in a label list, so DropFrom clears that
    // field instead.
    if (!object || !label || dynamic_cast<TBRNLabel*>(object))
        return false;
    if (auto* named = dynamic_cast<TBRNNamedObject*>(object))
        return named->RemoveLabel(label->GetName());
    if (TBRNDiagram* d = GetDiagram(object))
        return d->RemoveLabel(label->GetName());
    return false;
}

TBRNDiagram* TBRNLabelBrowserTree::GetDiagram(const TBRNPersistent* object) const
{
    return TBRNDiagramItems::DiagramOf(object, Diagrams);
}

void TBRNLabelBrowserTree::ClearTree()
{
    setCurrentIndex({});
    m_labelNodes.clear();
    TreeModel()->Clear();
}

void TBRNLabelBrowserTree::BeforeRebuild()
{
    // Open labels are remembered by label and not by node, because a rebuild makes new nodes. The
    // stored pointers are only compared, never followed.
    m_expanded.clear();
    QSet<const TBRNLabel*> seen;
    for (TNode* n : AllNodes()) {
        const auto* label = dynamic_cast<const TBRNLabel*>(n->Object);
        if (!label || seen.contains(label))
            continue;
        seen.insert(label); // only the first node counts
        if (isExpanded(TreeModel()->IndexOf(n)))
            m_expanded.insert(label);
    }
}

void TBRNLabelBrowserTree::AfterRebuild()
{
    // The loop runs over labels that have a node now, so a remembered label that is gone needs no
    // check.
    for (auto it = m_labelNodes.cbegin(); it != m_labelNodes.cend(); ++it)
        if (m_expanded.contains(it.key()) && !it.value().isEmpty())
            expand(TreeModel()->IndexOf(it.value().first()));
}

void TBRNLabelBrowserTree::FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const
{
    if (const auto* label = dynamic_cast<const TBRNLabel*>(object)) {
        const TBRNLabel* parent = Labels ? Labels->FindParentLabel(label) : nullptr;
        // A parent that is found but has no node leaves the list empty, so the label does not slip
        // up to the top level.
        if (parent)
            list.append(labelNodes(parent));
        else
            list.append(nullptr); // the top level
        return;
    }
    GetLabelParentNodes(object, list);
    // In a rebuild AddEntityFolders puts the parts into these folders itself, so naming the
    // folders here as well would show a part twice.
    if (Rebuilding())
        return;
    // Outside a rebuild a new attribute, index or trigger also goes into the
    // folder of its kind below every node of its entity.
    TBRNNamedObject* entity = OwningEntity(object);
    if (!entity)
        return;
    const quint8 kind = GetObjectKind(object);
    QList<TNode*> entityNodes;
    FindObjectNodes(entity, entityNodes);
    // An entity shown under two labels has two nodes, so its new attribute gets two folder places,
    // besides those under labels of its own.
    for (TNode* e : entityNodes)
        for (const auto& c : e->Children)
            if (c->IsFolder() && c->Kind == kind) {
                list.append(c.get());
                break;
            }
}

quint8 TBRNLabelBrowserTree::GetObjectKind(const TBRNPersistent* object) const
{
    if (dynamic_cast<const TBRNDiagramItem*>(object))
        return okDiagram;
    return TBRNTreeOfObjects::GetObjectKind(object);
}

int TBRNLabelBrowserTree::CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const
{
    int result = 0;
    if (sortMode == 1 && CompareByPosition(a, b, Diagrams, result))
        return result;
    const auto* la = dynamic_cast<const TBRNLabel*>(a);
    const auto* lb = dynamic_cast<const TBRNLabel*>(b);
    if (la && lb)
        return QString::compare(la->GetName(), lb->GetName(), Qt::CaseInsensitive);
    // A label called Zoo thus stands before an entity called Account; the next test gives the
    // opposite sign for swapped arguments, as sorting needs.
    if (la && b)
        return -1; // labels before the other objects
    if (lb && a)
        return 1;
    return TBRNTreeOfObjects::CompareObjects(a, b, sortMode);
}

QString TBRNLabelBrowserTree::GetNodeText(const TNode* node) const
{
    if (!node)
        return {};
    // The count takes direct children only, sub-labels included: two sub-labels and three objects
    // give (5).
    if (const auto* label = dynamic_cast<const TBRNLabel*>(node->Object))
        return label->GetName() + QStringLiteral(" (") + QString::number(node->Children.size()) + u')';
    // A part of an entity right under a label names its entity.
    const auto* named = dynamic_cast<const TBRNNamedObject*>(node->Object);
    // Folder nodes carry no object, so a part inside an entity's folder fails the last test and
    // takes the base text.
    if (named && OwningEntity(named) && node->Parent && node->Parent->Object)
        return named->GetDisplayName();
    return TBRNTreeOfObjects::GetNodeText(node);
}

QString TBRNLabelBrowserTree::GetObjectText(const TBRNPersistent* object) const
{
    if (const auto* item = dynamic_cast<const TBRNDiagramItem*>(object))
        return GetDiagram(object) ? item->Diagram->Name() : QString();
    const auto* named = dynamic_cast<const TBRNNamedObject*>(object);
    if (named && !OwningEntity(named) && !dynamic_cast<const TBRNLabel*>(named))
        return BrowserObjectName(named, DisplaySchemaNames);
    return TBRNTreeOfObjects::GetObjectText(object);
}

void TBRNLabelBrowserTree::FillTree()
{
    m_labelNodes.clear();
    if (!Labels)
        return;
    QList<TBRNLabel*> labels;
    GetTreeLabels(labels);
    if (labels.isEmpty())
        return;
    // GetTreeLabels puts a parent before its sub-labels, so the parent's node is already in
    // m_labelNodes when FindFolderNodes asks for it.
    for (TBRNLabel* label : labels)
        AddObject(label);
    if (Diagrams)
        for (TBRNDiagram* d : Diagrams->Items())
            AddObject(m_diagramItems.ItemOf(d));
    if (!DataDictionary)
        return;
    for (int i = 0; i < DataDictionary->Count(); ++i) {
        TBRNNamedObject* o = DataDictionary->GetObject(i);
        AddObject(o);
        // Parts can carry labels of their own, so they are offered even when their entity has
        // none.
        if (auto* e = dynamic_cast<TBRNEntity*>(o))
            OfferEntityParts(this, e);
    }
}

TBRNTreeOfObjects::TNode* TBRNLabelBrowserTree::AddObjectNode(TNode* parent, TBRNPersistent* object)
{
    if (auto* label = dynamic_cast<TBRNLabel*>(object)) {
        TNode* node = AddNode(parent, QString(), object, 2, okLabel);
        if (node)
            m_labelNodes[label].append(node);
        return node;
    }
    TNode* node = AddNode(parent, QString(), object, 0, GetObjectKind(object));
    if (auto* e = dynamic_cast<TBRNEntity*>(object))
        AddEntityFolders(this, node, e,
                         DataDictionary && DataDictionary->DatabaseSettings &&
                             DataDictionary->DatabaseSettings->enabletriggers);
    return node;
}

QVariant TBRNLabelBrowserTree::GetNodeImage(const TNode* node) const
{
    return BrowserNodeImage(node);
}

void TBRNLabelBrowserTree::DropFrom(TBRNTreeOfObjects* source, TNode* target)
{
    if (!DataDictionary || !Labels)
        return;
    if (!dynamic_cast<TBRNObjectBrowserTree*>(source) && !dynamic_cast<TBRNLabelBrowserTree*>(source))
        return;
    TNode* draggedNode = source->FocusedNode();
    TBRNPersistent* dragged = GetNodeObject(draggedNode);
    if (!dragged || dragged == GetNodeObject(target))
        return;
    bool changed = false;
    auto* draggedLabel = dynamic_cast<TBRNLabel*>(dragged);
    if (target) {
        auto* targetLabel = dynamic_cast<TBRNLabel*>(GetNodeObject(target));
        // A drop on an object right under a label counts as a drop on that label. An attribute in
        // an entity's folder has the folder as its parent, so a drop there is ignored.
        if (!targetLabel && target->Parent)
            targetLabel = dynamic_cast<TBRNLabel*>(GetNodeObject(target->Parent));
        if (!targetLabel)
            return;
        changed = AttachLabel(dragged, targetLabel);
        // Within one tree a drag moves the object: from A to B it gains B and loses A. From
        // another tree it only gains the label. If both labels are the same nothing is detached,
        // or the drop would take the label away.
        if (!draggedLabel && source == this && draggedNode->Parent) {
            auto* from = dynamic_cast<TBRNLabel*>(GetNodeObject(draggedNode->Parent));
            // DetachLabel stands before the "or" so that it runs even when changed is already
            // true.
            if (from && from != targetLabel)
                changed = DetachLabel(dragged, from) || changed;
        }
    } else if (draggedLabel && !draggedLabel->ParentLabelID.isEmpty()) {
        // On empty space a sub-label moves to the top level; other objects keep their labels.
        draggedLabel->ParentLabelID.clear();
        changed = true;
    }
    // The rebuild comes last, since it replaces the nodes that draggedNode and target point to.
    if (changed)
        Rebuild();
}

namespace {
// The trees whose nodes may be dropped on the label browser.
TBRNTreeOfObjects* labelbrowser_source(const QDropEvent* event)
{
    TBRNTreeOfObjects* source = BrowserDragSource(event);
    return dynamic_cast<TBRNObjectBrowserTree*>(source) || dynamic_cast<TBRNLabelBrowserTree*>(source) ? source
                                                                                                         : nullptr;
}
} // namespace

void TBRNLabelBrowserTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends move events only after the enter event was accepted, so both give the same answer.
    dragMoveEvent(event);
}

void TBRNLabelBrowserTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (labelbrowser_source(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBRNLabelBrowserTree::dropEvent(QDropEvent* event)
{
    TBRNTreeOfObjects* source = labelbrowser_source(event);
    if (!source) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFrom(source, TreeModel()->Node(indexAt(event->position().toPoint())));
}

// --- Window ------------------------------------------------------------------------------

TFormNewLabelBrowser::TFormNewLabelBrowser(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFormNewLabelBrowser"));
    setWindowTitle(QStringLiteral("Labeled objects"));
    SetWhiteBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* pObjects = new QWidget(this);
    pObjects->setObjectName(QStringLiteral("pObjects"));
    auto* inner = new QVBoxLayout(pObjects);
    inner->setContentsMargins(0, 0, 0, 0);
    m_tree = new TBRNLabelBrowserTree(pObjects);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu); // the main window's PopupTreeview
    inner->addWidget(m_tree);
    layout->addWidget(pObjects);
    resize(250, 300);
}

void TFormNewLabelBrowser::Bind(TBRNDataDictionary* dictionary, TBRNDiagrams* diagrams, TBRNLabels* labels)
{
    // The old nodes refer to the previous project's objects, so they go before the pointers
    // change. With null Labels the rebuild leaves the tree empty.
    m_tree->ClearTree();
    m_tree->DataDictionary = dictionary;
    m_tree->Diagrams = diagrams;
    m_tree->Labels = labels;
    m_tree->Rebuild();
}
