/*
 * Lets the user pick a data type to look for and one to put in its place, then changes the
 * attributes and domains ticked among the hits. ReplaceDataTypesCommand drives the flow: the form
 * yields the criteria, hits are collected with them, a results window takes the ticks, and the
 * replacement runs on that same list. UpdateState has to follow a change of type or box, because
 * Criteria looks at which boxes are enabled and not only at which are ticked.
 */
#include "editors/frmReplaceDatatype.h"

#include "editors/frmSearchAndReplace.h"
#include "foundation/BRNException.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a reference to the dictionary, which therefore has to outlive the form: UpdateState asks
// it again for the capabilities of the chosen types.
TFormReplaceDataType::TFormReplaceDataType(QWidget* owner, const TBRNDataDictionary& dictionary)
    : TFormSTD(owner), m_dictionary(dictionary)
{
    setObjectName(QStringLiteral("FormReplaceDataType"));
    setWindowTitle(QStringLiteral("Search & replace data types"));
    SetSizeable(false);
    bHelp->hide();
    bOK->setText(QStringLiteral("Search and replace data types..."));
    bOK->setMinimumWidth(200);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(8, 8, 8, 8);
    const QStringList choices = DataTypeChoices(dictionary);
    // Builds one half of the form and is called once for each side. The controls come in as
    // references to the member pointers, so the same code fills the search members first and the
    // replace members next.
    auto group = [&](const QString& caption, const QString& name, QComboBox*& combo, QLineEdit*& length,
                     QCheckBox*& lengthBox, const QString& lengthCaption, QLineEdit*& precision,
                     QCheckBox*& precisionBox, const QString& precisionCaption) {
        auto* box = new QGroupBox(caption, Panel1);
        box->setObjectName(name);
        auto* grid = new QGridLayout(box);
        combo = new QComboBox(box);
        combo->addItems(choices);
        grid->addWidget(new QLabel(QStringLiteral("Data type:"), box), 0, 0);
        grid->addWidget(combo, 0, 1, 1, 2);
        length = new QLineEdit(box);
        // Four characters and the range 0 to 9999 keep the number readable for toInt in Criteria.
        // The field can still be left empty, which reads as 0.
        length->setMaxLength(4);
        length->setValidator(new QIntValidator(0, 9999, length));
        lengthBox = new QCheckBox(lengthCaption, box);
        grid->addWidget(new QLabel(QStringLiteral("Length:"), box), 1, 0);
        grid->addWidget(length, 1, 1);
        grid->addWidget(lengthBox, 1, 2);
        precision = new QLineEdit(box);
        precision->setMaxLength(4);
        precision->setValidator(new QIntValidator(0, 9999, precision));
        precisionBox = new QCheckBox(precisionCaption, box);
        grid->addWidget(new QLabel(QStringLiteral("Precision:"), box), 2, 0);
        grid->addWidget(precision, 2, 1);
        grid->addWidget(precisionBox, 2, 2);
        grid->setColumnStretch(1, 1);
        layout->addWidget(box);
    };
    group(QStringLiteral("Search for data type: "), QStringLiteral("gbSearch"), cbSearchDataType, eSearchLength,
          chIgnoreLength, QStringLiteral("Ignore length"), eSearchPrecision, chIgnorePrecision,
          QStringLiteral("Ignore precision"));
    group(QStringLiteral("Replace by data type: "), QStringLiteral("gbReplace"), cbReplaceDataType, eReplaceLength,
          chPreserveLength, QStringLiteral("Preserve length"), eReplacePrecision, chPreservePrecision,
          QStringLiteral("Preserve precision"));
    cbSearchDataType->setObjectName(QStringLiteral("cbSearchDataType"));
    eSearchLength->setObjectName(QStringLiteral("eSearchLength"));
    chIgnoreLength->setObjectName(QStringLiteral("chIgnoreLength"));
    eSearchPrecision->setObjectName(QStringLiteral("eSearchPrecision"));
    chIgnorePrecision->setObjectName(QStringLiteral("chIgnorePrecision"));
    cbReplaceDataType->setObjectName(QStringLiteral("cbReplaceDataType"));
    eReplaceLength->setObjectName(QStringLiteral("eReplaceLength"));
    chPreserveLength->setObjectName(QStringLiteral("chPreserveLength"));
    eReplacePrecision->setObjectName(QStringLiteral("eReplacePrecision"));
    chPreservePrecision->setObjectName(QStringLiteral("chPreservePrecision"));
    auto* extra = new QGroupBox(QStringLiteral("Additional options: "), Panel1);
    auto* extraLayout = new QVBoxLayout(extra);
    chReplaceInDomains = new QCheckBox(QStringLiteral("Search and replace data type in domains also"), extra);
    chReplaceInDomains->setObjectName(QStringLiteral("chReplaceInDomains"));
    extraLayout->addWidget(chReplaceInDomains);
    layout->addWidget(extra);
    layout->addStretch(1);

    // The start values come from a default-constructed criteria object, so they are not repeated
    // here.
    const TDataTypeCriteria defaults;
    chIgnoreLength->setChecked(defaults.IgnoreLength);
    chIgnorePrecision->setChecked(defaults.IgnorePrecision);
    chPreserveLength->setChecked(defaults.PreserveLength);
    chPreservePrecision->setChecked(defaults.PreservePrecision);
    chReplaceInDomains->setChecked(defaults.SearchDomains);
    for (QLineEdit* e : {eSearchLength, eSearchPrecision, eReplaceLength, eReplacePrecision})
        e->setText(QStringLiteral("0"));
    // Connected only now, when both halves exist: filling a combo already changes its index, and
    // UpdateState touches the controls of both sides.
    for (QComboBox* c : {cbSearchDataType, cbReplaceDataType})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateState(); });
    // The clicked signal fires for the user and not for setChecked, so a box that UpdateState
    // unticks does not call it again.
    for (QCheckBox* c : {chIgnoreLength, chIgnorePrecision, chPreserveLength, chPreservePrecision})
        connect(c, &QCheckBox::clicked, this, [this] { UpdateState(); });
    UpdateState();
    resize(460, sizeHint().height());
    ArrangeButtons();
}

