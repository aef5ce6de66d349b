/*
 * Arranges a group by dropping its controls into grid cells and only then turning the cells into
 * pixel positions. Execute shuffles the list and takes each control without a place as the start
 * of a walk; placeChildren follows the connectors depth first and has place find a cell near the
 * control each neighbour was reached from. The grid records which cells are taken, m_places where
 * a control went and m_index its number in the list. The shuffle, m_index and ColumnWidth must be
 * done before the first placement, because the search for a cell reads them.
 */
#include "diagram/core/zLinearLayout.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGSmallControls.h"
#include "foundation/BRNException.h"

#include <QString>

#include <algorithm>

namespace {
// Cells a run may grow to before it gives up and lets the next method try.
constexpr long long MaxGridCells = 64ll * 1024 * 1024;
} // namespace

TBRNLinearLayout::TBRNLinearLayout(TDGPanel* diagram) : TBRNAutoLayout(diagram) { clearGrid(); }

void TBRNLinearLayout::clearGrid()
{
    m_columns = InitialGridSize;
    m_rows = InitialGridSize;
    m_grid.assign(size_t(m_columns) * size_t(m_rows), -1);
}

int TBRNLinearLayout::Cell(int column, int row) const
{
    // Cells beyond the edge read as free, so a search may run past the grid; setCell enlarges it
    // once such a cell is really taken.
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows)
        return -1;
    return m_grid[size_t(column) * size_t(m_rows) + size_t(row)];
}

void TBRNLinearLayout::setCell(int column, int row, int value)
{
    if (column < 0 || row < 0)
        throw EBRNException(QString::fromLatin1(LayoutFailedMessage));
    if (column >= m_columns || row >= m_rows) {
        // A side that is too short at least doubles, which keeps copies rare: column 101 in a grid
        // of 101 x 101 gives 202 columns, and the rows stay at 101.
        const int columns = std::max(m_columns, column >= m_columns ? std::max(column + 1, m_columns * 2) : 0);
        const int rows = std::max(m_rows, row >= m_rows ? std::max(row + 1, m_rows * 2) : 0);
        // Multiplied as long long so that the product cannot overflow, and tested before anything
        // is allocated: on failure the old grid is unchanged.
        if ((long long)columns * rows > MaxGridCells)
            throw EBRNException(QString::fromLatin1(LayoutFailedMessage));
        // A new row count shifts the start of each column in the vector, so the old cells are
        // copied column by column; the added ones stay -1.
        std::vector<int> grid(size_t(columns) * size_t(rows), -1);
        for (int c = 0; c < m_columns; ++c)
            std::copy_n(m_grid.begin() + std::ptrdiff_t(size_t(c) * size_t(m_rows)), m_rows,
                        grid.begin() + std::ptrdiff_t(size_t(c) * size_t(rows)));
        m_grid = std::move(grid);
        m_columns = columns;
        m_rows = rows;
    }
    m_grid[size_t(column) * size_t(m_rows) + size_t(row)] = value;
}

void TBRNLinearLayout::put(int column, int row, TDGControl* control)
{
    TPlace p;
    p.Column = column;
    p.Row = row;
    p.Span = spanOf(control);
    const auto it = m_index.find(control);
    const int index = it == m_index.end() ? -1 : it->second;
    // A control outside the list keeps its cells free.
    if (index >= 0)
        for (int r = row; r < row + p.Span; ++r)
            setCell(column, r, index);
    // Recorded for controls outside the list too, because placeChildren looks up the place of each
    // control it enters.
    m_places[control] = p;
}

// The division drops the remainder: a height of 179 gives 199 / 200 + 1 = 1 row, a height of 180
// gives 2.
int TBRNLinearLayout::spanOf(const TDGControl* control)
{
    // The shadow and a gap count as part of the control, so that the control
    // below never touches it.
    return (control->Height + RowGap) / RowHeight + 1;
}

bool TBRNLinearLayout::fits(int column, int row, const TDGControl* control) const
{
    // A control outside the list takes no cells.
    const int span = m_index.count(control) ? spanOf(control) : 1;
    for (int r = row; r < row + span; ++r)
        if (!isFree(column, r))
            return false;
    return true;
}

void TBRNLinearLayout::place(int column, int row, const TDGControl* parent, TDGControl* control)
{
    // The first placement wins, so a control met again over another connector keeps its cell.
    if (m_places.count(control))
        return;
    // A given parent must already have a place, or at() throws. Without one the span is 1, so the
    // first start control lands in row 1, not row 0.
    const int span = parent ? m_places.at(parent).Span : 1;
    // Every cell the control spans must be free, not only its first one.
    if (fits(column, row + span, control)) {
        put(column, row + span, control);
        return;
    }
    // Second choice: the column to the right, from the parent's own row down to the row just below
    // it.
    for (int i = row; i <= row + span; ++i)
        if (fits(column + 1, i, control)) {
            put(column + 1, i, control);
            return;
        }
    // Last resort: go right along the row below the parent and wrap to column 0, one parent span
    // further down. With ColumnWidth 240 and a diagram 1000 wide, column 4 (left edge 980) is
    // still tried and column 5 (1220) wraps.
    for (;;) {
        ++column;
        if ((long long)column * ColumnWidth + 20 > Diagram->DiagramWidth || column > 30) {
            column = 0;
            row += span;
        }
        if (fits(column, row + span, control)) {
            put(column, row + span, control);
            return;
        }
    }
}

