/*
 * Reads and writes Paradox tables through pxlib, together with their primary index, their memo and
 * binary data file and a check file in a format of its own. Reading tests the raw header and the
 * chain of data blocks first and lets pxlib open the table only after that. Records become rows of
 * QVariant, one value per field in field order, with an invalid value for NULL. Writing turns such
 * rows back into records in files with temporary names, which are renamed once they are complete,
 * the table last. Failures found here are thrown as EDBError.
 */
#include "drivers/restructure/ParadoxFiles.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QtEndian>

extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Julian day of the day before 1 January of the year 1: Paradox counts
// dates from there.
constexpr qint64 PxDayZero = 1721425;
// A double for putting a time stamp together. Taking one apart casts it to qint64, which loses
// nothing because the value is whole.
constexpr double PxMsPerDay = 86400000.0;

// Does not return, so the code after a failed check need not deal with the bad value again. The
// lambdas named damaged and refuse count on this too.
[[noreturn]] void PxFail(const QString& message)
{
    throw EDBError(message);
}

// Pairs a restructure type with pxlib's code for it and the bytes the field takes in a record.
struct TPxTypeMap {
    TdBasePxFieldType Type;
    char PxType;
    int FixedLength;   // 0: the length comes from the field
};

// Searched by type in PxTypeOf and by code in PxTypeOfCode. Both stop at the first match, so a
// type or code entered twice would hide its second entry, and one left out is refused.
constexpr TPxTypeMap PxTypes[] = {
    {pxAlpha, pxfAlpha, 0}, {pxDate, pxfDate, 4}, {pxShort, pxfShort, 2},
    {pxLongInteger, pxfLong, 4}, {pxMoney, pxfCurrency, 8}, {pxNumber, pxfNumber, 8},
    {pxLogical, pxfLogical, 1}, {pxMemo, pxfMemoBLOb, 0}, {pxBinary, pxfBLOb, 0},
    {pxFormattedMemo, pxfFmtMemoBLOb, 0}, {pxOLE, pxfOLE, 0}, {pxGraphic, pxfGraphic, 0},
    {pxTime, pxfTime, 4}, {pxTimestamp, pxfTimestamp, 8}, {pxAutoincrement, pxfAutoInc, 4},
    {pxBCD, pxfBCD, 17}, {pxBytes, pxfBytes, 0},
};

// These types keep a leading part and a pointer in the record and longer values in the blob file.
// The list must agree with the blob cases of PxPutValue and PxGetValue.
bool PxIsBlob(TdBasePxFieldType t)
{
    return t == pxMemo || t == pxBinary || t == pxFormattedMemo || t == pxOLE || t == pxGraphic;
}

const TPxTypeMap* PxTypeOf(TdBasePxFieldType t)
{
    for (const auto& m : PxTypes)
        if (m.Type == t)
            return &m;
    return nullptr;
}

// CheckHeader uses the nullptr to turn down unknown type codes before pxlib sees the file.
const TPxTypeMap* PxTypeOfCode(char c)
{
    for (const auto& m : PxTypes)
        if (m.PxType == c)
            return &m;
    return nullptr;
}

// One pxlib document with its error messages.
struct TPxDoc {
    pxdoc_t* Doc = nullptr;
    std::string Error;
    // Set by the caller once PX_open_file or PX_create_file has worked, and cleared when the
    // caller closes the file itself. The destructor closes the file only while this is set.
    bool Open = false;

    // pxlib calls this with the pointer given to PX_new3. Warnings are dropped and only the first
    // error is kept, so a later message cannot replace the one that came first.
    static void Handler(pxdoc_t*, int type, const char* msg, void* data)
    {
        if (type == PX_Warning)
            return;
        auto* self = static_cast<TPxDoc*>(data);
        if (self->Error.empty() && msg)
            self->Error = msg;
    }
    TPxDoc()
    {
        // The static is set up with the first document, so PX_boot runs once however many
        // documents follow.
        static const bool booted = [] { PX_boot(); return true; }();
        Q_UNUSED(booted);
        // pxlib keeps the address of this object for its messages. A copied object would leave
        // that address wrong and delete Doc twice, hence the deleted copies below.
        Doc = PX_new3(&TPxDoc::Handler, nullptr, nullptr, nullptr, this);
        if (!Doc)
            PxFail(QStringLiteral("Paradox library could not be started."));
    }
    // Also runs when an exception leaves the function that holds the document. An open file is
    // closed before the document itself is deleted.
    ~TPxDoc()
    {
        if (Open)
            PX_close(Doc);
        PX_delete(Doc);
    }
    TPxDoc(const TPxDoc&) = delete;
    TPxDoc& operator=(const TPxDoc&) = delete;
    QString Message(const QString& what) const
    {
        return Error.empty() ? what : what + QStringLiteral(" ") + QString::fromLocal8Bit(Error.c_str());
    }
};

// Gives at most 0x800 + 512 = 2560 bytes, enough for the longest field list, which ends at 0x78 +
// 2 * 255 = 630. A short file gives fewer bytes, and CheckHeader tests for that. The size handed
// back is that of the whole file.
QByteArray PxReadHead(const QString& path, qint64* size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        PxFail(QStringLiteral("Table could not be opened: %1").arg(path));
    *size = file.size();
    return file.read(0x800 + 512);
}

// Parallel lists with one entry per field, in field order. The record size is the last offset plus
// the last length.
struct TPxLayout {
    QList<int> Offsets;
    QList<int> Lengths;
    QList<TdBasePxFieldType> Types;
    QList<int> Decimals;
};

// Places the fields one behind the other without gaps. An alpha of 20, a short and a memo with
// Units1 = 10 get the offsets 0, 20 and 22 and the lengths 20, 2 and 20, a record of 42 bytes.
// Reading and writing share this layout, so a change here affects both.
TPxLayout PxLayoutOf(const TRSTableDescription& d)
{
    TPxLayout layout;
    int offset = 0;
    for (const auto& f : d.Fields.Records) {
        const TdBasePxFieldType t = TRestructure::FieldTypeOfCode(f.PhysType);
        const TPxTypeMap* m = PxTypeOf(t);
        if (!m)
            PxFail(QStringLiteral("Field \"%1\" has a type that Paradox tables do not hold.").arg(f.Name));
        int length = m->FixedLength;
        if (t == pxAlpha || t == pxBytes) {
            length = f.Units1;
            // The header's field list has one byte for a length, hence the limit of 255.
            if (length < 1 || length > 255)
                PxFail(QStringLiteral("Field \"%1\" needs a length from 1 to 255.").arg(f.Name));
        } else if (PxIsBlob(t)) {
            if (f.Units1 > 240)
                PxFail(QStringLiteral("Field \"%1\" keeps at most 240 bytes in the table.").arg(f.Name));
            // The 10 bytes behind the leading part hold the pointer, the size and a modification
            // number. With the largest leading part the field takes 10 + 240 = 250 bytes, which
            // still fits the length byte in the header. Load takes the 10 off again.
            length = 10 + f.Units1;
        }
        layout.Offsets << offset;
        layout.Lengths << length;
        layout.Types << t;
        // CheckHeader accepts at most 32 decimals, so more than that must not reach the file.
        layout.Decimals << (t == pxBCD ? std::min<int>(f.Units2, 32) : 0);
        offset += length;
    }
    return layout;
}

QString PxFieldText(const TRSFieldRecord& f)
{
    return QStringLiteral("\"%1\"").arg(f.Name);
}

// Gives text that PxPutValue can parse again when a value moves to a field of another type. The
// forms must therefore stay the ones it reads, such as 12:30:00.000 for a time and TRUE for a
// bool. The C locale keeps the decimal point a point whatever the user's settings are.
QString PxText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
        return QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return v.toString();
    }
}

// Memo and binary values: the bytes as stored. A memo's text is kept in
// Latin-1 like an alpha field's, so every byte read comes back unchanged.
QByteArray PxBlobBytes(const QVariant& value, bool* ok)
{
    *ok = true;
    // Bytes pass through unchanged; a value of any other type is stored as its text.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : PxText(value);
    const QByteArray bytes = text.toLatin1();
    // toLatin1 cannot keep a character outside Latin-1, such as the euro sign. Turning the bytes
    // back into text and comparing shows the loss, and the caller then refuses the value.
    if (QString::fromLatin1(bytes) != text)
        *ok = false;
    return bytes;
}

