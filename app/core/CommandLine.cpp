/*
 * Turns the parameters of a start into an opened project, a generation run or a reported error.
 * TCommandLineRun::Run is the outer layer: it asks ClassifyStart for the kind of start, lets
 * ProcessCommandLine do the work through the host's callbacks, and makes an exit code of the
 * outcome or the exception. The file and the options are checked before the first callback, so a
 * bad command line never opens a project. During an unattended run a TCommandLineServices object
 * replaces the registered services and writes their messages to standard error.
 */
#include "app/core/CommandLine.h"

#include "app/core/AppGuard.h"
#include "foundation/BRNException.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

namespace {

// Expects a text that begins with the quote and therefore starts at index 1. A doubled quote adds
// one quote and skips both characters, a single one ends the text: "a""b" gives a"b. Without a
// closing quote the text comes back unchanged.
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
    // Two cases with nothing inside differ: "" alone gives an empty text, while ""x is returned as
    // it is, because more follows the pair and the last character is no quote.
    if (!closed)
        return text;
    // Closed before the end with nothing inside, and the text does not end
    // with the quote: not a quoted text.
    if (result.isEmpty() && i + 1 < text.size() && text.back() != quote)
        return text;
    return result;
}

bool cmdline_IsOption(const QString& parameter)
{
    return parameter.startsWith(QLatin1Char('-'));
}

bool cmdline_IsOneOf(const QString& parameter, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (parameter.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TStartKind ClassifyStart(const QStringList& parameters)
{
    // All parameters are searched for help and version before their number counts, so "a.tvk
    // --help" is Help and not an unattended run.
    for (const QString& p : parameters) {
        if (cmdline_IsOneOf(p, {"--help", "-help", "-h", "-?", "/?", "/h"}))
            return TStartKind::Help;
        if (cmdline_IsOneOf(p, {"--version", "-version"}))
            return TStartKind::Version;
    }
    // The second parameter is not looked at here. With a readable file, "a.tvk -x" is Unattended
    // too, and CheckRequiredCommandLineOptions then raises because "-generate" is missing.
    if (parameters.size() >= 2)
        return TStartKind::Unattended;
    // A lone "-generate" is a generation run without its file.
    if (parameters.size() == 1 && cmdline_IsOneOf(parameters.constFirst(), {"-generate"}))
        return TStartKind::Unattended;
    return TStartKind::Interactive;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: tarvik [PROJECT]\n"
        "       tarvik PROJECT -generate\n"
        "\n"
        "  PROJECT     a project file (.tvk, or the .tvkproj file of a folder project) to open\n"
        "  -generate   generate the project's database with the options saved in the project\n"
        "              and end without a question; nothing is shown, messages go to standard\n"
        "              error, and the exit code is 0 (generated), 1 (the generation failed)\n"
        "              or 2 (a bad command line, an unreadable file or another error)\n"
        "  --help      show this text\n"
        "  --version   show the program's version\n");
}

QString ProjectFileProblem(const QString& fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("No project file was given.");
    const QFileInfo info(fileName);
    if (!info.exists())
        return QStringLiteral("Cannot find file \"%1\".").arg(fileName);
    if (info.isDir())
        return QStringLiteral("\"%1\" is a folder, not a project file. Give the project file (.tvk or .tvkproj) "
                              "itself.")
            .arg(fileName);
    // Opening the file is the actual test of read access; the local QFile closes it again on
    // return.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read file \"%1\": %2.").arg(fileName, file.errorString());
    return QString();
}

QString LoneParameterProblem(const QString& parameter)
{
    const QString fileName = StripOuterQuotes(parameter);
    // An existing file wins over the option reading, so a project whose name begins with "-" can
    // still be opened. ProcessCommandLine applies the same rule to the first of several
    // parameters.
    if (cmdline_IsOption(fileName) && !QFileInfo::exists(fileName)) {
        if (cmdline_IsOneOf(fileName, {"-generate"}))
            return QString::fromLatin1(NoValidFileText);
        return QStringLiteral("Unknown command-line option \"%1\". \"tarvik --help\" lists the options.")
            .arg(fileName);
    }
    return ProjectFileProblem(fileName);
}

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
    // The test keeps a repeated call from listing the option twice. This has to run before
    // ParseCommandLineOptions, which accepts only what OptionList holds.
    if (!OptionList.contains(QStringLiteral("-generate"), Qt::CaseInsensitive))
        OptionList.append(QStringLiteral("-generate"));
}

