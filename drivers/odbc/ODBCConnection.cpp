/*
 * Reaches databases through Qt's QODBC plugin by turning stored connection parameters into one
 * ODBC connection string, with a shared base and variants for BigQuery and Snowflake. Connect asks
 * the virtual GetConnectionString for the text, and BuildsConnectionString tells it whether that
 * text was assembled from fields or given whole, in which case placeholders are filled in first.
 * The result opens AccessConnection, which the queries, data sets and transaction calls then
 * share. The query methods build parameterised INSERT, UPDATE and DELETE texts with quoted names.
 * RegisterODBCDrivers has to run before the two targets can be created by key.
 */
#include "drivers/odbc/ODBCConnection.h"

#include "drivers/qtpack/ODBCConnectionString.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"

#include <QRegularExpression>

// --- Connection strings -----------------------------------------------------------------

QString ODBCAttributeValue(const QString& value)
{
    // These characters would split or end a key=value piece, and blanks at the ends could get
    // lost, so such values are put between braces: abc stays abc, while a;b becomes {a;b}. An
    // empty value counts as plain.
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{'))
                       && !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('='))
                       && value.trimmed() == value;
    return plain ? value : ODBCConnectionValue(value);
}

QString ODBCConnectionString(const QList<std::pair<QString, QString>>& pieces)
{
    QStringList parts;
    // Keys are written as they stand; the quoting covers the values. An empty value still gives a
    // piece such as "Port=", and the joined text has no ";" at its end.
    for (const auto& [key, value] : pieces)
        parts << key + QLatin1Char('=') + ODBCAttributeValue(value);
    return parts.join(QLatin1Char(';'));
}

