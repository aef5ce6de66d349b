/*
 * Moves a model from one target DBMS to another and readies it for script generation.
 * ConvertFromDBMS runs ConvertDataTypes, which applies rule files and carries autonumbers,
 * enumerations and booleans over, and then drops settings tied to the old target.
 * AdaptToTargetDBMS matches the types against the current target and removes unsupported kinds of
 * objects. Prepare strips the model in place by an options list, which
 * SetUnsupportedFeatureOptions can fill. Other functions here reset states, edit schemas and mark
 * differences between two models. The comment stripper and create-text provider are shared by all
 * models.
 */
#include "model/ModelConversion.h"
#include "model/NameTemplates.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/DefaultValueForms.h"
#include "model/DefinitionFiles.h"
#include "model/NameChecks.h"
#include "model/SLConversionRules.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/ProgramOptions.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Declared here because the code before their definitions, further down in this file, already
// calls them.
QList<TBRNAttribute*> modelconv_Attributes(const TBRNDataDictionary& dd);
QList<TBRNDomain*> modelconv_Domains(const TBRNDataDictionary& dd);
QList<TBRNEntity*> modelconv_Entities(const TBRNDataDictionary& dd);

// The group number is the position in the list of names, or -1 for an unknown name. The order of
// that list therefore has to agree with the tg constants it is compared with.
int modelconv_TypeGroup(const QString& text)
{
    return int(TSLDatatypes::TypeGroupNames().indexOf(text));
}

// A static inside the function exists from its first use, so a setter may run at any time during
// start-up. It is empty until SetCodeCommentStripper is called, and users test it first.
TBRNCodeCommentStripper& modelconv_Stripper()
{
    static TBRNCodeCommentStripper stripper;
    return stripper;
}

TBRNCreateTextProvider& modelconv_CreateText()
{
    static TBRNCreateTextProvider provider;
    return provider;
}

// The callback holds the dictionary by reference, so it must not be kept by anything that outlives
// the dictionary.
TBRNModelMessageEvent modelconv_Callback(TBRNDataDictionary& dd)
{
    return [&dd](TBRNPersistent* sender, int level, TBRNNamedObject* object, const QString& message) {
        dd.DoConversionMessage(sender, level, object, message);
    };
}

void modelconv_Message(TBRNDataDictionary& dd, int level, const QString& message)
{
    dd.DoConversionMessage(&dd, level, nullptr, message);
}

// Only the exact text "1" switches an option on; any other value, such as "true", counts as off.
bool modelconv_IsSet(const TBRNSettingsList& options, const char* name)
{
    return options.GetValue(QString::fromLatin1(name)) == QLatin1String("1");
}

// Deletes the objects by ID, from the last to the first.
void modelconv_DeleteByIDs(TBRNDataDictionary& dd, const QStringList& ids)
{
    for (qsizetype i = ids.size() - 1; i >= 0; --i)
        dd.DeleteByID(ids.at(i));
}

void modelconv_DeleteKind(TBRNDataDictionary& dd, int kind)
{
    // The IDs are collected first, because deleting while the range loop runs would upset its
    // iteration.
    QStringList ids;
    for (TBRNNamedObject* object : dd)
        if (object->Kind == kind)
            ids.append(object->ID);
    modelconv_DeleteByIDs(dd, ids);
}

QString modelconv_CreateTextOf(const TBRNNamedObject* object)
{
    // A provider that was set takes precedence over the builders below, for every kind of object.
    if (modelconv_CreateText())
        return modelconv_CreateText()(object);
    // The create text of a table, domain or sequence when the SQL layer gave
    // the model its builder, else the stored element, which holds every
    // property the statement is made of.
    auto* target = const_cast<TBRNNamedObject*>(object);
    QString text;
    if (auto* entity = dynamic_cast<TBRNEntity*>(target))
        text = entity->GetCreateTableSQL(true, false);
    else if (auto* domain = dynamic_cast<TBRNDomain*>(target))
        text = domain->GetCreateSQL();
    else if (auto* sequence = dynamic_cast<TBRNSequence*>(target))
        text = sequence->GetCreateSQL();
    return text.isEmpty() ? object->WriteElement() : text;
}

// The code of a view, procedure or trigger as generation wants it: comments
// stripped, laid out, empty lines removed, each by its option.
QString modelconv_PrepareCode(const QString& code, const TBRNSettingsList& options, const QString& quote,
                              const QString& escape, bool layout)
{
    // The order matters: removing empty lines comes last, so lines that held nothing but a comment
    // go too. The quote serves as both the opening and the closing one for the stripper.
    QString result = code;
    if (modelconv_IsSet(options, "DONOTUSECOMMENTSINCODE") && modelconv_Stripper())
        result = modelconv_Stripper()(result, quote, quote, escape);
    if (layout && modelconv_IsSet(options, "FORMATCODEFORVIEWS"))
        result = FormatViewCode(result);
    if (modelconv_IsSet(options, "DONOTUSEEMPTYLINES"))
        result = RemoveEmptyLines(result);
    return result;
}

} // namespace

void SetCodeCommentStripper(TBRNCodeCommentStripper stripper)
{
    modelconv_Stripper() = std::move(stripper);
}

void SetCreateTextProvider(TBRNCreateTextProvider provider)
{
    modelconv_CreateText() = std::move(provider);
}

// ---------------------------------------------------------------------------
// Options of the target

void SetUnsupportedFeatureOptions(TBRNSettingsList& options, const TBRNDatabaseSettings& s)
{
    // This option is set for every target; the ones below depend on what the target lacks.
    options.SetValue(QStringLiteral("CHANGETEXTFORMAT"), QStringLiteral("1"));
    // Options are only ever switched on here, so what the caller chose before stays. Where several
    // features share one option, all of them must be missing: a target with table comments but no
    // column comments does not get DONOTUSECOMMENTS.
    const struct {
        bool off;
        const char* option;
    } rules[] = {
        {!s.enablerelationships, "DONOTUSEFOREIGNKEYS"},
        {!s.enablebeginendtablescripts, "DONOTUSETABLESCRIPTS"},
        {!s.enabletableoptions, "DONOTUSETABLEOPTIONS"},
        {!s.enablecolumncollate, "DONOTUSECOLLATIONS"},
        {!s.enabledomains, "CONVERTDOMAINS"},
        {!s.enableindexoptions, "DONOTUSEINDEXOPTIONS"},
        {!s.enablepkconstraintnames, "DONOTUSEPKCONNAMES"},
        {!s.enablefkconstraintnames, "DONOTUSEFKCONNAMES"},
        {!s.enablechecktableconstraintnames && !s.enablecheckcolumnconstraintnames, "DONOTUSECHECKCONNAMES"},
        {!s.enableuniqueconstraintnames, "DONOTUSEUNIQUECONNAMES"},
        {!s.enablenotnullconstraintnames, "DONOTUSENOTNULLCONNAMES"},
        {!s.enablepkconstraintoptions && !s.enablefkconstraintoptions && !s.enablenotnullconstraintoptions
             && !s.enabledefaultconstraintoptions && !s.enableuniqueconstraintoptions
             && !s.enablechecktableconstraintoptions && !s.enablecheckcolumnconstraintoptions,
         "DONOTUSECONSTRAINTOPTIONS"},
        {!s.enabletablecomments && !s.enablecolumncomments && !s.enablesequencecomments
             && !s.enableprocedurecomments && !s.enableviewcomments,
         "DONOTUSECOMMENTS"},
        {!s.enableschemas, "DONOTUSESCHEMANAMES"},
        {!s.enableviews, "DONOTUSEVIEWS"},
        {!s.enableprocedures, "DONOTUSEPROCEDURES"},
        {!s.enablerules, "DONOTUSERULES"},
        {!s.enablesequences, "DONOTUSESEQUENCES"},
    };
    for (const auto& rule : rules)
        if (rule.off)
            options.SetValue(QString::fromLatin1(rule.option), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// States and schemas

void ResetGenerationFlags(TBRNDataDictionary& dd)
{
    // GetAllObjects is asked instead of looping over the dictionary, so the states of objects
    // inside tables can be reset with the others. Objects that are no database objects have no
    // such states and are skipped.
    QList<TBRNNamedObject*> all;
    dd.GetAllObjects(all);
    for (TBRNNamedObject* object : std::as_const(all))
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object)) {
            db->GenerationState = gsNone;
            db->CommentState = csNone;
        }
}

