// The create script of the Oracle targets for a small shop model, compared
// with a reviewed script, split into its statements, and generated again from
// the catalogue rows that running it leaves.
#include "drivers/oracle/OracleConnection.h"
#include "drivers/oracle/OracleRestructure.h"
#include "dbms/DBRestructure.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/ObjectKinds.h"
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
#include "support/ReplayQuery.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Generates the create script of a small shop model for the oracle11 and oracle12 targets and
// checks it from two sides. BuildShop fills a dictionary, CreateScript turns it into text, and the
// text is compared with a golden file and split into statements. The second test starts from
// catalogue rows: this connection hands out queries that replay them, ReverseEngineer builds a
// dictionary from the answers, and the same golden file has to come out. Model and rows must
// therefore describe the same shop. The last test asks the restructure object which column changes
// need a table copy.
class orascript_Connection : public TOracleConnection {
public:
    explicit orascript_Connection(testsupport::TReplayRows* rows) : Rows(rows) {}
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<testsupport::TReplayQuery>(this, Rows); }
    // Not owned: the test keeps the rows and must declare them before the connection, so that they
    // outlive it.
    testsupport::TReplayRows* Rows;
};

// Fills in the placeholders of the per-table column query, so that rows can be stored under the
// text the reader will ask with for that table.
QString orascript_ForTable(const QString& text, const QString& schema, const QString& table)
{
    QString result = text;
    // The longer placeholder has to go first because it begins with %s. In the other order,
    // CUSTOMERS would turn %schemaobject into CUSTOMERSchemaobject and the schema would never be
    // filled in.
    result.replace(QStringLiteral("%schemaobject"), schema);
    result.replace(QStringLiteral("%s"), table);
    return result;
}

} // namespace

