/*
 * Turns model values into tagged text and back, and parses the integers and IDs found in that
 * text. The readers share one cursor: each call takes the caller's position and hands it on to the
 * tag functions, so elements are read one after another from the same text. Plain values pass
 * through escaping on the way out and unescaping on the way in, while nested blocks and settings
 * stay raw for their own parser. The integer parser also decides which IDs count as old numeric
 * ones.
 */
#include "model/ModelPersistence.h"

#include "foundation/BRNException.h"
#include "foundation/ObjectIds.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/zSettingsList.h"

#include <cstring>


// Missing and empty elements both answer false, so a caller's loop stops at either.
bool ReadNextElement(const QString& tag, int& position, const QString& text, QString& element)
{
    element = GetXMLTagValue(tag, position, text, QString());
    return !element.isEmpty();
}

void ReadFieldValue(const QString& tag, int& position, const QString& text, QString& value,
                    const QString& defaultValue)
{
    value = ReadXMLTag(tag, position, text, defaultValue);
}

void ReadRawFieldValue(const QString& tag, int& position, const QString& text, QString& value,
                       const QString& defaultValue)
{
    value = GetXMLTagValue(tag, position, text, defaultValue);
}

QString WriteFieldValue(const QString& tag, const QString& value)
{
    return WriteXMLTag(tag, value);
}

void AppendEscapedValue(QString& out, const QString& value)
{
    if (!XMLEscapeNeeded(value))
        out += value;
    else
        out += XMLEscape(value);
}

void AppendOpeningTag(QString& out, const QString& tag)
{
    out += QLatin1String("\r\n<");
    out += tag;
    out += QLatin1Char('>');
}

void AppendClosingTag(QString& out, const QString& tag)
{
    out += QLatin1String("\r\n</");
    out += tag;
    out += QLatin1Char('>');
}

void AppendFieldValue(QString& out, QLatin1String tag, const QString& value)
{
    // A value without a character to escape is written as it is.
    const bool plain = !XMLEscapeNeeded(value);
    // Declared outside the choice below because text may refer to it until the copy is done.
    const QString escaped = plain ? QString() : XMLEscape(value);
    const QString& text = plain ? value : escaped;
    // "\r\n<TAG>text</TAG>" written in one piece: the text grows once, not
    // seven times. Tags are written in upper case; the model's own are so
    // already.
    const qsizetype tagSize = tag.size();
    const qsizetype start = out.size();
    // Room for "\r\n<", tag, ">", text, "</", tag and ">": tag "ID" with value "A1" takes
    // 3+2+1+2+2+2+1 = 13 characters. The pointer is taken only afterwards, since resizing can move
    // the buffer. Any change to the pieces written below must change this sum too.
    out.resize(start + 3 + tagSize + 1 + text.size() + 2 + tagSize + 1);
    char16_t* w = reinterpret_cast<char16_t*>(out.data()) + start;
    auto put = [&w](char c) { *w++ = char16_t(uchar(c)); };
    auto putTag = [&w, tag]() {
        for (const char c : tag)
            *w++ = char16_t(uchar(c >= 'a' && c <= 'z' ? char(c - 32) : c));
    };
    put('\r');
    put('\n');
    put('<');
    putTag();
    put('>');
    if (!text.isEmpty())
        std::memcpy(w, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    w += text.size();
    put('<');
    put('/');
    putTag();
    put('>');
}

QString WriteElementValue(const QString& tag, const QString& innerText)
{
    return WriteXMLBlock(tag, innerText);
}

void ReadSettingsList(const QString& tag, TBRNSettingsList& list, int& position, const QString& text)
{
    // Kept raw because the list parses the nested elements itself; unescaping first could turn
    // escaped text into tags.
    QString value;
    ReadRawFieldValue(tag, position, text, value, QString());
    list.LoadFromXML(value);
}

QString WriteSettingsList(const QString& tag, const TBRNSettingsList& list)
{
    return list.GetAsXML(tag);
}

// Leaves value untouched when it answers false. Only leading blanks are skipped, so a trailing one
// fails the digit test.
bool ModelTryStrToInt(const QString& text, int& value)
{
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing but blanks, a sign or a prefix, such as "-" or "0x", is no number.
    if (i >= n)
        return false;
    qint64 result = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        int digit = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        if (digit < 0)
            return false;
        result = result * base + digit;
        // Stops long digit strings before the 64-bit sum can overflow; the exact 32-bit limits are
        // checked after the loop.
        if (result > (qint64(1) << 32))
            return false;
    }
    if (base == 16) {
        // Hexadecimal gives the 32-bit pattern.
        if (result > 0xFFFFFFFFLL)
            return false;
        // "$FFFFFFFF" gives -1, and so does "-$1".
        qint64 v = negative ? -result : result;
        value = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    // The sign comes before the range check, so "-2147483648" passes while "2147483648" fails.
    if (negative)
        result = -result;
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    value = static_cast<int>(result);
    return true;
}

int ModelStrToInt(const QString& text)
{
    int value = 0;
    if (!ModelTryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// The ID's own text is kept, not the parsed number: "007" with kind "T" and owner "5" gives
// "T-5-007-" and the prefix. The inner hyphens keep a converted ID from parsing as a number, so a
// second call leaves it unchanged.
QString ConvertNumericID(const QString& id, const QString& kindTag, const QString& ownerID)
{
    int number = 0;
    if (!ModelTryStrToInt(id, number))
        return id;
    return kindTag + QLatin1Char('-') + ownerID + QLatin1Char('-') + id + QLatin1Char('-') +
           GetObjectIdPrefix();
}

QString NormalizeAOID(const QString& text)
{
    return text == QLatin1String("-1") ? QString() : text;
}
