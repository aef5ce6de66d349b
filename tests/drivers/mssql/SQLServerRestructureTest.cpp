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
#include "model/ObjectKinds.h"
#include "support/ReplayQuery.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Compares with the golden file; with TARVIK_UPDATE_GOLDEN set the file is
// written instead (review it before committing).
void mssqlrs_ExpectGolden(const QString& name, const QString& actual)
{
    // The path leads into the source tree, so an update changes the golden file itself and not a
    // copy in the build folder.
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/mssql/golden/") + name;
    // Nothing is compared in this mode, so a run that updates says nothing about whether the
    // scripts are right.
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN")) {
        testsupport::writeBytes(path, actual.toUtf8());
        return;
    }
    // Line ends count: the scripts use CR LF, and an editor that saves the golden file with LF
    // alone makes the comparison fail.
    EXPECT_EQ(QString::fromUtf8(testsupport::readBytes(path)), actual) << "golden file " << name.toStdString();
}

} // namespace

// Holds a shop model and a SQL Server connection that the fixture never opens, as scripts are made
// from models alone. SetUp builds the model; a test changes it, has rs write a script, and
// compares the text that ScriptText has freed of its date. AlterText does this for changes, with a
// copy of the unchanged model playing the database.
class SQLServerRestructureTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The folder is a setting of the whole process, which is why TearDown empties it again for
        // the tests that follow.
        SetAppFolder(testsupport::sourceDir());
        // The classes are registered before BuildShop, which asks the dictionary for new objects
        // by class.
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        // Model and connection must name the same target; AlterText hands the model's id on to its
        // copy as well.
        dd.SetDBID(QStringLiteral("mssqlserver2022"));
        connection.SetDBID(QStringLiteral("mssqlserver2022"));
        // The connection owns the restructure object, and rs only borrows it.
        rs = connection.Restructure.get();
        BuildShop();
    }
    void TearDown() override { SetAppFolder(QString()); }

    TBRNEntity* AddTable(const QString& name)
    {
        // The cast holds because the class asked for is the class cast to; keep the two together
        // when copying this line.
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        table->SchemaName = QStringLiteral("sales");
        // The catalogue test has to set this same flag on the objects it reads before it can
        // expect the same script.
        table->Selected = true;
        return table;
    }
    TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type,
                             const QString& length = QString())
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        // The order matters: the defaults depend on the type, and a given length must come after
        // them so that they cannot replace it. An empty length leaves the default in place.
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
        // Constraint names are fixed, and the catalogue rows further down repeat them; otherwise
        // the two create scripts could not be equal.
        customers->PrimaryKey->SetNameTemplate(QStringLiteral("PK_customers"));
        customers->PrimaryKey->PKClustering = QStringLiteral("CLUSTERED");
        AddColumn(customers, QStringLiteral("email"), QStringLiteral("NVARCHAR"), QStringLiteral("120"))->SetNotNull(true);
        // Expressions are written as the server gives them back.
        TBRNAttribute* created = AddColumn(customers, QStringLiteral("created_on"), QStringLiteral("DATETIME2"), QStringLiteral("7"));
        // The catalogue row holds this default as (getdate()), and the reader has to strip the
        // outer pair to arrive at the same text.
        created->SetDefaultValue(QStringLiteral("getdate()"));
        created->DefaultCon()->SetNameTemplate(QStringLiteral("DF_customers_created_on"));
        // The server fills this column and the computed one below by itself.
        // CopyLeavesOutColumnsTheServerFills depends on both.
        AddColumn(customers, QStringLiteral("row_version"), QStringLiteral("TIMESTAMP"))->SetNotNull(true);
        TBRNAttribute* length = AddColumn(customers, QStringLiteral("email_length"), QStringLiteral("COMPUTEDFIELD"));
        // Unlike a default, the expression keeps its outer parentheses, just as the definition row
        // of the catalogue test has them.
        length->DataType->SetExpression(QStringLiteral("(len([email]))"));
        TBRNConstraint* unique = customers->AddTableConstraint(ctUnique, clTable);
        unique->SetNameTemplate(QStringLiteral("UQ_customers_email"));
        // The column is looked up by name, so it must have been added before.
        unique->GetAttributeIDs().AddAttribute(customers->FindAttributeByName(QStringLiteral("email")));

        orders = AddTable(QStringLiteral("orders"));
        TBRNAttribute* orderId = AddColumn(orders, QStringLiteral("order_id"), QStringLiteral("INT"));
        orderId->SetPrimaryKey(true);
        orderId->SetNotNull(true);
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("PK_orders"));
        orders->PrimaryKey->PKClustering = QStringLiteral("CLUSTERED");
        TBRNAttribute* status = AddColumn(orders, QStringLiteral("status"), QStringLiteral("VARCHAR"), QStringLiteral("10"));
        status->SetDefaultValue(QStringLiteral("'new'"));
        status->DefaultCon()->SetNameTemplate(QStringLiteral("DF_orders_status"));
        AddColumn(orders, QStringLiteral("qty"), QStringLiteral("SMALLINT"));
        TBRNConstraint* check = orders->AddTableConstraint(ctCheck, clTable);
        check->SetNameTemplate(QStringLiteral("CK_orders_qty"));
        // The catalogue row has ([qty]>(0)) for this check, with one more pair around it.
        check->Value = QStringLiteral("[qty]>(0)");
        // For DECIMAL the length is the total number of digits and the precision those after the
        // point: 10 and 2 here, which the catalogue row gives as re_precision 10 and re_scale 2.
        AddColumn(orders, QStringLiteral("price"), QStringLiteral("DECIMAL"), QStringLiteral("10"))->DataType->SetPrecision(2);
        TBRNIndex* index = orders->AddIndex();
        index->SetNameTemplate(QStringLiteral("IX_orders_status"));
        index->Clustering = QStringLiteral("NONCLUSTERED");
        index->SortOption = QStringLiteral("ASC");
        index->AddColumn(orders->FindAttributeByName(QStringLiteral("status")))->SortOption = QStringLiteral("ASC");

        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        // The parent comes first and the child second, so the key travels from customers to
        // orders.
        rel->SetConnectionEnds(customers->ID, orders->ID);
        rel->RelType = 1;
        rel->SetName(QStringLiteral("FK_orders_customers"));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("FK_orders_customers"));
        // The foreign key has a selection of its own, apart from the flags of the two tables.
        rel->ForeignKeyConstraint->Selected = true;
        // This adds customer_id to orders behind the columns made above. The order is then
        // order_id, status, qty, price, customer_id, and the moves in the alter tests count on it.
        rel->MigrateParentKey();

        auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        sequence->SetName(QStringLiteral("order_numbers"));
        sequence->SchemaName = QStringLiteral("sales");
        sequence->IntegerType = QStringLiteral("bigint");
        sequence->Seed = 1000;
        sequence->Increment = 1;
        // The bounds are the full range of bigint, -2^63 to 2^63 - 1, and are kept as text, as the
        // catalogue row gives them too.
        sequence->Min = QStringLiteral("-9223372036854775808");
        sequence->Max = QStringLiteral("9223372036854775807");
        sequence->Cycle = QStringLiteral("NO CYCLE");
        // CACHE without a size matches the catalogue row, where is_cached is 1 and CACHE_SIZE is
        // null.
        sequence->CacheCode = QStringLiteral("CACHE");
        sequence->Selected = true;

        auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        view->SetName(QStringLiteral("open_orders"));
        view->SchemaName = QStringLiteral("sales");
        // The code is the query alone. The catalogue returns it behind a CREATE VIEW head, which
        // the reader has to take off.
        view->Code = QStringLiteral("SELECT order_id, status FROM sales.orders WHERE status = 'new'");
        view->Selected = true;
    }

    QString ScriptText() const
    {
        // The join puts line ends only between lines, so the last one is added by hand.
        QString text = rs->Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The header's time of creation differs from run to run. The blanks before it are captured
        // and put back, so the header's alignment is still compared.
        static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
        return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
    }

    // The alter script from the database (a copy of the model as built) to
    // the model as the change leaves it.
    QString AlterText(const std::function<void()>& change)
    {
        TBRNDataDictionary db;
        db.SetDBID(dd.GetDBID());
        // The copy must be taken before the change runs; afterwards both sides would be equal and
        // there would be nothing to alter.
        db.CopyFrom(dd);
        change();
        // One test can come through here several times with the same rs, so lines of an earlier
        // round are removed first.
        rs->Script.clear();
        // Without the header the alter scripts hold no product, project or date lines.
        rs->WriteHeader = false;
        rs->WriteRemarks = true;
        // The wanted model goes first and the state of the database second; swapped, the script
        // would undo the change. The result is tested with EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        const bool ok = rs->GenerateAlterScript(&dd, &db, nullptr, true);
        EXPECT_TRUE(ok) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        return ScriptText();
    }

    TSQLServerConnection connection;
    TDBRestructure* rs = nullptr;
    TBRNDataDictionary dd;
    // This pointer and the next lead into dd. After dd.Clear() they are stale until BuildShop sets
    // them again.
    TBRNEntity* customers = nullptr;
    TBRNEntity* orders = nullptr;
};

