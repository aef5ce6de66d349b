// The row commands of the entity editor's child pages without their grids:
// inserting a column before the focused one, deleting a column with the rest
// of its attribute package, adding index columns by name, and the order in
// which the dual list moves its items.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNAttribute;
class TBRNAttributeIDs;
class TBRNEntity;
class TBRNIndex;
class TBRNIndexColumn;

// Adds a column with the model's default name; with a focused row (0-based,
// -1 for none) the new column then stands at that position, the focused
// one just after it (one move in the list).
TBRNAttribute* InsertAttributeAt(TBRNEntity* entity, int focusedRow);

// The columns of the table that deleting the column takes along: the
// column's package's columns in the table when they are more than the
// column alone; empty otherwise (nothing to ask).
QList<TBRNAttribute*> PackageColumnsToDelete(const TBRNEntity* entity, const TBRNAttribute* attribute);
// The question asked before deleting those columns.
QString PackageDeleteQuestion(const QList<TBRNAttribute*>& columns);
// Deletes the columns through the table's column list, last first (the
// model takes them out of indexes, the key and the constraints too).
void DeleteAttributes(TBRNEntity* entity, const QList<TBRNAttribute*>& columns);

// The names the index column picker offers: the table's columns that the
// index does not hold yet, in column order.
QStringList IndexColumnChoices(const TBRNEntity* entity, const TBRNIndex* index);
// For each chosen name in order, the column of that name (ignoring case) is
// appended to the index unless it holds it already; the last column added,
// nullptr when none.
TBRNIndexColumn* AddIndexColumns(const TBRNEntity* entity, TBRNIndex* index, const QStringList& names);

// The dual list's batch move: the selected items (by position) taken from the
// last to the first, so that they arrive at the end of the other list in the
// reverse of their old order.
QStringList DualListMoveOrder(const QStringList& items, const QList<int>& selectedRows);
// The attribute selector's write-through: the column of that name (ignoring
// case) is appended to the ID list (toRight) or taken out of it.
void MoveAttributeID(const TBRNEntity* entity, TBRNAttributeIDs& ids, const QString& name, bool toRight);
