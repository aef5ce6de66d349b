/*
 * Shows label names as a row of painted tags and lets a flat button change them. Each new list of
 * names is measured on a canvas to fix the widget's size, then painted with the colours of a
 * borrowed label list. The button gives the dialog a copy of the names and hands it back to the
 * strip only on acceptance, so a cancelled choice changes nothing.
 */
#include "editors/zLabelPanel.h"

#include "editors/core/LabelEdits.h"
#include "editors/frmSelectLabels.h"
#include "foundation/gfx/QtCanvas.h"

#include <QImage>
#include <QPainter>

TBRNLabelsGraphicControl::TBRNLabelsGraphicControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LabelsStrip"));
    fitSize();
}

void TBRNLabelsGraphicControl::SetLabelList(TBRNNamedObjectsList* labels)
{
    // Only the pointer is kept, so the list must outlive its use here. The size needs no update,
    // as measuring uses the names alone.
    m_labels = labels;
    update();
}

void TBRNLabelsGraphicControl::SetNames(const QStringList& names)
{
    m_names = names;
    // Measures m_names, so the new names must be stored first.
    fitSize();
    update();
}

void TBRNLabelsGraphicControl::fitSize()
{
    // Measured like the tags are painted: with the canvas's own font.
    QImage device(1, 1, QImage::Format_ARGB32);
    TQtCanvas canvas(&device);
    const TPoint size = LabelStripSize(canvas, m_names);
    setFixedSize(size.X, size.Y);
}

void TBRNLabelsGraphicControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TQtCanvas canvas(painter);
    PaintLabelStrip(canvas, m_names, m_labels);
}

TBRNLabelsButton::TBRNLabelsButton(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("bLabels"));
    setAutoRaise(true);
    setFixedSize(26, 24);
    setToolTip(QStringLiteral("Add/remove label(s)"));
    // A blue tag.
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap goes into the icon.
        QPainter p(&glyph);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x1F, 0x4E, 0x9E));
        p.setBrush(QColor(0x4A, 0x86, 0xE8));
        const QPointF tag[] = {{1, 4}, {10, 4}, {15, 8}, {10, 12}, {1, 12}};
        p.drawPolygon(tag, 5);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(10, 8), 1.5, 1.5);
    }
    setIcon(QIcon(glyph));
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TBRNLabelsButton::Click()
{
    if (!m_strip || !m_strip->LabelList())
        return;
    QStringList names = m_strip->Names();
    if (ShowSelectLabels(*m_strip->LabelList(), names, QString()))
        m_strip->SetNames(names);
}
