// The abstract connection to one target DBMS. Every driver derives its
// connection class from TDBConnection; CreateDBConnection (ConnectionFactory.h)
// makes one for a driver key and the caller frees it after one operation.
//
// The base holds what all drivers share: the target definition, the
// connection parameters, the import options and filters, the default query
// and the restructure object (both made by the driver), the statement
// operations and the frame of reverse engineering. Drivers supply the access
// to their database by overriding the virtual operations.
//
// The connection is a logger: its messages, error count, ContinueOnError and
// OnProgress are the logger's. Nothing it logs, shows or raises holds the
// value of the "Password" parameter.
#pragma once

#include "foundation/ConnectionText.h"
#include "foundation/BRNLogger.h"
#include "foundation/zSettingsList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <exception>
#include <memory>

class TBRNDatabaseSettings;
class TBRNDataDictionary;
class TBRNNamedObject;
class TBRNEntity;
class TBRNAttribute;
class TBRNRelationship;
class TDBQuery;
class TDBScript;
class TDBDataSet;
class TDBRestructure;
class TBRNImportModel;

// The kinds of catalogue queries a driver answers in GetMetadataQuery.
enum TMetadataQueryKind : int {
    mqTableNames = 0,
    mqTables = 1,
    mqTableColumns = 2,
    mqTablePKCon = 3,
    mqTableUniqueCons = 4,
    mqTableCheckCons = 5,
    mqTableTriggers = 6,
    mqTableIndexes = 7,
    mqViews = 8,
    mqProcedures = 9,
    mqFunctions = 10,
    mqDomains = 11,
    mqSequences = 12,
    mqRelationships = 13,
    mqTableDescription = 14,
    mqTableOptions = 15,
    mqCollectSchemas = 16,
    mqColumnDescription = 17,
    mqIndexColumns = 18,
    mqPKConstraintColumns = 19,
    mqUniqueConstraintColumns = 20,
    mqCheckConstraintColumns = 21,
    mqFKConstraintColumns = 22,
};


class TDBConnection : public TBRNLogger {
public:
    using TObjectLoadedEvent = std::function<void(TBRNNamedObject* object)>;

    TDBConnection();
    ~TDBConnection() override;
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    // --- Fields ---------------------------------------------------------------
    // The id of the target DBMS definition (the ".def" file name without
    // extension); set it with SetDBID.
    const QString& DBID() const { return m_dbid; }
    // The target definition of DBID (owned); schemas off until a definition is loaded.
    TBRNDatabaseSettings* DatabaseSettings() const { return m_databaseSettings.get(); }
    // The parameters the driver connects with ("Host", "Port", "DatabaseName",
    // "UserName", "Password", ...).
    TBRNSettingsList ConnectionParameters;
    // Options of reverse engineering; a switch "RevEng..." with the value "0"
    // turns its step off, any other value or none leaves it on.
    TBRNSettingsList ImportOptions;
    // The tables to import, "schema.table" or "table", compared ignoring case.
    QStringList TablesToLoad;
    // System schemas a driver leaves out of its catalogue queries.
    QStringList ExcludedSchemas;
    // The user's filters on table, domain, view and procedure names, and the
    // further terms a caller adds to them (";"-separated name masks).
    QString IncludeFilter;
    QString ExcludeFilter;
    QString ExtraIncludeFilter;
    QString ExtraExcludeFilter;
    // Stands for an empty text parameter value with drivers that cannot bind one.
    QString EmptyTextPlaceholder;
    // Made by the driver (owned by the connection, freed before the base's
    // own fields): the query of ExecuteSQL and OpenSQL, and the script
    // generator of the connection. Both stay empty in the base.
    std::unique_ptr<TDBQuery> DefaultQuery;
    std::unique_ptr<TDBRestructure> Restructure;
    // Told of every model object that reverse engineering creates.
    TObjectLoadedEvent OnObjectLoaded;

    // --- Plain operations -----------------------------------------------------
    // Nothing when id equals DBID; otherwise stores it and, when it is not
    // empty, loads that definition (raises when it cannot be loaded).
    void SetDBID(const QString& id);
    // Runs a statement on the default query. Raises without a default query.
    void ExecuteSQL(const QString& text);
    // Opens a statement on the default query; the caller then reads the rows.
    void OpenSQL(const QString& text);
    // A new query of the driver with the text set; nullptr when the driver
    // has no queries. The caller owns it.
    std::unique_ptr<TDBQuery> NewQuery(const QString& text);
    // Fires OnObjectLoaded and reports the object's name as progress.
    void ReportObjectLoaded(TBRNNamedObject* object);
    // Logs "Adding <term> "<name>"." for a new catalogue object and reports
    // it as loaded.
    void ReportObjectAdded(const QString& term, TBRNNamedObject* object);
    // Reads the database (SQLFileName empty) or the script file into the
    // dictionary. Raises when DBID is empty; false without a dictionary.
    bool ReverseEngineer(TBRNDataDictionary* dictionary, const QString& sqlFileName);
    // A table name as the statements of this connection write it: each
    // "."-separated part delimited for DML by the target. A target without
    // DML delimiters takes only plain identifiers. Raises for an empty name
    // or a name that cannot be written safely.
    QString QuoteTableNameForDML(const QString& tableName) const;
    // Whether "schema.table" (or "table") is one of TablesToLoad, ignoring case.
    bool IsTableToLoad(const QString& key) const;
    // The import switch: false only when the option holds "0".
    bool ImportOptionOn(const QString& name) const;
    // The text form of ConnectionParameters for storing: every password
    // parameter ("Password", "PWD", "Passwd", "Pass", any case) is kept with
    // an empty value, and passwords inside other values (connection strings)
    // are removed by RemovePasswordsFromConnectionText.
    QString ConnectionParametersTextWithoutPassword() const;

