// The Oracle and DB2 targets in the main window: chosen for a new project
// through the target selection, their database scripts written by "Generate
// database" (this system has no client to run them on).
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

class MainWindowOracleDB2Target : public ::testing::Test {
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

TEST_F(MainWindowOracleDB2Target, NewProjectOfEachTargetGeneratesItsScript)
{
    const struct {
        const char* name;
        const char* dbid;
        const char* keyType;
        const char* textType;
        const char* column;
    } cases[] = {
        {"Oracle 11g", "oracle11", "INTEGER", "VARCHAR2", "\"NAME\" VARCHAR2(60)"},
        {"Oracle 12c", "oracle12", "INTEGER", "VARCHAR2", "\"NAME\" VARCHAR2(60)"},
        {"DB2 11", "db2v11", "INTEGER", "VARCHAR", "\"NAME\" VARCHAR(60)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbid);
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
                const auto items = form.lbTargets->findItems(QLatin1String(c.name), Qt::MatchExactly);
                EXPECT_EQ(items.size(), 1);
                form.lbTargets->setCurrentItem(items.value(0));
                form.lbTargets->scrollToItem(items.value(0));
                uitest::Shot(form, QStringLiteral("select-target-%1").arg(QLatin1String(c.dbid)));
                QTest::mouseClick(form.bOK, Qt::LeftButton);
                return form.result();
            });
            w.Action(QStringLiteral("mnuNewProjectClick"))->trigger();
        }
        for (const char* name : {"Oracle 11g", "Oracle 12c", "DB2 11"})
            EXPECT_TRUE(listed.contains(QLatin1String(name))) << name;
        TBRNProject* project = GetActiveProject();
        ASSERT_NE(project, nullptr);
        TBRNDataDictionary* dictionary = GetActiveDataDictionary();
        EXPECT_EQ(dictionary->GetDBID(), QLatin1String(c.dbid));

        auto* table = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("SUPPLIER")));
        TBRNAttribute* id = table->AddAttribute(false);
        id->SetName(QStringLiteral("ID"));
        id->DataType->SetDataType(QLatin1String(c.keyType));
        id->SetPrimaryKey(true);
        TBRNAttribute* name = table->AddAttribute(false);
        name->SetName(QStringLiteral("NAME"));
        name->DataType->SetDataType(QLatin1String(c.textType));
        name->DataType->SetLength(QStringLiteral("60"));

        const QString createFile = dir.file(QLatin1String(c.dbid) + QStringLiteral("_create.sql"));
        const QString dropFile = dir.file(QLatin1String(c.dbid) + QStringLiteral("_drop.sql"));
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
        EXPECT_TRUE(script.contains("CREATE TABLE \"SUPPLIER\"")) << script.toStdString();
        EXPECT_TRUE(script.contains(c.column)) << script.toStdString();
        EXPECT_TRUE(script.contains(c.name)) << script.toStdString();
        EXPECT_TRUE(testsupport::readBytes(dropFile).contains("DROP TABLE \"SUPPLIER\""));
    }
}
