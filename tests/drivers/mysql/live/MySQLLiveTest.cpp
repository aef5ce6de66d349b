// The MySQL driver on the test MariaDB server (scripts/live-servers.sh); skips
// when TARVIK_MYSQL_HOST is not set.
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "drivers/mysql/MySQLConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/zProcedure.h"
#include "model/zTrigger.h"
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

// The script with the creation time of its header taken out.
QString mylive_Masked(const QStringList& script)
{
    QStringList lines;
    for (const QString& line : script.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n")))
        lines << (line.contains(QStringLiteral("Created on:")) ? QStringLiteral("<created on>") : line);
    return lines.join(QStringLiteral("\n"));
}

class MySQLLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TARVIK_MYSQL_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_MYSQL_HOST is not set";
        SetAppFolder(testsupport::appDir());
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
        admin(QStringLiteral("CREATE DATABASE ") + name);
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
        from.Connect();
        from.Clear();
        from.TablesToLoad.clear();
        from.GetTableNames(from.TablesToLoad, false);
        into.SetDBID(QStringLiteral("mysql8"));
        EXPECT_TRUE(from.ReverseEngineer(&into, QString()));
        EXPECT_EQ(from.ErrorCount, 0) << from.Messages.join(QLatin1Char('\n')).toStdString();
    }

    QString scriptOf(TBRNDataDictionary* dictionary)
    {
        TDBRestructure* rs = connection.Restructure.get();
        rs->Clear();
        rs->Script.clear();
        EXPECT_TRUE(rs->GenerateCreateScript(dictionary, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        return mylive_Masked(rs->Script);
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

} // namespace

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
        const QString name = attribute->CheckCon->NameTemplate;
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

    // The changed model: a column inserted in the middle, one renamed, a
    // default changed, the autonumber dropped.
    TBRNDataDictionary before;
    before.CopyFrom(model);
    TBRNAttribute* phone = livefix::livefix_AddColumn(parts.Customer, QStringLiteral("phone"), QStringLiteral("VARCHAR"),
                                                      QStringLiteral("30"));
    phone->SetDefaultValue(QStringLiteral("n/a"));
    parts.Customer->Attributes.Move(parts.Customer->Attributes.IndexOf(phone), 2);
    parts.Order->FindAttributeByName(QStringLiteral("note"))->SetName(QStringLiteral("remark"));
    parts.Product->FindAttributeByName(QStringLiteral("price"))->SetDefaultValue(QStringLiteral("1.00"));
    parts.Customer->FindAttributeByName(QStringLiteral("customer_id"))->DataType->SetAutoNumber(false);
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
