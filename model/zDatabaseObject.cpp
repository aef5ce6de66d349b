/*
 * Gives database objects their stored fields, name forms, name validation and text serialization,
 * and gives their lists searching, sorting and clash handling. An object holds no target
 * definition itself: it climbs its owners to the data dictionary at each call, and quoting,
 * reserved words, schema access and name limits follow from what it finds there. Assigning,
 * reading and writing run the inherited step first and then handle the fields of the own class.
 * The list methods that work on qualified names share one key, the upper-cased unquoted qualified
 * name from GetSortKey. MakeTemplatedNamesUnique belongs before CheckUniqueQualifiedNames, which
 * reports the clashes that remain.
 */
#include "model/zDatabaseObject.h"

#include "foundation/StringUtils.h"
#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/ModelPersistence.h"
#include "model/NameChecks.h"
#include "model/SLDatatypes.h"
#include "model/zDataDictionary.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <typeinfo>

namespace {

// Line breaks of a code text as CR LF (a lone CR or LF becomes CR LF).
QString dbobj_NormalizeLineBreaks(const QString& text)
{
    // Only a lone CR or LF makes the text longer, by one character each, so the 16 spare
    // characters cover a text with few of them. Example: "a\nb\r\nc" has 6 characters and gives
    // "a\r\nb\r\nc" with 7.
    QString result;
    result.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            result += QLatin1String("\r\n");
            // The LF of an existing pair is skipped here; otherwise the next round would see it as
            // a lone LF and turn one line break into two.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            result += QLatin1String("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

QString DbObjUpperAscii(const QString& text)
{
    return UpperAZ(text);
}

bool DbObjSameTextAscii(const QString& a, const QString& b)
{
    return SameTextAZ(a, b);
}

// ---------------------------------------------------------------------------
// TBRNDatabaseObject

TBRNDatabaseObject::TBRNDatabaseObject(TBRNPersistent* owner) : TBRNNamedObject(owner) {}

TBRNDatabaseObject::~TBRNDatabaseObject() = default;

// A source of another class still hands over what the inherited Assign takes from it, but none of
// the fields below. The run states and difference flags are copied along with the stored texts, so
// a copy made during a script run or comparison starts with the state of its source.
void TBRNDatabaseObject::Assign(const TBRNPersistent* source)
{
    TBRNNamedObject::Assign(source);
    if (const auto* other = dynamic_cast<const TBRNDatabaseObject*>(source)) {
        if (other == this)
            return;
        SchemaName = other->SchemaName;
        GenerationState = other->GenerationState;
        DiffChanged = other->DiffChanged;
        DiffOnlyInArgument = other->DiffOnlyInArgument;
        DiffOnlyInReceiver = other->DiffOnlyInReceiver;
        DiffMoved = other->DiffMoved;
        DiffInserted = other->DiffInserted;
        Comment = other->Comment;
        CommentState = other->CommentState;
        Note = other->Note;
    }
}

QString TBRNDatabaseObject::GetDescription() const
{
    return Comment;
}

void TBRNDatabaseObject::SetDescription(const QString& text)
{
    Comment = text;
}

namespace {

// The data dictionary when `owner` is one of exactly that class, the usual
// owner of a top-level object: told by its type at once, where a cast would
// search the class tree (the check asks for every column several times).
TBRNDataDictionary* dbobj_PlainDictionary(TBRNPersistent* owner)
{
    // The null test must come first, since typeid of a dereferenced null pointer throws. The
    // comparison is exact: a class derived from the dictionary gives nullptr here, and the callers
    // then find it through the slower cast of the root owner.
    return owner && typeid(*owner) == typeid(TBRNDataDictionary) ? static_cast<TBRNDataDictionary*>(owner)
                                                                 : nullptr;
}

} // namespace

TBRNDatabaseSettings* TBRNDatabaseObject::GetDatabaseSettings() const
{
    // The three steps go from the most frequent owner to the rarest. For a column owned by a
    // table, this step fails, the next one asks the table, and the table succeeds here if the
    // dictionary owns it directly.
    if (TBRNDataDictionary* dd = dbobj_PlainDictionary(Owner))
        return dd->DatabaseSettings.get();
    // The call is virtual, so an owner class that overrides it also decides for the objects below
    // it. The search ends here even if the owner answers nullptr.
    if (const auto* owner = dynamic_cast<const TBRNDatabaseObject*>(Owner))
        return owner->GetDatabaseSettings();
    // Reached when the direct owner is neither a plain dictionary nor a database object, for
    // instance a list, or when there is no owner.
    if (auto* dd = dynamic_cast<TBRNDataDictionary*>(GetRootOwner()))
        return dd->DatabaseSettings.get();
    return nullptr;
}

// Climbs in the same three steps as GetDatabaseSettings; the two must stay alike, or an object
// could get its types from a different place than its quoting rules.
TSLDatatypes* TBRNDatabaseObject::GetDataTypes() const
{
    if (TBRNDataDictionary* dd = dbobj_PlainDictionary(Owner))
        return dd->DataTypes.get();
    if (const auto* owner = dynamic_cast<const TBRNDatabaseObject*>(Owner))
        return owner->GetDataTypes();
    if (auto* dd = dynamic_cast<TBRNDataDictionary*>(GetRootOwner()))
        return dd->DataTypes.get();
    return nullptr;
}

QString TBRNDatabaseObject::GetQualifiedName() const
{
    // Both parts are joined as stored, including delimiters they may carry: schema sales and name
    // customer give sales.customer.
    return SchemaName.isEmpty() ? GetName() : SchemaName + QLatin1Char('.') + GetName();
}

// Names are quoted part by part and never cleaned: a quote, a bracket or a
// dot in a name is part of it.
QString TBRNDatabaseObject::GetQuotedName() const
{
    // The name passes through UndelimitedName before it is quoted, so that delimiters already
    // stored with it do not end up inside a second pair. Without settings the stored name is
    // returned unchanged.
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->QuoteDDLIdentifier(GetUnquotedName()) : GetName();
}

QString TBRNDatabaseObject::GetUnquotedName() const
{
    return UndelimitedName(GetName());
}

QString TBRNDatabaseObject::GetQuotedQualifiedName() const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return GetQualifiedName();
    if (SchemaName.isEmpty())
        return GetQuotedName();
    // Schema and name are quoted separately. Quoting the joined text would make the dot part of
    // one long identifier instead of the separator between two.
    return settings->QuoteDDLIdentifier(UndelimitedName(SchemaName)) + QLatin1Char('.') + GetQuotedName();
}

QString TBRNDatabaseObject::GetUnquotedQualifiedName() const
{
    return SchemaName.isEmpty() ? GetUnquotedName()
                                : UndelimitedName(SchemaName) + QLatin1Char('.') + GetUnquotedName();
}

QString TBRNDatabaseObject::GetDMLQuotedQualifiedName() const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!settings)
        return GetQualifiedName();
    // Built like GetQuotedQualifiedName, but both parts go through QuoteDMLIdentifier.
    // GetQuotedName cannot be reused for the name part because it applies the DDL rule.
    if (SchemaName.isEmpty())
        return settings->QuoteDMLIdentifier(GetUnquotedName());
    return settings->QuoteDMLIdentifier(UndelimitedName(SchemaName)) + QLatin1Char('.')
           + settings->QuoteDMLIdentifier(GetUnquotedName());
}

