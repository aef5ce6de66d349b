/*
 * Turns template text into a list of pieces (literals, braces, placeholders such as "%NAME%",
 * values and whole code) and fills it without copying the text for each value. Parse, ParseCode
 * and Rebuild make a Compiled and have it indexed; Reset then takes it up as const, so objects may
 * share it, while states, values and taken flags belong to one object. Fills record values against
 * pieces, splices build a new Compiled, and Render or RenderRaw joins what is still alive. The
 * order of fills matters, since FillHeld and the splices may remove braces or text around a
 * placeholder.
 */
#include "dbms/BRNTemplateText.h"

#include "dbms/SplitSQLScript.h"
#include "foundation/StringUtils.h"

#include <QHash>

#include <algorithm>
#include <type_traits>

namespace {

// ASCII alone counts, so a "%" followed by another letter, as in "%é%", starts no placeholder.
bool ttext_IsNameChar(QChar ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_';
}

QString ttext_Decode(const QString& text)
{
    if (!text.contains(u'#'))
        return text;
    QString result = text;
    // The line break has to come first: in "<#13#10" it leaves "<" and a line break, while
    // replacing "<#" first would give "{13#10".
    result.replace(QLatin1String("#13#10"), QLatin1String("\r\n"));
    result.replace(QLatin1String("<#"), QLatin1String("{"));
    result.replace(QLatin1String("#>"), QLatin1String("}"));
    return result;
}

// Whether an escape ("#13#10", "<#", "#>") may run from the end of one
// literal text into the start of the next.
bool ttext_MayJoin(QStringView left, QStringView right)
{
    if (left.isEmpty() || right.isEmpty())
        return false;
    // One character on each side is enough. The test may say yes too often, which costs Render a
    // second decoding, but it must not miss a split: "#13" before "#10" passes by "3" and "#",
    // "#13#1" before "0" by "1" and "0".
    const QChar last = left.back();
    const QChar first = right.front();
    const bool lastMayStart = last == u'#' || last == u'1' || last == u'3' || last == u'<';
    const bool firstMayEnd = first == u'#' || first == u'1' || first == u'3' || first == u'0' || first == u'>';
    return lastMayStart && firstMayEnd;
}

} // namespace

// The mark lets text from RenderRaw remember which quote a placeholder stands in. The codes are
// private use characters, to which Unicode gives no meaning. Another delimiter, such as "]", gets
// a null QChar and so no mark.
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

// Must stay the inverse of MarkOf: if a code changed in one alone, Parse would take the name, the
// mark and the closing "%" for literal text.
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
    Reset(Parsed(prepared));
}

// Unlike the constructor, this takes braces as plain text, so the result has no groups, and it
// does not go through the cache.
TBRNTemplateText TBRNTemplateText::FromCode(const QString& code, const TBRNCodeQuoting& quoting)
{
    TBRNTemplateText result;
    result.Reset(ParseCode(code, quoting));
    return result;
}

// Starts a fresh fill: m_state runs parallel to the pieces and m_taken to the names, so both are
// sized here. Whatever m_values held is lost, which is why Rebuild writes the values into the new
// pieces before it calls this.
void TBRNTemplateText::Reset(std::shared_ptr<const Compiled> compiled)
{
    m_c = std::move(compiled);
    m_sizes = m_c->sizes;
    m_state.clear();
    m_state.resize(m_c->pieces.size());
    m_values.clear();
    m_codeValues.clear();
    m_taken.clear();
    m_taken.resize(qsizetype(m_c->names.size()));
    std::fill(m_taken.begin(), m_taken.end(), false);
}

std::shared_ptr<const TBRNTemplateText::Compiled> TBRNTemplateText::Parsed(const QString& text)
{
    // The same few templates are filled for every object of a run: each is
    // read once. User texts (table options, scripts) may be many: the cache
    // starts afresh when it grows large.
    thread_local QHash<QString, std::shared_ptr<const Compiled>> cache;
    // A text the cache holds keeps its characters where they are (any change
    // to another copy of it makes new ones): the last texts are recognised
    // by where their characters lie, without hashing them. Only texts that
    // own their characters are remembered so.
    struct Recent {
        // Holding the text itself, not just its address, keeps the characters allocated, so no
        // later text can turn up at the same address while the entry stands.
        QString text;
        std::shared_ptr<const Compiled> compiled;
    };
    thread_local Recent recent[8];
    thread_local unsigned next = 0;
    if (!text.isEmpty())
        for (const Recent& r : recent)
            if (r.text.constData() == text.constData() && r.text.size() == text.size())
                return r.compiled;
    auto remember = [&](const std::shared_ptr<const Compiled>& compiled) {
        // isMutable() is false for text without a data header, such as one from fromRawData():
        // other characters could later lie at the same address.
        if (text.isEmpty() || !text.data_ptr().isMutable())
            return;
        recent[next] = Recent{text, compiled};
        next = (next + 1) % 8;
    };
    const auto it = cache.constFind(text);
    if (it != cache.cend()) {
        remember(*it);
        return *it;
    }
    std::shared_ptr<const Compiled> compiled = Parse(text);
    remember(compiled);
    // A longer text stays out of the hash, though remember() above still lets it be recognised
    // among the recent ones. Clearing the hash leaves templates in use intact, since they hold
    // their Compiled by shared pointer.
    if (text.size() <= 16384) {
        if (cache.size() >= 512)
            cache.clear();
        // Characters the text does not own may change under it: the key
        // gets its own.
        cache.insert(text.data_ptr().isMutable() ? text : QString(text.constData(), text.size()), compiled);
    }
    return compiled;
}

