// The program started as a separate process, offscreen, with its own home,
// configuration and data folders and a registry seeded so that the start is
// not a first run: "tarvik shop.tvk -generate" writes the scripts and the
// log, leaves the project file alone and exits with the run's code.
#include "app/core/ShopProject.h"

#include "app/core/AppOptions.h"
#include "app/core/CommandLine.h"
#include "app/core/GenerationRun.h"
#include "app/core/ModelCheck.h"
#include "app/core/UpdateCheck.h"
#include "foundation/RegistryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

class CommandLineProcessTest : public shopfix::shopfix_Fixture {
protected:
    void SetUp() override
    {
        shopfix::shopfix_Fixture::SetUp();
        home = file(QStringLiteral("home"));
        config = file(QStringLiteral("config"));
        data = file(QStringLiteral("data"));
        documents = home + QStringLiteral("/Documents");
        for (const QString& folder : {home, config, data, documents})
            QDir().mkpath(folder);
        seedRegistry();

        projectFile = file(QStringLiteral("shop.tvk"));
        shopfix::shopfix_OpenShop(*project, projectFile);
        createFile = file(QStringLiteral("out/shop_create.sql"));
        dropFile = file(QStringLiteral("out/shop_drop.sql"));
        QDir().mkpath(file(QStringLiteral("out")));
        shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
        project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("1"));
        project->Save();
    }

    // Not a first run, no update check, the log files in a folder of the test.
    void seedRegistry()
    {
        RegistryStore store(config + QStringLiteral("/Brennholt/Tarvik for Databases/registry"));
        TAppOptions options(&store);
        options.FirstRun = false;
        options.FirstRunModel = QString::fromLatin1(DefaultFirstRunModel);
        options.FirstRunDate = QDate::currentDate();
        options.DataDirectory = data + QLatin1Char('/');
        options.PackagesDirectory = data + QLatin1Char('/');
        options.LogFilesDirectory = logDir + QLatin1Char('/');
        options.WriteApplicationKey();
        options.WriteOptionsToRegistry();
        WriteUpdateSchedule(store, QString::fromLatin1(ScheduleByMenu));
        WriteUpdateDate(store, QDateTime::currentDateTime());
    }

    struct Result {
        int exitCode = -1;
        QString out;
        QString errors;
    };
    Result runProgram(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), file(QStringLiteral("runtime")));
        QDir().mkpath(file(QStringLiteral("runtime")));
        QFile::setPermissions(file(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(testsupport::appDir() + QStringLiteral("/tarvik"), arguments);
        Result result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end within 60 s";
            return result;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QStringList logFiles() const
    {
        return QDir(logDir).entryList({QStringLiteral("CreateDBLog_*.txt")}, QDir::Files);
    }

    QString home, config, data, documents;
    QString createFile, dropFile, projectFile;
};

TEST_F(CommandLineProcessTest, GenerateWritesTheScriptsAndTheLogAndEnds)
{
    const QByteArray projectBytes = testsupport::readBytes(projectFile);
    const Result result = runProgram({projectFile, QStringLiteral("-generate")});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // One line says what was written: the scripts and the log.
    ASSERT_EQ(logFiles().size(), 1);
    EXPECT_EQ(result.out, QStringLiteral("Generated: %1, %2, %3\n")
                              .arg(createFile, dropFile, logDir + QLatin1Char('/') + logFiles().first()));

    // The create script: the golden file, and what the run makes in process.
    const QByteArray create = testsupport::readBytes(createFile);
    ASSERT_FALSE(create.isEmpty());
    EXPECT_EQ(create, testsupport::readBytes(testsupport::sourceDir() +
                                             QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql")));
    const QString inProcess = file(QStringLiteral("out/in_process_create.sql"));
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLCREATEFILE"), inProcess);
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"), QString());
    EXPECT_EQ(logFiles().size(), 1);
    TGenerationRun run(project);
    run.LogFilesDirectory = file(QStringLiteral("out"));
    ASSERT_EQ(run.GenerateDatabase(true), TGenerationResult::Done);
    EXPECT_EQ(create, testsupport::readBytes(inProcess));

    EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE \"order_line\""));
    // Command-line mode asks nothing and saves nothing.
    EXPECT_EQ(testsupport::readBytes(projectFile), projectBytes);
}

TEST_F(CommandLineProcessTest, HeaderNamesTheProjectFile)
{
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("0"));
    project->Save();
    const Result result = runProgram({QLatin1Char('"') + projectFile + QLatin1Char('"'), QStringLiteral("-GENERATE")});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    const QString create = QString::fromUtf8(testsupport::readBytes(createFile));
    const qsizetype line = create.indexOf(QStringLiteral("Project file:"));
    ASSERT_GE(line, 0) << create.left(600).toStdString();
    EXPECT_TRUE(create.mid(line, create.indexOf(QLatin1Char('\n'), line) - line).contains(QStringLiteral("shop.tvk")));
}

