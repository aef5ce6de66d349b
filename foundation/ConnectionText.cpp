#include "foundation/ConnectionText.h"

#include <QRegularExpression>

namespace {

bool conntext_IsPasswordWord(QStringView word)
{
    for (const char* w : {"Password", "PWD", "Passwd", "Pass"})
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The end of a connection-string value that starts at `from`: a braced
// "{...}" ("}}" inside) or quoted '...' / "..." (doubled or backslashed
// quote inside) value ends behind its closing mark; a bare value at the next
// ";" or, in a text without ";", at the next blank.
qsizetype conntext_ValueEnd(const QString& text, qsizetype from, bool semicolons)
{
    const qsizetype n = text.size();
    if (from < n && (text.at(from) == u'{' || text.at(from) == u'\'' || text.at(from) == u'"')) {
        const QChar close = text.at(from) == u'{' ? QChar(u'}') : text.at(from);
        qsizetype i = from + 1;
        while (i < n) {
            if (text.at(i) == u'\\' && close != u'}' && i + 1 < n) {
                i += 2;
                continue;
            }
            if (text.at(i) == close) {
                if (i + 1 < n && text.at(i + 1) == close) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return n;
    }
    qsizetype i = from;
    while (i < n && (semicolons ? text.at(i) != u';' : !text.at(i).isSpace()))
        ++i;
    return i;
}

} // namespace

bool IsPasswordKeyName(const QString& name)
{
    const QString key = name.trimmed();
    if (conntext_IsPasswordWord(key))
        return true;
    // The last word of a key made of several ("DB_PASSWORD", "db.pwd").
    qsizetype at = key.size();
    while (at > 0) {
        const QChar c = key.at(at - 1);
        if (c == u'_' || c == u'-' || c == u'.')
            break;
        --at;
    }
    return at > 0 && at < key.size() && conntext_IsPasswordWord(QStringView(key).mid(at));
}

QString RemovePasswordsFromConnectionText(const QString& text, TPasswordRemoval removal)
{
    QString result = text;
    // "scheme://user:secret@host": the secret goes, "user@host" stays.
    if (result.contains(QLatin1String("://"))) {
        static const QRegularExpression url(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^:/@\\s]*):[^@/\\s]*@"));
        result.replace(url, QStringLiteral("\\1@"));
    }
    // "key=value" pairs (separated by ";" or, without any ";", by blanks).
    const bool semicolons = result.contains(u';');
    auto isSeparator = [&](QChar c) { return semicolons ? c == u';' : c.isSpace(); };
    qsizetype i = 0;
    while (i < result.size()) {
        const qsizetype eq = result.indexOf(u'=', i);
        if (eq < 0)
            break;
        qsizetype keyStart = eq;
        while (keyStart > i && result.at(keyStart - 1) != u';' && (semicolons || !result.at(keyStart - 1).isSpace()))
            --keyStart;
        qsizetype valueStart = eq + 1;
        while (valueStart < result.size() && result.at(valueStart) == u' ')
            ++valueStart;
        // A blank-separated text may have blanks before the value only when
        // the value is quoted or braced; a bare word after blanks is the next key.
        if (!semicolons && valueStart > eq + 1 && valueStart < result.size() && result.at(valueStart) != u'\''
            && result.at(valueStart) != u'"' && result.at(valueStart) != u'{'
            && result.indexOf(u'=', valueStart) >= 0) {
            qsizetype w = valueStart;
            while (w < result.size() && !result.at(w).isSpace() && result.at(w) != u'=')
                ++w;
            if (w < result.size() && result.at(w) == u'=')
                valueStart = eq + 1;
        }
        const qsizetype valueEnd = conntext_ValueEnd(result, valueStart, semicolons);
        if (!IsPasswordKeyName(result.mid(keyStart, eq - keyStart))) {
            i = qMax(valueEnd, eq + 1);
            if (i < result.size() && isSeparator(result.at(i)))
                ++i;
            continue;
        }
        if (removal == TPasswordRemoval::EmptyValue) {
            result.remove(eq + 1, valueEnd - (eq + 1));
            i = eq + 1;
            if (i < result.size() && isSeparator(result.at(i)))
                ++i;
            continue;
        }
        // The whole item goes with the separator behind it (or, for the
        // last item, the one before it); blanks around a ";" go with it.
        qsizetype from = keyStart;
        qsizetype to = valueEnd;
        while (to < result.size() && result.at(to).isSpace() && (semicolons || to + 1 == result.size()))
            ++to;
        if (to < result.size() && isSeparator(result.at(to))) {
            ++to;
        } else {
            while (from > 0 && result.at(from - 1).isSpace())
                --from;
            if (from > 0 && isSeparator(result.at(from - 1)))
                --from;
            while (from > 0 && !semicolons && result.at(from - 1).isSpace())
                --from;
        }
        result.remove(from, to - from);
        i = from;
    }
    return result;
}
