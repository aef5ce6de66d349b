/*
 * Checks how the parameters of a start become a kind of start, a raised message, a list of
 * requests to the main window or an exit code, all without a window. ProcessCommandLine and
 * TCommandLineRun are handed a TCommandLineHost whose callbacks cmdtest_Host fills with lambdas;
 * these log each call in order and return or throw what the test asks for. Messages meant for
 * standard error are read back by redirecting the descriptor of the whole process to a file, which
 * has to be undone before that file is read.
 */
#include "app/core/CommandLine.h"

#include "foundation/BRNException.h"
#include "support/TestSupport.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Captures what the process writes to standard error while it lives.
class cmdtest_StderrCapture {
public:
    // Flushes first, so text already buffered goes to the old target. dup keeps that target in
    // m_saved; dup2 then makes the standard error descriptor a second handle on the file, which is
    // why closing f does not end the capture.
    explicit cmdtest_StderrCapture(const QString& fileName) : m_fileName(fileName)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        FILE* f = std::fopen(fileName.toLocal8Bit().constData(), "w");
        dup2(fileno(f), STDERR_FILENO);
        std::fclose(f);
    }
    // Puts standard error back even when a failed ASSERT leaves the test before text() is called.
    ~cmdtest_StderrCapture() { restore(); }
    // Ends the capture for good: the descriptor is restored before the file is read, so output
    // written later is not in the result.
    QString text()
    {
        restore();
        return QString::fromLocal8Bit(testsupport::readBytes(m_fileName));
    }

private:
    void restore()
    {
        // A value of -1 marks a capture already ended. text() and then the destructor both come
        // here, and the second call must not use the closed descriptor.
        if (m_saved < 0)
            return;
        // Has to happen while the descriptor still leads to the file, or buffered text would end
        // up on the real standard error.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    QString m_fileName;
    int m_saved = -1;
};

// What processing asked of the main window, in order.
struct cmdtest_Host {
    QStringList calls;
    TGenerationResult result = TGenerationResult::Done;
    bool raiseOnOpen = false;
    // The callbacks capture this, so the cmdtest_Host has to stay alive and in place while the
    // returned host is in use.
    TCommandLineHost host()
    {
        TCommandLineHost h;
        h.OpenProject = [this](const QString& name) {
            calls << QStringLiteral("open ") + name;
            if (raiseOnOpen)
                throw EBRNException(QStringLiteral("Unsupported file format."));
        };
        h.Generate = [this](QStringList& written) {
            calls << QStringLiteral("generate");
            // Filled in whatever the result, so the test of a failed run shows that its file names
            // are not printed.
            written = {QStringLiteral("/out/create.sql"), QStringLiteral("/out/CreateDBLog_202612181.txt")};
            return result;
        };
        h.CloseMainWindow = [this] { calls << QStringLiteral("close"); };
        return h;
    }
};

} // namespace

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The blank in the name makes the quoted forms meaningful. The file has to exist, but its
        // one byte is not read as a project, since opening is a callback here.
        project = dir.file(QStringLiteral("a b.tvk"));
        testsupport::writeBytes(project, "x");
    }
    testsupport::TempDir dir;
    QString project;
};

