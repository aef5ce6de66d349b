// The hostile-name model through each driver's own classes: the driver's
// restructure object writes the create, drop and alter scripts, and its
// script class splits them (SQL Server, Oracle, DB2, InterBase and Firebird,
// Access); the Paradox driver's own statement reader reads its CREATE TABLE
// texts back; the xBase driver's script only tells what it would make. No
// text becomes code, every name comes back whole, and every statement the
// script class cuts is whole (no name, literal or comment left open).
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "drivers/access/MSAccessConnection.h"
#include "drivers/db2/DB2Connection.h"
#include "drivers/interbase/InterBaseConnection.h"
#include "drivers/mssql/SQLServerConnection.h"
#include "drivers/oracle/OracleConnection.h"
#include "drivers/paradox/ParadoxConnection.h"
#include "drivers/xbase/XBaseConnection.h"
#include "foundation/FileUtils.h"
#include "support/HostileLex.h"
#include "support/HostileModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

struct hdrv_Target {
    const char* DBID;
    enum TKind { Sql, Paradox, XBase } Kind;
};

const hdrv_Target hdrv_Targets[] = {
    {"mssqlserver2022", hdrv_Target::Sql}, {"oracle11", hdrv_Target::Sql},   {"oracle12", hdrv_Target::Sql},
    {"db2v11", hdrv_Target::Sql},          {"firebird3", hdrv_Target::Sql},  {"interbase", hdrv_Target::Sql},
    {"msaccess2000", hdrv_Target::Sql},    {"msaccess2007", hdrv_Target::Sql}, {"paradox7", hdrv_Target::Paradox},
    {"dbase4", hdrv_Target::XBase},        {"foxpro", hdrv_Target::XBase},   {"clipper", hdrv_Target::XBase},
};

void PrintTo(const hdrv_Target& t, std::ostream* os)
{
    *os << t.DBID;
}

class HostileDriverScripts : public ::testing::TestWithParam<hdrv_Target> {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        RegisterSQLServerDriver();
        RegisterOracleDriver();
        RegisterDB2Driver();
        RegisterInterBaseDrivers();
        RegisterMSAccessDriver();
        RegisterParadoxDriver();
        RegisterXBaseDrivers();
    }
    void TearDown() override { SetAppFolder(QString()); }

    // Every name of the lexed text is one of the model's; no text became code.
    static void expectNamesOnly(const QString& text, const TBRNDatabaseSettings& s, const QSet<QString>& known,
                                const std::string& what)
    {
        const hostile::hostile_Lexed lexed = hostile::hostile_Lex(text, s);
        ASSERT_TRUE(lexed.Error.isEmpty()) << what << ": " << lexed.Error.toStdString() << "\n" << text.toStdString();
        for (const QString& name : lexed.Names)
            EXPECT_TRUE(known.contains(name) || std::any_of(known.cbegin(), known.cend(), [&](const QString& k) {
                            return name.startsWith(k); // a temporary copy named after its table
                        }))
                << what << ": unknown name [" << name.toStdString() << "]\n" << text.toStdString();
        EXPECT_FALSE(lexed.Words.contains(hostile::hostile_Marker())) << what << ": text became code\n"
                                                                      << text.toStdString();
        EXPECT_FALSE(lexed.Words.contains(QStringLiteral("PWNED_DOMAIN"))) << what << ": a name became code";
    }
};

