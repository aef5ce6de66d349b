// Small fixtures of the window tests that build a main window of their own
// (without the recording services of TMainWindowFixture): the shop model
// opened in a quiet window, the sample model opened in a shown window with the
// program's dialogs, a shown window that makes new projects and places tables,
// and a new project of a chosen target generated through "Generate database".
#pragma once

#include "app/core/ShopProject.h"

#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/frmGeneratedFiles.h"
#include "diagram/DGPanelView.h"
#include "diagram/core/zDiagram.h"
#include "editors/frmSelectTarget.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "project/BRNProject.h"
#include "support/RecordingServices.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Start settings of a window that shows no splash and starts nothing itself.
inline TFormMain::TStartSettings QuietStartSettings()
{
    TFormMain::TStartSettings quiet;
    quiet.ShowSplash = false;
    quiet.AutoStart = false;
    return quiet;
}

// Log files go to a folder of the test's own, put back at tear-down.
class TLogFolderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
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

// A quiet main window with a copy of the shop model open; the program's
// dialogs registered where the test says so.
class TShopWindowFixture : public TLogFolderFixture {
protected:
    virtual bool RegistersDialogs() const { return false; }

    void SetUp() override
    {
        TLogFolderFixture::SetUp();
        RegisterProgramClasses();
        savedDialogs = AppDialogs();
        if (RegistersDialogs())
            RegisterDialogs(AppDialogs());
        window = std::make_unique<TFormMain>(QuietStartSettings());
        shopfix::shopfix_CopyShop(dir.file(QStringLiteral("shop.tvk")));
        window->OpenProjectFile(dir.file(QStringLiteral("shop.tvk")));
        project = GetActiveProject();
    }
    void TearDown() override
    {
        window.reset();
        AppDialogs() = savedDialogs;
        TLogFolderFixture::TearDown();
    }

    TAppDialogs savedDialogs;
    std::unique_ptr<TFormMain> window;
    TBRNProject* project = nullptr;
};

// No window yet: the test makes one and a new project of a chosen target,
// with no target remembered from an earlier selection.
class TNewTargetFixture : public TLogFolderFixture {
protected:
    void SetUp() override
    {
        TLogFolderFixture::SetUp();
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
    }

