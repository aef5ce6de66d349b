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

    auto* table = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("SUPPLIER")));
    TBRNAttribute* id = table->AddAttribute(false);
    id->SetName(QStringLiteral("ID"));
    id->DataType->SetDataType(QStringLiteral("AUTOINC"));
    id->SetPrimaryKey(true);
    TBRNAttribute* name = table->AddAttribute(false);
    name->SetName(QStringLiteral("NAME"));
    name->DataType->SetDataType(QStringLiteral("VARCHAR"));
    name->DataType->SetLength(QStringLiteral("60"));
    name->Comment = QStringLiteral("Trading name");
    TBRNIndex* index = table->AddIndex();
    index->SetNameTemplate(QStringLiteral("IX_SUPPLIER_NAME"));
    index->CaseOption = QStringLiteral("NOCASE");
    index->AddColumn(name);

    const QString createFile = dir.file(QStringLiteral("dbisam4_create.sql"));
    const QString dropFile = dir.file(QStringLiteral("dbisam4_drop.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
    int shown = 0;
    GenerateDatabase(w, [&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
        ++shown;
    });
    EXPECT_EQ(shown, 1);
    const QByteArray script = testsupport::readBytes(createFile);
    for (const char* part : {"DBISAM 4", "CREATE TABLE \"SUPPLIER\"", "\"ID\" AUTOINC NOT NULL",
                             "\"NAME\" VARCHAR(60) DESCRIPTION 'Trading name'", "PRIMARY KEY (\"ID\")",
                             "CREATE NOCASE INDEX \"IX_SUPPLIER_NAME\" ON \"SUPPLIER\" (\"NAME\");"})
        EXPECT_TRUE(script.contains(part)) << part << "\n" << script.toStdString();
    EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE \"SUPPLIER\";"));
}
