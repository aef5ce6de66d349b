// The dialog "Pre/post generation scripts": one of the project's begin and
// end scripts at a time in an SQL editor, chosen in a combo box; switching
// stores the text shown, OK stores the last one.
#pragma once

#include "app/core/GenerationScripts.h"
#include "ui/frmSimple.h"

#include <memory>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class TBRNSettingsList;
class TBRNDatabaseSettings;

class TFormGenerationScripts : public TFormSTD {
public:
    // Edits the scripts of the settings for the target (both borrowed).
    TFormGenerationScripts(QWidget* owner, TBRNSettingsList& commonSettings, const TBRNDatabaseSettings& target);
    ~TFormGenerationScripts() override;

    QLabel* lScriptType = nullptr;
    QComboBox* cbScriptType = nullptr;
    QWidget* pDBScript = nullptr;
    QPlainTextEdit* memScript = nullptr;

    // Lists the target's scripts and shows the first (run once the window is up).
    void FillScripts();
    const TGenerationScriptsEditing& Editing() const { return *m_editing; }

    void ApplyOK() override;
    void AfterShow() override { FillScripts(); }

private:
    void cbScriptTypeClick(int index);
    TBRNSettingsList& m_settings;
    const TBRNDatabaseSettings& m_target;
    std::unique_ptr<TGenerationScriptsEditing> m_editing;
    bool m_filling = false;
};

// Opens the dialog for the active project, modally; nothing without one.
void ShowGenerationScripts();
