/*
 * Runs the Paradox file store and the restructure engine on real files, each test in a temporary
 * folder of its own. Descriptions and rows built by the helpers go to CreateTable; the results are
 * then checked through ReadRows and Load, as raw header bytes, or through pxlib's separate record
 * reader. Restructure tests name the folder, then the table, queue changes by filling Field or
 * ValCheck before the matching call, and write them with Execute. The failure tests alter stored
 * bytes or ask for impossible changes, and expect an EDBError and, for a refused restructure,
 * unchanged files.
 */
#include "drivers/restructure/ParadoxFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QtEndian>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <functional>

namespace {

// units1 is the length of a text or bytes field, or the part of a memo kept in the record; units2
// is the number of decimals of a BCD field. Both are assigned after the type, so they hold
// whatever the type setter put there.
TRSFieldRecord PxTestField(const char* name, TdBasePxFieldType type, quint16 units1 = 0, quint16 units2 = 0)
{
    TRSFieldRecord r;
    r.Name = QString::fromLatin1(name);
    TRestructure::SetPhysicalFieldType(r, type);
    r.Units1 = units1;
    r.Units2 = units2;
    return r;
}

// ORDERS: ID long integer, CUSTOMER alpha 20, AMOUNT number, PLACED date;
// keyed on ID, three rows.
TRSTableDescription PxOrdersDescription()
{
    TRSTableDescription d;
    d.Fields.Append(PxTestField("ID", pxLongInteger), 0);
    d.Fields.Append(PxTestField("CUSTOMER", pxAlpha, 20), 0);
    d.Fields.Append(PxTestField("AMOUNT", pxNumber), 0);
    d.Fields.Append(PxTestField("PLACED", pxDate), 0);
    TRSIndexRecord pk;
    pk.Primary = pk.Unique = pk.Maintained = true;
    pk.KeyFieldCount = 1;
    // Key fields are given by number, counted from 1, so 1 is ID, the first field appended above.
    pk.KeyFields[0] = 1;
    d.Indexes.Append(pk, 0);
    return d;
}

// The keys stand in the order 3, 1, 2 so that a table stored unsorted would be noticed. Bo has no
// amount, which takes a NULL through the tests that use these rows.
const QList<QList<QVariant>> PxOrdersRows = {
    {qint64(3), QStringLiteral("Cyd"), 30.25, QDate(2026, 3, 3)},
    {qint64(1), QStringLiteral("Ann"), 10.5, QDate(2026, 1, 1)},
    {qint64(2), QStringLiteral("Bo"), QVariant(), QDate(1999, 12, 31)},
};

// The folder and all files in it go away with the object, so it must outlive every store or
// restructure working on its paths.
struct TPxFolder {
    QTemporaryDir Dir;
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    QByteArray Bytes(const char* name) const
    {
        // A file that cannot be opened gives the same empty array as an empty file. Callers that
        // index into the result need to know the file is there.
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST(ParadoxFilesTest, TableRoundTripAndGoldenHeader)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("orders.db"), PxOrdersDescription(), PxOrdersRows);
    EXPECT_TRUE(QFile::exists(folder.Path("orders.PX")));
    const QList<QList<QVariant>> rows = TParadoxFileStore::ReadRows(folder.Path("orders.db"));
    ASSERT_EQ(rows.size(), 3);
    // A keyed table holds its rows in key order.
    EXPECT_EQ(rows[0], (QList<QVariant>{qint64(1), "Ann", 10.5, QDate(2026, 1, 1)}));
    EXPECT_EQ(rows[1], (QList<QVariant>{qint64(2), "Bo", QVariant(), QDate(1999, 12, 31)}));

    // Load takes the folder and the file name apart and rebuilds the description from the files
    // alone, so the checks below do not see the description passed to CreateTable.
    TParadoxFileStore store;
    const TRSTableDescription d = store.Load(folder.Dir.path(), QStringLiteral("orders.db"));
    ASSERT_EQ(d.Fields.Count(), 4);
    EXPECT_EQ(d.Fields.Records[1].Name, "CUSTOMER");
    EXPECT_EQ(d.Fields.Records[1].Units1, 20);
    EXPECT_EQ(TRestructure::FieldTypeOfCode(d.Fields.Records[3].PhysType), pxDate);
    ASSERT_EQ(d.Indexes.Count(), 1);
    EXPECT_EQ(d.Indexes.Records[0].KeyFieldCount, 1);
    EXPECT_EQ(d.Props.Level, 7);

