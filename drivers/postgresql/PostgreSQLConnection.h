// The PostgreSQL driver: connection, query, script and restructure classes
// over the Qt SQL pack with the QPSQL plugin. The catalogue is read with the
// driver's own queries against "pg_catalog"; no metadata-query file is used.
//
// Values that go into catalogue texts are quoted by QuoteCatalogValue (single
// quotes doubled) in one pass; the driver's own look-ups bind their values as
// parameters.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

#include <QHash>

#include <functional>
#include <memory>

class TBRNAttribute;
class TBRNEntity;

class TPostgreSQLConnection : public TDBConnection {
public:
    TPostgreSQLConnection();
    ~TPostgreSQLConnection() override;

    // The pack connection (QPSQL).
    TQtPackConnection AccessConnection{QStringLiteral("QPSQL")};

    // The server generation the target id stands for, times ten: "postgresql83"
    // 83, "postgresql9" 90, "postgresql15" 150; 0 without digits. Two-digit
    // ids from 70 to 99 are old versions written without their dot.
    int PostgreSQLVersion();

    QString GetConnectionDisplayText() override;
    QString GetExcludedSchemas() override;
    QString GetMetadataQuery(int kind) override;
    bool AddDomainCheck(TBRNDataDictionary* dictionary, const QString& domainName, const QString& schemaName,
                        const QString& checkText) override;
    void LoadColumns(TBRNEntity* entity) override;
    // The base's column, then its default and type as the catalogue gives
    // them: arrays keep their brackets, enumeration and domain types their
    // domain, a serial column becomes the serial type; what the model cannot
    // keep is logged.
    TBRNAttribute* LoadColumn(TBRNEntity* entity, TDBQuery* query) override;
    // Unique constraints as the table's unique constraints (their indexes are
    // not read as indexes of their own).
    void LoadUniqueConstraints(TBRNEntity* entity) override;
    void LoadIndexes(TBRNEntity* entity) override;
    void LoadPrimaryKey(TBRNEntity* entity) override;
    void LoadCheckConstraints(TBRNEntity* entity) override;
    void LoadCheckConstraintRows(TBRNEntity* entity) override;
    void LoadTableTriggers(TBRNEntity* entity) override;
    void LoadSequences(TBRNDataDictionary* dictionary) override;
    // The base's domains, then the enumeration types as ENUM domains.
    void LoadDomains(TBRNDataDictionary* dictionary) override;
    void LoadRelationships(TBRNDataDictionary* dictionary) override;
    void LoadProcedures(TBRNDataDictionary* dictionary) override;
    void LoadViews(TBRNDataDictionary* dictionary) override;
    // The base value, except that 85 gives 8.
    int GetDBIDVersion() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    std::unique_ptr<TDBDataSet> CreateTableDataSet(const QString& tableName) override;
    // Raises the pack's error followed by ". Please note that the database
    // name is CaSe Sensitive.".
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    void GetDatabaseNames(QStringList& list) override;
    // Whether the trigger (by name, of the table) is disabled in the database.
    bool IsTriggerDisabled(const QString& tableName, const QString& triggerName);
    // The disabled triggers of the schemas read, as "schema.table.trigger".
    bool GetDisabledTriggers(QStringList& list) override;

    // The column of the table whose number (attnum) is given; nullptr when the
    // catalogue or the table has none.
    TBRNAttribute* FindAttributeByNumber(TBRNEntity* entity, const QString& number);
    // "r" RESTRICT 1, "c" CASCADE 2, "n" SET NULL 3, "d" SET DEFAULT 4, else 0 (any case).
    static quint8 RuleFromCatalogCode(const QString& code);
    // "CHECK (expr)" as pg_get_constraintdef writes it becomes "expr"; other texts stay.
    static QString StripCheckKeyword(const QString& text);
    // A check definition split into its expression and the options that
    // follow the parentheses ("NO INHERIT", "NOT VALID").
    static void SplitCheckDefinition(const QString& text, QString& expression, QString& options);
    // A default as the catalogue writes it ("'it''s'::text",
    // "('a'::text || 'b'::text)") in the model's form: the first of the
    // literal's value, the literal or expression as written, or that between
    // square brackets, that `targetOf` (the script's text of a default value)
    // gives back unchanged. columnType is the column's catalogue type, whose
    // cast after a whole literal goes.
    static QString ModelDefault(const QString& catalogueText, const QString& columnType,
                                const std::function<QString(const QString&)>& targetOf);
    // Removes "::text", "::date", "::regclass" and "::character varying" (any
    // case) where no array brackets or length follow the type.
    static QString RemoveCasts(const QString& text);
    // The select expression of a column's default text in the column queries,
    // over pg_attrdef d: what pg_get_expr(d.adbin, d.adrelid) gives.
    static QString ColumnDefaultExpression();
    // The view code laid out with line breaks, as a whole create statement
    // when withHead is on.
    static QString LayoutViewCode(const QString& code, bool withHead = true);

