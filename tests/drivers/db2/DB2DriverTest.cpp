// The DB2 driver: its connection on a system without the DB2 client, its
// catalogue texts byte for byte, its rule and order codes, its type file,
// the shared loaders over replayed catalogue rows, and the create script of
// a small model generated again from the catalogue it leaves.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/db2/DB2Connection.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/ReplayQuery.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Keeps the driver's own catalogue texts, code translation and loading, and replaces only the
// creation of queries, so a reload runs the driver's code without a server. Rows is borrowed, not
// owned: the row store must outlive the connection, which is why the test declares it first.
class db2drv_Connection : public TDB2Connection {
public:
    explicit db2drv_Connection(testsupport::TReplayRows* rows) : Rows(rows) {}
    // Each call makes a new query over the same row store, so what one query has used up or left
    // over shows in the shared Rows.
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<testsupport::TReplayQuery>(this, Rows); }
    testsupport::TReplayRows* Rows;
};

// Makes the text of a per-table query as the loader will send it, because replayed rows are found
// by their SQL text. %schemaobject has to go before %s, which is its beginning: the other way
// round, table ORDERS would turn "%schemaobject" into "ORDERSchemaobject". The doubled percent
// sign comes last, so that it cannot form a new placeholder while names are still being filled in.
QString db2drv_ForTable(const QString& text, const QString& schema, const QString& table)
{
    QString result = text;
    result.replace(QStringLiteral("%schemaobject"), schema);
    result.replace(QStringLiteral("%s"), table);
    result.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return result;
}

// Returns the stored text that the caller compares with. When the environment variable is set, the
// file is first overwritten with the actual text, so the comparison then compares the text with
// itself; a run in that mode proves nothing about the golden texts and its changed files have to
// be read by a person.
QString db2drv_Golden(const QString& name, const QString& actual)
{
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/db2/golden/") + name;
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        testsupport::writeBytes(path, actual.toUtf8());
    return QString::fromUtf8(testsupport::readBytes(path));
}

// Compares names exactly, including case, and gives the first match or null. The cast is unchecked
// and relies on GetEntities listing entities only.
TBRNEntity* db2drv_Table(const TBRNDataDictionary& dd, const QString& name)
{
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* object : list)
        if (object->Name == name)
            return static_cast<TBRNEntity*>(object);
    return nullptr;
}

} // namespace

// Each test starts with the application folder set to the source tree and the model classes
// registered, and leaves an empty folder setting behind, so that the path does not reach other
// tests in the same process.
class DB2DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    void TearDown() override { SetAppFolder(QString()); }
};

