/*
 * Keeps the text of an INI file in memory, answers reads by section and key, and writes it back
 * with comments, blank lines and line order kept. SetText cuts the text into small records that
 * point into m_text; ParseLine classes each line and collects name hashes, from which BuildIndex
 * makes the sections, the chains of keys and two indexes sorted by hash. Lookups search these
 * indexes and parse the line found again for its name or value. WriteString puts changed lines
 * into m_own, leaves m_text alone and calls Rebuild, because sections, chains and indexes hold
 * line numbers that must match m_lines.
 */
#include "foundation/IniFile.h"

#include "foundation/FileUtils.h"
#include "foundation/RadixSort.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

// Accepts an optional sign followed by decimal digits only; blanks, a lone sign and numbers
// outside the int range give false and leave *value untouched. A null value just tests the text.
bool TIniFile::ParseInteger(const QString& text, int* value)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        negative = text.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i >= text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        result = result * 10 + (c.unicode() - '0');
        // Stops long digit strings before the 64-bit sum can overflow. 2147483648 itself must pass
        // here because the sign is applied later: "-2147483648" is valid, while "2147483648" is
        // turned down by the range check below.
        if (result > qint64(2147483648LL))
            return false;
    }
    if (negative)
        result = -result;
    if (result > 2147483647LL || result < -2147483648LL)
        return false;
    if (value)
        *value = int(result);
    return true;
}

// The old content is dropped before the file is opened, so after a failure the object is empty
// rather than still holding the previous file. error may be null.
bool TIniFile::LoadFromFile(const QString& fileName, QString* error)
{
    Clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    SetText(DecodeTextBytes(bytes));
    return true;
}

