// The dialog of the import command: for a database import the connection
// parameters, for a script import the SQL file, and in both cases the import
// options. The caller sets the DBMS and the two lists, shows the dialog and
// reads the file name after OK; the connection parameters typed in are kept
// per DBMS in the registry (without the password) whenever the dialog closes.
#pragma once

#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "ui/frmSimple.h"

#include <QString>

class QLabel;
class QTabWidget;
class RegistryStore;
class TBRNSettingsListInspector;
class TFrameLoadDatabase;
class TFrameLoadSQLFile;

class TFormImportDatabase : public TFormSimple {
public:
    TFormImportDatabase(QWidget* owner, int importKind);
    ~TFormImportDatabase() override;

    QWidget* pInfo = nullptr;
    QLabel* lInfo = nullptr;
    QLabel* Image1 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsOptions = nullptr;
    TFrameLoadSQLFile* framLoadSQLFile = nullptr;
    TFrameLoadDatabase* framLoadDatabase = nullptr;
    TBRNSettingsListInspector* Options = nullptr;

    // 0 database import, anything else script import.
    int ImportKind = 0;
    QString DatabaseId;
    // The caller's lists, filled on OK.
    TBRNSettingsList* ConnectionParameters = nullptr;
    TBRNSettingsList* ImportOptions = nullptr;
    QString SQLFileName;
    // Where the parameters are kept (the user's registry unless set).
    RegistryStore* Store = nullptr;
    // The text of the last refused OK (also shown to the user).
    QString LastErrorMessage;

    bool IsOptionShown(const QString& key) const;
    // Reads the definition of DatabaseId (raises when it cannot be read); the
    // opener calls it before the dialog is shown.
    void LoadTarget();
    // The OK step: raises to keep the dialog open.
    void CollectResults();
    // The close step of a database import: the parameters typed in, without
    // the password, into the registry.
    void StoreParameters();

    void done(int result) override;

protected:
    void PrepareShow() override;

private:
    RegistryStore& store() const;
    TBRNDatabaseSettings m_settings;
};

// Creates the dialog over the main window, shows it modally, keeps the
// parameters of a database import and frees it; true on OK.
bool ShowImportDatabaseDialog(const QString& dbmsId, int importKind, TBRNSettingsList& parameters,
                              TBRNSettingsList& options, QString& sqlFileName);