// MarkChangesAgainst depends on this start: it only sets flags, and it reads DiffChanged to decide
// what still needs a search.
void ResetDiffFlags(TBRNDataDictionary& dd)
{
    QList<TBRNNamedObject*> all;
    dd.GetAllObjects(all);
    for (TBRNNamedObject* object : std::as_const(all))
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object)) {
            db->DiffChanged = false;
            db->DiffOnlyInArgument = false;
            db->DiffOnlyInReceiver = false;
            db->DiffMoved = false;
            db->DiffInserted = false;
        }
}

void ClearComments(TBRNDataDictionary& dd)
{
    for (int i = dd.Count() - 1; i >= 0; --i) {
        TBRNNamedObject* object = dd[i];
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object))
            db->Comment.clear();
        // Below the top level only the columns, triggers and indexes of tables are reached. The
        // comment fields are emptied directly, without a change event.
        const auto* table = dynamic_cast<const TBRNObjectWithConnections*>(object);
        if (!table || object->Kind != okEntity)
            continue;
        QList<TBRNNamedObject*> children;
        for (int kind : {int(okAttribute), int(okTrigger), int(okIndex)})
            table->GetChildObjects(kind, children);
        for (TBRNNamedObject* child : std::as_const(children))
            if (auto* db = dynamic_cast<TBRNDatabaseObject*>(child))
                db->Comment.clear();
    }
}

void ClearSchemaNames(TBRNDataDictionary& dd)
{
    for (TBRNNamedObject* object : dd)
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object))
            db->SchemaName.clear();
}

// The old name is compared exactly, including its letter case. An empty old name is allowed and
// gives a schema to the objects that have none.
void RenameSchema(TBRNDataDictionary& dd, const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    for (TBRNNamedObject* object : dd)
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object); db && db->SchemaName == oldName) {
            db->SchemaName = newName;
            db->DoChange();
        }
}

void ReplaceSchemaInCode(TBRNDataDictionary& dd, const QString& oldName, const QString& newName)
{
    // Without an old schema every pattern would be a bare "." after a blank
    // or a bracket, which is no schema reference at all.
    if (oldName.isEmpty() || oldName == newName)
        return;
    // Each pair is the text before and after the schema name, which keeps the name from being
    // replaced inside a longer word. With the old schema dbo and the new one sales, " [dbo].T"
    // becomes " [sales].T". The code is not parsed, so a name after another character, such as a
    // comma, stays.
    static const char* const patterns[][2] = {{"\r\n", "."}, {"\r\n[", "]."}, {"\r\n\"", "."},
                                              {" ", "."},    {" [", "]."},    {" \"", "."},
                                              {"(", "."},    {"([", "]."},    {"(\"", "."}};
    QList<TBRNNamedObject*> code;
    dd.GetAllCodeObjects(code);
    for (TBRNNamedObject* object : std::as_const(code)) {
        auto* codeObject = dynamic_cast<TBRNCodeObject*>(object);
        if (!codeObject)
            continue;
        // The code field is rewritten in place: no change events fire.
        for (const auto& p : patterns) {
            const QString before = QString::fromLatin1(p[0]);
            const QString after = QString::fromLatin1(p[1]);
            codeObject->Code.replace(before + oldName + after, before + newName + after, Qt::CaseInsensitive);
        }
    }
}

// Compares both models in two passes: the first goes through the other model and marks its extra
// objects and the changed pairs, the second marks what only this model has. Both models' flags are
// rewritten.
void MarkChangesAgainst(TBRNDataDictionary& dd, TBRNDataDictionary& other)
{
    ResetDiffFlags(dd);
    ResetDiffFlags(other);
    for (TBRNNamedObject* theirs : other) {
        TBRNNamedObject* mine = dd.FindCounterpart(theirs);
        auto* theirsDb = dynamic_cast<TBRNDatabaseObject*>(theirs);
        if (!mine) {
            if (theirsDb)
                theirsDb->DiffOnlyInArgument = true;
            continue;
        }
        auto* mineDb = dynamic_cast<TBRNDatabaseObject*>(mine);
        bool differs = false;
        switch (theirs->Kind) {
        case okEntity:
        case okDomain:
        case okSequence:
            // Two objects differ when their texts differ, so whatever the text leaves out is not
            // seen as a change. Both sides go through the same routine to get the same form of
            // text.
            differs = modelconv_CreateTextOf(mine) != modelconv_CreateTextOf(theirs);
            break;
        case okProcedure:
        case okView: {
            const auto* a = dynamic_cast<const TBRNCodeObject*>(mine);
            const auto* b = dynamic_cast<const TBRNCodeObject*>(theirs);
            // Code read from a server holds each "%" doubled.
            const auto code = [](const TBRNCodeObject* o) {
                return QString(o->GetCode()).replace(QLatin1String("%%"), QLatin1String("%"));
            };
            // A changed qualified name counts as a difference even when the code is equal.
            differs = a && b
                      && (code(a) != code(b)
                          || a->GetUnquotedQualifiedName() != b->GetUnquotedQualifiedName());
            break;
        }
        // Other kinds, relationships among them, are never marked as changed, only as missing on
        // one side.
        default:
            break;
        }
        if (differs && mineDb && theirsDb) {
            mineDb->DiffChanged = true;
            theirsDb->DiffChanged = true;
        }
    }
    // An object already marked as changed has a counterpart, so the search is spared for it.
    for (TBRNNamedObject* mine : dd)
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(mine); db && !db->DiffChanged && !other.FindCounterpart(mine))
            db->DiffOnlyInReceiver = true;
}

// ---------------------------------------------------------------------------
// Adapting to the target

namespace {

// Removes objects whose ID another object further down the list already has
// (IDs compared ignoring case). The duplicate leaves the list on its own:
// its connections and attached objects have the kept object's ID and stay.
void modelconv_RemoveDuplicateIDs(TBRNDataDictionary& dd)
{
    QSet<QString> kept;
    bool removed = false;
    // Going from the end keeps the last object with an ID and removes the earlier ones. Removing
    // at the current position does not move the objects still to be visited.
    for (int i = dd.Count() - 1; i >= 0; --i) {
        TBRNNamedObject* object = dd[i];
        // IDs that differ only in the case of their letters are the same key, so "ab1" and "AB1"
        // are duplicates.
        const QString key = DbObjUpperAscii(object->ID);
        if (!kept.contains(key)) {
            kept.insert(key);
            continue;
        }
        modelconv_Message(dd, mlError,
                          QStringLiteral("Duplicate ID for object. Object with name \"") + object->GetName()
                              + QStringLiteral("\" will be deleted"));
        object->Deleting = true;
        dd.Extract(object);
        // The qualified call runs the base list's version and passes over any override in the
        // dictionary, so only the list's own bookkeeping takes place.
        dd.TBRNNamedObjectsList::DoRemoved(object);
        delete object;
        removed = true;
    }
    // The kept object shares its ID with the deleted one, so an index entry could still point to
    // the latter. One rebuild after the loop is enough.
    if (removed)
        dd.RebuildIDIndex();
}

} // namespace

