/*
 * Reads the tags and keys of .NDX, .NTX, .MDX and .CDX index files and writes new tags into the
 * last three. The path's suffix picks the format. For reading, the whole file is loaded, ParseTags
 * or ParseKeys checks the header, and a recursive walk for the format collects key and record
 * number pairs in tree order. For writing, CreateTag builds and sorts the keys of a table's
 * records, and a bulk loader appends finished pages to the file's bytes in memory; the root's
 * place goes into the header last. Errors are thrown as EDBError, so the file on disk is replaced
 * at the very end or not at all.
 */
#include "drivers/xbase/XBaseIndex.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using TXBIxKeys = QList<QPair<QByteArray, quint32>>;

// A key of a tag being written: its bytes (the tag's key length) in one
// buffer kept by the writer, and its record number.
struct TXBIxKeyRef {
    // Points into memory the caller owns (keyBytes or the directory entries in CreateTag), which
    // must stay in place until the tree is written. There is no terminator; the length travels
    // beside it as keyLength.
    const char* Key;
    // In the tag directory of a CDX file this is the offset of the tag's header instead of a
    // record number.
    quint32 Recno;
};
using TXBIxKeyRefs = std::vector<TXBIxKeyRef>;

// Throws and does not return, so callers may end a branch with it without giving a value and may
// rely on the checked condition afterwards.
[[noreturn]] void XBIxFail(const QString& path, const QString& what)
{
    throw EDBError(QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(path), what));
}

// The bytes go through quint8 because char may be signed: a byte 0xFF would otherwise widen to
// 0xFFFFFFFF and spoil the upper bits. The range is not checked here; the walks call XBIxNeed for
// a page before they read from it.
quint32 XBIxLE16(const QByteArray& d, qint64 at)
{
    return quint32(quint8(d[at])) | (quint32(quint8(d[at + 1])) << 8);
}

quint32 XBIxLE32(const QByteArray& d, qint64 at)
{
    return XBIxLE16(d, at) | (XBIxLE16(d, at + 2) << 16);
}

// Big-endian numbers occur in the index pages of CDX trees, where the record number and child
// offset follow the key. The other page fields use the little-endian readers.
quint32 XBIxBE32(const QByteArray& d, qint64 at)
{
    return (quint32(quint8(d[at])) << 24) | (quint32(quint8(d[at + 1])) << 16) | (quint32(quint8(d[at + 2])) << 8)
           | quint32(quint8(d[at + 3]));
}

void XBIxPut16(QByteArray& d, qint64 at, quint32 v)
{
    d[at] = char(v & 0xFF);
    d[at + 1] = char((v >> 8) & 0xFF);
}

void XBIxPut32(QByteArray& d, qint64 at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xFF);
}

void XBIxPut32BE(QByteArray& d, qint64 at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}

QString XBIxText(const QByteArray& d, qint64 at, int max)
{
    if (at < 0 || at >= d.size())
        return QString();
    // The text ends at the first zero byte, after max bytes or at the end of the data, whichever
    // comes first, so a field filled to its last byte needs no terminator.
    const qint64 end = std::min<qint64>(d.size(), at + max);
    qint64 n = at;
    while (n < end && d[n] != '\0')
        ++n;
    return QString::fromLatin1(d.constData() + at, n - at).trimmed();
}

