/*
 * Ties a data type's name and values to the definitions list of its target, which supplies
 * capability bits, limits and the templates that turn values into type text. Most changes end in
 * DoChange, which looks the definition up by ListName and refills the cached physical name, so
 * code that writes fields directly has to call it afterwards. The text getters do not use that
 * cache but ask the list on each call. ValidatePropertyValue judges one new value before it is
 * set, while Check judges the stored values together and corrects some of them. Writing and
 * reading the stored element are separate code that must agree on tags and on the defaults for
 * values left out.
 */
#include "model/zDataType.h"

#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <limits>
#include <typeinfo>

namespace {

// Property has to be in upper case, because GetPropertyAccess compares it with a name it has
// upper-cased first.
struct datatype_Capability {
    const char* Property;
    unsigned Bit;
};

// The capability bit behind each property.
constexpr datatype_Capability datatype_Capabilities[] = {
    {"LENGTH", dtcLength},           {"PRECISION", dtcPrecision},     {"ZEROFILL", dtcZeroFill},
    {"UNSIGNED", dtcUnsigned},       {"SEED", dtcSeed},               {"INCREMENT", dtcIncrement},
    {"ITEMS", dtcItems},             {"AUTONUMBER", dtcAutoNumber},   {"EXPRESSION", dtcExpression},
    {"CHARACTERSET", dtcCharacterSet}, {"SUBTYPE", dtcSubType},       {"SEGMENTSIZE", dtcSegmentSize},
    {"DTOPTIONS", dtcDataTypeOptions}, {"ARRAYOPTIONS", dtcArrayOptions}, {"COLLATION", dtcCollation},
};

// A number as the element stores it: 0 for a text that is not a whole number.
int datatype_ReadInt(const QString& text)
{
    return StrToIntSafe(text.trimmed());
}

// "1" is what dt_AppendElement writes for a set flag; "yes" in any letter case is taken too. Other
// texts, "true" among them, read as false.
bool datatype_ReadFlag(const QString& text)
{
    return text == QLatin1String("1") || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

// Reads flags given as property values, the counterpart of datatype_YesNo. Unlike
// datatype_ReadFlag it does not take "1".
bool datatype_IsYes(const QString& text)
{
    return text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString datatype_YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

const char* const datatype_NoDefinitions =
    "Cannot validate datatype(s). Please ensure that the database type file(*.typ) located in the definitions "
    "folder of your installation folder is valid.";

// Where a type writes "%L" a length is a whole number or a word such as MAX;
// a text with other characters ("10,2", "10)") writes more than a length,
// which the server refuses or reads otherwise. "" when the length is sound,
// else the message of the mistake.
QString datatype_LengthMistake(const QString& length, const QString& listName, bool takesPrecision)
{
    // The second alternative can match nothing, so an empty length is sound here. A leading minus
    // is let through as well: "-5" passes, and Check reports it with its own message about lengths
    // below zero.
    static const QRegularExpression sound(QStringLiteral("^(-?[0-9]+|[\\p{L}\\p{N} ]*)$"));
    if (sound.match(length.trimmed()).hasMatch())
        return QString();
    // Only picks the more helpful message: "10,2" is refused either way, but a type that takes a
    // precision gets told where the 2 belongs.
    static const QRegularExpression numbers(QStringLiteral("^ *[0-9]+ *, *[0-9]+ *$"));
    if (takesPrecision && numbers.match(length).hasMatch())
        return QStringLiteral("Length \"%1\" of data type \"%2\" holds a precision as well; write the length "
                              "alone and the precision as the precision.")
            .arg(length, listName);
    return QStringLiteral("Length \"%1\" is no length that data type \"%2\" can take.").arg(length, listName);
}

} // namespace

// Stops at the first character that is no digit and skips no blanks: "-12abc" gives -12, while "
// 5" and "MAX" give 0. Callers therefore cannot tell a word from a zero by the result alone.
int TBRNDataType::LeadingInteger(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // isDigit also accepts digits of other scripts, whose code minus '0' would be no digit value;
    // the bound of 128 keeps to ASCII.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        // Holding the value at 2147483648, one above the largest int, keeps a long run of digits
        // from overflowing qint64. The extra one matters for the sign: "-2147483648" still comes
        // out as the smallest int, while the positive text is cut to 2147483647 below.
        if (value > std::numeric_limits<int>::max())
            value = qint64(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    return int(qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max())));
}

namespace {

// Set by TBRNDataTypeReadScope; taken by the next data type made.
thread_local bool datatype_MadeToBeRead = false;

} // namespace

// The mark is a plain flag and not a counter, so scopes do not nest: the end of an inner one also
// clears the mark of the outer.
TBRNDataTypeReadScope::TBRNDataTypeReadScope()
{
    datatype_MadeToBeRead = true;
}

// Clears a mark that no data type took, so that one made later on this thread gets its defaults as
// usual.
TBRNDataTypeReadScope::~TBRNDataTypeReadScope()
{
    datatype_MadeToBeRead = false;
}

TBRNDataType::TBRNDataType(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    // The mark is used up by the first data type made, so a second one in the same scope starts
    // with defaults. The one that skips them has an empty ListName and PhysNameCache until its
    // reader fills them.
    if (datatype_MadeToBeRead) {
        datatype_MadeToBeRead = false;
        return;
    }
    // Without a list, or with an empty one, the name stays empty and the values stay at the
    // initial ones of the class.
    if (TSLDatatypes* list = GetDataTypes(); list && !list->isEmpty()) {
        TDefRec def;
        list->GetDefaultDefinition(def);
        // Set directly and not through SetDataType, since ApplyDefinitionDefaults ends in DoChange
        // and fills the physical name once for all values.
        ListName = def.ListName;
        ApplyDefinitionDefaults();
    }
}

void TBRNDataType::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // A source of another class gives only what the base class copies. The test for the same
    // object keeps the rest from copying onto itself.
    const auto* other = dynamic_cast<const TBRNDataType*>(source);
    if (!other || other == this)
        return;
    Precision = other->Precision;
    Seed = other->Seed;
    Increment = other->Increment;
    Unsigned = other->Unsigned;
    ZeroFill = other->ZeroFill;
    AllowZeroLength = other->AllowZeroLength;
    AutoNumber = other->AutoNumber;
    Length = other->Length;
    // The block is copied and not shared, as each data type owns its own; a source without one
    // drops the block held here, so that old texts do not survive.
    if (other->m_rareTexts)
        m_rareTexts = std::make_unique<TRareTexts>(*other->m_rareTexts);
    else
        m_rareTexts.reset();
    ListName = other->ListName;
    // The cached name comes from the source and is not filled anew. If the two objects use
    // different lists, it follows the source's definition until the next DoChange.
    PhysNameCache = other->PhysNameCache;
}

