/*
 * Checks how a target database definition is read from a .def file, queried and written back, and
 * the routines that turn its values into SQL text. Tests that need files use a fixture which
 * points the process-wide application folder at a temporary one: they write a definition, load it
 * by its id and compare the fields of the settings object with the text written. The others set
 * fields directly or call the routines with tables of cases. Loading must come before any check of
 * a default, because a new object holds only empty and zero values. Damage to a file is recorded
 * by the load and raised only by a separate check.
 */
#include <gtest/gtest.h>

#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "support/TestSupport.h"

#include <QDir>

// An application folder of its own with a "definitions" folder.
class DatabaseSettingsTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so every test gets its own folder and no
    // definition of one test is visible to another.
    testsupport::TempDir app;
    QString defs;
    void SetUp() override
    {
        // The file name is appended to defs as it stands, so the trailing slash set here is
        // needed: without it "t.def" would land beside the folder as "definitionst.def".
        QDir(app.path()).mkpath("definitions");
        defs = app.path() + "/definitions/";
        SetAppFolder(app.path());
    }
    // The application folder outlives the fixture object. Clearing it keeps a later test from
    // looking for definitions in a temporary folder that belonged to this one.
    void TearDown() override { SetAppFolder(QString()); }
    void write(const QString& name, const QByteArray& text) { testsupport::writeBytes(defs + name, text); }
    // Takes the id, not the file name: "empty" reads "empty.def". Errors of LoadDefinition pass
    // through, which the tests of missing files rely on.
    void load(TBRNDatabaseSettings& s, const QString& id)
    {
        s.ID = id;
        s.LoadDefinition();
    }
};

TEST(DatabaseSettingsKeys, TableHoldsEveryKeyOnce)
{
    const auto& keys = TBRNDatabaseSettings::DefinitionKeys();
    // The count is pinned, so adding or removing a key means changing this number too. The loops
    // below compare each pair once, ignoring case and section, so a name may not be used again
    // even in another section.
    EXPECT_EQ(keys.size(), 228u);
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(QString(keys[i].Key).compare(keys[j].Key, Qt::CaseInsensitive) == 0) << keys[i].Key;
    // The lookup ignores case in both section and key, but the section has to be the right one:
    // the same key asked for under "general" gives a null pointer.
    EXPECT_NE(TBRNDatabaseSettings::FindDefinitionKey("SQLCOMMANDS", "sqlcreatetable"), nullptr);
    EXPECT_EQ(TBRNDatabaseSettings::FindDefinitionKey("general", "sqlcreatetable"), nullptr);
}

TEST_F(DatabaseSettingsTest, NewDefinitionIsEmpty)
{
    // The constructor applies no defaults. maxtablenamelength is 0 here and becomes 30 only when a
    // definition without that key is loaded.
    TBRNDatabaseSettings s;
    EXPECT_EQ(s.dbmsname, QString());
    EXPECT_EQ(s.maxtablenamelength, 0);
    EXPECT_FALSE(s.enableindexes);
    EXPECT_TRUE(s.idxordercodes.isEmpty());
    EXPECT_EQ(s.REDBParams.GetCount(), 0);
}

TEST_F(DatabaseSettingsTest, EmptyFileGivesEveryDefault)
{
    // An empty file is a valid definition, so each value checked below comes from the defaults and
    // none from the file.
    write("empty.def", "");
    TBRNDatabaseSettings s;
    load(s, "empty");
    EXPECT_EQ(s.dbmsname, QString("default target"));
    EXPECT_EQ(s.targettype, QString("SQL"));
    EXPECT_EQ(s.GetTargetType(), ttSQL);
    EXPECT_EQ(s.TERMINATOR, QString(";"));
    EXPECT_EQ(s.BLOCKTERMINATOR, QString(";"));
    EXPECT_EQ(s.BLOCKCOMMENTBEGIN, QString("//"));
    EXPECT_EQ(s.LINECOMMENT, QString("//"));
    EXPECT_EQ(s.QUOTE, QString("\""));
    EXPECT_EQ(s.reservedwordsfile, QString("reservedwords.txt"));
    EXPECT_EQ(s.maxtablenamelength, 30);
    EXPECT_EQ(s.maxconstraintnamelength, 30);
    EXPECT_TRUE(s.enableindexes);
    EXPECT_FALSE(s.enabletriggers);
    EXPECT_TRUE(s.uniquealwaysnotnull);
    EXPECT_TRUE(s.EnableSeqIncrement);
    // An empty entry is a choice of its own, meaning that nothing is written. The default
    // ";ASC;DESC" therefore splits into three entries, the first one empty, and must not be
    // shortened to two.
    EXPECT_EQ(s.idxtypecodes, QStringList({"", "UNIQUE"}));
    EXPECT_EQ(s.idxordercodes, QStringList({"", "ASC", "DESC"}));
    EXPECT_EQ(s.idxordercodesText, QString(";ASC;DESC"));
    // Where the default itself is empty the list has no entries at all, rather than one empty
    // entry.
    EXPECT_TRUE(s.pkclustering.isEmpty());
    EXPECT_TRUE(s.seqcyclecodes.isEmpty());
    // One bit per rule in the order named: 1, 2, 4, 8 and 16, which add up to 0x1F.
    EXPECT_EQ(s.refintondelete, 0x1Fu); // None, Restrict, Cascade, Set Null, Set Default
    EXPECT_EQ(s.refintonupdate, 0x01u); // None
    // Bit 1 stands for Entity, the only kind that gets a prefix by default.
    EXPECT_EQ(s.applyprefixto, 1u << 1);
    EXPECT_EQ(s.internaltextformat, 0);
    EXPECT_EQ(s.schemalabel, QString("Schema"));
    EXPECT_EQ(s.seqlabel, QString("Sequence"));
    EXPECT_EQ(s.autoinclabel, QString("Identity"));
    EXPECT_EQ(s.SQLCreateTable, QString());
    EXPECT_TRUE(s.ReservedWords.isEmpty());
}

