// The DBISAM 4 driver without a DBISAM engine: the folder listing and the
// connection state over the table files, the one clear failure of Connect,
// the empty-string marker of its parameters and fields, and the create, drop
// and alter scripts of the shop model against reviewed golden files, each
// statement also checked for the shapes DBISAM's SQL takes. No engine runs
// them here.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/dbisam/DBISAM4Connection.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/SLDatatypes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Runs the DBISAM 4 connection, query and restructure classes with no engine behind them and
// compares what they list, store, throw and generate with fixed expectations. The script tests
// share one path: dbisamtest_Header resets the restructure object, a Generate call fills its
// Script, dbisamtest_Script turns that into stable text, and the text goes to the golden
// comparison and to dbisamtest_CheckShapes. The fixture registers the model classes and the driver
// before each test and owns a temporary folder that plays the database directory. Since the
// restructure object is reused, a script has to be taken out as text before the next reset.
QString dbisamtest_Golden(const QString& name, const QString& actual)
{
    // The path lies in the source tree, so an update changes the golden files there and not a
    // copy.
    const QString path = testsupport::sourceDir() + QStringLiteral("/tests/drivers/dbisam/golden/") + name;
    // With the variable set the file is written first and read back afterwards, so the caller's
    // comparison holds for that run whatever was generated. Leave it unset to have the text
    // checked.
    if (qEnvironmentVariableIsSet("TARVIK_UPDATE_GOLDEN"))
        testsupport::writeBytes(path, actual.toUtf8());
    return QString::fromUtf8(testsupport::readBytes(path));
}

// Joins the script lines with CRLF, ends them with one more, and replaces the time stamp, which
// would otherwise differ on each run and break the golden comparison.
QString dbisamtest_Script(const TDBRestructure& rs)
{
    QString text = rs.Script.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // The group keeps the blanks after the colon, so the header's alignment stays part of the
    // comparison: "Created on:  2001-02-03 04:05" becomes "Created on:  yyyy-mm-dd hh:mm" with
    // both blanks.
    static const QRegularExpression date(QStringLiteral("Created on:( *)\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d"));
    return text.replace(date, QStringLiteral("Created on:\\1yyyy-mm-dd hh:mm"));
}

// Called before each generated script. Emptying Script keeps the lines of a test's first script
// out of its second one.
void dbisamtest_Header(TDBRestructure& rs)
{
    rs.Clear();
    rs.Script.clear();
    // Fixed names and a fixed version keep the header text independent of the program's own
    // settings, so the golden files stay comparable.
    rs.HeaderProductName = QStringLiteral("Tarvik for Databases");
    rs.HeaderProductVersion = QStringLiteral("1.0");
    rs.HeaderProjectName = QStringLiteral("Shop");
}

// The statement shapes of DBISAM's SQL that the generator may write; names
// always between double quotes, texts between single quotes.
const char* const dbisamtest_Shapes[] = {
    R"(CREATE TABLE "[^"]+"\s*\((.|\s)*\))",
    R"(DROP TABLE "[^"]+")",
    R"(CREATE (UNIQUE )?(NOCASE )?INDEX "[^"]+" ON "[^"]+" \("[^"]+"( (ASC|DESC))?(,"[^"]+"( (ASC|DESC))?)*\))",
    R"(DROP INDEX "[^"]+"\."[^"]+")",
    R"(ALTER TABLE "[^"]+" (ADD COLUMN|REDEFINE COLUMN|DROP COLUMN) (.|\s)*)",
    R"(ALTER TABLE "[^"]+" DESCRIPTION '([^']|'')*')",
    R"(ALTER TABLE "[^"]+" (ADD (CONSTRAINT "[^"]+" )?PRIMARY KEY \(.*\)|DROP (CONSTRAINT "[^"]+" )?PRIMARY KEY))",
    R"(RENAME TABLE "[^"]+" TO "[^"]+")",
    R"(INSERT INTO "[^"]+" \(.*\) SELECT .* FROM "[^"]+")",
};