// Writes one byte per character while every character fits Latin-1; a single one above 0xFF turns
// the whole file into UTF-8, without a byte order mark. Lines loaded with lone LF or CR breaks are
// saved with CR LF, as GetText joins them.
bool TIniFile::SaveToFile(const QString& fileName, QString* error) const
{
    const QString text = GetText();
    bool latin1 = true;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    QSaveFile file(fileName);
    // QSaveFile replaces the target only in commit(), so a failed open or write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

namespace {

// Covers tabs and all other control characters up to the space, but not the no-break space (160),
// which stays part of a name or value.
bool ini_IsBlank(QChar c) { return c.unicode() <= 32; }

// The code point at i (a surrogate pair read as one), case-folded; i moves
// behind it.
char32_t ini_FoldedAt(QStringView s, qsizetype& i)
{
    const char16_t u = s[i].unicode();
    ++i;
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') ? char32_t(u + 32) : char32_t(u);
    char32_t code = u;
    // An unpaired surrogate is not joined with anything and is folded as it stands, so damaged
    // text still compares and hashes consistently.
    if (QChar::isHighSurrogate(u) && i < s.size() && s[i].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(u, s[i].unicode());
        ++i;
    }
    return QChar::toCaseFolded(code);
}

// [begin, end) of view trimmed of blanks and control characters.
void ini_Trim(QStringView text, qsizetype& begin, qsizetype& end)
{
    while (begin < end && ini_IsBlank(text[begin]))
        ++begin;
    while (end > begin && ini_IsBlank(text[end - 1]))
        --end;
}

} // namespace

// Must give equal hashes for any two names SameName calls equal, or lookups would miss them. Hence
// both fold through ini_FoldedAt outside ASCII: the Kelvin sign (U+212A) folds to "k" and hashes
// like a plain "K".
quint32 TIniFile::HashName(QStringView name)
{
    quint32 h = 2166136261u;
    const char16_t* u = name.utf16();
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = u[i];
        // The subtraction wraps in 16 bits, so characters below "A" become large numbers and one
        // comparison tests both ends of the range.
        if (c < 0x80) {
            // Letters a-z and A-Z fold to the same: the common case, inline.
            h = (h ^ quint32(char16_t(c - 'A') < 26 ? c + 32 : c)) * 16777619u;
            ++i;
        } else {
            h = (h ^ quint32(ini_FoldedAt(name, i))) * 16777619u;
        }
    }
    // Spread the low bits.
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

// Mixes the section number into the name's hash, so that a key name used in many sections does not
// form one long run of equal hashes. BuildIndex and FindKeyLine must both go through here; two
// sections can still collide, so the section is compared as well.
quint32 TIniFile::KeyHash(quint32 nameHash, int section)
{
    quint32 h = nameHash ^ (quint32(section + 1) * 0x9e3779b1u);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Compares without regard to case, without building folded copies. The two positions advance
// separately because a character may take one unit or two.
bool TIniFile::SameName(QStringView a, QStringView b)
{
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t p = x[i], q = y[j];
        if (p < 0x80 && q < 0x80) {
            // Setting bit 0x20 makes upper and lower case alike, but also pairs such as "@" and
            // "`" or "[" and "{". The second test therefore demands a letter: "{" minus "a" is 26,
            // so "[" and "{" stay different.
            if (p != q && (char16_t(p | 0x20) != char16_t(q | 0x20) || char16_t((p | 0x20) - 'a') >= 26))
                return false;
            ++i;
            ++j;
        } else if (ini_FoldedAt(a, i) != ini_FoldedAt(b, j)) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

// The view points into m_text or m_own and is valid only until that text is changed. A negative
// Start selects m_own: -1 is element 0, -2 is element 1.
QStringView TIniFile::LineText(const TLine& line) const
{
    if (line.Start < 0)
        return QStringView(m_own[size_t(-1 - line.Start)]);
    // A stored length of LongLine means "this long or longer", since AddLine caps it there; the
    // real end is then found by scanning to the next break.
    if (line.Length < LongLine)
        return QStringView(m_text).sliced(line.Start, qsizetype(line.Length));
    const QChar* t = m_text.constData();
    const qsizetype n = m_text.size();
    qsizetype end = line.Start;
    while (end < n && t[end].unicode() != u'\r' && t[end].unicode() != u'\n')
        ++end;
    return QStringView(m_text).sliced(line.Start, end - line.Start);
}

// Names and values are found again when asked for rather than kept beside
// every line: lines stay small, and lines are read in order.
QStringView TIniFile::NameOf(int line) const
{
    return Parse(LineText(m_lines[size_t(line)])).Name;
}

QStringView TIniFile::ValueOf(int line) const
{
    return Parse(LineText(m_lines[size_t(line)])).Value;
}

// Sorts entries by hash and keeps only the first of equal names. A run of one needs no comparison;
// for longer runs the callback decides, calling keep for each entry that stays. It relies on the
// sort leaving entries of equal hash in line order, so that "first" means first in the file.
void TIniFile::IndexByHash(std::vector<TEntry>& entries,
                           const std::function<void(size_t, size_t, const std::function<void(size_t)>&)>& sameHash)
{
    RadixSortStable32(entries, [](const TEntry& e) { return e.Hash; });
    // Entries kept are moved down over those dropped: the index needs no
    // list of its own.
    size_t kept = 0;
    // The write position never passes i, as each entry is kept at most once and in rising order.
    // Callbacks may therefore still read the entries behind i, but must copy what they need of
    // entry i before keeping it.
    const std::function<void(size_t)> keep = [&entries, &kept](size_t i) { entries[kept++] = entries[i]; };
    for (size_t run = 0; run < entries.size();) {
        size_t end = run + 1;
        while (end < entries.size() && entries[end].Hash == entries[run].Hash)
            ++end;
        if (end - run == 1)
            entries[kept++] = entries[run];
        else
            sameHash(run, end, keep);
        run = end;
    }
    entries.resize(kept);
}

void TIniFile::AddLine(qsizetype start, qsizetype length)
{
    static_assert(sizeof(TLine) == 16, "a line takes 16 bytes");
    TLine line;
    line.Start = start;
    line.Length = quint64(qMin(length, qsizetype(LongLine)));
    m_lines.push_back(line);
}

// Replaces everything, including lines written before. Blank lines get records too, so the index
// of a record plus one is its line number in the text.
void TIniFile::SetText(const QString& text)
{
    Clear();
    m_text = text;
    // Lines end at CR LF, CR or LF; a last line without a break counts when
    // it holds anything.
    const QChar* t = m_text.constData();
    const qsizetype n = m_text.size();
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        // A CR directly before an LF is not counted, so the pair counts once: "a", CR LF, "b", CR,
        // "c" has two breaks and gives three lines.
        breaks += (c == '\n') | (c == '\r' && (i + 1 == n || t[i + 1].unicode() != '\n'));
    }
    m_lines.reserve(size_t(breaks) + 1);
    // Lines are parsed as they are cut, while they are still in the caches.
    std::vector<TEntry> headers;
    std::vector<quint32> keyNameHashes; // of every key line, in order
    headers.reserve(size_t(breaks) + 1);
    keyNameHashes.reserve(size_t(breaks) + 1);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c != '\r' && c != '\n')
            continue;
        AddLine(start, i - start);
        ParseLine(int(m_lines.size()) - 1, QStringView(m_text).sliced(start, i - start), headers, keyNameHashes);
        // Skips the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == '\r' && i + 1 < n && t[i + 1].unicode() == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        AddLine(start, n - start);
        ParseLine(int(m_lines.size()) - 1, QStringView(m_text).sliced(start), headers, keyNameHashes);
    }
    BuildIndex(headers, keyNameHashes);
}

