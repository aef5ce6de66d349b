/*
 * Describes one constraint of a column, a domain, a table or a relationship: its name, its
 * definition text, its expression for the target database and its stored form. Casts of Owner tell
 * what it is attached to, and ConstraintType selects the branch in nearly every answer. Column
 * names come from AttributeIDs, which needs its table set first, so they are reached through
 * GetAttributeIDs. IsInUse decides whether Check examines the constraint at all. The constraint
 * list finds counterparts by owner, type and level, and two callbacks shared by the whole program
 * supply package lookup and name templates.
 */
#include "model/zConstraint.h"

#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ModelPersistence.h"
#include "model/ModelSQLText.h"
#include "model/TableModelLinks.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"

#include <array>
#include <typeinfo>

namespace {

// The index in each array is the number kept in Level or ConstraintType and written to the project
// text, so a stored type 3 reads as Primary Key. Inserting or reordering names would change what
// existing numbers mean.
const std::array<const char*, 3> constraint_LevelNames = {"Unknown", "Column Constraint", "Table Constraint"};
const std::array<const char*, 7> constraint_TypeNames = {"Unknown",     "Check",    "Unique",   "Primary Key",
                                                         "Foreign Key", "Not Null", "Default"};

// Quotes count as word characters, so a VALUE directly inside quotes is not standalone: "VALUE" as
// a delimited identifier stays as it is, while (VALUE) is replaced.
bool constraint_IsWordChar(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('\'')
           || c == QLatin1Char('"');
}

// Sets aside the string literals (between single quotes, a doubled quote
// inside a literal belongs to it) as numbered markers that hold no letter, so
// that words inside a literal are never taken for names.
QString constraint_ProtectLiterals(const QString& text, QStringList& literals)
{
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\'')) {
            result += c;
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < text.size()) {
            if (text.at(end) == QLatin1Char('\'')) {
                // Two quotes in a row are skipped as a pair, so 'it''s' is one literal. Taking the
                // first of them as the end would split it and expose the rest to word replacement.
                if (end + 1 < text.size() && text.at(end + 1) == QLatin1Char('\'')) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        if (end >= text.size()) {
            // An unterminated literal runs to the end of the text.
            literals.append(text.mid(i));
            i = text.size();
        } else {
            literals.append(text.mid(i, end - i + 1));
            i = end + 1;
        }
        // The number between the two private use characters is the index in literals. VALUE <> 'no
        // VALUE' becomes VALUE <> followed by marker 0, which leaves one VALUE to be replaced.
        result += QChar(0xE000) + QString::number(literals.size() - 1) + QChar(0xE001);
    }
    return result;
}

QString constraint_RestoreLiterals(const QString& text, const QStringList& literals)
{
    QString result;
    result.reserve(text.size() + 16);
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QChar(0xE000)) {
            const int end = text.indexOf(QChar(0xE001), i + 1);
            bool ok = false;
            // A start mark without an end mark, or with a number that is no index of literals, is
            // ordinary text and is copied unchanged. Restored literals go straight to the result
            // and are not scanned again, so their content cannot be taken for a marker.
            const int n = end > i ? text.mid(i + 1, end - i - 1).toInt(&ok) : -1;
            if (ok && n >= 0 && n < literals.size()) {
                result += literals.at(n);
                i = end + 1;
                continue;
            }
        }
        result += c;
        ++i;
    }
    return result;
}

// The column as a column check names it: a plain identifier as it stands, any
// other name (quotes, blanks, dots, punctuation) in the target's delimiters,
// so that it cannot change the expression.
QString constraint_CheckColumnName(const TBRNAttribute* attribute)
{
    const QString name = attribute->GetName();
    // An empty name or one starting with a digit does not count as plain, so 2ndPrice goes out
    // delimited. The test for codes below 128 is needed because Qt also accepts letters and digits
    // of other scripts.
    bool plain = !name.isEmpty() && !name.at(0).isDigit();
    for (const QChar ch : name)
        if (!(ch.unicode() < 128 && (ch.isLetterOrNumber() || ch == u'_')))
            plain = false;
    return plain ? name : attribute->GetQuotedName();
}

// Every standalone VALUE (ignoring case) becomes the column name.
QString constraint_ReplaceValueWord(const QString& text, const QString& columnName)
{
    static const QString word = QStringLiteral("VALUE");
    QString result = text;
    int from = 0;
    while (true) {
        const int pos = result.indexOf(word, from, Qt::CaseInsensitive);
        if (pos < 0)
            break;
        const int after = pos + word.size();
        // The start and the end of the text count as free borders. With the column Price, VALUE >
        // 0 AND MAXVALUE < 9 becomes Price > 0 AND MAXVALUE < 9, because the second hit has an X
        // before it.
        const bool freeBefore = pos == 0 || !constraint_IsWordChar(result.at(pos - 1));
        const bool freeAfter = after >= result.size() || !constraint_IsWordChar(result.at(after));
        if (freeBefore && freeAfter) {
            result.replace(pos, word.size(), columnName);
            // The search goes on behind the inserted name. For a column that is itself called
            // VALUE, starting again at the same place would replace it forever.
            from = pos + columnName.size();
        } else {
            from = pos + 1;
        }
    }
    return result;
}

