// The InterBase and Firebird drivers: connection, query and restructure
// classes over the Qt SQL pack with the QIBASE plugin. A database is opened
// by its path (the embedded engine) or, with a server name, on that server.
//
// Both drivers read the catalogue from the RDB$ system tables with the same
// texts (TInterBaseFamilyConnection); they differ in their transactions.
// Names placed into catalogue texts are written as string literals with
// their apostrophes doubled.
#pragma once

#include "dbms/DBConnection.h"
#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

class TBRNEntity;
class TBRNIndex;
class TSLDatatypes;

// The catalogue reading that both drivers share.
class TInterBaseFamilyConnection : public TQtPackDBConnection {
public:
    TInterBaseFamilyConnection();
    ~TInterBaseFamilyConnection() override;

    // The type name of a catalogue field type and sub-type ("INTEGER", "VARCHAR" ...).
    static QString InterBaseTypeName(int fieldType, int subType);
    // Longer than 4 characters with "$" as the fourth (RDB$PRIMARY1, MON$...).
    static bool IsInterBaseSystemName(const QString& name);
    // "CASCADE" 2, "SET NULL" 3, "SET DEFAULT" 4, anything else 0 (trimmed, any case).
    static quint8 InterBaseRuleFromText(const QString& text);
    // The event text of a trigger type ("BEFORE INSERT" for unknown types).
    static QString TriggerEventText(int triggerType);
    // A text as the content of an SQL string literal, quotes included.
    static QString Literal(const QString& text);
    // A default source without its leading "DEFAULT" word.
    static QString StripDefaultKeyword(const QString& text);
    // A check source without its "CHECK" word and outer parentheses.
    static QString StripCheckKeyword(const QString& text);

    QString GetConnectionDisplayText() override;
    void LoadTables(TBRNDataDictionary* dictionary) override;
    void LoadRelationships(TBRNDataDictionary* dictionary) override;
    void LoadDomains(TBRNDataDictionary* dictionary) override;
    void LoadSequences(TBRNDataDictionary* dictionary) override;
    void LoadTriggers(TBRNDataDictionary* dictionary) override;
    void LoadProcedures(TBRNDataDictionary* dictionary) override;
    void LoadViews(TBRNDataDictionary* dictionary) override;
    // Opens the database as "UserName" with "Password". "ConnectionType"
    // "Server" (or none) opens "DatabaseName" on "ServerName" (on this
    // computer when that is empty); any other type ("Embedded", "Local")
    // opens "DatabaseFile" (else "DatabaseName") here, whatever server name
    // the list still holds. The pack's error reaches the caller without the
    // password.
    void Connect() override;
    bool OpensLocalFile() const;
    QString DatabaseToOpen() const;
    // The user tables that are not views, in name order.
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    // Whether the named trigger is inactive; false when there is none.
    bool IsTriggerDisabled(const QString& triggerName);
    bool GetDisabledTriggers(QStringList& list) override;

    // Reads the catalogue; the database's own character set and the default
    // collations of the character sets are looked up once per load.
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;

protected:
    void ReadColumns(TBRNEntity* entity);
    void ReadIndexes(TBRNEntity* entity);
    void ReadPrimaryKey(TBRNEntity* entity);
    void ReadCheckConstraints(TBRNEntity* entity);
    QString GetCollationName(int collationId, int characterSetId);
    QString GetCharacterSetName(int characterSetId);
    QString GetProcedureParameters(const QString& procedureName, const TSLDatatypes* types);
    // Whether the target's data types know the type and it takes no length.
    static bool TypeTakesNoLength(const TSLDatatypes* types, const QString& typeName);
    // Firebird 3 and later: identity columns and generator start values.
    bool HasIdentityColumns();
    // The character set of the database ("" when it has none).
    QString DatabaseCharacterSet();

private:
    bool m_loading = false;
    bool m_charsetRead = false;
    QString m_databaseCharset;
};

class TInterBaseQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    // The rows the last statement affected (-1 before a statement ran).
    int GetRecordCount() override;
    void SetFetchAll(bool) override {}
    void SetFetchRows(int) override {}
};

// The InterBase driver: statements run in the engine's own transaction of
// each statement; StartTransaction, Commit and Rollback do nothing.
class TInterBaseConnection : public TInterBaseFamilyConnection {
public:
    TInterBaseConnection();
    ~TInterBaseConnection() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void StartTransaction() override {}
    void Commit() override {}
    void Rollback() override {}
};

class TFirebirdQuery : public TInterBaseQuery {
public:
    using TInterBaseQuery::TInterBaseQuery;
};

// The Firebird driver: transactions on the pack connection; commit and roll
// back act only while one is active.
class TFirebirdConnection : public TInterBaseFamilyConnection {
public:
    TFirebirdConnection();
    ~TFirebirdConnection() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
};

// Registers the driver keys "interbase" and "firebird"; safe to call more than once.
void RegisterInterBaseDrivers();
