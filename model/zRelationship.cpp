/*
 * Links a parent and a child table through pairs of column IDs and turns that link into display
 * texts, model checks and stored fields. Tables and columns are held as IDs and looked up again on
 * each call, so a lookup can come back null and the code that walks the pairs skips what it cannot
 * find. Check works on these lookups and also repairs rules the target does not support.
 * WriteProperties and ReadProperties carry the same fields, with the foreign-key constraint and
 * the pairs as nested elements. The constraint's ID is derived from the relationship's ID, so
 * SetID passes changes on and reading ends with a call to it.
 */
#include "model/zRelationship.h"

#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/NameTemplates.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

namespace {

// N is deduced from the array, so each table brings its own upper bound: value 4 gives "Many To
// Many" for a cardinality but an empty text for a relationship type, whose table ends at 3.
template <std::size_t N>
QString rel_TableName(const char* const (&table)[N], int value)
{
    return value >= 0 && value < static_cast<int>(N) ? QString::fromLatin1(table[value]) : QString();
}

// The position of an entry in these tables is the number kept in the model and written to the
// project, so reordering entries would change the meaning of stored relationships.
const char* const rel_TypeNames[] = {"Identifying", "Non Identifying", "SubCategory", "ViewConnection"};
const char* const rel_CardinalityNames[] = {"Zero Or More", "One Or More", "Zero Or One", "Exactly One",
                                            "Many To Many"};
const char* const rel_CardinalityShort[] = {"0:N", "1:N", "0:1", "1:1", "N:M"};
// The position is also the bit number in the target's masks of supported actions, and it must
// match TBRNReferentialAction, whose raSetDefault bounds the loops over this table.
const char* const rel_ActionNames[] = {"None", "Restrict", "Cascade", "Set Null", "Set Default"};

bool rel_ReadBool(const QString& tag, const QString& text)
{
    // A missing field counts as "0" and so as false. Besides "1", "yes" in either letter case is
    // true; other texts, such as "true", are false.
    QString value;
    int position = 1;
    ReadFieldValue(tag, position, text, value, QStringLiteral("0"));
    return value == QLatin1String("1") || DbObjSameTextAscii(value, QStringLiteral("yes"));
}

quint8 rel_ReadByte(const QString& tag, const QString& text)
{
    // A missing field gives 0, the first entry of the name tables: Identifying, Zero Or More or
    // None.
    QString value;
    int position = 1;
    ReadFieldValue(tag, position, text, value, QStringLiteral("0"));
    return static_cast<quint8>(ModelStrToInt(value));
}

// Whole-number lengths compare as numbers, others (such as "MAX") as texts.
bool rel_LengthLower(const QString& child, const QString& parent)
{
    // Comparing numbers matters for lengths of different digit counts: 9 is lower than 10, but as
    // text "9" sorts after "10". One side that is no number sends both to the text comparison,
    // where "50" is lower than "MAX" because digits sort before letters.
    bool childIsNumber = false;
    bool parentIsNumber = false;
    const qlonglong c = child.trimmed().toLongLong(&childIsNumber);
    const qlonglong p = parent.trimmed().toLongLong(&parentIsNumber);
    if (childIsNumber && parentIsNumber)
        return c < p;
    return QString::compare(child, parent, Qt::CaseSensitive) < 0;
}

}  // namespace

QString RelationshipTypeName(int type)
{
    return rel_TableName(rel_TypeNames, type);
}

QString CardinalityName(int cardinality)
{
    return rel_TableName(rel_CardinalityNames, cardinality);
}

QString CardinalityShortText(int cardinality)
{
    return rel_TableName(rel_CardinalityShort, cardinality);
}

QString ReferentialActionName(int action)
{
    return rel_TableName(rel_ActionNames, action);
}

// ---------------------------------------------------------------------------
// TBRNPair

TBRNPair::TBRNPair(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    // New pairs share the ID "0", so a pair is looked up by its KeyID instead (FindPairByKeyID).
    ID = QStringLiteral("0");
}

