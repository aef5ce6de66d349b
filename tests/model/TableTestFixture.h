// A data dictionary on the database-independent target with helpers to build
// tables, plus small stand-ins for a relationship and a domain.
#pragma once

#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zTrigger.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

// A relationship with plain key pairs (parent column ID, child column ID).
class TableTestRelationship : public TBRNDatabaseObject,
                              public IBRNDictionaryRelationship,
                              public IBRNRelationshipKeys {
    TBRN_MODEL_CLASS(TableTestRelationship)

    explicit TableTestRelationship(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
    {
        Kind = okRelationship;
        ForeignKey = std::make_unique<TBRNConstraint>(this);
        ForeignKey->Level = clTable;
        ForeignKey->ConstraintType = ctForeignKey;
    }
    // Parent and Child are borrowed, not owned: a test points them at tables and must keep those
    // alive while the relationship is used. Null stands for an end that is not connected.
    TBRNNamedObject* Parent = nullptr;
    TBRNNamedObject* Child = nullptr;
    std::vector<std::pair<QString, QString>> Pairs;
    std::unique_ptr<TBRNConstraint> ForeignKey;
    TNotifyEvent beforeChange;
    TNotifyEvent beforeDelete;

    // Succeeds even with a missing end: a null Parent gives an empty parentID, so callers have to
    // look at the IDs and not at the result to find a loose end.
    bool GetConnectionEnds(QString& parentID, QString& childID) const override
    {
        parentID = Parent ? Parent->ID : QString();
        childID = Child ? Child->ID : QString();
        return true;
    }
    TBRNNamedObject* GetParentEntity() const override { return Parent; }
    TBRNNamedObject* GetChildEntity() const override { return Child; }
    void ClearPairsDropped() override {}
    // Returns false without touching the list or Pairs, so pairs set up by a test survive a
    // synchronizing call.
    bool SynchronizePairs(QList<TBRNNamedObject*>&) override { return false; }
    TNotifyEvent& BeforeObjectChangeEvent() override { return beforeChange; }
    TNotifyEvent& BeforeAttributeDeleteEvent() override { return beforeDelete; }
    void RemoveAllPairs() override { Pairs.clear(); }
    void MakeForeignKeyNotNull() override {}
    TBRNNamedObject* GetForeignKeyConstraintObject() const override { return ForeignKey.get(); }
    void GetPairObjects(QList<TBRNNamedObject*>&) const override {}
    int GetKeyPairCount() const override { return static_cast<int>(Pairs.size()); }
    // The index runs from 0 to GetKeyPairCount() - 1. With two pairs, at(2) throws
    // std::out_of_range, and so does a negative index, which turns into a huge unsigned one.
    QString GetPairKeyID(int i) const override { return Pairs.at(i).first; }
    QString GetPairForeignKeyID(int i) const override { return Pairs.at(i).second; }
};

// A domain with its own data type, check and default.
class TableTestDomain : public TBRNDatabaseObject, public IBRNAttributeDomain {
    TBRN_MODEL_CLASS(TableTestDomain)

    explicit TableTestDomain(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
    {
        Kind = okDomain;
        Type = std::make_unique<TBRNDataType>(this);
    }
    std::unique_ptr<TBRNDataType> Type;
    QString CheckText;
    QString DefaultText;
    TBRNDataType* GetDomainDataType() const override { return Type.get(); }
    QString GetDomainCheckExpression() const override { return CheckText; }
    QString GetDomainDefaultValue() const override { return DefaultText; }
};

class TableModelTest : public ::testing::Test {
protected:
    TBRNDataDictionary dd;
    QStringList messages;
    // Handler to pass to checks. It keeps the level in front of the text, so level 1 with the
    // message "No key" is stored as "1 No key"; it captures this and must not outlive the fixture.
    TBRNModelMessageEvent collect = [this](TBRNPersistent*, int level, TBRNNamedObject*, const QString& message) {
        messages.append(QString::number(level) + QLatin1Char(' ') + message);
    };

    void SetUp() override
    {
        // The application folder is global and the path of the definitions is built from it, so it
        // is set before SetDBID picks a target; the model classes are registered before dd creates
        // objects of them.
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        dd.SetDBID(QStringLiteral("dbindependent"));
    }
    // Clears the global folder so that the next test does not inherit it.
    void TearDown() override { SetAppFolder(QString()); }

    TBRNDatabaseSettings& target() { return *dd.DatabaseSettings; }

    TBRNEntity* addTable(const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        return table;
    }
    // Columns named by the list, in order.
    static QList<TBRNAttribute*> addColumns(TBRNEntity* table, const QStringList& names,
                                            const QString& type = QStringLiteral("INTEGER"))
    {
        QList<TBRNAttribute*> result;
        for (const QString& name : names) {
            TBRNAttribute* attribute = table->AddAttribute();
            attribute->SetName(name);
            // Every column of one call gets the same type; a table with mixed types needs one call
            // for each type.
            attribute->SetPropertyValue(QStringLiteral("DataType"), type);
            result.append(attribute);
        }
        return result;
    }
    static QStringList names(const TBRNNamedObjectsList& list)
    {
        QStringList result;
        for (const TBRNNamedObject* object : list)
            result.append(object->GetName());
        return result;
    }
    static QStringList keyNames(TBRNEntity* table)
    {
        QList<TBRNNamedObject*> list;
        table->GetPrimaryKeyAttributes(list);
        QStringList result;
        // A null entry becomes "?" instead of being skipped, so a key of id and one unresolved
        // column reads "id", "?" and the count still matches.
        for (const TBRNNamedObject* object : list)
            result.append(object ? object->GetName() : QStringLiteral("?"));
        return result;
    }
};
