// Index files of xBase tables: the tags of ".NDX", ".NTX", ".MDX" and ".CDX"
// files are read, and tags are written as B-trees into ".MDX" (dBase IV),
// ".CDX" (FoxPro, compact leaves) and ".NTX" (Clipper, one tag a file).
//
// Keys are built from the table's records: a tag over character fields uses
// the fields as they stand, numbers are wrapped in STR() and dates in DTOS(),
// so a key over several columns is a character key valid in every xBase
// program; a tag over one numeric field is a numeric key (see KeyExpression). Readers check what they are given: a damaged file
// raises an EDBError naming it.
#pragma once

#include "drivers/xbase/XBaseFiles.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct TXBaseIndexTag {
    QString Name;
    QString Expression;
    QString ForExpression;
    bool Unique = false;
    bool Descending = false;
};

namespace XBaseIndexes {

// The tags of an index file; the kind comes from the extension (any case).
QList<TXBaseIndexTag> ReadTags(const QString& path);
QList<TXBaseIndexTag> ParseTags(const QByteArray& data, const QString& path);
// The keys of a tag in the order of its tree, with their record numbers.
QList<QPair<QByteArray, quint32>> ReadKeys(const QString& path, const QString& tagName);
QList<QPair<QByteArray, quint32>> ParseKeys(const QByteArray& data, const QString& path, const QString& tagName);

// The key expression over fields of a table (see above); raises for a field
// that is not in the table or cannot be part of a key (logical, memo). In a
// ".CDX" or ".NTX" file (indexKind "cdx", "ntx") a lone numeric field is
// keyed as a number: the expression is its name, and the keys sort by value,
// negative numbers first (FoxPro: an 8-byte ordered double; Clipper: the
// digits with leading zeros, a negative number's digits turned below "0").
// A ".MDX" file keys it as STR(), as text.
QString KeyExpression(const TXBaseTableInfo& info, const QStringList& fields, const QString& indexKind = QString());
// The index field of a lone numeric key in a file of that kind, or -1.
int NumericKeyField(const TXBaseTableInfo& info, const QStringList& fields, const QString& indexKind);
// The key of a numeric field's text (as the record holds it) in a file of that kind.
QByteArray NumericKey(const TXBaseField& field, const QByteArray& text, const QString& indexKind);
// The fields a key expression names, in its order: the expression is cut at
// every "+", and in each part the first name that is not a function's and
// names one of the fields counts; "UPPER(LASTNAME)+STR(ID,10)" gives
// LASTNAME and ID.
QStringList KeyExpressionColumns(const QString& expression, const QStringList& fields);

// Adds a tag over the fields to the index file (made when missing) from the
// table's records. Raises, leaving the index file as it was, when the tag
// name is taken, the file kind holds no more tags (".NTX" holds one) or the
// key does not fit the format.
void CreateTag(const QString& tablePath, const QString& indexPath, const TXBaseIndexTag& tag,
               const QStringList& fields);

}  // namespace XBaseIndexes
