// "Options": the program-wide options of the user on three pages
// ("Environment", "Directories and files", "Foreign keys"). The dialog edits
// a copy; OK checks it and hands back the new values.
#pragma once

#include "editors/core/OptionsCore.h"
#include "ui/frmSimple.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class TBRNDirectoryPicker;
class TBRNOptionsList;

class TFormOptions : public TFormSTD {
public:
    TFormOptions(QWidget* owner, const TProgramOptionValues& values);

    QTabWidget* PageControl = nullptr;
    TBRNOptionsList* OptionsList = nullptr;
    TBRNDirectoryPicker* eDataDirectory = nullptr;
    TBRNDirectoryPicker* ePackagesDirectory = nullptr;
    TBRNDirectoryPicker* eLogFilesDirectory = nullptr;
    QLineEdit* eFKColumnNameTemplate = nullptr;
    QComboBox* cbNameConflictResolution = nullptr;
    QCheckBox* chFKPropagateOnDelete = nullptr;
    QCheckBox* chAutoCreateFK = nullptr;

    // The value of an "Environment" row by its option name.
    QString OptionValue(const QString& name) const;
    void SetOptionValue(const QString& name, const QString& value);
    const TProgramOptionValues& Values() const { return m_values; }
    void ApplyOK() override;

private:
    TProgramOptionValues m_values;
};

// True on OK; values then holds the new options.
bool ShowOptions(TProgramOptionValues& values);