void TCommandLine::ParseCommandLineOptions(const QStringList& parameters)
{
    // Keys are stored in lower case without the dash: "-Generate" sets "generate" to "YES", the
    // name CheckRequiredCommandLineOptions looks up. Unknown options are passed over without a
    // message.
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
        const QString problem = LoneParameterProblem(parameters.constFirst());
        if (!problem.isEmpty())
            throw EBRNException(problem);
        if (host.OpenProject)
            host.OpenProject(fileName);
        return TCommandLineOutcome::Opened;
    }
    if (cmdline_IsOption(fileName) && !QFileInfo::exists(fileName))
        throw EBRNException(QString::fromLatin1(NoValidFileText));
    const QString problem = ProjectFileProblem(fileName);
    if (!problem.isEmpty())
        throw EBRNException(QString::fromLatin1(NoValidFileText) + QLatin1Char(' ') + problem);
    // Register, parse and check depend on each other in this order, and all three come before
    // OpenProject so that a missing option raises with nothing opened.
    commandLine.RegisterCommandLineOptions();
    commandLine.ParseCommandLineOptions(parameters);
    commandLine.CheckRequiredCommandLineOptions();
    if (host.OpenProject)
        host.OpenProject(fileName);
    // Starts as Done, so a host without a Generate callback counts as generated.
    TGenerationResult result = TGenerationResult::Done;
    QStringList written;
    if (!commandLine.Values.GetValue(QStringLiteral("generate")).isEmpty() && host.Generate)
        result = host.Generate(written);
    commandLine.WrittenFiles = written;
    // The window is closed after a failed generation as well. An exception from opening or
    // generating skips this step, and Run closes the window in that case.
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
    // The current services must be remembered before this object takes their place, or the
    // destructor would have nothing to put back.
    m_previous = &UserServices();
    SetUserServices(this);
}

TCommandLineServices::~TCommandLineServices()
{
    // Restores the earlier services only while this object is still the registered one, so
    // services set in the meantime are not overwritten.
    if (&UserServices() == this)
        SetUserServices(m_previous);
}

void TCommandLineServices::Echo(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    // Flushed at once, so the line is out even if the program ends right after it.
    std::fflush(stderr);
}

bool TCommandLineServices::AskYesNo(const QString& question)
{
    // The question is only shown; the answer comes from the base class, so nobody is waited for.
    Echo(question);
    return TUserServices::AskYesNo(question);
}

int TCommandLineServices::AskYesNoCancel(const QString& question)
{
    Echo(question);
    return TUserServices::AskYesNoCancel(question);
}

int TCommandLineServices::ShowErrorMessage(const QString& text)
{
    Echo(text);
    return 1;
}

int TCommandLineServices::ShowInfoMessage(const QString& text)
{
    Echo(text);
    return 1;
}

// Both are empty on purpose: progress steps would only clutter standard error.
void TCommandLineServices::ShowProgress(const QString&, int) {}
void TCommandLineServices::HideProgress() {}

int TCommandLineServices::MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels)
{
    return TUserServices::MatchFilter(name, filterTerm, labels);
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
        // Catches every exception type and turns it into text. ReportError comes first when set;
        // otherwise the global ShowErrorMessage is used, which in an unattended run ends in
        // TCommandLineServices and so on standard error.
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
        // The result is ignored: an error has been reported by now, and the program keeps running
        // whether or not the project was opened.
        process();
        return -1;
    }
    int exitCode = -1;
    {
        // Every message of the run goes to standard error; nothing waits.
        TCommandLineServices echo;
        // A raised error gives 2, the outcome Generated gives 0, and any other outcome, such as
        // GenerationFailed, gives 1. The echo services live only in this block, so the previous
        // ones are back before the result is printed and the program ends.
        exitCode = !process() ? 2 : m_outcome == TCommandLineOutcome::Generated ? 0 : 1;
    }
    if (exitCode == 0) {
        const QString line = QStringLiteral("Generated: ") + CommandLine.WrittenFiles.join(QStringLiteral(", "));
        if (PrintResult) {
            PrintResult(line);
        } else {
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        }
    }
    // Code 2 means that ProcessCommandLine was left by an exception, normally before its own
    // closing step. For 0 and 1 it has closed the window itself.
    if (exitCode == 2 && host.CloseMainWindow)
        host.CloseMainWindow();
    // Comes last, because the result line must be written and the window closed before the program
    // is ended.
    if (ExitProgram)
        ExitProgram(exitCode);
    return exitCode;
}
