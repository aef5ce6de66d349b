// The program's own message box and the one-line dialog functions over it:
// error, information, yes/no, yes/no/cancel, the overwrite and create-folder
// questions, a save-file dialog and an input dialog.
#pragma once

#include "ui/BRNHotSpotPanel.h"
#include "ui/frmSimple.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Modal results of the buttons.
enum TModalResult : int {
    mrNone = 0, mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

// A borderless white box with an icon, a word-wrapped text with the text
// drawer's tags and a centred row of buttons. Only the buttons end it.
class TFormDialog : public QDialog {
public:
    // ButtonKinds and ButtonCaptions are comma-separated; the n-th caption
    // belongs to the n-th kind ("mbYes" ... "mbHelp", matched exactly); a
    // caption beginning with "+" makes its button the default. A kind without
    // a caption takes the kind's own caption; a box without any button that
    // closes it gets an OK button. IconKind 0, 1 information, 2 question, 3 error.
    TFormDialog(QWidget* owner, int iconKind, const QString& text, const QString& buttonCaptions,
                const QString& buttonKinds);

    TBRNHotSpotPanel* BRNHotSpotPanel1 = nullptr;
    TBRNHotSpotPanel* pText = nullptr;
    QLabel* Image = nullptr;
    TBRNHotSpotPanel* pButtons = nullptr;
    QList<QPushButton*> Buttons;  // in creation order

    int IconKind() const { return m_iconKind; }
    // The result the box gives without a person: its default button's, else
    // its first button's.
    int DefaultResult() const;
    // Fits the height to the text and centres the buttons (run on showing).
    void FitToText();

    // The modal result of a button kind's name; -1 for an unknown name.
    static int KindResult(const QString& kind);
    static QString KindCaption(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutPanels();
    int m_iconKind = 0;
};

// The icon pictures of the message box (45 x 45): 1 information, 2 question, 3 error.
QPixmap MessageIcon(int iconKind);

// Shows the box modally; "#13#10" in Text (the six characters) is a line
// break; Text is markup. Returns the pressed button's modal result.
int ShowMessageDialog(const QString& buttonKinds, const QString& buttonCaptions, const QString& text, int iconKind);

// The boxes behind the services of the same names; Text is plain text shown
// as it is (escaped for the markup).
int ShowErrorMessageBox(const QString& text);
int ShowInfoMessageBox(const QString& text);
bool AskYesNoBox(const QString& text);
int AskYesNoCancelBox(const QString& text);

// True when Folder is empty or exists; otherwise asks, and Yes creates it.
bool ConfirmCreateDirectory(const QString& folder);
// True when the file does not exist, else the answer to the overwrite question.
bool ConfirmOverwriteFile(const QString& fileName);
// For a file about to be written: false for a blank name or when the user
// refuses to overwrite or to create the folder. The old file is left in
// place: writers replace it atomically (QSaveFile), so a failed write keeps it.
bool PrepareOutputFile(const QString& fileName);

// The input dialog in its combo-box form: Question + ":" over an editable
// combo of Items starting with Default. OK returns the text, Cancel "".
QString InputDialog(const QString& info, const QString& question, const QString& defaultValue,
                    const QStringList& items);

class TFormInputDialog : public TFormSimple {
public:
    explicit TFormInputDialog(QWidget* owner = nullptr);
    QLabel* lInfo = nullptr;
    QLabel* lQuestion = nullptr;
    QLineEdit* eAnswer = nullptr;
    QComboBox* cbAnswer = nullptr;
    // Puts the combo box in the edit's place.
    void UseComboBox(const QStringList& items);
protected:
    void PrepareShow() override;
};

// The save-file dialog; the chosen name when confirmed and allowed to be
// overwritten, else "".
QString SelectSaveFileName(const QString& fileName, const QString& initialDir, const QString& filter,
                           const QString& defaultExt);

// Opens a file with the desktop when it is a safe target (see
// IsSafeLinkTarget): 33 when opened, 2 when the file is not found, 5 when it
// is refused (executable, or not a file).
int OpenWithShell(const QString& directory, const QString& fileName);
