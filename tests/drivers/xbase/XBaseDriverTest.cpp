// The xBase driver on table files in a temporary folder: the shared fixture
// model is created as dBase IV, FoxPro and Clipper files and imported back;
// index files are found ignoring case; damaged tables are reported.
#include "XBaseCheck.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "drivers/xbase/XBaseConnection.h"
#include "drivers/xbase/XBaseIndex.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Key picks the driver in CreateDBConnection, while DBID is set on the connection and on the
// dictionaries used with it. The two differ for dBase: "dbase" and "dbase4".
struct xbdt_Target {
    const char* DBID;
    const char* Key;
    const char* IndexExtension;
};

// The order matters: several tests take dBase IV as element 0 and FoxPro as element 1.
const xbdt_Target xbdt_Targets[] = {
    {"dbase4", "dbase", ".MDX"},
    {"foxpro", "foxpro", ".CDX"},
    {"clipper", "clipper", ".NTX"},
};

// The drivers have to be registered before CreateDBConnection can find one by key. This runs for
// each connection, so registering must bear repetition. The caller owns the result, and the
// Restructure pointer that tests take from it is valid only while the connection lives.
std::unique_ptr<TDBConnection> xbdt_Connect(const xbdt_Target& target, const QString& folder)
{
    RegisterXBaseDrivers();
    std::unique_ptr<TDBConnection> c = CreateDBConnection(QString::fromLatin1(target.Key));
    c->SetDBID(QString::fromLatin1(target.DBID));
    c->ConnectionParameters.SetValue(QStringLiteral("DatabaseDirectory"), folder);
    c->Restructure->ScriptMode = false;
    return c;
}

QString xbdt_Messages(const TBRNLogger& logger)
{
    return logger.Messages.join(QLatin1Char('\n'));
}

}  // namespace

// GoogleTest builds a new fixture for each test, so dir is a separate folder every time. The
// application folder is global state: SetUp points it at the test data and TearDown clears it
// again. The classes are registered before a test builds its first dictionary.
class XBaseDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    void TearDown() override { SetAppFolder(QString()); }
    testsupport::TempDir dir;
};

TEST_F(XBaseDriverTest, FolderWithoutTablesIsNotConnectedAndKeysMakeTheirVariants)
{
    for (const xbdt_Target& target : xbdt_Targets) {
        // Each variant gets its own folder; otherwise the table made for the first one would make
        // the next one connected from the start.
        testsupport::TempDir folder;
        auto c = xbdt_Connect(target, folder.path());
        auto* xbase = dynamic_cast<THalcyonConnection*>(c.get());
        ASSERT_NE(xbase, nullptr) << target.Key;
        EXPECT_EQ(xbase->IndexExtension(), target.IndexExtension);
        EXPECT_EQ(c->DefaultQuery, nullptr);
        // The connected state follows the folder's content and needs no connect call: it is false
        // for an empty folder, still false with only a text file, and true once a table file is
        // there.
        EXPECT_FALSE(c->IsConnected());
        testsupport::writeBytes(folder.file(QStringLiteral("notes.txt")), "x");
        EXPECT_FALSE(c->IsConnected());
        // The same Clipper table serves all three drivers, so each of them has to accept it. Its
        // extension is lower case, and the name is listed without it and with its own case kept.
        XBaseFiles::CreateTable(folder.file(QStringLiteral("Lower.dbf")), TXBaseFlavour::Clipper,
                                {{QStringLiteral("A"), 'C', 3, 0, 0}});
        EXPECT_TRUE(c->IsConnected());
        QStringList names;
        c->GetTableNames(names, false);
        EXPECT_EQ(names, QStringList{"Lower"});
    }
}

