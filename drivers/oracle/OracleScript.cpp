// Comment removal and statement splitting of Oracle scripts, as SQL*Plus
// reads them: ";" ends a statement, a line holding only "/" ends a PL/SQL
// block (and any statement still open).
#include "drivers/oracle/OracleConnection.h"

#include "dbms/SQLTextUtils.h"

#include <functional>

namespace {

// Oracle quotes names with double quotes only, so brackets and backquotes must pass as ordinary
// characters and not open a quoted span that could hide a terminator.
TSQLSkipRules ora_Rules()
{
    TSQLSkipRules rules;
    rules.Brackets = false;
    rules.Backquotes = false;
    return rules;
}

// The characters of an unquoted Oracle name. With $ and # included, a name such as table$old is
// one word and does not match the keyword "table".
bool ora_WordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Whether the statement whose first word starts at i is a PL/SQL block.
bool ora_IsBlockHead(const QString& text, qsizetype i, const TSQLSkipRules& rules)
{
    QStringList words;
    // Five words suffice for the longest head tested below: CREATE OR REPLACE EDITIONABLE TRIGGER.
    // Comments between the words are skipped, and any other character ends the head.
    while (i < text.size() && words.size() < 5) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind == TSQLSpanKind::LineComment || span.Kind == TSQLSpanKind::BlockComment) {
            i = span.End > i ? span.End : i + 1;
            continue;
        }
        if (!ora_WordChar(c))
            break;
        const qsizetype start = i;
        while (i < text.size() && ora_WordChar(text.at(i)))
            ++i;
        words.append(text.mid(start, i - start).toUpper());
    }
    if (words.isEmpty())
        return false;
    if (words.first() == QLatin1String("DECLARE") || words.first() == QLatin1String("BEGIN"))
        return true;
    if (words.first() != QLatin1String("CREATE"))
        return false;
    // w steps over the optional words to the object kind: for CREATE OR REPLACE EDITIONABLE
    // PACKAGE it goes from 1 to 3 to 4, for CREATE VIEW it stays at 1 and the answer is false.
    qsizetype w = 1;
    if (w + 1 < words.size() && words.at(w) == QLatin1String("OR") && words.at(w + 1) == QLatin1String("REPLACE"))
        w += 2;
    if (w < words.size()
        && (words.at(w) == QLatin1String("EDITIONABLE") || words.at(w) == QLatin1String("NONEDITIONABLE")))
        ++w;
    if (w >= words.size())
        return false;
    static const QStringList blocks = {QStringLiteral("TRIGGER"), QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                                       QStringLiteral("PACKAGE"), QStringLiteral("TYPE")};
    return blocks.contains(words.at(w));
}

// Sets lineEnd on either result, to the line feed or to the end of the text. Trimming lets blanks
// and the CR of a CR LF pair surround the slash.
bool ora_SlashLine(const QString& text, qsizetype lineStart, qsizetype& lineEnd)
{
    lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    return QStringView(text).mid(lineStart, lineEnd - lineStart).trimmed() == QLatin1String("/");
}

