// The text area dialog: the name and text of a text area.
#pragma once

#include "ui/frmSimple.h"

class QLineEdit;
class QPlainTextEdit;
class TBRNNamedObject;
class TBRNTextArea;
class TDGObject;

class TFormTextArea : public TFormSTD {
public:
    // control: the text area's control on the active diagram (may be null),
    // whose font, word wrap and alignment the text takes.
    TFormTextArea(TBRNTextArea* textArea, TDGObject* control, QWidget* owner = nullptr);

    QLineEdit* eName = nullptr;
    QPlainTextEdit* memText = nullptr;

    void PrepareShow() override;
    void AfterShow() override;
    // An empty name keeps the dialog open; else name (trimmed) and text are taken.
    void ApplyOK() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TBRNTextArea* m_textArea;
};

// The dialog on a text area (with its control on the active diagram); true on OK.
bool ShowTextAreaDialog(TBRNNamedObject* textArea);