namespace {

// python3-dbf reads the fields of a table the driver made as its header
// holds them, and a row it appends (one value of each field's type) reads
// back here field by field; the table is a copy in a folder of its own.
void xbdt_PythonAgrees(const testsupport::TempDir& folder, const QString& table)
{
    // The script appends a row, so it works on a copy and the driver's own file stays unchanged
    // for the import that follows.
    testsupport::TempDir other;
    const QString copy = other.file(table + QStringLiteral(".DBF"));
    // An ASSERT leaves only this helper; the calling test goes on with its next table and shows
    // the failure at the end.
    ASSERT_TRUE(QFile::copy(folder.file(table + QStringLiteral(".DBF")), copy));
    // QFile::copy carries the permissions over, and the script opens the table for writing.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // A memo file belongs to its table by base name, so it has to be copied along under the same
    // name. Which of the two exists depends on the variant, and a table without memos has neither.
    for (const char* memo : {".DBT", ".FPT"})
        if (QFile::exists(folder.file(table + QLatin1String(memo))))
            QFile::copy(folder.file(table + QLatin1String(memo)), other.file(table + QLatin1String(memo)));
    // The output has two kinds of lines: "F name type length decimals" for a field and "V value"
    // for the value appended to it, both in field order. Text is cut to the field length, and
    // numbers are -2.5 with decimals and -7 without, so sign and fraction are both tried.
    const auto py = xbasecheck::xbasecheck_Python(
        QStringLiteral("import sys, dbf, datetime\n"
                       "t = dbf.Table(sys.argv[1]); t.open(dbf.READ_WRITE)\n"
                       "values = []\n"
                       "for f in t.field_names:\n"
                       "    kind, length, decimals = chr(t.field_info(f)[0]), t.field_info(f)[1], t.field_info(f)[2]\n"
                       "    print('F', f.upper(), kind, length, decimals)\n"
                       "    if kind == 'C': v = 'Ab'[:length]\n"
                       "    elif kind in 'NF': v = -2.5 if decimals else -7\n"
                       "    elif kind == 'D': v = datetime.date(2021, 3, 4)\n"
                       "    elif kind == 'L': v = True\n"
                       "    elif kind == 'M': v = 'memo text'\n"
                       "    else: v = None\n"
                       "    values.append(v)\n"
                       "t.append(tuple(values))\n"
                       "for v in values: print('V', '' if v is None else v)\n"
                       "t.close()\n"),
        {copy});
    ASSERT_EQ(py.Exit, 0) << table.toStdString() << py.Err.toStdString();
    TXBaseTableInfo info;
    const QList<TXBaseRow> rows = XBaseFiles::ReadRows(copy, &info);
    QStringList fields;
    QStringList values;
    // A field without a test value still prints "V" and a space, so its line is not skipped as
    // empty and values[i] keeps belonging to fields[i].
    for (const QString& line : py.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("F ")))
            fields << line.mid(2).trimmed();
        else if (line.startsWith(QStringLiteral("V")))
            values << line.mid(2).trimmed();
    }
    ASSERT_EQ(fields.size(), info.Fields.size()) << py.Out.toStdString();
    // The driver made the table without rows, so the appended row is the only one.
    ASSERT_EQ(rows.size(), 1) << table.toStdString();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const TXBaseField& f = info.Fields[i];
        SCOPED_TRACE(f.Name.toStdString());
        EXPECT_EQ(fields[i], QStringLiteral("%1 %2 %3 %4").arg(f.Name, QString(QLatin1Char(f.Type))).arg(f.Length).arg(f.Decimals));
        const QString read = rows[0].value(int(i)).trimmed();
        // The two sides spell some types differently. Numbers are compared as values, so padding
        // or trailing zeros do not count; the date 2021-03-04 is read back as 20210304; and
        // Python's True is read back as T.
        switch (f.Type) {
        case 'N':
        case 'F':
            EXPECT_DOUBLE_EQ(read.toDouble(), values[i].toDouble()) << read.toStdString();
            break;
        case 'D':
            EXPECT_EQ(read, QString(values[i]).remove(QLatin1Char('-')));
            break;
        case 'L':
            EXPECT_EQ(read, QStringLiteral("T"));
            break;
        default:
            // Text and memos must come back literally, and a field of another type, which got no
            // value, must read as empty.
            EXPECT_EQ(read, values[i]);
        }
    }
}

}  // namespace

