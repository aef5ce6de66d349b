// "Change case of names": converts the case of the names of the chosen kinds
// of objects of the active data dictionary.
#pragma once

#include "editors/core/NameTools.h"
#include "ui/frmSimple.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class TBRNDataDictionary;
class TBRNUndoList;

class TFormNamingTool : public TFormSTD {
public:
    TFormNamingTool(QWidget* owner, TBRNDataDictionary* dictionary, TBRNUndoList* undo);

    QGroupBox* gpApplyTo = nullptr;
    QCheckBox* cbEntity = nullptr;
    QCheckBox* cbRelationship = nullptr;
    QCheckBox* cbSubCategory = nullptr;
    QCheckBox* cbIndex = nullptr;
    QCheckBox* cbAttribute = nullptr;
    QCheckBox* cbDomain = nullptr;
    QCheckBox* cbTrigger = nullptr;
    QCheckBox* cbSequence = nullptr;
    QCheckBox* cbView = nullptr;
    QCheckBox* cbProcedure = nullptr;
    QComboBox* cbCase = nullptr;

    TCaseChangeKinds Kinds() const;
    // Converts on OK; a refusal keeps the dialog open.
    void ApplyOK() override;
    int Changed = 0;

private:
    TBRNDataDictionary* m_dictionary;
    TBRNUndoList* m_undo;
};

// True when closed with "Change case".
bool ShowChangeCaseOfNames(TBRNDataDictionary* dictionary, TBRNUndoList* undo);
