/*
 * Renames many objects of a data dictionary at once, either by giving them a name template or by
 * changing the case of their names. Both entry points save each object's name and template before
 * touching it, and on an exception put the saved values back, cancel the undo action and raise
 * again. The case change first works out all resulting names and refuses clashes before it alters
 * anything. It also holds back the dictionary's change events and announces the touched objects at
 * the end.
 */
#include "editors/core/NameTools.h"

#include "diagram/core/DGEntityControl.h"
#include "foundation/BRNException.h"
#include "foundation/Event.h"
#include "foundation/StringUtils.h"
#include "model/ObjectKinds.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "project/BRNUndo.h"

#include <QMap>

#include <memory>
#include <vector>

namespace {

// What a rename changed, to take it back when a later step fails.
struct nametools_Saved {
    // Not owned; the entries live only as long as the call that makes the changes.
    TBRNNamedObject* Object;
    QString Name;
    QString Template;
};

// Takes the changes back in reverse order. An entry is saved before its setter runs, so the object
// whose setter failed is restored too.
void nametools_Restore(const std::vector<nametools_Saved>& saved)
{
    // Every object is put back even when its change handler fails again.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        // A templated object gets its template back through the setter, another one its name. If
        // the setter raises, the fields are written directly; nothing leaves this function, so the
        // caller can still pass on the first error.
        try {
            if (it->Object->UseNameTemplate)
                it->Object->SetNameTemplate(it->Template);
            else
                it->Object->SetName(it->Name);
        } catch (...) {
            it->Object->NameTemplate = it->Template;
            it->Object->Name = it->Name;
        }
    }
}

// A negative level accepts a constraint of any level.
bool nametools_ConstraintOf(const TBRNNamedObject* object, int type, int level)
{
    const auto* constraint = dynamic_cast<const TBRNConstraint*>(object);
    return constraint && constraint->ConstraintType == type && (level < 0 || constraint->Level == level);
}

} // namespace

const QList<TNameTemplateKind>& NameTemplateKinds()
{
    static const QList<TNameTemplateKind> kinds = {
        {"PKCONNAMETEMPLATE", "Primary key", "primary key constraint name"},
        {"FKCONNAMETEMPLATE", "Foreign key", "foreign key constraint name"},
        {"NOTNULLCONNAMETEMPLATE", "Not null constraints", "not null constraint name"},
        {"DEFAULTCONNAMETEMPLATE", "Default constraints", "default constraint name"},
        {"TUCONNAMETEMPLATE", "Unique constraints", "unique constraint name"},
        {"TCCONNAMETEMPLATE", "Check table constraints", "check table constraint name"},
        {"CCONNAMETEMPLATE", "Check column constraints", "check column constraint name"},
        {"RELNAMETEMPLATE", "Relationship names", "relationship name"},
    };
    return kinds;
}