// The steps build on each other: columns take over their domains, types are matched to the target,
// packages are synchronized, duplicate IDs and names are settled, and only then is each object
// checked. Checking earlier would judge types and names that are still going to change.
void AdaptToTargetDBMS(TBRNDataDictionary& dd)
{
    const TBRNModelMessageEvent callback = modelconv_Callback(dd);
    {
        QList<TBRNNamedObject*> attributes;
        dd.GetAllAttributes(attributes);
        for (TBRNNamedObject* object : std::as_const(attributes))
            if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
                attribute->ApplyDomain();
    }
    // An empty source means that the model already belongs to this target: no type rules are
    // loaded, and the types are only matched against its own list.
    ConvertDataTypes(dd, QString());
    if (TBRNPackages* store = TBRNPackages::ForDataDictionary(&dd)) {
        // The store and its packages report to the conversion messages while
        // they synchronize; their own callbacks come back afterwards.
        struct Restore {
            TBRNPackages* store;
            TBRNModelMessageEvent saved;
            QList<TBRNModelMessageEvent> packages;
            // The destructor restores the callbacks even when synchronizing throws. This matters
            // because the temporary ones refer to the dictionary. The bound on the saved list
            // covers packages added in the meantime, for which nothing was saved.
            ~Restore()
            {
                store->OnMessage = saved;
                for (int i = 0; i < store->Packages.Count() && i < packages.size(); ++i)
                    store->GetPackage(i)->OnMessage = packages.at(i);
            }
        } restore{store, store->OnMessage, {}};
        for (int i = 0; i < store->Packages.Count(); ++i) {
            // The old callback has to be saved before the next line overwrites it.
            restore.packages.append(store->GetPackage(i)->OnMessage);
            store->GetPackage(i)->OnMessage = callback;
        }
        store->OnMessage = callback;
        store->SynchronizeAttributes();
    }
    modelconv_RemoveDuplicateIDs(dd);
    dd.CheckUniqueQualifiedNames(QStringLiteral("Name"), callback);

    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    for (int i = dd.Count() - 1; i >= 0; --i) {
        // Deleting one object can take others out of the list, so the position is checked again
        // before it is used.
        if (i >= dd.Count())
            continue;
        TBRNNamedObject* object = dd[i];
        // Listeners get each object before it is checked or removed; the call with null after the
        // loop tells them that the pass is over.
        dd.OnAdaptObject.Emit(object);
        const struct {
            int kind;
            bool enabled;
            const char* message;
        } removable[] = {
            {okSequence, settings && settings->enablesequences,
             "Target DBMS does not support sequences/generators. Sequence/generator will be removed."},
            {okProcedure, settings && settings->enableprocedures,
             "Target DBMS does not support procedures. Procedure will be removed."},
            {okView, settings && settings->enableviews, "Target DBMS does not support views. View will be removed."},
        };
        switch (object->Kind) {
        case okEntity:
        case okRelationship:
        case okDomain:
            object->Check(0, callback);
            break;
        case okSequence:
        case okProcedure:
        case okView:
            for (const auto& r : removable) {
                if (r.kind != object->Kind)
                    continue;
                if (r.enabled) {
                    object->Check(0, callback);
                } else {
                    modelconv_Message(dd, mlError, QString::fromLatin1(r.message));
                    // The object is gone: nothing of it may be read after this.
                    dd.Delete(object);
                }
                break;
            }
            break;
        default:
            break;
        }
    }
    dd.OnAdaptObject.Emit(nullptr);
}

// ---------------------------------------------------------------------------
// Preparing for generation


namespace {

// Columns of a domain with a default lose their own; references to missing
// domains go.
void modelconv_PrepareDomainUsers(TBRNDataDictionary& dd)
{
    if (modelconv_Domains(dd).isEmpty())
        return;
    for (TBRNAttribute* attribute : modelconv_Attributes(dd)) {
        if (attribute->DomainID.isEmpty())
            continue;
        TBRNNamedObject* object = dd.FindByID(attribute->DomainID);
        if (!object) {
            attribute->SetDomainID(QString());
            continue;
        }
        // The default of the domain is the one that applies, so the column's own is emptied to
        // keep it from being written beside it.
        if (const auto* domain = dynamic_cast<const TBRNDomain*>(object); domain && !domain->GetDefault().isEmpty())
            attribute->SetDefaultValue(QString());
    }
}

void modelconv_DeleteIndexesByOptions(TBRNDataDictionary& dd, const TBRNSettingsList& options)
{
    const bool pk = modelconv_IsSet(options, "DONOTUSEINDEXESONPK");
    const bool fk = modelconv_IsSet(options, "DONOTUSEINDEXESONFK");
    const bool ak = modelconv_IsSet(options, "DONOTUSEINDEXESONAK");
    const bool other = modelconv_IsSet(options, "DONOTUSEOTHERINDEXES");
    if (!pk && !fk && !ak && !other)
        return;
    for (TBRNEntity* entity : modelconv_Entities(dd)) {
        // The other indexes are those no key query finds, taken before any goes.
        TBRNIndexList keys;
        // Every unique index is found as either a primary or an alternate key index, so what
        // remains as other indexes is not unique and serves no foreign key.
        GetAllPrimaryKeyIndexes(entity, keys);
        GetAllForeignKeyIndexes(entity, keys);
        GetAllAlternateKeyIndexes(entity, keys);
        TBRNIndexList others;
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            if (!keys.contains(entity->GetIndex(i)))
                others.append(entity->GetIndex(i));
        if (pk)
            DeletePrimaryKeyIndexes(entity);
        if (fk)
            DeleteForeignKeyIndexes(entity);
        if (ak)
            DeleteAlternateKeyIndexes(entity);
        // The list was made before the deletions above, so each index is looked up in the table
        // again before it is deleted.
        if (other)
            for (int i = others.size() - 1; i >= 0; --i)
                if (entity->Indexes.Contains(others.at(i)))
                    entity->Indexes.Delete(others.at(i));
    }
}

// Strips one table in place as the options demand, in the order columns, indexes, triggers,
// constraints. Nothing here is undone afterwards, so it is meant for a model that is prepared for
// output.
void modelconv_PrepareEntity(TBRNDataDictionary& dd, TBRNEntity* entity, const TBRNSettingsList& options,
                             const QString& quote, const QString& escape)
{
    if (modelconv_IsSet(options, "DONOTUSETABLESCRIPTS")) {
        entity->BeginTableScript.clear();
        entity->EndTableScript.clear();
    }
    if (modelconv_IsSet(options, "DONOTUSETABLEOPTIONS"))
        entity->TableOptions.clear();

    const bool explicitNull = modelconv_IsSet(options, "USEEXPLICITNULLABILITY");
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        TBRNAttribute* attribute = entity->GetAttribute(i);
        if (modelconv_IsSet(options, "DONOTUSECHARSETS"))
            attribute->DataType->SetCharacterSet(QString());
        if (modelconv_IsSet(options, "DONOTUSECOLLATIONS"))
            attribute->Collation.clear();
        attribute->NullText = explicitNull ? QStringLiteral("NULL") : QString();
        if (modelconv_IsSet(options, "CONVERTDOMAINS")) {
            // The constraints are copied while the column still refers to its domain; after the
            // next line there would be nothing to copy from.
            attribute->CopyDomainConstraints();
            attribute->SetDomainID(QString());
        }
        FixMaxLength(dd, attribute->DataType.get());
    }

    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (modelconv_IsSet(options, "DONOTUSEINDEXOPTIONS"))
            index->IndexOptions.clear();
        // Fixes the present name as the template, so later changes to the table or its columns no
        // longer alter it. Escaping keeps a placeholder character in the name from being expanded
        // again.
        index->SetNameTemplate(EscapeNameTemplate(index->GetName()));
    }

    const bool noTriggers = modelconv_IsSet(options, "DONOTUSETRIGGERS");
    for (int i = entity->Triggers.Count() - 1; i >= 0; --i) {
        auto* trigger = static_cast<TBRNCodeObject*>(entity->Triggers[i]);
        // A trigger with nothing but white space is deleted even if triggers are wanted. The
        // backward loop keeps the remaining positions valid.
        if (noTriggers || trigger->Code.trimmed().isEmpty())
            entity->Triggers.Delete(trigger);
        else
            trigger->Code = modelconv_PrepareCode(trigger->Code, options, quote, escape, false);
    }

    // A copy of the list is walked, because table constraints are deleted from the table on the
    // way.
    const QList<TBRNNamedObject*> constraints = entity->GetAllConstraints().Items();
    for (qsizetype i = constraints.size() - 1; i >= 0; --i) {
        auto* constraint = static_cast<TBRNConstraint*>(constraints.at(i));
        if (modelconv_IsSet(options, "DONOTUSECONSTRAINTOPTIONS"))
            constraint->ConstraintOptions.clear();
        constraint->SetNameTemplate(EscapeNameTemplate(constraint->GetName()));
        // Indexed by ConstraintType, so the names must stay in the order of the constants from
        // ctCheck to ctDefault. The first slot is only filler, and the range test below keeps
        // other values out of the array.
        static const char* const nameOptions[] = {nullptr,
                                                  "DONOTUSECHECKCONNAMES",
                                                  "DONOTUSEUNIQUECONNAMES",
                                                  "DONOTUSEPKCONNAMES",
                                                  "DONOTUSEFKCONNAMES",
                                                  "DONOTUSENOTNULLCONNAMES",
                                                  "DONOTUSEDEFAULTCONNAMES"};
        const int type = constraint->ConstraintType;
        // Comes after the name was fixed above and replaces it with an empty template, so the
        // constraint carries no name of its own.
        if (type >= ctCheck && type <= ctDefault && modelconv_IsSet(options, nameOptions[type]))
            constraint->SetNameTemplate(QString());
        switch (type) {
        case ctCheck:
            if (modelconv_IsSet(options, "DONOTUSECHECKCONSTRAINTS")) {
                // Only a check in the table's own list can be deleted from it. Any other, such as
                // a column's, stays as an object and loses just its expression.
                if (constraint->Level == clTable && entity->TableConstraints.Contains(constraint))
                    entity->TableConstraints.Delete(constraint);
                else
                    constraint->Value.clear();
            }
            break;
        case ctUnique:
            if (modelconv_IsSet(options, "DONOTUSEALTERNATEKEYS") && entity->TableConstraints.Contains(constraint))
                entity->TableConstraints.Delete(constraint);
            break;
        case ctPrimaryKey:
            if (modelconv_IsSet(options, "DONOTUSEPRIMARYKEYS"))
                constraint->AttributeIDs.clear();
            break;
        case ctForeignKey:
            // The foreign key stays in the model and is only deselected, which also happens when
            // its table is not selected.
            if (modelconv_IsSet(options, "DONOTUSEFOREIGNKEYS") || !entity->Selected)
                constraint->Selected = false;
            break;
        case ctDefault:
            if (modelconv_IsSet(options, "DONOTUSEDEFAULTS"))
                constraint->Value.clear();
            break;
        default:
            break;
        }
    }
}

} // namespace

