// The catalogue loaders of TDBConnection: reverse engineering from the RE_*
// result columns of a driver's metadata queries, and from an SQL script file.
//
// A failing object is logged as one error (a fixed text with the object's
// name, followed by the error's own message) and the load goes on with the
// next one; with ContinueOnError off the logger raises and every enclosing
// loader logs the error once more with its own text before passing it on.
#include "dbms/DBConnection.h"
#include "model/NameTemplates.h"

#include "dbms/BRNImportModel.h"
#include "dbms/ColumnDefinitionParser.h"
#include "dbms/BRNTemplateText.h"
#include "dbms/DBQuery.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLDatatypes.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// A result column's value: false when there is no such field or it is NULL.
bool dbload_FieldValue(const TDBField* field, QString& value)
{
    // A missing column and a NULL one look the same to the caller. The value is emptied in both
    // cases, so a variable read twice, as "flag" is in LoadColumn, never keeps the text of the
    // read before.
    if (!field || field->IsNull()) {
        value.clear();
        return false;
    }
    value = field->AsString();
    return true;
}

// A result column: false when the query does not return it or it is NULL.
bool dbload_Value(TDBQuery* query, const char* name, QString& value)
{
    return dbload_FieldValue(query->FieldByName(QString::fromLatin1(name)), value);
}

// The same read through the fields of the row found once for the query.
bool dbload_Value(TDBFieldLookup& fields, const char* name, QString& value)
{
    return dbload_FieldValue(fields.Field(name), value);
}

// The fields of the column rows: a catalogue read asks for every one of them
// by name on each row.
TDBFieldLookup& dbload_ColumnFields()
{
    // One lookup per thread outlives the single call and is shared by the column reads of that
    // thread, so LoadColumn has to point it at its query with Use before it reads a field.
    thread_local TDBFieldLookup fields;
    return fields;
}

// Text and number reads through a query or a field lookup.
template <class TSource>
QString dbload_Text(TSource&& source, const char* name)
{
    // The result of dbload_Value is dropped because the value is already empty when it is false. A
    // caller that must tell NULL from an empty text calls dbload_Value itself, as LoadTables does
    // for the comment.
    QString value;
    dbload_Value(source, name, value);
    return value;
}

// The fallback stands for a missing column, a NULL and a text that is no number. A whole number is
// tried first, then a real one cut toward zero: "10" gives 10 at once, "10.0" fails as an integer
// and gives 10 through the second read, and "abc" gives the fallback.
template <class TSource>
int dbload_Int(TSource&& source, const char* name, int fallback)
{
    QString value;
    if (!dbload_Value(source, name, value))
        return fallback;
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (ok)
        return number;
    const double real = value.trimmed().toDouble(&ok);
    return ok ? int(real) : fallback;
}

// One outer pair of parentheses removed.
QString dbload_StripParens(const QString& text)
{
    // "((0))" becomes "(0)" and "()" becomes an empty text. The size test keeps a lone "(" from
    // being taken as a pair.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        return text.mid(1, text.size() - 2);
    return text;
}

// Recognizes the word a catalogue may write where there is no value, with blanks around it or in
// any letter case, so that LoadColumn does not store "NULL" as a default or a collation.
bool dbload_IsNullText(const QString& text)
{
    return text.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The body rules of code read from the catalogue: one leading tab off every
// line, trailing blanks off every line.
QString dbload_Body(const QString& text)
{
    return TrimLinesRight(RemoveLeadingTabs(text));
}

// Columns and domains are the two kinds that carry a data type here. Another object, or a null
// one, gives nullptr, on which ApplyDataType and ReadColumnDefinition return without a change. The
// object keeps ownership of the type.
TBRNDataType* dbload_DataTypeOf(TBRNNamedObject* object)
{
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
        return attribute->DataType.get();
    if (auto* domain = dynamic_cast<TBRNDomain*>(object))
        return domain->DataType.get();
    return nullptr;
}

} // namespace

// --- Catalogue texts ------------------------------------------------------------

QString TDBConnection::QuoteCatalogValue(const QString& text)
{
    // "O'Neil" becomes "O''Neil". The surrounding quotes are not added here: they belong to the
    // query text in which FormatCatalogQuery places the value.
    QString result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}

// Copies the text from left to right and appends the values straight to the result, so a table
// named "a%sb" cannot bring in a placeholder of its own. With the table "it's", the text "name =
// '%s' and kind like 'T%%'" becomes "name = 'it''s' and kind like 'T%'".
QString TDBConnection::FormatCatalogQuery(const QString& text, const QString* schema, const QString* table)
{
    QString result;
    result.reserve(text.size() + 32);
    const QString schemaObject = QStringLiteral("%schemaobject");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'%') {
            result.append(c);
            continue;
        }
        // The long placeholder is tested before "%s" because it begins with the same two
        // characters. Tested the other way round, it would become the table name followed by
        // "chemaobject".
        if (schema && QStringView(text).mid(i).startsWith(schemaObject)) {
            result += QuoteCatalogValue(*schema);
            // One less than the placeholder's length, since the loop itself adds the last step.
            i += schemaObject.size() - 1;
            continue;
        }
        // A percent sign at the very end has no next character. The null QChar used then matches
        // neither case, so the text is refused below instead of being read past its end.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (next == u'%') {
            result.append(u'%');
            ++i;
        } else if (next == u's' && table) {
            result += QuoteCatalogValue(*table);
            ++i;
        } else {
            // This also catches "%s" when no table was given. A driver query that passes through
            // here must therefore write a LIKE pattern such as 'A%' as 'A%%'.
            throw EBRNException(QStringLiteral("Invalid placeholder in catalogue query \"%1\".").arg(text));
        }
    }
    return result;
}