// A default may belong to a column or to a domain, and each hands out its data type in its own
// way. For other owners the result is nullptr, and GetTargetExpression then leaves the default as
// entered.
TBRNDataType* constraint_DataTypeOfOwner(const TBRNPersistent* owner)
{
    if (const auto* attribute = dynamic_cast<const TBRNAttribute*>(owner))
        return attribute->GetDataType();
    if (const auto* domain = dynamic_cast<const IBRNAttributeDomain*>(owner))
        return domain->GetDomainDataType();
    return nullptr;
}

} // namespace

QString ConstraintLevelName(int level)
{
    // A number outside the array gives an empty text, not Unknown. Such numbers can occur, since
    // ReadConstraintFields takes them from the project text without a range test.
    return level >= 0 && level < static_cast<int>(constraint_LevelNames.size())
               ? QString::fromLatin1(constraint_LevelNames[level])
               : QString();
}

QString ConstraintTypeName(int type)
{
    return type >= 0 && type < static_cast<int>(constraint_TypeNames.size())
               ? QString::fromLatin1(constraint_TypeNames[type])
               : QString();
}

// ---------------------------------------------------------------------------
// TBRNConstraint

TBRNConstraint::TBRNConstraint(TBRNPersistent* owner) : TBRNDatabaseObject(owner), AttributeIDs(this)
{
    UseNameTemplate = true;
    Kind = okConstraint;
}

TBRNConstraint::~TBRNConstraint() = default;

void TBRNConstraint::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    const auto* other = dynamic_cast<const TBRNConstraint*>(source);
    if (!other || other == this)
        return;
    AttributeIDs.clear();
    // The IDs are copied through the base class so that the list's own Owner and Entity stay
    // untouched. Copying the whole list object would tie it to the source's owner and table.
    static_cast<QStringList&>(AttributeIDs) = static_cast<const QStringList&>(other->AttributeIDs);
    Level = other->Level;
    ConstraintType = other->ConstraintType;
    Value = other->Value;
    ConstraintOptions = other->ConstraintOptions;
    PKClustering = other->PKClustering;
}

QString TBRNConstraint::GetTemplatedName() const
{
    // The result depends on the installed expander; until one is set, the template comes back
    // unexpanded.
    return ExpandObjectNameTemplate(this, NameTemplate);
}

QString TBRNConstraint::GetName() const
{
    // A name that the target cannot use is hidden, not deleted: the stored one stays in the object
    // and shows again under a target that supports it. Callers must therefore expect an empty
    // name.
    if (!IsNameSupported())
        return QString();
    return TBRNDatabaseObject::GetName();
}

TBRNNamedObject* TBRNConstraint::GetOwnerRelationship() const
{
    // The owner has to be a named object and a relationship at once, because the result is handed
    // out as the former but recognized by the latter.
    auto* object = dynamic_cast<TBRNNamedObject*>(Owner);
    return object && dynamic_cast<IBRNDictionaryRelationship*>(object) ? object : nullptr;
}

TBRNEntity* TBRNConstraint::GetEntity() const
{
    // A table once found is kept for later calls, so code that gives the constraint another owner
    // must also reset CachedEntity. A failed search leaves the cache null and is repeated at the
    // next call.
    if (CachedEntity)
        return CachedEntity;
    TBRNEntity* entity = nullptr;
    if (auto* ownerEntity = dynamic_cast<TBRNEntity*>(Owner))
        entity = ownerEntity;
    else if (auto* attribute = dynamic_cast<TBRNAttribute*>(Owner))
        entity = attribute->GetEntity();
    else if (auto* relationship = dynamic_cast<IBRNDictionaryRelationship*>(Owner))
        entity = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
    CachedEntity = entity;
    return entity;
}

TBRNAttributeIDs& TBRNConstraint::GetAttributeIDs()
{
    AttributeIDs.Entity = GetEntity();
    return AttributeIDs;
}

const TBRNAttributeIDs& TBRNConstraint::GetAttributeIDs() const
{
    // Entity is working state and not part of the constraint's content, which is why it is set
    // even on a const object. Reading names straight from AttributeIDs could use a null or an
    // outdated table.
    const_cast<TBRNAttributeIDs&>(AttributeIDs).Entity = GetEntity();
    return AttributeIDs;
}

