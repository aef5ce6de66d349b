// The start-up registrations: every driver the program carries answers to
// the driver key of its targets, and the model classes read a project.
#include "app/core/AppStartup.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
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