    // --- Virtual operations ----------------------------------------------------
    // Applied to every comment read from the catalogue before it is stored.
    virtual QString ConvertComment(const QString& text);
    // Fills the dictionary from the catalogue in the fixed loading order.
    virtual void LoadFromDatabase(TBRNDataDictionary* dictionary);
    // Fills the dictionary from an SQL script file.
    virtual void LoadFromSQLFile(TBRNDataDictionary* dictionary, const QString& fileName);
    // Whether a name ("schema.name" or "name") passes the filters.
    virtual bool IncludeObject(const QString& name);
    // The short text that names this connection; never holds the password.
    virtual QString GetConnectionDisplayText();
    // ExcludedSchemas as an SQL list for a driver's catalogue queries; "" in the base.
    virtual QString GetExcludedSchemas();
    // The catalogue query of a kind; "" in the base.
    virtual QString GetMetadataQuery(int kind);
    // True when the driver attached the check to a domain it already made.
    virtual bool AddDomainCheck(TBRNDataDictionary* dictionary, const QString& domainName,
                                const QString& schemaName, const QString& checkText);
    // The catalogue loaders (the base reads the RE_* result columns of the
    // driver's queries; a driver replaces single steps where its catalogue
    // needs it).
    virtual void LoadTables(TBRNDataDictionary* dictionary);
    virtual void LoadColumns(TBRNEntity* entity);
    virtual TBRNAttribute* LoadColumn(TBRNEntity* entity, TDBQuery* query);
    virtual void LoadComputedColumn(TBRNAttribute* attribute);
    virtual void LoadIndexes(TBRNEntity* entity);
    virtual void LoadPrimaryKey(TBRNEntity* entity);
    virtual void LoadCheckConstraints(TBRNEntity* entity);
    virtual void LoadCheckConstraintRows(TBRNEntity* entity);
    virtual void LoadUniqueConstraints(TBRNEntity* entity);
    virtual void LoadTableTriggers(TBRNEntity* entity);
    virtual void ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText,
                               int precision, const QString& scaleText, bool autoNumber, int seed,
                               int increment);
    // Reads a type text the catalogue writes whole through the registered
    // column definition parser (ColumnDefinitionParser.h), else through
    // ReadColumnDefinition.
    virtual void ParseColumnDefinition(TBRNNamedObject* object, const QString& definitionText);
    // The connection's own reader of a type text as a catalogue writes it.
    void ReadColumnDefinition(TBRNNamedObject* object, const QString& definitionText);
    virtual void LoadRelationships(TBRNDataDictionary* dictionary);
    virtual void LoadDomains(TBRNDataDictionary* dictionary);
    virtual void LoadSequences(TBRNDataDictionary* dictionary);
    virtual void LoadTriggers(TBRNDataDictionary* dictionary);
    virtual void LoadProcedures(TBRNDataDictionary* dictionary);
    virtual void LoadFunctions(TBRNDataDictionary* dictionary);
    virtual void LoadViews(TBRNDataDictionary* dictionary);
    // A value placed between single quotes in a catalogue text: single quotes
    // doubled. A driver whose dialect needs more (backslashes) replaces it.
    virtual QString QuoteCatalogValue(const QString& text);
    // "RESTRICT" 1, "CASCADE" 2, "SET NULL"/"SET_NULL" 3, "SET DEFAULT"/"SET_DEFAULT" 4, else 0 (any case).
    virtual quint8 ReferentialRuleFromText(const QString& text);
    // The text in upper case.
    virtual QString NormalizeCatalogName(const QString& text);
    // The digits of DBID, wherever they stand, read as a decimal number; 0 without any.
    virtual int GetDBIDVersion();
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    // A new query of the driver bound to this connection; nullptr in the base.
    virtual std::unique_ptr<TDBQuery> CreateQuery();
    // A new statements script on this connection.
    virtual std::unique_ptr<TDBScript> CreateScript();
    // A new import model; nullptr when no import model is available.
    virtual std::unique_ptr<TBRNImportModel> CreateImportModel();
    // A dataset over the whole table; nullptr in the base.
    virtual std::unique_ptr<TDBDataSet> CreateTableDataSet(const QString& tableName);
    virtual void Connect();
    virtual void Disconnect();
    virtual bool IsConnected();
    virtual void GetDatabaseNames(QStringList& list);
    // Adds the distinct trimmed schema names of the TableNames query (list not cleared).
    virtual void GetSchemaNames(QStringList& list);
    // Adds the table names of the TableNames query, "schema.table" unless
    // leaveOutSchema or the schema is empty (list not cleared).
    virtual void GetTableNames(QStringList& list, bool leaveOutSchema);
    // The table name is delimited for DML inside these routines (see
    // QuoteTableNameForDML): callers pass the plain or qualified name.
    virtual qint64 GetRowCount(const QString& tableName);
    virtual void DeleteAllRows(const QString& tableName);
    virtual QString GetIdentityInsertOnSQL(const QString& tableName);
    virtual void EnableIdentityInsert(const QString& tableName);
    virtual QString GetIdentityInsertOffSQL(const QString& tableName);
    virtual void DisableIdentityInsert(const QString& tableName);
    // False with the list untouched in the base.
    virtual bool GetDisabledTriggers(QStringList& list);