bool TBRNConstraint::IsNameSupported() const
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // Without target settings there is nothing to forbid a name, so each known type may have one.
    if (!s)
        return ConstraintType != ctUnknown;
    switch (ConstraintType) {
    case ctCheck:
        // A check has two switches because a target may allow names for table checks but not for
        // column checks, or the other way round.
        return Level == clTable ? s->enablechecktableconstraintnames : s->enablecheckcolumnconstraintnames;
    case ctUnique:
        return s->enableuniqueconstraintnames;
    case ctPrimaryKey:
        return s->enablepkconstraintnames;
    case ctForeignKey:
        return s->enablefkconstraintnames;
    case ctNotNull:
        return s->enablenotnullconstraintnames;
    case ctDefault:
        return s->enabledefaultconstraintnames;
    default:
        return false;
    }
}

bool TBRNConstraint::IsInUse() const
{
    const auto* attribute = dynamic_cast<const TBRNAttribute*>(Owner);
    switch (ConstraintType) {
    case ctCheck:
        if (attribute) {
            // A domain with a check of its own takes precedence, so the column's check is kept but
            // not in use. If the domain's check is empty, the column's own still counts; the
            // default below follows the same rule.
            if (const auto* domain = dynamic_cast<const IBRNAttributeDomain*>(attribute->GetDomain());
                domain && !domain->GetDomainCheckExpression().isEmpty())
                return false;
        }
        // A table check counts as in use even with an empty expression, which lets Check report
        // the missing expression. An empty column check simply means that there is none.
        return Level == clTable || !Value.isEmpty();
    case ctUnique:
        return true;
    case ctPrimaryKey:
        return !AttributeIDs.isEmpty();
    case ctNotNull:
        // For not null, Value is a flag: the text 1 turns it on, and an empty or different text
        // leaves the column nullable.
        return Value == QLatin1String("1");
    case ctDefault:
        if (attribute) {
            if (const auto* domain = dynamic_cast<const IBRNAttributeDomain*>(attribute->GetDomain());
                domain && !domain->GetDomainDefaultValue().isEmpty())
                return false;
        }
        return !Value.isEmpty();
    default:
        return false;
    }
}

QString TBRNConstraint::constraint_PKColumnNames() const
{
    return GetAttributeIDs().GetNamesText();
}

namespace {

// The names of the columns of `entity` for the IDs, joined with ", ".
QString constraint_NamesOfIDs(TBRNEntity* entity, const QStringList& ids)
{
    QStringList names;
    if (!entity)
        return QString();
    // IDs that name no column of the table are left out, so the text can hold fewer names than
    // there are IDs.
    for (const QString& id : ids)
        if (TBRNAttribute* attribute = entity->FindAttributeByID(id))
            names.append(attribute->GetName());
    return names.join(QStringLiteral(", "));
}

} // namespace

QString TBRNConstraint::GetDefinitionText() const
{
    switch (ConstraintType) {
    case ctCheck:
        return QStringLiteral("CHECK ( ") + Value + QStringLiteral(" )");
    case ctUnique:
        return QStringLiteral("UNIQUE (") + constraint_PKColumnNames() + QStringLiteral(")");
    case ctPrimaryKey:
        return QStringLiteral("PRIMARY KEY (") + constraint_PKColumnNames() + QStringLiteral(")");
    case ctForeignKey: {
        QString parentName;
        QString parentColumns;
        // The owner is asked through two interfaces, one for the parent table and one for the
        // column pairs. If either is missing, its part stays empty and the rest of the text is
        // still produced. A complete one reads FOREIGN KEY (CustID) REFERENCES Customer (ID).
        if (auto* relationship = dynamic_cast<IBRNDictionaryRelationship*>(Owner)) {
            auto* parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
            if (parent)
                parentName = parent->GetName();
            if (const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(Owner)) {
                QStringList ids;
                for (int i = 0; i < keys->GetKeyPairCount(); ++i)
                    ids.append(keys->GetPairKeyID(i));
                parentColumns = constraint_NamesOfIDs(parent, ids);
            }
        }
        return QStringLiteral("FOREIGN KEY (") + constraint_PKColumnNames() + QStringLiteral(") REFERENCES ")
               + parentName + QStringLiteral(" (") + parentColumns + QStringLiteral(")");
    }
    case ctNotNull:
        return QStringLiteral("NOT NULL");
    case ctDefault:
        return QStringLiteral("DEFAULT ") + Value;
    default:
        return QString();
    }
}

