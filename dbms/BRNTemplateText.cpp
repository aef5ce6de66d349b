#include "dbms/BRNTemplateText.h"

#include "foundation/StringUtils.h"

#include <algorithm>

namespace {

bool ttext_IsNameChar(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_';
}

QString ttext_Decode(const QString& text)
{
    if (!text.contains(u'#'))
        return text;
    QString result = text;
    result.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    result.replace(QLatin1String("<#"), QLatin1String("{"));
    result.replace(QLatin1String("#>"), QLatin1String("}"));
    return result;
}

} // namespace

QChar TBRNTemplateText::MarkOf(QChar quote)
{
    switch (quote.unicode()) {
    case u'\'': return QChar(0xE000);
    case u'"': return QChar(0xE001);
    case u'`': return QChar(0xE002);
    default: return QChar();
    }
}

namespace {

QChar ttext_QuoteOfMark(QChar mark)
{
    switch (mark.unicode()) {
    case 0xE000: return u'\'';
    case 0xE001: return u'"';
    case 0xE002: return u'`';
    default: return QChar();
    }
}

} // namespace

TBRNTemplateText::TBRNTemplateText(const QString& prepared)
{
    Parse(prepared, true);
}

TBRNTemplateText TBRNTemplateText::FromCode(const QString& code)
{
    TBRNTemplateText result;
    result.Parse(code, false);
    return result;
}

QString TBRNTemplateText::EscapeCodePercents(const QString& code)
{
    QString result = code;
    result.replace(u'%', QLatin1String("%%"));
    return result;
}

QString TBRNTemplateText::UnescapeCodePercents(const QString& code)
{
    QString result = code;
    result.replace(QLatin1String("%%"), QLatin1String("%"));
    return result;
}

void TBRNTemplateText::Parse(const QString& text, bool groups)
{
    m_pieces.clear();
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            m_pieces.append(Piece{pkLiteral, true, QChar(), literal});
            literal.clear();
        }
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Code only: the single-quoted literal, line comment or block comment
    // the scan stands in.
    enum { inCode, inLiteral, inLine, inBlock } state = inCode;
    while (i < n) {
        const QChar ch = text.at(i);
        if (!groups && ch != u'%') {
            const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
            if (state == inCode) {
                if (ch == u'\'')
                    state = inLiteral;
                else if (ch == u'-' && next == u'-')
                    state = inLine;
                else if (ch == u'/' && next == u'*')
                    state = inBlock;
                if (state == inLine || state == inBlock) {
                    literal += ch;
                    literal += next;
                    i += 2;
                    continue;
                }
            } else if ((state == inLiteral && ch == u'\'') || (state == inLine && (ch == u'\n' || ch == u'\r'))) {
                state = inCode;
            } else if (state == inBlock && ch == u'*' && next == u'/') {
                literal += ch;
                literal += next;
                i += 2;
                state = inCode;
                continue;
            }
        }
        if (groups && (ch == u'{' || ch == u'}')) {
            flush();
            m_pieces.append(Piece{ch == u'{' ? pkOpen : pkClose, true, QChar(), QString()});
            ++i;
            continue;
        }
        if (ch == u'%') {
            qsizetype j = i + 1;
            while (j < n && ttext_IsNameChar(text.at(j)))
                ++j;
            if (j > i + 1) {
                qsizetype k = j;
                QChar quote = groups && k < n ? ttext_QuoteOfMark(text.at(k)) : QChar();
                if (!quote.isNull())
                    ++k;
                else if (state == inLiteral)
                    quote = u'\'';
                if (k < n && text.at(k) == u'%') {
                    flush();
                    m_pieces.append(Piece{pkPlaceholder, true, quote, text.mid(i, j - i) + u'%'});
                    i = k + 1;
                    continue;
                }
            } else if (!groups && j < n && text.at(j) == u'%') {
                literal += ch;
                i += 2;
                continue;
            }
        }
        literal += ch;
        ++i;
    }
    flush();
    Reindex();
}

void TBRNTemplateText::Reindex()
{
    m_byName.clear();
    m_braces.clear();
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces.at(i);
        if (!piece.alive)
            continue;
        if (piece.kind == pkPlaceholder)
            m_byName[UpperAZ(piece.text)].append(i);
        else if (piece.kind == pkOpen || piece.kind == pkClose)
            m_braces.append(i);
    }
}

bool TBRNTemplateText::Has(const QString& placeholder) const
{
    const auto it = m_byName.constFind(UpperAZ(placeholder));
    if (it == m_byName.cend())
        return false;
    for (qsizetype at : *it) {
        const Piece& piece = m_pieces.at(at);
        if (piece.alive && piece.kind == pkPlaceholder && piece.text == placeholder)
            return true;
    }
    return false;
}

bool TBRNTemplateText::HasAnyCase(const QString& placeholder) const
{
    const auto it = m_byName.constFind(UpperAZ(placeholder));
    if (it == m_byName.cend())
        return false;
    for (qsizetype at : *it)
        if (m_pieces.at(at).alive && m_pieces.at(at).kind == pkPlaceholder)
            return true;
    return false;
}

