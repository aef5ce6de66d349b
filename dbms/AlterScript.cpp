// The alter run of the restructure: brings a database (described by a data
// dictionary read from it, or by an older version of the model) to the
// structure of the model, object by object, and recreates through a temporary
// copy the tables that the target cannot alter in place.
#include "dbms/DBRestructure.h"

#include "dbms/BRNDifferences.h"
#include "dbms/BRNTemplateFiller.h"
#include "dbms/BRNTemplateText.h"
#include "dbms/DBConnection.h"
#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/NameTemplates.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"

#include <QDateTime>
#include <QRegularExpression>

#include <exception>
#include <utility>
#include <vector>

namespace {

// A dynamic_cast of null yields null, so callers can pass the result of FindCounterpart without a
// test of their own.
TBRNEntity* alter_AsTable(TBRNNamedObject* object)
{
    return dynamic_cast<TBRNEntity*>(object);
}

// False for null and for objects that carry no difference flags, so the sections of the run can
// ask it about whatever stands in a dictionary.
bool alter_IsChanged(const TBRNNamedObject* object)
{
    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
    return db && db->DiffChanged;
}

// The run calls MarkChangesAgainst on the model with the database as second dictionary. The
// argument is therefore the database and the receiver the model, here and in alter_IsOnlyInModel.
bool alter_IsOnlyInDatabase(const TBRNNamedObject* object)
{
    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
    return db && db->DiffOnlyInArgument;
}

bool alter_IsOnlyInModel(const TBRNNamedObject* object)
{
    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
    return db && db->DiffOnlyInReceiver;
}

// Null counts as gsNone, so a comparison with gsDropped is simply false for an object that has no
// counterpart.
int alter_GenerationState(const TBRNNamedObject* object)
{
    const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
    return db ? int(db->GenerationState) : int(gsNone);
}

// Whether a view's code names the table (a whole word, any case, quoted or not).
bool alter_ViewNamesTable(const TBRNNamedObject* view, const TBRNDatabaseObject* table)
{
    const auto* code = dynamic_cast<const TBRNCodeObject*>(view);
    if (!code || table->Name.isEmpty())
        return false;
    // Code read from a server holds each "%" doubled; a name holding a quote
    // stands in the code delimited, the quote doubled.
    const QString text = TBRNTemplateText::UnescapeCodePercents(code->GetCode());
    // The quotes delimit the name by themselves, so a plain search is enough here. When quoting
    // changes nothing, this step is left out, as a plain search for a bare name would also hit
    // longer names.
    const QString quoted = table->GetQuotedName();
    if (quoted != table->Name && text.contains(quoted, Qt::CaseInsensitive))
        return true;
    // For a table ORDERS this finds "from ORDERS o" but not "ORDERS_OLD", because the underscore
    // counts as part of a name. The usual word boundary would not do: it ends a name at "$" or
    // "#". The name is escaped so that its own characters are not read as pattern signs.
    const QRegularExpression word(QStringLiteral("(^|[^A-Za-z0-9_$#])") + QRegularExpression::escape(table->Name) +
                                      QStringLiteral("($|[^A-Za-z0-9_$#])"),
                                  QRegularExpression::CaseInsensitiveOption);
    return text.contains(word);
}

// The tables of a dictionary, in list order.
QList<TBRNEntity*> alter_Tables(const TBRNDataDictionary* dictionary)
{
    QList<TBRNEntity*> result;
    if (!dictionary)
        return result;
    for (TBRNNamedObject* object : *dictionary)
        if (auto* table = alter_AsTable(object))
            result.append(table);
    return result;
}

// A missing dictionary gives an empty list, so loops over the result need no null test.
QList<TBRNNamedObject*> alter_OfKind(const TBRNDataDictionary* dictionary, int kind)
{
    QList<TBRNNamedObject*> result;
    if (dictionary)
        dictionary->GetObjectsOfKind(kind, result);
    return result;
}

// A table's constraints in use (its column constraints that hold, its key,
// its table constraints and the foreign keys of its relationships) as a plain
// list: the table's own list is rebuilt by every call, so a walk over it must
// not call it again.
QList<TBRNConstraint*> alter_ConstraintsInUse(TBRNEntity* table, bool withForeignKeys)
{
    QList<TBRNConstraint*> result;
    TBRNConstraintsList& all = table->GetAllConstraints();
    for (int i = 0; i < all.Count(); ++i) {
        TBRNConstraint* constraint = all.GetConstraint(i);
        if (!constraint)
            continue;
        // AlterTable and the end of CopyTableData leave the foreign keys out, since the run drops
        // and adds those in sections of their own, before and after all table work.
        if (!withForeignKeys && constraint->ConstraintType == ctForeignKey)
            continue;
        result.append(constraint);
    }
    return result;
}

// Copies the pointers out of the table's list, so that a caller can keep walking them while other
// calls use the table.
QList<TBRNConstraint*> alter_ForeignKeys(TBRNEntity* table)
{
    QList<TBRNConstraint*> result;
    TBRNConstraintsList& keys = table->GetForeignKeyConstraints();
    for (int i = 0; i < keys.Count(); ++i)
        if (TBRNConstraint* constraint = keys.GetConstraint(i))
            result.append(constraint);
    return result;
}

QList<TBRNAttribute*> alter_Columns(const TBRNEntity* table)
{
    QList<TBRNAttribute*> result;
    for (int i = 0; i < table->AttributeCount(); ++i)
        result.append(table->GetAttribute(i));
    return result;
}

QList<TBRNIndex*> alter_Indexes(const TBRNEntity* table)
{
    QList<TBRNIndex*> result;
    for (int i = 0; i < table->Indexes.Count(); ++i)
        result.append(table->GetIndex(i));
    return result;
}

// A list of derived pointers does not convert to a list of base pointers, though DropObjects,
// AddObjects and RenameObjects take the latter. Hence the copy, which keeps the order.
template <class T>
QList<TBRNNamedObject*> alter_Named(const QList<T*>& list)
{
    QList<TBRNNamedObject*> result;
    result.reserve(list.size());
    for (T* item : list)
        result.append(item);
    return result;
}

// The child of `otherTable` with the same ID and class as `object`.
template <class T>
T* alter_ChildCounterpart(const TBRNDatabaseObjectsList& children, const TBRNNamedObject* object)
{
    // Null when there is no counterpart, and also when the one found is of another class than T.
    return dynamic_cast<T*>(children.FindCounterpart(object));
}

// The counterpart of a constraint among the constraints in use of a table.
TBRNConstraint* alter_ConstraintCounterpart(const QList<TBRNConstraint*>& constraints, const TBRNConstraint* constraint)
{
    // The temporary list lends its FindCounterpart to a plain list of pointers. It only borrows
    // the constraints, which stay with their table and are used after this call.
    TBRNConstraintsList list(false);
    for (TBRNConstraint* item : constraints)
        list.Add(item);
    return dynamic_cast<TBRNConstraint*>(list.FindCounterpart(constraint));
}

QString alter_DataTypeName(const TBRNAttribute* column)
{
    const TBRNDataType* type = column->GetDataType();
    return type ? type->ListName : QString();
}

// Reads a length kept as text: " 20 " gives 20, an empty text gives 0.
int alter_LengthValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Null counts as not auto-numbered. RecreateTableNeeded relies on this when a column has no
// counterpart on the other side.
bool alter_ColumnAutoNumber(const TBRNAttribute* column)
{
    return column && column->IsAutoNumber();
}

// Replaces every occurrence of `what` (letters compared without regard to
// case) by `with`; no optional groups.
QString alter_ReplaceAllNoCase(QString text, const QString& what, const QString& with)
{
    // An empty search text matches at every position in QString::replace, which would scatter the
    // replacement through the whole text.
    if (what.isEmpty())
        return text;
    return text.replace(what, with, Qt::CaseInsensitive);
}

// Generation and comment states of a table and everything it holds, so that
// building a text for a comparison (which may mark inline constraints as
// written) leaves the run's record as it was.
class alter_StateSnapshot {
public:
    explicit alter_StateSnapshot(TBRNEntity* table)
    {
        // Without a table the snapshot stays empty and the destructor does nothing, so the
        // comparison methods can pass whatever GetEntity returns.
        if (!table)
            return;
        keep(table);
        for (TBRNAttribute* column : alter_Columns(table)) {
            // Since keep ignores null, the parts a column or table does not have need no test
            // here.
            keep(column);
            keep(column->NotNullConIfMade());
            keep(column->DefaultConIfMade());
            keep(column->CheckConIfMade());
        }
        keep(table->PrimaryKey.get());
        for (int i = 0; i < table->TableConstraints.Count(); ++i)
            keep(dynamic_cast<TBRNDatabaseObject*>(table->TableConstraints.Items().at(i)));
        for (TBRNConstraint* constraint : alter_ForeignKeys(table))
            keep(constraint);
        for (TBRNIndex* index : alter_Indexes(table))
            keep(index);
        for (int i = 0; i < table->Triggers.Count(); ++i)
            keep(dynamic_cast<TBRNDatabaseObject*>(table->Triggers.Items().at(i)));
    }
    ~alter_StateSnapshot()
    {
        // Writes the states back when the comparison text is finished, also when building it
        // raised an error. The objects must outlive the snapshot, as it holds plain pointers to
        // them.
        for (const auto& [object, states] : m_states) {
            object->GenerationState = states.first;
            object->CommentState = states.second;
        }
    }
    // A copy would write the same states back a second time, possibly over marks that the run had
    // set in between.
    alter_StateSnapshot(const alter_StateSnapshot&) = delete;
    alter_StateSnapshot& operator=(const alter_StateSnapshot&) = delete;

private:
    void keep(TBRNDatabaseObject* object)
    {
        if (object)
            m_states.emplace_back(object, std::make_pair(object->GenerationState, object->CommentState));
    }
    // Each entry pairs an object with its generation state first and its comment state second; the
    // destructor relies on that order.
    std::vector<std::pair<TBRNDatabaseObject*, std::pair<quint8, quint8>>> m_states;
};

// Puts back the names a table copy borrows, whatever happens between.
class alter_NameRestorer {
public:
    // Keeps name and schema of the old table but just the name of the new one, because
    // CopyTableData does not change the schema of the new table. A step that starts to change it
    // must extend this class.
    alter_NameRestorer(TBRNEntity* newTable, TBRNEntity* oldTable)
        : m_new(newTable), m_old(oldTable), m_newName(newTable->Name), m_oldName(oldTable->Name),
          m_oldSchema(oldTable->SchemaName)
    {
    }
    ~alter_NameRestorer()
    {
        m_new->Name = m_newName;
        m_old->Name = m_oldName;
        m_old->SchemaName = m_oldSchema;
    }
    alter_NameRestorer(const alter_NameRestorer&) = delete;
    alter_NameRestorer& operator=(const alter_NameRestorer&) = delete;

private:
    TBRNEntity* m_new;
    TBRNEntity* m_old;
    QString m_newName;
    QString m_oldName;
    QString m_oldSchema;
};

} // namespace

