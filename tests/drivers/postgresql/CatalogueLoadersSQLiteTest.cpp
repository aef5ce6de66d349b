// The catalogue loaders of the connection base and the query-driven
// connection, run against catalogue tables kept in an SQLite database.
#include "dbms/BRNImportModel.h"
#include "dbms/DBQuery.h"
#include "dbms/ExDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

// A driver whose catalogue is a set of SQLite tables.
class catload_Connection : public TDBConnection {
public:
    // The query is made in this constructor because a call from the base constructor could not
    // reach the CreateQuery override. Access is a member and therefore already built when the body
    // runs, so its address can be handed over.
    explicit catload_Connection(const QString& file)
    {
        Access.DatabaseName = file;
        DefaultQuery = CreateQuery();
    }
    // The default query holds a pointer to Access. Members of this class are destroyed before
    // those of the base, so the query is released here while Access still exists.
    ~catload_Connection() override { DefaultQuery.reset(); }
    void Connect() override { Access.Open(); }
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<TQtPackQuery>(this, &Access); }
    // A kind without an entry gives an empty string. The loaders take that as nothing to load and
    // not as an error: the first test leaves some kinds unset and still expects an error count of
    // zero.
    QString GetMetadataQuery(int kind) override
    {
        auto it = Queries.find(kind);
        return it == Queries.end() ? QString() : it->second;
    }
    // Keyed by the mq constants. Tests replace single entries to make one loader fail while the
    // others keep working.
    std::map<int, QString> Queries;
    TQtPackConnection Access{QStringLiteral("QSQLITE")};
};

