// Cost of the table model at scale: builds a data dictionary of N tables (20
// columns, a primary key and two indexes each), then times saving it to text,
// loading the text into a new dictionary and running the model check of every
// table. Each size runs in a child process of its own so that its peak memory
// is its own; within a run the peak is reset before each phase.
//
//   model_bench              sizes 200, 2000 and 10000
//   model_bench 500 5000     the given sizes

#include "foundation/FileUtils.h"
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
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Peak resident memory of the process in KiB (VmHWM).
long bench_PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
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
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
        table->SetID(QStringLiteral("T%1").arg(t, 6, 10, QLatin1Char('0')));
        table->SetName(QStringLiteral("Table%1").arg(t));
        for (int c = 0; c < 20; ++c) {
            TBRNAttribute* column = table->AddAttribute(false);
            column->SetName(QStringLiteral("Column%1").arg(c));
            column->DataType->SetPropertyValue(QStringLiteral("DataType"),
                                               c % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
            if (c == 0)
                column->SetPrimaryKey(true);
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

int bench_Run(int tables)
{
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("dbindependent"));
    bench_Build(dd, tables);

    QElapsedTimer timer;
    bench_ResetPeak();
    timer.start();
    qint64 cpu = bench_CpuMs();
    const QString text = dd.SaveToText();
    const qint64 saveMs = timer.elapsed();
    const qint64 saveCpu = bench_CpuMs() - cpu;
    const long savePeak = bench_PeakKiB();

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
    std::printf("%8d %9.1f %7lld/%-7lld %7lld/%-7lld %7lld/%-7lld %9ld %9ld %9ld %8ld %s\n", tables,
                text.size() / 1048576.0, static_cast<long long>(saveMs), static_cast<long long>(saveCpu),
                static_cast<long long>(loadMs), static_cast<long long>(loadCpu), static_cast<long long>(checkMs),
                static_cast<long long>(checkCpu), savePeak / 1024, loadPeak / 1024, checkPeak / 1024, findings,
                same ? "same" : "DIFFERENT");
    std::fflush(stdout);
    return same && entities.size() == tables ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(std::atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {200, 2000, 10000};
    std::printf("%8s %9s %15s %15s %15s %9s %9s %9s %8s %s\n", "tables", "text MiB", "save ms wall/cpu",
                "load ms wall/cpu", "check ms wall/cpu", "save MiB", "load MiB", "check MiB", "findings", "reload");
    std::fflush(stdout);
    int failures = 0;
    for (int size : sizes) {
        const pid_t child = fork();
        if (child == 0)
            std::_Exit(bench_Run(size));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    std::printf("Times: wall clock / CPU time of the process. Peak memory per phase: resident peak of the process\n"
                "during the phase (the model of that size is held throughout; loading holds two).\n");
    return failures == 0 ? 0 : 1;
}
