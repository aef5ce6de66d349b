/*
 * Tests what the connection base class does itself: reading a target's definition, running a
 * reverse engineering, filtering objects, quoting table names and keeping passwords out of texts.
 * A driver derived from it writes its loader and hook calls to a list, so the order of steps can
 * be compared without a database. The fixture writes small definition files into a temporary
 * folder and makes it the application folder; a non-empty id needs its file there before SetDBID
 * can load it. The column type test uses the application's definitions instead and lets two
 * connections parse the same texts.
 */
#include "dbms/BRNImportModel.h"
#include "dbms/DBConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zNamedObject.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace dbconntest {

// A driver that records which loaders and steps run.
class dbconntest_Connection : public TDBConnection {
public:
    QStringList Calls;
    // Logs the call and then runs the real routine of the base, which calls the loaders below in
    // its own order. The loaders themselves are replaced and load nothing.
    void LoadFromDatabase(TBRNDataDictionary* d) override
    {
        Calls << QStringLiteral("database");
        TDBConnection::LoadFromDatabase(d);
    }
    void LoadFromSQLFile(TBRNDataDictionary*, const QString& fileName) override { Calls << "file:" + fileName; }
    void LoadSequences(TBRNDataDictionary*) override { Calls << QStringLiteral("sequences"); }
    void LoadDomains(TBRNDataDictionary*) override { Calls << QStringLiteral("domains"); }
    void LoadTables(TBRNDataDictionary*) override { Calls << QStringLiteral("tables"); }
    void LoadTriggers(TBRNDataDictionary*) override { Calls << QStringLiteral("triggers"); }
    void LoadProcedures(TBRNDataDictionary*) override { Calls << QStringLiteral("procedures"); }
    void LoadViews(TBRNDataDictionary*) override { Calls << QStringLiteral("views"); }
    void LoadRelationships(TBRNDataDictionary*) override { Calls << QStringLiteral("relationships"); }

protected:
    void ClearDictionarySchemaNames(TBRNDataDictionary*) override { Calls << QStringLiteral("clearschemas"); }
    void PostProcessDictionary(TBRNDataDictionary*) override { Calls << QStringLiteral("postprocess"); }
    void RebuildDictionary(TBRNDataDictionary*) override { Calls << QStringLiteral("rebuild"); }
};

// Only its address is handed around: the recording driver never reads it.
TBRNDataDictionary* dbconntest_Dictionary()
{
    // The address must not be null, because ReverseEngineer returns false for a null dictionary.
    // The object behind it is no dictionary, so a driver that reads it cannot be used with it.
    static int dummy = 0;
    return reinterpret_cast<TBRNDataDictionary*>(&dummy);
}

} // namespace dbconntest

using dbconntest::dbconntest_Connection;
using dbconntest::dbconntest_Dictionary;

class DBConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(m_app.path()).mkpath(QStringLiteral("definitions"));
        // Three kinds of target: double quotes as delimiters and schemas on, square brackets
        // without schemas, and no delimiters at all.
        WriteDefinition(QStringLiteral("quoted83"), QStringLiteral("Quoted DBMS"), QStringLiteral("mysql"),
                        QStringLiteral("\""), QStringLiteral("\""), true);
        WriteDefinition(QStringLiteral("brackets"), QStringLiteral("Bracket DBMS"), QStringLiteral("mssqlserver"),
                        QStringLiteral("["), QStringLiteral("]"), false);
        WriteDefinition(QStringLiteral("plain"), QStringLiteral("Plain DBMS"), QStringLiteral("dbase"), QString(),
                        QString(), false);
        SetAppFolder(m_app.path());
    }
    void TearDown() override { SetAppFolder(QString()); }

    void WriteDefinition(const QString& id, const QString& dbmsName, const QString& driver, const QString& open,
                         const QString& close, bool schemas)
    {
        // The four texts go in with one arg call, so a percent sign in a value is not taken for a
        // marker; the second call fills the remaining %5.
        const QString text = QStringLiteral("[general]\r\ndbmsname=%1\r\ndrivername=%2\r\ntargettype=SQL\r\n"
                                            "[scriptelements]\r\nDELIMITERDMLBEGIN=%3\r\nDELIMITERDMLEND=%4\r\n"
                                            "TERMINATOR=;\r\n[supported]\r\nenableschemas=%5\r\n")
                                 .arg(dbmsName, driver, open, close, schemas ? QStringLiteral("1") : QStringLiteral("0"));
        testsupport::writeBytes(DefinitionPath(id), text.toLatin1());
    }
    QString DefinitionPath(const QString& id) const { return m_app.path() + "/definitions/" + id + ".def"; }

    testsupport::TempDir m_app;
};

