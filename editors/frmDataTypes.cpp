/*
 * Edits the list of data types of one target database. ManageDataTypes opens the list dialog,
 * which loads the types into m_list and works on them in memory. Add and Edit go through
 * EditDataTypeDefinition, whose dialog checks a single definition against that list before handing
 * it back. Grid rows, list entries and the combo box for the default type are tied together by the
 * list name, so a rename has to reach all three. ApplyOK settles which type is the default and
 * then saves the list.
 */
#include "editors/frmDataTypes.h"

#include "editors/core/DataTypesCore.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/TargetDatabases.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Fills the fields from the given definition, connects the signals, and then brings the auto
// numbering fields and the preview into a consistent state.
TFormDataType::TFormDataType(QWidget* owner, const TDefRec& def, const TSLDatatypes& list)
    : TFormSTD(owner), m_def(def), m_list(list)
{
    setObjectName(QStringLiteral("FormDataType"));
    setWindowTitle(QStringLiteral("Edit Data Type : ") + def.ListName);
    resize(520, 520);
    auto* layout = new QVBoxLayout(Panel1);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Each call appends a row to the form, so the order of the calls is the order on screen. The
    // example appears as a placeholder, visible only while the field is empty.
    auto edit = [&](const char* name, const char* caption, const QString& value, const char* example = nullptr) {
        auto* e = new QLineEdit(value, Panel1);
        e->setObjectName(QLatin1String(name));
        if (example)
            e->setPlaceholderText(QLatin1String(example));
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    auto number = [&](const char* name, const char* caption, int value) {
        QLineEdit* e = edit(name, caption, QString::number(value));
        // Both limits fit into a 32-bit int, so the toInt calls in Definition cannot overflow on
        // accepted input.
        e->setValidator(new QIntValidator(-99999999, 999999999, e));
        return e;
    };
    eListName = edit("eListName", "List name:", def.ListName);
    cbTypeGroup = new QComboBox(Panel1);
    cbTypeGroup->setObjectName(QStringLiteral("cbTypeGroup"));
    cbTypeGroup->addItems(TSLDatatypes::TypeGroupNames());
    // A group that is not among the known names leaves the combo box empty, and Definition then
    // returns an empty group.
    cbTypeGroup->setCurrentIndex(cbTypeGroup->findText(def.TypeGroup));
    form->addRow(QStringLiteral("Type group:"), cbTypeGroup);
    eDefaultLength = number("eDefaultLength", "Default length:", def.DefLength);
    eDefaultPrecision = number("eDefaultPrecision", "Default precision:", def.DefPrecision);
    eMaxLength = number("eMaxLength", "Max. length:", def.MaxLength);
    chEnableAutonumbering = new QCheckBox(QStringLiteral("Enable auto numbering"), Panel1);
    chEnableAutonumbering->setObjectName(QStringLiteral("chEnableAutonumbering"));
    chEnableAutonumbering->setChecked(def.EnableAutoNumber);
    form->addRow(QString(), chEnableAutonumbering);
    chIsAutoNumber = new QCheckBox(QStringLiteral("Is auto number data type"), Panel1);
    chIsAutoNumber->setObjectName(QStringLiteral("chIsAutoNumber"));
    chIsAutoNumber->setChecked(def.IsAutoNumber);
    form->addRow(QString(), chIsAutoNumber);
    eFKName = edit("eFKName", "Data type for FK column:", def.FKPhysName);
    eBaseTemplate = edit("eBaseTemplate", "Base template:", def.PhysName, "For example: VARCHAR(%L)");
    eAddProps = edit("eAddProps", "Additional properties template:", def.PhysExtra, "For example: [ %UNSIGNED]");
    eAutoNumberProps = edit("eAutoNumberProps", "Autonumber properties template:", def.PhysAutoNumber,
                            "For example: [IDENTITY(%S,%I)");
    ePreview = edit("ePreview", "Preview:", QString());
    ePreview->setReadOnly(true);
    auto* conversion = new QGroupBox(QStringLiteral("Conversion/portability: "), Panel1);
    auto* conversionLayout = new QFormLayout(conversion);
    eDefinitionID = new QLineEdit(QString::number(def.DefinitionID), conversion);
    eDefinitionID->setObjectName(QStringLiteral("eDefinitionID"));
    eDefinitionID->setValidator(new QIntValidator(0, 999999999, eDefinitionID));
    conversionLayout->addRow(QStringLiteral("Definition ID:"), eDefinitionID);
    layout->addWidget(conversion);
    auto* synonyms = new QGroupBox(QStringLiteral("Synonyms (separate synonyms with , ): "), Panel1);
    auto* synonymsLayout = new QVBoxLayout(synonyms);
    eSynonyms = new QLineEdit(def.Synonyms, synonyms);
    eSynonyms->setObjectName(QStringLiteral("eSynonyms"));
    synonymsLayout->addWidget(eSynonyms);
    layout->addWidget(synonyms);
    layout->addStretch(1);
    // clicked fires only for the user's own clicks, so the setChecked call inside
    // UpdateAutoNumbering does not start it again.
    connect(chEnableAutonumbering, &QCheckBox::clicked, this, [this] { UpdateAutoNumbering(); });
    connect(chIsAutoNumber, &QCheckBox::clicked, this, [this] { UpdateAutoNumbering(); });
    // textChanged also fires when code changes the text, so the preview follows when
    // UpdateAutoNumbering clears the auto number template.
    for (QLineEdit* e : {eBaseTemplate, eAddProps, eAutoNumberProps})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    // Needs all the fields above to exist. It also applies to a definition just opened: with auto
    // numbering off, its auto number template is cleared at once.
    UpdateAutoNumbering();
    UpdatePreview();
    eListName->setFocus();
}

// Releases the fields first, then locks what the two check boxes rule out. Enabling auto numbering
// unticks and disables "Is auto number", so the second test then clears and locks the FK type as
// well. With only "Is auto number" ticked, the FK type is editable and the auto number template is
// empty and locked. With neither ticked, both are empty and locked. Cleared text does not come
// back when a box is ticked again.
void TFormDataType::UpdateAutoNumbering()
{
    eFKName->setReadOnly(false);
    chIsAutoNumber->setEnabled(true);
    if (chEnableAutonumbering->isChecked()) {
        chIsAutoNumber->setEnabled(false);
        chIsAutoNumber->setChecked(false);
        eAutoNumberProps->setReadOnly(false);
    } else {
        eAutoNumberProps->clear();
        eAutoNumberProps->setReadOnly(true);
    }
    if (!chIsAutoNumber->isChecked()) {
        eFKName->clear();
        eFKName->setReadOnly(true);
    }
}

void TFormDataType::UpdatePreview() { ePreview->setText(DataTypePreview(Definition())); }

// Starts from the original definition so that values without a field in the dialog, such as
// IsDefault, survive an edit. A number field left empty is read as 0, because toInt returns 0 for
// text that is not a number.
TDefRec TFormDataType::Definition() const
{
    TDefRec d = m_def;
    d.ListName = eListName->text();
    d.TypeGroup = cbTypeGroup->currentText();
    d.DefLength = eDefaultLength->text().toInt();
    d.DefPrecision = eDefaultPrecision->text().toInt();
    d.MaxLength = eMaxLength->text().toInt();
    d.EnableAutoNumber = chEnableAutonumbering->isChecked();
    d.IsAutoNumber = chIsAutoNumber->isChecked();
    d.FKPhysName = eFKName->text();
    d.PhysName = eBaseTemplate->text();
    d.PhysExtra = eAddProps->text();
    d.PhysAutoNumber = eAutoNumberProps->text();
    d.DefinitionID = eDefinitionID->text().toInt();
    d.Synonyms = eSynonyms->text();
    return d;
}

// The name the definition had on opening goes along, so that an entry keeping its own name can be
// told from a duplicate.
void TFormDataType::ApplyOK() { ValidateDataTypeDefinition(Definition(), m_def.ListName, m_list); }

// def is both input and result. It is overwritten only after the dialog was accepted, so a
// cancelled edit leaves the caller's definition unchanged.
bool EditDataTypeDefinition(TDefRec& def, const TSLDatatypes& list)
{
    TFormDataType form(AppMainForm(), def, list);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    def = form.Definition();
    return true;
}

TFormDataTypes::TFormDataTypes(QWidget* owner, const QString& dbmsId, const QString& dbmsName) : TFormSTD(owner)
{
    setObjectName(QStringLiteral("FormDataTypes"));
    setWindowTitle(QStringLiteral("Edit data types : ") + dbmsName);
    bOK->setText(QStringLiteral("Save"));
    resize(520, 480);
    m_fileName = DataTypesFilePath(dbmsId);
    m_list.LoadFromFile(m_fileName);
    // The list as it was on loading, taken before any edit can happen; ApplyOK hands it to
    // SaveDataTypes next to the edited list.
    m_loaded = m_list;
    auto* layout = new QVBoxLayout(Panel1);
    grid = new QTreeWidget(Panel1);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setRootIsDecorated(false);
    grid->setHeaderLabels({QStringLiteral("List name"), QStringLiteral("Physical data type"), QStringLiteral("Type group")});
    grid->setColumnWidth(0, 120);
    grid->setColumnWidth(1, 120);
    grid->setColumnWidth(2, 100);
    TDefRec def;
    for (int i = 0; i < m_list.size(); ++i) {
        m_list.GetDefinitionAt(i, def);
        grid->addTopLevelItem(rowOf(def));
    }
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    bAdd = new QPushButton(QStringLiteral("&Add"), Panel1);
    bAdd->setObjectName(QStringLiteral("bAdd"));
    bEdit = new QPushButton(QStringLiteral("&Edit"), Panel1);
    bEdit->setObjectName(QStringLiteral("bEdit"));
    bDelete = new QPushButton(QStringLiteral("&Delete"), Panel1);
    bDelete->setObjectName(QStringLiteral("bDelete"));
    buttons->addWidget(bAdd);
    buttons->addWidget(bEdit);
    buttons->addWidget(bDelete);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* defaults = new QFormLayout;
    cbDefaultDataType = new QComboBox(Panel1);
    cbDefaultDataType->setObjectName(QStringLiteral("cbDefaultDataType"));
    defaults->addRow(QStringLiteral("Default data type:"), cbDefaultDataType);
    layout->addLayout(defaults);
    QString current;
    // Stops at the first entry marked as default. If none is marked, the name stays empty, the
    // combo box shows no selection, and ApplyOK refuses to save until one is chosen.
    for (int i = 0; i < m_list.size() && current.isEmpty(); ++i) {
        m_list.GetDefinitionAt(i, def);
        if (def.IsDefault)
            current = def.ListName;
    }
    fillCombo(current);
    connect(bAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(bEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(grid, &QTreeWidget::itemDoubleClicked, this, [this] { EditClick(); });
    if (grid->topLevelItemCount())
        grid->setCurrentItem(grid->topLevelItem(0));
    cbDefaultDataType->setFocus();
}

// The row is created without a parent and belongs to the caller until it is added to the grid,
// which then owns it.
QTreeWidgetItem* TFormDataTypes::rowOf(const TDefRec& def) const
{
    return new QTreeWidgetItem(QStringList{def.ListName, def.PhysName, def.TypeGroup});
}

// Clearing the combo box loses its selection, so callers read the current text beforehand and pass
// in the name to select again. A name no longer in the list leaves nothing selected. findText
// respects case by default.
void TFormDataTypes::fillCombo(const QString& select)
{
    QStringList names;
    m_list.GetListNames(names);
    cbDefaultDataType->clear();
    cbDefaultDataType->addItems(names);
    cbDefaultDataType->setCurrentIndex(cbDefaultDataType->findText(select));
}

void TFormDataTypes::AddClick()
{
    TDefRec def;
    if (!EditDataTypeDefinition(def, m_list))
        return;
    const QString selected = cbDefaultDataType->currentText();
    // The list stores each definition as formatted text, so the record is converted first. List
    // and grid both append at the end and keep the same order.
    m_list.append(TSLDatatypes::FormatDefinition(def));
    fillCombo(selected);
    QTreeWidgetItem* row = rowOf(def);
    grid->addTopLevelItem(row);
    grid->setCurrentItem(row);
}

void TFormDataTypes::EditClick()
{
    QTreeWidgetItem* row = grid->currentItem();
    if (!row)
        return;
    // The entry is found by the name in the row, not by the row's position. That name must
    // therefore still be the old one here; the row texts are updated only at the end.
    const int index = m_list.IndexOfListName(row->text(0));
    if (index < 0)
        return;
    TDefRec def;
    m_list.GetDefinitionAt(index, def);
    if (!EditDataTypeDefinition(def, m_list))
        return;
    QString selected = cbDefaultDataType->currentText();
    // When the default type itself is renamed, the selection follows it. If "VARCHAR" was selected
    // and becomes "VARCHAR2", the combo box is refilled with "VARCHAR2" selected; otherwise the
    // old name would not be found and the default would be lost.
    if (selected == row->text(0))
        selected = def.ListName;
    m_list[index] = TSLDatatypes::FormatDefinition(def);
    fillCombo(selected);
    row->setText(0, def.ListName);
    row->setText(1, def.PhysName);
    row->setText(2, def.TypeGroup);
}

void TFormDataTypes::DeleteClick()
{
    QTreeWidgetItem* row = grid->currentItem();
    if (!row)
        return;
    const int index = m_list.IndexOfListName(row->text(0));
    if (index >= 0)
        m_list.DeleteDefinition(index);
    // Deleting the default type leaves the combo box empty, so the user must pick another before
    // saving. The row's name and position are read here because the row is deleted next.
    const QString selected = cbDefaultDataType->currentText() == row->text(0) ? QString() : cbDefaultDataType->currentText();
    const int at = grid->indexOfTopLevelItem(row);
    delete row;
    // Selects the row that moved into the gap, or the new last one. After deleting row 2 of three,
    // min(2, 1) selects row 1.
    if (grid->topLevelItemCount())
        grid->setCurrentItem(grid->topLevelItem(std::min(at, grid->topLevelItemCount() - 1)));
    fillCombo(selected);
}

void TFormDataTypes::ApplyOK()
{
    if (cbDefaultDataType->currentIndex() < 0)
        throw EBRNException(QStringLiteral("No default data type available."));
    // The chosen name becomes the only default; a list that already says so
    // is left as it was.
    TDefRec def;
    bool same = true;
    for (int i = 0; i < m_list.size(); ++i) {
        m_list.GetDefinitionAt(i, def);
        // An entry counts against the list in both directions: marked but not chosen, or chosen
        // but not marked. With CHAR marked and VARCHAR chosen, CHAR compares true with false, so
        // same becomes false and the default is set anew.
        same = same && def.IsDefault == (def.ListName.compare(cbDefaultDataType->currentText(), Qt::CaseInsensitive) == 0);
    }
    if (!same)
        m_list.SetDefaultDataType(cbDefaultDataType->currentText());
    // Comes after the default is settled, so that the saved list includes it.
    SaveDataTypes(m_list, m_loaded, m_fileName);
}

// Refuses when the open project uses this same database, comparing ids without regard to case. A
// project on another database does not stand in the way, and an empty project id skips the check.
bool ManageDataTypes(const QString& dbmsId, const QString& activeProjectDBID)
{
    if (!activeProjectDBID.isEmpty() && activeProjectDBID.compare(dbmsId, Qt::CaseInsensitive) == 0) {
        ShowInfoMessage(QStringLiteral("You can only manage data types when your project is closed. Please close "
                                       "project first."));
        return false;
    }
    TFormDataTypes form(AppMainForm(), dbmsId, TargetDatabases().GetNameById(dbmsId));
    return RunModal(form, QDialog::Rejected) == QDialog::Accepted;
}
