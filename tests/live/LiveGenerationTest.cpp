// The create, drop and alter scripts of the shop model, generated for each
// shipped target and run on a real server (scripts/live-servers.sh starts
// them; SQLite runs in a temporary file). A target whose server variables are
// absent skips.
#include "LiveFixtureModel.h"

#include "dbms/DBConnection.h"
#include "dbms/BRNTemplateFiller.h"
#include "dbms/DBRestructure.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/mysql/MySQLConnection.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "drivers/sqlite/SQLiteRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "support/HostileReadBack.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <iostream>
#include <ostream>
#include <functional>
#include <memory>

namespace {

QString livegen_Env(const char* name)
{
    return qEnvironmentVariable(name);
}

// One target and how to reach a fresh, empty database of it.
struct livegen_Target {
    const char* Name;
    const char* DBID;
    const char* Driver;   // Qt SQL plugin
    const char* Dialect;  // of the script splitter
    const char* EnvVar;   // set when the server runs
    // Counts the user objects (tables, views, indexes, sequences) left.
    const char* CountObjects;
};

const livegen_Target livegen_Targets[] = {
    {"sqlite", "sqlite", "QSQLITE", "", nullptr,
     "SELECT COUNT(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"},
    {"postgresql15", "postgresql15", "QPSQL", "postgresql", "TARVIK_PG_HOST",
     "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public'"},
    // The plain SQL target's scripts are standard enough for PostgreSQL.
    {"sql_on_postgresql", "sql", "QPSQL", "postgresql", "TARVIK_PG_HOST",
     "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public'"},
    {"mysql8", "mysql8", "QMYSQL", "", "TARVIK_MYSQL_HOST",
     "SELECT (SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE()) + "
     "(SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE())"},
    {"firebird3", "firebird3", "QIBASE", "", "TARVIK_FB_DIR",
     "SELECT (SELECT COUNT(*) FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0) + "
     "(SELECT COUNT(*) FROM rdb$generators WHERE COALESCE(rdb$system_flag, 0) = 0) + "
     "(SELECT COUNT(*) FROM rdb$indices WHERE COALESCE(rdb$system_flag, 0) = 0) FROM rdb$database"},
};

void PrintTo(const livegen_Target& target, std::ostream* os)
{
    *os << target.Name;
}

class LiveGeneration : public ::testing::TestWithParam<livegen_Target> {
protected:
    void SetUp() override
    {
        const livegen_Target& t = GetParam();
        if (t.EnvVar && livegen_Env(t.EnvVar).isEmpty())
            TARVIK_LIVE_SKIP() << "no server for " << t.DBID << " (" << t.EnvVar << " unset)";
        if (!TQtPackConnection::IsDriverAvailable(QLatin1String(t.Driver)))
            TARVIK_LIVE_SKIP() << "Qt SQL plugin " << t.Driver << " missing";
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            m_saved[size_t(kind)] = GetObjectKindClass(kind);
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        dd.SetDBID(QLatin1String(t.DBID));
        generator.SetDBID(QLatin1String(t.DBID));
        // MySQL refuses to drop the primary key of a table while an
        // AUTO_INCREMENT column remains: the driver's restructure handles it.
        if (livefix::livefix_IsMySQL(dd.DatabaseSettings->ID))
            generator.Restructure = std::make_unique<TMySQLRestructure>(&generator);
        else if (dd.DatabaseSettings->ID == QLatin1String("sqlite"))
            generator.Restructure = std::make_unique<TSQLiteRestructure>(&generator);
        else
            generator.Restructure = std::make_unique<TDBRestructure>(&generator);
        rs = generator.Restructure.get();
        rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
        model = livefix::livefix_Build(dd);
        openFreshDatabase();
    }

    void TearDown() override
    {
        if (!rs)
            return;
        if (db)
            db->Close();
        db.reset();
        dropFreshDatabase();
        generator.Restructure.reset();
        SetAppFolder(QString());
        for (int kind = 0; kind < ObjectKindCount; ++kind)
            RegisterObjectKindClass(kind, m_saved[size_t(kind)]);
    }

