// Cost of the automatic layout: N tables of 10 columns with 1.4 N
// relationships, laid out as one group by the layered, the linear and the
// hierarchical method (entity widths fitted, connectors reset and spread, as
// the program runs them). Two shapes: tables referencing tables shortly
// before them (as an imported schema does), and a ring with chords (the
// hierarchical method only up to 200 tables there: beyond, the engine runs
// into its time limit). Last, the layout dialog's preview of a 1,000-table
// diagram: making the working copy and painting it.
//
//   layout_bench              sizes 100, 500 and 2000
//   layout_bench 1000         the given sizes

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zGraphVizLayout.h"
#include "diagram/frmAutoLayout.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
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
#include <random>
#include <vector>

namespace {

enum TShape { shImported, shRing };

// Builds the model and the diagram showing it; returns the controls.
std::vector<TDGControl*> build(TBRNDataDictionary& dd, TBRNDiagram& diagram, int n, TShape shape)
{
    dd.SetDBID(QStringLiteral("dbindependent"));
    std::vector<TBRNEntity*> tables;
    for (int t = 0; t < n; ++t) {
        auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
        table->SetID(QStringLiteral("T%1").arg(t, 6, 10, QLatin1Char('0')));
        table->SetName(QStringLiteral("Table%1").arg(t));
        for (int c = 0; c < 10; ++c) {
            TBRNAttribute* column = table->AddAttribute(false);
            column->SetName(QStringLiteral("Column%1").arg(c));
            column->DataType->SetPropertyValue(QStringLiteral("DataType"),
                                               c % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
            if (c == 0)
                column->SetPrimaryKey(true);
        }
        tables.push_back(table);
    }
    std::mt19937 gen(42);
    const int relationships = n * 14 / 10;
    for (int r = 0; r < relationships; ++r) {
        int parent = 0, child = 0;
        if (shape == shRing) {
            parent = r % n;
            child = r < n ? (r + 1) % n : (r * 7 + 3) % n;
        } else {
            child = 1 + int(gen() % unsigned(n - 1));
            parent = std::max(0, child - 1 - int(gen() % 8));
        }
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        rel->SetID(QStringLiteral("R%1").arg(r, 6, 10, QLatin1Char('0')));
        rel->SetName(QStringLiteral("Rel%1").arg(r));
        rel->RelType = rtNonIdentifying;
        rel->SetConnectionEnds(tables[size_t(parent)]->ID, tables[size_t(child)]->ID);
    }
    diagram.DisplayLevel = 0;
    diagram.SetDiagramWidth(20000);
    diagram.SetDiagramHeight(20000);
    diagram.BeginUpdate();
    std::vector<TDGControl*> controls;
    for (int i = 0; i < n; ++i) {
        TDGObject* o = CreateControlForObject(&diagram, tables[size_t(i)]);
        o->AsControl()->SetBounds(50 + (i % 40) * 300, 50 + (i / 40) * 450, 100, 100);
        controls.push_back(o->AsControl());
    }
    QList<TBRNNamedObject*> rels;
    dd.GetRelationships(rels);
    for (TBRNNamedObject* rel : rels)
        CreateControlForObject(&diagram, rel);
    {
        const TDGRelationsScope relations(&dd);
        diagram.EndUpdate();
    }
    return controls;
}

double run(int n, TShape shape, int method)
{
    TBRNDataDictionary dd;
    TBRNDiagram diagram;
    std::vector<TDGControl*> controls = build(dd, diagram, n, shape);
    TBRNLayoutRandom random(7);
    QElapsedTimer t;
    t.start();
    const TDGRelationsScope relations(&dd);
    try {
        LayoutControlsInGroups(&diagram, method, controls, nullptr, &random);
    } catch (const std::exception& e) {
        std::printf("[%s failed: %s] ",
                    method == lmLinear ? "linear" : method == lmSugiyama ? "layered" : "hierarchical", e.what());
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The layout dialog on a diagram of N tables: the working copy made, the
// preview painted once at the dialog's size.
void previewRun(int n)
{
    TBRNProject project;
    TBRNDiagram* main = project.Diagrams->AddMainDiagram();
    build(*project.DataDictionary, *main, n, shImported);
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
    for (TShape shape : {shImported, shRing}) {
        double previousLayered = 0, previousLinear = 0;
        int previousN = 0;
        for (int n : sizes) {
            const double layered = run(n, shape, lmSugiyama);
            const double linear = run(n, shape, lmLinear);
            std::printf("%-9s %5d tables %5d relationships | layered %9.1f ms (aim < 2000 at 500) | linear %8.1f ms"
                        " (aim < 200 at 500)",
                        shape == shRing ? "ring" : "imported", n, n * 14 / 10, layered, linear);
            if (shape == shImported || n <= 200) {
                const double hierarchical = run(n, shape, lmGraphViz);
                std::printf(" | hierarchical %9.1f ms (aim < 5000 at 500)", hierarchical);
            }
            if (previousN > 0)
                std::printf(" | growth x%.1f tables: layered x%.1f, linear x%.1f", double(n) / previousN,
                            layered / previousLayered, linear / previousLinear);
            std::printf("\n");
            std::fflush(stdout);
            previousLayered = layered;
            previousLinear = linear;
            previousN = n;
        }
    }
    previewRun(1000);
    return 0;
}