QList<qsizetype> TBRNTemplateText::TakeOccurrences(const QString& placeholder)
{
    QList<qsizetype> result;
    const auto it = m_byName.find(UpperAZ(placeholder));
    if (it == m_byName.end())
        return result;
    for (qsizetype at : *it)
        if (m_pieces.at(at).alive && m_pieces.at(at).kind == pkPlaceholder)
            result.append(at);
    m_byName.erase(it);
    return result;
}

bool TBRNTemplateText::ResolveGroup(qsizetype at, bool empty)
{
    // Back to a "{" with no "}" before it, on to a "}" with no "{" before it;
    // only braces of the template count.
    const auto after = std::upper_bound(m_braces.cbegin(), m_braces.cend(), at);
    qsizetype start = -1;
    for (auto it = after; it != m_braces.cbegin();) {
        --it;
        const Piece& piece = m_pieces.at(*it);
        if (!piece.alive)
            continue;
        if (piece.kind == pkOpen)
            start = *it;
        break;
    }
    if (start < 0)
        return false;
    qsizetype end = -1;
    for (auto it = after; it != m_braces.cend(); ++it) {
        const Piece& piece = m_pieces.at(*it);
        if (!piece.alive)
            continue;
        if (piece.kind == pkClose)
            end = *it;
        break;
    }
    if (end < 0)
        return false;
    if (empty) {
        for (qsizetype i = start; i <= end; ++i)
            m_pieces[i].alive = false;
        return true;
    }
    m_pieces[start].alive = false;
    m_pieces[end].alive = false;
    return false;
}

void TBRNTemplateText::Fill(const QString& placeholder, const QString& value)
{
    const QList<qsizetype> occurrences = TakeOccurrences(placeholder);
    if (occurrences.isEmpty())
        return;
    QChar quotedFor;
    QString quotedValue;
    for (qsizetype at : occurrences) {
        Piece& piece = m_pieces[at];
        piece.kind = pkValue;
        if (piece.quote.isNull()) {
            piece.text = value;
            continue;
        }
        if (quotedFor != piece.quote) {
            quotedFor = piece.quote;
            quotedValue = value;
            quotedValue.replace(quotedFor, QString(2, quotedFor));
        }
        piece.text = quotedValue;
    }
    ResolveGroup(occurrences.first(), value.isEmpty());
}

void TBRNTemplateText::Splice(const QString& placeholder, const TBRNTemplateText& content)
{
    const QList<qsizetype> occurrences = TakeOccurrences(placeholder);
    if (occurrences.isEmpty())
        return;
    for (qsizetype at : occurrences) {
        m_pieces[at].kind = pkValue;
        m_pieces[at].text.clear();
    }
    ResolveGroup(occurrences.first(), content.IsEmpty());

    QList<Piece> pieces;
    pieces.reserve(m_pieces.size() + occurrences.size() * content.m_pieces.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece& piece = m_pieces.at(i);
        const bool spliced = next < occurrences.size() && occurrences.at(next) == i;
        if (spliced)
            ++next;
        if (!piece.alive)
            continue;
        if (!spliced) {
            pieces.append(piece);
            continue;
        }
        for (const Piece& inner : content.m_pieces) {
            if (!inner.alive)
                continue;
            if (inner.kind == pkOpen || inner.kind == pkClose)
                pieces.append(Piece{pkLiteral, true, QChar(), inner.kind == pkOpen ? QStringLiteral("{")
                                                                                  : QStringLiteral("}")});
            else
                pieces.append(inner);
        }
    }
    m_pieces = std::move(pieces);
    Reindex();
}

void TBRNTemplateText::ReplaceInLiterals(const QString& from, const QString& to)
{
    for (Piece& piece : m_pieces)
        if (piece.alive && piece.kind == pkLiteral)
            piece.text.replace(from, to, Qt::CaseInsensitive);
}

bool TBRNTemplateText::IsEmpty() const
{
    for (const Piece& piece : m_pieces)
        if (piece.alive && ((piece.kind != pkValue && piece.kind != pkLiteral) || !piece.text.isEmpty()))
            return false;
    return true;
}

QString TBRNTemplateText::Render() const
{
    QString result;
    QString literal;
    for (const Piece& piece : m_pieces) {
        if (!piece.alive)
            continue;
        if (piece.kind == pkLiteral) {
            literal += piece.text;
            continue;
        }
        if (!literal.isEmpty()) {
            result += ttext_Decode(literal);
            literal.clear();
        }
        switch (piece.kind) {
        case pkOpen: result += u'{'; break;
        case pkClose: result += u'}'; break;
        default: result += piece.text; break;
        }
    }
    result += ttext_Decode(literal);
    return result;
}

QString TBRNTemplateText::RenderRaw() const
{
    QString result;
    for (const Piece& piece : m_pieces) {
        if (!piece.alive)
            continue;
        switch (piece.kind) {
        case pkOpen: result += u'{'; break;
        case pkClose: result += u'}'; break;
        case pkPlaceholder:
            result += piece.quote.isNull() ? piece.text : piece.text.chopped(1) + MarkOf(piece.quote) + u'%';
            break;
        default: result += piece.text; break;
        }
    }
    return result;
}
