/*
 * Shows the items of AllItems that pass a text filter as a sorted list with check boxes.
 * ApplyFilter rebuilds the rows and resets their marks, so it must run after AllItems or the
 * filter changes and before SetCheckedItems. Rows carry only text; objects are found again by
 * comparing names without regard to case. Bulk changes block itemChanged and update the count once
 * at the end, while a single click updates it through that signal.
 */
#include "ui/zFilteredListBox.h"

#include "foundation/NameFilter.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// Every row is as high as the box's fixed item height.
class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    // The box is also the parent and so deletes the delegate, which keeps m_box valid for the
    // delegate's life.
    explicit TFixedHeightDelegate(TBRNFilteredListBox* box) : QStyledItemDelegate(box), m_box(box) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(m_box->FixedItemHeight());
        return s;
    }
private:
    TBRNFilteredListBox* m_box;
};

bool flb_contains(const QStringList& list, const QString& name)
{
    return list.contains(name, Qt::CaseInsensitive);
}
} // namespace

TBRNFilteredListBox::TBRNFilteredListBox(QWidget* parent) : QListWidget(parent)
{
    // Lets the view measure one row for all, which holds because the delegate gives every row the
    // same height.
    setUniformItemSizes(true);
    setItemDelegate(new TFixedHeightDelegate(this));
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem*) { UpdateCheckedCount(); });
}

int TBRNFilteredListBox::FixedItemHeight() const
{
    return QFontMetrics(font()).boundingRect(QStringLiteral("W")).height() + 3;
}

