/*
 * Runs statements through an attached dataset and builds INSERT, UPDATE and DELETE texts whose
 * parameters are bound by name. Placeholder names and parameter lookups use the same encoding, so
 * a value set for a column name reaches its placeholder. The base query has no parameter list and
 * its parameter calls do nothing; TDBParamsQuery makes them work on the dataset's list. Setting
 * the SQL text refreshes that list, so the text comes first, then the values, then Open or
 * ExecSQL. TDBFieldLookup remembers field positions between rows.
 */
#include "dbms/DBQuery.h"

#include "model/BRNDatabaseSettings.h"

#include <QSaveFile>

namespace {

bool dbq_ContainsName(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TDBQuery::TDBQuery(TDBConnection* connection)
    : Connection(connection), EmptyTextPlaceholder(QStringLiteral("`~~`"))
{
}

TDBQuery::~TDBQuery() = default;

TBRNDatabaseSettings* TDBQuery::GetDatabaseSettings() const
{
    return DBConnectionDatabaseSettings(Connection);
}

// The inserted marks contain none of the characters replaced later, so no step disturbs an earlier
// one. Unit-Price (EUR) becomes Unit_DM_Price_DS__DHO_EUR_DHC_.
QString TDBQuery::EncodeParamName(const QString& name)
{
    QString result = name;
    result.replace(QLatin1Char(' '), QLatin1String("_DS_"));
    result.replace(QLatin1Char('-'), QLatin1String("_DM_"));
    result.replace(QLatin1Char('+'), QLatin1String("_DP_"));
    result.replace(QLatin1Char('('), QLatin1String("_DHO_"));
    result.replace(QLatin1Char(')'), QLatin1String("_DHC_"));
    return result;
}

QString TDBQuery::GetColumnParamName(const TDBColumnRef& column)
{
    return EncodeParamName(TBRNDatabaseSettings::UnquoteDDLName(column.Name));
}

QString TDBQuery::QuoteDML(const QString& name) const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->QuoteDMLName(name) : name;
}

TDBField* TDBQuery::FieldByName(const QString& name) const
{
    if (!DataSet)
        return nullptr;
    // The name quoted for DML is looked for first. A quoted name starts with
    // the opening delimiter, so it is made only when a field's own name
    // starts with that delimiter (a catalogue read asks for every column of
    // every row by name, none of them quoted).
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    const QString& open = settings ? settings->DELIMITERDMLBEGIN : name;
    // In these cases a field's first character cannot rule out the quoted form, so the quoted
    // search runs without looking at the fields.
    bool quotedMayMatch = !settings || open.isEmpty() || name.isEmpty();
    // A one-character delimiter without case ('"', '[', '`') is compared as it is.
    const bool plainOpen = open.size() == 1 && open.front().toLower() == open.front().toUpper();
    for (const auto& field : DataSet->Fields()) {
        if (quotedMayMatch)
            break;
        const QString& fieldName = field->FieldName();
        // One field starting with the delimiter is enough: with [ as delimiter and fields ID and
        // [Order No], the second turns the flag on, whatever name was asked for.
        quotedMayMatch = plainOpen ? !fieldName.isEmpty() && fieldName.front() == open.front()
                                   : fieldName.startsWith(open, Qt::CaseInsensitive);
    }
    if (quotedMayMatch)
        if (TDBField* f = DataSet->FindField(QuoteDML(name)))
            return f;
    // Without quote characters in it the name is its own unquoted form.
    bool hasQuote = false;
    for (const QChar c : name)
        hasQuote = hasQuote || c == u'[' || c == u']' || c == u'"' || c == u'\'' || c == u'`';
    return DataSet->FindField(hasQuote ? TBRNDatabaseSettings::UnquoteDMLName(name) : name);
}

// Keeps the remembered positions only while the query, settings, delimiters and field names in
// order are unchanged; otherwise all are dropped. Names are compared because a query reopened with
// other SQL can have the same pointers but different columns. Call it before Field whenever the
// fields may have changed, as Field does not check a remembered position against the current field
// count.
void TDBFieldLookup::Use(const TDBQuery* query)
{
    const TBRNDatabaseSettings* settings = query ? query->GetDatabaseSettings() : nullptr;
    const QString open = settings ? settings->DELIMITERDMLBEGIN : QString();
    const QString close = settings ? settings->DELIMITERDMLEND : QString();
    bool same = query == m_query && settings == m_settings && open == m_open && close == m_close;
    if (same && query && query->DataSet) {
        const auto& fields = query->DataSet->Fields();
        same = qsizetype(fields.size()) == m_names.size();
        for (qsizetype i = 0; same && i < m_names.size(); ++i)
            same = fields[size_t(i)]->FieldName() == m_names.at(i);
    } else if (same) {
        same = m_names.isEmpty();
    }
    if (same)
        return;
    m_query = query;
    m_settings = settings;
    m_open = open;
    m_close = close;
    m_names.clear();
    m_found.clear();
    if (query && query->DataSet)
        for (const auto& field : query->DataSet->Fields())
            m_names.append(field->FieldName());
}

// The first request for a name searches through FieldByName and stores the position; later ones
// scan only the stored pairs. A position still holds when the dataset has built new field objects
// under the same names, where a stored pointer would not. A miss is stored as -1, so it is not
// searched for again.
TDBField* TDBFieldLookup::Field(const char* name)
{
    if (!m_query || !m_query->DataSet)
        return nullptr;
    const auto& fields = m_query->DataSet->Fields();
    for (const auto& [known, number] : m_found)
        if (known == name)
            return number < 0 ? nullptr : fields[size_t(number)].get();
    const TDBField* field = m_query->FieldByName(QString::fromLatin1(name));
    int number = -1;
    for (size_t i = 0; field && i < fields.size(); ++i)
        if (fields[i].get() == field)
            number = int(i);
    m_found.emplace_back(name, number);
    return number < 0 ? nullptr : fields[size_t(number)].get();
}

QString TDBQuery::FieldText(const TDBField* field)
{
    return field ? field->AsString() : QString();
}

QString TDBQuery::FieldTextByName(const QString& name) const
{
    return FieldText(FieldByName(name));
}

void TDBQuery::Close()
{
    if (DataSet)
        DataSet->Close();
}

void TDBQuery::First()
{
    if (DataSet)
        DataSet->First();
}

void TDBQuery::Next()
{
    if (DataSet)
        DataSet->Next();
}

// Without a dataset the end is reported at once, so a loop over the rows runs zero times.
bool TDBQuery::Eof() const
{
    return !DataSet || DataSet->Eof();
}

std::vector<TDBField*> TDBQuery::Fields() const
{
    std::vector<TDBField*> result;
    if (DataSet)
        for (const auto& f : DataSet->Fields())
            result.push_back(f.get());
    return result;
}

int TDBQuery::ParamCount()
{
    const TDBParams* params = GetParams();
    return params ? params->Count() : 0;
}

QString TDBQuery::GetSQLText()
{
    const QStringList* sql = GetSQL();
    return sql ? sql->join(QLatin1Char('\n')) : QString();
}

void TDBQuery::SetSQLText(const QString& text)
{
    if (QStringList* sql = GetSQL()) {
        // One entry keeps the line breaks of the text exactly as given.
        *sql = QStringList{text};
        // Must follow the assignment, since the parameters are derived from the SQL now in the
        // list.
        if (DataSet)
            DataSet->RefreshParams();
    }
}

// --- Virtual operations ---------------------------------------------------------

int TDBQuery::GetRecordCount()
{
    return 0;
}

void TDBQuery::SetUniDirectional(bool) {}
void TDBQuery::SetFetchAll(bool) {}
void TDBQuery::SetFetchRows(int) {}
void TDBQuery::CreateDataSet() {}

QStringList* TDBQuery::GetSQL()
{
    return DataSet ? &DataSet->SQL : nullptr;
}

TDBParams* TDBQuery::GetParams()
{
    return nullptr;
}

void TDBQuery::Open()
{
    if (!DataSet)
        throw EDBError(QStringLiteral("The query has no dataset."));
    DataSet->Open();
}

void TDBQuery::ExecSQL()
{
    if (!DataSet)
        throw EDBError(QStringLiteral("The query has no dataset."));
    DataSet->ExecSQL();
}

void TDBQuery::Edit() {}

QVariant TDBQuery::GetFieldValue(const TDBField* field)
{
    if (!field || field->IsNull())
        return QVariant();
    return field->Value();
}

void TDBQuery::SetFieldValue(TDBField* field, const QVariant& value)
{
    if (field)
        field->SetValue(value);
}

bool TDBQuery::FieldIsNull(const TDBField* field)
{
    const QVariant v = GetFieldValue(field);
    return !v.isValid() || v.isNull();
}

// A NULL field gives an empty file; a missing field leaves the disk untouched.
void TDBQuery::SaveFieldToFile(const TDBField* field, const QString& fileName)
{
    if (!field)
        return;
    const QByteArray bytes = field->DataType() == ftBlob ? field->AsBytes() : field->AsString().toUtf8();
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
    // short write leaves an existing file as it was. The checks run left to right: commit is
    // reached only after all bytes were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EDBError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

TDBParam* TDBQuery::FindParam(const QString&)
{
    return nullptr;
}

TDBParam* TDBQuery::GetParam(int)
{
    return nullptr;
}

QString TDBQuery::GetParamName(int)
{
    return QString();
}

QVariant TDBQuery::GetParamValue(const TDBParam*)
{
    return QVariant();
}

void TDBQuery::SetParamValue(TDBParam*, const QVariant&) {}

void TDBQuery::SetParamValueByName(const QString& name, const QVariant& value)
{
    SetParamValue(FindParam(name), value);
}

void TDBQuery::LoadParamFromFile(TDBParam*, const QString&, TDBFieldType) {}
void TDBQuery::ClearParams() {}
void TDBQuery::ClearParamValues() {}
void TDBQuery::AssignParamTypes() {}

// The whole type name must match, in either case: blob gives ftBlob and NClob gives ftMemo, but
// VARBINARY(16) gives ftUnknown, because the length is part of the compared text.
TDBFieldType TDBQuery::GetLobFieldType(const TDBColumnRef& column)
{
    static const char* const blobNames[] = {"BLOB", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "VARBINARY",
                                             "BINARY", "IMAGE", "OID", "BYTEA", "XML"};
    static const char* const memoNames[] = {"CLOB", "NCLOB"};
    const QString name = column.DataTypeName.toUpper();
    for (const char* n : blobNames)
        if (name == QLatin1String(n))
            return ftBlob;
    for (const char* n : memoNames)
        if (name == QLatin1String(n))
            return ftMemo;
    return ftUnknown;
}

QString TDBQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    return QLatin1Char(':') + GetColumnParamName(column);
}

// Both lists grow in the same loop, so each placeholder stands at the position of its column.
// Columns ID and Unit-Price give the values :ID,:Unit_DM_Price; column names are quoted,
// placeholders are not.
QString TDBQuery::BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns)
{
    QStringList names, placeholders;
    for (const TDBColumnRef& c : columns) {
        names << QuoteDML(c.Name);
        placeholders << GetParamPlaceholder(c);
    }
    return QStringLiteral("INSERT INTO ") + QuoteDML(qualifiedTableName) + QStringLiteral(" (")
           + names.join(QLatin1Char(',')) + QStringLiteral(")") + QStringLiteral(" VALUES ") + QStringLiteral("(")
           + placeholders.join(QLatin1Char(',')) + QStringLiteral(")");
}

