#include "foundation/TaggedText.h"

#include "foundation/BRNException.h"
#include "foundation/SaveBatch.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QtAlgorithms>
#include <QVarLengthArray>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Upper-cases the letters a-z only.
QString tagtext_upperAscii(const QString& s)
{
    QString r = s;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            c = QChar(u - 32);
    }
    return r;
}

char16_t tagtext_foldAscii(char16_t u) { return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u; }

// The first p in [from, last] where t[p] is `a` and t[p + 1] is `b`, a
// letter a-z of `b` matching either case; -1 when there is none. t[last + 1]
// must exist. Eight characters are compared at a time where the processor
// allows it.
qsizetype tagtext_findPair(const char16_t* t, qsizetype from, qsizetype last, char16_t a, char16_t b)
{
    const char16_t lower = tagtext_foldAscii(b);
    const bool letter = lower >= 'a' && lower <= 'z';
    qsizetype p = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(letter ? lower : b));
    const __m128i vcase = _mm_set1_epi16(short(letter ? 0x20 : 0));
    for (; p + 7 <= last; p += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p + 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi16(x, va), _mm_cmpeq_epi16(_mm_or_si128(y, vcase), vb));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + qCountTrailingZeroBits(quint32(mask)) / 2;
    }
#endif
    for (; p <= last; ++p) {
        if (t[p] == a && (letter ? char16_t(t[p + 1] | 0x20) == lower : t[p + 1] == b))
            return p;
    }
    return -1;
}

// The first p at or after `from` where the text holds `a`; the text's size
// when there is none. Tags stand a few characters apart: eight characters
// are compared at a time, inline, without a call per search.
inline qsizetype tagtext_findChar(QStringView text, qsizetype from, char16_t a)
{
    const char16_t* t = text.utf16();
    const qsizetype n = text.size();
    qsizetype p = from;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    for (; p + 8 <= n; p += 8) {
        const int mask =
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + p)), va));
        if (mask != 0)
            return p + qCountTrailingZeroBits(quint32(mask)) / 2;
    }
#endif
    for (; p < n; ++p)
        if (t[p] == a)
            return p;
    return n;
}

// 0-based index of `needle` in `text` at or after `from`, comparing the letters
// a-z without regard to case and everything else exactly; -1 when absent.
// Tag needles begin with "<": the places where their first two characters
// stand are found by a vectorised search and only those compared further.
qsizetype tagtext_indexOfAscii(QStringView text, QStringView needle, qsizetype from)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return -1;
    if (from < 0)
        from = 0;
    const qsizetype n = text.size();
    if (from > n - m)
        return -1;
    const QChar* t = text.constData();
    const QChar* w = needle.constData();
    const char16_t first = tagtext_foldAscii(w[0].unicode());
    const bool firstIsLetter = first >= 'a' && first <= 'z';
    const QStringView view = text;
    const qsizetype last = n - m;
    // Whether the needle stands at p, its first `known` characters compared already.
    auto restMatches = [t, w, m](qsizetype p, qsizetype known) {
        qsizetype i = known;
        while (i < m && tagtext_foldAscii(t[p + i].unicode()) == tagtext_foldAscii(w[i].unicode()))
            ++i;
        return i == m;
    };
    if (m >= 3 && w[0] == QLatin1Char('<') && w[1] == QLatin1Char('/')) {
        // Closing tags: every closing tag begins with "</", so the places of
        // "/" and the name's first character are searched instead, then
        // checked for the "<" before them and compared further.
        const char16_t* u = text.utf16();
        for (qsizetype p = from; p <= last; ++p) {
            const qsizetype q = tagtext_findPair(u, p + 1, last + 1, u'/', w[2].unicode());
            if (q < 0)
                return -1;
            p = q - 1;
            if (t[p] == QLatin1Char('<') && restMatches(p, 3))
                return p;
        }
        return -1;
    }
    if (!firstIsLetter && m >= 2) {
        // Tags: the places where the first two characters stand are found
        // eight at a time, then compared further.
        const char16_t* u = text.utf16();
        for (qsizetype p = from; p <= last; ++p) {
            p = tagtext_findPair(u, p, last, w[0].unicode(), w[1].unicode());
            if (p < 0)
                return -1;
            if (restMatches(p, 2))
                return p;
        }
        return -1;
    }
    for (qsizetype p = from; p <= last; ++p) {
        if (firstIsLetter) {
            if (tagtext_foldAscii(t[p].unicode()) != first)
                continue;
        } else {
            // Qt's vectorised character search; the end of the range when absent.
            p = tagtext_findChar(view.first(last + 1), p, w[0].unicode());
            if (p > last)
                return -1;
        }
        if (restMatches(p, 1))
            return p;
    }
    return -1;
}

// "<NAME>" or "</NAME>" (name upper-cased in the letters a-z) built on the
// stack: reading a field costs no allocation for its tags.
class TagTextTagBuf {
public:
    TagTextTagBuf(const QString& name, bool closing)
    {
        const qsizetype lead = closing ? 2 : 1;
        m_buf.resize(name.size() + lead + 1);
        QChar* out = m_buf.data();
        out[0] = QLatin1Char('<');
        if (closing)
            out[1] = QLatin1Char('/');
        const QChar* in = name.constData();
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t u = in[i].unicode();
            out[lead + i] = QChar((u >= 'a' && u <= 'z') ? char16_t(u - 32) : u);
        }
        out[lead + name.size()] = QLatin1Char('>');
    }
    QStringView View() const { return QStringView(m_buf.constData(), m_buf.size()); }
    qsizetype Size() const { return m_buf.size(); }

private:
    QVarLengthArray<QChar, 64> m_buf;
};

void tagtext_appendUpperAscii(QString& out, const QString& s)
{
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out.append((u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c);
    }
}

void tagtext_appendCharRef(QString& out, uint code);

bool tagtext_isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// A character XMLEscape never writes as it is.
bool tagtext_isSpecial(char16_t u)
{
    return u == '&' || u == '>' || u == '<' || u == '"' || u == 0 || u > 255;
}

bool tagtext_escapeNeeded(QStringView text)
{
    const qsizetype n = text.size();
    if (n > 0 && (tagtext_isLineBreak(text.front()) || tagtext_isLineBreak(text.back())))
        return true;
    for (const QChar c : text)
        if (tagtext_isSpecial(c.unicode()))
            return true;
    return false;
}

// Appends XMLEscape(text) to out; text needing no escape is appended whole.
void tagtext_appendEscaped(QString& out, const QString& text)
{
    const qsizetype n = text.size();
    // Readers trim line breaks around a value; those that belong to the text
    // itself are written as references so that they come back.
    qsizetype lead = 0;
    while (lead < n && tagtext_isLineBreak(text.at(lead)))
        ++lead;
    qsizetype tail = n;
    while (tail > lead && tagtext_isLineBreak(text.at(tail - 1)))
        --tail;
    qsizetype plainEnd = lead;
    while (plainEnd < tail && !tagtext_isSpecial(text.at(plainEnd).unicode()))
        ++plainEnd;
    if (lead == 0 && plainEnd == n) {
        out += text;
        return;
    }
    for (qsizetype k = 0; k < lead; ++k)
        tagtext_appendCharRef(out, text.at(k).unicode());
    out += QStringView(text).mid(lead, plainEnd - lead);
    qsizetype i = plainEnd;
    for (; i < tail; ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case 0: out += QLatin1Char(' '); break;
        default:
            if (c.unicode() <= 255) {
                out += c;
            } else if (c.isHighSurrogate() && i + 1 < tail && text.at(i + 1).isLowSurrogate()) {
                tagtext_appendCharRef(out, QChar::surrogateToUcs4(c, text.at(i + 1)));
                ++i;
            } else {
                tagtext_appendCharRef(out, c.unicode());
            }
        }
    }
    for (qsizetype k = tail; k < n; ++k)
        tagtext_appendCharRef(out, text.at(k).unicode());
}

// Every occurrence of `what` (found ignoring the case of a-z) replaced by
// `with`; the replacement is never searched again. Builds the result in one
// pass, so any number of occurrences costs time linear in the text.
QString tagtext_replaceAllAscii(const QString& text, const QString& what, const QString& with)
{
    qsizetype p = tagtext_indexOfAscii(text, what, 0);
    if (p < 0)
        return text;
    QString r;
    r.reserve(text.size());
    qsizetype from = 0;
    while (p >= 0) {
        r.append(QStringView(text).mid(from, p - from));
        r.append(with);
        from = p + what.size();
        p = tagtext_indexOfAscii(text, what, from);
    }
    r.append(QStringView(text).mid(from));
    return r;
}

// Decodes "&#N;" for the code points above Latin-1 and the line breaks at
// either end of a value that XMLEscape writes.
QString tagtext_decodeCharRefs(const QString& text)
{
    if (!text.contains(QLatin1String("&#")))
        return text;
    QString r;
    r.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < n && text.at(i + 1) == QLatin1Char('#')) {
            qsizetype j = i + 2;
            quint64 code = 0;
            while (j < n && j - (i + 2) < 8 && text.at(j).isDigit() && text.at(j).unicode() < 128) {
                code = code * 10 + (text.at(j).unicode() - '0');
                ++j;
            }
            if (j > i + 2 && j < n && text.at(j) == QLatin1Char(';') && (code > 255 || code == 10 || code == 13) && code <= 0x10FFFF) {
                if (code <= 0xFFFF) {
                    r.append(QChar(char16_t(code)));
                } else {
                    const char32_t cp = char32_t(code);
                    r.append(QChar(QChar::highSurrogate(cp)));
                    r.append(QChar(QChar::lowSurrogate(cp)));
                }
                i = j + 1;
                continue;
            }
        }
        r.append(text.at(i));
        ++i;
    }
    return r;
}

