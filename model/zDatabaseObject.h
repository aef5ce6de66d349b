// Database objects: the named objects that stand for something in a target
// database (tables, columns, relationships, domains, indexes, constraints,
// sequences, views, procedures, triggers) and the diagram-only objects. They
// add a schema, a comment and a note, the states that script generation and
// comparison set while they run, the name forms a script needs, the way to
// the target definition and its data types, and name validation.
#pragma once

#include "model/zNamedObject.h"

#include <QList>
#include <QString>
#include <QStringList>

class TBRNDatabaseSettings;
class TSLDatatypes;
class TBRNDatabaseObjectsList;

// Generation states of one script run.
enum TBRNGenerationState : int { gsNone = 0, gsDropped = 1, gsGenerated = 2 };
// Comment states of one script run.
enum TBRNObjectCommentState : int { csNone = 0, csCommentDropped = 1, csCommentGenerated = 2 };

class TBRNDatabaseObject : public TBRNNamedObject {
    TBRN_MODEL_CLASS(TBRNDatabaseObject)

    explicit TBRNDatabaseObject(TBRNPersistent* owner);
    ~TBRNDatabaseObject() override;

    // The schema (owner) in the target database; "" for none (element SCHEMA).
    QString SchemaName;
    // The comment, which is the object's description (element DESC).
    QString Comment;
    // A free note (element NOTE).
    QString Note;
    quint8 CommentState = csNone;
    quint8 GenerationState = gsNone;
    // Difference flags of a comparison and of the alter script.
    bool DiffChanged = false;
    bool DiffOnlyInArgument = false;
    bool DiffOnlyInReceiver = false;
    bool DiffMoved = false;
    bool DiffInserted = false;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    QString GetDescription() const override;
    void SetDescription(const QString& text) override;
    // The unquoted qualified name.
    QString GetDisplayName() const override;
    // The inherited check, then a warning when the name is a reserved word of the target.
    bool Check(int option, const TBRNModelMessageEvent& callback = {}) override;

    QString WriteProperties() const override;
    // WriteProperties of this class, appended to out.
    void AppendDatabaseProperties(QString& out) const;
    bool ReadProperties(const QString& text) override;
    // ReadProperties of this class from tags noted once (see ReadNamedFields).
    void ReadDatabaseFields(const XMLTagList& tags, qsizetype from, qsizetype limit);

    // The target definition: the owner's when the owner is a database object,
    // else the one of the data dictionary at the top of the owners; nullptr
    // when there is none.
    virtual TBRNDatabaseSettings* GetDatabaseSettings() const;
    // The data types of the target, found the same way.
    virtual TSLDatatypes* GetDataTypes() const;

    // "schema.name", or the name alone without a schema.
    QString GetQualifiedName() const;
    // Name forms in the target's DDL and DML delimiters. Without a target
    // definition the quoted forms give the plain names.
    QString GetQuotedName() const;
    QString GetUnquotedName() const;
    virtual QString GetQuotedQualifiedName() const;
    QString GetUnquotedQualifiedName() const;
    QString GetDMLQuotedQualifiedName() const;
    QString GetDMLUnquotedQualifiedName() const;

    // True when the target definition lists the text as a reserved word.
    bool IsReservedName(const QString& name) const;

    // Checks a name before it is given to the object; every failure is an
    // error through ReportMessage (without a callback the first one raises).
    // A negative maxLength switches the length test off.
    virtual void ValidateName(const QString& name, const QString& caption, bool skipUniqueCheck,
                              bool allowEmpty, const TBRNModelMessageEvent& callback, int maxLength,
                              const TBRNDatabaseObjectsList* siblings);
    // The same, testing uniqueness of the unquoted qualified name.
    void ValidateQualifiedName(const QString& name, const QString& caption, bool skipUniqueCheck,
                               bool allowEmpty, const TBRNModelMessageEvent& callback, int maxLength,
                               const TBRNDatabaseObjectsList* siblings);

    // Objects owned by this one whose name or name template follows the letter
    // case of the model but that lie in no child list: the constraints of a
    // column, the primary-key constraint of a table, the foreign-key
    // constraint of a relationship. The root adds nothing.
    virtual void GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const;

private:
    void ValidateNameSteps(const QString& name, const QString& caption, bool skipUniqueCheck,
                           bool allowEmpty, const TBRNModelMessageEvent& callback, int maxLength,
                           const TBRNDatabaseObjectsList* siblings, bool qualified);
};

