// "To Do list": the objects of the model with a to-do text; their texts are
// viewed, edited and cleared in place (no undo, no cancel) and exported to a
// delimited text file.
#pragma once

#include "editors/core/ToDoListCore.h"
#include "ui/frmSimple.h"

#include <vector>

class QPushButton;
class QTableWidget;
class TBRNDataDictionary;

class TFormToDoList : public TFormSTD {
public:
    TFormToDoList(QWidget* owner, TBRNDataDictionary* dictionary);
    ~TFormToDoList() override;

    QTableWidget* Grid = nullptr;
    QPushButton* bEditView = nullptr;
    QPushButton* bDeleteAttribute = nullptr;
    QPushButton* bSave = nullptr;

    const std::vector<TBRNToDoItem>& Items() const { return m_items; }
    void Collect();
    // The focused item's text in the text editor window.
    void EditView();
    void DeleteFocused();
    // Asks for the delimiter and the file, then writes the export.
    void SaveToFile();

private:
    void fillRows();
    void setRow(int row);
    TBRNDataDictionary* m_dictionary;
    std::vector<TBRNToDoItem> m_items;
};

void ShowToDoList(TBRNDataDictionary* dictionary);
