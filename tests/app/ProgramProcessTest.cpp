// The built program as a process, with its own home and registry store: a
// program folder without "definitions" ends with the error and exit code 1;
// "--help", bad command lines and a start without a display end at once with
// a clear message and their exit codes.
#include "app/core/CommandLine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

// Copies nothing but the executable into an empty folder, so the program starts from a place where
// none of the subdirectories it needs exist.
TEST(ProgramProcessTest, AProgramFolderWithoutDefinitionsEndsWithTheError)
{
    const QString built = testsupport::appDir() + QStringLiteral("/tarvik");
    // Stops with the path in the message when the program is not built, before the copy below can
    // fail less clearly.
    ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
    testsupport::TempDir dir;
    const QString program = dir.file(QStringLiteral("tarvik"));
    ASSERT_TRUE(QFile::copy(built, program));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders lie inside the temporary folder, so the run neither reads nor
    // changes the settings of the user who runs the tests.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("whatever.tvk"), QStringLiteral("-generate")});
    // False both when the 60 seconds run out and when the process could not be started; the exit
    // code read below would mean nothing then.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(process.readAllStandardError())
                    .contains(QStringLiteral("Unable to find the required subdirectories.")));
    // The start counted its session in its own store.
    const QByteArray registry =
        testsupport::readBytes(dir.file(QStringLiteral("config/Brennholt/Tarvik for Databases/registry")));
    // The store starts out empty, so one start must leave exactly 1, written as eight digits. Any
    // other count would mean that the run used a store that existed before.
    EXPECT_TRUE(registry.contains("\"sessionscounter\"=dword:00000001"));
}

namespace {

// What one run left behind. An exitCode of -1 stays when the program had to be killed, and since
// the table below expects only 0 and 2, such a run also fails the comparison there.
struct progtest_Result {
    int exitCode = -1;
    QString out;
    QString errors;
};

// Runs the built program in a home of its own; platform "" leaves the
// platform unset and removes the display variables (a machine without a
// display).
progtest_Result progtest_Run(const testsupport::TempDir& dir, const QStringList& arguments, const QString& platform)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
    // Both variables are removed on every run, so a named platform such as "offscreen" has to work
    // without a display too.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // The environment is copied from the test's own, where the platform may already be set.
    // Leaving it in place would let the "" cases run on that platform.
    if (platform.isEmpty())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(testsupport::appDir() + QStringLiteral("/tarvik"), arguments);
    progtest_Result result;
    // A hanging program is killed and waited for, so that no process outlives the test.
    // ADD_FAILURE is used because the ASSERT macros cannot return from a function that has a
    // result.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "the program did not end within 60 s: " << arguments.join(QLatin1Char(' ')).toStdString();
        return result;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// Runs a table of command lines and compares the exit code and a part of each output stream.
TEST(ProgramProcessTest, CommandLinesThatNeedNoWindowEndAtOnceWithTheirCodes)
{
    testsupport::TempDir dir;
    const QString missing = dir.file(QStringLiteral("missing.tvk"));
    const QString folder = dir.file(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString project = dir.file(QStringLiteral("p.tvk"));
    // The file exists but holds no project: with -generate it gets as far as the format error,
    // without it the start already ends at the missing display.
    testsupport::writeBytes(project, "x");
    // An expected text left as QString() is contained in every output, so it checks nothing for
    // that stream.
    const struct {
        QStringList arguments;
        const char* platform;  // "": no display at all
        int exitCode;
        QString out;     // part of standard output
        QString errors;  // part of standard error
    } cases[] = {
        {{QStringLiteral("--help")}, "", 0, QStringLiteral("tarvik PROJECT -generate"), QString()},
        {{QStringLiteral("--help")}, "offscreen", 0, QStringLiteral("Usage: tarvik"), QString()},
        {{QStringLiteral("--version")}, "", 0, QStringLiteral("Tarvik for Databases 14.4.1"), QString()},
        {{QStringLiteral("-generate")}, "", 2, QString(), QString::fromLatin1(NoValidFileText)},
        {{QStringLiteral("-generate")}, "offscreen", 2, QString(), QString::fromLatin1(NoValidFileText)},
        {{QStringLiteral("-x")}, "offscreen", 2, QString(), QStringLiteral("Unknown command-line option \"-x\".")},
        {{missing}, "", 2, QString(), QStringLiteral("Cannot find file \"%1\".").arg(missing)},
        {{folder}, "minimal", 2, QString(), QStringLiteral("\"%1\" is a folder, not a project file.").arg(folder)},
        {{}, "", 2, QString(), QString::fromLatin1(NeedsDisplayText)},
        {{project}, "offscreen", 2, QString(), QString::fromLatin1(NeedsDisplayText)},
        {{missing, QStringLiteral("-generate")}, "", 2, QString(),
         QString::fromLatin1(NoValidFileText) + QStringLiteral(" Cannot find file")},
        {{folder, QStringLiteral("-generate")}, "offscreen", 2, QString(), QStringLiteral("is a folder")},
        {{project, QStringLiteral("-generate")}, "", 2, QString(), QStringLiteral("Unsupported file format.")},
    };
    // All rows share one home folder, and the checks are EXPECTs, so a failing row does not keep
    // the later ones from running.
    for (const auto& c : cases) {
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString() + " on \"" + c.platform + "\"";
        const progtest_Result r = progtest_Run(dir, c.arguments, QString::fromLatin1(c.platform));
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.errors.toStdString();
        EXPECT_TRUE(r.out.contains(c.out)) << what << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.errors.contains(c.errors)) << what << "\n" << r.errors.toStdString();
        // The contains check above passes for an empty expectation whatever was printed, so a
        // successful run is compared in full here: it must write nothing to standard error.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.errors, QString()) << what;
        }
    }
}
