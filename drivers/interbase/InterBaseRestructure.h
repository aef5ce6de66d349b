// The restructure objects of the InterBase and Firebird drivers. A table
// that is renamed is made anew under its new name and its rows are copied
// over from the old one; the other changes are done in place unless the
// target's restructure rules ask for a copy (Firebird cannot, for one, move
// a column or drop an identity in place).
#pragma once

#include "dbms/DBRestructure.h"

class TInterBaseRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;

    // True when the names differ (letter case counts), or when the target's
    // restructure rules ask for a copy.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // A renamed table: the new table under its own name, the rows copied,
    // the old constraints, indexes and table dropped, then the new table's
    // constraints (foreign keys come later in the run), indexes and
    // comments. A table of the same name goes through the base's copy.
    void CopyTableData(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // The target's sequence text may hold more than one statement (InterBase
    // makes a generator, then sets its start): each is emitted on its own.
    bool CreateSequence(TBRNSequence* sequence) override;
};

class TFirebirdRestructure : public TInterBaseRestructure {
public:
    using TInterBaseRestructure::TInterBaseRestructure;
};
