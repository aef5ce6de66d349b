// Time and peak memory of saving, opening and saving again a project of
// 200, 2,000, 10,000 and 50,000 tables, each with a key column and two more
// columns and a relationship to an earlier table, all shown on the main
// diagram; and of building a project through the project's API as the
// program does (TBRNProject::AddNewObject for every table and relationship,
// 20 columns a table). Each size runs in a process of its own; the API build
// and the open are the best of 3.
// Aims at 10,000 tables: open and save under 3 s each, the API build under
// 2 s; the open and the API build grow at most 12 times per 10 times the
// tables (up to 50,000).
//
//   project_bench [tables ...]
#include "BenchFigures.h"
#include "BenchProjectModel.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>


namespace {


int bench_Run(int tables)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.tvk"));
    QElapsedTimer timer;
    qint64 buildMs = 0, saveMs = 0, openMs = 0, resaveMs = 0, ddMs = 0, diagramsMs = 0, ddLoadMs = 0, thumbnailMs = 0, versionMs = 0;
    int controls = 0;
    // Through the project's API, 20 columns a table: the best of 3 (each
    // project freed untimed).
    qint64 apiMs = -1;
    for (int run = 0; run < 3; ++run) {
        auto p = std::make_unique<TBRNProject>();
        timer.start();
        BuildBenchProjectThroughAPI(*p, tables, 20, QStringLiteral("dbindependent"));
        const qint64 ms = timer.elapsed();
        apiMs = apiMs < 0 ? ms : std::min(apiMs, ms);
    }
    {
        TBRNProject p;
        timer.start();
        BuildBenchProject(p, tables, QStringLiteral("dbindependent"));
        buildMs = timer.elapsed();
        p.SetFileName(file);
        timer.restart();
        p.Save();
        saveMs = timer.elapsed();
    }
    const qint64 bytes = QFileInfo(file).size();
    // The open: the best of 3 (the last project is kept for the rest).
    for (int run = 0; run < 2; ++run) {
        TBRNProject q;
        timer.restart();
        q.OpenFile(file);
        openMs = run == 0 ? timer.elapsed() : std::min(openMs, timer.elapsed());
    }
    {
        TBRNProject q;
        timer.restart();
        q.OpenFile(file);
        openMs = std::min(openMs, timer.elapsed());
        controls = q.Diagrams->CountObjects();
        timer.restart();
        q.Save();
        resaveMs = timer.elapsed();
        // Where a save spends its time.
        timer.restart();
        const QString dd = q.DataDictionary->SaveToText();
        ddMs = timer.elapsed();
        timer.restart();
        const QString diagrams = q.Diagrams->SaveToText();
        diagramsMs = timer.elapsed();
        timer.restart();
        SaveDiagramThumbnail(q.GetActiveDiagram(), file + QStringLiteral(".bmp"));
        thumbnailMs = timer.elapsed();
        timer.restart();
        const QString whole = BuildVersionText(QString(), q.ProjectSettings.get(), q.DataDictionary.get(),
                                               q.Diagrams.get(), q.Labels.get());
        versionMs = timer.elapsed();
        // Where an open spends its time.
        TBRNDataDictionary copy;
        timer.restart();
        copy.LoadFromText(dd);
        ddLoadMs = timer.elapsed();
    }
    const bool same = QFileInfo(file).size() == bytes;
    std::printf("%6d tables (%6d drawn objects, %9lld bytes): save %6lld ms, open %6lld ms, save again %6lld ms "
                "(aim at 10000: < 3000 ms each); of a save: data dictionary text %lld ms, diagrams text %lld ms, "
                "whole text %lld ms, thumbnail %lld ms; "
                "of an open: data dictionary %lld ms; built in %lld ms; "
                "built through the API (20 columns a table) in %lld ms (aim at 10000: < 2000); peak %ld kB; %s\n",
                tables, controls, static_cast<long long>(bytes), static_cast<long long>(saveMs),
                static_cast<long long>(openMs), static_cast<long long>(resaveMs), static_cast<long long>(ddMs), static_cast<long long>(diagramsMs),
                static_cast<long long>(versionMs), static_cast<long long>(thumbnailMs),
                static_cast<long long>(ddLoadMs), static_cast<long long>(buildMs), static_cast<long long>(apiMs),
                BenchStatusKB("VmHWM"), same ? "second save same size" : "SECOND SAVE DIFFERS");
    std::printf("RESULT %d %lld %lld %lld\n", tables, static_cast<long long>(openMs), static_cast<long long>(saveMs),
                static_cast<long long>(apiMs));
    std::fflush(stdout);
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return bench_Run(args[1].toInt());
    QStringList sizes = args;
    if (sizes.isEmpty())
        sizes = {QStringLiteral("200"), QStringLiteral("2000"), QStringLiteral("10000"), QStringLiteral("50000")};
    int failures = 0;
    std::vector<TBenchSizeFigures> figures;
    for (const QString& tables : sizes) {
        // A process of its own per size, so that its peak memory is its own.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--one"), tables});
        child.waitForFinished(-1);
        BenchCollectResults(child.readAllStandardOutput(), figures);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            ++failures;
    }
    bool within = true;
    within &= BenchCheckAimAt(figures, 10000, 0, "open (best of 3)", 3000);
    within &= BenchCheckAimAt(figures, 10000, 1, "save", 3000);
    within &= BenchCheckAimAt(figures, 10000, 2, "build through the API (best of 3)", 2000);
    within &= BenchCheckGrowth(figures, 0, "open");
    within &= BenchCheckGrowth(figures, 2, "build through the API");
    std::fflush(stdout);
    return failures == 0 && within ? 0 : 1;
}
