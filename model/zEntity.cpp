/*
 * Implements a table of the model, which owns its columns, indexes, triggers and table constraints
 * plus one primary key constraint, and converts them to and from tagged text. New children pass
 * through entity_AddChild, which puts them into the list for their class, hooks their change
 * events and informs listeners; OnChildRemoved takes a removed column out of the key, the indexes
 * and the constraints. Keys and indexes refer to columns by ID, so those IDs have to survive
 * reading and writing. Foreign keys are not stored here but gathered from the relationships whose
 * child end is this table. LoadFromText and RestoreEditSnapshot rebuild the children when the text
 * differs, after which earlier pointers to them are invalid.
 */
#include "model/zEntity.h"
#include "model/NameChecks.h"

#include "model/BRNDatabaseSettings.h"
#include "foundation/ObjectIds.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"

#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <memory>
#include <typeinfo>

namespace {

TBRNNamedObjectClass entity_TriggerClass()
{
    return ClassOf<TBRNTrigger>();
}

bool entity_IsTrigger(const TBRNNamedObject* object)
{
    return dynamic_cast<const TBRNTrigger*>(object) != nullptr;
}

} // namespace

void RegisterTableModelClasses()
{
    // Registering again is cheap and restores these classes after something
    // else (a test, a plug-in) registered its own for the same kinds.
    RegisterObjectKindClass(okEntity, ClassOf<TBRNEntity>());
    RegisterObjectKindClass(okAttribute, ClassOf<TBRNAttribute>());
    RegisterObjectKindClass(okIndex, ClassOf<TBRNIndex>());
    RegisterObjectKindClass(okTrigger, ClassOf<TBRNTrigger>());
    // All three constraint kinds create the same class; the Level and ConstraintType fields tell
    // the objects apart.
    RegisterObjectKindClass(okConstraint, ClassOf<TBRNConstraint>());
    RegisterObjectKindClass(okTableConstraint, ClassOf<TBRNConstraint>());
    RegisterObjectKindClass(okColumnConstraint, ClassOf<TBRNConstraint>());
}

namespace {
// Registered when the program starts; RegisterTableModelClasses registers again.
const bool entity_Registered = (RegisterTableModelClasses(), true);
} // namespace

// ---------------------------------------------------------------------------
// Creation

TBRNEntity::TBRNEntity(TBRNPersistent* owner) : TBRNObjectWithConnections(owner)
{
    (void)entity_Registered;
    OwnsAttachedObjects = true;
    Kind = okEntity;
    // The key constraint is made with the table and stays for its whole life. A table without a
    // primary key is one whose AttributeIDs list is empty, which is what AddPrimaryKeyIndex and
    // Check test.
    PrimaryKey = std::make_unique<TBRNConstraint>(this);
    // This generated ID serves until SetID replaces it with the table's ID plus "-PK".
    PrimaryKey->ID = GenerateObjectId();
    PrimaryKey->Level = clTable;
    PrimaryKey->ConstraintType = ctPrimaryKey;
    Attributes.Kind = okAttribute;
    Indexes.Kind = okIndex;
    Triggers.Kind = okTrigger;
    TableConstraints.Kind = okConstraint;
    entity_BindLists();
}

// The children are freed in the body, while the key constraint and the other lists still exist;
// members are destroyed after it.
TBRNEntity::~TBRNEntity()
{
    Attributes.FreeAll();
    Indexes.FreeAll();
    Triggers.FreeAll();
    TableConstraints.FreeAll();
}

// Sends removals from three lists to OnChildRemoved. TableConstraints is not bound, so when
// OnChildRemoved itself deletes a constraint it is not entered again through that list. The
// handlers capture this table's address, so the table must stay where it is in memory.
void TBRNEntity::entity_BindLists()
{
    auto removed = [this](TBRNNamedObject* child) { OnChildRemoved(child); };
    Attributes.OnRemoved = removed;
    Indexes.OnRemoved = removed;
    Triggers.OnRemoved = removed;
}

void TBRNEntity::SetID(const QString& id)
{
    TBRNObjectWithConnections::SetID(id);
    // A table with the ID "T3" gives its key constraint the ID "T3-PK".
    if (PrimaryKey)
        PrimaryKey->ID = ID + QStringLiteral("-PK");
}

// The base class copies from any source; the rest is copied when the source is another table.
// Assigning a table to itself ends before the lists, which would otherwise be walked while they
// grow.
void TBRNEntity::Assign(const TBRNPersistent* source)
{
    TBRNObjectWithConnections::Assign(source);
    const auto* other = dynamic_cast<const TBRNEntity*>(source);
    if (!other || other == this)
        return;
    // Goes through the setter so that a changed abbreviation raises the name change, which a plain
    // assignment would not.
    SetAbbreviation(other->Abbreviation);
    BeginTableScript = other->BeginTableScript;
    EndTableScript = other->EndTableScript;
    TableOptions = other->TableOptions;
    PrimaryKey->Assign(other->PrimaryKey.get());
    auto copyList = [this](const TBRNNamedObjectsList& from, TBRNNamedObjectsList& to) {
        for (const TBRNNamedObject* child : from) {
            // The copy is created from the child's run-time class, so a derived class is kept. A
            // class that cannot be created is skipped.
            TBRNNamedObject* copy = CreateObjectOfClass(child->ClassType(), this);
            if (!copy)
                continue;
            copy->Assign(child);
            to.Add(copy);
        }
    };
    copyList(other->Attributes, Attributes);
    copyList(other->Indexes, Indexes);
    copyList(other->Triggers, Triggers);
    copyList(other->TableConstraints, TableConstraints);
}

// ---------------------------------------------------------------------------
// Children

namespace {

// The child at a position; a position outside the list raises the list's index error.
TBRNNamedObject* entity_ChildAt(const TBRNNamedObjectsList& list, int index)
{
    if (index < 0 || index >= list.Count())
        throw EBRNException(QStringLiteral("List index out of bounds (%1)").arg(index));
    return list.GetObject(index);
}

} // namespace

TBRNAttribute* TBRNEntity::GetAttribute(int index) const
{
    // The cast is not checked. It holds because entity_AddChild sorts children into the lists by
    // their class; the other three getters rely on the same rule.
    return static_cast<TBRNAttribute*>(entity_ChildAt(Attributes, index));
}

TBRNIndex* TBRNEntity::GetIndex(int index) const
{
    return static_cast<TBRNIndex*>(entity_ChildAt(Indexes, index));
}

TBRNTrigger* TBRNEntity::GetTrigger(int index) const
{
    return static_cast<TBRNTrigger*>(entity_ChildAt(Triggers, index));
}

TBRNConstraint* TBRNEntity::GetTableConstraint(int index) const
{
    return static_cast<TBRNConstraint*>(entity_ChildAt(TableConstraints, index));
}

TBRNAttribute* TBRNEntity::FindAttributeByID(const QString& id) const
{
    return static_cast<TBRNAttribute*>(Attributes.FindByID(id));
}

TBRNAttribute* TBRNEntity::FindAttributeByName(const QString& name) const
{
    return static_cast<TBRNAttribute*>(Attributes.FindByName(name));
}

// Picks the list by run-time class, not by the Kind field. Null, or an object of another class,
// gives null.
TBRNNamedObjectsList* TBRNEntity::GetChildList(const TBRNNamedObject* object)
{
    if (dynamic_cast<const TBRNAttribute*>(object))
        return &Attributes;
    if (entity_IsTrigger(object))
        return &Triggers;
    if (dynamic_cast<const TBRNIndex*>(object))
        return &Indexes;
    if (dynamic_cast<const TBRNConstraint*>(object))
        return &TableConstraints;
    return nullptr;
}

void TBRNEntity::GetAllChildren(QList<TBRNNamedObject*>& list) const
{
    // Empties the caller's list first, whereas GetChildObjects appends to it. The primary key
    // constraint is in none of the four lists and so is not returned.
    list.clear();
    const TBRNNamedObjectsList* lists[] = {&Attributes, &Indexes, &Triggers, &TableConstraints};
    for (const TBRNNamedObjectsList* children : lists)
        list.append(children->Items());
}

