// How the readers and the template filler grow with their input: each case
// runs at a base size, 10x and 100x, and prints the times and the growth
// beside the aim (at most 12x and 120x: linear, with room for noise).
//
// Every size of every case runs in a process of its own, forked before its
// input is made, so each size starts alike:
// - cold: the first run, in memory the process has never touched (what was
//   freed while the input was made is given back first). On a virtual
//   machine the first touch of a fresh page can cost some 20 us, a hundred
//   times the work of filling it, so a reader that touches more memory per
//   input byte pays it at every size alike: the cold growth compares cold
//   runs of each size, and the peak memory the cold run adds is printed per
//   input character ("touched"), with its page faults;
// - warm: the median of five further runs in the same process,
//   the allocator keeping the memory given back to it (no trimming, no
//   separate mappings), so a run works in memory already touched.
// Definition files are stamped anew before every run: the cache of files read
// before does not answer, every run reads.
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
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

// Gives a file a new modification time: a cache of files read before sees a
// changed file.
void bench_Stamp(const QString& path)
{
    static long tick = 1000000;
    const timespec times[2] = {{++tick, 0}, {tick, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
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

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long bench_StatusKb(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atol(line + n + 1);
            break;
        }
    std::fclose(f);
    return kb;
}

// Starts the peak resident memory (VmHWM) over from what is resident now.
void bench_ResetPeak()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
    if (fd >= 0) {
        (void)!::write(fd, "5", 1);
        ::close(fd);
    }
}

// Fills the processor caches with other data (untimed). The data is only
// read: a forked process shares it without copying.
std::vector<char>* bench_Other = nullptr;

void bench_EvictCaches()
{
    unsigned sum = 0;
    const std::vector<char>& other = *bench_Other;
    for (size_t i = 0; i < other.size(); i += 64)
        sum += unsigned(other[i]);
    static volatile unsigned sink = 0;
    sink = sink + sum;
}

// The figures of one size of one case.
struct BenchTiming {
    double Cold = 0;       // the first run, in seconds
    double Warm = 0;       // the median of the runs after it
    long ColdFaults = 0;   // page faults of the first run
    long WarmFaults = 0;   // page faults of the last warm run
    double PeakKb = 0;     // resident memory the first run added at its peak
    double InputChars = 0; // the size of the input
    bool Failed = false;
};

double bench_Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// In a child process: `make` builds the input of n units (untimed) and gives
// its size in characters, `prepare` readies a run (untimed), `run` reads
// the input: once cold, then `warmRuns` times warm.
BenchTiming bench_Time(const std::function<qsizetype(qsizetype)>& make, const std::function<void()>& prepare,
                       const std::function<void()>& run, qsizetype n, int warmRuns)
{
    BenchTiming timing;
    int fds[2];
    if (::pipe(fds) != 0) {
        timing.Failed = true;
        return timing;
    }
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        timing.InputChars = double(make(n));
        if (prepare)
            prepare();
        // What the input's making freed goes back to the system: the cold
        // run touches only memory that is new to it.
        malloc_trim(0);
        bench_EvictCaches();
        bench_ResetPeak();
        const long rssBefore = bench_StatusKb("VmRSS");
        long faults = bench_MinorFaults();
        double start = bench_Seconds();
        run();
        timing.Cold = bench_Seconds() - start;
        timing.ColdFaults = bench_MinorFaults() - faults;
        timing.PeakKb = double(bench_StatusKb("VmHWM") - rssBefore);
        std::vector<double> warm;
        for (int i = 0; i < warmRuns; ++i) {
            if (prepare)
                prepare();
            bench_EvictCaches();
            faults = bench_MinorFaults();
            start = bench_Seconds();
            run();
            warm.push_back(bench_Seconds() - start);
            timing.WarmFaults = bench_MinorFaults() - faults;
        }
        timing.Warm = bench_Median(warm);
        (void)!::write(fds[1], &timing, sizeof timing);
        // No destructors: the temporary folder belongs to the parent.
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0 || ::read(fds[0], &timing, sizeof timing) != ssize_t(sizeof timing))
        timing.Failed = true;
    ::close(fds[0]);
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            timing.Failed = true;
    }
    return timing;
}

// Only the cases whose name holds this text run (all when empty).
QString bench_Only;

