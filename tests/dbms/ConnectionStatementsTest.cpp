// The statement operations of the connection over a driver whose queries run
// on a scripted dataset: every statement is recorded, rows come from a table.
#include "dbms/BRNImportModel.h"
#include "dbms/DBConnection.h"
#include "dbms/DBDataSet.h"
#include "dbms/DBQuery.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/ObjectKinds.h"
#include "model/zNamedObject.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace connstmt {

// Owned by the fixture and shared by pointer with the connection, its queries and their datasets.
// Traffic goes both ways: the test sets Columns, Rows and FailOpen, the driver adds statements and
// counts. It has to outlive the connection, whose queries still write to it when they are
// destroyed.
struct connstmt_Log {
    QStringList Opened;
    QStringList Executed;
    int Closed = 0;
    // Queries that exist now: up in the constructor, down in the destructor. The default query of
    // a connection accounts for 1.
    int Alive = 0;
    // The rows answered by the next Open: column names and one value list per row.
    QStringList Columns;
    QList<QVariantList> Rows;
    bool FailOpen = false;
};

class connstmt_DataSet : public TDBDataSet {
public:
    explicit connstmt_DataSet(connstmt_Log* log) : m_log(log) {}
    // The statement is recorded before the failure is thrown, so a refused statement appears in
    // Opened as well. On success the fields are rebuilt from the column names and the first row is
    // loaded, so values can be read without a call of First.
    void Open() override
    {
        m_log->Opened << SQLText();
        if (m_log->FailOpen)
            throw EDBError(QStringLiteral("relation does not exist"));
        m_fields.clear();
        for (const QString& c : m_log->Columns)
            m_fields.push_back(std::make_unique<TDBField>(c, ftString));
        m_active = true;
        m_row = 0;
        Load();
    }
    void ExecSQL() override { m_log->Executed << SQLText(); }
    void Close() override
    {
        ++m_log->Closed;
        m_active = false;
    }
    bool Active() const override { return m_active; }
    void First() override
    {
        m_row = 0;
        Load();
    }
    void Next() override
    {
        ++m_row;
        Load();
    }
    // A closed dataset is at its end whatever rows the log holds, so a reading loop does not start
    // on it.
    bool Eof() const override { return !m_active || m_row >= m_log->Rows.size(); }

private:
    void Load()
    {
        // Past the last row the fields keep their old values; Eof is what tells a reader to stop.
        if (m_row >= m_log->Rows.size())
            return;
        // value() gives an invalid QVariant where a row has fewer entries than there are columns,
        // instead of an index out of range.
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->SetValue(m_log->Rows[m_row].value(int(i)));
    }
    connstmt_Log* m_log;
    bool m_active = false;
    int m_row = 0;
};

class connstmt_Query : public TDBQuery {
public:
    connstmt_Query(TDBConnection* connection, connstmt_Log* log)
        : TDBQuery(connection), m_log(log)
    {
        DataSet = std::make_unique<connstmt_DataSet>(log);
        ++m_log->Alive;
    }
    ~connstmt_Query() override { --m_log->Alive; }
    void ExecSQL() override { DataSet->ExecSQL(); }

private:
    connstmt_Log* m_log;
};

class connstmt_Connection : public TDBConnection {
public:
    explicit connstmt_Connection(connstmt_Log* log) : m_log(log)
    {
        DefaultQuery = std::make_unique<connstmt_Query>(this, log);
    }
    // Frees the default query while this object is still a connstmt_Connection; left to the base
    // class, it would go only after this part has been destroyed.
    ~connstmt_Connection() override { DefaultQuery.reset(); }
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<connstmt_Query>(this, m_log); }
    QString GetMetadataQuery(int kind) override
    {
        return kind == mqTableNames ? QStringLiteral("SELECT re_schemaname, re_tablename FROM catalog") : QString();
    }
    // As a server with identity columns does it.
    QString GetIdentityInsertOnSQL(const QString& tableName) override
    {
        return QStringLiteral("SET IDENTITY_INSERT ") + QuoteTableNameForDML(tableName) + QStringLiteral(" ON");
    }
    QString GetIdentityInsertOffSQL(const QString& tableName) override
    {
        return QStringLiteral("SET IDENTITY_INSERT ") + QuoteTableNameForDML(tableName) + QStringLiteral(" OFF");
    }

private:
    connstmt_Log* m_log;
};

} // namespace connstmt

