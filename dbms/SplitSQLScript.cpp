/*
 * Cuts a script into statements in two stages: one forward pass finds the stretches of text
 * between terminators, then each stretch that isn't blank is trimmed and broken into lines. The
 * pass reads directive and batch lines first, then skips quoted texts and comments whole, then
 * takes words, and only then looks for the terminator. Words feed a small state (head words, block
 * depth, PL/SQL and trigger flags) that decides whether a terminator counts. Ending a stretch
 * resets that state, while the terminator in force carries over until a directive line replaces
 * it. Stretches are kept as offsets into the caller's text, so that text must stay alive and
 * unchanged during the split.
 */
#include "dbms/SplitSQLScript.h"

#include "dbms/SQLTextUtils.h"

#include <utility>


namespace {

bool splitscr_IsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

} // namespace

// Expects position i to hold the opening "$"; the character there is not tested. For "$tag$" at 0,
// j stops at 4 and the result is the 5 characters from 0.
QString SQLDollarQuoteTag(const QString& text, qsizetype i)
{
    // A "$" right after an identifier character belongs to that identifier, so "a$$" opens no
    // quote.
    if (i > 0 && splitscr_IsIdentChar(text.at(i - 1)))
        return QString();
    qsizetype j = i + 1;
    // A tag name can't begin with a digit, which keeps parameters such as "$1" from being read as
    // tags.
    if (j < text.size() && (text.at(j).isLetter() || text.at(j) == QLatin1Char('_'))) {
        while (j < text.size() && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_')))
            ++j;
    }
    if (j < text.size() && text.at(j) == QLatin1Char('$'))
        return text.mid(i, j - i + 1);
    return QString();
}

namespace {

bool splitscr_IsWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Gives the index of the line break itself, or the text size on the last line; the break is not
// consumed.
qsizetype splitscr_LineEnd(const QString& text, qsizetype i)
{
    while (i < text.size() && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\r'))
        ++i;
    return i;
}

// Cuts a script at its terminator outside quoted texts and comments (one
// left-to-right pass with the dialect's quote and comment rules).
// - A word terminator (GO) counts only as the first word of its own line.
// - "DELIMITER x" and "SET TERM x ..." lines change the terminator.
// - Oracle: a line holding only "/" ends a statement, and a PL/SQL block
//   (CREATE PROCEDURE, FUNCTION, PACKAGE, TRIGGER, TYPE; DECLARE; BEGIN) ends
//   only there.
// - A trigger body between BEGIN and END keeps its terminators (SQLite).
class splitscr_Splitter {
public:
    // Keeps a reference to the text, not a copy. The dialect flags have to be set before
    // SetTerminator is called, because PostgreSQL ignores the given terminator and falls back to
    // ";". Elsewhere ";#13#10" becomes ";".
    splitscr_Splitter(const QString& text, const QString& dialect, const QString& terminator)
        : m_text(text), m_rules(SQLSkipRulesForDialect(dialect))
    {
        const QString d = dialect.trimmed().toLower();
        m_oracle = d.startsWith(QLatin1String("oracle"));
        m_postgres = d.startsWith(QLatin1String("postgres"));
        QString t = terminator;
        t.remove(QLatin1String("#13"), Qt::CaseInsensitive);
        t.remove(QLatin1String("#10"), Qt::CaseInsensitive);
        SetTerminator(m_postgres ? QString() : t);
    }

    // Where the first quoted text, name, body or comment opens that the
    // text never closes (-1 when all close), and its kind.
    qsizetype Unclosed = -1;
    // Meaningful only while Unclosed is 0 or more.
    TSQLSpanKind UnclosedKind = TSQLSpanKind::None;

    // The statements as stretches [start, end) of the text.
    QList<std::pair<qsizetype, qsizetype>> Run()
    {
        const QString& text = m_text;
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = text.at(i);
            // Quoted texts and comments are jumped over as a whole, so a GO line inside a
            // multi-line literal never gets here. The test must precede SQLSpanAt, or a "--#SET
            // TERMINATOR" line would be skipped as a comment.
            if (i == 0 || text.at(i - 1) == QLatin1Char('\n') || text.at(i - 1) == QLatin1Char('\r')) {
                const qsizetype next = LineDirective(i);
                if (next >= 0) {
                    i = next;
                    continue;
                }
            }
            const TSQLSpan span = SQLSpanAt(text, i, m_rules);
            if (span.Kind != TSQLSpanKind::None) {
                // A line comment ends with its line and needs no closing mark, so it is never
                // reported. Only the first unclosed opening is kept.
                if (!span.Closed && span.Kind != TSQLSpanKind::LineComment && Unclosed < 0) {
                    Unclosed = i;
                    UnclosedKind = span.Kind;
                }
                i = span.End > i ? span.End : i + 1;
                continue;
            }
            // Consuming the word whole keeps a later letter in it from being taken as the start of
            // another word.
            if (splitscr_IsWordStart(c) && (i == 0 || !WordChar(text.at(i - 1)))) {
                qsizetype j = i + 1;
                while (j < n && WordChar(text.at(j)))
                    ++j;
                Word(QStringView(text).mid(i, j - i), j);
                i = j;
                continue;
            }
            // A word terminator is left to LineDirective. The depth may drop below 0 when an END
            // had no counted BEGIN, hence "<= 0" rather than "== 0".
            if (!m_wordTerminator && m_depth <= 0 && !m_plsql && c == m_terminator.front()
                && QStringView(text).mid(i, m_terminator.size()).compare(m_terminator, Qt::CaseInsensitive) == 0) {
                Finish(i, i + m_terminator.size());
                i += m_terminator.size();
                continue;
            }
            ++i;
        }
        // Whatever follows the last terminator becomes the final piece; it may be empty, and the
        // caller drops blank pieces.
        Finish(n, n);
        return m_pieces;
    }

private:
    // "$" belongs to PostgreSQL words only; elsewhere it may start a terminator.
    bool WordChar(QChar c) const
    {
        // With "DELIMITER $$", "END$$" must give the word END and then the terminator, so "$"
        // can't be a word character there.
        return c.isLetterOrNumber() || c == QLatin1Char('_') || (m_postgres && c == QLatin1Char('$'));
    }

    void SetTerminator(const QString& terminator)
    {
        // The terminator is never left empty, which Run relies on when it calls front().
        m_terminator = terminator.trimmed();
        if (m_terminator.isEmpty())
            m_terminator = QStringLiteral(";");
        m_wordTerminator = m_terminator.front().isLetterOrNumber() || m_terminator.front() == QLatin1Char('_');
    }

    // Closes the current piece at end and starts the next one at next; the characters between
    // them, a terminator or a directive line, belong to no statement. All per-statement state is
    // cleared here, so a new field of that sort needs its reset here too.
    void Finish(qsizetype end, qsizetype next)
    {
        m_pieces.append({m_start, end});
        m_start = next;
        m_head.clear();
        m_depth = 0;
        m_plsql = false;
        m_trigger = false;
        m_lastWord.clear();
    }

    // A directive or terminator line starting at i: handles it and gives the
    // position after it, or -1.
    qsizetype LineDirective(qsizetype i)
    {
        const qsizetype end = splitscr_LineEnd(m_text, i);
        const QStringView line = QStringView(m_text).mid(i, end - i).trimmed();
        // Also ensures that the word list below has a first element.
        if (line.isEmpty())
            return -1;
        if (m_oracle && line == QLatin1String("/")) {
            Finish(i, end);
            return end;
        }
        const QList<QStringView> words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A batch line (GO, GO 2, GO -- note) ends a statement whatever the
        // terminator: scripts whose batches are separated by GO lines alone.
        const auto batchLine = [&words](QStringView word) {
            // The number after GO is only tested for being positive: "GO 5" ends one statement and
            // repeats nothing.
            return words.first().compare(word, Qt::CaseInsensitive) == 0
                   && (words.size() == 1 || words.at(1).startsWith(QLatin1String("--")) || words.at(1).toInt() > 0);
        };
        // Neither block depth nor the PL/SQL flag is looked at, so a GO line also ends an open
        // trigger or PL/SQL body.
        if ((m_wordTerminator && batchLine(m_terminator)) || (!m_postgres && batchLine(u"GO"))) {
            Finish(i, end);
            return end;
        }
        // Directives count only before the first word of a statement. Otherwise the second line of
        // "UPDATE t" / "SET term = 1" would be read as SET TERM and make "=" the terminator.
        const bool directives = !m_postgres && m_head.isEmpty();
        if (!directives)
            return -1;
        if (!directives)
            return -1;
        if (words.size() >= 2 && words.first().compare(QLatin1String("DELIMITER"), Qt::CaseInsensitive) == 0) {
            Finish(i, end);
            SetTerminator(words.at(1).toString());
            return end;
        }
        // DB2's command line processor: "--#SET TERMINATOR @".
        if (words.size() >= 3 && words.first().compare(QLatin1String("--#SET"), Qt::CaseInsensitive) == 0
            && words.at(1).compare(QLatin1String("TERMINATOR"), Qt::CaseInsensitive) == 0) {
            Finish(i, end);
            SetTerminator(words.at(2).toString());
            return end;
        }
        if (words.size() >= 3 && words.first().compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0
            && words.at(1).compare(QLatin1String("TERM"), Qt::CaseInsensitive) == 0) {
            Finish(i, end);
            // The way back works alike: with "^" in force, "SET TERM ;^" gives ";^", which is cut
            // to ";".
            QString t = words.at(2).toString();
            // "SET TERM ^;" carries the old terminator on the new one.
            if (t.size() > 1 && !m_terminator.isEmpty() && t.endsWith(m_terminator))
                t.chop(m_terminator.size());
            SetTerminator(t);
            return end;
        }
        return -1;
    }

    void Word(QStringView word, qsizetype end)
    {
        // Only the first six words can classify a statement. Classification runs before the
        // trigger test below, so the word TRIGGER itself already sets m_lastWord.
        if (m_head.size() < 6) {
            m_head.append(word.toString().toUpper());
            if (!m_postgres)
                ClassifyHead();
        }
        if (m_trigger) {
            if (word.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0
                || word.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0) {
                // The CASE of END CASE closes a block that END has already counted down, so it
                // must not open another. CASE itself is counted because its END would otherwise
                // close the surrounding BEGIN.
                if (!(m_lastWord.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0))
                    ++m_depth;
            } else if (word.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0) {
                // In "BEGIN IF ... END IF; END;" the depth goes 1, 0 at the first END, back to 1
                // at its IF, and 0 at the last END, so only the final ";" ends the statement.
                --m_depth;
            } else if (m_lastWord.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0
                       && (word.compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0
                           || word.compare(QLatin1String("LOOP"), Qt::CaseInsensitive) == 0
                           || word.compare(QLatin1String("WHILE"), Qt::CaseInsensitive) == 0
                           || word.compare(QLatin1String("REPEAT"), Qt::CaseInsensitive) == 0)) {
                ++m_depth;  // END IF closes an IF that was never counted
            }
            m_lastWord = word.toString();
        }
        (void)end;
    }

    // Runs after each head word is added, so the last entry is the word just read.
    void ClassifyHead()
    {
        const QStringList& h = m_head;
        if (m_oracle && (h.first() == QLatin1String("DECLARE") || h.first() == QLatin1String("BEGIN"))) {
            m_plsql = true;
            return;
        }
        if (h.first() != QLatin1String("CREATE") && h.first() != QLatin1String("RECREATE"))
            return;
        // Looking at the newest word copes with words in between, as in CREATE OR REPLACE TRIGGER.
        // Once TABLE, VIEW or INDEX is seen the head is filled up, so a column called "trigger"
        // can't turn the statement into a trigger.
        const QString& last = h.last();
        if (m_oracle
            && (last == QLatin1String("PROCEDURE") || last == QLatin1String("FUNCTION")
                || last == QLatin1String("PACKAGE") || last == QLatin1String("TRIGGER") || last == QLatin1String("TYPE")))
            m_plsql = true;
        else if (!m_wordTerminator && last == QLatin1String("TRIGGER"))
            m_trigger = true;
        else if (h.size() > 1 && (last == QLatin1String("TABLE") || last == QLatin1String("VIEW")
                                  || last == QLatin1String("INDEX")))
            m_head.append(QStringList(6, QString()));  // decided: stop looking
    }

    const QString& m_text;
    TSQLSkipRules m_rules;
    bool m_oracle = false;
    bool m_postgres = false;
    QString m_terminator;
    bool m_wordTerminator = false;
    QList<std::pair<qsizetype, qsizetype>> m_pieces;
    // Start of the piece being read, just past the last terminator or directive line.
    qsizetype m_start = 0;
    // The first words of the current statement in upper case; empty means that no word has been
    // read yet, which is what allows directive lines.
    QStringList m_head;
    // While set, the terminator is ignored until a "/" or GO line ends the statement.
    bool m_plsql = false;
    bool m_trigger = false;
    // Open BEGIN and CASE blocks, counted only in trigger statements.
    int m_depth = 0;
    QString m_lastWord;
};

} // namespace

void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements)
{
    SplitSQLScript(text, dialect, terminator, statements, nullptr);
}

