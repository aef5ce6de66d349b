// What tables, columns, constraints and indexes need of the model objects that
// are built beside them (relationships, domains, attribute packages) and of
// the name templates. The classes of those objects implement the interfaces;
// the table classes reach them with dynamic_cast, so they work (with empty
// answers) before those classes exist.
#pragma once

#include <QString>

#include <functional>

class TBRNNamedObject;
class TBRNDataType;
class TBRNAttribute;

// The key pairs of a relationship: pair i joins the parent's key column
// (GetPairKeyID) to the child's foreign-key column (GetPairForeignKeyID).
// The relationship's ends come from GetConnectionEnds (parent, child) and its
// tables and foreign-key constraint from IBRNDictionaryRelationship.
class IBRNRelationshipKeys {
public:
    virtual ~IBRNRelationshipKeys() = default;
    virtual int GetKeyPairCount() const = 0;
    virtual QString GetPairKeyID(int index) const = 0;
    virtual QString GetPairForeignKeyID(int index) const = 0;
};

// A domain as its columns see it: a data type, a check expression and a
// default value that the columns take over.
class IBRNAttributeDomain {
public:
    virtual ~IBRNAttributeDomain() = default;
    virtual TBRNDataType* GetDomainDataType() const = 0;
    virtual QString GetDomainCheckExpression() const = 0;
    virtual QString GetDomainDefaultValue() const = 0;
};

// The name of an attribute package's item (packages live outside the data
// dictionary). The package store registers the look-up; without one no item
// is found. Answers false when the package or the item does not exist.
using TBRNPackageItemLookup =
    std::function<bool(const TBRNAttribute* attribute, const QString& packageName, int item, QString& itemName)>;
void SetPackageItemLookup(TBRNPackageItemLookup lookup);
const TBRNPackageItemLookup& GetPackageItemLookup();

// Expands the name template of an index or constraint (placeholders between
// percent signs). The name-template unit registers it; without one the
// template is the name.
using TBRNNameTemplateExpander = std::function<QString(const TBRNNamedObject* object, const QString& nameTemplate)>;
void SetNameTemplateExpander(TBRNNameTemplateExpander expander);
QString ExpandObjectNameTemplate(const TBRNNamedObject* object, const QString& nameTemplate);
