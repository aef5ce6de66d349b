/*
 * Draws a table over a QTreeView, lets the user edit one cell at a time, and can fill itself from
 * a list of objects, with row buttons beside it and sorting by header click. The model stores no
 * cells: it and the delegate ask the grid for counts, texts and painting. When the current cell
 * moves, currentChanged first ends the open edit, held in m_link, and then posts the opening of
 * the next one. ObjectList is the source of the object rows and m_rows holds those shown, in
 * display order. RefreshRows and SortRows close the editor before they reset the model, because a
 * reset drops the current cell.
 */
#include "ui/zGrid.h"

#include <QStyleOptionHeader>

#include "ui/BRNHotSpotPanel.h"
#include "ui/frmSimple.h"
#include "ui/zGridEditors.h"

#include "foundation/BRNException.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/StringUtils.h"
#include "foundation/gfx/Colors.h"
#include "foundation/gfx/GfxTextForms.h"
#include "foundation/gfx/QtCanvas.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zLabel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>

// Returns -1, 0 or 1. In an integer column "9" comes before "10" because both parse as numbers,
// where a text comparison would put "10" first; "7" comes before an empty cell, which does not
// parse. Two values that both fail to parse, and values of other kinds, are compared as text
// without regard to case.
int CompareCellValues(int cellKind, const QString& a, const QString& b)
{
    if (cellKind == gckInteger) {
        bool okA = false, okB = false;
        const qlonglong x = a.trimmed().toLongLong(&okA);
        const qlonglong y = b.trimmed().toLongLong(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
        if (okA != okB)
            return okA ? -1 : 1;  // numbers before anything else
    }
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// --- Model and delegate -------------------------------------------------------

TBRNGridModel::TBRNGridModel(TBRNBaseGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

// A valid parent has 0 rows, which keeps the tree view flat: no row gets children.
int TBRNGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_grid->RowCount(); }

int TBRNGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->ColumnCount();
}

// Only the display text goes through the roles. Fonts, colours and check marks are drawn by
// PaintCell, so asking for another role gives nothing.
QVariant TBRNGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->GetCellDisplayText(index.row(), index.column());
    return {};
}

QVariant TBRNGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_grid->ColumnCaption(section);
    return {};
}

// The selection model is cleared by a reset without any signal, so the grid loses its current cell
// and currentChanged does not run. An open editor is therefore not ended by this call.
void TBRNGridModel::Reset()
{
    beginResetModel();
    endResetModel();
}

// For new content in the same number of rows. Unlike Reset it leaves the current cell where it is.
void TBRNGridModel::RowsChanged()
{
    Q_EMIT dataChanged(index(0, 0), index(std::max(0, rowCount() - 1), std::max(0, columnCount() - 1)));
}

// The header gets its new section through this pair of calls, so a width for the column can be set
// only afterwards.
void TBRNGridModel::ColumnAdded(int column)
{
    beginInsertColumns(QModelIndex(), column, column);
    endInsertColumns();
}

TBRNGridDelegate::TBRNGridDelegate(TBRNBaseGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Only the rectangle is taken from the option. PaintCell finds out from the current index whether
// the row is focused.
void TBRNGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_grid->PaintCell(*painter, option.rect, index.row(), index.column());
}

// Font height plus 6, but at least 20: a font 12 high gives 18 and so 20, a font 18 high gives 24.
QSize TBRNGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QSize(m_grid->columnWidth(index.column()), std::max(m_grid->fontMetrics().height() + 6, 20));
}

// --- TBRNBaseGrid ---------------------------------------------------------------

TBRNBaseGrid::TBRNBaseGrid(QWidget* parent) : QTreeView(parent)
{
    m_model = new TBRNGridModel(this);
    setModel(m_model);
    setItemDelegate(new TBRNGridDelegate(this));
    setRootIsDecorated(false);
    // The view may then take the height of one row for all, which fits since sizeHint depends on
    // the font and not on the row.
    setUniformRowHeights(true);
    // The grid paints the focused row itself; the style draws no focus frame.
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Without this the header sends no sectionClicked, which TBRNSortGrid needs for sorting.
    header()->setSectionsClickable(true);
    const QStyle* s = style();
    // The size of the style's check box is read once here; PaintCell centres the box in its cell
    // with it.
    CheckWidth = s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    CheckHeight = s->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
}

TBRNBaseGrid::~TBRNBaseGrid()
{
    // The editor goes first, while the other members of the grid still exist.
    m_link.reset();
}

// The two handlers run after the value was stored. Mind the order of the arguments:
// OnCellValueChanged gets the new value before the old one, the reverse of this method.
void TBRNBaseGrid::CellValueChanged(int row, int column, const QString& oldValue, const QString& newValue)
{
    if (OnValueChange)
        OnValueChange(this);
    if (OnCellValueChanged)
        OnCellValueChanged(this, row, newValue, oldValue, column);
}

TColor TBRNBaseGrid::GetColumnColor(int) const { return clNone; }

// The count changes between the two reset calls, so the view never sees a new count with its old
// layout. The current cell is lost.
void TBRNBaseGrid::SetRowCount(int count)
{
    m_model->BeginReset();
    m_rowCount = count;
    m_model->EndReset();
}

