// The option page of the generation, import, update-model, alter-database and
// comparison dialogs: options declared one by one under category headers,
// shown in the inspector, read back by setting name.
#pragma once

#include "ui/InspCtrl.h"

#include <QList>
#include <QStringList>

#include <functional>

class TBRNSettingsListInspector : public TCustomInspector {
public:
    enum TDialogKind : int { dkNone = 0, dkColour = 1, dkFont = 2, dkOwner = 3 };
    explicit TBRNSettingsListInspector(QWidget* parent = nullptr);

    // One entry; an empty Name declares a category header. Adds no row.
    void AddItem(const QString& caption, const QString& name, const QString& value, int valueKind,
                 int buttonKind = bkNone, const QString& items = QString(), int dialogKind = dkNone);
    // Lists the categories with at least one accepted option, all expanded.
    void ShowItems();
    // The stored value ("1"/"0" for Boolean options); "" for an unknown name.
    QString GetValue(const QString& name) const;
    void ClearItems();
    int EntryCount() const { return int(m_names.size()); }

    std::function<void(TBRNSettingsListInspector* sender, const QString& name, bool& accept)> OnFilterItem;
    std::function<void(TBRNSettingsListInspector* sender, const QString& name)> OnValueChange;
    std::function<void(TBRNSettingsListInspector* sender, const QString& name, QString& value)> OnEditValue;

    // Hooks of the colour and font dialogs (tests replace them).
    std::function<bool(QColor& colour)> PickColour;
    std::function<bool(QFont& font)> PickFont;

    // The inspector's operations.
    void PaintValue(QPainter& p, int row, const QRect& rect) override;
    QString GetName(int row) override;
    QString GetValue(int row) override;
    void SetValue(int row, const QString& value) override;
    void IncrementValue(int row, int delta) override;
    int GetButtonKind(int row) override;
    int GetValueKind(int row) override;
    bool HasDialog(int row) override;
    bool IsReadOnly(int row) override;
    int GetExpandState(int row) override;
    int GetLevel(int row) override;
    void GetPickList(int row, QStringList& list) override;
    bool AppliesOnLeave(int row) override;
    bool ButtonClick(int row) override;
    void Expand(int row) override;
    void Collapse(int row) override;

private:
    int optionEntry(int row) const; // -1 for a header row
    int headerEntry(int row) const;
    bool accepted(int entry);
    QStringList m_captions;
    QStringList m_names;
    QStringList m_values;
    QList<int> m_valueKinds;
    QList<int> m_buttonKinds;
    QStringList m_itemLists;
    QList<int> m_dialogKinds;
    bool m_suspendChange = false;
};