// A doubled "%" opens no placeholder in ParseCodeInto or ParseCodeSpan: "%X%" becomes "%%X%%" and
// comes out of the template as "%X%" again. Parse has no such rule for "%%".
QString TBRNTemplateText::EscapeCodePercents(const QString& code)
{
    QString result = code;
    result.replace(u'%', QLatin1String("%%"));
    return result;
}

// Pairs are taken from the left without overlap, so "%%%" becomes "%%".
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
    // An empty name gives i + 1, which is how the callers tell "%%" or a lone "%" from a
    // placeholder.
    qsizetype j = i + 1;
    while (j < text.size() && ttext_IsNameChar(text.at(j)))
        ++j;
    return j;
}

} // namespace

// Keeps the decoded text beside the raw one, because Render needs the raw text where an escape
// runs over two pieces and the decoded one elsewhere. An empty literal makes no piece.
void TBRNTemplateText::FlushLiteral(Compiled& c, const QString& literal)
{
    if (!literal.isEmpty()) {
        Piece piece{.kind = pkLiteral, .hasHash = literal.contains(u'#'), .text = literal};
        if (piece.hasHash) {
            piece.decodedAt = qint32(c.decoded.size());
            c.decoded.append(ttext_Decode(literal));
        }
        c.pieces.append(std::move(piece));
    }
}

// Braces become pieces of their own and "%NAME%" a placeholder; other characters gather in
// `literal` until the next such piece. "a{b%X%}" gives the literal a, an open brace, the literal
// b, the placeholder %X% and a close brace.
std::shared_ptr<TBRNTemplateText::Compiled> TBRNTemplateText::Parse(const QString& text)
{
    auto c = std::make_shared<Compiled>();
    QString literal;
    auto flush = [&] {
        FlushLiteral(*c, literal);
        literal.clear();
    };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = text.at(i);
        if (ch == u'{' || ch == u'}') {
            flush();
            c->pieces.append(Piece{.kind = ch == u'{' ? pkOpen : pkClose});
            ++i;
            continue;
        }
        if (ch == u'%') {
            const qsizetype j = ttext_NameEnd(text, i);
            if (j > i + 1) {
                qsizetype k = j;
                // A quote mark may stand between the name and the closing "%". It goes to
                // piece.quote and is left out of piece.text, so a name compares equal with and
                // without it.
                const QChar quote = k < n ? ttext_QuoteOfMark(text.at(k)) : QChar();
                if (!quote.isNull())
                    ++k;
                if (k < n && text.at(k) == u'%') {
                    flush();
                    c->pieces.append(Piece{.kind = pkPlaceholder, .quote = quote, .text = text.mid(i, j - i) + u'%'});
                    i = k + 1;
                    continue;
                }
            }
        }
        // A "%" that starts no placeholder ends up here as text, and the next character is looked
        // at afresh: "5%%X%" gives the literal "5%" and the placeholder %X%.
        literal += ch;
        ++i;
    }
    flush();
    Index(*c);
    return c;
}

namespace {

// Where a scan of code stands: in code, a literal or a delimited name (closed
// by `close`), a line comment or a block comment. A dollar-quoted body is
// code of its own; the state outside it waits on the stack.
class ttext_CodeScan {
public:
    enum State { inCode, inLiteral, inName, inLine, inBlock };
    // The quoting is kept by reference and has to outlive the scan.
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
            // This brings back the state saved when the tag opened, so a literal or comment left
            // open inside the body does not run on past its end.
            scan = dollars.takeLast().second;
            return size;
        }
        qsizetype size = 1;
        switch (scan.state) {
        case inCode:
            if (ch == u'\'' || (ch == u'"' && q.DoubleQuotedStrings)) {
                // The E has to be a word of its own: in "SELECT E'a\'b'" the backslash escapes the
                // quote, while in "TYPE'a'" the letter before the E makes it the end of a name.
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
                // With a tag, the body is scanned as fresh code. Without one, this "$" is passed
                // as an ordinary character.
                const QString tag = SQLDollarQuoteTag(text, i);
                if (!tag.isEmpty()) {
                    dollars.append({tag, scan});
                    scan = Scan{};
                    size = tag.size();
                }
            }
            break;
        // The doubled closing quote is tested before the single one, so "'it''s'" remains one
        // literal.
        case inLiteral:
        case inName:
            // The character after a backslash cannot close the literal. Passing over a "%" as well
            // would hide the start of a placeholder from the parsers, which look for it between
            // steps.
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
        // A backslash that ends the text asks for two characters where one is left. Callers use
        // the count as a range, so it must stay inside the text.
        return std::min<qsizetype>(size, n - i);
    }

private:
    // The defaults mean plain code, so assigning Scan{} closes a literal or a name.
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

std::shared_ptr<TBRNTemplateText::Compiled> TBRNTemplateText::ParseCode(const QString& text,
                                                                        const TBRNCodeQuoting& q)
{
    auto c = std::make_shared<Compiled>();
    // About one piece before and after each placeholder.
    c->pieces.reserve(text.count(u'%') + 1);
    ParseCodeInto(*c, text, q);
    Index(*c);
    return c;
}

// Splits code into pieces while a scan follows its quoting. A "%" is handled here and not passed
// to the scan, so a placeholder leaves the scan's state as it was. Braces are ordinary text in
// code.
void TBRNTemplateText::ParseCodeInto(Compiled& target, const QString& text, const TBRNCodeQuoting& q)
{
    Compiled* c = &target;
    // Code may be long and hold a great many placeholders: its pieces point
    // into the code instead of copying their characters one by one; the
    // pieces keep the code alive. A text that does not own its characters
    // is copied once first.
    const QString source = text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
    c->sources.push_back(source);
    const QChar* chars = source.constData();
    auto slice = [chars](qsizetype from, qsizetype to) { return QString::fromRawData(chars + from, to - from); };
    // The literal text runs from `start` to the current position.
    qsizetype start = 0;
    auto flushTo = [&](qsizetype end) {
        if (end > start)
            FlushLiteral(*c, slice(start, end));
    };
    ttext_CodeScan scan(q);
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        if (chars[i] == u'%') {
            const qsizetype j = ttext_NameEnd(source, i);
            if (j > i + 1 && j < n && chars[j] == u'%') {
                flushTo(i);
                Piece piece{.kind = pkPlaceholder, .text = slice(i, j + 1)};
                // In plain code and comments the quote stays null, and StoreValue puts the value
                // in unchanged. For "[%X%]" the quote is the closing "]", the one that has to be
                // doubled inside the name.
                if (scan.state() == ttext_CodeScan::inLiteral || scan.state() == ttext_CodeScan::inName) {
                    piece.quote = scan.close();
                    piece.backslashes = scan.backslashes();
                }
                c->pieces.append(std::move(piece));
                i = j + 1;
                start = i;
                continue;
            }
            // "%%" is one literal "%": the literal ends after the first.
            if (j == i + 1 && j < n && chars[j] == u'%') {
                // "50%% of" gives the pieces "50%" and " of".
                flushTo(i + 1);
                i += 2;
                start = i;
                continue;
            }
            ++i;
            continue;
        }
        i += scan.step(source, i);
    }
    flushTo(n);
}