QString TBRNConstraint::GetSummaryText() const
{
    switch (ConstraintType) {
    case ctNotNull:
        return QStringLiteral("NOT NULL (") + constraint_PKColumnNames() + QStringLiteral(")");
    case ctUnique:
        return QStringLiteral("UNIQUE (") + constraint_PKColumnNames() + QStringLiteral(")");
    case ctCheck:
        return Value;
    case ctDefault:
        return constraint_PKColumnNames() + QStringLiteral(" DEFAULT ") + Value;
    case ctPrimaryKey:
        return QStringLiteral("PRIMARY KEY (") + constraint_PKColumnNames() + QStringLiteral(")");
    case ctForeignKey: {
        QString parentName;
        QString parentColumns;
        QString childColumns;
        if (auto* relationship = dynamic_cast<IBRNDictionaryRelationship*>(Owner)) {
            auto* parent = dynamic_cast<TBRNEntity*>(relationship->GetParentEntity());
            auto* child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
            if (parent)
                parentName = parent->GetName();
            if (const auto* keys = dynamic_cast<const IBRNRelationshipKeys*>(Owner)) {
                QStringList parentIDs;
                QStringList childIDs;
                // Both lists are filled in the same pass, so position i on each side comes from
                // the same pair. The child columns are taken from the pairs here, whereas
                // GetDefinitionText takes them from AttributeIDs.
                for (int i = 0; i < keys->GetKeyPairCount(); ++i) {
                    parentIDs.append(keys->GetPairKeyID(i));
                    childIDs.append(keys->GetPairForeignKeyID(i));
                }
                parentColumns = constraint_NamesOfIDs(parent, parentIDs);
                childColumns = constraint_NamesOfIDs(child, childIDs);
            }
        }
        return QStringLiteral("FOREIGN KEY (") + childColumns + QStringLiteral(") REFERENCES ") + parentName
               + QStringLiteral("(") + parentColumns + QStringLiteral(")");
    }
    default:
        return QString();
    }
}

QString TBRNConstraint::GetQuotedColumnList() const
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    // Without settings the delimiters are empty, and GetQuotedNamesText then returns the names as
    // they are.
    return GetAttributeIDs().GetQuotedNamesText(s ? s->DELIMITERDDLBEGIN : QString(),
                                                s ? s->DELIMITERDDLEND : QString());
}

QString TBRNConstraint::GetTargetExpression() const
{
    QString result = Value;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (ConstraintType == ctCheck) {
        if (const auto* attribute = dynamic_cast<const TBRNAttribute*>(Owner)) {
            QStringList literals;
            // The literals have to be out of the way before VALUE is replaced and back before the
            // quotes are adapted. For the column Price, VALUE <> 'VALUE' becomes Price <> 'VALUE'.
            // For a domain's check, which has no column of its own, the word VALUE stays.
            result = constraint_ProtectLiterals(result, literals);
            result = constraint_ReplaceValueWord(result, constraint_CheckColumnName(attribute));
            result = constraint_RestoreLiterals(result, literals);
        }
        if (s) {
            const QString quote = s->QUOTE;
            // The expression is entered with single quotes. A target whose QUOTE is a double quote
            // gets 'A' as "A"; for a target with single quotes, double ones are turned into single
            // ones unless they delimit identifiers.
            if (quote != QLatin1String("'")) {
                result.replace(QLatin1Char('\''), quote);
            } else if (s->DELIMITERDDLBEGIN != QLatin1String("\"")) {
                // Where the double quote delimits identifiers ("Price" > 0) it
                // must stay: turning it into a string quote would compare a
                // literal instead of the column.
                result.replace(QLatin1Char('"'), QLatin1Char('\''));
            }
        }
        return result;
    }
    if (ConstraintType == ctDefault && !result.isEmpty()) {
        TBRNDataType* dataType = constraint_DataTypeOfOwner(Owner);
        if (!dataType)
            return result;
        // Square brackets mark a default to be passed on literally: [GETDATE()] yields GETDATE()
        // even for a column whose type would have it formatted. This test must stay ahead of the
        // type rules, or the brackets would reach the formatter.
        if (result.size() >= 2 && result.startsWith(QLatin1Char('[')) && result.endsWith(QLatin1Char(']')))
            return result.mid(1, result.size() - 2);
        if (!s)
            return result;
        // TRUE or FALSE may stand anywhere in the text and in any case, so quoted spellings are
        // caught too. Bit columns are handled before the type groups because such a word needs
        // quoting, whatever group the type belongs to.
        if (DbObjSameTextAscii(dataType->GetPropertyValue(QStringLiteral("DataType")), QStringLiteral("BIT"))
            && (result.contains(QLatin1String("TRUE"), Qt::CaseInsensitive)
                || result.contains(QLatin1String("FALSE"), Qt::CaseInsensitive)))
            return s->QuoteStringLiteral(result, false);
        const int group = dataType->GetTypeGroup();
        // Just these groups have their default shaped by the target's rules; for the others the
        // text goes out as entered.
        if (group == 1 || group == 2 || group == 3 || group == 4 || group == 7)
            return s->FormatDefaultLiteral(result, group);
        return result;
    }
    return result;
}

