// The MS Access driver over the Access files of the shared test fixtures
// (copied to a temporary folder first), cross-checked with mdbtools' own
// command-line readers, and over canned schema rows.
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "drivers/access/AccessSchemaRows.h"
#include "drivers/access/MSAccessConnection.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "live/LiveFixtureModel.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DictionaryObjectClasses.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

namespace accesstest {

// The shared fixtures sit beside the project folder (or beside the folder of
// work trees); TARVIK_ACCESS_FIXTURES names another place.
QString FixtureFolder()
{
    // Candidates are tried in order and the first folder that exists wins. The environment's
    // folder goes in front of the two relative places, yet a value naming a folder that does not
    // exist falls through to them. With no match the result is empty, which FixtureFiles turns
    // into an empty list and ACCESSTEST_NEED_FIXTURES into a failure or a skip.
    QStringList candidates;
    const QString env = qEnvironmentVariable("TARVIK_ACCESS_FIXTURES");
    if (!env.isEmpty())
        candidates << env;
    candidates << testsupport::sourceDir() + QStringLiteral("/../shared/fixtures/access")
               << testsupport::sourceDir() + QStringLiteral("/../../shared/fixtures/access");
    for (const QString& c : std::as_const(candidates))
        if (QDir(c).exists())
            return QDir(c).absolutePath();
    return QString();
}

// Without the shared Access files a CI run (CI=true) fails; a local run
// skips, saying so on the error stream as well.
#define ACCESSTEST_NEED_FIXTURES(files)                                                                    \
    if ((files).isEmpty()) {                                                                               \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                           \
            FAIL() << "the shared Access fixtures (../shared/fixtures/access beside the sources) are missing"; \
        std::cerr << "SKIPPED: the shared Access fixtures are not at hand" << std::endl;                   \
        GTEST_SKIP() << "the shared Access fixtures are not at hand";                                      \
    }

QStringList FixtureFiles()
{
    const QString folder = FixtureFolder();
    // QDir takes an empty path as the current directory, so without this return the listing would
    // pick up whatever Access files happen to lie where the test was started.
    if (folder.isEmpty())
        return {};
    // The names come back without their folder and sorted, so runs go through the files in the
    // same order; copyOf puts the folder in front again.
    return QDir(folder).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.accdb")}, QDir::Files, QDir::Name);
}

QString Run(const QString& program, const QStringList& arguments)
{
    // Runs one command-line reader to its end and returns what it wrote to standard output.
    // Failures are recorded with EXPECT, since ASSERT cannot be used in a function that returns a
    // value; the caller then goes on with whatever text there is, and its own comparisons fail as
    // well.
    QProcess process;
    process.start(program, arguments);
    // False both when the program could not be started and when it is still running after 60000
    // ms, one minute.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What mdb-schema and mdb-export report of a file, in the dictionary's terms.
struct Reference {
    struct Column {
        // Type is the dictionary's type name and Length stays text. Length is filled for TEXT
        // alone and left empty for other types, on both sides of the comparison, because
        // ColumnsText prints it whatever the type is.
        QString Name, Type, Length;
        bool NotNull = false;
        bool Counter = false;
    };
    // QMap keeps its keys sorted, so keys() of two References compare directly, without regard to
    // the order in which the tables were read.
    QMap<QString, QList<Column>> Tables;
    QMap<QString, QString> PrimaryKeys;   // table -> "a,b"
    // The list keeps the order in which the indexes were found and is not sorted later, so both
    // sides have to report the indexes of a table in the same order to compare equal.
    QMap<QString, QStringList> Indexes;   // table -> "name:UNIQUE?:a,b DESC"
    // ReadReference and FromDictionary both write name, child->parent, delete rule, update rule
    // and child=parent column pairs, for example "Table2Table1 Table1->Table2 CASCADE -
    // otherfk1=id". Both sort the finished list before returning it.
    QStringList Relationships;            // "child(a)->parent(b) del upd"
};

// Turns a type as mdb-schema prints it into the dictionary's type name and hands its length back
// through the second parameter. "Text (50)" gives TEXT with length 50, while a sized memo gives
// MEMO with the length cleared. For a TEXT without a size the parameter keeps what the caller put
// there, so it should come in empty.
QString AccessTypeToModel(const QString& text, QString& length)
{
    static const QMap<QString, QString> names = {
        {"Boolean", "BOOLEAN"}, {"Byte", "TINYINT"}, {"Integer", "SMALLINT"}, {"Long Integer", "INTEGER"},
        {"Currency", "MONEY"}, {"Single", "REAL"}, {"Double", "FLOAT"}, {"DateTime", "DATETIME"},
        {"Memo/Hyperlink", "MEMO"}, {"OLE", "LONGBINARY"}, {"Replication ID", "UNIQUEIDENTIFIER"},
        {"Numeric", "DECIMAL"}, {"Text", "TEXT"}, {"Binary", "BINARY"}};
    // Splits off a single number in brackets at the very end: "Text (50)" becomes "Text" and "50".
    // Text without such an ending does not match and is looked up whole.
    static const QRegularExpression sized(QStringLiteral("^(.*?) \\((\\d+)\\)$"));
    QString name = text;
    const QRegularExpressionMatch m = sized.match(text);
    if (m.hasMatch()) {
        name = m.captured(1);
        length = m.captured(2);
    }
    // A type that is not in the table comes out with a question mark in front. No dictionary type
    // has such a name, so the column comparison fails and shows the unknown type instead of
    // passing over it.
    const QString type = names.value(name, QStringLiteral("?") + name);
    // Only short text carries its length in the model's terms (mdb-schema
    // writes a length for memo and OLE fields too).
    if (type != QLatin1String("TEXT"))
        length.clear();
    return type;
}

// Builds the expected facts of one file from three runs of mdbtools: the Access form of the schema
// for columns, the MySQL form for keys, indexes and counters, and an export of MSysRelationships
// for relationships. The first pass must come first, because the later ones look up its tables and
// columns to mark counters and key columns and to leave out relationships of tables it did not
// list.
Reference ReadReference(const QString& file)
{
    Reference ref;
    // Columns, types and NOT NULL from the Access form of the schema.
    const QString access = Run(QStringLiteral("mdb-schema"), {QStringLiteral("--no-drop-table"), file});
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE \\[(.+)\\]$"));
    // The type is matched lazily so that the comma and blanks ending the line stay out of it: a
    // tab, "[id]", tabs and "Long Integer, " give "id" and "Long Integer".
    static const QRegularExpression column(QStringLiteral("^\\t\\[(.+)\\]\\t+(.+?),?\\s*$"));
    // The table whose column lines are being read. A column line carries no table name, so it
    // belongs to the last CREATE TABLE line seen; the MySQL pass below uses the variable in the
    // same way for counters.
    QString current;
    for (const QString& line : access.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = table.match(line);
        if (m.hasMatch()) {
            current = m.captured(1);
            // Indexing alone creates an empty entry, so a table for which no column line is
            // recognised still shows up among the keys.
            ref.Tables[current];
            continue;
        }
        m = column.match(line);
        if (m.hasMatch() && !current.isEmpty()) {
            Reference::Column c;
            c.Name = m.captured(1);
            QString type = m.captured(2);
            // The suffix has to go before the type is translated, because the size pattern wants
            // the closing bracket at the end and the name lookup wants an exact match. The 9
            // characters chopped are the blank plus "NOT NULL": "Text (50) NOT NULL" becomes "Text
            // (50)".
            if (type.endsWith(QLatin1String(" NOT NULL"))) {
                c.NotNull = true;
                type.chop(9);
            }
            c.Type = AccessTypeToModel(type, c.Length);
            ref.Tables[current].append(c);
        }
    }
    // Keys, indexes and counters from the MySQL form, which lists them.
    const QString mysql = Run(QStringLiteral("mdb-schema"),
                              {QStringLiteral("--indexes"), QStringLiteral("--relations"),
                               QStringLiteral("--no-drop-table"), file, QStringLiteral("mysql")});
    static const QRegularExpression mytable(QStringLiteral("^CREATE TABLE `(.+)`$"));
    // The MySQL form writes a counter column as an auto_increment integer. The Access form read
    // above gives it as a plain Long Integer, so this is where the Counter mark comes from.
    static const QRegularExpression counter(QStringLiteral("^\\t`(.+)`\\t+int not null auto_increment"));
    static const QRegularExpression key(QStringLiteral("^ALTER TABLE `(.+)` ADD PRIMARY KEY \\((.+)\\);$"));
    static const QRegularExpression index(
        QStringLiteral("^ALTER TABLE `(.+)` ADD (UNIQUE )?INDEX `(.+)` \\((.+)\\);$"));
    // Captures child table, child column, parent table and parent column. The rest of the line,
    // where rules may stand, is matched but not used, since the rules are taken from
    // MSysRelationships.
    static const QRegularExpression fk(QStringLiteral(
        "^ALTER TABLE `(.+)` ADD CONSTRAINT `.+` FOREIGN KEY \\(`(.+)`\\) REFERENCES `(.+)`\\(`(.+)`\\)(.*);$"));
    // Brings a quoted column list into the form FromDictionary writes: "`a`, `b` DESC" becomes
    // "a,b DESC". Sort words stay in place because they are part of the index comparison.
    auto columns = [](QString text) { return text.remove(QLatin1Char('`')).replace(QStringLiteral(", "), QStringLiteral(",")); };
    QStringList schemaRelationships;
    for (const QString& line : mysql.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m = mytable.match(line);
        if (m.hasMatch()) {
            current = m.captured(1);
            continue;
        }
        // The match is assigned inside each condition, so the branch that is entered reads the
        // captures of its own pattern. The column is then searched by name in the table of the
        // last CREATE TABLE line.
        if ((m = counter.match(line)).hasMatch()) {
            for (Reference::Column& c : ref.Tables[current])
                if (c.Name == m.captured(1))
                    c.Counter = true;
        } else if ((m = key.match(line)).hasMatch()) {
            ref.PrimaryKeys[m.captured(1)] = columns(m.captured(2));
        } else if ((m = index.match(line)).hasMatch()) {
            // The optional group captures "UNIQUE " with its blank, hence the trimming, and is
            // empty for a plain index. A non-unique index named id on column id therefore reads
            // "id::id", with nothing between the colons.
            ref.Indexes[m.captured(1)] << m.captured(3) + QLatin1Char(':') + m.captured(2).trimmed() + QLatin1Char(':')
                                              + columns(m.captured(4));
        } else if ((m = fk.match(line)).hasMatch() && ref.Tables.contains(m.captured(1))) {
            // Kept apart from ref.Relationships as text such as "Table1(otherfk1)->Table2(id)";
            // further down it serves as a cross-check on the exported rows.
            schemaRelationships << QStringLiteral("%1(%2)->%3(%4)").arg(m.captured(1), m.captured(2), m.captured(3),
                                                                         m.captured(4));
        }
    }
    // A key column holds no NULL in Access whatever its own "Required" flag
    // says, and the model marks key columns NOT NULL.
    for (auto it = ref.PrimaryKeys.cbegin(); it != ref.PrimaryKeys.cend(); ++it)
        for (Reference::Column& c : ref.Tables[it.key()])
            if (it.value().split(QLatin1Char(',')).contains(c.Name))
                c.NotNull = true;
    // mdb-schema names at most one relationship per run: the full list
    // comes from MSysRelationships as mdb-export reads it.
    const QString csv = Run(QStringLiteral("mdb-export"), {file, QStringLiteral("MSysRelationships")});
    // Both maps are keyed by relationship name, because the export has one row per column pair.
    // For a relationship over two columns the entry in ends is written twice, while pairs collects
    // both columns in row order.
    QMap<QString, QStringList> pairs;
    QMap<QString, QString> ends;
    // mid(1) drops the header line of the export. The newline after the last row leaves an empty
    // piece at the end, which the test below passes over.
    for (const QString& line : csv.split(QLatin1Char('\n')).mid(1)) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList f = line.split(QLatin1Char(','));
        for (QString& s : f)
            s.remove(QLatin1Char('"'));
        // Fields are read by position: 0 is the relationship's name, 1 its flag bits, 4 and 5 the
        // child's table and column, 6 and 7 the parent's. Position 7 is the highest one read,
        // hence the minimum of 8. Rows touching a table that the schema pass did not list are left
        // out.
        if (f.size() < 8 || !ref.Tables.contains(f.at(4)) || !ref.Tables.contains(f.at(6)))
            continue;
        // Bit 0x1000 stands for cascading deletes and bit 0x100 for cascading updates. A value of
        // 4096 gives "CASCADE -", 4352 (0x1100) gives "CASCADE CASCADE", and 0 gives "- -". The
        // delete rule comes first, as in FromDictionary.
        const int grbit = f.at(1).toInt();
        ends[f.at(0)] = QStringLiteral("%1->%2 %3 %4")
                            .arg(f.at(4), f.at(6), grbit & 0x1000 ? QStringLiteral("CASCADE") : QStringLiteral("-"),
                                 grbit & 0x100 ? QStringLiteral("CASCADE") : QStringLiteral("-"));
        pairs[f.at(0)] << f.at(5) + QLatin1Char('=') + f.at(7);
    }
    // Joins the two maps into one text per relationship: the name from the key, then the tables
    // and rules, then the column pairs separated by commas.
    for (auto it = ends.cbegin(); it != ends.cend(); ++it)
        ref.Relationships << it.key() + QLatin1Char(' ') + it.value() + QLatin1Char(' ') + pairs.value(it.key()).join(',');
    for (const QString& r : std::as_const(schemaRelationships)) {
        // Each one mdb-schema shows is among them.
        const QStringList parts = QString(r).replace(QStringLiteral("->"), QStringLiteral("(")).split(QLatin1Char('('));
        const QString wanted = parts.value(0) + QStringLiteral("->") + parts.value(2);
        const QString pair = QString(parts.value(1)).remove(QLatin1Char(')')) + QLatin1Char('=')
                             + QString(parts.value(3)).remove(QLatin1Char(')'));
        // The blanks around the table pair stop "Table1->Table2" from matching inside
        // "Table1->Table22". The column pair is compared with the end of the text, where the pairs
        // stand, so for a relationship over several columns it is the last pair that has to agree.
        bool found = false;
        for (const QString& mine : std::as_const(ref.Relationships))
            found = found || (mine.contains(QLatin1Char(' ') + wanted + QLatin1Char(' ')) && mine.endsWith(pair));
        EXPECT_TRUE(found) << "mdb-schema's " << r.toStdString() << " is not in MSysRelationships";
    }
    // The lists are compared element by element, so both sides must be in one order; sorting the
    // whole texts makes it independent of how mdbtools or the dictionary lists them.
    ref.Relationships.sort();
    return ref;
}

// The same facts of a loaded dictionary.
Reference FromDictionary(const TBRNDataDictionary& dictionary)
{
    // Writes the loaded dictionary in exactly the text forms that ReadReference uses, so that the
    // two structures can be compared with plain equality. A change of format in one of the two
    // functions needs the same change in the other.
    Reference out;
    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    for (TBRNNamedObject* object : std::as_const(entities)) {
        auto* entity = static_cast<TBRNEntity*>(object);
        // This reference into the map stays valid through the loop body, because nothing else is
        // added to out.Tables until the next entity. Taking it also creates the entry of a table
        // that has no columns.
        QList<Reference::Column>& columns = out.Tables[entity->Name];
        QStringList key;
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            auto* a = static_cast<TBRNAttribute*>(entity->Attributes.GetObject(i));
            Reference::Column c;
            c.Name = a->Name;
            c.Type = a->DataType->ListName;
            // The dictionary has a counter as a type of its own, whereas mdbtools reports a long
            // integer and, separately, auto_increment. Splitting COUNTER into INTEGER plus the
            // flag makes the two comparable.
            if (c.Type == QLatin1String("COUNTER")) {
                c.Type = QStringLiteral("INTEGER");
                c.Counter = true;
            }
            if (c.Type == QLatin1String("TEXT"))
                c.Length = a->DataType->Length;
            c.NotNull = a->IsNotNull();
            columns.append(c);
        }
        QList<TBRNNamedObject*> keyColumns;
        entity->GetPrimaryKeyAttributes(keyColumns);
        for (TBRNNamedObject* k : std::as_const(keyColumns))
            key << k->Name;
        // A table without key columns gets no entry at all, as on the reference side, where there
        // is no ADD PRIMARY KEY line for it. An empty entry would make the maps differ.
        if (!key.isEmpty())
            out.PrimaryKeys[entity->Name] = key.join(QLatin1Char(','));
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TBRNIndex*>(entity->Indexes.GetObject(i));
            QStringList cols;
            for (int c = 0; c < index->ColumnCount(); ++c) {
                TBRNIndexColumn* column = index->GetColumn(c);
                // An empty sort option adds nothing and another one follows after a blank, as in
                // "price DESC", which is how mdb-schema's column list looks once its quotes are
                // removed.
                cols << column->GetAttribute()->Name
                            + (column->SortOption.isEmpty() ? QString() : QLatin1Char(' ') + column->SortOption);
            }
            out.Indexes[entity->Name] << index->Name + QLatin1Char(':') + index->IndexType + QLatin1Char(':')
                                             + cols.join(QLatin1Char(','));
        }
    }
    QList<TBRNNamedObject*> relationships;
    dictionary.GetRelationships(relationships);
    for (TBRNNamedObject* object : std::as_const(relationships)) {
        auto* r = static_cast<TBRNRelationship*>(object);
        QList<TBRNAttribute*> parents, children;
        r->GetParentAttributes(parents);
        r->GetChildAttributes(children);
        QStringList pairs;
        // Children and parents are paired by position, and the loop ends with the shorter list. If
        // one side lacks a column, the pair is missing from the text and the comparison fails,
        // without reading past the end of a list.
        for (int i = 0; i < children.size() && i < parents.size(); ++i)
            pairs << children.at(i)->Name + QLatin1Char('=') + parents.at(i)->Name;
        // Anything but a cascade is written as "-", because the reference side knows no more than
        // whether the two cascade bits are set.
        auto rule = [](quint8 value) { return value == raCascade ? QStringLiteral("CASCADE") : QStringLiteral("-"); };
        out.Relationships << QStringLiteral("%1 %2->%3 %4 %5 %6")
                                 .arg(r->Name, r->ChildEntity()->Name, r->ParentEntity()->Name, rule(r->DeleteRule),
                                      rule(r->UpdateRule), pairs.join(','));
    }
    out.Relationships.sort();
    return out;
}

