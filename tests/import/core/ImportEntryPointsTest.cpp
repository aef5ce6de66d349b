// The import entry points through a connection made by the factory, the
// check of an import that found nothing, the stored connection parameters
// (never a password), the import options the dialog hands over and the
// deletion of the objects left out of the selection.
#include "import/core/ImportEntryPoints.h"
#include "import/core/ImportOptions.h"
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A database that answers from fixed lists and records what it was given.
struct importentry_Record {
    // Parameters, TablesToLoad and Options are filled in LoadFromDatabase, so they stay empty when
    // Connect refuses.
    QString Parameters;
    QStringList TablesToLoad;
    QString Options;
    bool Connected = false;
    int Made = 0;
};
// The entry points create and free the connection themselves, so a test never holds the instance.
// What the fake saw has to outlive it here.
importentry_Record g_importentryRecord;

// Stands in for the database side of an import. Connect decides whether the import goes on,
// GetTableNames supplies names when the caller gave none, and LoadFromDatabase notes the base
// class members as they stand at that moment.
class importentry_FakeConnection : public TDBConnection {
public:
    importentry_FakeConnection() { ++g_importentryRecord.Made; }
    // The outcome is steered through the parameters: the PASSWORD value "wrong" is refused, other
    // values connect. The flag is set after that test, so a refusal leaves it false.
    void Connect() override
    {
        if (ConnectionParameters.GetValue(QStringLiteral("PASSWORD")) == QLatin1String("wrong"))
            throw EBRNException(QStringLiteral("password authentication failed for user \"me\""));
        g_importentryRecord.Connected = true;
    }
    void GetTableNames(QStringList& list, bool) override { list << QStringLiteral("public.a"); }
    // The dictionary is left untouched. It therefore stays empty after a successful load, which is
    // the state CheckImportResult objects to.
    void LoadFromDatabase(TBRNDataDictionary*) override
    {
        g_importentryRecord.Parameters = ConnectionParameters.GetAsText();
        g_importentryRecord.TablesToLoad = TablesToLoad;
        g_importentryRecord.Options = ImportOptions.GetAsText();
        // The tests search the caller's log for this text to see that messages of the connection
        // reach it.
        Log(TBRNLogger::Info, nullptr, QStringLiteral("read nothing"));
    }
};

} // namespace

// Puts fakes behind four driver keys and a temporary folder behind the import model. Both are
// process-wide registrations, so what SetUp registers TearDown has to take back.
class ImportEntryPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        const QString folder = dir.path();
        const QString script = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // Folder and script are captured by value because the maker runs during the tests, when
        // these locals of SetUp are gone.
        SetImportModelMaker([folder, script] { return std::make_unique<TBRNSQLiteImportModel>(folder, script); });
        // The record is global and would otherwise carry values over from the test before.
        g_importentryRecord = importentry_Record();
        // The script import runs in the base connection; the database side is a fake.
        for (const char* key : {"postgresql", "oracle", "mssqlserver", "mysql"})
            RegisterDBConnectionClass(QString::fromLatin1(key),
                                      [] { return std::make_unique<importentry_FakeConnection>(); });
    }
    // The maker set in SetUp points into this test's temporary folder, so it is replaced here
    // before the folder member goes away with the fixture.
    void TearDown() override
    {
        for (const char* key : {"postgresql", "oracle", "mssqlserver", "mysql"})
            UnregisterDBConnectionClass(QString::fromLatin1(key));
        RegisterSQLiteImportModel();
    }
    // Returns the full path, ready to be passed to an entry point as the script name.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString file = dir.file(name);
        testsupport::writeBytes(file, bytes);
        return file;
    }
    // Holds the scripts, the registry file and the import model's databases. Each test gets a new
    // one, since GoogleTest builds a new fixture object per test.
    testsupport::TempDir dir;
};

