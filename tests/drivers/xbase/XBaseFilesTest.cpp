// Tables and memo files written by this program are read back by its own
// reader and by two independent readers; tables written by the Python dbf
// module are read by this program; damaged files give an error naming them.
#include "XBaseCheck.h"
#include "drivers/xbase/XBaseFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The lengths given for the date, logical and memo fields (3, 5 and 4) differ from the 8, 1 and 10
// the first test expects back, so a writer that simply stored them would fail. The six fields also
// set where the damage test finds the end mark of the field list.
QList<TXBaseField> xbft_Fields()
{
    return {{QStringLiteral("name"), 'C', 20, 0, 0},       {QStringLiteral("qty"), 'N', 8, 2, 0},
            {QStringLiteral("born"), 'D', 3, 0, 0},        {QStringLiteral("ok"), 'L', 5, 0, 0},
            {QStringLiteral("note"), 'M', 4, 0, 0},        {QStringLiteral("ratio"), 'F', 10, 3, 0}};
}

// The rows hold the awkward values: a memo with a line break, a character above 127, blanks in the
// date, logical, memo and number fields, a date with dashes, and a memo of 700 characters, which
// is longer than 512 bytes.
QList<TXBaseRow> xbft_Rows()
{
    return {{QStringLiteral("Ann"), QStringLiteral("1.50"), QStringLiteral("20200102"), QStringLiteral("T"),
             QStringLiteral("a memo\r\nover two lines"), QStringLiteral("0.125")},
            {QStringLiteral("Bob \xe9"), QStringLiteral("-3"), QString(), QStringLiteral("F"), QString(), QString()},
            {QStringLiteral("Cy"), QString(), QStringLiteral("1999-12-31"), QString(),
             QString(700, QLatin1Char('x')), QStringLiteral("-12.5")}};
}

// What one flavour must produce on disk: the extension of the memo file and the version that
// ReadRows reports from the header.
struct xbft_Flavour {
    TXBaseFlavour Flavour;
    const char* Memo;
    quint8 Version;
    bool Python;   // the Python module reads this header kind
};

// Two flavours share the .DBT extension, so it is the version that tells their tables apart.
const xbft_Flavour xbft_Flavours[] = {
    {TXBaseFlavour::dBaseIV, ".DBT", 0x8B, false},
    {TXBaseFlavour::FoxPro, ".FPT", 0xF5, true},
    {TXBaseFlavour::Clipper, ".DBT", 0x83, true},
};

}  // namespace

// Each flavour goes through the same steps: write the table, read it with ReadRows, compare the
// output of dbf_dump and, where the flag allows, that of the Python module.
TEST(XBaseFilesTest, EveryFlavourWritesTablesAndMemosTheReadersAgreeOn)
{
    const bool perl = xbasecheck::xbasecheck_HavePerl();
    const bool python = xbasecheck::xbasecheck_HavePython();
    // Missing tools fail the test instead of skipping it, so a machine without them can't pass
    // unnoticed.
    ASSERT_TRUE(perl && python) << "dbf_dump (libdbd-xbase-perl) and python3-dbf are needed: scripts/install-deps.sh";
    for (const xbft_Flavour& k : xbft_Flavours) {
        // A fresh folder per flavour is needed because the table name stays the same and
        // CreateTable refuses a table that already exists.
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("people.DBF"));
        XBaseFiles::CreateTable(path, k.Flavour, xbft_Fields(), xbft_Rows());
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("people") + QLatin1String(k.Memo)))) << k.Memo;

        TXBaseTableInfo info;
        // Just the table's path is passed; the memo texts checked below show that ReadRows finds
        // the memo file itself.
        const QList<TXBaseRow> rows = XBaseFiles::ReadRows(path, &info);
        EXPECT_EQ(info.Version, k.Version);
        ASSERT_EQ(info.Fields.size(), 6);
        EXPECT_EQ(info.Fields[0].Name, "NAME");
        // Dates, logicals and memos take the lengths the format fixes.
        EXPECT_EQ(info.Fields[2].Length, 8);
        EXPECT_EQ(info.Fields[3].Length, 1);
        EXPECT_EQ(info.Fields[4].Length, 10);
        // The two decimals are why "-3" was written but "-3.00" is expected in the second row.
        EXPECT_EQ(info.Fields[1].Decimals, 2);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0], (TXBaseRow{"Ann", "1.50", "20200102", "T", "a memo\r\nover two lines", "0.125"}));
        EXPECT_EQ(rows[1], (TXBaseRow{QStringLiteral("Bob \xe9"), "-3.00", "", "F", "", ""}));
        // The row was given as "1999-12-31"; the dashes are dropped, as the stored date has eight
        // digits.
        EXPECT_EQ(rows[2][2], "19991231");
        EXPECT_EQ(rows[2][4], QString(700, QLatin1Char('x')));

        QString error;
        const QStringList dumped = xbasecheck::xbasecheck_DbfDump(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(dumped.size(), 4) << dumped.join('\n').toStdString();   // the first memo has a line break
        // The memo breaks with \r\n, so trimmed() keeps a left-over \r out of the comparison.
        // dbf_dump prints numbers without trailing zeros and a true logical as 1.
        EXPECT_EQ(dumped[0].trimmed(), "Ann|1.5|20200102|1|a memo");
        EXPECT_EQ(dumped[1], "over two lines|0.125");
        // A false logical prints as 0, while the blank one in the third row prints as nothing, so
        // the two stay distinct.
        EXPECT_EQ(dumped[2], QStringLiteral("Bob \xe9|-3||0||"));
        EXPECT_TRUE(dumped[3].startsWith(QStringLiteral("Cy||19991231||xxxx"))) << dumped[3].left(40).toStdString();

        if (!k.Python)
            continue;
        // The script prints None as an empty text and turns \r\n into "/", which keeps a record
        // with a memo on one line; three records must therefore give three lines.
        const auto r = xbasecheck::xbasecheck_Python(QStringLiteral(
            "import sys, dbf\n"
            "t = dbf.Table(sys.argv[1]); t.open()\n"
            "for rec in t:\n"
            "    print('|'.join('' if v is None else str(v).strip() for v in rec).replace('\\r\\n', '/'))\n"), {path});
        EXPECT_EQ(r.Exit, 0) << r.Err.toStdString();
        const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << r.Out.toStdString() << r.Err.toStdString();
        EXPECT_EQ(lines[0], "Ann|1.5|2020-01-02|True|a memo/over two lines|0.125");
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Bob \xe9|-3"))) << lines[1].toStdString();
    }
}

