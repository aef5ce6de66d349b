// How the readers and the template filler grow with their input: each case
// runs at a base size, 10x and 100x, and prints the times and the growth
// beside the aim (at most 12x and 120x: linear, with room for noise).
//
// Every size is read once untimed before it is timed, and the allocator keeps
// the memory given back to it (no trimming, no separate mappings): a large
// run then works in memory already touched, as a small one does. On a
// virtual machine the first touch of a fresh page can cost some 20 us, a
// hundred times the work of filling it, and only the large runs would pay
// it. That first, cold run is printed too ("cold 100x"), with the page faults
// of a timed 100x run.
//
// Times are the processor time of the reading thread: on a shared, loaded
// machine the wall clock mostly measures the wait for a processor. Before
// every timed run the processor caches are filled with other data, so a
// small input is not read from the caches where its last run left it while
// a large one comes from memory: every size starts from memory.
//
//   input_growth_bench [base [case]]   (base units per case, default 20000;
//                                       only the cases whose name holds "case")
#include "dbms/BRNTemplateFiller.h"
#include "dbms/DbmsStartup.h"
#include "foundation/FileUtils.h"
#include "foundation/IniFile.h"
#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLConversionRules.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

namespace {

QTemporaryDir* bench_Folder = nullptr;

QString bench_Write(const QString& name, const QString& text)
{
    const QString path = bench_Folder->filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toLatin1());
    return path;
}

double bench_Seconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long bench_MinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct BenchTiming {
    double Cold = 0;   // the first run, in seconds
    double Best = 1e9; // the best of the timed runs after it
    long Faults = 0;   // page faults of the last timed run
};

// Fills the processor caches with other data (untimed).
void bench_EvictCaches()
{
    static std::vector<char> other(size_t(64) << 20);
    static char round = 0;
    ++round;
    for (size_t i = 0; i < other.size(); i += 64)
        other[i] = char(other[i] + round);
}

// `make` builds the input of n units (untimed), `run` reads it: once cold,
// then the best of up to three timed runs.
BenchTiming bench_Time(const std::function<void(qsizetype)>& make, const std::function<void()>& run, qsizetype n)
{
    make(n);
    BenchTiming timing;
    bench_EvictCaches();
    double start = bench_Seconds();
    run();
    timing.Cold = bench_Seconds() - start;
    for (int i = 0; i < 3; ++i) {
        bench_EvictCaches();
        const long faults = bench_MinorFaults();
        start = bench_Seconds();
        run();
        timing.Best = std::min(timing.Best, bench_Seconds() - start);
        timing.Faults = bench_MinorFaults() - faults;
        if (timing.Best > 2.0)
            break;
    }
    return timing;
}

// Only the cases whose name holds this text run (all when empty).
QString bench_Only;

bool bench_Case(const char* name, qsizetype base, const std::function<void(qsizetype)>& make,
                const std::function<void()>& run)
{
    if (!QString::fromLatin1(name).contains(bench_Only))
        return true;
    const BenchTiming t1 = bench_Time(make, run, base);
    const BenchTiming t10 = bench_Time(make, run, base * 10);
    const BenchTiming t100 = bench_Time(make, run, base * 100);
    const double g10 = t10.Best / std::max(t1.Best, 1e-6);
    const double g100 = t100.Best / std::max(t1.Best, 1e-6);
    const bool ok = g10 <= 12.0 && g100 <= 120.0;
    std::printf("%-44s %9.4f s %9.4f s %9.4f s   x%6.1f (aim <= 12)  x%7.1f (aim <= 120)  %-8s"
                "  cold 100x %7.3f s (x%6.1f of cold 1x), %ld page faults\n",
                name, t1.Best, t10.Best, t100.Best, g10, g100, ok ? "ok" : "TOO SLOW", t100.Cold,
                t100.Cold / std::max(t1.Cold, 1e-6), t100.Faults);
    std::fflush(stdout);
    return ok;
}

QString bench_ModelWithComment(const QString& comment, const QString& name = QStringLiteral("t"))
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(name);
    table->Comment = comment;
    return dd.SaveToText();
}

} // namespace