// Gives one line per column, such as "data TEXT(50)" or "id INTEGER() NOT NULL COUNTER". Column
// has no equality operator of its own, and comparing text lets a failing test show which column
// differs and how. The order of the columns counts.
std::string ColumnsText(const QList<Reference::Column>& columns)
{
    QStringList lines;
    for (const Reference::Column& c : columns)
        lines << QStringLiteral("%1 %2(%3)%4%5").arg(c.Name, c.Type, c.Length, c.NotNull ? QStringLiteral(" NOT NULL") : QString(),
                                                     c.Counter ? QStringLiteral(" COUNTER") : QString());
    return lines.join(QLatin1Char('\n')).toStdString();
}

// A full text of what a load made, for comparing two loads.
QString DictionaryText(const TBRNDataDictionary& dictionary)
{
    // Starts from the facts of FromDictionary and adds what Reference has no place for: the names
    // of primary keys, defaults, check expressions and comments.
    const Reference r = FromDictionary(dictionary);
    QStringList lines;
    for (auto it = r.Tables.cbegin(); it != r.Tables.cend(); ++it)
        lines << it.key() << QString::fromStdString(ColumnsText(it.value()));
    for (auto it = r.PrimaryKeys.cbegin(); it != r.PrimaryKeys.cend(); ++it)
        lines << QStringLiteral("PK %1 %2").arg(it.key(), it.value());
    for (auto it = r.Indexes.cbegin(); it != r.Indexes.cend(); ++it)
        lines << QStringLiteral("IX %1 %2").arg(it.key(), it.value().join(QLatin1Char(';')));
    lines << r.Relationships;
    // This part follows the order in which GetEntities returns the tables, unlike the sorted maps
    // above. Two loads therefore give equal texts only if they also made their tables in the same
    // order.
    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    for (TBRNNamedObject* object : std::as_const(entities)) {
        auto* entity = static_cast<TBRNEntity*>(object);
        // Written for tables with and without key columns, so PrimaryKey has to be set on each
        // entity that reaches this line.
        lines << QStringLiteral("PKNAME %1 %2").arg(entity->Name, entity->PrimaryKey->GetName());
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            auto* a = static_cast<TBRNAttribute*>(entity->Attributes.GetObject(i));
            lines << QStringLiteral("%1 default=%2 check=%3 comment=%4")
                         .arg(a->Name, a->GetDefaultValue(), a->GetCheckExpression(), a->Comment);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace accesstest

// Gives each test a temporary folder and an unconnected driver set to msaccess2003. Tests work on
// copies made by copyOf, so the shared fixtures stay as they are, and a test names its file
// through the DatabaseFile parameter before it connects.
class MSAccessDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppFolder(testsupport::appDir());
        RegisterTableModelClasses();
        RegisterDictionaryObjectClasses();
        connection.SetDBID(QStringLiteral("msaccess2003"));
    }
    // The application folder is set through a free function and outlives the test object, so it is
    // put back to empty here for the tests that follow.
    void TearDown() override { SetAppFolder(QString()); }

    // A copy of a fixture in the temporary folder.
    QString copyOf(const QString& name)
    {
        // QFile::copy does not overwrite, so a copy left by an earlier call in the same test has
        // to be removed first. The copy also takes over the permissions of its source; setting
        // owner read and write keeps a read-only fixture from giving a copy that cannot be
        // replaced.
        const QString target = dir.file(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(accesstest::FixtureFolder() + QLatin1Char('/') + name, target)) << name.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Loads the whole file into the given dictionary. The connection must be open already. The
    // table list is emptied and filled afresh, so tables of a file loaded before do not linger,
    // and the dictionary gets the connection's DBID before the load.
    bool load(TBRNDataDictionary& into)
    {
        connection.Clear();
        connection.TablesToLoad.clear();
        connection.GetTableNames(connection.TablesToLoad, false);
        into.SetDBID(connection.DBID());
        return connection.ReverseEngineer(&into, QString());
    }

    // Tries to open the file and returns the error text, or an empty string when Connect went
    // through, in which case the connection stays open. An exception of another type is not caught
    // and fails the test.
    QString errorOf(const QString& file)
    {
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), file);
        try {
            connection.Connect();
        } catch (const EBRNException& e) {
            // A failed Connect must leave nothing half open: the connection has to report itself
            // as closed before the message is looked at.
            EXPECT_FALSE(connection.IsConnected());
            return e.Message();
        }
        return QString();
    }

    // Members are destroyed in reverse order, so declaring the folder first means the connection
    // is gone before the folder its file lies in.
    testsupport::TempDir dir;
    TMSAccessConnection connection;
};

