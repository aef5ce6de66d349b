// No password reaches a saved project, whatever form the connection text
// holding it takes: single file, the same file saved again after opening,
// an archived version and a folder project.
#include "ProjectFixture.h"

#include "foundation/ConnectionText.h"
#include "project/zVersions.h"

#include <QDir>
#include <QDirIterator>

namespace {

// Every project file under folder (pictures left out), read as bytes.
QList<QPair<QString, QByteArray>> pw_ProjectFiles(const QString& folder)
{
    // Each path stays with its bytes so that a failed check can name the file. The iterator gives
    // no fixed order, and QDir::Files on its own leaves hidden files out.
    QList<QPair<QString, QByteArray>> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String(".bmp")))
            files.append({file, testsupport::readBytes(file)});
    }
    return files;
}

} // namespace

// The same settings go through three saves: to a single file, from a second project that opened
// that file, and to a folder. All three results are then searched together.
TEST_F(ProjectTest, NoSavedProjectHoldsAPasswordInAnyForm)
{
    // Each secret part is searched for on its own: no tail of a password
    // may be left behind a ";" or a doubled quote.
    const struct {
        const char* group;
        const char* key;
        const char* value;
        // The pieces into which separators and doubled quotes cut the password.
        // PWD={Qx3a;Qx3b}}Qx3c} gives three, so a removal that stops at the first semicolon is
        // caught by Qx3b, and one that stops at the doubled brace by Qx3c.
        QStringList secrets;
        const char* kept; // what must stay of the text
    } forms[] = {
        {"GenDB_DBParams", "CONNECTIONSTRING", "host=db port=5432 user=ann password=Qx1secret dbname=shop",
         {"Qx1secret"}, "host=db port=5432 user=ann dbname=shop"},
        {"GenDB_DBParams", "ODBC", "DSN=shop;PWD=\"Qx2a;Qx2b\";UID=ann", {"Qx2a", "Qx2b"}, "DSN=shop;UID=ann"},
        {"AltDB_DBParams", "ODBC", "Driver={X};PWD={Qx3a;Qx3b}}Qx3c};Server=db", {"Qx3a", "Qx3b", "Qx3c"},
         "Driver={X};Server=db"},
        {"ImpDB_DBParams", "CONNECTION", "Server=db;Password='Qx4a''s;Qx4b';Database=d", {"Qx4a", "Qx4b"},
         "Server=db;Database=d"},
        {"UpdDB_DBParams", "DB_PASSWORD", "Qx5secret", {"Qx5secret"}, ""},
        {"CompVer_DBParams", "mysql-pwd", "Qx6secret", {"Qx6secret"}, ""},
        {"Merge_Settings", "URL", "postgresql://ann:Qx7secret@db:5432/shop", {"Qx7secret"}, "postgresql://ann@db:5432/shop"},
        {"UpdModel_DBParams", "Password", "Qx8secret", {"Qx8secret"}, ""},
        {"Rep_Settings", "PARAMS", "user=ann; pwd = \"Qx9 a;b\" ;host=db", {"Qx9"}, "host=db"},
    };
    TBRNProject p;
    BuildSmallProject(p);
    for (const auto& f : forms) {
        TBRNSettingsList* group = p.ProjectSettings->Group(QLatin1String(f.group));
        // A group name the settings don't know ends the test here, before the null pointer is
        // used.
        ASSERT_TRUE(group) << f.group;
        group->SetValue(QLatin1String(f.key), QLatin1String(f.value));
    }
    // An archived version holds the settings of its time.
    TBRNVersionInfo* version = p.OldVersions->NewVersion();
    // Archived after the groups were filled, so every save below has two copies to clean: the
    // current settings and those inside the version.
    p.OldVersions->ArchiveVersion(version, p.ProjectSettings.get(), p.Labels.get(), p.Diagrams.get(),
                                  p.DataDictionary.get());
    const QString single = dir.file(QStringLiteral("single/shop.tvk"));
    const QString resaved = dir.file(QStringLiteral("resaved/shop.tvk"));
    const QString folder = dir.file(QStringLiteral("folder/shop.tvkproj"));
    QDir().mkpath(dir.file(QStringLiteral("single")));
    QDir().mkpath(dir.file(QStringLiteral("resaved")));
    p.SetFileName(single);
    p.Save();
    {
        TBRNProject opened;
        opened.OpenFile(single);
        // The new name is set before saving, so the first file stays as it was written and is
        // searched too.
        opened.SetFileName(resaved);
        opened.Save();
    }
    // This project still holds the passwords in memory; only its file name changes, from a single
    // file to a folder project.
    p.SetFileName(folder);
    p.Save();
    // The open project keeps its passwords for connecting.
    EXPECT_EQ(p.ProjectSettings->UpdDB_DBParams.GetValue(QStringLiteral("DB_PASSWORD")), QStringLiteral("Qx5secret"));

    int searched = 0;
    for (const QString& sub : {QStringLiteral("single"), QStringLiteral("resaved"), QStringLiteral("folder")}) {
        for (const auto& [file, bytes] : pw_ProjectFiles(dir.file(sub))) {
            // Without a count the loops would also pass on empty folders. The two single-file
            // saves bring one project file each, so getting past 10 needs the folder project's
            // files.
            ++searched;
            for (const auto& f : forms)
                for (const QString& secret : f.secrets)
                    EXPECT_FALSE(bytes.contains(secret.toLatin1())) << file.toStdString() << ": " << f.value;
        }
    }
    EXPECT_GT(searched, 10);
    // What is not a password stays as written.
    const QByteArray text = testsupport::readBytes(resaved);
    // Settings are stored as XML, so the expected text is escaped before the search. Forms whose
    // whole value is a password have an empty kept text and are skipped, as an empty string is
    // found in anything.
    for (const auto& f : forms)
        if (*f.kept)
            EXPECT_TRUE(QString::fromLatin1(text).contains(XMLEscape(QLatin1String(f.kept)))) << f.kept;
    TBRNProject back;
    back.OpenFile(resaved);
    // Read back through the model, the ODBC text has lost its PWD item with the quoted semicolon,
    // and the items on both sides are joined by one separator.
    EXPECT_EQ(back.ProjectSettings->GenDB_DBParams.GetValue(QStringLiteral("ODBC")), QStringLiteral("DSN=shop;UID=ann"));
}

