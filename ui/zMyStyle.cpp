/*
 * Draws flat captions for docked panels and gives the main window thin separators. MyStyle() hands
 * out one shared style. ApplyTo on a dock replaces its title bar with a TDockCaptionBar, which at
 * each paint asks that style for the caption font and shortens the dock's title to the room it
 * has. A changed BaseCaptionFont is therefore picked up at the next paint.
 */
#include "ui/zMyStyle.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

namespace {
// "&&" is parked as \x01 so that removing the single "&" marks cannot touch it: "Cut && &Paste"
// becomes "Cut & Paste".
QString withoutHotKey(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}
} // namespace

TMyStyle& MyStyle()
{
    static TMyStyle style;
    return style;
}

TMyStyle::TMyStyle() : BaseCaptionFont(QApplication::font()) {}

QFont TMyStyle::GetCaptionFont() const
{
    QFont f = BaseCaptionFont;
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

int TMyStyle::CaptionButtonSize() const { return QFontMetrics(GetCaptionFont()).boundingRect(QStringLiteral("WJ")).height(); }

QString TMyStyle::ShortenCaption(const QFontMetrics& metrics, const QString& text, int width, bool& fits)
{
    fits = false;
    if (width <= 0)
        return QString();
    if (metrics.horizontalAdvance(withoutHotKey(text)) <= width) {
        fits = true;
        return text;
    }
    QString s = text;
    // Each pass drops one more character and measures again with the dots added. The loop ends
    // with one character left even if that is still too wide, so "Log" in a very narrow bar gives
    // "L..." with fits false.
    while (s.size() > 1) {
        s.chop(1);
        if (metrics.horizontalAdvance(withoutHotKey(s) + QStringLiteral("...")) <= width)
            break;
    }
    return s + QStringLiteral("...");
}

void TMyStyle::ApplyTo(QDockWidget* dock) const
{
    auto* bar = new TDockCaptionBar(dock);
    dock->setTitleBarWidget(bar);
}

void TMyStyle::ApplyTo(QMainWindow* window) const
{
    window->setStyleSheet(window->styleSheet() +
                          QStringLiteral("QMainWindow::separator { background: rgb(245, 244, 245); width: %1px; "
                                         "height: %1px; }")
                              .arg(kSplitterSize));
}

TDockCaptionBar::TDockCaptionBar(QDockWidget* dock) : QWidget(dock), m_dock(dock)
{
    setObjectName(QStringLiteral("DockCaptionBar"));
    setFixedHeight(TMyStyle::kCaptionHeight);
}

QSize TDockCaptionBar::sizeHint() const { return QSize(60, TMyStyle::kCaptionHeight); }
QSize TDockCaptionBar::minimumSizeHint() const { return QSize(20, TMyStyle::kCaptionHeight); }

void TDockCaptionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(238, 238, 238));
    p.setPen(QColor(210, 210, 210));
    p.drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    const QFont font = MyStyle().GetCaptionFont();
    const QFontMetrics fm(font);
    const int available = r.width() - 5;
    // The shortened text still holds its hot key marks; TextHideMnemonic below leaves them out of
    // the drawing, which matches how the width was measured.
    ShownText = TMyStyle::ShortenCaption(fm, m_dock->windowTitle(), available - TMyStyle::kCaptionSpacing, TextFits);
    p.setFont(font);
    p.setPen(Qt::black);
    const int top = r.height() / 2 - fm.height() / 2;
    p.drawText(QRect(r.left() + 5, top, r.width() - 5, fm.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic,
               ShownText);
}

void TDockCaptionBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_dock->features() & QDockWidget::DockWidgetFloatable)
        m_dock->setFloating(!m_dock->isFloating());
    QWidget::mouseDoubleClickEvent(event);
}
