// The query of the query builder: tables and aliases, links and join kinds,
// the column grid's sort numbers and group-by, and the SELECT text.
#include "querybuilder/core/GSCQBQuery.h"

#include "model/BRNDatabaseSettings.h"

#include <gtest/gtest.h>

namespace {

// Two tables for the tests to start from, with neither a link nor a ticked field. The helpers turn
// names into the indexes the query works with, so that a test reads by field name. A field has a
// grid row only after it is ticked, so call tick before row. The pointers refer to tables held by
// this object's own q; pass a Shop by reference, as the cases do, since a copy would still point
// at the first one's tables.
struct Shop {
    TGSCQBQuery q;
    TGSCQBTableData* customers = nullptr;
    TGSCQBTableData* orders = nullptr;
    Shop()
    {
        customers = q.AddTable(QStringLiteral("Customers"), {QStringLiteral("ID"), QStringLiteral("Name")});
        orders = q.AddTable(QStringLiteral("Orders"), {QStringLiteral("CustomerID"), QStringLiteral("Total")});
    }
    // Fields holds "*" at index 0, ahead of the names given to AddTable, so the first real field
    // is 1. An unknown name gives -1.
    int field(TGSCQBTableData* t, const char* name) { return int(t->Fields.indexOf(QString::fromUtf8(name))); }
    void tick(TGSCQBTableData* t, const char* name) { q.SetChecked(t, field(t, name), true); }
    // Grid rows are found by column name and full table name, not by the alias.
    int row(TGSCQBTableData* t, const char* name) { return q.Grid.FindRow(QString::fromUtf8(name), t->TableName); }
    // The field arguments are crossed: the third is the field of the second table, the fourth that
    // of the first. Here Orders is table 1 and Customers table 2, which yields O.CustomerID=C.ID.
    TGSCQBLinkData* link() { return q.AddLink(orders, customers, field(customers, "ID"), field(orders, "CustomerID")); }
};

QString text(const TGSCQBQuery& q) { return q.GetSQL().join(QLatin1Char('\n')); }

// Joins the sort numbers in row order, so that one string shows how a change to one row renumbers
// the others.
QString sortOrders(const TGSCQBGridData& g)
{
    QStringList s;
    for (int i = 0; i < g.RowCount(); ++i)
        s << g.Row(i).SortOrder;
    return s.join(QLatin1Char(','));
}

} // namespace

TEST(GSCQBQueryTest, ExampleTextByteForByte)
{
    Shop s;
    s.link();
    s.tick(s.customers, "Name");
    s.tick(s.orders, "Total");
    s.q.Grid.SetSortType(s.row(s.orders, "Total"), gscqb::Descending);
    // Table order follows AddTable, not the direction of the link: Customers was added first and
    // leads both lists, although Orders is table 1 of the link. An inner link alone becomes a
    // WHERE condition.
    EXPECT_EQ(s.q.GetSQL(), (QStringList{QStringLiteral("SELECT C.Name, O.Total"),
                                        QStringLiteral("FROM Customers C, Orders O"),
                                        QStringLiteral("WHERE O.CustomerID=C.ID"),
                                        QStringLiteral("ORDER BY O.Total desc")}));
    // All rows from Orders: one join chain, no WHERE line.
    s.q.SetJoinKind(s.q.Link(0), 1);
    EXPECT_EQ(s.q.GetSQL(), (QStringList{QStringLiteral("SELECT C.Name, O.Total"),
                                        QStringLiteral("FROM Customers C"),
                                        QStringLiteral("RIGHT OUTER JOIN Orders O ON O.CustomerID=C.ID"),
                                        QStringLiteral("ORDER BY O.Total desc")}));
}