// A driver without queries is turned into an error here, which the loaders log like a failed
// statement. The query that comes back is already open, so its first row can be read at once.
std::unique_ptr<TDBQuery> TDBConnection::OpenCatalogQuery(const QString& text)
{
    std::unique_ptr<TDBQuery> query = NewQuery(text);
    if (!query)
        throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
    query->Open();
    return query;
}

// nullptr means that the driver does not offer this kind, and ForEachCatalogRow takes it as
// nothing to read. A statement that fails raises instead, so the two cases stay apart. The
// entity's name and schema must be set before the call, because both go into the statement.
std::unique_ptr<TDBQuery> TDBConnection::OpenTableQuery(int kind, TBRNEntity* entity)
{
    const QString text = GetMetadataQuery(kind);
    if (text.isEmpty())
        return nullptr;
    const QString schema = entity->SchemaName;
    const QString table = entity->Name;
    return OpenCatalogQuery(FormatCatalogQuery(text, &schema, &table));
}

QString TDBConnection::LoadErrorMessage(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const EBRNException*>(&e))
        return b->Message();
    return QString::fromUtf8(e.what());
}

// "dbo" and "Orders" give "dbo.Orders"; without a schema the result is "Orders" with no leading
// dot. This is the form that the table list, the filters and the entity search are asked with.
QString TDBConnection::CatalogKey(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

// No separator is added between the two parts, so a failure text that wants a blank before the
// error's message has to end with one, as those of LoadTables do.
void TDBConnection::LogLoadError(const QString& text, const std::exception& e)
{
    Log(TBRNLogger::Error, nullptr, text + LoadErrorMessage(e));
}

// What the read put into the dictionary before the error stays there; the rest of that read is
// given up. The caller goes on with its next step unless logging the error raises.
void TDBConnection::LoadGuarded(const QString& failure, const std::function<void()>& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        // If the logger raises here, the exception leaves this catch block for the caller. For the
        // columns of a table that is the row of LoadTables, whose rowFailure is set by then, so
        // the error is logged again with the table's text.
        LogLoadError(failure, e);
    }
}

// The row gets rowFailure by reference, so a text it stored before raising can still be read in
// the catch block. Each call starts with an empty text, so no row is reported under the name of
// the one before.
void TDBConnection::LoadRow(const std::function<void(QString& rowFailure)>& row)
{
    QString rowFailure;
    try {
        row(rowFailure);
    } catch (const std::exception& e) {
        // An empty text means the row had not yet said what it was reading, or never does, as in
        // LoadPrimaryKey. The original exception then goes on to LoadGuarded, which ends the loop
        // with the failure text of the whole read.
        if (rowFailure.isEmpty())
            throw;
        LogLoadError(rowFailure, e);
    }
}

// The query is opened inside the guard, so a statement that cannot run is logged with the failure
// text just like a failing row. The query lives until the loop ends; a row callback may read from
// it but must not move it.
void TDBConnection::ForEachCatalogRow(const std::function<std::unique_ptr<TDBQuery>()>& open,
                                      const QString& failure, const TCatalogRow& row)
{
    LoadGuarded(failure, [&] {
        std::unique_ptr<TDBQuery> query = open();
        if (!query)
            return;
        while (!query->Eof()) {
            LoadRow([&](QString& rowFailure) { row(query.get(), rowFailure); });
            // The step to the next row stands outside LoadRow. A row that failed and was logged is
            // thus passed over and not read again, and an error while moving ends the loop, which
            // could otherwise stay on the same row without end.
            query->Next();
        }
    });
}

// --- Tables ------------------------------------------------------------------------

void TDBConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    // The text is opened as the driver wrote it, without FormatCatalogQuery, so percent signs in
    // the tables query are not doubled and placeholders are not replaced.
    const QString text = GetMetadataQuery(mqTables);
    if (text.isEmpty() || !dictionary)
        return;
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(text); }, QStringLiteral("Error while retrieving tables. "),
        [&](TDBQuery* query, QString& rowFailure) {
            // These reads come before rowFailure has a text. An error in them ends the whole table
            // loop, since it cannot be blamed on a named table.
            const QString name = dbload_Text(query, "RE_TABLENAME");
            const QString schema = dbload_Text(query, "RE_SCHEMANAME").trimmed();
            const QString key = CatalogKey(schema, name);
            // This return leaves the row callback and not the loop: the table is passed over and
            // the next row is read. A table must pass both the list of tables to load and the name
            // filters.
            if (!IsTableToLoad(key) || !IncludeObject(key))
                return;
            const QString failure = QStringLiteral("Error while retrieving table \"%1\". ");
            // The text is set twice: with the catalogue's name in case the entity cannot be made,
            // and then with the name the entity holds, which the messages of the steps below use
            // as well.
            rowFailure = failure.arg(name);
            auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
            rowFailure = failure.arg(entity->Name);
            // The schema has to be in place before the loaders below run, because OpenTableQuery
            // puts it into their statements.
            entity->SchemaName = schema;
            QString comment;
            if (dbload_Value(query, "RE_COMMENT", comment))
                entity->Comment = ConvertComment(comment);
            ReportObjectAdded(QStringLiteral("table"), entity);
            // Columns come first because the key, the unique constraints and the indexes look up
            // their columns by name among the attributes made here. Run earlier, the key and the
            // unique constraints would find no attribute and stay without columns. Each step
            // guards its own read, so a failing one does not stop the next while the logger lets
            // the load go on.
            LoadColumns(entity);
            LoadPrimaryKey(entity);
            LoadCheckConstraints(entity);
            LoadUniqueConstraints(entity);
            LoadIndexes(entity);
            LoadTableTriggers(entity);
        });
}

// No row text is set here because LoadColumn logs the errors of its column itself. What still gets
// out of it, such as an attribute that cannot be made, ends the columns of this table.
void TDBConnection::LoadColumns(TBRNEntity* entity)
{
    ForEachCatalogRow([&] { return OpenTableQuery(mqTableColumns, entity); },
                      QStringLiteral("Error while retrieving columns for table \"%1\".").arg(entity->Name),
                      [&](TDBQuery* query, QString&) { LoadColumn(entity, query); });
}