// Fills an SQLite file with a small catalogue and points the loaders at it. Columns starting with
// re_ carry the values the loaders pick up, while tbl, sch, seq and pos serve only to filter and
// sort in the queries.
class CatalogueLoadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        conn.SetDBID(QStringLiteral("postgresql15"));
        dictionary.SetDBID(QStringLiteral("postgresql15"));
        // The database must be open before the statements below can run on it.
        conn.Connect();
        // Each text runs as a statement of its own, in this order, so every table exists before
        // its rows are inserted.
        for (const char* sql : {
                 "CREATE TABLE cat_tables (re_tablename, re_schemaname, re_comment)",
                 "INSERT INTO cat_tables VALUES ('customer', 'sales', 'People who buy'), ('O''Hara', 'sales', NULL),"
                 " ('skipped', 'sales', NULL)",
                 "CREATE TABLE cat_columns (tbl, sch, pos, re_columnname, re_datatype, re_length, re_char_length,"
                 " re_precision, re_required, re_notrequired, re_defaultvalue, re_collation, re_comment)",
                 "INSERT INTO cat_columns VALUES"
                 " ('customer', 'sales', 1, 'id', 'INTEGER', NULL, NULL, NULL, 'YES', NULL, NULL, NULL, NULL),"
                 " ('customer', 'sales', 2, 'name', 'VARCHAR', '10', '40', NULL, 'Y', 'Y', '((0))', 'NULL', 'n'),"
                 " ('customer', 'sales', 3, 'note', 'TEXT', NULL, NULL, NULL, 'n', NULL, 'null', NULL, NULL),"
                 " ('O''Hara', 'sales', 1, 'k', 'INTEGER', NULL, NULL, NULL, '1', NULL, '   ', NULL, NULL)",
                 "CREATE TABLE cat_pk (tbl, sch, re_conname, re_columnname)",
                 "INSERT INTO cat_pk VALUES ('customer', 'sales', 'pk_customer', 'id')",
                 "CREATE TABLE cat_idx (tbl, sch, re_indexname, re_columnname, re_indextype, re_sortoption)",
                 "INSERT INTO cat_idx VALUES ('customer', 'sales', 'ix_name', 'name', 'unique', 'asc'),"
                 " ('customer', 'sales', 'ix_name', 'lower(note)', 'unique', 'asc')",
                 "CREATE TABLE cat_trg (tbl, sch, seq, re_triggername, re_body)",
                 "INSERT INTO cat_trg VALUES ('customer', 'sales', 1, 'trg', 'CREATE TRIGGER trg  '),"
                 " ('customer', 'sales', 2, 'trg', '\tBEFORE INSERT  '), ('customer', 'sales', 3, 'trg', ' ON customer')",
                 "CREATE TABLE cat_rel (re_conname, re_parentschema, re_parent, re_parentcolumn, re_childschema,"
                 " re_child, re_childcolumn, re_deleterule, re_updaterule, pos)",
                 "INSERT INTO cat_rel VALUES ('fk_two', 'sales', 'customer', 'id', 'sales', 'O''Hara', 'k', 'cascade',"
                 " 'SET_NULL', 1), ('fk_two', 'sales', 'customer', 'name', 'sales', 'O''Hara', 'k', 'x', 'y', 2),"
                 " ('fk_gone', 'sales', 'skipped', 'id', 'sales', 'customer', 'id', NULL, NULL, 3)",
                 "CREATE TABLE cat_dom (re_domainname, re_schemaname, re_datatype, re_length, re_defaultvalue,"
                 " re_checkconstraint)",
                 "INSERT INTO cat_dom VALUES ('money_amount', 'sales', 'NUMERIC', '12', '((0))', 'VALUE >= 0')",
                 "CREATE TABLE cat_views (re_viewname, re_schemaname, re_body)",
                 "INSERT INTO cat_views VALUES ('v1', 'sales', 'SELECT 1'), ('v1', 'sales', ' UNION SELECT 2')",
             })
            conn.ExecuteSQL(QString::fromLatin1(sql));
        conn.Queries[mqTables] = QStringLiteral("SELECT * FROM cat_tables");
        // The table name goes in for %s and the schema for %schemaobject. The longer placeholder
        // begins with the same two characters as the shorter one, so replacing %s blindly would
        // damage it.
        conn.Queries[mqTableColumns] =
            QStringLiteral("SELECT * FROM cat_columns WHERE tbl = '%s' AND sch = '%schemaobject' ORDER BY pos");
        conn.Queries[mqTablePKCon] = QStringLiteral("SELECT * FROM cat_pk WHERE tbl = '%s' AND sch = '%schemaobject'");
        // The pattern finds names starting with ix whether the doubled percent sign reaches SQLite
        // as one or as two, since both match any remaining text.
        conn.Queries[mqTableIndexes] = QStringLiteral("SELECT * FROM cat_idx WHERE tbl = '%s' AND re_indexname LIKE 'ix%%'");
        conn.Queries[mqTableTriggers] = QStringLiteral("SELECT * FROM cat_trg WHERE tbl = '%s' ORDER BY seq");
        conn.Queries[mqViews] = QStringLiteral("SELECT * FROM cat_views");
        conn.Queries[mqRelationships] = QStringLiteral("SELECT * FROM cat_rel WHERE re_conname LIKE 'fk%%' ORDER BY pos");
        conn.Queries[mqDomains] = QStringLiteral("SELECT * FROM cat_dom");
        // The schema is written once in capitals although the catalogue has it in small letters,
        // so the match must ignore case. The table named skipped is in the catalogue but not in
        // this list, and must not be loaded.
        conn.TablesToLoad = {QStringLiteral("SALES.customer"), QStringLiteral("sales.O'Hara")};
    }
    void TearDown() override { SetAppFolder(QString()); }

    // Returns the entity at this position in the dictionary's list, or null past the end. Tests
    // use the null to show that no further table was loaded.
    TBRNEntity* entity(int index)
    {
        QList<TBRNNamedObject*> list;
        dictionary.GetEntities(list);
        return index < list.size() ? static_cast<TBRNEntity*>(list.at(index)) : nullptr;
    }

    // Must stay ahead of conn, whose initialiser asks it for a file path. Members are built in the
    // order of declaration and destroyed in reverse, so the connection also goes first.
    testsupport::TempDir dir;
    catload_Connection conn{dir.file(QStringLiteral("catalogue.db"))};
    TBRNDataDictionary dictionary;
};

