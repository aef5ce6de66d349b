// Set-up shared by the live window import tests: the program's classes and
// dialogs registered, user services that record their messages and whether
// the progress window is up, a registry of the test's own, and the test's
// main window, opened empty and closed at tear-down.
#pragma once

#include "../ImportTestFixtures.h"

#include "app/RegisterDialogs.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "support/TestSupport.h"
#include "ui/UIServices.h"
#include "ui/frmSimple.h"

#include <gtest/gtest.h>

#include <memory>

namespace importfix {

class TLiveServices : public TUserServices {
public:
    QStringList log;
    bool progressVisible = false;
    bool AskYesNo(const QString& q) override
    {
        log << QStringLiteral("ask: ") + q;
        return false;
    }
    int ShowInfoMessage(const QString& t) override
    {
        log << QStringLiteral("info: ") + t;
        return 1;
    }
    int ShowErrorMessage(const QString& t) override
    {
        log << QStringLiteral("error: ") + t;
        return 1;
    }
    void ShowProgress(const QString&, int) override { progressVisible = true; }
    void HideProgress() override { progressVisible = false; }
};

} // namespace importfix

template <class Base = ::testing::Test>
class TImportLiveFixture : public Base {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetUserServices(&services);
        AppOptions() = TAppOptions(&store);
        SetFormsRegistryStore(&store);
        saved = AppDialogs();
        AppDialogs() = TAppDialogs();
        RegisterDialogs(AppDialogs());
    }
    void TearDown() override
    {
        window.reset();
        AppDialogs() = saved;
        SetFormsRegistryStore(nullptr);
        AppOptions() = TAppOptions();
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }
    // The window on its start page, no project open.
    void StartEmpty()
    {
        window.reset();
        window = importfix::EmptyWindow();
    }

    importfix::TLiveServices services;
    testsupport::TempDir dir;
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    TAppDialogs saved;
    std::unique_ptr<TFormMain> window;
};
