// The generation run against the live PostgreSQL server
// (scripts/live-servers.sh): the script of an unattended run (the one the
// program's command line writes for the shop project) creates every
// table, key and index of the model and its drop script removes them; a
// target whose generation parameters name a connection creates the objects
// on the server directly.
#include "app/core/ShopProject.h"
#include "drivers/postgresql/live/PgLiveParameters.h"

#include "app/core/GenerationRun.h"
#include "dbms/DBQuery.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "foundation/BRNException.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSet>

#include <algorithm>

namespace {

// Sets make the comparisons independent of the order in which the server or the model lists its
// names.
QSet<QString> genlive_Set(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

// Sorted because a QSet has no fixed order; two sets in a failure message can then be compared by
// eye.
std::string genlive_Show(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// Gives each test a database of its own on the live server. A test generates from the shop model,
// brings the result to the server by runScript, psql or the run itself, and then compares the
// system catalogue with the names that modelObjects takes from the model.
class GenerationRunLive : public shopfix::shopfix_Fixture {
protected:
    void SetUp() override
    {
        // Both conditions are tested before anything is created. GoogleTest calls TearDown even
        // after a skip, and created is then still false.
        if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
        if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QPSQL")))
            TARVIK_LIVE_SKIP() << "Qt SQL plugin QPSQL missing";
        shopfix::shopfix_Fixture::SetUp();
        // The random number makes it unlikely that runs sharing one server pick the same name.
        database = QStringLiteral("genlive_%1").arg(QRandomGenerator::global()->bounded(100000000));
        pglive_Admin(QStringLiteral("CREATE DATABASE ") + database);
        // Set only once CREATE DATABASE has succeeded, so TearDown never drops a database that
        // this test did not make.
        created = true;
        pglive_Parameters(server, database);
    }

    void TearDown() override
    {
        if (!created)
            return;
        // PostgreSQL refuses to drop a database while a session is connected to it.
        server.Disconnect();
        // A failed drop is ignored so that it does not fail the test and the base fixture is still
        // torn down.
        try {
            pglive_Admin(QStringLiteral("DROP DATABASE ") + database);
        } catch (const EBRNException&) {
        }
        shopfix::shopfix_Fixture::TearDown();
    }

    // Returns one text per row, in the order of the rows. The value is read by the field name
    // "name", so each query passed in has to alias its column that way.
    QStringList column(const QString& sql)
    {
        if (!server.IsConnected())
            server.Connect();
        std::unique_ptr<TDBQuery> query = server.NewQuery(sql);
        query->Open();
        QStringList values;
        for (; !query->Eof(); query->Next())
            values << query->FieldTextByName(QStringLiteral("name"));
        return values;
    }

    // Runs the script one statement at a time and stops at the first error, showing its text.
    // ASSERT and FAIL leave only this function, so a caller has to check HasFatalFailure() before
    // it goes on.
    void runScript(const QString& fileName)
    {
        QList<QStringList> statements;
        SplitSQLScript(QString::fromUtf8(testsupport::readBytes(fileName)), QStringLiteral("postgresql"),
                       QStringLiteral(";"), statements);
        // A script without statements would otherwise pass without having done anything.
        ASSERT_FALSE(statements.isEmpty());
        if (!server.IsConnected())
            server.Connect();
        for (const QStringList& lines : statements) {
            // Joined with line breaks, not blanks, so that a "--" comment ends where its line
            // ends.
            const QString sql = lines.join(QLatin1Char('\n'));
            try {
                server.ExecuteSQL(sql);
            } catch (const std::exception& e) {
                FAIL() << e.what() << "\n" << sql.toStdString();
            }
        }
    }

    // The tables, keys, constraints and indexes of the model, by name.
    struct Expected {
        QSet<QString> tables, constraints, indexes;
    };
    // Collects the names the server should hold after a run. They come from the model and not from
    // the script, so an object missing from the script is noticed.
    Expected modelObjects(const TBRNDataDictionary& dd)
    {
        Expected e;
        QList<TBRNNamedObject*> list;
        dd.GetEntities(list);
        for (TBRNNamedObject* object : std::as_const(list)) {
            // The cast is unchecked and relies on GetEntities filling the list with entities only.
            auto* table = static_cast<TBRNEntity*>(object);
            e.tables << table->GetName();
            for (int i = 0; i < table->Indexes.Count(); ++i)
                e.indexes << table->GetIndex(i)->GetName();
        }
        // Emptied before it is used again, so that no entity can reach the cast to a constraint
        // below.
        list.clear();
        dd.GetAllConstraints(list);
        for (TBRNNamedObject* object : std::as_const(list)) {
            auto* constraint = static_cast<TBRNConstraint*>(object);
            const int type = constraint->ConstraintType;
            // A key or check counts when it has a name and at least one attribute. A check without
            // attributes counts through its Value text instead; constraints of other types are
            // left out.
            if ((type == ctPrimaryKey || type == ctUnique || type == ctCheck || type == ctForeignKey) &&
                !constraint->GetName().isEmpty() && !constraint->AttributeIDs.isEmpty())
                e.constraints << constraint->GetName();
            else if (type == ctCheck && !constraint->Value.isEmpty())
                e.constraints << constraint->GetName();
        }
        return e;
    }

    // Compares whole sets, so a surplus object fails the test just like a missing one. Sequences
    // and views are not covered here and need checks of their own.
    void expectCatalogueHolds(const Expected& e)
    {
        // relkind 'r' means ordinary tables; pg_class also lists indexes, sequences and views.
        const QSet<QString> tables = genlive_Set(column(QStringLiteral(
            "SELECT c.relname AS name FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = 'public' AND c.relkind = 'r'")));
        EXPECT_EQ(tables, e.tables) << genlive_Show(tables);
        // The letters stand for primary key, unique, check and foreign key, the same four types
        // that modelObjects keeps.
        const QSet<QString> constraints = genlive_Set(column(QStringLiteral(
            "SELECT con.conname AS name FROM pg_constraint con JOIN pg_namespace n ON n.oid = con.connamespace "
            "WHERE n.nspname = 'public' AND con.contype IN ('p', 'u', 'c', 'f')")));
        EXPECT_EQ(constraints, e.constraints) << genlive_Show(constraints) << " / " << genlive_Show(e.constraints);
        // Indexes: the model's own beside those that back keys.
        const QSet<QString> indexes = genlive_Set(column(QStringLiteral(
            "SELECT i.relname AS name FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
            "JOIN pg_namespace n ON n.oid = i.relnamespace WHERE n.nspname = 'public' "
            "AND NOT EXISTS (SELECT 1 FROM pg_constraint con WHERE con.conindid = x.indexrelid)")));
        EXPECT_EQ(indexes, e.indexes) << genlive_Show(indexes);
    }

    // Has no relkind filter, so tables, indexes, sequences and views in the public schema all
    // count. Zero therefore means that none of them is left.
    int publicObjects()
    {
        return column(QStringLiteral("SELECT c.relname AS name FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                     "c.relnamespace WHERE n.nspname = 'public'"))
            .size();
    }

    TPostgreSQLConnection server;
    QString database;
    bool created = false;
};

TEST_F(GenerationRunLive, ScriptOfTheRunCreatesTheModelAndTheDropScriptRemovesIt)
{
    // The committed shop project, whose create script the program's
    // command-line run writes byte for byte (the golden file).
    shopfix::shopfix_OpenShop(*project, file(QStringLiteral("shop.tvk")));
    const QString createFile = file(QStringLiteral("shop_create.sql"));
    const QString dropFile = file(QStringLiteral("shop_drop.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
    // Set before the run because its output is compared byte for byte with the committed file.
    project->ProjectSettings->GenDB_Options.SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("1"));
    TGenerationRun run(project);
    run.LogFilesDirectory = logDir;
    ASSERT_EQ(run.GenerateDatabase(true), TGenerationResult::Done);
    EXPECT_EQ(testsupport::readBytes(createFile),
              testsupport::readBytes(testsupport::sourceDir() +
                                     QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql")));

    // Taken and counted before the server is used: if the model came out empty, an empty catalogue
    // would match it and prove nothing.
    const Expected expected = modelObjects(*project->DataDictionary);
    // Four tables; four primary keys, a unique key, three checks and three
    // foreign keys; three indexes of their own.
    ASSERT_EQ(expected.tables.size(), 4);
    // 4 + 1 + 3 + 3 = 11.
    ASSERT_EQ(expected.constraints.size(), 11) << genlive_Show(expected.constraints);
    ASSERT_EQ(expected.indexes.size(), 3);
    runScript(createFile);
    // A fatal failure inside runScript does not end this test by itself; without the return the
    // checks below would only add follow-up errors.
    if (HasFatalFailure())
        return;
    expectCatalogueHolds(expected);
    // The sequence and the view are asked for separately because expectCatalogueHolds does not
    // look at them.
    EXPECT_EQ(column(QStringLiteral("SELECT sequencename AS name FROM pg_sequences WHERE schemaname = 'public' "
                                    "AND sequencename = 'order_no_seq'"))
                  .size(),
              1);
    EXPECT_EQ(column(QStringLiteral("SELECT viewname AS name FROM pg_views WHERE schemaname = 'public'")),
              QStringList{QStringLiteral("customer_orders")});

    // Runs on the filled database over the same connection, so the drop script meets precisely the
    // objects created above.
    runScript(dropFile);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(publicObjects(), 0);
}

TEST_F(GenerationRunLive, TargetThatNamesAConnectionCreatesTheTablesOnTheServer)
{
    // An application folder whose target "pglive" is PostgreSQL 15 reached
    // through a connection instead of a script file.
    const QString app = file(QStringLiteral("app"));
    const QString definitions = app + QStringLiteral("/definitions/");
    QDir().mkpath(definitions);
    const QDir source(testsupport::sourceDir() + QStringLiteral("/definitions"));
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), definitions + name));
    // These files are taken over unchanged under the new target's name; the .def file needs an
    // edit and is written below.
    for (const char* ext : {".typ", ".dcr", ".fcr"})
        ASSERT_TRUE(QFile::copy(source.filePath(QStringLiteral("postgresql15") + QLatin1String(ext)),
                                definitions + QStringLiteral("pglive") + QLatin1String(ext)));
    QString def = QString::fromUtf8(testsupport::readBytes(source.filePath(QStringLiteral("postgresql15.def"))));
    // Exchanges the two script file parameters for connection parameters, which makes this a
    // target that works on the server.
    def.replace(QStringLiteral("fedbparams=SQLCREATEFILE=;SQLDROPFILE="),
                QStringLiteral("fedbparams=HOST=;PORT=;DATABASENAME=;USERNAME=;PASSWORD="));
    // replace() leaves the text alone when it finds no match, so a changed definition file would
    // go unnoticed without this.
    ASSERT_TRUE(def.contains(QStringLiteral("fedbparams=HOST=")));
    testsupport::writeBytes(definitions + QStringLiteral("pglive.def"), def.toUtf8());
    // Has to come before the build, since the target "pglive" exists only in this folder.
    SetAppFolder(app);

    shopfix::shopfix_Build(*project, QStringLiteral("pglive"));
    project->SetFileName(file(QStringLiteral("shop.tvk")));
    // A reference, so the values set below go into the project that the run reads.
    TBRNSettingsList& params = project->ProjectSettings->GenDB_DBParams;
    const QString password = qEnvironmentVariable("TARVIK_PG_PASSWORD");
    params.SetValue(QStringLiteral("HOST"), qEnvironmentVariable("TARVIK_PG_HOST"));
    params.SetValue(QStringLiteral("PORT"), qEnvironmentVariable("TARVIK_PG_PORT"));
    params.SetValue(QStringLiteral("DATABASENAME"), database);
    params.SetValue(QStringLiteral("USERNAME"), qEnvironmentVariable("TARVIK_PG_USER"));
    params.SetValue(QStringLiteral("PASSWORD"), password);
    TGenerationRun run(project);
    run.LogFilesDirectory = logDir;
    // The log is added to the message because it tells which step of the run failed.
    ASSERT_EQ(run.GenerateDatabase(true), TGenerationResult::Done) << testsupport::readBytes(run.LogFileName).toStdString();

    // No script is executed by the test here; whatever the catalogue holds was created by the run
    // itself.
    expectCatalogueHolds(modelObjects(*project->DataDictionary));
    // With a connection there is no script file, so the log is the only file listed.
    EXPECT_EQ(run.GeneratedFiles, QStringList{run.LogFileName});
    EXPECT_EQ(project->GetCommonSettings().GetValue(QStringLiteral("LastGeneratedFiles")), run.LogFileName);
    const QByteArray log = testsupport::readBytes(run.LogFileName);
    EXPECT_TRUE(log.contains("SQL executed:"));
    EXPECT_FALSE(log.contains(password.toUtf8())) << "the password reached the log";

    // The objects exist now: a second run fails and still lists its log.
    server.Disconnect();
    // The same run object is used again. Its file list must hold one entry afterwards, so the
    // second run replaces the list and does not add to it.
    EXPECT_EQ(run.GenerateDatabase(true), TGenerationResult::Failed);
    ASSERT_EQ(run.GeneratedFiles.size(), 1);
    EXPECT_NE(run.GeneratedFiles.first(), QString());
    EXPECT_TRUE(testsupport::readBytes(run.GeneratedFiles.first()).contains("already exists"));
    // Checked again because a failed run logs error text as well, which must not carry the
    // password either.
    EXPECT_FALSE(testsupport::readBytes(run.GeneratedFiles.first()).contains(password.toUtf8()));
}

TEST_F(GenerationRunLive, Utf8ScriptRunByPsqlCreatesTheNamesWhole)
{
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    if (psql.isEmpty())
        TARVIK_LIVE_SKIP() << "psql is missing";
    livefix::livefix_Model model = shopfix::shopfix_Build(*project, QStringLiteral("postgresql15"));
    // The product table (the shop's view names the customers by their old name).
    model.Product->SetName(QStringLiteral("catégorie"));
    project->SetFileName(file(QStringLiteral("shop.tvk")));
    const QString createFile = file(QStringLiteral("utf8_create.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, QString());
    TGenerationRun run(project);
    run.LogFilesDirectory = logDir;
    ASSERT_EQ(run.GenerateDatabase(true), TGenerationResult::Done);
    // Checks the file before psql reads it, so a later mismatch points to the loading and not to
    // the writing.
    ASSERT_TRUE(testsupport::readBytes(createFile).contains("catégorie"))
        << testsupport::readBytes(createFile).toStdString();

    // psql reads the file as the server's client encoding says (UTF-8), with
    // errors fatal.
    QProcess process;
    // Starts from the inherited environment so that the search path and other settings remain. The
    // password goes in here because psql has no option for it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    environment.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    process.setProcessEnvironment(environment);
    // With -X psql skips its startup file, so personal settings cannot change the result.
    // ON_ERROR_STOP makes a failed statement end psql with a non-zero exit code, which the check
    // below depends on.
    process.start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                         QStringLiteral("-h"), qEnvironmentVariable("TARVIK_PG_HOST"), QStringLiteral("-p"),
                         qEnvironmentVariable("TARVIK_PG_PORT"), QStringLiteral("-U"),
                         qEnvironmentVariable("TARVIK_PG_USER"), QStringLiteral("-d"), database, QStringLiteral("-f"),
                         createFile});
    // Also false when psql could not be started, not only after the 60 seconds.
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The pattern uses only the plain letters before the é, so a damaged name would still be found
    // and appear in the failure message.
    EXPECT_EQ(column(QStringLiteral("SELECT tablename AS name FROM pg_tables WHERE schemaname = 'public' "
                                    "AND tablename LIKE 'cat%'")),
              QStringList{QStringLiteral("catégorie")});
}