QString FillODBCPlaceholders(const QString& connectionString, const QString& userName, const QString& password)
{
    static const QRegularExpression placeholder(QStringLiteral("%(password|username)%"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString result;
    // The end of the text copied so far. Matches are taken from the original string, so an
    // inserted value is not searched again: a user name of "%password%" stays just that.
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(connectionString);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString value =
            m.captured(1).compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ? password : userName;
        const qsizetype start = m.capturedStart();
        const qsizetype end = m.capturedEnd();
        result += connectionString.mid(last, start - last);
        // True when the given string itself braces the placeholder. With {%password%} and the
        // password a}b, the quoted form {a}}b} is stripped of its outer braces before it goes in,
        // so the result is {a}}b} and not a second pair around it.
        const bool braced = start > 0 && connectionString.at(start - 1) == QLatin1Char('{') && end < connectionString.size()
                            && connectionString.at(end) == QLatin1Char('}');
        if (braced) {
            // Already between braces: the value's own, with "}" doubled.
            const QString inner = ODBCConnectionValue(value);
            result += inner.mid(1, inner.size() - 2);
        } else {
            result += ODBCAttributeValue(value);
        }
        last = end;
    }
    // The tail after the last placeholder, or the whole string when it holds none.
    result += connectionString.mid(last);
    return result;
}

QString ODBCDriverName(const QString& connectionString)
{
    // The key must start the string or follow ";", so a longer key that ends in "driver" does not
    // match. The braced form is tried first because it may hold ";" and "}}":
    // Driver={My}}Drv;x};Port=1 gives My}Drv;x. Without a driver key, as in a string that names a
    // data source, the result is empty.
    static const QRegularExpression driver(QStringLiteral("(?:^|;)\\s*driver\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = driver.match(connectionString);
    if (!m.hasMatch())
        return QString();
    QString name = m.captured(1).trimmed();
    if (name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
    return name;
}

namespace {

// A text with the password blanked out, as given and as written into a
// connection string.
QString odbc_HidePassword(const QString& text, const QString& password)
{
    // Replacing an empty text would put asterisks between all the characters of the message.
    if (password.isEmpty())
        return text;
    QString result = text;
    QString braced = password;
    braced.replace(QLatin1Char('}'), QStringLiteral("}}"));
    // The longest form goes first. For a;b} the quoted form is {a;b}}}; replacing the bare
    // password before it would leave stray braces around the asterisks that hint at its
    // characters.
    for (const QString& form : {ODBCAttributeValue(password), braced, password})
        if (!form.isEmpty())
            result.replace(form, QStringLiteral("*****"));
    return result;
}

} // namespace

// --- ODBC base ----------------------------------------------------------------------------

TBRNODBCConnection::TBRNODBCConnection()
{
    // Usable on its own with a given connection string; the targets replace it.
    DefaultQuery = std::make_unique<TBRNODBCQuery>(this, &AccessConnection);
}

TBRNODBCConnection::~TBRNODBCConnection()
{
    // The query was given the address of AccessConnection, so it goes before that connection is
    // closed.
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

QString TBRNODBCConnection::GetConnectionString()
{
    // Returned as stored, with any placeholders still in it; Connect fills them.
    return ConnectionParameters.GetValue(QStringLiteral("ConnectionString"));
}

void TBRNODBCConnection::StartTransaction()
{
    // A start inside a running transaction joins it. No depth is counted, so the first Commit or
    // Rollback ends the whole transaction.
    if (!AccessConnection.InTransaction())
        AccessConnection.StartTransaction();
}

void TBRNODBCConnection::Commit()
{
    AccessConnection.Commit();
}

void TBRNODBCConnection::Rollback()
{
    AccessConnection.Rollback();
}

std::unique_ptr<TDBQuery> TBRNODBCConnection::CreateQuery()
{
    return std::make_unique<TBRNODBCQuery>(this, &AccessConnection);
}

void TBRNODBCConnection::Connect()
{
    TExDBConnection::Connect();
    const QString password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    // A string built from fields already holds the quoted values and must not be filled again: a
    // field whose own text is "%username%" would otherwise be changed.
    const QString text = BuildsConnectionString()
                             ? GetConnectionString()
                             : FillODBCPlaceholders(GetConnectionString(),
                                                    ConnectionParameters.GetValue(QStringLiteral("UserName")), password);
    // A blank string is refused before the Close below is reached.
    if (text.trimmed().isEmpty())
        throw EDBError(QStringLiteral("No ODBC connection string given."));
    AccessConnection.Close();
    // The whole connection string is the database name of the plugin; user
    // and password stay empty there, or the plugin would append them as
    // they are.
    AccessConnection.DatabaseName = text;
    if (!TQtPackConnection::IsDriverAvailable(QStringLiteral("QODBC")))
        throw EDBError(QStringLiteral("Qt's ODBC plugin (QODBC) is not installed."));
    try {
        AccessConnection.Open();
    } catch (const EBRNException& e) {
        // A driver's message may repeat parts of the connection string, so the password is blanked
        // before the text is tested or passed on.
        const QString message = odbc_HidePassword(e.Message(), password);
        const QString driver = ODBCDriverName(text);
        // IM002 is the ODBC state for an unknown data source or driver, and "Can't open lib" is
        // what unixODBC reports when it cannot load the driver library.
        const bool driverMissing = message.contains(QLatin1String("IM002")) || message.contains(QLatin1String("Can't open lib"))
                                   || message.contains(QLatin1String("not found"), Qt::CaseInsensitive);
        // The installation hint needs a driver name to show, so a string without one gets the
        // plain message. The vendor hint brings its own leading blank, which keeps the spacing
        // right when it is empty.
        if (!driver.isEmpty() && driverMissing)
            throw EDBError(QStringLiteral("The ODBC driver \"%1\" is not installed or not registered with unixODBC "
                                          "(odbcinst.ini).%2 %3")
                               .arg(driver, VendorDriverHint.isEmpty() ? QString() : QLatin1Char(' ') + VendorDriverHint,
                                    message));
        throw EDBError(message);
    }
}

void TBRNODBCConnection::Disconnect()
{
    AccessConnection.Close();
}

bool TBRNODBCConnection::IsConnected()
{
    return AccessConnection.Connected();
}

std::unique_ptr<TDBDataSet> TBRNODBCConnection::CreateTableDataSet(const QString& tableName)
{
    // The data set is returned with its statement set but not opened. It works on
    // AccessConnection, so it must not outlive this object.
    auto dataSet = std::make_unique<TQtPackDataSet>(&AccessConnection);
    dataSet->SQL = QStringList{QStringLiteral("SELECT * FROM ") + QuoteTableNameForDML(tableName)};
    return dataSet;
}

// --- ODBC query ---------------------------------------------------------------------------

int TBRNODBCQuery::GetRecordCount()
{
    // Counts the rows the last statement touched, as the driver reports them; 0 while there is no
    // data set.
    return DataSet ? DataSet->RowsAffected() : 0;
}

QString TBRNODBCQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    // A geometry is bound as text and converted by the server, so its placeholder is wrapped in
    // GeomFromText( ). The type name has to match in upper case.
    const QString placeholder = TDBQuery::GetParamPlaceholder(column);
    if (column.DataTypeName == QLatin1String("GEOMETRY"))
        return QStringLiteral("GeomFromText(") + placeholder + QLatin1Char(')');
    return placeholder;
}

QString TBRNODBCQuery::ColumnName(const QString& name) const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // Names with a blank and reserved words are back-quoted here, with inner back-quotes doubled:
    // my col becomes `my col`. The rest is left to QuoteDML. Without settings the test for
    // reserved words is skipped.
    if (name.contains(QLatin1Char(' ')) || (settings && IsReservedWord(name, settings->ReservedWords))) {
        QString inner = name;
        inner.replace(QLatin1Char('`'), QStringLiteral("``"));
        return QLatin1Char('`') + inner + QLatin1Char('`');
    }
    return QuoteDML(name);
}

QString TBRNODBCQuery::condition(const TDBColumnRef& column, const QStringList& nullKeyColumns)
{
    // In SQL "= NULL" is not true for any row, so a key column that is null is tested with IS
    // NULL. That condition holds no placeholder, hence the statement has no parameter for the
    // column.
    for (const QString& n : nullKeyColumns)
        if (n.compare(column.Name, Qt::CaseInsensitive) == 0)
            return ColumnName(column.Name) + QStringLiteral(" IS NULL");
    return ColumnName(column.Name) + QStringLiteral(" = ") + GetParamPlaceholder(column);
}

QString TBRNODBCQuery::BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns)
{
    // Both lists grow in the same loop, which keeps each value at the position of its column name.
    QStringList names, values;
    for (const TDBColumnRef& c : columns) {
        names << ColumnName(c.Name);
        values << GetParamPlaceholder(c);
    }
    return QStringLiteral("INSERT INTO ") + QuoteDML(qualifiedTableName) + QStringLiteral(" (") + names.join(QLatin1Char(','))
           + QStringLiteral(") VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TBRNODBCQuery::BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                                      const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns)
{
    QStringList sets, conditions;
    for (const TDBColumnRef& c : setColumns)
        sets << ColumnName(c.Name) + QStringLiteral(" = ") + GetParamPlaceholder(c);
    // At least one key column is needed: with none the text ends at WHERE and is not a valid
    // statement.
    for (const TDBColumnRef& c : keyColumns)
        conditions << condition(c, nullKeyColumns);
    return QStringLiteral("UPDATE ") + QuoteDML(qualifiedTableName) + QStringLiteral(" SET ") + sets.join(QLatin1Char(','))
           + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString TBRNODBCQuery::BuildDeleteSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& tableColumns,
                                      const QStringList& keyColumns, const QStringList& nullKeyColumns)
{
    // The keys arrive as bare names, while a condition also needs the column's type for its
    // placeholder, so they are looked up in tableColumns. Keys must name columns of that list;
    // others add no condition. The conditions follow the order of the table's columns.
    QStringList conditions;
    for (const TDBColumnRef& c : tableColumns)
        for (const QString& key : keyColumns)
            if (key.compare(c.Name, Qt::CaseInsensitive) == 0) {
                conditions << condition(c, nullKeyColumns);
                // One condition per column, even if the key list names it twice.
                break;
            }
    return QStringLiteral("DELETE FROM ") + QuoteDML(qualifiedTableName) + QStringLiteral(" WHERE ")
           + conditions.join(QStringLiteral(" AND "));
}

// --- BigQuery -----------------------------------------------------------------------------

namespace {

bool odbc_GivenString(const TBRNSettingsList& parameters)
{
    // Any other method means that the string is built from the separate fields.
    return parameters.GetValue(QStringLiteral("ConnectionMethod")).compare(QLatin1String("ODBC connection string"),
                                                                         Qt::CaseInsensitive)
           == 0;
}

} // namespace

TBRNBigQueryConnection::TBRNBigQueryConnection()
{
    VendorDriverHint = QStringLiteral("Install the Simba ODBC Driver for Google BigQuery to reach BigQuery.");
    Restructure = std::make_unique<TBRNBigQueryRestructure>(this);
    // The base constructor has already set a plain ODBC query. A virtual call reaches this class's
    // override only once its own constructor runs, so the query is replaced here.
    DefaultQuery = CreateQuery();
}

TBRNBigQueryConnection::~TBRNBigQueryConnection() = default;

QString TBRNBigQueryConnection::GetConnectionString()
{
    if (odbc_GivenString(ConnectionParameters))
        return TBRNODBCConnection::GetConnectionString();
    auto v = [this](const char* name) { return ConnectionParameters.GetValue(QLatin1String(name)); };
    // The driver piece is written out with its braces, since ODBCConnectionString would quote them
    // a second time. It ends in ";" so that the other pieces can follow.
    return QStringLiteral("Driver={Simba ODBC Driver for Google BigQuery};OAuthMechanism=0;")
           + ODBCConnectionString({{QStringLiteral("Email"), v("GOOGLESERVICEACCOUNTEMAIL")},
                                   {QStringLiteral("KeyFilePath"), v("KEYFILEPATH")},
                                   {QStringLiteral("Catalog"), v("PROJECTID")}});
}

bool TBRNBigQueryConnection::BuildsConnectionString()
{
    // Uses the same test as GetConnectionString; the two must agree, or Connect would fill
    // placeholders in a built string or leave them in a given one.
    return !odbc_GivenString(ConnectionParameters);
}

std::unique_ptr<TDBQuery> TBRNBigQueryConnection::CreateQuery()
{
    return std::make_unique<TBRNBigQueryQuery>(this, &AccessConnection);
}

// --- Snowflake ----------------------------------------------------------------------------

TBRNSnowFlakeConnection::TBRNSnowFlakeConnection()
{
    VendorDriverHint = QStringLiteral("Install Snowflake's ODBC driver (SnowflakeDSIIDriver) to reach Snowflake.");
    Restructure = std::make_unique<TBRNSnowFlakeRestructure>(this);
    // Replaces the query of the base constructor with one for this target.
    DefaultQuery = CreateQuery();
}

TBRNSnowFlakeConnection::~TBRNSnowFlakeConnection() = default;

QString TBRNSnowFlakeConnection::HostSuffix()
{
    return QStringLiteral(".snowflakecomputing.com");
}

QString TBRNSnowFlakeConnection::GetConnectionString()
{
    if (odbc_GivenString(ConnectionParameters))
        return TBRNODBCConnection::GetConnectionString();
    auto v = [this](const char* name) { return ConnectionParameters.GetValue(QLatin1String(name)); };
    // The server is the account id plus the host suffix: ab123 gives
    // Server=ab123.snowflakecomputing.com. The field should therefore hold the id without the
    // domain.
    return QStringLiteral("Driver={SnowflakeDSIIDriver};")
           + ODBCConnectionString({{QStringLiteral("Server"), v("SNOWFLAKEACCOUNTID") + HostSuffix()},
                                   {QStringLiteral("Port"), v("PORT")},
                                   {QStringLiteral("Database"), v("DATABASENAME")},
                                   {QStringLiteral("Uid"), v("USERNAME")},
                                   {QStringLiteral("pwd"), v("PASSWORD")}});
}

bool TBRNSnowFlakeConnection::BuildsConnectionString()
{
    return !odbc_GivenString(ConnectionParameters);
}

std::unique_ptr<TDBQuery> TBRNSnowFlakeConnection::CreateQuery()
{
    return std::make_unique<TBRNSnowFlakeQuery>(this, &AccessConnection);
}

void RegisterODBCDrivers()
{
    // Registers functions that create the objects; no connection is opened here. Each call of such
    // a function returns a new object that the caller owns.
    RegisterDBConnectionClass(QStringLiteral("googlebigquery"), [] { return std::make_unique<TBRNBigQueryConnection>(); });
    RegisterDBConnectionClass(QStringLiteral("snowflake"), [] { return std::make_unique<TBRNSnowFlakeConnection>(); });
}