// Goes through the factory by name, as the program would, and then expects Connect to fail. The
// test therefore presumes a machine without the DB2 client: a successful connection counts as a
// failure.
TEST_F(DB2DriverTest, FactoryConnectionStringAndConnectWithoutClient)
{
    RegisterDB2Driver();
    std::unique_ptr<TDBConnection> made = CreateDBConnection(QStringLiteral("db2"));
    auto* connection = dynamic_cast<TDB2Connection*>(made.get());
    // Stops the test here, since the following lines dereference the pointer; the cast gives null
    // both for an empty result and for a connection of another class.
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(dynamic_cast<TDB2Query*>(connection->DefaultQuery.get()), nullptr);
    EXPECT_NE(connection->Restructure, nullptr);
    EXPECT_NE(connection->CreateScript(), nullptr);
    connection->ConnectionParameters.SetValue(QStringLiteral("Databasename"), QStringLiteral("SAMPLE"));
    connection->ConnectionParameters.SetValue(QStringLiteral("UserName"), QStringLiteral("db2inst1"));
    connection->ConnectionParameters.SetValue(QStringLiteral("PassWord"), QStringLiteral("s3cret"));
    EXPECT_EQ(connection->GetConnectionString(),
              QStringLiteral("Provider=IBM OLE DB provider for DB2;Data Source=SAMPLE;Password=s3cret;User ID=db2inst1;"
                             "Persist Security Info=False"));
    // The display text holds the database name alone, whereas the connection string above carries
    // the password in clear and is not for showing.
    EXPECT_EQ(connection->GetConnectionDisplayText(), QStringLiteral("SAMPLE"));
    try {
        connection->Connect();
        ADD_FAILURE() << "connected without a client";
    } catch (const EDBError& e) {
        // The error has to give the reason and the quoted database name, but must not repeat the
        // password, although the connection string used for the attempt contains it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("this system has no DB2 client"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"SAMPLE\""))) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(connection->IsConnected());
}

TEST_F(DB2DriverTest, RuleAndOrderCodes)
{
    TDB2Connection connection;
    // DB2 stores a rule as one letter: R restrict, C cascade, N set null, A no action. No action,
    // an empty text and an unknown letter all come out as 0, so a caller cannot tell them apart by
    // the result.
    const struct {
        const char* code;
        int rule;
    } rules[] = {{"R", 1}, {"r", 1}, {"C", 2}, {"N", 3}, {"A", 0}, {"", 0}, {"X", 0}};
    for (const auto& r : rules)
        EXPECT_EQ(connection.ReferentialRuleFromText(QString::fromLatin1(r.code)), r.rule) << r.code;
    // Unlike the rule code R, the order codes are case-sensitive: "a" gives nothing. "I" marks a
    // column that is only included in the index and has no order, so it gives an empty text too.
    EXPECT_EQ(connection.NormalizeCatalogName(QStringLiteral("A")), QStringLiteral("ASC"));
    EXPECT_EQ(connection.NormalizeCatalogName(QStringLiteral("D")), QStringLiteral("DESC"));
    EXPECT_EQ(connection.NormalizeCatalogName(QStringLiteral("I")), QString());
    EXPECT_EQ(connection.NormalizeCatalogName(QStringLiteral("a")), QString());
}

TEST_F(DB2DriverTest, CatalogueTextsMatchByteForByte)
{
    QString actual;
    // Runs once without a schema and once with a name holding a quote and a percent sign, the two
    // characters that matter in an SQL literal and in a text with % placeholders.
    for (const QString schema : {QString(), QStringLiteral("AD'%x")}) {
        TDB2Connection connection;
        connection.SetDBID(QStringLiteral("db2v11"));
        connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), schema);
        // The order of the arg calls matters, since each one scans the text filled in so far. The
        // "%x" of the schema is no place marker because no digit follows, and the query text goes
        // in last, so its own percent signs are not scanned again.
        for (int kind = 0; kind < 14; ++kind)
            actual += QStringLiteral("### schema=%1 kind=%2\n%3\n").arg(schema).arg(kind).arg(connection.GetMetadataQuery(kind));
    }
    // Splitting at the headings reports a difference for the one text concerned instead of for the
    // whole file. Two schemas with 14 kinds give 28 pieces; the sizes are asserted first so that
    // at(i) stays in range for both lists.
    const QStringList want = db2drv_Golden(QStringLiteral("catalogue_texts.txt"), actual).split(QStringLiteral("\n### "));
    const QStringList got = actual.split(QStringLiteral("\n### "));
    ASSERT_EQ(want.size(), got.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(got.at(i), want.at(i));
    // Index and key columns are joined on their own schema and table too;
    // the checks are those of type C only.
    TDB2Connection connection;
    // These checks do not depend on the golden file, so they still hold when it is rewritten. In
    // DB2 an index name is unique only within its schema and a constraint name only within its
    // table; a join on the name alone would mix in columns of a namesake elsewhere.
    EXPECT_TRUE(connection.GetMetadataQuery(7).contains(
        QStringLiteral("LEFT JOIN SYSCAT.INDEXCOLUSE cols on cols.INDNAME = ind.INDNAME AND cols.INDSCHEMA = ind.INDSCHEMA")));
    EXPECT_TRUE(connection.GetMetadataQuery(13).contains(
        QStringLiteral("ON fkcols.CONSTNAME = ref.CONSTNAME AND fkcols.TABSCHEMA = ref.TABSCHEMA AND fkcols.TABNAME = ref.TABNAME")));
    EXPECT_TRUE(connection.GetMetadataQuery(5).contains(QStringLiteral(" AND TYPE = 'C'")));
}

