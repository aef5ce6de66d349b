// The model's create statements built with the template filler from the
// target definition of each object's model (registered by InitializeDbms).
#pragma once

#include "model/ModelSQLText.h"

class TBRNModelSQLTextBuilder : public IBRNModelSQLText {
public:
    // The table text with its constraints, indexes and (unless withoutTriggers)
    // triggers after it, each group after an empty line. The generation marks
    // of constraints and indexes are what they were before; those of triggers
    // stay set.
    QString CreateTableSQL(TBRNEntity* table, bool skipDisabled, bool withoutTriggers) override;
    // CreateTableSQL with triggers, then the selected foreign keys of the
    // relationships in objects (nullptr: the model) in ID order, then the
    // table and column comments the target adds by statements of their own.
    QString CreateTableScript(TBRNEntity* table, bool skipDisabled, const TBRNNamedObjectsList* objects) override;
    // The column as the table statement writes it; marks stay as they were.
    QString ColumnDefinitionSQL(TBRNAttribute* column) override;
    QString ConstraintAddSQL(TBRNConstraint* constraint) override;
    // The index statement; the index's mark stays as it was.
    QString IndexCreateSQL(TBRNIndex* index) override;
    QString DomainCreateSQL(TBRNDomain* domain) override;
    QString SequenceCreateSQL(TBRNSequence* sequence) override;
};
