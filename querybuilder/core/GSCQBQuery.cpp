/*
 * Holds a SELECT query as tables, links between their fields and grid rows for the checked fields,
 * and turns it into SQL text. The query owns tables and links; links point at their tables
 * directly, while grid rows refer to them by table name, so removing a table must clear both.
 * Checking a field adds its grid row and unchecking removes it, and GetSQL relies on that pairing.
 * The grid also keeps the sort numbers of its rows in step when one of them changes.
 */
#include "querybuilder/core/GSCQBQuery.h"

#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"

#include <QSet>

#include <algorithm>
#include <climits>

// A link stores its operator as a position in this list, so the order of the entries is part of
// the data.
const QStringList GSCQBJoinOperators = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"),
                                        QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};

// ---------------------------------------------------------------------------
// Names

TGSCQBNaming TGSCQBNaming::FromSettings(const TBRNDatabaseSettings& settings)
{
    TGSCQBNaming naming;
    naming.Open = settings.DELIMITERDMLBEGIN;
    naming.Close = settings.DELIMITERDMLEND;
    naming.ReservedWords = settings.ReservedWords;
    return naming;
}

// Only ASCII letters, digits and the underscore count, and a digit may not come first, so "2nd",
// "Order Items" and any name with an accented letter are not plain.
static bool gscqb_PlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

QString TGSCQBNaming::Name(const QString& name) const
{
    // The star must stay bare, because in quotes it would name a column called "*". Without an
    // opening delimiter nothing can be quoted, and names go out as they are.
    if (Open.isEmpty() || name == gscqb::Star)
        return name;
    // Reserved words are compared without regard to case, so a plain name such as "order" is still
    // quoted when the list holds "ORDER".
    if (gscqb_PlainIdentifier(name) &&
        !ReservedWords.contains(name, Qt::CaseInsensitive))
        return name;
    return QuoteIdentifier(name, Open, Close);
}

QString TGSCQBNaming::TableName(const QString& name) const
{
    // Exactly one dot with text on both sides separates a prefix from the table, and each part is
    // quoted on its own: with [ and ] as delimiters "dbo.Order Items" becomes dbo.[Order Items]. A
    // name with a leading or trailing dot, or with two dots, is treated as one name.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0 && dot < name.size() - 1 && name.indexOf(QLatin1Char('.'), dot + 1) < 0)
        return Name(name.left(dot)) + QLatin1Char('.') + Name(name.mid(dot + 1));
    return Name(name);
}

// ---------------------------------------------------------------------------
// Links

static QString gscqb_Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Reads like 'Orders'.'CustomerID' = 'Customers'.'ID', and stays empty until both tables and both
// fields are known.
QString TGSCQBLinkData::Hint() const
{
    if (!Table1 || !Table2 || Field1().isEmpty() || Field2().isEmpty())
        return QString();
    return gscqb_Quoted(Table1->TableName) + QLatin1Char('.') + gscqb_Quoted(Field1()) + QLatin1Char(' ') +
           GSCQBJoinOperators.value(JoinOperator) + QLatin1Char(' ') + gscqb_Quoted(Table2->TableName) +
           QLatin1Char('.') + gscqb_Quoted(Field2());
}

// ---------------------------------------------------------------------------
// Grid

int TGSCQBGridRow::SortNumber() const
{
    // Text that is no number counts as 0, which the callers take as "no sort position"; real
    // positions begin at 1.
    bool ok = false;
    const int n = SortOrder.toInt(&ok);
    return ok ? n : 0;
}

int TGSCQBGridData::FindRow(const QString& field, const QString& table) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[size_t(i)].Column == field && m_rows[size_t(i)].Table == table)
            return i;
    return -1;
}

// A field of a table has at most one row: when it is already there, that row is returned with its
// alias, criteria and sorting untouched. With grouping on, a new star row starts as a count, since
// a star cannot be grouped by.
int TGSCQBGridData::AddRow(const QString& field, const QString& table)
{
    int row = FindRow(field, table);
    if (row < 0) {
        TGSCQBGridRow r;
        r.Column = field;
        r.Table = table;
        r.Output = gscqb::Show;
        r.SortType = gscqb::Unsorted;
        r.SortOrder = gscqb::Unsorted;
        if (m_useGroupBy)
            r.GroupBy = field == gscqb::Star ? gscqb::Count : gscqb::GroupBy;
        m_rows.push_back(r);
        row = RowCount() - 1;
    }
    Changed();
    return row;
}

