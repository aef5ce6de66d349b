/*
 * Generates SQL scripts from a shop model and checks the files, the log, the messages and the
 * settings that the run leaves behind. The fixture builds the model for PostgreSQL, names the
 * output files in the project's parameters and hands the project to a TGenerationRun; a test then
 * changes options or callbacks, calls generate() and reads the results back from disk. A test that
 * works with another project has to point the run at it or make a run of its own. Messages and
 * questions end in a recording service that is registered globally while it lives.
 */
#include "ShopProject.h"

#include "app/core/GenerationRun.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelConversion.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

// Records what the run shows and answers every question with Yes.
class gentest_Services : public TUserServices {
public:
    // The object registers itself, so the one constructed last receives the messages. Its end sets
    // the global pointer to null and does not bring back a service registered earlier.
    gentest_Services() { SetUserServices(this); }
    ~gentest_Services() override { SetUserServices(nullptr); }
    bool AskYesNo(const QString& question) override
    {
        Shown << question;
        return true;
    }
    int ShowErrorMessage(const QString& text) override
    {
        Shown << text;
        return 1;
    }
    void ShowProgress(const QString& caption, int) override { Shown << caption; }
    QStringList Shown;
};

namespace {

QString gentest_Text(const QString& fileName) { return QString::fromUtf8(testsupport::readBytes(fileName)); }

} // namespace

class GenerationRunTest : public shopfix::shopfix_Fixture {
protected:
    void SetUp() override
    {
        shopfix::shopfix_Fixture::SetUp();
        // The returned pointers belong to this project's model, so they are of use only as long as
        // the project is the one under test.
        model = shopfix::shopfix_Build(*project, QStringLiteral("postgresql15"));
        createFile = file(QStringLiteral("shop_create.sql"));
        dropFile = file(QStringLiteral("shop_drop.sql"));
        shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
        // The script header quotes this name, and Save() writes the project there.
        project->SetFileName(file(QStringLiteral("shop.tvk")));
        // The run is constructed with a null project because the model is built only here; without
        // this line it would have nothing to generate.
        run.Project = project;
    }

    TGenerationResult generate(bool fromCommandLine = true)
    {
        // Set again on each call, so a test that wants another log folder has to call
        // GenerateDatabase() itself, or its folder would be overwritten here.
        run.LogFilesDirectory = logDir;
        return run.GenerateDatabase(fromCommandLine);
    }

    // Both helpers look up the current project at the time of the call, so they follow a test that
    // assigns another one to the member.
    TBRNSettingsList& options() { return project->ProjectSettings->GenDB_Options; }
    TBRNSettingsList& params() { return project->ProjectSettings->GenDB_DBParams; }

    // The create script of the model generated without the run, the way the
    // target's driver makes it, for comparison.
    QString directCreateScript()
    {
        // Prepare() and the generation work on a copy, which keeps the project's own model out of
        // this comparison.
        TBRNDataDictionary copy;
        copy.CopyFrom(*project->DataDictionary);
        Prepare(copy, &options());
        std::unique_ptr<TDBConnection> connection = CreateDBConnection(copy.DatabaseSettings->drivername);
        // The driver name selects the connection; the copy's DBID then tells it the exact target,
        // such as postgresql15.
        connection->SetDBID(copy.GetDBID());
        TDBRestructure& rs = *connection->Restructure;
        // Matches a run with EXCLUDEHEADER set to 1. With a header on one side only the two texts
        // could not be equal.
        rs.WriteHeader = false;
        rs.SelectionOnly = true;
        // A failed expectation does not leave this helper: the messages are reported and the text
        // made so far is still returned to the caller.
        EXPECT_TRUE(rs.GenerateCreateScript(&copy, true)) << rs.Messages.join(QLatin1Char('\n')).toStdString();
        // The script file ends with one more line break than ScriptFileText() returns, so it is
        // added before the comparison.
        return TGenerationRun::ScriptFileText(rs.Script) + QStringLiteral("\r\n");
    }

    livefix::livefix_Model model;
    TGenerationRun run{nullptr};
    QString createFile;
    QString dropFile;
    gentest_Services services;
};

