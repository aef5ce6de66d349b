/*
 * Tests the rules that turn data types and function calls of one database into those of another.
 * Most tests write a rules text to a temporary folder, read it with LoadForSource, which keeps the
 * lines of one source, and then compare the kept lines or apply them to a value. Loading also
 * sorts data type rules by type and range start, so that narrow ranges come before open ones.
 * Damaged files must end in an EConversionRulesError or in whole rules alone, never in half a
 * rule.
 */
#include "model/SLConversionRules.h"
#include "model/SLDatatypes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <climits>

namespace {

// The text is written as Latin-1, which has no place for characters above U+00FF. Tests that need
// those write UTF-8 bytes themselves.
QString writeRules(const testsupport::TempDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.file(name);
    testsupport::writeBytes(path, text.toLatin1());
    return path;
}

// One call of ApplyRule with its expected outcome. Where found is false, the destination fields
// repeat the source, since a type without a rule passes through unchanged.
struct DcrCase {
    const char* type;
    const char* length;
    int precision;
    bool found;
    const char* destType;
    const char* destLength;
    int destPrecision;
};

} // namespace

TEST(DataTypeConversionRules, LoadKeepsSourceAndSortsRanges)
{
    testsupport::TempDir dir;
    // The lines are out of order and mixed with blank ones and a line of another source. The
    // source is matched without case, so "SRC" and "src" both belong to "Src".
    const QString file = writeRules(
        dir, "x.dcr",
        TSLDataTypeConversionRules::FileHeader
            + "\r\nsrc;VARCHAR;;;TEXT;;\r\n\r\nother;VARCHAR;1;10;BAD;;\r\n"
              "SRC;VARCHAR;256;;CLOB;;\r\n  \r\nsrc;VARCHAR;1;255;VARCHAR2;;\r\n"
              "src;NVARCHAR;MAX;;NCLOB;;\r\nsrc;NVARCHAR;1;4000;NVARCHAR2;;\r\n");
    TSLDataTypeConversionRules rules;
    rules.LoadForSource(file, "Src");
    // Five of the six rules remain, each with its text as written. Within a type they stand by
    // range start: numbers first, then MAX, then the rule without a range.
    const QStringList expected{"src;NVARCHAR;1;4000;NVARCHAR2;;", "src;NVARCHAR;MAX;;NCLOB;;",
                               "src;VARCHAR;1;255;VARCHAR2;;", "SRC;VARCHAR;256;;CLOB;;",
                               "src;VARCHAR;;;TEXT;;"};
    EXPECT_EQ(static_cast<const QStringList&>(rules), expected);

    // Length 300 lies outside 1 to 255 and falls to the open range from 256, so it becomes CLOB.
    // An empty or zero length fits no range and takes the rule without one. NVARCHAR has no such
    // rule, so 5000, being above 4000 and not MAX, finds nothing.
    const DcrCase cases[] = {
        {"VARCHAR", "300", 0, true, "CLOB", "300", 0},
        {"varchar", "100", 0, true, "VARCHAR2", "100", 0},
        {"VARCHAR", "255", 0, true, "VARCHAR2", "255", 0},
        {"VARCHAR", "", 0, true, "TEXT", "", 0},
        {"VARCHAR", "0", 0, true, "TEXT", "0", 0},
        {"NVARCHAR", "max", 0, true, "NCLOB", "max", 0},
        {"NVARCHAR", "5000", 0, false, "NVARCHAR", "5000", 0},
        {"NVARCHAR", "", 0, false, "NVARCHAR", "", 0},
        {"INTEGER", "4", 2, false, "INTEGER", "4", 2},
    };
    for (const DcrCase& c : cases) {
        QString type, length;
        // No case expects -7, so it would show up if ApplyRule returned without setting the
        // precision.
        int precision = -7;
        EXPECT_EQ(rules.ApplyRule(c.type, c.length, c.precision, type, length, precision), c.found)
            << c.type << " " << c.length;
        EXPECT_EQ(type, QString(c.destType)) << c.type << " " << c.length;
        EXPECT_EQ(length, QString(c.destLength)) << c.type << " " << c.length;
        EXPECT_EQ(precision, c.destPrecision) << c.type << " " << c.length;
    }
}

