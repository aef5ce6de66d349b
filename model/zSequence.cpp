/*
 * Keeps the options of a number generator and carries them between named properties, tagged
 * storage text and the create SQL, which a separate builder writes from the object. The target's
 * database settings decide which options can be edited and which ones Check clears, so the same
 * sequence can behave differently after a change of target. Columns point to the sequence and not
 * the reverse; the delete guard therefore has to search the attributes of the root data
 * dictionary.
 */
#include "model/zSequence.h"
#include "model/NameChecks.h"

#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zTrigger.h"

TBRNSequence::TBRNSequence(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okSequence;
}

void TBRNSequence::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNSequence*>(source);
    // A source of another class hands over only the base part copied above, and self-assignment
    // has nothing left to copy.
    if (!other || other == this)
        return;
    Increment = other->Increment;
    Seed = other->Seed;
    Max = other->Max;
    Min = other->Min;
    Cycle = other->Cycle;
    Cache = other->Cache;
    CacheCode = other->CacheCode;
    Order = other->Order;
    IntegerType = other->IntegerType;
}

QString TBRNSequence::GetPropertyValue(const QString& propertyName) const
{
    // Upper-casing the name once lets "Seed" and "SEED" reach the same branch; a name that matches
    // no branch is left to the base class.
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INCREMENT"))
        return QString::number(Increment);
    if (name == QLatin1String("SEED"))
        return QString::number(Seed);
    if (name == QLatin1String("MAX"))
        return Max;
    if (name == QLatin1String("MIN"))
        return Min;
    if (name == QLatin1String("CYCLE"))
        return Cycle;
    if (name == QLatin1String("CACHE"))
        return Cache;
    if (name == QLatin1String("CACHECODE"))
        return CacheCode;
    if (name == QLatin1String("ORDER"))
        return Order;
    if (name == QLatin1String("INTEGERTYPE"))
        return IntegerType;
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void TBRNSequence::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // The base class receives every name first, including those handled below, so an exception
    // raised there leaves the sequence's own fields unchanged.
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INCREMENT")) {
        // The conversion raises before the assignment happens, so "abc" leaves the previous
        // increment in place.
        Increment = ModelStrToInt(value);
    } else if (name == QLatin1String("SEED")) {
        int seed = 0;
        // Unlike the increment, a seed that cannot be parsed is accepted as 0: "12" stores 12 and
        // "abc" stores 0.
        Seed = ModelTryStrToInt(value, seed) ? seed : 0;
    } else if (name == QLatin1String("MAX")) {
        Max = value;
    } else if (name == QLatin1String("MIN")) {
        Min = value;
    } else if (name == QLatin1String("CYCLE")) {
        Cycle = value;
    } else if (name == QLatin1String("CACHE")) {
        Cache = value;
    } else if (name == QLatin1String("CACHECODE")) {
        CacheCode = value;
    } else if (name == QLatin1String("ORDER")) {
        Order = value;
    } else if (name == QLatin1String("INTEGERTYPE")) {
        IntegerType = value;
    }
}

// Starts from the inherited access code and lets the target's settings replace it. An option the
// target lacks gets 2; a comment goes the other way and gets 0 when the target enables it. Names
// without a branch, such as "Seed", keep the inherited code, as does everything when there are no
// settings.
int TBRNSequence::GetPropertyAccess(const QString& propertyName) const
{
    const int inherited = TBRNDatabaseObject::GetPropertyAccess(propertyName);
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (!s)
        return inherited;
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("INCREMENT"))
        return s->EnableSeqIncrement ? inherited : 2;
    if (name == QLatin1String("COMMENT"))
        return s->enablesequencecomments ? 0 : inherited;
    if (name == QLatin1String("MAX"))
        return s->EnableSeqMax ? inherited : 2;
    if (name == QLatin1String("MIN"))
        return s->EnableSeqMin ? inherited : 2;
    // Cycle, order and integer type have no enable flag of their own: an empty list of codes or
    // types means the target does not offer the option.
    if (name == QLatin1String("CYCLE"))
        return s->seqcyclecodes.isEmpty() ? 2 : inherited;
    if (name == QLatin1String("CACHE") || name == QLatin1String("CACHECODE"))
        return s->EnableSeqCache ? inherited : 2;
    if (name == QLatin1String("ORDER"))
        return s->seqordercodes.isEmpty() ? 2 : inherited;
    if (name == QLatin1String("INTEGERTYPE"))
        return s->seqintegertypes.isEmpty() ? 2 : inherited;
    return inherited;
}

void TBRNSequence::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // The length limit is passed as -1 when there are no settings, and the dictionary is null when
    // the root owner is not a data dictionary.
    ValidateName(value, QStringLiteral("Sequence name"), false, false, {}, s ? s->maxsequencenamelength : -1,
                 dynamic_cast<const TBRNDataDictionary*>(GetRootOwner()));
}

