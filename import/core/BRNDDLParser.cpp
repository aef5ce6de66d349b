/*
 * Turns one SQL statement into rows of an import model. ParseStatement resets the state of the
 * last statement, Prepare swaps quoted texts for numbered placeholders and removes comments,
 * ClassifyStatement picks a kind, and DispatchStatement passes the tokens to handlers that add
 * rows through AddRow. Tokens hold placeholders, so a handler passes names and texts through
 * Restored, Stripped or Dequoted, and Literals must stay filled until the handlers are done. Rules
 * and Defaults outlast a statement, because a later bind call looks them up. A fault ends the
 * statement but leaves the rows already added.
 */
#include "import/core/BRNDDLParser.h"

#include "dbms/BRNImportModel.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/StringUtils.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QSet>

namespace {

// A token that a handler expects but the statement does not have.
struct ddlp_Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts the -1 of a failed search and throws for it, so callers can pass a search result
// straight in. ParseColumn turns the fault into "no column"; elsewhere it travels up to
// ParseStatement, which reports the statement as skipped.
const QString& ddlp_At(const QStringList& tokens, int index)
{
    if (index < 0 || index >= tokens.size())
        throw ddlp_Fault("a token the statement lacks was expected");
    return tokens.at(index);
}

// The forgiving counterpart of ddlp_At: an index outside the list, -1 included, is simply no
// match. That lets callers chain NextTokenIndex and PreviousTokenIndex without testing each step.
bool ddlp_Is(const QStringList& tokens, int index, const char* word)
{
    return index >= 0 && index < tokens.size() && SameTextAZ(tokens.at(index), QLatin1String(word));
}

// The whole trimmed text must be an int. "12x", an empty text and a number too large for int, such
// as 9999999999, all give def.
int ddlp_ToIntDef(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The number at index, with a sign written as a token of its own before it
// ("-" "5" gives -5); "" when no number is there.
QString ddlp_SignedNumber(const QStringList& tokens, int index)
{
    if (index < 0 || index >= tokens.size())
        return QString();
    QString sign;
    // A "+" is accepted but dropped, so "+" "5" gives 5. A sign with no token behind it gives an
    // empty text.
    if (tokens.at(index) == QLatin1String("-") || tokens.at(index) == QLatin1String("+")) {
        sign = tokens.at(index) == QLatin1String("-") ? QStringLiteral("-") : QString();
        index = NextTokenIndex(tokens, index);
        if (index < 0)
            return QString();
    }
    const QString number = tokens.at(index).trimmed();
    bool ok = false;
    // The conversions only test the text, and the digits are returned as written. A bound such as
    // 99999999999999999999 does not fit 64 bits, passes as a double and still keeps its 20 digits.
    number.toLongLong(&ok);
    if (!ok)
        number.toDouble(&ok);
    return ok ? sign + number : QString();
}

// The index of the ")" that closes the "(" at open; -1 when none does.
int ddlp_MatchingParen(const QStringList& tokens, int open)
{
    // The scan starts on the "(" itself, which raises depth to 1. In "( a ( b ) )" the depth runs
    // 1, 2, 1, 0, and the index where it returns to 0 is the result.
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        if (tokens.at(i) == QLatin1String("("))
            ++depth;
        else if (tokens.at(i) == QLatin1String(")") && --depth == 0)
            return int(i);
    }
    return -1;
}

// The first index of ")" at or after start; -1 when none.
int ddlp_FirstClose(const QStringList& tokens, int start)
{
    // Inner parentheses are not counted, unlike in ddlp_MatchingParen, so this fits lists whose
    // items have none. A ")" inside a quoted item does no harm, because quoted texts are
    // placeholders by now.
    return IndexOfToken(tokens, QStringLiteral(")"), start);
}

// The non-blank tokens from start up to (not including) end, without ",".
QStringList ddlp_ListItems(const QStringList& tokens, int start, int end)
{
    // An end of -1, as ddlp_FirstClose gives for an unclosed list, yields an empty list. The items
    // are raw tokens that the caller still has to restore.
    QStringList items;
    for (int i = qMax(start, 0); i < end && i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (!IsBlankToken(t) && t != QLatin1String(","))
            items.append(t);
    }
    return items;
}

// Drops one pair of outer parentheses when they enclose the whole text.
bool ddlp_DropOuterParens(QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('(')) || !text.endsWith(QLatin1Char(')')))
        return false;
    // Starting with "(" and ending with ")" is not enough: in "(a) + (b)" the first parenthesis
    // closes before the end, and dropping both would leave "a) + (b". So the partner of the first
    // must be the last non-blank token.
    QStringList tokens;
    TokenizeSQL(text, tokens);
    if (ddlp_MatchingParen(tokens, 0) != PreviousTokenIndex(tokens, int(tokens.size())))
        return false;
    text = text.mid(1, text.size() - 2).trimmed();
    return true;
}

// True when the text (quoted texts protected as placeholders) has no blank
// outside parentheses: a literal, a name or a call.
bool ddlp_IsOneTerm(const QString& text)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && c.isSpace())
            return false;
    }
    return true;
}

// ReadDataType joins upper-case words with one blank and compares the result with these entries,
// so an entry must have that form. It joins at most four words; a longer entry would not be found.
const char* const ddlp_MultiWordTypes[] = {
    "CHARACTER VARYING", "CHAR VARYING", "NATIONAL CHARACTER VARYING", "NATIONAL CHAR VARYING",
    "NATIONAL CHARACTER", "NATIONAL CHAR", "NCHAR VARYING", "BIT VARYING", "BINARY VARYING",
    "DOUBLE PRECISION", "LONG RAW", "LONG VARCHAR", "LONG VARBINARY", "CHARACTER LARGE OBJECT",
    "BINARY LARGE OBJECT", "TIMESTAMP WITH TIME ZONE", "TIMESTAMP WITHOUT TIME ZONE", "TIME WITH TIME ZONE",
    "TIME WITHOUT TIME ZONE", "INTERVAL YEAR TO MONTH", "INTERVAL DAY TO SECOND",
};

// Type names a column may have whatever the target's list says.
bool ddlp_IsCommonType(const QString& upper)
{
    // Used to tell a column that is named KEY, INDEX, FULLTEXT or SPATIAL from an index
    // definition. The lookup is exact, so entries and argument must be in upper case.
    static const QSet<QString> names = {
        QStringLiteral("CHAR"),     QStringLiteral("VARCHAR"),   QStringLiteral("NCHAR"),  QStringLiteral("NVARCHAR"),
        QStringLiteral("TEXT"),     QStringLiteral("INT"),       QStringLiteral("INTEGER"), QStringLiteral("SMALLINT"),
        QStringLiteral("BIGINT"),   QStringLiteral("TINYINT"),   QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC"),
        QStringLiteral("NUMBER"),   QStringLiteral("FLOAT"),     QStringLiteral("REAL"),    QStringLiteral("DOUBLE"),
        QStringLiteral("DATE"),     QStringLiteral("TIME"),      QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME"),
        QStringLiteral("BOOLEAN"),  QStringLiteral("BOOL"),      QStringLiteral("BLOB"),    QStringLiteral("CLOB"),
        QStringLiteral("BINARY"),   QStringLiteral("VARBINARY"), QStringLiteral("BIT"),     QStringLiteral("VARCHAR2"),
        QStringLiteral("CHARACTER"), QStringLiteral("JSON"),     QStringLiteral("UUID"),    QStringLiteral("MEDIUMTEXT"),
        QStringLiteral("LONGTEXT"), QStringLiteral("TINYTEXT"),
    };
    return names.contains(upper);
}

} // namespace

// ---------------------------------------------------------------------------
// Quotes and classification

QString StripQuotes(const QString& text, bool dequote)
{
    // With dequote one enclosing pair goes and a doubled quote inside becomes a single one: "a""b"
    // gives a"b. Without dequote the quote characters inside go as well, giving ab.
    QString s = text;
    auto enclosed = [&s](QChar open, QChar close) {
        return s.size() >= 2 && s.front() == open && s.back() == close;
    };
    // The kinds of quotes are tried one after the other on the text left so far, so nested pairs
    // come off from the outside in: "'a'" loses the double and then the single quotes.
    for (const QChar q : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (!enclosed(q, q))
            continue;
        if (dequote)
            s = s.mid(1, s.size() - 2).replace(QString(2, q), QString(q));
        else
            s.remove(q);
    }
    if (enclosed(QLatin1Char('`'), QLatin1Char('`'))) {
        s = s.mid(1, s.size() - 2);
        if (dequote)
            s.replace(QStringLiteral("``"), QStringLiteral("`"));
        else
            s.remove(QLatin1Char('`'));
    }
    if (enclosed(QLatin1Char('['), QLatin1Char(']'))) {
        s = s.mid(1, s.size() - 2);
        // Between brackets only the closing one is written doubled, so [a]]b] gives a]b and a "["
        // inside is left as it is.
        if (dequote) {
            s.replace(QStringLiteral("]]"), QStringLiteral("]"));
        } else {
            s.remove(QLatin1Char('['));
            s.remove(QLatin1Char(']'));
        }
    }
    return s;
}

// Returns 1 for a table, 7 for a trigger, 8 for a sequence, 9 for an index, 14 for a procedure or
// function, 15 for a view and 0 for anything else. DispatchStatement and Prepare test the same
// numbers, so a change here must be made there too.
int ClassifyStatement(const QStringList& tokens)
{
    int index = IndexOfToken(tokens, QStringLiteral("RECREATE"));
    if (index < 0)
        index = IndexOfToken(tokens, QStringLiteral("CREATE"));
    if (index < 0)
        return 0;
    // For CREATE OR REPLACE the search moves on to REPLACE, so that the word behind index is the
    // kind of object in both spellings.
    const int orIndex = NextTokenIndex(tokens, index);
    if (ddlp_Is(tokens, orIndex, "OR") && ddlp_Is(tokens, NextTokenIndex(tokens, orIndex), "REPLACE"))
        index = NextTokenIndex(tokens, orIndex);
    static const struct { const char* word; int kind; } candidates[] = {
        {"INDEX", 9}, {"TRIGGER", 7}, {"PROCEDURE", 14}, {"FUNCTION", 14},
        {"SEQUENCE", 8}, {"TABLE", 1}, {"VIEW", 15},
    };
    int kind = 0;
    int first = -1;
    // The candidate nearest behind CREATE decides, whatever its place in the list. In CREATE
    // GLOBAL TEMPORARY TABLE the words between are passed over, and in CREATE UNIQUE INDEX ix ON t
    // the word INDEX is found.
    for (const auto& c : candidates) {
        const int k = IndexOfToken(tokens, QLatin1String(c.word), index);
        if (k >= 0 && (first < 0 || k < first)) {
            first = k;
            kind = c.kind;
        }
    }
    const int next = NextTokenIndex(tokens, index);
    if (ddlp_Is(tokens, next, "INDEX"))
        return 9;
    if (ddlp_Is(tokens, next, "TRIGGER"))
        return 7;
    if (ddlp_Is(tokens, next, "PROCEDURE") || ddlp_Is(tokens, next, "FUNCTION"))
        return 14;
    if (ddlp_Is(tokens, next, "VIEW"))
        return 15;
    return kind;
}

// ---------------------------------------------------------------------------
// The parser

TBRNDDLParser::TBRNDDLParser() = default;

TBRNDDLParseResult TBRNDDLParser::ParseStatement(TBRNImportModel* model, const QString& statement,
                                                const QString& dialect, const QString& terminator,
                                                const TBRNSettingsList* options)
{
    // Works for one statement at a time: options, row count and literals start afresh, while Rules
    // and Defaults are kept from earlier statements. Without options the list stays empty, and
    // SwitchOff then leaves the optional handlers on.
    TBRNDDLParseResult result;
    Options.Clear();
    if (options)
        Options.Assign(options);
    m_model = model;
    m_dialect = dialect;
    m_rows = 0;
    Literals.clear();
    // No exception leaves this block; a failure becomes Skipped with its reason. Rows that
    // handlers added before the failure stay in the model and are counted in Rows, so a skipped
    // statement may still have added something.
    try {
        if (!model)
            throw ddlp_Fault("no import model");
        QStringList lines = TextToLines(statement);
        TrimBlankLines(lines);
        // The terminator is stripped only after blank lines and outer control characters are gone,
        // so that it stands at the very end of the text.
        const QString text = StripTrailingTerminator(TrimControl(lines.join(QStringLiteral("\r\n"))), terminator);
        bool codeObject = false;
        QString commentFree;
        Prepare(text, codeObject, commentFree);
    } catch (const std::exception& e) {
        result.Skipped = true;
        result.Reason = QString::fromUtf8(e.what());
    } catch (...) {
        result.Skipped = true;
        result.Reason = QStringLiteral("unknown failure");
    }
    // The results are copied out before the members are emptied. The model pointer is dropped too:
    // the parser holds it only for the length of this call.
    result.Rows = m_rows;
    result.Notes = m_notes;
    m_notes.clear();
    Literals.clear();
    m_model = nullptr;
    return result;
}

