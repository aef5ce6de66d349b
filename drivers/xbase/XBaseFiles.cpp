/*
 * Turns table and memo files into rows of text and back, with the byte layout handled here by
 * hand. Reading goes from ReadRows, which loads the whole table and, if needed, its memo file, to
 * ParseRows, which has ParseHeader check the layout before any record is touched and follows memo
 * pointers through XBaseReadMemo. Writing goes from CreateTable to BuildTable, which passes each
 * field through CheckedField, builds both files in memory and hands memo texts to TXBaseMemoWriter
 * as the rows come. Nothing reaches the disk until all values have been accepted. Both directions
 * share one record layout: a deletion flag in byte 0, then the fields without gaps from offset 1.
 */
#include "drivers/xbase/XBaseFiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>

namespace {

// Being [[noreturn]], it lets callers go on after a failed check without a return of their own.
[[noreturn]] void XBaseFileFail(const QString& path, const QString& what)
{
    throw EDBError(QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(path), what));
}

// The bytes go through quint8 first because char may be signed: a byte such as 0xF5 would
// otherwise widen to a negative number and spoil the upper bits. The low byte comes first, so 41
// 01 gives 0x0141 = 321.
quint16 XBaseGet16(const char* p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

quint32 XBaseGet32(const char* p)
{
    return quint32(quint8(p[0])) | (quint32(quint8(p[1])) << 8) | (quint32(quint8(p[2])) << 16)
           | (quint32(quint8(p[3])) << 24);
}

// Big-endian counterpart of XBaseGet32, needed for the FoxPro memo file, whose numbers have the
// high byte first while the table header has the low byte first.
quint32 XBaseGet32BE(const char* p)
{
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8)
           | quint32(quint8(p[3]));
}

void XBasePut16(char* p, quint32 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}

void XBasePut32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// For i = 0 the shift is 24, so the highest byte is written first; XBaseGet32BE reads it back.
void XBasePut32BE(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * (3 - i))) & 0xFF);
}

QByteArray XBaseReadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        XBaseFileFail(path, QStringLiteral("cannot be opened (%1).").arg(f.errorString()));
    return f.readAll();
}

// Decides whether memos are read in the FoxPro layout and which memo file ReadRows looks for
// first. Version 0x03, which BuildTable writes for a table of any flavour without memo fields, is
// not listed; such a table has no memo layout to choose.
bool XBaseIsFoxVersion(quint8 version)
{
    return version == 0xF5 || version == 0x30 || version == 0x31 || version == 0x32 || version == 0xFB;
}

// Block sizes of the memo files written here, and the ones XBaseReadMemo falls back to when a memo
// header gives no usable size.
constexpr int XBaseDbtBlock = 512;
constexpr int XBaseFptBlock = 64;

// Writes the memo file of a table as rows are added.
class TXBaseMemoWriter {
public:
    TXBaseMemoWriter(TXBaseFlavour flavour, const QString& tableName) : m_flavour(flavour)
    {
        // The header takes 512 bytes in every flavour. Bytes left at zero matter to the reader: a
        // Clipper file has 0 at byte 20, which XBaseReadMemo does not accept as a block size, so
        // it uses 512.
        m_data = QByteArray(512, '\0');
        m_block = m_flavour == TXBaseFlavour::FoxPro ? XBaseFptBlock : XBaseDbtBlock;
        // Block numbers count from the start of the file, header included, so the first memo goes
        // to block 512 / 64 = 8 for FoxPro and to block 1 for the others.
        m_next = 512 / m_block;
        if (m_flavour == TXBaseFlavour::dBaseIV) {
            // Eight characters at most, so the name ends before byte 16, which XBaseReadMemo
            // requires to be zero before it takes the block size from byte 20.
            const QByteArray name = tableName.toLatin1().left(8);
            std::memcpy(m_data.data() + 8, name.constData(), size_t(name.size()));
            XBasePut16(m_data.data() + 20, XBaseDbtBlock);
        } else if (m_flavour == TXBaseFlavour::FoxPro) {
            // The block size is stored high byte first: 64 becomes 00 40.
            m_data[6] = char((XBaseFptBlock >> 8) & 0xFF);
            m_data[7] = char(XBaseFptBlock & 0xFF);
        }
    }