// ---------------------------------------------------------------------------
// Differences

bool TDBRestructure::IsSkippedByDifferences(const TBRNNamedObject* object, const TBRNDifferences* differences) const
{
    // Without a list of differences nothing is skipped and the run covers everything.
    if (!differences)
        return false;
    if (!object)
        return true;
    // A trigger is looked up under the ID of its table, so selecting a table takes its triggers
    // along and leaving it out keeps them untouched.
    QString id = object->ID;
    if (object->Kind == okTrigger)
        if (const auto* table = dynamic_cast<const TBRNNamedObject*>(object->Owner))
            id = table->ID;
    const TBRNDifference* difference = differences->FindByObjectID(id);
    // An object that is not in the list is skipped like one that is unchanged or not selected.
    return !(difference && difference->Status != dsUnchanged && difference->Selected);
}

// ---------------------------------------------------------------------------
// The run

bool TDBRestructure::GenerateAlterScript(TBRNDataDictionary* model, TBRNDataDictionary* database,
                                         TBRNDifferences* differences, bool scriptMode)
{
    if (!model || !database) {
        Log(TBRNLogger::Error, nullptr, QStringLiteral("An alter run needs the model and the database dictionary."));
        return false;
    }
    const TBRNRelationshipIndexScope databaseRelationships(*database);
    const TBRNRelationshipIndexScope modelRelationships(*model);
    // The methods below find counterparts through these two members, and the filler gets the
    // database dictionary too, so they must be set before the first text is built.
    Dictionary = model;
    OldDictionary = database;
    ScriptMode = scriptMode;
    Filler->OldDictionary = database;
    StatementFailed = false;
    // Later sections decide by these states, for example whether a view was dropped and must come
    // back. Marks left from an earlier run would lead them wrong.
    ResetGenerationFlags(*model);
    ResetGenerationFlags(*database);

    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    Log(TBRNLogger::Info, nullptr,
        QStringLiteral("Modify ") + (settings ? settings->dbmsname : QString()) + QStringLiteral(" database."));
    Log(TBRNLogger::Info, nullptr,
        QStringLiteral("Date/time: ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));

    // Closes the connection on each way out of the run, also when a section raises an error.
    struct alter_Disconnector {
        TDBConnection* Connection = nullptr;
        ~alter_Disconnector()
        {
            if (Connection) {
                try {
                    Connection->Disconnect();
                } catch (...) {
                    // Leaving the run: a failing disconnect must not hide its result or error.
                }
            }
        }
    } disconnector;

    if (ScriptMode) {
        AddScriptHeader(QStringLiteral("Alter database script"));
    } else if (Connection) {
        // The connection is handed to the disconnector after Connect has returned, so a failed
        // connect is not followed by a disconnect.
        Connection->Connect();
        disconnector.Connection = Connection;
    }

    if (ScriptMode)
        EmitStatement(PrepareDatabaseScript(QStringLiteral("BEGINALTERDATABASESCRIPT")), nullptr);
    {
        // Tables, domains and sequences count as changed when their create
        // statements for this target differ (a comment alone does not change
        // a table; comments are handled apart).
        struct alter_ProviderScope {
            // The provider set below captures this object. It is cleared on leaving the block,
            // also on an error, so that no later comparison calls back into a finished run.
            ~alter_ProviderScope() { SetCreateTextProvider({}); }
        } providerScope;
        SetCreateTextProvider([this](const TBRNNamedObject* object) { return CreateTextForComparison(object); });
        MarkChangesAgainst(*model, *database);
    }
    // Filling statements for the comparison leaves generation marks; none of
    // them stands for a written statement.
    ResetGenerationFlags(*model);
    ResetGenerationFlags(*database);
    // Sets the flags DiffMoved and DiffInserted that RecreateTableNeeded and AlterTable read, so
    // it has to come before the trigger section, which asks the former.
    MarkColumnMoves();

    const auto skipped = [this, differences](const TBRNNamedObject* object) {
        return IsSkippedByDifferences(object, differences);
    };

    // Triggers whose table goes, whose code changed or whose table is recreated.
    {
        QList<TBRNNamedObject*> triggers;
        database->GetAllTriggers(triggers);
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* trigger : triggers) {
            // The test goes by the ID of the trigger's table, see IsSkippedByDifferences.
            if (skipped(trigger))
                continue;
            auto* counterpart = dynamic_cast<TBRNCodeObject*>(model->FindCounterpart(trigger));
            const auto* own = dynamic_cast<TBRNCodeObject*>(trigger);
            // Code read from the server holds each "%" doubled.
            bool drop = !counterpart || !own
                        || TBRNTemplateText::UnescapeCodePercents(counterpart->GetCode())
                               != TBRNTemplateText::UnescapeCodePercents(own->GetCode());
            if (!drop) {
                // A trigger with the same code still goes when its table is rebuilt, because it
                // would vanish with the old table anyway. The drop recorded here is what makes the
                // last trigger section create it again.
                TBRNEntity* oldTable = alter_AsTable(dynamic_cast<TBRNNamedObject*>(trigger->Owner));
                TBRNEntity* newTable = oldTable ? alter_AsTable(model->FindCounterpart(oldTable)) : nullptr;
                drop = newTable && RecreateTableNeeded(newTable, oldTable);
            }
            if (drop)
                list.append(trigger);
        }
        DropSection(list, okTrigger, true, QStringLiteral("DROPTRIGGERS"));
    }

    // Changed and vanished procedures, views and sequences. A view that reads
    // a table about to be recreated goes as well: the database would refuse
    // to drop or rename the table under it. It is created again below.
    {
        QList<TBRNEntity*> recreated;
        for (TBRNEntity* oldTable : alter_Tables(database)) {
            TBRNEntity* newTable = alter_AsTable(model->FindCounterpart(oldTable));
            // Uses the same conditions under which the table loop below calls RecreateTable. The
            // two must stay in step, or a view would keep a table from being dropped.
            if (newTable && !skipped(newTable) && newTable->DiffChanged && RecreateTableNeeded(newTable, oldTable))
                recreated.append(oldTable);
        }
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* object : *database) {
            if (skipped(object))
                continue;
            // Collects objects of all kinds. The list goes to three sections, and the kind passed
            // with it says which objects each one is about.
            bool drop = alter_IsChanged(object) || alter_IsOnlyInDatabase(object);
            if (!drop && object->Kind == okView)
                for (const TBRNEntity* table : recreated)
                    drop = drop || alter_ViewNamesTable(object, table);
            if (drop)
                list.append(object);
        }
        // A view that reads a view about to go goes first (the database
        // refuses to drop a view another one reads); it is created again below.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto* dropped = dynamic_cast<const TBRNDatabaseObject*>(list.at(i));
            if (!dropped || list.at(i)->Kind != okView)
                continue;
            // The list grows while it is walked by index, so views added here are examined in
            // their turn. If V3 reads V2 and V2 reads V1, dropping V1 adds V2 and then V3. The
            // test with contains ends the walk even when views name each other.
            for (TBRNNamedObject* object : *database)
                if (object->Kind == okView && !skipped(object) && !list.contains(object)
                    && alter_ViewNamesTable(object, dropped))
                    list.append(object);
        }
        DropSection(list, okProcedure, true, QStringLiteral("DROPPROCEDURES"));
        DropSection(list, okView, true, QStringLiteral("DROPVIEWS"));
        DropSection(list, okSequence, true, QStringLiteral("DROPSEQUENCES"));
    }

    {
        QList<TBRNNamedObject*> list;
        // Foreign keys go before any table work, since a database refuses to drop a table or key
        // that a foreign key still refers to. They are added again after the last table is done.
        CollectConstraintsToDrop(list, differences);
        DropSection(list, okConstraint, true, QStringLiteral("DROPFOREIGNKEYCONSTRAINTS"));
    }

    // New domains and sequences, and sequences that changed (dropped above).
    {
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* object : *model) {
            if ((object->Kind != okDomain && object->Kind != okSequence) || skipped(object))
                continue;
            // A changed sequence was dropped above and is made anew here. A changed domain is not
            // in the list, because AlterDomain changes it in place.
            if (!database->FindCounterpart(object) || (object->Kind == okSequence && alter_IsChanged(object)))
                list.append(object);
        }
        AddSection(list, okSequence, true, QStringLiteral("ADDSEQUENCES"));
        AddSection(list, okDomain, true, QStringLiteral("ADDDOMAINS"));
    }

    // Domains are new or altered before the tables are touched, so that columns written below can
    // already use them.
    for (TBRNNamedObject* domain : alter_OfKind(model, okDomain))
        if (!skipped(domain) && alter_IsChanged(domain))
            if (auto* oldDomain = dynamic_cast<TBRNDomain*>(database->FindCounterpart(domain)))
                AlterDomain(oldDomain);

    // Vanished tables go first, which frees their names for new or renamed tables in the loop that
    // follows.
    for (TBRNEntity* table : alter_Tables(database))
        if (!skipped(table) && table->DiffOnlyInArgument)
            DropWholeTable(table);

    for (TBRNEntity* table : alter_Tables(model)) {
        if (skipped(table))
            continue;
        // A table takes one of four ways: new, recreated, altered in place, or unchanged apart
        // from comments. A comment alone does not set DiffChanged, so the last way still has to
        // compare the comments.
        if (table->DiffOnlyInReceiver) {
            AddTable(table);
        } else if (table->DiffChanged) {
            if (TBRNEntity* oldTable = alter_AsTable(database->FindCounterpart(table))) {
                if (RecreateTableNeeded(table, oldTable))
                    RecreateTable(table, oldTable);
                else
                    AlterTable(oldTable);
            }
        } else {
            ModifyObjectComments(table);
            for (TBRNAttribute* column : alter_Columns(table))
                ModifyObjectComments(column);
        }
    }

    // Done after the tables, because columns of the old structure may use the domain until their
    // table has been altered, recreated or dropped.
    for (TBRNNamedObject* domain : alter_OfKind(database, okDomain))
        if (!skipped(domain) && alter_IsOnlyInDatabase(domain))
            DropObject(domain);

    {
        QList<TBRNNamedObject*> list;
        // By now the tables and their primary and unique keys are in place, which a foreign key
        // needs on both of its ends.
        CollectConstraintsToAdd(list, differences);
        AddSection(list, okConstraint, true, QStringLiteral("ADDFOREIGNKEYCONSTRAINTS"));
    }

    // Views, procedures and triggers to create again or anew.
    {
        QList<TBRNNamedObject*> list;
        for (TBRNNamedObject* object : *model) {
            if (skipped(object))
                continue;
            // An unchanged view is created again if it was dropped for the sake of a table or
            // another view. The state is read from the database's own view object, since that is
            // the one the drop section marked.
            TBRNNamedObject* old = object->Kind == okView ? database->FindCounterpart(object) : nullptr;
            if (alter_IsChanged(object) || alter_IsOnlyInModel(object)
                || (old && alter_GenerationState(old) == gsDropped))
                list.append(object);
        }
        for (TBRNEntity* table : alter_Tables(model)) {
            if (skipped(table))
                continue;
            for (TBRNNamedObject* trigger : table->Triggers) {
                // The code is not compared again: a trigger whose code changed was dropped in the
                // first section, so its state already tells. A trigger without counterpart is new.
                TBRNNamedObject* oldTrigger = database->FindCounterpart(trigger);
                if (!oldTrigger || alter_GenerationState(oldTrigger) == gsDropped)
                    list.append(trigger);
            }
        }
        AddSection(list, okView, true, QStringLiteral("REPAIRVIEWS"));
        AddSection(list, okProcedure, true, QStringLiteral("REPAIRPROCEDURES"));
        AddSection(list, okTrigger, true, QStringLiteral("REPAIRTRIGGERS"));
    }

    // Comments of the objects that nothing else touched.
    for (TBRNNamedObject* object : *model) {
        // Objects whose comment state is already set were dealt with above and are passed over, as
        // are those that are new, changed or gone.
        auto* db = dynamic_cast<TBRNDatabaseObject*>(object);
        if (!db || skipped(object) || db->DiffChanged || db->DiffOnlyInArgument || db->DiffOnlyInReceiver
            || db->CommentState != csNone)
            continue;
        ModifyObjectComments(object);
        if (auto* table = alter_AsTable(object))
            for (TBRNAttribute* column : alter_Columns(table))
                ModifyObjectComments(column);
    }

    if (ScriptMode)
        EmitStatement(PrepareDatabaseScript(QStringLiteral("ENDALTERDATABASESCRIPT")), nullptr);
    // The run does not stop at a logged error, so the result is false when there was at least one,
    // even though the later sections were carried out.
    return ErrorCount == 0;
}