TEST(DataTypeConversionRules, RulesWithoutDestinationOrWordStartAreSkipped)
{
    TSLDataTypeConversionRules rules;
    // The rules are added directly, so neither sorting nor the checks of LoadForSource take part.
    // The first names no destination type and the second starts its range with a word other than
    // MAX, so both are passed over. The third turns length 5 into 10 with "+5" and replaces
    // precision 1 by 2.
    rules << "s;CHAR;1;10;;;" << "s;CHAR;ABC;;BAD;;" << "s;CHAR;;;VARCHAR;+5;2";
    QString type, length;
    int precision = 0;
    ASSERT_TRUE(rules.ApplyRule("CHAR", "5", 1, type, length, precision));
    EXPECT_EQ(type, "VARCHAR");
    EXPECT_EQ(length, "10");
    EXPECT_EQ(precision, 2);
}

TEST(DataTypeConversionRules, FirstLineLooksLikeHeaderIsDropped)
{
    testsupport::TempDir dir;
    // There is no header here, and the first rule begins so much like one that it is taken for it
    // and dropped. The second line begins the same way but stays, as only the first line of a file
    // is treated like this.
    const QString file = writeRules(dir, "x.dcr", "Sourcex;INT;;;BIGINT;;\r\nSourcex;CHAR;;;VARCHAR;;\r\n");
    TSLDataTypeConversionRules rules;
    rules.LoadForSource(file, "sourcex");
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules.at(0), "Sourcex;CHAR;;;VARCHAR;;");
}

TEST(DataTypeConversionRules, MissingFileRaises)
{
    TSLDataTypeConversionRules rules;
    EXPECT_THROW(rules.LoadForSource("/nonexistent/x.dcr", "a"), EConversionRulesError);
}