void TBRNEntity::GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const
{
    switch (kind) {
    case okAttribute:
        list.append(Attributes.Items());
        break;
    case okIndex:
        list.append(Indexes.Items());
        break;
    case okTrigger:
        list.append(Triggers.Items());
        break;
    case okTableConstraint:
        list.append(TableConstraints.Items());
        break;
    case okConstraint:
        // Gathers every constraint in use, including the primary key and the foreign keys, while
        // okTableConstraint above gives the table's own list alone. The const_cast is needed
        // because gathering refills AllConstraints and rewrites column lists of the constraints.
        list.append(const_cast<TBRNEntity*>(this)->GetAllConstraints().Items());
        break;
    default:
        break;
    }
}

void TBRNEntity::GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const
{
    list.append(PrimaryKey.get());
}

// A change in the child becomes a change of the table, and a name change is passed on with the
// child as sender. Both handlers hold the table's address, so a child must not raise events after
// its table is gone.
void TBRNEntity::entity_BindChild(TBRNNamedObject* child)
{
    child->OnChange = [this](TBRNNamedObject* sender) { OnChildChange(sender); };
    child->OnNameChange = [this](TBRNNamedObject* sender) { OnChildNameChange(sender); };
}

// Children added from outside get a new ID here; LoadChildren calls entity_AddChild directly
// because it may take the IDs from the text.
TBRNNamedObject* TBRNEntity::AddChild(TBRNNamedObjectClass cls, bool naming)
{
    return entity_AddChild(cls, naming, true);
}

// Creates a child, puts it into the list for its class and returns it, or returns null when the
// class cannot be created or fits no list. ID and name are set before the events are hooked, so
// setting them does not run the table's handlers. Listeners hear of the child last, when it is in
// its list; during loading that is still before its text has been read.
TBRNNamedObject* TBRNEntity::entity_AddChild(TBRNNamedObjectClass cls, bool naming, bool newID)
{
    TBRNNamedObject* child = CreateObjectOfClass(cls, this);
    if (!child)
        return nullptr;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(child)) {
        if (newID)
            attribute->SetID(Attributes.NewID());
        // The unique name is sought before the column joins the list, so the search does not meet
        // the column itself. Without settings the length limit passed is 0.
        if (naming)
            attribute->SetName(Attributes.GetUniqueNameMaxLen(QStringLiteral("Attribute_"),
                                                              s ? s->maxcolumnnamelength : 0, true));
        Attributes.Add(attribute);
    } else if (auto* index = dynamic_cast<TBRNIndex*>(child)) {
        if (newID)
            index->SetID(Indexes.NewID());
        // An index gets no name here, whatever the naming flag says. It takes the first code of
        // each of the target's option lists as its starting value; an empty code list leaves the
        // field as the constructor set it.
        Indexes.Add(index);
        if (s) {
            if (!s->idxordercodes.isEmpty())
                index->SortOption = s->idxordercodes.first();
            if (!s->idxtypecodes.isEmpty())
                index->IndexType = s->idxtypecodes.first();
            if (!s->idxcasecodes.isEmpty())
                index->CaseOption = s->idxcasecodes.first();
            if (!s->idxcompressioncodes.isEmpty())
                index->Compression = s->idxcompressioncodes.first();
            if (!s->idxclustering.isEmpty())
                index->Clustering = s->idxclustering.first();
        }
    } else if (auto* constraint = dynamic_cast<TBRNConstraint*>(child)) {
        if (newID)
            constraint->SetID(TableConstraints.NewID());
        if (naming)
            constraint->SetName(TableConstraints.GetUniqueNameMaxLen(QStringLiteral("TabCon_"),
                                                                     s ? s->maxconstraintnamelength : 0, true));
        TableConstraints.Add(constraint);
    } else if (auto* trigger = dynamic_cast<TBRNTrigger*>(child)) {
        if (newID)
            trigger->SetID(Triggers.NewID());
        // The table's name is part of the starting name: for a table Orders the search begins with
        // "Trg_Orders".
        if (naming)
            trigger->SetName(Triggers.GetUniqueNameMaxLen(QStringLiteral("Trg_") + GetName(),
                                                          s ? s->maxtriggernamelength : 0, true));
        Triggers.Add(trigger);
        // Starting text with a placeholder for the name; when the trigger is being loaded, its
        // reader runs after this line.
        trigger->Code = QStringLiteral("CREATE TRIGGER %triggername%\r\n");
    } else {
        // No list has taken the object over, so it has to be deleted here.
        delete child;
        return nullptr;
    }
    entity_BindChild(child);
    DoChange();
    DoChildAdded(child);
    return child;
}

TBRNAttribute* TBRNEntity::AddAttribute(bool naming)
{
    return static_cast<TBRNAttribute*>(AddChild(ClassOf<TBRNAttribute>(), naming));
}

TBRNIndex* TBRNEntity::AddIndex()
{
    return static_cast<TBRNIndex*>(AddChild(ClassOf<TBRNIndex>(), true));
}

TBRNTrigger* TBRNEntity::AddTrigger(bool naming)
{
    return static_cast<TBRNTrigger*>(AddChild(entity_TriggerClass(), naming));
}

TBRNConstraint* TBRNEntity::AddTableConstraint(int type, int level)
{
    // AddChild has already informed listeners when type and level are set, so a handler sees the
    // constraint before it has them. Both values are narrowed to eight bits and must lie between 0
    // and 255. The result is used without a null test, so the constraint class has to be
    // creatable.
    auto* constraint = static_cast<TBRNConstraint*>(AddChild(ClassOf<TBRNConstraint>(), true));
    constraint->ConstraintType = static_cast<quint8>(type);
    constraint->Level = static_cast<quint8>(level);
    return constraint;
}

// Copies a column by writing the source as text and reading that text into a new column, so the
// copy carries whatever the element carries. ID, name and package link must not be shared with the
// source and are replaced after the read.
TBRNAttribute* TBRNEntity::AddAttributeCopy(const TBRNAttribute* source)
{
    const QString text = source->WriteElement();
    TBRNAttribute* attribute = AddAttribute(true);
    // Reading the element overwrites the ID, so the new one is kept here and set again below.
    const QString newID = attribute->ID;
    int pos = 1;
    QString element;
    ReadNextElement(ObjectKindTag(okAttribute), pos, text, element);
    attribute->ReadProperties(element);
    // The name just read is the source's own, which may already be taken when the source belongs
    // to this table.
    attribute->SetName(Attributes.GetUniqueName(attribute->GetName(), true, attribute));
    attribute->SetID(newID);
    // Without this the copy would be returned by GetPackageAttributes as a column of the source's
    // package.
    attribute->PackageName.clear();
    attribute->PackageItem = -1;
    // AddAttribute reported its change before the content was read, so the finished column is
    // reported again.
    DoChange();
    return attribute;
}

TBRNIndex* TBRNEntity::AddPrimaryKeyIndex()
{
    // A table without key columns gets no index and the caller gets null. An index already
    // standing on the same columns is not looked for, so each call adds another one.
    if (PrimaryKey->AttributeIDs.isEmpty())
        return nullptr;
    // Taken as a copy because AddIndex runs change handlers, and one of them could alter the key
    // while it is being walked.
    const QStringList ids = PrimaryKey->AttributeIDs;
    TBRNIndex* index = AddIndex();
    index->IndexType = QStringLiteral("UNIQUE");
    index->KeyKind = ikPrimaryKey;
    for (const QString& id : ids) {
        TBRNIndexColumn* column = index->AddColumn(nullptr);
        column->Expression.clear();
        column->AttributeID = id;
        // Kind 0 marks an entry that names a column by ID; FindIndexesOnAttributes matches no
        // other kind.
        column->ColumnKind = 0;
    }
    return index;
}

// The constraint has to be owned by a relationship that offers its key pairs. Null is returned
// when it is not, when there are no pairs, or when the foreign key has the same columns as the
// primary key.
TBRNIndex* TBRNEntity::AddForeignKeyIndex(TBRNConstraint* constraint)
{
    if (!constraint)
        return nullptr;
    auto* relationship = dynamic_cast<TBRNNamedObject*>(constraint->Owner);
    const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(constraint->Owner);
    if (!relationship || !keys || keys->GetKeyPairCount() == 0)
        return nullptr;
    // The comparison uses the constraint's own column list, while the index columns below come
    // straight from the key pairs.
    if (constraint->GetAttributeIDs().SameAs(PrimaryKey->GetAttributeIDs()))
        return nullptr;
    TBRNIndex* index = AddIndex();
    index->IndexType.clear();
    index->KeyKind = ikForeignKey;
    index->RelationshipID = relationship->ID;
    for (int i = 0; i < keys->GetKeyPairCount(); ++i) {
        TBRNIndexColumn* column = index->AddColumn(nullptr);
        column->Expression.clear();
        // Index columns follow the order of the key pairs, not the order of the table's columns.
        column->AttributeID = keys->GetPairForeignKeyID(i);
        column->ColumnKind = 0;
    }
    return index;
}

