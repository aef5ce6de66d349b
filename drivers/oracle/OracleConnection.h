// The Oracle driver: connection, query and script classes. The catalogue is
// read from the ALL_* dictionary views with fixed texts (OracleCatalogue.cpp);
// keys, checks, unique constraints, indexes, triggers and table options are
// read with one query each for every table of the owner (or of all owners
// but Oracle's own) and matched to the imported tables.
//
// This system has no Oracle client library: Connect builds the server text
// and then fails with a message saying so. Scripts are generated fully.
#pragma once

#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

#include <QHash>

class TBRNEntity;

class TOracleConnection : public TQtPackDBConnection {
public:
    TOracleConnection();
    ~TOracleConnection() override;

    // Oracle's own owners, read only when a schema names one of them.
    static QString ExcludedOwners();

    // The one test of the connection kind: CONNECTIONTYPE "Tns name" (any
    // case) connects through the TNS alias, any other value directly.
    bool IsTnsConnection() const;
    // The server text Connect hands to the client: the TNS alias, or
    // Host:Port:sn=DatabaseName for a direct connection.
    QString ServerText() const;
    // The message of a failed connect: the client's text, then the advice
    // for the common mistakes.
    static QString ConnectFailureMessage(const QString& clientMessage);

    QString GetConnectionDisplayText() override;
    QString GetMetadataQuery(int kind) override;

    // The texts of the driver's own passes, with the schema filled in.
    QString PrimaryKeysQuery() const;
    QString CheckConstraintsQuery() const;
    QString UniqueConstraintsQuery() const;
    QString IndexesQuery() const;
    QString TriggersQuery() const;
    QString TableOptionsQuery() const;
    QString SequencesQuery() const;
    static QString ClusterColumnsQuery(const QString& table, const QString& cluster, const QString& owner);
    static QString SourceQuery(const QString& name, const QString& type, const QString& owner);
    static QString DisabledTriggerQuery(const QString& trigger);

    void LoadTables(TBRNDataDictionary* dictionary) override;
    void ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText, int precision,
                       const QString& scaleText, bool autoNumber, int seed, int increment) override;
    void LoadSequences(TBRNDataDictionary* dictionary) override;
    void LoadProcedures(TBRNDataDictionary* dictionary) override;
    void LoadFunctions(TBRNDataDictionary* dictionary) override;
    void LoadViews(TBRNDataDictionary* dictionary) override;

    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    void Connect() override;
    bool IsTriggerDisabled(const QString& triggerName);

    // The source of a stored object, its lines joined with CR LF.
    QString ReadSource(const QString& name, const QString& owner, const QString& type);

private:
    QString SchemaName() const;
    QString WithSchemaName(const QString& text, bool formatted = false) const;
    // The imported tables by their qualified name (no quotes, any case).
    QHash<QString, TBRNEntity*> TablesByKey(TBRNDataDictionary* dictionary) const;
    TBRNEntity* TableOfRow(const QHash<QString, TBRNEntity*>& tables, TDBQuery* query) const;
    void LoadAllPrimaryKeys(TBRNDataDictionary* dictionary);
    void LoadAllCheckConstraints(TBRNDataDictionary* dictionary);
    void LoadAllUniqueConstraints(TBRNDataDictionary* dictionary);
    void LoadAllIndexes(TBRNDataDictionary* dictionary);
    void LoadAllTriggers(TBRNDataDictionary* dictionary);
    void LoadTableOptions(TBRNDataDictionary* dictionary);
    void LoadSources(TBRNDataDictionary* dictionary, const QString& type);
};

class TOracleQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    using TDBQuery::BuildInsertSQL;
    using TDBQuery::BuildUpdateSQL;
    QString GetParamPlaceholder(const TDBColumnRef& column) override;
    // The base texts followed by " RETURNING <lob columns> INTO <their
    // parameters> " when BLOB, CLOB or NCLOB columns take part: their empty
    // locators are filled through the parameters.
    QString BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns) override;
    QString BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                           const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns) override;
    // The returning clause of those columns; "" without large objects.
    static QString ReturningClause(const std::vector<TDBColumnRef>& columns);
};

class TOracleScript : public TDBScript {
public:
    using TDBScript::TDBScript;
    // Strips the comments, separates CREATE TABLE and ALTER TABLE statements
    // that lack a terminator (at statement level only) and drops the REM and
    // PROMPT lines.
    void RemoveComments() override;
    // Statements end at ";" outside quoted text and comments, and at a line
    // holding only "/"; a PL/SQL block (DECLARE, BEGIN, CREATE TRIGGER,
    // PROCEDURE, FUNCTION, PACKAGE, TYPE) ends only at such a line.
    void ParseStatements() override;
};

// The statements of an Oracle script, split as TOracleScript does.
QStringList SplitOracleStatements(const QString& script);
// Puts ";" before every "create table" and "alter table" that starts a
// statement of its own at statement level, outside literals, comments and
// PL/SQL blocks, when the statement before lacks its terminator.
QString SeparateOracleTableStatements(const QString& script);

// Registers the driver key "oracle"; safe to call more than once.
void RegisterOracleDriver();
