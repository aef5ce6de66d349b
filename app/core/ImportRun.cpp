/*
 * Runs a database or SQL file import from the first check to the final message. ImportDatabase
 * reads into a temporary dictionary, lets the user choose objects, and hands the result to
 * BuildProject, which copies it into the project, lays out the diagrams and archives a version.
 * Until that hand-over the project's own model is not filled, so leaving early costs no model
 * data. Log and SchemaDiagramCount belong to the latest run, and the host does the window work:
 * dialogs, browsers, undo and log lines.
 */
#include "app/core/ImportRun.h"

#include "app/core/AppDialogs.h"
#include "app/core/ArchivedVersions.h"
#include "app/core/ImportMessages.h"
#include "app/core/ReloadProject.h"
#include "app/core/UnbuiltCommands.h"
#include "diagram/core/zAutoLayout.h"
#include "foundation/BRNException.h"
#include "foundation/ConnectionText.h"
#include "foundation/Services.h"
#include "import/core/ImportEntryPoints.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "project/BRNSchemaDiagrams.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// Hides the shared progress window when a step ends, however it ends.
struct importrun_Progress {
    // The object's scope is the time the window shows, so blocks below are cut to end before a
    // message or another progress text appears.
    explicit importrun_Progress(const QString& text) { UserServices().ShowProgress(text, -1); }
    // An exception leaving here while another one is unwinding would end the program.
    ~importrun_Progress()
    {
        try {
            UserServices().HideProgress();
        } catch (...) {
            // Nothing leaves a destructor.
        }
    }
    // A copy would hide the window a second time, when the first owner may still be working.
    importrun_Progress(const importrun_Progress&) = delete;
    importrun_Progress& operator=(const importrun_Progress&) = delete;
};

// The layout used unless LayoutMainDiagram is replaced. A project without a main diagram is left
// as it is.
void importrun_DefaultLayout(TBRNProject& project)
{
    TBRNDiagram* main = project.Diagrams->GetMainDiagram();
    if (!main)
        return;
    std::vector<TDGControl*> controls;
    main->GetControls(controls);
    LayoutControlsWithFallback(main, lmLinear, controls, nullptr);
}

// A script import refuses a file it cannot read before any connection is made.
void importrun_CheckScriptFile(const QString& fileName)
{
    if (fileName.trimmed().isEmpty())
        throw EBRNException(QStringLiteral("No SQL file was chosen. Please select the SQL file to import."));
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EBRNException(QStringLiteral("The SQL file \"%1\" does not exist.").arg(fileName));
    // A directory passes the existence test above, so it is turned away here, like a file without
    // read permission.
    if (!info.isFile() || !info.isReadable())
        throw EBRNException(QStringLiteral("The SQL file \"%1\" cannot be read.").arg(fileName));
}

} // namespace

// LayoutMainDiagram starts with the default layout; BuildProject tests it before the call, so an
// empty one skips the layout.
TImportRun::TImportRun(TBRNProjects& projects, TImportRunHost& host)
    : LayoutMainDiagram(importrun_DefaultLayout)
    , m_projects(projects)
    , m_host(host)
{
}

// Read errors take precedence over the diagram count: with 2 errors and 3 subdiagrams the text
// tells of the errors and leaves the diagrams out. Zero or negative schemaDiagrams gives the short
// success text.
QString TImportRun::SuccessText(int schemaDiagrams, int readErrors)
{
    const QString crlf = QStringLiteral("\r\n");
    if (readErrors > 0)
        return QStringLiteral("The database was imported, but %1 error(s) occurred while reading it: what could "
                              "not be read is missing from the model. The messages list the errors.")
                   .arg(readErrors) +
               crlf + crlf + QLatin1String(ImportLayoutSentence);
    if (schemaDiagrams <= 0)
        return QStringLiteral("Database successfully imported.") + crlf + crlf + QLatin1String(ImportLayoutSentence);
    return QStringLiteral("Database successfully imported. One main diagram and %1 subdiagram(s) (one for each "
                          "schema/owner) were created.")
               .arg(schemaDiagrams) +
           crlf + crlf + QLatin1String(ImportLayoutSentence);
}

