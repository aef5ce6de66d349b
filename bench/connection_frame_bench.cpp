// The connection frame rebuilding its parameter controls for every shipped
// target and purpose (what happens each time the user picks another DBMS),
// printed beside the aim. Argument: rounds over all targets (default 5).
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "ui/framLoadDatabase.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Builds one frame per purpose, configures and shows it, then walks all targets in each round,
// setting the ID to empty and back so that only the second change is timed. Each timing feeds
// three figures: the worst single rebuild, the mean, and the total of the fastest round. The worst
// and the best round are each held against the same aim, and one miss in any purpose makes the
// exit status 1.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so at least one round runs.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    TTargetDatabases targets;
    QStringList names;
    targets.GetNames(names);
    const double aim = 50;
    bool over = false;
    const char* purposes[] = {"import", "generate", "modify"};
    for (int purpose = 0; purpose < 3; ++purpose) {
        TFrameLoadDatabase frame;
        frame.SetTargetDatabases(&targets);
        frame.SetConnectionPurpose(purpose);
        frame.SetDatabaseTypes(names);
        frame.resize(520, 400);
        frame.show();
        double worst = 0, total = 0, bestRound = 1e30;
        QString worstId;
        int count = 0;
        for (int round = 0; round < rounds; ++round) {
            double roundTotal = 0;
            for (int i = 0; i < targets.Count(); ++i) {
                const QString id = targets.GetInfo(i).Id;
                // Away and back, so that every round rebuilds.
                frame.SetDatabaseId(QString());
                QElapsedTimer t;
                t.start();
                frame.SetDatabaseId(id);
                // Inside the timed span, so that work the change only queued as events is counted
                // too.
                app.processEvents();
                const double ms = t.nsecsElapsed() / 1e6;
                total += ms;
                roundTotal += ms;
                ++count;
                if (ms > worst) {
                    worst = ms;
                    worstId = id;
                }
            }
            bestRound = std::min(bestRound, roundTotal);
        }
        std::printf("Rebuild the frame for one target, %-8s worst of %d: %7.2f ms (%s), mean %6.2f ms   (aim %.0f ms)%s\n",
                    purposes[purpose], count, worst, qPrintable(worstId), total / count, aim,
                    worst <= aim ? "" : "  OVER");
        std::printf("Rebuild the frame for all %d targets one after another, %-8s best of %d rounds: %7.2f ms   (aim %.0f ms)%s\n",
                    targets.Count(), purposes[purpose], rounds, bestRound, aim, bestRound <= aim ? "" : "  OVER");
        over = over || worst > aim || bestRound > aim;
    }
    return over ? 1 : 0;
}
