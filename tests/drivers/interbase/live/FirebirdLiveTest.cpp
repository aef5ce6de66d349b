// The Firebird driver on the embedded Firebird engine (scripts/live-servers.sh
// sets TARVIK_FB_DIR); skips when it is not set.
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "drivers/interbase/InterBaseConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zEntity.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace {

// Drives the InterBase and Firebird drivers against a real engine, with a new database file for
// each test. The usual path is to build the shop model, create it through the restructure object,
// insert rows, then alter the database and query it or read it back. Models are compared as the
// text of their create scripts, so a model first has to be put into the form the catalogue
// returns. Connections to the same file see each other's work only after a commit, and the helpers
// that use ASSERT return to the caller, which must test HasFatalFailure itself.
QString fblive_Env(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

// Leaves each test with an open connection to an empty database of its own; the settings come from
// environment variables.
class FirebirdLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fblive_Env("TARVIK_FB_DIR").isEmpty())
            TARVIK_LIVE_SKIP() << "TARVIK_FB_DIR is not set";
        SetAppFolder(testsupport::appDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        // The random number keeps databases of separate runs in the same folder from colliding.
        file = fblive_Env("TARVIK_FB_DIR") + QStringLiteral("/drv_%1.fdb").arg(QRandomGenerator::global()->bounded(100000000));
        createDatabase(file);
        // The parameters and the DBID have to be in place before Connect.
        parameters(connection);
        connection.SetDBID(QStringLiteral("firebird3"));
        connection.Restructure->HeaderProductName = QStringLiteral("Tarvik for Databases");
        connection.Connect();
    }
    void TearDown() override
    {
        // Closed first, so that the engine has let go of the file when it is removed.
        connection.Disconnect();
        // TearDown also runs when SetUp ended at the skip; the name is still empty then and there
        // is nothing to remove.
        if (!file.isEmpty())
            QFile::remove(file);
        SetAppFolder(QString());
    }

    // Also used for the second connections that tests open, so that they reach the same file with
    // the same user.
    void parameters(TDBConnection& on)
    {
        on.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), file);
        on.ConnectionParameters.SetValue(QStringLiteral("UserName"), fblive_Env("TARVIK_FB_USER"));
        on.ConnectionParameters.SetValue(QStringLiteral("Password"), fblive_Env("TARVIK_FB_PASSWORD"));
    }

    // Connecting to a file that does not exist fails, as a test below checks, so isql-fb has to
    // make the database first.
    static void createDatabase(const QString& path)
    {
        testsupport::TempDir dir;
        testsupport::writeBytes(dir.file(QStringLiteral("create.sql")),
                                QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3';\n")
                                    .arg(path, fblive_Env("TARVIK_FB_USER"), fblive_Env("TARVIK_FB_PASSWORD"))
                                    .toUtf8());
        // QProcess::execute waits for the end and returns a negative number when the program
        // cannot be started or crashes, so the comparison with 0 covers that as well.
        ASSERT_EQ(QProcess::execute(QStringLiteral("isql-fb"),
                                    {QStringLiteral("-q"), QStringLiteral("-i"), dir.file(QStringLiteral("create.sql"))}),
                  0);
    }

    // Returns the first column as text. Callers therefore join what they want to see into one
    // expression, such as name || '/' || customer_id.
    QString queryText(const QString& sql)
    {
        connection.OpenSQL(sql);
        const QString value = TDBQuery::FieldText(connection.DefaultQuery->Fields().at(0));
        connection.DefaultQuery->Close();
        return value;
    }

    // The model created through the driver, then the rows inserted and committed.
    void createWithRows(TBRNDataDictionary& model, const QStringList& rows)
    {
        TDBRestructure* rs = connection.Restructure.get();
        rs->Clear();
        rs->Script.clear();
        // With false the statements run on the database at once. A failed ASSERT leaves only this
        // helper, so the tests check HasFatalFailure after calling it.
        ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        // Connecting again here makes the inserts independent of the state in which the run leaves
        // the connection.
        connection.Connect();
        for (const QString& sql : rows)
            connection.ExecuteSQL(sql);
        // Without the commit the rows would stay in this transaction, unseen by isql-fb and by
        // other connections.
        connection.Commit();
    }

    // Uses the fixture's own restructure object, so a test clears that object after this call and
    // before it generates its next script.
    QString scriptOf(TBRNDataDictionary* dictionary)
    {
        return livefix::livefix_CreateScript(connection.Restructure.get(), dictionary);
    }

    QString file;
    TFirebirdConnection connection;
};

