// The model check: a data dictionary checked against its target DBMS, its
// findings counted by level and passed on to whoever lists them (the messages
// pane), and the one routine that the generation run and the command
// "Check model..." share. The check window (app/TFormModelCheck) shows a
// checker; without a window the check runs as it is.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TBRNDataDictionary;
class TBRNNamedObject;

// The text raised when a check found errors.
inline constexpr const char* ModelContainsErrorsText = "Model contains error(s). Please correct the errors first.";

class TModelChecker {
public:
    // Message levels shared with the messages pane; others pass uncounted.
    enum : int { Hint = 1, Warning = 2, Error = 3 };
    using TMessageEvent =
        std::function<void(TBRNDataDictionary* dictionary, int level, const QString& text, TBRNNamedObject* object)>;
    using TNotifyEvent = std::function<void(TModelChecker* sender)>;
    using TObjectEvent = std::function<void(TBRNNamedObject* object)>;

    // The dictionary under check and the user's own model (both borrowed;
    // they differ when a converted copy of the model is checked).
    TBRNDataDictionary* Dictionary = nullptr;
    TBRNDataDictionary* ModelDictionary = nullptr;
    int Hints = 0;
    int Warnings = 0;
    int Errors = 0;
    // Each message begins with "* ", the target's name and " * ".
    bool PrefixDBMSName = false;
    // Set by the caller: every finding, and once after a check with errors.
    TMessageEvent OnMessage;
    TNotifyEvent OnErrors;
    // Set by a window that shows the check: every object checked (nullptr at
    // the end).
    TObjectEvent OnObjectDone;

    // Checks the dictionary (its adaptation to the target corrects what it can
    // in the dictionary itself). The dictionary's events point here only while
    // the check runs; an exception of the check passes on after they are
    // cleared. True when no error was found; OnErrors fires otherwise.
    bool CheckModel(TBRNDataDictionary* dictionary);
    // Counts a finding and passes it on (prefixed, and pointing at the user's
    // own object when a converted copy is checked).
    void MessageFound(TBRNDataDictionary* dictionary, int level, const QString& text, TBRNNamedObject* object);
};

// What the main window lends a check: its messages pane and its window. Every
// member may stay empty; a check then runs without them.
struct TModelCheckHost {
    // Empties the messages pane.
    std::function<void()> ClearMessages;
    // Adds one line to the messages pane (level, text, object); the pane
    // scrolls to the first line a check added.
    std::function<void(int level, const QString& text, TBRNNamedObject* object)> AddMessage;
    // Makes the messages panel visible.
    std::function<void()> ShowMessages;
    // Runs the prepared checker in the check window ("Checking model"); with
    // showResult the window stays until the user presses OK. Empty: the
    // checker runs on its own.
    std::function<bool(TModelChecker& checker, bool showResult)> RunWindow;
    // Empties the undo history after a check.
    std::function<void()> ClearUndo;
    // Copies of every finding for an unattended run (standard error).
    std::function<void(int level, const QString& text)> EchoMessage;
};

// Checks the dictionary against its target with the active data dictionary
// (model) as the user's own model. Raises EBRNException with
// ModelContainsErrorsText when errors were found; true otherwise.
bool RunModelCheck(bool showResult, TBRNDataDictionary* dictionary, TBRNDataDictionary* model, bool prefixDBMSName,
                   bool clearMessages, const TModelCheckHost& host);

// The command "Check model...": a model with a target is checked with the
// result shown (errors swallowed: the window and the pane show them). A
// database-independent model asks whether to check for specific targets:
// No checks it as it is (errors raise); Yes lets chooseTargets pick target
// names (empty hook or nothing chosen: nothing more), and each is confirmed
// and checked on a converted copy, errors swallowed.
using TChooseTargetsEvent = std::function<bool(const QStringList& names, QStringList& chosen)>;
void CheckModelCommand(TBRNDataDictionary* model, const TModelCheckHost& host, const TChooseTargetsEvent& chooseTargets);
