/*
 * Answers questions about lists of dictionary objects: which connections and relationships touch
 * an object, what its parents and children are, in what order dependent objects must come, and
 * which objects belong to a selection. Most queries scan a list the caller passes and append
 * matches to a result list. Connections are recognised by the end IDs an object reports, while
 * entities are reached through the relationship interface. GetIdentifyingAncestors also uses the
 * Marked flag of the objects, which SetConnectionsMarked resets between walks. The rest handles
 * dotted names, owner chains and page setup texts.
 */
#include "model/DataDictionaryHelpers.h"

#include "foundation/Services.h"
#include "foundation/StringUtils.h"
#include "model/zAttribute.h"
#include "model/zConnection.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QStringList ddhelp_Parts(const QString& text)
{
    return RemoveQuoteChars(text).split(QLatin1Char('.'));
}

// Counts from the right with n starting at 1, so the object name is found however many qualifiers
// stand before it. For "srv.db.dbo.T" n = 1 gives T and n = 4 gives srv; for "dbo.T" n = 3 gives
// "".
QString ddhelp_PartFromEnd(const QString& text, int n)
{
    if (text.isEmpty())
        return QString();
    const QStringList parts = ddhelp_Parts(text);
    return parts.size() >= n ? parts.at(parts.size() - n) : QString();
}

// The interface is reached by a cast across the class hierarchy, and const is removed so that a
// non-const interface pointer can be returned. The result is null for another Kind and for a
// relationship whose class does not implement the interface.
IBRNDictionaryRelationship* ddhelp_Relationship(const TBRNNamedObject* object)
{
    if (!object || object->Kind != okRelationship)
        return nullptr;
    return dynamic_cast<IBRNDictionaryRelationship*>(const_cast<TBRNNamedObject*>(object));
}

void ddhelp_AddOnce(TBRNObjectList& result, TBRNNamedObject* object)
{
    if (object && !result.contains(object))
        result.append(object);
}

// The entities whose attached objects lie in the universe: a connection's
// ends are objects of the universe.
TBRNNamedObject* ddhelp_FindByIDExact(const TBRNObjectList& list, const QString& id)
{
    for (TBRNNamedObject* object : list)
        if (object->ID == id)
            return object;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Connections

bool IsConnectionObject(const TBRNNamedObject* object)
{
    // Only the returned flag matters here; the two IDs are filled because the call demands them.
    QString parent, child;
    return object && object->GetConnectionEnds(parent, child);
}

// Narrower than IsConnectionObject: a connection of another kind, or a relationship that reports
// no ends, does not count.
bool IsRelationshipObject(const TBRNNamedObject* object)
{
    return object && object->Kind == okRelationship && IsConnectionObject(object);
}

// Gives "" for null. The queries below call it only after IsRelationshipObject has confirmed that
// there are ends to read.
QString ConnectionParentID(const TBRNNamedObject* connection)
{
    QString parent, child;
    if (connection)
        connection->GetConnectionEnds(parent, child);
    return parent;
}

QString ConnectionChildID(const TBRNNamedObject* connection)
{
    QString parent, child;
    if (connection)
        connection->GetConnectionEnds(parent, child);
    return child;
}

// Gives the entity itself where ConnectionParentID gives its ID, and it needs no list to search.
// The price is that it works for relationships only and returns null for other connections.
TBRNNamedObject* RelationshipParentEntity(const TBRNNamedObject* relationship)
{
    IBRNDictionaryRelationship* rel = ddhelp_Relationship(relationship);
    return rel ? rel->GetParentEntity() : nullptr;
}

TBRNNamedObject* RelationshipChildEntity(const TBRNNamedObject* relationship)
{
    IBRNDictionaryRelationship* rel = ddhelp_Relationship(relationship);
    return rel ? rel->GetChildEntity() : nullptr;
}

// Appends without clearing, so calls for several IDs can gather in one list; a caller wanting only
// this answer passes an empty one.
void GetConnectionsByChildID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        QString parent, child;
        if (object->GetConnectionEnds(parent, child) && child == id)
            result.append(object);
    }
}