void TGSCQBGridData::RemoveRow(const QString& field, const QString& table)
{
    const int row = FindRow(field, table);
    if (row < 0)
        return;
    // The number is read before the row goes, and the rows behind it move up: with positions 1, 2
    // and 3, removing the row at 2 turns 3 into 2.
    const int number = m_rows[size_t(row)].SortNumber();
    if (number > 0)
        CloseSortGap(number);
    m_rows.erase(m_rows.begin() + row);
    Changed();
}

void TGSCQBGridData::RemoveTableRows(const QString& table)
{
    // Runs backwards because RemoveRow erases from the same vector. The column name is passed as a
    // reference into the row being erased, so RemoveRow may use it only before its erase.
    for (int i = RowCount() - 1; i >= 0; --i)
        if (m_rows[size_t(i)].Table == table)
            RemoveRow(m_rows[size_t(i)].Column, table);
}

void TGSCQBGridData::SetUseGroupBy(bool value)
{
    // Every call resets the grouping of all rows, even when the value does not change, so
    // functions chosen earlier are lost.
    m_useGroupBy = value;
    for (TGSCQBGridRow& r : m_rows) {
        if (!value)
            r.GroupBy.clear();
        else if (r.Column == gscqb::Star) {
            r.GroupBy = gscqb::Count;
            r.Alias.clear();
        } else
            r.GroupBy = gscqb::GroupBy;
    }
    Changed();
}

// Counts by sort type, not by number, so a row whose type has just been set is already included;
// SetSortType depends on this.
int TGSCQBGridData::SortedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const TGSCQBGridRow& r) { return r.SortType != gscqb::Unsorted; }));
}

int TGSCQBGridData::FindSortOrder(int number) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[size_t(i)].SortNumber() == number)
            return i;
    return -1;
}

// Moves each position above number down by one; the row that holds number itself is left for the
// caller to clear or erase.
void TGSCQBGridData::CloseSortGap(int number)
{
    for (TGSCQBGridRow& r : m_rows)
        if (r.SortNumber() > number)
            r.SortOrder = QString::number(r.SortNumber() - 1);
}

// Moves each position from number upwards up by one, which leaves number free. Unsorted rows count
// as 0 and stay as they are, because number is at least 1 here.
void TGSCQBGridData::OpenSortGap(int number)
{
    for (TGSCQBGridRow& r : m_rows)
        if (r.SortNumber() >= number)
            r.SortOrder = QString::number(r.SortNumber() + 1);
}

void TGSCQBGridData::SetAlias(int row, const QString& value)
{
    if (Valid(row))
        m_rows[size_t(row)].Alias = value;
    Changed();
}

void TGSCQBGridData::SetOutput(int row, const QString& value)
{
    // Showing is marked by gscqb::Show and hiding by an empty text. A hidden field is left out of
    // the column list but can still filter and sort.
    if (Valid(row))
        m_rows[size_t(row)].Output = value;
    Changed();
}

void TGSCQBGridData::ToggleOutput(int row)
{
    if (!Valid(row))
        return;
    SetOutput(row, m_rows[size_t(row)].Output == gscqb::Show ? QString() : gscqb::Show);
}

void TGSCQBGridData::SetCriteria(int row, const QString& value)
{
    if (Valid(row))
        m_rows[size_t(row)].Criteria = value;
    Changed();
}

void TGSCQBGridData::SetSortType(int row, const QString& value)
{
    if (!Valid(row)) {
        Changed();
        return;
    }
    TGSCQBGridRow& r = m_rows[size_t(row)];
    // A star stands for many columns and cannot be a sort key; only the reset to unsorted passes.
    if (r.Column == gscqb::Star && value != gscqb::Unsorted) {
        Changed();
        return;
    }
    if (value != gscqb::Unsorted) {
        r.SortType = value;
        // A row that already has a position keeps it when the direction changes. A new one goes
        // last: the type was set just above, so with two sorted rows before it the count is 3.
        if (r.SortOrder == gscqb::Unsorted)
            r.SortOrder = QString::number(SortedCount());
    } else {
        const int number = r.SortNumber();
        // Without a position there is no gap to close. Passing 0 would shift every numbered row
        // down, whereas no number exceeds INT_MAX, so that call changes nothing.
        CloseSortGap(number > 0 ? number : INT_MAX);
        r.SortType = gscqb::Unsorted;
        r.SortOrder = gscqb::Unsorted;
    }
    Changed();
}

