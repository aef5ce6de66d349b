// The start-up registrations: every driver the program carries answers to
// the driver key of its targets, and the model classes read a project.
#include "app/core/AppStartup.h"
#include "dbms/ColumnDefinitionParser.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AppStartupTest, EveryCarriedDriverServesItsTargets)
{
    ResetDBConnectionClasses();
    RegisterProgramClasses();
    RegisterProgramClasses();  // a second call does no harm
    const QStringList keys = RegisteredDBConnectionKeys();
    for (const char* key : {"sql", "postgresql", "mysql", "sqlite", "msaccess97", "msaccess2000", "msaccess2003",
                            "msaccess2007"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;

    SetAppFolder(testsupport::sourceDir());
    TTargetDatabases targets;
    for (const char* id : {"postgresql15", "mysql8", "sqlite", "sql", "msaccess97", "msaccess2000", "msaccess2003",
                           "msaccess2007"}) {
        const TTargetDatabaseInfo info = targets.GetInfoById(QLatin1String(id));
        ASSERT_FALSE(info.DriverName.isEmpty()) << id;
        std::unique_ptr<TDBConnection> connection = CreateDBConnection(info.DriverName);
        EXPECT_NE(connection, nullptr) << id;
    }
    SetAppFolder(QString());
}

// The program's connections read the type texts of a catalogue with the SQL
// parser of the import library: "integer identity(5, 2)" is an autonumber
// integer, which the connection's own reader cannot tell.
TEST(AppStartupTest, CatalogueTypeTextsAreReadByTheSQLParser)
{
    SetColumnDefinitionParser({});
    RegisterProgramClasses();
    ASSERT_TRUE(bool(ColumnDefinitionParser()));
    SetAppFolder(testsupport::sourceDir());
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(QStringLiteral("postgresql15"));
    auto* entity = static_cast<TBRNEntity*>(dictionary.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("t")));
    TBRNAttribute* attribute = entity->AddAttribute(true);
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(QStringLiteral("postgresql"));
    ASSERT_TRUE(connection);
    connection->ParseColumnDefinition(attribute, QStringLiteral("integer identity(5, 2)"));
    EXPECT_EQ(attribute->DataType->ListName, QStringLiteral("INTEGER"));
    EXPECT_TRUE(attribute->DataType->AutoNumber);
    EXPECT_EQ(attribute->DataType->Seed, 5);
    EXPECT_EQ(attribute->DataType->Increment, 2);
    SetAppFolder(QString());
}
