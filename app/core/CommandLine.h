// The command line: "tarvik" starts normally, "tarvik PROJECT" opens the
// project when the file exists, and "tarvik PROJECT -generate" opens it,
// generates its database with the options saved in it and ends without a
// question. The parameters are those Qt leaves after taking its own
// (-platform, -style ...).
//
// A command-line generation is an unattended run, with or without a display:
// it shows no window of its own and no box, every message goes to standard
// error, a successful run prints one line naming what it wrote on standard
// output, and the program exits with 0 (generated), 1 (the generation
// failed) or 2 (a bad command line, an unreadable file or another error).
// "--help" prints the usage and ends. Without a display an interactive start
// (no parameter or a project to open) ends with a message and exit code 2.
#pragma once

#include "app/core/GenerationRun.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

#include <functional>

inline constexpr const char* NoValidFileText = "Command line options used and no valid file was given.";
inline constexpr const char* GenerateRequiredText = "Command line option \"-generate\" is required.";
inline constexpr const char* NeedsDisplayText =
    "Tarvik for Databases needs a display to start its window. Without one only an unattended run works: "
    "\"tarvik PROJECT -generate\" (\"tarvik --help\" tells more).";

// What a start does with its parameters.
enum class TStartKind {
    Interactive,  // the window: no parameter, or one naming a project to open
    Unattended,   // "PROJECT -generate" (two or more parameters, or a lone option)
    Help,         // "--help", "-h", "-?": the usage on standard output, exit 0
    Version,      // "--version": the product name and version, exit 0
};
TStartKind ClassifyStart(const QStringList& parameters);
// The usage text of "--help".
QString UsageText();
// Why a file given on the command line cannot be opened: "" when it names a
// readable file; otherwise a message naming the file (missing, a folder, not
// readable).
QString ProjectFileProblem(const QString& fileName);
// The problem of a lone parameter of an interactive start: an option other
// than the known ones, "-generate" without a file, or ProjectFileProblem of
// the file ("" when it names a readable file).
QString LoneParameterProblem(const QString& parameter);

// A text that begins with a double quote is dequoted with it, else one that
// begins with a single quote with that: the enclosing pair goes and each
// doubled quote inside becomes one. A text not enclosed by that quote stays.
QString StripOuterQuotes(const QString& text);

class TCommandLine {
public:
    // The known options ("-generate"); look-ups ignore letter case.
    QStringList OptionList;
    // One value "YES" per known option found, named without its "-".
    TBRNSettingsList Values;
    // Files the generation wrote (scripts and log).
    QStringList WrittenFiles;

    void RegisterCommandLineOptions();
    // Every parameter that begins with "-" and is a known option.
    void ParseCommandLineOptions(const QStringList& parameters);
    // Raises GenerateRequiredText without a value "generate".
    void CheckRequiredCommandLineOptions() const;
};

// What processing the command line needs of the main window.
struct TCommandLineHost {
    // The open routine of the main window (raises on a failed load).
    std::function<void(const QString& fileName)> OpenProject;
    // The generation run in command-line mode on the opened project; fills
    // the files it wrote (scripts and log).
    std::function<TGenerationResult(QStringList& written)> Generate;
    // Sets the command-line mode flag and closes the main window.
    std::function<void()> CloseMainWindow;
};

enum class TCommandLineOutcome {
    NoParameters,      // a normal start
    Opened,            // one parameter naming an existing file: opened
    Generated,         // opened, generated, the window closed
    GenerationFailed,  // opened, the generation failed, the window closed
};

// Processes the parameters once (the start's last step). Raises
// NoValidFileText (followed by the reason when a file was named),
// GenerateRequiredText, the problem of a lone bad parameter, and whatever
// opening or generating raises; the steps after a raise do not run.
TCommandLineOutcome ProcessCommandLine(const QStringList& parameters, TCommandLine& commandLine,
                                       const TCommandLineHost& host);

// Whether the platform has no display for a person to answer a box
// ("offscreen", "minimal").
bool IsPlatformWithoutDisplay();

// The services of an unattended run: every message, question and notice goes
// to standard error and the headless default answers it (a question takes its
// default answer), so that no box ever waits for a person. Registered for its
// lifetime; the previous services come back after it.
class TCommandLineServices : public TUserServices {
public:
    TCommandLineServices();
    ~TCommandLineServices() override;
    TCommandLineServices(const TCommandLineServices&) = delete;
    TCommandLineServices& operator=(const TCommandLineServices&) = delete;

    bool AskYesNo(const QString& question) override;
    int AskYesNoCancel(const QString& question) override;
    int ShowErrorMessage(const QString& text) override;
    int ShowInfoMessage(const QString& text) override;
    void ShowProgress(const QString& caption, int percent) override;
    void HideProgress() override;
    int MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels) override;

    // One line to standard error.
    static void Echo(const QString& text);

private:
    TUserServices* m_previous = nullptr;
};

// The command line of the running program, processed with the exit-code
// rules of an unattended run.
class TCommandLineRun {
public:
    explicit TCommandLineRun(QStringList parameters);

    const QStringList& Parameters() const { return m_parameters; }
    bool HasParameters() const { return !m_parameters.isEmpty(); }
    // The unattended generation (ClassifyStart).
    bool IsGenerationRun() const { return ClassifyStart(m_parameters) == TStartKind::Unattended; }
    TCommandLine CommandLine;

    // Reports a raised error the way the main window does (its exception
    // handler); without one the text goes to the services' error notice.
    std::function<void(const QString& message)> ReportError;
    // Ends the program with the code (the main window closes first when the
    // host closed it). Empty: nothing is ended.
    std::function<void(int exitCode)> ExitProgram;
    // Writes the one line of a successful run (standard output by default).
    std::function<void(const QString& line)> PrintResult;

    // Processes the command line. Returns the exit code the program ends with
    // (0, 1, 2) after an unattended run, and -1 when the program keeps
    // running (an interactive start). Never raises.
    int Run(const TCommandLineHost& host);
    TCommandLineOutcome Outcome() const { return m_outcome; }

private:
    QStringList m_parameters;
    TCommandLineOutcome m_outcome = TCommandLineOutcome::NoParameters;
};
