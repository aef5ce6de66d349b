// Against real servers started by scripts/live-servers.sh; each test skips
// when its server's variables are absent.
#include "drivers/qtpack/QtPackConnection.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// An unset variable and one set to nothing both come back as an empty string, so the isEmpty()
// checks in the tests skip in either case.
QString livetest_Env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Every statement gets a data set of its own, so no parameter or open result carries over to the
// next one. An EDBError from ExecSQL passes through to the caller; the check of the broken
// statement in livetest_RoundTrip relies on that.
void livetest_Exec(TQtPackConnection& conn, const QString& sql)
{
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{sql};
    ds.ExecSQL();
}

// The same round trip on any server: parameters with NULL, empty text, a
// hostile text and binary bytes; transactions; a statement error; a refused
// login whose message holds no password.
void livetest_RoundTrip(TQtPackConnection& conn, const QString& blobType, bool checksPassword = true)
{
    // A number from 0 to 999999 keeps runs on one server apart. The table is dropped only near the
    // end, so an early return from the ASSERT below leaves it behind, and with a fixed name the
    // next CREATE TABLE would fail.
    const QString table = QStringLiteral("qtpack_live_%1").arg(QRandomGenerator::global()->bounded(1000000));
    livetest_Exec(conn, QStringLiteral("CREATE TABLE %1 (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(100), data %2)")
                            .arg(table, blobType));
    QByteArray bytes;
    // 300 bytes hold the values 0 to 255 and then 0 to 43 again, so a driver that stops at a zero
    // byte or treats the data as text changes the result.
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i % 256));
    const QString hostile = QStringLiteral("x'); DROP TABLE %1; -- \\ \"q\"").arg(table);
    // The first entry is an invalid variant and stands for NULL. The second is a valid variant
    // holding a null QString and must arrive as empty text, not as NULL; the reads of the first
    // two rows below tell the two apart.
    const QVariant names[] = {QVariant(), QVariant(QString()), QVariant(hostile)};

    TQtPackDataSet ins(&conn);
    ins.SQL = QStringList{QStringLiteral("INSERT INTO %1 (id, name, data) VALUES (:id, :name, :data)").arg(table)};
    // The parameters are taken from the SQL text, so this comes after the assignment and before
    // the first ParamByName. One refresh serves all three inserts.
    ins.RefreshParams();
    for (int i = 0; i < 3; ++i) {
        ins.Params.ParamByName(QStringLiteral("id"))->Value = i + 1;
        ins.Params.ParamByName(QStringLiteral("name"))->Value = names[i];
        // The first two rows pass NULL here, and an invalid variant carries no type, so the blob
        // type is stated outright.
        ins.Params.ParamByName(QStringLiteral("data"))->DataType = ftBlob;
        ins.Params.ParamByName(QStringLiteral("data"))->Value = i == 2 ? QVariant(bytes) : QVariant();
        ins.ExecSQL();
        EXPECT_EQ(ins.RowsAffected(), 1);
    }

    TQtPackDataSet sel(&conn);
    // The names are in upper case here and looked up below as "name" and "Name". Servers fold
    // unquoted names differently (PostgreSQL to lower case, Firebird to upper), so the lookup must
    // ignore case.
    sel.SQL = QStringList{QStringLiteral("SELECT ID, NAME, DATA FROM %1 ORDER BY id").arg(table)};
    sel.Open();
    EXPECT_EQ(sel.RecordCount(), 3);
    ASSERT_FALSE(sel.Eof());
    EXPECT_TRUE(sel.FindField(QStringLiteral("name"))->IsNull());
    sel.Next();
    EXPECT_FALSE(sel.FindField(QStringLiteral("Name"))->IsNull());
    EXPECT_EQ(sel.FindField(QStringLiteral("Name"))->AsString(), QString());
    sel.Next();
    EXPECT_EQ(sel.FindField(QStringLiteral("name"))->AsString(), hostile);
    EXPECT_EQ(sel.FindField(QStringLiteral("data"))->DataType(), ftBlob);
    EXPECT_EQ(sel.FindField(QStringLiteral("data"))->AsBytes(), bytes);
    sel.Close();

    conn.StartTransaction();
    livetest_Exec(conn, QStringLiteral("DELETE FROM %1").arg(table));
    conn.Rollback();
    sel.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)};
    sel.Open();
    // Read by position, because the servers name a COUNT(*) column differently.
    EXPECT_EQ(sel.Fields()[0]->Value().toInt(), 3);
    sel.Close();

    conn.StartTransaction();
    livetest_Exec(conn, QStringLiteral("DELETE FROM %1 WHERE id = 1").arg(table));
    conn.Commit();
    sel.Open();
    EXPECT_EQ(sel.Fields()[0]->Value().toInt(), 2);
    sel.Close();

    // The DROP TABLE that follows also shows that the connection still works after a refused
    // statement.
    EXPECT_THROW(livetest_Exec(conn, QStringLiteral("SELEC 1")), EDBError);
    livetest_Exec(conn, QStringLiteral("DROP TABLE %1").arg(table));

    if (!checksPassword)
        return;
    // Everything but the password is copied from the working connection, so the password is the
    // one reason left for a refusal.
    TQtPackConnection bad(conn.DriverName);
    bad.HostName = conn.HostName;
    bad.Port = conn.Port;
    bad.DatabaseName = conn.DatabaseName;
    bad.UserName = conn.UserName;
    bad.Password = QStringLiteral("wrong-Pa55word");
    try {
        bad.Open();
        ADD_FAILURE() << "logged in with a wrong password";
    } catch (const EDBError& e) {
        EXPECT_FALSE(e.Message().contains(bad.Password)) << e.what();
    }
}

