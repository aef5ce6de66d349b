// The label browser panel ("Labeled objects"): the project's tree labels as a
// hierarchy and under each label every diagram and model object that carries
// it. Dropping objects onto a label attaches it, dropping a label nests it.
#pragma once

#include "app/BrowserSupport.h"
#include "ui/zTreeOfObjects.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class TBRNDataDictionary;
class TBRNDiagram;
class TBRNDiagrams;
class TBRNLabel;
class TBRNLabels;

class TBRNLabelBrowserTree : public TBRNTreeOfObjects {
public:
    explicit TBRNLabelBrowserTree(QWidget* parent = nullptr);

    // Set by the main window, not owned; nothing is filled without Labels.
    TBRNDataDictionary* DataDictionary = nullptr;
    TBRNDiagrams* Diagrams = nullptr;
    TBRNLabels* Labels = nullptr;
    // The option DisplaySchemaNamesInObjectBrowser.
    bool DisplaySchemaNames = false;

    // Every tree label without a parent label in list order, each followed
    // depth first by its tree sub-labels. A label whose parent is not in the
    // list counts as one without a parent.
    void GetTreeLabels(QList<TBRNLabel*>& list) const;
    void GetObjectLabels(const TBRNPersistent* object, QStringList& list) const;
    // The nodes of the tree labels the object carries.
    void GetLabelParentNodes(const TBRNPersistent* object, QList<TNode*>& list) const;
    // A label becomes a sub-label of Label; any other object gets the label.
    // True when something changed. A label never becomes its own ancestor:
    // that attach is refused (false).
    bool AttachLabel(TBRNPersistent* object, TBRNLabel* label);
    // Removes the label from a model object or a diagram; true when it was there.
    bool DetachLabel(TBRNPersistent* object, TBRNLabel* label);
    // True when Label is Ancestor itself or lies below it.
    bool IsLabelInSubtree(const TBRNLabel* label, const TBRNLabel* ancestor) const;
    TBRNDiagram* GetDiagram(const TBRNPersistent* object) const;
    TBRNPersistent* DiagramObject(TBRNDiagram* diagram) { return m_diagramItems.ItemOf(diagram); }
    // Whether a tree label's node is remembered as expanded.
    bool IsLabelExpanded(const TBRNLabel* label) const { return m_expanded.contains(label); }
    void ClearTree();

    // A drop of a browser node from the object browser or a label browser
    // onto Target (nullptr: empty space).
    void DropFrom(TBRNTreeOfObjects* source, TNode* target);

    // TBRNTreeOfObjects
    void BeforeRebuild() override;
    void AfterRebuild() override;
    void FindFolderNodes(TBRNPersistent* object, QList<TNode*>& list) const override;
    quint8 GetObjectKind(const TBRNPersistent* object) const override;
    int CompareObjects(const TBRNPersistent* a, const TBRNPersistent* b, int sortMode) const override;
    QString GetNodeText(const TNode* node) const override;
    QString GetObjectText(const TBRNPersistent* object) const override;
    void FillTree() override;
    TNode* AddObjectNode(TNode* parent, TBRNPersistent* object) override;
    QVariant GetNodeImage(const TNode* node) const override;
    void StartDrag() override { StartBrowserDrag(this); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<TNode*> labelNodes(const TBRNLabel* label) const;
    // The nodes made for tree labels during the current fill.
    QHash<const TBRNLabel*, QList<TNode*>> m_labelNodes;
    QSet<const TBRNLabel*> m_expanded;
    mutable TBRNDiagramItems m_diagramItems;
};

class TFormNewLabelBrowser : public QWidget {
public:
    explicit TFormNewLabelBrowser(QWidget* parent = nullptr);
    TBRNLabelBrowserTree* Tree() const { return m_tree; }
    // Binds the tree to a project's parts (nullptr: no project) and rebuilds.
    void Bind(TBRNDataDictionary* dictionary, TBRNDiagrams* diagrams, TBRNLabels* labels);

private:
    TBRNLabelBrowserTree* m_tree = nullptr;
};