// ---------------------------------------------------------------------------
// Primary key

void TBRNEntity::GetPrimaryKeyAttributes(QList<TBRNNamedObject*>& list) const
{
    PrimaryKey->GetAttributeIDs().GetAttributes(list);
}

// A column is entered once, at its first change. One that is added to the key and then removed
// again therefore still stands in the record, with a single entry.
void TBRNEntity::entity_AddToKeyChangeRecord(TBRNNamedObject* attribute)
{
    if (!KeyChangeRecord.contains(attribute))
        KeyChangeRecord.append(attribute);
}

// Null and a column already in the key are ignored, with IDs compared regardless of case. The new
// ID is appended and then sorted into column order. Neither step calls DoChange.
void TBRNEntity::AddPrimaryKeyAttribute(TBRNAttribute* attribute)
{
    if (!attribute || PrimaryKey->AttributeIDs.contains(attribute->ID, Qt::CaseInsensitive))
        return;
    PrimaryKey->AttributeIDs.append(attribute->ID);
    SortPrimaryKey();
    if (KeyChangeTracking)
        entity_AddToKeyChangeRecord(attribute);
}

// Null or a column outside the key changes nothing and leaves no entry in the record.
void TBRNEntity::RemovePrimaryKeyAttribute(TBRNAttribute* attribute)
{
    if (!attribute || !PrimaryKey->AttributeIDs.contains(attribute->ID, Qt::CaseInsensitive))
        return;
    PrimaryKey->GetAttributeIDs().RemoveAttribute(attribute);
    if (KeyChangeTracking)
        entity_AddToKeyChangeRecord(attribute);
}

// Rebuilds the key's ID list by walking the columns. With columns A, B, C and a key of C, A the
// result is A, C. An ID that matches no column drops out, so the columns have to be loaded before
// this runs.
void TBRNEntity::SortPrimaryKey()
{
    QSet<QString> keyIDs;
    for (const QString& id : PrimaryKey->AttributeIDs)
        keyIDs.insert(DbObjUpperAscii(id));
    QStringList sorted;
    for (const TBRNNamedObject* attribute : Attributes)
        if (keyIDs.contains(DbObjUpperAscii(attribute->ID)))
            sorted.append(attribute->ID);
    // Assigns through the base type to replace the IDs alone; the rest of the object, such as its
    // Entity, stays as it is.
    static_cast<QStringList&>(PrimaryKey->AttributeIDs) = sorted;
}

// True when the key's columns are the table's first columns in the same order. With columns A, B,
// C a key of A, B passes and a key of B alone does not. An empty key passes.
bool TBRNEntity::IsPrimaryKeyInFront() const
{
    const QStringList& ids = PrimaryKey->AttributeIDs;
    for (int i = 0; i < ids.size(); ++i) {
        if (i >= Attributes.Count() || !DbObjSameTextAscii(Attributes.GetObject(i)->ID, ids.at(i)))
            return false;
    }
    return true;
}

// Switching on starts with an empty record; switching off keeps the record so that it can still be
// read. Setting the current state again does nothing and so does not clear it.
void TBRNEntity::SetKeyChangeTracking(bool on)
{
    if (on == KeyChangeTracking)
        return;
    KeyChangeTracking = on;
    if (on)
        KeyChangeRecord.clear();
}

// ---------------------------------------------------------------------------
// Constraints

TBRNConstraintsList& TBRNEntity::GetAllConstraints()
{
    // Refills the member list and returns a reference to it, so the next call changes what an
    // earlier caller still holds. Foreign keys come last, after the order
    // GetConstraintsWithoutForeignKeys gives.
    GetConstraintsWithoutForeignKeys(AllConstraints);
    for (TBRNNamedObject* constraint : GetForeignKeyConstraints())
        AllConstraints.Add(constraint);
    return AllConstraints;
}

// Fills the caller's list instead of the shared one, but still refills ForeignKeyConstraints on
// the way. The objects argument names the list searched for relationships; null means the one that
// owns the table.
void TBRNEntity::GetConstraintsInto(TBRNConstraintsList& list, const TBRNNamedObjectsList* objects)
{
    GetConstraintsWithoutForeignKeys(list);
    for (TBRNNamedObject* constraint : GetForeignKeyConstraintsOf(objects))
        list.Add(constraint);
}

// Gathers the constraints in use in a fixed order: not null and default column by column, then the
// primary key, then table constraints and column checks by name. It also refreshes the column IDs
// of column constraints and table-level checks, so it is not a pure read.
void TBRNEntity::GetConstraintsWithoutForeignKeys(TBRNConstraintsList& list)
{
    // An owning list would free the table's own constraints when it is emptied
    // or goes away.
    if (list.OwnsObjects())
        throw EBRNException(QStringLiteral("The constraints of a table can only be gathered into a list that does "
                                           "not own its items."));
    list.Clear();
    for (int i = 0; i < Attributes.Count(); ++i) {
        TBRNAttribute* attribute = GetAttribute(i);
        // A constraint not made is not in use.
        for (TBRNConstraint* constraint : {attribute->NotNullConIfMade(), attribute->DefaultConIfMade()}) {
            if (constraint && constraint->IsInUse()) {
                // The constraint belongs to exactly this column, so its list is rebuilt from the
                // column's present ID.
                constraint->AttributeIDs.clear();
                constraint->AttributeIDs.append(attribute->ID);
                list.Add(constraint);
            }
        }
    }
    if (PrimaryKey->IsInUse())
        list.Add(PrimaryKey.get());
    // A gathering list: the constraints stay with the table and its columns when it goes away.
    TBRNConstraintsList sorted(false);
    for (TBRNNamedObject* constraint : TableConstraints)
        sorted.Add(constraint);
    for (int i = 0; i < Attributes.Count(); ++i) {
        TBRNAttribute* attribute = GetAttribute(i);
        if (TBRNConstraint* check = attribute->CheckConIfMade(); check && check->IsInUse()) {
            check->AttributeIDs.clear();
            check->AttributeIDs.append(attribute->ID);
            sorted.Add(check);
        }
    }
    // Table constraints and column checks are sorted together, so a column's check may stand
    // between two table constraints.
    sorted.SelectionSortByName();
    for (int i = 0; i < sorted.Count(); ++i) {
        TBRNConstraint* constraint = sorted.GetConstraint(i);
        if (constraint->Level == clTable && constraint->ConstraintType == ctCheck) {
            QStringList ids;
            // The columns of a table-level check follow from its expression. The return value is
            // not used, so an expression without known columns empties the list.
            constraint->GetColumnIDsFromExpression(constraint->Value, ids);
            static_cast<QStringList&>(constraint->AttributeIDs) = ids;
        }
        list.Add(constraint);
    }
}

namespace {

// The relationships of a list by the ID of their child table, in list order.
struct TEntityRelationshipCache : TBRNNamedObjectsList::TListCache {
    QHash<QString, QList<TBRNNamedObject*>> ByChild;
    // False when a relationship of the list keeps its ends otherwise than as a
    // connection does (whose changes of ends reach the list's stamp).
    bool Usable = true;

    // The index gives candidates; kind and child end are read again for each of them, so a
    // relationship that now ends at another table is not returned.
    void GetRelationshipsOf(const QString& entityID, QList<TBRNNamedObject*>& result) const
    {
        const auto found = ByChild.constFind(entityID);
        if (found == ByChild.constEnd())
            return;
        QString parentID;
        QString childID;
        for (TBRNNamedObject* object : *found)
            if (object->Kind == okRelationship && object->GetConnectionEnds(parentID, childID) && childID == entityID)
                result.append(object);
    }
};

// True on the application's own thread, or when there is no application object. Worker threads
// thus never replace an index that another thread may be reading.
bool entity_UseListCache()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Returns the list's index by child table and builds a new one when there is none or the list's
// stamp has moved on. The reference stays valid until the next rebuild replaces the object.
const TEntityRelationshipCache& entity_RelationshipCache(const TBRNNamedObjectsList& list)
{
    auto* cache = dynamic_cast<TEntityRelationshipCache*>(list.RelationshipCache.get());
    if (cache && cache->Stamp == list.ChangeStamp())
        return *cache;
    auto fresh = std::make_unique<TEntityRelationshipCache>();
    fresh->Stamp = list.ChangeStamp();
    QString parentID;
    QString childID;
    for (TBRNNamedObject* object : list) {
        if (object->Kind != okRelationship)
            continue;
        // One such relationship makes the whole index unusable, because its ends can change
        // without moving the stamp. The index is still stored, so this answer too is remembered
        // until the list changes.
        if (!dynamic_cast<const TBRNConnection*>(object))
            fresh->Usable = false;
        if (object->GetConnectionEnds(parentID, childID))
            fresh->ByChild[childID].append(object);
    }
    // The pointer is taken before the move, which leaves fresh empty.
    cache = fresh.get();
    list.RelationshipCache = std::move(fresh);
    return *cache;
}

} // namespace