// Copies everything, then cleans the copy in place; the source keeps its password for the running
// import. A password entry keeps its name with an empty value, and other values are searched too,
// since a connection text can carry a password inside it.
void TImportRun::CopyParametersWithoutPassword(const TBRNSettingsList& source, TBRNSettingsList& target)
{
    target.Assign(&source);
    for (int i = 0; i < target.GetCount(); ++i) {
        const QString name = target.GetName(i);
        target.SetValue(name, IsPasswordKeyName(name) ? QString()
                                                      : RemovePasswordsFromConnectionText(target.GetValue(name)));
    }
}

// Filters for display and leaves Log untouched, so the error count at the end of the import still
// sees the raw lines.
void TImportRun::ShowLog()
{
    for (const TImportMessage& message : PresentImportLog(Log))
        m_host.AddLogLine(message.Level, message.Text);
}

// The refusal depends on whether the command for updating a model is built: if it is not, the text
// asks for an empty model, otherwise the other text is used.
QString ImportRefusalText()
{
    return QLatin1String(IsUnbuiltCommand(QStringLiteral("mnuUpdateModel")) ? ImportNeedsEmptyModelText
                                                                            : ImportIntoNonEmptyModelText);
}

// Gives the project's template to relationships that have none. These alone are collected and
// passed on to be made unique; a relationship with its own template is not in that list.
void TImportRun::ApplyRelationshipNameTemplate(TBRNProject& project, TBRNDataDictionary& dictionary)
{
    const QString nameTemplate = project.GetNameTemplates().GetValue(QStringLiteral("RELNAMETEMPLATE"));
    QList<TBRNNamedObject*> relationships;
    dictionary.GetRelationships(relationships);
    QList<TBRNNamedObject*> named;
    for (TBRNNamedObject* relationship : relationships)
        if (relationship->NameTemplate.isEmpty()) {
            relationship->SetNameTemplate(nameTemplate);
            named.append(relationship);
        }
    dictionary.MakeTemplatedNamesUnique(named);
}

