// The query base's DML builders and column helpers for model tables and columns.
#include "dbms/DBQuery.h"

#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

TDBColumnRef TDBQuery::ColumnRef(const TBRNAttribute* attribute)
{
    // A null attribute gives a reference with two empty texts, so GetLobFieldType and
    // GetParamPlaceholder can pass their argument on untested.
    if (!attribute)
        return TDBColumnRef{};
    const TBRNDataType* type = attribute->GetDataType();
    // A column without a data type keeps its name and gets an empty type name.
    return TDBColumnRef{attribute->GetDMLQuotedQualifiedName(), type ? type->ListName : QString()};
}

QString TDBQuery::GetColumnParamName(const TBRNAttribute* attribute)
{
    // Starts from the attribute's unquoted name, so no quote characters have to be removed before
    // encoding.
    return attribute ? EncodeParamName(attribute->GetUnquotedName()) : QString();
}

TDBFieldType TDBQuery::GetLobFieldType(const TBRNAttribute* attribute)
{
    return GetLobFieldType(ColumnRef(attribute));
}

QString TDBQuery::GetParamPlaceholder(const TBRNAttribute* attribute)
{
    return GetParamPlaceholder(ColumnRef(attribute));
}

namespace {

// Keeps the order of the list and leaves out null entries: A, null, B gives two references.
std::vector<TDBColumnRef> dbq_ColumnRefs(const QList<TBRNAttribute*>& attributes)
{
    std::vector<TDBColumnRef> refs;
    for (const TBRNAttribute* a : attributes)
        if (a)
            refs.push_back(TDBQuery::ColumnRef(a));
    return refs;
}

// Takes the names from ColumnRef, as dbq_ColumnRefs does, because the column forms find null keys
// by comparing these names.
QStringList dbq_ColumnNames(const QList<TBRNAttribute*>& attributes)
{
    QStringList names;
    for (const TBRNAttribute* a : attributes)
        if (a)
            names << TDBQuery::ColumnRef(a).Name;
    return names;
}

} // namespace

QString TDBQuery::BuildInsertSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& columns)
{
    return BuildInsertSQL(table ? table->GetDMLQuotedQualifiedName() : QString(), dbq_ColumnRefs(columns));
}

QString TDBQuery::BuildUpdateSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& setColumns,
                                 const QList<TBRNAttribute*>& keyColumns, const QList<TBRNAttribute*>& nullKeyColumns)
{
    return BuildUpdateSQL(table ? table->GetDMLQuotedQualifiedName() : QString(), dbq_ColumnRefs(setColumns),
                          dbq_ColumnRefs(keyColumns), dbq_ColumnNames(nullKeyColumns));
}

QString TDBQuery::BuildDeleteSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& keyColumns,
                                 const QList<TBRNAttribute*>& nullKeyColumns)
{
    // Without a table the column form still runs, with everything empty, so a driver's override
    // decides the result here too.
    if (!table)
        return BuildDeleteSQL(QString(), std::vector<TDBColumnRef>{}, QStringList{}, QStringList{});
    QList<TBRNAttribute*> tableColumns;
    for (TBRNNamedObject* object : table->Attributes)
        if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
            tableColumns << attribute;
    // Key membership by object, not by name.
    QList<TBRNAttribute*> keys;
    // Walking the table's columns gives the keys in table order and drops columns of other tables:
    // for a table A, B, C the keys C, A become A, C.
    for (TBRNAttribute* a : tableColumns)
        if (keyColumns.contains(a))
            keys << a;
    return BuildDeleteSQL(table->GetDMLQuotedQualifiedName(), dbq_ColumnRefs(tableColumns), dbq_ColumnNames(keys),
                          dbq_ColumnNames(nullKeyColumns));
}