// Every statement of the script, comments taken out, has one of the shapes,
// balanced parentheses outside texts and names, and its terminator.
void dbisamtest_CheckShapes(const QString& script)
{
    QList<QStringList> statements;
    SplitSQLScript(script, QString(), QStringLiteral(";"), statements);
    // With no statements the loop below would check nothing and pass, so an empty script is a
    // failure here.
    ASSERT_FALSE(statements.isEmpty());
    for (const QStringList& lines : std::as_const(statements)) {
        QStringList text = lines;
        StripScriptComments(text, QStringLiteral("'"), QStringLiteral("'"), QStringLiteral("'"));
        // The shapes are anchored at the end and contain no terminator, so it has to go before the
        // match; trimming first makes it the last character.
        const QString statement = StripTrailingTerminator(text.join(QLatin1Char('\n')).trimmed(), QStringLiteral(";"));
        // A piece that held nothing but comments is empty by now and is no statement.
        if (statement.isEmpty())
            continue;
        bool matched = false;
        // One fitting shape is enough, but \A and \z make it fit the whole statement: DROP TABLE
        // "a" passes, while DROP TABLE "a" CASCADE fits none. The match is case-sensitive, so
        // keywords must be in capitals.
        for (const char* shape : dbisamtest_Shapes)
            matched = matched
                || QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(QLatin1String(shape))).match(statement).hasMatch();
        EXPECT_TRUE(matched) << statement.toStdString();
        // One pass over the statement; quote holds the character that opened the current text or
        // name and is null outside of them. Doubled quotes need no case of their own: in 'it''s ('
        // the second quote closes the text, the third opens it again, and the parenthesis is still
        // skipped.
        int depth = 0;
        QChar quote;
        for (const QChar c : statement) {
            // Only the character that opened the text closes it, so a double quote inside single
            // quotes is plain content.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            // A closing parenthesis without an open one takes depth to -1 and ends the scan.
            // Without that stop, a later opening one would bring ")(" back to 0 and it would count
            // as balanced.
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth < 0)
                break;
        }
        EXPECT_EQ(depth, 0) << statement.toStdString();
        // A quote still set here means that a text or name ran to the end of the statement without
        // being closed.
        EXPECT_TRUE(quote.isNull()) << statement.toStdString();
    }
}

} // namespace

// Gives each test registered model classes, the registered driver and its own empty folder.
class DBISAM4DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application folder is set through a free function and outlives the fixture object,
        // which is why TearDown empties it again. It is set before any test calls SetDBID.
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        // Needed by the test that makes its connection from a key with CreateDBConnection.
        RegisterDBISAM4Driver();
    }
    void TearDown() override { SetAppFolder(QString()); }
    // The single byte is no DBISAM table, so a test that lists such a file shows that the name
    // alone decides.
    void touch(const QString& name) { testsupport::writeBytes(dir.file(name), "x"); }
    testsupport::TempDir dir;
};

TEST_F(DBISAM4DriverTest, TablesAreTheDatFilesOfTheFolderInAnyCase)
{
    TDBISAM4Connection connection;
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), dir.path());
    // The name put in beforehand shows that GetTableNames replaces the caller's list, even when
    // the folder has no table to offer.
    QStringList names{QStringLiteral("left over")};
    connection.GetTableNames(names, false);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(connection.IsConnected());

    // Index and blob files alone make no table.
    for (const char* file : {"orders.idx", "orders.blb", "notes.txt", "orders.dat.bak", ".dat"})
        touch(QString::fromLatin1(file));
    // A directory with the right extension must not count as a table. The ASSERT matters because a
    // failed mkdir would let the next check pass without this case.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("archive.dat")));
    // The folder now has entries but no table: "orders.dat.bak" has the extension only in the
    // middle, and ".dat" has no name in front of it.
    connection.GetTableNames(names, true);
    EXPECT_TRUE(names.isEmpty()) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(connection.IsConnected());

    for (const char* file : {"Orders.DAT", "customer.dat", "line_Item.Dat"})
        touch(QString::fromLatin1(file));
    connection.GetTableNames(names, true);
    // The extension goes, the letter case of the name stays, and the order ignores case: by
    // character code "Orders" would come before "customer".
    EXPECT_EQ(names, QStringList({QStringLiteral("customer"), QStringLiteral("line_Item"), QStringLiteral("Orders")}));
    // Nothing has called Connect; the answer became true because table files appeared in the
    // folder.
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetConnectionDisplayText(), dir.path());

    // Changing the parameter on the same object is enough to change the answer, so the state may
    // not be remembered from an earlier call.
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), dir.file(QStringLiteral("missing")));
    EXPECT_FALSE(connection.IsConnected());
    // Qt takes an empty path as the current directory, so an empty parameter needs its own answer
    // and must not look there.
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), QString());
    EXPECT_FALSE(connection.IsConnected());
}