void TGSCQBGridData::SetSortOrder(int row, const QString& value)
{
    if (!Valid(row)) {
        Changed();
        return;
    }
    TGSCQBGridRow& r = m_rows[size_t(row)];
    bool isNumber = false;
    const int n = value.toInt(&isNumber);
    // Positions below 1 and any position for a star are refused; Changed still runs, as after an
    // accepted value.
    if (isNumber && (n < 1 || r.Column == gscqb::Star)) {
        Changed();
        return;
    }
    const int old = r.SortNumber();
    if (isNumber) {
        if (n == old) {
            Changed();
            return;
        }
        const int found = FindSortOrder(n);
        // When the position is taken, a row that already has one swaps with its holder: with A 1,
        // B 2 and C 3, moving C to 1 gives A 3. A row without a position is inserted instead: D at
        // 2 makes B 3 and C 4.
        if (found >= 0) {
            if (old > 0)
                m_rows[size_t(found)].SortOrder = QString::number(old);
            else
                OpenSortGap(n);
        }
        r.SortOrder = QString::number(n);
        // A position makes no sense without a direction, so an unsorted row becomes ascending.
        if (r.SortType == gscqb::Unsorted)
            r.SortType = gscqb::Ascending;
    } else {
        // Any text that is no number ends the sorting of this row, and the rows behind it move up
        // before its own position is cleared.
        if (old > 0)
            CloseSortGap(old);
        r.SortOrder = gscqb::Unsorted;
        r.SortType = gscqb::Unsorted;
    }
    Changed();
}

void TGSCQBGridData::SetGroupBy(int row, const QString& value)
{
    if (m_useGroupBy && Valid(row))
        m_rows[size_t(row)].GroupBy = value;
    Changed();
}

