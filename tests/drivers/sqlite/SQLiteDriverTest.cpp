// The SQLite driver on database files in a temporary folder: the Qt SQLite
// plugin is all it needs, so these tests run everywhere.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "drivers/sqlite/SQLiteRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/zTrigger.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zEntity.h"
#include "support/HostileReadBack.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

// Gives each test a connection pointed at shop.db in a temporary folder. SetUp only sets the path;
// the file comes into being through createDatabase or a direct run of a generated script, as
// Connect refuses a missing file. Many checks compare create scripts: the script of a model read
// back must equal that of the model it was made from, which covers names, types, keys and rules in
// one comparison.
class SQLiteDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        // As the program runs: names expanded, every kind readable.
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        file = dir.file(QStringLiteral("shop.db"));
        connection.SetDBID(QStringLiteral("sqlite"));
        connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
        connection.Restructure->HeaderProductName = QStringLiteral("Tarvik for Databases");
    }
    void TearDown() override
    {
        connection.Disconnect();
        SetAppFolder(QString());
    }

    // A new database file holding the statements.
    void createDatabase(const QString& script)
    {
        // Connect does not create a file, so an empty one is put in place first; SQLite takes a
        // file of zero bytes as a database without objects. The connection stays open for the
        // caller.
        QFile::remove(file);
        testsupport::writeBytes(file, QByteArray());
        connection.Connect();
        std::unique_ptr<TDBScript> s = connection.CreateScript();
        s->Script = script.split(QLatin1Char('\n'));
        // Comments go before the statements are split. The script is held as a list of lines,
        // hence the split above, and each parsed statement is then run on its own.
        s->RemoveComments();
        s->ParseStatements();
        for (const auto& statement : s->Statements)
            connection.ExecuteSQL(statement->SQL);
    }

    void readBack(TBRNDataDictionary& into) { livefix::livefix_ReadBack(connection, into, QStringLiteral("sqlite")); }
    // Works on the connection's own restructure object, the same one the tests use as rs. They
    // therefore clear it before a direct run, so that nothing from this call is left in it.
    QString scriptOf(TBRNDataDictionary* dictionary)
    {
        return livefix::livefix_CreateScript(connection.Restructure.get(), dictionary);
    }

    // Needs an open connection and reads the first field of the first row. The value is taken
    // before Close, because the shared DefaultQuery holds the result. toInt gives 0 for text that
    // is no number, so an expected 0 does not tell the two apart.
    int queryInt(const QString& sql)
    {
        connection.OpenSQL(sql);
        const int value = TDBQuery::FieldText(connection.DefaultQuery->Fields().at(0)).toInt();
        connection.DefaultQuery->Close();
        return value;
    }

    // Declared before the connection and so destroyed after it: the folder outlives the object
    // that has a file in it open.
    testsupport::TempDir dir;
    QString file;
    TSQLiteConnection connection;
};

TEST_F(SQLiteDriverTest, FactoryMakesTheDriverForItsKey)
{
    RegisterSQLiteDriver();
    std::unique_ptr<TDBConnection> made = CreateDBConnection(QStringLiteral("sqlite"));
    ASSERT_NE(dynamic_cast<TSQLiteConnection*>(made.get()), nullptr);
    EXPECT_NE(dynamic_cast<TSQLiteRestructure*>(made->Restructure.get()), nullptr);
    EXPECT_NE(dynamic_cast<TSQLiteQuery*>(made->DefaultQuery.get()), nullptr);
}

TEST_F(SQLiteDriverTest, AMissingFileIsReportedAndNotCreated)
{
    // Set only so that the error text further down can be checked for not repeating it.
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), QStringLiteral("s3cret"));
    // Three paths without a usable file: one not created yet, a folder and an empty name. The
    // check after the loop matters because SQLite by itself would create a missing file on
    // opening, and a mistyped path would then look like an empty database.
    for (const QString& name : {file, dir.path(), QString()}) {
        connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), name);
        try {
            connection.Connect();
            ADD_FAILURE() << "connected to " << name.toStdString();
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Database filename does not exist."));
        }
    }
    EXPECT_FALSE(QFile::exists(file));

    // A file that is no database.
    testsupport::writeBytes(file, QByteArray("This is a text file, not a database, of some length.").repeated(40));
    connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    // The repeated sentence fills about 2000 bytes, far more than SQLite's 100-byte header, so the
    // refusal comes from the content and not from a short file. Only the start of the message is
    // compared, as the rest may carry the library's own words.
    try {
        connection.Connect();
        ADD_FAILURE() << "opened a text file";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("\"%1\" cannot be read as an SQLite database.").arg(file)))
            << e.what();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret"))) << e.what();
    }
    EXPECT_FALSE(connection.IsConnected());
}

