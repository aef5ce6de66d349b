/*
 * Copies a parent's key columns into the child table and keeps pairs, column types, key membership
 * and the mandatory flag in agreement when either side changes. AddForeignKeyAttribute makes or
 * reuses one child column and RemovePair takes one pair out; migrating, switching the type and
 * synchronizing are built on these two. Key changes travel through each table's KeyChangeRecord: a
 * column put into or taken out of a child's key is recorded there, and SynchronizePairs reads the
 * record of the parent. Change events fire before the change, so their handlers still see the old
 * state.
 */
#include "model/KeyMigration.h"

#include "model/NameTemplates.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QSet>

namespace {

void keymig_AddUnique(QList<TBRNNamedObject*>& list, TBRNNamedObject* object)
{
    if (object && !list.contains(object))
        list.append(object);
}

// The entry tells the relationships below this table, in a later pass of SynchronizePairs, that
// its key changed. A column is recorded once, whether it entered or left the key.
void keymig_Record(TBRNEntity* entity, TBRNNamedObject* attribute)
{
    if (entity && attribute && !entity->KeyChangeRecord.contains(attribute))
        entity->KeyChangeRecord.append(attribute);
}

// The result is a list of its own, so columns added to the key while a caller loops over it do not
// lengthen the loop. A null table gives an empty list.
QList<TBRNAttribute*> keymig_PrimaryKey(const TBRNEntity* entity)
{
    QList<TBRNNamedObject*> key;
    if (entity)
        entity->GetPrimaryKeyAttributes(key);
    QList<TBRNAttribute*> result;
    for (TBRNNamedObject* object : std::as_const(key))
        if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
            result.append(attribute);
    return result;
}

// The columns of the record that still belong to the table (a column deleted
// since it was recorded is left out, never touched).
QList<TBRNAttribute*> keymig_RecordedColumns(const TBRNEntity* entity)
{
    QList<TBRNAttribute*> result;
    // Membership is tested before the cast on purpose: Contains works with the pointer, while a
    // dynamic_cast would read an object that may be deleted.
    for (TBRNNamedObject* object : entity->KeyChangeRecord)
        if (entity->Attributes.Contains(object))
            if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
                result.append(attribute);
    return result;
}

}  // namespace

void TBRNRelationship::rel_FireBeforeChange(TBRNNamedObject* object)
{
    if (OnBeforeObjectChange && object)
        OnBeforeObjectChange(object);
}

// A key column stays, and so does one that other relationships use. One reference is allowed
// because it is the pair about to go: a column shared by two relationships has two and is kept.
bool TBRNRelationship::CanDeleteForeignKeyAttribute(const TBRNAttribute* attribute)
{
    if (!attribute || !KeyMigrationOptions().fkpropagateondelete || attribute->IsPrimaryKey())
        return false;
    QList<TBRNNamedObject*> referenced;
    attribute->GetReferencedAttributes(referenced);
    return referenced.size() <= 1;
}

bool TBRNRelationship::rel_CanDeleteChildColumn(const TBRNAttribute* attribute) const
{
    // As CanDeleteForeignKeyAttribute, with the references (a search of every
    // relationship) counted once.
    if (!attribute || !KeyMigrationOptions().fkpropagateondelete || attribute->IsPrimaryKey())
        return false;
    QList<TBRNNamedObject*> referenced;
    attribute->GetReferencedAttributes(referenced);
    if (referenced.size() > 1)
        return false;
    // A relationship that has already left the data dictionary (its pairs go
    // when it is deleted) is not among the references counted above; its own
    // pair still refers to the column.
    const TBRNDataDictionary* dd = GetDataDictionary();
    // Inside the dictionary a single reference is taken as this relationship's own pair. Outside
    // it the own pair is not counted, so a single reference belongs to someone else and the column
    // must stay.
    if (dd && dd->Contains(this))
        return true;
    return referenced.isEmpty();
}

