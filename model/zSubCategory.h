// A subcategory stands between a supertype table and its subtype tables: a
// subcategory connection joins it to the supertype, and one relationship of
// type "SubCategory" per subtype migrates the supertype's key into it. Its
// attached-object ID is the supertype's ID, so that those relationships find
// their parent table.
#pragma once

#include "model/zDatabaseObject.h"

class TBRNSubCategory : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNSubCategory)

    explicit TBRNSubCategory(TBRNPersistent* owner);

    // Adds "ParentEntity" (the parent of the first connection whose child is
    // this subcategory) and "ChildEntities" (the children of every connection
    // whose parent it is, joined with ",").
    QString GetPropertyValue(const QString& propertyName) const override;
};
