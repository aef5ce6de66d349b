// "Display preferences": the fonts, default colours, line widths and styles,
// entity indicators and gradient of the project's diagrams, with an example
// table painted offscreen as the entity settings will look. OK applies them
// to every diagram; objects that had an old default colour take the new one.
#pragma once

#include "editors/core/DisplayPreferencesCore.h"
#include "ui/frmSimple.h"

#include <QMap>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBRNProject;
class TDGEntityControl;

class TFormDisplayPreferences : public TFormSTD {
public:
    TFormDisplayPreferences(QWidget* owner, TBRNProject& project);
    ~TFormDisplayPreferences() override;

    QTabWidget* PageControl = nullptr;
    QTabWidget* pcEntities = nullptr;
    QLabel* imgExample = nullptr;

    // The edited value of a preference, and setting it as a control would.
    QString Value(const QString& name) const { return m_values.value(name); }
    void SetValue(const QString& name, const QString& value);
    // The control that edits a preference (nullptr for the hidden view group).
    QWidget* Control(const QString& name) const { return m_controls.value(name); }
    const QStringList& Warnings() const { return m_warnings; }
    // The example as last painted.
    QImage ExampleImage() const;
    void UpdateExample();
    void ApplyOK() override;

private:
    QWidget* addRow(QWidget* group, const char* name, const QString& caption);
    void showValue(const QString& name);
    void pickFont(const QString& name);
    void pickColour(const QString& name);
    void indicatorStyleChanged();
    TBRNProject& m_project;
    QMap<QString, QString> m_values;
    QMap<QString, QWidget*> m_controls;
    QStringList m_warnings;
    struct TExample;
    std::unique_ptr<TExample> m_example;
};

// True when closed with OK (the preferences are applied then). A preference
// that does not convert opens with its default and a warning.
bool ShowDisplayPreferences(TBRNProject* project);