void tagtext_appendCharRef(QString& out, uint code)
{
    out += QLatin1String("&#") + QString::number(code) + QLatin1Char(';');
}

// Narrows text[begin, end) to its part without surrounding CR LF pairs, then
// without surrounding lone LFs.
void tagtext_trimRange(const QString& text, qsizetype& begin, qsizetype& end)
{
    const QChar* t = text.constData();
    auto isCrLf = [t](qsizetype i) { return t[i] == QLatin1Char('\r') && t[i + 1] == QLatin1Char('\n'); };
    while (end - begin >= 2 && isCrLf(begin))
        begin += 2;
    while (end - begin >= 2 && isCrLf(end - 2))
        end -= 2;
    while (end > begin && t[begin] == QLatin1Char('\n'))
        ++begin;
    while (end > begin && t[end - 1] == QLatin1Char('\n'))
        --end;
}

// Brings a range read's `from` and `limit` into the text; false when
// nothing lies between them.
bool tagtext_clampRange(const QString& text, qsizetype& from, qsizetype& limit)
{
    if (limit > text.size())
        limit = text.size();
    if (from < 0)
        from = 0;
    return from < limit;
}

// The element whose opening tag (openSize characters) stands at p and whose
// closing tag (closeSize characters) stands at c: its value's range,
// trimmed, and `from` behind the closing tag.
bool tagtext_elementRange(const QString& text, qsizetype p, qsizetype c, qsizetype openSize, qsizetype closeSize,
                          qsizetype& from, qsizetype& begin, qsizetype& end)
{
    const qsizetype valueStart = p + openSize;
    from = c + closeSize;
    if (c <= valueStart) {
        begin = end = valueStart;
        return true;
    }
    begin = valueStart;
    end = c;
    tagtext_trimRange(text, begin, end);
    return true;
}

// text[begin, end) trimmed as by tagtext_trimRange; copied once.
QString tagtext_trimmedValue(const QString& text, qsizetype begin, qsizetype end)
{
    tagtext_trimRange(text, begin, end);
    return text.mid(begin, end - begin);
}

// Streams a file from an offset and matches two byte patterns in it; every
// occurrence counts, also one that begins inside a partial match or straddles
// a block boundary.
class TagTextPatternMatcher {
public:
    explicit TagTextPatternMatcher(const QByteArray& pattern) : m_pattern(pattern), m_fail(pattern.size(), 0)
    {
        for (qsizetype i = 1, k = 0; i < m_pattern.size(); ++i) {
            while (k > 0 && m_pattern[i] != m_pattern[k])
                k = m_fail[k - 1];
            if (m_pattern[i] == m_pattern[k])
                ++k;
            m_fail[i] = k;
        }
    }
    // Feeds one byte; true when a whole occurrence ends with it.
    bool Feed(char c)
    {
        while (m_state > 0 && m_pattern[m_state] != c)
            m_state = m_fail[m_state - 1];
        if (m_pattern[m_state] == c)
            ++m_state;
        if (m_state == m_pattern.size()) {
            m_state = m_fail[m_state - 1];
            return true;
        }
        return false;
    }
    qsizetype Size() const { return m_pattern.size(); }

private:
    QByteArray m_pattern;
    std::vector<qsizetype> m_fail;
    qsizetype m_state = 0;
};

constexpr qint64 TagTextBlockSize = 2048;

// The tags of one text, for the readers that look up one element after the
// other in the same small text (the properties of a model object): one pass
// notes every "<" with what follows it up to the next ">", and each look-up
// walks these notes instead of the text.
class TagTextIndex {
public:
    // Longest tag content noted; a longer name is searched in the text.
    static constexpr qsizetype MaxContent = 120;
    // Largest text indexed.
    static constexpr qsizetype MaxText = 16384;

    bool Holds(const QString& text) const
    {
        return m_text.constData() == text.constData() && m_text.size() == text.size() && !m_text.isNull();
    }

    void Build(const QString& text)
    {
        // The copy shares the text's buffer and keeps it alive and unchanged:
        // a text changed since gets a buffer of its own and is not taken for this one.
        m_text = text;
        m_entries.clear();
        const QChar* t = m_text.constData();
        const qsizetype n = m_text.size();
        const QStringView all(m_text);
        for (qsizetype p = tagtext_findChar(all, 0, u'<'); p < n; p = tagtext_findChar(all, p + 1, u'<')) {
            quint32 hash = 0;
            qsizetype k = p + 1;
            const qsizetype stop = qMin(n, p + 2 + MaxContent);
            while (k < stop && t[k] != QLatin1Char('>')) {
                hash = hash * 31 + tagtext_foldAscii(t[k].unicode());
                ++k;
            }
            if (k < stop)
                m_entries.push_back({hash, p, k - p - 1});
        }
        // By hash, then position: a look-up finds its tag's places in a few steps.
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.pos < b.pos;
        });
    }

    // Where "<" + content + ">" first stands at or after `from`, letters a-z
    // compared without regard to case; -1 when nowhere.
    qsizetype Find(QStringView content, qsizetype from) const
    {
        quint32 hash = 0;
        for (QChar c : content)
            hash = hash * 31 + tagtext_foldAscii(c.unicode());
        const qsizetype m = content.size();
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::make_pair(hash, from),
                                   [](const Entry& e, const std::pair<quint32, qsizetype>& key) {
                                       return e.hash != key.first ? e.hash < key.first : e.pos < key.second;
                                   });
        const QChar* t = m_text.constData();
        for (; it != m_entries.end() && it->hash == hash; ++it) {
            if (it->length != m)
                continue;
            qsizetype i = 0;
            while (i < m && tagtext_foldAscii(t[it->pos + 1 + i].unicode()) == tagtext_foldAscii(content[i].unicode()))
                ++i;
            if (i == m)
                return it->pos;
        }
        return -1;
    }

private:
    struct Entry {
        quint32 hash;
        qsizetype pos;
        qsizetype length;
    };
    QString m_text;
    std::vector<Entry> m_entries;
};

// The indexes of the texts read most recently on this thread. A text is
// indexed when it is read twice in a row; each further read uses the index.
class TagTextIndexCache {
public:
    // The index of the text, nullptr when it should be searched directly.
    const TagTextIndex* For(const QString& text, qsizetype contentSize)
    {
        if (contentSize > TagTextIndex::MaxContent || text.size() > TagTextIndex::MaxText
            || text.capacity() < text.size())
            return nullptr; // too large, or text the string does not own (raw data)
        for (Slot& slot : m_slots) {
            if (slot.index.Holds(text)) {
                slot.used = ++m_clock;
                return &slot.index;
            }
        }
        if (text.constData() != m_lastData || text.size() != m_lastSize) {
            m_lastData = text.constData();
            m_lastSize = text.size();
            return nullptr;
        }
        Slot* oldest = &m_slots[0];
        for (Slot& slot : m_slots)
            if (slot.used < oldest->used)
                oldest = &slot;
        oldest->index.Build(text);
        oldest->used = ++m_clock;
        m_lastData = nullptr;
        return &oldest->index;
    }

private:
    struct Slot {
        TagTextIndex index;
        quint64 used = 0;
    };
    Slot m_slots[4];
    quint64 m_clock = 0;
    const QChar* m_lastData = nullptr;
    qsizetype m_lastSize = -1;
};

TagTextIndexCache& tagtext_indexCache()
{
    thread_local TagTextIndexCache cache;
    return cache;
}

} // namespace

bool XMLEscapeNeeded(QStringView text)
{
    return tagtext_escapeNeeded(text);
}

QByteArray TaggedTextToBytes(const QString& text)
{
    bool plain = true;
    for (QChar c : text) {
        if (c.unicode() > 255) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text.toLatin1();
    QString r;
    r.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() <= 255) {
            r.append(c);
        } else if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            tagtext_appendCharRef(r, QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            tagtext_appendCharRef(r, c.unicode());
        }
    }
    return r.toLatin1();
}

QString DecodeXMLCharRefs(const QString& text)
{
    return tagtext_decodeCharRefs(text);
}

QString XMLEscape(const QString& text)
{
    QString r;
    r.reserve(text.size() + 8);
    tagtext_appendEscaped(r, text);
    return r;
}

QString XMLUnescape(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString r = tagtext_decodeCharRefs(text);
    r = tagtext_replaceAllAscii(r, QStringLiteral("&quot;"), QStringLiteral("\""));
    r = tagtext_replaceAllAscii(r, QStringLiteral("&lt;"), QStringLiteral("<"));
    r = tagtext_replaceAllAscii(r, QStringLiteral("&gt;"), QStringLiteral(">"));
    r = tagtext_replaceAllAscii(r, QStringLiteral("&amp;"), QStringLiteral("&"));
    return r;
}

QString WriteXMLTag(const QString& name, const QString& value)
{
    QString r;
    r.reserve(2 * name.size() + value.size() + 16);
    r += QLatin1String("\r\n<");
    tagtext_appendUpperAscii(r, name);
    r += QLatin1Char('>');
    tagtext_appendEscaped(r, value);
    r += QLatin1String("</");
    tagtext_appendUpperAscii(r, name);
    r += QLatin1Char('>');
    return r;
}

QString WriteXMLLinesTag(const QString& name, const QStringList& lines)
{
    QString r;
    r += QLatin1String("\r\n<");
    tagtext_appendUpperAscii(r, name);
    r += QLatin1Char('>');
    for (const QString& line : lines) {
        tagtext_appendEscaped(r, line);
        r += QLatin1String("\r\n");
    }
    r += QLatin1String("</");
    tagtext_appendUpperAscii(r, name);
    r += QLatin1Char('>');
    return r;
}

