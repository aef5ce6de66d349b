// The MS Access targets in the main window: chosen for a new project through
// the target selection, their database scripts written by "Generate
// database" (Access files themselves are only read).
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/frmGeneratedFiles.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

class MainWindowAccessTarget : public TNewTargetFixture {};

TEST_F(MainWindowAccessTarget, NewAccessProjectGeneratesItsScript)
{
    TFormMain w(QuietStartSettings());
    const QStringList listed =
        NewProjectOfTarget(w, QStringLiteral("MS Access 2002-2003"), QStringLiteral("select-target-access"));
    for (const char* name : {"MS Access 97", "MS Access 2000", "MS Access 2002-2003", "MS Access 2007 and later"})
        EXPECT_TRUE(listed.contains(QLatin1String(name))) << name;
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    TBRNDataDictionary* dictionary = GetActiveDataDictionary();
    EXPECT_EQ(dictionary->GetDBID(), QStringLiteral("msaccess2003"));

    AddKeyAndNameTable(*dictionary, QStringLiteral("Supplier"), QStringLiteral("Id"), QStringLiteral("COUNTER"),
                       QStringLiteral("Name"), QStringLiteral("TEXT"));

    QByteArray script, drop;
    GenerateScripts(w, *project, QStringLiteral("access"), script, drop);
    EXPECT_TRUE(script.contains("CREATE TABLE [Supplier]")) << script.toStdString();
    EXPECT_TRUE(script.contains("[Name] TEXT(60)")) << script.toStdString();
    EXPECT_TRUE(drop.contains("DROP TABLE [Supplier]"));
}