namespace {

// The shop model with a trigger that numbers orders from the generator, in
// the form the catalogue gives it back.
void fblive_AsTheCatalogueKeepsIt(TBRNDataDictionary& dd, livefix::livefix_Model& m)
{
    TBRNTrigger* numbering = m.Order->AddTrigger(false);
    numbering->SetName(QStringLiteral("TRG_ORDER_NO"));
    // The trigger fills the number only when the insert gives none, so rows with an explicit
    // order_id keep it.
    numbering->Code = QStringLiteral("CREATE TRIGGER %triggername% FOR \"ORDER\"\r\nBEFORE INSERT\r\nAS\r\nBEGIN\r\n"
                                     "  IF (NEW.ORDER_ID IS NULL) THEN NEW.ORDER_ID = NEXT VALUE FOR ORDER_NO_SEQ;\r\n"
                                     "END");
    // The trigger is added after the model was built, so it is selected by hand.
    numbering->Selected = true;
    // The engine keeps no cache size of a generator.
    m.Sequence->Cache.clear();
    m.Sequence->CacheCode.clear();
    // A column's check is a check of its table; a unique constraint is the
    // unique index behind it.
    const auto tableCheck = [](TBRNEntity* table, const char* column) {
        TBRNAttribute* attribute = table->FindAttributeByName(QLatin1String(column));
        // Name and value are copied before the column's check is emptied, because the table check
        // is then made from them.
        const QString name = attribute->CheckCon()->NameTemplate;
        const QString value = attribute->CheckCon()->Value;
        attribute->SetCheckExpression(QString());
        TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
        check->SetNameTemplate(name);
        check->Value = value;
        check->Selected = true;
    };
    tableCheck(m.Customer, "STATUS");
    tableCheck(m.OrderLine, "QUANTITY");
    // The call above has already given this table a check. The unique constraint must still be the
    // first one, and the ASSERT guards that before it is deleted.
    TBRNConstraint* unique = m.Customer->GetTableConstraint(0);
    ASSERT_EQ(unique->ConstraintType, ctUnique);
    m.Customer->TableConstraints.Delete(unique);
    // Takes the place of the constraint just deleted, on the same column.
    TBRNIndex* email = m.Customer->AddIndex();
    email->SetNameTemplate(QStringLiteral("uq_customer_email"));
    email->IndexType = QStringLiteral("UNIQUE");
    email->AddColumn(m.Customer->FindAttributeByName(QStringLiteral("EMAIL")));
    // Every index has its direction.
    for (TBRNEntity* table : {m.Customer, m.Order, m.OrderLine, m.Product})
        for (int i = 0; i < table->Indexes.Count(); ++i)
            if (table->GetIndex(i)->SortOption.isEmpty())
                table->GetIndex(i)->SortOption = QStringLiteral("ASC");
    // The catalogue lists tables by name.
    QList<TBRNNamedObject*> tables;
    dd.GetEntities(tables);
    // Sorts a separate list of pointers; the dictionary itself is rearranged by the loop that
    // follows.
    std::sort(tables.begin(), tables.end(),
              [](const TBRNNamedObject* a, const TBRNNamedObject* b) { return a->Name < b->Name; });
    // Moving each table to the end in sorted order leaves them sorted. From C, A, B: moving A
    // gives C, B, A, moving B gives C, A, B, and moving C gives A, B, C.
    for (TBRNNamedObject* table : tables)
        dd.Move(dd.IndexOf(table), dd.Count() - 1);
}

} // namespace

