/*
 * Takes one query object through the life of a SQLite table: create, insert, update, read and
 * delete. Each statement replaces the text with SetSQLText, gets its parameter values by name, and
 * is then run with ExecSQL, or opened and stepped with Next. The steps build on the rows left by
 * earlier ones, so their order matters.
 */
#include "drivers/qtpack/QtPackQuery.h"
#include "model/BRNDatabaseSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A query whose target writes DML names in double quotes.
class QtPackQueryTestQuery : public TQtPackQuery {
public:
    // The query gets no TDBConnection, so the settings come from this object through
    // GetDatabaseSettings.
    explicit QtPackQueryTestQuery(TQtPackConnection* access) : TQtPackQuery(nullptr, access)
    {
        settings.DELIMITERDMLBEGIN = settings.DELIMITERDMLEND = QStringLiteral("\"");
    }
    TBRNDatabaseSettings* GetDatabaseSettings() const override { return &settings; }
    // Mutable because the const getter hands out a non-const pointer to it.
    mutable TBRNDatabaseSettings settings;
};

TEST(QtPackQueryTest, QueryBaseOverSQLite)
{
    testsupport::TempDir dir;
    TQtPackConnection access(QStringLiteral("QSQLITE"));
    access.DatabaseName = dir.file(QStringLiteral("q.db"));
    access.Open();

    QtPackQueryTestQuery q(&access);
    q.SetSQLText(QStringLiteral("CREATE TABLE orders (id INTEGER, \"Order Date\" VARCHAR(20), doc BLOB)"));
    q.ExecSQL();

    // The DML builder's placeholders are the parameters the pack binds.
    const std::vector<TDBColumnRef> cols{{QStringLiteral("id"), QStringLiteral("INTEGER")},
                                         {QStringLiteral("Order Date"), QStringLiteral("VARCHAR")},
                                         {QStringLiteral("doc"), QStringLiteral("BLOB")}};
    q.SetSQLText(q.BuildInsertSQL(QStringLiteral("orders"), cols));
    ASSERT_EQ(q.ParamCount(), 3);
    q.SetParamValueByName(QStringLiteral("id"), 1);
    q.SetParamValueByName(QStringLiteral("Order Date"), QStringLiteral("2024-05-06"));
    testsupport::writeBytes(dir.file(QStringLiteral("doc.bin")), QByteArray("\x00\xff", 2));
    // The file holds the bytes 00 FF, which would not survive being handled as zero-terminated
    // text.
    SetQueryParamFromFile(&q, QStringLiteral("doc"), dir.file(QStringLiteral("doc.bin")), q.GetLobFieldType(cols[2]));
    q.ExecSQL();
    q.SetParamValueByName(QStringLiteral("id"), 2);
    q.SetParamValueByName(QStringLiteral("Order Date"), QVariant());
    q.SetParamValueByName(QStringLiteral("doc"), QVariant());
    q.ExecSQL();

    // Order Date is the key and is also listed as null, so it is matched as NULL and needs no
    // parameter; an = comparison with NULL would match no row. Only row 2 qualifies, hence one row
    // affected.
    q.SetSQLText(q.BuildUpdateSQL(QStringLiteral("orders"), {cols[2]}, {cols[1]}, QStringList{QStringLiteral("Order Date")}));
    q.SetParamValueByName(QStringLiteral("doc"), QByteArray("upd"));
    q.ExecSQL();
    EXPECT_EQ(q.DataSet->RowsAffected(), 1);

    q.SetSQLText(QStringLiteral("SELECT * FROM orders ORDER BY id"));
    q.Open();
    EXPECT_EQ(q.GetRecordCount(), 2);
    EXPECT_EQ(q.FieldTextByName(QStringLiteral("ORDER DATE")), QStringLiteral("2024-05-06"));
    EXPECT_EQ(q.GetFieldValue(q.FieldByName(QStringLiteral("doc"))).toByteArray(), QByteArray("\x00\xff", 2));
    q.SaveFieldToFile(q.FieldByName(QStringLiteral("doc")), dir.file(QStringLiteral("out.bin")));
    EXPECT_EQ(testsupport::readBytes(dir.file(QStringLiteral("out.bin"))), QByteArray("\x00\xff", 2));
    q.Next();
    EXPECT_TRUE(q.FieldIsNull(q.FieldByName(QStringLiteral("Order Date"))));
    EXPECT_EQ(q.FieldTextByName(QStringLiteral("doc")), QStringLiteral("upd"));
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();
    EXPECT_EQ(q.GetRecordCount(), 0);

    // Only id is a key here, so it is the one parameter to set. Row 1 goes and row 2 stays, which
    // gives the count of 1 below.
    q.SetSQLText(q.BuildDeleteSQL(QStringLiteral("orders"), cols, QStringList{QStringLiteral("id")}, QStringList{}));
    q.SetParamValueByName(QStringLiteral("id"), 1);
    q.ExecSQL();
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM orders"));
    // Set before Open, as it governs how the rows are read. Open already stands on the first row,
    // so no Next is needed.
    q.SetUniDirectional(true);
    q.Open();
    EXPECT_EQ(q.Fields()[0]->Value().toInt(), 1);
}

} // namespace
