// The create scripts of the shop model and of the hostile model, written by
// every SQL target, imported back through the connection: the dictionary
// read from the script equals the one that wrote it, but for what a target
// cannot hold (listed per target below).
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/DbmsStartup.h"
#include "dbms/DBRestructure.h"
#include "dbms/SQLConnection.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "live/LiveRoundTrip.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zView.h"
#include "support/HostileModel.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Names are compared in lower case, so a target that changes the case of names on the way makes no
// difference. Two names that differ only in case count as equal here.
QString scriptrt_Key(const QString& name)
{
    return name.toLower();
}

// Gives the lower-case name for a column ID, or "?" when the object is no entity or has no such
// column, so that a reference the import lost shows up in the line.
QString scriptrt_Column(TBRNNamedObject* entity, const QString& id)
{
    if (auto* e = dynamic_cast<TBRNEntity*>(entity))
        for (int i = 0; i < e->AttributeCount(); ++i)
            if (e->GetAttribute(i)->ID == id)
                return scriptrt_Key(e->GetAttribute(i)->GetName());
    return QStringLiteral("?");
}

// The dictionary as sorted lines: tables with columns (type, nullability,
// default, comment), keys, relationships, indexes, views and sequences.
// What a target's create script cannot carry.
struct TScriptRtLosses {
    bool Comments = false;  // the script holds no comments
    bool Indexes = false;   // the target has no indexes
    bool Rules = false;     // foreign keys without referential actions
};

// Most IDs must match exactly; only the msaccess family goes by prefix, so "msaccess2007" counts.
// "googlebigquery" sets all three flags, "snowflake" only Indexes, and "postgresql15" none, which
// means that everything in its lines must survive.
TScriptRtLosses scriptrt_Losses(const QString& dbid)
{
    TScriptRtLosses losses;
    losses.Comments = dbid == QLatin1String("sqlite") || dbid == QLatin1String("sql") ||
                      dbid.startsWith(QLatin1String("msaccess")) || dbid == QLatin1String("googlebigquery");
    losses.Indexes = dbid == QLatin1String("snowflake") || dbid == QLatin1String("googlebigquery");
    losses.Rules = dbid == QLatin1String("googlebigquery");
    return losses;
}

// Called for the model and for the imported dictionary with the same losses. What the target
// cannot hold is blanked or left out on both sides, so it cannot appear as a difference, while the
// rest of the line is still compared.
QStringList scriptrt_Lines(const TBRNDataDictionary& dd, const TScriptRtLosses& losses)
{
    QStringList lines;
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* o : list) {
        auto* e = static_cast<TBRNEntity*>(o);
        const QString t = scriptrt_Key(e->GetName());
        lines << QStringLiteral("table %1 comment=%2").arg(t, losses.Comments ? QString() : e->Comment.trimmed());
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            // All six texts go in with one arg call, which does not look for markers in what it
            // inserts, so a percent sign in a default or comment stays as it is. The type is put
            // in upper case, but default and comment must come back exactly.
            lines << QStringLiteral("column %1.%2 %3 %4 default=%5 comment=%6")
                         .arg(t, scriptrt_Key(a->GetName()), a->DataType->GetPhysicalText().toUpper(),
                              a->IsNotNull() ? QStringLiteral("not-null") : QStringLiteral("null"),
                              a->GetDefaultValue(),
                              losses.Comments ? QString() : a->Comment);
        }
        QStringList key;
        for (const QString& id : e->PrimaryKey->GetAttributeIDs())
            key << scriptrt_Column(e, id);
        lines << QStringLiteral("key %1 (%2)").arg(t, key.join(u','));
        for (int i = 0; i < e->Indexes.Count(); ++i) {
            TBRNIndex* index = e->GetIndex(i);
            // Indexes of another KeyKind are passed over on both sides, so an import may hold more
            // or fewer of them without failing the test.
            if (index->KeyKind != ikUserDefined || losses.Indexes)
                continue;
            QStringList columns;
            for (int c = 0; c < index->ColumnCount(); ++c) {
                // An index column without an attribute is an expression. Its text is written
                // unchanged, so unlike a column name it must match in case too.
                TBRNAttribute* a = index->GetColumn(c)->GetAttribute();
                columns << (a ? scriptrt_Key(a->GetName()) : index->GetColumn(c)->Expression);
            }
            lines << QStringLiteral("index %1.%2 (%3)").arg(t, scriptrt_Key(index->GetName()), columns.join(u','));
        }
    }
    list.clear();
    dd.GetRelationships(list);
    for (TBRNNamedObject* o : list) {
        auto* r = static_cast<TBRNRelationship*>(o);
        QStringList pairs;
        for (int i = 0; i < r->PairCount(); ++i) {
            pairs << scriptrt_Column(r->GetParentEntity(), r->GetPair(i)->KeyID) + QLatin1Char('=') +
                         scriptrt_Column(r->GetChildEntity(), r->GetPair(i)->ForeignKeyID);
        }
        // The foreign key's name is part of the line, so a constraint that comes back renamed is a
        // difference. Only the delete rule is compared, not the update rule; for a target without
        // referential actions both sides write 0.
        lines << QStringLiteral("relationship %1 %2->%3 (%4) delete=%5")
                     .arg(scriptrt_Key(r->ForeignKeyConstraint->GetName()), scriptrt_Key(r->GetParentEntity()->GetName()),
                          scriptrt_Key(r->GetChildEntity()->GetName()), pairs.join(u','))
                     .arg(losses.Rules ? 0 : r->DeleteRule);
    }
    list.clear();
    dd.GetViews(list);
    // Views, like the sequences below, are compared by name only: a changed query text would not
    // be noticed here.
    for (TBRNNamedObject* o : list)
        lines << QStringLiteral("view %1").arg(scriptrt_Key(o->GetName()));
    list.clear();
    dd.GetSequences(list);
    for (TBRNNamedObject* o : list)
        lines << QStringLiteral("sequence %1").arg(scriptrt_Key(o->GetName()));
    lines.sort();
    return lines;
}

} // namespace

class ScriptRoundTripTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        const QString folder = dir.path();
        const QString schema = testsupport::sourceDir() + QStringLiteral("/importmodel/importmodel-v1-3.sql");
        // The maker is called after SetUp has returned, so it holds its own copies of both paths.
        // Each call builds a new import model, with its folder inside this test's temporary
        // directory.
        SetImportModelMaker([folder, schema] { return std::make_unique<TBRNSQLiteImportModel>(folder, schema); });
    }
    // The maker set in SetUp is shared by the whole process and points into a folder that goes
    // away with this fixture, so the regular registration is put back for the tests that follow.
    void TearDown() override { RegisterSQLiteImportModel(); }

    // The lines that differ between the model and what its script gives back.
    QStringList RoundTrip(TBRNDataDictionary& model, QStringList* messages)
    {
        const QString dbid = QString::fromLatin1(GetParam());
        TSQLConnection connection;
        connection.SetDBID(dbid);
        model.SelectAll();
        const QString script = livefix::livefix_CreateScript(connection.Restructure.get(), &model);
        const QString file = dir.file(QStringLiteral("create.sql"));
        testsupport::writeBytes(file, script.toUtf8());
        // Set the variable to a folder to keep the scripts for reading. The file is named after
        // the target alone, so the shop and hostile tests write to the same name and the later one
        // stays.
        if (!qEnvironmentVariableIsEmpty("TARVIK_KEEP_SCRIPTS"))
            testsupport::writeBytes(qEnvironmentVariable("TARVIK_KEEP_SCRIPTS") + QLatin1Char('/') + dbid + QStringLiteral(".sql"), script.toUtf8());
        TBRNDataDictionary back;
        back.SetDBID(dbid);
        // A second connection does the import, so nothing held by the one that wrote the script
        // can help it. The file and the database ID are all that passes between them.
        TSQLConnection importer;
        importer.SetDBID(dbid);
        // A failed import does not end the function: the messages and differences are still
        // collected, and the caller prints them with the failure.
        EXPECT_TRUE(importer.ReverseEngineer(&back, file));
        *messages = importer.Messages;
        const QStringList before = scriptrt_Lines(model, scriptrt_Losses(dbid));
        const QStringList after = scriptrt_Lines(back, scriptrt_Losses(dbid));
        // "- " marks a line the script lost and "+ " one the import added. A column that only
        // changed its type gives one of each.
        QStringList differences;
        for (const QString& line : before)
            if (!after.contains(line))
                differences << QStringLiteral("- ") + line;
        for (const QString& line : after)
            if (!before.contains(line))
                differences << QStringLiteral("+ ") + line;
        return differences;
    }

    testsupport::TempDir dir;
};

TEST_P(ScriptRoundTripTest, ShopModel)
{
    TBRNDataDictionary model;
    model.SetDBID(QString::fromLatin1(GetParam()));
    livefix::livefix_Build(model);
    QStringList messages;
    const QStringList differences = RoundTrip(model, &messages);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString() << "\n--- log:\n"
                                       << messages.join(u'\n').toStdString();
}

TEST_P(ScriptRoundTripTest, HostileModel)
{
    TBRNDataDictionary model;
    model.SetDBID(QString::fromLatin1(GetParam()));
    // Read after SetDBID, as the answer depends on the target. MySQL treats INTEGER as another
    // word for INT, and the lines compare type names as text, so the model has to start with the
    // name that comes back.
    const bool mysql = livefix::livefix_IsMySQL(model.DatabaseSettings->ID);
    hostile::hostile_Model parts = hostile::hostile_Build(model, mysql ? QStringLiteral("INT") : QStringLiteral("INTEGER"),
                                                          QStringLiteral("VARCHAR"), QStringLiteral("200"));
    QStringList messages;
    const QStringList differences = RoundTrip(model, &messages);
    EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString() << "\n--- log:\n"
                                       << messages.join(u'\n').toStdString();
}

// Both tests run for each of the nine targets, 18 cases in all. A target added here that cannot
// hold comments, indexes or referential actions also needs its ID in scriptrt_Losses, or those
// lines are reported as differences.
INSTANTIATE_TEST_SUITE_P(Targets, ScriptRoundTripTest,
                         ::testing::Values("postgresql15", "mysql8", "sqlite", "oracle12", "firebird3", "sql",
                                           "snowflake", "googlebigquery", "msaccess2007"));
