// A domain: a named, reusable column type (a data type with an optional check
// expression, default value and collation) that columns refer to by ID.
#pragma once

#include "model/TableModelLinks.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"

#include <memory>

class TBRNDomain : public TBRNDatabaseObject, public IBRNAttributeDomain {
    TBRN_MODEL_CLASS(TBRNDomain)

    explicit TBRNDomain(TBRNPersistent* owner);
    ~TBRNDomain() override;

    std::unique_ptr<TBRNDataType> DataType;
    // Level 1, type 1; ID = the domain's ID + "-CC". Its value is the check expression.
    std::unique_ptr<TBRNConstraint> CheckConstraint;
    // Level 1, type 6; ID = the domain's ID + "-DEF". Its value is the default.
    std::unique_ptr<TBRNConstraint> DefaultConstraint;
    QString Collate;

    void Assign(const TBRNPersistent* source) override;
    void SetID(const QString& id) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    // Raises while a column of the model uses the domain.
    bool CanDelete() override;
    void GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

    QString GetDefault() const { return DefaultConstraint->Value; }
    void SetDefault(const QString& value) { DefaultConstraint->Value = value; }
    QString GetCheck() const { return CheckConstraint->Value; }
    void SetCheck(const QString& value) { CheckConstraint->Value = value; }
    // The data type's definition says the domain is created as a type of its own.
    bool IsCreateAsType() const;
    // True when a column of the data dictionary uses the domain.
    bool IsUsed() const;

    // What columns take over from their domain.
    TBRNDataType* GetDomainDataType() const override { return DataType.get(); }
    QString GetDomainCheckExpression() const override { return GetCheck(); }
    QString GetDomainDefaultValue() const override { return GetDefault(); }
};
