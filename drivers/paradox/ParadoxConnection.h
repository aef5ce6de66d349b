// The Paradox driver: a database is a folder ("DatabaseDirectory") of
// Paradox table files (".db"). Tables are read from their files (fields,
// primary key, validity checks, referential-integrity rules); the query runs
// only this driver's own CREATE TABLE and DROP TABLE statements; everything
// else about a table (required flags, defaults, minimum and maximum, the
// primary key, referential integrity) is set through the restructuring
// component after the table was created.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "drivers/restructure/Restructure.h"

#include <QStringList>

class TBRNEntity;

// One column of a Paradox CREATE TABLE statement.
struct TParadoxColumnText {
    QString Name;
    TdBasePxFieldType Type = pxUnknown;
    quint16 Length = 0;
    quint16 Decimals = 0;
};

// A statement of this driver: CREATE TABLE "name.db" (columns) or
// DROP TABLE "name.db", read with the project's tokenizer.
struct TParadoxStatement {
    enum TKind { CreateTable, DropTable };
    TKind Kind = CreateTable;
    QString TableFile;   // "orders.db"
    QList<TParadoxColumnText> Columns;
    // Throws EDBError for any other statement, naming what was wrong.
    static TParadoxStatement Parse(const QString& text);
};

// The Paradox type of a type name ("ALPHA", "VARCHAR", "INTEGER" ...);
// pxUnknown for none.
TdBasePxFieldType ParadoxTypeOfName(const QString& name);
// The type name a column read from a table gets.
QString ParadoxTypeName(TdBasePxFieldType type);
// A table file name ("orders.db") that stays inside the folder; throws
// EDBError for a name with a path in it.
QString ParadoxCheckedTableFile(const QString& name);

class TParadoxConnection : public TDBConnection {
public:
    TParadoxConnection();
    ~TParadoxConnection() override;

    QString Folder();
    bool IsConnected() override;
    void Connect() override;
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;
    void LoadTables(TBRNDataDictionary* dictionary) override;
    void LoadRelationships(TBRNDataDictionary* dictionary) override;

private:
    void LoadTable(TBRNDataDictionary* dictionary, const QString& name);
};

class TParadoxQuery : public TDBQuery {
public:
    using TDBQuery::TDBQuery;
    QStringList* GetSQL() override { return &m_sql; }
    void Open() override;
    void ExecSQL() override;

private:
    QStringList m_sql;
};

class TParadoxRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    bool CreateTable(TBRNEntity* table) override;
    bool AddPKConstraint(TBRNConstraint* constraint) override;
    bool AddFKConstraint(TBRNConstraint* constraint) override;
    // What a Paradox table made here cannot hold is left out with a warning
    // each in the generation log: secondary indexes, check constraints
    // (minimum and maximum values are not written) and unique constraints.
    bool CreateIndex(TBRNIndex* index) override;
    bool AddCheckConstraint(TBRNConstraint* constraint) override;
    bool AddUniqueConstraint(TBRNConstraint* constraint) override;
};

// Registers the driver key "paradox"; safe to call more than once.
void RegisterParadoxDriver();