// The attribute is added to the entity before its values are read, and it is returned even when
// reading fails. All result columns are first read into local variables and only then written to
// the attribute, so a read error leaves it without half of the catalogue's values. A replacement
// in a driver can call this and go on with the attribute it returns.
TBRNAttribute* TDBConnection::LoadColumn(TBRNEntity* entity, TDBQuery* query)
{
    // A column whose catalogue writes its whole type takes its type, length
    // and precision from that text: its data type is made without the
    // defaults of the target's first type, which would only be replaced.
    TDBFieldLookup& fields = dbload_ColumnFields();
    fields.Use(query);
    QString scriptType;
    // A script type that cannot be read counts as not given, and the column is then built from its
    // separate type, length and precision columns.
    try {
        scriptType = dbload_Text(fields, "RE_SCRIPTDATATYPE");
    } catch (const std::exception&) {
        scriptType.clear();
    }
    TBRNAttribute* attribute = nullptr;
    if (!scriptType.isEmpty()) {
        // The scope object ends with this block, so it covers the making of the attribute and
        // nothing after it.
        const TBRNDataTypeReadScope typeFromText;
        attribute = entity->AddAttribute(true);
    } else {
        attribute = entity->AddAttribute(true);
    }
    // Declared outside the try block so that the error message can name the column. It is still
    // empty when the name itself could not be read.
    QString name;
    try {
        name = dbload_Text(fields, "RE_COLUMNNAME");
        const QString typeText = dbload_Text(fields, "RE_DATATYPE");
        QString lengthText = dbload_Text(fields, "RE_LENGTH");
        QString charLength;
        // A length in characters wins over the plain length: with "80" in RE_LENGTH and "40" in
        // RE_CHAR_LENGTH the column gets "40". A NULL there leaves the plain length in force.
        if (dbload_Value(fields, "RE_CHAR_LENGTH", charLength))
            lengthText = charLength;
        const int precision = dbload_Int(fields, "RE_PRECISION", 0);
        const QString scaleText = dbload_Text(fields, "RE_SCALE");
        bool required = false;
        QString flag;
        // A driver may report either the positive or the negated flag. RE_NOTREQUIRED is read
        // second and so decides when both are given; with neither, the column accepts NULL.
        if (dbload_Value(fields, "RE_REQUIRED", flag))
            required = IsTrueText(flag);
        if (dbload_Value(fields, "RE_NOTREQUIRED", flag))
            required = !IsTrueText(flag);
        const QString notNullName = dbload_Text(fields, "RE_NULLCONNAME");
        QString defaultValue = dbload_Text(fields, "RE_DEFAULTVALUE");
        if (dbload_IsNullText(defaultValue))
            defaultValue.clear();
        defaultValue = dbload_StripParens(defaultValue);
        const QString defaultName = dbload_Text(fields, "RE_DEFAULTCONNAME");
        const bool computed = IsTrueText(dbload_Text(fields, "RE_ISCOMPUTED"));
        const QString comment = dbload_Text(fields, "RE_COMMENT");
        const int seed = dbload_Int(fields, "RE_SEED", 1);
        const int increment = dbload_Int(fields, "RE_INCREMENT", 1);
        QString collation = dbload_Text(fields, "RE_COLLATION");
        if (dbload_IsNullText(collation))
            collation.clear();
        const QString characterSet = dbload_Text(fields, "RE_CHARACTERSET");
        const bool autoNumber = IsTrueText(dbload_Text(fields, "RE_AUTONUMBER"));
        const QString options = dbload_Text(fields, "RE_COLUMNOPTIONS");

        attribute->SetName(name);
        attribute->SetNotNull(required);
        // The constraint is named after SetNotNull has run, and the attribute itself is asked
        // whether it is not null. The name is escaped because it goes into a template field, where
        // the catalogue's name has to come out unchanged.
        if (attribute->IsNotNull())
            attribute->NotNullCon()->SetNameTemplate(EscapeNameTemplate(notNullName));
        attribute->SetDefaultValue(TrimTrailingBlanks(defaultValue));
        // The default is asked back from the attribute, since a text of blanks alone is empty once
        // trimmed and then has no constraint to name.
        if (!attribute->GetDefaultValue().isEmpty())
            attribute->DefaultCon()->SetNameTemplate(EscapeNameTemplate(defaultName));
        attribute->Comment = ConvertComment(comment);
        attribute->Collation = collation;
        attribute->Options = options;
        attribute->DataType->SetCharacterSet(characterSet);
        // A whole type text replaces the separate values: type, length, precision, seed and
        // increment are handed over in the other branch alone.
        if (!scriptType.isEmpty())
            ParseColumnDefinition(attribute, scriptType);
        else
            ApplyDataType(attribute, typeText, lengthText, precision, scaleText, autoNumber, seed, increment);
        // Runs after the type is set, so a driver's version finds the column with its name, type
        // and comment in place.
        if (computed)
            LoadComputedColumn(attribute);
        Log(TBRNLogger::Info, nullptr,
            QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, attribute->Name));
    } catch (const std::exception& e) {
        // A column left before its type was read has the target's first type.
        TBRNDataType* dataType = attribute->DataType.get();
        // A list name that is already there is kept. The default is taken when the name is empty
        // and the target has type lines, so a column that failed early still ends up with a type
        // of its target.
        if (dataType->ListName.isEmpty())
            if (TSLDatatypes* types = dataType->GetDataTypes(); types && !types->isEmpty()) {
                TDefRec def;
                types->GetDefaultDefinition(def);
                dataType->ListName = def.ListName;
                dataType->ApplyDefinitionDefaults();
            }
        LogLoadError(QStringLiteral("Error while retrieving column \"%1.%2\".").arg(entity->Name, name), e);
    }
    return attribute;
}