TEST_F(DB2DriverTest, TypeFileKnowsEveryCatalogueTypeName)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("db2v11"));
    ASSERT_NE(dd.DataTypes, nullptr);
    // Uses the long spellings that the catalogue returns, such as CHARACTER rather than CHAR. A
    // name may be found as a type or as a synonym, and 0 is a valid position, hence the test for
    // at least 0.
    for (const char* name : {"SMALLINT", "INTEGER", "BIGINT", "DECIMAL", "DECFLOAT", "REAL", "DOUBLE", "CHARACTER", "VARCHAR",
                             "LONG VARCHAR", "CLOB", "GRAPHIC", "VARGRAPHIC", "LONG VARGRAPHIC", "DBCLOB", "BINARY",
                             "VARBINARY", "BLOB", "DATE", "TIME", "TIMESTAMP", "XML", "BOOLEAN"})
        EXPECT_GE(dd.DataTypes->IndexOfNameOrSynonym(QString::fromLatin1(name)), 0) << name;
}

namespace {

// The shop model as the DB2 catalogue gives it back.
void db2drv_BuildShop(TBRNDataDictionary& dd)
{
    // Selected is a choice made in the model, not something the catalogue stores; the reload test
    // has to set it again before it can expect the same script.
    auto addTable = [&](const QString& name) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        table->SetName(name);
        table->SchemaName = QStringLiteral("SHOP");
        table->Selected = true;
        return table;
    };
    // The order of the steps counts: the defaults belong to the type, so the type is set first,
    // and the length comes after the defaults so that they cannot replace it.
    auto addColumn = [](TBRNEntity* table, const QString& name, const QString& type, const QString& length, bool notNull) {
        TBRNAttribute* column = table->AddAttribute(true);
        column->SetName(name);
        column->DataType->SetDataType(type);
        column->DataType->ApplyDefinitionDefaults();
        column->DataType->SetLength(length);
        column->SetNotNull(notNull);
        return column;
    };
    TBRNEntity* customers = addTable(QStringLiteral("CUSTOMERS"));
    customers->Comment = QStringLiteral("People who order");
    // The length 4 of an INTEGER, and of the DATE below, is the storage size in bytes that DB2
    // reports in its catalogue. It is given here so that this model agrees with the replayed rows.
    TBRNAttribute* id = addColumn(customers, QStringLiteral("CUSTOMER_ID"), QStringLiteral("INTEGER"), QStringLiteral("4"), true);
    id->DataType->SetAutoNumber(true);
    // The replayed column row has only a Y for the automatic number, with no start or step. Other
    // values than 1 and 1 could therefore not come back from it, and the two scripts would differ.
    id->DataType->SetSeed(1);
    id->DataType->SetIncrement(1);
    id->SetPrimaryKey(true);
    // Constraint and index names in this model are repeated in the replayed rows; a name changed
    // here must be changed there as well, or the second script will not match.
    customers->PrimaryKey->SetNameTemplate(QStringLiteral("PK_CUSTOMERS"));
    addColumn(customers, QStringLiteral("EMAIL"), QStringLiteral("VARCHAR"), QStringLiteral("120"), true)->Comment =
        QStringLiteral("Where the bills go");
    TBRNConstraint* unique = customers->AddTableConstraint(ctUnique, clTable);
    unique->SetNameTemplate(QStringLiteral("UQ_CUSTOMERS_EMAIL"));
    unique->GetAttributeIDs().AddAttribute(customers->FindAttributeByName(QStringLiteral("EMAIL")));

