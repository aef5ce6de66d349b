// The free SQL texts that script generation places before and after the
// create, drop and alter scripts of a project, kept in its common settings,
// and the editing of them one at a time (the "Pre/post generation scripts"
// dialog shows one and stores it when the user switches to another).
#pragma once

#include <QList>
#include <QString>

class TBRNDatabaseSettings;
class TBRNSettingsList;

struct TGenerationScriptItem {
    QString Caption;  // "Pre generate database script" ...
    QString Setting;  // "BeginDatabaseScript" ...
};

// The scripts a target offers: always the generate scripts, the drop
// scripts for a target of type "SQL", the alter scripts when the target
// can update databases.
QList<TGenerationScriptItem> GenerationScriptItems(const TBRNDatabaseSettings& settings);

class TGenerationScriptsEditing {
public:
    TGenerationScriptsEditing(TBRNSettingsList& commonSettings, const TBRNDatabaseSettings& settings);

    const QList<TGenerationScriptItem> Items;
    // The item shown in the editor; -1 before the first.
    int ShownIndex() const { return m_shown; }
    // Stores the editor's text into the setting of the item shown (nothing
    // before the first), then shows the item: its text for the editor.
    QString Select(int index, const QString& editorText);
    // Stores the editor's text into the setting of the item shown.
    void Apply(const QString& editorText);

private:
    TBRNSettingsList& m_settings;
    int m_shown = -1;
};