    // Reads the catalogue; column numbers are looked up afresh for every load.
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;

private:
    // A row of a catalogue select: its texts, found by field name (lower
    // case); the names are shared by all rows of the select.
    struct TCatalogueRow {
        std::shared_ptr<const QStringList> Names;
        QStringList Values;
        QString value(const QString& name) const
        {
            const qsizetype index = Names ? Names->indexOf(name) : -1;
            return index < 0 ? QString() : Values.at(index);
        }
    };
    // The rows of a catalogue select for one table (field names in lower
    // case). During a load one query reads the rows of all tables (kept
    // under cacheName); otherwise the table is bound as parameters.
    QList<TCatalogueRow> TableRows(const QString& cacheName, const QString& select, const QString& order,
                                   TBRNEntity* entity);
    QHash<QString, QHash<QString, QList<TCatalogueRow>>> m_tableRows;
    // The select field "nkeys" of an index row (NULL before INCLUDE columns).
    QString KeyColumnCountField();
    // The index row's key column numbers ("indkey" without INCLUDE columns).
    static QStringList KeyColumns(const TCatalogueRow& row);
    // Empties the catalogue caches of a load; loading: whether a load runs.
    void ResetLoadCaches(bool loading);
    // Names in the log, as warnings, what the catalogue holds of kinds the
    // model cannot hold (partitioned tables, materialized views, row
    // security policies), so that nothing leaves an import without a word.
    void ReportLeftOutObjects();
    // Column names by number of the tables of the running load ("schema\ntable").
    QHash<QString, QHash<QString, QString>> m_columnNumbers;
    bool m_columnNumbersRead = false;
    bool m_loading = false;
    // Identity columns by table ("schema\ntable") during a load.
    struct TIdentityColumn {
        QString Column;
        int Seed = 1;
        int Increment = 1;
    };
    QHash<QString, QList<TIdentityColumn>> m_identities;
    bool m_identitiesRead = false;
    // The column rows of all tables of the running load, read with one query
    // (not forward only) that stays open during the load, and by table the
    // numbers of its rows in the order of its columns.
    struct TColumnRows {
        bool Read = false;
        std::unique_ptr<TDBQuery> Query;
        QHash<QString, QList<int>> ByTable;
        // The column number of each row, and the field of the column names.
        QList<int> Numbers;
        int NameField = -1;
    };
    TColumnRows m_columnRows;
    // Reads m_columnRows once per load.
    void ReadColumnRows();
    // The schema filter of a catalogue query: with SCHEMANAME the kind's
    // piece with the quoted schema, else " AND <column> not in (...)".
    QString SchemaFilter(const QString& piece, const QString& notInPrefix, bool formatted);
    void ApplyAccessParameters(bool withDatabase);
};

class TPostgreSQLQuery : public TQtPackQuery {
public:
    TPostgreSQLQuery(TDBConnection* connection, TQtPackConnection* access);
    // The rows the last statement affected.
    int GetRecordCount() override;
    void SetFetchAll(bool value) override {}
    void SetFetchRows(int value) override {}
    // ":" and the parameter name; "to_tsquery(" ... ")" for a TSQUERY column.
    QString GetParamPlaceholder(const TDBColumnRef& column) override;
};

class TPostgreSQLScript : public TDBScript {
public:
    using TDBScript::TDBScript;
    // Comments are stripped outside single-quoted text and outside the
    // function bodies between "$BODY$" marks, which stay as they are.
    void RemoveComments() override;
    // Statements end at ";" outside quoted text, comments and dollar-quoted bodies.
    void ParseStatements() override;
};

// Registers the driver key "postgresql"; safe to call more than once.
void RegisterPostgreSQLDriver();