// Walks the code as ParseCodeInto does and must treat "%" and quotes the same way, but makes one
// pkCode piece with a list of marks. The piece list thus stays short however many placeholders the
// code holds; ExpandSpan makes separate pieces when they are needed.
void TBRNTemplateText::ParseCodeSpan(Compiled& c, const QString& text, const TBRNCodeQuoting& q)
{
    const QString source = text.data_ptr().isMutable() ? text : QString(text.constData(), text.size());
    c.sources.push_back(source);
    CodeSpan span;
    span.text = QString::fromRawData(source.constData(), source.size());
    // A placeholder and a "%%" each use up two "%", so half the count is room enough.
    span.marks.reserve(size_t(source.count(u'%') / 2));
    const QChar* chars = source.constData();
    ttext_CodeScan scan(q);
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        if (chars[i] == u'%') {
            const qsizetype j = ttext_NameEnd(source, i);
            if (j > i + 1 && j < n && chars[j] == u'%') {
                // The mark's name index is left to Index, which has to run before CodeValueOf
                // looks at the mark.
                CodeMark mark{.at = qint32(i), .size = qint32(j + 1 - i)};
                if (scan.state() == ttext_CodeScan::inLiteral || scan.state() == ttext_CodeScan::inName) {
                    mark.quote = scan.close();
                    mark.backslashes = scan.backslashes();
                }
                span.marks.push_back(mark);
                i = j + 1;
                continue;
            }
            if (j == i + 1 && j < n && chars[j] == u'%') {
                // Size 0 means one character to leave out: in "a%%b" the mark is at 2, so WalkSpan
                // hands out "a%" and then "b".
                span.marks.push_back(CodeMark{.at = qint32(i + 1), .size = 0});
                i += 2;
                continue;
            }
            ++i;
            continue;
        }
        i += scan.step(source, i);
    }
    // For a pkCode piece decodedAt is a place in c.spans, not in c.decoded, so such a piece must
    // not go through AppendPiece.
    c.pieces.append(Piece{.kind = pkCode, .decodedAt = qint32(c.spans.size()), .text = span.text});
    c.spans.push_back(std::move(span));
}

// Hands out the code in order as non-empty literal slices and named marks. It relies on marks that
// ascend without overlap, as ParseCodeSpan makes them.
template <class Literal, class Mark>
void TBRNTemplateText::WalkSpan(const CodeSpan& span, Literal&& literal, Mark&& mark)
{
    const QStringView text(span.text);
    qsizetype start = 0;
    for (const CodeMark& m : span.marks) {
        if (m.at > start)
            literal(text.sliced(start, m.at - start));
        if (m.size > 0) {
            mark(m);
            start = m.at + m.size;
        } else {
            start = m.at + 1;
        }
    }
    if (text.size() > start)
        literal(text.sliced(start));
}

// Looks for the value by name and kind of quoting together, since one name may have several forms;
// null means there is none yet. The pointer leads into m_values and must not be kept over an
// AddValue, which may move the list.
const QString* TBRNTemplateText::CodeValueOf(const CodeMark& mark) const
{
    if (!m_taken[mark.name])
        return nullptr;
    for (const CodeValue& v : m_codeValues)
        if (v.name == mark.name && v.quote == mark.quote && v.backslashes == mark.backslashes)
            return &m_values[v.value];
    return nullptr;
}

// Filled marks come out as values, the others as placeholders. The slices do not own their
// characters, so c.sources must hold the code they point into; Rebuild copies the sources before
// it calls this.
void TBRNTemplateText::ExpandSpan(Compiled& c, const CodeSpan& span) const
{
    WalkSpan(span,
             [&](QStringView literal) { FlushLiteral(c, QString::fromRawData(literal.data(), literal.size())); },
             [&](const CodeMark& mark) {
                 if (const QString* value = CodeValueOf(mark)) {
                     c.pieces.append(Piece{.kind = pkValue, .text = *value});
                     return;
                 }
                 c.pieces.append(Piece{.kind = pkPlaceholder,
                                       .backslashes = mark.backslashes,
                                       .quote = mark.quote,
                                       .text = QString::fromRawData(span.text.constData() + mark.at, mark.size)});
             });
}

