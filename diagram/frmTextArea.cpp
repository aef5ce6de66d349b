/*
 * Edits the name and text of one text area, showing the text in the look it has on the diagram.
 * The constructor builds the fields and takes the look from the control, PrepareShow fills them
 * from the model, and ApplyOK checks and writes them back. The model object is not written to
 * before ApplyOK, so a cancelled dialog leaves it as it was.
 */
#include "diagram/frmTextArea.h"

#include "diagram/core/DGObject.h"
#include "diagram/core/DGSmallControls.h"
#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"
#include "foundation/gfx/QtGfx.h"
#include "model/zTextArea.h"
#include "project/BRNProject.h"
#include "ui/DialogRunner.h"

#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextOption>

TFormTextArea::TFormTextArea(TBRNTextArea* textArea, TDGObject* control, QWidget* owner)
    : TFormSTD(owner), m_textArea(textArea)
{
    setObjectName(QStringLiteral("FormTextArea"));
    setWindowTitle(QStringLiteral("Edit Text Area : ") + (m_textArea ? m_textArea->GetName() : QString()));
    auto* lName = new QLabel(QStringLiteral("Text area name:"), Panel1);
    lName->setObjectName(QStringLiteral("lName"));
    lName->move(12, 14);
    eName = new QLineEdit(Panel1);
    eName->setObjectName(QStringLiteral("eName"));
    eName->move(112, 10);
    lName->setBuddy(eName);
    auto* lText = new QLabel(QStringLiteral("Text:"), Panel1);
    lText->setObjectName(QStringLiteral("lText"));
    lText->move(12, 42);
    memText = new QPlainTextEdit(Panel1);
    memText->setObjectName(QStringLiteral("memText"));
    memText->move(12, 60);
    memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lText->setBuddy(memText);
    // A null control, or one of another class, fails the cast and leaves the editor's default
    // font, wrapping and alignment.
    if (auto* area = dynamic_cast<TDGTextAreaControl*>(control)) {
        memText->setFont(ToQFont(area->Font));
        memText->setLineWrapMode(area->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QTextOption option = memText->document()->defaultTextOption();
        // 0 is left and 1 is right; other values are centred.
        option.setAlignment(area->Alignment == 0 ? Qt::AlignLeft : area->Alignment == 1 ? Qt::AlignRight
                                                                                          : Qt::AlignHCenter);
        memText->document()->setDefaultTextOption(option);
    }
    bHelp->hide();
    resize(460, 320);
}

void TFormTextArea::resizeEvent(QResizeEvent* event)
{
    TFormSTD::resizeEvent(event);
    const int width = Panel1->width();
    // The fields have no layout, so their sizes are worked out here: 129 is the left edge at 112
    // plus a right margin of 17. The lower limits keep them usable in a very small window.
    eName->resize(std::max(40, width - 129), eName->sizeHint().height());
    memText->resize(std::max(40, width - 29), std::max(30, Panel1->height() - 74));
}

void TFormTextArea::PrepareShow()
{
    if (!m_textArea)
        return;
    eName->setText(m_textArea->GetName());
    memText->setPlainText(m_textArea->Text);
}

void TFormTextArea::AfterShow() { eName->setFocus(); }

void TFormTextArea::ApplyOK()
{
    // Checked before anything is written, so a refused name leaves the text area untouched.
    const QString name = eName->text().trimmed();
    if (name.isEmpty())
        throw EBRNException(QStringLiteral("Text area name may not be empty."));
    if (!m_textArea)
        return;
    m_textArea->SetName(name);
    m_textArea->Text = memText->toPlainText();
    // Comes after both assignments, so whatever reacts to the change finds the new name and the
    // new text.
    m_textArea->DoChange();
}

bool ShowTextAreaDialog(TBRNNamedObject* textArea)
{
    // Null or an object of another class gives false without showing a dialog.
    auto* area = dynamic_cast<TBRNTextArea*>(textArea);
    if (!area)
        return false;
    TBRNDiagram* diagram = GetActiveDiagram();
    TFormTextArea form(area, diagram ? diagram->FindObjectByID(area->ID) : nullptr);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