    // The fixed part of the header: record size 36, header 0x800, keyed
    // table, 2 KB blocks, 3 records; 4 fields, 1 key field; version 7; the
    // field list (long 4, alpha 20, number 8, date 4).
    const QByteArray head = folder.Bytes("orders.db");
    // The last bytes looked at are 0x78 to 0x7F, so 0x80 bytes are the least that keep the reads
    // below inside the array.
    ASSERT_GE(head.size(), 0x80);
    // Numbers are little-endian: 24 00 is 0x24 = 36 and 00 08 is 0x800. The record size is the sum
    // of the field sizes, 4 + 20 + 8 + 4.
    EXPECT_EQ(head.left(10).toHex(' '), "24 00 00 08 00 02 03 00 00 00");
    EXPECT_EQ(head.mid(0x21, 4).toHex(' '), "04 00 01 00");
    EXPECT_EQ(uchar(head[0x39]), 12);
    // One pair of bytes per field, type code and then size: 01 14 is the alpha field with 0x14 =
    // 20 characters.
    EXPECT_EQ(head.mid(0x78, 8).toHex(' '), "04 04 01 14 06 08 02 04");
}

TEST(ParadoxFilesTest, RestructureKeepsRowsAndChecksInTheValFile)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("orders.db"), PxOrdersDescription(), PxOrdersRows);
    auto store = std::make_shared<TParadoxFileStore>();
    TRestructure r(store);
    r.SetDatabaseName(folder.Dir.path());
    r.SetTableName(QStringLiteral("orders.db"));
    // Positions count from 1 and refer to the layout as changed so far. Inserting at 3 gives ID,
    // CUSTOMER, NOTE, AMOUNT, PLACED; moving 5 to 2 gives ID, PLACED, CUSTOMER, NOTE, AMOUNT, so
    // ChangeField(3) then meets CUSTOMER.
    r.Field = {QStringLiteral("NOTE"), pxAlpha, 10, 0};
    r.InsertField(3, false);
    r.MoveField(5, 2);            // PLACED second
    r.Field = {QStringLiteral("CUSTOMER"), pxAlpha, 30, 0};
    r.ChangeField(3, false);
    // The values stand in the order required, minimum, maximum, default, and limits are text even
    // for a number field. AddValCheck stores the current ValCheck under the field name it is
    // given.
    r.ValCheck = {true, QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("N/A"), {}, {}, {},
                  ltCurrentField, laHelpAndFill};
    r.AddValCheck(QStringLiteral("CUSTOMER"));
    // Not required, because the row of Bo has no amount.
    r.ValCheck = {false, QStringLiteral("0"), QStringLiteral("1000"), {}, {}, {}, {}, ltCurrentField, laHelpAndFill};
    r.AddValCheck(QStringLiteral("AMOUNT"));
    r.Execute();

    const auto rows = TParadoxFileStore::ReadRows(folder.Path("orders.db"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2], (QList<QVariant>{qint64(3), QDate(2026, 3, 3), "Cyd", QVariant(), 30.25}));
    EXPECT_TRUE(QFile::exists(folder.Path("orders.VAL")));
    // A second object reads everything back from disk, so the checks below cannot be met by state
    // left in the first one.
    TRestructure again(store);
    again.SetDatabaseName(folder.Dir.path());
    again.SetTableName(QStringLiteral("orders.db"));
    // GetField loads both Field and ValCheck for the given position: 3 is CUSTOMER and 5 is AMOUNT
    // in the new layout.
    again.GetField(3);
    EXPECT_EQ(again.Field.Length, 30);
    EXPECT_TRUE(again.ValCheck.Required);
    EXPECT_EQ(again.ValCheck.MinimumValue, "A");
    EXPECT_EQ(again.ValCheck.DefaultValue, "N/A");
    again.GetField(5);
    EXPECT_EQ(again.ValCheck.MaximumValue, "1000");
    EXPECT_TRUE(again.HasPrimaryIndex());

    // Dropping the key and the checks leaves no index and no check file.
    again.PrimaryIndexFieldCount = 0;
    // An empty ValCheck passed to ChangeValCheck removes the field's check. Both fields have to be
    // cleared, since a single remaining check would keep the .VAL file.
    again.ValCheck = {};
    again.ChangeValCheck(QStringLiteral("CUSTOMER"));
    again.ChangeValCheck(QStringLiteral("AMOUNT"));
    again.Execute();
    EXPECT_FALSE(QFile::exists(folder.Path("orders.PX")));
    EXPECT_FALSE(QFile::exists(folder.Path("orders.VAL")));
    EXPECT_EQ(TParadoxFileStore::ReadRows(folder.Path("orders.db")).size(), 3);
}