TEST_F(CommandLineProcessTest, WrongCommandLinesAndFailedRunsGiveTheirCodes)
{
    // A project file followed by another option only: an error, nothing generated.
    Result result = runProgram({projectFile, QStringLiteral("-x")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.contains(QString::fromLatin1(GenerateRequiredText))) << result.errors.toStdString();
    result = runProgram({QStringLiteral("-generate"), projectFile});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.contains(QString::fromLatin1(NoValidFileText))) << result.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(createFile));

    // A model check that finds errors stops the run before anything is
    // written; its findings go to standard error too.
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("CHECKMODEL"), QStringLiteral("1"));
    project->Save();
    result = runProgram({projectFile, QStringLiteral("-generate")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.errors.contains(QString::fromLatin1(ModelContainsErrorsText))) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Error: Entity name \"order\" contains a reserved word.")))
        << result.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(createFile));
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("CHECKMODEL"), QStringLiteral("0"));

    // A drop script into a folder that does not exist: the run fails clearly.
    project->ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("SQLDROPFILE"),
                                                      file(QStringLiteral("missing/shop_drop.sql")));
    project->Save();
    result = runProgram({projectFile, QStringLiteral("-generate")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("does not exist"))) << result.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(createFile));
}

TEST_F(CommandLineProcessTest, AFirstRunOnAFreshMachineStillRunsItsCommandLineAndEnds)
{
    // No settings at all: the program's first run, in a home without a
    // documents folder, where the log goes by default.
    QDir(config).removeRecursively();
    QDir().mkpath(config);
    QDir(documents).removeRecursively();
    const Result result = runProgram({projectFile, QStringLiteral("-generate")});
    EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Nothing was asked about the default folders, which are not the user's;
    // standard error holds only the model check's errors (the shop names a
    // table with a reserved word), which do not stop the run.
    EXPECT_TRUE(result.errors.contains(QStringLiteral("Error: Entity name \"order\" contains a reserved word.")))
        << result.errors.toStdString();
    for (const QString& line : result.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QLatin1String("Error: "))) << line.toStdString();
    const QStringList logs = QDir(documents).entryList({QStringLiteral("CreateDBLog_*.txt")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(result.out.contains(documents + QLatin1Char('/') + logs.first())) << result.out.toStdString();
    EXPECT_EQ(testsupport::readBytes(createFile),
              testsupport::readBytes(testsupport::sourceDir() +
                                     QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql")));

    // The first run was recorded: the next start is an ordinary one.
    RegistryStore store(config + QStringLiteral("/Brennholt/Tarvik for Databases/registry"));
    TAppOptions options(&store);
    options.ReadOptionsFromRegistry();
    EXPECT_FALSE(options.FirstRun);
}

TEST_F(CommandLineProcessTest, ALogThatCannotBeWrittenFailsTheRun)
{
    // A log folder that exists but takes no files, not even from root.
    const QString noFiles = QStringLiteral("/proc/");
    ASSERT_TRUE(QFileInfo(noFiles).isDir());
    {
        RegistryStore store(config + QStringLiteral("/Brennholt/Tarvik for Databases/registry"));
        TAppOptions options(&store);
        options.ReadOptionsFromRegistry();
        options.LogFilesDirectory = noFiles;
        options.WriteOptionsToRegistry();
    }
    const Result result = runProgram({projectFile, QStringLiteral("-generate")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.errors.contains(QStringLiteral("The generation log could not be written in the folder \"/proc/\".")))
        << result.errors.toStdString();
    EXPECT_FALSE(result.errors.contains(QString::fromLatin1(GenerationFailedText))) << result.errors.toStdString();
    EXPECT_EQ(result.out, QString());
}

TEST_F(CommandLineProcessTest, AnOlderFileIsConvertedForTheRunWithoutABackup)
{
    QByteArray bytes = testsupport::readBytes(projectFile);
    ASSERT_TRUE(bytes.contains("<FILEFORMATVERSION>140<"));
    bytes.replace("<FILEFORMATVERSION>140<", "<FILEFORMATVERSION>120<");
    testsupport::writeBytes(projectFile, bytes);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    for (int run = 0; run < 2; ++run) {
        const Result result = runProgram({projectFile, QStringLiteral("-generate")});
        EXPECT_EQ(result.exitCode, 0) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains(QStringLiteral("It is converted for this run only")))
            << result.errors.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    EXPECT_EQ(testsupport::readBytes(projectFile), bytes);
    EXPECT_EQ(testsupport::readBytes(createFile),
              testsupport::readBytes(testsupport::sourceDir() +
                                     QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql")));
}