    // A server connection to the server's administration database (PG, MariaDB).
    std::unique_ptr<TQtPackConnection> serverConnection(const QString& database)
    {
        const livegen_Target& t = GetParam();
        auto conn = std::make_unique<TQtPackConnection>(QLatin1String(t.Driver));
        if (QLatin1String(t.Driver) == QLatin1String("QPSQL")) {
            conn->HostName = livegen_Env("TARVIK_PG_HOST");
            conn->Port = livegen_Env("TARVIK_PG_PORT").toInt();
            conn->UserName = livegen_Env("TARVIK_PG_USER");
            conn->Password = livegen_Env("TARVIK_PG_PASSWORD");
        } else {
            conn->HostName = livegen_Env("TARVIK_MYSQL_HOST");
            conn->Port = livegen_Env("TARVIK_MYSQL_PORT").toInt();
            conn->UserName = livegen_Env("TARVIK_MYSQL_USER");
            conn->Password = livegen_Env("TARVIK_MYSQL_PASSWORD");
        }
        conn->DatabaseName = database;
        return conn;
    }

    void openFreshDatabase()
    {
        const livegen_Target& t = GetParam();
        const QString id = QLatin1String(t.DBID);
        m_dbName = QStringLiteral("tarvik_live_%1").arg(QRandomGenerator::global()->bounded(100000000));
        if (id == QLatin1String("sqlite")) {
            db = std::make_unique<TQtPackConnection>(QStringLiteral("QSQLITE"));
            db->DatabaseName = m_dir.file(QStringLiteral("live.db"));
        } else if (id == QLatin1String("firebird3")) {
            const QString file = m_dir.file(QStringLiteral("live.fdb"));
            testsupport::writeBytes(m_dir.file(QStringLiteral("create.sql")),
                                    QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n")
                                        .arg(file, livegen_Env("TARVIK_FB_USER"), livegen_Env("TARVIK_FB_PASSWORD"))
                                        .toUtf8());
            ASSERT_EQ(QProcess::execute(QStringLiteral("isql-fb"),
                                        {QStringLiteral("-q"), QStringLiteral("-i"), m_dir.file(QStringLiteral("create.sql"))}),
                      0);
            db = std::make_unique<TQtPackConnection>(QStringLiteral("QIBASE"));
            db->DatabaseName = file;
            db->UserName = livegen_Env("TARVIK_FB_USER");
            db->Password = livegen_Env("TARVIK_FB_PASSWORD");
        } else {
            const bool pg = QLatin1String(t.Driver) == QLatin1String("QPSQL");
            auto admin = serverConnection(pg ? QStringLiteral("postgres") : QString());
            admin->Open();
            // MariaDB's own default character set holds Latin-1 only.
            exec(*admin, QString::fromLatin1(pg ? "CREATE DATABASE %1" : "CREATE DATABASE %1 CHARACTER SET utf8mb4")
                             .arg(m_dbName));
            admin->Close();
            m_serverDb = true;
            db = serverConnection(m_dbName);
        }
        db->Open();
    }

    void dropFreshDatabase()
    {
        if (!m_serverDb)
            return;
        const bool pg = QLatin1String(GetParam().Driver) == QLatin1String("QPSQL");
        try {
            auto admin = serverConnection(pg ? QStringLiteral("postgres") : QString());
            admin->Open();
            exec(*admin, QStringLiteral("DROP DATABASE %1").arg(m_dbName));
            admin->Close();
        } catch (const EBRNException&) {
        }
    }

    static void exec(TQtPackConnection& conn, const QString& sql)
    {
        TQtPackDataSet ds(&conn);
        ds.SQL = QStringList{sql};
        ds.ExecSQL();
    }

    int queryInt(const QString& sql)
    {
        TQtPackDataSet ds(db.get());
        ds.SQL = QStringList{sql};
        ds.Open();
        const int value = ds.Fields()[0]->Value().toInt();
        ds.Close();
        return value;
    }