using connstmt::connstmt_Connection;
using connstmt::connstmt_Log;

class ConnectionStatementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_app.path()).mkpath(QStringLiteral("definitions"));
        testsupport::writeBytes(m_app.path() + "/definitions/brackets.def",
                                "[general]\r\ndbmsname=Bracket DBMS\r\ndrivername=mssqlserver\r\n"
                                "[scriptelements]\r\nDELIMITERDMLBEGIN=[\r\nDELIMITERDMLEND=]\r\n");
        SetAppFolder(m_app.path());
        m_connection = std::make_unique<connstmt_Connection>(&m_log);
        // Needs the folder set above, since the definition with the bracket delimiters is read in
        // this call.
        m_connection->SetDBID(QStringLiteral("brackets"));
    }
    void TearDown() override
    {
        // The connection goes first, so that its default query is gone too when the count is
        // compared with 0.
        m_connection.reset();
        EXPECT_EQ(m_log.Alive, 0) << "a query was not freed";
        SetAppFolder(QString());
    }

    testsupport::TempDir m_app;
    connstmt_Log m_log;
    std::unique_ptr<connstmt_Connection> m_connection;
};

TEST_F(ConnectionStatementsTest, DefaultQueryAndNewQuery)
{
    m_connection->ExecuteSQL(QStringLiteral("UPDATE t SET a = 1"));
    m_connection->OpenSQL(QStringLiteral("SELECT a FROM t"));
    EXPECT_EQ(m_log.Executed, QStringList{QStringLiteral("UPDATE t SET a = 1")});
    EXPECT_EQ(m_log.Opened, QStringList{QStringLiteral("SELECT a FROM t")});
    EXPECT_EQ(m_log.Closed, 2); // each statement closes the query first

    std::unique_ptr<TDBQuery> q = m_connection->NewQuery(QStringLiteral("SELECT 1\nFROM dual"));
    ASSERT_TRUE(q);
    q->Open();
    EXPECT_EQ(m_log.Opened.last(), QStringLiteral("SELECT 1\nFROM dual"));
}

// Table names are delimited inside the routines; queries are freed, also on failure.
TEST_F(ConnectionStatementsTest, TableStatementsQuoteTheName)
{
    m_log.Columns = QStringList{QStringLiteral("COUNT")};
    m_log.Rows = {QVariantList{QVariant(42)}};
    EXPECT_EQ(m_connection->GetRowCount(QStringLiteral("dbo.Order Details")), 42);
    EXPECT_EQ(m_log.Opened.last(), QStringLiteral("SELECT COUNT(*) FROM [dbo].[Order Details]"));

    // The closing bracket inside the name is dropped and the rest is wrapped as one identifier, so
    // the text after it stays part of the table name.
    m_connection->DeleteAllRows(QStringLiteral("Orders]; DROP TABLE Customers; --"));
    // One name comes delimited and the next one plain; both must end as [dbo].[Orders], not with
    // doubled brackets.
    m_connection->EnableIdentityInsert(QStringLiteral("[dbo].[Orders]"));
    m_connection->DisableIdentityInsert(QStringLiteral("dbo.Orders"));
    EXPECT_EQ(m_log.Executed, (QStringList{QStringLiteral("DELETE FROM [Orders; DROP TABLE Customers; --]"),
                                           QStringLiteral("SET IDENTITY_INSERT [dbo].[Orders] ON"),
                                           QStringLiteral("SET IDENTITY_INSERT [dbo].[Orders] OFF")}));
    EXPECT_EQ(m_log.Alive, 1); // only the default query is left

    m_log.Rows.clear();
    EXPECT_EQ(m_connection->GetRowCount(QStringLiteral("Empty")), 0);
    m_log.FailOpen = true;
    EXPECT_THROW(m_connection->GetRowCount(QStringLiteral("Missing")), EDBError);
    // The failed GetRowCount must have released its query: a count of 2 would mean that it leaked.
    EXPECT_EQ(m_log.Alive, 1);
    EXPECT_THROW(m_connection->DeleteAllRows(QString()), EBRNException);

    // The base has no identity switches: nothing runs.
    TDBConnection plain;
    plain.EnableIdentityInsert(QStringLiteral("T"));
    plain.DisableIdentityInsert(QStringLiteral("T"));
}

