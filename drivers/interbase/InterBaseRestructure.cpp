#include "drivers/interbase/InterBaseRestructure.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/SplitSQLScript.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSequence.h"

bool TInterBaseRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    if (newTable->Name != oldTable->Name)
        return true;
    return TDBRestructure::RecreateTableNeeded(newTable, oldTable);
}

void TInterBaseRestructure::CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!newTable || !oldTable || !settings)
        return;
    // Under the same name the new table cannot stand beside the old one.
    if (newTable->Name == oldTable->Name) {
        TDBRestructure::CopyTableData(newTable, oldTable);
        return;
    }
    EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCreateTempTable), newTable);

    QStringList intoFields;
    QStringList selectFields;
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        TBRNAttribute* column = newTable->GetAttribute(i);
        auto* oldColumn = dynamic_cast<TBRNAttribute*>(oldTable->Attributes.FindCounterpart(column));
        if (!oldColumn)
            continue;
        intoFields.append(column->GetQuotedQualifiedName());
        selectFields.append(oldColumn->GetQuotedQualifiedName());
    }
    // One pass: a column name holding "%selectfields%" stays a name.
    EmitStatement(Filler->FillTableTemplate(newTable, settings->SQLCopyData,
                                            {{QStringLiteral("%intofields%"), intoFields.join(QLatin1Char(','))},
                                             {QStringLiteral("%selectfields%"), selectFields.join(QLatin1Char(','))}}),
                  newTable);

    TObjectList oldConstraints;
    TBRNConstraintsList& oldAll = oldTable->GetAllConstraints();
    for (int i = 0; i < oldAll.Count(); ++i)
        if (TBRNConstraint* constraint = oldAll.GetConstraint(i))
            oldConstraints.append(constraint);
    if (!oldConstraints.isEmpty())
        DropObjects(oldConstraints);
    TObjectList oldIndexes;
    for (int i = 0; i < oldTable->Indexes.Count(); ++i)
        oldIndexes.append(oldTable->GetIndex(i));
    if (!oldIndexes.isEmpty())
        DropObjects(oldIndexes);
    DropObject(oldTable);

    TBRNConstraintsList& newAll = newTable->GetAllConstraints();
    QList<TBRNConstraint*> added;
    for (int i = 0; i < newAll.Count(); ++i)
        if (TBRNConstraint* constraint = newAll.GetConstraint(i); constraint && constraint->ConstraintType != ctForeignKey)
            added.append(constraint);
    for (TBRNConstraint* constraint : std::as_const(added))
        AddObject(constraint);
    for (int i = 0; i < newTable->Indexes.Count(); ++i)
        AddObject(newTable->GetIndex(i));
    // The new table has none of the old one's comments: they are written
    // without comparing them with the database's.
    TBRNDataDictionary* const database = OldDictionary;
    OldDictionary = nullptr;
    try {
        AddObjectComments(newTable);
        for (int i = 0; i < newTable->AttributeCount(); ++i)
            AddObjectComments(newTable->GetAttribute(i));
    } catch (...) {
        OldDictionary = database;
        throw;
    }
    OldDictionary = database;
}

bool TInterBaseRestructure::CreateSequence(TBRNSequence* sequence)
{
    TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return false;
    const QString text = Filler->FillSequenceTemplate(sequence, settings->SQLCreateSequence);
    QList<QStringList> statements;
    SplitSQLScript(text, settings->sqldialect, settings->TERMINATOR, statements);
    if (statements.size() < 2)
        return EmitStatement(text, sequence);
    bool ok = true;
    for (const QStringList& lines : statements)
        ok = EmitStatement(lines.join(QStringLiteral("\r\n")) + settings->TERMINATOR, sequence) && ok;
    return ok;
}