TEST_F(DBConnectionTest, SetDBIDLoadsTheDefinitionOnce)
{
    dbconntest_Connection c;
    EXPECT_FALSE(c.DatabaseSettings()->enableschemas);
    c.SetDBID(QStringLiteral("quoted83"));
    EXPECT_EQ(c.DBID(), QStringLiteral("quoted83"));
    EXPECT_EQ(c.DatabaseSettings()->dbmsname, QStringLiteral("Quoted DBMS"));
    EXPECT_TRUE(c.DatabaseSettings()->enableschemas);

    // The same id again does not read the file (it is gone now).
    QFile::remove(DefinitionPath(QStringLiteral("quoted83")));
    EXPECT_NO_THROW(c.SetDBID(QStringLiteral("quoted83")));
    EXPECT_EQ(c.DatabaseSettings()->dbmsname, QStringLiteral("Quoted DBMS"));

    // An empty id is stored, nothing is loaded.
    c.SetDBID(QString());
    // The next SetDBID with the old id is therefore a change again and has to read the file, which
    // is gone.
    EXPECT_TRUE(c.DBID().isEmpty());
    EXPECT_EQ(c.DatabaseSettings()->dbmsname, QStringLiteral("Quoted DBMS"));

    // A definition that cannot be loaded leaves no target set.
    EXPECT_THROW(c.SetDBID(QStringLiteral("quoted83")), EBRNException);
    // The id is emptied on failure, so a later call with the same id tries to load again and
    // ReverseEngineer refuses to start.
    EXPECT_TRUE(c.DBID().isEmpty());
    EXPECT_THROW(c.SetDBID(QStringLiteral("../quoted83")), EBRNException);
    EXPECT_TRUE(c.DBID().isEmpty());
}

TEST_F(DBConnectionTest, GetDBIDVersion)
{
    // The digits of the id are joined, whatever stands between them: db2v9_7 gives 2, 9 and 7, so
    // 297, and ora007 gives 7. An id without digits gives 0, and so does a number too large for an
    // int.
    const struct {
        const char* id;
        int version;
    } cases[] = {
        {"mssqlserver2014", 2014}, {"postgresql83", 83}, {"sqlite", 0},     {"", 0},
        {"db2v9_7", 297},           {"x1y2z3", 123},      {"ora007", 7},     {"n99999999999", 0},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        // SetDBID loads nothing for an empty id, so that case needs no file.
        if (!id.isEmpty())
            WriteDefinition(id, QStringLiteral("X"), QStringLiteral("sql"), QString(), QString(), false);
        dbconntest_Connection connection;
        connection.SetDBID(id);
        EXPECT_EQ(connection.GetDBIDVersion(), c.version) << c.id;
    }
}