    // The block number of the new memo.
    quint32 Add(const QByteArray& text, const QString& path, const QString& field)
    {
        // The number is taken before m_next moves on; BuildTable stores it in the record as the
        // pointer to this memo.
        const quint32 at = m_next;
        QByteArray block;
        if (m_flavour == TXBaseFlavour::FoxPro) {
            block = QByteArray(8, '\0');
            XBasePut32BE(block.data(), 1);
            // FoxPro counts the text alone, without the eight bytes of the block header. dBase IV
            // below counts those eight bytes too, and XBaseReadMemo subtracts them again.
            XBasePut32BE(block.data() + 4, quint32(text.size()));
            block += text;
        } else if (m_flavour == TXBaseFlavour::dBaseIV) {
            // The explicit length 4 is needed because the mark contains a zero byte, where a plain
            // C string would end. XBaseReadMemo recognises a dBase IV memo by these four bytes.
            block = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0');
            XBasePut32(block.data() + 4, quint32(text.size() + 8));
            block += text;
        } else {
            // A Clipper memo has no length field and ends at its first 0x1A, so a text holding
            // that character would come back cut short.
            if (text.contains('\x1A'))
                XBaseFileFail(path, QStringLiteral("the memo of field \"%1\" holds the end-of-memo character and "
                                                   "cannot be stored in a Clipper memo file.").arg(field));
            block = text + QByteArray("\x1A\x1A", 2);
        }
        // Rounds up to whole blocks, so that the next memo starts on a block boundary. A FoxPro
        // text of 100 bytes needs 108 with its header, which makes 2 blocks of 64 and 20 bytes of
        // padding.
        const int blocks = int((block.size() + m_block - 1) / m_block);
        block.append(QByteArray(blocks * m_block - block.size(), '\0'));
        m_data += block;
        m_next += quint32(blocks);
        return at;
    }

    // Call it after the last Add: the header's first four bytes receive the next free block, which
    // is known only then. FoxPro stores it high byte first, the others low byte first.
    QByteArray Finish()
    {
        if (m_flavour == TXBaseFlavour::FoxPro)
            XBasePut32BE(m_data.data(), m_next);
        else
            XBasePut32(m_data.data(), m_next);
        return m_data;
    }

private:
    TXBaseFlavour m_flavour;
    QByteArray m_data;
    int m_block = 512;
    // Next free block, in units of m_block; m_data is padded so that its size stays m_next *
    // m_block.
    quint32 m_next = 1;
};

// One memo of a memo file by its block number.
QByteArray XBaseReadMemo(const QByteArray& memo, const QString& memoPath, bool fox, quint32 block, const QString& field)
{
    // The header bytes 6, 7, 16, 20 and 21 are read below, so the size is checked first.
    if (memo.size() < 512)
        XBaseFileFail(memoPath, QStringLiteral("is too short for a memo file header."));
    qint64 blockSize = XBaseDbtBlock;
    if (fox) {
        blockSize = (quint8(memo[6]) << 8) | quint8(memo[7]);
        if (blockSize == 0)
            blockSize = XBaseFptBlock;
    } else {
        // A stored size counts only when byte 16 is zero and the size is a multiple of 64 of at
        // least 64; anything else means blocks of 512.
        const quint16 size = XBaseGet16(memo.constData() + 20);
        if (memo[16] == 0 && size >= 64 && size % 64 == 0)
            blockSize = size;
    }
    // Computed in 64 bits, since a large block number times the block size can exceed 32 bits.
    const qint64 at = qint64(block) * blockSize;
    const auto pastEnd = [&]() {
        XBaseFileFail(memoPath, QStringLiteral("the memo of field \"%1\" points to block %2, past the end of the "
                                               "memo file.").arg(field).arg(block));
    };
    // A block can lie inside the file and still be wrong: FoxPro block 3 of 64 bytes starts at
    // 192, within the 512 header bytes. pastEnd throws, so the pointer below is formed only for a
    // position inside the memo area.
    if (block == 0 || at >= memo.size() || at < 512)
        pastEnd();
    const char* p = memo.constData() + at;
    const qint64 left = memo.size() - at;
    if (fox) {
        if (left < 8)
            pastEnd();
        const quint32 length = XBaseGet32BE(p + 4);
        // Compared with what is left after the 8 header bytes, so the copy below stays within the
        // file's bytes.
        if (qint64(length) > left - 8)
            XBaseFileFail(memoPath, QStringLiteral("the memo of field \"%1\" at block %2 runs past the end of the "
                                                   "memo file.").arg(field).arg(block));
        return QByteArray(p + 8, qsizetype(length));
    }
    // The flavour is told by the memo itself, not by the table: with the dBase IV mark the length
    // field counts, without it the text runs to the end character.
    if (left >= 8 && quint8(p[0]) == 0xFF && quint8(p[1]) == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
        const quint32 length = XBaseGet32(p + 4);
        // The length includes its own 8 header bytes, so a smaller value would make length - 8
        // wrap around to a huge number.
        if (length < 8 || qint64(length) > left)
            XBaseFileFail(memoPath, QStringLiteral("the memo of field \"%1\" at block %2 runs past the end of the "
                                                   "memo file.").arg(field).arg(block));
        return QByteArray(p + 8, qsizetype(length - 8));
    }
    // A memo without an end character is taken up to the end of the file.
    const qsizetype end = memo.indexOf('\x1A', at);
    return end < 0 ? memo.mid(at) : memo.mid(at, end - at);
}

