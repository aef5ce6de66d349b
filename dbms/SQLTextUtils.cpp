/*
 * Handles SQL text at two levels. On raw text, SQLSpanAt recognises one quoted text or comment
 * under a dialect's rules, and searching, splitting and StripSQLComments step over such spans. On
 * token lists, TokenizeSQL cuts text into words, separators, blanks and line breaks, and the index
 * functions walk the list and give -1 when they find nothing. Since TokenizeSQL knows no quotes,
 * ProtectLiterals has to run before it and RestoreLiterals after it where a literal may hold
 * separators, as ParseDataTypeTextParts does.
 */
#include "dbms/SQLTextUtils.h"

#include "dbms/SplitSQLScript.h"
#include "foundation/StringUtils.h"

namespace {

// A whole number: an optional sign and digits, within the range of int.
bool sqltx_ToInt(const QString& s, int& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    if (i >= s.size())
        return false;
    // Summed in 64 bits and checked at each digit, so a long row of digits is refused before the
    // sum can overflow. The caller's value is written only on success.
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // 2147483648 itself may pass here, because with a minus sign it is the lowest int; the
        // check after the sign refuses it as a positive number.
        if (v > qint64(2147483648LL))
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL || v < -2147483648LL)
        return false;
    value = int(v);
    return true;
}

// The default also stands for text that is no number, such as "MAX", and for numbers beyond the
// range of int.
int sqltx_ToIntDef(const QString& s, int def)
{
    int v = def;
    return sqltx_ToInt(s, v) ? v : def;
}

bool sqltx_IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The first "REM " that starts a word, from the position; -1 when none.
qsizetype sqltx_IndexOfRem(const QString& upperLine, qsizetype from = 0)
{
    // The search is case-sensitive, so the caller passes the line in upper case. The check of the
    // character before rejects the end of a longer word: in "THEOREM " the match at 4 follows an
    // "O".
    for (qsizetype k = upperLine.indexOf(QLatin1String("REM "), from); k >= 0;
         k = upperLine.indexOf(QLatin1String("REM "), k + 1)) {
        if (k == 0 || !sqltx_IsWordChar(upperLine.at(k - 1)))
            return k;
    }
    return -1;
}

