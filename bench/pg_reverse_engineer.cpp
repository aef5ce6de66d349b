// Reverse engineering of a PostgreSQL database of many tables, timed beside
// "pg_dump --schema-only" of the same database in the same run.
//
// Needs the server of scripts/live-servers.sh (TARVIK_PG_HOST, TARVIK_PG_PORT,
// TARVIK_PG_USER, TARVIK_PG_PASSWORD) and pg_dump (PATH or $PGBIN). The
// application folder with "definitions" is given as the first argument
// (default: the folder "app" of the build); the
// number of tables as the second (default 1000).
#include "dbms/DBQuery.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "foundation/FileUtils.h"
#include "model/zDataDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cstdio>

namespace {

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST")) {
        std::fprintf(stderr, "TARVIK_PG_HOST is not set: start the test server first (scripts/live-servers.sh).\n");
        return 2;
    }
    const QString appFolder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app"));
    const int tableCount = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    SetAppFolder(appFolder);
    const QString database = QStringLiteral("tarvik_bench_%1").arg(QRandomGenerator::global()->bounded(1000000));

    TPostgreSQLConnection admin;
    bench_Parameters(admin, QStringLiteral("postgres"));
    admin.Connect();
    admin.ExecuteSQL(QStringLiteral("CREATE DATABASE ") + database);

    int result = 0;
    try {
        TPostgreSQLConnection connection;
        bench_Parameters(connection, database);
        connection.SetDBID(QStringLiteral("postgresql15"));
        connection.Connect();
        std::printf("Creating %d tables with keys, foreign keys and indexes...\n", tableCount);
        connection.StartTransaction();
        for (int i = 0; i < tableCount; ++i) {
            QString sql = QStringLiteral("CREATE TABLE t%1 (id integer NOT NULL, code varchar(20) NOT NULL,"
                                         " amount numeric(12,2) DEFAULT 0, note text, parent_id integer,"
                                         " CONSTRAINT pk_t%1 PRIMARY KEY (id)")
                              .arg(i);
            if (i > 0)
                sql += QStringLiteral(", CONSTRAINT fk_t%1 FOREIGN KEY (parent_id) REFERENCES t%2 (id)").arg(i).arg(i - 1);
            sql += QLatin1Char(')');
            connection.ExecuteSQL(sql);
            connection.ExecuteSQL(QStringLiteral("CREATE UNIQUE INDEX ix_t%1_code ON t%1 (code)").arg(i));
            connection.ExecuteSQL(QStringLiteral("CREATE INDEX ix_t%1_parent ON t%1 (parent_id)").arg(i));
        }
        connection.Commit();

        QStringList tables;
        connection.GetTableNames(tables, false);
        connection.TablesToLoad = tables;
        TBRNDataDictionary dictionary;
        dictionary.SetDBID(QStringLiteral("postgresql15"));
        QElapsedTimer timer;
        timer.start();
        connection.ReverseEngineer(&dictionary, QString());
        const double reverseSeconds = timer.nsecsElapsed() / 1e9;

        const QString pgDump = bench_PgDump();
        double dumpSeconds = -1;
        if (!pgDump.isEmpty()) {
            QProcess dump;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
            dump.setProcessEnvironment(environment);
            dump.setStandardOutputFile(QProcess::nullDevice());
            timer.restart();
            dump.start(pgDump, {QStringLiteral("--schema-only"), QStringLiteral("-h"), qEnvironmentVariable("TARVIK_PG_HOST"),
                                QStringLiteral("-p"), qEnvironmentVariable("TARVIK_PG_PORT"), QStringLiteral("-U"),
                                qEnvironmentVariable("TARVIK_PG_USER"), database});
            if (dump.waitForFinished(-1) && dump.exitCode() == 0)
                dumpSeconds = timer.nsecsElapsed() / 1e9;
        }
        QList<TBRNNamedObject*> entities;
        dictionary.GetEntities(entities);
        std::printf("tables read: %lld, errors logged: %d\n", static_cast<long long>(entities.size()),
                    connection.ErrorCount);
        std::printf("reverse engineering: %.3f s\n", reverseSeconds);
        if (dumpSeconds > 0) {
            std::printf("pg_dump --schema-only: %.3f s\n", dumpSeconds);
            std::printf("ratio reverse engineering / pg_dump: %.2f\n", reverseSeconds / dumpSeconds);
        } else {
            std::printf("pg_dump --schema-only: not available\n");
        }
        connection.Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    admin.ExecuteSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + database);
    return result;
}
