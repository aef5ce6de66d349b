/*
 * Keeps or drops marked parts of a text depending on a list of defined names. The distinct opening
 * directives are collected, each is paired with an end directive of the same name, and then either
 * whole blocks or just their markers are removed. Names are compared trimmed and in upper case,
 * but removal looks for a directive with its spacing as written. Other functions here wrap a text
 * that has directives in a block with an unused name and append it to a target.
 */
#include "foundation/ConditionalBlocks.h"

#include "foundation/StringUtils.h"

#include <QRegularExpression>

namespace {

// 0-based index of `needle` at or after `from`, ignoring the case of a-z; -1 when absent.
qsizetype condblk_find(const QString& text, const QString& needle, qsizetype from)
{
    if (needle.isEmpty())
        return -1;
    for (;;) {
        const qsizetype p = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (p < 0)
            return -1;
        // Qt's case-insensitive search also folds letters outside a-z, so each hit is compared
        // again. A rejected hit moves the search on by one character, which keeps overlapping
        // candidates in reach.
        if (SameTextAZ(text.mid(p, needle.size()), needle))
            return p;
        from = p + 1;
    }
}

QString condblk_trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    // Control characters such as tabs and line breaks are cut as well as spaces.
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

const QString condblk_ifdef = QStringLiteral("{$IFDEF");
const QString condblk_ifnotdef = QStringLiteral("{$IFNOTDEF");
const QString condblk_endif = QStringLiteral("{$ENDIF");

// The compared name of a directive: between its keyword and its "}", trimmed, upper case.
QString condblk_name(const QString& directive)
{
    const qsizetype start = condblk_find(directive, condblk_ifnotdef, 0) == 0 ? condblk_ifnotdef.size()
                                                                              : condblk_ifdef.size(); // "{$ENDIF" has the same length
    // For "{$IFDEF abc}" start is 7 and the length is 12 - 1 - 7 = 4, so " abc" gives "ABC".
    return UpperAZ(condblk_trim(directive.mid(start, directive.size() - 1 - start)));
}

bool condblk_contains(const QStringList& list, const QString& s)
{
    for (const QString& item : list)
        if (SameTextAZ(item, s))
            return true;
    return false;
}

// Adds every distinct directive that starts with `keyword`; stops at one without "}".
void condblk_collect(const QString& text, const QString& keyword, QStringList& list)
{
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = condblk_find(text, keyword, from);
        if (p < 0)
            return;
        const qsizetype close = text.indexOf(QLatin1Char('}'), p + keyword.size());
        if (close < 0)
            return;
        const QString directive = text.mid(p, close - p + 1);
        if (!condblk_contains(list, directive))
            list.append(directive);
        // The search goes on after the closing brace, so nothing inside a directive is taken for
        // another one.
        from = close + 1;
    }
}

QString condblk_removeAt(QString text, qsizetype p, qsizetype length)
{
    text.remove(p, length);
    // One CR LF goes with the removed part, so a directive alone on its line leaves no empty line
    // behind.
    if (text.mid(p, 2) == QLatin1String("\r\n"))
        text.remove(p, 2);
    return text;
}

} // namespace

void CollectOpenDirectives(const QString& text, QStringList& list)
{
    condblk_collect(text, condblk_ifdef, list);
    condblk_collect(text, condblk_ifnotdef, list);
}

void MatchEndDirectives(const QString& text, const QStringList& openDirectives, QStringList& endDirectives)
{
    endDirectives.clear();
    // One entry for each opening directive keeps the two lists parallel; an entry that stays empty
    // means that no end was found.
    for (qsizetype i = 0; i < openDirectives.size(); ++i)
        endDirectives.append(QString());
    QStringList openNames;
    for (const QString& open : openDirectives)
        openNames.append(condblk_name(open));
    QStringList assigned;
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = condblk_find(text, condblk_endif, from);
        if (p < 0)
            return;
        const qsizetype close = text.indexOf(QLatin1Char('}'), p + condblk_endif.size());
        if (close < 0)
            return;
        const QString directive = text.mid(p, close - p + 1);
        if (!condblk_contains(assigned, directive)) {
            assigned.append(directive);
            const QString name = condblk_name(directive);
            // The loop runs on after a match because {$IFDEF A} and {$IFNOTDEF A} share the name A
            // and both need this end.
            for (qsizetype i = 0; i < openNames.size(); ++i)
                if (openNames.at(i) == name)
                    endDirectives[i] = directive;
        }
        from = close + 1;
    }
}

