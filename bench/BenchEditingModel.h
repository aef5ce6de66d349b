// The editing benchmarks' model: a new PostgreSQL project of the program's
// project list with its main diagram active, tables "T<i>" of an INTEGER key
// and four VARCHAR columns on a grid of 40 a row, and a command host that
// answers Yes and records nothing.
#pragma once

#include "app/core/ObjectCommands.h"
#include "diagram/core/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <vector>

// A new project in `projects` (made the program's list); `main` its diagram.
inline TBRNProject* BenchNewEditingProject(TBRNProjects& projects, TBRNDiagram*& main)
{
    SetProjects(&projects);
    TBRNProject* project = projects.NewProject();
    project->DataDictionary->SetDBID(QStringLiteral("postgresql15"));
    main = project->Diagrams->AddMainDiagram();
    project->Diagrams->SetActiveDiagram(main);
    return project;
}

inline std::vector<TBRNEntity*> BenchAddEditingTables(TBRNProject* project, TBRNDiagram* main, int tables)
{
    std::vector<TBRNEntity*> list;
    for (int t = 0; t < tables; ++t) {
        auto* e = static_cast<TBRNEntity*>(
            project->AddNewObject(ClassOf<TBRNEntity>(), main, 40 + (t % 40) * 260, 40 + (t / 40) * 220));
        e->SetName(QStringLiteral("T%1").arg(t));
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(QStringLiteral("T%1_ID").arg(t));
        key->DataType->SetDataType(QStringLiteral("INTEGER"));
        key->SetPrimaryKey(true);
        for (int c = 0; c < 4; ++c)
            e->AddAttribute()->DataType->SetDataType(QStringLiteral("VARCHAR"));
        list.push_back(e);
    }
    return list;
}

class TBenchCommandsHost : public TObjectCommandsHost {
public:
    TBRNProject* Project = nullptr;
    TBRNUndoList Undo;
    TBRNProject* ActiveProject() const override { return Project; }
    TBRNUndoList* UndoList() const override { return const_cast<TBRNUndoList*>(&Undo); }
    int AskButtons(const QString&, const QString&, const QString&) override { return 6; }
    void BeginBrowserUpdate() override {}
    void EndBrowserUpdate() override {}
    void RefreshBrowsers() override {}
    void ActiveDiagramChanged() override {}
    bool OpenExternalLink(const QString&) override { return false; }
    void SelectPointerTool() override {}
};
