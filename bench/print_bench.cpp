// Printing at scale: a data dictionary of N tables of 10 columns and 1.5 N
// relationships on one diagram. Times paginating and rendering one preview
// page, printing about 20 pages to a PDF file, and building the HTML image
// map of the whole diagram.
//
//   print_bench          size 1000
//   print_bench 200 5000 the given sizes

#include "BenchDiagramModel.h"
#include "app/core/ImageMap.h"
#include "diagram/BRNPrinter.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Goes through nanoseconds to keep fractions of a millisecond, which elapsed() would drop.
double printbench_ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// True when every figure is within its aim.
bool printbench_run(int n)
{
    // Declared before the diagram and so destroyed after it: the diagram's controls are made for
    // objects of this dictionary.
    TBRNDataDictionary dd;
    const bench_DiagramModel model = bench_BuildDiagramModel(dd, n, 10);
    auto diagram = std::make_unique<TBRNDiagram>();
    // A nearly square grid: 1,000 tables give 32 columns and (1000 + 31) / 32 = 32 rows, so a
    // diagram 6,210 wide and 8,130 high. Needs n of at least 1, since cols is a divisor.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    diagram->SetDiagramWidth(50 + cols * 180 + 400);
    diagram->SetDiagramHeight(50 + rows * 240 + 400);
    diagram->BeginUpdate();
    for (int i = 0; i < n; ++i) {
        TDGObject* o = CreateControlForObject(diagram.get(), model.Tables[size_t(i)]);
        // Cells are 180 by 240: table 33 of 1,000 lands in column 1, row 1, at (230, 290).
        o->AsControl()->SetBounds(50 + (i % cols) * 180, 50 + (i / cols) * 240, 100, 100);
    }
    // Relationships follow once all tables have their controls, so both ends are already on the
    // diagram.
    for (TBRNRelationship* rel : model.Relationships)
        CreateControlForObject(diagram.get(), rel);
    {
        const TDGRelationsScope relations(&dd);
        diagram->EndUpdate();
    }

    TBRNPrinter printer(diagram.get());
    printer.Printer().setPageSize(QPageSize(QPageSize::A4));
    printer.Printer().setPageOrientation(QPageLayout::Portrait);
    // Called after the page size and orientation are set on the printer, so that it finds A4
    // portrait.
    printer.ReadPaperSize();

    // Paginate and render one preview page (the preview's picture of 600 x 848).
    QElapsedTimer t;
    t.start();
    int index = 0;
    printer.RenderPreviewPage(index);
    // The timer keeps running after this reading, so the page figure below includes the recording
    // as well as turning it into an image.
    const double record = printbench_ms(t);
    const QImage preview = printer.PreviewPage.ToImage(600, 848);
    const double page = printbench_ms(t);
    t.restart();
    // Timed once more by itself, just to show its share; no aim applies to this figure.
    printer.Paginate();
    const double paginate = printbench_ms(t);

    // About 20 pages: the largest scale that gives at most 20.
    for (printer.Scale = 100; printer.Scale > 5; printer.Scale -= 5) {
        printer.Paginate();
        // Scales are tried downwards (100, 95, 90 and so on), so the first one that fits is the
        // largest in steps of 5.
        if (printer.Pages.size() <= 20)
            break;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    printer.Printer().setOutputFormat(QPrinter::PdfFormat);
    printer.Printer().setOutputFileName(pdf);
    t.restart();
    printer.Print();
    const double print = printbench_ms(t);
    const qsizetype pages = printer.Pages.size();
    // Brings the time to 20 pages whatever the count: 16 pages in 2,400 ms count as 3,000 ms.
    // Without pages the raw time stands, which avoids dividing by zero.
    const double print20 = pages > 0 ? print * 20 / double(pages) : print;

    t.restart();
    const int repeats = 20;
    qsizetype length = 0;
    for (int i = 0; i < repeats; ++i)
        length = BuildImageMap(diagram.get(), &dd, 1280, 1024, true, {}, QStringLiteral("INCLUDEALL")).size();
    // The average of the 20 builds, not the best of them.
    const double map = printbench_ms(t) / repeats;

    std::printf("%6d tables %6zu relationships | paginate + preview page %8.1f ms (aim <= 300 at 1000; paginate %.1f,"
                " recorded %.1f, %zu calls)"
                " | print %lld pages at scale %d to PDF %8.1f ms, %8.1f ms per 20 pages (aim <= 3000, %lld KB)"
                " | image map %6.2f ms (aim <= 20 at 1000, %lld characters)\n",
                n, model.Relationships.size(), page, paginate, record, printer.PreviewPage.Ops.size(), static_cast<long long>(pages), printer.Scale, print, print20,
                QFileInfo(pdf).size() / 1024, map, static_cast<long long>(length));
    // Shows each size's line before the next size starts, even when the output goes to a pipe.
    std::fflush(stdout);
    // A preview without an image fails the run however good the times are.
    if (preview.isNull())
        return false;
    // Above 1,000 tables the times are only reported. Smaller sizes are held to the same limits as
    // 1,000, with no scaling down.
    return n > 1000 || (page <= 300 && print20 <= 3000 && map <= 20);
}

}   // namespace

int main(int argc, char** argv)
{
    // An already chosen platform is kept. The variable must be set before the QApplication is
    // constructed.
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
    bool within = true;
    // The call stands to the left of &&, so the remaining sizes still run after one has missed its
    // aim.
    for (int n : sizes)
        within = printbench_run(n) && within;
    return within ? 0 : 1;
}
