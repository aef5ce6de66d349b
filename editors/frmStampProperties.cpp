/*
 * Edits a stamp's name and the ordered list of items it shows. PrepareShow loads the controls from
 * the stamp; ApplyOK checks both inputs before writing either, so a refused OK leaves the stamp as
 * it was. EditStamp accepts a general object and returns false if it is not a stamp or the dialog
 * is not accepted.
 */
#include "editors/frmStampProperties.h"

#include "foundation/BRNException.h"
#include "model/zTextArea.h"
#include "ui/DialogRunner.h"
#include "ui/TBRNDualListBox.h"
#include "ui/UIServices.h"

#include <QLabel>
#include <QLineEdit>

TFormStampProperties::TFormStampProperties(TBRNStamp* stamp, QWidget* owner) : TFormSTD(owner), m_stamp(stamp)
{
    setObjectName(QStringLiteral("FormStampProperties"));
    setWindowTitle(QStringLiteral("Edit Stamp : ") + (m_stamp ? m_stamp->GetName() : QString()));
    bHelp->hide();
    auto* lName = new QLabel(QStringLiteral("Stamp Name:"), Panel1);
    lName->move(8, 4);
    eName = new QLineEdit(Panel1);
    eName->setObjectName(QStringLiteral("eName"));
    eName->setGeometry(8, 20, 286, eName->sizeHint().height());
    lName->setBuddy(eName);
    DualList = new TBRNDualListBox(Panel1);
    DualList->setObjectName(QStringLiteral("DualList"));
    DualList->SetCaption1(QStringLiteral("Available items:"));
    DualList->SetCaption2(QStringLiteral("Visible items:"));
    DualList->SetShowUpDownArrows(true);
    DualList->setGeometry(8, 46, 286, 180);
    resize(310, 240 + 41);
    // The controls sit at fixed coordinates without a layout, so they would not follow a change of
    // size.
    SetSizeable(false);
}

void TFormStampProperties::PrepareShow()
{
    if (!m_stamp)
        return;
    eName->setText(m_stamp->GetName());
    // Splits the items over the two lists. With defaults A, B, C and a stamp showing C, A, the
    // available list gets B, while the visible list keeps the stamp's own order C, A.
    QStringList available;
    for (const QString& item : TBRNStamp::DefaultRows())
        if (!m_stamp->Properties.contains(item))
            available << item;
    DualList->SetItems1(available);
    DualList->SetItems2(m_stamp->Properties);
}

void TFormStampProperties::AfterShow() { eName->setFocus(); }

void TFormStampProperties::ApplyOK()
{
    // Spaces alone count as empty, but a name that passes is stored as typed.
    if (eName->text().trimmed().isEmpty()) {
        eName->setFocus();
        throw EBRNException(QStringLiteral("Stamp name may not be empty."));
    }
    const QStringList visible = DualList->Items2();
    if (visible.isEmpty()) {
        eName->setFocus();
        throw EBRNException(QStringLiteral("At least one item should be visible."));
    }
    if (!m_stamp)
        return;
    m_stamp->SetName(eName->text());
    m_stamp->Properties = visible;
}

bool EditStamp(TBRNNamedObject* stamp)
{
    // The cast gives null both for a null pointer and for another kind of object.
    auto* s = dynamic_cast<TBRNStamp*>(stamp);
    if (!s)
        return false;
    TFormStampProperties form(s, AppMainForm());
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
