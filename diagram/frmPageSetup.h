// The "Page setup" dialog: paper orientation and size of the diagrams' page
// breaks, kept in the display preferences of the project's diagrams.
#pragma once

#include "ui/frmSimple.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class TBRNDiagrams;

class TFormPageSetup : public TFormSTD {
public:
    explicit TFormPageSetup(TBRNDiagrams& diagrams, QWidget* owner = nullptr);

    QGroupBox* rgPaperOrientation = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QComboBox* cbPaperSize = nullptr;
    QSpinBox* eCustomWidth = nullptr;
    QSpinBox* eCustomHeight = nullptr;

    // The paper size names, by index, as shown and stored.
    static const QStringList& PaperSizeNames();

protected:
    void ApplyOK() override;

private:
    void paperSizeChanged();
    TBRNDiagrams& m_diagrams;
};

// Edits the page settings of the diagrams; true when closed with OK (the
// diagrams then use the new settings).
bool ShowPageSetup(TBRNDiagrams& diagrams);
