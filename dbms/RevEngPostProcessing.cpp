#include "dbms/RevEngPostProcessing.h"

#include "dbms/BRNTemplateText.h"

#include "foundation/ConditionalBlocks.h"
#include "foundation/StringUtils.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/DataDictionaryHelpers.h"
#include "model/ModelConversion.h"
#include "model/ObjectKinds.h"
#include "model/SLDatatypes.h"
#include "model/ViewCodeFormat.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QHash>
#include <QRegularExpression>

namespace {

QList<TBRNEntity*> revpost_Entities(TBRNDataDictionary* dictionary)
{
    QList<TBRNNamedObject*> list;
    dictionary->GetEntities(list);
    QList<TBRNEntity*> result;
    for (TBRNNamedObject* object : list)
        if (auto* entity = dynamic_cast<TBRNEntity*>(object))
            result.append(entity);
    return result;
}

// Moves the items of a list (count of them, their IDs by idAt) into the
// order the IDs have in order.
template <typename IdAt, typename Move>
void revpost_Reorder(int count, const QStringList& order, IdAt idAt, Move move)
{
    for (int target = 0; target < order.size(); ++target)
        for (int i = target; i < count; ++i)
            if (idAt(i) == order.at(target)) {
                if (i != target)
                    move(i, target);
                break;
            }
}

// The indexes that back the table's alternate keys: those marked as such and
// the unique indexes on exactly the columns of one of its unique constraints.
// A unique index with no such constraint is itself what keeps its columns
// unique (and what a foreign key may reference): it stays.
void revpost_DeleteAlternateKeyIndexes(TBRNEntity* entity)
{
    QList<QStringList> keys;
    for (TBRNNamedObject* object : entity->GetAllConstraints()) {
        const auto* constraint = static_cast<const TBRNConstraint*>(object);
        if (constraint->ConstraintType == ctUnique && !constraint->GetAttributeIDs().isEmpty())
            keys.append(constraint->GetAttributeIDs());
    }
    for (int i = entity->Indexes.Count() - 1; i >= 0; --i) {
        TBRNIndex* index = entity->GetIndex(i);
        QStringList ids;
        index->GetAttributeIDs(ids);
        if (index->KeyKind == ikAlternateKey || (index->IndexType == QLatin1String("UNIQUE") && keys.contains(ids)))
            entity->Indexes.Delete(index);
    }
}

// The value of one whole single-quoted literal ('it''s' gives it's); false for
// any other text, such as 'a' || 'b', which starts and ends with a quote too.
// Where backslashes escape (MySQL), 'back\\slash' gives back\slash and \'
// is a quote inside the literal; \% and \_ keep their backslash.
bool revpost_LiteralValue(const QString& text, QString& value, bool backslashes)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('\'')) || !text.endsWith(QLatin1Char('\'')))
        return false;
    value.clear();
    const qsizetype last = text.size() - 1;
    for (qsizetype i = 1; i < last; ++i) {
        const QChar c = text.at(i);
        if (backslashes && c == u'\\') {
            if (i + 1 >= last)
                return false; // the closing quote is escaped
            const QChar n = text.at(++i);
            switch (n.unicode()) {
            case u'n': value.append(u'\n'); break;
            case u'r': value.append(u'\r'); break;
            case u't': value.append(u'\t'); break;
            case u'b': value.append(u'\b'); break;
            case u'0': value.append(QChar(0)); break;
            case u'Z': value.append(QChar(26)); break;
            case u'%':
            case u'_': value.append(u'\\'); value.append(n); break;
            default: value.append(n); break;
            }
            continue;
        }
        if (c == u'\'') {
            if (i + 1 >= last || text.at(i + 1) != u'\'')
                return false;
            ++i;
        }
        value.append(c);
    }
    return true;
}

// A default between quotes loses them. A single-quoted one is taken as the
// literal it is (doubled quotes inside become one), and is kept as written
// when it is more than one literal or when its value starts with a quote of
// its own, which the script would otherwise take for the literal's quote.
QString revpost_Unquote(const QString& value, bool backslashes = false)
{
    if (value.isEmpty() || value == QLatin1String("''") || value.size() < 2)
        return value;
    if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    QString literal;
    if (!revpost_LiteralValue(value, literal, backslashes))
        return value;
    if (literal.startsWith(QLatin1Char('\'')) || literal.startsWith(QLatin1Char('"')))
        return value;
    return literal;
}