// ---------------------------------------------------------------------------
// Column moves

void TDBRestructure::MarkColumnMoves()
{
    if (!Dictionary || !OldDictionary)
        return;
    for (TBRNEntity* table : alter_Tables(Dictionary)) {
        TBRNEntity* oldTable = alter_AsTable(OldDictionary->FindCounterpart(table));
        if (!oldTable)
            continue;
        const QList<TBRNAttribute*> columns = alter_Columns(table);
        // Both lists hold just the columns found on both sides, one in database order and one in
        // model order. With A, B, C, D in the database and A, C, X, B in the model they are A, B,
        // C and A, C, B. New and dropped columns thus do not make their neighbours look moved.
        QStringList oldOrder;
        for (TBRNAttribute* oldColumn : alter_Columns(oldTable))
            if (table->Attributes.FindCounterpart(oldColumn))
                oldOrder.append(oldColumn->ID);
        QList<TBRNAttribute*> kept;
        for (TBRNAttribute* column : columns)
            if (oldTable->Attributes.FindCounterpart(column))
                kept.append(column);
        // In the example above the positions 1 and 2 differ, so C and B are marked as moved and A
        // is not. The smaller size keeps the index inside both lists should their lengths differ.
        const qsizetype common = qMin(oldOrder.size(), kept.size());
        for (qsizetype i = 0; i < common; ++i)
            if (oldOrder.at(i) != kept.at(i)->ID)
                kept.at(i)->DiffMoved = true;
        // Walks from the last column to the first. A new column is inserted only if a kept one
        // stands somewhere after it: in A, X, B the X is marked, in A, B, X it is not, as it can
        // simply be appended.
        bool passedKept = false;
        for (qsizetype i = columns.size() - 1; i >= 0; --i) {
            TBRNAttribute* column = columns.at(i);
            if (oldTable->Attributes.FindCounterpart(column))
                passedKept = true;
            else if (passedKept)
                column->DiffInserted = true;
        }
    }
}

