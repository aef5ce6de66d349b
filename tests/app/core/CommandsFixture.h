// The editing commands without the window: a host that answers and records,
// user services that record what they were told, and a fixture with a new
// PostgreSQL project whose main diagram is active, deletions unconfirmed and
// no dialogs of the program.
#pragma once

#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"
#include "support/TextDiff.h"

#include <gtest/gtest.h>

class TRecordingCommandsHost : public TObjectCommandsHost {
public:
    TBRNProject* Project = nullptr;
    TBRNUndoList Undo;
    // The answer to every question with buttons (6: the first, "Yes").
    int ButtonAnswer = 6;
    QStringList ButtonQuestions;
    QStringList Opened;
    int PointerSelected = 0;
    int DiagramChanges = 0;

    TBRNProject* ActiveProject() const override { return Project; }
    TBRNUndoList* UndoList() const override { return const_cast<TBRNUndoList*>(&Undo); }
    int AskButtons(const QString&, const QString& captions, const QString& text) override
    {
        ButtonQuestions << captions + QStringLiteral(" | ") + text;
        return ButtonAnswer;
    }
    void BeginBrowserUpdate() override {}
    void EndBrowserUpdate() override {}
    void RefreshBrowsers() override {}
    void ActiveDiagramChanged() override { ++DiagramChanges; }
    bool OpenExternalLink(const QString& link) override
    {
        Opened << link;
        return true;
    }
    void SelectPointerTool() override { ++PointerSelected; }
};

class TRecordingCommandsServices : public TUserServices {
public:
    QStringList Questions;
    QStringList Infos;
    QStringList Errors;
    // The answer to every yes/no question.
    bool Answer = true;
    bool AskYesNo(const QString& question) override
    {
        Questions << question;
        return Answer;
    }
    int ShowInfoMessage(const QString& text) override
    {
        Infos << text;
        return 1;
    }
    int ShowErrorMessage(const QString& text) override
    {
        Errors << text;
        return 1;
    }
};

class TCommandsProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterProgramClasses();
        SetUserServices(&services);
        savedDialogs = AppDialogs();
        AppDialogs() = TAppDialogs();
        savedConfirm = AppOptions().ConfirmDeletions;
        AppOptions().ConfirmDeletions = false;
        SetProjects(&projects);
        project = projects.NewProject();
        project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
        main = project->Diagrams->AddMainDiagram();
        project->Diagrams->SetActiveDiagram(main);
        host.Project = project;
        host.Undo.DataDictionary = project->DataDictionary.get();
    }
    void TearDown() override
    {
        host.Undo.Clear();
        SetProjects(nullptr);
        AppDialogs() = savedDialogs;
        AppOptions().ConfirmDeletions = savedConfirm;
        SetUserServices(nullptr);
        SetAppFolder(QString());
    }

    // A table with an INTEGER key column "<name>_ID" on the main diagram.
    TBRNEntity* addTable(const char* name, int x, int y)
    {
        auto* e = static_cast<TBRNEntity*>(project->AddNewObject(ClassOf<TBRNEntity>(), main, x, y));
        e->SetName(QString::fromLatin1(name));
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(QString::fromLatin1(name) + QStringLiteral("_ID"));
        key->DataType->SetDataType(QStringLiteral("INTEGER"));
        key->SetPrimaryKey(true);
        project->Diagrams->RefreshObjectControls(e);
        return e;
    }
    // The control showing `o` on `on` (the main diagram unless given).
    TDGControl* control(const TBRNNamedObject* o, TBRNDiagram* on = nullptr) const
    {
        TDGObject* x = (on ? on : main)->FindObjectByID(o->ID);
        return x ? x->AsControl() : nullptr;
    }
    // The project as its file holds it.
    QString text() const
    {
        return BuildVersionText(QString(), project->ProjectSettings.get(), project->DataDictionary.get(),
                                project->Diagrams.get(), project->Labels.get());
    }
    QString newestCaption() const { return host.Undo.Count() ? host.Undo.GetAction(0)->Caption : QString(); }
    void undo() { host.Undo.Undo(project); }

    TRecordingCommandsServices services;
    TRecordingCommandsHost host;
    TAppDialogs savedDialogs;
    bool savedConfirm = false;
    TBRNProjects projects;
    TBRNProject* project = nullptr;
    TBRNDiagram* main = nullptr;
};
