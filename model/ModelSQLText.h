// The create statements of model objects. The model lies below the SQL layer,
// which owns the template filler; that layer registers its builder here at
// start-up (InitializeDbms). Until then every text is "".
#pragma once

#include <QString>

#include <memory>

class TBRNAttribute;
class TBRNConstraint;
class TBRNDomain;
class TBRNEntity;
class TBRNIndex;
class TBRNNamedObjectsList;
class TBRNSequence;

class IBRNModelSQLText {
public:
    virtual ~IBRNModelSQLText() = default;
    virtual QString CreateTableSQL(TBRNEntity* table, bool skipDisabled, bool withoutTriggers) = 0;
    virtual QString CreateTableScript(TBRNEntity* table, bool skipDisabled, const TBRNNamedObjectsList* objects) = 0;
    virtual QString ColumnDefinitionSQL(TBRNAttribute* column) = 0;
    virtual QString ConstraintAddSQL(TBRNConstraint* constraint) = 0;
    virtual QString IndexCreateSQL(TBRNIndex* index) = 0;
    virtual QString DomainCreateSQL(TBRNDomain* domain) = 0;
    virtual QString SequenceCreateSQL(TBRNSequence* sequence) = 0;
};

// Replaces the builder; an empty pointer removes it.
void SetModelSQLText(std::shared_ptr<IBRNModelSQLText> builder);
// The registered builder; nullptr when none.
IBRNModelSQLText* GetModelSQLText();
