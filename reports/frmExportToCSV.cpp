/*
 * Asks for the folder, headers, delimiter and newline handling of a CSV export and starts it. The
 * constructor builds the controls and proposes a folder, ApplyOK checks the input when the user
 * confirms, and GetSettings turns the controls into a TCSVExportSettings. The command at the end
 * runs the dialog and hands those settings to the export core, which does the writing.
 */
#include "reports/frmExportToCSV.h"

#include "foundation/BRNException.h"
#include "project/BRNProject.h"
#include "reports/core/CSVExport.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"
#include "ui/zButtonEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

// The controls get pMain as their Qt parent, which deletes them with the dialog. Positions are
// absolute and fit the fixed size set here, so a new control needs both adjusted.
TFormExportToCSV::TFormExportToCSV(QWidget* owner) : TFormSTDDialog(owner)
{
    setObjectName(QStringLiteral("FormExportToCSV"));
    setWindowTitle(QStringLiteral("Export data dictionary to CSV"));
    setFixedSize(460, 290);
    bOK->setText(QStringLiteral("Export"));

    lInfo = new QLabel(pMain);
    lInfo->setObjectName(QStringLiteral("lInfo"));
    lInfo->setWordWrap(true);
    lInfo->setText(QStringLiteral(
        "The Export to CSV tool will export your data dictionary objects (such as entities, attributes, "
        "constraints etc) to CSV files. For each type of object, a single CSV file will be generated."));
    lInfo->setGeometry(12, 8, 428, 48);

    lExportDir = new QLabel(QStringLiteral("Export to directory:"), pMain);
    lExportDir->setGeometry(12, 64, 428, 18);
    eExportDir = new TBRNDirectoryPicker(pMain);
    eExportDir->setObjectName(QStringLiteral("eExportDir"));
    eExportDir->setGeometry(12, 84, 400, 24); // the picker button follows on the right
    lExportDir->setBuddy(eExportDir);

    chIncludeHeaders = new QCheckBox(QStringLiteral("Include headers"), pMain);
    chIncludeHeaders->setObjectName(QStringLiteral("chIncludeHeaders"));
    chIncludeHeaders->setChecked(true);
    chIncludeHeaders->setGeometry(12, 120, 428, 22);

    lFieldDelimiter = new QLabel(QStringLiteral("Field delimiter:"), pMain);
    lFieldDelimiter->setGeometry(12, 150, 140, 22);
    cbFieldDelimiter = new QComboBox(pMain);
    cbFieldDelimiter->setObjectName(QStringLiteral("cbFieldDelimiter"));
    // These texts are also input: CSVSeparatorFromDelimiterText takes "Tab" as a whole word and
    // otherwise the first character, so rewording an entry can change the separator.
    cbFieldDelimiter->addItems({QStringLiteral(", (default CSV)"), QStringLiteral(";"), QStringLiteral("Tab")});
    cbFieldDelimiter->setCurrentIndex(0);
    cbFieldDelimiter->setGeometry(156, 150, 160, 24);
    lFieldDelimiter->setBuddy(cbFieldDelimiter);

    chRemoveNewLines = new QCheckBox(QStringLiteral("Remove newlines"), pMain);
    chRemoveNewLines->setObjectName(QStringLiteral("chRemoveNewLines"));
    chRemoveNewLines->setGeometry(12, 184, 428, 22);

    eExportDir->setText(ProposeCSVExportFolder());
}

TCSVExportSettings TFormExportToCSV::GetSettings() const
{
    TCSVExportSettings settings;
    settings.Folder = eExportDir->text().trimmed();
    settings.IncludeHeaders = chIncludeHeaders->isChecked();
    settings.Separator = CSVSeparatorFromDelimiterText(cbFieldDelimiter->currentText());
    settings.ReplaceNewLines = chRemoveNewLines->isChecked();
    return settings;
}

// The text is trimmed as in GetSettings, so a folder of blanks is refused too. Whether the folder
// exists is not tested here; the export asks about that later.
void TFormExportToCSV::ApplyOK()
{
    if (eExportDir->text().trimmed().isEmpty())
        throw EBRNException(
            QStringLiteral("Export directory cannot be empty. Please select an export directory."));
}

void TFormExportToCSV::AfterShow()
{
    eExportDir->setFocus();
}

bool ExportDataDictionaryToCSV(TBRNProject* project, QStringList& files)
{
    if (!project || !project->DataDictionary)
        return false;
    // The form stays in scope after the modal run, because its controls are read only once the
    // dialog was accepted.
    TFormExportToCSV form(AppMainForm());
    if (RunModal(form, QDialog::Rejected) != QDialog::Accepted)
        return false;
    return ExportDataDictionaryObjectsToCSV(*project->DataDictionary, form.GetSettings(), files);
}