    TBRNEntity* orders = addTable(QStringLiteral("ORDERS"));
    TBRNAttribute* orderId = addColumn(orders, QStringLiteral("ORDER_ID"), QStringLiteral("INTEGER"), QStringLiteral("4"), true);
    orderId->SetPrimaryKey(true);
    orders->PrimaryKey->SetNameTemplate(QStringLiteral("PK_ORDERS"));
    addColumn(orders, QStringLiteral("STATUS"), QStringLiteral("VARCHAR"), QStringLiteral("10"), false)
        ->SetDefaultValue(QStringLiteral("'new'"));
    // Length and precision here are the total digits and the digits after the point: 10 and 2
    // stand for DECIMAL(10,2), and the replayed row gives them the same way.
    addColumn(orders, QStringLiteral("PRICE"), QStringLiteral("DECIMAL"), QStringLiteral("10"), false)->DataType->SetPrecision(2);
    addColumn(orders, QStringLiteral("PLACED_ON"), QStringLiteral("DATE"), QStringLiteral("4"), false);
    TBRNConstraint* check = orders->AddTableConstraint(ctCheck, clTable);
    check->SetNameTemplate(QStringLiteral("CK_ORDERS_PRICE"));
    check->Value = QStringLiteral("PRICE >= 0");
    TBRNIndex* index = orders->AddIndex();
    index->SetNameTemplate(QStringLiteral("IX_ORDERS_STATUS"));
    // The model holds the word DESC, while the catalogue row holds "D"; the translation tested in
    // RuleAndOrderCodes has to bring the two together.
    index->AddColumn(orders->FindAttributeByName(QStringLiteral("STATUS")))->SortOption = QStringLiteral("DESC");

    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    // The parent comes first, the child second. ORDERS has no CUSTOMER_ID so far; MigrateParentKey
    // at the end brings it in, so it stands last among the columns, as the fifth row for ORDERS
    // expects.
    rel->SetConnectionEnds(customers->ID, orders->ID);
    rel->RelType = 1;
    rel->SetName(QStringLiteral("FK_ORDERS_CUSTOMERS"));
    rel->ForeignKeyConstraint->SetNameTemplate(QStringLiteral("FK_ORDERS_CUSTOMERS"));
    rel->ForeignKeyConstraint->Selected = true;
    // 2 is the value that the catalogue letter C is translated to. The update rule is left alone
    // and is expected as 0 after the reload.
    rel->DeleteRule = 2;
    rel->MigrateParentKey();
}

// Generates the script and makes it comparable between runs. Failures are recorded without
// stopping, so the text is still returned and the caller's comparison can show how far it got.
QString db2drv_CreateScript(TDBConnection& connection, TBRNDataDictionary& dd)
{
    TDBRestructure* rs = connection.Restructure.get();
    // The same writer serves for both the first and the second script, and the lines stay in its
    // Restructure object; without clearing, the first script could stand before the second.
    rs->Script.clear();
    rs->HeaderProductName = QStringLiteral("Tarvik for Databases");
    rs->HeaderProductVersion = QStringLiteral("1.0");
    rs->HeaderProjectName = QStringLiteral("Shop");
    EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rs->ErrorCount, 0) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    QString text = rs->Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The creation time changes from run to run and is replaced by a fixed text. The captured
    // blanks are put back by \1, so the alignment of the header is still compared.
    static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
    return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
}

} // namespace