// ---------------------------------------------------------------------------
// Foreign keys to drop and to add

void TDBRestructure::CollectConstraintsToDrop(QList<TBRNNamedObject*>& list, TBRNDifferences* differences)
{
    if (!OldDictionary)
        return;
    for (TBRNEntity* table : alter_Tables(OldDictionary)) {
        if (IsSkippedByDifferences(table, differences))
            continue;
        const QList<TBRNConstraint*> keys = alter_ForeignKeys(table);
        // A changed or vanishing table gives up all its foreign keys, also those that are the same
        // in the model. CollectConstraintsToAdd takes all keys of a changed table in return, so a
        // change to one condition needs the same change to the other.
        if (table->DiffChanged || table->DiffOnlyInArgument) {
            for (TBRNConstraint* key : keys)
                if (!list.contains(key))
                    list.append(key);
            continue;
        }
        TBRNEntity* newTable = Dictionary ? alter_AsTable(Dictionary->FindCounterpart(table)) : nullptr;
        if (!newTable)
            continue;
        // The table itself is unchanged, so just the keys that are gone from the model or read
        // differently there are dropped.
        const QList<TBRNConstraint*> newConstraints = alter_ConstraintsInUse(newTable, true);
        for (TBRNConstraint* key : keys) {
            TBRNConstraint* counterpart = alter_ConstraintCounterpart(newConstraints, key);
            if ((!counterpart || GetConstraintCompareText(counterpart) != GetConstraintCompareText(key)) && !list.contains(key))
                list.append(key);
        }
    }
    // Second pass, for keys that sit in other tables but refer to a changed or vanishing one. They
    // would hold its primary key or the table itself in place.
    for (TBRNNamedObject* object : alter_OfKind(OldDictionary, okRelationship)) {
        const auto* relationship = dynamic_cast<const IBRNDictionaryRelationship*>(object);
        if (!relationship)
            continue;
        // The parent decides whether the key is dropped. The child table may be unchanged, or not
        // even selected, and still lose its key for the time of the run.
        TBRNNamedObject* parent = relationship->GetParentEntity();
        if (!parent || IsSkippedByDifferences(parent, differences)
            || !(alter_IsChanged(parent) || alter_IsOnlyInDatabase(parent)))
            continue;
        TBRNNamedObject* key = relationship->GetForeignKeyConstraintObject();
        if (key && !list.contains(key))
            list.append(key);
    }
}

