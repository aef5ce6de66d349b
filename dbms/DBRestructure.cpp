#include "dbms/DBRestructure.h"

#include "dbms/DBConnection.h"

TDBRestructure::TDBRestructure(TDBConnection* connection)
    : Connection(connection)
{
}

TDBRestructure::~TDBRestructure() = default;

TBRNDatabaseSettings* TDBRestructure::GetDatabaseSettings() const
{
    return Connection ? Connection->DatabaseSettings() : nullptr;
}
