// The rules of the connection parameter frame that need no widget.
#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/ConnectionParameterGroups.h"

#include <gtest/gtest.h>

TEST(ConnectionParameterGroups, TheSelectedValueShowsItsKeysAndHidesTheOthers)
{
    // Values and key lists belong together by position: Windows has the empty list, SQL Server the
    // one with two keys. An empty list still has to be counted, or the second would slide to the
    // first value.
    const QString group = QStringLiteral("((Windows|SQL Server)(|USERNAME;password=x))");
    QStringList values, lists, shown, hidden;
    ParseConnectionGroup(group, values, lists);
    EXPECT_EQ(values, (QStringList{"Windows", "SQL Server"}));
    EXPECT_EQ(lists, (QStringList{"", "USERNAME;password=x"}));
    // The selected value is compared without regard to case. Keys come back in capitals and
    // without the default after "=", so "password=x" gives PASSWORD.
    ConnectionGroupKeys(group, QStringLiteral("sql server"), shown, hidden);
    EXPECT_EQ(shown, (QStringList{"USERNAME", "PASSWORD"}));
    EXPECT_EQ(hidden, QStringList());
    ConnectionGroupKeys(group, QStringLiteral("Windows"), shown, hidden);
    EXPECT_EQ(shown, QStringList());
    EXPECT_EQ(hidden, (QStringList{"USERNAME", "PASSWORD"}));
    // A key shown by the selected value stays shown even when another value hides it.
    ConnectionGroupKeys(QStringLiteral("((a|b)(HOST;PORT|HOST))"), QStringLiteral("b"), shown, hidden);
    EXPECT_EQ(shown, QStringList{"HOST"});
    EXPECT_EQ(hidden, QStringList{"PORT"});
    // Text that is no group raises no error and empties both lists, which still held HOST and PORT
    // from the call before.
    ConnectionGroupKeys(QStringLiteral("no group"), QStringLiteral("a"), shown, hidden);
    EXPECT_TRUE(shown.isEmpty() && hidden.isEmpty());
}

TEST(ConnectionParameterGroups, ValidationNamesTheFirstFailure)
{
    struct Case {
        const char* dbid;
        const char* parameters; // text form
        const char* message;    // nullptr: valid
    };
    // Most parameters are checked only if the set contains them, and HOST or USERNAME may be
    // empty. The order of the checks is fixed and not that of the text: with SQLDROPFILE and
    // DATASETID written first, the create file and the project id are still the ones reported.
    const Case cases[] = {
        {"", "", "Database type is required."},
        {"pg", "HOST=;USERNAME=;PASSWORD=;SCHEMANAME=", nullptr},
        {"pg", "SQLDROPFILE= ;SQLCREATEFILE=", "SQL create file is required."},
        {"pg", "PORT=;DATABASENAME=x", "Port is required."},
        {"pg", "PORT=-1", "Port may not be less than zero."},
        {"pg", "PORT=5x", "Port must be a number."},
        {"pg", "PORT=5432;DATABASENAME=", "Database name is required."},
        {"bq", "DATASETID=;PROJECTID=", "Project id is required."},
        {"pg", "PORT=5432;DATABASENAME=shop", nullptr},
    };
    for (const Case& c : cases) {
        TBRNSettingsList list;
        list.SetAsText(QLatin1String(c.parameters));
        // Stays empty when nothing is thrown, which is what a row with nullptr expects.
        QString message;
        try {
            ValidateConnectionParameters(QLatin1String(c.dbid), list);
        } catch (const EBRNException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message ? QLatin1String(c.message) : QString()) << c.parameters;
    }
    EXPECT_EQ(DefaultExtensionOfFilter(QStringLiteral("SQL scripts (*.sql)|*.sql")), QStringLiteral(".sql"));
    EXPECT_EQ(DefaultExtensionOfFilter(QStringLiteral("All files")), QString());
}

