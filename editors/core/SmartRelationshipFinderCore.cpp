/*
 * Proposes relationships by comparing each table's primary key with the columns and indexes of the
 * other tables, then creates the ones ticked. FindCandidates caches the names, data type and key
 * facts of every attribute first, and AttributesMatch judges pairs from that cache alone. The raw
 * proposals are thinned twice, first of duplicates and then of tables already connected.
 * AddSelectedRelationships works on what is left, reading the Add flags set between the two calls.
 */
#include "editors/core/SmartRelationshipFinderCore.h"

#include "foundation/StringUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QPair>
#include <QSet>

TBRNEntity* TPotentialRelationship::ParentEntity() const
{
    return ParentAttributes.isEmpty() ? nullptr : ParentAttributes.first()->GetEntity();
}

TBRNEntity* TPotentialRelationship::ChildEntity() const
{
    return ChildAttributes.isEmpty() ? nullptr : ChildAttributes.first()->GetEntity();
}

namespace {
QString finder_Names(const QList<TBRNAttribute*>& list)
{
    QStringList names;
    for (const TBRNAttribute* a : list)
        names.append(a->GetName());
    return names.join(QStringLiteral(", "));
}
} // namespace

QString TPotentialRelationship::ParentAttributesText() const { return finder_Names(ParentAttributes); }
QString TPotentialRelationship::ChildAttributesText() const { return finder_Names(ChildAttributes); }

// The attribute must have been gathered by the last FindCandidates. An unknown one gets index 0
// from QHash::value and would be read as the first attribute.
const TSmartRelationshipSearch::TInfo& TSmartRelationshipSearch::info(const TBRNAttribute* a) const
{
    return m_info[size_t(m_index.value(a))];
}

bool TSmartRelationshipSearch::AttributesMatch(const TBRNAttribute* p, const TBRNAttribute* c) const
{
    const TInfo& pi = info(p);
    const TInfo& ci = info(c);
    // Only a column of the parent's key can be referenced. The next test compares key sizes by
    // count: a column in a two-column key can point to a one-column key, but not the other way
    // round.
    if (!pi.PrimaryKey)
        return false;
    // A key column of the candidate's table only where that key extends the parent's.
    if (ci.PrimaryKey && ci.KeyCount <= pi.KeyCount)
        return false;
    // Attributes without a data type carry an empty type name, so two of them count as equal here.
    if (pi.TypeName != ci.TypeName)
        return false;
    const QString& n1 = pi.Name;
    const QString& n2 = ci.Name;
    const QString& t = pi.EntityName;
    if (n2 == QLatin1String("NAME") || n2 == QLatin1String("DESCRIPTION") || n2 == QLatin1String("DESC"))
        return false;
    // These words rule a column out wherever they occur in its name, even when a name rule below
    // would accept it: UPDATED falls to DATE.
    static const char* const excluded[] = {"DATE", "ADDED", "CITY", "STATE", "STREET", "ADDRESS"};
    for (const char* word : excluded)
        if (n2.contains(QLatin1String(word)))
            return false;
    // The length limits keep short names from matching by chance: ID in both tables is no hit.
    // With key ID, table CUSTOMER accepts CUSTOMERID because the table name is long enough to be
    // searched anywhere; USER accepts USERID only as prefix plus key name; USERS gets there after
    // dropping its final S.
    bool match = false;
    if (n1.size() >= 4 && n1 == n2)
        match = true;
    else if (t.size() >= 6 && n2.contains(t))
        match = true;
    else if (n1.size() >= 6 && (n2.startsWith(n1) || n2.endsWith(n1)))
        match = true;
    else if (!t.isEmpty() && n2.startsWith(t) && n2.endsWith(n1))
        match = true;
    else if (t.endsWith(QLatin1Char('S')) && t.size() > 1 && n2.startsWith(t.left(t.size() - 1)) && n2.endsWith(n1))
        match = true;
    else if (n2.size() > 6 && n1.size() > 6 && StringSimilarity(n1, n2) >= 80)
        match = true;
    // A column that already is a foreign key into its table is taken.
    return match && !ci.ForeignKey;
}

