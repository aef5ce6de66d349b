// "Export data dictionary to CSV": the folder, headers, delimiter and newline
// choices of a CSV export, and the command that runs it.
#pragma once

#include "ui/frmSimple.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class TBRNDirectoryPicker;
class TBRNProject;
struct TCSVExportSettings;

class TFormExportToCSV : public TFormSTDDialog {
public:
    explicit TFormExportToCSV(QWidget* owner = nullptr);

    QLabel* lInfo = nullptr;
    QLabel* lExportDir = nullptr;
    TBRNDirectoryPicker* eExportDir = nullptr;  // "Export to directory:"
    QCheckBox* chIncludeHeaders = nullptr;      // "Include headers"
    QLabel* lFieldDelimiter = nullptr;
    QComboBox* cbFieldDelimiter = nullptr;      // ", (default CSV)", ";", "Tab"
    QCheckBox* chRemoveNewLines = nullptr;      // "Remove newlines"

    // The dialog's choices as export settings.
    TCSVExportSettings GetSettings() const;
    // An empty folder keeps the dialog open.
    void ApplyOK() override;
    void AfterShow() override;
};

// The command: shows the dialog for the project's data dictionary and exports
// one file per object kind. True when files were written; their paths are in
// `files`. Cancel, or declining to create the folder, gives false.
bool ExportDataDictionaryToCSV(TBRNProject* project, QStringList& files);
