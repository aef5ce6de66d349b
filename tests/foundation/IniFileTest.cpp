#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "foundation/IniFile.h"

namespace {

TIniFile iniFromText(const char* text)
{
    TIniFile ini;
    ini.SetText(QString::fromLatin1(text));
    return ini;
}

} // namespace

TEST(IniFile, ReadingRules)
{
    const TIniFile ini = iniFromText(
        "ignored=before any section\r\n"
        "  [ General ]  \r\n"
        "\tdbmsname =  My DB  \n"
        "; comment=not a key\n"
        "  ;indented comment=also skipped\n"
        "template=SELECT 1; -- not a comment\r"
        "eq=a=b=c\n"
        "noequals\n"
        "empty=\n"
        "quoted=\"x\"\n"
        "first=1\n"
        "FIRST=2\n"
        "\n"
        "[other]\n"
        "dbmsname=other\n"
        "[GENERAL]\n"
        "later=yes\n");

    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"general", "DBMSNAME", "My DB"},
        {"general", "template", "SELECT 1; -- not a comment"},
        {"general", "eq", "a=b=c"},
        {"general", "empty", ""},
        {"general", "quoted", "\"x\""},
        {"general", "first", "1"},
        {"general", "later", "yes"},
        {"other", "dbmsname", "other"},
        {"general", "ignored", "<default>"},
        {"general", "noequals", "<default>"},
        {"general", "comment", "<default>"},
        {"general", ";indented comment", "<default>"},
        {"missing", "dbmsname", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString(c.expected)) << c.section << "/" << c.key;

    EXPECT_TRUE(ini.ValueExists("General", "empty"));
    EXPECT_FALSE(ini.ValueExists("General", "ignored"));
    EXPECT_EQ(ini.Sections(), QStringList({"General", "other"}));
    EXPECT_EQ(ini.Keys("general"), QStringList({"dbmsname", "template", "eq", "empty", "quoted", "first", "later"}));
    const QStringList dups = ini.Duplicates();
    ASSERT_EQ(dups.size(), 2);
    EXPECT_TRUE(dups[0].contains("GENERAL"));
    EXPECT_TRUE(dups[1].contains("FIRST"));
}

TEST(IniFile, IntegersAndSwitches)
{
    const TIniFile ini = iniFromText(
        "[s]\non=1\noff=0\nnegative=-3\nplus=+7\nword=yes\nblank=\nmixed=12abc\nhex=0x10\nhuge=99999999999\n");
    struct Case { const char* key; int defaultValue; int integer; bool switchValue; };
    const Case cases[] = {
        {"on", 5, 1, true},
        {"off", 5, 0, false},
        {"negative", 5, -3, true},
        {"plus", 5, 7, true},
        // Not an integer: counts as absent, also for a switch.
        {"word", 5, 5, true},
        {"blank", 0, 0, false},
        {"mixed", 0, 0, false},
        {"hex", 1, 1, true},
        {"huge", 0, 0, false},
        {"absent", 1, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("S", c.key, c.defaultValue), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("S", c.key, c.defaultValue != 0), c.switchValue) << c.key;
    }
}

TEST(IniFile, WritingChangesOnlyTheKeysWritten)
{
    TIniFile ini = iniFromText(
        "; header comment\r\n"
        "[general]\r\n"
        "DbmsName=old\r\n"
        "unknown=kept\r\n"
        "\r\n"
        "[supported]\r\n"
        "enableviews=0\r\n");
    ini.WriteString("GENERAL", "dbmsname", "new");
    ini.WriteString("general", "familyname", "fam");
    ini.WriteBool("supported", "enableviews", true);
    ini.WriteInteger("namelengths", "maxtablenamelength", 64);
    ini.WriteString("sqlcommands", "SQLCreateTable", "CREATE TABLE x\r\n(a)");
    EXPECT_EQ(ini.GetText(), QString(
        "; header comment\r\n"
        "[general]\r\n"
        "DbmsName=new\r\n"
        "unknown=kept\r\n"
        "familyname=fam\r\n"
        "\r\n"
        "[supported]\r\n"
        "enableviews=1\r\n"
        "\r\n"
        "[namelengths]\r\n"
        "maxtablenamelength=64\r\n"
        "\r\n"
        "[sqlcommands]\r\n"
        "SQLCreateTable=CREATE TABLE x#13#10(a)\r\n"));
}

