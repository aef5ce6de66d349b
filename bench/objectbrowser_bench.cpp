// The object browser at scale: a data dictionary of N tables of 10 columns
// and 1.5 N relationships, with three diagrams. Times opening the browser on
// it (bind and fill) and filtering it by a search text, each against the aim.
//
//   objectbrowser_bench          size 10000
//   objectbrowser_bench 1000 ... the given sizes

#include "BenchDiagramModel.h"
#include "app/frmNewObjectBrowser.h"
#include "foundation/FileUtils.h"
#include "model/ModelStartup.h"
#include "project/BRNDiagrams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>

namespace {

// One limit for each step at whatever size; a step above it prints OVER and leaves the exit code
// at 0.
constexpr double kAimMs = 300.0;

// Goes through nanoseconds to keep fractions of a millisecond: 1,500,000 ns gives 1.5.
double bench_ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Counts the descendants by recursion, without the node passed in: a root with 3 children of 2
// leaves each gives 3 + 6 = 9.
size_t bench_nodes(const TBRNTreeOfObjects::TNode& node)
{
    size_t n = node.Children.size();
    for (const auto& c : node.Children)
        n += bench_nodes(*c);
    return n;
}

void bench_line(const char* what, int n, double ms, size_t nodes)
{
    std::printf("%-34s %6d tables  %9.1f ms  (aim %.0f ms)  %8zu nodes  %s\n", what, n, ms, kAimMs, nodes,
                ms <= kAimMs ? "ok" : "OVER");
}

void bench_run(int n)
{
    // The browser is still bound to the dictionary and the diagrams when the function ends;
    // declared before it, they are destroyed after it.
    TBRNDataDictionary dd;
    bench_BuildDiagramModel(dd, n, 10);
    TBRNDiagrams diagrams;
    diagrams.AddMainDiagram();
    diagrams.AddDiagram();
    diagrams.AddDiagram();

    TFormNewObjectBrowser browser;
    browser.resize(260, 800);
    browser.show();
    // Handles the events of the first showing here, so that they don't count in the first timed
    // run.
    QApplication::processEvents();
    TBRNObjectBrowserTree& tree = *browser.Tree();

    // Best of three for each step; the tree is laid out and painted once
    // inside the timing.
    double open = 1e9;
    for (int i = 0; i < 3; ++i) {
        // Unbinds outside the timing, so that each run binds anew.
        browser.Bind(nullptr, nullptr);
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        browser.Bind(&dd, &diagrams);
        // repaint() paints at once; update() would leave the painting to the event loop, after the
        // time is read.
        tree.repaint();
        open = std::min(open, bench_ms(t));
    }
    bench_line("open the browser (bind and fill)", n, open, bench_nodes(tree.TreeModel()->Root()));

    struct Filter {
        const char* label;
        QString text;
    } filters[] = {
        {"filter \"Table12\" (flat list)", QStringLiteral("Table12")},
        {"filter \"Column3\" (every table)", QStringLiteral("Column3")},
        {"filter \"LABEL:none\" (label form)", QStringLiteral("LABEL:none")},
    };
    for (const Filter& f : filters) {
        double best = 1e9;
        size_t nodes = 0;
        for (int i = 0; i < 3; ++i) {
            // QLineEdit signals no text change when given the text it already holds, so runs two
            // and three need this reset.
            browser.FilterEdit()->setText(QString());
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            browser.FilterEdit()->setText(f.text);
            tree.repaint();
            best = std::min(best, bench_ms(t));
            nodes = bench_nodes(tree.TreeModel()->Root());
        }
        bench_line(f.label, n, best, nodes);
    }
    double clear = 1e9;
    for (int i = 0; i < 3; ++i) {
        // Clearing an empty field changes nothing, so the filter is set again, untimed, before
        // each run.
        browser.FilterEdit()->setText(QStringLiteral("Table12"));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        browser.FilterEdit()->clear();
        tree.repaint();
        clear = std::min(clear, bench_ms(t));
    }
    bench_line("clear the filter (folders again)", n, clear, bench_nodes(tree.TreeModel()->Root()));
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    SetAppFolder(QStringLiteral(TARVIK_SOURCE_DIR));
    InitializeModel();
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    // An argument that is no number becomes 0: it still counts as a given size, so the default
    // stays out, and the loop below skips it.
    if (sizes.isEmpty())
        sizes << 10000;
    for (int n : sizes)
        if (n > 0)
            bench_run(n);
    return 0;
}
