/*
 * Shows objects in a tree of folders and object nodes, backed by a Qt item model that owns the
 * nodes. Rebuild empties the model, lets FillTree add nodes through AddNode, and sorts once at the
 * end; AddObject and RemoveObjectNodes make single changes in between. Model indexes carry raw
 * node pointers, and a node's Row must equal its position among its siblings, so whatever moves
 * nodes renumbers them. The object map, the folder cache and the list of parents waiting for a
 * sort hold raw pointers too and must be updated or dropped when nodes go. With a filter set, the
 * tree becomes a flat list of the matching objects.
 */
#include "ui/zTreeOfObjects.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/zNamedObject.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

// --- Model -------------------------------------------------------------------------

TBRNTreeOfObjectsModel::TBRNTreeOfObjectsModel(TBRNTreeOfObjects* tree) : QAbstractItemModel(tree), m_tree(tree) {}

// An invalid index gives null, not the hidden root; callers that mean the top level pick m_root
// themselves.
TBRNTreeNode* TBRNTreeOfObjectsModel::Node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TBRNTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TBRNTreeOfObjectsModel::IndexOf(const TBRNTreeNode* node) const
{
    // The hidden root has no index of its own: Qt uses the invalid index for the top level, and
    // the row signals rely on that.
    if (!node || node == &m_root)
        return {};
    return createIndex(node->Row, 0, const_cast<TBRNTreeNode*>(node));
}

QModelIndex TBRNTreeOfObjectsModel::index(int row, int column, const QModelIndex& parent) const
{
    const TBRNTreeNode* p = parent.isValid() ? Node(parent) : &m_root;
    if (row < 0 || column != 0 || size_t(row) >= p->Children.size())
        return {};
    return createIndex(row, column, p->Children[size_t(row)].get());
}

QModelIndex TBRNTreeOfObjectsModel::parent(const QModelIndex& child) const
{
    const TBRNTreeNode* n = Node(child);
    return n ? IndexOf(n->Parent) : QModelIndex();
}

int TBRNTreeOfObjectsModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TBRNTreeNode* p = parent.isValid() ? Node(parent) : &m_root;
    return int(p->Children.size());
}

int TBRNTreeOfObjectsModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TBRNTreeOfObjectsModel::data(const QModelIndex& index, int role) const
{
    TBRNTreeNode* n = Node(index);
    if (!n)
        return {};
    // Reading the text is more than a query: ShownText records what was shown and may queue a new
    // sort after a rename.
    if (role == Qt::DisplayRole)
        return m_tree->ShownText(n);
    if (role == Qt::DecorationRole)
        return m_tree->GetNodeImage(n);
    return {};
}

Qt::ItemFlags TBRNTreeOfObjectsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

TBRNTreeNode* TBRNTreeOfObjectsModel::AddChild(TBRNTreeNode* parent, std::unique_ptr<TBRNTreeNode> node)
{
    const int row = int(parent->Children.size());
    node->Parent = parent;
    node->Row = row;
    // Inside a reset, row signals must not be sent; the views read everything again when it ends.
    // Outside one, the signal has to come before Children changes.
    if (!InReset())
        beginInsertRows(IndexOf(parent), row, row);
    parent->Children.push_back(std::move(node));
    // node was moved from, so the stored child is used. A node that arrives with children gets
    // them registered too.
    indexSubtree(parent->Children.back().get());
    if (!InReset())
        endInsertRows();
    return parent->Children.back().get();
}

void TBRNTreeOfObjectsModel::indexSubtree(TBRNTreeNode* node)
{
    // One object may stand in several places, so the map keeps a list of nodes for it.
    if (node->Object)
        m_byObject[node->Object].push_back(node);
    for (const auto& c : node->Children)
        indexSubtree(c.get());
}

