// Index tags written as B-trees into MDX, CDX and NTX files are read back
// by this program and by index_dump with every key in order; key
// expressions keep the columns inside their functions; damaged index files
// give an error naming them.
#include "XBaseCheck.h"
#include "drivers/xbase/XBaseIndex.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Rows serves here for the number of records; the expected keys are read from the file at Path by
// xbit_Key.
struct xbit_Table {
    QString Path;
    QList<TXBaseRow> Rows;
};

// A table with enough rows for trees of several levels, repeated names and
// negative numbers.
xbit_Table xbit_MakeTable(const QString& folder, TXBaseFlavour flavour, int count)
{
    xbit_Table t;
    t.Path = QDir(folder).filePath(QStringLiteral("people.dbf"));
    // The fixed seed gives the same table on each run, so a failure can be repeated.
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i) {
        // With 3000 rows the number runs from 0 to 1000, about three records to a name. Padding to
        // five digits makes text order match number order.
        const QString name = QStringLiteral("N%1").arg(random.bounded(count / 3 + 1), 5, 10, QLatin1Char('0'));
        // Rows 0, 7, 14 and so on have no city, which gives keys that begin with blanks.
        const QString city = i % 7 ? QStringLiteral("City %1").arg(i % 13) : QString();
        // The values run from -5000.25 to 4999.25, at most 8 characters in a field of 10.
        const QString amount = QString::number(random.bounded(-5000, 5000)) + QStringLiteral(".25");
        // Years run from 2010 to 2024 and days stop at 28, so the date exists in any month. Row 0
        // gives 20100101.
        const QString day = QStringLiteral("20%1%2%3").arg(10 + i % 15).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        t.Rows << TXBaseRow{name, city, amount, day};
    }
    XBaseFiles::CreateTable(t.Path, flavour,
                            {{QStringLiteral("NAME"), 'C', 12, 0, 0}, {QStringLiteral("CITY"), 'C', 20, 0, 0},
                             {QStringLiteral("AMOUNT"), 'N', 10, 2, 0}, {QStringLiteral("DAY"), 'D', 8, 0, 0}},
                            t.Rows);
    return t;
}

// Expression is the text expected back from ReadTags. It is not handed to CreateTag, which has to
// build it from the columns in Fields.
struct xbit_Tag {
    const char* Name;
    QStringList Fields;
    bool Unique;
    bool Descending;
    const char* Expression;
};

// BYNAME and NAMES index the same column, so they differ just by the unique flag. CITYDAY joins a
// text, a date and a text into a key of 20 + 8 + 12 = 40 bytes. Its DTOS call shows that a date
// column is wrapped so that it can be joined to text.
const xbit_Tag xbit_Tags[] = {
    {"BYNAME", {"NAME"}, false, false, "NAME"},
    // A lone number: a numeric key in .CDX and .NTX files, text in .MDX.
    {"BYAMOUNT", {"AMOUNT"}, false, true, "STR(AMOUNT,10,2)"},
    {"NAMES", {"NAME"}, true, false, "NAME"},
    {"CITYDAY", {"CITY", "DAY", "NAME"}, false, false, "CITY+DTOS(DAY)+NAME"},
};

// The key of a record as the tag's expression gives it.
QByteArray xbit_Key(const xbit_Table& t, const QStringList& fields, quint32 recno)
{
    // Header and data are read from disk on each call, so the expected key rests on the stored
    // bytes and not on the text in Rows.
    const TXBaseTableInfo info = XBaseFiles::ReadHeader(t.Path);
    const QByteArray bytes = testsupport::readBytes(t.Path);
    QByteArray key;
    for (const QString& f : fields) {
        const TXBaseField& field = info.Fields[info.FieldIndex(f)];
        // Record numbers start at 1, and Offset counts from the start of the record with its
        // deletion flag. With records of 51 bytes, DAY of record 2 lies at HeaderLength + 51 + 43.
        // The field's padding is kept, because the index stores keys at their full width.
        key += bytes.mid(info.HeaderLength + qint64(recno - 1) * info.RecordLength + field.Offset, field.Length);
    }
    return key;
}

}  // namespace

