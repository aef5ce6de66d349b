// The Paradox driver on table files in a temporary folder: a small model is
// created as Paradox tables through the driver and read back from the files.
#include "dbms/ConnectionFactory.h"
#include "drivers/paradox/ParadoxConnection.h"
#include "drivers/restructure/ParadoxFiles.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "dbms/DBRestructure.h"
#include "live/LiveFixtureModel.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/ObjectKinds.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

// Runs the Paradox driver end to end on files: statements are parsed and executed, model entities
// become table files through the connection's Restructure object, and the files are read back into
// a second dictionary for comparison. The temporary folder is handed to the connection as its
// DatabaseDirectory, so the files in it are the database state that the steps of a test share. For
// an import, GetTableNames first fills TablesToLoad, and ReverseEngineer then reads the tables.
// Bad statements surface as a thrown EDBError, while problems in creating or importing tables are
// counted and logged on the Restructure object or the connection.
class ParadoxDriverTest : public ::testing::Test {
protected:
    // Both register calls run here so that they precede any dictionary a test builds or loads.
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        connection.SetDBID(QStringLiteral("paradox7"));
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), dir.path());
        // With script mode off, creating a table writes its file at once. The tests look for the
        // files straight after the call, without running a script.
        connection.Restructure->ScriptMode = false;
    }
    // The application folder is set through a free function and would outlast the fixture, so it
    // is emptied again for whatever test runs next.
    void TearDown() override { SetAppFolder(QString()); }
    // Declared before the connection, so it is destroyed after it: the folder object is still
    // there while the connection shuts down.
    testsupport::TempDir dir;
    TParadoxConnection connection;
};

// Parse is static and works on text alone, so this test needs no table file. It fixes both the
// accepted grammar and the texts that must be refused.
TEST_F(ParadoxDriverTest, StatementsOfTheDriverOnly)
{
    // The text mixes line breaks, a remark after a comma and a closing semicolon. Exactly four
    // columns must come out, so the remark may neither add a column nor swallow the amount column
    // on the next line.
    const auto s = TParadoxStatement::Parse(
        QStringLiteral("CREATE TABLE \"orders.db\" (\r\n id LONG,\r\n name ALPHA(30), -- note\r\n amount BCD(2),"
                       " placed DATE);"));
    EXPECT_EQ(s.TableFile, "orders.db");
    // An assertion rather than an expectation, because the subscripts below need the elements to
    // exist.
    ASSERT_EQ(s.Columns.size(), 4);
    EXPECT_EQ(s.Columns[1].Type, pxAlpha);
    EXPECT_EQ(s.Columns[1].Length, 30);
    EXPECT_EQ(s.Columns[2].Type, pxBCD);
    // Keywords are accepted in lower case as well.
    EXPECT_EQ(TParadoxStatement::Parse(QStringLiteral("drop table \"Orders.db\"")).Kind, TParadoxStatement::DropTable);
    // The cases cover statements other than creating or dropping a table, file names that lead out
    // of the folder, an unknown type, a length that is not a number, a missing closing
    // parenthesis, two statements in one text, and empty text. One trailing semicolon is fine, as
    // above, but a second statement after it is not.
    const char* refused[] = {
        "SELECT * FROM orders", "CREATE TABLE \"../x.db\" (a LONG)", "CREATE TABLE \"/tmp/x.db\" (a LONG)",
        "CREATE TABLE x (a WIDGET)", "CREATE TABLE x (a ALPHA(x))", "CREATE TABLE x (a LONG", "DROP TABLE x; DROP TABLE y",
        "CREATE INDEX i ON x (a)", "",
    };
    for (const char* text : refused)
        EXPECT_THROW(TParadoxStatement::Parse(QString::fromLatin1(text)), EDBError) << text;
}

// The connected state follows the table files: false for the empty folder, true once t.db exists,
// and false again after the drop.
TEST_F(ParadoxDriverTest, FolderWithoutTablesIsNotConnected)
{
    EXPECT_FALSE(connection.IsConnected());
    connection.ExecuteSQL(QStringLiteral("CREATE TABLE \"t.db\" (a LONG, m MEMO(20))"));
    EXPECT_TRUE(connection.IsConnected());
    // A table with a memo field has its blob file from the start.
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("t.MB"))));
    // Creating a table whose file already exists must throw instead of replacing the file.
    EXPECT_THROW(connection.ExecuteSQL(QStringLiteral("CREATE TABLE \"t.db\" (a LONG)")), EDBError);
    EXPECT_THROW(connection.ExecuteSQL(QStringLiteral("UPDATE t SET a = 1")), EDBError);
    connection.ExecuteSQL(QStringLiteral("DROP TABLE \"t.db\""));
    EXPECT_FALSE(connection.IsConnected());
    // The folder must be completely empty, so the drop has to remove the blob file t.MB along with
    // t.db.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // The driver has to be registered before the factory is asked for it by name. The cast gives
    // null both for a missing connection and for one of another class, so a single check covers
    // both.
    RegisterParadoxDriver();
    std::unique_ptr<TDBConnection> made = CreateDBConnection(QStringLiteral("paradox"));
    EXPECT_NE(dynamic_cast<TParadoxConnection*>(made.get()), nullptr);
}