// Counterpart of CollectConstraintsToDrop, seen from the model. The conditions mirror each other,
// so that a key dropped there because its table or parent changed is added here if the model still
// has it.
void TDBRestructure::CollectConstraintsToAdd(QList<TBRNNamedObject*>& list, TBRNDifferences* differences)
{
    if (!Dictionary)
        return;
    for (TBRNEntity* table : alter_Tables(Dictionary)) {
        if (IsSkippedByDifferences(table, differences))
            continue;
        const QList<TBRNConstraint*> keys = alter_ForeignKeys(table);
        // New tables get all their foreign keys here, changed ones get back what the drop section
        // took.
        if (table->DiffChanged || table->DiffOnlyInReceiver) {
            for (TBRNConstraint* key : keys)
                if (!list.contains(key))
                    list.append(key);
            continue;
        }
        TBRNEntity* oldTable = OldDictionary ? alter_AsTable(OldDictionary->FindCounterpart(table)) : nullptr;
        if (!oldTable)
            continue;
        const QList<TBRNConstraint*> oldConstraints = alter_ConstraintsInUse(oldTable, true);
        // For an unchanged table, keys that are new or whose text differs are added; the drop
        // section has removed the differing ones by the same comparison.
        for (TBRNConstraint* key : keys) {
            TBRNConstraint* counterpart = alter_ConstraintCounterpart(oldConstraints, key);
            if ((!counterpart || GetConstraintCompareText(counterpart) != GetConstraintCompareText(key)) && !list.contains(key))
                list.append(key);
        }
    }
    // Brings back the keys of other tables that were dropped because their parent changed. The
    // test with contains keeps a key from being added twice when its own table was taken in the
    // first pass.
    for (TBRNNamedObject* object : alter_OfKind(Dictionary, okRelationship)) {
        const auto* relationship = dynamic_cast<const IBRNDictionaryRelationship*>(object);
        if (!relationship)
            continue;
        TBRNNamedObject* parent = relationship->GetParentEntity();
        if (!parent || IsSkippedByDifferences(parent, differences) || !alter_IsChanged(parent))
            continue;
        TBRNNamedObject* key = relationship->GetForeignKeyConstraintObject();
        if (key && !list.contains(key))
            list.append(key);
    }
}

// ---------------------------------------------------------------------------
// Altering a table in place

bool TDBRestructure::AlterTable(TBRNEntity* oldTable)
{
    // The steps below follow a fixed order: indexes and constraints on touched columns go, then
    // columns are dropped, renamed, added and modified, and at last constraints and indexes
    // return. A target may refuse to change a column that an index or key still uses.
    if (!oldTable || !Dictionary)
        return true;
    TBRNEntity* newTable = alter_AsTable(Dictionary->FindCounterpart(oldTable));
    if (!newTable)
        return true;
    // Nothing to write when both sides give the same create text, so not even the section comment
    // appears.
    if (CreateTextForComparison(newTable) == CreateTextForComparison(oldTable))
        return true;

    AddComment(ExpandNameTemplate(oldTable, SectionCaption(QStringLiteral("ALTERTABLE"))));

    // What differs, seen from the database table.
    QList<std::pair<TBRNAttribute*, TBRNAttribute*>> modified; // (database column, model column)
    QList<TBRNAttribute*> renamed;
    QList<TBRNAttribute*> dropped;
    // IDs of the dropped and changed columns. An index or constraint that uses one of them has to
    // make way, even if its own definition is the same in the model.
    QStringList touchedIDs;
    for (TBRNAttribute* oldColumn : alter_Columns(oldTable)) {
        auto* newColumn = alter_ChildCounterpart<TBRNAttribute>(newTable->Attributes, oldColumn);
        if (!newColumn) {
            dropped.append(oldColumn);
            touchedIDs.append(oldColumn->ID);
            continue;
        }
        if (GetColumnCompareText(oldColumn) != GetColumnCompareText(newColumn)) {
            modified.append(std::make_pair(oldColumn, newColumn));
            touchedIDs.append(oldColumn->ID);
            // A renamed column stands in both lists. The rename is written first, and the loop
            // over the modified columns passes it over if nothing but the name changed.
            if (newColumn->Name != oldColumn->Name)
                renamed.append(newColumn);
        }
    }

    QList<TBRNIndex*> indexesToDrop;
    for (TBRNIndex* index : alter_Indexes(oldTable)) {
        QStringList ids;
        index->GetAttributeIDs(ids);
        bool drop = false;
        for (const QString& id : std::as_const(ids))
            drop = drop || touchedIDs.contains(id);
        auto* counterpart = alter_ChildCounterpart<TBRNIndex>(newTable->Indexes, index);
        // An index that touches none of these columns still goes when the model has no counterpart
        // or a different definition.
        if (!counterpart || GetIndexCompareText(counterpart) != GetIndexCompareText(index))
            drop = true;
        if (drop)
            indexesToDrop.append(index);
    }

    // Foreign keys are left out here and in the lists below, because the run handles them outside
    // this method.
    const QList<TBRNConstraint*> newConstraints = alter_ConstraintsInUse(newTable, false);
    QList<TBRNConstraint*> constraintsToDrop;
    bool primaryKeyDropped = false;
    for (TBRNConstraint* constraint : alter_ConstraintsInUse(oldTable, false)) {
        bool drop = false;
        for (const QString& id : constraint->GetAttributeIDs())
            drop = drop || touchedIDs.contains(id);
        // A constraint goes when the model lacks it or gives it another value or name. For primary
        // and unique keys different columns count as well, for a primary key also the clustering.
        TBRNConstraint* counterpart = alter_ConstraintCounterpart(newConstraints, constraint);
        if (!counterpart || counterpart->Value != constraint->Value || counterpart->GetName() != constraint->GetName())
            drop = true;
        else if ((constraint->ConstraintType == ctPrimaryKey || constraint->ConstraintType == ctUnique)
                 && !counterpart->GetAttributeIDs().SameAs(constraint->GetAttributeIDs()))
            drop = true;
        else if (constraint->ConstraintType == ctPrimaryKey && counterpart->PKClustering != constraint->PKClustering)
            drop = true;
        if (drop) {
            constraintsToDrop.append(constraint);
            primaryKeyDropped = primaryKeyDropped || constraint->ConstraintType == ctPrimaryKey;
        }
    }

    DropObjects(alter_Named(indexesToDrop));
    bool keyDropped = false;
    // A hook for targets that must prepare a column before its key can go. Its result decides
    // below how columns are modified and whether AfterAddPrimaryKey has to follow.
    if (primaryKeyDropped)
        keyDropped = BeforeDropPrimaryKey(oldTable);
    // Constraints go before the columns they use. The indexes are gone already.
    DropObjects(alter_Named(constraintsToDrop));
    DropObjects(alter_Named(dropped));

    // The drops above were written for the database's table object with its old name. What follows
    // is written for the model's table, so the rename has to stand between the two.
    if (newTable->Name != oldTable->Name)
        RenameObject(newTable);

    QList<TBRNAttribute*> added;
    for (TBRNAttribute* column : alter_Columns(newTable))
        if (!oldTable->Attributes.FindCounterpart(column))
            added.append(column);
    // Renames first: a new column may stand after (or take the old name of)
    // a renamed one.
    RenameObjects(alter_Named(renamed));
    AddObjects(alter_Named(added));

    for (const auto& [oldColumn, newColumn] : std::as_const(modified)) {
        const QString oldDefinition = GetColumnCompareText(oldColumn);
        const QString newDefinition = GetColumnCompareText(newColumn);
        // Example: "CustNo INTEGER" with CustNo renamed to CustomerNo becomes "CustomerNo
        // INTEGER". If that is the new definition, the rename above has done everything. If the
        // type changed too, the texts still differ and the column is modified.
        if (oldColumn->Name != newColumn->Name
            && alter_ReplaceAllNoCase(oldDefinition, oldColumn->Name, newColumn->Name) == newDefinition)
            continue; // only renamed
        // True means that the column was changed as a whole. Otherwise its not null, data type and
        // default are changed one by one below.
        const bool written = keyDropped ? ModifyColumnWithoutKey(newColumn) : ModifyColumn(newColumn);
        if (written)
            continue;
        if (oldColumn->IsNotNull() != newColumn->IsNotNull()) {
            if (oldColumn->IsNotNull())
                DropColumnNotNull(newColumn->NotNullCon());
            else if (SetColumnNotNull(newColumn->NotNullCon()))
                newColumn->NotNullCon()->GenerationState = gsGenerated; // not added again below
        }
        if (oldColumn->GetDataTypeText() != newColumn->GetDataTypeText()) {
            // While this member is set, Log reports errors of the data type change as information.
            // It is put back on an error as well, or the rest of the run would lose its errors.
            const bool before = m_alterErrorsAsInfo;
            m_alterErrorsAsInfo = true;
            try {
                ModifyColumnDataType(newColumn);
            } catch (...) {
                m_alterErrorsAsInfo = before;
                throw;
            }
            m_alterErrorsAsInfo = before;
        }
        const QString oldDefault = oldColumn->GetDefaultValue();
        const QString newDefault = newColumn->GetDefaultValue();
        if (oldDefault != newDefault) {
            // From 0 to 1 the default is dropped and set, from none to 1 it is only set, and from
            // 0 to none only dropped.
            if (!oldDefault.isEmpty())
                DropColumnDefault(newColumn->DefaultCon());
            if (!newDefault.isEmpty() && SetColumnDefault(newColumn->DefaultCon()))
                newColumn->DefaultCon()->GenerationState = gsGenerated; // not added again below
        }
    }

    // The flags come from MarkColumnMoves. Positions are set when the columns have been renamed
    // and added, so a statement can name them as the model does.
    for (TBRNAttribute* column : alter_Columns(newTable))
        if (column->DiffInserted || column->DiffMoved)
            ModifyColumnPosition(column);

    // First the constraints that the database never had, then those that were dropped above and
    // still exist in the model.
    const QList<TBRNConstraint*> oldConstraints = alter_ConstraintsInUse(oldTable, false);
    for (TBRNConstraint* constraint : newConstraints)
        if (!alter_ConstraintCounterpart(oldConstraints, constraint))
            AddObject(constraint);
    for (TBRNConstraint* constraint : std::as_const(constraintsToDrop)) {
        // Only a constraint recorded as dropped comes back. One whose drop did not go through is
        // still in the database, and adding it again would clash with it.
        if (constraint->GenerationState != gsDropped)
            continue;
        TBRNConstraint* counterpart = alter_ConstraintCounterpart(newConstraints, constraint);
        if (counterpart && counterpart->ConstraintType != ctForeignKey)
            AddObject(counterpart);
    }

    for (TBRNIndex* index : alter_Indexes(newTable))
        if (!oldTable->Indexes.FindCounterpart(index))
            AddObject(index);
    for (TBRNIndex* index : std::as_const(indexesToDrop)) {
        // The same rule as for constraints: an index returns only if its drop was recorded and the
        // model still has it.
        if (index->GenerationState != gsDropped)
            continue;
        if (TBRNNamedObject* counterpart = newTable->Indexes.FindCounterpart(index))
            AddObject(counterpart);
    }
    // After the indexes: the key may no longer hold the column the hook
    // changed for the key's drop, an index may.
    if (keyDropped)
        AfterAddPrimaryKey(newTable);

    // Comments come last, when table and columns exist under their final names.
    ModifyObjectComments(newTable);
    for (TBRNAttribute* column : alter_Columns(newTable))
        ModifyObjectComments(column);
    return true;
}

