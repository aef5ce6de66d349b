// Free routines over the objects of a data dictionary: dependency order,
// dotted names, the owner chain, walks over connections and relationships by
// object ID, queries for attached and unconnected objects and for the
// columns of a domain or sequence, selection of related objects and the
// page-setup texts. None keeps state; object IDs are compared exactly.
// Routines that fill a result append to it unless they say otherwise.
#pragma once

#include "model/zNamedObject.h"

#include <QList>
#include <QString>

using TBRNObjectList = QList<TBRNNamedObject*>;

// --- Dependency order ---------------------------------------------------------
// Reorders the list so that every object follows the parent entities of the
// relationships in which it is the child (parents outside the list and
// relationships to itself do not count). Objects in cycles and their
// dependants end the list in their old order.
void OrderByDependencies(TBRNObjectList& list);

// --- Dotted names ---------------------------------------------------------------
QString StripQualifier(const QString& text);
QString ExtractLastNamePart(const QString& text);
QString ExtractSecondLastNamePart(const QString& text);
QString ExtractThirdLastNamePart(const QString& text);
QString ExtractFourthLastNamePart(const QString& text);
QString BuildQualifiedName(const QString& owner, const QString& name);
// Two-part mode: first = owner; else second = owner and first = database.
void SplitQualifiedName(const QString& text, QString& first, QString& second, QString& name, bool unquote,
                        bool twoPart);

// --- Owner chain ----------------------------------------------------------------
// The first owner up the chain that is not a named object (the data
// dictionary or the list of the top object); a non-named object itself.
TBRNPersistent* GetOwningDataDictionary(TBRNPersistent* object);

// --- Connections and relationships ----------------------------------------------
bool IsConnectionObject(const TBRNNamedObject* object);
bool IsRelationshipObject(const TBRNNamedObject* object);
QString ConnectionParentID(const TBRNNamedObject* connection);
QString ConnectionChildID(const TBRNNamedObject* connection);
// The entity at an end of a relationship (an attached end leads to its
// table); nullptr when missing or not a relationship.
TBRNNamedObject* RelationshipParentEntity(const TBRNNamedObject* relationship);
TBRNNamedObject* RelationshipChildEntity(const TBRNNamedObject* relationship);

void GetConnectionsByChildID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetConnectionsByParentID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetConnectionsOfObject(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetRelationshipsByChildID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetRelationshipsByParentID(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
// Clears the result first.
void GetRelationshipsOfObject(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetParentAndChildRelationships(const QString& id, const TBRNObjectList& list, TBRNObjectList& asChild,
                                    TBRNObjectList& asParent);
void GetParentEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetChildEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
void GetRelatedEntities(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
// Follows the identifying (type other than 1) relationships not yet marked
// from the entity to its parents, marking each; the caller clears the marks
// first with SetConnectionsMarked.
void GetIdentifyingAncestors(const TBRNObjectList& list, const TBRNNamedObject* entity, TBRNObjectList& result);
void SetConnectionsMarked(bool value, const TBRNObjectList& list);

// --- Other object queries -----------------------------------------------------------
void GetObjectsOfClass(const TBRNObjectList& list, TBRNNamedObjectClass cls, TBRNObjectList& result);
// Ascending ID, ignoring case.
void SortByID(TBRNObjectList& list);
void GetObjectsWithoutChildConnections(const TBRNObjectList& list, TBRNObjectList& result);
void GetObjectsWithoutParentConnection(const TBRNObjectList& list, TBRNObjectList& result);
void GetAttachedObjects(const QString& id, const TBRNObjectList& list, TBRNObjectList& result);
bool IsDomainUsed(const QString& domainID, const TBRNObjectList& list);
// Both clear the result first.
void GetAttributesOfDomain(const QString& domainID, const TBRNObjectList& list, TBRNObjectList& result);
void GetAttributesOfSequence(const QString& sequenceID, const TBRNObjectList& list, TBRNObjectList& result);

// --- Selecting related objects ----------------------------------------------------
// Modes: 0 parents, 1 children, 2 both, 3 the whole connected set, 4 the
// universe filtered by name, 6 the same schemas, 8 labels, 9 related entities
// (5, 7 and others give nothing).
void SelectRelatedObjects(const TBRNObjectList& selection, const TBRNObjectList& universe, int mode, bool recursive,
                          TBRNObjectList& result, const QString& labels = QString(),
                          const QString& excludeFilter = QString(), const QString& includeFilter = QString());
void CollectRelatedObjects(TBRNNamedObject* object, const TBRNObjectList& universe, TBRNObjectList& result,
                           bool recursive, int mode);

// --- Page setup ------------------------------------------------------------------------
bool IsLandscape(const QString& text);
QString OrientationToText(int orientation);
int PaperSizeFromText(const QString& text);

// --- Key indexes of a table ---------------------------------------------------------
// Key indexes are recognised by their key kind and by their columns: a unique
// index ("UNIQUE") over exactly the primary key serves it; a non-unique index
// over exactly a foreign key's columns serves that key; a unique index over
// exactly the parent key of a relationship (not the primary key) is its
// alternate key index. No index is listed twice.
class TBRNEntity;
class TBRNIndex;
class TBRNConstraint;
using TBRNIndexList = QList<TBRNIndex*>;

void GetPrimaryKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
void GetAllPrimaryKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
void GetForeignKeyIndexesOfConstraint(TBRNEntity* entity, const TBRNConstraint* constraint, TBRNIndexList& result);
void GetForeignKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
void GetAllForeignKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
void GetAllForeignKeyIndexesOfConstraint(TBRNEntity* entity, const TBRNConstraint* constraint, TBRNIndexList& result);
// constraint: the foreign key constraint of the relationship.
void GetAlternateKeyIndexesOfRelationship(TBRNEntity* entity, const TBRNConstraint* constraint,
                                          TBRNIndexList& result);
void GetAllAlternateKeyIndexesOfRelationship(TBRNEntity* entity, const TBRNConstraint* constraint,
                                             TBRNIndexList& result);
void GetAlternateKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
void GetAllAlternateKeyIndexes(TBRNEntity* entity, TBRNIndexList& result);
// Each answers how many indexes it deleted (DeleteAllKeyIndexes answers 0).
int DeletePrimaryKeyIndexes(TBRNEntity* entity);
int DeleteForeignKeyIndexes(TBRNEntity* entity);
int DeleteAlternateKeyIndexes(TBRNEntity* entity);
int DeleteAllKeyIndexes(TBRNEntity* entity);
// Rebuild the key indexes, adding to the caller's counters. With keepNames
// a rebuilt index keeps the name template and options of the one it replaces.
void UpdatePrimaryKeyIndex(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate, bool keepNames,
                           int& updated);
void UpdateForeignKeyIndexes(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate,
                             bool keepNames, int& updated);
void UpdateAlternateKeyIndexes(TBRNEntity* entity, int& added, int& deleted, const QString& nameTemplate,
                               bool keepNames, int& updated);
// The alternate key index of the relationship owning the constraint; nullptr
// when the relationship has no pairs or its parent key is the primary key.
TBRNIndex* AddAlternateKeyIndex(TBRNEntity* entity, const TBRNConstraint* constraint);
// The parent columns of the relationship's pairs that exist, in pair order.
QStringList GetRelationshipParentKey(const TBRNNamedObject* relationship);
