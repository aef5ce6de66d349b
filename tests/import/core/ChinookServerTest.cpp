// The Chinook script imported as a file equals the same script run on the
// server and read back through the driver (SQLite: a database file).
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBScript.h"
#include "dbms/DbmsStartup.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "foundation/FileUtils.h"
#include "ChinookLines.h"
#include "live/LiveRoundTrip.h"
#include "model/zDataDictionary.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using chinookfix::chinook_Lines;

// Fills one dictionary from the script file and one from a database built with the script's CREATE
// statements, then compares the two as text lines in both directions.
TEST(ChinookServerTest, SQLiteScriptEqualsTheDatabaseReadBack)
{
    const QString script = testsupport::chinookCorpus() + QStringLiteral("Chinook_Sqlite.sql");
    if (!QFile::exists(script))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    SetAppFolder(testsupport::appDir());
    InitializeDbms();
    testsupport::TempDir dir;
    const QString folder = dir.path();
    const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
    // The lambda copies both strings, so it holds its own values whenever the maker is called.
    SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });

    TBRNDataDictionary fromFile;
    {
        TSQLiteConnection connection;
        connection.SetDBID(QStringLiteral("sqlite"));
        fromFile.SetDBID(QStringLiteral("sqlite"));
        ASSERT_TRUE(connection.ReverseEngineer(&fromFile, script));
    }
    RegisterSQLiteImportModel();

    // The script run on a database file, read back.
    TSQLiteConnection server;
    server.SetDBID(QStringLiteral("sqlite"));
    const QString file = dir.file(QStringLiteral("chinook.db"));
    // SQLite takes a file of zero length as a new, empty database.
    testsupport::writeBytes(file, QByteArray());
    server.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    server.Connect();
    std::unique_ptr<TDBScript> s = server.CreateScript();
    s->Script = DecodeTextBytes(testsupport::readBytes(script)).split(QLatin1Char('\n'));
    // Comments must go before the test for CREATE below: a statement with a comment in front of it
    // would not start with that word and would not be run.
    s->RemoveComments();
    s->ParseStatements();
    // Only the structure is compared, so the INSERT statements of the script are not run.
    for (const auto& statement : s->Statements)
        if (statement->SQL.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            server.ExecuteSQL(statement->SQL);
    TBRNDataDictionary fromServer;
    livefix::livefix_ReadBack(server, fromServer, QStringLiteral("sqlite"));
    server.Disconnect();

    const QStringList a = chinook_Lines(fromFile);
    const QStringList b = chinook_Lines(fromServer);
    // Fixed counts guard against an empty result: two empty lists would otherwise show no
    // difference.
    EXPECT_EQ(a.filter(QStringLiteral("table ")).size(), 11);
    EXPECT_EQ(a.filter(QStringLiteral("relationship ")).size(), 11);
    // Each list is searched for the lines of the other, so the message names the side on which a
    // line stands alone.
    QStringList differences;
    for (const QString& line : a)
        if (!b.contains(line))
            differences << QStringLiteral("file only: ") + line;
    for (const QString& line : b)
        if (!a.contains(line))
            differences << QStringLiteral("server only: ") + line;
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}
