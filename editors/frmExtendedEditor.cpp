/*
 * Shows a text in a modal editor window, either for editing or just for viewing. The edit path
 * hands the memo's text back when the user accepts. The view path first proves that the file
 * opens, loads it, and then drops whatever was typed.
 */
#include "editors/frmExtendedEditor.h"

#include "editors/zEditor.h"
#include "foundation/FileUtils.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QFile>
#include <QVBoxLayout>

namespace {

// The whole text of a file with CR LF line ends; raises when it cannot be read.
QString exted_ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // The trial open serves only to raise the system's error text; the content is then loaded by
    // file name.
    file.close();
    return LoadPlainTextFile(fileName);
}

void exted_ShowText(const QString& text, const QString& caption)
{
    TFormExtendedEditor form(AppMainForm());
    form.setWindowTitle(caption);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    form.Editor->Memo->setPlainText(shown);
    // The result is ignored, so OK and Cancel both leave the file as it was.
    RunModal(form, QDialog::Rejected);
}

} // namespace

TFormExtendedEditor::TFormExtendedEditor(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormExtendedEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    resize(660, 507);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    Editor = new TBRNEditor(Panel1);
    layout->addWidget(Editor);
}

QString EditTextInWindow(const QString& text, const QString& caption)
{
    TFormExtendedEditor form(AppMainForm());
    form.setWindowTitle(caption);
    form.Editor->Memo->setPlainText(text);
    if (RunModal(form, QDialog::Rejected) == QDialog::Accepted)
        return form.Editor->Memo->toPlainText();
    // Returns the argument rather than the memo's text, so a cancelled edit changes nothing, line
    // ends included.
    return text;
}

QString EditText(const QString& text)
{
    return EditTextInWindow(text, QStringLiteral("Text editor"));
}

void ViewFileText(const QString& fileName)
{
    exted_ShowText(exted_ReadFile(fileName), QStringLiteral("File : ") + fileName);
}

void ViewTextFile(const QString& fileName)
{
    exted_ShowText(exted_ReadFile(fileName), QStringLiteral("Text editor"));
}
