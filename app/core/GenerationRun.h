// The database generation run: the active project's model turned into a
// create script (and a drop script) or into the objects of a live database,
// with the options saved in the project. The run works on a prepared copy of
// the model, optionally checks it first, lets the target's driver generate,
// writes the scripts (atomically: a failed run never touches the previous
// script) and the log, records the generated files in the project and
// optionally archives the model.
//
// Everything the run needs of the main window (the generate dialog, the
// folder and overwrite questions, the generated-files window, archiving, the
// messages pane) comes through hooks; a run without them is the unattended
// run of the command line.
#pragma once

#include "app/core/ModelCheck.h"

#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNProject;
class TBRNSettingsList;
class TBRNDatabaseSettings;

// The texts the run shows.
inline constexpr const char* GenerationFailedText =
    "Database generation was not successful. The errors can be found in the logfile.";
inline constexpr const char* LogNotWrittenText = "The generation log could not be written in the folder \"%1\".";

enum class TGenerationResult {
    Done,       // generated; the files are written
    Failed,     // the driver logged errors, or an output file was not usable
    Cancelled,  // ended silently before anything was generated (dialog, question)
};

class TGenerationRun {
public:
    explicit TGenerationRun(TBRNProject* project);

    // The project whose model is generated (borrowed).
    TBRNProject* Project = nullptr;
    // Where the log "CreateDBLog_<yyyymmdd><n>.txt" goes.
    QString LogFilesDirectory;
    // Product name and version for the script header (the program's globals
    // by default).
    QString ProductName;
    QString ProductVersion;

    // --- Hooks of the main window (all optional) ----------------------------------------
    // The "Generate database" dialog on the project's own model: selects the
    // objects and edits the options; false: cancelled. Without it the run
    // takes the options as saved and every object, as the command line does.
    std::function<bool(TBRNDataDictionary* model)> ShowGenerateDialog;
    // Without the dialog, an interactive run asks for what the saved options
    // lack, and keeps the answer in the project's generation options: the
    // target DBMS id of a database-independent model (GenDB_DBParams "DBID")
    // and the create script's file of a script run ("SQLCREATEFILE"). An
    // empty answer cancels the run.
    std::function<QString()> ChooseTarget;
    std::function<QString(const QString& proposedFile)> ChooseScriptFile;
    // The questions of a run that is not unattended: a missing output folder
    // (true: it exists now) and an output file (true: it may be written).
    std::function<bool(const QString& folder)> ConfirmCreateDirectory;
    std::function<bool(const QString& fileName)> PrepareOutputFile;
    // The "Generated files" window with the archived version's ID ("" when none).
    std::function<void(const QStringList& files, const QString& versionID)> ShowGeneratedFiles;
    // Archives the current model as a version of the project (the whole model
    // with its diagrams); the new version's ID. Empty: nothing is archived.
    std::function<QString(TBRNProject* project, const QString& label, const QString& comment)> ArchiveVersion;
    // Runs after every run, whatever its outcome (the command state).
    std::function<void()> UpdateCommandState;
    // The messages pane and the check window for the model check.
    TModelCheckHost CheckHost;

    // --- Results of the last run ----------------------------------------------------------
    QStringList GeneratedFiles;
    QString ArchivedVersionID;
    QString LogFileName;

    // The whole run. Raises EBRNException for a failed model check (nothing
    // is written then) and for a model that cannot be prepared; an unattended
    // run (fromCommandLine) asks nothing and shows no window, and an output
    // file without a name or with a missing folder fails it with a message.
    TGenerationResult GenerateDatabase(bool fromCommandLine);
    // The driver's part on a prepared dictionary: the connection of the
    // target's driver generates the create script (and the drop script) or
    // creates the objects on the server; the files are written and the log
    // saved. True on success; the written files and the log are appended.
    bool RunGeneration(TBRNDataDictionary* dictionary, QStringList& generatedFiles);

    // Whether the target writes a script: its generation parameters name
    // SQLCREATEFILE.
    static bool IsScriptRun(const TBRNDatabaseSettings& settings);
    // The non-empty values of SQLCREATEFILE, SQLMODIFYFILE, SQLDROPFILE and
    // DATABASEFILE, and the DATABASEDIRECTORY values, among the target's
    // generation parameters, in the parameters' order.
    static QStringList OutputFiles(const TBRNDatabaseSettings& settings, const TBRNSettingsList& values);
    static QStringList OutputFolders(const TBRNDatabaseSettings& settings, const TBRNSettingsList& values);
    // The text of a script file: the script's items joined by CR LF (the
    // file ends with one more CR LF).
    static QString ScriptFileText(const QStringList& script);

private:
    // Copies the project's model into the copy and prepares it with the options.
    void PrepareCopy(TBRNDataDictionary& copy);
    // The model check run quietly on a prepared copy of the model: the
    // number of errors, each listed through CheckHost.
    int CountModelErrors();
    // The unattended checks of the output files; false (with a message) when
    // one is not usable. The questions of an interactive run; false when the
    // user declined.
    bool CheckOutputsUnattended(const TBRNDatabaseSettings& settings);
    bool ConfirmOutputs(const TBRNDatabaseSettings& settings);
    // The questions for what the saved options lack (see ChooseTarget);
    // false when the user cancelled.
    bool CompleteTarget();
    bool CompleteScriptFile(const TBRNDatabaseSettings& settings);
};
