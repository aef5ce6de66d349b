// The main window's generation commands: "Generate database...", "Check
// model...", "Pre/post generation scripts...", "View last generated files..."
// and the command line of the start, over the headless run of app/core.
#include "app/TFormMain.h"

#include "app/core/AppDialogs.h"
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
#include "app/frmNewMessagesList.h"
#include "project/BRNUndo.h"
#include "ui/BRNMessagesPanel.h"
#include "foundation/BRNLogger.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/frmDialog.h"
#include "editors/frmCheckBoxList.h"
#include "editors/frmSelectTarget.h"
#include "foundation/ObjectIds.h"
#include "ui/DialogRunner.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QDockWidget>

TModelCheckHost TFormMain::ModelCheckHost(bool fromCommandLine)
{
    TModelCheckHost host;
    // The findings go to the messages pane, which scrolls to the first line
    // this check adds.
    TBRNMessagesPanel* pane = MessagesList->MessagesPanel();
    pane->MarkFirstNewMessage();
    host.ClearMessages = [pane] {
        pane->Clear();
        pane->MarkFirstNewMessage();
    };
    host.AddMessage = [pane](int level, const QString& text, TBRNNamedObject* object) {
        pane->AddMessage(level, object, text);
        pane->ShowFirstNewMessage();
    };
    host.ClearUndo = [this] {
        UndoList()->Clear();
        UpdateCommandState();
    };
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

namespace {

// "Save script as": the file the create script goes to; "" on Cancel.
QString genwin_ChooseScriptFile(QWidget* owner, const QString& proposed)
{
    QFileDialog dialog(owner, QStringLiteral("Save script as"));
    dialog.setObjectName(QStringLiteral("SaveScriptDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("SQL script (*.sql)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    // The run asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!proposed.isEmpty()) {
        dialog.setDirectory(QFileInfo(proposed).absolutePath());
        dialog.selectFile(proposed);
    } else {
        dialog.setDirectory(GetLastFolder());
    }
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

TGenerationResult TFormMain::GenerateDatabase(bool fromCommandLine, QStringList* written)
{
    TGenerationRun run(GetActiveProject());
    if (!fromCommandLine && AppDialogs().ShowGenerateDialog) {
        // The dialog chooses the target, its files and the objects.
        run.ShowGenerateDialog = AppDialogs().ShowGenerateDialog;
    } else if (!fromCommandLine) {
        // Without the dialog, what the saved options lack is asked for.
        run.ChooseTarget = [] { return SelectTargetDatabase(QStringLiteral("Select target DBMS"), true); };
        run.ChooseScriptFile = [this](const QString& proposed) { return genwin_ChooseScriptFile(this, proposed); };
    }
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
    // The options and file names the run keeps in the project are not a
    // change of the model: a project saved before stays saved, unless the run
    // archived a version into it.
    struct TKeepSaved {
        TBRNProject* project;
        const TGenerationRun& run;
        bool saved;
        ~TKeepSaved()
        {
            if (saved && project && run.ArchivedVersionID.isEmpty())
                project->MarkSaved();
        }
    } keepSaved{project, run, !fromCommandLine && project && !project->HasUnsavedChanges()};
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
    // A database-independent model is checked for the targets ticked in the check list.
    const TChooseTargetsEvent chooseTargets = [](const QStringList& names, QStringList& chosen) {
        return SelectFromCheckList(QStringLiteral("Select target DBMS's"),
                                   QStringLiteral("Your model is a database-independent model. You can select the "
                                                  "target DBMS's against which you want to do the validation."),
                                   names, chosen);
    };
    CheckModelCommand(GetActiveDataDictionary(), ModelCheckHost(false), chooseTargets);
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