TEST_F(DBISAM4DriverTest, ConnectAndEveryDatabaseStepFailWithOneClearMessage)
{
    touch(QStringLiteral("customer.DAT"));
    // The key has the form of a library file name; the factory must still make this driver for it.
    std::unique_ptr<TDBConnection> made = CreateDBConnection(QStringLiteral("DBISAM4Driver.DLL"));
    auto* connection = dynamic_cast<TDBISAM4Connection*>(made.get());
    ASSERT_NE(connection, nullptr);
    // The two casts show that the connection brings its own query and restructure classes and not
    // the general ones.
    EXPECT_NE(dynamic_cast<TDBISAM4Query*>(connection->DefaultQuery.get()), nullptr);
    EXPECT_NE(dynamic_cast<TDBISAM4Restructure*>(connection->Restructure.get()), nullptr);
    connection->SetDBID(QStringLiteral("dbisam4"));
    connection->ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), dir.path());
    // The whole message is compared, folder included, so a change of its wording has to be made
    // here too.
    const QString expected = QStringLiteral("Cannot open the DBISAM database in \"%1\": this system has no DBISAM database "
                                            "engine. Generate the script to a file and run it with the DBISAM tools instead.")
                                 .arg(dir.path());
    const std::function<void()> steps[] = {
        [&] { connection->Connect(); },
        [&] { connection->ExecuteSQL(QStringLiteral("SELECT * FROM \"customer\"")); },
        [&] { connection->OpenSQL(QStringLiteral("SELECT * FROM \"customer\"")); },
        [&] { connection->StartTransaction(); },
        [&] { connection->Commit(); },
        [&] { connection->Rollback(); },
    };
    for (const auto& step : steps) {
        // A step that returns reaches ADD_FAILURE, and an exception of another type leaves the
        // loop and fails the test, so only EDBError with the expected text passes.
        try {
            step();
            ADD_FAILURE() << "a step ran without an engine";
        } catch (const EDBError& e) {
            EXPECT_EQ(e.Message(), expected);
        }
    }
    // The folder still counts as a database: it holds a table file.
    EXPECT_TRUE(connection->IsConnected());

    // An import never ends as an empty success.
    connection->TablesToLoad = {QStringLiteral("CUSTOMER")};
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(QStringLiteral("dbisam4"));
    // Unlike the steps above, the import does not throw: it records the failure in ErrorCount and
    // Messages. One table is asked for, so exactly one error is expected.
    connection->ReverseEngineer(&dictionary, QString());
    EXPECT_EQ(connection->ErrorCount, 1);
    // The table was asked for as CUSTOMER but is reported as "customer", the spelling of its file,
    // so the two are matched without regard to case.
    EXPECT_TRUE(connection->Messages.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Error while retrieving table \"customer\". ") + expected))
        << connection->Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DBISAM4DriverTest, DatabaseComponentNameLosesSlashesBackslashesAndColons)
{
    // The characters are taken out, not replaced: "D:/mixed\path:x" loses four of them and gives
    // "Dmixedpathx". The blank in "shop db" stays.
    const struct {
        const char* directory;
        const char* name;
    } cases[] = {
        {"C:\\Data\\Shop", "CDataShop"},
        {"/home/ann/shop db", "homeannshop db"},
        {"D:/mixed\\path:x", "Dmixedpathx"},
        {"shop", "shop"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBISAM4DatabaseComponentName(QString::fromLatin1(c.directory)), QString::fromLatin1(c.name))
            << c.directory;
}

TEST_F(DBISAM4DriverTest, FieldTypesGetTypeNamesOfTheTypeFile)
{
    // The rows for 0, 18 and 99 show the fallback: a number without an entry of its own gives
    // VARCHAR.
    const struct {
        int fieldType;
        const char* name;
    } cases[] = {
        {1, "VARCHAR"}, {2, "SMALLINT"}, {3, "INTEGER"}, {4, "WORD"},       {5, "BOOLEAN"},  {6, "FLOAT"},
        {7, "MONEY"},   {8, "DECIMAL"},  {9, "DATE"},    {10, "TIME"},      {11, "TIMESTAMP"}, {12, "BYTES"},
        {13, "VARBYTES"}, {14, "AUTOINC"}, {15, "BLOB"}, {16, "MEMO"},      {17, "GRAPHIC"}, {23, "CHAR"},
        {25, "LARGEINT"}, {35, "GUID"},  {0, "VARCHAR"}, {18, "VARCHAR"},   {99, "VARCHAR"},
    };
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("dbisam4"));
    // The loop goes through this pointer, so the test has to stop here when the dictionary has no
    // type list.
    ASSERT_NE(dd.DataTypes, nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(DBISAM4TypeName(c.fieldType), QString::fromLatin1(c.name)) << c.fieldType;
        // A name the driver returns must also be known to the dictionary's type list for this
        // target, or the type could not be looked up there. Index 0 is a hit, hence the comparison
        // with >= 0.
        EXPECT_GE(dd.DataTypes->IndexOfNameOrSynonym(QString::fromLatin1(c.name)), 0) << c.name;
    }
}