// In SQL a comparison with NULL is never true, so a key column listed as NULL needs IS NULL. Its
// condition then holds no placeholder to fill.
QString TDBQuery::KeyCondition(const TDBColumnRef& column, const QStringList& nullKeyColumns)
{
    if (dbq_ContainsName(nullKeyColumns, column.Name))
        return QuoteDML(column.Name) + QStringLiteral(" IS NULL");
    return QuoteDML(column.Name) + QStringLiteral(" = ") + GetParamPlaceholder(column);
}

// Setting QTY with keys ID and REV, REV listed as NULL, gives, with quoting left out, UPDATE T SET
// QTY = :QTY WHERE ID = :ID AND REV IS NULL. Callers must give at least one set column and one key
// column, as SET and WHERE are written regardless.
QString TDBQuery::BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                                 const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns)
{
    QStringList sets, conditions;
    for (const TDBColumnRef& c : setColumns)
        sets << QuoteDML(c.Name) + QStringLiteral(" = ") + GetParamPlaceholder(c);
    for (const TDBColumnRef& c : keyColumns)
        conditions << KeyCondition(c, nullKeyColumns);
    return QStringLiteral("UPDATE ") + QuoteDML(qualifiedTableName) + QStringLiteral(" SET ")
           + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// Conditions follow the order of the table's columns, not of the key list, and a key name the
// table lacks adds none. At least one key must match, since WHERE is written in any case.
QString TDBQuery::BuildDeleteSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& tableColumns,
                                 const QStringList& keyColumns, const QStringList& nullKeyColumns)
{
    QStringList conditions;
    for (const TDBColumnRef& c : tableColumns)
        if (dbq_ContainsName(keyColumns, c.Name))
            conditions << KeyCondition(c, nullKeyColumns);
    return QStringLiteral("DELETE FROM ") + QuoteDML(qualifiedTableName) + QStringLiteral(" WHERE ")
           + conditions.join(QStringLiteral(" AND "));
}

