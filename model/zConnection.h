// A connection joins two objects of the data dictionary, a parent and a
// child, by their object IDs: the relationship between two tables and the
// subcategory connection.
#pragma once

#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"

class TBRNConnection : public TBRNDatabaseObject, public IBRNDictionaryConnection {
    TBRN_MODEL_CLASS(TBRNConnection)

    explicit TBRNConnection(TBRNPersistent* owner);

    QString ParentObjectID;
    QString ChildObjectID;

    void Assign(const TBRNPersistent* source) override;
    // Adds "ParentObject" and "ChildObject": the names of the end objects
    // ("" when missing).
    QString GetPropertyValue(const QString& propertyName) const override;
    bool GetConnectionEnds(QString& parentID, QString& childID) const override;
    void SetConnectionEnds(const QString& parentID, const QString& childID) override;

    // No event fires.
    void SetParentObjectID(const QString& id);
    void SetChildObjectID(const QString& id);

    // The object of the owning data dictionary with the end's ID (ignoring
    // case); nullptr when there is none.
    TBRNNamedObject* GetParentObject() const;
    TBRNNamedObject* GetChildObject() const;
    // The data dictionary up the owner chain; nullptr when there is none.
    TBRNDataDictionary* GetDataDictionary() const;

    // PARENTOBJECTID and CHILDOBJECTID after the inherited elements: the ID of
    // the end object as found, else the stored ID (nothing is lost when an end
    // is missing).
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};