TEST_F(GenerationRunTest, ShopFixtureHoldsTheShopModel)
{
    // TARVIK_UPDATE_GOLDEN rewrites the fixture from the model built here.
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN")) {
        // The name is switched to the fixture file before saving, and the saving comes before the
        // opening below, so an updating run compares the model with what it has just written.
        project->SetFileName(shopfix::shopfix_FixtureFile());
        project->Save();
    }
    TBRNProject opened;
    shopfix::shopfix_OpenShop(opened, file(QStringLiteral("opened.tvk")));
    EXPECT_EQ(opened.DataDictionary->GetDBID(), QStringLiteral("postgresql15"));
    EXPECT_EQ(opened.DataDictionary->Count(), project->DataDictionary->Count());
    for (TBRNEntity* table : {model.Customer, model.Product, model.Order, model.OrderLine}) {
        // Tables are matched by name, since the opened project has objects of its own. The cast
        // keeps a null result null, and the assertion below stops the test before it is used.
        auto* copy = static_cast<TBRNEntity*>(opened.DataDictionary->FindEntity(table->GetName()));
        ASSERT_NE(copy, nullptr) << table->GetName().toStdString();
        EXPECT_EQ(copy->AttributeCount(), table->AttributeCount()) << table->GetName().toStdString();
        EXPECT_EQ(copy->Indexes.Count(), table->Indexes.Count()) << table->GetName().toStdString();
        EXPECT_EQ(copy->TableConstraints.Count(), table->TableConstraints.Count()) << table->GetName().toStdString();
    }
}

TEST_F(GenerationRunTest, ScriptRunWritesBothScriptsTheLogAndTheFileList)
{
    // The committed project: its tables come in one order on every load.
    projects.CloseActiveProject();
    project = projects.NewProject();
    // The run still holds the project that was just closed and has to be given the new one before
    // generate().
    run.Project = project;
    shopfix::shopfix_OpenShop(*project, file(QStringLiteral("shop.tvk")));
    shopfix::shopfix_SetScriptFiles(*project, createFile, dropFile);
    // Only Customer is looked up again, because it is the one used below. The other pointers in
    // model still refer to the closed project.
    model.Customer = static_cast<TBRNEntity*>(project->DataDictionary->FindEntity(QStringLiteral("customer")));
    // The header names the project file, whose place depends on the test's folder, and
    // directCreateScript() writes none. Both comparisons below therefore need a script without it.
    options().SetValue(QStringLiteral("EXCLUDEHEADER"), QStringLiteral("1"));
    ASSERT_EQ(generate(), TGenerationResult::Done) << services.Shown.join(QLatin1Char('\n')).toStdString();

    const QString create = gentest_Text(createFile);
    // Compares the decoded text with the driver's own result; the golden file further down is
    // compared byte by byte, line ends and encoding included.
    EXPECT_EQ(create, directCreateScript());
    const QString golden = testsupport::sourceDir() + QStringLiteral("/tests/app/core/data/shop_postgresql15_create.sql");
    // When updating, the golden file is a copy of the script just made, so the next comparison
    // holds by itself; the one with directCreateScript() keeps its force.
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        testsupport::writeBytes(golden, testsupport::readBytes(createFile));
    EXPECT_EQ(testsupport::readBytes(createFile), testsupport::readBytes(golden));
    // Two equal but incomplete scripts would pass the comparisons, so one statement of each of
    // these kinds is asked for by name.
    for (const char* word : {"CREATE TABLE \"customer\"", "CREATE SEQUENCE", "FOREIGN KEY", "CREATE VIEW"})
        EXPECT_TRUE(create.contains(QLatin1String(word))) << word;
    EXPECT_FALSE(create.contains(QStringLiteral("Script generated with:")));

    const QString drop = gentest_Text(dropFile);
    EXPECT_TRUE(drop.contains(QStringLiteral("DROP TABLE \"customer\"")));

    ASSERT_FALSE(run.LogFileName.isEmpty());
    EXPECT_TRUE(QFileInfo(run.LogFileName).fileName().startsWith(QStringLiteral("CreateDBLog_")));
    EXPECT_EQ(QFileInfo(run.LogFileName).absolutePath(), QDir(logDir).absolutePath());
    // The order counts: create script, drop script, then log. The project keeps the same list in
    // its common settings, joined with semicolons.
    EXPECT_EQ(run.GeneratedFiles, (QStringList{createFile, dropFile, run.LogFileName}));
    EXPECT_EQ(project->GetCommonSettings().GetValue(QStringLiteral("LASTGENERATEDFILES")),
              run.GeneratedFiles.join(QLatin1Char(';')));
    // Every object of the project's model was selected for the run.
    EXPECT_TRUE(model.Customer->Selected);
    // The target's missing features are saved in the project's own options.
    EXPECT_EQ(options().GetValue(QStringLiteral("CHANGETEXTFORMAT")), QStringLiteral("1"));
}