QStringList TGSCQBGridData::PickList(int row, int column) const
{
    if (!Valid(row))
        return {};
    const TGSCQBGridRow& r = m_rows[size_t(row)];
    const bool star = r.Column == gscqb::Star;
    // Columns 5, 6 and 7 hold the sort type, the sort position and the grouping; the others have
    // no list.
    switch (column) {
    case 5:
        return star ? QStringList{gscqb::Unsorted}
                    : QStringList{gscqb::Ascending, gscqb::Descending, gscqb::Unsorted};
    case 6: {
        if (star)
            return {gscqb::Unsorted};
        int n = SortedCount();
        // An unsorted row may also take the place behind the last one. With three rows and two of
        // them sorted, a sorted row is offered 2 and 1, the unsorted one 3, 2 and 1.
        if (r.SortType == gscqb::Unsorted && n < RowCount())
            ++n;
        QStringList list;
        for (int i = n; i >= 1; --i)
            list << QString::number(i);
        list << gscqb::Unsorted;
        return list;
    }
    case 7:
        return star ? QStringList{gscqb::Count}
                    : QStringList{gscqb::GroupBy, gscqb::Count, QStringLiteral("Sum"), QStringLiteral("Avg"),
                                  QStringLiteral("Min"), QStringLiteral("Max")};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// Tables and links

TGSCQBQuery::TGSCQBQuery() = default;
TGSCQBQuery::~TGSCQBQuery() = default;

TGSCQBTableData* TGSCQBQuery::FindTable(const QString& name) const
{
    for (const auto& t : m_tables)
        if (t->TableName == name)
            return t.get();
    return nullptr;
}

TGSCQBTableData* TGSCQBQuery::FindTableByAlias(const QString& alias) const
{
    for (const auto& t : m_tables)
        if (t->TableAlias == alias)
            return t.get();
    return nullptr;
}

// Takes the first free name: "Customers" gets C, "Cities" then C1 and "Colors" C2. The fallback
// "T" goes through the same check, as a table such as "Tasks" may already hold it.
QString TGSCQBQuery::NewAlias(const QString& name) const
{
    // The alias stands unquoted in the text: a name that does not begin with
    // a plain letter gets "T". Databases compare unquoted names without
    // regard to case, so "c" and "C" count as the same alias.
    const QChar first = name.isEmpty() ? QChar() : name.at(0);
    const bool plain = (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
                       (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
    const QString base = plain ? QString(first) : QStringLiteral("T");
    QSet<QString> taken;
    for (const auto& t : m_tables)
        taken.insert(t->TableAlias.toUpper());
    if (!taken.contains(base.toUpper()))
        return base;
    for (int n = 1;; ++n) {
        const QString alias = base + QString::number(n);
        if (!taken.contains(alias.toUpper()))
            return alias;
    }
}

TGSCQBTableData* TGSCQBQuery::AddTable(const QString& name, const QStringList& fields)
{
    // A table stands in the query only once, since grid rows find it by name; adding it again
    // returns the first one.
    if (TGSCQBTableData* existing = FindTable(name))
        return existing;
    auto table = std::make_unique<TGSCQBTableData>();
    table->TableName = name;
    table->TableAlias = NewAlias(name);
    // The star always has index 0 and real fields begin at 1; Checked runs parallel to Fields and
    // must keep the same size.
    table->Fields << gscqb::Star;
    for (const QString& f : fields)
        if (!f.isEmpty() && f != gscqb::Star)
            table->Fields << f;
    // Only the star is left, so the given list had no usable field. The table is not yet in the
    // query at this point, and the exception leaves the query unchanged.
    if (table->Fields.size() == 1)
        throw EGSCQBException(QStringLiteral("Table \"%1\" doesn't have any fields!").arg(name));
    table->Checked.assign(size_t(table->Fields.size()), false);
    m_tables.push_back(std::move(table));
    return m_tables.back().get();
}

void TGSCQBQuery::RemoveTable(TGSCQBTableData* table)
{
    const auto it = std::find_if(m_tables.begin(), m_tables.end(),
                                 [table](const auto& t) { return t.get() == table; });
    if (it == m_tables.end())
        return;
    // The links go first, while the table still exists, because they point at it and OnRemoveLink
    // is given its name. The name is copied because the erase frees the table, and the grid rows
    // are found by that name afterwards.
    RemoveTableLinks(table);
    const QString name = table->TableName;
    m_tables.erase(it);
    Grid.RemoveTableRows(name);
    Changed();
}

void TGSCQBQuery::SetTableAlias(TGSCQBTableData* table, const QString& alias)
{
    if (!table || alias == table->TableAlias)
        return;
    if (FindTableByAlias(alias))
        throw EGSCQBException(QStringLiteral("The alias you entered already exists!"));
    table->TableAlias = alias;
    Changed();
}

void TGSCQBQuery::SetChecked(TGSCQBTableData* table, int index, bool checked)
{
    if (!table || index < 0 || index >= table->Fields.size())
        return;
    // The flag and the grid row must change together: GetSQL raises an error for a checked field
    // without a row.
    table->Checked[size_t(index)] = checked;
    if (checked)
        Grid.AddRow(table->Fields.at(index), table->TableName);
    else
        Grid.RemoveRow(table->Fields.at(index), table->TableName);
    Changed();
}

void TGSCQBQuery::SelectAll(TGSCQBTableData* table, bool checked)
{
    if (!table || table->Fields.size() <= 1)
        return;
    for (int i = 0; i < table->Fields.size(); ++i) {
        table->Checked[size_t(i)] = checked;
        if (checked)
            Grid.AddRow(table->Fields.at(i), table->TableName);
    }
    if (!checked)
        Grid.RemoveTableRows(table->TableName);
    Changed();
}

// A link has no direction here: Orders.CustomerID to Customers.ID is also found when asked for the
// other way round. The operator is not compared, so two fields can be linked only once, whatever
// the operator.
TGSCQBLinkData* TGSCQBQuery::FindLink(const TGSCQBTableData* table1, const TGSCQBTableData* table2, int field1,
                                      int field2) const
{
    for (const auto& l : m_links) {
        if (l->Table1 == table1 && l->Table2 == table2 && l->Field1Index == field1 && l->Field2Index == field2)
            return l.get();
        if (l->Table1 == table2 && l->Table2 == table1 && l->Field1Index == field2 && l->Field2Index == field1)
            return l.get();
    }
    return nullptr;
}

static void gscqb_CheckField(const TGSCQBTableData* table, int index)
{
    // Index 0 is the star, which cannot be joined. For an index outside the list, value() yields
    // an empty name for the message instead of failing.
    if (index < 1 || index >= table->Fields.size())
        throw EGSCQBException(QStringLiteral("The field \"%1\" doesn't exists in table \"%2\"!")
                                  .arg(table->Fields.value(index), table->TableName));
}

// The index of the target field comes before that of the source field, the reverse of the order of
// the tables. The source becomes Table1, which decides what join kinds 1 and 2 mean. All checks
// come before the link is stored, so an error leaves the links as they were.
TGSCQBLinkData* TGSCQBQuery::AddLink(TGSCQBTableData* fromTable, TGSCQBTableData* toTable, int toFieldIndex,
                                     int fromFieldIndex)
{
    if (!fromTable || !toTable)
        return nullptr;
    if (FindLink(fromTable, toTable, fromFieldIndex, toFieldIndex))
        throw EGSCQBException(QStringLiteral("These tables are already linked!"));
    gscqb_CheckField(fromTable, fromFieldIndex);
    gscqb_CheckField(toTable, toFieldIndex);
    auto link = std::make_unique<TGSCQBLinkData>();
    link->Table1 = fromTable;
    link->Table2 = toTable;
    link->Field1Index = fromFieldIndex;
    link->Field2Index = toFieldIndex;
    m_links.push_back(std::move(link));
    Changed();
    return m_links.back().get();
}

void TGSCQBQuery::RemoveLink(TGSCQBLinkData* link)
{
    const auto it = std::find_if(m_links.begin(), m_links.end(),
                                 [link](const auto& l) { return l.get() == link; });
    if (it == m_links.end())
        return;
    // Called before the erase, while the link and both its tables can still be read.
    if (OnRemoveLink)
        OnRemoveLink(link->Table1->TableName, link->Table2->TableName, link->Field1(), link->Field2());
    m_links.erase(it);
    Changed();
}

void TGSCQBQuery::RemoveTableLinks(TGSCQBTableData* table)
{
    // Counts down because RemoveLink erases from the list being walked.
    for (int i = LinkCount() - 1; i >= 0; --i) {
        TGSCQBLinkData* link = Link(i);
        if (link->Table1 == table || link->Table2 == table)
            RemoveLink(link);
    }
}

// A join kind is made of two switches: 1 keeps all rows of Table1, 2 all rows of Table2, 3 both
// and 0 neither. The parameter checked is the state before the change, so this turns the first
// switch over and keeps the second: 3 becomes 2, and 2 becomes 3.
int TGSCQBQuery::ToggleAllFromTable1(int kind, bool checked)
{
    if (checked)
        return kind == 3 ? 2 : 0;
    return kind == 2 ? 3 : 1;
}

// The counterpart for the second switch: 3 becomes 1 when it was on, and 1 becomes 3 when it was
// off.
int TGSCQBQuery::ToggleAllFromTable2(int kind, bool checked)
{
    if (checked)
        return kind == 3 ? 1 : 0;
    return kind == 1 ? 3 : 2;
}

void TGSCQBQuery::SetJoinKind(TGSCQBLinkData* link, int kind)
{
    if (link && kind >= 0 && kind <= 3)
        link->JoinKind = kind;
    Changed();
}

void TGSCQBQuery::SetJoinOperator(TGSCQBLinkData* link, int op)
{
    if (link && op >= 0 && op < GSCQBJoinOperators.size())
        link->JoinOperator = op;
    Changed();
}

// ---------------------------------------------------------------------------
// SELECT text

QStringList TGSCQBQuery::GetSQL() const
{
    const TGSCQBNaming& n = Naming;
    const auto column = [&n](const TGSCQBTableData* t, const QString& field) -> QString {
        return t->TableAlias + QLatin1Char('.') + n.Name(field);
    };
    const auto condition = [&](const TGSCQBLinkData* l) -> QString {
        return column(l->Table1, l->Field1()) + GSCQBJoinOperators.value(l->JoinOperator) +
               column(l->Table2, l->Field2());
    };
    const auto tableRef = [&n](const TGSCQBTableData* t) -> QString {
        return n.TableName(t->TableName) + QLatin1Char(' ') + t->TableAlias;
    };

    // One outer join is enough to change the whole form. With inner links only, the tables stand
    // in a comma list and the links become WHERE conditions; otherwise all tables form one chain
    // of JOIN lines, and links move into their ON parts.
    const bool anyOuter = std::any_of(m_links.begin(), m_links.end(), [](const auto& l) { return l->JoinKind != 0; });

    QStringList conditions;
    QStringList having;
    QStringList from;
    QStringList joinLines;
    if (!anyOuter) {
        for (const auto& l : m_links)
            conditions << condition(l.get());
        for (const auto& t : m_tables)
            from << tableRef(t.get());
    } else {
        // One join chain: each further table joined to those already placed
        // by its links, the first linked one first; unlinked ones cross joined.
        std::vector<const TGSCQBTableData*> placed;
        // Marks links already written, so that each appears in one condition only.
        std::vector<bool> linkUsed(m_links.size(), false);
        const auto isPlaced = [&placed](const TGSCQBTableData* t) {
            return std::find(placed.begin(), placed.end(), t) != placed.end();
        };
        const auto linksTo = [&](const TGSCQBTableData* t) {
            std::vector<size_t> found;
            for (size_t i = 0; i < m_links.size(); ++i) {
                const TGSCQBLinkData* l = m_links[i].get();
                if (linkUsed[i])
                    continue;
                // Finds the unused links from t to tables already placed, and those of t to
                // itself. A link to a table not yet placed waits until that table joins the chain.
                if ((l->Table1 == t && (isPlaced(l->Table2) || l->Table2 == t)) ||
                    (l->Table2 == t && isPlaced(l->Table1)))
                    found.push_back(i);
            }
            return found;
        };
        // Each pass places exactly one table, so the loop ends even when tables have no links.
        while (placed.size() < m_tables.size()) {
            const TGSCQBTableData* next = nullptr;
            std::vector<size_t> links;
            if (!placed.empty()) {
                for (const auto& t : m_tables) {
                    if (isPlaced(t.get()))
                        continue;
                    links = linksTo(t.get());
                    if (!links.empty()) {
                        next = t.get();
                        break;
                    }
                }
            }
            if (!next) {
                // Reached for the very first table, and later when no remaining table is linked to
                // the chain; the first one not yet placed is taken.
                for (const auto& t : m_tables)
                    if (!isPlaced(t.get())) {
                        next = t.get();
                        break;
                    }
                links.clear();
            }
            if (placed.empty()) {
                from << tableRef(next);
                placed.push_back(next);
                // Links of the first table to itself.
                for (size_t i : linksTo(next)) {
                    // The first table has no ON part, so its links to itself become WHERE
                    // conditions.
                    linkUsed[i] = true;
                    conditions << condition(m_links[i].get());
                }
                continue;
            }
            placed.push_back(next);
            if (links.empty()) {
                joinLines << QStringLiteral("CROSS JOIN ") + tableRef(next);
                continue;
            }
            // All links between the new table and the chain share one join, so their kinds are
            // combined: one link that keeps a side is enough to keep it for the whole join.
            bool keepNew = false;
            bool keepPlaced = false;
            QStringList on;
            for (size_t i : links) {
                linkUsed[i] = true;
                const TGSCQBLinkData* l = m_links[i].get();
                on << condition(l);
                const bool all1 = l->JoinKind == 1 || l->JoinKind == 3;
                const bool all2 = l->JoinKind == 2 || l->JoinKind == 3;
                // A link of the table to itself adds its condition but says nothing about which
                // side to keep.
                if (l->Table1 == l->Table2)
                    continue;
                // The join kind is told in terms of Table1 and Table2, the join in terms of new
                // and placed. If Orders is new and is Table1 of a link of kind 2 to Customers, the
                // rows of Customers are kept, which gives a LEFT OUTER JOIN.
                const bool newIs1 = l->Table1 == next;
                keepNew = keepNew || (newIs1 ? all1 : all2);
                keepPlaced = keepPlaced || (newIs1 ? all2 : all1);
            }
            // The new table is written to the right of the chain, so keeping its rows takes a
            // RIGHT join and keeping those already placed a LEFT join.
            const QString kind = keepNew && keepPlaced ? QStringLiteral("FULL OUTER JOIN ")
                                 : keepNew            ? QStringLiteral("RIGHT OUTER JOIN ")
                                 : keepPlaced         ? QStringLiteral("LEFT OUTER JOIN ")
                                                      : QStringLiteral("INNER JOIN ");
            joinLines << kind + tableRef(next) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
    }

    // The first column follows this text directly, so a clause such as DISTINCT has to bring its
    // own trailing space. While columns still equals it, no column has been added and no comma is
    // needed.
    QString columns = OptionsClause;
    QStringList groups;
    std::vector<std::pair<int, QString>> sorts;
    const bool useGroupBy = Grid.UseGroupBy();
    for (const auto& tp : m_tables) {
        const TGSCQBTableData* t = tp.get();
        for (int i = 0; i < t->Fields.size(); ++i) {
            if (!t->IsChecked(i))
                continue;
            const QString entry = t->Fields.at(i);
            const QString e = column(t, entry);
            const int row = Grid.FindRow(entry, t->TableName);
            if (row < 0)
                throw EGSCQBException(
                    QStringLiteral("Can't find row for column \"%1\" in table \"%2\"").arg(entry, t->TableName));
            const TGSCQBGridRow& r = Grid.Row(row);
            // A plain star cannot carry an alias in SQL; with grouping on it is written as a
            // function call and can.
            const bool aliasCounts = !r.Alias.isEmpty() && (useGroupBy || entry != gscqb::Star);
            const bool aggregate = useGroupBy && r.GroupBy != gscqb::GroupBy;
            // An aggregated star is written Count(*), without the table alias that other fields
            // get.
            const QString expression =
                aggregate ? r.GroupBy + QLatin1Char('(') + (entry == gscqb::Star ? gscqb::Star : e) + QLatin1Char(')')
                          : e;
            if (r.Output == gscqb::Show) {
                QString item = expression;
                if (useGroupBy && !aggregate)
                    groups << e;
                if (aliasCounts)
                    item += QLatin1Char(' ') + r.Alias;
                if (columns != OptionsClause)
                    columns += QStringLiteral(", ");
                columns += item;
            }
            // ORDER BY names the column alias where it counts; the criteria
            // always use the expression, which every database accepts there.
            const QString key = aliasCounts && r.Output == gscqb::Show ? r.Alias : expression;
            if (r.SortType == gscqb::Ascending)
                sorts.emplace_back(r.SortNumber(), key);
            else if (r.SortType != gscqb::Unsorted)
                sorts.emplace_back(r.SortNumber(), key + QStringLiteral(" desc"));
            // Criteria are put behind the expression as typed: "> 100" gives O.Total > 100 in
            // WHERE. On an aggregate they give Sum(O.Total) > 100, which SQL accepts only in
            // HAVING.
            if (!r.Criteria.isEmpty())
                (aggregate ? having : conditions) << expression + QLatin1Char(' ') + r.Criteria;
        }
    }

    QStringList lines;
    lines << QStringLiteral("SELECT ") + columns;
    lines << QStringLiteral("FROM ") + from.join(QStringLiteral(", "));
    lines << joinLines;
    if (!conditions.isEmpty())
        lines << QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!groups.isEmpty())
        lines << QStringLiteral("GROUP BY ") + groups.join(QStringLiteral(", "));
    if (!having.isEmpty())
        lines << QStringLiteral("HAVING ") + having.join(QStringLiteral(" AND "));
    if (!sorts.empty()) {
        // Ordered by position, not by the order of tables and fields in which the keys were
        // collected; equal positions keep that order.
        std::stable_sort(sorts.begin(), sorts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList keys;
        for (const auto& s : sorts)
            keys << s.second;
        lines << QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    if (!ClosingClause.isEmpty())
        lines << ClosingClause;
    return lines;
}