TEST(ParadoxFilesTest, FailedExecuteLeavesTheFilesUntouched)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("orders.db"), PxOrdersDescription(), PxOrdersRows);
    const QByteArray table = folder.Bytes("orders.db");
    const QByteArray index = folder.Bytes("orders.PX");
    auto store = std::make_shared<TParadoxFileStore>();
    TRestructure r(store);
    r.SetDatabaseName(folder.Dir.path());
    r.SetTableName(QStringLiteral("orders.db"));
    // The changes capture r by reference and only queue work on it; the error is expected from
    // Execute in the loop.
    struct TCase { const char* what; std::function<void()> change; };
    const TCase cases[] = {
        // "Ann" no longer fits: refused, not cut.
        {"shorter text", [&] { r.Field = {QStringLiteral("CUSTOMER"), pxAlpha, 2, 0}; r.ChangeField(2, false); }},
        // Text into a number field.
        {"text to number", [&] { r.Field = {QStringLiteral("CUSTOMER"), pxNumber, 0, 0}; r.ChangeField(2, false); }},
        // A new first field is NULL in every row: keyed on it, the rows repeat the key.
        {"key violation", [&] { r.Field = {QStringLiteral("EMPTY"), pxShort, 0, 0}; r.InsertField(1, false); }},
    };
    for (const auto& c : cases) {
        // Naming the table again starts each case from the stored layout, so a refused change does
        // not carry over into the next one.
        r.SetTableName(QStringLiteral("orders.db"));
        c.change();
        EXPECT_THROW(r.Execute(), EDBError) << c.what;
        EXPECT_EQ(folder.Bytes("orders.db"), table) << c.what;
        EXPECT_EQ(folder.Bytes("orders.PX"), index) << c.what;
        // Two files are the table and its index; a third would be a temporary file left behind by
        // the failed run.
        EXPECT_EQ(QDir(folder.Dir.path()).entryList(QDir::Files).size(), 2) << c.what;
    }
}

// Reads two bytes, low byte first, at any alignment. There is no bounds check: b must hold at
// least at + 2 bytes.
int PxU16At(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

TEST(ParadoxFilesTest, DamagedFilesGiveClearErrors)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("orders.db"), PxOrdersDescription(), PxOrdersRows);
    const QByteArray good = folder.Bytes("orders.db");
    struct TCase { const char* what; std::function<QByteArray(QByteArray)> damage; };
    // Each function gets its own copy of the good file and spoils one thing. A record size of 0x30
    // = 48, for example, contradicts the field list, which adds up to 36, and 0x7F as high byte of
    // the header size makes it at least 0x7F00 = 32512 bytes.
    const TCase cases[] = {
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"cut header", [](QByteArray b) { return b.left(100); }},
        {"cut block", [](QByteArray b) { return b.left(b.size() - 100); }},
        {"field count", [](QByteArray b) { b[0x21] = char(200); return b; }},
        {"field type", [](QByteArray b) { b[0x78] = char(0x7F); return b; }},
        {"record size", [](QByteArray b) { b[0] = char(0x30); return b; }},
        {"block size", [](QByteArray b) { b[5] = char(0); return b; }},
        {"header size", [](QByteArray b) { b[3] = char(0x7F); return b; }},
        {"file version", [](QByteArray b) { b[0x39] = char(15); return b; }},
        {"block count", [](QByteArray b) { b[0x0C] = b[0x0D] = char(0); return b; }},
        {"block loop", [](QByteArray b) {
             // The header size at offset 2 is also where the first block starts. Its first two
             // bytes number the next block, so 1 makes block 1 follow itself and a reader that
             // trusts the chain would never finish.
             b[PxU16At(b, 2)] = char(1);
             b[PxU16At(b, 2) + 1] = char(0);
             return b;
         }},
    };
    TParadoxFileStore store;
    for (const auto& c : cases) {
        QFile f(folder.Path("orders.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.damage(good));
        // Closed before Load, or bytes still in the write buffer could be absent from the file.
        f.close();
        try {
            // Load reads no rows for the caller, yet the cut block and the block loop must be
            // reported here as well, so it has to check the blocks and not just the header.
            store.Load(folder.Dir.path(), QStringLiteral("orders.db"));
            ADD_FAILURE() << c.what;
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("damaged"))) << c.what << " " << e.Message().toStdString();
        }
    }
    // A password-protected (encrypted) table is refused before it is read.
    {
        // Starts from the good bytes again, because the file on disk still holds the last damage
        // of the loop above.
        QByteArray b = good;
        b[0x5C] = char(0x2A);
        QFile f(folder.Path("orders.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
        f.close();
        try {
            store.Load(folder.Dir.path(), QStringLiteral("orders.db"));
            ADD_FAILURE();
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("password")));
        }
    }
    // A damaged check file is reported too.
    TRSTableDescription d = PxOrdersDescription();
    TRSValCheckRecord check;
    check.FieldNum = 2;
    check.Required = 0xFFFF;
    d.ValChecks.Append(check, 0);
    const QByteArray val = TParadoxFileStore::WriteValFile(d);
    // Two cuts, one after 10 bytes and one a single byte short, then an overwritten start of the
    // same length, and one changed byte at offset 12. The last needs a copy to patch, hence the
    // lambda called on the spot.
    const QByteArray bad[] = {val.left(10), val.left(val.size() - 1), QByteArray("XXXXXXXX") + val.mid(8),
                              [&] { QByteArray b = val; b[12] = char(9); return b; }()};
    for (const auto& b : bad) {
        TRSTableDescription target = PxOrdersDescription();
        EXPECT_THROW(TParadoxFileStore::ReadValFile(b, target, QStringLiteral("x.VAL")), EDBError);
    }
    // The undamaged bytes must still load, which shows that the errors above come from the damage
    // and not from the description or the call.
    TRSTableDescription target = PxOrdersDescription();
    TParadoxFileStore::ReadValFile(val, target, QStringLiteral("x.VAL"));
    ASSERT_EQ(target.ValChecks.Count(), 1);
    EXPECT_EQ(target.ValChecks.Records[0].Required, 0xFFFF);
}