void GetConnectionsByParentID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        QString parent, child;
        if (object->GetConnectionEnds(parent, child) && parent == id)
            result.append(object);
    }
}

// One test covers both ends, so a connection that links an object to itself is appended once.
void GetConnectionsOfObject(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        QString parent, child;
        if (object->GetConnectionEnds(parent, child) && (parent == id || child == id))
            result.append(object);
    }
}

void GetRelationshipsByChildID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (IsRelationshipObject(object) && ConnectionChildID(object) == id)
            result.append(object);
}

void GetRelationshipsByParentID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (IsRelationshipObject(object) && ConnectionParentID(object) == id)
            result.append(object);
}

void GetRelationshipsOfObject(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    // Unlike its two neighbours for one end, this query starts the result afresh.
    result.clear();
    for (TBRNNamedObject* object : list)
        if (IsRelationshipObject(object) && (ConnectionParentID(object) == id || ConnectionChildID(object) == id))
            result.append(object);
}

// A relationship from an entity to itself appears in both lists.
void GetParentAndChildRelationships(const QString& id, const TBRNObjectList& list, TBRNObjectList& asChild,
                                    TBRNObjectList& asParent)
{
    GetRelationshipsByChildID(id, list, asChild);
    GetRelationshipsByParentID(id, list, asParent);
}

// Appends once per relationship: a parent linked to the child by two foreign keys is listed twice,
// and callers that need distinct entities must filter.
void GetParentEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (IsRelationshipObject(object) && ConnectionChildID(object) == id)
            if (TBRNNamedObject* parent = RelationshipParentEntity(object))
                result.append(parent);
}

void GetChildEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (IsRelationshipObject(object) && ConnectionParentID(object) == id)
            if (TBRNNamedObject* child = RelationshipChildEntity(object))
                result.append(child);
}

void GetRelatedEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        if (!IsRelationshipObject(object))
            continue;
        const QString parent = ConnectionParentID(object);
        const QString child = ConnectionChildID(object);
        if (parent != id && child != id)
            continue;
        // The far end is taken: the parent when id is the child, otherwise the child. For a
        // self-relationship both IDs equal id and the entity itself is returned.
        TBRNNamedObject* other = parent != id ? RelationshipParentEntity(object) : RelationshipChildEntity(object);
        if (other)
            result.append(other);
    }
}

// Climbs depth first from child to parent. If Line depends on Order and Order on Customer, both
// identifying, starting at Line gives Order, then Customer. The marks are left set afterwards, so
// SetConnectionsMarked(false, list) has to run before a fresh walk, or relationships already
// followed will be missed.
void GetIdentifyingAncestors(const TBRNObjectList& list, const TBRNNamedObject* entity, TBRNObjectList& result)
{
    if (!entity)
        return;
    for (TBRNNamedObject* object : list) {
        if (!IsRelationshipObject(object) || object->Marked || RelationshipChildEntity(object) != entity)
            continue;
        if (const auto* rel = dynamic_cast<const TBRNRelationship*>(object); rel && rel->RelType == rtNonIdentifying)
            continue;
        // Set before the recursion: in a cycle of relationships the walk would otherwise come back
        // here endlessly. An ancestor reached by two different relationships is still appended
        // twice.
        object->Marked = true;
        if (TBRNNamedObject* parent = RelationshipParentEntity(object)) {
            result.append(parent);
            GetIdentifyingAncestors(list, parent, result);
        }
    }
}

// Objects that are not connections keep their mark.
void SetConnectionsMarked(bool value, const TBRNObjectList& list)
{
    for (TBRNNamedObject* object : list)
        if (IsConnectionObject(object))
            object->Marked = value;
}

// ---------------------------------------------------------------------------
// Dependency order

