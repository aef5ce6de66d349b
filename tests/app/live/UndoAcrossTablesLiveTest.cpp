// The edits that reach other tables through their keys (tests/app/
// UndoAcrossTablesCases.h), made through the real editors of the window on
// the sample model, then undone: the create script generated after the edit
// and again after the undo each run on the live PostgreSQL server
// (scripts/live-servers.sh) with every error fatal, in a fresh schema.
#include "app/WindowTestFixtures.h"
#include "app/UndoAcrossTablesCases.h"

#include "drivers/postgresql/live/PgLiveParameters.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "foundation/BRNException.h"
#include "support/TextDiff.h"

#include <QRandomGenerator>

namespace {

// Checks that an edit spreading over several tables, and its undo, both leave a model whose create
// script PostgreSQL accepts. Each case edits the sample project in the window, while the services
// object answers yes to questions and collects messages. The project is compared as text before
// the edit and after the undo, and its script is run after both steps. One database per test is
// created in SetUp and dropped in TearDown.
class undolive_Services : public TMessageServices {
public:
    bool AskYesNo(const QString&) override { return true; }
};

class UndoAcrossTablesLive : public TSampleWindowFixture, public ::testing::WithParamInterface<undocases::TCase> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
        if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QPSQL")))
            TARVIK_LIVE_SKIP() << "Qt SQL plugin QPSQL missing";
        TSampleWindowFixture::SetUp();
        // A fatal failure in the base leaves only the base's SetUp, so it has to be checked here
        // before going on.
        if (HasFatalFailure())
            return;
        SetUserServices(&answers);
        database = QStringLiteral("undolive_%1").arg(QRandomGenerator::global()->bounded(100000000));
        pglive_Admin(QStringLiteral("CREATE DATABASE ") + database);
        // Set only once the database exists, so that TearDown does not try to drop one that was
        // not created.
        created = true;
    }
    // gtest calls this after a skip or a failed SetUp too, so the flag and the window pointer tell
    // how far the preparation got.
    void TearDown() override
    {
        if (created) {
            try {
                pglive_Admin(QStringLiteral("DROP DATABASE ") + database);
            } catch (const EBRNException&) {
            }
        }
        if (w)
            TSampleWindowFixture::TearDown();
    }

    // The project's create script, run statement by statement in an empty
    // public schema.
    void runCreateScript(const char* when)
    {
        // This connection is never opened; it only supplies the generator, which it owns, so it
        // must outlive rs. The statements run on a second connection.
        std::unique_ptr<TDBConnection> generator = CreateDBConnection(QStringLiteral("postgresql"));
        generator->SetDBID(GetActiveDataDictionary()->GetDBID());
        TDBRestructure* rs = generator->Restructure.get();
        ASSERT_TRUE(rs->GenerateCreateScript(GetActiveDataDictionary(), true))
            << when << ": " << rs->Messages.join(QLatin1Char('\n')).toStdString();
        const QString script = rs->Script.join(QStringLiteral("\r\n"));
        QList<QStringList> statements;
        SplitSQLScript(script, QStringLiteral("postgresql"), QStringLiteral(";"), statements);
        // Without statements the loop below would do nothing and the test would pass unproven.
        ASSERT_FALSE(statements.isEmpty()) << when;
        TPostgreSQLConnection server;
        pglive_Parameters(server, database);
        server.Connect();
        // Removes what the previous script created, so the script after the undo also starts from
        // nothing.
        server.ExecuteSQL(QStringLiteral("DROP SCHEMA public CASCADE"));
        server.ExecuteSQL(QStringLiteral("CREATE SCHEMA public"));
        for (const QStringList& lines : statements) {
            const QString sql = lines.join(QLatin1Char('\n'));
            try {
                server.ExecuteSQL(sql);
            } catch (const std::exception& e) {
                ADD_FAILURE() << when << ": " << e.what() << "\n" << sql.toStdString();
                // Stops at the first refused statement, as later ones may depend on it. The
                // failure is not fatal, so the disconnect below still runs, which the drop in
                // TearDown needs.
                break;
            }
        }
        server.Disconnect();
    }

    undolive_Services answers;
    QString database;
    bool created = false;
};

TEST_P(UndoAcrossTablesLive, TheScriptRunsAfterTheEditAndAfterItsUndo)
{
    const undocases::TCase& c = GetParam();
    const QString before = undocases::ProjectText();
    ASSERT_TRUE(c.Edit(*w));
    QApplication::processEvents();
    // Guards against an edit that changed nothing, for which the comparison after the undo would
    // hold trivially.
    EXPECT_NE(undocases::ProjectText(), before);
    runCreateScript("after the edit");

    // A single undo has to take back the whole edit, in the other tables as well.
    w->Action(QStringLiteral("mnuUndoClick"))->trigger();
    QApplication::processEvents();
    const QString after = undocases::ProjectText();
    EXPECT_TRUE(after == before) << testsupport::TextDiff(before, after);
    runCreateScript("after the undo");
    EXPECT_EQ(answers.messages, QStringList());
}

INSTANTIATE_TEST_SUITE_P(KeyMigration, UndoAcrossTablesLive, ::testing::ValuesIn(undocases::Cases()),
                         [](const ::testing::TestParamInfo<undocases::TCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
