/*
 * Builds the tabbed dialog in which the user edits the program options and turns its widgets back
 * into a values struct. The constructor fills the pages from the values passed in and keeps a copy
 * in m_values. From then on the widgets hold the edits, and m_values stays as it was until ApplyOK
 * gathers them into a TOptionsInput and lets ApplyOptionsInput combine that with the old values.
 * ShowOptions runs the dialog and writes to the caller's struct only after it was accepted.
 */
#include "editors/frmOptions.h"

#include "foundation/BRNException.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/zButtonEdit.h"
#include "ui/zGrid.h"
#include "ui/zUserDefinedPropertiesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Chooses the grid's cell editor for an option row. Kinds without a case of their own fall through
// to the check box, so a new kind that is not a yes/no value needs a case here.
int options_GridKind(int kind)
{
    switch (kind) {
    case ockInteger: return gckInteger;
    case ockColor: return gckColor;
    case ockList: return gckCombo;
    case ockFont: return gckFont;
    default: return gckCheckBox;
    }
}

// Stacks the explaining text (line), the caption (title) and the picker in one group box. The
// picker is returned because the form reads its text again in ApplyOK; the box owns the widgets
// through their Qt parents.
TBRNDirectoryPicker* options_FolderBox(QWidget* page, QVBoxLayout* layout, const char* name, const QString& title,
                                       const QString& line, const QString& value)
{
    auto* box = new QGroupBox(page);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    auto* text = new QLabel(line, box);
    text->setWordWrap(true);
    inner->addWidget(text);
    auto* caption = new QLabel(title, box);
    inner->addWidget(caption);
    auto* row = new QHBoxLayout;
    auto* picker = new TBRNDirectoryPicker(box);
    picker->setObjectName(QLatin1String(name));
    picker->setText(value);
    caption->setBuddy(picker);
    row->addWidget(picker, 1);
    // Room for the picker's button, which sits right of the edit.
    row->addSpacing(28);
    inner->addLayout(row);
    layout->addWidget(box);
    return picker;
}

} // namespace

TFormOptions::TFormOptions(QWidget* owner, const TProgramOptionValues& values) : TFormSTD(owner), m_values(values)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    HelpTopic = QStringLiteral("Systemoptions");
    resize(560, 480);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(6, 6, 6, 6);
    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    // Environment
    auto* environment = new QWidget(PageControl);
    auto* envLayout = new QVBoxLayout(environment);
    envLayout->setContentsMargins(4, 4, 4, 4);
    OptionsList = new TBRNOptionsList(environment);
    OptionsList->setObjectName(QStringLiteral("OptionsList"));
    // The rows are described outside the dialog, so a new option needs no change here unless it
    // brings a new cell kind. FillRows comes after the loop because it needs the complete list,
    // and the column is measured last, when its contents exist.
    for (const TOptionRow& row : EnvironmentOptionRows(values))
        OptionsList->AddOption(row.Category, row.Caption, row.Name, row.Value, options_GridKind(row.CellKind), row.Items);
    OptionsList->FillRows();
    OptionsList->resizeColumnToContents(0);
    envLayout->addWidget(OptionsList);
    PageControl->addTab(environment, QStringLiteral("Environment"));

    // Directories and files
    auto* folders = new QWidget(PageControl);
    auto* folderLayout = new QVBoxLayout(folders);
    folderLayout->setContentsMargins(8, 8, 8, 8);
    folderLayout->setSpacing(10);
    eDataDirectory = options_FolderBox(
        folders, folderLayout, "eDataDirectory", QStringLiteral("Data directory:"),
        QStringLiteral("The data directory is the place where temporary data files are placed that are used by "
                       "Tarvik's script generator."),
        values.DataDirectory);
    ePackagesDirectory = options_FolderBox(
        folders, folderLayout, "ePackagesDirectory", QStringLiteral("Packages directory:"),
        QStringLiteral("The package directory is the directory where Tarvik will search for attribute packages "
                       "(*.apk files)."),
        values.PackagesDirectory);
    eLogFilesDirectory = options_FolderBox(
        folders, folderLayout, "eLogFilesDirectory", QStringLiteral("Log files directory:"),
        QStringLiteral("The log files directory is the directory where Tarvik will save the generated log files."),
        values.LogFilesDirectory);
    // The stretch takes the spare height, so the three boxes stay together at the top when the
    // dialog grows.
    folderLayout->addStretch(1);
    PageControl->addTab(folders, QStringLiteral("Directories and files"));

    // Foreign keys
    auto* keys = new QWidget(PageControl);
    auto* keysLayout = new QVBoxLayout(keys);
    keysLayout->setContentsMargins(8, 8, 8, 8);
    keysLayout->setSpacing(10);
    auto* nameBox = new QGroupBox(QStringLiteral("Foreign key column name generation option: "), keys);
    auto* nameForm = new QFormLayout(nameBox);
    eFKColumnNameTemplate = new QLineEdit(values.FKColumnNameTemplate, nameBox);
    eFKColumnNameTemplate->setObjectName(QStringLiteral("eFKColumnNameTemplate"));
    nameForm->addRow(QStringLiteral("Foreign key column name template:"), eFKColumnNameTemplate);
    keysLayout->addWidget(nameBox);
    auto* propagationBox = new QGroupBox(QStringLiteral("Foreign key propagation: "), keys);
    auto* propagationForm = new QFormLayout(propagationBox);
    cbNameConflictResolution = new QComboBox(propagationBox);
    cbNameConflictResolution->setObjectName(QStringLiteral("cbNameConflictResolution"));
    cbNameConflictResolution->addItems({QStringLiteral("Reuse existing"), QStringLiteral("Auto (re)name")});
    // Only 1 selects the second entry; every other value shows the first. A value of 7, for
    // instance, appears as "Reuse existing", and OK then passes on 0. ApplyOK hands over the bare
    // index, so the order of the two items must not change.
    cbNameConflictResolution->setCurrentIndex(values.NameConflictResolution == 1 ? 1 : 0);
    propagationForm->addRow(QStringLiteral("Name conflict resolution:"), cbNameConflictResolution);
    chFKPropagateOnDelete = new QCheckBox(QStringLiteral("Propagate on delete"), propagationBox);
    chFKPropagateOnDelete->setObjectName(QStringLiteral("chFKPropagateOnDelete"));
    chFKPropagateOnDelete->setChecked(values.FKPropagateOnDelete);
    propagationForm->addRow(chFKPropagateOnDelete);
    chAutoCreateFK = new QCheckBox(QStringLiteral("Automatically create foreign keys"), propagationBox);
    chAutoCreateFK->setObjectName(QStringLiteral("chAutoCreateFK"));
    chAutoCreateFK->setChecked(values.AutoCreateFK);
    propagationForm->addRow(chAutoCreateFK);
    keysLayout->addWidget(propagationBox);
    keysLayout->addStretch(1);
    PageControl->addTab(keys, QStringLiteral("Foreign keys"));

    // The page numbers are the positions given by the addTab calls above: 1 is the directories
    // page, 2 the foreign keys page. Inserting or moving a page means changing them here. Page 0
    // has no case, so its focus is left to Qt.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            eDataDirectory->setFocus();
        else if (page == 2)
            eFKColumnNameTemplate->setFocus();
    });
    PageControl->setCurrentIndex(0);
}

