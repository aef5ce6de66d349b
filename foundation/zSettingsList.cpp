#include "foundation/zSettingsList.h"

#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"

namespace {

// The name part of a "name=value" line: the text before the first "=", "" without one.
QString settings_lineName(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

// The value of `name` in "name=value" lines: the text after the first "=" of the
// first line whose name matches ignoring case; "" for the empty name.
QString settings_linesValue(const QStringList& lines, const QString& name)
{
    if (name.isEmpty())
        return QString();
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// "1", or "yes" with the letters a-z in any case.
bool settings_isOneOrYes(const QString& s)
{
    if (s == QLatin1String("1"))
        return true;
    if (s.size() != 3)
        return false;
    const char16_t a = s.at(0).unicode(), b = s.at(1).unicode(), c = s.at(2).unicode();
    return (a == 'y' || a == 'Y') && (b == 'e' || b == 'E') && (c == 's' || c == 'S');
}

QStringList settings_split(const QString& text, QChar separator)
{
    if (text.isEmpty())
        return {};
    return text.split(separator, Qt::KeepEmptyParts);
}

} // namespace

const QStringList& TBRNSettingsList::Names() const
{
    static const QStringList none;
    return m_entries ? m_entries->names : none;
}

const QStringList& TBRNSettingsList::Values() const
{
    static const QStringList none;
    return m_entries ? m_entries->values : none;
}

TBRNSettingsList::TEntries& TBRNSettingsList::settings_entries()
{
    if (!m_entries)
        m_entries = std::make_unique<TEntries>();
    return *m_entries;
}

void TBRNSettingsList::Clear()
{
    if (m_entries && m_entries->HasEvents()) {
        m_entries->names.clear();
        m_entries->values.clear();
    } else {
        m_entries.reset();
    }
}

QString TBRNSettingsList::GetAsXML(const QString& tag) const
{
    QString elements;
    const QStringList& names = Names();
    const QStringList& values = Values();
    for (qsizetype i = 0; i < names.size(); ++i)
        elements += WriteXMLTag(names.at(i), values.at(i));
    return WriteXMLBlock(tag, elements);
}

void TBRNSettingsList::LoadFromXML(const QString& text)
{
    // Collect the opening tags first, then read each one's value from the start
    // of the text. An element with the empty name ("<>") is a setting like any
    // other: the walk goes on behind it.
    QStringList names;
    int position = 0;
    QString tagName;
    while (GetNextXMLTagName(text, position, tagName)) {
        if (!tagName.startsWith(QLatin1Char('/')))
            names.append(tagName);
    }
    // A name that Latin-1 cannot hold was written to the file as "&#N;"
    // references: the setting gets the name back, the element is read as it stands.
    for (const QString& name : names) {
        int from = 0;
        InternalSetValue(DecodeXMLCharRefs(name), ReadXMLTag(name, from, text, QString()));
    }
}

QString TBRNSettingsList::GetName(int index) const
{
    if (index < 0)
        throw EBRNException(QStringLiteral("List index out of bounds (%1)").arg(index));
    return index < Names().size() ? Names().at(index) : QString();
}

int TBRNSettingsList::IndexOf(const QString& name) const
{
    const QStringList& names = Names();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TBRNSettingsList::SetName(int index, const QString& name)
{
    if (index < 0 || index >= Names().size())
        throw EBRNException(QStringLiteral("List index out of bounds (%1)").arg(index));
    settings_entries().names[index] = name;
}

QString TBRNSettingsList::GetValue(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? QString() : Values().at(i);
}

void TBRNSettingsList::InternalSetValue(const QString& name, const QString& value)
{
    const int i = IndexOf(name);
    // An event may replace or remove the events: each is looked up when it fires.
    auto fireValueChange = [this](TBRNCompactCallback<TValueChangeEvent> TEntries::*event, const QString& name,
                                  const QString& oldValue, const QString& newValue) {
        if (m_entries && (*m_entries).*event)
            ((*m_entries).*event)(this, name, oldValue, newValue);
    };
    if (i < 0) {
        fireValueChange(&TEntries::OnBeforeChange, name, QString(), value);
        TEntries& entries = settings_entries();
        entries.names.append(name);
        entries.values.append(value);
        fireValueChange(&TEntries::OnAfterChange, name, QString(), value);
        return;
    }
    const QString old = Values().at(i);
    const bool changed = old != value;
    if (changed)
        fireValueChange(&TEntries::OnBeforeChange, name, old, value);
    settings_entries().values[i] = value;
    if (changed) {
        fireValueChange(&TEntries::OnAfterChange, name, old, value);
        if (m_entries && m_entries->OnChange)
            m_entries->OnChange(this);
    }
}

void TBRNSettingsList::Assign(const TBRNSettingsList* source)
{
    // Assigning a list to itself keeps it as it is.
    if (source == this)
        return;
    Clear();
    if (source && source->GetCount() > 0) {
        TEntries& entries = settings_entries();
        entries.names = source->m_entries->names;
        entries.values = source->m_entries->values;
    }
}

void TBRNSettingsList::Assign(const QStringList& source)
{
    Clear();
    LoadFromStrings(source);
}

void TBRNSettingsList::LoadFromStrings(const QStringList& strings)
{
    for (const QString& line : strings) {
        const QString name = settings_lineName(line);
        InternalSetValue(name, settings_linesValue(strings, name));
    }
}

void TBRNSettingsList::AddSettings(const TBRNSettingsList& other)
{
    if (&other == this)
        return;
    const QStringList names = other.Names();
    for (const QString& name : names)
        InternalSetValue(name, other.GetValue(name));
}

QString TBRNSettingsList::GetAsText() const
{
    QString text;
    const QStringList& names = Names();
    const QStringList& values = Values();
    for (qsizetype i = 0; i < names.size(); ++i)
        text += names.at(i) + QLatin1Char('=') + values.at(i) + QLatin1Char(';');
    text.chop(1);
    return text;
}

void TBRNSettingsList::SetAsText(const QString& text)
{
    LoadFromStrings(settings_split(text, QLatin1Char(';')));
}

void TBRNSettingsList::GetValues(QStringList& strings) const
{
    strings.append(Values());
}

void TBRNSettingsList::Delete(const QString& name)
{
    const int i = IndexOf(name);
    if (i >= 0) {
        m_entries->names.removeAt(i);
        m_entries->values.removeAt(i);
    }
}

bool TBRNSettingsList::GetBool(const QString& name) const
{
    return settings_isOneOrYes(GetValue(name));
}

QString GetSettingFromText(const QString& text, const QString& name)
{
    if (text.isEmpty())
        return QString();
    TBRNSettingsList list;
    list.SetAsText(text);
    return list.GetValue(name);
}
