/*
 * Lets the user tick names from a label list and returns the ticked ones. LoadNames rebuilds the
 * rows from m_labels, and their check states are the only record of the choice until CheckedNames
 * reads them. ShowSelectLabels writes to the caller's names only after OK. Managing labels from
 * here works directly on the caller's label list, and Cancel in this form does nothing to revert
 * that.
 */
#include "editors/frmSelectLabels.h"

#include "editors/core/LabelEdits.h"
#include "editors/frmManageLabels.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectLabels::TFormSelectLabels(TBRNNamedObjectsList& labels, QWidget* owner)
    : TFormSTD(owner), m_labels(labels)
{
    setObjectName(QStringLiteral("frmSelectLabels"));
    setWindowTitle(QStringLiteral("Select labels"));
    bHelp->hide();
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    lInfo = new QLabel(Panel1);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    lInfo->hide();
    layout->addWidget(lInfo);
    lbLabels = new QListWidget(Panel1);
    lbLabels->setObjectName(QStringLiteral("lbLabels"));
    layout->addWidget(lbLabels, 1);
    auto* row = new QHBoxLayout;
    bNewLabel = new QPushButton(QStringLiteral("New label..."), Panel1);
    bNewLabel->setObjectName(QStringLiteral("bNewLabel"));
    // Keeps Enter from pressing this button, since a QPushButton in a dialog is auto-default
    // otherwise.
    bNewLabel->setAutoDefault(false);
    row->addWidget(bNewLabel);
    row->addStretch(1);
    layout->addLayout(row);
    connect(bNewLabel, &QPushButton::clicked, this, [this] { NewLabelClick(); });
    resize(340, 360);
}

void TFormSelectLabels::SetInfo(const QString& info)
{
    lInfo->setText(info);
    lInfo->setVisible(!info.isEmpty());
}

void TFormSelectLabels::LoadNames(const QStringList& checked)
{
    lbLabels->clear();
    for (const QString& name : LabelNames(m_labels)) {
        // Passing the list as parent appends the item, so no addItem call follows.
        auto* item = new QListWidgetItem(name, lbLabels);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TFormSelectLabels::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < lbLabels->count(); ++i)
        if (lbLabels->item(i)->checkState() == Qt::Checked)
            names << lbLabels->item(i)->text();
    return names;
}

void TFormSelectLabels::NewLabelClick()
{
    // The ticks are read first because LoadNames clears the list. They pass through KeptLabelNames
    // only after the labels were managed, so they are compared with the list as it is then.
    const QStringList kept = CheckedNames();
    ShowManageLabels(m_labels);
    LoadNames(KeptLabelNames(m_labels, kept));
}

bool ShowSelectLabels(TBRNNamedObjectsList& labels, QStringList& names, const QString& info)
{
    TFormSelectLabels form(labels, AppMainForm());
    form.SetInfo(info);
    form.LoadNames(names);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    names = form.CheckedNames();
    return true;
}
