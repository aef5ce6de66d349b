// The logic of the object list editor without its widgets: the whole list of
// one kind of object (domains, sequences, procedures, views, user defined
// property definitions, labels) copied into a private list, edited there,
// and merged back into the data dictionary (or the project's labels) in one
// undo action on OK. Cancel just drops the session.
#pragma once

#include "model/zNamedObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TBRNDataDictionary;
class TBRNDatabaseSettings;
class TBRNEntity;
class TBRNLabels;
class TBRNProject;
class TBRNUndoList;

// The kinds the list editor edits.
bool IsObjectListKind(int kind);

// What a kind's dialog is called and how it words its buttons.
struct TObjectListKindInfo {
    QString FormName;   // "frmDomains": the window position is kept under it
    QString Caption;    // "Domains"; for sequences the target's own word
    QString WidthsKey;  // "grids\\domains"
    QString HelpTopic;  // "" for labels
    QString Word;       // "domain", "user defined property", the target's "Generator" ...
    QString UndoCaption; // "edit domain"; sequences always "edit sequence"
    bool UpDown = false; // up and down buttons (domains and sequences)
    QString AddHint() const { return QStringLiteral("Add ") + Word + QStringLiteral(" (CTRL-Insert)"); }
    QString DeleteHint() const { return QStringLiteral("Delete ") + Word + QStringLiteral(" (CTRL-Del)"); }
    QString UpHint() const { return QStringLiteral("Move ") + Word + QStringLiteral(" upwards"); }
    QString DownHint() const { return QStringLiteral("Move ") + Word + QStringLiteral(" downwards"); }
};
// The target's words come from its definition (nullptr: the plain words).
TObjectListKindInfo ObjectListKindInfo(int kind, const TBRNDatabaseSettings* settings);

// One grid column of a kind: caption, bound property, cell kind (1 text,
// 2 editable combo, 3 drop-down list, 4 integer, 7 labels, 8 colour), width.
struct TObjectListColumn {
    QString Caption;
    QString Property;
    int CellKind = 1;
    int Width = 0;
};
// "Schema name" only when the target has schemas.
QList<TObjectListColumn> ObjectListColumns(int kind, const TBRNDatabaseSettings* settings);

class TObjectListSession {
public:
    // Copies every object of the kind (labels: of the project's label list)
    // in the order of their position numbers; nothing real changes until Apply.
    TObjectListSession(TBRNDataDictionary& dictionary, int kind, TBRNProject* project);
    ~TObjectListSession();
    TObjectListSession(const TObjectListSession&) = delete;
    TObjectListSession& operator=(const TObjectListSession&) = delete;

    int Kind() const { return m_kind; }
    TBRNDataDictionary& Dictionary() const { return m_dictionary; }
    TBRNProject* Project() const { return m_project; }
    TBRNNamedObjectClass ItemClass() const { return m_class; }
    // The private list: the temporary dictionary, or the label copies.
    TBRNNamedObjectsList& Edited() const;
    // The temporary dictionary the copies live in (its target is the real one's).
    TBRNDataDictionary& WorkDictionary() const { return *m_work; }
    const QList<TBRNNamedObject*>& RealObjects() const { return m_real; }
    // The copies of the kind in list order.
    QList<TBRNNamedObject*> Copies() const;
    TBRNNamedObject* FindCopy(const QString& id) const { return Edited().FindByID(id); }

    // A new copy with a new ID and a numbered unique name; except for user
    // defined properties and labels it takes the default schema when the
    // target has schemas.
    TBRNNamedObject* Add(const QString& defaultSchema = QString());
    // Removes the copy (nothing real is touched); raises, keeping the copy,
    // when the real object may not be deleted (a sequence numbering columns).
    void Delete(TBRNNamedObject* copy);

    // The items of the grid's columns.
    QString SchemaItems() const;     // distinct schema names of the real dictionary, sorted, comma text
    QString DataTypeItems() const;   // every data type name, domain-only types included
    QString LabelItems() const;      // the project's label names
    // "Parent label": an empty entry and the names of the label copies.
    QString ParentLabelItems() const;
    // "Domain usage": "<table>.<column>" of every column of the real
    // dictionary that uses the domain with the copy's ID.
    QStringList DomainUsage(const TBRNNamedObject* copy) const;
    // "Preview SQL": the copy's create statement through the target's
    // template, a template the target marks disabled filled all the same.
    QString PreviewSQL(TBRNNamedObject* copy) const;
    // Whether the dictionary defines user defined properties for the kind.
    bool HasUserProperties() const;

    // Merges the copies back (see the steps in the source) in one undo action
    // captioned "edit <kind>"; an OK that recorded nothing (nothing changed,
    // or only labels) leaves no action.
    // Answers whether anything changed.
    bool Apply(TBRNUndoList* undo);

private:
    void applyDomainUsage(TBRNNamedObject* real, const TBRNNamedObject* copy, TBRNUndoList* undo);
    TBRNDataDictionary& m_dictionary;
    int m_kind;
    TBRNProject* m_project;
    TBRNNamedObjectClass m_class = nullptr;
    std::unique_ptr<TBRNDataDictionary> m_work;
    std::unique_ptr<TBRNLabels> m_labels;
    QList<TBRNNamedObject*> m_real;
    // The IDs of the copies in the order the list was opened in.
    QStringList m_openedOrder;
    // Collected by the domain-usage step.
    QList<TBRNNamedObject*> m_usedAttributes;
    QList<TBRNEntity*> m_usedEntities;
};

// The view's code after the query builder gave `query`: the code up to and
// including its first whole word AS outside quoted texts and comments, a
// line break and the query; the query alone when the code has no such AS.
QString ViewCodeWithQuery(const QString& code, const QString& query);