QString TBRNDatabaseObject::GetDMLUnquotedQualifiedName() const
{
    return GetUnquotedQualifiedName();
}

QString TBRNDatabaseObject::GetDisplayName() const
{
    return GetUnquotedQualifiedName();
}

bool TBRNDatabaseObject::IsReservedName(const QString& name) const
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // An empty name and an object without a target definition both count as not reserved, so
    // callers need no test of their own.
    return settings && !name.isEmpty() && IsListedWord(name, settings->ReservedWords);
}

void CheckTextCharacters(TBRNDatabaseObject* object, const QString& text, const QString& what,
                         const TBRNModelMessageEvent& callback)
{
    // QString holds UTF-16, where a character above U+FFFF takes two surrogate units; U+1F600, for
    // example, is D83D DE00. Finding one surrogate is therefore enough, and a text gives at most
    // one warning however many such characters it has.
    const TBRNDatabaseSettings* settings = object->GetDatabaseSettings();
    if (settings && settings->basicplanenames
        && std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSurrogate(); }))
        object->ReportMessage(mlWarning,
                              QStringLiteral("The %1 of \"%2\" contains a character that the target cannot hold.")
                                  .arg(what, object->GetName()),
                              callback);
}

void CheckCommentCharacters(TBRNDatabaseObject* object, const TBRNModelMessageEvent& callback)
{
    CheckTextCharacters(object, object->Comment, QStringLiteral("comment"), callback);
}