TEST_F(DBConnectionTest, ReverseEngineerFrame)
{
    dbconntest_Connection c;
    try {
        c.ReverseEngineer(dbconntest_Dictionary(), QString());
        FAIL() << "no exception";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Please set DBID first before calling this procedure."));
    }

    c.SetDBID(QStringLiteral("quoted83"));
    // With an id but no dictionary the answer is false, before a message is added or a loader
    // runs.
    EXPECT_FALSE(c.ReverseEngineer(nullptr, QString()));
    EXPECT_TRUE(c.Messages.isEmpty());
    EXPECT_TRUE(c.Calls.isEmpty());

    // From the database; the target has schemas, so they stay.
    EXPECT_TRUE(c.ReverseEngineer(dbconntest_Dictionary(), QString()));
    ASSERT_EQ(c.Messages.size(), 2);
    EXPECT_EQ(c.Messages[0], QStringLiteral("Reverse engineer/import Quoted DBMS database."));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Date/time: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(c.Messages[1])
                    .hasMatch())
        << c.Messages[1].toStdString();
    EXPECT_EQ(c.Calls.first(), QStringLiteral("database"));
    EXPECT_EQ(c.Calls.mid(c.Calls.size() - 2), (QStringList{"postprocess", "rebuild"}));
    EXPECT_FALSE(c.Calls.contains(QStringLiteral("clearschemas")));

    // From a script file, on a target without schemas.
    dbconntest_Connection f;
    f.SetDBID(QStringLiteral("brackets"));
    EXPECT_TRUE(f.ReverseEngineer(dbconntest_Dictionary(), QStringLiteral("/tmp/x.sql")));
    // A file name replaces the load from the database. Without schemas on the target the schema
    // names are cleared after the load and before the postprocessing.
    EXPECT_EQ(f.Calls, (QStringList{"file:/tmp/x.sql", "clearschemas", "postprocess", "rebuild"}));

    // A failing load passes to the caller; nothing after it runs.
    struct Failing : dbconntest_Connection {
        // Throws without logging, so an empty Calls list below proves that neither the clearing
        // nor the two last steps ran.
        void LoadFromSQLFile(TBRNDataDictionary*, const QString&) override
        {
            throw EBRNException(QStringLiteral("Cannot open file"));
        }
    } g;
    g.SetDBID(QStringLiteral("brackets"));
    EXPECT_THROW(g.ReverseEngineer(dbconntest_Dictionary(), QStringLiteral("x.sql")), EBRNException);
    EXPECT_TRUE(g.Calls.isEmpty());
}

TEST_F(DBConnectionTest, TablesToLoad)
{
    dbconntest_Connection c;
    // Names are compared whole and without regard to case. Neither side is cut at the dot: Orders
    // does not find dbo.Orders, and sales.Loose does not find Loose.
    c.TablesToLoad = QStringList{QStringLiteral("dbo.Orders"), QStringLiteral("Loose")};
    EXPECT_TRUE(c.IsTableToLoad(QStringLiteral("DBO.orders")));
    EXPECT_TRUE(c.IsTableToLoad(QStringLiteral("loose")));
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("Orders")));
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("sales.Loose")));

    // A long list is looked up by its folded names; a list changed in place
    // or replaced after a look-up is looked up as it is then.
    QStringList many;
    for (int i = 0; i < 50; ++i)
        many.append(QStringLiteral("s.T%1").arg(i));
    // The sharp s has to match itself but not "ss", so the folding goes character by character and
    // does not expand.
    many.append(QString::fromUtf8("s.Stra\u00DFe"));
    // U+1D400 is stored as the surrogates D835 DC00 and U+10400 as D801 DC00. A look-up that
    // judged the halves singly could mix them up, which the check with U+10400 below rules out.
    many.append(QString::fromUtf8("s.\u00C4rger\U0001D400"));
    c.TablesToLoad = many;
    EXPECT_TRUE(c.IsTableToLoad(QStringLiteral("S.t49")));
    EXPECT_TRUE(c.IsTableToLoad(QString::fromUtf8("S.STRA\u00DFE")));
    EXPECT_TRUE(c.IsTableToLoad(QString::fromUtf8("s.\u00E4RGER\U0001D400")));
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("s.strasse")));
    // Another character of the same low surrogate half is another name.
    EXPECT_FALSE(c.IsTableToLoad(QString::fromUtf8("s.\u00E4RGER\U00010400")));
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("s.T50")));
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("s.T")));
    // The list is a public member and changes without a call to the connection. Its length stays
    // at 52 here, so a look-up table kept from earlier calls cannot rely on the length to notice.
    c.TablesToLoad[3] = QStringLiteral("other.Name");
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("s.T3")));
    EXPECT_TRUE(c.IsTableToLoad(QStringLiteral("OTHER.name")));
    c.TablesToLoad.append(QStringLiteral("s.T50"));
    EXPECT_TRUE(c.IsTableToLoad(QStringLiteral("s.t50")));
    c.TablesToLoad = QStringList{QStringLiteral("one")};
    EXPECT_FALSE(c.IsTableToLoad(QStringLiteral("s.T1")));
}