// A number as the field stores it: with exactly its decimals, so that the
// stored text is what STR() of the value gives.
template <typename TBad>
QByteArray XBaseNumberText(const QString& value, int decimals, const TBad& bad)
{
    // The digits are handled as text wherever possible, because a double holds only about 15 to 17
    // significant digits while a field may have 20. The conversion to double serves to reject what
    // is not a number. bad has to throw, as the code after each call relies on the check having
    // passed.
    QByteArray text = value.toLatin1();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok)
        bad(QStringLiteral("\"%1\" is not a number.").arg(value));
    qsizetype digitsAt = text.startsWith('-') || text.startsWith('+') ? 1 : 0;
    bool plain = digitsAt < text.size();
    int dots = 0;
    for (qsizetype i = digitsAt; i < text.size(); ++i) {
        if (text[i] == '.')
            ++dots;
        else if (text[i] < '0' || text[i] > '9')
            plain = false;
    }
    // Forms such as "1e3" have no digits to copy and are formatted from the double: with 2
    // decimals this gives "1000.00".
    if (!plain || dots > 1)
        return QByteArray::number(number, 'f', decimals);
    if (text.startsWith('+'))
        text.remove(0, 1);
    qsizetype dot = text.indexOf('.');
    QByteArray whole = dot < 0 ? text : text.left(dot);
    QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    // A number without digits before the dot gets a zero: "-.5" with 2 decimals becomes "-0.50".
    if (whole.isEmpty() || whole == "-")
        whole += '0';
    // Surplus decimals may be dropped only if they are all zeros. With 2 decimals "12.340" becomes
    // "12.34", while "12.345" is refused rather than rounded.
    if (fraction.size() > decimals) {
        if (fraction.mid(decimals).count('0') != fraction.size() - decimals)
            bad(QStringLiteral("\"%1\" has more than the field's %2 decimals.").arg(value).arg(decimals));
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, '0');
    return decimals ? whole + '.' + fraction : whole;
}

// Leading blanks stay, as they belong to a character value. Zero bytes at the end count as padding
// just like blanks.
QString XBaseTrimRight(const QByteArray& bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\0'))
        --n;
    return QString::fromLatin1(bytes.constData(), n);
}

}  // namespace