void TBRNPair::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // The cast gives null for a source of another class; then the inherited part is all that is
    // copied.
    if (const auto* other = dynamic_cast<const TBRNPair*>(source); other && other != this) {
        KeyID = other->KeyID;
        ForeignKeyID = other->ForeignKeyID;
    }
}

QString TBRNPair::WriteProperties() const
{
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("KEYID"), KeyID)
           + WriteFieldValue(QStringLiteral("FOREIGNKEYID"), ForeignKeyID);
}

bool TBRNPair::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    // The position goes back to 1 for each field, so the two IDs are found whatever their order in
    // the text.
    int position = 1;
    ReadRawFieldValue(QStringLiteral("KEYID"), position, text, KeyID);
    position = 1;
    ReadRawFieldValue(QStringLiteral("FOREIGNKEYID"), position, text, ForeignKeyID);
    return result;
}

// ---------------------------------------------------------------------------
// TBRNRelationship

TBRNRelationship::TBRNRelationship(TBRNPersistent* owner) : TBRNConnection(owner)
{
    // The constraint is created before its ID is set below. A virtual call made inside the base
    // constructor cannot reach SetID of this class, so the constructor has to derive the
    // constraint's ID itself.
    ForeignKeyConstraint = std::make_unique<TBRNConstraint>(this);
    ForeignKeyConstraint->Level = clTable;
    ForeignKeyConstraint->ConstraintType = ctForeignKey;
    UseNameTemplate = true;
    Kind = okRelationship;
    ForeignKeyConstraint->SetID(ID + QStringLiteral("-FK"));
}

TBRNRelationship::~TBRNRelationship()
{
    // The pairs are created with new in AddPair, Assign and ReadProperties and belong to this
    // relationship.
    Pairs.FreeAll();
}

void TBRNRelationship::Assign(const TBRNPersistent* source)
{
    TBRNConnection::Assign(source);
    const auto* other = dynamic_cast<const TBRNRelationship*>(source);
    if (!other || other == this)
        return;
    PairsDropped = other->PairsDropped;
    VirtualRel = other->VirtualRel;
    RelType = other->RelType;
    Cardinality = other->Cardinality;
    ParentPhrase = other->ParentPhrase;
    ChildPhrase = other->ChildPhrase;
    MandatoryParent = other->MandatoryParent;
    UpdateRule = other->UpdateRule;
    DeleteRule = other->DeleteRule;
    for (const TBRNNamedObject* pair : other->Pairs) {
        // Pairs are copied as new objects owned by this relationship, so the two relationships can
        // be changed and freed independently. The column IDs inside stay the same and still name
        // the source's columns.
        auto* copy = new TBRNPair(this);
        copy->Assign(pair);
        Pairs.Add(copy);
    }
    ForeignKeyConstraint->Assign(other->ForeignKeyConstraint.get());
}

QString TBRNRelationship::GetTemplatedName() const
{
    return ExpandRelationshipOwnName(this, NameTemplate);
}

void TBRNRelationship::SetID(const QString& id)
{
    TBRNConnection::SetID(id);
    // Keeps the constraint's ID in step: "R7" gives "R7-FK". The test covers a call that comes
    // before the constraint exists; the constructor sets the ID in that case.
    if (ForeignKeyConstraint)
        ForeignKeyConstraint->SetID(ID + QStringLiteral("-FK"));
}

// Resolves an end in at most two lookups. If the end object is a table, it is the answer;
// otherwise its AOID is looked up, which leads from a subcategory to the table it hangs on. The
// search goes no further, so an AOID that names another non-table gives nullptr, as do a missing
// data dictionary, an empty ID and an ID that is not found.
TBRNEntity* TBRNRelationship::rel_EndEntity(const QString& endID) const
{
    const TBRNDataDictionary* dd = GetDataDictionary();
    if (!dd || endID.isEmpty())
        return nullptr;
    TBRNNamedObject* end = dd->FindByID(endID);
    if (!end)
        return nullptr;
    if (auto* entity = dynamic_cast<TBRNEntity*>(end))
        return entity;
    if (end->AOID.isEmpty())
        return nullptr;
    return dynamic_cast<TBRNEntity*>(dd->FindByID(end->AOID));
}

