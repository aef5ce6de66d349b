// A table of the model. It owns its columns, indexes, triggers, table
// constraints and primary-key constraint, gathers the constraints the script
// generators need (foreign keys from relationships included), keeps the
// primary key in column order, records which columns entered or left the key,
// checks itself against the target and reads and writes itself as ENT.
#pragma once

#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TBRNAttribute;
class TBRNIndex;
class TBRNTrigger;

class TBRNEntity : public TBRNObjectWithConnections {
    TBRN_MODEL_CLASS(TBRNEntity)

    explicit TBRNEntity(TBRNPersistent* owner);
    ~TBRNEntity() override;

    QString EditSnapshot;
    QString Abbreviation;
    bool KeyChangeTracking = false;
    // Type 3, level 2; ID = the entity's ID + "-PK". Always there; the table
    // has a key when its ID list is not empty.
    std::unique_ptr<TBRNConstraint> PrimaryKey;
    // Not owning; rebuilt by GetAllConstraints.
    TBRNConstraintsList AllConstraints{false};
    // Not owning; rebuilt by GetForeignKeyConstraints(Of).
    TBRNConstraintsList ForeignKeyConstraints{false};
    TBRNDatabaseObjectsList Attributes;
    TBRNDatabaseObjectsList Indexes;
    TBRNDatabaseObjectsList Triggers;
    TBRNConstraintsList TableConstraints;
    // Columns whose primary-key membership changed (not owning).
    QList<TBRNNamedObject*> KeyChangeRecord;
    QString BeginTableScript;
    QString EndTableScript;
    QString TableOptions;

    void Assign(const TBRNPersistent* source) override;
    void SetID(const QString& id) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    void ValidatePropertyValue(const QString& propertyName, const QString& value) override;
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;
    void LoadFromText(const QString& text) override;
    void GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const override;
    void GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const override;
    void ClearKeyChangeRecord() override { KeyChangeRecord.clear(); }

    QString WriteProperties() const override;
    // The table's element written straight into `out`, its columns too.
    void AppendElement(QString& out) const override;
    bool ReadProperties(const QString& text) override;

    // Child handlers (bound to every child added through AddChild).
    virtual void OnChildChange(TBRNNamedObject* child);
    virtual void OnChildNameChange(TBRNNamedObject* child);
    virtual void OnChildRemoved(TBRNNamedObject* child);
    virtual void DoChildAdded(TBRNNamedObject* child);

    // --- Children -----------------------------------------------------------------
    TBRNAttribute* GetAttribute(int index) const;
    TBRNIndex* GetIndex(int index) const;
    TBRNTrigger* GetTrigger(int index) const;
    TBRNConstraint* GetTableConstraint(int index) const;
    int AttributeCount() const { return Attributes.Count(); }
    // The list holding children of the object's class; nullptr for others.
    TBRNNamedObjectsList* GetChildList(const TBRNNamedObject* object);
    void GetAllChildren(QList<TBRNNamedObject*>& list) const;
    // cls: the attribute, index, trigger or constraint class (or a descendant).
    TBRNNamedObject* AddChild(TBRNNamedObjectClass cls, bool naming);
    TBRNAttribute* AddAttribute(bool naming = true);
    TBRNIndex* AddIndex();
    TBRNTrigger* AddTrigger(bool naming = true);
    TBRNConstraint* AddTableConstraint(int type, int level);
    TBRNAttribute* AddAttributeCopy(const TBRNAttribute* source);
    TBRNIndex* AddPrimaryKeyIndex();
    TBRNIndex* AddForeignKeyIndex(TBRNConstraint* constraint);
    TBRNAttribute* FindAttributeByID(const QString& id) const;
    TBRNAttribute* FindAttributeByName(const QString& name) const;

    // --- Primary key ----------------------------------------------------------------
    void GetPrimaryKeyAttributes(QList<TBRNNamedObject*>& list) const;
    void AddPrimaryKeyAttribute(TBRNAttribute* attribute);
    void RemovePrimaryKeyAttribute(TBRNAttribute* attribute);
    void SortPrimaryKey();
    bool IsPrimaryKeyInFront() const;
    void SetKeyChangeTracking(bool on);

    // --- Constraints -----------------------------------------------------------------
    TBRNConstraintsList& GetAllConstraints();
    // objects: where relationships are looked for; nullptr: the owner dictionary.
    void GetConstraintsInto(TBRNConstraintsList& list, const TBRNNamedObjectsList* objects);
    void GetConstraintsWithoutForeignKeys(TBRNConstraintsList& list);
    TBRNConstraintsList& GetForeignKeyConstraints();
    TBRNConstraintsList& GetForeignKeyConstraintsOf(const TBRNNamedObjectsList* objects);
    void UpdateCheckConstraintColumns();
    static void SortConstraints(TBRNConstraintsList& list);

