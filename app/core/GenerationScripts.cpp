/*
 * Offers the script slots that fit a target and edits them through one shared editor. The slot
 * list is built once, in the constructor, and stays fixed; Select and Apply then write straight
 * into the common settings, with m_shown tying the editor's text to its slot between calls.
 */
#include "app/core/GenerationScripts.h"

#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"

QList<TGenerationScriptItem> GenerationScriptItems(const TBRNDatabaseSettings& settings)
{
    QList<TGenerationScriptItem> items{
        {QStringLiteral("Pre generate database script"), QStringLiteral("BeginDatabaseScript")},
        {QStringLiteral("Post generate database script"), QStringLiteral("EndDatabaseScript")},
    };
    if (settings.GetTargetType() == ttSQL) {
        items.append({QStringLiteral("Pre drop database script"), QStringLiteral("BeginDropDatabaseScript")});
        items.append({QStringLiteral("Post drop database script"), QStringLiteral("EndDropDatabaseScript")});
    }
    if (settings.enableupdatedatabase) {
        items.append({QStringLiteral("Pre alter database script"), QStringLiteral("BeginAlterDatabaseScript")});
        items.append({QStringLiteral("Post alter database script"), QStringLiteral("EndAlterDatabaseScript")});
    }
    return items;
}

// Keeps a reference to the common settings, so they must outlive this object; the database
// settings are read here and not kept.
TGenerationScriptsEditing::TGenerationScriptsEditing(TBRNSettingsList& commonSettings,
                                                     const TBRNDatabaseSettings& settings)
    : Items(GenerationScriptItems(settings))
    , m_settings(commonSettings)
{
}

QString TGenerationScriptsEditing::Select(int index, const QString& editorText)
{
    // Must run while m_shown still names the old item, or the old text would land in the new
    // item's setting.
    Apply(editorText);
    // A bad index leaves m_shown alone, so a later Apply still writes to the former item.
    if (index < 0 || index >= Items.size())
        return QString();
    m_shown = index;
    return m_settings.GetValue(Items.at(index).Setting);
}

void TGenerationScriptsEditing::Apply(const QString& editorText)
{
    if (m_shown >= 0 && m_shown < Items.size())
        m_settings.SetValue(Items.at(m_shown).Setting, editorText);
}
