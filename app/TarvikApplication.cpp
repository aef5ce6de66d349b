/*
 * Routes Qt's event delivery through RunGuarded; when a handler throws, notify returns false
 * because handled was never assigned.
 */
#include "app/TarvikApplication.h"

#include "app/core/AppGuard.h"

TTarvikApplication::TTarvikApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TTarvikApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