// The largest value pxlib writes into one chain of 4 KB blocks, and the
// largest blob file whose offsets fit the record's pointer.
constexpr qint64 PxMaxBlobValue = 65535LL * 4096 - 9;
// This is 2147479552, the last multiple of 4096 within a signed 32-bit number.
constexpr qint64 PxMaxBlobFile = 0x7FFFF000LL;

// Puts one value into its place in the record; throws on a value that does
// not convert to the field's type or does not fit it.
void PxPutValue(TPxDoc& px, char* data, int length, TdBasePxFieldType type, int decimals,
                const QVariant& value, const TRSFieldRecord& field)
{
    // The caller must pass a zeroed field, because each early return below leaves it as it is,
    // which means NULL. Numbers, BCD and logical values are parsed from text, so the string 12 can
    // go into a long integer field.
    pxdoc_t* doc = px.Doc;
    if (!value.isValid() || value.isNull())
        return;   // the zeroed bytes are NULL
    // Throws through PxFail, so a case goes on only with a value it has accepted. A shown value of
    // more than 60 characters is cut to 57 and three dots.
    const auto refuse = [&](const QString& why) {
        QString shown = value.typeId() == QMetaType::QByteArray ? QStringLiteral("(%1 bytes)").arg(value.toByteArray().size())
                                                                 : PxText(value);
        if (shown.size() > 60)
            shown = shown.left(57) + QStringLiteral("...");
        PxFail(QStringLiteral("Value \"%1\" of field %2 %3.").arg(shown, PxFieldText(field), why));
    };
    const QString text = PxText(value).trimmed();
    bool ok = true;
    switch (type) {
    case pxAlpha: {
        // Takes the value itself and not the trimmed text, so spaces at both ends are kept.
        // Latin-1 has one byte per character, which lets the byte count below stand for the length
        // in characters.
        const QString s = value.toString();
        const QByteArray bytes = s.toLatin1();
        if (QString::fromLatin1(bytes) != s)
            refuse(QStringLiteral("has characters the table cannot store"));
        if (bytes.size() > length)
            refuse(QStringLiteral("is longer than %1 characters").arg(length));
        if (bytes.isEmpty())
            return;
        // pxlib wants a pointer to char that is not const, so it gets a copy.
        std::string copy(bytes.constData(), size_t(bytes.size()));
        PX_put_data_alpha(doc, data, length, copy.data());
        return;
    }
    case pxShort: {
        const qlonglong n = QLocale::c().toLongLong(text, &ok);
        // -32768 is refused as well. Paradox stores integers with the sign bit flipped, so that
        // value would be two zero bytes, which read as blank. The long integer below leaves out
        // its lowest value in the same way.
        if (!ok || n < -32767 || n > 32767)
            refuse(QStringLiteral("is not a short integer"));
        PX_put_data_short(doc, data, length, short(n));
        return;
    }
    case pxLongInteger:
    case pxAutoincrement: {
        const qlonglong n = QLocale::c().toLongLong(text, &ok);
        if (!ok || n < -2147483647LL || n > 2147483647LL)
            refuse(QStringLiteral("is not a long integer"));
        PX_put_data_long(doc, data, length, int(n));
        return;
    }
    case pxNumber:
    case pxMoney: {
        const double d = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(d))
            refuse(QStringLiteral("is not a number"));
        PX_put_data_double(doc, data, length, d);
        return;
    }
    case pxBCD: {
        QByteArray area(RestructureValueSize, '\0');
        // The area is scratch space, as only the check is wanted from this call. pxlib then gets
        // the text itself, with the number of decimals where other types pass the length.
        TRestructure::TextToValue(pxBCD, text, decimals, area);   // checks the text
        std::string copy = text.toStdString();
        PX_put_data_bcd(doc, data, decimals, copy.data());
        return;
    }
    case pxLogical: {
        // Case does not matter, but a number is not taken for a truth value: 1 becomes the text 1
        // and is refused.
        const QString upper = text.toUpper();
        if (upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE"))
            refuse(QStringLiteral("is not TRUE or FALSE"));
        PX_put_data_byte(doc, data, length, char(upper == QLatin1String("TRUE") ? 1 : 0));
        return;
    }
    case pxDate: {
        // Stored as a day number in which 1 January of the year 1 is 1. For 1 January 2000 the
        // Julian day 2451545 less 1721425 gives 730120. A QDateTime loses its time of day here.
        QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                     : value.typeId() == QMetaType::QDateTime ? value.toDateTime().date()
                     : QDate::fromString(text, Qt::ISODate);
        if (!date.isValid() || date.year() < 1)
            refuse(QStringLiteral("is not a date (YYYY-MM-DD)"));
        PX_put_data_long(doc, data, length, int(date.toJulianDay() - PxDayZero));
        return;
    }
    case pxTime: {
        // Stored as milliseconds since midnight, so 12:30:00 becomes 45000000.
        QTime time = value.typeId() == QMetaType::QTime ? value.toTime()
                                                        : QTime::fromString(text, Qt::ISODateWithMs);
        if (!time.isValid())
            refuse(QStringLiteral("is not a time (HH:MM:SS)"));
        PX_put_data_long(doc, data, length, time.msecsSinceStartOfDay());
        return;
    }
    case pxTimestamp: {
        // A plain date counts as midnight. In text the space between date and time becomes a T, so
        // both ways of writing a time stamp are read alike, the one from PxText included.
        QDateTime stamp = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                          : value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                          : QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')), Qt::ISODateWithMs);
        if (!stamp.isValid() || stamp.date().year() < 1)
            refuse(QStringLiteral("is not a time stamp (YYYY-MM-DD HH:MM:SS)"));
        // For 1 January 2000, 12:00 this is 730120 * 86400000 + 43200000 = 63082411200000. A
        // double holds whole numbers of that size exactly.
        const double ms = double(stamp.date().toJulianDay() - PxDayZero) * PxMsPerDay
                          + stamp.time().msecsSinceStartOfDay();
        PX_put_data_double(doc, data, length, ms);
        return;
    }
    case pxBytes: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > length)
            refuse(QStringLiteral("is longer than %1 bytes").arg(length));
        // Filled up with zeros so that length bytes are there for pxlib to copy.
        QByteArray padded = bytes.leftJustified(length, '\0');
        PX_put_data_bytes(doc, data, length, padded.data());
        return;
    }
    case pxMemo:
    case pxFormattedMemo:
    case pxBinary:
    case pxOLE:
    case pxGraphic: {
        bool latin1 = true;
        // A QString and a QByteArray both end up as bytes here. Only text can fail the Latin-1
        // test.
        QByteArray bytes = PxBlobBytes(value, &latin1);
        if (!latin1)
            refuse(QStringLiteral("has characters the table cannot store"));
        if (bytes.isEmpty())
            return;   // an empty memo is NULL
        if (bytes.size() > PxMaxBlobValue)
            refuse(QStringLiteral("is larger than %1 bytes").arg(PxMaxBlobValue));
        // The room is counted in 4 KB blocks, starting at 1 for the file's header block, and
        // rounded up. With used_datablocks at 3, a value of 10000 bytes counts as (4 + 2 + 2) *
        // 4096 = 32768 bytes.
        const pxblob_t* blob = doc->px_blob;
        const qint64 used = blob ? qint64(blob->used_datablocks) + 1 : 1;
        if ((used + bytes.size() / 4096 + 2) * 4096 > PxMaxBlobFile)
            refuse(QStringLiteral("does not fit: the memo and binary data of a table stay below 2 GB"));
        // The cast to int cannot overflow, since the size was compared with PxMaxBlobValue above.
        if (PX_put_data_blob(doc, data, length, bytes.data(), int(bytes.size())) < 0)
            PxFail(px.Message(QStringLiteral("Value of field %1 could not be written to the memo and binary data file.")
                                  .arg(PxFieldText(field))));
        return;
    }
    default:
        refuse(QStringLiteral("has a type that Paradox tables do not hold"));
    }
}

