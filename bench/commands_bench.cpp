// The menu commands on large diagrams: the command state computed after a
// command on a project of 10,000 tables (it must not walk the model), and on
// 1,000 tables with a relationship to each but the first: select transitive, highlight parents
// and children, and select by an include and exclude filter.
//   commands_bench [tables for the command state] [tables for selecting]
#include "BenchEditingModel.h"

#include "BenchProjectModel.h"

#include "app/core/AppDialogs.h"
#include "app/core/AppStartup.h"
#include "app/core/CommandState.h"
#include "app/core/MenuCommands.h"
#include "app/core/ObjectCommands.h"
#include "app/core/UnbuiltCommands.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Set by a figure over its aim and not cleared again, so one miss makes main return 1 while the
// remaining figures are still measured and printed.
bool cmdbench_over = false;

// A figure equal to its aim still passes: 50.000 ms against 50 prints no OVER and leaves the flag
// alone.
void cmdbench_Report(const char* what, double ms, double aim)
{
    std::printf("%-58s %9.3f ms   (aim %6.0f ms)%s\n", what, ms, aim, ms <= aim ? "" : "  OVER");
    if (ms > aim)
        cmdbench_over = true;
}

// N tables on the main diagram of a new project, each after the first the
// child of the one at (i - 1) / 2.
TBRNProject* cmdbench_Build(TBRNProjects& projects, int n, std::vector<TBRNEntity*>& list)
{
    TBRNProject* project = projects.NewProject();
    // This adds the main diagram, so it has to run before GetMainDiagram. Making that diagram
    // active is what lets main fetch it again with GetActiveDiagram.
    BuildBenchProject(*project, n, QStringLiteral("postgresql15"));
    TBRNDiagram* main = project->Diagrams->GetMainDiagram();
    project->Diagrams->SetActiveDiagram(main);
    // Tables are appended in the order GetEntities gives them, and main picks its starting tables
    // by position, so a change of that order changes what is measured.
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    for (TBRNNamedObject* e : std::as_const(entities))
        list.push_back(static_cast<TBRNEntity*>(e));
    return project;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the QGuiApplication, which picks its platform plugin while being constructed.
    // A platform already set in the environment is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Both counts have to be at least 1, because each part below reads list[0].
    const int stateTables = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int selectTables = argc > 2 ? std::atoi(argv[2]) : 1000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterProgramClasses();
    TBRNProjects projects;
    SetProjects(&projects);
    QElapsedTimer timer;

    {
        std::vector<TBRNEntity*> list;
        TBRNProject* project = cmdbench_Build(projects, stateTables, list);
        TBRNDiagram* main = project->GetActiveDiagram();
        // One selected table is the state in which the loop below expects the select transitive
        // command to be enabled.
        main->Selection.Add(main->FindObjectByID(list[0]->ID));
        std::printf("commands_bench: %d tables, %d drawn objects\n", stateTables,
                    main->ControlCount() + main->ConnectorCount());
        // As the window does after every command: the input from the
        // project, then the state.
        const int runs = 200;
        int enabled = 0;
        timer.start();
        // The input is built anew inside the timed loop, so the figure covers gathering it as well
        // as computing the state. It is the average of the runs: 100 ms for 200 runs would be
        // reported as 0.5 ms.
        for (int i = 0; i < runs; ++i) {
            TCommandStateInput input;
            input.ProductName = QStringLiteral("Tarvik for Databases");
            input.HasProject = true;
            input.Unbuilt = UnbuiltCommands();
            input.UnbuiltDialogCommands = UnbuiltDialogCommands(AppDialogs());
            FillCommandStateInput(input, project);
            const TCommandState state = ComputeCommandState(input);
            enabled += state.IsEnabled(QStringLiteral("mnuSelectTransitiveClick")) ? 1 : 0;
        }
        cmdbench_Report("command state after a command (10,000 tables)", timer.nsecsElapsed() / 1e6 / runs, 2);
        // Only prints a notice; the exit code depends on the times alone.
        if (enabled != runs)
            std::printf("unexpected: a select command disabled\n");
        // Closes the large project before the second one is built; the table pointers in this
        // block's list are not used after this.
        projects.CloseActiveProject();
    }

    {
        std::vector<TBRNEntity*> list;
        TBRNProject* project = cmdbench_Build(projects, selectTables, list);
        TBRNDiagram* main = project->GetActiveDiagram();
        // Declared before the two command objects built on it, so it is destroyed after them.
        TBenchCommandsHost host;
        host.Project = project;
        host.Undo.DataDictionary = project->DataDictionary.get();
        TObjectCommands objects(host);
        TMenuCommands menu(host, objects);
        std::printf("commands_bench: %d tables, %d drawn objects\n", selectTables,
                    main->ControlCount() + main->ConnectorCount());

        main->Selection.Clear();
        main->Selection.Add(main->FindObjectByID(list[0]->ID));
        timer.start();
        menu.SelectRelated(3);
        cmdbench_Report("select transitive (1,000 tables)", timer.nsecsElapsed() / 1e6, 50);
        std::printf("  selected: %d\n", main->Selection.Count());

        main->Selection.Clear();
        main->Selection.Add(main->FindObjectByID(list[size_t(selectTables / 2)]->ID));
        timer.start();
        menu.HighlightRelated(2);
        cmdbench_Report("highlight parents and children (1,000 tables)", timer.nsecsElapsed() / 1e6, 50);
        main->ClearHighlight();

        // Answers in place of a filter dialog, so it must be set before SelectUsingFilter. With *
        // read as any ending, 1,000 tables give 111 names for each include pattern, and the
        // exclusion takes away 11 (19 and 190 to 199), leaving 211 tables.
        menu.DefineFilter = [](QStringList& include, QStringList& exclude) {
            include.prepend(QStringLiteral("TABLE_1*;TABLE_2*"));
            exclude.prepend(QStringLiteral("TABLE_19*"));
            return true;
        };
        main->Selection.Clear();
        timer.start();
        menu.SelectUsingFilter();
        cmdbench_Report("select by filter (1,000 tables)", timer.nsecsElapsed() / 1e6, 50);
        std::printf("  selected: %d\n", main->Selection.Count());
        // Empties the undo list while the project and the dictionary it points to still exist.
        host.Undo.Clear();
    }
    // The project list is a local of main, so the program's pointer to it is reset before the list
    // is destroyed on return.
    SetProjects(nullptr);
    return cmdbench_over ? 1 : 0;
}
