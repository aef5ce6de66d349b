/*
 * Defines an extra property for model objects: its type, default, choices and the kinds of object
 * it applies to. The values live in each object's UserDefinedProperties, under a key made from the
 * definition's ID. The cleanup function at the end compares those keys and the object's kind with
 * the definitions and drops the values that none of them covers.
 */
#include "model/zUserDefinedProperty.h"

#include "foundation/StringUtils.h"
#include "model/ModelPersistence.h"

TBRNUserDefinedProperty::TBRNUserDefinedProperty(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okUserDefinedProperty;
}

QString TBRNUserDefinedProperty::GetValueKey() const
{
    // Built from the ID and not the name, so renaming the definition keeps its values: ID "7"
    // gives "udp_7".
    return QStringLiteral("udp_") + ID;
}

// Turns the comma-separated display names into a bit set, where kind 3 sets the bit with value 8.
// Names must match exactly, including case and spaces, so a blank after a comma prevents a match.
// The 32-bit result has room for kinds 0 to 31 only.
quint32 TBRNUserDefinedProperty::GetObjectKinds() const
{
    const QStringList items = ObjectTypes.split(QLatin1Char(','));
    quint32 kinds = 0;
    for (int kind = 0; kind < ObjectKindCount; ++kind) {
        const QString name = ObjectKindDisplayName(kind);
        // An empty ObjectTypes splits into one empty item; without the first test, a kind that has
        // no display name would match it.
        if (!name.isEmpty() && items.contains(name, Qt::CaseSensitive))
            kinds |= 1u << kind;
    }
    return kinds;
}

bool TBRNUserDefinedProperty::AppliesToKind(int kind) const
{
    // The range tests come first because shifting by a negative or too large count is undefined.
    return kind >= 0 && kind < ObjectKindCount && (GetObjectKinds() & (1u << kind));
}

QString TBRNUserDefinedProperty::GetListValuesText() const
{
    // The choices are stored one per line, and lines "A" and "B" come out as "A,B".
    return TextToLines(ListValues).join(QLatin1Char(','));
}

void TBRNUserDefinedProperty::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNUserDefinedProperty*>(source)) {
        DefaultValue = other->DefaultValue;
        PropertyType = other->PropertyType;
        ObjectTypes = other->ObjectTypes;
        ListValues = other->ListValues;
        Group = other->Group;
    }
}

QString TBRNUserDefinedProperty::GetPropertyValue(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("DEFAULTVALUE"))
        return DefaultValue;
    if (name == QLatin1String("PROPERTYTYPE"))
        return PropertyType;
    if (name == QLatin1String("OBJECTTYPES"))
        return ObjectTypes;
    if (name == QLatin1String("LISTVALUES"))
        return ListValues;
    if (name == QLatin1String("GROUP"))
        return Group;
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void TBRNUserDefinedProperty::SetPropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("DEFAULTVALUE"))
        DefaultValue = value;
    else if (name == QLatin1String("PROPERTYTYPE"))
        PropertyType = value;
    else if (name == QLatin1String("OBJECTTYPES"))
        ObjectTypes = value;
    else if (name == QLatin1String("LISTVALUES"))
        ListValues = value;
    else if (name == QLatin1String("GROUP"))
        Group = value;
}

void TBRNUserDefinedProperty::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    // The limit of 80 is fixed here and does not depend on the target's settings.
    ValidateName(value, QStringLiteral("User defined property name"), false, false, {}, 80,
                 dynamic_cast<const TBRNDatabaseObjectsList*>(Owner));
}

bool TBRNUserDefinedProperty::Check(int, const TBRNModelMessageEvent&)
{
    return true;
}

QString TBRNUserDefinedProperty::WriteProperties() const
{
    QString result = TBRNDatabaseObject::WriteProperties();
    // An empty default adds no DEFVAL field to the text.
    if (!DefaultValue.isEmpty())
        result += WriteFieldValue(QStringLiteral("DEFVAL"), DefaultValue);
    return result + WriteFieldValue(QStringLiteral("PROPTYPE"), PropertyType)
           + WriteFieldValue(QStringLiteral("OBJECTTYPES"), ObjectTypes)
           + WriteFieldValue(QStringLiteral("LISTVALUES"), ListValues)
           + WriteFieldValue(QStringLiteral("GROUP"), Group);
}

bool TBRNUserDefinedProperty::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    // Two tags differ from the property names: DEFVAL stands for "DefaultValue" and PROPTYPE for
    // "PropertyType". They must agree with WriteProperties.
    const struct {
        const char* tag;
        QString* field;
    } fields[] = {{"DEFVAL", &DefaultValue},
                  {"PROPTYPE", &PropertyType},
                  {"OBJECTTYPES", &ObjectTypes},
                  {"LISTVALUES", &ListValues},
                  {"GROUP", &Group}};
    for (const auto& f : fields) {
        int position = 1;
        ReadFieldValue(QString::fromLatin1(f.tag), position, text, *f.field);
    }
    return result;
}

void RemoveUndefinedUserPropertyValues(TBRNNamedObject* object, const QList<TBRNNamedObject*>& definitions)
{
    if (!object)
        return;
    // This is a separate list of the names, so deleting a value inside the loop does not disturb
    // the index.
    const QStringList names = object->UserDefinedProperties.Names();
    for (int i = names.size() - 1; i >= 0; --i) {
        bool keep = false;
        for (TBRNNamedObject* item : definitions) {
            const auto* definition = dynamic_cast<const TBRNUserDefinedProperty*>(item);
            // A value survives only if a single definition has its key and also applies to the
            // object's kind. Removing a kind from a definition therefore drops the values there,
            // and an empty definition list drops them all.
            if (definition && definition->GetValueKey() == names.at(i) && definition->AppliesToKind(object->Kind)) {
                keep = true;
                break;
            }
        }
        if (!keep)
            object->UserDefinedProperties.Delete(names.at(i));
    }
}
