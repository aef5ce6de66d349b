/*
 * Wraps a TBRNEditor for use on a dialog page and lets its text be edited in a separate modal
 * window. Text passes through the virtual SetText and GetText on the way out and back, so a
 * descendant that overrides them also governs that exchange.
 */
#include "editors/zCodePanel.h"

#include "editors/frmExtendedEditor.h"
#include "editors/zEditor.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QPushButton>
#include <QVBoxLayout>

TCodePanel::TCodePanel(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("CodePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Editor = new TBRNEditor(this);
    Editor->ToolBar->hide();
    pBottom = new QWidget(this);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    pBottom->setFixedHeight(30);
    bCodeEditor = new QPushButton(QStringLiteral("Code editor..."), pBottom);
    bCodeEditor->setObjectName(QStringLiteral("bCodeEditor"));
    bCodeEditor->setGeometry(0, 2, 140, 25);
    bCodeEditor2 = new QPushButton(QStringLiteral("Code editor..."), pBottom);
    bCodeEditor2->setObjectName(QStringLiteral("bCodeEditor2"));
    bCodeEditor2->setGeometry(145, 2, 140, 25);
    // Hidden but connected below like the first button, so showing it is enough to use it.
    bCodeEditor2->hide();
    layout->addWidget(Editor, 1);
    layout->addWidget(pBottom);
    for (QPushButton* button : {bCodeEditor, bCodeEditor2})
        connect(button, &QPushButton::clicked, this, [this] { OpenExtendedEditor(); });
}

void TCodePanel::SetText(const QString& text)
{
    Editor->Memo->setPlainText(text);
}

QString TCodePanel::GetText() const
{
    return Editor->Memo->toPlainText();
}

void TCodePanel::OpenExtendedEditor()
{
    TFormExtendedEditor form(AppMainForm());
    form.setWindowTitle(Caption);
    // Gives the larger window this editor's keywords and colours; changes made to them there are
    // not copied back.
    form.Editor->Styler->AssignStyles(*Editor->Styler);
    form.Editor->Memo->setPlainText(GetText());
    if (RunModal(form, QDialog::Rejected) == QDialog::Accepted)
        SetText(form.Editor->Memo->toPlainText());
}

void TCodePanel::SetFocus()
{
    // A disabled or hidden memo is left alone and the focus stays where it was.
    if (Editor->Memo->isEnabled() && Editor->Memo->isVisible())
        Editor->Memo->setFocus();
}