// Finds the relationships whose child end is this table. The first source that fits ends the
// search: an open index scope for the list, the data dictionary's own index, the list's cached
// index, and last a plain walk. Results are appended to the caller's list.
void TBRNEntity::entity_GetRelationships(const TBRNNamedObjectsList* objects, QList<TBRNNamedObject*>& result) const
{
    const TBRNNamedObjectsList* source = objects;
    if (!source) {
        // Without a given list the table's owner is searched, and an owner of another class raises
        // an exception instead of giving an empty result.
        source = dynamic_cast<const TBRNDatabaseObjectsList*>(Owner);
        if (!source)
            throw EBRNException(QStringLiteral("Invalid class typecast: the table \"%1\" is not held by a data "
                                               "dictionary.")
                                    .arg(GetName()));
    }
    // Nested scopes (an alter run indexes both of its dictionaries) are all searched.
    for (auto* scope = TBRNRelationshipIndexScope::Current(); scope; scope = scope->Previous()) {
        // A scope matches by the address of the list it was made for, so an index over another
        // list is passed by.
        if (scope->Objects() == source) {
            scope->GetRelationshipsOf(ID, result);
            return;
        }
    }
    // A data dictionary keeps its connections indexed by their ends.
    if (const auto* dd = dynamic_cast<const TBRNDataDictionary*>(source); dd && entity_UseListCache()) {
        dd->GetRelationshipsOfEnd(ID, &result, nullptr);
        return;
    }
    // Otherwise the list's own index, built again after the list or the ends
    // of one of its connections changed. Only for the list that owns the
    // relationships (their changes reach it) and on the program's main thread
    // (the index is built on demand).
    if (source->OwnsObjects() && entity_UseListCache()) {
        const TEntityRelationshipCache& cache = entity_RelationshipCache(*source);
        if (cache.Usable) {
            cache.GetRelationshipsOf(ID, result);
            return;
        }
    }
    // Reached on worker threads outside a scope, for lists that do not own their objects, and when
    // the cache is marked unusable.
    QString parentID;
    QString childID;
    for (TBRNNamedObject* object : *source) {
        if (object->Kind == okRelationship && object->GetConnectionEnds(parentID, childID) && childID == ID)
            result.append(object);
    }
}

// ---------------------------------------------------------------------------
// Relationship index of bulk runs

namespace {
// Each thread has its own chain of scopes, so a scope opened on one thread does not affect
// look-ups on another.
thread_local const TBRNRelationshipIndexScope* entity_CurrentScope = nullptr;
} // namespace

// Indexes the list once for a run of many look-ups and becomes the current scope. It keeps IDs
// instead of pointers, so a relationship deleted meanwhile is simply not found. One added later,
// or given a new child table, is not found under that table, so such changes need a new scope.
TBRNRelationshipIndexScope::TBRNRelationshipIndexScope(const TBRNNamedObjectsList& objects)
    : m_objects(&objects), m_previous(entity_CurrentScope)
{
    QString parentID;
    QString childID;
    for (const TBRNNamedObject* object : objects)
        if (object->Kind == okRelationship && object->GetConnectionEnds(parentID, childID))
            m_byChild[childID].append(object->ID);
    entity_CurrentScope = this;
}

TBRNRelationshipIndexScope::~TBRNRelationshipIndexScope()
{
    // Restores the scope before this one, so scopes must end in the reverse order of their
    // creation and on the thread that made them.
    entity_CurrentScope = m_previous;
}

const TBRNRelationshipIndexScope* TBRNRelationshipIndexScope::Current()
{
    return entity_CurrentScope;
}

void TBRNRelationshipIndexScope::GetRelationshipsOf(const QString& entityID, QList<TBRNNamedObject*>& result) const
{
    const auto found = m_byChild.constFind(entityID);
    if (found == m_byChild.constEnd())
        return;
    QString parentID;
    QString childID;
    for (const QString& id : *found) {
        // The ID is looked up in the live list, and ID, kind and child end are all compared again
        // before the object counts, since the list may have changed since the index was made.
        TBRNNamedObject* object = m_objects->FindByID(id);
        if (object && object->ID == id && object->Kind == okRelationship && object->GetConnectionEnds(parentID, childID)
            && childID == entityID)
            result.append(object);
    }
}

// Refills one shared member list and returns a reference to it, so the next call, also one through
// GetAllConstraints, replaces its content. A relationship without key pairs or without a
// constraint object contributes nothing.
TBRNConstraintsList& TBRNEntity::GetForeignKeyConstraintsOf(const TBRNNamedObjectsList* objects)
{
    ForeignKeyConstraints.Clear();
    QList<TBRNNamedObject*> relationships;
    entity_GetRelationships(objects, relationships);
    for (TBRNNamedObject* relationship : relationships) {
        const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(relationship);
        const auto* link = dynamic_cast<const IBRNDictionaryRelationship*>(relationship);
        if (!keys || !link || keys->GetKeyPairCount() == 0)
            continue;
        auto* constraint = dynamic_cast<TBRNConstraint*>(link->GetForeignKeyConstraintObject());
        if (!constraint)
            continue;
        auto* child = dynamic_cast<TBRNEntity*>(link->GetChildEntity());
        // The constraint's columns are rebuilt from the key pairs at each call. IDs the child
        // table no longer has are left out: for pairs naming A1 and A9 in a table that has just
        // A1, the list holds A1. Without a child table it stays empty.
        constraint->AttributeIDs.clear();
        constraint->AttributeIDs.Entity = child;
        for (int i = 0; i < keys->GetKeyPairCount(); ++i) {
            const QString id = keys->GetPairForeignKeyID(i);
            if (child && child->FindAttributeByID(id))
                constraint->AttributeIDs.append(id);
        }
        ForeignKeyConstraints.Add(constraint);
    }
    return ForeignKeyConstraints;
}

TBRNConstraintsList& TBRNEntity::GetForeignKeyConstraints()
{
    return GetForeignKeyConstraintsOf(nullptr);
}

void TBRNEntity::UpdateCheckConstraintColumns()
{
    for (int i = 0; i < TableConstraints.Count(); ++i) {
        TBRNConstraint* constraint = GetTableConstraint(i);
        if (constraint->ConstraintType != ctCheck)
            continue;
        QStringList ids;
        // The expression is evaluated first, so ids is filled whichever side decides. A
        // table-level check takes the result even when no columns were found; a column-level check
        // then keeps the list it had.
        if (constraint->GetColumnIDsFromExpression(constraint->Value, ids) || constraint->Level == clTable)
            static_cast<QStringList&>(constraint->AttributeIDs) = ids;
    }
}

