// The five schema row sets an Access file answers: tables, columns, column
// validation rules (check constraints), indexes and foreign keys, each row a
// map from the column names of the OLE DB schema rowsets to their values.
//
// ReadAccessSchemaRows fills them from a ".mdb" or ".accdb" file through
// libmdb; tests fill them by hand. The loaders of TMSAccessConnection work on
// the rows only, so both give the same dictionary.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

struct TAccessRowSet {
    QList<QVariantMap> Rows;
    // False when the row set could not be opened (its loader step is skipped).
    bool Readable = true;
};

struct TAccessSchemaRows {
    // TABLE_NAME, TABLE_TYPE ("TABLE" for user tables), DESCRIPTION.
    TAccessRowSet Tables;
    // TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE (OLE DB type
    // number), COLUMN_FLAGS, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION,
    // NUMERIC_SCALE, IS_NULLABLE, COLUMN_HASDEFAULT, COLUMN_DEFAULT,
    // DESCRIPTION, IS_AUTOINCREMENT.
    TAccessRowSet Columns;
    // CONSTRAINT_NAME ("[table].[column].ValidationRule"), CHECK_CLAUSE.
    TAccessRowSet CheckConstraints;
    // TABLE_NAME, INDEX_NAME, PRIMARY_KEY, UNIQUE, COLUMN_NAME,
    // ORDINAL_POSITION, COLLATION (1 ascending, 2 descending).
    TAccessRowSet Indexes;
    // FK_NAME, FK_TABLE_NAME, FK_COLUMN_NAME, PK_TABLE_NAME, PK_COLUMN_NAME,
    // ORDINAL, UPDATE_RULE, DELETE_RULE ("CASCADE" or "NO ACTION").
    TAccessRowSet ForeignKeys;
};

// The OLE DB type number of a Jet column type (libmdb's MDB_* numbers);
// 0 for a type that has none (attachments, multi-value fields).
int AccessOleDbType(int jetType);

// Reads the schema of an Access file. Raises EDBError naming the file when it
// is missing, not an Access file, or damaged (cut short, unreadable pages).
TAccessSchemaRows ReadAccessSchemaRows(const QString& fileName);