TEST_F(MSAccessDriverTest, EveryTargetKeyMakesTheDriver)
{
    // The other tests construct TMSAccessConnection directly; this one goes through the factory,
    // which has to know the driver's keys before it is asked for them.
    RegisterMSAccessDriver();
    for (const char* key : {"msaccess97", "msaccess2000", "msaccess2003", "msaccess2007"}) {
        std::unique_ptr<TDBConnection> made = CreateDBConnection(QLatin1String(key));
        // The dynamic_cast yields null both for a key the factory does not know and for a
        // connection of another class. ASSERT stops the test there, since the lines below use the
        // pointer.
        ASSERT_NE(dynamic_cast<TMSAccessConnection*>(made.get()), nullptr) << key;
        EXPECT_NE(dynamic_cast<TMSAccessRestructure*>(made->Restructure.get()), nullptr) << key;
        made->SetDBID(QLatin1String(key));
        // The settings found for a key have to name that same key as their driver, because callers
        // such as HostileDriverScripts pass drivername on to CreateDBConnection.
        EXPECT_EQ(made->DatabaseSettings()->drivername, QLatin1String(key));
    }
}

TEST_F(MSAccessDriverTest, EveryFixtureReadsAsMdbToolsReportsIt)
{
    const QStringList files = accesstest::FixtureFiles();
    ACCESSTEST_NEED_FIXTURES(files);
    // Missing fixtures may lead to a skip, but with fixtures at hand and no mdb-schema the test
    // fails, since there would be nothing to compare with.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("mdb-schema")).isEmpty()) << "mdbtools is not installed";
    // Counts relationships over all files. Two empty lists compare equal, so without the check at
    // the end the test could pass with no relationship ever compared.
    int relationships = 0;
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString file = copyOf(name);
        connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), file);
        connection.Connect();
        TBRNDataDictionary dictionary;
        ASSERT_TRUE(load(dictionary));
        EXPECT_EQ(connection.ErrorCount, 0) << connection.Messages.join(QLatin1Char('\n')).toStdString();
        const accesstest::Reference ref = accesstest::ReadReference(file);
        const accesstest::Reference mine = accesstest::FromDictionary(dictionary);
        // The table names are compared before the columns, so a missing or surplus table is
        // reported by name.
        EXPECT_EQ(mine.Tables.keys(), ref.Tables.keys());
        // mdb-tables is a second source for the table list and prints one name per line.
        // SkipEmptyParts drops the empty piece after the last newline, and sorting brings the
        // names into the key order of the map.
        QStringList listed = accesstest::Run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), file})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        listed.sort();
        EXPECT_EQ(mine.Tables.keys(), listed);
        for (auto it = ref.Tables.cbegin(); it != ref.Tables.cend(); ++it)
            EXPECT_EQ(accesstest::ColumnsText(mine.Tables.value(it.key())), accesstest::ColumnsText(it.value()))
                << it.key().toStdString();
        EXPECT_EQ(mine.PrimaryKeys, ref.PrimaryKeys);
        EXPECT_EQ(mine.Indexes, ref.Indexes);
        EXPECT_EQ(mine.Relationships, ref.Relationships);
        relationships += int(mine.Relationships.size());
        // Closed before the next round sets another DatabaseFile and connects again with the same
        // object.
        connection.Disconnect();
    }
    EXPECT_GT(relationships, 0) << "no fixture exercised relationships";
}

