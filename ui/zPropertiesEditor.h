// A panel of labelled editors for the declared properties of one model object,
// read and written through the object's property access by name, laid out in
// columns and rows.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

class TBRNNamedObject;

struct TEditItem {
    QString Caption;
    QString PropertyName;
    QString Items;
    int Row = 1;
    int Column = 1;
    int EditorKind = 1;
    int Extra = 0;
};

class TPropertiesEditor : public QFrame {
public:
    enum TEditorKind : int {
        ekEdit = 1, ekComboEdit = 2, ekComboList = 3, ekSpin = 4, ekMemo = 5, ekFile = 6, ekButtonEdit = 7,
        ekCheckBox = 8, ekDirectory = 9, ekDateTime = 10, ekDate = 11, ekTime = 12, ekPaintBox = 14,
        ekComboTree = 15, ekButtonEditEx = 16, ekCheckList = 17, ekCheckListEdit = 18
    };

    explicit TPropertiesEditor(QWidget* parent = nullptr);
    ~TPropertiesEditor() override;

    int EmptyHeight = 100;
    QString EmptyText = QStringLiteral("No object selected.");

    // Declares a property; raises for an unknown editor kind.
    void AddProperty(int column, int row, int extra, const QString& caption, const QString& propertyName,
                     int editorKind, const QString& items = QString());
    void SetObject(TBRNNamedObject* object);
    TBRNNamedObject* GetObject() const { return m_object; }
    int GetRequiredHeight();
    int GetColumnCount() const;
    QWidget* FindEditor(const QString& propertyName) const;
    const TEditItem* FindItem(const QString& propertyName) const;
    QLabel* LabelOf(const QString& propertyName) const;
    int ItemCount() const { return int(m_items.size()); }
    // Focuses the first visible editor that can take the focus.
    void FocusFirstEditor();
    // Writes the editor's value back to the object; an exception from the
    // object or OnPropertyChanging passes on (the object keeps its value).
    void WriteBack(int index);

    virtual bool IsPropertyVisible(const TEditItem& item) const;
    virtual void UpdateLayout(bool reload);

    std::function<void(TPropertiesEditor* sender, TBRNNamedObject* object, const QString& name,
                       const QString& newValue)>
        OnPropertyChanging;
    std::function<void(TPropertiesEditor* sender)> OnLayoutChanged;
    std::function<void(TPropertiesEditor* sender, const QString& name, const QString& caption, TBRNNamedObject* object)>
        OnButtonClick;
    std::function<void(TPropertiesEditor* sender, TBRNNamedObject* object, const QString& name,
                       const QString& newValue)>
        OnPropertyChanged;
    // Refused values of user actions; the default shows a message box.
    std::function<void(const QString& message)> OnError;

    // The editor's value as written back, and loading a value into it.
    QString EditorValue(int index) const;
    void LoadValue(int index, const QString& value);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeEditor(const TEditItem& item);
    void userWriteBack(int index);
    void setAccessEnabled(int index);
    std::vector<TEditItem> m_items;
    QList<QWidget*> m_editors;
    QList<QLabel*> m_labels;
    QList<bool> m_dateEdited;
    TBRNNamedObject* m_object = nullptr;
    bool m_adding = false;
    bool m_loading = false;
};
