/*
 * Edits the data type conversion rules between one source and one destination database.
 * EditConversionRules asks for the pair first, then opens the editor on the rules loaded from the
 * destination's ".dcr" file. Row i of the grid stands for Edit.Rules[i], and m_current is the
 * index of the rule shown in the panel on the right, or -1 for none. Each change in the panel goes
 * into the rule in memory at once, while the file is written only by ApplyOK after validation.
 * m_loading marks the times when code, not the user, changes the widgets.
 */
#include "editors/frmDCREdit.h"

#include "editors/core/DataTypesCore.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/zTarvikGlobals.h"
#include "model/DefinitionFiles.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QComboBox>
#include <tuple>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Fills both combo boxes with the same target names and preselects the pair used last time.
TFormDCRSelectTypes::TFormDCRSelectTypes(QWidget* owner) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormDCRSelectTypes"));
    setWindowTitle(QStringLiteral("Select database types"));
    resize(420, 160);
    auto* form = new QFormLayout(Panel1);
    QStringList names;
    TargetDatabases().GetNames(names);
    cbSource = new QComboBox(Panel1);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    cbSource->addItems(names);
    cbDestination = new QComboBox(Panel1);
    cbDestination->setObjectName(QStringLiteral("cbDestination"));
    cbDestination->addItems(names);
    form->addRow(QStringLiteral("Source database type:"), cbSource);
    form->addRow(QStringLiteral("Destination database type:"), cbDestination);
    // The last pair chosen.
    const QString key = AppRegistryKey + QStringLiteral("\\EditDataTypeConversionRules");
    // The registry holds ids while the combo boxes show names, so each id is translated before the
    // search. If reading throws, the id in the tuple is used, "oracle10" for the source and
    // "oracle11" for the destination. A name that is not in the list gives index -1 and an empty
    // combo box, which ApplyOK refuses.
    for (auto [combo, value, id] : {std::tuple{cbSource, "SourceDBID", "oracle10"},
                                    std::tuple{cbDestination, "DestinationDBID", "oracle11"}}) {
        QString remembered;
        try {
            remembered = ReadRegString(key, QLatin1String(value), QLatin1String(id));
        } catch (const std::exception&) {
            remembered = QLatin1String(id);
        }
        combo->setCurrentIndex(combo->findText(TargetDatabases().GetNameById(remembered)));
    }
}

// Both choices are checked before either is written, so a refused dialog leaves the remembered
// pair as it was. Ids are stored, so the choice survives a change of a target's display name.
void TFormDCRSelectTypes::ApplyOK()
{
    if (cbSource->currentText().isEmpty())
        throw EBRNException(QStringLiteral("Source database type not filled in."));
    if (cbDestination->currentText().isEmpty())
        throw EBRNException(QStringLiteral("Destination database type not filled in."));
    const QString key = AppRegistryKey + QStringLiteral("\\EditDataTypeConversionRules");
    WriteRegString(key, QStringLiteral("SourceDBID"), TargetDatabases().GetIdByName(cbSource->currentText()));
    WriteRegString(key, QStringLiteral("DestinationDBID"), TargetDatabases().GetIdByName(cbDestination->currentText()));
}