void OrderByDependencies(TBRNObjectList& list)
{
    // Puts parents before their children and otherwise keeps the given order as far as it can. For
    // Line, Order, Customer the first pass places Customer, the second Order and the third Line.
    // The copy is needed because list is emptied and refilled.
    const TBRNObjectList work0 = list;
    // Only parents in this set can hold an object back; one outside the list would never be
    // placed, and its children would wait for ever.
    const QSet<TBRNNamedObject*> given(work0.cbegin(), work0.cend());
    // The parents of every object, once per relationship, from one pass over
    // each owner list: child ID -> parent entities.
    QHash<const TBRNNamedObjectsList*, QHash<QString, TBRNObjectList>> parentsByOwner;
    QHash<TBRNNamedObject*, TBRNObjectList> parents;
    for (TBRNNamedObject* object : work0) {
        // An object whose owner is no such list gets no entry in parents and is therefore placed
        // in the first pass.
        const auto* owner = dynamic_cast<const TBRNNamedObjectsList*>(object->Owner);
        if (!owner)
            continue;
        if (!parentsByOwner.contains(owner)) {
            // The reference stays valid because nothing is inserted into parentsByOwner while it
            // is being filled.
            QHash<QString, TBRNObjectList>& byChild = parentsByOwner[owner];
            for (TBRNNamedObject* candidate : owner->Items())
                if (IsRelationshipObject(candidate))
                    if (TBRNNamedObject* parent = RelationshipParentEntity(candidate))
                        byChild[ConnectionChildID(candidate)].append(parent);
        }
        parents.insert(object, parentsByOwner[owner].value(object->ID));
    }

    // Passes over the objects still waiting, each placing those whose
    // parents are placed (earlier in the same pass counts). The waiting ones
    // are kept in their order by compacting the list once per pass, not by
    // removing each placed object from its middle.
    TBRNObjectList work = work0;
    list.clear();
    list.reserve(work0.size());
    QSet<TBRNNamedObject*> placed;
    placed.reserve(work0.size());
    bool moved = true;
    while (moved) {
        moved = false;
        qsizetype kept = 0;
        for (qsizetype i = 0; i < work.size(); ++i) {
            TBRNNamedObject* object = work.at(i);
            bool waiting = false;
            // An object that refers to itself must not wait for itself, so that parent is passed
            // over.
            for (TBRNNamedObject* parent : std::as_const(parents[object]))
                if (parent != object && given.contains(parent) && !placed.contains(parent)) {
                    waiting = true;
                    break;
                }
            if (!waiting) {
                list.append(object);
                placed.insert(object);
                moved = true;
            } else {
                // kept never runs ahead of i, so this overwrites only slots that have already been
                // read.
                work[kept++] = object;
            }
        }
        work.resize(kept);
    }
    // What is left sits in a cycle of parents or depends on one. It is appended in its old order,
    // so the list ends up with as many objects as it came with.
    list.append(work);
}

// ---------------------------------------------------------------------------
// Dotted names

QString StripQualifier(const QString& text)
{
    // Leaves quote characters alone, unlike ExtractLastNamePart. "dbo.T" gives "T" and a text
    // without a dot comes back whole.
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.mid(dot + 1);
}

QString ExtractLastNamePart(const QString& text)
{
    return ddhelp_PartFromEnd(text, 1);
}

QString ExtractSecondLastNamePart(const QString& text)
{
    return ddhelp_PartFromEnd(text, 2);
}

QString ExtractThirdLastNamePart(const QString& text)
{
    return ddhelp_PartFromEnd(text, 3);
}

QString ExtractFourthLastNamePart(const QString& text)
{
    return ddhelp_PartFromEnd(text, 4);
}

// Each part is unquoted separately, and an empty owner leaves out the dot as well.
QString BuildQualifiedName(const QString& owner, const QString& name)
{
    if (owner.isEmpty())
        return RemoveQuoteChars(name);
    return RemoveQuoteChars(owner) + QLatin1Char('.') + RemoveQuoteChars(name);
}

