// A connection that reads its catalogue through the metadata-query file of
// its target: the queries of every section run schema by schema, their rows
// go into the matching tables of the import model, which then fills the
// dictionary. The ODBC driver family derives from it.
#pragma once

#include "dbms/BRNMetaDataQueries.h"
#include "dbms/DBConnection.h"

#include <memory>

class TExDBConnection : public TDBConnection {
public:
    TExDBConnection();
    ~TExDBConnection() override;

    // Loaded from GetQueryFileName on first use (GetMetadataQueries).
    std::unique_ptr<TBRNMetaDataQueries> MetadataQueries;
    // The values of "%name%" in the queries: "database_name" (Connect) and
    // "schema_name" (the schema being read).
    TBRNSettingsList QueryParameters;
    // Taken for a parameter whose value in QueryParameters is empty.
    TBRNSettingsList QueryParameterDefaults;
    // When set, read instead of "definitions/<DBID>.mdq" of the application folder.
    QString QueryFileName;

    QString GetQueryFileName() const;
    // Loads the file on first use; later calls give the same list. Raises when
    // the file does not exist.
    TBRNMetaDataQueries* GetMetadataQueries();
    // Sets "database_name" from "DATABASENAME" ("PROJECTID" when empty); opens nothing.
    void Connect() override;
    // "SCHEMANAME" when set, else "DATASETID" when set, else GetSchemaNames.
    void GetSchemasToLoad(QStringList& list);
    // Clears the list; the "schema_name" values of the section "schemas".
    void GetSchemaNames(QStringList& list) override;
    // The "table_name" values of the section "tables" for every schema to load.
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    // For every schema to load, every row of the section's queries adds
    // "schema.value" of columnName (the bare value without a schema).
    void ReadNamesFromQuery(const QString& sectionName, const QString& columnName, QStringList& list);
    // Runs every section into the import model, schema by schema, and loads
    // the import model into the dictionary.
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;

protected:
    // The expanded queries of a section (empty when it has none).
    QStringList ExpandedQueries(const QString& sectionName);
};