// ---------------------------------------------------------------------------
// Domains

bool TDBRestructure::AlterDomain(TBRNDomain* oldDomain)
{
    if (!oldDomain || !Dictionary)
        return true;
    // Changing a domain needs its version in the model and the target's templates. Without either
    // there is nothing to write.
    auto* newDomain = dynamic_cast<TBRNDomain*>(Dictionary->FindCounterpart(oldDomain));
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!newDomain || !settings)
        return true;
    {
        // The create statement stands for the whole domain.
        const auto domainText = [this, settings](TBRNDomain* domain) {
            return Filler->FillDomainTemplate(domain, domain->IsCreateAsType() ? settings->SQLCreateType
                                                                               : settings->SQLCreateDomain);
        };
        if (domainText(newDomain) == domainText(oldDomain))
            return true;
    }

    AddComment(ExpandNameTemplate(oldDomain, SectionCaption(QStringLiteral("ALTERDomain"))));
    // Default and check are dropped with the old values and set again below with the new ones,
    // also when they did not change. The data type in between is thus changed while neither is
    // attached to the domain.
    if (!oldDomain->GetDefault().isEmpty())
        EmitStatement(Filler->FillDomainTemplate(oldDomain, settings->SQLModifyDomainDropDefault), oldDomain);
    if (!oldDomain->GetCheck().isEmpty())
        EmitStatement(Filler->FillDomainTemplate(oldDomain, settings->SQLModifyDomainDropCheck), oldDomain);
    const TBRNDataType* oldType = oldDomain->GetDomainDataType();
    const TBRNDataType* newType = newDomain->GetDomainDataType();
    // The type statement is written only if the physical text differs. A missing type counts as an
    // empty text, so a type on one side alone is a difference.
    if ((oldType ? oldType->GetPhysicalText() : QString()) != (newType ? newType->GetPhysicalText() : QString()))
        EmitStatement(Filler->FillDomainTemplate(newDomain, settings->SQLModifyDomainDataType), newDomain);
    if (!newDomain->GetCheck().isEmpty())
        EmitStatement(Filler->FillDomainTemplate(newDomain, settings->SQLModifyDomainAddCheck), newDomain);
    if (!newDomain->GetDefault().isEmpty())
        EmitStatement(Filler->FillDomainTemplate(newDomain, settings->SQLModifyDomainSetDefault), newDomain);
    return true;
}

// ---------------------------------------------------------------------------
// Recreating a table

void TDBRestructure::RecreateTable(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    // An error ends the work on this table alone: it is logged, and the run goes on with the next
    // table. The names borrowed by CopyTableData are back in place by then.
    try {
        AddComment(ExpandNameTemplate(oldTable,
                                            SectionCaption(QStringLiteral("DROPANDRECREATETABLE"))));
        AddSectionComment(QStringLiteral("Table must be recreated because some of the changes can't be done "
                                         "with the regular commands available."));
        CopyTableData(newTable, oldTable);
    } catch (const std::exception& error) {
        Log(TBRNLogger::Error, nullptr,
            QStringLiteral("Problem recreating table \"") + newTable->Name + QStringLiteral("\". \r\n")
                + ErrorText(error));
    }
}

