/*
 * Checks how target definitions are found and read. The fixture writes small .def files into a
 * fresh temporary folder before each of its tests; TTargetDatabases scans the folder it is given
 * in its constructor, and the tests compare its lookups and name lists with what the files say.
 * The last test works on free functions instead and goes through the global application folder,
 * which it clears at the end. The fixture's files differ in spelling, flags and length, so
 * changing one shifts the expected lists in more than one test.
 */
#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "model/DefinitionFiles.h"
#include "model/TargetDatabases.h"
#include "support/TestSupport.h"

class TargetDatabasesTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    void def(const QString& file, const char* text) { testsupport::writeBytes(dir.file(file), text); }
    void SetUp() override
    {
        // The files mix cases the scan has to cope with: Script.DEF has an upper-case extension
        // and a lower-case family, access.def has a type other than SQL, empty.def has no content
        // and notadef.typ is not counted as a definition.
        def("pg.def",
            "[general]\ndbmsname=PostgreSQL\nfamilyname=PostgreSQL\ndrivername=postgresql\n"
            "[reverseengineering]\nrenativeimporteravailable=1\n"
            "[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
        def("Script.DEF", "[general]\ndbmsname=Plain Script\nfamilyname=postgresql\n"
                          "[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
        def("dbindependent.def", "[general]\ndbmsname=Database Independent\ntargettype=database independent\n");
        def("evalrepository.def", "[general]\ndbmsname=Eval Repository\nfamilyname=SQLite\n"
                                  "[reverseengineering]\nRENativeImporterAvailable=yes\n"
                                  "[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
        def("empty.def", "");
        def("access.def", "[general]\ndbmsname=Access\ntargettype=MS Access 2000\nfamilyname=Access\n"
                          "[supported]\nenableupdatemodel=1\nenableupdatedatabase=1\n");
        def("notadef.typ", "x");
        def("an_id_that_is_longer_than_thirty_chars.def",
            "[general]\ndbmsname=A name that is much longer than forty characters in all\n"
            "drivername=a driver key that is longer than forty characters\n");
    }
};

TEST_F(TargetDatabasesTest, ScanSortedWithDefaults)
{
    TTargetDatabases list(dir.path());
    ASSERT_EQ(list.Count(), 7);
    // Sorted by file name without regard to case.
    QStringList ids;
    for (int i = 0; i < list.Count(); ++i)
        ids << list.GetInfo(i).Id;
    // Ids are cut to 30 characters and keep the case of the file name. Script comes last because s
    // follows p when case is ignored; in plain character order its capital would put it first.
    EXPECT_EQ(ids, QStringList({"access", "an_id_that_is_longer_than_thir", "dbindependent", "empty",
                                "evalrepository", "pg", "Script"}));
    // One line holds id, name, family, type, three flags and driver key, separated by semicolons.
    // No targettype is given in pg.def, so the type is the default SQL.
    EXPECT_EQ(list.Lines().at(5), QString("pg;PostgreSQL;PostgreSQL;SQL;1;1;1;postgresql"));

    const TTargetDatabaseInfo empty = list.GetInfoById("EMPTY");
    EXPECT_EQ(empty.DBMSName, QString("default target"));
    EXPECT_EQ(empty.TargetType, ttSQL);
    EXPECT_FALSE(empty.NativeImporter);
    EXPECT_FALSE(empty.UpdateModel);
    EXPECT_EQ(list.GetInfoById("evalrepository").NativeImporter, false); // "yes" is no integer: default

    const TTargetDatabaseInfo longOne = list.GetInfo(1);
    EXPECT_EQ(longOne.DBMSName.size(), 40);
    EXPECT_EQ(longOne.DriverName.size(), 40);
    // The lookup compares with the stored, shortened id, so the full file name no longer finds its
    // target.
    EXPECT_THROW(list.GetInfoById("an_id_that_is_longer_than_thirty_chars"), ETargetDatabaseError);

    try {
        list.GetInfo(7);
        FAIL() << "no error";
    } catch (const ETargetDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("Target DBMS not found. Index out of bounds."));
    }
    try {
        list.GetInfoById("nope");
        FAIL() << "no error";
    } catch (const ETargetDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("Unable to find target DBMS with id \"nope\"."));
    }
    try {
        list.GetInfoByName("nope");
        FAIL() << "no error";
    } catch (const ETargetDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("Unable to find target DBMS with name \"nope\"."));
    }
}

