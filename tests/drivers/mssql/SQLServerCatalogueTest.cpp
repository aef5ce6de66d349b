// The catalogue texts of the SQL Server driver, checked byte for byte for
// every server generation with and without a schema, and the loaders fed
// with replayed rows keyed by those exact texts.
#include "dbms/ConnectionFactory.h"
#include "drivers/mssql/SQLServerConnection.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/ReplayQuery.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// Every driver id that the catalogue and generation tests walk through. The order matters to the
// golden file, whose sections are compared by position, so a new or moved id needs the same change
// there. With 8 ids, 2 schemas, 2 query functions and 14 kinds, the text has 448 sections.
const char* const mssqlcat_Ids[] = {"mssqlserver7",    "mssqlserver2000", "mssqlserver2005",  "mssqlserver2008",
                                    "mssqlserver2014", "mssqlserver2022", "mssqlserver2030", "mssqlserverazure1"};

// A connection whose statements are answered by the replay.
class mssqlcat_Connection : public TSQLServerConnection {
public:
    // Keeps a plain pointer and takes no ownership, so the tests declare the rows before the
    // connection, and the rows outlive it.
    explicit mssqlcat_Connection(testsupport::TReplayRows* rows) : Rows(rows) {}
    // This override puts the replay under the real driver code: each query made through it shares
    // one set of rows, so answers are looked up, and sent texts recorded, in one place for the
    // whole load.
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<testsupport::TReplayQuery>(this, Rows); }
    testsupport::TReplayRows* Rows;
};

// Finds a table by schema and name together, because the replayed catalogue has dbo.Orders and
// sales.Orders and the name alone would be ambiguous. Both comparisons are exact and
// case-sensitive. Gives nullptr when nothing matches, so callers assert on the result before using
// it.
TBRNEntity* mssqlcat_Table(const TBRNDataDictionary& dd, const QString& schema, const QString& name)
{
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* object : list) {
        auto* table = static_cast<TBRNEntity*>(object);
        if (table->SchemaName == schema && table->Name == name)
            return table;
    }
    return nullptr;
}

// Looks up by name alone, ignoring the schema, and returns the first match or nullptr. That is
// enough here because the two replayed sequences, order_no and huge, have different names.
TBRNSequence* mssqlcat_Sequence(const QList<TBRNNamedObject*>& list, const QString& name)
{
    for (TBRNNamedObject* object : list)
        if (object->Name == name)
            return static_cast<TBRNSequence*>(object);
    return nullptr;
}

} // namespace

class SQLServerCatalogueTest : public ::testing::Test {
protected:
    // Builds a private application folder for each test, since GoogleTest creates a new fixture
    // object per test. The folder for the definitions must be made first, because QFile::copy does
    // not create missing directories.
    void SetUp() override
    {
        // Older and newer targets are variants of the 2022 definition.
        QDir().mkpath(app.file(QStringLiteral("definitions")));
        const QString source = testsupport::sourceDir() + QStringLiteral("/definitions/");
        // The wildcard also brings along other files whose names start with the 2022 id, not just
        // the .def file.
        for (const QString& file : QDir(source).entryList({QStringLiteral("mssqlserver2022*")}))
            QFile::copy(source + file, app.file(QStringLiteral("definitions/") + file));
        // Each id gets a .def file of its own name with the 2022 content. For mssqlserver2022
        // itself the file is already there from the loop above, and QFile::copy leaves an existing
        // target alone.
        for (const char* id : mssqlcat_Ids)
            QFile::copy(source + QStringLiteral("mssqlserver2022.def"),
                        app.file(QStringLiteral("definitions/") + QString::fromLatin1(id) + QStringLiteral(".def")));
        // Set only after the definitions are in place, so whatever is looked up under the
        // application folder from here on finds them.
        SetAppFolder(app.path());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    // The application folder is global state. It is reset here while the temporary directory still
    // exists, since the fixture's members are destroyed only after TearDown.
    void TearDown() override { SetAppFolder(QString()); }

    testsupport::TempDir app;
};

TEST_F(SQLServerCatalogueTest, TextsOfEveryGenerationMatchByteForByte)
{
    QString actual;
    // The nesting order of id, schema, function and kind is the section order of the golden file.
    // The second schema name holds a quote and a percent sign, so the expected texts pin down how
    // such characters are written into a query.
    for (const char* id : mssqlcat_Ids)
        for (const QString schema : {QString(), QStringLiteral("sa'l%es")}) {
            TSQLServerConnection connection;
            connection.SetDBID(QString::fromLatin1(id));
            connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), schema);
            for (const char* fn : {"meta", "wide"})
                for (int kind = 0; kind < 14; ++kind) {
                    // Wrapping fn in a QByteArray compares the characters, where comparing two
                    // const char pointers would compare addresses.
                    const QString text = QByteArray(fn) == "meta" ? connection.GetMetadataQuery(kind)
                                                                  : connection.GetSchemaWideQuery(kind);
                    // The three strings go in with one arg call, so a marker inside one of them is
                    // not replaced by another. The query text goes in last, so a percent sign
                    // followed by a digit within it stays as it is.
                    actual += QStringLiteral("### %1 schema=%2 %3 kind=%4\n%5\n")
                                  .arg(QString::fromLatin1(id), schema, QString::fromLatin1(fn))
                                  .arg(kind)
                                  .arg(text);
                }
        }
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/mssql/golden/catalogue_texts.txt");
    const QString expected = QString::fromUtf8(testsupport::readBytes(path));
    // Splitting at the section heads makes a mismatch show one query with its id, schema and kind
    // instead of the whole catalogue. The first piece keeps its leading "### ", as no line break
    // comes before it, and this holds on both sides alike.
    const QStringList want = expected.split(QStringLiteral("\n### "));
    const QStringList got = actual.split(QStringLiteral("\n### "));
    // This has to be a fatal check: the loop below indexes both lists by the size of the expected
    // one.
    ASSERT_EQ(want.size(), got.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(got.at(i), want.at(i));
}

