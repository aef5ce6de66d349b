/*
 * Implements a reusable column type from three owned parts: a data type and two column-level
 * constraints holding the check expression and the default value. The property methods combine the
 * base class, the data type and these parts, while WriteProperties and ReadProperties carry them
 * to and from tagged text. Both constraint IDs derive from the domain's own ID, so SetID has to
 * run after that ID changes. Columns point back by the same ID, and IsUsed searches the data
 * dictionary for such references to decide the warning in Check and the refusal in CanDelete.
 */
#include "model/zDomain.h"
#include "model/NameChecks.h"

#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"

TBRNDomain::TBRNDomain(TBRNPersistent* owner) : TBRNDatabaseObject(owner)
{
    Kind = okDomain;
    DataType = std::make_unique<TBRNDataType>(this);
    DefaultConstraint = std::make_unique<TBRNConstraint>(this);
    DefaultConstraint->Level = clColumn;
    DefaultConstraint->ConstraintType = ctDefault;
    CheckConstraint = std::make_unique<TBRNConstraint>(this);
    CheckConstraint->Level = clColumn;
    CheckConstraint->ConstraintType = ctCheck;
    // The constraints exist from here on, so their IDs can now be derived from the ID the base
    // class left.
    SetID(ID);
}

TBRNDomain::~TBRNDomain() = default;

void TBRNDomain::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNDomain*>(source);
    if (!other || other == this)
        return;
    DataType->Assign(other->DataType.get());
    Collate = other->Collate;
    CheckConstraint->Assign(other->CheckConstraint.get());
    DefaultConstraint->Assign(other->DefaultConstraint.get());
}

void TBRNDomain::SetID(const QString& id)
{
    TBRNDatabaseObject::SetID(id);
    // For the ID "D7" the constraints get "D7-CC" and "D7-DEF".
    if (CheckConstraint)
        CheckConstraint->SetID(ID + QStringLiteral("-CC"));
    if (DefaultConstraint)
        DefaultConstraint->SetID(ID + QStringLiteral("-DEF"));
}

void TBRNDomain::GetNameTemplateObjects(QList<TBRNNamedObject*>& list) const
{
    list.append(CheckConstraint.get());
    list.append(DefaultConstraint.get());
}

QString TBRNDomain::GetPropertyValue(const QString& propertyName) const
{
    // The base class answers first and the data type is asked when that answer is empty. The three
    // names below replace either answer, even with an empty value.
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    if (result.isEmpty())
        result = DataType->GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("CHECKCONSTRAINT"))
        result = GetCheck();
    else if (name == QLatin1String("DEFAULTVALUE"))
        result = GetDefault();
    else if (name == QLatin1String("COLLATE"))
        result = Collate;
    return result;
}

void TBRNDomain::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // Unlike in GetPropertyValue, nothing stops at the first taker: base class and data type both
    // receive the value.
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    DataType->SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("CHECKCONSTRAINT"))
        SetCheck(value);
    else if (name == QLatin1String("DEFAULTVALUE"))
        SetDefault(value);
    else if (name == QLatin1String("COLLATE"))
        Collate = value;
}

int TBRNDomain::GetPropertyAccess(const QString& propertyName) const
{
    const int inherited = TBRNDatabaseObject::GetPropertyAccess(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("CHECKCONSTRAINT") || name == QLatin1String("DEFAULTVALUE"))
        return inherited;
    if (name == QLatin1String("COMMENT"))
        return 2;
    if (name == QLatin1String("COLLATE")) {
        const TBRNDatabaseSettings* s = GetDatabaseSettings();
        // Without settings the inherited access stands; 2 is returned when settings exist and
        // switch column collation off.
        return s && !s->enablecolumncollate ? 2 : inherited;
    }
    // A non-zero answer of the base class stands; the data type is asked when it is 0.
    return inherited == 0 ? DataType->GetPropertyAccess(propertyName) : inherited;
}

void TBRNDomain::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::ValidatePropertyValue(propertyName, value);
    if (!DbObjSameTextAscii(propertyName, QStringLiteral("ObjectName")))
        return;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // Without settings the maximum length is passed as -1; the dictionary is null when the root
    // owner is not one.
    ValidateName(value, QStringLiteral("Domain name"), false, false, {}, s ? s->maxdomainnamelength : -1,
                 dynamic_cast<const TBRNDataDictionary*>(GetRootOwner()));
}