TEST(DataTypeConversionRules, LengthAndPrecisionConversions)
{
    // A sign adds to or takes from the source length, PREC in any case stands for the precision,
    // text without a sign replaces the length, and an empty conversion keeps it. So "+PREC" with
    // precision 2 turns 20 into 22. If either side is no number, as in MAX with "+10", the
    // conversion text itself is the result.
    struct {
        const char* source;
        const char* conversion;
        int precision;
        const char* expected;
    } lengths[] = {
        {"20", "+10", 0, "30"}, {"20", "-5", 0, "15"},   {"20", "+PREC", 2, "22"},
        {"20", "-prec", 2, "18"}, {"MAX", "+10", 0, "+10"}, {"20", "", 0, "20"},
        {"20", "255", 0, "255"}, {"20", "MAX", 0, "MAX"},  {"20", "+X", 0, "+X"},
        {"20", "+-3", 0, "23"},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(TSLDataTypeConversionRules::ConvertLength(c.source, c.conversion, c.precision),
                  QString(c.expected))
            << c.source << " " << c.conversion;

    // The same signs work on the precision, but a conversion that cannot be read, such as "X" or a
    // lone "-", leaves the source value, because the result has to be a number.
    struct {
        int source;
        const char* conversion;
        int expected;
    } precisions[] = {{3, "2", 2}, {3, "+1", 4}, {3, "-1", 2}, {3, "X", 3}, {3, "", 3}, {3, "-", 3}};
    for (const auto& c : precisions)
        EXPECT_EQ(TSLDataTypeConversionRules::ConvertPrecision(c.source, c.conversion), c.expected)
            << c.conversion;
}

TEST(DataTypeConversionRules, RuleLineDisplayAndAccess)
{
    TDCRLine line;
    line.SetFromLine("s;VARCHAR;1;255;NUMBER;;2");
    EXPECT_EQ(line.GetPropertyValue("Source"), "VARCHAR (1-255)");
    EXPECT_EQ(line.GetPropertyValue("Destination"), "NUMBER (2)");
    // Property names are matched without case. Emptying the upper end makes the range open, which
    // changes its display from "(1-255)" to "(>1)".
    line.SetPropertyValue("sourcelengthrangeto", "");
    line.SetPropertyValue("DestinationLengthConversion", "10");
    EXPECT_EQ(line.GetPropertyValue("Source"), "VARCHAR (>1)");
    EXPECT_EQ(line.GetPropertyValue("Destination"), "NUMBER (10,2)");
    EXPECT_EQ(line.GetPropertyValue("ObjectName"), "");
    EXPECT_EQ(line.ToLine(), "s;VARCHAR;1;;NUMBER;10;2");

    TSLDatatypes types;
    TDefRec def;
    def.ListName = "VARCHAR";
    // VARCHAR carries a %L in its physical name and INTEGER does not. This is the difference that
    // the access checks at the end of the test depend on.
    def.PhysName = "VARCHAR(%L)";
    def.TypeGroup = "String";
    QString typ = TSLDatatypes::FileHeader + "\r\n" + TSLDatatypes::FormatDefinition(def) + "\r\n";
    def.ListName = "INTEGER";
    def.PhysName = "INTEGER";
    def.TypeGroup = "Exact Numeric";
    typ += TSLDatatypes::FormatDefinition(def) + "\r\n";
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("t.typ"), typ.toLatin1());
    types.LoadFromFile(dir.file("t.typ"));
    // Without a list of types the line cannot tell whether VARCHAR takes a length, so the range is
    // left at 0, the same answer as for a type that has one.
    EXPECT_EQ(line.GetPropertyAccess("SourceLengthRangeFrom"), 0);
    // The line holds just a pointer to the list, so types has to outlive each use of it.
    line.SourceDataTypes = &types;
    EXPECT_EQ(line.GetPropertyAccess("SourceLengthRangeFrom"), 0);
    line.SourceDataType = "INTEGER";
    EXPECT_EQ(line.GetPropertyAccess("SourceLengthRangeFrom"), 1);
    EXPECT_EQ(line.GetPropertyAccess("SourceLengthRangeTo"), 1);
}