// The shop model, created through the driver and read back, gives its own
// create script; changed and altered through the driver it keeps its rows
// and reads back as the changed model.
TEST_F(FirebirdLiveTest, CreateReadBackAndAlterKeepingRows)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("firebird3"));
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    fblive_AsTheCatalogueKeepsIt(model, parts);
    if (HasFatalFailure())
        return;
    TDBRestructure* rs = connection.Restructure.get();
    // Taken before the database is touched, as the text the model read back has to match.
    const QString expected = scriptOf(&model);
    createWithRows(model, {});
    if (HasFatalFailure())
        return;
    TBRNDataDictionary loaded;
    livefix::livefix_ReadBack(connection, loaded, QStringLiteral("firebird3"));
    EXPECT_EQ(scriptOf(&loaded).toStdString(), expected.toStdString());
    connection.Connect();

    // Rows, the order numbered by the trigger from the generator.
    connection.ExecuteSQL(QStringLiteral("INSERT INTO customer (name) VALUES ('Ann')"));
    // No order_id is given, so the trigger has to draw it from the generator.
    connection.ExecuteSQL(QStringLiteral("INSERT INTO \"ORDER\" (customer_id) VALUES (1)"));
    connection.Commit();
    EXPECT_EQ(queryText(QStringLiteral("SELECT order_id FROM \"ORDER\"")), QStringLiteral("2"));

    // Must be copied before livefix_ChangeForAlter, which changes model through the pointers in
    // parts.
    TBRNDataDictionary before;
    before.CopyFrom(model);
    livefix::livefix_ChangeForAlter(parts, QStringLiteral("1.00"));
    const QString changed = scriptOf(&model);
    // The call of scriptOf just before used this same object, so its results are cleared out of
    // the way of the alter.
    rs->Clear();
    rs->Script.clear();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    connection.Connect();
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << rs->Messages.join(QLatin1Char('\n')).toStdString() << std::endl;
    // Name and number unchanged show that the alter kept the row and did not insert it anew under
    // another number.
    EXPECT_EQ(queryText(QStringLiteral("SELECT name || '/' || customer_id FROM customer")),
              QStringLiteral("Ann/1"));
    EXPECT_EQ(queryText(QStringLiteral("SELECT order_id FROM \"ORDER\"")), QStringLiteral("2"));
    TBRNDataDictionary altered;
    livefix::livefix_ReadBack(connection, altered, QStringLiteral("firebird3"));
    // The database is compared with the changed model, so a change the alter left out shows up as
    // a difference in the text.
    EXPECT_EQ(scriptOf(&altered).toStdString(), changed.toStdString());
}

TEST_F(FirebirdLiveTest, WrongFileGivesTheEnginesMessageWithoutThePassword)
{
    TFirebirdConnection other;
    parameters(other);
    // The message is expected to contain this ending, which shows that it names the file.
    other.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), file + QStringLiteral(".missing"));
    // An unusual word, so that finding part of it in the message could only come from the
    // password.
    other.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("Open-Sesame"));
    try {
        other.Connect();
        ADD_FAILURE() << "connected to a missing file";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(".missing"))) << e.what();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Sesame"))) << e.what();
    }
    // The fixture's connection still answers after the other one failed, and an unknown trigger
    // counts as not disabled and raises no error.
    EXPECT_FALSE(connection.IsTriggerDisabled(QStringLiteral("NO_SUCH_TRIGGER")));
}

// A renamed table is made anew under its new name with its rows; the key
// that refers to it follows.
TEST_F(FirebirdLiveTest, ARenamedTableKeepsItsRows)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("firebird3"));
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    TDBRestructure* rs = connection.Restructure.get();
    // The order of the inserts follows the keys: product and customer come before the order, and
    // the order before its line. Ann's number is not given; the order refers to her as 1, the
    // first one the identity column hands out.
    createWithRows(model, {QStringLiteral("INSERT INTO product (product_code, product_variant, price) VALUES ('P1', 1, 9.5)"),
                           QStringLiteral("INSERT INTO customer (name) VALUES ('Ann')"),
                           QStringLiteral("INSERT INTO \"ORDER\" (order_id, customer_id) VALUES (7, 1)"),
                           QStringLiteral("INSERT INTO order_line (order_id, line_no, product_code, product_variant) "
                                          "VALUES (7, 1, 'P1', 1)")});
    if (HasFatalFailure())
        return;
    connection.Connect();

    TBRNDataDictionary before;
    before.CopyFrom(model);
    // Only the name changes, and only in model; before still says PRODUCT, which is how the alter
    // can tell a rename.
    parts.Product->SetName(QStringLiteral("ARTICLE"));
    rs->Clear();
    rs->Script.clear();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString log = rs->Messages.join(QLatin1Char('\n'));
    // The new table is to be made directly under its new name, without a detour through a
    // temporary one.
    EXPECT_FALSE(log.contains(QStringLiteral("_TMP"))) << log.toStdString();
    connection.Connect();
    // The price went in as 9.5 and comes out as 9.50, because the column keeps two decimals.
    EXPECT_EQ(queryText(QStringLiteral("SELECT product_code || '/' || price FROM article")), QStringLiteral("P1/9.50"));
    // The old table must be gone and not left beside the new one. The catalogue stores unquoted
    // names in capitals.
    EXPECT_EQ(queryText(QStringLiteral("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'PRODUCT'")),
              QStringLiteral("0"));
    // The key of the order lines now refers to the new table.
    EXPECT_EQ(queryText(QStringLiteral("SELECT TRIM(pt.rdb$relation_name) FROM rdb$relation_constraints c "
                                       "JOIN rdb$ref_constraints r ON r.rdb$constraint_name = c.rdb$constraint_name "
                                       "JOIN rdb$relation_constraints pt ON pt.rdb$constraint_name = r.rdb$const_name_uq "
                                       "WHERE c.rdb$constraint_name = 'fk_order_line_product'")),
              QStringLiteral("ARTICLE"));
}

