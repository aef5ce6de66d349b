// The linear layout: walks the controls of a group along their connectors and
// drops each into a coarse grid of cells next to the control it was reached
// from, wrapping to new rows when the diagram gets too wide; the result goes
// under everything the diagram already shows.
#pragma once

#include "diagram/core/zAutoLayout.h"

#include <unordered_map>
#include <unordered_set>

class TBRNLinearLayout : public TBRNAutoLayout {
public:
    explicit TBRNLinearLayout(TDGPanel* diagram);

    int ColumnWidth = 0;
    static constexpr int RowHeight = 200;
    // Below a control at least this much stays free (its shadow and a gap):
    // a control takes (height + RowGap) div RowHeight + 1 rows.
    static constexpr int RowGap = 20;
    // The grid starts with 101 x 101 free cells and grows when a placement
    // falls outside them.
    static constexpr int InitialGridSize = 101;

    void Execute() override;

    // The cell content: -1 free, else the index of the control in Controls.
    int Cell(int column, int row) const;
    int GridColumns() const { return m_columns; }
    int GridRows() const { return m_rows; }

private:
    struct TPlace {
        int Column = 0;
        int Row = 0;
        int Span = 1;
    };
    void clearGrid();
    void setCell(int column, int row, int value);
    bool isFree(int column, int row) const { return Cell(column, row) < 0; }
    static int spanOf(const TDGControl* control);
    // Whether the cells from (Column, Row) down that Control spans are free.
    bool fits(int column, int row, const TDGControl* control) const;
    void place(int column, int row, const TDGControl* parent, TDGControl* control);
    void put(int column, int row, TDGControl* control);
    void placeChildren(TDGControl* control);
    void orderedConnectors(const TDGControl* control, std::vector<TDGConnector*>& result) const;

    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_grid;   // column-major: column * m_rows + row
    std::unordered_map<const TDGControl*, TPlace> m_places;
    std::unordered_map<const TDGControl*, int> m_index;
    std::unordered_set<const TDGConnector*> m_walked;
};
