// The command line: "tarvik" starts normally, "tarvik PROJECT" opens the
// project when the file exists, and "tarvik PROJECT -generate" opens it,
// generates its database with the options saved in it and ends without a
// question. The parameters are those Qt leaves after taking its own
// (-platform, -style ...).
//
// A command-line generation ends on its own: every message also goes to
// standard error, and on a platform without a display (offscreen, minimal)
// the program exits after the run with 0 (generated), 1 (the generation
// failed) or 2 (an error was raised). With a display an error leaves the
// program open, as an interactive start would.
#pragma once

#include "app/core/GenerationRun.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

#include <functional>

inline constexpr const char* NoValidFileText = "Command line options used and no valid file was given.";
inline constexpr const char* GenerateRequiredText = "Command line option \"-generate\" is required.";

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
    // The generation run in command-line mode on the opened project.
    std::function<TGenerationResult()> Generate;
    // Sets the command-line mode flag and closes the main window.
    std::function<void()> CloseMainWindow;
};

enum class TCommandLineOutcome {
    NoParameters,      // a normal start
    Opened,            // one parameter naming an existing file: opened
    NothingOpened,     // one parameter naming no file: the start page
    Generated,         // opened, generated, the window closed
    GenerationFailed,  // opened, the generation failed, the window closed
};

// Processes the parameters once (the start's last step when it is not a first
// run). Raises NoValidFileText and GenerateRequiredText, and whatever opening
// or generating raises; the steps after a raise do not run.
TCommandLineOutcome ProcessCommandLine(const QStringList& parameters, TCommandLine& commandLine,
                                       const TCommandLineHost& host);

// Whether the platform has no display for a person to answer a box
// ("offscreen", "minimal").
bool IsPlatformWithoutDisplay();

// The services of an unattended run: every message, question and notice is
// copied to standard error before the services it wraps answer it (the
// headless default answers without a second copy). Registered for its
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
    TUserServices* m_inner = nullptr;
    bool m_innerIsHeadless = false;
};

// The command line of the running program, processed with the exit-code
// rules of an unattended run.
class TCommandLineRun {
public:
    explicit TCommandLineRun(QStringList parameters);

    const QStringList& Parameters() const { return m_parameters; }
    bool HasParameters() const { return !m_parameters.isEmpty(); }
    // Two or more parameters: the unattended generation.
    bool IsGenerationRun() const { return m_parameters.size() >= 2; }
    TCommandLine CommandLine;

    // Reports a raised error the way the main window does (its exception
    // handler); without one the text goes to the services' error notice.
    std::function<void(const QString& message)> ReportError;
    // Ends the program with the code (the main window closes first when the
    // host closed it). Empty: nothing is ended.
    std::function<void(int exitCode)> ExitProgram;
    // Whether the platform counts as without a display (the real test by
    // default; tests set it).
    std::function<bool()> WithoutDisplay = IsPlatformWithoutDisplay;

    // Processes the command line. Returns the exit code the program ends with
    // (0, 1, 2) on a platform without a display after a generation run, and
    // -1 when the program keeps running (an interactive start, or an error
    // with a display). Never raises.
    int Run(const TCommandLineHost& host);
    TCommandLineOutcome Outcome() const { return m_outcome; }

private:
    QStringList m_parameters;
    TCommandLineOutcome m_outcome = TCommandLineOutcome::NoParameters;
};
