/*
 * Copies the schema of each table, domain, view, procedure and sequence into rows, lets the dialog
 * edit those copies, and writes them back on request. Filter picks the rows to show and clears the
 * marks, the caller then sets marks, and SetSchemaOfMarked acts on the shown and marked rows.
 * Apply alone touches the model, after CheckUnique has passed. The rows keep plain pointers to the
 * model objects, which must outlive the list.
 */
#include "editors/core/SchemaEdits.h"

#include "foundation/BRNException.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "project/BRNUndo.h"

#include <QSet>

TSchemaWorkList::TSchemaWorkList(const TBRNDataDictionary& dictionary)
{
    for (TBRNNamedObject* o : dictionary.Items()) {
        if (o->Kind != okEntity && o->Kind != okDomain && o->Kind != okView && o->Kind != okProcedure &&
            o->Kind != okSequence)
            continue;
        auto* d = dynamic_cast<TBRNDatabaseObject*>(o);
        if (!d)
            continue;
        TSchemaRow row;
        row.Object = d;
        row.Kind = o->Kind;
        row.Name = o->GetName();
        row.Schema = d->SchemaName;
        Rows.append(row);
        // Names are collected in the order met and compared with case, so "dbo" and "DBO" in the
        // model give two entries.
        if (!d->SchemaName.isEmpty() && !Schemas.contains(d->SchemaName))
            Schemas.append(d->SchemaName);
    }
}

QList<int> TSchemaWorkList::Filter(const QString& filter)
{
    QList<int> shown;
    for (int i = 0; i < Rows.size(); ++i) {
        // Marks go from hidden rows too, so no mark from an earlier view can come back with a
        // later filter. The returned numbers index Rows.
        Rows[i].Marked = false;
        if (filter == QLatin1String("<ALL>") || (filter == QLatin1String("<EMPTY>") && Rows[i].Schema.isEmpty()) ||
            Rows[i].Schema == filter)
            shown.append(i);
    }
    return shown;
}

void TSchemaWorkList::AddSchema(const QString& name)
{
    if (name.isEmpty())
        throw EBRNException(QStringLiteral("Schema/owner name cannot be empty"));
    // Ignores case, so "DBO" is refused while "dbo" is listed.
    for (const QString& s : Schemas)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            throw EBRNException(QStringLiteral("Schema/owner name \"%1\" is not unique.").arg(name));
    Schemas.append(name);
}

void TSchemaWorkList::RenameSchema(const QString& oldName, const QString& newName)
{
    if (newName.isEmpty() || newName == oldName)
        return;
    const qsizetype at = Schemas.indexOf(oldName);
    if (at >= 0)
        Schemas[at] = newName;
    for (TSchemaRow& r : Rows)
        if (r.Schema == oldName)
            r.Schema = newName;
}

void TSchemaWorkList::DeleteSchema(const QString& name)
{
    // The objects stay in the list; they only lose their schema, and the change reaches the model
    // with Apply.
    for (TSchemaRow& r : Rows)
        if (r.Schema == name)
            r.Schema.clear();
    Schemas.removeOne(name);
}

void TSchemaWorkList::SetSchemaOfMarked(const QList<int>& shown, const QString& schema)
{
    // An empty choice means nothing was chosen and is ignored. Clearing a schema takes the
    // explicit "<EMPTY>".
    if (schema.isEmpty())
        return;
    const QString value = schema == QLatin1String("<EMPTY>") ? QString() : schema;
    for (int i : shown)
        if (Rows[i].Marked)
            Rows[i].Schema = value;
}

void TSchemaWorkList::CheckUnique() const
{
    QSet<QString> seen;
    for (const TSchemaRow& r : Rows) {
        const QString qualified = r.Schema.isEmpty() ? r.Name : r.Schema + QLatin1Char('.') + r.Name;
        // One set serves all kinds of object and ignores case: a table "dbo.Orders" and a view
        // "DBO.orders" both give "DBO.ORDERS" and are refused. The message keeps the original
        // spelling of the later row.
        const QString key = qualified.toUpper();
        if (seen.contains(key))
            throw EBRNException(qualified +
                                QStringLiteral(" is not unique, please change the schema to make it unique."));
        seen.insert(key);
    }
}

int TSchemaWorkList::Apply(TBRNUndoList* undo) const
{
    // Must come before BeginAction: it raises on a clash, and at this point no undo action is open
    // and no object has been changed.
    CheckUnique();
    if (undo)
        undo->BeginAction();
    int changed = 0;
    for (const TSchemaRow& r : Rows) {
        if (r.Object->SchemaName == r.Schema)
            continue;
        // The old schema is recorded before the assignment below overwrites it.
        if (undo)
            undo->RecordSchemaChange(r.Object, r.Object->SchemaName);
        r.Object->SchemaName = r.Schema;
        r.Object->DoChange();
        ++changed;
    }
    // The flag tells the undo list whether anything changed, since an action is opened even when
    // all rows turn out equal.
    if (undo)
        undo->EndAction(QStringLiteral("changing schema/owner"), changed > 0);
    return changed;
}