// Nothing to do in the base: a computed column stays an ordinary one with its type unless the
// driver replaces this step.
void TDBConnection::LoadComputedColumn(TBRNAttribute* attribute) {}

// Sets the type from separate catalogue values, for columns and domains alike. An object without a
// data type is left as it is.
void TDBConnection::ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText,
                                  int precision, const QString& scaleText, bool autoNumber, int seed, int increment)
{
    auto* attribute = dynamic_cast<TBRNAttribute*>(object);
    TBRNDataType* dataType = dbload_DataTypeOf(object);
    if (!dataType)
        return;
    TBRNDataDictionary* dictionary = attribute ? attribute->GetDataDictionary() : nullptr;
    // A column whose type text is the name of a domain is linked to that domain by its ID in place
    // of a type. The domain must already be in the dictionary, so domains have to be loaded before
    // tables. For a domain object "attribute" is null and the search is skipped.
    TBRNNamedObject* domain = dictionary ? dictionary->FindDomainByName(typeText) : nullptr;
    if (attribute && domain)
        attribute->SetDomainID(domain->ID);
    else
        dataType->SetDataType(typeText);
    dataType->SetLength(lengthText);
    dataType->SetPrecision(precision);
    // Seed and increment are written for auto-number types alone; for other types the values
    // passed in are ignored, including the 1 that stands for a missing one.
    if (autoNumber) {
        dataType->SetSeed(seed);
        dataType->SetIncrement(increment);
        dataType->SetAutoNumber(true);
    }
}

// A registered parser takes over the whole text, and the connection's own reader is then not run
// as well.
void TDBConnection::ParseColumnDefinition(TBRNNamedObject* object, const QString& definitionText)
{
    if (const TColumnDefinitionParser& parser = ColumnDefinitionParser()) {
        parser(object, definitionText);
        return;
    }
    ReadColumnDefinition(object, definitionText);
}

// Splits the text into a type name and the arguments in parentheses. "numeric(10,2)" gives the
// name "NUMERIC", length "10" and precision 2; "timestamp(3) without time zone" gives "TIMESTAMP
// WITHOUT TIME ZONE" and length "3".
void TDBConnection::ReadColumnDefinition(TBRNNamedObject* object, const QString& definitionText)
{
    // Without the import library's SQL parser the type text is read as a
    // catalogue writes it: "numeric(10,2)", "character varying(40)",
    // "timestamp(3) without time zone", "integer[]".
    TBRNDataType* dataType = dbload_DataTypeOf(object);
    if (!dataType)
        return;
    // Runs of blanks become one, so a name of several words is looked up in a single spelling.
    QString text = definitionText.simplified();
    QString args;
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open >= 0) {
        // The search starts at the opening parenthesis. Without a closing one the text is not
        // split, and all of it is taken as the type name.
        const qsizetype close = text.indexOf(QLatin1Char(')'), open);
        if (close > open) {
            args = text.mid(open + 1, close - open - 1);
            // The words before and after the arguments are joined by one blank; the outer trim
            // removes it again when nothing follows, as in "numeric(10,2)".
            text = QString(text.left(open).trimmed() + QLatin1Char(' ') + text.mid(close + 1).trimmed()).trimmed();
        }
    }
    // The type names of a catalogue are mostly synonyms ("CHARACTER VARYING")
    // that the data type lines would be searched through for every column:
    // the list name each stands for is looked up once and handed over
    // instead, which the data type takes as it would take the synonym.
    QString typeName = text.toUpper();
    if (const TSLDatatypes* types = dataType->GetDataTypes()) {
        // The stored lines are a copy that shares its data with the target's list. While this copy
        // is held, a change to that list gives it data of its own, so being shared still proves
        // that the lines are the ones the names were looked up in. Otherwise the remembered names
        // are dropped and gathered again from the new lines.
        if (!m_typeNamesLines.isSharedWith(*types) || m_typeNamesLines.size() != types->size()) {
            m_typeListNames.clear();
            m_typeNamesLines = *types;
        }
        auto known = m_typeListNames.constFind(typeName);
        // A name that no line knows is remembered too, with an empty list name, so it is searched
        // for once and not again for each column. Such a type is handed over below in its upper
        // case spelling.
        if (known == m_typeListNames.constEnd()) {
            QString listName;
            if (const int index = types->IndexOfNameOrSynonym(typeName); index >= 0) {
                TDefRec def;
                types->GetDefinitionAt(index, def);
                listName = def.ListName;
            }
            known = m_typeListNames.insert(typeName, listName);
        }
        // The list name the data type has already is not handed over: the
        // type would then keep itself as it is without taking the name anew.
        if (!known->isEmpty() && *known != dataType->ListName)
            typeName = *known;
    }
    // Length and precision go first: a data type made without a type then
    // fills its physical name once, when it takes the type.
    const QStringList parts = args.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Without arguments the length is "0" and the precision 0. The length stays text, so an
    // argument such as "max" is passed on as written, while a second argument that is no number
    // gives precision 0.
    dataType->SetLength(parts.isEmpty() ? QStringLiteral("0") : parts.at(0).trimmed());
    dataType->SetPrecision(parts.size() > 1 ? parts.at(1).trimmed().toInt() : 0);
    dataType->SetDataType(typeName);
}

void TDBConnection::LoadPrimaryKey(TBRNEntity* entity)
{
    // The name is emptied before reading, so a table for which the query returns no key row ends
    // with an empty name template.
    entity->PrimaryKey->SetNameTemplate(QString());
    ForEachCatalogRow([&] { return OpenTableQuery(mqTablePKCon, entity); },
                      QStringLiteral("Error while retrieving primary key for table \"%1\".").arg(entity->Name),
                      [&](TDBQuery* query, QString&) {
                          entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(dbload_Text(query, "RE_CONNAME")));
                          // The query gives one row per key column, and the columns join the key
                          // in the order of the rows. The name is simply written again on each
                          // row. A column name that is no attribute of the table is left out.
                          if (TBRNAttribute* attribute =
                                  entity->FindAttributeByName(dbload_Text(query, "RE_COLUMNNAME")))
                              entity->PrimaryKey->GetAttributeIDs().AddAttribute(attribute);
                      });
}