bool TBRNDatabaseObject::Check(int option, const TBRNModelMessageEvent& callback)
{
    // A reserved word gives a warning only and leaves the result of the inherited check as it is,
    // unlike ValidateNameSteps, which reports the same finding as an error.
    const bool result = TBRNNamedObject::Check(option, callback);
    const QString name = GetName();
    if (IsReservedName(name))
        ReportMessage(mlWarning, QStringLiteral("Name \"%1\" contains a reserved word.").arg(name), callback);
    return result;
}

// The tests do not stop at the first failure: while ReportMessage returns, one name can collect
// several errors in the order below. Nothing is returned, so a caller learns of a failure only
// through the message or the exception.
void TBRNDatabaseObject::ValidateNameSteps(const QString& name, const QString& caption, bool skipUniqueCheck,
                                           bool allowEmpty, const TBRNModelMessageEvent& callback,
                                           int maxLength, const TBRNDatabaseObjectsList* siblings,
                                           bool qualified)
{
    // A name of blanks alone counts as empty. If empty is allowed, none of the later tests run; if
    // not, the error is reported and the tests go on with the blank name.
    const bool empty = name.trimmed().isEmpty();
    if (allowEmpty && empty)
        return;
    if (empty)
        ReportMessage(mlError, QStringLiteral("%1 may not be empty.").arg(caption), callback);
    // Passing this as the exception keeps an object from clashing with itself when its present
    // name is validated again. For the qualified test the name must already be in the unquoted
    // form, such as sales.customer, because the list compares it as given.
    if (siblings && !skipUniqueCheck) {
        const bool unique = qualified ? siblings->IsQualifiedNameUnique(name, this)
                                      : siblings->IsNameUnique(name, this);
        if (!unique)
            ReportMessage(mlError, QStringLiteral("%1 \"%2\" is not unique.").arg(caption, name), callback);
    }
    // The length a server counts: the part after the last dot (a schema or
    // owner never counts), in UTF-8 bytes (a server that counts characters
    // holds at least as many).
    const QString own = StripQualifier(name);
    // Example with a maximum of 5: sales.größe is cut to größe, which has 5 characters but 7
    // bytes, since ö and ß take two bytes each, and is reported. A maximum of 0 rejects any name
    // that is not empty.
    if (maxLength >= 0 && own.toUtf8().size() > maxLength)
        ReportMessage(mlError,
                      QStringLiteral("%1 \"%2\" is too long. Max length is %3.").arg(caption, name).arg(maxLength),
                      callback);
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    // The loop runs over the forbidden characters, not over the name, and stops at the first hit.
    // A name with several of them gives one error, naming the one that comes first in the
    // settings.
    if (settings)
        for (const QChar ch : settings->invalidobjectnamechars)
            if (own.contains(ch)) {
                ReportMessage(mlError,
                              QStringLiteral("%1 \"%2\" contains the character %3, which the target does not allow "
                                             "in names.")
                                  .arg(caption, name, ch),
                              callback);
                break;
            }
    if (settings && settings->basicplanenames
        && std::any_of(own.cbegin(), own.cend(), [](QChar ch) { return ch.isSurrogate(); }))
        ReportMessage(mlError,
                      QStringLiteral("%1 \"%2\" contains a character that the target cannot hold in a name.")
                          .arg(caption, name),
                      callback);
    if (IsReservedName(name))
        ReportMessage(mlError, QStringLiteral("%1 \"%2\" contains a reserved word.").arg(caption, name), callback);
}

