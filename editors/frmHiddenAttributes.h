// "Globally hidden attributes": the project's rules that hide attributes in
// every entity control of every diagram, or of one diagram ("[Diagram].NAME").
#pragma once

#include "ui/frmSimple.h"

class QPlainTextEdit;
class TBRNProject;

class TFormHiddenAttributes : public TFormSTD {
public:
    explicit TFormHiddenAttributes(TBRNProject* project, QWidget* owner = nullptr);

    QPlainTextEdit* memHiddenAttributes = nullptr;
    // Set by OK when the rules changed (the diagrams were recomputed).
    bool Changed = false;

    void PrepareShow() override;
    void AfterShow() override;
    void ApplyOK() override;

private:
    TBRNProject* m_project;
};

// The rules from the dialog's lines (empty and blank lines dropped, each trimmed).
QStringList HidingRulesFromText(const QString& text);
// The dialog on the active project's rules; true on OK.
bool ShowHiddenAttributeRules();