TEST(ParadoxFilesTest, EveryFieldTypeKeepsItsValues)
{
    TPxFolder folder;
    TRSTableDescription d;
    d.Fields.Append(PxTestField("A", pxAlpha, 5), 0);
    d.Fields.Append(PxTestField("S", pxShort), 0);
    d.Fields.Append(PxTestField("L", pxLongInteger), 0);
    d.Fields.Append(PxTestField("N", pxNumber), 0);
    d.Fields.Append(PxTestField("M", pxMoney), 0);
    d.Fields.Append(PxTestField("B", pxBCD, 0, 2), 0);
    d.Fields.Append(PxTestField("D", pxDate), 0);
    d.Fields.Append(PxTestField("T", pxTime), 0);
    d.Fields.Append(PxTestField("TS", pxTimestamp), 0);
    d.Fields.Append(PxTestField("LG", pxLogical), 0);
    d.Fields.Append(PxTestField("AI", pxAutoincrement), 0);
    d.Fields.Append(PxTestField("BY", pxBytes, 3), 0);
    // One value per field in the order of the list above. The BCD value is text, so its two
    // decimals are compared exactly, and the date is the first day of year 1.
    const QList<QVariant> row = {QStringLiteral("abc"), qint64(-7), qint64(123456), 2.5, 19.99, QStringLiteral("12.34"),
                                 QDate(1, 1, 1), QTime(23, 59, 58), QDateTime(QDate(2026, 12, 18), QTime(7, 30)),
                                 true, qint64(1), QByteArray("xyz")};
    // QList<QVariant>(12) is a row of twelve invalid variants, that is, NULL in every field; the
    // 12 must follow the number of fields. The table has no key, and the checks expect the rows in
    // the order given.
    TParadoxFileStore::CreateTable(folder.Path("all.db"), d, {row, QList<QVariant>(12)});
    const auto rows = TParadoxFileStore::ReadRows(folder.Path("all.db"));
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < row.size(); ++i) {
        EXPECT_EQ(rows[0][i], row[i]) << i;
        if (i != 11)   // a bytes field has no NULL
            EXPECT_FALSE(rows[1][i].isValid()) << i;
    }
    TParadoxFileStore store;
    // Records counts from 0, so 5 is the BCD field B; its two decimals must survive in the file.
    EXPECT_EQ(store.Load(folder.Dir.path(), QStringLiteral("all.db")).Fields.Records[5].Units2, 2);
}