// The fixed loading order; only "0" switches a step off.
TEST_F(DBConnectionTest, LoadingOrderAndSwitches)
{
    // The values "no", "00" and an empty one leave a step on, so the value is compared as text and
    // not as a number. Option names ignore case, as REVENGVIEWS shows.
    const struct {
        const char* options;
        const char* calls;
    } cases[] = {
        {"", "sequences domains tables triggers procedures views relationships"},
        {"RevEngSequences=0;RevEngTriggers=0", "domains tables procedures views relationships"},
        {"RevEngProcedures=0;RevEngViews=0;RevEngRelationships=0", "sequences domains tables triggers"},
        {"REVENGVIEWS=0", "sequences domains tables triggers procedures relationships"},
        {"RevEngViews=no;RevEngTriggers=;RevEngSequences=00", "sequences domains tables triggers procedures views relationships"},
    };
    for (const auto& k : cases) {
        dbconntest_Connection c;
        c.ImportOptions.SetAsText(QString::fromLatin1(k.options));
        c.LoadFromDatabase(dbconntest_Dictionary());
        // The first entry is "database", logged by the driver itself; the steps follow it.
        EXPECT_EQ(c.Calls.mid(1).join(' '), QString::fromLatin1(k.calls)) << k.options;
    }
}

TEST_F(DBConnectionTest, IncludeObjectFilters)
{
    // The two include filters work as one: if either has a mask, the name must match a mask of one
    // of them. With ORD* and CUST*, Customers passes through the second and Products fails. Blanks
    // alone count as no filter. A match in either exclude filter removes the name even if *
    // includes it, so Orders_old is dropped by *_OLD.
    const struct {
        const char* include;
        const char* exclude;
        const char* extraInclude;
        const char* extraExclude;
        const char* name;
        bool included;
    } cases[] = {
        {"", "", "", "", "anything", true},
        {"  ", "", "", "", "anything", true},
        {"", "SYS*", "", "", "SYSTABLES", false},
        {"", "SYS*", "", "", "Orders", true},
        {"", "sys*", "", "", "SYSTABLES", false}, // masks ignore case
        {"ORD*", "", "CUST*", "", "Orders", true},
        {"ORD*", "", "CUST*", "", "Customers", true},
        {"ORD*", "", "CUST*", "", "Products", false},
        {"ORD*;", "", "CUST*", "", "Customers", true},
        {"", "", "CUST*", "", "Customers", true},
        {"", "", "CUST*", "", "Orders", false},
        {"*", "TMP*", "", "*_OLD", "Orders_old", false},
        {"*", "TMP*", "", "*_OLD", "TMPX", false},
        {"*", "TMP*", "", "*_OLD", "Orders", true},
        {"dbo.*", "", "", "", "dbo.Orders", true},
        {"dbo.*", "", "", "", "sales.Orders", false},
    };
    for (const auto& k : cases) {
        dbconntest_Connection c;
        c.IncludeFilter = QString::fromLatin1(k.include);
        c.ExcludeFilter = QString::fromLatin1(k.exclude);
        c.ExtraIncludeFilter = QString::fromLatin1(k.extraInclude);
        c.ExtraExcludeFilter = QString::fromLatin1(k.extraExclude);
        EXPECT_EQ(c.IncludeObject(QString::fromLatin1(k.name)), k.included)
            << k.include << " | " << k.exclude << " | " << k.extraInclude << " | " << k.extraExclude << " : "
            << k.name;
    }
}

