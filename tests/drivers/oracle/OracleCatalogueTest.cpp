// The catalogue texts of the Oracle driver, checked byte for byte for both
// targets with and without an owner, and the loaders fed with replayed rows
// keyed by those exact texts.
#include "drivers/oracle/OracleConnection.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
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

#include <gtest/gtest.h>

namespace {

// Replaces only the making of queries: whatever the connection asks is answered from the given
// rows. The building of the texts and the loaders stay those of TOracleConnection, so they are
// what the tests exercise.
class oracat_Connection : public TOracleConnection {
public:
    // The rows are not owned and must outlive the connection, so the tests declare them first.
    explicit oracat_Connection(testsupport::TReplayRows* rows) : Rows(rows) {}
    // Each call gives a new query object, and all of them work on the same rows.
    std::unique_ptr<TDBQuery> CreateQuery() override { return std::make_unique<testsupport::TReplayQuery>(this, Rows); }
    testsupport::TReplayRows* Rows;
};

// A per-table text as the shared loaders fill it.
QString oracat_ForTable(const QString& text, const QString& schema, const QString& table)
{
    QString result = text;
    // This must come before the next step, since the placeholder itself starts with "%s". With the
    // table ITEMS, the other order would turn "%schemaobject" into "ITEMSchemaobject".
    result.replace(QStringLiteral("%schemaobject"), schema);
    result.replace(QStringLiteral("%s"), table);
    // Done last, so that the single "%" it leaves cannot be taken for the start of a placeholder.
    result.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return result;
}

// Compares the name with its letter case and gives null when no table matches. The entity stays
// owned by the dictionary.
TBRNEntity* oracat_Table(const TBRNDataDictionary& dd, const QString& name)
{
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* object : list)
        if (object->Name == name)
            return static_cast<TBRNEntity*>(object);
    return nullptr;
}

} // namespace

// The loaders create model objects, so their classes are registered before each test. The app
// folder outlasts the fixture object and is therefore cleared again in TearDown.
class OracleCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    void TearDown() override { SetAppFolder(QString()); }
};

