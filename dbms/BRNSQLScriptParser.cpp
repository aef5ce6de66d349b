#include "dbms/BRNSQLScriptParser.h"

#include "foundation/StringUtils.h"

#include <stdexcept>

namespace {

bool sqlsp_IsSpaceOrEnd(const TBRNToken& t)
{
    return t.Kind == tkWhitespace || t.Kind == tkEnd;
}

bool sqlsp_HasLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

// The text in upper case (letters a-z) begins with the prefix.
bool sqlsp_StartsWithUpper(QStringView s, QLatin1StringView prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t c = s.at(i).unicode();
        if (c >= 'a' && c <= 'z')
            c -= 32;
        if (c != char16_t(uchar(prefix.at(i).toLatin1())))
            return false;
    }
    return true;
}

const QLatin1StringView sqlsp_SetTerm("SET TERM ");
const QLatin1StringView sqlsp_Delimiter("DELIMITER ");

bool sqlsp_IsLineComment(const TBRNToken& t)
{
    return t.Kind == tkComment && t.Text.startsWith(QLatin1String("//"));
}

// A dropped comment still separates the tokens around it; a line comment
// leaves its line break.
TBRNToken sqlsp_CommentAsWhitespace(const TBRNToken& t)
{
    QString text = QStringLiteral(" ");
    if (t.Text.startsWith(QLatin1String("//"))) {
        qsizetype k = t.Text.size();
        while (k > 2 && (t.Text.at(k - 1) == u'\r' || t.Text.at(k - 1) == u'\n'))
            --k;
        if (k < t.Text.size())
            text = t.Text.mid(k);
    }
    return TBRNToken{text, tkWhitespace};
}

// The text without its leading blanks and control characters begins with the
// prefix (upper-casing a-z); no copy of a long statement is made.
bool sqlsp_TrimmedStartsWith(const QString& s, QLatin1StringView prefix)
{
    qsizetype b = 0;
    while (b < s.size() && s.at(b).unicode() <= 32)
        ++b;
    return sqlsp_StartsWithUpper(QStringView(s).mid(b), prefix);
}

bool sqlsp_IsDelimiterLine(const QString& line)
{
    return sqlsp_TrimmedStartsWith(line, sqlsp_Delimiter);
}

// Trim(s) followed by one blank, in place: a statement is never copied whole
// for each blank of compact mode.
void sqlsp_TrimAndBlank(QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1).unicode() <= 32)
        --e;
    s.truncate(e);
    if (!s.isEmpty() && s.front().unicode() <= 32)
        s = TrimControl(s);
    s += QLatin1Char(' ');
}

// The first word after "DELIMITER ".
// Where the text begins after the comments and blanks it begins with:
// comments written before a "DELIMITER x" line (a script's section captions)
// leave it a directive. -1 inside an open comment.
qsizetype sqlsp_LeadingCommentsEnd(const QString& s)
{
    qsizetype b = 0;
    const qsizetype n = s.size();
    for (;;) {
        while (b < n && s.at(b).unicode() <= 32)
            ++b;
        if (b + 1 < n && s.at(b) == u'/' && s.at(b + 1) == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), b + 2);
            if (close < 0)
                return -1;
            b = close + 2;
        } else if (b + 1 < n && s.at(b) == u'-' && s.at(b + 1) == u'-') {
            while (b < n && s.at(b) != u'\n' && s.at(b) != u'\r')
                ++b;
        } else {
            return b;
        }
    }
}

// The "DELIMITER x" line the text is (after its leading comments); "" when none.
QString sqlsp_DelimiterDirective(const QString& s)
{
    const qsizetype b = sqlsp_LeadingCommentsEnd(s);
    if (b < 0 || !sqlsp_StartsWithUpper(QStringView(s).mid(b), sqlsp_Delimiter))
        return QString();
    return s.mid(b);
}

QString sqlsp_DelimiterWord(const QString& line)
{
    const QString rest = TrimControl(TrimControl(line).mid(sqlsp_Delimiter.size()));
    qsizetype k = 0;
    while (k < rest.size() && rest.at(k).unicode() > 32)
        ++k;
    return rest.left(k);
}

} // namespace