TEST(GSCQBQueryTest, TextCases)
{
    // Each setup changes a new Shop, and the whole text is compared, line breaks included.
    struct Case {
        const char* what;
        std::function<void(Shop&)> setup;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"nothing ticked", [](Shop&) {}, "SELECT \nFROM Customers C, Orders O"},
        {"star ignores its alias without group-by",
         [](Shop& s) {
             s.tick(s.customers, "*");
             s.q.Grid.SetAlias(s.row(s.customers, "*"), QStringLiteral("X"));
         },
         "SELECT C.*\nFROM Customers C, Orders O"},
        {"star counts with group-by and keeps its alias",
         [](Shop& s) {
             s.tick(s.customers, "*");
             s.q.Grid.SetUseGroupBy(true);
             // The alias has to be set after group-by is switched on, because the switch empties
             // the alias of a star row.
             s.q.Grid.SetAlias(s.row(s.customers, "*"), QStringLiteral("N"));
         },
         "SELECT Count(*) N\nFROM Customers C, Orders O"},
        {"group by and sum",
         [](Shop& s) {
             s.tick(s.customers, "Name");
             s.tick(s.orders, "Total");
             // Group-by must be on before SetGroupBy, which is ignored while it is off. The switch
             // also gives the Name row its plain grouping, and that is where GROUP BY C.Name comes
             // from.
             s.q.Grid.SetUseGroupBy(true);
             s.q.Grid.SetGroupBy(s.row(s.orders, "Total"), QStringLiteral("Sum"));
         },
         "SELECT C.Name, Sum(O.Total)\nFROM Customers C, Orders O\nGROUP BY C.Name"},
        {"criteria on an aggregate goes to HAVING, sort on it keeps the alias",
         [](Shop& s) {
             s.tick(s.customers, "Name");
             s.tick(s.orders, "Total");
             s.q.Grid.SetUseGroupBy(true);
             const int r = s.row(s.orders, "Total");
             s.q.Grid.SetGroupBy(r, QStringLiteral("Sum"));
             s.q.Grid.SetAlias(r, QStringLiteral("T"));
             // The condition is written with Sum(O.Total) and not with T, while the sort uses T:
             // standard SQL knows a column alias in ORDER BY but not in HAVING.
             s.q.Grid.SetCriteria(r, QStringLiteral("> 5"));
             s.q.Grid.SetSortType(r, gscqb::Descending);
         },
         "SELECT C.Name, Sum(O.Total) T\nFROM Customers C, Orders O\nGROUP BY C.Name\nHAVING Sum(O.Total) > 5\n"
         "ORDER BY T desc"},
        {"criteria of an aliased column uses the expression",
         [](Shop& s) {
             s.tick(s.orders, "Total");
             const int r = s.row(s.orders, "Total");
             s.q.Grid.SetAlias(r, QStringLiteral("T"));
             // WHERE is evaluated before the select list, so the alias T can't stand there and
             // O.Total is repeated.
             s.q.Grid.SetCriteria(r, QStringLiteral("> 5"));
             s.q.Grid.SetSortType(r, gscqb::Ascending);
         },
         "SELECT O.Total T\nFROM Customers C, Orders O\nWHERE O.Total > 5\nORDER BY T"},
        {"hidden row keeps sort and criteria, leaves both lists",
         [](Shop& s) {
             s.tick(s.customers, "Name");
             s.tick(s.orders, "Total");
             s.q.Grid.SetUseGroupBy(true);
             const int r = s.row(s.customers, "Name");
             // Once hidden, Name is missing from SELECT and from GROUP BY as well, so no GROUP BY
             // line remains. Its criteria still go to WHERE, as the column is not an aggregate.
             s.q.Grid.ToggleOutput(r);
             s.q.Grid.SetCriteria(r, QStringLiteral("<> 'x'"));
             s.q.Grid.SetGroupBy(s.row(s.orders, "Total"), QStringLiteral("Max"));
         },
         "SELECT Max(O.Total)\nFROM Customers C, Orders O\nWHERE C.Name <> 'x'"},
        {"options and closing clauses",
         [](Shop& s) {
             // The options are put directly between SELECT and the first column, so the text must
             // bring its own trailing space. The closing clause gets a line of its own at the end.
             s.q.OptionsClause = QStringLiteral("DISTINCT ");
             s.q.ClosingClause = QStringLiteral("LIMIT 3");
             // Name is ticked before ID, yet ID comes first in the text: columns follow the field
             // order of the table, not the order of ticking.
             s.tick(s.customers, "Name");
             s.tick(s.customers, "ID");
         },
         "SELECT DISTINCT C.ID, C.Name\nFROM Customers C, Orders O\nLIMIT 3"},
        {"operators of inner links",
         [](Shop& s) {
             // Operator 5 is "<>"; a link left alone compares with "=".
             s.q.SetJoinOperator(s.link(), 5);
             s.tick(s.orders, "Total");
         },
         "SELECT O.Total\nFROM Customers C, Orders O\nWHERE O.CustomerID<>C.ID"},
        {"full outer link",
         [](Shop& s) {
             s.q.SetJoinKind(s.link(), 3);
             s.tick(s.customers, "Name");
         },
         "SELECT C.Name\nFROM Customers C\nFULL OUTER JOIN Orders O ON O.CustomerID=C.ID"},
        {"outer link beside an unlinked table, a second inner link joins by AND",
         [](Shop& s) {
             TGSCQBTableData* p = s.q.AddTable(QStringLiteral("Payments"), {QStringLiteral("Amount")});
             // Kind 2 keeps all rows of table 2, which is Customers. It stands first in the chain,
             // hence LEFT, whereas kind 1 keeps Orders and gives RIGHT.
             s.q.SetJoinKind(s.link(), 2);
             // A second link between the same tables extends the existing ON. Payments has no
             // link, and beside an outer join it is added by CROSS JOIN instead of a comma.
             s.q.AddLink(s.customers, s.orders, s.field(s.orders, "Total"), s.field(s.customers, "Name"));
             s.q.SetChecked(p, 1, true);
         },
         "SELECT P.Amount\nFROM Customers C\nLEFT OUTER JOIN Orders O ON O.CustomerID=C.ID AND C.Name=O.Total\n"
         "CROSS JOIN Payments P"},
    };
    for (const Case& c : cases) {
        Shop s;
        c.setup(s);
        EXPECT_EQ(text(s.q), QString::fromUtf8(c.expected)) << c.what;
    }
}