// The memo and binary data file of a table being read: its path and size;
// Size stays -1 when the table has none.
class TPxBlobReader;
struct TPxBlobFile {
    QString Path;
    qint64 Size = -1;
    // Not owned. ReadRows keeps the reader alive while values are read, and this stays null when
    // there is no blob file.
    TPxBlobReader* Reader = nullptr;
};

// Checks where a memo or binary value lies before pxlib follows the pointer:
// a value longer than the part kept in the record must point at a block of
// the blob file and fit inside it.
void PxCheckBlobPointer(const char* data, int length, const TPxBlobFile& blob, const QString& tablePath)
{
    // In a field of 20 bytes the leading part takes bytes 0 to 9, the pointer starts at byte 10
    // and the size at byte 14, both little-endian.
    const int leader = length - 10;
    const qint64 size = qFromLittleEndian<qint32>(data + leader + 4);
    if (size < 0)
        PxFail(QStringLiteral("The file \"%1\" is damaged: a memo or binary value has a negative size.").arg(tablePath));
    // The pointer is not followed for such a value, so a table without its blob file can still
    // give its short memos.
    if (size <= leader)
        return;   // the whole value is in the record
    if (blob.Size < 0)
        PxFail(QStringLiteral("The memo and binary data file \"%1\" of table \"%2\" is missing.").arg(blob.Path, tablePath));
    const quint32 pointer = qFromLittleEndian<quint32>(data + leader);
    // The low byte of the pointer is an entry number and the rest is the position of a block.
    // 0x000020FF means offset 8192 and entry 0xFF, a value with blocks of its own. The entries 0
    // to 63 belong to a block shared by several small values.
    const qint64 offset = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFFu);
    const bool single = index == 0xFF;
    // Block 0 is the file's header, so values start at 4096 or later. A value with its own blocks
    // comes after 9 bytes of block header: at offset 8192 in a file of 20480 bytes it may have at
    // most 20480 - 8192 - 9 = 12279 bytes.
    if (offset < 4096 || offset % 4096 != 0 || offset >= blob.Size
        || (single ? size > blob.Size - offset - 9 : index >= 64 || size > 4096))
        PxFail(QStringLiteral("The file \"%1\" is damaged: a value points outside it.").arg(blob.Path));
}

// A blob file opened for pxlib's reading of memo and binary values.
// pxlib's own opening (PX_set_blob_file) overruns a stack buffer while it
// lists the file's blocks, so the file is handed to pxlib here with read
// functions of our own; they also note a read that ends early, which pxlib
// does not see.
class TPxBlobReader {
public:
    // Attaches the file to the document of px, which must outlive this object. If the constructor
    // throws, the destructor does not run, so the file is closed by hand when PX_new_blob fails.
    TPxBlobReader(TPxDoc& px, const QString& path)
        : m_doc(px.Doc)
    {
        m_file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!m_file)
            PxFail(QStringLiteral("The file \"%1\" could not be opened.").arg(path));
        m_blob = PX_new_blob(m_doc);
        if (!m_blob) {
            std::fclose(m_file);
            PxFail(QStringLiteral("The file \"%1\" could not be opened.").arg(path));
        }
        m_stream.Stream.type = pxfIOFile;
        m_stream.Stream.mode = pxfFileRead;
        // Leaves the closing of the file to the destructor below.
        m_stream.Stream.close = 0;
        m_stream.Stream.s.fp = m_file;
        m_blob->mb_stream = &m_stream.Stream;
        m_blob->read = &TPxBlobReader::Read;
        m_blob->seek = &TPxBlobReader::Seek;
        m_blob->tell = &TPxBlobReader::Tell;
        m_blob->write = &TPxBlobReader::Write;
    }
    // Has to run before the document is closed. The stream is a member of this object, so it is
    // taken out of the blob before pxlib deletes that. The document's pointer is then cleared, or
    // closing the document would meet a deleted blob.
    ~TPxBlobReader()
    {
        if (m_doc->px_blob == m_blob) {
            m_blob->mb_stream = nullptr;
            PX_delete_blob(m_blob);
            m_doc->px_blob = nullptr;
        }
        std::fclose(m_file);
    }
    TPxBlobReader(const TPxBlobReader&) = delete;
    TPxBlobReader& operator=(const TPxBlobReader&) = delete;

    // Whether a read since the last call ended before its bytes.
    bool TakeShortRead()
    {
        // Asking also clears the note. PxGetValue therefore asks after each blob value, a failed
        // one included, or one short read would be blamed on the next value.
        const bool was = m_stream.ShortRead;
        m_stream.ShortRead = false;
        return was;
    }

private:
    // pxlib hands Read a pointer to the pxstream_t alone. As the first member it shares its
    // address with the whole struct, which makes the cast in Read valid. A member placed before it
    // would break that.
    struct TStream {
        pxstream_t Stream{};   // first: pxlib hands back its address
        bool ShortRead = false;
    };
    // Fills the missing bytes with zeros, so pxlib does not work on unset memory, and notes the
    // shortage for TakeShortRead.
    static size_t Read(pxblob_t*, pxstream_t* stream, size_t count, void* buffer)
    {
        const size_t got = std::fread(buffer, 1, count, stream->s.fp);
        if (got != count) {
            reinterpret_cast<TStream*>(stream)->ShortRead = true;
            std::memset(static_cast<char*>(buffer) + got, 0, count - got);
        }
        return got;
    }
    static int Seek(pxblob_t*, pxstream_t* stream, long offset, int whence)
    {
        return std::fseek(stream->s.fp, offset, whence);
    }
    static long Tell(pxblob_t*, pxstream_t* stream) { return std::ftell(stream->s.fp); }
    // The file is open for reading only, so a write does nothing and reports 0 bytes.
    static size_t Write(pxblob_t*, pxstream_t*, size_t, void*) { return 0; }

    pxdoc_t* m_doc;
    FILE* m_file = nullptr;
    pxblob_t* m_blob = nullptr;
    TStream m_stream;
};