void TBRNDataType::ReportMessage(int level, const QString& message, const TBRNModelMessageEvent& callback)
{
    // A callback receives messages of every level and nothing is thrown here. Without one an error
    // becomes an exception and lower levels are dropped, so callers that pass no callback stop at
    // the first error.
    if (callback) {
        // The cast gives null when the owner is no named object, so a callback must be ready for
        // that.
        callback(this, level, dynamic_cast<TBRNNamedObject*>(Owner), message);
        return;
    }
    if (level == mlError)
        throw EBRNException(message);
}

// ---------------------------------------------------------------------------
// Values

void TBRNDataType::SetDataType(const QString& name)
{
    if (name == ListName)
        return;
    const TSLDatatypes* list = GetDataTypes();
    // A synonym is replaced by the ListName of its definition. A name the list does not know is
    // kept as given, which leaves Check the text it needs to find a conversion target.
    const int index = list ? list->IndexOfNameOrSynonym(name) : -1;
    if (index >= 0) {
        TDefRec def;
        list->GetDefinitionAt(index, def);
        ListName = def.ListName;
    } else {
        ListName = name;
    }
    // Length, precision and the other values stay as they were; only the physical name is
    // refilled. A caller that wants the new definition's defaults calls ApplyDefinitionDefaults
    // next, as SetPropertyValue does.
    DoChange();
}

// These setters do nothing when the value is unchanged; otherwise they store it and call DoChange,
// so each real change refills the physical name.
void TBRNDataType::SetLength(const QString& value) { SetField(Length, value); }
void TBRNDataType::SetPrecision(int value) { SetField(Precision, value); }
void TBRNDataType::SetSeed(int value) { SetField(Seed, value); }
void TBRNDataType::SetIncrement(int value) { SetField(Increment, value); }
void TBRNDataType::SetUnsigned(bool value) { SetField(Unsigned, value); }
void TBRNDataType::SetZeroFill(bool value) { SetField(ZeroFill, value); }
void TBRNDataType::SetAutoNumber(bool value) { SetField(AutoNumber, value); }
void TBRNDataType::SetAllowZeroLength(bool value) { SetField(AllowZeroLength, value); }
// The rare texts follow the same rule through SetRareField, which calls DoChange only when
// set_rare_text reports a change.
void TBRNDataType::SetItems(const QString& value) { SetRareField(&TRareTexts::Items, value); }
void TBRNDataType::SetExpression(const QString& value) { SetRareField(&TRareTexts::Expression, value); }
void TBRNDataType::SetCharacterSet(const QString& value) { SetRareField(&TRareTexts::CharacterSet, value); }
void TBRNDataType::SetCollation(const QString& value) { SetRareField(&TRareTexts::Collation, value); }
void TBRNDataType::SetSubType(const QString& value) { SetRareField(&TRareTexts::SubType, value); }
void TBRNDataType::SetSegmentSize(const QString& value) { SetRareField(&TRareTexts::SegmentSize, value); }
void TBRNDataType::SetDTOptions(const QString& value) { SetRareField(&TRareTexts::DTOptions, value); }
void TBRNDataType::SetArrayOptions(const QString& value) { SetRareField(&TRareTexts::ArrayOptions, value); }