protected:
    // Steps of ReverseEngineer after loading: clear the schema names when
    // the target has no schemas, post-process the imported objects, then
    // rebuild every object from the dictionary's tagged text.
    virtual void ClearDictionarySchemaNames(TBRNDataDictionary* dictionary);
    virtual void PostProcessDictionary(TBRNDataDictionary* dictionary);
    virtual void RebuildDictionary(TBRNDataDictionary* dictionary);
    // A catalogue text prepared in one pass: "%schemaobject" (when schema is
    // given) and "%s" (when table is given) become the values quoted by
    // QuoteCatalogValue, "%%" a percent sign; any other placeholder raises.
    // Inserted values are never read again.
    QString FormatCatalogQuery(const QString& text, const QString* schema, const QString* table);
    // A new query of the driver, opened on the text; raises without one.
    std::unique_ptr<TDBQuery> OpenCatalogQuery(const QString& text);
    // The per-table query of a kind prepared for the table and opened;
    // nullptr when the driver has no such query.
    std::unique_ptr<TDBQuery> OpenTableQuery(int kind, TBRNEntity* entity);
    // Logs text followed directly by the error's message at level Error.
    void LogLoadError(const QString& text, const std::exception& e);
    // The two halves of every loader's loop. LoadGuarded runs the whole read
    // and logs an error that ends it with failure. LoadRow runs one row: when
    // the row raises after putting its own text into rowFailure, the error is
    // logged with that text and the loop goes on; otherwise it ends the loop.
    void LoadGuarded(const QString& failure, const std::function<void()>& read);
    void LoadRow(const std::function<void(QString& rowFailure)>& row);
    // Both over one catalogue query: open gives the query (none: nothing to
    // read) and row reads one row.
    using TCatalogRow = std::function<void(TDBQuery* query, QString& rowFailure)>;
    void ForEachCatalogRow(const std::function<std::unique_ptr<TDBQuery>()>& open, const QString& failure,
                           const TCatalogRow& row);
    // The message of an error: an EBRNException's own text, else what().
    static QString LoadErrorMessage(const std::exception& e);
    // The key of a catalogue object: "schema.name", or the name alone.
    static QString CatalogKey(const QString& schema, const QString& name);
    // A new relationship between two loaded tables, named by the catalogue,
    // logged and reported as loaded.
    TBRNRelationship* AddLoadedRelationship(TBRNDataDictionary* dictionary, TBRNEntity* parent, TBRNEntity* child,
                                            const QString& name, quint8 deleteRule, quint8 updateRule);
    // The view and procedure loaders (views true: RE_VIEWNAME).
    void LoadCodeObjects(TBRNDataDictionary* dictionary, int kind, bool views);
    // ExcludedSchemas as "('a','b')" with single quotes doubled; "" when empty.
    QString ExcludedSchemasAsSQLList() const;
    // Runs a statement on a new query of the driver; raises without one.
    void ExecuteOnNewQuery(const QString& text);
    // The same for a statement that may be empty: an empty one is not run.
    void ExecuteOnNewQueryIfAny(const QString& text);

private:
    QString m_dbid;
    std::unique_ptr<TBRNDatabaseSettings> m_databaseSettings;
    // TablesToLoad by their names folded to one case, made again whenever the
    // list is no longer the one they were made from.
    mutable QStringList m_tablesToLoadIndexed;
    mutable QSet<QString> m_tablesToLoadFolded;
    // The list names of type texts read from a catalogue (upper case; "" for
    // none), as the data type lines they were found in give them.
    QStringList m_typeNamesLines;
    QHash<QString, QString> m_typeListNames;
};
