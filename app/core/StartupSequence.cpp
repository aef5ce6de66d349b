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

bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

void CheckConfiguredDirectories(TAppOptions& options)
{
    // "Your <what> "<folder>" does not exist. The <what> will be set to the
    // default <default what> "<default>"." Only a folder the user chose is
    // reported: a blank value or the program's own default is put right
    // without a word. The default folder is made when it is missing.
    auto check = [](QString& folder, const char* what, const char* defaultWhat, const QString& def) {
        const bool chosen = !folder.trimmed().isEmpty() && !sameFolder(folder, def);
        if (chosen && folderExists(folder))
            return;
        if (chosen)
            ShowInfoMessage(QStringLiteral("Your %1 \"%2\" does not exist. The %1 will be set to the default %3 "
                                           "\"%4\".")
                                .arg(QLatin1String(what), folder, QLatin1String(defaultWhat), def));
        folder = def;
        // A program folder that cannot be written to keeps the default as it
        // is; the run that needs the folder reports it.
        QDir().mkpath(def);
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
    // first-run model; no update check, no auto-open. A file or a generation
    // the user asked for on the command line is done instead of the sample.
    if (options.FirstRun) {
        options.FirstRun = false;
        options.DataDirectory = TAppOptions::DefaultDataDirectory();
        options.PackagesDirectory = TAppOptions::DefaultPackagesDirectory();
        options.LogFilesDirectory = TAppOptions::DefaultLogFilesDirectory();
        options.LastDirectory = GetSampleModelsFolder();
        options.Publish();
        if (!parameters.isEmpty()) {
            if (hooks.ProcessCommandLine)
                hooks.ProcessCommandLine(parameters);
            return TStartupResult::FirstRun;
        }
        const QString model = GetSampleModelsFolder() + options.FirstRunModel;
        if (!options.FirstRunModel.isEmpty() && QFileInfo(model).isFile() && hooks.OpenProject)
            hooks.OpenProject(model);
        return TStartupResult::FirstRun;
    }
    // 6. The scheduled update check (never before an unattended run), then
    // the command line or auto-open.
    if (hooks.CheckForUpdates && ClassifyStart(parameters) != TStartKind::Unattended)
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
