/*
 * Edits the description of a dBASE or Paradox table in memory and hands it to a store that
 * rebuilds the table. Naming a table loads its description. The caller then fills Field, ValCheck
 * or RefInt and calls an edit method, which converts them to records and marks operations in a
 * list parallel to the records. Execute passes the result to the store and reloads it. A field
 * record keeps the position its column had in the stored table, while a check record holds the
 * field's current position, so edits that shift fields must renumber the checks. The free
 * functions at the end carry out a description on rows held in memory.
 */
#include "drivers/restructure/Restructure.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct TRSTypeCode {
    TdBasePxFieldType Type;
    quint16 Code;
};

// Searched in both directions, by type in SetPhysicalFieldType and by code in FieldTypeOfCode, so
// each type and each code may occur only once.
constexpr TRSTypeCode RSTypeCodes[] = {
    {pxAlpha, 257}, {pxNumber, 258}, {pxMoney, 259}, {pxDate, 260}, {pxShort, 261},
    {pxMemo, 262}, {pxBinary, 263}, {pxFormattedMemo, 264}, {pxOLE, 265}, {pxGraphic, 266},
    {pxLongInteger, 267}, {pxTime, 268}, {pxTimestamp, 269}, {pxLogical, 270},
    {pxAutoincrement, 271}, {pxBytes, 272}, {pxBCD, 273},
    {dbCharacter, 513}, {dbNumber, 514}, {dbMemo, 515}, {dbLogical, 516}, {dbDate, 517},
    {dbFloat, 518}, {dbLock, 519}, {dbOLE, 520}, {dbBinary, 521}, {dbBytes, 522},
    {dbLong, 523}, {dbDateTime, 524}, {dbDouble, 525}, {dbAutoincrement, 526},
};

// Being marked as not returning, it lets callers carry on after a failed check without a return
// statement of their own.
[[noreturn]] void RSFail(const QString& message)
{
    throw EDBError(message);
}

bool RSIsParadox(const TRSTableProps& props)
{
    return props.TableType.compare(QLatin1String("PARADOX"), Qt::CaseInsensitive) == 0;
}

// The limit counts UTF-8 bytes, not characters, so a name with accented letters reaches it sooner.
// Callers pass the size of the stored area less one.
void RSCheckFits(const QString& text, int size, const QString& what)
{
    if (text.toUtf8().size() > size)
        RSFail(QStringLiteral("%1 \"%2\" is longer than %3 bytes.").arg(what, text).arg(size));
}

// Day 1 is 1 January of the year 1.
qint64 RSDateToDays(const QDate& date)
{
    // The added 1 makes the count start at 1 instead of 0: 2 January of the year 1 gives 2, and 1
    // January 1970 gives 719163.
    return date.toJulianDay() - QDate(1, 1, 1).toJulianDay() + 1;
}

// The inverse of RSDateToDays; it takes off the 1 added there before going back to the Julian day.
QDate RSDaysToDate(qint64 days)
{
    return QDate::fromJulianDay(days - 1 + QDate(1, 1, 1).toJulianDay());
}

// Accepts the ISO form whatever the user's locale is, and throws on anything else, so a caller can
// use the result without testing it.
QDate RSParseDate(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        RSFail(QStringLiteral("\"%1\" is not a valid date (YYYY-MM-DD).").arg(text));
    return date;
}

// The form with milliseconds is tried first and the plain one second; text that neither accepts
// throws.
QTime RSParseTime(const QString& text)
{
    const QString t = text.trimmed();
    QTime time = QTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QTime::fromString(t, Qt::ISODate);
    if (!time.isValid())
        RSFail(QStringLiteral("\"%1\" is not a valid time (HH:MM:SS).").arg(text));
    return time;
}

// Writes as many bytes as T has to the start of the area and leaves the rest alone. The width
// therefore comes from the caller's cast, and the area must already be large enough.
template <typename T>
void RSPut(QByteArray& value, T number)
{
    qToLittleEndian(number, value.data());
}

// T must be the type the value was written with. The length is not tested here, which is why
// ValueToText first brings the area to its full size.
template <typename T>
T RSGet(const QByteArray& value)
{
    return qFromLittleEndian<T>(value.constData());
}

// The range is tested on the 64-bit number, before the caller narrows it. For a pxShort, 40000
// throws here instead of wrapping round to -25536.
qint64 RSParseInteger(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = QLocale::c().toLongLong(text.trimmed(), &ok);
    if (!ok || n < low || n > high)
        RSFail(QStringLiteral("\"%1\" is not a valid integer between %2 and %3.")
                   .arg(text).arg(low).arg(high));
    return n;
}

// A binary-coded decimal of 34 bytes: precision, sign bit and decimals, then
// 32 digits, two to a byte, the most significant first.
void RSPutBCD(QByteArray& value, const QString& text, int decimals)
{
    QString t = text.trimmed();
    bool negative = false;
    // The sign is taken off before the digits are tested, so a second sign further on fails as a
    // non-digit.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? t : t.left(dot);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    // QChar::isDigit also accepts digits of other scripts. The limit of 128 leaves the ASCII ones,
    // which the subtraction of '0' further down depends on.
    const auto allDigits = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    // One side of the point may be empty, so ".5" and "5." pass, but an empty text, a lone sign or
    // a lone point does not.
    if ((whole.isEmpty() && fraction.isEmpty()) || !allDigits(whole) || !allDigits(fraction)
        || decimals < 0 || decimals > 32)
        RSFail(QStringLiteral("\"%1\" is not a valid number.").arg(text));
    // Surplus decimals are dropped only if they are zeros, so no value is rounded silently. With 2
    // decimals "1.500" becomes "1.50", while "1.505" throws.
    if (fraction.size() > decimals) {
        if (fraction.mid(decimals).count(QLatin1Char('0')) != fraction.size() - decimals)
            RSFail(QStringLiteral("\"%1\" has more than %2 decimals.").arg(text).arg(decimals));
        fraction.truncate(decimals);
    }
    // The fraction is filled up to exactly the declared decimals, because the point itself is not
    // stored: its place follows from the decimals byte.
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    // Leading zeros would otherwise count towards the 32 digits and make a number fail that fits.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // For "-12.5" with 2 decimals the digits end in 1250. The second byte becomes 0x82, the sign
    // bit with 2 decimals, and the last two bytes become 0x12 and 0x50.
    const QString digits = QString(whole + fraction).rightJustified(32, QLatin1Char('0'));
    if (digits.size() > 32)
        RSFail(QStringLiteral("\"%1\" has more than 32 digits.").arg(text));
    value[0] = char(32);
    value[1] = char((negative ? 0x80 : 0) | decimals);
    for (int i = 0; i < 32; ++i) {
        const int d = digits.at(i).unicode() - '0';
        auto& byte = value.data()[2 + i / 2];
        // An even digit sets the whole byte, which clears the low half; the odd digit after it is
        // then merged in. The digits must therefore be written in ascending order.
        byte = char(i % 2 == 0 ? (d << 4) : (uchar(byte) | d));
    }
}

