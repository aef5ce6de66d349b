// The MySQL driver on the test MariaDB server (scripts/live-servers.sh); skips
// when TARVIK_MYSQL_HOST is not set.
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "drivers/mysql/MySQLConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zEntity.h"
#include "support/HostileReadBack.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iostream>

namespace {

void mylive_Parameters(TDBConnection& connection, const QString& database)
{
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), qEnvironmentVariable("TARVIK_MYSQL_HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), qEnvironmentVariable("TARVIK_MYSQL_PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_MYSQL_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

} // namespace

class MySQLLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TARVIK_MYSQL_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_MYSQL_HOST is not set";
        SetAppFolder(testsupport::appDir());
        // As the program runs: names expanded, every kind readable.
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        database = newDatabase();
        mylive_Parameters(connection, database);
        connection.SetDBID(QStringLiteral("mysql8"));
        connection.Restructure->HeaderProductName = QStringLiteral("Tarvik for Databases");
        connection.Connect();
    }
    void TearDown() override
    {
        connection.Disconnect();
        for (const QString& name : std::as_const(databases))
            admin(QStringLiteral("DROP DATABASE IF EXISTS ") + TMySQLConnection::QuoteName(name));
        SetAppFolder(QString());
    }

    void admin(const QString& sql)
    {
        TMySQLConnection server;
        mylive_Parameters(server, QString());
        server.Connect();
        server.ExecuteSQL(sql);
    }
    QString newDatabase()
    {
        const QString name = QStringLiteral("tarvik_my_%1").arg(QRandomGenerator::global()->bounded(100000000));
        // Texts of every plane: the server's default character set may lack them.
        admin(QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" CHARACTER SET utf8mb4"));
        databases << name;
        return name;
    }

    void runScript(TMySQLConnection& on, const QString& text)
    {
        std::unique_ptr<TDBScript> script = on.CreateScript();
        script->Script = text.split(QLatin1Char('\n'));
        script->RemoveComments();
        script->ParseStatements();
        for (const auto& statement : script->Statements)
            on.ExecuteSQL(statement->SQL);
    }

    void readBack(TMySQLConnection& from, TBRNDataDictionary& into)
    {
        livefix::livefix_ReadBack(from, into, QStringLiteral("mysql8"));
    }
    QString scriptOf(TBRNDataDictionary* dictionary)
    {
        return livefix::livefix_CreateScript(connection.Restructure.get(), dictionary);
    }

    QString queryText(const QString& sql)
    {
        connection.OpenSQL(sql);
        const QString value = TDBQuery::FieldText(connection.DefaultQuery->Fields().at(0));
        connection.DefaultQuery->Close();
        return value;
    }

    QStringList databases;
    QString database;
    TMySQLConnection connection;
};

TEST_F(MySQLLiveTest, WrongPasswordAndUnknownDatabaseGiveClearMessages)
{
    const struct {
        const char* parameter;
        const char* value;
        const char* expected;
    } cases[] = {
        {"Password", "Wrong-Sesame", "Access denied"},
        {"DatabaseName", "no_such_database", "no_such_database"},
    };
    for (const auto& c : cases) {
        TMySQLConnection other;
        mylive_Parameters(other, database);
        other.ConnectionParameters.SetValue(QLatin1String(c.parameter), QLatin1String(c.value));
        try {
            other.Connect();
            ADD_FAILURE() << "connected with " << c.parameter;
        } catch (const EBRNException& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot connect to the MySQL server"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.expected))) << e.what();
            EXPECT_FALSE(e.Message().contains(QStringLiteral("Sesame"))) << e.what();
            EXPECT_FALSE(e.Message().contains(qEnvironmentVariable("TARVIK_MYSQL_PASSWORD") + QLatin1Char(' ')))
                << e.what();
        }
    }
    QStringList names;
    connection.GetDatabaseNames(names);
    EXPECT_TRUE(names.contains(database));
}