// Each dictionary starts empty and differs only in its driver key, so the key alone selects the
// hint. The keys carry a version, as in "oracle12". For mysql8 and sqlite an empty result is
// accepted silently.
TEST_F(ImportEntryPointsTest, ImportResultHintsFollowTheDriverKeyExactly)
{
    const struct {
        const char* dbid;
        // Compared with the start of the message, while the next field may be found anywhere in
        // it.
        const char* first;   // "" when nothing is raised
        const char* contains;
    } cases[] = {
        {"oracle12", "Connection to the database is correct but no database objects were found. This is often caused by a \"typo\"",
         "* Case sensitive"},
        {"mssqlserver2022", "Connection to the database is correct but no database objects were found. This is often caused by a \"typo\"",
         "* Owner/Schema name"},
        {"postgresql15", "Connection to the database is correct but no database objects were found. Please try it again without an Owner/schema name.",
         "Suggestion, use an empty Owner/Schema name field"},
        {"mysql8", "", ""},
        {"sqlite", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbid);
        TBRNDataDictionary dd;
        dd.SetDBID(QString::fromLatin1(c.dbid));
        // Tests the first character: for "" that is the terminating zero, so mysql8 and sqlite
        // take this branch and skip the message checks.
        if (!*c.first) {
            EXPECT_NO_THROW(CheckImportResult(&dd));
            continue;
        }
        // The message is examined, so the exception is caught by hand. ADD_FAILURE records a
        // missing exception without leaving the test, and the remaining drivers are still tried.
        try {
            CheckImportResult(&dd);
            ADD_FAILURE() << "nothing raised";
        } catch (const EBRNException& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.first))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.contains)));
            // Lines by CR LF with an empty line between the blocks.
            EXPECT_TRUE(e.Message().contains(QLatin1String("\r\n\r\n* ")));
        }
        // A dictionary with an object passes.
        dd.AddNew(ClassOf<TBRNEntity>());
        // One freshly added entity is enough. The same dictionary that raised a moment ago now
        // passes.
        EXPECT_NO_THROW(CheckImportResult(&dd));
    }
}

// The fake loads nothing, so every case ends with an empty dictionary and the option's value alone
// decides whether that raises. The comparison is with "1" exactly: "true" does not switch the
// check on.
TEST_F(ImportEntryPointsTest, DatabaseImportChecksItsResultOnlyWhenAskedWithOne)
{
    const struct {
        const char* check;  // nullptr: no options at all
        bool raises;
    } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"true", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check ? c.check : "(no options)");
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("postgresql15"));
        TBRNSettingsList parameters;
        parameters.SetValue(QStringLiteral("HOST"), QStringLiteral("db.example"));
        parameters.SetValue(QStringLiteral("PASSWORD"), QStringLiteral("secret"));
        TBRNSettingsList options;
        // A marker that can be recognised in the options the connection received.
        options.SetValue(QStringLiteral("RevEngViews"), QStringLiteral("0"));
        if (c.check)
            options.SetValue(QStringLiteral("CheckWhetherImportWasSuccessFul"), QString::fromLatin1(c.check));
        QStringList log;
        bool raised = false;
        try {
            // The null table list makes the entry point ask the connection for its names, which is
            // how "public.a" gets into TablesToLoad below. In the first case the options stay
            // behind and null is passed instead.
            ImportDatabaseIntoDictionary(&dd, parameters, c.check ? &options : nullptr, {}, {}, nullptr, &log);
        } catch (const EBRNException&) {
            // The exception is only noted, so the checks below run for both outcomes.
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        // The log arrives also after the check raised.
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QLatin1String("read nothing")));
        EXPECT_TRUE(g_importentryRecord.Connected);
        EXPECT_EQ(g_importentryRecord.TablesToLoad, QStringList{QStringLiteral("public.a")});
        EXPECT_TRUE(g_importentryRecord.Parameters.contains(QLatin1String("HOST=db.example")));
        // The marker arrives in the four cases that pass options and is absent in the one that
        // passes null.
        EXPECT_EQ(g_importentryRecord.Options.contains(QLatin1String("RevEngViews=0")), c.check != nullptr);
    }
    // The script entry point without a file name reads the database.
    g_importentryRecord = importentry_Record();
    TBRNDataDictionary viaScriptEntry;
    viaScriptEntry.SetDBID(QStringLiteral("postgresql15"));
    TBRNSettingsList switches;
    switches.SetValue(QStringLiteral("RevEngTriggers"), QStringLiteral("0"));
    ImportIntoDictionary(&viaScriptEntry, &switches, QString(), {}, {}, nullptr);
    // The record was cleared before this call, so the switch found here cannot stem from the loop
    // above.
    EXPECT_TRUE(g_importentryRecord.Options.contains(QLatin1String("RevEngTriggers=0")));
    // Given table names are loaded instead of the database's.
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("mysql8"));
    TBRNSettingsList parameters;
    // One plain and one schema-qualified name. The list must arrive unchanged and in this order,
    // without the fake's "public.a" mixed in.
    const QStringList tables{QStringLiteral("x"), QStringLiteral("s.y")};
    ImportDatabaseIntoDictionary(&dd, parameters, nullptr, {}, {}, &tables, nullptr);
    EXPECT_EQ(g_importentryRecord.TablesToLoad, tables);
}