TEST_F(DatabaseSettingsTest, ValuesAsWritten)
{
    // The first line stands before any section and must not count: the value under [GENERAL] wins.
    // Section and key names are matched without regard to case, and the blanks around "=" and at
    // the line end are dropped.
    write("t.def",
          "dbmsname=before any section\r\n"
          "[GENERAL]\r\n"
          "DBMSName = My Target \r\n"
          "familyname=\r\n"
          "drivername=postgresql\r\n"
          "[scriptelements]\r\n"
          "internaltextformat=Upper case\r\n"
          "QUOTE='\r\n"
          "[schemas]\r\n"
          "schemalabel=   \r\n"
          "schemaslabel=Owners\r\n"
          "[sequences]\r\n"
          "seqlabel=\r\n"
          "seqcyclecodes=;CYCLE;NOCYCLE\r\n"
          "EnableSeqMin=yes\r\n"
          "EnableSeqMax=0\r\n"
          "[supported]\r\n"
          "enableindexes=\r\n"
          "enableviews=2\r\n"
          "pkclustering=CLUSTERED;\r\n"
          "[namelengths]\r\n"
          "maxtablenamelength=abc\r\n"
          "maxcolumnnamelength=64\r\n"
          "[prefixes]\r\n"
          "applyprefixto=entity;VIEW;table\r\n"
          "[refint]\r\n"
          "refintondelete=rcnd\r\n"
          "refintonupdate=xRxD\r\n"
          "[autonumber]\r\n"
          "simulateautonumber=259\r\n"
          "autonumberdefaulttemplate=nextval(%s)#13#10x\r\n"
          "[triggers]\r\n"
          "autonumbertriggertemplate=BEGIN#13#10  x;#13#10END\r\n"
          "[reverseengineering]\r\n"
          "reInfoText=line 1#13#10line 2\r\n"
          "[sqlcommands]\r\n"
          "SQLCreateTable=CREATE TABLE %TABLENAME% (#13#10%COLUMNS%#13#10) ; comment stays\r\n"
          "; SQLDropTable=DROP\r\n");
    TBRNDatabaseSettings s;
    load(s, "t");
    EXPECT_EQ(s.dbmsname, QString("My Target"));
    EXPECT_EQ(s.familyname, QString());
    // The file holds words and the field a number: "Upper case" is read as 1, while the default 0
    // is saved as "Mixed case".
    EXPECT_EQ(s.internaltextformat, 1);
    // QUOTE is a single quote here, so the one inside the text is doubled and the whole is wrapped
    // in the same character.
    EXPECT_EQ(s.QuoteStringLiteral("it's", false), QString("'it''s'"));
    EXPECT_EQ(s.schemalabel, QString("Schema"));  // blank: default
    EXPECT_EQ(s.schemaslabel, QString("Owners"));
    EXPECT_EQ(s.seqlabel, QString());              // empty stays empty
    // The leading ";" gives an empty first choice, just as the trailing ";" of pkclustering below
    // gives an empty last one.
    EXPECT_EQ(s.seqcyclecodes, QStringList({"", "CYCLE", "NOCYCLE"}));
    EXPECT_TRUE(s.EnableSeqMin);                   // not an integer: default on
    EXPECT_FALSE(s.EnableSeqMax);
    EXPECT_TRUE(s.enableindexes);                  // empty: not an integer, default on
    // The file says 2, so a switch is on for a value other than 1 as well; the 0 of EnableSeqMax
    // turns it off.
    EXPECT_TRUE(s.enableviews);
    EXPECT_EQ(s.pkclustering, QStringList({"CLUSTERED", ""}));
    // "abc" is no number, so the length falls back to the default of 30 instead of 0, while the
    // valid 64 on the next key is taken.
    EXPECT_EQ(s.maxtablenamelength, 30);
    EXPECT_EQ(s.maxcolumnnamelength, 64);
    // "table" is not one of the known kinds and is skipped without spoiling its neighbours. That
    // leaves bit 1 for Entity and bit 15 for View.
    EXPECT_EQ(s.applyprefixto, (1u << 1) | (1u << 15));
    EXPECT_TRUE(s.HasPrefixKind(15));
    EXPECT_EQ(s.refintondelete, 0x01u);            // lower-case letters allow only None
    // Unknown letters are passed over. None is included without being written, so "xRxD" gives 1 +
    // 2 + 16 = 0x13.
    EXPECT_EQ(s.refintonupdate, 0x01u | 0x02u | 0x10u);
    // 259 is 256 + 3, and only the 3 fits into the byte.
    EXPECT_EQ(s.simulateautonumber, 3);            // kept in one byte
    EXPECT_EQ(s.autonumberdefaulttemplate, QString("nextval(%s)\r\nx"));
    EXPECT_EQ(s.autonumbertriggertemplate, QString("BEGIN\r\n  x;\r\nEND"));
    // Only the two autonumber templates are decoded.
    EXPECT_EQ(s.reInfoText, QString("line 1#13#10line 2"));
    // A semicolon starts a comment only at the beginning of a line. Inside a value it is ordinary
    // text, which SQL needs, whereas the SQLDropTable line begins with one and so leaves that
    // field empty.
    EXPECT_EQ(s.SQLCreateTable, QString("CREATE TABLE %TABLENAME% (#13#10%COLUMNS%#13#10) ; comment stays"));
    EXPECT_EQ(s.SQLDropTable, QString());
    // The id "T" finds "t.def" despite its case. An empty id gives an empty driver name instead of
    // an error.
    EXPECT_EQ(GetTargetDriverName("T"), QString("postgresql"));
    EXPECT_EQ(GetTargetDriverName(""), QString());
}

