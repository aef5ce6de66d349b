/*
 * Builds the list of type choices, finds the attributes and domains that match a data type, and
 * gives chosen ones another type or a domain. A choice is a plain string throughout: a leading "@"
 * marks a domain name, and anything else is a list name from the dictionary's data types.
 * CollectDataTypeHits gathers hits that point straight at model objects, and ReplaceDataTypes
 * later works through the selected ones. Both rely on MatchesDataType, which runs again just
 * before a change, so a hit that has stopped matching is passed over.
 */
#include "editors/core/ReplaceDataTypeCore.h"

#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"

#include <algorithm>

namespace {

// Gives the type object held by the attribute or domain itself, so the caller edits the model
// directly and must not delete it. The result is null for other kinds of object, and also when the
// holder has no type.
TBRNDataType* replacedt_TypeOf(const TBRNNamedObject* object)
{
    if (auto* a = dynamic_cast<const TBRNAttribute*>(object))
        return a->DataType.get();
    if (auto* d = dynamic_cast<const TBRNDomain*>(object))
        return d->DataType.get();
    return nullptr;
}

// Accepts ASCII digits only and rejects empty text. Length is stored as text and may hold a word,
// which MatchesDataType then counts as length 0.
bool replacedt_AllDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Ignores case and returns the first domain that fits, or null when there is none.
TBRNDomain* replacedt_FindDomain(const TBRNDataDictionary& dictionary, const QString& name)
{
    QList<TBRNNamedObject*> domains;
    dictionary.GetDomains(domains);
    for (TBRNNamedObject* d : domains)
        if (d->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return dynamic_cast<TBRNDomain*>(d);
    return nullptr;
}

} // namespace

QStringList DataTypeChoices(const TBRNDataDictionary& dictionary)
{
    QStringList names;
    if (dictionary.DataTypes)
        dictionary.DataTypes->GetListNames(names);
    // Types and domains are sorted separately and then joined, which keeps the domains together at
    // the end. In one sort "@" would come before the letters and put them ahead of most type
    // names.
    names.sort();
    QList<TBRNNamedObject*> domains;
    dictionary.GetDomains(domains);
    QStringList domainNames;
    for (TBRNNamedObject* d : domains)
        domainNames << QStringLiteral("@") + d->GetName();
    domainNames.sort();
    return names + domainNames;
}

// Returns 0, meaning no capabilities, when there is no type list, the domain is unknown or has no
// type, or the list name is not in the list.
unsigned DataTypeChoiceCapabilities(const TBRNDataDictionary& dictionary, const QString& choice)
{
    if (!dictionary.DataTypes)
        return 0;
    QString name = choice;
    if (choice.startsWith(QLatin1Char('@'))) {
        TBRNDomain* domain = replacedt_FindDomain(dictionary, choice.mid(1));
        if (!domain || !domain->DataType)
            return 0;
        // From here on a domain is treated as its underlying type, so both forms of choice share
        // the lookup below.
        name = domain->DataType->ListName;
    }
    if (dictionary.DataTypes->IndexOfListName(name) < 0)
        return 0;
    return dictionary.DataTypes->GetCapabilities(name);
}

bool MatchesDataType(const TBRNNamedObject* object, const TDataTypeCriteria& c)
{
    const TBRNDataType* type = replacedt_TypeOf(object);
    if (!type)
        return false;
    // An attribute can match in two ways: by the list name of its own type, or by "@" and the name
    // of its domain. An attribute in domain Money is therefore found under "@Money" and also under
    // the list name its type carries. A domain object matches by list name only. Both comparisons
    // are case sensitive, unlike replacedt_FindDomain.
    bool typeMatches = type->ListName == c.SearchType;
    if (!typeMatches)
        if (auto* a = dynamic_cast<const TBRNAttribute*>(object))
            typeMatches = !a->DomainID.isEmpty() && QStringLiteral("@") + a->GetDomainName() == c.SearchType;
    if (!typeMatches)
        return false;
    // Text that is not all digits counts as 0. With IgnoreLength off, a SearchLength of 20 matches
    // "20" only as a number, so "020" matches too, while an empty length matches a SearchLength of
    // 0.
    const int length = replacedt_AllDigits(type->Length) ? type->Length.toInt() : 0;
    return (c.IgnoreLength || length == c.SearchLength) && (c.IgnorePrecision || type->Precision == c.SearchPrecision);
}

TSearchHits CollectDataTypeHits(const TBRNDataDictionary& dictionary, const TDataTypeCriteria& c)
{
    TSearchHits hits;
    auto add = [&hits](TBRNNamedObject* object, const QString& type, const QString& name) {
        TBRNSearchReplaceObject hit;
        hit.Object = object;
        hit.ep_objecttype = type;
        hit.ep_objectname = name;
        hits.push_back(std::move(hit));
    };
    for (int i = 0; i < dictionary.Count(); ++i) {
        TBRNNamedObject* object = dictionary.GetObject(i);
        // Attributes are reached through their table and are searched whatever SearchDomains says;
        // that switch covers domain objects only.
        if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            for (TBRNNamedObject* attribute : entity->Attributes)
                if (MatchesDataType(attribute, c))
                    add(attribute, QStringLiteral("Attribute"),
                        entity->GetUnquotedQualifiedName() + QLatin1Char('.') + attribute->GetName());
        } else if (auto* domain = dynamic_cast<TBRNDomain*>(object); domain && c.SearchDomains) {
            if (MatchesDataType(domain, c))
                add(domain, QStringLiteral("Domain"), domain->GetUnquotedQualifiedName());
        }
    }
    return hits;
}

