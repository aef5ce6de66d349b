/*
 * Reads a database's structure through catalogue queries kept in a definition file, grouped in
 * named sections. Connect puts the database name into QueryParameters; the load methods then work
 * out the schemas, set "schema_name" for each and expand a section's queries with these values
 * before running them. QueryParameters is shared state and keeps the last schema after a load.
 * LoadFromDatabase gathers the rows of all schemas in an import model and fills the dictionary
 * from it at the end.
 */
#include "dbms/ExDBConnection.h"

#include "dbms/BRNImportModel.h"
#include "dbms/DBQuery.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"

#include <QDir>

TExDBConnection::TExDBConnection() = default;
TExDBConnection::~TExDBConnection() = default;

QString TExDBConnection::GetQueryFileName() const
{
    if (!QueryFileName.isEmpty())
        return QueryFileName;
    return QDir(GetAppFolder()).filePath(QStringLiteral("definitions/") + DBID() + QStringLiteral(".mdq"));
}

// Loaded on first use and then kept, so a QueryFileName set later has no effect while the loaded
// object stays. The member is assigned only after the file was read: if reading throws, it stays
// null and the next call tries again.
TBRNMetaDataQueries* TExDBConnection::GetMetadataQueries()
{
    if (!MetadataQueries) {
        auto queries = std::make_unique<TBRNMetaDataQueries>();
        queries->LoadQueryFile(GetQueryFileName());
        MetadataQueries = std::move(queries);
    }
    return MetadataQueries.get();
}

// Runs no statement; it only fills the "database_name" query parameter. PROJECTID counts only when
// DATABASENAME is empty.
void TExDBConnection::Connect()
{
    QString database = ConnectionParameters.GetValue(QStringLiteral("DATABASENAME"));
    if (database.isEmpty())
        database = ConnectionParameters.GetValue(QStringLiteral("PROJECTID"));
    QueryParameters.SetValue(QStringLiteral("database_name"), database);
}

// The parameters are read at the time of the call, so "schema_name" must be set before it, and the
// queries have to be expanded anew for each schema.
QStringList TExDBConnection::ExpandedQueries(const QString& sectionName)
{
    QStringList queries;
    GetMetadataQueries()->GetQueries(sectionName, queries, &QueryParameters, &QueryParameterDefaults);
    return queries;
}

// The first source that yields something wins: SCHEMANAME, then DATASETID, each giving a list of
// one. Only without both are the schemas queried.
void TExDBConnection::GetSchemasToLoad(QStringList& list)
{
    list.clear();
    const QString schema = ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
    if (!schema.isEmpty()) {
        list.append(schema);
        return;
    }
    const QString dataset = ConnectionParameters.GetValue(QStringLiteral("DATASETID"));
    if (!dataset.isEmpty()) {
        list.append(dataset);
        return;
    }
    GetSchemaNames(list);
}

void TExDBConnection::GetSchemaNames(QStringList& list)
{
    list.clear();
    const QStringList queries = ExpandedQueries(QStringLiteral("schemas"));
    // Without a "schemas" query the list stays empty, and the loops over the schemas then run
    // nothing.
    if (queries.isEmpty())
        return;
    const QString message = QStringLiteral("Loading schemas.");
    Progress(this, message);
    for (const QString& text : queries) {
        std::unique_ptr<TDBQuery> query = NewQuery(text);
        if (!query)
            throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
        query->Open();
        while (!query->Eof()) {
            list.append(TBRNMetaDataQueries::ReadQueryField(QStringLiteral("schema_name"), query.get()));
            Progress(this, message);
            query->Next();
        }
    }
}

void TExDBConnection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    ReadNamesFromQuery(QStringLiteral("tables"), QStringLiteral("table_name"), list);
}