// --- TDBParamsQuery ---------------------------------------------------------------

TDBParams* TDBParamsQuery::GetParams()
{
    return DataSet ? &DataSet->Params : nullptr;
}

// Tries three spellings in turn: in double quotes, quoted by the database settings, then bare. For
// Order No these are "Order_DS_No", the settings' form of it and Order_DS_No. Encoding comes first
// because the placeholders in built statements carry encoded names.
TDBParam* TDBParamsQuery::FindParam(const QString& name)
{
    TDBParams* params = GetParams();
    if (!params)
        return nullptr;
    const QString encoded = EncodeParamName(name);
    const QString unquoted = TBRNDatabaseSettings::UnquoteDDLName(encoded);
    if (TDBParam* p = params->FindParam(QLatin1Char('"') + unquoted + QLatin1Char('"')))
        return p;
    if (const TBRNDatabaseSettings* settings = GetDatabaseSettings())
        if (TDBParam* p = params->FindParam(settings->QuoteDDLName(encoded)))
            return p;
    return params->FindParam(unquoted);
}

TDBParam* TDBParamsQuery::GetParam(int index)
{
    TDBParams* params = GetParams();
    return params ? params->Items(index) : nullptr;
}

QString TDBParamsQuery::GetParamName(int index)
{
    const TDBParam* p = GetParam(index);
    return p ? p->Name : QString();
}