TBRNEntity* TBRNRelationship::ParentEntity() const
{
    return rel_EndEntity(ParentObjectID);
}

TBRNEntity* TBRNRelationship::ChildEntity() const
{
    return rel_EndEntity(ChildObjectID);
}

// The interface version with the general object type; code in this class calls ParentEntity to
// keep the table type without a cast.
TBRNNamedObject* TBRNRelationship::GetParentEntity() const
{
    return ParentEntity();
}

TBRNNamedObject* TBRNRelationship::GetChildEntity() const
{
    return ChildEntity();
}

TBRNAttribute* TBRNRelationship::GetParentAttribute(const QString& id) const
{
    // The table is resolved anew on each call, so the result follows a change of the
    // relationship's end. Nullptr can mean a missing table, an empty ID or a missing column.
    const TBRNEntity* entity = ParentEntity();
    return entity && !id.isEmpty() ? entity->FindAttributeByID(id) : nullptr;
}

TBRNAttribute* TBRNRelationship::GetChildAttribute(const QString& id) const
{
    const TBRNEntity* entity = ChildEntity();
    return entity && !id.isEmpty() ? entity->FindAttributeByID(id) : nullptr;
}

void TBRNRelationship::GetParentAttributes(QList<TBRNAttribute*>& list) const
{
    // Because of the skipping, a position in this list need not be a pair index. If pair 1 of
    // three has lost its parent column, this list holds the columns of pairs 0 and 2 while the
    // child list can still hold three, so the lists must not be matched by position. Check walks
    // the pairs themselves for that reason.
    for (int i = 0; i < Pairs.Count(); ++i)
        if (TBRNAttribute* attribute = GetParentAttribute(GetPair(i)->KeyID))
            list.append(attribute);
}

void TBRNRelationship::GetChildAttributes(QList<TBRNAttribute*>& list) const
{
    for (int i = 0; i < Pairs.Count(); ++i)
        if (TBRNAttribute* attribute = GetChildAttribute(GetPair(i)->ForeignKeyID))
            list.append(attribute);
}

TBRNPair* TBRNRelationship::GetPair(int index) const
{
    // The cast relies on Pairs holding nothing but TBRNPair objects, so code that adds to the list
    // must keep to that.
    return static_cast<TBRNPair*>(Pairs.GetObject(index));
}

TBRNPair* TBRNRelationship::FindPairByKeyID(const QString& id) const
{
    // The first match wins if several pairs name the same parent column.
    for (int i = 0; i < Pairs.Count(); ++i)
        if (GetPair(i)->KeyID == id)
            return GetPair(i);
    return nullptr;
}

TBRNPair* TBRNRelationship::AddPair(const QString& keyID, const QString& foreignKeyID)
{
    auto* pair = new TBRNPair(this);
    pair->KeyID = keyID;
    pair->ForeignKeyID = foreignKeyID;
    // The pair is filled and in the list before DoChange, so whoever reacts to the change sees it
    // complete. A key that is already paired is not refused; ask FindPairByKeyID first where one
    // pair per key is wanted. Assign and ReadProperties add their pairs directly and do not pass
    // through here.
    Pairs.Add(pair);
    DoChange();
    return pair;
}

void TBRNRelationship::GetPairObjects(QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* pair : Pairs)
        list.append(pair);
}

QString TBRNRelationship::GetPairKeyID(int index) const
{
    // The pair is used at once, so the index must lie between 0 and GetKeyPairCount() - 1.
    return GetPair(index)->KeyID;
}

QString TBRNRelationship::GetPairForeignKeyID(int index) const
{
    return GetPair(index)->ForeignKeyID;
}

QString TBRNRelationship::GetParentColumnsText(bool quoted) const
{
    QList<TBRNAttribute*> attributes;
    GetParentAttributes(attributes);
    QStringList names;
    // Columns that cannot be found leave no gap: the text for pairs on ID, a missing column and
    // REGION is "ID,REGION".
    for (const TBRNAttribute* attribute : std::as_const(attributes))
        names.append(quoted ? attribute->GetQuotedQualifiedName() : attribute->GetName());
    return names.join(QLatin1Char(','));
}