// Loads one file twice, once through the file reader and once from hand-written schema rows, and
// expects the same dictionary text. That ties the two ways into the loader together: a difference
// in types, keys, defaults, names or rules shows up as a differing line.
TEST_F(MSAccessDriverTest, CannedRowsLoadAsTheFileDoes)
{
    ACCESSTEST_NEED_FIXTURES(accesstest::FixtureFiles());
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), copyOf(QStringLiteral("indexTestV2000.mdb")));
    connection.Connect();
    TBRNDataDictionary fromFile;
    ASSERT_TRUE(load(fromFile));

    // The rows an OLE DB provider gives for the same file, written out.
    auto row = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
        // A row is a map from column name to value. Columns a row does not mention are absent from
        // the map, which is how some rows below leave out COLLATION.
        QVariantMap map;
        for (const auto& [k, v] : values)
            map.insert(QLatin1String(k), v);
        return map;
    };
    TAccessSchemaRows rows;
    for (const char* t : {"Table1", "Table2", "Table3"})
        rows.Tables.Rows << row({{"TABLE_NAME", t}, {"TABLE_TYPE", "TABLE"}});
    // A system table among the rows must not reach the list of tables to load; the check on
    // TablesToLoad below expects the three user tables alone.
    rows.Tables.Rows << row({{"TABLE_NAME", "MSysObjects"}, {"TABLE_TYPE", "SYSTEM TABLE"}});
    // Builds one column row. Columns of type 3 get the default "0" and others none, since defaults
    // are part of the compared text. Each column is given as nullable, id included, so the NOT
    // NULL of id has to come from its primary key row.
    auto column = [&](const char* table, const char* name, int position, int type, QVariant length) {
        return row({{"TABLE_NAME", table}, {"COLUMN_NAME", name}, {"ORDINAL_POSITION", position}, {"DATA_TYPE", type},
                    {"COLUMN_FLAGS", 0x70}, {"CHARACTER_MAXIMUM_LENGTH", length}, {"IS_NULLABLE", true},
                    {"COLUMN_HASDEFAULT", type == 3}, {"COLUMN_DEFAULT", type == 3 ? QVariant("0") : QVariant()}});
    };
    // Out of order on purpose: the loader sorts by position.
    rows.Columns.Rows << column("Table1", "otherfk3", 5, 3, QVariant()) << column("Table1", "id", 1, 3, QVariant())
                      << column("Table1", "otherfk1", 2, 3, QVariant()) << column("Table1", "otherfk2", 3, 3, QVariant())
                      << column("Table1", "data", 4, 130, 50);
    for (const char* t : {"Table2", "Table3"})
        rows.Columns.Rows << column(t, "id", 1, 3, QVariant()) << column(t, "data", 2, 130, 50);
    // Each table has two indexes over the same column id: a plain one named id and the one behind
    // the primary key. The loader has to make an index of the first and the table's key of the
    // second.
    for (const char* t : {"Table1", "Table2", "Table3"}) {
        rows.Indexes.Rows << row({{"TABLE_NAME", t}, {"INDEX_NAME", "id"}, {"PRIMARY_KEY", false}, {"UNIQUE", false},
                                  {"COLUMN_NAME", "id"}, {"COLLATION", 1}});
        rows.Indexes.Rows << row({{"TABLE_NAME", t}, {"INDEX_NAME", "PrimaryKey"}, {"PRIMARY_KEY", true},
                                  {"UNIQUE", true}, {"COLUMN_NAME", "id"}, {"COLLATION", 1}});
    }
    // The index behind a relationship is listed too, and left out.
    rows.Indexes.Rows << row({{"TABLE_NAME", "Table1"}, {"INDEX_NAME", "Table2Table1"}, {"PRIMARY_KEY", false},
                              {"UNIQUE", false}, {"COLUMN_NAME", "otherfk1"}});
    // The first relationship cascades on delete and the second on update, so exchanging the two
    // rules would show in the compared text. The first should read "Table2Table1 Table1->Table2
    // CASCADE - otherfk1=id".
    rows.ForeignKeys.Rows << row({{"FK_NAME", "Table2Table1"}, {"FK_TABLE_NAME", "Table1"}, {"FK_COLUMN_NAME", "otherfk1"},
                                  {"PK_TABLE_NAME", "Table2"}, {"PK_COLUMN_NAME", "id"}, {"ORDINAL", 1},
                                  {"UPDATE_RULE", "NO ACTION"}, {"DELETE_RULE", "CASCADE"}})
                          << row({{"FK_NAME", "Table3Table1"}, {"FK_TABLE_NAME", "Table1"}, {"FK_COLUMN_NAME", "otherfk2"},
                                  {"PK_TABLE_NAME", "Table3"}, {"PK_COLUMN_NAME", "id"}, {"ORDINAL", 1},
                                  {"UPDATE_RULE", "cascade"}, {"DELETE_RULE", "NO ACTION"}});
    // This connection gets no DatabaseFile and is not connected; the rows take the place of the
    // file. Its DBID equals that of the fixture's connection, so both loads work with the same
    // target.
    TMSAccessConnection canned;
    canned.SetDBID(QStringLiteral("msaccess2003"));
    canned.SetSchemaRows(rows);
    canned.TablesToLoad.clear();
    canned.GetTableNames(canned.TablesToLoad, false);
    EXPECT_EQ(canned.TablesToLoad, (QStringList{"Table1", "Table2", "Table3"}));
    TBRNDataDictionary fromRows;
    fromRows.SetDBID(QStringLiteral("msaccess2003"));
    ASSERT_TRUE(canned.ReverseEngineer(&fromRows, QString()));
    EXPECT_EQ(canned.ErrorCount, 0) << canned.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(accesstest::DictionaryText(fromRows).toStdString(), accesstest::DictionaryText(fromFile).toStdString());
}

