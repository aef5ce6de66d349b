// Constraints of the model: check, unique, primary-key, foreign-key, not-null
// and default constraints at column or table level. A table owns its primary
// key and its table constraints, a column its not-null, check and default
// constraints, a relationship its foreign key and a domain its check and
// default. A constraint names its columns by attribute ID and is named through
// its name template.
#pragma once

#include "model/zAttributeIDs.h"
#include "model/zDatabaseObject.h"

#include <QString>
#include <QStringList>

class TBRNEntity;

// Constraint levels and types as stored (CONLEVEL, CONTYPE).
enum TBRNConstraintLevel : int { clUnknown = 0, clColumn = 1, clTable = 2 };
enum TBRNConstraintType : int {
    ctUnknown = 0,
    ctCheck = 1,
    ctUnique = 2,
    ctPrimaryKey = 3,
    ctForeignKey = 4,
    ctNotNull = 5,
    ctDefault = 6,
};

// "Unknown", "Column Constraint", "Table Constraint"; "" outside 0..2.
QString ConstraintLevelName(int level);
// "Unknown", "Check", "Unique", "Primary Key", "Foreign Key", "Not Null", "Default"; "" outside 0..6.
QString ConstraintTypeName(int type);

class TBRNConstraint : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNConstraint)

    explicit TBRNConstraint(TBRNPersistent* owner);
    ~TBRNConstraint() override;

    // The columns, in column order for keys. Use GetAttributeIDs, which points
    // the list at the table first.
    TBRNAttributeIDs AttributeIDs;
    // The table found by GetEntity; kept once found (constraints never move).
    mutable TBRNEntity* CachedEntity = nullptr;
    // Check expression, default value, or "1" for a not-null constraint that holds.
    QString Value;
    quint8 Level = clUnknown;
    quint8 ConstraintType = ctUnknown;
    QString ConstraintOptions;
    QString PKClustering;

    void Assign(const TBRNPersistent* source) override;
    QString GetTemplatedName() const override;
    // "" when the target does not name constraints of this kind.
    QString GetName() const override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    QString GetDisplayName() const override;
    // ID, type name, name, definition text.
    void GetColumnTexts(QStringList& strings) const override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;

    QString WriteProperties() const override;
    // out += WriteElement(tag), written in place.
    void AppendElementAs(QString& out, const QString& tag) const;
    bool ReadProperties(const QString& text) override;
    // ReadProperties of this class from tags noted once (see ReadNamedFields).
    void ReadConstraintFields(const XMLTagList& tags, qsizetype from, qsizetype limit);

    // The owning table: the owner entity, the owner column's table, or the
    // child table of the owner relationship; nullptr for a domain's constraint.
    TBRNEntity* GetEntity() const;
    // The ID list pointed at GetEntity.
    TBRNAttributeIDs& GetAttributeIDs();
    const TBRNAttributeIDs& GetAttributeIDs() const;

    bool IsNameSupported() const;
    bool IsInUse() const;

    QString GetDefinitionText() const;
    QString GetSummaryText() const;
    QString GetQuotedColumnList() const;
    // The value as the target takes it (column name for VALUE, literal quotes,
    // default literals).
    QString GetTargetExpression() const;
    // Table-level checks only: the IDs of the table's columns whose names occur
    // in the expression (substring test ignoring case), in column order.
    bool GetColumnIDsFromExpression(const QString& expression, QStringList& list) const;
    QString GetAddConstraintTemplate() const;
    // The add statement is filled by the script layer's template filler; the
    // model alone has none to offer.
    virtual QString GetAddSQL() const;

    // The relationship that owns a foreign key; nullptr otherwise.
    TBRNNamedObject* GetOwnerRelationship() const;

private:
    QString constraint_PKColumnNames() const;
    void constraint_AppendProperties(QString& out) const;
};

class TBRNConstraintsList : public TBRNDatabaseObjectsList {
public:
    QString ClassName() const override { return QStringLiteral("TBRNConstraintsList"); }

    explicit TBRNConstraintsList(bool ownsObjects = true);

    TBRNConstraint* GetConstraint(int index) const;
    // True for an empty name, else the inherited test.
    bool IsNameUnique(const QString& name, const TBRNNamedObject* except = nullptr) const override;
    // The constraint with the same owner ID, type and level, and for column
    // constraints the same first attribute ID, for others the same ID.
    TBRNNamedObject* FindCounterpart(const TBRNNamedObject* object) const override;
};