// The model goes through a full circle for each variant: it is written as files, checked by the
// two outside readers, imported into a second dictionary and compared column by column with the
// first. The last step tries to create a table again over the finished files.
TEST_F(XBaseDriverTest, FixtureModelCreatedAsFilesImportsBackToTheSameModel)
{
    for (const xbdt_Target& target : xbdt_Targets) {
        SCOPED_TRACE(target.DBID);
        testsupport::TempDir folder;
        auto c = xbdt_Connect(target, folder.path());
        TBRNDataDictionary model;
        model.SetDBID(QString::fromLatin1(target.DBID));
        livefix::livefix_Build(model);
        TDBRestructure* rs = c->Restructure.get();
        // With false the files are really made. Failures are logged and counted here, not thrown,
        // which is why the messages are printed when the count is wrong.
        rs->GenerateCreateScript(&model, false);
        EXPECT_EQ(rs->ErrorCount, 0) << xbdt_Messages(*rs).toStdString();
        for (const char* table : {"customer", "product", "order", "order_line"})
            EXPECT_TRUE(QFile::exists(folder.file(QString::fromLatin1(table) + QStringLiteral(".DBF")))) << table;
        EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("product") + QLatin1String(target.IndexExtension))));
        // The independent readers read every table and tag the driver wrote,
        // the production index flag of the table included.
        for (const char* table : {"customer", "product", "order", "order_line"}) {
            QString error;
            // Only readability is checked at this point; the returned rows are dropped.
            xbasecheck::xbasecheck_DbfDump(folder.file(QString::fromLatin1(table) + QStringLiteral(".DBF")), &error);
            EXPECT_TRUE(error.isEmpty()) << table << error.toStdString();
            xbdt_PythonAgrees(folder, QString::fromLatin1(table));
        }
        QString indexError;
        // The tag has to be asked for by its cut name. The listed keys are not compared; it is
        // enough that index_dump walks the tag without an error.
        xbasecheck::xbasecheck_IndexDump(folder.file(QStringLiteral("product") + QLatin1String(target.IndexExtension)),
                                         QStringLiteral("IX_PRODUCT_PRICE").left(QLatin1String(target.IndexExtension) == QLatin1String(".NTX") ? 11 : 10),
                                         &indexError);
        EXPECT_TRUE(indexError.isEmpty()) << indexError.toStdString();

        TBRNDataDictionary back;
        back.SetDBID(QString::fromLatin1(target.DBID));
        // ReverseEngineer imports the tables named in TablesToLoad, so the list has to be filled
        // first.
        c->GetTableNames(c->TablesToLoad, false);
        EXPECT_TRUE(c->ReverseEngineer(&back, QString())) << xbdt_Messages(*c).toStdString();
        EXPECT_EQ(c->ErrorCount, 0) << xbdt_Messages(*c).toStdString();
        QList<TBRNNamedObject*> originals;
        model.GetEntities(originals);
        QList<TBRNNamedObject*> reads;
        back.GetEntities(reads);
        // Equal counts, together with the search by name below, show that no table was lost and
        // none was added.
        ASSERT_EQ(reads.size(), originals.size());
        for (TBRNNamedObject* object : std::as_const(originals)) {
            auto* original = static_cast<TBRNEntity*>(object);
            // The cast gives null both when nothing is found and when the object is not an entity,
            // and the next line stops on either.
            auto* read = dynamic_cast<TBRNEntity*>(back.FindEntity(original->Name));
            ASSERT_NE(read, nullptr) << original->Name.toStdString();
            ASSERT_EQ(read->AttributeCount(), original->AttributeCount());
            for (int i = 0; i < original->AttributeCount(); ++i) {
                TBRNAttribute* o = original->GetAttribute(i);
                TBRNAttribute* r = read->GetAttribute(i);
                // Field names are the format's: upper case, at most ten characters.
                EXPECT_EQ(r->Name, o->Name.left(10).toUpper());
                EXPECT_EQ(r->DataType->ListName, o->DataType->ListName) << o->Name.toStdString();
                // These types have lengths set by the file format, so the model's length need not
                // come back and only the type name is compared.
                const bool fixed = o->DataType->ListName == QLatin1String("DATE")
                                   || o->DataType->ListName == QLatin1String("LOGICAL")
                                   || o->DataType->ListName == QLatin1String("MEMO");
                if (!fixed) {
                    EXPECT_EQ(r->DataType->Length, o->DataType->Length) << o->Name.toStdString();
                    EXPECT_EQ(r->DataType->Precision, o->DataType->Precision) << o->Name.toStdString();
                }
            }
        }
        auto* product = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("product")));
        ASSERT_EQ(product->Indexes.Count(), 1);
        TBRNIndex* index = product->GetIndex(0);
        // Tag names are cut to the format's length: 10, or 11 in a Clipper index.
        const bool clipper = QLatin1String(target.IndexExtension) == QLatin1String(".NTX");
        // The cut gives "IX_PRODUCT" for .MDX and .CDX, and "IX_PRODUCT_" for .NTX.
        EXPECT_EQ(index->Name, QStringLiteral("IX_PRODUCT_PRICE").left(clipper ? 11 : 10));
        // ... and shown under that name (an index is named through its template).
        EXPECT_EQ(index->GetName(), index->Name);
        EXPECT_EQ(index->SortOption, "DESC");
        ASSERT_EQ(index->ColumnCount(), 1);
        EXPECT_EQ(index->GetColumn(0)->GetName(), "PRICE");

        // Creating a table that exists fails and leaves the file as it was.
        const QString path = folder.file(QStringLiteral("customer.DBF"));
        const QByteArray before = testsupport::readBytes(path);
        // Called directly, CreateTable throws; the same failure within GenerateCreateScript is
        // counted in ErrorCount, as the next test shows.
        EXPECT_THROW(rs->CreateTable(static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("customer")))), EDBError);
        EXPECT_EQ(testsupport::readBytes(path), before);
    }
}