TEST_F(DBISAM4DriverTest, EmptyTextsTravelAsTheMarker)
{
    TDBISAM4Connection connection;
    connection.SetDBID(QStringLiteral("dbisam4"));
    EXPECT_EQ(connection.EmptyTextPlaceholder, QStringLiteral("~~"));
    std::unique_ptr<TDBQuery> query = connection.CreateQuery();
    // The query made by the connection must carry the same marker, since the query is what
    // converts the values.
    EXPECT_EQ(query->EmptyTextPlaceholder, QStringLiteral("~~"));
    // The first column has a blank in its name, and its parameter is written in quotes with _DS_
    // in the blank's place.
    query->SetSQLText(QStringLiteral("INSERT INTO \"t\" (\"first name\", \"code\", \"qty\", \"note\") "
                                     "VALUES (:\"first_DS_name\", :code, :qty, :note)"));
    ASSERT_EQ(query->ParamCount(), 4);
    TDBParam* name = query->FindParam(QStringLiteral("first name"));
    ASSERT_NE(name, nullptr);
    // The parameter keeps its name as written in the SQL, while FindParam takes the column's name
    // with the blank. It also ignores case: CODE finds :code.
    EXPECT_EQ(name->Name, QStringLiteral("\"first_DS_name\""));
    TDBParam* code = query->FindParam(QStringLiteral("CODE"));
    TDBParam* qty = query->FindParam(QStringLiteral("qty"));
    TDBParam* note = query->FindParam(QStringLiteral("note"));
    ASSERT_TRUE(code && qty && note);
    EXPECT_EQ(query->FindParam(QStringLiteral("missing")), nullptr);
    // The types are set by hand because the conversion depends on them: string and memo parameters
    // take the marker, the integer one does not.
    name->DataType = ftString;
    code->DataType = ftString;
    qty->DataType = ftInteger;
    note->DataType = ftMemo;

    // An empty text is stored as ~~ and read back as empty. For the integer it becomes null, and a
    // null given for a string stays null and does not turn into the marker.
    const struct {
        TDBParam* param;
        QVariant value;
        QVariant stored;
        QVariant readBack;
    } cases[] = {
        {name, QString(QLatin1String("")), QStringLiteral("~~"), QString(QLatin1String(""))},
        {note, QString(QLatin1String("")), QStringLiteral("~~"), QString(QLatin1String(""))},
        {code, QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("A1")},
        {qty, QString(QLatin1String("")), QVariant(), QVariant()},
        {qty, 7, 7, 7},
        {code, QVariant(), QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param->Name.toStdString() + " <- " + c.value.toString().toStdString());
        // A value set beforehand proves that SetParamValue overwrites it, also in the rows where
        // the result is null.
        c.param->Value = QStringLiteral("before");
        query->SetParamValue(c.param, c.value);
        EXPECT_EQ(c.param->Value, c.stored);
        EXPECT_EQ(query->GetParamValue(c.param), c.readBack);
    }

    TDBField marker(QStringLiteral("code"), ftString);
    marker.SetValue(QStringLiteral("~~"));
    EXPECT_EQ(query->GetFieldValue(&marker), QVariant(QString(QLatin1String(""))));
    // Only a value that is the marker as a whole turns into an empty text; "~~x" merely starts
    // with it and stays.
    TDBField text(QStringLiteral("code"), ftString);
    text.SetValue(QStringLiteral("~~x"));
    EXPECT_EQ(query->GetFieldValue(&text), QVariant(QStringLiteral("~~x")));
    // A field that was never given a value reads as null, not as an empty text.
    TDBField null(QStringLiteral("code"), ftString);
    EXPECT_TRUE(query->FieldIsNull(&null));
    EXPECT_FALSE(query->GetFieldValue(&null).isValid());

    // A file goes in as a blob whatever type is asked for.
    testsupport::writeBytes(dir.file(QStringLiteral("photo.bin")), QByteArray("\x01\x02", 2));
    query->LoadParamFromFile(note, dir.file(QStringLiteral("photo.bin")), ftMemo);
    EXPECT_EQ(note->DataType, ftBlob);
    EXPECT_EQ(note->Value.toByteArray(), QByteArray("\x01\x02", 2));
    query->ClearParamValues();
    EXPECT_TRUE(note->IsNull());
}

