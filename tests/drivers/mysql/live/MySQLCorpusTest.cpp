// Real MariaDB schemas through the driver, one behaviour per case.
//
// Round trip: the schema is created in database A with the mariadb client,
// read back through the driver, and the model's create script is run through
// the driver on an empty database B; "mariadb-dump --no-data" of A and B must
// be equal.
//
// Migration: the current schema (with rows) is created in C and the desired
// one in D; both are read back, the objects of the desired model take the IDs
// of their namesakes in the current one (as a comparison pairs them; a column
// named in the case's renames takes the ID of its old name), and the alter run
// from the current to the desired model is made on C. C must then dump as D
// does and keep the rows of every table that stays.
//
// Script: the model's create script, as the program saves it, is run by the
// mariadb client on an empty database, which must then dump as A does.
#include "drivers/mysql/MySQLConnection.h"
#include "dbms/DBRestructure.h"
#include "foundation/FileUtils.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "support/ClientProgram.h"
#include "support/TestSupport.h"

#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

// One row of the table below. A null Desired selects the round trip and anything else the
// migration, so Rows and Renames matter only when Desired is set, and ThroughTheClient and LeftOut
// only when it is not. The rows are filled by position; members left off the end keep the defaults
// given here, and those skipped in the middle need an explicit nullptr or false.
struct mycorpus_Case {
    // Becomes the suffix of the test's name, so it must be unique in the table and consist of
    // letters and digits.
    const char* Name;
    // The schema that is read back (round trip) or altered (migration).
    const char* Current;
    // The schema the alter run must reach; nullptr for a round trip.
    const char* Desired = nullptr;
    // Rows put into the current database before the alter run.
    const char* Rows = nullptr;
    // Columns renamed by the alter run: "table.old:new", separated by ";".
    const char* Renames = nullptr;
    // Set while a case waits for a change elsewhere.
    const char* Waits = nullptr;
    // A round trip whose create script is also run by the mariadb client.
    bool ThroughTheClient = false;
    // What the model has no place for: the schema must read back without
    // error, and its create script must run and read back to the same
    // script, but the database made differs from the original in it.
    const char* LeftOut = nullptr;
};