// One pass over the text: quoted texts become placeholders, and two texts
// are built, one without comments and one (for code objects) with the
// comments after the first word. A "%s" of the text itself is protected
// too, so that only the parser's own placeholders are restored.
void TBRNDDLParser::Prepare(const QString& text, bool& codeObject, QString& commentFree)
{
    // The dialect supplies the base rules, and the six kinds below are switched on for each
    // dialect, so a script with brackets, backquotes or these comment forms is cut up in the same
    // way whatever its dialect.
    TSQLSkipRules rules = SQLSkipRulesForDialect(m_dialect);
    rules.Brackets = true;
    rules.Backquotes = true;
    rules.HashComments = true;
    rules.RemComments = true;
    rules.SlashComments = true;
    rules.BraceComments = true;

    QString withComments;
    commentFree.reserve(text.size());
    bool started = false;
    const qsizetype n = text.size();
    // The number in a placeholder is the position of its text in Literals: the first becomes %s0%,
    // the second %s1%. Literals may therefore only grow while placeholders are in use; reordering
    // it would restore the wrong texts.
    auto placeholder = [this](const QString& literal) -> QString {
        Literals.append(literal);
        return QStringLiteral("%s") + QString::number(Literals.size() - 1) + QLatin1Char('%');
    };
    qsizetype plain = 0;  // start of the stretch of plain text not yet copied
    auto flushPlain = [&](qsizetype end) {
        if (end > plain) {
            const QStringView part = QStringView(text).mid(plain, end - plain);
            commentFree += part;
            withComments += part;
        }
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        // An unquoted %s in the script would look like the start of a placeholder. It is stored as
        // a literal itself: "a %s b" becomes "a %s0% b", with "%s" as text 0.
        if (c == u'%' && i + 1 < n && (text.at(i + 1) == u's' || text.at(i + 1) == u'S')) {
            flushPlain(i);
            const QString p = placeholder(text.mid(i, 2));
            commentFree += p;
            withComments += p;
            started = true;
            i += 2;
            plain = i;
            continue;
        }
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind == TSQLSpanKind::None) {
            // Blanks do not count as a start, so comments ahead of the first word, even with blank
            // lines between them, stay out of withComments.
            if (!started && !c.isSpace())
                started = true;
            ++i;
            continue;
        }
        if (span.Kind == TSQLSpanKind::BlockComment && !span.Closed && c == u'{') {
            // A "{" without its "}" is left in the text.
            started = true;
            // The rest still belongs to the current plain stretch, and the flushPlain(n) behind
            // the loop copies it. Nothing behind the open brace is searched for quotes or comments
            // any more.
            i = n;
            break;
        }
        flushPlain(i);
        // The end lies at least one character further on, so the loop advances even for an empty
        // span.
        const qsizetype end = span.End > i ? span.End : i + 1;
        if (span.Kind == TSQLSpanKind::LineComment || span.Kind == TSQLSpanKind::BlockComment) {
            // A comment separates words: a block comment leaves a blank, a
            // line comment its line break (which follows it).
            if (span.Kind == TSQLSpanKind::BlockComment)
                commentFree += QLatin1Char(' ');
            if (started)
                withComments += QStringView(text).mid(i, end - i);
        } else {
            // Quoted texts go into both results under the same number, so one Literals list serves
            // whichever of the two is tokenised.
            const QString p = placeholder(text.mid(i, end - i));
            commentFree += p;
            withComments += p;
            started = true;
        }
        i = end;
        plain = i;
    }
    flushPlain(n);

    commentFree = TrimControl(commentFree);
    // Only statements that may hold DDL are tokenised when they are long, so
    // that data statements are not searched by every handler.
    QStringList probe;
    // Short statements are tokenised whatever they say, which is how COMMENT ON or an EXEC call,
    // with neither word in it, reaches its handler. A long INSERT without either word ends here
    // with no rows and no failure.
    const bool tokenise = commentFree.size() <= 2000
                          || commentFree.contains(QLatin1String("CREATE"), Qt::CaseInsensitive)
                          || commentFree.contains(QLatin1String("ALTER"), Qt::CaseInsensitive);
    if (!tokenise)
        return;
    TokenizeSQL(commentFree, probe);
    const int kind = ClassifyStatement(probe);
    codeObject = kind == 7 || kind == 14 || kind == 15;
    if (!codeObject) {
        DispatchStatement(probe, kind);
        return;
    }
    // Code objects are tokenised a second time, from the text with its comments, so that the
    // comments inside a body reach the stored code through CodeFrom. The kind found in the
    // comment-free text is kept.
    QStringList tokens;
    TokenizeSQL(TrimControl(withComments), tokens);
    DispatchStatement(tokens, kind);
}

// The kind is that of the statement without its comments, so that a word in
// a comment of a view or procedure does not change it.
void TBRNDDLParser::DispatchStatement(QStringList& tokens, int kind)
{
    // The numbers are those ClassifyStatement returns. Sequences (8), indexes (9) and unknown
    // statements (0) have no case here and go through the chain of handlers below.
    switch (kind) {
    case 1:
        ParseCreateTable(tokens);
        return;
    // Code objects run only their own handler: their bodies are no DDL of
    // this script.
    case 7:
        ParseTrigger(tokens);
        return;
    case 14:
        ParseProcedure(tokens);
        return;
    case 15:
        ParseView(tokens);
        return;
    default:
        break;
    }
    // ALTER PROCEDURE, FUNCTION, VIEW or TRIGGER: a body, too.
    const int first = FirstTokenIndex(tokens);
    if (ddlp_Is(tokens, first, "ALTER")) {
        const int what = NextTokenIndex(tokens, first);
        if (ddlp_Is(tokens, what, "PROCEDURE") || ddlp_Is(tokens, what, "FUNCTION")) {
            // Only a statement with a body changes the code (ALTER PROCEDURE p
            // AS ...); OWNER TO, RENAME, SET ... say nothing the model keeps.
            if (IndexOfToken(tokens, QStringLiteral("AS"), what) >= 0
                || IndexOfToken(tokens, QStringLiteral("BEGIN"), what) >= 0
                || IndexOfToken(tokens, QStringLiteral("RETURNS"), what) >= 0)
                ParseProcedure(tokens);
            return;
        }
        // ALTER VIEW and ALTER TRIGGER add no row. Returning keeps the words of their bodies away
        // from the handlers below.
        if (ddlp_Is(tokens, what, "VIEW") || ddlp_Is(tokens, what, "TRIGGER"))
            return;
    }
    // The handlers are tried in turn, and one that misses its own key words returns without a row.
    // No handler ends the chain when it succeeds. A fault in one skips those behind it, except in
    // the call for CREATE DEFAULT, whose exceptions are dropped.
    ParseComment(tokens);
    ParseCreateRule(tokens, false);
    try {
        ParseCreateRule(tokens, true);
    } catch (const std::exception&) {
    }
    ParseBindRule(tokens, false);
    ParseBindRule(tokens, true);
    ParseDomain(tokens);
    ParseAddType(tokens);
    // The empty table name tells ParseIndex that the index stands on its own, so it takes the
    // table from the ON clause.
    ParseIndex(QString(), QString(), tokens, QString());
    ParseProcedure(tokens);
    ParseView(tokens);
    ParseSequence(tokens);
    ParseAlterTable(tokens);
    ParseTrigger(tokens);
}

// The handlers add rows only through here, which keeps m_rows, and with it the Rows of the result,
// in step with the model.
void TBRNDDLParser::AddRow(const QString& table, const TBRNSettingsList& values)
{
    m_model->AddRow(table, values);
    ++m_rows;
}

// Only the exact value "0" switches a kind of object off. A missing option, an empty value or "no"
// leaves it on.
bool TBRNDDLParser::SwitchOff(const char* name) const
{
    return Options.GetValue(QLatin1String(name)) == QLatin1String("0");
}

void TBRNDDLParser::Status(const char* format, const QString& name)
{
    Progress(this, QString::fromLatin1(format).arg(name));
}

void TBRNDDLParser::Note(const QString& text)
{
    m_notes.append(text);
}

QString TBRNDDLParser::RestoreLiterals(const QString& text) const
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    // The leading "::" picks the free function; without it the name would mean this member
    // function.
    return ::RestoreLiterals(text, Literals);
}

QString TBRNDDLParser::Restored(const QString& token) const
{
    return RestoreLiterals(token);
}

QString TBRNDDLParser::Stripped(const QString& token) const
{
    // A name loses one pair of quotes; the quote characters written inside
    // it stay.
    const QString s = RestoreLiterals(token);
    if (s.size() < 2)
        return s;
    // The closing quote belongs to the opening one, "]" for "[". Inside, only the doubled closing
    // quote is made single: [a]]b] gives a]b. A text without a matching pair comes back as it is.
    const QChar open = s.front();
    const QChar close = open == u'[' ? QChar(u']') : open;
    if ((open != u'"' && open != u'\'' && open != u'`' && open != u'[') || s.back() != close)
        return s;
    return s.mid(1, s.size() - 2).replace(QString(2, close), QString(close));
}

namespace {

// The text of a MySQL string literal's body: its backslash escapes decoded
// (\% and \_ keep their backslash, as MySQL keeps it).
QString ddlp_UnescapeMySQL(const QString& text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString result;
    result.reserve(text.size());
    // Each escape is read as a pair, so two backslashes before an n give one backslash and an n,
    // not a line break. A backslash at the very end has no partner and is kept.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 >= text.size()) {
            result.append(c);
            continue;
        }
        const QChar n = text.at(++i);
        switch (n.unicode()) {
        case u'n': result.append(u'\n'); break;
        case u'r': result.append(u'\r'); break;
        case u't': result.append(u'\t'); break;
        case u'b': result.append(u'\b'); break;
        case u'0': result.append(QChar(0)); break;
        case u'Z': result.append(QChar(26)); break;
        case u'%':
        case u'_': result.append(u'\\'); result.append(n); break;
        // An unknown escape loses its backslash, which covers escaped quotes and the backslash
        // itself.
        default: result.append(n); break;
        }
    }
    return result;
}

} // namespace

QString TBRNDDLParser::Dequoted(const QString& token) const
{
    const QString restored = RestoreLiterals(token);
    // Tested before the quotes are stripped, since afterwards a string literal cannot be told from
    // a name. Only texts in single or double quotes get MySQL's escapes decoded; names in
    // backquotes keep their backslashes.
    const bool literal = restored.size() >= 2 && (restored.front() == u'\'' || restored.front() == u'"') &&
                         restored.back() == restored.front();
    const QString text = StripQuotes(restored, true);
    if (literal && m_dialect.compare(QLatin1String("mysql"), Qt::CaseInsensitive) == 0)
        return ddlp_UnescapeMySQL(text);
    return text;
}

// The "."-parts of a name token, each restored and unquoted; the dots inside
// quoted parts are placeholders already, so they do not cut.
QStringList TBRNDDLParser::NameParts(const QString& token) const
{
    // With the quoted part protected, "a.b".c arrives as %s0%.c, splits into two parts and gives
    // a.b and c. Restoring before the split would give three.
    QStringList parts = token.split(QLatin1Char('.'));
    for (QString& p : parts)
        p = Stripped(p.trimmed());
    return parts;
}

QString TBRNDDLParser::UniqueName()
{
    return m_model->NewUniqueName();
}

namespace {

// The token before the index (blanks skipped) is that word.
bool ddlp_PreviousIs(const QStringList& tokens, int index, const char* word)
{
    // Blank and empty tokens are passed over and the first real token decides; at the start of the
    // list the answer is false.
    for (int k = index - 1; k >= 0; --k) {
        if (IsBlankToken(tokens.at(k)) || tokens.at(k).isEmpty())
            continue;
        return SameTextAZ(tokens.at(k), QLatin1String(word));
    }
    return false;
}

// Counts from the end, because the object's own name comes last: of db.dbo.t, 0 gives t, 1 gives
// dbo and 2 gives db. For a plain t both 1 and 2 give an empty text, so missing qualifiers need no
// test by the caller.
QString ddlp_Part(const QStringList& parts, int fromEnd)
{
    const qsizetype k = parts.size() - 1 - fromEnd;
    return k >= 0 ? parts.at(k) : QString();
}

} // namespace

// Returns the value of "name op value" and takes the option out of tokens, so that text joined
// from the tokens afterwards no longer holds it. Nothing found gives an empty text and leaves the
// list alone.
QString TBRNDDLParser::ReadOption(const QString& name, const QString& op, QStringList& tokens,
                                  const QString& separator)
{
    const int at = IndexOfTokenPair(tokens, name, op);
    if (at < 0)
        return QString();
    const int first = IndexOfToken(tokens, name);
    const int opIndex = IndexOfToken(tokens, op, first + 1);
    const int valueIndex = opIndex >= 0 ? NextTokenIndex(tokens, opIndex) : -1;
    if (valueIndex < 0)
        return QString();
    const QString value = Dequoted(tokens.at(valueIndex));
    // A separator ahead of the option goes with it: "a = 1, COMMENT = 'x', b = 2" leaves "a = 1, b
    // = 2" and not two commas in a row.
    int from = at;
    const int before = PreviousTokenIndex(tokens, at);
    if (before >= 0 && SameTextAZ(tokens.at(before), separator))
        from = before;
    // The erased range must run forwards; with an end ahead of its start, erase would be
    // undefined.
    if (valueIndex >= from)
        tokens.erase(tokens.begin() + from, tokens.begin() + valueIndex + 1);
    return value;
}

// ---------------------------------------------------------------------------
// Tables, columns and constraints