int main(int argc, char** argv)
{
    // Memory given back stays with the process (see the head of this file).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    QCoreApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeDbms();
    QTemporaryDir folder;
    bench_Folder = &folder;
    const qsizetype base = argc > 1 ? QString::fromLocal8Bit(argv[1]).toLongLong() : 20000;
    bench_Only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    std::printf("%-44s %11s %11s %11s\n", "case (base units)", "1x", "10x", "100x");
    bool ok = true;

    QString text;
    QString path;
    ok &= bench_Case("model text: comment of quotes", base,
                     [&](qsizetype n) { text = bench_ModelWithComment(QString(n, QLatin1Char('"'))); },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(text);
                     });
    ok &= bench_Case("model text: comment of \"<&>\"", base / 3,
                     [&](qsizetype n) { text = bench_ModelWithComment(QStringLiteral("<&>").repeated(n)); },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(text);
                     });
    ok &= bench_Case("model text: long name, save and load", base * 10,
                     [&](qsizetype n) { text = QString(n, QLatin1Char('n')); },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(bench_ModelWithComment(QStringLiteral("c\nd"), text));
                     });
    ok &= bench_Case("damage check: nested elements", base / 4,
                     [&](qsizetype n) {
                         text = QStringLiteral("<A>").repeated(n) + QStringLiteral("</B>").repeated(n)
                              + QStringLiteral("</A>").repeated(n);
                     },
                     [&] { (void)FindXMLDamage(text); });

    TBRNDataDictionary fillModel;
    fillModel.SetDBID(QStringLiteral("postgresql15"));
    auto* table = static_cast<TBRNEntity*>(fillModel.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(QStringLiteral("orders"));
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = fillModel.DatabaseSettings.get();
    ok &= bench_Case("template fill: comment of \"%tablename% \"", base / 10,
                     [&](qsizetype n) { table->Comment = QStringLiteral("%tablename% ").repeated(n); },
                     [&] { (void)filler.FillTableTemplate(table, QStringLiteral("COMMENT ON TABLE %tablename% IS '%tablecomment%'")); });

    ok &= bench_Case(".def: sections of one key", base,
                     [&](qsizetype n) {
                         text.clear();
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("[s%1]\r\nkey=%1\r\n").arg(i);
                     },
                     [&] {
                         TIniFile ini;
                         ini.SetText(text);
                         (void)ini.ReadString(QStringLiteral("S7"), QStringLiteral("KEY"), QString());
                     });
    ok &= bench_Case(".def: keys of one section", base,
                     [&](qsizetype n) {
                         text = QStringLiteral("[s]\r\n");
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("key%1=%1\r\n").arg(i);
                     },
                     [&] {
                         TIniFile ini;
                         ini.SetText(text);
                         (void)ini.Keys(QStringLiteral("s"));
                         (void)ini.Duplicates();
                     });
    ok &= bench_Case(".typ: lines", base,
                     [&](qsizetype n) {
                         text = TSLDatatypes::FileHeader + QStringLiteral("\r\n");
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("T%1;T%1(%L);;;String;10;0;0;0;0;;;;%1;0;0\r\n\r\n").arg(i);
                         path = bench_Write(QStringLiteral("g.typ"), text);
                     },
                     [&] {
                         TSLDatatypes types;
                         types.LoadFromFile(path);
                     });
    ok &= bench_Case(".dcr: lines", base,
                     [&](qsizetype n) {
                         text = TSLDataTypeConversionRules::FileHeader + QStringLiteral("\r\n");
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("src;T%1;%2;;X;;\r\nother;T;;;Y;;\r\n").arg(n - i).arg(i % 7);
                         path = bench_Write(QStringLiteral("g.dcr"), text);
                     },
                     [&] {
                         TSLDataTypeConversionRules rules;
                         rules.LoadForSource(path, QStringLiteral("src"));
                     });
    ok &= bench_Case(".dcr: one long line", base * 50,
                     [&](qsizetype n) {
                         text = TSLDataTypeConversionRules::FileHeader + QStringLiteral("\r\nsrc;VARCHAR;1;2;")
                              + QString(n, QLatin1Char('x')) + QStringLiteral(";;\r\n");
                         path = bench_Write(QStringLiteral("g.dcr"), text);
                     },
                     [&] {
                         TSLDataTypeConversionRules rules;
                         rules.LoadForSource(path, QStringLiteral("src"));
                         QString type, length;
                         int precision = 0;
                         rules.ApplyRule(QStringLiteral("VARCHAR"), QStringLiteral("1"), 0, type, length, precision);
                     });
    std::printf(ok ? "all cases within the aim\n" : "some cases grow faster than the aim\n");
    return ok ? 0 : 1;
}
