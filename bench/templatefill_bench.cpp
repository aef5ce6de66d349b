// Growth of the template filler's time with the size of what it fills: a
// table comment of n times "%tablename% " (placeholders in a value are never
// read again), a table of n columns, and a view whose code holds n
// placeholders and braces. Each case runs at sizes s, 10 s and 100 s; the
// growth should stay near 10x and 100x (aims: <= 12x and <= 120x).
//
//   templatefill_bench [base size]
#include "dbms/BRNTemplateFiller.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zView.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Best of three runs, in microseconds.
double bench_Time(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0);
    }
    return best;
}

void bench_Report(const char* name, int base, const std::function<void(int)>& fill)
{
    const double t1 = bench_Time([&] { fill(base); });
    const double t10 = bench_Time([&] { fill(base * 10); });
    const double t100 = bench_Time([&] { fill(base * 100); });
    const double g10 = t10 / std::max(t1, 1.0);
    const double g100 = t100 / std::max(t1, 1.0);
    std::printf("%-34s %10.0f us %10.0f us %12.0f us   x10: %6.1f (aim <= 12)  x100: %7.1f (aim <= 120)  %s\n", name,
                t1, t10, t100, g10, g100, g10 <= 12 && g100 <= 120 ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int base = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();

    std::printf("template filler growth, base size %d (times: best of 3)\n", base);
    std::printf("%-34s %13s %13s %15s\n", "case", "1x", "10x", "100x");

    {
        // The objects are built outside the timing: only the fill counts.
        auto makeTable = [](TBRNDataDictionary& dd, int n) {
            dd.SetDBID(QStringLiteral("postgresql15"));
            auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
            table->SetName(QStringLiteral("t"));
            table->Comment = QStringLiteral("%tablename% ").repeated(n);
            return table;
        };
        TBRNDataDictionary d1, d10, d100;
        TBRNEntity* tables[] = {makeTable(d1, base), makeTable(d10, base * 10), makeTable(d100, base * 100)};
        bench_Report("comment of n \"%tablename% \"", base, [&](int n) {
            TBRNEntity* table = tables[n == base ? 0 : n == base * 10 ? 1 : 2];
            TBRNTemplateFiller filler;
            filler.DatabaseSettings = table->GetDatabaseSettings();
            filler.FillTableTemplate(table, filler.DatabaseSettings->SQLAddTableComment);
        });
    }

    // The table is built outside the timing: only the fill counts.
    {
        auto makeTable = [](TBRNDataDictionary& dd, int n) {
            dd.SetDBID(QStringLiteral("postgresql15"));
            auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
            table->SetName(QStringLiteral("wide"));
            for (int i = 0; i < n; ++i) {
                TBRNAttribute* column = table->AddAttribute(false);
                column->SetName(QStringLiteral("c%1").arg(i));
                column->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("integer"));
            }
            return table;
        };
        TBRNDataDictionary d1, d10, d100;
        TBRNEntity* tables[] = {makeTable(d1, base / 10), makeTable(d10, base), makeTable(d100, base * 10)};
        auto fill = [&](int which) {
            TBRNEntity* table = tables[which];
            TBRNTemplateFiller filler;
            filler.DatabaseSettings = table->GetDatabaseSettings();
            filler.FillTableTemplate(table, filler.DatabaseSettings->SQLCreateTable);
        };
        const double t1 = bench_Time([&] { fill(0); });
        const double t10 = bench_Time([&] { fill(1); });
        const double t100 = bench_Time([&] { fill(2); });
        const double g10 = t10 / std::max(t1, 1.0);
        const double g100 = t100 / std::max(t1, 1.0);
        std::printf("%-34s %10.0f us %10.0f us %12.0f us   x10: %6.1f (aim <= 12)  x100: %7.1f (aim <= 120)  %s\n",
                    "create table of n/10 columns", t1, t10, t100, g10, g100,
                    g10 <= 12 && g100 <= 120 ? "ok" : "OVER");
    }

    {
        auto makeView = [](TBRNDataDictionary& dd, int n) {
            dd.SetDBID(QStringLiteral("postgresql15"));
            auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
            view->SetName(QStringLiteral("v"));
            view->Code = QStringLiteral("SELECT '{%viewname%}' ").repeated(n);
            return view;
        };
        TBRNDataDictionary d1, d10, d100;
        TBRNView* views[] = {makeView(d1, base), makeView(d10, base * 10), makeView(d100, base * 100)};
        bench_Report("view code of n placeholders, braces", base, [&](int n) {
            TBRNView* view = views[n == base ? 0 : n == base * 10 ? 1 : 2];
            TBRNTemplateFiller filler;
            filler.DatabaseSettings = view->GetDatabaseSettings();
            filler.FillViewTemplate(view, filler.DatabaseSettings->SQLCreateView);
        });
    }
    SetAppFolder(QString());
    return 0;
}
