// The two base forms of every dialog. TFormSimple: a content panel, a button
// panel with OK, Cancel and Help, the window position kept per form name in
// the registry and a check that the window is on a monitor. TFormSTD adds a
// help topic, a switch for keeping the position, the window state and the OK
// path: ApplyOK validates and applies (an exception keeps the dialog open with
// its input), then CanCloseOK decides; AfterShow runs once the window is up.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QPlainTextEdit;
class RegistryStore;

// The store that dialog positions go to (the user's registry unless a test
// sets another; nullptr restores it).
RegistryStore& FormsRegistryStore();
void SetFormsRegistryStore(RegistryStore* store);

class TFormSimple : public QDialog {
public:
    explicit TFormSimple(QWidget* owner = nullptr);
    ~TFormSimple() override;

    QWidget* Panel1 = nullptr;     // the dialog's content, inner margin 4
    QWidget* pButtons = nullptr;   // 41 high along the bottom
    QPushButton* bHelp = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bOK = nullptr;

    // A sizeable border (the default) stores and restores the size too.
    bool Sizeable() const { return m_sizeable; }
    void SetSizeable(bool value);

    // "<AppRegistryKey>\Forms\<objectName>"
    QString FormsKey() const;

    virtual void LoadFormPosition();
    virtual void SaveFormPosition();
    // Right-aligns the visible OK, Cancel and Help buttons 8 pixels from the
    // right edge, 5 apart, and centres every visible button vertically.
    virtual void ArrangeButtons();
    virtual void PrepareShow() {}
    // Keeps the window where it is when its top-left corner lies on the
    // monitors (and is not (0, 0)); otherwise centres it on the main form.
    void EnsureOnScreen();

    // Sets the stored position; also what ends up in the window's geometry.
    int Left() const;
    int Top() const;
    void SetLeftTop(int left, int top);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The steps of showing before the window appears.
    virtual void DoShow();
    // The "Left"/"Top"/"Width"/"Height" part of reading a position; false when
    // reading failed.
    bool ReadPositionValues();
    void WritePositionValues(bool withState);

    bool m_sizeable = true;
    bool m_positionSaved = false;
};

class TFormSTD : public TFormSimple {
public:
    explicit TFormSTD(QWidget* owner = nullptr);
    ~TFormSTD() override;

    QString HelpTopic;
    bool StoreFormPosition = true;
    // Centred on the main form by its own setting: never reads a stored position.
    bool PositionMainFormCenter = false;

    void LoadFormPosition() override;
    void SaveFormPosition() override;

    virtual void HelpClick();
    virtual bool CanCloseOK() { return true; }
    // Checks and applies the input; raises to keep the dialog open.
    virtual void ApplyOK() {}
    virtual void AfterShow() {}

    // OK runs ApplyOK and CanCloseOK; anything else closes at once.
    void done(int result) override;

    // Raised by ApplyOK or CanCloseOK: reported and the dialog stays. Tests read it.
    QString LastErrorMessage;

protected:
    void DoShow() override;
};

// A tool dialog with a fixed border and a content panel pMain.
class TFormSTDDialog : public TFormSTD {
public:
    explicit TFormSTDDialog(QWidget* owner = nullptr);
    QWidget* pMain = nullptr;
};

// A text editor in a dialog.
class TFormMemoDialog : public TFormSTD {
public:
    explicit TFormMemoDialog(QWidget* owner = nullptr);
    QPlainTextEdit* memText = nullptr;
protected:
    void AfterShow() override;
};

// Result := Text; the memo dialog with Text; OK puts the edited text into Result.
// True when OK was pressed.
bool EditTextInMemoDialog(const QString& text, QString& result);