// Domains, numeric columns, a computed column and a procedure read by both
// drivers: InterBase's joined domain query and Firebird's look-up by ids
// give the same collation.
TEST_F(FirebirdLiveTest, BothDriversReadDomainsColumnsAndProcedures)
{
    for (const QString& sql : QStringList{
             QStringLiteral("CREATE DOMAIN D_CODE AS VARCHAR(10) CHARACTER SET UTF8 DEFAULT 'x' CHECK (VALUE <> '') "
                            "COLLATE UNICODE_CI"),
             QStringLiteral("CREATE TABLE T (C D_CODE, N NUMERIC(9,2), W VARCHAR(40) CHARACTER SET UTF8, "
                            "TWICE COMPUTED BY (N * 2))"),
             QStringLiteral("CREATE PROCEDURE P (A INTEGER, B VARCHAR(10)) AS BEGIN END")})
        connection.ExecuteSQL(sql);
    // The readers below use connections of their own and would not see uncommitted definitions.
    connection.Commit();
    // Both drivers read the same Firebird database with the same expectations; SCOPED_TRACE tells
    // which one failed.
    for (const char* dbid : {"interbase", "firebird3"}) {
        SCOPED_TRACE(dbid);
        std::unique_ptr<TInterBaseFamilyConnection> reader;
        if (QLatin1String(dbid) == QLatin1String("interbase"))
            reader = std::make_unique<TInterBaseConnection>();
        else
            reader = std::make_unique<TFirebirdConnection>();
        parameters(*reader);
        reader->SetDBID(QLatin1String(dbid));
        TBRNDataDictionary dd;
        livefix::livefix_ReadBack(*reader, dd, QLatin1String(dbid));
        auto* domain = dynamic_cast<TBRNDomain*>(dd.FindDomain(QStringLiteral("D_CODE")));
        ASSERT_NE(domain, nullptr);
        EXPECT_EQ(domain->Collate, QStringLiteral("UNICODE_CI"));
        EXPECT_EQ(domain->DataType->Length, QStringLiteral("10"));
        // The model keeps a text default without its quotes.
        EXPECT_EQ(domain->GetDefault(), QStringLiteral("x"));
        EXPECT_EQ(domain->GetCheck(), QStringLiteral("VALUE <> ''"));
        auto* table = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("T")));
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->AttributeCount(), 4);
        // The column has to point at the domain object of this same read, not just repeat its
        // type.
        EXPECT_EQ(table->GetAttribute(0)->DomainID, domain->ID);
        const TBRNDataType* numeric = table->GetAttribute(1)->DataType.get();
        EXPECT_EQ(numeric->ListName, QStringLiteral("NUMERIC"));
        // For NUMERIC(9,2) the model holds the total number of digits as the text Length and the
        // decimals as the number Precision.
        EXPECT_EQ(numeric->Length, QStringLiteral("9"));
        EXPECT_EQ(numeric->Precision, 2);
        // Characters, not the bytes of the character set.
        EXPECT_EQ(table->GetAttribute(2)->DataType->Length, QStringLiteral("40"));
        EXPECT_EQ(table->GetAttribute(3)->DataType->ListName, QStringLiteral("COMPUTED BY"));
        // The parentheses around the expression in the definition are not part of what the model
        // keeps.
        EXPECT_EQ(table->GetAttribute(3)->DataType->Expression(), QStringLiteral("N * 2"));
        auto* procedure = dynamic_cast<TBRNProcedure*>(dd.FindByName(QStringLiteral("P")));
        ASSERT_NE(procedure, nullptr);
        // The definition has no blank before the comma but the expected text does, so the
        // comparison follows the driver's own way of putting the parameter list together.
        EXPECT_TRUE(procedure->Code.contains(QStringLiteral("(A INTEGER , B VARCHAR(10))"))) << procedure->Code.toStdString();
    }
}