TEST(FunctionConversionRules, RewritesDefaults)
{
    testsupport::TempDir dir;
    const QString file = writeRules(
        dir, "x.fcr",
        TSLFunctionConversionRules::FileHeader
            + "\r\nsrc;GETDATE();NOW()\r\nsrc;SUBSTRING;SUBSTR\r\nsrc;USER;CURRENT_USER\r\n"
              "other;CURRENT_TIMESTAMP;NOW()\r\nsrc;NEWID();\r\nsrc;;\r\nsrc;SYSDATE;CURRENT_DATE\r\n");
    TSLFunctionConversionRules rules;
    rules.LoadForSource(file, "SRC");
    // The rule with neither function nor replacement is kept as well and makes the sixth. It must
    // not match the empty default in the cases below.
    ASSERT_EQ(rules.size(), 6);

    // Empty parentheses do not matter on either side: GETDATE finds the rule for GETDATE() and
    // user() the one for USER. Arguments are carried over behind the new name. The whole name has
    // to match, so SYSDATE leaves SYSDATETIME alone. An empty replacement still counts as applied
    // and clears the default.
    struct {
        const char* value;
        bool applied;
        const char* expected;
    } cases[] = {
        {"getdate()", true, "NOW()"},
        {"GETDATE", true, "NOW()"},
        {"substring(x,1,2)", true, "SUBSTR(x,1,2)"},
        {"USER", true, "CURRENT_USER"},
        {"user()", true, "CURRENT_USER"},
        {"USERNAME", false, "USERNAME"},
        {"SYSDATETIME", false, "SYSDATETIME"},
        {"newid()", true, ""},
        {"CURRENT_TIMESTAMP", false, "CURRENT_TIMESTAMP"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        // The junk has to be overwritten even when no rule applies, in which case the result is
        // the value passed in.
        QString result = "junk";
        EXPECT_EQ(rules.ApplyFunctionRule(c.value, result), c.applied) << c.value;
        EXPECT_EQ(result, QString(c.expected)) << c.value;
    }
}

TEST(ConversionRuleFiles, ShippedFilesLoadForEverySource)
{
    const QString folder = testsupport::sourceDir() + "/definitions";
    for (const char* target : {"dbindependent", "sqlite", "postgresql15", "mysql8", "firebird3", "oracle12"}) {
        TSLDataTypeConversionRules rules;
        rules.LoadForSource(folder + "/" + target + ".dcr", "dbindependent");
        for (int i = 0; i + 1 < rules.size(); ++i) {
            TDCRLine a, b;
            a.SetFromLine(rules.at(i));
            b.SetFromLine(rules.at(i + 1));
            // A result of 1 would mean that a rule sorts after its successor. Equal neighbours are
            // allowed, and a file with fewer than two rules for this source skips the loop.
            EXPECT_NE(a.Compare(b), 1) << target << " " << rules.at(i).toStdString();
        }
        TSLFunctionConversionRules functions;
        functions.LoadForSource(folder + "/" + target + ".fcr", "dbindependent");
    }
}

// A rules file cut anywhere is refused or keeps only whole rules.
TEST(DataTypeConversionRules, AFileCutAnywhereKeepsOnlyWholeRules)
{
    const QByteArray whole = (TSLDataTypeConversionRules::FileHeader
                              + "\r\nsrc;VARCHAR;1;255;VARCHAR2;+2;\r\nsrc;VARCHAR;256;;CLOB;;3\r\nsrc;NUMBER;;;NUMERIC;10;2\r\n")
                                 .toLatin1();
    const QStringList wholeLines = QString::fromLatin1(whole).split("\r\n");
    testsupport::TempDir dir;
    // The cut moves by one byte from the empty file to the complete one, so it also falls inside
    // the header, between CR and LF, and right after a line end.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        const QString file = writeRules(dir, "x.dcr", QString::fromLatin1(whole.left(cut)));
        TSLDataTypeConversionRules rules;
        TSLFunctionConversionRules functions;
        try {
            rules.LoadForSource(file, "src");
        } catch (const EConversionRulesError& e) {
            EXPECT_TRUE(e.Message().contains("cut short")) << e.Message().toStdString();
            // The loader of function rules has to refuse the same bytes, so that a damaged file is
            // not let in by one of the two.
            EXPECT_THROW(functions.LoadForSource(file, "src"), EConversionRulesError);
            continue;
        }
        // A rule that lost even its last character is not among the whole lines, so
        // "src;VARCHAR;256;;CLOB;;" without its 3 would fail here.
        for (const QString& line : std::as_const(rules))
            EXPECT_TRUE(wholeLines.contains(line)) << cut << ": " << line.toStdString();
    }
}

