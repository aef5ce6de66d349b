#include "dbms/BRNDifferences.h"

TBRNDifference* TBRNDifferences::FindByObjectID(const QString& id) const
{
    return m_byID.value(id, nullptr);
}

TBRNDifference* TBRNDifferences::Add(std::unique_ptr<TBRNDifference> difference)
{
    if (!difference)
        return nullptr;
    TBRNDifference* result = difference.get();
    m_items.push_back(std::move(difference));
    m_byID.insert(result->ObjectID, result);
    return result;
}

TBRNDifference* TBRNDifferences::Add(const QString& objectID, int status, bool selected)
{
    return Add(std::make_unique<TBRNDifference>(objectID, status, selected));
}

void TBRNDifferences::Clear()
{
    m_byID.clear();
    m_items.clear();
}