// Works in three stages: write two entities as tables, change value checks directly on one file,
// then import the folder and compare each field with a table of cases.
TEST_F(ParadoxDriverTest, ModelCreatedAsTablesReadsBack)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("paradox7"));
    TBRNEntity* customer = livefix::livefix_AddTable(model, QStringLiteral("customer"));
    livefix::livefix_AddKey(customer, QStringLiteral("customer_id"), QStringLiteral("LONG"));
    TBRNAttribute* name = livefix::livefix_AddColumn(customer, QStringLiteral("name"), QStringLiteral("ALPHA"), QStringLiteral("40"));
    name->SetNotNull(true);
    TBRNAttribute* country = livefix::livefix_AddColumn(customer, QStringLiteral("country"), QStringLiteral("ALPHA"), QStringLiteral("2"));
    country->SetDefaultValue(QStringLiteral("EE"));
    TBRNAttribute* rating = livefix::livefix_AddColumn(customer, QStringLiteral("rating"), QStringLiteral("SHORT"));
    rating->SetDefaultValue(QStringLiteral("3"));
    livefix::livefix_AddColumn(customer, QStringLiteral("since"), QStringLiteral("DATE"));
    TBRNEntity* line = livefix::livefix_AddTable(model, QStringLiteral("order_line"));
    // Two key columns, both at the front of the table, give a composite key; both must be read
    // back as key fields.
    livefix::livefix_AddKey(line, QStringLiteral("order_id"), QStringLiteral("LONG"));
    livefix::livefix_AddKey(line, QStringLiteral("line_no"), QStringLiteral("SHORT"));
    livefix::livefix_AddColumn(line, QStringLiteral("amount"), QStringLiteral("NUMBER"));
    for (TBRNEntity* table : {customer, line})
        connection.Restructure->CreateTable(table);
    EXPECT_EQ(connection.Restructure->ErrorCount, 0) << connection.Restructure->Messages.join(QLatin1Char('\n')).toStdString();

    // Minimum and maximum values are set on the file, as another program would.
    {
        // A separate object with its own file store makes the change, so the import below can only
        // learn of it from the files. The inner scope ends the object before they are read.
        TRestructure r(std::make_shared<TParadoxFileStore>());
        r.SetDatabaseName(dir.path());
        r.SetTableName(QStringLiteral("customer.db"));
        // Fields are numbered from one, so 4 is rating and 2 is name. The default of 3 that rating
        // got at creation must survive this change, as the cases below check.
        r.GetField(4);
        r.ValCheck.MinimumValue = QStringLiteral("1");
        r.ValCheck.MaximumValue = QStringLiteral("5");
        r.ChangeValCheck(QStringLiteral("rating"));
        // Selecting the next field has to replace the values left over from rating. Otherwise the
        // maximum of 5 would carry over to name, whose expected check has only a lower bound.
        r.GetField(2);
        r.ValCheck.MinimumValue = QStringLiteral("A");
        r.ChangeValCheck(QStringLiteral("name"));
        r.Execute();
    }

    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("paradox7"));
    connection.TablesToLoad.clear();
    connection.GetTableNames(connection.TablesToLoad, false);
    // Names come back without the .db extension.
    EXPECT_EQ(connection.TablesToLoad, (QStringList{"customer", "order_line"}));
    EXPECT_TRUE(connection.ReverseEngineer(&back, QString()));
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    auto* c = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("customer")));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->AttributeCount(), 5);
    // An empty length means that the length is not compared. Empty def and check are compared, and
    // then the field must have neither.
    struct TCase { const char* name; const char* type; const char* length; bool notNull; bool key; const char* def; const char* check; };
    // Minimum and maximum come back as one check expression: 1 and 5 on rating give two conditions
    // joined by AND, while the lone minimum on name gives one. The bound of a text field is
    // quoted, that of a number is not.
    const TCase cases[] = {
        {"customer_id", "LONG", "", true, true, "", ""},
        {"name", "ALPHA", "40", true, false, "", "VALUE >= 'A'"},
        {"country", "ALPHA", "2", false, false, "EE", ""},
        {"rating", "SHORT", "", false, false, "3", "VALUE >= 1 AND VALUE <= 5"},
        {"since", "DATE", "", false, false, "", ""},
    };
    // Cases and attributes are paired by position, so this also checks that the field order is
    // kept.
    for (int i = 0; i < 5; ++i) {
        const TCase& k = cases[i];
        TBRNAttribute* a = c->GetAttribute(i);
        EXPECT_EQ(a->Name, k.name);
        EXPECT_EQ(a->DataType->ListName, k.type) << k.name;
        if (*k.length)
            EXPECT_EQ(a->DataType->Length, k.length) << k.name;
        EXPECT_EQ(a->IsNotNull(), k.notNull) << k.name;
        EXPECT_EQ(a->IsPrimaryKey(), k.key) << k.name;
        EXPECT_EQ(a->GetDefaultValue(), k.def) << k.name;
        EXPECT_EQ(a->GetCheckExpression(), k.check) << k.name;
    }
    auto* l = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("order_line")));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->GetAttribute(0)->IsPrimaryKey() && l->GetAttribute(1)->IsPrimaryKey());
    EXPECT_FALSE(l->GetAttribute(2)->IsPrimaryKey());
}

