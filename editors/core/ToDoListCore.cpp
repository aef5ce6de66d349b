/*
 * Walks a data dictionary for to-do texts and turns them into list items, XML or export lines.
 * ForEachToDoObject alone fixes the order, so the list and the export agree; both skip texts that
 * are blank after trimming. Edits go back to the model through SetToDoText, which uses the object
 * pointer kept in each item.
 */
#include "editors/core/ToDoListCore.h"

#include "foundation/BRNException.h"
#include "model/ModelPersistence.h"
#include "model/ObjectKinds.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"

#include <QSaveFile>

#include <functional>

namespace {

// A table has no owning table, and neither has an object whose owner is something else; both give
// null and therefore an empty prefix.
const TBRNEntity* todo_OwningEntity(const TBRNNamedObject* object)
{
    if (!object || object->Kind == okEntity)
        return nullptr;
    return dynamic_cast<const TBRNEntity*>(object->Owner);
}

QString todo_Prefix(const TBRNNamedObject* object)
{
    const TBRNEntity* entity = todo_OwningEntity(object);
    return entity ? entity->GetName() + QLatin1Char('.') : QString();
}

bool todo_IsDatabaseObject(const TBRNNamedObject* object)
{
    return dynamic_cast<const TBRNDatabaseObject*>(object) != nullptr;
}

// Every line break (CR LF, CR or LF) becomes one blank.
QString todo_OneLine(const QString& text)
{
    QString result = text;
    // The pair goes first: replaced singly, CR LF would leave two blanks.
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

} // namespace

void ForEachToDoObject(const TBRNDataDictionary& dictionary, const std::function<void(TBRNNamedObject*)>& visit)
{
    for (TBRNNamedObject* object : dictionary) {
        visit(object);
        if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            for (TBRNNamedObject* part : entity->Attributes)
                visit(part);
            for (TBRNNamedObject* part : entity->Indexes)
                visit(part);
            for (TBRNNamedObject* part : entity->Triggers)
                visit(part);
        }
    }
}

QString ToDoObjectText(const TBRNNamedObject* object)
{
    QString text = todo_Prefix(object);
    // An object that is no database object contributes only its prefix, which is empty outside a
    // table.
    if (todo_IsDatabaseObject(object))
        text += object->GetName() + QStringLiteral(" [") + ObjectKindDisplayName(object->Kind) + QLatin1Char(']');
    return text;
}

std::vector<TBRNToDoItem> CollectToDoItems(const TBRNDataDictionary& dictionary)
{
    std::vector<TBRNToDoItem> items;
    ForEachToDoObject(dictionary, [&items](TBRNNamedObject* object) {
        if (object->ToDo.trimmed().isEmpty())
            return;
        TBRNToDoItem item;
        // Counts from the last item kept, so skipped objects leave no gaps in the numbers.
        item.ID = items.empty() ? 1 : items.back().ID + 1;
        item.ObjectText = ToDoObjectText(object);
        item.ToDo = object->ToDo;
        item.Object = object;
        items.push_back(item);
    });
    return items;
}

// The elements are joined without an enclosing one; an empty list gives an empty string.
QString ToDoItemsXML(const std::vector<TBRNToDoItem>& items)
{
    QString xml;
    for (const TBRNToDoItem& item : items)
        xml += WriteElementValue(QStringLiteral("TODOITEM"),
                                 WriteFieldValue(QStringLiteral("ID"), QString::number(item.ID))
                                     + WriteFieldValue(QStringLiteral("TODO"), item.ToDo)
                                     + WriteFieldValue(QStringLiteral("OBJECT"), item.ObjectText));
    return xml;
}

bool SetToDoText(TBRNToDoItem& item, const QString& text)
{
    const bool blank = text.trimmed().isEmpty();
    // Text of nothing but blanks is stored as empty, so the item and its object agree with the
    // blank test used when collecting.
    item.ToDo = blank ? QString() : text;
    if (item.Object) {
        item.Object->ToDo = item.ToDo;
        // Called after the new text is in place, so whatever reacts to the change reads the new
        // value.
        item.Object->DoChange();
    }
    return !blank;
}

QStringList ToDoExportLines(const TBRNDataDictionary& dictionary, const QString& delimiter)
{
    if (delimiter.isEmpty())
        throw EBRNException(QStringLiteral("Delimiter required."));
    QStringList lines;
    ForEachToDoObject(dictionary, [&](TBRNNamedObject* object) {
        if (object->ToDo.trimmed().isEmpty())
            return;
        // The kind may be empty, but both delimiters are still written, which keeps the to-do text
        // in the third field. With ";" a column gives "CUSTOMER.ID;Attribute;check length".
        const QString kind = todo_IsDatabaseObject(object) ? ObjectKindDisplayName(object->Kind) : QString();
        lines << todo_Prefix(object) + object->GetName() + delimiter + kind + delimiter + todo_OneLine(object->ToDo);
    });
    return lines;
}

void ExportToDoList(const TBRNDataDictionary& dictionary, const QString& delimiter, const QString& fileName)
{
    // Built before the file is opened, so an empty delimiter raises without touching the disk.
    const QStringList lines = ToDoExportLines(dictionary, delimiter);
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit. A failed open,
    // a short write or a failed commit leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EBRNException(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}
