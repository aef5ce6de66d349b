// Finding, deleting and rebuilding the indexes that serve the keys of a table.
#include "model/DataDictionaryHelpers.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

namespace {

// Empty lists never match: otherwise an index without columns would count as serving a table that
// has no primary key. The order counts as well, so an index over (B, A) does not match the key (A,
// B).
bool keyidx_Matches(const QStringList& a, const QStringList& b)
{
    return !a.isEmpty() && !b.isEmpty() && a == b;
}

QStringList keyidx_IDs(const TBRNIndex* index)
{
    QStringList ids;
    index->GetAttributeIDs(ids);
    return ids;
}

QStringList keyidx_PrimaryKey(const TBRNEntity* entity)
{
    return entity->PrimaryKey->GetAttributeIDs();
}

// The comparison is exact and case-sensitive; AddAlternateKeyIndex writes the same upper-case
// text.
bool keyidx_IsUnique(const TBRNIndex* index)
{
    return index->IndexType == QLatin1String("UNIQUE");
}

bool keyidx_OnPrimaryKey(const TBRNEntity* entity, const TBRNIndex* index)
{
    return keyidx_Matches(keyidx_IDs(index), keyidx_PrimaryKey(entity));
}

// Null and an index already listed are skipped, so several queries can append to one list and an
// index found twice still counts once. The counters in keyidx_NameAndCount depend on that.
void keyidx_Add(TBRNIndexList& result, TBRNIndex* index)
{
    if (index && !result.contains(index))
        result.append(index);
}

// Goes by the KeyKind mark alone, so it also finds an index whose columns no longer equal the key
// it was made for.
void keyidx_OfKind(const TBRNEntity* entity, int kind, TBRNIndexList& result)
{
    for (int i = 0; i < entity->Indexes.Count(); ++i)
        if (entity->GetIndex(i)->KeyKind == kind)
            keyidx_Add(result, entity->GetIndex(i));
}

const TBRNNamedObject* keyidx_Relationship(const TBRNConstraint* constraint)
{
    return constraint ? constraint->GetOwnerRelationship() : nullptr;
}

// The relationships of the table's list in which the table is the parent.
QList<TBRNRelationship*> keyidx_ParentRelationships(const TBRNEntity* entity)
{
    QList<TBRNRelationship*> result;
    // A table that is in no list of named objects has no relationships to search and gives an
    // empty result.
    const auto* owner = dynamic_cast<const TBRNNamedObjectsList*>(entity->Owner);
    if (!owner)
        return result;
    for (TBRNNamedObject* object : *owner)
        if (auto* relationship = dynamic_cast<TBRNRelationship*>(object);
            relationship && relationship->GetParentEntity() == entity)
            result.append(relationship);
    return result;
}

bool keyidx_NamesObjectOfOwner(const TBRNEntity* entity, const QString& id)
{
    const auto* owner = dynamic_cast<const TBRNNamedObjectsList*>(entity->Owner);
    return owner && owner->FindByID(id);
}

// Goes from the last to the first and checks each index against the table again, so one that has
// already left is neither deleted nor counted. After the call the callers use only the size of the
// list, not its entries.
int keyidx_DeleteList(TBRNEntity* entity, const TBRNIndexList& list)
{
    int count = 0;
    for (int i = list.size() - 1; i >= 0; --i) {
        if (!entity->Indexes.Contains(list.at(i)))
            continue;
        entity->Indexes.Delete(list.at(i));
        ++count;
    }
    return count;
}

// Holds copies of what a rebuilt index takes over from the one it replaces. They must be taken
// before the old index is deleted.
struct keyidx_Remembered {
    bool found = false;
    QString nameTemplate;
    QString clustering;
    QString options;
};

// Only the first index of the list counts. The queries append matches by columns before matches by
// KeyKind, so an index that really covers the key is preferred as the source of the name.
keyidx_Remembered keyidx_Remember(const TBRNIndexList& list)
{
    keyidx_Remembered r;
    if (list.isEmpty())
        return r;
    r.found = true;
    r.nameTemplate = list.first()->NameTemplate;
    r.clustering = list.first()->Clustering;
    r.options = list.first()->IndexOptions;
    return r;
}

// However many old indexes there were, one of them counts as updated and the rest as deleted:
// three old ones add 2 to deleted and 1 to updated, one old one adds only 1 to updated. With none,
// a new index adds 1 to added.
void keyidx_NameAndCount(TBRNIndex* created, const keyidx_Remembered& old, int oldCount, const QString& nameTemplate,
                         bool keepNames, int& added, int& deleted, int& updated)
{
    if (created) {
        // Clustering and options go together with the name: they are taken over only when names
        // are kept and the old index had a name template.
        if (keepNames && old.found && !old.nameTemplate.isEmpty()) {
            created->SetNameTemplate(old.nameTemplate);
            created->Clustering = old.clustering;
            created->IndexOptions = old.options;
        } else {
            created->SetNameTemplate(nameTemplate);
        }
    }
    if (oldCount > 0) {
        deleted += oldCount - 1;
        updated += 1;
    } else if (created) {
        added += 1;
    }
}

// Deletes indexes of the kind whose relationship ID no longer names an object in the table's list.
// An index without a relationship ID stays. The loop runs backwards because a deletion moves the
// later positions.
int keyidx_DeleteStale(TBRNEntity* entity, int kind)
{
    int count = 0;
    for (int i = entity->Indexes.Count() - 1; i >= 0; --i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (index->KeyKind == kind && !index->RelationshipID.isEmpty()
            && !keyidx_NamesObjectOfOwner(entity, index->RelationshipID)) {
            entity->Indexes.Delete(index);
            ++count;
        }
    }
    return count;
}

} // namespace

