/*
 * Tests the functions that translate between parameter names and captions, make the one-line text
 * of a connection, and gather its file and folder values. The settings for the last two come from
 * TBRNSettingsList::SetAsText, which parses NAME=value pairs parted by semicolons, and go straight
 * to the function under test. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "foundation/zSettingsList.h"
#include "model/ConnectionParameters.h"
#include "support/TestSupport.h"

TEST(ConnectionParameters, CaptionsAndKeys)
{
    EXPECT_EQ(GetConnectionParameterCaption("port"), QString("Port"));
    EXPECT_EQ(GetConnectionParameterCaption("SchemaName"), QString("Schema/owner"));
    EXPECT_EQ(GetConnectionParameterCaption("CLIENTLIBRARY"), QString("Client library (optional)"));
    EXPECT_EQ(GetConnectionParameterCaption("NOSUCH"), QString());
    EXPECT_EQ(GetConnectionParameterKey("Port"), QString("PORT"));
    // The caption lookup above ignores the case of a name, but a caption must match exactly:
    // "port" is a name and not a caption, and a trailing colon is enough to miss. A miss gives an
    // empty string.
    EXPECT_EQ(GetConnectionParameterKey("port"), QString());
    EXPECT_EQ(GetConnectionParameterKey("Port:"), QString());
    EXPECT_EQ(GetConnectionParameterKey("Schema/owner"), QString("SCHEMANAME"));
    // Every caption leads back to its name.
    const char* const names[] = {"PROJECTID", "DATASETID", "KEYFILEPATH", "GOOGLESERVICEACCOUNTEMAIL",
                                 "SNOWFLAKEACCOUNTID", "SERVERNAME", "CONFIGFILE", "DATABASENAME", "CLIENTLIBRARY",
                                 "HOST", "PORT", "AUTHENTICATIONMODE", "TNSNAME", "DATABASEDIRECTORY", "DATABASEFILE",
                                 "USERNAME", "PASSWORD", "FILTERBYOWNER", "SCHEMANAME", "SQLCREATEFILE", "SQLDROPFILE",
                                 "SQLMODIFYFILE", "CONNECTIONTYPE", "CONNECTIONMETHOD", "SECURITY", "CLIENTKEY",
                                 "CLIENTCERTIFICATE", "AUTHORITYCERTIFICATE", "CIPHER", "CONNECTIONSTRING"};
    for (const char* name : names)
        EXPECT_EQ(GetConnectionParameterKey(GetConnectionParameterCaption(name)), QString(name)) << name;
}

TEST(ConnectionParameters, DisplayText)
{
    struct Case { const char* driver; const char* params; const char* expected; };
    // The driver name decides which parameters are shown, and "oracle" is compared with its case:
    // "Oracle" falls back to the plain "database on host" form. In that form SERVERNAME wins over
    // HOST, and " on " goes away when neither is set.
    const Case cases[] = {
        {"postgresql", "DATABASENAME=db;HOST=h", "db on h"},
        {"postgresql", "DATABASENAME=db;HOST=h;SERVERNAME=srv", "db on srv"},
        {"postgresql", "DATABASENAME=db", "db"},
        {"googlebigquery", "DATABASENAME=db;HOST=h;PROJECTID=p1", "p1"},
        {"oracle", "USERNAME=scott;DATABASENAME=orcl;HOST=h;PORT=1521", "scott@orcl on h:1521:orcl"},
        {"oracle", "USERNAME=scott;DATABASENAME=orcl;HOST=h;PORT=1521;SCHEMANAME=hr", "scott@orcl on h:1521:orcl:hr"},
        {"Oracle", "USERNAME=scott;DATABASENAME=orcl;HOST=h;PORT=1521", "orcl on h"},
        {"msaccess2000", "DATABASEFILE=a.mdb;DATABASENAME=x", "a.mdb"},
        {"firebird", "DATABASENAME=/data/x.fdb;HOST=h", "/data/x.fdb"},
        {"dbase", "DATABASEDIRECTORY=/data;DATABASENAME=x", "/data"},
        {"sqlite", "DATABASEFILE=/tmp/a.db", "/tmp/a.db"},
        {"DBISAM4Driver.DLL", "DATABASEDIRECTORY=/d", "/d"},
        {"sql", "", ""},
    };
    for (const Case& c : cases) {
        TBRNSettingsList p;
        p.SetAsText(c.params);
        EXPECT_EQ(GetConnectionDisplayText(c.driver, p), QString(c.expected)) << c.driver << " " << c.params;
    }
}

TEST(ConnectionParameters, CollectFilesAndDirectories)
{
    TBRNSettingsList set;
    set.SetAsText("SQLCREATEFILE=;SqlDropFile=;DATABASEFILE=;DATABASEDIRECTORY=;HOST=;CLIENTLIBRARY=");
    TBRNSettingsList values;
    values.SetAsText("SQLCREATEFILE=/out/create.sql;SQLDROPFILE=;DATABASEFILE=/db/x.db;HOST=h;CLIENTLIBRARY=");
    QStringList files;
    files << "kept";
    // The result is the number of entries added, not the list's length: "kept" stays in front, and
    // the empty SQLDROPFILE and CLIENTLIBRARY add nothing. HOST has a value but is no file
    // parameter.
    EXPECT_EQ(CollectConnectionFiles(set, values, files), 2);
    EXPECT_EQ(files, QStringList({"kept", "/out/create.sql", "/db/x.db"}));
    QStringList folders;
    // Unlike files, a folder parameter counts without a value: DATABASEDIRECTORY is missing from
    // values, yet adds one empty entry.
    EXPECT_EQ(CollectConnectionDirectories(set, values, folders), 1);
    EXPECT_EQ(folders, QStringList({""}));
}
