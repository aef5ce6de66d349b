// Routines that work on SQL text without a full parser: the column data-type
// text parser, the simple SQL token list and its searches, protection of
// quoted literals, and the comment strippers.
//
// The token list of these routines is a plain string list cut at a fixed set
// of separators (TokenizeSQL). Word comparisons ignore the case of the
// letters a-z.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// ---------------------------------------------------------------------------
// Quoted texts and comments, found in one left-to-right pass

// Which quotes and comments a dialect knows. Apostrophe texts, double-quoted
// names, "--" line comments and "/*...*/" block comments are always known.
struct TSQLSkipRules {
    bool BackslashEscapes = false;   // MySQL: a backslash escapes the next character in '...' and "..."
    bool EscapeStringPrefix = false; // PostgreSQL: a backslash escapes in E'...'
    bool Brackets = true;            // [name]
    bool Backquotes = true;          // `name`
    bool DollarQuotes = false;       // PostgreSQL: $$...$$ and $tag$...$tag$
    bool NestedBlockComments = false;
    bool DashNeedsBlank = false;     // MySQL: "--" is a comment only before a blank, a control character or the end
    bool HashComments = false;       // "# " at a line start or after a blank
    bool HashAnywhere = false;       // with HashComments: every "#" (the MySQL client's rule)
    bool RemComments = false;        // "REM " first on a line
    bool SlashComments = false;      // "//" to the line end
    bool BraceComments = false;      // {...}
};

enum class TSQLSpanKind { None, Text, Name, DollarText, LineComment, BlockComment };

// A quoted text or comment: [Start, End). An unclosed one runs to the end of
// the text. A line comment ends before its line break.
struct TSQLSpan {
    TSQLSpanKind Kind = TSQLSpanKind::None;
    qsizetype End = 0;
    bool Closed = false;
};

// The rules of a dialect name ("mysql", "postgresql", ...; any case); the
// others get the common rules.
TSQLSkipRules SQLSkipRulesForDialect(const QString& dialect);
// The quoted text or comment that starts at position i, or Kind None. Inside
// a quoted text a doubled closing delimiter stays inside; a quote inside a
// comment or inside another kind of quoted text opens nothing, since the
// caller goes on after End.
TSQLSpan SQLSpanAt(const QString& text, qsizetype i, const TSQLSkipRules& rules);
// Calls visit(start, span) for every quoted text and comment, left to right.
template <class Visit>
void ForEachSQLSpan(const QString& text, const TSQLSkipRules& rules, Visit&& visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind == TSQLSpanKind::None) {
            ++i;
            continue;
        }
        visit(i, span);
        i = span.End > i ? span.End : i + 1;
    }
}
// The position of the first ch at or after from that lies outside quoted
// texts and comments; -1 when none.
qsizetype IndexOfCharOutsideQuotes(const QString& text, QChar ch, qsizetype from, const TSQLSkipRules& rules);
// The text cut at every ch outside quoted texts ("s"."t.x" gives "s" and "t.x").
QStringList SplitOutsideQuotes(const QString& text, QChar ch, const TSQLSkipRules& rules);

// ---------------------------------------------------------------------------
// Column data-type text

// The parts of a type text as a database reports it: "int(11) unsigned
// zerofill", "enum('a','b')", "decimal(10,2)", "int identity(1,1)".
struct TBRNDataTypeText {
    QString Name;                  // first token, upper-cased and unquoted
    QString Length = QStringLiteral("0");  // as written ("MAX" stays)
    int Precision = 0;
    bool AutoNumber = false;
    int Seed = 0;
    int Increment = 1;
    bool ZeroFill = false;
    bool Unsigned = false;
    QString Items;                 // ENUM and SET items, joined with ","
};

TBRNDataTypeText ParseDataTypeTextParts(const QString& typeText);

// Sets a data type from the text, in this order: SetDataType, SetLength,
// SetPrecision, SetAutoNumber, SetZeroFill, SetUnsigned, SetItems, and for an
// autonumber type SetSeed and SetIncrement.
template <class DataType>
void ParseDataTypeText(const QString& typeText, DataType& dataType)
{
    const TBRNDataTypeText parts = ParseDataTypeTextParts(typeText);
    dataType.SetDataType(parts.Name);
    dataType.SetLength(parts.Length);
    dataType.SetPrecision(parts.Precision);
    dataType.SetAutoNumber(parts.AutoNumber);
    dataType.SetZeroFill(parts.ZeroFill);
    dataType.SetUnsigned(parts.Unsigned);
    dataType.SetItems(parts.Items);
    if (parts.AutoNumber) {
        dataType.SetSeed(parts.Seed);
        dataType.SetIncrement(parts.Increment);
    }
}

// Removes identifier quotes: "..." , '...', [...]; "s"."t" and [dbo].[t]
// become s.t and dbo.t.
QString UnquoteIdentifier(const QString& text);

