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
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("N%1").arg(random.bounded(count / 3 + 1), 5, 10, QLatin1Char('0'));
        const QString city = i % 7 ? QStringLiteral("City %1").arg(i % 13) : QString();
        const QString amount = QString::number(random.bounded(-5000, 5000)) + QStringLiteral(".25");
        const QString day = QStringLiteral("20%1%2%3").arg(10 + i % 15).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        t.Rows << TXBaseRow{name, city, amount, day};
    }
    XBaseFiles::CreateTable(t.Path, flavour,
                            {{QStringLiteral("NAME"), 'C', 12, 0, 0}, {QStringLiteral("CITY"), 'C', 20, 0, 0},
                             {QStringLiteral("AMOUNT"), 'N', 10, 2, 0}, {QStringLiteral("DAY"), 'D', 8, 0, 0}},
                            t.Rows);
    return t;
}

struct xbit_Tag {
    const char* Name;
    QStringList Fields;
    bool Unique;
    bool Descending;
    const char* Expression;
};

const xbit_Tag xbit_Tags[] = {
    {"BYNAME", {"NAME"}, false, false, "NAME"},
    {"BYAMOUNT", {"AMOUNT"}, false, true, "STR(AMOUNT,10,2)"},
    {"NAMES", {"NAME"}, true, false, "NAME"},
    {"CITYDAY", {"CITY", "DAY", "NAME"}, false, false, "CITY+DTOS(DAY)+NAME"},
};

// The key of a record as the tag's expression gives it.
QByteArray xbit_Key(const xbit_Table& t, const QStringList& fields, quint32 recno)
{
    const TXBaseTableInfo info = XBaseFiles::ReadHeader(t.Path);
    const QByteArray bytes = testsupport::readBytes(t.Path);
    QByteArray key;
    for (const QString& f : fields) {
        const TXBaseField& field = info.Fields[info.FieldIndex(f)];
        key += bytes.mid(info.HeaderLength + qint64(recno - 1) * info.RecordLength + field.Offset, field.Length);
    }
    return key;
}

}  // namespace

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
        const bool oneTagAFile = QLatin1String(kind.Extension) == QLatin1String(".NTX");
        for (const xbit_Tag& tag : xbit_Tags) {
            const QString indexPath = dir.file((oneTagAFile ? QString::fromLatin1(tag.Name) : QStringLiteral("people"))
                                               + QLatin1String(kind.Extension));
            TXBaseIndexTag t;
            t.Name = QString::fromLatin1(tag.Name);
            t.Unique = tag.Unique;
            t.Descending = tag.Descending;
            XBaseIndexes::CreateTag(table.Path, indexPath, t, tag.Fields);
        }
        for (const xbit_Tag& tag : xbit_Tags) {
            const QString indexPath = dir.file((oneTagAFile ? QString::fromLatin1(tag.Name) : QStringLiteral("people"))
                                               + QLatin1String(kind.Extension));
            SCOPED_TRACE(std::string(kind.Extension) + " " + tag.Name);
            const QList<TXBaseIndexTag> tags = XBaseIndexes::ReadTags(indexPath);
            const auto found = std::find_if(tags.begin(), tags.end(), [&](const TXBaseIndexTag& x) {
                return x.Name == QLatin1String(tag.Name);
            });
            ASSERT_NE(found, tags.end());
            EXPECT_EQ(found->Expression, tag.Expression);
            EXPECT_EQ(found->Unique, tag.Unique);
            EXPECT_EQ(found->Descending, tag.Descending);

            const auto keys = XBaseIndexes::ReadKeys(indexPath, QString::fromLatin1(tag.Name));
            QSet<QByteArray> distinct;
            for (qsizetype r = 1; r <= table.Rows.size(); ++r)
                distinct.insert(xbit_Key(table, tag.Fields, quint32(r)));
            ASSERT_EQ(keys.size(), tag.Unique ? distinct.size() : table.Rows.size());
            for (qsizetype i = 0; i < keys.size(); ++i) {
                ASSERT_EQ(keys[i].first, xbit_Key(table, tag.Fields, keys[i].second)) << i;
                if (i > 0) {
                    if (tag.Descending)
                        ASSERT_GE(keys[i - 1].first, keys[i].first) << i;
                    else
                        ASSERT_LE(keys[i - 1].first, keys[i].first) << i;
                }
            }

            QString error;
            const QStringList dumped = xbasecheck::xbasecheck_IndexDump(indexPath, QString::fromLatin1(tag.Name), &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_EQ(dumped.size(), keys.size()) << dumped.mid(0, 5).join(QLatin1Char('\n')).toStdString();
            for (qsizetype i = 0; i < keys.size(); ++i) {
                // index_dump prints the key and the record number.
                const QString expected = QString::fromLatin1(keys[i].first).trimmed() + QLatin1Char(' ') + QString::number(keys[i].second);
                const QString line = dumped[i];
                const QString lineKey = line.left(line.lastIndexOf(QLatin1Char(' '))).trimmed();
                ASSERT_EQ(lineKey + line.mid(line.lastIndexOf(QLatin1Char(' '))), expected) << i;
            }
        }
        if (!oneTagAFile) {
            QString error;
            QStringList names = xbasecheck::xbasecheck_IndexDump(dir.file(QStringLiteral("people") + QLatin1String(kind.Extension)), QString(), &error);
            names.sort();
            EXPECT_EQ(names, (QStringList{"BYAMOUNT", "BYNAME", "CITYDAY", "NAMES"})) << error.toStdString();
        }
    }
}

