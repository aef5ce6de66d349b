// The object check tree: one folder per registered object kind and under it
// the objects of a data dictionary, each with a tri-state check box. It keeps
// the choice as the keys of the objects left out, so that the choice outlives
// the tree, and turns it into the objects' Selected flags. The tree is filled
// only when its host asks (the first visit of the page that shows it).
#pragma once

#include "model/ObjectCheckList.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TBRNDataDictionary;
class TBRNNamedObject;

class TFrameObjectsCheckListBox : public QWidget {
public:
    explicit TFrameObjectsCheckListBox(QWidget* parent = nullptr);
    ~TFrameObjectsCheckListBox() override;

    QTreeWidget* Tree = nullptr;
    QLabel* lWait = nullptr;

    void SetDataDictionary(TBRNDataDictionary* dictionary) { m_dictionary = dictionary; }
    TBRNDataDictionary* DataDictionary() const { return m_dictionary; }
    // Registers a folder (caption, class name), in order.
    void AddObjectKind(const QString& caption, const QString& className);
    const TObjectCheckKinds& ObjectKinds() const { return m_kinds; }
    // The keys of the objects left out.
    QStringList UnselectedKeys;

    // Builds the tree (the user's check states are lost).
    void FillTree();
    bool IsFilled() const;
    void FocusFirstNode();
    // Every node checked (true) or unchecked.
    void SetAllChecked(bool checked);
    // Unchecks every node, then checks the nodes whose object is in the list.
    void CheckObjects(const QList<TBRNNamedObject*>& objects);
    // The objects of the unchecked nodes, in tree order.
    void GetUncheckedObjects(QList<TBRNNamedObject*>& list) const;
    bool IsUnselected(const TBRNNamedObject* object) const;
    // After the host set every object Selected: a filled tree clears Selected
    // on the objects of its unchecked nodes and rebuilds UnselectedKeys from
    // them; without a tree the stored keys deselect their objects and stay.
    void ApplySelection();

    // The node of an object; nullptr when it has none.
    QTreeWidgetItem* NodeOf(const TBRNNamedObject* object) const;
    TBRNNamedObject* ObjectOf(const QTreeWidgetItem* node) const;

private:
    TBRNDataDictionary* m_dictionary = nullptr;
    TObjectCheckKinds m_kinds;
};