void TBRNDDLParser::ParseCreateTable(QStringList& tokens)
{
    // Adds the rows of the columns and constraints first and the tables row last, once the options
    // behind the column list are read. A fault on the way can therefore leave column rows without
    // their table row.
    int nameIndex = IndexAfterToken(tokens, QStringLiteral("TABLE"));
    // For IF NOT EXISTS the name is the token behind EXISTS.
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    // No table without a name followed by "(" (CREATE TABLE t AS SELECT,
    // GRANT CREATE TABLE TO u).
    if (nameIndex < 0 || ddlp_At(tokens, nameIndex) == QLatin1String("("))
        return;
    const int open = NextTokenIndex(tokens, nameIndex);
    if (!ddlp_Is(tokens, open, "("))
        return;
    // The depth is counted, because types such as DECIMAL(10,2) close parentheses of their own
    // inside the list. An unclosed list makes the whole statement count as skipped.
    const int close = ddlp_MatchingParen(tokens, open);
    if (close < 0)
        throw ddlp_Fault("CREATE TABLE with an unclosed column list");

    const QString nameToken = tokens.at(nameIndex);
    Status("Parsing table definition \"%1\".", Restored(nameToken));
    const QStringList parts = NameParts(nameToken);
    const Target target{ddlp_Part(parts, 2), ddlp_Part(parts, 1), ddlp_Part(parts, 0)};

    // Record columns: the fields between STRUCT< and > become elements.
    for (int i = open + 1; i < close; ++i)
        if (tokens.at(i) == QLatin1String("<") && ddlp_Is(tokens, PreviousTokenIndex(tokens, i), "STRUCT"))
            tokens[i] = QStringLiteral(",");

    // The "<" behind STRUCT is a comma by now, so "s STRUCT<a INT, b INT>" falls into the elements
    // "s STRUCT", "a INT" and "b INT>".
    QList<QStringList> elements;
    SplitTokensAtTopLevel(QStringLiteral(","), tokens.mid(open + 1, close - open - 1), elements);
    QString prefix;
    for (const QStringList& element : elements) {
        ParseTableElement(target, element, prefix);
        // A column whose type is STRUCT sets the prefix for the elements behind it, and the
        // element ending in ">" is the last to get it. The example above gives the columns s, s.a
        // and s.b. The prefix changes after ParseTableElement, so s itself is read without one.
        if (prefix.isEmpty()) {
            const int s = IndexOfToken(element, QStringLiteral("STRUCT"));
            const int first = FirstTokenIndex(element);
            if (s >= 0 && first >= 0 && PreviousTokenIndex(element, s) == first)
                prefix = Stripped(element.at(first));
        } else if (LastTokenIs(element, QStringLiteral(">"))) {
            prefix.clear();
        }
    }

    QStringList optionTokens = tokens.mid(close + 1);
    QString comment;
    const int commentIndex = IndexOfToken(optionTokens, QStringLiteral("COMMENT"));
    if (commentIndex >= 0) {
        // Both COMMENT 'x' and COMMENT = 'x' are read: a "=" in between is stepped over.
        int value = NextTokenIndex(optionTokens, commentIndex);
        if (ddlp_Is(optionTokens, value, "="))
            value = NextTokenIndex(optionTokens, value);
        if (value >= 0)
            comment = Dequoted(optionTokens.at(value));
        optionTokens = optionTokens.mid(0, commentIndex);
    }
    if (comment.isEmpty())
        comment = ReadOption(QStringLiteral("DESCRIPTION"), QStringLiteral("="), optionTokens, QStringLiteral(","));
    for (const char* word : {"COMMENT", "DESCRIPTION"}) {
        QString clause;
        // A shorter token list is the sign that a clause was found and taken out. An empty value
        // does not overwrite a comment found earlier.
        const qsizetype before = optionTokens.size();
        ExtractOptionClause(optionTokens, QLatin1String(word), QStringLiteral("="), clause, QStringLiteral(","));
        if (optionTokens.size() != before) {
            const QString value = Dequoted(TrimControl(clause));
            if (!value.isEmpty())
                comment = value;
        }
    }

    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("table_comment"), comment);
    // Joined only now, after the comment has been taken out of the tokens, so that the comment
    // does not appear among the options again.
    row.SetValue(QStringLiteral("table_options"), Restored(JoinTokens(optionTokens)));
    AddRow(QStringLiteral("tables"), row);
}

void TBRNDDLParser::ParseTableElement(const Target& target, const QStringList& element, const QString& prefix)
{
    if (ParseColumn(target, element, prefix))
        return;
    // Reached when the element is no column. The handlers test for their own key words, and the
    // empty column name tells them to read the columns from the parentheses instead of taking the
    // element's own.
    ParsePrimaryKey(target, QString(), element);
    ParseUnique(target, QString(), element);
    ParseCheck(target, QString(), QString(), element);
    ParseForeignKey(target, QString(), element);
    ParseIndex(target.Database, target.Schema, element, target.Table);
}

// Returns false when the element starts like a constraint or an index, or when a token it needs is
// missing; ParseTableElement then tries the constraint handlers. Rows already added for the
// column's default or inline constraints are not taken back.
bool TBRNDDLParser::ParseColumn(const Target& target, const QStringList& element, const QString& prefix)
{
    const int first = FirstTokenIndex(element);
    if (first < 0)
        return false;
    for (const char* word : {"CONSTRAINT", "CHECK", "UNIQUE", "PRIMARY", "FOREIGN"})
        if (SameTextAZ(element.at(first), QLatin1String(word)))
            return false;
    // KEY, INDEX, FULLTEXT and SPATIAL start an index only when an index
    // follows them (KEY (a), KEY k (a), FULLTEXT INDEX ...); "key integer"
    // and "fulltext varchar(10)" are columns of that name.
    for (const char* word : {"KEY", "FULLTEXT", "INDEX", "SPATIAL"}) {
        if (!SameTextAZ(element.at(first), QLatin1String(word)))
            continue;
        const int next = NextTokenIndex(element, first);
        if (next < 0)
            break;
        const QString nextWord = UpperAZ(element.at(next));
        if (nextWord == QLatin1String("(") || nextWord == QLatin1String("KEY") || nextWord == QLatin1String("INDEX")
            || nextWord == QLatin1String("USING"))
            return false;
        // A parenthesis alone does not decide: "KEY k (a)" and "key varchar(10)" both have one
        // after the second word. VARCHAR is a type, so the second is a column, while k is none, so
        // the first is an index.
        const bool typeWord = KnownTypes.contains(nextWord) || ddlp_IsCommonType(nextWord);
        if (!typeWord && ddlp_Is(element, NextTokenIndex(element, next), "("))
            return false;
        break;
    }
    try {
        QString column = Stripped(element.at(first));
        // The joined name also goes to the default and constraint handlers below, so their rows
        // name the same column as the columns row.
        if (!prefix.isEmpty())
            column = prefix + QLatin1Char('.') + column;
        TBRNSettingsList row;
        row.SetValue(QStringLiteral("database_name"), target.Database);
        row.SetValue(QStringLiteral("schema_name"), target.Schema);
        row.SetValue(QStringLiteral("table_name"), target.Table);
        row.SetValue(QStringLiteral("column_name"), column);
        const int typeIndex = NextTokenIndex(element, first);
        if (typeIndex >= 0)
            ReadDataType(typeIndex, row, element);

        // NOT NULL across any blanks, with an optional CONSTRAINT name before.
        bool notNull = false;
        QString notNullName;
        // Only outside parentheses: CHECK (n IS NOT NULL OR ...) says nothing
        // about the column's own nullability.
        int notIndex = -1;
        for (int k = IndexOfTokenPair(element, QStringLiteral("NOT"), QStringLiteral("NULL"), first + 1); k >= 0;
             k = IndexOfTokenPair(element, QStringLiteral("NOT"), QStringLiteral("NULL"), k + 1)) {
            // The depth is counted anew for each NOT NULL from the start of the element. In "n INT
            // CHECK (n IS NOT NULL) NOT NULL" the first pair stands at depth 1 and is passed over;
            // the second, at depth 0, is taken.
            int depth = 0;
            for (int j = first; j < k; ++j) {
                if (element.at(j) == QLatin1String("("))
                    ++depth;
                else if (element.at(j) == QLatin1String(")"))
                    --depth;
            }
            if (depth == 0 && !ddlp_Is(element, PreviousTokenIndex(element, k), "IS")) {
                notIndex = k;
                break;
            }
        }
        if (notIndex >= 0) {
            notNull = true;
            const int nameIndex = PreviousTokenIndex(element, notIndex);
            // In "CONSTRAINT nn NOT NULL" the word two tokens ahead of NOT is CONSTRAINT, so nn is
            // the name. Without that word the token before NOT is part of the type or of another
            // clause and gives no name.
            if (ddlp_Is(element, PreviousTokenIndex(element, nameIndex), "CONSTRAINT"))
                notNullName = Stripped(element.at(nameIndex));
        }
        row.SetValue(QStringLiteral("is_nullable"), notNull ? QStringLiteral("0") : QStringLiteral("1"));
        row.SetValue(QStringLiteral("not_null_constraint_name"), notNullName);
        const int collate = IndexAfterToken(element, QStringLiteral("COLLATE"));
        row.SetValue(QStringLiteral("collation_name"), collate >= 0 ? Restored(element.at(collate)) : QString());
        QString comment;
        const int commentIndex = IndexAfterToken(element, QStringLiteral("COMMENT"));
        if (commentIndex >= 0) {
            comment = Dequoted(element.at(commentIndex));
        } else {
            const int value = IndexAfterTokenPair(element, QStringLiteral("DESCRIPTION"), QStringLiteral("="));
            if (value >= 0)
                comment = Dequoted(element.at(value));
        }
        row.SetValue(QStringLiteral("column_comment"), comment);
        const int defaultIndex = IndexOfToken(element, QStringLiteral("DEFAULT"));
        if (defaultIndex >= 0)
            ParseDefault(defaultIndex, target, column, QString(), element);
        if (IndexOfToken(element, QStringLiteral("ON")) >= 0 && IndexOfToken(element, QStringLiteral("UPDATE")) >= 0
            && IndexOfToken(element, QStringLiteral("CURRENT_TIMESTAMP")) >= 0)
            row.SetValue(QStringLiteral("column_options"), QStringLiteral("ON UPDATE CURRENT_TIMESTAMP"));
        // Constraints written behind the column get its name and add rows of their own, ahead of
        // the columns row.
        ParsePrimaryKey(target, column, element);
        ParseUnique(target, column, element);
        ParseCheck(target, QString(), column, element);
        ParseForeignKey(target, column, element);
        AddRow(QStringLiteral("columns"), row);
        return true;
    } catch (const ddlp_Fault&) {
        return false;
    }
}

