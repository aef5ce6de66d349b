// Growth of the template filler's time with the size of what it fills: a
// table comment of n times "%tablename% " (placeholders in a value are never
// read again), a table of n columns, and a view whose code holds n
// placeholders and braces. Each case runs at sizes s, 10 s and 100 s; the
// growth should stay near 10x and 100x (aims: <= 12x and <= 120x).
// Beneath each case, what the memory itself adds at the largest size: a
// 100x text no longer fits the processor's caches, and blocks above the
// allocator's limit for reusing freed blocks (about 32 MB) come in fresh
// pages, a page fault each, every time. A plain copy of the same output
// shows it: when the fill's cost per MB of output grows from 1x to 100x no
// more than the copy's, the growth beyond 100x is the memory's own.
//
//   templatefill_bench [base size, default 12000] [part of a case's name: that case only]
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

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The best of five runs: its time in microseconds and its page faults.
struct bench_Figure {
    double us = 1e300;
    long faults = 0;
};

long bench_PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

bench_Figure bench_Time(const std::function<void()>& run)
{
    bench_Figure best;
    for (int i = 0; i < 5; ++i) {
        const long faults = bench_PageFaults();
        QElapsedTimer timer;
        timer.start();
        run();
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        if (us < best.us)
            best = bench_Figure{us, bench_PageFaults() - faults};
    }
    return best;
}

volatile qsizetype bench_sink = 0;

// The time of one page fault in microseconds: fresh pages of the system,
// each written once (the best of three). The machine's load changes it: it
// is taken beside each fill.
double bench_PageFaultCost()
{
    const size_t size = size_t(64) << 20;
    double best = 1e300;
    for (int k = 0; k < 3; ++k) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return 0.0;
        const long faults = bench_PageFaults();
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < size; i += 4096)
            static_cast<volatile char*>(block)[i] = 1;
        const double us = double(timer.nsecsElapsed()) / 1000.0;
        const long count = bench_PageFaults() - faults;
        munmap(block, size);
        if (count > 0)
            best = std::min(best, us / double(count));
    }
    return best < 1e300 ? best : 0.0;
}

// Fills size 0 (1x), 1 (10x) and 2 (100x) and prints the growth; beneath
// it a plain copy of each output, the page faults of each fill and the cost
// per MB of output of the fill and of the copy.
void bench_Report(const char* name, const std::function<QString(int)>& fill)
{
    // Smallest first: a larger size run before would leave the allocator
    // reusing freed blocks for the smaller ones.
    QString outputs[3];
    bench_Figure t[3];
    bench_Figure c[3];
    double perFault[3];
    for (int i = 0; i < 3; ++i) {
        t[i] = bench_Time([&] { bench_sink = bench_sink + fill(i).size(); });
        outputs[i] = fill(i);
        perFault[i] = bench_PageFaultCost();
        c[i] = bench_Time([&] {
            const QString copy(outputs[i].constData(), outputs[i].size());
            bench_sink = bench_sink + copy.size();
        });
    }
    auto growth = [](const bench_Figure* f, int i) { return f[i].us / std::max(f[0].us, 1.0); };
    std::printf("%-36s %10.0f us %10.0f us %12.0f us   x10: %6.1f (aim <= 12)  x100: %7.1f (aim <= 120)  %s\n", name,
                t[0].us, t[1].us, t[2].us, growth(t, 1), growth(t, 2),
                growth(t, 1) <= 12 && growth(t, 2) <= 120 ? "ok" : "OVER");
    double mb[3];
    for (int i = 0; i < 3; ++i)
        mb[i] = std::max(outputs[i].size() * 2.0 / 1e6, 1e-6);
    std::printf("%-36s %10.0f us %10.0f us %12.0f us   (output %.2f, %.1f, %.1f MB)\n", "  plain copy of the output",
                c[0].us, c[1].us, c[2].us, mb[0], mb[1], mb[2]);
    std::printf("%-36s %13ld %13ld %15ld   (one page fault: %.1f, %.1f, %.1f us)\n", "  page faults of the fill",
                t[0].faults, t[1].faults, t[2].faults, perFault[0], perFault[1], perFault[2]);
    // Linear work costs the same per MB at every size; what the memory adds
    // (caches, page faults) shows in the plain copy's cost per MB.
    const double fill1 = t[0].us / mb[0];
    const double fill100 = t[2].us / mb[2];
    const double copy1 = c[0].us / mb[0];
    const double copy100 = c[2].us / mb[2];
    std::printf("%-36s %10.0f us %10.0f us %12.0f us   grows x%.1f from 1x to 100x; a plain copy's: %.0f, %.0f, %.0f us, "
                "x%.1f\n",
                "  fill per MB of output", fill1, t[1].us / mb[1], fill100, fill100 / std::max(fill1, 1e-9), copy1,
                c[1].us / mb[1], copy100, copy100 / std::max(copy1, 1e-9));
}

const char* bench_only = nullptr;

// One object per size, built outside the timing; only the fill counts.
template <typename T>
void bench_Case(const char* name, int base, const std::function<T*(TBRNDataDictionary&, int)>& make,
                const std::function<QString(TBRNTemplateFiller&, T*)>& fill)
{
    if (bench_only && !QByteArray(name).contains(bench_only))
        return;
    TBRNDataDictionary dictionaries[3];
    T* objects[3];
    for (int i = 0; i < 3; ++i) {
        dictionaries[i].SetDBID(QStringLiteral("postgresql15"));
        objects[i] = make(dictionaries[i], i == 0 ? base : i == 1 ? base * 10 : base * 100);
    }
    bench_Report(name, [&](int which) {
        TBRNTemplateFiller filler;
        filler.DatabaseSettings = dictionaries[which].DatabaseSettings.get();
        return fill(filler, objects[which]);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int base = argc > 1 ? std::max(1, atoi(argv[1])) : 12000;
    bench_only = argc > 2 ? argv[2] : nullptr;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    RegisterDictionaryObjectClasses();

    std::printf("template filler growth, base size %d (times: best of 5)\n", base);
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
            return filler.FillTableTemplate(table, filler.DatabaseSettings->SQLAddTableComment);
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
            return filler.FillTableTemplate(table, filler.DatabaseSettings->SQLCreateTable);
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
            return filler.FillViewTemplate(view, filler.DatabaseSettings->SQLCreateView);
        });
    SetAppFolder(QString());
    return 0;
}
