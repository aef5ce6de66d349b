// The open project and the global list of open projects: the project owns
// its settings, data dictionary, diagrams and labels, ties their events
// together, keeps model and diagrams in step, and opens and saves its file.
#pragma once

#include "project/BRNDiagrams.h"
#include "project/BRNProjectSettings.h"
#include "project/zVersions.h"
#include "foundation/BRNException.h"
#include "foundation/Event.h"
#include "model/zNamedObject.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBRNDataDictionary;
class TSLDatatypes;
class TBRNLabels;
class TBRNNamedObject;

// The current file-format version written by every save.
inline constexpr const char* CurrentFileFormatVersion = "140";
// The file name of a project that was never saved.
inline constexpr const char* NewProjectFileName = "New project";

// Raised by the open of a folder-based project that holds unresolved merge
// conflicts; nothing has been read.
class ELoadFileMergeConflicts : public EBRNException {
public:
    explicit ELoadFileMergeConflicts(int count)
        : EBRNException(QStringLiteral("We found %1 merge conflicts that need to be resolved before you can open the "
                                       "project.")
                            .arg(count)) {}
};

class TBRNProject {
public:
    TBRNProject();
    ~TBRNProject();
    TBRNProject(const TBRNProject&) = delete;
    TBRNProject& operator=(const TBRNProject&) = delete;

    QStringList FileList;
    QStringList ConflictFiles;
    qint64 ProgressPosition = 0;
    qint64 ProgressMax = 0;
    int LastPercent = -1;
    // Order matters: the diagrams go before the data dictionary.
    std::unique_ptr<TBRNProjectSettings> ProjectSettings;
    std::unique_ptr<TBRNLabels> Labels;
    std::unique_ptr<TBRNDataDictionary> DataDictionary;
    std::unique_ptr<TBRNDiagrams> Diagrams;
    std::unique_ptr<TBRNOldVersions> OldVersions;
    QString FileFormatVersion;
    // Files of a folder-based project that could not be read by the last
    // open; they stay on disk untouched.
    QStringList FailedFiles;
    // The files that the last save of a folder-based project was writing or
    // deleting when it ended before it was done, found by the last open
    // (full names, sorted); empty when that save finished.
    QStringList InterruptedSaveFiles;