QString TBRNRelationship::GetChildColumnsText() const
{
    QList<TBRNAttribute*> attributes;
    GetChildAttributes(attributes);
    QStringList names;
    for (const TBRNAttribute* attribute : std::as_const(attributes))
        names.append(attribute->GetName());
    return names.join(QLatin1Char(','));
}

QString TBRNRelationship::GetParentCardinalityText() const
{
    // This is the parent's side of the line, decided by MandatoryParent alone; the Cardinality
    // value plays no part.
    return MandatoryParent ? QStringLiteral("1:1") : QStringLiteral("0:1");
}

int TBRNRelationship::ReferentialActionFromText(const QString& text)
{
    // The comparison is exact, so "Cascade" gives 2 but "cascade" gives raNone. An unknown text
    // therefore cannot be told from "None" by the result.
    for (int i = 0; i <= raSetDefault; ++i)
        if (ReferentialActionName(i) == text)
            return i;
    return raNone;
}

void TBRNRelationship::GetReferentialActionNames(unsigned flags, QStringList& strings)
{
    // Flags of 5 have bits 0 and 2 set and append "None" and "Cascade". Names already in the list
    // stay.
    for (int i = 0; i <= raSetDefault; ++i)
        if (flags & (1u << i))
            strings.append(ReferentialActionName(i));
}

void TBRNRelationship::GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const
{
    list.append(ForeignKeyConstraint.get());
}

QString TBRNRelationship::GetPropertyValue(const QString& propertyName) const
{
    // The inherited value is fetched first and stays the answer for names not listed below; a name
    // listed here replaces it. Upper-casing makes the comparison ignore ASCII letter case.
    QString result = TBRNConnection::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    // A missing table gives an empty name instead of a null access. The combined texts then shrink
    // to " ()", while a parent ORDERS with two key columns gives "ORDERS (ID,LINE)".
    auto entityName = [](const TBRNEntity* entity) { return entity ? entity->GetName() : QString(); };
    if (name == QLatin1String("FKCONSTRAINTNAME"))
        result = ForeignKeyConstraint->GetName();
    else if (name == QLatin1String("NAMETEMPLATE"))
        result = NameTemplate;
    else if (name == QLatin1String("PARENT"))
        result = entityName(ParentEntity());
    else if (name == QLatin1String("CHILD"))
        result = entityName(ChildEntity());
    else if (name == QLatin1String("PARENTCOLUMNS"))
        result = GetParentColumnsText(false);
    else if (name == QLatin1String("CHILDCOLUMNS"))
        result = GetChildColumnsText();
    else if (name == QLatin1String("CARDINALITY"))
        result = CardinalityName(Cardinality);
    else if (name == QLatin1String("RELATIONSHIPTYPE"))
        result = RelationshipTypeName(RelType);
    else if (name == QLatin1String("PARENTWITHCOLUMNS"))
        result = entityName(ParentEntity()) + QStringLiteral(" (") + GetParentColumnsText(false) + QLatin1Char(')');
    else if (name == QLatin1String("CHILDWITHCOLUMNS"))
        result = entityName(ChildEntity()) + QStringLiteral(" (") + GetChildColumnsText() + QLatin1Char(')');
    else if (name == QLatin1String("UPDATERULE"))
        result = ReferentialActionName(UpdateRule);
    else if (name == QLatin1String("DELETERULE"))
        result = ReferentialActionName(DeleteRule);
    return result;
}

void TBRNRelationship::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // "NameTemplate" is one of the inherited setters.
    TBRNConnection::SetPropertyValue(propertyName, value);
}

