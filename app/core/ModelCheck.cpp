/*
 * Adapts a data dictionary to its target DBMS and counts what the adaptation reports as hints,
 * warnings and errors. A finding travels from the dictionary's message event through MessageFound
 * to the checker's OnMessage, and from there to the host's pane and echo. RunModelCheck joins a
 * checker to the host's hooks and turns a failed check into an exception. CheckModelCommand
 * decides what is checked: the user's model itself, or a converted copy for each chosen target,
 * made and emptied inside the loop.
 */
#include "app/core/ModelCheck.h"

#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/TargetDatabases.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"

#include <QCoreApplication>

bool TModelChecker::CheckModel(TBRNDataDictionary* dictionary)
{
    // The counts belong to one run, so a checker can be used again. They are reset for a null
    // dictionary too, which passes as free of errors.
    Hints = 0;
    Warnings = 0;
    Errors = 0;
    if (!dictionary)
        return true;
    Dictionary = dictionary;
    // The dictionary's message event is borrowed for the check and given back
    // whatever happens; the check listens to the adaptation beside others.
    struct Restore {
        TBRNDataDictionary* dd;
        TBRNModelMessageEvent message;
        ~Restore() { dd->OnMessage = std::move(message); }
    } restore{dictionary, dictionary->OnMessage};
    const TEventConnection adapted = dictionary->OnAdaptObject.Connect([this](TBRNNamedObject* object) {
        if (OnObjectDone)
            OnObjectDone(object);
    });
    dictionary->OnMessage = [this, dictionary](TBRNPersistent*, int level, TBRNNamedObject* object,
                                               const QString& text) { MessageFound(dictionary, level, text, object); };
    AdaptToTargetDBMS(*dictionary);
    const bool ok = Errors == 0;
    if (!ok && OnErrors)
        OnErrors(this);
    return ok;
}

void TModelChecker::MessageFound(TBRNDataDictionary* dictionary, int level, const QString& text,
                                 TBRNNamedObject* object)
{
    switch (level) {
    case Hint: ++Hints; break;
    case Warning: ++Warnings; break;
    case Error: ++Errors; break;
    default: break;
    }
    if (!OnMessage)
        return;
    QString message = text;
    if (PrefixDBMSName) {
        const TBRNDatabaseSettings* settings = Dictionary ? Dictionary->DatabaseSettings.get() : nullptr;
        message = QStringLiteral("* ") + (settings ? settings->dbmsname : QString()) + QStringLiteral(" * ") + text;
    }
    TBRNNamedObject* target = object;
    // A finding on a converted copy points at the user's own object.
    if (ModelDictionary && Dictionary != ModelDictionary && object && dynamic_cast<TBRNDatabaseObject*>(object))
        target = ModelDictionary->FindCounterpart(object);
    OnMessage(dictionary, level, message, target);
}

bool RunModelCheck(bool showResult, TBRNDataDictionary* dictionary, TBRNDataDictionary* model, bool prefixDBMSName,
                   bool clearMessages, const TModelCheckHost& host)
{
    if (clearMessages && host.ClearMessages)
        host.ClearMessages();
    TModelChecker checker;
    checker.Dictionary = dictionary;
    checker.ModelDictionary = model;
    checker.PrefixDBMSName = prefixDBMSName;
    checker.OnMessage = [&host](TBRNDataDictionary*, int level, const QString& text, TBRNNamedObject* object) {
        if (host.AddMessage)
            host.AddMessage(level, text, object);
        if (host.EchoMessage)
            host.EchoMessage(level, text);
    };
    checker.OnErrors = [&host](TModelChecker*) {
        if (host.ShowMessages)
            host.ShowMessages();
    };
    bool ok = true;
    // With a window hook the checker is only prepared here; the hook has to run CheckModel itself
    // and hand back its result.
    if (host.RunWindow)
        ok = host.RunWindow(checker, showResult);
    else
        ok = checker.CheckModel(dictionary);
    // This comes before the result is looked at, so the undo history is emptied after a failed
    // check as well.
    if (host.ClearUndo)
        host.ClearUndo();
    if (ok)
        return true;
    QCoreApplication::processEvents();
    // ShowMessages may already have run through OnErrors, so the hook must bear being called twice
    // for one failed check.
    if (host.ShowMessages)
        host.ShowMessages();
    throw EBRNException(QString::fromLatin1(ModelContainsErrorsText));
}

void CheckModelCommand(TBRNDataDictionary* model, const TModelCheckHost& host, const TChooseTargetsEvent& chooseTargets)
{
    if (!model)
        return;
    const TBRNDatabaseSettings* settings = model->DatabaseSettings.get();
    // A model without settings is treated like one with a target: it is checked as it is, without
    // a question.
    if (!settings || settings->GetTargetType() != ttDatabaseIndependent) {
        try {
            RunModelCheck(true, model, model, false, true, host);
        } catch (const EBRNException&) {
            // The result window and the messages pane already show the errors.
        }
        return;
    }
    if (!AskYesNo(QStringLiteral("Your data model is a database-independent data model. Would you like to validate "
                                 "the data model for a specific DBMS?"))) {
        RunModelCheck(true, model, model, false, true, host);
        return;
    }
    // Every real target; the repository's own definition is none the user models for.
    QStringList names;
    TargetDatabases().GetConcreteNames(names);
    QStringList chosen;
    if (!chooseTargets || !chooseTargets(names, chosen))
        return;
    const QString sourceID = model->GetDBID();
    for (const QString& name : std::as_const(chosen)) {
        // Answering no ends the whole command; targets later in the list are not checked either.
        if (!AskYesNo(QStringLiteral("Your database-independent data model will now be validated for target DBMS "
                                     "\"%1\". Continue?")
                          .arg(name)))
            return;
        TBRNDataDictionary copy;
        copy.CopyFrom(*model);
        // The copy takes the new target's ID before the conversion, which is why the former ID was
        // read from the model and is passed separately.
        copy.SetDBID(TargetDatabases().GetIdByName(name));
        ConvertFromDBMS(copy, sourceID);
        AdaptToTargetDBMS(copy);
        try {
            // The pane is not cleared here, so the findings of several targets gather in it, and
            // the prefix tells them apart. An error in one target does not stop the loop.
            RunModelCheck(false, &copy, model, true, false, host);
        } catch (const EBRNException&) {
        }
        copy.Clear();
    }
}
