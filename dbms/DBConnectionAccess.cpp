// What queries and scripts read of their connection.
#include "dbms/DBQuery.h"

#if __has_include("foundation/BRNLogger.h")
#include "dbms/DBConnection.h"

TBRNDatabaseSettings* DBConnectionDatabaseSettings(const TDBConnection* connection)
{
    return connection ? connection->DatabaseSettings() : nullptr;
}
#else
// The connection base needs the logger; until that is part of the build no
// connection exists, so there is no target definition to give.
TBRNDatabaseSettings* DBConnectionDatabaseSettings(const TDBConnection*)
{
    return nullptr;
}
#endif