// Every line gets CR LF, including a last one that had no break when loaded; the 2 in the size sum
// is for that pair.
QString TIniFile::GetText() const
{
    qsizetype size = 0;
    for (const TLine& line : m_lines)
        size += LineText(line).size() + 2;
    QString text;
    text.reserve(size);
    for (const TLine& line : m_lines) {
        text += LineText(line);
        text += QLatin1String("\r\n");
    }
    return text;
}

void TIniFile::Clear()
{
    m_text.clear();
    m_own.clear();
    m_lines.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
}

// Kind stays 0 for blanks, comments and anything unrecognised, is 1 for a header and 2 for a key.
// The views returned point into text.
TIniFile::TParts TIniFile::Parse(QStringView text)
{
    TParts parts;
    qsizetype b = 0, e = text.size();
    ini_Trim(text, b, e);
    if (b == e || text[b] == QLatin1Char(';'))
        return parts;
    // Tested before the "=", so "[x=1]" is a header named "x=1", while "[a]=b" does not end in "]"
    // and becomes a key named "[a]".
    if (text[b] == QLatin1Char('[') && text[e - 1] == QLatin1Char(']') && e - b >= 2) {
        qsizetype nb = b + 1, ne = e - 1;
        ini_Trim(text, nb, ne);
        parts.Kind = 1;
        parts.Name = text.sliced(nb, ne - nb);
        return parts;
    }
    // The first "=" divides the line: " Path = a=b " gives the name "Path" and the value "a=b". A
    // ";" further along is ordinary text and stays in the value.
    const qsizetype eq = text.sliced(b, e - b).indexOf(QLatin1Char('='));
    if (eq < 0)
        return parts;
    qsizetype kb = b, ke = b + eq, vb = b + eq + 1, ve = e;
    ini_Trim(text, kb, ke);
    ini_Trim(text, vb, ve);
    parts.Kind = 2;
    parts.Name = text.sliced(kb, ke - kb);
    parts.Value = text.sliced(vb, ve - vb);
    return parts;
}

// Resets all that BuildIndex sets on a line, so that Rebuild can run over lines indexed before.
// The hashes are pushed in line order, one per key line, which BuildIndex depends on.
void TIniFile::ParseLine(int index, QStringView text, std::vector<TEntry>& headers,
                         std::vector<quint32>& keyNameHashes)
{
    TLine& line = m_lines[size_t(index)];
    const TParts parts = Parse(text);
    line.Kind = quint64(parts.Kind);
    line.Repeated = false;
    line.NextKey = -1;
    line.Section = -1;
    if (line.Kind == 1)
        headers.push_back(TEntry{HashName(parts.Name), index});
    else if (line.Kind == 2)
        keyNameHashes.push_back(HashName(parts.Name));
}

// Parses every line again, so each WriteString costs time in proportion to the whole file. Needed
// after any change to m_lines or to a line's text.
void TIniFile::Rebuild()
{
    std::vector<TEntry> headers;
    std::vector<quint32> keyNameHashes;
    // Room for every line (memory not used is not touched): no copying as
    // the lists grow.
    headers.reserve(m_lines.size());
    keyNameHashes.reserve(m_lines.size());
    for (int i = 0; i < int(m_lines.size()); ++i)
        ParseLine(i, LineText(m_lines[size_t(i)]), headers, keyNameHashes);
    BuildIndex(headers, keyNameHashes);
}

