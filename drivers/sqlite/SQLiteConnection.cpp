/*
 * Opens an SQLite file and fills a data dictionary from its catalogue. LoadTables rebuilds each
 * table by parsing the CREATE TABLE text stored in sqlite_master, then adds indexes and triggers
 * to it; LoadRelationships links tables that are already in the dictionary, and LoadViews cuts
 * stored view statements down to their queries. During LoadFromDatabase, TableRows reads each
 * catalogue list with one statement and hands out the rows by table name, so the loaders share
 * caches that are cleared when a load begins. The parsed table texts are kept too, because
 * foreign-key names are looked up in them later.
 */
#include "drivers/sqlite/SQLiteConnection.h"
#include "model/NameTemplates.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "dbms/SQLTextUtils.h"
#include "drivers/sqlite/SQLiteRestructure.h"
#include "drivers/sqlite/SQLiteTableText.h"
#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QFileInfo>
#include <QMap>

namespace {

// The name goes through Latin-1, so pass plain ASCII column names or aliases here.
QString sqlite_Field(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// A name as the content of an SQL string literal.
QString sqlite_Literal(const QString& text)
{
    QString value = text;
    // Quotes are doubled before the outer pair is added, so the name it's becomes 'it''s' and
    // cannot end the literal early.
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

// Turns a default that is one complete string literal into its plain content and returns anything
// else as it was. So 'it''s' gives it's, while 0, CURRENT_DATE and the expression 'a' || 'b' come
// back unchanged.
QString TSQLiteConnection::DefaultValue(const QString& text)
{
    const qsizetype n = text.size();
    if (n < 2 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\''))
        return text;
    QString value;
    // The loop stays between the outer quotes, so i + 1 is at most the index of the closing quote
    // and at(i + 1) is in range.
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (text.at(i) == QLatin1Char('\'')) {
            // A quote inside must be followed by a second one that is not the closing quote. In
            // 'a' || 'b' the quote after a is followed by a space, so the text is an expression
            // and is returned whole.
            if (text.at(i + 1) != QLatin1Char('\'') || i + 1 == n - 1)
                return text; // the literal ends before the text does
            // Steps over the first quote of the pair, so that one quote is appended for two.
            ++i;
        }
        value.append(text.at(i));
    }
    return value;
}

// --- Connection -------------------------------------------------------------------------

TSQLiteConnection::TSQLiteConnection() : TQtPackDBConnection(QStringLiteral("QSQLITE"))
{
    Restructure = std::make_unique<TSQLiteRestructure>(this);
    // A virtual call in a constructor runs this class's own version, so the query is a
    // TSQLiteQuery even if a class derived from this one overrides CreateQuery.
    DefaultQuery = CreateQuery();
}

// The order matters: the default query was created over AccessConnection, so it is released before
// that connection is closed.
TSQLiteConnection::~TSQLiteConnection()
{
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

// The re_ aliases are the names by which callers fetch the columns, as LoadTables does with
// RE_TABLENAME and RE_SQLSCRIPT, so an alias and its readers must change together. %tablename is a
// placeholder that has to be replaced before the text is run. A kind without a query here gives an
// empty string.
QString TSQLiteConnection::GetMetadataQuery(int kind)
{
    switch (kind) {
    case mqTableNames:
        return QStringLiteral("select name as re_tablename  from sqlite_master "
                              " WHERE type = 'table' and  name not like 'sqlite_%' ");
    case mqTables:
        return QStringLiteral("select name as re_tablename, sql as re_sqlscript  from sqlite_master "
                              " WHERE type = 'table' and  name not like 'sqlite_%' ");
    case mqTableTriggers:
        return QStringLiteral("select name as re_triggername, sql as re_body  from sqlite_master "
                              " WHERE type = 'trigger' and tbl_name = '%tablename' ");
    case mqTableIndexes:
        return QStringLiteral("PRAGMA index_list ('%tablename') ");
    case mqViews:
        return QStringLiteral("select name as re_viewname, sql as re_body  from sqlite_master "
                              " WHERE type = 'view' and  name not like 'sqlite_%' ");
    case mqRelationships:
        return QStringLiteral("PRAGMA foreign_key_list ('%tablename')");
    default:
        return QString();
    }
}

// Builds an entity from a stored CREATE TABLE text and returns it, or returns null without
// touching the dictionary when there is no dictionary or the text does not parse. Key columns are
// collected first and marked at the end, because a table-level PRIMARY KEY may follow the columns
// and set its own order. Foreign keys are left to LoadRelationships, which needs the parent tables
// to exist.
TBRNEntity* TSQLiteConnection::ParseStoredCreateTable(TBRNDataDictionary* dictionary, const QString& text)
{
    TSQLiteTableText parsed;
    if (!dictionary || !parsed.Parse(text))
        return nullptr;
    auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), parsed.Name));
    entity->TableOptions = parsed.Options;
    QList<TBRNAttribute*> keyColumns;
    QString keyName;
    for (const TSQLiteColumnText& c : parsed.Columns) {
        TBRNAttribute* attribute = entity->AddAttribute(false); // named right away
        attribute->SetName(c.Name);
        TBRNDataType* type = attribute->DataType.get();
        type->SetDataType(c.TypeName.toUpper());
        type->SetLength(c.Length);
        // An empty scale leaves the type's precision alone, whereas a written scale of 0 is set as
        // 0.
        if (!c.Scale.isEmpty())
            type->SetPrecision(c.Scale.toInt());
        if (c.AutoIncrement)
            type->SetAutoNumber(true);
        attribute->SetNotNull(c.NotNull);
        // A quoted default is stored without its quotes; numbers and expressions keep their text.
        attribute->SetDefaultValue(DefaultValue(c.Default));
        attribute->Collation = c.Collation;
        if (!c.Check.isEmpty()) {
            attribute->SetCheckExpression(c.Check);
            attribute->CheckCon()->SetNameTemplate(EscapeNameTemplate(c.CheckName));
        }
        if (c.PrimaryKey) {
            keyColumns.append(attribute);
            keyName = c.PrimaryKeyName;
        }
        // UNIQUE written on a column becomes a table constraint over that single column, the same
        // form as a UNIQUE clause at the end of the statement.
        if (c.Unique) {
            TBRNConstraint* unique = entity->AddTableConstraint(ctUnique, clTable);
            unique->AttributeIDs.AddAttribute(attribute);
            unique->SetNameTemplate(EscapeNameTemplate(c.UniqueName));
            unique->Selected = true; // written inside the table's statement
        }
        Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, attribute->Name));
    }
    for (const TSQLiteTableConstraintText& c : parsed.Constraints) {
        switch (c.Kind) {
        case TSQLiteTableConstraintText::PrimaryKey:
            // The table-level clause decides both the members and the order of the key, so
            // anything collected from the columns is dropped first.
            keyColumns.clear();
            for (const QString& name : c.Columns)
                if (TBRNAttribute* attribute = entity->FindAttributeByName(name))
                    keyColumns.append(attribute);
            keyName = c.Name;
            break;
        case TSQLiteTableConstraintText::Unique: {
            TBRNConstraint* unique = entity->AddTableConstraint(ctUnique, clTable);
            // A name that matches no attribute of the entity is skipped.
            for (const QString& name : c.Columns)
                if (TBRNAttribute* attribute = entity->FindAttributeByName(name))
                    unique->AttributeIDs.AddAttribute(attribute);
            unique->SetNameTemplate(EscapeNameTemplate(c.Name));
            unique->Selected = true;
            break;
        }
        case TSQLiteTableConstraintText::Check: {
            TBRNConstraint* check = entity->AddTableConstraint(ctCheck, clTable);
            check->Value = c.Expression;
            check->SetNameTemplate(EscapeNameTemplate(c.Name));
            check->Selected = true;
            break;
        }
        case TSQLiteTableConstraintText::ForeignKey:
            // The relationships come from the foreign-key list.
            break;
        }
    }
    // Attributes are marked in key order, not column order: for columns a, b with PRIMARY KEY (b,
    // a), b is marked first.
    for (TBRNAttribute* attribute : std::as_const(keyColumns))
        attribute->SetPrimaryKey(true);
    if (!keyColumns.isEmpty())
        entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(keyName));
    // The key is taken before parsed is moved from, since its Name cannot be relied on afterwards.
    // LoadRelationships looks the text up with the same toUpper, so both places must fold names
    // alike.
    const QString key = parsed.Name.toUpper();
    m_tableTexts.insert(key, std::move(parsed));
    return entity;
}