// Works in two separate ways. A "@" replacement links the attribute to the domain and returns
// early. A plain type saves the old settings, switches the type, applies its defaults, and then
// puts back those settings the new type has a capability for.
QString ReplaceDataType(TBRNNamedObject* object, const TBRNDataDictionary& dictionary, const TDataTypeCriteria& c)
{
    TBRNDataType* type = replacedt_TypeOf(object);
    if (!type || !MatchesDataType(object, c))
        return QString();
    auto* attribute = dynamic_cast<TBRNAttribute*>(object);
    if (c.ReplaceType.startsWith(QLatin1Char('@'))) {
        // A domain is given to columns only, and only one that exists.
        if (!attribute)
            return QStringLiteral("a domain cannot have a domain.");
        TBRNDomain* domain = replacedt_FindDomain(dictionary, c.ReplaceType.mid(1));
        if (!domain)
            return QStringLiteral("there is no domain \"%1\".").arg(c.ReplaceType.mid(1));
        // The link is made by ID, not by name. None of the old settings are carried over on this
        // path.
        attribute->SetDomainID(domain->ID);
        attribute->DataType->ApplyDefinitionDefaults();
        return QString();
    }
    // Remember what the new type may take over.
    const int precision = type->Precision;
    const int seed = type->Seed;
    const int increment = type->Increment;
    const bool isUnsigned = type->Unsigned;
    const bool zeroFill = type->ZeroFill;
    const bool allowZeroLength = type->AllowZeroLength;
    const bool autoNumber = type->AutoNumber;
    const QString items = type->Items();
    // Everything is copied into locals first because type points at the live object, which
    // SetDataType and ApplyDefinitionDefaults are about to work on.
    const QString length = type->Length;
    // A column given a plain type leaves its domain, which would otherwise
    // bring its own type back.
    if (attribute && !attribute->DomainID.isEmpty())
        attribute->SetDomainID(QString());
    type->SetDataType(c.ReplaceType);
    type->ApplyDefinitionDefaults();
    // A name missing from the list gives 0, so each of the tests below fails and the type keeps
    // what ApplyDefinitionDefaults left.
    const unsigned caps = dictionary.DataTypes && dictionary.DataTypes->IndexOfListName(c.ReplaceType) >= 0
                              ? dictionary.DataTypes->GetCapabilities(c.ReplaceType)
                              : 0;
    // The preserved length is passed on as text, so a word survives unchanged. For example, old
    // length "50" with PreserveLength on gives "50"; with it off and ReplaceLength 20 the result
    // is "20". Without the length bit neither is written.
    if (caps & dtcLength)
        type->SetLength(c.PreserveLength ? length : QString::number(c.ReplaceLength));
    if (caps & dtcPrecision)
        type->SetPrecision(c.PreservePrecision ? precision : c.ReplacePrecision);
    if (caps & dtcZeroFill)
        type->SetZeroFill(zeroFill);
    if (caps & dtcUnsigned)
        type->SetUnsigned(isUnsigned);
    if (caps & dtcSeed)
        type->SetSeed(seed);
    if (caps & dtcIncrement)
        type->SetIncrement(increment);
    if (caps & dtcItems)
        type->SetItems(items);
    if (caps & dtcAutoNumber)
        type->SetAutoNumber(autoNumber);
    if (caps & dtcAllowZeroLength)
        type->SetAllowZeroLength(allowZeroLength);
    // Called once, after the last setter, so whatever reacts to it finds the finished type.
    object->DoChange();
    return QString();
}

TDataTypeReplaceOutcome ReplaceDataTypes(TSearchHits& hits, const TBRNDataDictionary& dictionary,
                                         const TDataTypeCriteria& c,
                                         const std::function<void(TBRNNamedObject*)>& beforeChange)
{
    TDataTypeReplaceOutcome outcome;
    for (TBRNSearchReplaceObject& hit : hits) {
        // The match is tested here as well as in ReplaceDataType, because that function returns ""
        // for an object that does not match, and the object would then be counted as changed. It
        // also keeps such an object away from beforeChange.
        if (!hit.Selected || !hit.Object || !MatchesDataType(hit.Object, c))
            continue;
        if (beforeChange)
            beforeChange(hit.Object);
        const QString why = ReplaceDataType(hit.Object, dictionary, c);
        if (why.isEmpty())
            ++outcome.Changed;
        else
            outcome.Skipped << hit.ep_objectname + QStringLiteral(": ") + why;
    }
    return outcome;
}
