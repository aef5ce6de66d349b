// The import model on an SQLite working database (through the Qt SQL pack).
//
// A template database is built once per user from the schema script shipped
// in the application folder "importmodel"; every import run works on its own
// numbered copy of it, which the model deletes when it ends, also after a
// failure. Rows go in by prepared statements inside one transaction per run.
#pragma once

#include "dbms/BRNImportModel.h"
#include "foundation/zSettingsList.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;
class TQtPackConnection;
class TBRNDataDictionary;

class TBRNSQLiteImportModel : public TBRNImportModel {
public:
    // dataFolder: where the template and the working copies live (the user's
    // data folder when empty); scriptFile: the schema script (the one in the
    // application folder when empty).
    explicit TBRNSQLiteImportModel(const QString& dataFolder = QString(), const QString& scriptFile = QString());
    ~TBRNSQLiteImportModel() override;

    static QString TemplateBaseName() { return QStringLiteral("importmodel-v1-3"); }

    void Open() override;
    QStringList TableNames() const override;
    // Raises an error naming table and column when a value's name is no
    // column of the table, or when the table is unknown.
    void AddRow(const QString& tableName, const TBRNSettingsList& values) override;
    void LoadIntoDictionary(TBRNDataDictionary* dictionary, const QString& sqlDialect,
                            const QString& terminator) override;
    void SetImportOptions(const TBRNSettingsList& options) override;

    // Comma-separated table names; while set, rows of other tables are
    // dropped. Compared without regard to case, pieces not trimmed.
    QString TableRestriction;
    // Import options handed to the post-processing of the loaded dictionary.
    TBRNSettingsList Options;

    QString WorkingFileName() const { return m_workingFile; }
    QString TemplateFileName() const;
    // The rows of a query on the working database, each as column name and
    // text ("" for NULL); for tests and tools.
    QList<QHash<QString, QString>> Select(const QString& sql);
    // Runs one query and calls row for every result row.
    void ForEachRow(const QString& sql, const std::function<void(const QSqlQuery&)>& row);
    // The same straight on the SQLite handle: row gets the statement on each
    // result row (the loader reads its rows so).
    void ForEachStatementRow(const QString& sql, const std::function<void(sqlite3_stmt*)>& row);
    // The text of a result column of the current row; "" when the result has
    // no such column or it is NULL.
    static QString GetFieldText(const QString& column, const QSqlQuery& row);

private:
    void EnsureTemplate();
    void Commit();
    void Close();
    struct TInsert;
    void Insert(TInsert& insert, const QString& tableName, const QStringList& texts);

    QString m_dataFolder;
    QString m_scriptFile;
    QString m_workingFile;
    std::unique_ptr<TQtPackConnection> m_connection;
    QHash<QString, QSet<QString>> m_columns; // by lower-case table name
    QHash<QString, QString> m_tableNames;     // lower case -> name
    sqlite3* m_handle = nullptr; // the connection's own
    QHash<QString, std::shared_ptr<TInsert>> m_inserts;
    // The statements by the table and column names exactly as the rows give
    // them, looked up without building the lower-case key of m_inserts.
    struct TShape {
        QString Table;
        QStringList Names;
        std::shared_ptr<TInsert> Insert;
    };
    QList<TShape> m_shapes;
};

// Registers TBRNSQLiteImportModel as the import-model maker.
void RegisterSQLiteImportModel();

// The referential action of a catalogue text or one-letter code: 2 cascade,
// 3 set null, 1 restrict, 4 set default, 0 none (anything else).
int ReferentialActionFromCode(const QString& text);