QString WriteXMLBlock(const QString& name, const QString& text)
{
    QString r;
    r.reserve(text.size() + 2 * name.size() + 9);
    r += QLatin1String("\r\n<");
    r += name;
    r += QLatin1Char('>');
    r += text;
    r += QLatin1String("\r\n</");
    r += name;
    r += QLatin1Char('>');
    return r;
}

bool FindXMLTagRange(const QString& name, qsizetype& from, const QString& text, qsizetype limit, qsizetype& begin,
                     qsizetype& end)
{
    if (!tagtext_clampRange(text, from, limit))
        return false;
    const TagTextTagBuf open(name, false);
    const TagTextTagBuf close(name, true);
    const QStringView window = QStringView(text).left(limit);
    // The search runs on a copy-free view of text[0, limit), so no tag
    // reaching over the limit is found.
    const qsizetype p = tagtext_indexOfAscii(window, open.View(), from);
    if (p < 0)
        return false;
    const qsizetype c = tagtext_indexOfAscii(window, close.View(), p);
    if (c < 0)
        return false;
    return tagtext_elementRange(text, p, c, open.Size(), close.Size(), from, begin, end);
}

namespace {

// The first elements of several names, fed one "<" of the text after the
// other in the order of the text (see FindFirstXMLElements).
class TagTextFirstElements {
public:
    TagTextFirstElements(const QStringList& names, const QString& text)
        : m_names(names), m_text(text), m_t(text.constData()), m_n(text.size()), m_result(names.size())
    {
        // Names that could match where a tag of another form stands (empty,
        // with "<" or ">", or beginning with "/") are searched one by one.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString& name = names.at(i);
            bool plain = !name.isEmpty() && name.front() != QLatin1Char('/');
            for (const QChar c : name)
                plain = plain && c != QLatin1Char('<') && c != QLatin1Char('>');
            if (!plain) {
                XMLFirstElement& e = m_result[i];
                qsizetype from = 0;
                e.Found = FindXMLTagRange(name, from, text, text.size(), e.Begin, e.End);
                e.OpenTagFound = tagtext_indexOfAscii(text, TagTextTagBuf(name, false).View(), 0) >= 0;
                e.OpenTagAsGiven = text.contains(QLatin1Char('<') + name + QLatin1Char('>'));
                continue;
            }
            m_wanted.append({i, &name, name.size()});
        }
        // The first letters of the names, to pass over most tags at a glance.
        for (const Wanted& w : m_wanted) {
            const char16_t f = tagtext_foldAscii(w.name->at(0).unicode());
            if (f < 128)
                m_starts[f] = true;
            else
                m_startsHigh = true;
            m_longest = qMax(m_longest, w.name->size());
        }
    }

    bool AnyWanted() const { return !m_wanted.empty(); }

    // The "<" at p.
    void Tag(qsizetype p)
    {
        const QChar* t = m_t;
        const qsizetype n = m_n;
        const bool closing = p + 1 < n && t[p + 1] == QLatin1Char('/');
        const qsizetype s = closing ? p + 2 : p + 1;
        if (s >= n)
            return;
        const char16_t first = tagtext_foldAscii(t[s].unicode());
        if (first < 128 ? !m_starts[first] : !m_startsHigh)
            return;
        const qsizetype stop = qMin(n, s + m_longest + 1);
        qsizetype nameEnd = s;
        while (nameEnd < stop && t[nameEnd] != QLatin1Char('>'))
            ++nameEnd;
        if (nameEnd >= stop)
            return;
        // A name holds no ">": only the names as long as the tag's text up
        // to its first ">" can match it.
        const qsizetype length = nameEnd - s;
        for (Wanted& w : m_wanted) {
            if (w.size != length)
                continue;
            if (closing) {
                if (w.open >= 0 && !w.closed && MatchesAt(s, w.name)) {
                    w.closed = true;
                    XMLFirstElement& e = m_result[w.index];
                    e.Found = true;
                    const qsizetype valueStart = w.open + w.name->size() + 2;
                    if (p <= valueStart) {
                        e.Begin = e.End = valueStart;
                    } else {
                        e.Begin = valueStart;
                        e.End = p;
                        tagtext_trimRange(m_text, e.Begin, e.End);
                    }
                }
            } else if ((w.open < 0 || !m_result[w.index].OpenTagAsGiven) && MatchesAt(s, w.name)) {
                if (w.open < 0) {
                    w.open = p;
                    m_result[w.index].OpenTagFound = true;
                }
                if (QStringView(t + s, w.name->size()) == m_names.at(w.index))
                    m_result[w.index].OpenTagAsGiven = true;
            }
        }
    }

    QList<XMLFirstElement>& Result() { return m_result; }

private:
    struct Wanted {
        qsizetype index;
        // The name as given: letters are compared without regard to case.
        const QString* name;
        qsizetype size;
        qsizetype open = -1;
        bool closed = false;
    };

    bool MatchesAt(qsizetype s, const QString* wantedName) const
    {
        const qsizetype m = wantedName->size();
        if (s + m >= m_n || m_t[s + m] != QLatin1Char('>'))
            return false;
        const QChar* w = wantedName->constData();
        for (qsizetype k = 0; k < m; ++k)
            if (tagtext_foldAscii(m_t[s + k].unicode()) != tagtext_foldAscii(w[k].unicode()))
                return false;
        return true;
    }

    const QStringList& m_names;
    const QString& m_text;
    const QChar* m_t;
    qsizetype m_n;
    QList<XMLFirstElement> m_result;
    QVarLengthArray<Wanted, 24> m_wanted;
    bool m_starts[128] = {};
    bool m_startsHigh = false;
    qsizetype m_longest = 0;
};

} // namespace

QList<XMLFirstElement> FindFirstXMLElements(const QStringList& names, const QString& text)
{
    TagTextFirstElements finder(names, text);
    const QStringView view(text);
    const qsizetype n = text.size();
    for (qsizetype p = finder.AnyWanted() ? tagtext_findChar(view, 0, u'<') : n; p < n;
         p = tagtext_findChar(view, p + 1, u'<'))
        finder.Tag(p);
    return std::move(finder.Result());
}

QStringList GetFirstXMLTagValues(const QStringList& names, const QString& text, const QStringList& defaults)
{
    QStringList values;
    values.reserve(names.size());
    const QList<XMLFirstElement> found = FindFirstXMLElements(names, text);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const XMLFirstElement& e = found.at(i);
        if (e.Found)
            values.append(e.End > e.Begin ? text.mid(e.Begin, e.End - e.Begin) : QString());
        else if (e.OpenTagFound)
            values.append(QString()); // no closing tag
        else
            values.append(i < defaults.size() ? defaults.at(i) : QString());
    }
    return values;
}

QString GetXMLTagValue(const QString& name, int& position, const QString& text, const QString& defaultValue)
{
    try {
        const TagTextTagBuf open(name, false);
        const TagTextTagBuf close(name, true);
        const qsizetype from = position < 1 ? 0 : qsizetype(position) - 1;
        if (from >= text.size())
            return defaultValue;
        const QStringView openTag = open.View();
        const QStringView closeTag = close.View();
        const TagTextIndex* index = name.contains(QLatin1Char('>'))
                                        ? nullptr
                                        : tagtext_indexCache().For(text, closeTag.size() - 2);
        const qsizetype p = index ? index->Find(openTag.mid(1, openTag.size() - 2), from)
                                  : tagtext_indexOfAscii(text, openTag, from);
        if (p < 0)
            return defaultValue;
        const qsizetype c = index ? index->Find(closeTag.mid(1, closeTag.size() - 2), p)
                                  : tagtext_indexOfAscii(text, closeTag, p);
        if (c < 0)
            return QString();
        const qsizetype valueStart = p + open.Size();
        position = int(c + close.Size() + 1);
        if (c <= valueStart)
            return QString();
        return tagtext_trimmedValue(text, valueStart, c);
    } catch (const std::exception& e) {
        throw EBRNException(QStringLiteral("Error reading element \"") + name + QStringLiteral("\" from XML: ")
                            + QString::fromLocal8Bit(e.what()));
    }
}

QString ReadXMLTag(const QString& name, int& position, const QString& text, const QString& defaultValue)
{
    return XMLUnescape(GetXMLTagValue(name, position, text, defaultValue));
}

QString ReadXMLTag(const QString& name, const QString& text, const QString& defaultValue)
{
    int position = 1;
    return ReadXMLTag(name, position, text, defaultValue);
}

bool FindXMLTagValue(const QString& name, int& position, const QString& text, QString& value)
{
    value = GetXMLTagValue(name, position, text, QString());
    return !value.isEmpty();
}

void ReplaceXMLTagValue(const QString& name, int& position, const QString& text, QString& result,
                        const QString& newValue)
{
    result = text;
    try {
        const QString n = tagtext_upperAscii(name);
        const QString open = QLatin1Char('<') + n + QLatin1Char('>');
        const QString close = QLatin1String("</") + n + QLatin1Char('>');
        const qsizetype from = position < 1 ? 0 : qsizetype(position) - 1;
        const qsizetype p = tagtext_indexOfAscii(text, open, from);
        if (p < 0)
            return;
        const qsizetype c = tagtext_indexOfAscii(text, close, p);
        if (c < 0)
            return;
        position = int(c + close.size() + 1);
        result = text.left(p + open.size()) + XMLEscape(newValue) + text.mid(c);
    } catch (const std::exception& e) {
        throw EBRNException(QStringLiteral("Error ReplaceValueInXML \"") + name + QStringLiteral("\": ")
                            + QString::fromLocal8Bit(e.what()));
    }
}

