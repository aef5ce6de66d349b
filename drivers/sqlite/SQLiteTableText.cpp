/*
 * Reads SQLite's SQL text in two stages: a tokenizer cuts it into tokens that remember their
 * source positions, and a parser walks the tokens of a CREATE TABLE statement to fill a
 * TSQLiteTableText. Expressions, defaults and table options are cut from the source by those
 * positions, which keeps their spelling. Inside the parser an error is an exception; Parse turns
 * it into false and a message. SplitSQLiteScript uses the same tokens to cut a script, so a
 * semicolon in a string or comment never ends a statement.
 */
#include "drivers/sqlite/SQLiteTableText.h"

#include "dbms/SQLTextUtils.h"

#include <stdexcept>

namespace {

// Begin is the first character and End the one after the last. Word is unquoted text and Name a
// quoted one; keywords are compared with Word tokens only, so a column called "check" in quotes is
// not taken for a keyword.
struct sqtt_Token {
    enum TKind { Word, Name, String, Number, Punct, Blob };
    TKind Kind = Punct;
    qsizetype Begin = 0;
    qsizetype End = 0;
    QStringView Text;  // the token's source text, a view into the text read (which outlives its tokens)
};

bool sqtt_IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 127;
}

// The tokens of the text; comments and blanks are left out. Never raises: an
// unterminated quote or comment runs to the end.
QList<sqtt_Token> sqtt_Tokenize(const QString& text)
{
    QList<sqtt_Token> tokens;
    const qsizetype n = text.size();
    tokens.reserve(n / 4 + 8); // statements average well over four characters a token
    qsizetype i = 0;
    const auto push = [&](sqtt_Token::TKind kind, qsizetype begin, qsizetype end) {
        tokens.append({kind, begin, end, QStringView(text).mid(begin, end - begin)});
    };
    // Looked up once and shared by all later calls.
    static const TSQLSkipRules rules = SQLSkipRulesForDialect(QStringLiteral("sqlite"));
    while (i < n) {
        const QChar c = text.at(i);
        // Quoted texts and comments, skipped by the shared SQL text rules (a
        // doubled quote stands for one quote inside).
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        // The qMax here and below moves at least one character on, so the loop ends even if a span
        // reports no length.
        if (span.Kind == TSQLSpanKind::LineComment || span.Kind == TSQLSpanKind::BlockComment) {
            i = qMax(span.End, i + 1);
        } else if (span.Kind != TSQLSpanKind::None) {
            const qsizetype end = qMax(span.End, i + 1);
            // The token keeps its quotes; name() takes them off later, while a default keeps them.
            push(span.Kind == TSQLSpanKind::Text ? sqtt_Token::String : sqtt_Token::Name, i, end);
            i = end;
        } else if (c.isSpace()) {
            ++i;
        } else if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
            // Must come before the word test, which would split x'0A' into the word x and a
            // string. A default takes a single value token, so it would lose the second half.
            const qsizetype close = text.indexOf(QLatin1Char('\''), i + 2);
            const qsizetype end = close < 0 ? n : close + 1;
            push(sqtt_Token::Blob, i, end);
            i = end;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text.at(i + 1).isDigit())) {
            // A sign belongs to the number only straight after e or E, so 1.5e-3 is one token. The
            // first character is a digit or a point, so j - 1 never falls before the token. A
            // leading minus stays a token of its own.
            qsizetype j = i;
            while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('.')
                             || ((text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))
                                 && (text.at(j - 1) == QLatin1Char('e') || text.at(j - 1) == QLatin1Char('E')))))
                ++j;
            push(sqtt_Token::Number, i, j);
            i = j;
        } else if (sqtt_IsWordChar(c)) {
            qsizetype j = i;
            while (j < n && sqtt_IsWordChar(text.at(j)))
                ++j;
            push(sqtt_Token::Word, i, j);
            i = j;
        } else {
            // One character per token: "||" gives two. That is why isPunct need only look at the
            // first character.
            push(sqtt_Token::Punct, i, i + 1);
            ++i;
        }
    }
    return tokens;
}

// A recursive descent parser whose only moving state is m_pos. Each reading method expects to
// stand on its first token and leaves m_pos behind its last one; the is... and at... tests do not
// move it.
class sqtt_Parser {
public:
    sqtt_Parser(const QString& text) : m_text(text), m_tokens(sqtt_Tokenize(text)) {}