TEST_F(ConnectionStatementsTest, SchemaAndTableNames)
{
    m_log.Columns = QStringList{QStringLiteral("re_schemaname"), QStringLiteral("RE_TABLENAME")};
    // The rows cover a name with blanks around it, the same schema in other case, a missing schema
    // and a missing table name.
    m_log.Rows = {
        QVariantList{QStringLiteral(" dbo "), QStringLiteral("Orders")},
        QVariantList{QStringLiteral("DBO"), QStringLiteral("Customers")},
        QVariantList{QVariant(), QStringLiteral("Loose")},
        QVariantList{QStringLiteral("sales"), QVariant()},
    };
    // The list already holds Sales. From the rows, " dbo " is trimmed and added, DBO counts as the
    // same schema, the null is skipped and sales matches the entry that was there.
    QStringList schemas{QStringLiteral("Sales")};
    m_connection->GetSchemaNames(schemas);
    EXPECT_EQ(schemas, (QStringList{QStringLiteral("Sales"), QStringLiteral("dbo")}));

    // Here nothing is merged and the case stays as delivered. A null schema gives the bare name
    // Loose, a null table leaves the trailing dot of "sales."; with true as second argument the
    // schema part is left out and that row gives an empty name.
    QStringList tables{QStringLiteral("kept")};
    m_connection->GetTableNames(tables, false);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("kept"), QStringLiteral("dbo.Orders"),
                                   QStringLiteral("DBO.Customers"), QStringLiteral("Loose"),
                                   QStringLiteral("sales.")}));
    tables.clear();
    m_connection->GetTableNames(tables, true);
    EXPECT_EQ(tables, (QStringList{QStringLiteral("Orders"), QStringLiteral("Customers"), QStringLiteral("Loose"),
                                   QString()}));
    EXPECT_EQ(m_log.Alive, 1);
}

TEST_F(ConnectionStatementsTest, ObjectLoadedAndProgress)
{
    QStringList progress;
    QList<TBRNNamedObject*> loaded;
    m_connection->OnProgress = [&](auto sender, const QString& message) {
        EXPECT_EQ(static_cast<void*>(sender), static_cast<void*>(m_connection.get()));
        progress << message;
    };
    m_connection->OnObjectLoaded = [&](TBRNNamedObject* o) { loaded << o; };

    TBRNNamedObject table(nullptr);
    table.Kind = okEntity;
    table.Name = QStringLiteral("Orders");
    TBRNNamedObject unnamed(nullptr);
    unnamed.Kind = okView;
    TBRNNamedObject label(nullptr);
    label.Kind = okLabel;
    label.Name = QStringLiteral("Mine");
    m_connection->ReportObjectLoaded(&table);
    m_connection->ReportObjectLoaded(&unnamed);
    m_connection->ReportObjectLoaded(&label);
    m_connection->ReportObjectLoaded(nullptr);
    // The label reaches the listener but gives no progress line, the nameless view gives the
    // general text, and the null object is ignored by both.
    EXPECT_EQ(loaded, (QList<TBRNNamedObject*>{&table, &unnamed, &label}));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Loading database object \"Orders\"."),
                                     QStringLiteral("Loading database. Loading database object.")}));
}

namespace {

// The overrides do nothing, as the test needs only the inherited Progress from the model.
class connstmt_ImportModel : public TBRNImportModel {
public:
    void Open() override {}
    QStringList TableNames() const override { return {}; }
    void AddRow(const QString&, const TBRNSettingsList&) override {}
    void LoadIntoDictionary(TBRNDataDictionary*, const QString&, const QString&) override {}
};

} // namespace

// The import model's status lines reach the connection's listener, sent by the connection.
TEST_F(ConnectionStatementsTest, ImportModelProgressReachesTheConnection)
{
    // The maker is a global setting and is cleared again as soon as the model exists, so that
    // later tests do not inherit it.
    SetImportModelMaker([] { return std::make_unique<connstmt_ImportModel>(); });
    QStringList progress;
    m_connection->OnProgress = [&](auto sender, const QString& message) {
        EXPECT_EQ(static_cast<void*>(sender), static_cast<void*>(m_connection.get()));
        progress << message;
    };
    std::unique_ptr<TBRNImportModel> model = m_connection->CreateImportModel();
    SetImportModelMaker({});
    ASSERT_TRUE(model);
    // The model names itself as sender, while the listener above expects the connection: the
    // connection puts itself in that place when it passes the line on.
    model->Progress(model.get(), QStringLiteral("Loading schemas."));
    EXPECT_EQ(progress, QStringList{QStringLiteral("Loading schemas.")});
}