// Registers the model classes before each test, since the dictionaries create their objects by
// class, and holds the builders that the tests share.
class OracleScriptTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    // The application folder is set outside the fixture object, so it is emptied again to keep it
    // from reaching later tests.
    void TearDown() override { SetAppFolder(QString()); }

    static TBRNEntity* AddTable(TBRNDataDictionary& dd, const QString& name)
    {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        table->SchemaName = QStringLiteral("SHOP");
        table->Selected = true;
        // These options must match the option rows of the catalogue test: tablespace USERS,
        // logging YES, cache N and dependencies DISABLED.
        table->TableOptions = QStringLiteral("TABLESPACE USERS\r\nLOGGING\r\nNOCACHE\r\nNOROWDEPENDENCIES\r\n");
        return table;
    }
    static TBRNAttribute* AddColumn(TBRNEntity* table, const QString& name, const QString& type, const QString& length,
                                    bool notNull)
    {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        // The defaults of the type are applied before the length, so the caller's length is
        // written last and stays.
        column->DataType->ApplyDefinitionDefaults();
        column->DataType->SetLength(length);
        column->SetNotNull(notNull);
        return column;
    }

    // The shop as the catalogue gives it back.
    static void BuildShop(TBRNDataDictionary& dd)
    {
        // CUSTOMERS is built first because the relationship below takes it as the parent of
        // ORDERS.
        TBRNEntity* customers = AddTable(dd, QStringLiteral("CUSTOMERS"));
        customers->Comment = QStringLiteral("People who order");
        TBRNAttribute* id = AddColumn(customers, QStringLiteral("CUSTOMER_ID"), QStringLiteral("NUMBER"), QStringLiteral("10"), true);
        id->SetPrimaryKey(true);
        customers->PrimaryKey->SetNameTemplate(QStringLiteral("PK_CUSTOMERS"));
        AddColumn(customers, QStringLiteral("EMAIL"), QStringLiteral("VARCHAR2"), QStringLiteral("120"), true)->Comment =
            QStringLiteral("Where the bills go");
        TBRNConstraint* unique = customers->AddTableConstraint(ctUnique, clTable);
        unique->SetNameTemplate(QStringLiteral("UQ_CUSTOMERS_EMAIL"));
        // The constraint refers to the column object, so EMAIL must have been added before it is
        // looked up here. The index on STATUS below depends on the same order.
        unique->GetAttributeIDs().AddAttribute(customers->FindAttributeByName(QStringLiteral("EMAIL")));

        TBRNEntity* orders = AddTable(dd, QStringLiteral("ORDERS"));
        TBRNAttribute* orderId = AddColumn(orders, QStringLiteral("ORDER_ID"), QStringLiteral("NUMBER"), QStringLiteral("10"), true);
        orderId->SetPrimaryKey(true);
        orders->PrimaryKey->SetNameTemplate(QStringLiteral("PK_ORDERS"));
        // The default is SQL text, so the quotes around new are part of the value.
        AddColumn(orders, QStringLiteral("STATUS"), QStringLiteral("VARCHAR2"), QStringLiteral("10"), false)
            ->SetDefaultValue(QStringLiteral("'new'"));
        // For a NUMBER the length holds the total digits and the precision holds the decimals.
        // Here 10 and 2 correspond to re_precision 10 and re_scale 2 in the catalogue rows.
        AddColumn(orders, QStringLiteral("PRICE"), QStringLiteral("NUMBER"), QStringLiteral("10"), false)->DataType->SetPrecision(2);
        AddColumn(orders, QStringLiteral("PLACED_AT"), QStringLiteral("TIMESTAMP"), QStringLiteral("6"), false);
        TBRNConstraint* check = orders->AddTableConstraint(ctCheck, clTable);
        check->SetNameTemplate(QStringLiteral("CK_ORDERS_PRICE"));
        check->Value = QStringLiteral("PRICE >= 0");
        TBRNIndex* index = orders->AddIndex();
        index->SetNameTemplate(QStringLiteral("IX_ORDERS_STATUS"));
        index->AddColumn(orders->FindAttributeByName(QStringLiteral("STATUS")))->SortOption = QStringLiteral("DESC");

        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
        // The parent comes first, then the child: ORDERS refers to CUSTOMERS.
        rel->SetConnectionEnds(customers->ID, orders->ID);
        rel->RelType = 1;
        rel->SetName(QStringLiteral("FK_ORDERS_CUSTOMERS"));
        rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("FK_ORDERS_CUSTOMERS"));
        // The foreign key has a selection flag of its own, apart from those of the two tables. The
        // catalogue test sets the same flag after reading.
        rel->ForeignKeyConstraint->Selected = true;
        // Has to agree with the CASCADE rule in the catalogue row for this key, because both
        // scripts are compared with one file.
        rel->DeleteRule = 2;
        // Gives ORDERS its CUSTOMER_ID column, which is not added by hand above. It runs after the
        // table's own columns are in place, so the new one comes fifth, as in the catalogue rows.
        rel->MigrateParentKey();

        auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
        sequence->SetName(QStringLiteral("ORDER_NUMBERS"));
        sequence->SchemaName = QStringLiteral("SHOP");
        // Corresponds to LAST_NUMBER in the catalogue row, which is 1000, and not to MIN_VALUE,
        // which is 1.
        sequence->Seed = 1000;
        sequence->Increment = 1;
        sequence->Min = QStringLiteral("1");
        // The limits are kept as text; 9999999999 would not fit a 32-bit integer.
        sequence->Max = QStringLiteral("9999999999");
        sequence->Cycle = QStringLiteral("nocycle");
        sequence->Order = QStringLiteral("noorder");
        sequence->Cache = QStringLiteral("20");
        sequence->CacheCode = QStringLiteral("CACHE");
        sequence->Selected = true;

        auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
        // The code below carries %viewname% where the name belongs, so the name is stored only
        // here.
        view->SetName(QStringLiteral("OPEN_ORDERS"));
        view->SchemaName = QStringLiteral("SHOP");
        // The whole statement, as the catalogue reading gives it.
        view->Code = QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n"
                                    "SELECT ORDER_ID, STATUS FROM SHOP.ORDERS WHERE STATUS = 'new'");
        view->Selected = true;
    }

    // Generates the script of the dictionary through the connection's restructure object and
    // returns it in a form that is the same on each run. Failures are reported with EXPECT, so the
    // text still comes back and the caller's comparison shows what differs.
    static QString CreateScript(TDBConnection& connection, TBRNDataDictionary& dd)
    {
        TDBRestructure* rs = connection.Restructure.get();
        // The restructure object lives as long as its connection, so lines from an earlier run are
        // removed first.
        rs->Script.clear();
        // Fixed names and version keep the script header equal to the one in the golden files.
        rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
        rs->HeaderProductVersion = QStringLiteral("1.0");
        rs->HeaderProjectName = QStringLiteral("Shop");
        EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rs->ErrorCount, 0) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        // The generator leaves a list of lines. Joining them sets CRLF between the lines, and the
        // last line gets its own here.
        QString text = rs->Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // The creation time changes with each run, so its digits are replaced by a fixed pattern.
        // The blanks after the colon are captured and put back through \1, which keeps the
        // header's alignment under test.
        static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
        return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
    }
};