// Returns the catalogue rows of one table with the leading table-name column removed, so callers
// count their columns from the one after it. The select must have the table name as its first
// column and already end in a WHERE clause, because a further condition is appended with AND
// outside a load.
QList<QStringList> TSQLiteConnection::TableRows(TCatalogue& catalogue, const QString& select, const QString& order,
                                                const QString& table)
{
    // During a load one statement reads the rows of all tables; otherwise
    // the table's own rows are read.
    if (m_loading) {
        // The first table asked for triggers the read for all tables; later calls are answered
        // from the map. Read is set after the rows are stored, so a failed statement is tried
        // again at the next call.
        if (!catalogue.Read) {
            for (QStringList& row : CatalogueRows(select + QStringLiteral(" ORDER BY ") + order)) {
                const QString name = row.takeFirst();
                catalogue.ByTable[name].append(row);
            }
            catalogue.Read = true;
        }
        // The lookup is exact, letter case included, and a table without rows gives an empty list.
        return catalogue.ByTable.value(table);
    }
    QList<QStringList> rows = CatalogueRows(select + QStringLiteral(" AND m.name = ") + sqlite_Literal(table)
                                            + QStringLiteral(" ORDER BY ") + order);
    for (QStringList& row : rows)
        row.removeFirst();
    return rows;
}