// The fake throws in Connect, before anything is loaded. The exception must pass through the entry
// point to the caller, with the log already replaced.
TEST_F(ImportEntryPointsTest, RefusedPasswordRaisesWithTheLogAndFreesTheConnection)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    TBRNSettingsList parameters;
    parameters.SetValue(QStringLiteral("PASSWORD"), QStringLiteral("wrong"));
    // A line from before the call shows that the log is replaced and not appended to, even when
    // the import fails.
    QStringList log{QStringLiteral("old line")};
    EXPECT_THROW(ImportDatabaseIntoDictionary(&dd, parameters, nullptr, {}, {}, nullptr, &log), EBRNException);
    EXPECT_FALSE(log.contains(QStringLiteral("old line")));
    EXPECT_EQ(dd.Count(), 0);
    // An unknown driver key is refused before anything else.
    TBRNDataDictionary none;
    none.SetDBID(QStringLiteral("db2v11"));
    EXPECT_THROW(ImportDatabaseIntoDictionary(&none, parameters, nullptr, {}, {}, nullptr, nullptr), EBRNException);
}

// The same script is imported twice, with views switched on and off. The other counts have to stay
// equal, so the switch touches nothing but the view.
TEST_F(ImportEntryPointsTest, ScriptImportReportsProgressObjectsAndLog)
{
    // The REFERENCES clause in table b gives the one relationship. The GRANT statement becomes no
    // object and is expected in the log with its own text.
    const QString file = Write(QStringLiteral("s.sql"),
                               "CREATE TABLE a (id INTEGER PRIMARY KEY);\n"
                               "CREATE VIEW v AS SELECT id FROM a;\n"
                               "CREATE TABLE b (id INTEGER, aid INTEGER REFERENCES a (id));\n"
                               "GRANT SELECT ON a TO somebody;\n");
    const struct {
        const char* views;
        int expectedViews;
    } cases[] = {{"1", 1}, {"0", 0}};
    for (const auto& c : cases) {
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("postgresql15"));
        TBRNSettingsList options;
        options.SetValue(QStringLiteral("RevEngViews"), QString::fromLatin1(c.views));
        QStringList progress;
        QStringList log;
        // The callback's first argument is ignored; the texts are gathered in order.
        ImportIntoDictionary(
            &dd, &options, file, [&progress](void*, const QString& text) { progress << text; }, {}, &log);
        QList<TBRNNamedObject*> tables, views, relationships;
        dd.GetEntities(tables);
        EXPECT_EQ(tables.size(), 2);
        dd.GetViews(views);
        // One view with "1" and none with "0", while two tables and one relationship remain in
        // both cases.
        EXPECT_EQ(views.size(), c.expectedViews);
        dd.GetRelationships(relationships);
        EXPECT_EQ(relationships.size(), 1);
        EXPECT_FALSE(progress.isEmpty());
        EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QLatin1String("GRANT SELECT ON a TO somebody")));
    }
}

