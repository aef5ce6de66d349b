// A driver connection whose database is reached through one pack connection
// of the Qt SQL pack: transactions, the open state and table datasets go to
// that pack connection. Drivers derive their connection class from it.
#pragma once

#include "dbms/DBConnection.h"
#include "drivers/qtpack/QtPackConnection.h"

#include <QList>
#include <QStringList>

class TQtPackDBConnection : public TDBConnection {
public:
    explicit TQtPackDBConnection(const QString& driverName) : AccessConnection(driverName) {}

    // The pack connection.
    TQtPackConnection AccessConnection;

    // Starts a transaction unless one is active; commit and roll back act
    // only while one is.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    // "SELECT * FROM" the table (delimited for DML), not opened; the caller owns it.
    std::unique_ptr<TDBDataSet> CreateTableDataSet(const QString& tableName) override;
    void Disconnect() override;
    bool IsConnected() override;

    // The rows of a statement, each as the texts of its columns (NULL as a
    // null QString), read forward only.
    QList<QStringList> CatalogueRows(const QString& sql);
};
