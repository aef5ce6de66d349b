// The tree that shows model objects sorted into folder nodes: the base of the
// object, label and package browser trees. Subclasses decide the folders
// (FillTree) and which objects go where; the base holds the node records,
// sorting, the flat filtered view, look-up and selection by object and dragging.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTreeView>

#include <memory>
#include <vector>

class TBRNPersistent;

// One node: a folder (Caption not empty) or an object node.
struct TBRNTreeNode {
    TBRNPersistent* Object = nullptr; // not owned
    QString Caption;
    quint8 SortMode = 0;              // 2: by sort text
    QString LastText;
    bool TextChanged = true;
    quint8 Kind = 0;
    TBRNTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TBRNTreeNode>> Children;
    int Row = 0;                      // index among its parent's children
    bool IsFolder() const { return !Caption.isEmpty(); }
};

class TBRNTreeOfObjects;

// The item model over the node records.
class TBRNTreeOfObjectsModel : public QAbstractItemModel {
public:
    explicit TBRNTreeOfObjectsModel(TBRNTreeOfObjects* tree);
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    TBRNTreeNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const TBRNTreeNode* node) const;
    TBRNTreeNode& Root() { return m_root; }
    const TBRNTreeNode& Root() const { return m_root; }

    // Structure changes, each announced to the views unless in a reset.
    TBRNTreeNode* AddChild(TBRNTreeNode* parent, std::unique_ptr<TBRNTreeNode> node);
    void DeleteNode(TBRNTreeNode* node);
    void Clear();
    // Every node of the tree gone, unannounced (inside a reset).
    void ClearNodes();
    // The nodes that show the object, in no particular order: an index kept
    // by every structure change, so that a look-up does not walk the tree.
    const std::vector<TBRNTreeNode*>* NodesOf(const TBRNPersistent* object) const;
    void SortChildren(TBRNTreeNode* parent, bool recursive);
    void BeginReset();
    void EndReset();
    bool InReset() const { return m_resetDepth > 0; }

private:
    void indexSubtree(TBRNTreeNode* node);
    void unindexSubtree(TBRNTreeNode* node);
    TBRNTreeOfObjects* m_tree;
    TBRNTreeNode m_root;
    int m_resetDepth = 0;
    QHash<const TBRNPersistent*, std::vector<TBRNTreeNode*>> m_byObject;
};

class TBRNTreeOfObjects : public QTreeView {
public:
    using TNode = TBRNTreeNode;
    explicit TBRNTreeOfObjects(QWidget* parent = nullptr);
    ~TBRNTreeOfObjects() override;

    bool AutoRefresh = true;
    bool AutoSort = true;
    QString Filter;

    bool Updating() const { return m_updating; }
    bool Rebuilding() const { return m_rebuilding; }
    TBRNTreeOfObjectsModel* TreeModel() const { return m_model; }
    const QPixmap& ExpandedGlyph() const { return m_expandedGlyph; }
    const QPixmap& CollapsedGlyph() const { return m_collapsedGlyph; }

    void BeginTreeUpdate();
    void EndTreeUpdate();
    void Rebuild();
    bool IsFiltered() const { return !Filter.isEmpty(); }
    TNode* AddNode(TNode* parent, const QString& caption, TBRNPersistent* object, quint8 sortMode, quint8 kind);
    void AddObject(TBRNPersistent* object);
    void RemoveObjectNodes(TBRNPersistent* object);
    void FindObjectNodes(TBRNPersistent* object, QList<TNode*>& list) const;
    TNode* FindObjectNode(TBRNPersistent* object) const;
    TNode* FindFolderNode(TNode* startNode, quint8 kind) const;
    TNode* FindChildByCaption(TNode* parent, const QString& caption) const;
    static TBRNPersistent* GetNodeObject(const TNode* node);
    static QString GetNodeCaption(const TNode* node);
    static quint8 GetNodeKind(const TNode* node);
    static int GetNodeLevel(const TNode* node);
    static TBRNPersistent* GetParentObject(const TNode* node);
    TBRNPersistent* GetSelectedObject() const;
    void SetSelectedObject(TBRNPersistent* object);
    TNode* FocusedNode() const;
    // Every node in tree order.
    QList<TNode*> AllNodes() const;
    // The text a node shows (with the get-text step's rename check).
    QString ShownText(TNode* node);
    // The incremental search: the first node from the focused one on whose
    // bare text starts with Text (ignoring case); it becomes focused.
    TNode* IncrementalSearch(const QString& text);
    // Number of times Rebuild filled the tree (for update brackets).
    int RebuildCount() const { return m_rebuildCount; }

    // Virtual operations, in the order subclasses meet them.
    virtual void BeforeRebuild() {}
    // Runs at the end of a rebuild that filled the tree (nodes can be expanded here).
    virtual void AfterRebuild() {}
    virtual void FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const;
    virtual quint8 GetObjectKind(const TBRNPersistent* object) const;
    virtual int CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const;
    virtual QString GetNodeText(const TNode* node) const;
    virtual QString GetSortText(const TBRNPersistent* object) const;
    virtual QString GetFilterText(const TBRNPersistent* object) const;
    virtual QString GetObjectText(const TBRNPersistent* object) const;
    virtual void FillTree() {}
    virtual bool AcceptObject(TBRNPersistent* object) const;
    virtual TNode* AddObjectNode(TNode* parent, TBRNPersistent* object);
    // The picture shown beside a node (a QPixmap or QIcon); none by default.
    virtual QVariant GetNodeImage(const TNode* node) const { return {}; }
    // Starts dragging the selected object (a drag with the object's ID).
    virtual void StartDrag();

    // Node comparison: folders first and in their order, objects by CompareObjects.
    int CompareNodes(const TNode* a, const TNode* b) const;

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyboardSearch(const QString& search) override;

private:
    friend class TBRNTreeOfObjectsModel;
    void textShown(TNode* node, const QString& text);
    TBRNTreeOfObjectsModel* m_model;
    QPixmap m_expandedGlyph;
    QPixmap m_collapsedGlyph;
    bool m_updating = false;
    bool m_rebuilding = false;
    int m_rebuildCount = 0;
    bool m_resortQueued = false;
    bool m_filterMalformed = false;
    mutable bool m_folderCacheValid = false;
    mutable std::vector<TNode*> m_folderCache;
    std::vector<TNode*> m_resortParents;
    QString m_search;
    QElapsedTimer m_searchTimer;
};
