// The connection parameters of the live PostgreSQL server
// (scripts/live-servers.sh) for a database of it.
#pragma once

#include "dbms/DBConnection.h"
#include "drivers/postgresql/PostgreSQLConnection.h"

#include <QString>

inline void pglive_Parameters(TDBConnection& connection, const QString& database)
{
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), qEnvironmentVariable("TARVIK_PG_HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), qEnvironmentVariable("TARVIK_PG_PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_PG_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

// Runs one statement on the server's own database (creating or dropping a
// database of the tests).
inline void pglive_Admin(const QString& sql)
{
    TPostgreSQLConnection admin;
    pglive_Parameters(admin, QStringLiteral("postgres"));
    admin.Connect();
    admin.ExecuteSQL(sql);
}