// The base of the table. A table owns child lists (columns, indexes, triggers,
// constraints) that the data dictionary walks through the operations below;
// the table class answers them.
class TBRNObjectWithConnections : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNObjectWithConnections)

    explicit TBRNObjectWithConnections(TBRNPersistent* owner);

    // Fired after a child (column, index, trigger, constraint) was added.
    TNotifyEvent OnChildAdded;
    // Fired after a child was removed from the column, index or trigger list.
    TNotifyEvent OnAttributeRemoved;

    // Appends the children of a kind: okAttribute, okIndex, okTrigger,
    // okConstraint (the full constraint list, foreign keys included) and
    // okTableConstraint. The base has none.
    virtual void GetChildObjects(int kind, QList<TBRNNamedObject*>& list) const;
    // Empties the record of columns whose primary-key membership changed.
    virtual void ClearKeyChangeRecord();
};

// A database object with a code text: views, procedures and triggers.
class TBRNCodeObject : public TBRNDatabaseObject {
    TBRN_MODEL_CLASS(TBRNCodeObject)

    explicit TBRNCodeObject(TBRNPersistent* owner);

    // The SQL text (element CODE).
    QString Code;

    void Assign(const TBRNPersistent* source) override;
    QString GetPropertyValue(const QString& propertyName) const override;
    void SetPropertyValue(const QString& propertyName, const QString& value) override;
    int GetPropertyAccess(const QString& propertyName) const override;
    virtual QString GetCode() const;

    QString WriteProperties() const override;
    bool ReadProperties(const QString& text) override;
};

// A list of database objects: look-ups by qualified name and kind, reports of
// repeated names and the counterpart of an object of another model.
class TBRNDatabaseObjectsList : public TBRNNamedObjectsList {
public:
    QString ClassName() const override { return QStringLiteral("TBRNDatabaseObjectsList"); }

    explicit TBRNDatabaseObjectsList(bool ownsObjects = true);

    bool IsNameUnique(const QString& name, const TBRNNamedObject* except = nullptr) const override;
    // No object other than `except` has this unquoted qualified name (ignoring case).
    bool IsQualifiedNameUnique(const QString& name, const TBRNNamedObject* except = nullptr) const;
    // The object whose unquoted qualified name equals the name with every
    // quote character removed, ignoring case; nullptr when none.
    TBRNNamedObject* FindByQualifiedName(const QString& name) const;
    TBRNNamedObject* FindByClassAndQualifiedName(TBRNNamedObjectClass cls, const QString& name) const;
    TBRNNamedObject* FindByKindAndName(int kind, const QString& name) const;
    void GetObjectsOfKind(int kind, QList<TBRNNamedObject*>& list) const;
    void GetNamesOfKind(int kind, QStringList& strings) const;
    // Objects whose schema equals `schema` exactly.
    void GetObjectsInSchema(const QString& schema, QList<TBRNNamedObject*>& list) const;
    // Every object whose name occurs more than once, each once.
    void GetObjectsWithDuplicateNames(QList<TBRNNamedObject*>& list) const;
    // The names, with " (schema)" after a repeated name that has a schema.
    void GetDisplayNames(QStringList& strings) const;
    // Upper-cased unquoted qualified name (plain name for other objects).
    static QString GetSortKey(const TBRNNamedObject* object);
    void SortByQualifiedName();
    // The object with exactly the same ID and class; nullptr when none.
    virtual TBRNNamedObject* FindCounterpart(const TBRNNamedObject* object) const;
    // Every object sharing its qualified name with another gets one
    // "not unique" error.
    void CheckUniqueQualifiedNames(const QString& caption, const TBRNModelMessageEvent& callback);
    // Each of the objects whose name is made by a template with placeholders
    // (a relationship's "%parent%_%child%") and is the name of another object
    // of the list gets the first free number from 2 after its template, so
    // that CheckUniqueQualifiedNames finds no clash. Objects named by the
    // user keep their names.
    void MakeTemplatedNamesUnique(const QList<TBRNNamedObject*>& objects);
};

// Upper-cases the letters a-z only.
QString DbObjUpperAscii(const QString& text);
// Equal ignoring the case of a-z.
bool DbObjSameTextAscii(const QString& a, const QString& b);
