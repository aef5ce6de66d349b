// Reverse engineering of PostgreSQL databases of many tables (21 columns, a
// primary key, a foreign key to the table before and two indexes each),
// timed beside "pg_dump --schema-only" of the same database in the same run.
// The reverse-engineering figure is the whole run with the connection:
// connecting, listing the tables, reading them into a data dictionary and
// disconnecting, type texts read by the SQL parser as in the program; the same
// with the connection's own reader of type texts is printed beside it (the
// parser must be no slower). pg_dump is timed as its whole process. Both sides are the
// median of three runs, after one untimed pg_dump has read the new database's
// catalogue once, so neither pays the server's first read of it alone.
//
// The tables are created in transactions of a few hundred, so that a large
// database does not run out of the server's lock table.
//
// Needs the server of scripts/live-servers.sh (TARVIK_PG_HOST, TARVIK_PG_PORT,
// TARVIK_PG_USER, TARVIK_PG_PASSWORD) and pg_dump (PATH or $PGBIN).
//
//   pg_reverse_engineer [app folder] [tables ...]
//
// The application folder with "definitions" defaults to the folder "app" of
// the build; the sizes default to 200, 1000 and 5000 tables.
//
// With TARVIK_BENCH_PG_KEEP=1 the database of each size is kept after the
// run ("tarvik_bench_keep_<tables>") and a later run reads the kept one
// instead of creating it again; what is timed stays the same.
#include "dbms/DBQuery.h"
#include "dbms/ColumnDefinitionParser.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "foundation/FileUtils.h"
#include "import/core/BRNSQLParser.h"
#include "model/zDataDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace {

// Tables created in one transaction: each holds locks on its table, its key,
// its indexes and the table it refers to.
constexpr int bench_TablesPerTransaction = 250;

