/*
 * Edits the paper orientation and size held in the display preferences of the diagrams. The
 * constructor loads the stored texts into the controls, and paperSizeChanged keeps the custom
 * fields enabled just for the custom size. ApplyOK checks the input, writes the four settings back
 * as text and then has the diagrams take them over.
 */
#include "diagram/frmPageSetup.h"

#include "foundation/BRNException.h"
#include "model/DataDictionaryHelpers.h"
#include "project/BRNDiagrams.h"
#include "ui/DialogRunner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// The order matters: the combo box is filled from this list, and paperSizeChanged and ApplyOK
// recognise "Custom" by its index 13. A name inserted before it shifts that index, and both places
// must follow. The texts are also what PAPERSIZE stores, so renaming one affects settings already
// saved.
const QStringList& TFormPageSetup::PaperSizeNames()
{
    static const QStringList names{QStringLiteral("LETTER"), QStringLiteral("LEGAL"), QStringLiteral("EXECUTIVE"),
                                   QStringLiteral("A3"),     QStringLiteral("A4"),    QStringLiteral("A5"),
                                   QStringLiteral("STATEMENT"), QStringLiteral("10x14"), QStringLiteral("11x17"),
                                   QStringLiteral("NOTE"),   QStringLiteral("A2"),    QStringLiteral("A1"),
                                   QStringLiteral("A0"),     QStringLiteral("Custom")};
    return names;
}

namespace {
// A stored custom size: 1 when not a number, raised to at least 100.
int pagesetup_custom(const QString& text)
{
    // For example "abc" becomes 1 and then 100, "50" becomes 100, and " 210 " stays 210.
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok)
        value = 1;
    return std::max(100, value);
}
} // namespace

TFormPageSetup::TFormPageSetup(TBRNDiagrams& diagrams, QWidget* owner) : TFormSTD(owner), m_diagrams(diagrams)
{
    setObjectName(QStringLiteral("FormPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    HelpTopic = QStringLiteral("Pagesettings");
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->setSpacing(8);
    rgPaperOrientation = new QGroupBox(QStringLiteral("Paper orientation: "), Panel1);
    rgPaperOrientation->setObjectName(QStringLiteral("rgPaperOrientation"));
    auto* orientation = new QVBoxLayout(rgPaperOrientation);
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), rgPaperOrientation);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), rgPaperOrientation);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    orientation->addWidget(rbPortrait);
    orientation->addWidget(rbLandscape);
    layout->addWidget(rgPaperOrientation);

    auto* form = new QFormLayout();
    cbPaperSize = new QComboBox(Panel1);
    cbPaperSize->setObjectName(QStringLiteral("cbPaperSize"));
    cbPaperSize->addItems(PaperSizeNames());
    // The minimum of 1 lets a value below 100 be entered; ApplyOK refuses it with a message
    // instead of the field silently correcting it.
    auto spin = [&](const char* name, int maximum) {
        auto* e = new QSpinBox(Panel1);
        e->setObjectName(QLatin1String(name));
        e->setRange(1, maximum);
        e->setMinimumWidth(100);
        return e;
    };
    eCustomWidth = spin("eCustomWidth", 200000);
    eCustomHeight = spin("eCustomHeight", 2000000);
    form->addRow(QStringLiteral("Paper size:"), cbPaperSize);
    form->addRow(QStringLiteral("Custom width (millimeters):"), eCustomWidth);
    form->addRow(QStringLiteral("Custom height:"), eCustomHeight);
    layout->addLayout(form);
    layout->addStretch(1);

    // The stored settings.
    const TBRNSettingsList& p = m_diagrams.DisplayPreferences;
    (IsLandscape(p.GetValue(QStringLiteral("PAPERORIENTATION"))) ? rbLandscape : rbPortrait)->setChecked(true);
    cbPaperSize->setCurrentIndex(PaperSizeFromText(p.GetValue(QStringLiteral("PAPERSIZE"))));
    // The spin box cuts a stored value above its maximum down to that maximum, so a width of
    // 300000 is shown as 200000.
    eCustomWidth->setValue(pagesetup_custom(p.GetValue(QStringLiteral("CUSTOMPAPERWIDTH"))));
    eCustomHeight->setValue(pagesetup_custom(p.GetValue(QStringLiteral("CUSTOMPAPERHEIGHT"))));
    connect(cbPaperSize, &QComboBox::currentIndexChanged, this, [this] { paperSizeChanged(); });
    // The index was set before the signal was connected, so the enabled state has to be brought in
    // line once by hand.
    paperSizeChanged();
    resize(330, 250);
    ArrangeButtons();
}

void TFormPageSetup::paperSizeChanged()
{
    const bool custom = cbPaperSize->currentIndex() == 13;
    eCustomWidth->setEnabled(custom);
    eCustomHeight->setEnabled(custom);
}

void TFormPageSetup::ApplyOK()
{
    // The limits apply to the custom size alone. With a named size the disabled fields are not
    // checked, yet their values are still stored below and so return when the dialog is opened
    // again.
    if (cbPaperSize->currentIndex() == 13) {
        if (eCustomWidth->value() < 100)
            throw EBRNException(QStringLiteral("Width may not be less than 100."));
        if (eCustomHeight->value() < 100)
            throw EBRNException(QStringLiteral("Height may not be less than 100."));
    }
    // Both checks have passed by now, so a refused value leaves no half-written settings.
    TBRNSettingsList& p = m_diagrams.DisplayPreferences;
    // Orientation is passed as a number, 1 for landscape and 0 for portrait, and stored as the
    // text made from it.
    p.SetValue(QStringLiteral("PAPERORIENTATION"), OrientationToText(rbLandscape->isChecked() ? 1 : 0));
    p.SetValue(QStringLiteral("PAPERSIZE"), cbPaperSize->currentText());
    p.SetValue(QStringLiteral("CUSTOMPAPERWIDTH"), QString::number(eCustomWidth->value()));
    p.SetValue(QStringLiteral("CUSTOMPAPERHEIGHT"), QString::number(eCustomHeight->value()));
    // Must follow the four SetValue calls, since the diagrams take over the preferences as they
    // stand at this moment.
    m_diagrams.ApplyDisplayPreferences();
}

bool ShowPageSetup(TBRNDiagrams& diagrams)
{
    TFormPageSetup form(diagrams);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
