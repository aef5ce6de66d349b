/*
 * Implements a table column: keys and nullability, default and check values, domain, automatic
 * numbering, package link, record members, properties by name, checking and the stored element.
 * The column owns its data type. Its not-null, default and check constraints are made on first
 * need, and one not yet made is read, copied and written as a fresh one would be. Domain and
 * sequence are held as IDs and looked up through the owning table's dictionary at each use, while
 * the target's settings decide which numbering links count. Reading settles the ID first, then the
 * domain, the data type and the constraints.
 */
#include "model/zAttribute.h"
#include "model/NameChecks.h"

#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

#include "foundation/TaggedText.h"

#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>

namespace {

// The text form of the flag properties; attr_IsYes reads the same word back, so the two must
// change together.
QString attr_YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

bool attr_IsYes(const QString& value)
{
    return DbObjSameTextAscii(value, QStringLiteral("Yes"));
}

// Reads the flags of the stored element: attr_AppendProperties writes "1", and "yes" is accepted
// too. The empty text of a missing field gives false.
bool attr_IsOneOrYes(const QString& value)
{
    return value == QLatin1String("1") || DbObjSameTextAscii(value, QStringLiteral("yes"));
}

// A stored "-1" stands for no link and reads as an empty ID, because the class tests its links
// with isEmpty().
QString attr_RawOrEmpty(const QString& value)
{
    return value == QLatin1String("-1") ? QString() : value;
}

// The part after the last ".", quote characters removed.
QString attr_LastNamePart(const QString& name)
{
    // Without a dot lastIndexOf gives -1 and the part starts at 0, so the whole name is kept. For
    // addr.[street] the dot at 4 starts the part at 5, and dropping the brackets leaves street.
    QString part = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    static const QString quoteChars = QStringLiteral("\"[]`'");
    QString result;
    for (QChar c : part)
        if (!quoteChars.contains(c))
            result += c;
    return result;
}

} // namespace

// The data type is made together with the column, and the methods below use it without a null
// test. The three column constraints stay unmade until something needs them.
TBRNAttribute::TBRNAttribute(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okAttribute;
    DataType = std::make_unique<TBRNDataType>(this);
}

// Defined here, where the included headers make the data type and constraint classes complete, as
// the unique_ptr members need for deleting.
TBRNAttribute::~TBRNAttribute() = default;

namespace {

// The ID suffix of a column constraint, and the ID it has before the column
// was given an ID of its own.
struct attr_ConstraintIDs {
    QLatin1String Suffix;
    QLatin1String FirstID;
};

// A type that is neither not-null nor default falls through to the pair of the check constraint.
// For a column with the ID ATTR5 the suffixes lead to ATTR5-NN, ATTR5-DEF and ATTR5-CC.
attr_ConstraintIDs attr_IDsOf(int type)
{
    if (type == ctNotNull)
        return {QLatin1String("-NN"), QLatin1String("1")};
    if (type == ctDefault)
        return {QLatin1String("-DEF"), QLatin1String("2")};
    return {QLatin1String("-CC"), QLatin1String("3")};
}

QLatin1String attr_ConstraintSuffix(int type)
{
    return attr_IDsOf(type).Suffix;
}

// True when the column constraint holds nothing beyond what the column
// makes it with (`id`, the column's `attributeID`, level and type): then the
// column need not keep it.
bool attr_HoldsNothingOwn(const TBRNConstraint& c, const QString& id, const QString& attributeID, int type)
{
    // Compares field by field, so a new field of the constraint must be added here as well;
    // otherwise ReadProperties would drop a constraint whose only content of its own is that
    // field.
    return c.Name.isEmpty() && c.NameTemplate.isEmpty() && c.Description.isEmpty() && c.ToDo.isEmpty()
           && c.AOID.isEmpty() && c.PosNR == -1 && c.ExtraProperties.GetCount() == 0
           && c.UserDefinedProperties.GetCount() == 0 && c.Labels.isEmpty() && c.SchemaName.isEmpty()
           && c.Comment.isEmpty() && c.Note.isEmpty() && c.Value.isEmpty() && c.ConstraintOptions.isEmpty()
           && c.PKClustering.isEmpty() && c.ID == id && c.Level == clColumn && c.ConstraintType == type
           && c.CommentState == csNone
           && c.GenerationState == gsNone && !c.Marked && !c.Selected && !c.DiffChanged && !c.DiffOnlyInArgument
           && !c.DiffOnlyInReceiver && !c.DiffMoved && !c.DiffInserted
           && c.AttributeIDs.size() == 1 && c.AttributeIDs.at(0) == attributeID;
}

} // namespace

// Builds a constraint as the column would have it, without storing it: attr_ColumnConstraint
// stores the result, while property reads, Assign and the text comparison use it as a temporary.
// Before SetID has run, the ID is the fixed "1", "2" or "3" and the attribute ID an empty entry;
// afterwards column ATTR5 gives ATTR5-NN and ATTR5.
std::unique_ptr<TBRNConstraint> TBRNAttribute::MakeColumnConstraint(int type) const
{
    auto constraint = std::make_unique<TBRNConstraint>(const_cast<TBRNAttribute*>(this));
    constraint->ID = m_constraintIDsSet ? ID + attr_ConstraintSuffix(type) : QString(attr_IDsOf(type).FirstID);
    constraint->Level = clColumn;
    constraint->ConstraintType = static_cast<quint8>(type);
    constraint->AttributeIDs.append(m_constraintIDsSet ? ID : QString());
    return constraint;
}

// Returns a reference to the owning pointer itself, so that callers can test, fill or reset it. It
// is const because const readers make constraints on demand. Types other than not-null and default
// share the check slot.
std::unique_ptr<TBRNConstraint>& TBRNAttribute::attr_ConstraintSlot(int type) const
{
    switch (type) {
    case ctNotNull:
        return m_notNullCon;
    case ctDefault:
        return m_defaultCon;
    default:
        return m_checkCon;
    }
}

namespace {

// A column's ID needs no escape and holds no mark of the unmade-constraint
// patterns below: it is written as it stands.
bool attr_IDFitsPattern(const QString& id)
{
    // The pattern is split at the mark, so an ID holding it would blur the pieces, and an ID that
    // needs escaping is stored in another form than the raw ID it is compared with. Such IDs, and
    // an empty one, take the slower comparison.
    return !id.isEmpty() && !XMLEscapeNeeded(id) && !id.contains(QChar(char16_t(1)));
}

} // namespace

// The element an unmade column constraint writes differs from one column to
// the next only where the column's ID stands. Its content is written once per
// type and tag with a mark (U+0001) in place of the ID, and a column's element
// is compared against it piece by piece, without writing it again.
const QStringList& TBRNAttribute::attr_UnmadeConstraintPattern(int type, const QString& tag) const
{
    struct Pattern {
        int type = -1;
        QString tag;
        QStringList pieces;
    };
    // Each thread has its own cache, so no lock is needed. ReadProperties asks for three pairs of
    // type and tag, which fill the three slots; a fourth pair would overwrite the first slot.
    thread_local Pattern patterns[3];
    for (const Pattern& pattern : patterns)
        if (pattern.type == type && pattern.tag == tag)
            return pattern.pieces;
    Pattern* slot = &patterns[0];
    for (Pattern& pattern : patterns)
        if (pattern.type < 0) {
            slot = &pattern;
            break;
        }
    const QString mark(QChar(char16_t(1)));
    // A throwaway constraint is written with the mark where the column's ID goes: in front of the
    // suffix in its own ID, and as its attribute ID. Splitting the content at these two marks
    // gives three pieces.
    std::unique_ptr<TBRNConstraint> constraint = MakeColumnConstraint(type);
    constraint->ID = mark + attr_ConstraintSuffix(type);
    constraint->AttributeIDs.clear();
    constraint->AttributeIDs.append(mark);
    QString written;
    constraint->AppendElementAs(written, tag);
    qsizetype from = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    // Emptied first, so that an element not found in the written text leaves no pieces;
    // attr_IsUnmadeConstraintText takes fewer than two pieces as no match.
    slot->pieces.clear();
    if (FindXMLTagRange(tag, from, written, written.size(), begin, end))
        slot->pieces = written.sliced(begin, end - begin).split(mark);
    slot->type = type;
    slot->tag = tag;
    return slot->pieces;
}