TEST_F(XBaseDriverTest, CreatingAnExistingTableIsReportedAndNamesCutEqualAreRefused)
{
    auto c = xbdt_Connect(xbdt_Targets[1], dir.path());
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("foxpro"));
    TBRNEntity* t = livefix::livefix_AddTable(model, QStringLiteral("orders"));
    livefix::livefix_AddColumn(t, QStringLiteral("ORDERNUMBER_LONG"), QStringLiteral("NUMBER"), QStringLiteral("10"));
    // The lengths 30, 4 and 1 are wrong for these types on purpose: they differ from the 8, 1 and
    // 10 expected in the file, so a length copied from the model would show.
    livefix::livefix_AddColumn(t, QStringLiteral("placed"), QStringLiteral("DATE"), QStringLiteral("30"));
    livefix::livefix_AddColumn(t, QStringLiteral("paid"), QStringLiteral("LOGICAL"), QStringLiteral("4"));
    livefix::livefix_AddColumn(t, QStringLiteral("remark"), QStringLiteral("MEMO"), QStringLiteral("1"));
    TDBRestructure* rs = c->Restructure.get();
    rs->GenerateCreateScript(&model, false);
    EXPECT_EQ(rs->ErrorCount, 0) << xbdt_Messages(*rs).toStdString();
    const TXBaseTableInfo info = XBaseFiles::ReadHeader(dir.file(QStringLiteral("orders.DBF")));
    ASSERT_EQ(info.Fields.size(), 4);
    EXPECT_EQ(info.Fields[0].Name, "ORDERNUMBE");
    // Dates, logicals and memos take the format's lengths, whatever the model says.
    EXPECT_EQ(info.Fields[1].Length, 8);
    EXPECT_EQ(info.Fields[2].Length, 1);
    EXPECT_EQ(info.Fields[3].Length, 10);

    // The file exists under another case: refused, the file untouched.
    QFile::rename(dir.file(QStringLiteral("orders.DBF")), dir.file(QStringLiteral("ORDERS.dbf")));
    const QByteArray before = testsupport::readBytes(dir.file(QStringLiteral("ORDERS.dbf")));
    rs->Clear();
    // The entity carries its own generation state from the first run, so it is put back to 0
    // before the same table is generated again.
    t->GenerationState = 0;
    rs->GenerateCreateScript(&model, false);
    EXPECT_EQ(rs->ErrorCount, 1);
    EXPECT_TRUE(xbdt_Messages(*rs).contains(QStringLiteral("orders.DBF\" already exists."))) << xbdt_Messages(*rs).toStdString();
    EXPECT_EQ(testsupport::readBytes(dir.file(QStringLiteral("ORDERS.dbf"))), before);

    // Added only now, so that the run above has a single table and its error count of 1 can come
    // from nothing else.
    TBRNEntity* twice = livefix::livefix_AddTable(model, QStringLiteral("twice"));
    // Both names are cut to their first ten characters, which gives CUSTOMER_N twice.
    livefix::livefix_AddColumn(twice, QStringLiteral("customer_name_first"), QStringLiteral("CHARACTER"), QStringLiteral("10"));
    livefix::livefix_AddColumn(twice, QStringLiteral("customer_name_last"), QStringLiteral("CHARACTER"), QStringLiteral("10"));
    try {
        rs->CreateTable(twice);
        // Reached only when CreateTable does not throw; without this line the test would pass
        // silently in that case.
        ADD_FAILURE() << "names cut equal were merged";
    } catch (const EDBError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("both become \"CUSTOMER_N\""))) << e.Message().toStdString();
    }
    // The refusal must not leave a started table file behind.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("twice.DBF"))));
}

