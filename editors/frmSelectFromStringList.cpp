/*
 * Runs a modal list and hands back the lines selected in it. SelectFromStringList builds the form,
 * SetLines fills it and marks a starting row, and SelectedLines reads the selection after the form
 * was accepted. Several lines can be selected, and a double click accepts at once.
 */
#include "editors/frmSelectFromStringList.h"

#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectFromStringList::TFormSelectFromStringList(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("frmSelectFromStringList"));
    setWindowTitle(QStringLiteral("Select an item"));
    bHelp->hide();
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lbItems = new QListWidget(Panel1);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lbItems);
    connect(lbItems, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(320, 360);
}

void TFormSelectFromStringList::SetLines(const QStringList& lines, const QString& preselect)
{
    lbItems->clear();
    lbItems->addItems(lines);
    if (lines.isEmpty())
        return;
    // indexOf gives -1 for a text that is not in the list, and qMax turns that into row 0. With
    // the lines A, B, C, preselecting C gives row 2 and D gives row 0.
    const int at = qMax(int(lines.indexOf(preselect)), 0);
    lbItems->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
}

QStringList TFormSelectFromStringList::SelectedLines() const
{
    QStringList lines;
    for (int i = 0; i < lbItems->count(); ++i)
        if (lbItems->item(i)->isSelected())
            lines << lbItems->item(i)->text();
    return lines;
}

void TFormSelectFromStringList::AfterShow() { lbItems->setFocus(); }

bool SelectFromStringList(const QString& caption, const QString& preselect, const QStringList& source,
                          QStringList& result)
{
    // Source must not be the same list as result, or this would empty it before SetLines reads it.
    result.clear();
    TFormSelectFromStringList form(AppMainForm());
    form.setWindowTitle(caption);
    form.SetLines(source, preselect);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    result = form.SelectedLines();
    return true;
}
