#include "drivers/restructure/ParadoxFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    pk.KeyFields[0] = 1;
    d.Indexes.Append(pk, 0);
    return d;
}

const QList<QList<QVariant>> PxOrdersRows = {
    {qint64(3), QStringLiteral("Cyd"), 30.25, QDate(2026, 3, 3)},
    {qint64(1), QStringLiteral("Ann"), 10.5, QDate(2026, 1, 1)},
    {qint64(2), QStringLiteral("Bo"), QVariant(), QDate(1999, 12, 31)},
};

struct TPxFolder {
    QTemporaryDir Dir;
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    QByteArray Bytes(const char* name) const
    {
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
    ASSERT_GE(head.size(), 0x80);
    EXPECT_EQ(head.left(10).toHex(' '), "24 00 00 08 00 02 03 00 00 00");
    EXPECT_EQ(head.mid(0x21, 4).toHex(' '), "04 00 01 00");
    EXPECT_EQ(uchar(head[0x39]), 12);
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
    r.Field = {QStringLiteral("NOTE"), pxAlpha, 10, 0};
    r.InsertField(3, false);
    r.MoveField(5, 2);            // PLACED second
    r.Field = {QStringLiteral("CUSTOMER"), pxAlpha, 30, 0};
    r.ChangeField(3, false);
    r.ValCheck = {true, QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("N/A"), {}, {}, {},
                  ltCurrentField, laHelpAndFill};
    r.AddValCheck(QStringLiteral("CUSTOMER"));
    r.ValCheck = {false, QStringLiteral("0"), QStringLiteral("1000"), {}, {}, {}, {}, ltCurrentField, laHelpAndFill};
    r.AddValCheck(QStringLiteral("AMOUNT"));
    r.Execute();

    const auto rows = TParadoxFileStore::ReadRows(folder.Path("orders.db"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2], (QList<QVariant>{qint64(3), QDate(2026, 3, 3), "Cyd", QVariant(), 30.25}));
    EXPECT_TRUE(QFile::exists(folder.Path("orders.VAL")));
    TRestructure again(store);
    again.SetDatabaseName(folder.Dir.path());
    again.SetTableName(QStringLiteral("orders.db"));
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
        r.SetTableName(QStringLiteral("orders.db"));
        c.change();
        EXPECT_THROW(r.Execute(), EDBError) << c.what;
        EXPECT_EQ(folder.Bytes("orders.db"), table) << c.what;
        EXPECT_EQ(folder.Bytes("orders.PX"), index) << c.what;
        EXPECT_EQ(QDir(folder.Dir.path()).entryList(QDir::Files).size(), 2) << c.what;
    }
}

TEST(ParadoxFilesTest, DamagedFilesGiveClearErrors)
{
    TPxFolder folder;
    TParadoxFileStore::CreateTable(folder.Path("orders.db"), PxOrdersDescription(), PxOrdersRows);
    const QByteArray good = folder.Bytes("orders.db");
    struct TCase { const char* what; std::function<QByteArray(QByteArray)> damage; };
    const TCase cases[] = {
        {"empty", [](QByteArray) { return QByteArray(); }},
        {"cut header", [](QByteArray b) { return b.left(100); }},
        {"cut block", [](QByteArray b) { return b.left(b.size() - 100); }},
        {"field count", [](QByteArray b) { b[0x21] = char(200); return b; }},
        {"field type", [](QByteArray b) { b[0x78] = char(0x7F); return b; }},
        {"record size", [](QByteArray b) { b[0] = char(0x30); return b; }},
        {"block size", [](QByteArray b) { b[5] = char(0); return b; }},
        {"header size", [](QByteArray b) { b[3] = char(0x7F); return b; }},
    };
    TParadoxFileStore store;
    for (const auto& c : cases) {
        QFile f(folder.Path("orders.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.damage(good));
        f.close();
        try {
            store.Load(folder.Dir.path(), QStringLiteral("orders.db"));
            ADD_FAILURE() << c.what;
        } catch (const EDBError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("damaged"))) << c.what << " " << e.Message().toStdString();
        }
    }
    // A password-protected (encrypted) table is refused before it is read.
    {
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
    const QByteArray bad[] = {val.left(10), val.left(val.size() - 1), QByteArray("XXXXXXXX") + val.mid(8),
                              [&] { QByteArray b = val; b[12] = char(9); return b; }()};
    for (const auto& b : bad) {
        TRSTableDescription target = PxOrdersDescription();
        EXPECT_THROW(TParadoxFileStore::ReadValFile(b, target, QStringLiteral("x.VAL")), EDBError);
    }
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
    const QList<QVariant> row = {QStringLiteral("abc"), qint64(-7), qint64(123456), 2.5, 19.99, QStringLiteral("12.34"),
                                 QDate(1, 1, 1), QTime(23, 59, 58), QDateTime(QDate(2026, 12, 18), QTime(7, 30)),
                                 true, qint64(1), QByteArray("xyz")};
    TParadoxFileStore::CreateTable(folder.Path("all.db"), d, {row, QList<QVariant>(12)});
    const auto rows = TParadoxFileStore::ReadRows(folder.Path("all.db"));
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < row.size(); ++i) {
        EXPECT_EQ(rows[0][i], row[i]) << i;
        if (i != 11)   // a bytes field has no NULL
            EXPECT_FALSE(rows[1][i].isValid()) << i;
    }
    TParadoxFileStore store;
    EXPECT_EQ(store.Load(folder.Dir.path(), QStringLiteral("all.db")).Fields.Records[5].Units2, 2);
}