TEST(GSCQBQueryTest, OuterChainPlacesTablesByTheirLinks)
{
    // Items is added before Orders but linked only to it: Orders comes first.
    TGSCQBQuery q;
    // Three tables in the order Customers, Items, Orders. Items can't follow Customers directly,
    // because its ON condition names Orders, which must already be in the chain.
    TGSCQBTableData* c = q.AddTable(QStringLiteral("Customers"), {QStringLiteral("ID")});
    TGSCQBTableData* i = q.AddTable(QStringLiteral("Items"), {QStringLiteral("OrderID")});
    TGSCQBTableData* o = q.AddTable(QStringLiteral("Orders"), {QStringLiteral("ID"), QStringLiteral("CustomerID")});
    q.SetJoinKind(q.AddLink(i, o, 1, 1), 1);
    // This link is inner, but as another link is outer it is written as INNER JOIN in the chain
    // and not as a WHERE condition. Index 1 is ID of Customers, index 2 CustomerID of Orders.
    q.AddLink(o, c, 1, 2);
    q.SetChecked(c, 1, true);
    EXPECT_EQ(text(q), QStringLiteral("SELECT C.ID\nFROM Customers C\nINNER JOIN Orders O ON O.CustomerID=C.ID\n"
                                      "RIGHT OUTER JOIN Items I ON I.OrderID=O.ID"));
}

