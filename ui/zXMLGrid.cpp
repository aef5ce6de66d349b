/*
 * Shows blocks of tagged text as rows of a tree and reads each cell from its row's text when the
 * view asks for it. LoadRows cuts XMLText into rows by RowTag, Accepts filters them and OnAddRow
 * may nest them; edits rewrite a row's text, and GetRowsXML joins the texts again. The model keeps
 * no data of its own: its indexes carry pointers to the grid's row records. Loading, appending and
 * sorting therefore run inside a model reset, and columns and RowTag have to be set before rows
 * can be shown.
 */
#include "ui/zXMLGrid.h"

#include "ui/zGrid.h"

#include "foundation/TaggedText.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

// --- Model ----------------------------------------------------------------------

TBRNXMLGridModel::TBRNXMLGridModel(TBRNXMLGrid* grid) : QAbstractItemModel(grid), m_grid(grid) {}

QModelIndex TBRNXMLGridModel::index(int row, int column, const QModelIndex& parent) const
{
    const TXMLGridRow* p = parent.isValid() ? static_cast<const TXMLGridRow*>(parent.internalPointer()) : &m_grid->m_root;
    if (row < 0 || row >= int(p->Children.size()) || column < 0 || column >= columnCount())
        return {};
    // The index carries the row's address. Rows are held by unique_ptr, so sorting or growing the
    // vector does not move them, but an index or row pointer kept across LoadRows is dangling.
    return createIndex(row, column, p->Children[size_t(row)].get());
}

QModelIndex TBRNXMLGridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const auto* row = static_cast<const TXMLGridRow*>(child.internalPointer());
    // m_root is never shown, so its children must report no parent, which is how Qt marks
    // top-level rows.
    if (!row->Parent || row->Parent == &m_grid->m_root)
        return {};
    return IndexOf(row->Parent);
}

// Searches the siblings one by one, because a row does not store its position. The root, a null
// row and a row without a parent give an invalid index.
QModelIndex TBRNXMLGridModel::IndexOf(const TXMLGridRow* row, int column) const
{
    if (!row || row == &m_grid->m_root || !row->Parent)
        return {};
    const auto& siblings = row->Parent->Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == row)
            return createIndex(int(i), column, const_cast<TXMLGridRow*>(row));
    return {};
}

int TBRNXMLGridModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children; without this test the other cells of a row
    // would report them as well.
    if (parent.column() > 0)
        return 0;
    const TXMLGridRow* p = parent.isValid() ? static_cast<const TXMLGridRow*>(parent.internalPointer()) : &m_grid->m_root;
    return int(p->Children.size());
}

int TBRNXMLGridModel::columnCount(const QModelIndex&) const { return m_grid->ColumnCount(); }

QVariant TBRNXMLGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_grid->GetCellText(static_cast<const TXMLGridRow*>(index.internalPointer()), index.column());
}

QVariant TBRNXMLGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_grid->ColumnCaption(section);
    return {};
}

void TBRNXMLGridModel::ColumnAdded(int column)
{
    beginInsertColumns(QModelIndex(), column, column);
    endInsertColumns();
}

void TBRNXMLGridModel::RowChanged(const TXMLGridRow* row)
{
    const QModelIndex first = IndexOf(row, 0);
    if (first.isValid())
        Q_EMIT dataChanged(first, IndexOf(row, std::max(0, columnCount() - 1)));
}

// --- TBRNXMLGrid -------------------------------------------------------------------

TBRNXMLGrid::TBRNXMLGrid(QWidget* parent) : QTreeView(parent)
{
    m_model = new TBRNXMLGridModel(this);
    setModel(m_model);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });
    // The buttons stand beside the grid as children of its parent, so they neither follow it to a
    // new parent nor die with it. changeEvent and the destructor take care of that; a grid without
    // a parent holds them itself.
    QWidget* buttonParent = parentWidget() ? parentWidget() : this;
    int n = 0;
    auto make = [&] {
        auto* b = new TBoundXMLGridButton(buttonParent, QStringLiteral("BoundXMLGridButton_%1").arg(n++));
        QObject::connect(b, &QToolButton::clicked, this, [this, b] {
            if (OnButtonClick)
                OnButtonClick(b);
        });
        return b;
    };
    AddButton = make();
    InsertButton = make();
    DeleteButton = make();
    UpButton = make();
    DownButton = make();
    AddButton->setText(QStringLiteral("+"));
    InsertButton->setText(QStringLiteral("+"));
    DeleteButton->setText(QStringLiteral("-"));
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
}