// Walks the script: statement(start, end) for every statement (terminator
// left out), tableWord(position) for every "create table" or "alter table"
// at statement level that is not the first word of its statement.
void ora_Scan(const QString& text, const std::function<void(qsizetype, qsizetype)>& statement,
              const std::function<void(qsizetype)>& tableWord)
{
    const TSQLSkipRules rules = ora_Rules();
    qsizetype start = -1; // first character of the open statement (a comment too)
    // Becomes true at the first token that is not a comment; block is decided at that moment and
    // holds until the statement is finished.
    bool headRead = false;
    bool block = false;
    auto finish = [&](qsizetype end) {
        // A stretch holding only comments has a start but no head, so it is dropped; a stray ";"
        // with nothing open reports nothing either.
        if (start >= 0 && headRead)
            statement(start, end);
        start = -1;
        headRead = false;
        block = false;
    };
    for (qsizetype i = 0; i < text.size();) {
        if (i == 0 || text.at(i - 1) == u'\n') {
            qsizetype lineEnd = 0;
            // Tested only where the scan stands at a line start. Literals and comments are jumped
            // over whole, so a slash line inside one of them does not end the statement.
            if (ora_SlashLine(text, i, lineEnd)) {
                finish(i);
                i = lineEnd;
                continue;
            }
        }
        const QChar c = text.at(i);
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind != TSQLSpanKind::None) {
            if (start < 0)
                start = i;
            if (!headRead && span.Kind != TSQLSpanKind::LineComment && span.Kind != TSQLSpanKind::BlockComment) {
                headRead = true;
                block = false;
            }
            // Moving on by at least one character keeps the loop from standing still on an empty
            // span.
            i = span.End > i ? span.End : i + 1;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Inside a PL/SQL block the semicolon falls through as ordinary text, because it ends an
        // inner statement and not the block.
        if (c == u';' && !block) {
            finish(i);
            ++i;
            continue;
        }
        if (start < 0)
            start = i;
        if (!headRead) {
            headRead = true;
            block = ora_IsBlockHead(text, i, rules);
            // Steps past the whole head word, so a "create table" that opens its statement is not
            // reported as lacking a terminator before it.
            i += 1;
            while (i < text.size() && ora_WordChar(text.at(i - 1)) && ora_WordChar(text.at(i)))
                ++i;
            continue;
        }
        // Reading i - 1 is valid here: a head has been read, so i is at least 1. The test also
        // keeps the match from starting in the middle of a word.
        if (!block && ora_WordChar(c) && !ora_WordChar(text.at(i - 1))) {
            for (const QLatin1String word : {QLatin1String("create table"), QLatin1String("alter table")}) {
                const qsizetype after = i + word.size();
                if (QStringView(text).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0
                    && (after >= text.size() || !ora_WordChar(text.at(after)))) {
                    // In "select 1 from dual", a line feed and "create table t (a int)", the word
                    // is found at 19: 19 is reported, the range 0 to 19 is finished, and a new
                    // statement opens at 19 with its head already read.
                    tableWord(i);
                    // The word starts a statement of its own.
                    finish(i);
                    start = i;
                    headRead = true;
                    block = false;
                    break;
                }
            }
            while (i + 1 < text.size() && ora_WordChar(text.at(i + 1)))
                ++i;
        }
        ++i;
    }
    // Closes a last statement or block that has no terminator before the text ends.
    finish(text.size());
}

} // namespace

// The ranges from the scan may end in line breaks or blanks, hence the trimming. Comments inside
// or ahead of a statement stay in its text.
QStringList SplitOracleStatements(const QString& script)
{
    QStringList result;
    ora_Scan(
        script,
        [&](qsizetype start, qsizetype end) {
            const QString text = script.mid(start, end - start).trimmed();
            if (!text.isEmpty())
                result.append(text);
        },
        [](qsizetype) {});
    return result;
}

QString SeparateOracleTableStatements(const QString& script)
{
    QList<qsizetype> positions;
    ora_Scan(script, [](qsizetype, qsizetype) {}, [&](qsizetype position) { positions.append(position); });
    QString result = script;
    // Inserts from the last position to the first, since each insertion shifts all text behind it;
    // going forward, the second position would already be off by one.
    for (auto it = positions.crbegin(); it != positions.crend(); ++it)
        result.insert(*it, QLatin1Char(';'));
    return result;
}

void TOracleScript::RemoveComments()
{
    // Quoted texts and names stay whole, whatever they hold ("--", "/*",
    // a line starting with REM or PROMPT inside a literal).
    TSQLSkipRules rules = ora_Rules();
    // Makes REM lines count as comments too, both for the stripping and for the span search
    // further down.
    rules.RemComments = true;
    StripSQLComments(Script, rules);
    // The lines are joined first because a statement or literal may run over several of them. The
    // quoted spans are collected after the semicolons are in, so their offsets fit this text.
    const QString text = SeparateOracleTableStatements(Script.join(QStringLiteral("\r\n")));
    QList<std::pair<qsizetype, qsizetype>> quoted;
    ForEachSQLSpan(text, rules, [&](qsizetype start, const TSQLSpan& span) {
        if (span.Kind == TSQLSpanKind::Text || span.Kind == TSQLSpanKind::Name)
            quoted.append({start, span.End});
    });
    const auto insideQuotes = [&](qsizetype at) {
        // A line that begins exactly at the opening quote is not inside the literal, hence the
        // strict comparison with start.
        for (const auto& [start, end] : std::as_const(quoted))
            if (at > start && at < end)
                return true;
        return false;
    };
    QStringList lines;
    qsizetype at = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const QString head = line.trimmed().toUpper();
        if (!(head.startsWith(QStringLiteral("PROMPT ")) && !insideQuotes(at)))
            lines.append(line);
        // The 2 stands for the CR LF that split removed: after a line of 10 characters at offset
        // 0, the next begins at 12. Dropped lines are counted too, as the offsets refer to the
        // undivided text.
        at += line.size() + 2;
    }
    Script = lines;
}

// Adds to Statements without clearing it and leaves Script unchanged. The list takes ownership of
// each new statement.
void TOracleScript::ParseStatements()
{
    for (const QString& text : SplitOracleStatements(Script.join(QStringLiteral("\r\n")))) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = text;
        Statements.push_back(std::move(statement));
    }
}
