/*
 * Exercises the connection and its datasets on real SQLite files. A dataset takes its statement in
 * SQL, RefreshParams derives the named parameters from that text, and ExecSQL or Open runs it with
 * their values, after which rows are read through fields. The fixture gives each of its tests a
 * new file with an empty table t. Its helpers use short-lived datasets on the shared connection,
 * so they also see rows not yet committed. The last two tests do without the fixture and check
 * failed opens and error texts.
 */
#include "drivers/qtpack/QtPackConnection.h"
#include "support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <gtest/gtest.h>

namespace {

// A Qt message handler is a plain function and carries no state, so what it collects has to live
// at file level. Clear it before installing the handler.
QStringList qtpacktest_Warnings;
void qtpacktest_CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qtpacktest_Warnings << message;
}

class QtPackSQLiteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.DriverName = QStringLiteral("QSQLITE");
        conn.DatabaseName = dir.file(QStringLiteral("test.db"));
        conn.Open();
        exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, Name VARCHAR(40), price DOUBLE, data BLOB)"));
    }

    void exec(const QString& sql)
    {
        TQtPackDataSet ds(&conn);
        ds.SQL = QStringList{sql};
        ds.ExecSQL();
    }

    // An argument left out is an invalid QVariant and is stored as NULL. RefreshParams has to
    // follow the SQL text and precede ParamByName, which throws for a name it does not know. The
    // two lines of SQL form one statement.
    void insert(int id, const QVariant& name, const QVariant& price = QVariant(), const QVariant& data = QVariant())
    {
        TQtPackDataSet ds(&conn);
        ds.SQL = QStringList{QStringLiteral("INSERT INTO t (id, Name, price, data)"),
                             QStringLiteral("VALUES (:id, :name, :price, :data)")};
        ds.RefreshParams();
        ds.Params.ParamByName(QStringLiteral("ID"))->Value = id;
        ds.Params.ParamByName(QStringLiteral("name"))->Value = name;
        ds.Params.ParamByName(QStringLiteral("price"))->Value = price;
        ds.Params.ParamByName(QStringLiteral("data"))->Value = data;
        ds.ExecSQL();
        EXPECT_EQ(ds.RowsAffected(), 1);
    }

    // The condition is appended after the space that ends the fixed text, so it starts directly
    // with WHERE. No argument counts the whole table.
    int count(const QString& where = QString())
    {
        TQtPackDataSet ds(&conn);
        ds.SQL = QStringList{QStringLiteral("SELECT COUNT(*) AS n FROM t ") + where};
        ds.Open();
        return ds.FindField(QStringLiteral("N"))->Value().toInt();
    }

    // Declared before conn, so that the connection is destroyed first.
    testsupport::TempDir dir;
    TQtPackConnection conn;
};

TEST_F(QtPackSQLiteTest, ReadsRowsWithFieldsByNameIgnoringCase)
{
    insert(1, QStringLiteral("one"), 1.5);
    insert(2, QStringLiteral("two"), 2.25);
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT id, Name, price FROM t ORDER BY id")};
    ds.Open();
    ASSERT_TRUE(ds.Active());
    ASSERT_EQ(ds.FieldCount(), 3);
    EXPECT_EQ(ds.RecordCount(), 2);
    QStringList names;
    for (; !ds.Eof(); ds.Next())
        names << ds.FindField(QStringLiteral("NAME"))->AsString();
    EXPECT_EQ(names, (QStringList{"one", "two"}));
    ds.Next();  // after the end: stays at the end
    EXPECT_TRUE(ds.Eof());
    ds.First();
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FindField(QStringLiteral("Id"))->Value().toInt(), 1);
    EXPECT_EQ(ds.FindField(QStringLiteral("id"))->DataType(), ftInteger);
    EXPECT_DOUBLE_EQ(ds.FindField(QStringLiteral("PRICE"))->Value().toDouble(), 1.5);
    // An unknown field gives a null pointer, where an unknown parameter name in ParamByName
    // throws.
    EXPECT_EQ(ds.FindField(QStringLiteral("missing")), nullptr);
    // Rows by number, in any order; none past the last.
    EXPECT_TRUE(ds.Seek(1));
    EXPECT_EQ(ds.FindField(QStringLiteral("name"))->AsString(), QStringLiteral("two"));
    EXPECT_TRUE(ds.Seek(0));
    EXPECT_EQ(ds.FindField(QStringLiteral("name"))->AsString(), QStringLiteral("one"));
    // With two rows the valid numbers are 0 and 1. A failed Seek does not keep the old row: the
    // dataset moves to the end, where fields read as NULL.
    EXPECT_FALSE(ds.Seek(2));
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.FindField(QStringLiteral("name"))->IsNull());
    EXPECT_FALSE(ds.Seek(-1));
    ds.Close();
    EXPECT_FALSE(ds.Seek(0));
    EXPECT_FALSE(ds.Active());
    EXPECT_TRUE(ds.Eof());
}