// Replaces every literal delimited by the quote character (a doubled quote
// inside stays part of it), then every bracketed text, by "%s" n "%", where n
// is the literal's index in the list; the literals are appended to the list
// as written.
QString ProtectLiterals(const QString& text, QChar quote, QStringList& literals);
// Puts the literals back. A marker inside a restored literal is not expanded;
// a marker whose number is no index of the list is removed.
QString RestoreLiterals(const QString& text, const QStringList& literals);

// ---------------------------------------------------------------------------
// SQL token lists

// Appends the tokens of the text: " ", "(", ")", ",", ";", ">", "<" and "="
// are tokens of their own, a line break is an empty token, the text between
// them is a token; the list always ends with an empty token, and with two
// when the text ends in a word. Tabs count as blanks. Line breaks are CR LF,
// a lone LF or a lone CR.
void TokenizeSQL(const QString& text, QStringList& tokens);
// The tokens concatenated, an empty token written as CR LF.
QString JoinTokens(const QStringList& tokens);
// An empty token (a line break) or a single blank.
bool IsBlankToken(const QString& token);

// Searches; an index below 0 or past the end finds nothing.
int NextNonBlankToken(const QStringList& tokens, int start);
int FirstTokenIndex(const QStringList& tokens);
int NextTokenIndex(const QStringList& tokens, int index);
QString GetNextToken(const QStringList& tokens, int index);
int PreviousTokenIndex(const QStringList& tokens, int index);
QString GetPreviousToken(const QStringList& tokens, int index);
bool FirstTokenIs(const QStringList& tokens, const QString& word);
bool LastTokenIs(const QStringList& tokens, const QString& word);
int IndexOfToken(const QStringList& tokens, const QString& word, int start = 0);
int IndexOfTokenContaining(const QStringList& tokens, const QString& text, int start = 0);
int IndexAfterToken(const QStringList& tokens, const QString& word, int start = 0);
void GetTokenAfter(const QStringList& tokens, const QString& word, int start, QString& text);
int IndexAfterTokenPair(const QStringList& tokens, const QString& word1, const QString& word2, int start = 0);
void GetTokenAfterPair(const QStringList& tokens, const QString& word1, const QString& word2, int start,
                       QString& text);
int IndexOfTokenPair(const QStringList& tokens, const QString& word1, const QString& word2, int start = 0);
int IndexBeforeTokenBackward(const QStringList& tokens, const QString& word, int start);

// The index of the first token from the start equal to the word outside
// parentheses; the tokens passed over are appended to the collected list
// (which is cleared when the word is not found, giving -1).
int FindTokenAtTopLevel(const QStringList& tokens, const QString& word, int start, QStringList& collected);
// The parts between the top-level separators (n separators give n + 1 parts).
void SplitTokensAtTopLevel(const QString& separator, const QStringList& tokens, QList<QStringList>& parts);
// Takes out of the tokens the last top-level part (cut at the separator) in
// which the keyword is followed by the value word; the text becomes the rest
// of that part after the value word, joined. Nothing changes when no part
// qualifies.
void ExtractOptionClause(QStringList& tokens, const QString& keyword, const QString& valueWord, QString& text,
                         const QString& separator);

// Deletes the lines that are blank after trimming at the end of the list,
// then those at its start.
void TrimBlankLines(QStringList& lines);

// ---------------------------------------------------------------------------
// Comments

// Removes "{...}", "/*...*/", "#", "--", "//" and "REM " comments outside
// quoted text, in place; only the first character of each argument counts.
void StripScriptComments(QStringList& lines, const QString& openingQuote, const QString& closingQuote,
                         const QString& escapeChar);
// Removes the comments of a dialect (see TSQLSkipRules) from the lines; quoted
// texts and delimited names stay whole, whatever they hold. A "--#SET"
// directive line of DB2's command line processor stays.
void StripSQLComments(QStringList& lines, const TSQLSkipRules& rules);
// The same for a text, joined again with CR LF after every line.
QString StripComments(const QString& text, const QString& openingQuote, const QString& closingQuote,
                      const QString& escapeChar);
// Removes comments with no regard to quotes.
QString RemoveSQLComments(const QString& text);
// Removes every stretch from a begin marker through the next end marker
// (markers found ignoring case).
QString RemoveDelimitedText(const QString& beginMarker, const QString& endMarker, const QString& text);

// ---------------------------------------------------------------------------
// Terminators

// The statement trimmed of blanks, CRs and LFs, without a trailing terminator
// (compared ignoring case; "#13#10" in the stored terminator is dropped). A
// terminator that starts with a letter, digit or "_" ("GO") is cut only at a
// word boundary: "flamingo" keeps its "go".
QString StripTrailingTerminator(const QString& statement, const QString& terminator);
