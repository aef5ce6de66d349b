/*
 * Lets the user put the sort criteria in order, then sorts the attributes of the dictionary by
 * that order. The option string is the form kept outside the dialog: SortOptionEntries turns it
 * into list rows, and SortOptionFromEntries rebuilds it from the row texts, top to bottom.
 * Cancelling leaves both the option and the dictionary untouched.
 */
#include "editors/frmSortAttributes.h"

#include "editors/core/AttributeTools.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSortAttributes::TFormSortAttributes(QWidget* owner, const QString& option) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormSortAttributes"));
    setWindowTitle(QStringLiteral("Sort attributes"));
    resize(360, 220);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new QLabel(QStringLiteral("Sort all attributes based on:"), Panel1));
    auto* row = new QHBoxLayout;
    ListBox = new QListWidget(Panel1);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->addItems(SortOptionEntries(option));
    // Move does nothing without a current row, so one is chosen from the start.
    ListBox->setCurrentRow(0);
    row->addWidget(ListBox, 1);
    auto* buttons = new QVBoxLayout;
    sbUp = new QPushButton(QStringLiteral("Move Upwards"), Panel1);
    sbUp->setObjectName(QStringLiteral("sbUp"));
    sbDown = new QPushButton(QStringLiteral("Move Downwards"), Panel1);
    sbDown->setObjectName(QStringLiteral("sbDown"));
    buttons->addWidget(sbUp);
    buttons->addWidget(sbDown);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row);
    QObject::connect(sbUp, &QPushButton::clicked, this, [this] { Move(-1); });
    QObject::connect(sbDown, &QPushButton::clicked, this, [this] { Move(1); });
}

void TFormSortAttributes::Move(int delta)
{
    const int from = ListBox->currentRow();
    const int to = from + delta;
    if (from < 0 || to < 0 || to >= ListBox->count())
        return;
    // takeItem hands the item over without deleting it and insertItem gives it back to the list.
    // The target index needs no correction: moving row 0 of A, B, C to 1 leaves B, C and then
    // gives B, A, C.
    QListWidgetItem* item = ListBox->takeItem(from);
    ListBox->insertItem(to, item);
    // The selection follows the moved entry, so repeated clicks keep moving the same one.
    ListBox->setCurrentRow(to);
}

QString TFormSortAttributes::Option() const
{
    QStringList entries;
    for (int i = 0; i < ListBox->count(); ++i)
        entries << ListBox->item(i)->text();
    return SortOptionFromEntries(entries);
}

bool ShowSortAttributes(TBRNDataDictionary* dictionary, TBRNUndoList* undo, QString& option)
{
    if (!dictionary)
        return false;
    TFormSortAttributes form(AppMainForm(), option);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Stored before sorting, so the caller's string and the sort use the same new order.
    option = form.Option();
    SortAllAttributes(*dictionary, undo, option);
    return true;
}