// Tells whether a stored element's content is exactly what an unmade constraint writes, so that
// ReadProperties can pass over it. A fitting ID is compared through the cached pieces; otherwise a
// temporary constraint is written out and compared as a whole. A wrong "false" would cost only
// time, as the element is then read and dropped again if it holds nothing of its own.
bool TBRNAttribute::attr_IsUnmadeConstraintText(int type, const QString& tag, QStringView element, bool idFits) const
{
    if (idFits) {
        const QStringList& pieces = attr_UnmadeConstraintPattern(type, tag);
        if (pieces.size() < 2)
            return false;
        // The element is the pattern's pieces with the column's ID between them.
        QStringView rest = element;
        // Takes one piece off the front of rest, or fails and leaves rest as it is. The size test
        // has to come before memcmp, which would otherwise read past the element's end.
        auto take = [&rest](QStringView piece) {
            if (rest.size() < piece.size()
                || std::memcmp(rest.data(), piece.data(), size_t(piece.size()) * sizeof(QChar)) != 0)
                return false;
            rest = rest.sliced(piece.size());
            return true;
        };
        // The ID is expected before each piece except the first: with pieces p0, p1, p2 and column
        // ATTR5 the element must read p0, ATTR5, p1, ATTR5, p2.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if ((i > 0 && !take(ID)) || !take(pieces.at(i)))
                return false;
        }
        // Text left over after the last piece means that the element holds more than an unmade
        // constraint writes.
        return rest.isEmpty();
    }
    QString written;
    MakeColumnConstraint(type)->AppendElementAs(written, tag);
    qsizetype from = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    return FindXMLTagRange(tag, from, written, written.size(), begin, end)
           && QStringView(written).sliced(begin, end - begin) == element;
}

// Makes the constraint at the first call and returns the same one afterwards; the column keeps
// ownership. Code that only wants to read a value looks at the slot instead, since asking here
// leaves a made constraint behind.
TBRNConstraint* TBRNAttribute::attr_ColumnConstraint(int type) const
{
    std::unique_ptr<TBRNConstraint>& slot = attr_ConstraintSlot(type);
    if (!slot)
        slot = MakeColumnConstraint(type);
    return slot.get();
}

// Null when the owner is not a table or there is no owner, so methods that need the table have to
// test the result.
TBRNEntity* TBRNAttribute::GetEntity() const
{
    return dynamic_cast<TBRNEntity*>(Owner);
}

TBRNDataDictionary* TBRNAttribute::GetDataDictionary() const
{
    const TBRNEntity* entity = GetEntity();
    return entity ? dynamic_cast<TBRNDataDictionary*>(entity->Owner) : nullptr;
}

// Passes the new ID on to the constraints already made; those made later take it in
// MakeColumnConstraint, because the flag is now set. An ID changed without this call would leave
// the constraints naming the former one.
void TBRNAttribute::SetID(const QString& id)
{
    TBRNDatabaseObject::SetID(id);
    m_constraintIDsSet = true;
    // A read sets the ID several times over: what already holds is kept.
    const std::pair<TBRNConstraint*, QLatin1String> constraints[] = {
        {m_notNullCon.get(), attr_ConstraintSuffix(ctNotNull)},
        {m_defaultCon.get(), attr_ConstraintSuffix(ctDefault)},
        {m_checkCon.get(), attr_ConstraintSuffix(ctCheck)}};
    for (const auto& [constraint, suffix] : constraints) {
        if (!constraint)
            continue;
        // Equal length, the ID in front and the suffix at the end together mean equality, tested
        // without building a string: ATTR5-NN has 5 + 3 = 8 characters, starts with ATTR5 and ends
        // with -NN.
        const QString& current = constraint->ID;
        if (current.size() != ID.size() + suffix.size() || !current.startsWith(ID) || !current.endsWith(suffix))
            constraint->ID = ID + suffix;
        if (constraint->AttributeIDs.size() != 1 || constraint->AttributeIDs.at(0) != ID) {
            constraint->AttributeIDs.clear();
            constraint->AttributeIDs.append(ID);
        }
    }
}

// The inherited part is assigned whatever the source is. The column's own part follows only when
// the source is a column other than this one.
void TBRNAttribute::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNAttribute*>(source);
    if (!other || other == this)
        return;
    DataType->Assign(other->DataType.get());
    // Set directly and not through SetDomainID, which would apply the domain over the data type
    // just assigned.
    DomainID = other->DomainID;
    // Must be set before the loop, because a constraint made there chooses its ID by this flag.
    m_constraintIDsSet = other->m_constraintIDsSet;
    // A constraint made in the source is made here too. One that is unmade there but made here is
    // assigned from a temporary of the source, so the existing object stays in place and takes
    // over the unmade state. Unmade on both sides stays unmade.
    for (int type : {ctNotNull, ctCheck, ctDefault}) {
        const std::unique_ptr<TBRNConstraint>& theirs = other->attr_ConstraintSlot(type);
        std::unique_ptr<TBRNConstraint>& ours = attr_ConstraintSlot(type);
        if (theirs)
            attr_ColumnConstraint(type)->Assign(theirs.get());
        else if (ours)
            ours->Assign(other->MakeColumnConstraint(type).get());
    }
    SequenceID = other->SequenceID;
    AutoNumberTriggerID = other->AutoNumberTriggerID;
    // Takes the effective state and not the stored flag: a source whose trigger is gone, or whose
    // target numbers without triggers, is copied as off.
    AutoNumberTriggerOn = other->HasAutoNumberTrigger();
    AutoNumberDefaultOn = other->AutoNumberDefaultOn;
    SimulateAutoNumber = other->SimulateAutoNumber;
    Collation = other->Collation;
    Options = other->Options;
    NullText = other->NullText;
    PackageName = other->PackageName;
    PackageItem = other->PackageItem;
}

void TBRNAttribute::GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const
{
    // One not made has neither name nor template to follow the letter case.
    for (TBRNConstraint* constraint : {NotNullConIfMade(), CheckConIfMade(), DefaultConIfMade()})
        if (constraint)
            list.append(constraint);
}

// --- Keys and nullability -------------------------------------------------------

bool TBRNAttribute::IsPrimaryKey() const
{
    const TBRNEntity* entity = GetEntity();
    // The table's primary key constraint is what records the membership; the column has no flag of
    // its own for it.
    return entity && entity->PrimaryKey->AttributeIDs.contains(ID, Qt::CaseInsensitive);
}

// Membership is changed through the table, so without one nothing happens. Turning the key on also
// makes the column required where the settings demand it; turning it off leaves the not-null state
// as it is.
void TBRNAttribute::SetPrimaryKey(bool on)
{
    TBRNEntity* entity = GetEntity();
    if (!entity)
        return;
    if (on) {
        entity->AddPrimaryKeyAttribute(this);
        const TBRNDatabaseSettings* s = GetDatabaseSettings();
        if (s && s->pkalwaysnotnull)
            SetNotNull(true);
    } else {
        entity->RemovePrimaryKeyAttribute(this);
    }
}

// An unmade constraint means that the column is nullable. In a made one the Value decides: "1" is
// required, any other text is not.
bool TBRNAttribute::IsNotNull() const
{
    return m_notNullCon && m_notNullCon->Value == QLatin1String("1");
}

// Turning it off clears the value but keeps the constraint, so its name, template and options are
// still there when it is turned on again. An unmade one needs no clearing and is not made for it.
void TBRNAttribute::SetNotNull(bool on)
{
    if (on)
        NotNullCon()->Value = QStringLiteral("1");
    else if (m_notNullCon)
        m_notNullCon->Value.clear();
}

namespace {

// Relationships of the dictionary with their key pairs; `asChild` chooses the
// relationships whose child (else parent) is the table.
void attr_ForEachPair(const TBRNAttribute* attribute, bool asChild,
                      const std::function<void(TBRNNamedObject*, const IBRNRelationshipKeys*, int)>& visit)
{
    // Without a table or a dictionary nothing is visited, and the callers end with what they
    // started from: false, or an unchanged list.
    const TBRNEntity* entity = attribute->GetEntity();
    const TBRNDataDictionary* dictionary = attribute->GetDataDictionary();
    if (!entity || !dictionary)
        return;
    QString parentID;
    QString childID;
    // Lets through relationships that know both ends, have this table at the chosen end and offer
    // key pairs. A relationship of a table with itself passes for either choice of asChild. The
    // visitor is called for each pair and cannot end the walk early.
    auto visitObject = [&](TBRNNamedObject* object) {
        if (object->Kind != okRelationship || !object->GetConnectionEnds(parentID, childID))
            return;
        if ((asChild ? childID : parentID) != entity->ID)
            return;
        const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(object);
        if (!keys)
            return;
        for (int i = 0; i < keys->GetKeyPairCount(); ++i)
            visit(object, keys, i);
    };
    // While the whole dictionary is deleted, its index of connections by end
    // stands in for a look through every object.
    QList<TBRNNamedObject*> connections;
    if (dictionary->ConnectionsOfDuringDeleteAll(entity->ID, connections)) {
        for (TBRNNamedObject* object : std::as_const(connections))
            visitObject(object);
        return;
    }
    for (TBRNNamedObject* object : *dictionary)
        visitObject(object);
}

} // namespace

bool TBRNAttribute::IsForeignKey() const
{
    bool found = false;
    attr_ForEachPair(this, true, [&](TBRNNamedObject*, const IBRNRelationshipKeys* keys, int i) {
        if (keys->GetPairForeignKeyID(i) == ID)
            found = true;
    });
    return found;
}