    // Fills the table as it goes, so after an exception it may hold half a table; the caller has
    // to discard it.
    void parse(TSQLiteTableText& table)
    {
        expectWord("CREATE");
        if (isWord("TEMP") || isWord("TEMPORARY"))
            ++m_pos;
        expectWord("TABLE");
        if (isWord("IF")) {
            ++m_pos;
            expectWord("NOT");
            expectWord("EXISTS");
        }
        QString first = name();
        // A dot shows that the name just read was the schema: main.orders gives Schema main and
        // Name orders.
        if (isPunct('.')) {
            ++m_pos;
            table.Schema = first;
            first = name();
        }
        table.Name = first;
        // CREATE TABLE ... AS SELECT ends here, since it has no column list to read.
        if (!isPunct('('))
            throw std::runtime_error("the column list is missing");
        ++m_pos;
        for (;;) {
            // Tested before column(), which would otherwise take PRIMARY or CHECK as a column's
            // name.
            if (atTableConstraint())
                table.Constraints.append(tableConstraint());
            else
                table.Columns.append(column());
            if (isPunct(',')) {
                ++m_pos;
                continue;
            }
            if (isPunct(')')) {
                ++m_pos;
                break;
            }
            throw std::runtime_error("unexpected text in the column list");
        }
        // What follows the closing parenthesis, without a final semicolon: ") WITHOUT ROWID;"
        // gives "WITHOUT ROWID". When only the semicolon is left, both positions are equal and the
        // options are empty.
        if (m_pos < m_tokens.size()) {
            qsizetype end = m_text.size();
            if (m_tokens.last().Kind == sqtt_Token::Punct && m_tokens.last().Text == QLatin1String(";"))
                end = m_tokens.last().Begin;
            table.Options = m_text.mid(m_tokens.at(m_pos).Begin, end - m_tokens.at(m_pos).Begin).simplified();
        }
        if (table.Columns.isEmpty())
            throw std::runtime_error("the table has no columns");
    }

private:
    // Some skips move two tokens at once without a check, so m_pos can lie beyond the size; the
    // test must be ">=".
    bool atEnd() const { return m_pos >= m_tokens.size(); }
    // Raises at the end of the text, whereas isWord and isPunct just answer false there and need
    // no guard before them.
    const sqtt_Token& token() const
    {
        if (atEnd())
            throw std::runtime_error("the statement ends early");
        return m_tokens.at(m_pos);
    }
    // Without a position the current token is tested. One past the last token gives false, so
    // looking ahead needs no bounds check.
    bool isWord(const char* word, qsizetype at = -1) const
    {
        const qsizetype p = at < 0 ? m_pos : at;
        return p < m_tokens.size() && m_tokens.at(p).Kind == sqtt_Token::Word
               && m_tokens.at(p).Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(char c) const
    {
        return !atEnd() && m_tokens.at(m_pos).Kind == sqtt_Token::Punct && m_tokens.at(m_pos).Text.at(0) == QLatin1Char(c);
    }
    void expectWord(const char* word)
    {
        if (!isWord(word))
            throw std::runtime_error(std::string("\"") + word + "\" expected");
        ++m_pos;
    }
    void expectPunct(char c)
    {
        if (!isPunct(c))
            throw std::runtime_error(std::string("\"") + c + "\" expected");
        ++m_pos;
    }
    // Takes a single-quoted string too, as SQLite accepts one where a name is expected. The result
    // has no quotes.
    QString name()
    {
        const sqtt_Token& t = token();
        if (t.Kind != sqtt_Token::Word && t.Kind != sqtt_Token::Name && t.Kind != sqtt_Token::String)
            throw std::runtime_error("a name expected");
        ++m_pos;
        return SQLiteUnquoteName(t.Text.toString());
    }
    // Skips a parenthesised group and answers its inner source text.
    QString group()
    {
        const qsizetype open = m_pos;
        expectPunct('(');
        int depth = 1;
        // Parentheses inside strings and quoted names are part of those tokens and do not count.
        while (!atEnd() && depth > 0) {
            if (isPunct('('))
                ++depth;
            else if (isPunct(')'))
                --depth;
            ++m_pos;
        }
        if (depth > 0)
            throw std::runtime_error("unbalanced parentheses");
        // The loop stops just behind the closing parenthesis, so m_pos - 1 is that token.
        // "(length(x) > 0)" gives "length(x) > 0".
        const qsizetype begin = m_tokens.at(open).End;
        const qsizetype end = m_tokens.at(m_pos - 1).Begin;
        return m_text.mid(begin, end - begin).trimmed();
    }
    // "(a, b DESC, c COLLATE x)": the names, sort words and collations dropped.
    QStringList nameList()
    {
        QStringList names;
        expectPunct('(');
        for (;;) {
            names.append(name());
            // A nested group is skipped as a whole; otherwise its commas would be taken for the
            // end of the entry.
            while (!atEnd() && !isPunct(',') && !isPunct(')')) {
                if (isPunct('('))
                    group();
                else
                    ++m_pos;
            }
            if (isPunct(',')) {
                ++m_pos;
                continue;
            }
            expectPunct(')');
            return names;
        }
    }
    // Does nothing when the clause is absent, so callers need no test of their own.
    void skipConflictClause()
    {
        if (isWord("ON") && isWord("CONFLICT", m_pos + 1)) {
            m_pos += 2;
            ++m_pos;  // ROLLBACK, ABORT, FAIL, IGNORE, REPLACE
        }
    }
    // A foreign key clause after REFERENCES: the parent and its columns;
    // the actions and deferral words are passed over.
    void references(QString& parent, QStringList& columns)
    {
        expectWord("REFERENCES");
        parent = name();
        // When the parent's columns are left out, the list stays as the caller passed it, which is
        // empty for both callers.
        if (isPunct('('))
            columns = nameList();
        // ON DELETE/UPDATE actions, MATCH, [NOT] DEFERRABLE [INITIALLY ...].
        for (;;) {
            // ON and DELETE or UPDATE are two tokens; SET NULL, SET DEFAULT and NO ACTION add two
            // more, CASCADE and RESTRICT one.
            if (isWord("ON")) {
                m_pos += 2;
                m_pos += isWord("SET") || isWord("NO") ? 2 : 1;
            } else if (isWord("MATCH") || isWord("INITIALLY")) {
                // NOT is taken only together with DEFERRABLE. In "REFERENCES p NOT NULL" it has to
                // stay for column() to read.
                m_pos += 2;
            } else if (isWord("NOT") && isWord("DEFERRABLE", m_pos + 1)) {
                m_pos += 2;
            } else if (isWord("DEFERRABLE")) {
                ++m_pos;
            } else {
                return;
            }
        }
    }
    // Looks past "CONSTRAINT name", two tokens, to the word that tells the kind.
    bool atTableConstraint() const
    {
        qsizetype p = m_pos;
        if (isWord("CONSTRAINT", p))
            p += 2;
        return isWord("PRIMARY", p) || isWord("UNIQUE", p) || isWord("CHECK", p) || isWord("FOREIGN", p);
    }
    // These words end a column's type. Without the test "INTEGER NOT NULL" would be read as a type
    // of three words.
    bool atColumnConstraint() const
    {
        for (const char* word : {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                                 "REFERENCES", "GENERATED", "AS"})
            if (isWord(word))
                return true;
        return false;
    }
    TSQLiteTableConstraintText tableConstraint()
    {
        TSQLiteTableConstraintText c;
        if (isWord("CONSTRAINT")) {
            ++m_pos;
            c.Name = name();
        }
        if (isWord("PRIMARY")) {
            ++m_pos;
            expectWord("KEY");
            c.Kind = TSQLiteTableConstraintText::PrimaryKey;
            c.Columns = nameList();
            skipConflictClause();
        } else if (isWord("UNIQUE")) {
            ++m_pos;
            c.Kind = TSQLiteTableConstraintText::Unique;
            c.Columns = nameList();
            skipConflictClause();
        } else if (isWord("CHECK")) {
            ++m_pos;
            c.Kind = TSQLiteTableConstraintText::Check;
            c.Expression = group();
        } else {
            // parse() calls this only after atTableConstraint(), so FOREIGN is the one kind left.
            expectWord("FOREIGN");
            expectWord("KEY");
            c.Kind = TSQLiteTableConstraintText::ForeignKey;
            c.Columns = nameList();
            references(c.ParentTable, c.ParentColumns);
        }
        return c;
    }
    TSQLiteColumnText column()
    {
        TSQLiteColumnText col;
        col.Name = name();
        // The type: names up to a constraint, then the size in parentheses.
        QStringList typeWords;
        // The type may have several words, as in UNSIGNED BIG INT, or none, as SQLite allows; then
        // TypeName is empty. A quoted type word keeps its quotes.
        while (!atEnd() && !atColumnConstraint() && (token().Kind == sqtt_Token::Word || token().Kind == sqtt_Token::Name))
            typeWords.append(m_tokens.at(m_pos++).Text.toString());
        col.TypeName = typeWords.join(QLatin1Char(' '));
        if (isPunct('(')) {
            // DECIMAL(10, 2) gives Length "10" and Scale "2". Blanks are removed inside too, so "-
            // 5" becomes "-5".
            const QStringList args = group().split(QLatin1Char(','));
            col.Length = args.value(0).simplified().remove(QLatin1Char(' '));
            if (args.size() > 1)
                col.Scale = args.value(1).simplified().remove(QLatin1Char(' '));
        }
        // Constraints may come in any order. The name starts empty on each pass, so it belongs
        // only to the constraint directly behind it.
        while (!atEnd() && !isPunct(',') && !isPunct(')')) {
            QString constraintName;
            if (isWord("CONSTRAINT")) {
                ++m_pos;
                constraintName = name();
            }
            if (isWord("PRIMARY")) {
                ++m_pos;
                expectWord("KEY");
                col.PrimaryKey = true;
                col.PrimaryKeyName = constraintName;
                // The order is that of SQLite's grammar: sort word, conflict clause, then
                // AUTOINCREMENT.
                if (isWord("ASC") || isWord("DESC"))
                    ++m_pos;
                skipConflictClause();
                if (isWord("AUTOINCREMENT")) {
                    ++m_pos;
                    col.AutoIncrement = true;
                }
            } else if (isWord("NOT")) {
                ++m_pos;
                expectWord("NULL");
                col.NotNull = true;
                skipConflictClause();
            } else if (isWord("NULL")) {
                ++m_pos;
                skipConflictClause();
            } else if (isWord("UNIQUE")) {
                ++m_pos;
                col.Unique = true;
                col.UniqueName = constraintName;
                skipConflictClause();
            } else if (isWord("CHECK")) {
                ++m_pos;
                col.Check = group();
                col.CheckName = constraintName;
            } else if (isWord("DEFAULT")) {
                ++m_pos;
                // group() would drop the outer parentheses, which belong to an expression default.
                // It is used only to find the end, and the text is cut with both: (1 + 2) stays
                // "(1 + 2)".
                if (isPunct('(')) {
                    const qsizetype begin = token().Begin;
                    group();
                    col.Default = m_text.mid(begin, m_tokens.at(m_pos - 1).End - begin);
                } else {
                    const qsizetype begin = token().Begin;
                    // The sign is a separate token, so the cut runs from the sign to the end of
                    // the value: -5 gives "-5".
                    if (isPunct('-') || isPunct('+'))
                        ++m_pos;
                    const sqtt_Token& value = token();
                    ++m_pos;
                    col.Default = m_text.mid(begin, value.End - begin);
                }
            } else if (isWord("COLLATE")) {
                ++m_pos;
                col.Collation = name();
            } else if (isWord("REFERENCES")) {
                col.ReferencesName = constraintName;
                references(col.ReferencesTable, col.ReferencesColumns);
            } else if (isWord("GENERATED") || isWord("AS")) {
                // GENERATED ALWAYS is optional in front of AS. The expression and its storage word
                // are passed over and leave nothing in col.
                if (isWord("GENERATED")) {
                    ++m_pos;
                    expectWord("ALWAYS");
                }
                expectWord("AS");
                group();
                if (isWord("STORED") || isWord("VIRTUAL"))
                    ++m_pos;
            } else {
                throw std::runtime_error("unexpected text in the column \"" + col.Name.toStdString() + "\"");
            }
        }
        return col;
    }

    // A reference, and the tokens are views into the same text: the string given to the
    // constructor must outlive the parser.
    const QString& m_text;
    QList<sqtt_Token> m_tokens;
    qsizetype m_pos = 0;
};

} // namespace