    // Splits the generated script with the project's splitter and runs every
    // statement; the first failing statement fails the test with its text.
    void runScript(const QStringList& script)
    {
        const livegen_Target& t = GetParam();
        QList<QStringList> statements;
        SplitSQLScript(script.join(QStringLiteral("\r\n")), QLatin1String(t.Dialect),
                       dd.DatabaseSettings->TERMINATOR, statements);
        ASSERT_FALSE(statements.isEmpty());
        for (const QStringList& lines : statements) {
            // The script's own line ends: a literal spanning lines keeps them.
            const QString sql = lines.join(QStringLiteral("\r\n"));
            try {
                exec(*db, sql);
            } catch (const EBRNException& e) {
                FAIL() << "statement failed: " << e.what() << "\n" << sql.toStdString() << "\n--- whole script:\n"
                       << script.join(QLatin1Char('\n')).toStdString();
            }
        }
        // Firebird keeps DDL in a transaction of the connection until it ends.
        db->Close();
        db->Open();
    }

    void hostileRoundTrip(bool throughClient);

    // Runs the script with the target's own client tool, errors fatal; the
    // connection is closed meanwhile (Firebird's embedded engine holds its
    // file alone).
    void runWithClient(const QStringList& script)
    {
        const livegen_Target& t = GetParam();
        const QString id = QLatin1String(t.DBID);
        const QString file = m_dir.file(QStringLiteral("client.sql"));
        testsupport::writeBytes(file, script.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        QString program;
        QStringList args;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QProcess process;
        if (id == QLatin1String("sqlite")) {
            program = QStringLiteral("sqlite3");
            args = {QStringLiteral("-bail"), db->DatabaseName, QStringLiteral(".read '") + file + u'\''};
        } else if (id == QLatin1String("firebird3")) {
            program = QStringLiteral("isql-fb");
            args = {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                    QStringLiteral("-user"), livegen_Env("TARVIK_FB_USER"), QStringLiteral("-password"),
                    livegen_Env("TARVIK_FB_PASSWORD"), QStringLiteral("-i"), file, db->DatabaseName};
        } else if (QLatin1String(t.Driver) == QLatin1String("QPSQL")) {
            program = QStringLiteral("psql");
            env.insert(QStringLiteral("PGPASSWORD"), livegen_Env("TARVIK_PG_PASSWORD"));
            args = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                    QStringLiteral("-h"), livegen_Env("TARVIK_PG_HOST"), QStringLiteral("-p"), livegen_Env("TARVIK_PG_PORT"),
                    QStringLiteral("-U"), livegen_Env("TARVIK_PG_USER"), QStringLiteral("-d"), m_dbName,
                    QStringLiteral("-f"), file};
        } else {
            program = QStringLiteral("mariadb");
            env.insert(QStringLiteral("MYSQL_PWD"), livegen_Env("TARVIK_MYSQL_PASSWORD"));
            args = {QStringLiteral("--no-defaults"), QStringLiteral("--default-character-set=utf8mb4"),
                    QStringLiteral("-h"), livegen_Env("TARVIK_MYSQL_HOST"), QStringLiteral("-P"),
                    livegen_Env("TARVIK_MYSQL_PORT"), QStringLiteral("-u"), livegen_Env("TARVIK_MYSQL_USER"), m_dbName,
                    QStringLiteral("-e"), QStringLiteral("source ") + file};
        }
        if (QStandardPaths::findExecutable(program).isEmpty())
            TARVIK_LIVE_SKIP() << program.toStdString() << " is not installed";
        db->Close();
        process.setProcessEnvironment(env);
        process.start(program, args);
        ASSERT_TRUE(process.waitForFinished(300000)) << program.toStdString();
        const QByteArray errors = process.readAllStandardError() + process.readAllStandardOutput();
        // isql-fb and sqlite3 may end with 0 after an error: any message fails.
        const bool quietTool = id == QLatin1String("sqlite") || id == QLatin1String("firebird3");
        ASSERT_TRUE(process.exitCode() == 0 && (!quietTool || errors.trimmed().isEmpty()))
            << program.toStdString() << " ended with " << process.exitCode() << ": " << errors.toStdString()
            << "\n--- script:\n" << script.join(QLatin1Char('\n')).toStdString();
        db->Open();
    }

    QStringList createScript()
    {
        rs->Script.clear();
        const bool ok = rs->GenerateCreateScript(&dd, true);
        EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        return rs->Script;
    }

    QStringList dropScript()
    {
        const bool ok = rs->GenerateDropScript(&dd);
        EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        return rs->Script;
    }

    QString quoted(const QString& name) const
    {
        return dd.DatabaseSettings->DELIMITERDDLBEGIN + livefix::livefix_Name(dd, name) +
               dd.DatabaseSettings->DELIMITERDDLEND;
    }