TEST_F(QtPackSQLiteTest, UniDirectionalFirstRunsAgain)
{
    insert(1, QStringLiteral("a"));
    insert(2, QStringLiteral("b"));
    TQtPackDataSet ds(&conn);
    // Set before Open, since it decides how the result is read.
    ds.UniDirectional = true;
    ds.SQL = QStringList{QStringLiteral("SELECT Name FROM t ORDER BY id")};
    ds.Open();
    ds.Next();
    EXPECT_EQ(ds.Fields()[0]->AsString(), QStringLiteral("b"));
    // The dataset stands on "b" and cannot step back, so First gets to "a" by running the
    // statement again. Seek does not do this, even for row 0.
    ds.First();
    EXPECT_EQ(ds.Fields()[0]->AsString(), QStringLiteral("a"));
    // Rows read forward only cannot be gone back to by number.
    EXPECT_FALSE(ds.Seek(0));
    EXPECT_TRUE(ds.Eof());
}

TEST_F(QtPackSQLiteTest, EmptyResultIsEof)
{
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT * FROM t")};
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    // The columns are known from the statement itself, so all four fields exist without a row and
    // read as NULL.
    EXPECT_EQ(ds.FieldCount(), 4);
    EXPECT_TRUE(ds.Fields()[1]->IsNull());
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(QtPackSQLiteTest, NullAndEmptyTextAreKeptApart)
{
    insert(1, QVariant());                          // NULL
    insert(2, QVariant(QString()));                  // a null QString is an empty text
    insert(3, QStringLiteral(""));
    EXPECT_EQ(count(QStringLiteral("WHERE Name IS NULL")), 1);
    // Rows 2 and 3 match; row 1 does not, because a comparison with NULL is never true in SQL.
    EXPECT_EQ(count(QStringLiteral("WHERE Name = ''")), 2);

    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT Name, price FROM t ORDER BY id")};
    ds.Open();
    EXPECT_TRUE(ds.Fields()[0]->IsNull());
    EXPECT_FALSE(ds.Fields()[0]->Value().isValid());
    // AsString is empty for NULL as well as for empty text, so only IsNull, or an invalid Value,
    // tells the two apart.
    EXPECT_EQ(ds.Fields()[0]->AsString(), QString());
    EXPECT_TRUE(ds.Fields()[1]->IsNull());
    ds.Next();
    EXPECT_FALSE(ds.Fields()[0]->IsNull());
    EXPECT_EQ(ds.Fields()[0]->AsString(), QString());
}

TEST_F(QtPackSQLiteTest, BlobsRoundTripAsBytes)
{
    QByteArray bytes;
    // 1000 bytes run through all 256 values three times and then through 232 of them again, so
    // zero bytes and high bytes also occur in the middle of the data.
    for (int i = 0; i < 1000; ++i)
        bytes.append(char(i % 256));
    insert(1, QStringLiteral("blob"), QVariant(), bytes);
    // An empty QByteArray is stored as a blob of length zero, not as NULL, which the second row
    // checks below.
    insert(2, QStringLiteral("empty"), QVariant(), QByteArray());
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT data FROM t ORDER BY id")};
    ds.Open();
    EXPECT_EQ(ds.Fields()[0]->DataType(), ftBlob);
    EXPECT_TRUE(ds.Fields()[0]->IsBlob());
    EXPECT_EQ(ds.Fields()[0]->AsBytes(), bytes);
    ds.Next();
    EXPECT_FALSE(ds.Fields()[0]->IsNull());
    EXPECT_TRUE(ds.Fields()[0]->AsBytes().isEmpty());
}

TEST_F(QtPackSQLiteTest, BlobParameterLoadsFromFile)
{
    // Three raw bytes and the eight characters of " payload" make 11. The length must be given,
    // because the data starts with a zero byte.
    const QByteArray bytes("\x00\x01\xff payload", 11);
    testsupport::writeBytes(dir.file(QStringLiteral("in.bin")), bytes);
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("INSERT INTO t (id, data) VALUES (1, :data)")};
    ds.RefreshParams();
    ds.Params.ParamByName(QStringLiteral("data"))->LoadFromFile(dir.file(QStringLiteral("in.bin")), ftBlob);
    ds.ExecSQL();
    ds.SQL = QStringList{QStringLiteral("SELECT data FROM t")};
    ds.Open();
    EXPECT_EQ(ds.Fields()[0]->AsBytes(), bytes);
    // A file that cannot be read raises an error instead of leaving the parameter without a value.
    EXPECT_THROW(ds.Params.Add(QStringLiteral("x"))->LoadFromFile(dir.file(QStringLiteral("none.bin")), ftBlob),
                 EDBError);
}

