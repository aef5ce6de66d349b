#include "dbms/SplitSQLScript.h"

#include "dbms/BRNSQLScriptParser.h"
#include "dbms/BRNTokenizer.h"

#include <QRegularExpression>

#include <memory>

namespace {

bool splitscr_IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

QString SQLDollarQuoteTag(const QString& text, qsizetype i)
{
    if (i > 0 && splitscr_IsIdentChar(text.at(i - 1)))
        return QString();
    qsizetype j = i + 1;
    if (j < text.size() && (text.at(j).isLetter() || text.at(j) == QLatin1Char('_'))) {
        while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
            ++j;
    }
    if (j < text.size() && text.at(j) == QLatin1Char('$'))
        return text.mid(i, j - i + 1);
    return QString();
}

namespace {

// Statements of a PostgreSQL script: ";" ends a statement outside quoted
// text (with E'' escapes), comments (nested block comments) and dollar bodies.
QStringList splitscr_PostgreSQL(const QString& text)
{
    QStringList result;
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    auto finish = [&](qsizetype end) {
        result.append(text.mid(start, end - start));
    };
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\'')) {
            const bool escapes = i > 0 && (text.at(i - 1) == QLatin1Char('E') || text.at(i - 1) == QLatin1Char('e'))
                                 && !(i > 1 && splitscr_IsIdentChar(text.at(i - 2)));
            ++i;
            while (i < n) {
                if (escapes && text.at(i) == QLatin1Char('\\')) {
                    i += 2;
                    continue;
                }
                if (text.at(i) == QLatin1Char('\'')) {
                    ++i;
                    break;
                }
                ++i;
            }
        } else if (c == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (text.at(i) == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
                    ++depth;
                    i += 2;
                } else if (text.at(i) == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
        } else if (c == QLatin1Char('$')) {
            const QString tag = SQLDollarQuoteTag(text, i);
            if (tag.isEmpty()) {
                ++i;
            } else {
                const qsizetype close = text.indexOf(tag, i + tag.size());
                i = close < 0 ? n : close + tag.size();
            }
        } else if (c == QLatin1Char(';')) {
            finish(i);
            start = ++i;
        } else {
            ++i;
        }
    }
    finish(n);
    return result;
}

QStringList splitscr_WithTerminator(const QString& text, const QString& terminator)
{
    QString t = terminator;
    t.remove(QLatin1String("#13"), Qt::CaseInsensitive);
    t.remove(QLatin1String("#10"), Qt::CaseInsensitive);
    t = t.trimmed();
    if (t.isEmpty())
        t = QStringLiteral(";");
    // A name between backquotes (MySQL) is one token: a ";" in it ends nothing.
    auto tokenizer = std::make_shared<TBRNTokenizer>();
    tokenizer->SetCharacterState('`', '`', tokenizer->GetQuoteState());
    TBRNSQLScriptParser parser(tokenizer);
    parser.Reset();
    parser.Terminator = t;
    parser.TerminatorStyle = TBRNSQLScriptParser::tsTerminator;
    parser.Compact = false;
    parser.Parse(text);
    QStringList result = parser.Statements;
    const QString pending = parser.PendingText.trimmed();
    if (!pending.isEmpty() && !pending.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)
        && !pending.startsWith(QLatin1String("DELIMITER "), Qt::CaseInsensitive))
        result.append(parser.PendingText);
    return result;
}

} // namespace

void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements)
{
    const QString d = dialect.trimmed().toLower();
    const QStringList pieces = d.startsWith(QLatin1String("postgres")) ? splitscr_PostgreSQL(text)
                                                                       : splitscr_WithTerminator(text, terminator);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& piece : pieces) {
        const QString statement = piece.trimmed();
        if (!statement.isEmpty())
            statements.append(statement.split(lineBreak));
    }
}
