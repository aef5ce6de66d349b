// The ordered list of column IDs through which constraints and indexes name
// their columns, resolved against the columns of one table.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNPersistent;
class TBRNNamedObject;
class TBRNObjectWithConnections;

class TBRNAttributeIDs : public QStringList {
public:
    explicit TBRNAttributeIDs(TBRNPersistent* owner = nullptr) : Owner(owner) {}

    // The constraint or relationship that owns the list; nullptr for a temporary list.
    TBRNPersistent* Owner = nullptr;
    // The table whose columns the IDs name; the owner sets it before every use.
    TBRNObjectWithConnections* Entity = nullptr;

    // Appends the column's ID (duplicates allowed).
    void AddAttribute(const TBRNNamedObject* attribute);
    // Deletes the first entry equal to the column's ID, ignoring case.
    void RemoveAttribute(const TBRNNamedObject* attribute);
    bool ContainsAttribute(const TBRNNamedObject* attribute) const;
    // False for an empty list or different counts; else the IDs compared
    // exactly, position by position.
    bool SameAs(const TBRNAttributeIDs& other) const;
    // The table's column with the ID at `index` (found ignoring case);
    // nullptr for an index past the end or an ID that names no column.
    TBRNNamedObject* GetAttribute(int index) const;
    // Empties the list, then one entry per ID (nullptr for an ID that names no column).
    void GetAttributes(QList<TBRNNamedObject*>& list) const;
    // Empties the list, then the name of each ID's column; an ID that names no
    // column is left out.
    void GetAttributeNames(QStringList& strings) const;
    // The names joined with ", ".
    QString GetNamesText() const;
    // Each name wrapped in open/close unless it already begins with open or
    // ends with close; no wrapping with an empty open or close.
    QString GetQuotedNamesText(const QString& open, const QString& close) const;
    // The IDs joined with ",".
    QString GetCommaText() const;
    // Empties the list, then the raw ATTRIBUTEID values from the start of the
    // text, stopping at the first missing or empty one.
    void LoadFromText(const QString& text);
    // The ATTRIBUTEIDS element with one ATTRIBUTEID per ID.
    QString SaveToText() const;
    // out += SaveToText(), written straight into out.
    void AppendToText(QString& out) const;

private:
    TBRNNamedObject* FindAttribute(const QString& id) const;
};