// Enough rules that they are sorted a byte at a time: the order is the one
// of comparing type texts (shorter first, by character, letters beyond
// Latin-1 too) and then range starts, rules of equal keys in file order.
TEST(DataTypeConversionRules, ManyRulesSortAsTypeAndRangeComparisonOrders)
{
    // Types beyond Latin-1 among them, and only Latin-1 types (sorted a
    // character, not a byte, a pass).
    const QStringList wide = {"VARCHAR", "VARCHAR2", "VAR", "varchar", "", QString::fromUtf8("CH\xc3\x84R"),
                              QString::fromUtf8("CH\xe2\x82\xac"), "CHAR", QString(QChar(0xD83D)) + QChar(0xDE00)};
    const QStringList latin1 = {"VARCHAR", "VARCHAR2", "VAR", "varchar", "", QString::fromUtf8("CH\xc3\x84R"),
                                QString::fromUtf8("CH\xc3\xbf"), "CHAR", "CH~"};
    for (const QStringList& types : {wide, latin1}) {
        QStringList lines;
        // Nine types and seven range starts have no common factor, so n % 7 pairs each type with
        // each start within 63 lines. "1" stands twice to give equal keys, and the running number
        // in the destination type makes every line distinct, so that a change of file order among
        // equals is seen.
        const char* ranges[] = {"1", "", "MAX", "10", "-5", "2", "1"};
        int n = 0;
        for (int round = 0; round < 40; ++round)
            for (const QString& type : types) {
                lines << QStringLiteral("src;%1;%2;;T%3;;").arg(type, QLatin1String(ranges[n % 7])).arg(n);
                ++n;
            }
        testsupport::TempDir dir;
        const QString file = dir.file("many.dcr");
        // UTF-8 is needed here, because the wide list holds characters that Latin-1 would lose.
        testsupport::writeBytes(file, (TSLDataTypeConversionRules::FileHeader + "\r\n" + lines.join("\r\n") + "\r\n").toUtf8());
        TSLDataTypeConversionRules rules;
        rules.LoadForSource(file, "src");

        // Numbers keep their value, any other word such as MAX comes just below INT_MAX, and an
        // empty start takes INT_MAX itself. The order within a type is thus -5, 1, 1, 2, 10, MAX,
        // empty.
        auto rangeKey = [](const QString& from) {
            bool ok = false;
            const int value = from.trimmed().toInt(&ok);
            return from.trimmed().isEmpty() ? INT_MAX : ok ? value : INT_MAX - 1;
        };
        QStringList expected = lines;
        // The sort must be stable: the two starts of "1" compare as equal, and the rules have to
        // stay in file order.
        std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
            const int byType = a.section(';', 1, 1).compare(b.section(';', 1, 1));
            return byType != 0 ? byType < 0 : rangeKey(a.section(';', 2, 2)) < rangeKey(b.section(';', 2, 2));
        });
        ASSERT_EQ(rules.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            ASSERT_EQ(rules.at(i), expected.at(i)) << "at " << i;
    }
}

// A rules file reads alike in UTF-8 (with or without a byte order mark) and
// Latin-1, whether the one letter beyond ASCII comes first or after many
// lines read block by block.
TEST(DataTypeConversionRules, EncodingsAndLargeFilesReadAlike)
{
    testsupport::TempDir dir;
    QString many;
    for (int i = 0; i < 20000; ++i)
        many += QStringLiteral("src;T%1;;;X%1;;\r\nother;T;;;Y;;\r\n").arg(i);
    for (const QString& body : {QString(), many}) {
        const QString text = TSLDataTypeConversionRules::FileHeader + "\r\n" + body
                           + QStringLiteral("src;CAF\u00c9;1;2;NUM\u00c9RO;;\r\n");
        // The letter É is the two bytes C3 89 in UTF-8 and the single byte C9 in Latin-1. With the
        // long body, tens of thousands of plain ASCII lines pass before the first byte that tells
        // the encodings apart.
        const QByteArray encodings[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), text.toLatin1()};
        for (const QByteArray& bytes : encodings) {
            const QString path = dir.file("e.dcr");
            testsupport::writeBytes(path, bytes);
            TSLDataTypeConversionRules rules;
            rules.LoadForSource(path, "SRC");
            // Half of the long body belongs to "other" and is left out, which leaves 20000 rules
            // and the accented one. With the empty body there is just that one.
            ASSERT_EQ(rules.size(), (body.isEmpty() ? 0 : 20000) + 1);
            EXPECT_TRUE(rules.contains(QStringLiteral("src;CAF\u00c9;1;2;NUM\u00c9RO;;")));
        }
    }
}

