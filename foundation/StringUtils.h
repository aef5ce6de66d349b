// Text routines used throughout the program: position searches, splitting and
// joining, boolean and case forms of names, cleaning of names and lines, the
// template replace with optional groups, search and replace, a similarity
// measure, masking of delimited blocks, file appends and fixed-position dates.
//
// Positions are 1-based (0 means "not found"); "blank" is the space character.
// Comparisons are exact unless a routine says otherwise. "Without regard to
// case" means upper-casing both sides where only the letters a-z change,
// except where a string list's own look-up is used (then Qt's case-insensitive
// comparison applies; lists default to not case-sensitive).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

// A text that cannot be converted to a number or a date.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A regular expression that does not compile.
class ERegExError : public std::runtime_error {
public:
    explicit ERegExError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A file that cannot be created, opened or written by the append routines.
class EFileAppendError : public std::runtime_error {
public:
    explicit EFileAppendError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// ---------------------------------------------------------------------------
// Case

// The text with only the letters a-z upper-cased.
QString UpperAZ(const QString& text);
// Equal but for the case of the letters a-z.
bool SameTextAZ(const QString& a, const QString& b);

// ---------------------------------------------------------------------------
// Search and position

// First occurrence of SubText at or after Start (case-sensitive); 0 when none,
// when SubText is empty or longer than Text. A Start below 1 counts as 1.
int PosFrom(const QString& subText, const QString& text, int start);
// The same without regard to case (a-z only).
int PosTextFrom(const QString& subText, const QString& text, int start);
// Last occurrence of SubText lying entirely within the first N characters.
int LastPosBefore(const QString& subText, const QString& text, int n);
// Occurrences of SubText, overlapping ones included ("aaa" holds "aa" twice).
int CountOccurrences(const QString& text, const QString& subText);
bool StartsWithText(const QString& text, const QString& prefix);
bool EndsWithText(const QString& text, const QString& suffix);
bool StartsWithVowel(const QString& text);
// Value := the characters between Opening and the next Closing behind it;
// false (Value "") when either is missing.
bool ExtractBetween(const QString& text, const QString& opening, const QString& closing,
                    bool caseSensitive, QString& value);
// Position := the position behind Keyword (found without regard to case), 0
// when absent; Word := the characters from there up to a blank, CR, LF or end.
void GetWordAfter(const QString& text, const QString& keyword, int& position, QString& word);
// The lines behind the line "[[Name]]" up to the next line beginning with
// "[["; each followed by CR LF; "" when there is no such line.
QString GetSectionLines(const QStringList& lines, const QString& name,
                        Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// ---------------------------------------------------------------------------
// Split and join

// List := the pieces of Text cut at every Separator; an empty Text gives no
// piece, a trailing Separator an empty last piece, an empty Separator the
// whole Text.
void SplitText(const QString& text, QStringList& list, const QString& separator);
// Piece := the part before the first Separator, Text := the part behind it;
// without a Separator Piece := Text and Text := "".
void SplitOffFirst(QString& text, const QString& separator, QString& piece);
void SplitIntoStrings(QStringList& strings, const QString& text, const QString& separator);
QString JoinStrings(const QStringList& strings, const QString& separator);
// Cuts the first token off Text at the earliest separator of the list (the
// earlier separator in the list wins on equal positions). The last separator
// of the list is reported as "**"; "" when none was found.
void ExtractToken(QString& text, const QStringList& separators, QString& separator, QString& token);
void TokenizeText(const QString& text, QStringList& result, const QStringList& separators);
// For each string of Other, deletes the first matching entry of List.
void RemoveStrings(QStringList& list, const QStringList& other,
                   Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// ---------------------------------------------------------------------------
// Boolean text forms

QString BoolTo01(bool value);
QString BoolToTrueFalse(bool value);
QString BoolToYesNo(bool value);
bool IsYes(const QString& text);
bool IsOneOrYes(const QString& text);
bool IsTrueText(const QString& text);

// ---------------------------------------------------------------------------
// Numbers and dates

bool IsInteger(const QString& text);
bool IsAllDigits(const QString& text);
bool IsDigits(const QString& text);
// The value when IsInteger holds and it fits 32 bits; otherwise 0. Never throws.
int StrToIntSafe(const QString& text);
// Accepts "." and "," as the decimal separator; throws EConvertError.
double StrToFloatAnySeparator(const QString& text);
int IntMax(int a, int b);
int IntMin(int a, int b);
// "YYYY-MM-DD HH:NN:SS".
QString DateTimeToISOText(const QDateTime& value);
// Fields read at fixed positions; a blank text counts as 2000-01-01 00:00:01.
// An impossible date or time throws EConvertError.
QDateTime ISOTextToDateTime(const QString& text);
QDateTime ISOTextToDate(const QString& text);
bool IsNullVariant(const QVariant& value);

// ---------------------------------------------------------------------------
// Case of names

QString CapitalizeText(const QString& text);
// 0 as it is, 1 upper, 2 lower, 3 first character upper, 4 first character
// and every character behind a "_" upper, the rest lower.
QString ApplyCaseMode(int mode, const QString& text);
// Index of the text in "Mixed case", "Upper case", "Lower case",
// "First char upper case", "First char after \"_\" upper case"; 0 otherwise.
int CaseModeFromText(const QString& text);
// The texts of the case modes, in mode order.
QStringList CaseModeTexts();

// ---------------------------------------------------------------------------
// Cleaning and shaping

QString RemoveQuoteChars(const QString& text);
QString StripQuoteChars(const QString& text);
// A dotted path typed as text ("schema.table"): quote characters removed,
// every part between the delimiters. Names of model objects are quoted part
// by part with QuoteIdentifier instead, so that no character of theirs is lost.
QString QuoteQualifiedName(const QString& name, const QString& openQuote, const QString& closeQuote);
// One name between the delimiters, exactly as it is: every closing delimiter
// inside it doubled (the rule of SQL for "..", `..` and [..]). Without
// delimiters the name comes back unchanged.
QString QuoteIdentifier(const QString& name, const QString& openQuote, const QString& closeQuote);
// A name written between one pair of delimiters ([Order Lines], "Order" or
// `Order`, with no such delimiter inside) without them; any other name as it
// is, its quotes, brackets and dots being part of it.
QString UndelimitedName(const QString& name);
QString NormalizeTypeName(const QString& text);
int MaskLeadingSpaces(QString& text);
QString AddTrailingBackslash(const QString& text);
QString DeleteLastChar(const QString& text);
QString RemoveLeadingTabs(const QString& text);
QString TrimLinesRight(const QString& text);
QString RemoveEmptyLines(const QString& text);
QString TrimBlanks(const QString& text);
QString TrimLeadingBlanks(const QString& text);
QString TrimTrailingBlanks(const QString& text);
// Without the blanks and control characters (code 32 and below) at both ends,
// at the start only, or at the end only.
QString TrimControl(const QString& text);
QString TrimLeftControl(const QString& text);
QString TrimRightControl(const QString& text);
QString RemoveInvalidFileNameChars(const QString& text);
QString RemoveLineBreaks(const QString& text);
QString PadRight(const QString& text, QChar ch, int length);
QString PadLeft(const QString& text, QChar ch, int length);
QString RepeatText(const QString& text, int n);

// Cuts a text into lines at CR LF, CR or LF; a line break at the very end
// gives no further empty line ("" gives no line, "\r\n" one empty line).
QStringList TextToLines(const QString& text);
// The lines, each followed by CR LF.
QString LinesToText(const QStringList& lines);

// ---------------------------------------------------------------------------
// Templates, search and replace, similarity, masking

// Replaces every occurrence of Placeholder (without regard to case) by Value
// and resolves the optional "{...}" group around the first occurrence: the
// group disappears when Value is empty, else only its braces do.
QString FillTemplatePlaceholder(const QString& templ, const QString& placeholder, const QString& value);
// Whether the character at index ends a word (the text's start and end do):
// letters, digits (with their combining marks) and "_" are word characters,
// every other character is an edge. "ID" is no whole word in "CUSTOMER_ID".
bool IsWordEdge(const QString& text, qsizetype index);
// Plain mode returns 1 when NewText differs from Text, else 0; regular
// expression mode returns the number of matches. Without Replace each hit is
// wrapped in "<BOLD>" ... "</BOLD>". An empty SearchText finds nothing.
// A pattern that does not compile throws ERegExError.
int SearchAndReplaceText(const QString& text, const QString& searchText, const QString& replaceText,
                         bool caseSensitive, bool wholeWord, bool replace, bool useRegEx,
                         QString& newText);
// Percentage of the longer text's characters matched in order by the shorter.
int StringSimilarity(const QString& text1, const QString& text2);
// Takes the blocks between the delimiters out of Text. With a Prefix each block
// goes to Items and is replaced by "%" + Prefix + index + "%"; without one it
// is removed.
void MaskDelimitedBlocks(const QString& text, const QString& startDelimiter, const QString& endDelimiter,
                         QString& result, const QString& prefix, QStringList& items);

// ---------------------------------------------------------------------------
// File appends (create the file when missing; throw EFileAppendError).
// Texts are written in the single-byte character set (Latin-1); a character
// outside it cannot be stored and is written as "?". The QByteArray form
// writes the bytes as they are.

void AppendTextToFile(const QString& fileName, const QString& text);
void AppendTextToFile(const QString& fileName, const QByteArray& bytes);
void AppendStringsToFile(const QString& fileName, const QStringList& strings);
void AppendLinesToFile(const QString& fileName, const QString& text);