// Goes full circle: model to script, script to the rows DB2 would hold, rows to a new model, and
// that model to a script again. Anything the loaders lose or alter shows up as a difference
// between the two scripts, provided that the script mentions it.
TEST_F(DB2DriverTest, CreateScriptIsTheReviewedOneAndComesBackFromTheCatalogue)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("db2v11"));
    db2drv_BuildShop(dd);
    TDB2Connection writer;
    writer.SetDBID(QStringLiteral("db2v11"));
    const QString script = db2drv_CreateScript(writer, dd);
    EXPECT_EQ(script, db2drv_Golden(QStringLiteral("shop_create.sql"), script));

    // The rows of the SYSCAT views after the script ran.
    testsupport::TReplayRows rows;
    db2drv_Connection reader(&rows);
    // The database ID and the table list are set before any text is asked for, so the texts
    // registered below come from a reader in the same state as the one that loads.
    reader.SetDBID(QStringLiteral("db2v11"));
    reader.TablesToLoad = {QStringLiteral("SHOP.CUSTOMERS"), QStringLiteral("SHOP.ORDERS")};
    // An invalid QVariant stands for SQL NULL in the rows, as opposed to an empty text.
    const QVariant null;
    // The schema is padded with blanks to eight characters, as a fixed-length catalogue column
    // would give it. The loader has to trim it: the texts registered below contain "SHOP", and a
    // padded name would make different ones.
    rows.Add(reader.GetMetadataQuery(1), {"re_schemaname", "re_tablename", "re_comment"},
             {{"SHOP    ", "CUSTOMERS", "People who order"}, {"SHOP    ", "ORDERS", null}});
    const QStringList columnFields{"re_columnname", "re_datatype", "re_length", "re_precision", "re_autonumber",
                                   "re_notrequired", "re_pos", "re_defaultvalue", "re_comment"};
    // re_notrequired is the reverse of the model's notNull: "N" for CUSTOMER_ID means NOT NULL.
    // Column positions count from 0, while the positions within keys and indexes below count from
    // 1.
    rows.Add(db2drv_ForTable(reader.GetMetadataQuery(2), QStringLiteral("SHOP"), QStringLiteral("CUSTOMERS")), columnFields,
             {{"CUSTOMER_ID", "INTEGER", "4", "0", "Y", "N", "0", null, null},
              {"EMAIL", "VARCHAR", "120", "0", "N", "N", "1", null, "Where the bills go"}});
    rows.Add(db2drv_ForTable(reader.GetMetadataQuery(2), QStringLiteral("SHOP"), QStringLiteral("ORDERS")), columnFields,
             {{"ORDER_ID", "INTEGER", "4", "0", "N", "N", "0", null, null},
              {"STATUS", "VARCHAR", "10", "0", "N", "Y", "1", "'new'", null},
              {"PRICE", "DECIMAL", "10", "2", "N", "Y", "2", null, null},
              {"PLACED_ON", "DATE", "4", "0", "N", "Y", "3", null, null},
              {"CUSTOMER_ID", "INTEGER", "4", "0", "N", "Y", "4", null, null}});
    // Both tables get an entry for each of these kinds, even where there is nothing to return, so
    // that "no rows" is an expected answer and the loader's question is still checked by Unused.
    for (const char* table : {"CUSTOMERS", "ORDERS"}) {
        const QString name = QString::fromLatin1(table);
        const bool isCustomers = name == QLatin1String("CUSTOMERS");
        rows.Add(db2drv_ForTable(reader.GetMetadataQuery(3), QStringLiteral("SHOP"), name),
                 {"re_conname", "re_columnname", "re_pos", "re_comment"},
                 {{isCustomers ? "PK_CUSTOMERS" : "PK_ORDERS", isCustomers ? "CUSTOMER_ID" : "ORDER_ID", "1", null}});
        // The list type is written out because a bare brace list cannot be an operand of the
        // conditional operator.
        rows.Add(db2drv_ForTable(reader.GetMetadataQuery(4), QStringLiteral("SHOP"), name),
                 {"re_conname", "re_columnname", "re_pos", "re_comment"},
                 isCustomers ? QList<QVariantList>{{"UQ_CUSTOMERS_EMAIL", "EMAIL", "1", null}} : QList<QVariantList>{});
        rows.Add(db2drv_ForTable(reader.GetMetadataQuery(5), QStringLiteral("SHOP"), name), {"re_conname", "re_constraint"},
                 isCustomers ? QList<QVariantList>{} : QList<QVariantList>{{"CK_ORDERS_PRICE", "PRICE >= 0"}});
        rows.AddEmpty(db2drv_ForTable(reader.GetMetadataQuery(6), QStringLiteral("SHOP"), name),
                      {"re_triggername", "re_body", "re_comment"});
        rows.Add(db2drv_ForTable(reader.GetMetadataQuery(7), QStringLiteral("SHOP"), name),
                 {"re_indexname", "re_columnname", "re_sortoption", "re_pos", "re_comment"},
                 isCustomers ? QList<QVariantList>{} : QList<QVariantList>{{"IX_ORDERS_STATUS", "STATUS", "D", "1", null}});
    }
    rows.AddEmpty(reader.GetMetadataQuery(9), {"re_schemaname", "re_procname", "re_body", "re_comment"});
    rows.AddEmpty(reader.GetMetadataQuery(8), {"re_viewname", "re_body"});
    // One row describes one column pair of the key. "C" has to arrive as delete rule 2 and "A" as
    // update rule 0, which is checked after the load.
    rows.Add(reader.GetMetadataQuery(13),
             {"re_parentschema", "re_parent", "re_childschema", "re_child", "re_parentcolumn", "re_pos", "re_childcolumn",
              "re_deleterule", "re_updaterule", "re_conname"},
             {{"SHOP", "CUSTOMERS", "SHOP", "ORDERS", "CUSTOMER_ID", "1", "CUSTOMER_ID", "C", "A", "FK_ORDERS_CUSTOMERS"}});

    TBRNDataDictionary database;
    database.SetDBID(QStringLiteral("db2v11"));
    ASSERT_TRUE(reader.ReverseEngineer(&database, QString()));
    // An unused entry means that the loader never asked that question, or asked it with a
    // different text; a loader that silently skipped, say, the checks would be noticed here.
    EXPECT_TRUE(rows.Unused().isEmpty()) << rows.Unused().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(reader.ErrorCount, 0) << reader.Messages.join(QLatin1Char('\n')).toStdString();
    TBRNEntity* customers = db2drv_Table(database, QStringLiteral("CUSTOMERS"));
    ASSERT_NE(customers, nullptr);
    EXPECT_TRUE(customers->FindAttributeByName(QStringLiteral("CUSTOMER_ID"))->DataType->AutoNumber);
    QList<TBRNNamedObject*> objects;
    database.GetRelationships(objects);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(static_cast<TBRNRelationship*>(objects.front())->DeleteRule, 2);
    EXPECT_EQ(static_cast<TBRNRelationship*>(objects.front())->UpdateRule, 0);
    // Selects the foreign key and then the tables, as db2drv_BuildShop did, so that both scripts
    // are asked to cover the same objects.
    static_cast<TBRNRelationship*>(objects.front())->ForeignKeyConstraint->Selected = true;
    objects.clear();
    database.GetEntities(objects);
    for (TBRNNamedObject* object : objects)
        object->Selected = true;
    // Compares with the script generated above and not with the golden file, so the round trip is
    // checked even while golden files are being updated.
    EXPECT_EQ(db2drv_CreateScript(writer, database), script);
}

