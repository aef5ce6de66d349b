/*
 * Keeps pairs of texts in two parallel lists and looks them up in either direction by a linear
 * scan. Adding, deleting and clearing change both lists together, so a shared index keeps naming
 * one pair. Duplicates are allowed.
 */
#include "foundation/BRNStringMappingList.h"

#include "foundation/StringUtils.h"

void TBRNStringMappingList::Add(const QString& fromText, const QString& toText)
{
    m_from.append(fromText);
    m_to.append(toText);
}

void TBRNStringMappingList::Delete(int index)
{
    if (index >= 0 && index < m_from.size())
        m_from.removeAt(index);
    if (index >= 0 && index < m_to.size())
        m_to.removeAt(index);
}

void TBRNStringMappingList::Clear()
{
    m_from.clear();
    m_to.clear();
}

void TBRNStringMappingList::Assign(const TBRNStringMappingList& other)
{
    m_from = other.m_from;
    m_to = other.m_to;
}

QString TBRNStringMappingList::Lookup(const QString& fromText) const
{
    // Scanning from the end lets a later entry override an earlier one: after a=1 and a=2, looking
    // up "a" gives "2". An entry with an empty target looks the same as a missing one.
    for (qsizetype i = m_from.size() - 1; i >= 0; --i)
        if (m_from.at(i) == fromText)
            return i < m_to.size() ? m_to.at(i) : QString();
    return QString();
}

QString TBRNStringMappingList::ReverseLookup(const QString& toText) const
{
    for (qsizetype i = m_to.size() - 1; i >= 0; --i)
        if (m_to.at(i) == toText)
            return i < m_from.size() ? m_from.at(i) : QString();
    return QString();
}

QString TBRNStringMappingList::LookupText(const QString& fromText) const
{
    const QString key = UpperAZ(fromText);
    for (qsizetype i = m_from.size() - 1; i >= 0; --i)
        if (UpperAZ(m_from.at(i)) == key)
            return i < m_to.size() ? m_to.at(i) : QString();
    return QString();
}

void LoadStringMapping(const QString& text, TBRNStringMappingList& mapping)
{
    for (const QString& line : TextToLines(text)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString from = line.left(eq);
        // Only the first "=" divides the line, so "a=b=c" maps "a" to "b=c". Spaces around it stay
        // part of the texts.
        const QString to = line.mid(eq + 1);
        if (from.isEmpty() && to.isEmpty())
            continue;
        mapping.Add(from, to);
    }
}