QVariant PxGetValue(TPxDoc& px, char* data, int length, TdBasePxFieldType type, int decimals,
                    const TPxBlobFile& blob, const QString& tablePath)
{
    // The reverse of PxPutValue, with an invalid QVariant for NULL. Both kinds of integer come
    // back as qint64, and BCD comes back as text, since a double could not hold all its digits.
    pxdoc_t* doc = px.Doc;
    // A field of zero bytes is blank (NULL) in every type but bytes.
    if (type != pxBytes && std::all_of(data, data + length, [](char c) { return c == 0; }))
        return {};
    switch (type) {
    case pxAlpha: {
        char* s = nullptr;
        if (PX_get_data_alpha(doc, data, length, &s) > 0 && s) {
            const QString text = QString::fromLatin1(s);
            // pxlib allocated the string through the document, so it is released the same way,
            // after the text has been copied.
            doc->free(doc, s);
            return text;
        }
        return {};
    }
    case pxShort: {
        short v = 0;
        return PX_get_data_short(doc, data, length, &v) > 0 ? QVariant(qint64(v)) : QVariant();
    }
    case pxLongInteger:
    case pxAutoincrement: {
        long v = 0;
        return PX_get_data_long(doc, data, length, &v) > 0 ? QVariant(qint64(v)) : QVariant();
    }
    case pxNumber:
    case pxMoney: {
        double v = 0;
        return PX_get_data_double(doc, data, length, &v) > 0 ? QVariant(v) : QVariant();
    }
    case pxBCD: {
        char* s = nullptr;
        if (PX_get_data_bcd(doc, reinterpret_cast<unsigned char*>(data), decimals, &s) > 0 && s) {
            const QString text = QString::fromLatin1(s);
            doc->free(doc, s);
            return text;
        }
        return {};
    }
    case pxLogical: {
        char v = 0;
        return PX_get_data_byte(doc, data, length, &v) > 0 ? QVariant(v != 0) : QVariant();
    }
    case pxDate: {
        long v = 0;
        if (PX_get_data_long(doc, data, length, &v) <= 0)
            return {};
        // Adds back the days PxPutValue took off: 730120 + 1721425 = 2451545, which is 1 January
        // 2000.
        return QDate::fromJulianDay(qint64(v) + PxDayZero);
    }
    case pxTime: {
        long v = 0;
        if (PX_get_data_long(doc, data, length, &v) <= 0)
            return {};
        // A stored number outside the day is moved to its nearest end, so -5 reads as midnight and
        // does not give an invalid time.
        return QTime::fromMSecsSinceStartOfDay(int(std::clamp<long>(v, 0, 86399999)));
    }
    case pxTimestamp: {
        double v = 0;
        // 4e14 milliseconds are about 4.6 million days, past the year 12000. The limit keeps the
        // conversion to qint64 in range, and a value beyond it reads as NULL.
        if (PX_get_data_double(doc, data, length, &v) <= 0 || !std::isfinite(v) || v < 0 || v > 4e14)
            return {};
        // The quotient is the day and the remainder the time: 63082411200000 gives day 730120 and
        // 43200000 ms, which is 12:00 on 1 January 2000.
        const qint64 ms = qint64(v);
        return QDateTime(QDate::fromJulianDay(ms / qint64(PxMsPerDay) + PxDayZero),
                         QTime::fromMSecsSinceStartOfDay(int(ms % qint64(PxMsPerDay))));
    }
    case pxBytes:
        // Comes back at the full field length with its padding, also when the bytes are all zero.
        return QByteArray(data, length);
    case pxMemo:
    case pxFormattedMemo:
    case pxBinary:
    case pxOLE:
    case pxGraphic: {
        // The bytes as stored, a graphic's leading bytes included: read with
        // the memo reading, every kind comes back whole and unchanged.
        PxCheckBlobPointer(data, length, blob, tablePath);
        int modification = 0;
        int size = 0;
        char* value = nullptr;
        const int got = PX_get_data_blob(doc, data, length, &modification, &size, &value);
        // A value from a short read ends in zeros that Read filled in. It is freed here and its
        // pointer cleared, so that the test below reports damage and the made-up bytes are not
        // returned.
        const bool shortRead = blob.Reader && blob.Reader->TakeShortRead();
        if (got > 0 && value && shortRead) {
            doc->free(doc, value);
            value = nullptr;
        }
        if (got < 0 || (got > 0 && (!value || size < 0)))
            PxFail(px.Message(QStringLiteral("The file \"%1\" is damaged: a memo or binary value cannot be read.")
                                  .arg(blob.Size < 0 ? tablePath : blob.Path)));
        if (got == 0 || !value)
            return {};
        const QByteArray bytes(value, size);
        doc->free(doc, value);
        // Latin-1 gives one character per byte, so writing the text again through PxBlobBytes
        // yields the same bytes. The other kinds stay a QByteArray.
        if (type == pxMemo || type == pxFormattedMemo)
            return QString::fromLatin1(bytes);
        return bytes;
    }
    default:
        return {};
    }
}

// Does not test the range. Callers first make sure that two bytes are there, CheckHeader by the
// header's length and ReadValFile by the size of the whole file.
quint16 PxU16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// size includes the closing zero byte, so at most size - 1 bytes go in and PxGetFixed finds an end
// in what is written here. The limit counts UTF-8 bytes and not characters: an accented letter
// takes two.
void PxPutFixed(QByteArray& out, const QString& text, int size)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > size - 1)
        PxFail(QStringLiteral("\"%1\" is longer than %2 bytes.").arg(text).arg(size - 1));
    out.append(bytes.leftJustified(size, '\0'));
}

QString PxGetFixed(const QByteArray& in, int at, int size, const QString& fileName)
{
    const QByteArray area = in.mid(at, size);
    const int end = area.indexOf('\0');
    if (end < 0)
        PxFail(QStringLiteral("The file \"%1\" is damaged: a text has no end.").arg(fileName));
    return QString::fromUtf8(area.left(end));
}