// Compares strictly by position, so an index with the right columns in another order than the key
// is refused. An empty key never matches.
bool TSmartRelationshipSearch::listsMatch(const QList<TBRNAttribute*>& parents,
                                          const QList<TBRNAttribute*>& candidates) const
{
    if (parents.isEmpty() || parents.size() != candidates.size())
        return false;
    for (int i = 0; i < parents.size(); ++i)
        if (!AttributesMatch(parents[i], candidates[i]))
            return false;
    return true;
}

void TSmartRelationshipSearch::FindCandidates()
{
    // Cleared before the dictionary is tested, so a search without one ends with no proposals
    // instead of the previous ones.
    Proposals.clear();
    m_info.clear();
    m_index.clear();
    if (!DataDictionary)
        return;
    QList<TBRNNamedObject*> objects;
    DataDictionary->GetEntities(objects);
    QList<TBRNEntity*> entities;
    QList<QList<TBRNAttribute*>> keys;
    for (TBRNNamedObject* o : objects) {
        auto* e = dynamic_cast<TBRNEntity*>(o);
        if (!e)
            continue;
        entities.append(e);
        QList<TBRNNamedObject*> keyObjects;
        e->GetPrimaryKeyAttributes(keyObjects);
        QList<TBRNAttribute*> key;
        for (TBRNNamedObject* k : keyObjects)
            if (auto* a = dynamic_cast<TBRNAttribute*>(k))
                key.append(a);
        // Appended even when empty, because keys and entities are read with the same index below.
        keys.append(key);
        const QString entityName = e->GetName().toUpper();
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            TInfo in;
            in.Name = a->GetName().toUpper();
            in.EntityName = entityName;
            in.TypeName = a->GetDataType() ? a->GetDataType()->ListName : QString();
            in.KeyCount = int(key.size());
            in.PrimaryKey = key.contains(a);
            in.ForeignKey = a->IsForeignKey();
            // The current size is the slot the push_back below fills, so the index has to be taken
            // first.
            m_index.insert(a, int(m_info.size()));
            m_info.push_back(std::move(in));
        }
    }

    // Starts only after every table is cached, since a child may stand later in the list than its
    // parent. Each ordered pair of different tables is tried; a table is never proposed as its own
    // parent.
    for (int pi = 0; pi < entities.size(); ++pi) {
        const QList<TBRNAttribute*>& key = keys[pi];
        if (key.isEmpty())
            continue;
        for (int ci = 0; ci < entities.size(); ++ci) {
            if (ci == pi)
                continue;
            TBRNEntity* child = entities[ci];
            QList<TBRNAttribute*> found;
            // Takes the first matching child column for each key column and stops at the first key
            // column without one, which leaves found too short.
            for (TBRNAttribute* p : key) {
                TBRNAttribute* hit = nullptr;
                for (int i = 0; i < child->AttributeCount() && !hit; ++i)
                    if (AttributesMatch(p, child->GetAttribute(i)))
                        hit = child->GetAttribute(i);
                if (!hit)
                    break;
                // Two key columns hitting the same child column add it once: found then holds 1
                // against a key of 2, and no proposal is made.
                if (!found.contains(hit))
                    found.append(hit);
            }
            if (found.size() == key.size()) {
                auto proposal = std::make_unique<TPotentialRelationship>();
                proposal->ParentAttributes = key;
                proposal->ChildAttributes = found;
                Proposals.push_back(std::move(proposal));
            }
            // Indexes are tried even when the column scan succeeded, as an index may name other
            // columns than the first hits. One pair of tables can thus yield several proposals.
            for (int x = 0; x < child->Indexes.Count(); ++x) {
                TBRNIndex* index = child->GetIndex(x);
                // An expression column has no attribute: such an index is no candidate.
                if (!index || index->ColumnCount() == 0 || index->HasExpressionColumn())
                    continue;
                QList<TBRNAttribute*> columns;
                index->GetAttributes(columns);
                // A missing or null column would spoil the pairing with the key by position.
                if (columns.size() != index->ColumnCount() || columns.contains(nullptr))
                    continue;
                if (listsMatch(key, columns)) {
                    auto proposal = std::make_unique<TPotentialRelationship>();
                    proposal->ParentAttributes = key;
                    proposal->ChildAttributes = columns;
                    Proposals.push_back(std::move(proposal));
                }
            }
        }
    }

    // Of each group of equal proposals the one found last stays.
    {
        // Insert overwrites, so the map ends with the highest position for each key. If the column
        // scan and an index both propose CUSTOMERID at positions 0 and 1, the map holds 1 and the
        // index's proposal survives.
        QHash<QString, int> last;
        std::vector<QString> keysOf;
        for (size_t i = 0; i < Proposals.size(); ++i) {
            const TPotentialRelationship& p = *Proposals[i];
            QString k = QString::number(quintptr(p.ParentEntity())) + QLatin1Char('|') +
                        QString::number(quintptr(p.ChildEntity())) + QLatin1Char('|') + p.ParentAttributesText() +
                        QLatin1Char('|') + p.ChildAttributesText();
            last.insert(k, int(i));
            keysOf.push_back(std::move(k));
        }
        std::vector<std::unique_ptr<TPotentialRelationship>> kept;
        // Compares through keysOf because proposals already moved to kept are null in the old
        // list.
        for (size_t i = 0; i < Proposals.size(); ++i)
            if (last.value(keysOf[i]) == int(i))
                kept.push_back(std::move(Proposals[i]));
        Proposals = std::move(kept);
    }

    // Tables already connected get no proposal, in either direction.
    QList<TBRNNamedObject*> relationships;
    DataDictionary->GetRelationships(relationships);
    QSet<QPair<const void*, const void*>> connected;
    for (TBRNNamedObject* r : relationships) {
        QString parentID, childID;
        if (!r->GetConnectionEnds(parentID, childID))
            continue;
        connected.insert({DataDictionary->FindByID(parentID), DataDictionary->FindByID(childID)});
    }
    // One connection between two tables removes all their proposals, whichever columns it uses.
    std::erase_if(Proposals, [&](const std::unique_ptr<TPotentialRelationship>& p) {
        const void* a = p->ParentEntity();
        const void* b = p->ChildEntity();
        return connected.contains({a, b}) || connected.contains({b, a});
    });
}