bool bench_Case(const char* name, qsizetype base, const std::function<qsizetype(qsizetype)>& make,
                const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    if (!QString::fromLatin1(name).contains(bench_Only))
        return true;
    const BenchTiming t1 = bench_Time(make, prepare, run, base, 5);
    const BenchTiming t10 = bench_Time(make, prepare, run, base * 10, 5);
    const BenchTiming t100 = bench_Time(make, prepare, run, base * 100, 5);
    if (t1.Failed || t10.Failed || t100.Failed) {
        std::printf("%-44s failed\n", name);
        return false;
    }
    const auto growth = [](double large, double small) { return large / std::max(small, 1e-6); };
    const double w10 = growth(t10.Warm, t1.Warm), w100 = growth(t100.Warm, t1.Warm);
    const double c10 = growth(t10.Cold, t1.Cold), c100 = growth(t100.Cold, t1.Cold);
    const bool ok = w10 <= 12.0 && w100 <= 120.0 && c10 <= 12.0 && c100 <= 120.0;
    std::printf("%-44s warm %8.4f %8.4f %8.4f s  x%6.1f x%7.1f  %s\n", name, t1.Warm, t10.Warm, t100.Warm, w10,
                w100, ok ? "ok" : "TOO SLOW");
    std::printf("%-44s cold %8.4f %8.4f %8.4f s  x%6.1f x%7.1f  100x: %.1f MB in, %.1f bytes touched a "
                "character, %ld page faults cold, %ld warm\n",
                "", t1.Cold, t10.Cold, t100.Cold, c10, c100, t100.InputChars / 1e6,
                t100.PeakKb * 1024.0 / std::max(t100.InputChars, 1.0), t100.ColdFaults, t100.WarmFaults);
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
    std::vector<char> other(size_t(64) << 20, 1);
    bench_Other = &other;
    std::printf("%-44s %8s %8s %8s    %6s %8s  (aim x12, x120)\n", "case", "1x", "10x", "100x", "10x", "100x");
    bool ok = true;

    QString text;
    QString path;
    ok &= bench_Case("model text: comment of quotes", base,
                     [&](qsizetype n) {
                         text = bench_ModelWithComment(QString(n, QLatin1Char('"')));
                         return text.size();
                     },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(text);
                     });
    ok &= bench_Case("model text: comment of \"<&>\"", base / 3,
                     [&](qsizetype n) {
                         text = bench_ModelWithComment(QStringLiteral("<&>").repeated(n));
                         return text.size();
                     },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(text);
                     });
    ok &= bench_Case("model text: long name, save and load", base * 10,
                     [&](qsizetype n) {
                         text = QString(n, QLatin1Char('n'));
                         return text.size();
                     },
                     [&] {
                         TBRNDataDictionary dd;
                         dd.LoadFromText(bench_ModelWithComment(QStringLiteral("c\nd"), text));
                     });
    ok &= bench_Case("damage check: nested elements", base / 4,
                     [&](qsizetype n) {
                         text = QStringLiteral("<A>").repeated(n) + QStringLiteral("</B>").repeated(n)
                              + QStringLiteral("</A>").repeated(n);
                         return text.size();
                     },
                     [&] { (void)FindXMLDamage(text); });

    TBRNDataDictionary fillModel;
    fillModel.SetDBID(QStringLiteral("postgresql15"));
    auto* table = static_cast<TBRNEntity*>(fillModel.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(QStringLiteral("orders"));
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = fillModel.DatabaseSettings.get();
    ok &= bench_Case("template fill: comment of \"%tablename% \"", base / 10,
                     [&](qsizetype n) {
                         table->Comment = QStringLiteral("%tablename% ").repeated(n);
                         return table->Comment.size();
                     },
                     [&] { (void)filler.FillTableTemplate(table, QStringLiteral("COMMENT ON TABLE %tablename% IS '%tablecomment%'")); });

    ok &= bench_Case(".def: sections of one key", base,
                     [&](qsizetype n) {
                         text.clear();
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("[s%1]\r\nkey=%1\r\n").arg(i);
                         return text.size();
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
                         return text.size();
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
                         return text.size();
                     },
                     [&] {
                         TSLDatatypes types;
                         types.LoadFromFile(path);
                     },
                     [&] { bench_Stamp(path); });
    ok &= bench_Case(".dcr: lines", base,
                     [&](qsizetype n) {
                         text = TSLDataTypeConversionRules::FileHeader + QStringLiteral("\r\n");
                         for (qsizetype i = 0; i < n; ++i)
                             text += QStringLiteral("src;T%1;%2;;X;;\r\nother;T;;;Y;;\r\n").arg(n - i).arg(i % 7);
                         path = bench_Write(QStringLiteral("g.dcr"), text);
                         return text.size();
                     },
                     [&] {
                         TSLDataTypeConversionRules rules;
                         rules.LoadForSource(path, QStringLiteral("src"));
                     },
                     [&] { bench_Stamp(path); });
    ok &= bench_Case(".dcr: one long line", base * 50,
                     [&](qsizetype n) {
                         text = TSLDataTypeConversionRules::FileHeader + QStringLiteral("\r\nsrc;VARCHAR;1;2;")
                              + QString(n, QLatin1Char('x')) + QStringLiteral(";;\r\n");
                         path = bench_Write(QStringLiteral("g.dcr"), text);
                         return text.size();
                     },
                     [&] {
                         TSLDataTypeConversionRules rules;
                         rules.LoadForSource(path, QStringLiteral("src"));
                         QString type, length;
                         int precision = 0;
                         rules.ApplyRule(QStringLiteral("VARCHAR"), QStringLiteral("1"), 0, type, length, precision);
                     },
                     [&] { bench_Stamp(path); });
    std::printf(ok ? "all cases within the aim\n" : "some cases grow faster than the aim\n");
    return ok ? 0 : 1;
}
