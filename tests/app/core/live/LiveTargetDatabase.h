// A fresh database on the real server of a target for the live tests
// (scripts/live-servers.sh): PostgreSQL and MariaDB get a database of their
// own that is dropped again, SQLite a file, Firebird a database file made by
// isql-fb. Scripts run statement by statement with every error fatal.
#pragma once

#include "dbms/SplitSQLScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "foundation/BRNException.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace livedb {

// Describes how to reach and inspect one target. EnvVar is null for a target without a server, and
// CountObjects yields a single number that leaves out the system's own objects.
struct livedb_Target {
    const char* DBID;
    const char* Driver;  // Qt SQL plugin
    const char* Dialect; // of the script splitter
    const char* EnvVar;  // set when the server runs
    const char* CountObjects;
};

// pg_class and sqlite_master list tables and indexes together, while MySQL and Firebird need a sum
// of two counts. information_schema.statistics has one row per index column, so an index over two
// columns adds two.
inline const livedb_Target livedb_Targets[] = {
    {"postgresql15", "QPSQL", "postgresql", "TARVIK_PG_HOST",
     "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public'"},
    {"sqlite", "QSQLITE", "", nullptr, "SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"},
    {"mysql8", "QMYSQL", "", "TARVIK_MYSQL_HOST",
     "SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()) + "
     "(SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE())"},
    {"firebird3", "QIBASE", "", "TARVIK_FB_DIR",
     "SELECT (SELECT COUNT(*) FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0) + "
     "(SELECT COUNT(*) FROM rdb$indices WHERE COALESCE(rdb$system_flag, 0) = 0) FROM rdb$database"},
};

// GoogleTest finds this by argument lookup and prints the id instead of the raw bytes. It has to
// stay in the namespace of livedb_Target.
inline void PrintTo(const livedb_Target& target, std::ostream* os)
{
    *os << target.DBID;
}

// The reference points into the static table and stays valid for the whole run; an unknown id
// throws and gives no default.
inline const livedb_Target& livedb_Find(const QString& dbid)
{
    for (const livedb_Target& t : livedb_Targets)
        if (dbid == QLatin1String(t.DBID))
            return t;
    throw EBRNException(QStringLiteral("no live server for ") + dbid);
}

// Why the target's server cannot be reached here; "" when it can.
inline QString livedb_Missing(const livedb_Target& t)
{
    // The null test comes first because SQLite has no variable to ask for. A variable that is set
    // but empty counts as missing.
    if (t.EnvVar && qEnvironmentVariableIsEmpty(t.EnvVar))
        return QStringLiteral("no server for %1 (%2 unset)").arg(QLatin1String(t.DBID), QLatin1String(t.EnvVar));
    if (!TQtPackConnection::IsDriverAvailable(QLatin1String(t.Driver)))
        return QStringLiteral("Qt SQL plugin %1 missing").arg(QLatin1String(t.Driver));
    return QString();
}

// Owns one temporary database. Open() has to come before the scripts and queries, since m_db is
// null until then; Drop() runs at the latest in the destructor.
class livedb_Database {
public:
    // file names a file in the test's temporary folder.
    livedb_Database(const livedb_Target& target, std::function<QString(const QString&)> file)
        : m_target(target), m_file(std::move(file))
    {
    }
    ~livedb_Database() { Drop(); }

    const livedb_Target& Target() const { return m_target; }
    TQtPackConnection& Connection() { return *m_db; }

