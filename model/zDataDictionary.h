// The data dictionary: every top-level model object of a project in one list
// (domains, tables, subcategories, text areas, group boxes, stamps, sequences,
// procedures, views, relationships, subcategory connections and user-defined
// property definitions), the target definition with its data types, and an
// index of object IDs. It relays the events of every object it adds, saves
// itself as the DATADICT element or as a folder of per-object files, reads
// both back, copies whole models and keeps relationships in step with their
// tables.
#pragma once

#include "model/zDatabaseObject.h"

#include "foundation/BRNListIndex.h"
#include "foundation/Event.h"
#include "foundation/IntegersList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

struct XMLFirstElement;
class XMLElementIndex;

class TBRNDatabaseSettings;
class TBRNDictionaryIndex;
class TBRNPackages;
class TSLDatatypes;
class TextWriteAhead;

// What the data dictionary needs of a relationship. The relationship class
// implements it beside its database-object base; the dictionary reaches it
// with dynamic_cast.
class IBRNDictionaryRelationship {
public:
    virtual ~IBRNDictionaryRelationship() = default;
    // The tables at the two ends (an attached end object leads to its table);
    // nullptr when missing.
    virtual TBRNNamedObject* GetParentEntity() const = 0;
    virtual TBRNNamedObject* GetChildEntity() const = 0;
    // Clears the flag that key synchronization dropped a pair.
    virtual void ClearPairsDropped() = 0;
    // Brings the key pairs in step with the parent's key; adds changed tables
    // to the list; true when something changed.
    virtual bool SynchronizePairs(QList<TBRNNamedObject*>& changedEntities) = 0;
    // The relationship's events: before key synchronization changes an
    // object, and before a foreign-key column is deleted from the child.
    virtual TBRNNamedObject::TNotifyEvent& BeforeObjectChangeEvent() = 0;
    virtual TBRNNamedObject::TNotifyEvent& BeforeAttributeDeleteEvent() = 0;
    // Removes every key pair (deleting migrated columns where allowed).
    virtual void RemoveAllPairs() = 0;
    // Makes the foreign-key columns NOT NULL when the parent is mandatory.
    virtual void MakeForeignKeyNotNull() = 0;
    // The owned foreign-key constraint; nullptr when none.
    virtual TBRNNamedObject* GetForeignKeyConstraintObject() const = 0;
    // Appends the key pairs.
    virtual void GetPairObjects(QList<TBRNNamedObject*>& list) const = 0;
};

// A connection (relationship, subcategory connection) whose ends the data
// dictionary moves to new IDs after copies and pastes.
class IBRNDictionaryConnection {
public:
    virtual ~IBRNDictionaryConnection() = default;
    virtual void SetConnectionEnds(const QString& parentID, const QString& childID) = 0;
};

// An object that refers to a domain by ID (the column).
class IBRNDomainUser {
public:
    virtual ~IBRNDomainUser() = default;
    virtual QString GetDomainID() const = 0;
    virtual void SetDomainID(const QString& id) = 0;
};

class TBRNDataDictionary : public TBRNDatabaseObjectsList {
public:
    QString ClassName() const override { return QStringLiteral("TBRNDataDictionary"); }

    // Events several parties listen to (the project, the main window, a
    // check run): each connects its own listener and keeps the handle.
    using TObjectEvent = TEvent<TBRNNamedObject*>;
    using TObjectLoadedEvent =
        std::function<void(TBRNDataDictionary* sender, TBRNNamedObject* object, const QString& elementText)>;

    // The kinds of the stored lists in reading order: domains before tables
    // (columns refer to domains), tables and subcategories before connections.
    static constexpr std::array<int, 12> KindOrder{okDomain,       okEntity,         okSubCategory,
                                                   okTextArea,     okGroupbox,       okSequence,
                                                   okProcedure,    okView,           okRelationship,
                                                   okSubCategoryConnection, okStamp, okUserDefinedProperty};
    // The kinds of the stored lists in writing order.
    static constexpr std::array<int, 12> SaveOrder{okDomain,    okEntity,    okSubCategory, okTextArea,
                                                   okGroupbox,  okStamp,     okSequence,    okProcedure,
                                                   okView,      okRelationship, okSubCategoryConnection,
                                                   okUserDefinedProperty};
    // The target of a stored model without a DBID element.
    static const QString DefaultDBID;

