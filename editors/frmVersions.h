// "Manage versions": the archived versions of the project, relabelled,
// commented, deleted and added to in a working copy that "Save changes"
// writes back; "Switch to selected version" saves and names the version the
// main window opens.
#pragma once

#include "editors/core/VersionsEdit.h"
#include "ui/frmSimple.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TBRNProject;

class TFormVersions : public TFormSTD {
public:
    // compare: "Compare..." (disabled while empty).
    TFormVersions(QWidget* owner, TBRNProject& project, std::function<void()> compare);
    ~TFormVersions() override;

    QTableWidget* Grid = nullptr;
    QTabWidget* pcComments = nullptr;
    QPlainTextEdit* memComments = nullptr;
    QPushButton* bDelete = nullptr;
    QPushButton* bArchive = nullptr;
    QPushButton* bSwitch = nullptr;
    QPushButton* bCompare = nullptr;

    TVersionsEdit& Edit() { return m_edit; }
    // The version chosen for switching ("" when none).
    QString SwitchVersionID() const { return m_switchID; }

    void DeleteVersion();
    void ArchiveCurrentVersion();
    void SwitchToSelectedVersion();
    void ApplyOK() override;

private:
    void fillRows(int focus);
    void focusChanged();
    void storeComments();
    void cellChanged(int row, int column);
    TVersionsEdit m_edit;
    std::function<void()> m_compare;
    QString m_switchID;
    int m_commentsRow = -1;
    bool m_filling = false;
};

// True when closed with "Save changes" (or a confirmed switch); switchID then
// names the version to open, "" when only the changes were saved.
bool ShowVersionsDialog(TBRNProject* project, QString& switchID, const std::function<void()>& compare);