TEST_F(MSAccessDriverTest, TypesChecksAndFailingRowsFromRows)
{
    // The type names of the OLE DB type numbers.
    const struct {
        // Each line gives a type number, column flags, a maximum length and the expected name. The
        // number alone does not decide: 130 is TEXT with length 50 but MEMO with length 0, with or
        // without the flags 234. An unknown number such as 999 stays visible in the name.
        int type, flags;
        QVariant length;
        const char* name;
    } types[] = {{2, 0, {}, "SMALLINT"},  {3, 0, {}, "INTEGER"},    {4, 0, {}, "REAL"},
                 {5, 0, {}, "FLOAT"},     {6, 0, {}, "MONEY"},      {7, 0, {}, "DATETIME"},
                 {11, 0, {}, "BOOLEAN"},  {17, 0, {}, "TINYINT"},   {72, 0, {}, "UNIQUEIDENTIFIER"},
                 {128, 0, 10, "BINARY"},  {205, 0, {}, "BINARY"},  {130, 0, 50, "TEXT"},     {130, 234, 0, "MEMO"},
                 {130, 0, 0, "MEMO"},     {131, 0, {}, "DECIMAL"},  {203, 0, {}, "MEMO"},
                 {999, 0, {}, "UNKNOWN [999]"}};
    for (const auto& t : types)
        EXPECT_EQ(TMSAccessConnection::AccessTypeName(t.type, t.flags, t.length), QLatin1String(t.name)) << t.type;
    // The Jet numbers of libmdb map onto them.
    EXPECT_EQ(TMSAccessConnection::AccessTypeName(AccessOleDbType(0x0c), 234, 0), QStringLiteral("MEMO"));
    // AccessOleDbType has to turn 0x01 into a number that AccessTypeName calls BOOLEAN, which is
    // 11 in the table above.
    EXPECT_EQ(TMSAccessConnection::AccessTypeName(AccessOleDbType(0x01), 0, {}), QStringLiteral("BOOLEAN"));

    auto row = [](std::initializer_list<std::pair<const char*, QVariant>> values) {
        QVariantMap map;
        for (const auto& [k, v] : values)
            map.insert(QLatin1String(k), v);
        return map;
    };
    TAccessSchemaRows rows;
    rows.Tables.Rows << row({{"TABLE_NAME", "Orders"}, {"TABLE_TYPE", "TABLE"}, {"DESCRIPTION", "All orders"}})
                     << row({{"TABLE_NAME", "Customers"}, {"TABLE_TYPE", "TABLE"}});
    // Three rules are tried here: type 3 with IS_AUTOINCREMENT becomes COUNTER and not INTEGER,
    // precision and scale reach a DECIMAL column, and DESCRIPTION becomes the column's comment.
    rows.Columns.Rows
        << row({{"TABLE_NAME", "Orders"}, {"COLUMN_NAME", "Id"}, {"ORDINAL_POSITION", 1}, {"DATA_TYPE", 3},
                {"IS_NULLABLE", false}, {"IS_AUTOINCREMENT", true}})
        << row({{"TABLE_NAME", "Orders"}, {"COLUMN_NAME", "Amount"}, {"ORDINAL_POSITION", 2}, {"DATA_TYPE", 131},
                {"NUMERIC_PRECISION", 12}, {"NUMERIC_SCALE", 2}, {"IS_NULLABLE", true},
                {"DESCRIPTION", "Gross amount"}})
        << row({{"TABLE_NAME", "Orders"}, {"COLUMN_NAME", "CustomerId"}, {"ORDINAL_POSITION", 3}, {"DATA_TYPE", 3},
                {"IS_NULLABLE", true}})
        << row({{"TABLE_NAME", "Customers"}, {"COLUMN_NAME", "Id"}, {"ORDINAL_POSITION", 1}, {"DATA_TYPE", 3},
                {"IS_NULLABLE", false}});
    // The row has no columns for table or field; both are found in the constraint's name.
    // "[Orders].[Amount].ValidationRule" puts the clause ">=0" on column Amount of table Orders.
    rows.CheckConstraints.Rows << row({{"CONSTRAINT_NAME", "[Orders].[Amount].ValidationRule"}, {"CHECK_CLAUSE", ">=0"}});
    // A relationship whose column is gone is reported; the next one loads.
    rows.ForeignKeys.Rows << row({{"FK_NAME", "Broken"}, {"FK_TABLE_NAME", "Orders"}, {"FK_COLUMN_NAME", "Missing"},
                                  {"PK_TABLE_NAME", "Customers"}, {"PK_COLUMN_NAME", "Id"}})
                          << row({{"FK_NAME", "CustomersOrders"}, {"FK_TABLE_NAME", "Orders"},
                                  {"FK_COLUMN_NAME", "CustomerId"}, {"PK_TABLE_NAME", "Customers"},
                                  {"PK_COLUMN_NAME", "Id"}, {"DELETE_RULE", "CASCADE"}});
    TMSAccessConnection canned;
    canned.SetDBID(QStringLiteral("msaccess2000"));
    canned.SetSchemaRows(rows);
    canned.GetTableNames(canned.TablesToLoad, false);
    TBRNDataDictionary dictionary;
    dictionary.SetDBID(QStringLiteral("msaccess2000"));
    // The load as a whole succeeds although one relationship cannot be made; that failure is
    // counted and reported in Messages, which the end of the test checks.
    ASSERT_TRUE(canned.ReverseEngineer(&dictionary, QString()));

    QList<TBRNNamedObject*> entities;
    dictionary.GetEntities(entities);
    ASSERT_EQ(entities.size(), 2);
    // Orders is expected first because its row comes first, although Customers would sort before
    // it.
    auto* orders = static_cast<TBRNEntity*>(entities.first());
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->Comment, QStringLiteral("All orders"));
    TBRNAttribute* id = orders->FindAttributeByName(QStringLiteral("Id"));
    EXPECT_EQ(id->DataType->ListName, QStringLiteral("COUNTER"));
    EXPECT_TRUE(id->IsNotNull());
    TBRNAttribute* amount = orders->FindAttributeByName(QStringLiteral("Amount"));
    EXPECT_EQ(amount->DataType->ListName, QStringLiteral("DECIMAL"));
    // The model keeps the total number of digits in Length, as text, and the decimals in
    // Precision. NUMERIC_PRECISION 12 therefore ends up as Length "12" and NUMERIC_SCALE 2 as
    // Precision 2.
    EXPECT_EQ(amount->DataType->Length, QStringLiteral("12"));
    EXPECT_EQ(amount->DataType->Precision, 2);
    EXPECT_EQ(amount->Comment, QStringLiteral("Gross amount"));
    EXPECT_EQ(amount->GetCheckExpression(), QStringLiteral(">=0"));
    EXPECT_EQ(amount->CheckCon()->NameTemplate, QStringLiteral("[Orders].[Amount].ValidationRule"));

    QList<TBRNNamedObject*> relationships;
    dictionary.GetRelationships(relationships);
    // The broken relationship must leave nothing behind in the dictionary, so the one that remains
    // is CustomersOrders, which came after it in the rows.
    ASSERT_EQ(relationships.size(), 1);
    auto* r = static_cast<TBRNRelationship*>(relationships.first());
    EXPECT_EQ(r->Name, QStringLiteral("CustomersOrders"));
    EXPECT_EQ(r->DeleteRule, quint8(raCascade));
    // The row has no UPDATE_RULE, and a missing rule has to load as raNone.
    EXPECT_EQ(r->UpdateRule, quint8(raNone));
    EXPECT_EQ(canned.ErrorCount, 1);
    EXPECT_TRUE(canned.Messages.join(QLatin1Char('\n')).contains(QStringLiteral("Error while retrieving relationship \"Broken\".")))
        << canned.Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MSAccessDriverTest, MissingDamagedAndForeignFilesGiveAClearError)
{
    const QString missing = dir.file(QStringLiteral("none.mdb"));
    EXPECT_TRUE(errorOf(missing).contains(missing)) << errorOf(missing).toStdString();

    const QString text = dir.file(QStringLiteral("notes.mdb"));
    // The line is 32 bytes long, so the file has 6400 bytes, more than one page of 4096. It has
    // the right extension and a plausible size, which leaves its content as the reason for
    // refusing it.
    testsupport::writeBytes(text, QByteArray("Just some text, not a database.\n").repeated(200));
    EXPECT_TRUE(errorOf(text).contains(QStringLiteral("\"%1\" cannot be read as an Access database").arg(text)))
        << errorOf(text).toStdString();

    QByteArray noise(300000, '\0');
    // The fixed seed gives the same noise in each run, so a failure can be repeated. The generator
    // is used again for the spoiled files below, whose bytes therefore also depend on how many
    // fixtures came before them.
    QRandomGenerator generator(67);
    for (char& c : noise)
        c = char(generator.bounded(256));
    const QString random = dir.file(QStringLiteral("noise.accdb"));
    testsupport::writeBytes(random, noise);
    EXPECT_TRUE(errorOf(random).contains(random));

    // Placed this late on purpose: the missing file, the text file and the noise need no fixtures
    // and are checked even where the shared files are not at hand.
    ACCESSTEST_NEED_FIXTURES(accesstest::FixtureFiles());
    for (const QString& name : accesstest::FixtureFiles()) {
        const QByteArray whole = testsupport::readBytes(copyOf(name));
        // Cut inside a page, at a page boundary and right after the header.
        for (const qsizetype size : {whole.size() / 2 + 123, qsizetype(4096 * 3), qsizetype(100)}) {
            // The same name is written anew for each size. left() returns the whole array when the
            // size is larger, so a fixture has to be longer than 4096 * 3 = 12288 bytes for the
            // second cut to shorten it.
            const QString cut = dir.file(QStringLiteral("cut-") + name);
            testsupport::writeBytes(cut, whole.left(size));
            const QString message = errorOf(cut);
            EXPECT_TRUE(message.contains(cut)) << name.toStdString() << " " << size << ": " << message.toStdString();
        }
        // Random bytes in place of the catalogue's pages: an error or a
        // partial read, never a crash.
        QByteArray spoiled = whole;
        // Keeps the first 4096 bytes, so the file still begins as an Access file, and overwrites
        // bytes 4096 to 24575, or up to the end of a shorter file. The type is named for qMin
        // because size() and the product have different integer types.
        for (qsizetype i = 4096; i < qMin<qsizetype>(spoiled.size(), 4096 * 6); ++i)
            spoiled[i] = char(generator.bounded(256));
        const QString bad = dir.file(QStringLiteral("spoiled-") + name);
        testsupport::writeBytes(bad, spoiled);
        const QString message = errorOf(bad);
        if (!message.isEmpty())
            EXPECT_TRUE(message.contains(bad)) << message.toStdString();
    }
}