TEST(QtPackLiveTest, PostgreSQL)
{
    if (livetest_Env("TARVIK_PG_HOST").isEmpty())
        TARVIK_LIVE_SKIP() << "no PostgreSQL server (TARVIK_PG_* unset)";
    TQtPackConnection conn(QStringLiteral("QPSQL"));
    conn.HostName = livetest_Env("TARVIK_PG_HOST");
    conn.Port = livetest_Env("TARVIK_PG_PORT").toInt();
    conn.UserName = livetest_Env("TARVIK_PG_USER");
    conn.Password = livetest_Env("TARVIK_PG_PASSWORD");
    // This database exists on a standard installation, so unlike in the MariaDB test none has to
    // be created first.
    conn.DatabaseName = QStringLiteral("postgres");
    conn.Open();
    livetest_RoundTrip(conn, QStringLiteral("BYTEA"));
    // A type cast is no parameter.
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT '5'::integer + :n AS v")};
    ds.RefreshParams();
    ds.Params.ParamByName(QStringLiteral("n"))->Value = 2;
    ds.Open();
    // 5 + 2 = 7. The server reports the column as "v", and the lookup by "V" must still find it.
    EXPECT_EQ(ds.FindField(QStringLiteral("V"))->Value().toInt(), 7);
    // An array slice is no parameter of ours, but Qt's plugin would number it
    // as one: refused with a clear message instead of binding values wrongly.
    ds.SQL = QStringList{QStringLiteral("SELECT (ARRAY[1,2,3])[1:2] AS a, :n AS n")};
    ds.RefreshParams();
    ds.Params.ParamByName(QStringLiteral("n"))->Value = 2;
    try {
        ds.Open();
        ADD_FAILURE() << "no error";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(":2"))) << e.what();
    }
    // Without parameters the same text runs as written.
    ds.SQL = QStringList{QStringLiteral("SELECT array_length((ARRAY[1,2,3])[1:2], 1) AS a")};
    ds.Open();
    EXPECT_EQ(ds.Fields()[0]->Value().toInt(), 2);
}

TEST(QtPackLiveTest, MariaDB)
{
    if (livetest_Env("TARVIK_MYSQL_HOST").isEmpty())
        TARVIK_LIVE_SKIP() << "no MariaDB server (TARVIK_MYSQL_* unset)";
    TQtPackConnection conn(QStringLiteral("QMYSQL"));
    conn.HostName = livetest_Env("TARVIK_MYSQL_HOST");
    conn.Port = livetest_Env("TARVIK_MYSQL_PORT").toInt();
    conn.UserName = livetest_Env("TARVIK_MYSQL_USER");
    conn.Password = livetest_Env("TARVIK_MYSQL_PASSWORD");
    // The first login names no database, since the test's own may not exist yet. It is created,
    // and the connection is closed and opened again with the name set.
    conn.Open();
    livetest_Exec(conn, QStringLiteral("CREATE DATABASE IF NOT EXISTS tarvik_qtpack"));
    conn.Close();
    conn.DatabaseName = QStringLiteral("tarvik_qtpack");
    conn.Open();
    livetest_RoundTrip(conn, QStringLiteral("LONGBLOB"));
}

TEST(QtPackLiveTest, Firebird)
{
    if (livetest_Env("TARVIK_FB_DIR").isEmpty())
        TARVIK_LIVE_SKIP() << "no Firebird engine (TARVIK_FB_* unset)";
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("qtpack.fdb"));
    // The embedded engine makes the database file; its script is plain text.
    {
        TQtPackConnection none(QStringLiteral("QIBASE"));
        none.DatabaseName = file;
        none.UserName = livetest_Env("TARVIK_FB_USER");
        none.Password = livetest_Env("TARVIK_FB_PASSWORD");
        EXPECT_THROW(none.Open(), EDBError);  // no file yet
    }
    // The arg() call with three strings fills all places in one pass, so a "%2" inside the path or
    // a name would not be replaced in turn.
    testsupport::writeBytes(dir.file(QStringLiteral("create.sql")),
                            QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n")
                                .arg(file, livetest_Env("TARVIK_FB_USER"), livetest_Env("TARVIK_FB_PASSWORD"))
                                .toUtf8());
    // execute() waits for the tool and returns its exit code, or a negative number if it cannot
    // start or crashes. Without the file nothing below can work, hence ASSERT.
    ASSERT_EQ(QProcess::execute(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"),
                                                             dir.file(QStringLiteral("create.sql"))}),
              0);
    TQtPackConnection conn(QStringLiteral("QIBASE"));
    conn.DatabaseName = file;
    conn.UserName = livetest_Env("TARVIK_FB_USER");
    conn.Password = livetest_Env("TARVIK_FB_PASSWORD");
    conn.Open();
    // The embedded engine does not check passwords.
    livetest_RoundTrip(conn, QStringLiteral("BLOB SUB_TYPE 0"), false);
}

} // namespace
