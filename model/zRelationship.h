// A relationship joins a parent table to a child table and carries what a
// foreign key needs: its type, cardinality, verb phrases, referential actions,
// its own foreign-key constraint and the key pairs, each naming a parent key
// column and the child column that holds its value. The relationship keeps the
// child's foreign-key columns in step with the parent's primary key (see
// KeyMigration.cpp for those operations).
#pragma once

#include "model/TableModelLinks.h"
#include "model/zConnection.h"
#include "model/zConstraint.h"

#include <memory>

class TBRNAttribute;
class TBRNEntity;

// Relationship types.
enum TBRNRelationshipType : int { rtIdentifying = 0, rtNonIdentifying = 1, rtSubCategory = 2, rtViewConnection = 3 };
// Referential actions of update and delete rules.
enum TBRNReferentialAction : int { raNone = 0, raRestrict = 1, raCascade = 2, raSetNull = 3, raSetDefault = 4 };

// Display names of the byte values; "" outside the table.
QString RelationshipTypeName(int type);       // "Identifying" ...
QString CardinalityName(int cardinality);      // "Zero Or More" ...
QString CardinalityShortText(int cardinality);  // "0:N" ...
QString ReferentialActionName(int action);     // "None" ...

// One key pair: the parent key column and the child column holding its value.
class TBRNPair : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNPair)

    explicit TBRNPair(TBRNPersistent* owner);

    // ID of the parent table's key column.
    QString KeyID;
    // ID of the child table's column holding the migrated key.
    QString ForeignKeyID;

    void Assign(const TBRNPersistent* source) override;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

class TBRNRelationship : public TBRNConnection, public IBRNDictionaryRelationship, public IBRNRelationshipKeys {
    TBRN_MODEL_CLASS(TBRNRelationship)

    explicit TBRNRelationship(TBRNPersistent* owner);
    ~TBRNRelationship() override;

    // Level 2, type 4; its ID is always the relationship's ID followed by "-FK".
    std::unique_ptr<TBRNConstraint> ForeignKeyConstraint;
    // Set when key synchronization dropped a pair whose child column was gone.
    quint8 PairsDropped = 0;
    bool VirtualRel = false;
    quint8 RelType = rtIdentifying;
    // Owned TBRNPair objects, in key order.
    TBRNDatabaseObjectsList Pairs;
    quint8 Cardinality = 0;
    QString ParentPhrase;
    QString ChildPhrase;
    bool MandatoryParent = false;
    quint8 UpdateRule = raNone;
    quint8 DeleteRule = raNone;
    // Fired with the relationship, its child or its parent table just before
    // key synchronization changes it.
    TNotifyEvent OnBeforeObjectChange;
    // Fired with the child table just before a foreign-key column is deleted.
    TNotifyEvent OnBeforeAttributeDelete;

    void Assign(const TBRNPersistent* source) override;
    QString GetTemplatedName() const override;
    void SetID(const QString& id) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    void GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

    // --- Navigation ---------------------------------------------------------------
    // The end object when it is a table; for another end object attached to a
    // table (a subcategory), that table.
    TBRNNamedObject* GetParentEntity() const override;
    TBRNNamedObject* GetChildEntity() const override;
    TBRNEntity* ParentEntity() const;
    TBRNEntity* ChildEntity() const;
    TBRNAttribute* GetParentAttribute(const QString& id) const;
    TBRNAttribute* GetChildAttribute(const QString& id) const;
    // Append the parent (child) columns of the pairs in pair order, skipping
    // pairs whose column does not exist.
    void GetParentAttributes(QList<TBRNAttribute*>& list) const;
    void GetChildAttributes(QList<TBRNAttribute*>& list) const;
    TBRNPair* GetPair(int index) const;
    int PairCount() const { return Pairs.Count(); }
    // Exact comparison of IDs.
    TBRNPair* FindPairByKeyID(const QString& id) const;
    TBRNPair* AddPair(const QString& keyID, const QString& foreignKeyID);
    QString GetParentColumnsText(bool quoted) const;
    QString GetChildColumnsText() const;
    QString GetCardinalityText() const { return CardinalityShortText(Cardinality); }
    QString GetParentCardinalityText() const;
    static int ReferentialActionFromText(const QString& text);
    // The names of the actions whose bit is set (bit 0 "None" ... bit 4 "Set Default").
    static void GetReferentialActionNames(unsigned flags, QStringList& strings);

    // --- Key migration (KeyMigration.cpp) ------------------------------------------
    // Migrates the parent's key into the child of a new relationship. The
    // caller refuses an identifying cycle first (HasIdentifyingCycle).
    void MigrateParentKey();
    // Migrates one parent key column; the child column, or nullptr when none
    // was made.
    TBRNAttribute* AddForeignKeyAttribute(TBRNAttribute* parentAttribute);
    // After a change of RelType: moves the child columns into or out of the
    // child's primary key.
    void ApplyRelationshipType();
    void MakeForeignKeyNotNull() override;
    bool SynchronizePairs(QList<TBRNNamedObject*>& changedEntities) override;
    // True when a column was deleted with the pair.
    bool RemovePair(TBRNPair* pair);
    void RemoveAllPairs() override;
    // True when identifying relationships lead from the parent table back to it.
    bool HasIdentifyingCycle() const;
    bool IsIdentifyingForm() const;
    // The child column may be deleted with its pair: the option allows it, it
    // is outside its table's primary key and refers to at most one parent column.
    static bool CanDeleteForeignKeyAttribute(const TBRNAttribute* attribute);
    // The name a new foreign-key column gets for the parent column.
    QString GetForeignKeyColumnName(const TBRNAttribute* parentAttribute) const;
    // Copies the data type (or the domain's) of the parent column to the child
    // column; true when the child's data type text changed.
    bool CopyForeignKeyDataType(const TBRNAttribute* parentAttribute, TBRNAttribute* childAttribute) const;

    // --- Dictionary and table links -------------------------------------------------
    void ClearPairsDropped() override { PairsDropped = 0; }
    TNotifyEvent& BeforeObjectChangeEvent() override { return OnBeforeObjectChange; }
    TNotifyEvent& BeforeAttributeDeleteEvent() override { return OnBeforeAttributeDelete; }
    TBRNNamedObject* GetForeignKeyConstraintObject() const override { return ForeignKeyConstraint.get(); }
    void GetPairObjects(QList<TBRNNamedObject*>& list) const override;
    int GetKeyPairCount() const override { return Pairs.Count(); }
    QString GetPairKeyID(int index) const override;
    QString GetPairForeignKeyID(int index) const override;

private:
    void rel_MakeIdentifying();
    void rel_MakeNonIdentifying();
    void rel_RemovePairsOutsideParentKey();
    void rel_AnnounceRemoval(const TBRNPair* pair);
    void rel_FireBeforeChange(TBRNNamedObject* object);
    bool rel_CanDeleteChildColumn(const TBRNAttribute* attribute) const;
    TBRNEntity* rel_EndEntity(const QString& endID) const;
};
