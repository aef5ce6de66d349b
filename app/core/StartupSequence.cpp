#include "app/core/StartupSequence.h"

#include "app/core/AppOptions.h"
#include "app/core/CommandLine.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"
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
    // "Your <what> "<folder>" does not exist. The <what> will be set to the
    // default <default what> "<default>"."
    auto check = [](QString& folder, const char* what, const char* defaultWhat, const QString& def) {
        if (folderExists(folder))
            return;
        ShowInfoMessage(QStringLiteral("Your %1 \"%2\" does not exist. The %1 will be set to the default %3 \"%4\".")
                            .arg(QLatin1String(what), folder, QLatin1String(defaultWhat), def));
        folder = def;
    };
    check(options.DataDirectory, "data directory", "data dictionary", TAppOptions::DefaultDataDirectory());
    check(options.PackagesDirectory, "packages directory", "packages directory",
          TAppOptions::DefaultPackagesDirectory());
    check(options.LogFilesDirectory, "log files directory", "log files directory",
          TAppOptions::DefaultLogFilesDirectory());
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
    // Without a display nobody is there to close the sample model: a first
    // run that was given parameters runs its command line instead, so that an
    // unattended "-generate" on a fresh machine ends with its exit code.
    if (options.FirstRun) {
        options.FirstRun = false;
        options.DataDirectory = TAppOptions::DefaultDataDirectory();
        options.PackagesDirectory = TAppOptions::DefaultPackagesDirectory();
        options.LogFilesDirectory = TAppOptions::DefaultLogFilesDirectory();
        options.LastDirectory = GetSampleModelsFolder();
        options.Publish();
        const bool withoutDisplay = hooks.WithoutDisplay ? hooks.WithoutDisplay() : IsPlatformWithoutDisplay();
        if (!parameters.isEmpty() && withoutDisplay) {
            if (hooks.ProcessCommandLine)
                hooks.ProcessCommandLine(parameters);
            return TStartupResult::FirstRun;
        }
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

QString SetDamagedRegistryAside(RegistryStore& store)
{
    try {
        store.keyExists(AppRegistryKey);
        return QString();
    } catch (const ERegistryError& damaged) {
        try {
            const QString aside = store.setDamagedFileAside();
            return damaged.message() + QStringLiteral("\nThe damaged settings file was kept as \"") + aside +
                   QStringLiteral("\". The program starts with its default settings.");
        } catch (const ERegistryError& error) {
            return damaged.message() + QLatin1Char('\n') + error.message();
        }
    }
}