TEST(CommandLine, StripOuterQuotes)
{
    // Only a closed pair of the same quote counts, and only the outermost one is removed. Inside
    // it a doubled quote of that kind becomes a single one, so 'it''s.tvk' gives it's.tvk, while a
    // quote that is merely opened stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain.tvk", "plain.tvk"},
        {"\"a b.tvk\"", "a b.tvk"},
        {"'a b.tvk'", "a b.tvk"},
        {"\"it\"\"s.tvk\"", "it\"s.tvk"},
        {"'it''s.tvk'", "it's.tvk"},
        {"\"open.tvk", "\"open.tvk"},
        {"'open.tvk", "'open.tvk"},
        {"\"\"", ""},
        {"x\"y\"", "x\"y\""},
        {"\"'a'\"", "'a'"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripOuterQuotes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(CommandLineTest, FormsOfTheCommandLine)
{
    const QString missing = dir.file(QStringLiteral("missing.tvk"));
    const QString cannotFind = QStringLiteral("Cannot find file \"%1\".").arg(missing);
    const QString folder =
        QStringLiteral("\"%1\" is a folder, not a project file. Give the project file (.tvk or .tvkproj) itself.")
            .arg(dir.path());
    // Named variables keep the bytes alive, because the rows below hold plain pointers into them.
    const QByteArray cannotFindText = cannotFind.toUtf8();
    const QByteArray folderText = folder.toUtf8();
    const QByteArray missingWithReason = (QString::fromLatin1(NoValidFileText) + QLatin1Char(' ') + cannotFind).toUtf8();
    // The first parameter has to be the file: -generate before it is refused, while after it
    // another option may stand between and upper case is accepted. Rows that raise expect no call
    // to the window at all.
    const struct {
        QStringList parameters;
        TCommandLineOutcome outcome;
        const char* raised;  // nullptr: nothing raised
        QStringList calls;
    } cases[] = {
        {{}, TCommandLineOutcome::NoParameters, nullptr, {}},
        // A lone parameter that names no usable file says why.
        {{missing}, TCommandLineOutcome::NoParameters, cannotFindText.constData(), {}},
        {{dir.path()}, TCommandLineOutcome::NoParameters, folderText.constData(), {}},
        {{QStringLiteral("-x")}, TCommandLineOutcome::NoParameters,
         "Unknown command-line option \"-x\". \"tarvik --help\" lists the options.", {}},
        {{QStringLiteral("-Generate")}, TCommandLineOutcome::NoParameters, NoValidFileText, {}},
        {{QLatin1Char('"') + project + QLatin1Char('"')}, TCommandLineOutcome::Opened, nullptr, {"open " + project}},
        {{project, QStringLiteral("-generate")}, TCommandLineOutcome::Generated, nullptr,
         {"open " + project, "generate", "close"}},
        {{QLatin1Char('\'') + project + QLatin1Char('\''), QStringLiteral("-x"), QStringLiteral("-GENERATE")},
         TCommandLineOutcome::Generated, nullptr, {"open " + project, "generate", "close"}},
        {{project, QStringLiteral("-x")}, TCommandLineOutcome::NoParameters, GenerateRequiredText, {}},
        {{project, QStringLiteral("generate")}, TCommandLineOutcome::NoParameters, GenerateRequiredText, {}},
        {{QStringLiteral("-generate"), project}, TCommandLineOutcome::NoParameters, NoValidFileText, {}},
        {{missing, QStringLiteral("-generate")}, TCommandLineOutcome::NoParameters, missingWithReason.constData(),
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        cmdtest_Host host;
        TCommandLine commandLine;
        // A row that raises never assigns outcome, so it keeps this value; that is why those rows
        // list NoParameters.
        TCommandLineOutcome outcome = TCommandLineOutcome::NoParameters;
        try {
            outcome = ProcessCommandLine(c.parameters, commandLine, host.host());
            EXPECT_EQ(c.raised, nullptr) << n;
        } catch (const EBRNException& e) {
            ASSERT_NE(c.raised, nullptr) << n << " " << e.what();
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.raised)) << n;
        }
        EXPECT_EQ(outcome, c.outcome) << n;
        EXPECT_EQ(host.calls, c.calls) << n;
        ++n;
    }
    cmdtest_Host failing;
    failing.result = TGenerationResult::Failed;
    TCommandLine commandLine;
    EXPECT_EQ(ProcessCommandLine({project, QStringLiteral("-generate")}, commandLine, failing.host()),
              TCommandLineOutcome::GenerationFailed);
    // A failed generation still closes the window.
    EXPECT_EQ(failing.calls.last(), QStringLiteral("close"));
    EXPECT_EQ(commandLine.Values.GetValue(QStringLiteral("generate")), QStringLiteral("YES"));
}

TEST_F(CommandLineTest, UnattendedExitCodesAndMessagesOnStandardError)
{
    // Exit code 0 stands for a finished generation, 1 for one that failed, and 2 for a command
    // line that was refused or a project whose opening raised an error.
    const struct {
        QStringList parameters;
        TGenerationResult result;
        bool raiseOnOpen;
        int exitCode;
        const char* message; // on standard error
    } cases[] = {
        {{project, QStringLiteral("-generate")}, TGenerationResult::Done, false, 0, nullptr},
        {{project, QStringLiteral("-generate")}, TGenerationResult::Failed, false, 1, nullptr},
        {{project, QStringLiteral("-x")}, TGenerationResult::Done, false, 2, GenerateRequiredText},
        {{QStringLiteral("-generate"), project}, TGenerationResult::Done, false, 2, NoValidFileText},
        {{QStringLiteral("-generate")}, TGenerationResult::Done, false, 2, NoValidFileText},
        {{project, QStringLiteral("-generate")}, TGenerationResult::Done, true, 2, "Unsupported file format."},
    };
    int n = 0;
    for (const auto& c : cases) {
        cmdtest_Host host;
        host.result = c.result;
        host.raiseOnOpen = c.raiseOnOpen;
        TCommandLineRun run(c.parameters);
        // Holds for the project with -x as well: two parameters without -generate still make an
        // unattended run, which has to end with a code.
        ASSERT_TRUE(run.IsGenerationRun()) << n;
        int exited = -1;
        run.ExitProgram = [&](int code) { exited = code; };
        QStringList reported;
        run.ReportError = [&](const QString& message) {
            reported << message;
            // Passes the text on after logging it, so the count of 1 in the captured output also
            // shows that the run does not write it a second time.
            ShowErrorMessage(message);
        };
        QStringList printed;
        run.PrintResult = [&](const QString& line) { printed << line; };
        cmdtest_StderrCapture capture(dir.file(QStringLiteral("stderr.txt")));
        const int code = run.Run(host.host());
        const QString err = capture.text();
        // Display or not, the run ends with its code and the window closed.
        EXPECT_EQ(code, c.exitCode) << n;
        EXPECT_EQ(exited, c.exitCode) << n;
        EXPECT_EQ(host.calls.count(QStringLiteral("close")), 1) << n;
        // One line names what a successful run wrote; a failed run prints none.
        if (c.exitCode == 0) {
            EXPECT_EQ(printed, QStringList{QStringLiteral("Generated: /out/create.sql, /out/CreateDBLog_202612181.txt")});
        } else {
            EXPECT_TRUE(printed.isEmpty()) << n;
        }
        if (c.message) {
            EXPECT_EQ(reported, QStringList{QString::fromLatin1(c.message)}) << n;
            EXPECT_EQ(err.count(QString::fromLatin1(c.message)), 1) << n << " " << err.toStdString();
        }
        ++n;
    }
    // A lone project file is an interactive start: nothing ends.
    TCommandLineRun interactive({project});
    EXPECT_FALSE(interactive.IsGenerationRun());
    int exited = -1;
    interactive.ExitProgram = [&](int code) { exited = code; };
    cmdtest_Host host;
    EXPECT_EQ(interactive.Run(host.host()), -1);
    EXPECT_EQ(exited, -1);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("open ") + project});
}

