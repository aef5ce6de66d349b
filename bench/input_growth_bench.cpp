// How the readers and the template filler grow with their input: each case
// runs at a base size, 10x and 100x, and prints the times and the growth
// beside the aim (at most 12x and 120x: linear, with room for noise).
//
// Every case runs in processes of its own, forked before its input is made:
// - cold: each size in a process of its own, its first run in memory the
//   process has never touched (what was freed while the input was made is
//   given back first). On a virtual machine the first touch of a fresh page
//   can cost some 20 us, a hundred times the work of filling it, so a
//   reader that touches more memory per input byte pays it at every size
//   alike: the cold growth compares cold runs of each size, and the peak
//   memory the cold run adds is printed per input character ("touched"),
//   with its page faults;
// - warm: all sizes in one process, in five rounds over the sizes, the
//   median of each size's runs; the allocator keeps the memory given back
//   to it (no trimming, no separate mappings), so a run works in memory
//   already touched. A process that runs slower (a processor shared with
//   another load) runs every size slower: the growth stays like for like.
// Definition files are stamped anew before every run: the cache of files read
// before does not answer, every run reads. Each size has a file of its own:
// a run lets go of what the cache held of its own size only.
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

// The cold figures of one size of one case.
struct BenchCold {
    double Seconds = 0;    // the first run
    long Faults = 0;       // its page faults
    double PeakKb = 0;     // resident memory it added at its peak
    double InputChars = 0; // the size of the input
};

// The warm figures of the three sizes of one case.
struct BenchWarm {
    double Seconds[3] = {};
    long Faults = 0; // page faults of the last timed run at 100x
};

double bench_Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `work` in a child process and gives what it filled in; false when the
// child failed.
template <typename Result>
bool bench_InChild(const std::function<void(Result&)>& work, Result& result)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Result r;
        work(r);
        (void)!::write(fds[1], &r, sizeof r);
        // No destructors: the temporary folder belongs to the parent.
        ::_exit(0);
    }
    ::close(fds[1]);
    bool ok = child > 0 && ::read(fds[0], &result, sizeof result) == ssize_t(sizeof result);
    ::close(fds[0]);
    if (child > 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

using BenchMake = std::function<qsizetype(qsizetype)>;
using BenchRun = std::function<void()>;

// In a process of its own: `make` builds the input of n units (untimed) and
// gives its size in characters, `prepare` readies a run (untimed), `run`
// reads the input once, in memory the process has not touched before.
bool bench_Cold(const BenchMake& make, const BenchRun& prepare, const BenchRun& run, qsizetype n, BenchCold& cold)
{
    return bench_InChild<BenchCold>(
        [&](BenchCold& c) {
            c.InputChars = double(make(n));
            if (prepare)
                prepare();
            // What the input's making freed goes back to the system: the
            // cold run touches only memory that is new to it.
            malloc_trim(0);
            bench_EvictCaches();
            bench_ResetPeak();
            const long rssBefore = bench_StatusKb("VmRSS");
            const long faults = bench_MinorFaults();
            const double start = bench_Seconds();
            run();
            c.Seconds = bench_Seconds() - start;
            c.Faults = bench_MinorFaults() - faults;
            c.PeakKb = double(bench_StatusKb("VmHWM") - rssBefore);
        },
        cold);
}

// In one process for all three sizes, so that whatever slows a process
// slows every size alike: five rounds over the sizes, each size run once
// untimed first; the median of each size's timed runs.
bool bench_Warm(const BenchMake& make, const BenchRun& prepare, const BenchRun& run, const qsizetype sizes[3],
                BenchWarm& warm)
{
    return bench_InChild<BenchWarm>(
        [&](BenchWarm& w) {
            std::vector<double> times[3];
            for (int round = 0; round < 5; ++round)
                for (int k = 0; k < 3; ++k) {
                    make(sizes[k]);
                    if (round == 0) {
                        if (prepare)
                            prepare();
                        run();
                    }
                    if (prepare)
                        prepare();
                    bench_EvictCaches();
                    const long faults = bench_MinorFaults();
                    const double start = bench_Seconds();
                    run();
                    times[k].push_back(bench_Seconds() - start);
                    w.Faults = bench_MinorFaults() - faults;
                }
            for (int k = 0; k < 3; ++k)
                w.Seconds[k] = bench_Median(times[k]);
        },
        warm);
}

// Only the cases whose name holds this text run (all when empty).
QString bench_Only;

bool bench_Case(const char* name, qsizetype base, const BenchMake& make, const BenchRun& run,
                const BenchRun& prepare = {})
{
    if (!QString::fromLatin1(name).contains(bench_Only))
        return true;
    const qsizetype sizes[3] = {base, base * 10, base * 100};
    BenchCold cold[3];
    BenchWarm warm;
    bool ran = bench_Warm(make, prepare, run, sizes, warm);
    for (int k = 0; k < 3; ++k)
        ran = ran && bench_Cold(make, prepare, run, sizes[k], cold[k]);
    if (!ran) {
        std::printf("%-44s failed\n", name);
        return false;
    }
    const auto growth = [](double large, double small) { return large / std::max(small, 1e-6); };
    const double w10 = growth(warm.Seconds[1], warm.Seconds[0]), w100 = growth(warm.Seconds[2], warm.Seconds[0]);
    const double c10 = growth(cold[1].Seconds, cold[0].Seconds), c100 = growth(cold[2].Seconds, cold[0].Seconds);
    const bool ok = w10 <= 12.0 && w100 <= 120.0 && c10 <= 12.0 && c100 <= 120.0;
    std::printf("%-44s warm %8.4f %8.4f %8.4f s  x%6.1f x%7.1f  %s\n", name, warm.Seconds[0], warm.Seconds[1],
                warm.Seconds[2], w10, w100, ok ? "ok" : "TOO SLOW");
    std::printf("%-44s cold %8.4f %8.4f %8.4f s  x%6.1f x%7.1f  100x: %.1f MB in, %.1f bytes touched a "
                "character, %ld page faults cold, %ld warm\n",
                "", cold[0].Seconds, cold[1].Seconds, cold[2].Seconds, c10, c100, cold[2].InputChars / 1e6,
                cold[2].PeakKb * 1024.0 / std::max(cold[2].InputChars, 1.0), cold[2].Faults, warm.Faults);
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
                         path = bench_Write(QStringLiteral("g%1.typ").arg(n), text);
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
                         path = bench_Write(QStringLiteral("g%1.dcr").arg(n), text);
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
                         path = bench_Write(QStringLiteral("g%1.dcr").arg(n), text);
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
