/*
 * Tests the list of data types read from .typ files, where each entry is one line of columns
 * separated by semicolons. The usual path is to write a small file, load it, and then look up,
 * change, save or fill in the definitions. Loading drops the header and blank lines and derives
 * name lists and capability flags from the rest, so many tests check that these stay in step with
 * the lines. Other tests fill templates into type texts, pick a target for a foreign type, and
 * feed in files that are cut or garbled, which must raise instead of loading part of a type.
 */
#include <gtest/gtest.h>

#include "model/SLDatatypes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Positions in this sample are used throughout the tests, from INTEGER at 0 to ASIS at 7, so lines
// must not be moved or inserted lightly. It mixes CR LF, LF and CR line ends and has a blank line
// made of spaces and a tab. VARCHAR and TEXT are both flagged default, SERIAL and BIGSERIAL are
// both flagged autonumber, TEXT has a seventeenth column with a match text, and ASIS stops after
// five columns.
const char* const kSampleTyp =
    "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;Is Default Data Type;"
    "EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;DefinitionID;ViewInDomainOnly;CreateAsType\r\n"
    "\r\n"
    "INTEGER;INTEGER;[ %UNSIGNED][ %ZEROFILL];[ IDENTITY(%S,%I)];Exact Numeric;0;0;0;1;0;INTEGER;0;INT, INT4;103;0;0\r\n"
    "NUMERIC;NUMERIC[(%L[,%P])];;;Exact Numeric;10;2;0;0;0;NUMERIC;0;;106;0;0\n"
    "   \t \n"
    "\n"
    "VARCHAR;VARCHAR(%L);[ %CHARACTERSET][ %COLLATION];;String;50;0;1;0;0;VARCHAR;4000;CHARACTER VARYING;302;0;0\r"
    "TEXT;TEXT;;;String;0;0;yes;0;0;TEXT;0;;305;1;0;TEXT*\r\n"
    "SERIAL;SERIAL;;;Autonumber;0;0;0;1;1;INTEGER;0;;602;0;0\r\n"
    "BIGSERIAL;BIGSERIAL;;;Autonumber;0;0;0;1;1;BIGINT;0;;603;0;0\r\n"
    "MYENUM;ENUM(%ITEMS);;;Set;0;0;0;0;0;MYENUM;0;;701;0;1\r\n"
    "ASIS;AS;;;Others\r\n";

// `dir` has to be declared before `path`, because members are initialised in that order and the
// path is made from the directory. The file name can be chosen since load errors quote it.
struct TypFile {
    testsupport::TempDir dir;
    QString path;
    explicit TypFile(const QByteArray& bytes, const QString& name = "t.typ") : path(dir.file(name))
    {
        testsupport::writeBytes(path, bytes);
    }
};

} // namespace

TEST(SLDatatypes, LoadingDropsHeaderAndBlankLinesAndBuildsIndexes)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    ASSERT_EQ(types.size(), 8);
    EXPECT_EQ(types.ListNameIndex,
              QStringList({"INTEGER", "NUMERIC", "VARCHAR", "TEXT", "SERIAL", "BIGSERIAL", "MYENUM", "ASIS"}));
    // Synonyms are cut at "," without trimming.
    EXPECT_EQ(types.NamesAndSynonyms.mid(0, 4), QStringList({"INTEGER", "INT", " INT4", "NUMERIC"}));
    // One line with a match text is enough, here TEXT with "TEXT*".
    EXPECT_TRUE(types.HasMatchTexts);
    // The default is not looked up while loading. -1 means not yet known, and the first request
    // for the default definition fills it in.
    EXPECT_EQ(types.DefaultIndex, -1);
    // The flags are gathered over the whole file: most come from placeholders in the templates,
    // such as %L in VARCHAR(%L) or %ITEMS in the enum, and dtcAutoNumber from the EnableAutoNumber
    // column.
    EXPECT_EQ(types.Capabilities, unsigned(dtcLength | dtcPrecision | dtcZeroFill | dtcUnsigned | dtcSeed
                                           | dtcIncrement | dtcItems | dtcAutoNumber | dtcCharacterSet
                                           | dtcCollation));

    TDefRec def;
    types.GetDefinitionAt(3, def);
    EXPECT_TRUE(def.IsDefault); // "yes" reads as true
    EXPECT_TRUE(def.ViewInDomainOnly);
    EXPECT_EQ(def.MatchText, QString("TEXT*"));
    // A short line: missing columns are empty, 0 or false.
    types.GetDefinitionAt(7, def);
    EXPECT_EQ(def.TypeGroup, QString("Others"));
    EXPECT_EQ(def.FKPhysName, QString());
    EXPECT_EQ(def.DefinitionID, 0);
    EXPECT_FALSE(def.IsDefault);
    try {
        // With eight definitions, 8 is the first index past the end.
        types.GetDefinitionAt(8, def);
        FAIL() << "no error";
    } catch (const EDataTypeError& e) {
        EXPECT_EQ(e.Message(), QString("List index out of bounds (8)."));
    }
}