TEST_F(DatabaseSettingsTest, ParameterSets)
{
    // A semicolon separates the settings of a set but also occurs inside the double parentheses of
    // CONNECTIONTYPE, so the group has to be recognised before the text is split.
    write("p.def",
          "[reverseengineering]\n"
          "redbparams=HOST=localhost;PORT=5432;CONNECTIONTYPE=((Server|File)(SERVERNAME=srv;DATABASENAME=db|DATABASEFILE=x.db));USERNAME=;\n"
          "[forwardengineering]\n"
          "fedbparams=SQLCREATEFILE=create.sql;SQLDROPFILE=;\n"
          "[modifydatabase]\n"
          "moddbparams=SQLMODIFYFILE=modify.sql\n");
    TBRNDatabaseSettings s;
    load(s, "p");
    // The group is kept whole under GRPCONNECTIONTYPE, then comes the setting itself with its
    // first option, Server, and then the settings of both options in a flat row. The semicolon at
    // the end of the value adds no empty setting.
    EXPECT_EQ(s.REDBParams.GetAsText(),
              QString("HOST=localhost;PORT=5432;GRPCONNECTIONTYPE=((Server|File)(SERVERNAME=srv;DATABASENAME=db|DATABASEFILE=x.db));"
                      "CONNECTIONTYPE=Server;SERVERNAME=srv;DATABASENAME=db;DATABASEFILE=x.db;USERNAME="));
    EXPECT_EQ(s.FEDBParams.GetAsText(), QString("SQLCREATEFILE=create.sql;SQLDROPFILE="));
    // The name is looked up in lower case although the file has it in capitals.
    EXPECT_EQ(s.MODDBParams.GetValue("sqlmodifyfile"), QString("modify.sql"));

    // Loading a missing id raises the not-found message and leaves the sets,
    // choice lists and word lists empty; other values stay.
    s.ID = "missing";
    try {
        s.LoadDefinition();
        // FAIL also returns from the test, so the checks after the catch block run only once the
        // expected error was raised.
        FAIL() << "no error";
    } catch (const EDatabaseDefinitionError& e) {
        EXPECT_EQ(e.Message(), QString("Database definition file \"missing.def\" not found. Project is based on a "
                                       "non existing target DBMS. Did you remove a definition (*.def) file?"));
    }
    EXPECT_EQ(s.REDBParams.GetCount(), 0);
    EXPECT_EQ(s.FEDBParams.GetCount(), 0);
    EXPECT_TRUE(s.idxordercodes.isEmpty());
    // "p.def" has no dbmsname, so this is the default set by the first load; the failed load did
    // not touch it.
    EXPECT_EQ(s.dbmsname, QString("default target"));
}

