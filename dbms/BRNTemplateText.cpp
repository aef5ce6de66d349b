#include "dbms/BRNTemplateText.h"

#include "dbms/SplitSQLScript.h"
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
    Parse(prepared);
}

TBRNTemplateText TBRNTemplateText::FromCode(const QString& code, const TBRNCodeQuoting& quoting)
{
    TBRNTemplateText result;
    result.ParseCode(code, quoting);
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

namespace {

// The end of the placeholder name that starts after the "%" at i.
qsizetype ttext_NameEnd(const QString& text, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < text.size() && ttext_IsNameChar(text.at(j)))
        ++j;
    return j;
}

} // namespace

void TBRNTemplateText::FlushLiteral(QString& literal)
{
    if (!literal.isEmpty()) {
        m_pieces.append(Piece{pkLiteral, true, QChar(), literal});
        literal.clear();
    }
}

void TBRNTemplateText::Parse(const QString& text)
{
    m_pieces.clear();
    QString literal;
    auto flush = [&] { FlushLiteral(literal); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (ch == u'{' || ch == u'}') {
            flush();
            m_pieces.append(Piece{ch == u'{' ? pkOpen : pkClose, true, QChar(), QString()});
            ++i;
            continue;
        }
        if (ch == u'%') {
            const qsizetype j = ttext_NameEnd(text, i);
            if (j > i + 1) {
                qsizetype k = j;
                const QChar quote = k < n ? ttext_QuoteOfMark(text.at(k)) : QChar();
                if (!quote.isNull())
                    ++k;
                if (k < n && text.at(k) == u'%') {
                    flush();
                    m_pieces.append(Piece{pkPlaceholder, true, quote, text.mid(i, j - i) + u'%'});
                    i = k + 1;
                    continue;
                }
            }
        }
        literal += ch;
        ++i;
    }
    flush();
    Reindex();
}

namespace {

// Where a scan of code stands: in code, a literal or a delimited name (closed
// by `close`), a line comment or a block comment. A dollar-quoted body is
// code of its own; the state outside it waits on the stack.
class ttext_CodeScan {
public:
    enum State { inCode, inLiteral, inName, inLine, inBlock };
    explicit ttext_CodeScan(const TBRNCodeQuoting& quoting) : q(quoting) {}

    State state() const { return scan.state; }
    QChar close() const { return scan.close; }
    bool backslashes() const { return scan.backslashes; }
    // Inside anything but plain code.
    bool quoted() const { return scan.state != inCode || !dollars.isEmpty(); }

    // Passes over the characters at i that belong together (a quote, an
    // escape, a doubled quote, a comment mark, a dollar tag); answers their
    // count. A "%" after a backslash is left for the next step.
    qsizetype step(const QString& text, qsizetype i)
    {
        const qsizetype n = text.size();
        const QChar ch = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        // A dollar-quoted body ends at its tag, whatever it holds.
        if (ch == u'$' && !dollars.isEmpty() && QStringView(text).mid(i).startsWith(dollars.last().first)) {
            const qsizetype size = dollars.last().first.size();
            scan = dollars.takeLast().second;
            return size;
        }
        qsizetype size = 1;
        switch (scan.state) {
        case inCode:
            if (ch == u'\'' || (ch == u'"' && q.DoubleQuotedStrings)) {
                const bool eString = q.EStrings && ch == u'\'' && i > 0
                                     && (text.at(i - 1) == u'E' || text.at(i - 1) == u'e')
                                     && !(i > 1 && identChar(text.at(i - 2)));
                scan = Scan{inLiteral, ch, q.BackslashEscapes || eString};
            } else if (!q.NameOpen.isNull() && ch == q.NameOpen) {
                scan = Scan{inName, q.NameClose, false};
            } else if ((ch == u'-' && next == u'-') || (ch == u'/' && next == u'*')) {
                scan.state = ch == u'-' ? inLine : inBlock;
                size = 2;
            } else if (ch == u'#' && q.HashComments) {
                scan.state = inLine;
            } else if (ch == u'$' && q.DollarQuotes) {
                const QString tag = SQLDollarQuoteTag(text, i);
                if (!tag.isEmpty()) {
                    dollars.append({tag, scan});
                    scan = Scan{};
                    size = tag.size();
                }
            }
            break;
        case inLiteral:
        case inName:
            if (scan.backslashes && ch == u'\\')
                size = next == u'%' ? 1 : 2;
            else if (ch == scan.close && next == scan.close)
                size = 2;
            else if (ch == scan.close)
                scan = Scan{};
            break;
        case inLine:
            if (ch == u'\n' || ch == u'\r')
                scan.state = inCode;
            break;
        case inBlock:
            if (ch == u'*' && next == u'/') {
                scan.state = inCode;
                size = 2;
            }
            break;
        }
        return std::min<qsizetype>(size, n - i);
    }

private:
    struct Scan {
        State state = inCode;
        QChar close;
        bool backslashes = false;
    };
    static bool identChar(QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'$'; }
    const TBRNCodeQuoting& q;
    Scan scan;
    QList<std::pair<QString, Scan>> dollars;
};

} // namespace