TEST_F(DBISAM4DriverTest, ShopScriptsAreTheReviewedOnesInDBISAMShapes)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("dbisam4"));
    livefix::livefix_Build(dd);
    TDBISAM4Connection connection;
    connection.SetDBID(QStringLiteral("dbisam4"));
    // The restructure object belongs to the connection, so this reference is good only as long as
    // the connection lives.
    TDBRestructure& rs = *connection.Restructure;

    dbisamtest_Header(rs);
    // With true the statements are only collected in Script; with false, as the last test shows,
    // the same call throws for want of an engine.
    EXPECT_TRUE(rs.GenerateCreateScript(&dd, true)) << rs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rs.ErrorCount, 0) << rs.Messages.join(QLatin1Char('\n')).toStdString();
    // Taken as text now, because the reset before the drop script empties rs.Script.
    const QString create = dbisamtest_Script(rs);
    EXPECT_EQ(create, dbisamtest_Golden(QStringLiteral("shop_create.sql"), create));
    dbisamtest_CheckShapes(create);
    // What DBISAM cannot hold is left out, not written for another DBMS.
    for (const char* absent : {"FOREIGN KEY", "CHECK", "CREATE VIEW", "SEQUENCE", "REFERENCES"})
        EXPECT_FALSE(create.contains(QLatin1String(absent))) << absent;

    dbisamtest_Header(rs);
    EXPECT_TRUE(rs.GenerateDropScript(&dd)) << rs.Messages.join(QLatin1Char('\n')).toStdString();
    const QString drop = dbisamtest_Script(rs);
    EXPECT_EQ(drop, dbisamtest_Golden(QStringLiteral("shop_drop.sql"), drop));
    dbisamtest_CheckShapes(drop);
}