void TBRNDataType::SetRecordElements(const QString& value)
{
    // Goes to set_rare_text directly, so new members do not refresh PhysNameCache.
    set_rare_text(&TRareTexts::RecordElements, value);
}

const TBRNDataType::TRareTexts& TBRNDataType::rare_texts() const
{
    // One empty block stands in for all data types without their own, so the getters can return
    // references. A reference into a real block ends when Assign, ApplyDefinitionDefaults or
    // ReadDataTypeFields replaces or resets it; copy the text to keep it longer.
    static const TRareTexts none;
    return m_rareTexts ? *m_rareTexts : none;
}

bool TBRNDataType::set_rare_text(QString TRareTexts::*field, const QString& value)
{
    // With no block the comparison runs against the shared empty one, so storing "" returns here
    // before anything is allocated. Emptying a text of an existing block keeps the block.
    if (rare_texts().*field == value)
        return false;
    if (!m_rareTexts)
        m_rareTexts = std::make_unique<TRareTexts>();
    (*m_rareTexts).*field = value;
    return true;
}

void TBRNDataType::ApplyDefinitionDefaults()
{
    const TSLDatatypes* list = GetDataTypes();
    if (!list)
        return;
    // For a name the list does not know, length and precision stay as they are, while the values
    // below are reset all the same.
    if (list->IndexOfListName(ListName) >= 0) {
        TDefRec def;
        list->GetDefinitionByListName(ListName, def);
        Length = QString::number(def.DefLength);
        Precision = def.DefPrecision;
    }
    Seed = 1;
    Increment = 1;
    Unsigned = false;
    ZeroFill = false;
    AllowZeroLength = false;
    AutoNumber = false;
    // Every rare text but the record's members goes back to "".
    if (m_rareTexts) {
        // Taken out before the reset destroys the block. set_rare_text then makes a new block only
        // if there were members to keep.
        QString recordElements = std::move(m_rareTexts->RecordElements);
        m_rareTexts.reset();
        set_rare_text(&TRareTexts::RecordElements, recordElements);
    }
    // The cached physical name follows the new values.
    DoChange();
}

bool TBRNDataType::GetDefinition(TDefRec& def) const
{
    // One look-up of the name, not one to test and one to read.
    const TSLDatatypes* list = GetDataTypes();
    const int index = list ? list->IndexOfListName(ListName) : -1;
    if (index < 0)
        return false;
    // On failure def is left untouched, so callers must test the result before they read it.
    list->GetDefinitionAt(index, def);
    return true;
}

TDataTypeValues TBRNDataType::GetValues() const
{
    // AutoNumber is not among these values; GetPhysicalText and GetAutoNumberText pass it to the
    // list as an argument of its own. Without a block the rare texts keep the initial values of
    // TDataTypeValues.
    TDataTypeValues v;
    v.Length = Length;
    v.Precision = Precision;
    v.Seed = Seed;
    v.Increment = Increment;
    v.Unsigned = Unsigned;
    v.ZeroFill = ZeroFill;
    v.AllowZeroLength = AllowZeroLength;
    if (m_rareTexts) {
        const TRareTexts& r = *m_rareTexts;
        v.Items = r.Items;
        v.Expression = r.Expression;
        v.CharacterSet = r.CharacterSet;
        v.Collation = r.Collation;
        v.SubType = r.SubType;
        v.SegmentSize = r.SegmentSize;
        v.DataTypeOptions = r.DTOptions;
        v.ArrayOptions = r.ArrayOptions;
        v.RecordElements = r.RecordElements;
    }
    return v;
}

QString TBRNDataType::GetPhysicalText() const
{
    const TSLDatatypes* list = GetDataTypes();
    return list ? list->BuildPhysicalText(AutoNumber, ListName, GetValues()) : QString();
}

QString TBRNDataType::GetAutoNumberText() const
{
    const TSLDatatypes* list = GetDataTypes();
    return list ? list->BuildAutoNumberText(AutoNumber, ListName, GetValues()) : QString();
}

QString TBRNDataType::GetPhysicalName() const
{
    // Filled by the list on each call, so it does not depend on PhysNameCache being up to date.
    const TSLDatatypes* list = GetDataTypes();
    return list ? list->BuildPhysicalName(ListName, GetValues()) : QString();
}

