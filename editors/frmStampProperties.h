// The stamp dialog: the stamp's name and which of the fixed stamp items it
// shows, in which order.
#pragma once

#include "ui/frmSimple.h"

class QLineEdit;
class TBRNDualListBox;
class TBRNNamedObject;
class TBRNStamp;

class TFormStampProperties : public TFormSTD {
public:
    explicit TFormStampProperties(TBRNStamp* stamp, QWidget* owner = nullptr);

    QLineEdit* eName = nullptr;
    TBRNDualListBox* DualList = nullptr;

    void PrepareShow() override;
    void AfterShow() override;
    // An empty name or no visible item keeps the dialog open.
    void ApplyOK() override;

private:
    TBRNStamp* m_stamp;
};

bool EditStamp(TBRNNamedObject* stamp);
