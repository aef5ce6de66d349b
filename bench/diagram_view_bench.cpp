// The diagram window and image export at scale: a data dictionary of N tables
// of 10 columns and 1.5 N relationships on one diagram. Times exporting the
// whole diagram to PNG and to EMF, and repainting a 1920 x 1080 window after
// a scroll step.
//
//   diagram_view_bench          size 1000
//   diagram_view_bench 200 5000 the given sizes

#include "BenchDiagramModel.h"
#include "diagram/DGPanelView.h"
#include "diagram/DiagramImageExport.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one diagram from a generated data dictionary and puts it through both ways a user sees
// it: exported to a picture file and scrolled in a window. Creation is not timed here. The exports
// run before the window exists, and the scroll test counts the paints it causes, so that its mean
// stands for real repaints. Results and aims are printed, and the exit status stays 0.
double bench_ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The dictionary, the diagram and the view are declared in the order they depend on each other, so
// they are destroyed in reverse: the view first, the dictionary last.
void bench_run(int n)
{
    TBRNDataDictionary dd;
    const bench_DiagramModel model = bench_BuildDiagramModel(dd, n, 10);
    const std::vector<TBRNEntity*>& tables = model.Tables;
    const std::vector<TBRNRelationship*>& relationships = model.Relationships;
    auto diagram = std::make_unique<TBRNDiagram>();
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    // The last 400 leave room for boxes that grow beyond their first 100 x 100. For 1000 tables in
    // 32 columns the width is 6210, while the last column starts at 5630.
    diagram->SetDiagramWidth(50 + cols * 180 + 400);
    diagram->SetDiagramHeight(50 + rows * 240 + 400);
    diagram->BeginUpdate();
    for (int i = 0; i < n; ++i) {
        TDGObject* o = CreateControlForObject(diagram.get(), tables[size_t(i)]);
        o->AsControl()->SetBounds(50 + (i % cols) * 180, 50 + (i / cols) * 240, 100, 100);
    }
    for (TBRNRelationship* rel : relationships)
        CreateControlForObject(diagram.get(), rel);
    {
        // Spans EndUpdate alone, so that the controls recomputed there find their relationships
        // through one index.
        const TDGRelationsScope relations(&dd);
        diagram->EndUpdate();
    }

    // Deletes its files when the function ends, so their sizes must be read before that.
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    ExportDiagramToImage(diagram.get(), dir.filePath(QStringLiteral("d.png")), 0, 0, true, false, true, 100);
    const double png = bench_ms(t);
    t.restart();
    ExportDiagramToImage(diagram.get(), dir.filePath(QStringLiteral("d.emf")), 0, 0, true, false, true, 100);
    const double emf = bench_ms(t);
    const QSize picture = QImageReader(dir.filePath(QStringLiteral("d.png"))).size();

    TDGPanelView view(diagram.get());
    // The scroll bars take their share of the window, so their size is added to leave about 1920 x
    // 1080 for the diagram.
    view.resize(1920 + view.verticalScrollBar()->sizeHint().width() + 2,
                 1080 + view.horizontalScrollBar()->sizeHint().height() + 2);
    view.show();
    QCoreApplication::processEvents();
    int paints = 0;
    // Set only after the window has been shown and its events handled, so those first paints are
    // not counted.
    diagram->OnAfterPaint = [&paints](TDGPanel*) { ++paints; };
    view.verticalScrollBar()->setValue(0);
    // One untimed paint at the top as a starting point; it is the extra 1 in the check below.
    view.viewport()->repaint();
    const int steps = 50;
    t.restart();
    for (int i = 1; i <= steps; ++i) {
        view.verticalScrollBar()->setValue(i * 40);
        // Paints at once instead of queueing, so each step is one full repaint within the measured
        // time. A scroll bar stops at its maximum, so a diagram with less than 2000 to scroll
        // repaints the same place in the last steps.
        view.viewport()->repaint();
    }
    const double scroll = bench_ms(t) / steps;
    if (paints != steps + 1)
        std::printf("the window painted %d times instead of %d\n", paints, steps + 1);
    // Grabbing renders the widget again, hence only after the paints were checked.
    view.viewport()->grab().save(QStringLiteral("/tmp/diagram_view_bench_%1.png").arg(n));

    std::printf("%6d tables %6zu relationships | picture %dx%d | PNG export %8.1f ms (aim <= 2000 at 1000, %lld KB)"
                " | EMF export %8.1f ms (aim <= 1000 at 1000, %lld KB) | repaint after scroll %6.2f ms (aim <= 16)\n",
                n, relationships.size(), picture.width(), picture.height(), png,
                QFileInfo(dir.filePath(QStringLiteral("d.png"))).size() / 1024, emf,
                QFileInfo(dir.filePath(QStringLiteral("d.emf"))).size() / 1024, scroll);
    std::fflush(stdout);
}

}   // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000};
    for (int n : sizes)
        bench_run(n);
    return 0;
}
