// The "Save project" dialog: project name, location and format, with the
// path the project will be written to shown below.
#pragma once

#include "app/core/SaveProjectAs.h"
#include "ui/frmSimple.h"

#include <QString>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class TFormSaveProjectAs : public TFormSTD {
public:
    explicit TFormSaveProjectAs(const QString& fileName, QWidget* owner = nullptr);

    QLineEdit* eName = nullptr;
    QLineEdit* eLocation = nullptr;
    QPushButton* bBrowse = nullptr;      // "Browse..."
    QRadioButton* rbSingleFile = nullptr;
    QRadioButton* rbFolderBased = nullptr;
    QPlainTextEdit* mInfo = nullptr;     // read-only

    // The folder picker "Select project location"; "" cancels. Tests replace it.
    std::function<QString(const QString& start)> ChooseFolder;

    TSaveProjectAsChoice Choice() const;
    // The file name chosen (valid after OK).
    QString FileName() const { return m_result; }

    void ApplyOK() override;

private:
    void updateInfo();
    void browse();
    QString m_openedWith;
    QString m_result;
};

// The dialog with the file name; on Save the file name takes the chosen one.
bool ShowSaveProjectAs(QString& fileName);