// The opposite direction to the test above: the files come from another writer, so a mistake
// shared by this program's writer and reader can't hide here.
TEST(XBaseFilesTest, TablesWrittenByThePythonModuleAreRead)
{
    ASSERT_TRUE(xbasecheck::xbasecheck_HavePython());
    testsupport::TempDir dir;
    // The three records include a missing date, a missing logical, an empty memo and one of 600
    // characters. The script changes into the temporary folder first, so its relative table names
    // land there.
    const auto r = xbasecheck::xbasecheck_Python(QStringLiteral(
        "import sys, os, dbf, datetime\n"
        "os.chdir(sys.argv[1])\n"
        "for kind in ('db3', 'clp', 'fp'):\n"
        "    t = dbf.Table('py_' + kind + '.dbf', 'title C(15); amount N(9,2); day D; done L; body M', dbf_type=kind)\n"
        "    t.open(dbf.READ_WRITE)\n"
        "    t.append(('first', 12.25, datetime.date(2021, 5, 6), True, 'memo one'))\n"
        "    t.append(('second', -1, None, False, ''))\n"
        "    t.append(('third', 0, datetime.date(1999, 1, 31), None, 'x' * 600))\n"
        "    t.close()\n"), {dir.path()});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    for (const char* kind : {"db3", "clp", "fp"}) {
        // Python writes lower-case extensions: found ignoring case.
        const QString path = XBaseFilePath(dir.path(), QStringLiteral("PY_") + QLatin1String(kind), QStringLiteral(".DBF"));
        // On a file system that minds case this passes only if XBaseFilePath returned the name as
        // it is on disk, such as py_db3.dbf for the requested PY_db3.DBF.
        ASSERT_TRUE(QFile::exists(path)) << kind;
        TXBaseTableInfo info;
        const QList<TXBaseRow> rows = XBaseFiles::ReadRows(path, &info);
        ASSERT_EQ(rows.size(), 3) << kind;
        EXPECT_EQ(info.Fields[0].Name.toUpper(), "TITLE");
        EXPECT_EQ(info.Fields[1].Length, 9);
        EXPECT_EQ(info.Fields[1].Decimals, 2);
        EXPECT_EQ(rows[0], (TXBaseRow{"first", "12.25", "20210506", "T", "memo one"})) << kind;
        EXPECT_EQ(rows[1].mid(0, 2), (TXBaseRow{"second", "-1.00"})) << kind;
        EXPECT_EQ(rows[1][4], "") << kind;
        EXPECT_EQ(rows[2][2], "19990131") << kind;
        EXPECT_EQ(rows[2][4], QString(600, QLatin1Char('x'))) << kind;
    }
}

