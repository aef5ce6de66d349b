// Reverse engineering of a MariaDB database and of an SQLite file of many
// tables, each timed beside the DBMS's own schema dump of the same database in
// the same run: "mariadb-dump --no-data" and "sqlite3 <file> .schema".
//
// MariaDB needs the server of scripts/live-servers.sh (TARVIK_MYSQL_HOST,
// TARVIK_MYSQL_PORT, TARVIK_MYSQL_USER, TARVIK_MYSQL_PASSWORD); without it only
// SQLite is measured. Arguments: the application folder with "definitions"
// (default: the folder "app" of the build) and the number of tables (1000).
#include "dbms/DBQuery.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "foundation/FileUtils.h"
#include "model/zDataDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Label printed beside the ratio of reading time to dump time. No code compares against it, so a
// ratio above the aim leaves the exit code unchanged.
const char* const bench_Aim = "aim: 2.00 or less";

// Each table but the first refers to its predecessor, so table 3 gets fk_t3 pointing at t2 (id).
// The tables must therefore be created in ascending order, as InnoDB refuses a foreign key to a
// table that does not exist yet.
QString bench_Table(int i, bool mysql)
{
    QString sql = QStringLiteral("CREATE TABLE t%1 (id integer NOT NULL, code varchar(20) NOT NULL,"
                                 " amount decimal(12,2) DEFAULT 0, note text, parent_id integer,"
                                 " CONSTRAINT pk_t%1 PRIMARY KEY (id)")
                      .arg(i);
    // Table 0 has no predecessor, so N tables carry N - 1 foreign keys: 999 for the default 1000.
    if (i > 0)
        sql += QStringLiteral(", CONSTRAINT fk_t%1 FOREIGN KEY (parent_id) REFERENCES t%2 (id)").arg(i).arg(i - 1);
    // InnoDB is named outright because the foreign keys need an engine that keeps them, whatever
    // the server's default is. SQLite does not accept the clause.
    return sql + (mysql ? QStringLiteral(") ENGINE=InnoDB") : QStringLiteral(")"));
}

// Times one run of the tool (its output thrown away); -1 when it cannot run.
double bench_Tool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (program.isEmpty())
        return -1;
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setStandardOutputFile(QProcess::nullDevice());
    // Started before the process, so the tool's launch and its own connecting count towards its
    // time.
    QElapsedTimer timer;
    timer.start();
    tool.start(program, arguments);
    // The wait has no time limit. A tool that fails to start, crashes or exits with an error
    // yields -1, so a dump cut short is never reported as a fast one.
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

// Only ReverseEngineer is timed; listing the tables beforehand and counting the results afterwards
// stay outside. The connection must already be open and the tables created.
double bench_Read(TDBConnection& connection, const QString& dbid, const char* what)
{
    QStringList tables;
    connection.GetTableNames(tables, false);
    connection.TablesToLoad = tables;
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(dbid);
    QElapsedTimer timer;
    timer.start();
    connection.ReverseEngineer(&dictionary, QString());
    const double seconds = timer.nsecsElapsed() / 1e9;
    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    QList<TBRNNamedObject*> relationships;
    dictionary.GetRelationships(relationships);
    // The counts show whether the time belongs to a full read: 1000 tables should come with 999
    // relationships.
    std::printf("%s: tables read %lld, relationships %lld, errors logged %d\n", what,
                static_cast<long long>(entities.size()), static_cast<long long>(relationships.size()),
                connection.ErrorCount);
    return seconds;
}

// The ratio is our time divided by the tool's, so 3 s against 2 s prints 1.50.
void bench_Report(const char* what, const char* tool, double seconds, double toolSeconds)
{
    std::printf("%s reverse engineering: %.3f s\n", what, seconds);
    // Besides catching the -1 of a tool that did not run, this keeps zero out of the division.
    if (toolSeconds > 0)
        std::printf("%s: %.3f s\nratio %s / %s: %.2f (%s)\n", tool, toolSeconds, what, tool, seconds / toolSeconds,
                    bench_Aim);
    else
        std::printf("%s: not available\n", tool);
}