bool TBRNConstraint::GetColumnIDsFromExpression(const QString& expression, QStringList& list) const
{
    // For anything but a table check the caller's list is left as it was. Past this point it is
    // emptied and refilled in the table's column order, not in the order of the expression, and
    // the result tells whether a column was found.
    if (ConstraintType != ctCheck || Level != clTable)
        return false;
    list.clear();
    TBRNEntity* entity = GetEntity();
    if (!entity)
        return false;
    for (int i = 0; i < entity->Attributes.Count(); ++i) {
        const TBRNNamedObject* attribute = entity->Attributes.GetObject(i);
        const QString name = attribute->GetName();
        if (!name.isEmpty() && expression.contains(name, Qt::CaseInsensitive))
            list.append(attribute->ID);
    }
    return !list.isEmpty();
}

QString TBRNConstraint::GetAddConstraintTemplate() const
{
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    if (!s)
        return QString();
    switch (ConstraintType) {
    case ctCheck:
        return s->SQLAddCheckConstraint;
    case ctUnique:
        return s->SQLAddUniqueConstraint;
    case ctPrimaryKey:
        return s->SQLAddPKConstraint;
    case ctForeignKey:
        return s->SQLAddFKConstraint;
    case ctNotNull:
        return s->SQLAddNotNullConstraint;
    case ctDefault:
        return s->SQLAddDefaultConstraint;
    default:
        return QString();
    }
}

QString TBRNConstraint::GetAddSQL() const
{
    // The statement is built by the installed SQL text builder, so the model alone gives an empty
    // text. The cast is needed because the builder takes a non-const constraint.
    IBRNModelSQLText* builder = GetModelSQLText();
    return builder ? builder->ConstraintAddSQL(const_cast<TBRNConstraint*>(this)) : QString();
}

QString TBRNConstraint::GetDisplayName() const
{
    // A relationship's constraint is shown under its child table, such as Orders.FK1. Others use
    // the owner's display name, so a column constraint reads Orders.Price.CK1. If the target
    // supports no name for it, the text ends with the dot.
    if (GetOwnerRelationship()) {
        const TBRNEntity* entity = GetEntity();
        return (entity ? entity->GetName() : QString()) + QLatin1Char('.') + GetName();
    }
    const auto* owner = dynamic_cast<const TBRNNamedObject*>(Owner);
    return (owner ? owner->GetDisplayName() : QString()) + QLatin1Char('.') + GetName();
}

void TBRNConstraint::GetColumnTexts(QStringList& strings) const
{
    strings.clear();
    strings << ID << ConstraintTypeName(ConstraintType) << GetName() << GetDefinitionText();
}

QString TBRNConstraint::GetPropertyValue(const QString& propertyName) const
{
    QString result = TBRNDatabaseObject::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    // Replaces the inherited answer only when the constraint has the type that the property
    // belongs to. Asking a default constraint for CHECKCONSTRAINTVALUE therefore returns what the
    // base class said.
    auto typed = [&](int type, const QString& value) {
        if (ConstraintType == type)
            result = value;
    };
    if (name == QLatin1String("ENTITYSCHEMANAME")) {
        if (const TBRNEntity* entity = GetEntity())
            result = entity->SchemaName;
    } else if (name == QLatin1String("ENTITYQUALIFIEDNAME") || name == QLatin1String("ENTITY")) {
        if (const TBRNEntity* entity = GetEntity())
            result = entity->GetUnquotedQualifiedName();
    } else if (name == QLatin1String("PKCLUSTERING")) {
        result = PKClustering;
    } else if (name == QLatin1String("CONSTRAINTDESC")) {
        result = GetSummaryText();
    } else if (name == QLatin1String("CHECKCONSTRAINT")) {
        result = Value;
    } else if (name == QLatin1String("CONSTRAINTOPTIONS")) {
        result = ConstraintOptions;
    } else if (name == QLatin1String("CONSTRAINT")) {
        result = GetDefinitionText();
    } else if (name == QLatin1String("TYPE")) {
        result = ConstraintTypeName(ConstraintType);
    } else if (name == QLatin1String("LEVEL")) {
        result = ConstraintLevelName(Level);
    } else if (name == QLatin1String("PKNAMETEMPLATE")) {
        typed(ctPrimaryKey, NameTemplate);
    } else if (name == QLatin1String("PKCONSTRAINTOPTIONS")) {
        typed(ctPrimaryKey, ConstraintOptions);
    } else if (name == QLatin1String("NOTNULLCONSTRAINTNAMETEMPLATE")) {
        typed(ctNotNull, NameTemplate);
    } else {
        static const std::array<std::pair<const char*, int>, 4> prefixes = {
            {{"CHECK", ctCheck}, {"DEFAULT", ctDefault}, {"UNIQUE", ctUnique}, {"FK", ctForeignKey}}};
        for (const auto& [prefix, type] : prefixes) {
            // Each prefix stands for three properties: DEFAULT gives
            // DEFAULTCONSTRAINTNAMETEMPLATE, DEFAULTCONSTRAINTVALUE and DEFAULTCONSTRAINTOPTIONS.
            // SetPropertyValue builds the same names, so the two tables must be changed together.
            const QString p = QString::fromLatin1(prefix) + QStringLiteral("CONSTRAINT");
            if (name == p + QStringLiteral("NAMETEMPLATE"))
                typed(type, NameTemplate);
            else if (name == p + QStringLiteral("VALUE"))
                typed(type, Value);
            else if (name == p + QStringLiteral("OPTIONS"))
                typed(type, ConstraintOptions);
        }
    }
    return result;
}