// Follows the parameters through three states: nothing stored, stored for postgresql15, and asked
// for under another driver key. Passwords are looked for both in the raw file and in what is
// loaded back.
TEST_F(ImportEntryPointsTest, StoredParametersNeverHoldAPassword)
{
    // The store is backed by a file in the temporary folder, which lets the test read the written
    // bytes directly.
    RegistryStore store(dir.file(QStringLiteral("registry")));
    // The driver key is the last part of the registry path, so each DBMS has a place of its own.
    const QString key = StoredImportParametersKey(QStringLiteral("postgresql15"));
    EXPECT_TRUE(key.endsWith(QLatin1String("\\REDBParams\\postgresql15")));
    EXPECT_TRUE(key.startsWith(AppRegistryKey));

    // Nothing stored: the definition's values stand, its password too.
    TBRNSettingsList defaults;
    // Name and value pairs separated by semicolons. USERNAME and DSN are empty, while both
    // password entries have defaults, so a default that slips through later can be noticed.
    defaults.SetAsText(QStringLiteral("HOST=localhost;USERNAME=;PASSWORD=masterkey;DSN=;DB_PASSWORD=x"));
    TBRNSettingsList loaded;
    loaded.Assign(&defaults);
    // False means that nothing was stored, and the list passed in keeps its values.
    EXPECT_FALSE(LoadStoredImportParameters(store, QStringLiteral("postgresql15"), loaded));
    EXPECT_EQ(loaded.GetValue(QStringLiteral("PASSWORD")), QStringLiteral("masterkey"));

    TBRNSettingsList typed;
    typed.SetValue(QStringLiteral("HOST"), QStringLiteral("db.example"));
    typed.SetValue(QStringLiteral("USERNAME"), QStringLiteral("me"));
    typed.SetValue(QStringLiteral("PASSWORD"), QStringLiteral("secret1"));
    typed.SetValue(QStringLiteral("DB_PASSWORD"), QStringLiteral("secret2"));
    // Here the password sits inside the value, under Pwd. Leaving out parameters by their name
    // would not be enough to keep "secret3" out of the file.
    typed.SetValue(QStringLiteral("DSN"), QStringLiteral("Server=db;Uid=me;Pwd=secret3;"));
    StoreImportParameters(store, QStringLiteral("postgresql15"), typed);
    store.reload();
    // The whole file is searched as text, so a secret would be found under whatever name it was
    // written.
    const QString file = QString::fromUtf8(testsupport::readBytes(dir.file(QStringLiteral("registry"))));
    for (const char* secret : {"secret1", "secret2", "secret3"})
        EXPECT_FALSE(file.contains(QLatin1String(secret))) << secret;
    // The value must be absent altogether, not stored as an empty string.
    EXPECT_FALSE(store.valueExists(key, QStringLiteral("PASSWORD")));

    loaded.Assign(&defaults);
    // Starts again from the defaults: HOST changes from "localhost" to "db.example", and USERNAME
    // from empty to "me", while the default "masterkey" is emptied.
    EXPECT_TRUE(LoadStoredImportParameters(store, QStringLiteral("postgresql15"), loaded));
    EXPECT_EQ(loaded.GetValue(QStringLiteral("HOST")), QStringLiteral("db.example"));
    EXPECT_EQ(loaded.GetValue(QStringLiteral("USERNAME")), QStringLiteral("me"));
    // The definition's default password is not offered with stored values.
    EXPECT_EQ(loaded.GetValue(QStringLiteral("PASSWORD")), QString());
    // The default "x" must go as well, so the rule covers more than the one name PASSWORD.
    EXPECT_EQ(loaded.GetValue(QStringLiteral("DB_PASSWORD")), QString());
    EXPECT_FALSE(loaded.GetValue(QStringLiteral("DSN")).contains(QLatin1String("secret3")));
    // Another DBMS has its own values.
    loaded.Assign(&defaults);
    // The values stored under postgresql15 must not turn up for mysql8.
    EXPECT_FALSE(LoadStoredImportParameters(store, QStringLiteral("mysql8"), loaded));
}