// Expects freshly parsed lines and the two lists filled for exactly those lines. headers is used
// up: it is sorted, thinned and moved into m_sectionIndex.
void TIniFile::BuildIndex(std::vector<TEntry>& headers, const std::vector<quint32>& keyNameHashes)
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
    const int count = int(m_lines.size());

    // Section headers, sorted by the hash of their names. A header whose name
    // came before continues that section: only names that share a hash are
    // compared, and only repeated headers are noted (line, first line), so a
    // large file is read in order.
    std::vector<std::pair<qint32, qint32>> repeatedHeaders;
    std::vector<bool> done;
    IndexByHash(headers, [&](size_t run, size_t end, const std::function<void(size_t)>& keep) {
        done.assign(end - run, false);
        for (size_t i = run; i < end; ++i) {
            if (done[i - run])
                continue;
            // Copied because keep may move entries, and the inner loop goes on comparing with it.
            const TEntry first = headers[i];
            keep(i);
            for (size_t j = i + 1; j < end; ++j)
                if (!done[j - run] && SameName(NameOf(first.Item), NameOf(headers[j].Item))) {
                    done[j - run] = true;
                    repeatedHeaders.emplace_back(headers[j].Item, first.Item);
                }
        }
    });
    m_sectionIndex = std::move(headers);
    std::sort(repeatedHeaders.begin(), repeatedHeaders.end());
    m_sections.reserve(m_sectionIndex.size());

    // Sections in file order, and the key lines of each.
    std::vector<TEntry> keys;
    keys.reserve(keyNameHashes.size());
    size_t nextRepeated = 0;
    size_t nextKeyHash = 0;
    int current = -1;
    for (int i = 0; i < count; ++i) {
        TLine& line = m_lines[size_t(i)];
        if (line.Kind == 1) {
            if (nextRepeated < repeatedHeaders.size() && repeatedHeaders[nextRepeated].first == i) {
                // The first header lies earlier in the file, so its Section has already been set
                // by this same loop.
                current = m_lines[size_t(repeatedHeaders[nextRepeated].second)].Section;
                ++nextRepeated;
            } else {
                TSection section;
                section.HeaderLine = i;
                m_sections.push_back(section);
                current = int(m_sections.size()) - 1;
            }
            line.Section = current;
            continue;
        }
        line.Section = current;
        if (line.Kind != 2)
            continue;
        // Taken before the section check: keys above the first header have a hash in the list too,
        // and skipping it would shift all later ones.
        const quint32 nameHash = keyNameHashes[nextKeyHash++];
        if (current < 0) {
            // A key outside any section is demoted to an ordinary line: no lookup finds it, yet
            // GetText still writes it.
            line.Kind = 0;
            continue;
        }
        TSection& section = m_sections[size_t(current)];
        // Links the section's keys in file order, running on across repeated headers. Repeated
        // keys stay in the chain, for Duplicates to report.
        if (section.LastKey >= 0)
            m_lines[size_t(section.LastKey)].NextKey = i;
        else
            section.FirstKey = i;
        section.LastKey = i;
        keys.push_back(TEntry{KeyHash(nameHash, current), i});
    }

    // Of equal keys of a section the first counts; as with the headers, only
    // keys that share a hash are compared.
    IndexByHash(keys, [&](size_t run, size_t end, const std::function<void(size_t)>& keep) {
        for (size_t i = run; i < end; ++i) {
            const int firstItem = keys[i].Item;
            const TLine& first = m_lines[size_t(firstItem)];
            // Already matched to an earlier key of this run, so it gets no index entry.
            if (first.Repeated)
                continue;
            keep(i);
            for (size_t j = i + 1; j < end; ++j) {
                TLine& other = m_lines[size_t(keys[j].Item)];
                if (!other.Repeated && other.Section == first.Section
                    && SameName(NameOf(firstItem), NameOf(keys[j].Item)))
                    other.Repeated = true;
            }
        }
    });
    m_keyIndex = std::move(keys);
}

