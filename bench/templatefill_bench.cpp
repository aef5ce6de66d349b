// Growth of the template filler's time with the size of what it fills: a
// table comment of n times "%tablename% " (placeholders in a value are never
// read again), a table of n columns, and a view whose code holds n
// placeholders and braces. Each case runs at sizes s, 10 s and 100 s; the
// growth should stay near 10x and 100x (aims: <= 12x and <= 120x).
// The default base keeps even the smallest texts above the allocator's
// threshold for mapped blocks (about 128 kB): below it a text is copied
// without page faults and the growth from there looks worse than it is.
//
//   templatefill_bench [base size, default 12000]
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

// Fills size 0 (1x), 1 (10x) and 2 (100x) and prints the growth.
void bench_Report(const char* name, const std::function<void(int)>& fill)
{
    const double t1 = bench_Time([&] { fill(0); });
    const double t10 = bench_Time([&] { fill(1); });
    const double t100 = bench_Time([&] { fill(2); });
    const double g10 = t10 / std::max(t1, 1.0);
    const double g100 = t100 / std::max(t1, 1.0);
    std::printf("%-36s %10.0f us %10.0f us %12.0f us   x10: %6.1f (aim <= 12)  x100: %7.1f (aim <= 120)  %s\n", name,
                t1, t10, t100, g10, g100, g10 <= 12 && g100 <= 120 ? "ok" : "OVER");
}

// One object per size, built outside the timing; only the fill counts.
template <typename T>
void bench_Case(const char* name, int base, const std::function<T*(TBRNDataDictionary&, int)>& make,
                const std::function<void(TBRNTemplateFiller&, T*)>& fill)
{
    TBRNDataDictionary dictionaries[3];
    T* objects[3];
    for (int i = 0; i < 3; ++i) {
        dictionaries[i].SetDBID(QStringLiteral("postgresql15"));
        objects[i] = make(dictionaries[i], i == 0 ? base : i == 1 ? base * 10 : base * 100);
    }
    bench_Report(name, [&](int which) {
        TBRNTemplateFiller filler;
        filler.DatabaseSettings = dictionaries[which].DatabaseSettings.get();
        fill(filler, objects[which]);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int base = argc > 1 ? std::max(1, atoi(argv[1])) : 12000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();

    std::printf("template filler growth, base size %d (times: best of 3)\n", base);
    std::printf("%-34s %13s %13s %15s\n", "case", "1x", "10x", "100x");

    bench_Case<TBRNEntity>(
        "comment of n \"%tablename% \"", base,
        [](TBRNDataDictionary& dd, int n) {
            auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
            table->SetName(QStringLiteral("t"));
            table->Comment = QStringLiteral("%tablename% ").repeated(n);
            return table;
        },
        [](TBRNTemplateFiller& filler, TBRNEntity* table) {
            filler.FillTableTemplate(table, filler.DatabaseSettings->SQLAddTableComment);
        });
    bench_Case<TBRNEntity>(
        "create table of n/10 columns", base / 10,
        [](TBRNDataDictionary& dd, int n) {
            auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
            table->SetName(QStringLiteral("wide"));
            for (int i = 0; i < n; ++i) {
                TBRNAttribute* column = table->AddAttribute(false);
                column->SetName(QStringLiteral("c%1").arg(i));
                column->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("integer"));
            }
            return table;
        },
        [](TBRNTemplateFiller& filler, TBRNEntity* table) {
            filler.FillTableTemplate(table, filler.DatabaseSettings->SQLCreateTable);
        });
    bench_Case<TBRNView>(
        "view code of n placeholders, braces", base,
        [](TBRNDataDictionary& dd, int n) {
            auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
            view->SetName(QStringLiteral("v"));
            view->Code = QStringLiteral("SELECT '{%viewname%}' ").repeated(n);
            return view;
        },
        [](TBRNTemplateFiller& filler, TBRNView* view) {
            filler.FillViewTemplate(view, filler.DatabaseSettings->SQLCreateView);
        });
    SetAppFolder(QString());
    return 0;
}
