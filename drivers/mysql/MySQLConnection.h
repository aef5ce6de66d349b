// The MySQL and MariaDB driver: connection, query, script and restructure
// classes over the Qt SQL pack with the QMYSQL plugin.
//
// A read of the catalogue takes each kind of object for the whole database in
// one statement on INFORMATION_SCHEMA (tables, columns, index columns, checks,
// foreign-key columns, triggers) and hands the rows out per table, so that a
// database of many tables costs a handful of round trips. Names are matched
// exactly: on a case-sensitive server "Item" and "item" are two tables.
// Values placed between quotes in a statement text are escaped as MySQL
// string literals (quotes and backslashes doubled) or bound as parameters.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "drivers/qtpack/QtPackConnection.h"
#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

#include <QHash>

class TBRNAttribute;
class TBRNEntity;

class TMySQLConnection : public TQtPackDBConnection {
public:
    TMySQLConnection();
    ~TMySQLConnection() override;

    // Seconds the client waits for a server to answer before it gives up.
    int ConnectTimeout = 10;

    QString GetConnectionDisplayText() override;
    // Backslashes are escape characters in MySQL string literals: they are
    // doubled along with single quotes.
    QString QuoteCatalogValue(const QString& text) override;
    void LoadTables(TBRNDataDictionary* dictionary) override;
    void LoadRelationships(TBRNDataDictionary* dictionary) override;
    void LoadTriggers(TBRNDataDictionary* dictionary) override;
    void LoadProcedures(TBRNDataDictionary* dictionary) override;
    // Views in an order in which each comes after the views it reads.
    void LoadViews(TBRNDataDictionary* dictionary) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    std::unique_ptr<TDBScript> CreateScript() override;
    // A refused log-in, an unknown database and a server that does not
    // answer each raise a message that names the server and never the password.
    void Connect() override;
    void GetDatabaseNames(QStringList& list) override;
    // The base tables of the database ("show full tables"), in its order.
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;

    // The comment of "show table status" without the engine's notes: the
    // first ";"-piece holding none of "InnoDB free", " REFER " and "`".
    static QString CleanTableComment(const QString& text);
    // A literal of MySQL: quotes and backslashes doubled, between quotes.
    static QString StringLiteral(const QString& text);
    // A name between back-quotes (back-quotes inside doubled).
    static QString QuoteName(const QString& name);
    // The code of SHOW CREATE VIEW without the algorithm, definer and
    // security clauses, laid out one clause a line.
    static QString TidyViewCode(const QString& code);
    // The default of a column as INFORMATION_SCHEMA.COLUMNS gives it, in the
    // model's form: a text default without its quotes, an empty text as "''",
    // an expression as written, "" for none. MariaDB writes literals quoted
    // and escaped and NULL as the word; MySQL writes the literal's text.
    static QString ColumnDefault(const QVariant& value, const QString& columnType, bool mariaDB);
    // Whether the server is MariaDB (read at Connect).
    bool IsMariaDB() const { return m_mariaDB; }

private:
    void ApplyAccessParameters(TQtPackConnection& target, bool withDatabase) const;
    void OpenAccess(TQtPackConnection& target) const;
    bool m_mariaDB = false;
};

class TMySQLQuery : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
    int GetRecordCount() override;
    // ":" and the parameter name; "ST_GeomFromText(" ... ")" for GEOMETRY.
    QString GetParamPlaceholder(const TDBColumnRef& column) override;
};

class TMySQLScript : public TDBScript {
public:
    using TDBScript::TDBScript;
    // Comments out outside quoted text; a backslash escapes the next character.
    void RemoveComments() override;
    // Statements as the MySQL client cuts them (see SplitMySQLScript).
    void ParseStatements() override;
};

class TBRNTrigger;
class TBRNProcedure;
class TBRNNamedObject;

class TMySQLRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    // MySQL refuses to drop a primary key while an AUTO_INCREMENT column is in
    // it: the first such column loses AUTO_INCREMENT first (true when it did).
    bool BeforeDropPrimaryKey(TBRNEntity* table) override;
    // A changed column while the key is dropped: without AUTO_INCREMENT.
    bool ModifyColumnWithoutKey(TBRNAttribute* column) override;
    // After the key and the table's indexes are back: AUTO_INCREMENT again on
    // the table's autonumber column (the key's first one, if any), counting on
    // from where the counter stood before.
    bool AfterAddPrimaryKey(TBRNEntity* table) override;
    // A body holds ";" of its own: a script cuts it there unless the statement
    // stands between DELIMITER lines, as the mysql client reads it. A run on
    // the database sends the statement whole and needs none.
    bool CreateTrigger(TBRNTrigger* trigger) override;
    bool CreateProcedure(TBRNProcedure* procedure) override;
    // The statement between "DELIMITER $$" and "DELIMITER ;", ending in "$$"
    // instead of its terminator.
    static QString WithClientDelimiter(const QString& statement, const QString& terminator);

private:
    bool EmitBody(const QString& statement, TBRNNamedObject* object);
    TBRNAttribute* FirstAutoNumberKeyColumn(TBRNEntity* table) const;
};

// Statements of a MySQL script, cut as the MySQL client cuts them: at the
// delimiter (";" until a "DELIMITER x" line changes it) outside quoted text
// ('..' and ".." with backslash escapes, `..`) and comments ("#", "-- ",
// "/* */"; "/*! */" stays, as it is code). Blank statements are left out.
QStringList SplitMySQLScript(const QString& text);

// Registers the driver key "mysql"; safe to call more than once.
void RegisterMySQLDriver();
