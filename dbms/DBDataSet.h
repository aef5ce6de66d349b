// The data-access layer that queries of the drivers work on: a dataset with
// its SQL text, parameter list and fields of the current row. A driver's
// access library implements TDBDataSet (drivers/qtpack over Qt SQL); the
// query classes above it see only these types.
#pragma once

#include "foundation/BRNException.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// Kinds of field and parameter values.
enum TDBFieldType : int {
    ftUnknown = 0,
    ftString,
    ftInteger,
    ftFloat,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob,   // binary large object: bytes (QByteArray)
    ftMemo,   // text large object
};

// An error of the access library or the database (connection, statement,
// parameter). The message never holds a password.
class EDBError : public EBRNException {
public:
    using EBRNException::EBRNException;
};

// One column of a dataset with its value in the current row. A NULL value is
// an invalid QVariant.
class TDBField {
public:
    TDBField(const QString& name, TDBFieldType dataType) : m_name(name), m_dataType(dataType) {}
    const QString& FieldName() const { return m_name; }
    TDBFieldType DataType() const { return m_dataType; }
    bool IsBlob() const { return m_dataType == ftBlob || m_dataType == ftMemo; }

    QVariant Value() const { return m_value; }
    void SetValue(const QVariant& value) { m_value = value; }
    bool IsNull() const;
    // The value as text; "" for NULL. Bytes of a blob are taken as Latin-1.
    QString AsString() const;
    // The value as bytes: a blob's bytes, any other value's text in UTF-8.
    QByteArray AsBytes() const;

private:
    QString m_name;
    TDBFieldType m_dataType;
    QVariant m_value;
};

// One parameter of a statement. A NULL value is an invalid QVariant.
class TDBParam {
public:
    explicit TDBParam(const QString& name) : Name(name) {}
    QString Name;
    TDBFieldType DataType = ftUnknown;
    QVariant Value;

    bool IsNull() const;
    void Clear() { Value = QVariant(); }
    // Loads the value from a file: the bytes for ftBlob and ftUnknown, else
    // the text (UTF-8). Raises EDBError when the file cannot be read.
    void LoadFromFile(const QString& fileName, TDBFieldType dataType);
};

// The parameter list of a dataset, in the order of their first use in the
// statement. Names are compared without regard to case.
class TDBParams {
public:
    int Count() const { return int(m_items.size()); }
    TDBParam* Items(int index) const;
    TDBParam* FindParam(const QString& name) const;
    // Raises EDBError "Parameter 'X' not found" when missing.
    TDBParam* ParamByName(const QString& name) const;
    TDBParam* Add(const QString& name);
    void Clear() { m_items.clear(); }
    void ClearValues();
    // Makes the list hold exactly the names given, in that order; parameters
    // kept by name keep their values and data types.
    void SetNames(const QStringList& names);

private:
    std::vector<std::unique_ptr<TDBParam>> m_items;
};

// A statement with its rows. The driver opens it on its connection.
class TDBDataSet {
public:
    virtual ~TDBDataSet() = default;

    // The statement text, one line per entry (joined with line feeds).
    QStringList SQL;
    QString SQLText() const { return SQL.join(QLatin1Char('\n')); }
    // The statement's parameters; the driver fills the names from the text.
    TDBParams Params;

    // Runs the statement and positions on the first row. Raises EDBError.
    virtual void Open() = 0;
    // Runs a statement that returns no rows. Raises EDBError.
    virtual void ExecSQL() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    // True after the last row (and for a closed dataset).
    virtual bool Eof() const = 0;
    // Number of rows; -1 when the access library cannot tell.
    virtual int RecordCount() const { return -1; }
    // Rows changed by the last ExecSQL; -1 when unknown.
    virtual int RowsAffected() const { return -1; }
    // Brings the parameter list in line with the SQL text.
    virtual void RefreshParams() {}

    // Fields of the open statement, in column order.
    const std::vector<std::unique_ptr<TDBField>>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    // The field of that name, compared without regard to case; none when
    // missing.
    TDBField* FindField(const QString& name) const;

protected:
    std::vector<std::unique_ptr<TDBField>> m_fields;
};