// A number or a single word, which a script can hold without quotes. A sign
// stands only in front of a number: "a0eebc99-9c0b-..." (a UUID) or
// "2020-01-02" written bare would be read as a subtraction.
bool revpost_BareWord(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?$"));
    if (number.match(value).hasMatch())
        return true;
    for (const QChar c : value)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return false;
    return true;
}

// Length and precision only where the type takes them.
void revpost_NormaliseType(TBRNDataType* dataType, const TSLDatatypes* types)
{
    if (!dataType || !types || types->IndexOfListName(dataType->ListName) < 0)
        return;
    const unsigned caps = types->GetCapabilities(dataType->ListName);
    if (dataType->Length != QLatin1String("0") && !(caps & 1u))
        dataType->SetLength(QStringLiteral("0"));
    if (dataType->Precision != 0 && !(caps & 2u))
        dataType->SetPrecision(0);
}

} // namespace

void RefreshImportedEntities(TBRNDataDictionary* dictionary, QStringList* notes)
{
    if (!dictionary)
        return;
    QHash<const TBRNNamedObject*, QStringList> reordered;
    for (TBRNEntity* entity : revpost_Entities(dictionary)) {
        const QStringList written = entity->PrimaryKey->GetAttributeIDs();
        entity->SortPrimaryKey();
        const QStringList sorted = entity->PrimaryKey->GetAttributeIDs();
        if (sorted == written)
            continue;
        reordered.insert(entity, sorted);
        if (notes) {
            QStringList before;
            QStringList after;
            for (const QString& id : written)
                if (const TBRNAttribute* a = entity->FindAttributeByID(id))
                    before << a->Name;
            for (const QString& id : sorted)
                if (const TBRNAttribute* a = entity->FindAttributeByID(id))
                    after << a->Name;
            notes->append(QStringLiteral("Table \"%1\": primary key (%2) kept in the order of the table's columns "
                                         "(%3); the foreign keys that refer to it follow that order.")
                              .arg(entity->Name, before.join(QStringLiteral(", ")), after.join(QStringLiteral(", "))));
        }
    }
    if (reordered.isEmpty())
        return;
    // A server matches the referenced columns to the key's index position by
    // position (MySQL refuses a foreign key otherwise).
    QList<TBRNNamedObject*> list;
    dictionary->GetRelationships(list);
    for (TBRNNamedObject* object : list) {
        auto* relationship = dynamic_cast<TBRNRelationship*>(object);
        if (!relationship)
            continue;
        const auto key = reordered.constFind(relationship->GetParentEntity());
        if (key == reordered.constEnd() || relationship->PairCount() != key->size())
            continue;
        QStringList before;
        for (int i = 0; i < relationship->PairCount(); ++i)
            before << relationship->GetPair(i)->ForeignKeyID;
        revpost_Reorder(
            relationship->PairCount(), *key, [&](int i) { return relationship->GetPair(i)->KeyID; },
            [&](int from, int to) { relationship->Pairs.Move(from, to); });
        QStringList after;
        for (int i = 0; i < relationship->PairCount(); ++i)
            after << relationship->GetPair(i)->ForeignKeyID;
        auto* child = dynamic_cast<TBRNEntity*>(relationship->GetChildEntity());
        if (!child || after == before)
            continue;
        // The child's index on the foreign key's columns in their old order.
        for (int k = 0; k < child->Indexes.Count(); ++k) {
            TBRNIndex* index = child->GetIndex(k);
            QStringList columns;
            for (int c = 0; c < index->ColumnCount(); ++c)
                columns << index->GetColumn(c)->AttributeID;
            if (columns != before)
                continue;
            revpost_Reorder(
                index->ColumnCount(), after, [&](int c) { return index->GetColumn(c)->AttributeID; },
                [&](int from, int to) { index->Columns.Move(from, to); });
        }
    }
}

