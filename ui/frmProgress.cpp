/*
 * Keeps one progress window behind a guarded static pointer and drives it from code that blocks
 * the event loop. ShowProgressWindow creates the window on first use, hands the text to
 * SetMessage, which repaints the panel and steps the indicator, and then pumps the event queue.
 * Showing the window starts the indicator's timer and hiding stops it, so the ring moves by timer
 * ticks while events run and by one step per message while they don't.
 */
#include "ui/frmProgress.h"

#include "ui/BRNHotSpotPanel.h"
#include "ui/UIServices.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <cmath>

namespace {
QPointer<TFormProgress>& progressForm()
{
    // The QPointer turns null when the main form deletes the window as its child, so the next show
    // builds a new one instead of using a dangling pointer.
    static QPointer<TFormProgress> form;
    return form;
}
} // namespace

// --- TActivityIndicator -----------------------------------------------------

TActivityIndicator::TActivityIndicator(QWidget* parent) : QWidget(parent)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
}

void TActivityIndicator::Step()
{
    // Wraps from block 11 back to 0, so m_position stays a valid block index.
    m_position = (m_position + 1) % kBlocks;
    update();
}

void TActivityIndicator::SetActive(bool active)
{
    if (active)
        m_timer->start();
    else
        m_timer->stop();
}

bool TActivityIndicator::IsActive() const { return m_timer->isActive(); }

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor block(0x3D, 0x75, 0x95);  // $95753D
    const int margin = 4;
    const QRectF area = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    const QPointF c = area.center();
    // In the 50 x 50 indicator the area is 42 wide and the radius 16; blocks reaching 4 further
    // out end at 20 of the 21 available.
    const double radius = area.width() / 2 - 5;
    for (int i = 0; i < kBlocks; ++i) {
        // Block 0 sits at the top and, as y grows downwards, the ring runs clockwise: block 3 gets
        // angle 0, the right-hand side.
        const double angle = 2 * M_PI * i / kBlocks - M_PI / 2;
        const QPointF at(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        QColor col = block;
        if (i != m_position)
            col.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawRoundedRect(QRectF(at.x() - 4, at.y() - 4, 8, 8), 2, 2);
    }
}

// --- TFormProgress ----------------------------------------------------------

TFormProgress::TFormProgress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    if (QWidget* main = AppMainForm())
        setFont(main->font());
    setFixedSize(487, 80);
    ProgressBar = new TActivityIndicator(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(12, 12, 50, 50);
    BRNHotSpotPanel1 = new TBRNHotSpotPanel(this);
    BRNHotSpotPanel1->setObjectName(QStringLiteral("BRNHotSpotPanel1"));
    BRNHotSpotPanel1->setGeometry(82, 16, 389, 51);
    BRNHotSpotPanel1->SetBorders(false, false, false, false);
    BRNHotSpotPanel1->SetAlignment(taLeftJustify);
    BRNHotSpotPanel1->SetTransparent(true);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    BRNHotSpotPanel1->setFont(f);
}

void TFormProgress::SetMessage(const QString& value)
{
    BRNHotSpotPanel1->SetCaption(value);
    // Paints at once, because update() would wait for an event loop that a busy caller does not
    // reach.
    BRNHotSpotPanel1->repaint();
    ProgressBar->Step();
}

QString TFormProgress::Message() const { return BRNHotSpotPanel1->Caption(); }

void TFormProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x3D, 0x75, 0x95));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormProgress::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as a restore; they must not move the
    // window again.
    if (!event->spontaneous()) {
        CentreOnMainForm(*this);
        ProgressBar->SetActive(true);
        ProgressBar->Step();
    }
    QWidget::showEvent(event);
}

void TFormProgress::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        ProgressBar->SetActive(false);
    QWidget::hideEvent(event);
}

void ShowProgressWindow(const QString& message)
{
    if (!progressForm())
        progressForm() = new TFormProgress(AppMainForm());
    TFormProgress* form = progressForm();
    // The text is set before the first show, so the window never appears with an outdated line.
    if (!message.trimmed().isEmpty())
        form->SetMessage(message);
    if (form->isHidden())
        form->show();
    // This also delivers input and timer events, so handlers can run inside the call.
    QCoreApplication::processEvents();
}

void HideProgressWindow()
{
    if (TFormProgress* form = progressForm())
        form->hide();
}

TFormProgress* ProgressForm() { return progressForm(); }