// For each kind of index file, the tags are first written and then checked three ways: their
// description from ReadTags, their keys against the table's records, and the same keys against the
// output of index_dump.
TEST(XBaseIndexTest, TagsAreWrittenAsTreesThatEveryReaderWalksInKeyOrder)
{
    ASSERT_TRUE(xbasecheck::xbasecheck_HavePerl()) << "index_dump (libdbd-xbase-perl) is needed";
    struct TKind {
        TXBaseFlavour Flavour;
        const char* Extension;
    };
    for (const TKind& kind : {TKind{TXBaseFlavour::dBaseIV, ".MDX"}, TKind{TXBaseFlavour::FoxPro, ".CDX"},
                              TKind{TXBaseFlavour::Clipper, ".NTX"}}) {
        testsupport::TempDir dir;
        const xbit_Table table = xbit_MakeTable(dir.path(), kind.Flavour, 3000);
        // An .NTX file holds a single index, so it is named after its tag; the other two kinds
        // collect the four tags in one file named after the table.
        const bool oneTagAFile = QLatin1String(kind.Extension) == QLatin1String(".NTX");
        for (const xbit_Tag& tag : xbit_Tags) {
            const QString indexPath = dir.file((oneTagAFile ? QString::fromLatin1(tag.Name) : QStringLiteral("people"))
                                               + QLatin1String(kind.Extension));
            TXBaseIndexTag t;
            t.Name = QString::fromLatin1(tag.Name);
            t.Unique = tag.Unique;
            t.Descending = tag.Descending;
            // For .MDX and .CDX the second and later calls add a tag to a file that already has
            // some.
            XBaseIndexes::CreateTag(table.Path, indexPath, t, tag.Fields);
        }
        // Checking starts once the last tag is written, so damage that a later CreateTag did to an
        // earlier tag would be seen.
        for (const xbit_Tag& tag : xbit_Tags) {
            const QString indexPath = dir.file((oneTagAFile ? QString::fromLatin1(tag.Name) : QStringLiteral("people"))
                                               + QLatin1String(kind.Extension));
            SCOPED_TRACE(std::string(kind.Extension) + " " + tag.Name);
            const QList<TXBaseIndexTag> tags = XBaseIndexes::ReadTags(indexPath);
            const auto found = std::find_if(tags.begin(), tags.end(), [&](const TXBaseIndexTag& x) {
                return x.Name == QLatin1String(tag.Name);
            });
            ASSERT_NE(found, tags.end());
            // This decides both the expected expression and how keys are compared: a lone AMOUNT
            // is stored as a number in .CDX and .NTX, while in .MDX it is the text of STR.
            const bool numeric = tag.Fields == QStringList{QStringLiteral("AMOUNT")}
                                 && QLatin1String(kind.Extension) != QLatin1String(".MDX");
            EXPECT_EQ(found->Expression, numeric ? QStringLiteral("AMOUNT") : QString::fromLatin1(tag.Expression));
            EXPECT_EQ(found->Unique, tag.Unique);
            EXPECT_EQ(found->Descending, tag.Descending);

            const auto keys = XBaseIndexes::ReadKeys(indexPath, QString::fromLatin1(tag.Name));
            QSet<QByteArray> distinct;
            // Record numbers start at 1. The set is filled with padded keys, the same form that
            // the index compares.
            for (qsizetype r = 1; r <= table.Rows.size(); ++r)
                distinct.insert(xbit_Key(table, tag.Fields, quint32(r)));
            // A unique tag keeps one entry for each different key; the others need an entry for
            // each record, repeated names included.
            ASSERT_EQ(keys.size(), tag.Unique ? distinct.size() : table.Rows.size());
            const TXBaseTableInfo info = XBaseFiles::ReadHeader(table.Path);
            // Adding 1 to the pointer skips the dot, so ".CDX" becomes "CDX".
            const QString indexKind = QString::fromLatin1(kind.Extension + 1);
            for (qsizetype i = 0; i < keys.size(); ++i) {
                // The second member of a pair is the record number, so the key is checked against
                // the very record it points to. A right key with a wrong pointer fails here.
                const QByteArray recordKey = xbit_Key(table, tag.Fields, keys[i].second);
                if (numeric) {
                    // Numbers in the order of their values, negatives first.
                    ASSERT_EQ(keys[i].first, XBaseIndexes::NumericKey(info.Fields[info.FieldIndex(QStringLiteral("AMOUNT"))],
                                                                      recordKey, indexKind))
                        << i;
                    // BYAMOUNT is the one numeric tag and it is descending, so a value may not be
                    // greater than the one before it. The comparison uses the numbers from the
                    // table, because the stored key bytes are an encoded form.
                    if (i > 0)
                        ASSERT_GE(xbit_Key(table, tag.Fields, keys[i - 1].second).trimmed().toDouble(),
                                  recordKey.trimmed().toDouble())
                            << i;
                    continue;
                }
                ASSERT_EQ(keys[i].first, recordKey) << i;
                // Neighbours may be equal, as names repeat. For BYAMOUNT in .MDX this is text
                // order, not value order: "-7.25" sorts above "-5.25" because 7 comes after 5.
                if (i > 0) {
                    if (tag.Descending)
                        ASSERT_GE(keys[i - 1].first, keys[i].first) << i;
                    else
                        ASSERT_LE(keys[i - 1].first, keys[i].first) << i;
                }
            }

            QString error;
            // index_dump is told whether the keys are numbers or characters, so that it decodes
            // the numeric ones.
            const QStringList dumped = xbasecheck::xbasecheck_IndexDump(
                indexPath, QString::fromLatin1(tag.Name), &error, numeric ? QStringLiteral("num") : QStringLiteral("char"));
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            // On a mismatch the first five lines are shown instead of thousands.
            ASSERT_EQ(dumped.size(), keys.size()) << dumped.mid(0, 5).join(QLatin1Char('\n')).toStdString();
            if (numeric) {
                // index_dump decodes the numbers: the values of the records, in order.
                for (qsizetype i = 0; i < keys.size(); ++i) {
                    // A numeric line is the value and the record number, so splitting at blanks
                    // must give two parts.
                    const QStringList parts = dumped[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    ASSERT_EQ(parts.size(), 2) << dumped[i].toStdString();
                    EXPECT_DOUBLE_EQ(parts[0].toDouble(),
                                     xbit_Key(table, tag.Fields, keys[i].second).trimmed().toDouble())
                        << i << " " << dumped[i].toStdString();
                    EXPECT_EQ(parts[1].toUInt(), keys[i].second) << i;
                }
                continue;
            }
            for (qsizetype i = 0; i < keys.size(); ++i) {
                // index_dump prints the key and the record number.
                const QString expected = QString::fromLatin1(keys[i].first).trimmed() + QLatin1Char(' ') + QString::number(keys[i].second);
                const QString line = dumped[i];
                // Keys contain blanks themselves, as in "City 3", so the record number is what
                // follows the last one. Both sides are trimmed because padding, and the leading
                // blanks of an empty city, don't matter to this comparison.
                const QString lineKey = line.left(line.lastIndexOf(QLatin1Char(' '))).trimmed();
                // The second piece starts at the blank itself, so it matches the blank that
                // expected puts before the record number.
                ASSERT_EQ(lineKey + line.mid(line.lastIndexOf(QLatin1Char(' '))), expected) << i;
            }
        }
        if (!oneTagAFile) {
            QString error;
            // Asked without a tag name, index_dump lists the tags of the file.
            QStringList names = xbasecheck::xbasecheck_IndexDump(dir.file(QStringLiteral("people") + QLatin1String(kind.Extension)), QString(), &error);
            // Sorting makes the check independent of the order in which the file lists its tags.
            names.sort();
            EXPECT_EQ(names, (QStringList{"BYAMOUNT", "BYNAME", "CITYDAY", "NAMES"})) << error.toStdString();
        }
    }
}

// Covers the two ends of CreateTag: no records to index, and a tag name that the file already has.
TEST(XBaseIndexTest, AnEmptyTableGetsAnEmptyTagAndTagsAreNotWrittenTwice)
{
    testsupport::TempDir dir;
    for (const char* extension : {".MDX", ".CDX", ".NTX"}) {
        // Each extension gets a table of its own, such as eMDX.dbf with eMDX.MDX, because a second
        // CreateTable on the same path would be refused.
        const QString path = dir.file(QStringLiteral("e") + QLatin1String(extension + 1) + QStringLiteral(".dbf"));
        XBaseFiles::CreateTable(path, TXBaseFlavour::FoxPro, {{QStringLiteral("A"), 'C', 5, 0, 0}});
        const QString index = dir.file(QStringLiteral("e") + QLatin1String(extension + 1) + QLatin1String(extension));
        TXBaseIndexTag tag;
        tag.Name = QStringLiteral("A");
        XBaseIndexes::CreateTag(path, index, tag, {QStringLiteral("A")});
        EXPECT_TRUE(XBaseIndexes::ReadKeys(index, QStringLiteral("A")).isEmpty()) << extension;
        // The bytes are kept to show that the refused second call wrote nothing before it threw.
        const QByteArray before = testsupport::readBytes(index);
        EXPECT_THROW(XBaseIndexes::CreateTag(path, index, tag, {QStringLiteral("A")}), EDBError) << extension;
        EXPECT_EQ(testsupport::readBytes(index), before) << extension;
        QString error;
        // The output is ignored; what counts is that index_dump opens an index without keys and
        // reports no error.
        xbasecheck::xbasecheck_IndexDump(index, QStringLiteral("A"), &error);
        EXPECT_TRUE(error.isEmpty()) << extension << error.toStdString();
    }
}

// The file is laid out by hand, so the reader is checked against the format and not against this
// program's own writer.
TEST(XBaseIndexTest, TheTagOfAnNdxFileIsRead)
{
    // A one-page NDX file as dBase III writes it: header block, then a leaf
    // block with two keys of ten characters.
    QByteArray ndx(1024, '\0');
    // Writes a number with its lowest byte first: 512 becomes 00 02 00 00.
    const auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            ndx[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Blocks are 512 bytes long, so block 1, the root, starts at byte 512, right behind the
    // header.
    put32(0, 1);            // root block
    put32(4, 2);            // blocks
    ndx[12] = 10;           // key length
    // 25 entries of 20 bytes and the 4-byte count take 504 of the 512 bytes in a block.
    ndx[14] = 25;           // keys a block
    // An entry is a 4-byte block pointer, a 4-byte record number and the 10-byte key: 18 bytes,
    // rounded up to a multiple of four.
    ndx[18] = 20;           // entry length
    ndx[23] = 1;            // unique
    ndx.replace(24, 9, "upper(title)");
    // The leaf block begins with the number of keys it holds.
    put32(512, 2);
    // The entry starts at 512 + 4. Its first four bytes stay zero, which marks it as having no
    // lower block, and the record number follows.
    put32(512 + 4 + 4, 2);
    ndx.replace(512 + 4 + 8, 10, "ALPHA     ");
    // The second entry starts 20 bytes after the first, at 512 + 24. Its key comes later but its
    // record number is lower, so keys returned in record order would fail the checks below.
    put32(512 + 24 + 4, 1);
    ndx.replace(512 + 24 + 8, 10, "BETA      ");
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Titles.NDX"));
    testsupport::writeBytes(path, ndx);
    const QList<TXBaseIndexTag> tags = XBaseIndexes::ReadTags(path);
    ASSERT_EQ(tags.size(), 1);
    // An NDX header stores an expression but no tag name, so the name is taken from the file name
    // without its extension.
    EXPECT_EQ(tags[0].Name, "Titles");
    EXPECT_EQ(tags[0].Expression, "upper(title)");
    EXPECT_TRUE(tags[0].Unique);
    const auto keys = XBaseIndexes::ReadKeys(path, QStringLiteral("Titles"));
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0], (QPair<QByteArray, quint32>("ALPHA     ", 2)));
    EXPECT_EQ(keys[1], (QPair<QByteArray, quint32>("BETA      ", 1)));
    QString error;
    // The tag name "x" matches nothing and does no harm, as the file has just one index. The
    // blanks in the expected lines are the key's padding to ten characters and one separator.
    EXPECT_EQ(xbasecheck::xbasecheck_IndexDump(path, QStringLiteral("x"), &error), (QStringList{"ALPHA      2", "BETA       1"}))
        << error.toStdString();
}

