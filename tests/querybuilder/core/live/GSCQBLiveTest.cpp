// The SELECT text of the query builder runs on every server: a three-table
// schema is made, queries of every kind are built and executed, and their
// row counts are checked. MariaDB has no full outer join: that refusal is
// the one expected failure.
#include "drivers/qtpack/QtPackConnection.h"
#include "querybuilder/core/GSCQBQuery.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An unset variable gives an empty string, so the isEmpty checks in the tests treat unset and
// empty alike.
QString qblive_Env(const char* name) { return qEnvironmentVariable(name); }

void qblive_Exec(TQtPackConnection& conn, const QString& sql)
{
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{sql};
    ds.ExecSQL();
}

// Counts by stepping through the result to its end, so each row is really fetched and an error
// that a server reports only while reading still shows up.
int qblive_Rows(TQtPackConnection& conn, const QStringList& lines)
{
    TQtPackDataSet ds(&conn);
    ds.SQL = lines;
    ds.Open();
    int rows = 0;
    while (!ds.Eof()) {
        ++rows;
        ds.Next();
    }
    ds.Close();
    return rows;
}

// Customers (id, name, "Select"), orders (id, cust_id, total) and items
// (id, ord_id, qty): customer 3 has no order, order 13 no customer and no
// item, item 104 no order.
struct Schema {
    QString cust;
    QString ord;
    QString item;
    TGSCQBNaming naming;
    explicit Schema(const QString& open, const QString& close)
    {
        // One random number from 0 to 999999 is shared by the three names, which makes a clash
        // with tables of another run on the same server unlikely.
        const QString suffix = QString::number(QRandomGenerator::global()->bounded(1000000));
        cust = QStringLiteral("cust_") + suffix;
        ord = QStringLiteral("ord_") + suffix;
        item = QStringLiteral("item_") + suffix;
        naming.Open = open;
        naming.Close = close;
        // The third column of customers is named Select so that it needs delimiters. The same
        // naming serves CREATE TABLE and the built query, and both must spell the column alike on
        // servers where delimited names are case-sensitive.
        naming.ReservedWords = {QStringLiteral("select")};
    }
    void create(TQtPackConnection& conn) const
    {
        const QString sel = naming.Name(QStringLiteral("Select"));
        // No foreign keys are declared; order 13 and item 104 point at rows that don't exist, and
        // a server would refuse them otherwise.
        qblive_Exec(conn, QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(30), %2 "
                                         "VARCHAR(10))").arg(cust, sel));
        qblive_Exec(conn, QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, cust_id INTEGER, total "
                                         "INTEGER)").arg(ord));
        qblive_Exec(conn, QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, ord_id INTEGER, qty "
                                         "INTEGER)").arg(item));
        const char* custRows[] = {"1, 'Ann', 'a'", "2, 'Bob', 'b'", "3, 'Cy', 'c'"};
        for (const char* r : custRows)
            qblive_Exec(conn, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(cust, QString::fromUtf8(r)));
        const char* ordRows[] = {"10, 1, 5", "11, 1, 7", "12, 2, 20", "13, 9, 1"};
        for (const char* r : ordRows)
            qblive_Exec(conn, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(ord, QString::fromUtf8(r)));
        const char* itemRows[] = {"100, 10, 1", "101, 10, 2", "102, 11, 3", "103, 12, 4", "104, 99, 5"};
        for (const char* r : itemRows)
            qblive_Exec(conn, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(item, QString::fromUtf8(r)));
    }
    void drop(TQtPackConnection& conn) const
    {
        for (const QString& t : {item, ord, cust})
            qblive_Exec(conn, QStringLiteral("DROP TABLE ") + t);
    }
};

