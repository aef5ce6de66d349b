// Small model classes for the tests of database objects and the data
// dictionary: a table with child lists, a relationship that records what the
// dictionary asks of it, and plain objects of the other stored kinds. A
// fixture registers them for their kinds and a temporary application folder
// with target definitions, and puts everything back afterwards.
#pragma once

#include "foundation/BRNException.h"
#include "model/zDataDictionary.h"
#include "model/zTrigger.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

// A column that can refer to a domain, an auto number trigger and a sequence, which lets it answer
// the dictionary through both interfaces. The references are plain fields that a test sets
// directly, with no check that the ID exists.
class TDDTestColumn : public TBRNDatabaseObject, public IBRNDomainUser, public IBRNAutoNumberColumn {
    TBRN_MODEL_CLASS(TDDTestColumn)
    explicit TDDTestColumn(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okAttribute; }
    QString DomainID;
    QString TriggerID;
    // Borrowed: the column never deletes the sequence, and a test must keep it alive while the
    // column points to it.
    TBRNNamedObject* Sequence = nullptr;
    QString GetDomainID() const override { return DomainID; }
    void SetDomainID(const QString& id) override { DomainID = id; }
    QString GetAutoNumberTriggerID() const override { return TriggerID; }
    TBRNNamedObject* GetSequence() const override { return Sequence; }
    void Assign(const TBRNPersistent* source) override;
};

// A table reduced to two child lists. GetChildObjects hands them out by kind, while writing and
// reading cover the columns alone, so triggers do not survive a round trip through text.
class TDDTestEntity : public TBRNObjectWithConnections {
    TBRN_MODEL_CLASS(TDDTestEntity)
    explicit TDDTestEntity(TBRNPersistent* owner) : TBRNObjectWithConnections(owner)
    {
        Kind = okEntity;
        OwnsAttachedObjects = true;
    }
    TBRNDatabaseObjectsList Attributes;
    TBRNDatabaseObjectsList Triggers;
    // Goes up by one with each ClearKeyChangeRecord, so a test can see whether and how often the
    // dictionary asked for it; no record is kept here.
    int KeyRecordClears = 0;
    TDDTestColumn* AddColumn(const QString& name, const QString& id);
    TBRNTrigger* AddTrigger(const QString& name, const QString& id);
    void GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const override;
    void ClearKeyChangeRecord() override { ++KeyRecordClears; }
    void Assign(const TBRNPersistent* source) override;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

// Takes part in the dictionary both as a relationship and as a general connection, with the same
// two IDs behind both roles. The ends are resolved anew on each request, so a table that has left
// the dictionary gives null instead of a stale pointer.
class TDDTestRelationship : public TBRNDatabaseObject,
                            public IBRNDictionaryRelationship,
                            public IBRNDictionaryConnection {
    TBRN_MODEL_CLASS(TDDTestRelationship)
    explicit TDDTestRelationship(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okRelationship; }
    QString ParentObjectID;
    QString ChildObjectID;
    // Handed out by reference through the two event methods, so whoever asks for them can install
    // a handler that SynchronizePairs or RemoveAllPairs later calls.
    TNotifyEvent BeforeObjectChange;
    TNotifyEvent BeforeAttributeDelete;
    // This count and the next only record calls; no pairs exist in this class, and GetPairObjects
    // adds none.
    int PairsRemoved = 0;
    int Synchronizations = 0;
    // SynchronizePairs answers true this many times, adding the child each time.
    int PendingChanges = 0;
    // Starts as true so that a call of ClearPairsDropped leaves a visible trace.
    bool PairsDropped = true;
    // Held by value with the relationship as owner: it lives exactly as long as the relationship,
    // and callers of GetForeignKeyConstraintObject must not delete it.
    TBRNDatabaseObject FKConstraint{this};

    bool GetConnectionEnds(QString& parentID, QString& childID) const override;
    void SetConnectionEnds(const QString& parentID, const QString& childID) override;
    TBRNNamedObject* GetParentEntity() const override;
    TBRNNamedObject* GetChildEntity() const override;
    void ClearPairsDropped() override { PairsDropped = false; }
    bool SynchronizePairs(QList<TBRNNamedObject*>& changedEntities) override;
    TNotifyEvent& BeforeObjectChangeEvent() override { return BeforeObjectChange; }
    TNotifyEvent& BeforeAttributeDeleteEvent() override { return BeforeAttributeDelete; }
    void RemoveAllPairs() override;
    void MakeForeignKeyNotNull() override {}
    TBRNNamedObject* GetForeignKeyConstraintObject() const override
    {
        // The method is const but the interface returns a pointer that allows changes, hence the
        // cast.
        return const_cast<TBRNDatabaseObject*>(&FKConstraint);
    }
    void GetPairObjects(QList<TBRNNamedObject*>&) const override {}
    void Assign(const TBRNPersistent* source) override;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

class TDDTestDomain : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TDDTestDomain)
    explicit TDDTestDomain(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okDomain; }
};

// Derives from the code object class, unlike the domain and the group box, so that it counts as an
// object with code.
class TDDTestView : public TBRNCodeObject {
    TBRN_MODEL_CLASS(TDDTestView)
    explicit TDDTestView(TBRNPersistent* owner) : TBRNCodeObject(owner) { Kind = okView; }
};

// Both extra properties are found by exact spelling, case included. They can only be read by name;
// a test fills the fields themselves.
class TDDTestUDP : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TDDTestUDP)
    explicit TDDTestUDP(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okUserDefinedProperty; }
    QString DefaultValue;
    QString ObjectTypes;
    QString GetPropertyValue(const QString& propertyName) const override;
};

// Keeps its caption outside the base class. Other properties go to the base unchanged.
class TDDTestGroupbox : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TDDTestGroupbox)
    explicit TDDTestGroupbox(TBRNPersistent* owner) : TBRNDatabaseObject(owner) { Kind = okGroupbox; }
    QString Caption;
    QString GetPropertyValue(const QString& propertyName) const override
    {
        return propertyName == QLatin1String("ObjectCaption") ? Caption : TBRNDatabaseObject::GetPropertyValue(propertyName);
    }
    void SetPropertyValue(const QString& propertyName, const QString& value) override
    {
        // The base sees the caption as well, before it is stored here, so whatever it does for a
        // property change happens for this one too.
        TBRNDatabaseObject::SetPropertyValue(propertyName, value);
        if (propertyName == QLatin1String("ObjectCaption"))
            Caption = value;
    }
};

// Registers the classes above and a temporary application folder holding the
// targets "oracle12" (the default), "testdb" (DDL names in "[" "]", schemas,
// reserved words, its own data types) and "noschema" (schemas off).
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Google Test builds a new fixture object for each test, so every test gets a folder of its
    // own and cannot see definitions changed by another.
    testsupport::TempDir m_app;
    // Indexed by object kind. An entry may be null, which TearDown puts back just the same.
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
};
