// "Update key indexes": which indexes on primary, foreign and alternate keys
// the main window's command updates, in which mode, and the project's three
// index name templates.
#pragma once

#include "editors/core/KeyIndexChoice.h"
#include "ui/frmSimple.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class TBRNProject;

class TFormUpdateKeyIndexes : public TFormSTD {
public:
    TFormUpdateKeyIndexes(QWidget* owner, TBRNProject* project);

    QCheckBox* chPK = nullptr;
    QCheckBox* chFK = nullptr;
    QCheckBox* chAK = nullptr;
    QLineEdit* ePKIndexNameTemplate = nullptr;
    QLineEdit* eFKIndexNameTemplate = nullptr;
    QLineEdit* eAKIndexNameTemplate = nullptr;
    QButtonGroup* rgUpdateMode = nullptr;

    // 0, 1 or 2.
    int GetUpdateMode() const;
    // What the controls hold.
    TKeyIndexChoice Choice() const;

    void ApplyOK() override;

private:
    TBRNProject* m_project;
};

// Shows the dialog for the project; on OK the templates are stored in the
// project and the choice is returned through `choice`. False on Cancel.
bool ShowUpdateKeyIndexesDialog(TBRNProject* project, TKeyIndexChoice& choice);
