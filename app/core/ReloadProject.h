// Rebuilding the active project from its own text with another data
// dictionary: after a run has changed the model as a whole (an import, an
// update of the model, a merge) every object, diagram and label is read back
// from one version text, so the project is exactly what its file will hold.
#pragma once

#include <functional>

class TBRNDataDictionary;
class TBRNProject;

// What the main window does around the rebuild; unset hooks do nothing.
struct TProjectReloadHooks {
    // Before: the messages pane and the three browser trees are emptied and
    // the undo history lets go of the data dictionary.
    std::function<void()> ClearMessages;
    std::function<void()> ClearBrowsers;
    std::function<void()> DetachUndo;
    // After, whatever happened: the undo history takes the project's data
    // dictionary again and the package browser is rebuilt.
    std::function<void(TBRNDataDictionary* dictionary)> AttachUndo;
    std::function<void()> RebuildPackageBrowser;
};

// The project read back from a version text of its settings, the given data
// dictionary, its diagrams and its labels (trimmed at both ends). Meanwhile
// the project's load and save progress and its object-removed events are
// silent. The dictionary may be the project's own.
void ReloadProjectWithDataDictionary(TBRNProject& project, TBRNDataDictionary& dictionary,
                                     const TProjectReloadHooks& hooks);
