// A two-way mapping between texts: entry i of the "from" texts belongs to
// entry i of the "to" texts.
#pragma once

#include <QString>
#include <QStringList>

class TBRNStringMappingList {
public:
    TBRNStringMappingList() = default;
    virtual ~TBRNStringMappingList() = default;
    TBRNStringMappingList(const TBRNStringMappingList&) = default;
    TBRNStringMappingList& operator=(const TBRNStringMappingList&) = default;

    virtual void Add(const QString& fromText, const QString& toText);
    // Deletes the entry at Index from each list that has one there.
    virtual void Delete(int index);
    virtual void Clear();
    void Assign(const TBRNStringMappingList& other);

    int GetCount() const { return int(m_from.size()); }
    const QStringList& FromTexts() const { return m_from; }
    const QStringList& ToTexts() const { return m_to; }

    // The "to" text of the last entry whose "from" text equals FromText; "" when none.
    QString Lookup(const QString& fromText) const;
    // The "from" text of the last entry whose "to" text equals ToText; "" when none.
    QString ReverseLookup(const QString& toText) const;
    // Like Lookup, comparing with the letters a-z upper-cased on both sides.
    QString LookupText(const QString& fromText) const;

private:
    QStringList m_from;
    QStringList m_to;
};

// Adds one entry per line "from=to" of Text (lines cut at CR LF, CR or LF).
// Lines without "=" and lines that are only "=" are skipped; existing entries stay.
void LoadStringMapping(const QString& text, TBRNStringMappingList& mapping);
