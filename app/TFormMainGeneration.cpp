// The main window's generation commands: "Generate database...", "Check
// model...", "Pre/post generation scripts...", "View last generated files..."
// and the command line of the start, over the headless run of app/core.
#include "app/TFormMain.h"

#include "app/core/AppGuard.h"
#include "app/core/ArchivedVersions.h"
#include "app/core/AppOptions.h"
#include "app/core/CommandLine.h"
#include "app/core/GenerationRun.h"
#include "app/core/ModelCheck.h"
#include "app/core/ProjectRoad.h"
#include "app/frmGeneratedFiles.h"
#include "app/frmGenerationScripts.h"
#include "app/frmModelCheck.h"
#include "foundation/BRNLogger.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/frmDialog.h"

#include <QApplication>
#include <QDockWidget>

TModelCheckHost TFormMain::ModelCheckHost(bool fromCommandLine)
{
    TModelCheckHost host;
    host.ShowMessages = [this] {
        if (dockMessages && !dockMessages->isVisible())
            dockMessages->show();
    };
    // An unattended run shows no window.
    if (!fromCommandLine)
        host.RunWindow = RunModelCheckWindow;
    // The findings of a command-line run also go to standard error.
    if (fromCommandLine)
        host.EchoMessage = [](int level, const QString& text) {
            TCommandLineServices::Echo(TBRNLogger::LevelName(level) + QStringLiteral(": ") + text);
        };
    return host;
}

TGenerationResult TFormMain::GenerateDatabase(bool fromCommandLine, QStringList* written)
{
    TGenerationRun run(GetActiveProject());
    run.LogFilesDirectory = AppOptions().LogFilesDirectory.isEmpty() ? TAppOptions::DefaultLogFilesDirectory()
                                                                     : AppOptions().LogFilesDirectory;
    run.ConfirmCreateDirectory = ::ConfirmCreateDirectory;
    run.PrepareOutputFile = ::PrepareOutputFile;
    TBRNProject* project = GetActiveProject();
    run.ShowGeneratedFiles = [project](const QStringList& files, const QString& versionID) {
        ShowGeneratedFiles(files, versionID, ProjectVersionAccess(project));
    };
    // The generated model is kept as a version of the whole model.
    run.ArchiveVersion = [](TBRNProject* p, const QString& label, const QString& comment) {
        return p ? ArchiveProjectVersion(*p, ArchiveWholeModel, label, comment) : QString();
    };
    run.UpdateCommandState = [this] { UpdateCommandState(); };
    run.CheckHost = ModelCheckHost(fromCommandLine);
    const TGenerationResult result = run.GenerateDatabase(fromCommandLine);
    if (written)
        *written = run.GeneratedFiles;
    return result;
}

void TFormMain::ProcessCommandLine(const QStringList& parameters)
{
    TCommandLineRun run(parameters);
    run.ReportError = [](const QString& message) { AppException(message); };
    run.ExitProgram = [](int exitCode) { QCoreApplication::exit(exitCode); };
    // An unattended run ends with its own exit code, not with the one of the
    // last window closing; an older file is converted without a backup.
    const bool unattended = run.IsGenerationRun();
    if (unattended)
        QGuiApplication::setQuitOnLastWindowClosed(false);
    Road()->Unattended = unattended;
    TCommandLineHost host;
    host.OpenProject = [this](const QString& fileName) { OpenProjectFile(fileName); };
    host.Generate = [this](QStringList& written) { return GenerateDatabase(true, &written); };
    host.CloseMainWindow = [this] {
        CommandLineMode = true;
        close();
    };
    run.Run(host);
    Road()->Unattended = false;
}

void TFormMain::mnuGenerateDatabaseClick() { GenerateDatabase(false); }

void TFormMain::mnuCheckModelClick()
{
    CheckModelCommand(GetActiveDataDictionary(), ModelCheckHost(false), {});
    UpdateCommandState();
}

void TFormMain::mnuPrePostScriptsClick() { ShowGenerationScripts(); }

void TFormMain::mnuViewLastGeneratedClick()
{
    TBRNProject* project = GetActiveProject();
    if (!project)
        return;
    const QString files = project->GetCommonSettings().GetValue(QStringLiteral("LastGeneratedFiles"));
    if (!files.isEmpty())
        ShowLastGeneratedFiles(files.split(QLatin1Char(';'), Qt::SkipEmptyParts));
}