// For "db.dbo.T" the three-part form gives first = db, second = dbo and name = T. With twoPart
// set, first is dbo, second stays empty and db is dropped. The outputs are cleared before text is
// read, so none of them may be the same string as text.
void SplitQualifiedName(const QString& text, QString& first, QString& second, QString& name, bool unquote,
                        bool twoPart)
{
    first.clear();
    second.clear();
    name.clear();
    const QString source = unquote ? RemoveQuoteChars(text) : text;
    if (source.isEmpty())
        return;
    const QStringList parts = source.split(QLatin1Char('.'));
    const int n = parts.size();
    name = parts.at(n - 1);
    if (twoPart) {
        if (n >= 2)
            first = parts.at(n - 2);
    } else {
        if (n >= 2)
            second = parts.at(n - 2);
        if (n >= 3)
            first = parts.at(n - 3);
    }
}

// ---------------------------------------------------------------------------
// Owner chain

TBRNPersistent* GetOwningDataDictionary(TBRNPersistent* object)
{
    // Climbs the owners until it meets one that is not a named object and returns that. An object
    // that is no named object is returned as it is, and a chain that ends without an owner gives
    // null.
    TBRNPersistent* current = object;
    QSet<TBRNPersistent*> seen;
    while (auto* named = dynamic_cast<TBRNNamedObject*>(current)) {
        // Remembering the visited objects ends the climb if the owners form a ring.
        if (seen.contains(named) || !named->Owner)
            return named->Owner;
        seen.insert(named);
        current = named->Owner;
    }
    return current;
}

// ---------------------------------------------------------------------------
// Other queries

void GetObjectsOfClass(const TBRNObjectList& list, TBRNNamedObjectClass cls, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (object->IsClass(cls))
            result.append(object);
}

void SortByID(TBRNObjectList& list)
{
    // A stable sort keeps IDs that differ only in case in their previous order, so repeated
    // sorting does not shuffle them.
    std::stable_sort(list.begin(), list.end(), [](const TBRNNamedObject* a, const TBRNNamedObject* b) {
        return QString::compare(a->ID, b->ID, Qt::CaseInsensitive) < 0;
    });
}

// Reports objects that must be the parent of something but have no connection leading from them.
// Any connection satisfies the rule, not just a relationship. Each candidate costs a scan of the
// whole list.
void GetObjectsWithoutChildConnections(const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        if (object->Deleting || !object->RequiresConnectionAsParent)
            continue;
        TBRNObjectList connections;
        GetConnectionsByParentID(object->ID, list, connections);
        if (connections.isEmpty())
            result.append(object);
    }
}

void GetObjectsWithoutParentConnection(const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list) {
        if (object->Deleting || !object->RequiresConnectionAsChild)
            continue;
        // Declared inside the loop because GetConnectionsByChildID only appends; a shared list
        // would carry hits over from the object before.
        TBRNObjectList connections;
        GetConnectionsByChildID(object->ID, list, connections);
        if (connections.isEmpty())
            result.append(object);
    }
}

void GetAttachedObjects(const QString& id, const TBRNObjectList& list, TBRNObjectList& result)
{
    for (TBRNNamedObject* object : list)
        if (!object->Deleting && object->AOID == id)
            result.append(object);
}

