// A new target definition made as a copy of an existing one: its ".def" and
// ".typ" files and, where present, its ".dcr" and ".fcr" rule files, under a
// new id in the folder "definitions".
#pragma once

#include "ui/frmSimple.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class TTargetDatabases;

class TFormCreateNewTarget : public TFormSTD {
public:
    TFormCreateNewTarget(TTargetDatabases& targets, QWidget* owner = nullptr);

    QLabel* lInfo = nullptr;
    QLineEdit* eID = nullptr;         // "Target database ID:"
    QLineEdit* eName = nullptr;       // "Target database name:"
    QComboBox* cbBasedOn = nullptr;   // "Initially copy definition from:"

    // Raises with the user's message; the dialog stays open.
    void ApplyOK() override;
    void AfterShow() override;

private:
    TTargetDatabases& m_targets;
};

// Copies the source target's files under the new id and names the copy. Raises
// (nothing written) for a name or id already taken, an id that is no plain file
// name, or a missing source file; a copy or save failure is shown, not raised.
// The target list is reloaded afterwards in every case.
void CreateTargetDefinition(TTargetDatabases& targets, const QString& newID, const QString& newName,
                            const QString& sourceID);
// The dialog; on OK the new target is created and the success notice shown.
bool ShowCreateNewTarget();
