// The create, drop and alter scripts of every shipped target for a model of
// hostile names and texts: read back with the target's own lexical rules
// (delimiters, string quotes, comments), every delimited name is a name of
// the model, every statement that creates or drops a table names a table of
// the model, and nothing else is created.
#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "foundation/FileUtils.h"
#include "support/HostileLex.h"
#include "support/HostileModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class hostile_Connection : public TDBConnection {
public:
    explicit hostile_Connection(const QString& dbid)
    {
        SetDBID(dbid);
        Restructure = std::make_unique<TDBRestructure>(this);
    }
    ~hostile_Connection() override { Restructure.reset(); }
};

QStringList hostile_TargetIDs()
{
    QStringList ids;
    const QDir dir(testsupport::sourceDir() + QStringLiteral("/definitions"));
    for (const QString& file : dir.entryList({QStringLiteral("*.def")}, QDir::Files, QDir::Name)) {
        const QString id = file.chopped(4);
        if (QFile::exists(dir.filePath(id + QStringLiteral(".typ"))))
            ids.append(id);
    }
    return ids;
}

class HostileScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
    }
    void TearDown() override { SetAppFolder(QString()); }

    // Every delimited name of the script is a name of the model; the tables
    // created (or dropped) are exactly the model's.
    static void expectExact(const QString& script, const TBRNDataDictionary& dd, const QSet<QString>& known,
                            const QString& verb, const QSet<QString>& tables, const std::string& what)
    {
        const hostile::hostile_Lexed lexed = hostile::hostile_Lex(script, *dd.DatabaseSettings);
        ASSERT_TRUE(lexed.Error.isEmpty()) << what << ": " << lexed.Error.toStdString() << "\n" << script.toStdString();
        for (const QString& name : lexed.Names)
            EXPECT_TRUE(known.contains(name)) << what << ": unknown name [" << name.toStdString() << "]\n"
                                              << script.toStdString();
        EXPECT_FALSE(lexed.Words.contains(hostile::hostile_Marker())) << what << ": text became code\n"
                                                                      << script.toStdString();
        // The injecting domain name stays a name wherever it is written.
        EXPECT_FALSE(lexed.Words.contains(QStringLiteral("PWNED_DOMAIN"))) << what << ": a name became code\n"
                                                                          << script.toStdString();
        QSet<QString> seen;
        for (const QString& target : hostile::hostile_Targets(lexed.Words, verb, QStringLiteral("TABLE"))) {
            EXPECT_TRUE(target.startsWith(u'<') && tables.contains(target.mid(1, target.size() - 2)))
                << what << ": " << verb.toStdString() << " TABLE " << target.toStdString();
            seen.insert(target.mid(1, target.size() - 2));
        }
        EXPECT_EQ(seen, tables) << what << "\n" << script.toStdString();
    }

    // The sequences, domains, procedures and triggers the script creates (or
    // drops) are exactly the model's, each by its whole name.
    static void expectObjects(const QString& script, const TBRNDataDictionary& dd,
                              const QString& verb, const QMap<QString, QSet<QString>>& objects, const std::string& what)
    {
        const hostile::hostile_Lexed lexed = hostile::hostile_Lex(script, *dd.DatabaseSettings);
        ASSERT_TRUE(lexed.Error.isEmpty()) << what << ": " << lexed.Error.toStdString();
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            QSet<QString> seen;
            for (const QString& target : hostile::hostile_Targets(lexed.Words, verb, it.key())) {
                EXPECT_TRUE(target.startsWith(u'<')) << what << ": " << verb.toStdString() << ' '
                                                     << it.key().toStdString() << ' ' << target.toStdString();
                seen.insert(target.mid(1, target.size() - 2));
            }
            EXPECT_EQ(seen, it.value()) << what << ' ' << it.key().toStdString() << "\n" << script.toStdString();
        }
    }
};