// Sorts by type, then name, then value, exchanging neighbours until a pass changes nothing. Two
// constraints of the same type named B and A change places; equal ones do not, and without that
// the loop would never end. Names and values are compared with case.
void TBRNEntity::SortConstraints(TBRNConstraintsList& list)
{
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < list.Count(); ++i) {
            const TBRNConstraint* a = list.GetConstraint(i);
            const TBRNConstraint* b = list.GetConstraint(i + 1);
            bool swap = false;
            if (b->ConstraintType < a->ConstraintType) {
                swap = true;
            } else if (b->ConstraintType == a->ConstraintType) {
                const int byName = QString::compare(a->GetName(), b->GetName(), Qt::CaseSensitive);
                swap = byName > 0 || (byName == 0 && QString::compare(a->Value, b->Value, Qt::CaseSensitive) > 0);
            }
            if (swap) {
                list.Exchange(i, i + 1);
                exchanged = true;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Indexes

void TBRNEntity::FindIndexesOnAttributes(const QList<TBRNNamedObject*>& attributes, QList<TBRNIndex*>& result) const
{
    // An index matches when it has exactly these columns in this order. An index on A, B is not
    // found for B, A, nor is one on A, B, C for A, B. Expression entries and null attributes never
    // match, and an empty request finds indexes without columns.
    for (int i = 0; i < Indexes.Count(); ++i) {
        TBRNIndex* index = GetIndex(i);
        if (index->Columns.Count() != attributes.size())
            continue;
        bool same = true;
        for (int c = 0; c < attributes.size() && same; ++c) {
            const TBRNIndexColumn* column = index->GetColumn(c);
            same = column->ColumnKind == 0 && attributes.at(c) && column->AttributeID == attributes.at(c)->ID;
        }
        if (same)
            result.append(index);
    }
}

bool TBRNEntity::HasIndexOnAttributes(const QList<TBRNNamedObject*>& attributes) const
{
    QList<TBRNIndex*> found;
    FindIndexesOnAttributes(attributes, found);
    return !found.isEmpty();
}

// The column may stand at any position of the index, unlike in FindIndexesOnAttributes, which
// needs the whole list to match.
void TBRNEntity::GetIndexesWithAttribute(const TBRNNamedObject* attribute, QList<TBRNIndex*>& result) const
{
    for (int i = 0; i < Indexes.Count(); ++i)
        if (GetIndex(i)->IndexOfAttribute(attribute->ID) >= 0)
            result.append(GetIndex(i));
}

void TBRNEntity::GetIndexesOfKind(int kind, QList<TBRNIndex*>& result) const
{
    for (int i = 0; i < Indexes.Count(); ++i)
        if (GetIndex(i)->KeyKind == kind)
            result.append(GetIndex(i));
}

// ---------------------------------------------------------------------------
// Attributes

bool TBRNEntity::SortAttributesByKeys(const QString& mode)
{
    // Scores each column by up to three letters of the mode, P for key columns and R for required
    // ones, and sorts by falling score. With three columns and mode "PR" the weights are 10 and 8:
    // a required first column gets 3 + 8 = 11, an optional key column in second place 2 + 10 = 12,
    // a plain third one 1, so the second moves to the front.
    const int n = Attributes.Count();
    QList<int> scores;
    for (int i = 0; i < n; ++i) {
        const TBRNAttribute* attribute = GetAttribute(i);
        // The starting value falls from n to 1, which keeps the present order among columns that
        // match the same letters. Each weight is larger than n, so a column with a match comes
        // before one without.
        int score = n - i;
        const bool inKey = attribute->IsPrimaryKey();
        const bool required = attribute->IsNotNull();
        for (int p = 0; p < 3 && p < mode.size(); ++p) {
            const int weight = p == 0 ? 2 * n + 4 : p == 1 ? 2 * n + 2 : 2 * n + 1;
            if (mode.at(p) == QLatin1Char('P') && inKey)
                score += weight;
            if (mode.at(p) == QLatin1Char('R') && required)
                score += weight;
        }
        scores.append(score);
    }
    bool changed = false;
    for (int p = 0; p < n; ++p) {
        int best = p;
        for (int i = p; i < n; ++i)
            if (scores.at(i) >= scores.at(best))
                best = i;
        if (best != p) {
            Attributes.Exchange(p, best);
            // The scores move with the columns; otherwise a position would no longer mean the same
            // column in both lists.
            scores.swapItemsAt(p, best);
            changed = true;
        }
    }
    // The change is raised even when nothing moved; the return value says whether anything did.
    DoChange();
    return changed;
}

bool TBRNEntity::HasAutonumberAttribute() const
{
    for (int i = 0; i < Attributes.Count(); ++i) {
        const TBRNAttribute* attribute = GetAttribute(i);
        // Columns of type group 6 count here as well, while Check counts IsAutoNumber alone.
        if (attribute->IsAutoNumber() || attribute->GetTypeGroup() == 6)
            return true;
    }
    return false;
}

void TBRNEntity::GetPackageAttributes(const QString& name, QList<TBRNAttribute*>& result) const
{
    // The name is compared with case. An empty name finds the columns without a package, such as
    // those AddAttributeCopy has made.
    for (int i = 0; i < Attributes.Count(); ++i)
        if (GetAttribute(i)->PackageName == name)
            result.append(GetAttribute(i));
}

QString TBRNEntity::GetPackageAttributeNames(const QString& name) const
{
    QList<TBRNAttribute*> attributes;
    GetPackageAttributes(name, attributes);
    QStringList names;
    for (const TBRNAttribute* attribute : attributes)
        names.append(attribute->GetName());
    return names.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------
// Texts

void TBRNEntity::SetAbbreviation(const QString& text)
{
    // An unchanged text returns early, so setting the same abbreviation again raises no event.
    if (text == Abbreviation)
        return;
    Abbreviation = text;
    DoNameChange();
}

// Each column starts with a line break and the indent, and the last comma is cut off. Columns Id
// and Name with a four-blank indent give two lines, "    Id," and "    Name". A table without
// columns gives an empty text, which the cut leaves as it is.
QString TBRNEntity::GetColumnList(const QString& indent) const
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    const QString begin = s ? s->DELIMITERDMLBEGIN : QString();
    const QString end = s ? s->DELIMITERDMLEND : QString();
    QString result;
    for (const TBRNNamedObject* attribute : Attributes)
        result += QStringLiteral("\r\n") + indent + begin + attribute->GetName() + end + QLatin1Char(',');
    result.chop(1);
    return result;
}

// Kind 0 gives a SELECT, 1 an INSERT and 2 an UPDATE; another number gives an empty text.
QString TBRNEntity::GetSQLTemplate(int kind) const
{
    static const QString crlf = QStringLiteral("\r\n");
    const QString table = GetQuotedQualifiedName();
    switch (kind) {
    case 0:
        return QStringLiteral("SELECT") + GetColumnList(QStringLiteral("    ")) + crlf + QStringLiteral("FROM ") + table;
    case 1:
        // For the values the indent ends in a colon, which turns the column Id into the parameter
        // ":Id".
        return QStringLiteral("INSERT INTO ") + table + crlf + QLatin1Char('(') + GetColumnList(QStringLiteral("    "))
               + crlf + QStringLiteral(")VALUES") + crlf + QLatin1Char('(') + GetColumnList(QStringLiteral("    :"))
               + crlf + QLatin1Char(')');
    case 2: {
        const TBRNDatabaseSettings* s = GetDatabaseSettings();
        const QString begin = s ? s->DELIMITERDMLBEGIN : QString();
        const QString end = s ? s->DELIMITERDMLEND : QString();
        QString result = QStringLiteral("UPDATE ") + table + crlf + QStringLiteral("SET");
        QString sets;
        for (const TBRNNamedObject* attribute : Attributes) {
            const QString name = begin + attribute->GetName() + end;
            // The parameter keeps the delimiters: with square brackets the column Id gives "[Id] =
            // :[Id]".
            sets += crlf + QStringLiteral("    ") + name + QStringLiteral(" = :") + name + QLatin1Char(',');
        }
        sets.chop(1);
        return result + sets + crlf + QStringLiteral("WHERE <condition>");
    }
    default:
        return QString();
    }
}

QString TBRNEntity::GetCreateTableSQL(bool skipDisabled, bool withoutTriggers)
{
    // With no builder the script is empty and no error is raised; GetCreateScript behaves the same
    // way.
    IBRNModelSQLText* builder = GetModelSQLText();
    return builder ? builder->CreateTableSQL(this, skipDisabled, withoutTriggers) : QString();
}

QString TBRNEntity::GetCreateScript(bool skipDisabled, const TBRNNamedObjectsList* objects)
{
    IBRNModelSQLText* builder = GetModelSQLText();
    return builder ? builder->CreateTableScript(this, skipDisabled, objects) : QString();
}

// ---------------------------------------------------------------------------
// Child handlers

void TBRNEntity::OnChildChange(TBRNNamedObject*)
{
    DoChange();
}

// Listeners get the child that was renamed, not the table, so a handler has to look at the class
// of its sender.
void TBRNEntity::OnChildNameChange(TBRNNamedObject* child)
{
    if (OnNameChange)
        OnNameChange(child);
}

void TBRNEntity::DoChildAdded(TBRNNamedObject* child)
{
    if (OnChildAdded)
        OnChildAdded(child);
}

// Runs for a child taken out of Attributes, Indexes or Triggers. The child must still be readable,
// because a column's ID is needed to find the places that refer to it.
void TBRNEntity::OnChildRemoved(TBRNNamedObject* child)
{
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(child)) {
        // The record holds plain pointers, so an entry left behind would point to a column that is
        // gone.
        KeyChangeRecord.removeAll(attribute);
        for (int i = 0; i < Indexes.Count(); ++i)
            GetIndex(i)->RemoveAttribute(attribute);
        PrimaryKey->AttributeIDs.RemoveAttribute(attribute);
        // Walks backwards because deleting an entry moves the later ones down.
        for (int i = TableConstraints.Count() - 1; i >= 0; --i) {
            TBRNConstraint* constraint = GetTableConstraint(i);
            // Constraints that never named the column are left alone, also those whose column list
            // is empty anyway.
            if (!constraint->AttributeIDs.contains(attribute->ID, Qt::CaseInsensitive))
                continue;
            constraint->AttributeIDs.RemoveAttribute(attribute);
            // A column-level constraint goes with its column; a table-level one goes when its last
            // column does. A table-level unique constraint on A, B therefore survives the loss of
            // A and is deleted when B goes too.
            if (constraint->Level == clColumn || constraint->AttributeIDs.isEmpty())
                TableConstraints.Delete(constraint);
        }
    }
    // Despite its name this event is raised for removed indexes and triggers as well.
    if (OnAttributeRemoved)
        OnAttributeRemoved(child);
    DoChange();
}

// ---------------------------------------------------------------------------
// Properties

QString TBRNEntity::GetPropertyValue(const QString& propertyName) const
{
    // The base class answers first and the names below replace its answer, even with an empty
    // value.
    QString result = TBRNObjectWithConnections::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("NUMATTRIBUTES")) {
        result = QString::number(Attributes.Count());
    } else if (name == QLatin1String("PKCONSTRAINTNAME")) {
        // The constraint object has a name even without key columns, so an unused key is reported
        // as empty.
        result = PrimaryKey->AttributeIDs.isEmpty() ? QString() : PrimaryKey->GetName();
    } else if (name == QLatin1String("PKATTRIBUTES")) {
        QStringList names;
        PrimaryKey->GetAttributeIDs().GetAttributeNames(names);
        result = names.join(QStringLiteral(", "));
    } else if (name == QLatin1String("TABLEOPTIONS")) {
        result = TableOptions;
    } else if (name == QLatin1String("BEGINTABLESCRIPT")) {
        result = BeginTableScript;
    } else if (name == QLatin1String("ENDTABLESCRIPT")) {
        result = EndTableScript;
    } else if (name == QLatin1String("PKCONSTRAINTOPTIONS")) {
        result = PrimaryKey->ConstraintOptions;
    }
    return result;
}