TEST(SLDatatypes, HeaderIsRecognisedOnlyByItsLeadingL)
{
    // Without a header a first type whose name begins with "L" is lost; a
    // header that does not begin with "L" is no type line and is refused.
    struct Case { const char* text; QStringList names; };
    // The empty text shows that a file without any line loads as an empty list and is no error.
    const Case cases[] = {
        {"LONG;LONG;;;String\r\nDATE;DATE;;;Date and Time\r\n", {"DATE"}},
        {"DATE;DATE;;;Date and Time\r\nLONG;LONG;;;String\r\n", {"DATE", "LONG"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TypFile f(c.text);
        TSLDatatypes types;
        types.LoadFromFile(f.path);
        EXPECT_EQ(types.ListNameIndex, c.names) << c.text;
    }
    // The header letter is matched with regard to case, so this line is treated as a type and
    // fails as one.
    TypFile header("list Name;PhysName\r\nDATE;DATE;;;Date and Time\r\n");
    TSLDatatypes types;
    EXPECT_THROW(types.LoadFromFile(header.path), EDataTypeError);
}

TEST(SLDatatypes, NumbersInColumnsNeverFail)
{
    TDefRec def;
    // Numbers are read as far as they go: "12abc" gives 12, " -3" gives -3 despite the blank, "+7"
    // gives 7 and "abc" gives 0. The seventeenth column is the match text, and what follows it is
    // ignored.
    TSLDatatypes::ParseDefinition("X;X;;;String;12abc; -3;YES;1;0;;abc;;+7;0;1;extra;ignored", def);
    EXPECT_EQ(def.DefLength, 12);
    EXPECT_EQ(def.DefPrecision, -3);
    EXPECT_EQ(def.MaxLength, 0);
    EXPECT_EQ(def.DefinitionID, 7);
    EXPECT_TRUE(def.IsDefault);
    EXPECT_TRUE(def.CreateAsType);
    EXPECT_EQ(def.MatchText, QString("extra"));
    // Formatting writes the values as they were understood, so "YES" becomes 1, and stops after
    // sixteen columns. Parsing a line and formatting it again therefore loses its match text.
    EXPECT_EQ(TSLDatatypes::FormatDefinition(def), QString("X;X;;;String;12;-3;1;1;0;;0;;7;0;1"));
}

TEST(SLDatatypes, SavingWritesSixteenColumnsGroupedByTypeGroup)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    types.DeleteDefinition(types.size() - 1); // keep the file small
    const QString out = f.dir.file("out.typ");
    types.SaveToFile(out);
    // A blank line stands before each type group, and the line ends are CR LF whatever the source
    // had. "yes" is written as 1, TEXT* is gone, and the blank in front of INT4 stays because
    // synonyms are kept as read.
    const QByteArray expected =
        TSLDatatypes::FileHeader.toLatin1() + "\r\n"
        "\r\n"
        "INTEGER;INTEGER;[ %UNSIGNED][ %ZEROFILL];[ IDENTITY(%S,%I)];Exact Numeric;0;0;0;1;0;INTEGER;0;INT, INT4;103;0;0\r\n"
        "NUMERIC;NUMERIC[(%L[,%P])];;;Exact Numeric;10;2;0;0;0;NUMERIC;0;;106;0;0\r\n"
        "\r\n"
        "VARCHAR;VARCHAR(%L);[ %CHARACTERSET][ %COLLATION];;String;50;0;1;0;0;VARCHAR;4000;CHARACTER VARYING;302;0;0\r\n"
        "TEXT;TEXT;;;String;0;0;1;0;0;TEXT;0;;305;1;0\r\n"
        "\r\n"
        "SERIAL;SERIAL;;;Autonumber;0;0;0;1;1;INTEGER;0;;602;0;0\r\n"
        "BIGSERIAL;BIGSERIAL;;;Autonumber;0;0;0;1;1;BIGINT;0;;603;0;0\r\n"
        "\r\n"
        "MYENUM;ENUM(%ITEMS);;;Set;0;0;0;0;0;MYENUM;0;;701;0;1\r\n";
    EXPECT_EQ(testsupport::readBytes(out), expected);

    // The written file loads back to the same definitions.
    TSLDatatypes back;
    back.LoadFromFile(out);
    // The order survives because the sample already lists its types group by group.
    EXPECT_EQ(back.ListNameIndex, types.ListNameIndex);

    // An unknown type group raises and leaves the old file as it was.
    types.append("BAD;BAD;;;NoSuchGroup;0;0;0;0;0;;0;;0;0;0");
    try {
        types.SaveToFile(out);
        FAIL() << "no error";
    } catch (const EDataTypeError& e) {
        EXPECT_EQ(e.Message(), QString("Unknown string for typegroup in data types file."));
    }
    // Compared byte for byte, so a file emptied or half written before the error was noticed would
    // fail here.
    EXPECT_EQ(testsupport::readBytes(out), expected);
}

TEST(SLDatatypes, MissingFileRaisesAndKeepsTheList)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    // The lines and the name index are two lists. A failed load must leave both alone, or
    // positions found in one would no longer fit the other.
    EXPECT_THROW(types.LoadFromFile(f.dir.file("missing.typ")), EDataTypeError);
    EXPECT_EQ(types.size(), 8);
    EXPECT_EQ(types.ListNameIndex.size(), 8);
}

