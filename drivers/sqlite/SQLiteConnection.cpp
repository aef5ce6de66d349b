#include "drivers/sqlite/SQLiteConnection.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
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
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QFileInfo>
#include <QMap>

namespace {

QString sqlite_Field(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// A name as the content of an SQL string literal.
QString sqlite_Literal(const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

QString sqlite_Fill(QString text, const QString& table)
{
    // The literal is put in after the search, so its text is never read again.
    const qsizetype at = text.indexOf(QStringLiteral("'%tablename'"));
    if (at >= 0)
        text.replace(at, 12, sqlite_Literal(table));
    return text;
}

} // namespace

QString TSQLiteConnection::DefaultValue(const QString& text)
{
    const qsizetype n = text.size();
    if (n < 2 || text.front() != QLatin1Char('\'') || text.back() != QLatin1Char('\''))
        return text;
    QString value;
    for (qsizetype i = 1; i < n - 1; ++i) {
        if (text.at(i) == QLatin1Char('\'')) {
            if (text.at(i + 1) != QLatin1Char('\'') || i + 1 == n - 1)
                return text; // the literal ends before the text does
            ++i;
        }
        value.append(text.at(i));
    }
    return value;
}

// --- Connection -------------------------------------------------------------------------

TSQLiteConnection::TSQLiteConnection()
{
    Restructure = std::make_unique<TSQLiteRestructure>(this);
    DefaultQuery = CreateQuery();
}

TSQLiteConnection::~TSQLiteConnection()
{
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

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

TBRNEntity* TSQLiteConnection::ParseStoredCreateTable(TBRNDataDictionary* dictionary, const QString& text)
{
    TSQLiteTableText parsed;
    if (!dictionary || !parsed.Parse(text))
        return nullptr;
    auto* entity = static_cast<TBRNEntity*>(dictionary->AddNew(ClassOf<TBRNEntity>()));
    entity->SetName(parsed.Name);
    entity->TableOptions = parsed.Options;
    QList<TBRNAttribute*> keyColumns;
    QString keyName;
    for (const TSQLiteColumnText& c : parsed.Columns) {
        TBRNAttribute* attribute = entity->AddAttribute(true);
        attribute->SetName(c.Name);
        TBRNDataType* type = attribute->DataType.get();
        type->SetDataType(c.TypeName.toUpper());
        type->SetLength(c.Length);
        if (!c.Scale.isEmpty())
            type->SetPrecision(c.Scale.toInt());
        if (c.AutoIncrement)
            type->SetAutoNumber(true);
        attribute->SetNotNull(c.NotNull);
        attribute->SetDefaultValue(DefaultValue(c.Default));
        attribute->Collation = c.Collation;
        if (!c.Check.isEmpty()) {
            attribute->SetCheckExpression(c.Check);
            attribute->CheckCon->SetNameTemplate(c.CheckName);
        }
        if (c.PrimaryKey) {
            keyColumns.append(attribute);
            keyName = c.PrimaryKeyName;
        }
        if (c.Unique) {
            TBRNConstraint* unique = entity->AddTableConstraint(ctUnique, clTable);
            unique->AttributeIDs.AddAttribute(attribute);
            unique->SetNameTemplate(c.UniqueName);
            unique->Selected = true; // written inside the table's statement
        }
        Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, attribute->Name));
    }
    for (const TSQLiteTableConstraintText& c : parsed.Constraints) {
        switch (c.Kind) {
        case TSQLiteTableConstraintText::PrimaryKey:
            keyColumns.clear();
            for (const QString& name : c.Columns)
                if (TBRNAttribute* attribute = entity->FindAttributeByName(name))
                    keyColumns.append(attribute);
            keyName = c.Name;
            break;
        case TSQLiteTableConstraintText::Unique: {
            TBRNConstraint* unique = entity->AddTableConstraint(ctUnique, clTable);
            for (const QString& name : c.Columns)
                if (TBRNAttribute* attribute = entity->FindAttributeByName(name))
                    unique->AttributeIDs.AddAttribute(attribute);
            unique->SetNameTemplate(c.Name);
            unique->Selected = true;
            break;
        }
        case TSQLiteTableConstraintText::Check: {
            TBRNConstraint* check = entity->AddTableConstraint(ctCheck, clTable);
            check->Value = c.Expression;
            check->SetNameTemplate(c.Name);
            check->Selected = true;
            break;
        }
        case TSQLiteTableConstraintText::ForeignKey:
            // The relationships come from the foreign-key list.
            break;
        }
    }
    for (TBRNAttribute* attribute : std::as_const(keyColumns))
        attribute->SetPrimaryKey(true);
    if (!keyColumns.isEmpty())
        entity->PrimaryKey->SetNameTemplate(keyName);
    m_tableTexts.insert(parsed.Name.toUpper(), text);
    return entity;
}

void TSQLiteConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    m_tableTexts.clear();
    try {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(GetMetadataQuery(mqTables));
        for (; !query->Eof(); query->Next()) {
            const QString name = sqlite_Field(query.get(), "RE_TABLENAME");
            if (!IsTableToLoad(name))
                continue;
            const QString text = sqlite_Field(query.get(), "RE_SQLSCRIPT");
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
    } catch (const std::exception& e) {
        LogLoadError(QStringLiteral("Error while retrieving tables. "), e);
    }
}

void TSQLiteConnection::LoadIndexes(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngIndexes")))
        return;
    const QStringList codes = DatabaseSettings()->idxtypecodes;
    QString uniqueCode = QStringLiteral("UNIQUE");
    for (const QString& code : codes)
        if (code.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0)
            uniqueCode = code;
    try {
        std::unique_ptr<TDBQuery> list = OpenCatalogQuery(sqlite_Fill(GetMetadataQuery(mqTableIndexes), entity->Name));
        // PRAGMA index_list gives the newest index first.
        QList<std::pair<QString, bool>> indexes;
        for (; !list->Eof(); list->Next()) {
            const QString name = sqlite_Field(list.get(), "name");
            if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                indexes.prepend(std::make_pair(name, sqlite_Field(list.get(), "unique") == QLatin1String("1")));
        }
        list.reset();
        for (const auto& [name, unique] : std::as_const(indexes)) {
            TBRNIndex* index = entity->AddIndex();
            index->IndexType = codes.value(0);
            index->SetNameTemplate(name);
            if (unique)
                index->IndexType = uniqueCode;
            Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
            try {
                std::unique_ptr<TDBQuery> columns =
                    OpenCatalogQuery(QStringLiteral("PRAGMA index_xinfo (%1)").arg(sqlite_Literal(name)));
                for (; !columns->Eof(); columns->Next()) {
                    if (sqlite_Field(columns.get(), "key") != QLatin1String("1"))
                        continue;
                    const QString column = sqlite_Field(columns.get(), "name");
                    TBRNIndexColumn* indexColumn = nullptr;
                    if (TBRNAttribute* attribute = entity->FindAttributeByName(column))
                        indexColumn = index->AddColumn(attribute);
                    if (indexColumn && sqlite_Field(columns.get(), "desc") == QLatin1String("1"))
                        indexColumn->SortOption = QStringLiteral("DESC");
                }
                // A partial index keeps its WHERE clause as its options.
                std::unique_ptr<TDBQuery> stored = OpenCatalogQuery(
                    QStringLiteral("select sql from sqlite_master where type = 'index' and name = %1")
                        .arg(sqlite_Literal(name)));
                const QString sql = stored->Eof() ? QString() : sqlite_Field(stored.get(), "sql");
                const qsizetype where = sql.lastIndexOf(QLatin1String(" WHERE "), -1, Qt::CaseInsensitive);
                if (where > sql.lastIndexOf(QLatin1Char(')')) - 1 && where > 0 && sql.indexOf(QLatin1Char(')')) < where)
                    index->IndexOptions = sql.mid(where + 1).trimmed();
            } catch (const std::exception& e) {
                LogLoadError(QStringLiteral("Error while retrieving columns for index \"%1\".").arg(name), e);
            }
        }
    } catch (const std::exception& e) {
        LogLoadError(QStringLiteral("Error while retrieving index(es) for table \"%1\".").arg(entity->Name), e);
    }
}

void TSQLiteConnection::LoadTableTriggers(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    try {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(sqlite_Fill(GetMetadataQuery(mqTableTriggers), entity->Name));
        for (; !query->Eof(); query->Next()) {
            TBRNTrigger* trigger = entity->AddTrigger();
            trigger->SetName(sqlite_Field(query.get(), "RE_TRIGGERNAME"));
            trigger->Code = TrimLinesRight(RemoveLeadingTabs(sqlite_Field(query.get(), "RE_BODY")));
            Log(TBRNLogger::Info, nullptr,
                QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
        }
    } catch (const std::exception& e) {
        LogLoadError(QStringLiteral("Error while retrieving trigger(s) for table \"%1\".").arg(entity->Name), e);
    }
}

void TSQLiteConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    QList<TBRNNamedObject*> tables;
    dictionary->GetEntities(tables);
    for (TBRNNamedObject* object : std::as_const(tables)) {
        auto* child = static_cast<TBRNEntity*>(object);
        try {
            std::unique_ptr<TDBQuery> query =
                OpenCatalogQuery(sqlite_Fill(GetMetadataQuery(mqRelationships), child->Name));
            // One foreign key per id; the list gives the newest first.
            struct TKey {
                QString Parent, OnDelete, OnUpdate;
                QStringList From, To;
            };
            QMap<int, TKey> keys;
            for (; !query->Eof(); query->Next()) {
                TKey& key = keys[sqlite_Field(query.get(), "id").toInt()];
                key.Parent = sqlite_Field(query.get(), "table");
                key.OnDelete = sqlite_Field(query.get(), "on_delete");
                key.OnUpdate = sqlite_Field(query.get(), "on_update");
                key.From.append(sqlite_Field(query.get(), "from"));
                key.To.append(sqlite_Field(query.get(), "to"));
            }
            query.reset();
            TSQLiteTableText stored;
            stored.Parse(m_tableTexts.value(child->Name.toUpper()));
            for (auto it = keys.end(); it != keys.begin();) {
                --it;
                const TKey& key = it.value();
                auto* parent = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(key.Parent));
                if (!parent)
                    continue;
                QList<std::pair<TBRNAttribute*, TBRNAttribute*>> pairs;
                for (qsizetype i = 0; i < key.From.size(); ++i) {
                    TBRNAttribute* childColumn = child->FindAttributeByName(key.From.at(i));
                    // A key that names no parent columns refers to the parent's primary key.
                    TBRNAttribute* parentColumn = nullptr;
                    if (!key.To.at(i).isEmpty())
                        parentColumn = parent->FindAttributeByName(key.To.at(i));
                    else
                        parentColumn = dynamic_cast<TBRNAttribute*>(
                            parent->PrimaryKey->GetAttributeIDs().GetAttribute(int(i)));
                    if (childColumn && parentColumn)
                        pairs.append(std::make_pair(parentColumn, childColumn));
                }
                if (pairs.size() != key.From.size())
                    continue;
                TBRNRelationship* relationship =
                    AddLoadedRelationship(dictionary, parent, child, stored.ForeignKeyName(key.Parent, key.From),
                                          ReferentialRuleFromText(key.OnDelete), ReferentialRuleFromText(key.OnUpdate));
                // SQLite writes foreign keys inside the child's statement only.
                relationship->ForeignKeyConstraint->Selected = true;
                for (const auto& [parentColumn, childColumn] : std::as_const(pairs))
                    relationship->AddPair(parentColumn->ID, childColumn->ID);
            }
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving relationships."), e);
        }
    }
}