// Returns how the run ended, while a failed import or an unusable SQL file leaves as an exception.
// An importKind of 0 reads from a connection, any other value reads an SQL file.
TImportRunResult TImportRun::ImportDatabase(const QString& dbmsId, int importKind)
{
    // Cleared before the first return, so a refused or cancelled run does not keep the results of
    // the run before it.
    SchemaDiagramCount = 0;
    Log.clear();
    // 1. Only into an empty model.
    TBRNProject* project = m_projects.GetActiveProject();
    if (project && project->DataDictionary->Count() > 0) {
        ShowInfoMessage(ImportRefusalText());
        return TImportRunResult::Refused;
    }
    // 2. The project's target is kept; without a project a new one takes the chosen DBMS.
    m_host.ClearStatusProgress();
    // Taken before a new project is made. Without a project it equals dbmsId, and the conversion
    // further down is skipped.
    const QString projectDBID = project ? project->DataDictionary->GetDBID() : dbmsId;
    if (!project) {
        project = m_projects.NewProject();
        project->DataDictionary->SetDBID(dbmsId);
        project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
        m_host.ProjectAfterLoad(project);
    }
    // 3. The import dialog.
    TBRNSettingsList parameters;
    TBRNSettingsList options;
    QString sqlFileName;
    if (!m_host.ShowImportDialog(dbmsId, importKind, parameters, options, sqlFileName))
        return TImportRunResult::Cancelled;
    if (importKind != 0)
        importrun_CheckScriptFile(sqlFileName);

    // 4. The temporary dictionary, freed in every case.
    auto imported = std::make_unique<TBRNDataDictionary>();
    // Declared after the dictionary and therefore destroyed before it: Clear runs while the
    // dictionary still exists, on return and on exception alike.
    struct TClear {
        TBRNDataDictionary& Dictionary;
        ~TClear()
        {
            try {
                Dictionary.Clear();
            } catch (...) {
                // Freed anyway.
            }
        }
    } clear{*imported};
    // Reading takes place under the chosen DBMS even when the project has another target; the
    // conversion follows once the objects are there.
    imported->SetDBID(dbmsId);
    if (importKind == 0 && imported->DatabaseSettings && !imported->DatabaseSettings->rePermissionsInfo.isEmpty())
        ShowInfoMessage(imported->DatabaseSettings->rePermissionsInfo);

    // 5. The import, its status texts in the progress window.
    try {
        // Ends with the try block, and on an exception before the handler runs, so the window is
        // asked to close before the log and any message appear.
        const importrun_Progress progress(QStringLiteral("Importing database. Please wait..."));
        const TImportProgressEvent status = [](void*, const QString& text) {
            UserServices().ShowProgress(text, -1);
        };
        if (importKind == 0) {
            options.SetValue(QStringLiteral("CheckWhetherImportWasSuccessFul"), QStringLiteral("1"));
            ImportDatabaseIntoDictionary(imported.get(), parameters, &options, status, {}, nullptr, &Log);
        } else {
            ImportIntoDictionary(imported.get(), &options, sqlFileName, status, {}, &Log);
        }
    } catch (...) {
        // The lines gathered up to the failure are shown before the exception goes on to the
        // caller.
        ShowLog();
        throw;
    }
    if (imported->Count() == 0) {
        ShowLog();
        ShowInfoMessage(importKind == 0
                            ? QStringLiteral("No database objects were found in the database. Nothing was imported.")
                            : QStringLiteral("No database objects were found in the SQL file \"%1\". Nothing was "
                                             "imported.")
                                  .arg(sqlFileName));
        return TImportRunResult::NothingFound;
    }
    // The objects take the project's target.
    if (dbmsId != projectDBID) {
        // The new target is set first, then the conversion is told the old one. Importing from
        // DBMS A into a project for B sets B here and passes A as the source.
        imported->SetDBID(projectDBID);
        ConvertFromDBMS(*imported, dbmsId);
    }

    // 6. The objects to add.
    m_host.ProcessMessages();
    // Cancelling here drops the temporary dictionary alone; nothing has been copied into the
    // project's model yet.
    if (!m_host.ShowSelectObjects(*imported))
        return TImportRunResult::Cancelled;

    // 7. The compare tools start from this connection (without its password).
    TBRNProjectSettings& settings = *project->ProjectSettings;
    // Only empty parameter sets are filled, so a connection already stored for the compare tools
    // is not overwritten by a later import.
    if (settings.UpdModel_DBParams.GetCount() == 0)
        CopyParametersWithoutPassword(parameters, settings.UpdModel_DBParams);
    if (settings.UpdDB_DBParams.GetCount() == 0)
        CopyParametersWithoutPassword(parameters, settings.UpdDB_DBParams);
    // 8. and 9. Relationship names; the project keeps its target.
    ApplyRelationshipNameTemplate(*project, *imported);

    // 10. Without relationships the smart relationship finder is offered.
    QList<TBRNNamedObject*> relationships;
    imported->GetRelationships(relationships);
    // The factory is tested as well, since it may be unset; it may also return no finder, which
    // skips the offer quietly.
    if (relationships.isEmpty() && CreateSmartRelationshipFinder) {
        UserServices().HideProgress();
        if (AskYesNo(QLatin1String(ImportNoRelationshipsQuestion))) {
            std::unique_ptr<TSmartRelationshipFinder> finder = CreateSmartRelationshipFinder(imported.get());
            if (finder) {
                int found = 0;
                {
                    // This inner block takes the progress window down before the message or the
                    // finder's dialog opens.
                    const importrun_Progress progress(
                        QStringLiteral("Collecting potential new relationships. Please wait."));
                    found = finder->CollectProposals();
                }
                // Three outcomes: nothing found gives a message, a confirmed dialog adds the
                // ticked proposals, and a dismissed one adds nothing.
                if (found == 0)
                    ShowInfoMessage(
                        QStringLiteral("Smart Relationship Finder did not find \"new\" potential relationships."));
                else if (finder->ShowModal())
                    finder->AddTickedRelationships();
            }
        }
    }

    SchemaDiagramCount = BuildProject(*project, *imported);
    ShowLog();
    m_host.UpdateCommandState();
    // 14.
    // Lines of the connection's log that carry its error prefix.
    const auto readErrors = std::count_if(Log.cbegin(), Log.cend(), [](const QString& line) {
        return line.startsWith(QLatin1String("Error : "));
    });
    ShowInfoMessage(SuccessText(SchemaDiagramCount, int(readErrors)));
    return TImportRunResult::Imported;
}