    TBRNDataDictionary();
    // Frees every object from the last to the first (no events, no Delete).
    ~TBRNDataDictionary() override;

    // The objects by ID (letter case of a-z ignored) and the connections by
    // their ends, kept up to date as objects come and go, change their IDs
    // (SetID, Assign) or their ends (SetParentObjectID ...). Built at the
    // first look-up; objects added since are filed at the next one (an
    // object's ID may be written after it was added).
    mutable std::unique_ptr<TBRNDictionaryIndex> IDIndex;
    bool Preparing = false;
    std::unique_ptr<TBRNDatabaseSettings> DatabaseSettings;
    std::unique_ptr<TSLDatatypes> DataTypes;
    // The attribute packages of the target; switched with the target by SetDBID.
    std::unique_ptr<TBRNPackages> PackageStore;
    bool Loading = false;
    // Per object kind: how many user-defined property definitions apply.
    TIntegersList UDPCounts;

    TObjectLoadedEvent OnObjectLoaded;
    TObjectEvent OnObjectAdded;
    TObjectEvent OnNewObjectLoaded;
    TObjectEvent OnObjectNameChange;
    TObjectEvent OnObjectChange;
    TObjectEvent OnBeforeObjectChange;
    TBRNModelMessageEvent OnMessage;
    TObjectEvent OnAdaptObject;
    TProgressEvent OnSaveProgress;

    // --- Target -----------------------------------------------------------------
    // Sets the target: the definition is loaded from its file (a missing file
    // raises EDatabaseDefinitionError after the ID is taken) and the data types
    // from "<id>.typ" when that file exists (else they stay as they were).
    void SetDBID(const QString& id);
    QString GetDBID() const;

    // Deletes every object with all deletion events.
    void DeleteAllObjects();
    // DeleteAllObjects, then no target.
    void Clear();

    // --- Adding and removing ------------------------------------------------------
    // The data dictionary is always the owner. With assignIDAndName the object
    // gets a new ID and the name "<kind display name>N"; sequences, views and
    // procedures get their starting values. Events are bound to the relays.
    TBRNNamedObject* AddNew(TBRNNamedObjectClass cls, bool assignIDAndName = true,
                            TBRNPersistent* owner = nullptr) override;
    // AddNew with a new ID and the given name instead of a drawn one (for a
    // caller that names the object itself, as a database import does); the
    // events are bound after naming, so no name-change event fires for it.
    TBRNNamedObject* AddNewNamed(TBRNNamedObjectClass cls, const QString& name);
    void DoRemoved(TBRNNamedObject* object) override;

    // Relays.
    void DoObjectChange(TBRNNamedObject* object);
    void DoObjectNameChange(TBRNNamedObject* object);
    void DoChildAdded(TBRNNamedObject* child);
    void DoAttributeRemoved(TBRNNamedObject* attribute);
    void DoBeforeObjectChange(TBRNNamedObject* object);
    void DoConversionMessage(TBRNPersistent* sender, int level, TBRNNamedObject* object, const QString& message);

    // --- Finding ------------------------------------------------------------------
    // Through the ID index: of several objects with the ID, the first in the list.
    TBRNNamedObject* FindByID(const QString& id) const override;
    // Through the index of names (objects whose name comes from a name
    // template are asked for it, unless the template cannot give the name).
    bool IsNameUnique(const QString& name, const TBRNNamedObject* except = nullptr) const override;
    // Drops the index; the next look-up builds it again from the list.
    void RebuildIDIndex() const;
    // How many objects the ID index holds.
    int IndexedIDCount() const;
    TBRNNamedObject* FindDomainByID(const QString& id) const { return FindByID(id); }
    TBRNNamedObject* FindEntity(const QString& name) const;
    TBRNNamedObject* FindProcedure(const QString& name) const;
    TBRNNamedObject* FindView(const QString& name) const;
    TBRNNamedObject* FindSequence(const QString& name) const;
    TBRNNamedObject* FindDomain(const QString& name) const;
    TBRNNamedObject* FindDomainByName(const QString& name) const;
    // By the last "."-separated part of the text, quote characters removed.
    TBRNNamedObject* FindRelationship(const QString& text) const;
    // The definition whose key ("udp_" + its ID) equals the key exactly.
    TBRNNamedObject* FindUserDefinedProperty(const QString& key) const;
    // Objects of a kind, the children of tables included (triggers, indexes,
    // columns, constraints).
    void GetObjectsOfKind(int kind, QList<TBRNNamedObject*>& list) const;
    // The connections (by their ends) whose parent or child is the object's ID.
    void GetConnectionsOf(const TBRNNamedObject* object, QList<TBRNNamedObject*>& list) const;
    // The relationships, in list order, whose child is the ID (to asChild)
    // or else whose parent is it (to asParent); either list may be nullptr.
    void GetRelationshipsOfEnd(const QString& id, QList<TBRNNamedObject*>* asChild,
                               QList<TBRNNamedObject*>* asParent) const;

