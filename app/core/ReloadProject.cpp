/*
 * Reloads a project from a text built out of its own settings, diagrams and labels and the given
 * dictionary, so that it takes over that dictionary's model. During the load the progress events
 * are muted and the removal handlers detached; scope objects undo this on every exit, after the
 * undo and package browser hooks have run.
 */
#include "app/core/ReloadProject.h"

#include "model/zDataDictionary.h"
#include "project/BRNProject.h"

#include <utility>

namespace {

template <class T>
class reloadproject_Detached {
public:
    // A moved-from std::function may still hold something, so the field is emptied explicitly.
    explicit reloadproject_Detached(T& field) : m_field(field), m_saved(std::move(field)) { m_field = T(); }
    ~reloadproject_Detached() { m_field = std::move(m_saved); }
    reloadproject_Detached(const reloadproject_Detached&) = delete;
    reloadproject_Detached& operator=(const reloadproject_Detached&) = delete;

private:
    T& m_field;
    T m_saved;
};

} // namespace

void ReloadProjectWithDataDictionary(TBRNProject& project, TBRNDataDictionary& dictionary,
                                     const TProjectReloadHooks& hooks)
{
    // The text first: the dictionary may be the one the load clears.
    const QString text = BuildVersionText(QString(), project.ProjectSettings.get(), &dictionary,
                                          project.Diagrams.get(), project.Labels.get())
                             .trimmed();
    struct TAfter {
        const TProjectReloadHooks& Hooks;
        TBRNProject& Project;
        ~TAfter()
        {
            try {
                // Fetched only now, so undo is attached to the dictionary the project holds after
                // the load.
                if (Hooks.AttachUndo)
                    Hooks.AttachUndo(Project.DataDictionary.get());
                if (Hooks.RebuildPackageBrowser)
                    Hooks.RebuildPackageBrowser();
            } catch (...) {
                // Nothing leaves a destructor; the reload's own outcome stands.
            }
        }
    };
    const TEventMute loadProgress = project.OnLoadProgress.Mute();
    const TEventMute saveProgress = project.OnSaveProgress.Mute();
    const reloadproject_Detached<std::function<void(void*)>> removed(project.OnObjectRemoved);
    const reloadproject_Detached<std::function<void(TBRNNamedObject*)>> modelRemoved(project.OnModelObjectRemoved);
    if (hooks.DetachUndo)
        hooks.DetachUndo();
    // Declared last and so destroyed first: its hooks run while the removal handlers are still
    // detached.
    const TAfter after{hooks, project};
    if (hooks.ClearMessages)
        hooks.ClearMessages();
    if (hooks.ClearBrowsers)
        hooks.ClearBrowsers();
    project.LoadFromText(text, false);
}