void TBRNDatabaseObject::ValidateName(const QString& name, const QString& caption, bool skipUniqueCheck,
                                      bool allowEmpty, const TBRNModelMessageEvent& callback, int maxLength,
                                      const TBRNDatabaseObjectsList* siblings)
{
    ValidateNameSteps(name, caption, skipUniqueCheck, allowEmpty, callback, maxLength, siblings, false);
}

void TBRNDatabaseObject::ValidateQualifiedName(const QString& name, const QString& caption, bool skipUniqueCheck,
                                               bool allowEmpty, const TBRNModelMessageEvent& callback,
                                               int maxLength, const TBRNDatabaseObjectsList* siblings)
{
    ValidateNameSteps(name, caption, skipUniqueCheck, allowEmpty, callback, maxLength, siblings, true);
}

void TBRNDatabaseObject::GetNameTemplateObjects(QList<TBRNNamedObject*>&) const {}

QString TBRNDatabaseObject::GetPropertyValue(const QString& propertyName) const
{
    // The inherited value is fetched first and stays in force where no branch below replaces it,
    // for example for OWNERNAME when the owner is not a database object.
    QString result = TBRNNamedObject::GetPropertyValue(propertyName);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("OWNERNAME")) {
        if (const auto* owner = dynamic_cast<const TBRNDatabaseObject*>(Owner))
            result = owner->GetUnquotedQualifiedName();
    } else if (name == QLatin1String("SCHEMANAME")) {
        result = SchemaName;
    } else if (name == QLatin1String("COMMENT") || name == QLatin1String("DESCRIPTION")) {
        result = Comment;
    } else if (name == QLatin1String("NOTE")) {
        result = Note;
    } else if (name == QLatin1String("POS")) {
        // An object whose owner is not a list answers 0; in a list the answer is its index as
        // text.
        result = QStringLiteral("0");
        if (const auto* list = dynamic_cast<const TBRNNamedObjectsList*>(Owner))
            result = QString::number(list->IndexOf(this));
    } else if (name == QLatin1String("PHYSOBJECTDESC")) {
        result = ObjectKindDatabaseTerm(Kind);
    } else if (name == QLatin1String("GETNONQUOTEDQUALIFIEDNAME")) {
        result = GetUnquotedQualifiedName();
    } else if (propertyName.startsWith(QLatin1String("udp_")) && result.isEmpty()
               && UserDefinedProperties.IndexOf(propertyName) < 0) {
        // An unset user-defined property shows the default of its definition.
        if (auto* dd = dynamic_cast<TBRNDataDictionary*>(GetRootOwner()))
            if (TBRNNamedObject* def = dd->FindUserDefinedProperty(propertyName))
                result = def->GetPropertyValue(QStringLiteral("DefaultValue"));
    }
    return result;
}

void TBRNDatabaseObject::SetPropertyValue(const QString& propertyName, const QString& value)
{
    TBRNNamedObject::SetPropertyValue(propertyName, value);
    const QString name = DbObjUpperAscii(propertyName);
    if (name == QLatin1String("SCHEMANAME")) {
        SchemaName = value;
    } else if (name == QLatin1String("COMMENT")) {
        Comment = value;
    } else if (name == QLatin1String("NOTE")) {
        Note = value;
    } else if (name == QLatin1String("POS")) {
        if (auto* list = dynamic_cast<TBRNNamedObjectsList*>(Owner)) {
            const int from = list->IndexOf(this);
            int to = ModelStrToInt(value);
            // A target outside the list is pulled to the nearest end: with 4 items, 9 becomes 3
            // and -2 becomes 0.
            to = qBound(0, to, list->Count() - 1);
            // A negative index means the owner list does not hold this object, so there is nothing
            // to move; an unchanged position is left alone so that Move runs only for a real
            // change.
            if (from >= 0 && from != to)
                list->Move(from, to);
        }
    }
}

