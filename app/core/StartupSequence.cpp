#include "app/core/StartupSequence.h"

#include "app/core/AppOptions.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/Services.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool folderExists(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

} // namespace

void CheckConfiguredDirectories(TAppOptions& options)
{
    if (!folderExists(options.DataDirectory)) {
        const QString def = TAppOptions::DefaultDataDirectory();
        ShowInfoMessage(QStringLiteral("Your data directory \"") + options.DataDirectory
                        + QStringLiteral("\" does not exist. The data directory will be set to the default data "
                                         "dictionary \"")
                        + def + QStringLiteral("\"."));
        options.DataDirectory = def;
    }
    if (!folderExists(options.PackagesDirectory)) {
        const QString def = TAppOptions::DefaultPackagesDirectory();
        ShowInfoMessage(QStringLiteral("Your packages directory \"") + options.PackagesDirectory
                        + QStringLiteral("\" does not exist. The packages directory will be set to the default "
                                         "packages directory \"")
                        + def + QStringLiteral("\"."));
        options.PackagesDirectory = def;
    }
    if (!folderExists(options.LogFilesDirectory)) {
        const QString def = TAppOptions::DefaultLogFilesDirectory();
        ShowInfoMessage(QStringLiteral("Your log files directory \"") + options.LogFilesDirectory
                        + QStringLiteral("\" does not exist. The log files directory will be set to the default log "
                                         "files directory \"")
                        + def + QStringLiteral("\"."));
        options.LogFilesDirectory = def;
    }
}

TStartupResult RunAfterShown(TAppOptions& options, const QStringList& parameters, const TStartupHooks& hooks)
{
    // 1. Without the definitions nothing else runs.
    if (!QDir(GetAppFolder() + QStringLiteral("definitions")).exists()) {
        ShowErrorMessage(QString::fromLatin1(MissingDefinitionsMessage));
        if (hooks.Terminate)
            hooks.Terminate();
        return TStartupResult::Terminated;
    }
    // 2. Repository settings.
    if (hooks.LoadRepositorySettings)
        hooks.LoadRepositorySettings();
    // 3. The configured directories.
    CheckConfiguredDirectories(options);
    // 4. No project yet.
    if (hooks.ShowNoProject)
        hooks.ShowNoProject();
    // 5. First run: defaults, the sample models as the last folder, the
    // first-run model; no update check, no command line, no auto-open.
    if (options.FirstRun) {
        options.FirstRun = false;
        options.DataDirectory = TAppOptions::DefaultDataDirectory();
        options.PackagesDirectory = TAppOptions::DefaultPackagesDirectory();
        options.LogFilesDirectory = TAppOptions::DefaultLogFilesDirectory();
        options.LastDirectory = GetSampleModelsFolder();
        options.Publish();
        const QString model = GetSampleModelsFolder() + options.FirstRunModel;
        if (!options.FirstRunModel.isEmpty() && QFileInfo(model).isFile() && hooks.OpenProject)
            hooks.OpenProject(model);
        return TStartupResult::FirstRun;
    }
    // 6. The scheduled update check, then the command line or auto-open.
    if (hooks.CheckForUpdates)
        hooks.CheckForUpdates();
    if (!parameters.isEmpty()) {
        if (hooks.ProcessCommandLine)
            hooks.ProcessCommandLine(parameters);
    } else if (options.AutoOpen && hooks.NewestRecentFile) {
        const QString newest = hooks.NewestRecentFile();
        if (!newest.isEmpty() && hooks.OpenProject)
            hooks.OpenProject(newest);
    }
    return TStartupResult::Normal;
}

bool CanCloseMainWindow(bool commandLineMode, bool loading, const std::function<bool()>& settleProject)
{
    if (commandLineMode)
        return true;
    if (loading)
        return false;
    return settleProject ? settleProject() : true;
}
