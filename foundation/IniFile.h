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

#include <QHash>
#include <QString>
#include <QStringList>

#include <utility>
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

    // Repeated sections and keys, as "line N: ..." texts.
    QStringList Duplicates() const;

    // A decimal integer text: optional "+" or "-", then digits, fitting 32 bits.
    static bool ParseInteger(const QString& text, int* value);

private:
    struct TLine {
        QString Text;     // the line as read or written (untrimmed)
        int Kind = 0;     // 0 other (blank, comment, no key), 1 section, 2 key
        QString Name;     // section or key name, trimmed
        QString Value;    // key value, trimmed
        int Section = -1; // index into m_sections of the section the line belongs to
    };
    struct TSection {
        QString Name;
        int HeaderLine = -1;
        std::vector<int> Lines; // key lines of every copy of the section, in order
    };

    int FindSection(const QString& name) const;
    int FindKeyLine(int section, const QString& key) const;
    void Rebuild();

    std::vector<TLine> m_lines;
    std::vector<TSection> m_sections;
    QHash<QString, int> m_sectionIndex; // case-folded section name -> index into m_sections
    QHash<std::pair<int, QString>, int> m_keyIndex; // (section, case-folded key) -> first key line
};