TBRNSQLScriptParser::TBRNSQLScriptParser(std::shared_ptr<TBRNTokenizer> tokenizer)
    : Tokenizer(std::move(tokenizer))
{
}

TBRNSQLScriptParser TBRNSQLScriptParser::CreateWithTokenizer()
{
    return TBRNSQLScriptParser(std::make_shared<TBRNTokenizer>());
}

void TBRNSQLScriptParser::Reset()
{
    Statements.clear();
    PendingText.clear();
    Terminator = QStringLiteral(";");
}

QString TBRNSQLScriptParser::GetStatement(int index) const
{
    if (index < 0 || index >= Statements.size())
        throw std::out_of_range("Statement index out of range");
    return Statements.at(index);
}

bool TBRNSQLScriptParser::StartsWith(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix);
}

bool TBRNSQLScriptParser::EndsWith(const QString& text, const QString& suffix)
{
    return !suffix.isEmpty() && text.endsWith(suffix);
}

int TBRNSQLScriptParser::CountChar(const QString& text, QChar c)
{
    return int(text.count(c));
}

// A statement is complete: add it, or take it as a directive.
void TBRNSQLScriptParser::finishStatement(QString& current)
{
    if (Compact)
        current = TrimControl(current);
    if (!current.isEmpty()) {
        const QString r = Compact ? current : TrimControl(current);
        bool directive = false;
        if (TerminatorStyle == tsTerminator) {
            if (sqlsp_StartsWithUpper(r, sqlsp_SetTerm)) {
                Terminator = TrimControl(r.mid(sqlsp_SetTerm.size()));
                directive = true;
            } else if (sqlsp_StartsWithUpper(r, sqlsp_Delimiter)) {
                Terminator = TrimControl(r.mid(sqlsp_Delimiter.size()));
                directive = true;
            }
        }
        if (!directive) {
            // Whitespace before the terminator is not part of the statement.
            if (!Compact)
                current = TrimRightControl(current);
            if (TerminatorStyle == tsBlankLine && current.endsWith(QLatin1Char(';')))
                current.chop(1);
            current = Compact ? TrimControl(current) : TrimRightControl(current);
            if (!current.isEmpty())
                Statements.append(current);
        }
    }
    current.clear();
}

// Appends a token that neither ends the statement nor is collapsed whitespace.
void TBRNSQLScriptParser::appendToken(QString& current, const TBRNTokenDynArray& tokens, qsizetype i) const
{
    const TBRNToken& token = tokens.at(i);
    QString t = token.Text;
    if (token.Kind == tkWhitespace && !t.isEmpty()) {
        const bool nextIsLast = i + 1 >= tokens.size() - 1;
        const TBRNToken* next = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
        if (current.isEmpty() || nextIsLast || (next && (next->Kind == tkWhitespace || next->Text == Terminator)))
            t.clear();
    }
    if (current.isEmpty() && TrimControl(t).isEmpty())
        t.clear();
    current += t;
}

