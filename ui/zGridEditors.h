// The in-place editing of the object grid: the edit link that builds one
// editor for the cell's kind, places it over the cell, routes the keys that
// move between cells back to the grid and writes the text back; and the
// editor controls (integer edit, button edit, colour and font pickers, check
// list edit).
#pragma once

#include "foundation/gfx/GfxTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

class QListWidget;
class QToolButton;
class TBRNBaseGrid;

// An edit that holds only an integer or a lone "-": other keys are dropped,
// and a text that is neither is replaced by the last good one.
class TBRNIntegerEdit : public QLineEdit {
public:
    explicit TBRNIntegerEdit(QWidget* parent = nullptr);
    int Value() const { return text().toInt(); }
    void SetValue(int value) { setText(QString::number(value)); }
    void SetReadOnlyEx(bool value);
protected:
    void keyPressEvent(QKeyEvent* event) override;
private:
    QString m_lastGood = QStringLiteral("0");
};

// An edit with a square "..." button at its right edge that opens the memo
// dialog on the text (subclasses give the button another job).
class TBRNButtonEditEx : public QLineEdit {
public:
    explicit TBRNButtonEditEx(QWidget* parent = nullptr);
    QToolButton* Button() const { return m_button; }
    std::function<void(TBRNButtonEditEx* sender)> OnButtonClick;
    virtual void ButtonClick();
protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QToolButton* m_button = nullptr;
};

// An edit whose background is the colour; "..." opens the colour dialog.
class TBRNColorPickerEx : public TBRNButtonEditEx {
public:
    explicit TBRNColorPickerEx(QWidget* parent = nullptr);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    void ButtonClick() override;
private:
    TColor m_color = 0;
};

// A push button whose font is the value and whose caption is its text form;
// a click opens the font dialog.
class TBRNFontPickerEx : public QPushButton {
public:
    explicit TBRNFontPickerEx(QWidget* parent = nullptr);
    TFont PickedFont() const { return m_font; }
    void SetPickedFont(const TFont& font);
    void Pick();
private:
    TFont m_font;
};

// A read-only edit holding a comma-separated choice of its items; "..." drops
// down a sorted check list.
class TBRNCheckListEdit : public TBRNButtonEditEx {
public:
    explicit TBRNCheckListEdit(QWidget* parent = nullptr);
    ~TBRNCheckListEdit() override;
    void SetItems(const QStringList& items);
    QStringList Items() const;
    void ButtonClick() override;
    // The drop-down (a popup list), nullptr before the first drop-down.
    QListWidget* DropDown() const { return m_list; }
    // Rewrites the text from the checked items.
    void ChecksToText();
private:
    QListWidget* m_list = nullptr;
    QStringList m_items;
};

// The editors, one class per kind.
class TGridEdit : public QLineEdit { public: using QLineEdit::QLineEdit; };
class TGridCombobox : public QComboBox { public: using QComboBox::QComboBox; };
class TGridIntegerEdit : public TBRNIntegerEdit { public: using TBRNIntegerEdit::TBRNIntegerEdit; };
class TGridCheckBox : public QCheckBox { public: using QCheckBox::QCheckBox; };
class TGridButtonEdit : public TBRNButtonEditEx { public: using TBRNButtonEditEx::TBRNButtonEditEx; };
class TGridCheckListEdit : public TBRNCheckListEdit { public: using TBRNCheckListEdit::TBRNCheckListEdit; };
class TGridColorPicker : public TBRNColorPickerEx { public: using TBRNColorPickerEx::TBRNColorPickerEx; };
class TGridFontPicker : public TBRNFontPickerEx { public: using TBRNFontPickerEx::TBRNFontPickerEx; };

class TGridEditLink : public QObject {
public:
    TGridEditLink();
    ~TGridEditLink() override;

    QWidget* Control = nullptr;
    TBRNBaseGrid* Grid = nullptr;
    int Node = -1;
    int Column = -1;
    int Kind = 0;

    // Builds the editor for the cell; false when the cell's kind has none.
    bool PrepareEdit(TBRNBaseGrid* grid, int node, int column);
    // Whether the keyboard focus is in the editor or in a window of its own.
    bool OwnsFocus() const;
    // Shows the list of a drop-down editor; false for other editors.
    bool DropDown();
    bool BeginEdit();
    // Writes back; raises what the grid's value steps raise (the control
    // then has the focus again).
    void EndEdit() { Apply(); }
    bool CancelEdit() { return true; }
    QRect GetBounds() const;
    void SetBounds(QRect rect);

    // The text the control stands for (whole, however long).
    QString ControlText() const;
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key moves the grid (see the rules in the source).
    bool KeyMovesGrid(int& key, Qt::KeyboardModifiers modifiers) const;
    QWidget* CreateEditorControl(const QString& value, const QString& items);
    QString m_initialText;
};