// The InterBase target's statements run on the engine (which reads InterBase's
// dialect 3): the shop model is created and dropped with every error fatal.
TEST_F(FirebirdLiveTest, TheInterBaseTargetsScriptsRunOnTheEngine)
{
    TInterBaseConnection ib;
    parameters(ib);
    ib.SetDBID(QStringLiteral("interbase"));
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("interbase"));
    livefix::livefix_Build(model);
    TDBRestructure* rs = ib.Restructure.get();
    ib.Connect();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    // The check goes through the fixture's Firebird connection, so it does not depend on the
    // driver under test.
    connection.Connect();
    // The catalogue counts views among the relations: four tables and the view customer_orders
    // make 5.
    EXPECT_EQ(queryText(QStringLiteral("SELECT COUNT(*) FROM rdb$relations WHERE rdb$system_flag = 0")), QStringLiteral("5"));
    // A step of 0 reads the generator without moving it on.
    EXPECT_EQ(queryText(QStringLiteral("SELECT gen_id(order_no_seq, 0) FROM rdb$database")), QStringLiteral("1"));
    // Closed before the drop, so that this connection does not keep the tables in use.
    connection.Disconnect();
    // Dropped again, as the program's drop script does it.
    rs->Clear();
    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateDropScript(&model)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    ib.Connect();
    std::unique_ptr<TDBScript> script = ib.CreateScript();
    // The comments go first, then the text is split into statements, and only then is Statements
    // filled for the loop.
    script->Script = rs->Script;
    script->RemoveComments();
    script->ParseStatements();
    for (const auto& statement : script->Statements)
        ib.ExecuteSQL(statement->SQL);
    ib.Disconnect();
    connection.Connect();
    EXPECT_EQ(queryText(QStringLiteral("SELECT COUNT(*) FROM rdb$relations WHERE rdb$system_flag = 0")), QStringLiteral("0"));
}

namespace {

// Runs a script file through isql-fb with errors fatal; the output (empty
// when every statement ran).
QString fblive_RunIsql(const QString& database, const QStringList& script, int& exitCode)
{
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("alter.sql"));
    // Written as UTF-8 to match the character set given to isql-fb with -ch.
    testsupport::writeBytes(file, script.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    QProcess process;
    // With -bail isql-fb stops at the first error and reports it in its exit code; without it the
    // rest of the script would still run.
    process.start(QStringLiteral("isql-fb"),
                  {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                   QStringLiteral("-user"), fblive_Env("TARVIK_FB_USER"), QStringLiteral("-password"),
                   fblive_Env("TARVIK_FB_PASSWORD"), QStringLiteral("-i"), file, database});
    // Waits up to five minutes; Qt's default of 30 seconds could be short for a whole rebuild.
    process.waitForFinished(300000);
    // The exit code means something only after a normal end, so a crash is reported as -1 and
    // cannot pass as 0.
    exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Trimmed, so that output made of line breaks alone still counts as empty for the caller.
    return QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
}

} // namespace