TEST_F(DatabaseSettingsTest, TargetIdIsNoPath)
{
    // A definition outside the definitions folder is never reached.
    testsupport::writeBytes(app.file("outside.def"), "[general]\ndbmsname=Outside\n");
    // A step upwards, an absolute path, a subfolder, the parent folder alone and no id at all.
    const char* const ids[] = {"../outside", "/etc/passwd", "a/b", "..", ""};
    for (const char* id : ids) {
        TBRNDatabaseSettings s;
        s.ID = id;
        try {
            s.LoadDefinition();
            ADD_FAILURE() << "loaded " << id;
        } catch (const EDatabaseDefinitionError& e) {
            // A refused id gives the same message as a missing definition, with the id shown as it
            // was given.
            EXPECT_TRUE(e.Message().startsWith(QString("Database definition file \"%1.def\" not found.").arg(id)));
        }
        // Saving has to refuse the id by itself, since it can be called on an object whose load
        // failed.
        EXPECT_THROW(s.SaveDefinition(), EDatabaseDefinitionError);
    }
    // The refused save may leave neither a temporary file beside the target nor a changed target;
    // the next check compares the bytes.
    EXPECT_FALSE(QFile::exists(app.file("definitions/../outside.def.tmp")));
    EXPECT_EQ(testsupport::readBytes(app.file("outside.def")), QByteArray("[general]\ndbmsname=Outside\n"));
}

TEST_F(DatabaseSettingsTest, DefinitionFileFoundIgnoringCase)
{
    // Stem and extension both differ in case from what the id "mytarget" leads to. On a file
    // system that tells case apart, opening the name directly would fail.
    write("MyTarget.DEF", "[general]\ndbmsname=Mine\n");
    TBRNDatabaseSettings s;
    load(s, "mytarget");
    EXPECT_EQ(s.dbmsname, QString("Mine"));
}

TEST_F(DatabaseSettingsTest, WordLists)
{
    testsupport::TempDir elsewhere;
    testsupport::writeBytes(elsewhere.file("words.txt"), "SELECT\r\nfrom\r\n");
    // A line with "DEFAULT:" in any case stays in the reserved words in full, and the part after
    // the colon also goes to DefaultValueKeywords. The bare word DEFAULT is only a reserved word.
    write("Reserved.TXT", "SELECT\r\nTABLE\r\nDEFAULT:CURRENT_DATE\r\ndefault:now\r\nDEFAULT\r\n");
    write("kw.txt", "VARCHAR\nINTEGER\n");
    write("a.def", "[general]\nreservedwordsfile=reserved.txt\nkeywordsfile=kw.txt\n");
    // The word list is given here by its full path outside the definitions folder, while "a.def"
    // above uses a plain name that is looked up in that folder ignoring case. The keywords file
    // named here does not exist.
    write("b.def", QString("[general]\nreservedwordsfile=%1\nkeywordsfile=nothing.txt\n").arg(elsewhere.file("words.txt")).toUtf8());
    TBRNDatabaseSettings a;
    load(a, "a");
    EXPECT_EQ(a.ReservedWords, QStringList({"SELECT", "TABLE", "DEFAULT:CURRENT_DATE", "default:now", "DEFAULT"}));
    EXPECT_EQ(a.DefaultValueKeywords, QStringList({"CURRENT_DATE", "now"}));
    EXPECT_EQ(a.Keywords, QStringList({"VARCHAR", "INTEGER"}));
    TBRNDatabaseSettings b;
    load(b, "b");
    EXPECT_EQ(b.ReservedWords, QStringList({"SELECT", "from"}));
    // A missing word list leaves its list empty and the load succeeds, unlike a missing
    // definition, which raises an error.
    EXPECT_TRUE(b.Keywords.isEmpty());
    EXPECT_TRUE(b.DefaultValueKeywords.isEmpty());
}

// The text is broken into words at blanks, hyphens and parentheses, and one reserved word among
// them is enough. Only whole words count: "my order" is reserved by ORDER, but "orders" is not.
TEST(DatabaseSettingsRoutines, IsReservedWord)
{
    const QStringList words = {"SELECT", "ORDER", "current_date"};
    const QStringList withEmptyLine = {"SELECT", ""};
    struct Case { const char* text; const QStringList* list; bool expected; };
    const Case cases[] = {
        {"select", &words, true},
        {"Customer", &words, false},
        {"", &words, false},
        {"   ", &words, false},
        {"ORDER-LINE", &words, true},
        {"my order", &words, true},
        {"f(Current_Date)", &words, true},
        {"orders", &words, false},
        {"select", nullptr, false},
        // An empty line in a word list makes no text with a blank reserved.
        {"customer name", &withEmptyLine, false},
        {"a-b", &withEmptyLine, false},
    };
    // The routine takes a list, not a pointer, so a row with nullptr is run against this empty
    // list, in which nothing is reserved.
    const QStringList none;
    for (const Case& c : cases)
        EXPECT_EQ(IsReservedWord(c.text, c.list ? *c.list : none), c.expected) << c.text;
}