void TBRNTreeOfObjectsModel::unindexSubtree(TBRNTreeNode* node)
{
    if (node->Object) {
        auto it = m_byObject.find(node->Object);
        if (it != m_byObject.end()) {
            std::vector<TBRNTreeNode*>& nodes = it.value();
            nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
            // Dropping an empty list lets NodesOf answer null for an object without nodes.
            if (nodes.empty())
                m_byObject.erase(it);
        }
    }
    for (const auto& c : node->Children)
        unindexSubtree(c.get());
}

// The result points into the map, so adding or deleting nodes can invalidate it; copy it before
// changing the tree.
const std::vector<TBRNTreeNode*>* TBRNTreeOfObjectsModel::NodesOf(const TBRNPersistent* object) const
{
    auto it = m_byObject.constFind(object);
    return it == m_byObject.constEnd() ? nullptr : &it.value();
}

// Sends no signals itself, so it has to run between BeginReset and EndReset.
void TBRNTreeOfObjectsModel::ClearNodes()
{
    m_root.Children.clear();
    m_byObject.clear();
}

void TBRNTreeOfObjectsModel::DeleteNode(TBRNTreeNode* node)
{
    TBRNTreeNode* parent = node->Parent;
    const int row = node->Row;
    if (!InReset())
        beginRemoveRows(IndexOf(parent), row, row);
    // Must come before the erase, which frees the node and its subtree; the map would otherwise
    // keep dangling pointers.
    unindexSubtree(node);
    parent->Children.erase(parent->Children.begin() + row);
    // Closes the gap in the numbering: after deleting row 1 of 4, the old rows 2 and 3 become 1
    // and 2.
    for (size_t i = size_t(row); i < parent->Children.size(); ++i)
        parent->Children[i]->Row = int(i);
    if (!InReset())
        endRemoveRows();
}

void TBRNTreeOfObjectsModel::Clear()
{
    BeginReset();
    ClearNodes();
    EndReset();
}

// Resets may nest: only the outermost pair signals the views, and each BeginReset needs its
// EndReset.
void TBRNTreeOfObjectsModel::BeginReset()
{
    if (m_resetDepth++ == 0)
        beginResetModel();
}

void TBRNTreeOfObjectsModel::EndReset()
{
    if (--m_resetDepth == 0)
        endResetModel();
}

// Sorts the children of one node, or of the whole subtree when recursive. The sort is stable, so
// nodes that CompareNodes calls equal keep the order in which they were added.
void TBRNTreeOfObjectsModel::SortChildren(TBRNTreeNode* parent, bool recursive)
{
    const bool announce = !InReset();
    if (announce)
        Q_EMIT layoutAboutToBeChanged({IndexOf(parent)}, QAbstractItemModel::VerticalSortHint);
    const auto sortOne = [this](TBRNTreeNode* p) {
        std::stable_sort(p->Children.begin(), p->Children.end(),
                         [this](const std::unique_ptr<TBRNTreeNode>& a, const std::unique_ptr<TBRNTreeNode>& b) {
                             return m_tree->CompareNodes(a.get(), b.get()) < 0;
                         });
        // Row has to follow the new positions at once, since IndexOf builds indexes from it.
        for (size_t i = 0; i < p->Children.size(); ++i)
            p->Children[i]->Row = int(i);
    };
    std::vector<TBRNTreeNode*> pending{parent};
    while (!pending.empty()) {
        TBRNTreeNode* p = pending.back();
        pending.pop_back();
        sortOne(p);
        if (recursive)
            for (const auto& c : p->Children)
                if (!c->Children.empty())
                    pending.push_back(c.get());
    }
    if (announce) {
        // Persistent indexes point at nodes: give them the nodes' new rows.
        const QModelIndexList old = persistentIndexList();
        QModelIndexList now;
        now.reserve(old.size());
        for (const QModelIndex& i : old) {
            // Sorting moves only the owning pointers, not the nodes, so the pointer in an old
            // index still finds its node.
            auto* n = static_cast<TBRNTreeNode*>(i.internalPointer());
            now.append(createIndex(n->Row, i.column(), n));
        }
        changePersistentIndexList(old, now);
        Q_EMIT layoutChanged({IndexOf(parent)}, QAbstractItemModel::VerticalSortHint);
    }
}

