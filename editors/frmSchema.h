// "Manage schemas/owners": assigns schemas to the tables, domains, views,
// procedures and sequences of a data dictionary and creates, renames and
// deletes schema names, on copies written back on OK.
#pragma once

#include "editors/core/SchemaEdits.h"
#include "ui/frmSimple.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TBRNDataDictionary;
class TBRNUndoList;

class TFormSchema : public TFormSTD {
public:
    TFormSchema(QWidget* owner, TBRNDataDictionary* dictionary, TBRNUndoList* undo);

    TSchemaWorkList Work;
    QList<int> Shown;
    QTabWidget* pcPages = nullptr;
    QComboBox* cbFilter = nullptr;
    QTreeWidget* Grid = nullptr;
    QPushButton* bSelectAll = nullptr;
    QPushButton* bDeselectAll = nullptr;
    QPushButton* bInvert = nullptr;
    QPushButton* bChangeSchema = nullptr;
    QListWidget* lbSchemas = nullptr;
    QPushButton* bNew = nullptr;
    QPushButton* bRename = nullptr;
    QPushButton* bDelete = nullptr;

    void RebuildFilter();
    void RebuildShown();
    // A click on a column header: ascending, or descending when it was
    // sorted ascending by that column already; kinds and names ignore case.
    void SortBy(int column);
    void SetMarks(int mode);   // 0 clear, 1 set, 2 toggle
    void ChangeSchemaClick();
    void NewClick();
    void RenameClick();
    void DeleteClick();
    void ApplyOK() override;

private:
    void fillSchemaList();
    void fillRows();
    int m_sortColumn = -1;
    bool m_sortAscending = false;
    void updateButtons();
    TBRNUndoList* m_undo;
};

// True on OK.
bool ShowManageSchemas(TBRNDataDictionary* dictionary, TBRNUndoList* undo);
