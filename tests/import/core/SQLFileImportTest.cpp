// SQL script files imported through the connection's reverse engineering:
// decoding, bad input, the log of unused statements and the Chinook scripts
// of six dialects.
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBConnection.h"
#include "dbms/DbmsStartup.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>

// Runs whole SQL script files through the reverse engineering of TDBConnection and checks the data
// dictionary and the messages that come out. SetUp prepares the target definitions and installs a
// maker for the SQLite import model, which works in a temporary folder. A test writes its script
// into the same folder with Write, or takes one from the corpus, and passes the path with a target
// id to Import. The tests then look up entities, count objects or search the log. The model maker
// outlives a single test, so TearDown registers the standard one again.
class SQLFileImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to be known before the DBMS start-up, because the type definitions of the
        // targets lie below it.
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        const QString folder = dir.path();
        const QString script = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // Folder and script are captured by value: the maker is called later, during an import,
        // when the locals of SetUp are gone.
        SetImportModelMaker([folder, script] { return std::make_unique<TBRNSQLiteImportModel>(folder, script); });
    }
    // The maker set in SetUp holds the path of this fixture's folder. Registering again keeps a
    // later test from working with that path.
    void TearDown() override { RegisterSQLiteImportModel(); }

    // Imports a file for a target; the connection's messages in messages.
    bool Import(const QString& dbid, const QString& file, TBRNDataDictionary& dd, QStringList* messages = nullptr)
    {
        // A connection per import keeps the messages of one script apart from those of the next,
        // which the checks on the log depend on.
        TDBConnection connection;
        connection.SetDBID(dbid);
        // Connection and dictionary must name the same target, as the dictionary's type list
        // decides what the column types are called.
        dd.SetDBID(dbid);
        const bool done = connection.ReverseEngineer(&dd, file);
        // The messages are copied out because the connection ends with this method. If the import
        // throws, this point is not reached and the caller's list stays as it was.
        if (messages)
            *messages = connection.Messages;
        return done;
    }
    // Gives back the full path, ready for Import. A name used twice must end up with the new
    // content alone; the cut test writes cut.sql again for every length.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString file = dir.file(name);
        testsupport::writeBytes(file, bytes);
        return file;
    }
    // The flag picks what is counted: true for relationships, false for entities.
    static int Count(const TBRNDataDictionary& dd, bool relationships)
    {
        QList<TBRNNamedObject*> list;
        if (relationships)
            dd.GetRelationships(list);
        else
            dd.GetEntities(list);
        return int(list.size());
    }

    // Serves both as working folder of the import model and as the place of the test scripts, so
    // the binary test can look here for leftover databases.
    testsupport::TempDir dir;
};

// Five files hold the same text in different encodings and must give the same column names. The
// Latin-1 file has no mark, but its sharp s is the single byte DF followed by a plain letter,
// which is not valid UTF-8, so the bytes alone tell the two apart.
TEST_F(SQLFileImportTest, ScriptsAreDecodedByTheirBytes)
{
    const QString script = QStringLiteral("CREATE TABLE kunde (stra\u00dfe VARCHAR(20), na\u00efve INTEGER);\n");
    // QStringEncoder writes no byte order mark unless asked to, so the cases below put FF FE or FE
    // FF in front themselves. Half of the bytes in these two files are zero, and still they must
    // not be taken for a binary file.
    QStringEncoder utf16le(QStringEncoder::Utf16LE);
    QStringEncoder utf16be(QStringEncoder::Utf16BE);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.sql", script.toUtf8()},
        {"utf8bom.sql", QByteArray("\xEF\xBB\xBF") + script.toUtf8()},
        {"utf16le.sql", QByteArray("\xFF\xFE") + QByteArray(utf16le(script))},
        {"utf16be.sql", QByteArray("\xFE\xFF") + QByteArray(utf16be(script))},
        {"latin1.sql", script.toLatin1()},
    };
    for (const auto& c : cases) {
        TBRNDataDictionary dd;
        ASSERT_TRUE(Import(QStringLiteral("postgresql15"), Write(QString::fromLatin1(c.name), c.bytes), dd)) << c.name;
        // The cast of a null pointer is null again, so a table that was not found and an object of
        // another class both end at the assertion below.
        auto* entity = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("kunde")));
        ASSERT_TRUE(entity) << c.name;
        EXPECT_TRUE(entity->FindAttributeByName(QStringLiteral("stra\u00dfe"))) << c.name;
        EXPECT_TRUE(entity->FindAttributeByName(QStringLiteral("na\u00efve"))) << c.name;
    }
}