// Covers the way from the rows of the dialog to the options of the import: which rows there are,
// which of them a target shows, and how their check states are turned into values.
TEST_F(ImportEntryPointsTest, OptionRowsAndTheOptionsTheyGive)
{
    TBRNDatabaseSettings pg;
    pg.ID = QStringLiteral("postgresql15");
    pg.LoadDefinition();
    const QList<TImportOptionRow> rows = ImportOptionRows(pg);
    // Rows 0 to 3 are the object types and 4 to 6 the indexes on keys. It is an ASSERT because the
    // lines below access the rows by position.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[0].Category, QStringLiteral("Object types"));
    EXPECT_EQ(rows[4].Category, QStringLiteral("Indexes on keys"));
    EXPECT_EQ(rows[4].Caption, QStringLiteral("Ignore indexes on primary keys"));
    // The caption uses the definition's own word for sequences in lower case: a label "Generators"
    // would give "Load generators". With an empty label it is "Load sequences".
    EXPECT_EQ(rows[0].Caption, QStringLiteral("Load ") + (pg.seqslabel.isEmpty() ? QStringLiteral("sequences")
                                                                                  : pg.seqslabel.toLower()));
    // A target without views, procedures, triggers and sequences shows only the index rows.
    TBRNDatabaseSettings bare;
    bare.enableviews = bare.enableprocedures = bare.enabletriggers = bare.enablesequences = false;
    // The rows were built for PostgreSQL but are judged against the bare settings. The index rows
    // do not depend on the four switches set to false above.
    for (const TImportOptionRow& row : rows)
        EXPECT_EQ(IsImportOptionShown(bare, row.Key), row.Key.startsWith(QLatin1String("RevEngIndexesOn")))
            << row.Key.toStdString();

    // Checked rows: objects loaded, indexes on keys left out; every key is written.
    const struct {
        // The two groups run in opposite directions. A checked object row means load, so "1" gives
        // "1"; a checked index row means ignore, so "1" gives "0".
        const char* state;  // the rows' check state
        const char* objects;
        const char* indexes;
    } cases[] = {{"1", "1", "0"}, {"0", "0", "1"}};
    for (const auto& c : cases) {
        TBRNSettingsList options;
        // A leftover entry, to show that the list is emptied before it is filled.
        options.SetValue(QStringLiteral("stale"), QStringLiteral("x"));
        // The callback answers the same for each key. The bare settings hide the object rows, yet
        // their keys are written too, with the value that the callback gives.
        CollectImportOptions(bare, [&c](const QString&) { return QString::fromLatin1(c.state); }, options);
        // Four object keys, three index keys and RevEngRelationships, which has no row of its own.
        EXPECT_EQ(options.GetCount(), 8);
        EXPECT_EQ(options.IndexOf(QStringLiteral("stale")), -1);
        for (const char* key : {"RevEngSequences", "RevEngViews", "RevEngTriggers", "RevEngProcedures"})
            EXPECT_EQ(options.GetValue(QString::fromLatin1(key)), QString::fromLatin1(c.objects)) << key;
        for (const char* key : {"RevEngIndexesOnPK", "RevEngIndexesOnFK", "RevEngIndexesOnAK"})
            EXPECT_EQ(options.GetValue(QString::fromLatin1(key)), QString::fromLatin1(c.indexes)) << key;
    }
    TBRNSettingsList options;
    CollectImportOptions(pg, [](const QString&) { return QStringLiteral("1"); }, options);
    // With the callback unchanged this value turns from "1" to "0" below, so it follows
    // enablerelationships in the settings and not a check state.
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngRelationships")), QStringLiteral("1"));
    pg.enablerelationships = false;
    CollectImportOptions(pg, [](const QString&) { return QStringLiteral("1"); }, options);
    EXPECT_EQ(options.GetValue(QStringLiteral("RevEngRelationships")), QStringLiteral("0"));
}