QString XBIxKind(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

void XBIxNeed(const QByteArray& d, qint64 at, qint64 length, const QString& path, const QString& what)
{
    // The sum is made in 64 bits, so a block number near the 32-bit limit times 512 still compares
    // correctly with the file size.
    if (at < 0 || length < 0 || at + length > d.size())
        XBIxFail(path, QStringLiteral("%1 lies past the end of the file.").arg(what));
}

// Guards a tree walk against pages visited twice and endless depth.
struct TXBIxWalk {
    // Byte offsets of the pages seen, not block numbers. Use a fresh object for each tree: the CDX
    // directory and the tag read after it are walked with separate ones.
    QSet<qint64> Seen;
    void Visit(qint64 page, int depth, const QString& path)
    {
        // Both checks come before the page is read. A damaged pointer back to a parent therefore
        // ends in an error and not in endless recursion.
        if (depth > 64)
            XBIxFail(path, QStringLiteral("the index tree is deeper than any index can be."));
        if (Seen.contains(page))
            XBIxFail(path, QStringLiteral("the index tree reaches page %1 twice.").arg(page));
        Seen.insert(page);
    }
};

// --- CDX ------------------------------------------------------------------------------

constexpr int XBIxCdxPage = 512;

// Reads the keys of the compact tree whose header is at headerAt.
void XBIxCdxWalk(const QByteArray& d, qint64 page, int keyLength, const QString& path, TXBIxWalk& walk, int depth,
                 TXBIxKeys& out)
{
    walk.Visit(page, depth, path);
    XBIxNeed(d, page, XBIxCdxPage, path, QStringLiteral("index page %1").arg(page));
    const quint32 attributes = XBIxLE16(d, page);
    const quint32 count = XBIxLE16(d, page + 2);
    // Bit 2 marks a leaf. The root bit may be set beside it, as when a whole tree fits in one
    // leaf, so the bit is tested and the value is not compared.
    if (attributes & 2) {
        const quint32 recnoMask = XBIxLE32(d, page + 14);
        const int dupMask = quint8(d[page + 18]);
        const int trailMask = quint8(d[page + 19]);
        const int recnoBits = quint8(d[page + 20]);
        const int dupBits = quint8(d[page + 21]);
        const int bytes = quint8(d[page + 23]);
        // The record number and the duplicate count come first in an item,
        // the trailing count after them: all three lie inside its bytes.
        if (bytes < 1 || bytes > 8 || 24 + qint64(count) * bytes > XBIxCdxPage
            || recnoBits + dupBits >= 8 * bytes)
            XBIxFail(path, QStringLiteral("leaf page %1 has a broken layout.").arg(page));
        // Items grow upward from byte 24 while key bytes are stacked downward from the page's end,
        // so the first key's bytes lie last in the page.
        qint64 keyEnd = page + XBIxCdxPage;
        QByteArray previous;
        for (quint32 i = 0; i < count; ++i) {
            quint64 item = 0;
            for (int b = 0; b < bytes; ++b)
                item |= quint64(quint8(d[page + 24 + i * bytes + b])) << (8 * b);
            // The item is one little-endian number with the record number in its low bits, then
            // the duplicate count, then the trailing count. With 16 record bits and 4 bits for
            // each count, the item 0x230005 means record 5, 3 bytes shared with the previous key
            // and 2 trailing blanks.
            const quint32 recno = quint32(item) & recnoMask;
            const int dup = int((item >> recnoBits) & quint64(dupMask));
            const int trail = int((item >> (recnoBits + dupBits)) & quint64(trailMask));
            // With key length 5, a previous key "ABCD " and an item of dup 2 and trail 2, one byte
            // is stored; if it is "E", the key becomes "AB" + "E" + two blanks.
            const int stored = keyLength - dup - trail;
            if (stored < 0 || dup > previous.size())
                XBIxFail(path, QStringLiteral("leaf page %1 holds a key that does not fit.").arg(page));
            // The position must be lowered before the key is cut out, since keyEnd is then the
            // start of this key's bytes. The check after it keeps them from running into the item
            // array.
            keyEnd -= stored;
            if (keyEnd < page + 24 + qint64(count) * bytes)
                XBIxFail(path, QStringLiteral("leaf page %1 holds more key bytes than it has room for.").arg(page));
            QByteArray key = previous.left(dup) + d.mid(keyEnd, stored) + QByteArray(trail, ' ');
            previous = key;
            out.append({key, recno});
        }
        return;
    }
    // An index page entry is the key, a 4-byte record number and a 4-byte child offset. The key
    // repeats the last one below the child, so the walk follows the child and adds nothing to out
    // here.
    const qint64 entry = keyLength + 8;
    if (12 + qint64(count) * entry > XBIxCdxPage)
        XBIxFail(path, QStringLiteral("index page %1 counts more keys than it holds.").arg(page));
    for (quint32 i = 0; i < count; ++i) {
        const qint64 at = page + 12 + i * entry;
        const quint32 child = XBIxBE32(d, at + keyLength + 4);
        XBIxCdxWalk(d, child, keyLength, path, walk, depth + 1, out);
    }
}

struct TXBIxCdxHeader {
    // Byte offset of the root page in the file, not a page number.
    quint32 Root = 0;
    int KeyLength = 0;
    int Options = 0;
    bool Descending = false;
    QString Expression;
    QString ForExpression;
};

TXBIxCdxHeader XBIxCdxReadHeader(const QByteArray& d, qint64 at, const QString& path)
{
    XBIxNeed(d, at, 1024, path, QStringLiteral("the tag header at %1").arg(at));
    TXBIxCdxHeader h;
    h.Root = XBIxLE32(d, at);
    h.KeyLength = int(XBIxLE16(d, at + 12));
    h.Options = quint8(d[at + 14]);
    h.Descending = XBIxLE16(d, at + 502) != 0;
    if (h.KeyLength < 1 || h.KeyLength > 240)
        XBIxFail(path, QStringLiteral("the tag header at %1 gives the key length %2.").arg(at).arg(h.KeyLength));
    // The second half of the header holds the key expression and the filter, one after the other,
    // each ended by a zero. The stored length is used when no zero is found, and the filter then
    // stays empty.
    const quint32 keyExprLength = XBIxLE16(d, at + 510);
    const QByteArray pool = d.mid(at + 512, 512);
    const qsizetype zero = pool.indexOf('\0');
    h.Expression = QString::fromLatin1(pool.left(zero < 0 ? qsizetype(std::min<quint32>(keyExprLength, 512)) : zero)).trimmed();
    if (zero >= 0)
        h.ForExpression = XBIxText(pool, zero + 1, 512);
    return h;
}

// The tags of a CDX file: their names and header offsets.
TXBIxKeys XBIxCdxDirectory(const QByteArray& d, const QString& path)
{
    // The header at offset 0 describes a tree whose keys are tag names and whose record numbers
    // are the offsets of the tags' own headers, so the ordinary leaf reader serves for the
    // directory too.
    const TXBIxCdxHeader top = XBIxCdxReadHeader(d, 0, path);
    TXBIxWalk walk;
    TXBIxKeys tags;
    XBIxCdxWalk(d, top.Root, top.KeyLength, path, walk, 0, tags);
    return tags;
}

// Writes compact leaves and index pages for sorted keys at the end of data;
// the offset of the root page.
quint32 XBIxCdxWriteTree(QByteArray& data, const TXBIxKeyRefs& keys, int keyLength)
{
    // The counts must be able to reach keyLength itself, as a wholly blank key has that many
    // trailing blanks. Key length 10 gives 4 bits, since 8 is not above 10 and 16 is.
    int countBits = 1;
    while ((1 << countBits) <= keyLength)
        ++countBits;
    quint32 maxRecno = 1;
    for (const auto& k : keys)
        maxRecno = std::max(maxRecno, k.Recno);
    int recnoBits = 1;
    while (recnoBits < 32 && (quint64(1) << recnoBits) <= maxRecno)
        ++recnoBits;
    // Items take whole bytes, and the spare bits go to the record number. With key length 10 and a
    // highest record of 1000, 10 + 2 * 4 bits round up to 3 bytes, and the record number then gets
    // 24 - 8 = 16 bits.
    const int bytes = (recnoBits + 2 * countBits + 7) / 8;
    recnoBits = bytes * 8 - 2 * countBits;
    // Spare bits can widen the record number past 32 bits, where a 32-bit shift would be
    // undefined; the mask field has 32 bits, so it is simply full then.
    const quint32 recnoMask = recnoBits >= 32 ? 0xFFFFFFFFu : ((1u << recnoBits) - 1);

    struct TNode {
        // Where the page will lie in the file; LastKey and LastRecno are what the parent's entry
        // for it repeats.
        qint64 At;
        QByteArray LastKey;
        quint32 LastRecno;
    };
    QList<TNode> level;
    QList<QByteArray> pages;
    // Leaves.
    const qsizetype total = qsizetype(keys.size());
    qsizetype i = 0;
    // The body runs once even without keys, so an empty tree still gets a leaf with count 0 for
    // the header to point to.
    do {
        QByteArray page(XBIxCdxPage, '\0');
        int count = 0;
        qint64 keyEnd = XBIxCdxPage;
        // Reset for each page: the first key of a leaf shares nothing with an earlier one, so the
        // reader can decode a leaf without its neighbour.
        const char* previous = nullptr;
        while (i < total) {
            const char* key = keys[size_t(i)].Key;
            int trail = 0;
            // Trailing blanks are counted first and the shared prefix is kept out of them, so the
            // two counts together cannot exceed the key length and stored cannot turn negative.
            while (trail < keyLength && key[keyLength - 1 - trail] == ' ')
                ++trail;
            int dup = 0;
            while (previous && dup < keyLength - trail && previous[dup] == key[dup])
                ++dup;
            const int stored = keyLength - dup - trail;
            // The key opens the next leaf when its item and bytes would meet. One key fits in an
            // empty page even at length 240, which needs at most 24 + 6 + 240 = 270 of 512 bytes,
            // so each page moves i forward.
            if (24 + (count + 1) * bytes > keyEnd - stored)
                break;
            keyEnd -= stored;
            std::memcpy(page.data() + keyEnd, key + dup, size_t(stored));
            const quint64 item = quint64(keys[size_t(i)].Recno) | (quint64(dup) << recnoBits)
                                 | (quint64(trail) << (recnoBits + countBits));
            for (int b = 0; b < bytes; ++b)
                page[24 + count * bytes + b] = char((item >> (8 * b)) & 0xFF);
            previous = key;
            ++count;
            ++i;
        }
        XBIxPut16(page, 0, 2);
        XBIxPut16(page, 2, quint32(count));
        // The free bytes between the last item and the lowest key byte.
        XBIxPut16(page, 12, quint32(keyEnd - 24 - count * bytes));
        XBIxPut32(page, 14, recnoMask);
        page[18] = char((1 << countBits) - 1);
        page[19] = char((1 << countBits) - 1);
        page[20] = char(recnoBits);
        page[21] = char(countBits);
        page[22] = char(countBits);
        page[23] = char(bytes);
        // The pages are gathered in a list and data does not grow until the end, so the offset
        // counts the pages already waiting. Appending to data inside these loops would shift the
        // offsets.
        const qint64 at = data.size() + qint64(pages.size()) * XBIxCdxPage;
        level.append({at, count ? QByteArray(keys[size_t(i - 1)].Key, keyLength) : QByteArray(keyLength, ' '),
                      count ? keys[size_t(i - 1)].Recno : 0});
        pages << page;
    } while (i < total);
    // Sets the left and right neighbours of the pages of one level, with 0xFFFFFFFF at both ends.
    // It pairs level[n] with pages[first + n], so level must already be the one whose pages start
    // at first.
    const auto link = [&](qsizetype first, qsizetype count) {
        for (qsizetype n = 0; n < count; ++n) {
            QByteArray& page = pages[first + n];
            XBIxPut32(page, 4, n > 0 ? quint32(level[n - 1].At) : 0xFFFFFFFFu);
            XBIxPut32(page, 8, n + 1 < count ? quint32(level[n + 1].At) : 0xFFFFFFFFu);
        }
    };
    link(0, level.size());
    // Key length 10 gives 500 / 18 = 27 entries. At the limit of 240 there are still 2, which is
    // what lets each round of the loop make the level smaller.
    const int perIndexPage = (XBIxCdxPage - 12) / (keyLength + 8);
    while (level.size() > 1) {
        QList<TNode> upper;
        const qsizetype first = pages.size();
        for (qsizetype n = 0; n < level.size(); n += perIndexPage) {
            QByteArray page(XBIxCdxPage, '\0');
            const qsizetype count = std::min<qsizetype>(perIndexPage, level.size() - n);
            XBIxPut16(page, 0, 0);
            XBIxPut16(page, 2, quint32(count));
            for (qsizetype k = 0; k < count; ++k) {
                const TNode& child = level[n + k];
                const qint64 at = 12 + k * (keyLength + 8);
                std::memcpy(page.data() + at, child.LastKey.constData(), size_t(keyLength));
                XBIxPut32BE(page, at + keyLength, child.LastRecno);
                XBIxPut32BE(page, at + keyLength + 4, quint32(child.At));
            }
            const qint64 at = data.size() + qint64(pages.size()) * XBIxCdxPage;
            upper.append({at, level[n + count - 1].LastKey, level[n + count - 1].LastRecno});
            pages << page;
        }
        level = upper;
        link(first, level.size());
    }
    // The topmost page is the last one made, whether that is an index page or a single leaf. The
    // root bit is added to its type, so a lone leaf ends up with 3.
    QByteArray& root = pages.last();
    XBIxPut16(root, 0, XBIxLE16(root, 0) | 1);
    // The pages must go out in the order they were made, because the offsets handed out above
    // count on it.
    for (const QByteArray& page : std::as_const(pages))
        data += page;
    return quint32(level.first().At);
}

QByteArray XBIxCdxHeader(quint32 root, int keyLength, int options, bool descending, const QString& expression,
                         const QString& forExpression)
{
    QByteArray h(1024, '\0');
    XBIxPut32(h, 0, root);
    XBIxPut32(h, 4, 0xFFFFFFFFu);   // no free list
    XBIxPut16(h, 12, quint32(keyLength));
    h[14] = char(options);
    h[15] = 1;
    const QByteArray key = expression.toLatin1();
    const QByteArray filter = forExpression.toLatin1();
    XBIxPut16(h, 502, descending ? 1 : 0);
    // The lengths stored here count the closing zeros. The zeros themselves are already in the
    // buffer, which starts out filled with them.
    XBIxPut16(h, 504, quint32(key.size() + 1 + filter.size() + 1));
    XBIxPut16(h, 506, quint32(filter.size() + 1));
    XBIxPut16(h, 510, quint32(key.size() + 1));
    std::memcpy(h.data() + 512, key.constData(), size_t(key.size()));
    std::memcpy(h.data() + 512 + key.size() + 1, filter.constData(), size_t(filter.size()));
    return h;
}

// --- MDX ------------------------------------------------------------------------------

constexpr int XBIxMdxPage = 1024;

void XBIxMdxWalk(const QByteArray& d, quint32 block, int keyLength, int recordLength, const QString& path,
                 TXBIxWalk& walk, int depth, TXBIxKeys& out)
{
    // Pointers in this format count blocks of 512 bytes, while a tree page spans two of them.
    const qint64 at = qint64(block) * 512;
    walk.Visit(at, depth, path);
    XBIxNeed(d, at, XBIxMdxPage, path, QStringLiteral("index block %1").arg(block));
    const quint32 count = XBIxLE32(d, at);
    if (8 + qint64(count) * recordLength + 4 > XBIxMdxPage)
        XBIxFail(path, QStringLiteral("index block %1 counts more keys than it holds.").arg(block));
    // The pointer after the last entry tells the two page kinds apart: it is zero in a leaf and
    // names the rightmost child in a branch.
    const quint32 right = XBIxLE32(d, at + 8 + qint64(count) * recordLength);
    for (quint32 i = 0; i < count; ++i) {
        const qint64 e = at + 8 + qint64(i) * recordLength;
        // The same field is a child block in a branch and a record number in a leaf.
        const quint32 pointer = XBIxLE32(d, e);
        if (right)
            XBIxMdxWalk(d, pointer, keyLength, recordLength, path, walk, depth + 1, out);
        else
            out.append({d.mid(e + 4, keyLength), pointer});
    }
    // The rightmost child comes last to keep the keys in order. A branch with a count of 0 is
    // valid and has this child alone.
    if (right)
        XBIxMdxWalk(d, right, keyLength, recordLength, path, walk, depth + 1, out);
}

struct TXBIxMdxTag {
    // What callers of ParseTags get; the fields after it are needed to walk the tag's tree.
    TXBaseIndexTag Tag;
    quint32 Root = 0;
    int KeyLength = 0;
    int RecordLength = 0;
};

QList<TXBIxMdxTag> XBIxMdxTags(const QByteArray& d, const QString& path)
{
    XBIxNeed(d, 0, 544, path, QStringLiteral("the file header"));
    const int entryLength = quint8(d[26]);
    const quint32 used = XBIxLE16(d, 28);
    // An entry is read as at least 32 bytes. The length counts only when there are entries, so a
    // header without tags may hold anything there.
    if (used > 48 || (used > 0 && entryLength < 32))
        XBIxFail(path, QStringLiteral("the header counts %1 tags of %2 bytes.").arg(used).arg(entryLength));
    QList<TXBIxMdxTag> tags;
    for (quint32 i = 1; i <= used; ++i) {
        const qint64 entry = 544 + qint64(i - 1) * entryLength;
        XBIxNeed(d, entry, 32, path, QStringLiteral("tag %1").arg(i));
        TXBIxMdxTag t;
        t.Tag.Name = XBIxText(d, entry + 4, 11);
        // The entry gives the block of the tag's header page, which in turn gives the root's
        // block.
        const qint64 header = qint64(XBIxLE32(d, entry)) * 512;
        XBIxNeed(d, header, 24 + 220, path, QStringLiteral("the header of tag \"%1\"").arg(t.Tag.Name));
        t.Root = XBIxLE32(d, header);
        const int format = quint8(d[header + 8]);
        t.KeyLength = int(XBIxLE16(d, header + 12));
        t.RecordLength = int(XBIxLE16(d, header + 18));
        // An entry needs 4 bytes for the pointer besides the key, and 1012 is what a page leaves
        // after its count and last pointer. These bounds let the walk cut keys without checking
        // each one.
        if (t.KeyLength < 1 || t.KeyLength > 100 || t.RecordLength < t.KeyLength + 4 || t.RecordLength > 1012)
            XBIxFail(path, QStringLiteral("tag \"%1\" has the key length %2 in entries of %3 bytes.")
                               .arg(t.Tag.Name).arg(t.KeyLength).arg(t.RecordLength));
        t.Tag.Descending = format & 0x08;
        // The flag is taken from either of two places; CreateTag sets both.
        t.Tag.Unique = (format & 0x40) || quint8(d[header + 23]) != 0;
        t.Tag.Expression = XBIxText(d, header + 24, 220);
        tags << t;
    }
    return tags;
}

// Bulk-loads sorted keys into 1024-byte pages appended to data; the root's block.
quint32 XBIxMdxWriteTree(QByteArray& data, const TXBIxKeyRefs& keys, int keyLength, int recordLength)
{
    // The 12 bytes kept back are 8 before the entries and 4 for the pointer after them. Entries of
    // 16 bytes give 1012 / 16 = 63 keys.
    const int perPage = (XBIxMdxPage - 12) / recordLength;
    struct TNode {
        quint32 Block;
        QByteArray LastKey;
    };
    QList<TNode> level;
    const qsizetype total = qsizetype(keys.size());
    qsizetype i = 0;
    // A table without records still gets one page with count 0, so the tag has a root.
    do {
        QByteArray page(XBIxMdxPage, '\0');
        const qsizetype count = std::min<qsizetype>(perPage, total - i);
        XBIxPut32(page, 0, quint32(count));
        for (qsizetype k = 0; k < count; ++k) {
            const qint64 e = 8 + k * recordLength;
            XBIxPut32(page, e, keys[size_t(i + k)].Recno);
            std::memcpy(page.data() + e + 4, keys[size_t(i + k)].Key, size_t(keyLength));
        }
        i += count;
        // The block number is taken before the page is appended, so data must be a multiple of 512
        // bytes long on entry; CreateTag pads it.
        level.append({quint32(data.size() / 512), count ? QByteArray(keys[size_t(i - 1)].Key, keyLength) : QByteArray()});
        data += page;
    } while (i < total);
    while (level.size() > 1) {
        QList<TNode> upper;
        // A branch page holds count keys and count + 1 pointers.
        for (qsizetype n = 0; n < level.size(); n += perPage + 1) {
            QByteArray page(XBIxMdxPage, '\0');
            // A page with room for 63 keys takes 64 children. When one child is left over, the
            // page has no keys and just the last pointer, which XBIxMdxWalk follows.
            const qsizetype children = std::min<qsizetype>(perPage + 1, level.size() - n);
            XBIxPut32(page, 0, quint32(children - 1));
            for (qsizetype k = 0; k < children - 1; ++k) {
                const qint64 e = 8 + k * recordLength;
                XBIxPut32(page, e, level[n + k].Block);
                std::memcpy(page.data() + e + 4, level[n + k].LastKey.constData(), size_t(keyLength));
            }
            // The last child has no key in this page; its last key goes up to the parent level as
            // this page's LastKey.
            XBIxPut32(page, 8 + (children - 1) * recordLength, level[n + children - 1].Block);
            upper.append({quint32(data.size() / 512), level[n + children - 1].LastKey});
            data += page;
        }
        if (upper.size() == level.size())
            break;
        level = upper;
    }
    return level.first().Block;
}

// --- NTX ------------------------------------------------------------------------------

constexpr int XBIxNtxPage = 1024;

void XBIxNtxWalk(const QByteArray& d, quint32 offset, int keyLength, int maxItem, const QString& path,
                 TXBIxWalk& walk, int depth, TXBIxKeys& out)
{
    walk.Visit(offset, depth, path);
    XBIxNeed(d, offset, XBIxNtxPage, path, QStringLiteral("index page at %1").arg(offset));
    const quint32 count = XBIxLE16(d, offset);
    if (count > quint32(maxItem))
        XBIxFail(path, QStringLiteral("the index page at %1 counts %2 keys, more than %3.").arg(offset).arg(count).arg(maxItem));
    // There is one slot more than there are keys: the last one holds the child to the right of
    // them. The child is walked before the slot's own key is added, which gives the keys in order.
    for (quint32 i = 0; i <= count; ++i) {
        // Slots hold offsets within the page, so the items may lie in any order there. The slot
        // table itself fits because ParseKeys has checked maxItem against the page size.
        const quint32 itemAt = XBIxLE16(d, offset + 2 + 2 * i);
        if (itemAt + 8 + keyLength > XBIxNtxPage)
            XBIxFail(path, QStringLiteral("the index page at %1 points outside itself.").arg(offset));
        const qint64 e = offset + itemAt;
        // Zero means no child. It cannot be confused with a page, since offset 0 is the file's
        // header.
        const quint32 child = XBIxLE32(d, e);
        if (child)
            XBIxNtxWalk(d, child, keyLength, maxItem, path, walk, depth + 1, out);
        if (i < count)
            out.append({d.mid(e + 8, keyLength), XBIxLE32(d, e + 4)});
    }
}

// Bulk-loads sorted keys into a classic B-tree (keys in the inner pages too)
// appended to data; the root's offset.
// The key of a page's last slot, which holds only a pointer, is the filler:
// blanks, or zeros for a numeric key (readers decode it as a number).
quint32 XBIxNtxWriteTree(QByteArray& data, const TXBIxKeyRefs& keys, int keyLength, int maxItem, char filler)
{
    const int itemSize = keyLength + 8;
    const int itemsAt = 2 + 2 * (maxItem + 1);
    // The most keys a tree of this height can hold: each inner page adds maxItem keys of its own
    // to maxItem + 1 subtrees. With maxItem 50 that is 50, then 50 * 51 + 50 = 2600, then 132650.
    const auto capacity = [&](int height) {
        qint64 c = 0;
        for (int h = 0; h < height; ++h)
            c = c * (maxItem + 1) + maxItem;
        return c;
    };
    std::function<quint32(qsizetype, qsizetype)> build = [&](qsizetype first, qsizetype count) -> quint32 {
        // Takes the lowest height that can hold the keys. No keys give height 1, and so one leaf
        // with count 0.
        int height = 1;
        while (capacity(height) < count)
            ++height;
        QByteArray page(XBIxNtxPage, '\0');
        // The table is filled for the unused slots too, up to maxItem, so a program that inserts
        // keys later finds a place for each item.
        for (int k = 0; k <= maxItem; ++k)
            XBIxPut16(page, 2 + 2 * k, quint32(itemsAt + k * itemSize));
        const auto put = [&](int slot, quint32 child, qsizetype key) {
            const int e = itemsAt + slot * itemSize;
            XBIxPut32(page, e, child);
            if (key >= 0) {
                XBIxPut32(page, e + 4, keys[size_t(key)].Recno);
                std::memcpy(page.data() + e + 8, keys[size_t(key)].Key, size_t(keyLength));
            } else {
                std::memset(page.data() + e + 8, filler, size_t(keyLength));
            }
        };
        if (height == 1) {
            XBIxPut16(page, 0, quint32(count));
            for (qsizetype k = 0; k < count; ++k)
                put(int(k), 0, first + k);
            put(int(count), 0, -1);
        } else {
            const qint64 below = capacity(height - 1);
            // The quotient rounds up (count + 1) / (below + 1), because each child but the last
            // also uses up one key as separator. With maxItem 50 and 100 keys, below is 50 and 151
            // / 51 gives 2 children.
            const qsizetype children = qsizetype((count + 1 + below) / (below + 1));
            const qsizetype rest = count - (children - 1);
            qsizetype at = first;
            XBIxPut16(page, 0, quint32(children - 1));
            for (qsizetype c = 0; c < children; ++c) {
                // The keys left after the separators are shared out evenly, and the first children
                // take the remainder. For 100 keys in 2 children, 99 are left and the shares are
                // 50 and 49.
                const qsizetype share = rest / children + (c < rest % children ? 1 : 0);
                const quint32 child = build(at, share);
                at += share;
                // After the child's share, at stands on the separator key, which is stored in this
                // page and then skipped. In the example key 50 is kept here and the second child
                // gets keys 51 to 99.
                put(int(c), child, c + 1 < children ? at : -1);
                if (c + 1 < children)
                    ++at;
            }
        }
        // Children append themselves during the recursion, so a page's offset is known only now.
        // The root is therefore the last page written.
        const quint32 offset = quint32(data.size());
        data += page;
        return offset;
    };
    return build(0, qsizetype(keys.size()));
}

int XBIxNtxMaxItem(int keyLength)
{
    // Each item costs its key, 8 bytes of pointers and 2 bytes in the slot table, and one slot
    // goes to the last child. Key length 10 gives 1022 / 20 - 1 = 50, which fills 2 + 102 + 918 =
    // 1022 bytes.
    int m = (XBIxNtxPage - 2) / (keyLength + 10) - 1;
    // An even number makes the half page count, which CreateTag stores as maxItem / 2, exact. Key
    // length 20 gives 33 and so 32.
    if (m > 2 && (m & 1))
        --m;
    return m;
}

// --- NDX ------------------------------------------------------------------------------

void XBIxNdxWalk(const QByteArray& d, quint32 block, int keyLength, int entryLength, const QString& path,
                 TXBIxWalk& walk, int depth, TXBIxKeys& out)
{
    const qint64 at = qint64(block) * 512;
    walk.Visit(at, depth, path);
    XBIxNeed(d, at, 512, path, QStringLiteral("index block %1").arg(block));
    const quint32 count = XBIxLE32(d, at);
    if (4 + qint64(count + 1) * entryLength > 512 + entryLength)
        XBIxFail(path, QStringLiteral("index block %1 counts more keys than it holds.").arg(block));
    // The first entry's child pointer decides for the whole block: it is zero in a leaf, whose
    // entries name records instead.
    const bool inner = count > 0 && XBIxLE32(d, at + 4) != 0;
    // A branch has one child more than it has keys. That extra entry is read only if it lies
    // inside the block.
    const quint32 items = inner && 4 + qint64(count + 1) * entryLength <= 512 ? count + 1 : count;
    for (quint32 i = 0; i < items; ++i) {
        const qint64 e = at + 4 + qint64(i) * entryLength;
        const quint32 child = XBIxLE32(d, e);
        if (inner)
            XBIxNdxWalk(d, child, keyLength, entryLength, path, walk, depth + 1, out);
        else
            out.append({d.mid(e + 8, keyLength), XBIxLE32(d, e + 4)});
    }
}

QByteArray XBIxReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        XBIxFail(path, QStringLiteral("cannot be opened (%1).").arg(f.errorString()));
    return f.readAll();
}

}  // namespace