// Every shipped rules file cut at every line end and inside every line:
// refused with the file and line, or only whole rules kept. A garbled line,
// of any source, is refused with its number and what was expected.
TEST(DataTypeConversionRules, ShippedFilesCutOrGarbledAreRefusedOrKeepOnlyWholeRules)
{
    const QDir definitions(testsupport::sourceDir() + "/definitions");
    const QStringList files = definitions.entryList({"*.dcr", "*.fcr"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    testsupport::TempDir dir;
    for (const QString& name : files) {
        const QByteArray whole = testsupport::readBytes(definitions.filePath(name));
        const QStringList wholeLines = QString::fromLatin1(whole).split('\n');
        const QList<QByteArray> lines = whole.split('\n');
        const bool types = name.endsWith(".dcr");
        QByteArray head;
        // The piece behind the last line break is not a line of its own, so the loop stops before
        // it.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // The first cut ends halfway through line i and the second right after its line break,
            // with all earlier lines whole in front of both.
            const QByteArray cuts[] = {head + lines[i].left(lines[i].size() / 2), head + lines[i] + '\n'};
            for (const QByteArray& cut : cuts) {
                // Latin-1 maps each byte to one character and back, so the bytes reach the new
                // file unchanged whatever the encoding of the shipped file.
                const QString file = writeRules(dir, name, QString::fromLatin1(cut));
                QStringList kept;
                try {
                    // Every source: the rules of the shipped targets.
                    for (const char* source : {"dbindependent", "postgresql15", "mysql8", "sqlite", "oracle12"}) {
                        if (types) {
                            TSLDataTypeConversionRules rules;
                            rules.LoadForSource(file, source);
                            kept += rules;
                        } else {
                            TSLFunctionConversionRules rules;
                            rules.LoadForSource(file, source);
                            kept += rules;
                        }
                    }
                } catch (const EConversionRulesError& e) {
                    // Lines are counted from 1 in messages, so a cut in lines[4] has to be
                    // reported with a 5. One refusal ends the round, as the rules gathered before
                    // it need no further look.
                    EXPECT_TRUE(e.Message().contains(name) && e.Message().contains(QString::number(i + 1)))
                        << e.Message().toStdString();
                    continue;
                }
                for (const QString& line : std::as_const(kept))
                    EXPECT_TRUE(wholeLines.contains(line)) << name.toStdString() << ": " << line.toStdString();
            }
            // The line is added only after both cuts were tried, otherwise the half line would
            // follow its own full text.
            head += lines[i] + '\n';
        }
    }
    struct TCase {
        const char* what;
        QString text;
        const char* expected;
    };
    const QString header = TSLDataTypeConversionRules::FileHeader + "\r\n";
    const TCase cases[] = {
        {"lost column", header + "src;INT;;;BIGINT;;\r\nother;CHAR;;VARCHAR;;\r\n", "line 3: it has 6 columns; expected 7"},
        {"joined lines", header + "src;INT;;;BIGINT;;other;CHAR;;;VARCHAR;;\r\n", "line 2: it has 13 columns; expected 7"},
        {"length", header + "src;INT;;;BIGINT;;\r\nother;CHAR;1O;;VARCHAR;;\r\n", "line 3: column 3 \"1O\" is no whole number nor MAX"},
        {"precision", header + "src;NUMBER;;;NUMERIC;10;two\r\n", "line 2: column 7 \"two\" is no whole number"},
        {"no source", header + ";INT;;;BIGINT;;\r\n", "line 2: its source (column 1) is empty"},
    };
    for (const TCase& c : cases) {
        const QString file = writeRules(dir, "bad.dcr", c.text);
        TSLDataTypeConversionRules rules;
        try {
            rules.LoadForSource(file, "src");
            // This is reached only if loading did not raise. The exception is caught by hand
            // because its message is examined too.
            ADD_FAILURE() << c.what;
        } catch (const EConversionRulesError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.expected))) << c.what << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("not used until it is mended")) << e.Message().toStdString();
        }
    }
}