void TBRNFilteredListBox::ApplyFilter()
{
    QStringList names;
    names.reserve(AllItems.size());
    for (const TItem& item : AllItems)
        names.append(item.Name);
    // The flags are used by position, so names must keep the order of AllItems.
    const QList<bool> keep = FilterKeepFlags(names, FilterText, true);
    // Sorted as a sorted list box sorts: by text, ignoring case.
    QList<qsizetype> shownItems;
    for (qsizetype i = 0; i < AllItems.size(); ++i)
        if (keep[i])
            shownItems.append(i);
    // The sort must be stable: names equal but for case keep their AllItems order, and
    // GetUncheckedItems pairs rows with lines by that order.
    std::stable_sort(shownItems.begin(), shownItems.end(), [this](qsizetype a, qsizetype b) {
        return AllItems[a].Name.compare(AllItems[b].Name, Qt::CaseInsensitive) < 0;
    });
    QStringList texts;
    texts.reserve(shownItems.size());
    for (qsizetype i : shownItems)
        texts.append(AllItems[i].Name);
    const QSignalBlocker block(this);
    setUpdatesEnabled(false);
    // Clearing and inserting stay outside the model block below, because the view learns of
    // removed and new rows from the model's signals.
    clear();
    addItems(texts); // one insertion for all rows
    {
        // Flags and check marks without a change notice per row; one repaint follows.
        const QSignalBlocker modelBlock(model());
        for (int row = 0; row < count(); ++row) {
            QListWidgetItem* it = item(row);
            const bool fixed = isFixed(it->text());
            Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            // A fixed row is greyed and cannot be toggled by the user.
            if (fixed)
                flags &= ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            it->setFlags(flags);
            // Other rows start checked; a fixed one is checked only when FixedCheckedItems names
            // it.
            it->setCheckState(!fixed || flb_contains(FixedCheckedItems, it->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    setUpdatesEnabled(true);
    viewport()->update();
    const int shown = count();
    SetSelectedCount(shown);
    // With 10 items and 7 rows shown, 3 count as excluded.
    SetExcludedCount(int(AllItems.size()) - shown);
}

int TBRNFilteredListBox::allIndexOf(const QString& name) const
{
    for (qsizetype i = 0; i < AllItems.size(); ++i)
        if (AllItems[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TBRNFilteredListBox::isFixed(const QString& name) const
{
    return flb_contains(FixedItems, name);
}

TBRNNamedObject* TBRNFilteredListBox::GetItemObject(int index) const
{
    const QListWidgetItem* it = item(index);
    // item() gives null for an index outside the rows, so such an index returns nullptr.
    if (!it)
        return nullptr;
    // The first matching line wins, so rows named "Order" and "order" both give the object of the
    // earlier one.
    const int i = allIndexOf(it->text());
    return i < 0 ? nullptr : AllItems[i].Object;
}

QStringList TBRNFilteredListBox::ShownItems() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(item(i)->text());
    return names;
}

// The list is input and result. Afterwards it holds the checked rows that are not fixed, in row
// order and spelling: {"beta", "gone"} with a single row "Beta" comes back as {"Beta"}.
void TBRNFilteredListBox::SetCheckedItems(QStringList& list)
{
    {
        const QSignalBlocker block(this);
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(flb_contains(list, item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    TItems checked;
    GetCheckedItems(checked);
    list.clear();
    for (const TItem& c : checked)
        list.append(c.Name);
    UpdateCheckedCount();
}

void TBRNFilteredListBox::setAllChecked(bool checked)
{
    {
        // Without the block each changed row would trigger a recount of all rows. Fixed rows are
        // set as well, since their flags stop only the user.
        const QSignalBlocker block(this);
        for (int i = 0; i < count(); ++i)
            item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateCheckedCount();
}

void TBRNFilteredListBox::CheckAll()
{
    setAllChecked(true);
}

void TBRNFilteredListBox::UncheckAll()
{
    setAllChecked(false);
}

QHash<QString, int> TBRNFilteredListBox::indexByName() const
{
    // Equal names share the first line's entry.
    QHash<QString, int> index;
    index.reserve(AllItems.size());
    // Runs backwards so that the first of several equal names is written last and stays.
    for (qsizetype i = AllItems.size() - 1; i >= 0; --i)
        index[AllItems[i].Name.toCaseFolded()] = int(i);
    return index;
}

void TBRNFilteredListBox::GetCheckedItems(TItems& list) const
{
    list.clear();
    const QHash<QString, int> index = indexByName();
    for (int i = 0; i < count(); ++i) {
        const QListWidgetItem* it = item(i);
        // Fixed rows are never reported, even when checked.
        if (it->checkState() != Qt::Checked || isFixed(it->text()))
            continue;
        // -1 means the name is no longer in AllItems; the row is still listed, with a null object.
        const int at = index.value(it->text().toCaseFolded(), -1);
        list.append({it->text(), at < 0 ? nullptr : AllItems[at].Object});
    }
}

namespace {
void flb_objectsOf(const TBRNFilteredListBox::TItems& items, QList<TBRNNamedObject*>& objects)
{
    objects.clear();
    // Null objects are kept, so the result has one entry per item.
    for (const auto& i : items)
        objects.append(i.Object);
}
} // namespace

void TBRNFilteredListBox::GetCheckedObjects(QList<TBRNNamedObject*>& objects) const
{
    TItems items;
    GetCheckedItems(items);
    flb_objectsOf(items, objects);
}

// Starts from AllItems, so items hidden by the filter count as unchecked. A checked fixed row is
// removed here and also left out by GetCheckedItems, so it appears in neither result.
void TBRNFilteredListBox::GetUncheckedItems(TItems& list) const
{
    // Each checked shown item removes its own line: lines whose names differ
    // only in case ("Order", "order") pair with the shown items of that name in
    // their order, as the sorted list keeps them.
    QHash<QString, QList<int>> lines;
    lines.reserve(AllItems.size());
    for (qsizetype i = 0; i < AllItems.size(); ++i)
        lines[AllItems[i].Name.toCaseFolded()].append(int(i));
    QHash<QString, int> used;
    QList<bool> removed(AllItems.size(), false);
    for (int i = 0; i < count(); ++i) {
        const QString name = item(i)->text().toCaseFolded();
        const int occurrence = used[name]++;
        if (item(i)->checkState() != Qt::Checked)
            continue;
        const QList<int> at = lines.value(name);
        // Guards against rows that have no line left when AllItems changed after the last
        // ApplyFilter.
        if (occurrence < at.size())
            removed[at[occurrence]] = true;
    }
    list.clear();
    for (qsizetype i = 0; i < AllItems.size(); ++i)
        if (!removed[i])
            list.append(AllItems[i]);
}

void TBRNFilteredListBox::GetUncheckedObjects(QList<TBRNNamedObject*>& objects) const
{
    TItems items;
    GetUncheckedItems(items);
    flb_objectsOf(items, objects);
}

void TBRNFilteredListBox::UpdateCheckedCount()
{
    int n = 0;
    // Checked fixed rows count here, although GetCheckedItems omits them.
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked)
            ++n;
    SetSelectedCount(n);
}

void TBRNFilteredListBox::SetSelectedCount(int n)
{
    // Stored before the callback runs, so the handler can already read the new count. The label's
    // total is all of AllItems, not just the rows shown.
    m_selectedCount = n;
    if (OnSelectedCountChange)
        OnSelectedCountChange(this);
    if (SelectedLabel)
        SelectedLabel->setText(QStringLiteral("%1 of %2 items selected.").arg(n).arg(AllItems.size()));
}

void TBRNFilteredListBox::SetExcludedCount(int n)
{
    m_excludedCount = n;
    if (OnExcludedCountChange)
        OnExcludedCountChange(this);
    if (ExcludedLabel)
        ExcludedLabel->setText(n == 0 ? QStringLiteral("No items excluded by filter.")
                                      : QStringLiteral("%1 of %2 items excluded by filter.").arg(n).arg(AllItems.size()));
}