// Takes the number of decimals from the stored value itself, so the text comes out right even if
// the field's declaration has changed since.
QString RSGetBCD(const QByteArray& value)
{
    const int decimals = uchar(value[1]) & 0x3F;
    const bool negative = uchar(value[1]) & 0x80;
    QString digits;
    for (int i = 0; i < 32; ++i) {
        const uchar byte = uchar(value[2 + i / 2]);
        const int d = i % 2 == 0 ? byte >> 4 : byte & 0x0F;
        // A half byte can hold up to 15. Values above 9 are read as 9, so that the text consists
        // of digits whatever the bytes are.
        digits += QChar(u'0' + std::min(d, 9));
    }
    QString whole = digits.left(32 - decimals);
    QString fraction = digits.mid(32 - std::min(decimals, 32));
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Trailing zeros are not kept: 12.50 stored with 2 decimals comes back as "12.5", and 12.00 as
    // "12".
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    // A zero with the sign bit set is shown as "0", not "-0".
    if (negative && text != QLatin1String("0"))
        text.prepend(QLatin1Char('-'));
    return text;
}

// Gives the shortest text that reads back as the same double, with a point as the decimal sign in
// every locale, so TextToValue can parse it again.
QString RSFormatDouble(double d)
{
    return QLocale::c().toString(d, 'g', QLocale::FloatingPointShortest);
}