void RemoveImportedKeyIndexes(TBRNDataDictionary* dictionary, const TBRNSettingsList& options)
{
    if (!dictionary)
        return;
    const bool pk = options.GetValue(QStringLiteral("RevEngIndexesOnPK")) == QLatin1String("0");
    const bool fk = options.GetValue(QStringLiteral("RevEngIndexesOnFK")) == QLatin1String("0");
    const bool ak = options.GetValue(QStringLiteral("RevEngIndexesOnAK")) == QLatin1String("0");
    if (!pk && !fk && !ak)
        return;
    // The routines of the key-index tool: the primary key's indexes (also
    // those marked as its index), the foreign keys' non-unique indexes and
    // every unique index that is not on the primary key.
    for (TBRNEntity* entity : revpost_Entities(dictionary)) {
        if (pk)
            DeletePrimaryKeyIndexes(entity);
        if (fk)
            DeleteForeignKeyIndexes(entity);
        if (ak)
            revpost_DeleteAlternateKeyIndexes(entity);
    }
}

QString ReplaceOwnNameInCode(const QString& code, const QString& objectName, int kind)
{
    QStringList keywords;
    QString placeholder;
    if (kind == okTrigger) {
        keywords = {QStringLiteral("CREATE TRIGGER "), QStringLiteral("CREATE OR REPLACE TRIGGER ")};
        placeholder = QStringLiteral("%triggername%");
    } else if (kind == okView) {
        keywords = {QStringLiteral("CREATE VIEW "), QStringLiteral("CREATE OR REPLACE VIEW ")};
        placeholder = QStringLiteral("%viewname%");
    } else if (kind == okProcedure) {
        keywords = {QStringLiteral("CREATE PROCEDURE "), QStringLiteral("CREATE FUNCTION "),
                    QStringLiteral("CREATE OR REPLACE PROCEDURE "), QStringLiteral("CREATE OR REPLACE FUNCTION ")};
        placeholder = QStringLiteral("%procname%");
    } else {
        return code;
    }
    int position = 0;
    QString word;
    for (const QString& keyword : keywords) {
        GetWordAfter(code, keyword, position, word);
        if (position > 0)
            break;
    }
    if (position <= 0 || word.isEmpty())
        return code;
    // Code read from a server holds each "%" doubled.
    QString name = RemoveQuoteChars(TBRNTemplateText::UnescapeCodePercents(ExtractLastNamePart(word)));
    qsizetype replaced = word.size();
    if (kind == okProcedure) {
        const qsizetype paren = name.indexOf(QLatin1Char('('));
        if (paren > 0) {
            name = name.left(paren);
            replaced = word.indexOf(QLatin1Char('('));
        }
    }
    if (name.compare(RemoveQuoteChars(objectName), Qt::CaseInsensitive) != 0)
        return code;
    QString result = code;
    result.replace(position - 1, replaced, placeholder);
    return result;
}