TEST(SLDatatypes, LookupsAndDefaults)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);

    // Three look-ups with different reach, none of which minds case: the first knows list names,
    // the second list names and synonyms, the third synonyms alone. So INT is missing from the
    // first, found at 0 by the second, and INTEGER gives an empty text in the third.
    EXPECT_EQ(types.IndexOfListName("varchar"), 2);
    EXPECT_EQ(types.IndexOfListName("INT"), -1);
    EXPECT_EQ(types.IndexOfNameOrSynonym("int"), 0);
    EXPECT_EQ(types.IndexOfNameOrSynonym("INT4"), -1); // the synonym is " INT4"
    EXPECT_EQ(types.IndexOfNameOrSynonym("character varying"), 2);
    EXPECT_EQ(types.FindListNameBySynonym("Int"), QString("INTEGER"));
    EXPECT_EQ(types.FindListNameBySynonym("INTEGER"), QString());
    EXPECT_EQ(types.IndexOfDefinitionID(302), 2);
    EXPECT_EQ(types.IndexOfDefinitionID(999), -1);

    TDefRec def;
    // This accepts a synonym, while GetDefinitionByListName further down raises for the same
    // "int".
    types.GetDefinitionByName("int", def);
    EXPECT_EQ(def.ListName, QString("INTEGER"));
    try {
        types.GetDefinitionByName("nothing", def);
        FAIL() << "no error";
    } catch (const EDataTypeError& e) {
        EXPECT_EQ(e.Message(), QString("Data type with list name \"nothing\" not found."));
    }
    EXPECT_THROW(types.GetDefinitionByListName("int", def), EDataTypeError);

    // Two lines flagged default: the first wins; later lines flagged
    // autonumber: the last wins.
    types.GetDefaultDefinition(def);
    EXPECT_EQ(def.ListName, QString("VARCHAR"));
    // The position found is now remembered; it was -1 after loading.
    EXPECT_EQ(types.DefaultIndex, 2);
    EXPECT_EQ(types.GetAutoNumberTypeName(), QString("BIGSERIAL"));

    // The answer depends on the type group, which is Exact Numeric for this type. An unknown name
    // gives false and does not raise.
    EXPECT_TRUE(types.IsNumericType("numeric"));
    EXPECT_FALSE(types.IsNumericType("VARCHAR"));
    EXPECT_FALSE(types.IsNumericType("unknown"));
    EXPECT_TRUE(types.IsCreateAsType("MYENUM"));
    EXPECT_EQ(types.GetCapabilities("nothing"), 0u);
    EXPECT_EQ(types.GetCapabilities("INTEGER"), unsigned(dtcZeroFill | dtcUnsigned | dtcSeed | dtcIncrement | dtcAutoNumber));

    // Setting the default rewrites every line (match texts are dropped).
    types.SetDefaultDataType("text");
    // The remembered position is dropped, not set to the new one, so the next request searches the
    // rewritten lines and finds TEXT. VARCHAR has lost its flag by then, or it would still win as
    // the first.
    EXPECT_EQ(types.DefaultIndex, -1);
    types.GetDefaultDefinition(def);
    EXPECT_EQ(def.ListName, QString("TEXT"));
    EXPECT_EQ(types.at(3), QString("TEXT;TEXT;;;String;0;0;1;0;0;TEXT;0;;305;1;0"));
    types.GetDefinitionAt(2, def);
    EXPECT_FALSE(def.IsDefault);

    QStringList names;
    // TEXT is marked for use in domains only, so it is left out.
    types.GetNonDomainOnlyNames(names);
    EXPECT_FALSE(names.contains("TEXT"));

    // Loading another file resets the cached default.
    TypFile other("X;X;;;String;0;0;0\r\nY;Y;;;String;0;0;1\r\n");
    types.LoadFromFile(other.path);
    types.GetDefaultDefinition(def);
    EXPECT_EQ(def.ListName, QString("Y"));

    // "List" is dropped as the header. The names come out sorted, and "B" is left out as a repeat
    // of the earlier "b".
    TypFile unsorted("List\r\nb;b;;;String\r\nA;A;;;String\r\nc;c;;;String\r\nB;B;;;String\r\n");
    types.LoadFromFile(unsorted.path);
    EXPECT_EQ(types.GetNamesText(true), QString("A,b,c"));
    // `def` still holds Y from before, so the empty name shows that the record is cleared when no
    // line is flagged default.
    types.GetDefaultDefinition(def);
    EXPECT_EQ(def.ListName, QString()); // no default in the file
}

TEST(SLDatatypes, ListNameIndexFollowsEditsAndDeletes)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    types.SetListNameAt(1, "DECIMAL");
    EXPECT_EQ(types.IndexOfListName("decimal"), 1);
    // Removing the first line moves DECIMAL from 1 to 0, in the lines and in the name index alike.
    types.DeleteDefinition(0);
    EXPECT_EQ(types.size(), 7);
    EXPECT_EQ(types.IndexOfListName("DECIMAL"), 0);
    // Seven definitions are left, so 7 is just past the end.
    EXPECT_THROW(types.DeleteDefinition(7), EDataTypeError);
}

