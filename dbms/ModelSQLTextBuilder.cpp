/*
 * Builds create statements as text by filling the templates held in the settings of each object's
 * model. Every method first gets those settings, gives an empty string when the object is null or
 * has none, and then works with a filler of its own. CreateTableScript starts from the text of
 * CreateTableSQL and adds what has to follow it. The state they share is the GenerationState of
 * the objects: during a run it tells what is already written, so methods that must leave no trace
 * remember it before filling and put it back afterwards.
 */
#include "dbms/ModelSQLTextBuilder.h"

#include "dbms/BRNTemplateFiller.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"

#include <QList>

#include <algorithm>
#include <utility>

namespace {

const QString& sqltextb_CRLF()
{
    static const QString crlf = QStringLiteral("\r\n");
    return crlf;
}

// A group of statements: each after a line break, the whole after one more.
void sqltextb_AppendGroup(QString& result, const QString& group)
{
    // With "T" as result and the statements A and B in the group this gives "T", an empty line,
    // "A", "B". An empty group adds nothing, so no stray empty line appears.
    if (!group.isEmpty())
        result += sqltextb_CRLF() + group;
}

QList<TBRNNamedObject*> sqltextb_SortedByName(const TBRNNamedObjectsList& list, Qt::CaseSensitivity cs)
{
    // Sorts a copy: the list of the table keeps its order, which the restoring of index marks by
    // position relies on.
    QList<TBRNNamedObject*> sorted = list.Items();
    // Names that compare equal, such as "IX_A" and "ix_a" without case, stay in list order, so the
    // output is the same on each run.
    std::stable_sort(sorted.begin(), sorted.end(), [cs](const TBRNNamedObject* a, const TBRNNamedObject* b) {
        return QString::compare(a->GetName(), b->GetName(), cs) < 0;
    });
    return sorted;
}

} // namespace

QString TBRNModelSQLTextBuilder::CreateTableSQL(TBRNEntity* table, bool skipDisabled, bool withoutTriggers)
{
    TBRNDatabaseSettings* settings = table ? table->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();

    // Marks to set back afterwards, in the order of a fresh gathering.
    QList<quint8> constraintStates;
    TBRNConstraintsList sorted(false);
    for (TBRNNamedObject* object : table->GetAllConstraints()) {
        auto* constraint = static_cast<TBRNConstraint*>(object);
        constraintStates.append(constraint->GenerationState);
        sorted.Add(constraint);
    }
    // Only the separate list is sorted; constraintStates stays in gathering order, because the
    // marks are put back by position.
    TBRNEntity::SortConstraints(sorted);
    QList<quint8> indexStates;
    for (TBRNNamedObject* object : table->Indexes)
        indexStates.append(static_cast<TBRNIndex*>(object)->GenerationState);

    TBRNTemplateFiller filler;
    filler.SkipDisabled = skipDisabled;
    filler.DatabaseSettings = settings;
    // Has to come before the loops below: a constraint or index marked generated while the table
    // text is filled is skipped there and so not written twice.
    QString result = filler.FillTableTemplate(table, settings->SQLCreateTable);

    QString group;
    for (TBRNNamedObject* object : sorted) {
        auto* constraint = static_cast<TBRNConstraint*>(object);
        // Foreign keys are left to CreateTableScript. A constraint that was already marked
        // generated when the method was called is skipped as well.
        if (constraint->ConstraintType == ctForeignKey || constraint->GenerationState == gsGenerated)
            continue;
        const QString text = filler.FillConstraintTemplateOnce(constraint, constraint->GetAddConstraintTemplate());
        if (!text.isEmpty())
            group += sqltextb_CRLF() + text;
    }
    sqltextb_AppendGroup(result, group);

    group.clear();
    // Indexes sort without regard to case, triggers further down with it: "a" comes before "B"
    // here, but "B" before "a" there.
    for (TBRNNamedObject* object : sqltextb_SortedByName(table->Indexes, Qt::CaseInsensitive)) {
        auto* index = static_cast<TBRNIndex*>(object);
        if (index->GenerationState == gsGenerated)
            continue;
        const QString text = filler.FillIndexTemplateAndMark(index, settings->SQLCreateIndex);
        if (!text.isEmpty())
            group += sqltextb_CRLF() + text;
    }
    sqltextb_AppendGroup(result, group);

    if (!withoutTriggers) {
        group.clear();
        for (TBRNNamedObject* object : sqltextb_SortedByName(table->Triggers, Qt::CaseSensitive)) {
            auto* trigger = static_cast<TBRNTrigger*>(object);
            // No trigger marks were remembered, so one still marked generated from an earlier run
            // is left out.
            if (trigger->GenerationState == gsGenerated)
                continue;
            const QString text = filler.FillTriggerTemplate(trigger, settings->SQLCreateTrigger);
            if (!text.isEmpty())
                group += sqltextb_CRLF() + text;
        }
        sqltextb_AppendGroup(result, group);
    }

    // Filling may have added or dropped gathered constraints (relationships
    // changed meanwhile): only as many as were remembered are set back.
    const TBRNConstraintsList& again = table->GetAllConstraints();
    for (int i = 0; i < again.Count() && i < constraintStates.size(); ++i)
        static_cast<TBRNConstraint*>(again.GetObject(i))->GenerationState = constraintStates.at(i);
    for (int i = 0; i < table->Indexes.Count() && i < indexStates.size(); ++i)
        static_cast<TBRNIndex*>(table->Indexes.GetObject(i))->GenerationState = indexStates.at(i);
    return result;
}

