// A column of a table: its own data type or a domain whose type, check and
// default it takes over, its three column constraints (not null, check,
// default), the autonumber settings of targets that number columns through a
// sequence or a trigger, and the link to an attribute package item.
#pragma once

#include "model/TableModelLinks.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zTrigger.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TBRNDataType;
class TBRNEntity;
class TBRNDataDictionary;

class TBRNAttribute : public TBRNDatabaseObject, public IBRNAutoNumberColumn, public IBRNDomainUser {
    TBRN_MODEL_CLASS(TBRNAttribute)

    explicit TBRNAttribute(TBRNPersistent* owner);
    ~TBRNAttribute() override;

    std::unique_ptr<TBRNDataType> DataType;
    QString DomainID;
    QString SequenceID;
    QString AutoNumberTriggerID;
    // Owned column constraints; their IDs are the attribute's ID + "-CC",
    // "-NN", "-DEF". Most columns never give theirs a value, a name or a
    // comment, so each is made on first use: until then the column answers,
    // writes and compares it as a constraint holding nothing of its own.
    TBRNConstraint* CheckCon() const { return attr_ColumnConstraint(ctCheck); }
    TBRNConstraint* NotNullCon() const { return attr_ColumnConstraint(ctNotNull); }
    TBRNConstraint* DefaultCon() const { return attr_ColumnConstraint(ctDefault); }
    // The constraint when it has been made; nullptr while it holds nothing
    // (then it is not in use, and a check or generation state set on it
    // would change nothing).
    TBRNConstraint* CheckConIfMade() const { return m_checkCon.get(); }
    TBRNConstraint* NotNullConIfMade() const { return m_notNullCon.get(); }
    TBRNConstraint* DefaultConIfMade() const { return m_defaultCon.get(); }
    // A new column constraint of the type (ctNotNull, ctCheck, ctDefault)
    // as this column makes it, not attached: for reading and writing the
    // state of one not made.
    std::unique_ptr<TBRNConstraint> MakeColumnConstraint(int type) const;
    QString Collation;
    QString Options;
    // "NULL" or ""; set on generation copies only, not stored.
    QString NullText;
    QString PackageName;
    int PackageItem = -1;
    // Kept from older project files; stored and copied only.
    bool SimulateAutoNumber = false;
    bool AutoNumberTriggerOn = false;
    bool AutoNumberDefaultOn = false;

    void Assign(const TBRNPersistent* source) override;
    void SetID(const QString& id) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // Table name, "." and the column name.
    QString GetDisplayName() const override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    void GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const override;

    QString WriteProperties() const override;
    void AppendElement(QString& out) const override;
    bool ReadProperties(const QString& text) override;

    TBRNEntity* GetEntity() const;
    TBRNDataDictionary* GetDataDictionary() const;
    TBRNDataType* GetDataType() const { return DataType.get(); }

    // Keys and nullability.
    bool IsPrimaryKey() const;
    void SetPrimaryKey(bool on);
    bool IsNotNull() const;
    void SetNotNull(bool on);
    bool IsForeignKey() const;
    void GetReferencedAttributes(QList<TBRNNamedObject*>& list) const;
    QString GetReferencedAttributesText() const;
    bool IsKey() const;

    // Column constraint values.
    QString GetDefaultValue() const;
    void SetDefaultValue(const QString& text);
    QString GetCheckExpression() const;
    void SetCheckExpression(const QString& text);
    QString GetEffectiveDefaultValue() const;
    QString GetEffectiveCheckExpression() const;

    // Domain.
    QString GetDomainID() const override { return DomainID; }
    void SetDomainID(const QString& id) override;
    // The dictionary's domain with DomainID; nullptr when none.
    TBRNDatabaseObject* GetDomain() const;
    QString GetDomainName() const;
    QString GetDomainQualifiedName() const;
    void SetDomainByName(const QString& name);
    void ApplyDomain();
    void CopyDomainConstraints();

    // Sequence and autonumbering (mode: the target's simulateautonumber).
    int GetAutoNumberMode() const;
    QString GetSequenceID() const;
    void SetSequenceID(const QString& id);
    TBRNNamedObject* GetSequence() const override;
    QString GetSequenceName() const;
    QString GetSequenceQuotedName() const;
    QString GetSequenceUnquotedName() const;
    QString GetSequenceQuotedQualifiedName() const;
    QString GetSequenceUnquotedQualifiedName() const;
    void SetSequenceByName(const QString& name);
    QString GetAutoNumberTriggerID() const override;
    bool HasAutoNumberTrigger() const;
    void SetAutoNumberTrigger(bool on);
    bool GetAutoNumberDefault() const { return AutoNumberDefaultOn; }
    void SetAutoNumberDefault(bool on);
    // An autonumber default template with the sequence's name forms filled in
    // ("" for each without a sequence).
    static QString AutoNumberDefaultText(const QString& templ, const TBRNDatabaseObject* sequence,
                                         const TBRNDatabaseSettings* s);

    // Package.
    QString GetPackageItemName() const;

    // Record columns.
    QString GetRecordParentName() const;
    bool IsRecordMember() const;
    QString GetRecordMemberList();

    // Texts.
    QString GetDataTypeText();
    // The type as a script writes it: as GetDataTypeText, with the domain's
    // name in the target's delimiters (a name is never code of the script).
    QString GetScriptDataTypeText();
    QString GetTypeText() const;
    // Filled by the script layer's template filler; the model alone has none.
    virtual QString GetColumnDefinitionSQL();

    // True when the data type is numeric for the target's type list.
    bool HasNumericDataType() const;
    // The data type's autonumber flag.
    bool IsAutoNumber() const;
    int GetTypeGroup() const;

private:
    TBRNConstraint* attr_ColumnConstraint(int type) const;
    std::unique_ptr<TBRNConstraint>& attr_ConstraintSlot(int type) const;
    // Whether a constraint element (its content) is what an unmade column
    // constraint of the type writes under the tag; idFits tells whether the
    // column's ID fits the written pattern (found once for the three).
    bool attr_IsUnmadeConstraintText(int type, const QString& tag, QStringView element, bool idFits) const;
    const QStringList& attr_UnmadeConstraintPattern(int type, const QString& tag) const;
    void attr_AppendProperties(QString& out) const;
    // Appends what MakeColumnConstraint(type)->AppendElementAs(out, tag)
    // appends, without making the constraint.
    void attr_AppendUnmadeConstraint(QString& out, int type, QLatin1String tag) const;
    mutable std::unique_ptr<TBRNConstraint> m_checkCon;
    mutable std::unique_ptr<TBRNConstraint> m_notNullCon;
    mutable std::unique_ptr<TBRNConstraint> m_defaultCon;
    // Set once the column was given an ID (SetID): its constraints are named
    // after it from then on.
    bool m_constraintIDsSet = false;
    // The domain's interface for columns; nullptr without a domain.
    const IBRNAttributeDomain* attr_DomainLink() const;
};
