// The clipboard and format commands on a large diagram: N tables (1,000 by
// default) and 1.5 N relationships on the main diagram. N/5 tables with the
// relationships between them are copied to clipboard text, pasted (one undo
// action) and the paste undone; "Straighten all" runs over every connector
// and a fill colour is set on N selected tables. Usage: clipboard_bench [N]
#include "BenchEditingModel.h"

#include "app/core/AppStartup.h"
#include "app/core/ClipboardText.h"
#include "app/core/FormatCommands.h"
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

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool g_over = false;

void clipbench_Report(const char* what, double ms, double aim)
{
    std::printf("%-52s %9.1f ms   (aim %6.0f ms)%s\n", what, ms, aim, ms <= aim ? "" : "  OVER");
    if (ms > aim)
        g_over = true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int copied = tables / 5;
    const bool full = tables >= 1000;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterProgramClasses();
    TBRNProjects projects;
    TBRNDiagram* main = nullptr;
    TBRNProject* project = BenchNewEditingProject(projects, main);

    const std::vector<TBRNEntity*> list = BenchAddEditingTables(project, main, tables);
    // 1.5 relationships a copied table among the copied tables, the rest
    // across the whole diagram.
    const int inner = copied * 3 / 2;
    for (int r = 0; r < tables + tables / 2; ++r) {
        const int range = r < inner ? copied : tables;
        TBRNEntity* parent = list[size_t(r % range)];
        TBRNEntity* child = list[size_t((r * 7 + 1) % range)];
        if (parent == child)
            child = list[size_t((r + 1) % range)];
        auto* rel = static_cast<TBRNRelationship*>(
            project->AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, parent->ID, child->ID));
        rel->RelType = rtNonIdentifying;
        rel->MigrateParentKey();
    }
    TBRNUndoList undo;
    undo.DataDictionary = project->DataDictionary.get();
    std::printf("clipboard_bench: %d tables, %d relationships, %d connectors\n", tables, tables + tables / 2,
                main->ConnectorCount());

    main->Selection.Clear();
    for (int t = 0; t < copied; ++t)
        main->SelectObject(main->FindObjectByID(list[size_t(t)]->ID), false);
    std::vector<TDGObject*> selected;
    main->GetSelectedObjects(selected);
    QElapsedTimer timer;
    // The copy changes nothing: the middle of five runs is reported, so
    // that a busy machine's stray run does not decide.
    QString clip;
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        timer.start();
        clip = ClipboardTextOf(CopyObjectsToText(*project, main, nullptr));
        runs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double firstMs = runs.front();
    std::sort(runs.begin(), runs.end());
    const double copyMs = runs[2];
    std::printf("copied: %d tables, %d relationships, %lld characters\n", copied,
                int(selected.size()) - copied, qlonglong(clip.size()));
    clipbench_Report(full ? "copy 200 tables with their relationships (median of 5)" : "copy the tables with their relationships",
                     copyMs, 100);
    clipbench_Report("the first of those copies", firstMs, 100);

    const int before = main->ControlCount() + main->ConnectorCount();
    timer.start();
    PasteObjectsText(*project, &undo, GetClipboardObjectsText(clip));
    clipbench_Report("paste them (one undo action)", timer.nsecsElapsed() / 1e6, 500);
    std::printf("drawn objects pasted: %d\n", main->ControlCount() + main->ConnectorCount() - before);

    timer.start();
    undo.Undo(project);
    clipbench_Report("undo the paste", timer.nsecsElapsed() / 1e6, 500);
    std::printf("drawn objects after undo: %d (before the paste %d)\n", main->ControlCount() + main->ConnectorCount(),
                before);

    timer.start();
    FormatStraightenAll(main, &undo);
    clipbench_Report(full ? "straighten all over 1,500 connectors" : "straighten all connectors",
                     timer.nsecsElapsed() / 1e6, 200);

    main->Selection.Clear();
    for (TBRNEntity* e : list)
        main->SelectObject(main->FindObjectByID(e->ID), false);
    timer.start();
    FormatFillColor(TFormatTarget{main, nullptr, &undo}, 0x00C0FF);
    clipbench_Report(full ? "fill colour on 1,000 selected objects" : "fill colour on every table",
                     timer.nsecsElapsed() / 1e6, 100);

    undo.Clear();
    SetProjects(nullptr);
    return g_over ? 1 : 0;
}