void TBRNConstraint::SetPropertyValue(const QString& propertyName, const QString& value)
{
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("PKCLUSTERING")) {
        PKClustering = value;
    } else if (name == QLatin1String("CHECKCONSTRAINT")) {
        Value = value;
    } else if (name == QLatin1String("CONSTRAINTOPTIONS")) {
        ConstraintOptions = value;
    } else if (name == QLatin1String("TYPE")) {
        // The type is given by its display name in any case, and its index becomes the number. A
        // text that matches no name leaves the type unchanged; the level below works the same way.
        for (int i = 0; i < static_cast<int>(constraint_TypeNames.size()); ++i)
            if (DbObjSameTextAscii(value, QString::fromLatin1(constraint_TypeNames[i])))
                ConstraintType = static_cast<quint8>(i);
    } else if (name == QLatin1String("LEVEL")) {
        for (int i = 0; i < static_cast<int>(constraint_LevelNames.size()); ++i)
            if (DbObjSameTextAscii(value, QString::fromLatin1(constraint_LevelNames[i])))
                Level = static_cast<quint8>(i);
    } else if (name == QLatin1String("PKNAMETEMPLATE")) {
        if (ConstraintType == ctPrimaryKey)
            SetNameTemplate(value);
    } else if (name == QLatin1String("PKCONSTRAINTOPTIONS")) {
        if (ConstraintType == ctPrimaryKey)
            ConstraintOptions = value;
    } else if (name == QLatin1String("NOTNULLCONSTRAINTNAMETEMPLATE")) {
        if (ConstraintType == ctNotNull)
            SetNameTemplate(value);
    } else {
        static const std::array<std::pair<const char*, int>, 4> prefixes = {
            {{"CHECK", ctCheck}, {"DEFAULT", ctDefault}, {"UNIQUE", ctUnique}, {"FK", ctForeignKey}}};
        for (const auto& [prefix, type] : prefixes) {
            // A property meant for another type is ignored, so a caller can offer the same name
            // and value to constraints of several types and change only the fitting ones.
            if (ConstraintType != type)
                continue;
            const QString p = QString::fromLatin1(prefix) + QStringLiteral("CONSTRAINT");
            if (name == p + QStringLiteral("NAMETEMPLATE"))
                SetNameTemplate(value);
            else if (name == p + QStringLiteral("VALUE"))
                Value = value;
            else if (name == p + QStringLiteral("OPTIONS"))
                ConstraintOptions = value;
        }
    }
}

int TBRNConstraint::GetPropertyAccess(const QString& propertyName) const
{
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("TYPE") || name == QLatin1String("LEVEL") || name == QLatin1String("OBJECTNAME"))
        return 1;
    if (name == QLatin1String("CHECKCONSTRAINT"))
        return 0;
    return TBRNDatabaseObject::GetPropertyAccess(propertyName);
}

void TBRNConstraint::ValidatePropertyValue(const QString& propertyName, const QString& value)
{
    if (DbObjUpperAscii(propertyName) != QLatin1String("OBJECTNAME"))
        return;
    // New names are validated only for constraints owned directly by a table. Unlike Check, this
    // passes the table's whole constraint list along, and -1 takes the place of the length limit
    // when there are no settings.
    auto* entity = dynamic_cast<TBRNEntity*>(Owner);
    if (!entity)
        return;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    ValidateName(value, QStringLiteral("Constraint name"), false, false, {},
                 s ? s->maxconstraintnamelength : -1, &entity->GetAllConstraints());
}

