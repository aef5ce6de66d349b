// The ODBC base through unixODBC, live: DSN-less connection strings to the
// test PostgreSQL server (scripts/live-servers.sh) and to an SQLite file,
// each read with a metadata-query file written for the test. The rows go
// into a small import model of the test that makes tables and columns.
#include "dbms/BRNImportModel.h"
#include "drivers/odbc/ODBCConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Tables, columns and primary keys, by the column names of the import model.
class odbclive_ImportModel : public TBRNImportModel {
public:
    // Rows of an earlier reading are dropped, so one model can be opened again without mixing two
    // databases.
    void Open() override { Rows.clear(); }
    QStringList TableNames() const override
    {
        // These names must agree with the [[...]] sections of the query texts below and with the
        // branches in LoadIntoDictionary.
        return {QStringLiteral("tables"), QStringLiteral("columns"), QStringLiteral("primary_key_constraints")};
    }
    void AddRow(const QString& tableName, const TBRNSettingsList& values) override
    {
        // The values belong to the caller, so the row is copied into a new list that Rows then
        // owns.
        TBRNSettingsList* row = new TBRNSettingsList();
        row->Assign(&values);
        Rows.emplace_back(tableName, std::unique_ptr<TBRNSettingsList>(row));
    }
    // The rows are replayed in the order they were added, and the entity is looked up anew for
    // each one. Rows of "tables" must therefore come before those of "columns", and these before
    // the keys: a row whose table or column is not there yet is skipped without a message. A
    // second "tables" row of the same name adds nothing.
    void LoadIntoDictionary(TBRNDataDictionary* dictionary, const QString&, const QString&) override
    {
        for (const auto& [table, row] : Rows) {
            const QString name = row->GetValue(QStringLiteral("table_name"));
            auto* entity = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(name));
            if (table == QLatin1String("tables") && !entity) {
                dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name);
            } else if (table == QLatin1String("columns") && entity) {
                TBRNAttribute* column = entity->AddAttribute(false);
                column->SetName(row->GetValue(QStringLiteral("column_name")));
                // PostgreSQL reports type names in lower case, for example integer, which is
                // stored as INTEGER.
                column->DataType->SetDataType(row->GetValue(QStringLiteral("data_type")).toUpper());
                // A column counts as nullable only for YES in any letter case or for 1. NO gives
                // NOT NULL, and so does an empty value.
                column->SetNotNull(row->GetValue(QStringLiteral("is_nullable")).compare(QLatin1String("YES"), Qt::CaseInsensitive) != 0
                                   && row->GetValue(QStringLiteral("is_nullable")) != QLatin1String("1"));
            } else if (table == QLatin1String("primary_key_constraints") && entity) {
                if (TBRNAttribute* column = entity->FindAttributeByName(row->GetValue(QStringLiteral("column_name"))))
                    column->SetPrimaryKey(true);
            }
        }
    }
    // Pairs of a section name and the row it owns, in the order of arrival on which
    // LoadIntoDictionary depends.
    std::vector<std::pair<QString, std::unique_ptr<TBRNSettingsList>>> Rows;
};

// The column aliases are the names LoadIntoDictionary asks for, so renaming one here leaves that
// value empty there. Ordering by ordinal_position matters because expectShop reads the columns by
// index. The keys need no order, since the loader only sets a flag on each column.
const char* const odbclive_PgQueries = R"MDQ(
{ The catalogue of the test server: tables, columns, keys of the schema
  SCHEMANAME names. }
[[tables]]
SELECT table_catalog AS database_name, table_schema AS schema_name, table_name
FROM information_schema.tables WHERE table_type = 'BASE TABLE'[ AND table_schema = '%schema_name%'] ORDER BY table_name

[[columns]]
SELECT table_schema AS schema_name, table_name, column_name, ordinal_position AS column_position,
  is_nullable, data_type
FROM information_schema.columns WHERE table_schema = '%schema_name%' ORDER BY table_name, ordinal_position

[[primary_key_constraints]]
SELECT tc.table_name, tc.constraint_name, k.column_name, k.ordinal_position AS column_position
FROM information_schema.table_constraints tc JOIN information_schema.key_column_usage k
  ON k.constraint_name = tc.constraint_name AND k.table_schema = tc.table_schema
WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = '%schema_name%'
)MDQ";

const char* const odbclive_SQLiteQueries = R"MDQ(
[[tables]]
SELECT name AS table_name FROM sqlite_master WHERE type = 'table' ORDER BY name

[[columns]]
SELECT m.name AS table_name, p.name AS column_name, p.cid AS column_position, p.type AS data_type,
  CASE WHEN p."notnull" = 1 THEN 'NO' ELSE 'YES' END AS is_nullable
FROM sqlite_master m JOIN pragma_table_info(m.name) p WHERE m.type = 'table' ORDER BY m.name, p.cid

[[primary_key_constraints]]
SELECT m.name AS table_name, p.name AS column_name, p.pk AS column_position
FROM sqlite_master m JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND p.pk > 0
)MDQ";

} // namespace

// Each test prepares a database with the same two tables, lets readInto fill a dictionary through
// the import model above and hands it to expectShop. The app folder and the maker of the import
// model are set through free functions, so TearDown must take both back.
class ODBCLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No test of this fixture can connect without the plugin, so it is asked for before
        // anything global is changed.
        if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QODBC")))
            TARVIK_LIVE_SKIP() << "Qt's ODBC plugin is not installed";
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        // The maker hands out a new model on each call, and the caller owns it.
        SetImportModelMaker([] { return std::make_unique<odbclive_ImportModel>(); });
    }
    void TearDown() override
    {
        SetImportModelMaker({});
        SetAppFolder(QString());
    }

    // Reads the database of the connection into a new dictionary of the sql target.
    void readInto(TBRNODBCConnection& connection, const char* queries, TBRNDataDictionary& dd)
    {
        // The file is written again on each call, before the connection is told its name and
        // starts to read.
        testsupport::writeBytes(dir.file(QStringLiteral("test.mdq")), QByteArray(queries));
        connection.QueryFileName = dir.file(QStringLiteral("test.mdq"));
        connection.SetDBID(QStringLiteral("sql"));
        // The connection is opened here, so a caller need not have done it.
        connection.Connect();
        dd.SetDBID(QStringLiteral("sql"));
        // A failed assertion leaves only this helper, not the test that called it. The caller goes
        // on to expectShop, which has null checks of its own.
        ASSERT_TRUE(connection.ReverseEngineer(&dd, QString())) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    }

    // Checks only what both databases report alike. The NOT NULL of id is left out: SQLite gives
    // "notnull" as 0 for an INTEGER PRIMARY KEY without an explicit NOT NULL, while PostgreSQL
    // reports the column as not nullable.
    static void expectShop(TBRNDataDictionary& dd)
    {
        auto* customer = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("customer")));
        auto* order = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("orders")));
        ASSERT_NE(customer, nullptr);
        ASSERT_NE(order, nullptr);
        // The count is asserted first, because the lines below go by index.
        ASSERT_EQ(customer->AttributeCount(), 2);
        EXPECT_EQ(customer->GetAttribute(0)->Name, QStringLiteral("id"));
        EXPECT_TRUE(customer->GetAttribute(0)->IsPrimaryKey());
        EXPECT_EQ(customer->GetAttribute(1)->Name, QStringLiteral("full name"));
        EXPECT_TRUE(customer->GetAttribute(1)->IsNotNull());
        ASSERT_EQ(order->AttributeCount(), 3);
        // Index 2 is note, the one column declared without NOT NULL or a key, so it covers the
        // nullable branch of the loader.
        EXPECT_FALSE(order->GetAttribute(2)->IsNotNull());
    }

    // Holds test.mdq and, for SQLite, shop.db. As a member it outlives the connections, which are
    // locals of the test bodies.
    testsupport::TempDir dir;
};