TEST_F(XBaseDriverTest, IndexTagsAreReadFromTheFirstIndexFileOfTheTable)
{
    auto c = xbdt_Connect(xbdt_Targets[1], dir.path());
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("foxpro"));
    TBRNEntity* t = livefix::livefix_AddTable(model, QStringLiteral("people"));
    TBRNAttribute* last = livefix::livefix_AddColumn(t, QStringLiteral("lastname"), QStringLiteral("CHARACTER"), QStringLiteral("20"));
    TBRNAttribute* first = livefix::livefix_AddColumn(t, QStringLiteral("firstname"), QStringLiteral("CHARACTER"), QStringLiteral("20"));
    livefix::livefix_AddColumn(t, QStringLiteral("id"), QStringLiteral("NUMBER"), QStringLiteral("8"));
    TBRNIndex* names = t->AddIndex();
    names->SetName(QStringLiteral("fullname"));
    names->IndexType = QStringLiteral("UNIQUE");
    // The order of these calls is the order of the key: lastname first gives LASTNAME+FIRSTNAME.
    names->AddColumn(last);
    names->AddColumn(first);
    TDBRestructure* rs = c->Restructure.get();
    rs->GenerateCreateScript(&model, false);
    EXPECT_EQ(rs->ErrorCount, 0) << xbdt_Messages(*rs).toStdString();
    // A FoxPro index on two columns is a tag of the table's ".CDX" file.
    const QList<TXBaseIndexTag> tags = XBaseIndexes::ReadTags(dir.file(QStringLiteral("people.CDX")));
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].Expression, "LASTNAME+FIRSTNAME");
    EXPECT_TRUE(tags[0].Unique);

    // Another program's ".mdx" with a wrapped key; the ".cdx" comes first.
    XBaseIndexes::CreateTag(dir.file(QStringLiteral("people.DBF")), dir.file(QStringLiteral("people.mdx")),
                            {QStringLiteral("BYID"), QString(), QString(), false, false}, {QStringLiteral("ID")});
    // Each call imports into a new dictionary, so the second result holds nothing from the first.
    // An index becomes one line of name, type, sort order and columns. If the table is not found
    // the list stays empty, and the comparison fails without touching a null pointer.
    const auto load = [&]() {
        TBRNDataDictionary back;
        back.SetDBID(QStringLiteral("foxpro"));
        // The table is asked for in upper case although its file is people.DBF, so the import has
        // to match names ignoring case.
        c->TablesToLoad = QStringList{"PEOPLE"};
        c->ReverseEngineer(&back, QString());
        auto* read = dynamic_cast<TBRNEntity*>(back.FindEntity(QStringLiteral("people")));
        QStringList found;
        for (int i = 0; read && i < read->Indexes.Count(); ++i) {
            TBRNIndex* index = read->GetIndex(i);
            QStringList columns;
            for (int k = 0; k < index->ColumnCount(); ++k)
                columns << index->GetColumn(k)->GetName();
            found << index->Name + QLatin1Char(' ') + index->IndexType + QLatin1Char(' ') + index->SortOption
                         + QLatin1Char(' ') + columns.join(QLatin1Char(','));
        }
        return found;
    };
    // BYID is missing although people.mdx exists: once the .CDX is found, the second index file is
    // not read.
    EXPECT_EQ(load(), QStringList{"FULLNAME UNIQUE ASC LASTNAME,FIRSTNAME"});
    // With .old at the end the file no longer counts as an index file, which leaves people.mdx as
    // the first one.
    QFile::rename(dir.file(QStringLiteral("people.CDX")), dir.file(QStringLiteral("people.cdx.old")));
    // STR(ID,8) keeps its column.
    EXPECT_EQ(load(), QStringList{"BYID  ASC ID"});
}