// Returns true on every path, so findings reach the caller only through the callback. It also
// changes the constraint: clustering and options that the target does not accept are cleared
// without a message. Do not call it where the model must stay as it is.
bool TBRNConstraint::Check(int, const TBRNModelMessageEvent& callback)
{
    if (!IsInUse())
        return true;
    const TBRNDatabaseSettings* s = GetDatabaseSettings();
    const QString name = GetName();
    if (!name.isEmpty() && GetEntity())
        ValidateName(name, QStringLiteral("Constraint name"), true, true, callback,
                     s ? s->maxconstraintnamelength : -1, nullptr);
    if (Level == clTable) {
        if (ConstraintType != ctForeignKey && AttributeIDs.isEmpty())
            ReportMessage(mlError,
                          QStringLiteral("%1 constraint not linked to an attribute.")
                              .arg(ConstraintTypeName(ConstraintType)),
                          callback);
        if (ConstraintType == ctCheck && Value.isEmpty())
            ReportMessage(mlError, QStringLiteral("%1 constraint has no check.").arg(QStringLiteral("Check")),
                          callback);
    }
    if (!s)
        return true;
    // The target's list is searched ignoring case, and an empty setting needs no test because it
    // asks for nothing.
    if (ConstraintType == ctPrimaryKey && !PKClustering.isEmpty()
        && !s->pkclustering.contains(PKClustering, Qt::CaseInsensitive))
        PKClustering.clear();
    // Starting from true keeps the options of a type that has no switch of its own.
    bool optionsAllowed = true;
    switch (ConstraintType) {
    case ctForeignKey:
        optionsAllowed = s->enablefkconstraintoptions;
        break;
    case ctPrimaryKey:
        optionsAllowed = s->enablepkconstraintoptions;
        break;
    case ctUnique:
        optionsAllowed = s->enableuniqueconstraintoptions;
        break;
    case ctNotNull:
        optionsAllowed = s->enablenotnullconstraintoptions;
        break;
    case ctCheck:
        optionsAllowed =
            Level == clTable ? s->enablechecktableconstraintoptions : s->enablecheckcolumnconstraintoptions;
        break;
    case ctDefault:
        optionsAllowed = s->enabledefaultconstraintoptions;
        break;
    default:
        break;
    }
    if (!optionsAllowed)
        ConstraintOptions.clear();
    return true;
}

QString TBRNConstraint::WriteProperties() const
{
    QString result;
    constraint_AppendProperties(result);
    return result;
}

void TBRNConstraint::constraint_AppendProperties(QString& result) const
{
    // Empty value, options and clustering are left out, while level, type and the column list are
    // written even when they hold nothing. A column writes the same text for constraints it has
    // not made yet, so a change to the fields or their order here must be matched there.
    AppendDatabaseProperties(result);
    if (!Value.isEmpty())
        AppendFieldValue(result, QLatin1String("VALUE"), Value);
    AppendFieldValue(result, QLatin1String("CONLEVEL"), QString::number(Level));
    AppendFieldValue(result, QLatin1String("CONTYPE"), QString::number(ConstraintType));
    if (!ConstraintOptions.isEmpty())
        AppendFieldValue(result, QLatin1String("CONOPT"), ConstraintOptions);
    if (!PKClustering.isEmpty())
        AppendFieldValue(result, QLatin1String("PKCONCLUSTERING"), PKClustering);
    AttributeIDs.AppendToText(result);
}

void TBRNConstraint::AppendElementAs(QString& out, const QString& tag) const
{
    // A class derived from the constraint may write its element its own way.
    if (typeid(*this) != typeid(TBRNConstraint) || tag.isEmpty()) {
        // WriteElement also deals with an empty tag. The direct way below appends to the output
        // without building the element as a separate text first.
        out += WriteElement(tag);
        return;
    }
    AppendOpeningTag(out, tag);
    constraint_AppendProperties(out);
    AppendClosingTag(out, tag);
}

bool TBRNConstraint::ReadProperties(const QString& text)
{
    const XMLTagList tags(text);
    // The tags are located once and the fields then looked up by range, here the whole text. The
    // same reader can serve a constraint lying inside a larger text, given its start and limit.
    ReadConstraintFields(tags, 0, text.size());
    return true;
}

