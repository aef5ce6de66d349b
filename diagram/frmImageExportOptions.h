// The "Image export options" dialog of the image export command.
#pragma once

#include "ui/frmSimple.h"

class QCheckBox;

class TFormImageExportOptions : public TFormSimple {
public:
    explicit TFormImageExportOptions(QWidget* owner = nullptr);
    QCheckBox* chShadows = nullptr;
    QCheckBox* chWhiteBackground = nullptr;
    QCheckBox* chSelectedOnly = nullptr;
};

struct TImageExportOptions {
    bool Shadows = true;
    bool WhiteBackground = true;
    bool SelectedOnly = false;
};

// True when closed with OK; then the three choices are returned.
bool ShowImageExportOptions(TImageExportOptions& options);
