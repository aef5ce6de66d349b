#include "model/ModelConversion.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ProgramOptions.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <QSet>

namespace {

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
    QStringList ids;
    for (TBRNNamedObject* object : dd)
        if (object->Kind == kind)
            ids.append(object->ID);
    modelconv_DeleteByIDs(dd, ids);
}

QString modelconv_CreateTextOf(const TBRNNamedObject* object)
{
    if (modelconv_CreateText())
        return modelconv_CreateText()(object);
    // Without the SQL layer: the stored element, which holds every property
    // the create statement is made of.
    return object->WriteElement();
}

// The code of a view, procedure or trigger as generation wants it: comments
// stripped, laid out, empty lines removed, each by its option.
QString modelconv_PrepareCode(const QString& code, const TBRNSettingsList& options, const QString& quote,
                              const QString& escape, bool layout)
{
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
    options.SetValue(QStringLiteral("CHANGETEXTFORMAT"), QStringLiteral("1"));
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
    QList<TBRNNamedObject*> all;
    dd.GetAllObjects(all);
    for (TBRNNamedObject* object : std::as_const(all))
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object)) {
            db->GenerationState = gsNone;
            db->CommentState = csNone;
        }
}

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

void RenameSchema(TBRNDataDictionary& dd, const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return;
    for (TBRNNamedObject* object : dd)
        if (auto* db = dynamic_cast<TBRNDatabaseObject*>(object); db && db->SchemaName == oldName)
            db->SchemaName = newName;
}

void ReplaceSchemaInCode(TBRNDataDictionary& dd, const QString& oldName, const QString& newName)
{
    // Without an old schema every pattern would be a bare "." after a blank
    // or a bracket, which is no schema reference at all.
    if (oldName.isEmpty() || oldName == newName)
        return;
    static const char* const patterns[][2] = {{"\r\n", "."}, {"\r\n[", "]."}, {"\r\n\"", "."},
                                              {" ", "."},    {" [", "]."},    {" \"", "."},
                                              {"(", "."},    {"([", "]."},    {"(\"", "."}};
    QList<TBRNNamedObject*> code;
    dd.GetAllCodeObjects(code);
    for (TBRNNamedObject* object : std::as_const(code)) {
        auto* codeObject = dynamic_cast<TBRNCodeObject*>(object);
        if (!codeObject)
            continue;
        for (const auto& p : patterns) {
            const QString before = QString::fromLatin1(p[0]);
            const QString after = QString::fromLatin1(p[1]);
            codeObject->Code.replace(before + oldName + after, before + newName + after, Qt::CaseInsensitive);
        }
    }
}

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
            differs = modelconv_CreateTextOf(mine) != modelconv_CreateTextOf(theirs);
            break;
        case okProcedure:
        case okView: {
            const auto* a = dynamic_cast<const TBRNCodeObject*>(mine);
            const auto* b = dynamic_cast<const TBRNCodeObject*>(theirs);
            differs = a && b
                      && (a->GetCode() != b->GetCode()
                          || a->GetUnquotedQualifiedName() != b->GetUnquotedQualifiedName());
            break;
        }
        default:
            break;
        }
        if (differs && mineDb && theirsDb) {
            mineDb->DiffChanged = true;
            theirsDb->DiffChanged = true;
        }
    }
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
    for (int i = dd.Count() - 1; i >= 0; --i) {
        TBRNNamedObject* object = dd[i];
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
        dd.TBRNNamedObjectsList::DoRemoved(object);
        delete object;
        removed = true;
    }
    if (removed)
        dd.RebuildIDIndex();
}

} // namespace

void AdaptToTargetDBMS(TBRNDataDictionary& dd)
{
    const TBRNModelMessageEvent callback = modelconv_Callback(dd);
    modelconv_RemoveDuplicateIDs(dd);
    dd.CheckUniqueQualifiedNames(QStringLiteral("Name"), callback);

    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    for (int i = dd.Count() - 1; i >= 0; --i) {
        if (i >= dd.Count())
            continue;
        TBRNNamedObject* object = dd[i];
        if (dd.OnAdaptObject)
            dd.OnAdaptObject(object);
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
                    dd.Delete(object);
                }
            }
            break;
        default:
            break;
        }
    }
    if (dd.OnAdaptObject)
        dd.OnAdaptObject(nullptr);
}

// ---------------------------------------------------------------------------
// Preparing for generation

void Prepare(TBRNDataDictionary& dd, const TBRNSettingsList* optionsList)
{
    if (!optionsList)
        throw EBRNException(QStringLiteral("Prepare options in prepare procedure may not be nil."));
    const TBRNSettingsList& options = *optionsList;
    const TBRNDatabaseSettings* settings = dd.DatabaseSettings.get();
    const QString quote = settings ? settings->QUOTE : QString();
    const QString escape = DbObjUpperAscii(dd.GetDBID()).contains(QLatin1String("MYSQL")) ? QStringLiteral("\\") : quote;

    TBRNOptionOverride<bool> preparing(dd.Preparing, true);
    TBRNOptionOverride<bool> propagate(KeyMigrationOptions().fkpropagateondelete, false);

    if (modelconv_IsSet(options, "DONOTUSEVIEWS"))
        modelconv_DeleteKind(dd, okView);
    if (modelconv_IsSet(options, "DONOTUSEPROCEDURES"))
        modelconv_DeleteKind(dd, okProcedure);
    if (modelconv_IsSet(options, "DONOTUSESEQUENCES"))
        modelconv_DeleteKind(dd, okSequence);

    QStringList marked;
    for (int i = dd.Count() - 1; i >= 0; --i) {
        TBRNNamedObject* object = dd[i];
        switch (object->Kind) {
        case okView:
        case okProcedure:
            if (auto* code = dynamic_cast<TBRNCodeObject*>(object)) {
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
            object->SetNameTemplate(object->GetName());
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

    if (modelconv_IsSet(options, "CONVERTDOMAINS"))
        for (int i = dd.Count() - 1; i >= 0; --i)
            if (i < dd.Count() && dd[i]->Kind == okDomain)
                dd.Delete(dd[i]);

    if (modelconv_IsSet(options, "DONOTUSECOMMENTS"))
        ClearComments(dd);
    if (modelconv_IsSet(options, "DONOTUSESCHEMANAMES"))
        ClearSchemaNames(dd);

    const QString prefix = options.GetValue(QStringLiteral("GLOBALPREFIX")).trimmed();
    if (!prefix.isEmpty() && settings)
        for (TBRNNamedObject* object : dd)
            if (settings->HasPrefixKind(object->Kind))
                object->SetName(prefix + object->GetName());

    if (modelconv_IsSet(options, "CHANGETEXTFORMAT") && settings && settings->internaltextformat != 0)
        dd.ConvertNameCase(settings->internaltextformat);
}

void FixMaxLength(const TBRNDataDictionary& dd, TBRNDataType* dataType)
{
    if (!dataType)
        return;
    if (dd.GetDBID().left(11) == QLatin1String("mssqlserver") && DbObjSameTextAscii(dataType->Length, QStringLiteral("MAX")))
        dataType->SetLength(QStringLiteral("max"));
}

void ConvertDataTypes(TBRNDataDictionary&, const QString&) {}

void ConvertFromDBMS(TBRNDataDictionary& dd, const QString& sourceID)
{
    ConvertDataTypes(dd, sourceID);
}