bool TBRNDomain::IsCreateAsType() const
{
    // A list name the datatypes do not know answers false before its definition is asked for.
    const TSLDatatypes* types = GetDataTypes();
    if (!types || types->IndexOfListName(DataType->ListName) < 0)
        return false;
    TDefRec def;
    types->GetDefinitionByListName(DataType->ListName, def);
    return def.CreateAsType;
}

bool TBRNDomain::IsUsed() const
{
    // Two sorts of users count: columns by their DomainID and other objects through
    // IBRNDomainUser. IDs are compared with case. A domain outside a data dictionary counts as
    // unused, so CanDelete allows its deletion.
    const auto* dd = dynamic_cast<const TBRNDataDictionary*>(GetRootOwner());
    if (!dd)
        return false;
    QList<TBRNNamedObject*> attributes;
    dd->GetAllAttributes(attributes);
    for (const TBRNNamedObject* attribute : std::as_const(attributes))
    {
        if (const auto* column = dynamic_cast<const TBRNAttribute*>(attribute); column && column->DomainID == ID)
            return true;
        if (const auto* user = dynamic_cast<const IBRNDomainUser*>(attribute); user && user->GetDomainID() == ID)
            return true;
    }
    return false;
}

bool TBRNDomain::Check(int option, const TBRNModelMessageEvent& callback)
{
    // The result is true whatever is found; problems reach the caller through the callback alone.
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (s && s->enabledomains)
        ValidateName(GetName(), QStringLiteral("Domain name"), true, false, callback, s->maxdomainnamelength, nullptr);
    CheckCommentCharacters(this, callback);
    if (DataType->GetTypeGroup() == 5 && !GetDefault().isEmpty())
        ReportMessage(mlError,
                      QStringLiteral("Binary data type \"%1\" does not allow a default value.").arg(DataType->ListName),
                      callback);
    DataType->Check(option, callback);
    if (!IsUsed())
        ReportMessage(mlWarning, QStringLiteral("Domain declared but never used."), callback);
    return true;
}

bool TBRNDomain::CanDelete()
{
    // Refusal comes as an exception, never as false, so callers have to be ready to catch it.
    if (IsUsed())
        throw EBRNException(
            QStringLiteral("Unable to delete domain \"%1\" because one or more attributes use this domain.").arg(GetName()));
    return true;
}

QString TBRNDomain::WriteProperties() const
{
    QString result = TBRNDatabaseObject::WriteProperties() + DataType->WriteElement();
    if (!Collate.isEmpty())
        result += WriteFieldValue(QStringLiteral("COLLATE"), Collate);
    // A check or default of nothing but blanks is not written and so is lost on the next read.
    if (!GetCheck().trimmed().isEmpty())
        result += CheckConstraint->WriteElement(QStringLiteral("CCON"));
    if (!GetDefault().trimmed().isEmpty())
        result += DefaultConstraint->WriteElement(QStringLiteral("DEFCON"));
    return result;
}

bool TBRNDomain::ReadProperties(const QString& text)
{
    bool result = TBRNDatabaseObject::ReadProperties(text);
    QString element;
    // The position goes back to 1 before each search, so the elements may stand in any order in
    // the text.
    int position = 1;
    if (result && ReadNextElement(QStringLiteral("DT"), position, text, element))
        result = DataType->ReadProperties(element);
    position = 1;
    ReadFieldValue(QStringLiteral("COLLATE"), position, text, Collate);
    position = 1;
    if (ReadNextElement(QStringLiteral("CCON"), position, text, element))
        CheckConstraint->ReadProperties(element);
    // Level and type are set again because the element just read may have brought its own.
    CheckConstraint->Level = clColumn;
    CheckConstraint->ConstraintType = ctCheck;
    position = 1;
    if (ReadNextElement(QStringLiteral("DEFCON"), position, text, element))
        DefaultConstraint->ReadProperties(element);
    DefaultConstraint->Level = clColumn;
    DefaultConstraint->ConstraintType = ctDefault;
    // Reading may have changed the domain's ID or the constraints' IDs, so the derived ones are
    // set anew.
    SetID(ID);
    return result;
}

QString TBRNDomain::GetCreateSQL()
{
    IBRNModelSQLText* builder = GetModelSQLText();
    return builder ? builder->DomainCreateSQL(this) : QString();
}