// The look-ups are hashed once and must follow every change of the lists,
// also changes made by callers straight to the public lists and to the lines.
TEST(SLDatatypes, LookupsFollowDirectChangesOfTheLists)
{
    TypFile f(kSampleTyp);
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    // These look-ups come first on purpose of the test below: once they have run, the hashes
    // exist, and a hash not renewed after a change would give a wrong answer.
    EXPECT_EQ(types.IndexOfListName("varchar"), 2);
    EXPECT_EQ(types.IndexOfNameOrSynonym("character varying"), 2);
    EXPECT_EQ(types.IndexOfNameOrSynonym(" int4"), 0);
    EXPECT_EQ(types.IndexOfNameOrSynonym("INT4"), -1); // the synonym keeps its blank
    EXPECT_EQ(types.FindListNameBySynonym("Int"), QString("INTEGER"));
    EXPECT_EQ(types.GetCapabilities("numeric"), unsigned(dtcLength | dtcPrecision));

    const TSLDatatypes before = types; // a copy keeps what it had
    // Written straight into the public list, with no method of the class called that could mark
    // the hash as out of date.
    types.ListNameIndex[2] = "VARCHAR2";
    EXPECT_EQ(types.IndexOfListName("VARCHAR"), -1);
    EXPECT_EQ(types.IndexOfListName("varchar2"), 2);
    types.ListNameIndex.append("EXTRA");
    // The answer is a position in the name list itself: there are eight names before this one,
    // even though no ninth line exists.
    EXPECT_EQ(types.IndexOfListName("extra"), 8);
    types.ListNameIndex = QStringList{"NUMERIC", "NUMERIC"}; // the first of equal names
    EXPECT_EQ(types.IndexOfListName("Numeric"), 0);
    EXPECT_EQ(types.GetCapabilities("NUMERIC"), unsigned(dtcSeed | dtcIncrement | dtcUnsigned | dtcZeroFill | dtcAutoNumber));

    // The new line has empty templates, 0 for EnableAutoNumber and WHOLE in place of INT, so the
    // old synonym and the old capabilities must both vanish.
    types[0] = "INTEGER;INTEGER;;;Exact Numeric;0;0;0;0;0;INTEGER;0;WHOLE;103;0;0";
    EXPECT_EQ(types.IndexOfNameOrSynonym("whole"), 0);
    EXPECT_EQ(types.IndexOfNameOrSynonym("INT"), -1);
    EXPECT_EQ(types.GetCapabilities("NUMERIC"), 0u);
    types.removeAt(0);
    EXPECT_EQ(types.IndexOfNameOrSynonym("whole"), -1);
    // With the first line gone, the NUMERIC line has moved up to 0.
    EXPECT_EQ(types.IndexOfNameOrSynonym("Numeric"), 0);

    // The copy was made after the hashes were built, so it must not share them with a list that
    // has changed since.
    EXPECT_EQ(before.IndexOfListName("varchar"), 2);
    EXPECT_EQ(before.IndexOfNameOrSynonym("int"), 0);

    // Names beyond ASCII are compared without regard to case as well.
    types.ListNameIndex = QStringList{QString("ZAHL"), u"Größe"_qs};
    // Letters are compared one for one: ß does not match SS, though Ö matches ö.
    EXPECT_EQ(types.IndexOfListName(u"GRÖSSE"_qs), -1);
    EXPECT_EQ(types.IndexOfListName(u"GRÖßE"_qs), 1);
    EXPECT_EQ(types.IndexOfListName("zahl"), 0);
}