// --- Tree ----------------------------------------------------------------------------

namespace {
QPixmap tree_glyph(const QPolygon& triangle)
{
    // Drawn on fuchsia, which is then the transparent colour.
    QImage img(9, 9, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 255));
    {
        // The inner block ends the painter before the image is converted. Drawing is not
        // antialiased, so no blended pixels escape the fuchsia mask.
        QPainter p(&img);
        p.setPen(QColor(160, 160, 164));
        p.setBrush(QColor(160, 160, 164));
        p.drawPolygon(triangle);
    }
    QPixmap pm = QPixmap::fromImage(img);
    pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255)));
    return pm;
}

const TBRNNamedObject* tree_named(const TBRNPersistent* object)
{
    // Gives null for a null object and for one that is not a named object; callers then fall back
    // to an empty text or kind 0.
    return dynamic_cast<const TBRNNamedObject*>(object);
}
} // namespace

TBRNTreeOfObjects::TBRNTreeOfObjects(QWidget* parent) : QTreeView(parent)
{
    m_model = new TBRNTreeOfObjectsModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false); // dragging starts in the mouse-move step
    m_expandedGlyph = tree_glyph(QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 6)}));
    m_collapsedGlyph = tree_glyph(QPolygon({QPoint(2, 0), QPoint(6, 4), QPoint(2, 8)}));
}

TBRNTreeOfObjects::~TBRNTreeOfObjects() = default;

void TBRNTreeOfObjects::BeginTreeUpdate()
{
    // While m_updating is set, AddObject does nothing; the rebuild in EndTreeUpdate is what brings
    // those objects in. The flag is not a counter, so the first EndTreeUpdate ends the update even
    // when calls are nested.
    setUpdatesEnabled(false);
    m_updating = true;
}

void TBRNTreeOfObjects::EndTreeUpdate()
{
    setUpdatesEnabled(true);
    m_updating = false;
    Rebuild();
}

// Refills the whole tree. BeforeRebuild runs even with AutoRefresh off, while the rest is then
// skipped.
void TBRNTreeOfObjects::Rebuild()
{
    BeforeRebuild();
    if (!AutoRefresh)
        return;
    m_rebuilding = true;
    const bool savedAutoSort = AutoSort;
    const bool wasUpdating = !updatesEnabled();
    // Puts the state back on normal return and on an exception alike. It runs after AfterRebuild,
    // which therefore still sees m_rebuilding set and AutoSort off.
    struct Restore {
        TBRNTreeOfObjects* t;
        bool autoSort;
        bool wasUpdating;
        ~Restore()
        {
            t->AutoSort = autoSort;
            t->m_rebuilding = false;
            if (!wasUpdating)
                t->setUpdatesEnabled(true);
        }
    } restore{this, savedAutoSort, wasUpdating};
    m_filterMalformed = false;
    // Tries the filter once on an empty text just to see whether it parses, so AcceptObject can
    // refuse at once instead of failing for one object after another.
    if (IsFiltered()) {
        try {
            MatchFilter(QString(), Filter, nullptr);
        } catch (const EBRNException&) {
            m_filterMalformed = true; // a filter being typed matches nothing yet
        }
    }
    setRootIsDecorated(!IsFiltered());
    // The waiting parents are about to be freed; the queued sort would otherwise follow dangling
    // pointers.
    m_resortParents.clear();
    m_model->BeginReset();
    m_model->ClearNodes();
    m_folderCacheValid = false;
    // With AutoSort off, AddNode does not sort after each insertion; the one recursive sort below
    // does the work for the finished tree.
    AutoSort = false;
    setUpdatesEnabled(false);
    try {
        FillTree();
        m_model->SortChildren(&m_model->Root(), true);
    } catch (...) {
        // Without this the reset depth would stay above 0, and later insertions and removals would
        // no longer signal the views.
        m_model->EndReset();
        throw;
    }
    m_model->EndReset();
    if (IsFiltered())
        expandAll();
    ++m_rebuildCount;
    AfterRebuild();
}

