/*
 * Turns a sort option into list entries and back, sorts the columns of the dictionary's entities
 * by such an option, and copies attributes into target entities. The two operations that change
 * the model take an optional undo list: null skips recording, otherwise BeginAction is paired with
 * EndAction on the normal and the exception path alike, so a failure leaves no action open.
 */
#include "editors/core/AttributeTools.h"

#include "foundation/BRNException.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNUndo.h"

QStringList SortOptionEntries(const QString& option)
{
    QStringList entries;
    // Letters other than P and R give no entry and repeats are dropped: "RRP" gives "Required",
    // "Primary Key". An empty option falls through to the loop below, which yields the default
    // order, primary key first.
    for (const QChar c : option.left(3)) {
        const QString entry = c == QLatin1Char('P')   ? QStringLiteral("Primary Key")
                              : c == QLatin1Char('R') ? QStringLiteral("Required")
                                                      : QString();
        if (!entry.isEmpty() && !entries.contains(entry))
            entries << entry;
    }
    for (const QString& entry : {QStringLiteral("Primary Key"), QStringLiteral("Required")})
        if (!entries.contains(entry))
            entries << entry;
    return entries;
}

// Relies on the entries' first letters being distinct option letters; an empty entry adds nothing.
QString SortOptionFromEntries(const QStringList& entries)
{
    QString option;
    for (const QString& e : entries)
        if (!e.isEmpty())
            option += e.at(0);
    return option;
}

int SortAllAttributes(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& option)
{
    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    if (undo)
        undo->BeginAction();
    int changed = 0;
    try {
        for (TBRNNamedObject* o : entities) {
            auto* e = static_cast<TBRNEntity*>(o);
            // The text is taken before sorting because the call below changes the entity, and
            // whether it changed is known only afterwards. RecordChange then gets this earlier
            // state, and unchanged entities stay out of the action.
            const QString before = e->WriteElement(QString());
            if (e->SortAttributesByKeys(option)) {
                if (undo)
                    undo->RecordChange(e, before);
                ++changed;
            }
        }
    } catch (...) {
        // Entities sorted before the failure stay sorted, so the flag keeps their records when
        // there are some.
        if (undo)
            undo->EndAction(QStringLiteral("sorting attributes"), changed > 0);
        throw;
    }
    if (undo)
        undo->EndAction(QStringLiteral("sorting attributes"), changed > 0);
    return changed;
}

int CopyAttributes(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QList<TBRNAttribute*>& attributes,
                   const QList<TBRNEntity*>& targets)
{
    // Checked before BeginAction, so this refusal has no action to close. Empty targets are no
    // error: the action ends with false and the result is 0.
    if (attributes.isEmpty())
        throw EBRNException(QStringLiteral("No attributes selected."));
    if (undo)
        undo->BeginAction();
    int added = 0;
    try {
        for (TBRNEntity* target : targets) {
            // Recorded before the first copy is added, while the target still has its old columns.
            if (undo)
                undo->RecordChange(target);
            for (const TBRNAttribute* source : attributes) {
                TBRNAttribute* copy = target->AddAttributeCopy(source);
                // The source's name; a clash is for the model check to report.
                copy->SetName(source->GetName());
                copy->PackageName.clear();
                copy->PackageItem = -1;
                ++added;
            }
        }
    } catch (...) {
        // Also done on failure, since some targets may already have new columns, and before
        // EndAction so that it falls inside the action.
        dictionary.RefreshRelationships();
        if (undo)
            undo->EndAction(QStringLiteral("copy attributes"), !targets.isEmpty());
        throw;
    }
    dictionary.RefreshRelationships();
    if (undo)
        undo->EndAction(QStringLiteral("copy attributes"), !targets.isEmpty());
    return added;
}
