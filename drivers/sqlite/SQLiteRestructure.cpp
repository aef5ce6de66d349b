/*
 * Decides whether a changed SQLite table can be altered in place or has to be re-created, empties
 * the database file, and carries the AUTOINCREMENT counter through a table copy. CopyTableData
 * notes the old table's name in m_copySource for the length of the base's copy. AfterInsertData
 * emits the counter statements of CounterCopySQL only while that name is set, so the two work as a
 * pair.
 */
#include "drivers/sqlite/SQLiteRestructure.h"

#include "dbms/DBConnection.h"
#include "foundation/BRNException.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Doubles each single quote inside and puts one at both ends: O'Neil becomes 'O''Neil'.
QString sqliters_Literal(const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool sqliters_HasAutoIncrement(const TBRNEntity* table)
{
    for (int i = 0; i < table->AttributeCount(); ++i)
        if (table->GetAttribute(i)->IsAutoNumber())
            return true;
    return false;
}

// Whether every constraint of one list has a counterpart with the same
// summary in the other, and the other way round.
bool sqliters_SameConstraints(TBRNConstraintsList& newList, TBRNConstraintsList& oldList)
{
    // Old constraints are only checked for a counterpart here; the texts are compared in the
    // second loop. Null entries are passed over in both.
    for (int i = 0; i < oldList.Count(); ++i)
        if (TBRNConstraint* old = oldList.GetConstraint(i); old && !newList.FindCounterpart(old))
            return false;
    for (int i = 0; i < newList.Count(); ++i) {
        TBRNConstraint* constraint = newList.GetConstraint(i);
        if (!constraint)
            continue;
        // A counterpart that is not a TBRNConstraint gives null here and counts as a difference.
        auto* old = dynamic_cast<TBRNConstraint*>(oldList.FindCounterpart(constraint));
        if (!old || old->GetSummaryText() != constraint->GetSummaryText())
            return false;
    }
    return true;
}

} // namespace

bool TSQLiteRestructure::DoCreateDatabase()
{
    // A script run writes statements only: the file stays as it is.
    if (ScriptMode)
        return true;
    const QString file = Connection->ConnectionParameters.GetValue(QStringLiteral("databasefile"));
    if (file.isEmpty())
        throw EBRNException(QStringLiteral("No database file is given."));
    if (QFileInfo(file).isDir())
        throw EBRNException(QStringLiteral("\"%1\" is a folder.").arg(file));
    // The connection has to let go of the old file before another takes its name; Windows refuses
    // to replace a file that is open.
    Connection->Disconnect();
    // An empty file is an empty SQLite database; it takes the place of the
    // old file in one rename.
    QSaveFile empty(file);
    if (!empty.open(QIODevice::WriteOnly) || !empty.commit())
        throw EBRNException(QStringLiteral("The database file \"%1\" cannot be written: %2").arg(file, empty.errorString()));
    // SQLite could take a journal or log left beside the new file as its own and play old pages
    // into it. A file that does not exist is no error here.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    return true;
}

bool TSQLiteRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    // The cheap tests come first, and the first difference found ends the method with true.
    for (int i = 0; i < newTable->AttributeCount(); ++i)
        if (newTable->GetAttribute(i)->DiffMoved)
            return true;
    for (int i = 0; i < oldTable->AttributeCount(); ++i)
        if (!newTable->Attributes.FindCounterpart(oldTable->GetAttribute(i)))
            return true;
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        TBRNAttribute* n = newTable->GetAttribute(i);
        auto* o = dynamic_cast<TBRNAttribute*>(oldTable->Attributes.FindCounterpart(n));
        if (!o)
            continue;
        const TBRNDataType* nt = n->GetDataType();
        const TBRNDataType* ot = o->GetDataType();
        // A missing data type counts as an empty type text, so two columns without a type are
        // equal.
        if ((nt ? nt->GetPhysicalText() : QString()) != (ot ? ot->GetPhysicalText() : QString())
            || n->IsAutoNumber() != o->IsAutoNumber() || n->IsPrimaryKey() != o->IsPrimaryKey()
            || n->IsForeignKey() != o->IsForeignKey() || n->GetDefaultValue() != o->GetDefaultValue()
            || n->IsNotNull() != o->IsNotNull() || n->Name != o->Name
            || n->GetCheckExpression() != o->GetCheckExpression() || n->Collation != o->Collation)
            return true;
    }
    if (!sqliters_SameConstraints(newTable->GetForeignKeyConstraints(), oldTable->GetForeignKeyConstraints()))
        return true;
    if (!sqliters_SameConstraints(newTable->TableConstraints, oldTable->TableConstraints))
        return true;
    // Case and runs of blanks do not count: "WITHOUT  ROWID" equals "without rowid".
    if (newTable->TableOptions.simplified().compare(oldTable->TableOptions.simplified(), Qt::CaseInsensitive) != 0)
        return true;
    // A new column can be added in place only at the end.
    bool added = false;
    // An old column after a new one forces the copy: a, b becoming a, x, b gives true at b, while
    // a, b, x, y gives false.
    for (int i = 0; i < newTable->AttributeCount(); ++i) {
        const bool isNew = !oldTable->Attributes.FindCounterpart(newTable->GetAttribute(i));
        if (added && !isNew)
            return true;
        added = added || isNew;
    }
    return false;
}

QStringList TSQLiteRestructure::CounterCopySQL(const QString& fromTable, const QString& toTable)
{
    const QString from = sqliters_Literal(fromTable);
    const QString to = sqliters_Literal(toTable);
    const QString oldSeq = QStringLiteral("(SELECT MAX(seq) FROM sqlite_sequence WHERE name = %1)").arg(from);
    // With 40 stored for the old name, a target at 25 is raised to 40 and one at 60 stays. A
    // target without a row is missed by the UPDATE and gets its row from the INSERT. HAVING is
    // needed because MAX over no rows still yields one row, holding NULL. Both values go into one
    // arg call, so a "%2" inside a table name is not replaced.
    return {QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = %2 AND seq < %1;").arg(oldSeq, to),
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT %1, MAX(seq) FROM sqlite_sequence"
                           " WHERE name = %2 AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = %1)"
                           " HAVING MAX(seq) IS NOT NULL;")
                .arg(to, from)};
}

void TSQLiteRestructure::CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    // Both tables must have an automatic number; otherwise the source stays empty and no counter
    // statement is emitted.
    m_copySource = oldTable && newTable && sqliters_HasAutoIncrement(newTable) && sqliters_HasAutoIncrement(oldTable)
                       ? oldTable->Name
                       : QString();
    try {
        TDBRestructure::CopyTableData(newTable, oldTable);
    } catch (...) {
        // Cleared on failure too, or a later insert into some other table would receive this
        // table's counter.
        m_copySource.clear();
        throw;
    }
    m_copySource.clear();
}

bool TSQLiteRestructure::WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    return true;
}

bool TSQLiteRestructure::AfterInsertData(TBRNEntity* table)
{
    // The target's own statement, when it has one (an empty one emits nothing).
    TDBRestructure::AfterInsertData(table);
    bool ok = true;
    // EmitStatement stands before "&& ok" so that the second statement is still emitted when the
    // first one fails.
    if (!m_copySource.isEmpty() && table)
        for (const QString& statement : CounterCopySQL(m_copySource, table->Name))
            ok = EmitStatement(statement, table) && ok;
    return ok;
}