TEST_F(QtPackSQLiteTest, UserValuesAreBoundNotSpliced)
{
    // Pasted into quotes, this text would end the string and start a statement of its own. Bound
    // as a value, it is stored and compared character by character, so the row is found and t
    // still exists.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    insert(1, hostile);
    TQtPackDataSet ds(&conn);
    ds.SQL = QStringList{QStringLiteral("SELECT Name FROM t WHERE Name = :v")};
    ds.RefreshParams();
    ds.Params.ParamByName(QStringLiteral("v"))->Value = hostile;
    ds.Open();
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Fields()[0]->AsString(), hostile);
}

TEST_F(QtPackSQLiteTest, ParametersFollowTheTextAndKeepValues)
{
    TQtPackDataSet ds(&conn);
    // Gives two parameters: the repeated :a counts once, and ':c' is quoted text.
    ds.SQL = QStringList{QStringLiteral("SELECT :a, :b, ':c', :a")};
    ds.RefreshParams();
    ASSERT_EQ(ds.Params.Count(), 2);
    ds.Params.ParamByName(QStringLiteral("a"))->Value = 7;
    // The list is rebuilt in the order of the new text, so b comes first. The 7 set for a carries
    // over to :A, since names match without regard to case.
    ds.SQL = QStringList{QStringLiteral("SELECT :b, :A AS x")};
    ds.RefreshParams();
    ASSERT_EQ(ds.Params.Count(), 2);
    EXPECT_EQ(ds.Params.Items(0)->Name, QStringLiteral("b"));
    EXPECT_EQ(ds.Params.Items(1)->Value.toInt(), 7);
    // Clears the values but keeps the parameters, so Items(1) still exists and is NULL.
    ds.Params.ClearValues();
    EXPECT_TRUE(ds.Params.Items(1)->IsNull());
    EXPECT_THROW(ds.Params.ParamByName(QStringLiteral("zz")), EDBError);
    // A parameter used twice is bound at both places.
    ds.SQL = QStringList{QStringLiteral("SELECT :p + :p AS s")};
    ds.RefreshParams();
    // One value serves both places: 21 + 21 = 42.
    ds.Params.ParamByName(QStringLiteral("p"))->Value = 21;
    ds.Open();
    EXPECT_EQ(ds.Fields()[0]->Value().toInt(), 42);
}