namespace XBaseIndexes {

// The path serves for the suffix, for messages and as the tag name where the file gives none;
// nothing is read from it here, so the bytes may come from elsewhere.
QList<TXBaseIndexTag> ParseTags(const QByteArray& d, const QString& path)
{
    const QString kind = XBIxKind(path);
    QList<TXBaseIndexTag> tags;
    if (kind == QLatin1String("ndx")) {
        XBIxNeed(d, 0, 512, path, QStringLiteral("the file header"));
        const int keyLength = int(XBIxLE16(d, 12));
        if (keyLength < 1 || keyLength > 100)
            XBIxFail(path, QStringLiteral("the header gives the key length %1.").arg(keyLength));
        TXBaseIndexTag t;
        // A file of this kind holds one index without a name of its own, so the file's name stands
        // in.
        t.Name = QFileInfo(path).completeBaseName();
        t.Expression = XBIxText(d, 24, 488);
        t.Unique = d[23] != 0;
        tags << t;
    } else if (kind == QLatin1String("ntx")) {
        XBIxNeed(d, 0, XBIxNtxPage, path, QStringLiteral("the file header"));
        const quint32 signature = XBIxLE16(d, 0);
        if ((signature & 0xFF) != 3 && (signature & 0xFF) != 6)
            XBIxFail(path, QStringLiteral("is not a Clipper index (signature %1).").arg(signature));
        const int keyLength = int(XBIxLE16(d, 14));
        if (keyLength < 1 || keyLength > 256)
            XBIxFail(path, QStringLiteral("the header gives the key length %1.").arg(keyLength));
        TXBaseIndexTag t;
        t.Name = XBIxText(d, 538, 12);
        if (t.Name.isEmpty())
            t.Name = QFileInfo(path).completeBaseName();
        t.Expression = XBIxText(d, 22, 256);
        t.Unique = d[278] != 0;
        t.Descending = d[280] != 0;
        t.ForExpression = XBIxText(d, 282, 256);
        tags << t;
    } else if (kind == QLatin1String("mdx")) {
        for (const TXBIxMdxTag& t : XBIxMdxTags(d, path))
            tags << t.Tag;
    } else if (kind == QLatin1String("cdx")) {
        // Each directory entry leads to a second header, read from the offset that stands in the
        // place of a record number.
        for (const auto& entry : XBIxCdxDirectory(d, path)) {
            const TXBIxCdxHeader h = XBIxCdxReadHeader(d, entry.second, path);
            TXBaseIndexTag t;
            t.Name = QString::fromLatin1(entry.first).trimmed();
            t.Expression = h.Expression;
            t.ForExpression = h.ForExpression;
            t.Unique = h.Options & 0x01;
            t.Descending = h.Descending;
            tags << t;
        }
    } else {
        XBIxFail(path, QStringLiteral("is not an index file of a known kind (.NDX, .NTX, .MDX, .CDX)."));
    }
    return tags;
}

QList<TXBaseIndexTag> ReadTags(const QString& path)
{
    return ParseTags(XBIxReadFile(path), path);
}

// Gives the keys in the order the tree stores them, as raw bytes of the full key length. The tag
// name matters for .MDX and .CDX and is ignored for the two kinds that hold a single index.
QList<QPair<QByteArray, quint32>> ParseKeys(const QByteArray& d, const QString& path, const QString& tagName)
{
    const QString kind = XBIxKind(path);
    TXBIxKeys out;
    TXBIxWalk walk;
    if (kind == QLatin1String("ndx")) {
        XBIxNeed(d, 0, 512, path, QStringLiteral("the file header"));
        const int keyLength = int(XBIxLE16(d, 12));
        const int entryLength = int(XBIxLE16(d, 18));
        if (keyLength < 1 || keyLength > 100 || entryLength < keyLength + 8 || entryLength > 508)
            XBIxFail(path, QStringLiteral("the header gives the key length %1 in entries of %2 bytes.")
                               .arg(keyLength).arg(entryLength));
        XBIxNdxWalk(d, XBIxLE32(d, 0), keyLength, entryLength, path, walk, 0, out);
    } else if (kind == QLatin1String("ntx")) {
        XBIxNeed(d, 0, XBIxNtxPage, path, QStringLiteral("the file header"));
        const int keyLength = int(XBIxLE16(d, 14));
        const int maxItem = int(XBIxLE16(d, 18));
        // The last condition makes sure that the maxItem + 1 slots of the table fit in a page,
        // which XBIxNtxWalk relies on when it reads them.
        if (keyLength < 1 || keyLength > 256 || maxItem < 1 || 2 + 2 * (maxItem + 1) > XBIxNtxPage)
            XBIxFail(path, QStringLiteral("the header gives the key length %1 with %2 keys a page.").arg(keyLength).arg(maxItem));
        XBIxNtxWalk(d, XBIxLE32(d, 4), keyLength, maxItem, path, walk, 0, out);
    } else if (kind == QLatin1String("mdx")) {
        for (const TXBIxMdxTag& t : XBIxMdxTags(d, path))
            if (t.Tag.Name.compare(tagName, Qt::CaseInsensitive) == 0) {
                XBIxMdxWalk(d, t.Root, t.KeyLength, t.RecordLength, path, walk, 0, out);
                return out;
            }
        XBIxFail(path, QStringLiteral("holds no tag \"%1\".").arg(tagName));
    } else if (kind == QLatin1String("cdx")) {
        for (const auto& entry : XBIxCdxDirectory(d, path))
            if (QString::fromLatin1(entry.first).trimmed().compare(tagName, Qt::CaseInsensitive) == 0) {
                const TXBIxCdxHeader h = XBIxCdxReadHeader(d, entry.second, path);
                XBIxCdxWalk(d, h.Root, h.KeyLength, path, walk, 0, out);
                return out;
            }
        XBIxFail(path, QStringLiteral("holds no tag \"%1\".").arg(tagName));
    } else {
        XBIxFail(path, QStringLiteral("is not an index file of a known kind (.NDX, .NTX, .MDX, .CDX)."));
    }
    return out;
}

QList<QPair<QByteArray, quint32>> ReadKeys(const QString& path, const QString& tagName)
{
    return ParseKeys(XBIxReadFile(path), path, tagName);
}

// The field's index if the key is to be a number, or -1. CreateTag and KeyExpression both ask
// here, so that the stored expression and the stored key bytes agree; a change of the rule reaches
// both.
int NumericKeyField(const TXBaseTableInfo& info, const QStringList& fields, const QString& indexKind)
{
    const QString kind = indexKind.toLower();
    // A number joined with other fields, or alone in an .MDX file, is keyed as text through STR().
    if (fields.size() != 1 || (kind != QLatin1String("cdx") && kind != QLatin1String("ntx")))
        return -1;
    const int i = info.FieldIndex(fields.first());
    return i >= 0 && (info.Fields[i].Type == 'N' || info.Fields[i].Type == 'F') ? i : -1;
}

QByteArray NumericKey(const TXBaseField& field, const QByteArray& text, const QString& indexKind)
{
    // A blank or unreadable field converts to 0, so it sorts among the zeros.
    const double value = text.trimmed().toDouble();
    if (indexKind.toLower() == QLatin1String("cdx")) {
        // FoxPro: the double big-endian, the sign bit set for a positive
        // number and every bit turned for a negative one.
        double v = value == 0.0 ? 0.0 : value;
        // Copying the bits turns number order into byte order: 1.0 is 3FF0... and becomes BFF0...,
        // 0 becomes 8000... and -1.0 is BFF0... and becomes 400F..., so memcmp puts -1 before 0
        // before 1. The line above has already changed a negative zero to a plain one, which would
        // otherwise get a key of its own.
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        if (bits >> 63)
            bits = ~bits;
        else
            bits |= quint64(1) << 63;
        QByteArray key(8, '\0');
        for (int b = 0; b < 8; ++b)
            key[b] = char((bits >> (8 * (7 - b))) & 0xFF);
        return key;
    }
    // Clipper: the number's digits with leading zeros in the field's width;
    // a negative number's digits are turned below "0" ("0" becomes ",", "9"
    // becomes "#"), so that a larger amount comes first.
    QByteArray digits = QByteArray::number(value < 0 ? -value : value, 'f', field.Decimals);
    // With width 6 and 2 decimals, 12.5 becomes "012.50". The result has exactly the field's
    // width, which is the number of bytes CreateTag copies from it.
    if (digits.size() < field.Length)
        digits = QByteArray(field.Length - digits.size(), '0') + digits;
    digits = digits.right(field.Length);
    // In width 3, -1 becomes ",,+" and -2 becomes ",,*". As "*" lies below "+" and both lie below
    // "0", -2 sorts before -1 and both before "000".
    if (value < 0)
        for (char& c : digits)
            if (c >= '0' && c <= '9')
                c = char(0x2C - (c - '0'));
    return digits;
}

QString KeyExpression(const TXBaseTableInfo& info, const QStringList& fields, const QString& indexKind)
{
    // A lone number is keyed as a number where the file kind has such keys.
    if (const int numeric = NumericKeyField(info, fields, indexKind); numeric >= 0)
        return info.Fields[numeric].Name;
    QStringList parts;
    for (const QString& name : fields) {
        const int i = info.FieldIndex(name);
        // CreateTag calls this function before it looks fields up itself, and so relies on this
        // check for unknown names.
        if (i < 0)
            throw EDBError(QStringLiteral("The table has no field \"%1\" for the index key.").arg(name));
        const TXBaseField& f = info.Fields[i];
        switch (f.Type) {
        case 'C':
            parts << f.Name;
            break;
        case 'N':
        case 'F':
            // A text field NAME, a number QTY of width 5 and a date BORN give
            // NAME+STR(QTY,5)+DTOS(BORN). The width in STR() keeps that part of the key at the
            // field's length, which is what CreateTag adds up.
            parts << (f.Decimals ? QStringLiteral("STR(%1,%2,%3)").arg(f.Name).arg(f.Length).arg(f.Decimals)
                                 : QStringLiteral("STR(%1,%2)").arg(f.Name).arg(f.Length));
            break;
        case 'D':
            parts << QStringLiteral("DTOS(%1)").arg(f.Name);
            break;
        default:
            throw EDBError(QStringLiteral("The field \"%1\" of type %2 cannot be part of an index key.")
                               .arg(f.Name, QString(QLatin1Char(f.Type))));
        }
    }
    if (parts.isEmpty())
        throw EDBError(QStringLiteral("An index key needs at least one field."));
    return parts.join(QLatin1Char('+'));
}

// Finds at most one column for each part between plus signs, spelled as in fields. A part without
// a known field adds nothing, so the result can be shorter than the expression.
// UPPER(cust->NAME)+DTOS(BORN) gives NAME and BORN.
QStringList KeyExpressionColumns(const QString& expression, const QStringList& fields)
{
    QStringList columns;
    for (const QString& part : expression.split(QLatin1Char('+'))) {
        qsizetype at = 0;
        while (at < part.size()) {
            const QChar c = part[at];
            if (!(c.isLetter() || c == QLatin1Char('_'))) {
                ++at;
                continue;
            }
            qsizetype end = at;
            while (end < part.size() && (part[end].isLetterOrNumber() || part[end] == QLatin1Char('_')))
                ++end;
            const QString name = part.mid(at, end - at);
            qsizetype next = end;
            while (next < part.size() && part[next].isSpace())
                ++next;
            const bool function = next < part.size() && part[next] == QLatin1Char('(');
            // "alias->FIELD" names the field after the arrow.
            const bool alias = part.mid(next, 2) == QLatin1String("->");
            // The position moves on before the names of functions and aliases are skipped;
            // otherwise the loop would meet the same name again without end.
            at = end;
            if (function || alias)
                continue;
            const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString& f) {
                return f.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (found != fields.end()) {
                // The first field found ends the part, so further arguments of a function are not
                // taken for columns.
                columns << *found;
                break;
            }
        }
    }
    return columns;
}

// The key is made from fields, in their order; of tag, the name and the unique and descending
// flags are used, while the expression is built anew. An .NDX path passes the first checks and is
// refused at the end, before a file is touched.
void CreateTag(const QString& tablePath, const QString& indexPath, const TXBaseIndexTag& tag, const QStringList& fields)
{
    const QString kind = XBIxKind(indexPath);
    const QByteArray table = XBIxReadFile(tablePath);
    const TXBaseTableInfo info = XBaseFiles::ParseHeader(table, tablePath);
    // Computed in 64 bits, as the product can pass 32. Once the table is known to be this long,
    // the record loop can copy from it without further checks.
    const qint64 needed = qint64(info.HeaderLength) + qint64(info.RecordCount) * info.RecordLength;
    if (table.size() < needed)
        XBIxFail(tablePath, QStringLiteral("the header counts %1 records, but the file holds fewer.").arg(info.RecordCount));
    // This must come before the fields are looked up below: it throws for an empty list, an
    // unknown field or a type that cannot be keyed, so FieldIndex is not checked for -1 there.
    const QString expression = KeyExpression(info, fields, kind);
    const int numeric = NumericKeyField(info, fields, kind);
    QList<int> parts;
    int keyLength = 0;
    for (const QString& name : fields) {
        parts << info.FieldIndex(name);
        keyLength += info.Fields[parts.last()].Length;
    }
    // A number in this kind is stored as an 8-byte double whatever the field's width. In an .NTX
    // file it keeps the width of the field.
    if (numeric >= 0 && kind == QLatin1String("cdx"))
        keyLength = 8;
    // The limits keep pages usable. An .NTX key of 250 bytes still leaves 1022 / 260 - 1 = 2 keys
    // a page, and the bounds for .MDX and .CDX are those the readers accept.
    const int maxKey = kind == QLatin1String("mdx") ? 100 : kind == QLatin1String("cdx") ? 240 : 250;
    if (keyLength > maxKey)
        throw EDBError(QStringLiteral("The key of index \"%1\" needs %2 characters; a %3 index holds at most %4.")
                           .arg(tag.Name).arg(keyLength).arg(kind.toUpper()).arg(maxKey));
    // Measured after the change to upper case, which can lengthen a name. The limits leave room
    // for a closing zero in .MDX and .NTX files and match the key length of 10 in the .CDX
    // directory.
    const QString name = tag.Name.toUpper();
    const int maxName = kind == QLatin1String("ntx") ? 11 : 10;
    if (name.isEmpty() || name.size() > maxName)
        throw EDBError(QStringLiteral("The index name \"%1\" does not fit the %2 characters of a tag name.")
                           .arg(tag.Name).arg(maxName));

    // Every key in one buffer; the sort moves only references to them.
    QByteArray keyBytes(qsizetype(info.RecordCount) * keyLength, '\0');
    // The references point into keyBytes, so that buffer must not be resized or reassigned before
    // the tree is written.
    TXBIxKeyRefs keys;
    keys.reserve(info.RecordCount);
    for (quint32 r = 0; r < info.RecordCount; ++r) {
        const char* rec = table.constData() + info.HeaderLength + qint64(r) * info.RecordLength;
        char* key = keyBytes.data() + qint64(r) * keyLength;
        if (numeric >= 0) {
            const TXBaseField& f = info.Fields[numeric];
            const QByteArray k = NumericKey(f, QByteArray(rec + f.Offset, f.Length), kind);
            std::memcpy(key, k.constData(), size_t(keyLength));
            // Record numbers start at 1, while r counts from 0.
            keys.push_back({key, r + 1});
            continue;
        }
        int at = 0;
        for (int p : std::as_const(parts)) {
            std::memcpy(key + at, rec + info.Fields[p].Offset, size_t(info.Fields[p].Length));
            at += info.Fields[p].Length;
        }
        keys.push_back({key, r + 1});
    }
    const size_t length = size_t(keyLength);
    // memcmp compares bytes as unsigned, the order NumericKey prepares its keys for. Keys come in
    // by record number and the sort is stable, so the first of several equal keys, the one a
    // unique index keeps, has the lowest number.
    std::stable_sort(keys.begin(), keys.end(), [length](const TXBIxKeyRef& a, const TXBIxKeyRef& b) {
        return std::memcmp(a.Key, b.Key, length) < 0;
    });
    if (tag.Unique) {
        // The first record of each key stays.
        const auto end = std::unique(keys.begin(), keys.end(), [length](const TXBIxKeyRef& a, const TXBIxKeyRef& b) {
            return std::memcmp(a.Key, b.Key, length) == 0;
        });
        keys.erase(end, keys.end());
    }
    if (tag.Descending) {
        // Keys from high to low; equal keys keep their record order.
        std::stable_sort(keys.begin(), keys.end(), [length](const TXBIxKeyRef& a, const TXBIxKeyRef& b) {
            return std::memcmp(a.Key, b.Key, length) > 0;
        });
    }

    // If a file is found, its path replaces indexPath, so the tag is added to that file and no
    // second one is created beside it.
    const QString existing = XBaseFindFile(QFileInfo(indexPath).absolutePath(), QFileInfo(indexPath).fileName());
    const QString target = existing.isEmpty() ? indexPath : existing;
    QByteArray data = existing.isEmpty() ? QByteArray() : XBIxReadFile(existing);
    const QDate today = QDate::currentDate();

    if (kind == QLatin1String("ntx")) {
        if (!existing.isEmpty())
            throw EDBError(QStringLiteral("\"%1\" already holds an index; a Clipper index file holds one.")
                               .arg(QDir::toNativeSeparators(existing)));
        const int maxItem = XBIxNtxMaxItem(keyLength);
        // The header page comes first and the tree follows from offset 1024. The root's offset is
        // known only after the tree is written, so it is filled in last.
        data = QByteArray(XBIxNtxPage, '\0');
        XBIxPut16(data, 0, 6);
        XBIxPut16(data, 2, 1);
        XBIxPut16(data, 12, quint32(keyLength + 8));
        XBIxPut16(data, 14, quint32(keyLength));
        XBIxPut16(data, 16, 0);
        XBIxPut16(data, 18, quint32(maxItem));
        XBIxPut16(data, 20, quint32(maxItem / 2));
        const QByteArray expr = expression.toLatin1();
        // At most 255 bytes, so a zero remains at offset 277 before the unique flag at 278.
        std::memcpy(data.data() + 22, expr.constData(), size_t(std::min<qsizetype>(expr.size(), 255)));
        data[278] = tag.Unique ? 1 : 0;
        data[280] = tag.Descending ? 1 : 0;
        const QByteArray tagName = name.toLatin1();
        std::memcpy(data.data() + 538, tagName.constData(), size_t(tagName.size()));
        const quint32 root = XBIxNtxWriteTree(data, keys, keyLength, maxItem, numeric >= 0 ? '0' : ' ');
        XBIxPut32(data, 4, root);
        XBIxPut32(data, 8, 0);
    } else if (kind == QLatin1String("mdx")) {
        // An existing file of zero length is treated like a new one.
        if (data.isEmpty()) {
            data = QByteArray(2048, '\0');
            data[0] = 2;
            data[1] = char(today.year() - 1900);
            data[2] = char(today.month());
            data[3] = char(today.day());
            const QByteArray dbf = QFileInfo(tablePath).completeBaseName().toLatin1().left(16);
            std::memcpy(data.data() + 4, dbf.constData(), size_t(dbf.size()));
            XBIxPut16(data, 20, 2);
            XBIxPut16(data, 22, XBIxMdxPage);
            data[24] = 1;
            data[25] = 0x30;
            data[26] = 32;
        }
        const QList<TXBIxMdxTag> tags = XBIxMdxTags(data, target);
        for (const TXBIxMdxTag& t : tags)
            if (t.Tag.Name.compare(name, Qt::CaseInsensitive) == 0)
                throw EDBError(QStringLiteral("\"%1\" already holds a tag \"%2\".").arg(QDir::toNativeSeparators(target), name));
        // With entries of 32 bytes from offset 544, 47 of them end at 2048, which is just where
        // the header of a file created here ends.
        if (tags.size() >= 47)
            throw EDBError(QStringLiteral("\"%1\" holds 47 tags, as many as a dBase IV index file can.")
                               .arg(QDir::toNativeSeparators(target)));
        // Headers and pages are addressed by block number, and the division by 512 would round an
        // uneven offset down to the wrong place.
        if (data.size() % 512)
            data.append(QByteArray(512 - data.size() % 512, '\0'));
        // A 4-byte pointer and the key rounded up to a multiple of 4: key length 10 gives 4 + 12 =
        // 16.
        const int recordLength = 4 + ((keyLength + 3) / 4) * 4;
        const quint32 headerBlock = quint32(data.size() / 512);
        QByteArray header(XBIxMdxPage, '\0');
        const int format = 0x10 | (tag.Descending ? 0x08 : 0) | (tag.Unique ? 0x40 : 0);
        header[8] = char(format);
        header[9] = 'C';
        XBIxPut16(header, 12, quint32(keyLength));
        XBIxPut16(header, 14, quint32((XBIxMdxPage - 12) / recordLength));
        XBIxPut16(header, 18, quint32(recordLength));
        header[23] = tag.Unique ? 0x40 : 0;
        const QByteArray expr = expression.toLatin1();
        // At most 219 of the field's 220 bytes, so the text keeps a closing zero.
        std::memcpy(header.data() + 24, expr.constData(), size_t(std::min<qsizetype>(expr.size(), 219)));
        data += header;
        const quint32 root = XBIxMdxWriteTree(data, keys, keyLength, recordLength);
        // The tag's header was appended before its tree, so the root's block is put into it
        // afterwards.
        XBIxPut32(data, qint64(headerBlock) * 512, root);
        // The blocks taken by the tag's header and tree together. In a new file with one leaf the
        // header is at block 4, the leaf at 6 and the end at 8, which gives 4.
        XBIxPut32(data, qint64(headerBlock) * 512 + 4, quint32(data.size() / 512) - headerBlock);
        const qint64 entry = 544 + qint64(tags.size()) * 32;
        XBIxPut32(data, entry, headerBlock);
        const QByteArray tagName = name.toLatin1();
        std::memcpy(data.data() + entry + 4, tagName.constData(), size_t(tagName.size()));
        data[entry + 15] = char(format);
        data[entry + 19] = 0x02;
        data[entry + 20] = 'C';
        XBIxPut16(data, 28, quint32(tags.size() + 1));
        XBIxPut32(data, 32, quint32(data.size() / 512));
        data[44] = char(today.year() - 1900);
        data[45] = char(today.month());
        data[46] = char(today.day());
    } else if (kind == QLatin1String("cdx")) {
        // A new file begins with a header and an empty directory leaf, 1536 bytes in all, so the
        // code below can treat it like an existing one. The first tag's header then lies at 1536
        // and its tree starts at 2560.
        if (data.isEmpty()) {
            data = XBIxCdxHeader(0, 10, 0xE0, false, QString(), QString());
            const quint32 root = XBIxCdxWriteTree(data, {}, 10);
            XBIxPut32(data, 0, root);
        }
        TXBIxKeys directory = XBIxCdxDirectory(data, target);
        for (const auto& entry : std::as_const(directory))
            if (QString::fromLatin1(entry.first).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                throw EDBError(QStringLiteral("\"%1\" already holds a tag \"%2\".").arg(QDir::toNativeSeparators(target), name));
        const quint32 headerAt = quint32(data.size());
        data += XBIxCdxHeader(0, keyLength, 0x20 | (tag.Unique ? 0x01 : 0), tag.Descending, expression, QString());
        const quint32 root = XBIxCdxWriteTree(data, keys, keyLength);
        XBIxPut32(data, headerAt, root);
        directory.append({name.toLatin1(), headerAt});
        // The tree writer reads 10 bytes from each name, so shorter names must be padded. The
        // readers trim the blanks again.
        for (auto& entry : directory)
            entry.first = entry.first.leftJustified(10, ' ', true);
        std::sort(directory.begin(), directory.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Made after the sort, since the references point into the entries; directory must not
        // change from here on.
        TXBIxKeyRefs directoryRefs;
        for (const auto& entry : std::as_const(directory))
            directoryRefs.push_back({entry.first.constData(), entry.second});
        // The whole directory is written again at the end of the data, and the header at offset 0
        // is then turned to the new root. The tags written earlier keep their offsets, so their
        // entries remain valid.
        const quint32 directoryRoot = XBIxCdxWriteTree(data, directoryRefs, 10);
        XBIxPut32(data, 0, directoryRoot);
    } else {
        throw EDBError(QStringLiteral("Index tags are written into .MDX, .CDX and .NTX files, not \"%1\".")
                           .arg(QDir::toNativeSeparators(indexPath)));
    }

    // QSaveFile writes to a temporary file and puts it in the target's place on commit, so a
    // failed write leaves an existing index as it was. The conditions run in this order, and
    // commit is not reached after a short write.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        XBIxFail(target, QStringLiteral("cannot be written (%1).").arg(out.errorString()));
}

}  // namespace XBaseIndexes