bool TBRNDataType::HasLength() const
{
    const TSLDatatypes* list = GetDataTypes();
    return list && list->HasLength(ListName);
}

bool TBRNDataType::ShowsZeroPrecision() const
{
    const TSLDatatypes* list = GetDataTypes();
    return list && list->ShowsZeroPrecision(ListName, Length);
}

int TBRNDataType::GetTypeGroup() const
{
    TDefRec def;
    if (!GetDefinition(def))
        return tgUnknown;
    // The position in TypeGroupNames is returned as the group constant, so the order of that list
    // has to match the tg values. A group name not found there counts as unknown.
    const int index = TSLDatatypes::TypeGroupNames().indexOf(def.TypeGroup);
    return index < 0 ? tgUnknown : index;
}

void TBRNDataType::MatchPhysicalText()
{
    const TSLDatatypes* list = GetDataTypes();
    if (!list || !list->HasMatchTexts)
        return;
    // Read once before the loop, since SetDataType would change it. Both sides are upper-cased, so
    // letter case does not matter, and the first match in list order wins.
    const QString physical = GetPhysicalName().toUpper();
    for (int i = 0; i < list->size(); ++i) {
        TDefRec def;
        list->GetDefinitionAt(i, def);
        // Definitions without a match text are passed over; otherwise an empty physical name would
        // match the first of them.
        if (!def.MatchText.isEmpty() && def.MatchText.toUpper() == physical) {
            SetDataType(def.ListName);
            return;
        }
    }
}

namespace {

// One copy of each physical type text ("INTEGER", "VARCHAR(50)") for all the
// data types of the models: a large model holds few different ones. The
// store stops taking new texts past a bound.
QString datatype_Shared(const QString& text)
{
    static QMutex mutex;
    static QSet<QString> texts;
    // Long texts are unlikely to repeat and are returned as they came, without taking the lock.
    if (text.isEmpty() || text.size() > 64)
        return text;
    // The set is shared by all threads, so both the search and the insertion have to happen under
    // the lock.
    const QMutexLocker lock(&mutex);
    const auto found = texts.constFind(text);
    if (found != texts.cend())
        return *found;
    // Once 4096 texts are held, a new one is still returned correctly; it just is not shared.
    if (texts.size() < 4096)
        texts.insert(text);
    return text;
}

bool datatype_SameValues(const TDataTypeValues& a, const TDataTypeValues& b)
{
    // Has to compare each field that GetValues fills. If a new field were left out,
    // datatype_FilledPhysName could return a name filled with another value of it.
    return a.Length == b.Length && a.Precision == b.Precision && a.Seed == b.Seed && a.Increment == b.Increment
           && a.Unsigned == b.Unsigned && a.ZeroFill == b.ZeroFill && a.AllowZeroLength == b.AllowZeroLength
           && a.Items == b.Items && a.Expression == b.Expression && a.CharacterSet == b.CharacterSet
           && a.Collation == b.Collation && a.SubType == b.SubType && a.SegmentSize == b.SegmentSize
           && a.DataTypeOptions == b.DataTypeOptions && a.ArrayOptions == b.ArrayOptions
           && a.RecordElements == b.RecordElements;
}

// The physical names filled most recently on this thread: the columns of a
// model mostly repeat a few types, and filling the template is what a read
// of a column's type costs most.
QString datatype_FilledPhysName(const QString& templ, const TDataTypeValues& values)
{
    struct Filled {
        QString templ;
        TDataTypeValues values;
        QString result;
    };
    // Each thread has its own eight entries, so the search needs no lock.
    thread_local Filled recent[8];
    thread_local int next = 0;
    // A slot not yet used has a null template. Without the null test it would equal an empty
    // template, because Qt compares null and empty strings as equal.
    for (const Filled& filled : recent)
        if (!filled.templ.isNull() && filled.templ == templ && datatype_SameValues(filled.values, values))
            return filled.result;
    Filled& slot = recent[next];
    // Slots are replaced in turn, 0 to 7 and then 0 again. A hit does not move an entry, so the
    // one filled longest ago goes first even if it is in use.
    next = (next + 1) % int(std::size(recent));
    // The template is filled before the slot changes, so an exception there leaves the old entry
    // whole.
    slot.result = datatype_Shared(TSLDatatypes::FillDataTypeTemplate(templ, values, false));
    slot.templ = templ;
    slot.values = values;
    return slot.result;
}

} // namespace

void TBRNDataType::DoChange()
{
    TDefRec def;
    if (!GetDefinition(def)) {
        // A name the list does not know, or a missing list, leaves no physical name instead of a
        // stale one.
        PhysNameCache.clear();
        return;
    }
    // The name shares the definition's text rather than keeping one read apart.
    if (ListName == def.ListName)
        ListName = def.ListName;
    PhysNameCache = datatype_FilledPhysName(def.PhysName, GetValues());
}