// The table keep serves as a marker. Writing the script alone must leave it in the file, so the
// count is 1; passing false to GenerateCreateScript runs the script directly and replaces the
// file, so the count is 0. The connection is closed before both runs, and opened again to look at
// the result.
TEST_F(SQLiteDriverTest, ScriptRunLeavesTheFileAndDirectRunReplacesIt)
{
    createDatabase(QStringLiteral("CREATE TABLE keep (a integer);"));
    connection.Disconnect();
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("sqlite"));
    livefix::livefix_Build(model);
    scriptOf(&model);
    connection.Connect();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'keep'")), 1);
    connection.Disconnect();
    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rs->Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Database created.")));
    connection.Connect();
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'keep'")), 0);
    // SQLite lists its internal sqlite_sequence table here as well once a table uses
    // AUTOINCREMENT, so this number can be higher than the number of tables in the model.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'")), 5);
}

namespace {

// Each statement holds something a simple parser would trip over: a doubled quote inside a name,
// reserved words in quotes and in brackets, a default containing a bracket, a semicolon and a
// comment sign, and a trigger with a semicolon inside its body. The rest covers a key and a
// foreign key of two columns, a table without rowid, a descending index column and a view built on
// another view.
const char* const sqlitetest_Corpus = R"SQL(
CREATE TABLE "Odd ""Name""" (
  "select" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  [group] TEXT NOT NULL DEFAULT 'it''s (y); -- no comment',
  note VARCHAR(20) DEFAULT 'x' CHECK (note <> ''''),
  amount INTEGER DEFAULT (1 + 2)
);
CREATE TABLE pair (a INTEGER NOT NULL, b TEXT NOT NULL, c DECIMAL(10,2) DEFAULT 1.5,
  CONSTRAINT pk_pair PRIMARY KEY (a, b)) WITHOUT ROWID;
CREATE TABLE child (id INTEGER NOT NULL, a INTEGER, b TEXT,
  CONSTRAINT pk_child PRIMARY KEY (id),
  CONSTRAINT ck_child CHECK (a > 0 OR b IS NULL),
  CONSTRAINT fk_pair FOREIGN KEY (a, b) REFERENCES pair (a, b) ON DELETE CASCADE);
CREATE INDEX ix_child ON child (b DESC, a);
CREATE UNIQUE INDEX ux_child ON child (a, id);
CREATE VIEW v1 AS SELECT a, b FROM pair;
CREATE VIEW v2 AS SELECT a FROM v1 WHERE b <> 'x';
CREATE TRIGGER trg AFTER INSERT ON child BEGIN UPDATE pair SET c = c + 1 WHERE a = NEW.a; END;
)SQL";

} // namespace

// Small cases read back, created anew through the driver and read back again.
TEST_F(SQLiteDriverTest, CorpusReadsBackAndRoundTripsThroughTheCreateScript)
{
    createDatabase(QString::fromUtf8(sqlitetest_Corpus));
    TBRNDataDictionary original;
    readBack(original);
    // Reading back can record failures of its own; the detailed checks below would only repeat
    // them.
    if (HasFailure())
        return;

    auto* odd = static_cast<TBRNEntity*>(original.FindEntity(QStringLiteral("Odd \"Name\"")));
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->AttributeCount(), 4);
    EXPECT_EQ(odd->GetAttribute(0)->Name, QStringLiteral("select"));
    EXPECT_TRUE(odd->GetAttribute(0)->IsAutoNumber());
    EXPECT_TRUE(odd->GetAttribute(0)->IsPrimaryKey());
    EXPECT_EQ(odd->GetAttribute(1)->Name, QStringLiteral("group"));
    // A literal default is kept as its plain value, without outer quotes and with '' turned back
    // into one quote. The check expression and the bracketed default are SQL and stay as written;
    // the brackets are what tells (1 + 2) from a text.
    EXPECT_EQ(odd->GetAttribute(1)->GetDefaultValue(), QStringLiteral("it's (y); -- no comment"));
    EXPECT_EQ(odd->GetAttribute(2)->GetCheckExpression(), QStringLiteral("note <> ''''"));
    EXPECT_EQ(odd->GetAttribute(3)->GetDefaultValue(), QStringLiteral("(1 + 2)"));
    auto* pair = static_cast<TBRNEntity*>(original.FindEntity(QStringLiteral("pair")));
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->TableOptions, QStringLiteral("WITHOUT ROWID"));
    EXPECT_EQ(pair->PrimaryKey->NameTemplate, QStringLiteral("pk_pair"));
    // DECIMAL(10,2) is split in two: the length is kept as text, the precision as a number.
    EXPECT_EQ(pair->GetAttribute(2)->DataType->Length, QStringLiteral("10"));
    EXPECT_EQ(pair->GetAttribute(2)->DataType->Precision, 2);
    auto* child = static_cast<TBRNEntity*>(original.FindEntity(QStringLiteral("child")));
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Indexes.Count(), 2);
    EXPECT_EQ(child->GetIndex(0)->NameTemplate, QStringLiteral("ix_child"));
    ASSERT_EQ(child->GetIndex(0)->ColumnCount(), 2);
    EXPECT_EQ(child->GetIndex(0)->GetColumn(0)->SortOption, QStringLiteral("DESC"));
    EXPECT_EQ(child->GetIndex(1)->IndexType, QStringLiteral("UNIQUE"));
    ASSERT_EQ(child->Triggers.Count(), 1);
    EXPECT_TRUE(child->GetTrigger(0)->Code.contains(QStringLiteral(" AFTER INSERT ON child BEGIN")));
    // A foreign key of two columns is one relationship with two pairs and its name.
    QList<TBRNNamedObject*> list;
    original.GetRelationships(list);
    ASSERT_EQ(list.size(), 1);
    const auto* fk = static_cast<TBRNRelationship*>(list.at(0));
    EXPECT_EQ(fk->Name, QStringLiteral("fk_pair"));
    EXPECT_EQ(fk->ParentEntity(), pair);
    EXPECT_EQ(fk->ChildEntity(), child);
    EXPECT_EQ(fk->PairCount(), 2);
    // 2 stands for ON DELETE CASCADE; 0 is what a foreign key without an ON UPDATE clause gets.
    EXPECT_EQ(fk->DeleteRule, 2);
    EXPECT_EQ(fk->UpdateRule, 0);
    list.clear();
    original.GetViews(list);
    ASSERT_EQ(list.size(), 2);
    // v2 selects from v1, so v1 has to come first for the create script to run in list order.
    EXPECT_EQ(list.at(0)->Name, QStringLiteral("v1"));
    EXPECT_EQ(static_cast<TBRNView*>(list.at(1))->Code,
              QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT a FROM v1 WHERE b <> 'x'"));

    const QString first = scriptOf(&original);
    // Names are quoted by the generator, but the check text is passed through as it was read, so a
    // and b stay unquoted there.
    for (const char* part : {"CONSTRAINT \"ck_child\" CHECK (a > 0 OR b IS NULL)",
                             "CONSTRAINT \"fk_pair\" FOREIGN KEY (\"a\", \"b\") REFERENCES \"pair\" (\"a\",\"b\") ON DELETE CASCADE"})
        EXPECT_TRUE(first.contains(QLatin1String(part))) << part << "\n" << first.toStdString();
    // Created in a second file through the driver and read back again.
    connection.Disconnect();
    file = dir.file(QStringLiteral("copy.db"));
    connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    rs->Script.clear();
    // copy.db does not exist yet; the direct run creates it, which Connect alone would refuse to
    // do. The script of the first file was taken before this, as the same restructure object is
    // used again here.
    ASSERT_TRUE(rs->GenerateCreateScript(&original, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(again);
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
}

TEST_F(SQLiteDriverTest, RecreatedTableKeepsItsRowsAndItsCounter)
{
    // The rows get ids 1, 2 and 3, and the last is deleted, so the highest id left is 2 while the
    // AUTOINCREMENT counter stands at 3. The next insert must get 4. A recreated table that copied
    // only its rows would go on from 2 and hand out 3 again.
    createDatabase(QStringLiteral(
        "CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name VARCHAR(20) NOT NULL);\n"
        "INSERT INTO item (name) VALUES ('a');\nINSERT INTO item (name) VALUES ('b');\n"
        "INSERT INTO item (name) VALUES ('c');\nDELETE FROM item WHERE name = 'c';\n"));
    TBRNDataDictionary database;
    readBack(database);
    TBRNDataDictionary model;
    // Starting from a copy of what was read keeps the edits below as the only differences the
    // alter script can find.
    model.CopyFrom(database);
    auto* item = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("item")));
    ASSERT_NE(item, nullptr);
    // A column inserted between the two, and a type changed: both need the copy.
    TBRNAttribute* code = item->AddAttribute();
    code->SetName(QStringLiteral("code"));
    code->DataType->SetDataType(QStringLiteral("VARCHAR"));
    code->DataType->SetLength(QStringLiteral("10"));
    code->SetDefaultValue(QStringLiteral("x"));
    // The new column was appended, giving id, name, code; the exchange makes it id, code, name.
    // ALTER TABLE can add a column only at the end, so this order forces the copy.
    item->Attributes.Exchange(1, 2);
    item->FindAttributeByName(QStringLiteral("name"))->DataType->SetLength(QStringLiteral("40"));

    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &database, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString run = rs->Messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(run.contains(QStringLiteral("Table must be recreated"))) << run.toStdString();

    connection.Connect();
    // Both old rows must be there and carry the default 'x' in the column they never had.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM item WHERE name IN ('a', 'b') AND code = 'x'")), 2);
    connection.ExecuteSQL(QStringLiteral("INSERT INTO item (name) VALUES ('d')"));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT id FROM item WHERE name = 'd'")), 4);
    // No table with TMP in its name may be left behind once the recreation is done.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%TMP%'")), 0);

    TBRNDataDictionary loaded;
    readBack(loaded);
    EXPECT_EQ(scriptOf(&loaded).toStdString(), scriptOf(&model).toStdString());
}

// The recreate rules: what SQLite cannot alter in place.
TEST_F(SQLiteDriverTest, OnlyChangesBeyondAlterTableRecreateTheTable)
{
    TBRNDataDictionary old;
    old.SetDBID(QStringLiteral("sqlite"));
    livefix::livefix_Build(old);
    // Each case makes one edit and states whether the table must be recreated. A column added at
    // the end can be done with ADD COLUMN, while indexes and the model's comment lie outside the
    // table's own definition. The other edits alter the stored CREATE TABLE text in ways that the
    // driver handles by copying the table.
    const struct {
        const char* change;
        std::function<void(livefix::livefix_Model&)> apply;
        bool recreate;
    } cases[] = {
        {"nothing", [](livefix::livefix_Model&) {}, false},
        {"column added at the end",
         [](livefix::livefix_Model& m) { livefix::livefix_AddColumn(m.Customer, QStringLiteral("x"), QStringLiteral("INTEGER")); },
         false},
        {"index and comment changed",
         [](livefix::livefix_Model& m) {
             m.Customer->Comment = QStringLiteral("other");
             m.Customer->AddIndex()->AddColumn(m.Customer->GetAttribute(1));
         },
         false},
        {"column inserted",
         [](livefix::livefix_Model& m) {
             // AddColumn puts the column last, which alone would need no recreation; the move to
             // position 0 is what does.
             TBRNAttribute* x = livefix::livefix_AddColumn(m.Customer, QStringLiteral("x"), QStringLiteral("INTEGER"));
             m.Customer->Attributes.Move(m.Customer->Attributes.IndexOf(x), 0);
         },
         true},
        {"column dropped", [](livefix::livefix_Model& m) { m.Customer->Attributes.Delete(m.Customer->GetAttribute(2)); }, true},
        {"type", [](livefix::livefix_Model& m) { m.Customer->GetAttribute(1)->DataType->SetLength(QStringLiteral("50")); }, true},
        {"default", [](livefix::livefix_Model& m) { m.Customer->GetAttribute(4)->SetDefaultValue(QStringLiteral("I")); }, true},
        {"not null", [](livefix::livefix_Model& m) { m.Customer->GetAttribute(2)->SetNotNull(true); }, true},
        {"renamed", [](livefix::livefix_Model& m) { m.Customer->GetAttribute(2)->SetName(QStringLiteral("mail")); }, true},
        {"check", [](livefix::livefix_Model& m) { m.Customer->GetAttribute(4)->SetCheckExpression(QStringLiteral("status <> 'X'")); }, true},
        {"table check", [](livefix::livefix_Model& m) { m.Product->GetTableConstraint(0)->Value = QStringLiteral("price > 1"); }, true},
        {"options", [](livefix::livefix_Model& m) { m.Customer->TableOptions = QStringLiteral("WITHOUT ROWID"); }, true},
    };
    for (const auto& c : cases) {
        TBRNDataDictionary model;
        // A fresh copy for every case keeps one edit from showing up in the next.
        model.CopyFrom(old);
        livefix::livefix_Model m;
        // Only these two members are filled, so a case may touch no other table of the model.
        m.Customer = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("customer")));
        m.Product = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("product")));
        c.apply(m);
        TBRNEntity* changed = std::string(c.change) == "table check" ? m.Product : m.Customer;
        auto* before = static_cast<TBRNEntity*>(old.FindEntity(changed->Name));
        TDBRestructure* rs = connection.Restructure.get();
        // A generation run would set up both dictionaries itself; here the question is asked
        // directly. They are set by hand, and moved columns are marked before RecreateTableNeeded
        // is called.
        rs->Dictionary = &model;
        rs->OldDictionary = &old;
        rs->MarkColumnMoves();
        EXPECT_EQ(rs->RecreateTableNeeded(changed, before), c.recreate) << c.change;
    }
}