// Adds to the list without clearing it, one entry per matching pair, so a parent column reached
// through two relationships appears twice.
void TBRNAttribute::GetReferencedAttributes(QList<TBRNNamedObject*>& list) const
{
    attr_ForEachPair(this, true, [&](TBRNNamedObject* relationship, const IBRNRelationshipKeys* keys, int i) {
        if (keys->GetPairForeignKeyID(i) != ID)
            return;
        const auto* dictionaryRelationship = dynamic_cast<const IBRNDictionaryRelationship*>(relationship);
        const auto* parent =
            dictionaryRelationship ? dynamic_cast<TBRNEntity*>(dictionaryRelationship->GetParentEntity()) : nullptr;
        // A pair whose parent column is gone is left out.
        if (TBRNAttribute* attribute = parent ? parent->FindAttributeByID(keys->GetPairKeyID(i)) : nullptr)
            list.append(attribute);
    });
}

// Joins the table-qualified names with a bare comma, as in Customer.Id,Region.Code; a column that
// refers to nothing gives an empty text.
QString TBRNAttribute::GetReferencedAttributesText() const
{
    QList<TBRNNamedObject*> list;
    GetReferencedAttributes(list);
    QStringList names;
    for (const TBRNNamedObject* attribute : list)
        names.append(attribute->GetDisplayName());
    return names.join(QLatin1Char(','));
}

// A column also counts as key when another table's foreign key points at it. That takes a second
// walk, over the relationships with this table as parent, which runs only if the first two tests
// fail.
bool TBRNAttribute::IsKey() const
{
    if (IsPrimaryKey() || IsForeignKey())
        return true;
    bool found = false;
    attr_ForEachPair(this, false, [&](TBRNNamedObject*, const IBRNRelationshipKeys* keys, int i) {
        if (keys->GetPairKeyID(i) == ID)
            found = true;
    });
    return found;
}

// --- Column constraint values ------------------------------------------------------

QString TBRNAttribute::GetDefaultValue() const
{
    // Reads the slot directly, so that asking for the value does not make the constraint.
    return m_defaultCon ? m_defaultCon->Value : QString();
}

// An empty text for an unmade constraint is ignored, because unmade already means no default. For
// a made one it clears the value and keeps the constraint's name and options.
void TBRNAttribute::SetDefaultValue(const QString& text)
{
    if (m_defaultCon || !text.isEmpty())
        DefaultCon()->Value = text;
}

QString TBRNAttribute::GetCheckExpression() const
{
    return m_checkCon ? m_checkCon->Value : QString();
}

// Follows the rule of SetDefaultValue: an empty text clears a made constraint but does not make a
// new one.
void TBRNAttribute::SetCheckExpression(const QString& text)
{
    if (m_checkCon || !text.isEmpty())
        CheckCon()->Value = text;
}

// The domain seen through the interface that gives its data type, check and default. It is null
// without a domain ID, without a dictionary, and when the ID leads to no domain.
const IBRNAttributeDomain* TBRNAttribute::attr_DomainLink() const
{
    return dynamic_cast<const IBRNAttributeDomain*>(GetDomain());
}

// The domain's default goes before the column's own, but only when it is not empty: a domain
// without a default lets the column's one through.
QString TBRNAttribute::GetEffectiveDefaultValue() const
{
    if (const IBRNAttributeDomain* domain = attr_DomainLink(); domain && !domain->GetDomainDefaultValue().isEmpty())
        return domain->GetDomainDefaultValue();
    return GetDefaultValue();
}

QString TBRNAttribute::GetEffectiveCheckExpression() const
{
    if (const IBRNAttributeDomain* domain = attr_DomainLink();
        domain && !domain->GetDomainCheckExpression().isEmpty())
        return domain->GetDomainCheckExpression();
    return GetCheckExpression();
}

// --- Domain -----------------------------------------------------------------------------

void TBRNAttribute::SetDomainID(const QString& id)
{
    // An unchanged ID is not applied again, which is why ReadProperties empties DomainID before it
    // calls this.
    if (id == DomainID)
        return;
    DomainID = id;
    // The ID has to be stored first, as ApplyDomain finds the domain by it. An ID that leads to no
    // domain is cleared there, and DoChange then runs with DomainID empty.
    ApplyDomain();
    DoChange();
}

// Looks the domain up at each call, so no pointer to a deleted domain is kept. A lookup that
// throws counts as not found, and an object of another kind, or one without the domain interface,
// is refused.
TBRNDatabaseObject* TBRNAttribute::GetDomain() const
{
    if (DomainID.isEmpty())
        return nullptr;
    const TBRNDataDictionary* dictionary = GetDataDictionary();
    if (!dictionary)
        return nullptr;
    try {
        TBRNNamedObject* object = dictionary->FindByID(DomainID);
        if (object && object->Kind == okDomain && dynamic_cast<IBRNAttributeDomain*>(object))
            return dynamic_cast<TBRNDatabaseObject*>(object);
    } catch (const std::exception&) {
    }
    return nullptr;
}

QString TBRNAttribute::GetDomainName() const
{
    const TBRNDatabaseObject* domain = GetDomain();
    return domain ? domain->GetName() : QString();
}

QString TBRNAttribute::GetDomainQualifiedName() const
{
    const TBRNDatabaseObject* domain = GetDomain();
    return domain ? domain->GetUnquotedQualifiedName() : QString();
}

// A name that is not found leaves id empty, and SetDomainID then takes the column off its domain.
// The data type it had from that domain stays, because ApplyDomain returns at once for an empty
// ID.
void TBRNAttribute::SetDomainByName(const QString& name)
{
    QString id;
    if (const TBRNDataDictionary* dictionary = GetDataDictionary()) {
        try {
            const TBRNNamedObject* domain = dictionary->FindDomainByName(name);
            // Before a domain class is registered, domains are known by their kind.
            for (int i = 0; !domain && i < dictionary->Count(); ++i) {
                const TBRNNamedObject* object = dictionary->GetObject(i);
                if (object->Kind == okDomain && DbObjSameTextAscii(object->GetName(), name))
                    domain = object;
            }
            if (domain)
                id = domain->ID;
        } catch (const std::exception&) {
        }
    }
    SetDomainID(id);
}

// Gives the column the domain's data type and empties its own check and default where the domain
// supplies them, so that each has a single source. A domain ID that no longer leads to a domain is
// cleared.
void TBRNAttribute::ApplyDomain()
{
    if (DomainID.isEmpty())
        return;
    const IBRNAttributeDomain* domain = attr_DomainLink();
    if (!domain) {
        DomainID.clear();
        return;
    }
    // Numbering belongs to the column, so it is noted before the domain's type is assigned. It is
    // put back when that type does not number itself but leaves the property open (access 0): a
    // column counting from 100 by 10 then keeps both numbers.
    const bool autoNumber = DataType->AutoNumber;
    const int seed = DataType->Seed;
    const int increment = DataType->Increment;
    if (TBRNDataType* domainType = domain->GetDomainDataType()) {
        DataType->Assign(domainType);
        if (autoNumber && !domainType->AutoNumber
            && DataType->GetPropertyAccess(QStringLiteral("AutoNumber")) == 0) {
            DataType->SetAutoNumber(true);
            DataType->SetSeed(seed);
            DataType->SetIncrement(increment);
        }
    }
    DataType->DoChange();
    if (!domain->GetDomainCheckExpression().isEmpty())
        SetCheckExpression(QString());
    if (!domain->GetDomainDefaultValue().isEmpty())
        SetDefaultValue(QString());
}

// Gives the column copies of the domain's check and default. ApplyDomain has to run first: it
// empties both where the domain has them, so texts copied before it would be lost.
void TBRNAttribute::CopyDomainConstraints()
{
    if (DomainID.isEmpty())
        return;
    const IBRNAttributeDomain* domain = attr_DomainLink();
    if (!domain) {
        DomainID.clear();
        return;
    }
    ApplyDomain();
    if (!domain->GetDomainCheckExpression().isEmpty())
        SetCheckExpression(domain->GetDomainCheckExpression());
    if (!domain->GetDomainDefaultValue().isEmpty())
        SetDefaultValue(domain->GetDomainDefaultValue());
}

// --- Sequence and autonumbering ---------------------------------------------------------

int TBRNAttribute::GetAutoNumberMode() const
{
    // By the tests in this class, 1 numbers through a trigger, 2 through a sequence with a
    // trigger, and 3 through a sequence with a default value. Without settings the answer is 0,
    // which uses none of them.
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    return s ? s->simulateautonumber : 0;
}

bool TBRNAttribute::IsAutoNumber() const
{
    return DataType->AutoNumber;
}

int TBRNAttribute::GetTypeGroup() const
{
    return DataType->GetTypeGroup();
}

