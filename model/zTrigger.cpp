/*
 * Ties a trigger to the table that owns it and to the column it may number. The link is stored in
 * the column as a trigger ID, so the trigger finds its column by searching the table's attributes,
 * and its sequence through that column. The delete guard rests on the same search.
 */
#include "model/zTrigger.h"
#include "model/NameChecks.h"

#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"

TBRNTrigger::TBRNTrigger(TBRNPersistent* owner) : TBRNCodeObject(owner)
{
    Kind = okTrigger;
}

TBRNObjectWithConnections* TBRNTrigger::GetEntity() const
{
    return dynamic_cast<TBRNObjectWithConnections*>(Owner);
}

TBRNNamedObject* TBRNTrigger::GetAutoNumberAttribute() const
{
    const TBRNObjectWithConnections* entity = GetEntity();
    if (!entity)
        return nullptr;
    QList<TBRNNamedObject*> attributes;
    entity->GetChildObjects(okAttribute, attributes);
    // Attributes that do not implement the auto-number interface are passed over, and the first
    // one naming this trigger's ID wins.
    for (TBRNNamedObject* attribute : std::as_const(attributes))
        if (const auto* column = dynamic_cast<const IBRNAutoNumberColumn*>(attribute);
            column && column->GetAutoNumberTriggerID() == ID)
            return attribute;
    return nullptr;
}

TBRNNamedObject* TBRNTrigger::GetAutoNumberSequence() const
{
    // The cast turns a null attribute into a null column, so a trigger that numbers nothing gives
    // nullptr.
    const auto* column = dynamic_cast<const IBRNAutoNumberColumn*>(GetAutoNumberAttribute());
    return column ? column->GetSequence() : nullptr;
}

bool TBRNTrigger::CanDelete()
{
    // The column link is tested before the base class is asked.
    if (GetAutoNumberAttribute())
        throw EBRNException(QStringLiteral("Unable to delete trigger \"%1\" because one or more attributes are "
                                           "associated with this trigger.")
                                .arg(GetName()));
    return TBRNCodeObject::CanDelete();
}

void TBRNTrigger::GetColumnTexts(QStringList& strings) const
{
    strings.clear();
    strings.append(GetName());
}

void TBRNTrigger::ValidateTriggerName(const QString& name, const TBRNModelMessageEvent& callback)
{
    // Only triggers of the owning table enter this list; it stays empty without a table.
    TBRNDatabaseObjectsList siblings(false);
    if (const TBRNObjectWithConnections* entity = GetEntity()) {
        QList<TBRNNamedObject*> triggers;
        entity->GetChildObjects(okTrigger, triggers);
        for (TBRNNamedObject* trigger : std::as_const(triggers))
            siblings.Add(trigger);
    }
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const int maxLength = settings ? settings->maxtriggernamelength : -1;
    ValidateName(name, QStringLiteral("Trigger name"), false, false, callback, maxLength, &siblings);
}

void TBRNTrigger::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNCodeObject::ValidatePropertyValue(propertyName, value);
    if (DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        ValidateTriggerName(value, {});
}

bool TBRNTrigger::Check(int, const TBRNModelMessageEvent& callback)
{
    ValidateTriggerName(GetName(), callback);
    CheckCommentCharacters(this, callback);
    // Trimming makes code of only spaces or line breaks count as empty. The result is still true;
    // the error goes through the callback.
    if (GetCode().trimmed().isEmpty())
        ReportMessage(mlError, QStringLiteral("Trigger contains no code."), callback);
    return true;
}

QString TBRNTrigger::WriteProperties() const
{
    return TBRNCodeObject::WriteProperties();
}

bool TBRNTrigger::ReadProperties(const QString& text)
{
    const bool result = TBRNCodeObject::ReadProperties(text);
    const TBRNObjectWithConnections* entity = GetEntity();
    // Must follow the base read, so that the conversion works on the ID just loaded. The owner
    // must already be set for the table's ID to take part.
    SetID(ConvertNumericID(ID, QStringLiteral("TRG"), entity ? entity->ID : QString()));
    return result;
}
