// The restructure objects of the InterBase and Firebird drivers. A table
// that is renamed is made anew under its new name and its rows are copied
// over from the old one; the other changes are done in place unless the
// target's restructure rules ask for a copy (Firebird cannot, for one, move
// a column or drop an identity in place).
//
// A table made anew is made whole (defaults and NOT NULL in its text); its
// rows come over with new NOT NULL columns filled, and an identity goes on
// after the highest value copied. The engine cannot use a table in the
// transaction that made it, so the copy is made first; dropping the old
// table and making the new one then run in one transaction with the copy's
// rows (isql: between "SET AUTODDL OFF" and "COMMIT"), and a direct run
// stops at the first failing statement. The old table's constraints and
// indexes go with the table, so a table that cannot go keeps them.
#pragma once

#include "dbms/DBRestructure.h"

class TInterBaseRestructure : public TDBRestructure {
public:
    explicit TInterBaseRestructure(TDBConnection* connection);

    // True when the names differ (letter case counts), or when the target's
    // restructure rules ask for a copy.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // Makes the table anew and carries its rows over (see above); a foreign
    // key of the new table comes later in the run.
    void CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // The target's sequence text may hold more than one statement (InterBase
    // makes a generator, then sets its start): each is emitted on its own.
    bool CreateSequence(TBRNSequence* sequence) override;

    // The value that rows get in a NOT NULL column without a default: 0,
    // FALSE, the current date or time, or an empty text, by its type group.
    static QString FillValue(const TBRNAttribute* column);

protected:
    // What a copy puts into columns the old table lacks or left empty.
    enum TFill { NoFill = 0, FillNotNull = 1, FillWithDefaults = 2 };
    // The column lists of a copy into the new table: each column of the new
    // table that has a counterpart, read under the old name (or under its
    // own in the copy). FillNotNull adds the new NOT NULL columns without a
    // default (with a warning each) and COALESCE for columns becoming NOT
    // NULL; FillWithDefaults adds the new columns' defaults too, for a
    // table made without them.
    void CopyColumnLists(TBRNEntity* newTable, TBRNEntity* oldTable, bool fromCopy, int fill,
                         QStringList& intoFields, QStringList& selectFields);
    bool CopyRows(TBRNEntity* newTable, TBRNEntity* oldTable, bool fromCopy, int fill);
    // Moves each identity's generator on to the highest value of its column.
    bool RestartIdentities(TBRNEntity* table);
    // A PSQL block: in a script between SET TERM lines.
    bool EmitBlock(const QString& block, TBRNNamedObject* object);
    // A direct run: whether nothing else in the database needs the table
    // (else an error naming what does, and the run stops).
    bool TableCanGo(TBRNEntity* oldTable);
    // The old table's constraints, indexes and the table; its triggers go with it.
    void DropOldTable(TBRNEntity* oldTable);
    // The new table, its constraints without foreign keys, indexes and comments.
    void AddNewTable(TBRNEntity* newTable);
    // One transaction of a script (isql: AUTODDL off up to a COMMIT). A
    // direct run commits each statement; after a failed one EndStep says
    // where the rows are kept (when the table went) and answers false.
    void BeginStep();
    bool EndStep(TBRNEntity* table, const QString& rowsKeptIn);
    // A COMMIT line in a script; a direct run commits every statement itself.
    void Commit();
    QString Terminator() const;

};

class TFirebirdRestructure : public TInterBaseRestructure {
public:
    using TInterBaseRestructure::TInterBaseRestructure;
};
