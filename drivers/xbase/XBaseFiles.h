// The xBase table files of this program's own: ".DBF" tables in the dBase IV,
// FoxPro and Clipper flavours with their memo files (".DBT" of dBase IV and
// Clipper, ".FPT" of FoxPro). Values are handled as text: character fields
// without their trailing blanks, numbers as written, dates "YYYYMMDD",
// logicals "T"/"F" ("" for unknown), memos as their text.
//
// Every reader checks what it is given before it trusts it: a cut header,
// a record count the file cannot hold or a memo pointer past the end of the
// memo file raise an EDBError that names the file. Files are found by name
// ignoring case, since other programs write ".dbf" or ".DBF" as they like.
#pragma once

#include "dbms/DBDataSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

enum class TXBaseFlavour { dBaseIV, FoxPro, Clipper };

struct TXBaseField {
    QString Name;       // as stored: at most 10 characters
    char Type = 'C';    // C, N, F, D, L, M
    int Length = 0;
    int Decimals = 0;
    int Offset = 0;     // of the field in a record (after the deletion flag)
};

struct TXBaseTableInfo {
    quint8 Version = 0;
    quint32 RecordCount = 0;
    int HeaderLength = 0;
    int RecordLength = 0;
    quint8 TableFlags = 0;   // byte 28: production index (dBase IV), structural index (FoxPro)
    QList<TXBaseField> Fields;
    // The field of a name, ignoring case; -1 for none.
    int FieldIndex(const QString& name) const;
};

using TXBaseRow = QStringList;

// The name of a file in a folder whose name equals name ignoring case: the
// exact name when it exists, else the first match in name order; "" for none.
QString XBaseFindFile(const QString& folder, const QString& name);
// The file name of a table with an extension (".DBF", ".MDX" ...), found
// ignoring case; when none exists, the folder, the table name and the
// extension as given.
QString XBaseFilePath(const QString& folder, const QString& table, const QString& extension);

namespace XBaseFiles {

// The fixed lengths of the format: dates 8, logicals 1, memos 10.
int FixedLength(char type);
// Checks a field description against the format's limits and gives the
// field as it is stored (name upper case, fixed lengths applied); raises an
// EDBError naming the field otherwise.
TXBaseField CheckedField(const TXBaseField& field);

// The header and field descriptions of a table file.
TXBaseTableInfo ReadHeader(const QString& path);
TXBaseTableInfo ParseHeader(const QByteArray& data, const QString& path);
// Every record of a table (deleted ones included), memos read from the
// table's memo file. deleted, when given, receives the deletion flags.
QList<TXBaseRow> ReadRows(const QString& path, TXBaseTableInfo* info = nullptr, QList<bool>* deleted = nullptr);
// The same over bytes already in memory (memo file bytes may be empty when
// the table has no memo fields).
QList<TXBaseRow> ParseRows(const QByteArray& table, const QByteArray& memo, const QString& path,
                           const QString& memoPath, TXBaseTableInfo* info = nullptr, QList<bool>* deleted = nullptr);

// The extension of the memo file of a table of a flavour (".DBT" or ".FPT").
QString MemoExtension(TXBaseFlavour flavour);

// Writes a new table (and its memo file when a field is a memo) with the
// rows. Raises an EDBError without touching anything when the table file
// exists (ignoring case), when two field names are equal after being cut to
// ten characters, or when a field or value does not fit the format. The files
// are written under temporary names and renamed at the end, so a failure
// leaves no half table behind.
void CreateTable(const QString& path, TXBaseFlavour flavour, const QList<TXBaseField>& fields,
                 const QList<TXBaseRow>& rows = {});
// The bytes CreateTable writes: the table file and the memo file.
void BuildTable(TXBaseFlavour flavour, const QList<TXBaseField>& fields, const QList<TXBaseRow>& rows,
                QByteArray& table, QByteArray& memo, const QString& path);
// Sets or clears the table flag that tells other programs the table has a
// production (structural) index file.
void SetProductionIndexFlag(const QString& path, bool on);

}  // namespace XBaseFiles