void TBRNLinearLayout::orderedConnectors(const TDGControl* control, std::vector<TDGConnector*>& result) const
{
    result.clear();
    const auto& attached = control->AttachedConnectors();
    QStringList keys;
    for (TDGConnector* k : attached) {
        const int a = k->FromControl() ? int(k->FromControl()->AttachedConnectors().size()) : 0;
        const int b = k->ToControl() ? int(k->ToControl()->AttachedConnectors().size()) : 0;
        // The padding makes text order match number order for sums up to 99: "05=" sorts before
        // "12=". Connectors whose two ends have few connectors in total therefore come first.
        keys << QStringLiteral("%1=%2").arg(a + b, 2, 10, QLatin1Char('0')).arg(k->GetObjectID());
    }
    std::sort(keys.begin(), keys.end(),
              [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    QString previous;
    bool first = true;
    for (const QString& key : keys) {
        if (!first && key.compare(previous, Qt::CaseInsensitive) == 0)
            continue;
        first = false;
        previous = key;
        // Cut at the first '=', which ends the number, so an ID that contains '=' itself stays
        // whole.
        const QString id = key.mid(key.indexOf(QLatin1Char('=')) + 1);
        for (TDGConnector* k : attached)
            if (k->GetObjectID().compare(id, Qt::CaseInsensitive) == 0) {
                result.push_back(k);
                break;
            }
    }
}

void TBRNLinearLayout::placeChildren(TDGControl* start)
{
    // Depth first without recursion: a frame per control whose children are
    // being walked.
    struct TFrame {
        TDGControl* Control;
        std::vector<TDGConnector*> Connectors;
        size_t Next = 0;
    };
    std::vector<TFrame> stack;
    auto enter = [&](TDGControl* control) {
        TFrame f{control, {}, 0};
        orderedConnectors(control, f.Connectors);
        const TPlace here = m_places.at(control);
        // All neighbours get their cells before the walk enters the first of them, so they stay
        // close to this control.
        for (TDGConnector* k : f.Connectors) {
            TDGControl* other = k->FromControl() == control ? k->ToControl() : k->FromControl();
            if (other)
                place(here.Column, here.Row, control, other);
        }
        stack.push_back(std::move(f));
    };
    enter(start);
    while (!stack.empty()) {
        // This reference is good only until the stack changes. enter pushes a frame, so it has to
        // be the last step of the round.
        TFrame& f = stack.back();
        if (f.Next >= f.Connectors.size()) {
            stack.pop_back();
            continue;
        }
        TDGConnector* k = f.Connectors[f.Next++];
        // Each connector is followed once, from whichever end comes first; this is what ends the
        // walk on a cycle.
        if (!m_walked.insert(k).second)
            continue;
        TDGControl* other = k->FromControl() == f.Control ? k->ToControl() : k->FromControl();
        if (other)
            enter(other);
    }
}

void TBRNLinearLayout::Execute()
{
    // A layout object run again starts from an empty grid.
    clearGrid();
    m_places.clear();
    m_walked.clear();
    std::vector<TDGControl*>& list = Controls.Items;
    const int count = int(list.size());
    if (count >= 2)
        for (int i = 0; i < count; ++i) {
            const int a = random().Below(count - 1);
            const int b = random().Below(count - 1);
            if (a != b)
                std::swap(list[size_t(a)], list[size_t(b)]);
        }
    // Filled after the swaps, because the grid stores positions in the shuffled list. A control
    // listed twice keeps its first number.
    m_index.clear();
    for (int i = 0; i < count; ++i)
        m_index.emplace(list[size_t(i)], i);
    int widest = 0;
    for (TDGControl* c : list)
        widest = std::max(widest, c->Width);
    ColumnWidth = widest + 40;
    for (TDGControl* c : list) {
        if (m_places.count(c))
            continue;
        place(0, 0, nullptr, c);
        placeChildren(c);
    }
    // The group starts below the lowest entity or subcategory control that is not in the list;
    // other kinds of control do not push it down.
    int base = 20;
    for (int i = 0; i < Diagram->ControlCount(); ++i) {
        TDGControl* c = Diagram->GetControl(i);
        if (m_index.count(c))
            continue;
        if (dynamic_cast<TDGEntityControl*>(c) || dynamic_cast<TDGSubCategoryControl*>(c))
            base = std::max(base, c->GetBottom());
    }
    for (TDGControl* c : list) {
        // With ColumnWidth 240 and base 20, column 2 and row 1 give left 500 and top 220.
        const TPlace& p = m_places.at(c);
        c->Invalidate();
        c->Left = p.Column * ColumnWidth + 20;
        c->Top = base + p.Row * RowHeight;
        c->Invalidate();
    }
    Diagram->GeometryChanged();
}