// One load of the whole catalogue, after which each kind of object is compared with the rows that
// SetUp inserted.
TEST_F(CatalogueLoadersTest, TablesColumnsKeysIndexesTriggersAndViews)
{
    conn.LoadFromDatabase(&dictionary);
    EXPECT_EQ(conn.ErrorCount, 0) << conn.Messages.join(QLatin1Char('\n')).toStdString();

    TBRNEntity* customer = entity(0);
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->Name, QStringLiteral("customer"));
    // The spelling comes from the catalogue row, not from the capitals used in TablesToLoad.
    EXPECT_EQ(customer->SchemaName, QStringLiteral("sales"));
    EXPECT_EQ(customer->Comment, QStringLiteral("People who buy"));
    ASSERT_EQ(customer->AttributeCount(), 3);
    TBRNAttribute* id = customer->GetAttribute(0);
    TBRNAttribute* name = customer->GetAttribute(1);
    TBRNAttribute* note = customer->GetAttribute(2);
    EXPECT_TRUE(id->IsNotNull());
    EXPECT_TRUE(id->IsPrimaryKey());
    EXPECT_EQ(customer->PrimaryKey->NameTemplate, QStringLiteral("pk_customer"));
    // RE_NOTREQUIRED "Y" after RE_REQUIRED "Y": nullable; the character length wins.
    EXPECT_FALSE(name->IsNotNull());
    EXPECT_EQ(name->DataType->Length, QStringLiteral("40"));
    // One outer pair of parentheses is removed, so ((0)) becomes (0) and not 0.
    EXPECT_EQ(name->GetDefaultValue(), QStringLiteral("(0)"));
    // The catalogue holds the word NULL as text here, and it is read as no collation. The default
    // of the note column, written in small letters, is treated the same way.
    EXPECT_EQ(name->Collation, QString());
    EXPECT_EQ(note->GetDefaultValue(), QString());

    // Two catalogue rows carry the name ix_name and must merge into one index with two columns.
    ASSERT_EQ(customer->Indexes.Count(), 1);
    TBRNIndex* index = customer->GetIndex(0);
    EXPECT_EQ(index->NameTemplate, QStringLiteral("ix_name"));
    // The type is stored in capitals although the catalogue says unique in small letters.
    EXPECT_EQ(index->IndexType, QStringLiteral("UNIQUE"));
    ASSERT_EQ(index->ColumnCount(), 2);
    // The first row names a column of the table and is linked to it by its ID. The second,
    // lower(note), matches no column and is kept as an expression.
    EXPECT_EQ(index->GetColumn(0)->AttributeID, name->ID);
    EXPECT_EQ(index->GetColumn(1)->Expression, QStringLiteral("lower(note)"));

    // Three rows share one trigger name and give one trigger, its text put together in the order
    // of seq.
    ASSERT_EQ(customer->Triggers.Count(), 1);
    EXPECT_EQ(customer->GetTrigger(0)->Code, QStringLiteral("CREATE TRIGGER trgBEFORE INSERTON customer"));

    // A quote in the table name stays inside the catalogue literal.
    TBRNEntity* ohara = entity(1);
    ASSERT_NE(ohara, nullptr);
    EXPECT_EQ(ohara->Name, QStringLiteral("O'Hara"));
    ASSERT_EQ(ohara->AttributeCount(), 1);
    // Blank defaults lose their trailing blanks here (post-processing quotes blank-only ones).
    EXPECT_EQ(ohara->GetAttribute(0)->GetDefaultValue(), QString());
    // Only the two requested tables were loaded; the third one in the catalogue was left out.
    EXPECT_EQ(entity(2), nullptr);

    QList<TBRNNamedObject*> views;
    dictionary.GetViews(views);
    ASSERT_EQ(views.size(), 1);
    // The two rows of v1 form one view. Each row ends with a line break of its own, and the
    // leading blank of the second row is kept.
    EXPECT_EQ(static_cast<TBRNView*>(views.at(0))->Code, QStringLiteral("SELECT 1\r\n UNION SELECT 2\r\n"));
    EXPECT_TRUE(conn.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Adding column \"customer.name\".")));

    // One foreign key of two rows gives one relationship with two pairs; a
    // row naming a table that was not loaded is left out without a message.
    QList<TBRNNamedObject*> relationships;
    dictionary.GetRelationships(relationships);
    ASSERT_EQ(relationships.size(), 1);
    auto* relationship = static_cast<TBRNRelationship*>(relationships.at(0));
    EXPECT_EQ(relationship->ParentEntity(), customer);
    EXPECT_EQ(relationship->ChildEntity(), ohara);
    // The first row of the key says cascade, which gives 2, and SET_NULL, which gives 3. The
    // second row has x and y in the same places, and these must not overwrite the rules already
    // read.
    EXPECT_EQ(relationship->DeleteRule, 2);
    EXPECT_EQ(relationship->UpdateRule, 3);
    // Both rows add a pair, id with k and name with k, so the same child column may appear twice.
    EXPECT_EQ(relationship->PairCount(), 2);
    EXPECT_EQ(relationship->ForeignKeyConstraint->NameTemplate, QStringLiteral("fk_two"));

    QList<TBRNNamedObject*> domains;
    dictionary.GetDomains(domains);
    ASSERT_EQ(domains.size(), 1);
    auto* domain = static_cast<TBRNDomain*>(domains.at(0));
    EXPECT_EQ(domain->Name, QStringLiteral("money_amount"));
    EXPECT_EQ(domain->DataType->ListName, QStringLiteral("NUMERIC"));
    EXPECT_EQ(domain->DataType->Length, QStringLiteral("12"));
    // Defaults of domains lose one outer pair of parentheses, just as column defaults do.
    EXPECT_EQ(domain->GetDefault(), QStringLiteral("(0)"));
    EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE >= 0"));
}