TEST_F(XBaseDriverTest, DamagedTableIsLoggedAndTheImportGoesOn)
{
    auto c = xbdt_Connect(xbdt_Targets[0], dir.path());
    XBaseFiles::CreateTable(dir.file(QStringLiteral("good.dbf")), TXBaseFlavour::dBaseIV, {{QStringLiteral("A"), 'C', 3, 0, 0}},
                            {{QStringLiteral("x")}});
    QByteArray bad = testsupport::readBytes(dir.file(QStringLiteral("good.dbf")));
    // The header holds the record count as a little-endian number starting at byte 4. The file has
    // one record and now claims 50.
    bad[4] = char(50);   // more records than the file holds
    testsupport::writeBytes(dir.file(QStringLiteral("bad.dbf")), bad);
    // The header proper takes 32 bytes and each field description another 32, so 40 bytes end
    // within the first description.
    testsupport::writeBytes(dir.file(QStringLiteral("cut.DBF")), bad.left(40));
    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("dbase4"));
    c->GetTableNames(c->TablesToLoad, false);
    c->ReverseEngineer(&back, QString());
    // One error for each damaged file; the good table adds none.
    EXPECT_EQ(c->ErrorCount, 2);
    const QString log = xbdt_Messages(*c);
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving table \"bad\"."))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("bad.dbf"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving table \"cut\"."))) << log.toStdString();
    EXPECT_NE(back.FindEntity(QStringLiteral("good")), nullptr);
    // A table that fails must not stay in the dictionary half built.
    EXPECT_EQ(back.FindEntity(QStringLiteral("bad")), nullptr);
    EXPECT_EQ(back.FindEntity(QStringLiteral("cut")), nullptr);
}

