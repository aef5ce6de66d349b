// Field controls that carry their own caption label (the bound label), placed
// beside or above the control and shown, hidden and moved with it; a shared
// caption width lines up the captions of a column. ReadOnlyEx gives every
// kind of field one read-only look.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

class TBRNFilteredListBox;

enum TLabelPosition { lpAbove = 0, lpBelow = 1, lpLeft = 2, lpRight = 3 };

class TBRNLabeledControl;

// The caption of a labeled control: named "BoundLabel", its buddy the control
// (so the caption's accelerator focuses the field). It sizes itself to its
// text and then asks its control to place it again.
class TBRNBoundLabel : public QLabel {
public:
    explicit TBRNBoundLabel(TBRNLabeledControl* owner, QWidget* control);
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
protected:
    void resizeEvent(QResizeEvent* e) override;
private:
    TBRNLabeledControl* m_owner;
};

// The small flat "..." button glued to the right of a button edit.
class TBRNBoundButton : public QToolButton {
public:
    explicit TBRNBoundButton(QWidget* parent = nullptr);
};

// Places Label by the caption rules (halves rounded toward zero).
QPoint BoundLabelPosition(const QRect& control, const QSize& label, int spacing, TLabelPosition position,
                          int captionWidth);
// The bound button of a button edit: 2 pixels right of the edit, at its top,
// 20 pixels wide and as high as the edit.
QRect BoundButtonRect(const QRect& edit);

// A bound button for Edit, in Edit's parent, hidden until Edit is shown.
TBRNBoundButton* MakeEditButton(QWidget* edit);
// Keeps a bound button with its edit after an event of the edit: placed beside
// it (move, resize), in its parent (parent change), enabled with it.
void FollowEditButton(QWidget* edit, TBRNBoundButton* button, QEvent::Type type);
// Shows or hides the button with its edit (never as a window of its own).
void FollowEditButtonVisible(QWidget* edit, TBRNBoundButton* button, bool visible);

// What every labeled control shares (no QObject: the widget is the subclass).
class TBRNLabeledControl {
public:
    enum TKind { lkEdit, lkMemo, lkComboBox, lkIntegerEdit, lkButtonEdit, lkBitButton };
    virtual ~TBRNLabeledControl();

    TBRNBoundLabel* BoundLabel() const { return m_label; }
    void SetCaption(const QString& caption);
    TLabelPosition LabelPosition() const { return m_position; }
    void SetLabelPosition(TLabelPosition position);
    int LabelSpacing() const { return m_spacing; }
    void SetLabelSpacing(int spacing);
    int CaptionWidth() const { return m_captionWidth; }
    void SetCaptionWidth(int width);
    bool ReadOnlyEx() const { return m_readOnly; }
    virtual void SetReadOnlyEx(bool readOnly);
    // The control's bounds, then its caption (and button) are placed.
    void SetBounds(int left, int top, int width, int height);
    virtual void PlaceBoundLabel();
    virtual TKind LabeledKind() const = 0;
    QWidget* Widget() const { return m_self; }

protected:
    explicit TBRNLabeledControl(QWidget* self);
    // Called by the widget's event handlers.
    void HandleEvent(QEvent::Type type);
    void FollowVisible(bool visible);
    virtual void PlaceExtras() {}
    virtual void FollowParentExtras() {}
    virtual void FollowVisibleExtras(bool) {}
    virtual void FollowEnabledExtras() {}
    static void SetFieldColour(QWidget* w, bool readOnly);

    QWidget* m_self;
    QPointer<TBRNBoundLabel> m_label;
    TLabelPosition m_position = lpLeft;
    int m_spacing = 3;
    int m_captionWidth = -1;
    bool m_readOnly = false;
};

// Joins a Qt field class and the labeled behaviour.
template <class Base>
class TBRNLabeled : public Base, public TBRNLabeledControl {
public:
    explicit TBRNLabeled(QWidget* parent = nullptr) : Base(parent), TBRNLabeledControl(this) {}
    void setVisible(bool visible) override
    {
        Base::setVisible(visible);
        FollowVisible(visible);
    }
protected:
    bool event(QEvent* e) override
    {
        const bool r = Base::event(e);
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
        case QEvent::EnabledChange:
            HandleEvent(e->type());
            break;
        default:
            break;
        }
        return r;
    }
};

class TBRNLabeledEdit : public TBRNLabeled<QLineEdit> {
public:
    explicit TBRNLabeledEdit(QWidget* parent = nullptr);
    void SetReadOnlyEx(bool readOnly) override;
    TKind LabeledKind() const override { return lkEdit; }
};

class TBRNLabeledMemo : public TBRNLabeled<QPlainTextEdit> {
public:
    explicit TBRNLabeledMemo(QWidget* parent = nullptr);
    void SetReadOnlyEx(bool readOnly) override;
    TKind LabeledKind() const override { return lkMemo; }
};