// Creates the new table, copies the rows, drops the old table and, where both share a name, gives
// the new one that name in the end. Constraints, indexes and comments are added afterwards. The
// old table must not be dropped before the copy is written, as it holds the only rows.
void TDBRestructure::CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!newTable || !oldTable || !settings)
        return;
    // Every name borrowed below is put back on leaving, also when a step
    // raises, so no later statement of the run names the copy.
    alter_NameRestorer restoreNames(newTable, oldTable);
    const QString ownName = newTable->Name;
    // When the names differ, the new table is created under its own name at once and no rename
    // follows. With ORDERS on both sides it starts as ORDERS_TMP instead.
    const bool sameName = DbObjSameTextAscii(newTable->Name, oldTable->Name);

    const QList<TBRNConstraint*> oldConstraints = alter_ConstraintsInUse(oldTable, true);
    if (!oldConstraints.isEmpty())
        DropObjects(alter_Named(oldConstraints));

    if (sameName)
        newTable->Name = ownName + QStringLiteral("_TMP");
    EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCreateTempTable), newTable);

    QStringList intoFields;
    QStringList selectFields;
    // Both lists grow together, so the field at one position in the first receives the field at
    // the same position in the second. For a column renamed from CustNo to CustomerNo the insert
    // names CustomerNo and the select CustNo. A column without counterpart is left out, as the old
    // table has nothing for it.
    for (TBRNAttribute* column : alter_Columns(newTable)) {
        auto* oldColumn = alter_ChildCounterpart<TBRNAttribute>(oldTable->Attributes, column);
        if (!oldColumn || !CopiesColumnData(column))
            continue;
        intoFields.append(column->GetQuotedQualifiedName());
        selectFields.append(oldColumn->GetQuotedQualifiedName());
    }

    // Asked once, so that the steps before and after an insert come in pairs, also for the second
    // copy further down.
    const bool wrap = WrapDataCopy(newTable, oldTable);
    if (wrap)
        BeforeInsertData(newTable);
    // In one pass with the table's placeholders: a name holding
    // "%selectfields%" stays a name.
    const QString copy = Filler->FillTableTemplate(newTable, settings->SQLCopyData,
                                                   {{QStringLiteral("%intofields%"), intoFields.join(QLatin1Char(','))},
                                                    {QStringLiteral("%selectfields%"), selectFields.join(QLatin1Char(','))}});
    EmitStatement(copy, newTable);
    if (wrap)
        AfterInsertData(newTable);

    const QList<TBRNIndex*> oldIndexes = alter_Indexes(oldTable);
    if (!oldIndexes.isEmpty())
        DropObjects(alter_Named(oldIndexes));
    DropObject(oldTable);

    // An empty template, or one that begins with "*", counts as having no rename statement.
    const QString renameTemplate = settings->SQLRenameTable.trimmed();
    if (sameName && (renameTemplate.isEmpty() || renameTemplate.startsWith(QLatin1Char('*')))) {
        // The target cannot rename a table: the rows go back into a table of
        // the own name, made like the copy, and the copy is dropped after.
        const QString copyName = newTable->Name;
        // Kept in this branch too, because the old table must have its real name again before the
        // later steps. The restorer acts only when the method is left.
        const QString oldName = oldTable->Name;
        const QString oldSchema = oldTable->SchemaName;
        newTable->Name = ownName;
        EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCreateTempTable), newTable);
        // Both tables are now made from the model, so one list serves as target and source. The
        // columns are chosen by the same test as for the first copy, since no others hold copied
        // rows.
        QStringList fields;
        for (TBRNAttribute* column : alter_Columns(newTable))
            if (alter_ChildCounterpart<TBRNAttribute>(oldTable->Attributes, column) && CopiesColumnData(column))
                fields.append(column->GetQuotedQualifiedName());
        // The old table object plays the part of the copy here, so that the copy statement reads
        // from ORDERS_TMP and writes to ORDERS.
        oldTable->Name = copyName;
        oldTable->SchemaName = newTable->SchemaName;
        if (wrap)
            BeforeInsertData(newTable);
        const QString back = Filler->FillTableTemplate(newTable, settings->SQLCopyData,
                                                       {{QStringLiteral("%intofields%"), fields.join(QLatin1Char(','))},
                                                        {QStringLiteral("%selectfields%"), fields.join(QLatin1Char(','))}});
        EmitStatement(back, newTable);
        if (wrap)
            AfterInsertData(newTable);
        // The drop template is filled from the new table object, which takes the name of the copy
        // for this one statement.
        newTable->Name = copyName;
        EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLDropTable), newTable);
        oldTable->Name = oldName;
        oldTable->SchemaName = oldSchema;
    } else if (sameName) {
        const QString oldName = oldTable->Name;
        const QString oldSchema = oldTable->SchemaName;
        // A rename needs an old and a new name. The old table object lends itself as the old one,
        // so the statement leads from ORDERS_TMP to ORDERS, although the real old table is already
        // dropped.
        oldTable->Name = newTable->Name;
        oldTable->SchemaName = newTable->SchemaName;
        newTable->Name = ownName;
        RenameTable(newTable);
        oldTable->Name = oldName;
        oldTable->SchemaName = oldSchema;
    }
    newTable->Name = ownName;

    // Foreign keys are left to the run's later section, since the tables they refer to may not be
    // finished yet.
    for (TBRNConstraint* constraint : alter_ConstraintsInUse(newTable, false))
        AddObject(constraint);
    for (TBRNIndex* index : alter_Indexes(newTable))
        AddObject(index);
    // The new table has none of the old table's comments, also where the
    // model's comment is the same: they are written without the comparison.
    TBRNDataDictionary* const database = OldDictionary;
    // Without a database dictionary there is nothing to compare with. The member has to be back
    // before this method ends, also on an error, because the rest of the run finds its
    // counterparts through it.
    OldDictionary = nullptr;
    try {
        AddObjectComments(newTable);
        for (TBRNAttribute* column : alter_Columns(newTable))
            AddObjectComments(column);
    } catch (...) {
        OldDictionary = database;
        throw;
    }
    OldDictionary = database;
}

// ---------------------------------------------------------------------------
// Recreate rules