    // A handler refuses the conversion by raising.
    std::function<void(TBRNProject*, const QString& message)> OnConfirmConversion;
    // Whether converting an older file first copies the original beside it.
    // Off for a run that only reads the converted model (an unattended
    // generation): the file on disk is left as it is and nothing is added.
    bool ConversionBackup = true;
    std::function<void(TBRNProject*)> OnConverted;
    std::function<void(TBRNProject*)> OnConversionStart;
    std::function<void(TBRNProject*)> OnConversionEnd;
    // Asks for the target DBMS id of a version-2 file; an empty id stops the
    // conversion.
    std::function<void(TBRNProject*, QString& dbid)> OnSelectOldFormatTarget;
    // A message of an open for the user (files that could not be read ...);
    // without a handler it is shown as an information message.
    std::function<void(TBRNProject*, const QString& message)> OnLoadMessage;
    std::function<void(TBRNProject*)> OnNewerFileVersion;
    // Before a folder-based project whose last save did not finish is read:
    // the message names the files of that save (InterruptedSaveFiles); a
    // handler refuses to open the project as it is by raising. Without a
    // handler the question is asked through the user services.
    std::function<void(TBRNProject*, const QString& message)> OnInterruptedSave;
    std::function<void(TBRNProject*)> OnFileNameChange;
    std::function<void(TBRNDiagram*)> OnActiveDiagramChange;
    std::function<void(TBRNDiagram*)> OnDiagramNameChange;
    std::function<void(TBRNDiagram*)> OnDiagramDeleted;
    std::function<void(TBRNDiagram*)> OnDiagramAdded;
    std::function<void(TBRNNamedObject*)> OnObjectNameChange;
    std::function<void(void*)> OnObjectRemoved;
    // A relationship is about to take a foreign-key column out of its child
    // table: fired for each object it is about to change (the relationship,
    // its child and its parent table), so that they can be recorded for undo.
    std::function<void(TBRNNamedObject*)> OnEntityChanging;
    // The model-object half of OnObjectRemoved with its type kept: a model
    // object (or a part of a table) leaves the data dictionary; it is still
    // alive while the handler runs.
    std::function<void(TBRNNamedObject*)> OnModelObjectRemoved;
    std::function<void(TBRNNamedObject*)> OnNewObject;
    std::function<void(TBRNProject*)> OnLoaded;
    // Percent done while the project loads or saves; several parties listen.
    // Nobody listening: the shared progress window shows the step.
    TEvent<TBRNProject*, int> OnLoadProgress;
    TEvent<TBRNProject*, int> OnSaveProgress;

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name);
    bool IsNewProject() const { return m_fileName == QLatin1String(NewProjectFileName); }
    QString GetProjectName() const;
    TBRNDiagram* GetActiveDiagram() const { return Diagrams->ActiveDiagram; }
    TBRNSettingsList& GetNameTemplates() { return ProjectSettings->NameTemplates; }
    TBRNSettingsList& GetCommonSettings() { return ProjectSettings->CommonSettings; }
    // The common settings that the project and its stamps show (names
    // compared ignoring case).
    QString GetCommonSetting(const char* name) const;
    void SetCommonSetting(const char* name, const QString& value);
    QString GetLastGeneratedFiles() const { return GetCommonSetting("LastGeneratedFiles"); }
    void SetLastGeneratedFiles(const QString& value) { SetCommonSetting("LastGeneratedFiles", value); }
    QString GetProjectDescription() const { return GetCommonSetting("ProjectDescription"); }
    void SetProjectDescription(const QString& value) { SetCommonSetting("ProjectDescription", value); }
    QString GetCopyRight() const { return GetCommonSetting("CopyRight"); }
    void SetCopyRight(const QString& value) { SetCommonSetting("CopyRight", value); }
    QString GetAuthor() const { return GetCommonSetting("Author"); }
    void SetAuthor(const QString& value) { SetCommonSetting("Author", value); }
    // Dates as "yyyy-mm-dd".
    QString GetCreated() const { return GetCommonSetting("Created"); }
    void SetCreated(const QString& value) { SetCommonSetting("Created", value); }
    QString GetModified() const { return GetCommonSetting("Modified"); }
    void SetModified(const QString& value) { SetCommonSetting("Modified", value); }
    void SetFileFormatVersion(const QString& value) { SetCommonSetting("FileFormatVersion", value); }
    int GetRepositoryVersionNumber() const;
    bool IsRepositoryProject() const { return GetRepositoryVersionNumber() >= 0; }
    bool IsLocalProject() const { return !IsRepositoryProject(); }
    // When the project was last brought up to the repository's latest
    // version, in the system's short date form; "" when never or unreadable.
    QString GetRepositoryLatestVersionDate() const;
    TSLDatatypes* GetDataTypes() const;

    // Change tracking: whether the project differs from what was last read
    // or written. The saved state is a digest of the project's text (settings,
    // model, diagrams, labels) and its archived versions, so no kind of change
    // can slip past it. MarkSaved takes the current state as the saved one
    // (after a save, and once an open has settled); a project never marked
    // counts as changed.
    bool HasUnsavedChanges() const;
    void MarkSaved();

    // New object of a class on one of the project's diagrams; nullptr when
    // the diagram is not the project's.
    TBRNNamedObject* AddNewObject(TBRNNamedObjectClass cls, TBRNDiagram* diagram, int x, int y,
                                  const QString& parentID = QString(), const QString& childID = QString());
    // Puts the entities, relationships and text areas that no diagram shows
    // on the diagram; appends the IDs of the entities and relationships placed.
    void AddUnplacedObjectsToDiagram(TBRNDiagram* diagram, QStringList& ids);
    // The model side of copy and paste: the elements of the objects, then the
    // saved controls of those objects on the diagram.
    QString CopyToText(const QList<TBRNNamedObject*>& objects, TBRNDiagram* diagram) const;
    // Copies of the objects of the text (new IDs and unique names; with
    // withConnections their relationships too) with their controls on the
    // diagram, selected; the main diagram is brought in step.
    void PasteFromText(const QString& text, TBRNDiagram* diagram, bool withConnections);
    int IndexOfHidingRule(const TBRNDiagram* diagram, const QString& attributeName) const;
    void RefreshAllDiagrams();
    // Every stamp shows the project's name, dates, author, copyright and target.
    void UpdateStamps();
    // In every model object (tables with their parts) and then every diagram.
    void RenameLabel(const QString& oldLabel, const QString& newLabel);
    void RemoveLabel(const QString& label);

    // File.
    void OpenFile(const QString& fileName);
    void Save();
    void LoadFromText(const QString& text, bool applyMandatoryParents, bool fromFolder = false);
    // Folder-based projects (".tvkproj").
    bool IsFolderProject() const;
    // The folder of the project file with a trailing "/".
    QString GetProjectFolder() const;
    void EnsureProjectFolders(const QString& folder);
    // Lists the text files of the folder tree holding "<<<<<<<" in ConflictFiles.
    int CountMergeConflicts(const QString& folder);
    void LoadFromFolder(const QString& folder);
    void SaveToFolder(const QString& folder);
    // The question of an open that found an unfinished save: the files, then
    // whether to open the project as it is.
    static QString InterruptedSaveQuestion(const QString& folder, const QStringList& files);
    // A version's data dictionary, or a copy of the current one for "".
    void LoadVersionDataDictionary(const QString& versionID, TBRNDataDictionary& dictionary);
    QString GetFileVersionDescription() const;
    QString GetBackupSuffix() const;

    // Handlers wired into the parts.
    void ApplyNameTemplates(TBRNNamedObject* object);
    void DoObjectRemoved(TBRNNamedObject* object);
    void DoObjectChange(TBRNNamedObject* object);
    void DoEntityChanging(TBRNNamedObject* object);
    void DoDiagramNameChange(TBRNDiagram* diagram, const QString& newName, const QString& oldName);
    void DoLoadProgress(qint64 step);
    void DoSaveProgress(qint64 step);

