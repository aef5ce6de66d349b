// The application object of the program: the last net under the handler
// guard, so that an exception raised in any event handler is reported and
// never crosses the event loop.
#pragma once

#include <QApplication>

class TTarvikApplication : public QApplication {
public:
    TTarvikApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
