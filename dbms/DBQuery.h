// The query of a driver: one dataset of the driver's access library with its
// rows, fields and parameters, and the DML statements that move the rows of
// one table. Every driver derives its query class from TDBQuery, or from
// TDBParamsQuery when its dataset has a parameter list.
//
// The driver's constructor makes the dataset by calling CreateDataSet (a
// constructor cannot reach the override of a derived class). Connections
// create queries with CreateQuery; the caller owns them.
#pragma once

#include "dbms/DBDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TDBConnection;
class TBRNDatabaseSettings;
class TBRNAttribute;
class TBRNEntity;

// A column as the DML builders see it: its name as the model holds it (maybe
// quoted) and the name of its data type.
struct TDBColumnRef {
    QString Name;
    QString DataTypeName;
};

// The target definition of a connection; nullptr for none.
TBRNDatabaseSettings* DBConnectionDatabaseSettings(const TDBConnection* connection);

class TDBQuery {
public:
    explicit TDBQuery(TDBConnection* connection);
    virtual ~TDBQuery();
    TDBQuery(const TDBQuery&) = delete;
    TDBQuery& operator=(const TDBQuery&) = delete;

    // The dataset, made by the driver's CreateDataSet; owned by the query.
    std::unique_ptr<TDBDataSet> DataSet;
    // The connection whose definition and parameters the query uses (not owned).
    TDBConnection* Connection = nullptr;
    // Stands for an empty text in drivers whose library cannot bind one.
    QString EmptyTextPlaceholder;

    // --- Operations that are not virtual ---------------------------------------
    // The connection's target definition; nullptr without a connection.
    // Virtual so that a query can be given a definition of its own.
    virtual TBRNDatabaseSettings* GetDatabaseSettings() const;
    // " " becomes "_DS_", "-" "_DM_", "+" "_DP_", "(" "_DHO_", ")" "_DHC_".
    static QString EncodeParamName(const QString& name);
    // The parameter name of a column: its name without quote characters, encoded.
    static QString GetColumnParamName(const TDBColumnRef& column);
    // The field named Name delimited for DML by the target, else the one named
    // Name without quote characters; nullptr when neither exists.
    TDBField* FieldByName(const QString& name) const;
    // The field's text; "" for no field and for NULL.
    static QString FieldText(const TDBField* field);
    QString FieldTextByName(const QString& name) const;
    void Close();
    void First();
    void Next();
    // True after the last row, and without a dataset.
    bool Eof() const;
    // The fields of the dataset (empty without one).
    std::vector<TDBField*> Fields() const;
    int ParamCount();
    // The statement text (all lines of GetSQL joined by line feeds); setting
    // it replaces the lines by the text. Nothing without an SQL list.
    QString GetSQLText();
    void SetSQLText(const QString& text);