TEST(XBaseIndexTest, AnEmptyTableGetsAnEmptyTagAndTagsAreNotWrittenTwice)
{
    testsupport::TempDir dir;
    for (const char* extension : {".MDX", ".CDX", ".NTX"}) {
        const QString path = dir.file(QStringLiteral("e") + QLatin1String(extension + 1) + QStringLiteral(".dbf"));
        XBaseFiles::CreateTable(path, TXBaseFlavour::FoxPro, {{QStringLiteral("A"), 'C', 5, 0, 0}});
        const QString index = dir.file(QStringLiteral("e") + QLatin1String(extension + 1) + QLatin1String(extension));
        TXBaseIndexTag tag;
        tag.Name = QStringLiteral("A");
        XBaseIndexes::CreateTag(path, index, tag, {QStringLiteral("A")});
        EXPECT_TRUE(XBaseIndexes::ReadKeys(index, QStringLiteral("A")).isEmpty()) << extension;
        const QByteArray before = testsupport::readBytes(index);
        EXPECT_THROW(XBaseIndexes::CreateTag(path, index, tag, {QStringLiteral("A")}), EDBError) << extension;
        EXPECT_EQ(testsupport::readBytes(index), before) << extension;
        QString error;
        xbasecheck::xbasecheck_IndexDump(index, QStringLiteral("A"), &error);
        EXPECT_TRUE(error.isEmpty()) << extension << error.toStdString();
    }
}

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

TEST(XBaseIndexTest, DamagedIndexFilesGiveAnErrorNamingTheFile)
{
    testsupport::TempDir dir;
    const xbit_Table table = xbit_MakeTable(dir.path(), TXBaseFlavour::FoxPro, 400);
    TXBaseIndexTag tag;
    tag.Name = QStringLiteral("BYNAME");
    for (const char* extension : {".MDX", ".CDX", ".NTX"}) {
        const QString good = dir.file(QStringLiteral("good") + QLatin1String(extension));
        XBaseIndexes::CreateTag(table.Path, good, tag, {QStringLiteral("NAME")});
        const QByteArray bytes = testsupport::readBytes(good);
        QByteArray rootPastEnd = bytes;
        QByteArray loop = bytes;
        if (QLatin1String(extension) == QLatin1String(".NTX")) {
            rootPastEnd[4] = char(0x7F);
            loop[1024 + 2] = char(0xF0);
            loop[1024 + 3] = char(0x03);
        } else if (QLatin1String(extension) == QLatin1String(".CDX")) {
            rootPastEnd[3] = char(0x7F);
            // The tag's header follows the first directory page; its root
            // page counts more keys than it holds.
            const quint32 root = quint32(quint8(bytes[1536])) | (quint32(quint8(bytes[1537])) << 8)
                                 | (quint32(quint8(bytes[1538])) << 16);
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
        const TCase cases[] = {{"cut", bytes.left(300)}, {"pointer", rootPastEnd}, {"counts", loop}};
        for (const TCase& c : cases) {
            const QString path = dir.file(QLatin1String(c.name) + QLatin1String(extension));
            testsupport::writeBytes(path, c.data);
            try {
                XBaseIndexes::ReadTags(path);
                XBaseIndexes::ReadKeys(path, QStringLiteral("BYNAME"));
                ADD_FAILURE() << extension << " " << c.name << ": no error";
            } catch (const EDBError& e) {
                EXPECT_TRUE(e.Message().contains(QLatin1String(c.name))) << e.Message().toStdString();
            }
        }
    }
}