TEST(SLDatatypes, FillDataTypeTemplate)
{
    // Covers the cases that need only length and precision. The length is a text, so a blank can
    // be tried as well as "0".
    auto values = [](const char* length, int precision) {
        TDataTypeValues v;
        v.Length = length;
        v.Precision = precision;
        return v;
    };
    TDataTypeValues zeroFill;
    zeroFill.ZeroFill = true;
    TDataTypeValues items;
    items.Items = "'a%sb','%P[x]'"; // inserted as written, never scanned again
    TDataTypeValues seeded;
    seeded.Seed = 1;
    seeded.Increment = 5;
    // These values bring their own keywords: "TEXT" is filled in as SUB_TYPE TEXT, "80" as SEGMENT
    // SIZE 80 and "UTF8" as CHARACTER SET UTF8. A template therefore holds just the placeholder.
    TDataTypeValues prefixed;
    prefixed.CharacterSet = "UTF8";
    prefixed.SubType = "TEXT";
    prefixed.SegmentSize = "80";
    TDataTypeValues arrays;
    arrays.ArrayOptions = "[10]";

    struct Case { const char* templ; TDataTypeValues values; const char* expected; };
    // Square brackets mark a group that is dropped when its placeholders have no value; a length
    // of "0" or blanks and a precision of 0 count as none. NUMERIC[(%L[,%P])] with 10 and 0 loses
    // the inner group and gives NUMERIC(10); with 10 and 2 it gives NUMERIC(10,2). A tilde makes
    // the next bracket plain text, so X[ ~[%L~]] with 3 gives X [3]. Brackets without a partner
    // stay as they are.
    const Case cases[] = {
        {"", values("10", 2), ""},
        {"NUMERIC[(%L[,%P])]", values("10", 0), "NUMERIC(10)"},
        {"NUMERIC[(%L[,%P])]", values("10", 2), "NUMERIC(10,2)"},
        {"NUMERIC[(%L[,%P])]", values("0", 0), "NUMERIC"},
        {"NUMERIC[(%L[,%P])]", values(" ", 0), "NUMERIC"},
        // The outer group tests only its own placeholders.
        {"NUMERIC[(%L[,%P])]", values("0", 2), "NUMERIC"},
        {"VARCHAR(%l)", values("20", 0), "VARCHAR(20)"},
        // Placeholders in lower case are replaced but give a group no value.
        {"VARCHAR[(%l)]", values("20", 0), "VARCHAR"},
        {"INT[ %UNSIGNED][ %ZEROFILL]", zeroFill, "INT ZEROFILL"},
        {"ARRAY~[~]", TDataTypeValues(), "ARRAY[]"},
        {"X[ ~[%L~]]", values("3", 0), "X [3]"},
        {"X[ ~[%L~]]", values("0", 0), "X"},
        {"]X[%L", values("3", 0), "]X[3"},
        {"A[B[C]", values("3", 0), "A[B[C]"},
        {"[ NOT NULL]", TDataTypeValues(), ""},
        {"ENUM(%ITEMS)", items, "ENUM('a%sb','%P[x]')"},
        {"ENUM[(%ITEMS)]", items, "ENUM('a%sb','%P[x]')"},
        {"[ IDENTITY(%S,%I)]", seeded, " IDENTITY(1,5)"},
        {"[ IDENTITY(%S,%I)]", TDataTypeValues(), ""},
        // Whole placeholders: "%S" is not found inside "%SUBTYPE".
        {"[ %SUBTYPE]", seeded, ""},
        {"BLOB[ %SUBTYPE][ %SEGMENTSIZE][ %CHARACTERSET][ %COLLATION]", prefixed,
         "BLOB SUB_TYPE TEXT SEGMENT SIZE 80 CHARACTER SET UTF8"},
        {"INT[%ARRAYOPTIONS]", arrays, "INT[10]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSLDatatypes::FillDataTypeTemplate(c.templ, c.values, false), QString(c.expected)) << c.templ;
    // Nested: the whole text is a group.
    EXPECT_EQ(TSLDatatypes::FillDataTypeTemplate("(%L)", values("0", 0), true), QString());
    // A length of 5 gives the group a value, so the parentheses stay; with "0" above, the text
    // vanished together with them.
    EXPECT_EQ(TSLDatatypes::FillDataTypeTemplate("(%L)", values("5", 0), true), QString("(5)"));
}

TEST(SLDatatypes, TextsOfADefinition)
{
    // A single "L" is enough to be taken for the header and dropped.
    TypFile f(
        "L\r\n"
        "INTEGER;INTEGER;[ %UNSIGNED];[ IDENTITY(%S,%I)];Exact Numeric\r\n"
        "NUMERIC;NUMERIC[(%L[,%P])];;;Exact Numeric\r\n"
        "DECIMAL;DECIMAL(%L,%P);;;Exact Numeric\r\n"
        "VARCHAR;VARCHAR(%L);;;String\r\n"
        "ARR;INT;[%ARRAYOPTIONS];;Others\r\n"
        "CALC;AS;[ (%EXPRESSION)];;Computed By\r\n");
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    TDataTypeValues v;
    v.Seed = 1;
    v.Increment = 1;
    v.Unsigned = true;
    // The first argument decides whether the autonumber part is added: true appends IDENTITY(1,1),
    // false leaves it out. The name is found in any case.
    EXPECT_EQ(types.BuildPhysicalText(true, "integer", v), QString("INTEGER UNSIGNED IDENTITY(1,1)"));
    EXPECT_EQ(types.BuildPhysicalText(false, "INTEGER", v), QString("INTEGER UNSIGNED"));
    // The leading blank belongs to the template's group, so the text can be appended to a type
    // directly and disappears as a whole when left out.
    EXPECT_EQ(types.BuildAutoNumberText(true, "INTEGER", v), QString(" IDENTITY(1,1)"));
    EXPECT_EQ(types.BuildAutoNumberText(false, "INTEGER", v), QString());
    EXPECT_EQ(types.BuildPhysicalText(true, "unknown", v), QString());

    TDataTypeValues arr;
    arr.ArrayOptions = "[10]";
    // The brackets of the value are inserted as text and not read as a group, which would have
    // been dropped for lack of a placeholder.
    EXPECT_EQ(types.BuildPhysicalText(false, "ARR", arr), QString("INT[10]"));
    TDataTypeValues expr;
    // Holds the characters that have a meaning in templates, brackets and a tilde, which must come
    // through unchanged.
    expr.Expression = "a[1] + b ~! c";
    EXPECT_EQ(types.BuildPhysicalText(false, "CALC", expr), QString("AS (a[1] + b ~! c)"));
    // CALC answers with its list name although its physical name is AS, while VARCHAR gives its
    // template filled with a length of 0.
    EXPECT_EQ(types.BuildPhysicalName("CALC", expr), QString("CALC"));
    EXPECT_EQ(types.BuildPhysicalName("VARCHAR", TDataTypeValues()), QString("VARCHAR(0)"));

    EXPECT_TRUE(types.HasLength("VARCHAR"));
    EXPECT_FALSE(types.HasLength("NUMERIC")); // the optional length disappears at "0"
    EXPECT_TRUE(types.HasLength("DECIMAL"));
    EXPECT_FALSE(types.HasLength("unknown"));
    // DECIMAL(%L,%P) has no optional part, so a precision of 0 is still written, as in (10,0).
    // NUMERIC drops its group at 0, and VARCHAR has no precision at all.
    EXPECT_TRUE(types.ShowsZeroPrecision("DECIMAL", "10"));
    EXPECT_FALSE(types.ShowsZeroPrecision("NUMERIC", "10"));
    EXPECT_FALSE(types.ShowsZeroPrecision("VARCHAR", "10"));
}

TEST(SLDatatypes, ConversionTarget)
{
    TypFile f(
        "L\r\n"
        "INTEGER;INTEGER;;;Exact Numeric;0;0;0;0;0;;0;;103\r\n"
        "VARCHAR2;VARCHAR2(%L);;;String;0;0;1;0;0;;0;CHARACTER VARYING;302\r\n"
        "DATE;DATE;;;Date and Time;0;0;0;0;0;;0;;401\r\n");
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    struct Case { int id; const char* source; const char* expected; bool message; };
    // The ways are tried in order: identifier, list name, synonym, generic family, and last the
    // default. A known identifier wins even over a name that means nothing, as with "whatever".
    // INT reaches INTEGER through its family, because this file gives INTEGER no synonym.
    const Case cases[] = {
        {302, "whatever", "VARCHAR2", false},   // by identifier
        {999, "date", "DATE", false},           // unknown identifier: by list name
        {0, "character varying", "VARCHAR2", false}, // by synonym
        {-1, "INT", "INTEGER", false},          // by generic family
        {-1, "boolean", "INTEGER", false},      // BOOLEAN, BOOL, BIT missing: INTEGER
        {-1, "TIMESTAMP", "DATE", false},
        {-1, "GEOMETRY", "VARCHAR2", true},     // no family: the default
    };
    for (const Case& c : cases) {
        TDefRec def;
        // Filled beforehand, so an exact or family match must clear the message and not just leave
        // it alone.
        QString message = "stale";
        types.FindConversionTarget(c.id, c.source, def, message);
        EXPECT_EQ(def.ListName, QString(c.expected)) << c.source;
        EXPECT_EQ(!message.isEmpty(), c.message) << c.source;
    }
    TDefRec def;
    QString message;
    // The message names both the type that was not found and the default used in its place.
    types.FindConversionTarget(-1, "GEOMETRY", def, message);
    EXPECT_EQ(message, QString("No exact match found for source data type \"GEOMETRY\". "
                               "Overall default data type will be used:\"VARCHAR2\"."));

    QStringList family;
    EXPECT_TRUE(TSLDatatypes::GetGenericTypeFamily("int", family));
    EXPECT_EQ(family.first(), QString("INTEGER")); // INT belongs to the first family that holds it
    EXPECT_EQ(family.size(), 10);
    // Emptied first, so the check below shows that nothing is added when no family holds the name.
    family.clear();
    EXPECT_FALSE(TSLDatatypes::GetGenericTypeFamily("GEOMETRY", family));
    EXPECT_TRUE(family.isEmpty());
}

TEST(SLDatatypes, TypeGroups)
{
    // The numbers run from 0 for "Unknown" to 11 for "Record", which fits the twelve names.
    EXPECT_EQ(TSLDatatypes::TypeGroupFromText("Unknown"), 0);
    EXPECT_EQ(TSLDatatypes::TypeGroupFromText("Record"), 11);
    EXPECT_EQ(TSLDatatypes::TypeGroupNames().size(), 12);
    // Group names are matched with regard to case: "String" is a group, "string" raises.
    EXPECT_THROW(TSLDatatypes::TypeGroupFromText("string"), EDataTypeError);
}

TEST(SLDatatypes, DefinitionElements)
{
    // The first line has the characters &, < and >, which must be escaped in the elements.
    TypFile f("L\r\nA&B;VARCHAR(%L)<x>;;;String\r\nC;C;;;Others\r\n");
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    // Only the columns that hold something are written: empty texts, zeros and false switches get
    // no element. The text begins with a line break and has none at its end, so definitions can be
    // joined as they are.
    EXPECT_EQ(types.GetDefinitionXML(0),
              QString("\r\n<DATATYPEDEF>\r\n<LISTNAME>A&amp;B</LISTNAME>\r\n<PHYSNAME>VARCHAR(%L)&lt;x&gt;</PHYSNAME>"
                      "\r\n<TYPEGROUP>String</TYPEGROUP>\r\n</DATATYPEDEF>"));
    EXPECT_EQ(types.GetDefinitionsXML(), types.GetDefinitionXML(0) + types.GetDefinitionXML(1));
    EXPECT_THROW(types.GetDefinitionXML(2), EDataTypeError);
}

TEST(SLDatatypes, ALineChangedAfterParsingParsesAfresh)
{
    // Lines are parsed again and again while a model is read; a line changed
    // in the list (in place or replaced) must give its new values.
    TSLDatatypes list;
    list.append(QStringLiteral("INTEGER;INTEGER;;;Exact Numeric;0;0;0;1;0;INTEGER;0;INT;103;0;0"));
    list.append(QStringLiteral("VARCHAR;VARCHAR(%L);;;String;50;0;1;0;0;VARCHAR;4000;;302;0;0"));
    TDefRec def;
    // Two lines are parsed in turn into the same record, so a value left over from the other line,
    // or a remembered result handed out for the wrong one, would show.
    for (int round = 0; round < 3; ++round) {
        TSLDatatypes::ParseDefinition(list.at(0), def);
        EXPECT_EQ(def.ListName, QStringLiteral("INTEGER"));
        TSLDatatypes::ParseDefinition(list.at(1), def);
        EXPECT_EQ(def.DefLength, 50);
    }
    // The new text is as long as the old one and may sit in the same buffer, so neither address
    // nor size tells that the line has changed.
    list[1].replace(QStringLiteral(";50;"), QStringLiteral(";80;"));
    TSLDatatypes::ParseDefinition(list.at(1), def);
    EXPECT_EQ(def.DefLength, 80);
    list[0] = QStringLiteral("BIGINT;BIGINT;;;Exact Numeric;0;0;0;1;0;BIGINT;0;;104;0;0");
    TSLDatatypes::ParseDefinition(list.at(0), def);
    EXPECT_EQ(def.ListName, QStringLiteral("BIGINT"));
    // The same text in a buffer of its own gives the same record.
    const QString copy(list.at(1).constData(), list.at(1).size());
    TDefRec again;
    TSLDatatypes::ParseDefinition(copy, again);
    EXPECT_EQ(again.DefLength, 80);
    // The line already has sixteen columns in their plain form, so formatting gives it back letter
    // for letter.
    EXPECT_EQ(TSLDatatypes::FormatDefinition(again), copy);
}

// A file cut anywhere is refused or loads only whole definitions: never one
// cut inside its line (its last templates and switches lost).
TEST(SLDatatypes, AFileCutAnywhereLoadsOnlyWholeLines)
{
    const QByteArray whole(kSampleTyp);
    // CR LF comes first in the pattern, otherwise each pair would be split into two ends with an
    // empty line between them.
    QStringList wholeLines = QString::fromLatin1(whole).split(QRegularExpression("\r\n|\r|\n"));
    int refused = 0;
    // Runs from the empty file to the complete one, both included.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        TypFile f(whole.left(cut));
        TSLDatatypes types;
        try {
            types.LoadFromFile(f.path);
        } catch (const EDataTypeError& e) {
            ++refused;
            EXPECT_TRUE(e.Message().contains("cut short")) << e.Message().toStdString();
            // The list was new, so a refused file must not leave behind the lines that came before
            // the cut.
            EXPECT_TRUE(types.isEmpty());
            continue;
        }
        for (const QString& line : std::as_const(types))
            EXPECT_TRUE(wholeLines.contains(line)) << cut << ": " << line.toStdString();
    }
    // Without this count, a loader that accepted each cut and returned no lines would pass, since
    // the loop above would have nothing to compare.
    EXPECT_GT(refused, whole.size() / 2);
}

// The capabilities of a list name come from its first definition only: a
// later line of the same name (in any case) adds none, a new name after it
// still does.
TEST(SLDatatypes, CapabilitiesCountTheFirstDefinitionOfANameOnly)
{
    // B's %L and C's %COLLATION count. The third line repeats A in lower case, so its precision,
    // unsigned and autonumber must not appear, nor the zero fill of the second "b".
    TypFile f("List Name\r\n"
              "A;A;;;String;0;0;0;0;0;A;0;;1;0;0\r\n"
              "B;B(%L);;;String;0;0;0;0;0;B;0;;2;0;0\r\n"
              "a;A(%L,%P);%UNSIGNED;;String;0;0;0;1;0;A;0;;3;0;0\r\n"
              "b;B;%ZEROFILL;;String;0;0;0;0;0;B;0;;4;0;0\r\n"
              "C;C;[ %COLLATION];;String;0;0;0;0;0;C;0;;5;0;0\r\n");
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    EXPECT_EQ(types.Capabilities, unsigned(dtcLength | dtcCollation));
    EXPECT_FALSE(types.HasMatchTexts);
    // The repeated names do stay in this list; it is only the capabilities that skip them.
    EXPECT_EQ(types.NamesAndSynonyms, QStringList({"A", "B", "a", "b", "C"}));
}

// EnableAutoNumber counts as "1" or "yes" in any case, and nothing else does.
TEST(SLDatatypes, AutoNumberCapabilityTakesOneOrYes)
{
    const struct {
        const char* Value;
        bool On;
    } cases[] = {{"1", true}, {"yes", true}, {"YeS", true}, {"0", false}, {"", false},
                 {" yes", false}, {"yess", false}, {"y", false}, {"true", false}, {"9es", false}};
    // The flag gathered on loading and the field parsed from the line are both checked, since the
    // two must agree on the same text. In "9es" the first character differs from "y" by a single
    // bit of its code, so a comparison that masks bits to ignore case must not take it.
    for (const auto& c : cases) {
        TypFile f(QByteArray("List Name\r\nA;A;;;String;0;0;0;") + c.Value + ";0;A;0;;1;0;0\r\n");
        TSLDatatypes types;
        types.LoadFromFile(f.path);
        EXPECT_EQ((types.Capabilities & dtcAutoNumber) != 0, c.On) << c.Value;
        TDefRec def;
        types.GetDefinitionAt(0, def);
        EXPECT_EQ(def.EnableAutoNumber, c.On) << c.Value;
    }
}

// A file read before is taken from memory only while it is unchanged on
// disk: rewritten to the same size at once, it is read again; a cut file is
// refused every time, not only the first.
TEST(SLDatatypes, ChangedFileIsReadAgain)
{
    TypFile f("INTEGER;INTEGER;;;Exact Numeric;0;0;1;0;0;INTEGER;0;;103;0;0\r\n");
    TSLDatatypes types;
    types.LoadFromFile(f.path);
    // The second load of an unchanged file must replace the list, not add to it, hence the size of
    // 1.
    types.LoadFromFile(f.path);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.ListNameIndex, QStringList{"INTEGER"});
    // BIGINTX and INTEGER have seven letters each, so the file keeps its size and the size alone
    // cannot show the change.
    testsupport::writeBytes(f.path, "BIGINTX;INTEGER;;;Exact Numeric;0;0;1;0;0;INTEGER;0;;103;0;0\r\n");
    types.LoadFromFile(f.path);
    EXPECT_EQ(types.ListNameIndex, QStringList{"BIGINTX"});
    // Just the final line end is missing, which makes the last line count as cut although its
    // columns are complete.
    testsupport::writeBytes(f.path, "BIGINTX;INTEGER;;;Exact Numeric;0;0;1;0;0;INTEGER;0;;103;0;0");
    EXPECT_THROW(types.LoadFromFile(f.path), EDataTypeError);
    EXPECT_THROW(types.LoadFromFile(f.path), EDataTypeError);
}