// The shop model in the form SQLite keeps it: a key written with
// AUTOINCREMENT inside its column has no name of its own.
void sqlitetest_AsTheFileKeepsIt(livefix::livefix_Model& m)
{
    m.Customer->PrimaryKey->SetNameTemplate(QString());
}

// The shop model, created through the driver and read back, gives its own
// create script; changed, altered through the driver and read back again, it
// gives the changed model's script.
TEST_F(SQLiteDriverTest, CreateAndAlterScriptsRoundTripThroughTheFile)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("sqlite"));
    // The parts point into the model, so an edit made through them changes the model itself.
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    sqlitetest_AsTheFileKeepsIt(parts);
    TDBRestructure* rs = connection.Restructure.get();
    const QString expected = scriptOf(&model);
    rs->Clear();
    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary loaded;
    readBack(loaded);
    EXPECT_EQ(scriptOf(&loaded).toStdString(), expected.toStdString());

    // No customer_id is given, so the counter assigns 1, the number the order row below refers to.
    // "order" is a reserved word and needs its quotes.
    connection.ExecuteSQL(QStringLiteral("INSERT INTO customer (name) VALUES ('Ann')"));
    connection.ExecuteSQL(QStringLiteral("INSERT INTO \"order\" (order_id, customer_id, note) VALUES (7, 1, 'first')"));
    // The changed model; without AUTOINCREMENT the key is named again.
    TBRNDataDictionary before;
    // Has to be copied before the change: it describes the file as it stands, and the alter script
    // is the difference between the two.
    before.CopyFrom(model);
    livefix::livefix_ChangeForAlter(parts, QStringLiteral("1"));
    parts.Customer->PrimaryKey->SetNameTemplate(QStringLiteral("pk_customer"));
    const QString changed = scriptOf(&model);
    rs->Clear();
    rs->Script.clear();
    connection.Connect();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary altered;
    readBack(altered);
    EXPECT_EQ(scriptOf(&altered).toStdString(), changed.toStdString());
    // The rows must survive the change with their values: the customer keeps id 1 and shows 'n/a'
    // as phone although the insert gave only a name, and the text stored as note is now found
    // under remark.
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM customer WHERE customer_id = 1 AND name = 'Ann' AND phone = 'n/a'")), 1);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM \"order\" WHERE remark = 'first'")), 1);
}