// Goes from the ends to the columns, then to the rules and the constraint. A missing end stops the
// check, because the later steps need both tables. The result is true on each path, so findings
// reach the caller through the callback, or as an exception where a message raises.
bool TBRNRelationship::Check(int option, const TBRNModelMessageEvent& callback)
{
    ValidateName(GetName(), QStringLiteral("Relationship name"), true, false, callback, -1, nullptr);

    if (!GetParentObject()) {
        ReportMessage(mlError,
                      QStringLiteral("Unable to find parent object with id \"%1\". Connection removed.").arg(ParentObjectID),
                      callback);
        return true;
    }
    if (!GetChildObject()) {
        ReportMessage(mlError,
                      QStringLiteral("Unable to find child object with id \"%1\". Connection removed.").arg(ChildObjectID),
                      callback);
        return true;
    }
    // The end object exists at this point, but it may be neither a table nor attached to one,
    // which is reported separately from an ID that finds nothing.
    TBRNEntity* parent = ParentEntity();
    if (!parent) {
        ReportMessage(mlError, QStringLiteral("Unable to find parent entity. Relationship removed."), callback);
        return true;
    }
    if (!ChildEntity()) {
        ReportMessage(mlError, QStringLiteral("Unable to find child entity. Relationship removed."), callback);
        return true;
    }

    // An empty relationship is not a reason to stop: the column loops then do nothing, but the
    // rules and the constraint are still checked.
    if (Pairs.IsEmpty())
        ReportMessage(mlWarning, QStringLiteral("Relationship has no linked attributes."), callback);

    QList<TBRNAttribute*> children;
    GetChildAttributes(children);
    if (MandatoryParent)
        for (const TBRNAttribute* attribute : std::as_const(children))
            if (!attribute->IsNotNull())
                ReportMessage(mlWarning,
                              QStringLiteral("Relationship has a cardinality of exactly one, yet foreign key \"%1\" "
                                             "allows null values.")
                                  .arg(attribute->GetName()),
                              callback);

    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // These tests use the delete rule as it was set, before an unsupported one is reset further
    // down. A "set null" rule on a required column can thus be reported here and again as
    // unsupported.
    if (s && s->enablerefint) {
        if (DeleteRule == raSetDefault) {
            for (const TBRNAttribute* attribute : std::as_const(children))
                if (attribute->GetDefaultValue().trimmed().isEmpty())
                    ReportMessage(mlError,
                                  QStringLiteral("Delete rule is \"set default\" but foreign key \"%1\" has no default "
                                                 "specified.")
                                      .arg(attribute->GetName()),
                                  callback);
        } else if (DeleteRule == raSetNull) {
            // Deleting a parent row would have to write null into these columns, which a required
            // column refuses.
            for (const TBRNAttribute* attribute : std::as_const(children))
                if (attribute->IsNotNull())
                    ReportMessage(mlError,
                                  QStringLiteral("Delete rule is \"set null\" but foreign key \"%1\" is required (not "
                                                 "null).")
                                      .arg(attribute->GetName()),
                                  callback);
        }
    }

    for (int i = 0; i < Pairs.Count(); ++i) {
        const TBRNAttribute* parentAttribute = GetParentAttribute(GetPair(i)->KeyID);
        const TBRNAttribute* childAttribute = GetChildAttribute(GetPair(i)->ForeignKeyID);
        // Without both columns there is nothing to compare. The walk goes by pair so that a parent
        // column meets its own child column.
        if (!parentAttribute || !childAttribute)
            continue;
        try {
            // A parent column of type group 6 is exempt from both the type and the length
            // comparison, whatever the child's type.
            const int parentGroup = parentAttribute->GetTypeGroup();
            if (parentGroup == 6)
                continue;
            if (parentGroup != childAttribute->GetTypeGroup()) {
                ReportMessage(mlWarning,
                              QStringLiteral("Child attribute \"%1\" data type not consistent with parent attribute "
                                             "\"%2\" data type.")
                                  .arg(childAttribute->GetName(), parentAttribute->GetName()),
                              callback);
            } else {
                // Lengths are compared only within the same type group, and "0" on either side
                // skips the comparison. A child of 10 under a parent of 20 is reported because a
                // long key would not fit; a child of 20 under a parent of 10 is fine.
                const QString parentLength = parentAttribute->DataType->Length;
                const QString childLength = childAttribute->DataType->Length;
                if (parentLength != QLatin1String("0") && childLength != QLatin1String("0")
                    && rel_LengthLower(childLength, parentLength))
                    ReportMessage(mlWarning,
                                  QStringLiteral("Child attribute \"%1\" data type length is lower than parent "
                                                 "attribute \"%2\" data type length.")
                                      .arg(childAttribute->GetName(), parentAttribute->GetName()),
                                  callback);
            }
        } catch (const std::exception&) {
            // A pair that cannot be compared is skipped.
        }
    }

    if (s && s->enablerefint) {
        // The rule is reset before the message, so that the repair also holds
        // when the message raises (no callback).
        if (!(s->refintonupdate & (1u << UpdateRule))) {
            UpdateRule = raNone;
            ReportMessage(mlError, QStringLiteral("Update rule action not supported. Set to default."), callback);
        }
        // Bit n of the mask stands for action n. With a mask of 5 (None and Cascade), raSetNull
        // tests 1 << 3 = 8, finds no common bit and is reset.
        if (!(s->refintondelete & (1u << DeleteRule))) {
            DeleteRule = raNone;
            ReportMessage(mlError, QStringLiteral("Delete rule action not supported. Set to default."), callback);
        }
    } else if (s) {
        // Each rule is tested on its own, so this text can be reported twice, and a relationship
        // without rules stays silent. When there are no target settings at all, neither branch
        // runs and the rules keep their values.
        const QString message = QStringLiteral(
            "Referential integrity is not supported by the target DBMS. Update/delete rule will be removed.");
        if (UpdateRule != raNone) {
            UpdateRule = raNone;
            ReportMessage(mlWarning, message, callback);
        }
        if (DeleteRule != raNone) {
            DeleteRule = raNone;
            ReportMessage(mlWarning, message, callback);
        }
    }

    // Done before the constraint's own check below, so that check already sees the cleared
    // template. No message is reported for it.
    if (s && !s->enablefkconstraintnames)
        ForeignKeyConstraint->NameTemplate.clear();

    if (s && s->fkonlytopk) {
        QList<TBRNNamedObject*> key;
        parent->GetPrimaryKeyAttributes(key);
        // The counts are compared first, which also keeps GetPair(i) in range. Order matters: for
        // a key (A, B), pairs in the order B, A do not match although the columns are the same. No
        // key and no pairs do match.
        bool matches = key.size() == Pairs.Count();
        for (int i = 0; matches && i < key.size(); ++i)
            matches = GetPair(i)->KeyID == key.at(i)->ID;
        if (!matches)
            ReportMessage(mlError,
                          QStringLiteral("The parent attributes of a relationship do not correspond to the primary key "
                                         "of the parent."),
                          callback);
    }

    ForeignKeyConstraint->Check(option, callback);
    return true;
}