// Reads the type that starts at index and writes the data_type fields into values; the
// auto-number, ZEROFILL and UNSIGNED words are looked for in the tokens behind it. ParseColumn,
// ParseDomain and ParseAddType share it, so the fields mean the same for columns and domains.
bool TBRNDDLParser::ReadDataType(int index, TBRNSettingsList& values, const QStringList& tokens)
{
    if (index < 0 || index >= tokens.size())
        return false;
    // Up to four words that form a known type name; the length may follow
    // the first word (TIMESTAMP(3) WITH TIME ZONE) or the last.
    QString typeWord = UpperAZ(Dequoted(tokens.at(index)));
    int lastWord = index;
    int open = -1;
    {
        int k = NextTokenIndex(tokens, index);
        int firstOpen = -1;
        // In TIMESTAMP(3) WITH TIME ZONE the parenthesis splits the type's words. Its place is
        // remembered and the search for further words goes on behind it.
        if (ddlp_Is(tokens, k, "(")) {
            firstOpen = k;
            const int close = ddlp_MatchingParen(tokens, k);
            k = close >= 0 ? NextTokenIndex(tokens, close) : -1;
        }
        QString joined = typeWord;
        int bestEnd = -1;
        QString best;
        // The longest known name wins, and an unknown step in between does not end the search:
        // TIMESTAMP WITH and TIMESTAMP WITH TIME are in no list here, but the third added word
        // completes TIMESTAMP WITH TIME ZONE. In "INT NOT NULL" nothing matches and INT stays.
        for (int words = 1; words < 4 && k >= 0; ++words) {
            const QString& t = tokens.at(k);
            if (t.isEmpty() || !t.front().isLetter())
                break;
            joined += QLatin1Char(' ') + UpperAZ(t);
            bool known = KnownTypes.contains(joined);
            for (const char* m : ddlp_MultiWordTypes)
                known = known || joined == QLatin1String(m);
            if (known) {
                best = joined;
                bestEnd = k;
            }
            k = NextTokenIndex(tokens, k);
        }
        if (bestEnd >= 0) {
            typeWord = best;
            lastWord = bestEnd;
            open = firstOpen;
        }
        // For a length behind the last word: CHARACTER VARYING(20) has none after CHARACTER, so
        // open is still -1 and the one after VARYING is taken. Plain VARCHAR(20) gets its length
        // here too.
        if (open < 0 && ddlp_Is(tokens, NextTokenIndex(tokens, lastWord), "("))
            open = NextTokenIndex(tokens, lastWord);
    }
    // An array type is stored under its element type: INTEGER[] becomes INTEGER.
    const qsizetype bracket = typeWord.indexOf(QLatin1Char('['));
    if (bracket >= 0 && typeWord.indexOf(QLatin1Char(']'), bracket) >= 0)
        typeWord.truncate(bracket);

    QString length = QStringLiteral("0");
    int precision = 0;
    QString items;
    QString expression;
    if (open >= 0) {
        // The values keep their quotes and are joined by plain commas, so ENUM('a', 'b') is stored
        // as 'a','b'. The first ")" is the right end, because one inside a value is hidden in its
        // placeholder.
        if (typeWord == QLatin1String("ENUM") || typeWord == QLatin1String("SET")) {
            QStringList list;
            for (const QString& t : ddlp_ListItems(tokens, open + 1, ddlp_FirstClose(tokens, open + 1)))
                list.append(Restored(t));
            items = list.join(QLatin1Char(','));
        } else if (typeWord == QLatin1String("XML") || typeWord == QLatin1String("AS")) {
            // AS is a computed column. For "total AS (a * b)" the expression gets its outer
            // parentheses back, and the type is stored as COMPUTEDFIELD further down. Without a
            // closing parenthesis the rest of the tokens is taken.
            const int close = ddlp_MatchingParen(tokens, open);
            const int end = close >= 0 ? close : int(tokens.size());
            QString text;
            for (int i = open + 1; i < end; ++i)
                text += Restored(tokens.at(i));
            expression = typeWord == QLatin1String("AS") ? QStringLiteral("(") + text + QStringLiteral(")") : text;
        } else {
            // The length stays text, so a word such as MAX survives, while the precision must be a
            // number or becomes 0. DECIMAL(10, 2) gives length 10 and precision 2; empty
            // parentheses leave the length at "0".
            const int lengthIndex = NextTokenIndex(tokens, open);
            if (lengthIndex >= 0 && tokens.at(lengthIndex) != QLatin1String(")")) {
                length = tokens.at(lengthIndex);
                const int comma = NextTokenIndex(tokens, lengthIndex);
                if (ddlp_Is(tokens, comma, ","))
                    precision = ddlp_ToIntDef(GetNextToken(tokens, comma), 0);
            }
        }
    }

    bool autoNumber = false;
    int seed = 0;
    int increment = 1;
    int autoIndex = IndexOfToken(tokens, QStringLiteral("AUTO_INCREMENT"), index);
    if (autoIndex < 0)
        autoIndex = IndexOfToken(tokens, QStringLiteral("AUTOINCREMENT"), index);
    if (autoIndex >= 0) {
        // The start and step are optional: AUTOINCREMENT START 10 INCREMENT 5 gives seed 10 and
        // increment 5, and the word alone gives 0 and 1.
        autoNumber = true;
        const int s = IndexAfterToken(tokens, QStringLiteral("START"), autoIndex);
        seed = s >= 0 ? ddlp_ToIntDef(tokens.at(s), 0) : 0;
        const int inc = IndexAfterToken(tokens, QStringLiteral("INCREMENT"), autoIndex);
        increment = inc >= 0 ? ddlp_ToIntDef(tokens.at(inc), 1) : 1;
    } else if (const int id = IndexOfToken(tokens, QStringLiteral("IDENTITY"), index); id >= 0) {
        autoNumber = true;
        const int paren = NextTokenIndex(tokens, id);
        if (ddlp_Is(tokens, paren, "(") && ddlp_Is(tokens, NextTokenIndex(tokens, paren), "START")) {
            // IDENTITY (START WITH n INCREMENT BY m)
            const int close = ddlp_MatchingParen(tokens, paren);
            const QStringList options = tokens.mid(paren, close >= 0 ? close - paren : -1);
            // Within the parentheses, WITH stands only before the start and BY only before the
            // step: START WITH 10 INCREMENT BY 2 gives 10 and 2. Cutting the options out first
            // keeps a WITH or BY elsewhere in the element from being taken.
            const int s = IndexAfterToken(options, QStringLiteral("WITH"));
            seed = s >= 0 ? ddlp_ToIntDef(options.at(s), 0) : 0;
            const int by = IndexAfterToken(options, QStringLiteral("BY"));
            increment = by >= 0 ? ddlp_ToIntDef(options.at(by), 1) : 1;
        } else if (ddlp_Is(tokens, paren, "(")) {
            // The short form: IDENTITY(100, 5) gives seed 100 and increment 5, IDENTITY(100) keeps
            // the increment at 1.
            const int s = NextTokenIndex(tokens, paren);
            if (s >= 0) {
                seed = ddlp_ToIntDef(tokens.at(s), 0);
                const int comma = NextTokenIndex(tokens, s);
                if (ddlp_Is(tokens, comma, ","))
                    increment = ddlp_ToIntDef(GetNextToken(tokens, comma), 1);
            }
        }
    }
    QString charset;
    // A CHARACTER at index is the type itself and not the start of CHARACTER SET.
    const int character = IndexOfToken(tokens, QStringLiteral("CHARACTER"));
    if (character >= 0 && character != index && ddlp_Is(tokens, NextTokenIndex(tokens, character), "SET"))
        charset = Restored(GetNextToken(tokens, NextTokenIndex(tokens, character)));

    // Qualifiers of a user type are dropped, and the name is in upper case by now: dbo.phone is
    // stored as PHONE.
    QString dataType = typeWord;
    if (typeWord == QLatin1String("AS"))
        dataType = QStringLiteral("COMPUTEDFIELD");
    else if (const qsizetype dot = typeWord.lastIndexOf(QLatin1Char('.')); dot >= 0)
        dataType = typeWord.mid(dot + 1);
    values.SetValue(QStringLiteral("data_type"), dataType);
    values.SetValue(QStringLiteral("data_type_length"), length);
    values.SetValue(QStringLiteral("data_type_precision"), QString::number(precision));
    values.SetValue(QStringLiteral("data_type_autonumber"), autoNumber ? QStringLiteral("1") : QStringLiteral("0"));
    values.SetValue(QStringLiteral("data_type_seed"), QString::number(seed));
    values.SetValue(QStringLiteral("data_type_increment"), QString::number(increment));
    values.SetValue(QStringLiteral("data_type_zerofill"),
                    IndexOfToken(tokens, QStringLiteral("ZEROFILL"), index) >= 0 ? QStringLiteral("1") : QStringLiteral("0"));
    values.SetValue(QStringLiteral("data_type_unsigned"),
                    IndexOfToken(tokens, QStringLiteral("UNSIGNED"), index) >= 0 ? QStringLiteral("1") : QStringLiteral("0"));
    values.SetValue(QStringLiteral("data_type_character_set"), charset);
    values.SetValue(QStringLiteral("data_type_items"), items);
    if (typeWord == QLatin1String("XML") || typeWord == QLatin1String("AS"))
        values.SetValue(QStringLiteral("data_type_expression"), expression);
    return false;
}

void TBRNDDLParser::ParseDefault(int index, const Target& target, const QString& column, const QString& domain,
                                 const QStringList& tokens)
{
    // Adds one default_constraints row for a column or, with an empty column, for a domain. The
    // search starts at index, so the caller may pass the position of DEFAULT or simply 0.
    int defaultIndex = IndexOfToken(tokens, QStringLiteral("DEFAULT"), index);
    // GENERATED BY DEFAULT AS IDENTITY is no default value.
    while (defaultIndex >= 0 && ddlp_PreviousIs(tokens, defaultIndex, "BY"))
        defaultIndex = IndexOfToken(tokens, QStringLiteral("DEFAULT"), defaultIndex + 1);
    if (defaultIndex < 0)
        return;
    QString name;
    // The name counts only when DEFAULT follows it directly, as in CONSTRAINT df DEFAULT 0. A
    // CONSTRAINT that names a check or key leaves name empty, and a unique one is made below.
    const int constraint = IndexOfToken(tokens, QStringLiteral("CONSTRAINT"));
    if (constraint >= 0 && ddlp_Is(tokens, NextTokenIndex(tokens, NextTokenIndex(tokens, constraint)), "DEFAULT"))
        name = Stripped(ddlp_At(tokens, NextTokenIndex(tokens, constraint)));
    const int nextval = IndexOfTokenContaining(tokens, QStringLiteral("NEXTVAL"), defaultIndex);
    // A sequence default is kept only for a column, and only when at least two more tokens follow
    // NEXTVAL. Otherwise no row is added.
    if (nextval >= 0) {
        const int a = NextTokenIndex(tokens, nextval);
        if (column.isEmpty() || a < 0 || NextTokenIndex(tokens, a) < 0)
            return;
    }
    // The value ends at the first top-level word that starts another clause.
    static const char* const enders[] = {"NOT", "NULL", "CONSTRAINT", "COLLATE", "CHARACTER", "COMMENT",
                                         "PRIMARY", "UNIQUE", "CHECK", "REFERENCES", "ON", "GENERATED",
                                         "AUTO_INCREMENT", "AUTOINCREMENT", "IDENTITY"};
    QString text;
    int depth = 0;
    bool any = false;
    for (int i = defaultIndex + 1; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        // The first word of the value is not tested, so DEFAULT NULL keeps its NULL. Inside
        // parentheses the words do not end it either, as in DEFAULT (a COLLATE b).
        if (depth == 0 && any) {
            bool ends = false;
            for (const char* w : enders)
                ends = ends || SameTextAZ(t, QLatin1String(w));
            // NOT and ON end the value only together with NULL and UPDATE. "DEFAULT 1 NOT NULL"
            // gives 1, and "DEFAULT CURRENT_TIMESTAMP ON UPDATE ..." gives CURRENT_TIMESTAMP.
            if (ends && SameTextAZ(t, QLatin1String("NOT")))
                ends = ddlp_Is(tokens, NextTokenIndex(tokens, i), "NULL");
            if (ends && SameTextAZ(t, QLatin1String("ON")))
                ends = ddlp_Is(tokens, NextTokenIndex(tokens, i), "UPDATE");
            if (ends)
                break;
        }
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
        if (!IsBlankToken(t))
            any = true;
        // An empty token stands for a line break and is written back as one.
        text += t.isEmpty() ? QStringLiteral("\r\n") : t;
    }
    text = TrimControl(text);
    // MySQL writes an expression default in parentheses, and needs them.
    // Elsewhere parentheses around one term go ((0) gives 0); around an
    // expression of several terms ((now() AT TIME ZONE 'utc')) they stay,
    // as a DEFAULT needs them there.
    if (m_dialect.compare(QLatin1String("mysql"), Qt::CaseInsensitive) != 0)
        for (int k = 0; k < 2; ++k) {
            // At most two pairs go, and each only if a single term remains: ((0)) becomes (0) and
            // then 0. In ((now() AT TIME ZONE 'utc')) the first round leaves one pair, and the
            // second stops because several terms would stand bare.
            QString inner = text;
            if (!ddlp_DropOuterParens(inner) || !ddlp_IsOneTerm(inner))
                break;
            text = inner;
        }
    // Restored only after the parentheses are dealt with: a blank or parenthesis inside a quoted
    // text would otherwise mislead the tests above.
    text = Restored(text);
    if (name.isEmpty())
        name = UniqueName();
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("column_name"), column);
    row.SetValue(QStringLiteral("domain_name"), domain);
    row.SetValue(QStringLiteral("constraint_name"), name);
    row.SetValue(QStringLiteral("default_value"), text);
    AddRow(QStringLiteral("default_constraints"), row);
}

// Reads the form ADD CONSTRAINT df DEFAULT (0) FOR c, where the column follows the value. It
// rebuilds the tokens in the order of a column definition and leaves the rest to ParseDefault.
void TBRNDDLParser::ParseDefaultFor(const Target& target, const QStringList& tokens)
{
    const int defaultIndex = IndexOfToken(tokens, QStringLiteral("DEFAULT"));
    if (defaultIndex < 0 || IndexOfToken(tokens, QStringLiteral("FOR")) < 0)
        return;
    const int open = IndexOfToken(tokens, QStringLiteral("("), defaultIndex);
    if (open < 0)
        return;
    const int close = ddlp_MatchingParen(tokens, open);
    if (close < 0)
        throw ddlp_Fault("DEFAULT with an unclosed expression");
    const int columnIndex = IndexAfterToken(tokens, QStringLiteral("FOR"));
    if (columnIndex < 0)
        return;
    const QString column = Stripped(tokens.at(columnIndex));
    QStringList list;
    const int constraint = IndexAfterToken(tokens, QStringLiteral("CONSTRAINT"));
    // The empty tokens separate the words as blanks do in a real token list. For the example the
    // list reads CONSTRAINT df DEFAULT 0, without the parentheses and without FOR c, which would
    // otherwise end up in the value.
    if (constraint >= 0)
        list << QStringLiteral("CONSTRAINT") << QString() << tokens.at(constraint) << QString();
    list << QStringLiteral("DEFAULT") << QString();
    list << tokens.mid(open + 1, close - open - 1);
    ParseDefault(0, target, column, QString(), list);
}