// All texts are gathered into one string under "###" headers and then compared part by part with a
// stored file. Two targets, two owners and 21 texts each give 84 parts, and the three blocks of
// the static functions bring them to 87.
TEST_F(OracleCatalogueTest, TextsOfBothTargetsMatchByteForByte)
{
    QString actual;
    // The second owner, HR'%x, holds a quote and a percent sign. The quote would end an SQL
    // literal and the percent sign could be mistaken for a placeholder, so both have to be handled
    // in each text.
    for (const char* id : {"oracle11", "oracle12"})
        for (const QString schema : {QString(), QStringLiteral("HR'%x")}) {
            TOracleConnection connection;
            connection.SetDBID(QString::fromLatin1(id));
            connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), schema);
            // The arguments are given in one call of arg(), which replaces them in a single pass.
            // Percent signs within the owner or the query text are therefore not read as further
            // place markers.
            auto add = [&](const QString& what, const QString& text) {
                actual += QStringLiteral("### %1 schema=%2 %3\n%4\n").arg(QString::fromLatin1(id), schema, what, text);
            };
            // All kinds from 0 to 13 are written, also those that answer an empty text. Their
            // headers stay in the file, so a kind that begins to answer is noticed.
            for (int kind = 0; kind < 14; ++kind)
                add(QStringLiteral("kind=%1").arg(kind), connection.GetMetadataQuery(kind));
            add(QStringLiteral("primary keys"), connection.PrimaryKeysQuery());
            add(QStringLiteral("check constraints"), connection.CheckConstraintsQuery());
            add(QStringLiteral("unique constraints"), connection.UniqueConstraintsQuery());
            add(QStringLiteral("indexes"), connection.IndexesQuery());
            add(QStringLiteral("triggers"), connection.TriggersQuery());
            add(QStringLiteral("table options"), connection.TableOptionsQuery());
            add(QStringLiteral("sequences"), connection.SequencesQuery());
        }
    // These functions are static and take the owner as an argument, so they stand outside the
    // loop. Each pair has a quote in one of the names and covers both a given and an empty owner.
    actual += QStringLiteral("### cluster columns\n%1\n%2\n")
                  .arg(TOracleConnection::ClusterColumnsQuery(QStringLiteral("O'T"), QStringLiteral("C1"), QStringLiteral("HR")),
                       TOracleConnection::ClusterColumnsQuery(QStringLiteral("T"), QStringLiteral("C'1"), QString()));
    actual += QStringLiteral("### source\n%1\n%2\n")
                  .arg(TOracleConnection::SourceQuery(QStringLiteral("P'1"), QStringLiteral("PROCEDURE"), QStringLiteral("HR")),
                       TOracleConnection::SourceQuery(QStringLiteral("TRG"), QStringLiteral("TRIGGER"), QString()));
    actual += QStringLiteral("### disabled trigger\n%1\n").arg(TOracleConnection::DisabledTriggerQuery(QStringLiteral("T'R")));
    // The path leads into the source tree, so an update changes the stored file itself.
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/oracle/golden/catalogue_texts.txt");
    // The variable only has to be set; its value does not matter, and even an empty one counts.
    // The file is then read back below, so such a run compares the new texts with themselves and
    // proves nothing about them.
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        testsupport::writeBytes(path, actual.toUtf8());
    // Splitting at the headers keeps the output of a failure to the one text that differs.
    const QStringList want = QString::fromUtf8(testsupport::readBytes(path)).split(QStringLiteral("\n### "));
    const QStringList got = actual.split(QStringLiteral("\n### "));
    // The loop goes by the size of the stored list, so a shorter actual list must stop the test
    // here.
    ASSERT_EQ(want.size(), got.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(got.at(i), want.at(i));

    // The owner filter of the columns: the given owner, else the table's own.
    TOracleConnection connection;
    // The placeholder is still in the text at this point; oracat_ForTable shows how it is filled
    // for each table.
    EXPECT_TRUE(connection.GetMetadataQuery(2).endsWith(QStringLiteral(" AND (col.OWNER='%schemaobject') ORDER BY col.COLUMN_ID")));
    EXPECT_TRUE(connection.GetMetadataQuery(3).isEmpty());
    EXPECT_TRUE(connection.GetMetadataQuery(11).isEmpty());
    // Sixteen commas separate seventeen owners.
    EXPECT_EQ(TOracleConnection::ExcludedOwners().count(QLatin1Char(',')), 16);
}