// Has to be called before Connect. The administrative connection passes an empty database name,
// since the database is not created until after it has connected.
void bench_MySQLParameters(TDBConnection& connection, const QString& database)
{
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), qEnvironmentVariable("TARVIK_MYSQL_HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), qEnvironmentVariable("TARVIK_MYSQL_PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_MYSQL_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

// Two connections are used: admin creates and drops the database, while the one inside the try
// block fills and reads it and is gone before the drop.
int bench_MariaDB(int tableCount)
{
    // The random number, 0 to 999999, makes it unlikely that runs sharing a server pick the same
    // name.
    const QString database = QStringLiteral("tarvik_bench_%1").arg(QRandomGenerator::global()->bounded(1000000));
    TMySQLConnection admin;
    bench_MySQLParameters(admin, QString());
    admin.Connect();
    admin.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + database);
    int result = 0;
    // Errors are caught here rather than passed on, so that the DROP below still runs after a
    // failed measurement.
    try {
        TMySQLConnection connection;
        bench_MySQLParameters(connection, database);
        connection.SetDBID(QStringLiteral("mysql8"));
        connection.Connect();
        std::printf("MariaDB: creating %d tables with keys, foreign keys and indexes...\n", tableCount);
        for (int i = 0; i < tableCount; ++i) {
            connection.ExecuteSQL(bench_Table(i, true));
            connection.ExecuteSQL(QStringLiteral("CREATE UNIQUE INDEX ix_t%1_code ON t%1 (code)").arg(i));
        }
        const double seconds = bench_Read(connection, QStringLiteral("mysql8"), "MariaDB");
        QString dump = QStandardPaths::findExecutable(QStringLiteral("mariadb-dump"));
        if (dump.isEmpty())
            dump = QStandardPaths::findExecutable(QStringLiteral("mysqldump"));
        // Setting an environment on a QProcess replaces the inherited one, so the copy starts from
        // the system's and adds the password, which the client programs read from MYSQL_PWD.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
        // --no-defaults has to be the first argument to be accepted; it keeps option files on the
        // machine from changing the dump.
        const double dumpSeconds = bench_Tool(
            dump,
            {QStringLiteral("--no-defaults"), QStringLiteral("--no-data"), QStringLiteral("-h"),
             qEnvironmentVariable("TARVIK_MYSQL_HOST"), QStringLiteral("-P"), qEnvironmentVariable("TARVIK_MYSQL_PORT"),
             QStringLiteral("-u"), qEnvironmentVariable("TARVIK_MYSQL_USER"), database},
            environment);
        bench_Report("MariaDB", "mariadb-dump --no-data", seconds, dumpSeconds);
        connection.Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "MariaDB: %s\n", e.what());
        result = 1;
    }
    admin.ExecuteSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    return result;
}

int bench_SQLite(int tableCount)
{
    // Declared outside the try block so that it outlives the connection; its destructor deletes
    // the folder with the database file.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.db"));
    try {
        TSQLiteConnection connection;
        connection.SetDBID(QStringLiteral("sqlite"));
        connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
        connection.Restructure->DoCreateDatabase();
        connection.Connect();
        std::printf("SQLite: creating %d tables with keys, foreign keys and indexes...\n", tableCount);
        // One transaction spans all the statements, 2000 for 1000 tables; otherwise SQLite would
        // commit each one to disk separately. The commit must precede the dump, as another process
        // sees only committed tables.
        connection.StartTransaction();
        for (int i = 0; i < tableCount; ++i) {
            connection.ExecuteSQL(bench_Table(i, false));
            connection.ExecuteSQL(QStringLiteral("CREATE UNIQUE INDEX ix_t%1_code ON t%1 (code)").arg(i));
        }
        connection.Commit();
        const double seconds = bench_Read(connection, QStringLiteral("sqlite"), "SQLite");
        connection.Disconnect();
        const double dumpSeconds = bench_Tool(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                                              {file, QStringLiteral(".schema")},
                                              QProcessEnvironment::systemEnvironment());
        bench_Report("SQLite", "sqlite3 .schema", seconds, dumpSeconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "SQLite: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before applicationDirPath is asked for the default folder below.
    QCoreApplication app(argc, argv);
    const QString appFolder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app"));
    const int tableCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    SetAppFolder(appFolder);
    int result = bench_SQLite(tableCount);
    // bench_MariaDB stands left of the || so that it runs even when SQLite has failed; the other
    // way round, a result of 1 would skip it. Either failure makes the exit code 1, while a server
    // that is not configured does not count as one.
    if (qEnvironmentVariableIsEmpty("TARVIK_MYSQL_HOST"))
        std::printf("MariaDB: TARVIK_MYSQL_HOST is not set (scripts/live-servers.sh): not measured\n");
    else
        result = bench_MariaDB(tableCount) || result;
    return result;
}