// Serves both forms. With a column name the key stands behind that column and gives one row; with
// an empty one the columns are read from the parentheses behind PRIMARY KEY.
void TBRNDDLParser::ParsePrimaryKey(const Target& target, const QString& column, const QStringList& tokens)
{
    const int key = IndexAfterToken(tokens, QStringLiteral("PRIMARY"));
    if (!ddlp_Is(tokens, key, "KEY"))
        return;
    QString name;
    const int c = IndexOfToken(tokens, QStringLiteral("CONSTRAINT"));
    int nameIndex = c >= 0 ? NextTokenIndex(tokens, c) : -1;
    // In CONSTRAINT PRIMARY KEY (a) the name is left out, and PRIMARY must not be taken for it. A
    // later CONSTRAINT may still give a name; if there is none, a unique one is made.
    if (ddlp_Is(tokens, nameIndex, "PRIMARY"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("CONSTRAINT"), c + 1);
    name = nameIndex >= 0 ? Stripped(tokens.at(nameIndex)) : UniqueName();
    Status("Parsing primary key constraint definition \"%1\".", name);
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("constraint_name"), name);
    const int clustering = NextTokenIndex(tokens, key);
    if (ddlp_Is(tokens, clustering, "CLUSTERED") || ddlp_Is(tokens, clustering, "NONCLUSTERED"))
        row.SetValue(QStringLiteral("pk_clustering"), tokens.at(clustering));
    if (!column.isEmpty()) {
        row.SetValue(QStringLiteral("column_name"), column);
        AddRow(QStringLiteral("primary_key_constraints"), row);
        return;
    }
    const int open = IndexOfToken(tokens, QStringLiteral("("), IndexOfToken(tokens, QStringLiteral("PRIMARY")));
    if (open < 0)
        return;
    const QStringList columns = ddlp_ListItems(tokens, open + 1, ddlp_FirstClose(tokens, open + 1) < 0
                                                                     ? int(tokens.size())
                                                                     : ddlp_FirstClose(tokens, open + 1));
    // One row per column, with positions from 0: PRIMARY KEY (a, b) gives a at 0 and b at 1. The
    // row object is reused, so the table and constraint fields are the same in each.
    for (int i = 0; i < columns.size(); ++i) {
        row.SetValue(QStringLiteral("column_name"), Stripped(columns.at(i)));
        row.SetValue(QStringLiteral("column_position"), QString::number(i));
        AddRow(QStringLiteral("primary_key_constraints"), row);
    }
}

void TBRNDDLParser::ParseUnique(const Target& target, const QString& column, const QStringList& tokens)
{
    if (SwitchOff("RevEngUniqueConstraints"))
        return;
    // UNIQUE INDEX and UNIQUE KEY define an index and are left to ParseIndex; reading them here
    // too would add the same columns twice.
    const int unique = IndexOfToken(tokens, QStringLiteral("UNIQUE"));
    if (unique < 0 || IndexOfToken(tokens, QStringLiteral("INDEX"), unique) >= 0
        || IndexOfToken(tokens, QStringLiteral("KEY"), unique) >= 0)
        return;
    // A constraint name may be qualified, and only its last part is kept: dbo.uq gives uq.
    const int nameIndex = IndexAfterToken(tokens, QStringLiteral("CONSTRAINT"));
    const QString name = nameIndex >= 0 ? ddlp_Part(NameParts(tokens.at(nameIndex)), 0) : UniqueName();
    Status("Parsing unique constraint definition \"%1\".", name);
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("constraint_name"), name);
    if (!column.isEmpty()) {
        row.SetValue(QStringLiteral("column_name"), column);
        AddRow(QStringLiteral("unique_constraints"), row);
        return;
    }
    const int open = IndexOfToken(tokens, QStringLiteral("("));
    if (open < 0 || NextTokenIndex(tokens, unique) < 0)
        return;
    const int close = ddlp_FirstClose(tokens, open + 1);
    const QStringList columns = ddlp_ListItems(tokens, open + 1, close < 0 ? int(tokens.size()) : close);
    // The rows share the constraint name, and column_position counts from 0 in the order written.
    for (int i = 0; i < columns.size(); ++i) {
        row.SetValue(QStringLiteral("column_name"), Stripped(columns.at(i)));
        row.SetValue(QStringLiteral("column_position"), QString::number(i));
        AddRow(QStringLiteral("unique_constraints"), row);
    }
}

void TBRNDDLParser::ParseCheck(const Target& target, const QString& domain, const QString& column,
                               const QStringList& tokens)
{
    if (SwitchOff("RevEngCheckConstraints"))
        return;
    int open = IndexAfterToken(tokens, QStringLiteral("CHECK"));
    if (open < 0)
        return;
    // In ALTER TABLE t WITH CHECK ADD CONSTRAINT c CHECK (x > 0) the first CHECK belongs to WITH.
    // The search goes on behind it, so that open lands on the parenthesis of the second.
    const int with = IndexOfToken(tokens, QStringLiteral("WITH"));
    if (with >= 0 && with < open && with != FirstTokenIndex(tokens)) {
        open = IndexAfterToken(tokens, QStringLiteral("CHECK"), IndexOfToken(tokens, QStringLiteral("CHECK")) + 1);
        if (open < 0)
            return;
    }
    const int nameIndex = IndexAfterToken(tokens, QStringLiteral("CONSTRAINT"));
    // ALTER TABLE t CHECK CONSTRAINT c switches a constraint on and has no expression. Without a
    // parenthesis behind CHECK no row is added.
    if (tokens.at(open) != QLatin1String("("))
        return;
    const QString name = nameIndex >= 0 ? Stripped(tokens.at(nameIndex)) : UniqueName();
    const int close = ddlp_MatchingParen(tokens, open);
    if (close < 0)
        throw ddlp_Fault("CHECK with an unclosed expression");
    QString expression = JoinTokens(tokens.mid(open + 1, close - open - 1));
    expression = TrimControl(expression);
    // One extra pair goes, so CHECK ((a > 0)) is stored as a > 0. This comes before the literals
    // are restored, so that parentheses inside quoted texts do not count.
    ddlp_DropOuterParens(expression);
    expression = Restored(expression);
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("constraint_name"), name);
    row.SetValue(QStringLiteral("check_constraint"), expression);
    // The row names a column or a domain, the column first. An empty expression is dropped only
    // for a table-level check.
    if (!column.isEmpty())
        row.SetValue(QStringLiteral("column_name"), column);
    else if (!domain.isEmpty())
        row.SetValue(QStringLiteral("domain_name"), domain);
    else if (expression.isEmpty())
        return;
    AddRow(QStringLiteral("check_constraints"), row);
}

// REFERENCES is what identifies a foreign key, so the same code reads one behind a column and one
// with FOREIGN KEY (...). Each pair of child and parent column becomes a row under one constraint
// name.
void TBRNDDLParser::ParseForeignKey(const Target& target, const QString& column, const QStringList& tokens)
{
    if (SwitchOff("RevEngRelationships"))
        return;
    const int parentIndex = IndexAfterToken(tokens, QStringLiteral("REFERENCES"));
    if (parentIndex < 0)
        return;
    const int c = IndexOfToken(tokens, QStringLiteral("CONSTRAINT"));
    int nameIndex = c >= 0 ? NextTokenIndex(tokens, c) : -1;
    if (ddlp_Is(tokens, nameIndex, "("))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("CONSTRAINT"), c + 1);
    const QString name = nameIndex >= 0 ? Stripped(tokens.at(nameIndex)) : UniqueName();
    Status("Parsing foreign key constraint definition \"%1\".", name);
    const QStringList parent = NameParts(tokens.at(parentIndex));

    QStringList parentColumns;
    const int parentOpen = NextTokenIndex(tokens, parentIndex);
    if (ddlp_Is(tokens, parentOpen, "(")) {
        const int close = ddlp_FirstClose(tokens, parentOpen + 1);
        if (close < 0)
            throw ddlp_Fault("REFERENCES with an unclosed column list");
        for (const QString& t : ddlp_ListItems(tokens, parentOpen + 1, close))
            parentColumns.append(Stripped(t));
    }
    QStringList childColumns;
    // Behind a column the child is that column itself; at table level the children are listed
    // behind FOREIGN KEY.
    if (!column.isEmpty()) {
        childColumns.append(column);
    } else {
        const int key = IndexAfterToken(tokens, QStringLiteral("FOREIGN"));
        if (ddlp_Is(tokens, key, "KEY") && ddlp_Is(tokens, NextTokenIndex(tokens, key), "(")) {
            const int open = NextTokenIndex(tokens, key);
            const int close = ddlp_FirstClose(tokens, open + 1);
            if (close < 0)
                throw ddlp_Fault("FOREIGN KEY with an unclosed column list");
            for (const QString& t : ddlp_ListItems(tokens, open + 1, close))
                childColumns.append(Stripped(t));
        }
    }
    // Looks at what follows the first UPDATE or DELETE: ON DELETE SET NULL gives "Set Null". NO
    // ACTION, an unknown word or a missing clause gives an empty text.
    auto rule = [&tokens](const char* word) {
        const int k = IndexAfterToken(tokens, QLatin1String(word));
        if (k < 0)
            return QString();
        if (ddlp_Is(tokens, k, "RESTRICT"))
            return QStringLiteral("Restrict");
        if (ddlp_Is(tokens, k, "CASCADE"))
            return QStringLiteral("Cascade");
        if (ddlp_Is(tokens, k, "SET")) {
            const int next = NextTokenIndex(tokens, k);
            if (ddlp_Is(tokens, next, "NULL"))
                return QStringLiteral("Set Null");
            if (ddlp_Is(tokens, next, "DEFAULT"))
                return QStringLiteral("Set Default");
        }
        return QString();
    };
    // Without a parent column list the loader pairs the rows with the
    // parent's key.
    if (parentColumns.isEmpty())
        parentColumns = QStringList(childColumns.size(), QString());
    // The columns are paired by position, so lists of different length, or no child column at all,
    // add nothing. An omitted parent list has been filled with empty names of the right number and
    // passes.
    if (childColumns.isEmpty() || parentColumns.size() != childColumns.size())
        return;
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), target.Database);
    row.SetValue(QStringLiteral("schema_name"), target.Schema);
    row.SetValue(QStringLiteral("table_name"), target.Table);
    row.SetValue(QStringLiteral("constraint_name"), name);
    row.SetValue(QStringLiteral("key_schema_name"), ddlp_Part(parent, 1));
    row.SetValue(QStringLiteral("key_table_name"), ddlp_Part(parent, 0));
    row.SetValue(QStringLiteral("update_rule"), rule("UPDATE"));
    row.SetValue(QStringLiteral("delete_rule"), rule("DELETE"));
    for (int i = 0; i < childColumns.size(); ++i) {
        row.SetValue(QStringLiteral("key_column_name"), parentColumns.at(i));
        row.SetValue(QStringLiteral("fk_column_name"), childColumns.at(i));
        row.SetValue(QStringLiteral("column_position"), QString::number(i));
        AddRow(QStringLiteral("foreign_key_constraints"), row);
    }
}

// Reads constraints and defaults that an ALTER TABLE adds. The words ONLY and IF EXISTS in front
// of the table name are stepped over, and a missing name raises a fault.
void TBRNDDLParser::ParseAlterTable(QStringList& tokens)
{
    const int tableWord = IndexAfterToken(tokens, QStringLiteral("ALTER"));
    if (!ddlp_Is(tokens, tableWord, "TABLE"))
        return;
    int nameIndex = NextTokenIndex(tokens, tableWord);
    if (ddlp_Is(tokens, nameIndex, "ONLY"))
        nameIndex = NextTokenIndex(tokens, nameIndex);
    if (ddlp_Is(tokens, nameIndex, "IF") && ddlp_Is(tokens, NextTokenIndex(tokens, nameIndex), "EXISTS"))
        nameIndex = NextTokenIndex(tokens, NextTokenIndex(tokens, nameIndex));
    const QStringList parts = NameParts(ddlp_At(tokens, nameIndex));
    const Target target{ddlp_Part(parts, 2), ddlp_Part(parts, 1), ddlp_Part(parts, 0)};
    QList<QStringList> clauses;
    // Commas inside parentheses do not split, so "ADD CONSTRAINT a UNIQUE (x, y), ADD CONSTRAINT b
    // CHECK (z > 0)" gives two clauses. Splitting keeps the name of one constraint from being
    // taken for the next. The first clause still begins with ALTER TABLE.
    SplitTokensAtTopLevel(QStringLiteral(","), tokens, clauses);
    for (const QStringList& clause : clauses) {
        ParsePrimaryKey(target, QString(), clause);
        ParseUnique(target, QString(), clause);
        ParseCheck(target, QString(), QString(), clause);
        ParseForeignKey(target, QString(), clause);
        ParseDefaultFor(target, clause);
    }
}

// ---------------------------------------------------------------------------
// Indexes, code objects and sequences