namespace {

// BLOBS: ID long integer (key), NOTE memo with 10 bytes in the record, FMT
// formatted memo, BIN binary, PIC graphic, OBJ OLE with 5 bytes in the record.
TRSTableDescription PxBlobsDescription(int level = 7)
{
    TRSTableDescription d;
    d.Props.Level = level;
    d.Fields.Append(PxTestField("ID", pxLongInteger), 0);
    d.Fields.Append(PxTestField("NOTE", pxMemo, 10), 0);
    d.Fields.Append(PxTestField("FMT", pxFormattedMemo, 0), 0);
    d.Fields.Append(PxTestField("BIN", pxBinary, 0), 0);
    d.Fields.Append(PxTestField("PIC", pxGraphic, 0), 0);
    d.Fields.Append(PxTestField("OBJ", pxOLE, 5), 0);
    TRSIndexRecord pk;
    pk.Primary = pk.Unique = pk.Maintained = true;
    pk.KeyFieldCount = 1;
    pk.KeyFields[0] = 1;
    d.Indexes.Append(pk, 0);
    return d;
}

QByteArray PxEveryByte(int times)
{
    QByteArray b;
    for (int i = 0; i < 256 * times; ++i)
        b.append(char(i % 256));
    return b;
}

// Values that land in the record itself, in shared 4 KB blocks of the blob
// file and in blocks of their own; enough small memos to fill more than one
// shared block (64 values each).
QList<QList<QVariant>> PxBlobsRows()
{
    // 8 leading bytes and 12 * 256 = 3072 more, 3080 in all. pxlib leaves the first 8 out when it
    // reads a graphic, so the comparison further down cuts them off too.
    QByteArray picture = QByteArray::fromHex("0000000000000000") + PxEveryByte(12);
    QList<QList<QVariant>> rows = {
        {qint64(1), QStringLiteral("short"), QStringLiteral("f"), QByteArray("\x01\x00\x02", 3), QVariant(), QByteArray("ole")},
        {qint64(2), QString(QChar(0xE9)).repeated(300), QString(QChar('x')).repeated(2000), PxEveryByte(20), picture,
         QByteArray(50, '\x7F')},
        {qint64(3), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    // The repeat count runs from 1 to 40. Row 39 gives 40 * 7 = 280 characters, which go to the
    // blob file, while row 40 gives "row 40 " once, 7 characters that fit into the 10 kept in the
    // record.
    for (int i = 4; i < 150; ++i)
        rows.append({qint64(i), QStringLiteral("row %1 ").arg(i).repeated(i % 40 + 1), QVariant(), QVariant(), QVariant(),
                     QVariant()});
    return rows;
}

// The item size is 1, so fread returns the number of bytes read. This and the next two functions
// take the place of pxlib's own stream functions and work directly on the FILE in the stream.
size_t PxTestBlobRead(pxblob_t*, pxstream_t* s, size_t n, void* buffer)
{
    return std::fread(buffer, 1, n, s->s.fp);
}
int PxTestBlobSeek(pxblob_t*, pxstream_t* s, long offset, int whence)
{
    return std::fseek(s->s.fp, offset, whence);
}
long PxTestBlobTell(pxblob_t*, pxstream_t* s)
{
    return std::ftell(s->s.fp);
}

// pxlib's own record reader, apart from the store's: each blob field as the
// bytes pxlib gives back (a graphic without its leading 8 bytes), NULL as
// an invalid QVariant. (pxlib's PX_set_blob_file overruns a stack buffer
// when it opens a blob file for reading, so the file is attached by hand.)
QList<QList<QVariant>> PxLibBlobColumns(const QString& table, const QString& blob)
{
    QList<QList<QVariant>> rows;
    pxdoc_t* doc = PX_new();
    const QByteArray tableName = QFile::encodeName(table);
    FILE* file = std::fopen(QFile::encodeName(blob).constData(), "rb");
    if (PX_open_file(doc, tableName.constData()) < 0 || !file) {
        if (file)
            std::fclose(file);
        PX_delete(doc);
        return rows;
    }
    // The stream lives on the stack and the FILE belongs to this function, so pxlib must not
    // release either; the detaching after the loop sees to that.
    pxstream_t stream{};
    stream.type = pxfIOFile;
    stream.mode = pxfFileRead;
    stream.s.fp = file;
    pxblob_t* attached = PX_new_blob(doc);
    attached->mb_stream = &stream;
    attached->read = PxTestBlobRead;
    attached->seek = PxTestBlobSeek;
    attached->tell = PxTestBlobTell;
    const int fields = PX_get_num_fields(doc);
    for (int r = 0; r < PX_get_num_records(doc); ++r) {
        pxval_t** values = PX_retrieve_record(doc, r);
        if (!values)
            break;
        QList<QVariant> row;
        for (int i = 0; i < fields; ++i) {
            pxval_t* v = values[i];
            if (i == 0)
                row << (v->isnull ? QVariant() : QVariant(qint64(v->value.lval)));
            else if (v->isnull || !v->value.str.val)
                row << QVariant();
            else
                row << QByteArray(v->value.str.val, v->value.str.len);
            // The value is a union: for ID it holds a number, and reading it as a pointer would
            // free a stray address. The buffer goes first, then the value, and the array after the
            // last field.
            if (i > 0 && v->value.str.val)
                doc->free(doc, v->value.str.val);
            FREE_PXVAL(doc, v);
        }
        doc->free(doc, values);
        rows << row;
    }
    // The order matters: the stack stream is taken off before the blob is deleted, and the
    // document's pointer is cleared after it, so that closing the document does not meet a deleted
    // blob.
    attached->mb_stream = nullptr;
    PX_delete_blob(attached);
    doc->px_blob = nullptr;
    std::fclose(file);
    PX_close(doc);
    PX_delete(doc);
    return rows;
}

// pxlib returns memo text as raw bytes, so expected strings are turned into the same form: the
// character 0xE9 becomes the single byte E9. Other values, NULL among them, pass unchanged.
QVariant PxAsBytes(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? QVariant(v.toString().toLatin1()) : v;
}

}  // namespace

TEST(ParadoxFilesTest, MemoAndBinaryValuesKeptThroughTheBlobFile)
{
    TPxFolder folder;
    const QList<QList<QVariant>> rows = PxBlobsRows();
    TParadoxFileStore::CreateTable(folder.Path("blobs.db"), PxBlobsDescription(), rows);
    ASSERT_TRUE(QFile::exists(folder.Path("blobs.MB")));
    EXPECT_EQ(folder.Bytes("blobs.MB").size() % 4096, 0);
    EXPECT_EQ(TParadoxFileStore::ReadRows(folder.Path("blobs.db")), rows);

    // pxlib reads the same values through its own record reader.
    // (PIC is the fifth field before and after the restructure below.)
    const auto check = [&](const QList<QList<QVariant>>& expected) {
        const auto read = PxLibBlobColumns(folder.Path("blobs.db"), folder.Path("blobs.MB"));
        // Inside a lambda this ASSERT leaves only the lambda; the test itself goes on.
        ASSERT_EQ(read.size(), expected.size());
        for (int r = 0; r < read.size(); ++r)
            for (int c = 0; c < read[r].size(); ++c) {
                QVariant want = PxAsBytes(expected[r][c]);
                if (c == 4 && want.isValid())
                    want = want.toByteArray().mid(8);   // pxlib's graphic reading skips them
                EXPECT_EQ(read[r][c], want) << "row " << r << " column " << c << " read "
                                            << read[r][c].toByteArray().left(20).toHex().toStdString() << " want "
                                            << want.toByteArray().left(20).toHex().toStdString();
            }
    };
    check(rows);

    // A restructure copies every value into the new blob file: a field goes
    // in front, the memo keeps more in the record, the OLE field goes.
    auto store = std::make_shared<TParadoxFileStore>();
    TRestructure r(store);
    r.SetDatabaseName(folder.Dir.path());
    r.SetTableName(QStringLiteral("blobs.db"));
    r.Field = {QStringLiteral("TAG"), pxAlpha, 5, 0};
    r.InsertField(2, false);
    r.Field = {QStringLiteral("NOTE"), pxMemo, 100, 0};
    r.ChangeField(3, false);
    // At this point the order is ID, TAG, NOTE, FMT, BIN, PIC, OBJ. Moving 4 to 6 gives ID, TAG,
    // NOTE, BIN, PIC, FMT, OBJ, so OBJ is still number 7 for the deletion.
    r.MoveField(4, 6);   // FMT after PIC
    r.DeleteField(7);    // OBJ
    r.Execute();
    QList<QList<QVariant>> moved;
    for (const auto& row : rows)
        moved.append({row[0], QVariant(), row[1], row[3], row[4], row[2]});
    EXPECT_EQ(TParadoxFileStore::ReadRows(folder.Path("blobs.db")), moved);
    EXPECT_EQ(folder.Bytes("blobs.MB").size() % 4096, 0);
    check(moved);
    EXPECT_EQ(QDir(folder.Dir.path()).entryList(QDir::Files).size(), 3);   // .db, .PX, .MB

    // Without memo or binary fields the table has no blob file.
    TRestructure drop(store);
    drop.SetDatabaseName(folder.Dir.path());
    drop.SetTableName(QStringLiteral("blobs.db"));
    // Deleting position 3 moves the rest up, so four rounds remove NOTE, BIN, PIC and FMT and
    // leave ID and TAG.
    for (int i = 0; i < 4; ++i)
        drop.DeleteField(3);
    drop.Execute();
    EXPECT_FALSE(QFile::exists(folder.Path("blobs.MB")));
    EXPECT_EQ(TParadoxFileStore::ReadRows(folder.Path("blobs.db")).size(), rows.size());
}

TEST(ParadoxFilesTest, FailedExecuteOfABlobTableLeavesEveryFile)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("blobs.db"), PxBlobsDescription(), PxBlobsRows());
    // entryList sorts by name, so the list can be compared as a whole later and its positions
    // match those in before.
    const QStringList files = QDir(folder.Dir.path()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 3);
    EXPECT_TRUE(files.contains(QStringLiteral("blobs.MB")));
    QList<QByteArray> before;
    for (const QString& f : files)
        before << folder.Bytes(f.toLatin1().constData());
    auto store = std::make_shared<TParadoxFileStore>();
    TRestructure r(store);
    r.SetDatabaseName(folder.Dir.path());
    struct TCase { const char* what; std::function<void()> change; };
    const TCase cases[] = {
        // The long memos do not fit 20 characters: refused, not cut.
        {"memo to short alpha", [&] { r.Field = {QStringLiteral("NOTE"), pxAlpha, 20, 0}; r.ChangeField(2, false); }},
        // Bytes that are no text of the table's character set.
        {"binary to number", [&] { r.Field = {QStringLiteral("BIN"), pxNumber, 0, 0}; r.ChangeField(4, false); }},
        {"record part too long", [&] { r.Field = {QStringLiteral("OBJ"), pxOLE, 241, 0}; r.ChangeField(6, false); }},
    };
    for (const auto& c : cases) {
        r.SetTableName(QStringLiteral("blobs.db"));
        c.change();
        EXPECT_THROW(r.Execute(), EDBError) << c.what;
        // The same names in the same order mean that nothing was lost and no temporary file stayed
        // behind.
        EXPECT_EQ(QDir(folder.Dir.path()).entryList(QDir::Files), files) << c.what;
        for (int i = 0; i < files.size(); ++i)
            EXPECT_EQ(folder.Bytes(files[i].toLatin1().constData()), before[i]) << c.what << " " << files[i].toStdString();
    }
}