TEST(GSCQBQueryTest, AliasesOfTablesWithOneFirstLetter)
{
    TGSCQBQuery q;
    q.AddTable(QStringLiteral("Customers"), {QStringLiteral("ID")});
    q.AddTable(QStringLiteral("Customers"), {QStringLiteral("ID")});
    q.AddTable(QStringLiteral("Categories"), {QStringLiteral("ID")});
    q.AddTable(QStringLiteral("Cities"), {QStringLiteral("ID")});
    q.AddTable(QStringLiteral("cars"), {QStringLiteral("ID")});
    q.AddTable(QStringLiteral("\"odd\" name"), {QStringLiteral("ID")});
    // Six calls leave five tables: adding Customers a second time adds nothing.
    ASSERT_EQ(q.TableCount(), 5);
    QStringList aliases;
    for (int i = 0; i < q.TableCount(); ++i)
        aliases << q.Table(i)->TableAlias;
    // An alias is the first letter, then that letter with a number if it is taken. Letter case is
    // kept but ignored when looking for a clash, so cars gets c3 after C, C1 and C2. A name that
    // starts with no letter, such as one with a quote, gets T.
    EXPECT_EQ(aliases, (QStringList{"C", "C1", "C2", "c3", "T"}));

    TGSCQBQuery many;
    for (int i = 0; i < 300; ++i)
        many.AddTable(QStringLiteral("T%1").arg(i), {QStringLiteral("ID")});
    // T0 takes the bare T and T1 the first number, so from there on the number in the alias equals
    // the one in the name, also past 255.
    EXPECT_EQ(many.Table(299)->TableAlias, QStringLiteral("T299"));
    EXPECT_EQ(many.FindTableByAlias(QStringLiteral("T256"))->TableName, QStringLiteral("T256"));
}

TEST(GSCQBQueryTest, TablesRefusedAndAliasesChanged)
{
    TGSCQBQuery q;
    try {
        // An empty name and the star don't count as fields, so this list is as good as empty.
        q.AddTable(QStringLiteral("Empty"), {QString(), QStringLiteral("*")});
        FAIL() << "a table without fields was accepted";
    } catch (const EGSCQBException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Table \"Empty\" doesn't have any fields!"));
    }
    EXPECT_EQ(q.TableCount(), 0);

    TGSCQBTableData* a = q.AddTable(QStringLiteral("A"), {QStringLiteral("x")});
    TGSCQBTableData* b = q.AddTable(QStringLiteral("B"), {QStringLiteral("x")});
    try {
        q.SetTableAlias(b, QStringLiteral("A"));
        FAIL() << "an alias in use was accepted";
    } catch (const EGSCQBException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The alias you entered already exists!"));
    }
    // The refused alias leaves the old one in place.
    EXPECT_EQ(b->TableAlias, QStringLiteral("B"));
    q.SetTableAlias(a, QStringLiteral("Z"));
    EXPECT_EQ(q.FindTableByAlias(QStringLiteral("Z")), a);
}

TEST(GSCQBQueryTest, LinksRefusedAddedAndRemoved)
{
    Shop s;
    s.link();
    // The same two fields the other way round.
    EXPECT_THROW(s.q.AddLink(s.customers, s.orders, s.field(s.orders, "CustomerID"), s.field(s.customers, "ID")),
                 EGSCQBException);
    try {
        s.link();
    } catch (const EGSCQBException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("These tables are already linked!"));
    }
    // Another pair of fields between the same tables, and a self link.
    s.q.AddLink(s.orders, s.customers, s.field(s.customers, "ID"), s.field(s.orders, "Total"));
    // Linking a table to itself is allowed, as long as the fields differ from those of an existing
    // link.
    s.q.AddLink(s.orders, s.orders, s.field(s.orders, "Total"), s.field(s.orders, "CustomerID"));
    // Field 0 of Customers is the star, and a link can't end on it.
    EXPECT_THROW(s.q.AddLink(s.orders, s.customers, 0, 1), EGSCQBException);
    ASSERT_EQ(s.q.LinkCount(), 3);
    EXPECT_EQ(s.q.Link(0)->Hint(), QStringLiteral("'Orders'.'CustomerID' = 'Customers'.'ID'"));

    QStringList removed;
    // The callback gets names and not pointers: both tables first, then the field of each in the
    // same order.
    s.q.OnRemoveLink = [&removed](const QString& t1, const QString& t2, const QString& f1, const QString& f2) {
        removed << t1 + QLatin1Char('.') + f1 + QLatin1Char('-') + t2 + QLatin1Char('.') + f2;
    };
    s.tick(s.orders, "Total");
    s.tick(s.customers, "Name");
    // Orders takes part in three links, one of them to itself, and each is reported once. Its grid
    // row goes too, while the row of Customers stays.
    s.q.RemoveTable(s.orders);
    EXPECT_EQ(removed.size(), 3);
    EXPECT_EQ(s.q.LinkCount(), 0);
    EXPECT_EQ(s.q.Grid.RowCount(), 1);
    EXPECT_EQ(s.q.Grid.Row(0).Column, QStringLiteral("Name"));
}