// Loads both type lists and the rules before building the widgets, because the combo boxes are
// filled from those lists. The signals are connected after the combo boxes are filled, and the
// first rule, if there is one, is shown last.
TFormDCREdit::TFormDCREdit(QWidget* owner, const QString& sourceId, const QString& destinationId,
                           const QString& sourceName, const QString& destinationName)
    : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormDCREdit"));
    setWindowTitle(QStringLiteral("Edit data type conversion rules"));
    resize(940, 460);
    m_sourceTypes.LoadFromFile(DataTypesFilePath(sourceId));
    m_destinationTypes.LoadFromFile(DataTypesFilePath(destinationId));
    const QString found = FindTargetFile(destinationId, QStringLiteral(".dcr"));
    // The destination may have no ".dcr" file yet. The path then points to where it would be in
    // the definitions folder, and ApplyOK saves to this same path.
    m_fileName = found.isEmpty() ? QDir(GetDefinitionsFolder()).filePath(destinationId + QStringLiteral(".dcr")) : found;
    Edit.Load(m_fileName, sourceId, destinationId);

    auto* layout = new QHBoxLayout(Panel1);
    auto* left = new QVBoxLayout;
    auto* pair = new QLabel(QStringLiteral("%1  \u2192  %2").arg(sourceName, destinationName), Panel1);
    pair->setObjectName(QStringLiteral("lPair"));
    left->addWidget(pair);
    grid = new QTreeWidget(Panel1);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setRootIsDecorated(false);
    grid->setHeaderLabels({sourceName + QStringLiteral(" data type"), destinationName + QStringLiteral(" data type")});
    grid->setColumnWidth(0, 200);
    grid->setColumnWidth(1, 200);
    left->addWidget(grid, 1);
    auto* rowButtons = new QHBoxLayout;
    bAddRule = new QPushButton(QStringLiteral("+"), Panel1);
    bAddRule->setObjectName(QStringLiteral("bAddRule"));
    bAddRule->setToolTip(QStringLiteral("Add rule"));
    bDeleteRule = new QPushButton(QStringLiteral("-"), Panel1);
    bDeleteRule->setObjectName(QStringLiteral("bDeleteRule"));
    bDeleteRule->setToolTip(QStringLiteral("Delete rule"));
    rowButtons->addWidget(bAddRule);
    rowButtons->addWidget(bDeleteRule);
    rowButtons->addStretch(1);
    left->addLayout(rowButtons);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    lNoRule = new QLabel(QStringLiteral("No conversion rule selected."), Panel1);
    lNoRule->setObjectName(QStringLiteral("lNoRule"));
    right->addWidget(lNoRule);
    pProperties = new QWidget(Panel1);
    pProperties->setObjectName(QStringLiteral("pProperties"));
    auto* form = new QFormLayout(pProperties);
    QStringList sourceNames;
    m_sourceTypes.GetListNames(sourceNames);
    sourceNames.sort();
    QStringList destinationNames;
    m_destinationTypes.GetListNames(destinationNames);
    destinationNames.sort();
    cbSourceDataType = new QComboBox(pProperties);
    cbSourceDataType->addItems(sourceNames);
    eRangeFrom = new QLineEdit(pProperties);
    eRangeTo = new QLineEdit(pProperties);
    cbDestinationDataType = new QComboBox(pProperties);
    cbDestinationDataType->addItems(destinationNames);
    eLengthConversion = new QLineEdit(pProperties);
    ePrecisionConversion = new QLineEdit(pProperties);
    form->addRow(sourceName + QStringLiteral(" data type"), cbSourceDataType);
    form->addRow(QStringLiteral("Length range from"), eRangeFrom);
    form->addRow(QStringLiteral("Length range to"), eRangeTo);
    form->addRow(destinationName + QStringLiteral(" data type"), cbDestinationDataType);
    form->addRow(QStringLiteral("Length conversion"), eLengthConversion);
    form->addRow(QStringLiteral("Precision conversion"), ePrecisionConversion);
    right->addWidget(pProperties);
    right->addStretch(1);
    layout->addLayout(right, 2);

    connect(bAddRule, &QPushButton::clicked, this, [this] { AddRule(); });
    connect(bDeleteRule, &QPushButton::clicked, this, [this] { DeleteRule(); });
    // clear() and setCurrentItem also emit this signal, so the flag keeps refreshRows and
    // FocusRule from being entered again through it. Without a current item the index is -1, which
    // empties the panel.
    connect(grid, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            FocusRule(grid->indexOfTopLevelItem(grid->currentItem()));
    });
    for (QComboBox* c : {cbSourceDataType, cbDestinationDataType})
        connect(c, &QComboBox::currentTextChanged, this, [this] { storeRule(); });
    // textEdited fires only when the user types, whereas currentTextChanged of the combo boxes
    // above also fires when code sets them. That is why storeRule has to check m_loading.
    for (QLineEdit* e : {eRangeFrom, eRangeTo, eLengthConversion, ePrecisionConversion})
        connect(e, &QLineEdit::textEdited, this, [this] { storeRule(); });
    refreshRows();
    FocusRule(Edit.Rules.empty() ? -1 : 0);
}

// Rebuilds the grid in the order of Edit.Rules, which keeps row and rule indexes equal. The
// current row is lost on the way, so AddRule and DeleteRule call FocusRule afterwards.
void TFormDCREdit::refreshRows()
{
    m_loading = true;
    grid->clear();
    for (const auto& rule : Edit.Rules)
        grid->addTopLevelItem(new QTreeWidgetItem(
            QStringList{rule->GetPropertyValue(QStringLiteral("Source")), rule->GetPropertyValue(QStringLiteral("Destination"))}));
    m_loading = false;
}