// Braces in a default are text like any other. Waits for the template filler
// that fills optional groups in one pass without reading the values it put in.
TEST_F(SQLiteDriverTest, BracesInDefaultsRoundTrip)
{
    createDatabase(QStringLiteral("CREATE TABLE t (a TEXT DEFAULT '{x} }{ %tablename% {', b TEXT DEFAULT '}');"));
    TBRNDataDictionary original;
    readBack(original);
    const QString first = scriptOf(&original);
    // Comparing the two scripts at the end would pass if both garbled the default in the same way.
    // This check ties the text to the original, with %tablename% not replaced.
    EXPECT_TRUE(first.contains(QStringLiteral("DEFAULT '{x} }{ %tablename% {'"))) << first.toStdString();
    connection.Disconnect();
    file = dir.file(QStringLiteral("copy.db"));
    connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    connection.Restructure->Clear();
    ASSERT_TRUE(connection.Restructure->GenerateCreateScript(&original, false))
        << connection.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(again);
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
}

// The hostile model created through the driver and read back by its reverse
// engineering: every name, comment and default arrives intact, and the create
// script of what was read makes, in a new file, the same objects again.
TEST_F(SQLiteDriverTest, HostileNamesAndTextsAreReadBackIntact)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("sqlite"));
    hostile::hostile_Model parts =
        hostile::hostile_Build(model, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    hostile::hostile_AddObjects(model, parts, QStringLiteral("INTEGER"));
    const hostile::hostile_Shapes shapes = hostile::hostile_AddShapes(model, parts, QStringLiteral("INTEGER"));
    // Names the target refuses are left out of the model, so a lower limit is needed: without it
    // the test could pass with hardly any table in it.
    ASSERT_GE(parts.Tables.size(), 15) << "left out: " << parts.LeftOut.join(u' ').toStdString();
    // Reserved words among other words make no name the target refuses.
    EXPECT_FALSE(parts.LeftOut.contains(QStringLiteral("order by (select)")));
    ASSERT_TRUE(parts.View && parts.Trigger) << "left out: " << parts.LeftOut.join(u' ').toStdString();
    // With no statements this leaves an empty, connected database for the direct run.
    createDatabase(QString());
    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();

    TBRNDataDictionary loaded;
    readBack(loaded);
    hostile::hostile_ExpectReadBack(model, parts, loaded, true);
    const QString first = scriptOf(&loaded);
    hostile::hostile_ExpectShapes(shapes, loaded);
    // Saved and loaded, the model read back writes the same script.
    {
        // The inner block shows that the text format loses nothing the script depends on, apart
        // from the file itself.
        TBRNDataDictionary reloaded;
        reloaded.SetDBID(QStringLiteral("sqlite"));
        reloaded.LoadFromText(loaded.SaveToText());
        hostile::hostile_ExpectShapes(shapes, reloaded);
        // As a generation of the program selects it.
        reloaded.SelectAll();
        EXPECT_EQ(scriptOf(&reloaded).toStdString(), first.toStdString());
    }

    connection.Disconnect();
    file = dir.file(QStringLiteral("copy.db"));
    testsupport::writeBytes(file, QByteArray());
    connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    rs->Clear();
    rs->Script.clear();
    // Generated from the loaded model, not from the one built above, so whatever the reading back
    // had lost would now be missing from the new file. Names are compared first, as a wrong one is
    // easier to find there than in the full script.
    ASSERT_TRUE(rs->GenerateCreateScript(&loaded, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(again);
    EXPECT_EQ(hostile::hostile_NamesOf(again), hostile::hostile_NamesOf(loaded));
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
}