// Changes the given model for good. Null options throw before anything is touched. Options that
// delete whole kinds run before the loop over the objects, so no work is spent on these objects.
void Prepare(TBRNDataDictionary& dd, const TBRNSettingsList* optionsList)
{
    if (!optionsList)
        throw EBRNException(QStringLiteral("Prepare options in prepare procedure may not be nil."));
    const TBRNSettingsList& options = *optionsList;
    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    const QString quote = settings ? settings->QUOTE : QString();
    // MySQL escapes a quote inside a string with a backslash; for the other targets the quote is
    // its own escape character and is doubled.
    const QString escape = DbObjUpperAscii(dd.GetDBID()).contains(QLatin1String("MYSQL")) ? QStringLiteral("\\") : quote;

    // Both overrides hold until the function ends, also on an exception. With fkpropagateondelete
    // on, removing a pair could delete the child's column too, and the prepared tables would lose
    // columns.
    TBRNOptionOverride<bool> preparing(dd.Preparing, true);
    TBRNOptionOverride<bool> propagate(KeyMigrationOptions().fkpropagateondelete, false);

    modelconv_PrepareDomainUsers(dd);
    modelconv_DeleteIndexesByOptions(dd, options);

    if (modelconv_IsSet(options, "DONOTUSEVIEWS"))
        modelconv_DeleteKind(dd, okView);
    if (modelconv_IsSet(options, "DONOTUSEPROCEDURES"))
        modelconv_DeleteKind(dd, okProcedure);
    if (modelconv_IsSet(options, "DONOTUSESEQUENCES"))
        modelconv_DeleteKind(dd, okSequence);

    // Objects to delete are only noted by ID during the loop. Deleting them at once would shift
    // the positions the loop still has to visit.
    QStringList marked;
    for (int i = dd.Count() - 1; i >= 0; --i) {
        TBRNNamedObject* object = dd[i];
        switch (object->Kind) {
        case okEntity:
            if (auto* entity = dynamic_cast<TBRNEntity*>(object))
                modelconv_PrepareEntity(dd, entity, options, quote, escape);
            break;
        case okDomain:
            if (auto* domain = dynamic_cast<TBRNDomain*>(object); domain && !modelconv_IsSet(options, "CONVERTDOMAINS")) {
                if (modelconv_IsSet(options, "DONOTUSECHARSETS"))
                    domain->DataType->SetCharacterSet(QString());
                if (modelconv_IsSet(options, "DONOTUSECOLLATIONS"))
                    domain->Collate.clear();
                FixMaxLength(dd, domain->DataType.get());
            }
            break;
        case okView:
        case okProcedure:
            if (auto* code = dynamic_cast<TBRNCodeObject*>(object)) {
                // A view or procedure without any code is deleted. Only views are laid out anew;
                // procedures get the other treatments.
                if (code->Code.trimmed().isEmpty())
                    marked.append(object->ID);
                else
                    code->Code = modelconv_PrepareCode(code->Code, options, quote, escape, object->Kind == okView);
            }
            break;
        case okSequence:
            if (auto* sequence = dynamic_cast<TBRNSequence*>(object); sequence && modelconv_IsSet(options, "DONOTUSESEQUENCESEED"))
                sequence->Seed = 0;
            break;
        case okRelationship:
            // Names are fixed here for the same reason as those of indexes and constraints: later
            // renaming must not change them.
            object->SetNameTemplate(EscapeNameTemplate(object->GetName()));
            break;
        case okTextArea:
        case okStamp:
        case okGroupbox:
            if (!modelconv_IsSet(options, "DONOTDELETETEXTAREASANDGROUPBOXES"))
                marked.append(object->ID);
            break;
        case okUserDefinedProperty:
            if (!modelconv_IsSet(options, "DONOTDELETEUSERDEFINEDPROPERTIES"))
                marked.append(object->ID);
            break;
        default:
            break;
        }
    }
    // The last marked goes first.
    modelconv_DeleteByIDs(dd, marked);

    // The domains go only now, because each column had to copy its domain's constraints in the
    // loop above. The position is checked again since a deletion may remove more than one object.
    if (modelconv_IsSet(options, "CONVERTDOMAINS"))
        for (int i = dd.Count() - 1; i >= 0; --i)
            if (i < dd.Count() && dd[i]->Kind == okDomain)
                dd.Delete(dd[i]);

    if (modelconv_IsSet(options, "DONOTUSECOMMENTS"))
        ClearComments(dd);
    if (modelconv_IsSet(options, "DONOTUSESCHEMANAMES"))
        ClearSchemaNames(dd);

    // The prefix comes after the names of indexes, constraints and relationships were fixed, so
    // these do not take it over through their templates. The settings decide which kinds of
    // objects get it.
    const QString prefix = options.GetValue(QStringLiteral("GLOBALPREFIX")).trimmed();
    if (!prefix.isEmpty() && settings)
        for (TBRNNamedObject* object : dd)
            if (settings->HasPrefixKind(object->Kind))
                object->SetName(prefix + object->GetName());

    if (modelconv_IsSet(options, "CHANGETEXTFORMAT") && settings && settings->internaltextformat != 0)
        dd.ConvertNameCase(settings->internaltextformat);
}

// Writes the word max in lower case for every SQL Server target, however it was typed. All other
// lengths and targets stay untouched.
void FixMaxLength(const TBRNDataDictionary& dd, TBRNDataType* dataType)
{
    if (!dataType)
        return;
    if (dd.GetDBID().left(11) == QLatin1String("mssqlserver") && DbObjSameTextAscii(dataType->Length, QStringLiteral("MAX")))
        dataType->SetLength(QStringLiteral("max"));
}


// ---------------------------------------------------------------------------
// Converting between targets

