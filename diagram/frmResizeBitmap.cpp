/*
 * Lets the user enter a new pixel size for an image, with one spin box following the other while
 * the ratio box is checked. The ratio is taken once from the size passed in and stays fixed, so
 * repeated edits do not make it drift. An edit in either box runs a handler that writes the other
 * box, and a shared flag stops the two from answering each other. ShowResizeImage runs the dialog
 * and hands the values on only after OK.
 */
#include "diagram/frmResizeBitmap.h"

#include "diagram/core/DGMath.h"
#include "ui/DialogRunner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Sizes below 1 are raised to 1 before the division, which keeps the ratio finite and above 0: 800
// x 600 gives 1.333, and 0 x 0 gives 1.
TFormResizeBitmap::TFormResizeBitmap(int width, int height, bool showInfo, QWidget* owner)
    : TFormSimple(owner), m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_ratio(double(std::max(1, width)) / std::max(1, height))
{
    setObjectName(QStringLiteral("FormResizeBitmap"));
    setWindowTitle(QStringLiteral("Resize image"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(8);
    lInfo = new QLabel(QStringLiteral("Your report will contain an image of the selected diagram. Define the size of "
                                      "the diagram here."),
                       Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    lInfo->setVisible(showInfo);

    gpCurrentSize = new QGroupBox(QStringLiteral("Current size: "), Panel1);
    gpCurrentSize->setObjectName(QStringLiteral("gpCurrentSize"));
    auto* current = new QVBoxLayout(gpCurrentSize);
    lCurrentSize = new QLabel(QStringLiteral("%1 x %2 pixels").arg(m_width).arg(m_height), gpCurrentSize);
    lCurrentSize->setObjectName(QStringLiteral("lCurrentSize"));
    current->addWidget(lCurrentSize);
    layout->addWidget(gpCurrentSize);

    gpNewSize = new QGroupBox(QStringLiteral("Set new size: "), Panel1);
    gpNewSize->setObjectName(QStringLiteral("gpNewSize"));
    auto* form = new QFormLayout(gpNewSize);
    auto spin = [&](const char* name, int value) {
        auto* e = new QSpinBox(gpNewSize);
        e->setObjectName(QLatin1String(name));
        e->setRange(1, 100000);
        e->setValue(value);
        e->setMinimumWidth(90);
        return e;
    };
    eWidth = spin("eWidth", m_width);
    eHeight = spin("eHeight", m_height);
    form->addRow(QStringLiteral("Width:"), eWidth);
    form->addRow(QStringLiteral("Height:"), eHeight);
    chRatio = new QCheckBox(QStringLiteral("Preserve aspect ratio"), gpNewSize);
    chRatio->setObjectName(QStringLiteral("chRatio"));
    chRatio->setChecked(true);
    form->addRow(chRatio);
    layout->addWidget(gpNewSize);
    layout->addStretch(1);
    bHelp->hide();
    ArrangeButtons();

    // Connected after the boxes hold their first values, so filling them starts no recalculation.
    connect(eWidth, &QSpinBox::valueChanged, this, [this] { widthChanged(); });
    connect(eHeight, &QSpinBox::valueChanged, this, [this] { heightChanged(); });
    resize(showInfo ? 300 : 260, showInfo ? 300 : 245);
    // Runs once the event loop is going; with eWidth as context the call is dropped if the box is
    // destroyed first.
    QTimer::singleShot(0, eWidth, [this] {
        eWidth->setFocus();
        eWidth->selectAll();
    });
}

int TFormResizeBitmap::NewWidth() const { return std::max(1, eWidth->value()); }
int TFormResizeBitmap::NewHeight() const { return std::max(1, eHeight->value()); }

void TFormResizeBitmap::widthChanged()
{
    // setValue emits valueChanged at once, so m_changing must be set around it. For 1000 x 30,
    // typing width 110 gives height 3; without the flag heightChanged would then turn the typed
    // 110 into 100.
    if (m_changing || !chRatio->isChecked())
        return;
    m_changing = true;
    eHeight->setValue(std::max(1, DGRound(eWidth->value() / m_ratio)));
    m_changing = false;
}

void TFormResizeBitmap::heightChanged()
{
    if (m_changing || !chRatio->isChecked())
        return;
    m_changing = true;
    // The inverse of widthChanged: at a ratio of 1.333 a height of 300 gives width 400. The spin
    // box cuts results above 100000.
    eWidth->setValue(std::max(1, DGRound(eHeight->value() * m_ratio)));
    m_changing = false;
}

bool ShowResizeImage(int width, int height, bool showInfo, int& newWidth, int& newHeight)
{
    TFormResizeBitmap form(width, height, showInfo);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Written only after OK; on cancel the caller's variables keep their values.
    newWidth = form.NewWidth();
    newHeight = form.NewHeight();
    return true;
}
