// The to-do list: the objects of a data dictionary whose to-do text is not
// blank, in the order of the dictionary's own list (each table followed by
// its columns, indexes and triggers), and their export to a delimited file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <vector>

class TBRNDataDictionary;
class TBRNNamedObject;

struct TBRNToDoItem {
    int ID = 0;
    // "CUSTOMER.ID [Attribute]": the table's name and "." for a part of a
    // table, then the name and the kind of a database object.
    QString ObjectText;
    QString ToDo;
    TBRNNamedObject* Object = nullptr; // not owned
};

// Every object of the dictionary in the to-do order, blank to-do texts included.
void ForEachToDoObject(const TBRNDataDictionary& dictionary, const std::function<void(TBRNNamedObject*)>& visit);
// The items, numbered from 1.
std::vector<TBRNToDoItem> CollectToDoItems(const TBRNDataDictionary& dictionary);
QString ToDoObjectText(const TBRNNamedObject* object);
// The TODOITEM elements (ID, TODO, OBJECT) of the list's rows.
QString ToDoItemsXML(const std::vector<TBRNToDoItem>& items);

// A new to-do text for the item's object; false when it is blank (the
// object's text is cleared then and the item should go).
bool SetToDoText(TBRNToDoItem& item, const QString& text);

// The export lines: "[table.]name", the delimiter, the kind, the delimiter and
// the to-do text on one line. Raises "Delimiter required." for an empty delimiter.
QStringList ToDoExportLines(const TBRNDataDictionary& dictionary, const QString& delimiter);
// The lines written to the file, each ending with CR LF (atomically).
void ExportToDoList(const TBRNDataDictionary& dictionary, const QString& delimiter, const QString& fileName);
