#include "model/SLDatatypes.h"

#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "foundation/TextLines.h"
#include "model/DefinitionFiles.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <vector>

const QString TSLDatatypes::FileHeader = QStringLiteral(
    "List Name;PhysName;PhysExtra;PhysAutoNumber;TypeGroup;DefLength;DefPrecision;"
    "Is Default Data Type;EnableAutoNumber;IsAutoNumber;FKPhysName;MaxLength;Synonyms;"
    "DefinitionID;ViewInDomainOnly;CreateAsType");

namespace {

// Leading sign and digits after leading blanks; 0 when there are none.
int sldt_ReadInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > 2147483647LL)
            value = 2147483647LL;
    }
    return int(negative ? -value : value);
}

bool sldt_IsBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// The placeholders of a template, in the order in which they are replaced
// (longer ones before the shorter ones that they begin with).
enum sldt_Placeholder {
    sldtItems, sldtP, sldtL, sldtSegmentSize, sldtDtOpt, sldtArrayOptions, sldtRecordElements,
    sldtSubType, sldtS, sldtI, sldtUnsigned, sldtZeroFill, sldtAllowZeroLength, sldtExpression,
    sldtCharacterSet, sldtCollation, sldtCount
};

const char* const sldt_PlaceholderTexts[sldtCount] = {
    "%ITEMS", "%P", "%L", "%SEGMENTSIZE", "%DTOPT", "%ARRAYOPTIONS", "%RECORDELEMENTS",
    "%SUBTYPE", "%S", "%I", "%UNSIGNED", "%ZEROFILL", "%ALLOWZEROLENGTH", "%EXPRESSION",
    "%CHARACTERSET", "%COLLATION"};

bool sldt_HasValue(int placeholder, const TDataTypeValues& v)
{
    switch (placeholder) {
    case sldtP: return v.Precision > 0;
    case sldtL: return v.Length != QLatin1String("0") && !sldt_IsBlank(v.Length);
    case sldtItems: return !v.Items.isEmpty();
    case sldtSubType: return !v.SubType.isEmpty();
    case sldtS: return v.Seed != 0;
    case sldtI: return v.Increment != 0;
    case sldtUnsigned: return v.Unsigned;
    case sldtZeroFill: return v.ZeroFill;
    case sldtAllowZeroLength: return v.AllowZeroLength;
    case sldtExpression: return !v.Expression.isEmpty();
    case sldtCharacterSet: return !v.CharacterSet.isEmpty();
    case sldtCollation: return !v.Collation.isEmpty();
    case sldtSegmentSize: return !v.SegmentSize.isEmpty();
    case sldtDtOpt: return !v.DataTypeOptions.isEmpty();
    case sldtArrayOptions: return !v.ArrayOptions.isEmpty();
    case sldtRecordElements: return !v.RecordElements.isEmpty();
    }
    return false;
}

QString sldt_ValueText(int placeholder, const TDataTypeValues& v)
{
    switch (placeholder) {
    case sldtItems: return v.Items;
    case sldtP: return QString::number(v.Precision);
    case sldtL: return v.Length;
    case sldtSegmentSize: return QStringLiteral("SEGMENT SIZE ") + v.SegmentSize;
    case sldtDtOpt: return v.DataTypeOptions;
    case sldtArrayOptions: return v.ArrayOptions;
    case sldtRecordElements: return v.RecordElements;
    case sldtSubType: return QStringLiteral("SUB_TYPE ") + v.SubType;
    case sldtS: return QString::number(v.Seed);
    case sldtI: return QString::number(v.Increment);
    case sldtUnsigned: return QStringLiteral("UNSIGNED");
    case sldtZeroFill: return QStringLiteral("ZEROFILL");
    case sldtAllowZeroLength: return QStringLiteral("True");
    case sldtExpression: return v.Expression;
    case sldtCharacterSet: return QStringLiteral("CHARACTER SET ") + v.CharacterSet;
    case sldtCollation: return QStringLiteral("COLLATE ") + v.Collation;
    }
    return QString();
}

// The placeholder that starts at a position (without regard to case), -1 when none.
int sldt_PlaceholderAt(const QString& text, qsizetype pos)
{
    if (text.at(pos) != QLatin1Char('%'))
        return -1;
    for (int p = 0; p < sldtCount; ++p) {
        const QLatin1String ph(sldt_PlaceholderTexts[p]);
        if (QStringView(text).mid(pos, ph.size()).compare(ph, Qt::CaseInsensitive) == 0)
            return p;
    }
    return -1;
}