TEST_F(HostileScripts, EveryShippedTargetWritesExactlyTheModelsNames)
{
    const QStringList ids = hostile_TargetIDs();
    ASSERT_GE(ids.size(), 5);
    int checked = 0;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        TBRNDataDictionary dd;
        dd.SetDBID(id);
        // A target without statements (the database-independent one) writes
        // no script to read.
        if (dd.DatabaseSettings->SQLCreateTable.isEmpty())
            continue;
        ++checked;
        hostile_Connection connection(id);
        TDBRestructure* rs = connection.Restructure.get();
        hostile::hostile_Model model =
            hostile::hostile_Build(dd, QStringLiteral("INTEGER"), QStringLiteral("VARCHAR"), QStringLiteral("200"));
        ASSERT_GE(model.Tables.size(), 8) << "left out: " << model.LeftOut.join(u' ').toStdString();
        hostile::hostile_AddObjects(dd, model, QStringLiteral("INTEGER"));
        const hostile::hostile_Shapes shapes = hostile::hostile_AddShapes(dd, model, QStringLiteral("INTEGER"));
        // The other objects the script creates and drops, by kind.
        QMap<QString, QSet<QString>> objects;
        // Targets without sequences number rows with generators.
        // A target whose domains are user types creates them as types.
        const QString domainWord =
            dd.DatabaseSettings->SQLCreateDomain.trimmed().startsWith(QStringLiteral("CREATE TYPE"), Qt::CaseInsensitive)
                ? QStringLiteral("TYPE")
                : QStringLiteral("DOMAIN");
        if (model.Sequence)
            objects[dd.DatabaseSettings->SQLCreateSequence.contains(QLatin1String("CREATE GENERATOR"))
                        ? QStringLiteral("GENERATOR")
                        : QStringLiteral("SEQUENCE")]
                .insert(model.Sequence->GetName());
        if (model.Domain)
            objects[domainWord].insert(model.Domain->GetName());
        for (const TBRNDomain* domain : {shapes.QuotedDomain, shapes.Injecting})
            if (domain)
                objects[domainWord].insert(domain->GetName());
        if (shapes.UserType)
            objects[QStringLiteral("TYPE")].insert(shapes.UserType->GetName());
        if (model.Procedure)
            objects[QStringLiteral("PROCEDURE")].insert(model.Procedure->GetName());
        if (model.Trigger)
            objects[QStringLiteral("TRIGGER")].insert(model.Trigger->GetName());

        QSet<QString> known;
        QSet<QString> tables;
        for (TBRNEntity* table : model.Tables) {
            hostile::hostile_TableNames(table, known);
            tables.insert(table->GetName());
        }
        if (model.View)
            known.insert(model.View->GetName());
        for (const QSet<QString>& names : objects)
            known.unite(names);
        // The table in the quoted schema: its schema, its name, its column
        // and key; the domain's named check.
        if (shapes.SchemaTable) {
            known.insert(shapes.SchemaTable->SchemaName);
            known.insert(shapes.SchemaTable->GetName());
            tables.insert(shapes.SchemaTable->GetName());
            known.insert(shapes.SchemaTable->GetAttribute(0)->GetName());
            known.insert(shapes.SchemaTable->PrimaryKey->GetName());
        }
        if (shapes.QuotedDomain)
            known.insert(shapes.QuotedDomain->CheckConstraint->GetName());

        rs->Script.clear();
        EXPECT_TRUE(rs->GenerateCreateScript(&dd, true)) << rs->Messages.join(u'\n').toStdString();
        expectExact(rs->Script.join(QStringLiteral("\r\n")), dd, known, QStringLiteral("CREATE"), tables,
                    id.toStdString() + " create");
        expectObjects(rs->Script.join(QStringLiteral("\r\n")), dd, QStringLiteral("CREATE"), objects,
                      id.toStdString() + " create");

        rs->Script.clear();
        EXPECT_TRUE(rs->GenerateDropScript(&dd)) << rs->Messages.join(u'\n').toStdString();
        expectExact(rs->Script.join(QStringLiteral("\r\n")), dd, known, QStringLiteral("DROP"), tables,
                    id.toStdString() + " drop");
        expectObjects(rs->Script.join(QStringLiteral("\r\n")), dd, QStringLiteral("DROP"), objects,
                      id.toStdString() + " drop");

        // An alter run: new comments and defaults, a new column of a hostile
        // name; no table is created or dropped unless the target rebuilds it.
        TBRNDataDictionary database;
        database.CopyFrom(dd);
        hostile::hostile_ChangeForAlter(model, known);
        TBRNEntity* first = model.Tables.first();
        rs->Script.clear();
        EXPECT_TRUE(rs->GenerateAlterScript(&dd, &database, nullptr, true)) << rs->Messages.join(u'\n').toStdString();
        const QString alter = rs->Script.join(QStringLiteral("\r\n"));
        const hostile::hostile_Lexed lexed = hostile::hostile_Lex(alter, *dd.DatabaseSettings);
        ASSERT_TRUE(lexed.Error.isEmpty()) << lexed.Error.toStdString() << "\n" << alter.toStdString();
        for (const QString& name : lexed.Names) {
            // A target that rebuilds a table works through a temporary copy
            // whose name it makes from the table's.
            const bool temporary = std::any_of(tables.cbegin(), tables.cend(),
                                               [&](const QString& table) { return name.contains(table); });
            EXPECT_TRUE(known.contains(name) || temporary) << "alter: unknown name [" << name.toStdString() << "]\n"
                                                           << alter.toStdString();
        }
        EXPECT_FALSE(lexed.Words.contains(hostile::hostile_Marker())) << "alter: text became code\n"
                                                                      << alter.toStdString();
        for (const QString& verb : {QStringLiteral("CREATE"), QStringLiteral("DROP")})
            for (const QString& target : hostile::hostile_Targets(lexed.Words, verb, QStringLiteral("TABLE")))
                EXPECT_TRUE(target.startsWith(u'<') && target.contains(first->GetName()))
                    << "alter " << verb.toStdString() << " TABLE " << target.toStdString() << "\n"
                    << alter.toStdString();
    }
    EXPECT_GE(checked, 5);
}

} // namespace
