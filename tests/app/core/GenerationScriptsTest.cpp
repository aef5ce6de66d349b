/*
 * Checks which script settings a target database offers and how one text editor is switched
 * between them. The items come from the target type and the update flag, and a position in that
 * item list is the index the editing object works with. Each switch hands in the text on screen,
 * which is stored under the item being left, and returns the stored text of the item being
 * entered. The last text typed therefore reaches the settings list only through Apply.
 */
#include "app/core/GenerationScripts.h"

#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "support/TestSupport.h"

TEST(GenerationScripts, ItemsFollowTheTarget)
{
    const struct {
        const char* targetType;
        bool updateDatabase;
        QStringList settings;
    } cases[] = {
        {"SQL", true,
         {"BeginDatabaseScript", "EndDatabaseScript", "BeginDropDatabaseScript", "EndDropDatabaseScript",
          "BeginAlterDatabaseScript", "EndAlterDatabaseScript"}},
        {"SQL", false, {"BeginDatabaseScript", "EndDatabaseScript", "BeginDropDatabaseScript", "EndDropDatabaseScript"}},
        {"Paradox", false, {"BeginDatabaseScript", "EndDatabaseScript"}},
        {"MS Access 2000", true,
         {"BeginDatabaseScript", "EndDatabaseScript", "BeginAlterDatabaseScript", "EndAlterDatabaseScript"}},
    };
    // Names are compared as a whole list, so order counts as well as membership: each Begin comes
    // before its End.
    for (const auto& c : cases) {
        TBRNDatabaseSettings settings;
        settings.targettype = QLatin1String(c.targetType);
        settings.enableupdatedatabase = c.updateDatabase;
        QStringList names;
        for (const TGenerationScriptItem& item : GenerationScriptItems(settings))
            names << item.Setting;
        EXPECT_EQ(names, c.settings) << c.targetType;
    }
    TBRNDatabaseSettings sql;
    sql.targettype = QStringLiteral("SQL");
    sql.enableupdatedatabase = true;
    QStringList captions;
    for (const TGenerationScriptItem& item : GenerationScriptItems(sql))
        captions << item.Caption;
    EXPECT_EQ(captions, (QStringList{"Pre generate database script", "Post generate database script",
                                     "Pre drop database script", "Post drop database script",
                                     "Pre alter database script", "Post alter database script"}));
}

TEST(GenerationScripts, SwitchingStoresTheTextShown)
{
    TBRNSettingsList common;
    common.SetValue(QStringLiteral("ENDDATABASESCRIPT"), QStringLiteral("ANALYZE;"));
    TBRNDatabaseSettings target;
    target.targettype = QStringLiteral("SQL");
    TGenerationScriptsEditing editing(common, target);
    // -1 means no item is shown yet, so the text given to the first Select has no setting to go to
    // and is dropped.
    EXPECT_EQ(editing.ShownIndex(), -1);
    // An absent setting shows an empty editor.
    EXPECT_EQ(editing.Select(0, QStringLiteral("ignored before the first")), QString());
    EXPECT_EQ(common.IndexOf(QStringLiteral("BeginDatabaseScript")), -1);
    // Index 1 is EndDatabaseScript. Its text was stored under an upper-case name, so the lookup
    // must ignore case.
    EXPECT_EQ(editing.Select(1, QStringLiteral("SET x = 1;")), QStringLiteral("ANALYZE;"));
    EXPECT_EQ(common.GetValue(QStringLiteral("BEGINDATABASESCRIPT")), QStringLiteral("SET x = 1;"));
    EXPECT_EQ(editing.Select(0, QStringLiteral("VACUUM;")), QStringLiteral("SET x = 1;"));
    EXPECT_EQ(common.GetValue(QStringLiteral("EndDatabaseScript")), QStringLiteral("VACUUM;"));
    // No switch follows, so Apply has to write the text under index 0, replacing "SET x = 1;".
    editing.Apply(QStringLiteral("SET y = 2;"));
    EXPECT_EQ(common.GetValue(QStringLiteral("BeginDatabaseScript")), QStringLiteral("SET y = 2;"));
}