TEST_F(DBConnectionTest, SmallConversions)
{
    dbconntest_Connection c;
    // A blank and an underscore are equal within the rule, and case is ignored, but the text is
    // not trimmed: " CASCADE" gives 0 like an unknown rule.
    const struct {
        const char* text;
        int rule;
    } rules[] = {
        {"RESTRICT", 1}, {"cascade", 2}, {"SET NULL", 3}, {"set_null", 3}, {"SET DEFAULT", 4},
        {"Set_Default", 4}, {"NO ACTION", 0}, {"", 0}, {" CASCADE", 0},
    };
    for (const auto& r : rules)
        EXPECT_EQ(c.ReferentialRuleFromText(QString::fromLatin1(r.text)), r.rule) << r.text;
    EXPECT_EQ(c.NormalizeCatalogName(QStringLiteral("Asc")), QStringLiteral("ASC"));
    EXPECT_EQ(c.ConvertComment(QStringLiteral(" a\r\nb ")), QStringLiteral(" a\r\nb "));
    EXPECT_TRUE(c.GetExcludedSchemas().isEmpty());
}

// Table names written into statements are delimited inside the connection,
// so a name can never end the identifier and add SQL of its own.
TEST_F(DBConnectionTest, QuoteTableNameForDML)
{
    // Each part between dots is delimited by itself, and a part that already has delimiters does
    // not get a second pair. A delimiter inside a name is removed. An empty part is refused, as in
    // "dbo.". A target without delimiters has nothing to enclose a name with, so there only names
    // that can stand bare pass: sch.T_1$ does, a name with a blank does not.
    const struct {
        const char* id;
        const char* name;
        const char* quoted; // nullptr: refused
    } cases[] = {
        {"quoted83", "Orders", "\"Orders\""},
        {"quoted83", "dbo.Orders", "\"dbo\".\"Orders\""},
        {"quoted83", "\"dbo\".\"Orders\"", "\"dbo\".\"Orders\""},
        {"quoted83", "Order Details", "\"Order Details\""},
        {"quoted83", "x\"; DROP TABLE y; --", "\"x; DROP TABLE y; --\""},
        {"quoted83", "", nullptr},
        {"quoted83", "dbo.", nullptr},
        {"brackets", "dbo.Orders", "[dbo].[Orders]"},
        {"brackets", "[dbo].[Orders]", "[dbo].[Orders]"},
        {"brackets", "a]; DROP TABLE y; --", "[a; DROP TABLE y; --]"},
        {"plain", "ORDERS", "ORDERS"},
        {"plain", "sch.T_1$", "sch.T_1$"},
        {"plain", "ORDERS; DELETE FROM X", nullptr},
        {"plain", "Order Details", nullptr},
    };
    for (const auto& k : cases) {
        dbconntest_Connection c;
        c.SetDBID(QString::fromLatin1(k.id));
        const QString name = QString::fromLatin1(k.name);
        if (k.quoted)
            EXPECT_EQ(c.QuoteTableNameForDML(name), QString::fromLatin1(k.quoted)) << k.id << " " << k.name;
        else
            EXPECT_THROW(c.QuoteTableNameForDML(name), EBRNException) << k.id << " " << k.name;
    }
}

TEST_F(DBConnectionTest, ExcludedSchemasList)
{
    // The override hands out the list text that the base builds from ExcludedSchemas.
    struct Driver : dbconntest_Connection {
        QString GetExcludedSchemas() override { return ExcludedSchemasAsSQLList(); }
    } c;
    // An empty list gives an empty text and not "()", which would be no valid SQL list.
    EXPECT_TRUE(c.GetExcludedSchemas().isEmpty());
    c.ExcludedSchemas = QStringList{QStringLiteral("SYS"), QStringLiteral("O'Brien")};
    // The quote in O'Brien is doubled, so the literal does not end after the O.
    EXPECT_EQ(c.GetExcludedSchemas(), QStringLiteral("('SYS','O''Brien')"));
}

