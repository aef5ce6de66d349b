// Cost of the table model at scale: builds a data dictionary of N tables (20
// columns, a primary key and two indexes each), then times saving it to text,
// loading the text into a new dictionary and running the model check of every
// table. Each size runs in a child process of its own so that its peak memory
// is its own; within a run the peak is reset before each phase. The first
// model is freed before the text is read again, so that the load phase holds
// only the text and the model being read. "model MiB" is what one model of
// the size holds resident (the process after building it, less the process
// before).
//
//   model_bench              sizes 2000, 10000 and 50000
//   model_bench 500 5000     the given sizes

#include "BenchDiagramModel.h"
#include "BenchFigures.h"
#include "foundation/FileUtils.h"
#include "foundation/TaggedText.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory of the process in KiB (VmHWM).
long bench_StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

long bench_PeakKiB()
{
    return bench_StatusKiB("VmHWM");
}

// CPU time of the process in milliseconds: unlike the wall clock, not
// stretched by other programs on a shared machine.
qint64 bench_CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Sets the peak back to the current resident size (Linux 4.0 and later).
void bench_ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void bench_Build(TBRNDataDictionary& dd, int tables)
{
    for (int t = 0; t < tables; ++t) {
        TBRNEntity* table = bench_AddTable(dd, t, 20);
        for (int c = 0; c < 20; ++c) {
            TBRNAttribute* column = table->GetAttribute(c);
            if (c % 3 == 0)
                column->SetNotNull(true);
            if (c == 5)
                column->SetDefaultValue(QStringLiteral("0"));
        }
        table->AddPrimaryKeyIndex()->SetNameTemplate(QStringLiteral("PK_Table%1").arg(t));
        TBRNIndex* index = table->AddIndex();
        index->SetNameTemplate(QStringLiteral("IX_Table%1").arg(t));
        index->AddColumn(table->GetAttribute(1));
        index->AddColumn(table->GetAttribute(2));
    }
}

// The figures of one size, written by the child into a pipe for the summary.
struct bench_Figures {
    int tables = 0;
    qint64 saveMs = 0;
    qint64 loadMs = 0;
    qint64 checkMs = 0;
    long modelMiB = 0;
    long loadPeakMiB = 0;
};

int bench_Run(int tables, int resultPipe)
{
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    auto dd = std::make_unique<TBRNDataDictionary>();
    dd->SetDBID(QStringLiteral("dbindependent"));
    const long rssBefore = bench_StatusKiB("VmRSS");
    bench_Build(*dd, tables);
    const long modelKiB = bench_StatusKiB("VmRSS") - rssBefore;

    QElapsedTimer timer;
    bench_ResetPeak();
    timer.start();
    qint64 cpu = bench_CpuMs();
    const QString text = dd->SaveToText();
    const qint64 saveMs = timer.elapsed();
    const qint64 saveCpu = bench_CpuMs() - cpu;
    const long savePeak = bench_PeakKiB();
    dd.reset();

    TBRNDataDictionary loaded;
    bench_ResetPeak();
    timer.restart();
    cpu = bench_CpuMs();
    loaded.LoadFromText(text);
    const qint64 loadMs = timer.elapsed();
    const qint64 loadCpu = bench_CpuMs() - cpu;
    const long loadPeak = bench_PeakKiB();

    long findings = 0;
    const TBRNModelMessageEvent count = [&findings](TBRNPersistent*, int, TBRNNamedObject*, const QString&) {
        ++findings;
    };
    QList<TBRNNamedObject*> entities;
    loaded.GetEntities(entities);
    bench_ResetPeak();
    timer.restart();
    cpu = bench_CpuMs();
    {
        // One relationship index for the whole run, as a model check of all tables builds it.
        const TBRNRelationshipIndexScope relationships(loaded);
        for (TBRNNamedObject* entity : entities)
            entity->Check(0, count);
    }
    const qint64 checkMs = timer.elapsed();
    const qint64 checkCpu = bench_CpuMs() - cpu;
    const long checkPeak = bench_PeakKiB();

    const bool same = loaded.SaveToText() == text;
    std::printf("%8d %9.1f %9ld %7lld/%-7lld %7lld/%-7lld %7lld/%-7lld %9ld %9ld %9ld %8ld %s\n", tables,
                text.size() / 1048576.0, modelKiB / 1024, static_cast<long long>(saveMs),
                static_cast<long long>(saveCpu), static_cast<long long>(loadMs), static_cast<long long>(loadCpu),
                static_cast<long long>(checkMs), static_cast<long long>(checkCpu), savePeak / 1024, loadPeak / 1024,
                checkPeak / 1024, findings, same ? "same" : "DIFFERENT");
    // The damage scan that precedes every load, on its own.
    timer.restart();
    const bool damaged = FindXMLDamage(text).Damaged;
    std::printf("         damage scan of the text before loading: %lld ms%s\n",
                static_cast<long long>(timer.elapsed()), damaged ? " (DAMAGED)" : "");
    std::fflush(stdout);
    const bench_Figures figures{tables, saveMs, loadMs, checkMs, modelKiB / 1024, loadPeak / 1024};
    if (write(resultPipe, &figures, sizeof figures) != sizeof figures)
        return 1;
    return same && entities.size() == tables ? 0 : 1;
}