// The shop model in the form the catalogue gives it back: what MariaDB keeps
// in a form of its own, or the catalogue read keeps in another place, is
// written that way in the model.
void mylive_AsTheCatalogueKeepsIt(TBRNDataDictionary& dd, livefix::livefix_Model& m)
{
    QList<TBRNNamedObject*> tables;
    dd.GetEntities(tables);
    // Every table has its storage engine; the catalogue lists tables by name.
    for (TBRNNamedObject* table : tables)
        static_cast<TBRNEntity*>(table)->TableOptions = QStringLiteral("ENGINE = INNODB");
    std::sort(tables.begin(), tables.end(),
              [](const TBRNNamedObject* a, const TBRNNamedObject* b) { return a->Name < b->Name; });
    for (TBRNNamedObject* table : tables)
        dd.Move(dd.IndexOf(table), dd.Count() - 1);
    // Defaults and checks in the server's own spelling; a column's check is
    // a check of its table.
    m.Customer->FindAttributeByName(QStringLiteral("created"))->SetDefaultValue(QStringLiteral("current_timestamp()"));
    m.Order->FindAttributeByName(QStringLiteral("order_date"))->SetDefaultValue(QStringLiteral("curdate()"));
    m.Product->FindAttributeByName(QStringLiteral("price"))->SetDefaultValue(QStringLiteral("0.00"));
    m.Product->GetTableConstraint(0)->Value = QStringLiteral("`price` >= 0");
    const auto tableCheck = [](TBRNEntity* table, const char* column, const QString& value) {
        TBRNAttribute* attribute = table->FindAttributeByName(QLatin1String(column));
        const QString name = attribute->CheckCon()->NameTemplate;
        attribute->SetCheckExpression(QString());
        TBRNConstraint* check = table->AddTableConstraint(ctCheck, clTable);
        check->SetNameTemplate(name);
        check->Value = value;
        check->Selected = true;
    };
    tableCheck(m.Customer, "status", QStringLiteral("`status` in ('A','I')"));
    tableCheck(m.OrderLine, "quantity", QStringLiteral("`quantity` > 0"));
    // A unique constraint is the unique index behind it.
    TBRNConstraint* unique = m.Customer->GetTableConstraint(0);
    ASSERT_EQ(unique->ConstraintType, ctUnique);
    m.Customer->TableConstraints.Delete(unique);
    TBRNIndex* email = m.Customer->AddIndex();
    email->SetNameTemplate(QStringLiteral("uq_customer_email"));
    email->IndexType = QStringLiteral("UNIQUE");
    email->AddColumn(m.Customer->FindAttributeByName(QStringLiteral("email")));
    // A foreign key whose columns lead no index gets an index of its name.
    TBRNIndex* lineProduct = m.OrderLine->AddIndex();
    lineProduct->SetNameTemplate(QStringLiteral("fk_order_line_product"));
    for (const char* column : {"product_code", "product_variant"})
        lineProduct->AddColumn(m.OrderLine->FindAttributeByName(QLatin1String(column)));
    // No update rule is RESTRICT, which the catalogue names.
    QList<TBRNNamedObject*> relationships;
    dd.GetRelationships(relationships);
    for (TBRNNamedObject* relationship : relationships)
        static_cast<TBRNRelationship*>(relationship)->UpdateRule = raRestrict;
    // The server keeps a view as its own query text.
    m.View->Code = QStringLiteral("select `c`.`name` AS `name`\r\n,`o`.`order_id` AS `order_id`\r\n"
                                  "FROM (`customer` `c` join `order` `o`\r\nON(`o`.`customer_id` = `c`.`customer_id`))");
}

