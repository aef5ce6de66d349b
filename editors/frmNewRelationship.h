// The "New relationship" dialog: the parent and the child table of a
// relationship that the main window then draws between their controls on the
// active diagram and opens in the relationship editor.
#pragma once

#include "ui/frmSimple.h"

#include <QList>

class QComboBox;
class TBRNDiagram;
class TBRNEntity;

class TFormNewRelationship : public TFormSTD {
public:
    explicit TFormNewRelationship(QWidget* owner = nullptr);
    QComboBox* cbParent = nullptr;
    QComboBox* cbChild = nullptr;

    // Both lists: the tables, sorted by their shown name; a name borne by more
    // than one of them shows the table's schema in parentheses. Neither list
    // has a selection afterwards.
    void SetEntities(const QList<TBRNEntity*>& entities);
    TBRNEntity* Parent() const;
    TBRNEntity* Child() const;
    QString GetParentID() const;
    QString GetChildID() const;

    // "Parent entity is required." / "Child entity is required.": the dialog stays.
    void ApplyOK() override;
    void AfterShow() override;

private:
    QList<TBRNEntity*> m_entities;
};

// The tables shown on the diagram, in its order.
QList<TBRNEntity*> EntitiesOnDiagram(const TBRNDiagram* diagram);

// Shows the dialog over the tables of the diagram; on "Create" parent and
// child receive the chosen tables and true is returned.
bool ShowNewRelationship(const TBRNDiagram* diagram, TBRNEntity*& parent, TBRNEntity*& child);
