// Scripts of the SQL Server target for a small shop model: the create
// script and the alter scripts of each kind of change, compared byte for
// byte with reviewed scripts.
#include "drivers/mssql/SQLServerConnection.h"
#include "drivers/mssql/SQLServerRestructure.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Compares with the golden file; with TARVIK_UPDATE_GOLDEN set the file is
// written instead (review it before committing).
void mssqlrs_ExpectGolden(const QString& name, const QString& actual)
{
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/mssql/golden/") + name;
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN")) {
        testsupport::writeBytes(path, actual.toUtf8());
        return;
    }
    EXPECT_EQ(QString::fromUtf8(testsupport::readBytes(path)), actual) << "golden file " << name.toStdString();
}

} // namespace

class SQLServerRestructureTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        dd.SetDBID(QStringLiteral("mssqlserver2022"));
        connection.SetDBID(QStringLiteral("mssqlserver2022"));
        rs = connection.Restructure.get();
        BuildShop();
    }
    void TearDown() override { SetAppFolder(QString()); }

    TBRNEntity* AddTable(const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        table->SchemaName = QStringLiteral("sales");
        table->Selected = true;
        return table;
    }
    TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type,
                             const QString& length = QString())
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        column->DataType->ApplyDefinitionDefaults();
        if (!length.isEmpty())
            column->DataType->SetLength(length);
        return column;
    }

    void BuildShop()
    {
        customers = AddTable(QStringLiteral("customers"));
        TBRNAttribute* id = AddColumn(customers, QStringLiteral("customer_id"), QStringLiteral("INT"));
        id->DataType->SetAutoNumber(true);
        id->DataType->SetSeed(1);
        id->DataType->SetIncrement(1);
        id->SetPrimaryKey(true);
        id->SetNotNull(true);
        customers->PrimaryKey->SetNameTemplate(QStringLiteral("PK_customers"));
        customers->PrimaryKey->PKClustering = QStringLiteral("CLUSTERED");
        AddColumn(customers, QStringLiteral("email"), QStringLiteral("NVARCHAR"), QStringLiteral("120"))->SetNotNull(true);
        TBRNAttribute* created = AddColumn(customers, QStringLiteral("created_on"), QStringLiteral("DATETIME2"));
        created->SetDefaultValue(QStringLiteral("GETDATE()"));
        created->DefaultCon()->SetNameTemplate(QStringLiteral("DF_customers_created_on"));
        AddColumn(customers, QStringLiteral("row_version"), QStringLiteral("TIMESTAMP"));
        TBRNAttribute* length = AddColumn(customers, QStringLiteral("email_length"), QStringLiteral("COMPUTEDFIELD"));
        length->DataType->SetExpression(QStringLiteral("LEN([email])"));
        TBRNConstraint* unique = customers->AddTableConstraint(ctUnique, clTable);
        unique->SetNameTemplate(QStringLiteral("UQ_customers_email"));
        unique->GetAttributeIDs().AddAttribute(customers->FindAttributeByName(QStringLiteral("email")));

        orders = AddTable(QStringLiteral("orders"));
        TBRNAttribute* orderId = AddColumn(orders, QStringLiteral("order_id"), QStringLiteral("INT"));
        orderId->SetPrimaryKey(true);
        orderId->SetNotNull(true);
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("PK_orders"));
        TBRNAttribute* status = AddColumn(orders, QStringLiteral("status"), QStringLiteral("VARCHAR"), QStringLiteral("10"));
        status->SetDefaultValue(QStringLiteral("'new'"));
        status->DefaultCon()->SetNameTemplate(QStringLiteral("DF_orders_status"));
        TBRNAttribute* qty = AddColumn(orders, QStringLiteral("qty"), QStringLiteral("SMALLINT"));
        qty->SetCheckExpression(QStringLiteral("[qty] > 0"));
        qty->CheckCon()->SetNameTemplate(QStringLiteral("CK_orders_qty"));
        AddColumn(orders, QStringLiteral("price"), QStringLiteral("DECIMAL"), QStringLiteral("10"))->DataType->SetPrecision(2);
        TBRNIndex* index = orders->AddIndex();
        index->SetNameTemplate(QStringLiteral("IX_orders_status"));
        index->AddColumn(orders->FindAttributeByName(QStringLiteral("status")));

        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        rel->SetConnectionEnds(customers->ID, orders->ID);
        rel->RelType = 1;
        rel->SetName(QStringLiteral("FK_orders_customers"));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("FK_orders_customers"));
        rel->ForeignKeyConstraint->Selected = true;
        rel->MigrateParentKey();

        auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        sequence->SetName(QStringLiteral("order_numbers"));
        sequence->SchemaName = QStringLiteral("sales");
        sequence->IntegerType = QStringLiteral("bigint");
        sequence->Seed = 1000;
        sequence->Increment = 1;
        sequence->Selected = true;

        auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        view->SetName(QStringLiteral("open_orders"));
        view->SchemaName = QStringLiteral("sales");
        view->Code = QStringLiteral("SELECT order_id, status FROM sales.orders WHERE status = 'new'");
        view->Selected = true;
    }

    QString ScriptText() const
    {
        QString text = rs->Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
        return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
    }

    // The alter script from the database (a copy of the model as built) to
    // the model as the change leaves it.
    QString AlterText(const std::function<void()>& change)
    {
        TBRNDataDictionary db;
        db.SetDBID(dd.GetDBID());
        db.CopyFrom(dd);
        change();
        rs->Script.clear();
        rs->WriteHeader = false;
        rs->WriteRemarks = true;
        const bool ok = rs->GenerateAlterScript(&dd, &db, nullptr, true);
        EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        return ScriptText();
    }

    TSQLServerConnection connection;
    TDBRestructure* rs = nullptr;
    TBRNDataDictionary dd;
    TBRNEntity* customers = nullptr;
    TBRNEntity* orders = nullptr;
};

