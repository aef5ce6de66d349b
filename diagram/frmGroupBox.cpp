/*
 * Edits the caption of a group box and makes sure its name is acceptable to the model on the way.
 * ShowGroupBoxDialog runs the form on the object. On OK the form validates the typed caption, lets
 * UniqueGroupBoxName settle the name, stores the caption and then reports the change through
 * DoChange.
 */
#include "diagram/frmGroupBox.h"

#include "foundation/BRNException.h"
#include "model/zDatabaseObject.h"
#include "model/zGroupbox.h"
#include "ui/DialogRunner.h"

#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QVBoxLayout>

TformGroupBox::TformGroupBox(TBRNGroupbox* groupBox, QWidget* owner) : TFormSTD(owner), m_groupBox(groupBox)
{
    setObjectName(QStringLiteral("formGroupBox"));
    setWindowTitle(QStringLiteral("Edit groupbox : ") + shownCaption());
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* label = new QLabel(QStringLiteral("Groupbox caption:"), Panel1);
    eCaption = new QLineEdit(Panel1);
    eCaption->setObjectName(QStringLiteral("eCaption"));
    label->setBuddy(eCaption);
    layout->addWidget(label);
    layout->addWidget(eCaption);
    layout->addStretch(1);
    bHelp->hide();
    resize(360, 130);
}

// A group box without caption shows its name (taken as its caption on OK;
// Cancel leaves the group box as it was).
QString TformGroupBox::shownCaption() const
{
    // The form tolerates a null group box: the caption is then empty and ApplyOK changes nothing.
    if (!m_groupBox)
        return QString();
    return m_groupBox->ObjectCaption.isEmpty() ? m_groupBox->GetName() : m_groupBox->ObjectCaption;
}

void TformGroupBox::PrepareShow() { eCaption->setText(shownCaption()); }

void TformGroupBox::AfterShow() { eCaption->setFocus(); }

QString UniqueGroupBoxName(TBRNGroupbox* groupBox)
{
    const QString old = groupBox->GetName();
    // The cast gives null when the owner is not such a list, and that null is handed on to
    // ValidateName.
    const auto* siblings = dynamic_cast<const TBRNDatabaseObjectsList*>(groupBox->Owner);
    // ValidateName signals refusal by throwing, which is turned into a plain yes or no here.
    const auto valid = [&](const QString& name) {
        try {
            groupBox->ValidateName(name, QStringLiteral("Groupbox name"), false, false, {}, -1, siblings);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    if (valid(old))
        return old;
    // Drawn again while the drawn name is taken too.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The upper bound is exclusive, so the number is 0 to 999: "Box" may become "Box_417".
        const QString name = old + QLatin1Char('_') + QString::number(QRandomGenerator::global()->bounded(1000));
        if (valid(name))
            return name;
    }
    // When the random draws found nothing, counting upward tries the suffixes in order.
    for (int n = 0;; ++n) {
        const QString name = old + QLatin1Char('_') + QString::number(n);
        if (valid(name) || n > 100000)
            return name;
    }
}

void TformGroupBox::ApplyOK()
{
    // Checked before anything is modified, so a refused caption leaves the group box as it was.
    // Trimming serves the test alone; the text is stored as typed, outer spaces included.
    if (eCaption->text().trimmed().isEmpty())
        throw EBRNException(QStringLiteral("Caption of groupbox may not be empty."));
    if (!m_groupBox)
        return;
    const QString name = UniqueGroupBoxName(m_groupBox);
    if (name != m_groupBox->GetName())
        m_groupBox->SetName(name);
    m_groupBox->ObjectCaption = eCaption->text();
    // Comes last, so that whoever reacts to the change finds the new name and caption in place.
    m_groupBox->DoChange();
}

bool ShowGroupBoxDialog(TBRNNamedObject* groupBox)
{
    // A null pointer or an object of another type gives null here, and the answer is false without
    // a dialog.
    auto* box = dynamic_cast<TBRNGroupbox*>(groupBox);
    if (!box)
        return false;
    TformGroupBox form(box);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