void TBRNBaseGrid::RefreshView()
{
    m_model->Reset();
}

// Appends a column and returns its index. The caption is stored before the model announces the
// column, and the width is set last, when the header has a section for it. With a width of 40 and
// a caption that needs 62, the column becomes 62 wide.
int TBRNBaseGrid::AddHeaderColumn(const QString& caption, int width)
{
    const int column = int(m_captions.size());
    m_captions << caption;
    m_model->ColumnAdded(column);
    // Never narrower than its caption: a cut caption reads as another word.
    QStyleOptionHeader option;
    option.initFrom(header());
    option.text = caption;
    const int needed = header()->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header()).width();
    setColumnWidth(column, std::max(width, needed));
    return column;
}

// Check boxes and colours have no text, as PaintCell draws them as pictures; a row without an
// object is blank as well.
QString TBRNBaseGrid::GetCellDisplayText(int row, int column) const
{
    const int kind = GetCellKind(row, column);
    if (kind == gckCheckBox || kind == gckColor || !HasRowObject(row))
        return QString();
    return GetCellValue(row, column);
}

void TBRNBaseGrid::SaveColumnWidths(const QString& key, RegistryStore* store)
{
    SaveHeaderWidths(*this, m_captions, key, store);
}

void TBRNBaseGrid::LoadColumnWidths(const QString& key, RegistryStore* store)
{
    LoadHeaderWidths(*this, m_captions, key, store);
}

// The entry of a column is named after its caption, not its position, so columns can be added
// without mixing up the widths. Two columns with the same caption would share one entry.
void SaveHeaderWidths(const QTreeView& view, const QStringList& names, const QString& key, RegistryStore* store)
{
    RegistryStore& s = store ? *store : RegistryStore::instance();
    s.createKey(key);
    // Each write goes to the file: only the widths that changed are written.
    for (int c = 0; c < names.size(); ++c) {
        const QString name = names[c] + QStringLiteral("_width");
        const int width = view.columnWidth(c);
        std::optional<int> stored;
        try {
            stored = s.tryReadInteger(key, name);
        } catch (const ERegistryError&) {
            // A stored value that cannot be read counts as missing. An empty optional differs from
            // every width, so the test below then writes the present width over it.
            stored.reset();
        }
        if (stored != width)
            s.writeInteger(key, name, width);
    }
}

// A column without an entry keeps the width it has. Here an ERegistryError is not caught as it is
// when saving, but goes to the caller.
void LoadHeaderWidths(QTreeView& view, const QStringList& names, const QString& key, RegistryStore* store)
{
    RegistryStore& s = store ? *store : RegistryStore::instance();
    s.createKey(key);
    for (int c = 0; c < names.size(); ++c)
        view.setColumnWidth(c, s.tryReadInteger(key, names[c] + QStringLiteral("_width")).value_or(view.columnWidth(c)));
}

// -1 stands for no current cell; the callers test for it or clamp it.
int TBRNBaseGrid::FocusedRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int TBRNBaseGrid::FocusedColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

// A position outside the table clears the focus; it is not moved to the nearest cell. The key
// handling clamps before it calls this.
void TBRNBaseGrid::SetFocusedCell(int row, int column)
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    setCurrentIndex(m_model->index(row, column));
}

// Runs the step once the current event has been handled. The timer has the grid as its context, so
// the step is dropped when the grid is destroyed first. Rows, focus and editor may have changed by
// then, so each step has to check its cell again, as EditCell does.
void TBRNBaseGrid::Post(std::function<void()> step)
{
    QPointer<TBRNBaseGrid> self(this);
    QTimer::singleShot(0, this, [self, step] {
        if (self)
            step();
    });
}

// Opens the editor in the focused column of the row, and does nothing if the row is no longer the
// focused one or an edit is open. That makes late calls harmless: after quick moves to rows 3 and
// 4, the posted call for row 3 finds row 4 focused and returns.
void TBRNBaseGrid::EditCell(int row)
{
    const int column = FocusedColumn();
    if (row < 0 || row >= RowCount() || row != FocusedRow() || column < 0 || IsEditing())
        return;
    if (IsCellReadOnly(row, column)) {
        // A read-only cell gets no editor, so the grid takes the keyboard itself and the arrow
        // keys go on working.
        setFocus();
        return;
    }
    auto link = std::make_unique<TGridEditLink>();
    // The link is kept in a local variable until it has accepted the cell; if it declines, it is
    // destroyed here and m_link stays empty.
    if (!link->PrepareEdit(this, row, column))
        return;
    m_link = std::move(link);
    m_link->SetBounds(visualRect(m_model->index(row, column)));
    m_link->BeginEdit();
}

// Returns true when no edit is open or the value was taken, false when it was refused. After a
// refusal the editor stays open with what the user typed, and the caller must not go on to another
// cell or command.
bool TBRNBaseGrid::EndEditNode()
{
    if (!m_link)
        return true;
    try {
        m_link->EndEdit();
    } catch (const std::exception& e) {
        // An EBRNException carries its message as a QString; for other exceptions the bytes of
        // what() are converted from the local encoding.
        const auto* brn = dynamic_cast<const EBRNException*>(&e);
        LastErrorMessage = brn ? brn->Message() : QString::fromLocal8Bit(e.what());
        ShowErrorMessage(LastErrorMessage);
        // The link is tested again because the calls since the failed EndEdit could have closed
        // it.
        if (m_link && m_link->Control)
            m_link->Control->setFocus();
        return false;
    }
    CancelEditNode();
    viewport()->update();
    return true;
}