// The test makes a schema of its own, reads it and drops it again, so it needs a user who may
// create schemas.
TEST_F(ODBCLiveTest, PostgreSQLThroughADsnLessStringIsReadIntoTheDictionary)
{
    if (qEnvironmentVariableIsEmpty("TARVIK_PG_HOST"))
        TARVIK_LIVE_SKIP() << "TARVIK_PG_HOST is not set";
    // The random number, from 0 to 99999999, keeps runs on the same server apart. The name has
    // only lower-case letters, digits and underscores, so PostgreSQL does not fold it when it
    // stands unquoted, and it equals the text compared in the catalogue queries.
    const QString schema = QStringLiteral("odbc_test_%1").arg(QRandomGenerator::global()->bounded(100000000));
    TBRNODBCConnection connection;
    // The password goes in through its placeholder, between braces.
    connection.ConnectionParameters.SetValue(
        QStringLiteral("ConnectionString"),
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=postgres;Uid=%username%;Pwd=%password%")
            .arg(qEnvironmentVariable("TARVIK_PG_HOST"), qEnvironmentVariable("TARVIK_PG_PORT")));
    // %username% and %password% came through arg() unchanged, since it replaces only a "%"
    // followed by digits. They are filled from these two parameters.
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_PG_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_PG_PASSWORD"));
    // The schema does not exist yet when the connection is first opened; the statements below
    // create it.
    connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), schema);
    connection.Connect();
    // The order counts: the schema has to be there before the tables that are created in it.
    for (const QString& sql : QStringList{QStringLiteral("CREATE SCHEMA ") + schema,
                               QStringLiteral("CREATE TABLE %1.customer (id INTEGER PRIMARY KEY, \"full name\" VARCHAR(40) NOT NULL)").arg(schema),
                               QStringLiteral("CREATE TABLE %1.orders (id INTEGER, customer_id INTEGER NOT NULL, note TEXT, PRIMARY KEY (id))").arg(schema)})
        connection.ExecuteSQL(sql);
    TBRNDataDictionary dd;
    readInto(connection, odbclive_PgQueries, dd);
    expectShop(dd);
    // The DROP needs an open connection, so it is opened again and nothing is assumed about the
    // state in which the reading left it.
    connection.Connect();
    connection.ExecuteSQL(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));

    // A wrong password is refused with the server's message, without it.
    TBRNODBCConnection wrong;
    // Everything but the password is the same as in the connection that worked, so a refusal can
    // be put down to the password.
    wrong.ConnectionParameters.Assign(&connection.ConnectionParameters);
    wrong.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("Wrong;Sesame}"));
    // The server has to check passwords. If it lets the user in without one, Connect returns and
    // the test fails.
    try {
        wrong.Connect();
        ADD_FAILURE() << "connected with a wrong password";
    } catch (const EBRNException& e) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Sesame"))) << e.what();
    }
}

TEST_F(ODBCLiveTest, SQLiteThroughADsnLessStringIsReadIntoTheDictionary)
{
    // The file need not exist, since SQLite creates it when the database is opened.
    const QString file = dir.file(QStringLiteral("shop.db"));
    {
        // This connection lives only in its block, so the reading below starts from a new one that
        // shares nothing with it but the file.
        TBRNODBCConnection setup;
        // The path goes through ODBCAttributeValue, because a character such as ";" in the
        // temporary folder's name would otherwise end the attribute.
        setup.ConnectionParameters.SetValue(QStringLiteral("ConnectionString"),
                                            QStringLiteral("Driver=SQLite3;Database=") + ODBCAttributeValue(file));
        // A machine without the SQLite driver shows itself only when connecting, so an error here
        // skips the test and does not fail it.
        try {
            setup.Connect();
        } catch (const EBRNException& e) {
            TARVIK_LIVE_SKIP() << "no SQLite ODBC driver: " << e.what();
        }
        setup.ExecuteSQL(QStringLiteral("CREATE TABLE customer (id INTEGER PRIMARY KEY, \"full name\" VARCHAR(40) NOT NULL)"));
        setup.ExecuteSQL(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, note TEXT)"));
    }
    TBRNODBCConnection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("ConnectionString"),
                                             QStringLiteral("Driver=SQLite3;Database=") + ODBCAttributeValue(file));
    // The queries run once per schema: SQLite's one is "main".
    connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), QStringLiteral("main"));
    TBRNDataDictionary dd;
    // readInto opens this connection, so there is no Connect before it.
    readInto(connection, odbclive_SQLiteQueries, dd);
    expectShop(dd);
}