QString RemoveTextBlocks(const QString& opening, const QString& closing, const QString& text)
{
    QString result = text;
    for (;;) {
        const qsizetype p = condblk_find(result, opening, 0);
        if (p < 0)
            return result;
        const qsizetype c = condblk_find(result, closing, p);
        if (c < 0)
            return result;
        // In "a{$IFDEF X}b{$ENDIF X}c" p is 1 and c is 12, so 12 + 10 - 1 = 21 characters go and
        // "ac" remains. Each pass shortens the text, so the loop ends.
        result = condblk_removeAt(result, p, c + closing.size() - p);
    }
}

QString RemoveEveryText(const QString& part, const QString& text)
{
    QString result = text;
    for (;;) {
        // Searching from the start again also catches a match formed when the text on both sides
        // of a removed part closes up.
        const qsizetype p = condblk_find(result, part, 0);
        if (p < 0)
            return result;
        result = condblk_removeAt(result, p, part.size());
    }
}

QString ProcessConditionalBlocks(const QString& text, const QStringList& defines)
{
    if (text.isEmpty() || (condblk_find(text, condblk_ifdef, 0) < 0 && condblk_find(text, condblk_ifnotdef, 0) < 0))
        return text;
    QStringList opens, ends;
    CollectOpenDirectives(text, opens);
    MatchEndDirectives(text, opens, ends);
    QStringList defined;
    for (const QString& d : defines)
        defined.append(UpperAZ(condblk_trim(d)));

    QList<bool> kept;
    for (const QString& open : opens) {
        const bool isDefined = defined.contains(condblk_name(open));
        const bool ifNot = condblk_find(open, condblk_ifnotdef, 0) == 0;
        kept.append(ifNot ? !isDefined : isDefined);
    }
    QString result = text;
    // Dropped blocks must go before the markers of kept ones, since both can share an end
    // directive. With A defined, "{$IFDEF A}x{$ENDIF A}{$IFNOTDEF A}y{$ENDIF A}" first loses the
    // second block and then its markers, leaving "x". In the other order the ends would be gone
    // before the second block could be cut. An opening without an end stays in the text.
    for (qsizetype i = 0; i < opens.size(); ++i)
        if (!kept.at(i) && !ends.at(i).isEmpty())
            result = RemoveTextBlocks(opens.at(i), ends.at(i), result);
    for (qsizetype i = 0; i < opens.size(); ++i)
        if (kept.at(i) && !ends.at(i).isEmpty())
            result = RemoveEveryText(ends.at(i), RemoveEveryText(opens.at(i), result));
    return result;
}

QString ProcessConditionalText(const QString& text, const QString& definesText)
{
    QStringList defines;
    // Splitting an empty text would give one empty define, which matches a directive without a
    // name; the check above leaves the list empty instead.
    if (!definesText.isEmpty())
        defines = definesText.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    return ProcessConditionalBlocks(text, defines);
}

QString NextPreserveName(const QString& text)
{
    if (condblk_find(text, QStringLiteral("{$IFDEF PRESERVE}"), 0) < 0)
        return QStringLiteral("PRESERVE");
    // Tries PRESERVE_1, PRESERVE_2 and so on, and ends because a finite text can hold only
    // finitely many of them.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("PRESERVE_") + QString::number(n);
        if (condblk_find(text, QStringLiteral("{$IFDEF ") + name + QLatin1Char('}'), 0) < 0)
            return name;
    }
}

QString AppendPreserveBlockLines(const QString& text, const QString& target)
{
    if (condblk_find(text, condblk_ifdef, 0) < 0)
        return target;
    // The name must be new to the text: a block ends at the first end directive with its name, so
    // a reused name could close the outer block too early.
    const QString name = NextPreserveName(text);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // CR LF comes first in the pattern, so it counts as one break. The target "a\nb\n" becomes the
    // lines "a", "b" and the directive, each then ended by CR LF; the breaks inside the appended
    // text stay as they are.
    const QStringList lines =
        QString(target + QStringLiteral("{$IFDEF ") + name + QLatin1Char('}')).split(lineBreak);
    QString result;
    for (const QString& line : lines)
        result += line + QLatin1String("\r\n");
    result += text + QLatin1String("\r\n");
    result += QStringLiteral("{$ENDIF ") + name + QLatin1String("}\r\n");
    return result;
}

QString AppendPreserveBlock(const QString& text, const QString& target)
{
    if (condblk_find(text, QStringLiteral(" {$IFDEF"), 0) < 0)
        return target;
    const QString name = NextPreserveName(text);
    // Adds no line breaks: the target "T" and the text "x {$IFDEF A}y{$ENDIF A}" give "T{$IFDEF
    // PRESERVE}x {$IFDEF A}y{$ENDIF A}{$ENDIF PRESERVE}".
    return target + QStringLiteral("{$IFDEF ") + name + QLatin1Char('}') + text + QStringLiteral("{$ENDIF ") + name
        + QLatin1Char('}');
}