TEST_F(DBISAM4DriverTest, AlterScriptRedefinesColumnsInPlace)
{
    TBRNDataDictionary database;
    database.SetDBID(QStringLiteral("dbisam4"));
    livefix::livefix_Build(database);
    TBRNDataDictionary model;
    // The copy is made before any change: database stays the old state, model becomes the new one,
    // and the alter script is the difference between them.
    model.CopyFrom(database);
    auto* customer = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("customer")));
    auto* product = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("product")));
    auto* order = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("order")));
    // The three pointers come from unchecked casts of look-ups by name, so they are tested before
    // use.
    ASSERT_TRUE(customer && product && order);
    TBRNAttribute* phone = customer->AddAttribute(true);
    phone->SetName(QStringLiteral("phone"));
    phone->DataType->SetDataType(QStringLiteral("VARCHAR"));
    phone->DataType->SetLength(QStringLiteral("30"));
    phone->Comment = QStringLiteral("Where we call");
    // The column gets longer and loses its comment; both changes concern one column that already
    // exists.
    customer->FindAttributeByName(QStringLiteral("name"))->DataType->SetLength(QStringLiteral("150"));
    customer->FindAttributeByName(QStringLiteral("name"))->Comment.clear();
    customer->FindAttributeByName(QStringLiteral("email"))->SetName(QStringLiteral("mail"));
    // The apostrophe has to be doubled in the generated text. Left single, it would end the
    // description early and the statement would fit none of the shapes.
    customer->Comment = QStringLiteral("People and firms, o'clock");
    TBRNAttribute* note = order->FindAttributeByName(QStringLiteral("note"));
    order->Attributes.Delete(note);
    product->Indexes.Delete(product->GetIndex(0));
    // Comes after the last change, so that the added column is selected as well.
    model.SelectAll();

    TDBISAM4Connection connection;
    connection.SetDBID(QStringLiteral("dbisam4"));
    TDBRestructure& rs = *connection.Restructure;
    dbisamtest_Header(rs);
    // The wanted state goes first and the existing one second; swapped, the script would undo the
    // changes.
    EXPECT_TRUE(rs.GenerateAlterScript(&model, &database, nullptr, true)) << rs.Messages.join(QLatin1Char('\n')).toStdString();
    const QString alter = dbisamtest_Script(rs);
    EXPECT_EQ(alter, dbisamtest_Golden(QStringLiteral("shop_alter.sql"), alter));
    dbisamtest_CheckShapes(alter);
}

// Without an engine no step may answer that it changed the database: each
// one fails with the engine's message for its object.
TEST_F(DBISAM4DriverTest, StepsOnTheDatabaseNeverReportAChange)
{
    TBRNDataDictionary dd;
    dd.SetDBID(QStringLiteral("dbisam4"));
    // The returned structure holds pointers to objects in dd, so dd has to outlive it.
    const livefix::livefix_Model m = livefix::livefix_Build(dd);
    TDBISAM4Connection connection;
    connection.SetDBID(QStringLiteral("dbisam4"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), dir.path());
    TDBRestructure& rs = *connection.Restructure;
    // Makes the steps below act on the database and not collect statements.
    rs.ScriptMode = false;
    TBRNAttribute* name = m.Customer->FindAttributeByName(QStringLiteral("name"));
    TBRNIndex* index = m.Product->GetIndex(0);
    ASSERT_TRUE(name && index);
    const struct {
        const char* step;
        std::function<bool()> run;
    } steps[] = {
        {"create table", [&] { return rs.CreateTable(m.Customer); }},
        {"create index", [&] { return rs.CreateIndex(index); }},
        {"add column", [&] { return rs.AddTableColumn(name); }},
        {"drop column", [&] { return rs.DropColumn(name); }},
        {"drop index", [&] { return rs.DropIndex(index); }},
        {"rename table", [&] { return rs.RenameTable(m.Customer); }},
        {"rename column", [&] { return rs.RenameColumn(name); }},
        {"modify table comment", [&] { return rs.ModifyTableComment(m.Customer); }},
    };
    for (const auto& s : steps) {
        // Resets the count and the messages, so that the one error expected below belongs to this
        // step alone.
        rs.Clear();
        EXPECT_FALSE(s.run()) << s.step;
        EXPECT_EQ(rs.ErrorCount, 1) << s.step;
        EXPECT_TRUE(rs.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("this system has no DBISAM database engine")))
            << s.step << ": " << rs.Messages.join(QLatin1Char('\n')).toStdString();
    }
    // The single steps catch the failure and return false, but the direct create lets the
    // exception out to its caller.
    EXPECT_THROW(rs.GenerateCreateScript(&dd, false), EDBError);
    // The folder was empty at the start and must still be, so no step left a file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