namespace {

// clang-format off
const mycorpus_Case mycorpus_Cases[] = {
    // --- Read back and create again -------------------------------------------------
    {"PlainKeysAndForeignKeys",
     "CREATE TABLE customer (id int NOT NULL, name varchar(40) NOT NULL, PRIMARY KEY (id));"
     "CREATE TABLE orders (id int NOT NULL AUTO_INCREMENT, customer_id int, total decimal(10,2) DEFAULT 0,"
     " PRIMARY KEY (id), KEY ix_customer (customer_id),"
     " CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customer (id) ON DELETE CASCADE);"},
    {"BooleanColumnKeepsItsWidth",
     "CREATE TABLE t (id int NOT NULL, flag tinyint(1) NOT NULL DEFAULT 0, small tinyint, PRIMARY KEY (id));"},
    {"TableCharacterSetAndCollation",
     "CREATE TABLE t (id int NOT NULL, name varchar(20), PRIMARY KEY (id))"
     " DEFAULT CHARSET=latin1 COLLATE=latin1_general_ci;"},
    {"ColumnCheckStaysAColumnCheck",
     "CREATE TABLE t (id int NOT NULL, qty int CHECK (qty > 0), PRIMARY KEY (id),"
     " CONSTRAINT ck_t CHECK (id < 1000));"},
    {"OnUpdateCurrentTimestamp",
     "CREATE TABLE t (id int NOT NULL, changed timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),"
     " seen datetime DEFAULT NULL ON UPDATE current_timestamp(), PRIMARY KEY (id));"},
    {"DefaultExpressions",
     "CREATE TABLE t (id int NOT NULL, tags varchar(200) DEFAULT json_array(), d date DEFAULT curdate(),"
     " n int DEFAULT (1 + 2), PRIMARY KEY (id));"},
    {"IndexPrefixLength",
     "CREATE TABLE t (id int NOT NULL, name varchar(100), note text, PRIMARY KEY (id),"
     " KEY ix_name (name(10)), KEY ix_note (note(20), id), UNIQUE KEY uq_name (name(30)),"
     " FULLTEXT KEY ft_note (note));"},
    {"CompositePrimaryKeyInKeyOrder",
     "CREATE TABLE t (a int NOT NULL, b int NOT NULL, c int, PRIMARY KEY (b, a));", nullptr, nullptr, nullptr, nullptr,
     false, "the model keeps a primary key in the order of the table's columns"},
    {"TriggerAndProcedureBodiesThroughTheClient",
     "CREATE TABLE t (id int NOT NULL, qty int, PRIMARY KEY (id));\n"
     "DELIMITER //\n"
     "CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW BEGIN\n"
     "  IF NEW.qty IS NULL THEN SET NEW.qty = 0; END IF;\n"
     "  SET NEW.qty = NEW.qty + 1;\n"
     "END//\n"
     "CREATE PROCEDURE add_t(IN i int) BEGIN\n"
     "  INSERT INTO t (id) VALUES (i);\n"
     "  SELECT COUNT(*) FROM t;\n"
     "END//\n"
     "DELIMITER ;\n",
     nullptr, nullptr, nullptr, nullptr, true},

    // --- Alter from the current to the desired schema ---------------------------------
    {"AlterAddsAColumnAfterARenamedOne",
     "CREATE TABLE t (id int NOT NULL, a_old int, c int, PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL, a int, b int, c int, PRIMARY KEY (id));",
     "INSERT INTO t VALUES (1, 2, 3);",
     "t.a_old:a"},
    {"AlterAddsOnUpdateCurrentTimestamp",
     "CREATE TABLE t (id int NOT NULL, changed timestamp NOT NULL DEFAULT current_timestamp(), PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL,"
     " changed timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), PRIMARY KEY (id));",
     "INSERT INTO t (id) VALUES (1);"},
    {"AlterAddsDefaultExpressions",
     "CREATE TABLE t (id int NOT NULL, tags varchar(200), PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL, tags varchar(200) DEFAULT json_array(), n int DEFAULT (1 + 2), PRIMARY KEY (id));",
     "INSERT INTO t (id) VALUES (1);"},
    {"AlterWidensTheKeyOfAnAutoIncrement",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id, code));",
     "INSERT INTO t (code) VALUES (1), (2);"},
    {"AlterWidensAnAutoIncrementAndItsKey",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id));",
     "CREATE TABLE t (id bigint NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id, code), KEY ix_code (code));",
     "INSERT INTO t (code) VALUES (1), (2);"},
    {"AlterMovesTheAutoIncrementKey",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id), UNIQUE KEY uq_code (code));",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id, code), UNIQUE KEY uq_code (code));",
     "INSERT INTO t (code) VALUES (1), (2);"},
    {"AlterAddsChangesAndDropsColumnChecks",
     "CREATE TABLE t (id int NOT NULL, a int, b int CHECK (b > 0), c int CHECK (c < 10), PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL, a int CHECK (a >= 0), b int CHECK (b > 1), c int, d int CHECK (d <> 5),"
     " PRIMARY KEY (id));",
     "INSERT INTO t VALUES (1, 2, 3, 4);"},
    {"AlterKeepsAColumnCheckWhileTheColumnChanges",
     "CREATE TABLE t (id int NOT NULL, qty int CHECK (qty > 0), note varchar(10), PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL, note varchar(20), qty bigint NOT NULL DEFAULT 1 COMMENT 'amount' CHECK (qty > 0),"
     " PRIMARY KEY (id));",
     "INSERT INTO t VALUES (1, 2, 'x');"},
    {"AlterMovesThePrimaryKeyOffAnAutoIncrement",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (id));",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, code int NOT NULL, PRIMARY KEY (code), UNIQUE KEY uq_id (id));",
     "INSERT INTO t (code) VALUES (1), (2);"},
    {"AlterPutsAColumnBeforeAnAutoIncrementInItsKey",
     "CREATE TABLE t (code int NOT NULL, id int NOT NULL AUTO_INCREMENT, PRIMARY KEY (id));",
     "CREATE TABLE t (code int NOT NULL, id int NOT NULL AUTO_INCREMENT, PRIMARY KEY (code, id), KEY ix_id (id));",
     "INSERT INTO t (code) VALUES (1), (2);"},
    {"AlterChangesTheColumnsOfAnIndexAlone",
     "CREATE TABLE t (id int NOT NULL, a int, b int, PRIMARY KEY (id), KEY ix_ab (a, b));",
     "CREATE TABLE t (id int NOT NULL, a int, b int, PRIMARY KEY (id), KEY ix_ab (b, a));",
     "INSERT INTO t VALUES (1, 2, 3);"},
    {"AlterReordersAReferencedCompositeKey",
     "CREATE TABLE p (a int NOT NULL, b int NOT NULL, PRIMARY KEY (a, b));"
     "CREATE TABLE c (id int NOT NULL, x int, y int, PRIMARY KEY (id),"
     " CONSTRAINT fk_c_p FOREIGN KEY (x, y) REFERENCES p (a, b));",
     "CREATE TABLE p (b int NOT NULL, a int NOT NULL, PRIMARY KEY (b, a));"
     "CREATE TABLE c (id int NOT NULL, x int, y int, PRIMARY KEY (id),"
     " CONSTRAINT fk_c_p FOREIGN KEY (y, x) REFERENCES p (b, a));",
     "INSERT INTO p VALUES (1, 2); INSERT INTO c VALUES (1, 1, 2);"},
};
// clang-format on