TEST_P(HostileDriverScripts, TheDriversOwnClassesKeepEveryNameAName)
{
    const hdrv_Target& target = GetParam();
    TBRNDataDictionary dd;
    dd.SetDBID(QLatin1String(target.DBID));
    const TBRNDatabaseSettings& s = *dd.DatabaseSettings;
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(s.drivername);
    ASSERT_NE(connection, nullptr) << s.drivername.toStdString();
    connection->SetDBID(QLatin1String(target.DBID));
    testsupport::TempDir folder;
    connection->ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), folder.path());
    TDBRestructure* rs = connection->Restructure.get();
    ASSERT_NE(rs, nullptr);
    std::cout << target.DBID << ": " << typeid(*connection).name() << ", " << typeid(*rs).name() << std::endl;

    hostile::hostile_Model model =
        hostile::hostile_Build(dd, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
    if (target.Kind == hdrv_Target::Sql) {
        hostile::hostile_AddObjects(dd, model, QStringLiteral("INTEGER"));
        hostile::hostile_AddShapes(dd, model, QStringLiteral("INTEGER"));
    }
    ASSERT_GE(model.Tables.size(), 4) << "left out: " << model.LeftOut.join(u' ').toStdString();
    if (target.Kind == hdrv_Target::XBase) {
        // Beside the names no field can have, one table a file can hold.
        auto* plain = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>()));
        plain->SetName(QStringLiteral("PLAIN"));
        plain->Comment = QStringLiteral("*/ ") + hostile::hostile_Marker() + QStringLiteral("\r\nsecond line");
        TBRNAttribute* column = plain->AddAttribute(true);
        column->SetName(QStringLiteral("AMOUNT"));
        column->DataType->SetDataType(QStringLiteral("NUMBER"));
        column->DataType->ApplyDefinitionDefaults();
    }
    QSet<QString> known;
    QSet<QString> tables;
    for (TBRNNamedObject* object : dd) {
        known.insert(object->GetName());
        known.insert(object->Name);
        if (auto* table = dynamic_cast<TBRNEntity*>(object)) {
            tables.insert(table->GetName());
            if (!table->SchemaName.isEmpty())
                known.insert(table->SchemaName);
            hostile::hostile_TableNames(table, known);
            for (TBRNNamedObject* trigger : table->Triggers)
                known.insert(trigger->GetName());
        }
        if (auto* domain = dynamic_cast<TBRNDomain*>(object); domain && domain->CheckConstraint)
            known.insert(domain->CheckConstraint->GetName());
    }

    rs->Script.clear();
    const bool created = rs->GenerateCreateScript(&dd, true);
    const QString create = rs->Script.join(QStringLiteral("\r\n"));
    const std::string log = rs->Messages.join(u'\n').toStdString();

    if (target.Kind == hdrv_Target::XBase) {
        // Tables are files: the script says what would be made, in comments
        // only, one line each; no name breaks a line. A name no field or file
        // can have is refused with an error naming its table.
        for (const QString& table : tables)
            EXPECT_TRUE(create.contains(QStringLiteral("-- Table file ") + table + QStringLiteral(".DBF"))
                        || QString::fromStdString(log).contains(QStringLiteral("Problem adding table \"") + table))
                << table.toStdString() << log;
        EXPECT_EQ(created, rs->ErrorCount == 0);
        EXPECT_TRUE(create.contains(QStringLiteral("-- Table file PLAIN.DBF"))) << create.toStdString();
        for (const QString& item : rs->Script)
            for (const QString& line : item.split(QStringLiteral("\r\n")))
                EXPECT_TRUE(line.isEmpty() || line.startsWith(QStringLiteral("--"))
                            || line.startsWith(s.BLOCKCOMMENTBEGIN) || line.endsWith(s.BLOCKCOMMENTEND))
                    << line.toStdString();
        return;
    }
    if (target.Kind == hdrv_Target::Paradox) {
        // The driver's own statement reader gives back each table's file and
        // columns exactly; a name no file can have is refused with an error
        // naming it, never written.
        QSet<QString> read;
        for (const QString& item : rs->Script) {
            if (!item.trimmed().startsWith(QStringLiteral("CREATE TABLE")))
                continue;
            const TParadoxStatement statement = TParadoxStatement::Parse(item);
            const QString name = statement.TableFile.chopped(3);
            EXPECT_TRUE(tables.contains(name)) << statement.TableFile.toStdString();
            auto* table = dynamic_cast<TBRNEntity*>(dd.FindEntity(name));
            ASSERT_NE(table, nullptr) << name.toStdString();
            ASSERT_EQ(statement.Columns.size(), table->AttributeCount());
            for (int i = 0; i < table->AttributeCount(); ++i)
                EXPECT_EQ(statement.Columns[i].Name, table->GetAttribute(i)->Name);
            read.insert(name);
        }
        for (const QString& table : tables)
            EXPECT_TRUE(read.contains(table) || QString::fromStdString(log).contains(table)) << table.toStdString() << log;
        EXPECT_GE(read.size(), 2) << log;
        return;
    }

    EXPECT_TRUE(created) << log;
    expectNamesOnly(create, s, known, "create");
    // The driver's own script class cuts the script into whole statements.
    const auto splitWhole = [&](const QStringList& script, const std::string& what) -> int {
        std::unique_ptr<TDBScript> splitter = connection->CreateScript();
        if (!splitter) {
            ADD_FAILURE() << "no script class";
            return 0;
        }
        splitter->Script = script;
        splitter->RemoveComments();
        splitter->ParseStatements();
        int createTables = 0;
        for (const auto& statement : splitter->Statements) {
            const QString sql = statement->SQL;
            if (qEnvironmentVariableIsSet("TARVIK_SHOW_STATEMENTS"))
                std::cout << "----\n" << sql.toStdString() << std::endl;
            const hostile::hostile_Lexed lexed = hostile::hostile_Lex(sql, s);
            EXPECT_TRUE(lexed.Error.isEmpty()) << what << ": " << lexed.Error.toStdString() << "\n" << sql.toStdString();
            EXPECT_FALSE(lexed.Words.contains(hostile::hostile_Marker())) << what << ": " << sql.toStdString();
            if (lexed.Words.size() >= 2 && lexed.Words.at(0) == QLatin1String("CREATE")
                && lexed.Words.at(1) == QLatin1String("TABLE"))
                ++createTables;
        }
        return createTables;
    };
    EXPECT_EQ(splitWhole(rs->Script, "create script"), tables.size());

    rs->Script.clear();
    EXPECT_TRUE(rs->GenerateDropScript(&dd)) << rs->Messages.join(u'\n').toStdString();
    expectNamesOnly(rs->Script.join(QStringLiteral("\r\n")), s, known, "drop");
    splitWhole(rs->Script, "drop script");

    // An alter run with new hostile texts and a new column.
    TBRNDataDictionary database;
    database.CopyFrom(dd);
    hostile::hostile_ChangeForAlter(model, known);
    rs->Clear();
    rs->Script.clear();
    EXPECT_TRUE(rs->GenerateAlterScript(&dd, &database, nullptr, true)) << rs->Messages.join(u'\n').toStdString();
    expectNamesOnly(rs->Script.join(QStringLiteral("\r\n")), s, known, "alter");
    splitWhole(rs->Script, "alter script");
}

INSTANTIATE_TEST_SUITE_P(Drivers, HostileDriverScripts, ::testing::ValuesIn(hdrv_Targets),
                         [](const ::testing::TestParamInfo<hdrv_Target>& info) {
                             return std::string(info.param.DBID);
                         });

} // namespace
