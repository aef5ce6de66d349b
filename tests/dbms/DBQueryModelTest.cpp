// The DML builders and column helpers of the query base on model tables.
#include "dbms/DBQuery.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture object, and so a new dictionary holding one table. The columns go
// into cols in the order they are added, so the tests address them by index: 0 is id, 1 is the
// date with a space and parentheses in its name, 2 the BLOB and 3 the CLOB.
class DBQueryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        dd.SetDBID(QStringLiteral("dbindependent"));
        table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(QStringLiteral("Order Item"));
        table->SchemaName = QStringLiteral("sales");
        const struct { const char* name; const char* type; } columns[] = {
            {"id", "INTEGER"}, {"Order Date (1)", "DATE"}, {"doc", "BLOB"}, {"note", "CLOB"}};
        for (const auto& c : columns) {
            TBRNAttribute* a = table->AddAttribute();
            a->SetName(QString::fromLatin1(c.name));
            a->SetPropertyValue(QStringLiteral("DataType"), QString::fromLatin1(c.type));
            cols << a;
        }
    }
    // Clears the folder set in SetUp, so that it does not carry over to tests that run later.
    void TearDown() override { SetAppFolder(QString()); }

    TBRNDataDictionary dd;
    TBRNEntity* table = nullptr;
    QList<TBRNAttribute*> cols;
    TDBQuery q{nullptr};  // no connection: the model's own quoting stands
};

TEST_F(DBQueryModelTest, ColumnHelpers)
{
    EXPECT_EQ(TDBQuery::GetColumnParamName(cols[1]), QStringLiteral("Order_DS_Date_DS__DHO_1_DHC_"));
    EXPECT_EQ(q.GetParamPlaceholder(cols[1]), QStringLiteral(":Order_DS_Date_DS__DHO_1_DHC_"));
    // Entry i is the type expected for cols[i]: INTEGER and DATE are no large objects and give
    // ftUnknown.
    const TDBFieldType expected[] = {ftUnknown, ftUnknown, ftBlob, ftMemo};
    for (int i = 0; i < cols.size(); ++i)
        EXPECT_EQ(q.GetLobFieldType(cols[i]), expected[i]) << cols[i]->GetName().toStdString();
    // The cast picks the overload for model columns; a null column gives ftUnknown.
    EXPECT_EQ(q.GetLobFieldType(static_cast<const TBRNAttribute*>(nullptr)), ftUnknown);
}

TEST_F(DBQueryModelTest, BuildsDMLForModelTables)
{
    EXPECT_EQ(q.BuildInsertSQL(table, {cols[0], cols[1]}),
              QStringLiteral("INSERT INTO \"sales\".\"Order Item\" (\"id\",\"Order Date (1)\") VALUES "
                             "(:id,:Order_DS_Date_DS__DHO_1_DHC_)"));
    // The lists are the columns to set, the key columns and the keys that are null. cols[1] stands
    // in the last two, so its condition becomes IS NULL and needs no parameter.
    EXPECT_EQ(q.BuildUpdateSQL(table, {cols[3]}, {cols[0], cols[1]}, {cols[1]}),
              QStringLiteral("UPDATE \"sales\".\"Order Item\" SET \"note\" = :note WHERE \"id\" = :id AND "
                             "\"Order Date (1)\" IS NULL"));
    // Delete: key columns in the table's order, whatever order they are given in.
    EXPECT_EQ(q.BuildDeleteSQL(table, {cols[3], cols[0]}, {}),
              QStringLiteral("DELETE FROM \"sales\".\"Order Item\" WHERE \"id\" = :id AND \"note\" = :note"));
}

} // namespace
