// The query of the query builder as data: the tables put on the work area
// with their ticked fields, the links between fields, the column grid and
// the SELECT text built from them. The widgets show and edit this object.
#pragma once

#include "querybuilder/core/GSCQBException.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBRNDatabaseSettings;

// How names are written in the SELECT text: a name that is not a plain
// identifier, or is a reserved word, is put between Open and Close (a Close
// inside doubled). Empty delimiters write every name as it stands.
struct TGSCQBNaming {
    QString Open;
    QString Close;
    QStringList ReservedWords;
    // The DML delimiters and reserved words of a target definition.
    static TGSCQBNaming FromSettings(const TBRNDatabaseSettings& settings);
    QString Name(const QString& name) const;
    // A table name: "schema.name" is written part by part.
    QString TableName(const QString& name) const;
};

struct TGSCQBTableData {
    QString TableName;
    QString TableAlias;
    // The entries of the field list: "*" first, then the fields.
    QStringList Fields;
    std::vector<bool> Checked;
    bool IsChecked(int index) const { return index >= 0 && index < int(Checked.size()) && Checked[size_t(index)]; }
};

struct TGSCQBLinkData {
    TGSCQBTableData* Table1 = nullptr;
    TGSCQBTableData* Table2 = nullptr;
    int Field1Index = -1;
    int Field2Index = -1;
    // 0..5: "=", "<", ">", "<=", ">=", "<>".
    int JoinOperator = 0;
    // 0 inner, 1 all rows from Table1, 2 all rows from Table2, 3 both.
    int JoinKind = 0;
    QString Field1() const { return Table1 ? Table1->Fields.value(Field1Index) : QString(); }
    QString Field2() const { return Table2 ? Table2->Fields.value(Field2Index) : QString(); }
    // 'Table1'.'Field1' op 'Table2'.'Field2', or "" while a side is missing.
    QString Hint() const;
};

extern const QStringList GSCQBJoinOperators;

// Texts of the grid's cells.
namespace gscqb {
inline const QString Show = QStringLiteral("Show");
inline const QString Unsorted = QStringLiteral("Unsorted");
inline const QString Ascending = QStringLiteral("Ascending");
inline const QString Descending = QStringLiteral("Descending");
inline const QString GroupBy = QStringLiteral("Group By");
inline const QString Count = QStringLiteral("Count");
inline const QString Star = QStringLiteral("*");
}

struct TGSCQBGridRow {
    QString Column;
    QString Alias;
    QString Table;
    QString Output;
    QString SortType;
    QString SortOrder;
    QString GroupBy;
    QString Criteria;
    int SortNumber() const;
};

// The column grid: one row per ticked (field, table). An empty grid has no
// rows here; the widget shows it as one blank row.
class TGSCQBGridData {
public:
    std::function<void()> OnChange;

    int RowCount() const { return int(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    const TGSCQBGridRow& Row(int row) const { return m_rows.at(size_t(row)); }
    int FindRow(const QString& field, const QString& table) const;
    // Adds the row of a field, or finds it; the row's index.
    int AddRow(const QString& field, const QString& table);
    void RemoveRow(const QString& field, const QString& table);
    void RemoveTableRows(const QString& table);

    bool UseGroupBy() const { return m_useGroupBy; }
    void SetUseGroupBy(bool value);

    int SortedCount() const;
    int FindSortOrder(int number) const;
    void CloseSortGap(int number);
    void OpenSortGap(int number);

    // The cell setters of the pick lists and editors; each raises OnChange.
    void SetAlias(int row, const QString& value);
    void SetOutput(int row, const QString& value);
    void ToggleOutput(int row);
    void SetCriteria(int row, const QString& value);
    void SetSortType(int row, const QString& value);
    void SetSortOrder(int row, const QString& value);
    void SetGroupBy(int row, const QString& value);

    // The entries a pick list offers for a cell of the row (column 5 Sort
    // Type, 6 Sort Order, 7 Group By); empty for the other columns.
    QStringList PickList(int row, int column) const;

private:
    void Changed() { if (OnChange) OnChange(); }
    bool Valid(int row) const { return row >= 0 && row < RowCount(); }
    std::vector<TGSCQBGridRow> m_rows;
    bool m_useGroupBy = false;
};

class TGSCQBQuery {
public:
    TGSCQBQuery();
    ~TGSCQBQuery();
    TGSCQBQuery(const TGSCQBQuery&) = delete;
    TGSCQBQuery& operator=(const TGSCQBQuery&) = delete;

    QString OptionsClause;
    QString ClosingClause;
    TGSCQBNaming Naming;
    TGSCQBGridData Grid;

    std::function<void(const QString& table1, const QString& table2, const QString& field1,
                       const QString& field2)> OnRemoveLink;
    std::function<void()> OnChange;

    int TableCount() const { return int(m_tables.size()); }
    TGSCQBTableData* Table(int index) const { return m_tables.at(size_t(index)).get(); }
    int LinkCount() const { return int(m_links.size()); }
    TGSCQBLinkData* Link(int index) const { return m_links.at(size_t(index)).get(); }

    TGSCQBTableData* FindTable(const QString& name) const;
    TGSCQBTableData* FindTableByAlias(const QString& alias) const;
    // The alias a new table of this name gets: its first letter, numbered
    // on while another table has it.
    QString NewAlias(const QString& name) const;
    // Puts a table on the work area with the fields the host gave ("*" is
    // put first, empty entries dropped). An existing table is returned as it
    // is. Raises, leaving nothing, when the table has no field.
    TGSCQBTableData* AddTable(const QString& name, const QStringList& fields);
    // Takes a table off: its links (each with OnRemoveLink) and its rows.
    void RemoveTable(TGSCQBTableData* table);
    void SetTableAlias(TGSCQBTableData* table, const QString& alias);
    // Ticks or unticks one entry and adds or removes its grid row.
    void SetChecked(TGSCQBTableData* table, int index, bool checked);
    void SelectAll(TGSCQBTableData* table, bool checked);

    TGSCQBLinkData* FindLink(const TGSCQBTableData* table1, const TGSCQBTableData* table2, int field1,
                             int field2) const;
    // Links a field of one table with a field of another (or the same).
    TGSCQBLinkData* AddLink(TGSCQBTableData* fromTable, TGSCQBTableData* toTable, int toFieldIndex,
                            int fromFieldIndex);
    void RemoveLink(TGSCQBLinkData* link);
    void RemoveTableLinks(TGSCQBTableData* table);
    // The two "All rows from" menu items: the new join kind.
    static int ToggleAllFromTable1(int kind, bool checked);
    static int ToggleAllFromTable2(int kind, bool checked);
    static int JoinKindOf(bool allFrom1, bool allFrom2) { return allFrom1 ? (allFrom2 ? 3 : 1) : (allFrom2 ? 2 : 0); }
    void SetJoinKind(TGSCQBLinkData* link, int kind);
    void SetJoinOperator(TGSCQBLinkData* link, int op);

    // The SELECT text as lines.
    QStringList GetSQL() const;

private:
    void Changed() { if (OnChange) OnChange(); }
    std::vector<std::unique_ptr<TGSCQBTableData>> m_tables;
    std::vector<std::unique_ptr<TGSCQBLinkData>> m_links;
};
