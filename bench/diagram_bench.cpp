// Cost of the diagram surface at scale: N box controls in a grid with 1.5 N
// connectors. Times recomputing every connector, painting everything onto a
// 1920 x 1080 image (zoomed to fit, no clip test), painting one clipped
// 1920 x 1080 viewport at 100 % with the grid, and hit tests at random points.
//
//   diagram_bench              sizes 100, 1000 and 10000
//   diagram_bench 500 5000     the given sizes

#include "BenchDiagramModel.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/dgbase.h"
#include "diagram/core/zDiagram.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "foundation/gfx/QtCanvas.h"
#include "model/zNamedObject.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Measures the drawing surface in two ways and prints one line of figures per size. The first run
// fills a bare panel with simple boxes and connectors over placeholder model objects; the second
// draws a real data dictionary through the controls the program makes for its objects. Both create
// everything between BeginUpdate and EndUpdate, then paint into an image that is saved under /tmp
// for a look by eye. The aims are only printed and do not change the exit status.
class TBenchBox : public TDGControl {
public:
    explicit TBenchBox(TDGPanel* diagram) : TDGControl(diagram) { TypeTag = QStringLiteral("BOXC"); }
    QString Caption;
    void PaintContent(TCanvas& canvas, const TRect& rect, int zoom) override
    {
        PaintBackground(canvas, rect, zoom);
        // The background is already painted; a clear brush makes the rectangle an outline and
        // keeps it from filling over that.
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(rect);
        canvas.TextRect(rect, rect.Left + 4, rect.Top + 2, Caption);
    }
};

// Nanoseconds keep the fraction that whole milliseconds would lose: 1,500,000 ns gives 1.5.
double bench_ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The steps build on each other: the same panel is filled, recomputed, painted whole, painted as a
// window and then hit tested, so a change to the zoom or scroll position carries over into the
// later figures.
void bench_run(int n)
{
    TDGPanel panel;
    // Owns the model objects while the controls are handed plain pointers. Growth of the vector
    // moves the unique_ptrs, not the objects, so those pointers stay valid.
    std::vector<std::unique_ptr<TBRNNamedObject>> models;
    const int cols = int(std::ceil(std::sqrt(double(n))));
    // Division rounded up: 1000 boxes give 32 columns and (1000 + 31) / 32 = 32 rows, so the
    // diagram is 6500 x 4900.
    const int rows = (n + cols - 1) / cols;
    panel.DiagramWidth = cols * 200 + 100;
    panel.DiagramHeight = rows * 150 + 100;
    panel.ShowPageBreaks = true;
    std::vector<TDGControl*> controls;
    QElapsedTimer t;
    t.start();
    panel.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        auto* c = panel.CreateObject<TBenchBox>();
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = QStringLiteral("E%1").arg(i);
        c->SetModelObject(models.back().get());
        c->Caption = QStringLiteral("Table_%1").arg(i);
        c->SetBounds(50 + (i % cols) * 200, 50 + (i / cols) * 150, 120, 80);
        controls.push_back(c);
    }
    std::vector<TDGConnector*> connectors;
    auto link = [&](int a, int b) {
        auto* k = panel.CreateObject<TDGConnector>();
        models.push_back(std::make_unique<TBRNNamedObject>(nullptr));
        models.back()->ID = QStringLiteral("R%1").arg(connectors.size());
        k->SetModelObject(models.back().get());
        k->SetEnds(controls[size_t(a)], controls[size_t(b)]);
        k->Changed();
        connectors.push_back(k);
    };
    // Each box is linked to the next, and every even one also to the box a row below; the modulo
    // wraps the ends round. With 100 boxes in 10 columns, box 0 goes to 1 and 10, box 98 to 99 and
    // 8, which makes 100 + 50 = 150 connectors.
    for (int i = 0; i < n; ++i) {
        link(i, (i + 1) % n);
        if (i % 2 == 0)
            link(i, (i + cols) % n);
    }
    // Inside the creation time, so whatever the panel put off until the end of the update is
    // counted there and not in the recompute below.
    panel.EndUpdate();
    const double create = bench_ms(t);

    t.restart();
    for (TDGConnector* k : connectors)
        k->Changed();
    const double recompute = bench_ms(t);

    QImage image(1920, 1080, QImage::Format_RGB32);
    // The tighter direction decides: 6500 x 4900 allows 29 and 22 percent, so 22 is used. With
    // 10,000 boxes the fit would be 7 percent, but the lower limit of 10 holds, and the diagram
    // then reaches beyond the image.
    const int fit = std::clamp(std::min(1920 * 100 / panel.DiagramWidth, 1080 * 100 / panel.DiagramHeight), 10, 100);
    panel.SetZoom(fit);
    double full = 0;
    {
        TQtCanvas canvas(&image);
        canvas.Brush.Color = panel.BackgroundColor();
        // The image starts with undefined pixels, so it is filled first, outside the timed span.
        canvas.FillRect(TRect{0, 0, 1920, 1080});
        t.restart();
        panel.PaintObjects(canvas, TRect{0, 0, 1920, 1080}, 0, 0, false, true, false, true, fit);
        full = bench_ms(t);
    }
    image.save(QStringLiteral("/tmp/diagram_bench_full_%1.png").arg(n));

    panel.SetZoom(100);
    panel.SetClientSize(1920, 1080);
    // Half the range less half the window puts the window over the middle of the diagram, where
    // boxes surround it on all sides at the larger sizes.
    panel.SetScrollPosition(panel.HorizontalRange() / 2 - 960, panel.VerticalRange() / 2 - 540);
    double viewport = 0;
    {
        TQtCanvas canvas(&image);
        t.restart();
        panel.PaintWindow(canvas, TRect{0, 0, 1920, 1080});
        viewport = bench_ms(t);
    }
    image.save(QStringLiteral("/tmp/diagram_bench_view_%1.png").arg(n));

    // A fixed seed gives the same points in every run, so that figures from two runs can be
    // compared.
    QRandomGenerator random(42);
    const int hits = 20000;
    int found = 0;
    // The first few dozen hit tests after a change walk the lists, then one
    // builds the hit index.
    t.restart();
    for (int i = 0; i < 40; ++i)
        panel.ObjectAt(0, 0);
    // The time of all 40 tests together, with the building of the index in it, not a mean.
    const double index = bench_ms(t);
    t.restart();
    for (int i = 0; i < hits; ++i)
        if (panel.ObjectAt(int(random.bounded(panel.HorizontalRange())), int(random.bounded(panel.VerticalRange()))))
            ++found;
    // Mean per test; drawing the two random coordinates is part of it.
    const double hit = bench_ms(t) / hits;

    std::printf("%6d controls %6zu connectors | create %8.1f ms | recompute all %8.1f ms | full paint %8.1f ms"
                " (aim <= 50 at 1000) | viewport %7.1f ms (aim <= 15) | first 40 hit tests %.1f ms | hit test %.4f ms (aim <= 0.1; %d of %d hit)\n",
                n, connectors.size(), create, recompute, full, viewport, index, hit, found, hits);
    std::fflush(stdout);
}

