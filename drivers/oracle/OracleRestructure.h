// The restructure object of the Oracle driver: unnamed NOT NULL constraints
// and the column changes that need the table copied.
#pragma once

#include "dbms/DBRestructure.h"

class TBRNConstraint;
class TBRNEntity;

class TOracleRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    // An unnamed NOT NULL constraint needs no drop statement of its own: done
    // even when the template emitted nothing.
    bool DropNotNullConstraint(TBRNConstraint* constraint) override;
    // True when a binary column of the old table keeps a counterpart whose
    // data type differs; the target's restructure options are not consulted.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
};
