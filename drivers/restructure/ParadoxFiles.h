// Paradox table files (".db"), their primary indexes (".PX") and their memo
// and binary data (".MB") through pxlib, and the validity checks and
// referential-integrity rules of a table in its ".VAL" file, which this
// program writes and reads itself.
//
// A restructure writes the new table, index, blob file and checks under
// temporary names
// in the table's folder and renames them over the old files only when all of
// them were written; a failure removes the temporary files and leaves the
// table as it was. Every file is checked before pxlib reads it, so a damaged
// header is reported as such instead of being read.
#pragma once

#include "drivers/restructure/Restructure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The table files of a folder: "<folder>/<table>" with the table name as
// given ("orders.db"); the index and check files sit beside it.
class TParadoxFileStore : public TRestructureStore {
public:
    TRSTableDescription Load(const QString& folder, const QString& tableName) override;
    void Apply(const QString& folder, const QString& tableName, const TRSTableDescription& description,
               bool pack) override;

    // Creates a table with the description's fields, primary key, checks and
    // rules and the given rows; refuses to replace an existing file.
    static void CreateTable(const QString& path, const TRSTableDescription& description,
                            const QList<QList<QVariant>>& rows = {});
    // The rows of a table, each value as QString, qint64, double, bool,
    // QDate, QTime, QDateTime or QByteArray; NULL as an invalid QVariant.
    // Memo and formatted memo values come as QString (Latin-1, byte for
    // byte), binary, OLE and graphic values as the bytes stored; both are
    // read from the table's blob file where they do not fit the record.
    static QList<QList<QVariant>> ReadRows(const QString& path);
    // Checks the header of a table or index file without pxlib; throws
    // EDBError naming the file when it is damaged.
    static void CheckHeader(const QByteArray& head, qint64 fileSize, const QString& fileName);

    // The ".VAL" file: checks and rules as records of a fixed layout.
    static QByteArray WriteValFile(const TRSTableDescription& description);
    // Throws EDBError on a damaged file.
    static void ReadValFile(const QByteArray& data, TRSTableDescription& description,
                            const QString& fileName);
    static QString ValPath(const QString& tablePath);
    static QString IndexPath(const QString& tablePath);
    // The memo and binary data file (".MB") beside the table.
    static QString BlobPath(const QString& tablePath);
};