// These end a word in TokenizeSQL, which treats tabs and line breaks itself. Operators such as "+"
// or "." are not among them, so "a+b" stays one token.
bool sqltx_IsSeparator(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '(': case ')': case ',': case ';': case '>': case '<': case '=':
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Quoted texts and comments

TSQLSkipRules SQLSkipRulesForDialect(const QString& dialect)
{
    // A dialect that matches no prefix below keeps the defaults of TSQLSkipRules.
    TSQLSkipRules r;
    const QString d = dialect.trimmed().toLower();
    if (d.startsWith(QLatin1String("mysql")) || d.startsWith(QLatin1String("maria"))) {
        r.BackslashEscapes = true;
        r.HashComments = true;
        // In MySQL "5--3" is a subtraction of a negative number; the dashes open a comment only
        // before a blank or control character.
        r.DashNeedsBlank = true;
    } else if (d.startsWith(QLatin1String("postgres"))) {
        r.EscapeStringPrefix = true;
        r.DollarQuotes = true;
        r.NestedBlockComments = true;
        // In PostgreSQL square brackets are array subscripts, as in "a[1]", and do not quote a
        // name.
        r.Brackets = false;
        r.Backquotes = false;
    } else if (d.startsWith(QLatin1String("oracle"))) {
        r.RemComments = true;
    }
    return r;
}

namespace {

bool sqltx_IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool sqltx_IsBlankOrBreak(QChar c)
{
    return c == u' ' || c == u'\t' || sqltx_IsLineBreak(c);
}

// The position of the break itself, or the text's length; a line comment's span therefore leaves
// its line break outside.
qsizetype sqltx_LineEnd(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    while (i < n && !sqltx_IsLineBreak(text.at(i)))
        ++i;
    return i;
}

// Only blanks stand between the line start and position i.
bool sqltx_FirstOnLine(const QString& text, qsizetype i)
{
    for (qsizetype k = i - 1; k >= 0; --k) {
        const QChar c = text.at(k);
        if (sqltx_IsLineBreak(c))
            return true;
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

// Looks only for a span that begins exactly at i. The position must lie outside any other span,
// since a closing quote would be read as an opening one; callers therefore walk from a position
// known to be outside and jump to End. Kind stays None when nothing begins here.
TSQLSpan SQLSpanAt(const QString& text, qsizetype i, const TSQLSkipRules& rules)
{
    TSQLSpan span;
    const qsizetype n = text.size();
    if (i < 0 || i >= n)
        return span;
    const QChar c = text.at(i);
    const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
    // End is preset to the text's end, so an unclosed quote takes everything that follows and
    // Closed stays false. For 'it''s' the quotes at 3 and 4 are passed as a pair, the one at 6
    // closes and End is 7.
    auto quoted = [&](QChar close, bool backslash, TSQLSpanKind kind) {
        span.Kind = kind;
        span.End = n;
        for (qsizetype k = i + 1; k < n; ++k) {
            const QChar ch = text.at(k);
            if (backslash && ch == u'\\') {
                // Whatever follows the backslash is skipped, so an escaped quote can't close the
                // text.
                ++k;
                continue;
            }
            if (ch != close)
                continue;
            if (k + 1 < n && text.at(k + 1) == close) {
                ++k;  // a doubled delimiter stays inside
                continue;
            }
            span.End = k + 1;
            span.Closed = true;
            break;
        }
        return span;
    };
    auto lineComment = [&]() {
        span.Kind = TSQLSpanKind::LineComment;
        span.End = sqltx_LineEnd(text, i);
        span.Closed = true;
        return span;
    };
    switch (c.unicode()) {
    case '\'': {
        bool backslash = rules.BackslashEscapes;
        // PostgreSQL reads backslash escapes in E'...'. The E has to stand alone: in TYPE'x' it is
        // the end of a longer word and the backslash stays an ordinary character.
        if (!backslash && rules.EscapeStringPrefix && i > 0 && (text.at(i - 1) == u'E' || text.at(i - 1) == u'e')
            && !(i > 1 && (sqltx_IsWordChar(text.at(i - 2)) || text.at(i - 2) == u'$')))
            backslash = true;
        return quoted(c, backslash, TSQLSpanKind::Text);
    }
    case '"':
        return quoted(c, rules.BackslashEscapes, TSQLSpanKind::Name);
    case '`':
        if (rules.Backquotes)
            return quoted(c, false, TSQLSpanKind::Name);
        break;
    case '[':
        // A doubled "]" stays inside the name: "[a]]b]" is one span.
        if (rules.Brackets)
            return quoted(QLatin1Char(']'), false, TSQLSpanKind::Name);
        break;
    case '-':
        if (next == u'-'
            && (!rules.DashNeedsBlank || i + 2 >= n || text.at(i + 2).isSpace() || text.at(i + 2).unicode() < 32))
            return lineComment();
        break;
    case '/':
        if (next == u'*') {
            span.Kind = TSQLSpanKind::BlockComment;
            span.End = n;
            int depth = 1;
            for (qsizetype k = i + 2; k + 1 < n; ++k) {
                if (rules.NestedBlockComments && text.at(k) == u'/' && text.at(k + 1) == u'*') {
                    ++depth;
                    ++k;
                } else if (text.at(k) == u'*' && text.at(k + 1) == u'/') {
                    ++k;
                    if (--depth == 0) {
                        span.End = k + 1;
                        span.Closed = true;
                        break;
                    }
                }
            }
            return span;
        }
        if (rules.SlashComments && next == u'/')
            return lineComment();
        break;
    case '{':
        if (rules.BraceComments) {
            // Unclosed, it runs to the end like any other comment, so that a
            // text of many "{" is not searched again from each of them.
            const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
            span.Kind = TSQLSpanKind::BlockComment;
            span.End = close < 0 ? n : close + 1;
            span.Closed = close >= 0;
        }
        break;
    case '#':
        // Unless HashAnywhere is set, the "#" has to stand alone between blanks, breaks or the
        // text's ends, so "#tmp" and "ORDER#" remain names.
        if (rules.HashComments
            && (rules.HashAnywhere
                || ((i + 1 >= n || sqltx_IsBlankOrBreak(next)) && (i == 0 || sqltx_IsBlankOrBreak(text.at(i - 1))))))
            return lineComment();
        break;
    case 'R':
        // Only at the start of a line is this a comment; elsewhere REM may be an ordinary name, as
        // in "SELECT REM FROM t".
        if (rules.RemComments && QStringView(text).mid(i, 4) == QLatin1String("REM ") && sqltx_FirstOnLine(text, i))
            return lineComment();
        break;
    case '$':
        if (rules.DollarQuotes) {
            const QString tag = SQLDollarQuoteTag(text, i);
            if (!tag.isEmpty()) {
                span.Kind = TSQLSpanKind::DollarText;
                // The end has to repeat the whole tag, so a body opened with "$a$" may contain
                // "$$".
                const qsizetype close = text.indexOf(tag, i + tag.size());
                span.Closed = close >= 0;
                span.End = close < 0 ? n : close + tag.size();
            }
        }
        break;
    default:
        break;
    }
    return span;
}

// Comments are skipped as well as quotes. The character is tested before the span, so a quote can
// itself be searched for. The start position has to be outside quotes and comments.
qsizetype IndexOfCharOutsideQuotes(const QString& text, QChar ch, qsizetype from, const TSQLSkipRules& rules)
{
    for (qsizetype i = qMax<qsizetype>(from, 0); i < text.size();) {
        if (text.at(i) == ch)
            return i;
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        // Moves on by at least one character even if a span were empty, so the loop ends.
        i = span.Kind == TSQLSpanKind::None || span.End <= i ? i + 1 : span.End;
    }
    return -1;
}

// Gives one part more than there are separators, untrimmed: "a;'b;c';d" gives three parts, a
// trailing separator gives an empty last part and an empty text gives one empty part.
QStringList SplitOutsideQuotes(const QString& text, QChar ch, const TSQLSkipRules& rules)
{
    QStringList parts;
    qsizetype start = 0;
    for (;;) {
        const qsizetype k = IndexOfCharOutsideQuotes(text, ch, start, rules);
        if (k < 0)
            break;
        parts.append(text.mid(start, k - start));
        start = k + 1;
    }
    parts.append(text.mid(start));
    return parts;
}

// ---------------------------------------------------------------------------
// Column data-type text

TBRNDataTypeText ParseDataTypeTextParts(const QString& typeText)
{
    // Literals are hidden while the text is cut, so blanks, commas and parentheses in them do not
    // split them: ENUM('a b','c') is tokenized as ENUM(%s0%,%s1%). Each token then gets its
    // literal back.
    QStringList literals;
    const QString protectedText = ProtectLiterals(TrimControl(typeText), QLatin1Char('\''), literals);
    QStringList tokens;
    TokenizeSQL(protectedText, tokens);
    for (QString& t : tokens)
        t = RestoreLiterals(t, literals);

    TBRNDataTypeText r;
    r.Name = UnquoteIdentifier(UpperAZ(tokens.value(0)));

    const int open = NextTokenIndex(tokens, 0);
    // The parenthesis has to be the first thing after the type name, blanks aside; one further on,
    // as in IDENTITY(1,1), is not taken for a length.
    if (tokens.size() > 1 && open >= 0 && tokens.at(open) == QLatin1String("(")) {
        if (r.Name == QLatin1String("ENUM") || r.Name == QLatin1String("SET")) {
            QStringList items;
            for (int k = open + 1; k < tokens.size(); ++k) {
                const QString& t = tokens.at(k);
                // A ")" within a literal can't end the list, because the literal is one token by
                // now. The items are joined without blanks: ('a', 'b') gives 'a','b'.
                if (t == QLatin1String(")"))
                    break;
                if (IsBlankToken(t) || t == QLatin1String(","))
                    continue;
                items.append(t);
            }
            r.Items = items.join(QLatin1Char(','));
        } else {
            const int len = NextTokenIndex(tokens, open);
            if (len >= 0 && tokens.at(len) != QLatin1String(")")) {
                // The length stays text, so that MAX survives, while the precision becomes a
                // number: DECIMAL(10, 2) gives "10" and 2. In VARCHAR2(20 CHAR) no comma follows
                // the 20 and the precision keeps its default.
                r.Length = tokens.at(len);
                const int comma = NextTokenIndex(tokens, len);
                if (comma >= 0 && tokens.at(comma) == QLatin1String(",")) {
                    const int prec = NextTokenIndex(tokens, comma);
                    if (prec >= 0)
                        r.Precision = sqltx_ToIntDef(tokens.at(prec), 0);
                }
            }
        }
    }

    if (IndexOfToken(tokens, QStringLiteral("AUTO_INCREMENT")) >= 0) {
        r.AutoNumber = true;
    } else if (const int id = IndexOfToken(tokens, QStringLiteral("IDENTITY")); id >= 0) {
        r.AutoNumber = true;
        const int paren = NextTokenIndex(tokens, id);
        // Without a parenthesis Seed and Increment keep the defaults of TBRNDataTypeText;
        // IDENTITY(100,5) gives 100 and 5.
        if (paren >= 0 && tokens.at(paren) == QLatin1String("(")) {
            const int seed = NextTokenIndex(tokens, paren);
            if (seed >= 0) {
                r.Seed = sqltx_ToIntDef(tokens.at(seed), 0);
                const int comma = NextTokenIndex(tokens, seed);
                if (comma >= 0 && tokens.at(comma) == QLatin1String(",")) {
                    const int inc = NextTokenIndex(tokens, comma);
                    if (inc >= 0)
                        r.Increment = sqltx_ToIntDef(tokens.at(inc), 1);
                }
            }
        }
    }
    r.ZeroFill = IndexOfToken(tokens, QStringLiteral("ZEROFILL")) >= 0;
    r.Unsigned = IndexOfToken(tokens, QStringLiteral("UNSIGNED")) >= 0;
    return r;
}

// Peels off one layer of each quoting style in turn, double quotes, single quotes, then brackets,
// so a bracketed name within double quotes loses both. Backquotes stay.
QString UnquoteIdentifier(const QString& text)
{
    QString s = text;
    auto enclosed = [&s](QChar open, QChar close) {
        return s.size() >= 2 && s.front() == open && s.back() == close;
    };
    if (enclosed(u'"', u'"'))
        s = s.mid(1, s.size() - 2);
    if (enclosed(u'\'', u'\''))
        s = s.mid(1, s.size() - 2);
    if (enclosed(u'[', u']')) {
        s = s.mid(1, s.size() - 2);
        // Brackets left between the parts of a qualified name go too: "[dbo].[t]" is "dbo].[t" at
        // this point and becomes "dbo.t".
        s.remove(QLatin1Char('['));
        s.remove(QLatin1Char(']'));
    }
    // The outer quotes of a qualified name are gone by now, and this removes the inner ones around
    // the dot.
    s.replace(QLatin1String("\".\""), QLatin1String("."));
    s.replace(QLatin1String("'.'"), QLatin1String("."));
    return s;
}

// Replaces each literal by a marker "%s<index>%" that holds no separator, so tokenizing can't cut
// it. New literals are appended to the list and the indexes count on from what it already holds;
// the same list has to reach RestoreLiterals with its order unchanged.
QString ProtectLiterals(const QString& text, QChar quote, QStringList& literals)
{
    // Quoted literals: a doubled quote inside stays part of the literal.
    QString pass1;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    for (;;) {
        const qsizetype start = text.indexOf(quote, pos);
        if (start < 0)
            break;
        qsizetype k = start + 1;
        bool complete = false;
        while (k < n) {
            if (text.at(k) == quote) {
                if (k + 1 < n && text.at(k + 1) == quote) {
                    k += 2;
                    continue;
                }
                complete = true;
                break;
            }
            ++k;
        }
        // An opening quote without its end is left as it stands, and so is all text behind it in
        // this pass.
        if (!complete)
            break;
        literals.append(text.mid(start, k - start + 1));
        pass1 += QStringView(text).mid(pos, start - pos);
        pass1 += QStringLiteral("%s") + QString::number(literals.size() - 1) + QLatin1Char('%');
        pos = k + 1;
    }
    pass1 += QStringView(text).mid(pos);

    // Bracketed texts, not nested. A bracketed text that spans a quoted
    // literal is stored as written, with that literal put back in it, so that
    // restoring gives the text back.
    QString result;
    pos = 0;
    for (;;) {
        const qsizetype start = pass1.indexOf(QLatin1Char('['), pos);
        if (start < 0)
            break;
        const qsizetype end = pass1.indexOf(QLatin1Char(']'), start + 1);
        if (end < 0)
            break;
        // RestoreLiterals doesn't look for markers in what it inserts, so the inner one is
        // resolved here. "[a 'x' b]" is "[a %s0% b]" after the first pass; it is stored as written
        // under index 1 and the text gets %s1%.
        literals.append(RestoreLiterals(pass1.mid(start, end - start + 1), literals));
        result += QStringView(pass1).mid(pos, start - pos);
        result += QStringLiteral("%s") + QString::number(literals.size() - 1) + QLatin1Char('%');
        pos = end + 1;
    }
    result += QStringView(pass1).mid(pos);
    return result;
}

QString RestoreLiterals(const QString& text, const QStringList& literals)
{
    QString result;
    qsizetype pos = 0;
    for (;;) {
        // Case is ignored so that markers are still found after the text between the two calls was
        // put in upper case.
        const qsizetype marker = text.indexOf(QLatin1String("%s"), pos, Qt::CaseInsensitive);
        if (marker < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1Char('%'), marker + 2);
        if (close < 0)
            break;
        result += QStringView(text).mid(pos, marker - pos);
        int index = -1;
        if (sqltx_ToInt(text.mid(marker + 2, close - marker - 2), index) && index >= 0
            && index < literals.size())
            result += literals.at(index);
        pos = close + 1;
    }
    result += QStringView(text).mid(pos);
    return result;
}

// ---------------------------------------------------------------------------
// SQL token lists

void TokenizeSQL(const QString& text, QStringList& tokens)
{
    // Separator tokens share one string each: most tokens of a statement are
    // blanks, and none of them allocates.
    static const QString blank = QStringLiteral(" ");
    // The order has to match the indexes in separatorToken.
    static const QString separators[] = {QStringLiteral("("), QStringLiteral(")"), QStringLiteral(","),
                                         QStringLiteral(";"), QStringLiteral(">"), QStringLiteral("<"),
                                         QStringLiteral("=")};
    auto separatorToken = [](QChar c) -> const QString& {
        switch (c.unicode()) {
        case '(': return separators[0];
        case ')': return separators[1];
        case ',': return separators[2];
        case ';': return separators[3];
        case '>': return separators[4];
        case '<': return separators[5];
        case '=': return separators[6];
        default: return blank;
        }
    };
    const qsizetype n = text.size();
    qsizetype wordStart = -1;
    // Closes the word that is open, if there is one, so it can be called before every separator
    // and break.
    auto flush = [&](qsizetype end) {
        if (wordStart >= 0) {
            tokens.append(text.mid(wordStart, end - wordStart));
            wordStart = -1;
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A tab is stored as a blank; with a single form of blank token, IsBlankToken needs only
        // one comparison.
        if (c == u'\t' || sqltx_IsSeparator(c)) {
            flush(i);
            tokens.append(separatorToken(c));
        } else if (c == u'\r' || c == u'\n') {
            flush(i);
            // A pair of carriage return and line feed is one break, and an empty string stands for
            // it in the list.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            tokens.append(QString());
        } else if (wordStart < 0) {
            wordStart = i;
        }
    }
    if (wordStart >= 0) {
        flush(n);
        tokens.append(QString());
    }
    // The list ends with an empty token in every case, and with two when the text ends in a word:
    // "a b" gives "a", " ", "b", "", "". Tokens are appended, so what the caller's list held
    // before stays in front.
    tokens.append(QString());
}

// Not an exact inverse of TokenizeSQL: tabs come back as blanks, each kind of line break as
// "\r\n", and the empty tokens at the end of the list as breaks too.
QString JoinTokens(const QStringList& tokens)
{
    QString r;
    for (const QString& t : tokens)
        r += t.isEmpty() ? QStringLiteral("\r\n") : t;
    return r;
}

// Line breaks count as blank, so the index functions see a clause written over several lines as
// they see one on a single line.
bool IsBlankToken(const QString& token)
{
    return token.isEmpty() || token == QLatin1String(" ");
}

int NextNonBlankToken(const QStringList& tokens, int start)
{
    for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i)
        if (!IsBlankToken(tokens.at(i)))
            return int(i);
    return -1;
}

int FirstTokenIndex(const QStringList& tokens)
{
    return NextNonBlankToken(tokens, 0);
}

// The token at index itself is not looked at. An index of -1 starts at the first token, so a
// failed search must be tested before its result is passed on, or the walk begins again at the
// front.
int NextTokenIndex(const QStringList& tokens, int index)
{
    return NextNonBlankToken(tokens, index + 1);
}

QString GetNextToken(const QStringList& tokens, int index)
{
    const int k = NextTokenIndex(tokens, index);
    return k >= 0 ? tokens.at(k) : QString();
}

int PreviousTokenIndex(const QStringList& tokens, int index)
{
    // The list's size is a valid index here and means "from the end", which is how LastTokenIs
    // asks for the last word.
    for (qsizetype i = qMin<qsizetype>(index, tokens.size()) - 1; i >= 0; --i)
        if (!IsBlankToken(tokens.at(i)))
            return int(i);
    return -1;
}

QString GetPreviousToken(const QStringList& tokens, int index)
{
    const int k = PreviousTokenIndex(tokens, index);
    return k >= 0 ? tokens.at(k) : QString();
}

bool FirstTokenIs(const QStringList& tokens, const QString& word)
{
    const int k = FirstTokenIndex(tokens);
    return k >= 0 && SameTextAZ(tokens.at(k), word);
}

bool LastTokenIs(const QStringList& tokens, const QString& word)
{
    const int k = PreviousTokenIndex(tokens, int(tokens.size()));
    return k >= 0 && SameTextAZ(tokens.at(k), word);
}

// Compares whole tokens, so a word within a longer one, as in "a.b", is found only by
// IndexOfTokenContaining.
int IndexOfToken(const QStringList& tokens, const QString& word, int start)
{
    for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i)
        if (SameTextAZ(tokens.at(i), word))
            return int(i);
    return -1;
}

int IndexOfTokenContaining(const QStringList& tokens, const QString& text, int start)
{
    const QString upper = UpperAZ(text);
    for (qsizetype i = qMax(start, 0); i < tokens.size(); ++i)
        if (UpperAZ(tokens.at(i)).contains(upper))
            return int(i);
    return -1;
}

// The -1 has two meanings: the word is missing, or nothing but blanks follows it.
int IndexAfterToken(const QStringList& tokens, const QString& word, int start)
{
    const int k = IndexOfToken(tokens, word, start);
    return k >= 0 ? NextTokenIndex(tokens, k) : -1;
}

void GetTokenAfter(const QStringList& tokens, const QString& word, int start, QString& text)
{
    const int k = IndexAfterToken(tokens, word, start);
    // When nothing is found the caller's text is left alone, so it can be set to a default
    // beforehand.
    if (k >= 0)
        text = tokens.at(k);
}

// Only the first word1 from start is examined. In "ON UPDATE CASCADE ON DELETE CASCADE" the pair
// ON, DELETE gives -1, because UPDATE follows the first ON; IndexOfTokenPair goes on to the
// second.
int IndexAfterTokenPair(const QStringList& tokens, const QString& word1, const QString& word2, int start)
{
    const int k = IndexAfterToken(tokens, word1, start);
    if (k >= 0 && SameTextAZ(tokens.at(k), word2))
        return NextTokenIndex(tokens, k);
    return -1;
}

void GetTokenAfterPair(const QStringList& tokens, const QString& word1, const QString& word2, int start,
                       QString& text)
{
    const int k = IndexAfterTokenPair(tokens, word1, word2, start);
    if (k >= 0)
        text = tokens.at(k);
}

int IndexOfTokenPair(const QStringList& tokens, const QString& word1, const QString& word2, int start)
{
    // Goes on behind a word1 that has another follower, and gives the index of word1 itself, not
    // of what comes after the pair.
    for (int k = IndexOfToken(tokens, word1, start); k >= 0; k = IndexOfToken(tokens, word1, k + 1)) {
        const int m = NextTokenIndex(tokens, k);
        if (m >= 0 && SameTextAZ(tokens.at(m), word2))
            return k;
    }
    return -1;
}

int IndexBeforeTokenBackward(const QStringList& tokens, const QString& word, int start)
{
    // Stops before index 0, because a word there has no token before it. The word at start itself
    // counts, and a start beyond the list means its last token.
    for (qsizetype k = qMin<qsizetype>(start, tokens.size() - 1); k >= 1; --k)
        if (SameTextAZ(tokens.at(k), word))
            return PreviousTokenIndex(tokens, int(k));
    return -1;
}

// Gathers the tokens before the word in collected while it searches. In "a (b AS c) AS d" the
// first AS lies at depth 1 and is passed over. Depth counts from start, wherever that lies, so a
// start inside parentheses makes their contents the top level.
int FindTokenAtTopLevel(const QStringList& tokens, const QString& word, int start, QStringList& collected)
{
    if (start < 0)
        return -1;
    int depth = 0;
    for (qsizetype i = start; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        // Compared before the depth changes, so the word may itself be an opening parenthesis.
        if (depth == 0 && SameTextAZ(t, word))
            return int(i);
        collected.append(t);
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
    }
    // A failed search leaves no half-collected clause behind, but it also drops what the list held
    // before the call. A negative start returns earlier and leaves the list alone.
    collected.clear();
    return -1;
}

// Commas inside parentheses do not split: "a, f(b, c)" gives two parts. The separators are
// dropped, blanks stay in the parts, and there is at least one part even for an empty list.
void SplitTokensAtTopLevel(const QString& separator, const QStringList& tokens, QList<QStringList>& parts)
{
    parts.clear();
    QStringList part;
    int depth = 0;
    for (const QString& t : tokens) {
        if (depth == 0 && SameTextAZ(t, separator)) {
            parts.append(part);
            part.clear();
            continue;
        }
        part.append(t);
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
    }
    parts.append(part);
}

// Takes one clause out of a separated option list and gives its value. With the keyword
// FILLFACTOR, the value word "=" and a comma, "A=1, FILLFACTOR=80, B=2" gives "80" and leaves the
// other two. If no part matches, both tokens and text stay as they were.
void ExtractOptionClause(QStringList& tokens, const QString& keyword, const QString& valueWord, QString& text,
                         const QString& separator)
{
    QList<QStringList> parts;
    SplitTokensAtTopLevel(separator, tokens, parts);
    // Starts at the last part, so of several matching clauses the last is taken and the others
    // stay.
    for (qsizetype p = parts.size() - 1; p >= 0; --p) {
        const QStringList& part = parts.at(p);
        const int value = IndexAfterToken(part, keyword);
        if (value < 0 || !SameTextAZ(part.at(value), valueWord))
            continue;
        const int from = NextTokenIndex(part, value);
        text = from >= 0 ? JoinTokens(part.mid(from)) : QString();
        // part refers to this element and is invalid from here on, so the text has to be built
        // before.
        parts.removeAt(p);
        tokens.clear();
        for (qsizetype k = 0; k < parts.size(); ++k) {
            // The split dropped the separators, so they are put back between the remaining parts
            // only.
            if (k > 0)
                tokens.append(separator);
            tokens.append(parts.at(k));
        }
        return;
    }
}

void TrimBlankLines(QStringList& lines)
{
    // A line of nothing but blanks or control characters counts as blank; blank lines between
    // others stay.
    while (!lines.isEmpty() && TrimControl(lines.back()).isEmpty())
        lines.removeLast();
    while (!lines.isEmpty() && TrimControl(lines.front()).isEmpty())
        lines.removeFirst();
}

// ---------------------------------------------------------------------------
// Comments

void StripScriptComments(QStringList& lines, const QString& openingQuote, const QString& closingQuote,
                         const QString& escapeChar)
{
    const QChar open = openingQuote.isEmpty() ? QChar() : openingQuote.front();
    const QChar close = closingQuote.isEmpty() ? QChar() : closingQuote.front();
    const QChar escape = escapeChar.isEmpty() ? QChar() : escapeChar.front();
    // An empty quote setting gives a null character, and these flags keep it from being compared
    // with the text.
    const bool hasOpen = !openingQuote.isEmpty();
    const bool hasClose = !closingQuote.isEmpty();

    // Quote and block state carry over from line to line, since both may span several; a line
    // comment ends with its line.
    bool inQuote = false;
    bool inBlock = false;
    bool blockEndsNext = false;  // a "*" was followed by "/": that "/" ends the block
    for (QString& line : lines) {
        QString out;
        bool inLine = false;
        const qsizetype n = line.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (inLine)
                break;
            const QChar ch = line.at(i);
            const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
            if (!inBlock) {
                // Each character outside a block is copied before it is judged, so every branch
                // that finds a comment takes its first character off again with chop(1).
                out += ch;
                if (!inQuote) {
                    if (hasOpen && ch == open)
                        inQuote = true;
                } else if (hasClose && ch == close) {
                    // When the quote is its own escape, a pair stays inside and a single one
                    // closes. With another escape character the quote closes only if that
                    // character doesn't stand before it.
                    if (close == escape) {
                        if (i + 1 < n && next == close) {
                            out += next;  // a doubled quote stays inside
                            ++i;
                        } else {
                            inQuote = false;
                        }
                    } else if (i > 0 && line.at(i - 1) != escape) {
                        inQuote = false;
                    }
                }
            }
            if (inQuote)
                continue;
            if (inBlock) {
                if (blockEndsNext) {
                    blockEndsNext = false;
                    inBlock = false;
                } else if (ch == u'}') {
                    inBlock = false;
                } else if (ch == u'*' && next == u'/') {
                    blockEndsNext = true;
                }
                continue;
            }
            if (ch == u'{') {
                out.chop(1);
                inBlock = true;
            } else if (ch == u'/' && next == u'*') {
                out.chop(1);
                inBlock = true;
            } else if (ch == u'#') {
                out.chop(1);
                inLine = true;
            } else if (ch == u'-' && next == u'-') {
                out.chop(1);
                inLine = true;
            } else if (ch == u'/' && next == u'/') {
                // The slashes of a quoted web address are no comment. The text compared is 8
                // characters long with its slashes at 6 and 7, hence the start at i - 6 and the
                // check that i is at least 6.
                const bool url = i >= 6 && QStringView(line).mid(i - 6, 8) == QLatin1String("\"http://");
                if (!url) {
                    out.chop(1);
                    inLine = true;
                }
            } else if (ch == u'R' && QStringView(line).mid(i, 4) == QLatin1String("REM ") && n > i + 4
                       && (i == 0 || !sqltx_IsWordChar(line.at(i - 1)))) {
                out.chop(1);
                inLine = true;
            }
        }
        blockEndsNext = false;
        // A line that was all comment becomes empty but is not removed, so the number of lines
        // stays.
        line = out;
    }
}

void StripSQLComments(QStringList& lines, const TSQLSkipRules& rules)
{
    // Joined into one text so that quotes and block comments running over several lines are seen
    // whole.
    const QString text = lines.join(QStringLiteral("\r\n"));
    QString out;
    out.reserve(text.size());
    // Everything before this position is either in out or was a comment. Quoted spans need no step
    // of their own: they go out with the next stretch copied.
    qsizetype copied = 0;
    ForEachSQLSpan(text, rules, [&](qsizetype start, const TSQLSpan& span) {
        if (span.Kind != TSQLSpanKind::LineComment && span.Kind != TSQLSpanKind::BlockComment)
            return;
        // Lines with this mark have the form of a comment but stay in the script, whatever their
        // case.
        if (span.Kind == TSQLSpanKind::LineComment
            && QStringView(text).mid(start, span.End - start).startsWith(QLatin1String("--#SET"), Qt::CaseInsensitive))
            return;
        out += QStringView(text).mid(copied, start - copied);
        // A block comment keeps its line breaks, so line counts stay.
        if (span.Kind == TSQLSpanKind::BlockComment)
            for (qsizetype i = start; i < span.End; ++i)
                if (text.at(i) == u'\n')
                    out += u'\n';
        copied = span.End;
    });
    out += QStringView(text).mid(copied);
    // Breaks are now either "\r\n" from the join or a bare "\n" kept from a block comment, so the
    // split is at "\n" and the "\r" is dropped where there is one.
    QStringList result = out.split(QLatin1Char('\n'));
    for (QString& line : result)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Blank lines stay (one may be part of a quoted text) but at the ends.
    lines = result;
    TrimBlankLines(lines);
}

QString StripComments(const QString& text, const QString& openingQuote, const QString& closingQuote,
                      const QString& escapeChar)
{
    QStringList lines = TextToLines(text);
    StripScriptComments(lines, openingQuote, closingQuote, escapeChar);
    return LinesToText(lines);
}

QString RemoveDelimitedText(const QString& beginMarker, const QString& endMarker, const QString& text)
{
    // Two empty markers would be found at the same place again and again, with nothing removed and
    // no end to the loop.
    if (beginMarker.isEmpty() || endMarker.isEmpty())
        return text;
    QString s = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype b = s.indexOf(beginMarker, from, Qt::CaseInsensitive);
        if (b < 0)
            break;
        const qsizetype e = s.indexOf(endMarker, b, Qt::CaseInsensitive);
        // A begin marker without an end marker stays, with all that follows it.
        if (e < 0)
            break;
        s.remove(b, e + endMarker.size() - b);
        // The text behind the cut has moved up to b, so the search goes on there and nothing is
        // skipped.
        from = b;
    }
    return s;
}

QString RemoveSQLComments(const QString& text)
{
    // Block comments go first, while the text is whole, because they may run over several lines;
    // the line comments are then handled line by line.
    QStringList lines = TextToLines(RemoveDelimitedText(QStringLiteral("/*"), QStringLiteral("*/"), text));
    // Runs from the last line to the first, so removing a line does not shift those still to come.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines.at(i);
        const QString upper = UpperAZ(line);
        // A line that is only a comment is removed altogether; one with code before the comment is
        // cut below and stays.
        if (line.startsWith(QLatin1String("--")) || line.startsWith(QLatin1Char('#'))
            || line.startsWith(QLatin1String("//")) || upper.left(4) == QLatin1String("REM ")) {
            lines.removeAt(i);
            continue;
        }
        qsizetype cut = -1;
        // The leftmost mark decides: "a # b -- c" is cut at 2, not at 6. The REM position comes
        // from the upper-case copy, so both strings must have the same length.
        for (const qsizetype k : {line.indexOf(QLatin1String("--")), sqltx_IndexOfRem(upper),
                                  line.indexOf(QLatin1String("//")), line.indexOf(QLatin1Char('#'))})
            if (k >= 0 && (cut < 0 || k < cut))
                cut = k;
        if (cut >= 0)
            lines[i] = line.left(cut);
    }
    QString s = LinesToText(lines);
    // Braces are handled on the rejoined text, since such a comment may also span lines.
    for (;;) {
        const qsizetype open = s.indexOf(QLatin1Char('{'));
        const qsizetype close = s.indexOf(QLatin1Char('}'));
        if (open < 0 || close < 0 || open > close)
            break;
        s.remove(open, close - open + 1);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Terminators

QString StripTrailingTerminator(const QString& statement, const QString& terminator)
{
    QString term = terminator;
    // A terminator setting may spell its line breaks out as this text; "#13#10GO" is compared as
    // "GO".
    term.remove(QLatin1String("#13#10"), Qt::CaseInsensitive);
    term = TrimBlanks(term);
    QString s = TrimBlanks(statement);
    if (term.isEmpty() || s.size() < term.size())
        return s;
    if (!SameTextAZ(s.right(term.size()), term))
        return s;
    // Index of the character before the terminator: 5 for "flamingo" and "GO", an "n", so nothing
    // is cut. It is -1 when the statement is only the terminator. A terminator such as ";" needs
    // no check, as it doesn't begin with a word character.
    const qsizetype before = s.size() - term.size() - 1;
    if (sqltx_IsWordChar(term.front()) && before >= 0 && sqltx_IsWordChar(s.at(before)))
        return s;  // "flamingo" does not end with the word "GO"
    // Removes one terminator only, and blanks before it stay: "SELECT 1 GO" becomes "SELECT 1 "
    // and "x;;" becomes "x;".
    s.chop(term.size());
    return s;
}