int TBRNDatabaseObject::GetPropertyAccess(const QString& propertyName) const
{
    if (DbObjUpperAscii(propertyName) == QLatin1String("SCHEMANAME")) {
        // Without a target definition schemas are kept editable.
        const TBRNDatabaseSettings* settings = GetDatabaseSettings();
        // The condition groups as (no settings or schemas enabled), which gives 0; only a target
        // definition with schemas switched off gives 2.
        return !settings || settings->enableschemas ? 0 : 2;
    }
    return TBRNNamedObject::GetPropertyAccess(propertyName);
}

QString TBRNDatabaseObject::WriteProperties() const
{
    QString result;
    AppendDatabaseProperties(result);
    return result;
}

void TBRNDatabaseObject::AppendDatabaseProperties(QString& out) const
{
    AppendNamedProperties(out);
    AppendFieldValue(out, QLatin1String("SCHEMA"), SchemaName);
    AppendFieldValue(out, QLatin1String("DESC"), Comment);
    AppendFieldValue(out, QLatin1String("NOTE"), Note);
}

bool TBRNDatabaseObject::ReadProperties(const QString& text)
{
    const XMLTagList tags(text);
    // The whole text is the search range here. ReadDatabaseFields takes the range as arguments so
    // that a caller with an existing tag list can read one section of it without building the list
    // again.
    ReadDatabaseFields(tags, 0, text.size());
    return true;
}

void TBRNDatabaseObject::ReadDatabaseFields(const XMLTagList& tags, qsizetype from, qsizetype limit)
{
    ReadNamedFields(tags, from, limit);
    // The order of the names fixes the meaning of the values array below: 0 is the schema, 1 the
    // comment, 2 the note. A new field needs a place in both, and a larger array. The name table
    // is static, so it is built once for all objects.
    static const XMLTagNames names({QStringLiteral("SCHEMA"), QStringLiteral("DESC"), QStringLiteral("NOTE")});
    QString values[3];
    tags.FirstValues(names, from, limit, values);
    // All three fields are overwritten, so reading into an object that is already filled keeps
    // none of its earlier texts.
    SchemaName = XMLUnescape(values[0]);
    Comment = XMLUnescape(values[1]);
    Note = XMLUnescape(values[2]);
}

// ---------------------------------------------------------------------------
// TBRNObjectWithConnections

TBRNObjectWithConnections::TBRNObjectWithConnections(TBRNPersistent* owner) : TBRNDatabaseObject(owner) {}

void TBRNObjectWithConnections::GetChildObjects(int, QList<TBRNNamedObject*>&) const {}

void TBRNObjectWithConnections::ClearKeyChangeRecord() {}

// ---------------------------------------------------------------------------
// TBRNCodeObject

TBRNCodeObject::TBRNCodeObject(TBRNPersistent* owner) : TBRNDatabaseObject(owner) {}

void TBRNCodeObject::Assign(const TBRNPersistent* source)
{
    TBRNDatabaseObject::Assign(source);
    // The text is taken through the virtual GetCode, so a source class that overrides it hands
    // over the code it presents, which then becomes the plain stored text of this object.
    if (const auto* other = dynamic_cast<const TBRNCodeObject*>(source); other && other != this)
        Code = other->GetCode();
}

QString TBRNCodeObject::GetCode() const
{
    return Code;
}

QString TBRNCodeObject::GetPropertyValue(const QString& propertyName) const
{
    if (DbObjUpperAscii(propertyName) == QLatin1String("CODE"))
        return GetCode();
    return TBRNDatabaseObject::GetPropertyValue(propertyName);
}