// A new query over the three tables of a Schema, made for one case. The pointers refer to tables
// inside q, and after twoTables the pointer i must not be used any more.
struct Built {
    TGSCQBQuery q;
    TGSCQBTableData* c = nullptr;
    TGSCQBTableData* o = nullptr;
    TGSCQBTableData* i = nullptr;
    explicit Built(const Schema& s)
    {
        q.Naming = s.naming;
        c = q.AddTable(s.cust, {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("Select")});
        o = q.AddTable(s.ord, {QStringLiteral("id"), QStringLiteral("cust_id"), QStringLiteral("total")});
        i = q.AddTable(s.item, {QStringLiteral("id"), QStringLiteral("ord_id"), QStringLiteral("qty")});
    }
    int f(TGSCQBTableData* t, const char* name) const { return int(t->Fields.indexOf(QString::fromUtf8(name))); }
    void tick(TGSCQBTableData* t, const char* name) { q.SetChecked(t, f(t, name), true); }
    int row(TGSCQBTableData* t, const char* name) const { return q.Grid.FindRow(QString::fromUtf8(name), t->TableName); }
    // orders.cust_id -> customers.id, and items.ord_id -> orders.id.
    TGSCQBLinkData* linkOC(int kind = 0, int op = 0)
    {
        TGSCQBLinkData* l = q.AddLink(o, c, f(c, "id"), f(o, "cust_id"));
        q.SetJoinKind(l, kind);
        q.SetJoinOperator(l, op);
        return l;
    }
    // Items is table 1 here, so kind 2 keeps all orders, including those without an item.
    TGSCQBLinkData* linkIO(int kind = 0)
    {
        TGSCQBLinkData* l = q.AddLink(i, o, f(o, "id"), f(i, "ord_id"));
        q.SetJoinKind(l, kind);
        return l;
    }
    // Drops the items table, for the two-table cases.
    void twoTables() { q.RemoveTable(i); }
};

// One query and the number of rows it must return. The setup runs later, on a Built of its own;
// fullJoin marks a case that a server without that join has to refuse.
struct Case {
    const char* what;
    std::function<void(Built&)> setup;
    int rows;
    bool fullJoin = false;
};