// Fills one literal piece of a template: placeholders are replaced in a single
// pass (values are not scanned again) and "~[", "~]" become brackets. With
// hasValue set, tells whether a placeholder written in upper case has a value.
QString sldt_FillLiteral(const QString& text, const TDataTypeValues& values, bool& hasValue)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const int p = sldt_PlaceholderAt(text, i);
        if (p >= 0) {
            const QLatin1String ph(sldt_PlaceholderTexts[p]);
            if (QStringView(text).mid(i, ph.size()) == ph && sldt_HasValue(p, values))
                hasValue = true;
            result += sldt_ValueText(p, values);
            i += ph.size();
            continue;
        }
        if (text.at(i) == QLatin1Char('~') && i + 1 < n
            && (text.at(i + 1) == QLatin1Char('[') || text.at(i + 1) == QLatin1Char(']'))) {
            result += text.at(i + 1);
            i += 2;
            continue;
        }
        result += text.at(i);
        ++i;
    }
    return result;
}

bool sldt_IsEscaped(const QString& text, qsizetype pos)
{
    return pos > 0 && text.at(pos - 1) == QLatin1Char('~');
}

// The capability bits of a definition from its template columns.
// Bits in `known` are not looked for (they may or may not be in the result).
unsigned sldt_CapabilityBits(QStringView physName, QStringView physExtra, QStringView physAutoNumber,
                             bool enableAutoNumber, unsigned known = 0)
{
    // Which placeholder in which template (0 PhysName, 1 PhysExtra,
    // 2 PhysAutoNumber) gives which capability.
    static const struct {
        int Column;
        const char* Placeholder;
        unsigned Bit;
    } placeholders[] = {
        {0, "%L", dtcLength},
        {0, "%P", dtcPrecision},
        {1, "%ZEROFILL", dtcZeroFill},
        {1, "%UNSIGNED", dtcUnsigned},
        {2, "%S", dtcSeed},
        {2, "%I", dtcIncrement},
        {0, "%ITEMS", dtcItems},
        {1, "%ALLOWZEROLENGTH", dtcAllowZeroLength},
        {0, "%EXPRESSION", dtcExpression},
        {1, "%EXPRESSION", dtcExpression},
        {1, "%CHARACTERSET", dtcCharacterSet},
        {1, "%SUBTYPE", dtcSubType},
        {1, "%SEGMENTSIZE", dtcSegmentSize},
        {1, "%DTOPT", dtcDataTypeOptions},
        {1, "%ARRAYOPTIONS", dtcArrayOptions},
        {1, "%COLLATION", dtcCollation},
    };
    const QStringView columns[] = {physName, physExtra, physAutoNumber};
    // Every placeholder begins with "%": a column without one holds none.
    const bool marked[] = {physName.contains(u'%'), physExtra.contains(u'%'), physAutoNumber.contains(u'%')};
    unsigned bits = enableAutoNumber ? unsigned(dtcAutoNumber) : 0u;
    for (const auto& p : placeholders)
        if (marked[p.Column] && (known & p.Bit) == 0 && columns[p.Column].contains(QLatin1String(p.Placeholder)))
            bits |= p.Bit;
    return bits;
}

unsigned sldt_Capabilities(const TDefRec& d)
{
    return sldt_CapabilityBits(d.PhysName, d.PhysExtra, d.PhysAutoNumber, d.EnableAutoNumber);
}

// The columns of a definition line as views (at most `count`); the number found.
int sldt_SplitColumns(QStringView line, QStringView* columns, int count)
{
    int found = 0;
    qsizetype start = 0;
    while (found < count) {
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'), start);
        if (semicolon < 0) {
            columns[found++] = line.sliced(start);
            break;
        }
        columns[found++] = line.sliced(start, semicolon - start);
        start = semicolon + 1;
    }
    return found;
}

// Keeps the lines of a data type file that count (not blank, not the header)
// as they are cut: only they become strings of their own. A last line
// without a line break raises EDataTypeError.
class SldtLineCutter {
public:
    explicit SldtLineCutter(const QString& fileName) : m_fileName(fileName) {}

    template <typename View>
    void operator()(View line, bool ended)
    {
        if (!ended) {
            // Every line of a data type file ends with a line break: a last
            // line without one is what a file cut short leaves, and is
            // refused rather than read as a type with its last columns empty.
            if (!line.trimmed().isEmpty())
                throw EDataTypeError(QStringLiteral("The data type file \"%1\" is cut short: its last line (%2) has "
                                                    "no line end. If that line is whole, end it with a line break.")
                                         .arg(m_fileName)
                                         .arg(m_lineCount + 1));
            return;
        }
        if (m_lineCount++ == 0 && line.startsWith(QLatin1Char('L')))
            return;
        if (line.trimmed().isEmpty())
            return;
        Check(line);
        Lines.append(line.toString());
    }
    void Restart()
    {
        Lines.clear();
        m_lineCount = 0;
    }

