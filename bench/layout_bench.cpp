// Cost and result of the automatic layout: generated schemas of N tables
// (tree-like, a ring of references with chords across it, mostly unconnected
// tables, two schemas laid out grouped), laid out by the linear, the layered
// and the hierarchical method as the program runs them (entity widths fitted,
// connectors reset and spread, the diagram growing when the result does not
// fit). Beside each time: the pairs of tables that overlap, shadows included
// (aim 0), and the tables outside the diagram. Then the hierarchical method
// on the ring of 500 and 1,000 tables against its aims, and last the layout
// dialog's preview of a 1,000-table diagram: making the working copy and
// painting it.
//
//   layout_bench              sizes 100, 500 and 2000
//   layout_bench 1000         the given sizes

#include "diagram/LayoutSchemas.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zGraphVizLayout.h"
#include "diagram/frmAutoLayout.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ModelStartup.h"
#include "project/BRNProject.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include "foundation/gfx/QtCanvas.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace {

struct TRunResult {
    double Ms = 0;
    TLayoutFaults Faults;
    bool Failed = false;
};

TRunResult run(int n, TLayoutSchemaShape shape, int method)
{
    TBRNDataDictionary dd;
    TBRNDiagram diagram;
    std::vector<TDGControl*> controls = BuildLayoutSchema(dd, diagram, n, shape);
    TBRNSettingsList settings;
    if (shape == lssSchemas) {
        settings.SetValue(QStringLiteral("AutoLayoutGrouping"), QStringLiteral("Schema name and connected objects"));
        settings.SetValue(QStringLiteral("AutoLayoutMinControlsPerGroup"), QStringLiteral("1"));
    }
    TBRNLayoutRandom random(7);
    TRunResult result;
    QElapsedTimer t;
    t.start();
    const TDGRelationsScope relations(&dd);
    try {
        LayoutControlsInGroups(&diagram, method, controls, &settings, &random);
    } catch (const std::exception& e) {
        result.Failed = true;
        std::printf("[%s failed: %s] ",
                    method == lmLinear ? "linear" : method == lmSugiyama ? "layered" : "hierarchical", e.what());
    }
    result.Ms = double(t.nsecsElapsed()) / 1e6;
    result.Faults = CheckLaidOutDiagram(diagram);
    return result;
}

void printRun(const char* name, const TRunResult& r, const char* aim)
{
    std::printf(" | %s %8.1f ms%s, %lld overlaps (aim 0), %d outside", name, r.Ms, aim, r.Faults.Overlaps,
                r.Faults.Outside);
}

// The layout dialog on a diagram of N tables: the working copy made, the
// preview painted once at the dialog's size.
void previewRun(int n)
{
    TBRNProject project;
    TBRNDiagram* main = project.Diagrams->AddMainDiagram();
    BuildLayoutSchema(*project.DataDictionary, *main, n, lssTree);
    {
        TBRNLayoutRandom random(7);
        std::vector<TDGControl*> controls;
        main->GetControls(controls);
        const TDGRelationsScope relations(project.DataDictionary.get());
        LayoutControlsInGroups(main, lmSugiyama, controls, nullptr, &random);
    }
    QElapsedTimer t;
    t.start();
    TFormAutolayout form(&project, main);
    const double copy = double(t.nsecsElapsed()) / 1e6;
    form.resize(800, 590);
    form.pPaintBox->resize(490, 520);
    form.UpdatePreviewGeometry();
    QImage image(form.pbdiagram->size(), QImage::Format_RGB32);
    t.restart();
    {
        QPainter painter(&image);
        TQtCanvas canvas(painter);
        form.PaintPreview(canvas);
    }
    const double paint = double(t.nsecsElapsed()) / 1e6;
    std::printf("preview   %5d tables | working copy %8.1f ms | preview paint %6.1f ms (aim < 50) at scale %.3f\n", n,
                copy, paint, form.PreviewScale());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {100, 500, 2000};
    std::printf("hierarchical engine: %s, time limit %d s\n",
                TBRNGraphVizLayout::LoadGraphVizLibrary() ? "dot" : "missing", GraphVizTimeLimitMs / 1000);
    for (TLayoutSchemaShape shape : {lssTree, lssCycles, lssUnconnected, lssSchemas}) {
        for (int n : sizes) {
            std::printf("%-11s %5d tables", LayoutSchemaShapeName(shape), n);
            printRun("linear", run(n, shape, lmLinear), n == 500 ? " (aim < 200)" : "");
            printRun("layered", run(n, shape, lmSugiyama), n == 500 ? " (aim < 2000)" : "");
            printRun("hierarchical", run(n, shape, lmGraphViz), n == 500 ? " (aim < 5000)" : "");
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    // The hierarchical method on tables referencing each other in a ring.
    for (const auto& [n, aim] : {std::pair{500, 5000.0}, std::pair{1000, 15000.0}}) {
        const TRunResult r = run(n, lssCycles, lmGraphViz);
        std::printf("hierarchical, ring of %4d tables: %8.1f ms (aim <= %.0f)%s, %lld overlaps (aim 0)\n", n, r.Ms,
                    aim, r.Failed ? " FAILED" : "", r.Faults.Overlaps);
        std::fflush(stdout);
    }
    previewRun(1000);
    return 0;
}