// "a""b" in double quotes gives a"b; backquotes and single quotes work alike. Brackets are just
// cut off, as SQLite has no escape inside them. The length test keeps a lone quote from being
// taken as both opening and closing. Text without a matching pair comes back unchanged.
QString SQLiteUnquoteName(const QString& text)
{
    if (text.size() >= 2) {
        const QChar open = text.front();
        const QChar close = text.back();
        if ((open == QLatin1Char('"') || open == QLatin1Char('`') || open == QLatin1Char('\'')) && close == open) {
            QString inner = text.mid(1, text.size() - 2);
            inner.replace(QString(2, open), QString(open));
            return inner;
        }
        if (open == QLatin1Char('[') && close == QLatin1Char(']'))
            return text.mid(1, text.size() - 2);
    }
    return text;
}

bool TSQLiteTableText::Parse(const QString& text, QString* error)
{
    *this = TSQLiteTableText();
    try {
        sqtt_Parser parser(text);
        parser.parse(*this);
        return true;
    } catch (const std::exception& e) {
        // The error pointer may be null, and it is left untouched on success. The reset below
        // removes the columns read before the failure.
        if (error)
            *error = QString::fromStdString(e.what());
        *this = TSQLiteTableText();
        return false;
    }
}

// Compares names without regard to case but in order: a key on (a, b) matches (A, B), not (b, a).
// Table constraints are searched before column clauses and the first match wins, even if it has no
// name. An empty result can therefore mean an unnamed key or no match.
QString TSQLiteTableText::ForeignKeyName(const QString& parentTable, const QStringList& childColumns) const
{
    const auto sameNames = [](const QStringList& a, const QStringList& b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    for (const TSQLiteTableConstraintText& c : Constraints)
        if (c.Kind == TSQLiteTableConstraintText::ForeignKey
            && c.ParentTable.compare(parentTable, Qt::CaseInsensitive) == 0 && sameNames(c.Columns, childColumns))
            return c.Name;
    // A REFERENCES clause on a column has that column as its only child, so it can match only a
    // list of one name.
    for (const TSQLiteColumnText& col : Columns)
        if (!col.ReferencesTable.isEmpty() && col.ReferencesTable.compare(parentTable, Qt::CaseInsensitive) == 0
            && sameNames({col.Name}, childColumns))
            return col.ReferencesName;
    return QString();
}

// Works in one pass over the tokens. The pieces are cut from the source text, so comments inside a
// statement stay, while those before its first token are left out.
QStringList SplitSQLiteScript(const QString& text)
{
    const QList<sqtt_Token> tokens = sqtt_Tokenize(text);
    QStringList statements;
    qsizetype start = -1;   // first token of the statement
    bool trigger = false;   // the statement creates a trigger
    int depth = 0;          // BEGIN/CASE ... END nesting of its body
    const auto word = [&tokens](qsizetype i, const char* w) {
        return i < tokens.size() && tokens.at(i).Kind == sqtt_Token::Word
               && tokens.at(i).Text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    // With no statement begun nothing is added, so ";;" gives no empty entry. All three states are
    // reset for the next statement.
    const auto finish = [&](qsizetype end) {
        if (start >= 0)
            statements.append(text.mid(tokens.at(start).Begin, end - tokens.at(start).Begin).trimmed());
        start = -1;
        trigger = false;
        depth = 0;
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const sqtt_Token& t = tokens.at(i);
        if (t.Kind == sqtt_Token::Punct && t.Text == QLatin1String(";")) {
            // Inside a trigger body depth is above 0, and a semicolon there only separates the
            // body's statements.
            if (!trigger || depth == 0)
                finish(t.Begin);
            continue;
        }
        if (start < 0) {
            start = i;
            // Decided on the first token only. Outside a trigger BEGIN is not counted, so "BEGIN;"
            // of a transaction is a statement of its own.
            trigger = word(i, "CREATE")
                      && (word(i + 1, "TRIGGER") || ((word(i + 1, "TEMP") || word(i + 1, "TEMPORARY")) && word(i + 2, "TRIGGER")));
        }
        if (trigger) {
            // CASE counts only inside the body because its END closes a level too; a CASE in the
            // WHEN clause before BEGIN leaves depth at 0. Example: BEGIN 1, CASE 2, END 1, a
            // semicolon is kept, END 0, and the next semicolon ends the trigger.
            if (word(i, "BEGIN") || (depth > 0 && word(i, "CASE")))
                ++depth;
            else if (depth > 0 && word(i, "END"))
                --depth;
        }
    }
    // The last statement may lack its semicolon and then runs to the end of the text.
    finish(text.size());
    return statements;
}
