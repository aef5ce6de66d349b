// Figures of the user-interface foundation, printed beside their aims.
#include "foundation/NameFilter.h"
#include "ui/zFilteredListBox.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bench_ms(const std::function<void()>& run, int repeats = 5)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

void bench_report(const char* what, double ms, double aim)
{
    std::printf("%-60s %9.2f ms   (aim %.0f ms)%s\n", what, ms, aim, ms <= aim ? "" : "  OVER");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const char* stems[] = {"CUSTOMER", "ORDER", "PRODUCT", "INVOICE", "ADDRESS", "PAYMENT", "SUPPLIER", "STOCK"};
    QStringList names;
    TBRNFilteredListBox box;
    for (int i = 0; i < 10000; ++i) {
        names.append(QStringLiteral("%1_%2").arg(QString::fromLatin1(stems[i % 8])).arg(i));
        box.AllItems.append({names.last(), nullptr});
    }
    const QString filter = QStringLiteral("*OR*;[A-P]*;-*_1??");
    bench_report("ApplyFilterToList, 10,000 names, 3 pieces", bench_ms([&] {
                     QStringList list = names;
                     ApplyFilterToList(list, filter);
                 }),
                 100);
    box.FilterText = filter;
    bench_report("TBRNFilteredListBox::ApplyFilter, 10,000 items, 3 pieces", bench_ms([&] { box.ApplyFilter(); }), 100);
    box.FilterText.clear();
    bench_report("TBRNFilteredListBox::ApplyFilter, 10,000 items, no filter", bench_ms([&] { box.ApplyFilter(); }),
                 100);
    return 0;
}
