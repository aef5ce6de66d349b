#include "drivers/postgresql/PostgreSQLRestructure.h"

#include "dbms/DBConnection.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

void TPostgreSQLRestructure::PrepareSequenceForCreate(TBRNSequence* sequence)
{
    if (!sequence)
        return;
    if (sequence->Increment >= 0) {
        if (sequence->Min.trimmed().isEmpty() && sequence->Seed < 1)
            sequence->Min = QString::number(sequence->Seed);
    } else if (sequence->Max.trimmed().isEmpty() && sequence->Seed > -1) {
        sequence->Max = QString::number(sequence->Seed);
    }
}

bool TPostgreSQLRestructure::CreateSequence(TBRNSequence* sequence)
{
    PrepareSequenceForCreate(sequence);
    return TDBRestructure::CreateSequence(sequence);
}

bool TPostgreSQLRestructure::AfterInsertData(TBRNEntity* table)
{
    // The target's own statement is often empty (false without an error);
    // a failure of it is logged all the same.
    TDBRestructure::AfterInsertData(table);
    bool ok = true;
    for (const QString& statement : GetIdentityResetSQL(table))
        ok = EmitStatement(statement, table) && ok;
    return ok;
}

bool TPostgreSQLRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    return ColumnsNeedRecreation(newTable, oldTable);
}

bool TPostgreSQLRestructure::ColumnsNeedRecreation(const TBRNEntity* newTable, const TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    for (int i = 0; i < newTable->AttributeCount(); ++i)
        if (newTable->GetAttribute(i)->DiffMoved)
            return true;
    bool keptSeen = false;
    for (int i = newTable->AttributeCount() - 1; i >= 0; --i) {
        const bool kept = oldTable->FindAttributeByID(newTable->GetAttribute(i)->ID) != nullptr;
        if (kept)
            keptSeen = true;
        else if (keptSeen)
            return true;
    }
    return false;
}

QStringList TPostgreSQLRestructure::GetIdentityResetSQL(const TBRNEntity* table) const
{
    QStringList statements;
    if (!table || !Connection)
        return statements;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString open = settings ? settings->DELIMITERDMLBEGIN : QStringLiteral("\"");
    const QString close = settings ? settings->DELIMITERDMLEND : QStringLiteral("\"");
    const QString tableName = Connection->QuoteTableNameForDML(table->GetQualifiedName());
    for (int i = 0; i < table->AttributeCount(); ++i) {
        const TBRNAttribute* attribute = table->GetAttribute(i);
        if (!attribute->IsAutoNumber())
            continue;
        QString column = attribute->GetUnquotedName();
        const QString columnLiteral = Connection->QuoteCatalogValue(column);
        column.replace(close, close + close);
        const QString columnName = open + column + close;
        const int seed = attribute->DataType->Seed;
        statements << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                     "GREATEST(COALESCE(MAX(%3) + 1, %4), %4), false) FROM %5")
                          .arg(Connection->QuoteCatalogValue(tableName), columnLiteral, columnName,
                               QString::number(seed), tableName);
    }
    return statements;
}