// The shop model's customers and orders on the engine; the model is then
// changed so that the customer table must be rebuilt (a column moved) while
// its identity stays, and gets a NOT NULL column with a default; the product
// table gets one in place. Run by isql-fb (the script) and by the driver (the
// direct alter), the rows stay, the numbering goes on after the highest copied
// value and the database reads back as the model.
class FirebirdRebuildLiveTest : public FirebirdLiveTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FirebirdRebuildLiveTest, RebuiltIdentityTableKeepsRowsNumberingAndNewNotNullColumns)
{
    const bool throughIsql = GetParam();
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("firebird3"));
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    fblive_AsTheCatalogueKeepsIt(model, parts);
    if (HasFatalFailure())
        return;
    TDBRestructure* rs = connection.Restructure.get();
    // Ann and Bob get 1 and 2 from the identity column, while Eve brings her own 40. The order
    // refers to 40, so a rebuild that numbered the rows anew would break its key.
    createWithRows(model, {QStringLiteral("INSERT INTO customer (name, email) VALUES ('Ann', 'ann@example.org')"),
                           QStringLiteral("INSERT INTO customer (name) VALUES ('Bob')"),
                           QStringLiteral("INSERT INTO customer (customer_id, name) VALUES (40, 'Eve')"),
                           QStringLiteral("INSERT INTO product (product_code, product_variant, price) VALUES ('P1', 1, 9.5)"),
                           QStringLiteral("INSERT INTO \"ORDER\" (order_id, customer_id) VALUES (7, 40)")});
    if (HasFatalFailure())
        return;
    // With the fixture's connection closed, nothing in this process stands in the way when isql-fb
    // opens the same file.
    connection.Disconnect();

    TBRNDataDictionary before;
    before.CopyFrom(model);
    const auto n = [](const char* name) { return livefix::livefix_N(QLatin1String(name)); };
    // EMAIL moves before NAME: Firebird rebuilds the table.
    TBRNAttribute* email = parts.Customer->FindAttributeByName(n("email"));
    // Index 1 is the second place, right behind customer_id.
    parts.Customer->Attributes.Move(parts.Customer->Attributes.IndexOf(email), 1);
    TBRNAttribute* tier = livefix::livefix_AddColumn(parts.Customer, QStringLiteral("tier"), QStringLiteral("CHAR"),
                                                     QStringLiteral("1"));
    // The table already has rows, and a NOT NULL column needs a value for them; the queries below
    // expect this default in each one.
    tier->SetDefaultValue(QStringLiteral("B"));
    tier->SetNotNull(true);
    TBRNAttribute* stock = livefix::livefix_AddColumn(parts.Product, QStringLiteral("stock"), QStringLiteral("INTEGER"));
    stock->SetDefaultValue(QStringLiteral("0"));
    stock->SetNotNull(true);
    const QString changed = scriptOf(&model);

    rs->Clear();
    rs->Script.clear();
    if (throughIsql) {
        // With true nothing runs here: the statements are collected in Script and isql-fb carries
        // them out.
        ASSERT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, true))
            << rs->Messages.join(QLatin1Char('\n')).toStdString();
        int exitCode = 0;
        const QString output = fblive_RunIsql(file, rs->Script, exitCode);
        // Both are required: a successful run of isql-fb with -q prints nothing, so any output is
        // a sign of trouble even with exit code 0.
        ASSERT_TRUE(exitCode == 0 && output.isEmpty())
            << "isql-fb: " << exitCode << " " << output.toStdString() << "\n--- script:\n"
            << rs->Script.join(QLatin1Char('\n')).toStdString();
    } else {
        EXPECT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, false))
            << rs->Messages.join(QLatin1Char('\n')).toStdString();
    }
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << rs->Script.join(QLatin1Char('\n')).toStdString() << rs->Messages.join(QLatin1Char('\n')).toStdString()
                  << std::endl;

    connection.Connect();
    // The inner query sorts first, so that LIST joins the customers in the order of their numbers.
    EXPECT_EQ(queryText(QStringLiteral("SELECT LIST(customer_id || '/' || name || '/' || tier, ' ') FROM "
                                       "(SELECT * FROM customer ORDER BY customer_id)")),
              QStringLiteral("1/Ann/B 2/Bob/B 40/Eve/B"));
    // EMAIL and NAME have changed places, so a copy by position and not by name would show Ann's
    // name here.
    EXPECT_EQ(queryText(QStringLiteral("SELECT email FROM customer WHERE customer_id = 1")),
              QStringLiteral("ann@example.org"));
    EXPECT_EQ(queryText(QStringLiteral("SELECT product_code || '/' || stock FROM product")), QStringLiteral("P1/0"));
    // The numbering goes on after the highest copied value.
    connection.ExecuteSQL(QStringLiteral("INSERT INTO customer (name) VALUES ('Cyd')"));
    connection.Commit();
    // Eve's number did not move the original counter, which had handed out only 1 and 2. The
    // rebuilt table has to start after the highest copied value, so 40 leads to 41 and not to 3.
    EXPECT_EQ(queryText(QStringLiteral("SELECT customer_id || '/' || tier FROM customer WHERE name = 'Cyd'")),
              QStringLiteral("41/B"));
    // The keys and the view are there again.
    EXPECT_THROW(connection.ExecuteSQL(QStringLiteral("INSERT INTO \"ORDER\" (order_id, customer_id) VALUES (8, 99)")),
                 EBRNException);
    // Ends the transaction of the insert that was refused, before the next query.
    connection.Rollback();
    EXPECT_EQ(queryText(QStringLiteral("SELECT COUNT(*) FROM customer_orders")), QStringLiteral("1"));
    TBRNDataDictionary altered;
    livefix::livefix_ReadBack(connection, altered, QStringLiteral("firebird3"));
    EXPECT_EQ(scriptOf(&altered).toStdString(), changed.toStdString());
}

