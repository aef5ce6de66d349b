#include "app/core/CommandLine.h"

#include "app/core/AppGuard.h"
#include "foundation/BRNException.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace {

QString cmdline_Dequote(const QString& text, QChar quote)
{
    QString result;
    qsizetype i = 1;
    bool closed = false;
    while (i < text.size()) {
        if (text[i] == quote) {
            if (i + 1 < text.size() && text[i + 1] == quote) {
                result += quote;
                i += 2;
                continue;
            }
            closed = true;
            break;
        }
        result += text[i++];
    }
    if (!closed)
        return text;
    // Closed before the end with nothing inside, and the text does not end
    // with the quote: not a quoted text.
    if (result.isEmpty() && i + 1 < text.size() && text.back() != quote)
        return text;
    return result;
}

bool cmdline_IsFile(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

} // namespace

QString StripOuterQuotes(const QString& text)
{
    if (text.startsWith(QLatin1Char('"')))
        return cmdline_Dequote(text, QLatin1Char('"'));
    if (text.startsWith(QLatin1Char('\'')))
        return cmdline_Dequote(text, QLatin1Char('\''));
    return text;
}

void TCommandLine::RegisterCommandLineOptions()
{
    if (!OptionList.contains(QStringLiteral("-generate"), Qt::CaseInsensitive))
        OptionList.append(QStringLiteral("-generate"));
}

void TCommandLine::ParseCommandLineOptions(const QStringList& parameters)
{
    for (const QString& parameter : parameters)
        if (parameter.startsWith(QLatin1Char('-')) && OptionList.contains(parameter, Qt::CaseInsensitive))
            Values.SetValue(parameter.mid(1).toLower(), QStringLiteral("YES"));
}

void TCommandLine::CheckRequiredCommandLineOptions() const
{
    if (Values.GetValue(QStringLiteral("generate")).isEmpty())
        throw EBRNException(QString::fromLatin1(GenerateRequiredText));
}

TCommandLineOutcome ProcessCommandLine(const QStringList& parameters, TCommandLine& commandLine,
                                       const TCommandLineHost& host)
{
    if (parameters.isEmpty())
        return TCommandLineOutcome::NoParameters;
    const QString fileName = StripOuterQuotes(parameters.constFirst());
    if (parameters.size() == 1) {
        if (!cmdline_IsFile(fileName))
            return TCommandLineOutcome::NothingOpened;
        if (host.OpenProject)
            host.OpenProject(fileName);
        return TCommandLineOutcome::Opened;
    }
    if (!cmdline_IsFile(fileName))
        throw EBRNException(QString::fromLatin1(NoValidFileText));
    commandLine.RegisterCommandLineOptions();
    commandLine.ParseCommandLineOptions(parameters);
    commandLine.CheckRequiredCommandLineOptions();
    if (host.OpenProject)
        host.OpenProject(fileName);
    TGenerationResult result = TGenerationResult::Done;
    if (!commandLine.Values.GetValue(QStringLiteral("generate")).isEmpty() && host.Generate)
        result = host.Generate();
    if (host.CloseMainWindow)
        host.CloseMainWindow();
    return result == TGenerationResult::Done ? TCommandLineOutcome::Generated
                                              : TCommandLineOutcome::GenerationFailed;
}

bool IsPlatformWithoutDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

// --- TCommandLineServices ----------------------------------------------------------

TCommandLineServices::TCommandLineServices()
{
    m_inner = &UserServices();
    SetUserServices(nullptr);
    m_innerIsHeadless = m_inner == &UserServices();
    SetUserServices(this);
}

TCommandLineServices::~TCommandLineServices()
{
    if (&UserServices() == this)
        SetUserServices(m_innerIsHeadless ? nullptr : m_inner);
}

void TCommandLineServices::Echo(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool TCommandLineServices::AskYesNo(const QString& question)
{
    Echo(question);
    return m_innerIsHeadless ? TUserServices::AskYesNo(question) : m_inner->AskYesNo(question);
}

int TCommandLineServices::AskYesNoCancel(const QString& question)
{
    Echo(question);
    return m_innerIsHeadless ? TUserServices::AskYesNoCancel(question) : m_inner->AskYesNoCancel(question);
}

int TCommandLineServices::ShowErrorMessage(const QString& text)
{
    Echo(text);
    return m_innerIsHeadless ? 1 : m_inner->ShowErrorMessage(text);
}

int TCommandLineServices::ShowInfoMessage(const QString& text)
{
    Echo(text);
    return m_innerIsHeadless ? 1 : m_inner->ShowInfoMessage(text);
}

void TCommandLineServices::ShowProgress(const QString& caption, int percent) { m_inner->ShowProgress(caption, percent); }
void TCommandLineServices::HideProgress() { m_inner->HideProgress(); }

int TCommandLineServices::MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    return m_inner->MatchFilter(name, filterTerm, labels);
}

// --- TCommandLineRun ---------------------------------------------------------------

TCommandLineRun::TCommandLineRun(QStringList parameters) : m_parameters(std::move(parameters)) {}

int TCommandLineRun::Run(const TCommandLineHost& host)
{
    m_outcome = TCommandLineOutcome::NoParameters;
    if (!HasParameters())
        return -1;
    // Processes the parameters; false when an error was raised (and reported
    // as any other, through the services).
    const auto process = [&] {
        try {
            m_outcome = ProcessCommandLine(m_parameters, CommandLine, host);
            return true;
        } catch (...) {
            const QString message = ExceptionMessage(std::current_exception());
            if (ReportError)
                ReportError(message);
            else
                ::ShowErrorMessage(message);
            return false;
        }
    };
    // One parameter: an interactive start with a project.
    if (!IsGenerationRun()) {
        process();
        return -1;
    }
    const bool withoutDisplay = WithoutDisplay && WithoutDisplay();
    int exitCode = -1;
    {
        // Every message of the run also goes to standard error.
        TCommandLineServices echo;
        exitCode = !process() ? 2 : m_outcome == TCommandLineOutcome::Generated ? 0 : 1;
    }
    if (!withoutDisplay) {
        // With a display the program behaves as an interactive start: the
        // window was closed after a run; after an error it stays open.
        return -1;
    }
    if (exitCode == 2 && host.CloseMainWindow)
        host.CloseMainWindow();
    if (ExitProgram)
        ExitProgram(exitCode);
    return exitCode;
}
