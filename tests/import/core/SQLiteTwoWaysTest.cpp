// The same SQLite databases read two ways: through the SQLite driver, and by
// TBRNSQLParser from the CREATE TABLE texts SQLite stores in sqlite_master.
// Both must give the same tables, columns, keys, constraints and
// relationships.
#include "import/core/BRNSQLParser.h"

#include "dbms/DBQuery.h"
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
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Turns a column ID into its name, since keys and relationship pairs hold IDs and two dictionaries
// are compared by text. The cast gives null for a null pointer or an object that is no entity, and
// then, as for an ID no column has, the answer is "?". A broken reference so shows in the line
// instead of stopping the test.
QString twoways_Column(TBRNNamedObject* entity, const QString& id)
{
    if (auto* e = dynamic_cast<TBRNEntity*>(entity))
        for (int i = 0; i < e->AttributeCount(); ++i)
            if (e->GetAttribute(i)->ID == id)
                return e->GetAttribute(i)->Name;
    return QStringLiteral("?");
}

// Keeps the order of the IDs, so PRIMARY KEY (a, b) gives "a,b" and a reader that swapped the
// columns would give "b,a" and be reported.
QString twoways_Columns(TBRNEntity* entity, const TBRNAttributeIDs& ids)
{
    QStringList names;
    for (const QString& id : ids)
        names << twoways_Column(entity, id);
    return names.join(u',');
}

// A default without one pair of parentheses around it all: the driver keeps
// SQLite's "(1 + 2)", the parser drops the pair.
QString twoways_Default(const QString& text)
{
    // The driver's rule runs first and the outer pair goes after it. "(datetime('now',
    // 'localtime'))" becomes "datetime('now', 'localtime')"; the same text without the pair starts
    // with "d" and passes unchanged, so both forms end up equal.
    const QString value = TSQLiteConnection::DefaultValue(text);
    if (value.startsWith(u'(') && value.endsWith(u')'))
        return value.mid(1, value.size() - 2);
    return value;
}

// What both readers know of a table, one line per fact. The driver keeps a
// literal default without its quotes; the parser's default passes through the
// driver's own rule so both are compared alike.
QStringList twoways_Lines(const TBRNDataDictionary& dd)
{
    QStringList lines;
    QList<TBRNNamedObject*> list;
    dd.GetEntities(list);
    for (TBRNNamedObject* o : list) {
        auto* e = static_cast<TBRNEntity*>(o);
        const QString t = e->Name;
        lines << QStringLiteral("table %1 options [%2]").arg(t, e->TableOptions);
        // The lines hold no column position, and they are sorted at the end, so a different column
        // order within a table is not seen as a difference.
        for (int i = 0; i < e->AttributeCount(); ++i) {
            TBRNAttribute* a = e->GetAttribute(i);
            const TBRNDataType* type = a->DataType.get();
            // Each arg call fills the lowest markers still open, so the calls must follow the
            // order of the numbers. The default and the check go in with the last call: nothing is
            // filled in after it, so a percent sign with digits in those texts is not taken for a
            // marker. CheckConIfMade may give null, and the constraint name is then left empty.
            lines << QStringLiteral("column %1.%2 %3(%4,%5) auto=%6 notnull=%7 key=%8 default=[%9] check=[%10:%11] "
                                    "collate=[%12]")
                         .arg(t, a->Name, type->ListName, type->Length)
                         .arg(type->Precision)
                         .arg(type->AutoNumber)
                         .arg(a->IsNotNull())
                         .arg(a->IsPrimaryKey())
                         .arg(twoways_Default(a->GetDefaultValue()), a->GetCheckExpression(),
                              a->CheckConIfMade() ? a->CheckConIfMade()->NameTemplate : QString(), a->Collation);
        }
        // Written for each table, whatever its key holds, so the code needs a PrimaryKey object on
        // each entity. The name is compared as well as the columns: pk_pair over a and b must come
        // back under that name.
        lines << QStringLiteral("key %1 [%2] (%3)")
                     .arg(t, e->PrimaryKey->NameTemplate, twoways_Columns(e, e->PrimaryKey->GetAttributeIDs()));
        for (int i = 0; i < e->TableConstraints.Count(); ++i) {
            TBRNConstraint* c = e->GetTableConstraint(i);
            lines << QStringLiteral("constraint %1 %2 [%3] (%4) [%5]")
                         .arg(t)
                         .arg(c->ConstraintType)
                         .arg(c->NameTemplate, twoways_Columns(e, c->GetAttributeIDs()), c->Value);
        }
    }
    list.clear();
    dd.GetRelationships(list);
    for (TBRNNamedObject* o : list) {
        auto* r = static_cast<TBRNRelationship*>(o);
        QStringList pairs;
        // Parent column first, then child column, in the order of the pairs. The foreign key
        // fk_pair from child to pair gives "(a=a,b=b)". Each ID is looked up in its own end of the
        // relationship, as the two tables have separate columns.
        for (int i = 0; i < r->PairCount(); ++i)
            pairs << twoways_Column(r->GetParentEntity(), r->GetPair(i)->KeyID) + QLatin1Char('=') +
                         twoways_Column(r->GetChildEntity(), r->GetPair(i)->ForeignKeyID);
        lines << QStringLiteral("relationship %1->%2 (%3) update=%4 delete=%5")
                     .arg(r->GetParentEntity()->Name, r->GetChildEntity()->Name, pairs.join(u','))
                     .arg(r->UpdateRule)
                     .arg(r->DeleteRule);
    }
    // Sorting takes away the order in which a reader met its tables and constraints, and gives the
    // difference list in Compare a fixed order.
    lines.sort();
    return lines;
}

} // namespace