// ---------------------------------------------------------------------------
// Properties

QString TBRNDataType::GetPropertyValue(const QString& propertyName) const
{
    // Property names match in any ASCII letter case, as the comparisons below are against
    // upper-case names.
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("DATATYPE"))
        return ListName;
    if (name == QLatin1String("LENGTH"))
        return Length;
    if (name == QLatin1String("PRECISION"))
        return QString::number(Precision);
    if (name == QLatin1String("SEED"))
        return QString::number(Seed);
    if (name == QLatin1String("INCREMENT"))
        return QString::number(Increment);
    if (name == QLatin1String("AUTONUMBER"))
        return datatype_YesNo(AutoNumber);
    if (name == QLatin1String("ITEMS"))
        return Items();
    if (name == QLatin1String("UNSIGNED"))
        return datatype_YesNo(Unsigned);
    if (name == QLatin1String("ZEROFILL"))
        return datatype_YesNo(ZeroFill);
    if (name == QLatin1String("EXPRESSION"))
        return Expression();
    if (name == QLatin1String("CHARACTERSET"))
        return CharacterSet();
    if (name == QLatin1String("COLLATION"))
        return Collation();
    if (name == QLatin1String("SUBTYPE"))
        return SubType();
    if (name == QLatin1String("SEGMENTSIZE"))
        return SegmentSize();
    if (name == QLatin1String("DTOPTIONS"))
        return DTOptions();
    if (name == QLatin1String("ARRAYOPTIONS"))
        return ArrayOptions();
    if (name == QLatin1String("RECORDELEMENTS"))
        return RecordElements();
    // Can be read but not set: SetPropertyValue has no branch for it, since DoChange derives it.
    if (name == QLatin1String("PHYSNAME"))
        return PhysNameCache;
    // An unknown property reads as an empty text and raises nothing; SetPropertyValue likewise
    // ignores names it does not know.
    return QString();
}

void TBRNDataType::SetPropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("DATATYPE")) {
        // A new type resets the values to its defaults, so DATATYPE has to be set before LENGTH,
        // PRECISION and the rest, or those are lost. A synonym of the present type differs from
        // ListName and therefore resets them too.
        if (value != ListName) {
            SetDataType(value);
            ApplyDefinitionDefaults();
        }
    } else if (name == QLatin1String("LENGTH")) {
        SetLength(value);
    } else if (name == QLatin1String("PRECISION")) {
        // Numbers are read leniently: "10abc" sets 10 and a text without leading digits sets 0.
        SetPrecision(LeadingInteger(value));
    } else if (name == QLatin1String("SEED")) {
        SetSeed(LeadingInteger(value));
    } else if (name == QLatin1String("INCREMENT")) {
        SetIncrement(LeadingInteger(value));
    } else if (name == QLatin1String("AUTONUMBER")) {
        SetAutoNumber(datatype_IsYes(value));
    } else if (name == QLatin1String("ITEMS")) {
        SetItems(value);
    } else if (name == QLatin1String("UNSIGNED")) {
        SetUnsigned(datatype_IsYes(value));
    } else if (name == QLatin1String("ZEROFILL")) {
        SetZeroFill(datatype_IsYes(value));
    } else if (name == QLatin1String("EXPRESSION")) {
        SetExpression(value);
    } else if (name == QLatin1String("CHARACTERSET")) {
        SetCharacterSet(value);
    } else if (name == QLatin1String("COLLATION")) {
        SetCollation(value);
    } else if (name == QLatin1String("SUBTYPE")) {
        SetSubType(value);
    } else if (name == QLatin1String("SEGMENTSIZE")) {
        SetSegmentSize(value);
    } else if (name == QLatin1String("DTOPTIONS")) {
        SetDTOptions(value);
    } else if (name == QLatin1String("ARRAYOPTIONS")) {
        SetArrayOptions(value);
    } else if (name == QLatin1String("RECORDELEMENTS")) {
        SetRecordElements(value);
    }
}

int TBRNDataType::GetPropertyAccess(const QString& propertyName) const
{
    const TSLDatatypes* list = GetDataTypes();
    if (!list)
        return 0;
    const QString name = DbObjUpperAscii(propertyName);
    for (const datatype_Capability& c : datatype_Capabilities) {
        if (name != QLatin1String(c.Property))
            continue;
        // The list's own bits are tested first, so a property no definition takes gives 2 before
        // this type's definition is asked.
        if (!(list->Capabilities & c.Bit))
            return 2;
        return (list->GetCapabilities(ListName) & c.Bit) ? 0 : 1;
    }
    // Properties without an entry in the table, such as DATATYPE, are open for any type, as are
    // all properties when there is no list.
    return 0;
}

