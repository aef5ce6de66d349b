// Figures of the widget foundation: adding and showing many messages.
// Run offscreen: QT_QPA_PLATFORM=offscreen build-bench/bench/ui_bench
#include "ui/BRNMessagesPanel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
// Returns the milliseconds taken to add count messages and paint them. The panel is built, shown
// and laid out before the timer starts, so that its creation stays out of the figure.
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
    // Paints at once instead of waiting for a later paint event, so the painting falls inside the
    // measured time.
    panel.repaint();
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    double best = 1e9;
    for (int run = 0; run < 5; ++run)
        best = std::min(best, messagesRun(10000));
    std::printf("messages panel: add and show 10,000 messages: %.1f ms (aim 200 ms)\n", best);
    return 0;
}
