/*
 * Runs one registration routine after another in a fixed sequence: InitializeDbms first, then the
 * diagram font substitutes and the database drivers, last the SQLite import model and the SQL
 * parser. The function keeps no state and no "already done" flag, so a repeated call runs them all
 * again and relies on each of them to accept that.
 */
#include "app/core/AppStartup.h"

#include "dbms/DbmsStartup.h"
#include "diagram/core/DiagramOptions.h"
#include "drivers/access/MSAccessConnection.h"
#include "drivers/db2/DB2Connection.h"
#include "drivers/dbisam/DBISAM4Connection.h"
#include "drivers/interbase/InterBaseConnection.h"
#include "drivers/mssql/SQLServerConnection.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/odbc/ODBCConnection.h"
#include "drivers/oracle/OracleConnection.h"
#include "drivers/paradox/ParadoxConnection.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "drivers/xbase/XBaseConnection.h"
#include "import/core/BRNImportModelSQLite.h"
#include "import/core/BRNSQLParser.h"

void RegisterProgramClasses()
{
    InitializeDbms();
    RegisterDiagramFontSubstitutes();
    RegisterPostgreSQLDriver();
    RegisterMySQLDriver();
    RegisterSQLiteDriver();
    RegisterInterBaseDrivers();
    RegisterODBCDrivers();
    RegisterMSAccessDriver();
    RegisterSQLServerDriver();
    RegisterParadoxDriver();
    RegisterXBaseDrivers();
    RegisterOracleDriver();
    RegisterDB2Driver();
    RegisterDBISAM4Driver();
    RegisterSQLiteImportModel();
    RegisterSQLParser();
}
