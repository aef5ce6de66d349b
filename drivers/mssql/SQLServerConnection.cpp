/*
 * Opens SQL Server through Qt's ODBC plugin and reads its catalogue into a data dictionary.
 * Connection parameters become one ODBC string, and the server id picks the dialect of the
 * catalogue queries. One query per kind of object covers the tables of the whole schema; a shared
 * pass finds the entity for each row and hands both to a callback that adds a column, key,
 * constraint, index or trigger. The text of views and procedures may arrive in several rows and is
 * put together before it is used. A query class adapts parameters to server types, and a script
 * class cuts T-SQL text into single statements.
 */
#include "drivers/mssql/SQLServerConnection.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "dbms/SQLTextUtils.h"
#include "drivers/qtpack/ODBCConnectionString.h"
#include "drivers/mssql/SQLServerRestructure.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QRegularExpression>

#include <cmath>

namespace {

QString mssql_Field(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// Server ids are told apart by how they end, in any case, so whatever stands before the version
// does not matter.
bool mssql_EndsWith(const QString& id, const char* tail)
{
    return id.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// The key of a table in the look-up of a schema-wide pass.
QString mssql_TableKey(const QString& schema, const QString& name)
{
    // Folding the case makes the look-up ignore it: "dbo" and "Orders" give "dbo.orders", while an
    // empty schema gives just "orders". The tables and the rows must both build their keys here,
    // or they will not meet.
    const QString key = schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
    return RemoveQuoteChars(key).toCaseFolded();
}

} // namespace

// --- Connection ---------------------------------------------------------------------------

TSQLServerConnection::TSQLServerConnection() : TQtPackDBConnection(QStringLiteral("QODBC"))
{
    // The query works on the address of the AccessConnection member, and the restructure object
    // gets this connection itself. Neither may be used after the connection is gone.
    DefaultQuery = std::make_unique<TMSSQLQuery>(this, &AccessConnection);
    Restructure = CreateSQLServerRestructure(this);
}

TSQLServerConnection::~TSQLServerConnection()
{
    // The order matters: the query goes first because it points to AccessConnection, which is
    // closed next. The restructure object is released while this connection still exists.
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

// Sorts a server id into one of five catalogue dialects by its ending. An id ending in "2019"
// gives V2012 and one ending in "2005" gives V2005.
TSQLServerGroup TSQLServerConnection::GroupOf(const QString& dbid)
{
    // The cloud id does not end in four digits, so the year test below would put it among the old
    // servers.
    if (mssql_EndsWith(dbid, "azure1"))
        return TSQLServerGroup::Azure;
    // A year from 2012 on reads the newest catalogue: later servers keep it.
    static const QRegularExpression year(QStringLiteral("(\\d{4})$"));
    const QRegularExpressionMatch match = year.match(dbid);
    if (match.hasMatch()) {
        const int value = match.captured(1).toInt();
        if (value >= 2012)
            return TSQLServerGroup::V2012;
        if (value == 2008)
            return TSQLServerGroup::V2008;
        if (value == 2005)
            return TSQLServerGroup::V2005;
    }
    // Ids without four digits at the end, such as "server7", and early years such as 2000 end up
    // here. Callers then use the old system tables without the sys schema.
    return TSQLServerGroup::Older;
}

QString TSQLServerConnection::SchemaName() const
{
    return ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
}

// Builds the string from the current parameters on each call. Without the database name the login
// can succeed before a database has been chosen, which GetDatabaseNames relies on.
QString TSQLServerConnection::ConnectionString(bool withDatabase) const
{
    QString server = ConnectionParameters.GetValue(QStringLiteral("ServerName")).trimmed();
    QString port = ConnectionParameters.GetValue(QStringLiteral("Port")).trimmed();
    // "host,port" as the server's own tools write it.
    if (const qsizetype comma = server.lastIndexOf(QLatin1Char(',')); comma > 0 && port.isEmpty()) {
        // With an empty port, "db1,1433" becomes server "db1" and port "1433". A port given on its
        // own wins, and the server text then stays as it was typed.
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString driver = ConnectionParameters.GetValue(QStringLiteral("ODBCDriver")).trimmed();
    if (driver.isEmpty())
        driver = FreeTDSDriverName();
    // Anything but this one mode, an empty value included, means a login with user name and
    // password.
    const bool windows = ConnectionParameters.GetValue(QStringLiteral("AuthenticationMode"))
                             .compare(QStringLiteral("Windows Authentication"), Qt::CaseInsensitive) == 0;
    QList<QPair<QString, QString>> pairs{{QStringLiteral("DRIVER"), driver},
                                         {QStringLiteral("SERVER"), server},
                                         {QStringLiteral("PORT"), port}};
    if (withDatabase)
        pairs.append({QStringLiteral("DATABASE"), ConnectionParameters.GetValue(QStringLiteral("DatabaseName"))});
    if (windows) {
        // A trusted connection uses the account of the running process, so no user or password
        // goes into the string.
        pairs.append({QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")});
    } else {
        pairs.append({QStringLiteral("UID"), ConnectionParameters.GetValue(QStringLiteral("UserName"))});
        pairs.append({QStringLiteral("PWD"), ConnectionParameters.GetValue(QStringLiteral("Password"))});
    }
    return BracedODBCConnectionString(pairs);
}

// Turns a driver error into a message for the user. The tests run from the most specific cause to
// the most general, and the first hit wins: a text with both 28000 and 08001 is reported as a
// refused login.
QString TSQLServerConnection::ConnectErrorMessage(const QString& errorText) const
{
    QString server = ConnectionParameters.GetValue(QStringLiteral("ServerName")).trimmed();
    const QString password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    QString reason = errorText;
    // An empty password must be skipped: QString::replace with an empty search text would put the
    // stars around every character of the message.
    if (!password.isEmpty()) {
        // The driver may quote the password as it stood in the connection string, so that form is
        // masked first. Masking the plain form first could change the text so that the escaped
        // form no longer matches.
        reason.replace(ODBCConnectionValue(password), QStringLiteral("*****"));
        reason.replace(password, QStringLiteral("*****"));
    }
    QString driver = ConnectionParameters.GetValue(QStringLiteral("ODBCDriver")).trimmed();
    if (driver.isEmpty())
        driver = FreeTDSDriverName();
    auto has = [&](const char* text) { return reason.contains(QLatin1String(text), Qt::CaseInsensitive); };
    // IM002 is the ODBC state for an unknown data source without a default driver. The arg call
    // with two values fills both markers in one pass, so a "%2" inside a driver name is not taken
    // for a marker.
    if (has("Can't open lib") || has("Data source name not found") || has("IM002") || has("no default driver"))
        return QStringLiteral("The ODBC driver \"%1\" that SQL Server connections use is not installed (on Debian "
                              "the package \"tdsodbc\"): %2")
            .arg(driver, reason);
    // 28000 is the ODBC state for a failed authorization, and 18456 is the server's own number for
    // a failed login.
    if (has("Login failed") || has("28000") || has("18456"))
        return QStringLiteral("SQL Server \"%1\" refused the login of user \"%2\": the user name or the password is "
                              "wrong. %3")
            .arg(server, ConnectionParameters.GetValue(QStringLiteral("UserName")), reason);
    // 08001 and 08S01 are the ODBC states for a connection that could not be made and for a broken
    // link.
    if (has("Unable to connect") || has("08001") || has("08S01") || has("unavailable or does not exist")
        || has("timeout") || has("timed out") || has("refused"))
        return QStringLiteral("SQL Server \"%1\" does not answer: %2").arg(server, reason);
    return QStringLiteral("Cannot connect to SQL Server \"%1\": %2").arg(server, reason);
}

// Replaces the current session, if there is one, by a new one. The QODBC plugin takes a full
// connection string in place of a data source name, which is why the string goes into
// DatabaseName.
void TSQLServerConnection::OpenAccess(bool withDatabase)
{
    AccessConnection.Close();
    AccessConnection.DatabaseName = ConnectionString(withDatabase);
    // The user and password are part of the connection string, escaped; the
    // plugin would add them again without escaping.
    AccessConnection.UserName.clear();
    AccessConnection.Password.clear();
    // The limit is in seconds and covers the login, not the queries that follow.
    AccessConnection.ConnectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15");
    try {
        AccessConnection.Open();
    } catch (const std::exception& e) {
        // The connection string can hold the password, so it is dropped on this path as well as
        // after success. The message below is built from ConnectionParameters and does not need
        // it.
        AccessConnection.DatabaseName.clear();
        throw EDBError(ConnectErrorMessage(LoadErrorMessage(e)));
    }
    AccessConnection.DatabaseName.clear();
}

void TSQLServerConnection::Connect()
{
    OpenAccess(true);
}

// Needs only the server and the login. A session that was open is lost, since OpenAccess closes it
// and the new one is closed at the end; Connect must be called again before further queries. Names
// are added to the list without emptying it first.
void TSQLServerConnection::GetDatabaseNames(QStringList& list)
{
    OpenAccess(false);
    const QList<QStringList> rows = CatalogueRows(QStringLiteral("SELECT name FROM sys.databases ORDER BY name"));
    for (const QStringList& row : rows)
        if (!row.isEmpty())
            list.append(row.first());
    AccessConnection.Close();
}

QString TSQLServerConnection::GetConnectionDisplayText()
{
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseName")) + QStringLiteral(" on ")
        + ConnectionParameters.GetValue(QStringLiteral("ServerName"));
}

// Offers the schemas owned by principal 1. The list is emptied first, and errors do not reach the
// caller: after a failure it holds the names read up to then, possibly none.
void TSQLServerConnection::GetSchemaNames(QStringList& list)
{
    list.clear();
    try {
        std::unique_ptr<TDBQuery> query = NewQuery(QStringLiteral("select name from sys.schemas WHERE principal_id = 1"));
        if (!query)
            return;
        query->Open();
        for (; !query->Eof(); query->Next()) {
            const std::vector<TDBField*> fields = query->Fields();
            if (!fields.empty())
                list.append(TDBQuery::FieldText(fields.front()));
        }
    } catch (const std::exception&) {
        // An old server without sys.schemas has no schemas to offer.
    }
}

// The name goes into the statement as given, so the caller has to quote it. SQL Server allows this
// setting for one table per session at a time, so the matching OFF must run before the next table
// is switched on.
QString TSQLServerConnection::GetIdentityInsertOnSQL(const QString& tableName)
{
    return QStringLiteral("SET IDENTITY_INSERT %1 ON").arg(tableName);
}

QString TSQLServerConnection::GetIdentityInsertOffSQL(const QString& tableName)
{
    return QStringLiteral("SET IDENTITY_INSERT %1 OFF").arg(tableName);
}

// Looks the trigger up by its bare name and reads the flag from the first row. The join to the
// module text can give several rows for a long trigger, but they repeat the same flag.
bool TSQLServerConnection::IsTriggerDisabled(const QString& triggerName)
{
    QString name = triggerName;
    // A quote in the name is doubled because the name becomes part of a SQL literal: "it's" turns
    // into "it''s".
    name.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString text;
    switch (Group()) {
    case TSQLServerGroup::Azure:
    case TSQLServerGroup::V2005:
    case TSQLServerGroup::V2008:
    case TSQLServerGroup::V2012:
        // The two variants differ only in where the text comes from: sys.all_sql_modules is joined
        // by object_id, sys.syscomments by id. Both give the column names that are read below.
        text = QStringLiteral("SELECT o.name AS re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS "
                              "re_disabled ")
            + QStringLiteral(" FROM sys.sysobjects AS o ")
            + (Group() == TSQLServerGroup::Azure
                   ? QStringLiteral(" INNER JOIN sys.all_sql_modules AS m ON o.id = m.object_id INNER JOIN ")
                   : QStringLiteral(" INNER JOIN sys.syscomments AS m ON o.id = m.id INNER JOIN "))
            + QStringLiteral(" sys.objects ON o.id = sys.objects.object_id INNER JOIN ")
            + QStringLiteral(" sys.schemas ON sys.objects.schema_id = sys.schemas.schema_id ")
            + QStringLiteral(" WHERE (o.type = 'TR') AND (o.name = '") + name + QStringLiteral("') ");
        break;
    case TSQLServerGroup::Older:
        // Old servers have no sys schema, so this query uses the plain system tables but returns
        // the same two columns.
        text = QStringLiteral("SELECT o.name as re_triggername, OBJECTPROPERTY(o.ID, 'EXECISTRIGGERDISABLED') AS "
                              "re_disabled ")
            + QStringLiteral(" FROM sysobjects o INNER JOIN syscomments m") + QStringLiteral(" ON o.id = m.id ")
            + QStringLiteral(" WHERE o.type = 'TR' AND (o.name = '") + name + QStringLiteral("') ");
        break;
    }
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(text);
    // A trigger the server does not know counts as enabled.
    if (query->Eof())
        return false;
    // OBJECTPROPERTY gives 1, 0 or NULL. Text that is not a number converts to 0, so NULL is also
    // read as enabled.
    return mssql_Field(query.get(), "re_disabled").trimmed().toInt() != 0;
}

// The new query belongs to the caller but uses this object's AccessConnection, so it must be
// released before the connection is.
std::unique_ptr<TDBQuery> TSQLServerConnection::CreateQuery()
{
    return std::make_unique<TMSSQLQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TSQLServerConnection::CreateScript()
{
    return std::make_unique<TMSSQLScript>(this);
}

// --- Expressions and types ----------------------------------------------------------------

QString TSQLServerConnection::CleanExpression(const QString& text)
{
    // Reduces a default or check from the catalogue to the bare value. "((0))" becomes "0",
    // "('abc')" becomes "abc", and "CREATE DEFAULT d AS 5" becomes "5". The steps build on each
    // other: line breaks, then the statement head, then parentheses, then quotes.
    QString result = text;
    // The pair is replaced before the single characters so that it gives one space, not two. Line
    // breaks must be gone before the search for " AS ", which would miss an AS at the end of a
    // line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    result.replace(QStringLiteral("@value"), QStringLiteral("value"), Qt::CaseInsensitive);
    // The last " AS " counts, and what stands before it is dropped as the head of a CREATE
    // statement.
    const qsizetype as = result.lastIndexOf(QStringLiteral(" AS "), -1, Qt::CaseInsensitive);
    if (as >= 0)
        result = result.mid(as + 4);
    result = result.trimmed();
    // The server wraps numbers in two pairs of parentheses and most other values in one. Two
    // rounds take "((5))" to "(5)" and then to "5"; a third pair would stay.
    for (int i = 0; i < 2; ++i)
        if (result.size() >= 2 && result.startsWith(QLatin1Char('(')) && result.endsWith(QLatin1Char(')')))
            result = result.mid(1, result.size() - 2);
    // Quotes can only be seen once the parentheses are off. A value such as N'abc' does not start
    // with a quote and stays whole.
    if (result.size() >= 2 && result.startsWith(QLatin1Char('\'')) && result.endsWith(QLatin1Char('\'')))
        result = result.mid(1, result.size() - 2);
    return result;
}

void TSQLServerConnection::ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText,
                                         int precision, const QString& scaleText, bool autoNumber, int seed,
                                         int increment)
{
    // The base class runs first, because the type group and list name it leaves behind decide the
    // cases below. Length and precision are then set again by the rules of this server.
    TDBConnection::ApplyDataType(object, typeText, lengthText, precision, scaleText, autoNumber, seed, increment);
    TBRNDataType* dataType = nullptr;
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
        dataType = attribute->DataType.get();
    else if (auto* domain = dynamic_cast<TBRNDomain*>(object))
        dataType = domain->DataType.get();
    // Only attributes and domains carry a data type here; for other objects the work of the base
    // class is all there is.
    if (!dataType)
        return;
    if (dataType->GetTypeGroup() == 4 && !scaleText.trimmed().isEmpty()) {
        // Date and time types: the scale is their fraction of a second
        // (datetime2 has precision 27 and scale 7; DATETIME2(27) is no type).
        dataType->SetLength(scaleText.trimmed());
        dataType->SetPrecision(0);
    } else if (!scaleText.trimmed().isEmpty()) {
        // In the model, Length holds the total digits and Precision the digits after the point:
        // decimal(10,2) arrives as precision 10 and scale "2" and is stored as "10" and 2.
        dataType->SetLength(QString::number(precision));
        dataType->SetPrecision(scaleText.trimmed().toInt());
    } else if (precision <= 0 || lengthText.trimmed() != QLatin1String("0")) {
        // The length is taken as it came, for instance "50" for a varchar(50) with precision 0.
        // The last branch is left for a length of "0" with a positive precision and no scale.
        dataType->SetLength(lengthText.trimmed());
        dataType->SetPrecision(precision);
    } else {
        // No scale: the precision is the length, and there is no scale.
        dataType->SetLength(QString::number(precision));
        dataType->SetPrecision(0);
    }
    // Only plain digits are halved below, so "-1" and "max" pass through to the test at the end.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString listName = dataType->ListName.toUpper();
    // The length of these two types is given in bytes, two for each character: an nvarchar(50)
    // arrives as "100" and is stored as "50".
    if ((listName == QLatin1String("NCHAR") || listName == QLatin1String("NVARCHAR"))
        && digits.match(dataType->Length).hasMatch())
        dataType->SetLength(QString::number(dataType->Length.toInt() / 2));
    // A length of -1 is how the catalogue marks varchar(max) and its relatives. This test comes
    // last so that it sees the value the branches above have set.
    if (dataType->Length == QLatin1String("-1") || dataType->Length.compare(QStringLiteral("max"), Qt::CaseInsensitive) == 0)
        dataType->SetLength(QStringLiteral("max"));
}

// --- Catalogue passes ---------------------------------------------------------------------

TBRNAttribute* TSQLServerConnection::LoadColumn(TBRNEntity* entity, TDBQuery* query)
{
    // The base class builds the attribute and may return null. A default is cleaned here because
    // the server stores it in parentheses.
    TBRNAttribute* attribute = TDBConnection::LoadColumn(entity, query);
    if (attribute && !attribute->GetDefaultValue().isEmpty())
        attribute->SetDefaultValue(CleanExpression(attribute->GetDefaultValue()));
    return attribute;
}

// Marks the column as computed and fetches its formula with a query of its own, so each computed
// column costs one more round trip. On Azure the attribute is left as it was.
void TSQLServerConnection::LoadComputedColumn(TBRNAttribute* attribute)
{
    if (Group() == TSQLServerGroup::Azure)
        return;
    // The type is set before the query runs, so a failed query costs only the expression.
    attribute->DataType->SetDataType(QStringLiteral("COMPUTEDFIELD"));
    TBRNEntity* entity = attribute->GetEntity();
    if (!entity)
        return;
    try {
        std::unique_ptr<TDBQuery> query =
            OpenCatalogQuery(ComputedColumnQuery(entity->SchemaName, entity->Name, attribute->Name));
        if (!query->Eof()) {
            const std::vector<TDBField*> fields = query->Fields();
            if (!fields.empty())
                attribute->DataType->SetExpression(
                    TBRNTemplateText::EscapeCodePercents(TDBQuery::FieldText(fields.front())));
        }
    } catch (const std::exception&) {
        // The column stays computed without its expression.
    }
}

// Finds the entity that a catalogue row belongs to, or null if the model does not have it. Three
// flags set the search: keepPrevious tries the last entity first, plainFallback allows a match by
// name alone after a miss with the schema, and qualifiedAlways takes the schema branch even for a
// row without one.
TBRNEntity* TSQLServerConnection::TableOfRow(const QHash<QString, TBRNEntity*>& byKey, TDBQuery* query,
                                             TBRNEntity* previous, bool keepPrevious, bool plainFallback,
                                             bool qualifiedAlways)
{
    const QString name = mssql_Field(query, "RE_TABLENAME");
    const QString schema = mssql_Field(query, "RE_SCHEMANAME");
    // Rows of one table tend to follow each other, so this saves building a key and looking it up.
    // A row without a schema is taken to go on with the previous table.
    if (keepPrevious && previous && previous->Name == name && (schema.isEmpty() || schema == previous->SchemaName))
        return previous;
    // With an empty schema the key built here is already the plain name, so the look-up still
    // works.
    if (!schema.isEmpty() || qualifiedAlways) {
        if (TBRNEntity* found = byKey.value(mssql_TableKey(schema, name)))
            return found;
        // Without the fallback, a row for "sales.Orders" is not given to a table known only as
        // "dbo.Orders".
        if (!plainFallback)
            return nullptr;
    }
    return byKey.value(mssql_TableKey(QString(), name));
}

// Runs one query for all tables in place of one per table and calls row for each record whose
// table is in the dictionary. An empty query text means there is nothing to read for this kind,
// and the pass ends without an error. The dictionary must not be null.
void TSQLServerConnection::RunSchemaWidePass(TBRNDataDictionary* dictionary, int kind, const QString& rowFailure,
                                             const QString& wholeFailure, bool keepPrevious, bool plainFallback,
                                             bool qualifiedAlways,
                                             const std::function<void(TBRNEntity*, TDBQuery*)>& row)
{
    const QString text = GetSchemaWideQuery(kind);
    if (text.isEmpty())
        return;
    QHash<QString, TBRNEntity*> byKey;
    QList<TBRNNamedObject*> tables;
    dictionary->GetEntities(tables);
    // The first table of a key wins; a plain name finds the first table of that name.
    for (auto it = tables.crbegin(); it != tables.crend(); ++it) {
        // Going from the last table to the first, a later insert replaces an earlier one. If
        // dbo.Orders is listed before sales.Orders, the plain key "orders" ends up with
        // dbo.Orders.
        auto* entity = static_cast<TBRNEntity*>(*it);
        byKey.insert(mssql_TableKey(entity->SchemaName, entity->Name), entity);
        byKey.insert(mssql_TableKey(QString(), entity->Name), entity);
    }
    // Lives outside the row callback so that it lasts from one row to the next.
    TBRNEntity* previous = nullptr;
    ForEachCatalogRow([&] { return OpenCatalogQuery(text); }, wholeFailure, [&](TDBQuery* query, QString& failure) {
        TBRNEntity* entity = TableOfRow(byKey, query, previous, keepPrevious, plainFallback, qualifiedAlways);
        // Rows of tables that were not imported are passed over; previous keeps its value.
        if (!entity)
            return;
        previous = entity;
        // The text is set before the callback runs because it names the table the callback works
        // on.
        failure = rowFailure.arg(entity->Name);
        row(entity, query);
    });
}

// The base class goes first, since the passes below only fill entities that are already in the
// dictionary. Columns and primary keys are read in any case; the rest depends on the import
// options.
void TSQLServerConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadTables(dictionary);
    if (!dictionary)
        return;
    // Columns have to be there before keys and indexes, which look attributes up by name. In
    // another order the keys would stay without columns and the indexes would hold bare column
    // names.
    LoadAllColumns(dictionary);
    LoadAllPrimaryKeys(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngCheckConstraints")))
        LoadAllCheckConstraints(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngUniqueConstraints")))
        LoadAllUniqueConstraints(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngIndexes")))
        LoadAllIndexes(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngTriggers")))
        LoadAllTriggers(dictionary);
}

void TSQLServerConnection::LoadAllColumns(TBRNDataDictionary* dictionary)
{
    // This is the one pass that may fall back to the plain table name, so a column row whose
    // schema does not match still finds a table of that name.
    RunSchemaWidePass(dictionary, mqTableColumns, QStringLiteral("Error while retrieving columns for table \"%1\". "),
                      QStringLiteral("Error while retrieving columns for tables. "), true, true, false,
                      [&](TBRNEntity* entity, TDBQuery* query) {
                          TBRNAttribute* attribute = LoadColumn(entity, query);
                          // A computed column carries no NOT NULL in the model, whatever the row
                          // said.
                          if (attribute && attribute->DataType->ListName == QLatin1String("COMPUTEDFIELD"))
                              attribute->SetNotNull(false);
                      });
}

// Each row brings one key column, so a key over two columns takes two rows. The columns join the
// key in the order of the rows.
void TSQLServerConnection::LoadAllPrimaryKeys(TBRNDataDictionary* dictionary)
{
    RunSchemaWidePass(dictionary, mqTablePKCon, QStringLiteral("Error while retrieving primary key for table \"%1\". "),
                      QStringLiteral("Error while retrieving primary keys for tables. "), true, false, false,
                      [&](TBRNEntity* entity, TDBQuery* query) {
                          entity->PrimaryKey->SetNameTemplate(QString());
                          entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(mssql_Field(query, "RE_CONNAME")));
                          // A column the entity does not have is left out of the key without an
                          // error.
                          if (TBRNAttribute* attribute = entity->FindAttributeByName(mssql_Field(query, "RE_COLUMNNAME")))
                              entity->PrimaryKey->GetAttributeIDs().AddAttribute(attribute);
                      });
    // The sys.tables and sys.indexes views used below came with SQL Server 2005.
    if (Group() == TSQLServerGroup::Older)
        return;
    // The clustering of each primary key, matched by schema and table.
    try {
        // The clustering is read with a second query over the whole database and then matched to
        // the entities in memory.
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(QStringLiteral(
            "select S.name as schemaname, T.name as tablename, I.name as constraintname, I.type_desc as clustering"
            " from sys.tables T join sys.indexes I on I.object_id = T.object_id"
            " join sys.schemas S on S.schema_id = T.schema_id"
            " where I.is_primary_key = 1"));
        QList<TBRNNamedObject*> tables;
        dictionary->GetEntities(tables);
        for (; !query->Eof(); query->Next()) {
            const QString schema = mssql_Field(query.get(), "schemaname");
            const QString table = mssql_Field(query.get(), "tablename");
            for (TBRNNamedObject* object : tables) {
                auto* entity = static_cast<TBRNEntity*>(object);
                // An entity without a schema matches by name alone. If two schemas hold a table of
                // that name, the later row decides.
                if (entity->Name.compare(table, Qt::CaseInsensitive) == 0
                    && (entity->SchemaName.isEmpty() || entity->SchemaName.compare(schema, Qt::CaseInsensitive) == 0))
                    entity->PrimaryKey->PKClustering = mssql_Field(query.get(), "clustering").trimmed().toUpper();
            }
        }
    } catch (const std::exception&) {
        // Clustering is a detail; the keys stand without it.
    }
}

void TSQLServerConnection::LoadAllCheckConstraints(TBRNDataDictionary* dictionary)
{
    RunSchemaWidePass(dictionary, mqTableCheckCons,
                      QStringLiteral("Error while retrieving check table constraint for table \"%1\". "),
                      QStringLiteral("Error while retrieving check constraints for tables. "), true, false, false,
                      [&](TBRNEntity* entity, TDBQuery* query) {
                          // Each row is one whole constraint, so there is no search for an
                          // existing one as in the unique and index passes.
                          TBRNConstraint* constraint = entity->AddTableConstraint(ctCheck, clTable);
                          constraint->SetNameTemplate(EscapeNameTemplate(mssql_Field(query, "RE_CONNAME")));
                          QString expression = mssql_Field(query, "RE_CONSTRAINT");
                          // The server stores the condition in parentheses; one outer pair is
                          // taken off, so "([Qty]>(0))" becomes "[Qty]>(0)".
                          if (expression.size() >= 2 && expression.startsWith(QLatin1Char('('))
                              && expression.endsWith(QLatin1Char(')')))
                              expression = expression.mid(1, expression.size() - 2);
                          constraint->Value = expression;
                          constraint->Comment = ConvertComment(mssql_Field(query, "RE_COMMENT"));
                      });
}

void TSQLServerConnection::LoadAllUniqueConstraints(TBRNDataDictionary* dictionary)
{
    RunSchemaWidePass(dictionary, mqTableUniqueCons,
                      QStringLiteral("Error while retrieving unique constraints for table \"%1\". "),
                      QStringLiteral("Error while retrieving unique constraints for tables. "), false, false, true,
                      [&](TBRNEntity* entity, TDBQuery* query) {
                          // Rows come one per column and are gathered by constraint name. For a
                          // constraint over columns A and B, the first row creates it with A, and
                          // the second finds it and adds B.
                          const QString name = mssql_Field(query, "RE_INDEXNAME");
                          TBRNConstraint* constraint = nullptr;
                          for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                              TBRNConstraint* c = entity->GetTableConstraint(i);
                              // The type is tested too, so a check constraint of the same name is
                              // not given unique columns.
                              if (c->ConstraintType == ctUnique && c->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                                  constraint = c;
                                  break;
                              }
                          }
                          if (!constraint)
                              constraint = entity->AddTableConstraint(ctUnique, clTable);
                          constraint->SetNameTemplate(EscapeNameTemplate(name));
                          if (TBRNAttribute* attribute = entity->FindAttributeByName(mssql_Field(query, "RE_COLUMNNAME")))
                              constraint->GetAttributeIDs().AddAttribute(attribute);
                      });
}

// Gathers the rows of an index by name, ignoring case. The first row creates the index and sets
// its general properties; that row and the later ones each add one column, either to the key or to
// the INCLUDE list.
void TSQLServerConnection::LoadAllIndexes(TBRNDataDictionary* dictionary)
{
    const TBRNDatabaseSettings* settings = DatabaseSettings();
    RunSchemaWidePass(
        dictionary, mqTableIndexes, QStringLiteral("Error while retrieving index for table \"%1\". "),
        QStringLiteral("Error while retrieving indexes for tables. "), true, false, false,
        [&](TBRNEntity* entity, TDBQuery* query) {
            const QString name = mssql_Field(query, "RE_INDEXNAME");
            const QString sortOption = NormalizeCatalogName(mssql_Field(query, "RE_SORTOPTION"));
            TBRNIndex* index = nullptr;
            for (int i = 0; i < entity->Indexes.Count(); ++i)
                if (entity->GetIndex(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) {
                    index = entity->GetIndex(i);
                    break;
                }
            if (!index) {
                index = entity->AddIndex();
                index->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
                const QString type = mssql_Field(query, "RE_INDEXTYPE");
                index->IndexType.clear();
                // The type is stored in the spelling of the settings. Without settings, or with a
                // type they do not list, it stays empty.
                if (settings)
                    for (const QString& code : settings->idxtypecodes)
                        if (code.compare(type, Qt::CaseInsensitive) == 0)
                            index->IndexType = code;
                index->Clustering = mssql_Field(query, "RE_CLUSTERING").toUpper();
                index->SortOption = sortOption;
                index->Comment = ConvertComment(mssql_Field(query, "RE_COMMENT"));
                const QString filter = mssql_Field(query, "RE_INDEXOPTIONS");
                // The filter of a filtered index comes without its keyword and is kept as option
                // text.
                if (!filter.isEmpty())
                    index->IndexOptions = QStringLiteral("WHERE ") + filter;
            }
            const QString columnName = mssql_Field(query, "RE_COLUMNNAME");
            // Included columns are not part of the key, so they go into the option text and not
            // into the column list.
            if (IsTrueText(mssql_Field(query, "RE_INCLUDED_COLUMNNAME"))) {
                QString& options = index->IndexOptions;
                const qsizetype include = options.indexOf(QStringLiteral("INCLUDE ("), 0, Qt::CaseInsensitive);
                if (include < 0) {
                    // T-SQL wants INCLUDE before WHERE, so the list goes in front of a filter that
                    // is already there: "WHERE [A]=(1)" becomes "INCLUDE (City) WHERE [A]=(1)".
                    options = QStringLiteral("INCLUDE (") + columnName + QStringLiteral(") ") + options;
                } else {
                    // Looks for the bracket that ends the list, starting at INCLUDE. A further
                    // column Zip turns "INCLUDE (City) " into "INCLUDE (City,Zip) ".
                    const qsizetype close = options.indexOf(QLatin1Char(')'), include);
                    if (close >= 0)
                        options.insert(close, QLatin1Char(',') + columnName);
                }
                return;
            }
            TBRNAttribute* attribute = entity->FindAttributeByName(columnName);
            // A column that is not in the model is kept by name alone, so the index does not lose
            // it.
            TBRNIndexColumn* column = attribute ? index->AddColumn(attribute) : index->AddColumn(nullptr, columnName);
            // The sort order goes to the single column only where the database type has codes for
            // it. It comes from the row of this column, while the index keeps that of its first
            // row.
            if (settings && !settings->idxcolumnordercodes.isEmpty())
                column->SortOption = sortOption;
        });
}

void TSQLServerConnection::LoadAllTriggers(TBRNDataDictionary* dictionary)
{
    RunSchemaWidePass(dictionary, mqTableTriggers, QStringLiteral("Error while retrieving trigger for table \"%1\". "),
                      QStringLiteral("Error while retrieving triggers for tables. "), true, false, false,
                      [&](TBRNEntity* entity, TDBQuery* query) {
                          const QString name = mssql_Field(query, "RE_TRIGGERNAME");
                          const QString body = TBRNTemplateText::EscapeCodePercents(mssql_Field(query, "RE_BODY"));
                          for (int i = 0; i < entity->Triggers.Count(); ++i)
                              if (entity->GetTrigger(i)->Name.compare(name, Qt::CaseInsensitive) == 0) {
                                  // A long trigger is spread over several rows. The pieces are
                                  // joined as they come, without a separator, so the query must
                                  // return them in order.
                                  entity->GetTrigger(i)->Code += body;
                                  return;
                              }
                          TBRNTrigger* trigger = entity->AddTrigger(false);
                          trigger->SetName(name);
                          trigger->Code = body;
                          trigger->Comment = ConvertComment(mssql_Field(query, "RE_COMMENT"));
                          Log(TBRNLogger::Info, nullptr,
                              QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
                      });
}

// Views and procedures share this loop and differ in the query, the name column and the class that
// is created. Nothing happens if the server has no query for the kind.
void TSQLServerConnection::LoadCodeRows(TBRNDataDictionary* dictionary, bool views)
{
    const QString text = GetMetadataQuery(views ? mqViews : mqProcedures);
    if (text.isEmpty() || !dictionary)
        return;
    const QString what = views ? QStringLiteral("view") : QStringLiteral("procedure");
    // The catalogue cuts long texts into rows anywhere, also inside a word:
    // the rows are joined as they come.
    QHash<QString, TBRNCodeObject*> known;
    // The key includes the schema, so the text of dbo.List and sales.List is not mixed. Only
    // objects added during this run are in it.
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(text); }, QStringLiteral("Error while retrieving %1s.").arg(what),
        [&](TDBQuery* query, QString& failure) {
            const QString name = mssql_Field(query, views ? "RE_VIEWNAME" : "RE_PROCNAME");
            failure = QStringLiteral("Error while retrieving %1 \"%2\".").arg(what, name);
            const QString schema = mssql_Field(query, "RE_SCHEMANAME").trimmed();
            const QString key = mssql_TableKey(schema, name);
            // The filter is asked for every row, so the later pieces of an excluded object are
            // passed over as well.
            if (!IncludeObject(CatalogKey(schema, name)))
                return;
            const QString body = TBRNTemplateText::EscapeCodePercents(mssql_Field(query, "RE_BODY"));
            // A known key means a further piece of text: it is appended, and the object is neither
            // created nor reported again.
            if (TBRNCodeObject* found = known.value(key)) {
                found->Code += body;
                return;
            }
            auto* code = static_cast<TBRNCodeObject*>(
                dictionary->AddNewNamed(views ? ClassOf<TBRNView>() : ClassOf<TBRNProcedure>(), name));
            code->SchemaName = schema;
            code->Code = body;
            ReportObjectAdded(what, code);
            known.insert(key, code);
        });
}

void TSQLServerConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngViews")))
        return;
    // The rows must be joined before the head is cut, because a break between rows can fall inside
    // the words "CREATE VIEW".
    LoadCodeRows(dictionary, true);
    // The catalogue keeps the whole statement; the model keeps what follows
    // "CREATE VIEW <name> AS" (a head with options stays whole).
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+VIEW\\s+(?:(?:\\[(?:[^\\]]|\\]\\])*\\]|\"[^\"]*\"|[^\\s.\\[\"]+)\\s*\\.\\s*)?"
                       "(?:\\[(?:[^\\]]|\\]\\])*\\]|\"[^\"]*\"|[^\\s.\\[\"(]+)\\s+AS\\b\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    QList<TBRNNamedObject*> views;
    dictionary->GetViews(views);
    for (TBRNNamedObject* object : views) {
        auto* view = static_cast<TBRNView*>(object);
        // For "CREATE VIEW [dbo].[V] AS SELECT 1;" the semicolon goes here and the head below,
        // which leaves "SELECT 1".
        QString code = StripTrailingTerminator(view->Code.trimmed(), QStringLiteral(";"));
        const QRegularExpressionMatch match = head.match(code);
        // The pattern wants AS right after the name, so a view with a column list or a WITH option
        // does not match and keeps its full statement.
        if (match.hasMatch())
            code = code.mid(match.capturedLength());
        view->Code = code;
    }
}

// Procedures keep their whole CREATE statement; the cutting of the head is for views alone.
void TSQLServerConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    if (dictionary && ImportOptionOn(QStringLiteral("RevEngProcedures")))
        LoadCodeRows(dictionary, false);
}

// Defaults and checks can arrive as whole statements. "CREATE RULE r AS @value > 0" is reduced to
// "value > 0".
void TSQLServerConnection::LoadDomains(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadDomains(dictionary);
    if (!dictionary)
        return;
    QList<TBRNNamedObject*> domains;
    dictionary->GetDomains(domains);
    for (TBRNNamedObject* object : domains) {
        auto* domain = static_cast<TBRNDomain*>(object);
        if (!domain->GetDefault().isEmpty())
            domain->SetDefault(CleanExpression(domain->GetDefault()));
        if (!domain->GetCheck().isEmpty())
            domain->SetCheck(CleanExpression(domain->GetCheck()));
    }
}

void TSQLServerConnection::LoadSequences(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngSequences")))
        return;
    // Sequences came with SQL Server 2012, so ids of earlier servers stop here. The Azure id stops
    // here too.
    for (const char* tail : {"server7", "2000", "2005", "2008", "azure1"})
        if (mssql_EndsWith(DBID(), tail))
            return;
    // A limit is a whole number, written without fraction; text the
    // catalogue gives otherwise is kept as it stands.
    auto limit = [](const QString& text) -> QString {
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return text;
        const double whole = std::trunc(value);
        // The bound lies below the largest qint64, about 9.22e18, so the cast cannot overflow.
        // "100.0" gives "100", while the bigint limit 9223372036854775807 is returned as the text
        // it came as.
        if (std::fabs(whole) < 9.0e18)
            return QString::number(qint64(whole));
        return text;
    };
    ForEachCatalogRow([&] { return OpenCatalogQuery(SequencesQuery()); }, QStringLiteral("Error while retrieving sequences."),
                      [&](TDBQuery* query, QString& failure) {
                          const QString name = mssql_Field(query, "name");
                          failure = QStringLiteral("Error while retrieving sequence \"%1\".").arg(name);
                          const QString schema = mssql_Field(query, "SEQUENCE_SCHEMA");
                          // Excluded sequences must be passed over before AddNewNamed, which would
                          // already put them into the dictionary.
                          if (!IncludeObject(CatalogKey(schema, name)))
                              return;
                          auto* sequence =
                              static_cast<TBRNSequence*>(dictionary->AddNewNamed(ClassOf<TBRNSequence>(), name));
                          sequence->SchemaName = schema;
                          ReportObjectAdded(QStringLiteral("sequence"), sequence);
                          sequence->Increment = mssql_Field(query, "increment").trimmed().toInt();
                          sequence->Min = limit(mssql_Field(query, "minimum_value"));
                          sequence->Max = limit(mssql_Field(query, "maximum_value"));
                          sequence->Seed = mssql_Field(query, "start_value").trimmed().toInt();
                          sequence->IntegerType = mssql_Field(query, "SEQUENCE_INTEGERTYPE");
                          // A bit column may arrive as a word or as a digit, so both forms are
                          // recognised. Any other text, even an empty one, counts as true.
                          auto isFalse = [](const QString& v) {
                              const QString t = v.trimmed();
                              return t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0");
                          };
                          sequence->Cycle = isFalse(mssql_Field(query, "is_cycling")) ? QStringLiteral("NO CYCLE")
                                                                                       : QStringLiteral("CYCLE");
                          sequence->CacheCode = isFalse(mssql_Field(query, "is_cached")) ? QStringLiteral("NO CACHE")
                                                                                         : QStringLiteral("CACHE");
                          bool ok = false;
                          const int cache = mssql_Field(query, "CACHE_SIZE").trimmed().toInt(&ok);
                          // A size is kept only for a cached sequence with a positive number.
                          // CACHE without a size leaves the choice to the server.
                          if (sequence->CacheCode == QLatin1String("CACHE") && ok && cache > 0)
                              sequence->Cache = QString::number(cache);
                      });
}

// --- Query --------------------------------------------------------------------------------

int TMSSQLQuery::GetRecordCount()
{
    return DataSet ? DataSet->RowsAffected() : 0;
}

// Booleans are sent as the numbers 1 and 0, the values of a bit column. Other values pass
// unchanged.
QVariant TMSSQLQuery::GetParamValue(const TDBParam* param)
{
    const QVariant value = TDBParamsQuery::GetParamValue(param);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return value;
}

// Wraps the parameter where the server should convert it to the type of the column: a MONEY column
// whose parameter is named Price gives "CONVERT(money,:Price)". The type names are compared
// exactly, so they must arrive in upper case.
QString TMSSQLQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    const QString placeholder = QLatin1Char(':') + GetColumnParamName(column);
    const QString type = column.DataTypeName;
    if (type == QLatin1String("SMALLMONEY") || type == QLatin1String("MONEY"))
        return QStringLiteral("CONVERT(%1,%2)").arg(type.toLower(), placeholder);
    if (type == QLatin1String("HIERARCHYID"))
        return QStringLiteral("CAST(%1 AS hierarchyid)").arg(placeholder);
    if (type == QLatin1String("BINARY") || type == QLatin1String("VARBINARY") || type == QLatin1String("IMAGE"))
        return QStringLiteral("CONVERT(%1,%2)").arg(type.toLower(), placeholder);
    return placeholder;
}

// --- Script -------------------------------------------------------------------------------

void TMSSQLScript::RemoveComments()
{
    // These are the lines that scripting tools put around a statement passed to sp_executesql,
    // with the closing quote on a line of its own. Only lines that equal one of them after
    // trimming are removed; comments stay in the script.
    static const QStringList wrappers{QStringLiteral("EXEC dbo.sp_executesql @statement = N'"),
                                      QStringLiteral("EXECUTE dbo.sp_executesql @statement = N'"),
                                      QStringLiteral("EXECUTE dbo.sp_executesql N'"),
                                      QStringLiteral("EXEC dbo.sp_executesql N'"), QStringLiteral("'")};
    // Going backwards keeps the positions of the lines still to be visited unchanged when one is
    // removed.
    for (qsizetype i = Script.size() - 1; i >= 0; --i) {
        const QString line = Script.at(i).trimmed();
        for (const QString& wrapper : wrappers)
            if (line.compare(wrapper, Qt::CaseInsensitive) == 0) {
                Script.removeAt(i);
                // The line is gone, so a further comparison could remove the one that moved into
                // its place.
                break;
            }
    }
}

void TMSSQLScript::ParseStatements()
{
    // The lines are joined first because strings, comments and blocks can run over several of
    // them.
    for (const QString& text : SplitTSQLStatements(Script.join(QStringLiteral("\r\n")))) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = text;
        Statements.push_back(std::move(statement));
    }
}

QStringList SplitTSQLStatements(const QString& script)
{
    // Walks the script once and takes strings, names, comments and words whole, so a semicolon or
    // keyword inside them has no effect. It cuts at GO lines and at semicolons outside blocks: "IF
    // 1=1 BEGIN SELECT 1; SELECT 2; END; SELECT 3" gives two statements, the second being "SELECT
    // 3".
    QStringList result;
    QString current;
    int depth = 0; // BEGIN ... END nesting (CASE ... END counts as well)
    // Empty pieces are dropped, so ";;" adds nothing. The depth goes back to 0, so a block left
    // open in one batch does not hold the next one together.
    auto flush = [&] {
        const QString text = current.trimmed();
        if (!text.isEmpty())
            result.append(text);
        current.clear();
        depth = 0;
    };
    // The extra signs belong to names, so a variable such as @end is read as one word and not as
    // END.
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') || c == QLatin1Char('$'); };
    const qsizetype n = script.size();
    qsizetype i = 0;
    bool lineStart = true;
    while (i < n) {
        const QChar c = script.at(i);
        // A line holding only GO (with an optional count) ends the batch.
        if (lineStart) {
            qsizetype j = i;
            while (j < n && (script.at(j) == QLatin1Char(' ') || script.at(j) == QLatin1Char('\t')))
                ++j;
            qsizetype e = script.indexOf(QLatin1Char('\n'), j);
            if (e < 0)
                e = n;
            static const QRegularExpression go(QStringLiteral("^GO(\\s+\\d+)?\\s*(--.*)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
            // "GO", "go 5" and "GO -- done" match, "GOTO label" does not. Trimming also removes
            // the carriage return of a Windows line end.
            if (go.match(script.mid(j, e - j).trimmed()).hasMatch()) {
                flush();
                // The whole line is skipped and lineStart stays true, so a second GO line straight
                // after it is seen as well.
                i = e < n ? e + 1 : n;
                continue;
            }
        }
        lineStart = false;
        if (c == QLatin1Char('\n')) {
            current += c;
            ++i;
            lineStart = true;
            continue;
        }
        // Strings, quoted names and bracketed names share one rule: a doubled closing sign stands
        // for the sign itself. So 'it''s' is one string and [a]]b] one name.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (script.at(j) == close) {
                    if (j + 1 < n && script.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Text without its closing sign runs to the end of the script and is kept.
            const qsizetype end = j < n ? j + 1 : n;
            current += script.mid(i, end - i);
            lineStart = script.mid(i, end - i).endsWith(QLatin1Char('\n'));
            i = end;
            continue;
        }
        // The comment stays in the statement, but an apostrophe in it opens no string. The line
        // break is left for the next turn, which needs it to set lineStart.
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            qsizetype e = script.indexOf(QLatin1Char('\n'), i);
            if (e < 0)
                e = n;
            current += script.mid(i, e - i);
            i = e;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            // Block comments nest in T-SQL.
            int level = 0;
            qsizetype j = i;
            while (j < n) {
                if (script.at(j) == QLatin1Char('/') && j + 1 < n && script.at(j + 1) == QLatin1Char('*')) {
                    ++level;
                    j += 2;
                } else if (script.at(j) == QLatin1Char('*') && j + 1 < n && script.at(j + 1) == QLatin1Char('/')) {
                    j += 2;
                    if (--level == 0)
                        break;
                } else {
                    ++j;
                }
            }
            current += script.mid(i, j - i);
            i = j;
            continue;
        }
        if (isWordChar(c) && (i == 0 || !isWordChar(script.at(i - 1)))) {
            qsizetype j = i;
            while (j < n && isWordChar(script.at(j)))
                ++j;
            const QString word = script.mid(i, j - i).toUpper();
            if (word == QLatin1String("BEGIN")) {
                // BEGIN TRAN / TRANSACTION / DISTRIBUTED and BEGIN TRY/CATCH's
                // partner words are statements, not blocks (TRY and CATCH
                // blocks end with END TRY / END CATCH and count as blocks).
                static const QRegularExpression notBlock(QStringLiteral("^\\s+(TRAN|TRANSACTION|DISTRIBUTED|DIALOG|CONVERSATION)\\b"),
                                                         QRegularExpression::CaseInsensitiveOption);
                // Transactions end with COMMIT or ROLLBACK, not END; counted as blocks, they would
                // keep every later semicolon of the batch from cutting. The look ahead takes 40
                // characters, enough for some white space and the longest of the words.
                if (!notBlock.match(script.mid(j, 40)).hasMatch())
                    ++depth;
            } else if (word == QLatin1String("CASE")) {
                // Without this, the END of a CASE would close the block around it, and the next
                // semicolon would cut that block in two.
                ++depth;
            } else if (word == QLatin1String("END")) {
                // An END without a partner, as in END CONVERSATION, must not take the depth below
                // 0, because semicolons cut only at exactly 0.
                if (depth > 0)
                    --depth;
            }
            current += script.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == QLatin1Char(';') && depth == 0) {
            // The semicolon itself is not kept. Inside a block it falls through to the line below
            // and stays in the text.
            flush();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last statement needs no semicolon or GO after it.
    flush();
    return result;
}

void RegisterSQLServerDriver()
{
    // Registers a factory under this id; each call of it returns a new connection owned by the
    // caller.
    RegisterDBConnectionClass(QStringLiteral("mssqlserver"), [] { return std::make_unique<TSQLServerConnection>(); });
}