// Reads the list's current value, including edits not yet confirmed with OK. ApplyOK gets the
// environment options through this method.
QString TFormOptions::OptionValue(const QString& name) const
{
    return OptionsList->Values.GetValue(name);
}

// Changes the value in the dialog's list only; m_values follows when ApplyOK runs.
void TFormOptions::SetOptionValue(const QString& name, const QString& value)
{
    OptionsList->Values.SetValue(name, value);
}

void TFormOptions::ApplyOK()
{
    // Takes the focus away from the field being edited, so that an in-place editor which commits
    // on losing the focus has delivered its value before the options are read below.
    bOK->setFocus();
    TOptionsInput input;
    // The environment rows are passed as a lookup by option name, not as a copy, so each value is
    // read when it is asked for. The lambda captures this and must not outlive the form.
    input.Environment = [this](const QString& name) { return OptionValue(name); };
    input.DataDirectory = eDataDirectory->text();
    input.PackagesDirectory = ePackagesDirectory->text();
    input.LogFilesDirectory = eLogFilesDirectory->text();
    input.FKColumnNameTemplate = eFKColumnNameTemplate->text();
    input.NameConflictResolution = cbNameConflictResolution->currentIndex();
    input.FKPropagateOnDelete = chFKPropagateOnDelete->isChecked();
    input.AutoCreateFK = chAutoCreateFK->isChecked();
    // A template that is empty or only blanks, such as "   ", gets the focus before the input is
    // handed on, so the user is already at the field if it is refused.
    if (input.FKColumnNameTemplate.trimmed().isEmpty())
        eFKColumnNameTemplate->setFocus();
    // The old values go in together with the input, and the result is assigned only when the call
    // returns. If it throws, m_values keeps its former contents.
    m_values = ApplyOptionsInput(m_values, input);
}

// values is both the starting point and the result. The form works on its own copy, so after a
// cancelled dialog the caller's struct is unchanged.
bool ShowOptions(TProgramOptionValues& values)
{
    TFormOptions form(AppMainForm(), values);
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    values = form.Values();
    return true;
}
