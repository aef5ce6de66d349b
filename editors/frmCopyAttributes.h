// "Copy attributes": copies of chosen columns of one table appended to other
// tables.
#pragma once

#include "ui/frmSimple.h"

class QListWidget;
class TBRNEntity;
class TBRNUndoList;

class TFormCopyAttributes : public TFormSTD {
public:
    TFormCopyAttributes(QWidget* owner, TBRNEntity* entity, TBRNUndoList* undo);
    QListWidget* lbAttributes = nullptr;
    QListWidget* lbEntities = nullptr;
    void ApplyOK() override;

private:
    TBRNEntity* m_entity;
    TBRNUndoList* m_undo;
};

// True when closed with "Copy".
bool ShowCopyAttributes(TBRNEntity* entity, TBRNUndoList* undo);