// Closes the editor without storing its value; EndEditNode also uses it to clean up after storing.
void TBRNBaseGrid::CancelEditNode()
{
    if (!m_link)
        return;
    // The link is moved out before it is destroyed, so code that runs while the editor goes away
    // finds m_link already empty and does not close it twice.
    std::unique_ptr<TGridEditLink> link = std::move(m_link);
    // This has to be read while the control still exists. The grid takes the focus back only from
    // its own editor, never from another widget of the window.
    const bool hadFocus = link->Control && link->Control->hasFocus();
    link.reset();
    if (hadFocus)
        setFocus();
}

// A value that IsYes does not accept, an empty one included, becomes yes on the first toggle. An
// open edit is dropped, not stored, and CellValueChanging is not called on this path.
void TBRNBaseGrid::ToggleCheckBox(int row, int column)
{
    if (row < 0 || row >= RowCount() || GetCellKind(row, column) != gckCheckBox || IsCellReadOnly(row, column))
        return;
    const QString oldValue = GetCellValue(row, column);
    CancelEditNode();
    const QString newValue = BoolToYesNo(!IsYes(oldValue));
    SetCellValue(row, column, newValue);
    viewport()->update();
    if (row == FocusedRow())
        EditCell(row);
    // Reported last, so a handler that reads the cell finds the new value.
    CellValueChanged(row, column, oldValue, newValue);
}

// Runs after the view has already moved its current cell, so a refused value cannot stop the move;
// it can only be undone afterwards. While m_revertingFocus is set, changes pass straight through,
// neither ending an edit nor opening one.
void TBRNBaseGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (m_revertingFocus) {
        QTreeView::currentChanged(current, previous);
        return;
    }
    if (IsEditing() && !EndEditNode()) {
        // The value was refused: the focus stays in the editor of the old cell.
        m_revertingFocus = true;
        const QModelIndex back = previous;
        Post([this, back] {
            // Going back calls currentChanged again, so the flag may be cleared only after this
            // line. Otherwise the same bad value would be checked and reported a second time.
            setCurrentIndex(back);
            m_revertingFocus = false;
            if (m_link && m_link->Control)
                m_link->Control->setFocus();
        });
        QTreeView::currentChanged(current, previous);
        return;
    }
    QTreeView::currentChanged(current, previous);
    if (current.isValid()) {
        const int row = current.row();
        // Posted so that the view finishes the move first. The column is not passed on: EditCell
        // takes the one focused when it runs.
        Post([this, row] { EditCell(row); });
    }
}

// Moves the current cell itself instead of leaving it to the tree view, whose Left and Right keys
// serve to collapse and expand. Keys not handled here go to the base class.
void TBRNBaseGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = FocusedRow(), column = FocusedColumn();
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    // Positions beyond an edge are clamped, so the first and last cells hold the focus. With no
    // current cell the row is -1 and clamps to 0; an empty table is left alone because there is no
    // valid range to clamp to.
    auto moveTo = [&](int r, int c) {
        if (RowCount() == 0 || ColumnCount() == 0)
            return;
        r = std::clamp(r, 0, RowCount() - 1);
        c = std::clamp(c, 0, ColumnCount() - 1);
        SetFocusedCell(r, c);
    };
    switch (event->key()) {
    // Goes through the cells row by row: with 3 columns, Tab in row 1, column 2 leads to row 2,
    // column 0. In the last cell nothing moves, but the event is still accepted, so the keyboard
    // focus does not leave the grid.
    case Qt::Key_Tab:
        if (row < 0)
            moveTo(0, 0);
        else if (column + 1 < ColumnCount())
            moveTo(row, column + 1);
        else if (row + 1 < RowCount())
            moveTo(row + 1, 0);
        event->accept();
        return;
    // The way back: from row 2, column 0 of 3 columns to row 1, column 2. The first cell keeps the
    // focus.
    case Qt::Key_Backtab:
        if (column > 0)
            moveTo(row, column - 1);
        else if (row > 0)
            moveTo(row - 1, ColumnCount() - 1);
        event->accept();
        return;
    case Qt::Key_Left:
        if (plain) {
            moveTo(row, column - 1);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Right:
        if (plain) {
            moveTo(row, column + 1);
            event->accept();
            return;
        }
        break;
    // Up and Down work with modifier keys too. Without a current cell both lead to row 0, column
    // 0.
    case Qt::Key_Up:
        moveTo(row - 1, std::max(column, 0));
        event->accept();
        return;
    case Qt::Key_Down:
        moveTo(row + 1, std::max(column, 0));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!IsEditing())
            EditCell(row);
        event->accept();
        return;
    case Qt::Key_Space:
        // A column of 0 or more also means there is a valid row. On a read-only check box the key
        // is used up without effect, since ToggleCheckBox returns at once.
        if (column >= 0 && GetCellKind(row, column) == gckCheckBox) {
            ToggleCheckBox(row, column);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

// The base class goes first, so its own handling of the click is complete before a cell is toggled
// or edited.
void TBRNBaseGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // The button may be released over another cell than the one pressed; only a release on the
    // current cell counts as a click.
    if (!index.isValid() || index != currentIndex())
        return;
    const int row = index.row(), column = index.column();
    const int kind = GetCellKind(row, column);
    if (kind == gckCheckBox) {
        ToggleCheckBox(row, column);
        return;
    }
    // A click on the current cell edits it (a click that made it current
    // too: the edit posted then finds it open); a drop-down cell shows its
    // list, once the release is over.
    if (!IsEditing())
        EditCell(row);
    // EditCell may have opened nothing, for instance in a read-only cell, so the link has to
    // belong to this very cell. The posted step asks again because the editor can be gone by then.
    if ((kind == gckCombo || kind == gckList) && m_link && m_link->Node == row && m_link->Column == column)
        Post([this, row, column] {
            if (m_link && m_link->Node == row && m_link->Column == column)
                m_link->DropDown();
        });
}

// The editor is a widget placed over its cell, so it has to be moved by hand when the content
// scrolls.
void TBRNBaseGrid::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (m_link && m_link->Control)
        m_link->SetBounds(visualRect(m_model->index(m_link->Node, m_link->Column)));
}