void TBRNDataType::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    const TSLDatatypes* list = GetDataTypes();
    if (!list)
        return;
    const QString name = DbObjUpperAscii(propertyName);
    const unsigned caps = list->GetCapabilities(ListName);
    TDefRec def;
    const bool known = GetDefinition(def);
    // Computed for any property, but only meaningful in the numeric branches; a word such as "MAX"
    // gives 0.
    const int number = LeadingInteger(value);
    if (name == QLatin1String("LENGTH")) {
        if (caps & dtcLength) {
            const QString mistake = datatype_LengthMistake(value, ListName, caps & dtcPrecision);
            // ReportMessage is called without a callback throughout this method, so the first
            // error throws and the later tests are not reached.
            if (!mistake.isEmpty())
                ReportMessage(mlError, mistake);
        }
        // Only plain digits are held against the limits, so "MAX" is not mistaken for a length of
        // 0. With a MaxLength of 255, "300" is refused because 255 < 300; a MaxLength of 0 sets no
        // limit.
        if ((caps & dtcLength) && !value.isEmpty() && IsAllDigits(value)) {
            if (known && def.MaxLength > 0 && def.MaxLength < number)
                ReportMessage(mlError, QStringLiteral("Length for data type \"%1\" exceeds max length.").arg(ListName));
            if (number == 0 && HasLength())
                ReportMessage(mlError, QStringLiteral("Length is required for data type \"%1\".").arg(ListName));
        }
    } else if (name == QLatin1String("PRECISION")) {
        if (caps & dtcPrecision) {
            if (number < 0)
                ReportMessage(mlError, QStringLiteral("Precision may not be less than zero."));
            if (number == 0 && ShowsZeroPrecision())
                ReportMessage(mlError, QStringLiteral("Precision is required for data type \"%1\".").arg(ListName));
        }
    } else if (name == QLatin1String("ITEMS")) {
        if ((caps & dtcItems) && GetTypeGroup() == tgSet && value.trimmed().isEmpty())
            ReportMessage(mlError,
                          QStringLiteral("At least one item is required for data type \"%1\".").arg(ListName));
    } else if (name == QLatin1String("INCREMENT")) {
        if ((caps & dtcIncrement) && number == 0)
            ReportMessage(mlError, QStringLiteral("Increment can not be zero for data type \"%1\".").arg(ListName));
    } else if (name == QLatin1String("DATATYPE")) {
        // Only list names pass here, although SetDataType would also resolve a synonym.
        if (list->IndexOfListName(value) < 0)
            ReportMessage(mlError,
                          QStringLiteral("Data type \"%1\" does not exist in list of data types.").arg(value));
    }
}

// ---------------------------------------------------------------------------
// Check