TEST_F(OracleScriptTest, CreateScriptIsTheReviewedOneAndSplitsIntoItsStatements)
{
    for (const char* id : {"oracle11", "oracle12"}) {
        SCOPED_TRACE(id);
        // Each target gets a fresh dictionary and connection, and both are told the same database
        // id before anything is built or generated.
        TBRNDataDictionary dd;
        dd.SetDBID(QString::fromLatin1(id));
        BuildShop(dd);
        TOracleConnection connection;
        connection.SetDBID(QString::fromLatin1(id));
        const QString script = CreateScript(connection, dd);
        const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/oracle/golden/shop_create_%1.sql").arg(QString::fromLatin1(id));
        // With this variable set, the file is rewritten from the current output before it is read,
        // so the comparison below then passes by itself. The new file has to be checked by eye.
        if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
            testsupport::writeBytes(path, script.toUtf8());
        EXPECT_EQ(script, QString::fromUtf8(testsupport::readBytes(path)));

        TOracleScript splitter(&connection);
        // The splitter works on a list of lines, so the text is cut at the same CRLF that
        // CreateScript joined it with.
        splitter.Script = script.split(QStringLiteral("\r\n"));
        splitter.RemoveComments();
        splitter.ParseStatements();
        QStringList heads;
        for (const auto& statement : splitter.Statements)
            heads.append(statement->SQL.section(QLatin1Char(' '), 0, 1).section(QLatin1Char('\r'), 0, 0));
        // The sequence comes before the tables and the view after them, since it selects from
        // ORDERS. There are two COMMENT ON statements because only CUSTOMERS and its EMAIL column
        // have comments. The single CREATE INDEX is the one on STATUS.
        EXPECT_EQ(heads, (QStringList{QStringLiteral("CREATE SEQUENCE"), QStringLiteral("CREATE TABLE"),
                                      QStringLiteral("ALTER TABLE"), QStringLiteral("COMMENT ON"), QStringLiteral("COMMENT ON"),
                                      QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE INDEX"),
                                      QStringLiteral("ALTER TABLE"), QStringLiteral("ALTER TABLE"),
                                      QStringLiteral("CREATE OR")}))
            << heads.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(OracleScriptTest, CatalogueOfTheCreatedShopGivesTheSameScript)
{
    for (const char* id : {"oracle11", "oracle12"}) {
        SCOPED_TRACE(id);
        // The rows the dictionary views hold after the create script ran.
        testsupport::TReplayRows rows;
        orascript_Connection reader(&rows);
        // The id is set before the query texts are fetched below, so the rows are stored under the
        // texts for this target.
        reader.SetDBID(QString::fromLatin1(id));
        // Only these two tables are wanted, each named with its schema. Rows of the schema OTHER
        // below must therefore leave no trace in the result.
        reader.TablesToLoad = {QStringLiteral("SHOP.CUSTOMERS"), QStringLiteral("SHOP.ORDERS")};
        // An invalid QVariant plays the part of a database NULL.
        const QVariant null;
        // Answers are stored under the query text, which is taken from the reader itself. A
        // reworded query still finds its rows as long as the field names stay the same.
        rows.Add(reader.SequencesQuery(),
                 {"SEQUENCE_OWNER", "SEQUENCE_NAME", "MIN_VALUE", "MAX_VALUE", "INCREMENT_BY", "CYCLE_FLAG", "ORDER_FLAG",
                  "CACHE_SIZE", "LAST_NUMBER"},
                 {{"SHOP", "ORDER_NUMBERS", "1", "9999999999", "1", "N", "N", "20", "1000"}});
        // A second ORDERS under OTHER checks that tables are told apart by schema as well as by
        // name.
        rows.Add(reader.GetMetadataQuery(1), {"re_schemaname", "re_tablename", "re_comment"},
                 {{"SHOP", "CUSTOMERS", "People who order"}, {"SHOP", "ORDERS", null}, {"OTHER", "ORDERS", null}});
        const QStringList columnFields{"re_columnname", "re_datatype", "re_length", "re_char_length", "re_precision",
                                       "re_scale", "re_notrequired", "re_pos", "re_defaultvalue", "re_characterset",
                                       "re_comment"};
        // CUSTOMER_ID reports length 22 and precision 10. The reader has to take the precision for
        // a NUMBER, as the model column has length 10.
        rows.Add(orascript_ForTable(reader.GetMetadataQuery(2), QStringLiteral("SHOP"), QStringLiteral("CUSTOMERS")),
                 columnFields,
                 {{"CUSTOMER_ID", "NUMBER", "22", "0", "10", "0", "N", "1", null, null, null},
                  {"EMAIL", "VARCHAR2", "120", "120", null, null, "N", "2", null, null, "Where the bills go"}});
        // PLACED_AT arrives as TIMESTAMP(6) with length 11 and scale 6, and has to equal the
        // model's TIMESTAMP with length 6. STATUS keeps the quotes in its default.
        rows.Add(orascript_ForTable(reader.GetMetadataQuery(2), QStringLiteral("SHOP"), QStringLiteral("ORDERS")),
                 columnFields,
                 {{"ORDER_ID", "NUMBER", "22", "0", "10", "0", "N", "1", null, null, null},
                  {"STATUS", "VARCHAR2", "10", "10", null, null, "Y", "2", "'new'", null, null},
                  {"PRICE", "NUMBER", "22", "0", "10", "2", "Y", "3", null, null, null},
                  {"PLACED_AT", "TIMESTAMP(6)", "11", "0", null, "6", "Y", "4", null, null, null},
                  {"CUSTOMER_ID", "NUMBER", "22", "0", "10", "0", "Y", "5", null, null, null}});
        // PK_ORDERS appears twice, first for OTHER. Matching by table name alone would mix that
        // row into the key of SHOP.ORDERS.
        rows.Add(reader.PrimaryKeysQuery(), {"re_conname", "re_columnname", "re_tablename", "re_pos", "re_schemaname"},
                 {{"PK_CUSTOMERS", "CUSTOMER_ID", "CUSTOMERS", "1", "SHOP"}, {"PK_ORDERS", "ORDER_ID", "ORDERS", "1", "OTHER"},
                  {"PK_ORDERS", "ORDER_ID", "ORDERS", "1", "SHOP"}});
        // The IS NOT NULL rows repeat what the N in re_notrequired already says, so they must not
        // turn into check constraints. Only CK_ORDERS_PRICE is one in the model.
        rows.Add(reader.CheckConstraintsQuery(), {"re_conname", "re_constraint", "re_tablename", "re_schemaname"},
                 {{"SYS_C0010", "\"CUSTOMER_ID\" IS NOT NULL", "CUSTOMERS", "SHOP"},
                  {"SYS_C0011", "\"EMAIL\" IS NOT NULL", "CUSTOMERS", "SHOP"},
                  {"SYS_C0012", "\"ORDER_ID\" IS NOT NULL", "ORDERS", "SHOP"},
                  {"CK_ORDERS_PRICE", "PRICE >= 0", "ORDERS", "SHOP"}});
        rows.Add(reader.UniqueConstraintsQuery(), {"re_conname", "re_columnname", "re_pos", "re_tablename", "re_schemaname"},
                 {{"UQ_CUSTOMERS_EMAIL", "EMAIL", "1", "CUSTOMERS", "SHOP"}});
        // The descending index names a system column, SYS_NC00006$, and the real column stands in
        // the expression, so "STATUS" has to be taken from there. The three unique indexes share
        // their names with the keys and the unique constraint and must not give CREATE INDEX
        // statements.
        rows.Add(reader.IndexesQuery(),
                 {"re_indexname", "re_schemaname", "re_columnname", "re_sortoption", "re_indextype", "re_tablename",
                  "re_expression"},
                 {{"IX_ORDERS_STATUS", "SHOP", "SYS_NC00006$", "DESC", "NONUNIQUE", "ORDERS", "\"STATUS\""},
                  {"PK_CUSTOMERS", "SHOP", "CUSTOMER_ID", "ASC", "UNIQUE", "CUSTOMERS", null},
                  {"PK_ORDERS", "SHOP", "ORDER_ID", "ASC", "UNIQUE", "ORDERS", null},
                  {"UQ_CUSTOMERS_EMAIL", "SHOP", "EMAIL", "ASC", "UNIQUE", "CUSTOMERS", null}});
        // The shop has no triggers, but the reader's query still needs an answer, here one without
        // rows.
        rows.AddEmpty(reader.TriggersQuery());
        const QStringList optionFields{"TABLE_NAME", "OWNER", "CLUSTER_NAME", "PCT_FREE", "INITIAL_EXTENT",
                                       "TABLESPACE_NAME", "LOGGING", "CACHE", "MONITORING", "DEPENDENCIES"};
        // The cache flag comes padded with blanks and still has to be read as N to give NOCACHE.
        rows.Add(reader.TableOptionsQuery(), optionFields,
                 {{"CUSTOMERS", "SHOP", null, null, null, "USERS", "YES", "    N", "NO", "DISABLED"},
                  {"ORDERS", "SHOP", null, null, null, "USERS", "YES", "    N", "NO", "DISABLED"}});
        rows.AddEmpty(reader.GetMetadataQuery(9));
        rows.AddEmpty(reader.GetMetadataQuery(10));
        // The body holds only the SELECT, so the CREATE OR REPLACE VIEW head has to be added while
        // reading for the view to match the model's code.
        rows.Add(reader.GetMetadataQuery(8), {"re_viewname", "re_body", "RE_SCHEMANAME"},
                 {{"OPEN_ORDERS", "SELECT ORDER_ID, STATUS FROM SHOP.ORDERS WHERE STATUS = 'new'", "SHOP"}});
        rows.Add(reader.GetMetadataQuery(13),
                 {"re_parentschema", "re_parent", "re_parentcolumn", "re_childschema", "re_child", "re_childcolumn",
                  "re_pos", "re_deleterule", "re_conname", "re_parentconname", "re_deferrable"},
                 {{"SHOP", "CUSTOMERS", "CUSTOMER_ID", "SHOP", "ORDERS", "CUSTOMER_ID", "1", "CASCADE",
                   "FK_ORDERS_CUSTOMERS", "PK_CUSTOMERS", "NOT DEFERRABLE"}});

        TBRNDataDictionary database;
        database.SetDBID(QString::fromLatin1(id));
        // Nothing below makes sense without the dictionary, so a failed reading stops the test.
        ASSERT_TRUE(reader.ReverseEngineer(&database, QString()));
        // An answer left over means that the reader skipped a part of the catalogue.
        EXPECT_TRUE(rows.Unused().isEmpty()) << rows.Unused().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(reader.ErrorCount, 0) << reader.Messages.join(QLatin1Char('\n')).toStdString();

        QList<TBRNNamedObject*> objects;
        database.GetEntities(objects);
        database.GetObjectsOfKind(okSequence, objects);
        database.GetObjectsOfKind(okView, objects);
        // Sets the flag that BuildShop sets on its tables, sequence and view, so that the
        // generator treats both models alike.
        for (TBRNNamedObject* object : objects)
            object->Selected = true;
        // The list still holds tables, the sequence and the view. It must be emptied first,
        // because the loop below casts each entry to a relationship.
        objects.clear();
        database.GetRelationships(objects);
        for (TBRNNamedObject* object : objects)
            static_cast<TBRNRelationship*>(object)->ForeignKeyConstraint->Selected = true;
        // Writing uses a plain connection, so the script depends only on the dictionary and not on
        // the replayed rows.
        TOracleConnection writer;
        writer.SetDBID(QString::fromLatin1(id));
        EXPECT_EQ(CreateScript(writer, database),
                  QString::fromUtf8(testsupport::readBytes(testsupport::sourceDir()
                                                           + QStringLiteral("/tests/drivers/oracle/golden/shop_create_%1.sql")
                                                                 .arg(QString::fromLatin1(id)))));
    }
}

TEST_F(OracleScriptTest, TablesAreCopiedOnlyWhenABinaryColumnChangesItsType)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("oracle12"));
    BuildShop(dd);
    TOracleConnection connection;
    connection.SetDBID(QStringLiteral("oracle12"));
    // RecreateTableNeeded and DropNotNullConstraint are called on the Oracle class, so the base
    // pointer is cast and checked before use.
    auto* rs = dynamic_cast<TOracleRestructure*>(connection.Restructure.get());
    ASSERT_NE(rs, nullptr);
    // Finds ORDERS in the given dictionary, or gives null if it is absent. Both dictionaries are
    // searched this way because each has its own table object.
    auto tableOf = [](const TBRNDataDictionary& d) -> TBRNEntity* {
        QList<TBRNNamedObject*> list;
        d.GetEntities(list);
        for (TBRNNamedObject* object : list)
            if (object->Name == QLatin1String("ORDERS"))
                return static_cast<TBRNEntity*>(object);
        return nullptr;
    };
    TBRNEntity* orders = tableOf(dd);
    ASSERT_NE(orders, nullptr);
    // PHOTO is added before the copy, so both versions have the column and only its type differs
    // later.
    AddColumn(orders, QStringLiteral("PHOTO"), QStringLiteral("RAW"), QStringLiteral("100"), false);
    TBRNDataDictionary changed;
    changed.SetDBID(QStringLiteral("oracle12"));
    // The copy plays the new version. Changing its columns leaves the old types in the first
    // dictionary to compare with.
    changed.CopyFrom(dd);
    TBRNEntity* newOrders = tableOf(changed);
    ASSERT_NE(newOrders, nullptr);
    // A string column changing its type is altered in place.
    newOrders->FindAttributeByName(QStringLiteral("STATUS"))->DataType->SetDataType(QStringLiteral("NVARCHAR2"));
    EXPECT_FALSE(rs->RecreateTableNeeded(newOrders, orders));
    // The STATUS change stays in place, so the step from RAW to BLOB alone turns the answer to
    // true.
    newOrders->FindAttributeByName(QStringLiteral("PHOTO"))->DataType->SetDataType(QStringLiteral("BLOB"));
    EXPECT_TRUE(rs->RecreateTableNeeded(newOrders, orders));
    // An unnamed NOT NULL constraint needs no statement.
    TBRNConstraint* notNull = orders->FindAttributeByName(QStringLiteral("ORDER_ID"))->NotNullCon();
    // ORDER_ID was added as NOT NULL, so there is a constraint to pass. With its name emptied the
    // call still has to report success.
    notNull->SetNameTemplate(QString());
    EXPECT_TRUE(rs->DropNotNullConstraint(notNull));
}