void TDBConnection::LoadUniqueConstraints(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngUniqueConstraints")))
        return;
    ForEachCatalogRow(
        [&] { return OpenTableQuery(mqTableUniqueCons, entity); },
        QStringLiteral("Error while retrieving unique table constraints for table \"%1\".").arg(entity->Name),
        [&](TDBQuery* query, QString&) {
            const QString name = dbload_Text(query, "RE_CONNAME");
            TBRNConstraint* constraint = nullptr;
            // A constraint over several columns comes as several rows with the same name. The rows
            // ("UQ_A", "X") and ("UQ_A", "Y") make one constraint with both columns, and they need
            // not follow each other because the whole list is searched each time.
            for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                TBRNConstraint* c = entity->GetTableConstraint(i);
                // The name the constraint shows is compared ignoring case; the stored template is
                // compared exactly, with the row's name escaped in the same way as when it was
                // stored.
                if (c->GetName().compare(name, Qt::CaseInsensitive) == 0 || c->NameTemplate == EscapeNameTemplate(name)) {
                    constraint = c;
                    break;
                }
            }
            if (!constraint) {
                constraint = entity->AddTableConstraint(ctUnique, clTable);
                constraint->SetNameTemplate(EscapeNameTemplate(name));
            }
            if (TBRNAttribute* attribute = entity->FindAttributeByName(dbload_Text(query, "RE_COLUMNNAME")))
                constraint->GetAttributeIDs().AddAttribute(attribute);
        });
}

void TDBConnection::LoadCheckConstraints(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngCheckConstraints")))
        return;
    // An empty query text ends the step before LoadCheckConstraintRows is called. A driver that
    // replaces that method must still answer mqTableCheckCons with some text, or its version never
    // runs.
    if (GetMetadataQuery(mqTableCheckCons).isEmpty())
        return;
    LoadGuarded(QStringLiteral("Error while retrieving check table constraints for table \"%1\".").arg(entity->Name), [&] {
        LoadCheckConstraintRows(entity);
    });
}

// The row loop is a method of its own so that a driver can replace the reading and keep the switch
// and the error guard of LoadCheckConstraints. Each row makes a new constraint, without a search
// by name, so the query has to return one row per check. An error ends the checks of this table.
void TDBConnection::LoadCheckConstraintRows(TBRNEntity* entity)
{
    std::unique_ptr<TDBQuery> query = OpenTableQuery(mqTableCheckCons, entity);
    if (!query)
        return;
    while (!query->Eof()) {
        TBRNConstraint* constraint = entity->AddTableConstraint(ctCheck, clTable);
        constraint->SetNameTemplate(EscapeNameTemplate(dbload_Text(query.get(), "RE_CONNAME")));
        constraint->Value = dbload_StripParens(dbload_Text(query.get(), "RE_CONSTRAINT"));
        constraint->Comment = ConvertComment(dbload_Text(query.get(), "RE_COMMENT"));
        query->Next();
    }
}

void TDBConnection::LoadIndexes(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngIndexes")))
        return;
    const TBRNDatabaseSettings* settings = DatabaseSettings();
    ForEachCatalogRow(
        [&] { return OpenTableQuery(mqTableIndexes, entity); },
        QStringLiteral("Error while retrieving index(es) for table \"%1\".").arg(entity->Name),
        [&](TDBQuery* query, QString&) {
            const QString name = dbload_Text(query, "RE_INDEXNAME");
            TBRNIndex* index = nullptr;
            // As with unique constraints, an index over several columns comes in several rows, and
            // the index made by the first of them is found again by its name.
            for (int i = 0; i < entity->Indexes.Count(); ++i) {
                TBRNIndex* candidate = entity->GetIndex(i);
                if (candidate->GetName().compare(name, Qt::CaseInsensitive) == 0 || candidate->NameTemplate == EscapeNameTemplate(name)) {
                    index = candidate;
                    break;
                }
            }
            const QString sortOption = NormalizeCatalogName(dbload_Text(query, "RE_SORTOPTION"));
            // The properties of the index are taken from its first row; later rows with the same
            // name add nothing but their column.
            if (!index) {
                index = entity->AddIndex();
                index->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
                const QString type = dbload_Text(query, "RE_INDEXTYPE").toUpper();
                // Emptied first so that a type the target does not list leaves no type behind. A
                // match stores the target's own spelling of the code and not the catalogue's, as
                // the comparison ignores letter case.
                index->IndexType.clear();
                for (const QString& code : settings->idxtypecodes)
                    if (code.toUpper() == type) {
                        index->IndexType = code;
                        break;
                    }
                index->Clustering = dbload_Text(query, "RE_CLUSTERING").toUpper();
                index->SortOption = sortOption;
                index->Comment = ConvertComment(dbload_Text(query, "RE_COMMENT"));
                index->IndexOptions = dbload_Text(query, "RE_INDEXOPTIONS");
            }
            const QString columnName = dbload_Text(query, "RE_COLUMNNAME");
            TBRNAttribute* attribute = entity->FindAttributeByName(columnName);
            // A column text that names no attribute is kept as text, so the index does not lose
            // that column. Keys and unique constraints leave such a column out.
            TBRNIndexColumn* column = attribute ? index->AddColumn(attribute) : index->AddColumn(nullptr, columnName);
            // A sort option on the single column is stored when the target has codes for column
            // order. It is read on each row, since the columns of one index can differ in it.
            if (!settings->idxcolumnordercodes.isEmpty())
                column->SortOption = sortOption;
        });
}