    QStringList Lines;

private:
    // A type line has at most the 16 columns of the header line (and,
    // written by the program, a 17th; the columns after the type group may
    // be left out and take their defaults), a list name and a known type
    // group: anything else (two lines run together, a column lost before the
    // type group) is a damaged line, refused with its number rather than
    // read as a type of less or lost.
    template <typename View>
    void Check(View line) const
    {
        qsizetype columns = 1;   // and where the list name ends, the type group lies
        qsizetype groupStart = -1, groupEnd = -1, nameEnd = -1;
        for (qsizetype i = line.indexOf(QLatin1Char(';')); i >= 0; i = line.indexOf(QLatin1Char(';'), i + 1)) {
            if (columns == 1)
                nameEnd = i;
            else if (columns == 4)
                groupStart = i + 1;
            else if (columns == 5)
                groupEnd = i;
            ++columns;
        }
        QString what;
        if (columns < 5 || columns > 17) {
            what = QStringLiteral("it has %1 columns; expected the 16 of the header line").arg(columns);
        } else if (line.first(nameEnd).trimmed().isEmpty()) {
            what = QStringLiteral("its list name (column 1) is empty");
        } else {
            if (groupEnd < 0)
                groupEnd = line.size();
            const QString group = line.sliced(groupStart, groupEnd - groupStart).toString();
            if (!TSLDatatypes::TypeGroupNames().contains(group))
                what = QStringLiteral("its type group (column 5) \"%1\" is none of %2")
                           .arg(group.left(40), TSLDatatypes::TypeGroupNames().join(QStringLiteral(", ")));
        }
        if (!what.isEmpty())
            throw EDataTypeError(QStringLiteral("The data type file \"%1\" is damaged at line %2: %3. The file is not "
                                                "used until it is mended.")
                                     .arg(m_fileName)
                                     .arg(m_lineCount)
                                     .arg(what));
    }