TEST(ConnectionText, PasswordKeysAndWholeItems)
{
    // Case and surrounding spaces don't matter, and a prefix is accepted when an underscore,
    // hyphen or dot ends it, as in db.pass.
    for (const char* key : {"Password", " pwd ", "PASSWD", "pass", "DB_PASSWORD", "mysql-pwd", "db.pass", "A_B_Password"})
        EXPECT_TRUE(IsPasswordKeyName(QLatin1String(key))) << key;
    // The password word must come last and be set off by one of those separators: UserPassword has
    // none, SET password has a space, and PASSWORD_HINT goes on after it.
    for (const char* key : {"PasswordHint", "UserPassword", "SET password", "Passage", "_", "", "PASSWORD_HINT"})
        EXPECT_FALSE(IsPasswordKeyName(QLatin1String(key))) << key;
    // Removing an item takes one separator with it, the one before when the item is last.
    // Semicolons inside quotes or braces belong to the value, and a doubled quote or brace doesn't
    // end it. An empty value, as in "password= dbname=shop", must not swallow the next item.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a=1;PWD=\"x;y\";b=2", "a=1;b=2"},
        {"a=1;PWD='it''s;y'", "a=1"},
        {"PWD={x;y}}z};b=2", "b=2"},
        {"host=db password=x port=1", "host=db port=1"},
        {"host=db password='x y'", "host=db"},
        {"host=db password= dbname=shop", "host=db dbname=shop"},
        {"DB_PASSWORD=x;DB_USER=ann", "DB_USER=ann"},
        {"a=1", "a=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemovePasswordsFromConnectionText(QLatin1String(c.in), TPasswordRemoval::WholeItem),
                  QLatin1String(c.out))
            << c.in;
}

// Versions archived by an older program may hold passwords in their
// settings: the next save, to a file or a folder, leaves them out and keeps
// everything else of the version.
TEST_F(ProjectTest, PasswordsInArchivedVersionsOfOlderFilesAreLeftOutOnSaving)
{
    const QString file = dir.file(QStringLiteral("old.tvk"));
    {
        TBRNProject p;
        BuildSmallProject(p);
        // This harmless setting is written into the archived version as well and marks the place
        // where the old passwords are put in below.
        p.ProjectSettings->GenDB_DBParams.SetValue(QStringLiteral("HOST"), QStringLiteral("db"));
        TBRNVersionInfo* version = p.OldVersions->NewVersion();
        version->Comments = QStringLiteral("kept");
        p.OldVersions->ArchiveVersion(version, p.ProjectSettings.get(), p.Labels.get(), p.Diagrams.get(),
                                      p.DataDictionary.get());
        p.SetFileName(file);
        p.Save();
    }
    QByteArray bytes = testsupport::readBytes(file);
    // The current version comes first in the file and has no VERSIONINFO, so this finds the
    // archived one. Searching for HOST from here skips the same setting in the current version.
    const qsizetype archived = bytes.indexOf("<VERSIONINFO>");
    ASSERT_GT(archived, 0);
    const qsizetype host = bytes.indexOf("<HOST>db</HOST>", archived);
    ASSERT_GT(host, archived);
    // Three forms an older file may hold: a prefixed key, a password inside a connection text and
    // a plain key.
    bytes.insert(host, "<DB_PASSWORD>Qz1secret</DB_PASSWORD>\r\n<CONN>host=h password=Qz2secret port=1</CONN>\r\n"
                       "<Password>Qz3secret</Password>\r\n");
    testsupport::writeBytes(file, bytes);
    TBRNProject p;
    p.OpenFile(file);
    ASSERT_EQ(p.OldVersions->Count(), 1);
    // Saving over the prepared file replaces the bytes with the secrets. The search has to come
    // after this, because it covers the whole test directory including that file.
    p.Save();
    p.SetFileName(dir.file(QStringLiteral("folder/old.tvkproj")));
    p.Save();
    const QByteArray resaved = testsupport::readBytes(file);
    for (const auto& [name, content] : pw_ProjectFiles(dir.path()))
        for (const char* secret : {"Qz1secret", "Qz2secret", "Qz3secret"})
            EXPECT_FALSE(content.contains(secret)) << name.toStdString();
    // From "host=h password=Qz2secret port=1" just the password item goes; the setting itself
    // stays.
    EXPECT_TRUE(resaved.contains("<CONN>host=h port=1</CONN>"));
    TBRNProject again;
    again.OpenFile(file);
    ASSERT_EQ(again.OldVersions->Count(), 1);
    EXPECT_EQ(again.OldVersions->Get(0)->Comments, QStringLiteral("kept"));
    TBRNDataDictionary version;
    // The version's model is loaded into a dictionary of its own, so the count speaks for the
    // archive and not for the current model.
    again.LoadVersionDataDictionary(again.OldVersions->Get(0)->VersionID, version);
    EXPECT_EQ(version.CountOfClass(ClassOf<TBRNEntity>()), 2);
}