QString TBRNRelationship::GetForeignKeyColumnName(const TBRNAttribute* parentAttribute) const
{
    // Placeholders for the column still present after the expansion take the parent column's name,
    // in any letter case. A result like "%columnname%_fk" for the column ID becomes ID_fk, and is
    // then made unique among the child's columns.
    QString name = ExpandNameTemplate(this, KeyMigrationOptions().fkcolumnnamegenerationoption3);
    name.replace(QStringLiteral("%columnname%"), parentAttribute->GetName(), Qt::CaseInsensitive);
    name.replace(QStringLiteral("%column%"), parentAttribute->GetName(), Qt::CaseInsensitive);
    if (const TBRNEntity* child = ChildEntity(); child && !child->Attributes.IsNameUnique(name))
        name = child->Attributes.GetUniqueName(name, true);
    return name;
}

// Answers whether the physical type text changed. The comparison text is taken first because the
// target is rewritten in place.
bool TBRNRelationship::CopyForeignKeyDataType(const TBRNAttribute* parentAttribute,
                                              TBRNAttribute* childAttribute) const
{
    TBRNDataType* target = childAttribute->DataType.get();
    const QString before = target->GetPhysicalText();

    const TBRNDataType* source = parentAttribute->DataType.get();
    // The child does not join the parent's domain but takes the domain's data type. A domain
    // without one leaves the parent column's own type as the source.
    if (const auto* domain = dynamic_cast<const IBRNAttributeDomain*>(parentAttribute->GetDomain())) {
        childAttribute->SetDomainID(QString());
        if (domain->GetDomainDataType())
            source = domain->GetDomainDataType();
    }

    const TSLDatatypes* types = GetDataTypes();
    TDefRec def;
    const bool found = types && types->IndexOfListName(source->ListName) >= 0;
    if (found)
        types->GetDefinitionByListName(source->ListName, def);
    // A foreign key takes its values from the parent, so it must not number itself. FKPhysName
    // names the type for the referencing column and is looked up by name or synonym.
    if (found && def.IsAutoNumber) {
        const int fkIndex = def.FKPhysName.isEmpty() ? -1 : types->IndexOfNameOrSynonym(def.FKPhysName);
        if (fkIndex >= 0) {
            TDefRec fkDef;
            types->GetDefinitionAt(fkIndex, fkDef);
            target->SetDataType(fkDef.ListName);
            target->ApplyDefinitionDefaults();
            target->DoChange();
        } else {
            // No usable type for the referencing column: the copy keeps autonumbering.
            target->Assign(source);
            target->DoChange();
        }
    } else {
        target->Assign(source);
        // Cleared after the copy, so a parent that numbers through the flag on an ordinary type
        // does not leave the child numbering its own rows.
        target->AutoNumber = false;
        target->DoChange();
    }
    return target->GetPhysicalText() != before;
}

// Answers the child column, or null with nothing changed when automatic creation is off, an end is
// missing or no column could be made. Callers must not take a pair for granted.
TBRNAttribute* TBRNRelationship::AddForeignKeyAttribute(TBRNAttribute* parentAttribute)
{
    const TBRNKeyMigrationOptions& options = KeyMigrationOptions();
    TBRNEntity* child = ChildEntity();
    if (!options.autocreatefk || !parentAttribute || !child)
        return nullptr;
    const TBRNEntity* parent = ParentEntity();

    TBRNAttribute* attribute = nullptr;
    // A table referring to itself is left out because the search by name would find the parent
    // column itself. A reused column keeps its own data type; only a new one gets a copy of the
    // parent's.
    if (options.nameconflictresolution == 0 && child != parent)
        attribute = child->FindAttributeByName(parentAttribute->GetName());
    if (!attribute) {
        const QString name = GetForeignKeyColumnName(parentAttribute);
        attribute = child->AddAttribute(true);
        if (!attribute)
            return nullptr;
        attribute->SetName(name);
        CopyForeignKeyDataType(parentAttribute, attribute);
    }
    AddPair(parentAttribute->ID, attribute->ID);
    if (MandatoryParent)
        attribute->SetNotNull(true);
    // The test is against non-identifying, so a subcategory puts its column into the child's key
    // too. Recording it lets the change go on to the tables below the child.
    if (RelType != rtNonIdentifying) {
        attribute->SetPrimaryKey(true);
        keymig_Record(child, attribute);
    }
    return attribute;
}

