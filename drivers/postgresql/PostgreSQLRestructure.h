// The restructure object of the PostgreSQL driver: what the PostgreSQL
// targets need beyond the base's create, drop and alter runs.
#pragma once

#include "dbms/DBRestructure.h"

#include <QString>
#include <QStringList>

class TBRNAttribute;
class TBRNEntity;
class TBRNIndex;
class TBRNSequence;

class TPostgreSQLRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;

    // Before "SQLCreateSequence" is filled: PostgreSQL refuses a start value
    // below the default minimum (1 for an ascending sequence, and above the
    // default maximum -1 for a descending one), so a sequence whose seed lies
    // there and that sets no bound of its own gets the seed as that bound
    // (seed 0: "MINVALUE 0").
    static void PrepareSequenceForCreate(TBRNSequence* sequence);
    bool CreateSequence(TBRNSequence* sequence) override;
    // After the rows of a table were copied into its new form, the numbering
    // of its identity columns continues after the highest copied value.
    bool AfterInsertData(TBRNEntity* table) override;
    // Whether the alter run must re-create the table through a copy: a column
    // of the new table is flagged as moved, or a column that is new (no
    // column of the same ID in the old table) stands before one that is not.
    // A column added at the end is added in place.
    static bool ColumnsNeedRecreation(const TBRNEntity* newTable, const TBRNEntity* oldTable);
    // ColumnsNeedRecreation; the target's restructure options are not consulted.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // After the rows of a re-created table were copied: one statement per
    // identity column that moves its numbering past the copied rows.
    QStringList GetIdentityResetSQL(const TBRNEntity* table) const;
    // An identity that starts below 1 (counting up) or above -1 (counting
    // down) gets its start as its bound, which PostgreSQL needs: every
    // "AS IDENTITY (START WITH s[ INCREMENT BY i])" of the text.
    static QString WithIdentityBounds(const QString& text);
    bool CreateTable(TBRNEntity* table) override;
    bool AddTableColumn(TBRNAttribute* column) override;
    // The type change of a column, with its identity taken away, added or
    // changed by the statements PostgreSQL has for that (an identity is no
    // part of a column's type there).
    bool AlterColumnDataType(TBRNAttribute* column) override;
    // A change from or to a serial type (which is a type only where a column
    // is made): the column's sequence takes the new integer type, or goes
    // with the column's numbering, or is made with it, as CREATE TABLE
    // would have made it.
    bool AlterSerialSequence(TBRNAttribute* column, TBRNAttribute* old);
    // An index that the database holds for an exclusion constraint (read as
    // an index, the model having no place for such a constraint) goes with
    // its constraint: the server refuses DROP INDEX on it. Asked of the
    // database when the run is made on it; a script drops the index.
    bool DropIndex(TBRNIndex* index) override;
    // The base's copy; the sequences of serial columns, made for the copy
    // under its temporary name, then take the names of the table's own.
    void CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable) override;
};