// Also false when the target's type list is not there. A caller that must tell "not numeric" from
// "not known" has to test GetDataTypes() as well, as GetPropertyAccess does.
bool TBRNAttribute::HasNumericDataType() const
{
    const TSLDatatypes* types = GetDataTypes();
    return types && types->IsNumericType(DataType->ListName);
}

// The sequence as it counts under the current target: empty unless the mode is 2 or 3, the data
// type is numeric and the dictionary still holds the object. The stored SequenceID is not touched,
// so the link counts again once the conditions hold.
QString TBRNAttribute::GetSequenceID() const
{
    const int mode = GetAutoNumberMode();
    if ((mode != 2 && mode != 3) || SequenceID.isEmpty() || !GetDataTypes() || !HasNumericDataType())
        return QString();
    const TBRNDataDictionary* dictionary = GetDataDictionary();
    if (!dictionary)
        return QString();
    try {
        return dictionary->FindByID(SequenceID) ? SequenceID : QString();
    } catch (const std::exception&) {
        return QString();
    }
}

// The ID is stored before the switches, because turning the default on builds a text that asks
// GetSequence for the name. In mode 2 a sequence turns the numbering trigger on and an empty ID
// turns it off; mode 3 does the same with the default value. In the other modes just the ID is
// kept.
void TBRNAttribute::SetSequenceID(const QString& id)
{
    if (id == SequenceID)
        return;
    SequenceID = id;
    const int mode = GetAutoNumberMode();
    if (mode == 2)
        SetAutoNumberTrigger(!id.isEmpty());
    else if (mode == 3)
        SetAutoNumberDefault(!id.isEmpty());
}

// Asks GetSequenceID and not the stored field, so a link that does not count under the current
// target gives null here and empty names in the methods below.
TBRNNamedObject* TBRNAttribute::GetSequence() const
{
    const QString id = GetSequenceID();
    const TBRNDataDictionary* dictionary = GetDataDictionary();
    if (id.isEmpty() || !dictionary)
        return nullptr;
    try {
        return dictionary->FindByID(id);
    } catch (const std::exception&) {
        return nullptr;
    }
}

QString TBRNAttribute::GetSequenceName() const
{
    const TBRNNamedObject* sequence = GetSequence();
    return sequence ? sequence->GetName() : QString();
}

// The cast of a null pointer is null again, so no sequence, and one that is not a database object,
// both end in an empty name.
QString TBRNAttribute::GetSequenceQuotedName() const
{
    const auto* sequence = dynamic_cast<const TBRNDatabaseObject*>(GetSequence());
    return sequence ? sequence->GetQuotedName() : QString();
}

QString TBRNAttribute::GetSequenceUnquotedName() const
{
    const auto* sequence = dynamic_cast<const TBRNDatabaseObject*>(GetSequence());
    return sequence ? sequence->GetUnquotedName() : QString();
}

QString TBRNAttribute::GetSequenceQuotedQualifiedName() const
{
    const auto* sequence = dynamic_cast<const TBRNDatabaseObject*>(GetSequence());
    return sequence ? sequence->GetQuotedQualifiedName() : QString();
}

QString TBRNAttribute::GetSequenceUnquotedQualifiedName() const
{
    const auto* sequence = dynamic_cast<const TBRNDatabaseObject*>(GetSequence());
    return sequence ? sequence->GetUnquotedQualifiedName() : QString();
}

// A name that is not found leaves id empty, so the link is removed; in modes 2 and 3 this switches
// the numbering trigger or default off as well.
void TBRNAttribute::SetSequenceByName(const QString& name)
{
    QString id;
    if (const TBRNDataDictionary* dictionary = GetDataDictionary()) {
        try {
            if (const TBRNNamedObject* object = dictionary->FindByName(name))
                id = object->ID;
        } catch (const std::exception&) {
        }
    }
    SetSequenceID(id);
}

// Answers only for a trigger that is switched on, fits the target's mode (1 or 2) and still stands
// in the table. Under mode 3 a stored trigger ID therefore reads as empty.
QString TBRNAttribute::GetAutoNumberTriggerID() const
{
    const int mode = GetAutoNumberMode();
    if (!AutoNumberTriggerOn || (mode != 1 && mode != 2) || AutoNumberTriggerID.isEmpty())
        return QString();
    const TBRNEntity* entity = GetEntity();
    const TBRNNamedObject* trigger = entity ? entity->Triggers.FindByID(AutoNumberTriggerID) : nullptr;
    return trigger ? trigger->ID : QString();
}

bool TBRNAttribute::HasAutoNumberTrigger() const
{
    return AutoNumberTriggerOn && !GetAutoNumberTriggerID().isEmpty();
}

// Compares with the stored flag, so a repeated "on" adds no second trigger. Turning on adds a
// trigger to the table, gives it the code template of the settings and notes its ID; turning off
// deletes the noted trigger. Without a table just the flag changes.
void TBRNAttribute::SetAutoNumberTrigger(bool on)
{
    if (on == AutoNumberTriggerOn)
        return;
    AutoNumberTriggerOn = on;
    TBRNEntity* entity = GetEntity();
    if (!entity)
        return;
    if (on) {
        if (TBRNTrigger* trigger = entity->AddTrigger(true)) {
            const TBRNDatabaseSettings* s = GetDatabaseSettings();
            trigger->Code = s ? s->autonumbertriggertemplate : QString();
            AutoNumberTriggerID = trigger->ID;
        }
    } else if (!AutoNumberTriggerID.isEmpty()) {
        if (TBRNNamedObject* trigger = entity->Triggers.FindByID(AutoNumberTriggerID))
            entity->Triggers.Delete(trigger);
    }
}

// Both directions replace the default value: off empties it, on writes the filled template, so a
// default entered by hand is lost. The text is built at the moment of switching, from the sequence
// that counts then.
void TBRNAttribute::SetAutoNumberDefault(bool on)
{
    if (on == AutoNumberDefaultOn)
        return;
    AutoNumberDefaultOn = on;
    if (!on) {
        SetDefaultValue(QString());
        return;
    }
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    SetDefaultValue(AutoNumberDefaultText(s ? s->autonumberdefaulttemplate : QString(),
                                          dynamic_cast<const TBRNDatabaseObject*>(GetSequence()), s));
}

// Puts the sequence's name into the template of the default value. Without a sequence the
// placeholder is replaced by nothing; without settings each form gives the name it asks for. For
// the template nextval('%seqname%') and a quoted qualified name "s"."it's" the result is
// nextval('"s"."it''s"').
QString TBRNAttribute::AutoNumberDefaultText(const QString& templ, const TBRNDatabaseObject* sequence,
                                             const TBRNDatabaseSettings* s)
{
    // One pass over the template: a name is never read again for placeholders.
    // Inside a '...' literal the name goes in delimited (the database parses
    // the literal as a name again) and the literal's quote is doubled, so that
    // no character of the name can end the literal or change the name.
    QString result;
    result.reserve(templ.size() + 16);
    bool inLiteral = false;
    qsizetype i = 0;
    while (i < templ.size()) {
        const QChar ch = templ.at(i);
        // A doubled quote within a literal closes and reopens it at once, so the toggle stays
        // right. Just the template's own quotes are counted; an inserted name does not pass
        // through this test.
        if (ch == u'\'') {
            inLiteral = !inLiteral;
            result += ch;
            ++i;
            continue;
        }
        if (ch == u'%') {
            // Without a closing % the placeholder is empty and matches no form, so a lone % is
            // copied as text.
            const qsizetype end = templ.indexOf(u'%', i + 1);
            const QString placeholder = end > i ? templ.mid(i, end - i + 1) : QString();
            // The form is the index in the table below: 0 and 1 are qualified names, 2 and 3
            // simple ones. The last, 4, is treated as qualified when settings are given. The
            // comparison regards case, so %SeqName% is not a placeholder.
            int form = -1;
            static const char* const forms[] = {"%quotedqualifiedseqname%", "%nonquotedqualifiedseqname%",
                                                "%quotedsimpleseqname%", "%nonquotedsimpleseqname%", "%seqname%"};
            for (int f = 0; f < 5 && form < 0; ++f)
                if (placeholder == QLatin1String(forms[f]))
                    form = f;
            if (form >= 0) {
                QString value;
                if (sequence && inLiteral && s) {
                    const bool qualified = form <= 1 || form == 4;
                    value = qualified ? sequence->GetQuotedQualifiedName() : sequence->GetQuotedName();
                    // Where the target reads a backslash in a literal as an escape, a single one
                    // would swallow the character of the name that follows it.
                    if (s->BACKSLASHESCAPES)
                        value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
                    value.replace(QLatin1String("'"), QLatin1String("''"));
                } else if (sequence && s) {
                    // Outside a literal the name is code of the script: every
                    // form goes in delimited.
                    const bool qualified = form <= 1 || form == 4;
                    value = qualified ? sequence->GetQuotedQualifiedName() : sequence->GetQuotedName();
                } else if (sequence) {
                    switch (form) {
                    case 0: value = sequence->GetQuotedQualifiedName(); break;
                    case 1: value = sequence->GetUnquotedQualifiedName(); break;
                    case 2: value = sequence->GetQuotedName(); break;
                    case 3: value = sequence->GetUnquotedName(); break;
                    default: value = sequence->GetName(); break;
                    }
                }
                result += value;
                i = end + 1;
                continue;
            }
        }
        // Also reached for a % that opens no known placeholder. Just this one character is copied,
        // so in %x%seqname% the second % can still open %seqname%.
        result += ch;
        ++i;
    }
    return result;
}

