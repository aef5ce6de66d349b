// The object browser panel: the active project's diagrams and model objects
// under kind folders, narrowed by a search text (a flat list then) or to the
// objects of the active diagram; diagrams are reordered by drag and drop.
#pragma once

#include "app/BrowserSupport.h"
#include "ui/zTreeOfObjects.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QToolButton;
class TBRNDataDictionary;
class TBRNDiagram;
class TBRNDiagrams;
class TBRNEntity;

class TBRNObjectBrowserTree : public TBRNTreeOfObjects {
public:
    explicit TBRNObjectBrowserTree(QWidget* parent = nullptr);

    // Set by the main window, never owned; nothing is filled without a
    // data dictionary.
    TBRNDataDictionary* DataDictionary = nullptr;
    TBRNDiagrams* Diagrams = nullptr;
    // The option DisplaySchemaNamesInObjectBrowser.
    bool DisplaySchemaNames = false;

    bool ActiveDiagramOnly() const { return m_activeDiagramOnly; }
    // Stores the flag and rebuilds only when it changes.
    void SetActiveDiagramOnly(bool value);
    // The label names of a model object or a diagram; empty for others.
    void GetObjectLabels(const TBRNPersistent* object, QStringList& list) const;
    // The diagram a tree object stands for (nullptr for others), and the tree
    // object of a diagram.
    TBRNDiagram* GetDiagram(const TBRNPersistent* object) const;
    TBRNPersistent* DiagramObject(TBRNDiagram* diagram) { return m_diagramItems.ItemOf(diagram); }
    // Empties the tree.
    void ClearTree();

    // A drop of a browser node: diagrams are reordered, nothing else happens.
    // Source is the tree the drag came from, Target the node dropped on.
    void DropFrom(TBRNTreeOfObjects* source, TNode* target);

    // TBRNTreeOfObjects
    void FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const override;
    quint8 GetObjectKind(const TBRNPersistent* object) const override;
    int CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const override;
    QString GetFilterText(const TBRNPersistent* object) const override;
    QString GetObjectText(const TBRNPersistent* object) const override;
    void FillTree() override;
    bool AcceptObject(TBRNPersistent* object) const override;
    TNode* AddObjectNode(TNode* parent, TBRNPersistent* object) override;
    QVariant GetNodeImage(const TNode* node) const override;
    void StartDrag() override { StartBrowserDrag(this); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_activeDiagramOnly = false;
    mutable TBRNDiagramItems m_diagramItems;
};

// Adds under an entity's node its folders of attributes (in column order),
// indexes and, when the target has triggers, triggers; each child through
// the tree's AddObjectNode. Nothing when the tree refuses folders (filtered).
void AddEntityFolders(TBRNTreeOfObjects* tree, TBRNTreeOfObjects::TNode* node, TBRNEntity* entity,
                      bool withTriggers);
// Offers every attribute, index and trigger of the entity to the tree, in that order.
void OfferEntityParts(TBRNTreeOfObjects* tree, TBRNEntity* entity);
// Sort mode 1 of the browsers: attributes by their place in their entity,
// diagrams by their place in the list. Sets Result and answers true when the
// pair is one of those.
bool CompareByPosition(const TBRNPersistent* a, const TBRNPersistent* b, const TBRNDiagrams* diagrams,
                       int& result);

class TFormNewObjectBrowser : public QWidget {
public:
    explicit TFormNewObjectBrowser(QWidget* parent = nullptr);

    static QString SearchPlaceholder() { return QStringLiteral("<Search...>"); }

    TBRNObjectBrowserTree* Tree() const { return m_tree; }
    QComboBox* ObjectsToShow() const { return m_cbObjectsToShow; }
    QLineEdit* FilterEdit() const { return m_eFilter; }
    QToolButton* ClearButton() const { return m_sbDelete; }
    QWidget* FilterBar() const { return m_filterBar; }

    // Binds the tree to a project's parts (nullptr: no project) and rebuilds.
    void Bind(TBRNDataDictionary* dictionary, TBRNDiagrams* diagrams);
    // Back to all objects and no search text, without intermediate rebuilds.
    void ResetFilter();
    // Runs the change step of the search text as if it had changed.
    void ReapplyFilter();
    // The layout of the filter bar for its width.
    void LayoutFilterBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterChanged();
    void setEditText(const QString& text, bool gray);
    QWidget* m_filterBar = nullptr;
    QComboBox* m_cbObjectsToShow = nullptr;
    QLineEdit* m_eFilter = nullptr;
    QToolButton* m_sbDelete = nullptr;
    QWidget* m_pObjects = nullptr;
    TBRNObjectBrowserTree* m_tree = nullptr;
    bool m_inFilterChange = false;
};
