/*
 * Takes a project through opening, saving, closing, reloading and a change of target DBMS, and
 * leaves questions, dialogs and window reactions to the host. Opening first settles the active
 * project through CloseProjectQuery, then creates a project for a chosen target or reads a file
 * with LoadFile; both paths end in AfterLoad, which adapts the model and refreshes the diagrams. A
 * refused question stops the step with a false result or an early return, while handlers called
 * during a load can refuse only by throwing. Temporary state such as the loading flag and swapped
 * message handlers is undone by road_Finally.
 */
#include "app/core/ProjectRoad.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/Services.h"
#include "foundation/zTarvikGlobals.h"
#include "model/ModelConversion.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zPackages.h"
#include "project/BRNProject.h"

#include <QFileInfo>

namespace {

// The two answers of AskYesNoCancel that CloseProjectQuery tests for; 7 (No) matches neither and
// so closes without saving.
constexpr int road_Yes = 6;
constexpr int road_Cancel = 2;

// Runs the cleanup when the scope ends, also when it is left by an exception.
template <class F>
class road_Finally {
public:
    // Locals that the callable captures by reference must be declared before this object, so that
    // they still exist when the cleanup runs.
    explicit road_Finally(F f) : m_f(std::move(f)) {}
    // Destructors are noexcept by default, so a cleanup that throws would end the program.
    ~road_Finally() { m_f(); }
    // A copy would run the same cleanup a second time.
    road_Finally(const road_Finally&) = delete;
    road_Finally& operator=(const road_Finally&) = delete;
private:
    F m_f;
};

// The folder of a chosen project file as the option "lastdirectory" keeps it.
QString road_FolderOf(const QString& fileName)
{
    // absolutePath drops the file name and the slash before it, so the slash is put back:
    // "/work/shop/a.tvk" gives "/work/shop/".
    return QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

} // namespace

bool TProjectRoadHost::AskYesNo(const QString& question)
{
    // The leading :: picks the global function; without it this member would call itself without
    // end.
    return ::AskYesNo(question);
}

int TProjectRoadHost::AskYesNoCancel(const QString& question)
{
    return ::AskYesNoCancel(question);
}

void TProjectRoadHost::ShowInfoMessage(const QString& text)
{
    ::ShowInfoMessage(text);
}

bool TProjectRoadHost::ConfirmOverwriteFile(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    // Goes through the virtual AskYesNo, so a host that overrides only that question is also asked
    // here.
    return AskYesNo(QStringLiteral("File \"%1\" already exists. Overwrite?").arg(fileName));
}

void TProjectRoadHost::ShowProgress(const QString& text)
{
    UserServices().ShowProgress(text, -1);
}

void TProjectRoadHost::HideProgress()
{
    UserServices().HideProgress();
}

QString SaveProgressText(const QString& fileName, int percent)
{
    // A folder-based project names its folder: "/work/shop/a.tvkproj" at 40 gives "/work/shop" and
    // 40%. The last percent sign has no digit after it and stays as text.
    if (HasFileExt(fileName, QStringLiteral(".tvkproj")))
        return QStringLiteral("Saving project to folder \"%1\" : %2%")
            .arg(QFileInfo(fileName).absolutePath())
            .arg(percent);
    return QStringLiteral("Saving project to file \"%1\" : %2%").arg(fileName).arg(percent);
}

QString SaveChangesQuestion(const QString& fileName)
{
    return QStringLiteral("Save changes to project \"") + fileName + QStringLiteral("\" ?");
}

TProjectRoad::TProjectRoad(TBRNProjects& projects, TProjectRoadHost& host) : m_projects(projects), m_host(host)
{
    // OpenProject calls whatever is set here. A replacement has no return value, so it must throw
    // to report a failed load.
    LoadFile = [](TBRNProject* project, const QString& fileName) { project->OpenFile(fileName); };
}

TBRNProject* TProjectRoad::ActiveProject() const
{
    return m_projects.GetActiveProject();
}

bool TProjectRoad::CloseProjectQuery()
{
    TBRNProject* project = ActiveProject();
    // Having no project counts as settled, which lets OpenProject go on.
    if (!project)
        return true;
    bool result = true;
    // A project without a file of its own gets a plain yes/no question: No discards it. After Yes,
    // a cancelled save dialog makes SaveProject return false, and the project stays open.
    if (project->IsNewProject()) {
        if (m_host.AskYesNo(QStringLiteral("This is a new project. Do you want to save this project?")))
            result = SaveProject(true);
    } else if (project->HasUnsavedChanges()) {
        // Only a project that changed since it was read or written is asked about.
        const int answer = m_host.AskYesNoCancel(SaveChangesQuestion(project->FileName()));
        if (answer == road_Cancel)
            result = false;
        else if (answer == road_Yes)
            result = SaveProject(false);
    }
    // Closing comes after the save, so a refused save, or one that throws, leaves the project
    // active.
    if (result)
        m_projects.CloseActiveProject();
    return result;
}

bool TProjectRoad::SaveProject(bool saveAs)
{
    TBRNProject* project = ActiveProject();
    if (!project)
        return false;
    // A new project has no chosen file yet, so a plain save also goes through the dialog.
    if (saveAs || project->IsNewProject()) {
        // Passed by reference: the dialog starts from the current name and leaves the chosen one
        // here. The project keeps its old name until the questions below are answered.
        QString fileName = project->FileName();
        if (!m_host.ShowSaveProjectAs(fileName))
            return false;
        // The folder is remembered once the dialog is accepted, even if the overwrite question is
        // then declined.
        LastDirectory = road_FolderOf(fileName);
        if (!m_host.ConfirmOverwriteFile(fileName))
            return false;
        if (project->IsRepositoryProject()) {
            if (!m_host.AskYesNo(QStringLiteral("This is a repository project. Save as will save the project as a "
                                                "stand-alone project. Do you wish to continue?")))
                return false;
            // Comes after the last question, so a No up to here changes neither the repository
            // settings nor the file name.
            project->ProjectSettings->RepositorySettings.SetValue(QStringLiteral("REPOSITORYVERSIONNUMBER"), QString());
        }
        project->SetFileName(fileName);
    }
    {
        m_host.ShowProgress(QStringLiteral("Saving project..."));
        road_Finally hide([this] { m_host.HideProgress(); });
        // Listens for this save only: ends before the progress is hidden.
        const TEventConnection progress = project->OnSaveProgress.Connect([this](TBRNProject* p, int percent) {
            m_host.ShowProgress(SaveProgressText(p->FileName(), percent));
        });
        project->Save();
    }
    // Reached only when Save returned normally; after an exception the project is neither marked
    // as saved nor added to the recent files.
    project->MarkSaved();
    m_host.AddRecentFile(project->FileName());
    m_host.UpdateCommandState();
    return true;
}

void TProjectRoad::OpenProject(const QString& fileName)
{
    if (!CloseProjectQuery())
        return;
    m_host.ProcessMessages();
    if (fileName.isEmpty()) {
        const QString dbid = m_host.SelectTargetDatabase(QStringLiteral("Select target DBMS"), false);
        // The former project is already closed at this point, so cancelling the selection does not
        // bring it back.
        if (dbid.isEmpty())
            return;
        createNewProject(dbid);
        return;
    }

    // Kept outside the inner scope so that AfterLoad runs once the progress is hidden and
    // Loading() is false again.
    bool loaded = false;
    {
        // Set before UpdateCommandState, so that the host sees Loading() as true when it
        // recomputes its commands. The cleanup below clears it before its own update for the same
        // reason.
        m_loading = true;
        m_host.UpdateCommandState();
        m_host.ShowProgress(QStringLiteral("Opening project..."));
        road_Finally done([this] {
            m_host.HideProgress();
            m_loading = false;
            m_host.UpdateCommandState();
        });
        TBRNProject* project = m_projects.NewProject();
        // Listens while this open runs; the window binds its own listeners.
        const TEventConnection progress = project->OnLoadProgress.Connect([this](TBRNProject*, int percent) {
            m_host.ShowProgress(QStringLiteral("Opening project: %1%").arg(percent));
        });
        // Must come before LoadFile, because these handlers answer questions raised during the
        // load.
        bindLoadEvents(project);
        // Done before the load, so a file that fails to open is listed as well.
        m_host.AddRecentFile(fileName);
        try {
            LoadFile(project, fileName);
            loaded = true;
        } catch (const ELoadFileMergeConflicts&) {
            // A folder-based project with files in conflict: their list
            // instead of an error, and no project.
            m_host.HideProgress();
            // Copied before the project is closed, since the list belongs to the project.
            const QStringList conflicts = project->ConflictFiles;
            // CloseActiveProject takes no argument and closes whichever project is active, so the
            // check makes sure it is the one this open created.
            if (m_projects.GetActiveProject() == project)
                m_projects.CloseActiveProject();
            m_host.ShowMergeConflicts(conflicts);
        } catch (...) {
            m_host.HideProgress();
            if (m_projects.GetActiveProject() == project)
                m_projects.CloseActiveProject();
            // Passes the original exception on unchanged to the caller; the cleanup in done still
            // runs.
            throw;
        }
    }
    // Stays false after merge conflicts, where no project is left to adapt.
    if (loaded) {
        TBRNProject* project = ActiveProject();
        AfterLoad(project);
        // What the open settled (adapting to the target, recomputed
        // diagrams) is what the file holds, not a change of the user's.
        if (project && m_projects.GetActiveProject() == project)
            project->MarkSaved();
    }
}

void TProjectRoad::bindLoadEvents(TBRNProject* project)
{
    // These handlers run inside LoadFile. One that throws ends the load, and the exception reaches
    // the catch blocks of OpenProject, which close the half-loaded project.
    project->OnNewerFileVersion = [this](TBRNProject*) {
        m_host.ShowInfoMessage(QStringLiteral("Warning: The project you're trying to open was created with a newer "
                                              "version of Tarvik. Tarvik will try to open the project."));
    };
    project->ConversionBackup = !Unattended;
    project->OnConfirmConversion = [this](TBRNProject* p, const QString& question) {
        if (Unattended) {
            m_host.ShowInfoMessage(QStringLiteral("The project file \"%1\" has an older file format. It is converted "
                                                  "for this run only; the file itself is left unchanged.")
                                       .arg(p->FileName()));
            return;
        }
        // Returning means the conversion goes ahead, so a No has to be an exception.
        if (!m_host.AskYesNo(question))
            throw EBRNException(QStringLiteral("User pressed cancel. Project not opened or converted."));
    };
    project->OnConversionStart = [this](TBRNProject*) {
        m_host.ShowProgress(QStringLiteral("Converting file to the latest file format version. Please note that this "
                                           "may take a while for larger project because all archived versions of "
                                           "your data model will be converted also."));
    };
    project->OnConversionEnd = [this](TBRNProject*) { m_host.HideProgress(); };
    project->OnSelectOldFormatTarget = [this](TBRNProject* p, QString& dbid) {
        // Nobody can choose the target of a version-2 file in an unattended run.
        if (Unattended)
            throw EBRNException(QStringLiteral("The file \"%1\" has the old file format (Tarvik v2.x), whose "
                                               "conversion needs a target DBMS chosen by hand. Open it in the "
                                               "program once and save it.")
                                    .arg(p->FileName()));
        m_host.ShowInfoMessage(OldFormatNotice(p->FileName()));
        // The choice goes back through the reference; a cancelled dialog hands back an empty id.
        dbid = m_host.SelectTargetDatabase(QStringLiteral("Select new target DBMS"), false);
    };
    project->OnConverted = [this](TBRNProject*) {
        m_host.ShowInfoMessage(QStringLiteral("File converted succesfully."));
    };
    // Files of a folder-based project that could not be read: the user is told
    // which, the files stay on disk.
    project->OnLoadMessage = [this](TBRNProject*, const QString& message) { m_host.ShowInfoMessage(message); };
    // A folder-based project whose last save did not finish: the user sees
    // the files of that save and opens the project as it is, or not at all.
    project->OnInterruptedSave = [this](TBRNProject*, const QString& question) {
        if (!m_host.AskYesNo(question))
            throw EBRNException(QStringLiteral("Project not opened."));
    };
}

QString OldFormatNotice(const QString& fileName)
{
    // The suffix is added to the whole name, extension included: "shop.tvk" is announced as
    // "shop.tvkv2format.tvk". Both values go into one arg call, so a "%2" within the file name is
    // not replaced.
    return QStringLiteral("The file \"%1\" has the old file format (Tarvik v2.x). The file will now be converted. "
                          "First step in the conversion is to specify the target DBMS. You only have to do this "
                          "conversion once.\r\n\r\nPlease note that files saved in Tarvik for Databases v6 cannot be "
                          "opened in previous version of Tarvik.\r\n\r\nA backup of the file in the old format will "
                          "be created automatically. The backup file is named \"%2\".")
        .arg(fileName, fileName + QStringLiteral("v2format.tvk"));
}

void TProjectRoad::AfterLoad(TBRNProject* project)
{
    // OpenProject passes on ActiveProject(), which can be null.
    if (!project)
        return;
    m_host.ProcessMessages();
    m_host.ProjectAfterLoad(project);
    TBRNDataDictionary& dd = *project->DataDictionary;
    {
        // Columns linked to packages or items that are gone: the user decides.
        TBRNPackages* store = TBRNPackages::ForDataDictionary(&dd);
        // store can be null, so the saving, the restoring and the replacing each check for it.
        TBRNPackages::TConfirmEvent savedConfirm = store ? store->OnConfirmDelete : nullptr;
        road_Finally restoreConfirm([store, &savedConfirm] {
            if (store)
                store->OnConfirmDelete = savedConfirm;
        });
        if (store)
            store->OnConfirmDelete = [this](TBRNPackages*, bool& confirm) {
                confirm = m_host.AskYesNo(
                    QStringLiteral("The project contains attributes linked to non existing packages or non existing "
                                   "package items. Would you like to delete these attributes?"));
            };
        // The replacement handler captures this road, so the former one is put back even when the
        // adaptation throws.
        auto saved = dd.OnMessage;
        road_Finally restore([&dd, &saved] { dd.OnMessage = saved; });
        dd.OnMessage = [this](TBRNPersistent*, int level, TBRNNamedObject* object, const QString& text) {
            m_host.ReportModelMessage(level, object, text);
        };
        // Both handlers have to be in place by now, since the adaptation is what raises their
        // question and messages.
        AdaptToTargetDBMS(dd);
    }
    // Follows the adaptation, so that the diagrams are computed from the adapted model.
    project->RefreshAllDiagrams();
    m_host.UpdateCommandState();
}

void TProjectRoad::createNewProject(const QString& dbid)
{
    TBRNProject* project = m_projects.NewProject();
    // The target must be set before AfterLoad, which adapts the model to it. The main diagram is
    // also added first, so that the refresh there includes it.
    project->DataDictionary->SetDBID(dbid);
    project->Diagrams->SetActiveDiagram(project->Diagrams->AddMainDiagram());
    AfterLoad(project);
    m_host.ShowInfoMessage(
        QStringLiteral("Your project has been created. When you save your project you can specify the project name "
                       "and the project format: Single file project or Folder-based project (to store project "
                       "files in Version Control Systems such as Git)."));
}

void TProjectRoad::OpenProjectClick()
{
    const QString fileName = m_host.SelectProjectFile(GetLastFolder());
    if (fileName.isEmpty())
        return;
    // Remembered before the open, so the folder is kept even if the user then cancels the save
    // question or the load fails.
    LastDirectory = road_FolderOf(fileName);
    OpenProject(fileName);
}

void TProjectRoad::ReloadFromVersionText(const QString& versionText)
{
    TBRNProject* project = ActiveProject();
    if (!project)
        return;
    // Removes any progress text on every exit, also when the load or AfterLoad throws.
    road_Finally done([this] { m_host.HideProgress(); });
    m_host.ClearBrowsers();
    project->LoadFromText(versionText, false);
    AfterLoad(project);
}

void TProjectRoad::SwitchTargetDBMS()
{
    TBRNProject* project = ActiveProject();
    if (!project)
        return;
    const QString newID = m_host.SelectTargetDatabase(QStringLiteral("Select new target DBMS"), false);
    if (newID.isEmpty())
        return;
    TBRNDataDictionary& dd = *project->DataDictionary;
    // Read before SetDBID replaces it; both conversions below need it as the source, and the
    // closing message needs its name.
    const QString oldID = dd.GetDBID();
    if (newID == oldID)
        throw EBRNException(QStringLiteral("Selected target DBMS is already the current target DBMS."));
    m_host.ProcessMessages();
    const QString oldName = TargetDatabases().GetNameById(oldID);
    const QString newName = TargetDatabases().GetNameById(newID);
    // A copy is converted first: what the new target cannot hold goes to
    // the messages pane, one line per object, and the project itself is
    // converted only when the user accepts those losses.
    {
        TBRNDataDictionary copy;
        copy.CopyFrom(dd);
        // The dictionary carries the new id while ConvertFromDBMS gets the old one as an argument,
        // so the id has to be switched first. The real dictionary goes through the same two steps
        // below.
        copy.SetDBID(newID);
        int losses = 0;
        copy.OnMessage = [this, &losses](TBRNPersistent*, int level, TBRNNamedObject* object, const QString& text) {
            // Lower levels are reported but not counted: two notes and three warnings give 3 in
            // the question.
            if (level >= mlWarning)
                ++losses;
            m_host.ReportModelMessage(level, object, text);
        };
        ConvertFromDBMS(copy, oldID);
        // The handler refers to losses, which is declared after copy and so destroyed before it.
        // Removing the handler keeps it from being called while copy is destroyed.
        copy.OnMessage = nullptr;
        // Without losses the switch goes ahead unasked. A No returns before dd is touched,
        // although the reported messages have already gone to the host.
        if (losses > 0
            && !m_host.AskYesNo(QStringLiteral("Switching to target DBMS \"%1\" changes or drops %2 properties that "
                                               "the target cannot hold (see the messages). Convert the project?")
                                    .arg(newName)
                                    .arg(losses)))
            return;
    }
    dd.SetDBID(newID);
    m_host.ClearBrowsers();
    {
        // The messages were given while converting the copy.
        auto saved = dd.OnMessage;
        road_Finally restore([&dd, &saved] { dd.OnMessage = saved; });
        dd.OnMessage = nullptr;
        ConvertFromDBMS(dd, oldID);
    }
    // The model is already converted here, so a failing check must not skip the steps that refresh
    // the diagrams and rebind the cleared browsers.
    try {
        m_host.RunModelCheck(dd);
    } catch (...) {
        // Its findings stay in the messages pane.
    }
    m_host.UpdateCommandState();
    project->RefreshAllDiagrams();
    m_host.BindBrowsers();
    m_host.ShowInfoMessage(
        QStringLiteral("Project converted from target DBMS \"%1\" to target DBMS \"%2\".").arg(oldName, newName));
}