    // A few rows through every table; the defaults fill the columns left out.
    void insertRows()
    {
        // The autonumber column numbers the first customer 1.
        exec(*db, QStringLiteral("INSERT INTO customer (name, email) VALUES ('Ann', 'ann@example.org')"));
        ASSERT_EQ(queryInt(QStringLiteral("SELECT customer_id FROM customer")), 1);
        exec(*db, QStringLiteral("INSERT INTO product (product_code, product_variant, price) VALUES ('P1', 1, 9.50)"));
        exec(*db, QStringLiteral("INSERT INTO %1 (order_id, customer_id, note) VALUES (7, 1, 'first')")
                      .arg(quoted(QStringLiteral("order"))));
        exec(*db, QStringLiteral("INSERT INTO order_line (order_id, line_no, product_code, product_variant) "
                                 "VALUES (7, 1, 'P1', 1)"));
    }

    TBRNDataDictionary dd;
    TDBConnection generator;
    TDBRestructure* rs = nullptr;
    livefix::livefix_Model model;
    std::unique_ptr<TQtPackConnection> db;
    testsupport::TempDir m_dir;
    QString m_dbName;
    bool m_serverDb = false;
    std::array<TBRNNamedObjectClass, ObjectKindCount> m_saved{};
};

TEST_P(LiveGeneration, CreateRunsThenDropLeavesTheDatabaseEmpty)
{
    ASSERT_EQ(queryInt(QLatin1String(GetParam().CountObjects)), 0);
    const QStringList create = createScript();
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << create.join(QLatin1Char('\n')).toStdString() << std::endl;
    // Every kind of object of the model is in the script.
    const QString text = create.join(QLatin1Char('\n'));
    for (const char* word : {"CREATE TABLE", "CREATE VIEW", "CREATE INDEX", "CREATE UNIQUE INDEX", "CHECK", "UNIQUE",
                             "FOREIGN KEY", "CURRENT_TIMESTAMP"})
        EXPECT_TRUE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << word;
    if (dd.DatabaseSettings->enablesequences)
        EXPECT_TRUE(text.contains(QStringLiteral("CREATE SEQUENCE"), Qt::CaseInsensitive));
    runScript(create);
    if (HasFatalFailure())
        return;
    EXPECT_GT(queryInt(QLatin1String(GetParam().CountObjects)), 4);

    // The constraints and defaults are in force.
    insertRows();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer WHERE status = 'A' AND created IS NOT NULL")), 1);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT quantity FROM order_line")), 1);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer_orders")), 1);
    EXPECT_THROW(exec(*db, QStringLiteral("INSERT INTO customer (customer_id, name, status) VALUES (2, 'Bob', 'X')")),
                 EBRNException);
    EXPECT_THROW(exec(*db, QStringLiteral("INSERT INTO product (product_code, product_variant, price) "
                                          "VALUES ('P2', 1, -1)")),
                 EBRNException);
    EXPECT_THROW(exec(*db, QStringLiteral("INSERT INTO customer (customer_id, name, email) "
                                          "VALUES (3, 'Cy', 'ann@example.org')")),
                 EBRNException);

    runScript(dropScript());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(queryInt(QLatin1String(GetParam().CountObjects)), 0);
}