private:
    std::vector<TEventConnection> wireProgress();
    void stepProgress(qint64 step, const TEvent<TBRNProject*, int>& event, const QString& caption);
    QByteArray stateDigest() const;
    QString m_fileName;
    bool m_readingFile = false;
    QByteArray m_savedDigest;
    // The project's own listeners on its data dictionary's events.
    std::vector<TEventConnection> m_dictionaryConnections;
};

class TBRNProjects {
public:
    TBRNProjects() = default;
    ~TBRNProjects();
    std::function<void(TBRNProjects*)> OnChange;
    std::function<void(TBRNProjects*)> OnBeforeClose;
    TBRNProject* NewProject();
    void CloseActiveProject();
    TBRNProject* GetActiveProject() const { return m_items.empty() ? nullptr : m_items.front().get(); }
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TBRNProject>> m_items;
};

// The one global list (created by the program at start-up).
TBRNProjects* GetProjects();
void SetProjects(TBRNProjects* projects);
TBRNProject* GetActiveProject();
TBRNDataDictionary* GetActiveDataDictionary();
TBRNDiagram* GetActiveDiagram();
// Where the last button press on the active diagram was (diagram pixels);
// 0 when no project or no active diagram is there.
int GetActiveDiagramMouseDownX();
int GetActiveDiagramMouseDownY();

// The VERSION element of the given parts (nullptr parts are left out).
QString BuildVersionText(const QString& versionInfo, TBRNProjectSettings* settings,
                         const TBRNDataDictionary* dictionary, const TBRNDiagrams* diagrams,
                         const TBRNLabels* labels);
void ReadVersionText(const QString& text, TBRNProjectSettings* settings, TBRNLabels* labels,
                     TBRNDiagrams* diagrams, TBRNDataDictionary* dictionary);
// The content of the first VERSION element of a file; "" when none.
QString ReadCurrentVersionText(const QString& fileName);
// The archived VERSION elements behind the current one, byte for byte (empty
// when the file holds none).
QByteArray ReadArchivedVersionBytes(const QString& fileName);
// "140", an older version of the table, a newer number, or "" when unknown.
QString DetectFileFormatVersion(const QString& fileName);
// The backup name of a file for a suffix, made unique with a number.
QString MakeBackupName(const QString& fileName, const QString& suffix);
// A 220 x 120 picture of the diagram, scaled to fit and centred on its
// background colour, written as a bitmap; false when it could not be written.
bool SaveDiagramThumbnail(TBRNDiagram* diagram, const QString& fileName);
// The file bytes of a project text and its archived versions.
QByteArray BuildProjectFileBytes(const QString& versionText, const QByteArray& archivedVersions = QByteArray());
