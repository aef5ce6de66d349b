/*
 * Answers for the tables around a subcategory without storing their names: each request walks the
 * root data dictionary and compares connection ends with the subcategory's ID.
 */
#include "model/zSubCategory.h"

#include "model/zDataDictionary.h"

TBRNSubCategory::TBRNSubCategory(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okSubCategory;
    RequiresConnectionAsParent = true;
    RequiresConnectionAsChild = true;
}

QString TBRNSubCategory::GetPropertyValue(const QString& propertyName) const
{
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    const bool parentEntity = DbObjSameTextAscii(propertyName, QStringLiteral("ParentEntity"));
    const bool childEntities = DbObjSameTextAscii(propertyName, QStringLiteral("ChildEntities"));
    if (!parentEntity && !childEntities)
        return result;
    result.clear();
    const auto* dd = dynamic_cast<const TBRNDataDictionary*>(GetRootOwner());
    if (!dd)
        return result;
    QStringList names;
    for (const TBRNNamedObject* object : *dd) {
        QString parentID, childID;
        if (!object->GetConnectionEnds(parentID, childID))
            continue;
        // The first match ends the search, even when the parent's ID finds no object and the
        // answer is empty.
        if (parentEntity && childID == ID) {
            const TBRNNamedObject* parent = dd->FindByID(parentID);
            return parent ? parent->GetName() : QString();
        }
        if (childEntities && parentID == ID)
            if (const TBRNNamedObject* child = dd->FindByID(childID))
                names.append(child->GetName());
    }
    // Children "A" and "B" give "A,B"; a parent request without a match joins an empty list to "".
    return names.join(QLatin1Char(','));
}