// The database as created stands for the old model; the model then gets a
// column inserted in the middle, a renamed column, a changed default and a
// change that the target answers by re-creating the table (customer loses its
// autonumber: SQLite, PostgreSQL and Firebird copy it through a new table).
TEST_P(LiveGeneration, AlterRunKeepsTheRows)
{
    runScript(createScript());
    if (HasFatalFailure())
        return;
    insertRows();
    TBRNDataDictionary database;
    database.CopyFrom(dd);

    const auto n = [](const char* name) { return livefix::livefix_N(QLatin1String(name)); };
    TBRNAttribute* phone = livefix::livefix_AddColumn(model.Customer, QStringLiteral("phone"), QStringLiteral("VARCHAR"),
                                                      QStringLiteral("30"));
    phone->SetDefaultValue(QStringLiteral("n/a"));
    model.Customer->Attributes.Move(model.Customer->Attributes.IndexOf(phone), 2);
    // The plain SQL target has no column rename: an alter run there would
    // write nothing for it (the column keeps its old name).
    const bool renames = !dd.DatabaseSettings->SQLRenameColumn.isEmpty();
    const QString noteName = renames ? n("remark") : n("note");
    model.Order->FindAttributeByName(n("note"))->SetName(noteName);
    model.Product->FindAttributeByName(n("price"))->SetDefaultValue(QStringLiteral("1"));
    model.Customer->FindAttributeByName(n("customer_id"))->DataType->SetAutoNumber(false);

    rs->Script.clear();
    const bool ok = rs->GenerateAlterScript(&dd, &database, nullptr, true);
    EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString script = rs->Script.join(QLatin1Char('\n'));
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << script.toStdString() << std::endl;
    runScript(rs->Script);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer WHERE customer_id = 1 AND name = 'Ann' "
                                      "AND email = 'ann@example.org'")),
              1)
        << script.toStdString();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 'first'")
                           .arg(quoted(QStringLiteral("order")), noteName)),
              1)
        << script.toStdString();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM product WHERE price = 9.5")), 1);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM order_line")), 1);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer_orders")), 1);
    // The comments of a recreated table are there again.
    if (QLatin1String(GetParam().Driver) == QLatin1String("QPSQL") && dd.DatabaseSettings->enabletablecomments)
        EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pg_description WHERE objoid = 'customer'::regclass "
                                          "AND description IN ('People and firms that order', 'Customer''s full name')")),
                  2)
            << script.toStdString();
    if (QLatin1String(GetParam().DBID) == QLatin1String("firebird3"))
        EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'CUSTOMER' "
                                          "AND rdb$description IS NOT NULL")),
                  1)
            << script.toStdString();
    // The new structure is in force: the new default, the new column, the
    // foreign keys to the re-created table.
    exec(*db, QStringLiteral("INSERT INTO product (product_code, product_variant) VALUES ('P2', 1)"));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM product WHERE product_code = 'P2' AND price = 1")), 1);
    exec(*db, QStringLiteral("INSERT INTO customer (customer_id, name) VALUES (2, 'Bob')"));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer WHERE customer_id = 2 AND phone = 'n/a'")), 1);
    // SQLite checks foreign keys only when a connection asks for it.
    if (QLatin1String(GetParam().DBID) != QLatin1String("sqlite"))
        EXPECT_THROW(exec(*db, QStringLiteral("INSERT INTO %1 (order_id, customer_id) VALUES (8, 99)")
                               .arg(quoted(QStringLiteral("order")))),
                 EBRNException)
        << script.toStdString();

    // The changed model's drop script clears the altered database.
    runScript(dropScript());
    if (HasFatalFailure())
        return;
    EXPECT_EQ(queryInt(QLatin1String(GetParam().CountObjects)), 0);
}

// Catalogue questions per target: the user tables, the columns of a table,
// the indexes, the comment of a table. "%t" stands for the table's name as a
// string literal.
struct livegen_Catalogue {
    const char* Tables;
    const char* Columns;
    const char* Indexes;
    const char* TableComment; // nullptr: the target keeps no comments
};