class TBRNLabeledComboBox : public TBRNLabeled<QComboBox> {
public:
    explicit TBRNLabeledComboBox(QWidget* parent = nullptr);
    // Read-only: disabled (and grey).
    void SetReadOnlyEx(bool readOnly) override;
    TKind LabeledKind() const override { return lkComboBox; }
};

// The filter-history box: caption "Filter:", at most 8 items, the first being
// "[do not use a filter]"; choosing a filter refilters FilteredListBox.
class TBRNLabeledFilterComboBox : public TBRNLabeledComboBox {
public:
    static constexpr int MaxItems = 8;
    explicit TBRNLabeledFilterComboBox(QWidget* parent = nullptr);
    static QString NoFilterText() { return QStringLiteral("[do not use a filter]"); }
    void SetFilterHistory(const QString& text);
    QString GetFilterHistory() const;
    // The click step: takes the current text as the filter.
    void Click();
    TBRNFilteredListBox* FilteredListBox = nullptr; // not owned
};

// A spin edit for integers with the edit's read-only look.
class TBRNSpinEdit : public QSpinBox {
public:
    explicit TBRNSpinEdit(QWidget* parent = nullptr);
    bool ReadOnlyEx() const { return isReadOnly(); }
    void SetReadOnlyEx(bool readOnly);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
};

class TBRNLabeledIntegerEdit : public TBRNLabeled<TBRNSpinEdit> {
public:
    explicit TBRNLabeledIntegerEdit(QWidget* parent = nullptr);
    void SetReadOnlyEx(bool readOnly) override;
    TKind LabeledKind() const override { return lkIntegerEdit; }
};

// The edit plus a bound button right of it that follows its Enabled and Visible.
class TBRNLabeledButtonEdit : public TBRNLabeledEdit {
public:
    explicit TBRNLabeledButtonEdit(QWidget* parent = nullptr);
    ~TBRNLabeledButtonEdit() override;
    TBRNBoundButton* BoundButton() const { return m_button; }
    TKind LabeledKind() const override { return lkButtonEdit; }
protected:
    void PlaceExtras() override;
    void FollowParentExtras() override;
    void FollowVisibleExtras(bool visible) override;
    void FollowEnabledExtras() override;
    QPointer<TBRNBoundButton> m_button;
};

// Hooks through which the pickers ask the user (replaceable in tests).
struct TBRNPickerDialogs {
    // File-open dialog: StartFile is an existing file or "", StartDir its folder.
    std::function<bool(const QString& startFile, const QString& startDir, const QString& filter,
                       const QString& defaultExt, QString& chosen)>
        OpenFile;
    std::function<bool(QColor& colour)> PickColour;
    std::function<bool(QFont& font)> PickFont;
};
// The hooks in use; the defaults show Qt's dialogs.
TBRNPickerDialogs& PickerDialogs();

// The "FILE" glyph of the picker buttons.
QIcon FileGlyph();
// Runs the file-picker button rules on Edit: starts on the named file or its
// folder, takes the chosen full name, focuses the edit.
void RunFilePickerButton(QLineEdit* edit, const QString& filter, const QString& defaultExt);
// Runs the folder-picker button rules: the chosen folder with one trailing
// separator added unless it ends with one.
void RunDirectoryPickerButton(QLineEdit* edit);

class TBRNLabeledFilePicker : public TBRNLabeledButtonEdit {
public:
    explicit TBRNLabeledFilePicker(QWidget* parent = nullptr);
    QString FileFilter;
    QString DefaultExt;
};

class TBRNLabeledDirectoryPicker : public TBRNLabeledButtonEdit {
public:
    explicit TBRNLabeledDirectoryPicker(QWidget* parent = nullptr);
};

// A flat button with a caption label; read-only disables it, its colour stays.
class TBRNLabeledBitButton : public TBRNLabeled<QPushButton> {
public:
    explicit TBRNLabeledBitButton(QWidget* parent = nullptr);
    void SetReadOnlyEx(bool readOnly) override;
    TKind LabeledKind() const override { return lkBitButton; }
    QColor Color() const { return m_colour; }
    void SetColor(const QColor& colour);
    // Fired after a picker's dialog closes, confirmed or not.
    std::function<void(TBRNLabeledBitButton* sender)> OnPicked;
protected:
    void paintEvent(QPaintEvent* e) override;
    QColor m_colour;
};

// The button's colour is the value.
class TBRNLabeledColorPicker : public TBRNLabeledBitButton {
public:
    explicit TBRNLabeledColorPicker(QWidget* parent = nullptr);
    void Pick();
};

// White, caption "Font"; the button's font is the value.
class TBRNLabeledFontPicker : public TBRNLabeledBitButton {
public:
    explicit TBRNLabeledFontPicker(QWidget* parent = nullptr);
    void Pick();
};