// Switches TableRows to its cached mode for the length of the base class's load. The caches are
// emptied first, so rows of an earlier load, perhaps from another file, are not handed out again.
void TSQLiteConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    m_loading = true;
    m_tableTexts.clear();
    m_indexRows = TCatalogue();
    m_triggerRows = TCatalogue();
    m_keyRows = TCatalogue();
    try {
        TDBConnection::LoadFromDatabase(dictionary);
    } catch (...) {
        // The flag must go down on failure too; otherwise later single-table reads would be
        // answered from the caches of the broken load.
        m_loading = false;
        throw;
    }
    m_loading = false;
}

// Each table is built completely before its indexes and triggers are read, because index columns
// are resolved through the entity's attributes.
void TSQLiteConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving tables. "), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(GetMetadataQuery(mqTables));
        for (; !query->Eof(); query->Next()) {
            const QString name = sqlite_Field(query.get(), "RE_TABLENAME");
            if (!IsTableToLoad(name))
                continue;
            const QString text = sqlite_Field(query.get(), "RE_SQLSCRIPT");
            // An empty or unreadable statement costs only that table: the error is logged and the
            // loop goes on with the next one.
            TBRNEntity* entity = text.isEmpty() ? nullptr : ParseStoredCreateTable(dictionary, text);
            if (!entity) {
                Log(TBRNLogger::Error, nullptr,
                    QStringLiteral("Error while retrieving table \"%1\". Its stored statement could not be read.")
                        .arg(name));
                continue;
            }
            ReportObjectAdded(QStringLiteral("table"), entity);
            LoadIndexes(entity);
            LoadTableTriggers(entity);
        }
    });
}