bool TBRNDataType::Check(int, const TBRNModelMessageEvent& callback)
{
    // With a callback all tests run and all corrections are made. Without one the first error
    // throws, and the corrections after it do not happen.
    TSLDatatypes* list = GetDataTypes();
    if (!list)
        return true;
    // Thrown even when there is a callback, because the steps below need at least one definition:
    // step 2 falls back to index 0.
    if (list->isEmpty())
        throw EBRNException(QString::fromLatin1(datatype_NoDefinitions));

    // 1. An unknown type becomes the type it converts to.
    if (list->IndexOfListName(ListName) < 0) {
        TDefRec target;
        QString message;
        list->FindConversionTarget(-1, ListName, target, message);
        // Only the name changes. The old length, precision and flags stay and are judged below
        // against the new definition.
        SetDataType(target.ListName);
        if (!message.isEmpty())
            ReportMessage(mlWarning, message, callback);
    }
    // 2. The definition, or the list's first when the name is still unknown.
    TDefRec def;
    // If the fallback is used, caps below is 0, so the tests for required values are skipped and
    // the values not allowed without capabilities are reset.
    if (!GetDefinition(def))
        list->GetDefinitionAt(0, def);
    // 3.
    const unsigned caps = list->IndexOfListName(ListName) >= 0 ? list->GetCapabilities(ListName) : 0u;
    // A word such as "MAX" gives 0 and so is neither too long nor negative in the tests below.
    const int lengthValue = LeadingInteger(Length);
    const QString& n = ListName;

    if ((caps & dtcItems) && GetTypeGroup() == tgSet && Items().trimmed().isEmpty())
        ReportMessage(mlError, QStringLiteral("At least one item is required for data type \"%1\".").arg(n), callback);
    if (lengthValue > 0 && (caps & dtcLength) && def.MaxLength > 0 && def.MaxLength < lengthValue)
        ReportMessage(mlError, QStringLiteral("Length for data type \"%1\" exceeds max length.").arg(n), callback);
    if (lengthValue < 0 && (caps & dtcLength))
        ReportMessage(mlError, QStringLiteral("Length may not be less than zero."), callback);
    if ((caps & dtcPrecision) && Precision < 0)
        ReportMessage(mlError, QStringLiteral("Precision may not be less than zero."), callback);
    // A length the type cannot take: "10,2" beside a precision of 2 would
    // write NUMERIC(10,2,2), one mistake reported once.
    if (caps & dtcLength) {
        const QString mistake = datatype_LengthMistake(Length, n, caps & dtcPrecision);
        if (!mistake.isEmpty())
            ReportMessage(mlError, mistake, callback);
    }
    // A target whose precision counts the scale digits takes no scale larger
    // than the precision: NUMERIC(2,5).
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // The test for plain digits keeps out "10,2", whose leading 10 would otherwise be compared
    // although the length was already reported above. With length "2" and precision 5 the error is
    // raised because 5 > 2.
    if ((caps & dtcLength) && (caps & dtcPrecision) && settings && settings->precisionincludescale
        && IsAllDigits(Length) && lengthValue > 0 && Precision > lengthValue)
        ReportMessage(mlError,
                      QStringLiteral("Precision %1 of data type \"%2\" is greater than its length %3.")
                          .arg(Precision)
                          .arg(n)
                          .arg(lengthValue),
                      callback);
    if ((caps & dtcIncrement) && AutoNumber && Increment == 0)
        ReportMessage(mlError, QStringLiteral("Increment can not be zero for data type \"%1\".").arg(n), callback);
    // From here on, values the type cannot hold are reported first and reset afterwards, so a
    // callback still sees the old value on the object. Such values can remain from a former type,
    // since SetDataType keeps them.
    if (!(caps & dtcUnsigned) && Unsigned) {
        ReportMessage(mlError,
                      QStringLiteral("Unsigned not allowed for data type \"%1\". Unsigned set to false.").arg(n),
                      callback);
        SetUnsigned(false);
    }
    if (!(caps & dtcZeroFill) && ZeroFill) {
        ReportMessage(mlError,
                      QStringLiteral("Zerofill not allowed for data type \"%1\". Zerofill set to false.").arg(n),
                      callback);
        SetZeroFill(false);
    }
    if (!(caps & dtcAutoNumber) && AutoNumber) {
        ReportMessage(mlError,
                      QStringLiteral("Identity not allowed for data type \"%1\". Identity set to false.").arg(n),
                      callback);
        SetAutoNumber(false);
    }
    // "0" is the only text that means no length, so an empty Length is also reported and set to
    // "0".
    if (!(caps & dtcLength) && Length != QLatin1String("0")) {
        ReportMessage(mlError,
                      QStringLiteral("No length allowed for data type \"%1\". Length set to zero.").arg(n), callback);
        SetLength(QStringLiteral("0"));
    }
    if (!(caps & dtcPrecision) && Precision != 0) {
        ReportMessage(mlError,
                      QStringLiteral("No precision allowed for data type \"%1\". Precision set to zero.").arg(n),
                      callback);
        SetPrecision(0);
    }
    if (!(caps & dtcItems) && !Items().isEmpty()) {
        ReportMessage(mlError, QStringLiteral("No items allowed for data type \"%1\". Items deleted.").arg(n),
                      callback);
        SetItems(QString());
    }
    // A length is optional when the template opens a bracket right before it: "CHAR[(%L)]" accepts
    // "0", while "VARCHAR(%L)" is reported.
    if (Length == QLatin1String("0") && (caps & dtcLength) && !def.PhysName.contains(QLatin1String("[(%L"))
        && !def.PhysName.contains(QLatin1String("[%L")))
        ReportMessage(mlError, QStringLiteral("Length is required for data type \"%1\".").arg(n), callback);
    return true;
}

// ---------------------------------------------------------------------------
// Element

QString TBRNDataType::WriteElement(const QString&) const
{
    QString element;
    dt_AppendElement(element);
    return element;
}

void TBRNDataType::AppendElementTo(QString& out) const
{
    // A class derived from the data type may write its element its own way.
    if (typeid(*this) != typeid(TBRNDataType))
        out += WriteElement(QString());
    else
        dt_AppendElement(out);
}