// Fixture with a fresh SQLite database for each test. Run fills it, then Compare reads it both
// ways over the same open connection and reports the lines that only one side has.
class SQLiteTwoWaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        InitializeDbms();
        file = dir.file(QStringLiteral("two.db"));
        // SQLite takes a file of zero bytes as an empty database, so the connection opens an
        // existing file with no tables in it.
        testsupport::writeBytes(file, QByteArray());
        connection.SetDBID(QStringLiteral("sqlite"));
        connection.ConnectionParameters.SetValue(QStringLiteral("databasefile"), file);
        connection.Connect();
    }
    void TearDown() override { connection.Disconnect(); }

    // Splits the script with the connection's own statement parser and runs the parts in one
    // transaction. Comments are not removed first, so those inside a CREATE TABLE reach
    // sqlite_master with the text, and TBRNSQLParser has to get past them in Compare.
    void Run(const QString& script)
    {
        std::unique_ptr<TDBScript> s = connection.CreateScript();
        s->Script = script.split(QLatin1Char('\n'));
        s->ParseStatements();
        connection.ExecuteSQL(QStringLiteral("BEGIN"));
        for (const auto& statement : s->Statements)
            connection.ExecuteSQL(statement->SQL);
        connection.ExecuteSQL(QStringLiteral("COMMIT"));
    }

    // Both readings of the database, as lines; the parser's messages.
    void Compare(int tables, int relationships, const QStringList& expected = {})
    {
        TBRNDataDictionary byDriver;
        livefix::livefix_ReadBack(connection, byDriver, QStringLiteral("sqlite"));

        TBRNDataDictionary byParser;
        byParser.SetDBID(QStringLiteral("sqlite"));
        TBRNSQLParser parser;
        parser.DataDictionary = &byParser;
        // In LIKE an underscore stands for any one character, so it is escaped to match only names
        // that really start with "sqlite_". This leaves out SQLite's own tables, such as
        // sqlite_sequence, which it creates once a table uses AUTOINCREMENT.
        connection.OpenSQL(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
            " ORDER BY rowid"));
        // The texts are copied out and the query is closed before parsing starts, so no result set
        // stays open on the shared connection.
        QStringList texts;
        for (TDBQuery* q = connection.DefaultQuery.get(); !q->Eof(); q->Next())
            texts << TDBQuery::FieldText(q->Fields().at(0));
        connection.DefaultQuery->Close();
        for (const QString& text : std::as_const(texts))
            EXPECT_TRUE(parser.ParseCreateTableText(text)) << text.toStdString();
        // Must follow the loop over all texts: SQLite lets a foreign key name a table that is
        // created later, so its parent may not be in the dictionary when the child is parsed.
        parser.ResolvePendingRelationships();
        EXPECT_TRUE(parser.Messages.filter(QStringLiteral("Error")).isEmpty())
            << parser.Messages.join(u'\n').toStdString();

        const QStringList a = twoways_Lines(byDriver);
        const QStringList b = twoways_Lines(byParser);
        // The counts guard against an empty result: two readers that both found nothing would give
        // no differences. Counting the driver's lines is enough, as the comparison below ties the
        // parser's lines to them.
        EXPECT_EQ(a.filter(QRegularExpression(QStringLiteral("^table "))).size(), tables);
        EXPECT_EQ(a.filter(QRegularExpression(QStringLiteral("^relationship "))).size(), relationships);
        // The driver's extra lines come first, then the parser's, each group sorted. An expected
        // list must have the same order, since EXPECT_EQ compares the lists item by item.
        QStringList differences;
        for (const QString& line : a)
            if (!b.contains(line))
                differences << QStringLiteral("driver only: ") + line;
        for (const QString& line : b)
            if (!a.contains(line))
                differences << QStringLiteral("parser only: ") + line;
        EXPECT_EQ(differences, expected) << differences.join(u'\n').toStdString();
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its database file.
    testsupport::TempDir dir;
    QString file;
    TSQLiteConnection connection;
};