// The shop model, created through the driver and read back, gives its own
// create script; changed, altered through the driver and read back again, it
// gives the changed model's script.
TEST_F(MySQLLiveTest, CreateAndAlterScriptsRoundTripThroughTheDatabase)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("mysql8"));
    livefix::livefix_Model parts = livefix::livefix_Build(model);
    mylive_AsTheCatalogueKeepsIt(model, parts);
    if (HasFatalFailure())
        return;
    TDBRestructure* rs = connection.Restructure.get();
    const QString expected = scriptOf(&model);
    rs->Clear();
    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary loaded;
    readBack(connection, loaded);
    EXPECT_EQ(scriptOf(&loaded).toStdString(), expected.toStdString());

    // The changed model (the price default in the server's spelling).
    TBRNDataDictionary before;
    before.CopyFrom(model);
    livefix::livefix_ChangeForAlter(parts, QStringLiteral("1.00"));
    const QString changed = scriptOf(&model);
    rs->Clear();
    rs->Script.clear();
    connection.Connect();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &before, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << rs->Messages.join(QLatin1Char('\n')).toStdString() << std::endl;
    TBRNDataDictionary altered;
    readBack(connection, altered);
    EXPECT_EQ(scriptOf(&altered).toStdString(), changed.toStdString());
}

namespace {

// Names that differ only in case are two tables on this server
// (lower_case_table_names = 0 on a case-sensitive file system).
const char* const mylive_Corpus = R"SQL(
CREATE TABLE `Item` (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  `select` VARCHAR(40) NOT NULL DEFAULT 'it''s "a" (y); # no comment',
  `odd name` ENUM('a','it''s','c') DEFAULT 'a',
  flags SET('x','y') NOT NULL DEFAULT 'x,y',
  amount DECIMAL(8,3) UNSIGNED ZEROFILL,
  empty_text VARCHAR(5) DEFAULT '',
  latin VARCHAR(10) CHARACTER SET latin1 COLLATE latin1_bin,
  PRIMARY KEY (id)
) ENGINE=InnoDB COMMENT='Upper case';
CREATE TABLE `item` (
  id INT NOT NULL,
  item_id INT UNSIGNED,
  PRIMARY KEY (id),
  CONSTRAINT fk_item FOREIGN KEY (item_id) REFERENCES `Item` (id) ON DELETE SET NULL ON UPDATE CASCADE
) ENGINE=InnoDB;
CREATE VIEW v1 AS SELECT id, `select` FROM `Item`;
CREATE VIEW v0 AS SELECT id FROM v1 WHERE `select` <> 'x';
CREATE TRIGGER trg BEFORE INSERT ON `item` FOR EACH ROW SET NEW.id = NEW.id + 0;
DELIMITER $$
CREATE PROCEDURE add_item(IN code INT)
BEGIN
  INSERT INTO `item` (id) VALUES (code); -- one; two
  SELECT 'done;';
END$$
CREATE FUNCTION twice(a INT) RETURNS INT DETERMINISTIC RETURN a * 2$$
DELIMITER ;
)SQL";

} // namespace

