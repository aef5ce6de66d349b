/*
 * Keeps references to columns as plain IDs and turns them into column objects or names at the
 * moment they are asked for, by searching the table in Entity. Results are not cached, so a
 * renamed column shows its new name at the next call, and while Entity is null no ID resolves.
 * Adding, removing and comparing work on the IDs alone and need no table. The tagged text made by
 * AppendToText is what LoadFromText takes in again.
 */
#include "model/zAttributeIDs.h"

#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "model/ModelPersistence.h"
#include "model/zDatabaseObject.h"

TBRNNamedObject* TBRNAttributeIDs::FindAttribute(const QString& id) const
{
    // Without a table the lookup gives nullptr, which the name methods treat like an ID whose
    // column is gone.
    if (!Entity)
        return nullptr;
    QList<TBRNNamedObject*> attributes;
    Entity->GetChildObjects(okAttribute, attributes);
    for (TBRNNamedObject* attribute : std::as_const(attributes))
        if (DbObjSameTextAscii(attribute->ID, id))
            return attribute;
    return nullptr;
}

void TBRNAttributeIDs::AddAttribute(const TBRNNamedObject* attribute)
{
    if (attribute)
        append(attribute->ID);
}

void TBRNAttributeIDs::RemoveAttribute(const TBRNNamedObject* attribute)
{
    if (!attribute)
        return;
    for (int i = 0; i < size(); ++i) {
        if (DbObjSameTextAscii(at(i), attribute->ID)) {
            // Leaving right after the removal keeps later duplicates and avoids going on with
            // indexes that have just shifted.
            removeAt(i);
            return;
        }
    }
}

bool TBRNAttributeIDs::ContainsAttribute(const TBRNNamedObject* attribute) const
{
    if (!attribute)
        return false;
    for (const QString& id : *this)
        if (DbObjSameTextAscii(id, attribute->ID))
            return true;
    return false;
}

bool TBRNAttributeIDs::SameAs(const TBRNAttributeIDs& other) const
{
    if (isEmpty() || size() != other.size())
        return false;
    // Order and letter case both count here, although lookups ignore case: (A1, B1) differs from
    // (B1, A1) and from (a1, B1).
    for (int i = 0; i < size(); ++i)
        if (at(i) != other.at(i))
            return false;
    return true;
}

TBRNNamedObject* TBRNAttributeIDs::GetAttribute(int index) const
{
    if (index < 0 || index >= size())
        return nullptr;
    return FindAttribute(at(index));
}

void TBRNAttributeIDs::GetAttributes(QList<TBRNNamedObject*>& list) const
{
    list.clear();
    // Positions are kept, so entry i belongs to ID i and may be nullptr. GetAttributeNames drops
    // unresolved IDs instead: three IDs with the second unknown give two names.
    for (const QString& id : *this)
        list.append(FindAttribute(id));
}

void TBRNAttributeIDs::GetAttributeNames(QStringList& strings) const
{
    strings.clear();
    for (const QString& id : *this)
        if (const TBRNNamedObject* attribute = FindAttribute(id))
            strings.append(attribute->GetName());
}

QString TBRNAttributeIDs::GetNamesText() const
{
    QStringList names;
    GetAttributeNames(names);
    return names.join(QStringLiteral(", "));
}

QString TBRNAttributeIDs::GetQuotedNamesText(const QString& open, const QString& close) const
{
    QStringList names;
    GetAttributeNames(names);
    // Each name exactly as it is, a closing delimiter in it doubled: a name
    // that begins or ends with a quote is still a name to quote.
    for (QString& name : names)
        name = open.isEmpty() || close.isEmpty() ? name : QuoteIdentifier(UndelimitedName(name), open, close);
    return names.join(QStringLiteral(", "));
}

QString TBRNAttributeIDs::GetCommaText() const
{
    return join(QLatin1Char(','));
}

void TBRNAttributeIDs::LoadFromText(const QString& text)
{
    clear();
    // The position is carried from one search to the next, so each pass goes on behind the element
    // just read.
    int position = 1;
    QString value;
    while (FindXMLTagValue(QStringLiteral("ATTRIBUTEID"), position, text, value))
        append(value);
}

QString TBRNAttributeIDs::SaveToText() const
{
    QString text;
    AppendToText(text);
    return text;
}

void TBRNAttributeIDs::AppendToText(QString& out) const
{
    // WriteXMLBlock("ATTRIBUTEIDS", one WriteXMLTag("ATTRIBUTEID", id) per ID).
    out += QLatin1String("\r\n<ATTRIBUTEIDS>");
    // An empty list still writes the opening and closing tag.
    for (const QString& id : *this)
        AppendFieldValue(out, QLatin1String("ATTRIBUTEID"), id);
    out += QLatin1String("\r\n</ATTRIBUTEIDS>");
}
