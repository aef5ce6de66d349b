// The Chinook script imported as a file equals the same script run on the
// server and read back through the driver (SQLite: a database file).
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DBScript.h"
#include "dbms/DbmsStartup.h"
#include "drivers/sqlite/SQLiteConnection.h"
#include "foundation/FileUtils.h"
#include "live/LiveRoundTrip.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString chinook_Column(TBRNNamedObject* entity, const QString& id)
{
    if (auto* e = dynamic_cast<TBRNEntity*>(entity))
        for (int i = 0; i < e->AttributeCount(); ++i)
            if (e->GetAttribute(i)->ID == id)
                return e->GetAttribute(i)->GetName().toLower();
    return QStringLiteral("?");
}

// Tables, columns (type, nullability), keys, relationships by their ends and
// pairs, and indexes by their columns.
QStringList chinook_Lines(const TBRNDataDictionary& dd)
{
    QStringList lines;
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* o : list) {
        auto* e = static_cast<TBRNEntity*>(o);
        const QString t = e->GetName().toLower();
        lines << QStringLiteral("table ") + t;
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            lines << QStringLiteral("column %1.%2 %3 %4")
                         .arg(t, a->GetName().toLower(), a->DataType->GetPhysicalText().toUpper(),
                              a->IsNotNull() ? QStringLiteral("not-null") : QStringLiteral("null"));
        }
        QStringList key;
        for (const QString& id : e->PrimaryKey->GetAttributeIDs())
            key << chinook_Column(e, id);
        lines << QStringLiteral("key %1 (%2)").arg(t, key.join(u','));
        for (int i = 0; i < e->Indexes.Count(); ++i) {
            TBRNIndex* index = e->GetIndex(i);
            if (index->KeyKind != ikUserDefined)
                continue;
            QStringList columns;
            for (int c = 0; c < index->ColumnCount(); ++c)
                columns << chinook_Column(e, index->GetColumn(c)->AttributeID);
            lines << QStringLiteral("index %1.%2 (%3)").arg(t, index->GetName().toLower(), columns.join(u','));
        }
    }
    list.clear();
    dd.GetRelationships(list);
    for (TBRNNamedObject* o : list) {
        auto* r = static_cast<TBRNRelationship*>(o);
        QStringList pairs;
        for (int i = 0; i < r->PairCount(); ++i)
            pairs << chinook_Column(r->GetParentEntity(), r->GetPair(i)->KeyID) + QLatin1Char('=') +
                         chinook_Column(r->GetChildEntity(), r->GetPair(i)->ForeignKeyID);
        lines << QStringLiteral("relationship %1->%2 (%3)")
                     .arg(r->GetParentEntity()->GetName().toLower(), r->GetChildEntity()->GetName().toLower(),
                          pairs.join(u','));
    }
    lines.sort();
    return lines;
}

} // namespace

TEST(ChinookServerTest, SQLiteScriptEqualsTheDatabaseReadBack)
{
    const QString script = QStringLiteral("/work/shared/corpus/import/chinook/Chinook_Sqlite.sql");
    if (!QFile::exists(script))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    SetAppFolder(testsupport::appDir());
    InitializeDbms();
    testsupport::TempDir dir;
    const QString folder = dir.path();
    const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
    SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });

    TBRNDataDictionary fromFile;
    {
        TSQLiteConnection connection;
        connection.SetDBID(QStringLiteral("sqlite"));
        fromFile.SetDBID(QStringLiteral("sqlite"));
        ASSERT_TRUE(connection.ReverseEngineer(&fromFile, script));
    }
    RegisterSQLiteImportModel();

    // The script run on a database file, read back.
    TSQLiteConnection server;
    server.SetDBID(QStringLiteral("sqlite"));
    const QString file = dir.file(QStringLiteral("chinook.db"));
    testsupport::writeBytes(file, QByteArray());
    server.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
    server.Connect();
    std::unique_ptr<TDBScript> s = server.CreateScript();
    s->Script = DecodeTextBytes(testsupport::readBytes(script)).split(QLatin1Char('\n'));
    s->RemoveComments();
    s->ParseStatements();
    for (const auto& statement : s->Statements)
        if (statement->SQL.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            server.ExecuteSQL(statement->SQL);
    TBRNDataDictionary fromServer;
    livefix::livefix_ReadBack(server, fromServer, QStringLiteral("sqlite"));
    server.Disconnect();

    const QStringList a = chinook_Lines(fromFile);
    const QStringList b = chinook_Lines(fromServer);
    EXPECT_EQ(a.filter(QStringLiteral("table ")).size(), 11);
    EXPECT_EQ(a.filter(QStringLiteral("relationship ")).size(), 11);
    QStringList differences;
    for (const QString& line : a)
        if (!b.contains(line))
            differences << QStringLiteral("file only: ") + line;
    for (const QString& line : b)
        if (!a.contains(line))
            differences << QStringLiteral("server only: ") + line;
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
}