template <typename T>
void PxPut(QByteArray& out, T v)
{
    // The caller names T, which fixes the width in the file whatever type the argument has.
    char b[sizeof(T)];
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

const char PxValSignature[8] = {'T', 'V', 'K', 'V', 'A', 'L', '0', '1'};
// The signature and the two counts of checks and rules.
constexpr int PxValHeadSize = 8 + 2 + 2;
// Must equal the bytes WriteValFile appends for one check: five 16-bit numbers, three values, the
// picture, the 32-bit lookup type and the lookup table. ReadValFile finds each check by this step.
constexpr int PxCheckSize = 2 + 2 + 2 + 2 + 2 + 3 * RestructureValueSize + RestructurePictureSize + 4
                            + RestructurePathSize;   // 1219
// The last term is for two lists of 16-bit field numbers, kept at full length whatever the rule's
// own field count is.
constexpr int PxRuleSize = 2 + RestructureNameSize + 4 + RestructurePathSize + 4 + 4 + 2
                           + 2 * 2 * RestructureMaxKeyFields;   // 373

// A file that cannot be removed is passed over, so cleaning up in a catch block does not hide the
// error that led there.
void PxRemoveQuietly(const QString& path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

void PxReplace(const QString& from, const QString& to)
{
    // Relies on rename taking the place of an existing file, as it does on POSIX systems.
    // QFile::rename refuses when the target exists.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        PxFail(QStringLiteral("\"%1\" could not be replaced: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno))));
}

// pxlib writes tables of version 7 and 5 (a header of version 4 or older
// it cannot write): a table keeps level 7 or 5, older ones become level 5.
int PxFileVersionOfLevel(int level)
{
    return level >= 7 ? 70 : 50;
}

bool PxHasBlobFields(const TRSTableDescription& d)
{
    return std::any_of(d.Fields.Records.cbegin(), d.Fields.Records.cend(), [](const TRSFieldRecord& f) {
        return PxIsBlob(TRestructure::FieldTypeOfCode(f.PhysType));
    });
}

// pxlib ends a blob file after the last value; the file is made up of whole
// 4 KB blocks, so the last one is filled up.
void PxPadBlobFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        PxFail(QStringLiteral("The file \"%1\" could not be written.").arg(path));
    // A file of 10000 bytes has 1808 bytes in its last block, so 2288 zeros are added to reach
    // 12288. pxlib must have closed the file before this.
    const qint64 rest = file.size() % 4096;
    if (rest != 0 && (!file.seek(file.size()) || file.write(QByteArray(int(4096 - rest), '\0')) != 4096 - rest))
        PxFail(QStringLiteral("The file \"%1\" could not be written.").arg(path));
    if (!file.flush())
        PxFail(QStringLiteral("The file \"%1\" could not be written.").arg(path));
}

// Writes a table file (and its primary index when the description has a key,
// its blob file when it has memo or binary fields) under the given names.
void PxWriteTable(const QString& path, const QString& indexPath, const QString& blobPath,
                  const TRSTableDescription& d, QList<QList<QVariant>> rows)
{
    // Done before a file is created, so a field type or length that Paradox does not hold leaves
    // nothing behind.
    const TPxLayout layout = PxLayoutOf(d);
    const int n = d.Fields.Count();
    if (n < 1 || n > 255)
        PxFail(QStringLiteral("A Paradox table has from 1 to 255 fields."));
    // Only the number of key fields is used. The key is always made of the first fields of the
    // table, so the description must have them in front.
    int keyCount = 0;
    for (const auto& index : d.Indexes.Records)
        if (index.Primary)
            keyCount = index.KeyFieldCount;
    if (keyCount > n)
        PxFail(QStringLiteral("The primary key has more fields than the table."));
    // Names are stored in Latin-1. The length is counted in those bytes, and the comparison finds
    // characters that do not survive the conversion.
    for (const auto& f : d.Fields.Records)
        if (f.Name.isEmpty() || f.Name.toLatin1().size() > 25 || QString::fromLatin1(f.Name.toLatin1()) != f.Name)
            PxFail(QStringLiteral("Field name %1 is not a Paradox field name (1 to 25 characters).").arg(PxFieldText(f)));

    TPxDoc px;
    // Handed to pxlib by PX_create_file and not freed here. The array is read again below to build
    // the index fields.
    auto* fields = static_cast<pxfield_t*>(std::calloc(size_t(n), sizeof(pxfield_t)));
    for (int i = 0; i < n; ++i) {
        fields[i].px_fname = strdup(d.Fields.Records[i].Name.toLatin1().constData());
        // The result needs no null test, as PxLayoutOf has already refused types that are not in
        // the table.
        fields[i].px_ftype = PxTypeOf(layout.Types[i])->PxType;
        fields[i].px_flen = layout.Lengths[i];
        fields[i].px_fdc = layout.Decimals[i];
    }
    const QByteArray name = QFile::encodeName(path);
    if (PX_create_file(px.Doc, fields, n, name.constData(), keyCount > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0)
        PxFail(px.Message(QStringLiteral("Table file \"%1\" could not be created.").arg(path)));
    px.Open = true;
    const int version = PxFileVersionOfLevel(d.Props.Level);
    px.Doc->px_head->px_fileversion = version;
    // The header keeps 79 bytes for the name in version 5, 261 in version 7.
    const QByteArray tableName = QFileInfo(path).completeBaseName().toLatin1().left(version >= 70 ? 260 : 78);
    // Callers pass a temporary path. For CUST.DB.new only the last suffix is dropped, so the
    // header gets the name CUST.DB.
    PX_set_parameter(px.Doc, "tablename", tableName.constData());
    // Has to come before the first record, because PxPutValue writes memo and binary values to
    // this file while the record is being filled.
    if (PxHasBlobFields(d)) {
        const QByteArray blobName = QFile::encodeName(blobPath);
        if (PX_set_blob_file(px.Doc, blobName.constData()) < 0)
            PxFail(px.Message(QStringLiteral("The file \"%1\" could not be created.").arg(blobPath)));
    }
    if (keyCount > 0) {
        PX_set_value(px.Doc, "numprimkeys", float(keyCount));
        // A keyed table holds its records in key order, each key once.
        const auto less = [&](const QList<QVariant>& a, const QList<QVariant>& b) {
            // The first key field that differs decides: (1, 9) comes before (2, 3), and (1, 3)
            // before (1, 9).
            for (int k = 0; k < keyCount; ++k) {
                const QPartialOrdering c = QVariant::compare(a.value(k), b.value(k));
                if (c == QPartialOrdering::Less)
                    return true;
                if (c == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        };
        // After sorting, equal keys are neighbours, so one pass over the pairs finds duplicates:
        // 3, 1, 3 becomes 1, 3, 3 and the last pair fails. Rows of a table without a key keep the
        // order they came in.
        std::stable_sort(rows.begin(), rows.end(), less);
        for (int r = 1; r < rows.size(); ++r)
            if (!less(rows[r - 1], rows[r]))
                PxFail(QStringLiteral("Key violation: two records have the same primary key."));
    }
    const int recordSize = layout.Offsets.isEmpty() ? 0 : layout.Offsets.last() + layout.Lengths.last();
    std::vector<char> record(size_t(std::max(recordSize, 1)));
    for (const auto& row : rows) {
        // Zero bytes mean NULL and PxPutValue skips NULL values. Without the clearing such a field
        // would keep the value of the record before.
        std::fill(record.begin(), record.end(), 0);
        // row.value gives an invalid value past the end of a short row, so its missing fields
        // become NULL.
        for (int i = 0; i < n; ++i)
            PxPutValue(px, record.data() + layout.Offsets[i], layout.Lengths[i], layout.Types[i],
                       layout.Decimals[i], row.value(i), d.Fields.Records[i]);
        if (PX_put_record(px.Doc, record.data()) < 0)
            PxFail(px.Message(QStringLiteral("A record could not be written to \"%1\".").arg(path)));
    }
    // The index is built from the records, so it can only follow the last of them. Its document is
    // closed at the end of this block, while the table is still open.
    if (keyCount > 0) {
        TPxDoc index;
        auto* keyFields = static_cast<pxfield_t*>(std::calloc(size_t(keyCount + 3), sizeof(pxfield_t)));
        for (int i = 0; i < keyCount; ++i) {
            keyFields[i] = fields[i];
            // The struct was copied together with its name pointer. A fresh copy of the name keeps
            // the two documents from holding the same memory.
            keyFields[i].px_fname = strdup(fields[i].px_fname);
        }
        // An index record is the key followed by these three short integers: a key of one long
        // integer makes 4 + 3 * 2 = 10 bytes.
        const char* extra[] = {"BLOCK", "COUNT", "DUMMY"};
        for (int i = 0; i < 3; ++i) {
            keyFields[keyCount + i].px_fname = strdup(extra[i]);
            keyFields[keyCount + i].px_ftype = pxfShort;
            keyFields[keyCount + i].px_flen = 2;
        }
        const QByteArray indexName = QFile::encodeName(indexPath);
        if (PX_create_file(index.Doc, keyFields, keyCount + 3, indexName.constData(), pxfFileTypPrimIndex) < 0)
            PxFail(index.Message(QStringLiteral("Index file \"%1\" could not be created.").arg(indexPath)));
        index.Open = true;
        index.Doc->px_head->px_fileversion = version;
        if (PX_write_primary_index(px.Doc, index.Doc) < 0)
            PxFail(index.Message(QStringLiteral("Index file \"%1\" could not be written.").arg(indexPath)));
    }
    // The blob file can be padded only once pxlib is done with it, so the document is closed here
    // and Open is cleared to keep the destructor from closing it again. Without blob fields the
    // destructor closes the table on return, before the caller renames it.
    if (PxHasBlobFields(d)) {
        PX_close(px.Doc);
        px.Open = false;
        PxPadBlobFile(blobPath);
    }
}

}  // namespace

// Only the last suffix is replaced, so CUST.DB gives CUST.VAL. This and IndexPath must be given
// the table's final path: CUST.DB.new would give CUST.DB.VAL.
QString TParadoxFileStore::ValPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".VAL");
}

QString TParadoxFileStore::IndexPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".PX");
}

// The answer depends on the files there at the time of the call. The lower-case name is used only
// when the upper-case one does not exist.
QString TParadoxFileStore::BlobPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    // Tables copied from elsewhere may name it in lower case.
    if (!QFile::exists(base + QStringLiteral(".MB")) && QFile::exists(base + QStringLiteral(".mb")))
        return base + QStringLiteral(".mb");
    return base + QStringLiteral(".MB");
}