// One load runs over a small invented shop of two tables, and the dictionary is then checked
// object by object. Each answer is registered under the exact query text, so a text that changes
// no longer finds its rows. The rows hold the odd forms the loaders must cope with, such as padded
// flags, quoted names and expressions in place of columns.
TEST_F(OracleCatalogueTest, ReplayedCatalogueGivesTheDictionary)
{
    testsupport::TReplayRows rows;
    oracat_Connection connection(&rows);
    connection.SetDBID(QStringLiteral("oracle12"));
    // The target and the owner must be set before the first rows.Add, because the connection is
    // asked for the texts that serve as keys.
    connection.ConnectionParameters.SetValue(QStringLiteral("SCHEMANAME"), QStringLiteral("HR"));
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("oracle12"));
    // Tables are named with their owner. OTHER is not in the list, yet the primary key rows below
    // mention it, as the catalogue query answers for the whole owner.
    connection.TablesToLoad = {QStringLiteral("HR.ORDERS"), QStringLiteral("HR.ITEMS")};
    // An invalid QVariant stands for SQL NULL, which the loaders have to tell from "0".
    const QVariant null;

    // SEQ_ORDERS has a maximum of 28 nines, too large for a 64-bit integer, so the limits are kept
    // as text. SEQ_RING takes the other side of each choice: a minimum with a fraction, cycling,
    // ordering and a cache size of 0.
    rows.Add(connection.SequencesQuery(),
             {"SEQUENCE_OWNER", "SEQUENCE_NAME", "MIN_VALUE", "MAX_VALUE", "INCREMENT_BY", "CYCLE_FLAG", "ORDER_FLAG",
              "CACHE_SIZE", "LAST_NUMBER"},
             {{"HR", "SEQ_ORDERS", "1", "9999999999999999999999999999", "1", "N", "N", "20", "21"},
              {"HR", "SEQ_RING", "-5.7", "100", "2", "Y", "Y", "0", "1"}});
    rows.Add(connection.GetMetadataQuery(1), {"re_schemaname", "re_tablename", "re_comment"},
             {{"HR", "ORDERS", "Orders of the shop"}, {"HR", "ITEMS", null}});
    // The cells of both column lists below follow the order of these names.
    const QStringList columnFields{"re_columnname", "re_datatype",   "re_length", "re_char_length", "re_precision", "re_scale",
                                   "re_notrequired", "re_pos", "re_defaultvalue", "re_characterset", "re_comment"};
    // Each row is a case of its own. NAME has the length 400 but 100 characters, and 100 must be
    // taken. PRICE has precision and scale, QTY has neither, and STAMP carries its size inside the
    // type name as well as in the scale.
    rows.Add(oracat_ForTable(connection.GetMetadataQuery(2), QStringLiteral("HR"), QStringLiteral("ORDERS")), columnFields,
             {{"ID", "NUMBER", "22", "0", "10", "0", "N", "1", null, null, null},
              {"NAME", "VARCHAR2", "400", "100", null, null, "Y", "2", null, "CHAR_CS", "Buyer"},
              {"PRICE", "NUMBER", "22", "0", "10", "2", "Y", "3", "0", null, null},
              {"QTY", "NUMBER", "22", "0", null, null, "Y", "4", null, null, null},
              {"STAMP", "TIMESTAMP(6)", "11", "0", null, "6", "Y", "5", null, null, null}});
    rows.Add(oracat_ForTable(connection.GetMetadataQuery(2), QStringLiteral("HR"), QStringLiteral("ITEMS")), columnFields,
             {{"ORDER_ID", "NUMBER", "22", "0", "10", "0", "N", "1", null, null, null},
              {"LINE", "NUMBER", "22", "0", "5", "0", "N", "2", null, null, null}});
    // PK_ITEMS comes in two rows that must be joined into one key of two columns.
    rows.Add(connection.PrimaryKeysQuery(), {"re_conname", "re_columnname", "re_tablename", "re_pos", "re_schemaname"},
             {{"PK_ITEMS", "ORDER_ID", "ITEMS", "1", "HR"},
              {"PK_ITEMS", "LINE", "ITEMS", "2", "HR"},
              {"PK_ORDERS", "ID", "ORDERS", "1", "HR"},
              {"PK_OTHER", "ID", "OTHER", "1", "HR"}});
    // The first two rows are NOT NULL conditions in different spellings, one quoted and one in
    // lower case, and both must find their column. CK_GONE has the same form but names a column
    // that ORDERS does not have.
    rows.Add(connection.CheckConstraintsQuery(), {"re_conname", "re_constraint", "re_tablename", "re_schemaname"},
             {{"SYS_C0011", "\"ID\" IS NOT NULL", "ORDERS", "HR"},
              {"NN_QTY", "qty is not null", "ORDERS", "HR"},
              {"CK_PRICE", "(PRICE >= 0)", "ORDERS", "HR"},
              {"CK_GONE", "\"GONE\" IS NOT NULL", "ORDERS", "HR"}});
    rows.Add(connection.UniqueConstraintsQuery(), {"re_conname", "re_columnname", "re_pos", "re_tablename", "re_schemaname"},
             {{"UQ_NAME", "NAME", "1", "ORDERS", "HR"}, {"UQ_NAME", "QTY", "2", "ORDERS", "HR"}});
    // Rows of the same index name form one index. IX_UPPER and IX_DESC name hidden SYS_NC columns,
    // and the expression tells what is indexed: a real function call in the first, just the quoted
    // column name in the second. Oracle stores descending columns in this way.
    rows.Add(connection.IndexesQuery(),
             {"re_indexname", "re_schemaname", "re_columnname", "re_sortoption", "re_indextype", "re_tablename", "re_expression"},
             {{"IX_PRICE", "HR", "PRICE", "DESC", "NONUNIQUE", "ORDERS", null},
              {"IX_PRICE", "HR", "QTY", "ASC", "NONUNIQUE", "ORDERS", null},
              {"IX_UPPER", "HR", "SYS_NC00006$", "ASC", "UNIQUE", "ORDERS", "UPPER(\"NAME\")"},
              {"IX_DESC", "HR", "SYS_NC00007$", "DESC", "NONUNIQUE", "ITEMS", "\"LINE\""}});
    rows.Add(connection.TriggersQuery(), {"re_triggername", "RE_SCHEMANAME", "RE_TABLENAME"}, {{"TRG_ORDERS", "HR", "ORDERS"}});
    // The source arrives line by line with the line ends inside the text, and has to be joined
    // again. The "100%" is there to show what becomes of a percent sign in code.
    rows.Add(TOracleConnection::SourceQuery(QStringLiteral("TRG_ORDERS"), QStringLiteral("TRIGGER"), QStringLiteral("HR")),
             {"NAME", "LINE", "TEXT"},
             {{"TRG_ORDERS", "1", "TRIGGER TRG_ORDERS BEFORE INSERT ON ORDERS\n"},
              {"TRG_ORDERS", "2", "BEGIN :new.STAMP := SYSTIMESTAMP; -- 100%\n"},
              {"TRG_ORDERS", "3", "END;"}});
    // The CACHE flags are padded with blanks, so they only match after trimming. ITEMS lies in a
    // cluster and ORDERS does not, which leads to two quite different option texts.
    rows.Add(connection.TableOptionsQuery(),
             {"TABLE_NAME", "OWNER", "CLUSTER_NAME", "PCT_FREE", "PCT_USED", "INI_TRANS", "INITIAL_EXTENT", "NEXT_EXTENT",
              "MIN_EXTENTS", "MAX_EXTENTS", "PCT_INCREASE", "FREELISTS", "FREELIST_GROUPS", "BUFFER_POOL",
              "TABLESPACE_NAME", "LOGGING", "CACHE", "MONITORING", "DEPENDENCIES"},
             {{"ITEMS", "HR", "C_ORDERS", "10", null, "1", "65536", null, "1", null, null, null, null, "DEFAULT", "USERS",
               "NO", "    Y", "YES", "ENABLED"},
              {"ORDERS", "HR", null, "10", null, "1", "65536", "1048576", "1", "2147483645", null, null, null, "DEFAULT",
               "USERS", "YES", "    N", "YES", "DISABLED"}});
    // Only ITEMS needs this answer, since ORDERS has no cluster name.
    rows.Add(TOracleConnection::ClusterColumnsQuery(QStringLiteral("ITEMS"), QStringLiteral("C_ORDERS"), QStringLiteral("HR")),
             {"TAB_COLUMN_NAME"}, {{"ORDER_ID"}, {"LINE"}});
    rows.Add(connection.GetMetadataQuery(9), {"re_schemaname", "re_procname"}, {{"HR", "PURGE"}});
    // The run of blanks after PROCEDURE and the semicolon inside the string literal are
    // deliberate: the first must shrink to one blank, the second must stay as it is.
    rows.Add(TOracleConnection::SourceQuery(QStringLiteral("PURGE"), QStringLiteral("PROCEDURE"), QStringLiteral("HR")),
             {"TEXT"}, {{"PROCEDURE    PURGE AS\n"}, {"BEGIN DELETE FROM ORDERS WHERE NAME = 'x;y'; END;"}});
    rows.Add(connection.GetMetadataQuery(10), {"re_schemaname", "re_procname"}, {{"HR", "TOTAL"}});
    rows.Add(TOracleConnection::SourceQuery(QStringLiteral("TOTAL"), QStringLiteral("FUNCTION"), QStringLiteral("HR")),
             {"TEXT"}, {{"FUNCTION TOTAL RETURN NUMBER AS\n"}, {"BEGIN RETURN 1; END;"}});
    rows.Add(connection.GetMetadataQuery(8), {"re_viewname", "re_body", "RE_SCHEMANAME"},
             {{"OPEN_ORDERS", "SELECT ID FROM ORDERS", "HR"}});
    rows.Add(connection.GetMetadataQuery(13),
             {"re_parentschema", "re_parent", "re_parentcolumn", "re_childschema", "re_child", "re_childcolumn", "re_pos",
              "re_deleterule", "re_conname", "re_parentconname", "re_deferrable"},
             {{"HR", "ORDERS", "ID", "HR", "ITEMS", "ORDER_ID", "1", "CASCADE", "FK_ITEMS_ORDERS", "PK_ORDERS", "NOT DEFERRABLE"}});

    // A view template that does not write the CREATE: the view's code does.
    connection.DatabaseSettings()->SQLCreateView = QStringLiteral("%viewcode%%terminator%");
    // The answers and the view template have to be in place before this call, which runs all the
    // queries.
    connection.LoadFromDatabase(&dd);
    // Each registered text must have been asked for. A loader that leaves a query out or words it
    // differently shows up here with the text that was not used.
    EXPECT_TRUE(rows.Unused().isEmpty()) << rows.Unused().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();

    TBRNEntity* orders = oracat_Table(dd, QStringLiteral("ORDERS"));
    TBRNEntity* items = oracat_Table(dd, QStringLiteral("ITEMS"));
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(orders->Comment, QStringLiteral("Orders of the shop"));
    ASSERT_EQ(orders->AttributeCount(), 5);
    TBRNAttribute* id = orders->FindAttributeByName(QStringLiteral("ID"));
    EXPECT_EQ(id->DataType->ListName, QStringLiteral("NUMBER"));
    EXPECT_EQ(id->DataType->Length, QStringLiteral("10"));
    EXPECT_EQ(id->DataType->Precision, 0);
    // NOT NULL comes from the column and keeps the catalogue's constraint name.
    EXPECT_TRUE(id->IsNotNull());
    EXPECT_EQ(id->NotNullCon()->NameTemplate, QStringLiteral("SYS_C0011"));
    TBRNAttribute* name = orders->FindAttributeByName(QStringLiteral("NAME"));
    EXPECT_EQ(name->DataType->ListName, QStringLiteral("VARCHAR2"));
    // The number of characters was taken, not the length of 400.
    EXPECT_EQ(name->DataType->Length, QStringLiteral("100"));
    EXPECT_EQ(name->Comment, QStringLiteral("Buyer"));
    TBRNAttribute* price = orders->FindAttributeByName(QStringLiteral("PRICE"));
    EXPECT_EQ(price->DataType->Length, QStringLiteral("10"));
    EXPECT_EQ(price->DataType->Precision, 2);
    TBRNAttribute* qty = orders->FindAttributeByName(QStringLiteral("QTY"));
    // NULL for precision and scale becomes 0 in both fields.
    EXPECT_EQ(qty->DataType->Length, QStringLiteral("0"));
    EXPECT_EQ(qty->DataType->Precision, 0);
    // The column row of QTY says it may be empty; the NOT NULL comes only from the check NN_QTY,
    // whose lower-case name was matched to the column.
    EXPECT_TRUE(qty->IsNotNull());
    // The size in TIMESTAMP(6) is cut from the type name and appears as the length.
    EXPECT_EQ(orders->FindAttributeByName(QStringLiteral("STAMP"))->DataType->ListName, QStringLiteral("TIMESTAMP"));
    EXPECT_EQ(orders->FindAttributeByName(QStringLiteral("STAMP"))->DataType->Length, QStringLiteral("6"));

    EXPECT_EQ(orders->PrimaryKey->NameTemplate, QStringLiteral("PK_ORDERS"));
    EXPECT_EQ(items->PrimaryKey->NameTemplate, QStringLiteral("PK_ITEMS"));
    EXPECT_EQ(items->PrimaryKey->GetAttributeIDs().count(), 2);
    // The check of a column that is not there stays a check; the others are
    // the price check and the unique constraint.
    QStringList constraints;
    // Each constraint becomes one line of type, name, value and number of columns, so a single
    // comparison covers their order and count as well. SYS_C0011 and NN_QTY must be missing, since
    // they have moved to their columns. The unique constraint has no value, which leaves two
    // blanks in its line.
    for (int i = 0; i < orders->TableConstraints.Count(); ++i) {
        const TBRNConstraint* c = orders->GetTableConstraint(i);
        constraints.append(QStringLiteral("%1 %2 %3 %4").arg(c->ConstraintType).arg(c->NameTemplate, c->Value).arg(c->GetAttributeIDs().count()));
    }
    // The outer parentheses of (PRICE >= 0) are gone.
    EXPECT_EQ(constraints, (QStringList{QStringLiteral("%1 CK_PRICE PRICE >= 0 0").arg(ctCheck),
                                        QStringLiteral("%1 CK_GONE \"GONE\" IS NOT NULL 0").arg(ctCheck),
                                        QStringLiteral("%1 UQ_NAME  2").arg(ctUnique)}));

    ASSERT_EQ(orders->Indexes.Count(), 2);
    TBRNIndex* byPrice = orders->GetIndex(0);
    EXPECT_EQ(byPrice->NameTemplate, QStringLiteral("IX_PRICE"));
    // NONUNIQUE is stored as an empty type, while UNIQUE is kept as a word.
    EXPECT_EQ(byPrice->IndexType, QString());
    ASSERT_EQ(byPrice->ColumnCount(), 2);
    TBRNIndex* upper = orders->GetIndex(1);
    EXPECT_EQ(upper->IndexType, QStringLiteral("UNIQUE"));
    ASSERT_EQ(upper->ColumnCount(), 1);
    EXPECT_EQ(upper->GetColumn(0)->Expression, QStringLiteral("UPPER(\"NAME\")"));
    ASSERT_EQ(items->Indexes.Count(), 1);
    ASSERT_EQ(items->GetIndex(0)->ColumnCount(), 1);
    // The expression "LINE" in quotes names just a column, so it became a plain index column and
    // no expression remains.
    EXPECT_EQ(items->GetIndex(0)->GetColumn(0)->Expression, QString());

    ASSERT_EQ(orders->Triggers.Count(), 1);
    // The code gets CREATE OR REPLACE in front, its line ends become CR LF, and the percent sign
    // is doubled.
    EXPECT_EQ(orders->GetTrigger(0)->Code,
              QStringLiteral("CREATE OR REPLACE TRIGGER TRG_ORDERS BEFORE INSERT ON ORDERS\r\nBEGIN :new.STAMP := "
                             "SYSTIMESTAMP; -- 100%%\r\nEND;"));
    // Options that are NULL in the row, such as PCT_USED or FREELISTS, leave no line. The flags
    // are turned into words: CACHE with N gives NOCACHE, and DEPENDENCIES with DISABLED gives
    // NOROWDEPENDENCIES.
    EXPECT_EQ(orders->TableOptions, QStringLiteral("PCTFREE 10\r\nINITRANS 1\r\nSTORAGE (\r\n    INITIAL 65536\r\n    NEXT "
                                                   "1048576\r\n    MINEXTENTS 1\r\n    MAXEXTENTS 2147483645\r\n    "
                                                   "BUFFER_POOL DEFAULT\r\n) \r\nTABLESPACE USERS\r\nLOGGING\r\nNOCACHE\r\n"
                                                   "MONITORING\r\nNOROWDEPENDENCIES\r\n"));
    // For a table in a cluster, the cluster with its columns takes the place of the storage part.
    // PCTFREE, the extents, the tablespace and the logging are left out although the row has
    // values for them.
    EXPECT_EQ(items->TableOptions, QStringLiteral("CLUSTER C_ORDERS(ORDER_ID,LINE)\r\nCACHE\r\nMONITORING\r\nROWDEPENDENCIES\r\n"));

    QList<TBRNNamedObject*> list;
    dd.GetSequences(list);
    ASSERT_EQ(list.size(), 2);
    // The sequences come in the order of their rows, so the indexes 0 and 1 can be relied on.
    auto* seq = static_cast<TBRNSequence*>(list.at(0));
    EXPECT_EQ(seq->Name, QStringLiteral("SEQ_ORDERS"));
    EXPECT_EQ(seq->SchemaName, QStringLiteral("HR"));
    EXPECT_EQ(seq->Min, QStringLiteral("1"));
    EXPECT_EQ(seq->Max, QStringLiteral("9999999999999999999999999999"));
    // The start value is the LAST_NUMBER of the catalogue.
    EXPECT_EQ(seq->Seed, 21);
    EXPECT_EQ(seq->Cycle, QStringLiteral("nocycle"));
    EXPECT_EQ(seq->Order, QStringLiteral("noorder"));
    EXPECT_EQ(seq->Cache, QStringLiteral("20"));
    EXPECT_EQ(seq->CacheCode, QStringLiteral("CACHE"));
    auto* ring = static_cast<TBRNSequence*>(list.at(1));
    // The fraction of -5.7 is cut off and not rounded, which would give -6.
    EXPECT_EQ(ring->Min, QStringLiteral("-5"));
    EXPECT_EQ(ring->Increment, 2);
    EXPECT_EQ(ring->Cycle, QStringLiteral("cycle"));
    EXPECT_EQ(ring->Order, QStringLiteral("order"));
    // A cache size of 0 means no cache, and the word takes the place of the number.
    EXPECT_EQ(ring->Cache, QStringLiteral("nocache"));
    EXPECT_EQ(ring->CacheCode, QStringLiteral("NOCACHE"));

    list.clear();
    dd.GetViews(list);
    ASSERT_EQ(list.size(), 1);
    // The name stays a placeholder in the code, so the text does not hold the view's present name.
    EXPECT_EQ(static_cast<TBRNView*>(list.front())->Code,
              QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\nSELECT ID FROM ORDERS"));
    list.clear();
    dd.GetProcedures(list);
    ASSERT_EQ(list.size(), 2);
    // The procedure comes first and the function second. Both are held as TBRNProcedure, and only
    // the code tells them apart.
    EXPECT_EQ(static_cast<TBRNProcedure*>(list.at(0))->Code,
              QStringLiteral("CREATE OR REPLACE PROCEDURE PURGE AS\r\nBEGIN DELETE FROM ORDERS WHERE NAME = 'x;y'; END;"));
    EXPECT_EQ(static_cast<TBRNProcedure*>(list.at(1))->Code,
              QStringLiteral("CREATE OR REPLACE FUNCTION TOTAL RETURN NUMBER AS\r\nBEGIN RETURN 1; END;"));
    list.clear();
    dd.GetRelationships(list);
    ASSERT_EQ(list.size(), 1);
    // The rule CASCADE of the catalogue is stored as 2.
    EXPECT_EQ(static_cast<TBRNRelationship*>(list.front())->DeleteRule, 2);
}