TEST_F(SQLFileImportTest, BinaryFileIsRefused)
{
    // The literal stops at its terminating zero, so the zero byte that makes the content binary is
    // appended by itself. The file has 15 + 1 + 200 = 216 bytes and starts like an SQLite
    // database.
    QByteArray bytes("SQLite format 3");
    bytes.append('\0');
    bytes.append(QByteArray(200, '\x01'));
    TBRNDataDictionary dd;
    try {
        Import(QStringLiteral("postgresql15"), Write(QStringLiteral("model.db"), bytes), dd);
        // Reached when no exception came. FAIL leaves the test at once, so the checks on the
        // dictionary and the folder run after a refusal only.
        FAIL() << "a binary file was imported";
    } catch (const EBRNException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("binary"))) << e.Message().toStdString();
    }
    // The refusal has to come before anything is loaded: the dictionary is still empty.
    EXPECT_EQ(Count(dd, false), 0);
    // No working copy is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("importmodel?*.db")}).filter(QRegularExpression(
                    QStringLiteral("^importmodel[0-9]+\\.db$"))).isEmpty());
}

TEST_F(SQLFileImportTest, UnusedStatementsAreLoggedWithACount)
{
    // Statements 1 and 3 become tables, 2 and 4 have no place in the model. The mix shows that the
    // log numbers a statement by its position in the script and not among the unused ones.
    const QByteArray script = "CREATE TABLE a (id INTEGER PRIMARY KEY);\n"
                              "INSERT INTO a VALUES (1);\n"
                              "CREATE TABLE b (id INTEGER, aid INTEGER REFERENCES a (id));\n"
                              "GRANT SELECT ON a TO somebody;\n";
    TBRNDataDictionary dd;
    QStringList messages;
    ASSERT_TRUE(Import(QStringLiteral("postgresql15"), Write(QStringLiteral("s.sql"), script), dd, &messages));
    EXPECT_EQ(Count(dd, false), 2);
    // The one relationship comes from the REFERENCES clause on the column aid.
    EXPECT_EQ(Count(dd, true), 1);
    // Joined into one text, the checks do not depend on which message holds a line or how many
    // messages there are.
    const QString log = messages.join(QLatin1Char('\n'));
    // Whether the logged text keeps the closing semicolon is left open; either form passes.
    EXPECT_TRUE(log.contains(QStringLiteral("Statement 2 \"INSERT INTO a VALUES (1);\"")) ||
                log.contains(QStringLiteral("Statement 2 \"INSERT INTO a VALUES (1)\"")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Statement 4 \"GRANT SELECT ON a TO somebody"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("2 of 4 statements"))) << log.toStdString();
}

// A script cut anywhere imports what lies before the cut and never fails.
TEST_F(SQLFileImportTest, CutScriptImportsWhatLiesBeforeTheCut)
{
    const QByteArray script = "CREATE TABLE a (id INTEGER NOT NULL, name VARCHAR(20), PRIMARY KEY (id));\n"
                              "CREATE TABLE b (id INTEGER, aid INTEGER, CONSTRAINT fk_b FOREIGN KEY (aid) "
                              "REFERENCES a (id));\n"
                              "CREATE INDEX ix_b ON b (aid);\n";
    // Length of the first statement with its semicolon and line break: the pair is found at 72, so
    // the value is 74.
    const int firstEnd = int(script.indexOf(";\n")) + 2;
    // Steps of seven characters hit names, brackets, keywords and blanks in turn. The first step,
    // 0, imports an empty file, which must not throw either.
    for (int cut = 0; cut <= script.size(); cut += 7) {
        TBRNDataDictionary dd;
        // The result of Import is not looked at, since a short cut may hold no usable statement.
        // What counts is that no exception leaves the call.
        ASSERT_NO_THROW(Import(QStringLiteral("postgresql15"), Write(QStringLiteral("cut.sql"), script.left(cut)), dd))
            << cut;
        // With 74 as the end of the first statement, 77 is the first cut that gets here. For
        // shorter ones nothing is said about the content.
        if (cut >= firstEnd) {
            auto* a = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("a")));
            ASSERT_TRUE(a) << cut;
            // Two columns, because the PRIMARY KEY clause in the same list must not be read as a
            // third.
            EXPECT_EQ(a->AttributeCount(), 2) << cut;
        }
    }
}

