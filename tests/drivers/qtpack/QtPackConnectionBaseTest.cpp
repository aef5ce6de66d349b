// The connection base with a driver that reaches SQLite through the pack: the
// base's statement operations, the query base and the statements script
// working together on a real database.
#include "dbms/DBConnection.h"
#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackQuery.h"
#include "model/BRNDatabaseSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The session operations are passed on to Access, and CreateQuery gives its queries the same
// Access, so statements, transactions and row reads share one database session.
class qtpackbase_Connection : public TDBConnection {
public:
    explicit qtpackbase_Connection(const QString& file)
    {
        Access.DatabaseName = file;
        // SQLite takes double quotes around identifiers, which a name with a space such as Order
        // Item needs, so the DML and DDL delimiters are both set to them.
        DatabaseSettings()->DELIMITERDMLBEGIN = DatabaseSettings()->DELIMITERDMLEND = QStringLiteral("\"");
        DatabaseSettings()->DELIMITERDDLBEGIN = DatabaseSettings()->DELIMITERDDLEND = QStringLiteral("\"");
        DatabaseSettings()->TERMINATOR = QStringLiteral(";");
        // A virtual call inside a constructor reaches this class's CreateQuery, not that of a
        // class derived from it. Access is already constructed here, because members are built
        // before the constructor body runs.
        DefaultQuery = CreateQuery();
    }
    // DefaultQuery belongs to the base, which is destroyed after Access. Resetting it here ends
    // the query while the Access it was given still exists.
    ~qtpackbase_Connection() override { DefaultQuery.reset(); }

    void Connect() override { Access.Open(); }
    void Disconnect() override { Access.Close(); }
    bool IsConnected() override { return Access.Connected(); }
    void StartTransaction() override { Access.StartTransaction(); }
    void Commit() override { Access.Commit(); }
    void Rollback() override { Access.Rollback(); }
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<TQtPackQuery>(this, &Access); }

    TQtPackConnection Access{QStringLiteral("QSQLITE")};
};

class QtPackConnectionBaseTest : public ::testing::Test {
protected:
    void SetUp() override { conn.Connect(); }
    // Turns each row into one string, so (1, 1.25, 1) becomes "1|1.25|1". A NULL is written as the
    // word NULL and would look the same as that text. DefaultQuery is used for the read and left
    // closed.
    QStringList rows(const QString& sql)
    {
        QStringList result;
        conn.OpenSQL(sql);
        for (; !conn.DefaultQuery->Eof(); conn.DefaultQuery->Next()) {
            QStringList values;
            for (TDBField* f : conn.DefaultQuery->Fields())
                values << (f->IsNull() ? QStringLiteral("NULL") : TDBQuery::FieldText(f));
            result << values.join(QLatin1Char('|'));
        }
        conn.DefaultQuery->Close();
        return result;
    }
    // conn takes its file path from dir, so dir must be declared first. Destruction runs the other
    // way round, and conn goes before dir.
    testsupport::TempDir dir;
    qtpackbase_Connection conn{dir.file(QStringLiteral("base.db"))};
};

TEST_F(QtPackConnectionBaseTest, ScriptStatementsRunOneByOneIncludingTheLastWithoutTerminator)
{
    std::unique_ptr<TDBScript> script = conn.CreateScript();
    script->JoinContinuations = false;
    // Six semicolons stand in this text, but only three end a statement; the others are in
    // comments or in 'a;b'. With the unterminated CREATE VIEW that makes four statements.
    script->Script = QStringList{
        QStringLiteral("-- order data; two rows"),
        QStringLiteral("CREATE TABLE \"Order Item\" (id INTEGER PRIMARY KEY, note VARCHAR(50));"),
        QStringLiteral("INSERT INTO \"Order Item\" VALUES (1, 'a;b'); /* ; */"),
        QStringLiteral("INSERT INTO \"Order Item\" VALUES (2, '--');"),
        QStringLiteral("CREATE VIEW v AS SELECT note FROM \"Order Item\"")};
    // Comments go before the text is cut, so their semicolons are no longer there to be found. The
    // '--' in quotes has to survive this step.
    script->RemoveComments();
    script->ParseStatements();
    ASSERT_EQ(script->Statements.size(), 4u);
    for (const auto& s : script->Statements)
        conn.ExecuteSQL(s->SQL);
    // Reading through the view shows that the last statement ran too.
    EXPECT_EQ(rows(QStringLiteral("SELECT note FROM v")), (QStringList{QStringLiteral("a;b"), QStringLiteral("--")}));
}