// Only key columns without a pair are added, so calling this again makes no second pair for the
// same column.
void TBRNRelationship::MigrateParentKey()
{
    // Set before any column is added, because AddForeignKeyAttribute reads the flag to make the
    // columns not null.
    if (RelType != rtNonIdentifying)
        MandatoryParent = true;
    // The key is taken before migrating: a table referring to itself adds to
    // the very key it reads.
    for (TBRNAttribute* attribute : keymig_PrimaryKey(ParentEntity()))
        if (!FindPairByKeyID(attribute->ID))
            AddForeignKeyAttribute(attribute);
    DoChange();
}

// Judges by the columns, not by RelType. Every pair must refer to a key column of the parent, and
// every key column must have a pair whose child column is in the child's key. With the parent key
// (A, B) and only A's copy in the child's key, the answer is false.
bool TBRNRelationship::IsIdentifyingForm() const
{
    const TBRNEntity* parent = ParentEntity();
    const TBRNEntity* child = ChildEntity();
    if (!parent || !child || parent == child || !MandatoryParent)
        return false;
    for (int i = 0; i < Pairs.Count(); ++i) {
        const TBRNAttribute* attribute = GetParentAttribute(GetPair(i)->KeyID);
        if (!attribute || !attribute->IsPrimaryKey())
            return false;
    }
    for (const TBRNAttribute* attribute : keymig_PrimaryKey(parent)) {
        const TBRNPair* pair = FindPairByKeyID(attribute->ID);
        if (!pair)
            return false;
        const TBRNAttribute* childAttribute = GetChildAttribute(pair->ForeignKeyID);
        if (!childAttribute || !childAttribute->IsPrimaryKey())
            return false;
    }
    return true;
}

// Changes columns only where the chosen type and the present form disagree. A subcategory matches
// neither branch and stays as it is.
void TBRNRelationship::ApplyRelationshipType()
{
    if (RelType == rtIdentifying && !IsIdentifyingForm())
        rel_MakeIdentifying();
    else if (RelType == rtNonIdentifying && IsIdentifyingForm())
        rel_MakeNonIdentifying();
}

void TBRNRelationship::rel_RemovePairsOutsideParentKey()
{
    for (int i = Pairs.Count() - 1; i >= 0; --i) {
        // RemovePair may delete a child column as well, so the loop does not rely on the other
        // pairs still being at their old positions.
        if (i >= Pairs.Count())
            continue;
        const TBRNAttribute* attribute = GetParentAttribute(GetPair(i)->KeyID);
        if (!attribute || !attribute->IsPrimaryKey())
            RemovePair(GetPair(i));
    }
}

void TBRNRelationship::rel_MakeIdentifying()
{
    TBRNEntity* parent = ParentEntity();
    TBRNEntity* child = ChildEntity();
    if (!parent || !child || parent == child)
        return;
    rel_RemovePairsOutsideParentKey();
    for (TBRNAttribute* attribute : keymig_PrimaryKey(parent)) {
        if (const TBRNPair* pair = FindPairByKeyID(attribute->ID)) {
            TBRNAttribute* childAttribute = GetChildAttribute(pair->ForeignKeyID);
            if (childAttribute && !childAttribute->IsPrimaryKey()) {
                childAttribute->SetPrimaryKey(true);
                keymig_Record(child, childAttribute);
            }
        } else if (TBRNAttribute* added = AddForeignKeyAttribute(attribute)) {
            added->SetPrimaryKey(true);
            keymig_Record(child, added);
        }
    }
    MandatoryParent = true;
    DoChange();
}

void TBRNRelationship::rel_MakeNonIdentifying()
{
    TBRNEntity* parent = ParentEntity();
    TBRNEntity* child = ChildEntity();
    if (!parent || !child)
        return;
    rel_RemovePairsOutsideParentKey();
    // The pairs stay and only the membership of the child's key ends. A key column without a pair
    // still gets its child column, so the relationship covers the whole parent key afterwards.
    for (TBRNAttribute* attribute : keymig_PrimaryKey(parent)) {
        TBRNAttribute* childAttribute = nullptr;
        if (const TBRNPair* pair = FindPairByKeyID(attribute->ID))
            childAttribute = GetChildAttribute(pair->ForeignKeyID);
        else
            childAttribute = AddForeignKeyAttribute(attribute);
        if (childAttribute && childAttribute->IsPrimaryKey()) {
            childAttribute->SetPrimaryKey(false);
            keymig_Record(child, childAttribute);
        }
    }
    DoChange();
}