namespace {

// Two unrelated classes can carry a domain, so both are tried in turn; an attribute of neither
// gives "".
QString ddhelp_DomainIDOf(const TBRNNamedObject* attribute)
{
    if (const auto* column = dynamic_cast<const TBRNAttribute*>(attribute))
        return column->GetDomainID();
    if (const auto* user = dynamic_cast<const IBRNDomainUser*>(attribute))
        return user->GetDomainID();
    return QString();
}

// "" never names a sequence.
QString ddhelp_SequenceIDOf(const TBRNNamedObject* attribute)
{
    if (const auto* column = dynamic_cast<const TBRNAttribute*>(attribute))
        return column->SequenceID.isEmpty() ? QStringLiteral("\x01") : column->SequenceID;
    // Here the column refers to the sequence object instead of storing its ID; without an object
    // the placeholder below is returned.
    if (const auto* column = dynamic_cast<const IBRNAutoNumberColumn*>(attribute))
        if (const TBRNNamedObject* sequence = column->GetSequence())
            return sequence->ID;
    return QStringLiteral("\x01");
}

// The common loop of the domain and sequence queries. An object must have both the right class and
// the kind okEntity, so attributes of other kinds of object are not visited. The visitor cannot
// stop the loop: IsDomainUsed runs through to the end even after a hit.
template <class Visit>
void ddhelp_ForEachAttribute(const TBRNObjectList& list, Visit visit)
{
    for (TBRNNamedObject* object : list) {
        const auto* table = dynamic_cast<const TBRNObjectWithConnections*>(object);
        if (!table || object->Kind != okEntity)
            continue;
        TBRNObjectList attributes;
        table->GetChildObjects(okAttribute, attributes);
        for (TBRNNamedObject* attribute : std::as_const(attributes))
            visit(attribute);
    }
}

} // namespace

bool IsDomainUsed(const QString& domainID, const TBRNObjectList& list)
{
    bool used = false;
    ddhelp_ForEachAttribute(list, [&](TBRNNamedObject* attribute) {
        if (ddhelp_DomainIDOf(attribute) == domainID)
            used = true;
    });
    return used;
}

void GetAttributesOfDomain(const QString& domainID, const TBRNObjectList& list, TBRNObjectList& result)
{
    result.clear();
    ddhelp_ForEachAttribute(list, [&](TBRNNamedObject* attribute) {
        if (ddhelp_DomainIDOf(attribute) == domainID)
            result.append(attribute);
    });
}

void GetAttributesOfSequence(const QString& sequenceID, const TBRNObjectList& list, TBRNObjectList& result)
{
    result.clear();
    ddhelp_ForEachAttribute(list, [&](TBRNNamedObject* attribute) {
        if (ddhelp_SequenceIDOf(attribute) == sequenceID)
            result.append(attribute);
    });
}

// ---------------------------------------------------------------------------
// Selecting related objects

void CollectRelatedObjects(TBRNNamedObject* object, const TBRNObjectList& universe, TBRNObjectList& result,
                           bool recursive, int mode)
{
    // Mode 0 climbs to parents, mode 1 descends to children, and modes 2 and 3 start in both
    // directions. Mode 9 goes by relationships alone. The result doubles as the record of visited
    // objects, which ends the walk in cycles, so the caller should put the starting object in
    // first. The recursive flag matters only in mode 9; the other modes always go all the way.
    if (!object)
        return;
    if (mode == 9) {
        TBRNObjectList related;
        GetRelatedEntities(object->ID, universe, related);
        // Only entities new to the result are followed further. All direct neighbours are appended
        // before the first of them is expanded.
        TBRNObjectList added;
        for (TBRNNamedObject* entity : std::as_const(related))
            if (!result.contains(entity)) {
                result.append(entity);
                added.append(entity);
            }
        if (recursive)
            for (TBRNNamedObject* entity : std::as_const(added))
                CollectRelatedObjects(entity, universe, result, recursive, mode);
        return;
    }
    if (mode < 0 || mode > 3)
        return;
    const TBRNObjectList connections = [&] {
        TBRNObjectList found;
        GetConnectionsOfObject(object->ID, universe, found);
        return found;
    }();
    for (TBRNNamedObject* connection : connections) {
        TBRNNamedObject* parent = ddhelp_FindByIDExact(universe, ConnectionParentID(connection));
        TBRNNamedObject* child = ddhelp_FindByIDExact(universe, ConnectionChildID(connection));
        // A connection with an end outside the universe is not followed, even if the other end is
        // the object itself.
        if (!parent || !child)
            continue;
        // Below a child only children are followed, and above a parent only parents. Mode 2
        // therefore yields ancestors and descendants, but not the other parents of a child.
        if (mode != 0 && object == parent && !result.contains(child)) {
            result.append(child);
            CollectRelatedObjects(child, universe, result, recursive, 1);
        }
        if (mode != 1 && object == child && !result.contains(parent)) {
            result.append(parent);
            CollectRelatedObjects(parent, universe, result, recursive, 0);
        }
    }
}