TEST_F(SQLServerCatalogueTest, VersionGroupsGoByTheEndOfTheId)
{
    // The table covers both ends of the rule: an upper-case id gives the same group as a
    // lower-case one, 2025 falls into V2012 as the newest numbered group, and an id without any
    // version counts as Older.
    const struct {
        const char* id;
        TSQLServerGroup group;
    } cases[] = {
        {"mssqlserverazure1", TSQLServerGroup::Azure}, {"MSSQLSERVER2022", TSQLServerGroup::V2012},
        {"mssqlserver2012", TSQLServerGroup::V2012},   {"mssqlserver2025", TSQLServerGroup::V2012},
        {"mssqlserver2008", TSQLServerGroup::V2008},   {"mssqlserver2005", TSQLServerGroup::V2005},
        {"mssqlserver2000", TSQLServerGroup::Older},   {"mssqlserver7", TSQLServerGroup::Older},
        {"mssqlserver", TSQLServerGroup::Older},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSQLServerConnection::GroupOf(QString::fromLatin1(c.id)), c.group) << c.id;
}

TEST_F(SQLServerCatalogueTest, ReplayedCatalogueGivesTheDictionary)
{
    testsupport::TReplayRows rows;
    mssqlcat_Connection connection(&rows);
    connection.SetDBID(QStringLiteral("mssqlserver2022"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("mssqlserver2022"));
    // Names the tables to load as schema.table. The replayed rows also contain dbo.Other, which is
    // not listed here, so the loader meets rows of a table it was not asked for.
    connection.TablesToLoad = {QStringLiteral("dbo.Orders"), QStringLiteral("sales.Orders"),
                               QStringLiteral("dbo.O'Brien")};

    // Answers are keyed by the text the driver itself builds, so this test checks the reading of
    // rows while the golden file checks the wording. An empty QVariant stands for a database null,
    // as in the cache size of huge.
    rows.Add(connection.SequencesQuery(),
             {"SEQUENCE_SCHEMA", "SEQUENCE_INTEGERTYPE", "name", "increment", "minimum_value", "maximum_value",
              "start_value", "is_cycling", "is_cached", "CACHE_SIZE"},
             {{"dbo", "bigint", "order_no", "5", "-9223372036854775808", "9223372036854775807", "1000", "False", "True",
               "20"},
              {"dbo", "numeric", "huge", "1", "-99999999999999999999999999999", "99999999999999999999999999999", "1",
               "True", "False", QVariant()}});
    // A query without rows must still be registered, because the replay reports a text it does not
    // know as a test failure.
    rows.AddEmpty(connection.GetMetadataQuery(mqDomains));
    rows.Add(connection.GetMetadataQuery(mqTables), {"re_tablename", "re_schemaname", "re_comment"},
             {{"O'Brien", "dbo", QVariant()}, {"Orders", "dbo", "Orders of the shop"}, {"Orders", "sales", QVariant()},
              {"Other", "dbo", QVariant()}});
    // The names pair by position with the values below, so each row must hold exactly 17 values in
    // this order.
    const QStringList columnNames{"re_columnname", "re_datatype",   "re_length",    "re_precision",    "re_scale",
                                  "re_defaultconname", "re_iscomputed", "re_defaultvalue", "re_notrequired", "re_comment",
                                  "re_seed",       "re_increment",  "re_autonumber", "re_columnoptions", "re_collation",
                                  "re_SchemaName", "re_tablename"};
    // For national character types re_length counts bytes and re_precision characters: nvarchar
    // comes as 100 and 50 and must load as length 50, nchar as 20 and 10 and must load as 10. A
    // length of -1 must become "max". Rows of all tables arrive in one result and are told apart
    // by the last two columns.
    rows.Add(connection.GetSchemaWideQuery(mqTableColumns), columnNames,
             {
                 {"k", "int", "4", "10", "0", QVariant(), "0", QVariant(), "0", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "dbo", "O'Brien"},
                 {"id", "int", "4", "10", "0", QVariant(), "0", QVariant(), "0", QVariant(), "100", "10", "1", "", QVariant(), "dbo", "Orders"},
                 {"name", "nvarchar", "100", "50", QVariant(), QVariant(), "0", QVariant(), "1", "Buyer", QVariant(), QVariant(), "0", "", "Latin1_General_CI_AS", "dbo", "Orders"},
                 {"price", "decimal", "9", "10", "2", "DF_price", "0", "((0))", "1", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "dbo", "Orders"},
                 {"status", "varchar", "10", "0", QVariant(), "DF_status", "0", "('N/A')", "1", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "dbo", "Orders"},
                 {"total", "decimal", "17", "21", "2", QVariant(), "1", QVariant(), "0", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "dbo", "Orders"},
                 {"note", "nvarchar", "-1", "0", QVariant(), QVariant(), "0", "(getdate())", "1", QVariant(), QVariant(), QVariant(), "0", "SPARSE", QVariant(), "dbo", "Orders"},
                 {"code", "nchar", "20", "10", QVariant(), QVariant(), "0", QVariant(), "0", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "sales", "Orders"},
                 {"x", "int", "4", "10", "0", QVariant(), "0", QVariant(), "0", QVariant(), QVariant(), QVariant(), "0", "", QVariant(), "dbo", "Other"},
             });
    // The expression of a computed column does not come with the column rows. It is fetched by a
    // separate query for that one column, so this answer is needed for total, the only row with
    // re_iscomputed set to 1.
    rows.Add(connection.ComputedColumnQuery(QStringLiteral("dbo"), QStringLiteral("Orders"), QStringLiteral("total")),
             {"definition"}, {{"([price]*(2))"}});
    rows.Add(connection.GetSchemaWideQuery(mqTablePKCon),
             {"re_conname", "re_columnname", "re_pos", "re_schemaname", "re_tablename"},
             {{"PK_Orders", "id", "1", "dbo", "Orders"}, {"PK_sOrders", "code", "1", "sales", "Orders"}});
    // This text is written out by hand, so a change of the driver's clustering query must be
    // repeated here and in the generation test below. The value "clustered " has lower case and a
    // trailing blank on purpose: it must load as CLUSTERED.
    rows.Add(QStringLiteral("select S.name as schemaname, T.name as tablename, I.name as constraintname, I.type_desc "
                            "as clustering from sys.tables T join sys.indexes I on I.object_id = T.object_id join "
                            "sys.schemas S on S.schema_id = T.schema_id where I.is_primary_key = 1"),
             {"schemaname", "tablename", "constraintname", "clustering"},
             {{"dbo", "Orders", "PK_Orders", "clustered "}, {"sales", "Orders", "PK_sOrders", "NONCLUSTERED"}});
    rows.Add(connection.GetSchemaWideQuery(mqTableCheckCons),
             {"re_conname", "re_constraint", "re_schemaname", "re_tablename"},
             {{"CK_price", "([price]>=(0))", "dbo", "Orders"}});
    rows.Add(connection.GetSchemaWideQuery(mqTableUniqueCons),
             {"re_schemaname", "re_tablename", "re_indexname", "re_indexoptions", "re_columnname",
              "re_included_columnname", "re_clustering", "re_indextype", "re_sortoption"},
             {{"sales", "Orders", "UQ_code", QVariant(), "code", "0", "NONCLUSTERED", "UNIQUE", "ASC"}});
    // One row per index column, so these three rows must become a single index. Only name is a key
    // column; price and status have the included flag set to 1.
    rows.Add(connection.GetSchemaWideQuery(mqTableIndexes),
             {"re_schemaname", "re_tablename", "re_indexname", "re_indexoptions", "re_columnname",
              "re_included_columnname", "re_clustering", "re_indextype", "re_sortoption"},
             {{"dbo", "Orders", "IX_name", "([status]='open')", "name", "0", "nonclustered", "unique", "DESC"},
              {"dbo", "Orders", "IX_name", "([status]='open')", "price", "1", "nonclustered", "unique", "ASC"},
              {"dbo", "Orders", "IX_name", "([status]='open')", "status", "1", "nonclustered", "unique", "ASC"}});
    // A long body arrives in several rows that must be joined in order without adding or trimming
    // anything: the blank after AS at the end of the first piece is still expected in the result.
    rows.Add(connection.GetSchemaWideQuery(mqTableTriggers),
             {"re_triggername", "re_body", "re_schemaname", "re_tablename"},
             {{"TR_stamp", "CREATE TRIGGER TR_stamp ON dbo.Orders AFTER INSERT AS ", "dbo", "Orders"},
              {"TR_stamp", "BEGIN SET NOCOUNT ON; END", "dbo", "Orders"}});
    rows.Add(connection.GetMetadataQuery(mqProcedures), {"re_schemaname", "re_procname", "re_body"},
             {{"dbo", "purge", "CREATE PROCEDURE purge AS "}, {"dbo", "purge", "DELETE FROM Orders"}});
    // The split falls inside a word, "i" and "d", so joining with any separator would break the
    // column name.
    rows.Add(connection.GetMetadataQuery(mqViews), {"re_viewname", "re_schemaname", "re_body"},
             {{"open_orders", "dbo", "CREATE VIEW open_orders AS SELECT i"}, {"open_orders", "dbo", "d FROM Orders;"}});
    rows.Add(connection.GetMetadataQuery(mqRelationships),
             {"re_childschema", "re_child", "re_childcolumn", "re_parentschema", "re_parent", "re_parentcolumn",
              "re_updaterule", "re_deleterule", "re_conname"},
             {{"dbo", "O'Brien", "k", "dbo", "Orders", "id", "NO_ACTION", "CASCADE", "FK_obrien"}});

    // Every answer has to be registered before this call, since the load sends all its queries
    // from here.
    connection.LoadFromDatabase(&dd);
    // Together with the failure on unknown texts this checks both directions: the load sends
    // nothing unregistered and leaves no registered answer unread.
    EXPECT_TRUE(rows.Unused().isEmpty()) << rows.Unused().join(QLatin1Char('\n')).toStdString();

    auto* orders = mssqlcat_Table(dd, QStringLiteral("dbo"), QStringLiteral("Orders"));
    auto* salesOrders = mssqlcat_Table(dd, QStringLiteral("sales"), QStringLiteral("Orders"));
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(salesOrders, nullptr);
    EXPECT_EQ(orders->Comment, QStringLiteral("Orders of the shop"));
    // Six and one show that the columns of the two Orders tables were not mixed, although they
    // come from the same result.
    ASSERT_EQ(orders->AttributeCount(), 6);
    ASSERT_EQ(salesOrders->AttributeCount(), 1);

    TBRNAttribute* id = orders->FindAttributeByName(QStringLiteral("id"));
    EXPECT_TRUE(id->DataType->AutoNumber);
    EXPECT_EQ(id->DataType->Seed, 100);
    EXPECT_EQ(id->DataType->Increment, 10);
    TBRNAttribute* name = orders->FindAttributeByName(QStringLiteral("name"));
    EXPECT_EQ(name->DataType->ListName, QStringLiteral("NVARCHAR"));
    EXPECT_EQ(name->DataType->Length, QStringLiteral("50"));
    EXPECT_EQ(name->Collation, QStringLiteral("Latin1_General_CI_AS"));
    TBRNAttribute* price = orders->FindAttributeByName(QStringLiteral("price"));
    // For decimals the total number of digits goes into Length and the scale into Precision, so 10
    // and 2 load as "10" and 2.
    EXPECT_EQ(price->DataType->Length, QStringLiteral("10"));
    EXPECT_EQ(price->DataType->Precision, 2);
    // Both pairs of parentheses around the stored default are removed: "((0))" becomes "0". For
    // status the quotes go as well, turning "('N/A')" into "N/A".
    EXPECT_EQ(price->GetDefaultValue(), QStringLiteral("0"));
    EXPECT_EQ(orders->FindAttributeByName(QStringLiteral("status"))->GetDefaultValue(), QStringLiteral("N/A"));
    TBRNAttribute* note = orders->FindAttributeByName(QStringLiteral("note"));
    // Only the outer pair is taken off; the parentheses of the function call must survive.
    EXPECT_EQ(note->GetDefaultValue(), QStringLiteral("getdate()"));
    EXPECT_EQ(note->DataType->Length, QStringLiteral("max"));
    EXPECT_EQ(note->Options, QStringLiteral("SPARSE"));
    TBRNAttribute* total = orders->FindAttributeByName(QStringLiteral("total"));
    EXPECT_EQ(total->DataType->ListName, QStringLiteral("COMPUTEDFIELD"));
    EXPECT_EQ(total->DataType->Expression(), QStringLiteral("([price]*(2))"));
    // The row says re_notrequired 0, which would mean not null for an ordinary column, but a
    // computed column must not be marked so.
    EXPECT_FALSE(total->IsNotNull());
    EXPECT_EQ(salesOrders->FindAttributeByName(QStringLiteral("code"))->DataType->Length, QStringLiteral("10"));

    // Keys, checks and indexes reach the table of their own schema.
    EXPECT_EQ(orders->PrimaryKey->NameTemplate, QStringLiteral("PK_Orders"));
    EXPECT_EQ(orders->PrimaryKey->PKClustering, QStringLiteral("CLUSTERED"));
    EXPECT_EQ(salesOrders->PrimaryKey->NameTemplate, QStringLiteral("PK_sOrders"));
    EXPECT_EQ(salesOrders->PrimaryKey->PKClustering, QStringLiteral("NONCLUSTERED"));
    ASSERT_EQ(salesOrders->TableConstraints.Count(), 1);
    EXPECT_EQ(salesOrders->GetTableConstraint(0)->ConstraintType, ctUnique);
    ASSERT_EQ(orders->TableConstraints.Count(), 1);
    // Just the enclosing parentheses are stripped, and the inner ones around 0 stay.
    EXPECT_EQ(orders->GetTableConstraint(0)->Value, QStringLiteral("[price]>=(0)"));
    ASSERT_EQ(orders->Indexes.Count(), 1);
    TBRNIndex* index = orders->GetIndex(0);
    EXPECT_EQ(index->IndexType, QStringLiteral("UNIQUE"));
    EXPECT_EQ(index->Clustering, QStringLiteral("NONCLUSTERED"));
    // The options are assembled from the included columns in row order, followed by the filter,
    // which is repeated in every row but must appear once.
    EXPECT_EQ(index->IndexOptions, QStringLiteral("INCLUDE (price,status) WHERE ([status]='open')"));
    ASSERT_EQ(orders->Triggers.Count(), 1);
    EXPECT_EQ(orders->GetTrigger(0)->Code,
              QStringLiteral("CREATE TRIGGER TR_stamp ON dbo.Orders AFTER INSERT AS BEGIN SET NOCOUNT ON; END"));

    QList<TBRNNamedObject*> list;
    dd.GetViews(list);
    ASSERT_EQ(list.size(), 1);
    // A view keeps only its select: the "CREATE VIEW open_orders AS" head and the closing
    // semicolon are gone. The procedure below keeps its CREATE head.
    EXPECT_EQ(static_cast<TBRNView*>(list.front())->Code, QStringLiteral("SELECT id FROM Orders"));
    list.clear();
    dd.GetProcedures(list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(static_cast<TBRNProcedure*>(list.front())->Code, QStringLiteral("CREATE PROCEDURE purge AS DELETE FROM Orders"));
    list.clear();
    dd.GetSequences(list);
    ASSERT_EQ(list.size(), 2);
    auto* orderNo = mssqlcat_Sequence(list, QStringLiteral("order_no"));
    ASSERT_NE(orderNo, nullptr);
    // Increment and start value are held as numbers, while the limits stay text.
    EXPECT_EQ(orderNo->Increment, 5);
    EXPECT_EQ(orderNo->Seed, 1000);
    EXPECT_EQ(orderNo->Min, QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(orderNo->Cycle, QStringLiteral("NO CYCLE"));
    EXPECT_EQ(orderNo->CacheCode, QStringLiteral("CACHE"));
    EXPECT_EQ(orderNo->Cache, QStringLiteral("20"));
    auto* huge = mssqlcat_Sequence(list, QStringLiteral("huge"));
    ASSERT_NE(huge, nullptr);
    // Limits beyond 64 bits keep their text, the minimum as the maximum.
    EXPECT_EQ(huge->Min, QStringLiteral("-99999999999999999999999999999"));
    EXPECT_EQ(huge->Max, QStringLiteral("99999999999999999999999999999"));
    EXPECT_EQ(huge->Cycle, QStringLiteral("CYCLE"));
    EXPECT_EQ(huge->CacheCode, QStringLiteral("NO CACHE"));
    list.clear();
    dd.GetRelationships(list);
    EXPECT_EQ(list.size(), 1);
}

TEST_F(SQLServerCatalogueTest, OldTargetsReadNoSequencesAndQuoteNamesInTexts)
{
    testsupport::TReplayRows rows;
    mssqlcat_Connection connection(&rows);
    connection.SetDBID(QStringLiteral("mssqlserver2008"));
    TBRNDataDictionary dd;
    connection.LoadSequences(&dd);
    // For the 2008 id the method must return before sending anything; any statement would be
    // recorded in Run.
    EXPECT_TRUE(rows.Run.isEmpty());

    // The same connection is switched to a newer id, so the rest of the test runs with the 2022
    // texts.
    connection.SetDBID(QStringLiteral("mssqlserver2022"));
    // The name it's must reach the server as 'it''s'. Without the doubling, the text would not
    // match this key and the replay would report it.
    rows.Add(QStringLiteral("SELECT o.name AS re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS "
                            "re_disabled  FROM sys.sysobjects AS o  INNER JOIN sys.syscomments AS m ON o.id = m.id "
                            "INNER JOIN  sys.objects ON o.id = sys.objects.object_id INNER JOIN  sys.schemas ON "
                            "sys.objects.schema_id = sys.schemas.schema_id  WHERE (o.type = 'TR') AND (o.name = "
                            "'it''s') "),
             {"re_triggername", "re_disabled"}, {{"it's", "1"}});
    EXPECT_TRUE(connection.IsTriggerDisabled(QStringLiteral("it's")));
    // Two layers of quoting apply: a closing bracket is doubled inside the bracketed name, so s]x
    // becomes [s]]x], and a single quote is doubled for the string around it, so O'Brien becomes
    // O''Brien.
    EXPECT_EQ(connection.ComputedColumnQuery(QStringLiteral("s]x"), QStringLiteral("O'Brien"), QStringLiteral("a'b")),
              QStringLiteral("select cc.definition from sys.computed_columns cc where cc.object_id = "
                             "OBJECT_ID('[s]]x].[O''Brien]') and cc.name = 'a''b'"));
    // The schema list of an old server without sys.schemas is empty, without a message.
    rows.AddError(QStringLiteral("select name from sys.schemas WHERE principal_id = 1"),
                  QStringLiteral("Invalid object name 'sys.schemas'."));
    // Starting with an old entry shows that the list is emptied even when the query fails, not
    // merely left unfilled.
    QStringList schemas{QStringLiteral("stale")};
    connection.GetSchemaNames(schemas);
    EXPECT_TRUE(schemas.isEmpty());
}

TEST_F(SQLServerCatalogueTest, ReplayFailsOnAnUnexpectedText)
{
    testsupport::TReplayRows rows;
    mssqlcat_Connection connection(&rows);
    connection.SetDBID(QStringLiteral("mssqlserver2022"));
    // Checks the replay itself, on which the other tests rely. The macro catches the failure
    // reported inside the block and passes only if there is exactly one and its message contains
    // the given text.
    EXPECT_NONFATAL_FAILURE(
        {
            try {
                // Opening may also throw after reporting the failure. The exception is swallowed
                // so that only the reported failure decides the outcome.
                connection.NewQuery(QStringLiteral("select 1"))->Open();
            } catch (const EDBError&) {
            }
        },
        "select 1");
}

TEST_F(SQLServerCatalogueTest, EveryGenerationLoadsItsTablesColumnsAndKeys)
{
    const QString clustering = QStringLiteral(
        "select S.name as schemaname, T.name as tablename, I.name as constraintname, I.type_desc as clustering from "
        "sys.tables T join sys.indexes I on I.object_id = T.object_id join sys.schemas S on S.schema_id = "
        "T.schema_id where I.is_primary_key = 1");
    const QVariant null;
    for (const char* id : mssqlcat_Ids) {
        // Adds the id to any failure message in this round, as the same checks run for every
        // generation.
        SCOPED_TRACE(id);
        // Rows, connection and dictionary are made afresh for each schema setting, so Run holds
        // the texts of one load only.
        for (const QString schema : {QString(), QStringLiteral("dbo")}) {
            testsupport::TReplayRows rows;
            mssqlcat_Connection connection(&rows);
            connection.SetDBID(QString::fromLatin1(id));
            connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), schema);
            connection.TablesToLoad = {QStringLiteral("dbo.Parts")};
            const TSQLServerGroup group = connection.Group();
            // Every text the load may send answers with no rows, unless given below.
            for (int kind = 0; kind < 14; ++kind) {
                // An empty text means that this generation has no query of that kind, so there is
                // nothing to register.
                if (!connection.GetMetadataQuery(kind).isEmpty())
                    rows.AddEmpty(connection.GetMetadataQuery(kind));
                if (!connection.GetSchemaWideQuery(kind).isEmpty())
                    rows.AddEmpty(connection.GetSchemaWideQuery(kind));
            }
            rows.AddEmpty(connection.SequencesQuery());
            rows.AddEmpty(clustering);
            // Must come after the loop above, which has already registered this text with no rows;
            // the later answer is the one that counts.
            rows.Add(connection.GetMetadataQuery(mqTables), {"re_tablename", "re_schemaname"}, {{"Parts", "dbo"}});
            // The old catalogue gives every column row the schema "dbo".
            rows.Add(connection.GetSchemaWideQuery(mqTableColumns),
                     {"re_columnname", "re_datatype", "re_length", "re_precision", "re_scale", "re_notrequired",
                      "re_autonumber", "re_seed", "re_increment", "re_iscomputed", "re_tablename", "re_schemaname"},
                     {{"id", "int", "4", "10", "0", "0", "1", "5", "2", "0", "Parts", "dbo"},
                      {"label", "nvarchar", "-1", "0", null, "1", "0", null, null, "0", "Parts", "dbo"}});
            // The primary key result of the Older group has no schema column and puts the position
            // last, so names and values are chosen in pairs. In both shapes the key must reach
            // dbo.Parts.
            rows.Add(connection.GetSchemaWideQuery(mqTablePKCon),
                     group == TSQLServerGroup::Older
                         ? QStringList{"re_conname", "re_columnname", "re_tablename", "re_pos"}
                         : QStringList{"re_conname", "re_columnname", "re_pos", "re_schemaname", "re_tablename"},
                     {group == TSQLServerGroup::Older ? QVariantList{"PK_Parts", "id", "Parts", "1"}
                                                      : QVariantList{"PK_Parts", "id", "1", "dbo", "Parts"}});
            TBRNDataDictionary dd;
            dd.SetDBID(QString::fromLatin1(id));
            connection.LoadFromDatabase(&dd);
            TBRNEntity* parts = mssqlcat_Table(dd, QStringLiteral("dbo"), QStringLiteral("Parts"));
            ASSERT_NE(parts, nullptr);
            ASSERT_EQ(parts->AttributeCount(), 2);
            // Identity settings must come through in every generation: flag 1, start 5 and step 2
            // in the row give AutoNumber, Seed 5 and Increment 2.
            TBRNAttribute* key = parts->FindAttributeByName(QStringLiteral("id"));
            EXPECT_TRUE(key->DataType->AutoNumber);
            EXPECT_EQ(key->DataType->Seed, 5);
            EXPECT_EQ(key->DataType->Increment, 2);
            EXPECT_EQ(parts->FindAttributeByName(QStringLiteral("label"))->DataType->Length, QStringLiteral("max"));
            EXPECT_EQ(parts->PrimaryKey->NameTemplate, QStringLiteral("PK_Parts"));
            // Sequences are read from 2012 on only; the old catalogue has no clustering query.
            EXPECT_EQ(rows.Run.contains(connection.SequencesQuery()),
                      group == TSQLServerGroup::V2012) << rows.Run.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(rows.Run.contains(clustering), group != TSQLServerGroup::Older);
        }
    }
}