// --- Package ---------------------------------------------------------------------------------

QString TBRNAttribute::GetPackageItemName() const
{
    // An item of -1 means that none is chosen. The lookup is a replaceable routine and may be
    // unset; then, as when it finds nothing, the name is empty.
    if (PackageName.isEmpty() || PackageItem == -1)
        return QString();
    QString itemName;
    const TBRNPackageItemLookup& lookup = GetPackageItemLookup();
    if (lookup && lookup(this, PackageName, PackageItem, itemName))
        return itemName;
    return QString();
}

// --- Record columns ------------------------------------------------------------------------

QString TBRNAttribute::GetRecordParentName() const
{
    // The part before the first dot counts as parent only if the table has a column of that name:
    // addr.street gives addr when addr exists, and otherwise is an ordinary column with a dot in
    // its name. For a.b.c the candidate is a.
    const QString name = GetName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString parent = name.left(dot);
    const TBRNEntity* entity = GetEntity();
    return entity && entity->FindAttributeByName(parent) ? parent : QString();
}

bool TBRNAttribute::IsRecordMember() const
{
    return !GetRecordParentName().isEmpty();
}

// Collects the definitions of the columns whose record parent is this column, in the table's
// column order and joined by commas. GetDataTypeText hands the text to the data type as the
// record's elements.
QString TBRNAttribute::GetRecordMemberList()
{
    TBRNEntity* entity = GetEntity();
    if (!entity)
        return QString();
    QStringList definitions;
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
        auto* member = entity->GetAttribute(i);
        if (member == this || !DbObjSameTextAscii(member->GetRecordParentName(), GetName()))
            continue;
        // The definition is to show street and not addr.street, and the builder takes the name
        // from the column itself. So the name is changed in place and put back at once; the catch
        // block does the same before it passes the exception on, or the member would stay renamed.
        const QString fullName = member->Name;
        member->Name = attr_LastNamePart(fullName);
        QString definition;
        try {
            definition = member->GetColumnDefinitionSQL().trimmed();
        } catch (...) {
            member->Name = fullName;
            throw;
        }
        member->Name = fullName;
        definitions.append(definition);
    }
    return definitions.join(QLatin1Char(','));
}

// --- Texts ---------------------------------------------------------------------------------------

QString TBRNAttribute::GetDisplayName() const
{
    const TBRNEntity* entity = GetEntity();
    // Without a table the dot still stands in front, as in .Id.
    return (entity ? entity->GetName() : QString()) + QLatin1Char('.') + GetName();
}

// With a domain its unquoted qualified name stands in place of the type, followed by the numbering
// text if the column numbers itself. A record type needs its members first, so their definitions
// are collected and handed over right before the physical text is made.
QString TBRNAttribute::GetDataTypeText()
{
    if (!DomainID.isEmpty()) {
        QString text = GetDomainQualifiedName();
        if (IsAutoNumber())
            text += DataType->GetAutoNumberText();
        return text;
    }
    if (GetTypeGroup() == tgRecord)
        DataType->SetRecordElements(GetRecordMemberList());
    return DataType->GetPhysicalText();
}

// Differs from GetDataTypeText in giving the domain's name quoted. Without a domain the two texts
// are the same.
QString TBRNAttribute::GetScriptDataTypeText()
{
    if (DomainID.isEmpty())
        return GetDataTypeText();
    const TBRNDatabaseObject* domain = GetDomain();
    if (!domain)
        return GetDataTypeText();
    QString text = domain->GetQuotedQualifiedName();
    if (IsAutoNumber())
        text += DataType->GetAutoNumberText();
    return text;
}

QString TBRNAttribute::GetTypeText() const
{
    return DataType->GetPhysicalName();
}

// Without a registered builder the definition is empty, and GetRecordMemberList then collects
// empty entries.
QString TBRNAttribute::GetColumnDefinitionSQL()
{
    IBRNModelSQLText* builder = GetModelSQLText();
    return builder ? builder->ColumnDefinitionSQL(this) : QString();
}

// --- Properties ---------------------------------------------------------------------------------

QString TBRNAttribute::GetPropertyValue(const QString& propertyName) const
{
    // The inherited value is fetched first and serves as the answer when no row below replaces it.
    // The rows come in three layers: those that return at once, then the data type if the value is
    // still empty, then the chain that overwrites result.
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    // Rows down to "GetDisplayDataType".
    if (name == QLatin1String("PRIMARYKEY") || name == QLatin1String("PK"))
        return attr_YesNo(IsPrimaryKey());
    if (name == QLatin1String("ATTRIBUTEOPTIONS"))
        return Options;
    if (name == QLatin1String("DOMAINNAME"))
        return GetDomainName();
    if (name == QLatin1String("LENGTH"))
        return DataType->GetPropertyValue(QStringLiteral("Length"));
    if (name == QLatin1String("PRECISION"))
        return DataType->GetPropertyValue(QStringLiteral("Precision"));
    if (name == QLatin1String("PHYSNAME"))
        return DataType->GetPropertyValue(QStringLiteral("PhysName"));
    if (name == QLatin1String("GETSCRIPTDATATYPE"))
        return const_cast<TBRNAttribute*>(this)->GetDataTypeText();
    if (name == QLatin1String("GETDISPLAYDATATYPE"))
        return GetTypeText();
    // The @ tells a domain from a type and is read back by SetPropertyValue: @Money stands for the
    // domain Money.
    if (name == QLatin1String("DATATYPE")) {
        if (!DomainID.isEmpty())
            return QStringLiteral("@") + GetDomainName();
        return DataType->GetPropertyValue(QStringLiteral("DataType"));
    }
    // Every data type property reads through the column.
    if (result.isEmpty())
        result = DataType->GetPropertyValue(propertyName);

    // Answers name, name template and options of one constraint: the prefix NOTNULL covers
    // NOTNULLCONSTRAINTNAME, for example. For other names it returns false, so that the chain
    // below goes on to its next row.
    auto constraintRow = [&](int type, const QString& prefix) -> bool {
        if (!name.startsWith(prefix + QStringLiteral("CONSTRAINT")))
            return false;
        // One not made answers as it would be made.
        std::unique_ptr<TBRNConstraint> unmade;
        const TBRNConstraint* constraint = attr_ConstraintSlot(type).get();
        if (!constraint) {
            unmade = MakeColumnConstraint(type);
            constraint = unmade.get();
        }
        if (name == prefix + QStringLiteral("CONSTRAINTNAME")) {
            result = constraint->GetName();
            return true;
        }
        if (name == prefix + QStringLiteral("CONSTRAINTNAMETEMPLATE")) {
            result = constraint->NameTemplate;
            return true;
        }
        if (name == prefix + QStringLiteral("CONSTRAINTOPTIONS")) {
            result = constraint->ConstraintOptions;
            return true;
        }
        return false;
    };
    // A constraintRow that matches has already filled result within the condition, hence the empty
    // statements in this chain.
    if (name == QLatin1String("NOTNULL"))
        result = attr_YesNo(IsNotNull());
    else if (constraintRow(ctNotNull, QStringLiteral("NOTNULL")))
        ;
    else if (name == QLatin1String("COLLATE"))
        result = Collation;
    else if (name == QLatin1String("CHECKCONSTRAINT"))
        result = GetCheckExpression();
    else if (name == QLatin1String("CHECKORDOMAINCHECK"))
        result = GetEffectiveCheckExpression();
    else if (constraintRow(ctCheck, QStringLiteral("CHECK")))
        ;
    else if (name == QLatin1String("DEFAULTVALUE"))
        result = GetDefaultValue();
    else if (name == QLatin1String("DEFAULTVALUEORDOMAINDEFAULT"))
        result = GetEffectiveDefaultValue();
    else if (constraintRow(ctDefault, QStringLiteral("DEFAULT")))
        ;
    else if (name == QLatin1String("REFERSTO"))
        result = GetReferencedAttributesText();
    else if (name == QLatin1String("KEY")) {
        const bool pk = IsPrimaryKey();
        const bool fk = IsForeignKey();
        result = pk && fk ? QStringLiteral("(PK,FK)")
                 : pk     ? QStringLiteral("(PK)")
                 : fk     ? QStringLiteral("(FK)")
                          : QString();
    } else if (name == QLatin1String("ATTRIBUTESEQUENCE"))
        result = GetSequenceName();
    else if (name == QLatin1String("AUTONUMBERTRIGGER"))
        result = attr_YesNo(HasAutoNumberTrigger());
    else if (name == QLatin1String("AUTONUMBERDEFAULT"))
        result = attr_YesNo(AutoNumberDefaultOn);
    else if (name == QLatin1String("POSITION")) {
        // The position is the index in the table's column list; a column without a table gives
        // "-1".
        const TBRNEntity* entity = GetEntity();
        result = QString::number(entity ? entity->Attributes.IndexOf(this) : -1);
    }
    return result;
}