TBRNCodeQuoting CodeQuotingOf(const QString& driverName, const QString& nameBegin, const QString& nameEnd,
                              bool backslashEscapes)
{
    TBRNCodeQuoting q;
    // With delimiters that are missing or longer than one character NameOpen stays null, and the
    // scan takes such names for plain code.
    if (nameBegin.size() == 1 && nameEnd.size() == 1) {
        q.NameOpen = nameBegin.at(0);
        q.NameClose = nameEnd.at(0);
    }
    q.BackslashEscapes = backslashEscapes;
    const QString driver = driverName.toLower();
    if (driver == QLatin1String("mysql")) {
        // The scan tests for strings before names, so double quotes must not count as string
        // quotes where they delimit names. NameOpen has to be set before this line.
        q.DoubleQuotedStrings = q.NameOpen != u'"';
        q.HashComments = true;
    } else if (driver == QLatin1String("postgresql")) {
        q.EStrings = true;
        q.DollarQuotes = true;
    }
    return q;
}

// Marks what lies inside literals, delimited names, comments and dollar-quoted bodies, but not the
// outer delimiters: a step counts if the scan is quoted both before and after it. In "a 'b' c"
// position 3 alone is marked, not the quotes at 2 and 4.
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

// Ignores case and leaves quoted text alone. The pairs work one after another, so a later pair
// also sees what an earlier one put in: a to b, then b to c, turns "a" into "c".
QString ReplaceInCode(const QString& code, const QList<std::pair<QString, QString>>& pairs,
                      const TBRNCodeQuoting& quoting)
{
    QString text = code;
    for (const auto& [from, to] : pairs) {
        // An empty text would match without moving i on, and the loop below would not end.
        if (from.isEmpty())
            continue;
        // The previous pair may have moved the positions, so the flags are made anew.
        const QList<bool> quoted = CodeQuotedPositions(text, quoting);
        QString result;
        result.reserve(text.size() + 16);
        qsizetype i = 0;
        while (i < text.size()) {
            // Near the end mid() gives fewer than from.size() characters, which cannot compare
            // equal, so the range of flags tested next stays inside the list.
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

namespace {

// Folds a to z alone, whatever the locale, and gives one unit for one, so a folded name keeps its
// length.
char16_t ttext_UpperAZ(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

// A plain char may be signed: by way of unsigned char, 0xE9 becomes 0x00E9 and not 0xFFE9.
template <class Char>
char16_t ttext_Unit(Char ch)
{
    if constexpr (std::is_same_v<Char, QChar>)
        return ch.unicode();
    else
        return char16_t(static_cast<unsigned char>(ch));
}

// Whether the text folded to upper case (a-z) is `upper`.
bool ttext_SameUpper(QStringView text, const QString& upper)
{
    // Only `text` is folded here; `upper` has to be folded already.
    if (text.size() != upper.size())
        return false;
    const QChar* chars = upper.constData();
    for (qsizetype k = 0; k < text.size(); ++k)
        if (ttext_UpperAZ(text[k].unicode()) != chars[k].unicode())
            return false;
    return true;
}

} // namespace

// Makes the lookup tables from the pieces: names in order of first appearance with the pieces that
// hold them, brace positions and the name lengths in use. It also writes name indexes into the
// code marks, so it has to run before the Compiled is shared as const, and again when pieces are
// added or moved.
void TBRNTemplateText::Index(Compiled& c)
{
    c.names.clear();
    c.braces.clear();
    c.sizes = 0;
    c.firstOfSize.fill(-1);
    // Code repeats the same few names: the name last met is tried first,
    // without making an upper-case copy.
    qsizetype last = -1;
    for (qsizetype i = 0; i < c.pieces.size(); ++i) {
        const Piece& piece = c.pieces.at(i);
        if (piece.kind == pkOpen || piece.kind == pkClose) {
            c.braces.push_back(i);
            continue;
        }
        auto nameOf = [&](QStringView text) {
            if (last < 0 || !ttext_SameUpper(text, c.names[size_t(last)].upper)) {
                const QString upper = UpperAZ(text.toString());
                auto name =
                    std::find_if(c.names.begin(), c.names.end(), [&](const Name& n) { return n.upper == upper; });
                if (name == c.names.end())
                    name = c.names.insert(c.names.end(), Name{upper, {}});
                last = name - c.names.begin();
                // "%TAB%" sets bit 5. Names of 63 characters and more share bit 63, as they share
                // the last chain of firstOfSize.
                c.sizes |= quint64(1) << std::min<qsizetype>(upper.size(), 63);
            }
            return last;
        };
        if (piece.kind == pkCode) {
            CodeSpan& span = c.spans[size_t(piece.decodedAt)];
            for (CodeMark& mark : span.marks) {
                if (mark.size == 0)
                    continue;
                mark.name = qint32(nameOf(QStringView(span.text).sliced(mark.at, mark.size)));
                std::vector<qsizetype>& at = c.names[size_t(mark.name)].at;
                // A name may stand many times in one span, but its piece is listed once. Pieces
                // are visited in ascending order, so a look at the last entry is enough, and the
                // list comes out sorted, which Rebuild relies on.
                if (at.empty() || at.back() != i)
                    at.push_back(i);
            }
            continue;
        }
        if (piece.kind != pkPlaceholder)
            continue;
        c.names[size_t(nameOf(piece.text))].at.push_back(i);
    }
    // Names of one length are chained through nextOfSize. Going backwards puts the earliest name
    // at the head: with names 0 and 2 of length 5, firstOfSize[5] ends as 0, and 0 leads to 2.
    for (qsizetype n = qsizetype(c.names.size()) - 1; n >= 0; --n) {
        qint32& first = c.firstOfSize[size_t(std::min<qsizetype>(c.names[size_t(n)].upper.size(), 63))];
        c.names[size_t(n)].nextOfSize = first;
        first = qint32(n);
    }
}

// Ignores the case of a to z and answers the index of the name, or -1. It follows the chain for
// the length and compares unit by unit, so it needs no folded copy of the placeholder.
qsizetype TBRNTemplateText::FindName(QAnyStringView placeholder) const
{
    const qsizetype size = placeholder.size();
    if (!MayHold(placeholder))
        return -1;
    return placeholder.visit([this, size](auto view) -> qsizetype {
        const std::vector<Name>& names = m_c->names;
        for (qint32 i = m_c->firstOfSize[size_t(std::min<qsizetype>(size, 63))]; i >= 0;
             i = names[size_t(i)].nextOfSize) {
            const QString& upper = names[size_t(i)].upper;
            // The last chain mixes lengths from 63 up, and the loop below reads one character of
            // `upper` for each unit of the placeholder, so the lengths have to agree first.
            if (upper.size() != size)
                continue;
            const QChar* chars = upper.constData();
            qsizetype k = 0;
            for (auto ch : view) {
                if (ttext_UpperAZ(ttext_Unit(ch)) != chars[k].unicode())
                    break;
                ++k;
            }
            if (k == size)
                return qsizetype(i);
        }
        return -1;
    });
}

// Asks for the exact spelling, although FindName ignores case: with just "%Name%" in the template,
// "%NAME%" gets false here and true from HasAnyCaseHeld. Dropped and filled pieces do not count.
bool TBRNTemplateText::HasHeld(QAnyStringView placeholder) const
{
    const qsizetype n = FindName(placeholder);
    if (n < 0 || m_taken[n])
        return false;
    for (qsizetype at : m_c->names[size_t(n)].at) {
        const State& state = m_state[at];
        if (!state.alive || state.filled)
            continue;
        const Piece& piece = m_c->pieces.at(at);
        if (piece.kind != pkCode) {
            if (QAnyStringView::equal(piece.text, placeholder))
                return true;
            continue;
        }
        const CodeSpan& span = m_c->spans[size_t(piece.decodedAt)];
        for (const CodeMark& mark : span.marks)
            if (mark.name == n && QAnyStringView::equal(QStringView(span.text).sliced(mark.at, mark.size), placeholder))
                return true;
    }
    return false;
}

bool TBRNTemplateText::HasAnyCaseHeld(QAnyStringView placeholder) const
{
    const qsizetype n = FindName(placeholder);
    // StoreValue does not flag a code piece as filled, since it may hold other names too; the
    // taken flag is what tells that this name is done.
    if (n < 0 || m_taken[n])
        return false;
    for (qsizetype at : m_c->names[size_t(n)].at)
        if (m_state[at].alive && !m_state[at].filled)
            return true;
    return false;
}

// Claims a name, in all its spellings, for one fill. The flag is set even if no live piece is
// left, so a second fill finds nothing until Reset clears it. The answer is the name's index, or
// -1 if the name is unknown or already taken.
qsizetype TBRNTemplateText::TakeOccurrences(QAnyStringView placeholder, Occurrences& result)
{
    result.clear();
    const qsizetype n = FindName(placeholder);
    if (n < 0 || m_taken[n])
        return -1;
    result.reserve(qsizetype(m_c->names[size_t(n)].at.size()));
    for (qsizetype at : m_c->names[size_t(n)].at)
        if (m_state[at].alive && !m_state[at].filled)
            result.append(at);
    m_taken[n] = true;
    return n;
}

// Settles the innermost group around the piece `at`: an empty value drops the group with all it
// holds, another value removes just its two braces. True means the group was dropped.
bool TBRNTemplateText::ResolveGroup(qsizetype at, bool empty)
{
    // Back to a "{" with no "}" before it, on to a "}" with no "{" before it;
    // only braces of the template count.
    const std::vector<qsizetype>& braces = m_c->braces;
    // In "{a{b%X%}c%Y%}" the braces are pieces 0, 2, 5 and 8. Filling X at 4 first removes 2 and
    // 5, and Y at 7 then finds 0 and 8. Filling Y first meets the "}" at 5 on the way back, and no
    // group is settled.
    const auto after = std::upper_bound(braces.cbegin(), braces.cend(), at);
    qsizetype start = -1;
    for (auto it = after; it != braces.cbegin();) {
        --it;
        if (!m_state[*it].alive)
            continue;
        if (m_c->pieces.at(*it).kind == pkOpen)
            start = *it;
        break;
    }
    if (start < 0)
        return false;
    qsizetype end = -1;
    for (auto it = after; it != braces.cend(); ++it) {
        if (!m_state[*it].alive)
            continue;
        if (m_c->pieces.at(*it).kind == pkClose)
            end = *it;
        break;
    }
    if (end < 0)
        return false;
    if (empty) {
        // Placeholders of other names in the group die as well, and later fills of those names
        // pass them over.
        for (qsizetype i = start; i <= end; ++i)
            m_state[i].alive = false;
        return true;
    }
    m_state[start].alive = false;
    m_state[end].alive = false;
    return false;
}

// Settles the group around the first occurrence alone; later occurrences get the value but keep
// their braces. An empty value is a fill too and uses up the name.
void TBRNTemplateText::FillHeld(QAnyStringView placeholder, const QString& value)
{
    Occurrences occurrences;
    const qsizetype name = TakeOccurrences(placeholder, occurrences);
    if (occurrences.isEmpty())
        return;
    StoreValue(occurrences, value, name);
    ResolveGroup(occurrences.first(), value.isEmpty());
}

// Looks for no group: braces around the placeholder stay, to be settled by another name or printed
// as text.
void TBRNTemplateText::FillPlain(QAnyStringView placeholder, const QString& value)
{
    Occurrences occurrences;
    const qsizetype name = TakeOccurrences(placeholder, occurrences);
    StoreValue(occurrences, value, name);
}

// Adds the value in the forms its occurrences need: unchanged outside quotes, with the closing
// quote doubled inside them. O'Neil between single quotes becomes O''Neil, and a]b in a name
// closed by "]" becomes a]]b. Where backslashes escape, they are doubled too.
void TBRNTemplateText::StoreValue(const Occurrences& occurrences, const QString& value, qsizetype name)
{
    QChar quotedFor;
    bool backslashesFor = false;
    qint32 plainAt = -1;
    qint32 quotedAt = -1;
    auto valueFor = [&](QChar quote, bool backslashes) {
        if (quote.isNull()) {
            if (plainAt < 0)
                plainAt = AddValue(value);
            return plainAt;
        }
        // Just the last quoted form is remembered. Placeholder pieces that alternate between two
        // kinds of quote add the same text again, which costs room in m_values but does not change
        // the result.
        if (quotedAt < 0 || quotedFor != quote || backslashesFor != backslashes) {
            quotedFor = quote;
            backslashesFor = backslashes;
            QString quotedValue = value;
            if (backslashesFor)
                quotedValue.replace(u'\\', QLatin1String("\\\\"));
            quotedValue.replace(quotedFor, QString(2, quotedFor));
            quotedAt = AddValue(quotedValue);
        }
        return quotedAt;
    };
    for (qsizetype at : occurrences) {
        const Piece& piece = m_c->pieces.at(at);
        if (piece.kind == pkCode) {
            // Each kind of quote the name stands between gets its value once.
            for (const CodeMark& mark : m_c->spans[size_t(piece.decodedAt)].marks) {
                // CodeValueOf() answers null for a name not yet taken, so TakeOccurrences has to
                // run before this; otherwise each mark would add an entry of its own.
                if (mark.name != name || CodeValueOf(mark))
                    continue;
                m_codeValues.append(CodeValue{.name = qint32(name),
                                              .quote = mark.quote,
                                              .backslashes = mark.backslashes,
                                              .value = valueFor(mark.quote, mark.backslashes)});
            }
            continue;
        }
        State& state = m_state[at];
        state.filled = true;
        state.value = valueFor(piece.quote, piece.backslashes);
    }
}

qint32 TBRNTemplateText::AddValue(const QString& value)
{
    // States and code values keep the index, not a pointer, as the list may move when it grows.
    m_values.append(value);
    return qint32(m_values.size() - 1);
}

const QString& TBRNTemplateText::ValueOf(const State& state) const
{
    // A negative index stands for the empty text that TakeForSplice sets; the static string allows
    // returning it by reference.
    static const QString none;
    return state.value >= 0 ? m_values[state.value] : none;
}

void TBRNTemplateText::AppendPiece(Compiled& c, Piece piece, const Compiled& from)
{
    // decodedAt counts in the table of its own Compiled, so the decoded text is copied along and
    // the index set anew.
    if (piece.decodedAt >= 0) {
        c.decoded.append(from.decoded.at(piece.decodedAt));
        piece.decodedAt = qint32(c.decoded.size() - 1);
    }
    c.pieces.append(std::move(piece));
}

// Makes a new Compiled of what is still alive: values become pkValue pieces, code spans are
// expanded, and spliceInto writes the new content at the live occurrences. Without occurrences it
// just flattens the template, and spliceInto may be empty. Piece and name indexes from before are
// void afterwards, and names count as not taken.
void TBRNTemplateText::Rebuild(const Occurrences& occurrences, const std::function<void(Compiled&)>& spliceInto,
                               qsizetype spliced)
{
    auto c = std::make_shared<Compiled>();
    c->pieces.reserve(m_c->pieces.size() + occurrences.size() * spliced);
    // Pieces may point into code held by the old Compiled, which Reset lets go of; the shared
    // source strings keep those characters alive.
    c->sources = m_c->sources;
    // A piece as it stands: a filled placeholder is its value.
    auto current = [](const TBRNTemplateText& from, qsizetype i) {
        Piece piece = from.m_c->pieces.at(i);
        const State& state = from.m_state[i];
        if (state.filled) {
            piece.kind = pkValue;
            piece.text = from.ValueOf(state);
            piece.decodedAt = -1;
        }
        return piece;
    };
    qsizetype next = 0;
    for (qsizetype i = 0; i < m_c->pieces.size(); ++i) {
        // Occurrences ascend, so one cursor is enough. It moves on before the test for dead
        // pieces, because ResolveGroup may have killed an occurrence; otherwise it would stay
        // there and miss the later ones.
        const bool spliced = next < occurrences.size() && occurrences.at(next) == i;
        if (spliced)
            ++next;
        if (!m_state[i].alive)
            continue;
        if (!spliced && m_c->pieces.at(i).kind == pkCode) {
            ExpandSpan(*c, m_c->spans[size_t(m_c->pieces.at(i).decodedAt)]);
            continue;
        }
        if (!spliced) {
            AppendPiece(*c, current(*this, i), *m_c);
            continue;
        }
        spliceInto(*c);
    }
    Index(*c);
    Reset(std::move(c));
}

bool TBRNTemplateText::TakeForSplice(QAnyStringView placeholder, bool emptyContent, Occurrences& occurrences)
{
    // A placeholder of code kept whole gets a piece of its own first.
    if (HasSpans()) {
        // This has to come before TakeOccurrences collects positions, since Rebuild numbers the
        // pieces anew.
        const qsizetype n = FindName(placeholder);
        if (n >= 0 && !m_taken[n]
            && std::any_of(m_c->names[size_t(n)].at.cbegin(), m_c->names[size_t(n)].at.cend(),
                           [this](qsizetype at) { return m_c->pieces.at(at).kind == pkCode; }))
            Rebuild(Occurrences(), {});
    }
    TakeOccurrences(placeholder, occurrences);
    if (occurrences.isEmpty())
        return false;
    for (qsizetype at : occurrences) {
        m_state[at].filled = true;
        m_state[at].value = -1;
    }
    // Empty content drops the group around the first occurrence, just as an empty value does in
    // FillHeld.
    ResolveGroup(occurrences.first(), emptyContent);
    return true;
}

// Puts the live pieces of another template at the occurrences; its open placeholders can be filled
// here later. Unlike a filled value, the content gets no quotes doubled.
void TBRNTemplateText::Splice(QAnyStringView placeholder, const TBRNTemplateText& content)
{
    // AppendPiece cannot carry pkCode pieces, so content with spans is flattened first, on a copy
    // because `content` is const. The second call then goes on below.
    if (content.HasSpans()) {
        TBRNTemplateText expanded = content;
        expanded.Rebuild(Occurrences(), {});
        Splice(placeholder, expanded);
        return;
    }
    Occurrences occurrences;
    if (!TakeForSplice(placeholder, content.IsEmpty(), occurrences))
        return;
    // A piece as it stands: a filled placeholder is its value.
    auto current = [&content](qsizetype i) {
        Piece piece = content.m_c->pieces.at(i);
        const State& state = content.m_state[i];
        if (state.filled) {
            piece.kind = pkValue;
            piece.text = content.ValueOf(state);
            piece.decodedAt = -1;
        }
        return piece;
    };
    Rebuild(occurrences, [&](Compiled& c) {
        const Compiled& from = *content.m_c;
        // The content may go away after the call, while its pieces can point into code that its
        // sources hold.
        c.sources.insert(c.sources.end(), from.sources.cbegin(), from.sources.cend());
        for (qsizetype k = 0; k < from.pieces.size(); ++k) {
            if (!content.m_state[k].alive)
                continue;
            const Kind kind = from.pieces.at(k).kind;
            // Braces left in the content turn into text, so ResolveGroup cannot pair them with
            // braces of this template.
            if (kind == pkOpen || kind == pkClose)
                c.pieces.append(
                    Piece{.kind = pkLiteral, .text = kind == pkOpen ? QStringLiteral("{") : QStringLiteral("}")});
            else
                AppendPiece(c, current(k), from);
        }
    }, content.m_c->pieces.size());
}

// The code goes in as one pkCode piece for each live occurrence, and StoreValue can fill its marks
// in place. A later Rebuild breaks it into separate pieces.
void TBRNTemplateText::SpliceCode(QAnyStringView placeholder, const QString& code, const TBRNCodeQuoting& quoting)
{
    Occurrences occurrences;
    if (!MayHold(placeholder) || !TakeForSplice(placeholder, code.isEmpty(), occurrences))
        return;
    Rebuild(occurrences, [&](Compiled& c) { ParseCodeSpan(c, code, quoting); }, 1);
}

// Changes literal text and leaves values, placeholders and braces alone. Rebuild comes first, so
// that code spans are literal pieces and fills are pkValue pieces by then. A match has to lie
// within one piece.
void TBRNTemplateText::ReplaceInLiterals(const QString& from, const QString& to)
{
    Rebuild(Occurrences(), {});
    // The cache or other objects may share m_c, so a copy is changed. Number and order of the
    // pieces stay the same, which keeps the copied index valid.
    auto c = std::make_shared<Compiled>(*m_c);
    for (Piece& piece : c->pieces)
        if (piece.kind == pkLiteral) {
            piece.text.replace(from, to, Qt::CaseInsensitive);
            piece.hasHash = piece.text.contains(u'#');
            piece.decodedAt = -1;
            if (piece.hasHash) {
                piece.decodedAt = qint32(c->decoded.size());
                c->decoded.append(ttext_Decode(piece.text));
            }
        }
    Reset(std::move(c));
}

// Tells whether Render would give nothing, without building the text. A live brace or an open
// placeholder counts as text, since it would be printed.
bool TBRNTemplateText::IsEmpty() const
{
    for (qsizetype i = 0; i < m_c->pieces.size(); ++i) {
        const State& state = m_state[i];
        if (!state.alive)
            continue;
        const Piece& piece = m_c->pieces.at(i);
        if (state.filled) {
            if (!ValueOf(state).isEmpty())
                return false;
            continue;
        }
        if (piece.kind == pkCode) {
            bool empty = true;
            WalkSpan(m_c->spans[size_t(piece.decodedAt)], [&](QStringView) { empty = false; },
                     [&](const CodeMark& mark) {
                         const QString* value = CodeValueOf(mark);
                         if (!value || !value->isEmpty())
                             empty = false;
                     });
            if (!empty)
                return false;
            continue;
        }
        if ((piece.kind != pkValue && piece.kind != pkLiteral) || !piece.text.isEmpty())
            return false;
    }
    return true;
}

QString TBRNTemplateText::Render() const
{
    const QList<Piece>& pieces = m_c->pieces;
    // The first pass yields a size to reserve, not an exact one: escapes shrink and "%%" counts as
    // two. A mark "%X%" filled with five characters adds 2.
    qsizetype size = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!m_state[i].alive)
            continue;
        if (m_state[i].filled) {
            size += ValueOf(m_state[i]).size();
        } else if (pieces.at(i).kind == pkCode) {
            const CodeSpan& span = m_c->spans[size_t(pieces.at(i).decodedAt)];
            size += span.text.size();
            for (const CodeMark& mark : span.marks)
                if (mark.size > 0)
                    if (const QString* value = CodeValueOf(mark))
                        size += value->size() - mark.size;
        } else {
            // Brace pieces have no text of their own but print one character.
            size += qMax<qsizetype>(pieces.at(i).text.size(), 1);
        }
    }
    QString result;
    result.reserve(size);
    // Adjacent literal texts are decoded together: an escape may run over
    // the place of a group that vanished. Each piece comes decoded already;
    // the run is decoded afresh only where an escape may span two pieces.
    struct RunPart {
        // Points into the pieces and spans of m_c; a view into `result` would not do, as endRun()
        // truncates it.
        QStringView text;
        qint32 decodedAt;
        bool hasHash;
    };
    qsizetype runStart = 0;
    bool runHasHash = false;
    bool runJoins = false;
    QVarLengthArray<RunPart, 8> run;
    auto endRun = [&] {
        if (runHasHash) {
            // In "#13{ %X%}#10" an empty X drops the group and leaves "#13" beside "#10". Joined
            // they decode to a line break, which neither part gives alone.
            if (runJoins) {
                const QString decoded = ttext_Decode(result.mid(runStart));
                result.truncate(runStart);
                result += decoded;
            } else {
                result.truncate(runStart);
                for (const RunPart& part : run) {
                    if (!part.hasHash)
                        result += part.text;
                    else if (part.decodedAt >= 0)
                        result += m_c->decoded.at(part.decodedAt);
                    else
                        result += ttext_Decode(part.text.toString());
                }
            }
        }
        runHasHash = false;
        runJoins = false;
        run.clear();
    };
    bool inRun = false;
    auto literal = [&](QStringView text, bool hasHash, qint32 decodedAt) {
        if (!inRun) {
            runStart = result.size();
            inRun = true;
        } else if (ttext_MayJoin(run.last().text, text)) {
            runJoins = true;
        }
        run.append(RunPart{text, decodedAt, hasHash});
        runHasHash = runHasHash || hasHash;
        result += text;
    };
    // Values, braces and open placeholders end the run, so "#13#10" inside a value is printed as
    // it stands.
    auto other = [&](QStringView text) {
        if (inRun) {
            endRun();
            inRun = false;
        }
        result += text;
    };
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const State& state = m_state[i];
        if (!state.alive)
            continue;
        const Piece& piece = pieces.at(i);
        if (state.filled) {
            // Even an empty value ends the run: "<" before it and "#" after it do not join,
            // whereas a dropped piece is passed over and lets them.
            other(ValueOf(state));
            continue;
        }
        switch (piece.kind) {
        case pkLiteral: literal(piece.text, piece.hasHash, piece.decodedAt); break;
        case pkOpen: other(u"{"); break;
        case pkClose: other(u"}"); break;
        case pkCode: {
            const CodeSpan& span = m_c->spans[size_t(piece.decodedAt)];
            WalkSpan(span, [&](QStringView text) { literal(text, text.contains(u'#'), -1); },
                     [&](const CodeMark& mark) {
                         const QString* value = CodeValueOf(mark);
                         other(value ? QStringView(*value) : QStringView(span.text).sliced(mark.at, mark.size));
                     });
            break;
        }
        default: other(piece.text); break;
        }
    }
    // A literal at the very end has nothing after it to end its run.
    if (inRun)
        endRun();
    return result;
}

// Gives text the constructor can read again: escapes stay undecoded, and live braces and open
// placeholders are written back, with a mark where MarkOf knows the quote.
QString TBRNTemplateText::RenderRaw() const
{
    QString result;
    const QList<Piece>& pieces = m_c->pieces;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const State& state = m_state[i];
        if (!state.alive)
            continue;
        if (state.filled) {
            result += ValueOf(state);
            continue;
        }
        const Piece& piece = pieces.at(i);
        switch (piece.kind) {
        case pkOpen: result += u'{'; break;
        case pkClose: result += u'}'; break;
        case pkCode: {
            const CodeSpan& span = m_c->spans[size_t(piece.decodedAt)];
            WalkSpan(span, [&](QStringView text) { result += text; },
                     [&](const CodeMark& mark) {
                         if (const QString* value = CodeValueOf(mark)) {
                             result += *value;
                             return;
                         }
                         const QStringView text = QStringView(span.text).sliced(mark.at, mark.size);
                         if (MarkOf(mark.quote).isNull()) {
                             result += text;
                         } else {
                             // Between single quotes "%X%" becomes "%X", U+E000 and "%".
                             result += text.chopped(1);
                             result += MarkOf(mark.quote);
                             result += u'%';
                         }
                     });
            break;
        }
        case pkPlaceholder:
            result += MarkOf(piece.quote).isNull() ? piece.text : piece.text.chopped(1) + MarkOf(piece.quote) + u'%';
            break;
        default: result += piece.text; break;
        }
    }
    return result;
}