TEST(ConnectionParameterGroups, DefaultExtensionIsTheFirstPatternOfAnEntry)
{
    // The extension is the first pattern inside the parentheses of the first entry, without its
    // star: "(*.db;*.sqlite;*.sqlite3)" gives ".db". No parentheses, or one that is never closed,
    // give empty text.
    const struct {
        const char* filter;
        const char* extension;
    } cases[] = {
        {"SQL scripts (*.sql)|*.sql|All files (*.*)|*.*", ".sql"},
        {"SQLite databases (*.db;*.sqlite;*.sqlite3)|*.db;*.sqlite;*.sqlite3|All files (*.*)|*.*", ".db"},
        {"Firebird databases (*.fdb; *.gdb)|*.fdb;*.gdb", ".fdb"},
        {"Access databases (*.accdb)|*.accdb", ".accdb"},
        {"All files", ""},
        {"Broken (*.x", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultExtensionOfFilter(QLatin1String(c.filter)), QLatin1String(c.extension)) << c.filter;
}

namespace {

// "KEY:kind=default" per control, kinds by letter.
QString cpgt_Describe(const std::vector<TConnectionControlPlan>& plan)
{
    QStringList out;
    for (const TConnectionControlPlan& p : plan) {
        // The numeric value of the kind picks the letter, so the letters must follow the order of
        // the enum, and a new kind needs its letter at the same place.
        const char kinds[] = "EPMFDICB";
        QString item = p.Key + QLatin1Char(':') + QLatin1Char(kinds[static_cast<int>(p.Kind)]) + QLatin1Char('=')
                       + p.DefaultValue;
        // The brackets appear only if there are choices, so a selector whose group could not be
        // read shows as "MODE:C=".
        if (!p.Choices.isEmpty())
            item += QLatin1Char('[') + p.Choices.join(QLatin1Char('|')) + QLatin1Char(']');
        out << item;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(ConnectionParameterGroups, APlanHasOneControlPerKnownKeyInOrder)
{
    const struct {
        const char* lines;  // the parameter set, one "NAME=value" per "\n"
        // Decides the control of DATABASENAME: B when true, the plain E when false.
        bool listsDatabases;
        const char* plan;
        // The number of problems reported, not their wording. A group with three values but two
        // key lists counts as one and still offers all three values.
        int problems;
    } cases[] = {
        {"SERVERNAME=srv\nPORT=1433\nUSERNAME=\nPASSWORD=", false, "SERVERNAME:E=srv PORT:I=1433 USERNAME:E= PASSWORD:P=", 0},
        {"HOST=h\nDATABASENAME=db", true, "HOST:E=h DATABASENAME:B=db", 0},
        {"HOST=h\nDATABASENAME=db", false, "HOST:E=h DATABASENAME:E=db", 0},
        // Unknown keys (a typo), the SSL switch, a selector outside a group and
        // repeats get no control.
        {"SECURITY=1\nCONNECTIONMETHOD=x\nHOSTT=x\nhost=a\nCONNECTIONSTRING=\nDATABASEDIRECTORY=d\nDATABASEFILE=f.db", false,
         "HOST:E=a CONNECTIONSTRING:M= DATABASEDIRECTORY:D=d DATABASEFILE:F=f.db", 0},
        {"GRPAUTHENTICATIONMODE=((Windows|SQL Server)(|USERNAME=;PASSWORD=))\nAUTHENTICATIONMODE=Windows\nUSERNAME=\n"
         "PASSWORD=",
         false, "AUTHENTICATIONMODE:C=Windows[Windows|SQL Server] USERNAME:E= PASSWORD:P=", 0},
        // Malformed groups: described, never fatal.
        {"HOST=h\nGRPX=((a|b)(HOST))", false, "HOST:E=h", 1},
        {"GRPX=(nothing)\nMODE=\nHOST=", false, "MODE:C= HOST:E=", 1},
        {"GRPX=((a|b|c)(HOST|PORT))\nMODE=a", false, "MODE:C=a[a|b|c]", 1},
        {"GRPX=\nMODE=", false, "MODE:C=", 1},
    };
    for (const auto& c : cases) {
        TBRNSettingsList set;
        // Only the first "=" separates name and value; the rest stays in the value, as a group
        // contains more of them. The rows use line breaks between settings because a group also
        // contains semicolons.
        for (const QString& line : QString::fromLatin1(c.lines).split(QLatin1Char('\n')))
            set.SetValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1, -1));
        // New for each row, so the count holds only the problems of that plan.
        QStringList problems;
        EXPECT_EQ(cpgt_Describe(PlanConnectionControls(set, c.listsDatabases, &problems)), QLatin1String(c.plan))
            << c.lines;
        EXPECT_EQ(problems.size(), c.problems) << c.lines << " " << problems.join(QLatin1Char('/')).toStdString();
    }
}

TEST(ConnectionParameterGroups, TheInfoPageAddressNamesTheDatabaseInLowerCase)
{
    const QString url = ConnectionInfoPageURL(QStringLiteral("caption=How to connect;databasename=PostgreSQL"));
    EXPECT_TRUE(url.startsWith(QLatin1String(ConnectionInfoPagesAddress))) << url.toStdString();
    // The caption and the database name are both put in lower case, and the blanks of the caption
    // are encoded as %20.
    EXPECT_TRUE(url.endsWith(QLatin1String("?var1=tarvik&var2=info&var3=how%20to%20connect&var4=postgresql")))
        << url.toStdString();
    // Without a database name there is no page to show, so the result is empty text and not an
    // address with a gap.
    EXPECT_EQ(ConnectionInfoPageURL(QStringLiteral("caption=Read me")), QString());
    EXPECT_EQ(ConnectionInfoPageURL(QString()), QString());
}
