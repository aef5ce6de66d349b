/*
 * Sorts the text of a default value by shape with small character scans, without a parser. The
 * helpers find where a quoted text ends, where a parenthesis closes and where a call opens; the
 * public functions trim the text and compare those positions with its end. Nothing is stored
 * between calls, and unclosed quotes or parentheses come back as -1.
 */
#include "model/DefaultValueForms.h"

namespace {

bool defform_IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// The dot lets a qualified name such as app.next_id( count as one call name; a space is not
// accepted, so "now ()" is no call.
bool defform_IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

// The index after the quoted text that starts at from (quote doubled inside
// stays in it); -1 when it never closes.
qsizetype defform_SkipQuoted(const QString& text, qsizetype from)
{
    const QChar quote = text.at(from);
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text.at(i) != quote)
            continue;
        // A doubled quote is one character of the content: in 'it''s' the pair at 3 and 4 is
        // passed over and the result is 7.
        if (i + 1 < text.size() && text.at(i + 1) == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// The index of the parenthesis that closes the one at open, quotes skipped;
// -1 when it never closes.
qsizetype defform_Closing(const QString& text, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype next = defform_SkipQuoted(text, i);
            if (next < 0)
                return -1;
            // One back, because the loop's ++i then lands on the first character after the quoted
            // text.
            i = next - 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// The index of the "(" of a call at the start of the text; -1 when none.
qsizetype defform_CallOpen(const QString& text)
{
    if (text.isEmpty() || !defform_IsNameStart(text.at(0)))
        return -1;
    qsizetype i = 1;
    while (i < text.size() && defform_IsNameChar(text.at(i)))
        ++i;
    return i < text.size() && text.at(i) == QLatin1Char('(') ? i : -1;
}

bool defform_HasCast(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype next = defform_SkipQuoted(text, i);
            if (next < 0)
                return false;
            // With 'x'::text the scan resumes at index 3 and finds the cast there, while the
            // colons in 'a::b' are never looked at.
            i = next - 1;
        } else if (c == QLatin1Char(':') && i + 2 < text.size() && text.at(i + 1) == QLatin1Char(':')
                   && defform_IsNameStart(text.at(i + 2))) {
            return true;
        }
    }
    return false;
}

} // namespace

QString StripEnclosingParentheses(const QString& text)
{
    QString result = text.trimmed();
    // The first parenthesis must close at the very end: ((a)) becomes a, but (a)+(b) closes at 2,
    // not 6, and stays whole.
    while (result.startsWith(QLatin1Char('(')) && defform_Closing(result, 0) == result.size() - 1)
        result = result.mid(1, result.size() - 2).trimmed();
    return result;
}

bool IsDefaultExpression(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('(')) && defform_Closing(t, 0) == t.size() - 1)
        return true;
    if (defform_CallOpen(t) >= 0)
        return true;
    return defform_HasCast(t);
}

bool IsSingleCall(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype open = defform_CallOpen(t);
    // The test of open comes first because -1 is no valid index to scan from, and for an empty
    // text size() - 1 is -1 too.
    return open >= 0 && defform_Closing(t, open) == t.size() - 1;
}

bool IsQuotedDefault(const QString& text)
{
    const QString t = text.trimmed();
    // 'a' || 'b' fails here, as its first quoted text ends at 3, before the end.
    return t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && defform_SkipQuoted(t, 0) == t.size();
}

bool IsConstantDefault(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype next = defform_SkipQuoted(t, i);
            if (next < 0)
                return false;
            i = next - 1;
        } else if (!(c.isDigit() || c.isSpace() || QStringLiteral(".+-*/%()").contains(c))) {
            return false;
        }
    }
    return true;
}