TEST_F(GenerationRunTest, HeaderUnlessExcludedAndDropOnlyWhenNamed)
{
    // An empty name means that no drop script is wanted; it is not an error, unlike an empty name
    // for the create script.
    params().SetValue(QStringLiteral("SQLDROPFILE"), QString());
    project->GetCommonSettings().SetValue(QStringLiteral("Author"), QStringLiteral("Ann Author"));
    // The null entry leaves the option untouched and has to come first, because a value set in one
    // round stays for the next. The list type is spelled out since null and a string literal give
    // no common type to deduce.
    for (const char* value : std::initializer_list<const char*>{nullptr, "0", "1"}) {
        if (value)
            options().SetValue(QStringLiteral("EXCLUDEHEADER"), QLatin1String(value));
        ASSERT_EQ(generate(), TGenerationResult::Done);
        const QString create = gentest_Text(createFile);
        // Null and "0" give true, "1" gives false: only the exact value "1" drops the header.
        const bool header = !value || QLatin1String(value) != QLatin1String("1");
        EXPECT_EQ(create.contains(QStringLiteral("Script generated with:")), header) << (value ? value : "absent");
        if (header) {
            EXPECT_TRUE(create.contains(QStringLiteral("Project file:"))) << value;
            EXPECT_TRUE(create.contains(QStringLiteral("shop.tvk"))) << value;
            EXPECT_TRUE(create.contains(QStringLiteral("Ann Author"))) << value;
            EXPECT_TRUE(create.contains(QStringLiteral("Tarvik for Databases"))) << value;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dropFile));
    // Three runs have been made and the list still holds two names, so a run starts it anew
    // instead of adding to it.
    EXPECT_EQ(run.GeneratedFiles, (QStringList{createFile, run.LogFileName}));
}

TEST_F(GenerationRunTest, BeginAndEndScriptsFollowTheDirectives)
{
    // The placeholder becomes the target's statement terminator: for PostgreSQL the line is
    // expected to end in "public;".
    project->GetCommonSettings().SetValue(QStringLiteral("BEGINDATABASESCRIPT"),
                                          QStringLiteral("SET search_path TO public%terminator%"));
    project->GetCommonSettings().SetValue(QStringLiteral("ENDDATABASESCRIPT"),
                                          QStringLiteral("{$IFDEF PROD}GRANT SELECT ON customer TO reader;{$ENDIF PROD}"
                                                         "{$IFDEF TEST}ANALYZE;{$ENDIF TEST}"));
    // Selects the blocks of the end script: with PROD the GRANT stays and the ANALYZE inside the
    // TEST block is left out.
    options().SetValue(QStringLiteral("GENERATIONDIRECTIVE"), QStringLiteral("PROD"));
    ASSERT_EQ(generate(), TGenerationResult::Done);
    const QString create = gentest_Text(createFile);
    EXPECT_TRUE(create.contains(QStringLiteral("SET search_path TO public;")));
    EXPECT_TRUE(create.contains(QStringLiteral("GRANT SELECT ON customer TO reader;")));
    EXPECT_FALSE(create.contains(QStringLiteral("ANALYZE")));
    // A text that is not found has index -1, which would satisfy this comparison for the begin
    // script; the check above that it is present rules that out.
    EXPECT_LT(create.indexOf(QStringLiteral("SET search_path")), create.indexOf(QStringLiteral("CREATE TABLE")));
    // Searching for the last "CREATE " of any kind puts the end script behind tables, views and
    // sequences alike.
    EXPECT_GT(create.indexOf(QStringLiteral("GRANT SELECT")), create.lastIndexOf(QStringLiteral("CREATE ")));
}

