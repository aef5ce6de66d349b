// "Packages": the attribute packages of one target DBMS, each a file of the
// target's packages folder; packages are added, edited (see the package
// editor) and deleted here. The names of the packages renamed while the list
// was open are kept so that the caller can carry the renames into the model.
#pragma once

#include "editors/core/PackagesCore.h"
#include "ui/frmSimple.h"

#include <memory>

class QComboBox;
class QTableWidget;
class QToolButton;
class TBRNPackage;
class TBRNPackages;

class TFormPackages : public TFormSTD {
public:
    // Raises "Unable to find target DBMS with id ..." for an unknown id.
    TFormPackages(QWidget* owner, const QString& dbid);
    ~TFormPackages() override;

    QComboBox* cbTargetDBMS = nullptr;
    QTableWidget* Grid = nullptr;
    QToolButton* bAdd = nullptr;
    QToolButton* bDelete = nullptr;

    TBRNPackages& Store() { return *m_store; }
    void SetTargetName(const QString& name);
    TBRNPackage* FocusedPackage() const;
    // The editor on the focused package.
    void EditFocused();
    void AddPackage();
    void DeletePackage();
    void GetOldNames(QStringList& names) const { names = m_names.OldNames; }
    void GetNewNames(QStringList& names) const { names = m_names.NewNames; }

private:
    void fillRows(const QString& focusName);
    std::unique_ptr<TBRNPackages> m_store;
    QString m_firstDBID;
    TPackageNameLists m_names;
};

// The list dialog on a target; on closing, the old and new names of the
// packages renamed meanwhile. False when the dialog could not open.
bool ShowPackages(const QString& dbid, QStringList& oldNames, QStringList& newNames);
