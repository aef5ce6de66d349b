// The inspector: rows of names and values in two columns divided by a movable
// splitter, with an outline by levels and in-place editors for the current
// row (an edit field for text, a check box for Booleans, a button that drops
// down a list, steps a number or runs a dialog). It stores nothing: every
// name, value and row property comes from virtual operations.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <functional>

class TCustomInspector;

// The drop-down list of the inspector.
class TInspectorPopup : public QListWidget {
public:
    explicit TInspectorPopup(TCustomInspector* inspector);
    // Closes the popup; Chosen when the user picked an entry.
    void ClosePopup(bool chosen);
protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
private:
    TCustomInspector* m_inspector;
    bool m_closing = false;
};

class TCustomInspector : public QListWidget {
public:
    enum TValueKind : int { vkNone = 0, vkText = 1, vkBoolean = 2 };
    enum TButtonKind : int { bkNone = 0, bkDropDown = 1, bkUpDown = 2, bkDialog = 3 };
    enum TExpandState : int { esNone = 0, esCollapsed = 1, esExpanded = 2 };

    explicit TCustomInspector(QWidget* parent = nullptr);
    ~TCustomInspector() override;

    int Splitter() const { return m_splitter; }
    void SetSplitter(int value);
    bool CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(bool value);
    int CurrentRow() const { return m_currentRow; }
    int RowHeight() const;
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate()
    {
        if (m_updateCount > 0)
            --m_updateCount;
    }
    // Repaints and places the editors (nothing inside BeginUpdate/EndUpdate).
    void UpdateInspector();
    // Replaces all rows by N rows named by GetName.
    void SetRowCount(int n);

    // Applies the typed text of the current row (SetValue); an exception from
    // SetValue passes on and the text stays for the user to correct.
    void ApplyEdit();
    void RevertEdit();
    // Puts Text into the edit field as typed by the user (modified, all selected).
    void SetEditText(const QString& text);
    // The double click or dialog button: HasDialog ? ButtonClick : the next value.
    void Invoke();
    void DropDown();
    void Toggle(int row);
    // Makes Row current by the row-change rules; an exception from applying
    // the row being left keeps it current and passes on.
    void SelectRow(int row);

    QLineEdit* Edit() const { return m_edit; }
    QCheckBox* CheckBox() const { return m_check; }
    QToolButton* Button() const { return m_button; }
    TInspectorPopup* Popup() const { return m_popup; }

    std::function<void(int row)> OnRowChange;
    std::function<void()> OnUpdate;
    std::function<void(int row, bool& allow)> OnInvoke;
    // Errors of user actions (a refused value); the default shows a message box.
    std::function<void(const QString& message)> OnError;

    // --- Virtual operations --------------------------------------------------
    virtual int GetDefaultRow() { return 0; }
    virtual int GetPopupWidth(int row);
    virtual bool IsKeyAllowed(int, QChar) { return true; }
    virtual void EditTextChanged(int, bool, const QString&) {}
    virtual void PaintName(QPainter& p, int row, const QRect& rect);
    virtual void PaintValue(QPainter& p, int row, const QRect& rect);
    virtual QString GetName(int) { return {}; }
    virtual QString GetValue(int) { return {}; }
    virtual QString GetNextValue(int) { return {}; }
    virtual void SetValue(int, const QString&) {}
    virtual void IncrementValue(int, int) {}
    virtual QChar GetPasswordChar(int) { return {}; }
    virtual int GetButtonKind(int) { return bkNone; }
    virtual int GetValueKind(int) { return vkText; }
    virtual int GetMaxLength(int) { return 0; }
    virtual bool HasDialog(int) { return false; }
    virtual bool IsReadOnly(int) { return false; }
    virtual int GetExpandState(int) { return esNone; }
    virtual int GetLevel(int) { return 0; }
    virtual void GetPickList(int, QStringList&) {}
    virtual bool IsPickListSorted(int) { return false; }
    virtual QString GetPickValue(int row) { return GetValue(row); }
    virtual bool AppliesOnLeave(int) { return false; }
    virtual QColor GetNameColor(int);
    virtual QColor GetValueColor(int);
    virtual int GetGlyphStep() { return 9; }
    virtual bool ButtonClick(int) { return false; }
    virtual void Expand(int) {}
    virtual void Collapse(int) {}
    virtual void RowEntered(int) {}
    virtual void RowLeaving(int) {}

    // The popup's place for the current row (the drop-down rules).
    QRect PopupGeometry(int entries, int popupWidth) const;
    void PopupClosed(bool chosen);
    // Runs Action and hands an exception to OnError (user actions).
    void Guarded(const std::function<void()>& action);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void placeEditors();
    void focusEditor();
    bool editorKey(QKeyEvent* e);
    QRect rowRect(int row) const;
    void paintRow(QPainter& p, int row);
    int m_splitter = 100;
    bool m_checkBoxes = false;
    int m_currentRow = -1;
    int m_updateCount = 0;
    bool m_reverting = false;
    bool m_draggingSplitter = false;
    int m_dragX = 0;
    bool m_typed = false;
    bool m_upDownCaptured = false;
    int m_rowCount = -1;
    QLineEdit* m_edit;
    QCheckBox* m_check;
    QToolButton* m_button;
    TInspectorPopup* m_popup;
    QPixmap m_expandGlyph;
    QPixmap m_collapseGlyph;
};
