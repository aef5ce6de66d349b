// Definitions of user-defined properties: extra properties that objects of
// chosen kinds carry as "udp_" values.
#pragma once

#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>

class TBRNUserDefinedProperty : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNUserDefinedProperty)

    explicit TBRNUserDefinedProperty(TBRNPersistent* owner);

    QString DefaultValue;
    // "Text", "Value from list", "Yes/No" or "Number".
    QString PropertyType = QStringLiteral("Text");
    // Kind display names joined with ",".
    QString ObjectTypes;
    // One allowed value per line.
    QString ListValues;
    QString Group = QStringLiteral("General");

    // "udp_" + ID: the name under which objects keep their value.
    QString GetValueKey() const;
    // Bit n set for every kind n whose display name is one of the
    // ","-separated items of ObjectTypes exactly (items are not trimmed).
    quint32 GetObjectKinds() const;
    bool AppliesToKind(int kind) const;
    // The lines of ListValues joined with ",".
    QString GetListValuesText() const;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    // "ObjectName": a valid name of at most 80 characters, unique in the data dictionary.
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

// Removes, from the last to the first, every "udp_" value of the object that
// is not the key of a definition applying to the object's kind.
void RemoveUndefinedUserPropertyValues(TBRNNamedObject* object, const QList<TBRNNamedObject*>& definitions);
