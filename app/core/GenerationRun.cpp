/*
 * Runs one database generation from start to end. GenerateDatabase settles which objects are
 * selected, has PrepareCopy build a converted copy of the model, checks that copy or a second one,
 * settles the output files, and hands the copy to RunGeneration, where the driver produces the
 * scripts or the database objects. The answers and options travel through the project's
 * GenDB_DBParams and GenDB_Options, so a step that stores a value there has to come before the
 * step that reads it. The helper object at the top of the run closes the progress window and calls
 * the update hook on returns and exceptions alike.
 */
#include "app/core/GenerationRun.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "dbms/RevEngPostProcessing.h"
#include "foundation/BRNException.h"
#include "foundation/BRNLogger.h"
#include "foundation/ConditionalBlocks.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const char* const genrun_FileParameters[] = {"SQLCREATEFILE", "SQLMODIFYFILE", "SQLDROPFILE", "DATABASEFILE"};

bool genrun_IsFileParameter(const QString& name)
{
    for (const char* key : genrun_FileParameters)
        if (name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A value is compared with the text "1" by the callers, so an option holding anything else counts
// as switched off.
QString genrun_Option(const TBRNSettingsList& list, const char* name)
{
    return list.GetValue(QString::fromLatin1(name));
}

// Hides the shared progress window and runs the after-run hook whatever the
// outcome.
struct genrun_Finally {
    // A reference, not a copy: the function object has to outlive this guard. GenerateDatabase
    // passes a member of the run, which does.
    const std::function<void()>& after;
    ~genrun_Finally()
    {
        try {
            UserServices().HideProgress();
            if (after)
                after();
        } catch (...) {
            // Nothing may leave a destructor; the run's own outcome stands.
        }
    }
};

} // namespace

TGenerationRun::TGenerationRun(TBRNProject* project)
    : Project(project)
    , ProductName(AppProductName)
    , ProductVersion(AppVersionText)
{
}

bool TGenerationRun::IsScriptRun(const TBRNDatabaseSettings& settings)
{
    // Only the presence of the parameter name counts, not a value. A target that lists
    // SQLCREATEFILE is a script run even while the project has no file name for it, which is why
    // callers test for the blank name separately.
    return settings.FEDBParams.IndexOf(QStringLiteral("SQLCREATEFILE")) >= 0;
}

QStringList TGenerationRun::OutputFiles(const TBRNDatabaseSettings& settings, const TBRNSettingsList& values)
{
    QStringList files;
    // The names come from the target and the values from the project, so a file name saved for a
    // parameter this target does not list is ignored. With SQLCREATEFILE = "a.sql" and SQLDROPFILE
    // empty, the result is just "a.sql".
    for (const QString& name : settings.FEDBParams.Names()) {
        if (!genrun_IsFileParameter(name))
            continue;
        const QString value = values.GetValue(name);
        if (!value.isEmpty())
            files.append(value);
    }
    return files;
}

QStringList TGenerationRun::OutputFolders(const TBRNDatabaseSettings& settings, const TBRNSettingsList& values)
{
    QStringList folders;
    // Unlike OutputFiles, an empty value is kept in the list, so that CheckOutputsUnattended can
    // report a directory that was not given.
    for (const QString& name : settings.FEDBParams.Names())
        if (name.compare(QLatin1String("DATABASEDIRECTORY"), Qt::CaseInsensitive) == 0)
            folders.append(values.GetValue(name));
    return folders;
}

QString TGenerationRun::ScriptFileText(const QStringList& script)
{
    // The separator goes between items only: "A" and "B" give A, CR LF, B, with nothing after B.
    return script.join(QStringLiteral("\r\n"));
}

// Fills the copy from the project's model and makes it ready for the driver. Raises EBRNException
// when a database-independent model has no usable target. GenerateDatabase and CountModelErrors
// both call it, so the checked model and the generated one are prepared by the same steps.
void TGenerationRun::PrepareCopy(TBRNDataDictionary& copy)
{
    TBRNProjectSettings& settings = *Project->ProjectSettings;
    copy.CopyFrom(*Project->DataDictionary);
    if (copy.DatabaseSettings->GetTargetType() == ttDatabaseIndependent) {
        const QString target = settings.GenDB_DBParams.GetValue(QStringLiteral("DBID")).trimmed();
        if (target.isEmpty())
            throw EBRNException(QStringLiteral(
                "The model is database-independent and no target DBMS is chosen to generate it for."));
        // The old id has to be read before SetDBID replaces it, because the conversion below needs
        // to know what the model is converted from.
        const QString source = copy.GetDBID();
        copy.SetDBID(target);
        // Tested again after the switch, since the saved id may itself lead to a
        // database-independent target; the conversion then never starts.
        if (copy.DatabaseSettings->GetTargetType() == ttDatabaseIndependent)
            throw EBRNException(QStringLiteral("A database cannot be generated for the target \"%1\".").arg(target));
        ConvertFromDBMS(copy, source);
        AdaptToTargetDBMS(copy);
    }
    // These options stay in the project's own saved options.
    SetUnsupportedFeatureOptions(settings.GenDB_Options, *copy.DatabaseSettings);
    ApplyConditionalBlocksToModel(&copy, genrun_Option(settings.GenDB_Options, "GENERATIONDIRECTIVE"));
    Prepare(copy, &settings.GenDB_Options);
}

int TGenerationRun::CountModelErrors()
{
    // On a copy of its own: the check corrects what it can in what it checks,
    // and the generated copy stays as the options made it.
    TBRNDataDictionary probe;
    PrepareCopy(probe);
    TModelChecker checker;
    checker.Dictionary = &probe;
    checker.ModelDictionary = Project->DataDictionary.get();
    checker.OnMessage = [this](TBRNDataDictionary*, int level, const QString& text, TBRNNamedObject* object) {
        // Messages of other levels are dropped here, so the user sees only what the returned count
        // is about.
        if (level != TModelChecker::Error)
            return;
        if (CheckHost.AddMessage)
            CheckHost.AddMessage(level, text, object);
        if (CheckHost.EchoMessage)
            CheckHost.EchoMessage(level, text);
    };
    checker.CheckModel(&probe);
    if (checker.Errors > 0 && CheckHost.ShowMessages)
        CheckHost.ShowMessages();
    return checker.Errors;
}

// The first problem found is the one reported: once the text is set, both loops stop, and a later
// finding cannot replace it. Only the create script must have a name; other empty file names never
// reach the loop because OutputFiles leaves them out.
bool TGenerationRun::CheckOutputsUnattended(const TBRNDatabaseSettings& settings)
{
    const TBRNSettingsList& params = Project->ProjectSettings->GenDB_DBParams;
    QString problem;
    if (IsScriptRun(settings) && params.GetValue(QStringLiteral("SQLCREATEFILE")).trimmed().isEmpty())
        problem = QStringLiteral("No script file is given: the generation options of the project name no SQL create "
                                 "file (SQLCREATEFILE).");
    for (const QString& folder : OutputFolders(settings, params)) {
        if (!problem.isEmpty())
            break;
        if (folder.trimmed().isEmpty())
            problem = QStringLiteral("No database directory is given in the generation options of the project.");
        else if (!QDir(folder).exists())
            problem = QStringLiteral("Directory \"%1\" does not exist.").arg(folder);
    }
    for (const QString& file : OutputFiles(settings, params)) {
        if (!problem.isEmpty())
            break;
        // The file itself need not exist, only its folder. For "out/a.sql" the folder "out" is
        // looked up from the current directory.
        const QFileInfo info(file);
        if (info.isDir())
            problem = QStringLiteral("\"%1\" is a directory, not a file.").arg(file);
        else if (!info.absoluteDir().exists())
            problem = QStringLiteral("Directory \"%1\" does not exist.").arg(QDir::toNativeSeparators(info.absolutePath()));
    }
    if (problem.isEmpty())
        return true;
    ShowErrorMessage(problem);
    return false;
}

// A blank create file name ends the run as cancelled, without a message. This is reached when no
// ChooseScriptFile hook is set to ask for one. A missing confirmation hook counts as agreement.
bool TGenerationRun::ConfirmOutputs(const TBRNDatabaseSettings& settings)
{
    const TBRNSettingsList& params = Project->ProjectSettings->GenDB_DBParams;
    if (IsScriptRun(settings) && params.GetValue(QStringLiteral("SQLCREATEFILE")).trimmed().isEmpty())
        return false;
    for (const QString& folder : OutputFolders(settings, params))
        if (ConfirmCreateDirectory && !ConfirmCreateDirectory(folder))
            return false;
    for (const QString& file : OutputFiles(settings, params))
        if (PrepareOutputFile && !PrepareOutputFile(file))
            return false;
    return true;
}

// Has to run before PrepareCopy, which raises when the target is blank. It therefore looks at the
// project's own model, not at a copy. Without the ChooseTarget hook it returns true and leaves
// that error to PrepareCopy.
bool TGenerationRun::CompleteTarget()
{
    TBRNSettingsList& params = Project->ProjectSettings->GenDB_DBParams;
    const TBRNDatabaseSettings* own = Project->DataDictionary->DatabaseSettings.get();
    if (!own || own->GetTargetType() != ttDatabaseIndependent || !ChooseTarget)
        return true;
    const QString saved = params.GetValue(QStringLiteral("DBID")).trimmed();
    // A saved target that the installation knows and that is a real target stands.
    if (!saved.isEmpty() && !TargetDatabases().GetNameById(saved).isEmpty()
        && TargetDatabases().GetInfoById(saved).TargetType != ttDatabaseIndependent)
        return true;
    const QString chosen = ChooseTarget().trimmed();
    if (chosen.isEmpty())
        return false;
    params.SetValue(QStringLiteral("DBID"), chosen);
    return true;
}

// Takes the settings of the prepared copy, because a database-independent model shows only after
// conversion whether its target writes a script.
bool TGenerationRun::CompleteScriptFile(const TBRNDatabaseSettings& settings)
{
    TBRNSettingsList& params = Project->ProjectSettings->GenDB_DBParams;
    if (!IsScriptRun(settings) || !params.GetValue(QStringLiteral("SQLCREATEFILE")).trimmed().isEmpty()
        || !ChooseScriptFile)
        return true;
    // Beside a saved project, named after it.
    QString proposed;
    // A new project yields an empty proposal. A project named Shop saved in /work gives
    // "/work/Shop.sql".
    if (!Project->IsNewProject()) {
        const QFileInfo info(Project->FileName());
        proposed = info.absolutePath() + QLatin1Char('/') + Project->GetProjectName() + QStringLiteral(".sql");
    }
    const QString chosen = ChooseScriptFile(proposed).trimmed();
    if (chosen.isEmpty())
        return false;
    params.SetValue(QStringLiteral("SQLCREATEFILE"), chosen);
    return true;
}

TGenerationResult TGenerationRun::GenerateDatabase(bool fromCommandLine)
{
    // The results of the previous run are cleared first, so a run that ends early does not leave
    // them behind.
    GeneratedFiles.clear();
    ArchivedVersionID.clear();
    LogFileName.clear();
    if (!Project || !Project->DataDictionary)
        return TGenerationResult::Cancelled;
    // Declared before the copy, so it is destroyed after it: the hook runs when the copied model
    // is already gone.
    genrun_Finally finally{UpdateCommandState};
    TBRNDataDictionary copy;
    QStringList files;

    // The selection is made on the project's own model and has to precede PrepareCopy, which
    // copies that model; RunGeneration then asks the driver for selected objects only.
    if (fromCommandLine || !ShowGenerateDialog)
        Project->DataDictionary->SelectAll();
    else if (!ShowGenerateDialog(Project->DataDictionary.get()))
        return TGenerationResult::Cancelled;

    if (!fromCommandLine && !CompleteTarget())
        return TGenerationResult::Cancelled;

    UserServices().ShowProgress(QStringLiteral("Applying database generation options to database objects. Please wait."),
                                0);
    PrepareCopy(copy);
    // Closed before the check and the questions that follow; a new progress text is shown once
    // generation starts.
    UserServices().HideProgress();

    TBRNProjectSettings& settings = *Project->ProjectSettings;
    // With CHECKMODEL on, the full check runs on the very copy that will be generated, and a
    // failure leaves this method as an exception. Otherwise the errors are counted on a separate
    // copy, and an interactive user decides whether to go on.
    if (genrun_Option(settings.GenDB_Options, "CHECKMODEL") == QLatin1String("1")) {
        RunModelCheck(false, &copy, Project->DataDictionary.get(), false, false, CheckHost);
    } else if (const int errors = CountModelErrors(); errors > 0 && !fromCommandLine) {
        // The errors are listed; an unattended run has echoed them and goes on.
        const QString question = errors == 1 ? QStringLiteral("The model has 1 error. Generate anyway?")
                                             : QStringLiteral("The model has %1 errors. Generate anyway?").arg(errors);
        if (!UserServices().AskYesNo(question))
            return TGenerationResult::Cancelled;
    }

    // The order in the second condition matters: CompleteScriptFile stores the chosen name in the
    // project's parameters, and ConfirmOutputs reads it from there.
    if (fromCommandLine) {
        if (!CheckOutputsUnattended(*copy.DatabaseSettings))
            return TGenerationResult::Failed;
    } else if (!CompleteScriptFile(*copy.DatabaseSettings) || !ConfirmOutputs(*copy.DatabaseSettings)) {
        return TGenerationResult::Cancelled;
    }

    UserServices().ShowProgress(QStringLiteral("Generating database. Please wait."), 0);
    bool ok = RunGeneration(&copy, files);
    // A log that cannot be written is an error of its own: the messages must
    // not send the user to a file that is not there, and an unattended run
    // whose log is missing has not done what it was asked.
    const bool logWritten = !LogFileName.isEmpty();
    if (!logWritten) {
        UserServices().HideProgress();
        ShowErrorMessage(QString::fromLatin1(LogNotWrittenText).arg(LogFilesDirectory));
    }

    // Archiving depends on the driver's success alone. A missing log does not prevent it, because
    // the result is lowered for that only further down.
    if (ok && genrun_Option(settings.GenDB_Options, "ARCHIVEMODEL") == QLatin1String("1") && ArchiveVersion) {
        UserServices().ShowProgress(QStringLiteral("Archiving model. Please wait."), 0);
        ArchivedVersionID = ArchiveVersion(
            Project,
            QStringLiteral("Archived generated model ") +
                TarvikNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QStringLiteral("This version has been archived automatically after generating the database."));
    }
    if (!ok) {
        UserServices().HideProgress();
        ShowErrorMessage(logWritten ? QString::fromLatin1(GenerationFailedText)
                                    : QStringLiteral("Database generation was not successful."));
    }
    // An interactive run that generated but has no log still ends as Done, after the message
    // above; the same run from the command line ends as Failed.
    if (!logWritten && fromCommandLine)
        ok = false;
    UserServices().HideProgress();
    GeneratedFiles = files;
    // A failed run can get here too, with its log as the only entry. When the list is empty, the
    // project keeps the LastGeneratedFiles value of an earlier run.
    if (!files.isEmpty()) {
        Project->GetCommonSettings().SetValue(QStringLiteral("LastGeneratedFiles"), files.join(QLatin1Char(';')));
        if (!fromCommandLine && ShowGeneratedFiles)
            ShowGeneratedFiles(files, ArchivedVersionID);
    }
    return ok ? TGenerationResult::Done : TGenerationResult::Failed;
}

bool TGenerationRun::RunGeneration(TBRNDataDictionary* dictionary, QStringList& generatedFiles)
{
    TBRNDatabaseSettings* target = dictionary->DatabaseSettings.get();
    const bool scriptRun = IsScriptRun(*target);
    TBRNProjectSettings& settings = *Project->ProjectSettings;
    const TBRNSettingsList& params = settings.GenDB_DBParams;
    const QString createFile = params.GetValue(QStringLiteral("SQLCREATEFILE"));
    const QString dropFile = params.GetValue(QStringLiteral("SQLDROPFILE"));
    const QString directives = genrun_Option(settings.GenDB_Options, "GENERATIONDIRECTIVE");

    // The connection owns the restructure object used below through a plain pointer, so it has to
    // stay alive until the end of this method.
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(target->drivername);
    connection->ConnectionParameters.Assign(&params);
    connection->SetDBID(dictionary->GetDBID());
    TDBRestructure* rs = connection->Restructure.get();
    if (!rs)
        throw EBRNException(QStringLiteral("The database driver \"%1\" cannot generate databases.").arg(target->drivername));

    if (target->enablebeginendscripts) {
        for (const char* key : {"BEGINDATABASESCRIPT", "ENDDATABASESCRIPT", "BEGINDROPDATABASESCRIPT",
                                "ENDDROPDATABASESCRIPT"}) {
            const QString name = QString::fromLatin1(key);
            // The begin and end scripts are common to the project, so their conditional parts are
            // resolved here with the same directives that PrepareCopy applied to the model.
            rs->DatabaseScripts.SetValue(name,
                                         ProcessConditionalText(Project->GetCommonSettings().GetValue(name), directives));
        }
    }
    rs->HeaderProjectFile = QFileInfo(Project->FileName()).fileName();
    rs->HeaderProjectName = Project->GetProjectName();
    rs->HeaderAuthor = Project->GetCommonSettings().GetValue(QStringLiteral("Author"));
    rs->HeaderProductName = ProductName;
    rs->HeaderProductVersion = ProductVersion;
    // The saved options say what to leave out, hence the reversed test: an option that is not set
    // writes the header and the remarks.
    rs->WriteHeader = genrun_Option(settings.GenDB_Options, "EXCLUDEHEADER") != QLatin1String("1");
    rs->WriteRemarks = genrun_Option(settings.GenDB_Options, "EXCLUDEREMARKS") != QLatin1String("1");
    rs->SelectionOnly = true;

    const bool ok = rs->GenerateCreateScript(dictionary, scriptRun);
    QStringList written;
    // After a failed create run nothing is listed as written, so only the log can reach the
    // caller's list.
    if (ok) {
        written = OutputFiles(*target, params);
        written += OutputFolders(*target, params);
    }
    // The log folder is made when it is missing (a fresh home has no documents folder).
    if (!LogFilesDirectory.isEmpty())
        QDir().mkpath(LogFilesDirectory);
    // Saved before the drop script is generated with the same object, so this log belongs to the
    // create run, and it is saved when that run failed as well.
    const QString log = rs->SaveToFile(LogFilesDirectory, QString::fromLatin1(CreateDBLogName));
    bool result = ok;
    QString dropLog;
    if (ok && scriptRun) {
        // Has to be written before GenerateDropScript, which leaves its own lines in the same
        // Script list. If the drop run then fails, the create script stays on disk and in the
        // list, although the result is false.
        WritePlainTextFile(ScriptFileText(rs->Script), createFile);
        if (!dropFile.isEmpty()) {
            if (rs->GenerateDropScript(dictionary)) {
                WritePlainTextFile(ScriptFileText(rs->Script), dropFile);
            } else {
                // The drop run's messages go to a log of their own; the old
                // drop script stays as it was.
                written.removeAll(dropFile);
                dropLog = rs->SaveToFile(LogFilesDirectory, QString::fromLatin1(CreateDBLogName));
                result = false;
            }
        }
    }
    generatedFiles += written;
    for (const QString& file : {log, dropLog})
        if (!file.isEmpty())
            generatedFiles.append(file);
    // Only the create run's log is kept here; GenerateDatabase takes an empty name as a sign that
    // the log could not be written.
    LogFileName = log;
    return result;
}