livegen_Catalogue livegen_CatalogueOf(const QString& driver)
{
    if (driver == QLatin1String("QPSQL"))
        return {"SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = 'public' AND c.relkind = 'r'",
                "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' AND table_name = %t",
                "SELECT indexname FROM pg_indexes WHERE schemaname = 'public'",
                "SELECT obj_description(c.oid, 'pg_class') FROM pg_class c JOIN pg_namespace n ON "
                "n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relname = %t"};
    if (driver == QLatin1String("QMYSQL"))
        return {"SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                "AND table_type = 'BASE TABLE'",
                "SELECT column_name FROM information_schema.columns WHERE table_schema = DATABASE() AND table_name = %t",
                "SELECT DISTINCT index_name FROM information_schema.statistics WHERE table_schema = DATABASE()",
                "SELECT table_comment FROM information_schema.tables WHERE table_schema = DATABASE() "
                "AND table_name = %t"};
    if (driver == QLatin1String("QIBASE"))
        return {"SELECT TRIM(rdb$relation_name) FROM rdb$relations WHERE COALESCE(rdb$system_flag, 0) = 0 "
                "AND rdb$view_blr IS NULL",
                "SELECT TRIM(rdb$field_name) FROM rdb$relation_fields WHERE rdb$relation_name = %t",
                "SELECT TRIM(rdb$index_name) FROM rdb$indices WHERE COALESCE(rdb$system_flag, 0) = 0",
                "SELECT rdb$description FROM rdb$relations WHERE rdb$relation_name = %t"};
    return {"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
            "SELECT name FROM pragma_table_info(%t)",
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'", nullptr};
}

// The hostile model is created on the server; what the catalogue gives back
// is exactly the model: the tables, their columns, the indexes, the comments
// and, through a row inserted with its defaults, the default texts. The drop
// script then leaves nothing.
TEST_P(LiveGeneration, HostileNamesAndTextsComeBackExactly)
{
    hostileRoundTrip(false);
}

// The same scripts run by the target's own client tool (psql, mariadb,
// isql-fb, sqlite3) with errors fatal.
TEST_P(LiveGeneration, HostileScriptsRunByTheClientTool)
{
    hostileRoundTrip(true);
}

void LiveGeneration::hostileRoundTrip(bool throughClient)
{
    TBRNDataDictionary hostileDd;
    hostileDd.SetDBID(QLatin1String(GetParam().DBID));
    const TBRNDatabaseSettings& s = *hostileDd.DatabaseSettings;
    const bool mysql = livefix::livefix_IsMySQL(s.ID);
    hostile::hostile_Model model = hostile::hostile_Build(
        hostileDd, mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"),
        QStringLiteral("200"));
    ASSERT_GE(model.Tables.size(), 8) << "left out: " << model.LeftOut.join(u' ').toStdString();
    // The sequence, domain, procedure and trigger the target has: their
    // statements must run (the count after the drop script covers sequences).
    // The generic target's code and NEXT VALUE FOR are not the dialect of
    // the server that stands in for it (its scripts are checked offline);
    // this runner splits a SQLite trigger body at its ";".
    if (s.ID != QLatin1String("sql"))
        hostile::hostile_AddObjects(hostileDd, model, mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER"));
    // this runner splits a SQLite trigger body at its ";" (the client tool
    // does not).
    if (model.Trigger && s.ID.startsWith(QLatin1String("sqlite")) && !throughClient)
        model.Tables.first()->Triggers.Delete(model.Trigger);
    hostile::hostile_Shapes shapes;
    if (s.ID != QLatin1String("sql"))
        shapes = hostile::hostile_AddShapes(hostileDd, model, mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER"));
    // Target limits, the shapes a target cannot hold: MariaDB and SQLite have
    // no domains, user types or schemas; Firebird has no schemas and no
    // enumeration types, names a domain's check by no name of its own and
    // holds names of 31 characters at most (the injecting domain name is
    // longer); MariaDB and Firebird keep comments without the characters
    // beyond the basic plane (hostile_Keeps).
    if (s.ID != QLatin1String("sql")) {
        const int limits = s.ID == QLatin1String("firebird3") ? 4 : s.ID.startsWith(QLatin1String("postgresql")) ? 0 : 2;
        EXPECT_EQ(shapes.Limits.size(), limits) << shapes.Limits.join(u'\n').toStdString();
        std::cout << s.ID.toStdString() << " target limits:\n  " << shapes.Limits.join(QStringLiteral("\n  ")).toStdString()
                  << std::endl;
    }
    // The script creates no schema: the database has it.
    if (shapes.SchemaTable)
        exec(*db, QStringLiteral("CREATE SCHEMA ") + s.QuoteDDLIdentifier(shapes.SchemaTable->SchemaName));

    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&hostileDd, true)) << rs->Messages.join(u'\n').toStdString();
    const QStringList create = rs->Script;
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << create.join(QLatin1Char('\n')).toStdString() << std::endl;
    if (throughClient)
        runWithClient(create);
    else
        runScript(create);
    if (HasFatalFailure())
        return;

    const livegen_Catalogue catalogue = livegen_CatalogueOf(QLatin1String(GetParam().Driver));
    const auto literal = [&](const QString& text) {
        TBRNDatabaseSettings plain;
        plain.QUOTE = QStringLiteral("'");
        plain.BACKSLASHESCAPES = s.BACKSLASHESCAPES;
        return plain.QuoteStringLiteral(text, true);
    };
    const auto column = [&](const QString& sql) {
        QStringList values;
        TQtPackDataSet ds(db.get());
        ds.SQL = QStringList{sql};
        ds.Open();
        while (!ds.Eof()) {
            values.append(ds.Fields()[0]->Value().toString());
            ds.Next();
        }
        ds.Close();
        return values;
    };
    QSet<QString> expectedTables;
    QSet<QString> expectedIndexes;
    for (TBRNEntity* table : model.Tables) {
        expectedTables.insert(table->GetName());
        for (int i = 0; i < table->Indexes.Count(); ++i)
            expectedIndexes.insert(table->GetIndex(i)->GetName());
    }
    const QStringList tables = column(QLatin1String(catalogue.Tables));
    EXPECT_EQ(QSet<QString>(tables.cbegin(), tables.cend()), expectedTables) << create.join(u'\n').toStdString();
    // The domain whose name once ended a column's type made no table.
    EXPECT_FALSE(std::any_of(tables.cbegin(), tables.cend(),
                             [](const QString& t) { return t.startsWith(QLatin1String("pwned"), Qt::CaseInsensitive); }));
    if (shapes.PlaceholderIndex)
        expectedIndexes.insert(hostile::hostile_PlaceholderIndexName());
    const QStringList indexes = column(QLatin1String(catalogue.Indexes));
    for (const QString& index : expectedIndexes)
        EXPECT_TRUE(indexes.contains(index)) << index.toStdString();

    for (int t = 0; t < model.Tables.size(); ++t) {
        TBRNEntity* table = model.Tables.at(t);
        SCOPED_TRACE(table->GetName().toStdString());
        const QString tableLiteral = literal(table->GetName());
        const QStringList columns =
            column(QString::fromLatin1(catalogue.Columns).replace(QLatin1String("%t"), tableLiteral));
        QStringList expectedColumns;
        for (int i = 0; i < table->AttributeCount(); ++i)
            expectedColumns.append(table->GetAttribute(i)->GetName());
        EXPECT_EQ(QSet<QString>(columns.cbegin(), columns.cend()),
                  QSet<QString>(expectedColumns.cbegin(), expectedColumns.cend()));
        if (catalogue.TableComment && s.enabletablecomments) {
            const QStringList comment =
                column(QString::fromLatin1(catalogue.TableComment).replace(QLatin1String("%t"), tableLiteral));
            // A comment is written on one line. MariaDB and Firebird keep
            // comments in a character set without the characters beyond the
            // basic plane (emoji): such a comment is not compared there (the
            // model check warns of it).
            // Line breaks included. Target limit: isql-fb reads a script
            // line by line and joins the lines of a literal with LF, so a
            // CR LF in a Firebird comment comes back as LF through it.
            QString expected = model.Comments.at(t).trimmed();
            if (throughClient && s.ID == QLatin1String("firebird3"))
                expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (hostile::hostile_Keeps(s, model.Comments.at(t)))
                EXPECT_EQ(comment.value(0).trimmed().toStdString(), expected.toStdString());
        }
        // The default comes back as the text of the model. (No arg() here:
        // the names hold "%1%".)
        const QString quotedTable = table->GetQuotedQualifiedName();
        exec(*db, QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (")
                      + table->GetAttribute(0)->GetQuotedName() + QStringLiteral(") VALUES (")
                      + QString::number(t + 1) + u')');
        EXPECT_EQ(column(QStringLiteral("SELECT ") + table->GetAttribute(1)->GetQuotedName() + QStringLiteral(" FROM ")
                         + quotedTable)
                      .value(0),
                  model.Defaults.at(t));
    }
    if (model.View)
        EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ") + model.View->GetQuotedQualifiedName()), 1);

    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateDropScript(&hostileDd)) << rs->Messages.join(u'\n').toStdString();
    if (throughClient)
        runWithClient(rs->Script);
    else
        runScript(rs->Script);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(queryInt(QLatin1String(GetParam().CountObjects)), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, LiveGeneration, ::testing::ValuesIn(livegen_Targets),
                         [](const ::testing::TestParamInfo<livegen_Target>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
