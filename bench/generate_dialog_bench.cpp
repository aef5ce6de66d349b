// The first visit of the "Selection" page of the generate dialog: the object
// tree is filled then, with one node per table and view (default 2,000 tables
// and 500 views), and shown. Printed beside its aim.
//   generate_dialog_bench [tables] [views]
#include "BenchProjectModel.h"

#include "model/ModelStartup.h"
#include "editors/frmGenerate.h"
#include "foundation/FileUtils.h"
#include "model/TargetDatabases.h"
#include "model/zView.h"
#include "ui/framObjectsCheckListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Fills an in-memory project with tables and views, then times how long a fresh form takes to
// switch to its selection page and paint it. The folder, target definitions and model are set up
// before the project is built. The fastest of five rounds counts, and the exit code is 1 when it
// exceeds the aim, whatever sizes were given.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    // With no second argument, 2000 tables give 500 views; integer division makes 3 tables give
    // none.
    const int views = argc > 2 ? std::max(0, std::atoi(argv[2])) : tables / 4;
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    TargetDatabases().LoadDefinitions();
    InitializeModel();

    TBRNProjects projects;
    SetProjects(&projects);
    TBRNProject* project = projects.NewProject();
    BuildBenchProject(*project, tables, QStringLiteral("postgresql15"));
    for (int i = 0; i < views; ++i) {
        auto* view = static_cast<TBRNView*>(project->DataDictionary->AddNew(ClassOf<TBRNView>()));
        // Numbers run downwards, so 500 views are added as VIEW_500 first and VIEW_1 last.
        view->SetName(QStringLiteral("VIEW_%1").arg(views - i));
    }

    double best = 1e30;
    int nodes = 0;
    for (int repeat = 0; repeat < 5; ++repeat) {
        // A new form each round keeps every switch a first visit.
        TFormGenerate form(nullptr, project);
        form.show();
        // Pending show events are handled here, outside the measured time.
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        form.pcPages->setCurrentWidget(form.tsSelection);
        QApplication::processEvents();
        // Paints at once, so drawing is timed too.
        form.repaint();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        nodes = 0;
        for (int i = 0; i < form.framObjects->Tree->topLevelItemCount(); ++i)
            nodes += 1 + form.framObjects->Tree->topLevelItem(i)->childCount();
    }
    const double aim = 300;
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n",
                qPrintable(QStringLiteral("First visit of Selection, %1 tables, %2 views (%3 nodes)")
                               .arg(tables)
                               .arg(views)
                               .arg(nodes)),
                best, aim, best <= aim ? "" : "  OVER");
    // The local project list dies on return, so the global pointer is cleared first.
    SetProjects(nullptr);
    return best <= aim ? 0 : 1;
}
