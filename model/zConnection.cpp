/*
 * Stores the two ends of a connection as object IDs and looks the objects up in the data
 * dictionary at the root of the owner chain when they are needed. The methods that change an end
 * finish with connection_Touch, because the owning list keeps caches and may index its connections
 * by their ends. Code that writes ParentObjectID or ChildObjectID directly leaves that list out of
 * date until it is told.
 */
#include "model/zConnection.h"

#include "model/ModelPersistence.h"

TBRNConnection::TBRNConnection(TBRNPersistent* owner) : TBRNDatabaseObject(owner) {}

namespace {
// A connection given other ends: the caches over its list are out of date,
// and a list that indexes its connections by their ends files it again.
void connection_Touch(TBRNConnection* connection)
{
    // A connection whose owner is not a list, such as a loose copy, has nobody to notify.
    if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(connection->Owner))
        list->ConnectionEndsChanged(connection);
}
} // namespace

void TBRNConnection::SetParentObjectID(const QString& id)
{
    ParentObjectID = id;
    connection_Touch(this);
}

void TBRNConnection::SetChildObjectID(const QString& id)
{
    ChildObjectID = id;
    connection_Touch(this);
}

void TBRNConnection::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNConnection*>(source); other && other != this) {
        ParentObjectID = other->ParentObjectID;
        ChildObjectID = other->ChildObjectID;
        connection_Touch(this);
    }
}

TBRNDataDictionary* TBRNConnection::GetDataDictionary() const
{
    return dynamic_cast<TBRNDataDictionary*>(GetRootOwner());
}

TBRNNamedObject* TBRNConnection::GetParentObject() const
{
    const TBRNDataDictionary* dd = GetDataDictionary();
    // An empty ID means no end is set and is not searched for; outside a dictionary both ends are
    // null as well.
    return dd && !ParentObjectID.isEmpty() ? dd->FindByID(ParentObjectID) : nullptr;
}

TBRNNamedObject* TBRNConnection::GetChildObject() const
{
    const TBRNDataDictionary* dd = GetDataDictionary();
    return dd && !ChildObjectID.isEmpty() ? dd->FindByID(ChildObjectID) : nullptr;
}

QString TBRNConnection::GetPropertyValue(const QString& propertyName) const
{
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    if (DbObjSameTextAscii(propertyName, QStringLiteral("ParentObject"))) {
        const TBRNNamedObject* o = GetParentObject();
        result = o ? o->GetName() : QString();
    } else if (DbObjSameTextAscii(propertyName, QStringLiteral("ChildObject"))) {
        const TBRNNamedObject* o = GetChildObject();
        result = o ? o->GetName() : QString();
    }
    return result;
}

bool TBRNConnection::GetConnectionEnds(QString& parentID, QString& childID) const
{
    parentID = ParentObjectID;
    childID = ChildObjectID;
    return true;
}

void TBRNConnection::SetConnectionEnds(const QString& parentID, const QString& childID)
{
    // Both ends are stored before the single notification, so the list does not file the
    // connection under one new and one old end, as two separate setter calls would make it do.
    ParentObjectID = parentID;
    ChildObjectID = childID;
    connection_Touch(this);
}

QString TBRNConnection::WriteProperties() const
{
    // The lookup ignores case, so writing the found object's ID also settles its spelling: a
    // stored ent1 that finds ENT1 is written as ENT1.
    const TBRNNamedObject* parent = GetParentObject();
    const TBRNNamedObject* child = GetChildObject();
    return TBRNDatabaseObject::WriteProperties()
           + WriteFieldValue(QStringLiteral("PARENTOBJECTID"), parent ? parent->ID : ParentObjectID)
           + WriteFieldValue(QStringLiteral("CHILDOBJECTID"), child ? child->ID : ChildObjectID);
}

bool TBRNConnection::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    int position = 1;
    ReadRawFieldValue(QStringLiteral("PARENTOBJECTID"), position, text, ParentObjectID, QStringLiteral("1"));
    // Searching again from the start lets the two fields stand in either order.
    position = 1;
    ReadRawFieldValue(QStringLiteral("CHILDOBJECTID"), position, text, ChildObjectID, QStringLiteral("1"));
    connection_Touch(this);
    return result;
}