// Returns the number of schema diagrams made, 0 when fewer than two schemas were found. Up to the
// layout a failure is rolled back from a text copy of the project; from the layout on, exceptions
// pass through without that restore.
int TImportRun::BuildProject(TBRNProject& project, TBRNDataDictionary& imported)
{
    int schemaDiagrams = 0;
    {
        // 11.
        const importrun_Progress progress(QStringLiteral("Building project/model. Please wait..."));
        TBRNDataDictionary& model = *project.DataDictionary;
        // A failure before the layout leaves the project as it was.
        const QString before = BuildVersionText(QString(), project.ProjectSettings.get(), &model,
                                                project.Diagrams.get(), project.Labels.get());
        try {
            imported.RefreshRelationships();
            m_host.ClearBrowsers();
            // The model receives copies, so the temporary dictionary can clear its own objects
            // afterwards without touching the project.
            model.AddCopiesWithNewIDs(imported);
            TBRNDiagram* main = project.Diagrams->GetMainDiagram();
            if (!main)
                main = project.Diagrams->AddMainDiagram();
            QStringList ids;
            // Placing comes before the synchronizing, which needs the new objects on the main
            // diagram to carry them further.
            project.AddUnplacedObjectsToDiagram(main, ids);
            project.Diagrams->SynchronizeWithMainDiagram(model);
        } catch (...) {
            // The browsers were cleared inside the try block, so they are bound again once the old
            // content is loaded, and the error still reaches the caller.
            project.LoadFromText(before, false);
            m_host.BindBrowsers();
            throw;
        }
        if (LayoutMainDiagram)
            LayoutMainDiagram(project);
        TBRNSchemaDiagramPlan plan;
        PlanSchemaDiagrams(SchemaDiagramEntities(model), *project.Diagrams, plan);
        // The plan serves here just to count schemas. Tables in "sales" and "hr" lead to
        // subdiagrams; with "sales" alone none are made and the short success text follows.
        if (plan.SchemaNames.size() >= 2)
            schemaDiagrams = CreateSchemaDiagramsAfterImport(project);
        TProjectReloadHooks hooks;
        // These hooks capture this and are used for the one reload below; they let the host detach
        // its browsers and undo from the model and attach them again.
        hooks.ClearMessages = [this] { m_host.ClearMessages(); };
        hooks.ClearBrowsers = [this] { m_host.ClearBrowsers(); };
        hooks.DetachUndo = [this] { m_host.DetachUndo(); };
        hooks.AttachUndo = [this](TBRNDataDictionary* dictionary) { m_host.AttachUndo(dictionary); };
        hooks.RebuildPackageBrowser = [this] { m_host.BindBrowsers(); };
        ReloadProjectWithDataDictionary(project, model, hooks);
        // Looks the main diagram up afresh, so no pointer from before the reload is used.
        if (TBRNDiagram* main = project.Diagrams->GetMainDiagram())
            project.Diagrams->SetActiveDiagram(main);
        m_host.ShowActiveDiagram();
    }
    // 12. A project outside the repository keeps the imported model as a version.
    if (!project.IsRepositoryProject()) {
        // The building progress has ended with its block; nested in it, this object's end would
        // hide the shared window too early.
        const importrun_Progress progress(QStringLiteral("Archive imported model."));
        ArchiveProjectVersion(project, ArchiveWholeModel,
                              QStringLiteral("Archived imported model ") +
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                              QStringLiteral("This version has been archived automatically after importing from the "
                                             "database."));
    }
    // 13.
    m_host.ClearUndo();
    m_host.ProcessMessages();
    return schemaDiagrams;
}