    // --- Lists ----------------------------------------------------------------------
    void GetEntities(QList<TBRNNamedObject*>& list) const { GetListOfKind(okEntity, list); }
    void GetRelationships(QList<TBRNNamedObject*>& list) const { GetListOfKind(okRelationship, list); }
    void GetConnections(QList<TBRNNamedObject*>& list) const;
    void GetSubCategories(QList<TBRNNamedObject*>& list) const { GetListOfKind(okSubCategory, list); }
    void GetSubCategoryConnections(QList<TBRNNamedObject*>& list) const
    {
        GetListOfKind(okSubCategoryConnection, list);
    }
    void GetTextAreas(QList<TBRNNamedObject*>& list) const { GetListOfKind(okTextArea, list); }
    void GetDomains(QList<TBRNNamedObject*>& list) const { GetListOfKind(okDomain, list); }
    void GetViews(QList<TBRNNamedObject*>& list) const { GetListOfKind(okView, list); }
    void GetProcedures(QList<TBRNNamedObject*>& list) const { GetListOfKind(okProcedure, list); }
    void GetSequences(QList<TBRNNamedObject*>& list) const { GetListOfKind(okSequence, list); }
    void GetUserDefinedProperties(QList<TBRNNamedObject*>& list) const
    {
        GetListOfKind(okUserDefinedProperty, list);
    }
    void GetAllAttributes(QList<TBRNNamedObject*>& list) const { GetChildrenOfEntities(okAttribute, list); }
    void GetAllTriggers(QList<TBRNNamedObject*>& list) const { GetChildrenOfEntities(okTrigger, list); }
    void GetAllIndexes(QList<TBRNNamedObject*>& list) const { GetChildrenOfEntities(okIndex, list); }
    void GetAllTableConstraints(QList<TBRNNamedObject*>& list) const
    {
        GetChildrenOfEntities(okTableConstraint, list);
    }
    void GetAllConstraints(QList<TBRNNamedObject*>& list) const { GetChildrenOfEntities(okConstraint, list); }
    // Clears the list, adds the foreign-key constraints (property "Type" is
    // "Foreign Key") of all tables and answers whether there is one.
    bool GetForeignKeyConstraints(QList<TBRNNamedObject*>& list) const;
    // Every object; each table followed by its columns, triggers, constraints and indexes.
    void GetAllObjects(QList<TBRNNamedObject*>& list) const;
    // Views, procedures and the triggers of every table.
    void GetAllCodeObjects(QList<TBRNNamedObject*>& list) const;
    // Each distinct non-empty schema in the order first met (no diagram-only
    // objects, connections or subcategories).
    void GetSchemaNames(QStringList& strings) const;
    void SelectAll();
    void UnselectAll();

    // --- Copying --------------------------------------------------------------------
    // A new object of exactly the object's class, assigned from it and appended;
    // no events bound, none fired.
    TBRNNamedObject* AddCopy(const TBRNNamedObject* object);
    // Clear, the other's target, a copy of each of its objects.
    void CopyFrom(const TBRNDataDictionary& other);
    // The objects of `other` get new IDs (old ones kept as LoadedID), their
    // connections and domain references follow, then copies are appended here.
    void AddCopiesWithNewIDs(TBRNDataDictionary& other);

