// The DBISAM 4 driver: a database is a folder ("DatabaseDirectory") of
// DBISAM table files (".dat", with ".idx" and ".blb" beside them).
//
// This system has no DBISAM database engine. The driver lists the tables of
// the folder and tells from them whether the folder holds a database, and it
// generates the create, drop and alter scripts fully; Connect, the queries
// and every statement run on the database fail with one message saying that
// the engine is missing. No step ever answers that it changed the database.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"

#include <QString>

class TBRNIndex;
class TDBISAM4Connection;

// The type name of a column by the engine's field type number (ftString 1,
// ftSmallint 2 ... ftGuid 35); "VARCHAR" for a number without a name.
QString DBISAM4TypeName(int fieldType);
// The name the engine's database component gets for a folder: the folder
// text without any "/", "\" and ":".
QString DBISAM4DatabaseComponentName(const QString& directory);
// Whether a file name is that of a DBISAM table (".dat", in any case).
bool DBISAM4IsTableFile(const QString& fileName);

class TDBISAM4Connection : public TDBConnection {
public:
    // Stands for an empty text in parameter and field values: the engine
    // stores an empty text as NULL.
    static QString EmptyStringMarker() { return QStringLiteral("~~"); }

    TDBISAM4Connection();
    ~TDBISAM4Connection() override;

    // The folder of the table files ("DatabaseDirectory").
    QString Folder() const;
    // The message every step that needs the engine raises.
    QString EngineMissingText() const;

    QString GetConnectionDisplayText() override;
    // The tables of the folder: every file named "*.dat" in any case, by its
    // name without folder and extension, sorted ignoring case.
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    // True when the folder holds at least one table file.
    bool IsConnected() override;
    // Raises EDBError: this system has no DBISAM database engine.
    void Connect() override;
    void Disconnect() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    // Every table of the folder that is to be loaded logs that it cannot be
    // read, so that an import never ends as an empty success.
    void LoadTables(TBRNDataDictionary* dictionary) override;
};

// The dataset of a DBISAM query: its statement and parameters. It has no
// rows; running it raises the connection's engine message.
class TDBISAM4DataSet : public TDBDataSet {
public:
    explicit TDBISAM4DataSet(const TDBISAM4Connection* connection) : m_connection(connection) {}
    void Open() override;
    void ExecSQL() override;
    void Close() override {}
    bool Active() const override { return false; }
    void First() override {}
    void Next() override {}
    bool Eof() const override { return true; }
    int RowsAffected() const override { return 0; }
    void RefreshParams() override;

private:
    QString EngineMissingText() const;
    const TDBISAM4Connection* m_connection;
};

class TDBISAM4Query : public TDBQuery {
public:
    // Takes the connection's empty-string marker.
    explicit TDBISAM4Query(TDBISAM4Connection* connection);

    int GetRecordCount() override;
    void CreateDataSet() override;
    QStringList* GetSQL() override;
    TDBParams* GetParams() override;
    // A text equal to the marker reads as an empty text.
    QVariant GetFieldValue(const TDBField* field) override;
    bool FieldIsNull(const TDBField* field) override;
    // The parameter named by the encoded name delimited for DDL, else the
    // one named by the encoded name without delimiters.
    TDBParam* FindParam(const QString& name) override;
    TDBParam* GetParam(int index) override;
    QString GetParamName(int index) override;
    // A text equal to the marker reads as an empty text.
    QVariant GetParamValue(const TDBParam* param) override;
    // NULL clears the parameter. An empty text becomes the marker for a text
    // parameter (ftString, ftMemo) and clears any other parameter.
    void SetParamValue(TDBParam* param, const QVariant& value) override;
    // The file goes into the parameter as a blob, whatever type is given.
    void LoadParamFromFile(TDBParam* param, const QString& fileName, TDBFieldType dataType) override;
    void ClearParams() override;
    void ClearParamValues() override;
    // The types come from the table the statement inserts into, which only
    // the engine can read: the parameters keep their types here.
    void AssignParamTypes() override;
};

class TDBISAM4Restructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    // "SQLCreateIndex"; an index with a statement is marked as generated.
    bool CreateIndex(TBRNIndex* index) override;
};

// Registers the driver key "DBISAM4Driver.DLL"; safe to call more than once.
void RegisterDBISAM4Driver();