// Small cases read back, created anew through the driver in a second
// database and read back again.
TEST_F(MySQLLiveTest, CorpusReadsBackAndRoundTripsThroughTheCreateScript)
{
    runScript(connection, QString::fromUtf8(mylive_Corpus));
    TBRNDataDictionary original;
    readBack(connection, original);
    if (HasFailure())
        return;
    QList<TBRNNamedObject*> list;
    original.GetEntities(list);
    ASSERT_EQ(list.size(), 2);
    auto* upper = static_cast<TBRNEntity*>(list.at(0));
    auto* lower = static_cast<TBRNEntity*>(list.at(1));
    EXPECT_EQ(upper->Name, QStringLiteral("Item"));
    EXPECT_EQ(lower->Name, QStringLiteral("item"));
    EXPECT_EQ(upper->Comment, QStringLiteral("Upper case"));
    ASSERT_EQ(upper->AttributeCount(), 7);
    EXPECT_EQ(upper->GetAttribute(6)->DataType->Collation(), QStringLiteral("latin1_bin"));
    EXPECT_TRUE(upper->GetAttribute(0)->DataType->Unsigned);
    EXPECT_TRUE(upper->GetAttribute(0)->IsAutoNumber());
    EXPECT_EQ(upper->GetAttribute(1)->Name, QStringLiteral("select"));
    EXPECT_EQ(upper->GetAttribute(1)->GetDefaultValue(), QStringLiteral("it's \"a\" (y); # no comment"));
    EXPECT_EQ(upper->GetAttribute(2)->Name, QStringLiteral("odd name"));
    EXPECT_EQ(upper->GetAttribute(2)->DataType->ListName, QStringLiteral("ENUM"));
    EXPECT_EQ(upper->GetAttribute(2)->DataType->Items(), QStringLiteral("'a','it''s','c'"));
    EXPECT_EQ(upper->GetAttribute(3)->DataType->ListName, QStringLiteral("SET"));
    EXPECT_EQ(upper->GetAttribute(3)->GetDefaultValue(), QStringLiteral("x,y"));
    EXPECT_TRUE(upper->GetAttribute(4)->DataType->ZeroFill);
    EXPECT_EQ(upper->GetAttribute(5)->GetDefaultValue(), QStringLiteral("''"));
    ASSERT_EQ(lower->Triggers.Count(), 1);
    EXPECT_TRUE(lower->GetTrigger(0)->Code.contains(QStringLiteral("BEFORE INSERT ON `item`")))
        << lower->GetTrigger(0)->Code.toStdString();
    list.clear();
    original.GetRelationships(list);
    ASSERT_EQ(list.size(), 1);
    const auto* fk = static_cast<TBRNRelationship*>(list.at(0));
    EXPECT_EQ(fk->ParentEntity(), upper);
    EXPECT_EQ(fk->ChildEntity(), lower);
    EXPECT_EQ(fk->DeleteRule, 3);
    EXPECT_EQ(fk->UpdateRule, 2);
    // A view comes after the view it reads.
    list.clear();
    original.GetViews(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(0)->Name, QStringLiteral("v1"));
    EXPECT_EQ(list.at(1)->Name, QStringLiteral("v0"));
    list.clear();
    original.GetProcedures(list);
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(static_cast<TBRNProcedure*>(list.at(0))->Code.startsWith(QStringLiteral("CREATE PROCEDURE %procname%(IN code INT)")))
        << static_cast<TBRNProcedure*>(list.at(0))->Code.toStdString();
    EXPECT_TRUE(static_cast<TBRNProcedure*>(list.at(1))->Code.startsWith(QStringLiteral("CREATE FUNCTION %procname%(a INT) RETURNS int")))
        << static_cast<TBRNProcedure*>(list.at(1))->Code.toStdString();

    const QString first = scriptOf(&original);
    EXPECT_TRUE(first.contains(QStringLiteral("`latin` VARCHAR(10) CHARACTER SET latin1 COLLATE latin1_bin,")))
        << first.toStdString();
    TMySQLConnection copy;
    mylive_Parameters(copy, newDatabase());
    copy.SetDBID(QStringLiteral("mysql8"));
    copy.Connect();
    ASSERT_TRUE(copy.Restructure->GenerateCreateScript(&original, false))
        << copy.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(copy, again);
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
}

