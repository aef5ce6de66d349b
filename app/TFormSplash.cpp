#include "app/TFormSplash.h"

#include "foundation/zTarvikGlobals.h"
#include "ui/DialogRunner.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

// Returns a reference, so assigning to Interval() changes the time for later windows; a window
// already open read its value in the constructor.
int& TFormSplash::Interval()
{
    static int interval = 5000;
    return interval;
}

QString SplashVersionText(const QString& version)
{
    QString bare = version;
    // Removes each "v", not just a leading one: "v3.2" becomes "3.2", and "3.2 Preview" would
    // become "3.2 Preiew".
    bare.remove(QLatin1Char('v'), Qt::CaseInsensitive);
    return QStringLiteral("Version ") + bare;
}

TFormSplash::TFormSplash(QWidget* owner)
    : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplash"));
    setFixedSize(485, 305);
    lVersion = new QLabel(SplashVersionText(AppVersionText), this);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    QPalette white = lVersion->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lVersion->setPalette(white);
    lVersion->setGeometry(24, 170, 437, 24);
    lRights = new QLabel(QStringLiteral("Copyright \u00A9 Brennholt. All rights reserved."), this);
    lRights->setObjectName(QStringLiteral("lRights"));
    lRights->setPalette(white);
    lRights->setGeometry(24, 265, 437, 20);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    Timer->start(Interval());
}

void TFormSplash::TimerTimer()
{
    // Keeps a pending timeout from running this again after a click or key.
    Timer->stop();
    close();
    // Must come after close(), which ends a visible dialog as Rejected; done() then sets the
    // result to Accepted.
    done(QDialog::Accepted);
}

void TFormSplash::mousePressEvent(QMouseEvent*)
{
    TimerTimer();
}

void TFormSplash::keyPressEvent(QKeyEvent*)
{
    TimerTimer();
}

void TFormSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(28, 74, 122));
    g.setColorAt(1, QColor(12, 36, 64));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(24, 90, width() - 48, 60), Qt::AlignLeft | Qt::AlignVCenter, AppProductName);
}

void ShowSplash(QWidget* owner)
{
    TFormSplash splash(owner);
    RunModal(splash, QDialog::Accepted);
}