TEST(CommandLine, KindsOfStart)
{
    // One parameter without -generate is interactive, even an unknown option; a file with a second
    // parameter is unattended whether or not that is -generate. A help option wins over -generate.
    const struct {
        QStringList parameters;
        TStartKind kind;
    } cases[] = {
        {{}, TStartKind::Interactive},
        {{QStringLiteral("a.tvk")}, TStartKind::Interactive},
        {{QStringLiteral("-x")}, TStartKind::Interactive},
        {{QStringLiteral("-GENERATE")}, TStartKind::Unattended},
        {{QStringLiteral("a.tvk"), QStringLiteral("-generate")}, TStartKind::Unattended},
        {{QStringLiteral("a.tvk"), QStringLiteral("b")}, TStartKind::Unattended},
        {{QStringLiteral("--help")}, TStartKind::Help},
        {{QStringLiteral("a.tvk"), QStringLiteral("-generate"), QStringLiteral("-h")}, TStartKind::Help},
        {{QStringLiteral("-?")}, TStartKind::Help},
        {{QStringLiteral("--version")}, TStartKind::Version},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyStart(c.parameters), c.kind) << c.parameters.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(UsageText().contains(QStringLiteral("tarvik PROJECT -generate")));
}

TEST_F(CommandLineTest, AnUnreadableFileIsNamedAsSuch)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // Write permission alone leaves a file that exists but cannot be read, which has a message of
    // its own, different from that of a missing file.
    QFile::setPermissions(project, QFileDevice::WriteOwner);
    const QString problem = ProjectFileProblem(project);
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Cannot read file \"") + project)) << problem.toStdString();
    QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ProjectFileProblem(project), QString());
}

TEST_F(CommandLineTest, EveryServiceMessageGoesToStandardErrorAndNoBoxWaits)
{
    QStringList inner;
    // Stands for the services of the window. Its AskYesNo answers false while the test expects
    // true, so a forwarded question would show in the answer as well as in the log.
    struct Inner : TUserServices {
        QStringList* log = nullptr;
        bool AskYesNo(const QString& q) override
        {
            *log << q;
            return false;
        }
        int ShowInfoMessage(const QString& t) override
        {
            *log << t;
            return 1;
        }
        int ShowErrorMessage(const QString& t) override
        {
            *log << t;
            return 1;
        }
    } services;
    services.log = &inner;
    SetUserServices(&services);
    cmdtest_StderrCapture capture(dir.file(QStringLiteral("stderr.txt")));
    {
        TCommandLineServices echo;
        EXPECT_EQ(&UserServices(), &echo);
        // The window's services (boxes) are never asked: the default answer.
        EXPECT_TRUE(AskYesNo(QStringLiteral("Convert the file?")));
        ShowInfoMessage(QStringLiteral("Some notice."));
        ShowErrorMessage(QStringLiteral("Broken."));
        {
            // Nested (the start's and the run's): each text still once.
            TCommandLineServices again;
            // The inner object has to write the text by itself and not also through the outer one,
            // or it would appear twice.
            EXPECT_EQ(AskYesNoCancel(QStringLiteral("Go on?")), 6);
        }
        // Each object puts back the services it found, so nested ones have to end in reverse
        // order, as the blocks ensure.
        EXPECT_EQ(&UserServices(), &echo);
    }
    EXPECT_EQ(&UserServices(), &services);
    // services is a local variable, so the global setting must not go on pointing to it.
    SetUserServices(nullptr);
    const QString err = capture.text();
    EXPECT_TRUE(inner.isEmpty()) << inner.join(QLatin1Char('\n')).toStdString();
    for (const char* text : {"Convert the file?", "Some notice.", "Broken.", "Go on?"})
        EXPECT_EQ(err.count(QLatin1String(text)), 1) << text << "\n" << err.toStdString();
}
