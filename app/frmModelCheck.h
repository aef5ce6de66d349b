// The model check window "Checking model": the project line, the object being
// checked and the running counts of hints, warnings and errors while a model
// checker runs; with the result shown it stays until the user presses OK.
#pragma once

#include "app/core/ModelCheck.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TBRNDataDictionary;
class TBRNNamedObject;

class TFormModelCheck : public QDialog {
public:
    // Centred on the owner (the main form by default); no dictionaries, the
    // result is to be shown, no prefix.
    explicit TFormModelCheck(QWidget* owner = nullptr);

    QLabel* pProject = nullptr;
    QLabel* pObject = nullptr;
    QWidget* pHints = nullptr;
    QWidget* pWarnings = nullptr;
    QWidget* pErrors = nullptr;
    QLabel* pH = nullptr;
    QLabel* pW = nullptr;
    QLabel* pE = nullptr;
    QWidget* pButtons = nullptr;
    QPushButton* bOK = nullptr;

    // The checker the window shows (its own one unless another is given; a
    // given checker keeps its events, the window adds its view to them).
    TModelChecker& Checker() { return *m_checker; }
    void UseChecker(TModelChecker& checker);
    bool ShowResult = true;

    // Shows the window (not modally), checks the dictionary, fires the
    // checker's errors event when errors were found and closes the window;
    // with showResult it is then shown modally until OK. True without errors.
    bool Run(bool showResult, TBRNDataDictionary* dictionary, TBRNDataDictionary* modelDictionary);
    // Resets the counts, shows the project line and runs the checker; the
    // object line then reads "Model checked", also when the check raises.
    bool CheckModel(TBRNDataDictionary* dictionary);
    // Every tenth object's name while the window is visible; the counts that changed.
    void ObjectDone(TBRNNamedObject* object);
    // The counts that differ from those shown.
    void ShowCounts();
    // Places the lines and boxes for the current font.
    void ArrangeControls();

private:
    TModelChecker m_ownChecker;
    TModelChecker* m_checker = &m_ownChecker;
    int m_progressCounter = 0;
    int m_shownHints = -1;
    int m_shownWarnings = -1;
    int m_shownErrors = -1;
};

// The check window as the run's host for a check: RunWindow of TModelCheckHost.
bool RunModelCheckWindow(TModelChecker& checker, bool showResult);