// Writes a property by its name. Values whose change has consequences go through the setters, the
// others straight into their fields. Of the rows here, just the two that may stand for a domain's
// value test the access, so a caller that must respect read-only properties asks GetPropertyAccess
// first.
void TBRNAttribute::SetPropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = DbObjUpperAscii(propertyName);
    // Takes the accessor and not the constraint, so that no constraint is made unless the name has
    // its prefix. The branches with an empty body below rely on the condition having stored the
    // value.
    auto constraintRow = [&](TBRNConstraint* (TBRNAttribute::*constraintOf)() const, const QString& prefix) -> bool {
        if (!name.startsWith(prefix + QStringLiteral("CONSTRAINT")))
            return false;
        TBRNConstraint* constraint = (this->*constraintOf)();
        if (name == prefix + QStringLiteral("CONSTRAINTNAME")) {
            constraint->SetName(value);
            return true;
        }
        if (name == prefix + QStringLiteral("CONSTRAINTNAMETEMPLATE")) {
            constraint->SetNameTemplate(value);
            return true;
        }
        if (name == prefix + QStringLiteral("CONSTRAINTOPTIONS")) {
            constraint->ConstraintOptions = value;
            return true;
        }
        return false;
    };
    if (name == QLatin1String("PRIMARYKEY") || name == QLatin1String("PK")) {
        SetPrimaryKey(attr_IsYes(value));
    } else if (name == QLatin1String("ATTRIBUTEOPTIONS")) {
        Options = value;
    } else if (name == QLatin1String("DATATYPE")) {
        // With @ the rest is a domain's name, and an unknown one leaves the column without a
        // domain. A plain type takes the column off its domain first, since the domain would
        // otherwise still determine the type.
        if (value.startsWith(QLatin1Char('@'))) {
            SetDomainByName(value.mid(1));
        } else {
            SetDomainID(QString());
            DataType->SetPropertyValue(QStringLiteral("DataType"), value);
        }
    } else if (name == QLatin1String("NOTNULL")) {
        SetNotNull(attr_IsYes(value));
    } else if (constraintRow(&TBRNAttribute::NotNullCon, QStringLiteral("NOTNULL"))) {
    } else if (name == QLatin1String("COLLATE")) {
        Collation = value;
    } else if (name == QLatin1String("CHECKCONSTRAINT")) {
        SetCheckExpression(value);
    } else if (name == QLatin1String("CHECKORDOMAINCHECK")) {
        // With any other access the value is ignored: when a domain supplies the check, a text
        // stored on the column would be hidden behind it.
        if (GetPropertyAccess(propertyName) == 0)
            SetCheckExpression(value);
    } else if (constraintRow(&TBRNAttribute::CheckCon, QStringLiteral("CHECK"))) {
    } else if (name == QLatin1String("DEFAULTVALUE")) {
        SetDefaultValue(value);
    } else if (name == QLatin1String("DEFAULTVALUEORDOMAINDEFAULT")) {
        if (GetPropertyAccess(propertyName) == 0)
            SetDefaultValue(value);
    } else if (constraintRow(&TBRNAttribute::DefaultCon, QStringLiteral("DEFAULT"))) {
    } else if (name == QLatin1String("ATTRIBUTESEQUENCE")) {
        SetSequenceByName(value);
    } else if (name == QLatin1String("AUTONUMBERTRIGGER")) {
        SetAutoNumberTrigger(attr_IsYes(value));
    } else if (name == QLatin1String("AUTONUMBERDEFAULT")) {
        SetAutoNumberDefault(attr_IsYes(value));
    } else {
        TBRNDatabaseObject::SetPropertyValue(propertyName, value);
        // While a domain is set, the details of the type come from it, so the data type receives
        // just the three numbering properties, the same ones ApplyDomain keeps for the column.
        if (DomainID.isEmpty() || name == QLatin1String("AUTONUMBER") || name == QLatin1String("SEED")
            || name == QLatin1String("INCREMENT"))
            DataType->SetPropertyValue(propertyName, value);
    }
}