// The style would draw its own selection, focus and hover looks under the cells. They are taken
// out of a copy of the option, as PaintCell colours the focused row.
void TBRNBaseGrid::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o = option;
    o.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected | QStyle::State_MouseOver);
    QTreeView::drawRow(painter, o, index);
}

// Paints in layers: base colour, column colour, focus colour, content, grid lines. The focus
// colour covers the column colour, except in colour cells, which keep showing their swatch without
// it.
void TBRNBaseGrid::PaintCell(QPainter& painter, const QRect& rect, int row, int column) const
{
    painter.save();
    painter.setClipRect(rect);
    const int kind = GetCellKind(row, column);
    const bool focusedRow = row == FocusedRow();
    const TColor columnColor = GetColumnColor(column);
    painter.fillRect(rect, palette().color(QPalette::Base));
    if (columnColor != clNone)
        painter.fillRect(rect, ToQColor(columnColor));
    QFont font = this->font();
    const QString value = HasRowObject(row) ? GetCellValue(row, column) : QString();
    if (kind == gckColor) {
        if (HasRowObject(row)) {
            // In a cell at 0, 0 that is 100 wide and 20 high, the swatch starts at 4, 1 and is 92
            // wide and 19 high.
            const QRect swatch(rect.left() + 4, rect.top() + 1, rect.width() - 8, rect.height() - 1);
            painter.fillRect(swatch, ToQColor(TextToColorDef(value)));
            painter.setPen(Qt::black);
            // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle;
            // taking 1 off keeps the frame on the swatch.
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    } else if (kind == gckFont) {
        try {
            TFont f;
            TextToFont(value, f);
            font = ToQFont(f);
        } catch (const std::exception&) {
            // a font text that cannot be read shows in the grid's font
        }
        if (focusedRow)
            painter.fillRect(rect, ToQColor(FocusedSelectionColor));
    } else if (focusedRow) {
        painter.fillRect(rect, ToQColor(FocusedSelectionColor));
    }

    if (kind == gckCheckBox) {
        if (HasRowObject(row)) {
            // A box 13 high in a row of 20 gets (20 - 13) / 2 = 3 pixels above it.
            const int inset = (rect.height() - CheckHeight) / 2;
            QRect box(rect.left() + (rect.width() - CheckWidth) / 2, rect.top() + inset, CheckWidth, CheckHeight);
            const bool readOnly = IsCellReadOnly(row, column);
            // Marks the focused cell within the focused row by a band as high as the box; above
            // and below it the row colour stays visible.
            if (focusedRow && column == FocusedColumn())
                painter.fillRect(QRect(rect.left(), rect.top() + inset, rect.width(), CheckHeight),
                                 palette().color(QPalette::Highlight));
            QStyleOptionButton opt;
            opt.initFrom(this);
            opt.rect = box;
            // Replaces the state initFrom took from the grid, so the box looks enabled or disabled
            // by the cell's access alone.
            opt.state = (IsYes(value) ? QStyle::State_On : QStyle::State_Off);
            if (!readOnly)
                opt.state |= QStyle::State_Enabled;
            style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &painter, this);
        }
    } else if (kind == gckLabels) {
        if (HasRowObject(row) && !value.isEmpty()) {
            QStringList labels;
            SplitIntoStrings(labels, value, QStringLiteral(","));
            TQtCanvas canvas(painter);
            canvas.Font = TFontFromQFont(font);
            int x = rect.left();
            for (const QString& label : labels) {
                if (x > rect.right())
                    break;
                // Gray is the default; the handler may replace it for single labels. The cast is
                // needed because painting is const and the handler takes a plain pointer.
                TColor color = clMedGray;
                if (OnGetLabelColor)
                    OnGetLabelColor(const_cast<TBRNBaseGrid*>(this), label, color);
                TRect chip{};
                // QRect::right() is the last pixel inside, so 1 is added to get the edge behind
                // it. The next label starts 2 pixels after this one: a chip ending at 40 puts it
                // at 42.
                DrawLabelTag(canvas, x, rect.top(), chip, color, label, 100, rect.right() + 1);
                x = chip.Right + 2;
            }
        }
    } else if (kind != gckColor) {
        QColor textColor = palette().color(QPalette::Text);
        // Gray marks single locked cells in a column that can be edited. In a column that cannot
        // be edited at all the text keeps its normal colour. In the focused row black wins over
        // both.
        if (IsColumnEditable(row, column) && IsCellReadOnly(row, column))
            textColor = ToQColor(clMedGray);
        if (focusedRow)
            textColor = Qt::black;
        painter.setFont(font);
        painter.setPen(textColor);
        const QString text = GetCellDisplayText(row, column);
        painter.drawText(rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetrics(font).elidedText(text, Qt::ElideNone, rect.width()));
    }
    // Grid lines.
    painter.setPen(QColor(0xE0, 0xE0, 0xE0));
    // Each cell draws only its bottom and right lines; the cells above and to the left supply the
    // others. They come last so that no fill covers them.
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.restore();
}

