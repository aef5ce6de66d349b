// The Chinook script of PostgreSQL and of MariaDB imported as a file equals
// the same script run on the live server by its client (psql, mariadb) and
// read back through the driver. The script is read from the corpus and run in
// a database of its own (its database name replaced).
#include "import/core/BRNImportModelSQLite.h"

#include "../ChinookLines.h"
#include "dbms/DbmsStartup.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/zDataDictionary.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

// Checks that the Chinook script gives the same model whether it is imported as a file or run on a
// live server and read back. The test runs once per server entry and is skipped when the script,
// the host variable or the client program is absent. It first imports the file into one
// dictionary, then pipes the renamed script through the command line client, reads the new
// database into a second dictionary and drops the database. Both dictionaries are turned into text
// lines, and any line found on one side only is reported. The helpers take a flag that picks
// PostgreSQL or MariaDB, and server settings come from environment variables.
static const QString chinooklive_Folder = testsupport::chinookCorpus();

// Name does two jobs: the exact text "PostgreSQL" selects the psql branch, and it becomes the
// suffix of the test's name, so it may hold only letters, digits and underscores.
struct chinooklive_Server {
    const char* Name;
    const char* Script;
    const char* DBID;
    const char* HostVariable;
};

namespace {

// Runs a client with the script on its standard input; false with its errors.
bool chinooklive_RunClient(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                           const QString& input, QString& errors)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted()) {
        errors = program + QStringLiteral(" did not start");
        return false;
    }
    process.write(input.toUtf8());
    // placeholder
    process.closeWriteChannel();
    // The -1 turns off the default limit of 30 seconds, as loading the whole script can take
    // longer.
    process.waitForFinished(-1);
    errors = QString::fromUtf8(process.readAllStandardError());
    // The exit code means something only after a normal exit, so a crashed client counts as a
    // failure whatever its code.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString chinooklive_PgBin(const QString& name)
{
    const QString fromBin = qEnvironmentVariable("PGBIN") + QLatin1Char('/') + name;
    // With PGBIN unset, fromBin would be "/psql"; the emptiness test keeps that path from being
    // used and the search falls through to PATH.
    if (!qEnvironmentVariableIsEmpty("PGBIN") && QFileInfo(fromBin).isExecutable())
        return fromBin;
    return QStandardPaths::findExecutable(name);
}

void chinooklive_Parameters(TDBConnection& connection, bool postgres, const QString& database)
{
    const char* prefix = postgres ? "TARVIK_PG_" : "TARVIK_MYSQL_";
    // Joins prefix and name, so "HOST" reads TARVIK_PG_HOST or TARVIK_MYSQL_HOST. An unset
    // variable gives an empty string.
    auto env = [prefix](const char* name) { return qEnvironmentVariable(QByteArray(QByteArray(prefix) + name).constData()); };
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), env("HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), env("PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), env("USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), env("PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

std::unique_ptr<TDBConnection> chinooklive_Connection(bool postgres)
{
    if (postgres)
        return std::make_unique<TPostgreSQLConnection>();
    return std::make_unique<TMySQLConnection>();
}

} // namespace

class ChinookLiveServerTest : public ::testing::TestWithParam<chinooklive_Server> {};