// Reads one row per key column and groups them by index name. SQLite's index_xinfo also lists the
// row id or key columns it appends to an index, with key = 0, and the ix.key = 1 condition keeps
// those out. After TableRows the columns are 0 index name, 1 unique flag, 2 column name, 3
// descending flag and 4 the CREATE INDEX text.
void TSQLiteConnection::LoadIndexes(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngIndexes")))
        return;
    const QStringList codes = DatabaseSettings()->idxtypecodes;
    // The spelling from the settings is preferred, so the index type equals an entry of that list;
    // the upper-case word serves when the list has none.
    QString uniqueCode = QStringLiteral("UNIQUE");
    for (const QString& code : codes)
        if (code.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0)
            uniqueCode = code;
    LoadGuarded(QStringLiteral("Error while retrieving index(es) for table \"%1\".").arg(entity->Name), [&] {
        // The indexes in the order they were made (index_list gives the
        // newest first), each with its key columns and its statement; the
        // automatic indexes of keys and unique constraints are left out.
        const QList<QStringList> rows = TableRows(
            m_indexRows,
            QStringLiteral("SELECT m.name, il.name, il.\"unique\", ix.name, ix.\"desc\", s.sql FROM sqlite_master m"
                           " JOIN pragma_index_list(m.name) il JOIN pragma_index_xinfo(il.name) ix"
                           " LEFT JOIN sqlite_master s ON s.type = 'index' AND s.name = il.name"
                           " WHERE m.type = 'table' AND ix.key = 1 AND il.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
            QStringLiteral("m.name, il.seq DESC, ix.seqno"), entity->Name);
        TBRNIndex* index = nullptr;
        QString current;
        for (const QStringList& row : rows) {
            const QString name = row.value(0);
            // A change of name starts a new index. This relies on the ORDER BY keeping an index's
            // rows together: an index over (a, b DESC) arrives as two rows, the first creating it
            // and both adding a column.
            if (!index || name != current) {
                current = name;
                index = entity->AddIndex();
                // A plain index takes the first code of the list, or an empty text when the list
                // is empty.
                index->IndexType = row.value(1) == QLatin1String("1") ? uniqueCode : codes.value(0);
                index->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
                // A partial index keeps its WHERE clause as its options.
                const QString sql = row.value(4);
                // The clause is cut one character after the match, which drops the leading space:
                // "CREATE INDEX i ON t (a) WHERE b > 0" gives the options "WHERE b > 0". For an
                // index without the clause the search gives -1 and the options stay unset.
                const qsizetype where = sql.lastIndexOf(QLatin1String(" WHERE "), -1, Qt::CaseInsensitive);
                if (where > 0 && where > sql.lastIndexOf(QLatin1Char(')')) - 1 && sql.indexOf(QLatin1Char(')')) < where)
                    index->IndexOptions = sql.mid(where + 1).trimmed();
            }
            if (TBRNAttribute* attribute = entity->FindAttributeByName(row.value(2))) {
                TBRNIndexColumn* column = index->AddColumn(attribute);
                if (row.value(3) == QLatin1String("1"))
                    column->SortOption = QStringLiteral("DESC");
            }
        }
    });
}

void TSQLiteConnection::LoadTableTriggers(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving trigger(s) for table \"%1\".").arg(entity->Name), [&] {
        const QList<QStringList> rows = TableRows(
            m_triggerRows, QStringLiteral("SELECT m.tbl_name, m.name, m.sql FROM sqlite_master m WHERE m.type = 'trigger'"),
            QStringLiteral("m.tbl_name, m.rowid"), entity->Name);
        for (const QStringList& row : rows) {
            TBRNTrigger* trigger = entity->AddTrigger();
            trigger->SetName(row.value(0));
            // The complete CREATE TRIGGER statement is kept as the code, not just the body.
            // Percent signs are escaped last, after the text has been tidied.
            trigger->Code = TBRNTemplateText::EscapeCodePercents(TrimLinesRight(RemoveLeadingTabs(row.value(1))));
            Log(TBRNLogger::Info, nullptr,
                QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
        }
    });
}

void TSQLiteConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    QList<TBRNNamedObject*> tables;
    dictionary->GetEntities(tables);
    // The tables by name as SQLite compares names (ASCII letters in any case).
    QHash<QString, TBRNEntity*> byName;
    // When two names fold to the same key, the first table in the list is kept.
    for (TBRNNamedObject* object : std::as_const(tables))
        if (!byName.contains(DbObjUpperAscii(object->Name)))
            byName.insert(DbObjUpperAscii(object->Name), static_cast<TBRNEntity*>(object));
    for (TBRNNamedObject* object : std::as_const(tables)) {
        auto* child = static_cast<TBRNEntity*>(object);
        LoadGuarded(QStringLiteral("Error while retrieving relationships."), [&] {
            // One foreign key per id, its columns in order; the list numbers
            // the newest key 0, so the keys are taken from the highest id down.
            const QList<QStringList> rows = TableRows(
                m_keyRows,
                QStringLiteral("SELECT m.name, fk.id, fk.\"table\", fk.\"from\", fk.\"to\", fk.on_update, fk.on_delete"
                               " FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) fk WHERE m.type = 'table'"),
                QStringLiteral("m.name, fk.id DESC, fk.seq"), child->Name);
            // A table without a kept text gives an empty parse result here, not an error.
            const TSQLiteTableText stored = m_tableTexts.value(child->Name.toUpper());
            // Each pass handles the rows [first, end) that share a key id. With ids 1, 1, 0 the
            // first pass takes rows 0 and 1 as a two-column key and the second takes row 2. The
            // columns are 0 id, 1 parent table, 2 child column, 3 parent column, 4 update rule and
            // 5 delete rule.
            for (qsizetype first = 0; first < rows.size();) {
                qsizetype end = first;
                while (end < rows.size() && rows.at(end).value(0) == rows.at(first).value(0))
                    ++end;
                const QStringList& key = rows.at(first);
                TBRNEntity* parent = byName.value(DbObjUpperAscii(key.value(1)));
                QList<std::pair<TBRNAttribute*, TBRNAttribute*>> pairs;
                QStringList from;
                // Without a known parent the loop does not run, so pairs stays empty. For a key
                // without named parent columns, i - first is the column's position in the key, and
                // so the position of its partner in the parent's primary key.
                for (qsizetype i = first; parent && i < end; ++i) {
                    from.append(rows.at(i).value(2));
                    TBRNAttribute* childColumn = child->FindAttributeByName(rows.at(i).value(2));
                    // A key that names no parent columns refers to the parent's primary key.
                    TBRNAttribute* parentColumn =
                        rows.at(i).value(3).isEmpty()
                            ? dynamic_cast<TBRNAttribute*>(
                                  parent->PrimaryKey->GetAttributeIDs().GetAttribute(int(i - first)))
                            : parent->FindAttributeByName(rows.at(i).value(3));
                    if (childColumn && parentColumn)
                        pairs.append(std::make_pair(parentColumn, childColumn));
                }
                // A key is taken whole or not at all: one unresolved column makes pairs shorter
                // than the group, and no relationship with missing columns is created.
                if (parent && pairs.size() == end - first) {
                    // The delete rule is passed before the update rule, the reverse of their order
                    // in the query.
                    TBRNRelationship* relationship = AddLoadedRelationship(
                        dictionary, parent, child, stored.ForeignKeyName(key.value(1), from),
                        ReferentialRuleFromText(key.value(5)), ReferentialRuleFromText(key.value(4)));
                    // SQLite writes foreign keys inside the child's statement only.
                    relationship->ForeignKeyConstraint->Selected = true;
                    for (const auto& [parentColumn, childColumn] : std::as_const(pairs))
                        relationship->AddPair(parentColumn->ID, childColumn->ID);
                }
                // Stands outside the condition so that a skipped key is passed over too; otherwise
                // the loop would not end.
                first = end;
            }
        });
    }
}

