// The Chinook model as lines to compare: tables, columns (type,
// nullability), keys, relationships by their ends and pairs, and indexes by
// their columns; sorted.
#pragma once

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QStringList>

namespace chinookfix {

// Finds an attribute by ID in the entity's own list and gives its name in lower case, so lines
// from two dictionaries compare by name and not by ID. A null pointer, an object that is not a
// TBRNEntity and an ID that is not in the list all give "?", which then stands in the line instead
// of a name.
inline QString chinook_Column(TBRNNamedObject* entity, const QString& id)
{
    if (auto* e = dynamic_cast<TBRNEntity*>(entity))
        for (int i = 0; i < e->AttributeCount(); ++i)
            if (e->GetAttribute(i)->ID == id)
                return e->GetAttribute(i)->GetName().toLower();
    return QStringLiteral("?");
}

// Tables, columns (type, nullability), keys, relationships by their ends and
// pairs, and indexes by their columns.
inline QStringList chinook_Lines(const TBRNDataDictionary& dd)
{
    QStringList lines;
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* o : list) {
        auto* e = static_cast<TBRNEntity*>(o);
        // Names go to lower case and types to upper case, so a difference in letter case alone
        // never shows up as a difference between two models.
        const QString t = e->GetName().toLower();
        lines << QStringLiteral("table ") + t;
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            lines << QStringLiteral("column %1.%2 %3 %4")
                         .arg(t, a->GetName().toLower(), a->DataType->GetPhysicalText().toUpper(),
                              a->IsNotNull() ? QStringLiteral("not-null") : QStringLiteral("null"));
        }
        QStringList key;
        // The columns keep the order of the key: (a,b) and (b,a) give different lines, as the sort
        // at the end moves whole lines only.
        for (const QString& id : e->PrimaryKey->GetAttributeIDs())
            key << chinook_Column(e, id);
        lines << QStringLiteral("key %1 (%2)").arg(t, key.join(u','));
        for (int i = 0; i < e->Indexes.Count(); ++i) {
            TBRNIndex* index = e->GetIndex(i);
            // Other kinds of index give no line, so they cannot make two models differ.
            if (index->KeyKind != ikUserDefined)
                continue;
            QStringList columns;
            for (int c = 0; c < index->ColumnCount(); ++c)
                columns << chinook_Column(e, index->GetColumn(c)->AttributeID);
            lines << QStringLiteral("index %1.%2 (%3)").arg(t, index->GetName().toLower(), columns.join(u','));
        }
    }
    // The same list serves both calls; emptied first, it holds no entity that the unchecked cast
    // to TBRNRelationship below could meet.
    list.clear();
    dd.GetRelationships(list);
    for (TBRNNamedObject* o : list) {
        auto* r = static_cast<TBRNRelationship*>(o);
        QStringList pairs;
        // A pair reads parent column = child column, with each ID looked up in the entity at its
        // own end.
        for (int i = 0; i < r->PairCount(); ++i)
            pairs << chinook_Column(r->GetParentEntity(), r->GetPair(i)->KeyID) + QLatin1Char('=') +
                         chinook_Column(r->GetChildEntity(), r->GetPair(i)->ForeignKeyID);
        lines << QStringLiteral("relationship %1->%2 (%3)")
                     .arg(r->GetParentEntity()->GetName().toLower(), r->GetChildEntity()->GetName().toLower(),
                          pairs.join(u','));
    }
    // Makes the result independent of the order in which the dictionary hands out its objects.
    lines.sort();
    return lines;
}

} // namespace chinookfix