QProcessEnvironment mycorpus_Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client tools read the password from MYSQL_PWD, which keeps it off the command line,
    // where other users could see it in the process list.
    environment.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
    return environment;
}

// Runs a MariaDB client tool; false with the tool's errors in `output`.
bool mycorpus_Run(const char* tool, const QStringList& arguments, const QString& input, QString& output)
{
    // The tools accept --no-defaults only as the first argument, so this list has to precede the
    // caller's arguments. It keeps option files on the machine from changing the connection or the
    // dump format.
    const QStringList connection = {QStringLiteral("--no-defaults"), QStringLiteral("-h"),
                                    qEnvironmentVariable("TARVIK_MYSQL_HOST"), QStringLiteral("-P"),
                                    qEnvironmentVariable("TARVIK_MYSQL_PORT"), QStringLiteral("-u"),
                                    qEnvironmentVariable("TARVIK_MYSQL_USER")};
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    // A missing tool is reported like a failed run, with the reason in `output`, so callers need
    // only one check.
    if (program.isEmpty()) {
        output = QString::fromLatin1(tool) + QStringLiteral(" did not start");
        return false;
    }
    return testsupport::RunClientProgram(program, connection + arguments, mycorpus_Environment(), input, output);
}

// The schema dump without comments, settings and the tables' counters.
QString mycorpus_Dump(const QString& database)
{
    QString text;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failure the text is still processed, and the test is already marked as failed.
    EXPECT_TRUE(mycorpus_Run("mariadb-dump",
                             {QStringLiteral("--no-data"), QStringLiteral("--skip-comments"), QStringLiteral("--compact"),
                              QStringLiteral("--routines"), QStringLiteral("--triggers"), database},
                             QString(), text))
        << text.toStdString();
    // The counter depends on rows, not on the schema: after two inserted rows the altered table
    // would dump with AUTO_INCREMENT=3, while the desired one, which has no rows, shows no
    // counter.
    static const QRegularExpression counter(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    static const QRegularExpression definer(QStringLiteral(" DEFINER=`[^`]*`@`[^`]*`"));
    text.remove(counter);
    text.remove(definer);
    QStringList kept;
    // Trimming serves only to recognise blank lines and session settings. The lines that stay are
    // kept with their indentation, so a strict comparison of two dumps also sees differences in
    // layout and order.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("/*!40101 SET"))
            || trimmed.startsWith(QLatin1String("/*!50003 SET")) || trimmed.startsWith(QLatin1String("/*!40103 SET")))
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// The objects of the desired model take the IDs of their namesakes in the
// current model, so that the alter run pairs them.
void mycorpus_MatchIDs(TBRNDataDictionary& desired, const TBRNDataDictionary& current, const QString& renames)
{
    // Maps an ID in the desired model to the ID it is to take from the current one. Nothing is
    // changed while the map is filled; the replacement happens at the end, on the saved text.
    QHash<QString, QString> ids;
    // Null objects, empty IDs and IDs that are equal already are passed over, so the calls below
    // may hand in constraints that exist on one side only.
    const auto pair = [&ids](const TBRNNamedObject* mine, const TBRNNamedObject* theirs) {
        if (mine && theirs && !mine->ID.isEmpty() && !theirs->ID.isEmpty() && mine->ID != theirs->ID)
            ids.insert(mine->ID, theirs->ID);
    };
    QHash<QString, QString> renamed; // "table.new" -> old
    // "t.a_old:a" is stored under "t.a" with the value "a_old": the lookup later starts from the
    // desired column and needs the old name. An empty text gives no parts and so no renames.
    for (const QString& rename : renames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = rename.split(QLatin1Char(':'));
        const QString table = parts.value(0).section(QLatin1Char('.'), 0, 0);
        renamed.insert(table + QLatin1Char('.') + parts.value(1), parts.value(0).section(QLatin1Char('.'), 1));
    }
    // The class name is part of the key so that objects of different classes with the same name,
    // such as a table and a procedure, are not paired.
    const auto key = [](const TBRNNamedObject* object) -> QString { return object->ClassName() + QLatin1Char('\n') + object->Name; };
    QHash<QString, TBRNNamedObject*> theirs;
    for (TBRNNamedObject* object : current)
        theirs.insert(key(object), object);
    for (TBRNNamedObject* object : desired) {
        TBRNNamedObject* other = theirs.value(key(object));
        // An object without a namesake is new in the desired model and keeps its own ID.
        if (!other)
            continue;
        pair(object, other);
        // The foreign key constraint is an object of its own with its own ID, so pairing the
        // relationships alone would leave it unmatched. The static_cast of `other` relies on the
        // key, which holds the class name.
        if (auto* relationship = dynamic_cast<TBRNRelationship*>(object))
            pair(relationship->ForeignKeyConstraint.get(),
                 static_cast<TBRNRelationship*>(other)->ForeignKeyConstraint.get());
        auto* table = dynamic_cast<TBRNEntity*>(object);
        auto* otherTable = dynamic_cast<TBRNEntity*>(other);
        if (!table || !otherTable)
            continue;
        // The primary keys are paired without looking at their names or columns, so a key whose
        // columns change still counts as the same key.
        pair(table->PrimaryKey.get(), otherTable->PrimaryKey.get());
        for (int i = 0; i < table->AttributeCount(); ++i) {
            TBRNAttribute* column = table->GetAttribute(i);
            // With the rename above, column "a" of table "t" is looked up as "a_old". Column "b"
            // of the same case has no rename and no namesake, so it is skipped and remains an
            // added column.
            const QString oldName = renamed.value(table->Name + QLatin1Char('.') + column->Name, column->Name);
            TBRNAttribute* otherColumn = otherTable->FindAttributeByName(oldName);
            if (!otherColumn)
                continue;
            pair(column, otherColumn);
            // NOT NULL, DEFAULT and CHECK hang on the column as separate objects with IDs. A
            // renamed column's constraints are paired too, since they are reached through the
            // column and not by name.
            pair(column->NotNullCon(), otherColumn->NotNullCon());
            pair(column->DefaultCon(), otherColumn->DefaultCon());
            pair(column->CheckCon(), otherColumn->CheckCon());
        }
        // Children must agree in name and in class. An index or constraint that keeps its name but
        // changes its columns is therefore paired and seen as changed, while one replaced by
        // another kind under the same name is not.
        const auto children = [&pair](const TBRNDatabaseObjectsList& mine, const TBRNDatabaseObjectsList& others) {
            for (TBRNNamedObject* child : mine.Items())
                for (TBRNNamedObject* otherChild : others.Items())
                    if (child->GetName() == otherChild->GetName() && child->ClassType() == otherChild->ClassType())
                        pair(child, otherChild);
        };
        children(table->Indexes, otherTable->Indexes);
        children(table->TableConstraints, otherTable->TableConstraints);
        children(table->Triggers, otherTable->Triggers);
    }
    // All IDs are replaced in one pass: the two models count their IDs
    // alike, so an ID given away may be the ID of another object here.
    const QString saved = desired.SaveToText();
    QStringList alternatives;
    for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
        alternatives << QRegularExpression::escape(it.key());
    // Alternatives are tried from left to right, so the longer ID must come first. With "12" ahead
    // of "123", the text "123" would match as "12" and leave a stray "3" behind the new ID.
    std::sort(alternatives.begin(), alternatives.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString text;
    // A pattern without alternatives would match the empty string at every position, so the text
    // is taken over unchanged.
    if (alternatives.isEmpty()) {
        text = saved;
    } else {
        const QRegularExpression any(alternatives.join(QLatin1Char('|')));
        // `from` marks the end of the part already copied. Each round copies the text up to the
        // match, appends the new ID and moves on. Inserted IDs are never searched again, so with 1
        // -> 2 and 2 -> 1 the text "1 2" becomes "2 1"; two replacements one after the other would
        // give "1 1".
        qsizetype from = 0;
        QRegularExpressionMatchIterator it = any.globalMatch(saved);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype start = match.capturedStart();
            text.append(QStringView(saved).mid(from, start - from));
            text.append(ids.value(match.captured()));
            from = match.capturedEnd();
        }
        // Copies what follows the last match; without it the saved model would be cut off there.
        text.append(QStringView(saved).mid(from));
    }
    // The model is rebuilt in place from the edited text. Its database ID is kept aside and set
    // again before loading, so that the text is read into a model for the same database. Pointers
    // to objects of `desired` obtained earlier must not be used past this point.
    const QString dbid = desired.GetDBID();
    desired.Clear();
    desired.SetDBID(dbid);
    desired.LoadFromText(text);
}

// Takes the same environment variables as mycorpus_Run, so the driver and the client tools work on
// the same server.
void mycorpus_Parameters(TDBConnection& connection, const QString& database)
{
    connection.ConnectionParameters.SetValue(QStringLiteral("Host"), qEnvironmentVariable("TARVIK_MYSQL_HOST"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Port"), qEnvironmentVariable("TARVIK_MYSQL_PORT"));
    connection.ConnectionParameters.SetValue(QStringLiteral("UserName"), qEnvironmentVariable("TARVIK_MYSQL_USER"));
    connection.ConnectionParameters.SetValue(QStringLiteral("Password"), qEnvironmentVariable("TARVIK_MYSQL_PASSWORD"));
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseName"), database);
}

void mycorpus_Show(const char* what, const QStringList& messages)
{
    // Only the presence of the variable counts, not its value.
    if (qEnvironmentVariableIsSet("TARVIK_LIVE_SHOW_SCRIPTS"))
        std::cout << what << ":\n" << messages.join(QLatin1Char('\n')).toStdString() << std::endl;
}

} // namespace

// Gives each case its own databases on the live server and drops them afterwards. Googletest makes
// a new fixture object per case, so `prefix` and `databases` belong to one case alone.
class MySQLCorpusTest : public ::testing::TestWithParam<mycorpus_Case> {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does. It
        // then finds an empty database list and needs no tool or server.
        if (qEnvironmentVariableIsEmpty("TARVIK_MYSQL_HOST"))
            TARVIK_LIVE_SKIP() << "TARVIK_MYSQL_HOST is not set";
        if (QStandardPaths::findExecutable(QStringLiteral("mariadb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("mariadb-dump")).isEmpty())
            TARVIK_LIVE_SKIP() << "mariadb or mariadb-dump is missing";
        SetAppFolder(testsupport::appDir());
        // The model classes are registered before a model is read back or loaded from text.
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        // The random number, 0 to 999999, keeps runs that share a server apart, and also the cases
        // of one run.
        prefix = QStringLiteral("tarvik_mycorpus_%1_").arg(QRandomGenerator::global()->bounded(1000000));
    }
    void TearDown() override
    {
        QString output;
        // The result is ignored on purpose: clean-up should not hide the outcome of the case, and
        // IF EXISTS accepts a database that was never created.
        for (const QString& database : std::as_const(databases))
            mycorpus_Run("mariadb", {}, QStringLiteral("DROP DATABASE IF EXISTS ") + database + QLatin1Char(';'), output);
        SetAppFolder(QString());
    }

    // A new empty database, with the SQL run in it by the mariadb client.
    QString NewDatabase(const QString& letter, const QString& sql)
    {
        const QString name = prefix + letter;
        QString output;
        EXPECT_TRUE(mycorpus_Run("mariadb", {},
                                 QStringLiteral("CREATE DATABASE ") + name + QStringLiteral(" CHARACTER SET utf8mb4;"),
                                 output))
            << output.toStdString();
        // Noted before the case's own SQL runs, so a database is dropped even if that SQL fails
        // halfway.
        databases << name;
        // The SQL goes to the client as input rather than through the driver, so the DELIMITER
        // lines in the cases work and the starting schema does not depend on the code being
        // tested.
        if (!sql.isEmpty())
            EXPECT_TRUE(mycorpus_Run("mariadb", {name}, sql, output))
                << "the case's own SQL fails: " << output.toStdString();
        return name;
    }

    // Fills `into` from an existing database. TablesToLoad must be filled after connecting and
    // before ReverseEngineer. The connection is left open, which the migration uses to run its
    // alter script on the same database.
    void ReadBack(TMySQLConnection& connection, const QString& database, TBRNDataDictionary& into)
    {
        mycorpus_Parameters(connection, database);
        connection.SetDBID(QStringLiteral("mysql8"));
        connection.Connect();
        connection.GetTableNames(connection.TablesToLoad, false);
        into.SetDBID(QStringLiteral("mysql8"));
        EXPECT_TRUE(connection.ReverseEngineer(&into, QString()));
        EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    }

    // Returns the row count as text, ready for comparison. The option -N leaves out the column
    // heading, so only the number remains after trimming.
    QString Rows(const QString& database, const QString& table)
    {
        QString output;
        mycorpus_Run("mariadb", {QStringLiteral("-N"), database},
                     QStringLiteral("SELECT COUNT(*) FROM `") + table + QStringLiteral("`;"), output);
        return output.trimmed();
    }

    QString prefix;
    QStringList databases;
};

TEST_P(MySQLCorpusTest, RunsThroughTheDatabase)
{
    const mycorpus_Case& c = GetParam();
    // Comes before any database is created, so a waiting case costs nothing on the server.
    if (c.Waits)
        GTEST_SKIP() << c.Waits;
    if (!c.Desired) {
        const QString a = NewDatabase(QStringLiteral("a"), QString::fromUtf8(c.Current));
        TBRNDataDictionary model;
        {
            // The reader lives only in this block; the model outlives it and is used without a
            // connection from here on.
            TMySQLConnection reader;
            ReadBack(reader, a, model);
        }
        const QString b = NewDatabase(QStringLiteral("b"), QString());
        TMySQLConnection writer;
        mycorpus_Parameters(writer, b);
        writer.SetDBID(QStringLiteral("mysql8"));
        // With false as the last argument the statements are run on the connection; with true, as
        // further down, they are only collected in Script.
        const bool created = writer.Restructure->GenerateCreateScript(&model, false);
        mycorpus_Show("create run", writer.Restructure->Messages);
        EXPECT_TRUE(created) << writer.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
        writer.Disconnect();
        // Two empty dumps would compare as equal, so the original has to show something first.
        EXPECT_FALSE(mycorpus_Dump(a).isEmpty());
        // The server keeps a trigger's statement as it was sent: the layout
        // and quoting of its head are the script's own.
        const auto loose = [](QString text) {
            // Works on its own copy of the text. Backquotes and carriage returns go and each run
            // of white space becomes one blank, so "`t`\r\n  BEGIN" and "t BEGIN" count as equal.
            return text.remove(QLatin1Char('`')).remove(QLatin1Char('\r')).simplified().toStdString();
        };
        // The dumps are known to differ here, so they are not compared. The check is that a second
        // reading gives the same create script, that is, nothing further is lost or added on the
        // second pass.
        if (c.LeftOut) {
            // What was left out stays out: the database made reads back to
            // the model it was made from.
            TBRNDataDictionary again;
            {
                TMySQLConnection rereader;
                ReadBack(rereader, b, again);
            }
            const auto script = [](TBRNDataDictionary& dictionary) {
                // This connection is never opened: with only the database ID set, the script can
                // be written from the model alone. The header is switched off so that only the
                // statements are compared.
                TMySQLConnection scripter;
                scripter.SetDBID(QStringLiteral("mysql8"));
                scripter.Restructure->WriteHeader = false;
                scripter.Restructure->GenerateCreateScript(&dictionary, true);
                return scripter.Restructure->Script.join(QLatin1Char('\n')).toStdString();
            };
            EXPECT_EQ(script(again), script(model)) << "left out: " << c.LeftOut;
            return;
        }
        // Bodies of triggers and procedures come back in the layout they were sent in, so these
        // cases use the loose comparison; the others must match to the character.
        if (c.ThroughTheClient)
            EXPECT_EQ(loose(mycorpus_Dump(b)), loose(mycorpus_Dump(a)));
        else
            EXPECT_EQ(mycorpus_Dump(b).toStdString(), mycorpus_Dump(a).toStdString());
        // The run above passed the statements through the driver. Here the same model is written
        // as one text and cut into statements by the client, so a body with semicolons gets
        // through only if the script sets its delimiters correctly.
        if (c.ThroughTheClient) {
            TMySQLConnection scripter;
            scripter.SetDBID(QStringLiteral("mysql8"));
            scripter.Restructure->GenerateCreateScript(&model, true);
            const QString script = scripter.Restructure->Script.join(QLatin1Char('\n'));
            mycorpus_Show("create script", scripter.Restructure->Script);
            const QString s = NewDatabase(QStringLiteral("s"), QString());
            QString output;
            EXPECT_TRUE(mycorpus_Run("mariadb", {s}, script, output)) << output.toStdString();
            EXPECT_EQ(loose(mycorpus_Dump(s)), loose(mycorpus_Dump(a)));
        }
        return;
    }
    // Schema and rows are joined into one input without a separator, so the Current text of a case
    // must end its last statement with a semicolon.
    const QString current = NewDatabase(QStringLiteral("c"),
                                        QString::fromUtf8(c.Current) + QString::fromUtf8(c.Rows ? c.Rows : ""));
    const QString desired = NewDatabase(QStringLiteral("d"), QString::fromUtf8(c.Desired));
    TBRNDataDictionary from;
    TBRNDataDictionary to;
    {
        // The desired schema gets a reader of its own. The connection opened below stays bound to
        // the current database, where the alter script has to run.
        TMySQLConnection reader;
        ReadBack(reader, desired, to);
    }
    TMySQLConnection connection;
    ReadBack(connection, current, from);
    // Needs both models complete, and must come before FindCounterpart and GenerateAlterScript,
    // which are to see the matched IDs.
    mycorpus_MatchIDs(to, from, QString::fromUtf8(c.Renames ? c.Renames : ""));
    // Counted before the alter run and only for tables that have a counterpart in the desired
    // model, since a dropped table could not be counted afterwards. The key is the current table
    // name, which also serves after the run because the renames cover columns only.
    QHash<QString, QString> rowsBefore;
    for (TBRNNamedObject* object : from)
        if (auto* table = dynamic_cast<TBRNEntity*>(object); table && to.FindCounterpart(table))
            rowsBefore.insert(table->Name, Rows(current, table->Name));
    connection.Restructure->Clear();
    // The target model comes first and the starting point second; swapped, the script would lead
    // away from the desired schema. The final false runs it on the connection.
    const bool altered = connection.Restructure->GenerateAlterScript(&to, &from, nullptr, false);
    mycorpus_Show("alter run", connection.Restructure->Messages);
    EXPECT_TRUE(altered) << connection.Restructure->Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
    connection.Disconnect();
    // A table that was dropped and made again could still have the right structure, but its rows
    // would be gone; the comparison of the dumps, which hold no data, cannot notice that.
    for (auto it = rowsBefore.constBegin(); it != rowsBefore.constEnd(); ++it)
        EXPECT_EQ(Rows(current, it.key()), it.value()) << it.key().toStdString();
    // Strict equality also covers the order of columns and keys, so a column added at the wrong
    // place fails here.
    EXPECT_EQ(mycorpus_Dump(current).toStdString(), mycorpus_Dump(desired).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Corpus, MySQLCorpusTest, ::testing::ValuesIn(mycorpus_Cases),
                         [](const ::testing::TestParamInfo<mycorpus_Case>& info) {
                             // Replaces the default numbering, so a single case can be picked by
                             // name in a test filter.
                             return std::string(info.param.Name);
                         });
