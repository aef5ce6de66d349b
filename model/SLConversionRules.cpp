#include "model/SLConversionRules.h"

#include "foundation/FileUtils.h"
#include "foundation/RadixSort.h"
#include "foundation/StringUtils.h"
#include "foundation/TextLines.h"
#include "model/DefinitionFiles.h"
#include "model/SLDatatypes.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <climits>
#include <vector>

namespace {

// The leading sign and digits of a text as a number; 0 when there are none.
int convrule_LeadingInt(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    bool any = false;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        any = true;
        value = value * 10 + (t[i].unicode() - '0');
        if (value > INT_MAX)
            value = INT_MAX;
    }
    if (!any)
        return 0;
    return static_cast<int>(negative ? -value : value);
}

// A whole number with an optional sign that fits 32 bits.
bool convrule_ToInt(const QString& text, int& value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

bool convrule_IsDigitRun(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// Equal texts, the letters a-z compared without regard to case.
template <typename View>
bool convrule_SameAZ(View a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'a' && x <= 'z')
            x = char16_t(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

QStringList convrule_ReadLines(const QString& fileName, const QString& sourceDBID);

// The rule lines of a file for one source target, with `sort` passed the
// lines read before they are kept (the cache keeps them as sorted); a file
// read before and not changed since is not read again.
QStringList convrule_LoadLines(const QString& fileName, const QString& sourceDBID,
                               void (*sort)(QStringList&) = nullptr)
{
    static TDefinitionFileCache<QStringList> cache;
    const QByteArray stamp = DefinitionFileStamp(fileName);
    const QString key = fileName + QLatin1Char('\n') + sourceDBID + (sort ? QLatin1String("\nsorted") : QLatin1String());
    QStringList lines;
    if (cache.Find(key, stamp, lines))
        return lines;
    lines = convrule_ReadLines(fileName, sourceDBID);
    if (sort)
        sort(lines);
    cache.Store(key, stamp, lines);
    return lines;
}

// What is wrong with a rule line of `count` columns in a file of `columns`:
// a data type rule's length range and length take a whole number or "MAX",
// its precision a whole number, each may stay empty. "" for a sound line.
template <typename View>
QString convrule_LineDamage(View line, qsizetype count, qsizetype columns)
{
    if (count != columns)
        return QStringLiteral("it has %1 columns; expected %2").arg(count).arg(columns);
    qsizetype start = 0;
    for (int i = 0; i < columns; ++i) {
        qsizetype end = line.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            end = line.size();
        const View value = line.sliced(start, end - start).trimmed();
        start = end + 1;
        if (i == 0 && value.isEmpty())
            return QStringLiteral("its source (column 1) is empty");
        const bool numeric = columns == 7 && (i == 2 || i == 3 || i == 5 || i == 6);
        if (!numeric || value.isEmpty() || (i != 6 && value.compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0))
            continue;
        bool digits = value.size() <= 9;
        for (qsizetype k = 0; digits && k < value.size(); ++k) {
            const char16_t c = QChar(value.at(k)).unicode();
            digits = (c >= u'0' && c <= u'9') || (k == 0 && value.size() > 1 && (c == u'-' || c == u'+'));
        }
        if (!digits)
            return QStringLiteral("column %1 \"%2\" is no whole number%3")
                .arg(i + 1)
                .arg(value.left(40).toString(), i == 6 ? QString() : QStringLiteral(" nor MAX"));
    }
    return QString();
}

// The number of columns of a line: its semicolons and one.
template <typename View>
qsizetype convrule_ColumnCount(View line)
{
    qsizetype n = 1;
    for (qsizetype i = line.indexOf(QLatin1Char(';')); i >= 0; i = line.indexOf(QLatin1Char(';'), i + 1))
        ++n;
    return n;
}

QStringList convrule_ReadLines(const QString& fileName, const QString& sourceDBID)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EConversionRulesError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));

    // Only the lines kept become strings of their own.
    const QString source = UpperAZ(sourceDBID);
    QStringList lines;
    qsizetype lineCount = 0;
    qsizetype columns = 0;   // of the header line, or of the first rule
    const auto consider = [&](auto line, bool ended) {
        if (!ended && !line.trimmed().isEmpty()) {
            // Every rule line ends with a line break: a last line without
            // one is what a file cut short leaves, and is refused rather
            // than read as a rule with its last columns empty.
            throw EConversionRulesError(QStringLiteral("The rules file \"%1\" is cut short: its last line (%2) has "
                                                       "no line end. If that line is whole, end it with a line break.")
                                            .arg(fileName)
                                            .arg(lineCount + 1));
        }
        const bool first = lineCount++ == 0;
        const qsizetype columnCount = convrule_ColumnCount(line);
        if (first && line.startsWith(QLatin1String("Source"))) {
            columns = columnCount;
            return;
        }
        if (line.trimmed().isEmpty())
            return;
        // Every rule of a file, of any source, is checked: a damaged line is
        // refused with its number rather than read as a rule of less or lost.
        if (columns == 0)
            columns = columnCount == 3 || columnCount == 7 ? columnCount : 7;
        const QString what = convrule_LineDamage(line, columnCount, columns);
        if (!what.isEmpty())
            throw EConversionRulesError(QStringLiteral("The rules file \"%1\" is damaged at line %2: %3. The file is "
                                                       "not used until it is mended.")
                                            .arg(fileName)
                                            .arg(lineCount)
                                            .arg(what));
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (convrule_SameAZ(line.first(semicolon < 0 ? line.size() : semicolon).trimmed(), source))
            lines.append(line.toString());
    };
    // An ASCII file (as rule files are) is cut as it is read, block by block:
    // a large file is never held whole, nor decoded. Any other is read again
    // whole and decoded first, its bytes let go once decoded.
    const TAsciiLines ascii = ReadAsciiLines(file, [&](QLatin1StringView line, bool ended) { consider(line, ended); });
    if (ascii == TAsciiLines::Read)
        return lines;
    QString text;
    {
        QByteArray bytes;
        const bool read = ascii == TAsciiLines::NotAscii && file.seek(0)
                       && (bytes = file.readAll(), file.error() == QFileDevice::NoError);
        if (!read)
            throw EConversionRulesError(
                QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        text = DecodeTextBytes(bytes);
    }
    lines.clear();
    lineCount = 0;
    columns = 0;
    ForEachTextLine(QStringView(text), consider);
    return lines;
}

// The column (0-based) of a rule line as a view; false when the line has
// fewer columns.
bool convrule_ColumnView(QStringView line, int column, QStringView& value)
{
    // Only the columns up to the one asked for are looked at.
    qsizetype start = 0;
    for (int i = 0; i < column; ++i) {
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'), start);
        if (semicolon < 0) {
            value = QStringView();
            return false;
        }
        start = semicolon + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char(';'), start);
    value = line.sliced(start, (end < 0 ? line.size() : end) - start);
    return true;
}

// The column (0-based) of a rule line; false when the line has fewer columns.
bool convrule_Column(const QString& line, int column, QString& value)
{
    QStringView view;
    const bool found = convrule_ColumnView(line, column, view);
    value = view.toString();
    return found;
}

// The sort key of a range start: open ranges last, words before them.
int convrule_RangeKey(QStringView from)
{
    const QStringView t = from.trimmed();
    if (t.isEmpty())
        return INT_MAX;
    bool ok = false;
    const int value = t.toInt(&ok);
    return ok ? value : INT_MAX - 1;
}

// A rule's sort key: its source type and the start of its length range.
// The sort reads the type four characters at a time into Window (the
// characters from WindowUnit on, packed), so it goes back to the rule's line
// once for four characters rather than for every byte.
struct ConvRuleKey {
    QStringView Type;
    quint64 Window = 0;
    qsizetype WindowUnit = 0;
    int Range = 0;
    qint32 Index = 0; // the rule's line (a list of rules is indexed by int)
};

void convrule_LoadWindow(ConvRuleKey& key, qsizetype unit)
{
    quint64 window = 0;
    for (qsizetype i = unit; i < unit + 4; ++i)
        window = (window << 16) | (i < key.Type.size() ? key.Type[i].unicode() : 0u);
    key.Window = window;
    key.WindowUnit = unit;
}

// Byte `depth` of a type (each character gives its high byte, then its low
// byte) plus one; 0 once the type has ended, so a shorter type comes first.
// When no type holds a character beyond Latin-1 (Wide false) every high
// byte is 0: a character gives its low byte only, and the sort takes half
// the passes.
template <bool Wide>
int convrule_Digit(ConvRuleKey& key, qsizetype depth)
{
    const qsizetype unit = Wide ? depth >> 1 : depth;
    if (unit >= key.Type.size())
        return 0;
    if (unit >= key.WindowUnit + 4)
        convrule_LoadWindow(key, unit);
    const unsigned u = unsigned(key.Window >> ((3 - (unit - key.WindowUnit)) * 16)) & 0xFFFF;
    if (!Wide)
        return 1 + int(u);
    return 1 + int((depth & 1) ? (u & 0xFF) : (u >> 8));
}

// Sorts rules by type (character by character, as QString::compare does) and
// then by range start, keeping rules of equal keys in file order. The types
// are sorted a byte at a time from the front, each group of types that agree
// so far on its own: the work grows with the characters that tell the types
// apart, not with a comparison of every pair.
template <bool Wide>
void convrule_SortKeys(std::vector<ConvRuleKey>& rules)
{
    const auto before = [](const ConvRuleKey& a, const ConvRuleKey& b) {
        const int byType = a.Type.compare(b.Type, Qt::CaseSensitive);
        return byType != 0 ? byType < 0 : a.Range < b.Range;
    };
    // Rules of one type, by range start.
    const auto sortRanges = [](std::vector<ConvRuleKey>& all, size_t lo, size_t hi) {
        std::vector<ConvRuleKey> group(all.begin() + qsizetype(lo), all.begin() + qsizetype(hi));
        RadixSortStable32(group, [](const ConvRuleKey& k) { return std::uint32_t(k.Range) ^ 0x80000000u; });
        std::move(group.begin(), group.end(), all.begin() + qsizetype(lo));
    };
    struct Frame {
        size_t Lo;
        size_t Hi;
        qsizetype Depth;
    };
    // Taken only when rules have to move.
    std::vector<ConvRuleKey> buffer;
    std::vector<Frame> frames{{0, rules.size(), 0}};
    while (!frames.empty()) {
        const Frame f = frames.back();
        frames.pop_back();
        if (f.Hi - f.Lo < 64) {
            std::stable_sort(rules.begin() + qsizetype(f.Lo), rules.begin() + qsizetype(f.Hi), before);
            continue;
        }
        size_t start[258] = {};
        for (size_t i = f.Lo; i < f.Hi; ++i)
            ++start[convrule_Digit<Wide>(rules[i], f.Depth) + 1];
        const size_t total = f.Hi - f.Lo;
        const auto whole = std::find(std::begin(start) + 1, std::end(start), total);
        if (whole != std::end(start)) {
            // All agree on this byte: nothing moves.
            if (whole == std::begin(start) + 1)
                sortRanges(rules, f.Lo, f.Hi);
            else
                frames.push_back({f.Lo, f.Hi, f.Depth + 1});
            continue;
        }
        for (int d = 1; d < 258; ++d)
            start[d] += start[d - 1];
        size_t next[257];
        std::copy(std::begin(start), std::begin(start) + 257, std::begin(next));
        if (buffer.empty())
            buffer.resize(rules.size());
        for (size_t i = f.Lo; i < f.Hi; ++i)
            buffer[f.Lo + next[convrule_Digit<Wide>(rules[i], f.Depth)]++] = rules[i];
        std::copy(buffer.begin() + qsizetype(f.Lo), buffer.begin() + qsizetype(f.Hi), rules.begin() + qsizetype(f.Lo));
        for (int d = 0; d < 257; ++d) {
            const size_t lo = f.Lo + start[d];
            const size_t hi = f.Lo + start[d + 1];
            if (hi - lo < 2)
                continue;
            if (d == 0)
                sortRanges(rules, lo, hi);
            else
                frames.push_back({lo, hi, f.Depth + 1});
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Data type rules

const QString TSLDataTypeConversionRules::FileHeader = QStringLiteral(
    "Source DBMS;Source data type;Source data type length range from;Source data type length "
    "range to;Target data type;Length conversion;Precision conversion");

void TSLDataTypeConversionRules::LoadForSource(const QString& fileName, const QString& sourceDBID)
{
    // Sorted once read, while the lines are the reader's own: the sort
    // moves them rather than copying them.
    QStringList::operator=(convrule_LoadLines(fileName, sourceDBID, [](QStringList& lines) {
        TSLDataTypeConversionRules rules;
        rules.swap(lines);
        rules.SortRules();
        rules.swap(lines);
    }));
}

int TSLDataTypeConversionRules::FindRuleIndex(const QString& sourceDataType, int start) const
{
    for (int i = qMax(0, start); i < size(); ++i) {
        QString column;
        convrule_Column(at(i), 1, column);
        if (SameTextAZ(column.trimmed(), sourceDataType))
            return i;
    }
    return -1;
}

void TSLDataTypeConversionRules::ParseRule(int index, QString& sourceID, QString& sourceDataType,
                                           QString& rangeFromText, int& rangeFrom, int& rangeTo,
                                           QString& destDataType, QString& lengthConversion,
                                           QString& precisionConversion) const
{
    const QString line = index >= 0 && index < size() ? at(index) : QString();
    QString value;
    convrule_Column(line, 0, value);
    sourceID = value.trimmed();
    convrule_Column(line, 1, value);
    sourceDataType = value.trimmed();
    rangeFrom = convrule_Column(line, 2, rangeFromText) ? convrule_LeadingInt(rangeFromText) : -1;
    rangeTo = convrule_Column(line, 3, value) ? convrule_LeadingInt(value) : -1;
    convrule_Column(line, 4, value);
    destDataType = value.trimmed();
    convrule_Column(line, 5, value);
    lengthConversion = value.trimmed();
    convrule_Column(line, 6, value);
    precisionConversion = value.trimmed();
}

bool TSLDataTypeConversionRules::ApplyRule(const QString& sourceDataType, const QString& sourceLength,
                                           int sourcePrecision, QString& destDataType,
                                           QString& destLength, int& destPrecision) const
{
    destDataType = sourceDataType;
    destLength = sourceLength;
    destPrecision = sourcePrecision;
    const int length = convrule_LeadingInt(sourceLength);

    for (int index = FindRuleIndex(sourceDataType, 0); index >= 0;
         index = FindRuleIndex(sourceDataType, index + 1)) {
        QString sourceID, sourceType, fromText, destType, lengthConv, precisionConv;
        int from = -1;
        int to = -1;
        ParseRule(index, sourceID, sourceType, fromText, from, to, destType, lengthConv, precisionConv);
        if (destType.isEmpty())
            continue;
        const QString start = fromText.trimmed();
        bool match = false;
        if (length <= 0) {
            match = start.isEmpty() || SameTextAZ(start, sourceLength.trimmed());
        } else if (start.isEmpty() || IsAllDigits(start)) {
            if (from >= 0 && to >= 0)
                match = (from <= length && length <= to) || (from == 0 && to == 0)
                        || (length >= from && to == 0);
            else
                match = from >= 0 && length >= from;
        }
        if (!match)
            continue;
        destDataType = destType;
        destPrecision = ConvertPrecision(sourcePrecision, precisionConv);
        destLength = ConvertLength(sourceLength, lengthConv, destPrecision);
        return true;
    }
    return false;
}

QString TSLDataTypeConversionRules::ConvertLength(const QString& sourceLength,
                                                  const QString& conversion, int destPrecision)
{
    if (conversion.isEmpty())
        return sourceLength;
    const bool plus = conversion.contains(QLatin1Char('+'));
    if (!plus && !conversion.contains(QLatin1Char('-')))
        return conversion;
    QString rest = conversion;
    rest.remove(QLatin1Char('+'));
    rest.remove(QLatin1Char('-'));
    int amount = 0;
    if (convrule_IsDigitRun(rest)) {
        if (!convrule_ToInt(rest, amount))
            return conversion;
    } else if (UpperAZ(rest) == QLatin1String("PREC")) {
        amount = destPrecision;
    } else {
        return conversion;
    }
    int source = 0;
    if (!convrule_ToInt(sourceLength, source))
        return conversion;
    const qint64 result = plus ? qint64(source) + amount : qint64(source) - amount;
    return QString::number(result);
}

int TSLDataTypeConversionRules::ConvertPrecision(int sourcePrecision, const QString& conversion)
{
    if (conversion.isEmpty())
        return sourcePrecision;
    int value = sourcePrecision;
    const bool plus = conversion.contains(QLatin1Char('+'));
    if (plus || conversion.contains(QLatin1Char('-'))) {
        QString rest = conversion;
        rest.remove(QLatin1Char('+'));
        rest.remove(QLatin1Char('-'));
        int amount = 0;
        if (convrule_IsDigitRun(rest) && convrule_ToInt(rest, amount))
            return plus ? sourcePrecision + amount : sourcePrecision - amount;
    }
    if (convrule_ToInt(conversion, value))
        return value;
    return sourcePrecision;
}

void TSLDataTypeConversionRules::SortRules()
{
    if (size() < 2)
        return;
    // Each rule's key is taken once, as views of its line; rules of equal
    // keys keep their file order (the order TDCRLine::Compare gives).
    std::vector<ConvRuleKey> rules;
    rules.reserve(size_t(size()));
    bool wide = false;
    for (qsizetype i = 0; i < size(); ++i) {
        const QString& line = at(i);
        QStringView type, from;
        convrule_ColumnView(line, 1, type);
        convrule_ColumnView(line, 2, from);
        for (const QChar c : type)
            wide |= c.unicode() > 0xFF;
        ConvRuleKey key;
        key.Type = type;
        key.Range = convrule_RangeKey(from);
        key.Index = qint32(i);
        convrule_LoadWindow(key, 0);
        rules.push_back(key);
    }
    if (wide)
        convrule_SortKeys<true>(rules);
    else
        convrule_SortKeys<false>(rules);
    bool moved = false;
    for (size_t i = 0; i < rules.size() && !moved; ++i)
        moved = rules[i].Index != qsizetype(i);
    if (!moved)
        return;
    // The lines are moved into their new order, not copied: a copy would
    // reach every line's text, in the new order, all over memory. A list
    // shared (with the cache of files read) is copied first, in its own order.
    QString* lines = data();
    QStringList sorted;
    sorted.reserve(size());
    for (const ConvRuleKey& rule : rules)
        sorted.append(std::move(lines[rule.Index]));
    QStringList::operator=(std::move(sorted));
}

// ---------------------------------------------------------------------------
// Function rules

const QString TSLFunctionConversionRules::FileHeader =
    QStringLiteral("Source DBMS;Source function;Target function");

void TSLFunctionConversionRules::LoadForSource(const QString& fileName, const QString& sourceDBID)
{
    QStringList::operator=(convrule_LoadLines(fileName, sourceDBID));
}

QString TSLFunctionConversionRules::NormalizeFunction(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char(' '));
    if (result.endsWith(QLatin1String("()")) || result.endsWith(QLatin1String("[]")))
        result.chop(2);
    return UpperAZ(result.trimmed());
}

int TSLFunctionConversionRules::FindFunctionRuleIndex(const QString& defaultValue, int start) const
{
    const QString value = NormalizeFunction(defaultValue);
    int remembered = -1;
    for (int i = qMax(0, start); i < size(); ++i) {
        QString sourceID, sourceFunction, destFunction;
        ParseFunctionRule(i, sourceID, sourceFunction, destFunction);
        const QString source = NormalizeFunction(sourceFunction);
        // A rule without a source function names nothing to replace.
        if (source.isEmpty())
            continue;
        if (source == value)
            return i;
        // A prefix is a function name only when its arguments follow: the
        // rule for USER leaves USERNAME alone.
        if (value.startsWith(source)) {
            const QChar next = value.size() > source.size() ? value.at(source.size()) : QChar();
            if (next.isNull() || next == QLatin1Char('(') || next == QLatin1Char('['))
                remembered = i;
        }
    }
    return remembered;
}

void TSLFunctionConversionRules::ParseFunctionRule(int index, QString& sourceID,
                                                   QString& sourceFunction,
                                                   QString& destFunction) const
{
    const QString line = index >= 0 && index < size() ? at(index) : QString();
    convrule_Column(line, 0, sourceID);
    convrule_Column(line, 1, sourceFunction);
    convrule_Column(line, 2, destFunction);
    sourceID = sourceID.trimmed();
    sourceFunction = sourceFunction.trimmed();
    destFunction = destFunction.trimmed();
}

bool TSLFunctionConversionRules::ApplyFunctionRule(const QString& defaultValue, QString& newText) const
{
    newText = defaultValue;
    for (int index = FindFunctionRuleIndex(defaultValue, 0); index >= 0;
         index = FindFunctionRuleIndex(defaultValue, index + 1)) {
        QString sourceID, source, dest;
        ParseFunctionRule(index, sourceID, source, dest);
        if (!dest.isEmpty()) {
            QString pair;
            if (dest.endsWith(QLatin1String("()")) || dest.endsWith(QLatin1String("[]"))) {
                pair = dest.right(2);
                dest.chop(2);
            }
            QString arguments;
            if (StartsWithText(defaultValue, source))
                arguments = defaultValue.mid(source.size());
            if (arguments == QLatin1String("()") || arguments == QLatin1String("[]"))
                arguments.clear();
            newText = dest + (arguments.isEmpty() ? pair : arguments);
            return true;
        }
        if (!source.isEmpty()) {
            newText.clear();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// TDCRLine

TDCRLine::TDCRLine(TBRNPersistent* owner) : TBRNNamedObject(owner) {}

void TDCRLine::SetFromLine(const QString& line)
{
    QString* fields[] = {&SourceDBID,          &SourceDataType,      &SourceLengthRangeFrom,
                         &SourceLengthRangeTo, &DestinationDataType, &DestinationLengthConversion,
                         &DestinationPrecisionConversion};
    for (int i = 0; i < 7; ++i)
        convrule_Column(line, i, *fields[i]);
}

QString TDCRLine::ToLine() const
{
    return QStringList{SourceDBID,          SourceDataType,      SourceLengthRangeFrom,
                       SourceLengthRangeTo, DestinationDataType, DestinationLengthConversion,
                       DestinationPrecisionConversion}
        .join(QLatin1Char(';'));
}

int TDCRLine::Compare(const TDCRLine& other) const
{
    const int byType = SourceDataType.compare(other.SourceDataType, Qt::CaseSensitive);
    if (byType > 0)
        return 1;
    if (byType < 0)
        return -1;
    const int mine = convrule_RangeKey(SourceLengthRangeFrom);
    const int theirs = convrule_RangeKey(other.SourceLengthRangeFrom);
    return mine > theirs ? 1 : (mine < theirs ? -1 : 0);
}

QString TDCRLine::GetPropertyValue(const QString& propertyName) const
{
    const QString name = UpperAZ(propertyName);
    if (name == QLatin1String("SOURCEDBID"))
        return SourceDBID;
    if (name == QLatin1String("SOURCEDATATYPE"))
        return SourceDataType;
    if (name == QLatin1String("SOURCELENGTHRANGEFROM"))
        return SourceLengthRangeFrom;
    if (name == QLatin1String("SOURCELENGTHRANGETO"))
        return SourceLengthRangeTo;
    if (name == QLatin1String("DESTINATIONDATATYPE"))
        return DestinationDataType;
    if (name == QLatin1String("DESTINATIONLENGTHCONVERSION"))
        return DestinationLengthConversion;
    if (name == QLatin1String("DESTINATIONPRECISIONCONVERSION"))
        return DestinationPrecisionConversion;
    if (name == QLatin1String("DESTINATIONDBID"))
        return DestinationDBID;
    if (name == QLatin1String("SOURCE")) {
        QString result = SourceDataType;
        const QString from = SourceLengthRangeFrom.trimmed();
        const QString to = SourceLengthRangeTo.trimmed();
        if (!from.isEmpty())
            result += to.isEmpty() ? QStringLiteral(" (>%1)").arg(from)
                                   : QStringLiteral(" (%1-%2)").arg(from, to);
        return result;
    }
    if (name == QLatin1String("DESTINATION")) {
        QString result = DestinationDataType;
        const QString length = DestinationLengthConversion.trimmed();
        const QString precision = DestinationPrecisionConversion.trimmed();
        if (!length.isEmpty() || !precision.isEmpty()) {
            result += QStringLiteral(" (") + length;
            if (!length.isEmpty() && !precision.isEmpty())
                result += QLatin1Char(',');
            result += precision + QLatin1Char(')');
        }
        return result;
    }
    return QString();
}

void TDCRLine::SetPropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = UpperAZ(propertyName);
    if (name == QLatin1String("SOURCEDBID"))
        SourceDBID = value;
    else if (name == QLatin1String("SOURCEDATATYPE"))
        SourceDataType = value;
    else if (name == QLatin1String("SOURCELENGTHRANGEFROM"))
        SourceLengthRangeFrom = value;
    else if (name == QLatin1String("SOURCELENGTHRANGETO"))
        SourceLengthRangeTo = value;
    else if (name == QLatin1String("DESTINATIONDATATYPE"))
        DestinationDataType = value;
    else if (name == QLatin1String("DESTINATIONLENGTHCONVERSION"))
        DestinationLengthConversion = value;
    else if (name == QLatin1String("DESTINATIONPRECISIONCONVERSION"))
        DestinationPrecisionConversion = value;
    else if (name == QLatin1String("DESTINATIONDBID"))
        DestinationDBID = value;
}

int TDCRLine::GetPropertyAccess(const QString& propertyName) const
{
    const QString name = UpperAZ(propertyName);
    if ((name == QLatin1String("SOURCELENGTHRANGEFROM") || name == QLatin1String("SOURCELENGTHRANGETO"))
        && SourceDataTypes) {
        const int index = SourceDataTypes->IndexOfListName(SourceDataType.trimmed());
        if (index >= 0) {
            TDefRec def;
            SourceDataTypes->GetDefinitionAt(index, def);
            if (!def.PhysName.contains(QLatin1String("%L")))
                return 1;
        }
    }
    return TBRNNamedObject::GetPropertyAccess(propertyName);
}