// Breaks two per-table queries and then the table list itself, to show how far each failure
// reaches while the load is allowed to continue.
TEST_F(CatalogueLoadersTest, FailuresAreLoggedPerObjectAndTheLoadGoesOn)
{
    conn.Queries[mqTablePKCon] = QStringLiteral("SELECT * FROM no_such_table WHERE tbl = '%s'");
    // The table exists but has no column x, so this query fails when it runs for a table.
    conn.Queries[mqTableUniqueCons] = QStringLiteral("SELECT * FROM cat_pk WHERE x = '%d'");
    conn.LoadFromDatabase(&dictionary);
    // Two broken queries, each run for two tables, give four errors.
    EXPECT_EQ(conn.ErrorCount, 4);
    const QString log = conn.Messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving primary key for table \"customer\".")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving unique table constraints for table \"O'Hara\".")));
    // Everything else still came in.
    ASSERT_NE(entity(0), nullptr);
    EXPECT_EQ(entity(0)->Indexes.Count(), 1);
    EXPECT_EQ(entity(0)->Triggers.Count(), 1);

    // Cleared between the loads, so that the single error expected below is the new one and is not
    // added to the four before it.
    conn.Clear();
    // With the table list itself unreadable no table is reached, so there is one error and no
    // message per table.
    conn.Queries[mqTables] = QStringLiteral("SELECT broken FROM");
    TBRNDataDictionary other;
    conn.LoadTables(&other);
    EXPECT_EQ(conn.ErrorCount, 1);
    EXPECT_TRUE(conn.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Error while retrieving tables. ")));
}