void SplitSQLScript(const QString& text, const QString& dialect, const QString& terminator,
                    QList<QStringList>& statements, QString* unclosed)
{
    // The lines are cut straight out of the text: no copy of a statement is
    // made before its lines.
    splitscr_Splitter splitter(text, dialect, terminator);
    const QList<std::pair<qsizetype, qsizetype>> pieces = splitter.Run();
    // The excerpt is the last argument filled in, since a "%2" in the script text would be
    // replaced by a later arg call.
    if (unclosed) {
        unclosed->clear();
        if (splitter.Unclosed >= 0) {
            const char* what = "quoted text";
            switch (splitter.UnclosedKind) {
            case TSQLSpanKind::Name: what = "quoted name"; break;
            case TSQLSpanKind::DollarText: what = "body"; break;
            case TSQLSpanKind::BlockComment: what = "comment"; break;
            default: break;
            }
            qsizetype line = 1;
            // CR LF counts once, at its LF; a lone CR counts by itself.
            for (qsizetype k = 0; k < splitter.Unclosed; ++k)
                if (text.at(k) == QLatin1Char('\n') || (text.at(k) == QLatin1Char('\r')
                                                        && (k + 1 >= text.size() || text.at(k + 1) != QLatin1Char('\n'))))
                    ++line;
            *unclosed = QStringLiteral("The %1 opened on line %2 (%3) is not closed: the last statement runs to "
                                       "the end of the script.")
                            .arg(QLatin1String(what))
                            .arg(line)
                            .arg(text.mid(splitter.Unclosed, 20).simplified());
        }
    }
    // An upper bound, as blank pieces add nothing. Existing entries of the list are kept.
    statements.reserve(statements.size() + pieces.size());
    for (const auto& [start, end] : pieces) {
        const QStringView statement = QStringView(text).mid(start, end - start).trimmed();
        // Drops the empty pieces left by ";;" or a directive line. A piece holding just a comment
        // is not blank and stays a statement.
        if (statement.isEmpty())
            continue;
        QStringList lines;
        lines.reserve(statement.count(QLatin1Char('\n')) + 1);
        qsizetype lineStart = 0;
        const qsizetype n = statement.size();
        // Cuts at CR LF, lone CR or lone LF. Inner blank lines and indentation survive: "a", CR
        // LF, CR LF, "b" gives "a", "" and "b".
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = statement.at(i);
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            lines.append(statement.mid(lineStart, i - lineStart).toString());
            if (c == QLatin1Char('\r') && i + 1 < n && statement.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lineStart = i + 1;
        }
        // The trimmed statement can't end in a line break, so this last line is never empty.
        lines.append(statement.mid(lineStart).toString());
        statements.append(std::move(lines));
    }
}