// --- Row buttons ------------------------------------------------------------------

TBoundGridButton::TBoundGridButton(QWidget* parent, const QString& name) : QToolButton(parent)
{
    setObjectName(name);
    setAutoRaise(true);
    setFixedSize(20, 20);
    // A click must not take the keyboard from an open editor; whether its value is stored is
    // decided in RowButtonClick.
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide() sets isHidden(), which the layout, the menu and the button count go by.
    // isVisible() would not do, being false for all buttons while the window is not shown.
    hide();
}

// Places the grid and a column of buttons to its right. The buttons must have the same parent as
// the grid, as both are placed in the same coordinates. When all are hidden, the grid gets the
// whole width.
void LayoutRowButtons(QWidget* grid, const QRect& bounds, const QList<QToolButton*>& buttonsInOrder)
{
    QList<QToolButton*> visible;
    for (QToolButton* b : buttonsInOrder)
        if (b && !b->isHidden())
            visible << b;
    if (visible.isEmpty()) {
        grid->setGeometry(bounds);
        return;
    }
    // Bounds 300 wide at 0, 0 leave 275 for the grid; the buttons stand at x = 279 and y = 8, 36,
    // 64 and so on, 20 by 20 with 8 between them. Hidden buttons leave no gap.
    const QRect g(bounds.left(), bounds.top(), bounds.width() - 25, bounds.height());
    grid->setGeometry(g);
    int y = g.top() + 8;
    for (QToolButton* b : visible) {
        b->setGeometry(g.left() + g.width() + 4, y, 20, 20);
        y += 28;
    }
}

// Bit i shows button i: 5, binary 101, shows the first and the third and hides the others. The
// list must hold no null pointer.
void ShowRowButtonsByBits(int bits, const QList<QToolButton*>& buttonsInBitOrder)
{
    for (int i = 0; i < buttonsInBitOrder.size(); ++i)
        buttonsInBitOrder[i]->setVisible(bits & (1 << i));
}

// The buttons are siblings of the grid and do not follow it to a new parent by themselves. They
// come out hidden, so the caller has to show the wanted ones again. A grid without a parent leaves
// them where they are.
void ReparentRowButtons(QWidget* grid, const QList<QToolButton*>& buttons)
{
    if (!grid->parentWidget())
        return;
    for (QToolButton* b : buttons) {
        b->setParent(grid->parentWidget());
        b->hide();
    }
}

// Buttons that are children of the grid are left to Qt, which deletes them with it; the others
// would outlive the grid.
void DeleteRowButtons(QWidget* grid, const QList<QToolButton*>& buttons)
{
    for (QToolButton* b : buttons)
        if (b && b->parent() != grid)
            delete b;
}

// --- TBRNGrid ------------------------------------------------------------------------

namespace {
// Names "<prefix><n>" with the first n from 0 that no child of the owner bears.
QString freeButtonName(const QWidget* owner, const QString& prefix)
{
    // The parent is searched as well because the buttons usually belong to it. Two grids in one
    // parent thus get different names: if the first has taken 0 to 5, the second goes on with 6.
    for (int n = 0;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!owner->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) &&
            !(owner->parentWidget() && owner->parentWidget()->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)))
            return name;
    }
}

