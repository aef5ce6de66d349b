// The group box dialog: the caption of a group box on the diagram.
#pragma once

#include "ui/frmSimple.h"

class QLineEdit;
class TBRNGroupbox;
class TBRNNamedObject;

class TformGroupBox : public TFormSTD {
public:
    TformGroupBox(TBRNGroupbox* groupBox, QWidget* owner = nullptr);

    QLineEdit* eCaption = nullptr;

    void PrepareShow() override;
    void AfterShow() override;
    // An empty caption keeps the dialog open; a name the model already holds
    // is made unique; then the caption is taken.
    void ApplyOK() override;

private:
    QString shownCaption() const;
    TBRNGroupbox* m_groupBox;
};

// The dialog on a group box; true on OK.
bool ShowGroupBoxDialog(TBRNNamedObject* groupBox);

// A free name for the group box: its own when the model takes it, else its
// own followed by "_" and a number from 0 to 999, drawn until one is free.
QString UniqueGroupBoxName(TBRNGroupbox* groupBox);