// Gives the parent column IDs in the order of the pairs, leaving out pairs whose parent column is
// not found. Null or an object that is no relationship gives an empty list, which keyidx_Matches
// matches with nothing.
QStringList GetRelationshipParentKey(const TBRNNamedObject* relationship)
{
    QStringList key;
    const auto* rel = dynamic_cast<const TBRNRelationship*>(relationship);
    if (!rel)
        return key;
    for (int i = 0; i < rel->PairCount(); ++i)
        if (rel->GetParentAttribute(rel->GetPair(i)->KeyID))
            key.append(rel->GetPair(i)->KeyID);
    return key;
}

// Finds unique indexes by their columns, whatever their KeyKind. Like the other queries it appends
// to the result without clearing it.
void GetPrimaryKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity || keyidx_PrimaryKey(entity).isEmpty())
        return;
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (keyidx_IsUnique(index) && keyidx_OnPrimaryKey(entity, index))
            keyidx_Add(result, index);
    }
}

// Matches by columns come first, then those only marked as primary key indexes, such as one left
// over from an earlier key.
void GetAllPrimaryKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity)
        return;
    GetPrimaryKeyIndexes(entity, result);
    keyidx_OfKind(entity, ikPrimaryKey, result);
}

// Unique indexes and indexes on the primary key are left to the other queries. A child table whose
// primary key is exactly its foreign key therefore gets no index from here.
void GetForeignKeyIndexesOfConstraint(TBRNEntity* entity, const TBRNConstraint* constraint, TBRNIndexList& result)
{
    if (!entity || !constraint)
        return;
    const QStringList columns = constraint->GetAttributeIDs();
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (!keyidx_IsUnique(index) && !keyidx_OnPrimaryKey(entity, index) && keyidx_Matches(keyidx_IDs(index), columns))
            keyidx_Add(result, index);
    }
}

void GetForeignKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity)
        return;
    const TBRNConstraintsList& constraints = entity->GetForeignKeyConstraints();
    // The loop runs over a copy of the items, so it does not depend on the list the table hands
    // out by reference.
    const QList<TBRNNamedObject*> copy = constraints.Items();
    for (TBRNNamedObject* constraint : copy)
        GetForeignKeyIndexesOfConstraint(entity, static_cast<TBRNConstraint*>(constraint), result);
}

void GetAllForeignKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity)
        return;
    GetForeignKeyIndexes(entity, result);
    keyidx_OfKind(entity, ikForeignKey, result);
}

// Besides the matches by columns it takes indexes marked for this very relationship. That is how
// the update finds the old index after the key's columns have changed.
void GetAllForeignKeyIndexesOfConstraint(TBRNEntity* entity, const TBRNConstraint* constraint, TBRNIndexList& result)
{
    if (!entity || !constraint)
        return;
    GetForeignKeyIndexesOfConstraint(entity, constraint, result);
    const TBRNNamedObject* relationship = keyidx_Relationship(constraint);
    if (!relationship)
        return;
    for (int i = 0; i < entity->Indexes.Count(); ++i)
        if (entity->GetIndex(i)->KeyKind == ikForeignKey && entity->GetIndex(i)->RelationshipID == relationship->ID)
            keyidx_Add(result, entity->GetIndex(i));
}