void TBRNDDLParser::ParseIndex(const QString& database, const QString& schema, const QStringList& tokens,
                               const QString& table)
{
    // PRIMARY KEY and FOREIGN KEY also contain KEY, which the search below would take for an
    // index; they have handlers of their own.
    if (SwitchOff("RevEngIndexes") || IndexOfToken(tokens, QStringLiteral("PRIMARY")) >= 0
        || IndexOfToken(tokens, QStringLiteral("FOREIGN")) >= 0)
        return;
    // The words are tried from INDEX to FULLTEXT, because several may stand together: in FULLTEXT
    // KEY ft (a) the name follows KEY, and in FULLTEXT ft (a) it follows FULLTEXT.
    int nameIndex = IndexAfterToken(tokens, QStringLiteral("INDEX"));
    if (nameIndex < 0)
        nameIndex = IndexAfterToken(tokens, QStringLiteral("KEY"));
    if (nameIndex < 0)
        nameIndex = IndexAfterToken(tokens, QStringLiteral("FULLTEXT"));
    if (nameIndex < 0)
        return;
    // CREATE INDEX CONCURRENTLY ix ...: the way it is built, not its name.
    if (ddlp_Is(tokens, nameIndex, "CONCURRENTLY"))
        nameIndex = NextTokenIndex(tokens, nameIndex);
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    const QString nameToken = ddlp_At(tokens, nameIndex);
    // CREATE INDEX ON t (c) and KEY (c) leave the name to the server.
    const bool unnamed = nameToken == QLatin1String("(") || (table.isEmpty() && ddlp_Is(tokens, nameIndex, "ON"))
                         || ddlp_Is(tokens, nameIndex, "USING");
    Status("Parsing index definition \"%1\".", unnamed ? QString() : Restored(nameToken));

    TBRNSettingsList row;
    // A table name from the caller means the index stands inside CREATE TABLE; otherwise the table
    // is read from ON.
    if (!table.isEmpty()) {
        row.SetValue(QStringLiteral("database_name"), database);
        row.SetValue(QStringLiteral("schema_name"), schema);
        row.SetValue(QStringLiteral("table_name"), table);
    } else {
        // For CREATE INDEX ON t the name position holds ON itself, so the table is the very next
        // token. With a name, ON is looked for behind it.
        int on = unnamed ? NextTokenIndex(tokens, nameIndex) : IndexAfterToken(tokens, QStringLiteral("ON"), nameIndex);
        if (ddlp_Is(tokens, on, "ONLY"))
            on = NextTokenIndex(tokens, on);
        if (on < 0)
            return;
        const QStringList parts = NameParts(tokens.at(on));
        row.SetValue(QStringLiteral("database_name"), database.isEmpty() ? ddlp_Part(parts, 2) : database);
        row.SetValue(QStringLiteral("schema_name"), schema.isEmpty() ? ddlp_Part(parts, 1) : schema);
        row.SetValue(QStringLiteral("table_name"), ddlp_Part(parts, 0));
    }
    // The name's place in the row; an unnamed index is named below.
    const bool serverNames = m_dialect.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
                             || m_dialect.startsWith(QLatin1String("postgres"), Qt::CaseInsensitive);
    // For MySQL and PostgreSQL the name depends on the first column, which is not read yet, so "?"
    // holds the place until the name is worked out below. Other dialects get a unique name at
    // once.
    row.SetValue(QStringLiteral("index_name"), unnamed && !serverNames ? UniqueName()
                                               : unnamed               ? QStringLiteral("?")
                                                                       : ddlp_Part(NameParts(nameToken), 0));
    QString type;
    for (const char* t : {"UNIQUE", "FULLTEXT", "SEARCH", "VECTOR"})
        if (IndexOfToken(tokens, QLatin1String(t)) >= 0)
            type = QLatin1String(t);
    row.SetValue(QStringLiteral("index_type"), type);
    if (IndexOfToken(tokens, QStringLiteral("NONCLUSTERED")) >= 0)
        row.SetValue(QStringLiteral("index_clustering"), QStringLiteral("NONCLUSTERED"));
    else if (IndexOfToken(tokens, QStringLiteral("CLUSTERED")) >= 0)
        row.SetValue(QStringLiteral("index_clustering"), QStringLiteral("CLUSTERED"));
    // This is one direction for the whole index, with ASC winning if both words occur. The
    // direction of each column is kept separately further down.
    QString sort;
    if (IndexOfToken(tokens, QStringLiteral("DESC")) >= 0)
        sort = QStringLiteral("DESC");
    if (IndexOfToken(tokens, QStringLiteral("ASC")) >= 0)
        sort = QStringLiteral("ASC");
    row.SetValue(QStringLiteral("index_sortoption"), sort);
    const int open = IndexOfToken(tokens, QStringLiteral("("), nameIndex);
    if (open < 0)
        return;
    // What follows the closing parenthesis, such as WHERE a > 0, becomes the options. Without a
    // closing parenthesis the options stay empty and the rest of the tokens counts as columns.
    int close = ddlp_MatchingParen(tokens, open);
    QString options;
    if (close >= 0)
        options = TrimControl(Restored(JoinTokens(tokens.mid(close + 1))));
    else
        close = int(tokens.size());
    row.SetValue(QStringLiteral("index_options"), options);

    // The columns, each with what follows it up to the next "," outside
    // parentheses: ASC or DESC is kept per column; an expression is kept as
    // the column's expression; what else the model has no place for (NULLS
    // FIRST, an operator class, a collation, a prefix length) is reported.
    QList<QStringList> items;
    QStringList item;
    int depth = 0;
    for (int i = open + 1; i < close; ++i) {
        const QString& t = tokens.at(i);
        if (IsBlankToken(t))
            continue;
        // Only commas at depth 0 separate columns: "(a DESC, f(b, c))" gives the items a DESC and
        // f(b, c), whose inner comma stays. The last item has no comma behind it and is appended
        // after the loop.
        if (depth == 0 && t == QLatin1String(",")) {
            items.append(item);
            item.clear();
            continue;
        }
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
        item.append(t);
    }
    items.append(item);
    const QString tableName = row.GetValue(QStringLiteral("table_name"));
    QString indexName = row.GetValue(QStringLiteral("index_name"));
    QStringList notes;
    struct Column {
        QString name;
        QString expression;
        QString sort;
    };
    QList<Column> columns;
    for (const QStringList& words : std::as_const(items)) {
        if (words.isEmpty())
            continue;
        Column column;
        int k = 0;
        if (words.at(0) == QLatin1String("(") || (words.size() > 1 && words.at(1) == QLatin1String("("))) {
            // An expression, or a column with a prefix length (name(10)).
            int d = 0;
            QStringList text;
            // Copies up to the parenthesis that closes the expression. The k > 0 test is needed
            // because the depth is still 0 on the function name: lower(b) must not end at "lower".
            for (; k < words.size(); ++k) {
                if (words.at(k) == QLatin1String("("))
                    ++d;
                else if (words.at(k) == QLatin1String(")"))
                    --d;
                text.append(words.at(k));
                if (d == 0 && k > 0)
                    break;
            }
            ++k;
            // Four tokens with a positive number in the third place are a prefix length: name(10)
            // keeps the column name and adds a note. lower(b) also has four tokens, but b is no
            // number, so it is stored as an expression.
            const bool prefix = text.size() == 4 && text.at(1) == QLatin1String("(")
                                && ddlp_ToIntDef(text.at(2), -1) > 0;
            if (prefix) {
                column.name = Stripped(text.at(0));
                notes.append(QStringLiteral("prefix length %1 of column %2 not kept").arg(text.at(2), column.name));
            } else {
                column.expression = Restored(text.join(QString()));
            }
        } else {
            column.name = Stripped(words.at(0));
            k = 1;
        }
        // Goes through the words left behind the column or expression. NULLS and COLLATE take the
        // word after them along, so that it is not read again as an operator class.
        for (; k < words.size(); ++k) {
            const QString& w = words.at(k);
            if (SameTextAZ(w, QLatin1String("ASC")) || SameTextAZ(w, QLatin1String("DESC"))) {
                column.sort = w.toUpper();
            } else if (SameTextAZ(w, QLatin1String("NULLS")) && k + 1 < words.size()) {
                notes.append(QStringLiteral("NULLS %1 of column %2 not kept").arg(words.at(k + 1).toUpper(), column.name));
                ++k;
            } else if (SameTextAZ(w, QLatin1String("COLLATE")) && k + 1 < words.size()) {
                notes.append(QStringLiteral("collation %1 of column %2 not kept").arg(Restored(words.at(k + 1)), column.name));
                ++k;
            } else {
                notes.append(QStringLiteral("operator class %1 not kept").arg(Restored(w)));
            }
        }
        columns.append(column);
    }
    // USING method: the model keeps the server's ordinary index.
    const int usingIndex = IndexAfterToken(tokens, QStringLiteral("USING"), nameIndex);
    // USING counts only ahead of the column list. BTREE is the ordinary method and gives no note,
    // whereas USING gin (doc) notes "method gin not kept".
    if (usingIndex >= 0 && usingIndex < open && !ddlp_Is(tokens, usingIndex, "BTREE"))
        notes.append(QStringLiteral("method %1 not kept").arg(Restored(tokens.at(usingIndex)).toLower()));
    if (unnamed && serverNames) {
        // The name the server gives it (an empty name is no name a script
        // can write).
        const QString first = columns.isEmpty() || columns.first().name.isEmpty() ? QStringLiteral("expr")
                                                                                  : columns.first().name;
        // MySQL names the index after its first column. Otherwise table, column and an ending are
        // joined: an unnamed unique index on column a of t becomes t_a_key, a plain one t_a_idx.
        // An expression in first place counts as "expr".
        if (m_dialect.contains(QLatin1String("mysql"), Qt::CaseInsensitive))
            indexName = first;
        else
            indexName = tableName + QLatin1Char('_') + first
                        + (type == QLatin1String("UNIQUE") ? QStringLiteral("_key") : QStringLiteral("_idx"));
        row.SetValue(QStringLiteral("index_name"), indexName);
    }
    // The notes were collected without the index name, since that is settled only just above.
    for (const QString& note : std::as_const(notes))
        Note(QStringLiteral("index %1: %2").arg(indexName, note));
    int position = 0;
    // One row per column, with positions from 0 and the index's own fields repeated in each. An
    // index without any column adds no row.
    for (const Column& column : std::as_const(columns)) {
        row.SetValue(QStringLiteral("index_column_column_name"), column.name);
        row.SetValue(QStringLiteral("index_column_expression"), column.expression);
        row.SetValue(QStringLiteral("index_column_sortoption"), column.sort);
        row.SetValue(QStringLiteral("index_column_position"), QString::number(position++));
        AddRow(QStringLiteral("indexes"), row);
    }
}

// Gives the code from start to the end of the statement with its quoted texts back in place.
// Tokens ahead of start, usually CREATE, are left out.
QString TBRNDDLParser::CodeFrom(int start, const QStringList& tokens) const
{
    return RestoreLiterals(JoinTokens(tokens.mid(start)));
}

// Reads the description from an OPTIONS (...) clause and removes it from tokens. Callers must
// therefore call it before CodeFrom, or the comment would be stored twice, once on its own and
// once in the code.
QString TBRNDDLParser::ReadComment(QStringList& tokens)
{
    if (IndexOfTokenPair(tokens, QStringLiteral("OPTIONS"), QStringLiteral("(")) < 0)
        return QString();
    QString comment = ReadOption(QStringLiteral("DESCRIPTION"), QStringLiteral("="), tokens, QStringLiteral(","));
    if (comment.isEmpty())
        comment = ReadOption(QStringLiteral("COMMENT"), QStringLiteral("="), tokens, QStringLiteral(","));
    return comment;
}

void TBRNDDLParser::ParseProcedure(QStringList& tokens)
{
    if (SwitchOff("RevEngProcedures"))
        return;
    const int procedure = IndexOfToken(tokens, QStringLiteral("PROCEDURE"));
    const int function = IndexOfToken(tokens, QStringLiteral("FUNCTION"));
    if (procedure < 0 && function < 0)
        return;
    int start = IndexOfToken(tokens, QStringLiteral("CREATE"));
    if (start < 0)
        start = IndexOfToken(tokens, QStringLiteral("ALTER"));
    if (start < 0)
        return;
    // The nearer word names the object: the name of a function may be followed by a body that
    // mentions PROCEDURE, and the other way round.
    const int word = procedure < 0 ? function : function < 0 ? procedure : qMin(procedure, function);
    // A trigger that calls a function is a trigger; a function that returns
    // "trigger" is a function.
    const int trigger = IndexOfToken(tokens, QStringLiteral("TRIGGER"));
    if (trigger >= 0 && trigger < word)
        return;
    // A package (or its body, or a type) holds its functions: the model has
    // no package, so none of them becomes a procedure of its own.
    for (const char* container : {"PACKAGE", "TYPE"}) {
        const int k = IndexOfToken(tokens, QLatin1String(container), start);
        if (k >= 0 && k < word) {
            int nameIndex = NextTokenIndex(tokens, k);
            if (ddlp_Is(tokens, nameIndex, "BODY"))
                nameIndex = NextTokenIndex(tokens, nameIndex);
            Note(QStringLiteral("%1 %2: not kept (the model has no %3)")
                     .arg(QString::fromLatin1(container).toLower(), Restored(ddlp_At(tokens, nameIndex)),
                          QString::fromLatin1(container).toLower()));
            return;
        }
    }
    int nameIndex = NextTokenIndex(tokens, word);
    // A PROCEDURE or FUNCTION ahead of CREATE or ALTER is not what the statement defines.
    if (nameIndex < 0 || nameIndex < start)
        return;
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    const QString nameToken = ddlp_At(tokens, nameIndex);
    Status("Parsing procedure/function definition \"%1\".", Restored(nameToken));
    const QStringList parts = NameParts(nameToken);
    // The stored code carries a marker where the name stood, while the name itself goes into
    // fields of the row. nameToken and parts are copies made before, so they keep the real name.
    tokens[nameIndex] = QStringLiteral("%procname%");
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("procedure_name"), ddlp_Part(parts, 0));
    // Must come before the code is built, since ReadComment takes the description out of tokens.
    row.SetValue(QStringLiteral("procedure_comment"), ReadComment(tokens));
    row.SetValue(QStringLiteral("procedure_code"), CodeFrom(start, tokens));
    AddRow(QStringLiteral("procedures"), row);
}