    // A new empty database, open.
    void Open()
    {
        const QString id = QLatin1String(m_target.DBID);
        m_name = QStringLiteral("tarvik_live_%1").arg(QRandomGenerator::global()->bounded(100000000));
        // SQLite needs no create step: it makes the file when the connection opens.
        if (id == QLatin1String("sqlite")) {
            m_db = std::make_unique<TQtPackConnection>(QStringLiteral("QSQLITE"));
            m_db->DatabaseName = m_file(m_name + QStringLiteral(".db"));
        } else if (id == QLatin1String("firebird3")) {
            const QString fdb = m_file(m_name + QStringLiteral(".fdb"));
            const QString user = qEnvironmentVariable("TARVIK_FB_USER");
            const QString password = qEnvironmentVariable("TARVIK_FB_PASSWORD");
            const QString create = m_file(m_name + QStringLiteral("-create.sql"));
            // isql-fb reads its statement from a file. The three values are put in by a single
            // arg() call, so a % sign inside one of them is not taken for a placeholder.
            testsupport::writeBytes(create, QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n")
                                                .arg(fdb, user, password)
                                                .toUtf8());
            // execute() waits for the end of the program and returns a negative value when it
            // cannot be started, so that case is caught here too.
            if (QProcess::execute(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), create}) != 0)
                throw EBRNException(QStringLiteral("isql-fb could not create ") + fdb);
            m_db = std::make_unique<TQtPackConnection>(QStringLiteral("QIBASE"));
            m_db->DatabaseName = fdb;
            m_db->UserName = user;
            m_db->Password = password;
        } else {
            // A database can only be created from a session elsewhere: PostgreSQL needs an
            // existing database to connect to, MySQL accepts none.
            auto admin = serverConnection(pg() ? QStringLiteral("postgres") : QString());
            admin->Open();
            Exec(*admin,
                 QString::fromLatin1(pg() ? "CREATE DATABASE %1" : "CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_name));
            admin->Close();
            // Set after the creation but before the new database is opened, so it is still dropped
            // if that opening fails.
            m_serverDatabase = true;
            m_db = serverConnection(m_name);
        }
        m_db->Open();
    }

    // Closes the database and drops it from its server.
    void Drop()
    {
        // The test's own session has to end first, because PostgreSQL will not drop a database
        // that is in use.
        if (m_db)
            m_db->Close();
        m_db.reset();
        if (!m_serverDatabase)
            return;
        // Cleared before the attempt, so a second call, such as the one from the destructor, does
        // nothing.
        m_serverDatabase = false;
        // Drop() also runs in the destructor, where an exception that got out would end the
        // program.
        try {
            auto admin = serverConnection(pg() ? QStringLiteral("postgres") : QString());
            admin->Open();
            Exec(*admin, QStringLiteral("DROP DATABASE ") + m_name);
            admin->Close();
        } catch (const EBRNException&) {
        }
    }

    // Takes the connection as a parameter so that the administrative sessions can use it besides
    // m_db.
    static void Exec(TQtPackConnection& conn, const QString& sql)
    {
        TQtPackDataSet ds(&conn);
        ds.SQL = QStringList{sql};
        ds.ExecSQL();
    }
    void Exec(const QString& sql) { Exec(*m_db, sql); }

    // The first column of the first row.
    QVariant QueryValue(const QString& sql)
    {
        // The query has to return at least one row. The value is copied before the data set
        // closes.
        TQtPackDataSet ds(m_db.get());
        ds.SQL = QStringList{sql};
        ds.Open();
        const QVariant value = ds.Fields()[0]->Value();
        ds.Close();
        return value;
    }
    QString QueryText(const QString& sql) { return QueryValue(sql).toString(); }

    // Every statement of the script file in turn; the first that fails fails
    // the test with its text.
    void RunScript(const QString& fileName, const QString& terminator)
    {
        // The text is kept whole for the failure message. As the checks leave only this function,
        // a caller has to test HasFatalFailure() before relying on the script's objects.
        const QString script = QString::fromUtf8(testsupport::readBytes(fileName));
        QList<QStringList> statements;
        SplitSQLScript(script, QLatin1String(m_target.Dialect), terminator, statements);
        ASSERT_FALSE(statements.isEmpty());
        for (const QStringList& lines : statements) {
            const QString sql = lines.join(QLatin1Char('\n'));
            try {
                Exec(sql);
            } catch (const EBRNException& e) {
                FAIL() << "statement failed: " << e.what() << "\n" << sql.toStdString() << "\n--- whole script:\n"
                       << script.toStdString();
            }
        }
        // Firebird keeps DDL in a transaction of the connection until it ends.
        m_db->Close();
        m_db->Open();
    }

private:
    bool pg() const { return QLatin1String(m_target.Driver) == QLatin1String("QPSQL"); }

    // Returns a connection that is set up but not yet open. Its settings come from variables with
    // a common prefix, for example TARVIK_PG_ + HOST = TARVIK_PG_HOST; a missing port becomes 0.
    std::unique_ptr<TQtPackConnection> serverConnection(const QString& database) const
    {
        const char* prefix = pg() ? "TARVIK_PG_" : "TARVIK_MYSQL_";
        const auto env = [&](const char* name) {
            const QByteArray variable = QByteArray(prefix) + QByteArray(name);
            return qEnvironmentVariable(variable.constData());
        };
        auto conn = std::make_unique<TQtPackConnection>(QLatin1String(m_target.Driver));
        conn->HostName = env("HOST");
        conn->Port = env("PORT").toInt();
        conn->UserName = env("USER");
        conn->Password = env("PASSWORD");
        conn->DatabaseName = database;
        return conn;
    }

    livedb_Target m_target;
    std::function<QString(const QString&)> m_file;
    std::unique_ptr<TQtPackConnection> m_db;
    QString m_name;
    // True only while a PostgreSQL or MySQL database waits to be dropped; the file databases are
    // left to the test's temporary folder.
    bool m_serverDatabase = false;
};

} // namespace livedb