// Appends to the list without clearing it, unlike the schema methods, so names the caller already
// had in it stay.
void TExDBConnection::ReadNamesFromQuery(const QString& sectionName, const QString& columnName, QStringList& list)
{
    QStringList schemas;
    GetSchemasToLoad(schemas);
    for (const QString& schema : schemas) {
        QueryParameters.SetValue(QStringLiteral("schema_name"), schema);
        for (const QString& text : ExpandedQueries(sectionName)) {
            std::unique_ptr<TDBQuery> query = NewQuery(text);
            if (!query)
                throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
            query->Open();
            while (!query->Eof()) {
                list.append(
                    BuildQualifiedName(schema, TBRNMetaDataQueries::ReadQueryField(columnName, query.get())));
                query->Next();
            }
        }
    }
}

namespace {

// Every field of the current row with its text.
void exdb_RowValues(TDBQuery* query, TBRNSettingsList& values)
{
    // The load reuses one list for many rows; without clearing, a field of an earlier query would
    // linger in a row that lacks it.
    values.Clear();
    for (TDBField* field : query->Fields())
        values.InternalSetValue(field->FieldName(), TBRNMetaDataQueries::FieldToText(field));
}

} // namespace

void TExDBConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    std::unique_ptr<TBRNImportModel> model = CreateImportModel();
    if (!model)
        throw EBRNException(QStringLiteral("No import model is available to read the database into."));
    model->OnProgress = [this](void*, const QString& message) { Progress(this, message); };
    model->Open();
    QStringList schemas;
    GetSchemasToLoad(schemas);
    TBRNSettingsList row;
    for (const QString& schema : schemas) {
        Progress(this, QStringLiteral("Loading database objects for schema \"%1\".").arg(schema));
        QueryParameters.SetValue(QStringLiteral("schema_name"), schema);
        // The import model's table name is also the section name in the query file; a table whose
        // section gives no queries is passed over.
        for (const QString& table : model->TableNames()) {
            const QStringList queries = ExpandedQueries(table);
            if (queries.isEmpty())
                continue;
            const QString line = QStringLiteral("Loading %1 for schema \"%2\".").arg(table, schema);
            Progress(this, line);
            for (const QString& text : queries) {
                Progress(this, line);
                std::unique_ptr<TDBQuery> query = NewQuery(text);
                if (!query)
                    throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
                query->Open();
                while (!query->Eof()) {
                    exdb_RowValues(query.get(), row);
                    model->AddRow(table, row);
                    // A "queries" row is stored like the others and then run as well: its first
                    // field names the import table to fill, its second is the statement. A row
                    // ("columns", "SELECT ...") thus adds the result of that SELECT to "columns",
                    // while the outer query is still open.
                    if (table.compare(QLatin1String("queries"), Qt::CaseInsensitive) == 0) {
                        const std::vector<TDBField*> fields = query->Fields();
                        if (fields.size() >= 2) {
                            const QString target = TBRNMetaDataQueries::FieldToText(fields.at(0));
                            const QString second = TBRNMetaDataQueries::FieldToText(fields.at(1));
                            Progress(this, QStringLiteral("Running query \"%1\".").arg(second));
                            // Rows added before a failure stay in the model, and the outer loop
                            // goes on with its next row.
                            try {
                                std::unique_ptr<TDBQuery> inner = NewQuery(second);
                                if (inner) {
                                    inner->Open();
                                    TBRNSettingsList innerRow;
                                    while (!inner->Eof()) {
                                        exdb_RowValues(inner.get(), innerRow);
                                        model->AddRow(target, innerRow);
                                        inner->Next();
                                    }
                                }
                            } catch (const std::exception&) {
                                // A query that the catalogue itself names may fail on
                                // this server; its rows are simply not there.
                            }
                        }
                    }
                    Progress(this, line);
                    query->Next();
                }
            }
        }
    }
    // Called once, after the loop over the schemas, and also when that loop found no schema.
    model->LoadIntoDictionary(dictionary, DatabaseSettings()->sqldialect, DatabaseSettings()->TERMINATOR);
}