TEST_P(ChinookLiveServerTest, ScriptEqualsTheDatabaseReadBack)
{
    const chinooklive_Server& server = GetParam();
    const bool postgres = QByteArray(server.Name) == "PostgreSQL";
    const QString scriptFile = chinooklive_Folder + QString::fromLatin1(server.Script);
    if (!QFile::exists(scriptFile))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    if (qEnvironmentVariableIsEmpty(server.HostVariable))
        TARVIK_LIVE_SKIP() << server.HostVariable << " is not set";
    const QString client = postgres ? chinooklive_PgBin(QStringLiteral("psql"))
                                    : QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty())
        TARVIK_LIVE_SKIP() << (postgres ? "psql" : "mariadb") << " is missing";

    SetAppFolder(testsupport::appDir());
    InitializeDbms();
    testsupport::TempDir dir;
    const QString folder = dir.path();
    const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
    // The maker holds its own copies of both paths, since it is called later, from within the
    // import.
    SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });

    // The file imported.
    const QString dbid = QString::fromLatin1(server.DBID);
    // Declared outside the block because the dictionary is compared after the connection that
    // filled it is gone.
    TBRNDataDictionary fromFile;
    {
        std::unique_ptr<TDBConnection> connection = chinooklive_Connection(postgres);
        connection->SetDBID(dbid);
        fromFile.SetDBID(dbid);
        // The connection gets no host or database here: the script path is the source of the
        // model.
        ASSERT_TRUE(connection->ReverseEngineer(&fromFile, scriptFile))
            << connection->Messages.join(QLatin1Char('\n')).toStdString();
    }
    RegisterSQLiteImportModel();

    // The same script run by the client in a database of this run.
    const QString database =
        QStringLiteral("chinook_t%1").arg(QCoreApplication::applicationPid());
    QString text = DecodeTextBytes(testsupport::readBytes(scriptFile));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList arguments;
    if (postgres) {
        // The word boundaries leave longer names alone: "chinook;" becomes "chinook_t4711;" for
        // process 4711, while "chinook_old" stays, as an underscore counts as part of the word.
        text.replace(QRegularExpression(QStringLiteral("\\bchinook\\b")), database);
        environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
        // ON_ERROR_STOP makes psql end with a nonzero code at the first failing statement; without
        // it a broken script would still count as success. -X keeps a personal psqlrc out. The
        // session starts in the postgres database because the script has to create its own.
        arguments = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-h"), qEnvironmentVariable("TARVIK_PG_HOST"), QStringLiteral("-p"),
                     qEnvironmentVariable("TARVIK_PG_PORT"), QStringLiteral("-U"), qEnvironmentVariable("TARVIK_PG_USER"),
                     QStringLiteral("-d"), QStringLiteral("postgres")};
    } else {
        // Here the name is matched with its backticks and in this exact case, so the bare word
        // elsewhere in the script is untouched.
        text.replace(QStringLiteral("`Chinook`"), QLatin1Char('`') + database + QLatin1Char('`'));
        environment.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
        // The client accepts --no-defaults only as its first argument.
        arguments = {QStringLiteral("--no-defaults"), QStringLiteral("-h"), qEnvironmentVariable("TARVIK_MYSQL_HOST"),
                     QStringLiteral("-P"), qEnvironmentVariable("TARVIK_MYSQL_PORT"), QStringLiteral("-u"),
                     qEnvironmentVariable("TARVIK_MYSQL_USER")};
    }
    const QString drop = QStringLiteral("DROP DATABASE IF EXISTS %1;\n").arg(postgres ? database : QLatin1Char('`') + database + QLatin1Char('`'));
    QString errors;
    ASSERT_TRUE(chinooklive_RunClient(client, arguments, environment, text, errors)) << errors.toStdString();

    TBRNDataDictionary fromServer;
    {
        std::unique_ptr<TDBConnection> connection = chinooklive_Connection(postgres);
        connection->SetDBID(dbid);
        chinooklive_Parameters(*connection, postgres, database);
        livefix::livefix_ReadBack(*connection, fromServer, dbid);
        // The session must end before the drop below, as PostgreSQL refuses to drop a database
        // that is still in use.
        connection->Disconnect();
    }
    // Runs before the comparison, so differences found later do not leave the database behind. The
    // result is not checked: a failed drop does not fail the test.
    chinooklive_RunClient(client, arguments, environment, drop, errors);

    QStringList a = chinookfix::chinook_Lines(fromFile);
    QStringList b = chinookfix::chinook_Lines(fromServer);
    if (!postgres) {
        // What MariaDB makes of the script's types: NUMERIC is stored as
        // DECIMAL, and NVARCHAR reads back as VARCHAR in the national
        // character set with that set's default collation, which the script
        // does not name.
        a.replaceInStrings(QStringLiteral(" NUMERIC("), QStringLiteral(" DECIMAL("));
        b.replaceInStrings(QStringLiteral(" CHARACTER SET UTF8MB3 COLLATE UTF8MB3_GENERAL_CI"),
                           QStringLiteral(" CHARACTER SET UTF8MB3"));
    }
    // The fixed counts keep the comparison from passing on two equally empty or equally short
    // models.
    EXPECT_EQ(a.filter(QStringLiteral("table ")).size(), 11);
    EXPECT_EQ(a.filter(QStringLiteral("relationship ")).size(), 11);
    QStringList differences;
    // Looks in both directions by content, so neither the order of lines nor a repeated line makes
    // a difference.
    for (const QString& line : a)
        if (!b.contains(line))
            differences << QStringLiteral("file only: ") + line;
    for (const QString& line : b)
        if (!a.contains(line))
            differences << QStringLiteral("server only: ") + line;
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}

// The MariaDB entry uses the mysql8 target and the TARVIK_MYSQL_ variables. The lambda names the
// runs, which end in "/PostgreSQL" and "/MariaDB".
INSTANTIATE_TEST_SUITE_P(Servers, ChinookLiveServerTest,
                         ::testing::Values(chinooklive_Server{"PostgreSQL", "Chinook_PostgreSql.sql", "postgresql15",
                                                              "TARVIK_PG_HOST"},
                                           chinooklive_Server{"MariaDB", "Chinook_MySql.sql", "mysql8",
                                                              "TARVIK_MYSQL_HOST"}),
                         [](const auto& info) { return std::string(info.param.Name); });