int TXBaseTableInfo::FieldIndex(const QString& name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString XBaseFindFile(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    // The exact name is tried first, so on a file system that tells case apart "a.dbf" is not
    // mistaken for a neighbouring "A.DBF".
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return QString();
}

// The result may name a file that does not exist, so a caller has to test for it, as CreateTable
// does for the memo file.
QString XBaseFilePath(const QString& folder, const QString& table, const QString& extension)
{
    const QString found = XBaseFindFile(folder, table + extension);
    return found.isEmpty() ? QDir(folder).filePath(table + extension) : found;
}

namespace XBaseFiles {

// 0 means that the type has no fixed length and the field's own Length counts; CheckedField
// branches on that.
int FixedLength(char type)
{
    switch (type) {
    case 'D': return 8;
    case 'L': return 1;
    case 'M': return 10;
    default: return 0;
    }
}

TXBaseField CheckedField(const TXBaseField& field)
{
    TXBaseField f = field;
    // The name is cut before it is checked, so characters past the tenth are not looked at. Two
    // long names can become equal this way, which BuildTable catches.
    f.Name = field.Name.left(10).toUpper();
    const auto fail = [&](const QString& what) {
        throw EDBError(QStringLiteral("Field \"%1\": %2").arg(field.Name, what));
    };
    if (f.Name.isEmpty())
        fail(QStringLiteral("a field needs a name."));
    for (int i = 0; i < f.Name.size(); ++i) {
        const QChar c = f.Name[i];
        const bool letter = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!(letter || (i > 0 && (digit || c == QLatin1Char('_')))))
            fail(QStringLiteral("an xBase field name holds letters, digits and \"_\" and begins with a letter."));
    }
    // For D, L and M the given length and decimals are replaced without complaint, so callers need
    // not fill them in.
    if (const int fixed = FixedLength(f.Type)) {
        f.Length = fixed;
        f.Decimals = 0;
        return f;
    }
    switch (f.Type) {
    case 'C':
        if (f.Length < 1 || f.Length > 254)
            fail(QStringLiteral("a character field holds 1 to 254 characters, not %1.").arg(field.Length));
        f.Decimals = 0;
        break;
    case 'N':
    case 'F':
        if (f.Length < 1 || f.Length > 20)
            fail(QStringLiteral("a numeric field holds 1 to 20 digits, not %1.").arg(field.Length));
        // Decimals need room for the dot and one digit before it: a field of length 8 takes at
        // most 6, as in "0.123456". A field of length 1 or 2 can have none.
        if (f.Decimals < 0 || (f.Decimals > 0 && f.Decimals > f.Length - 2))
            fail(QStringLiteral("%1 decimals do not fit a numeric field of length %2.").arg(f.Decimals).arg(f.Length));
        break;
    default:
        fail(QStringLiteral("the field type \"%1\" is not one of C, N, F, D, L and M.").arg(QLatin1Char(f.Type)));
    }
    return f;
}

TXBaseTableInfo ParseHeader(const QByteArray& data, const QString& path)
{
    if (data.size() < 32)
        XBaseFileFail(path, QStringLiteral("is too short for a table header (%1 bytes).").arg(data.size()));
    TXBaseTableInfo info;
    const char* p = data.constData();
    info.Version = quint8(p[0]);
    info.RecordCount = XBaseGet32(p + 4);
    info.HeaderLength = XBaseGet16(p + 8);
    info.RecordLength = XBaseGet16(p + 10);
    info.TableFlags = quint8(p[28]);
    // The smallest header has 32 fixed bytes, one field description of 32 and the end mark, 65 in
    // all.
    if (info.HeaderLength < 33 + 32)
        XBaseFileFail(path, QStringLiteral("the header length %1 is too short for a table with fields.").arg(info.HeaderLength));
    // The loop below reads up to HeaderLength, so this check has to come before it.
    if (info.HeaderLength > data.size())
        XBaseFileFail(path, QStringLiteral("the header is cut: it should be %1 bytes long, the file holds %2.")
                                .arg(info.HeaderLength).arg(data.size()));
    int at = 32;
    // Offset 0 is the deletion flag. At the end of the loop offset has become the full record
    // length.
    int offset = 1;
    bool ended = false;
    QSet<QString> names;
    while (at < info.HeaderLength) {
        // The end mark stops the loop wherever it stands. Header bytes after it are not looked at,
        // and the records start at HeaderLength, not behind the mark.
        if (p[at] == 0x0D) {
            ended = true;
            break;
        }
        // Too few bytes remain for a whole description; leaving with ended still false leads to
        // the error about the missing end mark.
        if (at + 32 > info.HeaderLength)
            break;
        TXBaseField f;
        const char* d = p + at;
        int nameLength = 0;
        // A name ends at its first zero byte or after 11 bytes, so one that fills its place
        // without a terminator does not run on into the type byte.
        while (nameLength < 11 && d[nameLength] != '\0')
            ++nameLength;
        f.Name = QString::fromLatin1(d, nameLength).trimmed();
        f.Type = d[11];
        f.Length = quint8(d[16]);
        f.Decimals = quint8(d[17]);
        f.Offset = offset;
        if (f.Name.isEmpty())
            XBaseFileFail(path, QStringLiteral("field %1 has no name.").arg(info.Fields.size() + 1));
        if (f.Length == 0)
            XBaseFileFail(path, QStringLiteral("field \"%1\" has the length 0.").arg(f.Name));
        // Compared in upper case because FieldIndex ignores case and could never reach the second
        // of two such fields.
        if (names.contains(f.Name.toUpper()))
            XBaseFileFail(path, QStringLiteral("the field name \"%1\" is used twice.").arg(f.Name));
        names.insert(f.Name.toUpper());
        offset += f.Length;
        info.Fields << f;
        at += 32;
    }
    if (!ended)
        XBaseFileFail(path, QStringLiteral("the field descriptions have no end mark within the header."));
    if (info.Fields.isEmpty())
        XBaseFileFail(path, QStringLiteral("the table has no fields."));
    // Fields of length 10 and 5 need a record length of 16 with the deletion flag. Because the two
    // must agree, each field's Offset + Length lies within the record, and RecordLength is at
    // least 2, so dividing by it is possible.
    if (offset != info.RecordLength)
        XBaseFileFail(path, QStringLiteral("the record length %1 does not match the fields, which need %2.")
                                .arg(info.RecordLength).arg(offset));
    return info;
}

TXBaseTableInfo ReadHeader(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        XBaseFileFail(path, QStringLiteral("cannot be opened (%1).").arg(f.errorString()));
    const QByteArray start = f.read(32);
    // ParseHeader raises the error for a file that is too short, which keeps its wording in one
    // place.
    if (start.size() < 32)
        return ParseHeader(start, path);
    const int headerLength = XBaseGet16(start.constData() + 8);
    // Only the header is read, not the records. qMax covers a stored length below 32, which
    // ParseHeader then refuses.
    TXBaseTableInfo info = ParseHeader(start + f.read(qMax(0, headerLength - 32)), path);
    // Needs 64 bits, as record count times record length can exceed 32.
    const qint64 needed = qint64(info.HeaderLength) + qint64(info.RecordCount) * info.RecordLength;
    if (f.size() < needed)
        XBaseFileFail(path, QStringLiteral("the header counts %1 records, but the file holds only %2.")
                                .arg(info.RecordCount).arg((f.size() - info.HeaderLength) / info.RecordLength));
    return info;
}

QString MemoExtension(TXBaseFlavour flavour)
{
    return flavour == TXBaseFlavour::FoxPro ? QStringLiteral(".FPT") : QStringLiteral(".DBT");
}

QList<TXBaseRow> ParseRows(const QByteArray& table, const QByteArray& memo, const QString& path,
                           const QString& memoPath, TXBaseTableInfo* infoOut, QList<bool>* deleted)
{
    const TXBaseTableInfo info = ParseHeader(table, path);
    const qint64 needed = qint64(info.HeaderLength) + qint64(info.RecordCount) * info.RecordLength;
    // Checked before the rows are reserved and read: a false record count would otherwise ask for
    // a huge list and lead past the end of the data.
    if (table.size() < needed)
        XBaseFileFail(path, QStringLiteral("the header counts %1 records, but the file holds only %2.")
                                .arg(info.RecordCount).arg((table.size() - info.HeaderLength) / info.RecordLength));
    // Either sign is enough, so a ".fpt" file is read in the FoxPro layout even when the version
    // byte is not one of the known ones.
    const bool fox = memoPath.endsWith(QLatin1String(".fpt"), Qt::CaseInsensitive) || XBaseIsFoxVersion(info.Version);
    QList<TXBaseRow> rows;
    rows.reserve(qsizetype(info.RecordCount));
    if (deleted)
        deleted->clear();
    const char* base = table.constData() + info.HeaderLength;
    for (quint32 r = 0; r < info.RecordCount; ++r) {
        const char* rec = base + qint64(r) * info.RecordLength;
        // One flag for each record in the same order, so deleted[i] belongs to rows[i].
        if (deleted)
            *deleted << (rec[0] == '*');
        TXBaseRow row;
        row.reserve(info.Fields.size());
        for (const TXBaseField& f : info.Fields) {
            // A view into table without a copy; it is used only within this loop, and the row
            // receives strings of its own.
            const QByteArray raw = QByteArray::fromRawData(rec + f.Offset, f.Length);
            switch (f.Type) {
            case 'L': {
                const char c = raw[0];
                // Anything else, such as "?" or a blank, is unknown and gives an empty string.
                row << (c == 'T' || c == 't' || c == 'Y' || c == 'y' ? QStringLiteral("T")
                        : c == 'F' || c == 'f' || c == 'N' || c == 'n' ? QStringLiteral("F")
                                                                       : QString());
                break;
            }
            case 'M':
            case 'G':
            case 'B': {
                const QByteArray text = raw.trimmed();
                if (text.isEmpty() || text.count('\0') == text.size()) {
                    row << QString();
                    break;
                }
                quint32 block = 0;
                // A field of four bytes holds the block number in binary, low byte first. Other
                // lengths hold it as decimal text, as BuildTable writes it in its ten characters.
                if (f.Length == 4) {
                    block = XBaseGet32(raw.constData());
                } else {
                    bool ok = false;
                    block = text.toUInt(&ok);
                    if (!ok)
                        XBaseFileFail(path, QStringLiteral("record %1 holds no memo block number in field \"%2\".")
                                                .arg(r + 1).arg(f.Name));
                }
                // Block 0 also means that there is no memo. It is caught here because
                // XBaseReadMemo treats it as an error.
                if (block == 0) {
                    row << QString();
                    break;
                }
                // Raised only once a record really points to a memo, so a table whose memo fields
                // are all empty can be read without its memo file.
                if (memoPath.isEmpty())
                    XBaseFileFail(path, QStringLiteral("the table has memos, but no memo file was found."));
                row << QString::fromLatin1(XBaseReadMemo(memo, memoPath, fox, block, f.Name));
                break;
            }
            case 'C':
                row << XBaseTrimRight(raw);
                break;
            default: {
                // Trimmed on the bytes: one string made a value.
                const char* from = raw.constData();
                const char* to = from + raw.size();
                while (from < to && (*from == ' ' || *from == '\0'))
                    ++from;
                while (to > from && (to[-1] == ' ' || to[-1] == '\0'))
                    --to;
                row << (from == to ? QString() : QString::fromLatin1(from, to - from));
            }
            }
        }
        rows << row;
    }
    // Set only after all the records have been read, so info keeps its old value if one fails;
    // deleted may be partly filled by then.
    if (infoOut)
        *infoOut = info;
    return rows;
}

QList<TXBaseRow> ReadRows(const QString& path, TXBaseTableInfo* info, QList<bool>* deleted)
{
    const QByteArray table = XBaseReadWhole(path);
    const TXBaseTableInfo header = ParseHeader(table, path);
    QString memoPath;
    QByteArray memo;
    bool memoFields = false;
    for (const TXBaseField& f : header.Fields)
        memoFields = memoFields || f.Type == 'M' || f.Type == 'G' || f.Type == 'B';
    // The memo file is looked for only when there can be memos in it.
    if (memoFields && header.RecordCount > 0) {
        const QFileInfo fi(path);
        const QString base = fi.completeBaseName();
        // The kind that fits the version byte is tried first, which matters when both files lie
        // beside the table.
        const QStringList order = XBaseIsFoxVersion(header.Version) ? QStringList{QStringLiteral(".FPT"), QStringLiteral(".DBT")}
                                                                   : QStringList{QStringLiteral(".DBT"), QStringLiteral(".FPT")};
        for (const QString& ext : order) {
            memoPath = XBaseFindFile(fi.absolutePath(), base + ext);
            if (!memoPath.isEmpty())
                break;
        }
        // A missing memo file is no error yet: memoPath stays empty and ParseRows decides whether
        // a record needs it.
        if (!memoPath.isEmpty())
            memo = XBaseReadWhole(memoPath);
    }
    return ParseRows(table, memo, path, memoPath, info, deleted);
}

void BuildTable(TXBaseFlavour flavour, const QList<TXBaseField>& fieldsIn, const QList<TXBaseRow>& rows,
                QByteArray& table, QByteArray& memoOut, const QString& path)
{
    // Works in memory alone. path serves for error texts and for the name in the memo header.
    QList<TXBaseField> fields;
    QHash<QString, QString> seen;
    bool hasMemo = false;
    int recordLength = 1;
    for (const TXBaseField& in : fieldsIn) {
        TXBaseField f = CheckedField(in);
        // seen maps the stored name to the name as given, so the error can quote both originals.
        if (seen.contains(f.Name))
            throw EDBError(QStringLiteral("Fields \"%1\" and \"%2\" both become \"%3\" when cut to the ten characters "
                                          "of an xBase field name.").arg(seen.value(f.Name), in.Name, f.Name));
        seen.insert(f.Name, in.Name);
        f.Offset = recordLength;
        recordLength += f.Length;
        hasMemo = hasMemo || f.Type == 'M';
        fields << f;
    }
    if (fields.isEmpty())
        throw EDBError(QStringLiteral("A table needs at least one field."));
    // The header has 16 bits for the record length.
    if (recordLength > 65535)
        throw EDBError(QStringLiteral("The fields need %1 bytes a record, more than a table can hold.").arg(recordLength));
    // Two fields give 32 + 64 + 1 = 97 bytes, the last one being the end mark.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    table = QByteArray(headerLength, '\0');
    char* h = table.data();
    quint8 version = 0x03;
    // The version byte tells the flavours apart only when there are memos; 0xF5 is one that
    // XBaseIsFoxVersion knows.
    if (hasMemo)
        version = flavour == TXBaseFlavour::FoxPro ? 0xF5 : flavour == TXBaseFlavour::dBaseIV ? 0x8B : 0x83;
    h[0] = char(version);
    const QDate today = QDate::currentDate();
    // The year is counted from 1900, so 2024 is stored as 124.
    h[1] = char(today.year() - 1900);
    h[2] = char(today.month());
    h[3] = char(today.day());
    XBasePut32(h + 4, quint32(rows.size()));
    XBasePut16(h + 8, quint32(headerLength));
    XBasePut16(h + 10, quint32(recordLength));
    h[29] = 0x03;   // code page 1252
    for (int i = 0; i < fields.size(); ++i) {
        char* d = h + 32 + 32 * i;
        const QByteArray name = fields[i].Name.toLatin1();
        // The header was filled with zeros, so the rest of a short name's place is zero, which is
        // where ParseHeader stops reading it.
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = fields[i].Type;
        if (flavour == TXBaseFlavour::FoxPro)
            XBasePut32(d + 12, quint32(fields[i].Offset));
        d[16] = char(fields[i].Length);
        d[17] = char(fields[i].Decimals);
    }
    h[headerLength - 1] = 0x0D;

    TXBaseMemoWriter memo(flavour, QFileInfo(path).completeBaseName());
    // The header is complete by now, and h must not be used any further, since growing the table
    // can move its bytes. The extra byte is for the end mark.
    table.reserve(headerLength + qsizetype(rows.size()) * recordLength + 1);
    QByteArray record(recordLength, ' ');
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const TXBaseRow& row = rows[r];
        if (row.size() != fields.size())
            throw EDBError(QStringLiteral("Row %1 has %2 values for %3 fields.").arg(r + 1).arg(row.size()).arg(fields.size()));
        // One buffer serves all the rows, so it has to be cleared of the previous values. The
        // blank in byte 0 also marks the record as not deleted.
        record.fill(' ');
        for (int i = 0; i < fields.size(); ++i) {
            const TXBaseField& f = fields[i];
            char* out = record.data() + f.Offset;
            const QString& value = row[i];
            const auto bad = [&](const QString& why) {
                throw EDBError(QStringLiteral("Row %1, field \"%2\": %3").arg(r + 1).arg(f.Name, why));
            };
            // An empty value leaves the field blank, or "?" for a logical, and ParseRows gives
            // both back as an empty string.
            if (value.isEmpty()) {
                if (f.Type == 'L')
                    out[0] = '?';
                continue;
            }
            // Checked before any conversion, because toLatin1 cannot represent such characters. It
            // also ensures one byte for each character, so lengths in characters and bytes agree.
            for (const QChar c : value)
                if (c.unicode() > 0xFF)
                    bad(QStringLiteral("the value holds characters outside Latin-1."));
            switch (f.Type) {
            case 'C': {
                const QByteArray bytes = value.toLatin1();
                if (bytes.size() > f.Length)
                    bad(QStringLiteral("the value is longer than %1 characters.").arg(f.Length));
                std::memcpy(out, bytes.constData(), size_t(bytes.size()));
                break;
            }
            case 'N':
            case 'F': {
                const QByteArray bytes = XBaseNumberText(value.trimmed(), f.Decimals, bad);
                // The length is checked after the decimals were filled in: with length 6 and 2
                // decimals "12.5" becomes "12.50" and fits, while "1234.5" becomes "1234.50" and
                // does not.
                if (bytes.size() > f.Length)
                    bad(QStringLiteral("\"%1\" does not fit %2 digits.").arg(value).arg(f.Length));
                // Numbers stand at the right end of the field, with blanks before them.
                std::memcpy(out + f.Length - bytes.size(), bytes.constData(), size_t(bytes.size()));
                break;
            }
            case 'D': {
                char digits[8];
                int n = 0;
                for (const QChar c : value) {
                    // Hyphens are skipped, so "2024-02-29" and "20240229" store the same eight
                    // digits.
                    if (c == QLatin1Char('-'))
                        continue;
                    // Testing n == 8 first keeps a ninth digit from being written past the array;
                    // -1 makes the check below fail.
                    if (n == 8 || c < QLatin1Char('0') || c > QLatin1Char('9')) {
                        n = -1;
                        break;
                    }
                    digits[n++] = char(c.unicode());
                }
                const auto number = [&](int from, int count) {
                    int v = 0;
                    for (int k = from; k < from + count; ++k)
                        v = v * 10 + (digits[k] - '0');
                    return v;
                };
                // n is tested first because digits is filled completely only when it is 8. QDate
                // then refuses days that do not exist, such as 20240230.
                if (n != 8 || !QDate(number(0, 4), number(4, 2), number(6, 2)).isValid())
                    bad(QStringLiteral("\"%1\" is not a date.").arg(value));
                std::memcpy(out, digits, 8);
                break;
            }
            case 'L': {
                const QChar c = value[0].toUpper();
                if (value.size() != 1 || !(c == QLatin1Char('T') || c == QLatin1Char('F') || c == QLatin1Char('Y')
                                           || c == QLatin1Char('N') || c == QLatin1Char('?')))
                    bad(QStringLiteral("\"%1\" is not a logical value.").arg(value));
                // Y and N are stored as given and come back from ParseRows as "T" and "F".
                out[0] = char(c.toLatin1());
                break;
            }
            case 'M': {
                // The memo is added while its record is built, so block numbers rise in row and
                // field order. The largest quint32 has ten digits, so the number fits the field.
                const QByteArray number = QByteArray::number(memo.Add(value.toLatin1(), path, f.Name));
                std::memcpy(out + 10 - number.size(), number.constData(), size_t(number.size()));
                break;
            }
            default:
                break;
            }
        }
        table += record;
    }
    table += '\x1A';
    // A table with a memo field gets a memo file even without rows, made up of the 512 header
    // bytes. Empty bytes tell CreateTable that no memo file is wanted.
    memoOut = hasMemo ? memo.Finish() : QByteArray();
}

