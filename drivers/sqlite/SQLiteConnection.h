// The SQLite driver: connection, query and restructure classes over the Qt
// SQL pack with the QSQLITE plugin; nothing else needs to be installed.
//
// A table is read from the statement SQLite stored for it (TSQLiteTableText);
// indexes, triggers and foreign keys from the PRAGMA lists and sqlite_master.
// Names put into catalogue texts are quoted as string literals in one pass.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"
#include "drivers/sqlite/SQLiteTableText.h"

#include <QHash>

class TBRNEntity;
struct TSQLiteTableText;

class TSQLiteConnection : public TQtPackDBConnection {
public:
    TSQLiteConnection();
    ~TSQLiteConnection() override;

    QString GetMetadataQuery(int kind) override;
    // The tables of sqlite_master in the order they were created, each read
    // from its stored statement, then its indexes and triggers.
    void LoadTables(TBRNDataDictionary* dictionary) override;
    void LoadIndexes(TBRNEntity* entity) override;
    void LoadTableTriggers(TBRNEntity* entity) override;
    // One relationship per foreign key of the PRAGMA list (its rows grouped
    // by id), named as the stored statement names it.
    void LoadRelationships(TBRNDataDictionary* dictionary) override;
    // The base's views; the code is the query without "CREATE VIEW name AS".
    void LoadViews(TBRNDataDictionary* dictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    // A TSQLiteScript.
    std::unique_ptr<TDBScript> CreateScript() override;
    // Raises "Database filename does not exist." when "databasefile" names
    // no file (the plugin would create an empty one), and a clear message for
    // a file that is not an SQLite database.
    void Connect() override;

    // Adds the table of a stored CREATE TABLE text to the dictionary; nullptr
    // (nothing added) when the text cannot be read.
    TBRNEntity* ParseStoredCreateTable(TBRNDataDictionary* dictionary, const QString& text);
    // A default that is one string literal gives its text (the model keeps
    // text defaults without quotes); any other default stays as written.
    static QString DefaultValue(const QString& text);
    // "CREATE VIEW name AS query" gives the query; other texts stay.
    static QString ViewQuery(const QString& storedText);

    // Reads the catalogue; each kind of row is read once for all tables.
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;

private:
    struct TCatalogue {
        bool Read = false;
        QHash<QString, QList<QStringList>> ByTable;
    };
    // The rows of a catalogue select whose first column is the table name
    // (left out of the rows): from the load's one read of all tables, or
    // outside a load for the one table.
    QList<QStringList> TableRows(TCatalogue& catalogue, const QString& select, const QString& order,
                                 const QString& table);
    bool m_loading = false;
    TCatalogue m_indexRows;
    TCatalogue m_triggerRows;
    TCatalogue m_keyRows;
    // The stored statements of the tables read by the running load, as parsed.
    QHash<QString, TSQLiteTableText> m_tableTexts;
};

class TSQLiteQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    // The rows the last statement affected.
    int GetRecordCount() override;
    void SetFetchAll(bool) override {}
};

class TSQLiteScript : public TDBScript {
public:
    using TDBScript::TDBScript;
    // Statements as SQLite reads them (SplitSQLiteScript): one statement per
    // ";", a trigger with its whole body.
    void ParseStatements() override;
};

// Registers the driver key "sqlite"; safe to call more than once.
void RegisterSQLiteDriver();