TEST_F(SQLFileImportTest, ChinookGivesTheSameTablesInEveryDialect)
{
    const QString corpus = testsupport::chinookCorpus();
    // The corpus is optional, so its absence skips the test instead of failing it. One script
    // stands for the whole set; if another is missing, the import of that case fails.
    if (!QFile::exists(corpus + QStringLiteral("Chinook_Sqlite.sql")))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    // The dbid is the target the script is read for and need not match the file's dialect: the Db2
    // script is read with the target sql. The last number is how many user-defined indexes the
    // script must give, none for Oracle.
    const struct {
        const char* file;
        const char* dbid;
        int indexes;
    } cases[] = {
        {"Chinook_PostgreSql.sql", "postgresql15", 11}, {"Chinook_MySql.sql", "mysql8", 11},
        {"Chinook_Sqlite.sql", "sqlite", 11},           {"Chinook_Oracle.sql", "oracle12", 0},
        {"Chinook_SqlServer.sql", "sql", 11},           {"Chinook_Db2.sql", "sql", 11},
    };
    // Filled by the first script and compared with the ones after it, so no list of names and
    // column counts has to be kept here.
    QStringList reference;
    for (const auto& c : cases) {
        TBRNDataDictionary dd;
        QStringList messages;
        ASSERT_TRUE(Import(QString::fromLatin1(c.dbid), corpus + QString::fromLatin1(c.file), dd, &messages)) << c.file;
        QList<TBRNNamedObject*> entities;
        dd.GetEntities(entities);
        QStringList names;
        int indexes = 0;
        for (TBRNNamedObject* o : entities) {
            // The cast is unchecked and relies on GetEntities listing nothing but entities.
            auto* e = static_cast<TBRNEntity*>(o);
            // The PostgreSQL script writes the names in snake case.
            names << e->Name.toLower().remove(QLatin1Char('_')) + QLatin1Char('(') + QString::number(e->AttributeCount()) + QLatin1Char(')');
            // Indexes that belong to keys are left out, as their number says nothing about the
            // CREATE INDEX statements.
            for (int i = 0; i < e->Indexes.Count(); ++i)
                if (e->GetIndex(i)->KeyKind == ikUserDefined)
                    ++indexes;
        }
        // Sorting takes the order of the CREATE statements out of the comparison. InvoiceLine and
        // invoice_line both appear as invoiceline followed by the column count in brackets.
        names.sort();
        EXPECT_EQ(names.size(), 11) << c.file << ": " << names.join(u' ').toStdString();
        EXPECT_EQ(Count(dd, true), 11) << c.file;
        EXPECT_EQ(indexes, c.indexes) << c.file;
        if (reference.isEmpty())
            reference = names;
        else
            EXPECT_EQ(names, reference) << c.file;
    }
}

