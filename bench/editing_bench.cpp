// The editing commands on a large diagram: 1,000 tables and 1,500
// relationships on the main diagram; a table placed with the entity tool and
// two tables connected (each recorded for undo), 100 selected tables dragged
// with the move recorded, 500 selected tables deleted and the deletion undone.
#include "BenchEditingModel.h"

#include "app/core/AppStartup.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"

#include <QGuiApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

// Times the editing commands in one continuous session: each step works on the project as the
// steps before it left it, so their order matters. The commands run without a main window; a small
// host object supplies the project and the undo list they work with. Preparation such as finding
// controls and selecting tables stays outside the timed spans. An overrun is marked in the printed
// line but does not change the exit status.
void bench_Report(const char* what, double ms, double aim)
{
    std::printf("%-52s %9.1f ms   (aim %6.0f ms)%s\n", what, ms, aim, ms <= aim ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    // Must precede the project, whose objects are created by their registered class.
    RegisterProgramClasses();
    TBRNProjects projects;
    TBRNDiagram* main = nullptr;
    TBRNProject* project = BenchNewEditingProject(projects, main);

    const int tables = 1000;
    const std::vector<TBRNEntity*> list = BenchAddEditingTables(project, main, tables);
    for (int r = 0; r < tables + tables / 2; ++r) {
        TBRNEntity* parent = list[size_t(r % tables)];
        TBRNEntity* child = list[size_t((r * 7 + 1) % tables)];
        // Keeps a table from being related to itself. With 5 tables, r = 4 would give parent 4 and
        // child 29 % 5 = 4, so the next table, 0, is taken.
        if (parent == child)
            child = list[size_t((r + 1) % tables)];
        auto* rel = static_cast<TBRNRelationship*>(
            project->AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, parent->ID, child->ID));
        // Set before the key is migrated, so that the migration already finds the relationship's
        // type.
        rel->RelType = rtNonIdentifying;
        rel->MigrateParentKey();
    }
    std::printf("editing_bench: %d tables, %d relationships, %d drawn objects\n", tables, tables + tables / 2,
                main->ControlCount() + main->ConnectorCount());

    TBenchCommandsHost host;
    host.Project = project;
    host.Undo.DataDictionary = project->DataDictionary.get();
    TObjectCommands commands(host);
    QElapsedTimer timer;

    commands.Tool = dtEntity;
    // Stands in for the mouse press, as InsertClick itself takes no position.
    commands.LastPress = TPoint{200, 9000};
    timer.start();
    commands.InsertClick();
    bench_Report("place a table (entity tool, no editor)", timer.nsecsElapsed() / 1e6, 20);

    commands.Tool = dtNonIdentifying;
    TDGControl* a = main->FindObjectByID(list[10]->ID)->AsControl();
    TDGControl* b = main->FindObjectByID(list[500]->ID)->AsControl();
    timer.start();
    commands.Connect(a, b);
    bench_Report("connect two tables (relationship, key migrated)", timer.nsecsElapsed() / 1e6, 20);

    main->Selection.Clear();
    for (int t = 0; t < 100; ++t)
        main->SelectObject(main->FindObjectByID(list[size_t(t)]->ID), false);
    timer.start();
    // Called before MoveBy, while the controls are still at the positions an undo has to return
    // them to.
    commands.SelectionMoved(&main->Selection);
    main->Selection.MoveBy(30, 40);
    bench_Report("drag 100 selected tables, move recorded", timer.nsecsElapsed() / 1e6, 30);

    main->Selection.Clear();
    // Selects the tables with even numbers. As r and 7r + 1 are never both even or both odd, each
    // of the 1500 relationships has one end among them, so the deletion reaches them all.
    for (int t = 0; t < 500; ++t)
        main->SelectObject(main->FindObjectByID(list[size_t(t * 2)]->ID), false);
    timer.start();
    commands.DeleteSelectionCommand(nullptr);
    bench_Report("delete 500 selected tables", timer.nsecsElapsed() / 1e6, 1000);

    timer.start();
    // Takes back the latest recorded command, which is the deletion.
    host.Undo.Undo(project);
    bench_Report("undo the deletion", timer.nsecsElapsed() / 1e6, 1000);
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    // A complete undo shows 1001: the 1000 tables of the list and the one placed with the entity
    // tool.
    std::printf("tables after undo: %d\n", int(entities.size()));
    host.Undo.Clear();
    // Clears the global pointer before the local projects object is destroyed at the end of main.
    SetProjects(nullptr);
    return 0;
}
