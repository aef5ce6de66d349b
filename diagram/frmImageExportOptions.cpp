/*
 * Asks for the three image export choices and hands them back through the caller's structure. The
 * check boxes start from fixed values, not from those passed in.
 */
#include "diagram/frmImageExportOptions.h"

#include "ui/DialogRunner.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

TFormImageExportOptions::TFormImageExportOptions(QWidget* owner) : TFormSimple(owner)
{
    setObjectName(QStringLiteral("FormImageExportOptions"));
    setWindowTitle(QStringLiteral("Image export options"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(12, 10, 12, 4);
    layout->setSpacing(8);
    // Adds the boxes from top to bottom in the order of the calls. The starting states match the
    // defaults of TImageExportOptions, so the two need to be changed together.
    auto check = [&](const char* name, const QString& caption, bool checked) {
        auto* c = new QCheckBox(caption, Panel1);
        c->setObjectName(QLatin1String(name));
        c->setChecked(checked);
        layout->addWidget(c);
        return c;
    };
    chShadows = check("chShadows", QStringLiteral("Shadows"), true);
    chWhiteBackground = check("chWhiteBackground", QStringLiteral("White background"), true);
    chSelectedOnly = check("chSelectedOnly", QStringLiteral("Selected objects only"), false);
    layout->addStretch(1);
    bHelp->hide();
    resize(260, 160);
    ArrangeButtons();
}

bool ShowImageExportOptions(TImageExportOptions& options)
{
    TFormImageExportOptions form;
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Reached after OK alone; on Cancel the caller's options keep their values.
    options.Shadows = form.chShadows->isChecked();
    options.WhiteBackground = form.chWhiteBackground->isChecked();
    options.SelectedOnly = form.chSelectedOnly->isChecked();
    return true;
}