bool TDBRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    // Tells whether the target needs a copy of the table for these changes. The run asks it for
    // triggers, for views and for the table itself, and the answers have to agree, so it must not
    // change anything. Without settings the table is altered in place.
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings || !newTable || !oldTable)
        return false;
    const QString options = settings->restructureoptions;
    // A rule counts only if the target's options set it to "1". One that is missing or has another
    // value is off.
    const auto ruleOn = [&options](const char* name) {
        return GetSettingFromText(options, QString::fromLatin1(name)) == QLatin1String("1");
    };

    const QList<TBRNAttribute*> newColumns = alter_Columns(newTable);
    const QList<TBRNAttribute*> oldColumns = alter_Columns(oldTable);
    // Pairs of (database column, model column) with the same ID.
    QList<std::pair<TBRNAttribute*, TBRNAttribute*>> pairs;
    for (TBRNAttribute* oldColumn : oldColumns)
        if (auto* newColumn = alter_ChildCounterpart<TBRNAttribute>(newTable->Attributes, oldColumn))
            pairs.append(std::make_pair(oldColumn, newColumn));

    // Sees just columns that exist on both sides. Added and dropped columns need rules of their
    // own, as below for auto-numbers and inserted columns.
    const auto anyPair = [&pairs](auto test) {
        for (const auto& [oldColumn, newColumn] : pairs)
            if (test(oldColumn, newColumn))
                return true;
        return false;
    };

    if (ruleOn("rc_add_or_change_default")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               // A default that is new or different counts, one that is merely removed does not:
               // from none to 1 is a hit, from 1 to none is not.
               const QString value = n->GetDefaultValue();
               return !value.isEmpty() && value != o->GetDefaultValue();
           }))
        return true;
    if (ruleOn("rc_dt_typegroup_changed")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               // Both the type name and its group must differ. A change between two types of the
               // same group is left to the other rules.
               return alter_DataTypeName(o) != alter_DataTypeName(n) && o->GetTypeGroup() != n->GetTypeGroup();
           }))
        return true;
    if (ruleOn("rc_dt_decrease_length")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               // Applies within one type that has a length: from 50 to 20 is a hit, from 20 to 50
               // is not. A change to another type is not looked at here.
               const TBRNDataType* type = n->GetDataType();
               return type && o->GetDataType() && alter_DataTypeName(o) == alter_DataTypeName(n) && type->HasLength()
                      && alter_LengthValue(type->Length) < alter_LengthValue(o->GetDataType()->Length);
           }))
        return true;
    if (ruleOn("rc_dt_change_precision")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               // Applies within one type for which the target knows a precision. Any difference
               // counts, upwards or downwards.
               const TBRNDataType* type = n->GetDataType();
               const TSLDatatypes* types = type ? type->GetDataTypes() : nullptr;
               return type && o->GetDataType() && types && alter_DataTypeName(o) == alter_DataTypeName(n)
                      && (types->GetCapabilities(type->ListName) & dtcPrecision) != 0
                      && type->Precision != o->GetDataType()->Precision;
           }))
        return true;
    if (ruleOn("rc_add_notnull")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) { return n->IsNotNull() && !o->IsNotNull(); }))
        return true;
    if (ruleOn("rc_pkcol_renamed")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               return n->IsPrimaryKey() && !DbObjSameTextAscii(n->Name, o->Name);
           }))
        return true;
    // Schema names are compared only if the target uses schemas; elsewhere a difference between
    // them has no effect on the table.
    if (ruleOn("rc_schema_name_changed") && settings->enableschemas
        && !DbObjSameTextAscii(newTable->SchemaName, oldTable->SchemaName))
        return true;
    // DiffMoved is set by MarkColumnMoves, so this rule finds nothing before that has run.
    if (ruleOn("rc_col_moved"))
        for (TBRNAttribute* column : newColumns)
            if (column->DiffMoved)
                return true;
    // An auto-number column that is dropped altogether also counts, because a missing counterpart
    // is taken as not auto-numbered. The next rule does the same for a column that is new.
    if (ruleOn("rc_del_autonumber"))
        for (TBRNAttribute* oldColumn : oldColumns)
            if (oldColumn->IsAutoNumber()
                && !alter_ColumnAutoNumber(alter_ChildCounterpart<TBRNAttribute>(newTable->Attributes, oldColumn)))
                return true;
    if (ruleOn("rc_add_autonumber"))
        for (TBRNAttribute* newColumn : newColumns)
            if (newColumn->IsAutoNumber()
                && !alter_ColumnAutoNumber(alter_ChildCounterpart<TBRNAttribute>(oldTable->Attributes, newColumn)))
                return true;
    // The same walk from the end as in MarkColumnMoves: a new column counts only if a kept one
    // follows it, so columns appended at the end do not force a copy.
    if (ruleOn("rc_col_ins")) {
        bool passedKept = false;
        for (qsizetype i = newColumns.size() - 1; i >= 0; --i) {
            if (oldTable->Attributes.FindCounterpart(newColumns.at(i)))
                passedKept = true;
            else if (passedKept)
                return true;
        }
    }
    if (ruleOn("rc_tab_name_changed") && newTable->Name != oldTable->Name)
        return true;
    if (ruleOn("rc_dt_changed_to_binary")
        && anyPair([](TBRNAttribute* o, TBRNAttribute* n) {
               return alter_DataTypeName(o) != alter_DataTypeName(n) && o->GetTypeGroup() == tgBinary;
           }))
        return true;
    return false;
}

// ---------------------------------------------------------------------------
// Comparison texts. The model leaves these statements to the script layer:
// they are filled here from the target's templates. Filling marks inline
// constraints and comments as written, so the table's states are kept.

QString TDBRestructure::GetTableCompareText(TBRNEntity* table)
{
    // The destructor restores the states when the method returns, after the text has been built.
    alter_StateSnapshot keep(table);
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // The model's own statement comes first. The target's template is filled only when that is
    // empty, and without settings the result may stay empty.
    QString text = table->GetCreateTableSQL(true, true);
    if (text.isEmpty() && settings)
        text = Filler->FillTableTemplate(table, settings->SQLCreateTable);
    return text;
}

// Takes the snapshot of the whole table, not just of the column, because filling a column's text
// can mark the constraints written inline with it.
QString TDBRestructure::GetColumnCompareText(TBRNAttribute* column)
{
    alter_StateSnapshot keep(column->GetEntity());
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QString text = column->GetColumnDefinitionSQL();
    if (text.isEmpty() && settings)
        text = Filler->FillColumnTemplate(column, settings->SQLCreateColumn);
    return text;
}

// Used for both sides of a comparison, so that a key counts as changed when its add statement
// differs. The template comes from the constraint itself, so no settings are needed.
QString TDBRestructure::GetConstraintCompareText(TBRNConstraint* constraint)
{
    alter_StateSnapshot keep(constraint->GetEntity());
    QString text = constraint->GetAddSQL();
    if (text.isEmpty())
        text = Filler->FillConstraintTemplate(constraint, constraint->GetAddConstraintTemplate());
    return text;
}

// Decides in AlterTable whether an index is dropped and made again, and is part of the table text
// in CreateTextForComparison.
QString TDBRestructure::GetIndexCompareText(TBRNIndex* index)
{
    alter_StateSnapshot keep(index->GetEntity());
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QString text = index->GetCreateSQL();
    if (text.isEmpty() && settings)
        text = Filler->FillIndexTemplate(index, settings->SQLCreateIndex);
    return text;
}

// The text by which MarkChangesAgainst tells changed objects from unchanged ones, and AlterTable a
// table without work. Both sides must be filled by the same path, or equal objects would look
// different.
QString TDBRestructure::CreateTextForComparison(const TBRNNamedObject* object)
{
    // The fill methods take objects they may mark. Tables get their states back through the
    // snapshots; for sequences and domains the run resets the marks after the comparison.
    auto* named = const_cast<TBRNNamedObject*>(object);
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    QString text;
    if (auto* table = alter_AsTable(named)) {
        // With its indexes: an index that changes alone changes its table.
        text = GetTableCompareText(table);
        for (TBRNIndex* index : alter_Indexes(table))
            text += QStringLiteral("\n") + GetIndexCompareText(index);
    } else if (auto* sequence = dynamic_cast<TBRNSequence*>(named); sequence && settings) {
        // Without settings neither a sequence nor a domain gets a statement here, and the stored
        // element is compared instead.
        text = Filler->FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    } else if (auto* domain = dynamic_cast<TBRNDomain*>(named); domain && settings) {
        text = Filler->FillDomainTemplate(domain,
                                domain->IsCreateAsType() ? settings->SQLCreateType : settings->SQLCreateDomain);
    }
    // Without a statement for the target the stored element stands in.
    return text.isEmpty() ? object->WriteElement() : text;
}

// Lowers errors to information while AlterTable tries a data type change, and passes other levels
// on as they are.
void TDBRestructure::Log(quint8 level, const TBRNLogObject* object, const QString& text)
{
    TBRNLogger::Log(level == TBRNLogger::Error && m_alterErrorsAsInfo ? quint8(TBRNLogger::Info) : level, object, text);
}