void TBRNDataType::dt_AppendElement(QString& p) const
{
    p += QLatin1String("\r\n<DT>");
    AppendFieldValue(p, QLatin1String("DTLISTNAME"), ListName);
    // Length, precision and flags are left out at the values ReadDataTypeFields assumes for a
    // missing tag. Change a default there and elements already stored would read differently.
    if (Length != QLatin1String("0"))
        AppendFieldValue(p, QLatin1String("LE"), Length);
    if (Precision != 0)
        AppendFieldValue(p, QLatin1String("PR"), QString::number(Precision));
    AppendFieldValue(p, QLatin1String("SD"), QString::number(Seed));
    AppendFieldValue(p, QLatin1String("INC"), QString::number(Increment));
    if (Unsigned)
        AppendFieldValue(p, QLatin1String("UNS"), QStringLiteral("1"));
    if (ZeroFill)
        AppendFieldValue(p, QLatin1String("ZF"), QStringLiteral("1"));
    if (AllowZeroLength)
        AppendFieldValue(p, QLatin1String("AZL"), QStringLiteral("1"));
    const TRareTexts& r = rare_texts();
    if (!r.Items.isEmpty())
        AppendFieldValue(p, QLatin1String("ITMS"), r.Items);
    if (AutoNumber)
        AppendFieldValue(p, QLatin1String("AN"), QStringLiteral("1"));
    // Points at the texts to avoid copying them; r stays valid for the whole call because nothing
    // here changes the block. RecordElements has no tag, as it is not stored.
    const std::pair<const char*, const QString*> texts[] = {
        {"EXPR", &r.Expression}, {"CHARSET", &r.CharacterSet}, {"COLLATION", &r.Collation},
        {"SUBTYPE", &r.SubType}, {"SGSIZE", &r.SegmentSize},    {"DTOPT", &r.DTOptions},
        {"AROPT", &r.ArrayOptions},
    };
    for (const auto& [tag, value] : texts)
        if (!value->isEmpty())
            AppendFieldValue(p, QLatin1String(tag), *value);
    p += QLatin1String("\r\n</DT>");
}

bool TBRNDataType::ReadProperties(const QString& text)
{
    const XMLTagList tags(text);
    // Covers the whole text, and the result is true even if no field was found, in which case the
    // defaults apply.
    ReadDataTypeFields(tags, 0, text.size());
    return true;
}

void TBRNDataType::ReadDataTypeFields(const XMLTagList& tags, qsizetype from, qsizetype limit)
{
    // All fields are found in one look-up, each as a read from the start of
    // the text finds it.
    static const XMLTagNames names(
        {QStringLiteral("DTLISTNAME"), QStringLiteral("LE"), QStringLiteral("PR"), QStringLiteral("SD"),
         QStringLiteral("INC"), QStringLiteral("UNS"), QStringLiteral("ZF"), QStringLiteral("AZL"), QStringLiteral("AN"),
         QStringLiteral("ITMS"), QStringLiteral("EXPR"), QStringLiteral("CHARSET"), QStringLiteral("COLLATION"),
         QStringLiteral("SUBTYPE"), QStringLiteral("SGSIZE"), QStringLiteral("DTOPT"), QStringLiteral("AROPT")},
        {QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"),
         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")},
        // The numbers and flags are read where they stand.
        0b111111100);
    // One slot for each name above, in that order: 0 the name, 1 the length, 2 to 8 the numbers
    // and flags marked by the mask's set bits, 9 to 16 the rare texts. A name inserted in between
    // shifts the defaults, the mask and the indexes below.
    QString values[17];
    tags.FirstValues(names, from, limit, values);
    // The fields are written directly, so DoChange runs once at the end and not for each value.
    // The name is taken as stored, without resolving synonyms.
    ListName = XMLUnescape(values[0]);
    Length = values[1];
    Precision = datatype_ReadInt(values[2]);
    Seed = datatype_ReadInt(values[3]);
    Increment = datatype_ReadInt(values[4]);
    Unsigned = datatype_ReadFlag(values[5]);
    ZeroFill = datatype_ReadFlag(values[6]);
    AllowZeroLength = datatype_ReadFlag(values[7]);
    AutoNumber = datatype_ReadFlag(values[8]);
    // The record's members are not stored and stay as they are.
    const QString recordElements = RecordElements();
    // The members were copied to a local text first, because the reference from RecordElements
    // would point into the block destroyed here.
    m_rareTexts.reset();
    // Must keep the order of the names from ITMS to AROPT: entry i takes values[9 + i], so
    // SubType, entry 4, reads slot 13.
    QString TRareTexts::*const rareFields[] = {&TRareTexts::Items,     &TRareTexts::Expression,
                                               &TRareTexts::CharacterSet, &TRareTexts::Collation,
                                               &TRareTexts::SubType,   &TRareTexts::SegmentSize,
                                               &TRareTexts::DTOptions, &TRareTexts::ArrayOptions};
    // Empty texts make no block, so a data type without rare texts ends up with none.
    for (qsizetype i = 0; i < qsizetype(std::size(rareFields)); ++i)
        set_rare_text(rareFields[i], XMLUnescape(values[9 + i]));
    set_rare_text(&TRareTexts::RecordElements, recordElements);
    DoChange();
}