void TBRNCodeObject::SetPropertyValue(const QString& propertyName, const QString& value)
{
    // The inherited setter sees every property first, CODE included. The code is stored as given;
    // its line breaks are made uniform when it is read in ReadProperties.
    TBRNDatabaseObject::SetPropertyValue(propertyName, value);
    if (DbObjUpperAscii(propertyName) == QLatin1String("CODE"))
        Code = value;
}

int TBRNCodeObject::GetPropertyAccess(const QString& propertyName) const
{
    if (DbObjUpperAscii(propertyName) == QLatin1String("COMMENT"))
        return 2;
    return TBRNDatabaseObject::GetPropertyAccess(propertyName);
}

QString TBRNCodeObject::WriteProperties() const
{
    // GetCode is used here rather than the field, so an override decides what is saved, while
    // ReadProperties always fills the field.
    return TBRNDatabaseObject::WriteProperties() + WriteFieldValue(QStringLiteral("CODE"), GetCode());
}

bool TBRNCodeObject::ReadProperties(const QString& text)
{
    const bool result = TBRNDatabaseObject::ReadProperties(text);
    int position = 1;
    QString code;
    ReadFieldValue(QStringLiteral("CODE"), position, text, code);
    // Makes the stored code independent of the line-break style in the text that was read, so two
    // copies that differ only in that style compare equal.
    Code = dbobj_NormalizeLineBreaks(code);
    return result;
}

// ---------------------------------------------------------------------------
// TBRNDatabaseObjectsList

TBRNDatabaseObjectsList::TBRNDatabaseObjectsList(bool ownsObjects) : TBRNNamedObjectsList(ownsObjects) {}

bool TBRNDatabaseObjectsList::IsNameUnique(const QString& name, const TBRNNamedObject* except) const
{
    return TBRNNamedObjectsList::IsNameUnique(name, except);
}

bool TBRNDatabaseObjectsList::IsQualifiedNameUnique(const QString& name, const TBRNNamedObject* except) const
{
    // The name is only upper-cased, never stripped of quotes. Schemas take part, so customer and
    // sales.customer are different names here.
    const QString key = DbObjUpperAscii(name);
    for (TBRNNamedObject* object : m_items) {
        if (object == except)
            continue;
        if (DbObjUpperAscii(GetSortKey(object)) == key)
            return false;
    }
    return true;
}

TBRNNamedObject* TBRNDatabaseObjectsList::FindByClassAndQualifiedName(TBRNNamedObjectClass cls,
                                                                      const QString& name) const
{
    // The name as given first (a quote in a name is part of it), then the
    // name written with delimiters ("sales"."customer") without them.
    const QString exact = DbObjUpperAscii(name);
    const QString stripped = DbObjUpperAscii(RemoveQuoteChars(name));
    // The first pass covers the whole list before the second begins, so an object that really has
    // quotes in its name wins over one that matches only without them, wherever they stand. A null
    // class accepts objects of any class.
    for (const QString& key : {exact, stripped}) {
        for (TBRNNamedObject* object : m_items) {
            if (cls && !object->IsClass(cls))
                continue;
            if (GetSortKey(object) == key)
                return object;
        }
        // Without quote characters both forms are the same, and a second pass would only repeat
        // the failed search.
        if (stripped == exact)
            break;
    }
    return nullptr;
}

TBRNNamedObject* TBRNDatabaseObjectsList::FindByQualifiedName(const QString& name) const
{
    return FindByClassAndQualifiedName(nullptr, name);
}

TBRNNamedObject* TBRNDatabaseObjectsList::FindByKindAndName(int kind, const QString& name) const
{
    // Schemas are ignored here: of two objects of the same kind and name in different schemas, the
    // one earlier in the list is returned.
    const QString key = DbObjUpperAscii(name);
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == kind && DbObjUpperAscii(object->GetName()) == key)
            return object;
    return nullptr;
}

