// The rules of the connection parameter frame that need no widget.
#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/ConnectionParameterGroups.h"

#include <gtest/gtest.h>

TEST(ConnectionParameterGroups, TheSelectedValueShowsItsKeysAndHidesTheOthers)
{
    const QString group = QStringLiteral("((Windows|SQL Server)(|USERNAME;password=x))");
    QStringList values, lists, shown, hidden;
    ParseConnectionGroup(group, values, lists);
    EXPECT_EQ(values, (QStringList{"Windows", "SQL Server"}));
    EXPECT_EQ(lists, (QStringList{"", "USERNAME;password=x"}));
    ConnectionGroupKeys(group, QStringLiteral("sql server"), shown, hidden);
    EXPECT_EQ(shown, (QStringList{"USERNAME", "PASSWORD"}));
    EXPECT_EQ(hidden, QStringList());
    ConnectionGroupKeys(group, QStringLiteral("Windows"), shown, hidden);
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(hidden, (QStringList{"USERNAME", "PASSWORD"}));
    // A key shown by the selected value stays shown even when another value hides it.
    ConnectionGroupKeys(QStringLiteral("((a|b)(HOST;PORT|HOST))"), QStringLiteral("b"), shown, hidden);
    EXPECT_EQ(shown, QStringList{"HOST"});
    EXPECT_EQ(hidden, QStringList{"PORT"});
    ConnectionGroupKeys(QStringLiteral("no group"), QStringLiteral("a"), shown, hidden);
    EXPECT_TRUE(shown.isEmpty() && hidden.isEmpty());
}

TEST(ConnectionParameterGroups, ValidationNamesTheFirstFailure)
{
    struct Case {
        const char* dbid;
        const char* parameters; // text form
        const char* message;    // nullptr: valid
    };
    const Case cases[] = {
        {"", "", "Database type is required."},
        {"pg", "HOST=;USERNAME=;PASSWORD=;SCHEMANAME=", nullptr},
        {"pg", "SQLDROPFILE= ;SQLCREATEFILE=", "SQL create file is required."},
        {"pg", "PORT=;DATABASENAME=x", "Port is required."},
        {"pg", "PORT=-1", "Port may not be less than zero."},
        {"pg", "PORT=5x", "Port must be a number."},
        {"pg", "PORT=5432;DATABASENAME=", "Database name is required."},
        {"bq", "DATASETID=;PROJECTID=", "Project id is required."},
        {"pg", "PORT=5432;DATABASENAME=shop", nullptr},
    };
    for (const Case& c : cases) {
        TBRNSettingsList list;
        list.SetAsText(QLatin1String(c.parameters));
        QString message;
        try {
            ValidateConnectionParameters(QLatin1String(c.dbid), list);
        } catch (const EBRNException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message ? QLatin1String(c.message) : QString()) << c.parameters;
    }
    EXPECT_EQ(DefaultExtensionOfFilter(QStringLiteral("SQL scripts (*.sql)|*.sql")), QStringLiteral(".sql"));
    EXPECT_EQ(DefaultExtensionOfFilter(QStringLiteral("All files")), QString());
}