QString TSQLiteConnection::ViewQuery(const QString& storedText)
{
    // "CREATE [TEMP] VIEW [IF NOT EXISTS] name [(columns)] AS query": the
    // query begins after the first AS that stands outside quotes and parentheses.
    const QString text = storedText;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`'))
            quote = c;
        else if (c == QLatin1Char('['))
            quote = QLatin1Char(']');
        else if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i > 0 && text.at(i - 1).isSpace()
                 && text.mid(i, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
                 && (i + 2 >= text.size() || text.at(i + 2).isSpace()))
            return text.mid(i + 2).trimmed();
    }
    return storedText;
}

void TSQLiteConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadViews(dictionary);
    if (!dictionary)
        return;
    QList<TBRNNamedObject*> views;
    dictionary->GetViews(views);
    for (TBRNNamedObject* object : std::as_const(views)) {
        auto* view = static_cast<TBRNView*>(object);
        if (view->Code.trimmed().startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            view->Code = ViewQuery(view->Code);
    }
}

void TSQLiteConnection::StartTransaction()
{
    if (!AccessConnection.InTransaction())
        AccessConnection.StartTransaction();
}

void TSQLiteConnection::Commit()
{
    AccessConnection.Commit();
}

void TSQLiteConnection::Rollback()
{
    AccessConnection.Rollback();
}

std::unique_ptr<TDBQuery> TSQLiteConnection::CreateQuery()
{
    return std::make_unique<TSQLiteQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TSQLiteConnection::CreateScript()
{
    return std::make_unique<TSQLiteScript>(this);
}

std::unique_ptr<TDBDataSet> TSQLiteConnection::CreateTableDataSet(const QString& tableName)
{
    auto dataSet = std::make_unique<TQtPackDataSet>(&AccessConnection);
    dataSet->SQL = QStringList{QStringLiteral("SELECT * FROM ") + QuoteTableNameForDML(tableName)};
    return dataSet;
}

void TSQLiteConnection::Connect()
{
    const QString file = ConnectionParameters.GetValue(QStringLiteral("databasefile"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw EDBError(QStringLiteral("Database filename does not exist."));
    AccessConnection.Close();
    AccessConnection.DatabaseName = file;
    AccessConnection.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    AccessConnection.Open();
}

void TSQLiteConnection::Disconnect()
{
    AccessConnection.Close();
}

bool TSQLiteConnection::IsConnected()
{
    return AccessConnection.Connected();
}

// --- Query ------------------------------------------------------------------------------

int TSQLiteQuery::GetRecordCount()
{
    return DataSet ? qMax(0, DataSet->RowsAffected()) : 0;
}

// --- Script -----------------------------------------------------------------------------

void TSQLiteScript::ParseStatements()
{
    for (const QString& text : SplitSQLiteScript(Script.join(QStringLiteral("\r\n")))) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = text;
        Statements.push_back(std::move(statement));
    }
}

void RegisterSQLiteDriver()
{
    RegisterDBConnectionClass(QStringLiteral("sqlite"), [] { return std::make_unique<TSQLiteConnection>(); });
}