void TBRNTemplateText::ParseCode(const QString& text, const TBRNCodeQuoting& q)
{
    m_pieces.clear();
    QString literal;
    auto flush = [&] { FlushLiteral(literal); };
    ttext_CodeScan scan(q);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text.at(i) == u'%') {
            const qsizetype j = ttext_NameEnd(text, i);
            if (j > i + 1 && j < n && text.at(j) == u'%') {
                flush();
                Piece piece{pkPlaceholder, true, QChar(), text.mid(i, j - i + 1)};
                if (scan.state() == ttext_CodeScan::inLiteral || scan.state() == ttext_CodeScan::inName) {
                    piece.quote = scan.close();
                    piece.backslashes = scan.backslashes();
                }
                m_pieces.append(piece);
                i = j + 1;
                continue;
            }
            literal += u'%';
            // "%%" is one literal "%".
            i += j == i + 1 && j < n && text.at(j) == u'%' ? 2 : 1;
            continue;
        }
        const qsizetype step = scan.step(text, i);
        literal += QStringView(text).mid(i, step);
        i += step;
    }
    flush();
    Reindex();
}

TBRNCodeQuoting CodeQuotingOf(const QString& driverName, const QString& nameBegin, const QString& nameEnd,
                              bool backslashEscapes)
{
    TBRNCodeQuoting q;
    if (nameBegin.size() == 1 && nameEnd.size() == 1) {
        q.NameOpen = nameBegin.at(0);
        q.NameClose = nameEnd.at(0);
    }
    q.BackslashEscapes = backslashEscapes;
    const QString driver = driverName.toLower();
    if (driver == QLatin1String("mysql")) {
        q.DoubleQuotedStrings = q.NameOpen != u'"';
        q.HashComments = true;
    } else if (driver == QLatin1String("postgresql")) {
        q.EStrings = true;
        q.DollarQuotes = true;
    }
    return q;
}

QList<bool> CodeQuotedPositions(const QString& code, const TBRNCodeQuoting& quoting)
{
    QList<bool> quoted(code.size(), false);
    ttext_CodeScan scan(quoting);
    qsizetype i = 0;
    while (i < code.size()) {
        const bool before = scan.quoted();
        const qsizetype step = scan.step(code, i);
        if (before && scan.quoted())
            std::fill(quoted.begin() + i, quoted.begin() + i + step, true);
        i += step;
    }
    return quoted;
}

QString ReplaceInCode(const QString& code, const QList<std::pair<QString, QString>>& pairs,
                      const TBRNCodeQuoting& quoting)
{
    QString text = code;
    for (const auto& [from, to] : pairs) {
        if (from.isEmpty())
            continue;
        const QList<bool> quoted = CodeQuotedPositions(text, quoting);
        QString result;
        result.reserve(text.size() + 16);
        qsizetype i = 0;
        while (i < text.size()) {
            if (QStringView(text).mid(i, from.size()).compare(from, Qt::CaseInsensitive) == 0
                && std::none_of(quoted.cbegin() + i, quoted.cbegin() + i + from.size(), [](bool q) { return q; })) {
                result += to;
                i += from.size();
                continue;
            }
            result += text.at(i);
            ++i;
        }
        text = result;
    }
    return text;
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
    StoreValue(occurrences, value);
    ResolveGroup(occurrences.first(), value.isEmpty());
}

void TBRNTemplateText::FillPlain(const QString& placeholder, const QString& value)
{
    StoreValue(TakeOccurrences(placeholder), value);
}

void TBRNTemplateText::StoreValue(const QList<qsizetype>& occurrences, const QString& value)
{
    QChar quotedFor;
    bool backslashesFor = false;
    QString quotedValue;
    for (qsizetype at : occurrences) {
        Piece& piece = m_pieces[at];
        piece.kind = pkValue;
        if (piece.quote.isNull()) {
            piece.text = value;
            continue;
        }
        if (quotedFor != piece.quote || backslashesFor != piece.backslashes) {
            quotedFor = piece.quote;
            backslashesFor = piece.backslashes;
            quotedValue = value;
            if (backslashesFor)
                quotedValue.replace(u'\\', QLatin1String("\\\\"));
            quotedValue.replace(quotedFor, QString(2, quotedFor));
        }
        piece.text = quotedValue;
    }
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
            result += MarkOf(piece.quote).isNull() ? piece.text : piece.text.chopped(1) + MarkOf(piece.quote) + u'%';
            break;
        default: result += piece.text; break;
        }
    }
    return result;
}