namespace {

QList<TBRNAttribute*> modelconv_Attributes(const TBRNDataDictionary& dd)
{
    // The result is separate from the dictionary, so a caller can add domains while it loops over
    // the columns, as the conversion of enumerations does.
    QList<TBRNAttribute*> result;
    QList<TBRNNamedObject*> all;
    dd.GetAllAttributes(all);
    for (TBRNNamedObject* object : std::as_const(all))
        if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
            result.append(attribute);
    return result;
}

QList<TBRNDomain*> modelconv_Domains(const TBRNDataDictionary& dd)
{
    QList<TBRNDomain*> result;
    for (TBRNNamedObject* object : dd)
        if (auto* domain = dynamic_cast<TBRNDomain*>(object))
            result.append(domain);
    return result;
}

QList<TBRNEntity*> modelconv_Entities(const TBRNDataDictionary& dd)
{
    QList<TBRNEntity*> result;
    for (TBRNNamedObject* object : dd)
        if (auto* entity = dynamic_cast<TBRNEntity*>(object))
            result.append(entity);
    return result;
}

// What ConvertDataTypes loaded for one run. Each part has a flag because any of the files may be
// missing; the helpers test the flag and then report that no rule applied.
struct modelconv_Rules {
    bool sourceLoaded = false;
    TSLDatatypes source;
    bool haveTypeRules = false;
    TSLDataTypeConversionRules typeRules;
    bool haveFunctionRules = false;
    TSLFunctionConversionRules functionRules;
    // Between two real targets an expression no rule maps has no form on
    // the new one; a database-independent side keeps it as written.
    bool dropUnmapped = false;
};

// Applies the data type rules; true when one applied.
bool modelconv_ApplyTypeRules(const modelconv_Rules& rules, TBRNDataType* dataType)
{
    if (!rules.haveTypeRules)
        return false;
    QString type, length;
    int precision = 0;
    // The results go into variables of their own, so the data type stays unchanged when no rule
    // fits. When one fits, it sets name, length and precision together.
    if (!rules.typeRules.ApplyRule(dataType->ListName, dataType->Length, dataType->Precision, type, length, precision))
        return false;
    dataType->SetDataType(type);
    dataType->SetLength(length);
    dataType->SetPrecision(precision);
    return true;
}

// The record is left untouched when no source is loaded or the type is unknown to it, so callers
// hand in a fresh one.
bool modelconv_SourceDefinition(const modelconv_Rules& rules, const QString& listName, TDefRec& def)
{
    if (!rules.sourceLoaded)
        return false;
    const int index = rules.source.IndexOfListName(listName);
    if (index < 0)
        return false;
    rules.source.GetDefinitionAt(index, def);
    return true;
}

// The current target's type for a type no rule converted; answers the
// definition found.
TDefRec modelconv_MatchType(TBRNDataDictionary& dd, const modelconv_Rules& rules, TBRNDataType* dataType,
                            TBRNNamedObject* object)
{
    TDefRec sourceDef;
    // The value -1 stands for a type the source does not define; the search then has only the name
    // to go by. Any message of the search is passed on as a warning for the object.
    const int definitionID =
        modelconv_SourceDefinition(rules, dataType->ListName, sourceDef) ? sourceDef.DefinitionID : -1;
    TDefRec found;
    QString message;
    dd.DataTypes->FindConversionTarget(definitionID, dataType->ListName, found, message);
    if (!message.isEmpty())
        dd.DoConversionMessage(&dd, mlWarning, object, message);
    dataType->SetDataType(found.ListName);
    return found;
}

} // namespace

