// The code editor as dialogs place it on their pages: the editor without its
// tool bar above a bar with the button "Code editor...", which edits the text
// in the larger window TFormExtendedEditor.
#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class TBRNEditor;

class TCodePanel : public QWidget {
public:
    explicit TCodePanel(QWidget* owner = nullptr);

    // The title of the extended editor window.
    QString Caption = QStringLiteral("SQL editor");
    TBRNEditor* Editor = nullptr;
    QWidget* pBottom = nullptr;          // 30 high
    QPushButton* bCodeEditor = nullptr;  // "Code editor...", 140 wide at (0, 2)
    QPushButton* bCodeEditor2 = nullptr; // the same, hidden

    virtual void SetText(const QString& text);
    virtual QString GetText() const;
    // Edits the text in the extended editor; only OK takes the text back.
    virtual void OpenExtendedEditor();
    // Focuses the memo when it can take the focus.
    void SetFocus();
};
