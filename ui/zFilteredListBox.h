// The check list box of the selection dialogs: keeps every item with its
// object, shows those that pass its filter text (sorted) and keeps the counts
// of selected items and of items hidden by the filter in two labels.
#pragma once

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStringList>

#include <functional>

class TBRNNamedObject;

class TBRNFilteredListBox : public QListWidget {
public:
    struct TItem {
        QString Name;
        TBRNNamedObject* Object = nullptr; // not owned
    };
    using TItems = QList<TItem>;

    explicit TBRNFilteredListBox(QWidget* parent = nullptr);

    TItems AllItems;           // filled by the caller before ApplyFilter
    QString FilterText;        // empty shows every item
    QStringList FixedItems;    // shown disabled
    QStringList FixedCheckedItems; // among FixedItems: shown checked
    QStringList LockedItems;   // kept for the owning dialog
    QPointer<QLabel> SelectedLabel;
    QPointer<QLabel> ExcludedLabel;
    std::function<void(TBRNFilteredListBox* sender)> OnSelectedCountChange;
    std::function<void(TBRNFilteredListBox* sender)> OnExcludedCountChange;

    // Shows the items of AllItems that pass FilterText, checked (fixed ones
    // disabled, checked as FixedCheckedItems says). A malformed mask in the
    // filter text matches nothing.
    void ApplyFilter();
    TBRNNamedObject* GetItemObject(int index) const;
    QStringList ShownItems() const;
    void SetCheckedItems(QStringList& list);
    void CheckAll();
    void UncheckAll();
    void GetCheckedItems(TItems& list) const;
    void GetCheckedObjects(QList<TBRNNamedObject*>& objects) const;
    void GetUncheckedItems(TItems& list) const;
    void GetUncheckedObjects(QList<TBRNNamedObject*>& objects) const;
    void UpdateCheckedCount();
    int SelectedCount() const { return m_selectedCount; }
    int ExcludedCount() const { return m_excludedCount; }
    void SetSelectedCount(int n);
    void SetExcludedCount(int n);
    // The fixed item height: the height of "W" in the box's font + 3.
    int FixedItemHeight() const;

private:
    int allIndexOf(const QString& name) const;
    QHash<QString, int> indexByName() const;
    bool isFixed(const QString& name) const;
    void setAllChecked(bool checked);
    int m_selectedCount = 0;
    int m_excludedCount = 0;
};
