// Everything a project remembers besides its model and diagrams: named groups
// of settings (the project's own properties, name templates, repository state
// and the last choices of every tool), stored as the PROJECTSETTINGS element.
#pragma once

#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class TBRNProjectSettings {
public:
    static constexpr int GroupCount = 20;
    // The group tags in the order they are written.
    static const std::array<const char*, GroupCount>& GroupTags();

    TBRNProjectSettings();
    TBRNProjectSettings(const TBRNProjectSettings&) = delete;
    TBRNProjectSettings& operator=(const TBRNProjectSettings&) = delete;

    TBRNSettingsList CommonSettings;
    TBRNSettingsList NameTemplates;
    TBRNSettingsList RepositorySettings;
    TBRNSettingsList StoredFilters;
    TBRNSettingsList ImpDB_DBParams;
    TBRNSettingsList ImpDB_Options;
    TBRNSettingsList GenDB_DBParams;
    TBRNSettingsList GenDB_Options;
    TBRNSettingsList AltDB_DBParams;
    TBRNSettingsList AltDB_Options;
    TBRNSettingsList UpdModel_DBParams;
    TBRNSettingsList UpdModel_Options;
    TBRNSettingsList AltModel_Options;
    TBRNSettingsList UpdDB_DBParams;
    TBRNSettingsList UpdDB_Options;
    TBRNSettingsList CompVer_DBParams;
    TBRNSettingsList CompVer_Options;
    TBRNSettingsList Merge_Settings;
    TBRNSettingsList Rep_Settings;
    TBRNSettingsList MiscSettings;
    QStringList GenerationDirectives;
    QStringList RulesForHidingAttributes;
    QString Filters;
    // Fired when the value of an existing common setting changes.
    std::function<void(TBRNProjectSettings*)> OnChange;

    // The group of a tag (case ignored); nullptr for an unknown tag.
    TBRNSettingsList* Group(const QString& tag);
    TBRNSettingsList* GroupAt(int index);

    // The defaults every new project sets (existing values are replaced).
    void SetProjectDefaults();
    void Assign(const TBRNProjectSettings& source);
    // The PROJECTSETTINGS element. No password leaves the project: neither an
    // element named PASSWORD nor a "Password=" item of a connection text.
    QString SaveToText();
    // Merges every group found in the text into the current groups.
    void LoadFromText(const QString& text);
};

// A connection text ("key=value;...") without its password items.
QString RemovePasswordItems(const QString& value);
// A PROJECTSETTINGS element as stored (an archived version's) without the
// settings named as passwords and without the passwords inside values; the
// text as it stands when it holds none.
QString RemovePasswordsFromSettingsElement(const QString& text);
// Entries joined by commas; an entry holding blanks, commas or double quotes
// is quoted with inner double quotes doubled.
QString ToCommaText(const QStringList& list);
QStringList FromCommaText(const QString& text);