TEST(GSCQBQueryTest, JoinKindMenuItems)
{
    // Kind 0 is inner, 1 keeps all rows of table 1, 2 those of table 2, and 3 both.
    struct Case {
        int kind;
        bool checked;
        int first;
        int second;
    };
    // The menu item toggles its own check: "checked" is its state before.
    const Case cases[] = {{0, false, 1, 2}, {1, true, 0, 0}, {2, false, 3, 2},
                          {3, true, 2, 1},  {2, true, 0, 0}, {1, false, 1, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(TGSCQBQuery::ToggleAllFromTable1(c.kind, c.checked), c.first) << c.kind;
        EXPECT_EQ(TGSCQBQuery::ToggleAllFromTable2(c.kind, c.checked), c.second) << c.kind;
    }
    // Ticking the first then the second gives the full join; unticking the
    // first then leaves all rows from Table2.
    int kind = TGSCQBQuery::ToggleAllFromTable1(0, false);
    kind = TGSCQBQuery::ToggleAllFromTable2(kind, false);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(TGSCQBQuery::ToggleAllFromTable1(kind, true), 2);
    EXPECT_EQ(TGSCQBQuery::JoinKindOf(true, true), 3);
    EXPECT_EQ(TGSCQBQuery::JoinKindOf(false, true), 2);
}

TEST(GSCQBQueryTest, SortNumbersThroughEverySetter)
{
    TGSCQBQuery q;
    TGSCQBTableData* t = q.AddTable(QStringLiteral("T"), {"a", "b", "c", "d"});
    // Starts at 1 to leave out the star, so fields a to d get rows 0 to 3.
    for (int i = 1; i <= 4; ++i)
        q.SetChecked(t, i, true);
    TGSCQBGridData& g = q.Grid;
    // Each newly sorted row gets the next free number, in the order of the calls.
    g.SetSortType(0, gscqb::Ascending);
    g.SetSortType(1, gscqb::Descending);
    g.SetSortType(2, gscqb::Ascending);
    EXPECT_EQ(sortOrders(g), QStringLiteral("1,2,3,Unsorted"));
    // Row 2 had 3 and asks for 1, which row 0 holds: the two exchange numbers and row 1 keeps its
    // 2.
    g.SetSortOrder(2, QStringLiteral("1")); // swap
    EXPECT_EQ(sortOrders(g), QStringLiteral("3,2,1,Unsorted"));
    // Row 3 was unsorted and so has no number to exchange. Numbers from 2 upwards move up by one,
    // 3 to 4 and 2 to 3, and the row becomes ascending by itself.
    g.SetSortOrder(3, QStringLiteral("2")); // open a gap
    EXPECT_EQ(sortOrders(g), QStringLiteral("4,3,1,2"));
    EXPECT_EQ(g.Row(3).SortType, gscqb::Ascending);
    q.SetChecked(t, 4, false); // unticking closes the gap
    EXPECT_EQ(sortOrders(g), QStringLiteral("3,2,1"));
    // Taking row 1 out of the sort frees 2, so row 0 moves from 3 to 2 and the numbers stay
    // without gaps.
    g.SetSortType(1, gscqb::Unsorted);
    EXPECT_EQ(sortOrders(g), QStringLiteral("2,Unsorted,1"));
    // Type and number go together: setting the number to Unsorted resets the type too.
    g.SetSortOrder(0, gscqb::Unsorted);
    EXPECT_EQ(sortOrders(g), QStringLiteral("Unsorted,Unsorted,1"));
    EXPECT_EQ(g.Row(0).SortType, gscqb::Unsorted);
    // Column 6 is the sort number. An unsorted row is also offered the next number, here 2 with
    // one row sorted; a row that is already sorted can only choose among those in use.
    EXPECT_EQ(g.PickList(0, 6), (QStringList{"2", "1", "Unsorted"}));
    EXPECT_EQ(g.PickList(2, 6), (QStringList{"1", "Unsorted"}));
    EXPECT_EQ(g.SortedCount(), 1);
    // Returns the row that holds the number, not the number: sort number 1 is in row 2.
    EXPECT_EQ(g.FindSortOrder(1), 2);
}

TEST(GSCQBQueryTest, StarRowsGroupByAndOutput)
{
    TGSCQBQuery q;
    TGSCQBTableData* t = q.AddTable(QStringLiteral("T"), {"a"});
    q.SetChecked(t, 0, true);
    q.SetChecked(t, 1, true);
    TGSCQBGridData& g = q.Grid;
    // A star row can't be sorted, so column 5 offers just Unsorted, and column 7, the grouping,
    // just Count.
    EXPECT_EQ(g.PickList(0, 5), QStringList{gscqb::Unsorted});
    EXPECT_EQ(g.PickList(0, 7), QStringList{gscqb::Count});
    // Neither setter has an effect on the star row, whose number stays Unsorted.
    g.SetSortType(0, gscqb::Ascending);
    g.SetSortOrder(0, QStringLiteral("1"));
    EXPECT_EQ(g.Row(0).SortOrder, gscqb::Unsorted);
    g.SetAlias(0, QStringLiteral("n"));
    g.SetGroupBy(1, QStringLiteral("Sum")); // ignored while group-by is off
    EXPECT_EQ(g.Row(1).GroupBy, QString());
    // Switching on fills the grouping of the rows already there: Count for the star, plain
    // grouping for the field. It also drops the alias n of the star. Switching off empties the
    // grouping again.
    g.SetUseGroupBy(true);
    EXPECT_EQ(g.Row(0).GroupBy, gscqb::Count);
    EXPECT_EQ(g.Row(0).Alias, QString());
    EXPECT_EQ(g.Row(1).GroupBy, gscqb::GroupBy);
    g.SetUseGroupBy(false);
    EXPECT_EQ(g.Row(1).GroupBy, QString());
    g.ToggleOutput(1);
    EXPECT_EQ(g.Row(1).Output, QString());
    g.ToggleOutput(1);
    EXPECT_EQ(g.Row(1).Output, gscqb::Show);
    int changes = 0;
    g.OnChange = [&changes] { ++changes; };
    // SelectAll covers the star as well as the fields, which is why ticking everything in a table
    // of one field gives two rows.
    q.SelectAll(t, false);
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_GT(changes, 0);
    q.SelectAll(t, true);
    EXPECT_EQ(g.RowCount(), 2);
}

TEST(GSCQBQueryTest, NamesDelimitedForTheTarget)
{
    TGSCQBQuery q;
    q.Naming.Open = QStringLiteral("\"");
    q.Naming.Close = QStringLiteral("\"");
    // Reserved words match in any letter case: ORDER covers the table Order, and select the field
    // Select.
    q.Naming.ReservedWords = {QStringLiteral("ORDER"), QStringLiteral("select")};
    TGSCQBTableData* t = q.AddTable(QStringLiteral("Order"), {QStringLiteral("Select"), QStringLiteral("my \"x\""),
                                                               QStringLiteral("Größe"), QStringLiteral("plain_1")});
    TGSCQBTableData* s = q.AddTable(QStringLiteral("dbo.Items"), {QStringLiteral("id")});
    for (int i = 1; i <= 4; ++i)
        q.SetChecked(t, i, true);
    q.AddLink(s, t, 4, 1);
    // A delimiter inside a name is doubled. Größe is delimited because of its letters outside
    // ASCII, while plain_1 needs nothing. The alias of dbo.Items is d, taken from the start of the
    // whole name, schema included.
    EXPECT_EQ(text(q), QStringLiteral("SELECT O.\"Select\", O.\"my \"\"x\"\"\", O.\"Größe\", O.plain_1\n"
                                      "FROM \"Order\" O, dbo.Items d\nWHERE d.id=O.plain_1"));
}

TEST(GSCQBQueryTest, ThousandFieldsAndHundredTables)
{
    TGSCQBQuery q;
    QStringList fields;
    for (int i = 0; i < 1000; ++i)
        fields << QStringLiteral("f%1").arg(i);
    TGSCQBTableData* big = q.AddTable(QStringLiteral("Big"), fields);
    q.SelectAll(big, true);
    for (int i = 0; i < 100; ++i)
        q.AddTable(QStringLiteral("Bx%1").arg(i), {QStringLiteral("id")});
    const QStringList lines = q.GetSQL();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("SELECT B.*, B.f0, ")));
    // Big holds B, so Bx0 gets B1 and Bx99 gets B100.
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("Bx99 B100")));
}

