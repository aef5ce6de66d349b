// The working state of the schemas dialog: one row per table, domain, view,
// procedure and sequence with a copy of its schema, the list of schema names,
// and writing the schemas back to the model as one undo action after
// checking that the qualified names stay unique.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNDataDictionary;
class TBRNDatabaseObject;
class TBRNUndoList;

struct TSchemaRow {
    TBRNDatabaseObject* Object = nullptr;   // the model object (not changed before Apply)
    int Kind = 0;
    QString Name;
    QString Schema;
    bool Marked = false;
};

class TSchemaWorkList {
public:
    explicit TSchemaWorkList(const TBRNDataDictionary& dictionary);

    QList<TSchemaRow> Rows;
    QStringList Schemas;

    // "<ALL>", "<EMPTY>" or a schema: the indexes of the rows shown. Clears
    // every mark.
    QList<int> Filter(const QString& filter);
    // Raises "Schema/owner name cannot be empty" or "... is not unique.".
    void AddSchema(const QString& name);
    // An empty new name (the question cancelled) changes nothing.
    void RenameSchema(const QString& oldName, const QString& newName);
    void DeleteSchema(const QString& name);
    // "<EMPTY>" clears; applied to the marked rows among `shown`.
    void SetSchemaOfMarked(const QList<int>& shown, const QString& schema);
    // Raises "<qualified name> is not unique, please change the schema to
    // make it unique." when two rows would share a qualified name.
    void CheckUnique() const;
    // CheckUnique, then writes the changed schemas in one undo action
    // "changing schema/owner"; returns the number of objects changed.
    int Apply(TBRNUndoList* undo) const;
};