// National character types come back under the name the target's type list
// gives them, not as the plain character types; where the list has none
// (MySQL), in the national character set.
TEST_F(SQLFileImportTest, NationalCharacterTypesKeepTheirNames)
{
    const struct {
        const char* dbid;
        const char* columns;
        const char* expected; // the columns' types as "column TYPE(length)[ charset]", in order
    } cases[] = {
        {"sqlite", "a NVARCHAR(40), b NCHAR(3), c VARCHAR(7)", "a NVARCHAR(40) b NCHAR(3) c VARCHAR(7)"},
        {"mssqlserver2022", "a NVARCHAR(40), b NCHAR(3), c VARCHAR(7)", "a NVARCHAR(40) b NCHAR(3) c VARCHAR(7)"},
        {"sql", "a NATIONAL CHARACTER VARYING(40), b NCHAR(3), c NATIONAL CHARACTER(2)",
         "a NVARCHAR(40) b NCHAR(3) c NCHAR(2)"},
        {"oracle12", "a NVARCHAR2(40), b NCHAR(3), c VARCHAR2(7)", "a NVARCHAR2(40) b NCHAR(3) c VARCHAR2(7)"},
        {"db2v11", "a NVARCHAR(40), b NCHAR(3)", "a VARGRAPHIC(40) b GRAPHIC(3)"},
        // MySQL's are its plain types in the national character set.
        {"mysql8", "a NVARCHAR(40), b NCHAR(3), c VARCHAR(7), d NATIONAL CHARACTER(2)",
         "a VARCHAR(40) utf8mb3 b CHAR(3) utf8mb3 c VARCHAR(7) d CHAR(2) utf8mb3"},
    };
    for (const auto& c : cases) {
        TBRNDataDictionary dd;
        // The columns stand in a bare table t, so a difference in the result can come from the
        // types alone.
        const QString file = Write(QStringLiteral("n.sql"), QByteArray("CREATE TABLE t (") + c.columns + ");\n");
        ASSERT_TRUE(Import(QString::fromLatin1(c.dbid), file, dd)) << c.dbid;
        auto* entity = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("t")));
        ASSERT_TRUE(entity) << c.dbid;
        QStringList types;
        // Attributes are read in the order of the columns, which the expected text relies on.
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            const TBRNAttribute* a = entity->GetAttribute(i);
            QString type = a->Name + QLatin1Char(' ') + a->DataType->ListName + QLatin1Char('(') +
                           a->DataType->Length + QLatin1Char(')');
            // A character set is added only where the column has one. For MySQL, NVARCHAR(40)
            // gives "VARCHAR(40) utf8mb3", while the plain VARCHAR(7) gives no third word.
            if (!a->DataType->CharacterSet().isEmpty())
                type += QLatin1Char(' ') + a->DataType->CharacterSet();
            types << type;
        }
        // As std::string the result is compared with the expected characters and not with a
        // pointer, and a failure prints readable text.
        EXPECT_EQ(types.join(QLatin1Char(' ')).toStdString(), c.expected) << c.dbid;
    }
}

// The connection's import options reach the loading of the rows.
TEST_F(SQLFileImportTest, ImportOptionsTurnStepsOff)
{
    const QString file = Write(QStringLiteral("o.sql"), "CREATE TABLE a (id INTEGER PRIMARY KEY, n INTEGER);\n"
                                                        "CREATE INDEX ix_a ON a (n);\n"
                                                        "CREATE VIEW v AS SELECT id FROM a;\n");
    // The run with default options comes first and shows that the script does yield an index and a
    // view. The zeros of the second run are then due to the options.
    for (const bool on : {true, false}) {
        TDBConnection connection;
        connection.SetDBID(QStringLiteral("postgresql15"));
        if (!on) {
            // The options belong to the connection and must be set before ReverseEngineer, which
            // is why this test does not go through Import.
            connection.ImportOptions.SetValue(QStringLiteral("RevEngIndexes"), QStringLiteral("0"));
            connection.ImportOptions.SetValue(QStringLiteral("RevEngViews"), QStringLiteral("0"));
        }
        TBRNDataDictionary dd;
        dd.SetDBID(QStringLiteral("postgresql15"));
        ASSERT_TRUE(connection.ReverseEngineer(&dd, file));
        auto* a = dynamic_cast<TBRNEntity*>(dd.FindEntity(QStringLiteral("a")));
        // The table is expected in both runs: turning off indexes and views must not cost the
        // table they refer to.
        ASSERT_TRUE(a);
        // Counting by kind leaves out an index of the primary key, so the expected values are
        // exactly 1 and 0.
        int indexes = 0;
        for (int i = 0; i < a->Indexes.Count(); ++i)
            if (a->GetIndex(i)->KeyKind == ikUserDefined)
                ++indexes;
        QList<TBRNNamedObject*> views;
        dd.GetViews(views);
        EXPECT_EQ(indexes, on ? 1 : 0);
        EXPECT_EQ(views.size(), on ? 1 : 0);
    }
}