void RemoveXMLTagFrom(const QString& name, QString& text)
{
    const TagTextTagBuf openBuf(name, false);
    const TagTextTagBuf closeBuf(name, true);
    const QStringView open = openBuf.View();
    const QStringView close = closeBuf.View();
    const qsizetype m = open.size();
    const QStringView all(text);
    const qsizetype n = all.size();
    qsizetype p = tagtext_indexOfAscii(all, open, 0);
    if (p < 0)
        return;
    qsizetype c = tagtext_indexOfAscii(all, close, p);
    if (c < 0)
        return;
    // First the removed ranges are found, the text only read: the part not
    // yet reached is searched as it stands.
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> cuts;
    bool joined = false;
    for (;;) {
        qsizetype end = c + close.size();
        if (all.mid(end, 2) == QLatin1String("\r\n"))
            end += 2;
        // Where a removal joins text to a new opening tag ("<B" + element +
        // ">"), the slower way below goes on from this cut.
        QVarLengthArray<QChar, 64> seam;
        {
            // The last m - 1 characters kept in front of the cut.
            QVarLengthArray<QChar, 64> back;
            qsizetype to = p;
            for (qsizetype k = cuts.size(); k >= 0 && back.size() < m - 1; --k) {
                const qsizetype from = k > 0 ? cuts[k - 1].second : 0;
                for (qsizetype i = to - 1; i >= from && back.size() < m - 1; --i)
                    back.append(all[i]);
                if (k > 0)
                    to = cuts[k - 1].first;
            }
            for (qsizetype i = back.size() - 1; i >= 0; --i)
                seam.append(back[i]);
        }
        seam.append(all.constData() + end, qMin(n - end, m - 1));
        cuts.append({p, end});
        if (tagtext_indexOfAscii(QStringView(seam.constData(), seam.size()), open, 0) >= 0) {
            joined = true;
            break;
        }
        p = tagtext_indexOfAscii(all, open, end);
        c = p < 0 ? -1 : tagtext_indexOfAscii(all, close, p);
        if (c < 0)
            break;
    }
    // Then the kept runs are put together: in place in a text of its own,
    // else into a new text of the kept size (a large text mostly removed,
    // such as a table's text without its child lists, is never copied whole).
    qsizetype kept = n;
    for (const auto& cut : cuts)
        kept -= cut.second - cut.first;
    qsizetype lastCut = 0;
    if (text.isDetached()) {
        QChar* buf = text.data();
        qsizetype write = cuts[0].first;
        for (qsizetype k = 0; k < cuts.size(); ++k) {
            const qsizetype from = cuts[k].second;
            const qsizetype to = k + 1 < cuts.size() ? cuts[k + 1].first : n;
            if (k + 1 == cuts.size())
                lastCut = write;
            std::memmove(static_cast<void*>(buf + write), buf + from, size_t(to - from) * sizeof(QChar));
            write += to - from;
        }
        text.truncate(write);
    } else {
        QString result(kept, Qt::Uninitialized);
        QChar* out = result.data();
        qsizetype write = 0;
        qsizetype from = 0;
        for (const auto& cut : cuts) {
            std::memcpy(static_cast<void*>(out + write), all.constData() + from, size_t(cut.first - from) * sizeof(QChar));
            write += cut.first - from;
            lastCut = write;
            from = cut.second;
        }
        std::memcpy(static_cast<void*>(out + write), all.constData() + from, size_t(n - from) * sizeof(QChar));
        text = std::move(result);
    }
    if (!joined)
        return;
    // No opening tag begins before the one just removed, so each search
    // starts where the joined text could first form one.
    qsizetype from = qMax<qsizetype>(0, lastCut - m + 1);
    for (;;) {
        p = tagtext_indexOfAscii(text, open, from);
        if (p < 0)
            break;
        c = tagtext_indexOfAscii(text, close, p);
        if (c < 0)
            break;
        qsizetype end = c + close.size();
        if (QStringView(text).mid(end, 2) == QLatin1String("\r\n"))
            end += 2;
        text.remove(p, end - p);
        from = qMax<qsizetype>(0, p - m + 1);
    }
}

namespace {

// A text as the runs of another text that are kept while elements are
// removed from it: removing elements this way copies nothing until the end.
class TagTextKeptRuns {
public:
    explicit TagTextKeptRuns(QStringView all) : m_all(all)
    {
        if (!all.isEmpty())
            m_runs.push_back({0, all.size(), 0});
    }

    qsizetype Size() const { return m_runs.empty() ? 0 : m_runs.back().start + (m_runs.back().e - m_runs.back().b); }
    bool Whole() const { return m_runs.size() == 1 && m_runs[0].b == 0 && m_runs[0].e == m_all.size(); }

    QChar At(qsizetype v) const
    {
        const Run& r = m_runs[RunOf(v)];
        return m_all[r.b + (v - r.start)];
    }

    // Where the needle first stands at or after `from` (tags ignore the case of a-z); -1 when nowhere.
    qsizetype Find(QStringView needle, qsizetype from) const
    {
        const qsizetype m = needle.size();
        const qsizetype size = Size();
        if (from < 0)
            from = 0;
        if (m == 0 || from > size - m)
            return -1;
        for (qsizetype k = RunOf(from); k < qsizetype(m_runs.size()); ++k) {
            const Run& r = m_runs[k];
            const qsizetype localFrom = r.b + qMax<qsizetype>(0, from - r.start);
            const qsizetype q = tagtext_indexOfAscii(m_all.first(r.e), needle, localFrom);
            qsizetype found = q < 0 ? -1 : r.start + (q - r.b);
            if (k + 1 < qsizetype(m_runs.size())) {
                // A match that runs over the end of this run into the next ones.
                const qsizetype boundary = m_runs[k + 1].start;
                const qsizetype lo = qMax(from, boundary - (m - 1));
                const qsizetype hi = qMin(size, boundary + (m - 1));
                if (hi - lo >= m) {
                    QVarLengthArray<QChar, 128> window;
                    for (qsizetype v = lo; v < hi; ++v)
                        window.append(At(v));
                    const qsizetype w = tagtext_indexOfAscii(QStringView(window.constData(), window.size()), needle, 0);
                    if (w >= 0 && lo + w < boundary && (found < 0 || lo + w < found))
                        found = lo + w;
                }
            }
            if (found >= 0)
                return found;
        }
        return -1;
    }

    // Drops [from, to) of the text.
    void Cut(qsizetype from, qsizetype to)
    {
        std::vector<Run> runs;
        runs.reserve(m_runs.size() + 1);
        for (const Run& r : m_runs) {
            const qsizetype end = r.start + (r.e - r.b);
            if (end <= from || r.start >= to) {
                runs.push_back(r);
                continue;
            }
            if (r.start < from)
                runs.push_back({r.b, r.b + (from - r.start), 0});
            if (end > to)
                runs.push_back({r.b + (to - r.start), r.e, 0});
        }
        qsizetype start = 0;
        for (Run& r : runs) {
            r.start = start;
            start += r.e - r.b;
        }
        m_runs = std::move(runs);
    }

    QString Text() const
    {
        QString result(Size(), Qt::Uninitialized);
        QChar* out = result.data();
        for (const Run& r : m_runs)
            std::memcpy(static_cast<void*>(out + r.start), m_all.constData() + r.b, size_t(r.e - r.b) * sizeof(QChar));
        return result;
    }

private:
    struct Run {
        qsizetype b; // [b, e) of the whole text
        qsizetype e;
        qsizetype start; // where the run begins in the kept text
    };

    qsizetype RunOf(qsizetype v) const
    {
        auto it = std::upper_bound(m_runs.begin(), m_runs.end(), v,
                                   [](qsizetype value, const Run& r) { return value < r.start; });
        return qMax<qsizetype>(0, qsizetype(it - m_runs.begin()) - 1);
    }

    QStringView m_all;
    std::vector<Run> m_runs;
};

} // namespace

QString RemoveXMLTags(const QStringList& names, const QString& text)
{
    TagTextKeptRuns kept(text);
    for (const QString& name : names) {
        const TagTextTagBuf openBuf(name, false);
        const TagTextTagBuf closeBuf(name, true);
        const QStringView open = openBuf.View();
        const QStringView close = closeBuf.View();
        // Each removal may join text to a new opening tag ("<B" + element +
        // ">"), so the next search starts where the joined text could first form one.
        qsizetype from = 0;
        for (;;) {
            const qsizetype p = kept.Find(open, from);
            if (p < 0)
                break;
            const qsizetype c = kept.Find(close, p);
            if (c < 0)
                break;
            qsizetype end = c + close.size();
            if (end + 1 < kept.Size() && kept.At(end) == QLatin1Char('\r') && kept.At(end + 1) == QLatin1Char('\n'))
                end += 2;
            kept.Cut(p, end);
            from = qMax<qsizetype>(0, p - open.size() + 1);
        }
    }
    return kept.Whole() ? text : kept.Text();
}

namespace {

// The index of the name in `names` whose tag ("<" + name + ">" or "</" +
// name + ">", letters a-z in either case) stands at p, or -1; `size` is the
// tag's length and `closing` tells which of the two it is.
qsizetype tagtext_namedTagAt(const QStringList& names, const bool (&starts)[128], QStringView text, qsizetype p,
                             qsizetype& size, bool& closing)
{
    const qsizetype n = text.size();
    qsizetype s = p + 1;
    closing = s < n && text[s] == QLatin1Char('/');
    if (closing)
        ++s;
    // Most tags are passed over by their first letter.
    if (s >= n || (text[s].unicode() < 128 && !starts[tagtext_foldAscii(text[s].unicode())]))
        return -1;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QString& name = names.at(k);
        const qsizetype m = name.size();
        if (s + m >= n || text[s + m] != QLatin1Char('>'))
            continue;
        qsizetype i = 0;
        while (i < m && tagtext_foldAscii(text[s + i].unicode()) == tagtext_foldAscii(name[i].unicode()))
            ++i;
        if (i == m) {
            size = s + m + 1 - p;
            return k;
        }
    }
    return -1;
}

} // namespace