namespace {

// The universe looked up by ID and by connection end, and the result's
// members, so that following relationships over a whole diagram stays linear
// (the same objects, in the same order, as CollectRelatedObjects gives).
struct ddhelp_RelatedIndex {
    QHash<QString, TBRNNamedObject*> ByID;           // the first object of an ID
    QHash<QString, TBRNObjectList> ConnectionsByEnd;  // in universe order
    QSet<const TBRNNamedObject*> InResult;

    explicit ddhelp_RelatedIndex(const TBRNObjectList& universe)
    {
        ByID.reserve(universe.size());
        for (TBRNNamedObject* object : universe) {
            if (!ByID.contains(object->ID))
                ByID.insert(object->ID, object);
            QString parent, child;
            if (object->GetConnectionEnds(parent, child)) {
                ConnectionsByEnd[parent].append(object);
                // Filing a connection from an object to itself once matches
                // GetConnectionsOfObject, which also returns it once.
                if (child != parent)
                    ConnectionsByEnd[child].append(object);
            }
        }
    }
    // Result and InResult must change together; an object appended to the result directly would be
    // added a second time later.
    void Add(TBRNObjectList& result, TBRNNamedObject* object)
    {
        result.append(object);
        InResult.insert(object);
    }
    // Applies the mode rules of CollectRelatedObjects with hash lookups in place of list scans.
    // Changing the rules in one of the two means changing the other.
    void Collect(TBRNNamedObject* object, TBRNObjectList& result, int mode)
    {
        if (!object || mode < 0 || mode > 3)
            return;
        const TBRNObjectList connections = ConnectionsByEnd.value(object->ID);
        for (TBRNNamedObject* connection : connections) {
            TBRNNamedObject* parent = ByID.value(ConnectionParentID(connection));
            TBRNNamedObject* child = ByID.value(ConnectionChildID(connection));
            if (!parent || !child)
                continue;
            if (mode != 0 && object == parent && !InResult.contains(child)) {
                Add(result, child);
                Collect(child, result, 1);
            }
            if (mode != 1 && object == child && !InResult.contains(parent)) {
                Add(result, parent);
                Collect(parent, result, 0);
            }
        }
    }
};

} // namespace