TEST(ParadoxFilesTest, DamagedBlobFileNamesTheFile)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("blobs.db"), PxBlobsDescription(), PxBlobsRows());
    const QByteArray goodTable = folder.Bytes("blobs.db");
    const QByteArray goodBlob = folder.Bytes("blobs.MB");
    // Where the memo of the second record keeps its size: after the header
    // and the block's 6 bytes, one record of 4 + 20 + 10 + 10 + 10 + 15
    // bytes, then ID and the memo's 10 bytes and pointer.
    const int headerSize = qFromLittleEndian<quint16>(goodTable.constData() + 2);
    // A blob field takes its in-record part plus 10 bytes, which start with a 4-byte pointer and
    // the 4-byte size. With a header of 2048 bytes the size would be at 2048 + 6 + 69 + 18 = 2141.
    const int memoSize = headerSize + 6 + 69 + 4 + 10 + 4;
    // The memo is 300 characters of one byte each. If the layout ever shifts, this stops the test
    // before the cases patch the wrong bytes.
    ASSERT_EQ(qFromLittleEndian<qint32>(goodTable.constData() + memoSize), 300);
    // file is the name the message must contain. It is the blob file in all cases but the negative
    // size, which is already impossible in the table's own record.
    struct TCase { const char* what; const char* file; QByteArray table; QByteArray blob; bool removeBlob; };
    // Overwrites as many bytes as it is given, so the file keeps its length and only the chosen
    // value changes.
    const auto patched = [](QByteArray b, int at, QByteArray bytes) { b.replace(at, bytes.size(), bytes); return b; };
    const TCase cases[] = {
        {"missing", "blobs.MB", goodTable, goodBlob, true},
        {"empty", "blobs.MB", goodTable, QByteArray(), false},
        {"header only", "blobs.MB", goodTable, goodBlob.left(4096), false},
        {"not a blob file", "blobs.MB", goodTable, QByteArray(goodBlob.size(), 'x'), false},
        {"blocks freed", "blobs.MB", goodTable,
         [&] { QByteArray b = goodBlob; for (int at = 4096; at < b.size(); at += 4096) b[at] = 4; return b; }(), false},
        {"size beyond the file", "blobs.MB", patched(goodTable, memoSize, QByteArray("\xFF\xFF\xFF\x7F", 4)), goodBlob, false},
        {"negative size", "blobs.db", patched(goodTable, memoSize, QByteArray("\x00\x00\x00\x80", 4)), goodBlob, false},
        {"pointer into the header", "blobs.MB", patched(goodTable, memoSize - 4, QByteArray("\x00\x00\x00\x00", 4)), goodBlob, false},
    };
    for (const auto& c : cases) {
        testsupport::writeBytes(folder.Path("blobs.db"), c.table);
        // Removed every time, or the missing case would find a blob file from before it.
        QFile::remove(folder.Path("blobs.MB"));
        if (!c.removeBlob)
            testsupport::writeBytes(folder.Path("blobs.MB"), c.blob);
        try {
            TParadoxFileStore::ReadRows(folder.Path("blobs.db"));
            ADD_FAILURE() << c.what;
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(folder.Path(c.file))) << c.what << ": " << e.Message().toStdString();
        }
    }
}