// Serves tables and index files alike and must come before PxCheckBlocks. That divides by the
// record size and the block size, which are known to be at least 1 only after these tests.
void TParadoxFileStore::CheckHeader(const QByteArray& head, qint64 fileSize, const QString& fileName)
{
    const auto damaged = [&](const QString& why) {
        PxFail(QStringLiteral("The file \"%1\" is damaged or not a Paradox file: %2.").arg(fileName, why));
    };
    // Covers the fixed fields read below, the furthest of which ends at 0x60. The field list needs
    // more and is tested on its own.
    if (head.size() < 0x78)
        damaged(QStringLiteral("the header is too short"));
    const int recordSize = PxU16(head, 0);
    const int headerSize = PxU16(head, 2);
    const int fileType = uchar(head[4]);
    const int blockKb = uchar(head[5]);
    const int numFields = PxU16(head, 0x21);
    const int keyFields = PxU16(head, 0x23);
    const int version = uchar(head[0x39]);
    if (fileType > 8)
        damaged(QStringLiteral("unknown file type %1").arg(fileType));
    // Versions 3 to 12 are the ones ever written; pxlib reads a header of
    // any other as it comes and goes on with parts of it unset.
    if (version < 3 || version > 12)
        damaged(QStringLiteral("unknown file version %1").arg(version));
    if (blockKb < 1 || blockKb > 32)
        damaged(QStringLiteral("block size of %1 KB").arg(blockKb));
    // The size must be a multiple of 0x800, so the smallest header is 2048 bytes.
    if (headerSize < 0x78 || headerSize > fileSize || headerSize % 0x800 != 0)
        damaged(QStringLiteral("header size %1").arg(headerSize));
    // Only whole blocks may follow the header. With a header of 2048 bytes and 4 KB blocks, 10240
    // bytes are two blocks and 10000 bytes are refused.
    if (fileSize > headerSize && (fileSize - headerSize) % (qint64(blockKb) * 1024) != 0)
        damaged(QStringLiteral("the data blocks are cut off"));
    if (numFields < 1 || numFields > 255 || keyFields > numFields)
        damaged(QStringLiteral("%1 fields, %2 key fields").arg(numFields).arg(keyFields));
    // Each block starts with 6 bytes of its own, so a 4 KB block has room for a record of at most
    // 4090 bytes.
    if (recordSize < 1 || recordSize > blockKb * 1024 - 6)
        damaged(QStringLiteral("record size %1").arg(recordSize));
    // An index file's field list is checked by pxlib against its table.
    if (fileType == pxfFileTypPrimIndex || fileType > 2)
        return;
    // Tables of version 4 and later have a longer header before the list.
    const int fieldInfo = uchar(head[0x39]) >= 5 ? 0x78 : 0x58;
    // Password-protected tables are encrypted; they are not read.
    // A first word of 0xFF00FF00 says the key is in the second, newer one.
    const quint32 encryption1 = qFromLittleEndian<quint32>(head.constData() + 0x25);
    const quint32 encryption = encryption1 == 0xFF00FF00u && fieldInfo == 0x78
                                   ? qFromLittleEndian<quint32>(head.constData() + 0x5C)
                                   : encryption1;
    if (encryption != 0)
        PxFail(QStringLiteral("The table \"%1\" is protected by a password, which is not supported.").arg(fileName));
    if (head.size() < fieldInfo + 2 * numFields)
        damaged(QStringLiteral("the field list is cut off"));
    int sum = 0;
    // The list has two bytes per field, the type code and the length.
    for (int i = 0; i < numFields; ++i) {
        const char type = head[fieldInfo + 2 * i];
        const int length = uchar(head[fieldInfo + 2 * i + 1]);
        // A BCD field's byte gives its decimals; it always takes 17 bytes.
        if (!PxTypeOfCode(type) || (length == 0 && type != pxfBCD) || (type == pxfBCD && length > 32))
            damaged(QStringLiteral("field %1 has type %2 and length %3").arg(i + 1).arg(int(uchar(type))).arg(length));
        sum += type == pxfBCD ? 17 : length;
    }
    // An alpha of 20, a long integer and a BCD field must come to 20 + 4 + 17 = 41. ReadRows cuts
    // the record at these places, so the sum has to agree.
    if (sum != recordSize)
        damaged(QStringLiteral("the fields do not make up the record size"));
}

