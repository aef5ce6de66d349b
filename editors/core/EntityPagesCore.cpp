/*
 * Carries out the row commands on a table's columns, its indexes and attribute ID lists. Deleting
 * a packaged column takes three steps: find the columns that go along, word the question, then
 * delete them. A null table gives an empty result or no change.
 */
#include "editors/core/EntityPagesCore.h"

#include "model/zAttribute.h"
#include "model/zAttributeIDs.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include <algorithm>

TBRNAttribute* InsertAttributeAt(TBRNEntity* entity, int focusedRow)
{
    if (!entity)
        return nullptr;
    auto* attribute = static_cast<TBRNAttribute*>(entity->AddChild(ClassOf<TBRNAttribute>(), true));
    // The new column arrives at the end, so its index is the last one. With four columns and row 1
    // focused, it is added at 4 and moved to 1. A row outside the older columns leaves it at the
    // end.
    const int last = entity->Attributes.Count() - 1;
    if (attribute && focusedRow >= 0 && focusedRow < last)
        entity->Attributes.Move(last, focusedRow);
    return attribute;
}

QList<TBRNAttribute*> PackageColumnsToDelete(const TBRNEntity* entity, const TBRNAttribute* attribute)
{
    QList<TBRNAttribute*> columns;
    if (!entity || !attribute || attribute->PackageName.isEmpty())
        return columns;
    entity->GetPackageAttributes(attribute->PackageName, columns);
    // A package with a single column in this table needs no question, so the list is emptied.
    if (columns.size() <= 1)
        columns.clear();
    return columns;
}

QString PackageDeleteQuestion(const QList<TBRNAttribute*>& columns)
{
    QStringList names;
    for (const TBRNAttribute* a : columns)
        names << a->GetName();
    return QStringLiteral("Attribute is part of a package. When you delete this attribute, the following attributes "
                          "will deleted: %1.\r\n\r\n Delete attributes?")
        .arg(names.join(QStringLiteral(", ")));
}

void DeleteAttributes(TBRNEntity* entity, const QList<TBRNAttribute*>& columns)
{
    if (!entity)
        return;
    // The membership test skips a column that has already left the table, for instance one listed
    // twice.
    for (auto it = columns.crbegin(); it != columns.crend(); ++it)
        if (entity->Attributes.Contains(*it))
            entity->Attributes.Delete(*it);
}

QStringList IndexColumnChoices(const TBRNEntity* entity, const TBRNIndex* index)
{
    QStringList names;
    if (!entity)
        return names;
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
        const TBRNNamedObject* a = entity->Attributes.GetObject(i);
        // Without an index, all columns are offered.
        if (!index || index->IndexOfAttribute(a->ID) < 0)
            names << a->GetName();
    }
    return names;
}

TBRNIndexColumn* AddIndexColumns(const TBRNEntity* entity, TBRNIndex* index, const QStringList& names)
{
    TBRNIndexColumn* last = nullptr;
    if (!entity || !index)
        return last;
    for (const QString& name : names) {
        const TBRNAttribute* a = entity->FindAttributeByName(name);
        // The test runs again for each name, so a name given twice adds one column.
        if (a && index->IndexOfAttribute(a->ID) < 0)
            last = index->AddColumn(a);
    }
    return last;
}

QStringList DualListMoveOrder(const QStringList& items, const QList<int>& selectedRows)
{
    QList<int> rows = selectedRows;
    // The selection may come unsorted and with repeats: rows 3, 1, 1 of A, B, C, D give D, B.
    // Positions outside the list are ignored.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList order;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it >= 0 && *it < items.size())
            order << items[*it];
    return order;
}

void MoveAttributeID(const TBRNEntity* entity, TBRNAttributeIDs& ids, const QString& name, bool toRight)
{
    // An unknown name, or a missing table, leaves the ID list as it is.
    const TBRNAttribute* a = entity ? entity->FindAttributeByName(name) : nullptr;
    if (!a)
        return;
    if (toRight)
        ids.AddAttribute(a);
    else
        ids.RemoveAttribute(a);
}
