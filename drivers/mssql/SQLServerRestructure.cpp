/*
 * Compares a changed SQL Server table with its old version to decide whether it has to be rebuilt
 * through a copy, and how identity columns take part in that copy. The comparisons go column by
 * column through one counterpart lookup, where a null result means that the column exists on one
 * side only. Renames are written as sp_rename calls built from the name in the old dictionary and
 * the name in the new one. Where an override has no special case to handle, it hands over to the
 * base class or simply reports success.
 */
#include "drivers/mssql/SQLServerRestructure.h"

#include "dbms/DBConnection.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

namespace {

bool mssqlrs_IsIdentity(const TBRNAttribute* column)
{
    // A null column counts as not being an identity, so callers can pass in a failed counterpart
    // lookup directly.
    const TBRNDataType* type = column ? column->GetDataType() : nullptr;
    return type && type->AutoNumber;
}

// An N'...' literal of the text, single quotes doubled.
QString mssqlrs_Literal(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("N'") + text + QLatin1Char('\'');
}

bool mssqlrs_TemplateOn(const QString& templ)
{
    const QString text = templ.trimmed();
    return !text.isEmpty() && !text.startsWith(QLatin1Char('*'));
}

TBRNAttribute* mssqlrs_Counterpart(const TBRNEntity* table, const TBRNAttribute* column)
{
    // The table must not be null. The cast gives null both when nothing matches and when the match
    // is not a column.
    return dynamic_cast<TBRNAttribute*>(table->Attributes.FindCounterpart(column));
}

} // namespace

std::unique_ptr<TDBRestructure> CreateSQLServerRestructure(TDBConnection* connection)
{
    return std::make_unique<TSQLServerRestructure>(connection);
}

bool TSQLServerRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (settings && settings->enableschemas && newTable->SchemaName != oldTable->SchemaName)
        return true;
    for (int i = 0; i < newTable->AttributeCount(); ++i)
        if (newTable->GetAttribute(i)->DiffMoved)
            return true;
    for (int i = 0; i < oldTable->AttributeCount(); ++i) {
        const TBRNAttribute* column = oldTable->GetAttribute(i);
        // A dropped identity column and one that became a plain column both end here, because the
        // missing counterpart is treated as not identity.
        if (mssqlrs_IsIdentity(column) && !mssqlrs_IsIdentity(mssqlrs_Counterpart(newTable, column)))
            return true;
    }
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        const TBRNAttribute* column = newTable->GetAttribute(i);
        if (mssqlrs_IsIdentity(column) && !mssqlrs_IsIdentity(mssqlrs_Counterpart(oldTable, column)))
            return true;
    }
    // Walking from the last column back finds a new column that stands before a kept one. With old
    // (A, B) and new (A, X, B), B sets keptSeen and X then gives true; with new (A, B, X), X comes
    // first and nothing is rebuilt.
    bool keptSeen = false;
    for (int i = newTable->AttributeCount() - 1; i >= 0; --i) {
        if (mssqlrs_Counterpart(oldTable, newTable->GetAttribute(i)))
            keptSeen = true;
        else if (keptSeen)
            return true;
    }
    return false;
}

bool TSQLServerRestructure::WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        const TBRNAttribute* column = newTable->GetAttribute(i);
        // An identity column that is new has no old values to copy, so the answer is false. A
        // table without identity columns passes the loop and gives true.
        if (mssqlrs_IsIdentity(column) && !mssqlrs_Counterpart(oldTable, column))
            return false;
    }
    return true;
}

bool TSQLServerRestructure::BeforeInsertData(TBRNEntity* table)
{
    if (!table || !table->HasAutonumberAttribute())
        return true;
    return TDBRestructure::BeforeInsertData(table);
}

bool TSQLServerRestructure::AfterInsertData(TBRNEntity* table)
{
    if (!table || !table->HasAutonumberAttribute())
        return true;
    return TDBRestructure::AfterInsertData(table);
}

bool TSQLServerRestructure::CopiesColumnData(const TBRNAttribute* column) const
{
    const TBRNDataType* type = column ? column->GetDataType() : nullptr;
    // A column whose type is unknown is copied like an ordinary one.
    if (!type)
        return true;
    const QString name = type->ListName.toUpper();
    return name != QLatin1String("TIMESTAMP") && name != QLatin1String("ROWVERSION")
        && name != QLatin1String("COMPUTEDFIELD");
}

bool TSQLServerRestructure::RenameTable(TBRNEntity* table)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    auto* old = table && OldDictionary ? dynamic_cast<TBRNEntity*>(OldDictionary->FindCounterpart(table)) : nullptr;
    if (!settings || !old || !mssqlrs_TemplateOn(settings->SQLRenameTable))
        return TDBRestructure::RenameTable(table);
    // The old name goes in quoted and qualified, the new one unquoted, because sp_rename takes its
    // second argument literally and quoting marks would become part of the name.
    return EmitStatement(QStringLiteral("EXEC sp_rename ") + mssqlrs_Literal(old->GetQuotedQualifiedName())
                             + QStringLiteral(", ") + mssqlrs_Literal(table->GetUnquotedName()) + settings->TERMINATOR,
                         table);
}

bool TSQLServerRestructure::RenameColumn(TBRNAttribute* column)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    TBRNEntity* table = column ? column->GetEntity() : nullptr;
    auto* oldTable = table && OldDictionary ? dynamic_cast<TBRNEntity*>(OldDictionary->FindCounterpart(table)) : nullptr;
    TBRNAttribute* old = oldTable ? mssqlrs_Counterpart(oldTable, column) : nullptr;
    if (!settings || !old || !mssqlrs_TemplateOn(settings->SQLRenameColumn))
        return TDBRestructure::RenameColumn(column);
    // The path joins the table's new name with the column's old one, so the statement fits a table
    // that has already been renamed.
    return EmitStatement(QStringLiteral("EXEC sp_rename ")
                             + mssqlrs_Literal(table->GetQuotedQualifiedName() + QLatin1Char('.') + old->GetQuotedName())
                             + QStringLiteral(", ") + mssqlrs_Literal(column->GetUnquotedName())
                             + QStringLiteral(", 'COLUMN'") + settings->TERMINATOR,
                         column);
}