// Here the table is the parent of the relationship. A null constraint gives an empty parent key,
// and so no index.
void GetAlternateKeyIndexesOfRelationship(TBRNEntity* entity, const TBRNConstraint* constraint, TBRNIndexList& result)
{
    if (!entity)
        return;
    const QStringList parentKey = GetRelationshipParentKey(keyidx_Relationship(constraint));
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (keyidx_IsUnique(index) && !keyidx_OnPrimaryKey(entity, index) && keyidx_Matches(keyidx_IDs(index), parentKey))
            keyidx_Add(result, index);
    }
}

void GetAllAlternateKeyIndexesOfRelationship(TBRNEntity* entity, const TBRNConstraint* constraint,
                                             TBRNIndexList& result)
{
    if (!entity)
        return;
    GetAlternateKeyIndexesOfRelationship(entity, constraint, result);
    const TBRNNamedObject* relationship = keyidx_Relationship(constraint);
    if (!relationship)
        return;
    for (int i = 0; i < entity->Indexes.Count(); ++i)
        if (entity->GetIndex(i)->KeyKind == ikAlternateKey && entity->GetIndex(i)->RelationshipID == relationship->ID)
            keyidx_Add(result, entity->GetIndex(i));
}

void GetAlternateKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity)
        return;
    for (TBRNRelationship* relationship : keyidx_ParentRelationships(entity))
        GetAlternateKeyIndexesOfRelationship(entity, relationship->ForeignKeyConstraint.get(), result);
    // Adds each remaining unique index off the primary key, so a unique index on an e-mail column
    // that no relationship uses also counts as an alternate key index.
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (keyidx_IsUnique(index) && !keyidx_OnPrimaryKey(entity, index))
            keyidx_Add(result, index);
    }
}

void GetAllAlternateKeyIndexes(TBRNEntity* entity, TBRNIndexList& result)
{
    if (!entity)
        return;
    GetAlternateKeyIndexes(entity, result);
    keyidx_OfKind(entity, ikAlternateKey, result);
}

int DeletePrimaryKeyIndexes(TBRNEntity* entity)
{
    TBRNIndexList list;
    GetAllPrimaryKeyIndexes(entity, list);
    return entity ? keyidx_DeleteList(entity, list) : 0;
}

int DeleteForeignKeyIndexes(TBRNEntity* entity)
{
    if (!entity)
        return 0;
    TBRNIndexList list;
    keyidx_OfKind(entity, ikForeignKey, list);
    int count = keyidx_DeleteList(entity, list);
    // The list still holds the indexes just deleted and must be emptied before it is used again.
    // The second query sees only what is left, so the two counts do not overlap.
    list.clear();
    GetForeignKeyIndexes(entity, list);
    return count + keyidx_DeleteList(entity, list);
}

int DeleteAlternateKeyIndexes(TBRNEntity* entity)
{
    if (!entity)
        return 0;
    TBRNIndexList list;
    keyidx_OfKind(entity, ikAlternateKey, list);
    int count = keyidx_DeleteList(entity, list);
    list.clear();
    // The indexes GetAlternateKeyIndexes gives: those of the relationships
    // come first there but are unique indexes off the primary key as well, so
    // the table's own indexes are all that is looked at (no pass over every
    // relationship of the model for each table).
    const QStringList primaryKey = keyidx_PrimaryKey(entity);
    for (int i = 0; i < entity->Indexes.Count(); ++i) {
        TBRNIndex* index = entity->GetIndex(i);
        if (keyidx_IsUnique(index) && !keyidx_Matches(keyidx_IDs(index), primaryKey))
            keyidx_Add(list, index);
    }
    return count + keyidx_DeleteList(entity, list);
}

int DeleteAllKeyIndexes(TBRNEntity* entity)
{
    if (!entity)
        return 0;
    TBRNIndexList list;
    keyidx_OfKind(entity, ikAlternateKey, list);
    keyidx_OfKind(entity, ikPrimaryKey, list);
    keyidx_OfKind(entity, ikForeignKey, list);
    GetAlternateKeyIndexes(entity, list);
    GetForeignKeyIndexes(entity, list);
    GetPrimaryKeyIndexes(entity, list);
    // The IDs are gathered before anything is deleted, and each round looks its index up afresh in
    // the table. No entry of the list is touched once deleting has begun.
    QStringList ids;
    for (const TBRNIndex* index : std::as_const(list))
        if (!ids.contains(index->ID))
            ids.append(index->ID);
    for (int i = ids.size() - 1; i >= 0; --i)
        for (int j = entity->Indexes.Count() - 1; j >= 0; --j)
            if (entity->GetIndex(j)->ID == ids.at(i)) {
                entity->Indexes.Delete(entity->GetIndex(j));
                break;
            }
    return 0;
}