    // "New project" with the target named `target` chosen in the target
    // selection (pictured as `shot`); returns the targets it listed.
    static QStringList NewProjectOfTarget(TFormMain& w, const QString& target, const QString& shot)
    {
        QStringList listed;
        TScopedDialogRunner runner([&](QDialog& d) -> int {
            auto& form = static_cast<TFormSelectTarget&>(d);
            for (int i = 0; i < form.lbTargets->count(); ++i)
                listed << form.lbTargets->item(i)->text();
            form.rbTarget->setChecked(true);
            const auto items = form.lbTargets->findItems(target, Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            form.lbTargets->setCurrentItem(items.value(0));
            form.lbTargets->scrollToItem(items.value(0));
            uitest::Shot(form, shot);
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        w.Action(QStringLiteral("mnuNewProjectClick"))->trigger();
        return listed;
    }

    // "Generate database", which must be enabled, with every dialog it shows
    // handed to `seen` and answered OK.
    static void GenerateDatabase(TFormMain& w, const std::function<void(QDialog&)>& seen)
    {
        TScopedDialogRunner runner([&](QDialog& dialog) {
            seen(dialog);
            return int(QDialog::Accepted);
        });
        QAction* generate = w.Action(QStringLiteral("mnuGenerateDatabaseClick"));
        ASSERT_TRUE(generate->isEnabled());
        generate->trigger();
    }

    // A table of a key column and a name column of 60 characters.
    static TBRNEntity* AddKeyAndNameTable(TBRNDataDictionary& dictionary, const QString& table, const QString& key,
                                          const QString& keyType, const QString& name, const QString& textType)
    {
        auto* entity = static_cast<TBRNEntity*>(dictionary.AddNewNamed(ClassOf<TBRNEntity>(), table));
        TBRNAttribute* id = entity->AddAttribute(false);
        id->SetName(key);
        id->DataType->SetDataType(keyType);
        id->SetPrimaryKey(true);
        TBRNAttribute* text = entity->AddAttribute(false);
        text->SetName(name);
        text->DataType->SetDataType(textType);
        text->DataType->SetLength(QStringLiteral("60"));
        return entity;
    }

    // "Generate database" of the project's scripts into "<stem>_create.sql"
    // and "<stem>_drop.sql" of the test's folder, with the list of generated
    // files shown once; the scripts as written.
    void GenerateScripts(TFormMain& w, TBRNProject& project, const QString& stem, QByteArray& create,
                         QByteArray& drop)
    {
        const QString createFile = dir.file(stem + QStringLiteral("_create.sql"));
        const QString dropFile = dir.file(stem + QStringLiteral("_drop.sql"));
        shopfix::shopfix_SetScriptFiles(project, createFile, dropFile);
        int shown = 0;
        GenerateDatabase(w, [&](QDialog& dialog) {
            EXPECT_NE(dynamic_cast<TFormGeneratedFiles*>(&dialog), nullptr) << dialog.objectName().toStdString();
            ++shown;
        });
        EXPECT_EQ(shown, 1);
        create = testsupport::readBytes(createFile);
        drop = testsupport::readBytes(dropFile);
    }
};

// Error and information messages written down, in the order shown.
class TMessageServices : public TUserServices {
public:
    QStringList messages;
    int ShowErrorMessage(const QString& text) override
    {
        messages << text;
        return 1;
    }
    int ShowInfoMessage(const QString& text) override
    {
        messages << text;
        return 1;
    }
};

// A shown, active main window with the program's dialogs and a copy of the
// sample model open (at `file`) without a message; `view` is its diagram.
class TSampleWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        SetUserServices(&services);
        saved = AppDialogs();
        AppDialogs() = TAppDialogs();
        RegisterDialogs(AppDialogs());
        file = dir.file(QStringLiteral("online-shop.tvk"));
        ASSERT_TRUE(QFile::copy(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        w = std::make_unique<TFormMain>(QuietStartSettings());
        w->resize(1300, 900);
        w->show();
        w->activateWindow();
        w->OpenProjectFile(file);
        ASSERT_EQ(services.messages, QStringList());
        QApplication::processEvents();
        view = w->ActiveView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        w.reset();
        QApplication::processEvents();
        AppDialogs() = saved;
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    TMessageServices services;
    testsupport::TempDir dir;
    QString file;
    TAppDialogs saved;
    std::unique_ptr<TFormMain> w;
    TDGPanelView* view = nullptr;
};

// A shown main window with no project and none of the program's dialogs;
// the test makes new projects through the target selection and places
// tables on their diagram with the entity tool.
class TNewProjectWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        TargetDatabases().LoadDefinitions();
        RegisterProgramClasses();
        SetUserServices(&services);
        savedDialogs = AppDialogs();
        AppDialogs() = TAppDialogs();
        w = std::make_unique<TFormMain>(QuietStartSettings());
        w->resize(1200, 800);
        w->show();
    }
    void TearDown() override
    {
        w.reset();
        AppDialogs() = savedDialogs;
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    QAction* action(const char* name) const { return w->Action(QString::fromLatin1(name)); }
    // "New project" for the first target whose name starts with `target`;
    // `view` becomes its diagram's view.
    void newProject(const char* target)
    {
        RegistryStore::instance().deleteValue(TFormSelectTarget::RegistryKey(), QStringLiteral("DBID"));
        TScopedDialogRunner runner([target](QDialog& d) -> int {
            auto& form = static_cast<TFormSelectTarget&>(d);
            form.rbTarget->setChecked(true);
            form.lbTargets->setCurrentItem(
                form.lbTargets->findItems(QLatin1String(target), Qt::MatchStartsWith).value(0));
            QTest::mouseClick(form.bOK, Qt::LeftButton);
            return form.result();
        });
        action("mnuNewProjectClick")->trigger();
        QApplication::processEvents();
        view = w->ActiveView();
    }
    // A table placed at `at` of the view with the entity tool.
    TDGControl* place(QPoint at)
    {
        action("ToolButtonClick_1")->trigger();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        action("ToolButtonClick_0")->trigger();
        TBRNDiagram* d = GetActiveDiagram();
        return d->GetControl(d->ControlCount() - 1);
    }

    testsupport::RecordingServices services;
    TAppDialogs savedDialogs;
    std::unique_ptr<TFormMain> w;
    TDGPanelView* view = nullptr;
};