// The returned pointer stays valid, because it points into the static list that is built once and
// not changed.
const TNameTemplateKind* FindNameTemplateKind(const QString& key)
{
    for (const TNameTemplateKind& kind : NameTemplateKinds())
        if (key.compare(QLatin1String(kind.Key), Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

QList<TBRNNamedObject*> NameTemplateObjects(const TBRNDataDictionary& dictionary, const QString& key)
{
    QList<TBRNNamedObject*> result;
    const QString k = key.toUpper();
    // Relationships are not constraints, so this key is answered before the filter by type and
    // level is set up.
    if (k == QLatin1String("RELNAMETEMPLATE")) {
        dictionary.GetRelationships(result);
        return result;
    }
    // Only check constraints are told apart by level: TCCONNAMETEMPLATE takes those of tables,
    // CCONNAMETEMPLATE those of columns. An unknown key returns the empty list.
    int type = -1;
    int level = -1;
    if (k == QLatin1String("PKCONNAMETEMPLATE"))
        type = ctPrimaryKey;
    else if (k == QLatin1String("FKCONNAMETEMPLATE"))
        type = ctForeignKey;
    else if (k == QLatin1String("NOTNULLCONNAMETEMPLATE"))
        type = ctNotNull;
    else if (k == QLatin1String("DEFAULTCONNAMETEMPLATE"))
        type = ctDefault;
    else if (k == QLatin1String("TUCONNAMETEMPLATE"))
        type = ctUnique;
    else if (k == QLatin1String("TCCONNAMETEMPLATE"))
        type = ctCheck, level = clTable;
    else if (k == QLatin1String("CCONNAMETEMPLATE"))
        type = ctCheck, level = clColumn;
    else
        return result;
    QList<TBRNNamedObject*> all;
    dictionary.GetAllConstraints(all);
    for (TBRNNamedObject* o : all)
        if (nametools_ConstraintOf(o, type, level))
            result.append(o);
    return result;
}

int ApplyNameTemplate(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& key,
                      const QString& nameTemplate, int scope, const QString& onlyTemplate)
{
    // Leaving here when there is nothing to rename also avoids opening an undo action.
    const QList<TBRNNamedObject*> objects = NameTemplateObjects(dictionary, key);
    if (objects.isEmpty())
        return 0;
    if (undo)
        undo->BeginAction();
    std::vector<nametools_Saved> saved;
    int changed = 0;
    try {
        for (TBRNNamedObject* o : objects) {
            bool set = false;
            // The scope for empty names ignores onlyTemplate. Otherwise an empty onlyTemplate
            // picks every object whose template differs from the new one, and a filled one picks
            // exactly those that hold it, compared with regard to case.
            if (scope == ntsEmptyNames)
                set = o->GetName().isEmpty();
            else if (onlyTemplate.isEmpty())
                set = o->NameTemplate != nameTemplate;
            else
                set = o->NameTemplate == onlyTemplate;
            if (!set)
                continue;
            // Recorded while the object still has its old name, since no old name is passed along.
            if (undo)
                undo->RecordRename(o);
            saved.push_back({o, o->Name, o->NameTemplate});
            o->SetNameTemplate(nameTemplate);
            ++changed;
        }
    } catch (...) {
        nametools_Restore(saved);
        if (undo)
            undo->CancelAction();
        throw;
    }
    // The flag tells the undo list whether the action changed anything; it is false when no object
    // was picked.
    if (undo)
        undo->EndAction(QStringLiteral("apply name template: ") + nameTemplate, changed > 0);
    return changed;
}

namespace {

// Converts one name (its template when templated); true when the name changed.
bool nametools_Convert(TBRNNamedObject* o, int mode, std::vector<nametools_Saved>& saved)
{
    // For a templated object the template is converted, as its name comes from it. The result
    // compares the names and not the templates, so callers count only visible changes.
    const QString before = o->GetName();
    saved.push_back({o, o->Name, o->NameTemplate});
    if (o->UseNameTemplate)
        o->SetNameTemplate(ApplyCaseMode(mode, o->NameTemplate));
    else
        o->SetName(ApplyCaseMode(mode, o->GetName()));
    return o->GetName() != before;
}

bool nametools_ConvertAll(const TBRNNamedObjectsList& list, int mode, std::vector<nametools_Saved>& saved,
                          int& count)
{
    // Goes through the whole list even after a first change, and adds to the caller's count.
    bool any = false;
    for (TBRNNamedObject* child : list.Items())
        if (nametools_Convert(child, mode, saved)) {
            any = true;
            ++count;
        }
    return any;
}

// One scope of names (a kind of the dictionary, the columns, indexes or
// triggers of one table): the names a case change would give, so that two
// names it would make equal are found before anything changes.
class nametools_Scope {
public:
    nametools_Scope(int kind, const QString& owner) : m_kind(kind), m_owner(owner) {}
    void Add(const TBRNNamedObject* o, bool converted, int mode)
    {
        // A name that is not converted is filed under itself, so it cannot cause a report.
        const QString before = o->GetName();
        const QString after = converted ? ApplyCaseMode(mode, before) : before;
        if (!after.trimmed().isEmpty())
            m_byName[after].append(before);
    }
    // "<Kind> name "<name>" is not unique." for each name that two different
    // names would share, with the names that would become it.
    void Report(QStringList& messages) const
    {
        for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it) {
            QStringList before = it.value();
            // Equal names that existed before are no result of the case change. In upper case,
            // "Name" and "NAME" leave two entries and are reported, while "NAME" twice leaves one
            // and passes.
            before.removeDuplicates();
            if (before.size() < 2)
                continue;
            QString line = QStringLiteral("%1 name \"%2\" is not unique.").arg(ObjectKindDisplayName(m_kind), it.key());
            line += QStringLiteral(" (\"") + before.join(QStringLiteral("\", \"")) + u'"';
            if (!m_owner.isEmpty())
                line += QStringLiteral(" of ") + m_owner;
            messages << line + u')';
        }
    }

private:
    int m_kind;
    QString m_owner;
    QMap<QString, QStringList> m_byName;
};

// Raises, naming the objects, when the case change would give two names of
// one scope the same text (as "Name" and "NAME" both in upper case).
void nametools_CheckCaseDuplicates(const TBRNDataDictionary& dictionary, const TCaseChangeKinds& kinds, int mode)
{
    // The map finds a scope by kind and schema, and the vector owns it. The scopes are allocated
    // one by one, so the pointers in the map stay valid when the vector grows.
    QMap<int, QMap<QString, nametools_Scope*>> dictionaryScopes;
    std::vector<std::unique_ptr<nametools_Scope>> scopes;
    QStringList messages;
    const auto chosenKind = [&kinds](int kind) {
        switch (kind) {
        case okEntity: return kinds.Entities;
        case okSubCategory: return kinds.SubCategories;
        case okSequence: return kinds.Sequences;
        case okProcedure: return kinds.Procedures;
        case okView: return kinds.Views;
        case okDomain: return kinds.Domains;
        case okRelationship: return kinds.Relationships;
        default: return false;
        }
    };
    // A table's parts form a scope of their own that is reported at once, so equal column names in
    // two tables do not clash. These messages come before those of the dictionary's own scopes.
    const auto children = [&](const TBRNNamedObjectsList& list, int kind, bool converted, const QString& owner) {
        if (!converted)
            return;
        nametools_Scope scope(kind, owner);
        for (const TBRNNamedObject* child : list.Items())
            scope.Add(child, true, mode);
        scope.Report(messages);
    };
    for (const TBRNNamedObject* o : dictionary.Items()) {
        const int kind = o->Kind;
        // Tables pass even when their names are not chosen, because their columns, indexes or
        // triggers may be.
        if (kind != okEntity && !chosenKind(kind))
            continue;
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(o);
        const QString schema = db ? db->SchemaName.trimmed() : QString();
        // A reference to the map's slot, which starts as nullptr for a new pair; assigning scope
        // below therefore fills the map. Objects of the same kind in different schemas land in
        // different scopes and may share a name.
        nametools_Scope*& scope = dictionaryScopes[kind][schema];
        if (!scope) {
            scopes.push_back(std::make_unique<nametools_Scope>(kind, QString()));
            scope = scopes.back().get();
        }
        scope->Add(o, chosenKind(kind), mode);
        if (const auto* entity = dynamic_cast<const TBRNEntity*>(o)) {
            const QString owner = ObjectKindDisplayName(okEntity).toLower() + QStringLiteral(" \"") + o->GetName() + u'"';
            children(entity->Attributes, okAttribute, kinds.Attributes, owner);
            children(entity->Indexes, okIndex, kinds.Indexes, owner);
            children(entity->Triggers, okTrigger, kinds.Triggers, owner);
        }
    }
    for (const auto& byKind : dictionaryScopes)
        for (const nametools_Scope* scope : byKind)
            scope->Report(messages);
    if (messages.isEmpty())
        return;
    // With 13 clashes the text lists ten and ends with "... and 3 more."
    const int shown = 10;
    QString text = QStringLiteral("The case of names was not changed:\n") + messages.mid(0, shown).join(u'\n');
    if (messages.size() > shown)
        text += QStringLiteral("\n... and %1 more.").arg(messages.size() - shown);
    throw EBRNException(text);
}

} // namespace

int ChangeCaseOfNames(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const TCaseChangeKinds& kinds, int caseMode)
{
    if (!kinds.Any())
        throw EBRNException(QStringLiteral("Please specify to which name type(s) a case change will apply to."));
    // Comes before the undo action and the muting, so a refusal leaves nothing to roll back.
    nametools_CheckCaseDuplicates(dictionary, kinds, caseMode);
    if (undo)
        undo->BeginAction();
    std::vector<nametools_Saved> saved;
    int count = 0;
    // Each renamed part announces a change of its table; the tables (and
    // their drawings) follow once each, at the end.
    TEventMute changes = dictionary.OnObjectChange.Mute();
    QList<TBRNNamedObject*> touched;
    // The muting must end first, or the changes announced here would be held back as well. The
    // relations scope spans the whole loop.
    const auto announce = [&] {
        changes.End();
        const TDGRelationsScope relations(&dictionary);
        for (TBRNNamedObject* o : std::as_const(touched))
            o->DoChange();
    };
    try {
        // A copy of the list, so the loop does not depend on the dictionary's own list while
        // handlers run.
        const QList<TBRNNamedObject*> objects = dictionary.Items();
        for (TBRNNamedObject* o : objects) {
            bool chosen = false;
            // Tables match no case here; they are handled further down together with their parts.
            switch (o->Kind) {
            case okSubCategory: chosen = kinds.SubCategories; break;
            case okSequence: chosen = kinds.Sequences; break;
            case okProcedure: chosen = kinds.Procedures; break;
            case okView: chosen = kinds.Views; break;
            case okDomain: chosen = kinds.Domains; break;
            case okRelationship: chosen = kinds.Relationships; break;
            default: break;
            }
            if (chosen) {
                // Read before the conversion, and taken from the template when there is one, since
                // that is the text the conversion changes.
                const QString oldName = o->UseNameTemplate ? o->NameTemplate : o->GetName();
                if (nametools_Convert(o, caseMode, saved)) {
                    ++count;
                    touched << o;
                    if (undo)
                        undo->RecordRename(o, oldName);
                }
                continue;
            }
            auto* entity = dynamic_cast<TBRNEntity*>(o);
            if (!entity || !(kinds.Entities || kinds.Attributes || kinds.Indexes || kinds.Triggers))
                continue;
            // The table's state must be written out before the first conversion, as this is what
            // the undo record of a change to its parts goes back to.
            const QString element = entity->WriteElement(QString());
            const QString oldName = entity->GetName();
            bool own = false;
            if (kinds.Entities && nametools_Convert(entity, caseMode, saved)) {
                own = true;
                ++count;
            }
            bool parts = false;
            // With |= the call on the right always runs. A short-circuiting || would skip the
            // indexes and triggers once a column had changed.
            if (kinds.Attributes)
                parts |= nametools_ConvertAll(entity->Attributes, caseMode, saved, count);
            if (kinds.Indexes)
                parts |= nametools_ConvertAll(entity->Indexes, caseMode, saved, count);
            if (kinds.Triggers)
                parts |= nametools_ConvertAll(entity->Triggers, caseMode, saved, count);
            // One record per table is enough: the saved element also holds the table's old name,
            // so a separate rename is recorded only when no part changed.
            if (undo) {
                if (parts)
                    undo->RecordChange(entity, element);
                else if (own)
                    undo->RecordRename(entity, oldName);
            }
            // Added once per table, however many of its parts were renamed.
            if (parts || own)
                touched << entity;
        }
    } catch (...) {
        // Names are put back before the announcement, so listeners see the restored state.
        nametools_Restore(saved);
        announce();
        if (undo)
            undo->CancelAction();
        throw;
    }
    // The announcement is made while the undo action is still open; EndAction follows it.
    announce();
    if (undo)
        undo->EndAction(QStringLiteral("change case of names"), count > 0);
    return count;
}