// The error raised while reading the primary key passes through the loaders around it. Each logs
// its own message before passing it on, so the log names the key, the table and the table list,
// and the exception then reaches the caller.
TEST_F(CatalogueLoadersTest, WithoutContinueOnErrorTheFirstErrorEndsTheLoadLoggedByEveryLoader)
{
    conn.ContinueOnError = false;
    conn.Queries[mqTablePKCon] = QStringLiteral("SELECT * FROM no_such_table WHERE tbl = '%s'");
    EXPECT_ANY_THROW(conn.LoadFromDatabase(&dictionary));
    const QString log = conn.Messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving primary key for table \"customer\".")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving table \"customer\". ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving tables. ")));
    // The second table was never reached.
    EXPECT_EQ(entity(1), nullptr);
}

// The queries for indexes, triggers and views are still in place, so the empty results can only
// come from the switches. Columns have no switch set here and must load as usual.
TEST_F(CatalogueLoadersTest, SwitchesTurnSteps0ff)
{
    for (const char* option : {"RevEngIndexes", "RevEngTriggers", "RevEngViews"})
        conn.ImportOptions.SetValue(QString::fromLatin1(option), QStringLiteral("0"));
    conn.LoadFromDatabase(&dictionary);
    ASSERT_NE(entity(0), nullptr);
    EXPECT_EQ(entity(0)->AttributeCount(), 3);
    EXPECT_EQ(entity(0)->Indexes.Count(), 0);
    EXPECT_EQ(entity(0)->Triggers.Count(), 0);
    QList<TBRNNamedObject*> views;
    dictionary.GetViews(views);
    EXPECT_TRUE(views.isEmpty());
}

// --- The query-driven connection ---------------------------------------------------------

namespace {

// Stands in for the real import model and only records what the connection hands over, in order,
// so the test can compare the exact sequence of rows.
class catload_ImportModel : public TBRNImportModel {
public:
    explicit catload_ImportModel(std::vector<std::pair<QString, QString>>* rows) : m_rows(rows) {}
    void Open() override {}
    // The name comments has no section in the query file below; rows reach it only through the
    // target column of the queries section.
    QStringList TableNames() const override
    {
        return {QStringLiteral("tables"), QStringLiteral("columns"), QStringLiteral("queries"),
                QStringLiteral("comments")};
    }
    // Settings are flattened to text such as table_name=t1;schema_name=sales, which keeps the
    // column order of the query visible in the comparison.
    void AddRow(const QString& table, const TBRNSettingsList& values) override
    {
        m_rows->emplace_back(table, values.GetAsText());
    }
    void LoadIntoDictionary(TBRNDataDictionary*, const QString&, const QString&) override {}

private:
    // Not owned: the list belongs to the connection, which must outlive the model.
    std::vector<std::pair<QString, QString>>* m_rows;
};

class catload_ExConnection : public TExDBConnection {
public:
    explicit catload_ExConnection(const QString& file)
    {
        Access.DatabaseName = file;
        DefaultQuery = CreateQuery();
    }
    ~catload_ExConnection() override { DefaultQuery.reset(); }
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<TQtPackQuery>(this, &Access); }
    // Each model writes into the list kept by the connection, so the rows remain readable after
    // the model is gone.
    std::unique_ptr<TBRNImportModel> CreateImportModel() override
    {
        return std::make_unique<catload_ImportModel>(&Rows);
    }
    std::vector<std::pair<QString, QString>> Rows;
    TQtPackConnection Access{QStringLiteral("QSQLITE")};
};

} // namespace

