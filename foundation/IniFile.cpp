#include "foundation/IniFile.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"

#include <QFile>
#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

void TIniFile::SetText(const QString& text)
{
    m_lines.clear();
    const QStringList lines = TextToLines(text);
    m_lines.reserve(lines.size());
    for (const QString& line : lines) {
        TLine l;
        l.Text = line;
        m_lines.push_back(l);
    }
    Rebuild();
}

QString TIniFile::GetText() const
{
    QString text;
    for (const TLine& line : m_lines) {
        text += line.Text;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TIniFile::Clear()
{
    m_lines.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
}

void TIniFile::Rebuild()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
    int current = -1;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        TLine& line = m_lines[size_t(i)];
        line.Kind = 0;
        line.Name.clear();
        line.Value.clear();
        line.Section = -1;
        const QString trimmed = TrimControl(line.Text);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) {
            line.Section = current;
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')) && trimmed.size() >= 2) {
            const QString name = TrimControl(trimmed.mid(1, trimmed.size() - 2));
            current = FindSection(name);
            if (current < 0) {
                TSection section;
                section.Name = name;
                section.HeaderLine = i;
                m_sections.push_back(section);
                current = int(m_sections.size()) - 1;
                m_sectionIndex.insert(name.toCaseFolded(), current);
            }
            line.Kind = 1;
            line.Name = name;
            line.Section = current;
            continue;
        }
        line.Section = current;
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (current < 0 || eq < 0)
            continue;
        line.Kind = 2;
        line.Name = TrimControl(trimmed.left(eq));
        line.Value = TrimControl(trimmed.mid(eq + 1));
        m_sections[size_t(current)].Lines.push_back(i);
        const std::pair<int, QString> key(current, line.Name.toCaseFolded());
        if (!m_keyIndex.contains(key))
            m_keyIndex.insert(key, i);
    }
}

int TIniFile::FindSection(const QString& name) const
{
    return m_sectionIndex.value(name.toCaseFolded(), -1);
}

int TIniFile::FindKeyLine(int section, const QString& key) const
{
    if (section < 0)
        return -1;
    return m_keyIndex.value(std::pair<int, QString>(section, key.toCaseFolded()), -1);
}

QStringList TIniFile::Sections() const
{
    QStringList result;
    for (const TSection& s : m_sections)
        result.append(s.Name);
    return result;
}

QStringList TIniFile::Keys(const QString& section) const
{
    QStringList result;
    const int s = FindSection(section);
    if (s < 0)
        return result;
    for (int index : m_sections[size_t(s)].Lines) {
        const QString& name = m_lines[size_t(index)].Name;
        if (FindKeyLine(s, name) == index)
            result.append(name);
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
    return line < 0 ? defaultValue : m_lines[size_t(line)].Value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const int line = FindKeyLine(FindSection(section), key);
    int value = 0;
    if (line < 0 || !ParseInteger(m_lines[size_t(line)].Value, &value))
        return defaultValue;
    return value;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A value holds no line break: a break would end the value and turn the
    // rest into lines of its own.
    QString stored = value;
    stored.replace(QLatin1String("\r\n"), QLatin1String("#13#10"));
    stored.replace(QLatin1Char('\r'), QLatin1String("#13#10"));
    stored.replace(QLatin1Char('\n'), QLatin1String("#13#10"));

    const int s = FindSection(section);
    if (s < 0) {
        if (!m_lines.empty() && !TrimControl(m_lines.back().Text).isEmpty())
            m_lines.push_back(TLine{});
        TLine header;
        header.Text = QLatin1Char('[') + section + QLatin1Char(']');
        m_lines.push_back(header);
        TLine line;
        line.Text = key + QLatin1Char('=') + stored;
        m_lines.push_back(line);
        Rebuild();
        return;
    }
    const int existing = FindKeyLine(s, key);
    if (existing >= 0) {
        TLine& line = m_lines[size_t(existing)];
        line.Text = line.Name + QLatin1Char('=') + stored;
        Rebuild();
        return;
    }
    // After the last non-blank line of the section's first copy.
    int insertAt = m_sections[size_t(s)].HeaderLine + 1;
    for (int i = insertAt; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        if (line.Kind == 1)
            break;
        if (!TrimControl(line.Text).isEmpty())
            insertAt = i + 1;
    }
    TLine line;
    line.Text = key + QLatin1Char('=') + stored;
    m_lines.insert(m_lines.begin() + insertAt, line);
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

QStringList TIniFile::Duplicates() const
{
    QStringList result;
    std::vector<bool> seenHeader(m_sections.size(), false);
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const TLine& line = m_lines[size_t(i)];
        if (line.Kind != 1)
            continue;
        if (seenHeader[size_t(line.Section)])
            result.append(QStringLiteral("line %1: section [%2] repeated").arg(i + 1).arg(line.Name));
        seenHeader[size_t(line.Section)] = true;
    }
    for (int section = 0; section < int(m_sections.size()); ++section) {
        const TSection& s = m_sections[size_t(section)];
        for (int index : s.Lines) {
            const QString& name = m_lines[size_t(index)].Name;
            if (FindKeyLine(section, name) != index)
                result.append(QStringLiteral("line %1: key %2 repeated in section [%3]").arg(index + 1).arg(name, s.Name));
        }
    }
    return result;
}