    // --- Indexes ------------------------------------------------------------------------
    void FindIndexesOnAttributes(const QList<TBRNNamedObject*>& attributes, QList<TBRNIndex*>& result) const;
    bool HasIndexOnAttributes(const QList<TBRNNamedObject*>& attributes) const;
    void GetIndexesWithAttribute(const TBRNNamedObject* attribute, QList<TBRNIndex*>& result) const;
    void GetIndexesOfKind(int kind, QList<TBRNIndex*>& result) const;

    // --- Attributes -----------------------------------------------------------------------
    bool SortAttributesByKeys(const QString& mode);
    bool HasAutonumberAttribute() const;
    void GetPackageAttributes(const QString& name, QList<TBRNAttribute*>& result) const;
    QString GetPackageAttributeNames(const QString& name) const;

    // --- Texts --------------------------------------------------------------------------------
    void SetAbbreviation(const QString& text);
    QString GetColumnList(const QString& indent) const;
    // 0 SELECT, 1 INSERT, 2 UPDATE skeleton; "" for other kinds.
    QString GetSQLTemplate(int kind) const;
    // The create texts come from the script layer's template filler (see
    // ModelSQLText.h); without it they are "".
    virtual QString GetCreateTableSQL(bool skipDisabled, bool withoutTriggers);
    virtual QString GetCreateScript(bool skipDisabled, const TBRNNamedObjectsList* objects);

    // --- Editing ---------------------------------------------------------------------------------
    void SaveEditSnapshot();
    void RestoreEditSnapshot();
    // Frees the columns, indexes, triggers and table constraints of the
    // elements found in the text and reads them in (see LoadChildren).
    void LoadChildren(const QString& text, bool newIDs);
    // The list tags and element tags of the children LoadChildren reads (and
    // the columns' constraint tags): a loader that indexes them
    // (XMLElementIndex) lets the readers look their ends up.
    static const QStringList& ChildElementTags();

private:
    // Appends WriteProperties() to `result`.
    void entity_AppendProperties(QString& result) const;
    // AddChild; without newID the child gets no ID (a load reads it from the text).
    TBRNNamedObject* entity_AddChild(TBRNNamedObjectClass cls, bool naming, bool newID);
    void entity_BindChild(TBRNNamedObject* child);
    void entity_BindLists();
    QString entity_SnapshotText() const;
    void entity_DeleteAllChildren();
    void entity_ReadPrimaryKey(const QString& rawContent);
    void entity_AddToKeyChangeRecord(TBRNNamedObject* attribute);
    void entity_GetRelationships(const TBRNNamedObjectsList* objects, QList<TBRNNamedObject*>& result) const;
};

// While an object of this class lives (on the creating thread), the tables
// held by `objects` find the relationships that end at them through one index
// built here, instead of scanning the whole list once per table. For bulk runs
// over many tables (the model check of a whole model, script generation)
// during which no relationship is added or given another child table.
// Relationships are kept by ID and looked up again, so one deleted meanwhile is
// simply not found.
class TBRNRelationshipIndexScope {
public:
    explicit TBRNRelationshipIndexScope(const TBRNNamedObjectsList& objects);
    ~TBRNRelationshipIndexScope();
    TBRNRelationshipIndexScope(const TBRNRelationshipIndexScope&) = delete;
    TBRNRelationshipIndexScope& operator=(const TBRNRelationshipIndexScope&) = delete;

    // The innermost live scope of this thread; nullptr when none.
    static const TBRNRelationshipIndexScope* Current();
    const TBRNNamedObjectsList* Objects() const { return m_objects; }
    // The scope this one was opened inside of; nullptr for the outermost.
    const TBRNRelationshipIndexScope* Previous() const { return m_previous; }
    // The relationships of the list whose child end is the table's ID (exact).
    void GetRelationshipsOf(const QString& entityID, QList<TBRNNamedObject*>& result) const;

private:
    const TBRNNamedObjectsList* m_objects;
    QHash<QString, QStringList> m_byChild;
    const TBRNRelationshipIndexScope* m_previous;
};

// Registers the table classes (table, column, index, constraint) for their
// object kinds, the trigger class included; safe to call more than once.
// Done at program start too.
void RegisterTableModelClasses();