void TDBConnection::LoadTableTriggers(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    ForEachCatalogRow(
        [&] { return OpenTableQuery(mqTableTriggers, entity); },
        QStringLiteral("Error while retrieving trigger(s) for table \"%1\".").arg(entity->Name),
        [&](TDBQuery* query, QString&) {
            const QString name = dbload_Text(query, "RE_TRIGGERNAME");
            const QString body = TBRNTemplateText::EscapeCodePercents(dbload_Body(dbload_Text(query, "RE_BODY")));
            TBRNTrigger* trigger = nullptr;
            for (int i = 0; i < entity->Triggers.Count(); ++i)
                if (entity->GetTrigger(i)->Name.compare(name, Qt::CaseInsensitive) == 0) {
                    trigger = entity->GetTrigger(i);
                    break;
                }
            if (trigger) {
                trigger->Code = trigger->Code.trimmed() + body.trimmed();
            } else {
                trigger = entity->AddTrigger(false);
                trigger->SetName(name);
                Log(TBRNLogger::Info, nullptr,
                    QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
                trigger->Code = body;
                // The comment comes from the first row of a trigger; further rows with the same
                // name add code alone.
                trigger->Comment = ConvertComment(dbload_Text(query, "RE_COMMENT"));
            }
        });
}

// --- Schema-wide loaders --------------------------------------------------------------

void TDBConnection::LoadCodeObjects(TBRNDataDictionary* dictionary, int kind, bool views)
{
    const QString text = GetMetadataQuery(kind);
    if (text.isEmpty() || !dictionary)
        return;
    // Functions arrive here with "views" false as well, so they are logged as procedures and
    // stored as procedure objects.
    const QString what = views ? QStringLiteral("view") : QStringLiteral("procedure");
    // The objects of the kind by their qualified name without quotes and
    // letter case, read once: a body given in several rows is joined.
    QHash<QString, TBRNCodeObject*> known;
    bool listed = false;
    // Turns the qualified name of an object and the key of a row into one form, so that
    // "Sales"."GetTotal" and sales.gettotal meet as the same key.
    auto keyOf = [](const QString& qualified) { return RemoveQuoteChars(qualified).toCaseFolded(); };
    // The views query is opened as written, while the others pass through FormatCatalogQuery. A
    // literal percent sign is therefore doubled in a procedure or function query but not in a
    // views query.
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(views ? text : FormatCatalogQuery(text, nullptr, nullptr)); },
        QStringLiteral("Error while retrieving %1s.").arg(what), [&](TDBQuery* query, QString& rowFailure) {
            const QString name = dbload_Text(query, views ? "RE_VIEWNAME" : "RE_PROCNAME");
            // Set right after the name, so a body or comment that cannot be read costs this one
            // object and the loop goes on.
            rowFailure = QStringLiteral("Error while retrieving %1 \"%2\".").arg(what, name);
            const QString schema = dbload_Text(query, "RE_SCHEMANAME").trimmed();
            const QString key = CatalogKey(schema, name);
            const QString body = TBRNTemplateText::EscapeCodePercents(dbload_Body(dbload_Text(query, "RE_BODY")));
            if (!IncludeObject(key))
                return;
            // The dictionary is listed once, at the first row that passes the filter, and not at
            // all when no row does. The list also holds what was there before this load, so a row
            // with the key of such an object adds its body to that object.
            if (!listed) {
                QList<TBRNNamedObject*> list;
                if (views)
                    dictionary->GetViews(list);
                else
                    dictionary->GetProcedures(list);
                // The first of several objects with one key is the one found.
                for (auto it = list.crbegin(); it != list.crend(); ++it)
                    known.insert(keyOf(static_cast<TBRNDatabaseObject*>(*it)->GetQualifiedName()),
                                 static_cast<TBRNCodeObject*>(*it));
                listed = true;
            }
            // A key that is not known gives nullptr here. For a known one the body is appended as
            // read, with nothing put between the pieces, and the comment of the row is not used.
            if (TBRNCodeObject* found = known.value(keyOf(key))) {
                found->Code = found->Code + body;
                return;
            }
            auto* code = static_cast<TBRNCodeObject*>(
                dictionary->AddNewNamed(views ? ClassOf<TBRNView>() : ClassOf<TBRNProcedure>(), name));
            code->SchemaName = schema;
            code->Code = body;
            QString comment;
            if (dbload_Value(query, "RE_COMMENT", comment))
                code->Comment = ConvertComment(comment);
            ReportObjectAdded(what, code);
            // The new object is entered under its own qualified name, in the same way as the
            // listed ones. An entry that exists already is not replaced, so the first object with
            // a key keeps receiving the later rows.
            const QString added = keyOf(code->GetQualifiedName());
            if (!known.contains(added))
                known.insert(added, code);
        });
}

void TDBConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    if (ImportOptionOn(QStringLiteral("RevEngProcedures")))
        LoadCodeObjects(dictionary, mqProcedures, false);
}

// Functions have no switch of their own: turning off "RevEngProcedures" leaves out both.
void TDBConnection::LoadFunctions(TBRNDataDictionary* dictionary)
{
    if (ImportOptionOn(QStringLiteral("RevEngProcedures")))
        LoadCodeObjects(dictionary, mqFunctions, false);
}

void TDBConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    if (ImportOptionOn(QStringLiteral("RevEngViews")))
        LoadCodeObjects(dictionary, mqViews, true);
}

