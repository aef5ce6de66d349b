/*
 * Carries an edit of a name on the diagram from link text to model. A link is parsed, resolved to
 * an object, given its starting text, and the typed value is then checked and written; the
 * neighbour lookup returns a new link text, so an arrow key can start the same path again. No
 * state is kept between the calls: a failed parse travels on as Valid false, and a failed lookup
 * as nullptr, which the later functions accept.
 */
#include "editors/core/InplaceEditCore.h"

#include "diagram/core/DGEntityControl.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <QStringList>

TInplaceLink ParseInplaceLink(const QString& linkText)
{
    TInplaceLink link;
    const QStringList parts = linkText.split(QLatin1Char('|'));
    if (parts.size() < 5)
        return link;
    bool okL = false, okT = false, okR = false;
    link.Left = parts[0].trimmed().toInt(&okL);
    link.Top = parts[1].trimmed().toInt(&okT);
    link.Right = parts[2].trimmed().toInt(&okR);
    link.PropertyName = parts[3];
    link.ObjectID = parts[4];
    // The sixth field may be absent: value(5) then gives an empty string, and the link names the
    // object itself.
    link.SubObjectID = parts.value(5);
    // "10|20|90|ObjectName|A1" is valid; with "x" as its first field the other fields are still
    // filled in, but Valid stays false.
    link.Valid = okL && okT && okR && !link.PropertyName.isEmpty() && !link.ObjectID.isEmpty();
    return link;
}

TBRNNamedObject* FindInplaceObject(const TBRNDataDictionary* dictionary, const TInplaceLink& link)
{
    if (!dictionary || !link.Valid)
        return nullptr;
    TBRNNamedObject* object = dictionary->FindByID(link.ObjectID);
    if (!object || link.SubObjectID.isEmpty())
        return object;
    // Only an entity has sub-objects here. For another kind the result is nullptr and not the
    // object, so a value meant for a part is not written to its owner.
    auto* entity = dynamic_cast<TBRNEntity*>(object);
    return entity ? entity->FindAttributeByID(link.SubObjectID) : nullptr;
}

QString InplaceInitialText(const TBRNNamedObject* object, const QString& propertyName, const QString& initialText)
{
    if (initialText == QLatin1String("###"))
        return object ? object->GetPropertyValue(propertyName) : QString();
    return initialText;
}

void ValidateInplaceValue(TBRNNamedObject* object, const QString& propertyName, const QString& value)
{
    if (!object)
        return;
    object->ValidatePropertyValue(propertyName, value);
    auto* entity = dynamic_cast<TBRNEntity*>(object);
    if (!entity || propertyName.compare(QLatin1String("objectname"), Qt::CaseInsensitive) != 0)
        return;
    const QString name = value.trimmed();
    // With schema "HR" the typed " Emp " is checked as "HR.Emp", without a schema as "Emp".
    const QString qualified = entity->SchemaName.isEmpty() ? name : entity->SchemaName + QLatin1Char('.') + name;
    const TBRNDatabaseSettings* s = entity->GetDatabaseSettings();
    entity->ValidateQualifiedName(qualified, QStringLiteral("Entity name"), false, false, {},
                                  s ? s->maxtablenamelength : -1,
                                  dynamic_cast<const TBRNDatabaseObjectsList*>(entity->Owner));
}

bool WriteInplaceValue(TBRNNamedObject* object, const QString& propertyName, const QString& value)
{
    if (!object)
        return false;
    // The check runs before the comparison, so even an unchanged value can be refused, and a
    // refusal leaves before anything is set.
    ValidateInplaceValue(object, propertyName, value);
    if (object->GetPropertyValue(propertyName) == value)
        return false;
    object->SetPropertyValue(propertyName, value);
    return true;
}

QString InplaceNeighbourLink(TDGObject* control, const TBRNNamedObject* current, bool down)
{
    auto* entityControl = dynamic_cast<TDGEntityControl*>(control);
    TBRNEntity* entity = entityControl ? entityControl->Entity() : nullptr;
    if (!entity || !current)
        return QString();
    // The attributes of the rows in display order (a row's text holds the
    // attribute's name after its eleven leading marks).
    QList<TBRNAttribute*> rows;
    // Rows whose name matches no attribute are left out, so the positions below count attributes
    // and not drawn rows.
    for (const QString& row : entityControl->AttributeRows)
        if (TBRNAttribute* a = entity->FindAttributeByName(row.mid(11)))
            rows << a;
    TBRNNamedObject* target = nullptr;
    if (current == entity) {
        if (down && !rows.isEmpty())
            target = rows.first();
    } else {
        // A current object that is no attribute casts to nullptr, which rows does not hold, so it
        // ends in the empty result like an attribute that is not shown.
        const int at = rows.indexOf(const_cast<TBRNAttribute*>(static_cast<const TBRNAttribute*>(
            dynamic_cast<const TBRNAttribute*>(current))));
        if (at < 0)
            return QString();
        // With rows A, B, C: Down from B gives C and from C nothing; Up from B gives A and from A
        // the entity.
        if (down)
            target = at + 1 < rows.size() ? rows[at + 1] : nullptr;
        else
            target = at > 0 ? static_cast<TBRNNamedObject*>(rows[at - 1]) : entity;
    }
    return target ? entityControl->GetLinkAt(-1, -1, target) : QString();
}
