// The plan of the diagrams per schema shown before it is carried out: the
// diagrams to create, those to update and those linked to no schema.
#pragma once

#include "project/BRNSchemaDiagrams.h"
#include "ui/frmSimple.h"

class QCheckBox;
class QListWidget;
class TBRNProject;
class TBRNUndoList;

class TFormCreateDiagramsForEachSchema : public TFormSTD {
public:
    explicit TFormCreateDiagramsForEachSchema(const TBRNSchemaDiagramPlan& plan, QWidget* owner = nullptr);
    QListWidget* lbNewDiagrams = nullptr;
    QListWidget* lbDiagramsToUpdate = nullptr;
    QListWidget* lbDiagramsToDelete = nullptr;
    QCheckBox* chRenameDiagrams = nullptr;
    QCheckBox* chDeleteNonLinkedDiagrams = nullptr;
};

// The menu command: plans, shows the plan and, on OK, carries it out without
// automatic layout as one undo action. True when it was carried out.
bool CreateDiagramsForEachSchema(TBRNProject* project, TBRNUndoList* undo);