QString TBRNRelationship::WriteProperties() const
{
    // The pairs are turned into finished elements first and go as one block into PAIRS, which
    // ReadProperties takes out raw and splits again.
    QString pairs;
    for (const TBRNNamedObject* pair : Pairs)
        pairs += pair->WriteElement(QStringLiteral("PAIR"));
    QString result = TBRNConnection::WriteProperties();
    result += WriteFieldValue(QStringLiteral("VIRTUALREL"), VirtualRel ? QStringLiteral("1") : QStringLiteral("0"));
    // Type, cardinality and rules are stored as numbers, so display names can change without
    // touching saved projects. PairsDropped is not stored, although Assign copies it.
    result += WriteFieldValue(QStringLiteral("CARDINALITY"), QString::number(Cardinality));
    result += WriteFieldValue(QStringLiteral("RELTYPE"), QString::number(RelType));
    result += WriteFieldValue(QStringLiteral("MANDATORYPARENT"),
                              MandatoryParent ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ParentPhrase.isEmpty())
        result += WriteFieldValue(QStringLiteral("PARENTPHRASE"), ParentPhrase);
    if (!ChildPhrase.isEmpty())
        result += WriteFieldValue(QStringLiteral("CHILDPHRASE"), ChildPhrase);
    result += WriteFieldValue(QStringLiteral("UPDATERULE"), QString::number(UpdateRule));
    result += WriteFieldValue(QStringLiteral("DELETERULE"), QString::number(DeleteRule));
    result += ForeignKeyConstraint->WriteElement(QStringLiteral("CONSTRAINT"));
    result += WriteElementValue(QStringLiteral("PAIRS"), pairs);
    return result;
}

