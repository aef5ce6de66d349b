/*
 * Runs the search, the text replacement and the data type replacement on a project's dictionary.
 * Searching sends its hits to the main window's messages, while replacing collects them, lets the
 * user choose and then changes them. Both replacements record into one undo action, unless one is
 * already recording. Their result says whether the model changed.
 */
#include "app/SearchCommands.h"

#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "editors/core/SearchReplaceCore.h"
#include "editors/frmReplaceDatatype.h"
#include "editors/frmSearchAndReplace.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/zDataDictionary.h"
#include "model/zNamedObject.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "ui/UIServices.h"

namespace {

// Whole words and regular expressions are kept only while the program runs.
struct searchcmd_SessionFlags {
    bool WholeWords = false;
    bool RegEx = false;
};
// One static instance serves both searching and replacing, so the flags carry over between them.
searchcmd_SessionFlags& searchcmd_Flags()
{
    static searchcmd_SessionFlags flags;
    return flags;
}

// The object an undo entry is kept for: the top object below the dictionary.
TBRNNamedObject* searchcmd_UndoTarget(TBRNNamedObject* object)
{
    // For a column inside a table the walk ends at the table, whose owner is the dictionary. An
    // object without an owner is its own target, and null stays null.
    while (object && object->Owner && !dynamic_cast<TBRNDataDictionary*>(object->Owner)) {
        auto* owner = dynamic_cast<TBRNNamedObject*>(object->Owner);
        if (!owner)
            break;
        object = owner;
    }
    return object;
}

struct searchcmd_Progress {
    explicit searchcmd_Progress(const QString& text) { UserServices().ShowProgress(text, -1); }
    // Hiding in the destructor also clears the progress display when an exception leaves the
    // scope.
    ~searchcmd_Progress() { UserServices().HideProgress(); }
};

} // namespace

bool RunSearchAndReplace(TBRNProject* project, bool replaceMode)
{
    TBRNDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
    if (!dictionary)
        return false;
    TAppOptions& options = AppOptions();
    TSearchSettings settings;
    settings.SearchText = options.SearchText;
    settings.ReplaceText = options.ReplaceText;
    settings.CaseSensitive = options.SearchCaseSensitive;
    settings.UnselectedScope = options.UnselectedScopeList;
    settings.WholeWords = searchcmd_Flags().WholeWords;
    settings.RegEx = searchcmd_Flags().RegEx;
    if (!ShowSearchAndReplaceDialog(!replaceMode, dictionary->DatabaseSettings.get(), settings))
        return false;
    // Stored before the search starts, so the settings are remembered even if nothing is found.
    options.SearchText = settings.SearchText;
    options.ReplaceText = settings.ReplaceText;
    options.SearchCaseSensitive = settings.CaseSensitive;
    options.UnselectedScopeList = settings.UnselectedScope;
    searchcmd_Flags().WholeWords = settings.WholeWords;
    searchcmd_Flags().RegEx = settings.RegEx;

    const TTextSearcher searcher(settings.SearchText, settings.ReplaceText, settings.CaseSensitive,
                                 settings.WholeWords, settings.RegEx);
    QList<TBRNNamedObject*> objects;
    dictionary->GetAllObjects(objects);
    auto* window = dynamic_cast<TFormMain*>(AppMainForm());

    if (!replaceMode) {
        searchcmd_Progress progress(QStringLiteral("Searching."));
        SearchObjects(searcher, objects, settings.SelectedKeys, nullptr,
                      [window](TBRNNamedObject* object, const QString& tagged) {
                          if (window)
                              window->AddMessage(0, object, tagged);
                      });
        // A plain search changes nothing, so it returns false even when it found something.
        return false;
    }

    TSearchHits hits;
    {
        // The inner scope hides the progress before the results dialog or the exception below
        // appears.
        searchcmd_Progress progress(QStringLiteral("Searching."));
        SearchObjects(searcher, objects, settings.SelectedKeys, &hits, {});
    }
    if (hits.empty())
        throw EBRNException(QStringLiteral("Nothing found."));
    if (!ShowSearchResults(hits))
        return false;

    TBRNUndoList* undo = window ? window->UndoList() : nullptr;
    // When an outer action is already recording, nothing is recorded or ended here.
    const bool recording = undo && !undo->Recording;
    if (recording)
        undo->BeginAction();
    TReplaceOutcome outcome;
    try {
        searchcmd_Progress progress(QStringLiteral("Replacing text for selected search results."));
        outcome = ReplaceInResults(searcher, hits, [undo, recording](TBRNNamedObject* object) {
            if (recording)
                undo->RecordChange(searchcmd_UndoTarget(object));
        });
    } catch (...) {
        // Nothing here takes back replacements made before the exception, so the action is kept
        // and they can be undone.
        if (recording)
            undo->EndAction(QStringLiteral("search and replace"), true);
        throw;
    }
    // An action without any changed property is dropped, leaving no empty undo step.
    if (recording)
        undo->EndAction(QStringLiteral("search and replace"), outcome.Changed > 0);
    if (outcome.Changed > 0)
        ShowInfoMessage(QStringLiteral("Finished. %1 properties affected.").arg(outcome.Changed));
    // Independent of the message above: three changes and one refusal show both.
    if (!outcome.Refused.isEmpty())
        ShowErrorMessage(QStringLiteral("These replacements were skipped:\n") + outcome.Refused.join(QLatin1Char('\n')));
    return outcome.Changed > 0;
}

bool RunReplaceDataTypes(TBRNProject* project)
{
    TBRNDataDictionary* dictionary = project ? project->DataDictionary.get() : nullptr;
    if (!dictionary)
        return false;
    auto* window = dynamic_cast<TFormMain*>(AppMainForm());
    TBRNUndoList* undo = window ? window->UndoList() : nullptr;
    const bool recording = undo && !undo->Recording;
    // Begun before the command runs, because its callback records into this action.
    if (recording)
        undo->BeginAction();
    bool changed = false;
    QStringList skipped;
    try {
        changed = ReplaceDataTypesCommand(
            *dictionary,
            [undo, recording](TBRNNamedObject* object) {
                if (recording)
                    undo->RecordChange(searchcmd_UndoTarget(object));
            },
            skipped);
    } catch (...) {
        if (recording)
            undo->EndAction(QStringLiteral("replace data types"), false);
        throw;
    }
    if (recording)
        undo->EndAction(QStringLiteral("replace data types"), changed);
    if (!skipped.isEmpty())
        ShowErrorMessage(QStringLiteral("These objects were skipped:\n") + skipped.join(QLatin1Char('\n')));
    // The diagrams are refreshed whether or not something changed, and the active one is shown
    // afterwards.
    project->RefreshAllDiagrams();
    if (window)
        window->ShowActiveDiagram();
    return changed;
}