namespace {

// What DB2's command line processor makes of a script run with "db2 -tvf":
// a statement ends with the terminator at the end of a line (";" at first),
// a "--#SET TERMINATOR x" line changes it, other "--" lines are comments.
QStringList db2drv_CommandLineProcessor(const QString& script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    bool inComment = false;
    // Accepts both line endings, and lines are put together again with a plain line feed. The
    // caller therefore converts its trigger and procedure texts before looking for them.
    for (const QString& rawLine : script.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        const QString line = rawLine.trimmed();
        // Block comments are recognised only at the start of a line, and what follows the closing
        // mark on that line is dropped. A comment opened and closed on one line leaves inComment
        // false.
        if (inComment) {
            inComment = !line.contains(QStringLiteral("*/"));
            continue;
        }
        if (line.startsWith(QStringLiteral("/*"))) {
            inComment = !line.contains(QStringLiteral("*/"));
            continue;
        }
        // Must come before the test for "--", which would skip the line as a comment. The prefix
        // has 18 characters, so "--#SET TERMINATOR @" yields "@". Changing the terminator with a
        // statement still open would join two statements, hence the check.
        if (line.startsWith(QStringLiteral("--#SET TERMINATOR "))) {
            EXPECT_TRUE(current.trimmed().isEmpty()) << "terminator changed inside: " << current.toStdString();
            terminator = line.mid(18).trimmed();
            continue;
        }
        // Such lines are dropped inside a statement too. A block body with blank or comment lines
        // would thus come out shorter than its source; the bodies used in the test have none.
        if (line.startsWith(QStringLiteral("--")) || line.isEmpty())
            continue;
        current += rawLine + QLatin1Char('\n');
        // With ";" in force, the first SET line of the trigger would end the statement in the
        // middle of its body. Under another terminator the same line is simply collected until the
        // block's own end.
        if (line.endsWith(terminator)) {
            // Trimming comes first because a line feed was just added behind the terminator;
            // chopping straight away would remove that and leave the terminator in the statement.
            current = current.trimmed();
            current.chop(terminator.size());
            statements.append(current.trimmed());
            current.clear();
        }
    }
    EXPECT_TRUE(current.trimmed().isEmpty()) << "left without terminator: " << current.toStdString();
    return statements;
}

} // namespace