// Does nothing for an optional parent or for a table that refers to itself.
void TBRNRelationship::MakeForeignKeyNotNull()
{
    const TBRNEntity* parent = ParentEntity();
    const TBRNEntity* child = ChildEntity();
    if (!MandatoryParent || parent == child)
        return;
    QList<TBRNAttribute*> attributes;
    GetChildAttributes(attributes);
    for (TBRNAttribute* attribute : std::as_const(attributes))
        attribute->SetNotNull(true);
    DoChange();
}

// The answer tells whether the child's column was deleted, not whether the pair went; a pair of
// this relationship is removed in both cases.
bool TBRNRelationship::RemovePair(TBRNPair* pair)
{
    if (!pair || !Pairs.Contains(pair))
        return false;
    bool deleted = false;
    TBRNEntity* child = ChildEntity();
    TBRNAttribute* attribute = GetChildAttribute(pair->ForeignKeyID);
    // Asked while the pair is still in the list, because the permission counts this pair as the
    // one allowed reference.
    if (child && attribute && rel_CanDeleteChildColumn(attribute)) {
        if (OnBeforeAttributeDelete)
            OnBeforeAttributeDelete(child);
        child->Attributes.Delete(attribute);
        deleted = true;
    }
    Pairs.Extract(pair);
    delete pair;
    DoChange();
    return deleted;
}

void TBRNRelationship::RemoveAllPairs()
{
    // Ends because RemovePair takes out the first pair in every round, also when its column must
    // stay.
    while (!Pairs.IsEmpty())
        RemovePair(GetPair(0));
}

// Repeats the test RemovePair will make, so it has to be called before the pair is removed. The
// tables are announced only when a column will really be deleted.
void TBRNRelationship::rel_AnnounceRemoval(const TBRNPair* pair)
{
    if (!OnBeforeObjectChange)
        return;
    // The pair leaves in any case; the child's column only where it may.
    rel_FireBeforeChange(this);
    const TBRNAttribute* attribute = GetChildAttribute(pair->ForeignKeyID);
    if (!attribute || !rel_CanDeleteChildColumn(attribute))
        return;
    rel_FireBeforeChange(ChildEntity());
    rel_FireBeforeChange(ParentEntity());
}