TEST_F(MSAccessDriverTest, ScriptsGenerateButFilesAreNeverWritten)
{
    // The first half of the test needs no file: a small model is turned into script text, with the
    // second argument of GenerateCreateScript true. The second half passes false, which asks for a
    // run on the file.
    TBRNDataDictionary model;
    model.SetDBID(QStringLiteral("msaccess2003"));
    auto* parent = static_cast<TBRNEntity*>(model.AddNewNamed(ClassOf<TBRNEntity>(), QStringLiteral("Customer")));
    TBRNAttribute* key = parent->AddAttribute(false);
    key->SetName(QStringLiteral("Id"));
    key->DataType->SetDataType(QStringLiteral("COUNTER"));
    key->SetPrimaryKey(true);
    TBRNAttribute* name = parent->AddAttribute(false);
    name->SetName(QStringLiteral("Name"));
    name->DataType->SetDataType(QStringLiteral("TEXT"));
    name->DataType->SetLength(QStringLiteral("80"));
    name->SetNotNull(true);

    // The restructure object belongs to the connection and is borrowed here, so it works with the
    // same settings and must not outlive it.
    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    rs->Script.clear();
    ASSERT_TRUE(rs->GenerateCreateScript(&model, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString script = rs->Script.join(QLatin1Char('\n'));
    EXPECT_TRUE(script.contains(QStringLiteral("CREATE TABLE [Customer]"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("[Id] COUNTER"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("[Name] TEXT(80) NOT NULL"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("PRIMARY KEY ([Id])"))) << script.toStdString();
    // New tables have no old rows to bring over, so the create script has no use for a SELECT.
    EXPECT_FALSE(script.contains(QStringLiteral("SELECT"))) << script.toStdString();

    // A run on a file stops with the one message and leaves the file as it was.
    ACCESSTEST_NEED_FIXTURES(accesstest::FixtureFiles());
    const QString file = copyOf(QStringLiteral("testV1997.mdb"));
    // The whole content is kept for comparison, since a changed size or time alone would not show
    // a write in place.
    const QByteArray before = testsupport::readBytes(file);
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), file);
    // Messages of the script run must be gone before this run, because the count below expects the
    // read-only message exactly once, not once per statement.
    rs->Clear();
    EXPECT_FALSE(rs->GenerateCreateScript(&model, false));
    const QString messages = rs->Messages.join(QLatin1Char('\n'));
    EXPECT_EQ(messages.count(TMSAccessConnection::ReadOnlyMessage()), 1) << messages.toStdString();
    EXPECT_EQ(testsupport::readBytes(file), before);
    // Connect stands inside the try block too. Should it throw instead of the statement, its
    // message would differ from ReadOnlyMessage and the comparison in the handler would fail.
    try {
        connection.Connect();
        connection.ExecuteSQL(QStringLiteral("DROP TABLE [Table1]"));
        ADD_FAILURE() << "a statement ran";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), TMSAccessConnection::ReadOnlyMessage());
    }
    EXPECT_EQ(testsupport::readBytes(file), before);
}

TEST_F(MSAccessDriverTest, TheSharedModelGivesAnAccessScriptForEveryVersion)
{
    // No Access engine runs here: the statements are checked for Access's
    // own forms (brackets, TEXT(n), named constraints, CHECK from Jet 4 on).
    for (const char* target : {"msaccess97", "msaccess2000", "msaccess2003", "msaccess2007"}) {
        SCOPED_TRACE(target);
        // The three later targets must write a CHECK constraint and a DECIMAL price; for
        // msaccess97 the CHECK must be absent and the price is FLOAT.
        const bool jet4 = QLatin1String(target) != QLatin1String("msaccess97");
        // A new connection and model for each target keep settings, messages and script lines of
        // one version from reaching the next.
        TMSAccessConnection writer;
        writer.SetDBID(QLatin1String(target));
        TBRNDataDictionary model;
        model.SetDBID(QLatin1String(target));
        livefix::livefix_Build(model);
        TDBRestructure* rs = writer.Restructure.get();
        rs->Clear();
        rs->Script.clear();
        ASSERT_TRUE(rs->GenerateCreateScript(&model, true)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        const QString script = rs->Script.join(QLatin1Char('\n'));
        // The table name order is a reserved word in SQL and works as a name only in brackets. The
        // other texts cover a sized text column, a named key over two columns in their order, a
        // unique index, a descending index and a named foreign key.
        for (const char* part :
             {"CREATE TABLE [order]", "[name] TEXT(100) NOT NULL", "CONSTRAINT [pk_product] PRIMARY KEY ([product_code], [product_variant])",
              "CREATE UNIQUE INDEX [ux_order_line_product] ON [order_line]",
              "CREATE INDEX [ix_product_price] ON [product] ([price] DESC)",
              "ALTER TABLE [order] ADD CONSTRAINT [fk_order_customer] FOREIGN KEY ([customer_id]) REFERENCES [customer] ([customer_id])"})
            EXPECT_TRUE(script.contains(QLatin1String(part))) << part << "\n" << script.toStdString();
        // Comparing with jet4 checks both directions: the constraint must be there for the later
        // versions and must be missing for msaccess97.
        EXPECT_EQ(script.contains(QStringLiteral("ADD CONSTRAINT [ck_customer_status] CHECK (status IN ('A', 'I'))")), jet4)
            << script.toStdString();
        EXPECT_EQ(script.contains(QStringLiteral("[price] ") + (jet4 ? QStringLiteral("DECIMAL(10,2)") : QStringLiteral("FLOAT"))), true)
            << script.toStdString();
        // Every column has its type and every constraint its name.
        EXPECT_FALSE(script.contains(QStringLiteral("]  "))) << script.toStdString();
        EXPECT_FALSE(script.contains(QStringLiteral("CONSTRAINT  "))) << script.toStdString();

        rs->Clear();
        rs->Script.clear();
        ASSERT_TRUE(rs->GenerateDropScript(&model)) << rs->Messages.join(QLatin1Char('\n')).toStdString();
        const QString drop = rs->Script.join(QLatin1Char('\n'));
        // A foreign key is dropped through its child table, and Access wants the table named when
        // an index is dropped. These checks look for the statements and do not test their order.
        EXPECT_TRUE(drop.contains(QStringLiteral("ALTER TABLE [order] DROP CONSTRAINT [fk_order_customer]"))) << drop.toStdString();
        EXPECT_TRUE(drop.contains(QStringLiteral("DROP INDEX [ix_order_customer] ON [order]"))) << drop.toStdString();
        EXPECT_TRUE(drop.contains(QStringLiteral("DROP TABLE [customer]"))) << drop.toStdString();
    }
}

TEST_F(MSAccessDriverTest, ANullKeyIsTestedWithIsNull)
{
    // BuildDeleteSQL and BuildUpdateSQL are checked as text alone, so the test needs neither a
    // file nor an open connection.
    TDBQuery* query = connection.DefaultQuery.get();
    ASSERT_NE(query, nullptr);
    const std::vector<TDBColumnRef> columns = {{QStringLiteral("Id"), QStringLiteral("INTEGER")},
                                               {QStringLiteral("Code"), QStringLiteral("TEXT")},
                                               {QStringLiteral("Name"), QStringLiteral("TEXT")}};
    // The third argument names the key columns and the last one those whose value is NULL. Id thus
    // gets a comparison with a value and Code gets IS NULL. In SQL "= NULL" is not true for any
    // row, so a statement written that way would miss the row it is meant for.
    const QString del = query->BuildDeleteSQL(QStringLiteral("[Item]"), columns, {QStringLiteral("Id"), QStringLiteral("Code")},
                                              {QStringLiteral("Code")});
    EXPECT_TRUE(del.startsWith(QStringLiteral("DELETE FROM [Item] WHERE [Id] = "))) << del.toStdString();
    EXPECT_TRUE(del.endsWith(QStringLiteral(" AND [Code] IS NULL"))) << del.toStdString();
    EXPECT_FALSE(del.contains(QStringLiteral("= NULL"))) << del.toStdString();
    // Here Name is the column to change and Code, which is NULL, is the whole key, so the
    // condition consists of the IS NULL test alone.
    const QString update = query->BuildUpdateSQL(QStringLiteral("[Item]"), {columns.at(2)}, {columns.at(1)},
                                                 {QStringLiteral("Code")});
    EXPECT_TRUE(update.endsWith(QStringLiteral("WHERE [Code] IS NULL"))) << update.toStdString();
}

TEST_F(MSAccessDriverTest, AChangedTableIsRecreatedAndEveryRelationshipAddedAgain)
{
    ACCESSTEST_NEED_FIXTURES(accesstest::FixtureFiles());
    const QString file = copyOf(QStringLiteral("indexTestV2003.mdb"));
    const QByteArray before = testsupport::readBytes(file);
    connection.ConnectionParameters.SetValue(QStringLiteral("DatabaseFile"), file);
    connection.Connect();
    TBRNDataDictionary database;
    ASSERT_TRUE(load(database));
    // The rest of the test needs no open file: the alter script is made from the two dictionaries
    // in memory.
    connection.Disconnect();
    TBRNDataDictionary model;
    // The model starts as an exact copy of what was loaded, so the added column note is the one
    // difference, and whatever else the script does must follow from it.
    model.CopyFrom(database);
    auto* table2 = static_cast<TBRNEntity*>(model.FindEntity(QStringLiteral("Table2")));
    ASSERT_NE(table2, nullptr);
    TBRNAttribute* added = table2->AddAttribute();
    added->SetName(QStringLiteral("note"));
    added->DataType->SetDataType(QStringLiteral("MEMO"));

    TDBRestructure* rs = connection.Restructure.get();
    rs->Clear();
    rs->Script.clear();
    // The wanted model comes first and the state of the database second; the last argument asks
    // for a script without running it.
    ASSERT_TRUE(rs->GenerateAlterScript(&model, &database, nullptr, true))
        << rs->Messages.join(QLatin1Char('\n')).toStdString();
    const QString script = rs->Script.join(QLatin1Char('\n'));
    // The table goes through a copy that keeps its rows.
    EXPECT_TRUE(script.contains(QStringLiteral("INSERT INTO [Table2]"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("[note] MEMO"))) << script.toStdString();
    // Both relationships of the file go and come back, also the one whose
    // tables did not change.
    for (const char* name : {"Table2Table1", "Table3Table1"}) {
        EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE [Table1] DROP CONSTRAINT [%1]").arg(QLatin1String(name))))
            << name << "\n" << script.toStdString();
        EXPECT_TRUE(script.contains(QStringLiteral("ALTER TABLE [Table1] ADD CONSTRAINT [%1] FOREIGN KEY").arg(QLatin1String(name))))
            << name << "\n" << script.toStdString();
    }
    // The old and the new Table2 differ by the column note, so the statements that carry the rows
    // over have to list their columns.
    EXPECT_FALSE(script.contains(QStringLiteral("SELECT *"))) << script.toStdString();
    // Access cannot rename a table: the rows come back into a table of the
    // old name, which gets its key after them.
    const qsizetype back = script.indexOf(QStringLiteral("INSERT INTO [Table2] "));
    const qsizetype key = script.lastIndexOf(QStringLiteral("ALTER TABLE [Table2] ADD CONSTRAINT [PrimaryKey] PRIMARY KEY ([id])"));
    // indexOf gives -1 for a text that is not found. The first check rules that out for the
    // insert, and a key position behind the insert rules it out for the key as well.
    EXPECT_GT(back, 0) << script.toStdString();
    EXPECT_GT(key, back) << script.toStdString();
    EXPECT_EQ(testsupport::readBytes(file), before);
}