TEST(SLDatatypes, LinesReadAlikeInEveryEncoding)
{
    // An ASCII file is cut from its bytes, any other decoded first: the lines
    // (header and blank lines dropped, CR, LF and CR LF ends) come out alike.
    const QString name = QString::fromUtf8("T\xC3\xA9XT");
    // The pattern occurs once in the sample, so exactly the fourth type gets the new name.
    const QString text = QString::fromLatin1(kSampleTyp).replace("TEXT;TEXT;", name + ";TEXT;");
    // The accented letter is one byte in Latin-1 and two in UTF-8. In Latin-1 it is followed by a
    // plain X, which is not valid UTF-8, so the two can be told apart.
    const struct {
        const char* What;
        QByteArray Bytes;
        QString Fourth;
    } cases[] = {
        {"ASCII", QByteArray(kSampleTyp), "TEXT"},
        {"UTF-8", text.toUtf8(), name},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + text.toUtf8(), name},
        {"Latin-1", text.toLatin1(), name},
    };
    for (const auto& c : cases) {
        TypFile f(c.Bytes);
        TSLDatatypes types;
        types.LoadFromFile(f.path);
        // Stops here on a wrong size, since the next lines read positions 3 and 7.
        ASSERT_EQ(types.size(), 8) << c.What;
        EXPECT_EQ(types.ListNameIndex.at(3), c.Fourth) << c.What;
        EXPECT_EQ(types.at(7), QString("ASIS;AS;;;Others")) << c.What;
        // Takes off the final CR LF, so the missing line end must be noticed in each encoding.
        TypFile cut(c.Bytes.chopped(2));
        EXPECT_THROW(types.LoadFromFile(cut.path), EDataTypeError) << c.What;
    }
}

