// "Sort attributes": the priority of primary key and required columns, then
// the columns of every table reordered by it.
#pragma once

#include "ui/frmSimple.h"

class QListWidget;
class QPushButton;
class TBRNDataDictionary;
class TBRNUndoList;

class TFormSortAttributes : public TFormSTD {
public:
    TFormSortAttributes(QWidget* owner, const QString& option);
    QListWidget* ListBox = nullptr;
    QPushButton* sbUp = nullptr;
    QPushButton* sbDown = nullptr;
    void Move(int delta);
    QString Option() const;
};

// On OK `option` takes the new priority and the tables are reordered in one
// undo action. True on OK.
bool ShowSortAttributes(TBRNDataDictionary* dictionary, TBRNUndoList* undo, QString& option);
