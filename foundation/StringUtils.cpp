/*
 * Works on QString texts: searching, splitting, converting, quoting, trimming, filling templates,
 * masking and appending to files. Nothing is kept between calls; results come back as return
 * values or through reference parameters. Positions handed to callers count from 1 with 0 for "not
 * found", while QString counts from 0 and gives -1, so steps of one between the two recur. The
 * line-based functions pass through TextToLines and LinesToText, which turn mixed line breaks into
 * CR LF, and the file appends end in strutil_writeAppend, which raises on failure.
 */
#include "foundation/StringUtils.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cstdlib>
#include <vector>

namespace {

// Changes a to z and leaves letters such as ä alone, whatever the locale.
QChar strutil_upperAZ(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

bool strutil_isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A blank or a control character.
bool strutil_isBlankOrControl(QChar c) { return c.unicode() <= 32; }

// The rebuilt lines of RemoveLeadingTabs and TrimLinesRight: a result that is
// one empty line counts as no text unless the input was exactly one line break.
QString strutil_rebuildLines(const QStringList& lines, const QString& input)
{
    // LinesToText ends the last line too, so a text of one tab, stripped of it, comes back as a
    // lone CR LF. The test below turns that into an empty text.
    const QString result = LinesToText(lines);
    if (result == QLatin1String("\r\n") && input != QLatin1String("\r\n"))
        return QString();
    return result;
}

// mid() beyond the end gives an empty text, which does not convert, so a missing field and an
// unreadable one both take the fallback.
int strutil_fieldOr(const QString& text, int start, int length, int fallback)
{
    bool ok = false;
    const int v = text.mid(start, length).trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

void strutil_writeAppend(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EFileAppendError(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw EFileAppendError(QStringLiteral("Cannot write to file \"%1\": %2").arg(fileName, file.errorString()));
    // Written bytes may still sit in the buffer. close() flushes them, so the error state is asked
    // once more afterwards; without that, a full disk could go unnoticed.
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw EFileAppendError(QStringLiteral("Cannot write to file \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace

// Keeps the length of the text, one character for one. The searches below rely on this: a position
// found in the folded copy is valid in the original. QString::toUpper() would break it, as it
// turns "ß" into "SS".
QString UpperAZ(const QString& text)
{
    QString r = text;
    for (QChar& c : r)
        c = strutil_upperAZ(c);
    return r;
}

bool SameTextAZ(const QString& a, const QString& b)
{
    // Equal lengths are also what makes b.at(i) valid in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (strutil_upperAZ(a.at(i)) != strutil_upperAZ(b.at(i)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Search and position

int PosFrom(const QString& subText, const QString& text, int start)
{
    if (subText.isEmpty() || subText.size() > text.size())
        return 0;
    if (start < 1)
        start = 1;
    if (start > text.size())
        return 0;
    // The +1 turns index into position and -1 into 0. "b" in "abcb" from 3 is searched from index
    // 2, found at index 3 and returned as 4.
    return int(text.indexOf(subText, start - 1, Qt::CaseSensitive)) + 1;
}

int PosTextFrom(const QString& subText, const QString& text, int start)
{
    return PosFrom(UpperAZ(subText), UpperAZ(text), start);
}

// The match must lie wholly within the first n characters: "ab" in "abab" gives 3 for n = 4, but 1
// for n = 3, where the second match is cut off.
int LastPosBefore(const QString& subText, const QString& text, int n)
{
    if (subText.isEmpty())
        return 0;
    if (n > text.size())
        n = int(text.size());
    if (n < subText.size())
        return 0;
    return int(text.left(n).lastIndexOf(subText)) + 1;
}

int CountOccurrences(const QString& text, const QString& subText)
{
    if (subText.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = text.indexOf(subText, from, Qt::CaseSensitive);
        if (i < 0)
            return count;
        ++count;
        // Moves on by one character, not by the length of the match, so overlapping matches count:
        // "aa" occurs twice in "aaa".
        from = i + 1;
    }
}

bool StartsWithText(const QString& text, const QString& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return UpperAZ(text.left(prefix.size())) == UpperAZ(prefix);
}

bool EndsWithText(const QString& text, const QString& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return UpperAZ(text.right(suffix.size())) == UpperAZ(suffix);
}

bool StartsWithVowel(const QString& text)
{
    if (text.isEmpty())
        return false;
    return QStringLiteral("AEIOU").contains(strutil_upperAZ(text.at(0)));
}

bool ExtractBetween(const QString& text, const QString& opening, const QString& closing,
                    bool caseSensitive, QString& value)
{
    value.clear();
    // The search runs on copies folded for comparison, but the value is cut from the original text
    // and keeps its spelling. When either delimiter is missing, the value stays empty.
    const QString t = caseSensitive ? text : UpperAZ(text);
    const QString o = caseSensitive ? opening : UpperAZ(opening);
    const QString c = caseSensitive ? closing : UpperAZ(closing);
    const qsizetype p = t.indexOf(o);
    if (p < 0)
        return false;
    const qsizetype from = p + o.size();
    const qsizetype q = t.indexOf(c, from);
    if (q < 0)
        return false;
    value = text.mid(from, q - from);
    return true;
}

// The word starts directly behind the keyword, so a separating blank belongs in the keyword: in
// "from T x", "from " gives position 6 and "T", while "from" gives position 5 and an empty word.
// Position 0 means the keyword was not found.
void GetWordAfter(const QString& text, const QString& keyword, int& position, QString& word)
{
    word.clear();
    const int p = PosTextFrom(keyword, text, 1);
    if (p == 0) {
        position = 0;
        return;
    }
    position = p + int(keyword.size());
    qsizetype end = position - 1;
    while (end < text.size()) {
        const QChar c = text.at(end);
        if (c == u' ' || c == u'\r' || c == u'\n')
            break;
        ++end;
    }
    word = text.mid(position - 1, end - (position - 1));
}

// Takes the lines behind the first line that equals the header in full, up to the next line
// starting with "[[". A missing section and one without lines both give an empty text.
QString GetSectionLines(const QStringList& lines, const QString& name, Qt::CaseSensitivity cs)
{
    const QString header = QStringLiteral("[[") + name + QStringLiteral("]]");
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).compare(header, cs) == 0) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return QString();
    QString result;
    for (qsizetype i = at + 1; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("[[")))
            break;
        result += lines.at(i) + QStringLiteral("\r\n");
    }
    return result;
}

// ---------------------------------------------------------------------------
// Split and join

void SplitText(const QString& text, QStringList& list, const QString& separator)
{
    // Empty text leaves the list empty, where split() would return one empty part. Empty parts
    // inside are kept: "a,,b," gives "a", "", "b" and "".
    list.clear();
    if (text.isEmpty())
        return;
    if (separator.isEmpty()) {
        list.append(text);
        return;
    }
    list = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Without a separator in it, the whole text becomes the piece and the text is emptied, which is
// what ends the loop in SplitIntoStrings. "a,b,c" gives "a" and leaves "b,c".
void SplitOffFirst(QString& text, const QString& separator, QString& piece)
{
    const qsizetype i = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (i < 0) {
        piece = text;
        text.clear();
        return;
    }
    piece = text.left(i);
    text = text.mid(i + separator.size());
}

void SplitIntoStrings(QStringList& strings, const QString& text, const QString& separator)
{
    strings.clear();
    // Noted beforehand, because the loop ends on an empty rest and cannot tell "a,b" from "a,b,".
    // The second form gets its last, empty item after the loop.
    const bool trailing = !separator.isEmpty() && text.endsWith(separator);
    QString rest = text;
    QString piece;
    while (!rest.isEmpty()) {
        SplitOffFirst(rest, separator, piece);
        strings.append(piece);
    }
    if (trailing)
        strings.append(QString());
}

QString JoinStrings(const QStringList& strings, const QString& separator)
{
    return strings.join(separator);
}

// Cuts the text at the separator that starts earliest and hands back what stood before it. When
// two start at the same place, the one listed first wins, so a longer separator belongs before its
// own beginning.
void ExtractToken(QString& text, const QStringList& separators, QString& separator, QString& token)
{
    qsizetype best = -1;   // 0-based start of the winning separator
    qsizetype winner = -1; // its index in the list
    for (qsizetype i = 0; i < separators.size(); ++i) {
        const QString& s = separators.at(i);
        if (s.isEmpty())
            continue;
        // The first hit sets the mark; later separators are sought up to and including that
        // character. One that starts earlier but reaches beyond it is not seen: in "xabc" with "b"
        // then "abc", "b" wins.
        if (best < 0) {
            const qsizetype p = text.indexOf(s);
            if (p >= 0) {
                best = p;
                winner = i;
            }
        } else {
            // Only among the first P characters, and only when it starts before P.
            const qsizetype p = text.left(best + 1).indexOf(s);
            if (p >= 0 && p < best) {
                best = p;
                winner = i;
            }
        }
        if (best == 0)
            break;
    }
    if (winner < 0) {
        separator.clear();
        token = text;
        text.clear();
        return;
    }
    const QString& found = separators.at(winner);
    // The last separator in the list is reported as "**" instead of its own text, so a list of one
    // reports "**" for each cut.
    separator = (winner == separators.size() - 1) ? QStringLiteral("**") : found;
    token = text.left(best);
    text = text.mid(best + found.size());
}

void TokenizeText(const QString& text, QStringList& result, const QStringList& separators)
{
    QString rest = text;
    QString separator;
    QString token;
    // Each pass consumes at least one character or empties the rest, so the loop ends. Empty
    // tokens are left out, but their separators are still listed.
    while (!rest.isEmpty()) {
        ExtractToken(rest, separators, separator, token);
        if (!token.isEmpty())
            result.append(token);
        result.append(separator);
    }
    // The rest is empty by now, so this adds a closing empty item. "a,b" with separators "," and
    // ";" gives "a", ",", "b", "", "": the first empty item is the missing separator after "b".
    // Existing items of the result stay in front.
    result.append(rest);
}

void RemoveStrings(QStringList& list, const QStringList& other, Qt::CaseSensitivity cs)
{
    // An entry removes one match at most. With "a" twice in the list and once in the other, one
    // "a" remains.
    for (const QString& s : other) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).compare(s, cs) == 0) {
                list.removeAt(i);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Boolean text forms

QString BoolTo01(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString BoolToTrueFalse(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
QString BoolToYesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

bool IsYes(const QString& text) { return UpperAZ(text) == QLatin1String("YES"); }

bool IsOneOrYes(const QString& text) { return text == QLatin1String("1") || IsYes(text); }

bool IsTrueText(const QString& text)
{
    if (text == QLatin1String("1"))
        return true;
    // The text is compared untrimmed, so " yes" is false, as is every other word.
    const QString u = UpperAZ(text);
    return u == QLatin1String("YES") || u == QLatin1String("TRUE") || u == QLatin1String("Y");
}

// ---------------------------------------------------------------------------
// Numbers and dates

bool IsInteger(const QString& text)
{
    // Requiring a character behind the sign rejects "-" and the empty text. A plus sign is not
    // accepted.
    const qsizetype from = text.startsWith(u'-') ? 1 : 0;
    return text.size() > from && IsAllDigits(text.mid(from));
}

// True for an empty text, so IsInteger and IsDigits test the length themselves.
bool IsAllDigits(const QString& text)
{
    for (QChar c : text)
        if (!strutil_isDigit(c))
            return false;
    return true;
}

bool IsDigits(const QString& text) { return !text.isEmpty() && IsAllDigits(text); }

int StrToIntSafe(const QString& text)
{
    if (!IsInteger(text))
        return 0;
    bool ok = false;
    // Digits alone do not make it fit: "99999999999" passes IsInteger, overflows here and gives 0.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

double StrToFloatAnySeparator(const QString& text)
{
    QString t = text.trimmed();
    // Both "1,5" and "1.5" give 1.5 under every user locale. Thousands separators are not
    // supported: "1.234,5" becomes "1.234.5" and raises.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }

// Uses the value's own date and time without converting the time zone, and drops milliseconds. The
// zero padding puts the fields where ISOTextToDateTime looks for them.
QString DateTimeToISOText(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const QChar zero(u'0');
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.year(), 4, 10, zero)
        .arg(d.month(), 2, 10, zero)
        .arg(d.day(), 2, 10, zero)
        .arg(t.hour(), 2, 10, zero)
        .arg(t.minute(), 2, 10, zero)
        .arg(t.second(), 2, 10, zero);
}

QDateTime ISOTextToDateTime(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("2000-01-01 00:00:01") : text;
    // Fields are read by position and the characters between them are not looked at, so
    // "2024-03-05T10:20:30" works as well. Missing parts take their fallback: "2024-07" is the
    // first of July at midnight.
    const int year = strutil_fieldOr(t, 0, 4, 0);
    const int month = strutil_fieldOr(t, 5, 2, 1);
    const int day = strutil_fieldOr(t, 8, 2, 1);
    const int hour = strutil_fieldOr(t, 11, 2, 0);
    const int minute = strutil_fieldOr(t, 14, 2, 0);
    const int second = strutil_fieldOr(t, 17, 2, 0);
    const QDate date(year, month, day);
    // An unreadable year falls back to 0 and raises here. Month 13 raises too, because it is a
    // readable number and gets no fallback.
    if (year < 1 || !date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    if (!QTime::isValid(hour, minute, second, 0))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return QDateTime(date, QTime(hour, minute, second));
}

// Ignores whatever follows the day, so "2024-03-05 10:20:30" gives midnight of that day. Blank
// text gives the default date.
QDateTime ISOTextToDate(const QString& text)
{
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("2000-01-01") : text;
    const int year = strutil_fieldOr(t, 0, 4, 0);
    const int month = strutil_fieldOr(t, 5, 2, 1);
    const int day = strutil_fieldOr(t, 8, 2, 1);
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return QDateTime(date, QTime(0, 0));
}

bool IsNullVariant(const QVariant& value) { return !value.isValid() || value.isNull(); }

// ---------------------------------------------------------------------------
// Case of names

QString CapitalizeText(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Unlike UpperAZ this follows Unicode, so "ÄRGER" becomes "Ärger".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

QString ApplyCaseMode(int mode, const QString& text)
{
    if (text.isEmpty())
        return QString();
    // The mode is an index into CaseModeTexts. Mode 0 and unknown numbers return the text
    // unchanged.
    switch (mode) {
    case 1:
        return text.toUpper();
    case 2:
        return text.toLower();
    case 3:
        return CapitalizeText(text);
    case 4: {
        // Lower case comes first, so that just the starts of words stand out: "ORDER_ITEM" becomes
        // "Order_Item".
        QString r = text.toLower();
        for (qsizetype i = 0; i < r.size(); ++i)
            if (i == 0 || r.at(i - 1) == u'_')
                r[i] = r.at(i).toUpper();
        return r;
    }
    default:
        return text;
    }
}

// The order is the numbering that ApplyCaseMode switches on, so a new text belongs at the end
// together with a case there.
QStringList CaseModeTexts()
{
    return {QStringLiteral("Mixed case"), QStringLiteral("Upper case"), QStringLiteral("Lower case"),
            QStringLiteral("First char upper case"), QStringLiteral("First char after \"_\" upper case")};
}

int CaseModeFromText(const QString& text)
{
    // The comparison is exact; an unknown text falls back to 0, mixed case.
    const qsizetype i = CaseModeTexts().indexOf(text);
    return i < 0 ? 0 : int(i);
}

// ---------------------------------------------------------------------------
// Cleaning and shaping

QString RemoveQuoteChars(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (c != u'[' && c != u']' && c != u'"' && c != u'\'' && c != u'`')
            r.append(c);
    return r;
}

QString StripQuoteChars(const QString& text) { return RemoveQuoteChars(text); }

QString QuoteQualifiedName(const QString& name, const QString& openQuote, const QString& closeQuote)
{
    if (name.isEmpty())
        return QString();
    // Old quotes go first so that they are not doubled: "dbo.Order" and "[dbo].[Order]" both give
    // "[dbo].[Order]". Each dot counts as a separator, even one that stood inside quotes.
    QString r = RemoveQuoteChars(name);
    r.replace(QStringLiteral("."), closeQuote + QStringLiteral(".") + openQuote);
    return openQuote + r + closeQuote;
}

// Treats the name as one identifier, dots included, unlike QuoteQualifiedName.
QString QuoteIdentifier(const QString& name, const QString& openQuote, const QString& closeQuote)
{
    if (openQuote.isEmpty() || closeQuote.isEmpty())
        return name;
    // Most names hold no closing quote: nothing to double.
    if (!name.contains(closeQuote))
        return openQuote + name + closeQuote;
    // Doubling the closing quote keeps it from ending the identifier early: "a]b" becomes
    // "[a]]b]". An opening quote inside needs no doubling.
    QString inner = name;
    inner.replace(closeQuote, closeQuote + closeQuote);
    return openQuote + inner + closeQuote;
}

QString UndelimitedName(const QString& name)
{
    if (name.size() < 2)
        return name;
    const QChar first = name.front();
    const QChar last = name.back();
    const bool pair = (first == u'[' && last == u']') || (first == u'"' && last == u'"') || (first == u'`' && last == u'`');
    if (!pair)
        return name;
    // A delimiter inside means that the outer two need not belong together: "[a].[b]" starts and
    // ends like a quoted name but is two, so it is returned as it is.
    const QStringView inner = QStringView(name).mid(1, name.size() - 2);
    if (inner.contains(first) || inner.contains(last))
        return name;
    return inner.toString();
}

QString NormalizeTypeName(const QString& text)
{
    QString r = text;
    // Spaces go first so that "varchar ( )" ends in "()" and is recognised. One pair is cut at
    // most: "int[][]" becomes "INT[]".
    r.remove(u' ');
    if (r.endsWith(QLatin1String("()")) || r.endsWith(QLatin1String("[]")))
        r.chop(2);
    return r.trimmed().toUpper();
}

// Works in place and keeps the length; the result tells how many characters at the start now stand
// for spaces. A tab ends the run.
int MaskLeadingSpaces(QString& text)
{
    int n = 0;
    while (n < text.size() && text.at(n) == u' ') {
        text[n] = u'!';
        ++n;
    }
    return n;
}

// Empty text stays empty, as a lone backslash would name a root.
QString AddTrailingBackslash(const QString& text)
{
    if (text.isEmpty() || text.endsWith(u'\\'))
        return text;
    return text + u'\\';
}

// For empty text left(-1) returns the whole text, which is empty as well.
QString DeleteLastChar(const QString& text) { return text.left(text.size() - 1); }

QString RemoveLeadingTabs(const QString& text)
{
    // Takes one tab from each line, so deeper indentation moves left by one step. Line breaks come
    // back as CR LF, and the last line gains one.
    QStringList lines = TextToLines(text);
    for (QString& line : lines)
        if (line.startsWith(u'\t'))
            line.remove(0, 1);
    return strutil_rebuildLines(lines, text);
}

QString TrimLinesRight(const QString& text)
{
    QStringList lines = TextToLines(text);
    for (QString& line : lines)
        line = TrimRightControl(line);
    return strutil_rebuildLines(lines, text);
}

// A line of blanks or control characters counts as empty. The lines kept are not trimmed
// themselves.
QString RemoveEmptyLines(const QString& text)
{
    QStringList kept;
    for (const QString& line : TextToLines(text))
        if (!TrimRightControl(line).isEmpty())
            kept.append(line);
    return LinesToText(kept);
}

// Stops at a tab, unlike the Control variants below, which strip everything up to code 32.
QString TrimLeadingBlanks(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\r' || text.at(i) == u'\n'))
        ++i;
    return text.mid(i);
}

QString TrimTrailingBlanks(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && (text.at(n - 1) == u' ' || text.at(n - 1) == u'\r' || text.at(n - 1) == u'\n'))
        --n;
    return text.left(n);
}

QString TrimBlanks(const QString& text) { return TrimLeadingBlanks(TrimTrailingBlanks(text)); }

QString TrimControl(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && strutil_isBlankOrControl(text.at(b)))
        ++b;
    // The bound e > b matters for a text of blanks alone, where the first loop has already reached
    // the end.
    while (e > b && strutil_isBlankOrControl(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

QString TrimLeftControl(const QString& text)
{
    qsizetype b = 0;
    while (b < text.size() && strutil_isBlankOrControl(text.at(b)))
        ++b;
    return text.mid(b);
}

QString TrimRightControl(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && strutil_isBlankOrControl(text.at(n - 1)))
        --n;
    return text.left(n);
}

QString RemoveInvalidFileNameChars(const QString& text)
{
    static const QString invalid = QStringLiteral("\\/:*?\"<>|");
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        if (!invalid.contains(c))
            r.append(c);
    return r;
}

QString RemoveLineBreaks(const QString& text)
{
    QString r = text;
    // Takes out CR LF pairs and puts nothing in their place, so "a" and "b" on two lines become
    // "ab". A lone CR or LF stays.
    r.remove(QStringLiteral("\r\n"));
    return r;
}

// Text already longer than the length is returned whole, not cut; PadLeft does the same.
QString PadRight(const QString& text, QChar ch, int length) { return text.leftJustified(length, ch); }
QString PadLeft(const QString& text, QChar ch, int length) { return text.rightJustified(length, ch); }

QString RepeatText(const QString& text, int n) { return n < 1 ? QString() : text.repeated(n); }

QStringList TextToLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Skips the LF of a CR LF pair, which would otherwise count as a second, empty line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    // A break at the very end starts no further line: "a" with and without CR LF both give one
    // line, and an empty text gives none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString LinesToText(const QStringList& lines)
{
    QString r;
    for (const QString& line : lines)
        r += line + QStringLiteral("\r\n");
    return r;
}

// ---------------------------------------------------------------------------
// Templates, search and replace, similarity, masking

QString FillTemplatePlaceholder(const QString& templ, const QString& placeholder, const QString& value)
{
    // Marks where a value went in. Without it, the place of an empty value could not be found
    // again when its group is resolved.
    static const QString marker = QStringLiteral("&^");
    if (placeholder.isEmpty())
        return templ;

    // 1. Replace every occurrence (a-z compared without regard to case) by the
    //    marker and the value.
    const QString upperTempl = UpperAZ(templ);
    const QString upperPlaceholder = UpperAZ(placeholder);
    QString result;
    qsizetype from = 0;
    for (;;) {
        // Searches the template and not the growing result, so a placeholder contained in the
        // value is not replaced again.
        const qsizetype i = upperTempl.indexOf(upperPlaceholder, from);
        if (i < 0)
            break;
        result += templ.mid(from, i - from) + marker + value;
        from = i + placeholder.size();
    }
    // Any hit moves this index past 0. Without one, the template keeps its braces for a later call
    // with another placeholder.
    if (from == 0)
        return templ; // the placeholder does not occur
    result += templ.mid(from);

    // 2.-5. Resolve the optional group around the first occurrence.
    const qsizetype m = result.indexOf(marker);
    // Looks left for "{" and right for "}"; meeting the opposite brace first means the placeholder
    // stands outside a group. "SELECT {TOP %n }x" filled with "5" gives "SELECT TOP 5 x"; filled
    // with an empty value the group goes and "SELECT x" remains.
    qsizetype g = -1;
    for (qsizetype i = m; i >= 0; --i) {
        if (result.at(i) == u'}')
            break;
        if (result.at(i) == u'{') {
            g = i;
            break;
        }
    }
    qsizetype e = -1;
    if (g >= 0) {
        for (qsizetype i = m + 1; i < result.size(); ++i) {
            if (result.at(i) == u'{')
                break;
            if (result.at(i) == u'}') {
                e = i;
                break;
            }
        }
    }
    if (g >= 0 && e >= 0) {
        if (value.isEmpty()) {
            result.remove(g, e - g + 1);
        } else {
            // The closing brace goes first; removing the opening one would shift the index of the
            // other.
            result.remove(e, 1);
            result.remove(g, 1);
        }
    }

    // 6. Drop the markers.
    result.remove(marker);
    return result;
}

// With replace off, matches are wrapped in BOLD tags instead of being replaced. The result is a
// count of matches for regular expressions, but 1 or 0 for "text changed" in a plain search.
int SearchAndReplaceText(const QString& text, const QString& searchText, const QString& replaceText,
                         bool caseSensitive, bool wholeWord, bool replace, bool useRegEx,
                         QString& newText)
{
    // An empty search text finds nothing (searching for it would never move on).
    if (searchText.isEmpty()) {
        newText = text;
        return 0;
    }
    if (!useRegEx) {
        const QString insert = replace ? replaceText
                                       : QStringLiteral("<BOLD>") + searchText + QStringLiteral("</BOLD>");
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QString result;
        qsizetype from = 0;
        for (;;) {
            const qsizetype i = text.indexOf(searchText, from, cs);
            if (i < 0)
                break;
            const qsizetype end = i + searchText.size();
            // A hit inside a longer word is copied unchanged and the search goes on behind it. For
            // "cat" in "cat cats" the first is replaced; the second is followed by "s" and stays.
            if (wholeWord && !(IsWordEdge(text, i - 1) && IsWordEdge(text, end)))
                result += text.mid(from, end - from);
            else
                result += text.mid(from, i - from) + insert;
            from = end;
        }
        result += text.mid(from);
        newText = result;
        return newText != text ? 1 : 0;
    }

    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression re(searchText, options);
    if (!re.isValid())
        throw ERegExError(QStringLiteral("Invalid regular expression \"%1\" at offset %2: %3")
                              .arg(searchText)
                              .arg(re.patternErrorOffset())
                              .arg(re.errorString()));
    // The global match moves on behind an empty match, so a pattern that
    // matches the empty text ends too.
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    int count = 0;
    QString result;
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++count;
        result += text.mid(last, m.capturedStart() - last);
        // The replacement goes in literally, so group references such as \1 are not expanded. The
        // wholeWord setting has no effect on this path; a pattern can state word borders itself.
        result += replace ? replaceText : QStringLiteral("<BOLD>") + m.captured() + QStringLiteral("</BOLD>");
        last = m.capturedEnd();
    }
    if (count == 0) {
        newText = text;
        return 0;
    }
    result += text.mid(last);
    newText = result;
    return count;
}

// Gives the percentage of the longer text's characters that find a partner in the shorter one,
// compared with regard to case. 100 is reached just by texts of equal length.
int StringSimilarity(const QString& text1, const QString& text2)
{
    // Works for texts of any length; the window grows with the longer text.
    const bool firstIsLonger = text1.size() >= text2.size();
    const QString& a = firstIsLonger ? text1 : text2;
    const QString& b = firstIsLonger ? text2 : text1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const qsizetype la = a.size();
    const qsizetype lb = b.size();
    // How far apart two partners may stand: a third of the longer text plus the difference in
    // length. For "ab" and "ba" it is 0, so the swapped letters do not match and the result is 0.
    const qsizetype window = la / 3 + (la - lb);
    // Positions here count from 1, hence the extra element. A character of the longer text can be
    // matched once.
    std::vector<bool> used(size_t(la) + 1, false);
    qsizetype highest = 0;
    qsizetype i = 1;
    qsizetype j = 1;
    qsizetype count = 0;
    // Gives up on the current character of the shorter text and takes the next, starting again
    // from the furthest match so far. Every step advances i or j, so the loop ends.
    auto restart = [&] {
        i = highest > 0 ? highest : 1;
        ++j;
    };
    while (j <= lb) {
        if (used[size_t(i)]) {
            if (++i > la)
                restart();
        } else if (a.at(i - 1) == b.at(j - 1) && std::llabs((long long)(i - j)) <= window) {
            used[size_t(i)] = true;
            if (i > highest)
                highest = i;
            ++count;
            ++i;
            ++j;
            if (i > la)
                i = 1;
        } else {
            if (++i > la)
                restart();
        }
    }
    // Rounds down: "abc" and "abd" share 2 of 3 characters and give 66.
    return int(count * 100 / la);
}

// Cuts delimited blocks out of the text. With a prefix, each block moves to the items and leaves a
// numbered placeholder; without one, it is dropped. "a 'x' b" with prefix "S" and an empty list
// becomes "a %S0% b", and the item is "'x'".
void MaskDelimitedBlocks(const QString& text, const QString& startDelimiter, const QString& endDelimiter,
                         QString& result, const QString& prefix, QStringList& items)
{
    if (text.isEmpty() || startDelimiter.isEmpty() || endDelimiter.isEmpty()) {
        result = text;
        return;
    }
    const int length = int(text.size());
    const int ls = int(startDelimiter.size());
    const int le = int(endDelimiter.size());
    // The last position at which an opening delimiter still leaves room for a closing one.
    const int startLimit = length - le - ls + 1;
    QString out;
    out.reserve(text.size());
    int pos = 1;
    while (pos <= startLimit) {
        const int s = PosFrom(startDelimiter, text, pos);
        if (s == 0 || s > startLimit)
            break;
        const int e = PosFrom(endDelimiter, text, s + ls);
        // An opening delimiter without its closing one ends the search; the remaining text is
        // copied as it stands.
        if (e == 0 || e > length - le + 1)
            break;
        out += text.mid(pos - 1, s - pos);
        if (!prefix.isEmpty()) {
            QString content = text.mid(s - 1 + ls, e - s - ls);
            // Keeps an item on one line; whoever puts the blocks back must reverse this.
            content.replace(QStringLiteral("\r\n"), QStringLiteral("#13#10"));
            // The number is the item's index in the list. A list that already holds items from an
            // earlier call is continued, so placeholders stay distinct.
            const qsizetype n = items.size();
            items.append(startDelimiter + content + endDelimiter);
            out += u'%' + prefix + QString::number(n) + u'%';
        }
        pos = e + le;
    }
    out += text.mid(pos - 1);
    result = out;
}

// ---------------------------------------------------------------------------
// File appends

void AppendTextToFile(const QString& fileName, const QString& text)
{
    // Written as Latin-1 and without an added line break. Text with characters beyond Latin-1
    // should be encoded by the caller and passed to the byte overload.
    strutil_writeAppend(fileName, text.toLatin1());
}

void AppendTextToFile(const QString& fileName, const QByteArray& bytes)
{
    strutil_writeAppend(fileName, bytes);
}

void AppendStringsToFile(const QString& fileName, const QStringList& strings)
{
    strutil_writeAppend(fileName, LinesToText(strings).toLatin1());
}

void AppendLinesToFile(const QString& fileName, const QString& text)
{
    // Going through lines gives CR LF throughout and ends the last line, so the next append starts
    // on a new one.
    AppendStringsToFile(fileName, TextToLines(text));
}

bool IsWordEdge(const QString& text, qsizetype index)
{
    // Positions before the start and behind the end count as edges, so SearchAndReplaceText can
    // ask about both neighbours of a match without checking bounds.
    if (index < 0 || index >= text.size())
        return true;
    const QChar c = text.at(index);
    return !(c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_'));
}
