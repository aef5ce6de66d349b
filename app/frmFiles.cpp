/*
 * Lists file names in a modal window and opens a double-clicked one with the desktop, in its own
 * folder.
 */
#include "app/frmFiles.h"

#include "ui/DialogRunner.h"
#include "ui/frmDialog.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormFiles::TFormFiles(QWidget* owner) : TFormSimple(owner)
{
    setObjectName(QStringLiteral("FormFiles"));
    setWindowTitle(QStringLiteral("Generated files"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    lbFiles = new QListWidget(Panel1);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    layout->addWidget(lbFiles);
    bCancel->hide();
    bHelp->hide();
    connect(lbFiles, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedFile(); });
    resize(520, 260);
}

void TFormFiles::SetFiles(const QStringList& files)
{
    lbFiles->clear();
    lbFiles->addItems(files);
}

int TFormFiles::OpenSelectedFile()
{
    const QListWidgetItem* item = lbFiles->currentItem();
    // A list can keep a current item that is no longer selected, so both are checked.
    if (!item || !item->isSelected())
        return 0;
    // "/out/a.sql" is split into the folder "/out" and the name "a.sql"; a bare "a.sql" gives the
    // folder ".".
    const QFileInfo info(item->text());
    return OpenWithShell(info.path(), info.fileName());
}

void ShowFileList(const QStringList& files)
{
    TFormFiles form;
    form.SetFiles(files);
    RunModal(form, QDialog::Accepted);
}