void TFormReplaceDataType::UpdateState()
{
    auto side = [this](const QString& choice, QLineEdit* length, QCheckBox* lengthBox, QLineEdit* precision,
                       QCheckBox* precisionBox) {
        // A choice that starts with '@' is handled as a domain, and the capabilities then have no
        // effect.
        const unsigned caps = DataTypeChoiceCapabilities(m_dictionary, choice);
        const bool domain = choice.startsWith(QLatin1Char('@'));
        auto one = [domain](bool capable, QLineEdit* edit, QCheckBox* box) {
            if (domain) {
                // The tick is removed and not just greyed out, so it does not come back when a
                // plain type is chosen afterwards.
                box->setChecked(false);
                box->setEnabled(false);
                edit->setReadOnly(true);
                return;
            }
            // Outside domains a tick survives while its box is disabled. A type without a length
            // then shows a disabled, ticked box and a read-only field; a type with a length
            // enables the box again, and the field stays read-only until the tick is cleared.
            box->setEnabled(capable);
            edit->setReadOnly(!capable || box->isChecked());
        };
        one(caps & dtcLength, length, lengthBox);
        one(caps & dtcPrecision, precision, precisionBox);
    };
    side(cbSearchDataType->currentText(), eSearchLength, chIgnoreLength, eSearchPrecision, chIgnorePrecision);
    side(cbReplaceDataType->currentText(), eReplaceLength, chPreserveLength, eReplacePrecision, chPreservePrecision);
}

TDataTypeCriteria TFormReplaceDataType::Criteria() const
{
    TDataTypeCriteria c;
    c.SearchType = cbSearchDataType->currentText();
    // Read-only fields are read too, so a number typed for an earlier choice is still passed on.
    c.SearchLength = eSearchLength->text().toInt();
    c.SearchPrecision = eSearchPrecision->text().toInt();
    // A disabled box counts as unticked, since UpdateState can leave a tick in it: ticked but
    // disabled gives false.
    c.IgnoreLength = chIgnoreLength->isEnabled() && chIgnoreLength->isChecked();
    c.IgnorePrecision = chIgnorePrecision->isEnabled() && chIgnorePrecision->isChecked();
    c.ReplaceType = cbReplaceDataType->currentText();
    c.ReplaceLength = eReplaceLength->text().toInt();
    c.ReplacePrecision = eReplacePrecision->text().toInt();
    c.PreserveLength = chPreserveLength->isEnabled() && chPreserveLength->isChecked();
    c.PreservePrecision = chPreservePrecision->isEnabled() && chPreservePrecision->isChecked();
    c.SearchDomains = chReplaceInDomains->isChecked();
    return c;
}

// False stands for a cancel in either dialog and also for a run that changed nothing. After a
// cancel, skipped still holds what the caller put there.
bool ReplaceDataTypesCommand(TBRNDataDictionary& dictionary,
                             const std::function<void(TBRNNamedObject*)>& beforeChange, QStringList& skipped)
{
    TDataTypeCriteria criteria;
    {
        // The form has its own block, so it is gone before the results window opens; the criteria
        // are copied out first.
        TFormReplaceDataType form(AppMainForm(), dictionary);
        if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
            return false;
        criteria = form.Criteria();
    }
    TSearchHits hits = CollectDataTypeHits(dictionary, criteria);
    if (hits.empty())
        throw EBRNException(QStringLiteral("No matching data types found."));
    // The window works on hits directly and records the user's ticks in their Selected flags.
    TFormSearchResults results(AppMainForm(), hits, QStringLiteral("Search results"),
                               QStringLiteral("Below you find the list of objects that use the data type you "
                                              "specified. Please select the attributes and/or domains for which you "
                                              "want to replace the data type."),
                               false);
    if (RunModal(results, QDialog::Rejected) != QDialog::Accepted)
        return false;
    // Gets the whole list, unticked hits included, so the choice travels in the Selected flags
    // alone.
    const TDataTypeReplaceOutcome outcome = ReplaceDataTypes(hits, dictionary, criteria, beforeChange);
    skipped = outcome.Skipped;
    // With Changed at 0 the result is false even when skipped has entries, so a caller that
    // reports refusals has to look at skipped in that case too.
    return outcome.Changed > 0;
}