// Changes the object as well as checking it: unsupported options are erased after a warning. Both
// returns give true, so the result says nothing about whether warnings were sent.
bool TBRNSequence::Check(int, const TBRNModelMessageEvent& callback)
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // Messages use the target's own word for a sequence if it has one: a label "Generator" gives
    // "Generator name".
    const QString label = s && !s->seqlabel.isEmpty() ? s->seqlabel : QStringLiteral("Sequence");
    ValidateQualifiedName(GetUnquotedQualifiedName(), label + QStringLiteral(" name"), false, false, callback,
                          s ? s->maxsequencenamelength : -1, dynamic_cast<const TBRNDataDictionary*>(GetRootOwner()));
    CheckCommentCharacters(this, callback);
    // Without settings there is no target to compare with, so the options stay as they are.
    if (!s)
        return true;
    // The test for a non-empty value limits the warning to real losses; once the code is cleared,
    // a second check stays silent.
    if (s->seqcyclecodes.isEmpty() && !Cycle.isEmpty()) {
        ReportMessage(mlWarning, QStringLiteral("Cycle code not supported by target DBMS. Cycle code deleted."),
                      callback);
        Cycle.clear();
    }
    if (!s->EnableSeqCache && !Cache.isEmpty()) {
        ReportMessage(mlWarning, QStringLiteral("Cache code not supported by target DBMS. Cache code deleted."),
                      callback);
        Cache.clear();
        // The keyword goes together with the cache size, and one warning covers both.
        CacheCode.clear();
    }
    if (s->seqordercodes.isEmpty() && !Order.isEmpty()) {
        ReportMessage(mlWarning, QStringLiteral("Order code not supported by target DBMS. Order code deleted."),
                      callback);
        Order.clear();
    }
    if (s->seqintegertypes.isEmpty() && !IntegerType.isEmpty()) {
        ReportMessage(mlWarning,
                      QStringLiteral("Integer type not supported by target DBMS. integer type deleted."), callback);
        IntegerType.clear();
    }
    return true;
}

// Two kinds of attribute are counted in two ways: a TBRNAttribute by the sequence ID it stores,
// another class through the auto-number interface. The else-branch keeps a column from being
// counted twice.
int TBRNSequence::CountUsingAttributes() const
{
    const auto* dd = dynamic_cast<const TBRNDataDictionary*>(GetRootOwner());
    if (!dd)
        return 0;
    QList<TBRNNamedObject*> attributes;
    dd->GetAllAttributes(attributes);
    int count = 0;
    for (const TBRNNamedObject* attribute : std::as_const(attributes)) {
        // The stored SEQID counts, whatever the target's way of numbering.
        if (const auto* column = dynamic_cast<const TBRNAttribute*>(attribute)) {
            // The empty test stops columns without a sequence from matching a sequence whose own
            // ID is still empty.
            if (!column->SequenceID.isEmpty() && column->SequenceID == ID)
                ++count;
        } else if (const auto* other = dynamic_cast<const IBRNAutoNumberColumn*>(attribute);
                   other && other->GetSequence() == this) {
            // Here the column returns the sequence object itself, so the match is by pointer and
            // not by ID.
            ++count;
        }
    }
    return count;
}

bool TBRNSequence::CanDelete()
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // Columns are searched only when the target has sequences; otherwise the method returns true
    // without counting.
    if (s && s->enablesequences) {
        const int count = CountUsingAttributes();
        if (count > 0)
            throw EBRNException(
                QStringLiteral("Unable to delete sequence \"%1\" because %2 attributes are associated with this sequence.")
                    .arg(GetName())
                    .arg(count));
    }
    return true;
}

QString TBRNSequence::WriteProperties() const
{
    // The tags must stay equal to those in ReadProperties, or stored values are no longer found.
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("INCREMENT"), QString::number(Increment))
           + WriteFieldValue(QStringLiteral("SEED"), QString::number(Seed)) + WriteFieldValue(QStringLiteral("MAX"), Max)
           + WriteFieldValue(QStringLiteral("MIN"), Min) + WriteFieldValue(QStringLiteral("CACHE"), Cache)
           + WriteFieldValue(QStringLiteral("CACHECODE"), CacheCode) + WriteFieldValue(QStringLiteral("CYCLE"), Cycle)
           + WriteFieldValue(QStringLiteral("ORDER"), Order)
           + WriteFieldValue(QStringLiteral("INTEGERTYPE"), IntegerType);
}

bool TBRNSequence::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    QString value;
    // Each lookup is given position 1 again, so no field depends on where an earlier lookup ended.
    int position = 1;
    ReadRawFieldValue(QStringLiteral("INCREMENT"), position, text, value, QStringLiteral("1"));
    const int increment = ModelStrToInt(value);
    position = 1;
    // A text without SEED gives 1, whereas a newly built sequence starts with 0.
    ReadRawFieldValue(QStringLiteral("SEED"), position, text, value, QStringLiteral("1"));
    const int seed = ModelStrToInt(value);
    // Both numbers are converted before either is stored. With INCREMENT 5 and SEED "x" the second
    // conversion raises and both fields keep their old values, although the base part has already
    // been read.
    Increment = increment;
    Seed = seed;
    // Pairs each tag with the field it fills. A new text option needs an entry here and matching
    // lines in WriteProperties, Assign and the property methods.
    const struct {
        const char* tag;
        QString* field;
    } texts[] = {{"MAX", &Max},         {"MIN", &Min},     {"CACHE", &Cache},
                 {"CACHECODE", &CacheCode}, {"CYCLE", &Cycle}, {"ORDER", &Order},
                 {"INTEGERTYPE", &IntegerType}};
    for (const auto& t : texts) {
        position = 1;
        ReadFieldValue(QString::fromLatin1(t.tag), position, text, *t.field);
    }
    return result;
}

QString TBRNSequence::GetCreateSQL()
{
    IBRNModelSQLText* builder = GetModelSQLText();
    // No builder for the target yields an empty string, not an error.
    return builder ? builder->SequenceCreateSQL(this) : QString();
}