// Changing the primary key of a table with an AUTO_INCREMENT column drops and
// adds the key again: the rows stay and the numbering goes on where it stood.
TEST_F(MySQLLiveTest, ChangedKeyKeepsTheRowsAndTheCounter)
{
    runScript(connection, QStringLiteral(
        "CREATE TABLE item (id INT NOT NULL AUTO_INCREMENT, code INT NOT NULL DEFAULT 0, PRIMARY KEY (id));\n"
        "INSERT INTO item (code) VALUES (1), (2), (3);\nDELETE FROM item WHERE id = 3;\n"));
    TBRNDataDictionary database;
    readBack(connection, database);
    TBRNDataDictionary model;
    model.CopyFrom(database);
    auto* item = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("item")));
    ASSERT_NE(item, nullptr);
    item->FindAttributeByName(QStringLiteral("code"))->SetPrimaryKey(true);

    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    EXPECT_TRUE(rs->GenerateAlterScript(&model, &database, nullptr, false))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString run = rs->Messages.join(QLatin1Char('\n'));
    EXPECT_TRUE(run.contains(QStringLiteral("Remove autoinc for PK drop"))) << run.toStdString();
    connection.Connect();
    connection.ExecuteSQL(QStringLiteral("INSERT INTO item (code) VALUES (9)"));
    EXPECT_EQ(queryText(QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM item")), QStringLiteral("1,2,4"));

    TBRNDataDictionary loaded;
    readBack(connection, loaded);
    EXPECT_EQ(scriptOf(&loaded).toStdString(), scriptOf(&model).toStdString());
}

// Braces and backslashes in defaults and a back-quote in a name. Waits for the
// template filler that fills optional groups in one pass, escapes backslashes
// in MySQL literals and doubles back-quotes in names.
TEST_F(MySQLLiveTest, BracesBackslashesAndBackQuotesRoundTrip)
{
    runScript(connection, QStringLiteral("CREATE TABLE t (`a``b` VARCHAR(20) DEFAULT '{x} \\\\ }{', c CHAR(1) DEFAULT '}');"));
    TBRNDataDictionary original;
    readBack(connection, original);
    const QString first = scriptOf(&original);
    TMySQLConnection copy;
    mylive_Parameters(copy, newDatabase());
    copy.SetDBID(QStringLiteral("mysql8"));
    copy.Connect();
    ASSERT_TRUE(copy.Restructure->GenerateCreateScript(&original, false))
        << copy.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(copy, again);
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
    auto* t = static_cast<TBRNEntity*>(again.FindEntity(QStringLiteral("t")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetAttribute(0)->Name, QStringLiteral("a`b"));
    EXPECT_EQ(t->GetAttribute(0)->GetDefaultValue(), QStringLiteral("{x} \\ }{"));
}

// The hostile model created through the driver and read back by its reverse
// engineering: every name, comment and default arrives intact (comments with
// characters the server's comment character set lacks excepted: the model
// check warns of them), and the create script of what was read makes, in an
// empty database, the same objects again.
TEST_F(MySQLLiveTest, HostileNamesAndTextsAreReadBackIntact)
{
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("mysql8"));
    hostile::hostile_Model parts =
        hostile::hostile_Build(model, QStringLiteral("INT"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    hostile::hostile_AddObjects(model, parts, QStringLiteral("INT"));
    const hostile::hostile_Shapes shapes = hostile::hostile_AddShapes(model, parts, QStringLiteral("INT"));
    ASSERT_GE(parts.Tables.size(), 15) << "left out: " << parts.LeftOut.join(u' ').toStdString();
    // Reserved words among other words make no name the target refuses.
    EXPECT_FALSE(parts.LeftOut.contains(QStringLiteral("order by (select)")));
    ASSERT_TRUE(parts.View && parts.Procedure && parts.Trigger)
        << "left out: " << parts.LeftOut.join(u' ').toStdString();
    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, false)) << rs->Messages.join(QLatin1Char('\n')).toStdString();

    TBRNDataDictionary loaded;
    readBack(connection, loaded);
    hostile::hostile_ExpectReadBack(model, parts, loaded, true);
    const QString first = scriptOf(&loaded);
    hostile::hostile_ExpectShapes(shapes, loaded);
    // Saved and loaded, the model read back writes the same script.
    {
        TBRNDataDictionary reloaded;
        reloaded.SetDBID(QStringLiteral("mysql8"));
        reloaded.LoadFromText(loaded.SaveToText());
        hostile::hostile_ExpectShapes(shapes, reloaded);
        // As a generation of the program selects it.
        reloaded.SelectAll();
        EXPECT_EQ(scriptOf(&reloaded).toStdString(), first.toStdString());
    }

    TMySQLConnection copy;
    mylive_Parameters(copy, newDatabase());
    copy.SetDBID(QStringLiteral("mysql8"));
    copy.Restructure->HeaderProductName = connection.Restructure->HeaderProductName;
    copy.Connect();
    ASSERT_TRUE(copy.Restructure->GenerateCreateScript(&loaded, false))
        << copy.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    TBRNDataDictionary again;
    readBack(copy, again);
    EXPECT_EQ(hostile::hostile_NamesOf(again), hostile::hostile_NamesOf(loaded));
    EXPECT_EQ(scriptOf(&again).toStdString(), first.toStdString());
}