TEST(DatabaseSettingsRoutines, ConvertersOfRulesAndKinds)
{
    // None is always part of the result and has no letter. Empty text therefore reads as 1, and 1
    // is written back as empty text.
    EXPECT_EQ(RefIntRulesFromText(""), 1u);
    EXPECT_EQ(RefIntRulesFromText("DCNR"), 0x1Fu);
    // The letters come out in the fixed order R, C, N, D whatever order they were read in, so
    // "DCNR" is saved as "RCND".
    EXPECT_EQ(RefIntRulesToText(0x1Fu), QString("RCND"));
    EXPECT_EQ(RefIntRulesToText(0x01u), QString());
    EXPECT_EQ(RefIntRulesToText(RefIntRulesFromText("ND")), QString("ND"));
    EXPECT_EQ(PrefixKindsFromText("view;Index;TRIGGER;sequence;Entity"), (1u << 1) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 15));
    // Kinds are also written in a fixed order and with fixed capitals; the order and case of the
    // input are lost.
    EXPECT_EQ(PrefixKindsToText(PrefixKindsFromText("view;Index;TRIGGER;sequence;Entity")),
              QString("Entity;Trigger;Sequence;Index;View"));
    EXPECT_EQ(PrefixKindsFromText("Entity ; View"), 0u); // words are not trimmed
    EXPECT_EQ(PrefixKindsToText(0), QString());
}

