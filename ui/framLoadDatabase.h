// The connection parameter frame: the user picks a target DBMS and types the
// parameters of one purpose (import, generate or modify a database). The
// parameter controls are built at run time from the parameter list that the
// target's definition gives for the purpose; choice groups show and hide
// parameters by the value of their selector.
#pragma once

#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class TBRNLabeledComboBox;
class TTargetDatabases;
struct TConnectionControlPlan;

class TFrameLoadDatabase : public QWidget {
public:
    enum TConnectionPurpose : int { cpImport = 0, cpGenerate = 1, cpModify = 2 };

    explicit TFrameLoadDatabase(QWidget* parent = nullptr);
    ~TFrameLoadDatabase() override;

    QWidget* pInfo = nullptr;
    QLabel* InfoLabel = nullptr;
    QWidget* pDatabaseType = nullptr;
    TBRNLabeledComboBox* cbDatabaseType = nullptr;
    QGroupBox* gpConnectionParameters = nullptr;
    // The info link (a label drawn as a link), "Test connection" and "Security...".
    QWidget* pTestConnection = nullptr;
    QLabel* lInfoLink = nullptr;
    QPushButton* bTestConnection = nullptr;
    QPushButton* bSecurity = nullptr;

    // Set-up by the owner.
    void SetTargetDatabases(TTargetDatabases* targets) { m_targets = targets; }
    void SetCaptionWidth(int width) { m_captionWidth = width; }
    void SetConnectionPurpose(int purpose);
    int ConnectionPurpose() const { return m_purpose; }
    void SetInfoVisible(bool visible);
    bool GetInfoVisible() const;
    void SetDatabaseTypeVisible(bool visible);
    void SetTestConnectionVisible(bool visible);
    void SetDatabaseTypes(const QStringList& names);
    void SetDatabaseTypeEnabled(bool enabled);

    // Selects a target: another id rebuilds every parameter control with the
    // definition's defaults (a missing definition raises its error); the same
    // id does nothing.
    void SetDatabaseId(const QString& id);
    QString DatabaseId() const { return m_dbid; }
    // The definition of the chosen target.
    const TBRNDatabaseSettings& DatabaseSettings() const { return m_settings; }

    // Values into the controls ("" for a key the list lacks).
    void SetParameters(const TBRNSettingsList& list);
    // The controls' values into the list (only the visible ones when asked).
    void GetParameters(TBRNSettingsList& list, bool onlyVisible) const;
    // Raises the first failure of the visible parameters.
    void ValidateParameters() const;
    // The definition's parameter list and info text of the purpose.
    const TBRNSettingsList& GetParameterSet() const;
    QString GetInfoText() const;

    // The group box's height plus the visible type, info and test-connection
    // panels: what the owner gives the frame.
    int GetRequiredHeight() const;

    // "Test connection": validates, connects with the visible parameters and
    // disconnects; "Connected successfully." or the driver's error (raised).
    void TestConnection();
    // The database name's button: lists the server's databases and puts the
    // chosen one into the database name box.
    void BrowseDatabaseNames();
    // "Security...": edits the security settings; they change only on OK.
    void ShowDatabaseSecurity();
    // The info link: opens the target's page on connecting in the browser.
    void InfoLinkClick();
    // The security settings ("SECURITY", "CLIENTKEY", ...).
    TBRNSettingsList& SecuritySettings() { return m_security; }
    // The address the info link opens ("" without one).
    QString InfoLinkURL() const;

    // The control of a parameter key; nullptr when none.
    QWidget* ParameterControl(const QString& key) const;
    // The keys that have a control, in order.
    QStringList ParameterKeys() const;

    // Fired at the start of SetParameters.
    std::function<void(const TBRNSettingsList& list)> OnBeforeSetParameters;
    // The button of a file the run writes (create, drop or modify script,
    // when the purpose is not an import): asks for the file to save; false
    // when the user cancelled. Replaceable in tests.
    std::function<bool(const QString& current, const QString& filter, const QString& defaultExt, QString& chosen)>
        ChooseOutputFile;
    // Fired after the user picked another target in the type box.
    std::function<void()> OnDatabaseTypeChange;

    // The type box's choice (what its change event runs).
    void DatabaseTypeChosen(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TParameterControl {
        QString Key;
        QWidget* Control;
    };
    void RebuildParameterControls();
    void CreateParameterControl(const TConnectionControlPlan& plan);
    void LayoutTestConnection();
    // Runs a button's action; a failure is shown as an error message.
    template <class Action>
    void Guarded(Action action);
    void ApplyGroup(const QString& selectorKey, const QString& value);
    void ApplyAllGroups();
    void LayoutParameters();
    void SetFileFilters();
    QString ControlValue(const TParameterControl& c) const;

    TTargetDatabases* m_targets = nullptr;
    TBRNDatabaseSettings m_settings;
    TBRNSettingsList m_emptySet;
    QString m_dbid;
    int m_purpose = cpImport;
    int m_captionWidth = 130;
    bool m_infoVisible = true;
    TBRNSettingsList m_security;
    std::vector<TParameterControl> m_controls;
    TBRNSettingsList m_groups; // selector key -> group text
};