void TFormDCREdit::FocusRule(int index)
{
    // An index outside the list becomes -1, so callers may pass the result of a calculation
    // unchecked.
    m_current = index >= 0 && size_t(index) < Edit.Rules.size() ? index : -1;
    m_loading = true;
    grid->setCurrentItem(m_current >= 0 ? grid->topLevelItem(m_current) : nullptr);
    // The flag is a plain bool, not a counter. It is cleared before showRule sets it again for
    // itself; a nested use would end the protection too early.
    m_loading = false;
    showRule();
}

void TFormDCREdit::showRule()
{
    const bool has = m_current >= 0;
    pProperties->setVisible(has);
    lNoRule->setVisible(!has);
    if (!has)
        return;
    // Without the flag, setting the source combo box would call storeRule while the other fields
    // still hold the previous rule, and those old values would overwrite the rule being shown.
    m_loading = true;
    const TDCRLine& r = *Edit.Rules[size_t(m_current)];
    cbSourceDataType->setCurrentIndex(cbSourceDataType->findText(r.SourceDataType));
    eRangeFrom->setText(r.SourceLengthRangeFrom);
    eRangeTo->setText(r.SourceLengthRangeTo);
    cbDestinationDataType->setCurrentIndex(cbDestinationDataType->findText(r.DestinationDataType));
    eLengthConversion->setText(r.DestinationLengthConversion);
    ePrecisionConversion->setText(r.DestinationPrecisionConversion);
    // A length range can be typed only for source types with the dtcLength capability. For other
    // types the fields are read-only but still show what the rule holds.
    const bool ranged = m_sourceTypes.GetCapabilities(r.SourceDataType) & dtcLength;
    eRangeFrom->setReadOnly(!ranged);
    eRangeTo->setReadOnly(!ranged);
    m_loading = false;
}

// Copies all six fields into the current rule, whichever of them changed, then updates the two
// texts of its grid row.
void TFormDCREdit::storeRule()
{
    if (m_loading || m_current < 0)
        return;
    TDCRLine& r = *Edit.Rules[size_t(m_current)];
    r.SourceDataType = cbSourceDataType->currentText();
    r.SourceLengthRangeFrom = eRangeFrom->text();
    r.SourceLengthRangeTo = eRangeTo->text();
    r.DestinationDataType = cbDestinationDataType->currentText();
    r.DestinationLengthConversion = eLengthConversion->text();
    r.DestinationPrecisionConversion = ePrecisionConversion->text();
    if (QTreeWidgetItem* row = grid->topLevelItem(m_current)) {
        row->setText(0, r.GetPropertyValue(QStringLiteral("Source")));
        row->setText(1, r.GetPropertyValue(QStringLiteral("Destination")));
    }
    // The source type may be what has just changed, so the range fields are locked or released
    // again.
    const bool ranged = m_sourceTypes.GetCapabilities(r.SourceDataType) & dtcLength;
    eRangeFrom->setReadOnly(!ranged);
    eRangeTo->setReadOnly(!ranged);
}

void TFormDCREdit::AddRule()
{
    QStringList names;
    m_sourceTypes.GetListNames(names);
    // A new rule starts with the first source type in the order of the type list, not of the
    // sorted combo box, or with an empty type if the list has none.
    const int index = Edit.AddRule(names.isEmpty() ? QString() : names.front());
    refreshRows();
    FocusRule(index);
}

void TFormDCREdit::DeleteRule()
{
    if (m_current < 0)
        return;
    const int at = m_current;
    Edit.DeleteRule(at);
    refreshRows();
    // Stays at the same position, where the next rule has moved up, or falls back to the new last
    // one. Deleting index 2 of three rules gives min(2, 1) = 1; deleting the only rule gives
    // min(0, -1) = -1, and the "no rule" label appears.
    FocusRule(std::min(at, int(Edit.Rules.size()) - 1));
}

// Saves only after Validate has passed. On a failure the rule at FailedIndex is brought up for
// correction and the exception passed on. The rows are rebuilt either way, so the grid matches the
// rules as Validate leaves them.
void TFormDCREdit::ApplyOK()
{
    try {
        Edit.Validate();
    } catch (...) {
        refreshRows();
        FocusRule(Edit.FailedIndex);
        throw;
    }
    refreshRows();
    Edit.Save(m_fileName);
}

bool EditConversionRules()
{
    QString sourceName;
    QString destinationName;
    {
        TFormDCRSelectTypes select(AppMainForm());
        if (RunModal(select, QDialog::Rejected) != QDialog::Accepted)
            return false;
        sourceName = select.cbSource->currentText();
        destinationName = select.cbDestination->currentText();
    }
    TFormDCREdit form(AppMainForm(), TargetDatabases().GetIdByName(sourceName),
                      TargetDatabases().GetIdByName(destinationName), sourceName, destinationName);
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
