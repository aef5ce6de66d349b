// The three small attribute tools: the sort priority of key and required
// columns and the reordering of every table by it, and copying chosen
// columns of one table into others. Each change is one undo action.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TBRNAttribute;
class TBRNDataDictionary;
class TBRNEntity;
class TBRNUndoList;

// The entries the sort list shows for an option ("PRU" gives "Primary Key",
// "Required"): from its first three letters, P and R in their order, then
// the missing ones.
QStringList SortOptionEntries(const QString& option);
// The option for the entries in their order: their first letters ("PR").
QString SortOptionFromEntries(const QStringList& entries);
// Reorders the columns of every table by the option in one undo action
// "sorting attributes"; returns the number of tables whose order changed.
int SortAllAttributes(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QString& option);

// Appends copies (new IDs, the source names, no package link) of the columns
// to every target in one undo action "copy attributes", then brings the
// relationships up to date. Raises "No attributes selected." for none.
// Returns the number of columns added.
int CopyAttributes(TBRNDataDictionary& dictionary, TBRNUndoList* undo, const QList<TBRNAttribute*>& attributes,
                   const QList<TBRNEntity*>& targets);