TBRNXMLGrid::~TBRNXMLGrid()
{
    DeleteRowButtons(this, ButtonsInLayoutOrder());
}

QList<QToolButton*> TBRNXMLGrid::ButtonsInLayoutOrder() const
{
    return {AddButton, InsertButton, DeleteButton, UpButton, DownButton};
}

void TBRNXMLGrid::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        ReparentRowButtons(this, ButtonsInLayoutOrder());
}

void TBRNXMLGrid::AddColumn(const QString& caption, const QString& tagName, bool showValue, int width)
{
    const int column = int(m_captions.size());
    m_captions << caption;
    ColumnTags << tagName;
    ColumnShowValue << (showValue ? 1 : 0);
    m_model->ColumnAdded(column);
    setColumnWidth(column, width);
}

// Each filter must match, ignoring case, and no filters accept everything. With Kind=Table and
// kind=View just the first counts. The text is split at the first equals sign, so A=b=c wants b=c
// in A, and a filter without one wants the tag to read as empty.
bool TBRNXMLGrid::Accepts(const QString& rowText) const
{
    QStringList seen;
    for (const QString& pair : Filters) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString name = eq < 0 ? pair : pair.left(eq);
        if (seen.contains(name, Qt::CaseInsensitive))
            continue;  // the first pair of a name counts
        seen << name;
        const QString wanted = eq < 0 ? QString() : pair.mid(eq + 1);
        if (QString::compare(ReadXMLTag(name, rowText), wanted, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

void TBRNXMLGrid::LoadRows()
{
    if (RowTag.isEmpty())
        return;
    m_model->BeginReset();
    struct End {
        TBRNXMLGridModel* m;
        ~End() { m->EndReset(); }
    } end{m_model};
    m_root.Children.clear();
    // The new rows come in text order, so the old sorting no longer holds and the next header
    // click starts with ascending again.
    m_sortColumn = -1;
    header()->setSortIndicatorShown(false);
    // Called when the old rows are gone but XMLText and Filters are not yet read, so changes the
    // handler makes to them count for this load.
    if (OnBeforeLoad)
        OnBeforeLoad(this);
    int position = 1;
    QString value;
    while (FindXMLTagValue(RowTag, position, XMLText, value)) {
        if (!Accepts(value))
            continue;
        TXMLGridRow* parentRow = nullptr;
        if (OnAddRow)
            OnAddRow(this, value, parentRow);
        // A parent chosen by OnAddRow must already be in this tree, so its block has to come
        // before those of its children.
        TXMLGridRow* owner = parentRow ? parentRow : &m_root;
        auto row = std::make_unique<TXMLGridRow>();
        row->Text = value;
        row->Parent = owner;
        owner->Children.push_back(std::move(row));
    }
    expandAll();
}

// Adds top-level rows after the existing ones, without Filters, OnAddRow or sorting, and leaves
// XMLText as it is. The reset drops the focus; the returned last row, nullptr if no block was
// found, can be passed to FocusRow.
TXMLGridRow* TBRNXMLGrid::AppendRows(const QString& text)
{
    if (RowTag.isEmpty())
        return nullptr;
    TXMLGridRow* last = nullptr;
    m_model->BeginReset();
    int position = 1;
    QString value;
    while (FindXMLTagValue(RowTag, position, text, value)) {
        auto row = std::make_unique<TXMLGridRow>();
        row->Text = value;
        row->Parent = &m_root;
        last = row.get();
        m_root.Children.push_back(std::move(row));
    }
    m_model->EndReset();
    expandAll();
    return last;
}

QString TBRNXMLGrid::GetCellText(const TXMLGridRow* row, int column) const
{
    // A column with its show flag at 0 stays blank here, yet CompareRows ignores the flag, so such
    // a column can still be sorted by its hidden value.
    if (!row || column < 0 || column >= ColumnTags.size() || ColumnShowValue.value(column) == 0 ||
        ColumnTags[column].isEmpty())
        return QString();
    QString text = ReadXMLTag(ColumnTags[column], row->Text);
    text.replace(QLatin1Char('\t'), QLatin1String("    "));
    return text;
}

QList<const TXMLGridRow*> TBRNXMLGrid::RowsInTreeOrder() const
{
    QList<const TXMLGridRow*> out;
    std::function<void(const TXMLGridRow&)> walk = [&](const TXMLGridRow& r) {
        for (const auto& c : r.Children) {
            out << c.get();
            walk(*c);
        }
    };
    walk(m_root);
    return out;
}

QString TBRNXMLGrid::GetColumnText(int column) const
{
    QStringList lines;
    // A row without a value still adds an empty line, so line numbers match rows in tree order: A,
    // nothing, C gives three lines.
    for (const TXMLGridRow* r : RowsInTreeOrder())
        lines << GetCellText(r, column);
    return lines.join(QLatin1String("\r\n"));
}

TXMLGridRow* TBRNXMLGrid::FocusedRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? static_cast<TXMLGridRow*>(i.internalPointer()) : nullptr;
}

void TBRNXMLGrid::FocusRow(const TXMLGridRow* row)
{
    setCurrentIndex(m_model->IndexOf(row));
}

QString TBRNXMLGrid::GetFocusedValue(const QString& tagName) const
{
    const TXMLGridRow* row = FocusedRow();
    return row ? ReadXMLTag(tagName, row->Text) : QString();
}

void TBRNXMLGrid::SetFocusedRowXML(TXMLGridRow* row, const QString& text)
{
    if (!row)
        return;
    row->Text = text;
    m_model->RowChanged(row);
}

void TBRNXMLGrid::SetFocusedValue(const QString& tagName, const QString& value)
{
    TXMLGridRow* row = FocusedRow();
    if (!row)
        return;
    int position = 1;
    QString result;
    ReplaceXMLTagValue(tagName, position, row->Text, result, value);
    SetFocusedRowXML(row, result);
}

// Nested rows are written flat, each after its parent, in the current sort order. Rows that
// Accepts turned away at loading are not included.
QString TBRNXMLGrid::GetRowsXML() const
{
    QString out;
    for (const TXMLGridRow* r : RowsInTreeOrder())
        out += WriteXMLBlock(RowTag, QStringLiteral("\r\n") + r->Text);
    return out;
}

int TBRNXMLGrid::CompareRows(const TXMLGridRow* a, const TXMLGridRow* b, int column) const
{
    if (!a || !b || column < 0 || column >= ColumnTags.size() || ColumnTags[column].isEmpty())
        return 0;
    return CompareCellValues(gckText, ReadXMLTag(ColumnTags[column], a->Text), ReadXMLTag(ColumnTags[column], b->Text));
}

void TBRNXMLGrid::SortByColumn(int column, Qt::SortOrder order)
{
    // Taken before the reset, which clears the current index. The pointer stays good because
    // sorting moves the owning pointers and not the rows.
    const TXMLGridRow* focused = FocusedRow();
    m_sortColumn = column;
    m_sortOrder = order;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    m_model->BeginReset();
    std::stable_sort(m_root.Children.begin(), m_root.Children.end(),
                     [&](const std::unique_ptr<TXMLGridRow>& a, const std::unique_ptr<TXMLGridRow>& b) {
                         const int c = CompareRows(a.get(), b.get(), column);
                         // Descending tests c > 0 and does not reverse the list, so equal rows
                         // keep their order both ways: B1, A, B2 becomes A, B1, B2 or B1, B2, A.
                         // Children move with their parent and are not sorted themselves.
                         return order == Qt::AscendingOrder ? c < 0 : c > 0;
                     });
    m_model->EndReset();
    expandAll();
    if (focused)
        FocusRow(focused);
}

void TBRNXMLGrid::HeaderClick(int column)
{
    if (!SortEnabled)
        return;
    if (column == m_sortColumn)
        SortByColumn(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        SortByColumn(column, Qt::AscendingOrder);
}

void TBRNXMLGrid::SetVisibleButtons(int bits)
{
    VisibleButtons = bits;
    // This order differs from ButtonsInLayoutOrder, so one list cannot stand in for the other.
    ShowRowButtonsByBits(bits, {UpButton, DownButton, AddButton, InsertButton, DeleteButton});
    viewport()->update();
}

void TBRNXMLGrid::SetAddButtonHint(const QString& text) { AddButton->setToolTip(text); }
void TBRNXMLGrid::SetDeleteButtonHint(const QString& text) { DeleteButton->setToolTip(text); }

void TBRNXMLGrid::SetBounds(const QRect& bounds) { LayoutRowButtons(this, bounds, ButtonsInLayoutOrder()); }

void TBRNXMLGrid::SaveColumnWidths(const QString& key, RegistryStore* store)
{
    SaveHeaderWidths(*this, ColumnTags, key, store);
}

// Needs the columns to be added first, since ColumnTags is passed to tell them apart.
void TBRNXMLGrid::LoadColumnWidths(const QString& key, RegistryStore* store)
{
    LoadHeaderWidths(*this, ColumnTags, key, store);
}