void UpdatePrimaryKeyIndex(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate, bool keepNames,
                           int& updated)
{
    if (!entity)
        return;
    // Without a primary key the indexes marked for it go here and count as deleted. The query
    // below then finds none, so they are not counted again as updated.
    if (keyidx_PrimaryKey(entity).isEmpty()) {
        TBRNIndexList stale;
        keyidx_OfKind(entity, ikPrimaryKey, stale);
        deleted += keyidx_DeleteList(entity, stale);
    }
    TBRNIndexList old;
    GetAllPrimaryKeyIndexes(entity, old);
    // The name and options are read from the old index, so this has to stand before the deletion.
    const keyidx_Remembered remembered = keyidx_Remember(old);
    keyidx_DeleteList(entity, old);
    TBRNIndex* created = entity->AddPrimaryKeyIndex();
    keyidx_NameAndCount(created, remembered, int(old.size()), nameTemplate, keepNames, added, deleted, updated);
}

void UpdateForeignKeyIndexes(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate,
                             bool keepNames, int& updated)
{
    if (!entity)
        return;
    deleted += keyidx_DeleteStale(entity, ikForeignKey);
    // Taken as a copy, because the loop deletes and adds indexes of the table while it runs
    // through the constraints.
    const QList<TBRNNamedObject*> constraints = entity->GetForeignKeyConstraints().Items();
    for (TBRNNamedObject* object : constraints) {
        auto* constraint = static_cast<TBRNConstraint*>(object);
        TBRNIndexList old;
        GetAllForeignKeyIndexesOfConstraint(entity, constraint, old);
        const keyidx_Remembered remembered = keyidx_Remember(old);
        keyidx_DeleteList(entity, old);
        TBRNIndex* created = entity->AddForeignKeyIndex(constraint);
        keyidx_NameAndCount(created, remembered, int(old.size()), nameTemplate, keepNames, added, deleted, updated);
    }
}

void UpdateAlternateKeyIndexes(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate,
                               bool keepNames, int& updated)
{
    if (!entity)
        return;
    deleted += keyidx_DeleteStale(entity, ikAlternateKey);
    // Here the table is the parent, and the indexes serve children that refer to it. A
    // relationship that refers to the primary key gets no index, and when it had no old one it
    // leaves the counters as they are.
    for (TBRNRelationship* relationship : keyidx_ParentRelationships(entity)) {
        const TBRNConstraint* constraint = relationship->ForeignKeyConstraint.get();
        TBRNIndexList old;
        GetAllAlternateKeyIndexesOfRelationship(entity, constraint, old);
        const keyidx_Remembered remembered = keyidx_Remember(old);
        keyidx_DeleteList(entity, old);
        TBRNIndex* created = AddAlternateKeyIndex(entity, constraint);
        keyidx_NameAndCount(created, remembered, int(old.size()), nameTemplate, keepNames, added, deleted, updated);
    }
}

// Answers null when there is no table, no relationship or no pair, and when the parent key is the
// primary key, whose own index already serves it. The columns follow the order of the pairs.
TBRNIndex* AddAlternateKeyIndex(TBRNEntity* entity, const TBRNConstraint* constraint)
{
    const TBRNNamedObject* relationship = keyidx_Relationship(constraint);
    const auto* rel = dynamic_cast<const TBRNRelationship*>(relationship);
    if (!entity || !rel || rel->PairCount() == 0)
        return nullptr;
    const QStringList parentKey = GetRelationshipParentKey(rel);
    if (keyidx_Matches(parentKey, keyidx_PrimaryKey(entity)))
        return nullptr;
    auto* index = static_cast<TBRNIndex*>(entity->AddChild(ClassOf<TBRNIndex>(), true));
    index->IndexType = QStringLiteral("UNIQUE");
    index->KeyKind = ikAlternateKey;
    index->RelationshipID = rel->ID;
    for (const QString& id : parentKey) {
        // Each entry names its column by ID and carries no expression, which is the form the
        // column queries above compare.
        TBRNIndexColumn* column = index->AddColumn(nullptr);
        column->Expression.clear();
        column->AttributeID = id;
        column->ColumnKind = 0;
    }
    return index;
}