TEST(IniFile, FileRoundTripAndErrors)
{
    testsupport::TempDir dir;
    TIniFile ini;
    QString error;
    EXPECT_FALSE(ini.LoadFromFile(dir.file("missing.def"), &error));
    EXPECT_TRUE(error.contains("missing.def"));
    EXPECT_TRUE(ini.Sections().isEmpty());

    ini.WriteString("general", "dbmsname", QString::fromUtf8("Caf\xc3\xa9"));
    ASSERT_TRUE(ini.SaveToFile(dir.file("a.def"), &error)) << error.toStdString();
    // Latin-1 on disk when every character fits.
    EXPECT_EQ(testsupport::readBytes(dir.file("a.def")), QByteArray("[general]\r\ndbmsname=Caf\xe9\r\n"));
    TIniFile back;
    ASSERT_TRUE(back.LoadFromFile(dir.file("a.def")));
    EXPECT_EQ(back.ReadString("general", "dbmsname", ""), QString::fromUtf8("Caf\xc3\xa9"));

    // A character outside Latin-1 is kept (UTF-8 on disk).
    ini.WriteString("general", "dbmsname", QString::fromUtf8("\xe2\x82\xac DB"));
    ASSERT_TRUE(ini.SaveToFile(dir.file("b.def")));
    ASSERT_TRUE(back.LoadFromFile(dir.file("b.def")));
    EXPECT_EQ(back.ReadString("general", "dbmsname", ""), QString::fromUtf8("\xe2\x82\xac DB"));

    // A file that cannot be written leaves no half-written file behind.
    EXPECT_FALSE(ini.SaveToFile(dir.file("no/such/folder/c.def"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file large enough that its names are sorted in passes: sections written
// again, keys repeated within a section and names differing only in case
// (also beyond ASCII) are found as in a small file.
TEST(IniFile, LargeFileKeepsFirstKeysAndRepeatedSections)
{
    QString text;
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("[s%1]\r\nkey=%1\r\nKEY=again\r\nk%1=v\r\n").arg(i);
    // Sections written again continue the first copy.
    text += QStringLiteral("[S7]\nlate=yes\nkey=ignored\n[\u00c9t\u00e9]\nx=1\n[\u00e9T\u00c9]\ny=2\n");
    TIniFile ini;
    ini.SetText(text);
    EXPECT_EQ(ini.Sections().size(), 601);
    EXPECT_EQ(ini.ReadString("s599", "key", ""), "599");
    EXPECT_EQ(ini.ReadString("S7", "LATE", ""), "yes");
    EXPECT_EQ(ini.ReadString("s7", "key", ""), "7");
    EXPECT_EQ(ini.Keys("s7"), QStringList({"key", "k7", "late"}));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("\xc3\xa9T\xc3\xa9"), "y", ""), "2");
    EXPECT_EQ(ini.Keys(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), QStringList({"x", "y"}));
    const QStringList dups = ini.Duplicates();
    // 600 repeated "KEY", the repeated [S7] with its "key", the second spelling of "Été".
    EXPECT_EQ(dups.size(), 603);
    EXPECT_TRUE(dups.contains(QStringLiteral("line 2401: section [S7] repeated")));
    EXPECT_TRUE(dups.contains(QStringLiteral("line 2403: key key repeated in section [s7]")));
    EXPECT_EQ(ini.GetText(), QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n")));

    // A written key lands in the first copy of its section; the rest stays.
    ini.WriteString("s7", "new", "n");
    ini.WriteString("S7", "NEW", "again");
    ini.WriteString("s7", "key", "changed");
    EXPECT_EQ(ini.ReadString("s7", "new", ""), "again");
    EXPECT_EQ(ini.ReadString("s7", "key", ""), "changed");
    EXPECT_TRUE(ini.GetText().contains("[s7]\r\nkey=changed\r\nKEY=again\r\nk7=v\r\nnew=again\r\n[s8]"));
    EXPECT_EQ(ini.ReadString("s599", "k599", ""), "v");
}

// Lines longer than a line's length field holds are found again from their
// line break: values, names and the text come back whole.
TEST(IniFile, LinesOfMillionsOfCharactersReadWhole)
{
    const QString value(3 * 1024 * 1024, QLatin1Char('v'));
    const QString section = QStringLiteral("s") + QString(2 * 1024 * 1024 + 5, QLatin1Char('n'));
    const QString text = QStringLiteral("[") + section + QStringLiteral("]\r\nlong=") + value
                       + QStringLiteral("\r\nshort=1\r\n[t]\nk=") + value + QStringLiteral("\r");
    TIniFile ini;
    ini.SetText(text);
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("LONG"), QString()), value);
    EXPECT_EQ(ini.ReadString(section, QStringLiteral("short"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("t"), QStringLiteral("k"), QString()), value);
    EXPECT_EQ(ini.Sections(), (QStringList{section, QStringLiteral("t")}));
    QString expected = text;
    expected.replace(QStringLiteral("\nk="), QStringLiteral("\r\nk="));
    expected += QLatin1Char('\n');
    EXPECT_EQ(ini.GetText(), expected);
}

// A text is damaged only where it is no INI text: a line in a section that is
// neither blank, a comment, a section nor a key, or a last line without its line
// break (a file cut inside a line). Absent keys and sections are no damage.
TEST(IniFile, DamageIsABrokenLineOrACutLastLine)
{
    const struct {
        const char* text;
        const char* damage;
    } cases[] = {
        {"", ""},
        {"[general]\r\nname=x\r\n", ""},
        {"; only a comment\n\n   \n[s]\n", ""},
        {"a title before any section\r\n[s]\r\nk=v\r\n", ""},
        {"[s]\r\nk=v\r\nno key here\r\n", "line 3 is neither a section, a key nor a comment"},
        {"[general]\r\nname=x\r\n[scripte", "line 3 is neither a section, a key nor a comment"},
        {"[general]\r\nname=x\r\nSQLCreate", "line 3 is neither a section, a key nor a comment"},
        {"[general]\r\nname=CREATE TA", "its last line (line 2) ends without a line break"},
        {"[general]\r\nname=x\r", ""},
        {"[general]\r\n; cut comm", "its last line (line 2) ends without a line break"},
    };
    for (const auto& c : cases) {
        TIniFile ini;
        ini.SetText(QString::fromLatin1(c.text));
        EXPECT_EQ(ini.Damage(), QString::fromLatin1(c.damage)) << c.text;
    }
}