// Runs each TEST_P of this suite in both ways, including the one defined further down, because
// GoogleTest combines them at the start of the run. The generator turns true and false into
// readable test names.
INSTANTIATE_TEST_SUITE_P(Runs, FirebirdRebuildLiveTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ScriptByIsql" : "DirectAlter");
                         });

// A view the model does not know reads the customers: dropping the table
// fails: the table keeps its rows and keys (in a script the copy, the drop
// and the making anew are one transaction); a direct run stops there and
// claims nothing added.
TEST_P(FirebirdRebuildLiveTest, AFailedRebuildLeavesTheTableAsItWas)
{
    const bool throughIsql = GetParam();
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("firebird3"));
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    TDBRestructure* rs = connection.Restructure.get();
    // The list takes any statement, here also the view. It is created on the engine only, so the
    // model cannot drop it before the table.
    createWithRows(model, {QStringLiteral("INSERT INTO customer (name) VALUES ('Ann')"),
                           QStringLiteral("CREATE VIEW unknown_to_model AS SELECT name FROM customer")});
    if (HasFatalFailure())
        return;
    connection.Disconnect();

    TBRNDataDictionary before;
    before.CopyFrom(model);
    TBRNAttribute* email = parts.Customer->FindAttributeByName(livefix::livefix_N(QStringLiteral("email")));
    // Moving EMAIL to index 1 forces the rebuild, as in the test above. The last check reads
    // position 1 in the catalogue, which also counts from 0, and must still find NAME there.
    parts.Customer->Attributes.Move(parts.Customer->Attributes.IndexOf(email), 1);
    rs->Clear();
    rs->Script.clear();
    if (throughIsql) {
        ASSERT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, true));
        int exitCode = 0;
        const QString output = fblive_RunIsql(file, rs->Script, exitCode);
        // The script itself is generated without trouble; the failure appears only when isql-fb
        // reaches the drop.
        EXPECT_NE(exitCode, 0);
        EXPECT_TRUE(output.contains(QStringLiteral("dependencies"))) << output.toStdString();
    } else {
        EXPECT_FALSE(rs->GenerateAlterScript(&model, &before, nullptr, false));
        const QString log = rs->Messages.join(QLatin1Char('\n'));
        // The log may not claim success for the table, and the next check wants the statements
        // that were passed over to be named as such.
        EXPECT_FALSE(log.contains(QStringLiteral("\" added."))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Not run, as a statement before it failed"))) << log.toStdString();
    }
    connection.Connect();
    // The insert gave no status, so the A comes from the column's default and shows that the row
    // is complete.
    EXPECT_EQ(queryText(QStringLiteral("SELECT customer_id || '/' || name || '/' || status FROM customer")),
              QStringLiteral("1/Ann/A"));
    // Its key and check are in force.
    EXPECT_THROW(connection.ExecuteSQL(QStringLiteral("INSERT INTO customer (customer_id, name) VALUES (1, 'Bob')")),
                 EBRNException);
    // Each refused insert is followed by a rollback, so that the next check starts in a new
    // transaction.
    connection.Rollback();
    EXPECT_THROW(connection.ExecuteSQL(QStringLiteral("INSERT INTO customer (name, status) VALUES ('Bob', 'X')")),
                 EBRNException);
    connection.Rollback();
    // The column order is still the old one.
    EXPECT_EQ(queryText(QStringLiteral("SELECT TRIM(rdb$field_name) FROM rdb$relation_fields WHERE rdb$relation_name = "
                                       "'CUSTOMER' AND rdb$field_position = 1")),
              QStringLiteral("NAME"));
}