void TBRNEntity::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // NUMATTRIBUTES, PKCONSTRAINTNAME and PKATTRIBUTES can be read but have no branch here, so a
    // value for them reaches the base class alone.
    TBRNObjectWithConnections::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("TABLEOPTIONS"))
        TableOptions = value;
    else if (name == QLatin1String("BEGINTABLESCRIPT"))
        BeginTableScript = value;
    else if (name == QLatin1String("ENDTABLESCRIPT"))
        EndTableScript = value;
    else if (name == QLatin1String("PKCONSTRAINTOPTIONS"))
        PrimaryKey->ConstraintOptions = value;
}

int TBRNEntity::GetPropertyAccess(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("PKATTRIBUTES"))
        return 1;
    if (name == QLatin1String("COMMENT")) {
        // Comments get access 0 when the settings allow table comments; without settings, or with
        // comments off, the base class decides.
        const TBRNDatabaseSettings* s = GetDatabaseSettings();
        if (s && s->enabletablecomments)
            return 0;
    }
    return TBRNObjectWithConnections::GetPropertyAccess(propertyName);
}

// Replaces the inherited validation with none, so any value passes here; the table's name is
// tested in Check instead.
void TBRNEntity::ValidatePropertyValue(const QString&, const QString&) {}

// ---------------------------------------------------------------------------
// Check

