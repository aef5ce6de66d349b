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

    auto* table = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("Supplier")));
    TBRNAttribute* id = table->AddAttribute(false);
    id->SetName(QStringLiteral("Id"));
    id->DataType->SetDataType(QStringLiteral("COUNTER"));
    id->SetPrimaryKey(true);
    TBRNAttribute* name = table->AddAttribute(false);
    name->SetName(QStringLiteral("Name"));
    name->DataType->SetDataType(QStringLiteral("TEXT"));
    name->DataType->SetLength(QStringLiteral("60"));

    const QString createFile = dir.file(QStringLiteral("access_create.sql"));
    const QString dropFile = dir.file(QStringLiteral("access_drop.sql"));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
    int shown = 0;
    GenerateDatabase(w, [&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
        ++shown;
    });
    EXPECT_EQ(shown, 1);
    const QByteArray script = testsupport::readBytes(createFile);
    EXPECT_TRUE(script.contains("CREATE TABLE [Supplier]")) << script.toStdString();
    EXPECT_TRUE(script.contains("[Name] TEXT(60)")) << script.toStdString();
    EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE [Supplier]"));
}