// Each case pairs one damaged part with an intact other part, so the error has to come from the
// damage named in the case.
TEST(XBaseFilesTest, DamagedFilesGiveAnErrorNamingTheFile)
{
    testsupport::TempDir dir;
    const QString good = dir.file(QStringLiteral("good.dbf"));
    XBaseFiles::CreateTable(good, TXBaseFlavour::FoxPro, xbft_Fields(), xbft_Rows());
    const QByteArray table = testsupport::readBytes(good);
    const QByteArray memo = testsupport::readBytes(dir.file(QStringLiteral("good.FPT")));
    struct TCase {
        const char* name;
        QByteArray table;
        QByteArray memo;
        // This text is also the base name under which the case's two files are written.
        const char* file;   // the file the message names
        const char* says;
    };
    QByteArray moreRecords = table;
    // Byte 4 is the low byte of the little-endian record count, so 3 records become 9 while the
    // data stays the same.
    moreRecords[4] = char(9);
    QByteArray badLength = table;
    // Byte 10 is the low byte of the record length. The fields need 20 + 8 + 8 + 1 + 10 + 10 = 57
    // bytes, plus one for the deletion flag, so 58 is right and 3 is not.
    badLength[10] = char(3);
    QByteArray noEnd = table;
    // The header's 32 bytes and six descriptors of 32 bytes put the end mark at byte 224.
    noEnd[32 + 32 * 6] = 'X';
    QByteArray pastEnd = memo;
    // The first memo, 22 bytes after an 8-byte block header at 512, ends at 542 and survives the
    // cut; the memo of 700 characters can't fit in 600 bytes.
    pastEnd.truncate(600);
    QByteArray memoLength = memo;
    // The length after the 4-byte block type is big-endian, so changing its first byte asks for
    // more than two billion bytes.
    memoLength[512 + 4] = char(0x7F);
    // The first cut, at 20 bytes, ends inside the 32-byte header; the second, at 100, leaves two
    // whole field descriptors and 4 bytes of the third.
    const TCase cases[] = {
        {"cut header", table.left(20), memo, "cut", "too short"},
        {"header cut inside the fields", table.left(100), memo, "cut2", "header is cut"},
        {"record count too high", moreRecords, memo, "count", "counts 9 records"},
        {"record length not the fields'", badLength, memo, "length", "record length"},
        {"no end of the field list", noEnd, memo, "noend", "end mark"},
        {"memo pointer past the end", table, pastEnd, "memo", "past the end"},
        {"memo length past the end", table, memoLength, "memolen", "runs past the end"},
    };
    for (const TCase& c : cases) {
        const QString path = dir.file(QLatin1String(c.file) + QStringLiteral(".dbf"));
        testsupport::writeBytes(path, c.table);
        testsupport::writeBytes(dir.file(QLatin1String(c.file) + QStringLiteral(".fpt")), c.memo);
        try {
            XBaseFiles::ReadRows(path);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.file))) << c.name << ": " << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.says))) << c.name << ": " << e.Message().toStdString();
        }
    }
}

// A refused table must leave nothing behind, so the folder's content is compared after the failing
// calls, along with the bytes of the table that was there before.
TEST(XBaseFilesTest, CreatingRefusesWhatTheFormatCannotHoldAndLeavesFilesAlone)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Orders.DBF"));
    XBaseFiles::CreateTable(path, TXBaseFlavour::dBaseIV, {{QStringLiteral("id"), 'N', 10, 0, 0}},
                            {{QStringLiteral("1")}});
    const QByteArray before = testsupport::readBytes(path);
    struct TCase {
        const char* name;
        const char* file;
        QList<TXBaseField> fields;
        const char* says;
    };
    // In the last case a width of 4 with 3 decimals has room for the point and the decimals but
    // for no digit before them.
    const TCase cases[] = {
        {"table exists, other case", "orders.dbf", {{QStringLiteral("id"), 'N', 10, 0, 0}}, "already exists"},
        {"names equal when cut", "t1.dbf",
         {{QStringLiteral("ORDERNUMBER_LONG"), 'C', 5, 0, 0}, {QStringLiteral("ORDERNUMBER_SHORT"), 'C', 5, 0, 0}},
         "both become \"ORDERNUMBE\""},
        {"character too long", "t2.dbf", {{QStringLiteral("a"), 'C', 300, 0, 0}}, "1 to 254"},
        {"bad name", "t3.dbf", {{QStringLiteral("order line"), 'C', 3, 0, 0}}, "letters, digits"},
        {"decimals", "t4.dbf", {{QStringLiteral("n"), 'N', 4, 3, 0}}, "decimals"},
    };
    for (const TCase& c : cases) {
        try {
            XBaseFiles::CreateTable(dir.file(QLatin1String(c.file)), TXBaseFlavour::dBaseIV, c.fields);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.says))) << c.name << ": " << e.Message().toStdString();
        }
    }
    EXPECT_EQ(testsupport::readBytes(path), before);
    // None of the refused tables t1 to t4 may exist, not even as an empty file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Orders.DBF"});
    // A long name is cut to the format's ten characters.
    XBaseFiles::CreateTable(dir.file(QStringLiteral("t5.dbf")), TXBaseFlavour::Clipper,
                            {{QStringLiteral("ORDERNUMBER_LONG"), 'C', 5, 0, 0}});
    // Cutting a name is accepted by itself; it is refused above because two names became the same.
    EXPECT_EQ(XBaseFiles::ReadHeader(dir.file(QStringLiteral("t5.dbf"))).Fields[0].Name, "ORDERNUMBE");
}
