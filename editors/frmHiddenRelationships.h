// "Show/hide relationships": the relationship connectors hidden in a diagram,
// one row per connector with its relationship, parent and child.
#pragma once

#include "ui/frmSimple.h"

class QPushButton;
class QTableWidget;
class TBRNDiagram;

class TFormHiddenRelationships : public TFormSTD {
public:
    explicit TFormHiddenRelationships(TBRNDiagram* diagram, QWidget* owner = nullptr);

    enum { colSelected, colRelationship, colParent, colChild };
    QTableWidget* Grid = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;

    void PrepareShow() override;
    // Each connector found by its relationship's ID is hidden exactly when its row is unticked.
    void ApplyOK() override;
    void SetAll(bool selected);

private:
    TBRNDiagram* m_diagram;
    int m_sortColumn = -1;
    bool m_sortAscending = false;
};

bool ShowHiddenRelationships(TBRNDiagram* diagram);
