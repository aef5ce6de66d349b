// The ODBC base and the BigQuery and Snowflake drivers: connections through
// unixODBC with Qt's QODBC plugin, opened with an ODBC connection string. The
// catalogue is read with the queries of the target's metadata-query file
// (TExDBConnection), not with texts of the driver.
//
// Values placed into a connection string are written as ODBC attribute
// values: a value holding ";", "{", "}" or "=" (or blanks at its ends) goes
// between braces with every "}" doubled, so it cannot add attributes. No
// message of these classes holds the password.
#pragma once

#include "dbms/DBRestructure.h"
#include "dbms/ExDBConnection.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

// A value as an ODBC connection-string attribute value.
QString ODBCAttributeValue(const QString& value);
// "key=value" pieces joined with ";", each value written by ODBCAttributeValue.
QString ODBCConnectionString(const QList<std::pair<QString, QString>>& pieces);
// The given connection string with every "%password%" and "%username%" (any
// case) replaced by the values, in one pass: a value is never read again. A
// placeholder standing alone between braces ("{%password%}") gets the value
// with its "}" doubled; elsewhere the whole attribute value form.
QString FillODBCPlaceholders(const QString& connectionString, const QString& userName, const QString& password);
// The name of the driver that a connection string asks for ("Driver=" value
// without its braces); "" when there is none.
QString ODBCDriverName(const QString& connectionString);

class TBRNODBCConnection : public TExDBConnection {
public:
    TBRNODBCConnection();
    ~TBRNODBCConnection() override;

    // The pack connection (QODBC).
    TQtPackConnection AccessConnection{QStringLiteral("QODBC")};

    // The "ConnectionString" parameter ("" when not set).
    virtual QString GetConnectionString();
    // Whether GetConnectionString builds the string from the parameters
    // (it then holds no placeholders: its values are never read again).
    virtual bool BuildsConnectionString() { return false; }

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    // The base's step, then opens the connection string with the user name
    // and password filled in. A driver that unixODBC does not know gives a
    // message naming it; no message holds the password.
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    std::unique_ptr<TDBDataSet> CreateTableDataSet(const QString& tableName) override;

    // What a user is told when the vendor's driver is missing (BigQuery, Snowflake).
    QString VendorDriverHint;
};

class TBRNODBCQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    int GetRecordCount() override;
    void SetFetchAll(bool) override {}
    void SetFetchRows(int) override {}
    // ":" and the parameter name; "GeomFromText(" ... ")" for a GEOMETRY column.
    QString GetParamPlaceholder(const TDBColumnRef& column) override;
    QString BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns) override;
    QString BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                           const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns) override;
    QString BuildDeleteSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& tableColumns,
                           const QStringList& keyColumns, const QStringList& nullKeyColumns) override;
    using TDBQuery::BuildDeleteSQL;
    using TDBQuery::BuildInsertSQL;
    using TDBQuery::BuildUpdateSQL;

    // A column name in DML texts: between "`" when it holds a blank or is a
    // reserved word of the target, else in the target's DML delimiters.
    QString ColumnName(const QString& name) const;

private:
    QString condition(const TDBColumnRef& column, const QStringList& nullKeyColumns);
};

// BigQuery: the connection string of a service account, or the given one.
class TBRNBigQueryConnection : public TBRNODBCConnection {
public:
    TBRNBigQueryConnection();
    ~TBRNBigQueryConnection() override;
    QString GetConnectionString() override;
    bool BuildsConnectionString() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
};

class TBRNBigQueryQuery : public TBRNODBCQuery {
public:
    using TBRNODBCQuery::TBRNODBCQuery;
};

class TBRNBigQueryRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
};

// Snowflake: the connection string of an account, or the given one.
class TBRNSnowFlakeConnection : public TBRNODBCConnection {
public:
    TBRNSnowFlakeConnection();
    ~TBRNSnowFlakeConnection() override;
    QString GetConnectionString() override;
    bool BuildsConnectionString() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;

    // The DNS domain that follows the account identifier in the server name.
    static QString HostSuffix();
};

class TBRNSnowFlakeQuery : public TBRNODBCQuery {
public:
    using TBRNODBCQuery::TBRNODBCQuery;
};

class TBRNSnowFlakeRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
};

// Registers the driver keys "googlebigquery" and "snowflake"; safe to call
// more than once. The ODBC base has no key of its own.
void RegisterODBCDrivers();
