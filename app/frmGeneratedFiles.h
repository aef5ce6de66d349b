// The window that lists the files a generation or alter run wrote, with the
// version of the model archived before it ("Results"), or the files of the
// last generation ("Last generated files").
#pragma once

#include "ui/frmSimple.h"

#include <QString>
#include <QStringList>

#include <functional>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the window may do with the archived version of the run; the project
// that holds the versions provides it.
struct TArchivedVersionAccess {
    std::function<QString(const QString& versionID)> GetLabel;
    std::function<void(const QString& versionID, const QString& label)> SetLabel;
    std::function<void(const QString& versionID)> Delete;
};

class TBRNProject;

// The access bound to the project's archived versions (none for nullptr).
TArchivedVersionAccess ProjectVersionAccess(TBRNProject* project);

class TFormGeneratedFiles : public TFormSTD {
public:
    TFormGeneratedFiles(const QStringList& files, const QString& versionID, const TArchivedVersionAccess& versions,
                        QWidget* owner = nullptr);

    QListWidget* lbFiles = nullptr;
    QPushButton* bView = nullptr;        // "&View"
    QGroupBox* gbVersioning = nullptr;   // "Versioning: "
    QLineEdit* eVersion = nullptr;       // "Archived version:"
    QPushButton* bRename = nullptr;      // "&Rename..."
    QPushButton* bDelete = nullptr;      // "&Delete"

    // Opens a file with the desktop: true when a program took it. Tests replace it.
    std::function<bool(const QString& fileName)> OpenWithDesktop;
    // Asks for the new label; false on Cancel. Tests replace it.
    std::function<bool(QString& label)> AskLabel;

    QString VersionID() const { return m_versionID; }

    void ViewSelected();
    void RenameVersion();
    void DeleteVersion();

private:
    QString m_versionID;
    TArchivedVersionAccess m_versions;
};

void ShowGeneratedFiles(const QStringList& files, const QString& versionID, const TArchivedVersionAccess& versions);
void ShowLastGeneratedFiles(const QStringList& files);