// Returns the number of the section, not a line, or -1. Several names may share a hash, so the
// whole run of equal hashes is compared.
int TIniFile::FindSection(QStringView name) const
{
    const quint32 hash = HashName(name);
    auto it = std::lower_bound(m_sectionIndex.begin(), m_sectionIndex.end(), hash,
                               [](const TEntry& e, quint32 h) { return e.Hash < h; });
    for (; it != m_sectionIndex.end() && it->Hash == hash; ++it)
        if (SameName(NameOf(it->Item), name))
            return m_lines[size_t(it->Item)].Section;
    return -1;
}

// Accepts the -1 of a failed FindSection, so callers can nest the two calls unchecked. Only first
// copies are indexed, so the line returned is the one that counts.
int TIniFile::FindKeyLine(int section, QStringView key) const
{
    if (section < 0)
        return -1;
    const quint32 hash = KeyHash(HashName(key), section);
    auto it = std::lower_bound(m_keyIndex.begin(), m_keyIndex.end(), hash,
                               [](const TEntry& e, quint32 h) { return e.Hash < h; });
    for (; it != m_keyIndex.end() && it->Hash == hash; ++it)
        if (m_lines[size_t(it->Item)].Section == section && SameName(NameOf(it->Item), key))
            return it->Item;
    return -1;
}

QStringList TIniFile::Sections() const
{
    QStringList result;
    result.reserve(qsizetype(m_sections.size()));
    for (const TSection& s : m_sections)
        result.append(NameOf(s.HeaderLine).toString());
    return result;
}

// Names are spelled as in the file and come in file order; an unknown section gives an empty list.
QStringList TIniFile::Keys(const QString& section) const
{
    QStringList result;
    const int s = FindSection(section);
    if (s < 0)
        return result;
    qsizetype count = 0;
    for (int index = m_sections[size_t(s)].FirstKey; index >= 0; index = m_lines[size_t(index)].NextKey)
        count += m_lines[size_t(index)].Repeated ? 0 : 1;
    result.reserve(count);
    for (int index = m_sections[size_t(s)].FirstKey; index >= 0; index = m_lines[size_t(index)].NextKey) {
        if (!m_lines[size_t(index)].Repeated)
            result.append(NameOf(index).toString());
    }
    return result;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKeyLine(FindSection(section), key) >= 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int line = FindKeyLine(FindSection(section), key);
    return line < 0 ? defaultValue : ValueOf(line).toString();
}

// The default also stands in for a value that is no whole number in the int range, such as "12px"
// or an empty one.
int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int line = FindKeyLine(FindSection(section), key);
    int value = 0;
    if (line < 0 || !ParseInteger(ValueOf(line).toString(), &value))
        return defaultValue;
    return value;
}

// Any number but 0 is true. Words such as "true" are no numbers and give the default.
bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// Changes the key's first copy, adds the key to an existing section, or appends a new section at
// the end. Each path must finish with Rebuild.
void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A value holds no line break: a break would end the value and turn the
    // rest into lines of its own.
    QString stored = value;
    // The pair goes first; otherwise the two single replacements would turn one CR LF into two
    // markers. ReadString returns the marker as it stands.
    stored.replace(QLatin1String("\r\n"), QLatin1String("#13#10"));
    stored.replace(QLatin1Char('\r'), QLatin1String("#13#10"));
    stored.replace(QLatin1Char('\n'), QLatin1String("#13#10"));

    auto ownLine = [this](const QString& text) {
        m_own.push_back(text);
        TLine line;
        // Taken after the push, so the first own text gets -1, matching LineText.
        line.Start = -qsizetype(m_own.size());
        return line;
    };
    auto isBlank = [this](const TLine& line) {
        const QStringView text = LineText(line);
        qsizetype b = 0, e = text.size();
        ini_Trim(text, b, e);
        return b == e;
    };
    const int s = FindSection(section);
    if (s < 0) {
        // Sets the new section apart by one blank line, unless the text is empty or already ends
        // with one.
        if (!m_lines.empty() && !isBlank(m_lines.back()))
            m_lines.push_back(ownLine(QString()));
        m_lines.push_back(ownLine(QLatin1Char('[') + section + QLatin1Char(']')));
        m_lines.push_back(ownLine(key + QLatin1Char('=') + stored));
        Rebuild();
        return;
    }
    const int existing = FindKeyLine(s, key);
    if (existing >= 0) {
        TLine& line = m_lines[size_t(existing)];
        // Keeps the file's spelling of the key, but not the blanks around the name and "=". The
        // text is complete before m_own is touched, since the name may be a view into the very
        // string replaced.
        const QString text = NameOf(existing).toString() + QLatin1Char('=') + stored;
        // A line written before keeps its place in m_own: writing a key
        // again and again does not pile up old texts.
        if (line.Start < 0) {
            m_own[size_t(-1 - line.Start)] = text;
        } else {
            m_own.push_back(text);
            line.Start = -qsizetype(m_own.size());
        }
        Rebuild();
        return;
    }
    // After the last non-blank line of the section's first copy.
    int insertAt = m_sections[size_t(s)].HeaderLine + 1;
    for (int i = insertAt; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        if (line.Kind == 1)
            break;
        if (!isBlank(line))
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + insertAt, ownLine(key + QLatin1Char('=') + stored));
    Rebuild();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Describes the first problem found, with line numbers from 1, or returns an empty text when there