TBRNTreeNode* TBRNTreeOfObjects::AddNode(TNode* parent, const QString& caption, TBRNPersistent* object,
                                         quint8 sortMode, quint8 kind)
{
    // A filtered tree has no caption nodes, so callers must be ready for a null result.
    if (IsFiltered() && !caption.isEmpty())
        return nullptr;
    auto node = std::make_unique<TNode>();
    if (object)
        node->Object = object;
    else
        node->Caption = caption;
    node->SortMode = sortMode;
    node->Kind = kind;
    // Read now, because the move below leaves node empty.
    const bool folder = node->IsFolder();
    TNode* added = m_model->AddChild(parent ? parent : &m_model->Root(), std::move(node));
    if (folder)
        m_folderCacheValid = false;
    // Only children of a given parent are sorted here; a node added at the top level stays at the
    // end.
    if (parent && AutoSort) {
        m_model->SortChildren(parent, false);
        m_folderCacheValid = false; // folders below objects may have moved
    }
    return added;
}

void TBRNTreeOfObjects::AddObject(TBRNPersistent* object)
{
    // Unfiltered, the object gets a node under each folder of its kind, and none if there is no
    // such folder. Filtered, it gets a single node at the top level.
    if (m_updating || !AcceptObject(object))
        return;
    if (IsFiltered()) {
        AddObjectNode(nullptr, object);
        return;
    }
    QList<TNode*> folders;
    FindFolderNodes(object, folders);
    for (TNode* f : folders)
        AddObjectNode(f, object);
}

void TBRNTreeOfObjects::RemoveObjectNodes(TBRNPersistent* object)
{
    setCurrentIndex({});
    QList<TNode*> nodes;
    FindObjectNodes(object, nodes);
    // Goes backwards through tree order, so a node nested below another node of the same object is
    // deleted first. Starting with the outer one would free the inner node while the list still
    // points at it.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        setCurrentIndex({});
        // A waiting parent may lie in the subtree being deleted, so the list is dropped.
        m_resortParents.clear();
        m_model->DeleteNode(nodes[i]);
    }
    m_folderCacheValid = false;
}