// Tells how far a property is open. As answered here, 0 lets it be set, 1 is for a value that is
// computed or decided elsewhere, such as by a package or a domain, and 2 for one that the target's
// settings do not use. The numbered rules are tried in order, and most of them return at once, so
// moving one changes which rule wins.
int TBRNAttribute::GetPropertyAccess(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    // 1. Package link.
    if (!PackageName.isEmpty()) {
        // A package without a chosen item leaves the properties open, and the rules below are not
        // asked.
        if (PackageItem == -1)
            return 0;
        if (!GetPackageItemName().isEmpty()) {
            // Once the item is found, the package defines the column: just the description and the
            // three name templates go on to the ordinary rules. The others become read-only,
            // except that an answer of 2 from the data type is kept.
            const bool passes = name == QLatin1String("DESCRIPTION")
                                || name == QLatin1String("CHECKCONSTRAINTNAMETEMPLATE")
                                || name == QLatin1String("NOTNULLCONSTRAINTNAMETEMPLATE")
                                || name == QLatin1String("DEFAULTCONSTRAINTNAMETEMPLATE");
            if (!passes)
                return DataType->GetPropertyAccess(propertyName) == 2 ? 2 : 1;
        }
    }
    // 2.
    if (name == QLatin1String("POSITION") || name == QLatin1String("REFERSTO") || name == QLatin1String("KEY"))
        return 1;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // 3.
    if (name == QLatin1String("NOTNULL")) {
        if (s && s->pkalwaysnotnull && IsPrimaryKey()) {
            // Asking makes the key column required.
            const_cast<TBRNAttribute*>(this)->SetNotNull(true);
            return 1;
        }
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    // 4.
    if (name == QLatin1String("COLLATE") || name == QLatin1String("COMMENT")) {
        // Without settings enabled is false as well, but the test below asks for s too, so the
        // inherited answer is then used and not 2.
        const bool enabled = name == QLatin1String("COLLATE") ? s && s->enablecolumncollate
                                                                : s && s->enablecolumncomments;
        if (s && !enabled)
            return 2;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    // 5.
    const IBRNAttributeDomain* domain = attr_DomainLink();
    if (name == QLatin1String("CHECKCONSTRAINT") || name == QLatin1String("CHECKORDOMAINCHECK")) {
        if (domain && !domain->GetDomainCheckExpression().trimmed().isEmpty())
            return 1;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    if (name == QLatin1String("DEFAULTVALUE") || name == QLatin1String("DEFAULTVALUEORDOMAINDEFAULT")) {
        if (domain && !domain->GetDomainDefaultValue().trimmed().isEmpty())
            return 1;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    // 6.
    if (name == QLatin1String("CHECKCONSTRAINTNAME") || name == QLatin1String("CHECKCONSTRAINTNAMETEMPLATE")) {
        if (s && !s->enablecheckcolumnconstraintnames)
            return 2;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    if (name == QLatin1String("NOTNULLCONSTRAINTNAME") || name == QLatin1String("NOTNULLCONSTRAINTNAMETEMPLATE")) {
        if (s && !s->enablenotnullconstraintnames)
            return 2;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    if (name == QLatin1String("DEFAULTCONSTRAINTNAME") || name == QLatin1String("DEFAULTCONSTRAINTNAMETEMPLATE")) {
        if (s && !s->enabledefaultconstraintnames)
            return 2;
        return TBRNDatabaseObject::GetPropertyAccess(propertyName);
    }
    // 7.
    int access = TBRNDatabaseObject::GetPropertyAccess(propertyName);
    const int mode = GetAutoNumberMode();
    // The numbering mode decides these rows. The trigger can be switched by hand only in mode 1,
    // since in mode 2 it follows the sequence, and the default only in mode 3. A sequence needs
    // mode 2 or 3 and becomes read-only when the type list is known and the type is not numeric.
    if (name == QLatin1String("AUTONUMBERTRIGGER")) {
        if (mode != 1)
            access = 2;
    } else if (name == QLatin1String("AUTONUMBERDEFAULT")) {
        if (mode != 3)
            access = 2;
    } else if (name == QLatin1String("ATTRIBUTESEQUENCE")) {
        if (mode == 2 || mode == 3)
            access = GetDataTypes() && !HasNumericDataType() ? 1 : 0;
        else
            access = 2;
    } else if (name == QLatin1String("PHYSNAME")) {
        access = 1;
    }
    // Just a property that is still open is put to the data type, which can restrict it further.
    // If it stays open there too, a domain closes the details it determines.
    if (access == 0) {
        access = DataType->GetPropertyAccess(propertyName);
        if (access == 0 && !DomainID.isEmpty()
            && (name == QLatin1String("LENGTH") || name == QLatin1String("PRECISION")
                || name == QLatin1String("EXPRESSION") || name == QLatin1String("ITEMS")
                || name == QLatin1String("ZEROFILL") || name == QLatin1String("UNSIGNED")))
            access = 1;
    }
    return access;
}

// A name is tested against the table's other columns and the target's length limit, with -1 passed
// when there are no settings. Type properties are not tested while a domain supplies them, nor is
// a value such as @Money, which names a domain and not a type.
void TBRNAttribute::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("OBJECTNAME")) {
        const TBRNEntity* entity = GetEntity();
        const TBRNDatabaseSettings* s = GetDatabaseSettings();
        ValidateName(value, QStringLiteral("Attribute name"), false, false, {}, s ? s->maxcolumnnamelength : -1,
                     entity ? &entity->Attributes : nullptr);
        return;
    }
    if (!DomainID.isEmpty())
        return;
    if (name == QLatin1String("DATATYPE") && value.startsWith(QLatin1Char('@')))
        return;
    DataType->ValidatePropertyValue(propertyName, value);
}

// --- Check ----------------------------------------------------------------------------------------

bool TBRNAttribute::Check(int option, const TBRNModelMessageEvent& callback)
{
    // Besides reporting, the check changes the column: a domain that can no longer be found is
    // dropped in step 7, and own texts that the domain supplies are emptied in step 10. Findings
    // go out through the callback; the return value is true regardless of them.
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    TBRNEntity* entity = GetEntity();
    // 1.
    ValidateName(GetName(), QStringLiteral("Attribute name"), true, false, callback,
                 s ? s->maxcolumnnamelength : -1, nullptr);
    CheckCommentCharacters(this, callback);
    CheckTextCharacters(this, GetDefaultValue(), QStringLiteral("default value"), callback);
    // 2.
    if (s && s->pkalwaysnotnull && IsPrimaryKey() && !IsNotNull())
        ReportMessage(mlError, QStringLiteral("Primary key attribute must be not null (required)."), callback);
    // 3.
    if (!GetDefaultValue().isEmpty() && GetTypeGroup() == tgBinary)
        ReportMessage(mlError,
                      QStringLiteral("Binary data type \"%1\" does not allow a default value.")
                          .arg(DataType->GetPropertyValue(QStringLiteral("DataType"))),
                      callback);
    // 4.
    if (s && s->uniquealwaysnotnull && !IsNotNull() && entity) {
        // The break keeps it to one message, however many unique constraints contain the column.
        for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
            const TBRNConstraint* constraint = entity->GetTableConstraint(i);
            if (constraint->ConstraintType == ctUnique
                && constraint->AttributeIDs.contains(ID, Qt::CaseInsensitive)) {
                ReportMessage(
                    mlError,
                    QStringLiteral("Attribute is part of one or more unique constraint(s) but is not defined as not null."),
                    callback);
                break;
            }
        }
    }
    // 5.
    const bool autoNumber = IsAutoNumber();
    if (s && s->autonumberalwaysnotnull && autoNumber && !IsNotNull())
        ReportMessage(mlError, QStringLiteral("Autonumber/AUTO_INCREMENT attribute must be required."), callback);
    // 6.
    if (s && s->autonumberalwaysindexed && autoNumber && !IsPrimaryKey() && entity
        && !entity->HasIndexOnAttributes({this}))
        ReportMessage(mlError,
                      QStringLiteral("Autonumber/AUTO_INCREMENT attribute must be indexed (Primary key or user defined "
                                     "index)."),
                      callback);
    // 7.
    if (!DomainID.isEmpty() && !GetDomain())
        SetDomainID(QString());
    // 8.
    if (DomainID.isEmpty())
        DataType->Check(option, callback);
    // 9.
    if (IsNotNull())
        NotNullCon()->Check(option, callback);
    // The text is tested before the constraint is asked for, so a column without a default or
    // check makes no constraint just to have it checked.
    if (!GetDefaultValue().trimmed().isEmpty())
        DefaultCon()->Check(option, callback);
    if (!GetCheckExpression().trimmed().isEmpty())
        CheckCon()->Check(option, callback);
    // 10.
    if (const IBRNAttributeDomain* domain = attr_DomainLink()) {
        // Placed after step 9, so that the column's own texts are still checked before they are
        // emptied.
        if (!domain->GetDomainCheckExpression().isEmpty())
            SetCheckExpression(QString());
        if (!domain->GetDomainDefaultValue().isEmpty())
            SetDefaultValue(QString());
    }
    return true;
}

// --- Element ------------------------------------------------------------------------------------------

QString TBRNAttribute::WriteProperties() const
{
    QString result;
    attr_AppendProperties(result);
    return result;
}

void TBRNAttribute::AppendElement(QString& out) const
{
    // A class derived from the column may write its element its own way.
    if (typeid(*this) != typeid(TBRNAttribute)) {
        TBRNDatabaseObject::AppendElement(out);
        return;
    }
    // The content goes straight into out, without the separate string that WriteProperties builds.
    // The type test above is exact, where a dynamic_cast would also accept derived classes.
    const QString tag = ObjectKindTag(Kind);
    AppendOpeningTag(out, tag);
    attr_AppendProperties(out);
    AppendClosingTag(out, tag);
}

// The constraints are written last, which lets ReadProperties take the other fields from the text
// in front of them without a copy. Optional fields are left out when empty or off, and a field
// left out reads back as empty, off, or -1 for the package item.
void TBRNAttribute::attr_AppendProperties(QString& result) const
{
    AppendDatabaseProperties(result);
    AppendFieldValue(result, QLatin1String("DOMAINID"), DomainID);
    DataType->AppendElementTo(result);
    if (SimulateAutoNumber)
        result += WriteFieldValue(QStringLiteral("AUTONUM"), QStringLiteral("1"));
    // The numbering links are written as stored, whatever the current target
    // makes of them: a model saved under a target that does not number through
    // sequences or triggers keeps them for the target it goes back to. The
    // readers take them as they are, and every use goes through the getters,
    // which ask the target.
    if (AutoNumberTriggerOn)
        result += WriteFieldValue(QStringLiteral("AUTONUMBERTRIGGER"), QStringLiteral("1"));
    if (AutoNumberDefaultOn)
        result += WriteFieldValue(QStringLiteral("AUTONUMBERDEFAULT"), QStringLiteral("1"));
    if (!SequenceID.isEmpty())
        result += WriteFieldValue(QStringLiteral("SEQID"), SequenceID);
    if (!AutoNumberTriggerID.isEmpty())
        result += WriteFieldValue(QStringLiteral("TRIGID"), AutoNumberTriggerID);
    // The item number has a meaning only beside a package name, so both are written or neither.
    if (!PackageName.isEmpty()) {
        result += WriteFieldValue(QStringLiteral("PKGNAME"), PackageName);
        result += WriteFieldValue(QStringLiteral("PKGITEM"), QString::number(PackageItem));
    }
    if (!Collation.isEmpty())
        result += WriteFieldValue(QStringLiteral("COLLATE"), Collation);
    if (!Options.isEmpty())
        result += WriteFieldValue(QStringLiteral("ATTROPT"), Options);
    const std::pair<int, QLatin1String> constraints[] = {{ctNotNull, QLatin1String("NNCON")},
                                                         {ctCheck, QLatin1String("CCON")},
                                                         {ctDefault, QLatin1String("DEFCON")}};
    for (const auto& [type, tag] : constraints) {
        // Each column stores three constraint elements, whether made or not; an unmade constraint
        // is written from fixed text and stays unmade.
        if (const TBRNConstraint* constraint = attr_ConstraintSlot(type).get())
            constraint->AppendElementAs(result, QString(tag));
        else
            attr_AppendUnmadeConstraint(result, type, tag);
    }
}

// Must stay in step with what TBRNConstraint writes for a fresh constraint, since ReadProperties
// recognises an unmade one by that text. For not-null on column ATTR5 the ID field gets ATTR5-NN
// and the attribute ID field ATTR5; before an ID was set they get 1 and nothing.
void TBRNAttribute::attr_AppendUnmadeConstraint(QString& out, int type, QLatin1String tag) const
{
    // Most columns never make their constraints: such a constraint holds its
    // ID, level, type and the column's ID, and nothing else. Its name is
    // empty, as an empty name template gives it, whether or not the target
    // names constraints of its type.
    const attr_ConstraintIDs ids = attr_IDsOf(type);
    out += QLatin1String("\r\n<");
    out += tag;
    out += QLatin1String(">\r\n<NAME></NAME>\r\n<NAMETEMPLATE></NAMETEMPLATE>\r\n<ID>");
    if (m_constraintIDsSet) {
        AppendEscapedValue(out, ID);
        out += ids.Suffix;
    } else {
        out += ids.FirstID;
    }
    out += QLatin1String("</ID>\r\n<SCHEMA></SCHEMA>\r\n<DESC></DESC>\r\n<NOTE></NOTE>\r\n<CONLEVEL>");
    // Works as long as clColumn is a single digit.
    out += QLatin1Char(char('0' + clColumn));
    out += QLatin1String("</CONLEVEL>\r\n<CONTYPE>");
    // Constraint types are single digits.
    if (type >= 0 && type < 10)
        out += QLatin1Char(char('0' + type));
    else
        out += QString::number(type);
    out += QLatin1String("</CONTYPE>\r\n<ATTRIBUTEIDS>\r\n<ATTRIBUTEID>");
    if (m_constraintIDsSet)
        AppendEscapedValue(out, ID);
    out += QLatin1String("</ATTRIBUTEID>\r\n</ATTRIBUTEIDS>\r\n</");
    out += tag;
    out += QLatin1Char('>');
}

// Restores the column from the content of its element, also over a column already in use. The
// order matters: the ID comes before the constraints, because an unmade one is recognised by it;
// the domain comes before the data type and the constraints, because applying it changes the type,
// check and default; constraints with nothing of their own are dropped last, when their IDs are
// settled.
bool TBRNAttribute::ReadProperties(const QString& text)
{
    // The tags of the column's text are noted once; its own fields, its data
    // type's and its constraints' are looked up there.
    static const QStringList tags = {QStringLiteral("NNCON"), QStringLiteral("CCON"), QStringLiteral("DEFCON")};
    static const XMLTagNames constraintTags(tags);
    const XMLTagList list(text);
    // The column's own fields are read from its text without its constraint
    // elements; mostly that is the text in front of them, read in place.
    const qsizetype ownEnd = list.EndBeforeElements(constraintTags);
    QString removed;
    std::optional<XMLTagList> removedList;
    const XMLTagList* own = &list;
    qsizetype ownLimit = ownEnd;
    // A negative end means that the own fields cannot be taken from the front of the text. The
    // constraint elements are then cut out of a copy, so that a name or ID inside them is not
    // taken for the column's.
    if (ownEnd < 0) {
        removed = text;
        RemoveXMLTagFrom(QStringLiteral("NNCON"), removed);
        RemoveXMLTagFrom(QStringLiteral("CCON"), removed);
        RemoveXMLTagFrom(QStringLiteral("DEFCON"), removed);
        // Kept in removedList and not in a local of this block, because own points to it until the
        // fields have been read.
        own = &removedList.emplace(removed);
        ownLimit = removed.size();
    }
    // The data type element holds no tag of the inherited reader.
    ReadDatabaseFields(*own, 0, ownLimit);

    const TBRNEntity* entity = GetEntity();
    const QString entityID = entity ? entity->ID : QString();
    // The inherited reader has just filled ID. SetID gives the converted ID to constraints made
    // earlier and marks the IDs as set, which the comparison with unmade constraints below depends
    // on.
    SetID(ConvertNumericID(ID, QStringLiteral("ATTR"), entityID));

    // The column's own fields are found in one look-up, each as a read from
    // the start of the text finds it.
    static const XMLTagNames names({QStringLiteral("DOMAINID"), QStringLiteral("DT"), QStringLiteral("AUTONUM"),
                                    QStringLiteral("AUTONUMBERTRIGGER"), QStringLiteral("AUTONUMBERDEFAULT"),
                                    QStringLiteral("SEQID"), QStringLiteral("TRIGID"), QStringLiteral("PKGNAME"),
                                    QStringLiteral("PKGITEM"), QStringLiteral("COLLATE"), QStringLiteral("ATTROPT")},
                                   {QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                                    QString(), QStringLiteral("-1")},
                                   // The data type's element, the flags and the number are read where
                                   // they stand.
                                   0b100011110);
    // Both arrays follow the order of the names above: 0 domain, 1 data type, 2 to 4 flags, 5
    // sequence, 6 trigger, 7 and 8 package, 9 collation, 10 options. The mask has bits 1, 2, 3, 4
    // and 8 set: the data type, the flags and the package item. A new name in between shifts the
    // indexes and the mask.
    QString values[11];
    XMLFirstElement fields[11];
    own->FirstValues(names, 0, ownLimit, values, fields);
    // Emptied so that SetDomainID applies the domain even when the column held the same ID before.
    // An ID whose domain the dictionary does not hold yet is cleared, so domains have to be read
    // before the columns that use them.
    DomainID.clear();
    SetDomainID(attr_RawOrEmpty(values[0]));
    if (!DomainID.isEmpty() && !GetDomain())
        DomainID.clear();

    // The data type reads its element where it stands (an element missing
    // or without its closing tag reads as an empty one).
    const XMLFirstElement& dataType = fields[1];
    // Stays true for a plain TBRNDataType, read field by field; a derived data type reads through
    // its own ReadProperties, whose answer becomes the result.
    bool result = true;
    if (typeid(*DataType) == typeid(TBRNDataType))
        DataType->ReadDataTypeFields(*own, dataType.Found ? dataType.Begin : 0, dataType.Found ? dataType.End : 0);
    else
        result = DataType->ReadProperties(values[1]);

    // Stored directly and not through the setters: SetAutoNumberTrigger would add a trigger to the
    // table or delete one, and SetAutoNumberDefault would rewrite the default value.
    SimulateAutoNumber = attr_IsOneOrYes(values[2]);
    AutoNumberTriggerOn = attr_IsOneOrYes(values[3]);
    AutoNumberDefaultOn = attr_IsOneOrYes(values[4]);

    SequenceID = attr_RawOrEmpty(values[5]);
    AutoNumberTriggerID = ConvertNumericID(attr_RawOrEmpty(values[6]), QStringLiteral("TRG"), entityID);

    PackageName = XMLUnescape(values[7]);
    PackageItem = ModelStrToInt(values[8]);
    Collation = XMLUnescape(values[9]);
    Options = XMLUnescape(values[10]);

    // The three constraint elements are found in one look-up; each is the
    // first element of its tag, as a read from the start finds it. In front
    // of the own fields' end stands no constraint element: only the rest of
    // the text is searched.
    XMLFirstElement constraints[3];
    list.FirstElements(constraintTags, ownEnd >= 0 ? ownEnd : 0, text.size(), constraints);
    // A constraint element that holds nothing of its own leaves the
    // constraint unmade (a column read again keeps the one it has made).
    const int types[] = {ctNotNull, ctCheck, ctDefault};
    // Remembers which constraints this read has made, because just those may be dropped again at
    // the end.
    bool readNew[3] = {false, false, false};
    const bool idFits = m_constraintIDsSet && attr_IDFitsPattern(ID);
    for (int which = 0; which < 3; ++which) {
        const XMLFirstElement& found = constraints[which];
        std::unique_ptr<TBRNConstraint>& slot = attr_ConstraintSlot(types[which]);
        // Nothing stored and nothing made: the constraint stays unmade. If one is made but its
        // element is missing, it is still read below, from an empty range.
        if (!found.Found && !slot)
            continue;
        // Most columns store constraints they never made: the element an
        // unmade constraint writes reads back as one holding nothing of its
        // own, which is dropped again below. Such an element is recognised by
        // its text and not read at all.
        if (!slot && found.Found
            && attr_IsUnmadeConstraintText(types[which], tags.at(which),
                                           QStringView(text).sliced(found.Begin, found.End - found.Begin), idFits))
            continue;
        // Has to be noted before the next line, which fills the slot.
        readNew[which] = !slot;
        TBRNConstraint* constraint = attr_ColumnConstraint(types[which]);
        // The constraint reads its element where it stands in the column's text.
        if (typeid(*constraint) == typeid(TBRNConstraint))
            constraint->ReadConstraintFields(list, found.Found ? found.Begin : 0, found.Found ? found.End : 0);
        else
            constraint->ReadProperties(found.Found ? text.mid(found.Begin, found.End - found.Begin) : QString());
        // Set after the reading, whatever the element said, because the slot decides the kind of
        // the constraint.
        constraint->Level = clColumn;
        constraint->ConstraintType = static_cast<quint8>(types[which]);
    }

    // Brings the IDs read from the elements in line with the column's: a not-null constraint
    // stored with the ID 1 becomes ATTR5-NN. Without this step attr_HoldsNothingOwn would see a
    // different ID and keep a constraint that is otherwise empty.
    SetID(ID);
    for (int which = 0; which < 3; ++which) {
        std::unique_ptr<TBRNConstraint>& slot = attr_ConstraintSlot(types[which]);
        // A read gives the column its ID: its constraints are named after it.
        if (readNew[which]
            && attr_HoldsNothingOwn(*slot, ID + attr_ConstraintSuffix(types[which]), ID, types[which]))
            slot.reset();
    }
    return result;
}