TEST(ParadoxFilesTest, TableLevelKeptAsFarAsPxlibWrites)
{
    TPxFolder folder;
    // Level 7 and 5 stay; a level-4 table is written as level 5, the lowest
    // pxlib writes. The header byte 0x39 holds the version (12 for 7, 11
    // for 5, 9 for 4).
    struct TCase { int level; int versionByte; int levelAfter; int versionAfter; };
    const TCase cases[] = {{7, 12, 7, 12}, {5, 11, 5, 11}, {4, 9, 5, 11}};
    for (const auto& c : cases) {
        const QString name = QStringLiteral("level%1.db").arg(c.level);
        const QString path = folder.Dir.filePath(name);
        // CreateTable is given level 5 at the least, so the level-4 case first gets a level-5 file
        // and is then patched.
        TParadoxFileStore::CreateTable(path, PxBlobsDescription(std::max(c.level, 5)), PxBlobsRows());
        if (c.level == 4) {
            // pxlib writes no level-4 header: made by hand from a level-5
            // one, which differs in the version byte only.
            QByteArray b = folder.Bytes(name.toLatin1().constData());
            b[0x39] = char(9);
            testsupport::writeBytes(path, b);
        }
        auto store = std::make_shared<TParadoxFileStore>();
        TRestructure r(store);
        r.SetDatabaseName(folder.Dir.path());
        r.SetTableName(name);
        // Checked before the change: the level comes from the file's version byte, also for the
        // patched file, and so the check after Execute shows a real step from 4 to 5.
        EXPECT_EQ(r.Description().Props.Level, c.level);
        EXPECT_EQ(uchar(folder.Bytes(name.toLatin1().constData())[0x39]), c.versionByte);
        r.Field = {QStringLiteral("EXTRA"), pxShort, 0, 0};
        r.AddField(false);
        r.Execute();
        EXPECT_EQ(r.Description().Props.Level, c.levelAfter) << c.level;
        const QByteArray table = folder.Bytes(name.toLatin1().constData());
        EXPECT_EQ(uchar(table[0x39]), c.versionAfter) << c.level;
        const QByteArray index = folder.Bytes(QStringLiteral("level%1.PX").arg(c.level).toLatin1().constData());
        // The index is rewritten together with the table and must carry the same version.
        EXPECT_EQ(uchar(index[0x39]), c.versionAfter) << c.level;
        const auto rows = TParadoxFileStore::ReadRows(path);
        ASSERT_EQ(rows.size(), PxBlobsRows().size());
        // The second row's memo of 300 characters lies mostly outside the record, so it shows that
        // the blob file was carried over at each level too.
        EXPECT_EQ(rows[1][1], PxBlobsRows()[1][1]);
    }
}

// Inputs found by fuzzing: a table and its blob file after the fuzz target's
// chooser byte and the table's length. Each is refused at once.
TEST(ParadoxFilesTest, FuzzFindingsAreRefusedAtOnce)
{
    TPxFolder folder;
    const QByteArray input =
        testsupport::readBytes(testsupport::sourceDir() + QStringLiteral("/bench/fuzz/seeds/paradox/finding_blockchain_hang"));
    // The length is read from bytes 1 to 4 below, and the table starts at byte 5.
    ASSERT_GT(input.size(), 5);
    const qsizetype tableSize = qFromLittleEndian<quint32>(input.constData() + 1);
    // mid() stops at the end of the data, so a length larger than the rest gives a shorter table
    // and an empty blob file, not a read past the end.
    testsupport::writeBytes(folder.Path("hang.db"), input.mid(5, tableSize));
    testsupport::writeBytes(folder.Path("hang.MB"), input.mid(5 + tableSize));
    // A reader that kept following the damaged data would never reach the checks, so merely
    // finishing is part of what is tested here.
    try {
        TParadoxFileStore::ReadRows(folder.Path("hang.db"));
        ADD_FAILURE() << "no error";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("damaged"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("hang.db"))) << e.Message().toStdString();
    }
}