bool TBRNRelationship::ReadProperties(const QString& text)
{
    const bool result = TBRNConnection::ReadProperties(text);
    // Numbers first: a malformed one fails the read before anything changes.
    const quint8 cardinality = rel_ReadByte(QStringLiteral("CARDINALITY"), text);
    const quint8 relType = rel_ReadByte(QStringLiteral("RELTYPE"), text);
    const quint8 updateRule = rel_ReadByte(QStringLiteral("UPDATERULE"), text);
    const quint8 deleteRule = rel_ReadByte(QStringLiteral("DELETERULE"), text);
    // The members are set once the four numbers have been parsed, so these four change together or
    // not at all.
    Cardinality = cardinality;
    RelType = relType;
    UpdateRule = updateRule;
    DeleteRule = deleteRule;
    VirtualRel = rel_ReadBool(QStringLiteral("VIRTUALREL"), text);
    MandatoryParent = rel_ReadBool(QStringLiteral("MANDATORYPARENT"), text);
    int position = 1;
    ReadFieldValue(QStringLiteral("PARENTPHRASE"), position, text, ParentPhrase);
    position = 1;
    ReadFieldValue(QStringLiteral("CHILDPHRASE"), position, text, ChildPhrase);

    QString element;
    position = 1;
    if (ReadNextElement(QStringLiteral("CONSTRAINT"), position, text, element)) {
        ForeignKeyConstraint->ReadProperties(element);
    }
    // Set again after the read, since the stored element may hold other values. This also holds
    // when the text has no CONSTRAINT element.
    ForeignKeyConstraint->Level = clTable;
    ForeignKeyConstraint->ConstraintType = ctForeignKey;

    // Reading replaces the pairs; without this a second read would append to those of the first.
    Pairs.FreeAll();
    QString block;
    position = 1;
    ReadRawFieldValue(QStringLiteral("PAIRS"), position, text, block);
    const TBRNEntity* parent = nullptr;
    const TBRNEntity* child = nullptr;
    // The flag records that the tables were looked up, because null is a possible result and could
    // not show it. The lookup is done at most once per read, and only when a pair needs it.
    bool endsLooked = false;
    int pairPosition = 1;
    // pairPosition moves through the block from pair to pair and is kept apart from position,
    // which restarts at 1 for each field.
    while (ReadNextElement(QStringLiteral("PAIR"), pairPosition, block, element)) {
        auto* pair = new TBRNPair(this);
        Pairs.Add(pair);
        pair->ReadProperties(element);
        int numeric = 0;
        // KeyID alone decides for both IDs. A number such as 12 is unique only within its table,
        // so the conversion is given the table's ID, the parent's for the key and the child's for
        // the foreign key. The end tables should therefore be in the data dictionary before such a
        // relationship is read; otherwise an empty table ID is passed.
        if (ModelTryStrToInt(pair->KeyID, numeric)) {
            // Older project files numbered columns within their table.
            if (!endsLooked) {
                parent = ParentEntity();
                child = ChildEntity();
                endsLooked = true;
            }
            pair->KeyID = ConvertNumericID(pair->KeyID, QStringLiteral("ATTR"), parent ? parent->ID : QString());
            pair->ForeignKeyID =
                ConvertNumericID(pair->ForeignKeyID, QStringLiteral("ATTR"), child ? child->ID : QString());
        }
    }
    // Reading can bring in a new ID for the relationship or the constraint. Setting the ID to
    // itself derives the "-FK" ID again and restores the rule that ties the two together.
    SetID(ID);
    // Reports the inherited read alone; the results of reading the constraint and the pairs do not
    // enter it.
    return result;
}