TEST(ExDBConnectionTest, RunsTheSectionsPerSchemaIntoTheImportModel)
{
    SetAppFolder(testsupport::appDir());
    testsupport::TempDir dir;
    catload_ExConnection conn(dir.file(QStringLiteral("ex.db")));
    conn.SetDBID(QStringLiteral("postgresql15"));
    // Opened directly, because the tables have to be created before Connect is called further
    // down.
    conn.Access.Open();
    for (const char* sql : {
             "CREATE TABLE sch (schema_name)",
             "INSERT INTO sch VALUES ('sales'), ('O''Brien')",
             "CREATE TABLE tbl (schema_name, table_name)",
             "INSERT INTO tbl VALUES ('sales', 't1'), ('sales', 't2'), ('O''Brien', 't3')",
             "CREATE TABLE extra (target, sql)",
             "INSERT INTO extra VALUES ('comments', 'SELECT ''hello'' AS comment'), ('comments', 'SELECT broken FROM')",
         })
        conn.ExecuteSQL(QString::fromLatin1(sql));
    conn.QueryFileName = dir.file(QStringLiteral("ex.mdq"));
    // Double brackets open a section, and names between percent signs are replaced by query
    // parameters. With db filled in, the condition in single brackets reads 'x' <> 'db', which is
    // true and filters out nothing. The descending order puts sales ahead of O'Brien, and the
    // apostrophe in the latter must be escaped when it is put into the next queries.
    testsupport::writeBytes(conn.QueryFileName,
                            "{ test catalogue }\n"
                            "[[schemas]]\n"
                            "SELECT schema_name FROM sch ORDER BY 1 DESC\n"
                            "[[tables]]\n"
                            "SELECT table_name, schema_name FROM tbl WHERE schema_name = '%schema_name%'"
                            " [AND 'x' <> '%database_name%'] ORDER BY 1\n"
                            "[[queries]]\n"
                            "SELECT target, sql FROM extra WHERE 'sales' = '%schema_name%'\n");
    conn.ConnectionParameters.SetValue(QStringLiteral("DATABASENAME"), QStringLiteral("db"));
    // Called after DATABASENAME is set, since the connection parameter has to arrive among the
    // query parameters as database_name.
    conn.Connect();
    EXPECT_EQ(conn.QueryParameters.GetValue(QStringLiteral("database_name")), QStringLiteral("db"));

    // A null dictionary is enough here because the recording model ignores it.
    conn.LoadFromDatabase(nullptr);
    // For sales come its two tables, then the rows of extra. Each of those is recorded and its sql
    // run at once, so hello appears between the two queries rows. The broken one adds no row and
    // does not stop the load. For O'Brien the queries section selects nothing, which leaves only
    // t3.
    std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("tables"), QStringLiteral("table_name=t1;schema_name=sales")},
        {QStringLiteral("tables"), QStringLiteral("table_name=t2;schema_name=sales")},
        {QStringLiteral("queries"), QStringLiteral("target=comments;sql=SELECT 'hello' AS comment")},
        {QStringLiteral("comments"), QStringLiteral("comment=hello")},
        {QStringLiteral("queries"), QStringLiteral("target=comments;sql=SELECT broken FROM")},
        {QStringLiteral("tables"), QStringLiteral("table_name=t3;schema_name=O'Brien")},
    };
    // The sizes must agree first, since at() throws for an index past the end.
    ASSERT_EQ(conn.Rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(conn.Rows.at(i).first, expected.at(i).first) << i;
        EXPECT_EQ(conn.Rows.at(i).second, expected.at(i).second) << i;
    }
    // The parameter keeps the schema handled last.
    EXPECT_EQ(conn.QueryParameters.GetValue(QStringLiteral("schema_name")), QStringLiteral("O'Brien"));

    // One schema named by the connection: the schemas section is not asked.
    conn.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), QStringLiteral("sales"));
    QStringList names;
    // Names are qualified with the schema, and t3 is absent because only sales is looked at now.
    conn.GetTableNames(names, false);
    EXPECT_EQ(names, QStringList({QStringLiteral("sales.t1"), QStringLiteral("sales.t2")}));

    // A query file that is not there is an error that names it.
    catload_ExConnection missing(dir.file(QStringLiteral("ex.db")));
    missing.QueryFileName = dir.file(QStringLiteral("absent.mdq"));
    try {
        missing.LoadFromDatabase(nullptr);
        // Reached only if the load did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("absent.mdq")));
    }
    // There is no fixture here whose TearDown would do this, so the test empties the application
    // folder itself.
    SetAppFolder(QString());
}
