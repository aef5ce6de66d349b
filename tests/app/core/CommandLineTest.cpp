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
    explicit cmdtest_StderrCapture(const QString& fileName) : m_fileName(fileName)
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        FILE* f = std::fopen(fileName.toLocal8Bit().constData(), "w");
        dup2(fileno(f), STDERR_FILENO);
        std::fclose(f);
    }
    ~cmdtest_StderrCapture() { restore(); }
    QString text()
    {
        restore();
        return QString::fromLocal8Bit(testsupport::readBytes(m_fileName));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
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
    TCommandLineHost host()
    {
        TCommandLineHost h;
        h.OpenProject = [this](const QString& name) {
            calls << QStringLiteral("open ") + name;
            if (raiseOnOpen)
                throw EBRNException(QStringLiteral("Unsupported file format."));
        };
        h.Generate = [this] {
            calls << QStringLiteral("generate");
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
        project = dir.file(QStringLiteral("a b.tvk"));
        testsupport::writeBytes(project, "x");
    }
    testsupport::TempDir dir;
    QString project;
};

TEST(CommandLine, StripOuterQuotes)
{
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
    const struct {
        QStringList parameters;
        TCommandLineOutcome outcome;
        const char* raised;  // nullptr: nothing raised
        QStringList calls;
    } cases[] = {
        {{}, TCommandLineOutcome::NoParameters, nullptr, {}},
        {{missing}, TCommandLineOutcome::NothingOpened, nullptr, {}},
        {{dir.path()}, TCommandLineOutcome::NothingOpened, nullptr, {}},
        {{QLatin1Char('"') + project + QLatin1Char('"')}, TCommandLineOutcome::Opened, nullptr, {"open " + project}},
        {{project, QStringLiteral("-generate")}, TCommandLineOutcome::Generated, nullptr,
         {"open " + project, "generate", "close"}},
        {{QLatin1Char('\'') + project + QLatin1Char('\''), QStringLiteral("-x"), QStringLiteral("-GENERATE")},
         TCommandLineOutcome::Generated, nullptr, {"open " + project, "generate", "close"}},
        {{project, QStringLiteral("-x")}, TCommandLineOutcome::NoParameters, GenerateRequiredText, {}},
        {{project, QStringLiteral("generate")}, TCommandLineOutcome::NoParameters, GenerateRequiredText, {}},
        {{QStringLiteral("-generate"), project}, TCommandLineOutcome::NoParameters, NoValidFileText, {}},
        {{missing, QStringLiteral("-generate")}, TCommandLineOutcome::NoParameters, NoValidFileText, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        cmdtest_Host host;
        TCommandLine commandLine;
        TCommandLineOutcome outcome = TCommandLineOutcome::NoParameters;
        try {
            outcome = ProcessCommandLine(c.parameters, commandLine, host.host());
            EXPECT_EQ(c.raised, nullptr) << n;
        } catch (const EBRNException& e) {
            ASSERT_NE(c.raised, nullptr) << n << " " << e.what();
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.raised)) << n;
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
    const struct {
        QStringList parameters;
        TGenerationResult result;
        bool raiseOnOpen;
        int withoutDisplay;  // the exit code
        const char* message; // on standard error
    } cases[] = {
        {{project, QStringLiteral("-generate")}, TGenerationResult::Done, false, 0, nullptr},
        {{project, QStringLiteral("-generate")}, TGenerationResult::Failed, false, 1, nullptr},
        {{project, QStringLiteral("-x")}, TGenerationResult::Done, false, 2, GenerateRequiredText},
        {{QStringLiteral("-generate"), project}, TGenerationResult::Done, false, 2, NoValidFileText},
        {{project, QStringLiteral("-generate")}, TGenerationResult::Done, true, 2, "Unsupported file format."},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (const bool display : {false, true}) {
            cmdtest_Host host;
            host.result = c.result;
            host.raiseOnOpen = c.raiseOnOpen;
            TCommandLineRun run(c.parameters);
            run.WithoutDisplay = [display] { return !display; };
            int exited = -1;
            run.ExitProgram = [&](int code) { exited = code; };
            QStringList reported;
            run.ReportError = [&](const QString& message) {
                reported << message;
                ShowErrorMessage(message);
            };
            cmdtest_StderrCapture capture(dir.file(QStringLiteral("stderr.txt")));
            const int code = run.Run(host.host());
            const QString err = capture.text();
            if (display) {
                // With a display the program goes on as the Part says: after
                // an error it stays open.
                EXPECT_EQ(code, -1) << n;
                EXPECT_EQ(exited, -1) << n;
                if (c.withoutDisplay == 2)
                    EXPECT_FALSE(host.calls.contains(QStringLiteral("close"))) << n;
            } else {
                EXPECT_EQ(code, c.withoutDisplay) << n;
                EXPECT_EQ(exited, c.withoutDisplay) << n;
                EXPECT_EQ(host.calls.count(QStringLiteral("close")), 1) << n;
            }
            if (c.message) {
                EXPECT_EQ(reported, QStringList{QString::fromLatin1(c.message)}) << n;
                EXPECT_EQ(err.count(QString::fromLatin1(c.message)), 1) << n << " " << err.toStdString();
            }
        }
        ++n;
    }
}

TEST_F(CommandLineTest, EveryServiceMessageIsCopiedToStandardError)
{
    QStringList inner;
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
    } services;
    services.log = &inner;
    SetUserServices(&services);
    cmdtest_StderrCapture capture(dir.file(QStringLiteral("stderr.txt")));
    {
        TCommandLineServices echo;
        EXPECT_EQ(&UserServices(), &echo);
        // The wrapped services still answer (a message box takes its own default).
        EXPECT_FALSE(AskYesNo(QStringLiteral("Convert the file?")));
        ShowInfoMessage(QStringLiteral("Some notice."));
    }
    EXPECT_EQ(&UserServices(), &services);
    SetUserServices(nullptr);
    {
        // Over the headless default each text reaches standard error once.
        TCommandLineServices echo;
        ShowErrorMessage(QStringLiteral("Broken."));
        EXPECT_TRUE(AskYesNo(QStringLiteral("Go on?")));
    }
    const QString err = capture.text();
    EXPECT_EQ(inner, (QStringList{QStringLiteral("Convert the file?"), QStringLiteral("Some notice.")}));
    for (const char* text : {"Convert the file?", "Some notice.", "Broken.", "Go on?"})
        EXPECT_EQ(err.count(QLatin1String(text)), 1) << text << "\n" << err.toStdString();
}