qsizetype XMLTextEndBeforeElements(const QStringList& names, QStringView text)
{
    for (const QString& name : names) {
        if (name.isEmpty() || name.front() == QLatin1Char('/') || name.contains(QLatin1Char('<'))
            || name.contains(QLatin1Char('>')))
            return -1;
    }
    bool starts[128] = {};
    for (const QString& name : names) {
        const char16_t f = tagtext_foldAscii(name.front().unicode());
        if (f < 128)
            starts[f] = true;
        else
            std::fill(std::begin(starts), std::end(starts), true);
    }
    // The first two letters of the names (the second of a one-letter name
    // is its ">"): most tags inside the elements are passed over by them.
    quint64 pairs[128][2] = {};
    bool anyPair = false;
    for (const QString& name : names) {
        const char16_t a = tagtext_foldAscii(name.front().unicode());
        const char16_t b = name.size() > 1 ? tagtext_foldAscii(name.at(1).unicode()) : u'>';
        if (a >= 128 || b >= 128)
            anyPair = true;
        else
            pairs[a][b >> 6] |= quint64(1) << (b & 63);
    }
    const qsizetype n = text.size();
    auto mayBeNamed = [&pairs, anyPair, text, n](qsizetype p) {
        qsizetype s = p + 1;
        if (s < n && text[s] == QLatin1Char('/'))
            ++s;
        if (anyPair || s + 1 >= n)
            return true;
        const char16_t a = tagtext_foldAscii(text[s].unicode());
        const char16_t b = tagtext_foldAscii(text[s + 1].unicode());
        return a >= 128 || b >= 128 || (pairs[a][b >> 6] >> (b & 63) & 1) != 0;
    };
    qsizetype size = 0;
    bool closing = false;
    qsizetype front = -1;
    for (qsizetype p = tagtext_findChar(text, 0, u'<'); p < n; p = tagtext_findChar(text, p + 1, u'<')) {
        if (mayBeNamed(p) && tagtext_namedTagAt(names, starts, text, p, size, closing) >= 0 && !closing) {
            front = p;
            break;
        }
    }
    if (front < 0)
        return n;
    // No tag begun in front of the first element may be completed behind it.
    if (front > 0 && text[front - 1] != QLatin1Char('\n') && text[front - 1] != QLatin1Char('>'))
        return -1;
    qsizetype q = front;
    for (;;) {
        const qsizetype next = tagtext_findChar(text, q, u'<');
        if (next >= n) {
            // What lies behind the elements is kept: it must hold no tag.
            return text.sliced(q).contains(QLatin1Char('>')) ? -1 : front;
        }
        const qsizetype opened = tagtext_namedTagAt(names, starts, text, next, size, closing);
        if (opened < 0 || closing || next != q)
            return -1;
        // The element ends at the first tag of the names in it, which must be
        // its own closing tag.
        qsizetype c = tagtext_findChar(text, next + size, u'<');
        qsizetype which = -1;
        for (; c < n; c = tagtext_findChar(text, c + 1, u'<')) {
            which = mayBeNamed(c) ? tagtext_namedTagAt(names, starts, text, c, size, closing) : -1;
            if (which >= 0)
                break;
        }
        if (c >= n || !closing || which != opened)
            return -1;
        q = c + size;
        if (text.sliced(q).startsWith(QLatin1String("\r\n")))
            q += 2;
    }
}

// ---------------------------------------------------------------------------
// XMLTagNames, XMLTagList

namespace {

inline quint32 tagtext_key(const QChar* name, qsizetype length)
{
    if (length <= 0 || length > XMLTagList::MaxName)
        return 0;
    return quint32(length) | quint32(tagtext_foldAscii(name[0].unicode()) & 0xFF) << 8
           | quint32(tagtext_foldAscii(name[length - 1].unicode()) & 0xFF) << 16
           | quint32(length > 1 ? tagtext_foldAscii(name[1].unicode()) & 0xFF : 0) << 24;
}

} // namespace

quint32 XMLTagList::Key(const QChar* name, qsizetype length)
{
    return tagtext_key(name, length);
}

XMLTagNames::XMLTagNames(const QStringList& names, const QStringList& defaults, quint64 inPlace)
    : m_names(names), m_defaults(defaults), m_inPlace(inPlace)
{
    m_indexed = names.size() < SlotCount / 2;
    for (qsizetype i = 0; i < names.size() && m_indexed; ++i) {
        const QString& name = names.at(i);
        if (name.isEmpty() || name.size() > XMLTagList::MaxName || name.front() == QLatin1Char('/')
            || name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>'))) {
            m_indexed = false;
            break;
        }
        for (qsizetype j = 0; j < i; ++j)
            if (tagtext_upperAscii(names.at(j)) == tagtext_upperAscii(name))
                m_indexed = false; // given twice
        const quint32 key = tagtext_key(name.constData(), name.size());
        quint32 slot = SlotOf(key);
        while (m_slots[slot].index >= 0)
            slot = (slot + 1) % SlotCount;
        m_slots[slot] = {key, qint32(i)};
    }
}

XMLTagList::XMLTagList(const QString& text) : m_text(text)
{
    const QStringView all(text);
    const QChar* t = text.constData();
    const char16_t* u = all.utf16();
    const qsizetype n = text.size();
    for (qsizetype p = tagtext_findChar(all, 0, u'<'); p < n; p = tagtext_findChar(all, p + 1, u'<')) {
        const bool closing = p + 1 < n && t[p + 1] == QLatin1Char('/');
        const qsizetype s = closing ? p + 2 : p + 1;
        const qsizetype stop = qMin(n, s + MaxName + 1);
        // The name runs to the first ">"; names are short, so the ">" is
        // mostly among the next eight characters.
        qsizetype k = s;
#if defined(__SSE2__)
        const __m128i gt = _mm_set1_epi16(short('>'));
        for (; k + 8 <= stop; k += 8) {
            const int mask =
                _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u + k)), gt));
            if (mask != 0) {
                k += qCountTrailingZeroBits(quint32(mask)) / 2;
                break;
            }
        }
#endif
        while (k < stop && t[k] != QLatin1Char('>'))
            ++k;
        m_tags.append({p, k < stop ? tagtext_key(t + s, k - s) : 0u, closing});
    }
}

qsizetype XMLTagList::TagAt(qsizetype from) const
{
    if (from <= 0)
        return 0;
    return std::lower_bound(m_tags.begin(), m_tags.end(), from, [](const Tag& tag, qsizetype p) { return tag.pos < p; })
           - m_tags.begin();
}

inline qsizetype XMLTagList::NameOf(const Tag& tag, const XMLTagNames& names) const
{
    if (tag.key == 0)
        return -1;
    for (quint32 slot = XMLTagNames::SlotOf(tag.key); names.m_slots[slot].index >= 0;
         slot = (slot + 1) % XMLTagNames::SlotCount) {
        if (names.m_slots[slot].key != tag.key)
            continue;
        const qsizetype i = names.m_slots[slot].index;
        const QChar* w = names.m_names.at(i).constData();
        const QChar* c = m_text.constData() + tag.pos + (tag.closing ? 2 : 1);
        const qsizetype length = tag.key & 0xFF;
        qsizetype k = 0;
        while (k < length && (c[k] == w[k] || tagtext_foldAscii(c[k].unicode()) == tagtext_foldAscii(w[k].unicode())))
            ++k;
        if (k == length)
            return i;
    }
    return -1;
}

void XMLTagList::FirstElements(const XMLTagNames& names, qsizetype from, qsizetype limit, XMLFirstElement* out) const
{
    from = qMax<qsizetype>(0, from);
    limit = qMin(limit, m_text.size());
    const qsizetype count = names.Size();
    if (!names.Indexed()) {
        const QList<XMLFirstElement> found =
            FindFirstXMLElements(names.Names(), from < limit ? m_text.mid(from, limit - from) : QString());
        for (qsizetype i = 0; i < count; ++i) {
            out[i] = found.at(i);
            out[i].Begin += from;
            out[i].End += from;
        }
        return;
    }
    QVarLengthArray<qsizetype, 32> open(count, -1);
    QVarLengthArray<bool, 32> closed(count, false);
    for (qsizetype i = 0; i < count; ++i)
        out[i] = XMLFirstElement();
    const QChar* t = m_text.constData();
    for (qsizetype k = TagAt(from); k < m_tags.size(); ++k) {
        const Tag& tag = m_tags[k];
        if (tag.pos >= limit)
            break;
        // Only a tag wholly inside the range counts.
        const qsizetype length = tag.key & 0xFF;
        if (length == 0 || tag.pos + (tag.closing ? 3 : 2) + length > limit)
            continue;
        const qsizetype i = NameOf(tag, names);
        if (i < 0)
            continue;
        XMLFirstElement& e = out[i];
        if (tag.closing) {
            if (open[i] < 0 || closed[i])
                continue;
            closed[i] = true;
            e.Found = true;
            const qsizetype valueStart = open[i] + length + 2;
            if (tag.pos <= valueStart) {
                e.Begin = e.End = valueStart;
            } else {
                e.Begin = valueStart;
                e.End = tag.pos;
                tagtext_trimRange(m_text, e.Begin, e.End);
            }
        } else if (open[i] < 0 || !e.OpenTagAsGiven) {
            if (open[i] < 0) {
                open[i] = tag.pos;
                e.OpenTagFound = true;
            }
            if (QStringView(t + tag.pos + 1, length) == names.Names().at(i))
                e.OpenTagAsGiven = true;
        }
    }
}

