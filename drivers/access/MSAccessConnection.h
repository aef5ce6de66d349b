// The MS Access driver: reads ".mdb" and ".accdb" files (Jet 3, Jet 4, ACE)
// into a data dictionary through libmdb. Nothing here writes Access files:
// scripts for the msaccess targets are generated in full, but creating a
// database or running statements on one gives one clear message.
//
// Connect reads the file's five schema row sets (AccessSchemaRows.h); the
// loaders work on those rows only, so canned rows load as the file does.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "drivers/access/AccessSchemaRows.h"

#include <optional>

class TMSAccessConnection : public TDBConnection {
public:
    TMSAccessConnection();
    ~TMSAccessConnection() override;

    // The message of every attempt to create or change an Access file.
    static QString ReadOnlyMessage();

    // The data type name of a column row (DATA_TYPE, COLUMN_FLAGS,
    // CHARACTER_MAXIMUM_LENGTH): "UNKNOWN [n]" for a type number outside
    // the list; a TEXT without length is "MEMO".
    static QString AccessTypeName(int dataType, int columnFlags, const QVariant& maximumLength);

    // Reads the schema of the file named by "DatabaseFile"; raises naming the
    // file when it is missing, no Access file or damaged.
    void Connect() override;
    void Disconnect() override;
    bool IsConnected() override;
    // Uses the given rows in place of a file (the loaders' input).
    void SetSchemaRows(const TAccessSchemaRows& rows);
    const TAccessSchemaRows* SchemaRows() const { return m_rows ? &*m_rows : nullptr; }

    QString GetConnectionDisplayText() override;
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;

    // Tables with their columns and validation rules, then the indexes and
    // primary keys of all tables.
    void LoadTables(TBRNDataDictionary* dictionary) override;
    // One relationship per FK_NAME; a row that cannot be loaded is logged
    // and the next one read.
    void LoadRelationships(TBRNDataDictionary* dictionary) override;

    using TDBConnection::LoadIndexes;
    void LoadTableColumns(TBRNEntity* entity);
    void LoadIndexes(TBRNDataDictionary* dictionary);
    void LoadPrimaryKeys(TBRNDataDictionary* dictionary);

private:
    const TAccessSchemaRows& Rows() const;
    std::optional<TAccessSchemaRows> m_rows;
    // The tables of the running load by their exact names.
    QHash<QString, TBRNEntity*> m_loadedTables;
};

class TMSAccessConnection97 : public TMSAccessConnection {};
class TMSAccessConnection2000 : public TMSAccessConnection {};
class TMSAccessConnection2003 : public TMSAccessConnection {};
class TMSAccessConnection2007 : public TMSAccessConnection {};

// Runs nothing: opening or running a statement raises ReadOnlyMessage.
class TMSAccessQuery : public TDBQuery {
public:
    using TDBQuery::TDBQuery;
    void Open() override;
    void ExecSQL() override;
};

// Scripts are written in full; a run on a file stops at the start with
// ReadOnlyMessage. Every altered table is recreated through a copy.
class TMSAccessRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    bool DoCreateDatabase() override;
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // Access keeps a relationship tied to both of its tables: every foreign
    // key of the file is dropped before the changes and every one of the
    // model added after them.
    void CollectConstraintsToDrop(QList<TBRNNamedObject*>& list, TBRNDifferences* differences) override;
    void CollectConstraintsToAdd(QList<TBRNNamedObject*>& list, TBRNDifferences* differences) override;
};

// Registers the driver keys "msaccess97", "msaccess2000", "msaccess2003" and
// "msaccess2007"; safe to call more than once.
void RegisterMSAccessDriver();