QString TSQLiteConnection::ViewQuery(const QString& storedText)
{
    // "CREATE [TEMP] VIEW [IF NOT EXISTS] name [(columns)] AS query": the
    // query begins after the first AS that stands outside quotes, comments and
    // parentheses.
    const QString text = storedText;
    static const TSQLSkipRules rules = SQLSkipRulesForDialect(QStringLiteral("sqlite"));
    // Depth keeps an AS inside a column list or other parentheses from being taken. For CREATE
    // VIEW "as" (x) AS SELECT 1, the quoted name is skipped as a span, (x) is passed at depth 1,
    // and the result is "SELECT 1".
    int depth = 0;
    for (qsizetype i = 0; i < text.size();) {
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind != TSQLSpanKind::None) {
            // Moves at least one character on, even if a span reports an end that is not past its
            // start, so the scan cannot stall.
            i = span.End > i ? span.End : i + 1;
            continue;
        }
        // AS counts as a word only with white space before it and white space or the end of the
        // text after it, so the letters inside a name such as base_as are passed over.
        const QChar c = text.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i > 0 && text.at(i - 1).isSpace()
                 && text.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
                 && (i + 2 >= text.size() || text.at(i + 2).isSpace()))
            return text.mid(i + 2).trimmed();
        ++i;
    }
    // Without a matching AS the text is returned untouched, so nothing of the view is lost.
    return storedText;
}

// The base class stores what the view query returns as re_body, which in SQLite is the full CREATE
// VIEW statement, so it is shortened afterwards.
void TSQLiteConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadViews(dictionary);
    if (!dictionary)
        return;
    QList<TBRNNamedObject*> views;
    dictionary->GetViews(views);
    for (TBRNNamedObject* object : std::as_const(views)) {
        auto* view = static_cast<TBRNView*>(object);
        // The loop sees all views of the dictionary, including ones present before this load;
        // those whose code no longer begins with CREATE are left alone.
        if (view->Code.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            view->Code = ViewQuery(view->Code);
    }
}

// The query is given the address of this object's AccessConnection, so it must not outlive the
// connection object.
std::unique_ptr<TDBQuery> TSQLiteConnection::CreateQuery()
{
    return std::make_unique<TSQLiteQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TSQLiteConnection::CreateScript()
{
    return std::make_unique<TSQLiteScript>(this);
}

void TSQLiteConnection::Connect()
{
    // SQLite normally creates a missing file when opening it, so the path is checked first; a
    // mistyped name is refused instead of becoming a new empty database. The check comes before
    // Close, so a refused name leaves an open connection as it was.
    const QString file = ConnectionParameters.GetValue(QStringLiteral("databasefile"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw EDBError(QStringLiteral("Database filename does not exist."));
    AccessConnection.Close();
    AccessConnection.DatabaseName = file;
    AccessConnection.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    AccessConnection.Open();
    // SQLite reads the file first when asked something: a file that is no
    // database (or one encrypted by another library) fails here, not later.
    try {
        // The probe reads sqlite_master, which forces the file header to be read. An empty
        // database passes, as a count of 0 is still an answer.
        TQtPackDataSet probe(&AccessConnection);
        probe.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM sqlite_master")};
        probe.Open();
        probe.Close();
    } catch (const std::exception& e) {
        // Closed before the error is raised, so a failed probe does not leave the connection open
        // on an unusable file.
        AccessConnection.Close();
        // The password is masked in the driver's message before it is shown. File and message are
        // filled in by one arg call, so a "%2" in the file name is not taken for a placeholder.
        throw EDBError(QStringLiteral("\"%1\" cannot be read as an SQLite database. %2")
                           .arg(file, AccessConnection.HidePassword(LoadErrorMessage(e))));
    }
}

// --- Query ------------------------------------------------------------------------------

int TSQLiteQuery::GetRecordCount()
{
    // Before a data set exists the count is 0, and a negative count, which Qt uses for an unknown
    // number of rows, is raised to 0.
    return DataSet ? qMax(0, DataSet->RowsAffected()) : 0;
}

// --- Script -----------------------------------------------------------------------------

void TSQLiteScript::ParseStatements()
{
    // The lines are joined before splitting because a statement may span several of them. New
    // statements are appended to Statements; earlier ones are not removed here.
    for (const QString& text : SplitSQLiteScript(Script.join(QStringLiteral("\r\n")))) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = text;
        Statements.push_back(std::move(statement));
    }
}

// Must run before a connection of the kind "sqlite" is requested. The registered function makes a
// new connection object at each call.
void RegisterSQLiteDriver()
{
    RegisterDBConnectionClass(QStringLiteral("sqlite"), [] { return std::make_unique<TSQLiteConnection>(); });
}