// The key column id is second, behind note. The table is still written, but without its key, and
// the problem counts as one error.
TEST_F(ParadoxDriverTest, KeyThatDoesNotLeadTheTableIsReported)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("paradox7"));
    TBRNEntity* t = livefix::livefix_AddTable(model, QStringLiteral("odd"));
    livefix::livefix_AddColumn(t, QStringLiteral("note"), QStringLiteral("ALPHA"), QStringLiteral("10"));
    livefix::livefix_AddKey(t, QStringLiteral("id"), QStringLiteral("LONG"));
    connection.Restructure->CreateTable(t);
    EXPECT_EQ(connection.Restructure->ErrorCount, 1);
    EXPECT_TRUE(connection.Restructure->Messages.join(QLatin1Char('\n')).contains(QStringLiteral("leading fields")));
    // A fresh store reads the file from disk, so the missing index is confirmed there and not in
    // the state of the connection.
    TParadoxFileStore store;
    EXPECT_EQ(store.Load(dir.path(), QStringLiteral("odd.db")).Indexes.Count(), 0);
}

TEST_F(ParadoxDriverTest, DamagedTableIsLoggedAndTheImportGoesOn)
{
    connection.ExecuteSQL(QStringLiteral("CREATE TABLE \"good.db\" (a LONG)"));
    // The file has the right extension but 3000 identical bytes as content, so it is picked up by
    // name and fails only when it is read.
    testsupport::writeBytes(QDir(dir.path()).filePath(QStringLiteral("bad.db")), QByteArray(3000, 'x'));
    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("paradox7"));
    connection.GetTableNames(connection.TablesToLoad, false);
    // The return value is not examined; the error count, the log and the imported entities show
    // the outcome.
    connection.ReverseEngineer(&back, QString());
    EXPECT_EQ(connection.ErrorCount, 1);
    EXPECT_TRUE(connection.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Error while retrieving table \"bad\".")));
    EXPECT_NE(back.FindEntity(QStringLiteral("good")), nullptr);
    EXPECT_EQ(back.FindEntity(QStringLiteral("bad")), nullptr);
}