TEST_F(TargetDatabasesTest, LookupsAndSelectableLists)
{
    TTargetDatabases list(dir.path());
    EXPECT_EQ(list.GetNameById("PG"), QString("PostgreSQL"));
    EXPECT_EQ(list.GetIdByName("plain script"), QString("Script"));
    EXPECT_EQ(list.GetFamilyByName("POSTGRESQL"), QString("PostgreSQL"));
    // GetNameById and IndexOfName answer an unknown key with an empty string or -1, while
    // GetInfoById and CanImport throw ETargetDatabaseError, so callers must know which kind they
    // use.
    EXPECT_EQ(list.GetNameById("nope"), QString());
    EXPECT_EQ(list.IndexOfName("nope"), -1);
    EXPECT_EQ(list.GetDatabaseIndependentId(), QString("dbindependent"));
    EXPECT_EQ(list.CountInFamily("postgresql"), 2);
    EXPECT_TRUE(list.CanImport("Plain Script"));  // SQL type
    EXPECT_FALSE(list.CanImport("Access"));       // no SQL, no importer
    EXPECT_THROW(list.CanImport("nope"), ETargetDatabaseError);
    EXPECT_TRUE(list.FamilyCanImport("Access") == false);
    EXPECT_TRUE(list.FamilyCanImport("POSTGRESQL"));

    struct Case { const char* what; QStringList names; QStringList expected; };
    QStringList all, noIndependent, families, updModel, updModelScript, updDb, updDbScript, allNames, concrete;
    list.GetNames(all);
    list.GetNames(noIndependent, true);
    // The list is filled before the call: GetFamilies keeps what is there and repeats no family
    // that differs only in case, so SQLite adds nothing to sqlite, and postgresql from Script.DEF
    // adds nothing to PostgreSQL.
    families << "sqlite";
    list.GetFamilies(families);
    // The flag works differently in the two pairs of calls. For models, true adds Plain Script,
    // which has SQL but no importer. For databases, true removes Access, which is no SQL target.
    // Eval Repository is in none of the four lists although its file enables both updates.
    list.GetUpdateModelNames(updModel, false);
    list.GetUpdateModelNames(updModelScript, true);
    list.GetUpdateDatabaseNames(updDb, false);
    list.GetUpdateDatabaseNames(updDbScript, true);
    list.GetAllNames(allNames);
    list.GetConcreteNames(concrete);
    const QString longName = "A name that is much longer than forty ch";
    const Case cases[] = {
        {"GetNames", all, {"Access", longName, "Database Independent", "default target", "Eval Repository", "PostgreSQL", "Plain Script"}},
        {"GetNames skip", noIndependent, {"Access", longName, "default target", "Eval Repository", "PostgreSQL", "Plain Script"}},
        {"GetFamilies", families, {"sqlite", "Access", "", "PostgreSQL"}},
        {"UpdateModel", updModel, {"PostgreSQL"}},
        {"UpdateModel script", updModelScript, {"PostgreSQL", "Plain Script"}},
        {"UpdateDatabase", updDb, {"Access", "PostgreSQL", "Plain Script"}},
        {"UpdateDatabase script", updDbScript, {"PostgreSQL", "Plain Script"}},
        {"AllNames", allNames, {"Access", longName, "Database Independent", "default target", "PostgreSQL", "Plain Script"}},
        {"ConcreteNames", concrete, {"Access", longName, "default target", "PostgreSQL", "Plain Script"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.names, c.expected) << c.what;
}

TEST_F(TargetDatabasesTest, EmptyFolderAndRescan)
{
    testsupport::TempDir none;
    TTargetDatabases list(none.path());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetDatabaseIndependentId(), QString());
    EXPECT_THROW(list.GetInfo(0), ETargetDatabaseError);
    testsupport::writeBytes(none.file("x.def"), "[general]\ndbmsname=X\n");
    // The file was added after the constructor's scan, so it is found only once LoadDefinitions
    // has read the folder again.
    list.LoadDefinitions();
    EXPECT_EQ(list.GetIdByName("x"), QString("x"));
}

TEST(DefinitionFiles, TargetIdsAndCaseInsensitiveLookup)
{
    struct Case { const char* id; bool valid; };
    // A single dot is allowed but two in a row are not, and the length limit lies between the
    // strings of 30 and 31 digits.
    const Case cases[] = {
        {"postgresql15", true}, {"my_db-2.1", true}, {"ABC", true},
        {"", false}, {"..", false}, {"../etc/passwd", false}, {"a/b", false}, {"a\\b", false},
        {"a..b", false}, {"a b", false}, {"abc;", false}, {"123456789012345678901234567890", true},
        {"1234567890123456789012345678901", false}, {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidTargetId(QString::fromUtf8(c.id)), c.valid) << c.id;

    testsupport::TempDir app;
    QDir(app.path()).mkpath("definitions");
    testsupport::writeBytes(app.file("definitions/MyTarget.DEF"), "[general]\n");
    // This file really exists outside the definitions folder, so the empty results for ../secret
    // below come from refusing the path and not from a missing file.
    testsupport::writeBytes(app.file("secret.def"), "[general]\n");
    SetAppFolder(app.path());
    EXPECT_EQ(GetDefinitionsFolder(), app.path() + "/definitions/");
    EXPECT_EQ(FindTargetFile("mytarget", ".def"), app.file("definitions/MyTarget.DEF"));
    EXPECT_EQ(FindTargetFile("MyTarget", ".DEF"), app.file("definitions/MyTarget.DEF"));
    EXPECT_EQ(FindTargetFile("mytarget", ".typ"), QString());
    EXPECT_EQ(FindTargetFile("../secret", ".def"), QString());
    EXPECT_EQ(FindDefinitionFile("../secret.def"), QString());
    SetAppFolder(QString());
}