// is none.
QString TIniFile::Damage() const
{
    // Lines before the first section are ignored by the reader.
    bool inSection = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        inSection = inSection || line.Kind == 1;
        if (line.Kind != 0 || !inSection)
            continue;
        const QStringView text = LineText(line);
        qsizetype b = 0, e = text.size();
        ini_Trim(text, b, e);
        if (b < e && text[b] != QLatin1Char(';'))
            return QStringLiteral("line %1 is neither a section, a key nor a comment").arg(i + 1);
    }
    // Looks at the text as loaded, not at lines written since. Text made by GetText passes, as
    // each of its lines ends with CR LF.
    if (!m_text.isEmpty() && !m_text.endsWith(QLatin1Char('\n')) && !m_text.endsWith(QLatin1Char('\r')))
        return QStringLiteral("its last line (line %1) ends without a line break").arg(m_lines.size());
    return QString();
}

// Visits headers and keys in file order, repeated ones included, with line numbers from 1. A
// header comes with a null key; a key comes with its section's name as the first header spells it.
// The views must be copied if they are to outlive the next change.
void TIniFile::ForEachEntry(const std::function<void(int, QStringView, QStringView)>& visit) const
{
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        if (line.Kind == 1)
            visit(i + 1, NameOf(i), QStringView());
        else if (line.Kind == 2 && line.Section >= 0)
            visit(i + 1, NameOf(m_sections[size_t(line.Section)].HeaderLine), NameOf(i));
    }
}

// Counts from 1; 0 means there is no line or all are blank.
int TIniFile::LastNonBlankLine() const
{
    for (int i = int(m_lines.size()) - 1; i >= 0; --i) {
        const QStringView text = LineText(m_lines[size_t(i)]);
        qsizetype b = 0, e = text.size();
        ini_Trim(text, b, e);
        if (b < e)
            return i + 1;
    }
    return 0;
}

// Lists all repeated headers first, then the repeated keys section by section, so the messages as
// a whole are not in line order.
QStringList TIniFile::Duplicates() const
{
    QStringList result;
    std::vector<bool> seenHeader(m_sections.size(), false);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        if (line.Kind != 1)
            continue;
        // A repeated header carries the section number of the first one, so a second visit to the
        // same number marks the repeat.
        if (seenHeader[size_t(line.Section)])
            result.append(QStringLiteral("line %1: section [%2] repeated").arg(i + 1).arg(NameOf(i)));
        seenHeader[size_t(line.Section)] = true;
    }
    for (int section = 0; section < int(m_sections.size()); ++section) {
        const TSection& s = m_sections[size_t(section)];
        for (int index = s.FirstKey; index >= 0; index = m_lines[size_t(index)].NextKey) {
            // Both names go in with one arg call, so a "%3" inside a key name is not taken for a
            // placeholder.
            if (m_lines[size_t(index)].Repeated)
                result.append(QStringLiteral("line %1: key %2 repeated in section [%3]")
                                  .arg(index + 1)
                                  .arg(NameOf(index), NameOf(s.HeaderLine)));
        }
    }
    return result;
}