TEST_F(XBaseDriverTest, TablesWrittenByThePythonModuleImport)
{
    // An assertion, not a skip: without the Python module this test fails.
    ASSERT_TRUE(xbasecheck::xbasecheck_HavePython());
    // The script changes into the test folder first, so the relative table names put the files
    // there. Each name carries the dbf_type it was made with.
    const auto r = xbasecheck::xbasecheck_Python(QStringLiteral(
        "import sys, os, dbf, datetime\n"
        "os.chdir(sys.argv[1])\n"
        "for kind in ('db3', 'clp', 'fp'):\n"
        "    t = dbf.Table('py_' + kind, 'title C(15); amount N(9,2); ratio F(12,4); day D; done L; body M', dbf_type=kind)\n"
        "    t.open(dbf.READ_WRITE)\n"
        "    t.append(('first', 12.25, 0.5, datetime.date(2021, 5, 6), True, 'memo one'))\n"
        "    t.close()\n"), {dir.path()});
    ASSERT_EQ(r.Exit, 0) << r.Err.toStdString();
    // One dBase connection reads all three kinds, so the import cannot depend on the file matching
    // the connection's variant.
    auto c = xbdt_Connect(xbdt_Targets[0], dir.path());
    TBRNDataDictionary back;
    back.SetDBID(QStringLiteral("dbase4"));
    c->GetTableNames(c->TablesToLoad, false);
    // The names come sorted, not in the order of creation, which was db3, clp, fp.
    EXPECT_EQ(c->TablesToLoad, (QStringList{"py_clp", "py_db3", "py_fp"}));
    EXPECT_TRUE(c->ReverseEngineer(&back, QString())) << xbdt_Messages(*c).toStdString();
    EXPECT_EQ(c->ErrorCount, 0) << xbdt_Messages(*c).toStdString();
    for (const char* name : {"py_clp", "py_db3", "py_fp"}) {
        auto* t = dynamic_cast<TBRNEntity*>(back.FindEntity(QLatin1String(name)));
        ASSERT_NE(t, nullptr) << name;
        QStringList columns;
        for (int i = 0; i < t->AttributeCount(); ++i) {
            TBRNAttribute* a = t->GetAttribute(i);
            // Each column becomes "NAME TYPE length,precision": N(9,2) gives "AMOUNT NUMBER 9,2".
            // Types of fixed length come back as 0,0.
            columns << a->Name.toUpper() + QLatin1Char(' ') + a->DataType->ListName + QLatin1Char(' ') + a->DataType->Length
                           + QLatin1Char(',') + QString::number(a->DataType->Precision);
        }
        EXPECT_EQ(columns, (QStringList{"TITLE CHARACTER 15,0", "AMOUNT NUMBER 9,2", "RATIO FLOAT 12,4", "DAY DATE 0,0",
                                        "DONE LOGICAL 0,0", "BODY MEMO 0,0"})) << name;
    }
}

TEST_F(XBaseDriverTest, AScriptRunTouchesNoFileAndTellsWhatWouldBeMade)
{
    auto c = xbdt_Connect(xbdt_Targets[0], dir.path());
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("dbase4"));
    TBRNEntity* t = livefix::livefix_AddTable(model, QStringLiteral("orders"));
    TBRNAttribute* id = livefix::livefix_AddColumn(t, QStringLiteral("id"), QStringLiteral("NUMBER"), QStringLiteral("8"));
    TBRNAttribute* placed = livefix::livefix_AddColumn(t, QStringLiteral("placed"), QStringLiteral("DATE"));
    TBRNIndex* index = t->AddIndex();
    index->SetName(QStringLiteral("byplaced"));
    index->SortOption = QStringLiteral("DESC");
    // The date is added before the number, so it leads the key expression expected below.
    index->AddColumn(placed);
    index->AddColumn(id);
    TDBRestructure* rs = c->Restructure.get();
    // True asks for a script, although xbdt_Connect switched ScriptMode off on this object.
    rs->GenerateCreateScript(&model, true);
    const QString script = rs->Script.join(QLatin1Char('\n'));
    EXPECT_TRUE(script.contains(QStringLiteral("-- Table file orders.DBF"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("--   ID N(8,0)"))) << script.toStdString();
    // A key over several columns is one character string, so the date goes through DTOS and the
    // number through STR with its field length: N(8,0) gives STR(ID,8). The tag name is turned to
    // upper case, and the file takes the table's name.
    EXPECT_TRUE(script.contains(QStringLiteral("-- Index tag BYPLACED in orders.MDX: DTOS(PLACED)+STR(ID,8), descending")))
        << script.toStdString();
    // The folder was empty at the start, so any table, memo or index file made by mistake would be
    // listed here.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}