namespace {

// Follows the chain of data blocks from the first one as pxlib will: every
// block must lie inside the file, be visited once, and hold no more data
// than a block has room for.
void PxCheckBlocks(const QString& path, const QByteArray& head, qint64 fileSize)
{
    // Expects a header that CheckHeader has accepted.
    const auto damaged = [&](const QString& why) {
        PxFail(QStringLiteral("The file \"%1\" is damaged or not a Paradox file: %2.").arg(path, why));
    };
    const int recordSize = PxU16(head, 0);
    const qint64 headerSize = PxU16(head, 2);
    const qint64 blockSize = qint64(uchar(head[5])) * 1024;
    const qint64 blocksInFile = (fileSize - headerSize) / blockSize;
    const int fileBlocks = PxU16(head, 0x0C);
    const int firstBlock = PxU16(head, 0x0E);
    const int lastBlock = PxU16(head, 0x10);
    const qint64 records = qFromLittleEndian<qint32>(head.constData() + 6);
    if (fileBlocks > blocksInFile || firstBlock > blocksInFile || lastBlock > blocksInFile || records < 0)
        damaged(QStringLiteral("block numbers beyond the end of the file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        PxFail(QStringLiteral("Table could not be opened: %1").arg(path));
    // Blocks are numbered from 1 and 0 ends the chain, hence one entry more than there are blocks.
    std::vector<bool> seen(size_t(blocksInFile) + 1, false);
    qint64 counted = 0;
    int walked = 0;
    for (int block = firstBlock; block != 0; ++walked) {
        // The number is compared with the file first, so the look-up in seen stays inside the
        // list. A block met twice would make the walk go in circles.
        if (block > blocksInFile || seen[size_t(block)])
            damaged(QStringLiteral("the chain of data blocks is broken"));
        // pxlib goes on past the header's block count to the chain's end.
        if (walked >= fileBlocks)
            damaged(QStringLiteral("the chain of data blocks is longer than the header's %1 blocks").arg(fileBlocks));
        seen[size_t(block)] = true;
        // With a header of 2048 bytes and 4 KB blocks, block 3 starts at 2048 + 2 * 4096 = 10240.
        if (!file.seek(headerSize + (block - 1) * blockSize))
            damaged(QStringLiteral("a data block cannot be read"));
        const QByteArray blockHead = file.read(6);
        if (blockHead.size() != 6)
            damaged(QStringLiteral("a data block is cut off"));
        // This is the position of the block's last record, counted from the first one. With
        // records of 50 bytes, 450 means 450 / 50 + 1 = 10 records, and -50 means an empty block.
        const int addDataSize = qFromLittleEndian<qint16>(blockHead.constData() + 4);
        if (addDataSize < -recordSize || addDataSize + recordSize > blockSize - 6)
            damaged(QStringLiteral("a data block holds more than it has room for"));
        counted += addDataSize / recordSize + 1;
        // The first two bytes of a block name the next one.
        block = PxU16(blockHead, 0);
    }
    if (counted != records && !(records == 0 && firstBlock == 0))
        damaged(QStringLiteral("%1 records in the header, %2 in the data blocks").arg(records).arg(counted));
}

}  // namespace

// Goes from the raw checks to pxlib, then from the fields to the key and the check file. The
// structure is rebuilt from the header; no records are read here.
TRSTableDescription TParadoxFileStore::Load(const QString& folder, const QString& tableName)
{
    const QString path = QDir(folder).filePath(tableName);
    qint64 size = 0;
    const QByteArray head = PxReadHead(path, &size);
    CheckHeader(head, size, path);
    const int fileType = uchar(head[4]);
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        PxFail(QStringLiteral("The file \"%1\" is not a Paradox table.").arg(path));
    PxCheckBlocks(path, head, size);

    TPxDoc px;
    const QByteArray name = QFile::encodeName(path);
    if (PX_open_file(px.Doc, name.constData()) < 0)
        PxFail(px.Message(QStringLiteral("Table could not be opened: %1").arg(path)));
    px.Open = true;
    const pxhead_t* h = px.Doc->px_head;
    TRSTableDescription d;
    d.Props.TableType = QStringLiteral("PARADOX");
    // Version 70 gives level 7 and version 50 gives level 5, and values outside 3 to 7 are moved
    // to the nearer end.
    d.Props.Level = std::clamp(h->px_fileversion / 10, 3, 7);
    d.Props.Protected = h->px_encryption != 0;
    for (int i = 0; i < h->px_numfields; ++i) {
        const pxfield_t* f = PX_get_field(px.Doc, i);
        const TPxTypeMap* m = f ? PxTypeOfCode(f->px_ftype) : nullptr;
        if (!m)
            PxFail(QStringLiteral("The file \"%1\" has a field of unknown type.").arg(path));
        TRSFieldRecord r;
        r.FieldNum = quint16(i + 1);
        r.Name = QString::fromLatin1(f->px_fname);
        // The units set below undo PxLayoutOf: a memo that takes 20 bytes in the record gets
        // Units1 = 10, and a BCD field gets its decimals in Units2.
        TRestructure::SetPhysicalFieldType(r, m->Type);
        if (m->Type == pxAlpha || m->Type == pxBytes)
            r.Units1 = quint16(f->px_flen);
        else if (PxIsBlob(m->Type))
            r.Units1 = quint16(std::max(0, f->px_flen - 10));
        else if (m->Type == pxBCD)
            r.Units2 = quint16(f->px_fdc);
        d.Fields.Append(r, roUnchanged);
    }
    const int keyCount = h->px_primarykeyfields;
    if (keyCount > 0) {
        const QString indexPath = IndexPath(path);
        // The index file is only checked. The key itself comes from the table's header, so a
        // missing index file does not stop the loading.
        if (QFile::exists(indexPath)) {
            qint64 indexSize = 0;
            const QByteArray indexHead = PxReadHead(indexPath, &indexSize);
            CheckHeader(indexHead, indexSize, indexPath);
            if (uchar(indexHead[4]) != pxfFileTypPrimIndex)
                PxFail(QStringLiteral("The file \"%1\" is not a primary index.").arg(indexPath));
        }
        TRSIndexRecord pk;
        pk.Primary = pk.Unique = pk.Maintained = true;
        pk.KeyFieldCount = quint16(std::min(keyCount, RestructureMaxKeyFields));
        // A Paradox key is made of the first fields, so a key of two fields gets the numbers 1 and
        // 2.
        for (int k = 0; k < pk.KeyFieldCount; ++k)
            pk.KeyFields[k] = quint16(k + 1);
        d.Indexes.Append(pk, roUnchanged);
    }
    // Comes after the fields, because ReadValFile compares field numbers with how many there are.
    // A table without a check file simply has no checks or rules.
    const QString valPath = ValPath(path);
    if (QFile::exists(valPath)) {
        QFile val(valPath);
        if (!val.open(QIODevice::ReadOnly))
            PxFail(QStringLiteral("The file \"%1\" could not be opened.").arg(valPath));
        // Reads at most 16 MB. ReadValFile then compares the bytes it got with the size that the
        // counts call for.
        ReadValFile(val.read(16 * 1024 * 1024), d, valPath);
    }
    return d;
}

QList<QList<QVariant>> TParadoxFileStore::ReadRows(const QString& path)
{
    // Load is run for its checks and for the layout, after which the table is opened a second time
    // for the records. All rows are held in memory at once.
    TParadoxFileStore store;
    const QFileInfo info(path);
    const TRSTableDescription d = store.Load(info.path(), info.fileName());
    const TPxLayout layout = PxLayoutOf(d);
    TPxDoc px;
    const QByteArray name = QFile::encodeName(path);
    if (PX_open_file(px.Doc, name.constData()) < 0)
        PxFail(px.Message(QStringLiteral("Table could not be opened: %1").arg(path)));
    px.Open = true;
    const int recordSize = PX_get_recordsize(px.Doc);
    const int expected = layout.Offsets.isEmpty() ? 0 : layout.Offsets.last() + layout.Lengths.last();
    // The offsets of the layout are used on a buffer of pxlib's record size, so both must agree or
    // a field would be read past its end.
    if (recordSize != expected)
        PxFail(QStringLiteral("The file \"%1\" is damaged: record size %2.").arg(path).arg(recordSize));
    TPxBlobFile blob;
    blob.Path = BlobPath(path);
    std::unique_ptr<TPxBlobReader> blobReader;   // gone before the table is closed
    // A missing blob file is not an error yet. Size stays -1, and PxCheckBlobPointer complains
    // only when a value really needs the file.
    if (std::any_of(layout.Types.cbegin(), layout.Types.cend(), PxIsBlob) && QFile::exists(blob.Path)) {
        QFile file(blob.Path);
        if (!file.open(QIODevice::ReadOnly))
            PxFail(QStringLiteral("The file \"%1\" could not be opened.").arg(blob.Path));
        blob.Size = file.size();
        // The first 4 KB block is the file's header block (type 0).
        const QByteArray head = file.read(4096);
        if (blob.Size < 4096 || head.size() < 4096 || head[0] != 0)
            PxFail(QStringLiteral("The file \"%1\" is damaged or not a memo and binary data file.").arg(blob.Path));
        file.close();
        blobReader = std::make_unique<TPxBlobReader>(px, blob.Path);
        blob.Reader = blobReader.get();
    }
    std::vector<char> record(static_cast<size_t>(recordSize), 0);
    QList<QList<QVariant>> rows;
    const int count = PX_get_num_records(px.Doc);
    for (int r = 0; r < count; ++r) {
        int deleted = 0;
        pxdatablockinfo_t info{};
        if (!PX_get_record2(px.Doc, r, record.data(), &deleted, &info))
            PxFail(px.Message(QStringLiteral("Record %1 of \"%2\" could not be read.").arg(r + 1).arg(path)));
        QList<QVariant> row;
        for (int i = 0; i < layout.Types.size(); ++i)
            row << PxGetValue(px, record.data() + layout.Offsets[i], layout.Lengths[i], layout.Types[i],
                              layout.Decimals[i], blob, path);
        rows << row;
    }
    return rows;
}

void TParadoxFileStore::CreateTable(const QString& path, const TRSTableDescription& description,
                                    const QList<QList<QVariant>>& rows)
{
    // An existing table is left alone; changing one is the work of Apply.
    if (QFile::exists(path))
        PxFail(QStringLiteral("Table \"%1\" already exists.").arg(path));
    const TRSTableDescription d = RestructureApplied(description);
    const QString tmp = path + QStringLiteral(".new");
    const QString tmpIndex = IndexPath(path) + QStringLiteral(".new");
    const QString tmpVal = ValPath(path) + QStringLiteral(".new");
    const QString tmpBlob = BlobPath(path) + QStringLiteral(".new");
    try {
        PxWriteTable(tmp, tmpIndex, tmpBlob, d, rows);
        const bool hasVal = d.ValChecks.Count() > 0 || d.RefInts.Count() > 0;
        if (hasVal) {
            QFile val(tmpVal);
            if (!val.open(QIODevice::WriteOnly | QIODevice::Truncate) || val.write(WriteValFile(d)) < 0 || !val.flush())
                PxFail(QStringLiteral("The file \"%1\" could not be written.").arg(tmpVal));
            // Closed before the rename, so the data is complete when the file gets its final name.
            val.close();
            PxReplace(tmpVal, ValPath(path));
        }
        // PxWriteTable makes an index only for a keyed table and a blob file only for memo or
        // binary fields, so the files found here tell what to rename.
        if (QFile::exists(tmpIndex))
            PxReplace(tmpIndex, IndexPath(path));
        if (QFile::exists(tmpBlob))
            PxReplace(tmpBlob, BlobPath(path));
        // The table comes last, so it does not appear under its name before the files that belong
        // to it.
        PxReplace(tmp, path);
    } catch (...) {
        PxRemoveQuietly(tmp);
        PxRemoveQuietly(tmpIndex);
        PxRemoveQuietly(tmpVal);
        PxRemoveQuietly(tmpBlob);
        throw;
    }
}

// Rebuilds the table as new files and then puts them in place of the old ones. Until the first
// rename the old files are only read, so a value that does not convert or a doubled key leaves
// them as they were.
void TParadoxFileStore::Apply(const QString& folder, const QString& tableName,
                              const TRSTableDescription& description, bool pack)
{
    Q_UNUSED(pack);   // the table is always written without deleted records
    const QString path = QDir(folder).filePath(tableName);
    if (description.Props.Protected)
        PxFail(QStringLiteral("Table \"%1\" is protected and cannot be restructured.").arg(tableName));
    // Takes all rows into memory and closes the old table before anything is written.
    const QList<QList<QVariant>> oldRows = ReadRows(path);
    // The files are written from the applied description, while the rows are copied by the one
    // passed in. The two are not interchangeable.
    const TRSTableDescription d = RestructureApplied(description);
    const QList<QList<QVariant>> rows = RestructureCopyRows(oldRows, description);

    const QString tmp = path + QStringLiteral(".new");
    const QString tmpIndex = IndexPath(path) + QStringLiteral(".new");
    const QString tmpVal = ValPath(path) + QStringLiteral(".new");
    // BlobPath looks at which files exist, so its answer is kept. A table with a lower-case .mb
    // file then uses that one name for the rename and for the removal.
    const QString blobPath = BlobPath(path);
    const QString tmpBlob = blobPath + QStringLiteral(".new");
    // Whether an index or blob file was written is later told by its presence, so a leftover from
    // an interrupted run would be taken for a new one.
    PxRemoveQuietly(tmp);
    PxRemoveQuietly(tmpIndex);
    PxRemoveQuietly(tmpVal);
    PxRemoveQuietly(tmpBlob);
    try {
        PxWriteTable(tmp, tmpIndex, tmpBlob, d, rows);
        const bool hasVal = d.ValChecks.Count() > 0 || d.RefInts.Count() > 0;
        if (hasVal) {
            // The block around this file closes it before it is renamed below.
            QFile val(tmpVal);
            if (!val.open(QIODevice::WriteOnly | QIODevice::Truncate) || val.write(WriteValFile(d)) < 0 || !val.flush())
                PxFail(QStringLiteral("The file \"%1\" could not be written.").arg(tmpVal));
        }
        // Everything is written: the new files take the old ones' places.
        if (hasVal)
            PxReplace(tmpVal, ValPath(path));
        else
            PxRemoveQuietly(ValPath(path));
        // When the new structure has no key, the old index goes, since it would no longer fit the
        // table. The check file and the blob file are treated the same way.
        if (QFile::exists(tmpIndex))
            PxReplace(tmpIndex, IndexPath(path));
        else
            PxRemoveQuietly(IndexPath(path));
        if (QFile::exists(tmpBlob))
            PxReplace(tmpBlob, blobPath);
        else
            PxRemoveQuietly(blobPath);
        // Comes after the side files, and only if each of those steps went through.
        PxReplace(tmp, path);
    } catch (...) {
        PxRemoveQuietly(tmp);
        PxRemoveQuietly(tmpIndex);
        PxRemoveQuietly(tmpVal);
        PxRemoveQuietly(tmpBlob);
        throw;
    }
}

// The order and widths written here are repeated in ReadValFile and summed up in the size
// constants, so the three must change together. Two checks and one rule make 12 + 2 * 1219 + 373 =
// 2823 bytes.
QByteArray TParadoxFileStore::WriteValFile(const TRSTableDescription& d)
{
    QByteArray out(PxValSignature, sizeof PxValSignature);
    PxPut<quint16>(out, quint16(d.ValChecks.Count()));
    PxPut<quint16>(out, quint16(d.RefInts.Count()));
    for (const auto& c : d.ValChecks.Records) {
        PxPut<quint16>(out, c.FieldNum);
        PxPut<quint16>(out, c.Required);
        PxPut<quint16>(out, c.HasMin);
        PxPut<quint16>(out, c.HasMax);
        PxPut<quint16>(out, c.HasDefault);
        // Shorter values are filled with zeros and longer ones cut, so each takes exactly
        // RestructureValueSize bytes.
        for (const QByteArray* v : {&c.MinValue, &c.MaxValue, &c.DefaultValue})
            out.append(v->leftJustified(RestructureValueSize, '\0', true));
        PxPutFixed(out, c.Picture, RestructurePictureSize);
        PxPut<quint32>(out, c.LookupType);
        PxPutFixed(out, c.LookupTable, RestructurePathSize);
    }
    for (const auto& r : d.RefInts.Records) {
        PxPut<quint16>(out, r.Number);
        PxPutFixed(out, r.Name, RestructureNameSize);
        PxPut<quint32>(out, r.Type);
        PxPutFixed(out, r.MasterTable, RestructurePathSize);
        PxPut<quint32>(out, r.ModifyOp);
        PxPut<quint32>(out, r.DeleteOp);
        PxPut<quint16>(out, r.FieldCount);
        // Both lists are written whole, unused entries included, which keeps all rules the same
        // length.
        for (quint16 f : r.Fields)
            PxPut<quint16>(out, f);
        for (quint16 f : r.MasterFields)
            PxPut<quint16>(out, f);
    }
    return out;
}

void TParadoxFileStore::ReadValFile(const QByteArray& data, TRSTableDescription& d, const QString& fileName)
{
    const auto damaged = [&](const QString& why) {
        PxFail(QStringLiteral("The file \"%1\" is damaged: %2.").arg(fileName, why));
    };
    if (data.size() < PxValHeadSize || std::memcmp(data.constData(), PxValSignature, sizeof PxValSignature) != 0)
        damaged(QStringLiteral("it is not a check file of this program"));
    const int checks = PxU16(data, 8);
    const int rules = PxU16(data, 10);
    // The exact size is settled before anything else is read, so the offsets below stay inside the
    // data. A file that is cut off or has extra bytes at its end is refused.
    if (qint64(data.size()) != PxValHeadSize + qint64(checks) * PxCheckSize + qint64(rules) * PxRuleSize)
        damaged(QStringLiteral("its size does not match %1 checks and %2 rules").arg(checks).arg(rules));
    const int fieldCount = d.Fields.Count();
    int at = PxValHeadSize;
    // The second check starts at 12 + 1219 = 1231. After the last one, at stands on the first
    // rule, which is why the second loop does not set it again.
    for (int i = 0; i < checks; ++i, at += PxCheckSize) {
        TRSValCheckRecord c;
        c.FieldNum = PxU16(data, at);
        c.Required = PxU16(data, at + 2);
        c.HasMin = PxU16(data, at + 4);
        c.HasMax = PxU16(data, at + 6);
        c.HasDefault = PxU16(data, at + 8);
        // Field numbers start at 1 and must name a field the table has, so a check file left from
        // another structure can be caught here.
        if (c.FieldNum < 1 || c.FieldNum > fieldCount || c.HasMin > 3 || c.HasMax > 3 || c.HasDefault > 3)
            damaged(QStringLiteral("check %1 is out of range").arg(i + 1));
        c.MinValue = data.mid(at + 10, RestructureValueSize);
        c.MaxValue = data.mid(at + 10 + RestructureValueSize, RestructureValueSize);
        c.DefaultValue = data.mid(at + 10 + 2 * RestructureValueSize, RestructureValueSize);
        int p = at + 10 + 3 * RestructureValueSize;
        c.Picture = PxGetFixed(data, p, RestructurePictureSize, fileName);
        p += RestructurePictureSize;
        c.LookupType = qFromLittleEndian<quint32>(data.constData() + p);
        if (c.LookupType > 4)
            damaged(QStringLiteral("check %1 has lookup type %2").arg(i + 1).arg(c.LookupType));
        c.LookupTable = PxGetFixed(data, p + 4, RestructurePathSize, fileName);
        d.ValChecks.Append(c, roUnchanged);
    }
    for (int i = 0; i < rules; ++i, at += PxRuleSize) {
        TRSRefIntRecord r;
        r.Number = PxU16(data, at);
        int p = at + 2;
        r.Name = PxGetFixed(data, p, RestructureNameSize, fileName);
        p += RestructureNameSize;
        r.Type = qFromLittleEndian<quint32>(data.constData() + p);
        p += 4;
        r.MasterTable = PxGetFixed(data, p, RestructurePathSize, fileName);
        p += RestructurePathSize;
        r.ModifyOp = qFromLittleEndian<quint32>(data.constData() + p);
        r.DeleteOp = qFromLittleEndian<quint32>(data.constData() + p + 4);
        r.FieldCount = PxU16(data, p + 8);
        p += 10;
        if (r.FieldCount > RestructureMaxKeyFields || r.ModifyOp > 1 || r.DeleteOp > 1)
            damaged(QStringLiteral("rule %1 is out of range").arg(i + 1));
        // Reads every entry and not just the first FieldCount ones. A 0 passes the test. The
        // master's numbers are taken as they are, because the fields of that table are not known
        // here.
        for (int k = 0; k < RestructureMaxKeyFields; ++k) {
            r.Fields[k] = PxU16(data, p + 2 * k);
            r.MasterFields[k] = PxU16(data, p + 2 * RestructureMaxKeyFields + 2 * k);
            if (r.Fields[k] > fieldCount)
                damaged(QStringLiteral("rule %1 names field %2").arg(i + 1).arg(r.Fields[k]));
        }
        d.RefInts.Append(r, roUnchanged);
    }
}
