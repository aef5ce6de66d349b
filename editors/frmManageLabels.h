// "Manage labels": create, rename, recolour and delete the labels of a label
// list. The dialog edits a private copy; OK writes it back, renaming or
// removing the labels on every object and diagram of the active project.
#pragma once

#include "editors/core/LabelEdits.h"
#include "ui/frmSimple.h"

class TBRNSortGrid;

class TFormManageLabels : public TFormSTD {
public:
    explicit TFormManageLabels(TBRNNamedObjectsList& labels, QWidget* owner = nullptr);
    ~TFormManageLabels() override;

    TBRNSortGrid* Grid = nullptr;
    TLabelWorkList& Work() { return m_work; }

    // The row buttons: a new label focused; the focused label removed (the
    // label now at its place focused).
    void AddLabel();
    void DeleteLabel();
    void done(int result) override;

protected:
    void ApplyOK() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRows(const TBRNNamedObject* focus);
    TBRNNamedObjectsList& m_labels;
    TLabelWorkList m_work;
    QList<TBRNNamedObject*> m_rows;
    // Cancel was pressed: values left in a cell are no longer checked.
    bool m_cancelling = false;
};

void ShowManageLabels(TBRNNamedObjectsList& labels);
