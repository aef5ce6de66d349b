/*
 * Forwards transactions and the open state of a driver connection to its pack connection, and
 * makes datasets that run on that same connection, so their statements take part in its
 * transaction.
 */
#include "drivers/qtpack/QtPackDBConnection.h"

void TQtPackDBConnection::StartTransaction()
{
    // The pack connection raises an error for a second start; here a repeated call simply joins
    // the active transaction.
    if (!AccessConnection.InTransaction())
        AccessConnection.StartTransaction();
}

void TQtPackDBConnection::Commit()
{
    AccessConnection.Commit();
}

void TQtPackDBConnection::Rollback()
{
    AccessConnection.Rollback();
}

std::unique_ptr<TDBDataSet> TQtPackDBConnection::CreateTableDataSet(const QString& tableName)
{
    auto dataSet = std::make_unique<TQtPackDataSet>(&AccessConnection);
    dataSet->SQL = QStringList{QStringLiteral("SELECT * FROM ") + QuoteTableNameForDML(tableName)};
    return dataSet;
}

void TQtPackDBConnection::Disconnect()
{
    AccessConnection.Close();
}

bool TQtPackDBConnection::IsConnected()
{
    return AccessConnection.Connected();
}

QList<QStringList> TQtPackDBConnection::CatalogueRows(const QString& sql)
{
    QList<QStringList> rows;
    TQtPackDataSet dataSet(&AccessConnection);
    // The rows are read once from start to end, so no scrollable result is needed.
    dataSet.UniDirectional = true;
    dataSet.SQL = QStringList{sql};
    dataSet.Open();
    for (; !dataSet.Eof(); dataSet.Next()) {
        QStringList row;
        for (const auto& field : dataSet.Fields()) {
            const QVariant value = field->Value();
            // A null QString keeps NULL distinguishable from an empty text through isNull().
            row.append(value.isNull() ? QString() : value.toString());
        }
        rows.append(row);
    }
    dataSet.Close();
    return rows;
}