// Takes milliseconds since midnight and shows a fraction only where there is one: 45296000 gives
// "12:34:56" and 45296500 gives "12:34:56.500".
QString RSFormatTime(int ms)
{
    const QTime time = QTime::fromMSecsSinceStartOfDay(ms);
    return time.msec() ? time.toString(QStringLiteral("HH:mm:ss.zzz"))
                       : time.toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

// The field number is left out on purpose of the test: a check cleared by DeleteValCheck still
// carries its number, and Execute finds it through this method. A value area counts as zero when
// it has no bytes at all, too.
bool TRSValCheckRecord::IsEmpty() const
{
    const auto zero = [](const QByteArray& b) { return b.count('\0') == b.size(); };
    return Required == 0 && HasMin == 0 && HasMax == 0 && HasDefault == 0 && zero(MinValue)
           && zero(MaxValue) && zero(DefaultValue) && Picture.isEmpty() && LookupType == 0
           && LookupTable.isEmpty();
}

TRestructure::TRestructure(std::shared_ptr<TRestructureStore> store) : m_store(std::move(store)) {}

// The old description is discarded before loading. If the store throws, the object is left without
// a description and the edit methods return without doing anything. An empty name just unloads the
// table.
void TRestructure::SetTableName(const QString& name)
{
    m_tableName = name;
    m_hasDescription = false;
    m_desc = {};
    if (!name.isEmpty())
        LoadStructure();
}

void TRestructure::LoadStructure()
{
    m_desc = m_store->Load(m_databaseName, m_tableName);
    // Operations are kept in lists beside the records and matched by index, so each list must be
    // as long as its records. Whatever the store returned there is replaced by roUnchanged.
    for (auto* ops : {&m_desc.Fields.Ops, &m_desc.ValChecks.Ops, &m_desc.RefInts.Ops,
                      &m_desc.Indexes.Ops, &m_desc.Security.Ops})
        ops->clear();
    m_desc.Fields.Ops.fill(roUnchanged, m_desc.Fields.Count());
    m_desc.ValChecks.Ops.fill(roUnchanged, m_desc.ValChecks.Count());
    m_desc.RefInts.Ops.fill(roUnchanged, m_desc.RefInts.Count());
    m_desc.Indexes.Ops.fill(roUnchanged, m_desc.Indexes.Count());
    m_desc.Security.Ops.fill(roUnchanged, m_desc.Security.Count());
    // Records where each column stands in the stored table. Moving or changing a field leaves this
    // number alone, and RestructureCopyRows uses it to find the old value.
    for (int i = 0; i < m_desc.Fields.Count(); ++i)
        m_desc.Fields.Records[i].FieldNum = quint16(i + 1);
    // PrimaryIndexFieldCount is the wanted key size, which may change before Execute, while
    // m_hasPrimaryIndex remembers what the stored table has. PreparePrimaryKey works out from the
    // two whether to add, modify or drop the key.
    m_hasPrimaryIndex = false;
    PrimaryIndexFieldCount = 0;
    for (const auto& index : m_desc.Indexes.Records)
        if (index.Primary) {
            m_hasPrimaryIndex = true;
            PrimaryIndexFieldCount = index.KeyFieldCount;
        }
    m_hasDescription = true;
}

// A type without an entry in the table gets code 0, which is also the return value. The subtype is
// reset because one left from an earlier type would no longer belong to the field.
quint16 TRestructure::SetPhysicalFieldType(TRSFieldRecord& record, TdBasePxFieldType type)
{
    record.PhysType = 0;
    for (const auto& tc : RSTypeCodes)
        if (tc.Type == type)
            record.PhysType = tc.Code;
    record.SubType = 0;
    return record.PhysType;
}

// A code without an entry gives pxUnknown, which FieldFitsTable refuses for both kinds of table.
TdBasePxFieldType TRestructure::FieldTypeOfCode(quint16 code)
{
    for (const auto& tc : RSTypeCodes)
        if (tc.Code == code)
            return tc.Type;
    return pxUnknown;
}

// Judges the type in Field against the loaded table's type and level. For example, pxBCD is
// refused in a Paradox table of level 4 and accepted from level 5. Types of the other family, and
// table types other than these two, do not fit at any level.
bool TRestructure::FieldFitsTable() const
{
    const int level = m_desc.Props.Level;
    const TdBasePxFieldType t = Field.FieldType;
    if (m_desc.Props.TableType.compare(QLatin1String("DBASE"), Qt::CaseInsensitive) == 0) {
        switch (t) {
        case dbCharacter: case dbNumber: case dbDate: case dbMemo: case dbLogical: return level >= 3;
        case dbFloat: return level >= 4;
        case dbOLE: case dbBinary: return level >= 5;
        case dbLong: case dbDateTime: case dbDouble: case dbAutoincrement: case dbBytes: case dbLock:
            return level >= 7;
        default: return false;
        }
    }
    if (RSIsParadox(m_desc.Props)) {
        switch (t) {
        case pxAlpha: case pxNumber: case pxMoney: case pxShort: case pxDate: return level >= 3;
        case pxMemo: case pxFormattedMemo: case pxGraphic: case pxOLE: case pxBinary: return level >= 4;
        case pxLongInteger: case pxBCD: case pxTime: case pxTimestamp: case pxLogical:
        case pxAutoincrement: case pxBytes: return level >= 5;
        default: return false;
        }
    }
    return false;
}

// Positions count from 1, so 0 is free to mean that no field has this name. Upper and lower case
// are not distinguished.
int TRestructure::FieldNumber(const QString& name) const
{
    for (int i = 0; i < m_desc.Fields.Count(); ++i)
        if (m_desc.Fields.Records[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// Turns Field into a record. An unsuitable type is reported through the event and gives false,
// while a missing or overlong name throws. Both happen before the record is touched. FieldNum is
// left as it is, so a changed field stays tied to its old column.
bool TRestructure::WriteFieldRecord(TRSFieldRecord& record)
{
    if (!FieldFitsTable()) {
        if (OnFieldInappropriate)
            OnFieldInappropriate(this, Field);
        return false;
    }
    if (Field.Name.isEmpty())
        RSFail(QStringLiteral("A field needs a name."));
    RSCheckFits(Field.Name, RestructureNameSize - 1, QStringLiteral("Field name"));
    record.Name = Field.Name;
    // For BCD the length goes into the second unit, and the check methods later pass that unit to
    // TextToValue as the number of decimals. GetField swaps it back.
    if (Field.FieldType == pxBCD) {
        record.Units1 = 0;
        record.Units2 = Field.Length;
    } else {
        record.Units1 = Field.Length;
        record.Units2 = Field.Precision;
    }
    SetPhysicalFieldType(record, Field.FieldType);
    return true;
}

// The field goes behind the others, so no check needs a new number. The record must be in the list
// before AddValCheck runs, because that looks the field up by name.
void TRestructure::AddField(bool withCheck)
{
    if (!m_hasDescription)
        return;
    TRSFieldRecord record;
    if (!WriteFieldRecord(record))
        return;
    m_desc.Fields.Append(record, roAdd);
    if (withCheck)
        AddValCheck(Field.Name);
}

void TRestructure::InsertField(int position, bool withCheck)
{
    if (!m_hasDescription)
        return;
    // One past the last field is allowed and puts the new field at the end.
    if (position < 1 || position > FieldCount() + 1)
        RSFail(QStringLiteral("Field index not in range"));
    TRSFieldRecord record;
    if (!WriteFieldRecord(record))
        return;
    m_desc.Fields.Records.insert(position - 1, record);
    m_desc.Fields.Ops.insert(position - 1, roAdd);
    // Checks refer to fields by position, so those from this place on move up by one: after
    // inserting at 2, the check of field 2 belongs to field 3. This must come before AddValCheck,
    // which would otherwise take the old check with this number for the new field's own.
    for (auto& check : m_desc.ValChecks.Records)
        if (check.FieldNum >= position)
            ++check.FieldNum;
    if (withCheck)
        AddValCheck(Field.Name);
}

void TRestructure::ChangeField(int position, bool withCheck)
{
    if (!m_hasDescription)
        return;
    if (position < 1 || position > FieldCount())
        RSFail(QStringLiteral("Field index not in range"));
    // Starts from the existing record to keep what WriteFieldRecord does not set, above all the
    // old column number. Working on a copy leaves the list untouched if the field is refused.
    TRSFieldRecord record = m_desc.Fields.Records[position - 1];
    if (!WriteFieldRecord(record))
        return;
    m_desc.Fields.Records[position - 1] = record;
    int& op = m_desc.Fields.Ops[position - 1];
    // A field added since the last load stays an addition, since the stored table has no such
    // column to modify.
    if (op != roAdd)
        op = roModify;
    if (withCheck)
        ChangeValCheck(Field.Name);
}

void TRestructure::MoveField(int oldPosition, int newPosition)
{
    if (!m_hasDescription || oldPosition == newPosition)
        return;
    if (oldPosition < 1 || oldPosition > FieldCount())
        RSFail(QStringLiteral("Field index not in range: OldPos"));
    if (newPosition < 1 || newPosition > FieldCount())
        RSFail(QStringLiteral("Field index not in range: NewPos"));
    m_desc.Fields.Records.move(oldPosition - 1, newPosition - 1);
    m_desc.Fields.Ops.move(oldPosition - 1, newPosition - 1);
    // The moved field's check follows it, and checks in between close the gap. Moving field 2 to 4
    // turns check numbers 2, 3, 4 into 4, 2, 3; moving 4 to 2 turns them into 3, 4, 2.
    for (auto& check : m_desc.ValChecks.Records) {
        const int n = check.FieldNum;
        if (n == oldPosition)
            check.FieldNum = quint16(newPosition);
        else if (oldPosition < newPosition && n > oldPosition && n <= newPosition)
            --check.FieldNum;
        else if (newPosition < oldPosition && n >= newPosition && n < oldPosition)
            ++check.FieldNum;
    }
}

// The field is taken out of the list at once instead of being marked roDrop. Its check stays
// behind with number 0, which no field has, and RestructureApplied leaves such checks out.
void TRestructure::DeleteField(int position)
{
    if (!m_hasDescription)
        return;
    if (position < 1 || position > FieldCount())
        RSFail(QStringLiteral("Field index not in range"));
    m_desc.Fields.Records.removeAt(position - 1);
    m_desc.Fields.Ops.removeAt(position - 1);
    for (auto& check : m_desc.ValChecks.Records) {
        if (check.FieldNum == position)
            check.FieldNum = 0;
        else if (check.FieldNum > position)
            --check.FieldNum;
    }
}

// The way back from WriteFieldRecord and FillValCheck: it overwrites Field and ValCheck with the
// stored settings, so that a caller can alter some of them and then call ChangeField.
void TRestructure::GetField(int position)
{
    if (!m_hasDescription)
        return;
    if (position < 1 || position > FieldCount())
        RSFail(QStringLiteral("Field index not in range"));
    const TRSFieldRecord& record = m_desc.Fields.Records[position - 1];
    Field.Name = record.Name;
    Field.FieldType = FieldTypeOfCode(record.PhysType);
    if (Field.FieldType == pxBCD) {
        Field.Length = record.Units2;
        Field.Precision = 0;
    } else {
        Field.Length = record.Units1;
        Field.Precision = record.Units2;
    }
    // Cleared before the early returns below, so a field without a check does not show the
    // settings of the one read before it.
    ValCheck = {};
    if (!RSIsParadox(m_desc.Props))
        return;
    const int i = ValCheckIndexOf(position);
    if (i < 0)
        return;
    const TRSValCheckRecord& check = m_desc.ValChecks.Records[i];
    const int decimals = Field.FieldType == pxBCD ? record.Units2 : 0;
    ValCheck.Required = check.Required != 0;
    ValCheck.MinimumValue = ValueToText(Field.FieldType, check.HasMin, check.MinValue, decimals);
    ValCheck.MaximumValue = ValueToText(Field.FieldType, check.HasMax, check.MaxValue, decimals);
    ValCheck.DefaultValue = ValueToText(Field.FieldType, check.HasDefault, check.DefaultValue, decimals);
    ValCheck.Picture = check.Picture;
    // The path is split behind its last slash of either kind, and the folder keeps that slash:
    // "data/cust.db" gives "data/" and "cust.db". Without a slash the folder is empty.
    const int slash = std::max(check.LookupTable.lastIndexOf(QLatin1Char('/')),
                               check.LookupTable.lastIndexOf(QLatin1Char('\\')));
    ValCheck.LookupDatabaseName = slash < 0 ? QString() : check.LookupTable.left(slash + 1);
    ValCheck.LookupTableName = check.LookupTable.mid(slash + 1);
    // Undoes the coding in FillValCheck. Any other code, including 0 for no lookup, leaves the
    // defaults.
    switch (check.LookupType) {
    case 1: ValCheck.LookupType = ltCurrentField; ValCheck.LookupAccess = laFillNoHelp; break;
    case 2: ValCheck.LookupType = ltAllCorresponding; ValCheck.LookupAccess = laFillNoHelp; break;
    case 3: ValCheck.LookupType = ltCurrentField; ValCheck.LookupAccess = laHelpAndFill; break;
    case 4: ValCheck.LookupType = ltAllCorresponding; ValCheck.LookupAccess = laHelpAndFill; break;
    default: break;
    }
}

// Returns a list index counting from 0, unlike the field number it takes, and -1 if the field has
// no check.
int TRestructure::ValCheckIndexOf(int fieldNumber) const
{
    for (int i = 0; i < m_desc.ValChecks.Count(); ++i)
        if (m_desc.ValChecks.Records[i].FieldNum == fieldNumber)
            return i;
    return -1;
}

// Tells whether the settings in ValCheck are worth a record for this type. It has to agree with
// FillValCheck on which settings a type can have: a logical field has a default but no limits, an
// autoincrement field only a minimum.
bool TRestructure::CheckNeeded(TdBasePxFieldType type) const
{
    if (!RSIsParadox(m_desc.Props))
        return false;
    const TValCheckDesc& v = ValCheck;
    if (v.Required || (!v.LookupDatabaseName.isEmpty() && !v.LookupTableName.isEmpty()))
        return true;
    // This range test depends on the order of the enumeration, so a type inserted between these
    // two would be covered by it as well.
    if (type >= pxAlpha && type <= pxTimestamp)
        return !v.MaximumValue.isEmpty() || !v.MinimumValue.isEmpty() || !v.DefaultValue.isEmpty()
               || !v.Picture.isEmpty();
    if (type == pxLogical)
        return !v.DefaultValue.isEmpty();
    if (type == pxAutoincrement)
        return !v.MinimumValue.isEmpty();
    return false;
}

// Builds a new record and carries over only the field number, so nothing of the earlier check
// remains. The caller's record is assigned last; if a value cannot be converted, the exception
// leaves it unchanged.
void TRestructure::FillValCheck(TRSValCheckRecord& record, TdBasePxFieldType type, int decimals)
{
    const quint16 fieldNum = record.FieldNum;
    TRSValCheckRecord filled;
    filled.FieldNum = fieldNum;
    filled.Required = ValCheck.Required ? 0xFFFF : 0;
    if (type != pxLogical)
        filled.HasMin = TextToValue(type, ValCheck.MinimumValue, decimals, filled.MinValue);
    if (type != pxLogical && type != pxAutoincrement)
        filled.HasMax = TextToValue(type, ValCheck.MaximumValue, decimals, filled.MaxValue);
    if (type != pxAutoincrement)
        filled.HasDefault = TextToValue(type, ValCheck.DefaultValue, decimals, filled.DefaultValue);
    RSCheckFits(ValCheck.Picture, RestructurePictureSize - 1, QStringLiteral("Picture"));
    filled.Picture = ValCheck.Picture;
    if (!ValCheck.LookupTableName.isEmpty()) {
        // Gives a code from 1 to 4: help adds 2 and filling all corresponding fields adds 1, so
        // both together give 1 + 2 + 1 = 4.
        filled.LookupType = 1 + (ValCheck.LookupAccess == laHelpAndFill ? 2 : 0)
                            + (ValCheck.LookupType == ltAllCorresponding ? 1 : 0);
        QString folder = m_store->DatabaseFolder(ValCheck.LookupDatabaseName);
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        filled.LookupTable = folder + ValCheck.LookupTableName;
        RSCheckFits(filled.LookupTable, RestructurePathSize - 1, QStringLiteral("Lookup table path"));
    }
    record = filled;
}

void TRestructure::AddValCheck(const QString& fieldName)
{
    if (!m_hasDescription)
        return;
    const int n = FieldNumber(fieldName);
    if (n == 0)
        return;
    // A field has at most one check here. ChangeValCheck calls back only if there is none, so the
    // two methods cannot call each other endlessly.
    if (ValCheckIndexOf(n) >= 0) {
        ChangeValCheck(fieldName);
        return;
    }
    const TRSFieldRecord& field = m_desc.Fields.Records[n - 1];
    const TdBasePxFieldType type = FieldTypeOfCode(field.PhysType);
    if (!CheckNeeded(type))
        return;
    TRSValCheckRecord record;
    record.FieldNum = quint16(n);
    FillValCheck(record, type, type == pxBCD ? field.Units2 : 0);
    m_desc.ValChecks.Append(record, roAdd);
}

// Compares what exists with what ValCheck now asks for: a missing check is added if needed, an
// existing one is rewritten, and one that is no longer needed is cleared.
void TRestructure::ChangeValCheck(const QString& fieldName)
{
    if (!m_hasDescription)
        return;
    const int n = FieldNumber(fieldName);
    if (n == 0)
        return;
    const TRSFieldRecord& field = m_desc.Fields.Records[n - 1];
    const TdBasePxFieldType type = FieldTypeOfCode(field.PhysType);
    const int i = ValCheckIndexOf(n);
    const bool needed = CheckNeeded(type);
    if (i < 0) {
        if (needed)
            AddValCheck(fieldName);
        return;
    }
    if (!needed) {
        DeleteValCheck(fieldName);
        return;
    }
    TRSValCheckRecord record = m_desc.ValChecks.Records[i];
    FillValCheck(record, type, type == pxBCD ? field.Units2 : 0);
    m_desc.ValChecks.Records[i] = record;
    if (m_desc.ValChecks.Ops[i] != roAdd)
        m_desc.ValChecks.Ops[i] = roModify;
}

// Clears the check but leaves its record in the list, marked as modified. Execute writes the empty
// record in its first pass and drops it in a second.
void TRestructure::DeleteValCheck(const QString& fieldName)
{
    if (!m_hasDescription)
        return;
    const int i = ValCheckIndexOf(FieldNumber(fieldName));
    // The test for 0 matters: the check of a deleted field also has number 0, and an unknown name
    // would otherwise match it.
    if (FieldNumber(fieldName) == 0 || i < 0)
        return;
    TRSValCheckRecord empty;
    empty.FieldNum = m_desc.ValChecks.Records[i].FieldNum;
    m_desc.ValChecks.Records[i] = empty;
    m_desc.ValChecks.Ops[i] = roModify;
}

// Takes the rule's fields from one of this table's own indexes; the other settings come from
// RefInt. An unknown index name throws.
void TRestructure::AddRefInt(const QString& ruleName, const QString& indexName)
{
    if (!m_hasDescription)
        return;
    const TRSIndexRecord* own = nullptr;
    for (const auto& index : m_desc.Indexes.Records)
        if (index.Name.compare(indexName, Qt::CaseInsensitive) == 0)
            own = &index;
    if (!own)
        RSFail(QStringLiteral("Index \"%1\" not found.").arg(indexName));
    const TRSIndexRecord copy = *own;
    AppendRefInt(ruleName, copy.KeyFieldCount, copy.KeyFields);
}

void TRestructure::AddRefIntOnFields(const QString& ruleName, const QList<int>& fieldNumbers)
{
    if (!m_hasDescription)
        return;
    if (fieldNumbers.isEmpty() || fieldNumbers.size() > RestructureMaxKeyFields)
        RSFail(QStringLiteral("Referential integrity \"%1\" needs from 1 to %2 fields.").arg(ruleName).arg(RestructureMaxKeyFields));
    // Starts with zeros, so the slots behind the last field hold 0, which is not a valid field
    // position.
    std::array<quint16, RestructureMaxKeyFields> fields{};
    for (int i = 0; i < fieldNumbers.size(); ++i) {
        if (fieldNumbers[i] < 1 || fieldNumbers[i] > FieldCount())
            RSFail(QStringLiteral("Field index not in range"));
        fields[i] = quint16(fieldNumbers[i]);
    }
    AppendRefInt(ruleName, quint16(fieldNumbers.size()), fields);
}

// Both ways of adding a rule end here. The master table is loaded through the same store and
// database name, and it must have a primary key with as many fields as the rule. All tests come
// before the record is appended, so a refused rule leaves nothing behind.
void TRestructure::AppendRefInt(const QString& ruleName, quint16 count,
                                const std::array<quint16, RestructureMaxKeyFields>& fields)
{
    TRSTableDescription master;
    try {
        master = m_store->Load(m_databaseName, RefInt.MasterTableName);
    } catch (const EBRNException&) {
        RSFail(QStringLiteral("Table could not be opened"));
    }
    const TRSIndexRecord* masterKey = nullptr;
    for (const auto& index : master.Indexes.Records)
        if (index.Primary)
            masterKey = &index;
    if (!masterKey)
        RSFail(QStringLiteral("Master table does not have a primary index!"));
    if (count != masterKey->KeyFieldCount)
        RSFail(QStringLiteral("Referential integrity \"%1\" has %2 fields, the master table's primary key %3.")
                   .arg(ruleName).arg(count).arg(masterKey->KeyFieldCount));
    RSCheckFits(ruleName, RestructureNameSize - 1, QStringLiteral("Rule name"));
    RSCheckFits(RefInt.MasterTableName, RestructurePathSize - 1, QStringLiteral("Master table name"));
    TRSRefIntRecord record;
    record.Name = ruleName;
    record.Type = 1;
    record.MasterTable = RefInt.MasterTableName;
    record.ModifyOp = RefInt.ModifyOperation == urCascade ? 1 : 0;
    record.DeleteOp = RefInt.DeleteOperation == urCascade ? 1 : 0;
    record.FieldCount = count;
    // The two arrays belong together slot by slot: the first field of this table refers to the
    // first key field of the master, and so on.
    record.Fields = fields;
    record.MasterFields = masterKey->KeyFields;
    m_desc.RefInts.Append(record, roAdd);
}

// Unlike a deleted field, the rule stays in the list marked roDrop until the description is
// applied. An unknown name throws.
void TRestructure::DeleteRefInt(const QString& ruleName)
{
    if (!m_hasDescription)
        return;
    for (int i = 0; i < m_desc.RefInts.Count(); ++i)
        if (m_desc.RefInts.Records[i].Name.compare(ruleName, Qt::CaseInsensitive) == 0) {
            m_desc.RefInts.Ops[i] = roDrop;
            return;
        }
    RSFail(QStringLiteral("Referential integrity not found!"));
}

// A key always consists of the leading fields, so only their number needs to be kept. With the
// fields Id and Name, the list "Id", "Name" gives 2, but "Name" alone throws because it is field 2
// and not 1. An empty list asks for no key.
void TRestructure::SetPrimaryKeyFields(const QStringList& names)
{
    if (!m_hasDescription)
        return;
    if (names.size() > RestructureMaxKeyFields)
        RSFail(QStringLiteral("A primary key has at most %1 fields.").arg(RestructureMaxKeyFields));
    for (int i = 0; i < names.size(); ++i)
        if (FieldNumber(names[i]) != i + 1)
            RSFail(QStringLiteral("The primary key fields must be the leading fields of table \"%1\" "
                                  "in their order; \"%2\" is not field %3.")
                       .arg(m_tableName, names[i]).arg(i + 1));
    PrimaryIndexFieldCount = int(names.size());
}

void TRestructure::PreparePrimaryKey()
{
    // Tested again here because fields may have been deleted since the count was set.
    if (PrimaryIndexFieldCount > FieldCount() || PrimaryIndexFieldCount > RestructureMaxKeyFields
        || PrimaryIndexFieldCount < 0)
        RSFail(QStringLiteral("The primary key of table \"%1\" cannot have %2 fields.")
                   .arg(m_tableName).arg(PrimaryIndexFieldCount));
    // Remembers the index created here, so that the loop below marks it as an addition and not as
    // a change to an existing key.
    int appended = -1;
    if (!m_hasPrimaryIndex && PrimaryIndexFieldCount > 0) {
        TRSIndexRecord index;
        index.Primary = index.Unique = index.Maintained = true;
        m_desc.Indexes.Append(index, roAdd);
        appended = m_desc.Indexes.Count() - 1;
    }
    for (int i = 0; i < m_desc.Indexes.Count(); ++i) {
        TRSIndexRecord& index = m_desc.Indexes.Records[i];
        if (!index.Primary)
            continue;
        index.KeyFieldCount = quint16(PrimaryIndexFieldCount);
        index.KeyFields = {};
        // The key fields are numbered afresh as 1, 2, 3 and so on, so they follow the current
        // order of the fields even after a move or insertion.
        for (int k = 0; k < PrimaryIndexFieldCount; ++k)
            index.KeyFields[k] = quint16(k + 1);
        m_desc.Indexes.Ops[i] = i == appended ? roAdd : PrimaryIndexFieldCount == 0 ? roDrop : roModify;
    }
}

void TRestructure::ExecuteOnce()
{
    // Sorts list positions instead of the records, so each operation stays with its record. Checks
    // numbered 3, 0, 2 give the order 1, 2, 0. The stable sort keeps the sequence of equal
    // numbers, such as the 0 of several deleted fields.
    std::vector<int> order(m_desc.ValChecks.Count());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_desc.ValChecks.Records[a].FieldNum < m_desc.ValChecks.Records[b].FieldNum;
    });
    TRSRecordList<TRSValCheckRecord> sorted;
    for (int i : order)
        sorted.Append(m_desc.ValChecks.Records[i], m_desc.ValChecks.Ops[i]);
    m_desc.ValChecks = sorted;
    PreparePrimaryKey();
    if (m_desc.Security.Count() >= 2)
        for (int& op : m_desc.Security.Ops)
            op = roModify;
    // If the store throws, the reload is not reached and the edits stay in memory.
    m_store->Apply(m_databaseName, m_tableName, m_desc, PackTable);
    // Necessary before any further pass: the columns have new positions now, and the old numbers
    // and operations would apply the same edits to them again.
    LoadStructure();
}

// The second pass exists for cleared checks. The first writes them as empty records, the reload
// brings them back, and they are then marked roDrop and the table is applied once more. Without
// empty checks one pass is enough.
void TRestructure::Execute()
{
    if (!m_hasDescription || m_tableName.isEmpty())
        return;
    ExecuteOnce();
    bool emptyCheck = false;
    for (int i = 0; i < m_desc.ValChecks.Count(); ++i)
        if (m_desc.ValChecks.Records[i].IsEmpty()) {
            m_desc.ValChecks.Ops[i] = roDrop;
            emptyCheck = true;
        }
    if (emptyCheck)
        ExecuteOnce();
}

// Returns how the value is to be understood, with the bytes in the area. Only rvValue uses the
// area; for rvNone, rvToday and rvNow it stays zero, which IsEmpty relies on for a check without
// values.
quint16 TRestructure::TextToValue(TdBasePxFieldType type, const QString& text, int decimals,
                                  QByteArray& value)
{
    value = QByteArray(RestructureValueSize, '\0');
    if (text.isEmpty())
        return rvNone;
    const QLocale c = QLocale::c();
    const QString upper = text.trimmed().toUpper();
    switch (type) {
    case pxAlpha: {
        // The text is stored untrimmed, since blanks may be part of the value. The limit leaves at
        // least one zero byte behind it, where ValueToText finds the end.
        const QByteArray bytes = text.toUtf8();
        if (bytes.size() > RestructureValueSize - 1)
            RSFail(QStringLiteral("\"%1\" is longer than %2 bytes.").arg(text).arg(RestructureValueSize - 1));
        std::memcpy(value.data(), bytes.constData(), size_t(bytes.size()));
        return rvValue;
    }
    case pxNumber:
    case pxMoney: {
        bool ok = false;
        const double d = c.toDouble(text.trimmed(), &ok);
        // The finite test turns away infinity and NaN, which are of no use as a limit or default.
        if (!ok || !std::isfinite(d))
            RSFail(QStringLiteral("\"%1\" is not a valid number.").arg(text));
        RSPut(value, d);
        return rvValue;
    }
    case pxShort:
        RSPut(value, qint16(RSParseInteger(text, -32768, 32767)));
        return rvValue;
    case pxLongInteger:
    case pxAutoincrement:
        RSPut(value, qint32(RSParseInteger(text, -2147483647LL - 1, 2147483647LL)));
        return rvValue;
    case pxBCD:
        RSPutBCD(value, text, decimals);
        return rvValue;
    case pxDate:
        // The word is kept as a kind, not replaced by the current date, so it does not become
        // fixed at the time of the restructure.
        if (upper == QLatin1String("TODAY"))
            return rvToday;
        RSPut(value, qint32(RSDateToDays(RSParseDate(text))));
        return rvValue;
    case pxTime:
        if (upper == QLatin1String("NOW"))
            return rvNow;
        RSPut(value, qint32(RSParseTime(text).msecsSinceStartOfDay()));
        return rvValue;
    case pxTimestamp: {
        if (upper == QLatin1String("NOW"))
            return rvNow;
        QString t = text.trimmed();
        // Allows both the ISO separator and a blank between date and time. A date alone stands for
        // midnight.
        t.replace(QLatin1Char('T'), QLatin1Char(' '));
        const int space = t.indexOf(QLatin1Char(' '));
        const QDate date = RSParseDate(space < 0 ? t : t.left(space));
        const QTime time = space < 0 ? QTime(0, 0) : RSParseTime(t.mid(space + 1));
        // The day number is scaled to milliseconds and the time of day added: 2 January of the
        // year 1 at 00:00:01 gives 2 * 86400000 + 1000 = 172801000.
        RSPut(value, double(RSDateToDays(date)) * 86400000.0 + time.msecsSinceStartOfDay());
        return rvValue;
    }
    case pxLogical:
        if (upper == QLatin1String("TRUE")) {
            RSPut(value, qint32(1));
            return rvValue;
        }
        // FALSE leaves the area at zero, so only the kind rvValue tells it apart from having no
        // default. Any other word counts as no value.
        if (upper == QLatin1String("FALSE"))
            return rvValue;
        return rvNone;
    default:
        return rvNone;
    }
}

QString TRestructure::ValueToText(TdBasePxFieldType type, quint16 kind, const QByteArray& area,
                                  int decimals)
{
    Q_UNUSED(decimals);
    if (kind == rvToday)
        return QStringLiteral("TODAY");
    if (kind == rvNow)
        return QStringLiteral("NOW");
    if (kind != rvValue)
        return QString();
    // Pads or cuts the area to its full size, since the readers below take their bytes without
    // testing the length.
    QByteArray value = area.leftJustified(RestructureValueSize, '\0', true);
    switch (type) {
    case pxAlpha: {
        const int end = value.indexOf('\0');
        return QString::fromUtf8(value.left(end < 0 ? value.size() : end));
    }
    case pxNumber:
    case pxMoney:
        return RSFormatDouble(RSGet<double>(value));
    case pxShort:
        return QString::number(RSGet<qint16>(value));
    case pxLongInteger:
    case pxAutoincrement:
        return QString::number(RSGet<qint32>(value));
    case pxBCD:
        return RSGetBCD(value);
    case pxDate:
        return RSDaysToDate(RSGet<qint32>(value)).toString(Qt::ISODate);
    case pxTime:
        // Stored numbers outside one day would not give a valid time, so they are brought to the
        // nearest end of the day.
        return RSFormatTime(std::clamp(RSGet<qint32>(value), 0, 86399999));
    case pxTimestamp: {
        const double ms = RSGet<double>(value);
        // Rejects NaN, negative and huge values before the conversion to an integer, which is
        // undefined for a double out of range.
        if (!std::isfinite(ms) || ms < 0 || ms > 4e14)
            return QString();
        const qint64 whole = qint64(ms);
        // The quotient is the day and the remainder the time: 172801000 gives day 2 and 1000 ms,
        // shown as "0001-01-02 00:00:01".
        return RSDaysToDate(whole / 86400000).toString(Qt::ISODate) + QLatin1Char(' ')
               + RSFormatTime(int(whole % 86400000));
    }
    case pxLogical:
        return RSGet<qint32>(value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return QString();
    }
}

// Builds a condition from the limits as text: 1 and 10 for a number give "VALUE >= 1 AND VALUE <=
// 10". With one limit only its half appears, and with none the result is empty.
QString RestructureCheckExpression(TdBasePxFieldType type, const QString& minimum,
                                   const QString& maximum)
{
    const bool quoted = type == pxAlpha || type == pxDate || type == pxTime || type == pxTimestamp
                        || type == dbCharacter || type == dbDate || type == dbDateTime;
    // The words TODAY and NOW stay unquoted so that they are not read as plain text. Quotes inside
    // a value are doubled: O'Neil becomes 'O''Neil'.
    const auto literal = [quoted](QString v) {
        const QString upper = v.trimmed().toUpper();
        if (!quoted || upper == QLatin1String("TODAY") || upper == QLatin1String("NOW"))
            return v;
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        return QString(QLatin1Char('\'') + v + QLatin1Char('\''));
    };
    if (!minimum.isEmpty() && !maximum.isEmpty())
        return QStringLiteral("VALUE >= ") + literal(minimum) + QStringLiteral(" AND VALUE <= ")
               + literal(maximum);
    if (!minimum.isEmpty())
        return QStringLiteral("VALUE >= ") + literal(minimum);
    if (!maximum.isEmpty())
        return QStringLiteral("VALUE <= ") + literal(maximum);
    return QString();
}

// Builds each new row in the order of the fields, fetching values by their old column number.
// Fields numbered 3, 0, 1 turn the row a, b, c into c, NULL, a. Values are passed on as they are,
// without conversion to a changed type.
QList<QList<QVariant>> RestructureCopyRows(const QList<QList<QVariant>>& rows,
                                           const TRSTableDescription& description)
{
    QList<QList<QVariant>> result;
    result.reserve(rows.size());
    for (const auto& row : rows) {
        QList<QVariant> copy;
        for (int i = 0; i < description.Fields.Count(); ++i) {
            if (description.Fields.Ops.value(i) == roDrop)
                continue;
            const int from = description.Fields.Records[i].FieldNum;
            copy.append(from > 0 && from <= row.size() ? row[from - 1] : QVariant());
        }
        result.append(copy);
    }
    return result;
}

// Gives the description as it stands after the restructure: dropped records are gone and the rest
// are marked unchanged. Fields are renumbered by their new position, so the result can no longer
// be used to copy the old rows; that needs the description passed in.
TRSTableDescription RestructureApplied(const TRSTableDescription& d)
{
    TRSTableDescription out;
    out.Props = d.Props;
    for (int i = 0; i < d.Fields.Count(); ++i)
        if (d.Fields.Ops.value(i) != roDrop)
            out.Fields.Append(d.Fields.Records[i], roUnchanged);
    for (int i = 0; i < out.Fields.Count(); ++i)
        out.Fields.Records[i].FieldNum = quint16(i + 1);
    for (int i = 0; i < d.ValChecks.Count(); ++i) {
        const auto& check = d.ValChecks.Records[i];
        // A check of a deleted field (number 0) goes with its field.
        if (d.ValChecks.Ops.value(i) != roDrop && check.FieldNum > 0
            && check.FieldNum <= out.Fields.Count())
            out.ValChecks.Append(check, roUnchanged);
    }
    // The remaining rules are numbered from 1 without gaps, whatever numbers they had before.
    int number = 0;
    for (int i = 0; i < d.RefInts.Count(); ++i)
        if (d.RefInts.Ops.value(i) != roDrop) {
            auto rule = d.RefInts.Records[i];
            rule.Number = quint16(++number);
            out.RefInts.Append(rule, roUnchanged);
        }
    for (int i = 0; i < d.Indexes.Count(); ++i)
        if (d.Indexes.Ops.value(i) != roDrop)
            out.Indexes.Append(d.Indexes.Records[i], roUnchanged);
    for (int i = 0; i < d.Security.Count(); ++i)
        if (d.Security.Ops.value(i) != roDrop)
            out.Security.Append(d.Security.Records[i], roUnchanged);
    return out;
}

// Tables are kept under their names in upper case, so the lookup ignores case; entries must be
// added under such a key to be found.
TRSTableDescription TRestructureMemoryStore::Load(const QString& databaseName, const QString& tableName)
{
    Q_UNUSED(databaseName);
    const auto it = Tables.constFind(tableName.toUpper());
    if (it == Tables.constEnd())
        throw EDBError(QStringLiteral("Table \"%1\" does not exist.").arg(tableName));
    return it->Description;
}

void TRestructureMemoryStore::Apply(const QString& databaseName, const QString& tableName,
                                    const TRSTableDescription& description, bool pack)
{
    Q_UNUSED(databaseName);
    Q_UNUSED(pack);
    auto it = Tables.find(tableName.toUpper());
    if (it == Tables.end())
        throw EDBError(QStringLiteral("Table \"%1\" does not exist.").arg(tableName));
    // The flag works once and is reset before throwing. The failure comes before any change, so
    // the table keeps its rows and description.
    if (FailNextApply) {
        FailNextApply = false;
        throw EDBError(QStringLiteral("Restructuring table \"%1\" failed.").arg(tableName));
    }
    // The new table is completed in a separate object and then replaces the old one in a single
    // assignment, because the rows are still read from the old one while it is built.
    TRSMemoryTable table;
    table.Rows = RestructureCopyRows(it->Rows, description);
    table.Description = RestructureApplied(description);
    *it = table;
    ++ApplyCount;
}
