// The road of a project through the main window: new, open, save, save as,
// close with the save question, reload from an archived version, and the
// switch to another target DBMS. Every way of opening ends in OpenProject,
// every way of leaving a project in CloseProjectQuery. The questions, file
// choices, dialogs and window reactions are asked of a host, so the road runs
// and is tested without widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNNamedObject;
class TBRNProject;
class TBRNProjects;

class TProjectRoadHost {
public:
    virtual ~TProjectRoadHost() = default;

    // Questions and notices; the defaults go to the registered user services.
    virtual bool AskYesNo(const QString& question);
    // 6 Yes, 7 No, 2 Cancel.
    virtual int AskYesNoCancel(const QString& question);
    virtual void ShowInfoMessage(const QString& text);
    // True when the file does not exist or the user agrees to
    // "File "<name>" already exists. Overwrite?".
    virtual bool ConfirmOverwriteFile(const QString& fileName);
    virtual void ShowProgress(const QString& text);
    virtual void HideProgress();
    // Lets pending window messages run.
    virtual void ProcessMessages() {}

    // The "Save project" dialog with the current file name; false on Cancel.
    virtual bool ShowSaveProjectAs(QString& fileName) = 0;
    // The "Open Project" dialog starting in the folder; "" on Cancel.
    virtual QString SelectProjectFile(const QString& folder) = 0;
    // The target selection dialog; the chosen id, "" on Cancel.
    virtual QString SelectTargetDatabase(const QString& caption, bool targetOnly) = 0;
    // The merge-conflicts window listing the files.
    virtual void ShowMergeConflicts(const QStringList& files) = 0;
    // Puts the file first in the recent-files list.
    virtual void AddRecentFile(const QString& fileName) = 0;

    // Window reactions (nothing by default).
    // After a new project was created or a file was loaded (ProjectAfterLoad).
    virtual void ProjectAfterLoad(TBRNProject* project) { (void)project; }
    // The browser trees are to be cleared (before a reload or a conversion).
    virtual void ClearBrowsers() {}
    // The browsers are to be bound again after the model changed as a whole.
    virtual void BindBrowsers() {}
    // Command state and caption are to be recomputed.
    virtual void UpdateCommandState() {}
    // A message of the model while it adapts to its target (messages pane).
    virtual void ReportModelMessage(int level, TBRNNamedObject* object, const QString& text)
    {
        (void)level, (void)object, (void)text;
    }
    // The model check of a converted model; errors it raises are swallowed by the road.
    virtual void RunModelCheck(TBRNDataDictionary& dictionary) { (void)dictionary; }
};

class TProjectRoad {
public:
    TProjectRoad(TBRNProjects& projects, TProjectRoadHost& host);

    // Reads a file into the project; the project's own OpenFile unless a
    // test or the repository sets another.
    std::function<void(TBRNProject* project, const QString& fileName)> LoadFile;

    // Set for the whole open of a file.
    bool Loading() const { return m_loading; }
    // An unattended run: an older file is converted in memory without a
    // question and without a backup (the run never saves the project).
    bool Unattended = false;
    TBRNProject* ActiveProject() const;

    // FileName "" creates a new project through the target selection;
    // otherwise the file is opened. Settles the active project first. A load
    // failure closes the half-loaded project and raises again; merge conflicts
    // of a folder-based project end with no project and their list shown.
    void OpenProject(const QString& fileName);
    // True when there is no project or the user did not cancel; then the
    // active project has been closed.
    bool CloseProjectQuery();
    // True when the project was written.
    bool SaveProject(bool saveAs);

    // The commands of the File menu.
    void NewProjectClick() { OpenProject(QString()); }
    void OpenProjectClick();
    void SaveProjectClick() { SaveProject(false); }
    void SaveProjectAsClick() { SaveProject(true); }
    void CloseProjectClick() { CloseProjectQuery(); }

    // Replaces the active project's contents by an archived version's text
    // (the versions dialog chose it). The browsers are cleared first.
    void ReloadFromVersionText(const QString& versionText);

    // "Switch target DBMS...": the model converted to the chosen target,
    // checked, and the browsers rebound. Raises when the chosen target is
    // the current one.
    void SwitchTargetDBMS();

    // After a file was loaded or a new project made: the host binds its
    // browsers, the model adapts to its target (messages to the host), the
    // diagrams are recomputed and the command state follows.
    void AfterLoad(TBRNProject* project);

private:
    // The project's questions and notices of an open (newer or older file
    // format, conversion, version-2 target, unreadable files) go to the host.
    void bindLoadEvents(TBRNProject* project);
    void createNewProject(const QString& dbid);

    TBRNProjects& m_projects;
    TProjectRoadHost& m_host;
    bool m_loading = false;
};

// The progress text while a project is written: the folder of a folder-based
// project, else the file.
QString SaveProgressText(const QString& fileName, int percent);
// The notice before a version-2 file is converted.
QString OldFormatNotice(const QString& fileName);
// The question for a project that was saved before.
QString SaveChangesQuestion(const QString& fileName);