bool TBRNEntity::Check(int option, const TBRNModelMessageEvent& callback)
{
    // Reports through the callback and returns true whatever it finds. It also alters the table:
    // column lists of checks are refreshed, and table options, scripts and triggers the target
    // does not support are removed. Without settings the steps that depend on the target are
    // skipped and nothing is removed.
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // 1.
    UpdateCheckConstraintColumns();
    // 2.
    ValidateQualifiedName(GetUnquotedQualifiedName(), QStringLiteral("Entity name"), true, false, callback,
                          s ? s->maxtablenamelength : -1, nullptr);
    CheckCommentCharacters(this, callback);
    // 3.
    Attributes.CheckUniqueQualifiedNames(QStringLiteral("Attribute name"), callback);
    // 4.
    if (s && s->pkontop && !IsPrimaryKeyInFront())
        ReportMessage(mlError, QStringLiteral("Entity's primary key attributes not on top."), callback);
    // 5.
    if (s && !s->enabletableoptions && !TableOptions.isEmpty()) {
        TableOptions.clear();
        ReportMessage(mlWarning,
                      QStringLiteral("Table options are not supported by the target DBMS. Table options made empty."),
                      callback);
    }
    // 6.
    if (s && !s->enablebeginendtablescripts) {
        if (!BeginTableScript.isEmpty()) {
            BeginTableScript.clear();
            ReportMessage(mlWarning,
                          QStringLiteral("Pre table scripts are not supported by the target DBMS. Pre table scripts "
                                         "made empty."),
                          callback);
        }
        if (!EndTableScript.isEmpty()) {
            EndTableScript.clear();
            ReportMessage(mlWarning,
                          QStringLiteral("Post table scripts are not supported by the target DBMS. Post table scripts "
                                         "made empty."),
                          callback);
        }
    }
    // 7.
    if (PrimaryKey->AttributeIDs.isEmpty()) {
        ReportMessage(mlWarning, QStringLiteral("Entity has no primary key."), callback);
    } else {
        const QString keyName = PrimaryKey->GetName();
        // The key itself is passed along so that it is not counted as its own duplicate.
        // GetAllConstraints brings in the foreign keys too, so a clash with one of them is found.
        if (!GetAllConstraints().IsNameUnique(keyName, PrimaryKey.get()))
            ReportMessage(mlError,
                          QStringLiteral("%1 constraint name \"%2\" is not unique.")
                              .arg(QStringLiteral("Primary Key"), keyName),
                          callback);
        PrimaryKey->Check(option, callback);
    }
    // 8.
    if (Attributes.IsEmpty())
        ReportMessage(mlWarning, QStringLiteral("Entity has no attributes."), callback);
    // 9.
    if (s && s->pkimplicitunique && PrimaryKey->AttributeIDs.size() == 1) {
        for (int i = 0; i < TableConstraints.Count(); ++i) {
            const TBRNConstraint* constraint = GetTableConstraint(i);
            // A unique constraint over two or more columns is accepted even when it contains the
            // key column; just the single-column case repeats the key.
            if (constraint->ConstraintType == ctUnique && constraint->AttributeIDs.size() == 1
                && constraint->AttributeIDs.first() == PrimaryKey->AttributeIDs.first())
                ReportMessage(mlError,
                              QStringLiteral("Unique constraint \"%1\" not allowed because the constraint's attribute "
                                             "is the only attribute in the primary key. Primary key is already unique.")
                                  .arg(constraint->GetName()),
                              callback);
        }
    }
    // 10.
    int autoNumbers = 0;
    for (int i = 0; i < Attributes.Count(); ++i) {
        TBRNAttribute* attribute = GetAttribute(i);
        attribute->Check(option, callback);
        if (attribute->IsAutoNumber())
            ++autoNumbers;
    }
    if (autoNumbers > 1)
        ReportMessage(mlError, QStringLiteral("Entity has more than one identity attribute."), callback);
    // 11.
    for (int i = 0; i < Indexes.Count(); ++i)
        GetIndex(i)->Check(option, callback);
    for (int i = 0; i < TableConstraints.Count(); ++i)
        GetTableConstraint(i)->Check(option, callback);
    // 12.
    for (int i = Triggers.Count() - 1; i >= 0; --i) {
        // Walks backwards because unsupported triggers are deleted during the loop. Without
        // settings the triggers are kept and checked.
        TBRNNamedObject* trigger = Triggers.GetObject(i);
        if (!s || s->enabletriggers) {
            trigger->Check(option, callback);
        } else {
            ReportMessage(mlError, QStringLiteral("Target DBMS does not support triggers. Trigger will be removed."),
                          callback);
            Triggers.Delete(trigger);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Element

QString TBRNEntity::WriteProperties() const
{
    // Shares entity_AppendProperties with AppendElement, so both ways of writing give the same
    // content. LoadFromText compares against this text to see whether anything changed.
    QString result;
    entity_AppendProperties(result);
    return result;
}

// For the table class itself the element goes straight into the output, with no separate text
// built for the table. The test is on the exact run-time class, so a derived class takes the
// inherited way.
void TBRNEntity::AppendElement(QString& out) const
{
    // A class derived from the table may write its element its own way.
    if (typeid(*this) != typeid(TBRNEntity)) {
        TBRNObjectWithConnections::AppendElement(out);
        return;
    }
    const QString tag = ObjectKindTag(Kind);
    AppendOpeningTag(out, tag);
    entity_AppendProperties(out);
    AppendClosingTag(out, tag);
}

// Empty values are left out, except the column list, which is written without a test. The table's
// own fields come before PKCON and the child lists, which lets ReadProperties read them from the
// front of the text without a copy.
void TBRNEntity::entity_AppendProperties(QString& result) const
{
    AppendDatabaseProperties(result);
    if (!Abbreviation.isEmpty())
        result += WriteFieldValue(QStringLiteral("ABBR"), Abbreviation);
    if (!BeginTableScript.isEmpty())
        result += WriteFieldValue(QStringLiteral("BEGINTABLESCR"), BeginTableScript);
    if (!EndTableScript.isEmpty())
        result += WriteFieldValue(QStringLiteral("ENDTABLESCR"), EndTableScript);
    if (!TableOptions.isEmpty())
        result += WriteFieldValue(QStringLiteral("TABOPT"), TableOptions);
    if (!PrimaryKey->AttributeIDs.isEmpty())
        PrimaryKey->AppendElementAs(result, QStringLiteral("PKCON"));
    // The child lists are written straight into the table's text.
    Attributes.AppendListText(result);
    if (!Indexes.IsEmpty())
        Indexes.AppendListText(result);
    if (!Triggers.IsEmpty())
        Triggers.AppendListText(result);
    if (!TableConstraints.IsEmpty())
        TableConstraints.AppendListText(result);
}

void TBRNEntity::entity_ReadPrimaryKey(const QString& rawContent)
{
    PrimaryKey->ReadProperties(rawContent);
    // Type and level are set after the read so that values in the text cannot turn the key into
    // another sort of constraint.
    PrimaryKey->ConstraintType = ctPrimaryKey;
    PrimaryKey->Level = clTable;
}

// Replaces the table's content with that of the text. The old children go first, then the own
// fields and the key are read, and the children come last, because LoadChildren ends by sorting
// the key by the loaded columns.
bool TBRNEntity::ReadProperties(const QString& text)
{
    // The table's own elements, without its child lists (most of the text,
    // which is therefore never copied).
    // Mostly they stand in front of the child lists and are read in place.
    static const QStringList childTags{QStringLiteral("PKCON"), QStringLiteral("ATTRIBUTES"),
                                       QStringLiteral("INDEXES"), QStringLiteral("TRIGGERS"),
                                       QStringLiteral("CONSTRAINTS")};
    const qsizetype ownEnd = XMLTextEndBeforeElements(childTags, text);
    // Three cases: the whole text holds no child elements and is used as it is; an end of 300
    // means the first 300 characters are read in place; a negative end means own fields are mixed
    // with child elements and a stripped copy is made. The in-place form shares the memory of text
    // and is valid while text lives.
    const QString ownText = ownEnd == text.size() ? text
                            : ownEnd >= 0         ? QString::fromRawData(text.constData(), ownEnd)
                                                  : RemoveXMLTags(childTags, text);
    const bool result = TBRNObjectWithConnections::ReadProperties(ownText);

    // LoadChildren appends to the lists, so children left here would stand beside the ones read.
    Attributes.FreeAll();
    Indexes.FreeAll();
    Triggers.FreeAll();
    TableConstraints.FreeAll();
    PrimaryKey->AttributeIDs.clear();

    QString value;
    // Each field is searched from position 1 again, so the order of the fields does not matter.
    int pos = 1;
    ReadFieldValue(QStringLiteral("ABBR"), pos, ownText, value);
    SetAbbreviation(value);
    pos = 1;
    ReadFieldValue(QStringLiteral("BEGINTABLESCR"), pos, ownText, BeginTableScript);
    pos = 1;
    ReadFieldValue(QStringLiteral("ENDTABLESCR"), pos, ownText, EndTableScript);
    pos = 1;
    ReadFieldValue(QStringLiteral("TABOPT"), pos, ownText, TableOptions);

    pos = 1;
    ReadRawFieldValue(QStringLiteral("PKCON"), pos, text, value);
    entity_ReadPrimaryKey(value);
    // Reading may have brought another ID for the key; this sets it back to the table's ID plus
    // "-PK".
    SetID(ID);
    // The children keep the IDs in the text, because the key, the indexes and the constraints
    // refer to columns by them.
    LoadChildren(text, false);
    return result;
}

namespace {

// The child kinds a table reads, in reading order.
struct entity_ChildKind {
    const char* ListTag;
    const char* Tag;
};
// The order matters: LoadChildren pairs each entry with a class by position and treats entry 0 as
// the columns.
constexpr entity_ChildKind entity_ChildKinds[] = {
    {"ATTRIBUTES", "ATTR"}, {"INDEXES", "INDEX"}, {"TRIGGERS", "TRIGGER"}, {"CONSTRAINTS", "CONSTRAINT"}};

// Whether the text holds a character beyond Latin-1; read in blocks whose
// characters are or-ed together, which the compiler does several at a time.
bool entity_HasCharBeyondLatin1(QStringView text)
{
    // Or-ing a block gives a value above 0xFF exactly when one of its characters is above it, so
    // one test covers 64 characters. A text of 150 characters takes two blocks and then 22 single
    // tests.
    const char16_t* t = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i + 64 <= n; i += 64) {
        char16_t all = 0;
        for (qsizetype k = 0; k < 64; ++k)
            all |= t[i + k];
        if (all > 0xFF)
            return true;
    }
    for (; i < n; ++i)
        if (t[i] > 0xFF)
            return true;
    return false;
}

} // namespace

namespace {
QString entity_DamageWhat(const TBRNEntity* entity)
{
    return QStringLiteral("The element of the table \"%1\"").arg(entity->GetName());
}
} // namespace

const QStringList& TBRNEntity::ChildElementTags()
{
    // List tag and element tag alternate, so the element tag of kind k stands at 2k + 1, for
    // example "INDEX" at 3. LoadChildren depends on this layout. The list is built once, at the
    // first call.
    static const QStringList tags = [] {
        QStringList list;
        for (const entity_ChildKind& kind : entity_ChildKinds)
            list << QString::fromLatin1(kind.ListTag) << QString::fromLatin1(kind.Tag);
        return list;
    }();
    return tags;
}

// Appends the children found in the text to the lists without emptying them; the callers here do
// that first. With newIDs each child gets an ID of its own instead of the one in the text. The
// kinds are read in the order of the table above, columns first.
void TBRNEntity::LoadChildren(const QString& text, bool newIDs)
{
    struct Kind {
        const char* ListTag;
        const char* Tag;
        TBRNNamedObjectClass Class;
    };
    const Kind kinds[] = {{entity_ChildKinds[0].ListTag, entity_ChildKinds[0].Tag, ClassOf<TBRNAttribute>()},
                          {entity_ChildKinds[1].ListTag, entity_ChildKinds[1].Tag, ClassOf<TBRNIndex>()},
                          {entity_ChildKinds[2].ListTag, entity_ChildKinds[2].Tag, entity_TriggerClass()},
                          {entity_ChildKinds[3].ListTag, entity_ChildKinds[3].Tag, ClassOf<TBRNConstraint>()}};
    QStringList listTags;
    for (const Kind& kind : kinds)
        listTags.append(QString::fromLatin1(kind.ListTag));
    // Where the text is part of a loaded model text whose damage scan
    // recorded the children's tags, their ends are looked up; otherwise the
    // list blocks are found in one pass over the text.
    qsizetype base = 0;
    const XMLElementIndex* index = XMLElementIndexScope::For(text, base);
    qsizetype listIndexed[std::size(kinds)];
    qsizetype tagIndexed[std::size(kinds)];
    // The recorded index is used for all kinds or for none: a single tag it does not know sets it
    // to null, and the following kinds then get -1 as well.
    for (qsizetype k = 0; k < qsizetype(std::size(kinds)); ++k) {
        listIndexed[k] = index ? index->NameIndex(listTags.at(k)) : -1;
        tagIndexed[k] = index ? index->NameIndex(ChildElementTags().at(2 * k + 1)) : -1;
        if (listIndexed[k] < 0 || tagIndexed[k] < 0)
            index = nullptr;
    }
    QList<XMLFirstElement> blocks;
    if (index) {
        for (qsizetype k = 0; k < qsizetype(std::size(kinds)); ++k)
            blocks.append(index->First(listIndexed[k], base, text));
    } else {
        blocks = FindFirstXMLElements(listTags, text);
    }
    // Only a character beyond Latin-1 can match a letter of a list tag when
    // case is ignored in full; without one the tag search above says it all.
    // Asked only for a list tag that is missing.
    int beyondLatin1 = -1;
    auto hasBeyondLatin1 = [&] {
        if (beyondLatin1 < 0)
            beyondLatin1 = entity_HasCharBeyondLatin1(text) ? 1 : 0;
        return beyondLatin1 == 1;
    };
    for (qsizetype k = 0; k < qsizetype(std::size(kinds)); ++k) {
        const Kind& kind = kinds[k];
        // The elements of a kind are read from its list block, so that a
        // nested element of the same tag elsewhere is never taken for a child.
        // Text without the list block (bare elements of copied columns) is
        // read as it stands. A list tag without its element gives no children.
        // The block is read where it stands in the text, never copied whole.
        const QString& listTag = listTags.at(k);
        const XMLFirstElement& found = blocks.at(k);
        // Both stay 0 when a list tag has no complete element; the search range is then empty and
        // the kind gets no children.
        qsizetype position = 0;
        qsizetype limit = 0;
        if (found.Found) {
            position = found.Begin;
            limit = found.End;
        } else if (!found.OpenTagFound
                   && !(hasBeyondLatin1()
                        && text.contains(QLatin1Char('<') + listTag + QLatin1Char('>'), Qt::CaseInsensitive))) {
            limit = text.size();
        }
        const QString tag = QString::fromLatin1(kind.Tag);
        qsizetype elementBegin = 0;
        qsizetype elementEnd = 0;
        QString element;
        // Either search moves position past the element it finds and sets the begin and end of its
        // content, so repeated calls walk through the block.
        auto nextElement = [&] {
            return index ? index->FindRange(tagIndexed[k], base, position, text, limit, elementBegin, elementEnd)
                         : FindXMLTagRange(tag, position, text, limit, elementBegin, elementEnd);
        };
        // Only blanks stand between the elements of a list block: an element
        // of another name there (a changed tag) is reported, never skipped.
        const bool checkGaps = found.Found;
        // Marks where the last element ended. In a block starting at 100 with the first opening
        // tag at 102, the range 100 to 102 is checked; if that element ends at 180 and the next
        // opens at 183, 180 to 183 follows.
        qsizetype gapFrom = position;
        // Remembers that an empty element stopped the loop. What follows it is not read, so the
        // check up to the end of the block is then left out.
        bool endedByEmpty = false;
        // An empty element ends the list, as a missing one does.
        while (nextElement()) {
            if (elementEnd <= elementBegin) {
                endedByEmpty = true;
                break;
            }
            if (checkGaps) {
                CheckXMLListGap(text, gapFrom, XMLOpeningTagBefore(text, elementBegin), entity_DamageWhat(this),
                                listTag, tag);
                gapFrom = position;
            }
            // The child reads its element where it stands in the text: the
            // text outlives the read, and the children's readers keep only
            // values taken out of it, never the element itself.
            element = QString::fromRawData(text.constData() + elementBegin, elementEnd - elementBegin);
            // Read children take their IDs from the text; only new ones need an ID.
            // A column's reader sets every value of its data type: the data
            // type starts without the target's defaults.
            TBRNNamedObject* child = nullptr;
            if (k == 0) {
                // The object is in force during the creation of the column; the braces end it
                // before the column's text is read.
                const TBRNDataTypeReadScope madeToBeRead;
                child = entity_AddChild(kind.Class, newIDs, newIDs);
            } else {
                child = entity_AddChild(kind.Class, newIDs, newIDs);
            }
            if (!child)
                continue;
            // Kept before the read because the text brings its own ID, which would otherwise
            // replace the new one.
            const QString newID = child->ID;
            child->ReadProperties(element);
            if (newIDs)
                child->SetID(newID);
        }
        // Checks the rest of the block after the last element, which the loop cannot do because it
        // checks in front of an element it has found.
        if (checkGaps && !endedByEmpty)
            CheckXMLListGap(text, gapFrom, limit, entity_DamageWhat(this), listTag, tag);
    }
    // Runs after all columns are in, because an ID in the key without a matching column would be
    // dropped.
    SortPrimaryKey();
    DoChange();
}

// Removes the children one at a time so that the lists' removal handlers can run. Columns go
// first, while the indexes and constraints that OnChildRemoved has to adjust still exist.
// TableConstraints has no handler bound here and is emptied at once.
void TBRNEntity::entity_DeleteAllChildren()
{
    for (int i = Attributes.Count() - 1; i >= 0; --i)
        Attributes.Delete(Attributes.GetObject(i));
    KeyChangeRecord.clear();
    for (int i = Indexes.Count() - 1; i >= 0; --i)
        Indexes.Delete(Indexes.GetObject(i));
    for (int i = Triggers.Count() - 1; i >= 0; --i)
        Triggers.Delete(Triggers.GetObject(i));
    TableConstraints.FreeAll();
}

void TBRNEntity::LoadFromText(const QString& text)
{
    // Text equal to the present state changes nothing: the children and pointers to them stay
    // valid, and no event is raised.
    if (text == WriteProperties())
        return;
    entity_DeleteAllChildren();
    ReadProperties(text);
    // The record must not carry entries over from the former columns, which have been deleted.
    KeyChangeRecord.clear();
    DoChange();
}

// Holds the key, the four child lists and the user-defined properties. Name, abbreviation, table
// options and scripts are not part of it, so RestoreEditSnapshot does not bring them back.
QString TBRNEntity::entity_SnapshotText() const
{
    QString result;
    if (!PrimaryKey->AttributeIDs.isEmpty())
        result += PrimaryKey->WriteElement(QStringLiteral("PKCON"));
    result += Attributes.SaveToText();
    result += Indexes.SaveToText();
    result += Triggers.SaveToText();
    result += TableConstraints.SaveToText();
    result += WriteSettingsList(QStringLiteral("USERDEFPROPS"), UserDefinedProperties);
    return result;
}

void TBRNEntity::SaveEditSnapshot()
{
    // There is room for one snapshot; saving again replaces the former one.
    EditSnapshot = entity_SnapshotText();
}

void TBRNEntity::RestoreEditSnapshot()
{
    // Restoring uses the snapshot up, so SaveEditSnapshot has to run again before the next
    // restore; an empty snapshot would be read as a table without children.
    const QString snapshot = EditSnapshot;
    EditSnapshot.clear();
    // When nothing was edited the children are left in place and no change is raised.
    if (entity_SnapshotText() == snapshot)
        return;
    // Emptied before the read so that properties added during the edit do not remain beside the
    // restored ones.
    UserDefinedProperties.Clear();
    int pos = 1;
    ReadSettingsList(QStringLiteral("USERDEFPROPS"), UserDefinedProperties, pos, snapshot);
    entity_DeleteAllChildren();
    // The key is read after the children here, unlike in ReadProperties, so the sort inside
    // LoadChildren does not touch it and it keeps the order of the snapshot.
    LoadChildren(snapshot, false);
    QString pk;
    pos = 1;
    ReadRawFieldValue(QStringLiteral("PKCON"), pos, snapshot, pk);
    PrimaryKey->AttributeIDs.clear();
    entity_ReadPrimaryKey(pk);
    // Gives the key its derived ID again after the read.
    SetID(ID);
    KeyChangeRecord.clear();
    DoChange();
}