void TDBConnection::LoadDomains(TBRNDataDictionary* dictionary)
{
    const QString text = GetMetadataQuery(mqDomains);
    if (text.isEmpty() || !dictionary)
        return;
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(FormatCatalogQuery(text, nullptr, nullptr)); },
        QStringLiteral("Error while retrieving domains."), [&](TDBQuery* query, QString& rowFailure) {
            const QString name = dbload_Text(query, "RE_DOMAINNAME");
            rowFailure = QStringLiteral("Error while retrieving domain \"%1\".").arg(name);
            const QString schema = dbload_Text(query, "RE_SCHEMANAME").trimmed();
            const QString check = dbload_Text(query, "RE_CHECKCONSTRAINT");
            // The filter is asked first, so AddDomainCheck sees accepted domains alone. When it
            // returns true the check has been added to a domain made earlier, and the row must not
            // make a second one; this is how a driver handles a domain with several checks.
            if (IncludeObject(CatalogKey(schema, name)) && !AddDomainCheck(dictionary, name, schema, check)) {
                auto* domain = static_cast<TBRNDomain*>(dictionary->AddNewNamed(ClassOf<TBRNDomain>(), name));
                domain->SchemaName = schema;
                domain->SetDefault(dbload_StripParens(dbload_Text(query, "RE_DEFAULTVALUE")));
                domain->SetCheck(check);
                // The check's own name, taken as it is.
                if (!check.isEmpty())
                    domain->CheckConstraint->SetNameTemplate(
                        EscapeNameTemplate(dbload_Text(query, "RE_CHECKCONNAME")));
                domain->Comment = ConvertComment(dbload_Text(query, "RE_COMMENT"));
                domain->Collate = dbload_Text(query, "RE_COLLATION");
                domain->DataType->SetCharacterSet(dbload_Text(query, "RE_CHARACTERSET"));
                const QString scriptType = dbload_Text(query, "RE_SCRIPTDATATYPE");
                // The same choice as for a column: a whole type text if there is one, else the
                // separate values with 0 as the default precision and 1 for seed and increment.
                if (!scriptType.isEmpty())
                    ParseColumnDefinition(domain, scriptType);
                else
                    ApplyDataType(domain, dbload_Text(query, "RE_DATATYPE"),
                                  dbload_Text(query, "RE_LENGTH"), dbload_Int(query, "RE_PRECISION", 0),
                                  dbload_Text(query, "RE_SCALE"),
                                  IsTrueText(dbload_Text(query, "RE_AUTONUMBER")),
                                  dbload_Int(query, "RE_SEED", 1), dbload_Int(query, "RE_INCREMENT", 1));
                // A domain is reported once it is complete. A table is reported before its columns
                // are read, so a receiver of OnObjectLoaded cannot expect the same state from
                // both.
                ReportObjectAdded(QStringLiteral("domain"), domain);
            }
        });
}

// This step and the next do nothing in the base and are there for drivers to fill. The triggers of
// a single table are read by LoadTableTriggers.
void TDBConnection::LoadSequences(TBRNDataDictionary* dictionary) {}
void TDBConnection::LoadTriggers(TBRNDataDictionary* dictionary) {}

TBRNRelationship* TDBConnection::AddLoadedRelationship(TBRNDataDictionary* dictionary, TBRNEntity* parent,
                                                       TBRNEntity* child, const QString& name, quint8 deleteRule,
                                                       quint8 updateRule)
{
    auto* relationship = static_cast<TBRNRelationship*>(dictionary->AddNewNamed(ClassOf<TBRNRelationship>(), name));
    // The ends are given by ID, so both tables must have been loaded before.
    relationship->SetConnectionEnds(parent->ID, child->ID);
    // The catalogue's name goes to the foreign key constraint and to the relationship itself, each
    // time escaped so that the template yields exactly this name.
    relationship->ForeignKeyConstraint->SetNameTemplate(EscapeNameTemplate(name));
    relationship->SetNameTemplate(EscapeNameTemplate(name));
    relationship->SetName(name);
    relationship->DeleteRule = deleteRule;
    relationship->UpdateRule = updateRule;
    Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding relationship \"%1\".").arg(name));
    // The relationship has no column pairs yet at this point: the caller adds them afterwards, so
    // a receiver of OnObjectLoaded sees the two tables but not the columns.
    ReportObjectLoaded(relationship);
    return relationship;
}

void TDBConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    const QString text = GetMetadataQuery(mqRelationships);
    if (text.isEmpty() || !dictionary)
        return;
    // Finds the relationship of a constraint name again for its further rows. A foreign key over
    // two columns comes as two rows and gives one relationship with two pairs, and the rows need
    // not stand together.
    QHash<QString, TBRNRelationship*> made;
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(FormatCatalogQuery(text, nullptr, nullptr)); },
        QStringLiteral("Error while retrieving relationships."), [&](TDBQuery* query, QString& rowFailure) {
            const QString name = dbload_Text(query, "RE_CONNAME");
            rowFailure = QStringLiteral("Error while retrieving relationship \"%1\".").arg(name);
            // A table that was filtered out or not loaded is not found and gives nullptr. The
            // columns below are then null as well, and the row is passed over without a message.
            auto* child = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(
                CatalogKey(dbload_Text(query, "RE_CHILDSCHEMA").trimmed(), dbload_Text(query, "RE_CHILD"))));
            auto* parent = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(CatalogKey(
                dbload_Text(query, "RE_PARENTSCHEMA").trimmed(), dbload_Text(query, "RE_PARENT"))));
            TBRNAttribute* childColumn =
                child ? child->FindAttributeByName(dbload_Text(query, "RE_CHILDCOLUMN")) : nullptr;
            TBRNAttribute* parentColumn =
                parent ? parent->FindAttributeByName(dbload_Text(query, "RE_PARENTCOLUMN")) : nullptr;
            // Both columns must exist before anything is made, so a foreign key with no usable row
            // leaves no empty relationship behind.
            if (childColumn && parentColumn) {
                // The reference points into the hash, which is not changed while it is in use. If
                // making the relationship fails, the entry stays null and the next row of that
                // name tries again. The delete and update rules come from the row that makes it.
                TBRNRelationship*& relationship = made[name];
                if (!relationship)
                    relationship = AddLoadedRelationship(
                        dictionary, parent, child, name,
                        ReferentialRuleFromText(dbload_Text(query, "RE_DELETERULE")),
                        ReferentialRuleFromText(dbload_Text(query, "RE_UPDATERULE")));
                relationship->AddPair(parentColumn->ID, childColumn->ID);
            }
        });
}