void TBRNDDLParser::ParseView(QStringList& tokens)
{
    if (SwitchOff("RevEngViews"))
        return;
    const int create = IndexOfToken(tokens, QStringLiteral("CREATE"));
    int nameIndex = IndexAfterToken(tokens, QStringLiteral("VIEW"));
    const int as = IndexOfToken(tokens, QStringLiteral("AS"));
    // The words must come in the order CREATE, VIEW name, AS. GRANT CREATE VIEW TO u has no AS and
    // adds nothing.
    if (create < 0 || nameIndex < 0 || as < 0 || nameIndex < create || as < nameIndex)
        return;
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    const QString nameToken = ddlp_At(tokens, nameIndex);
    Status("Parsing view definition \"%1\".", Restored(nameToken));
    const QStringList parts = NameParts(nameToken);
    // As with procedures, the code keeps a marker in place of the name, set after the name has
    // been read.
    tokens[nameIndex] = QStringLiteral("%viewname%");
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("view_name"), ddlp_Part(parts, 0));
    row.SetValue(QStringLiteral("view_comment"), ReadComment(tokens));
    // CREATE is looked up afresh because ReadComment may have shortened the token list.
    row.SetValue(QStringLiteral("view_code"), CodeFrom(IndexOfToken(tokens, QStringLiteral("CREATE")), tokens));
    AddRow(QStringLiteral("views"), row);
}

void TBRNDDLParser::ParseTrigger(QStringList& tokens)
{
    if (SwitchOff("RevEngTriggers"))
        return;
    const int create = IndexOfToken(tokens, QStringLiteral("CREATE"));
    int nameIndex = IndexAfterToken(tokens, QStringLiteral("TRIGGER"));
    if (create < 0 || nameIndex < 0)
        return;
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    const QString nameToken = ddlp_At(tokens, nameIndex);
    Status("Parsing trigger definition \"%1\".", Restored(nameToken));
    const QStringList parts = NameParts(nameToken);
    // The name is replaced by a marker before CodeFrom builds the code; ON and FOR are searched
    // from here on, so a word ahead of the name does not count.
    tokens[nameIndex] = QStringLiteral("%triggername%");
    const int on = IndexOfToken(tokens, QStringLiteral("ON"), nameIndex);
    const int forIndex = IndexOfToken(tokens, QStringLiteral("FOR"), nameIndex);
    // The table follows whichever of the two comes first. In "tr ON t FOR INSERT" and "tr BEFORE
    // INSERT ON t FOR EACH ROW" that is ON; in "tr FOR t" it is FOR.
    const int word = on < 0 ? forIndex : forIndex < 0 ? on : qMin(on, forIndex);
    if (word < 0)
        return;
    const int tableIndex = NextTokenIndex(tokens, word);
    if (tableIndex < 0)
        return;
    const QStringList table = NameParts(tokens.at(tableIndex));
    // A qualified table brings its own schema and database. For a plain table name those of the
    // trigger's name are used.
    const bool ownSchema = table.size() > 1;
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ownSchema ? ddlp_Part(table, 2) : ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ownSchema ? ddlp_Part(table, 1) : ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("table_name"), ddlp_Part(table, 0));
    row.SetValue(QStringLiteral("trigger_name"), ddlp_Part(parts, 0));
    row.SetValue(QStringLiteral("trigger_code"), CodeFrom(create, tokens));
    AddRow(QStringLiteral("triggers"), row);
}

void TBRNDDLParser::ParseSequence(QStringList& tokens)
{
    if (SwitchOff("RevEngSequences") || IndexOfToken(tokens, QStringLiteral("CREATE")) < 0)
        return;
    // GENERATOR is accepted as another word for SEQUENCE and is read in the same way.
    int nameIndex = IndexAfterToken(tokens, QStringLiteral("SEQUENCE"));
    if (nameIndex < 0)
        nameIndex = IndexAfterToken(tokens, QStringLiteral("GENERATOR"));
    if (nameIndex < 0)
        return;
    if (ddlp_Is(tokens, nameIndex, "IF"))
        nameIndex = IndexAfterToken(tokens, QStringLiteral("EXISTS"), nameIndex);
    const QString nameToken = ddlp_At(tokens, nameIndex);
    Status("Parsing sequence definition \"%1\".", Restored(nameToken));
    const QStringList parts = NameParts(nameToken);
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("sequence_name"), ddlp_Part(parts, 0));
    const int as = IndexAfterToken(tokens, QStringLiteral("AS"), nameIndex);
    row.SetValue(QStringLiteral("sequence_integertype"), as >= 0 ? tokens.at(as) : QString());
    // Both INCREMENT BY n and INCREMENT n are read, with a sign that stands as its own token:
    // INCREMENT BY - 2 gives -2. What is no int gives 1.
    int increment = 1;
    const int by = IndexAfterToken(tokens, QStringLiteral("INCREMENT"));
    if (ddlp_Is(tokens, by, "BY"))
        increment = ddlp_ToIntDef(ddlp_SignedNumber(tokens, NextTokenIndex(tokens, by)), 1);
    else if (by >= 0)
        increment = ddlp_ToIntDef(ddlp_SignedNumber(tokens, by), 1);
    row.SetValue(QStringLiteral("sequence_increment"), QString::number(increment));
    int seed = 0;
    // START WITH n and START n are both read; without a number the seed is 0.
    int start = IndexAfterToken(tokens, QStringLiteral("START"));
    if (ddlp_Is(tokens, start, "WITH"))
        start = NextTokenIndex(tokens, start);
    if (start >= 0)
        seed = ddlp_ToIntDef(tokens.at(start), 0);
    row.SetValue(QStringLiteral("sequence_seed"), QString::number(seed));
    for (const char* word : {"MINVALUE", "MAXVALUE"}) {
        QString value;
        const int k = IndexAfterToken(tokens, QLatin1String(word));
        // NO MINVALUE / NO MAXVALUE: the type's own bound, no value.
        if (k >= 0 && !ddlp_Is(tokens, PreviousTokenIndex(tokens, PreviousTokenIndex(tokens, k)), "NO"))
            value = ddlp_SignedNumber(tokens, k);
        row.SetValue(QStringLiteral("sequence_") + QString::fromLatin1(word).toLower(), value);
    }
    const int cache = IndexAfterToken(tokens, QStringLiteral("CACHE"));
    if (cache >= 0) {
        row.SetValue(QStringLiteral("sequence_cachecode"), QStringLiteral("CACHE"));
        row.SetValue(QStringLiteral("sequence_cache"), tokens.at(cache));
    } else if (IndexOfToken(tokens, QStringLiteral("NOCACHE")) >= 0) {
        row.SetValue(QStringLiteral("sequence_cachecode"), QStringLiteral("NOCACHE"));
    }
    QString cycle;
    // NO CYCLE and NOCYCLE are kept in the spelling of the statement. With neither word present
    // the field stays empty, which is distinct from an explicit NO CYCLE.
    const int cycleIndex = IndexOfToken(tokens, QStringLiteral("CYCLE"));
    if (cycleIndex >= 0 && cycleIndex != FirstTokenIndex(tokens))
        cycle = ddlp_Is(tokens, PreviousTokenIndex(tokens, cycleIndex), "NO") ? QStringLiteral("NO CYCLE")
                                                                              : QStringLiteral("CYCLE");
    if (IndexOfToken(tokens, QStringLiteral("NOCYCLE")) >= 0)
        cycle = QStringLiteral("NOCYCLE");
    row.SetValue(QStringLiteral("sequence_cycle"), cycle);
    QString order;
    if (IndexOfToken(tokens, QStringLiteral("ORDER")) >= 0)
        order = QStringLiteral("ORDER");
    if (IndexOfToken(tokens, QStringLiteral("NOORDER")) >= 0)
        order = QStringLiteral("NOORDER");
    row.SetValue(QStringLiteral("sequence_order"), order);
    const int comment = IndexAfterTokenPair(tokens, QStringLiteral("COMMENT"), QStringLiteral("="));
    row.SetValue(QStringLiteral("sequence_comment"), comment >= 0 ? Dequoted(tokens.at(comment)) : QString());
    AddRow(QStringLiteral("sequences"), row);
}

// --- Comments, rules, defaults, domains and user types ---------------------------

namespace {

// The position of a rule or default of that name (quotes and letter case
// aside); -1 when there is none.
int ddlp_RuleIndex(const TBRNSettingsList& list, const QString& name)
{
    // ParseCreateRule stores names as written, quotes included, so both sides are unquoted here:
    // [r], "r" and R all find the same entry.
    const QString wanted = StripQuotes(name, true);
    for (int i = 0; i < list.GetCount(); ++i)
        if (StripQuotes(list.GetName(i), true).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An N'...' text without its N.
QString ddlp_DropNational(const QString& text)
{
    if (text.size() > 1 && (text.front() == u'N' || text.front() == u'n') && text.at(1) == u'\'')
        return text.mid(1);
    return text;
}

} // namespace

// One argument of a system procedure call, restored and stripped; an N'...'
// text loses its N. The index moves to the token read.
QString TBRNDDLParser::ProcedureArgument(const QStringList& tokens, int& index) const
{
    if (index < 0 || index >= tokens.size())
        return QString();
    QString token = tokens.at(index);
    if ((token == QLatin1String("N") || token == QLatin1String("n"))) {
        const int next = NextTokenIndex(tokens, index);
        // The tokeniser may leave N and its text as two tokens. They belong together only when
        // nothing stands between them, not even a blank; index then moves to the text, so that the
        // caller goes on behind it.
        if (next == index + 1 && tokens.at(next).startsWith(QLatin1String("%s"))) {
            index = next;
            token = tokens.at(next);
        }
    } else if (token.size() > 1 && (token.front() == u'N' || token.front() == u'n') && token.at(1) == u'%') {
        token = token.mid(1);
    }
    return Stripped(ddlp_DropNational(Restored(token)));
}

void TBRNDDLParser::ParseComment(QStringList& tokens)
{
    int after = IndexAfterToken(tokens, QStringLiteral("COMMENT"));
    if (after < 0)
        after = IndexAfterToken(tokens, QStringLiteral("LABEL"));
    // Without COMMENT or LABEL the statement may still set a comment through a system procedure,
    // which ParseExtendedProperty checks.
    if (after < 0) {
        if (!tokens.isEmpty())
            ParseExtendedProperty(tokens);
        return;
    }
    // COMMENT is also a column or table option; only COMMENT ON ... IS or LABEL ON ... IS is meant
    // here.
    if (!ddlp_Is(tokens, after, "ON") || IndexOfToken(tokens, QStringLiteral("IS")) < 0)
        return;
    const int kindIndex = NextTokenIndex(tokens, after);
    if (kindIndex < 0)
        return;
    const QString kind = UpperAZ(tokens.at(kindIndex));
    const int nameIndex = NextTokenIndex(tokens, kindIndex);
    const int isIndex = IndexAfterToken(tokens, QStringLiteral("IS"));
    // IS NULL removes a comment: no text.
    const QString comment =
        isIndex >= 0 && !ddlp_Is(tokens, isIndex, "NULL") ? Dequoted(tokens.at(isIndex)) : QString();
    TBRNSettingsList row;
    if (kind == QLatin1String("TABLE") || kind == QLatin1String("DOMAIN") || kind == QLatin1String("COLUMN")) {
        if (nameIndex < 0)
            return;
        const QStringList parts = NameParts(tokens.at(nameIndex));
        // A column's name has one part more than a table's, so each qualifier moves up by one: in
        // dbo.t.c part 0 is c, part 1 is t and part 2 is dbo.
        if (kind == QLatin1String("COLUMN")) {
            row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 3));
            row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 2));
            row.SetValue(QStringLiteral("table_name"), ddlp_Part(parts, 1));
            row.SetValue(QStringLiteral("column_name"), ddlp_Part(parts, 0));
            row.SetValue(QStringLiteral("column_comment"), comment);
            Status("Parsing comment of column \"%1\".", ddlp_Part(parts, 0));
            AddRow(QStringLiteral("columns"), row);
            return;
        }
        const bool table = kind == QLatin1String("TABLE");
        row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
        row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
        row.SetValue(table ? QStringLiteral("table_name") : QStringLiteral("domain_name"), ddlp_Part(parts, 0));
        row.SetValue(table ? QStringLiteral("table_comment") : QStringLiteral("domain_comment"), comment);
        Status(table ? "Parsing comment of table \"%1\"." : "Parsing comment of domain \"%1\".", ddlp_Part(parts, 0));
        // The row holds the name and the comment and sets no type or option fields.
        AddRow(table ? QStringLiteral("tables") : QStringLiteral("domains"), row);
        return;
    }
    // COMMENT ON / LABEL ON table (column IS 'text', ...).
    const int open = IndexOfToken(tokens, QStringLiteral("("));
    if (open < 0)
        return;
    const int close = ddlp_MatchingParen(tokens, open);
    const int end = close >= 0 ? close : int(tokens.size());
    // In this form no kind is named, so the token at kindIndex is the table itself.
    const QStringList table = NameParts(tokens.at(kindIndex));
    // Starts with one empty list, so that last() is valid for the first token. Commas inside
    // parentheses do not start a new part.
    QList<QStringList> parts{QStringList()};
    int depth = 0;
    for (int i = open + 1; i < end; ++i) {
        const QString& t = tokens.at(i);
        if (t == QLatin1String("("))
            ++depth;
        else if (t == QLatin1String(")"))
            --depth;
        if (depth == 0 && t == QLatin1String(",")) {
            parts.append(QStringList());
            continue;
        }
        parts.last().append(t);
    }
    for (QStringList part : parts) {
        while (!part.isEmpty() && IsBlankToken(part.first()))
            part.removeFirst();
        while (!part.isEmpty() && IsBlankToken(part.last()))
            part.removeLast();
        if (part.isEmpty())
            continue;
        // The column name must stand ahead of IS; a part that begins with IS, or has none, is
        // passed over.
        const int is = IndexOfToken(part, QStringLiteral("IS"));
        if (is <= 0)
            continue;
        const int text = NextTokenIndex(part, is);
        // Emptied for each column, so nothing of the one before remains in the row.
        row.Clear();
        row.SetValue(QStringLiteral("database_name"), ddlp_Part(table, 2));
        row.SetValue(QStringLiteral("schema_name"), ddlp_Part(table, 1));
        row.SetValue(QStringLiteral("table_name"), ddlp_Part(table, 0));
        row.SetValue(QStringLiteral("column_name"), Stripped(part.first()));
        row.SetValue(QStringLiteral("column_comment"), text >= 0 ? Dequoted(part.at(text)) : QString());
        AddRow(QStringLiteral("columns"), row);
    }
}

