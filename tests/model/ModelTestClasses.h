// Small model classes for the tests of the model root: an entity-like object
// that owns what is attached to it, a subcategory-like object that needs its
// connections, and a connection with two ends.
#pragma once

#include "model/zNamedObject.h"

class TTestEntity : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TTestEntity)
    explicit TTestEntity(TBRNPersistent* owner) : TBRNNamedObject(owner)
    {
        Kind = okEntity;
        OwnsAttachedObjects = true;
    }
    // An extra value element after the root's, as every model class writes its own.
    QString Extra;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

class TTestSubCategory : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TTestSubCategory)
    explicit TTestSubCategory(TBRNPersistent* owner) : TBRNNamedObject(owner)
    {
        Kind = okSubCategory;
    }
};

class TTestConnection : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TTestConnection)
    explicit TTestConnection(TBRNPersistent* owner) : TBRNNamedObject(owner) { Kind = okRelationship; }
    QString ParentObjectID;
    QString ChildObjectID;
    bool GetConnectionEnds(QString& parentID, QString& childID) const override
    {
        parentID = ParentObjectID;
        childID = ChildObjectID;
        return true;
    }
};

// A descendant of the test entity, for the class tests that include descendants.
class TTestView : public TTestEntity {
    TBRN_MODEL_CLASS(TTestView)
    explicit TTestView(TBRNPersistent* owner) : TTestEntity(owner) { Kind = okView; }
};

// Registers the test classes for their kinds.
void RegisterTestModelClasses();