TEST(GSCQBQueryTest, TickedEntryWithoutRowIsRefused)
{
    Shop s;
    s.tick(s.customers, "Name");
    // Removing the row directly leaves the field ticked in the table. SetChecked changes both
    // sides together; when they differ, GetSQL throws instead of leaving the column out.
    s.q.Grid.RemoveRow(QStringLiteral("Name"), QStringLiteral("Customers"));
    try {
        s.q.GetSQL();
        FAIL() << "built without a row";
    } catch (const EGSCQBException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can't find row for column \"Name\" in table \"Customers\""));
    }
}

TEST(GSCQBQueryTest, NamingOfATarget)
{
    TBRNDatabaseSettings settings;
    settings.DELIMITERDMLBEGIN = QStringLiteral("[");
    settings.DELIMITERDMLEND = QStringLiteral("]");
    // A DDL delimiter that differs from the DML one, to show that names in a SELECT use the DML
    // pair.
    settings.DELIMITERDDLBEGIN = QStringLiteral("<");
    settings.ReservedWords = {QStringLiteral("KEY")};
    const TGSCQBNaming naming = TGSCQBNaming::FromSettings(settings);
    EXPECT_EQ(naming.Name(QStringLiteral("key")), QStringLiteral("[key]"));
    // Only the closing delimiter is doubled inside a name, as it is the one that would end it
    // early.
    EXPECT_EQ(naming.Name(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
    EXPECT_EQ(naming.Name(QStringLiteral("Plain_2")), QStringLiteral("Plain_2"));
    // A leading digit is enough to need delimiters, though a digit further on, as in Plain_2, is
    // not.
    EXPECT_EQ(naming.Name(QStringLiteral("2nd")), QStringLiteral("[2nd]"));
    // TableName splits at the dot and treats each part by itself; delimiting the whole would make
    // one name with a dot in it.
    EXPECT_EQ(naming.TableName(QStringLiteral("dbo.my table")), QStringLiteral("dbo.[my table]"));
    // With no delimiters set, even a name with a blank is passed on unchanged.
    EXPECT_EQ(TGSCQBNaming().Name(QStringLiteral("my table")), QStringLiteral("my table"));
}
