// Indexes of a table: ordered columns (table columns by ID or expressions),
// each with an optional sort option, plus the index's type, sort, case,
// compression and clustering choices from the target's lists.
#pragma once

#include "model/zDatabaseObject.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBRNAttribute;
class TBRNEntity;
class TBRNIndex;

// Key kinds of indexes (not stored).
enum TBRNIndexKeyKind : int { ikUserDefined = 0, ikPrimaryKey = 1, ikForeignKey = 2, ikAlternateKey = 3 };

class TBRNIndexColumn : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNIndexColumn)

    explicit TBRNIndexColumn(TBRNPersistent* owner);

    // "" for an expression column.
    QString AttributeID;
    QString SortOption;
    QString Expression;
    // 0 attribute column, 1 expression column.
    quint8 ColumnKind = 0;

    void Assign(const TBRNPersistent* source) override;
    // The expression, or the column's name ("" when the column is missing).
    QString GetName() const override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    QString GetQuotedQualifiedName() const override;

    QString WriteElement(const QString& tag = QString()) const override;
    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

    TBRNIndex* GetIndex() const;
    TBRNEntity* GetEntity() const;
    // nullptr for an expression column, an empty ID or a missing column.
    TBRNAttribute* GetAttribute() const;
};

class TBRNIndex : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNIndex)

    explicit TBRNIndex(TBRNPersistent* owner);
    ~TBRNIndex() override;

    // Owned, in index order.
    TBRNNamedObjectsList Columns;
    quint8 KeyKind = ikUserDefined;
    QString IndexType;
    QString SortOption;
    QString CaseOption;
    QString Compression;
    QString Clustering;
    QString IndexOptions;
    QString RelationshipID;
    quint8 AutoIndexType = 0;

    void Assign(const TBRNPersistent* source) override;
    QString GetTemplatedName() const override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    // Table name, "." and the index name.
    QString GetDisplayName() const override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;

    TBRNEntity* GetEntity() const;
    int ColumnCount() const { return Columns.Count(); }
    TBRNIndexColumn* GetColumn(int index) const;
    // An attribute column, or with attribute nullptr an expression column.
    TBRNIndexColumn* AddColumn(const TBRNAttribute* attribute, const QString& expression = QString());
    void DeleteColumn(TBRNIndexColumn* column);
    // Deletes the last column naming the attribute's ID (exact comparison).
    void RemoveAttribute(const TBRNNamedObject* attribute);
    int IndexOfAttribute(const QString& id) const;
    void GetAttributes(QList<TBRNAttribute*>& list) const;
    void GetAttributeIDs(QStringList& ids) const;
    bool HasExpressionColumn() const;
    bool MatchesPrimaryKey() const;
    // Prefix + name + suffix (+ " " + sort option) per column, joined with ", ".
    QString GetColumnList(const QString& prefix, const QString& suffix) const;
    // Filled by the script layer's template filler; the model alone has none.
    virtual QString GetCreateSQL() const;

private:
    void index_LoadColumns(const QString& text);
};