void PostProcessImportedCode(TBRNDataDictionary* dictionary, const TBRNSettingsList& options)
{
    if (!dictionary)
        return;
    const TBRNDatabaseSettings* settings = dictionary->DatabaseSettings.get();
    const QString terminator = settings ? settings->TERMINATOR : QStringLiteral(";");
    const QString end = terminator.size() < 2 ? terminator : QStringLiteral("GO");
    const bool replaceNames = options.GetValue(QStringLiteral("DoNotReplaceNamesByParams")) != QLatin1String("1");
    QList<TBRNNamedObject*> codeObjects;
    dictionary->GetAllCodeObjects(codeObjects);
    for (TBRNNamedObject* object : codeObjects) {
        auto* codeObject = dynamic_cast<TBRNCodeObject*>(object);
        if (!codeObject)
            continue;
        QString code = TrimLinesRight(codeObject->Code.trimmed()).trimmed();
        if (!end.isEmpty() && code.endsWith(end, Qt::CaseInsensitive))
            code.chop(end.size());
        if (replaceNames)
            code = ReplaceOwnNameInCode(code, codeObject->Name, codeObject->Kind);
        // A catalogue that gives a view's query alone: the code becomes the
        // whole statement, as every target's view statement expects.
        if (codeObject->Kind == okView)
            code = ViewCodeWithHead(code);
        codeObject->Code = code;
    }
    // The data types matched against the dictionary's own target.
    ConvertDataTypes(*dictionary, QString());
    QList<TBRNNamedObject*> domains;
    dictionary->GetDomains(domains);
    for (TBRNNamedObject* object : domains) {
        auto* domain = dynamic_cast<TBRNDomain*>(object);
        if (!domain)
            continue;
        revpost_NormaliseType(domain->DataType.get(), domain->GetDataTypes());
        domain->SetDefault(revpost_Unquote(domain->GetDefault()));
    }
    const QString quote = settings ? settings->QUOTE : QStringLiteral("'");
    // A literal whose backslashes escape is decoded; the check below keeps
    // it as read unless the script writes the decoded value back the same.
    const bool backslashes = settings && settings->BACKSLASHESCAPES;
    for (TBRNEntity* entity : revpost_Entities(dictionary)) {
        for (int i = 0; i < entity->AttributeCount(); ++i) {
            TBRNAttribute* attribute = entity->GetAttribute(i);
            revpost_NormaliseType(attribute->DataType.get(), attribute->GetDataTypes());
            const QString read = attribute->GetDefaultValue();
            QString value = revpost_Unquote(read, backslashes);
            if (value != read && !revpost_BareWord(value) && attribute->DefaultConIfMade()) {
                // A value that is no number or word keeps its quotes unless the
                // script writes them again (a JSON text default on a JSONB
                // column would otherwise be written bare).
                const QString written = attribute->DefaultCon()->GetTargetExpression();
                attribute->SetDefaultValue(value);
                if (attribute->DefaultCon()->GetTargetExpression() != written)
                    value = read;
            }
            if (!value.isEmpty() && value.trimmed().isEmpty())
                value = quote + value + quote;
            attribute->SetDefaultValue(value);
        }
    }
}

void ApplyConditionalBlocksToModel(TBRNDataDictionary* dictionary, const QString& defines)
{
    if (!dictionary || defines.trimmed().isEmpty())
        return;
    const QStringList list = defines.trimmed().split(QLatin1Char(';'));
    auto apply = [&list](QString& text) { text = ProcessConditionalBlocks(text, list); };
    QList<TBRNNamedObject*> objects;
    dictionary->GetAllObjects(objects);
    for (qsizetype o = objects.size() - 1; o >= 0; --o) {
        TBRNNamedObject* object = objects.at(o);
        if (auto* entity = dynamic_cast<TBRNEntity*>(object)) {
            apply(entity->BeginTableScript);
            apply(entity->EndTableScript);
            apply(entity->TableOptions);
            for (int i = 0; i < entity->AttributeCount(); ++i) {
                TBRNAttribute* attribute = entity->GetAttribute(i);
                for (const char* property : {"CheckConstraint", "Characterset", "Collate", "DefaultValue"}) {
                    const QString name = QString::fromLatin1(property);
                    const QString value = attribute->GetPropertyValue(name);
                    const QString processed = ProcessConditionalBlocks(value, list);
                    if (processed != value)
                        attribute->SetPropertyValue(name, processed);
                }
                apply(attribute->Options);
                // A constraint not made has no options.
                for (TBRNConstraint* constraint :
                     {attribute->NotNullConIfMade(), attribute->DefaultConIfMade(), attribute->CheckConIfMade()})
                    if (constraint)
                        apply(constraint->ConstraintOptions);
            }
            for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                TBRNConstraint* constraint = entity->GetTableConstraint(i);
                apply(constraint->ConstraintOptions);
                if (constraint->ConstraintType == ctCheck)
                    apply(constraint->Value);
            }
            for (int i = 0; i < entity->Indexes.Count(); ++i)
                apply(entity->GetIndex(i)->IndexOptions);
            for (int i = entity->Triggers.Count() - 1; i >= 0; --i)
                apply(static_cast<TBRNCodeObject*>(entity->Triggers.GetObject(i))->Code);
            TBRNConstraintsList& foreignKeys = entity->GetForeignKeyConstraints();
            for (int i = 0; i < foreignKeys.Count(); ++i)
                apply(foreignKeys.GetConstraint(i)->ConstraintOptions);
        } else if (auto* code = dynamic_cast<TBRNCodeObject*>(object)) {
            if (object->Kind == okView || object->Kind == okProcedure)
                apply(code->Code);
        }
    }
}
