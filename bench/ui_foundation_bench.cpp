// Figures of the widget foundation: adding and showing many messages, and
// refreshing an object grid.
// Run offscreen: QT_QPA_PLATFORM=offscreen build-bench/bench/ui_foundation_bench
#include "ui/BRNMessagesPanel.h"
#include "ui/zGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
double messagesRun(int count)
{
    TBRNMessagesPanel panel;
    panel.resize(800, 400);
    panel.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        panel.AddMessage(i % 6, QStringLiteral("{ID%1}").arg(i), QStringLiteral("ENTITY%1").arg(i),
                         QStringLiteral("Attribute <BOLD>NAME%1</BOLD> has no data type.").arg(i));
    panel.ShowFirstNewMessage();
    QApplication::processEvents();
    panel.repaint();
    return timer.nsecsElapsed() / 1e6;
}
class BenchRow : public TBRNNamedObject {
    TBRN_MODEL_CLASS(BenchRow)
    explicit BenchRow(TBRNPersistent* owner = nullptr) : TBRNNamedObject(owner) {}
};

// Times one refresh of a newly built grid over the given objects. The grid is handed the address
// of the list, so the list must outlive this call's widgets.
double gridRun(QList<TBRNNamedObject*>& objects)
{
    QWidget host;
    host.resize(900, 600);
    auto* grid = new TBRNGrid(&host);
    grid->AddColumn(QStringLiteral("Name"), QStringLiteral("OBJECTNAME"), QString(), QString(), 1, 200);
    grid->AddColumn(QStringLiteral("Description"), QStringLiteral("DESCRIPTION"), QString(), QString(), 6, 300);
    grid->AddColumn(QStringLiteral("Marked"), QStringLiteral("MARKED"), QString(), QString(), 5, 60);
    grid->AddColumn(QStringLiteral("Labels"), QStringLiteral("LABELS"), QString(), QString(), 7, 200);
    grid->SetBounds(QRect(0, 0, 900, 600));
    grid->ObjectList = &objects;
    // Shown, with pending events handled, before the timer starts: the figure covers the refresh
    // and the painting, not the first appearance of the window.
    host.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    grid->RefreshRows();
    // A direct repaint, so that drawing the refreshed rows is counted even if the refresh merely
    // schedules an update.
    grid->repaint();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, messagesRun(10000));
    std::printf("messages panel: add and show 10,000 messages: %.1f ms (aim 200 ms)\n", best);

    // Owns the rows, while objects holds plain pointers to them in the same order. Because each
    // row is allocated on its own, growth of the vector moves the owning pointers and not the
    // rows, and the addresses in objects stay valid.
    std::vector<std::unique_ptr<BenchRow>> rows;
    QList<TBRNNamedObject*> objects;
    for (int i = 0; i < 5000; ++i) {
        rows.push_back(std::make_unique<BenchRow>());
        rows.back()->Name = QStringLiteral("ENTITY_%1").arg(i);
        rows.back()->Description = QStringLiteral("Description of entity %1").arg(i);
        rows.back()->Labels = QStringList{QStringLiteral("Sales"), QStringLiteral("Web")};
        objects << rows.back().get();
    }
    // Starts over, since the best time of the messages would otherwise win whenever it is lower
    // than the grid's times.
    best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, gridRun(objects));
    std::printf("object grid: refresh and show 5,000 objects: %.1f ms (aim 100 ms)\n", best);
    return 0;
}
