// The import run: a model made from a live database or an SQL script and put
// into an empty project. The import dialog collects the source, a temporary
// data dictionary is filled through the target's driver or the script parser
// (converted to the project's target when it differs), the user picks the
// objects, and the chosen ones are copied into the project under new IDs,
// placed on the main diagram, laid out, spread over one diagram per schema,
// read back from the project's own text and archived as a version.
//
// The dialogs and the window's reactions come through a host; questions,
// notices and progress through the user services.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBRNDataDictionary;
class TBRNProject;
class TBRNProjects;
class TBRNSettingsList;
class TSmartRelationshipFinder;

inline constexpr const char* ImportIntoNonEmptyModelText =
    "Your model already contains database objects (tables, views, ...). Please use the update model functionality "
    "to import new objects. You can find this functionality in the application menu at Database | Compare to "
    "database and update model...";
// While the update model command is not built, the refusal sends the user
// where an import can go.
inline constexpr const char* ImportNeedsEmptyModelText =
    "Your model already contains database objects (tables, views, ...). An import fills an empty model only. To "
    "import, start a new project with File | New project... (or close this project) and import again.";
// The refusal the run shows: ImportIntoNonEmptyModelText when the update model
// command is there, else ImportNeedsEmptyModelText.
QString ImportRefusalText();
inline constexpr const char* ImportNoRelationshipsQuestion =
    "No relationships were found while importing the database. Would you like to start the Smart Relationship "
    "Finder now?";
inline constexpr const char* ImportLayoutSentence =
    "The standard auto layout routine (linear) has been used to arrange the objects. You can select another auto "
    "layout routine in the \"Diagram | Layout diagram...\" menu.";

enum class TImportRunResult {
    Imported,
    Refused,    // the model was not empty
    Cancelled,  // the import dialog or the selection was not confirmed
    NothingFound,
};

class TImportRunHost {
public:
    virtual ~TImportRunHost() = default;
    // The import dialog for the DBMS and kind (0 database, 1 SQL file): fills
    // the connection parameters, the import options and the file; true on OK.
    virtual bool ShowImportDialog(const QString& dbmsId, int importKind, TBRNSettingsList& parameters,
                                  TBRNSettingsList& options, QString& sqlFileName) = 0;
    // "Select objects to add to your project" over the imported dictionary; true on OK.
    virtual bool ShowSelectObjects(TBRNDataDictionary& dictionary) = 0;
    // A project the run created: the window takes it up as after an open.
    virtual void ProjectAfterLoad(TBRNProject* project) = 0;
    virtual void ClearBrowsers() = 0;
    // After the project was read back: browsers bound, package browser rebuilt.
    virtual void BindBrowsers() = 0;
    virtual void ClearMessages() = 0;
    // A line of the import's messages for the messages pane (a TBRNLogger
    // level and the text), errors and warnings first.
    virtual void AddLogLine(int level, const QString& line) = 0;
    // The undo history lets go of the model while it is read back, takes it
    // again afterwards, and is emptied at the end.
    virtual void DetachUndo() = 0;
    virtual void AttachUndo(TBRNDataDictionary* dictionary) = 0;
    virtual void ClearUndo() = 0;
    virtual void ShowActiveDiagram() = 0;
    virtual void ClearStatusProgress() {}
    virtual void ProcessMessages() {}
    virtual void UpdateCommandState() {}
};

class TImportRun {
public:
    TImportRun(TBRNProjects& projects, TImportRunHost& host);

    // The smart relationship finder's window; unset: the run does not offer it.
    std::function<std::unique_ptr<TSmartRelationshipFinder>(TBRNDataDictionary* dictionary)>
        CreateSmartRelationshipFinder;
    // Lays out the main diagram after the copy (linear, with the layout's
    // own fallbacks); replaceable for measuring the run without it.
    std::function<void(TBRNProject& project)> LayoutMainDiagram;

    // The whole run for a DBMS id and kind (0 database, 1 SQL file). Errors of
    // the import raise after the progress window is hidden; the project is
    // then as it was.
    TImportRunResult ImportDatabase(const QString& dbmsId, int importKind);

    // The run's steps once the objects are chosen: the copy into the
    // project's model, placement, layout, schema diagrams, the rebuild from
    // the project's text, the archived version and the emptied undo history.
    // Returns the number of schema diagrams created.
    int BuildProject(TBRNProject& project, TBRNDataDictionary& imported);

    // Every relationship without a name template gets the project's RELNAMETEMPLATE.
    static void ApplyRelationshipNameTemplate(TBRNProject& project, TBRNDataDictionary& dictionary);
    // The success notice for a number of schema diagrams.
    // The closing notice; with read errors it says how many, instead of success.
    static QString SuccessText(int schemaDiagrams, int readErrors = 0);
    // A copy of connection parameters fit to be kept in a project: passwords
    // emptied, also those inside connection strings.
    static void CopyParametersWithoutPassword(const TBRNSettingsList& source, TBRNSettingsList& target);

    // The last run: the number of schema diagrams and the import's log.
    int SchemaDiagramCount = 0;
    QStringList Log;

private:
    // The log to the messages pane as PresentImportLog orders it.
    void ShowLog();

    TBRNProjects& m_projects;
    TImportRunHost& m_host;
};