// The model diagram: a data dictionary of N tables of 20 columns and 1.5 N
// relationships; the controls of all of them made, recomputed once and the
// whole diagram painted.
void bench_model(int n)
{
    // Declared before the diagram and so destroyed after it, as the controls are made for objects
    // of this dictionary.
    TBRNDataDictionary dd;
    const bench_DiagramModel model = bench_BuildDiagramModel(dd, n, 20);
    const std::vector<TBRNEntity*>& tables = model.Tables;
    const std::vector<TBRNRelationship*>& relationships = model.Relationships;

    auto diagram = std::make_unique<TBRNDiagram>();
    diagram->DisplayLevel = 0;
    QElapsedTimer t;
    t.start();
    const int cols = int(std::ceil(std::sqrt(double(n))));
    diagram->BeginUpdate();
    // Tables get their controls before the relationships, whose lines run between them.
    for (int i = 0; i < n; ++i) {
        TDGObject* o = CreateControlForObject(diagram.get(), tables[size_t(i)]);
        o->AsControl()->SetBounds(50 + (i % cols) * 300, 50 + (i / cols) * 450, 100, 100);
    }
    for (TBRNRelationship* rel : relationships)
        CreateControlForObject(diagram.get(), rel);
    {
        // Each control recomputed once, its relationships found through one index.
        const TDGRelationsScope relations(&dd);
        diagram->EndUpdate();
    }
    const double create = bench_ms(t);

    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Measured after EndUpdate, when the controls have been recomputed and the 100 x 100 set above
    // need no longer be their size.
    const int width = diagram->GetObjectsRight(false, true);
    const int height = diagram->GetObjectsBottom(false, true);
    // The lower bound of 1 keeps an empty diagram from dividing by zero.
    const int fit = std::clamp(std::min(1920 * 100 / std::max(1, width), 1080 * 100 / std::max(1, height)), 10, 100);
    double paint = 0;
    {
        TQtCanvas canvas(&image);
        t.restart();
        PaintDiagramToCanvas(diagram.get(), canvas, true, fit, false, false, false);
        paint = bench_ms(t);
    }
    image.save(QStringLiteral("/tmp/diagram_bench_model_%1.png").arg(n));
    std::printf("%6d tables %6zu relationships | create and recompute %8.1f ms (aim <= 400 at 1000) | "
                "paint whole diagram at %d %% %8.1f ms (aim <= 100 at 1000)\n",
                n, relationships.size(), create, fit, paint);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Replaces any platform set in the environment, and must precede the application object, which
    // loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100, 1000, 10000};
    for (int n : sizes)
        bench_run(n);
    // The first benchmark needs neither the program's folder nor the registered classes; the
    // dictionary built by the second does, so this must stay ahead of the loop below.
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    RegisterTableModelClasses();
    // Given sizes run in both benchmarks; without arguments this one leaves out 100.
    for (int n : argc > 1 ? sizes : std::vector<int>{1000, 10000})
        bench_model(n);
    return 0;
}