// The pictures of the row buttons, one for each command: "+" add, a "+"
// under a row insert, "x" delete, two sheets duplicate, triangles up and
// down. A badge (a letter or two) beside a "+" tells two kinds of addition
// apart.
QIcon rowButtonIcon(QChar glyph, const QString& badge = QString())
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x3D, 0x75, 0x95), 2);
    p.setPen(pen);
    // A badge overrides the glyph: an insert button with a badge shows the small plus and the
    // letters, without the row line.
    if (!badge.isEmpty()) {
        p.drawLine(5, 1, 5, 9);
        p.drawLine(1, 5, 9, 5);
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(6, 6, 10, 10), Qt::AlignCenter, badge);
    } else if (glyph == QLatin1Char('+')) {
        p.drawLine(8, 3, 8, 13);
        p.drawLine(3, 8, 13, 8);
    } else if (glyph == QLatin1Char('i')) {
        p.drawLine(1, 3, 15, 3);
        p.drawLine(8, 6, 8, 14);
        p.drawLine(4, 10, 12, 10);
    } else if (glyph == QLatin1Char('x')) {
        pen.setColor(QColor(0xB0, 0x3A, 0x2E));
        p.setPen(pen);
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    } else if (glyph == QLatin1Char('c')) {
        pen.setWidthF(1.5);
        p.setPen(pen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 2.5, 8, 9));
        p.drawRect(QRectF(5.5, 5.5, 8, 9));
    } else if (glyph == QLatin1Char('u')) {
        p.setBrush(pen.color());
        p.drawPolygon(QPolygon({QPoint(8, 4), QPoint(13, 11), QPoint(3, 11)}));
    } else {
        // Every glyph not matched above ends here and is drawn as the triangle pointing down.
        p.setBrush(pen.color());
        p.drawPolygon(QPolygon({QPoint(3, 5), QPoint(13, 5), QPoint(8, 12)}));
    }
    return QIcon(pixmap);
}
} // namespace

TBRNGrid::TBRNGrid(QWidget* parent) : TBRNBaseGrid(parent)
{
    // No drawn selection: the focused row is coloured cell by cell instead.
    setSelectionMode(QAbstractItemView::NoSelection);
    // Without a parent the buttons start as children of the grid; changeEvent moves them beside it
    // once it gets one.
    QWidget* buttonParent = parentWidget() ? parentWidget() : this;
    auto make = [&](QChar glyph) {
        // The button is a child of its parent as soon as it is made, so the next search for a free
        // name already finds this one.
        auto* b = new TBoundGridButton(buttonParent, freeButtonName(this, QStringLiteral("BoundButton_")));
        b->setIcon(rowButtonIcon(glyph));
        QObject::connect(b, &QToolButton::clicked, this, [this, b] { RowButtonClick(b); });
        return b;
    };
    AddButton = make(QLatin1Char('+'));
    InsertButton = make(QLatin1Char('i'));
    DeleteButton = make(QLatin1Char('x'));
    DuplicateButton = make(QLatin1Char('c'));
    UpButton = make(QLatin1Char('u'));
    DownButton = make(QLatin1Char('d'));
    RowMenu = new QMenu(this);
    auto item = [&](TBoundGridButton* b) {
        QAction* a = RowMenu->addAction(QString());
        // Hidden and without text until UpdatePopupMenu copies both from the buttons.
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, this, [this, a] { RowButtonClick(a); });
        return a;
    };
    AddItem = item(AddButton);
    InsertItem = item(InsertButton);
    DeleteItem = item(DeleteButton);
    DuplicateItem = item(DuplicateButton);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

TBRNGrid::~TBRNGrid()
{
    // Closed here and not left to the base class, so that the editor goes while the rows and
    // methods of this class still exist.
    CancelEditNode();
    DeleteRowButtons(this, ButtonsInLayoutOrder());  // they live beside the grid
}

// The order from top to bottom. The bits of SetVisibleButtons follow another order.
QList<QToolButton*> TBRNGrid::ButtonsInLayoutOrder() const
{
    return {AddButton, InsertButton, DeleteButton, DuplicateButton, UpButton, DownButton};
}

void TBRNGrid::changeEvent(QEvent* event)
{
    TBRNBaseGrid::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        ReparentRowButtons(this, ButtonsInLayoutOrder());
}

// The column lists are parallel: entry n of each belongs to column n, so a column must be added to
// all of them. The caption goes last, because the view learns of the column there and may ask for
// its cells.
void TBRNGrid::AddColumn(const QString& caption, const QString& propertyName, const QString& color,
                         const QString& items, int cellKind, int width)
{
    CellKinds << cellKind;
    ColumnColors << color;
    ColumnItems << items;
    PropertyNames << propertyName;
    ColumnEditable << 1;
    AddHeaderColumn(caption, width);
}

// Objects are shown unless the handler sets the flag, passed by reference, to false.
bool TBRNGrid::AcceptObject(TBRNNamedObject* object)
{
    bool accept = true;
    if (OnFilterObject)
        OnFilterObject(object, accept);
    return accept;
}

// Takes the rows in the order of ObjectList and forgets any sorting. Null entries are skipped, and
// without an ItemClass objects of every class qualify. The model is not told, so this has to run
// inside a reset, as in RefreshRows.
void TBRNGrid::FillRows()
{
    m_sortColumn = -1;
    header()->setSortIndicatorShown(false);
    m_rows.clear();
    if (!ObjectList)
        return;
    for (TBRNNamedObject* o : *ObjectList)
        if (o && (!ItemClass || ItemClass->IsInstance(o)) && AcceptObject(o))
            m_rows << o;
}

