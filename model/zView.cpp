/*
 * Lays out view code as text and holds the property rules of views. FormatViewCode first flattens
 * the code to single blanks, then breaks it before clause keywords, then breaks lines still over
 * 80 characters, so each pass relies on the one before. Code read from a project goes through
 * ViewCodeWithHead, which puts the statement head before a bare query. The comment remover is
 * shared state: one remover, set through SetSQLCommentRemover, serves each later call of
 * FormatViewCode.
 */
#include "model/zView.h"
#include "model/NameChecks.h"

#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"

#include <algorithm>
#include <utility>

namespace {

// The remover is a function-local static, so it is built on first use and can be set even during
// the static initialization of another file. While it is empty, FormatViewCode works on the code
// with its comments still in.
TBRNSQLCommentRemover& viewfmt_CommentRemover()
{
    static TBRNSQLCommentRemover remover;
    return remover;
}

// Lines as a string list reads them: CR LF, CR or LF end a line; a final line
// break adds no empty line.
QStringList viewfmt_SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

void viewfmt_Replace(QString& text, const QString& before, const QString& after)
{
    text.replace(before, after, Qt::CaseInsensitive);
}

// The leading blanks become "!" so that no keyword pattern (which starts with
// a blank) matches inside the indentation; answers their number.
qsizetype viewfmt_MaskIndent(QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' ')) {
        line[n] = QLatin1Char('!');
        ++n;
    }
    return n;
}

// n must be the count answered by viewfmt_MaskIndent. Breaks inserted since then lie behind the
// mask, so the first n characters are still the indentation.
void viewfmt_UnmaskIndent(QString& line, qsizetype n)
{
    for (qsizetype i = 0; i < n && i < line.size(); ++i)
        line[i] = QLatin1Char(' ');
}

// A line that already ends in a break, such as one whose last word was "END;", gets no second one,
// which would show up as an empty line.
void viewfmt_AppendLine(QString& result, const QString& line, bool last)
{
    result += line;
    if (!last && !line.endsWith(QLatin1String("\r\n")))
        result += QLatin1String("\r\n");
}

}  // namespace

void SetSQLCommentRemover(TBRNSQLCommentRemover remover)
{
    viewfmt_CommentRemover() = std::move(remover);
}

QString FormatViewCode(const QString& code)
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = viewfmt_CommentRemover() ? viewfmt_CommentRemover()(code) : code;

    viewfmt_Replace(s, QStringLiteral("\t"), QStringLiteral(" "));
    // The old CR LF breaks must go before the next step adds its own, or the new ones would be
    // lost too. A lone LF stays and still ends a line in viewfmt_SplitLines.
    viewfmt_Replace(s, crlf, QStringLiteral(" "));
    viewfmt_Replace(s, QStringLiteral(","), crlf + QLatin1Char(','));
    viewfmt_Replace(s, QStringLiteral("`"), QString());
    // Going from long runs to short ones shrinks a run step by step: 20 blanks become 1 + 1 + 4 =
    // 6 at n = 8, and those 6 become one at n = 6.
    for (int n = 8; n >= 2; --n)
        viewfmt_Replace(s, QString(n, QLatin1Char(' ')), QStringLiteral(" "));
    // Must follow the collapsing of blanks: with a single blank left after a comma, one
    // replacement is enough.
    viewfmt_Replace(s, QStringLiteral(", "), QStringLiteral(","));
    viewfmt_Replace(s, QStringLiteral(" as "), QStringLiteral(" AS "));

    static const char* const clauseKeywords[] = {
        "SELECT ",     "FROM ",       "WHERE ",           "ORDER BY ",        "GROUP BY ",       "LEFT JOIN ",
        "LEFT OUTER JOIN ", "RIGHT JOIN ", "RIGHT OUTER JOIN ", "LEFT INNER JOIN ", "RIGHT INNER JOIN "};

    QString result;
    QStringList lines = viewfmt_SplitLines(s);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        const qsizetype n = viewfmt_MaskIndent(line);
        // A keyword is matched with the blank before it, and the break takes that blank's place.
        // "a FROM b WHERE c" becomes three lines, while "FROM b" stays one because nothing
        // precedes its keyword. The match ignores case, so "from" comes out as "FROM".
        for (const char* keyword : clauseKeywords) {
            const QString k = QString::fromLatin1(keyword);
            viewfmt_Replace(line, QLatin1Char(' ') + k, crlf + k);
        }
        viewfmt_Replace(line, QStringLiteral(") JOIN "), QStringLiteral(")") + crlf + QStringLiteral("JOIN "));
        viewfmt_Replace(line, QStringLiteral(" END; "), crlf + QStringLiteral("END;") + crlf);
        viewfmt_Replace(line, QStringLiteral(" BEGIN "), crlf + QStringLiteral("BEGIN") + crlf);
        viewfmt_Replace(line, QStringLiteral(" VAR "), crlf + QStringLiteral("VAR "));
        viewfmt_Replace(line, QStringLiteral(" DECLARE "), crlf + QStringLiteral("DECLARE "));
        viewfmt_Replace(line, QStringLiteral(" ON "), crlf + QStringLiteral("ON "));
        viewfmt_UnmaskIndent(line, n);
        viewfmt_AppendLine(result, line, i == lines.size() - 1);
    }

    QString wrapped;
    // The first pass put breaks inside its lines, so the text is split again to measure the width
    // of the real lines.
    lines = viewfmt_SplitLines(result);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.size() > 80) {
            const qsizetype n = viewfmt_MaskIndent(line);
            // The blank before AND and OR is kept, which sets the continuation line one column in.
            viewfmt_Replace(line, QStringLiteral(" AND "), crlf + QStringLiteral(" AND "));
            viewfmt_Replace(line, QStringLiteral(" OR "), crlf + QStringLiteral(" OR "));
            viewfmt_Replace(line, QStringLiteral("\",\""), QStringLiteral("\"") + crlf + QStringLiteral(",\""));
            viewfmt_Replace(line, QStringLiteral("`,`"), QStringLiteral("`") + crlf + QStringLiteral(",`"));
            viewfmt_UnmaskIndent(line, n);
        }
        viewfmt_AppendLine(wrapped, line, i == lines.size() - 1);
    }
    return wrapped;
}

