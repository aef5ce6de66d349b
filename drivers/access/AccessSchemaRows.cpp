/*
 * Reads the schema of a Jet or ACE file through libmdb and turns it into rows keyed by column
 * name. ReadAccessSchemaRows first checks the file's header and length, then opens it, walks the
 * catalogue and, for each user table, adds the table row, its column and validation rule rows and
 * its index rows. Relationships come last, from a system table. A user table that cannot be read
 * ends the whole run with an error, while unreadable relationships only mark their row set as
 * such.
 */
#include "drivers/access/AccessSchemaRows.h"

#include "dbms/DBDataSet.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <memory>
#include <vector>

namespace {

// The header of every Jet and ACE file: a four-byte mark, the engine name at
// offset 4, the format version at offset 0x14 (0 for Jet 3 with 2 KiB pages,
// larger versions with 4 KiB pages).
constexpr qsizetype accessrows_HeaderSize = 0x18;

// Lets a unique_ptr own the libmdb handle, so it is closed on the error paths that throw as well.
struct accessrows_HandleCloser {
    void operator()(MdbHandle* handle) const { mdb_close(handle); }
};
struct accessrows_TableFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

// Both parts go into one arg call, so a "%1" or "%2" inside a file name is not taken for a
// placeholder.
EDBError accessrows_Error(const QString& fileName, const QString& reason)
{
    return EDBError(QStringLiteral("\"%1\" cannot be read as an Access database: %2").arg(fileName, reason));
}

// A null pointer becomes a null QString, while an empty C string becomes an empty one that is not
// null. The callers use this to tell an absent property from an empty one.
QString accessrows_Text(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Checks what libmdb takes on trust: the engine mark and a length of whole
// pages. A file cut short would otherwise be read as far as it goes.
void accessrows_CheckFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        throw EDBError(QStringLiteral("Database file \"%1\" does not exist.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw accessrows_Error(fileName, file.errorString());
    // A file shorter than the header gives fewer bytes and is refused before offset 0x14 is looked
    // at.
    const QByteArray head = file.read(accessrows_HeaderSize);
    if (head.size() < accessrows_HeaderSize || head.mid(0, 4) != QByteArray("\x00\x01\x00\x00", 4)
        || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
        throw accessrows_Error(fileName, QStringLiteral("it is not an Access database file."));
    // The page size decides the length check: with 4096-byte pages a file of 10000 bytes leaves a
    // remainder of 1808 and is refused, and one of 4096 bytes is too short, as two pages are the
    // minimum.
    const qint64 pageSize = head.at(0x14) == 0 ? 2048 : 4096;
    if (info.size() < 2 * pageSize || info.size() % pageSize != 0)
        throw accessrows_Error(fileName, QStringLiteral("the file is damaged (it is not made of whole pages)."));
}

// Turns a null text into a null QVariant, so an absent property reads as NULL in the row; an empty
// text stays a value.
QVariant accessrows_Or(const QString& text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

// Adds one row for each column of the table, and one check constraint row for each column with a
// validation rule. The table's columns must have been read before, since num_cols and the column
// array come from there.
void accessrows_ReadColumns(MdbHandle* mdb, MdbTableDef* table, TAccessSchemaRows& rows)
{
    const QString tableName = QString::fromUtf8(table->name);
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        QVariantMap row;
        row.insert(QStringLiteral("TABLE_NAME"), tableName);
        row.insert(QStringLiteral("COLUMN_NAME"), QString::fromUtf8(col->name));
        row.insert(QStringLiteral("ORDINAL_POSITION"), int(i) + 1);
        const int type = AccessOleDbType(col->col_type);
        row.insert(QStringLiteral("DATA_TYPE"), type);
        // Long values (memo, OLE object) carry the long flag with no length.
        int flags = 0x20 | 0x40;
        // Stays null for types without a length, which the loader tells apart from the 0 of long
        // values.
        QVariant length;
        switch (col->col_type) {
        case MDB_TEXT:
            // col_size counts bytes. Jet 3 stores one byte per character and later formats two, so
            // 100 bytes are 100 characters in a Jet 3 file and 50 in a later one.
            length = jet3 ? col->col_size : col->col_size / 2;
            break;
        case MDB_BINARY:
            length = col->col_size;
            break;
        case MDB_MEMO:
        case MDB_OLE:
            // 234 is 0xEA and includes the bit 0x80, by which LoadTableColumns knows a long
            // binary; the length of 0 is what makes a memo out of a text type.
            flags = 234;
            length = 0;
            break;
        default:
            flags |= 0x10; // fixed length
            break;
        }
        row.insert(QStringLiteral("COLUMN_FLAGS"), flags);
        row.insert(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"), length);
        if (col->col_type == MDB_NUMERIC) {
            row.insert(QStringLiteral("NUMERIC_PRECISION"), col->col_prec);
            row.insert(QStringLiteral("NUMERIC_SCALE"), col->col_scale);
        }
        // Yes/No fields never hold NULL; other fields when "Required" is set.
        const QString required = accessrows_Text(mdb_col_get_prop(col, "Required"));
        const bool notNull = col->col_type == MDB_BOOL || required.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        row.insert(QStringLiteral("IS_NULLABLE"), !notNull);
        const QString defaultValue = accessrows_Text(mdb_col_get_prop(col, "DefaultValue"));
        // Tests for null, not for empty: a default that is present but empty still counts as a
        // default.
        row.insert(QStringLiteral("COLUMN_HASDEFAULT"), !defaultValue.isNull());
        row.insert(QStringLiteral("COLUMN_DEFAULT"), accessrows_Or(defaultValue));
        row.insert(QStringLiteral("DESCRIPTION"), accessrows_Or(accessrows_Text(mdb_col_get_prop(col, "Description"))));
        row.insert(QStringLiteral("IS_AUTOINCREMENT"), col->is_long_auto != 0);
        rows.Columns.Rows.append(row);

        const QString rule = accessrows_Text(mdb_col_get_prop(col, "ValidationRule"));
        if (!rule.isEmpty()) {
            QVariantMap check;
            // LoadTableColumns finds the column again by rebuilding this very name, so the two
            // patterns must stay the same. A rule on Qty in Orders is named
            // "[Orders].[Qty].ValidationRule".
            check.insert(QStringLiteral("CONSTRAINT_NAME"),
                         QStringLiteral("[%1].[%2].ValidationRule").arg(tableName, QString::fromUtf8(col->name)));
            check.insert(QStringLiteral("CHECK_CLAUSE"), rule);
            rows.CheckConstraints.Rows.append(check);
        }
    }
}

// Writes one row per key column, so an index over two columns gives two rows with the same
// INDEX_NAME and positions 1 and 2. Needs the table's columns and indexes to be read already.
void accessrows_ReadIndexes(MdbTableDef* table, TAccessSchemaRows& rows)
{
    const QString tableName = QString::fromUtf8(table->name);
    for (unsigned i = 0; i < table->num_idxs; ++i) {
        auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
        // Indexes of relationships (type 2) carry no key columns of their
        // own here; the relationship is read from MSysRelationships.
        if (index->index_type == 2)
            continue;
        for (unsigned k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            // Column numbers in the key start at 1 and the array at 0. A number outside the
            // table's columns is passed over before it can index the array.
            const int number = index->key_col_num[k];
            if (number < 1 || unsigned(number) > table->num_cols)
                continue;
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, number - 1));
            QVariantMap row;
            row.insert(QStringLiteral("TABLE_NAME"), tableName);
            row.insert(QStringLiteral("INDEX_NAME"), QString::fromUtf8(index->name));
            row.insert(QStringLiteral("PRIMARY_KEY"), index->index_type == 1);
            row.insert(QStringLiteral("UNIQUE"), (index->flags & MDB_IDX_UNIQUE) != 0);
            row.insert(QStringLiteral("COLUMN_NAME"), QString::fromUtf8(col->name));
            row.insert(QStringLiteral("ORDINAL_POSITION"), int(k) + 1);
            row.insert(QStringLiteral("COLLATION"), index->key_col_order[k] ? 2 : 1);
            rows.Indexes.Rows.append(row);
        }
    }
}

// The relationships of MSysRelationships, one row per column pair. A file
// whose MSysRelationships cannot be read gives an unreadable row set.
void accessrows_ReadRelationships(MdbHandle* mdb, TAccessSchemaRows& rows)
{
    char name[] = "MSysRelationships";
    std::unique_ptr<MdbTableDef, accessrows_TableFree> table(mdb_read_table_by_name(mdb, name, MDB_TABLE));
    if (!table) {
        // No catalogue entry means the file simply has no such table, which counts as readable
        // with no relationships. An entry whose table could not be read makes the row set
        // unreadable.
        rows.ForeignKeys.Readable = mdb_get_catalogentry_by_name(mdb, name) == nullptr;
        return;
    }
    if (!mdb_read_columns(table.get())) {
        rows.ForeignKeys.Readable = false;
        return;
    }
    // The order fixes the numbers passed to text() below: 0 is the relationship name, 1 the rule
    // bits, 2 the column position and so on.
    const char* names[] = {"szRelationship", "grbit", "icolumn", "szObject", "szColumn", "szReferencedObject",
                           "szReferencedColumn"};
    constexpr int count = 7;
    const size_t size = mdb->bind_size > 0 ? mdb->bind_size : 16384;
    // libmdb keeps the addresses of these buffers and of the lengths from binding until the last
    // fetch, so neither vector may be resized in between. The extra byte leaves room for a closing
    // zero.
    std::vector<std::vector<char>> values(count, std::vector<char>(size + 1, 0));
    std::vector<int> lengths(count, 0);
    for (int i = 0; i < count; ++i) {
        // A writable copy of the name, as the call takes a plain char pointer; it is needed only
        // while the column is looked up.
        std::vector<char> column(names[i], names[i] + strlen(names[i]) + 1);
        if (mdb_bind_column_by_name(table.get(), column.data(), values[i].data(), &lengths[i]) == -1) {
            rows.ForeignKeys.Readable = false;
            return;
        }
    }
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        auto text = [&](int i) {
            // The length is held between 0 and the buffer size, so a bad value from the file
            // cannot lead past the buffer.
            return QString::fromUtf8(values[i].data(), qBound(0, lengths[i], int(size)));
        };
        const int grbit = text(1).toInt();
        QVariantMap row;
        row.insert(QStringLiteral("FK_NAME"), text(0));
        row.insert(QStringLiteral("FK_TABLE_NAME"), text(3));
        row.insert(QStringLiteral("FK_COLUMN_NAME"), text(4));
        row.insert(QStringLiteral("PK_TABLE_NAME"), text(5));
        row.insert(QStringLiteral("PK_COLUMN_NAME"), text(6));
        // Positions in the file start at 0 and ORDINAL at 1.
        row.insert(QStringLiteral("ORDINAL"), text(2).toInt() + 1);
        // Each rule has its own bit: 0x1100 cascades both updates and deletes, 0x100 updates
        // alone, and 0 neither.
        row.insert(QStringLiteral("UPDATE_RULE"), grbit & 0x100 ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION"));
        row.insert(QStringLiteral("DELETE_RULE"), grbit & 0x1000 ? QStringLiteral("CASCADE") : QStringLiteral("NO ACTION"));
        rows.ForeignKeys.Rows.append(row);
    }
}

} // namespace

// Two pairs share a number: binary and OLE give 128, text and memo give 130. Callers need the
// flags and the length of the column to tell them apart.
int AccessOleDbType(int jetType)
{
    switch (jetType) {
    case MDB_BOOL: return 11;
    case MDB_BYTE: return 17;
    case MDB_INT: return 2;
    case MDB_LONGINT: return 3;
    case MDB_MONEY: return 6;
    case MDB_FLOAT: return 4;
    case MDB_DOUBLE: return 5;
    case MDB_DATETIME: return 7;
    case MDB_BINARY: return 128;
    case MDB_TEXT: return 130;
    case MDB_OLE: return 128;
    case MDB_MEMO: return 130;
    case MDB_REPID: return 72;
    case MDB_NUMERIC: return 131;
    default: return 0;
    }
}

// The file check comes before libmdb opens the file. Each table is freed at the end of its turn
// and the handle when the function ends, so no table outlives the handle it was read from.
TAccessSchemaRows ReadAccessSchemaRows(const QString& fileName)
{
    accessrows_CheckFile(fileName);
    // Kept in a variable so that the bytes behind constData stay valid during mdb_open.
    const QByteArray path = QFile::encodeName(fileName);
    std::unique_ptr<MdbHandle, accessrows_HandleCloser> mdb(mdb_open(path.constData(), MDB_NOFLAGS));
    if (!mdb)
        throw accessrows_Error(fileName, QStringLiteral("the file could not be opened."));
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        throw accessrows_Error(fileName, QStringLiteral("the file is damaged (its catalogue cannot be read)."));
    // Every file lists its own system tables: an empty catalogue is a damaged one.
    if (mdb->num_catalog == 0)
        throw accessrows_Error(fileName, QStringLiteral("the file is damaged (its catalogue is empty)."));
    TAccessSchemaRows rows;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        // Leaves out queries, forms and other objects as well as the system tables.
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        std::unique_ptr<MdbTableDef, accessrows_TableFree> table(mdb_read_table(entry));
        // Throws instead of passing over the table, so the caller gets either all the user tables
        // or none.
        if (!table || !mdb_read_columns(table.get()))
            throw accessrows_Error(fileName, QStringLiteral("the file is damaged (table \"%1\" cannot be read).").arg(name));
        mdb_read_indices(table.get());
        QVariantMap row;
        row.insert(QStringLiteral("TABLE_NAME"), name);
        row.insert(QStringLiteral("TABLE_TYPE"), QStringLiteral("TABLE"));
        // A table without a property set has no description to look up and gets a null value.
        row.insert(QStringLiteral("DESCRIPTION"), table->props ? accessrows_Or(accessrows_Text(mdb_table_get_prop(table.get(), "Description"))) : QVariant());
        rows.Tables.Rows.append(row);
        accessrows_ReadColumns(mdb.get(), table.get(), rows);
        accessrows_ReadIndexes(table.get(), rows);
    }
    accessrows_ReadRelationships(mdb.get(), rows);
    return rows;
}