std::vector<Case> qblive_Cases()
{
    std::vector<Case> cases;
    // Inner links with each operator: pairs of (order, customer).
    const int opRows[] = {3, 5, 4, 8, 7, 9};
    for (int op = 0; op < 6; ++op)
        cases.push_back({"inner link with an operator",
                         [op](Built& b) {
                             b.twoTables();
                             b.linkOC(0, op);
                             b.tick(b.c, "name");
                             b.tick(b.o, "total");
                         },
                         opRows[op]});
    cases.push_back({"all rows from table 1 (orders)",
                     [](Built& b) {
                         b.twoTables();
                         // Three orders find their customer, and order 13 stays with an empty
                         // name: 3 + 1 = 4.
                         b.linkOC(1);
                         b.tick(b.c, "name");
                         b.tick(b.o, "total");
                     },
                     4});
    cases.push_back({"all rows from table 2 (customers)",
                     [](Built& b) {
                         b.twoTables();
                         // The same three matches, plus customer 3 without an order: 4 again, but
                         // with a different extra row.
                         b.linkOC(2);
                         b.tick(b.c, "*");
                         b.tick(b.o, "total");
                     },
                     4});
    cases.push_back({"all rows from both",
                     [](Built& b) {
                         b.twoTables();
                         // Three matches, order 13 and customer 3 make 5. The link keeps the
                         // default "=", which matters on PostgreSQL: it runs a full join only on
                         // conditions it can merge or hash.
                         b.linkOC(3);
                         b.tick(b.c, "name");
                         b.tick(b.o, "total");
                     },
                     5, true});
    cases.push_back({"two outer links in a chain",
                     [](Built& b) {
                         b.linkOC(2);
                         // Order 10 has two items, orders 11 and 12 one each, and customer 3 gives
                         // one row with neither: 2 + 1 + 1 + 1 = 5.
                         b.linkIO(2);
                         b.tick(b.c, "name");
                         b.tick(b.i, "qty");
                     },
                     // every customer, each order of them, each item of those
                     5});
    cases.push_back({"an outer link beside an unlinked table",
                     [](Built& b) {
                         // The customers and their orders give 4 rows, and each is combined with
                         // all 5 items.
                         b.linkOC(2);
                         b.tick(b.c, "name");
                         b.tick(b.i, "qty");
                     },
                     4 * 5});
    cases.push_back({"group-by with every aggregate, aliases, sort and criteria",
                     [](Built& b) {
                         b.linkOC();
                         b.linkIO();
                         b.tick(b.c, "name");
                         b.tick(b.c, "Select");
                         b.tick(b.o, "total");
                         b.tick(b.i, "qty");
                         b.tick(b.i, "id");
                         b.tick(b.i, "ord_id");
                         b.tick(b.i, "*");
                         TGSCQBGridData& g = b.q.Grid;
                         // Comes before the aggregates and before the alias of the star, since
                         // SetGroupBy does nothing while group-by is off and switching it on
                         // empties that alias.
                         g.SetUseGroupBy(true);
                         g.SetGroupBy(b.row(b.o, "total"), QStringLiteral("Sum"));
                         g.SetGroupBy(b.row(b.i, "qty"), QStringLiteral("Avg"));
                         g.SetGroupBy(b.row(b.i, "id"), QStringLiteral("Min"));
                         g.SetGroupBy(b.row(b.i, "ord_id"), QStringLiteral("Max"));
                         g.SetAlias(b.row(b.o, "total"), QStringLiteral("s_total"));
                         g.SetAlias(b.row(b.c, "name"), QStringLiteral("who"));
                         g.SetAlias(b.row(b.i, "*"), QStringLiteral("n"));
                         // Tests the sum, not the single totals: order 10 has 5 and still counts
                         // towards the 17 of its customer. Both sums pass 10, so both groups
                         // remain.
                         g.SetCriteria(b.row(b.o, "total"), QStringLiteral("> 10"));
                         g.SetCriteria(b.row(b.c, "name"), QStringLiteral("<> 'Cy'"));
                         g.SetSortType(b.row(b.c, "name"), gscqb::Descending);
                         g.SetSortType(b.row(b.o, "total"), gscqb::Ascending);
                     },
                     // Ann: totals 5+5+7 = 17; Bob: 20.
                     2});
    cases.push_back({"aliases, a hidden sorted column and criteria without group-by",
                     [](Built& b) {
                         b.twoTables();
                         b.linkOC();
                         b.tick(b.c, "name");
                         b.tick(b.o, "total");
                         TGSCQBGridData& g = b.q.Grid;
                         g.SetAlias(b.row(b.o, "total"), QStringLiteral("t"));
                         // Orders 11 with 7 and 12 with 20 pass. Order 10 has only 5, and order 13
                         // has no customer, so the inner link drops it anyway.
                         g.SetCriteria(b.row(b.o, "total"), QStringLiteral(">= 7"));
                         g.SetSortType(b.row(b.o, "total"), gscqb::Descending);
                         g.SetAlias(b.row(b.c, "name"), QStringLiteral("nm"));
                         g.SetSortType(b.row(b.c, "name"), gscqb::Ascending);
                         // Hiding the name takes its alias nm out of the select list, yet the sort
                         // on it stays, so the server has to accept an ORDER BY on a column that
                         // isn't selected.
                         g.ToggleOutput(b.row(b.c, "name"));
                     },
                     2});
    return cases;
}