TEST(SLDatatypes, ALetterBeyondAsciiAfterManyLinesReadsAlike)
{
    // Lines cut from the bytes block by block are dropped again when a letter
    // beyond ASCII shows up late: the whole file is then decoded.
    QString text = QString::fromLatin1(kSampleTyp);
    // Puts many plain lines before the accented letter, so a good part of the file has been cut as
    // ASCII by the time it turns up.
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("T%1;T%1;;;Others\r\n").arg(i);
    const QString last = QString::fromUtf8("Z\xC3\xA9");
    text += last + QStringLiteral(";Z;;;Others\r\n");
    for (const QByteArray& bytes : {text.toUtf8(), text.toLatin1()}) {
        TypFile f(bytes);
        TSLDatatypes types;
        types.LoadFromFile(f.path);
        // Eight sample types, 30000 generated ones and the last. Lines kept from the first attempt
        // would make the list longer.
        ASSERT_EQ(types.size(), 8 + 30000 + 1);
        EXPECT_EQ(types.at(7), QString("ASIS;AS;;;Others"));
        EXPECT_EQ(types.ListNameIndex.last(), last);
    }
}

// Every shipped data type file cut at every line end and inside every line:
// refused with the file and line, or only its whole lines read. A garbled
// line is refused with its number and what was expected.
TEST(SLDatatypes, ShippedFilesCutOrGarbledAreRefusedOrLoseNoPartOfAType)
{
    const QDir definitions(testsupport::sourceDir() + "/definitions");
    const QStringList files = definitions.entryList({"*.typ"}, QDir::Files, QDir::Name);
    // With no files found, the loop below would pass without testing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QByteArray whole = testsupport::readBytes(definitions.filePath(name));
        // Keeps the shipped name, because the error message is expected to quote it.
        TypFile sound(whole, name);
        TSLDatatypes all;
        ASSERT_NO_THROW(all.LoadFromFile(sound.path)) << name.toStdString();
        const QList<QByteArray> lines = whole.split('\n');
        QByteArray head;
        // The piece after the last line feed is not a line of its own, so the loop stops before
        // it.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // `head` holds the lines before this one. The first cut ends halfway through the line,
            // the second right after its line end. If either is refused, the message must give
            // this line's number, counted from 1.
            const QByteArray cuts[] = {head + lines[i].left(lines[i].size() / 2), head + lines[i] + '\n'};
            for (const QByteArray& cut : cuts) {
                TypFile f(cut, name);
                TSLDatatypes types;
                try {
                    types.LoadFromFile(f.path);
                } catch (const EDataTypeError& e) {
                    EXPECT_TRUE(e.Message().contains(name) && e.Message().contains(QString::number(i + 1)))
                        << e.Message().toStdString();
                    continue;
                }
                // Keeps the comparison below from reading past the end of the complete list.
                ASSERT_LE(types.size(), all.size());
                for (qsizetype k = 0; k < types.size(); ++k)
                    EXPECT_EQ(types.at(k), all.at(k)) << name.toStdString() << " cut in line " << i + 1;
            }
            head += lines[i] + '\n';
        }
    }
    struct TCase {
        const char* what;
        QByteArray from, to;
        const char* expected;
    };
    const QByteArray whole = testsupport::readBytes(definitions.filePath("postgresql15.typ"));
    // Each case swaps the first occurrence of one text for another. Losing one semicolon moves the
    // columns left, so the fifth reads "0" instead of the type group. Joining two lines of 16
    // columns gives 31, as the last column of one and the first of the next become one. Line
    // numbers and texts refer to the shipped PostgreSQL file, so an edit there may need a change
    // here.
    const TCase cases[] = {
        {"lost column", "BIGINT;BIGINT;", "BIGINT;BIGINT", "line 5: its type group (column 5) \"0\""},
        {"cut type group", ";Exact Numeric;0;0;0;1;0;BIGINT;", ";Exa\n", "line 5: its type group (column 5) \"Exa\""},
        {"joined lines", ";0;0\nNUMERIC;", ";0;0 NUMERIC;", "line 6: it has 31 columns; expected the 16 of the header line"},
        {"type group", ";Approximate Numeric;", ";Aproximate Numeric;", "line 10: its type group (column 5) \"Aproximate Numeric\""},
    };
    for (const TCase& c : cases) {
        QByteArray bytes = whole;
        // Without the text there would be no position to replace at, so a changed data file fails
        // here with the name of the case.
        ASSERT_TRUE(bytes.contains(c.from)) << c.what;
        bytes.replace(bytes.indexOf(c.from), c.from.size(), c.to);
        TypFile f(bytes, "postgresql15.typ");
        TSLDatatypes types;
        try {
            types.LoadFromFile(f.path);
            // Records the failure and goes on, where FAIL would leave the test and skip the
            // remaining cases.
            ADD_FAILURE() << c.what;
        } catch (const EDataTypeError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.expected))) << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("is not used until it is mended")) << e.Message().toStdString();
        }
    }
}