// Lists the nodes from top to bottom, each parent before its children, without the hidden root.
// Children go on the stack in reverse so that the first one is taken off first.
QList<TBRNTreeNode*> TBRNTreeOfObjects::AllNodes() const
{
    QList<TNode*> nodes;
    std::vector<TNode*> stack;
    const TNode& root = m_model->Root();
    for (auto it = root.Children.rbegin(); it != root.Children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TNode* n = stack.back();
        stack.pop_back();
        nodes.append(n);
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nodes;
}

void TBRNTreeOfObjects::FindObjectNodes(TBRNPersistent* object, QList<TNode*>& list) const
{
    if (!object)
        return;
    const std::vector<TNode*>* nodes = m_model->NodesOf(object);
    if (!nodes)
        return;
    // Found nodes are appended to whatever the caller's list holds, and only the new part is
    // sorted.
    const qsizetype first = list.size();
    for (TNode* n : *nodes)
        list.append(n);
    if (list.size() - first < 2)
        return;
    // In tree order, as a walk from the top meets them.
    const auto path = [](const TNode* n) {
        std::vector<int> rows;
        for (; n && n->Parent; n = n->Parent)
            rows.push_back(n->Row);
        std::reverse(rows.begin(), rows.end());
        return rows;
    };
    // Compares the row numbers from the top down: {0} comes before {0, 2}, and that before {1}, so
    // a parent precedes its descendants.
    std::sort(list.begin() + first, list.end(), [&](const TNode* a, const TNode* b) { return path(a) < path(b); });
}

TBRNTreeNode* TBRNTreeOfObjects::FindObjectNode(TBRNPersistent* object) const
{
    QList<TNode*> list;
    FindObjectNodes(object, list);
    return list.isEmpty() ? nullptr : list.first();
}

TBRNTreeNode* TBRNTreeOfObjects::FindFolderNode(TNode* startNode, quint8 kind) const
{
    const QList<TNode*> nodes = AllNodes();
    // The search includes startNode and runs on to the end of the tree, beyond its subtree. A
    // startNode that is not in the tree gives null.
    qsizetype from = startNode ? nodes.indexOf(startNode) : 0;
    if (from < 0)
        return nullptr;
    for (qsizetype i = from; i < nodes.size(); ++i)
        if (nodes[i]->IsFolder() && nodes[i]->Kind == kind)
            return nodes[i];
    return nullptr;
}

TBRNTreeNode* TBRNTreeOfObjects::FindChildByCaption(TNode* parent, const QString& caption) const
{
    if (!parent)
        return nullptr;
    // Looks at direct children only and minds the case. AddNode leaves Caption empty on object
    // nodes, so a non-empty caption finds only nodes added by caption.
    for (const auto& c : parent->Children)
        if (c->Caption == caption)
            return c.get();
    return nullptr;
}

TBRNPersistent* TBRNTreeOfObjects::GetNodeObject(const TNode* node)
{
    return node && !node->IsFolder() ? node->Object : nullptr;
}

QString TBRNTreeOfObjects::GetNodeCaption(const TNode* node)
{
    return node ? node->Caption : QString();
}

quint8 TBRNTreeOfObjects::GetNodeKind(const TNode* node)
{
    return node ? node->Kind : 0;
}

int TBRNTreeOfObjects::GetNodeLevel(const TNode* node)
{
    if (!node)
        return -1;
    int level = 0;
    // Counts only ancestors that have a parent themselves, which leaves out the hidden root: a
    // top-level node has level 0, its child level 1.
    for (const TNode* p = node->Parent; p && p->Parent; p = p->Parent)
        ++level;
    return level;
}

TBRNPersistent* TBRNTreeOfObjects::GetParentObject(const TNode* node)
{
    // Ancestors without an object are skipped, so a node in a folder below an object finds that
    // object.
    for (const TNode* p = node ? node->Parent : nullptr; p; p = p->Parent)
        if (p->Object)
            return p->Object;
    return nullptr;
}

TBRNTreeNode* TBRNTreeOfObjects::FocusedNode() const
{
    return m_model->Node(currentIndex());
}

TBRNPersistent* TBRNTreeOfObjects::GetSelectedObject() const
{
    return GetNodeObject(FocusedNode());
}

void TBRNTreeOfObjects::SetSelectedObject(TBRNPersistent* object)
{
    // An object with several nodes is selected at the first in tree order; one without a node
    // leaves the selection alone.
    TNode* n = FindObjectNode(object);
    if (!n)
        return;
    const QModelIndex i = m_model->IndexOf(n);
    setCurrentIndex(i);
    selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
    scrollTo(i);
}

void TBRNTreeOfObjects::FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const
{
    // The cache holds raw pointers in tree order. Code that adds, removes or moves folders has to
    // clear m_folderCacheValid, or the next lookup works on stale nodes.
    if (!m_folderCacheValid) {
        m_folderCache.clear();
        for (TNode* n : AllNodes())
            if (n->IsFolder())
                m_folderCache.push_back(n);
        m_folderCacheValid = true;
    }
    const quint8 kind = GetObjectKind(object);
    for (TNode* f : m_folderCache)
        if (f->Kind == kind)
            list.append(f);
}

quint8 TBRNTreeOfObjects::GetObjectKind(const TBRNPersistent* object) const
{
    const TBRNNamedObject* n = tree_named(object);
    return n ? n->Kind : 0;
}

int TBRNTreeOfObjects::CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const
{
    // Only sort mode 2 orders by text; in other modes the result 0 together with the stable sort
    // keeps the order of insertion.
    if (!a || !b || sortMode != 2)
        return 0;
    return QString::compare(GetSortText(a), GetSortText(b), Qt::CaseInsensitive);
}

QString TBRNTreeOfObjects::GetNodeText(const TNode* node) const
{
    if (!node)
        return {};
    // The number counts direct children only: a folder "Tables" with three of them reads "Tables
    // (3)".
    if (node->IsFolder())
        return node->Caption + QStringLiteral(" (") + QString::number(node->Children.size()) + u')';
    return GetObjectText(node->Object);
}

QString TBRNTreeOfObjects::GetSortText(const TBRNPersistent* object) const
{
    return GetObjectText(object);
}

QString TBRNTreeOfObjects::GetFilterText(const TBRNPersistent* object) const
{
    const TBRNNamedObject* n = tree_named(object);
    return n ? n->GetName() : QString();
}

QString TBRNTreeOfObjects::GetObjectText(const TBRNPersistent* object) const
{
    const TBRNNamedObject* n = tree_named(object);
    return n ? n->GetName() : QString();
}

bool TBRNTreeOfObjects::AcceptObject(TBRNPersistent* object) const
{
    if (!IsFiltered())
        return true;
    if (m_filterMalformed)
        return false;
    // A filter that fails on this text rejects the object instead of letting the exception out.
    try {
        return MatchFilter(GetFilterText(object), Filter, nullptr) == 1;
    } catch (const EBRNException&) {
        return false;
    }
}

TBRNTreeNode* TBRNTreeOfObjects::AddObjectNode(TNode* parent, TBRNPersistent* object)
{
    return AddNode(parent, QString(), object, 0, GetObjectKind(object));
}

int TBRNTreeOfObjects::CompareNodes(const TNode* a, const TNode* b) const
{
    if (!a || !b)
        return 0;
    // Folders stay in the order they were added and come before objects. Objects are compared by
    // the sort mode of their parent, which siblings share.
    if (a->IsFolder() && b->IsFolder())
        return 0;
    if (a->IsFolder() != b->IsFolder())
        return a->IsFolder() ? -1 : 1;
    const int sortMode = a->Parent ? a->Parent->SortMode : 0;
    return CompareObjects(a->Object, b->Object, sortMode);
}

QString TBRNTreeOfObjects::ShownText(TNode* node)
{
    const QString text = GetNodeText(node);
    // Folder texts are left out, so a changed count does not pass for a rename. During a rebuild
    // nothing is recorded.
    if (!node->IsFolder() && (node->TextChanged || text != node->LastText) && !m_rebuilding)
        textShown(node, text);
    return text;
}

void TBRNTreeOfObjects::textShown(TNode* node, const QString& text)
{
    // A first showing right after the node was placed needs no new sort; a
    // changed text (a rename) sorts its folder again, after the paint.
    const bool renamed = !node->TextChanged && text != node->LastText;
    node->LastText = text;
    node->TextChanged = false;
    TNode* parent = node->Parent;
    if (!renamed || !AutoSort || m_updating || m_model->InReset() || !parent || !parent->IsFolder())
        return;
    // A parent is listed once, however many of its children were renamed before the sort runs.
    if (std::find(m_resortParents.begin(), m_resortParents.end(), parent) == m_resortParents.end())
        m_resortParents.push_back(parent);
    if (m_resortQueued)
        return;
    m_resortQueued = true;
    // The text is read while the view paints, when the rows must not move, so the sort waits for
    // the event loop. One timer serves all parents gathered until then. Code that deletes nodes
    // has to clear m_resortParents first, as these are raw pointers.
    QTimer::singleShot(0, this, [this] {
        m_resortQueued = false;
        const std::vector<TNode*> parents = std::move(m_resortParents);
        m_resortParents.clear();
        for (TNode* p : parents)
            m_model->SortChildren(p, false);
        // Sorting may have changed the tree order that the cache follows.
        m_folderCacheValid = false;
    });
}

TBRNTreeNode* TBRNTreeOfObjects::IncrementalSearch(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    const QList<TNode*> nodes = AllNodes();
    // Visible nodes only: every ancestor expanded.
    QList<TNode*> visible;
    for (TNode* n : nodes) {
        bool shown = true;
        for (TNode* p = n->Parent; p && p != &m_model->Root() && shown; p = p->Parent)
            shown = isExpanded(m_model->IndexOf(p));
        if (shown)
            visible.append(n);
    }
    // indexOf gives -1 when no visible node has the focus; the search then starts at the top. It
    // begins with the focused node itself, so typing on keeps a node that still matches.
    const qsizetype start = std::max<qsizetype>(0, visible.indexOf(FocusedNode()));
    for (qsizetype k = 0; k < visible.size(); ++k) {
        // Wraps round the end: with five visible nodes and start 3 the order is 3, 4, 0, 1, 2.
        TNode* n = visible[(start + k) % visible.size()];
        // A folder is matched by its bare caption, without the count shown behind it.
        const QString bare = n->IsFolder() ? n->Caption : GetObjectText(n->Object);
        if (bare.left(text.size()).compare(text, Qt::CaseInsensitive) == 0) {
            setCurrentIndex(m_model->IndexOf(n));
            return n;
        }
    }
    return nullptr;
}

void TBRNTreeOfObjects::keyboardSearch(const QString& search)
{
    // Keys typed in quick succession add up, "t" then "a" searching for "ta"; a pause longer than
    // the system's input interval starts afresh.
    if (!m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval())
        m_search.clear();
    m_searchTimer.start();
    m_search += search;
    IncrementalSearch(m_search);
}

void TBRNTreeOfObjects::StartDrag()
{
    const TBRNNamedObject* n = tree_named(GetSelectedObject());
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    // The drag carries the object's ID under a private type and its name as plain text; both are
    // empty when the selected object is not a named one.
    mime->setData(QStringLiteral("application/x-tarvik-object-id"), n ? n->ID.toUtf8() : QByteArray());
    mime->setText(n ? n->GetName() : QString());
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void TBRNTreeOfObjects::mouseMoveEvent(QMouseEvent* e)
{
    // Needs the left button alone, no Shift and a selected object; other moves keep the view's
    // normal behaviour.
    if (e->buttons() == Qt::LeftButton && !(e->modifiers() & Qt::ShiftModifier) && GetSelectedObject()) {
        StartDrag();
        return;
    }
    QTreeView::mouseMoveEvent(e);
}

void TBRNTreeOfObjects::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Only the expand button is drawn (no tree lines): a triangle glyph.
    if (!m_model->hasChildren(index) || (!rootIsDecorated() && !index.parent().isValid()))
        return;
    const QPixmap& glyph = isExpanded(index) ? m_expandedGlyph : m_collapsedGlyph;
    const int indent = indentation();
    const int y = rect.top() + (rect.height() - glyph.height()) / 2;
    // Centres the glyph in the indent column next to the item: with rect.right() 39, indent 20 and
    // a glyph 9 wide, x is 39 - 20 + 1 + 5 = 25. In a right-to-left layout that column lies at the
    // left edge.
    int x = rect.right() - indent + 1 + (indent - glyph.width()) / 2;
    if (layoutDirection() == Qt::RightToLeft)
        x = rect.left() + (indent - glyph.width()) / 2;
    painter->drawPixmap(x, y, glyph);
}