void TBRNDatabaseObjectsList::GetObjectsOfKind(int kind, QList<TBRNNamedObject*>& list) const
{
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == kind)
            list.append(object);
}

void TBRNDatabaseObjectsList::GetNamesOfKind(int kind, QStringList& strings) const
{
    for (TBRNNamedObject* object : m_items)
        if (object->Kind == kind)
            strings.append(object->GetName());
}

void TBRNDatabaseObjectsList::GetObjectsInSchema(const QString& schema, QList<TBRNNamedObject*>& list) const
{
    // The comparison respects case, unlike the name look-ups. An empty schema collects the
    // database objects without one, and objects of other classes are passed over.
    for (TBRNNamedObject* object : m_items)
        if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object); db && db->SchemaName == schema)
            list.append(object);
}

void TBRNDatabaseObjectsList::GetObjectsWithDuplicateNames(QList<TBRNNamedObject*>& list) const
{
    QSet<QString> seen;
    for (TBRNNamedObject* object : m_items) {
        const QString key = DbObjUpperAscii(object->GetName());
        if (!seen.contains(key)) {
            seen.insert(key);
            continue;
        }
        // The outer loop meets each object once, so a later bearer of a name is added without a
        // test. The first bearer would come up again at each repetition and therefore needs the
        // contains test. For Customer, Order, CUSTOMER the result is CUSTOMER, then Customer.
        list.append(object);
        // The first object of the whole list that bears the name.
        for (TBRNNamedObject* first : m_items) {
            if (DbObjUpperAscii(first->GetName()) == key) {
                if (!list.contains(first))
                    list.append(first);
                break;
            }
        }
    }
}

void TBRNDatabaseObjectsList::GetDisplayNames(QStringList& strings) const
{
    QHash<QString, int> counts;
    for (TBRNNamedObject* object : m_items)
        ++counts[DbObjUpperAscii(object->GetName())];
    bool repeats = false;
    // The const view keeps the loop from detaching the shared hash.
    for (int n : std::as_const(counts))
        repeats = repeats || n > 1;
    if (!repeats) {
        GetNames(strings);
        return;
    }
    for (TBRNNamedObject* object : m_items) {
        const QString name = object->GetName();
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
        // Repeats are counted without schema and case: sales.Customer and hr.CUSTOMER appear as
        // "Customer (sales)" and "CUSTOMER (hr)". A repeated name without a schema stays plain.
        if (counts.value(DbObjUpperAscii(name)) > 1 && db && !db->SchemaName.isEmpty())
            strings.append(name + QStringLiteral(" (") + db->SchemaName + QLatin1Char(')'));
        else
            strings.append(name);
    }
}

QString TBRNDatabaseObjectsList::GetSortKey(const TBRNNamedObject* object)
{
    // Only a to z are folded, so names that differ in the case of an accented letter have
    // different keys and count as different names.
    if (const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object))
        return DbObjUpperAscii(db->GetUnquotedQualifiedName());
    return DbObjUpperAscii(object->GetName());
}

void TBRNDatabaseObjectsList::SortByQualifiedName()
{
    const int count = Count();
    for (int i = 0; i < count - 1; ++i) {
        int candidate = i;
        QString candidateKey = GetSortKey(m_items.at(i));
        for (int j = i + 1; j < count; ++j) {
            const QString key = GetSortKey(m_items.at(j));
            // This is a selection sort, and because equality also moves the candidate, the last of
            // several equal keys is taken. Objects with keys B, A, A become third, second, first,
            // so equal objects do not keep their order.
            if (key.compare(candidateKey, Qt::CaseInsensitive) <= 0) {
                candidate = j;
                candidateKey = key;
            }
        }
        if (candidate != i)
            Exchange(i, candidate);
    }
}

TBRNNamedObject* TBRNDatabaseObjectsList::FindCounterpart(const TBRNNamedObject* object) const
{
    if (!object)
        return nullptr;
    // The class must match as well as the ID, so an object of another class with the same ID is
    // passed over and the search goes on.
    for (TBRNNamedObject* candidate : m_items)
        if (candidate->ID == object->ID && candidate->ClassType() == object->ClassType())
            return candidate;
    return nullptr;
}

