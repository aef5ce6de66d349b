// The Qt SQL pack: the access library of the drivers that reach their DBMS
// through a Qt SQL plugin (QPSQL, QMYSQL, QSQLITE, QIBASE, QODBC).
//
// TQtPackConnection holds one QSqlDatabase under a connection name of its own;
// TQtPackDataSet runs statements on it with the dataset interface of dbms/.
// Parameters ":name" are found with the SQL tokenizer and bound positionally,
// so user values never become part of the statement text. Error messages come
// from QSqlError with the password blanked out.
#pragma once

#include "dbms/DBDataSet.h"

#include <QString>

#include <memory>
#include <set>

class QSqlError;
class QSqlQuery;
class QSqlDatabase;
class TQtPackDataSet;

class TQtPackConnection {
public:
    explicit TQtPackConnection(const QString& driverName = QString());
    ~TQtPackConnection();
    TQtPackConnection(const TQtPackConnection&) = delete;
    TQtPackConnection& operator=(const TQtPackConnection&) = delete;

    // Qt SQL plugin name: "QPSQL", "QMYSQL", "QSQLITE", "QIBASE", "QODBC".
    QString DriverName;
    QString HostName;
    int Port = -1;
    // Database name; for QSQLITE and QIBASE the database file.
    QString DatabaseName;
    QString UserName;
    QString Password;
    // Plugin options ("UNIX_SOCKET=/path;MYSQL_OPT_CONNECT_TIMEOUT=5").
    QString ConnectOptions;

    // Opens the connection; raises EDBError with the reason when it fails.
    void Open();
    // Closes the connection; datasets on it are closed first.
    void Close();
    bool Connected() const;

    // Raises EDBError when a transaction is active already or the database
    // refuses one.
    void StartTransaction();
    // Commit and roll back act only while a transaction is active.
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // The name under which the QSqlDatabase is registered while open ("" when
    // closed); unique for every open.
    QString ConnectionName() const { return m_connectionName; }
    // The open database (an invalid one when closed).
    QSqlDatabase Database() const;

    // The text of a Qt SQL error, with the password blanked out.
    QString ErrorText(const QSqlError& error) const;
    // Any text with the password blanked out.
    QString HidePassword(const QString& text) const;

    static bool IsDriverAvailable(const QString& driverName);

private:
    friend class TQtPackDataSet;
    void attach(TQtPackDataSet* dataSet) { m_dataSets.insert(dataSet); }
    void detach(TQtPackDataSet* dataSet) { m_dataSets.erase(dataSet); }

    QString m_connectionName;
    bool m_inTransaction = false;
    std::set<TQtPackDataSet*> m_dataSets;
};

class TQtPackDataSet : public TDBDataSet {
public:
    explicit TQtPackDataSet(TQtPackConnection* connection = nullptr);
    ~TQtPackDataSet() override;
    TQtPackDataSet(const TQtPackDataSet&) = delete;
    TQtPackDataSet& operator=(const TQtPackDataSet&) = delete;

    TQtPackConnection* Connection() const { return m_connection; }
    void SetConnection(TQtPackConnection* connection);

    // Rows are read forward only (First then runs the statement again).
    bool UniDirectional = false;

    void Open() override;
    void ExecSQL() override;
    void Close() override;
    bool Active() const override { return m_active; }
    void First() override;
    void Next() override;
    // Positions on the row of that number (from 0) of a statement that is
    // not read forward only; false (and Eof) when there is no such row.
    bool Seek(int row);
    // One value of the row of that number, read without moving to the row
    // (an invalid value when there is none); the fields keep the values of
    // the row they had. Not for statements read forward only.
    QVariant RowValue(int row, int field) const;
    bool Eof() const override { return m_eof; }
    int RecordCount() const override;
    int RowsAffected() const override { return m_rowsAffected; }
    void RefreshParams() override;

private:
    friend class TQtPackConnection;
    void run(bool wantRows);
    void readRow();
    void releaseQuery();
    QString errorText(const QString& what) const;

    TQtPackConnection* m_connection = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_active = false;
    bool m_eof = true;
    int m_rowsAffected = -1;
};