TEST_F(SQLiteTwoWaysTest, DriverCorpus)
{
    // The semicolon and the "--" inside a quoted default must neither end the statement nor start
    // a comment. The six tables have two foreign keys between them, child to pair and Odd2 to
    // item, which gives the 6 and 2 passed to Compare.
    Run(QStringLiteral(R"SQL(
CREATE TABLE "Odd ""Name""" (
  "select" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  [group] TEXT NOT NULL DEFAULT 'it''s (y); -- no comment',
  note VARCHAR(20) DEFAULT 'x' CHECK (note <> ''''),
  amount INTEGER DEFAULT (1 + 2)
);
CREATE TABLE pair (a INTEGER NOT NULL, b TEXT NOT NULL, c DECIMAL(10,2) DEFAULT 1.5,
  CONSTRAINT pk_pair PRIMARY KEY (a, b)) WITHOUT ROWID;
CREATE TABLE child (id INTEGER NOT NULL, a INTEGER, b TEXT,
  CONSTRAINT pk_child PRIMARY KEY (id),
  CONSTRAINT ck_child CHECK (a > 0 OR b IS NULL),
  CONSTRAINT fk_pair FOREIGN KEY (a, b) REFERENCES pair (a, b) ON DELETE CASCADE);
CREATE TABLE item (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, name VARCHAR(20) NOT NULL);
CREATE TABLE t (a TEXT DEFAULT '{x} }{ %tablename% {', b TEXT DEFAULT '}');
CREATE TABLE "Odd2" (
  id INTEGER PRIMARY KEY NOT NULL,
  "na""me" VARCHAR(100) NOT NULL COLLATE NOCASE, -- a comment, with (parentheses
  price DECIMAL (10, 2) DEFAULT -1.5 CONSTRAINT ck_price CHECK (price >= 0 AND (price < 1e+3)),
  note TEXT DEFAULT 'it''s {x}, (y)' /* comment */ UNIQUE,
  created TIMESTAMP DEFAULT (datetime('now', 'localtime')),
  `order` UNSIGNED BIG INT REFERENCES item (id) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
  untyped
);
)SQL"));
    // A type the target does not know: the driver's load puts the target's
    // default type in its place, the parser keeps the first word.
    Compare(6, 2,
            {QStringLiteral("driver only: column Odd2.order TEXT(0,0) auto=0 notnull=0 key=0 default=[] check=[:] "
                            "collate=[]"),
             QStringLiteral("parser only: column Odd2.order UNSIGNED(0,0) auto=0 notnull=0 key=0 default=[] check=[:] "
                            "collate=[]")});
}

TEST_F(SQLiteTwoWaysTest, ChinookScript)
{
    const QString script = testsupport::chinookCorpus() + QStringLiteral("Chinook_Sqlite.sql");
    // The corpus is optional, so a machine without it skips the test instead of failing.
    if (!QFile::exists(script))
        GTEST_SKIP() << "the Chinook corpus is not on this machine";
    // Does the work of Run with two more steps: the bytes are decoded to text, and the comments
    // are removed before the statements are split.
    std::unique_ptr<TDBScript> s = connection.CreateScript();
    s->Script = DecodeTextBytes(testsupport::readBytes(script)).split(QLatin1Char('\n'));
    s->RemoveComments();
    s->ParseStatements();
    // Without an open transaction SQLite commits each statement by itself, which is slow for a
    // script with many of them.
    connection.ExecuteSQL(QStringLiteral("BEGIN"));
    for (const auto& statement : s->Statements)
        connection.ExecuteSQL(statement->SQL);
    connection.ExecuteSQL(QStringLiteral("COMMIT"));
    // No expected differences are passed, so both readings must agree on each line. Rows and
    // indexes play no part, as twoways_Lines writes nothing about them.
    Compare(11, 11);
}
