// The DBISAM 4 target in the main window: chosen for a new project through
// the target selection, its table script written by "Generate database"
// (this system has no DBISAM engine to run it on), and the commands that
// would read a DBISAM database switched off.
#include "WindowTestFixtures.h"

#include "app/TFormMain.h"
#include "app/frmGeneratedFiles.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

class MainWindowDBISAMTarget : public TNewTargetFixture {};

TEST_F(MainWindowDBISAMTarget, NewProjectGeneratesItsTableScript)
{
    TFormMain w(QuietStartSettings());
    NewProjectOfTarget(w, QStringLiteral("DBISAM 4"), QStringLiteral("select-target-dbisam4"));
    TBRNProject* project = GetActiveProject();
    ASSERT_NE(project, nullptr);
    TBRNDataDictionary* dictionary = GetActiveDataDictionary();
    EXPECT_EQ(dictionary->GetDBID(), QStringLiteral("dbisam4"));
    // Reading a DBISAM database needs the engine: those commands are off.
    for (const char* command : {"mnuUpdateModelFromDatabaseClick", "mnuUpdateModelFromSQLFileClick",
                                "mnuUpdateDatabaseFromDatabaseClick", "mnuUpdateDatabaseFromSQLFileClick"}) {
        QAction* action = w.Action(QLatin1String(command));
        ASSERT_NE(action, nullptr) << command;
        EXPECT_FALSE(action->isEnabled()) << command;
    }

    TBRNEntity* table = AddKeyAndNameTable(*dictionary, QStringLiteral("SUPPLIER"), QStringLiteral("ID"),
                                           QStringLiteral("AUTOINC"), QStringLiteral("NAME"), QStringLiteral("VARCHAR"));
    TBRNAttribute* name = table->GetAttribute(1);
    name->Comment = QStringLiteral("Trading name");
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate(QStringLiteral("IX_SUPPLIER_NAME"));
    index->CaseOption = QStringLiteral("NOCASE");
    index->AddColumn(name);

    QByteArray script, drop;
    GenerateScripts(w, *project, QStringLiteral("dbisam4"), script, drop);
    for (const char* part : {"DBISAM 4", "CREATE TABLE \"SUPPLIER\"", "\"ID\" AUTOINC NOT NULL",
                             "\"NAME\" VARCHAR(60) DESCRIPTION 'Trading name'", "PRIMARY KEY (\"ID\")",
                             "CREATE NOCASE INDEX \"IX_SUPPLIER_NAME\" ON \"SUPPLIER\" (\"NAME\");"})
        EXPECT_TRUE(script.contains(part)) << part << "\n" << script.toStdString();
    EXPECT_TRUE(drop.contains("DROP TABLE \"SUPPLIER\";"));
}