bool ViewCodeHasHead(const QString& code)
{
    // Blanks and leading comments are skipped so that the first real word decides: "-- note", a
    // line break and "select 1" give "select", hence no head.
    qsizetype i = 0;
    const qsizetype n = code.size();
    while (i < n) {
        const QChar c = code.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && code.at(i + 1) == QLatin1Char('-')) {
            while (i < n && code.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && code.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && code.at(end).isLetter())
        ++end;
    const QString word = code.mid(i, end - i);
    return word.compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("ALTER"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("REPLACE"), Qt::CaseInsensitive) == 0;
}

bool ViewCodeIsBlank(const QString& code)
{
    return std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isSpace(); });
}

QString ViewCodeWithHead(const QString& code)
{
    // Blank or empty code stays as it is, so a view without code does not turn into a head with
    // nothing behind it.
    if (ViewCodeIsBlank(code) || ViewCodeHasHead(code))
        return code;
    return QString::fromLatin1(ViewCodeHead) + code;
}

bool TBRNView::ReadProperties(const QString& text)
{
    const bool result = TBRNCodeObject::ReadProperties(text);
    // Older projects kept the query alone.
    Code = ViewCodeWithHead(Code);
    return result;
}

TBRNView::TBRNView(TBRNPersistent* owner) : TBRNCodeObject(owner)
{
    Kind = okView;
}

int TBRNView::GetPropertyAccess(const QString& propertyName) const
{
    if (DbObjSameTextAscii(propertyName, QStringLiteral("Comment"))) {
        const TBRNDatabaseSettings* settings = GetDatabaseSettings();
        if (settings && settings->enableviewcomments)
            return 0;
    }
    return TBRNCodeObject::GetPropertyAccess(propertyName);
}

void TBRNView::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNCodeObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // Without settings the length argument is -1. The cast gives null when the root owner is not a
    // data dictionary.
    ValidateName(value, QStringLiteral("View name"), false, false, {}, settings ? settings->maxviewnamelength : -1,
                 dynamic_cast<const TBRNDataDictionary*>(GetRootOwner()));
}

// The findings go to callback, and the result is true whatever the two checks find. The option is
// ignored. Unlike ValidatePropertyValue, this checks the qualified name and passes no dictionary.
bool TBRNView::Check(int, const TBRNModelMessageEvent& callback)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    ValidateQualifiedName(GetUnquotedQualifiedName(), QStringLiteral("View name"), true, false, callback,
                          settings ? settings->maxviewnamelength : -1, nullptr);
    CheckCommentCharacters(this, callback);
    return true;
}