    // --- User-defined properties ------------------------------------------------------
    void UpdateUserDefinedPropertyCounts();
    void GetUserDefinedPropertiesForKind(int kind, QList<TBRNNamedObject*>& list) const;
    // Removes the values that no definition applying to the object's kind names.
    void RemoveObsoleteUserDefinedPropertyValues();
    // The kinds (bit n for kind n) whose display name is one of the
    // ","-separated items of the definition's "ObjectTypes".
    static quint32 GetUDPObjectKinds(const TBRNNamedObject* definition);

    // --- Repairs ------------------------------------------------------------------------
    void RepairDuplicateAttributeIDs();
    void ConvertOldGroupboxes();

    // --- Relationships --------------------------------------------------------------------
    // Deletes relationships without both tables, synchronizes the key pairs
    // until nothing changes and fires the change of every changed table.
    void RefreshRelationships();
    void ApplyMandatoryParents();

    void ConvertNameCase(int mode) override;
    // The object of this model that stands for an object of another model
    // (children of tables and relationships included).
    TBRNNamedObject* FindCounterpart(const TBRNNamedObject* object) const override;

    // --- Persistence ------------------------------------------------------------------------
    // The DATADICT element: DBID, then the twelve list blocks, each always present.
    QString SaveToText() const override;
    QString SaveClassToText(TBRNNamedObjectClass cls, const QString& tag) const override;
    // Reads the target and the objects of a stored text (sorted by ID), then
    // runs the repairs, the relationship refresh and the counts.
    void LoadFromText(const QString& text) override;
    // Reads every object of the text. asNew (paste) keeps the text's order,
    // makes names unique and gives new IDs; keepMapping moves connections read
    // in the same run to the new IDs of their ends.
    void LoadObjects(const QString& text, bool asNew, bool keepMapping);
    // One file per object, named by its ID.
    void SaveToFolder(int kind, const QString& folder, QStringList* fileList = nullptr) override;
    // "<name>.dds" (DBID only), then each kind's project folder.
    void SaveToFolderProject(const QString& folder, const QString& name, QStringList* fileList = nullptr);
    void LoadFromFolderProject(const QString& folder, const QString& name, QStringList* errorList = nullptr,
                               QStringList* loadedList = nullptr);

protected:
    void DoObjectSavedToFolder(TBRNNamedObject* object) override;
    void DoItemAdded(TBRNNamedObject* object) override;
    void DoItemRemoved(TBRNNamedObject* object) override;
    void DoObjectIDChanged(TBRNNamedObject* object, const QString& oldID) override;
    void DoConnectionEndsChanged(TBRNNamedObject* connection) override;
    void DoObjectNameChanged(TBRNNamedObject* object) override;

private:
    // LoadObjects with the list blocks of the kinds (FindFirstXMLElements of
    // their list tags in KindOrder) already found, or nullptr to find them;
    // with an index of the text (or nullptr), the objects' elements and their
    // children's are looked up in it.
    void datadict_LoadObjects(const QString& text, bool asNew, bool keepMapping,
                              const QList<XMLFirstElement>* knownBlocks, const XMLElementIndex* index);
    void GetListOfKind(int kind, QList<TBRNNamedObject*>& list) const;
    // The index, brought up to date (built at the first use).
    TBRNDictionaryIndex& UpToDateIndex() const;
    // The connections, in list order, with the ID as an end.
    void ConnectionsWithEnd(const QString& id, QList<TBRNNamedObject*>& list) const;
    void GetChildrenOfEntities(int kind, QList<TBRNNamedObject*>& list) const;
    void BindEvents(TBRNNamedObject* object);
    // AddNew, with the name given when `name` is not nullptr.
    TBRNNamedObject* datadict_AddNew(TBRNNamedObjectClass cls, bool assignIDAndName, const QString* name);
    // Appends the list block of a kind, or of the objects of a class, to out:
    // the text of a whole model is built in one string, never copied whole.
    // With `ahead`, the text's memory is kept mapped ahead of each object.
    void AppendKindText(QString& out, int kind, TextWriteAhead* ahead = nullptr) const;
    void AppendClassText(QString& out, TBRNNamedObjectClass cls, const QString& tag,
                         TextWriteAhead* ahead = nullptr) const;
};