void XMLTagList::FirstValues(const XMLTagNames& names, qsizetype from, qsizetype limit, QString* values,
                             XMLFirstElement* elements) const
{
    const qsizetype count = names.Size();
    QVarLengthArray<XMLFirstElement, 32> own(elements ? 0 : count);
    XMLFirstElement* found = elements ? elements : own.data();
    FirstElements(names, from, limit, found);
    for (qsizetype i = 0; i < count; ++i) {
        const XMLFirstElement& e = found[i];
        if (e.Found)
            values[i] = e.End <= e.Begin ? QString()
                        : i < 64 && (names.m_inPlace >> i & 1)
                            ? QString::fromRawData(m_text.constData() + e.Begin, e.End - e.Begin)
                            : m_text.mid(e.Begin, e.End - e.Begin);
        else if (e.OpenTagFound)
            values[i] = QString(); // no closing tag
        else
            values[i] = i < names.Defaults().size() ? names.Defaults().at(i) : QString();
    }
}

qsizetype XMLTagList::EndBeforeElements(const XMLTagNames& names) const
{
    if (!names.Indexed())
        return XMLTextEndBeforeElements(names.Names(), m_text);
    const QStringView text(m_text);
    const qsizetype n = text.size();
    const qsizetype tagCount = m_tags.size();
    qsizetype first = 0;
    while (first < tagCount && (m_tags[first].closing || NameOf(m_tags[first], names) < 0))
        ++first;
    if (first >= tagCount)
        return n;
    const qsizetype front = m_tags[first].pos;
    // No tag begun in front of the first element may be completed behind it.
    if (front > 0 && text[front - 1] != QLatin1Char('\n') && text[front - 1] != QLatin1Char('>'))
        return -1;
    qsizetype q = front;
    qsizetype k = first;
    for (;;) {
        while (k < tagCount && m_tags[k].pos < q)
            ++k;
        if (k >= tagCount) {
            // What lies behind the elements is kept: it must hold no tag.
            return text.sliced(q).contains(QLatin1Char('>')) ? -1 : front;
        }
        const Tag& openTag = m_tags[k];
        const qsizetype opened = NameOf(openTag, names);
        if (opened < 0 || openTag.closing || openTag.pos != q)
            return -1;
        // The element ends at the first tag of the names in it, which must be
        // its own closing tag.
        qsizetype c = k + 1;
        qsizetype which = -1;
        for (; c < tagCount; ++c) {
            which = NameOf(m_tags[c], names);
            if (which >= 0)
                break;
        }
        if (c >= tagCount || !m_tags[c].closing || which != opened)
            return -1;
        q = m_tags[c].pos + (m_tags[c].key & 0xFF) + 3;
        if (text.sliced(q).startsWith(QLatin1String("\r\n")))
            q += 2;
        k = c + 1;
    }
}

QString RemoveXMLTag(const QString& name, const QString& text)
{
    QString result = text;
    RemoveXMLTagFrom(name, result);
    return result;
}

bool GetNextXMLTagName(const QString& text, int& position, QString& tagName)
{
    tagName.clear();
    qsizetype i = qsizetype(position) - 2; // the character at position - 1, 0-based
    if (i < 0)
        i = 0;
    bool inTag = false;
    QString gathered;
    for (const qsizetype n = text.size(); i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            inTag = true;
            gathered.clear();
        } else if (inTag) {
            if (c == QLatin1Char('>')) {
                // The scan starts one character before the position, so an
                // empty tag "<>" whose ">" is at the position would be found
                // again and again: go on behind it.
                if (int(i + 1) == position && gathered.isEmpty()) {
                    inTag = false;
                    continue;
                }
                tagName = gathered;
                position = int(i + 1);
                return true;
            }
            gathered.append(c);
        }
    }
    return false;
}

QString TrimLineBreaks(const QString& text)
{
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' '); };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBreak(text.at(b)))
        ++b;
    while (e > b && isBreak(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

bool FindXMLElementInFile(const QString& fileName, qint64& startOffset, qint64& endOffset, const QString& tag)
{
    if (!QFileInfo(fileName).isFile())
        throw EBRNException(QStringLiteral("File \"") + fileName + QStringLiteral("\" does not exist."));
    if (tag.isEmpty())
        throw EBRNException(QStringLiteral("Tag may not be empty."));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("Unable to open file \"") + fileName + QStringLiteral("\": ")
                            + file.errorString());
    const QByteArray tagBytes = TaggedTextToBytes(tag);
    TagTextPatternMatcher open("<" + tagBytes + ">");
    TagTextPatternMatcher close("</" + tagBytes + ">");

    qint64 offset = startOffset < 0 ? 0 : startOffset;
    if (!file.seek(offset))
        return false;
    qint64 contentStart = -1;
    int depth = 0;
    for (;;) {
        const QByteArray block = file.read(TagTextBlockSize);
        if (block.isEmpty())
            return false;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const char c = block.at(i);
            const qint64 at = offset + i;
            const bool openEnds = open.Feed(c);
            const bool closeEnds = contentStart >= 0 ? close.Feed(c) : false;
            if (contentStart < 0) {
                if (openEnds) {
                    contentStart = at + 1;
                    depth = 1;
                }
            } else if (openEnds) {
                ++depth;
            } else if (closeEnds) {
                if (--depth == 0) {
                    startOffset = contentStart;
                    endOffset = at - close.Size();
                    return true;
                }
            }
        }
        offset += block.size();
    }
}

