// The SQL Server driver: connection, query and script classes over the Qt
// SQL pack with the QODBC plugin and the FreeTDS ODBC driver. The catalogue
// is read with fixed texts per server generation (SQLServerCatalogue.cpp);
// the contents of the tables (columns, keys, checks, unique constraints,
// indexes, triggers) are read with one query each for the whole database
// or schema instead of one per table.
#pragma once

#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

#include <QHash>

class TBRNEntity;

// The catalogue generation a target id stands for.
enum class TSQLServerGroup { Older, V2005, V2008, V2012, Azure };

class TSQLServerConnection : public TQtPackDBConnection {
public:
    TSQLServerConnection();
    ~TSQLServerConnection() override;

    // The ODBC driver name the connection string asks for.
    static QString FreeTDSDriverName() { return QStringLiteral("FreeTDS"); }

    // By the end of the id, any case: "azure1" Azure; "2012" ... "2022" and
    // any later year 2012 on; "2008"; "2005"; anything else the old catalogue.
    static TSQLServerGroup GroupOf(const QString& dbid);
    TSQLServerGroup Group() const { return GroupOf(DBID()); }

    // The DSN-less connection string of the parameters; withDatabase false
    // leaves the database out (the server-level connection). Every value is
    // escaped for the ODBC syntax.
    QString ConnectionString(bool withDatabase) const;
    // The one message for a failed connect, from the driver's error text:
    // the FreeTDS driver missing, the server not answering, the login
    // refused, or the error as it came. Never holds the password.
    QString ConnectErrorMessage(const QString& errorText) const;

    QString GetConnectionDisplayText() override;
    QString GetMetadataQuery(int kind) override;
    // The queries of the kinds 2 to 7 that read one kind of table content
    // for the whole database or schema; "" for every other kind.
    QString GetSchemaWideQuery(int kind);

    void LoadTables(TBRNDataDictionary* dictionary) override;
    TBRNAttribute* LoadColumn(TBRNEntity* entity, TDBQuery* query) override;
    // The definition of a computed column, read by the table and column name.
    void LoadComputedColumn(TBRNAttribute* attribute) override;
    void ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText, int precision,
                       const QString& scaleText, bool autoNumber, int seed, int increment) override;
    void LoadDomains(TBRNDataDictionary* dictionary) override;
    void LoadSequences(TBRNDataDictionary* dictionary) override;
    // Views and procedures (functions too), their texts joined from the
    // catalogue rows as they come; views lose a trailing ";".
    void LoadViews(TBRNDataDictionary* dictionary) override;
    void LoadProcedures(TBRNDataDictionary* dictionary) override;

    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    void Connect() override;
    void GetDatabaseNames(QStringList& list) override;
    void GetSchemaNames(QStringList& list) override;
    QString GetIdentityInsertOnSQL(const QString& tableName) override;
    QString GetIdentityInsertOffSQL(const QString& tableName) override;
    bool IsTriggerDisabled(const QString& triggerName);

    // A default or check as the catalogue writes it, in the model's form:
    // line breaks become blanks, "@value" "value", a bound default's text
    // after its last " AS ", up to two pairs of outer parentheses and then
    // one pair of outer single quotes removed.
    static QString CleanExpression(const QString& text);
    // The catalogue text with "%schemaname" replaced by the schema name
    // (single quotes doubled; percent signs too when formatted, for a text
    // that the base's loaders pass through the catalogue formatting).
    QString WithSchemaName(const QString& text, bool formatted = false) const;
    // The text of the sequences query.
    QString SequencesQuery() const;
    // The text that reads the definition of a computed column.
    QString ComputedColumnQuery(const QString& schema, const QString& table, const QString& column) const;

private:
    QString SchemaName() const;
    void OpenAccess(bool withDatabase);
    // The table of a row of a schema-wide pass; see LoadTables.
    TBRNEntity* TableOfRow(const QHash<QString, TBRNEntity*>& byKey, TDBQuery* query, TBRNEntity* previous,
                           bool keepPrevious, bool plainFallback, bool qualifiedAlways);
    void LoadAllColumns(TBRNDataDictionary* dictionary);
    void LoadAllPrimaryKeys(TBRNDataDictionary* dictionary);
    void LoadAllCheckConstraints(TBRNDataDictionary* dictionary);
    void LoadAllUniqueConstraints(TBRNDataDictionary* dictionary);
    void LoadAllIndexes(TBRNDataDictionary* dictionary);
    void LoadAllTriggers(TBRNDataDictionary* dictionary);
    void LoadCodeRows(TBRNDataDictionary* dictionary, bool views);
    // Runs a pass over the rows of a schema-wide text.
    void RunSchemaWidePass(TBRNDataDictionary* dictionary, int kind, const QString& rowFailure,
                           const QString& wholeFailure, bool keepPrevious, bool plainFallback, bool qualifiedAlways,
                           const std::function<void(TBRNEntity*, TDBQuery*)>& row);
};

class TMSSQLQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    int GetRecordCount() override;
    void SetFetchAll(bool) override {}
    void SetFetchRows(int) override {}
    QVariant GetParamValue(const TDBParam* param) override;
    QString GetParamPlaceholder(const TDBColumnRef& column) override;
};

class TMSSQLScript : public TDBScript {
public:
    using TDBScript::TDBScript;
    // Removes the lines of the sp_executesql wrapper; comments stay.
    void RemoveComments() override;
    // Statements end at ";" outside quoted text, bracketed names, comments
    // and BEGIN ... END blocks, and at lines holding only "GO".
    void ParseStatements() override;
};

// The statements of a T-SQL script, split as TMSSQLScript does.
QStringList SplitTSQLStatements(const QString& script);

// Registers the driver key "mssqlserver"; safe to call more than once.
void RegisterSQLServerDriver();
