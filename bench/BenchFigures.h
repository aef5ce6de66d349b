// Figures of the benchmarks: the fastest of a few runs, and a line printing
// a figure beside its aim.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// The fastest of `repeats` runs, in milliseconds; `reset`, when given, runs
// after each of them untimed.
inline double BenchBestMs(const std::function<void()>& run, int repeats = 5,
                          const std::function<void()>& reset = {})
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
        if (reset)
            reset();
    }
    return best;
}

// Prints the figure beside its aim (OVER where it misses); whether it met it.
inline bool BenchReport(const char* what, double ms, double aim)
{
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n", what, ms, aim, ms <= aim ? "" : "  OVER");
    return ms <= aim;
}

// A figure of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when unknown.
inline long BenchStatusKB(const char* key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Figures of one size run by a child process, which prints them as a line
// "RESULT <size> <figure> <figure> ..." (milliseconds; negative: not measured).
struct TBenchSizeFigures {
    int Size = 0;
    std::vector<double> Ms;
};

// Takes the RESULT lines of a child's output into `figures`; prints every other line.
inline void BenchCollectResults(const QByteArray& output, std::vector<TBenchSizeFigures>& figures)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> f = line.simplified().split(' ');
            TBenchSizeFigures size;
            size.Size = f.value(1).toInt();
            for (qsizetype i = 2; i < f.size(); ++i)
                size.Ms.push_back(f.at(i).toDouble());
            figures.push_back(size);
        } else if (!line.isEmpty()) {
            std::printf("%s\n", line.constData());
        }
    }
}

// The figure `which` at the size beside its aim; true when met or not measured at that size.
inline bool BenchCheckAimAt(const std::vector<TBenchSizeFigures>& figures, int size, size_t which,
                            const char* what, double aim)
{
    for (const TBenchSizeFigures& f : figures)
        if (f.Size == size && which < f.Ms.size() && f.Ms[which] >= 0) {
            char label[160];
            std::snprintf(label, sizeof label, "%s, %d tables", what, size);
            return BenchReport(label, f.Ms[which], aim);
        }
    return true;
}

// Growth of the figure `which` per 10 times the size, (t2 / t1) ^ (1 / log10(n2 / n1)),
// between consecutive sizes from 1,000 up at least 5 times apart, beside the
// aim (at most `aim` times).
inline bool BenchCheckGrowth(const std::vector<TBenchSizeFigures>& figures, size_t which, const char* what,
                             double aim = 12)
{
    bool within = true;
    for (size_t i = 1; i < figures.size(); ++i) {
        const TBenchSizeFigures& a = figures[i - 1];
        const TBenchSizeFigures& b = figures[i];
        // Close sizes or small ones tell nothing but noise.
        if (a.Size < 1000 || b.Size < 5 * a.Size || which >= a.Ms.size() || which >= b.Ms.size() || a.Ms[which] <= 0
            || b.Ms[which] <= 0)
            continue;
        const double growth = std::pow(b.Ms[which] / a.Ms[which], 1.0 / std::log10(double(b.Size) / a.Size));
        std::printf("%-60s %9.2f x    (aim %.0f x)%s\n",
                    QByteArray(QByteArray(what) + ", growth per 10 times " + QByteArray::number(a.Size) + " -> "
                               + QByteArray::number(b.Size) + " tables")
                        .constData(),
                    growth, aim, growth <= aim ? "" : "  OVER");
        within &= growth <= aim;
    }
    return within;
}

// Runs `run` in a child process, which writes one figures record to the pipe
// it is given and returns its exit code: the record it sent, if any; `failed`
// is set when the child did not end with 0 (or no child could be started).
template <class Figures>
std::optional<Figures> BenchRunInChild(const std::function<int(int fd)>& run, bool& failed)
{
    int fds[2];
    if (pipe(fds) != 0) {
        failed = true;
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::_Exit(run(fds[1]));
    }
    close(fds[1]);
    std::optional<Figures> figures;
    Figures f {};
    if (read(fds[0], &f, sizeof f) == sizeof f)
        figures = f;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return figures;
}