    // --- Virtual operations ------------------------------------------------------
    virtual int GetRecordCount();
    virtual void SetUniDirectional(bool value);
    virtual void SetFetchAll(bool value);
    virtual void SetFetchRows(int value);
    // Makes DataSet and binds it to the driver's connection; nothing here.
    virtual void CreateDataSet();
    // The dataset's SQL lines; nullptr without a dataset.
    virtual QStringList* GetSQL();
    // The parameter list; nullptr in this class.
    virtual TDBParams* GetParams();
    // Runs the statement and positions on the first row. Raises EDBError.
    virtual void Open();
    // Runs a statement without rows on the dataset. Raises EDBError.
    virtual void ExecSQL();
    virtual void Edit();
    // The field's value; an invalid QVariant for no field and for NULL.
    virtual QVariant GetFieldValue(const TDBField* field);
    virtual void SetFieldValue(TDBField* field, const QVariant& value);
    virtual bool FieldIsNull(const TDBField* field);
    // A blob's bytes, or any other field's text without terminator, replace
    // the file (written atomically). Nothing for no field. Raises EDBError
    // when the file cannot be written.
    virtual void SaveFieldToFile(const TDBField* field, const QString& fileName);
    virtual TDBParam* FindParam(const QString& name);
    virtual TDBParam* GetParam(int index);
    virtual QString GetParamName(int index);
    virtual QVariant GetParamValue(const TDBParam* param);
    virtual void SetParamValue(TDBParam* param, const QVariant& value);
    void SetParamValueByName(const QString& name, const QVariant& value);
    virtual void LoadParamFromFile(TDBParam* param, const QString& fileName, TDBFieldType dataType);
    virtual void ClearParams();
    virtual void ClearParamValues();
    virtual void AssignParamTypes();
    // ftBlob, ftMemo or ftUnknown by the upper-case name of the data type.
    virtual TDBFieldType GetLobFieldType(const TDBColumnRef& column);
    // ":" and the column's parameter name.
    virtual QString GetParamPlaceholder(const TDBColumnRef& column);
    // "INSERT INTO <table> (<cols>) VALUES (<placeholders>)".
    virtual QString BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns);
    // "UPDATE <table> SET <col> = <ph>,... WHERE <conditions joined by AND>";
    // a key column in nullKeyColumns (by name, ignoring case) is tested "IS NULL".
    virtual QString BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                                   const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns);
    // "DELETE FROM <table> WHERE <conditions>": the conditions for those
    // columns of tableColumns (in their order) that are in keyColumns.
    virtual QString BuildDeleteSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& tableColumns,
                                   const QStringList& keyColumns, const QStringList& nullKeyColumns);

    // --- The same for model objects -----------------------------------------------
    // They hand the table's and the columns' DML-quoted names and the columns'
    // data type names to the column forms above, which drivers override (a
    // driver that overrides one adds "using TDBQuery::BuildInsertSQL;" etc. to
    // call these through its own type).
    static TDBColumnRef ColumnRef(const TBRNAttribute* attribute);
    static QString GetColumnParamName(const TBRNAttribute* attribute);
    TDBFieldType GetLobFieldType(const TBRNAttribute* attribute);
    QString GetParamPlaceholder(const TBRNAttribute* attribute);
    QString BuildInsertSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& columns);
    QString BuildUpdateSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& setColumns,
                           const QList<TBRNAttribute*>& keyColumns, const QList<TBRNAttribute*>& nullKeyColumns);
    // The conditions for the table's attributes, in the table's own order,
    // that are in keyColumns.
    QString BuildDeleteSQL(const TBRNEntity* table, const QList<TBRNAttribute*>& keyColumns,
                           const QList<TBRNAttribute*>& nullKeyColumns);

protected:
    // A name delimited for DML by the target (unchanged without a target).
    QString QuoteDML(const QString& name) const;
    QString KeyCondition(const TDBColumnRef& column, const QStringList& nullKeyColumns);
};

// A query whose dataset has a parameter list (DataSet's Params).
class TDBParamsQuery : public TDBQuery {
public:
    using TDBQuery::TDBQuery;

    TDBParams* GetParams() override;
    // With E the encoded name: the parameter named E without quote characters
    // in double quotes, else E delimited for DDL by the target, else E
    // without quote characters; nullptr when none.
    TDBParam* FindParam(const QString& name) override;
    TDBParam* GetParam(int index) override;
    QString GetParamName(int index) override;
    QVariant GetParamValue(const TDBParam* param) override;
    void SetParamValue(TDBParam* param, const QVariant& value) override;
    void LoadParamFromFile(TDBParam* param, const QString& fileName, TDBFieldType dataType) override;
    void ClearParams() override;
    void ClearParamValues() override;
};

// LoadParamFromFile on the parameter FindParam gives for name.
void SetQueryParamFromFile(TDBQuery* query, const QString& name, const QString& fileName, TDBFieldType dataType);

// The fields a reader asks for by name on every row of a query, found once:
// they are looked for again only when the query's field names or its
// target's DML delimiters change. Use is called once a row; the names given
// to Field are the reader's string literals.
class TDBFieldLookup {
public:
    void Use(const TDBQuery* query);
    // The field of that name as FieldByName finds it; nullptr when none.
    TDBField* Field(const char* name);

private:
    const TDBQuery* m_query = nullptr;
    const TBRNDatabaseSettings* m_settings = nullptr;
    QString m_open;
    QString m_close;
    QStringList m_names;
    // Each name asked for (by the literal's address) with its field's number, -1 for none.
    std::vector<std::pair<const char*, int>> m_found;
};