void WriteXMLFile(const QString& text, const QString& fileName, bool onlyIfChanged, QStringList* fileList)
{
    const QByteArray bytes = TaggedTextToBytes(QLatin1String(XMLFileHeader) + text + QLatin1String("\r\n"));
    bool write = true;
    if (onlyIfChanged) {
        QFile old(fileName);
        if (old.exists() && old.size() == bytes.size() && old.open(QIODevice::ReadOnly))
            write = old.readAll() != bytes;
    }
    if (write && TSaveBatch::Current()) {
        TSaveBatch::Current()->Add(fileName, bytes);
    } else if (write) {
        QSaveFile file(fileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EBRNException(QStringLiteral("Unable to write file \"") + fileName + QStringLiteral("\": ")
                                + file.errorString());
    }
    if (fileList)
        fileList->append(fileName);
}

// What the damage scan does to an index: it meets the tags of a text one
// after another and records the opening and closing tags of the index's names.
struct XMLElementIndexFiller {
    static void Start(XMLElementIndex& index, const QString& text)
    {
        index.m_filled = false;
        index.m_textSize = text.size();
        for (XMLElementIndex::Name& name : index.m_names) {
            name.Entries.clear();
            name.Pending = 0;
        }
    }
    // Whether the scan should record anything: offsets are kept in 32 bits.
    static bool Wanted(const XMLElementIndex& index)
    {
        if (index.m_textSize >= qsizetype(XMLElementIndex::NoClose))
            return false;
        for (const XMLElementIndex::Name& name : index.m_names)
            if (name.Indexed)
                return true;
        return false;
    }
    static void Finish(XMLElementIndex& index, bool intact)
    {
        index.m_filled = intact;
        if (!intact)
            for (XMLElementIndex::Name& name : index.m_names)
                std::vector<XMLElementIndex::Entry>().swap(name.Entries);
    }
    static bool Indexed(const XMLElementIndex& index, qsizetype name)
    {
        return index.m_names[size_t(name)].Indexed;
    }
    // The number of the indexed name standing in t[nameStart, nameStart +
    // nameSize), -1 for any other: most tags are passed over by their
    // length and first letter.
    static inline qsizetype NameAt(const XMLElementIndex& index, const char16_t* t, qsizetype nameStart,
                                   qsizetype nameSize)
    {
        if (nameSize >= 64)
            return -1;
        const char16_t first = tagtext_foldAscii(t[nameStart]);
        if (first < 128 ? !((index.m_lengthsByFirst[first] >> nameSize) & 1u) : !index.m_highFirst)
            return -1;
        for (size_t i = 0; i < index.m_names.size(); ++i) {
            const XMLElementIndex::Name& name = index.m_names[i];
            if (!name.Indexed || name.Size != nameSize)
                continue;
            const QChar* w = name.Given.constData();
            qsizetype k = 0;
            while (k < nameSize && tagtext_foldAscii(t[nameStart + k]) == tagtext_foldAscii(w[k].unicode()))
                ++k;
            if (k == nameSize)
                return qsizetype(i);
        }
        return -1;
    }
    static inline void Open(XMLElementIndex& index, qsizetype name, qsizetype p)
    {
        index.m_names[size_t(name)].Entries.push_back({quint32(p), XMLElementIndex::NoClose});
    }
    // A closing tag is the first one of every element of its name still
    // waiting for one.
    static inline void Close(XMLElementIndex& index, qsizetype name, qsizetype p)
    {
        XMLElementIndex::Name& n = index.m_names[size_t(name)];
        for (size_t i = n.Pending; i < n.Entries.size(); ++i)
            n.Entries[i].Close = quint32(p);
        n.Pending = n.Entries.size();
    }
};

XMLElementIndex::XMLElementIndex(const QStringList& names)
{
    m_names.resize(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& given = names.at(i);
        Name& name = m_names[size_t(i)];
        name.Given = given;
        name.Size = given.size();
        bool plain = !given.isEmpty() && given.size() < 64 && given.front() != QLatin1Char('/');
        for (const QChar c : given)
            plain = plain && c != QLatin1Char('<') && c != QLatin1Char('>');
        // A name matching where another indexed name already does adds nothing.
        if (plain && NameIndex(given) >= 0)
            plain = false;
        name.Indexed = plain;
        if (!plain)
            continue;
        const char16_t first = tagtext_foldAscii(given.front().unicode());
        if (first < 128)
            m_lengthsByFirst[first] |= quint64(1) << given.size();
        else
            m_highFirst = true;
    }
}

bool XMLElementIndex::IsIndexedAs(qsizetype which, QStringView name) const
{
    const Name& n = m_names[size_t(which)];
    if (!n.Indexed || n.Size != name.size())
        return false;
    for (qsizetype k = 0; k < n.Size; ++k)
        if (tagtext_foldAscii(n.Given.at(k).unicode()) != tagtext_foldAscii(name.at(k).unicode()))
            return false;
    return true;
}

qsizetype XMLElementIndex::NameIndex(QStringView name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (IsIndexedAs(qsizetype(i), name))
            return qsizetype(i);
    return -1;
}

bool XMLElementIndex::FindRange(qsizetype name, qsizetype base, qsizetype& from, const QString& text, qsizetype limit,
                                qsizetype& begin, qsizetype& end) const
{
    if (!tagtext_clampRange(text, from, limit))
        return false;
    const Name& n = m_names[size_t(name)];
    const qsizetype openSize = n.Size + 2;
    const qsizetype closeSize = n.Size + 3;
    // The first opening tag at or behind `from`; only tags wholly in front
    // of the limit count, as a search of text[0, limit) finds them.
    const qsizetype at = base + from;
    const auto e = std::lower_bound(n.Entries.begin(), n.Entries.end(), at,
                                    [](const Entry& entry, qsizetype offset) { return qsizetype(entry.Open) < offset; });
    if (e == n.Entries.end() || qsizetype(e->Open) - base + openSize > limit)
        return false;
    if (e->Close == NoClose || qsizetype(e->Close) - base + closeSize > limit)
        return false;
    return tagtext_elementRange(text, qsizetype(e->Open) - base, qsizetype(e->Close) - base, openSize, closeSize,
                                from, begin, end);
}

XMLFirstElement XMLElementIndex::First(qsizetype name, qsizetype base, const QString& text) const
{
    XMLFirstElement first;
    const Name& n = m_names[size_t(name)];
    const qsizetype openSize = n.Size + 2;
    const qsizetype closeSize = n.Size + 3;
    auto e = std::lower_bound(n.Entries.begin(), n.Entries.end(), base,
                              [](const Entry& entry, qsizetype offset) { return qsizetype(entry.Open) < offset; });
    // The first element, as FindRange from the start of the text finds it.
    if (e != n.Entries.end() && qsizetype(e->Open) - base + openSize <= text.size() && e->Close != NoClose
        && qsizetype(e->Close) - base + closeSize <= text.size()) {
        qsizetype from = 0;
        first.Found = tagtext_elementRange(text, qsizetype(e->Open) - base, qsizetype(e->Close) - base, openSize,
                                           closeSize, from, first.Begin, first.End);
    }
    for (; e != n.Entries.end() && qsizetype(e->Open) - base + openSize <= text.size(); ++e) {
        first.OpenTagFound = true;
        if (QStringView(text).sliced(qsizetype(e->Open) - base + 1, n.Size) == n.Given) {
            first.OpenTagAsGiven = true;
            break;
        }
    }
    return first;
}

namespace {
thread_local XMLElementIndexScope* tagtext_innermostScope = nullptr;
} // namespace

XMLElementIndexScope::XMLElementIndexScope(const XMLElementIndex& index, const QString& window, qsizetype base)
    : m_index(&index), m_data(window.constData()), m_size(window.size()), m_base(base),
      m_outer(tagtext_innermostScope)
{
    tagtext_innermostScope = this;
}

XMLElementIndexScope::~XMLElementIndexScope()
{
    tagtext_innermostScope = m_outer;
}

const XMLElementIndex* XMLElementIndexScope::For(const QString& text, qsizetype& base)
{
    // Addresses are compared as numbers: the text may lie in other memory.
    const quintptr data = quintptr(text.constData());
    for (const XMLElementIndexScope* s = tagtext_innermostScope; s; s = s->m_outer) {
        const quintptr windowData = quintptr(s->m_data);
        if (!s->m_index->IsFilled() || s->m_size <= 0 || data < windowData
            || data > windowData + quintptr(s->m_size) * sizeof(QChar) || (data - windowData) % sizeof(QChar) != 0)
            continue;
        const qsizetype offset = qsizetype((data - windowData) / sizeof(QChar));
        if (offset + text.size() > s->m_size || s->m_base < 0
            || s->m_base + s->m_size > s->m_index->TextSize())
            continue;
        base = s->m_base + offset;
        return s->m_index;
    }
    return nullptr;
}

namespace {

// The first q at or after `from` where t[q] ends a tag's text (">", "<", LF
// or CR); n when there is none. Eight characters are compared at a time.
inline qsizetype tagtext_findTagEnd(const char16_t* t, qsizetype from, qsizetype n)
{
    qsizetype q = from;
#if defined(__SSE2__)
    const __m128i gt = _mm_set1_epi16(short(u'>'));
    const __m128i lt = _mm_set1_epi16(short(u'<'));
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    for (; q + 8 <= n; q += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + q));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(x, gt), _mm_cmpeq_epi16(x, lt)),
                                         _mm_or_si128(_mm_cmpeq_epi16(x, lf), _mm_cmpeq_epi16(x, cr)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return q + qCountTrailingZeroBits(quint32(mask)) / 2;
    }
#endif
    while (q < n && t[q] != u'>' && t[q] != u'<' && t[q] != u'\n' && t[q] != u'\r')
        ++q;
    return q;
}

// Whether t[a, a + size) and t[b, b + size) are the same name, the letters
// a-z and A-Z taken as the same; a < b, b + size < n (the text's size).
// Eight characters are compared at a time, a shorter rest too where eight
// can be read.
inline bool tagtext_sameNameAt(const char16_t* t, qsizetype a, qsizetype b, qsizetype size, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // Folds A-Z to a-z: the characters above '@' and below '[' gain 0x20.
    const __m128i above = _mm_set1_epi16(short(u'A' - 1));
    const __m128i below = _mm_set1_epi16(short(u'Z' + 1));
    const __m128i bit = _mm_set1_epi16(0x20);
    auto fold = [&](__m128i x) {
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(x, above), _mm_cmplt_epi16(x, below));
        return _mm_or_si128(x, _mm_and_si128(upper, bit));
    };
    for (; i < size && b + i + 8 <= n; i += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + b + i));
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(fold(x), fold(y)));
        const int wanted = size - i >= 8 ? 0xFFFF : int((1u << (2 * (size - i))) - 1);
        if ((same & wanted) != wanted)
            return false;
    }
#endif
    for (; i < size; ++i)
        if (tagtext_foldAscii(t[a + i]) != tagtext_foldAscii(t[b + i]))
            return false;
    return true;
}