void SelectRelatedObjects(const TBRNObjectList& selection, const TBRNObjectList& universe, int mode, bool recursive,
                          TBRNObjectList& result, const QString& labels, const QString& excludeFilter,
                          const QString& includeFilter)
{
    // Copied before the result is cleared, so a caller may pass the same list as selection and
    // result. Null entries are dropped here, and the cases below rely on that.
    TBRNObjectList work;
    for (TBRNNamedObject* object : selection)
        if (object)
            work.append(object);
    result.clear();
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3: {
        ddhelp_RelatedIndex index(universe);
        for (TBRNNamedObject* object : std::as_const(work)) {
            if (!index.InResult.contains(object))
                index.Add(result, object);
            // Mode 3 begins like mode 2 for each selected object and is widened by the loop that
            // follows.
            index.Collect(object, result, mode == 3 ? 2 : mode);
        }
        // The result grows while this loop runs, so each newly found object is followed in both
        // directions too until everything connected is in. If A and C are both parents of B,
        // selecting A gives A and B in mode 2 but also C in mode 3. An index is used because
        // appending can invalidate iterators.
        if (mode == 3)
            for (int i = 0; i < result.size(); ++i)
                index.Collect(result.at(i), result, 3);
        break;
    }
    case 9: {
        for (TBRNNamedObject* object : std::as_const(work)) {
            ddhelp_AddOnce(result, object);
            CollectRelatedObjects(object, universe, result, recursive, mode == 3 ? 2 : mode);
        }
        if (mode == 3)
            for (int i = 0; i < result.size(); ++i)
                CollectRelatedObjects(result.at(i), universe, result, recursive, 3);
        break;
    }
    case 4:
        // Ignores the selection and filters the universe by name, from last to first, so the
        // result comes in reverse order.
        for (int i = universe.size() - 1; i >= 0; --i) {
            TBRNNamedObject* object = universe.at(i);
            if (IsConnectionObject(object))
                continue;
            const auto* dbObject = dynamic_cast<const TBRNDatabaseObject*>(object);
            const QString name = dbObject ? dbObject->GetUnquotedQualifiedName() : object->GetName();
            // The include filter goes first here, although it is the last parameter of this
            // function.
            if (PassesFilter(name, includeFilter, excludeFilter))
                result.append(object);
        }
        break;
    case 6: {
        QStringList schemas;
        for (TBRNNamedObject* object : std::as_const(work)) {
            ddhelp_AddOnce(result, object);
            const auto* dbObject = dynamic_cast<const TBRNDatabaseObject*>(object);
            const QString schema = dbObject ? dbObject->SchemaName : QString();
            // Each schema is searched for once, however many selected objects share it. An object
            // that is no TBRNDatabaseObject counts as having the schema "".
            if (schemas.contains(schema))
                continue;
            schemas.append(schema);
            for (TBRNNamedObject* other : universe) {
                const auto* otherDb = dynamic_cast<const TBRNDatabaseObject*>(other);
                if (otherDb && otherDb->SchemaName == schema)
                    ddhelp_AddOnce(result, other);
            }
        }
        break;
    }
    case 8:
        for (TBRNNamedObject* object : universe) {
            // The selection plays no part here. An entity also matches through a label on one of
            // its attributes, indexes, triggers or table constraints, and then the entity is
            // appended, not the labelled child.
            bool match = object->HasAnyLabel(labels);
            if (!match && object->Kind == okEntity)
                if (const auto* table = dynamic_cast<const TBRNObjectWithConnections*>(object))
                    for (int kind : {int(okAttribute), int(okIndex), int(okTrigger), int(okTableConstraint)}) {
                        TBRNObjectList children;
                        table->GetChildObjects(kind, children);
                        for (const TBRNNamedObject* child : std::as_const(children))
                            match = match || child->HasAnyLabel(labels);
                    }
            if (match)
                result.append(object);
        }
        break;
    // Any other mode leaves the result empty.
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Page setup

bool IsLandscape(const QString& text)
{
    return DbObjSameTextAscii(text, QStringLiteral("LANDSCAPE"));
}

QString OrientationToText(int orientation)
{
    // Only 1 means landscape; every other number gives portrait.
    return orientation == 1 ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT");
}

int PaperSizeFromText(const QString& text)
{
    // The position in this array is the number returned, so "A3" gives 3 and "Custom" 13.
    // Reordering would change the meaning of those numbers, and a new entry also needs the loop
    // limit of 14 raised.
    static const char* const sizes[] = {"LETTER", "LEGAL", "EXECUTIVE", "A3",   "A4", "A5", "STATEMENT",
                                        "10x14",  "11x17", "NOTE",      "A2",   "A1", "A0", "Custom"};
    for (int i = 0; i < 14; ++i)
        if (DbObjSameTextAscii(text, QString::fromLatin1(sizes[i])))
            return i;
    // An unknown or empty text is treated as A4, which stands at position 4.
    return 4;
}
