// "Apply name templates": sets the project's default template of one kind of
// constraint, or of relationships, on the objects of that kind.
#pragma once

#include "ui/frmSimple.h"

class QButtonGroup;
class QLabel;
class TBRNProject;
class TBRNUndoList;

class TFormApplyNameTemplates : public TFormSTD {
public:
    TFormApplyNameTemplates(QWidget* owner, TBRNProject* project, const QString& templateKey);

    QLabel* lInfo = nullptr;
    QButtonGroup* rgScope = nullptr;

    // 0 all names, 1 empty names only.
    int Scope() const;
};

// Shows the dialog for the key; on "Apply" renames the objects in one undo
// action of `undo` and tells how many changed. False on Cancel.
bool ShowApplyNameTemplates(TBRNProject* project, TBRNUndoList* undo, const QString& templateKey);
