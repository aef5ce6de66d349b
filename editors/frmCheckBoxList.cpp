/*
 * Shows a list of texts with check boxes and gives back the checked ones. SelectFromCheckList sets
 * the form up through SetItems, runs it and reads CheckedItems only after OK.
 */
#include "editors/frmCheckBoxList.h"

#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormCheckBoxList::TFormCheckBoxList(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormCheckBoxList"));
    resize(420, 380);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    lbItems = new QListWidget(Panel1);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    layout->addWidget(lbItems, 1);
    bHelp->hide();
}

// Replaces the whole list, so a second call loses earlier check marks.
void TFormCheckBoxList::SetItems(const QString& info, const QStringList& items)
{
    lInfo->setText(info);
    lInfo->setVisible(!info.isEmpty());
    lbItems->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, lbItems);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item gets a check box only once it has a check state, so Unchecked must be set
        // explicitly.
        item->setCheckState(Qt::Unchecked);
    }
}

// Items are returned by text, not by position: two equal texts, both checked, appear twice.
QStringList TFormCheckBoxList::CheckedItems() const
{
    QStringList result;
    for (int i = 0; i < lbItems->count(); ++i)
        if (lbItems->item(i)->checkState() == Qt::Checked)
            result << lbItems->item(i)->text();
    return result;
}

bool SelectFromCheckList(const QString& caption, const QString& info, const QStringList& items,
                         QStringList& checked)
{
    TFormCheckBoxList form(AppMainForm());
    form.setWindowTitle(caption);
    form.SetItems(info, items);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Assigned only here, after OK, so a cancelled dialog does not touch the caller's list.
    checked = form.CheckedItems();
    return true;
}
