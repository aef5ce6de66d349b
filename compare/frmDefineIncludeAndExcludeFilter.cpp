/*
 * Asks for an include and an exclude filter and remembers what was entered. The form fills two
 * editable combo boxes from the histories, ApplyOK refuses to go on when both are blank, and
 * ShowDefineFilter passes the texts to the histories once the dialog was accepted. The chosen
 * filters have no result of their own: they go back to the caller through the two lists.
 */
#include "compare/frmDefineIncludeAndExcludeFilter.h"

#include "compare/IncludeExcludeFilter.h"
#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/brennholtctrls.h"

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

TFormDefineIncludeAndExcludeFilter::TFormDefineIncludeAndExcludeFilter(QWidget* owner,
                                                                       const QStringList& includeHistory,
                                                                       const QStringList& excludeHistory)
    : TFormSTDDialog(owner)
{
    setObjectName(QStringLiteral("FormDefineIncludeAndExcludeFilter"));
    setWindowTitle(QStringLiteral("Define filter"));
    setFixedSize(440, 250);

    lInfo = new QLabel(pMain);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    lInfo->setText(QStringLiteral(
        "You are about to make a selection of objects using a filter. Please define an include and an exclude "
        "filter here below. Multiple filters are allowed. Use a \";\" to separate different filters. Examples: "
        "schema1.*;schema2.*;Address*"));
    lInfo->setGeometry(12, 10, 408, 64);

    auto makeCombo = [this](const char* name, const char* caption, const QStringList& items, int top) {
        auto* combo = new TBRNLabeledComboBox(pMain);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setEditable(true);
        // By default Qt adds the typed text to the list when Enter is pressed. The histories are
        // to change on OK alone, in ShowDefineFilter.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(items);
        // A filter is kept as typed: completion must not put the case of an
        // older entry over it.
        if (QCompleter* completer = combo->completer())
            completer->setCaseSensitivity(Qt::CaseSensitive);
        combo->SetLabelPosition(lpAbove);
        combo->SetCaption(QString::fromLatin1(caption));
        combo->SetBounds(12, top, 408, 23);
        // Each combo whose list has entries starts with its first one.
        combo->setEditText(items.isEmpty() ? QString() : items.constFirst());
        return combo;
    };
    cbIncludeFilter = makeCombo("cbIncludeFilter", "Include filter:", includeHistory, 100);
    cbExcludeFilter = makeCombo("cbExcludeFilter", "Exclude filter:", excludeHistory, 150);
}

void TFormDefineIncludeAndExcludeFilter::ApplyOK()
{
    // Blanks alone count as no filter, so two spaces in both boxes raise the error, while one
    // filled box is enough.
    if (cbIncludeFilter->currentText().trimmed().isEmpty() && cbExcludeFilter->currentText().trimmed().isEmpty())
        throw EBRNException(QStringLiteral("No filter defined."));
}

void TFormDefineIncludeAndExcludeFilter::AfterShow()
{
    if (cbIncludeFilter->isEnabled() && cbIncludeFilter->isVisible())
        cbIncludeFilter->setFocus();
}

bool ShowDefineFilter(QStringList& includeHistory, QStringList& excludeHistory)
{
    TFormDefineIncludeAndExcludeFilter form(AppMainForm(), includeHistory, excludeHistory);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // The texts are read while the form still exists and are passed as typed. One of them may be
    // blank, because ApplyOK asks for just one filter.
    AddToFilterHistory(includeHistory, form.cbIncludeFilter->currentText());
    AddToFilterHistory(excludeHistory, form.cbExcludeFilter->currentText());
    return true;
}