// --- SQL script files -------------------------------------------------------------------

namespace {

// A script is text: a NUL character, or a run of control characters that no
// text holds, marks a binary file.
bool dbload_LooksBinary(const QString& text)
{
    int controls = 0;
    // The first 65536 characters decide, so a large script is not scanned whole. What lies beyond
    // them is not looked at.
    const qsizetype probe = qMin<qsizetype>(text.size(), 65536);
    for (qsizetype i = 0; i < probe; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0)
            return true;
        if (c < 32 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            ++controls;
    }
    // More than one control character in ten marks the file as binary: among 100 characters 10
    // still pass and 11 do not. Tabs, line ends and form feeds are not counted, and an empty text
    // passes.
    return probe > 0 && controls * 10 > probe;
}

// The most tables a script import takes: about what fits in 4 GiB.
constexpr qsizetype dbload_MaxScriptTables = 60000;

// True when the statement, after blanks and comment lines, starts with
// CREATE [OR REPLACE] [GLOBAL|LOCAL] [TEMPORARY|TEMP|UNLOGGED] TABLE.
bool dbload_CreatesTable(const QStringList& statement)
{
    // The first line that is neither blank nor a "--" comment decides. If it does not start with
    // CREATE, or has no TABLE among the words looked at, the statement is not counted, whatever
    // its later lines hold.
    for (const QString& line : statement) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        if (!trimmed.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
            return false;
        // Cut to 80 characters so that a statement written as one very long line is not split as a
        // whole. The word at index 0 is CREATE; in "CREATE OR REPLACE TABLE t" the word TABLE is
        // found at index 3.
        const QStringList words = trimmed.left(80).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 1; i < words.size() && i < 5; ++i)
            if (words.at(i).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    return false;
}

} // namespace

// Reads the file, splits it into statements, hands them to an import model as rows and lets the
// model fill the dictionary. Failures raise to the caller and are not logged here. The dictionary
// is first passed on in the last call, so a file refused by one of the checks leaves it untouched.
void TDBConnection::LoadFromSQLFile(TBRNDataDictionary* dictionary, const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        throw EBRNException(QStringLiteral("SQL file \"%1\" not found.").arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBRNException(QStringLiteral("SQL file \"%1\" cannot be read: %2").arg(fileName, file.errorString()));
    QString text = DecodeTextBytes(file.readAll());
    file.close();
    if (dbload_LooksBinary(text))
        throw EBRNException(
            QStringLiteral("The file \"%1\" is not an SQL script: it holds binary data.").arg(fileName));
    std::unique_ptr<TBRNImportModel> model = CreateImportModel();
    if (!model)
        throw EBRNException(QStringLiteral("No import model is available to read the SQL file into."));
    // Both callbacks hold a plain pointer to this connection. That holds because the model is
    // local to this method and ends before the connection does.
    model->OnProgress = [this](void*, const QString& message) { Progress(this, message); };
    // What the import model reports about statements and rows it could not
    // use goes to this connection's messages.
    model->OnLog = [this](TBRNLogger*, quint8 level, const TBRNLogObject* object, const QString& message) {
        Log(level, object, message);
    };
    model->LoggingEnabled = false;
    model->SetImportOptions(ImportOptions);
    model->Open();
    Progress(this, QStringLiteral("Parsing SQL file \"%1\".").arg(fileName));
    // The same dialect and terminator are used to split the script and to load the model, so both
    // steps read the statements by one set of rules.
    const QString dialect = DatabaseSettings()->sqldialect;
    const QString terminator = DatabaseSettings()->TERMINATOR;
    {
        QList<QStringList> statements;
        QString unclosed;
        // A part that was not closed is reported as a warning and does not stop the import; the
        // statements that were found are still used.
        SplitSQLScript(text, dialect, terminator, statements, &unclosed);
        text.clear();
        if (!unclosed.isEmpty())
            Log(TBRNLogger::Warning, nullptr, unclosed);
        // A model of more tables than this does not fit in the memory of a
        // desktop: the import is refused before it starts.
        qsizetype tables = 0;
        // Read through as_const so that the loop does not make Qt copy the shared list.
        for (const QStringList& statement : std::as_const(statements))
            if (dbload_CreatesTable(statement))
                ++tables;
        // Exactly 60000 tables are still taken; 60001 are refused, before a single row has been
        // added to the model.
        if (tables > dbload_MaxScriptTables)
            throw EBRNException(QStringLiteral("The SQL file \"%1\" creates %2 tables; an import takes at most %3. "
                                               "Split the script and import its parts one after the other.")
                                    .arg(fileName)
                                    .arg(tables)
                                    .arg(dbload_MaxScriptTables));
        Progress(this, QStringLiteral("Analyzing SQL statements."));
        TBRNSettingsList row;
        // One row object serves all statements and is cleared for each, so nothing of the
        // statement before remains in it.
        for (QStringList& statement : statements) {
            row.Clear();
            // The lines of a statement become one text again, in the "ddl" value of a row for
            // "definitions".
            row.InternalSetValue(QStringLiteral("ddl"), statement.join(QStringLiteral("\r\n")));
            // The lines are released as soon as their joined text exists, so a large script is not
            // held a second time in full while the rows are added.
            statement.clear();
            model->AddRow(QStringLiteral("definitions"), row);
        }
    }
    // The text and its statements are gone before the model is loaded.
    model->LoadIntoDictionary(dictionary, dialect, terminator);
}
