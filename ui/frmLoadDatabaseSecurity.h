// The security settings of a database connection: whether to connect with
// SSL, and the key, certificates and cipher to use then.
#pragma once

#include "ui/frmSimple.h"

class QCheckBox;
class TBRNHotSpotPanel;
class TBRNLabeledEdit;
class TBRNLabeledFilePicker;
class TBRNSettingsList;

class TFormLoadDatabaseSecurity : public TFormSTDDialog {
public:
    // Edits Settings ("SECURITY", "CLIENTKEY", "CLIENTCERTIFICATE",
    // "AUTHORITYCERTIFICATE", "CIPHER"); nothing changes before OK.
    TFormLoadDatabaseSecurity(QWidget* owner, TBRNSettingsList& settings);

    TBRNHotSpotPanel* pInfo = nullptr;
    QCheckBox* chUseSSL = nullptr;
    TBRNLabeledFilePicker* eClientKey = nullptr;
    TBRNLabeledFilePicker* eClientCertificate = nullptr;
    TBRNLabeledFilePicker* eAuthorityCertificate = nullptr;
    TBRNLabeledEdit* eCipher = nullptr;

    // The values of the settings into the controls.
    void PrepareShow() override;
    // With "Use SSL": "SECURITY" = "1" and the four values; otherwise the
    // settings are emptied.
    void ApplyOK() override;
    // The four controls are enabled exactly while "Use SSL" is checked.
    void UpdateEnabled();

private:
    TBRNSettingsList& m_settings;
};

// Shows the dialog over the main window; true (and the settings changed) on OK.
bool ShowDatabaseSecurityDialog(TBRNSettingsList& settings);
