/*
 * Adapts two answers of the base restructure class to Oracle: whether dropping a NOT NULL
 * constraint counts as done, and whether changed column types call for a new table.
 */
#include "drivers/oracle/OracleRestructure.h"

#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

bool TOracleRestructure::DropNotNullConstraint(TBRNConstraint* constraint)
{
    const bool emitted = TDBRestructure::DropNotNullConstraint(constraint);
    if (!emitted && constraint && constraint->GetName().isEmpty())
        return true;
    return emitted;
}

bool TOracleRestructure::RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable)
{
    if (!newTable || !oldTable)
        return false;
    // Only the old type's group is tested, so a text column turned binary does not count, nor does
    // an old column without a counterpart.
    for (int i = 0; i < oldTable->AttributeCount(); ++i) {
        const TBRNAttribute* column = oldTable->GetAttribute(i);
        const auto* counterpart = dynamic_cast<TBRNAttribute*>(newTable->Attributes.FindCounterpart(column));
        if (counterpart && counterpart->DataType->ListName != column->DataType->ListName
            && column->DataType->GetTypeGroup() == tgBinary)
            return true;
    }
    return false;
}