// Common path of the server tests: create the tables, build and run each case, drop the tables.
// The connection must be open already, and the delimiters in the schema must be those of its
// server. Failures inside the loop are recorded without leaving it, so that the remaining cases
// still run and the drop is reached.
void qblive_Run(TQtPackConnection& conn, const Schema& schema, bool refusesFullJoin)
{
    schema.create(conn);
    for (const Case& c : qblive_Cases()) {
        Built b(schema);
        c.setup(b);
        const QStringList lines = b.q.GetSQL();
        // Adds the case name and the built text to each failure reported in this round of the
        // loop.
        SCOPED_TRACE(std::string(c.what) + "\n" + lines.join(QLatin1Char('\n')).toStdString());
        if (c.fullJoin && refusesFullJoin) {
            // MariaDB has no FULL OUTER JOIN.
            EXPECT_THROW(qblive_Rows(conn, lines), EDBError);
            continue;
        }
        try {
            // A server error is turned into a failure of this case alone; left uncaught, it would
            // skip the other cases and the drop.
            EXPECT_EQ(qblive_Rows(conn, lines), c.rows);
        } catch (const EDBError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    schema.drop(conn);
}

} // namespace

TEST(GSCQBLiveTest, PostgreSQL)
{
    if (qblive_Env("TARVIK_PG_HOST").isEmpty())
        TARVIK_LIVE_SKIP() << "no PostgreSQL server (TARVIK_PG_* unset)";
    TQtPackConnection conn(QStringLiteral("QPSQL"));
    conn.HostName = qblive_Env("TARVIK_PG_HOST");
    conn.Port = qblive_Env("TARVIK_PG_PORT").toInt();
    conn.UserName = qblive_Env("TARVIK_PG_USER");
    conn.Password = qblive_Env("TARVIK_PG_PASSWORD");
    // The database postgres normally exists on each server, so none has to be created; the tables
    // are made there and dropped at the end.
    conn.DatabaseName = QStringLiteral("postgres");
    conn.Open();
    qblive_Run(conn, Schema(QStringLiteral("\""), QStringLiteral("\"")), false);
}

TEST(GSCQBLiveTest, MariaDB)
{
    if (qblive_Env("TARVIK_MYSQL_HOST").isEmpty())
        TARVIK_LIVE_SKIP() << "no MariaDB server (TARVIK_MYSQL_* unset)";
    TQtPackConnection conn(QStringLiteral("QMYSQL"));
    conn.HostName = qblive_Env("TARVIK_MYSQL_HOST");
    conn.Port = qblive_Env("TARVIK_MYSQL_PORT").toInt();
    conn.UserName = qblive_Env("TARVIK_MYSQL_USER");
    conn.Password = qblive_Env("TARVIK_MYSQL_PASSWORD");
    // Opened without a database name first, since the database may not exist yet. Once it is
    // created, the connection is closed and opened again with the name set, so that the tables
    // land there.
    conn.Open();
    qblive_Exec(conn, QStringLiteral("CREATE DATABASE IF NOT EXISTS tarvik_querybuilder"));
    conn.Close();
    conn.DatabaseName = QStringLiteral("tarvik_querybuilder");
    conn.Open();
    // MariaDB delimits names with backticks by default; double quotes would mark a string. The
    // last argument makes the full join case expect an error.
    qblive_Run(conn, Schema(QStringLiteral("`"), QStringLiteral("`")), true);
}

TEST(GSCQBLiveTest, SQLite)
{
    // Declared before the connection and so destroyed after it: the directory stays as long as the
    // connection may use the file in it.
    testsupport::TempDir dir;
    TQtPackConnection conn(QStringLiteral("QSQLITE"));
    conn.DatabaseName = dir.file(QStringLiteral("qb.db"));
    conn.Open();
    // Nothing is skipped here, so the SQLite behind the driver must know RIGHT and FULL OUTER
    // JOIN.
    qblive_Run(conn, Schema(QStringLiteral("\""), QStringLiteral("\"")), false);
}

TEST(GSCQBLiveTest, Firebird)
{
    if (qblive_Env("TARVIK_FB_DIR").isEmpty())
        TARVIK_LIVE_SKIP() << "no Firebird engine (TARVIK_FB_* unset)";
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("qb.fdb"));
    // The database file is made by a script for the command line tool, as the connection below
    // opens a file that must exist. The script and the connection use the same user and password.
    testsupport::writeBytes(dir.file(QStringLiteral("create.sql")),
                            QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n")
                                .arg(file, qblive_Env("TARVIK_FB_USER"), qblive_Env("TARVIK_FB_PASSWORD"))
                                .toUtf8());
    // Waits for the tool to end. A tool that can't be started gives a negative result and not 0,
    // so the test also stops here when isql-fb isn't installed.
    ASSERT_EQ(QProcess::execute(QStringLiteral("isql-fb"),
                                {QStringLiteral("-q"), QStringLiteral("-i"), dir.file(QStringLiteral("create.sql"))}),
              0);
    TQtPackConnection conn(QStringLiteral("QIBASE"));
    conn.DatabaseName = file;
    conn.UserName = qblive_Env("TARVIK_FB_USER");
    conn.Password = qblive_Env("TARVIK_FB_PASSWORD");
    conn.Open();
    qblive_Run(conn, Schema(QStringLiteral("\""), QStringLiteral("\"")), false);
}