TEST_F(SQLServerRestructureTest, CreateScriptOfTheShop)
{
    // These three texts end up in the golden file, and the catalogue test must set the same ones.
    rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
    rs->HeaderProductVersion = QStringLiteral("1.0");
    rs->HeaderProjectName = QStringLiteral("Shop");
    EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rs->ErrorCount, 0);
    mssqlrs_ExpectGolden(QStringLiteral("shop_create.sql"), ScriptText());
}

// A connection whose catalogue is replayed.
class mssqlrs_ReplayConnection : public TSQLServerConnection {
public:
    // The rows are borrowed, so they must be declared before the connection and outlive it.
    explicit mssqlrs_ReplayConnection(testsupport::TReplayRows* rows) : Rows(rows) {}
    // Queries that the reader makes through this method are answered from the prepared rows, so no
    // server is reached.
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<testsupport::TReplayQuery>(this, Rows); }
    testsupport::TReplayRows* Rows;
};

TEST_F(SQLServerRestructureTest, CatalogueOfTheCreatedShopGivesTheSameScript)
{
    // The rows the server's catalogue holds after the create script ran.
    testsupport::TReplayRows rows;
    mssqlrs_ReplayConnection reader(&rows);
    reader.SetDBID(QStringLiteral("mssqlserver2022"));
    // The names are given with their schema, matching the re_schemaname and re_tablename values of
    // the rows below.
    reader.TablesToLoad = {QStringLiteral("sales.customers"), QStringLiteral("sales.orders")};
    const QVariant null;
    // Answers are filed under the text of their query. Where the reader's own method supplies that
    // text, a change to the query is followed here by itself.
    rows.Add(reader.SequencesQuery(),
             {"SEQUENCE_SCHEMA", "SEQUENCE_INTEGERTYPE", "name", "increment", "minimum_value", "maximum_value",
              "start_value", "is_cycling", "is_cached", "CACHE_SIZE"},
             {{"sales", "bigint", "order_numbers", "1", "-9223372036854775808", "9223372036854775807", "1000", "0", "1", null}});
    // The shop has no domains, but the reader still asks for them, so an empty answer is filed.
    rows.AddEmpty(reader.GetMetadataQuery(mqDomains));
    rows.Add(reader.GetMetadataQuery(mqTables), {"re_tablename", "re_schemaname", "re_comment"},
             {{"customers", "sales", null}, {"orders", "sales", null}});
    // Sizes come as the server stores them and have to be turned back into the model's: nvarchar
    // email has length 240 in bytes and 120 in characters, and the model says 120. For datetime2
    // the 7 of the model stands in the scale, not in the length 8 or the precision 27.
    rows.Add(reader.GetSchemaWideQuery(mqTableColumns),
             {"re_columnname", "re_datatype", "re_length", "re_precision", "re_scale", "re_defaultconname",
              "re_iscomputed", "re_defaultvalue", "re_notrequired", "re_comment", "re_seed", "re_increment",
              "re_autonumber", "re_columnoptions", "re_collation", "re_SchemaName", "re_tablename"},
             {
                 {"customer_id", "int", "4", "10", "0", null, "0", null, "0", null, "1", "1", "1", "", null, "sales", "customers"},
                 {"email", "nvarchar", "240", "120", null, null, "0", null, "0", null, null, null, "0", "", null, "sales", "customers"},
                 {"created_on", "datetime2", "8", "27", "7", "DF_customers_created_on", "0", "(getdate())", "1", null, null, null, "0", "", null, "sales", "customers"},
                 {"row_version", "timestamp", "8", "0", "0", null, "0", null, "0", null, null, null, "0", "", null, "sales", "customers"},
                 {"email_length", "int", "4", "10", "0", null, "1", null, "1", null, null, null, "0", "", null, "sales", "customers"},
                 {"order_id", "int", "4", "10", "0", null, "0", null, "0", null, null, null, "0", "", null, "sales", "orders"},
                 {"status", "varchar", "10", "10", null, "DF_orders_status", "0", "('new')", "1", null, null, null, "0", "", null, "sales", "orders"},
                 {"qty", "smallint", "2", "5", "0", null, "0", null, "1", null, null, null, "0", "", null, "sales", "orders"},
                 {"price", "decimal", "9", "10", "2", null, "0", null, "1", null, null, null, "0", "", null, "sales", "orders"},
                 {"customer_id", "int", "4", "10", "0", null, "0", null, "1", null, null, null, "0", "", null, "sales", "orders"},
             });
    // The column row only says that email_length is computed and of type int; its expression comes
    // from a query of its own.
    rows.Add(reader.ComputedColumnQuery(QStringLiteral("sales"), QStringLiteral("customers"), QStringLiteral("email_length")),
             {"definition"}, {{"(len([email]))"}});
    rows.Add(reader.GetSchemaWideQuery(mqTablePKCon),
             {"re_conname", "re_columnname", "re_pos", "re_schemaname", "re_tablename"},
             {{"PK_customers", "customer_id", "1", "sales", "customers"}, {"PK_orders", "order_id", "1", "sales", "orders"}});
    // This query is written out here, so a change to its text in the reader has to be repeated by
    // hand. It supplies the clustering that the key rows above lack.
    rows.Add(QStringLiteral("select S.name as schemaname, T.name as tablename, I.name as constraintname, I.type_desc "
                            "as clustering from sys.tables T join sys.indexes I on I.object_id = T.object_id join "
                            "sys.schemas S on S.schema_id = T.schema_id where I.is_primary_key = 1"),
             {"schemaname", "tablename", "constraintname", "clustering"},
             {{"sales", "customers", "PK_customers", "CLUSTERED"}, {"sales", "orders", "PK_orders", "CLUSTERED"}});
    rows.Add(reader.GetSchemaWideQuery(mqTableCheckCons), {"re_conname", "re_constraint", "re_schemaname", "re_tablename"},
             {{"CK_orders_qty", "([qty]>(0))", "sales", "orders"}});
    // Unique constraints and indexes share this layout; re_indextype is UNIQUE for the first and
    // empty for the second.
    const QStringList indexFields{"re_schemaname", "re_tablename", "re_indexname", "re_indexoptions", "re_columnname",
                                  "re_included_columnname", "re_clustering", "re_indextype", "re_sortoption"};
    rows.Add(reader.GetSchemaWideQuery(mqTableUniqueCons), indexFields,
             {{"sales", "customers", "UQ_customers_email", null, "email", "0", "NONCLUSTERED", "UNIQUE", "ASC"}});
    rows.Add(reader.GetSchemaWideQuery(mqTableIndexes), indexFields,
             {{"sales", "orders", "IX_orders_status", null, "status", "0", "NONCLUSTERED", "", "ASC"}});
    rows.AddEmpty(reader.GetSchemaWideQuery(mqTableTriggers));
    rows.AddEmpty(reader.GetMetadataQuery(mqProcedures));
    rows.Add(reader.GetMetadataQuery(mqViews), {"re_viewname", "re_schemaname", "re_body"},
             {{"open_orders", "sales", "CREATE VIEW [sales].[open_orders] AS\r\nSELECT order_id, status FROM sales.orders "
                                       "WHERE status = 'new'"}});
    rows.Add(reader.GetMetadataQuery(mqRelationships),
             {"re_childschema", "re_child", "re_childcolumn", "re_parentschema", "re_parent", "re_parentcolumn",
              "re_updaterule", "re_deleterule", "re_conname"},
             {{"sales", "orders", "customer_id", "sales", "customers", "customer_id", "NO_ACTION", "NO_ACTION",
               "FK_orders_customers"}});

    // A fresh dictionary takes the result, so nothing from the fixture's own model can make the
    // scripts agree.
    TBRNDataDictionary database;
    database.SetDBID(QStringLiteral("mssqlserver2022"));
    ASSERT_TRUE(reader.ReverseEngineer(&database, QString()));
    // Each prepared answer must have been asked for; a query the reader no longer sends shows up
    // here.
    EXPECT_TRUE(rows.Unused().isEmpty()) << rows.Unused().join(QLatin1Char('\n')).toStdString();

    // Objects read from a catalogue are selected by hand in three rounds, with the list emptied
    // between them: tables, then sequences and views, then foreign keys.
    QList<TBRNNamedObject*> objects;
    database.GetEntities(objects);
    for (TBRNNamedObject* object : objects)
        object->Selected = true;
    objects.clear();
    database.GetObjectsOfKind(okSequence, objects);
    database.GetObjectsOfKind(okView, objects);
    for (TBRNNamedObject* object : objects)
        object->Selected = true;
    objects.clear();
    database.GetRelationships(objects);
    // As in BuildShop, the flag that counts for a relationship is the one on its foreign key
    // constraint.
    for (TBRNNamedObject* object : objects)
        static_cast<TBRNRelationship*>(object)->ForeignKeyConstraint->Selected = true;
    rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
    rs->HeaderProductVersion = QStringLiteral("1.0");
    rs->HeaderProjectName = QStringLiteral("Shop");
    EXPECT_TRUE(rs->GenerateCreateScript(&database, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    // The file is read directly and not through mssqlrs_ExpectGolden, so an update run cannot
    // overwrite the golden script with the one made from the catalogue.
    EXPECT_EQ(ScriptText(), QString::fromUtf8(testsupport::readBytes(
                                testsupport::sourceDir() + QStringLiteral("/tests/drivers/mssql/golden/shop_create.sql"))));
}

TEST_F(SQLServerRestructureTest, AlterScriptsOfEachChange)
{
    const struct {
        const char* file;
        std::function<void(SQLServerRestructureTest*)> change;
        // True where the table must be built anew under a _TMP name and filled from the old one,
        // false where ALTER statements are enough.
        bool recreated;
    } cases[] = {
        {"alter_moved_column.sql",
         [](SQLServerRestructureTest* t) {
             TBRNAttribute* qty = t->orders->FindAttributeByName(QStringLiteral("qty"));
             // This takes qty from index 2 to 1, before status. SQL Server cannot reorder the
             // columns of an existing table, so the table is rebuilt.
             t->orders->Attributes.Move(t->orders->Attributes.IndexOf(qty), 1);
         },
         true},
        {"alter_inserted_column.sql",
         [](SQLServerRestructureTest* t) {
             // The column is added at the end and then moved to index 1. The last case adds the
             // same column without the move and needs no rebuild.
             TBRNAttribute* note = t->AddColumn(t->orders, QStringLiteral("note"), QStringLiteral("NVARCHAR"), QStringLiteral("200"));
             t->orders->Attributes.Move(t->orders->Attributes.IndexOf(note), 1);
         },
         true},
        {"alter_identity_gained.sql",
         [](SQLServerRestructureTest* t) {
             // ALTER COLUMN can neither give a column the identity property nor take it away, so
             // this case and the next both rebuild.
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
             // Three changes on two columns in one script: smallint to int, length 10 to 20, and
             // the default from 'new' to 'open'.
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
        // The case before has changed the model, so each round starts from an empty one. The id is
        // set before BuildShop, as in SetUp.
        dd.Clear();
        dd.SetDBID(QStringLiteral("mssqlserver2022"));
        BuildShop();
        // The lambdas in the table capture nothing and get the fixture as an argument. They run
        // inside AlterText, after the copy is taken.
        const QString text = AlterText([&] { c.change(this); });
        // This check also works in an update run, when the golden comparison is skipped.
        EXPECT_EQ(text.contains(QStringLiteral("_TMP")), c.recreated) << text.toStdString();
        mssqlrs_ExpectGolden(QString::fromLatin1(c.file), text);
    }
}

TEST_F(SQLServerRestructureTest, RenamesKeepQuotesInsideTheirLiterals)
{
    const QString text = AlterText([&] {
        orders->SetName(QStringLiteral("it's"));
        orders->FindAttributeByName(QStringLiteral("price"))->SetName(QStringLiteral("o'price"));
    });
    // The names stand inside N'...' literals, so the quote in it's is doubled. The new name has no
    // brackets because sp_rename would make them part of the name.
    EXPECT_TRUE(text.contains(QStringLiteral("EXEC sp_rename N'[sales].[orders]', N'it''s';"))) << text.toStdString();
    // The table is renamed first, so the column's path already uses the new table name, with its
    // quote doubled, and still the old column name.
    EXPECT_TRUE(text.contains(QStringLiteral("EXEC sp_rename N'[sales].[it''s].[price]', N'o''price', 'COLUMN';")))
        << text.toStdString();
    // A re-created table takes its name back from the copy the same way.
    customers->SetName(QStringLiteral("cust'omers"));
    // The new name was set before this call, so the copy has it too and only the lost identity
    // differs. That forces the rebuild whose final rename is checked.
    const QString copied = AlterText(
        [&] { customers->FindAttributeByName(QStringLiteral("customer_id"))->DataType->SetAutoNumber(false); });
    EXPECT_TRUE(copied.contains(QStringLiteral("EXEC sp_rename N'[sales].[cust''omers_TMP]', N'cust''omers';")))
        << copied.toStdString();
}

TEST_F(SQLServerRestructureTest, CopyLeavesOutColumnsTheServerFills)
{
    // The two methods under test are called through the SQL Server class, while rs is declared
    // with the base type.
    auto* restructure = dynamic_cast<TSQLServerRestructure*>(rs);
    ASSERT_NE(restructure, nullptr);
    // SQL Server accepts no explicit values for a timestamp or computed column, so a copy that
    // listed them would fail.
    EXPECT_FALSE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("row_version"))));
    EXPECT_FALSE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("email_length"))));
    EXPECT_TRUE(restructure->CopiesColumnData(customers->FindAttributeByName(QStringLiteral("email"))));
    // Identity values are copied only when every identity column was there before.
    TBRNDataDictionary db;
    db.SetDBID(dd.GetDBID());
    // The copy keeps the state before the identity changes below and serves as the old side.
    db.CopyFrom(dd);
    auto* oldCustomers = dynamic_cast<TBRNEntity*>(db.FindCounterpart(customers));
    auto* oldOrders = dynamic_cast<TBRNEntity*>(db.FindCounterpart(orders));
    // customer_id is an identity column on both sides, so its values can be carried over.
    EXPECT_TRUE(restructure->WrapDataCopy(customers, oldCustomers));
    orders->FindAttributeByName(QStringLiteral("order_id"))->DataType->SetAutoNumber(true);
    // order_id was not an identity column before, but the column existed, and that is enough for
    // its values to be copied.
    EXPECT_TRUE(restructure->WrapDataCopy(orders, oldOrders));
    TBRNAttribute* extra = AddColumn(orders, QStringLiteral("n"), QStringLiteral("INT"));
    extra->DataType->SetAutoNumber(true);
    // The old table has order_id but no column n, and one identity column without old values is
    // enough to turn the answer to false.
    EXPECT_FALSE(restructure->WrapDataCopy(orders, oldOrders));
}