TEST_F(QtPackSQLiteTest, ColonTextsOutsideParameters)
{
    insert(1, QStringLiteral("10:30"));
    TQtPackDataSet ds(&conn);
    const char* statements[] = {
        "SELECT Name FROM t /* at 10:30 */ WHERE Name = '10:30'",           // no parameters: as written
        "SELECT Name FROM t WHERE Name = '10:30' AND id = :id",             // quoted colon
        "SELECT Name FROM t -- not before 10:30\nWHERE id = :id",           // colon in a comment
    };
    for (const char* sql : statements) {
        ds.SQL = QStringList{QString::fromLatin1(sql)};
        ds.RefreshParams();
        // FindParam returns null for a missing name, which is the case for the first statement. A
        // colon in 10:30 must not produce a parameter, or the text would no longer match the row.
        if (TDBParam* p = ds.Params.FindParam(QStringLiteral("id")))
            p->Value = 1;
        ds.Open();
        EXPECT_FALSE(ds.Eof()) << sql;
        EXPECT_EQ(ds.Fields()[0]->AsString(), QStringLiteral("10:30"));
    }
}

TEST_F(QtPackSQLiteTest, TransactionsCommitAndRollBack)
{
    conn.StartTransaction();
    EXPECT_TRUE(conn.InTransaction());
    // Transactions do not nest. The refused second start leaves the first one open, so the insert
    // below still belongs to it and is committed.
    EXPECT_THROW(conn.StartTransaction(), EDBError);
    insert(1, QStringLiteral("kept"));
    conn.Commit();
    EXPECT_FALSE(conn.InTransaction());

    conn.StartTransaction();
    insert(2, QStringLiteral("dropped"));
    // The uncommitted row counts, because count() reads through the same connection. After the
    // rollback only "kept" is left.
    EXPECT_EQ(count(), 2);
    conn.Rollback();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(count(), 1);

    // Without a transaction, commit and roll back do nothing.
    EXPECT_NO_THROW(conn.Commit());
    EXPECT_NO_THROW(conn.Rollback());
}

TEST_F(QtPackSQLiteTest, CloseRollsBackAnOpenTransaction)
{
    conn.StartTransaction();
    insert(1, QStringLiteral("gone"));
    conn.Close();
    // The same file is opened again, so a count of 0 shows that the row never reached the
    // database.
    conn.Open();
    EXPECT_EQ(count(), 0);
}

TEST_F(QtPackSQLiteTest, StatementErrorsRaiseAndLeaveTheDataSetClosed)
{
    insert(1, QStringLiteral("one"));
    TQtPackDataSet ds(&conn);
    // Covers a syntax error, a missing table and a duplicate key. The last fails only when it is
    // run with its value, and it shows that Open reports errors of a statement without a result
    // too.
    for (const char* sql : {"SELEC nonsense", "SELECT * FROM missing_table", "INSERT INTO t (id) VALUES (:a)"}) {
        ds.SQL = QStringList{QString::fromLatin1(sql)};
        ds.RefreshParams();
        if (ds.Params.Count())
            ds.Params.Items(0)->Value = 1;  // the key exists already
        // Caught by hand rather than with EXPECT_THROW, so that the message and the state of the
        // dataset can be checked.
        try {
            ds.Open();
            ADD_FAILURE() << "no error for " << sql;
        } catch (const EDBError& e) {
            EXPECT_FALSE(e.Message().isEmpty());
            EXPECT_FALSE(ds.Active());
        }
    }
    ds.SQL.clear();
    // Empty text is an error, not a statement that does nothing.
    EXPECT_THROW(ds.ExecSQL(), EDBError);
    EXPECT_EQ(count(), 1);
}