// A group has the form NAME=((options)(settings)), with "|" between the options and between their
// settings. It becomes the raw group under GRPNAME, then NAME with the first option, then the
// settings of every option, so M with x and y gives GRPM, M=x, P=1, Q=2 and R=3. Empty items
// between semicolons are dropped.
TEST(DatabaseSettingsRoutines, ExpandParameterGroups)
{
    struct Case { const char* text; QStringList expected; };
    const Case cases[] = {
        {"", {}},
        {"A=1;;B=2;", {"A=1", "B=2"}},
        {"M=((x|y)(P=1;Q=2|R=3))",
         {"GRPM=((x|y)(P=1;Q=2|R=3))", "M=x", "P=1", "Q=2", "R=3"}},
        // Two groups beside plain items.
        {"A=1;M=((x|y)(P=1|Q=2));N=((u)(S=3));B=2",
         {"A=1", "GRPM=((x|y)(P=1|Q=2))", "M=x", "P=1", "Q=2", "GRPN=((u)(S=3))", "N=u", "S=3", "B=2"}},
        // A group with an empty option list still gives its own setting.
        {"M=(()(P=1))", {"GRPM=(()(P=1))", "M=", "P=1"}},
        // The first "))" before the first "((": no groups; the text is cut at ";".
        {"A=x));M=((a|b)(P=1;Q=2))", {"A=x))", "M=((a|b)(P=1", "Q=2))"}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each case starts with an empty list.
        QStringList lines;
        ExpandParameterGroups(c.text, lines);
        EXPECT_EQ(lines, c.expected) << c.text;
    }
}

TEST(DatabaseSettingsRoutines, LiteralsAndNames)
{
    TBRNDatabaseSettings s;
    // The two kinds of delimiter differ on purpose, so that a mix-up of the DDL and DML methods
    // would show in the result.
    s.QUOTE = "'";
    s.DELIMITERDDLBEGIN = "[";
    s.DELIMITERDDLEND = "]";
    s.DELIMITERDMLBEGIN = "\"";
    s.DELIMITERDMLEND = "\"";
    s.DefaultValueKeywords = QStringList({"CURRENT_DATE", "now"});
    struct Case { const char* value; bool force; const char* expected; };
    // The flag matters only for an empty value: without it nothing is written, with it an empty
    // literal. Matching outer quotes of either kind are taken off before the content is quoted. In
    // the case of 'a" they do not match, so the leading quote belongs to the value and is doubled.
    const Case quoteCases[] = {
        {"", false, ""},
        {"", true, "''"},
        {"abc", false, "'abc'"},
        {"it's", false, "'it''s'"},
        {"'abc'", false, "'abc'"},
        {"\"a'b\"", false, "'a''b'"},
        {"'", false, "''''"}, // a lone quote is a value, not an empty quoted text
        {"'a\"", false, "'''a\"'"},
        // A literal already written with its quotes doubled stays as it is.
        {"'a''b;c'", false, "'a''b;c'"},
        {"''", false, "''"},
    };
    for (const Case& c : quoteCases)
        EXPECT_EQ(s.QuoteStringLiteral(c.value, c.force), QString(c.expected)) << c.value;

    struct DefCase { const char* value; int group; const char* expected; };
    // Text in square brackets is passed on without them and unquoted. Numbers, keywords from
    // DefaultValueKeywords in any case, text already in quotes and expressions stay as they are;
    // the rest becomes a literal. An expression needs complete syntax: "(a" has no closing
    // parenthesis and "a::" names no type, so both are quoted.
    const DefCase defaultCases[] = {
        {"[now() + 1]", 3, "now() + 1"},
        {"12.5", 1, "12.5"},
        {"1e3", 2, "1e3"},
        {"current_date", 4, "current_date"},
        {"NOW", 4, "NOW"},
        {"'x'", 3, "'x'"},
        {"\"x\"", 3, "\"x\""},
        {"abc", 3, "'abc'"},
        {"2024-01-01", 4, "'2024-01-01'"},
        {"a,b", 7, "'a,b'"},
        {"", 3, ""},
        // An expression is the server's to evaluate, never a text to store.
        {"(UUID())", 3, "(UUID())"},
        {"gen_random_uuid()", 3, "gen_random_uuid()"},
        {"(now() AT TIME ZONE 'UTC')", 4, "(now() AT TIME ZONE 'UTC')"},
        {"now()::date", 4, "now()::date"},
        {"CAST(GETDATE() AS DATE)", 4, "CAST(GETDATE() AS DATE)"},
        {"(lower(hex(randomblob(16))))", 3, "(lower(hex(randomblob(16))))"},
        // Text that only looks a little like one stays a literal.
        {"N/A (unknown)", 3, "'N/A (unknown)'"},
        {"(a", 3, "'(a'"},
        {"a::", 3, "'a::'"},
        {"(x) and (y", 3, "'(x) and (y'"},
    };
    for (const DefCase& c : defaultCases)
        EXPECT_EQ(s.FormatDefaultLiteral(c.value, c.group), QString(c.expected)) << c.value;

    // The name is split at its dots, each part loses the delimiters it came with and gets those of
    // the target. An empty name stays empty instead of becoming an empty pair of brackets.
    EXPECT_EQ(s.QuoteDDLName("dbo.\"tab\""), QString("[dbo].[tab]"));
    EXPECT_EQ(s.QuoteDMLName("tab"), QString("\"tab\""));
    EXPECT_EQ(s.QuoteDDLName(""), QString());
    // Called without an object, so brackets, backticks and quotes are removed whatever delimiters
    // the target uses.
    EXPECT_EQ(TBRNDatabaseSettings::UnquoteDDLName("[a].`b`.'c'"), QString("a.b.c"));

    // Where a backslash escapes in literals it is doubled, and a literal
    // holding one is not taken as already written.
    s.BACKSLASHESCAPES = true;
    // The C++ source doubles backslashes too: the value ends in one backslash and the literal
    // holds two. With a single one the closing quote would be escaped and the literal would not
    // end.
    EXPECT_EQ(s.QuoteStringLiteral("a\\", false), QString("'a\\\\'"));
    EXPECT_EQ(s.QuoteStringLiteral("'a\\'", false), QString("'a\\\\'"));
    s.BACKSLASHESCAPES = false;
    // One name part: kept whole, its closing delimiter doubled.
    EXPECT_EQ(s.QuoteDDLIdentifier("a.b]c"), QString("[a.b]]c]"));

    // With QUOTE still empty, as in an object that was never loaded, the double quote is used.
    TBRNDatabaseSettings noQuote;
    EXPECT_EQ(noQuote.QuoteStringLiteral("a", false), QString("\"a\""));

    s.enablecheckcolumnconstraintnames = true;
    EXPECT_TRUE(s.CheckConstraintNamesEnabled());
    EXPECT_FALSE(s.ConstraintOptionsEnabled());
    EXPECT_FALSE(s.CommentsEnabled());
    // Comments on rules alone do not count as comment support; the view switch set next does.
    s.enablerulecomments = true;
    EXPECT_FALSE(s.CommentsEnabled());
    s.enableviewcomments = true;
    EXPECT_TRUE(s.CommentsEnabled());
}

TEST_F(DatabaseSettingsTest, SaveKeepsOtherLinesAndRoundTrips)
{
    // This source mixes what saving must keep, a comment line and an unknown key, with values that
    // change form in memory and have to return to their file form.
    write("src.def",
          "; my comment\r\n"
          "[general]\r\n"
          "dbmsname=Source\r\n"
          "customkey=kept\r\n"
          "[reverseengineering]\r\n"
          "redbparams=M=((a|b)(P=1|Q=2));HOST=h\r\n"
          "[forwardengineering]\r\n"
          "fedbparams=SQLCREATEFILE=x.sql\r\n"
          "[prefixes]\r\n"
          "applyprefixto=entity;VIEW\r\n"
          "[triggers]\r\n"
          "autonumbertriggertemplate=BEGIN#13#10END\r\n"
          "[sequences]\r\n"
          "seqordercodes=;ORDER\r\n");
    TBRNDatabaseSettings s;
    load(s, "src");
    s.dbmsname = "Copy";
    s.SaveDefinition();

    const QString text = QString::fromLatin1(testsupport::readBytes(defs + "src.def"));
    // The known value is replaced in its own line, and the lines around it keep their order and
    // text.
    EXPECT_TRUE(text.startsWith("; my comment\r\n[general]\r\ndbmsname=Copy\r\ncustomkey=kept\r\n"));
    // Written as the short group and not in the expanded GRPM form held in memory, so that the
    // next load can expand it again.
    EXPECT_TRUE(text.contains("\r\nredbparams=M=((a|b)(P=1|Q=2));HOST=h\r\n"));
    EXPECT_TRUE(text.contains("\r\napplyprefixto=Entity;View\r\n"));
    // The template holds real line breaks in memory. They must be encoded again, because a value
    // in the file cannot run past its line.
    EXPECT_TRUE(text.contains("\r\nautonumbertriggertemplate=BEGIN#13#10END\r\n"));
    EXPECT_TRUE(text.contains("\r\nseqordercodes=;ORDER\r\n"));
    // Saving also writes keys the file lacked, with the values that the load gave them, and adds
    // whole sections such as [sqlcommands], even where the value is empty.
    EXPECT_TRUE(text.contains("\r\ninternaltextformat=Mixed case\r\n"));
    EXPECT_TRUE(text.contains("\r\nuniquealwaysnotnull=1\r\n"));
    EXPECT_TRUE(text.contains("\r\n[sqlcommands]\r\nSQLCreateTable=\r\n"));

    // Every key reads back as it was written.
    TBRNDatabaseSettings back;
    load(back, "src");
    // Going through the key table covers new keys without a change here, and a key that is written
    // but not read back fails by name.
    for (const TDefinitionKey& k : TBRNDatabaseSettings::DefinitionKeys())
        EXPECT_EQ(back.KeyValueText(k), s.KeyValueText(k)) << k.Key;
    EXPECT_EQ(back.REDBParams.GetAsText(), s.REDBParams.GetAsText());

    // A new target from a copy of the files.
    QFile::copy(defs + "src.def", defs + "newone.def");
    TBRNDatabaseSettings copy;
    load(copy, "newone");
    copy.dbmsname = "New One";
    copy.SaveDefinition();
    TBRNDatabaseSettings reread;
    // A separate object and the id in capitals: the value must come from the file on disk, found
    // without regard to case.
    load(reread, "NEWONE");
    EXPECT_EQ(reread.dbmsname, QString("New One"));
}

// A definition and its word list are read once while unchanged; rewritten on
// disk (even to the same size, at once) they are read again, and a file that
// has gone is missed again.
TEST_F(DatabaseSettingsTest, ChangedFilesAreReadAgain)
{
    write("t.def", "[general]\r\ndbmsname=One\r\nreservedwordsfile=w.txt\r\n");
    write("w.txt", "AAA\r\n");
    TBRNDatabaseSettings s;
    load(s, "t");
    EXPECT_EQ(s.dbmsname, QString("One"));
    EXPECT_EQ(s.ReservedWords, QStringList{"AAA"});
    // Keys that the file does not contain are recorded although they received a default; the name
    // is looked up in lower case.
    EXPECT_TRUE(s.MissingKeys.contains("terminator"));
    load(s, "t");
    EXPECT_EQ(s.dbmsname, QString("One"));
    EXPECT_EQ(s.ReservedWords, QStringList{"AAA"});

    write("t.def", "[general]\r\ndbmsname=Two\r\nreservedwordsfile=w.txt\r\n[scriptelements]\r\nTERMINATOR=!\r\n");
    // "AAA" and "BBB" give files of equal size written moments apart, so neither the size nor a
    // coarse time stamp is enough to notice the change.
    write("w.txt", "BBB\r\n");
    // A second object, so that no value can be left over from the first.
    TBRNDatabaseSettings other;
    load(other, "t");
    EXPECT_EQ(other.dbmsname, QString("Two"));
    EXPECT_EQ(other.TERMINATOR, QString("!"));
    EXPECT_FALSE(other.MissingKeys.contains("terminator"));
    EXPECT_EQ(other.ReservedWords, QStringList{"BBB"});

    QFile::remove(defs + "w.txt");
    QFile::remove(defs + "t.def");
    // The error comes from the definition; the missing word list alone would not raise one.
    EXPECT_THROW(load(other, "t"), EDatabaseDefinitionError);
}

// A definition holds only the keys that differ: those it lacks take their
// defaults and it is sound. Only a file that is itself broken is damaged.
TEST_F(DatabaseSettingsTest, AbsentKeysTakeTheirDefaultsAndOnlyABrokenFileIsDamaged)
{
    write("few.def", "[general]\r\ndbmsname=Few\r\n[sqlcommands]\r\nSQLDropTable=DROP TABLE %tablename%\r\n");
    TBRNDatabaseSettings s;
    load(s, "few");
    EXPECT_EQ(s.dbmsname, QString("Few"));
    EXPECT_EQ(s.TERMINATOR, QString(";"));
    EXPECT_EQ(s.SQLDropTable, QString("DROP TABLE %tablename%"));
    EXPECT_EQ(s.SQLCreateTable, QString());
    EXPECT_EQ(s.Damage, QString());
    EXPECT_NO_THROW(s.CheckUndamaged());

    // The last line stops in the middle of a statement. What is left still looks like a key with a
    // value, so the missing line break is the only sign of the cut.
    write("few.def", "[general]\r\ndbmsname=Few\r\n[sqlcommands]\r\nSQLDropTable=DROP TA");
    // Loading a damaged file does not throw. It fills Damage, and CheckUndamaged raises the error
    // when the definition is about to be used. Each load sets Damage anew, as the same object
    // shows at the end.
    load(s, "few");
    // The message shows the path with the separators of the platform, so the expected text has to
    // be built in the same way.
    const QString file = QDir::toNativeSeparators(defs + "few.def");
    EXPECT_EQ(s.Damage, QString("in \"%1\", its last line (line 4) ends without a line break").arg(file));
    try {
        s.CheckUndamaged();
        ADD_FAILURE() << "a cut definition passed";
    } catch (const EDatabaseDefinitionError& e) {
        EXPECT_EQ(e.Message(), QString("The definition \"few\" is damaged: in \"%1\", its last line (line 4) ends "
                                       "without a line break (is the file cut short?). No script is made from it "
                                       "until the file is mended.")
                                   .arg(file));
    }
    // Read again whole, it is sound again.
    write("few.def", "[general]\r\ndbmsname=Few\r\n");
    load(s, "few");
    EXPECT_EQ(s.Damage, QString());
}

// A shipped definition cut at any line end, or with a line garbled, is
// reported with its file and line, or reads to the same values as the whole
// file: never a definition of less without a word.
TEST_F(DatabaseSettingsTest, EveryCutOfAShippedDefinitionIsReportedOrLosesNothing)
{
    const QByteArray whole = testsupport::readBytes(testsupport::sourceDir() + "/definitions/postgresql15.def");
    ASSERT_FALSE(whole.isEmpty());
    // The shipped file is copied into the temporary folder, so that the loads here never touch the
    // original.
    write("whole.def", whole);
    TBRNDatabaseSettings full;
    load(full, "whole");
    ASSERT_EQ(full.Damage, QString());
    // Gives the values in the order of the key table, so that two definitions can be compared as
    // plain lists.
    const auto values = [](const TBRNDatabaseSettings& s) {
        QStringList v;
        for (const TDefinitionKey& k : TBRNDatabaseSettings::DefinitionKeys())
            v << s.KeyValueText(k);
        return v;
    };
    const QStringList wholeValues = values(full);
    const QList<QByteArray> lines = whole.split('\n');
    int reported = 0;
    QByteArray cut;
    // The piece after the last line break is no full line and is left out. The cut grows by one
    // line each round and always ends with a line break, so the check for an unfinished last line
    // cannot be what reports it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        cut += lines[i] + '\n';
        write("cut.def", cut);
        TBRNDatabaseSettings s;
        load(s, "cut");
        if (!s.Damage.isEmpty()) {
            ++reported;
            EXPECT_TRUE(s.Damage.contains("cut.def")) << s.Damage.toStdString();
            EXPECT_TRUE(s.Damage.contains("line ")) << s.Damage.toStdString();
            EXPECT_THROW(s.CheckUndamaged(), EDatabaseDefinitionError);
        } else if (s.NoStatements) {
            // Cut within its first section: no script is made from it.
            ++reported;
            EXPECT_THROW(s.CheckUndamaged(), EDatabaseDefinitionError);
        } else {
            // An unreported cut is allowed only if nothing was lost, as when all lines are
            // present.
            EXPECT_EQ(values(s), wholeValues) << "cut after line " << i + 1;
        }
    }
    // Keeps the loop from passing without having met damage. The number depends on the length of
    // the shipped file.
    EXPECT_GT(reported, 200);
    // A line not allowed where it stands, each reported with its line.
    struct TCase {
        const char* what;
        QByteArray from, to;
        const char* expected;
    };
    // The leading line break ties the match to the start of a line, so the end of BLOCKTERMINATOR
    // is not hit. The positions 30 and 35 belong to the shipped file and change when lines are
    // added above them.
    const TCase cases[] = {
        {"garbled key", "\nTERMINATOR=;", "\nTERMINATRO=;", "line 30: \"TERMINATRO\" is not a key of section [scriptelements]"},
        {"no key", "\nTERMINATOR=;", "\nTERMINATOR;", "line 30 is neither a section, a key nor a comment"},
        {"unknown section", "[prefixes]", "[prefixen]", "line 35: \"[prefixen]\" is not a section of a definition"},
    };
    for (const TCase& c : cases) {
        QByteArray bytes = whole;
        ASSERT_TRUE(bytes.contains(c.from)) << c.what;
        // Only the first match is replaced, and the assertion before it makes sure that there is
        // one, since indexOf would otherwise give -1.
        bytes.replace(bytes.indexOf(c.from), c.from.size(), c.to);
        write("bad.def", bytes);
        TBRNDatabaseSettings s;
        load(s, "bad");
        // Only the end is compared, because the text begins with the path of the file.
        EXPECT_TRUE(s.Damage.endsWith(QString::fromLatin1(c.expected))) << c.what << ": " << s.Damage.toStdString();
    }
}