// Reads the SQL Server call that attaches a description to a table or column. The arguments may be
// named or positional: named ones are reduced to positional ones in the text, which is then
// tokenised again.
void TBRNDDLParser::ParseExtendedProperty(const QStringList& tokens)
{
    static const QRegularExpression spaced(QStringLiteral(" = N"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameters(QStringLiteral("@(name|value|level[0-5](type|name))="),
                                          QRegularExpression::CaseInsensitiveOption);
    bool named = false;
    for (const QString& t : tokens)
        if (t.contains(QLatin1String("SP_ADDEXTENDEDPROPERTY"), Qt::CaseInsensitive)) {
            named = true;
            break;
        }
    if (!named)
        return;
    QString text = JoinTokens(tokens);
    // The blanks around "=" must go first, because the pattern for the parameter names expects "="
    // right behind them. "@name = N'x'" becomes "@name=N'x'" and then N'x'.
    text.replace(spaced, QStringLiteral("=N"));
    text.remove(parameters);
    QStringList list;
    TokenizeSQL(text, list);
    int procedure = IndexAfterToken(list, QStringLiteral("EXEC"));
    if (procedure < 0)
        procedure = IndexAfterToken(list, QStringLiteral("EXECUTE"));
    if (procedure < 0)
        return;
    const QString name = UpperAZ(list.at(procedure));
    if (name != QLatin1String("SP_ADDEXTENDEDPROPERTY") && name != QLatin1String("SYS.SP_ADDEXTENDEDPROPERTY"))
        return;
    int propertyIndex = NextTokenIndex(list, procedure);
    // ProcedureArgument may move propertyIndex on to the text behind an N, so the argument loop
    // below starts behind the whole property name.
    const QString property = UpperAZ(ProcedureArgument(list, propertyIndex));
    if (property != QLatin1String("MS_DESCRIPTION") && property != QLatin1String("DESCRIPTION") &&
        property != QLatin1String("TABLE DESCRIPTION") && property != QLatin1String("COLUMN DESCRIPTION"))
        return;
    // Collects what follows the property name: the value at 0, then type and name of each level.
    // The schema is thus at 2, the table at 4 and the column at 6.
    QStringList arguments;
    for (int i = propertyIndex + 1; i >= 0 && i < list.size(); ++i) {
        const QString& t = list.at(i);
        if (t.isEmpty() || IsBlankToken(t) || t == QLatin1String(","))
            continue;
        int k = i;
        QString token = t;
        if ((t == QLatin1String("N") || t == QLatin1String("n")) && i + 1 < list.size() &&
            list.at(i + 1).startsWith(QLatin1String("%s"))) {
            k = i + 1;
            token = list.at(k);
        }
        arguments.append(ddlp_DropNational(Restored(token)));
        // Moves past the text that was read together with its N, so that it is not collected a
        // second time.
        i = k;
    }
    // With fewer than five arguments no table is named, so there is nothing to attach the comment
    // to.
    if (arguments.size() < 5)
        return;
    const QString comment = StripQuotes(arguments.at(0).trimmed(), true);
    const QStringList table = NameParts(StripQuotes(arguments.at(4), true));
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(table, 2));
    row.SetValue(QStringLiteral("schema_name"), StripQuotes(arguments.at(2), true));
    row.SetValue(QStringLiteral("table_name"), ddlp_Part(table, 0));
    QString column;
    // Only the full list of seven names a column. A NULL in that place means the description
    // belongs to the table.
    if (arguments.size() == 7) {
        column = Stripped(arguments.at(6));
        if (column.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            column.clear();
    }
    if (column.isEmpty()) {
        row.SetValue(QStringLiteral("table_comment"), comment);
        AddRow(QStringLiteral("tables"), row);
    } else {
        row.SetValue(QStringLiteral("column_name"), column);
        row.SetValue(QStringLiteral("column_comment"), comment);
        AddRow(QStringLiteral("columns"), row);
    }
}

// Adds no row. It stores the expression under the object's name in Defaults or Rules, where
// ParseBindRule finds it when a later statement binds it to a column or type.
void TBRNDDLParser::ParseCreateRule(const QStringList& tokens, bool defaults)
{
    const QString word = defaults ? QStringLiteral("DEFAULT") : QStringLiteral("RULE");
    const int first = FirstTokenIndex(tokens);
    const int create = IndexOfToken(tokens, QStringLiteral("CREATE"));
    // Only CREATE RULE and CREATE DEFAULT themselves: a DEFAULT elsewhere in
    // a statement names no default object.
    if (create < 0 || create != first)
        return;
    const int at = NextTokenIndex(tokens, create);
    if (at < 0 || !SameTextAZ(tokens.at(at), word))
        return;
    const int nameIndex = NextTokenIndex(tokens, at);
    if (nameIndex < 0)
        return;
    const QString name = Restored(tokens.at(nameIndex));
    const int as = IndexAfterToken(tokens, QStringLiteral("AS"), nameIndex);
    // AS is optional: without it the expression starts right behind the name.
    const int start = as >= 0 ? as : NextTokenIndex(tokens, nameIndex);
    if (start < 0)
        return;
    const QString expression = TrimControl(Restored(JoinTokens(tokens.mid(start))));
    TBRNSettingsList& list = defaults ? Defaults : Rules;
    // An entry of the same name is deleted first, even if it was written with other quotes.
    // SetValue alone compares the quotes too and would keep [r] and r side by side.
    const int known = ddlp_RuleIndex(list, name);
    if (known >= 0)
        list.Delete(list.GetName(known));
    list.SetValue(name, expression);
}

void TBRNDDLParser::ParseBindRule(const QStringList& tokens, bool defaults)
{
    const TBRNSettingsList& list = defaults ? Defaults : Rules;
    // Nothing can be bound before a rule or default was created, so most statements leave here.
    if (list.GetCount() == 0)
        return;
    const int procedure = IndexAfterToken(tokens, QStringLiteral("EXEC"));
    if (procedure < 0)
        return;
    if (!UpperAZ(tokens.at(procedure)).contains(defaults ? QLatin1String("SP_BINDEFAULT") : QLatin1String("SP_BINDRULE")))
        return;
    // ProcedureArgument may move nameIndex past an N, and the comma is searched from there. The
    // argument behind that comma is the object to bind to.
    int nameIndex = NextTokenIndex(tokens, procedure);
    const QString name = ProcedureArgument(tokens, nameIndex);
    const int comma = IndexOfToken(tokens, QStringLiteral(","), nameIndex);
    int targetIndex = comma >= 0 ? NextTokenIndex(tokens, comma) : -1;
    if (targetIndex < 0)
        return;
    // The target is one quoted argument such as 'dbo.t.c'. It is restored and unquoted first and
    // split at its dots afterwards, because as a placeholder it shows none.
    const QStringList parts = NameParts(ProcedureArgument(tokens, targetIndex));
    // An unknown name still adds a row, with an empty expression.
    const int known = ddlp_RuleIndex(list, name);
    const QString expression = known >= 0 ? list.GetValue(list.GetName(known)) : QString();
    TBRNSettingsList row;
    // table.column and schema.table.column name a column (the loader takes
    // a two-part name for schema.type when there is no such table); a single
    // name is a user type.
    if (parts.size() == 2 || parts.size() == 3) {
        row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 3));
        row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 2));
        row.SetValue(QStringLiteral("table_name"), ddlp_Part(parts, 1));
        row.SetValue(QStringLiteral("column_name"), ddlp_Part(parts, 0));
    } else {
        row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
        row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
        row.SetValue(QStringLiteral("domain_name"), ddlp_Part(parts, 0));
    }
    // The bind call gives the constraint no name of its own, so a unique one is made.
    row.SetValue(QStringLiteral("constraint_name"), UniqueName());
    row.SetValue(defaults ? QStringLiteral("default_value") : QStringLiteral("check_constraint"), expression);
    AddRow(defaults ? QStringLiteral("default_constraints") : QStringLiteral("check_constraints"), row);
}

void TBRNDDLParser::ParseDomain(const QStringList& tokens)
{
    const int first = FirstTokenIndex(tokens);
    const int domainIndex = IndexOfToken(tokens, QStringLiteral("DOMAIN"));
    const int typeIndex = IndexOfToken(tokens, QStringLiteral("TYPE"));
    const int create = IndexOfToken(tokens, QStringLiteral("CREATE"));
    if (create < 0 || (domainIndex <= first && typeIndex <= first))
        return;
    const int replace = IndexOfToken(tokens, QStringLiteral("REPLACE"));
    const int base = replace >= 0 ? replace : create;
    // DOMAIN or TYPE must follow CREATE or CREATE OR REPLACE directly, or be absent. In CREATE
    // INDEX ix ON t (type) the word is a column, and the whole statement is turned away.
    auto placed = [&](int index) { return index < 0 || (index > create && NextTokenIndex(tokens, base) == index); };
    if (!placed(domainIndex) || !placed(typeIndex))
        return;
    const bool domain = domainIndex > first;
    const int nameIndex = NextTokenIndex(tokens, domain ? domainIndex : typeIndex);
    if (nameIndex < 0)
        return;
    int start = -1;
    // The type may follow AS or the name directly, as in CREATE DOMAIN d AS INT and CREATE DOMAIN
    // d INT. For CREATE TYPE it may follow FROM.
    if (domain) {
        const int as = IndexAfterToken(tokens, QStringLiteral("AS"));
        start = as >= 0 ? as : NextTokenIndex(tokens, nameIndex);
    } else {
        const int from = IndexAfterToken(tokens, QStringLiteral("FROM"), nameIndex);
        start = from >= 0 ? from : NextTokenIndex(tokens, nameIndex);
        // CREATE TYPE t AS ENUM (...): the type follows AS.
        if (ddlp_Is(tokens, start, "AS"))
            start = NextTokenIndex(tokens, start);
    }
    // A composite or table type has no data type of its own.
    if (start < 0 || start >= tokens.size() || tokens.at(start).isEmpty() || !tokens.at(start).front().isLetter())
        return;
    const QStringList parts = NameParts(tokens.at(nameIndex));
    const QString name = ddlp_Part(parts, 0);
    Status("Parsing domain definition \"%1\".", name);
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("domain_name"), name);
    ReadDataType(start, row, tokens);
    const Target target{ddlp_Part(parts, 2), ddlp_Part(parts, 1), QString()};
    // The default and the check get the domain's name and no column, and they add their rows
    // before the domains row.
    if (IndexOfToken(tokens, QStringLiteral("DEFAULT")) >= 0)
        ParseDefault(0, target, QString(), name, tokens);
    ParseCheck(target, name, QString(), tokens);
    AddRow(QStringLiteral("domains"), row);
}

// Reads a user type created by the older SQL Server call, such as EXEC sp_addtype 'Phone',
// 'varchar(20)'. The first two arguments are used, and the result is a domains row like that of
// CREATE TYPE.
void TBRNDDLParser::ParseAddType(const QStringList& tokens)
{
    const int procedure = IndexAfterToken(tokens, QStringLiteral("EXEC"));
    if (procedure < 0 || !UpperAZ(tokens.at(procedure)).contains(QLatin1String("SP_ADDTYPE")))
        return;
    int nameIndex = NextTokenIndex(tokens, procedure);
    if (nameIndex < 0)
        return;
    const QStringList parts = NameParts(ProcedureArgument(tokens, nameIndex));
    const int comma = IndexOfToken(tokens, QStringLiteral(","), nameIndex);
    int typeIndex = comma >= 0 ? NextTokenIndex(tokens, comma) : -1;
    if (typeIndex < 0)
        return;
    const QString typeText = ProcedureArgument(tokens, typeIndex);
    // The type is a quoted argument and so a single token. It is tokenised on its own to let
    // ReadDataType see the parts: varchar(20) gives VARCHAR with length 20.
    QStringList typeTokens;
    TokenizeSQL(typeText, typeTokens);
    const int typeStart = FirstTokenIndex(typeTokens);
    if (typeStart < 0)
        return;
    TBRNSettingsList row;
    row.SetValue(QStringLiteral("database_name"), ddlp_Part(parts, 2));
    row.SetValue(QStringLiteral("schema_name"), ddlp_Part(parts, 1));
    row.SetValue(QStringLiteral("domain_name"), ddlp_Part(parts, 0));
    Status("Parsing domain definition \"%1\".", ddlp_Part(parts, 0));
    ReadDataType(typeStart, row, typeTokens);
    AddRow(QStringLiteral("domains"), row);
}