// Answers whether pairs changed, which is what calls for another pass; corrections of the type or
// the mandatory flag do not count. Tables whose columns or pairs were affected are added to the
// list once each.
bool TBRNRelationship::SynchronizePairs(QList<TBRNNamedObject*>& changedEntities)
{
    TBRNEntity* parent = ParentEntity();
    TBRNEntity* child = ChildEntity();
    if (!parent || !child)
        return false;
    bool result = false;

    // Pairs whose child column is gone.
    for (int i = Pairs.Count() - 1; i >= 0; --i) {
        TBRNPair* pair = GetPair(i);
        if (GetChildAttribute(pair->ForeignKeyID))
            continue;
        keymig_AddUnique(changedEntities, child);
        keymig_AddUnique(changedEntities, parent);
        rel_FireBeforeChange(this);
        // With the child column already gone there is nothing more to delete, so the pair is taken
        // out directly and not through RemovePair.
        Pairs.Extract(pair);
        delete pair;
        PairsDropped = 1;
        result = true;
    }

    // Pairs whose parent column is gone.
    for (int i = Pairs.Count() - 1; i >= 0; --i) {
        if (i >= Pairs.Count())
            continue;
        TBRNPair* pair = GetPair(i);
        if (GetParentAttribute(pair->KeyID))
            continue;
        rel_AnnounceRemoval(pair);
        // The tables are reported as changed only if a column went, but the lost pair counts as a
        // change either way.
        if (RemovePair(pair)) {
            keymig_AddUnique(changedEntities, child);
            keymig_AddUnique(changedEntities, parent);
        }
        result = true;
    }

    // Columns that left the parent's key.
    for (const TBRNAttribute* attribute : keymig_RecordedColumns(parent)) {
        // The record holds columns that entered the key as well as those that left it. Those now
        // in the key are handled further below.
        if (attribute->IsPrimaryKey())
            continue;
        TBRNPair* pair = FindPairByKeyID(attribute->ID);
        if (!pair)
            continue;
        rel_AnnounceRemoval(pair);
        if (RemovePair(pair)) {
            keymig_AddUnique(changedEntities, child);
            keymig_AddUnique(changedEntities, parent);
        }
        result = true;
    }

    // Columns that entered the parent's key. A relationship in a cycle of
    // identifying relationships would add columns to its own parent's key on
    // every pass; such a cycle is refused, not followed.
    const QList<TBRNAttribute*> entered = keymig_RecordedColumns(parent);
    bool cycleChecked = false;
    bool cycle = false;
    for (TBRNAttribute* attribute : entered) {
        if (!attribute->IsPrimaryKey() || FindPairByKeyID(attribute->ID) || !parent->Attributes.Contains(attribute))
            continue;
        // The check runs through the whole dictionary, so it is made at most once per call and
        // only when a column is about to be added.
        if (!cycleChecked) {
            cycle = HasIdentifyingCycle();
            cycleChecked = true;
        }
        if (cycle)
            break;
        rel_FireBeforeChange(this);
        if (KeyMigrationOptions().autocreatefk)
            rel_FireBeforeChange(child);
        // Only a pair actually added counts as a change: with autocreatefk off
        // nothing is added, and counting it would make the passes never end.
        if (AddForeignKeyAttribute(attribute)) {
            keymig_AddUnique(changedEntities, child);
            result = true;
        }
    }

    // A model being read keeps the type and mandatory flag it was saved
    // with: reading a file never changes what it holds.
    const TBRNDataDictionary* dd = GetDataDictionary();
    if (dd && dd->Loading)
        return result;
    if (RelType != rtSubCategory) {
        // Derives the type from the columns again: when a child column was taken out of the
        // child's key, an identifying relationship becomes non-identifying. A subcategory never
        // changes its type here.
        const quint8 type = IsIdentifyingForm() ? rtIdentifying : rtNonIdentifying;
        if (type != RelType) {
            rel_FireBeforeChange(this);
            RelType = type;
        }
    }

    // A non-identifying relationship's parent is mandatory exactly when every
    // foreign-key column is not null. The change is announced either way, so
    // that an undo puts the old cardinality back.
    if (RelType == rtNonIdentifying) {
        QList<TBRNAttribute*> attributes;
        GetChildAttributes(attributes);
        // Without this test a relationship with no columns would become mandatory, since all_of is
        // true for an empty range.
        if (!attributes.isEmpty()) {
            const bool mandatory = std::all_of(attributes.cbegin(), attributes.cend(),
                                               [](const TBRNAttribute* a) { return a->IsNotNull(); });
            if (mandatory != MandatoryParent) {
                rel_FireBeforeChange(this);
                MandatoryParent = mandatory;
            }
        }
    }
    return result;
}

// Climbs from the parent through identifying relationships and subcategories to see whether it
// comes back. With A above B and B above A the search starts at A, finds B as its parent, then A
// again, and answers true. Each relationship is marked once, so a loop higher up that does not
// include the start cannot keep the search running.
bool TBRNRelationship::HasIdentifyingCycle() const
{
    if (RelType == rtNonIdentifying)
        return false;
    const TBRNEntity* start = ParentEntity();
    const TBRNDataDictionary* dd = GetDataDictionary();
    if (!start || !dd)
        return false;
    // Relationships are marked in a set of their own, so the objects' Marked
    // flags (a user-visible property) stay as they are.
    QSet<const TBRNRelationship*> marked;
    QList<const TBRNEntity*> pending{start};
    while (!pending.isEmpty()) {
        const TBRNEntity* current = pending.takeLast();
        for (const TBRNNamedObject* object : *dd) {
            const auto* relationship = dynamic_cast<const TBRNRelationship*>(object);
            if (!relationship || relationship->RelType == rtNonIdentifying || marked.contains(relationship)
                || relationship->ChildObjectID != current->ID)
                continue;
            marked.insert(relationship);
            const TBRNEntity* parent = relationship->ParentEntity();
            if (!parent)
                continue;
            if (parent == start)
                return true;
            pending.append(parent);
        }
    }
    return false;
}