// A script with a trigger and a procedure (their bodies hold ";") runs whole
// under "db2 -tvf": each statement stands alone, each block is whole; the
// program's own splitter reads the same statements. The script is the
// reviewed one.
TEST_F(DB2DriverTest, ScriptWithBlocksRunsWholeUnderTheCommandLineProcessor)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("db2v11"));
    db2drv_BuildShop(dd);
    QList<TBRNNamedObject*> tables;
    dd.GetEntities(tables);
    // Relies on GetEntities giving the tables in the order of their creation: CUSTOMERS at 0,
    // ORDERS at 1.
    auto* orders = static_cast<TBRNEntity*>(tables.at(1));
    TBRNTrigger* trigger = orders->AddTrigger(false);
    trigger->SetName(QStringLiteral("TR_ORDERS_STATUS"));
    const QString triggerCode = QStringLiteral(
        "CREATE TRIGGER \"SHOP\".\"TR_ORDERS_STATUS\" NO CASCADE BEFORE INSERT ON \"SHOP\".\"ORDERS\"\r\n"
        "REFERENCING NEW AS N FOR EACH ROW\r\nBEGIN ATOMIC\r\n  SET N.STATUS = COALESCE(N.STATUS, 'new');\r\n"
        "  SET N.PRICE = COALESCE(N.PRICE, 0);\r\nEND");
    trigger->Code = triggerCode;
    trigger->Selected = true;
    auto* procedure = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
    procedure->SetName(QStringLiteral("CLEAN_ORDERS"));
    const QString procedureCode = QStringLiteral(
        "CREATE PROCEDURE \"SHOP\".\"CLEAN_ORDERS\" ()\r\nLANGUAGE SQL\r\nBEGIN\r\n"
        "  DELETE FROM \"SHOP\".\"ORDERS\" WHERE STATUS = 'void';\r\n  COMMIT;\r\nEND");
    procedure->Code = procedureCode;
    procedure->Selected = true;

    TDB2Connection writer;
    writer.SetDBID(QStringLiteral("db2v11"));
    const QString script = db2drv_CreateScript(writer, dd);
    EXPECT_EQ(script, db2drv_Golden(QStringLiteral("shop_blocks_create.sql"), script));

    const QStringList statements = db2drv_CommandLineProcessor(script);
    // replace changes the string it is called on, so it works on a copy. Finding the whole text as
    // one list element proves that the block was neither cut nor joined to its neighbour.
    EXPECT_TRUE(statements.contains(QString(triggerCode).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << statements.join(QStringLiteral("\n----\n")).toStdString();
    EXPECT_TRUE(statements.contains(QString(procedureCode).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << statements.join(QStringLiteral("\n----\n")).toStdString();
    for (const QString& statement : statements) {
        // A body cut at an inner ";" would leave a piece starting with SET, COMMIT or END, which
        // this pattern rejects.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(CREATE|ALTER|COMMENT) ")).match(statement).hasMatch())
            << statement.toStdString();
        // The model contains no "@", so one found in a statement could only be a block terminator
        // that was not taken off.
        EXPECT_FALSE(statement.contains(QLatin1Char('@'))) << statement.toStdString();
    }

    // The program's own splitter (the target's dialect and terminator).
    QList<QStringList> split;
    SplitSQLScript(script, dd.DatabaseSettings->sqldialect, dd.DatabaseSettings->TERMINATOR, split);
    QStringList splitText;
    for (const QStringList& lines : split) {
        // Joined with line feeds and trimmed, to have the same form as the statements read by
        // db2drv_CommandLineProcessor.
        QString text = lines.join(QLatin1Char('\n')).trimmed();
        // Leading comments belong to the statement in our splitter.
        while (text.startsWith(QStringLiteral("/*")))
            text = text.mid(text.indexOf(QStringLiteral("*/")) + 2).trimmed();
        // A piece that was nothing but comments is no statement, and the other reader yields none
        // for it either.
        if (!text.isEmpty())
            splitText.append(text);
    }
    // Both readers must agree on the number, order and exact text of the statements, not merely on
    // the two blocks.
    EXPECT_EQ(splitText, statements);
}