// Joins both halves: the options are collected as from the dialog and then given to a real script
// import.
TEST_F(ImportEntryPointsTest, CheckedIndexRowsDropThoseIndexesInTheImport)
{
    // Index ix_p_id covers just the primary key column of p, and ix_c_pid just the foreign key
    // column of c. Each therefore falls under one of the index options.
    const QString file = Write(QStringLiteral("k.sql"),
                               "CREATE TABLE p (id INTEGER NOT NULL, code INTEGER NOT NULL, CONSTRAINT pk PRIMARY KEY (id));\n"
                               "CREATE UNIQUE INDEX ix_p_id ON p (id);\n"
                               "CREATE TABLE c (id INTEGER, pid INTEGER, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));\n"
                               "CREATE INDEX ix_c_pid ON c (pid);\n");
    TBRNDatabaseSettings pg;
    pg.ID = QStringLiteral("postgresql15");
    pg.LoadDefinition();
    // State "1" writes "0" to the index options, and both indexes disappear. State "0" writes "1",
    // and both are kept.
    for (const char* state : {"1", "0"}) {
        TBRNSettingsList options;
        CollectImportOptions(pg, [state](const QString&) { return QString::fromLatin1(state); }, options);
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("postgresql15"));
        ImportIntoDictionary(&dd, &options, file, {}, {}, nullptr);
        QList<TBRNNamedObject*> indexes;
        dd.GetAllIndexes(indexes);
        QStringList names;
        for (TBRNNamedObject* index : indexes)
            names << index->GetName();
        SCOPED_TRACE(names.join(QLatin1Char(',')).toStdString());
        // Looks for the two names instead of counting, so other indexes in the dictionary would
        // not matter.
        EXPECT_EQ(names.contains(QStringLiteral("ix_c_pid")), *state == '0');
        EXPECT_EQ(names.contains(QStringLiteral("ix_p_id")), *state == '0');
    }
}

// Table child refers to parent, while other stands alone. Deleting parent and other covers an
// object with a relationship and one without.
TEST_F(ImportEntryPointsTest, ObjectsLeftOutGoWithTheirRelationshipsButChildColumnsStay)
{
    const QString file = Write(QStringLiteral("r.sql"),
                               "CREATE TABLE parent (id INTEGER PRIMARY KEY);\n"
                               "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id));\n"
                               "CREATE TABLE other (id INTEGER PRIMARY KEY);\n");
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("postgresql15"));
    ImportIntoDictionary(&dd, nullptr, file, {}, {}, nullptr);
    TBRNNamedObject* parent = dd.FindEntity(QStringLiteral("parent"));
    TBRNNamedObject* other = dd.FindEntity(QStringLiteral("other"));
    ASSERT_TRUE(parent && other);
    // The objects are named by their IDs. The pointers parent and other must not be used after
    // this call.
    DeleteObjectsLeftOut(dd, {parent->ID, other->ID});
    QList<TBRNNamedObject*> tables, relationships;
    dd.GetEntities(tables);
    // Three tables were imported and two deleted, which leaves child.
    ASSERT_EQ(tables.size(), 1);
    dd.GetRelationships(relationships);
    EXPECT_TRUE(relationships.isEmpty());
    auto* child = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("child")));
    ASSERT_TRUE(child);
    QStringList columns;
    for (int i = 0; i < child->Attributes.Count(); ++i)
        columns << child->Attributes.GetObject(i)->GetName();
    // The foreign key column came from the script as a column of child, so it has to survive the
    // loss of the relationship that used it.
    EXPECT_TRUE(columns.contains(QStringLiteral("parent_id"))) << columns.join(QLatin1Char(',')).toStdString();
    // Nothing to delete changes nothing.
    DeleteObjectsLeftOut(dd, {});
    // The list still holds the pointer from the first call and is emptied so that the count stands
    // for this call alone.
    tables.clear();
    dd.GetEntities(tables);
    EXPECT_EQ(tables.size(), 1);
}
