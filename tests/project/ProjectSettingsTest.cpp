/*
 * Checks how the project settings get their defaults, turn into tagged text and come back, and how
 * passwords are kept out of that text. The cases use plain TEST without the ProjectTest fixture,
 * so they run on bare settings objects with no project or application folder. The last two cover
 * the text helpers for connection strings and comma-separated lists on their own.
 */
#include "ProjectFixture.h"

#include "foundation/TaggedText.h"

// Names are read by position here, so a template inserted before the tenth moves DEFAULTSCHEMANAME
// away from index 9 and fails the test.
TEST(ProjectSettingsTest, DefaultsAndTheirOrder)
{
    TBRNProjectSettings s;
    s.SetProjectDefaults();
    EXPECT_EQ(s.UpdDB_Options.GetValue(QStringLiteral("DONOTUSESEQUENCESEED")), QStringLiteral("1"));
    EXPECT_EQ(s.NameTemplates.GetName(0), QStringLiteral("PKCONNAMETEMPLATE"));
    EXPECT_EQ(s.NameTemplates.GetValue(QStringLiteral("RELNAMETEMPLATE")), QStringLiteral("%parent%_%child%"));
    EXPECT_EQ(s.NameTemplates.GetName(9), QStringLiteral("DEFAULTSCHEMANAME"));
    EXPECT_EQ(s.CommonSettings.GetValue(QStringLiteral("PRINTPAGETYPE")), QStringLiteral("A4"));
}

TEST(ProjectSettingsTest, ElementHoldsEveryGroupInOrderAndReadsBack)
{
    TBRNProjectSettings s;
    s.SetProjectDefaults();
    // The second rule holds a comma, a space, brackets and quotes, so it reads back as one entry
    // only if the list is quoted properly.
    s.RulesForHidingAttributes = {QStringLiteral("ADDRESS"), QStringLiteral("[Main, 2].CITY \"X\"")};
    s.GenerationDirectives = {QStringLiteral("DEV")};
    s.ImpDB_DBParams.SetValue(QStringLiteral("DBNAME"), QStringLiteral("a<b"));
    const QString text = s.SaveToText();
    ASSERT_TRUE(text.startsWith(QStringLiteral("\r\n<PROJECTSETTINGS>\r\n<COMMONSETTINGS>")));
    // A missing tag gives -1 from indexOf, which is never greater than last, so absent groups fail
    // as well as misplaced ones.
    qsizetype last = -1;
    for (const char* tag : TBRNProjectSettings::GroupTags()) {
        const qsizetype at = text.indexOf(QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>'));
        EXPECT_GT(at, last) << tag;
        last = at;
    }
    TBRNProjectSettings r;
    r.LoadFromText(text);
    EXPECT_EQ(r.RulesForHidingAttributes, s.RulesForHidingAttributes);
    EXPECT_EQ(r.GenerationDirectives, s.GenerationDirectives);
    EXPECT_EQ(r.ImpDB_DBParams.GetValue(QStringLiteral("DBNAME")), QStringLiteral("a<b"));
    // Groups the text lacks keep their defaults.
    TBRNProjectSettings older;
    // SetProjectDefaults is not called on this object, yet the default outside the loaded group
    // must be there.
    older.LoadFromText(QStringLiteral("<PROJECTSETTINGS><COMMONSETTINGS><AUTHOR>me</AUTHOR></COMMONSETTINGS></PROJECTSETTINGS>"));
    EXPECT_EQ(older.CommonSettings.GetValue(QStringLiteral("AUTHOR")), QStringLiteral("me"));
    EXPECT_EQ(older.UpdDB_Options.GetValue(QStringLiteral("DONOTUSESEQUENCESEED")), QStringLiteral("1"));
}

TEST(ProjectSettingsTest, NoPasswordLeavesTheProject)
{
    TBRNProjectSettings s;
    // Set as "Password" and read below as "PASSWORD": setting names ignore case.
    s.ImpDB_DBParams.SetValue(QStringLiteral("Password"), QStringLiteral("secret1"));
    s.GenDB_DBParams.SetValue(QStringLiteral("CONNECTIONSTRING"),
                              QStringLiteral("Server=h;Password=secret2;Database=d"));
    s.AltDB_DBParams.SetValue(QStringLiteral("CONNECTION"), QStringLiteral("user=u; PWD = secret3"));
    s.Merge_Settings.SetValue(QStringLiteral("PARAMS"), QStringLiteral("<PASSWORD>secret4</PASSWORD>"));
    const QString text = s.SaveToText();
    for (const char* secret : {"secret1", "secret2", "secret3", "secret4"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    // The item goes together with one semicolon, so its neighbours stay joined by a single one.
    EXPECT_TRUE(text.contains(QStringLiteral("Server=h;Database=d")));
    // Still in the project while it is open.
    EXPECT_EQ(s.ImpDB_DBParams.GetValue(QStringLiteral("PASSWORD")), QStringLiteral("secret1"));
}

TEST(ProjectSettingsTest, PasswordItemsOfConnectionTexts)
{
    // Items match by their whole name in any case: pwd and PASSWORD both go, PasswordHint stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Password=x", ""},
        {"a=1;Password=x", "a=1"},
        {"Password=x;a=1", "a=1"},
        {"a=1;pwd=x;b=2;PASSWORD=y", "a=1;b=2"},
        {"PasswordHint=keep;a=1", "PasswordHint=keep;a=1"},
        {"nothing here", "nothing here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemovePasswordItems(QLatin1String(c.in)), QLatin1String(c.out)) << c.in;
}

TEST(ProjectSettingsTest, CommaTextRoundTrip)
{
    // The last list ends in an empty string, which must come back as an element and not be
    // dropped.
    const QList<QStringList> lists{{}, {QStringLiteral("A")}, {QStringLiteral("a b"), QStringLiteral("c,d")},
                                   {QStringLiteral("say \"hi\""), QString()}};
    for (const QStringList& list : lists)
        EXPECT_EQ(FromCommaText(ToCommaText(list)), list) << ToCommaText(list).toStdString();
}
