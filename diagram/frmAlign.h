// The align dialog: how the selected controls line up horizontally and
// vertically.
#pragma once

#include "ui/frmSimple.h"

class QButtonGroup;
class QGroupBox;
class TBRNUndoList;
class TDGPanel;

class TFormAlign : public TFormSimple {
public:
    explicit TFormAlign(QWidget* owner = nullptr);
    QWidget* pBody = nullptr;
    QGroupBox* rgHorizontal = nullptr;
    QGroupBox* rgVertical = nullptr;
    QButtonGroup* HorizontalButtons = nullptr;
    QButtonGroup* VerticalButtons = nullptr;
    int Horizontal() const;
    int Vertical() const;
};

// The align command on a diagram: the dialog, then, on OK, one undo action
// "aligning" with the selection's positions recorded before they change.
// True when the dialog was closed with OK.
bool AlignSelection(TDGPanel* diagram, TBRNUndoList* undo);
