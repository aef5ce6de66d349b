// Figures of the benchmarks: the fastest of a few runs, and a line printing
// a figure beside its aim.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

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
