// In-memory INI text: the reader and writer of target definition files.
//
// Reading rules:
// - every line is trimmed of leading and trailing blanks (and control characters);
// - empty lines and lines that begin with ";" are skipped (comments only at the
//   start of a line: a ";" after a value belongs to the value);
// - a line "[name]" opens a section; lines before the first section are ignored;
// - any other line is a key, "=" and a value: the value is the rest of the line
//   after the first "=", blanks around key and value are removed; a line without
//   "=" is no key;
// - section and key names are matched without regard to case; a section written
//   twice counts as one, and of two equal keys the first counts (both are
//   reported by Duplicates()).
// Values are read as they stand: no quotes are removed, no escapes decoded.
//
// Writing changes only the keys written: comments, unknown keys and the order of
// the lines stay; a new key goes to the end of its section, a new section to the
// end of the text. Files are written atomically.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TIniFile {
public:
    TIniFile() = default;

    // Loads a file. A missing or unreadable file leaves an empty text and gives
    // false with the reason in error. Bytes are taken as UTF-8 when they form
    // valid UTF-8, else as Latin-1.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr);
    // Writes the text (CR LF line ends) through a save file: a failure leaves the
    // old file in place. Latin-1 unless a character needs UTF-8.
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;

    void SetText(const QString& text);
    QString GetText() const;
    void Clear();

    // Section names in file order, each once, as first spelt.
    QStringList Sections() const;
    // Key names of a section in file order, each once, as first spelt.
    QStringList Keys(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal integer (optional sign); a value that is not one, or an absent
    // key, gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer text, non-zero is on; a value that is not an integer counts as absent.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    // Written as "1" or "0".
    void WriteBool(const QString& section, const QString& key, bool value);

    // Where the text as set is no INI text: the first line after the first
    // section header that is neither blank, a comment, a header nor a key, or a text that ends
    // without a line break (a file cut short); "" for a sound text. Keys the
    // text lacks are no damage.
    QString Damage() const;
    // Every section header (key empty) and key line after the first header,
    // in file order, with its line number (from 1).
    void ForEachEntry(const std::function<void(int line, QStringView section, QStringView key)>& visit) const;
    // The number (from 1) of the last line that is not blank; 0 for none.
    int LastNonBlankLine() const;
    // Repeated sections and keys, as "line N: ..." texts.
    QStringList Duplicates() const;

    // A decimal integer text: optional "+" or "-", then digits, fitting 32 bits.
    static bool ParseInteger(const QString& text, int* value);

private:
    // A line is a view of the text as set (or of a text of its own once
    // written): reading a large file allocates nothing per line, and a line
    // takes 16 bytes.
    struct TLine {
        // Where the line begins in m_text; a line with a text of its own
        // (the whole of m_own[-Start - 1]) holds -1 - its index there.
        qint64 Start : 40 = 0;
        // Without the line break; LongLine: as long, or longer, found again
        // from the line break.
        quint64 Length : 21 = 0;
        quint64 Kind : 2 = 0;      // 0 other (blank, comment, no key), 1 section, 2 key
        quint64 Repeated : 1 = 0;  // a key line after the first of its name in its section
        qint32 Section = -1;  // index into m_sections of the section the line belongs to
        qint32 NextKey = -1;  // the section's next key line (every copy of the section)
    };
    static constexpr quint64 LongLine = (quint64(1) << 21) - 1;
    // The kind of a line's text (as TLine::Kind, a key line also without a
    // section), with the trimmed name and value.
    struct TParts {
        int Kind = 0;
        QStringView Name;
        QStringView Value;
    };
    struct TSection {
        qint32 HeaderLine = -1;
        qint32 FirstKey = -1; // key lines of every copy of the section, in order
        qint32 LastKey = -1;
    };
    // An index of items (sections or first key lines) by the hash of their
    // name, sorted by hash: built by sorting in a few passes over the lines
    // and searched by halving, it reads memory in order, where a hash table
    // of a large file would miss the cache at every line.
    struct TEntry {
        quint32 Hash = 0;
        qint32 Item = -1;
    };

    QStringView LineText(const TLine& line) const;
    QStringView NameOf(int line) const;
    QStringView ValueOf(int line) const;
    int FindSection(QStringView name) const;
    int FindKeyLine(int section, QStringView key) const;
    // Parses every line and builds the sections and the index.
    void Rebuild();
    // Sets the kind of a line; a header's name hash goes to headers, a key
    // line's name hash to keyNameHashes.
    void ParseLine(int index, QStringView text, std::vector<TEntry>& headers, std::vector<quint32>& keyNameHashes);
    // The sections, key chains and the index of lines parsed by ParseLine.
    void BuildIndex(std::vector<TEntry>& headers, const std::vector<quint32>& keyNameHashes);
    void AddLine(qsizetype start, qsizetype length);
    static TParts Parse(QStringView text);
    // Sorts entries by hash and turns them, in place, into the index: an
    // entry whose hash no other shares stays, of each run of entries sharing
    // a hash those that sameHash(begin, end, keep) passes to keep (in the
    // order of the run; an entry passed to keep is not read again).
    static void IndexByHash(std::vector<TEntry>& entries,
                            const std::function<void(size_t, size_t, const std::function<void(size_t)>&)>& sameHash);
    static quint32 HashName(QStringView name);
    // The hash of a key name within a section.
    static quint32 KeyHash(quint32 nameHash, int section);
    static bool SameName(QStringView a, QStringView b);

    QString m_text;              // the text as set: lines not written since are views of it
    std::vector<QString> m_own;  // texts of lines written or added
    std::vector<TLine> m_lines;
    std::vector<TSection> m_sections;
    std::vector<TEntry> m_sectionIndex; // section names -> first header line
    std::vector<TEntry> m_keyIndex;     // (section, key name) -> first key line
};