// The password reaches neither the display text nor the stored parameter text.
TEST_F(DBConnectionTest, PasswordStaysHidden)
{
    const QString secret = QStringLiteral("Zq#9secret");
    // The driver name comes from the definition, and the display text may be put together
    // differently for each, so the check runs over many, the empty name included.
    const char* drivers[] = {"oracle",       "mssqlserver", "mysql",  "postgresql", "firebird",
                             "interbase",    "sqlite",      "dbase",  "msaccess2000", "odbc",
                             "googlebigquery", "snowflake", "sql",    ""};
    {
        for (const char* driver : drivers) {
            WriteDefinition(QStringLiteral("drv"), QStringLiteral("D"), QString::fromLatin1(driver), QString(),
                            QString(), false);
            // The connection has to be new in each turn: the id stays drv, and one that has it
            // loaded would not read the rewritten file.
            dbconntest_Connection c;
            c.SetDBID(QStringLiteral("drv"));
            c.ConnectionParameters.SetAsText(QStringLiteral(
                "Host=db.example;Port=5432;DatabaseName=shop;UserName=alice;SchemaName=sales;ServerName=srv;"
                "DatabaseFile=/data/shop.db;DatabaseDirectory=/data;ProjectID=;ConnectionString=DSN=shop"));
            c.ConnectionParameters.SetValue(QStringLiteral("PASSWORD"), secret);
            const QString display = c.GetConnectionDisplayText();
            EXPECT_FALSE(display.contains(secret)) << driver << ": " << display.toStdString();
            const QString text = c.ConnectionParametersTextWithoutPassword();
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("UserName=alice")));
            // The key stays with an empty value; where it stands in the text is left open, hence
            // the two forms.
            EXPECT_TRUE(text.contains(QStringLiteral("PASSWORD=;")) || text.endsWith(QStringLiteral("PASSWORD=")));
            // The connection's own parameters keep it for connecting.
            EXPECT_EQ(c.ConnectionParameters.GetValue(QStringLiteral("Password")), secret);
        }
    }

    dbconntest_Connection c;
    c.SetDBID(QStringLiteral("quoted83"));
    c.ConnectionParameters.SetAsText(QStringLiteral("DatabaseName=shop;Host=db;Password=") + secret);
    EXPECT_EQ(c.GetConnectionDisplayText(), QStringLiteral("shop on db"));
}

// Passwords inside connection texts go too; everything else stays as written.
TEST(ConnectionText, PasswordsAreRemovedFromConnectionStrings)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Lists with semicolons, lists with blanks and the URL form are covered. A value in braces
    // ends at a single closing brace, as a doubled one stands for the character itself:
    // {Zq#9;secret}};x} is one value, semicolons included. Quotes hold a value together in the
    // same way. The key must match as a whole, so PasswordHint and UserPassword keep their values.
    const Case cases[] = {
        {"DSN=shop;UID=alice;PWD=Zq#9secret", "DSN=shop;UID=alice;PWD="},
        {"Driver={PostgreSQL};Server=db;Password=Zq#9secret;Port=5432", "Driver={PostgreSQL};Server=db;Password=;Port=5432"},
        {"Server=db; pwd = Zq#9secret ;Database=x", "Server=db; pwd =;Database=x"},
        {"PWD={Zq#9;secret}};x};DSN=a", "PWD=;DSN=a"},
        {"Password='Zq#9;secret';DSN=a", "Password=;DSN=a"},
        {"host=db user=alice password=Zq#9secret dbname=shop", "host=db user=alice password= dbname=shop"},
        {"host=db password='Zq#9 secret' port=1", "host=db password= port=1"},
        {"postgresql://alice:Zq#9secret@db:5432/shop", "postgresql://alice@db:5432/shop"},
        {"DSN=shop;PasswordHint=x;UserPassword=y", "DSN=shop;PasswordHint=x;UserPassword=y"},
        {"DSN=shop", "DSN=shop"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString result = RemovePasswordsFromConnectionText(QString::fromLatin1(c.text));
        EXPECT_EQ(result, QString::fromLatin1(c.expected)) << c.text;
        EXPECT_FALSE(result.contains(QStringLiteral("secret"))) << c.text;
    }

    dbconntest_Connection connection;
    // The password stands inside the value of another key and, set below, under the short key PWD
    // as well; both have to go.
    connection.ConnectionParameters.SetValue(QStringLiteral("ConnectionString"),
                                             QStringLiteral("Driver={X};PWD=Zq#9secret"));
    connection.ConnectionParameters.SetValue(QStringLiteral("PWD"), QStringLiteral("Zq#9secret"));
    EXPECT_FALSE(connection.ConnectionParametersTextWithoutPassword().contains(QStringLiteral("secret")));
}