// The first half covers the three answers about a trigger: disabled, enabled and no row. The
// second half lets a source query fail and checks that the error ends up in Messages and not in an
// exception.
TEST_F(OracleCatalogueTest, DisabledTriggerAndFailingSourceRead)
{
    testsupport::TReplayRows rows;
    oracat_Connection connection(&rows);
    connection.SetDBID(QStringLiteral("oracle12"));
    // The quote in T'R also checks the escaping, because the connection must ask with exactly the
    // text registered here.
    rows.Add(TOracleConnection::DisabledTriggerQuery(QStringLiteral("T'R")), {"RE_DISABLED"}, {{"DISABLED"}});
    rows.Add(TOracleConnection::DisabledTriggerQuery(QStringLiteral("ON")), {"RE_DISABLED"}, {{"ENABLED"}});
    rows.AddEmpty(TOracleConnection::DisabledTriggerQuery(QStringLiteral("NONE")), {"RE_DISABLED"});
    EXPECT_TRUE(connection.IsTriggerDisabled(QStringLiteral("T'R")));
    EXPECT_FALSE(connection.IsTriggerDisabled(QStringLiteral("ON")));
    // An unknown trigger gives no row and counts as not disabled.
    EXPECT_FALSE(connection.IsTriggerDisabled(QStringLiteral("NONE")));
    rows.AddError(TOracleConnection::SourceQuery(QStringLiteral("P"), QStringLiteral("PROCEDURE"), QString()),
                  QStringLiteral("ORA-00942: table or view does not exist"));
    // The caller gets an empty text when the source cannot be read, so an empty result alone does
    // not tell a failure from missing code.
    EXPECT_EQ(connection.ReadSource(QStringLiteral("P"), QString(), QStringLiteral("PROCEDURE")), QString());
    EXPECT_TRUE(connection.Messages.join(QLatin1Char('\n')).contains(
        QStringLiteral("Error while retrieving code for object \"P\".ORA-00942")))
        << connection.Messages.join(QLatin1Char('\n')).toStdString();
}