    const QString& m_fileName;
    qsizetype m_lineCount = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// File

void TSLDatatypes::LoadFromFile(const QString& fileName)
{
    // A file read before and not changed since is not parsed again.
    static TDefinitionFileCache<TSLDatatypes> cache;
    const QByteArray stamp = DefinitionFileStamp(fileName);
    if (TSLDatatypes cached; cache.Find(fileName, stamp, cached)) {
        *this = std::move(cached);
        return;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDataTypeError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // An ASCII file (as data type files are) reads the same as UTF-8 and as
    // Latin-1: its lines are cut straight from the bytes as they are read,
    // block by block, so a large file is never held whole. Any other is read
    // again whole and decoded first, and its bytes let go: a large file is
    // never held twice while its lines are cut.
    SldtLineCutter cut(fileName);
    const TAsciiLines ascii = ReadAsciiLines(file, [&cut](QLatin1StringView line, bool ended) { cut(line, ended); });
    if (ascii != TAsciiLines::Read) {
        QByteArray bytes;
        const bool read = ascii == TAsciiLines::NotAscii && file.seek(0)
                       && (bytes = file.readAll(), file.error() == QFileDevice::NoError);
        if (!read)
            throw EDataTypeError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
        cut.Restart();
        const QString text = DecodeTextBytes(bytes);
        bytes = QByteArray();
        ForEachTextLine(QStringView(text), cut);
    }
    QStringList lines = std::move(cut.Lines);
    QStringList::operator=(lines);

    // One pass over the lines, reading only the columns needed as views:
    // a line costs the list name and nothing more.
    Capabilities = 0;
    ListNameIndex.clear();
    ListNameIndex.reserve(size());
    NamesAndSynonyms.clear();
    NamesAndSynonyms.reserve(size());
    HasMatchTexts = false;
    // A list name counts once, by its first definition (as look-ups by name
    // find it). Only a line that would add capabilities asks whether its
    // name came before, so the set of names seen is filled only as far as
    // such a line.
    QSet<QString> seenNames;
    qsizetype seenUpTo = 0;
    constexpr int ColumnCount = 17;
    QStringView c[ColumnCount];
    for (qsizetype i = 0; i < size(); ++i) {
        const QString& line = at(i);
        const int count = sldt_SplitColumns(line, c, ColumnCount);
        for (int k = count; k < ColumnCount; ++k)
            c[k] = QStringView();
        const QString listName = c[0].toString();
        ListNameIndex.append(listName);
        NamesAndSynonyms.append(listName);
        if (!c[12].trimmed().isEmpty())
            NamesAndSynonyms.append(c[12].toString().split(QLatin1Char(',')));
        if (!c[16].trimmed().isEmpty())
            HasMatchTexts = true;
        // "1" or "YES" (the letters in any case), as IsOneOrYes takes it.
        const QStringView a = c[8];
        const bool autoNumber = a == QLatin1String("1")
                             || (a.size() == 3 && (a[0].unicode() | 0x20) == 'y' && (a[1].unicode() | 0x20) == 'e'
                                 && (a[2].unicode() | 0x20) == 's');
        // Only the bits not found on an earlier line are looked for.
        const unsigned bits = sldt_CapabilityBits(c[1], c[2], c[3], autoNumber, Capabilities);
        if ((bits & ~Capabilities) == 0)
            continue;
        for (; seenUpTo < i; ++seenUpTo)
            seenNames.insert(ListNameIndex.at(seenUpTo).toCaseFolded());
        if (!seenNames.contains(listName.toCaseFolded()))
            Capabilities |= bits;
    }
    DefaultIndex = -1;
    cache.Store(fileName, stamp, *this);
}

void TSLDatatypes::SaveToFile(const QString& fileName) const
{
    QString text = FileHeader + QLatin1String("\r\n");
    int previousGroup = -1;
    TDefRec def;
    for (const QString& line : *this) {
        ParseDefinition(line, def);
        const int group = TypeGroupFromText(def.TypeGroup);
        if (group != previousGroup)
            text += QLatin1String("\r\n");
        previousGroup = group;
        text += FormatDefinition(def) + QLatin1String("\r\n");
    }
    bool latin1 = true;
    for (const QChar c : std::as_const(text))
        if (c.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EDataTypeError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// ---------------------------------------------------------------------------
// Lines and records

namespace {

// The definitions parsed last on this thread, by line. An entry holds the
// line it was parsed from, so its buffer stays alive and unchanged: a line
// that shares it is the same text (a changed line has a buffer of its own).
struct SldtParseCache {
    struct Entry {
        QString line;
        TDefRec def;
    };
    Entry entries[8];
    int next = 0;

    const TDefRec* Find(const QString& line) const
    {
        for (const Entry& e : entries)
            if (e.line.isSharedWith(line) && e.line.constData() == line.constData() && e.line.size() == line.size())
                return &e.def;
        return nullptr;
    }
    void Store(const QString& line, const TDefRec& def)
    {
        // Only a line that owns its buffer (not raw data) can be recognised again.
        if (line.isEmpty() || line.capacity() < line.size())
            return;
        entries[next].line = line;
        entries[next].def = def;
        next = (next + 1) % int(std::size(entries));
    }
};

SldtParseCache& sldt_ParseCache()
{
    thread_local SldtParseCache cache;
    return cache;
}

} // namespace

void TSLDatatypes::ParseDefinition(const QString& line, TDefRec& def)
{
    // A definition is parsed for every column of a model that is read, mostly
    // the same few lines again and again.
    SldtParseCache& cache = sldt_ParseCache();
    if (const TDefRec* known = cache.Find(line)) {
        def = *known;
        return;
    }
    // The 17 columns are taken as views of the line, so no list is built.
    constexpr int ColumnCount = 17;
    QStringView c[ColumnCount];
    const int count = sldt_SplitColumns(line, c, ColumnCount);
    auto col = [&c, count](int i) { return i < count ? c[i].toString() : QString(); };
    def.ListName = col(0);
    def.PhysName = col(1);
    def.PhysExtra = col(2);
    def.PhysAutoNumber = col(3);
    def.TypeGroup = col(4);
    def.DefLength = sldt_ReadInteger(col(5));
    def.DefPrecision = sldt_ReadInteger(col(6));
    def.IsDefault = IsOneOrYes(col(7));
    def.EnableAutoNumber = IsOneOrYes(col(8));
    def.IsAutoNumber = IsOneOrYes(col(9));
    def.FKPhysName = col(10);
    def.MaxLength = sldt_ReadInteger(col(11));
    def.Synonyms = col(12);
    def.DefinitionID = sldt_ReadInteger(col(13));
    def.ViewInDomainOnly = IsOneOrYes(col(14));
    def.CreateAsType = IsOneOrYes(col(15));
    def.MatchText = col(16);
    cache.Store(line, def);
}

QString TSLDatatypes::FormatDefinition(const TDefRec& d)
{
    const QStringList c = {
        d.ListName, d.PhysName, d.PhysExtra, d.PhysAutoNumber, d.TypeGroup,
        QString::number(d.DefLength), QString::number(d.DefPrecision), BoolTo01(d.IsDefault),
        BoolTo01(d.EnableAutoNumber), BoolTo01(d.IsAutoNumber), d.FKPhysName,
        QString::number(d.MaxLength), d.Synonyms, QString::number(d.DefinitionID),
        BoolTo01(d.ViewInDomainOnly), BoolTo01(d.CreateAsType)};
    return c.join(QLatin1Char(';'));
}

void TSLDatatypes::GetDefinitionAt(int index, TDefRec& def) const
{
    if (index < 0 || index >= size())
        throw EDataTypeError(QStringLiteral("List index out of bounds (%1).").arg(index));
    ParseDefinition(at(index), def);
}

// ---------------------------------------------------------------------------
// Hashed look-ups

namespace {

// The key of a name in the hashed look-ups: the name with ASCII letters in
// upper case (a name already so is shared, not copied). Names are compared
// without regard to case; for ASCII text that is exactly the ASCII letters'
// case, so only ASCII names are hashed and anything else is looked up by
// the plain scan. False for a name that is not all ASCII.
bool sldt_LookupKey(const QString& name, QString& key)
{
    const QChar* p = name.constData();
    const qsizetype n = name.size();
    bool lower = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u >= 0x80)
            return false;
        lower |= u >= 'a' && u <= 'z';
    }
    if (!lower) {
        key = name;
        return true;
    }
    key = QString(n, Qt::Uninitialized);
    QChar* out = key.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        out[i] = QChar(char16_t(u >= 'a' && u <= 'z' ? u - 32 : u));
    }
    return true;
}

// Adds a name with its index unless an equal name came before (so a name
// keeps its first index); false when the name is not ASCII.
bool sldt_AddFirst(QHash<QString, int>& hash, const QString& name, int index)
{
    QString key;
    if (!sldt_LookupKey(name, key))
        return false;
    if (!hash.contains(key))
        hash.insert(key, index);
    return true;
}

} // namespace

struct TSLDatatypes::TNameLookup {
    QStringList Source;           // shares the data of ListNameIndex
    QHash<QString, int> Index;    // key -> first index
    bool AllAscii = true;
};

struct TSLDatatypes::TLineLookup {
    QStringList Source;           // shares the lines
    QHash<QString, int> FirstColumn; // key of the line up to its first ";" -> first index
    QHash<QString, int> Synonym;     // key of a synonym -> first line that has it
    std::vector<TDefRec> Defs;       // every line parsed
    std::vector<unsigned> Caps;      // capabilities of every line
    bool AllAscii = true;
};

std::shared_ptr<const TSLDatatypes::TNameLookup> TSLDatatypes::NameLookup() const
{
    std::shared_ptr<const TNameLookup> lookup = m_NameLookup.Load();
    if (lookup && lookup->Source.constData() == ListNameIndex.constData()
        && lookup->Source.size() == ListNameIndex.size())
        return lookup;
    auto made = std::make_shared<TNameLookup>();
    made->Source = ListNameIndex;
    made->Index.reserve(ListNameIndex.size());
    for (int i = 0; i < ListNameIndex.size(); ++i)
        made->AllAscii &= sldt_AddFirst(made->Index, ListNameIndex.at(i), i);
    m_NameLookup.Store(made);
    return made;
}

std::shared_ptr<const TSLDatatypes::TLineLookup> TSLDatatypes::LineLookup() const
{
    const QStringList& lines = *this;
    std::shared_ptr<const TLineLookup> lookup = m_LineLookup.Load();
    if (lookup && lookup->Source.constData() == lines.constData() && lookup->Source.size() == lines.size())
        return lookup;
    auto made = std::make_shared<TLineLookup>();
    made->Source = lines;
    made->Defs.resize(size_t(lines.size()));
    made->Caps.resize(size_t(lines.size()));
    made->FirstColumn.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        // The name is the line up to its first ";".
        const QString& line = lines.at(i);
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        made->AllAscii &= sldt_AddFirst(made->FirstColumn, semicolon < 0 ? line : line.left(semicolon), i);
        TDefRec& def = made->Defs[size_t(i)];
        ParseDefinition(line, def);
        made->Caps[size_t(i)] = sldt_Capabilities(def);
        if (def.Synonyms.isEmpty())
            continue;
        const QStringList synonyms = def.Synonyms.split(QLatin1Char(','));
        for (const QString& synonym : synonyms)
            made->AllAscii &= sldt_AddFirst(made->Synonym, synonym, i);
    }
    m_LineLookup.Store(made);
    return made;
}