// Columns come back in the order of the expression and in the spelling of the field list. Function
// names, numbers, the alias before "->" and names that are not fields are left out.
TEST(XBaseIndexTest, KeyExpressionsKeepTheColumnsInsideFunctions)
{
    const QStringList fields{"LASTNAME", "ID", "BORN", "NAME"};
    struct TCase {
        const char* expression;
        QStringList columns;
    };
    const TCase cases[] = {
        {"UPPER(LASTNAME)+STR(ID)", {"LASTNAME", "ID"}},
        {"DTOS(BORN)+NAME", {"BORN", "NAME"}},
        {"STR(ID,10,2)", {"ID"}},
        {"lower( lastname )", {"LASTNAME"}},
        {"PEOPLE->NAME", {"NAME"}},
        {"SUBSTR(NAME,1,3)+LEFT(LASTNAME,2)", {"NAME", "LASTNAME"}},
        {"DELETED()", {}},
        {"UNKNOWN+ID", {"ID"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(XBaseIndexes::KeyExpressionColumns(QString::fromLatin1(c.expression), fields), c.columns) << c.expression;
}

// Each good file is damaged in three ways, and the error must contain the name of the damaged
// copy.
TEST(XBaseIndexTest, DamagedIndexFilesGiveAnErrorNamingTheFile)
{
    testsupport::TempDir dir;
    const xbit_Table table = xbit_MakeTable(dir.path(), TXBaseFlavour::FoxPro, 400);
    TXBaseIndexTag tag;
    tag.Name = QStringLiteral("BYNAME");
    for (const char* extension : {".MDX", ".CDX", ".NTX"}) {
        const QString good = dir.file(QStringLiteral("good") + QLatin1String(extension));
        // The table is the same FoxPro one for the three kinds, so the extension of the index path
        // is what selects the format.
        XBaseIndexes::CreateTag(table.Path, good, tag, {QStringLiteral("NAME")});
        const QByteArray bytes = testsupport::readBytes(good);
        QByteArray rootPastEnd = bytes;
        QByteArray loop = bytes;
        if (QLatin1String(extension) == QLatin1String(".NTX")) {
            // Byte 4 is the low byte of the root page's offset. Pages start at multiples of 1024,
            // so the changed offset no longer falls on one.
            rootPastEnd[4] = char(0x7F);
            // The two bytes form 0x03F0, so the page's first entry is said to start at 1008. With
            // 8 bytes of pointers and a 12-byte key it would end at 1028, beyond the page of 1024.
            loop[1024 + 2] = char(0xF0);
            loop[1024 + 3] = char(0x03);
        } else if (QLatin1String(extension) == QLatin1String(".CDX")) {
            // Byte 3 is the highest byte of the root pointer, so the pointer jumps to more than
            // two billion.
            rootPastEnd[3] = char(0x7F);
            // The tag's header follows the first directory page; its root
            // page counts more keys than it holds.
            const quint32 root = quint32(quint8(bytes[1536])) | (quint32(quint8(bytes[1537])) << 8)
                                 | (quint32(quint8(bytes[1538])) << 16);
            // The key count is little-endian, so these bytes make it 0x0FFF, or 4095 keys in a
            // page of 512 bytes.
            loop[root + 2] = char(0xFF);
            loop[root + 3] = char(0x0F);
        } else {
            rootPastEnd[28] = char(40);
            loop[2048 + 0] = char(0x7F);
        }
        struct TCase {
            const char* name;
            QByteArray data;
        };
        // The cut copy keeps 300 bytes, less than one 512-byte block.
        const TCase cases[] = {{"cut", bytes.left(300)}, {"pointer", rootPastEnd}, {"counts", loop}};
        for (const TCase& c : cases) {
            const QString path = dir.file(QLatin1String(c.name) + QLatin1String(extension));
            testsupport::writeBytes(path, c.data);
            try {
                XBaseIndexes::ReadTags(path);
                // ReadTags may already refuse the file, or the damage may show up only when the
                // keys are walked; an error from either call will do.
                XBaseIndexes::ReadKeys(path, QStringLiteral("BYNAME"));
                ADD_FAILURE() << extension << " " << c.name << ": no error";
            } catch (const EDBError& e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String(c.name))) << e.Message().toStdString();
            }
        }
    }
}

TEST(XBaseIndexTest, MutatedFilesGiveRowsOrAnErrorNeverACrash)
{
    // Every reader over thousands of damaged copies of good files: bytes
    // changed, counts and pointers made large, files cut short. Out-of-range
    // reads trip the byte arrays' own checks in this build.
    testsupport::TempDir dir;
    const xbit_Table table = xbit_MakeTable(dir.path(), TXBaseFlavour::FoxPro, 600);
    XBaseFiles::CreateTable(dir.file(QStringLiteral("memo.dbf")), TXBaseFlavour::FoxPro,
                            {{QStringLiteral("A"), 'C', 4, 0, 0}, {QStringLiteral("M"), 'M', 10, 0, 0}},
                            {{QStringLiteral("x"), QStringLiteral("first memo")}, {QStringLiteral("y"), QString(300, QLatin1Char('m'))}});
    struct TInput {
        QString Name;
        QByteArray Data;
    };
    // Three index files and one table are the inputs. The memo table is kept apart, as it is
    // parsed together with its memo file in the rounds of people.dbf.
    QList<TInput> inputs;
    for (const char* extension : {".MDX", ".CDX", ".NTX"}) {
        const QString index = dir.file(QStringLiteral("m") + QLatin1String(extension));
        XBaseIndexes::CreateTag(table.Path, index, {QStringLiteral("BYNAME"), QString(), QString(), false, false}, {QStringLiteral("NAME")});
        // A second tag goes only into the kinds that can hold several; being unique and descending
        // over two columns, it gives the readers a different tree.
        if (QLatin1String(extension) != QLatin1String(".NTX"))
            XBaseIndexes::CreateTag(table.Path, index, {QStringLiteral("BYCITY"), QString(), QString(), true, true},
                                    {QStringLiteral("CITY"), QStringLiteral("DAY")});
        inputs.append({QStringLiteral("m") + QLatin1String(extension), testsupport::readBytes(index)});
    }
    inputs.append({QStringLiteral("people.dbf"), testsupport::readBytes(table.Path)});
    const QByteArray memoTable = testsupport::readBytes(dir.file(QStringLiteral("memo.dbf")));
    const QByteArray memo = testsupport::readBytes(dir.file(QStringLiteral("memo.FPT")));
    // The fixed seed repeats the same damage in each run, so a failing round can be found again.
    QRandomGenerator random(7);
    int errors = 0;
    int runs = 0;
    for (const TInput& input : std::as_const(inputs)) {
        for (int round = 0; round < 600; ++round) {
            QByteArray data = input.Data;
            QByteArray memoData = memo;
            // For people.dbf every third round damages the memo file in place of the table. The
            // other copy stays intact, so parsing reaches the damaged one.
            QByteArray& target = input.Name.endsWith(QLatin1String(".dbf")) && round % 3 == 2 ? memoData : data;
            const int changes = 1 + int(random.bounded(4));
            for (int k = 0; k < changes; ++k) {
                // Headers and first pages most of the time, anywhere else now and then.
                const qsizetype span = round % 4 ? std::min<qsizetype>(target.size(), 2048) : target.size();
                // bounded() excludes its upper limit, so the position lies inside the array.
                const qsizetype at = qsizetype(random.bounded(quint32(span)));
                // In every fifth round the changed bytes become 0xFF, which turns counts and
                // pointers into very large values.
                target[at] = char(round % 5 == 0 ? 0xFF : random.bounded(256));
            }
            // The cut comes after the changes, so positions were chosen in the full file. The new
            // length may be 0, which also tests empty input.
            if (round % 7 == 0)
                target.truncate(qsizetype(random.bounded(quint32(target.size()))));
            // Four inputs of 600 rounds end at 2400, so the check after the loops asks for more
            // than 240 errors. A run adds at most one, as the first error leaves the try block.
            ++runs;
            try {
                if (input.Name.endsWith(QLatin1String(".dbf"))) {
                    // people.dbf has no memo field, so it is parsed without memo data. If this
                    // call throws, the memo table is not parsed in that round.
                    XBaseFiles::ParseRows(data, {}, input.Name, QString());
                    XBaseFiles::ParseRows(memoTable, memoData, QStringLiteral("memo.dbf"), QStringLiteral("memo.FPT"));
                } else {
                    // The tag names come from the damaged bytes, so ParseKeys is tried with
                    // whatever ParseTags still found.
                    for (const TXBaseIndexTag& tag : XBaseIndexes::ParseTags(data, input.Name))
                        XBaseIndexes::ParseKeys(data, input.Name, tag.Name);
                }
            } catch (const EDBError& e) {
                ++errors;
                // The message may name the table, the index or the memo file, depending on which
                // one was being parsed; a message without a file name fails.
                EXPECT_TRUE(e.Message().contains(QStringLiteral(".dbf")) || e.Message().contains(input.Name)
                            || e.Message().contains(QStringLiteral("memo.FPT"))) << e.Message().toStdString();
            }
        }
    }
    // Damage in keys and values leaves a readable file; damage in the
    // structure is found.
    EXPECT_GT(errors, runs / 10);
}

// An input found by fuzzing: a compact index whose record number and
// duplicate count fill a whole 64-bit item, after the fuzz target's chooser
// byte. It is refused, naming the file.
TEST(XBaseIndexTest, FuzzFindingIsRefused)
{
    const QByteArray input =
        testsupport::readBytes(testsupport::sourceDir() + QStringLiteral("/bench/fuzz/seeds/xbase/finding_cdx_shift64"));
    // With one byte or none, nothing would be left after the chooser byte, and the error below
    // would not come from the input that was found.
    ASSERT_GT(input.size(), 1);
    const QByteArray index = input.mid(1);
    // The index is parsed from memory and no file of this name is written; the name is there for
    // the message to repeat.
    const QString path = QStringLiteral("found.cdx");
    try {
        for (const TXBaseIndexTag& tag : XBaseIndexes::ParseTags(index, path))
            XBaseIndexes::ParseKeys(index, path, tag.Name);
        ADD_FAILURE() << "no error";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    }
}