TEST_F(GenerationRunTest, DatabaseIndependentModelIsGeneratedForTheChosenTarget)
{
    TBRNProject* independent = projects.NewProject();
    shopfix::shopfix_Build(*independent, QStringLiteral("dbindependent"));
    shopfix::shopfix_SetScriptFiles(*independent, createFile, QString());
    independent->SetFileName(file(QStringLiteral("independent.tvk")));
    run.Project = independent;
    // The helpers options() and params() would reach the fixture's PostgreSQL project, so this
    // project's settings are addressed directly.
    TBRNSettingsList& p = independent->ProjectSettings->GenDB_DBParams;

    // Without a target to convert to, the run refuses clearly.
    EXPECT_THROW(generate(), EBRNException);
    EXPECT_FALSE(QFileInfo::exists(createFile));

    // The model stays dbindependent; this parameter alone names the target that the run converts
    // to.
    p.SetValue(QStringLiteral("DBID"), QStringLiteral("mysql8"));
    ASSERT_EQ(generate(), TGenerationResult::Done) << services.Shown.join(QLatin1Char('\n')).toStdString();
    const QString create = gentest_Text(createFile);
    EXPECT_TRUE(create.contains(QStringLiteral("MySQL"))) << create.left(400).toStdString();
    EXPECT_TRUE(create.contains(QStringLiteral("CREATE TABLE `customer`"))) << create.toStdString();
    EXPECT_FALSE(create.contains(QStringLiteral("CREATE SEQUENCE")));
    // The project's own model keeps its target; the saved options learned
    // that the target has no sequences.
    EXPECT_EQ(independent->DataDictionary->GetDBID(), QStringLiteral("dbindependent"));
    EXPECT_EQ(independent->ProjectSettings->GenDB_Options.GetValue(QStringLiteral("DONOTUSESEQUENCES")),
              QStringLiteral("1"));
}