int TSLDatatypes::IndexOfListName(const QString& name) const
{
    const std::shared_ptr<const TNameLookup> lookup = NameLookup();
    QString key;
    if (lookup->AllAscii && sldt_LookupKey(name, key))
        return lookup->Index.value(key, -1);
    for (int i = 0; i < ListNameIndex.size(); ++i)
        if (ListNameIndex.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TSLDatatypes::IndexOfNameOrSynonym(const QString& text) const
{
    const std::shared_ptr<const TLineLookup> lookup = LineLookup();
    QString key;
    if (lookup->AllAscii && sldt_LookupKey(text, key)) {
        if (const auto it = lookup->FirstColumn.constFind(key); it != lookup->FirstColumn.cend())
            return it.value();
        return lookup->Synonym.value(key, -1);
    }
    for (int i = 0; i < size(); ++i) {
        // The name is the line up to its first ";".
        const QStringView line(at(i));
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if ((semicolon < 0 ? line : line.left(semicolon)).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    for (int i = 0; i < size(); ++i) {
        const TDefRec& def = lookup->Defs[size_t(i)];
        if (def.Synonyms.isEmpty())
            continue;
        const QStringList synonyms = def.Synonyms.split(QLatin1Char(','));
        for (const QString& s : synonyms)
            if (s.compare(text, Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}

QString TSLDatatypes::FindListNameBySynonym(const QString& text) const
{
    const std::shared_ptr<const TLineLookup> lookup = LineLookup();
    QString key;
    if (lookup->AllAscii && sldt_LookupKey(text, key)) {
        const int index = lookup->Synonym.value(key, -1);
        return index < 0 ? QString() : lookup->Defs[size_t(index)].ListName;
    }
    for (const TDefRec& def : lookup->Defs) {
        if (def.Synonyms.isEmpty())
            continue;
        const QStringList synonyms = def.Synonyms.split(QLatin1Char(','));
        for (const QString& s : synonyms)
            if (s.compare(text, Qt::CaseInsensitive) == 0)
                return def.ListName;
    }
    return QString();
}

int TSLDatatypes::IndexOfDefinitionID(int id) const
{
    TDefRec def;
    for (int i = 0; i < size(); ++i) {
        ParseDefinition(at(i), def);
        if (def.DefinitionID == id)
            return i;
    }
    return -1;
}

bool TSLDatatypes::FindDefinition(const QString& name, TDefRec& def) const
{
    const int index = IndexOfListName(name);
    if (index < 0 || index >= size())
        return false;
    def = LineLookup()->Defs[size_t(index)];
    return true;
}

void TSLDatatypes::GetDefinitionByListName(const QString& name, TDefRec& def) const
{
    if (!FindDefinition(name, def))
        throw EDataTypeError(QStringLiteral("Data type with list name \"%1\" not found.").arg(name));
}

void TSLDatatypes::GetDefinitionByName(const QString& name, TDefRec& def) const
{
    if (FindDefinition(name, def))
        return;
    const QString listName = FindListNameBySynonym(name);
    if (listName.isEmpty() || !FindDefinition(listName, def))
        throw EDataTypeError(QStringLiteral("Data type with list name \"%1\" not found.").arg(name));
}

void TSLDatatypes::GetDefaultDefinition(TDefRec& def)
{
    if (DefaultIndex >= 0 && DefaultIndex < size()) {
        ParseDefinition(at(DefaultIndex), def);
        return;
    }
    for (int i = 0; i < size(); ++i) {
        TDefRec d;
        ParseDefinition(at(i), d);
        if (d.IsDefault) {
            DefaultIndex = i;
            def = d;
            return;
        }
    }
    def = TDefRec();
}

void TSLDatatypes::SetDefaultDataType(const QString& name)
{
    TDefRec def;
    for (int i = 0; i < size(); ++i) {
        ParseDefinition(at(i), def);
        def.IsDefault = def.ListName.compare(name, Qt::CaseInsensitive) == 0;
        (*this)[i] = FormatDefinition(def);
    }
    DefaultIndex = -1;
}

void TSLDatatypes::GetListNames(QStringList& list) const
{
    TDefRec def;
    for (const QString& line : *this) {
        ParseDefinition(line, def);
        list.append(def.ListName);
    }
}

void TSLDatatypes::GetNonDomainOnlyNames(QStringList& list) const
{
    TDefRec def;
    for (const QString& line : *this) {
        ParseDefinition(line, def);
        if (!def.ViewInDomainOnly)
            list.append(def.ListName);
    }
}

QString TSLDatatypes::GetNamesText(bool all) const
{
    QStringList names;
    if (all)
        GetListNames(names);
    else
        GetNonDomainOnlyNames(names);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QStringList unique;
    for (const QString& n : std::as_const(names))
        if (unique.isEmpty() || unique.last().compare(n, Qt::CaseInsensitive) != 0)
            unique.append(n);
    return unique.join(QLatin1Char(','));
}

QString TSLDatatypes::GetAutoNumberTypeName() const
{
    QString result;
    TDefRec def;
    for (const QString& line : *this) {
        ParseDefinition(line, def);
        if (def.IsAutoNumber)
            result = def.ListName;
    }
    return result;
}

bool TSLDatatypes::IsNumericType(const QString& name) const
{
    TDefRec def;
    if (!FindDefinition(name, def))
        return false;
    const int group = TypeGroupFromText(def.TypeGroup);
    return group == tgExactNumeric || group == tgApproximateNumeric;
}

bool TSLDatatypes::IsCreateAsType(const QString& name) const
{
    TDefRec def;
    return FindDefinition(name, def) && def.CreateAsType;
}

unsigned TSLDatatypes::CapabilitiesOf(const TDefRec& def)
{
    return sldt_Capabilities(def);
}

unsigned TSLDatatypes::GetCapabilities(const QString& name) const
{
    const int index = IndexOfListName(name);
    if (index < 0 || index >= size())
        return 0;
    return LineLookup()->Caps[size_t(index)];
}

bool TSLDatatypes::HasLength(const QString& name) const
{
    TDefRec def;
    if (!FindDefinition(name, def))
        return false;
    TDataTypeValues v;
    v.Length = QStringLiteral("0");
    return FillDataTypeTemplate(def.PhysName, v, false).contains(QLatin1Char('0'));
}

bool TSLDatatypes::ShowsZeroPrecision(const QString& name, const QString& length) const
{
    TDefRec def;
    if (!FindDefinition(name, def) || !def.PhysName.contains(QLatin1String("%P")))
        return false;
    TDataTypeValues v;
    v.Length = length;
    return FillDataTypeTemplate(def.PhysName, v, false).contains(QLatin1String(",0"));
}

// Values are inserted without being scanned again, so brackets inside array
// options or expressions need no protection here.
QString TSLDatatypes::BuildPhysicalText(bool withAutoNumber, const QString& name, const TDataTypeValues& values) const
{
    TDefRec def;
    if (!FindDefinition(name, def))
        return QString();
    QString result = FillDataTypeTemplate(def.PhysName, values, false);
    if (!sldt_IsBlank(def.PhysExtra))
        result += FillDataTypeTemplate(def.PhysExtra, values, false);
    if (withAutoNumber && !sldt_IsBlank(def.PhysAutoNumber))
        result += FillDataTypeTemplate(def.PhysAutoNumber, values, false);
    return result;
}

QString TSLDatatypes::BuildAutoNumberText(bool withAutoNumber, const QString& name, const TDataTypeValues& values) const
{
    TDefRec def;
    if (!FindDefinition(name, def) || !withAutoNumber || sldt_IsBlank(def.PhysAutoNumber))
        return QString();
    return FillDataTypeTemplate(def.PhysAutoNumber, values, false);
}

QString TSLDatatypes::BuildPhysicalName(const QString& name, const TDataTypeValues& values) const
{
    TDefRec def;
    if (!FindDefinition(name, def))
        return QString();
    const QString result = FillDataTypeTemplate(def.PhysName, values, false);
    return result == QLatin1String("AS") ? def.ListName : result;
}

void TSLDatatypes::FindConversionTarget(int definitionId, const QString& sourceName, TDefRec& def, QString& message)
{
    message.clear();
    if (definitionId > 0) {
        const int index = IndexOfDefinitionID(definitionId);
        if (index >= 0) {
            ParseDefinition(at(index), def);
            return;
        }
    }
    if (FindDefinition(sourceName, def))
        return;
    const QString bySynonym = FindListNameBySynonym(sourceName);
    if (!bySynonym.isEmpty() && FindDefinition(bySynonym, def))
        return;
    QStringList family;
    if (GetGenericTypeFamily(sourceName, family)) {
        for (const QString& name : std::as_const(family))
            if (IndexOfListName(name) >= 0 && FindDefinition(name, def))
                return;
    }
    GetDefaultDefinition(def);
    message = QStringLiteral("No exact match found for source data type \"") + sourceName
        + QStringLiteral("\". Overall default data type will be used:\"") + def.ListName + QStringLiteral("\".");
}

QString TSLDatatypes::GetDefinitionXML(int index) const
{
    TDefRec def;
    GetDefinitionAt(index, def);
    return WriteXMLBlock(QStringLiteral("DATATYPEDEF"),
                         WriteXMLTag(QStringLiteral("LISTNAME"), def.ListName)
                             + WriteXMLTag(QStringLiteral("PHYSNAME"), def.PhysName)
                             + WriteXMLTag(QStringLiteral("TYPEGROUP"), def.TypeGroup));
}

QString TSLDatatypes::GetDefinitionsXML() const
{
    QString result;
    for (int i = 0; i < size(); ++i)
        result += GetDefinitionXML(i);
    return result;
}

void TSLDatatypes::SetListNameAt(int index, const QString& name)
{
    if (index < 0 || index >= ListNameIndex.size())
        throw EDataTypeError(QStringLiteral("List index out of bounds (%1).").arg(index));
    ListNameIndex[index] = name;
}

void TSLDatatypes::DeleteDefinition(int index)
{
    if (index < 0 || index >= size())
        throw EDataTypeError(QStringLiteral("List index out of bounds (%1).").arg(index));
    removeAt(index);
    if (index < ListNameIndex.size())
        ListNameIndex.removeAt(index);
    DefaultIndex = -1;
}

// ---------------------------------------------------------------------------
// Type groups, templates, families

const QStringList& TSLDatatypes::TypeGroupNames()
{
    static const QStringList names = {
        QStringLiteral("Unknown"), QStringLiteral("Exact Numeric"), QStringLiteral("Approximate Numeric"),
        QStringLiteral("String"), QStringLiteral("Date and Time"), QStringLiteral("Binary"),
        QStringLiteral("Autonumber"), QStringLiteral("Set"), QStringLiteral("Boolean"),
        QStringLiteral("Others"), QStringLiteral("Computed By"), QStringLiteral("Record")};
    return names;
}

int TSLDatatypes::TypeGroupFromText(const QString& text)
{
    const int index = int(TypeGroupNames().indexOf(text));
    if (index < 0)
        throw EDataTypeError(QStringLiteral("Unknown string for typegroup in data types file."));
    return index;
}

QString TSLDatatypes::FillDataTypeTemplate(const QString& templ, const TDataTypeValues& values, bool nested)
{
    if (templ.isEmpty())
        return QString();
    QString result;
    bool hasValue = false;
    const qsizetype n = templ.size();
    qsizetype literalStart = 0;
    qsizetype i = 0;
    while (i < n) {
        if (templ.at(i) != QLatin1Char('[') || sldt_IsEscaped(templ, i)) {
            ++i;
            continue;
        }
        // An unescaped "[" opens a group; find its matching "]".
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype j = i + 1; j < n; ++j) {
            const QChar c = templ.at(j);
            if (sldt_IsEscaped(templ, j))
                continue;
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']')) {
                if (depth == 0) {
                    close = j;
                    break;
                }
                --depth;
            }
        }
        if (close < 0)
            break; // no complete group: the rest is plain text
        result += sldt_FillLiteral(templ.mid(literalStart, i - literalStart), values, hasValue);
        result += FillDataTypeTemplate(templ.mid(i + 1, close - i - 1), values, true);
        i = close + 1;
        literalStart = i;
    }
    result += sldt_FillLiteral(templ.mid(literalStart), values, hasValue);
    if (nested && !hasValue)
        return QString();
    return result;
}

bool TSLDatatypes::GetGenericTypeFamily(const QString& sourceName, QStringList& list)
{
    static const QList<QStringList> families = {
        {"INTEGER", "INT", "INT2", "INT4", "INT8", "TINYINT", "MEDIUMINT", "SMALLINT", "BIGINT", "LARGEINT"},
        {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR", "NCHAR", "TEXT", "TXT", "STRING", "CHARACTER",
         "CHAR VARYING", "CHARACTER VARYING", "LONGTEXT", "MEMO", "NTEXT"},
        {"BLOB", "CLOB", "NCLOB", "BINARY", "VARBINARY", "BINARY VARYING", "LONGBINARY", "IMAGE", "LONG",
         "LONG RAW", "BYTES", "VARBYTES"},
        {"BOOLEAN", "BOOL", "BIT", "INTEGER", "INT", "TINYINT", "CHAR"},
        {"DATETIME", "DATE", "TIME", "TIMESTAMP", "TIME WITH TIMEZONE", "TIMESTAMP WITH TIMEZONE",
         "DATE WITH TIMEZONE", "DATETIME WITH TIMEZONE", "SMALLDATETIME", "YEAR"},
        {"COUNTER", "SERIAL", "AUTONUMBER", "SERIAL8", "AUTOINC", "AUTOINCREMENT", "IDENTITY", "INTEGER",
         "INT", "INT8", "INT4", "INT2", "TINYINT"},
        {"NUMERIC", "DECIMAL", "NUMBER", "DEC", "DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT4", "FLOAT8",
         "REAL", "MONEY", "SMALLMONEY", "CURRENCY", "CURDOUBLE"},
    };
    const QString upper = sourceName.toUpper();
    for (const QStringList& family : families) {
        if (family.contains(upper)) {
            list.append(family);
            return true;
        }
    }
    return false;
}
