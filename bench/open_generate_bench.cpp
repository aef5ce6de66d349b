// Opening a project and generating its create script through the program's
// own road, for projects of 1,000, 10,000 and 50,000 tables (a key column and
// two more, a relationship to an earlier table, all on the main diagram;
// target PostgreSQL 15, script files as generation options):
// - open: the main window's open road (TProjectRoad.OpenProject: the file
//   read, then the adaptation to the target and the diagrams' refresh);
// - generate: the unattended generation run of "tarvik FILE -generate"
//   (TGenerationRun.GenerateDatabase(true): copy, preparation, script);
// - program: the built program itself, "tarvik FILE -generate" without a
//   display, start to end (when the program is built beside the bench).
// Each size runs in a process of its own; each figure is the best of 3.
// Aims at 10,000 tables: open under 3 s, the whole program run under 2.5 s;
// each figure grows at most 12 times per 10 times the tables.
//
//   open_generate_bench [tables ...]
#include "app/core/AppOptions.h"
#include "BenchFigures.h"
#include "BenchProjectModel.h"
#include "app/core/AppStartup.h"
#include "app/core/GenerationRun.h"
#include "app/core/ProjectRoad.h"
#include "app/core/UpdateCheck.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include <QGuiApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The road's questions answered as an unattended run would.
class TBenchHost : public TProjectRoadHost {
public:
    bool AskYesNo(const QString&) override { return true; }
    int AskYesNoCancel(const QString&) override { return 7; }
    void ShowInfoMessage(const QString&) override {}
    void ShowProgress(const QString&) override {}
    void HideProgress() override {}
    bool ShowSaveProjectAs(QString&) override { return false; }
    QString SelectProjectFile(const QString&) override { return QString(); }
    QString SelectTargetDatabase(const QString&, bool) override { return QString(); }
    void ShowMergeConflicts(const QStringList&) override {}
    void AddRecentFile(const QString&) override {}
};


// The program's own start: not a first run, no update check, its folders in `home`.
QProcessEnvironment ogbench_ProgramEnvironment(const QString& home)
{
    const QString config = home + QStringLiteral("/config");
    const QString data = home + QStringLiteral("/data");
    const QString runtime = home + QStringLiteral("/runtime");
    for (const QString& folder : QStringList{config, data, runtime, home + QStringLiteral("/Documents")})
        QDir().mkpath(folder);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        RegistryStore store(config + QStringLiteral("/Brennholt/Tarvik for Databases/registry"));
        TAppOptions options(&store);
        options.FirstRun = false;
        options.FirstRunModel = QString::fromLatin1(DefaultFirstRunModel);
        options.FirstRunDate = QDate::currentDate();
        options.DataDirectory = data + QLatin1Char('/');
        options.PackagesDirectory = data + QLatin1Char('/');
        options.LogFilesDirectory = home + QLatin1Char('/');
        options.WriteApplicationKey();
        options.WriteOptionsToRegistry();
        WriteUpdateSchedule(store, QString::fromLatin1(ScheduleByMenu));
        WriteUpdateDate(store, QDateTime::currentDateTime());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

int ogbench_Run(int tables)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.tvk"));
    const QString createFile = dir.filePath(QStringLiteral("bench_create.sql"));
    {
        TBRNProject p;
        BuildBenchProject(p, tables, QStringLiteral("postgresql15"));
        TBRNSettingsList& params = p.ProjectSettings->GenDB_DBParams;
        params.SetValue(QStringLiteral("SQLCREATEFILE"), createFile);
        params.SetValue(QStringLiteral("SQLDROPFILE"), QString());
        p.SetFileName(file);
        p.Save();
    }
    QElapsedTimer timer;
    qint64 openMs = -1;
    qint64 generateMs = -1;
    bool generated = true;
    auto best = [](qint64& figure, qint64 ms) { figure = figure < 0 ? ms : std::min(figure, ms); };
    for (int repeat = 0; repeat < 3; ++repeat) {
        TBRNProjects projects;
        SetProjects(&projects);
        TBenchHost host;
        TProjectRoad road(projects, host);
        timer.start();
        road.OpenProject(file);
        best(openMs, timer.elapsed());
        TGenerationRun run(projects.GetActiveProject());
        run.LogFilesDirectory = dir.path() + QLatin1Char('/');
        timer.restart();
        generated &= run.GenerateDatabase(true) == TGenerationResult::Done;
        best(generateMs, timer.elapsed());
        SetProjects(nullptr);
    }
    const qint64 scriptBytes = QFileInfo(createFile).size();

    // The program itself, when it is built beside the bench.
    qint64 programMs = -1;
    int programExit = -1;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/tarvik");
    if (QFileInfo(program).isExecutable()) {
        const QProcessEnvironment environment = ogbench_ProgramEnvironment(dir.filePath(QStringLiteral("home")));
        for (int repeat = 0; repeat < 3 && programExit <= 0; ++repeat) {
            QFile::remove(createFile);
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            timer.restart();
            child.start(program, {file, QStringLiteral("-generate")});
            child.waitForFinished(-1);
            best(programMs, timer.elapsed());
            programExit = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        }
    }
    const QByteArray programText =
        programMs < 0 ? QByteArray("not built beside the bench")
                      : QStringLiteral("%1 ms (exit %2)").arg(programMs).arg(programExit).toLatin1();
    std::printf("%6d tables: open %6lld ms, generate %6lld ms, "
                "script %lld bytes%s; program \"tarvik FILE -generate\" %s\n",
                tables, static_cast<long long>(openMs), static_cast<long long>(generateMs),
                static_cast<long long>(scriptBytes), generated ? "" : " GENERATION FAILED", programText.constData());
    std::printf("RESULT %d %lld %lld %lld\n", tables, static_cast<long long>(openMs),
                static_cast<long long>(generateMs), static_cast<long long>(programMs));
    std::fflush(stdout);
    return generated && (programExit == 0 || programExit == -1) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterProgramClasses();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--one"))
        return ogbench_Run(args[1].toInt());
    QStringList sizes = args;
    if (sizes.isEmpty())
        sizes = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("50000")};
    int failures = 0;
    std::vector<TBenchSizeFigures> figures;
    for (const QString& tables : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(app.applicationFilePath(), {QStringLiteral("--one"), tables});
        child.waitForFinished(-1);
        BenchCollectResults(child.readAllStandardOutput(), figures);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            ++failures;
    }
    bool within = true;
    within &= BenchCheckAimAt(figures, 10000, 0, "open (the program's open road)", 3000);
    within &= BenchCheckAimAt(figures, 10000, 2, "\"tarvik FILE -generate\", the whole process", 2500);
    within &= BenchCheckGrowth(figures, 0, "open");
    within &= BenchCheckGrowth(figures, 1, "generate");
    within &= BenchCheckGrowth(figures, 2, "\"tarvik FILE -generate\"");
    std::fflush(stdout);
    return failures == 0 && within ? 0 : 1;
}