// Leaves Proposals and the Add flags as they are, so a second call without a new search adds the
// same relationships again.
QList<TBRNNamedObject*> TSmartRelationshipSearch::AddSelectedRelationships(const QString& relationshipTemplate,
                                                                           const QString& foreignKeyTemplate)
{
    QList<TBRNNamedObject*> added;
    if (!DataDictionary)
        return added;
    for (const auto& p : Proposals) {
        if (!p->Add || !p->ParentEntity() || !p->ChildEntity())
            continue;
        auto* r = dynamic_cast<TBRNRelationship*>(DataDictionary->AddNew(ClassOf<TBRNRelationship>()));
        if (!r)
            continue;
        r->SetParentObjectID(p->ParentEntity()->ID);
        r->SetChildObjectID(p->ChildEntity()->ID);
        r->SetNameTemplate(relationshipTemplate);
        if (r->ForeignKeyConstraint)
            r->ForeignKeyConstraint->SetNameTemplate(foreignKeyTemplate);
        // Pairs parent and child columns by position, the order in which FindCandidates matched
        // them.
        for (int i = 0; i < p->ParentAttributes.size() && i < p->ChildAttributes.size(); ++i)
            r->AddPair(p->ParentAttributes[i]->ID, p->ChildAttributes[i]->ID);
        added.append(r);
    }
    return added;
}