namespace {

// What a column was before its data type and default were converted: what
// the conversion must carry over to the new target's own forms.
struct modelconv_Before {
    TBRNAttribute* Attribute = nullptr;
    QString Default;
    // Also true when the source type belongs to the autonumber group without the flag being set.
    bool AutoNumber = false;
    // Set only when the column was not an autonumber already, so the two cases do not overlap.
    bool SequenceDefault = false;
    QString EnumItems;
};

// Used in messages only: the product name if the settings have one, else the target's ID.
QString modelconv_TargetName(const TBRNDataDictionary& dd)
{
    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    return settings && !settings->dbmsname.isEmpty() ? settings->dbmsname : dd.GetDBID();
}

void modelconv_Loss(TBRNDataDictionary& dd, TBRNNamedObject* object, const QString& text)
{
    dd.DoConversionMessage(&dd, mlWarning, object, text);
}

// A sequence's next value as a default: nextval('s'), NEXT VALUE FOR s,
// s.NEXTVAL, GEN_ID(s, 1).
bool modelconv_IsSequenceDefault(const QString& text)
{
    // Only the beginning of the text is tested, after blanks and at most one opening parenthesis.
    // So nextval('s'::regclass) is recognized too, while a call in the middle of a longer
    // expression is not.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*\\(?\\s*(nextval\\s*\\(|next\\s+value\\s+for\\s|gen_id\\s*\\(|[\\w$.\"]+\\.nextval\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

// The rule of the list for the text, only when it names the whole text or
// the one call the text is: the rule for now() leaves now() AT TIME ZONE
// 'UTC' alone. True with the new text (empty: dropped) when one applies.
bool modelconv_RuleFor(const TSLFunctionConversionRules& rules, const QString& text, QString& newText)
{
    const int index = rules.FindFunctionRuleIndex(text, 0);
    if (index < 0)
        return false;
    QString sourceID, source, dest;
    rules.ParseFunctionRule(index, sourceID, source, dest);
    // Both sides are normalized before they are compared, so differences that normalizing removes
    // do not matter. A rule that fits only part of a longer expression is refused by the next
    // test.
    const bool whole = TSLFunctionConversionRules::NormalizeFunction(source)
                       == TSLFunctionConversionRules::NormalizeFunction(text);
    if (!whole && !IsSingleCall(text))
        return false;
    return rules.ApplyFunctionRule(text, newText);
}

// The default of a domain or column in the new target's form: through the
// function rules (as written, then without enclosing parentheses); a
// literal, a default keyword of the target or a constant term as it stands;
// any other expression has no form there and is dropped with a message.
// Answers the new default.
QString modelconv_ConvertDefault(TBRNDataDictionary& dd, const modelconv_Rules& rules, TBRNNamedObject* object,
                                 const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return value;
    const QString core = StripEnclosingParentheses(text);
    QString mapped;
    // The text is tried as written first, since a rule may include the parentheses. Only then is
    // the inner text tried, so "(getdate())" can also be mapped by a rule for getdate().
    if (rules.haveFunctionRules
        && (modelconv_RuleFor(rules.functionRules, text, mapped)
            || (core != text && modelconv_RuleFor(rules.functionRules, core, mapped)))) {
        // A rule with an empty result means that the default has to go, which is reported as a
        // loss.
        if (mapped.isEmpty())
            modelconv_Loss(dd, object,
                           QStringLiteral("default %1 dropped: no %2 form").arg(text, modelconv_TargetName(dd)));
        return mapped;
    }
    // From here on a kept default is returned exactly as it came in, with its blanks and
    // parentheses.
    if (!IsDefaultExpression(text))
        return value;
    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    if ((settings && IsListedWord(core, settings->DefaultValueKeywords)) || IsConstantDefault(core))
        return value;
    // With a database-independent side or within one driver an unmapped expression is not lost but
    // kept as written.
    if (!rules.dropUnmapped)
        return value;
    modelconv_Loss(dd, object, QStringLiteral("default %1 dropped: no %2 form").arg(text, modelconv_TargetName(dd)));
    return QString();
}

// The enumeration type of the target's list (an "ENUM" of the set group
// that takes items); "" when the target has none. domainOnly tells whether
// it is made as a type of its own that columns use through a domain.
QString modelconv_EnumType(const TBRNDataDictionary& dd, bool* domainOnly = nullptr)
{
    const TSLDatatypes* types = dd.DataTypes.get();
    if (!types)
        return QString();
    const int index = types->IndexOfListName(QStringLiteral("ENUM"));
    if (index < 0)
        return QString();
    TDefRec def;
    types->GetDefinitionAt(index, def);
    // The name alone is not enough: the type must be in the set group, and its physical text must
    // have a place for the items.
    if (modelconv_TypeGroup(def.TypeGroup) != tgSet || !def.PhysName.contains(QLatin1String("%ITEMS")))
        return QString();
    // Written only when the type was found, so callers start with false. On a target without
    // domains the type is used in the column directly, even if it is marked for domains only.
    if (domainOnly)
        *domainOnly = def.ViewInDomainOnly && dd.DatabaseSettings && dd.DatabaseSettings->enabledomains;
    return def.ListName;
}

// A column's enumeration on a target that makes enumerations as types: a
// domain of its own, named after the table and the column, holds the items.
void modelconv_EnumDomain(TBRNDataDictionary& dd, TBRNAttribute* attribute, const QString& enumType,
                          const QString& items)
{
    const TBRNEntity* entity = attribute->GetEntity();
    // The column STATUS of the table ORDERS asks for the name ORDERS_STATUS. GetUniqueName settles
    // conflicts, since two tables may lead to the same text.
    const QString base = (entity ? entity->GetName() + QLatin1Char('_') : QString()) + attribute->GetName();
    auto* domain = dynamic_cast<TBRNDomain*>(dd.AddNewNamed(ClassOf<TBRNDomain>(), dd.GetUniqueName(base)));
    if (!domain)
        return;
    domain->DataType->SetDataType(enumType);
    domain->DataType->SetItems(items);
    domain->DataType->SetLength(QStringLiteral("0"));
    domain->DataType->Refresh();
    domain->Selected = true;
    // The reference has to be set before ApplyDomain, which takes the type over from the domain
    // just filled.
    attribute->SetDomainID(domain->ID);
    attribute->ApplyDomain();
}

// The items of a check "VALUE IN ('a', 'b')" (or the column's name in
// place of VALUE); "" for any other check.
QString modelconv_ItemsOfCheck(const TBRNNamedObject* owner, const QString& check)
{
    // The second group runs up to the last closing parenthesis, so it may catch more than a plain
    // list. The items pattern below sorts that out.
    static const QRegularExpression pattern(QStringLiteral("^\\s*\"?([\\w$]+)\"?\\s+IN\\s*\\((.*)\\)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(check);
    if (!match.hasMatch())
        return QString();
    const QString subject = match.captured(1);
    if (subject.compare(QLatin1String("VALUE"), Qt::CaseInsensitive) != 0
        && subject.compare(owner->GetName(), Qt::CaseInsensitive) != 0)
        return QString();
    // Accepts quoted strings separated by commas, with '' for a quote inside one. A list of
    // numbers is refused, and so is "'a') OR X IN ('b'", which the first pattern catches from a
    // longer condition.
    static const QRegularExpression items(QStringLiteral("^\\s*'(?:[^']|'')*'(?:\\s*,\\s*'(?:[^']|'')*')*\\s*$"));
    const QString list = match.captured(2);
    return items.match(list).hasMatch() ? list.trimmed() : QString();
}

// The longest item of an item list, at least 1.
int modelconv_LongestItem(const QString& items)
{
    static const QRegularExpression item(QStringLiteral("'((?:[^']|'')*)'"));
    // Starts at 1 so that an empty list or an empty item never gives a length of 0. A doubled
    // quote counts as one character: 'it''s' has the length 4.
    int longest = 1;
    for (auto it = item.globalMatch(items); it.hasNext();)
        longest = qMax(longest, int(it.next().captured(1).replace(QLatin1String("''"), QLatin1String("'")).size()));
    return longest;
}

// The target's boolean literal for a default that is one in any target's
// form (1, '1', TRUE, 't', ...); "" when it is none.
QString modelconv_BooleanDefault(const TBRNDataType* dataType, const QString& value)
{
    // Parentheses go first, then the quotes, then the letter case, so ('T') ends up as t and
    // counts as true. Anything outside the two lists, such as a function call, gives an empty
    // result and leaves the default alone.
    QString v = StripEnclosingParentheses(value);
    if (IsQuotedDefault(v))
        v = v.mid(1, v.size() - 2);
    v = v.trimmed().toLower();
    int truth = -1;
    if (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("t") || v == QLatin1String("b'1'"))
        truth = 1;
    else if (v == QLatin1String("0") || v == QLatin1String("false") || v == QLatin1String("f")
             || v == QLatin1String("b'0'"))
        truth = 0;
    if (truth < 0)
        return QString();
    TDefRec def;
    const bool named = dataType->GetDefinition(def);
    // A target whose boolean is a bit or a small number takes 1 and 0.
    const bool realBoolean = named && def.PhysName.startsWith(QLatin1String("BOOL"), Qt::CaseInsensitive);
    if (realBoolean)
        return truth ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return truth ? QStringLiteral("1") : QStringLiteral("0");
}

// A string type with a length for the items of an enumeration: the one the
// rules chose when it takes a length, else the target's VARCHAR.
void modelconv_TakeVarchar(const TBRNDataDictionary& dd, TBRNDataType* dataType)
{
    // The mark %L in the physical text shows that the type takes a length, which is needed for the
    // longest item.
    TDefRec def;
    if (dataType->GetTypeGroup() == tgString && dataType->GetDefinition(def) && def.PhysName.contains(QLatin1String("%L")))
        return;
    const TSLDatatypes* types = dd.DataTypes.get();
    // The first name the target knows wins. When it knows none of them, the data type stays as the
    // rules left it.
    for (const char* name : {"VARCHAR", "VARCHAR2", "NVARCHAR"})
        if (types && types->IndexOfListName(QLatin1String(name)) >= 0) {
            dataType->SetDataType(QLatin1String(name));
            return;
        }
}

// Enumeration items over a switch: the target's enumeration where it has
// one, else the longest item's length and a check over the items; a check
// over items becomes an enumeration again where the target has one.
void modelconv_CarryItems(TBRNDataDictionary& dd, TBRNNamedObject* object, TBRNDataType* dataType,
                          const QString& enumItems, const std::function<QString()>& getCheck,
                          const std::function<void(const QString&)>& setCheck)
{
    // The two check functions let one routine serve domains and columns alike. The column pointer
    // is null for a domain, which then takes the enumeration itself instead of getting a domain of
    // its own.
    bool domainOnly = false;
    const QString enumType = modelconv_EnumType(dd, &domainOnly);
    auto* column = dynamic_cast<TBRNAttribute*>(object);
    if (!enumItems.isEmpty()) {
        if (!enumType.isEmpty() && domainOnly && column) {
            modelconv_EnumDomain(dd, column, enumType, enumItems);
        } else if (!enumType.isEmpty()) {
            dataType->SetDataType(enumType);
            dataType->SetItems(enumItems);
            dataType->SetLength(QStringLiteral("0"));
        } else {
            modelconv_TakeVarchar(dd, dataType);
            // The items 'new','paid' give the length 4 and the check VALUE IN ('new','paid').
            dataType->SetLength(QString::number(modelconv_LongestItem(enumItems)));
            dataType->SetItems(QString());
            const QString own = getCheck().trimmed();
            const QString check = QStringLiteral("VALUE IN (%1)").arg(enumItems);
            // A check that was there before is kept: both conditions are put in parentheses and
            // joined with AND, so an OR inside the old one keeps its meaning.
            setCheck(own.isEmpty() ? check : QStringLiteral("(%1) AND (%2)").arg(own, check));
            modelconv_Loss(dd, object, QStringLiteral("ENUM items kept as a check constraint"));
        }
        dataType->Refresh();
        return;
    }
    // The way back is taken only for a string type, and only if the check is nothing but a list of
    // strings; any other check stays as it is.
    if (!enumType.isEmpty() && dataType->GetTypeGroup() == tgString) {
        const QString items = modelconv_ItemsOfCheck(object, getCheck());
        if (items.isEmpty())
            return;
        // The enumeration itself limits the values from here on, so the check would only repeat
        // it.
        setCheck(QString());
        if (domainOnly && column) {
            modelconv_EnumDomain(dd, column, enumType, items);
        } else {
            dataType->SetDataType(enumType);
            dataType->SetItems(items);
            dataType->SetLength(QStringLiteral("0"));
            dataType->Refresh();
        }
        dd.DoConversionMessage(&dd, mlHint, object,
                               QStringLiteral("check constraint over items became an ENUM"));
        return;
    }
    if (!dataType->Items().isEmpty() && dataType->GetTypeGroup() != tgSet) {
        // Items of a type that takes none (a SET of a target without one).
        modelconv_Loss(dd, object,
                       QStringLiteral("items %1 dropped: no %2 form").arg(dataType->Items(), modelconv_TargetName(dd)));
        dataType->SetItems(QString());
    }
}

// A type of the same group that takes an autonumber, for a column whose
// type takes none (a BIGINT key on a target that numbers INTEGER keys only).
void modelconv_TakeAutoNumberType(const TBRNDataDictionary& dd, TBRNDataType* dataType, const TDefRec& current)
{
    const TSLDatatypes* types = dd.DataTypes.get();
    if (!types)
        return;
    // The first suitable type in the order of the list is taken. The same type group is required
    // so that a number stays a number, and types meant for domains only are passed over. Without a
    // match nothing changes.
    for (int i = 0; i < types->size(); ++i) {
        TDefRec def;
        types->GetDefinitionAt(i, def);
        if (def.EnableAutoNumber && def.TypeGroup == current.TypeGroup && !def.ViewInDomainOnly) {
            dataType->SetDataType(def.ListName);
            dataType->Refresh();
            return;
        }
    }
}

// Carries what a column meant over to its converted data type: an
// autonumber (also one written as a sequence's next value) stays one where
// the type allows it; enumeration items become the target's enumeration or
// a check over the items, and such a check becomes an enumeration again;
// booleans take the target's literals. Every loss is reported.
void modelconv_CarryMeaning(TBRNDataDictionary& dd, const modelconv_Before& before)
{
    TBRNAttribute* attribute = before.Attribute;
    TBRNDataType* dataType = attribute->DataType.get();
    const QString target = modelconv_TargetName(dd);

    if (before.AutoNumber || before.SequenceDefault) {
        // An autonumber flag counts only on a type that takes one.
        const auto numbered = [dataType] {
            // Evaluated anew at each call, because the steps below change the type and the flag in
            // between.
            TDefRec def;
            return dataType->GetTypeGroup() == tgAutonumber
                   || (dataType->AutoNumber && dataType->GetDefinition(def) && def.EnableAutoNumber);
        };
        TDefRec def;
        // Tried only when the present type cannot number at all. A type that can is kept, and the
        // next step just sets its flag.
        if (!numbered() && dataType->GetDefinition(def) && !def.EnableAutoNumber
            && dataType->GetTypeGroup() != tgAutonumber)
            modelconv_TakeAutoNumberType(dd, dataType, def);
        if (!numbered() && dataType->GetDefinition(def) && def.EnableAutoNumber)
            dataType->SetAutoNumber(true);
        const bool nowAuto = numbered();
        // A flag left on a type that takes no autonumber is cleared, so it claims nothing the
        // target cannot do.
        if (!nowAuto && dataType->AutoNumber)
            dataType->SetAutoNumber(false);
        if (before.SequenceDefault) {
            // The call of the sequence is in the old target's form and goes in both cases. An
            // INTEGER column with nextval('s') becomes an autonumber with a hint if the type
            // allows it, else the loss is reported.
            attribute->SetDefaultValue(QString());
            if (nowAuto)
                dd.DoConversionMessage(&dd, mlHint, attribute,
                                       QStringLiteral("default %1 kept as an autonumber").arg(before.Default));
            else
                modelconv_Loss(dd, attribute,
                               QStringLiteral("default %1 dropped: no %2 form").arg(before.Default, target));
        } else if (!nowAuto) {
            modelconv_Loss(dd, attribute,
                           QStringLiteral("autonumber dropped: %1 has no autonumber for %2")
                               .arg(target, dataType->ListName));
        }
    }

    // A column of a domain takes its type from the domain, which carries
    // the items itself; a check over items that the column held for a
    // domain without checks goes back to the domain as its enumeration.
    auto* domain = attribute->DomainID.isEmpty() ? nullptr : dynamic_cast<TBRNDomain*>(dd.FindByID(attribute->DomainID));
    if (domain) {
        const QString items = modelconv_ItemsOfCheck(attribute, attribute->GetCheckExpression());
        // Only a domain of a string type without a check of its own is turned into the
        // enumeration, so nothing the domain already states is overwritten.
        if (!items.isEmpty() && domain->DataType->GetTypeGroup() == tgString && domain->GetCheck().isEmpty()) {
            const QString enumType = modelconv_EnumType(dd);
            if (!enumType.isEmpty()) {
                domain->DataType->SetDataType(enumType);
                domain->DataType->SetItems(items);
                domain->DataType->SetLength(QStringLiteral("0"));
                domain->DataType->Refresh();
                // The check goes from the column and the domain's new type is applied to it, so
                // the items are now kept in one place.
                attribute->SetCheckExpression(QString());
                attribute->ApplyDomain();
            }
        } else if (!items.isEmpty() && domain->DataType->GetTypeGroup() == tgSet
                   && domain->DataType->Items() == items) {
            // The domain already limits the values to the same items, so the column's check is
            // superfluous.
            attribute->SetCheckExpression(QString());
        }
    } else
        modelconv_CarryItems(dd, attribute, dataType, before.EnumItems,
                             [attribute] { return attribute->GetCheckExpression(); },
                             [attribute](const QString& check) { attribute->SetCheckExpression(check); });

    // Done last, because the literal depends on the final type: the default 't' becomes TRUE for a
    // type whose physical name begins with BOOL and 1 for a bit or number.
    if (dataType->GetTypeGroup() == tgBoolean) {
        const QString value = attribute->GetDefaultValue();
        const QString literal = modelconv_BooleanDefault(dataType, value);
        if (!literal.isEmpty() && literal != value)
            attribute->SetDefaultValue(literal);
    }
}

} // namespace

// With a source ID this converts from that target; with an empty or equal one it only matches the
// types against the current list. Domains come before columns, because the column step relies on
// its domain having been converted.
void ConvertDataTypes(TBRNDataDictionary& dd, const QString& sourceID)
{
    const QString currentID = dd.GetDBID();
    modelconv_Rules rules;
    if (!sourceID.isEmpty() && sourceID != currentID) {
        const QString typeFile = FindTargetFile(sourceID, QStringLiteral(".typ"));
        if (!typeFile.isEmpty()) {
            rules.source.LoadFromFile(typeFile);
            rules.sourceLoaded = true;
        }
    }
    if (rules.sourceLoaded) {
        // The rule files belong to the new target and are read for the given source. Without the
        // source's type list no type rules are used.
        const QString file = FindTargetFile(currentID, QStringLiteral(".dcr"));
        if (!file.isEmpty()) {
            rules.typeRules.LoadForSource(file, sourceID);
            rules.haveTypeRules = true;
        }
    }
    {
        // Function rules are loaded even without a source, so adapting a model to its own target
        // can also translate defaults.
        const QString file = FindTargetFile(currentID, QStringLiteral(".fcr"));
        if (!file.isEmpty()) {
            rules.functionRules.LoadForSource(file, sourceID);
            rules.haveFunctionRules = true;
        }
    }
    // Between two targets of different drivers the defaults, autonumbers
    // and enumerations are carried to the new target's forms; between
    // versions of one driver they stand as written.
    const bool between = rules.sourceLoaded && GetTargetDriverName(sourceID) != GetTargetDriverName(currentID);
    // Dropping needs real targets on both sides. If either is database independent, or only the
    // version of one driver changes, expressions without a rule survive.
    rules.dropUnmapped = between && sourceID != QLatin1String("dbindependent") && dd.DatabaseSettings
                         && dd.DatabaseSettings->targettype != QLatin1String("Database Independent");
    // Domains whose items became a check: ID and the check.
    QHash<QString, QString> domainChecks;

    for (TBRNDomain* domain : modelconv_Domains(dd)) {
        TBRNDataType* dataType = domain->DataType.get();
        TDefRec original;
        QString enumItems;
        // The items have to be read before the type rules run, because afterwards the data type no
        // longer shows that it was an enumeration.
        if (between && modelconv_SourceDefinition(rules, dataType->ListName, original)
            && modelconv_TypeGroup(original.TypeGroup) == tgSet
            && DbObjSameTextAscii(original.ListName, QStringLiteral("ENUM")))
            enumItems = dataType->Items().trimmed();
        const bool converted = modelconv_ApplyTypeRules(rules, dataType);
        QString newDefault;
        // Between drivers a default without a form on the new target can be dropped. Otherwise it
        // changes only if a function rule applies.
        if (between)
            domain->SetDefault(modelconv_ConvertDefault(dd, rules, domain, domain->GetDefault()));
        else if (rules.haveFunctionRules && rules.functionRules.ApplyFunctionRule(domain->GetDefault(), newDefault))
            domain->SetDefault(newDefault);
        // A type that a rule converted is final; only the others are matched by definition or
        // name.
        if (!converted)
            modelconv_MatchType(dd, rules, dataType, domain);
        dataType->Refresh();
        if (between) {
            const QString checkBefore = domain->GetCheck();
            modelconv_CarryItems(dd, domain, dataType, enumItems, [domain] { return domain->GetCheck(); },
                                 [domain](const QString& check) { domain->SetCheck(check); });
            // Only a check that this conversion made or extended is noted. A domain's own
            // unchanged check stays where it is.
            if (!domain->GetCheck().isEmpty() && domain->GetCheck() != checkBefore)
                domainChecks.insert(domain->ID, domain->GetCheck());
        }
    }
    // Where the target's domains carry no check (a type made from another),
    // the check over a domain's items moves to each column of the domain;
    // switching back, the column's check becomes the domain's enumeration.
    const bool domainsHoldChecks = dd.DatabaseSettings && dd.DatabaseSettings->enabledomains
                                   && dd.DatabaseSettings->SQLCreateDomain.contains(QLatin1String("%checkconstraint%"),
                                                                                   Qt::CaseInsensitive);
    // The template of the domain statement shows whether a check can be written there. If not, the
    // condition is kept by moving it to the columns, which can hold it.
    if (!domainChecks.isEmpty() && !domainsHoldChecks && dd.DatabaseSettings && dd.DatabaseSettings->enabledomains) {
        for (TBRNAttribute* attribute : modelconv_Attributes(dd)) {
            const auto it = domainChecks.constFind(attribute->DomainID);
            if (it != domainChecks.constEnd() && attribute->GetCheckExpression().isEmpty())
                attribute->SetCheckExpression(*it);
        }
        // Cleared in a second loop, after the columns have received their copies.
        for (TBRNDomain* domain : modelconv_Domains(dd))
            if (domainChecks.contains(domain->ID))
                domain->SetCheck(QString());
    }

    const QString autoNumberType = dd.DataTypes->GetAutoNumberTypeName();
    for (TBRNAttribute* attribute : modelconv_Attributes(dd)) {
        TBRNDataType* dataType = attribute->DataType.get();
        TDefRec original;
        // Looked up before anything changes the type, since the answer depends on the name the
        // type has in the source's list.
        const bool wasAutoNumberGroup = modelconv_SourceDefinition(rules, dataType->ListName, original)
                                        && modelconv_TypeGroup(original.TypeGroup) == tgAutonumber;
        modelconv_Before before;
        if (between) {
            before.Attribute = attribute;
            // The old state is recorded now because each of the following steps overwrites part of
            // it. modelconv_CarryMeaning compares it with the outcome.
            before.Default = attribute->GetDefaultValue().trimmed();
            before.AutoNumber = wasAutoNumberGroup || dataType->AutoNumber;
            before.SequenceDefault = !before.AutoNumber && modelconv_IsSequenceDefault(before.Default);
            if (modelconv_TypeGroup(original.TypeGroup) == tgSet
                && DbObjSameTextAscii(original.ListName, QStringLiteral("ENUM")))
                before.EnumItems = dataType->Items().trimmed();
        }
        TDefRec sourceDef;
        const bool haveSourceDef = rules.sourceLoaded
                                       ? modelconv_SourceDefinition(rules, dataType->ListName, sourceDef)
                                       : dataType->GetDefinition(sourceDef);
        // Converting from another target, every autonumber type becomes the
        // target's own autonumber type, also one the target holds under the
        // same name. A plain match against the current target (adapting on
        // every open) keeps the target's own autonumber types: switching them
        // there would change a saved model each time it is opened.
        const bool converting = rules.sourceLoaded;
        const bool ownAutoNumber = !converting && dd.DataTypes->IndexOfListName(dataType->ListName) >= 0;
        // The type is replaced before the rules run, so they look for the target's autonumber type
        // and not for the name from the source.
        if (haveSourceDef && sourceDef.IsAutoNumber && !autoNumberType.isEmpty() && !ownAutoNumber)
            dataType->SetDataType(autoNumberType);
        const bool converted = modelconv_ApplyTypeRules(rules, dataType);
        QString newDefault;
        if (between) {
            // A sequence call is passed over here, because modelconv_CarryMeaning still has to
            // decide whether it becomes an autonumber. Converted as an ordinary default it might
            // be reported as lost.
            if (!before.SequenceDefault)
                attribute->SetDefaultValue(modelconv_ConvertDefault(dd, rules, attribute, attribute->GetDefaultValue()));
        } else if (rules.haveFunctionRules
                   && rules.functionRules.ApplyFunctionRule(attribute->GetDefaultValue(), newDefault)) {
            attribute->SetDefaultValue(newDefault);
        }
        if (converted) {
            dataType->Refresh();
        } else {
            const TDefRec found = modelconv_MatchType(dd, rules, dataType, attribute);
            // The source had a type that numbers by itself, while the matched one numbers only
            // with the flag, so the flag has to carry that property on.
            if (wasAutoNumberGroup && dataType->GetTypeGroup() != tgAutonumber && found.EnableAutoNumber)
                dataType->SetAutoNumber(true);
        }
        // Comes last, because it needs the final data type and the converted default.
        if (between)
            modelconv_CarryMeaning(dd, before);
    }
}

// Types and defaults are converted in any case. Everything after that is for a change of driver,
// where settings written for the old DBMS have no use on the new one.
void ConvertFromDBMS(TBRNDataDictionary& dd, const QString& sourceID)
{
    ConvertDataTypes(dd, sourceID);
    if (GetTargetDriverName(dd.GetDBID()) == GetTargetDriverName(sourceID))
        return;
    const bool fromIndependent = sourceID == QLatin1String("dbindependent");
    // From here on the dictionary must have its database settings; they are used without a test.
    const TBRNDatabaseSettings& settings = *dd.DatabaseSettings;
    if (!settings.enableschemas)
        ClearSchemaNames(dd);
    // A collation survives only when it comes from a database-independent model and the new target
    // supports collations. Character sets from such a model are kept without that second
    // condition.
    const bool keepCollations = fromIndependent && settings.enablecolumncollate;
    for (TBRNDomain* domain : modelconv_Domains(dd)) {
        if (!keepCollations)
            domain->Collate.clear();
        if (!fromIndependent)
            domain->DataType->SetCharacterSet(QString());
    }
    for (TBRNAttribute* attribute : modelconv_Attributes(dd)) {
        if (!keepCollations)
            attribute->Collation.clear();
        if (!fromIndependent)
            attribute->DataType->SetCharacterSet(QString());
    }
    for (TBRNEntity* entity : modelconv_Entities(dd)) {
        // Table and index options are free text for one DBMS, so they follow the rule for
        // collations: independent source and support on the target, else they are emptied.
        if (!(fromIndependent && settings.enabletableoptions))
            entity->TableOptions.clear();
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            TBRNIndex* index = entity->GetIndex(i);
            if (!(fromIndependent && settings.enableindexoptions))
                index->IndexOptions.clear();
            // Entries of kind 1 are removed whatever the source was; the column entries
            // AddAlternateKeyIndex makes have kind 0 and stay. The loop runs backwards because
            // each deletion shortens the list.
            for (int c = index->ColumnCount() - 1; c >= 0; --c)
                if (index->GetColumn(c)->ColumnKind == 1)
                    index->DeleteColumn(index->GetColumn(c));
        }
    }
}