void bench_Parameters(TDBConnection& connection, const QString& database)
{
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), qEnvironmentVariable("TARVIK_PG_HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), qEnvironmentVariable("TARVIK_PG_PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_PG_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

QString bench_PgDump()
{
    const QString fromBin = qEnvironmentVariable("PGBIN") + QStringLiteral("/pg_dump");
    if (!qEnvironmentVariableIsEmpty("PGBIN") && QFileInfo(fromBin).isExecutable())
        return fromBin;
    return QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
}

// The statement of table i: 21 columns of mixed types, with defaults, checks
// and nullability, its key and the foreign key to the table before.
QString bench_CreateTable(int i)
{
    QString sql = QStringLiteral("CREATE TABLE t%1 (id integer NOT NULL, code varchar(20) NOT NULL,"
                                 " amount numeric(12,2) DEFAULT 0, note text, parent_id integer")
                      .arg(i);
    static const char* const types[] = {"integer", "varchar(40)", "numeric(10,3)", "date",
                                        "timestamp", "boolean", "bigint", "text"};
    for (int c = 0; c < 16; ++c) {
        sql += QStringLiteral(", c%1 %2").arg(c).arg(QLatin1String(types[c % 8]));
        if (c % 4 == 0)
            sql += QStringLiteral(" NOT NULL");
        if (c % 8 == 0)
            sql += QStringLiteral(" DEFAULT 1");
        if (c == 5)
            sql += QStringLiteral(" DEFAULT false");
    }
    sql += QStringLiteral(", CONSTRAINT pk_t%1 PRIMARY KEY (id), CONSTRAINT ck_t%1 CHECK (amount >= 0)").arg(i);
    if (i > 0)
        sql += QStringLiteral(", CONSTRAINT fk_t%1 FOREIGN KEY (parent_id) REFERENCES t%2 (id)").arg(i).arg(i - 1);
    sql += QLatin1Char(')');
    return sql;
}

void bench_CreateTables(TDBConnection& connection, int tableCount)
{
    for (int first = 0; first < tableCount; first += bench_TablesPerTransaction) {
        connection.StartTransaction();
        for (int i = first; i < std::min(tableCount, first + bench_TablesPerTransaction); ++i) {
            connection.ExecuteSQL(bench_CreateTable(i));
            connection.ExecuteSQL(QStringLiteral("CREATE UNIQUE INDEX ix_t%1_code ON t%1 (code)").arg(i));
            connection.ExecuteSQL(QStringLiteral("CREATE INDEX ix_t%1_parent ON t%1 (parent_id)").arg(i));
        }
        connection.Commit();
    }
}

// Seconds of one pg_dump --schema-only of the database; -1 when it failed.
double bench_DumpOnce(const QString& pgDump, const QString& database)
{
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    dump.setProcessEnvironment(environment);
    dump.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    dump.start(pgDump, {QStringLiteral("--schema-only"), QStringLiteral("-h"), qEnvironmentVariable("TARVIK_PG_HOST"),
                        QStringLiteral("-p"), qEnvironmentVariable("TARVIK_PG_PORT"), QStringLiteral("-U"),
                        qEnvironmentVariable("TARVIK_PG_USER"), database});
    if (!dump.waitForFinished(-1) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

double bench_DumpMedian(const QString& pgDump, const QString& database)
{
    if (pgDump.isEmpty())
        return -1;
    QList<double> runs;
    for (int i = 0; i < 3; ++i) {
        const double seconds = bench_DumpOnce(pgDump, database);
        if (seconds < 0)
            return -1;
        runs.append(seconds);
    }
    std::sort(runs.begin(), runs.end());
    return runs.at(1);
}

struct bench_Figures {
    int tables = 0;
    long long read = 0;
    int errors = 0;
    double reverseSeconds = -1;
    // The same with the connection's own reader of type texts.
    double ownReaderSeconds = -1;
    double dumpSeconds = -1;
    double Ratio() const { return dumpSeconds > 0 ? reverseSeconds / dumpSeconds : -1; }
    double OwnRatio() const { return dumpSeconds > 0 ? ownReaderSeconds / dumpSeconds : -1; }
};

bench_Figures bench_RunSize(TDBConnection& admin, int tableCount, const QString& pgDump)
{
    bench_Figures figures;
    figures.tables = tableCount;
    const bool keep = qEnvironmentVariableIntValue("TARVIK_BENCH_PG_KEEP") != 0;
    const QString database = keep ? QStringLiteral("tarvik_bench_keep_%1").arg(tableCount)
                                  : QStringLiteral("tarvik_bench_%1").arg(QRandomGenerator::global()->bounded(1000000));
    QStringList existing;
    if (keep)
        admin.GetDatabaseNames(existing);
    const bool reuse = existing.contains(database);
    if (!reuse)
        admin.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + database);
    try {
        if (!reuse) {
            TPostgreSQLConnection creator;
            bench_Parameters(creator, database);
            creator.SetDBID(QStringLiteral("postgresql15"));
            creator.Connect();
            bench_CreateTables(creator, tableCount);
            creator.Disconnect();
        }
        if (!pgDump.isEmpty())
            bench_DumpOnce(pgDump, database);
        // Three runs each with the connection's own reader of type texts
        // (before the switch) and with the SQL parser registered as the
        // program registers it (after), in turns.
        QList<double> reverseRuns;
        QList<double> ownRuns;
        for (int run = 0; run < 6; ++run) {
            const bool parser = run % 2 == 1;
            if (parser)
                RegisterSQLParser();
            else
                SetColumnDefinitionParser({});
            TBRNDataDictionary dictionary;
            dictionary.SetDBID(QStringLiteral("postgresql15"));
            QElapsedTimer timer;
            timer.start();
            {
                TPostgreSQLConnection connection;
                bench_Parameters(connection, database);
                connection.SetDBID(QStringLiteral("postgresql15"));
                connection.Connect();
                QStringList tables;
                connection.GetTableNames(tables, false);
                connection.TablesToLoad = tables;
                connection.ReverseEngineer(&dictionary, QString());
                figures.errors = std::max(figures.errors, connection.ErrorCount);
                connection.Disconnect();
            }
            (parser ? reverseRuns : ownRuns).append(timer.nsecsElapsed() / 1e9);
            QList<TBRNNamedObject*> entities;
            dictionary.GetEntities(entities);
            figures.read = entities.size();
        }
        std::sort(reverseRuns.begin(), reverseRuns.end());
        std::sort(ownRuns.begin(), ownRuns.end());
        figures.reverseSeconds = reverseRuns.at(1);
        figures.ownReaderSeconds = ownRuns.at(1);
        figures.dumpSeconds = bench_DumpMedian(pgDump, database);
    } catch (...) {
        if (!reuse)
            admin.ExecuteSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
        throw;
    }
    if (!keep)
        admin.ExecuteSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST")) {
        std::fprintf(stderr, "TARVIK_PG_HOST is not set: start the test server first (scripts/live-servers.sh).\n");
        return 2;
    }
    QString appFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app"));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&number);
        if (number && size > 0)
            sizes.append(size);
        else if (i == 1)
            appFolder = QString::fromLocal8Bit(argv[i]);
    }
    if (sizes.isEmpty())
        sizes = {200, 1000, 5000};
    SetAppFolder(appFolder);
    const QString pgDump = bench_PgDump();

    TPostgreSQLConnection admin;
    bench_Parameters(admin, QStringLiteral("postgres"));
    int result = 0;
    QList<bench_Figures> runs;
    try {
        admin.Connect();
        std::printf("%8s %8s %7s %14s %14s %7s %14s %7s\n", "tables", "read", "errors", "reverse eng. s", "pg_dump s",
                    "ratio", "own reader s", "ratio");
        std::fflush(stdout);
        for (int size : sizes) {
            const bench_Figures f = bench_RunSize(admin, size, pgDump);
            runs.append(f);
            std::printf("%8d %8lld %7d %14.3f %14.3f %7.2f %14.3f %7.2f  (SQL parser / own reader: %.3f, aim <= 1)\n",
                        f.tables, f.read, f.errors, f.reverseSeconds, f.dumpSeconds, f.Ratio(), f.ownReaderSeconds,
                        f.OwnRatio(), f.reverseSeconds / std::max(f.ownReaderSeconds, 1e-9));
            std::fflush(stdout);
            if (f.read != f.tables || f.errors != 0)
                result = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (pgDump.isEmpty())
        std::printf("pg_dump --schema-only: not available, no ratios\n");
    std::printf("Aim: reverse engineering at most 1.5 times pg_dump --schema-only at every size, and linear.\n");
    for (qsizetype i = 1; i < runs.size(); ++i) {
        const bench_Figures& a = runs.at(i - 1);
        const bench_Figures& b = runs.at(i);
        if (a.reverseSeconds <= 0 || a.dumpSeconds <= 0)
            continue;
        std::printf("From %d to %d tables (%.1fx the tables): reverse engineering %.2fx, pg_dump %.2fx\n", a.tables,
                    b.tables, double(b.tables) / a.tables, b.reverseSeconds / a.reverseSeconds,
                    b.dumpSeconds / a.dumpSeconds);
    }
    return result;
}
