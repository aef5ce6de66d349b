// The CSV table: quoting under each delimiter, files written as UTF-8 without
// a byte order mark, whole or not at all, and a reader that undoes the writer.
#include "foundation/FileUtils.h"
#include "reports/core/BRNCSV.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Values made to break a CSV line.
QStringList csvtest_HardValues()
{
    return {
        QStringLiteral("plain"),
        QString(),
        QStringLiteral("a,b"),
        QStringLiteral("semi;colon"),
        QStringLiteral("tab\there"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\"leading"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("lone\nLF"),
        QStringLiteral("lone\rCR"),
        QStringLiteral("   leading blanks"),
        QStringLiteral("trailing sep,"),
        QStringLiteral("Gr\u00fc\u00dfe \u03a9 \u65e5\u672c \U0001F389"),
        QStringLiteral("=1+1"),
    };
}

} // namespace

// QuoteValue quotes a value holding the separator, a double quote or a line
// break, under each delimiter, and nothing else.
TEST(CSVTableTest, QuoteValueQuotesWhatWouldBreakTheLine)
{
    struct Case {
        const char* separator;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {",", QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {";", QStringLiteral("a,b"), QStringLiteral("a,b")},
        {";", QStringLiteral("a;b"), QStringLiteral("\"a;b\"")},
        {"\t", QStringLiteral("a\tb"), QStringLiteral("\"a\tb\"")},
        {"\t", QStringLiteral("a,b;c"), QStringLiteral("a,b;c")},
        {",", QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {";", QStringLiteral("x\r\ny"), QStringLiteral("\"x\r\ny\"")},
        {",", QStringLiteral("x\ny"), QStringLiteral("\"x\ny\"")},
        {"\t", QStringLiteral("x\ry"), QStringLiteral("\"x\ry\"")},
        {",", QStringLiteral("  blanks"), QStringLiteral("  blanks")},
        {",", QStringLiteral("\u65e5\u672c"), QStringLiteral("\u65e5\u672c")},
        {",", QString(), QString()},
    };
    for (const Case& c : cases) {
        TBRNCSV csv;
        csv.Separator = QString::fromLatin1(c.separator);
        EXPECT_EQ(csv.QuoteValue(c.value), c.expected) << c.separator << " " << c.value.toStdString();
    }
}

// Every hard value, under each delimiter, with and without headers, is written
// as UTF-8 without a byte order mark and read back equal by the reader.
TEST(CSVTableTest, WrittenFilesReadBackEqualUnderEachDelimiter)
{
    QTemporaryDir dir;
    const QStringList values = csvtest_HardValues();
    for (const char* separator : {",", ";", "\t"}) {
        for (bool headers : {true, false}) {
            SCOPED_TRACE(std::string(separator) + (headers ? " headers" : " no headers"));
            TBRNCSV csv;
            csv.Separator = QString::fromLatin1(separator);
            csv.IncludeHeaders = headers;
            csv.AddColumn(QStringLiteral("Name, \"quoted\""));
            csv.AddColumn(QStringLiteral("Value"));
            csv.AddColumn(QStringLiteral("\u65e5"));
            for (int i = 0; i < values.size(); ++i)
                csv.AddRow({values[i], values[(i + 1) % values.size()], QString::number(i)});
            const QString file = dir.filePath(QStringLiteral("t.csv"));
            csv.SaveToFile(file);
            const QByteArray bytes = testsupport::readBytes(file);
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
            EXPECT_TRUE(bytes.endsWith("\r\n"));
            EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);

            TBRNCSV back;
            back.Separator = csv.Separator;
            back.IncludeHeaders = headers;
            back.LoadFromFile(file);
            ASSERT_EQ(back.GetColumnCount(), 3);
            // Without headers the first line makes unnamed columns holding it.
            ASSERT_EQ(back.GetRowCount(), values.size());
            if (headers)
                EXPECT_EQ(back.GetColumnName(0), QStringLiteral("Name, \"quoted\""));
            for (int i = 0; i < values.size(); ++i) {
                EXPECT_EQ(back.GetValue(0, i), values[i]) << i;
                EXPECT_EQ(back.GetValue(1, i), values[(i + 1) % values.size()]) << i;
            }
        }
    }
}

// Headers name unnamed columns "Field" + position; without headers a file
// starts with the first row; a table without columns gives one empty line with
// headers and an empty file without; an empty table gives the header alone.
TEST(CSVTableTest, HeaderSwitchUnnamedColumnsAndEmptyTables)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.csv"));
    struct Case {
        const char* what;
        bool headers;
        QStringList columns;
        QList<QStringList> rows;
        QByteArray expected;
    };
    const Case cases[] = {
        {"unnamed", true, {QString(), QStringLiteral("b"), QString()}, {{"1", "2", "3"}}, "Field0,b,Field2\r\n1,2,3\r\n"},
        {"no headers", false, {QStringLiteral("a"), QStringLiteral("b")}, {{"1", "2"}, {"3", "4"}}, "1,2\r\n3,4\r\n"},
        {"no columns, headers", true, {}, {}, "\r\n"},
        {"no columns, no headers", false, {}, {}, ""},
        {"no rows, headers", true, {QStringLiteral("a"), QStringLiteral("b")}, {}, "a,b\r\n"},
        {"no rows, no headers", false, {QStringLiteral("a"), QStringLiteral("b")}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBRNCSV csv;
        csv.IncludeHeaders = c.headers;
        for (const QString& name : c.columns)
            csv.AddColumn(name);
        for (const QStringList& row : c.rows)
            csv.AddRow(row);
        csv.SaveToFile(file);
        EXPECT_EQ(testsupport::readBytes(file), c.expected);
    }
    TBRNCSV named;
    named.AddColumn(QString());
    named.SaveToFile(file);
    EXPECT_EQ(named.GetColumnName(0), QStringLiteral("Field0"));
}

// A table without columns: the first row names the columns with headers on,
// and makes unnamed columns holding it with headers off. The row, value and
// delete operations address the same cells.
TEST(CSVTableTest, RowsAndColumnsAreAddressedAlike)
{
    TBRNCSV header;
    header.AddRowFromText(QStringLiteral("ObjectType,ColumnName,Property"));
    header.AddRowFromText(QStringLiteral("Entity,Entity name,objectname"));
    header.AddRowFromText(QStringLiteral("Entity,\"Comment, long\",comment"));
    ASSERT_EQ(header.GetColumnCount(), 3);
    EXPECT_EQ(header.GetRowCount(), 2);
    EXPECT_EQ(header.GetValueByName(QStringLiteral("columnname"), 1), QStringLiteral("Comment, long"));
    EXPECT_EQ(header.GetRowText(1), QStringLiteral("Entity,\"Comment, long\",comment"));
    QStringList row;
    header.GetRow(0, row);
    EXPECT_EQ(row, (QStringList{"Entity", "Entity name", "objectname"}));
    header.DeleteRow(0);
    EXPECT_EQ(header.GetRowCount(), 1);
    EXPECT_EQ(header.GetValue(2, 0), QStringLiteral("comment"));
    EXPECT_THROW(header.AddRow({"1", "2", "3", "4"}), std::exception);

    TBRNCSV plain;
    plain.IncludeHeaders = false;
    plain.AddRow({"x", "y"});
    EXPECT_EQ(plain.GetColumnCount(), 2);
    EXPECT_EQ(plain.GetRowCount(), 1);
    EXPECT_EQ(plain.GetColumnName(0), QString());
    EXPECT_EQ(plain.GetValue(1, 0), QStringLiteral("y"));
}

// The reader: quoted fields, doubled quotes, line breaks inside quotes, empty
// pieces and a one-column table's empty rows.
TEST(CSVTableTest, ReaderUndoesTheWriter)
{
    EXPECT_EQ(SplitCSVLine(QString(), QLatin1Char(',')), QStringList());
    EXPECT_EQ(SplitCSVLine(QStringLiteral("a,,b,"), QLatin1Char(',')), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(SplitCSVLine(QStringLiteral("\"a,\"\"b\"\"\",c"), QLatin1Char(',')),
              (QStringList{"a,\"b\"", "c"}));
    const QList<QStringList> records =
        SplitCSVText(QStringLiteral("h1;h2\r\n\"x\r\ny\";\"\"\"\"\r\n\r\nlast;\n"), QLatin1Char(';'));
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[1], (QStringList{"x\r\ny", "\""}));
    EXPECT_EQ(records[2], QStringList());
    EXPECT_EQ(records[3], (QStringList{"last", ""}));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.csv"));
    TBRNCSV one;
    one.AddColumn(QStringLiteral("only"));
    one.AddRow({QString()});
    one.AddRow({QStringLiteral("v")});
    one.AddRow({QString()});
    one.SaveToFile(file);
    TBRNCSV back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.GetRowCount(), 3);
    EXPECT_EQ(back.GetValue(0, 1), QStringLiteral("v"));
    EXPECT_EQ(back.GetValue(0, 2), QString());
}

// A file that cannot be written raises the error and leaves the file that
// was there as it was.
TEST(CSVTableTest, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    TBRNCSV csv;
    csv.AddColumn(QStringLiteral("a"));
    csv.AddRow({QStringLiteral("1")});
    // A folder where the file should be: the new file cannot take its place.
    const QString blocked = dir.filePath(QStringLiteral("blocked.csv"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/inside")));
    EXPECT_THROW(csv.SaveToFile(blocked), EFileError);
    EXPECT_TRUE(QFileInfo(blocked + QStringLiteral("/inside")).isDir());
    // A folder that does not exist.
    EXPECT_THROW(csv.SaveToFile(dir.filePath(QStringLiteral("missing/t.csv"))), EFileError);
    // Nothing half-written beside a good file.
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    csv.SaveToFile(good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("good.csv")});
}
