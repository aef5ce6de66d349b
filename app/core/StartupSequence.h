// The start and the close of the program without the window: what the main
// window's after-shown step decides (required folders, missing directories,
// the first run, the scheduled update check, the command line, auto-open),
// and the close rules (refused while a project loads, no question in a
// command-line run, the options written).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class RegistryStore;
class TAppOptions;

// What the after-shown step calls back into the window for.
struct TStartupHooks {
    // Loads the repository connection settings (before the directory tests).
    std::function<void()> LoadRepositorySettings;
    // The project-change handler with no project: start page, panels hidden.
    std::function<void()> ShowNoProject;
    // The one open routine.
    std::function<void(const QString& fileName)> OpenProject;
    // The scheduled update check (automatic mode).
    std::function<void()> CheckForUpdates;
    // Processes the command-line parameters.
    std::function<void(const QStringList& parameters)> ProcessCommandLine;
    // The newest entry of the recent-files list ("" when empty).
    std::function<QString()> NewestRecentFile;
    // Ends the program.
    std::function<void()> Terminate;
};

enum class TStartupResult {
    Terminated,  // no "definitions" folder: error shown, program ends
    FirstRun,    // first-run steps done (the command line run when one was given,
                 // else the sample model opened when present)
    Normal       // update check (not before an unattended run), then command
                 // line or auto-open
};

inline constexpr const char* MissingDefinitionsMessage =
    "Unable to find the required subdirectories. This executable must be placed in Tarvik's application "
    "directory.";

// The after-shown step. parameters are the command-line parameters after
// the program's name. Errors of the open routine and the command line reach
// the caller.
TStartupResult RunAfterShown(TAppOptions& options, const QStringList& parameters, const TStartupHooks& hooks);

// Tests the three configured directories in the order data, packages, log
// files; a missing folder the user chose is reported and reset to its
// default, a blank one or the default itself silently; a missing default
// folder is made.
void CheckConfiguredDirectories(TAppOptions& options);

// A settings store that cannot be read would fail every access of the run:
// it is renamed aside (kept, never overwritten) and the run starts with the
// default settings. Returns the message for the user, "" when the store is sound.
QString SetDamagedRegistryAside(RegistryStore& store);

// Whether the window may close: in a command-line run at once; otherwise only
// when no project is loading and settleProject (the save question) agrees.
bool CanCloseMainWindow(bool commandLineMode, bool loading, const std::function<bool()>& settleProject);