// Needed after objects were added to ObjectList or removed from it, as m_rows keeps its own
// pointers. The current cell is lost; FocusObject can set it again.
void TBRNGrid::RefreshRows()
{
    CancelEditNode();
    setUpdatesEnabled(false);
    m_model->BeginReset();
    // The destructor also runs when a handler throws while the rows are filled, so the reset is
    // always ended and painting switched on again. AfterRefresh comes before EndReset: what it
    // changes in the rows is still part of this reset.
    struct End {
        TBRNGrid* g;
        ~End()
        {
            g->AfterRefresh();
            g->m_model->EndReset();
            g->setUpdatesEnabled(true);
        }
    };
    End end{this};
    BeforeRefresh();
    m_rows.clear();
    FillRows();
}

TBRNNamedObject* TBRNGrid::GetFocusedObject() const { return RowObject(FocusedRow()); }

// Returns the row in display order, or -1 when the object is not shown, for example because the
// filter rejected it.
int TBRNGrid::FindObjectNode(const TBRNNamedObject* object) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == object)
            return i;
    return -1;
}

// Keeps the focused column, or takes column 0 when there was none. A null object or one that is
// not shown clears the focus.
void TBRNGrid::FocusObject(const TBRNNamedObject* object)
{
    const int row = object ? FindObjectNode(object) : -1;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
        return;
    }
    const int column = std::max(0, FocusedColumn());
    setCurrentIndex(m_model->index(row, column));
    // If the cell was current already, setCurrentIndex changes nothing and currentChanged posts no
    // edit, so it is done here. If both post one, the second finds the editor open and returns.
    Post([this, row] { EditCell(row); });
}

// The bits run up, down, add, insert, delete, duplicate with the values 1 to 32, so 4 + 8 + 16 =
// 28 shows add, insert and delete. The buttons are not placed here: SetBounds has to be called
// again. The menu is updated last because it reads which buttons are hidden.
void TBRNGrid::SetVisibleButtons(int bits)
{
    VisibleButtons = bits;
    ShowRowButtonsByBits(bits, {UpButton, DownButton, AddButton, InsertButton, DeleteButton, DuplicateButton});
    viewport()->update();
    UpdatePopupMenu();
}

// The menu takes its texts from these hints when UpdatePopupMenu runs, so a hint set after
// SetVisibleButtons reaches only the button until the next update.
void TBRNGrid::SetAddButtonHint(const QString& text) { AddButton->setToolTip(text); }
// An empty badge brings back the plain picture of the button.
void TBRNGrid::SetAddButtonBadges(const QString& add, const QString& insert)
{
    AddButton->setIcon(rowButtonIcon(QLatin1Char('+'), add));
    InsertButton->setIcon(rowButtonIcon(QLatin1Char('i'), insert));
}
void TBRNGrid::SetInsertButtonHint(const QString& text) { InsertButton->setToolTip(text); }
void TBRNGrid::SetDeleteButtonHint(const QString& text) { DeleteButton->setToolTip(text); }
void TBRNGrid::SetDuplicateButtonHint(const QString& text) { DuplicateButton->setToolTip(text); }
void TBRNGrid::SetUpButtonHint(const QString& text) { UpButton->setToolTip(text); }
void TBRNGrid::SetDownButtonHint(const QString& text) { DownButton->setToolTip(text); }

// Gives the menu the texts and visibility of the buttons. The up and down buttons have no menu
// item and do not count for showing the menu.
void TBRNGrid::UpdatePopupMenu()
{
    const std::pair<QAction*, TBoundGridButton*> pairs[] = {
        {AddItem, AddButton}, {InsertItem, InsertButton}, {DeleteItem, DeleteButton}, {DuplicateItem, DuplicateButton}};
    bool any = false;
    for (const auto& [item, button] : pairs) {
        item->setText(button->toolTip());
        item->setVisible(!button->isHidden());
        any = any || !button->isHidden();
    }
    if (any) {
        setContextMenuPolicy(Qt::CustomContextMenu);
        // This method runs many times, and each further connection would open the menu once more.
        // Note that it removes all receivers of this signal, not only the one made here.
        QObject::disconnect(this, &QWidget::customContextMenuRequested, nullptr, nullptr);
        // In a scroll area the position is relative to the viewport, so the viewport has to map
        // it, not the grid.
        QObject::connect(this, &QWidget::customContextMenuRequested, this,
                         [this](const QPoint& pos) { RowMenu->popup(viewport()->mapToGlobal(pos)); });
    }
}

int TBRNGrid::VisibleButtonCount() const
{
    int n = 0;
    for (QToolButton* b : ButtonsInLayoutOrder())
        n += b->isHidden() ? 0 : 1;
    return n;
}