void TBRNDatabaseObjectsList::MakeTemplatedNamesUnique(const QList<TBRNNamedObject*>& objects)
{
    QList<TBRNNamedObject*> templated;
    // A template without a percent sign is a fixed text, and its object is left alone even if its
    // name clashes.
    for (TBRNNamedObject* object : objects)
        if (object && object->UseNameTemplate && object->NameTemplate.contains(QLatin1Char('%')))
            templated.append(object);
    if (templated.isEmpty())
        return;
    // How many objects hold each name, counted once.
    QHash<QString, int> holders;
    QSet<const TBRNNamedObject*> members;
    for (TBRNNamedObject* object : m_items) {
        ++holders[GetSortKey(object)];
        members.insert(object);
    }
    for (TBRNNamedObject* object : templated) {
        // The counts cover this list only, so a given object that is not in it has no entry to
        // compare and is skipped.
        if (!members.contains(object))
            continue;
        const QString key = GetSortKey(object);
        // The counts shrink as objects are renamed, so the last holder may keep its name. With A
        // and B both named customer_order, A becomes customer_order2 and the count falls to 1,
        // which leaves B unchanged. If a user-named object holds the name too, A gets 2 and B gets
        // 3.
        if (key.trimmed().isEmpty() || holders.value(key) < 2)
            continue;
        // The candidates are tried quietly; the chosen one is set with its events.
        const QString base = object->NameTemplate;
        QString chosen;
        for (int n = 2; chosen.isEmpty(); ++n) {
            object->NameTemplate = base + QString::number(n);
            const QString next = GetSortKey(object);
            // Testing for presence is enough, because a count is lowered only from 2 or more and
            // no entry ever falls to 0. Recording the new name at once keeps later objects from
            // choosing it.
            if (!holders.contains(next)) {
                --holders[key];
                holders.insert(next, 1);
                chosen = object->NameTemplate;
            }
        }
        // The original template is put back before the setter is called, so that SetNameTemplate
        // starts from the true old value and not from the last candidate tried.
        object->NameTemplate = base;
        object->SetNameTemplate(chosen);
    }
}

void TBRNDatabaseObjectsList::CheckUniqueQualifiedNames(const QString& caption, const TBRNModelMessageEvent& callback)
{
    QHash<QString, TBRNNamedObject*> firstByName;
    QList<TBRNNamedObject*> reported;
    // The list may change under a callback; walk a copy.
    const QList<TBRNNamedObject*> items = m_items;
    for (TBRNNamedObject* object : items) {
        const auto* db = dynamic_cast<const TBRNDatabaseObject*>(object);
        const QString name = db ? db->GetUnquotedQualifiedName() : object->GetName();
        // Blank names are left out, so several unnamed objects are not reported as clashing with
        // each other.
        if (name.trimmed().isEmpty())
            continue;
        const QString key = DbObjUpperAscii(name);
        TBRNNamedObject* first = firstByName.value(key, nullptr);
        if (!first) {
            firstByName.insert(key, object);
            continue;
        }
        const QString message = QStringLiteral("%1 \"%2\" is not unique.").arg(caption, name);
        // The first bearer is reported only when a second one turns up, and this test keeps a
        // third from reporting it again. For three equal names the errors come for the first, the
        // second and then the third object, each with its own spelling.
        if (!reported.contains(first)) {
            reported.append(first);
            const auto* firstDb = dynamic_cast<const TBRNDatabaseObject*>(first);
            first->ReportMessage(mlError,
                                 QStringLiteral("%1 \"%2\" is not unique.")
                                     .arg(caption, firstDb ? firstDb->GetUnquotedQualifiedName() : first->GetName()),
                                 callback);
        }
        reported.append(object);
        object->ReportMessage(mlError, message, callback);
    }
}