TEST_F(SQLServerRestructureTest, CreateScriptOfTheShop)
{
    rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
    rs->HeaderProductVersion = QStringLiteral("1.0");
    rs->HeaderProjectName = QStringLiteral("Shop");
    EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rs->ErrorCount, 0);
    mssqlrs_ExpectGolden(QStringLiteral("shop_create.sql"), ScriptText());
}

TEST_F(SQLServerRestructureTest, AlterScriptsOfEachChange)
{
    const struct {
        const char* file;
        std::function<void(SQLServerRestructureTest*)> change;
        bool recreated;
    } cases[] = {
        {"alter_moved_column.sql",
         [](SQLServerRestructureTest* t) {
             TBRNAttribute* qty = t->orders->FindAttributeByName(QStringLiteral("qty"));
             t->orders->Attributes.Move(t->orders->Attributes.IndexOf(qty), 1);
         },
         true},
        {"alter_inserted_column.sql",
         [](SQLServerRestructureTest* t) {
             TBRNAttribute* note = t->AddColumn(t->orders, QStringLiteral("note"), QStringLiteral("NVARCHAR"), QStringLiteral("200"));
             t->orders->Attributes.Move(t->orders->Attributes.IndexOf(note), 1);
         },
         true},
        {"alter_identity_gained.sql",
         [](SQLServerRestructureTest* t) {
             t->orders->FindAttributeByName(QStringLiteral("order_id"))->DataType->SetAutoNumber(true);
         },
         true},
        {"alter_identity_lost.sql",
         [](SQLServerRestructureTest* t) {
             t->customers->FindAttributeByName(QStringLiteral("customer_id"))->DataType->SetAutoNumber(false);
         },
         true},
        {"alter_schema_changed.sql", [](SQLServerRestructureTest* t) { t->customers->SchemaName = QStringLiteral("crm"); },
         true},
        {"alter_type_length_default.sql",
         [](SQLServerRestructureTest* t) {
             t->orders->FindAttributeByName(QStringLiteral("qty"))->DataType->SetDataType(QStringLiteral("INT"));
             t->orders->FindAttributeByName(QStringLiteral("status"))->DataType->SetLength(QStringLiteral("20"));
             t->orders->FindAttributeByName(QStringLiteral("status"))->SetDefaultValue(QStringLiteral("'open'"));
         },
         false},
        {"alter_column_added_at_the_end.sql",
         [](SQLServerRestructureTest* t) { t->AddColumn(t->orders, QStringLiteral("note"), QStringLiteral("NVARCHAR"), QStringLiteral("200")); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dd.Clear();
        dd.SetDBID(QStringLiteral("mssqlserver2022"));
        BuildShop();
        const QString text = AlterText([&] { c.change(this); });
        EXPECT_EQ(text.contains(QStringLiteral("_TMP")), c.recreated) << text.toStdString();
        mssqlrs_ExpectGolden(QString::fromLatin1(c.file), text);
    }
}

TEST_F(SQLServerRestructureTest, CopyLeavesOutColumnsTheServerFills)
{
    auto* restructure = dynamic_cast<TSQLServerRestructure*>(rs);
    ASSERT_NE(restructure, nullptr);
    EXPECT_FALSE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("row_version"))));
    EXPECT_FALSE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("email_length"))));
    EXPECT_TRUE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("email"))));
    // Identity values are copied only when every identity column was there before.
    TBRNDataDictionary db;
    db.SetDBID(dd.GetDBID());
    db.CopyFrom(dd);
    auto* oldCustomers = dynamic_cast<TBRNEntity*>(db.FindCounterpart(customers));
    auto* oldOrders = dynamic_cast<TBRNEntity*>(db.FindCounterpart(orders));
    EXPECT_TRUE(restructure->WrapDataCopy(customers, oldCustomers));
    orders->FindAttributeByName(QStringLiteral("order_id"))->DataType->SetAutoNumber(true);
    EXPECT_TRUE(restructure->WrapDataCopy(orders, oldOrders));
    TBRNAttribute* extra = AddColumn(orders, QStringLiteral("n"), QStringLiteral("INT"));
    extra->DataType->SetAutoNumber(true);
    EXPECT_FALSE(restructure->WrapDataCopy(orders, oldOrders));
}