// Aims at 10,000 tables: save 1 s, load 2 s, check 0.5 s, one model 400 MiB,
// the load phase 1 GiB; from 10,000 to 50,000 tables at most 5.5 times each.
void bench_Summary(const QList<bench_Figures>& runs)
{
    for (const bench_Figures& f : runs)
        if (f.tables == 10000)
            std::printf("At 10000 tables: save %lld ms (aim 1000), load %lld ms (aim 2000), check %lld ms (aim 500),"
                        " model %ld MiB (aim 400), load phase %ld MiB (aim 1024)\n",
                        static_cast<long long>(f.saveMs), static_cast<long long>(f.loadMs),
                        static_cast<long long>(f.checkMs), f.modelMiB, f.loadPeakMiB);
    const bench_Figures* small = nullptr;
    const bench_Figures* large = nullptr;
    for (const bench_Figures& f : runs) {
        if (f.tables == 10000)
            small = &f;
        if (f.tables == 50000)
            large = &f;
    }
    if (!small || !large)
        return;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("Growth from 10000 to 50000 tables (aim at most 5.5): save %.2f, load %.2f, check %.2f, model %.2f,"
                " load phase %.2f\n",
                ratio(large->saveMs, small->saveMs), ratio(large->loadMs, small->loadMs),
                ratio(large->checkMs, small->checkMs), ratio(large->modelMiB, small->modelMiB),
                ratio(large->loadPeakMiB, small->loadPeakMiB));
}

} // namespace

int main(int argc, char** argv)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(std::atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {2000, 10000, 50000};
    std::printf("%8s %9s %9s %15s %15s %15s %9s %9s %9s %8s %s\n", "tables", "text MiB", "model MiB",
                "save ms wall/cpu", "load ms wall/cpu", "check ms wall/cpu", "save MiB", "load MiB", "check MiB",
                "findings", "reload");
    std::fflush(stdout);
    int failures = 0;
    QList<bench_Figures> runs;
    for (int size : sizes) {
        bool failed = false;
        if (const auto figures = BenchRunInChild<bench_Figures>([size](int fd) { return bench_Run(size, fd); }, failed))
            runs.append(*figures);
        if (failed)
            ++failures;
    }
    std::printf("Times: wall clock / CPU time of the process. Peak memory per phase: resident peak of the process\n"
                "during the phase (saving holds the model and its text; loading holds the text and the model\n"
                "being read; the check holds the model read and the text).\n");
    bench_Summary(runs);
    return failures == 0 ? 0 : 1;
}
