// The splash window: shown modally at the end of the main window's
// construction and closed by its own timer, or at once by a click or a key.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

class TFormSplash : public QDialog {
public:
    explicit TFormSplash(QWidget* owner = nullptr);
    // How long the window stays (5000 ms; tests and the program may change it).
    static int& Interval();

    QLabel* lVersion = nullptr;
    QLabel* lRights = nullptr;
    QTimer* Timer = nullptr;

    // The timer's end: stops the timer and closes the window.
    void TimerTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Creates the splash window, shows it modally and frees it.
void ShowSplash(QWidget* owner = nullptr);

// "Version " and the version text without any letter "v" (either case).
QString SplashVersionText(const QString& version);