TEST_F(GenerationRunTest, ModelCheckErrorsStopBeforeAnythingIsWritten)
{
    // Known old content shows whether the file was touched: a run that opened it for writing
    // before the check would lose this line.
    testsupport::writeBytes(createFile, "previous script\r\n");
    // Two tables of one name: an error of the check.
    model.Product->SetName(QStringLiteral("customer"));
    options().SetValue(QStringLiteral("CHECKMODEL"), QStringLiteral("1"));
    QStringList pane;
    // Each message is stored as its level, a colon and its text, so the filter below can look for
    // a level. The lambda refers to a local list, while the run is a member that outlives it: no
    // generation may follow this test's body.
    run.CheckHost.AddMessage = [&](int level, const QString& text, TBRNNamedObject*) {
        pane << QString::number(level) + QLatin1Char(':') + text;
    };
    // Caught by hand because the message matters too. If nothing is thrown, FAIL() reports it and
    // leaves the test.
    try {
        generate();
        FAIL() << "no error raised";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(ModelContainsErrorsText));
    }
    EXPECT_EQ(testsupport::readBytes(createFile), QByteArray("previous script\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dropFile));
    // An empty folder shows that not even a log is begun when the check stops the run.
    EXPECT_TRUE(QDir(logDir).isEmpty());
    EXPECT_FALSE(pane.filter(QStringLiteral("3:")).isEmpty()) << pane.join(QLatin1Char('\n')).toStdString();

    // The same model without the check generates.
    options().SetValue(QStringLiteral("CHECKMODEL"), QStringLiteral("0"));
    model.Product->SetName(QStringLiteral("product"));
    EXPECT_EQ(generate(), TGenerationResult::Done);
}

TEST_F(GenerationRunTest, UnattendedRunRefusesUnusableOutputFilesAndKeepsTheOldScript)
{
    testsupport::writeBytes(createFile, "previous script\r\n");
    // A null name stands for the fixture's usable file, so a case has just one bad name. The
    // message is a part of the text that has to be shown.
    const struct {
        const char* create;
        const char* drop;
        const char* message;
    } cases[] = {
        {"", nullptr, "SQLCREATEFILE"},
        {"   ", nullptr, "SQLCREATEFILE"},
        {"missing/folder/create.sql", nullptr, "does not exist"},
        {nullptr, "missing/drop.sql", "does not exist"},
        {nullptr, ".", "is a directory"},
    };
    for (const auto& c : cases) {
        // Blank names go in as they are, since file() would turn them into a path: "   " stays
        // three spaces, while "missing/folder/create.sql" becomes a path under the test's folder.
        // Both parameters are set in each round, so no case inherits the bad name of the one
        // before.
        params().SetValue(QStringLiteral("SQLCREATEFILE"),
                          c.create ? (QLatin1String(c.create).trimmed().isEmpty() ? QLatin1String(c.create)
                                                                                   : file(QLatin1String(c.create)))
                                   : createFile);
        params().SetValue(QStringLiteral("SQLDROPFILE"), c.drop ? file(QLatin1String(c.drop)) : dropFile);
        // Without this a message from an earlier case could satisfy the check, as several cases
        // expect the same words.
        services.Shown.clear();
        EXPECT_EQ(generate(), TGenerationResult::Failed) << c.message;
        EXPECT_FALSE(services.Shown.filter(QLatin1String(c.message)).isEmpty())
            << services.Shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(run.GeneratedFiles.isEmpty());
    }
    // The last two cases have a good create file and a bad drop file, so both names must be
    // checked before the first script is written.
    EXPECT_EQ(testsupport::readBytes(createFile), QByteArray("previous script\r\n"));
    EXPECT_TRUE(QDir(logDir).isEmpty());
}

TEST_F(GenerationRunTest, InteractiveRunAsksShowsTheFilesAndArchives)
{
    testsupport::writeBytes(createFile, "previous script\r\n");
    QStringList asked;
    bool allow = false;
    // The answer is read from the local variable at the time of the call, so changing it later
    // turns the same callback from refusing to agreeing.
    run.PrepareOutputFile = [&](const QString& name) {
        asked << name;
        return allow;
    };
    QStringList shown;
    QString shownVersion;
    run.ShowGeneratedFiles = [&](const QStringList& files, const QString& version) {
        shown = files;
        shownVersion = version;
    };
    QString label;
    run.ArchiveVersion = [&](TBRNProject* p, const QString& l, const QString& comment) {
        EXPECT_EQ(p, project);
        EXPECT_EQ(comment, QStringLiteral("This version has been archived automatically after generating the database."));
        label = l;
        // The returned version has to reach ShowGeneratedFiles, where it is compared below.
        return QStringLiteral("V-1");
    };
    int stateUpdates = 0;
    run.UpdateCommandState = [&] { ++stateUpdates; };

    // Refusing to overwrite ends the run silently; the old script stays.
    EXPECT_EQ(generate(false), TGenerationResult::Cancelled);
    // The first refusal ends the asking: the drop file is not asked about.
    EXPECT_EQ(asked, QStringList{createFile});
    EXPECT_EQ(testsupport::readBytes(createFile), QByteArray("previous script\r\n"));
    EXPECT_TRUE(shown.isEmpty());

    allow = true;
    asked.clear();
    options().SetValue(QStringLiteral("ARCHIVEMODEL"), QStringLiteral("1"));
    EXPECT_EQ(generate(false), TGenerationResult::Done);
    // The drop file is asked about although this test has not made one; the log is not asked
    // about.
    EXPECT_EQ(asked, (QStringList{createFile, dropFile}));
    EXPECT_EQ(shown, run.GeneratedFiles);
    EXPECT_EQ(shownVersion, QStringLiteral("V-1"));
    EXPECT_TRUE(label.startsWith(QStringLiteral("Archived generated model "))) << label.toStdString();
    // The time changes with each run, so only its length is checked: 25 characters of text and 19
    // of date and time make 44.
    EXPECT_EQ(label.size(), QStringLiteral("Archived generated model 2026-01-01 00:00:00").size());
    // Two updates in all after two runs, one cancelled and one finished.
    EXPECT_EQ(stateUpdates, 2);

    // A dialog that is cancelled ends the run before anything.
    run.ShowGenerateDialog = [](TBRNDataDictionary*) { return false; };
    // The finished run has filled this list; it is emptied so that the check below speaks for the
    // cancelled run alone.
    shown.clear();
    EXPECT_EQ(generate(false), TGenerationResult::Cancelled);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(GenerationRunTest, NoPasswordReachesTheLogTheScriptsOrTheProjectFile)
{
    // An unusual value, so that finding it in a file cannot be chance.
    const QString secret = QStringLiteral("s3cr3t-Pa55");
    params().SetValue(QStringLiteral("PASSWORD"), secret);
    params().SetValue(QStringLiteral("USERNAME"), QStringLiteral("ann"));
    ASSERT_EQ(generate(), TGenerationResult::Done);
    // The list holds both scripts and the log, so one loop covers all three.
    for (const QString& name : run.GeneratedFiles)
        EXPECT_FALSE(gentest_Text(name).contains(secret)) << name.toStdString();
    EXPECT_FALSE(services.Shown.join(QLatin1Char('\n')).contains(secret));
    // The password is still set in the project's parameters at this point, so the file has to be
    // written now to show that saving leaves it out.
    project->Save();
    EXPECT_FALSE(gentest_Text(project->FileName()).contains(secret));
}

namespace {

// Runs a program with the text on its standard input; its exit code and
// standard output (-1 when it did not run).
int gentest_RunProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                       QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return -1;
    process.write(input);
    // Ends the program's input. A program that reads to the end of its input, as sqlite3 does
    // here, would otherwise wait until the time limit below.
    process.closeWriteChannel();
    // Returning here destroys the QProcess, which kills a program that is still running.
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    // A failing program is reported with its error output, and its code is returned as well, so
    // the caller can stop the test.
    if (process.exitCode() != 0)
        ADD_FAILURE() << process.readAllStandardError().toStdString();
    return process.exitCode();
}

bool gentest_IsUtf8(const QByteArray& bytes)
{
    // Without a byte order mark: psql and sqlite3 would take it for text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(bytes);
    return !utf8.hasError();
}

} // namespace

TEST_F(GenerationRunTest, ScriptsAndLogAreUtf8AndSqlite3CreatesTheNamesWhole)
{
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty())
        GTEST_SKIP() << "sqlite3 is not installed";
    TBRNProject* lite = projects.NewProject();
    livefix::livefix_Model m = shopfix::shopfix_Build(*lite, QStringLiteral("sqlite"));
    m.Customer->SetName(QStringLiteral("catégorie"));
    m.Product->SetName(QStringLiteral("produit_\u20AC"));  // beyond Latin-1 too
    const QString create = file(QStringLiteral("lite_create.sql"));
    shopfix::shopfix_SetScriptFiles(*lite, create, QString());
    lite->SetFileName(file(QStringLiteral("lite.tvk")));
    // A run of its own, because the fixture's run stays tied to the PostgreSQL project.
    TGenerationRun liteRun(lite);
    liteRun.LogFilesDirectory = logDir;
    ASSERT_EQ(liteRun.GenerateDatabase(true), TGenerationResult::Done);

    const QByteArray script = testsupport::readBytes(create);
    EXPECT_TRUE(gentest_IsUtf8(script));
    // Compares bytes, so it relies on the compiler storing the accented literal as UTF-8.
    EXPECT_TRUE(script.contains("catégorie")) << script.left(400).toStdString();
    EXPECT_TRUE(gentest_IsUtf8(testsupport::readBytes(liteRun.LogFileName)));

    // The real sqlite3 runs it with errors fatal, and the names come back whole.
    const QString database = file(QStringLiteral("lite.db"));
    // With -bail sqlite3 stops at the first failing statement and returns a code other than 0. The
    // script goes in through standard input and the result stays in the database file.
    ASSERT_EQ(gentest_RunProgram(sqlite3, {QStringLiteral("-bail"), database}, script), 0);
    QByteArray names;
    // A second process reads the names, so they come from the stored database and not from the
    // session that ran the script.
    ASSERT_EQ(gentest_RunProgram(sqlite3, {database},
                                 "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;\n", &names),
              0);
    // The output ends with a line break, which would give an empty last name if empty parts were
    // kept.
    const QStringList tables = QString::fromUtf8(names).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(tables.contains(QStringLiteral("catégorie"))) << names.toStdString();
    EXPECT_TRUE(tables.contains(QStringLiteral("produit_\u20AC"))) << names.toStdString();
    EXPECT_TRUE(gentest_IsUtf8(names));
}