void TBRNSQLScriptParser::Parse(const QString& text)
{
    if (!Tokenizer)
        throw std::runtime_error("Tokenizer is not defined");

    // "--" comments are SQL's own: a terminator in them ends nothing.
    TBRNTokenDynArray tokens = Tokenizer->Tokenize(text, TBRNTokenizer::DashComments);
    if (Compact) {
        // Comments are dropped, but still separate what stands around them; a
        // line comment keeps its line break. With a terminator text, line
        // comments stay: "//" may be the terminator or follow "DELIMITER ".
        for (TBRNToken& t : tokens) {
            if (t.Kind != tkComment || (TerminatorStyle == tsTerminator && sqlsp_IsLineComment(t)))
                continue;
            t = sqlsp_CommentAsWhitespace(t);
        }
    }

    QString current = PendingText;
    if (TerminatorStyle == tsTerminator && !sqlsp_HasLineBreak(current) && sqlsp_IsDelimiterLine(current)) {
        // A "DELIMITER x" line at the end of the last piece.
        Terminator = sqlsp_DelimiterWord(current);
        current.clear();
    }
    if (!current.isEmpty())
        current += Compact ? QStringLiteral(" ") : QStringLiteral("\n");
    PendingText.clear();
    Statements.clear();

    const qsizetype n = tokens.size();
    qsizetype i = 0;
    while (i < n) {
        bool found = false;
        const TBRNToken& first = tokens.at(i);

        switch (TerminatorStyle) {
        case tsSemicolon:
            found = first.Text == QLatin1String(";");
            break;
        case tsGo:
            found = first.Text.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0;
            break;
        case tsTerminator:
            if (sqlsp_IsLineComment(first)) {
                // The tokenizer reads a "//" terminator as a line comment; what
                // follows it on the line stays a comment.
                found = Terminator.startsWith(QLatin1String("//"))
                        && first.Text.startsWith(Terminator, Qt::CaseInsensitive);
            } else if (!sqlsp_IsSpaceOrEnd(first)) {
                // A terminator the tokenizer cuts into several tokens ("$$") is
                // collected from the tokens that follow without whitespace.
                QString w = first.Text;
                qsizetype j = i;
                while (Terminator.size() > w.size() && !sqlsp_IsSpaceOrEnd(tokens.at(j)) && j + 1 < n) {
                    ++j;
                    if (!sqlsp_IsSpaceOrEnd(tokens.at(j)))
                        w += tokens.at(j).Text;
                }
                if (!Terminator.isEmpty() && w.compare(Terminator, Qt::CaseInsensitive) == 0) {
                    found = true;
                    i = j;
                }
                // Not found: only this token is taken as text; the next one is
                // tested again, so "END$$" ends at "$$".
            }
            break;
        case tsBlankLine:
            if (first.Kind == tkWhitespace) {
                // A run of whitespace with two line feeds is a blank line; so is
                // one more line break after a line comment (which holds its own).
                QString w = first.Text;
                qsizetype j = i;
                while (w.count(QLatin1Char('\n')) < 2 && tokens.at(j).Kind == tkWhitespace && j + 1 < n) {
                    ++j;
                    if (tokens.at(j).Kind == tkWhitespace)
                        w += tokens.at(j).Text;
                }
                found = tokens.at(j).Kind == tkWhitespace || current.endsWith(QLatin1Char('\n'));
                if (!found && !current.isEmpty())
                    sqlsp_TrimAndBlank(current);
                // Goes on with the last token read (not whitespace unless found).
                i = j;
            }
            break;
        default:
            break;
        }

        const TBRNToken& token = tokens.at(i);
        if (found) {
            finishStatement(current);
            if (token.Kind == tkEnd)
                break;
            // Blank-line style: a token read past the blank line begins the
            // next statement.
            if (TerminatorStyle == tsBlankLine && token.Kind != tkWhitespace)
                appendToken(current, tokens, i);
        } else if (token.Kind == tkEnd) {
            break;
        } else if (TerminatorStyle == tsTerminator && sqlsp_HasLineBreak(token.Text)
                   && (token.Kind == tkWhitespace || token.Kind == tkComment)
                   && !sqlsp_DelimiterDirective(current).isEmpty()
                   && sqlsp_IsDelimiterLine(
                       sqlsp_DelimiterDirective(token.Kind == tkComment ? current + token.Text : current))) {
            // "DELIMITER x" is a directive of its own line: it ends at the line
            // break, as the command-line clients read it.
            Terminator =
                sqlsp_DelimiterWord(sqlsp_DelimiterDirective(token.Kind == tkComment ? current + token.Text : current));
            current.clear();
        } else if (Compact && (token.Kind == tkWhitespace || token.Kind == tkComment)) {
            if (!current.isEmpty())
                sqlsp_TrimAndBlank(current);
        } else {
            appendToken(current, tokens, i);
        }
        ++i;
    }

    if (Compact)
        current = TrimControl(current);
    if (!current.isEmpty())
        PendingText = current;
}