QVariant TDBParamsQuery::GetParamValue(const TDBParam* param)
{
    return param ? param->Value : QVariant();
}

// A single-precision value is widened to double before it is stored, which loses nothing, as a
// double can hold any float exactly.
void TDBParamsQuery::SetParamValue(TDBParam* param, const QVariant& value)
{
    if (!param)
        return;
    if (value.typeId() == QMetaType::Float)
        param->Value = QVariant(value.toDouble());
    else
        param->Value = value;
}

void TDBParamsQuery::LoadParamFromFile(TDBParam* param, const QString& fileName, TDBFieldType dataType)
{
    if (!param)
        return;
    if (dataType != ftUnknown) {
        param->DataType = ftUnknown;
        param->DataType = dataType;
    }
    param->LoadFromFile(fileName, param->DataType);
}

// Destroys the parameters, so pointers from FindParam or GetParam end here; ClearParamValues keeps
// the entries with their names and types and only makes the values NULL.
void TDBParamsQuery::ClearParams()
{
    if (TDBParams* params = GetParams())
        params->Clear();
}

void TDBParamsQuery::ClearParamValues()
{
    if (TDBParams* params = GetParams())
        params->ClearValues();
}

// A name not found reaches the load as null, which TDBParamsQuery skips without opening the file
// or raising an error.
void SetQueryParamFromFile(TDBQuery* query, const QString& name, const QString& fileName, TDBFieldType dataType)
{
    if (query)
        query->LoadParamFromFile(query->FindParam(name), fileName, dataType);
}