void TBRNConstraint::ReadConstraintFields(const XMLTagList& tags, qsizetype from, qsizetype limit)
{
    ReadDatabaseFields(tags, from, limit);
    // Each field as a read from the start of the text finds it.
    static const XMLTagNames names({QStringLiteral("VALUE"), QStringLiteral("CONLEVEL"), QStringLiteral("CONTYPE"),
                                    QStringLiteral("CONOPT"), QStringLiteral("PKCONCLUSTERING"),
                                    QStringLiteral("ATTRIBUTEIDS")},
                                   {QString(), QStringLiteral("0"), QStringLiteral("0")},
                                   // The numbers and the column list are read where they stand.
                                   0b100110);
    // Entry i belongs to name i. The second list above gives the defaults by position, so a
    // missing level or type reads as 0, Unknown. The mask counts from its lowest bit: bits 1, 2
    // and 5 are CONLEVEL, CONTYPE and ATTRIBUTEIDS. A new field has to be fitted into the names,
    // the defaults, the mask and this array alike.
    QString values[6];
    tags.FirstValues(names, from, limit, values);
    Value = XMLUnescape(values[0]);
    Level = static_cast<quint8>(ModelStrToInt(values[1]));
    ConstraintType = static_cast<quint8>(ModelStrToInt(values[2]));
    ConstraintOptions = XMLUnescape(values[3]);
    PKClustering = XMLUnescape(values[4]);
    AttributeIDs.LoadFromText(values[5]);
    if (auto* entity = dynamic_cast<TBRNEntity*>(Owner)) {
        // Runs last because the constraint's ID and its column IDs must have been read before they
        // can be converted. Both conversions use the table's ID, so the table needs its final ID
        // by then. Constraints of columns and relationships keep the IDs as read.
        SetID(ConvertNumericID(ID, QStringLiteral("CON"), entity->ID));
        for (QString& id : AttributeIDs)
            id = ConvertNumericID(id, QStringLiteral("ATTR"), entity->ID);
    }
}

// ---------------------------------------------------------------------------
// TBRNConstraintsList

TBRNConstraintsList::TBRNConstraintsList(bool ownsObjects) : TBRNDatabaseObjectsList(ownsObjects)
{
    Kind = okConstraint;
}

TBRNConstraint* TBRNConstraintsList::GetConstraint(int index) const
{
    // The cast is unchecked, so the list must hold nothing but constraints.
    return static_cast<TBRNConstraint*>(GetObject(index));
}

bool TBRNConstraintsList::IsNameUnique(const QString& name, const TBRNNamedObject* except) const
{
    // Empty names may repeat, since every constraint whose kind the target cannot name answers
    // with one.
    if (name.isEmpty())
        return true;
    return TBRNDatabaseObjectsList::IsNameUnique(name, except);
}

TBRNNamedObject* TBRNConstraintsList::FindCounterpart(const TBRNNamedObject* object) const
{
    const auto* constraint = dynamic_cast<const TBRNConstraint*>(object);
    if (!constraint)
        return nullptr;
    const auto* owner = dynamic_cast<const TBRNNamedObject*>(constraint->Owner);
    const QString ownerID = owner ? owner->ID : QString();
    for (TBRNNamedObject* item : m_items) {
        const auto* candidate = dynamic_cast<const TBRNConstraint*>(item);
        if (!candidate)
            continue;
        const auto* candidateOwner = dynamic_cast<const TBRNNamedObject*>(candidate->Owner);
        // Owner, type and level must all agree before anything else is compared. Two constraints
        // without a named owner agree on the empty ID.
        if ((candidateOwner ? candidateOwner->ID : QString()) != ownerID
            || candidate->ConstraintType != constraint->ConstraintType || candidate->Level != constraint->Level)
            continue;
        // A column constraint is recognized by its first column, so it is found even if its own ID
        // differs; two with no columns also match. At other levels the constraint's ID decides,
        // because one table can have several checks or unique constraints.
        if (constraint->Level == clColumn) {
            const QString a = constraint->AttributeIDs.isEmpty() ? QString() : constraint->AttributeIDs.first();
            const QString b = candidate->AttributeIDs.isEmpty() ? QString() : candidate->AttributeIDs.first();
            if (a == b)
                return item;
        } else if (candidate->ID == constraint->ID) {
            return item;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Links to the neighbouring units

namespace {

TBRNPackageItemLookup& constraint_PackageLookup()
{
    // A local static is created at the first call, so the callback can be set during start-up
    // whatever order the units are initialized in. The expander below is held the same way.
    static TBRNPackageItemLookup lookup;
    return lookup;
}

TBRNNameTemplateExpander& constraint_Expander()
{
    static TBRNNameTemplateExpander expander;
    return expander;
}

} // namespace

void SetPackageItemLookup(TBRNPackageItemLookup lookup)
{
    // One lookup serves the whole program, and setting another replaces it for all constraints and
    // columns at once.
    constraint_PackageLookup() = std::move(lookup);
}

const TBRNPackageItemLookup& GetPackageItemLookup()
{
    // The reference leads to the stored lookup itself, so a later replacement shows through it.
    // Before the first SetPackageItemLookup it is a default-constructed value.
    return constraint_PackageLookup();
}

void SetNameTemplateExpander(TBRNNameTemplateExpander expander)
{
    constraint_Expander() = std::move(expander);
}

QString ExpandObjectNameTemplate(const TBRNNamedObject* object, const QString& nameTemplate)
{
    const TBRNNameTemplateExpander& expander = constraint_Expander();
    // With no expander installed the template itself serves as the name, so the model works
    // without the unit that fills templates.
    return expander ? expander(object, nameTemplate) : nameTemplate;
}