// FindXMLDamage; when indexing, the elements of the index's names are also
// recorded in it.
template <bool Indexing>
XMLDamage tagtext_findDamage(const QString& text, XMLElementIndex* index)
{
    // An element still open: where its name lies in the text (no copy) and a
    // hash of the name with a-z and A-Z taken as the same.
    struct Open {
        qsizetype Offset; // of its "<"
        qsizetype NameStart;
        qsizetype NameSize;
        quint64 Hash;
    };
    std::vector<Open> stack;
    // How many elements of a name hash are open, so a closing tag without an
    // opening one is passed over without searching the stack: a small table
    // of its own (a text has few names), probed linearly, kept half empty.
    struct Count {
        quint64 Hash;
        qsizetype N; // -1: a free slot
    };
    std::vector<Count> counts(64, Count{0, -1});
    qsizetype used = 0;
    auto slotOf = [&counts](quint64 hash) -> Count& {
        const size_t mask = counts.size() - 1;
        size_t i = size_t(hash ^ (hash >> 29)) & mask;
        while (counts[i].N >= 0 && counts[i].Hash != hash)
            i = (i + 1) & mask;
        return counts[i];
    };
    auto openCountOf = [&](quint64 hash) -> qsizetype& {
        Count* slot = &slotOf(hash);
        if (slot->N < 0) {
            if (2 * (used + 1) > qsizetype(counts.size())) {
                std::vector<Count> old(counts.size() * 2, Count{0, -1});
                old.swap(counts);
                for (const Count& c : old)
                    if (c.N >= 0)
                        slotOf(c.Hash) = c;
                slot = &slotOf(hash);
            }
            *slot = Count{hash, 0};
            ++used;
        }
        return slot->N;
    };
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    XMLDamage damage;
    auto lineOf = [&text](qsizetype offset) {
        return int(QStringView(text).left(offset).count(QLatin1Char('\n'))) + 1;
    };
    auto hashOf = [t](qsizetype from, qsizetype size) {
        quint64 h = 1469598103934665603ULL;
        for (qsizetype i = from; i < from + size; ++i)
            h = (h ^ tagtext_foldAscii(t[i])) * 1099511628211ULL;
        return h;
    };
    auto sameName = [t](const Open& o, qsizetype from, qsizetype size, quint64 hash) {
        if (o.Hash != hash || o.NameSize != size)
            return false;
        for (qsizetype i = 0; i < size; ++i)
            if (tagtext_foldAscii(t[o.NameStart + i]) != tagtext_foldAscii(t[from + i]))
                return false;
        return true;
    };
    auto nameOf = [&text](const Open& o) { return tagtext_upperAscii(text.mid(o.NameStart, o.NameSize)); };
    // The first closing tag that does not close the innermost element.
    auto noteMismatch = [&](qsizetype at, qsizetype nameStart, qsizetype nameSize) {
        if (damage.Mismatched)
            return;
        damage.Mismatched = true;
        damage.MismatchOffset = at;
        damage.MismatchLine = lineOf(at);
        const QString closing = tagtext_upperAscii(text.mid(nameStart, nameSize));
        if (stack.empty()) {
            damage.MismatchMessage = QStringLiteral("the closing tag </%1> at line %2 (offset %3) closes no element")
                                         .arg(closing)
                                         .arg(damage.MismatchLine)
                                         .arg(at);
            return;
        }
        const Open& innermost = stack.back();
        damage.MismatchMessage =
            QStringLiteral("the element <%1> opened at line %2 (offset %3) is closed by </%4> at line %5 (offset %6)")
                .arg(nameOf(innermost))
                .arg(lineOf(innermost.Offset))
                .arg(innermost.Offset)
                .arg(closing)
                .arg(damage.MismatchLine)
                .arg(at);
    };
    qsizetype p = tagtext_findChar(text, 0, u'<');
    while (p < n) {
        const qsizetype q = tagtext_findTagEnd(t, p + 1, n);
        if (q >= n) {
            damage.Damaged = true;
            damage.Offset = p;
            damage.Line = lineOf(p);
            damage.Message = QStringLiteral("the text ends inside the tag at line %1 (offset %2)")
                                 .arg(damage.Line)
                                 .arg(p);
            return damage;
        }
        if (t[q] == u'>' && q > p + 1 && t[p + 1] != u'?' && t[p + 1] != u'!') {
            const bool closing = t[p + 1] == u'/';
            const qsizetype nameStart = p + (closing ? 2 : 1);
            const qsizetype nameSize = q - nameStart;
            // Only names of elements are indexed: "<?", "<!" and a "<" whose
            // tag breaks off never stand where "<" + name + ">" stands.
            [[maybe_unused]] qsizetype indexed = -1;
            if constexpr (Indexing) {
                if (nameSize > 0) {
                    indexed = XMLElementIndexFiller::NameAt(*index, t, nameStart, nameSize);
                    if (indexed >= 0) {
                        if (closing)
                            XMLElementIndexFiller::Close(*index, indexed, p);
                        else
                            XMLElementIndexFiller::Open(*index, indexed, p);
                    }
                }
            }
            if (!closing && nameSize > 0) {
                // Most elements hold a value: an opening tag followed by its
                // own closing tag ("<NAME>value</NAME>") opens and closes
                // nothing else, and is passed over as a whole.
                const qsizetype r = tagtext_findChar(text, q + 1, u'<');
                const qsizetype closeName = r + 2;
                if (closeName + nameSize < n && t[r + 1] == u'/' && t[closeName + nameSize] == u'>') {
                    if (tagtext_sameNameAt(t, nameStart, closeName, nameSize, n)) {
                        if constexpr (Indexing) {
                            if (indexed >= 0)
                                XMLElementIndexFiller::Close(*index, indexed, r);
                        }
                        p = tagtext_findChar(text, closeName + nameSize + 1, u'<');
                        continue;
                    }
                }
            }
            if (!closing) {
                const quint64 hash = hashOf(nameStart, nameSize);
                stack.push_back({p, nameStart, nameSize, hash});
                ++openCountOf(hash);
            } else if (nameSize > 0) {
                if (!stack.empty() && stack.back().NameSize == nameSize
                    && tagtext_sameNameAt(t, stack.back().NameStart, nameStart, nameSize, n)) {
                    // The usual case: it closes the innermost element (its
                    // name compared, not hashed).
                    --openCountOf(stack.back().Hash);
                    stack.pop_back();
                } else {
                    noteMismatch(p, nameStart, nameSize);
                    const quint64 hash = hashOf(nameStart, nameSize);
                    if (openCountOf(hash) > 0) {
                        // Open somewhere below, unless only the hash is alike.
                        qsizetype at = qsizetype(stack.size()) - 1;
                        while (at >= 0 && !sameName(stack[size_t(at)], nameStart, nameSize, hash))
                            --at;
                        while (at >= 0 && qsizetype(stack.size()) > at) {
                            --openCountOf(stack.back().Hash);
                            stack.pop_back();
                        }
                    }
                }
            }
        }
        p = tagtext_findChar(text, q, u'<');
    }
    if (stack.empty())
        return damage;
    const Open& innermost = stack.back();
    damage.Damaged = true;
    damage.Element = nameOf(innermost);
    damage.Offset = innermost.Offset;
    damage.Line = lineOf(innermost.Offset);
    damage.Message = QStringLiteral("the element <%1> opened at line %2 (offset %3) is not closed before the text ends")
                         .arg(damage.Element)
                         .arg(damage.Line)
                         .arg(innermost.Offset);
    if (stack.size() > 1)
        damage.Message += QStringLiteral(", nor is <%1> around it").arg(nameOf(stack.front()));
    return damage;
}

} // namespace

XMLDamage FindXMLDamage(const QString& text)
{
    return tagtext_findDamage<false>(text, nullptr);
}

XMLDamage FindXMLDamage(const QString& text, XMLElementIndex& index)
{
    XMLElementIndexFiller::Start(index, text);
    if (!XMLElementIndexFiller::Wanted(index))
        return tagtext_findDamage<false>(text, nullptr);
    const XMLDamage damage = tagtext_findDamage<true>(text, &index);
    XMLElementIndexFiller::Finish(index, !damage.Damaged);
    return damage;
}

XMLDamage FindXMLDamageAndFirstElements(const QString& text, const QStringList& names,
                                        QList<XMLFirstElement>& firstElements)
{
    XMLElementIndex index(names);
    const XMLDamage damage = FindXMLDamage(text, index);
    firstElements.clear();
    firstElements.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (index.IsFilled() && XMLElementIndexFiller::Indexed(index, i)) {
            firstElements.append(index.First(i, 0, text));
            continue;
        }
        // Names the index does not hold (and every name of a text it could
        // not index) are searched for on their own.
        const QString& name = names.at(i);
        XMLFirstElement e;
        qsizetype from = 0;
        e.Found = FindXMLTagRange(name, from, text, text.size(), e.Begin, e.End);
        e.OpenTagFound = tagtext_indexOfAscii(text, TagTextTagBuf(name, false).View(), 0) >= 0;
        e.OpenTagAsGiven = text.contains(QLatin1Char('<') + name + QLatin1Char('>'));
        firstElements.append(e);
    }
    return damage;
}

namespace {

// Raises for damage found in the text, or for a text without the root element.
void tagtext_raiseIfDamaged(const XMLDamage& damage, const QString& text, const QString& what,
                            const QString& rootTag)
{
    if (damage.Damaged)
        throw EBRNException(QStringLiteral("%1 is damaged: %2.").arg(what, damage.Message));
    if (damage.Mismatched)
        throw EBRNException(QStringLiteral("%1 is damaged: %2.").arg(what, damage.MismatchMessage));
    if (!rootTag.isEmpty()) {
        const TagTextTagBuf open(rootTag, false);
        if (tagtext_indexOfAscii(text, open.View(), 0) < 0)
            throw EBRNException(QStringLiteral("%1 is damaged: it holds no element <%2>.")
                                    .arg(what, tagtext_upperAscii(rootTag)));
    }
}

} // namespace

void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag, const QStringList& names,
                    QList<XMLFirstElement>& firstElements)
{
    tagtext_raiseIfDamaged(FindXMLDamageAndFirstElements(text, names, firstElements), text, what, rootTag);
}

void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag)
{
    tagtext_raiseIfDamaged(FindXMLDamage(text), text, what, rootTag);
}

void CheckXMLIntact(const QString& text, const QString& what, const QString& rootTag, XMLElementIndex& index)
{
    tagtext_raiseIfDamaged(FindXMLDamage(text, index), text, what, rootTag);
}

qsizetype XMLOpeningTagBefore(const QString& text, qsizetype valueBegin)
{
    return valueBegin > 0 ? text.lastIndexOf(QLatin1Char('<'), valueBegin - 1) : -1;
}

void CheckXMLListGap(const QString& text, qsizetype from, qsizetype to, const QString& what, const QString& listTag,
                     const QString& tag)
{
    from = qMax<qsizetype>(from, 0);
    to = qMin(to, text.size());
    qsizetype at = from;
    while (at < to) {
        const char16_t u = text.at(at).unicode();
        if (u != u' ' && u != u'\t' && u != u'\r' && u != u'\n')
            break;
        ++at;
    }
    if (at >= to)
        return;
    // What stands there: a tag's name, or the start of a text.
    QString found;
    if (text.at(at) == u'<') {
        const qsizetype end = tagtext_findTagEnd(reinterpret_cast<const char16_t*>(text.utf16()), at + 1, to);
        found = QLatin1Char('<') + text.mid(at + 1, qMin<qsizetype>(end - at - 1, 64)) + QLatin1Char('>');
    } else {
        found = QLatin1Char('"') + text.mid(at, 20).simplified() + QLatin1Char('"');
    }
    const int line = int(QStringView(text).left(at).count(QLatin1Char('\n'))) + 1;
    throw EBRNException(QStringLiteral("%1 is damaged: the list <%2> holds %3 at line %4 (offset %5), which is no "
                                       "element <%6>.")
                            .arg(what, tagtext_upperAscii(listTag), found)
                            .arg(line)
                            .arg(at)
                            .arg(tagtext_upperAscii(tag)));
}