QString TBRNModelSQLTextBuilder::CreateTableScript(TBRNEntity* table, bool skipDisabled,
                                                   const TBRNNamedObjectsList* objects)
{
    TBRNDatabaseSettings* settings = table ? table->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    // Runs to its end first, with the marks of constraints and indexes put back, before the second
    // filler starts.
    QString result = CreateTableSQL(table, skipDisabled, false);

    TBRNTemplateFiller filler;
    filler.SkipDisabled = skipDisabled;
    filler.DatabaseSettings = settings;

    TBRNObjectList foreignKeys;
    for (TBRNNamedObject* object : table->GetForeignKeyConstraintsOf(objects))
        if (object->Selected)
            foreignKeys.append(object);
    // The order of gathering depends on the relationships; sorting by ID makes the script
    // independent of it.
    SortByID(foreignKeys);
    QString group;
    // CreateTableSQL has already put its marks back, so a mark the filler sets on a foreign key
    // here remains after the call.
    for (TBRNNamedObject* object : foreignKeys) {
        const QString text =
            filler.FillConstraintTemplateOnce(static_cast<TBRNConstraint*>(object), settings->SQLAddFKConstraint);
        if (!text.isEmpty())
            group += sqltextb_CRLF() + text;
    }
    sqltextb_AppendGroup(result, group);

    // A comment gets its own statement only when the target has a template for it and the create
    // template has no placeholder for it; otherwise it would appear twice. These statements follow
    // on the next line, without the empty line that groups get.
    if (!settings->SQLAddTableComment.isEmpty() &&
        !settings->SQLCreateTable.contains(QLatin1String("%tablecomment%")) && !table->Comment.isEmpty())
        result += sqltextb_CRLF() + filler.FillTableTemplate(table, settings->SQLAddTableComment);
    if (!settings->SQLAddColumnComment.isEmpty() &&
        !settings->SQLCreateColumn.contains(QLatin1String("%columncomment%"))) {
        for (int i = 0; i < table->AttributeCount(); ++i) {
            TBRNAttribute* column = table->GetAttribute(i);
            if (!column->Comment.isEmpty())
                result += sqltextb_CRLF() + filler.FillColumnTemplate(column, settings->SQLAddColumnComment);
        }
    }
    return result;
}

QString TBRNModelSQLTextBuilder::ColumnDefinitionSQL(TBRNAttribute* column)
{
    TBRNDatabaseSettings* settings = column ? column->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    // The filler marks the column's constraints generated; their states are
    // put back. One not made is not marked.
    TBRNConstraint* constraints[] = {column->NotNullConIfMade(), column->DefaultConIfMade(),
                                     column->CheckConIfMade()};
    // The gsNone values are mere fillers: an entry is read back only where the constraint pointer
    // is set. A constraint first made during the filling is not in the array, so its mark is not
    // touched.
    quint8 states[3] = {gsNone, gsNone, gsNone};
    for (int i = 0; i < 3; ++i)
        if (constraints[i])
            states[i] = constraints[i]->GenerationState;
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    const QString result = filler.FillColumnTemplate(column, settings->SQLCreateColumn);
    for (int i = 0; i < 3; ++i)
        if (constraints[i])
            constraints[i]->GenerationState = states[i];
    return result;
}

QString TBRNModelSQLTextBuilder::ConstraintAddSQL(TBRNConstraint* constraint)
{
    TBRNDatabaseSettings* settings = constraint ? constraint->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    // The constraint supplies its own template, as in CreateTableSQL, while the foreign keys of
    // CreateTableScript take SQLAddFKConstraint. No mark is tested or put back here.
    return filler.FillConstraintTemplate(constraint, constraint->GetAddConstraintTemplate());
}

QString TBRNModelSQLTextBuilder::IndexCreateSQL(TBRNIndex* index)
{
    TBRNDatabaseSettings* settings = index ? index->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    // Without this, asking for the text of one index could leave it marked generated, and a later
    // CreateTableSQL would skip it.
    const quint8 state = index->GenerationState;
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    const QString result = filler.FillIndexTemplate(index, settings->SQLCreateIndex);
    index->GenerationState = state;
    return result;
}

QString TBRNModelSQLTextBuilder::DomainCreateSQL(TBRNDomain* domain)
{
    TBRNDatabaseSettings* settings = domain ? domain->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    return filler.FillDomainTemplate(domain, domain->IsCreateAsType() ? settings->SQLCreateType
                                                                      : settings->SQLCreateDomain);
}

QString TBRNModelSQLTextBuilder::SequenceCreateSQL(TBRNSequence* sequence)
{
    TBRNDatabaseSettings* settings = sequence ? sequence->GetDatabaseSettings() : nullptr;
    if (!settings)
        return QString();
    TBRNTemplateFiller filler;
    filler.DatabaseSettings = settings;
    return filler.FillSequenceTemplate(sequence, settings->SQLCreateSequence);
}