TEST_F(DBConnectionTest, ImportModelMaker)
{
    dbconntest_Connection c;
    // Without a maker the answer is null, and callers must expect it.
    SetImportModelMaker({});
    EXPECT_FALSE(c.CreateImportModel());
}

// A connection reads the type texts of many columns: what it learnt of one
// target's data types must give the same columns as a fresh connection, for
// that target and for another one read with the same connection afterwards.
TEST(DBConnectionTypeTest, ColumnDefinitionsReadAlikeWithAConnectionThatReadOthersBefore)
{
    // Uses the definitions of the application instead of the fixture's small ones, and so has to
    // set and clear the folder itself.
    SetAppFolder(testsupport::appDir());
    // The rows are read in turn with the shared connection, so their order matters. "timestamp
    // without time zone" is TIMESTAMP for postgresql15 but stays whole in sqlite, and the last row
    // goes back to postgresql15. Results remembered by the type text alone would give the other
    // target's answer in such a row.
    const struct {
        const char* dbid;
        const char* text;
        const char* listName;
    } cases[] = {
        {"postgresql15", "character varying(40)", "VARCHAR"},
        {"postgresql15", "timestamp without time zone", "TIMESTAMP"},
        {"postgresql15", "int4", "INTEGER"},
        {"postgresql15", "integer", "INTEGER"},
        {"postgresql15", "numeric(12,2)", "NUMERIC"},
        {"postgresql15", "no such type(3)", "NO SUCH TYPE"},
        {"sqlite", "character varying(40)", "VARCHAR"},
        {"sqlite", "int4", "INTEGER"},
        {"sqlite", "timestamp without time zone", "TIMESTAMP WITHOUT TIME ZONE"},
        {"postgresql15", "timestamp without time zone", "TIMESTAMP"},
    };
    dbconntest_Connection shared;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dbid) + " " + c.text);
        TBRNDataDictionary dictionary;
        // The target is given to the dictionary, not to the connections, whose own id stays empty
        // throughout.
        dictionary.SetDBID(QString::fromLatin1(c.dbid));
        auto* table = static_cast<TBRNEntity*>(dictionary.AddNew(ClassOf<TBRNEntity>()));
        TBRNAttribute* once = table->AddAttribute(true);
        TBRNAttribute* again = table->AddAttribute(true);
        dbconntest_Connection fresh;
        fresh.ParseColumnDefinition(once, QString::fromLatin1(c.text));
        shared.ParseColumnDefinition(again, QString::fromLatin1(c.text));
        EXPECT_EQ(once->DataType->ListName, QString::fromLatin1(c.listName));
        EXPECT_EQ(again->DataType->ListName, once->DataType->ListName);
        EXPECT_EQ(again->DataType->Length, once->DataType->Length);
        EXPECT_EQ(again->DataType->Precision, once->DataType->Precision);
        EXPECT_EQ(again->DataType->GetPhysicalText(), once->DataType->GetPhysicalText());
    }
    SetAppFolder(QString());
}