TEST_F(ParadoxDriverTest, FixtureModelGeneratedIntoTheFolderReadsBack)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("paradox7"));
    livefix::livefix_Build(model);
    // Memo and binary columns: the product table gets its blob file.
    auto* productTable = dynamic_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("product")));
    ASSERT_NE(productTable, nullptr);
    // Not null is set on a memo column on purpose; the last check of the test expects it to
    // survive.
    livefix::livefix_AddColumn(productTable, QStringLiteral("description"), QStringLiteral("MEMO"), QStringLiteral("40"))
        ->SetNotNull(true);
    livefix::livefix_AddColumn(productTable, QStringLiteral("picture"), QStringLiteral("GRAPHIC"));
    livefix::livefix_AddColumn(productTable, QStringLiteral("datasheet"), QStringLiteral("BINARY"), QStringLiteral("0"));
    TDBRestructure* rs = connection.Restructure.get();
    rs->GenerateCreateScript(&model, false);
    // Kept as one text so that the checks below can show the whole log when they fail.
    const QString log = rs->Messages.join(QLatin1Char('\n'));
    for (const char* table : {"customer", "product", "order", "order_line"})
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QString::fromLatin1(table) + QStringLiteral(".db"))))
            << table << "\n" << log.toStdString();

    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("paradox7"));
    connection.TablesToLoad.clear();
    connection.GetTableNames(connection.TablesToLoad, false);
    EXPECT_TRUE(connection.ReverseEngineer(&back, QString()));
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    for (const QString& name : {QStringLiteral("customer"), QStringLiteral("product"), QStringLiteral("order"),
                                QStringLiteral("order_line")}) {
        auto* original = dynamic_cast<TBRNEntity*>(model.FindEntity(name));
        auto* read = dynamic_cast<TBRNEntity*>(back.FindEntity(name));
        ASSERT_TRUE(original && read) << name.toStdString();
        ASSERT_EQ(read->AttributeCount(), original->AttributeCount()) << name.toStdString();
        for (int i = 0; i < original->AttributeCount(); ++i) {
            TBRNAttribute* o = original->GetAttribute(i);
            TBRNAttribute* r = read->GetAttribute(i);
            EXPECT_EQ(r->Name, o->Name);
            EXPECT_EQ(r->IsPrimaryKey(), o->IsPrimaryKey()) << o->Name.toStdString();
            // Key fields read back as required even if the model did not mark them so, hence the
            // second condition.
            EXPECT_EQ(r->IsNotNull(), o->IsNotNull() || o->IsPrimaryKey()) << o->Name.toStdString();
        }
    }
    auto* customer = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("customer")));
    EXPECT_EQ(customer->FindAttributeByName(QStringLiteral("status"))->GetDefaultValue(), "A");
    EXPECT_EQ(customer->FindAttributeByName(QStringLiteral("created"))->GetDefaultValue(), "NOW");
    EXPECT_EQ(customer->FindAttributeByName(QStringLiteral("name"))->DataType->Length, "100");
    auto* line = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("order_line")));
    EXPECT_EQ(line->FindAttributeByName(QStringLiteral("quantity"))->GetDefaultValue(), "1");
    // Referential integrity is written where the model has an index over the
    // foreign key (order to customer); the others have none and get no rule.
    QStringList relationships;
    QList<TBRNNamedObject*> list;
    back.GetRelationships(list);
    for (TBRNNamedObject* r : std::as_const(list))
        relationships << r->Name;
    // The whole list is compared, so an additional relationship fails the test just as a missing
    // one does.
    EXPECT_EQ(relationships, QStringList{"fk_order_customer"}) << log.toStdString();
    auto* product = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("product")));
    // A BCD field keeps its decimals.
    EXPECT_EQ(product->FindAttributeByName(QStringLiteral("price"))->DataType->ListName, "BCD");
    EXPECT_EQ(product->FindAttributeByName(QStringLiteral("price"))->DataType->Precision, 2);
    EXPECT_EQ(product->FindAttributeByName(QStringLiteral("price"))->DataType->GetPhysicalText(), "BCD(2)");
    // What the tables cannot hold is a warning each, and never "added".
    QStringList warned;
    for (const QString& message : rs->Messages)
        if (message.contains(QStringLiteral("is not created")))
            warned << message;
    for (const char* object : {"ix_order_customer", "ux_order_line_product", "ck_customer_status",
                               "ck_product_price", "ck_order_line_quantity", "uq_customer_email",
                               "fk_order_line_product", "fk_order_line_order"}) {
        // Exactly one warning per object: none would mean a silent loss, two a repeated report.
        const auto count = std::count_if(warned.cbegin(), warned.cend(),
                                         [&](const QString& m) { return m.contains(QLatin1String(object)); });
        EXPECT_EQ(count, 1) << object << "\n" << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("%1\" added").arg(QLatin1String(object)))) << object;
    }
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("product.MB"))));
    struct TBlobCase { const char* name; const char* type; const char* length; };
    // The picture column was added without a length and reads back with 10; the other two keep the
    // lengths they were given.
    const TBlobCase blobColumns[] = {{"description", "MEMO", "40"}, {"picture", "GRAPHIC", "10"}, {"datasheet", "BINARY", "0"}};
    for (const auto& c : blobColumns) {
        TBRNAttribute* a = product->FindAttributeByName(QString::fromLatin1(c.name));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->DataType->ListName, c.type) << c.name;
        EXPECT_EQ(a->DataType->Length, c.length) << c.name;
    }
    EXPECT_TRUE(product->FindAttributeByName(QStringLiteral("description"))->IsNotNull());
}
