/*
 * Turns ":name" parameters into positional markers and collects their names. ParseSQLParams works
 * in passes: it tokenizes the rest of the statement, copies the tokens to the result one by one
 * and swaps each parameter for the marker. At a comment or dollar-quoted body that the token list
 * can't describe, it copies that stretch as raw text and tokenizes afresh behind it. SQLParamNames
 * runs the same parse and keeps only the distinct names.
 */
#include "dbms/SQLParams.h"

#include "dbms/BRNTokenizer.h"

namespace {

// The tokenizer lets a word contain "-", which is no part of a parameter name, so the name is cut
// at the first character refused here: ":a-b" gives the name "a" and the tail "-b".
bool sqlprm_IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 192;
}

// Position of the line break that ends a line comment starting at "from", or
// the end of the text.
qsizetype sqlprm_LineEnd(const QString& text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))
            return i;
    return text.size();
}

// A "$" straight after one of these belongs to the word or number before it and does not open a
// dollar-quoted body.
bool sqlprm_IsWordLike(const TBRNToken& t)
{
    return t.Kind == tkWord || t.Kind == tkInteger || t.Kind == tkFloat || t.Kind == tkNumber;
}

} // namespace

TSQLParamText ParseSQLParams(const QString& sql, const QString& marker)
{
    // One tokenizer per thread is reused by all calls, so calls in different threads do not share
    // it.
    thread_local TBRNTokenizer tokenizer;
    TSQLParamText result;
    qsizetype start = 0;
    while (start < sql.size()) {
        const QString rest = sql.mid(start);
        const TBRNTokenDynArray tokens = tokenizer.Tokenize(rest, TBRNTokenizer::NoEndToken);
        const qsizetype n = tokens.size();
        // Holds only while the token texts add up to rest without gaps, so each branch that
        // consumes a token must add its full length.
        qsizetype pos = 0;      // position of token i in rest
        qsizetype jumpTo = -1;  // text from pos to here is copied unchanged
        for (qsizetype i = 0; i < n && jumpTo < 0; ++i) {
            const TBRNToken& t = tokens[i];
            // "--" line comment: the tokenizer gives "-" and a token starting
            // with "-", or a word holding "--" (a word may contain "-").
            if (t.Kind == tkSymbol && t.Text == QLatin1String("-") && i + 1 < n
                && tokens[i + 1].Text.startsWith(QLatin1Char('-'))) {
                jumpTo = sqlprm_LineEnd(rest, pos);
                break;
            }
            if (t.Kind == tkWord) {
                const qsizetype k = t.Text.indexOf(QLatin1String("--"));
                if (k >= 0) {
                    // The code before the dashes still belongs to the statement: "x--note" puts
                    // out "x" and moves pos to the dashes.
                    result.Text += t.Text.left(k);
                    pos += k;
                    jumpTo = sqlprm_LineEnd(rest, pos);
                    break;
                }
            }
            // Dollar-quoted body: "$$" or "$tag$", not straight after a word.
            if (t.Kind == tkSymbol && t.Text == QLatin1String("$") && !(i > 0 && sqlprm_IsWordLike(tokens[i - 1]))) {
                // Stays empty when no body opens here. A tag can't begin with a digit, so "$1$" is
                // ordinary text.
                QString tag;
                if (i + 1 < n && tokens[i + 1].Text == QLatin1String("$"))
                    tag = QStringLiteral("$$");
                else if (i + 2 < n && tokens[i + 1].Kind == tkWord && tokens[i + 2].Text == QLatin1String("$")
                         && !tokens[i + 1].Text.at(0).isDigit())
                    tag = QLatin1Char('$') + tokens[i + 1].Text + QLatin1Char('$');
                if (!tag.isEmpty()) {
                    // The body ends only at the same tag, so "$$" inside "$a$ ... $a$" does not
                    // close it; without a closing tag it takes the rest of the text.
                    const qsizetype close = rest.indexOf(tag, pos + tag.size());
                    jumpTo = close < 0 ? rest.size() : close + tag.size();
                    break;
                }
            }
            // A parameter.
            if (t.Kind == tkSymbol && t.Text == QLatin1String(":") && i + 1 < n
                && !(i > 0 && tokens[i - 1].Text == QLatin1String(":"))) {
                // In "a::int" the first colon fails because a colon follows, not a name, and the
                // second because a colon stands before it. In ":=" the next token gives no name
                // either.
                const TBRNToken& next = tokens[i + 1];
                QString name;
                QString tail;
                if (next.Kind == tkWord && !next.Text.at(0).isDigit()) {
                    qsizetype len = 0;
                    while (len < next.Text.size() && sqlprm_IsNameChar(next.Text.at(len)))
                        ++len;
                    name = next.Text.left(len);
                    tail = next.Text.mid(len);
                } else if (next.Kind == tkQuoted && next.Text.size() >= 3 && next.Text.startsWith(QLatin1Char('"'))
                           && next.Text.endsWith(QLatin1Char('"'))) {
                    name = next.Text;
                }
                if (!name.isEmpty()) {
                    // A "--" in the tail of the word is handled with the word.
                    if (tail.contains(QLatin1String("--"))) {
                        const qsizetype k = tail.indexOf(QLatin1String("--"));
                        result.Names.append(name);
                        result.Text += marker + tail.left(k);
                        // Moves to the dashes themselves: for a word "id-x--c" after the colon, 1
                        // + 2 + 2 characters are passed.
                        pos += t.Text.size() + name.size() + k;
                        jumpTo = sqlprm_LineEnd(rest, pos);
                        break;
                    }
                    qsizetype used = 1;  // tokens of the name after the colon
                    if (next.Kind == tkWord && tail.isEmpty()) {
                        // "$" and "#" continue a name (PRICE$, ORDER#NO): the
                        // tokenizer gives them as symbols between words.
                        while (i + 1 + used < n) {
                            const TBRNToken& more = tokens[i + 1 + used];
                            const bool sign = more.Kind == tkSymbol
                                              && (more.Text == QLatin1String("$") || more.Text == QLatin1String("#"));
                            const QString& last = tokens[i + used].Text;
                            const bool afterSign = last == QLatin1String("$") || last == QLatin1String("#");
                            bool word = afterSign && (more.Kind == tkWord || more.Kind == tkInteger);
                            for (const QChar c : more.Text)
                                word = word && sqlprm_IsNameChar(c);
                            if (!sign && !word)
                                break;
                            // For ":ORDER#NO" this loop adds "#" and "NO", used ends at 3 and pos
                            // has grown by 3; the colon and "ORDER" are counted after the loop,
                            // which makes 9.
                            name += more.Text;
                            pos += more.Text.size();
                            ++used;
                        }
                    }
                    result.Names.append(name);
                    result.Text += marker + tail;
                    pos += t.Text.size() + next.Text.size();
                    // The loop's own step then passes the last token of the name.
                    i += used;
                    continue;
                }
            }
            result.Text += t.Text;
            pos += t.Text.size();
        }
        if (jumpTo < 0)
            break;
        // Every pass must consume at least one character, or the outer loop would not end.
        if (jumpTo <= pos)
            jumpTo = pos + 1;
        jumpTo = qMin(jumpTo, rest.size());
        result.Text += rest.mid(pos, jumpTo - pos);
        // jumpTo counts from the start of rest, while start counts from the start of sql.
        start += jumpTo;
    }
    return result;
}

QStringList SQLParamNames(const QString& sql)
{
    QStringList names;
    // The spelling of the first use is kept: ":Id" and later ":ID" give "Id". A name in double
    // quotes keeps them here, so it differs from the same name without quotes.
    for (const QString& name : ParseSQLParams(sql).Names) {
        bool seen = false;
        for (const QString& n : names)
            seen = seen || n.compare(name, Qt::CaseInsensitive) == 0;
        if (!seen)
            names.append(name);
    }
    return names;
}
