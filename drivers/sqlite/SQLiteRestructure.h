// The restructure object of the SQLite driver. SQLite's ALTER TABLE adds,
// renames and drops columns only; every other change re-creates the table
// through a copy that keeps its rows and its AUTOINCREMENT counter.
#pragma once

#include "dbms/DBRestructure.h"

#include <QString>

class TSQLiteRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;

    // Replaces the file named by "databasefile" by an empty database in one
    // step (an existing file is never left half-replaced); its journal and
    // write-ahead log files go with it. Nothing happens in a script run.
    bool DoCreateDatabase() override;
    // A moved or dropped column, a column that changed in type, key
    // membership, default, not-null state, name or check, or a changed
    // foreign key or table constraint. A column added at the end, index and
    // comment changes alone are done in place.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // The base's copy; the old table's AUTOINCREMENT counter goes over to the
    // copy before the old table is dropped.
    void CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    bool WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    bool AfterInsertData(TBRNEntity* table) override;

    // The statements that carry the counter of sqlite_sequence from one table
    // name to another (never lowering it).
    static QStringList CounterCopySQL(const QString& fromTable, const QString& toTable);

private:
    QString m_copySource;
};