// Menu items are first turned into their buttons, so handlers see only buttons. Up and down move
// the focused object here; for the other commands the open edit must be stored first.
void TBRNGrid::RowButtonClick(QObject* sender)
{
    QObject* button = sender;
    if (sender == AddItem)
        button = AddButton;
    else if (sender == InsertItem)
        button = InsertButton;
    else if (sender == DeleteItem)
        button = DeleteButton;
    else if (sender == DuplicateItem)
        button = DuplicateButton;
    TBRNNamedObject* object = GetFocusedObject();
    if (object && ObjectList) {
        const int i = int(ObjectList->indexOf(object));
        const int row = FocusedRow();
        if (button == UpButton) {
            if (i > 0 && row > 0) {
                // Dropped before the swap: the link knows its cell by row number and would
                // otherwise stand over another object.
                CancelEditNode();
                ObjectList->swapItemsAt(i, i - 1);
                m_rows.swapItemsAt(row, row - 1);
                m_model->RowsChanged();
                FocusObject(object);
            }
        } else if (button == DownButton) {
            if (i >= 0 && i < ObjectList->size() - 1 && row < m_rows.size() - 1) {
                CancelEditNode();
                ObjectList->swapItemsAt(i, i + 1);
                m_rows.swapItemsAt(row, row + 1);
                m_model->RowsChanged();
                FocusObject(object);
            }
        } else if (!EndEditNode()) {
            return;  // the open value was refused: nothing else happens
        }
    }
    // Comes after a move, so the handler finds the new order. It is also called when the object
    // could not move any further and when no row is focused.
    if (OnButtonClick)
        OnButtonClick(button);
}

void TBRNGrid::SetBounds(const QRect& bounds) { LayoutRowButtons(this, bounds, ButtonsInLayoutOrder()); }

// Compares the property values, not the painted texts. With no usable property the result is 0, so
// the stable sort leaves the rows as they are.
int TBRNGrid::CompareRows(int row1, int row2, int column) const
{
    const TBRNNamedObject* a = RowObject(row1);
    const TBRNNamedObject* b = RowObject(row2);
    if (!a || !b || column < 0 || column >= PropertyNames.size() || PropertyNames[column].isEmpty())
        return 0;
    return CompareCellValues(CellKinds.value(column), a->GetPropertyValue(PropertyNames[column]),
                             b->GetPropertyValue(PropertyNames[column]));
}

QString TBRNGrid::GetCellValue(int row, int column) const
{
    const TBRNNamedObject* o = RowObject(row);
    if (!o || column < 0 || column >= PropertyNames.size())
        return QString();
    return o->GetPropertyValue(PropertyNames[column]);
}

// Tells the handler the property name instead of the column number, which is empty for a column
// out of range.
void TBRNGrid::CellValueChanging(int row, int column, const QString& newValue)
{
    if (OnCellValueChanging)
        OnCellValueChanging(this, RowObject(row), newValue, PropertyNames.value(column));
}

void TBRNGrid::SetCellValue(int row, int column, const QString& value)
{
    if (TBRNNamedObject* o = RowObject(row))
        o->SetPropertyValue(PropertyNames.value(column), value);
}

// A column that cannot be edited is decided without asking the handler. Otherwise the object's
// access gives the first answer, and OnGetReadOnly has the last word: it can lock a cell or open
// it.
bool TBRNGrid::IsCellReadOnly(int row, int column) const
{
    TBRNNamedObject* o = RowObject(row);
    if (!o)
        return false;
    if (!IsColumnEditable(row, column))
        return true;
    const QString property = PropertyNames.value(column);
    const int access = o->GetPropertyAccess(property);
    bool readOnly = access == 1 || access == 2;
    if (OnGetReadOnly)
        OnGetReadOnly(const_cast<TBRNGrid*>(this), o, readOnly, property);
    return readOnly;
}

TColor TBRNGrid::GetColumnColor(int column) const
{
    const QString text = ColumnColors.value(column);
    if (text.isEmpty())
        return clNone;
    try {
        return StringToColor(text);
    } catch (const std::exception&) {
        return clNone;  // a colour that cannot be read leaves the cell unfilled
    }
}

// --- TBRNSortGrid ----------------------------------------------------------------------

TBRNSortGrid::TBRNSortGrid(QWidget* parent) : TBRNGrid(parent)
{
    QObject::connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });
}

// The first click on a column sorts upwards, the second downwards, the third upwards again. After
// a refresh m_sortColumn is -1, so it starts upwards. The focused object is remembered because the
// sorting resets the model.
void TBRNSortGrid::HeaderClick(int column)
{
    TBRNNamedObject* focused = GetFocusedObject();
    const Qt::SortOrder order =
        (column == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortRows(column, order);
    if (focused)
        FocusObject(focused);
}

// Changes only the display order in m_rows; ObjectList stays as it is, and the next FillRows
// brings its order back.
void TBRNSortGrid::SortRows(int column, Qt::SortOrder order)
{
    CancelEditNode();
    m_sortColumn = column;
    m_sortOrder = order;
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, order);
    // Row numbers are sorted instead of the objects, because CompareRows reads m_rows by number.
    // For that reason m_rows must not change until the sort is done.
    QVector<int> order_(m_rows.size());
    for (int i = 0; i < order_.size(); ++i)
        order_[i] = i;
    // Rows with 10, 9 and an empty cell give the order 1, 0, 2 upwards, so 9, 10, empty; downwards
    // it is empty, 10, 9. Testing c > 0 instead of reversing the result keeps equal rows in their
    // earlier order both ways.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int c = CompareRows(a, b, column);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QVector<TBRNNamedObject*> sorted;
    sorted.reserve(m_rows.size());
    for (int i : order_)
        sorted << m_rows[i];
    m_model->BeginReset();
    m_rows = sorted;
    m_model->EndReset();
}