TEST_F(QtPackConnectionBaseTest, TextOfSeveralStatementsIsRefusedNotCutShort)
{
    conn.ExecuteSQL(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    // SQLite runs one statement at a time: the second must not be lost quietly.
    EXPECT_THROW(conn.ExecuteSQL(QStringLiteral("INSERT INTO t VALUES (1);\r\nINSERT INTO t VALUES (2)")), EDBError);
    // Zero rows means that the first INSERT was not run either.
    EXPECT_EQ(conn.GetRowCount(QStringLiteral("t")), 0);
}

TEST_F(QtPackConnectionBaseTest, QueriesTransactionsAndRowOperationsThroughTheConnection)
{
    conn.ExecuteSQL(QStringLiteral("CREATE TABLE \"Order Item\" (id INTEGER, \"Unit Price\" DOUBLE, doc BLOB)"));
    std::unique_ptr<TDBQuery> q = conn.NewQuery(QString());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->GetDatabaseSettings(), conn.DatabaseSettings());
    const std::vector<TDBColumnRef> cols{{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                         {QStringLiteral("Unit Price"), QStringLiteral("DOUBLE")},
                                         {QStringLiteral("doc"), QStringLiteral("BLOB")}};
    // BuildInsertSQL and GetRowCount take the bare table name, while DeleteAllRows below is given
    // one already in quotes.
    q->SetSQLText(q->BuildInsertSQL(QStringLiteral("Order Item"), cols));
    conn.StartTransaction();
    for (int i = 1; i <= 3; ++i) {
        q->SetParamValueByName(QStringLiteral("id"), i);
        q->SetParamValueByName(QStringLiteral("Unit Price"), i * 1.25);
        // Only row 2 gets a blob; rows 1 and 3 get NULL. The length 2 is explicit because the data
        // ends in a zero byte.
        q->SetParamValueByName(QStringLiteral("doc"), i == 2 ? QVariant(QByteArray("\x01\x00", 2)) : QVariant());
        q->ExecSQL();
    }
    conn.Commit();
    EXPECT_EQ(conn.GetRowCount(QStringLiteral("Order Item")), 3);

    conn.StartTransaction();
    conn.DeleteAllRows(QStringLiteral("\"Order Item\""));
    EXPECT_EQ(conn.GetRowCount(QStringLiteral("Order Item")), 0);
    conn.Rollback();
    // The rollback brings all three rows back. The last column is 1 where doc is NULL, hence 1, 0,
    // 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT id, \"Unit Price\", doc IS NULL FROM \"Order Item\" ORDER BY id")),
              (QStringList{QStringLiteral("1|1.25|1"), QStringLiteral("2|2.5|0"), QStringLiteral("3|3.75|1")}));

    conn.OpenSQL(QStringLiteral("SELECT * FROM \"Order Item\" WHERE id = 2"));
    // Field lookup accepts a quoted name and ignores case.
    EXPECT_EQ(conn.DefaultQuery->FieldTextByName(QStringLiteral("\"unit price\"")), QStringLiteral("2.5"));
    EXPECT_EQ(conn.DefaultQuery->GetFieldValue(conn.DefaultQuery->FieldByName(QStringLiteral("DOC"))).toByteArray(),
              QByteArray("\x01\x00", 2));

    EXPECT_THROW(conn.ExecuteSQL(QStringLiteral("INSERT INTO nowhere VALUES (1)")), EDBError);
    conn.Disconnect();
    EXPECT_FALSE(conn.IsConnected());
    // A closed connection is not reopened on demand: the statement throws.
    EXPECT_THROW(conn.OpenSQL(QStringLiteral("SELECT 1")), EDBError);
}

} // namespace
