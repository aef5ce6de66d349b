// The MS Access targets in the main window: chosen for a new project through
// the target selection, their database scripts written by "Generate
// database" (Access files themselves are only read).
#include "app/core/ShopProject.h"

#include "app/TFormMain.h"
#include "app/core/AppOptions.h"
#include "app/frmGeneratedFiles.h"
#include "editors/frmSelectTarget.h"
#include "foundation/RegistryStore.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "ui/DialogRunner.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class MainWindowAccessTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
        savedLogFolder = AppOptions().LogFilesDirectory;
        AppOptions().LogFilesDirectory = dir.file(QStringLiteral("logs"));
        QDir().mkpath(AppOptions().LogFilesDirectory);
    }
    void TearDown() override
    {
        AppOptions().LogFilesDirectory = savedLogFolder;
        SetAppFolder(QString());
    }
    testsupport::TempDir dir;
    QString savedLogFolder;
};

TEST_F(MainWindowAccessTarget, NewAccessProjectGeneratesItsScript)
{
    TFormMain::TStartSettings quiet;
    quiet.ShowSplash = false;
    quiet.AutoStart = false;
    TFormMain w(quiet);
    QStringList listed;
    {
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = static_cast<TFormSelectTarget&>(d);
            for (int i = 0; i < form.lbTargets->count(); ++i)
                listed << form.lbTargets->item(i)->text();
            form.rbTarget->setChecked(true);
            const auto items = form.lbTargets->findItems(QStringLiteral("MS Access 2002-2003"), Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            form.lbTargets->setCurrentItem(items.value(0));
            form.lbTargets->scrollToItem(items.value(0));
            uitest::Shot(form, QStringLiteral("select-target-access"));
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        w.Action(QStringLiteral("mnuNewProjectClick"))->trigger();
    }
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
    TScopedDialogRunner runner([&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
        ++shown;
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(w.Action(QStringLiteral("mnuGenerateDatabaseClick"))->isEnabled());
    w.Action(QStringLiteral("mnuGenerateDatabaseClick"))->trigger();
    EXPECT_EQ(shown, 1);
    const QByteArray script = testsupport::readBytes(createFile);
    EXPECT_TRUE(script.contains("CREATE TABLE [Supplier]")) << script.toStdString();
    EXPECT_TRUE(script.contains("[Name] TEXT(60)")) << script.toStdString();
    EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE [Supplier]"));
}