TEST_F(QtPackSQLiteTest, ConnectionsHaveUniqueNamesAndAreRemovedOnClose)
{
    TQtPackConnection other(QStringLiteral("QSQLITE"));
    other.DatabaseName = conn.DatabaseName;
    other.Open();
    EXPECT_NE(other.ConnectionName(), conn.ConnectionName());
    EXPECT_TRUE(QSqlDatabase::contains(other.ConnectionName()));
    // Copied before the connection closes, so the old name can still be looked up afterwards and
    // compared with the one given on reopening.
    const QString name = other.ConnectionName();
    qtpacktest_Warnings.clear();
    // Qt reports the removal of a connection still in use only as a warning, so messages are
    // collected here. The inner block destroys the dataset before the old handler returns, which
    // covers its cleanup as well. The handler applies to the whole process, so the block must not
    // be left early without restoring it.
    const QtMessageHandler previous = qInstallMessageHandler(qtpacktest_CollectWarnings);
    {
        TQtPackDataSet ds(&other);
        ds.SQL = QStringList{QStringLiteral("SELECT * FROM t")};
        ds.Open();
        other.Close();  // closes the open dataset first
        EXPECT_FALSE(ds.Active());
        // The dataset does not open its connection again by itself.
        EXPECT_THROW(ds.Open(), EDBError);
    }
    qInstallMessageHandler(previous);
    // Removing the connection found nothing still using it.
    EXPECT_TRUE(qtpacktest_Warnings.isEmpty()) << qtpacktest_Warnings.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_FALSE(other.Connected());
    other.Open();
    EXPECT_NE(other.ConnectionName(), name);
}

TEST_F(QtPackSQLiteTest, DataSetOutlivingItsConnection)
{
    // Created outside the block, so it outlives the connection, which is destroyed while the
    // dataset is open.
    auto ds = std::make_unique<TQtPackDataSet>();
    {
        TQtPackConnection c(QStringLiteral("QSQLITE"));
        c.DatabaseName = conn.DatabaseName;
        c.Open();
        ds->SetConnection(&c);
        ds->SQL = QStringList{QStringLiteral("SELECT 1")};
        ds->Open();
    }
    // The dying connection detaches the dataset. Open then finds no connection and throws, instead
    // of following a pointer to a destroyed object.
    EXPECT_EQ(ds->Connection(), nullptr);
    EXPECT_THROW(ds->Open(), EDBError);
}

TEST(QtPackConnectionTest, ErrorsNeverShowThePassword)
{
    TQtPackConnection c(QStringLiteral("QSQLITE"));
    c.Password = QStringLiteral("S3cret!");
    // The password stands in both the driver text and the database text, so both have to be
    // masked, while the rest of the message stays readable.
    const QSqlError err(QStringLiteral("driver said S3cret!"), QStringLiteral("login S3cret! refused"),
                        QSqlError::ConnectionError);
    const QString text = c.ErrorText(err);
    EXPECT_FALSE(text.contains(QStringLiteral("S3cret!"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("refused")));

    TQtPackConnection none(QStringLiteral("QNOSUCHDRIVER"));
    none.Password = QStringLiteral("S3cret!");
    try {
        none.Open();
        ADD_FAILURE() << "opened a missing driver";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("QNOSUCHDRIVER")));
        EXPECT_FALSE(e.Message().contains(QStringLiteral("S3cret!")));
    }
    // A failed open leaves the connection without a name.
    EXPECT_EQ(none.ConnectionName(), QString());
}

TEST(QtPackConnectionTest, FailedOpenLeavesNoRegisteredConnection)
{
    testsupport::TempDir dir;
    TQtPackConnection c(QStringLiteral("QSQLITE"));
    // SQLite creates a missing database file but not missing folders, so this open has to fail.
    c.DatabaseName = dir.file(QStringLiteral("no/such/folder/x.db"));
    // Comparing the full list of names before and after shows a registration left behind, whatever
    // name it was given.
    const QStringList before = QSqlDatabase::connectionNames();
    EXPECT_THROW(c.Open(), EDBError);
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    EXPECT_THROW(c.StartTransaction(), EDBError);
}

} // namespace
