// The SELECT text of the query builder, rebuilt after every change: 50
// tables of 10 ticked fields each (500) joined by 49 links, once with inner
// links only and once with every link outer (the join chain). Aim: <= 5 ms.
//
//   querybuilder_bench [tables, default 50]
#include "querybuilder/core/GSCQBQuery.h"
#include "BenchFigures.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    TGSCQBQuery q;
    q.Naming.Open = QStringLiteral("\"");
    q.Naming.Close = QStringLiteral("\"");
    q.Naming.ReservedWords = {QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("SELECT")};
    QStringList fields;
    for (int f = 0; f < 10; ++f)
        fields << QStringLiteral("Field_%1").arg(f);
    TGSCQBTableData* previous = nullptr;
    for (int t = 0; t < tables; ++t) {
        TGSCQBTableData* table = q.AddTable(QStringLiteral("Table_%1").arg(t), fields);
        for (int f = 1; f <= 10; ++f)
            q.SetChecked(table, f, true);
        if (previous)
            q.AddLink(table, previous, 1, 2);
        previous = table;
    }
    for (int r = 0; r < q.Grid.RowCount(); r += 25)
        q.Grid.SetSortType(r, gscqb::Ascending);
    int lines = 0;
    bool met = BenchReport(QStringLiteral("GetSQL, %1 tables, %2 ticked fields, %3 inner links")
                               .arg(tables).arg(tables * 10).arg(q.LinkCount()).toUtf8().constData(),
                           BenchBestMs([&] { lines += int(q.GetSQL().size()); }, 20), 5);
    for (int l = 0; l < q.LinkCount(); ++l)
        q.SetJoinKind(q.Link(l), 1 + l % 3);
    met = BenchReport(QStringLiteral("GetSQL, %1 tables, %2 ticked fields, %3 outer links")
                          .arg(tables).arg(tables * 10).arg(q.LinkCount()).toUtf8().constData(),
                      BenchBestMs([&] { lines += int(q.GetSQL().size()); }, 20), 5) && met;
    return lines > 0 && met ? 0 : 1;
}