TEST_F(GenerationRunTest, OlderSingleByteTextIsStillRead)
{
    // A Latin-1 script of an older program and a UTF-8 one read alike.
    const QString old = file(QStringLiteral("old.sql"));
    // The byte E9 is é in Latin-1, but before a plain letter it is not valid UTF-8, which lets a
    // reader tell the two encodings apart.
    testsupport::writeBytes(old, QByteArray("CREATE TABLE \"cat\xE9gorie\" (i int);\r\n"));
    const QString now = file(QStringLiteral("now.sql"));
    WritePlainTextFile(QStringLiteral("CREATE TABLE \"catégorie\" (i int);"), now);
    // In UTF-8 the same letter takes two bytes, C3 A9. The writer adds the missing line end and
    // puts no byte order mark in front.
    EXPECT_EQ(testsupport::readBytes(now), QByteArray("CREATE TABLE \"cat\xC3\xA9gorie\" (i int);\r\n"));
    EXPECT_EQ(LoadPlainTextFile(old), LoadPlainTextFile(now));
    EXPECT_EQ(LoadPlainTextFile(now), QStringLiteral("CREATE TABLE \"catégorie\" (i int);\r\n"));
}

TEST_F(GenerationRunTest, TheLogFolderIsMadeAndALogThatCannotBeWrittenFailsAnUnattendedRun)
{
    // Hides the fixture's member of the same name and, being constructed later, is the registered
    // one: the messages of both runs below arrive here.
    gentest_Services services;
    // Neither of the two folder levels is made by the test, so the run has to create both.
    // GenerateDatabase() is called directly because generate() would put the usual folder back.
    run.LogFilesDirectory = file(QStringLiteral("fresh/Documents"));
    ASSERT_EQ(run.GenerateDatabase(true), TGenerationResult::Done);
    EXPECT_TRUE(QFileInfo(run.LogFileName).isFile());
    EXPECT_EQ(QFileInfo(run.LogFileName).absolutePath(), QDir(file(QStringLiteral("fresh/Documents"))).absolutePath());

    // Under a file no folder can be made: the scripts are written, the run
    // fails and says why, never pointing to a log that is not there.
    const QString blocker = file(QStringLiteral("blocker"));
    testsupport::writeBytes(blocker, "x");
    services.Shown.clear();
    run.LogFilesDirectory = blocker + QStringLiteral("/logs/");
    EXPECT_EQ(run.GenerateDatabase(true), TGenerationResult::Failed);
    // The first run had set this name, so the failed one must clear it.
    EXPECT_TRUE(run.LogFileName.isEmpty());
    EXPECT_TRUE(services.Shown.contains(QString::fromLatin1(LogNotWrittenText).arg(run.LogFilesDirectory)))
        << services.Shown.join(QLatin1Char('\n')).toStdString();
    // Only the specific reason is shown, without the general failure text as well.
    EXPECT_FALSE(services.Shown.contains(QString::fromLatin1(GenerationFailedText)));
    // Unlike a run refused for its output names, this one lists files although it failed, since
    // the scripts were written before the log.
    EXPECT_FALSE(run.GeneratedFiles.isEmpty());
}

TEST_F(GenerationRunTest, PostgreSQLScriptIsUtf8)
{
    // Renaming after the fixture's setup is enough, as the script is made from the model at the
    // time of generate().
    model.Customer->SetName(QStringLiteral("catégorie"));
    ASSERT_EQ(generate(), TGenerationResult::Done);
    const QByteArray script = testsupport::readBytes(createFile);
    EXPECT_TRUE(gentest_IsUtf8(script));
    EXPECT_TRUE(script.contains("CREATE TABLE \"catégorie\"")) << script.toStdString();
}