void CreateTable(const QString& path, TXBaseFlavour flavour, const QList<TXBaseField>& fields,
                 const QList<TXBaseRow>& rows)
{
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath();
    if (!QFileInfo(folder).isDir())
        XBaseFileFail(folder, QStringLiteral("the folder does not exist."));
    const QString existing = XBaseFindFile(folder, fi.fileName());
    if (!existing.isEmpty())
        throw EDBError(QStringLiteral("File \"%1\" already exists.").arg(QDir::toNativeSeparators(existing)));
    QByteArray table;
    QByteArray memo;
    // Runs before anything is written, so a bad field or value raises its error while the folder
    // is still unchanged.
    BuildTable(flavour, fields, rows, table, memo, path);
    const QString memoPath = memo.isEmpty() ? QString()
                                            : XBaseFilePath(folder, fi.completeBaseName(), MemoExtension(flavour));
    // An existing memo file may belong to another table and is left alone.
    if (!memo.isEmpty() && QFileInfo::exists(memoPath))
        throw EDBError(QStringLiteral("File \"%1\" already exists.").arg(QDir::toNativeSeparators(memoPath)));
    // Write both under temporary names, then rename: a failure leaves nothing.
    const auto writeTemp = [&](const QString& target, const QByteArray& bytes) {
        // The temporary file lies in the target's folder, so the later rename stays within one
        // file system. Truncate clears a leftover of the same name.
        const QString temp = target + QStringLiteral(".tmp-tarvik");
        QFile f(temp);
        // The flush brings out a write error, such as a full disk, before the file is renamed.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
            f.remove();
            XBaseFileFail(target, QStringLiteral("cannot be written (%1).").arg(f.errorString()));
        }
        f.close();
        return temp;
    };
    const QString tableTemp = writeTemp(path, table);
    QString memoTemp;
    // writeTemp removes its own file when it fails, but not the table's, which is already written
    // at this point.
    try {
        if (!memo.isEmpty())
            memoTemp = writeTemp(memoPath, memo);
    } catch (...) {
        QFile::remove(tableTemp);
        throw;
    }
    // The memo file is renamed before the table, so the table does not appear under its name
    // without its memos. QFile::rename does not replace an existing file; it fails, and both
    // temporary files are removed.
    if (!memoTemp.isEmpty() && !QFile::rename(memoTemp, memoPath)) {
        QFile::remove(tableTemp);
        QFile::remove(memoTemp);
        XBaseFileFail(memoPath, QStringLiteral("cannot be written."));
    }
    if (!QFile::rename(tableTemp, path)) {
        QFile::remove(tableTemp);
        // The memo file already has its final name here, so it is removed under that name to undo
        // the first rename.
        if (!memoTemp.isEmpty())
            QFile::remove(memoPath);
        XBaseFileFail(path, QStringLiteral("cannot be written."));
    }
}

void SetProductionIndexFlag(const QString& path, bool on)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        XBaseFileFail(path, QStringLiteral("cannot be opened for writing (%1).").arg(f.errorString()));
    // Only a table file is changed: its header is checked first.
    const QByteArray start = f.read(32);
    // A file of fewer than 32 bytes gives 0, nothing more is read, and ParseHeader raises the
    // error.
    const int headerLength = start.size() == 32 ? int(XBaseGet16(start.constData() + 8)) : 0;
    ParseHeader(start + f.read(qMax(0, headerLength - 32)), path);
    // Reading the header has moved the position, so it is set back to byte 28, which ParseHeader
    // gives as TableFlags.
    f.seek(28);
    const char flag = on ? 0x01 : 0x00;
    if (f.write(&flag, 1) != 1)
        XBaseFileFail(path, QStringLiteral("cannot be written."));
}

}  // namespace XBaseFiles
