// The program's main window offscreen for the window tests: the program's
// classes (and, unless a test says otherwise, its dialogs) registered, user
// services that record what they were asked, a dialog runner that records
// each dialog shown and answers it through `answer` (Cancel without one), and
// a copy of the sample model, opened at set-up unless a test opens it itself.
#pragma once

#include "app/RegisterDialogs.h"
#include "app/TFormMain.h"
#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/UpdateCheck.h"
#include "foundation/FileUtils.h"
#include "foundation/ObjectIds.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"
#include "foundation/TaggedText.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/frmSimple.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TRecordingWindowServices : public TUserServices {
public:
    QStringList log;
    // The answer to every yes/no question (and Yes or Cancel to a three-way one).
    bool yes = false;
    bool AskYesNo(const QString& q) override
    {
        log << QStringLiteral("ask: ") + q;
        return yes;
    }
    int AskYesNoCancel(const QString& q) override
    {
        log << QStringLiteral("ask3: ") + q;
        return yes ? 6 : 2;
    }
    int ShowErrorMessage(const QString& t) override
    {
        log << QStringLiteral("error: ") + t;
        return 1;
    }
    int ShowInfoMessage(const QString& t) override
    {
        log << QStringLiteral("info: ") + t;
        return 1;
    }
    void ShowProgress(const QString&, int) override {}
    void HideProgress() override {}
};

class TNoUpdatesFetcher : public TUpdateFetcher {
public:
    QByteArray Fetch(const QString&, int, qint64) override { return QByteArray(); }
};

class TMainWindowFixture : public ::testing::Test {
protected:
    // Whether set-up registers the program's dialogs and opens the sample.
    virtual bool RegistersDialogs() const { return true; }
    virtual bool OpensSampleOnSetUp() const { return true; }
    // Records a dialog being shown: its object name, else its class name.
    virtual void DialogShown(QDialog& d)
    {
        dialogs << (d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className()) : d.objectName());
    }

    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetUserServices(&services);
        AppOptions() = TAppOptions(&store);
        AppOptions().LogFilesDirectory = dir.path() + QStringLiteral("/logs/");
        SetSessionsCounterStore(&store);
        SetFormsRegistryStore(&store);
        savedDialogs = AppDialogs();
        AppDialogs() = TAppDialogs();
        if (RegistersDialogs())
            RegisterDialogs(AppDialogs());
        runner = std::make_unique<TScopedDialogRunner>([this](QDialog& d) {
            DialogShown(d);
            return answer ? answer(d) : int(QDialog::Rejected);
        });
        sample = dir.file(QStringLiteral("online-shop.tvk"));
        QFile::copy(testsupport::sourceDir() + QStringLiteral("/sample models/online-shop.tvk"), sample);
        QFile::setPermissions(sample, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (OpensSampleOnSetUp())
            OpenSample();
    }
    void TearDown() override
    {
        window.reset();
        runner.reset();
        AppDialogs() = savedDialogs;
        SetFormsRegistryStore(nullptr);
        SetSessionsCounterStore(nullptr);
        AppOptions() = TAppOptions();
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    // A new main window (the old one closed) with the sample model open.
    TFormMain& OpenSample()
    {
        window.reset();
        TFormMain::TStartSettings s;
        s.ShowSplash = false;
        s.AutoStart = false;
        s.RegisterFileTypes = false;
        s.UpdateFetcher = &noUpdates;
        s.Parameters = QStringList();
        window = std::make_unique<TFormMain>(s);
        window->resize(1200, 800);
        window->show();
        window->OpenProjectFile(sample);
        QCoreApplication::processEvents();
        project = GetActiveProject();
        diagram = project ? project->GetActiveDiagram() : nullptr;
        return *window;
    }
    // The active project's model as its file holds it.
    QString ModelText() const
    {
        TBRNProject* p = GetActiveProject();
        return BuildVersionText(QString(), p->ProjectSettings.get(), p->DataDictionary.get(), p->Diagrams.get(),
                                p->Labels.get());
    }

    TRecordingWindowServices services;
    TNoUpdatesFetcher noUpdates;
    testsupport::TempDir dir;
    RegistryStore store{dir.file(QStringLiteral("registry"))};
    TAppDialogs savedDialogs;
    QStringList dialogs;
    std::function<int(QDialog&)> answer;
    std::unique_ptr<TScopedDialogRunner> runner;
    std::unique_ptr<TFormMain> window;
    QString sample;
    TBRNProject* project = nullptr;
    TBRNDiagram* diagram = nullptr;
};
