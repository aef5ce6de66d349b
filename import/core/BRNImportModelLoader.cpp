// Loading the rows of an SQLite import model into a data dictionary: the
// collected scripts and statements go through the DDL parser first, then the
// object tables are read in a fixed order and merged by name. Objects are
// found through hashes made once per run, so no step looks through all
// tables for each row.
#include "import/core/BRNImportModelSQLite.h"

#include "dbms/RevEngPostProcessing.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "import/core/BRNDDLParser.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/ProgramOptions.h"
#include "model/SLDatatypes.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace {

// The result columns of one query by name; a name given as a literal is
// looked up once, then found by its address.
class TImportLoadColumns {
public:
    // Stored in lower case while IndexOf looks its argument up unchanged, so the names passed to
    // IndexOf must be written in lower case. Columns have to be added before the first look-up,
    // because IndexOf also remembers a miss.
    void Add(const QString& name, int index) { m_byName.insert(name.toLower(), index); }
    int IndexOf(const char* name) const
    {
        // Keyed by the pointer, not the text, so callers must pass strings that live as long as
        // this object, in practice string literals. The same text at two addresses only costs a
        // second entry.
        const auto it = m_byLiteral.constFind(name);
        if (it != m_byLiteral.constEnd())
            return *it;
        // A column the query does not return gives -1, and that answer is cached too. The object
        // tables can therefore lack a column without every row paying for a new text search.
        const int index = m_byName.value(QString::fromLatin1(name), -1);
        m_byLiteral.insert(name, index);
        return index;
    }

private:
    QHash<QString, int> m_byName;
    mutable QHash<const char*, int> m_byLiteral;
};

// One result row.
class TImportLoadRow {
public:
    TImportLoadRow(sqlite3_stmt* statement, const TImportLoadColumns& columns)
        : m_statement(statement), m_columns(columns)
    {
    }
    // "" when the result has no such column or it is NULL.
    QString Text(const char* name) const
    {
        // An absent column, a NULL and an empty text all come back as an empty string, so the
        // loading steps cannot tell "not given" from "given as empty" and treat both as not given.
        const int index = m_columns.IndexOf(name);
        if (index < 0 || sqlite3_column_type(m_statement, index) == SQLITE_NULL)
            return QString();
        // The text has to be fetched before its size: the first call converts the value to UTF-16,
        // and sqlite3_column_bytes16 then reports the length of that form. The size is in bytes,
        // two for each QChar, so "users" reports 10 and gives 5 characters. The QString copies the
        // data, which matters because SQLite's buffer is only good until the statement moves on.
        const void* text = sqlite3_column_text16(m_statement, index);
        const int bytes = sqlite3_column_bytes16(m_statement, index);
        return text ? QString(static_cast<const QChar*>(text), bytes / 2) : QString();
    }
    // The row's text, or the current value when that is empty.
    QString Def(const QString& current, const char* name) const
    {
        // This is how rows merge into objects: a row can fill or replace a value but cannot clear
        // one. A later row that carries only a comment leaves the schema, options and code of an
        // earlier row alone.
        const QString text = Text(name);
        return text.isEmpty() ? current : text;
    }
    int Number(const char* name, int fallback) const
    {
        // Anything that does not parse as a whole int gives the fallback: empty text, words, and
        // numbers outside the range of int.
        bool ok = false;
        const int value = Text(name).trimmed().toInt(&ok);
        return ok ? value : fallback;
    }

private:
    sqlite3_stmt* m_statement;
    // A reference to the column map that Each keeps on its stack, so a row object must not be kept
    // after the callback it was handed to returns.
    const TImportLoadColumns& m_columns;
};

// Builds the comparison form of a qualified name. Schema "dbo" with name "Orders" gives
// "dbo.orders"; a blank schema gives just "orders", without a leading dot. Code in the loader
// should normally go through TImportLoader::Key, which also drops the default schema; mixing the
// two gives different keys for the same object.
QString importload_Key(const QString& schema, const QString& name)
{
    const QString qualified = schema.trimmed().isEmpty() ? name : schema.trimmed() + QLatin1Char('.') + name;
    return RemoveQuoteChars(qualified).toCaseFolded();
}

// The form for names that are unique within their owner (columns, indexes, triggers) and for
// domains looked up without a schema.
QString importload_NameKey(const QString& name)
{
    return RemoveQuoteChars(name).toCaseFolded();
}

// The position in this list is the index into TImportDataTypeValues::Values, and ApplyDataType
// reads those by number (1 is the type name, 2 the length, 8 the character set). Inserting or
// reordering a name here means changing the numbers there, the array size and the loops up to 12.
const char* const importload_DataTypeColumns[] = {
    "domain_name", "data_type", "data_type_length", "data_type_precision", "data_type_autonumber",
    "data_type_seed", "data_type_increment", "data_type_expression", "data_type_character_set",
    "data_type_items", "data_type_zerofill", "data_type_unsigned"};

// Carries one data type as raw text between the two sources, the columns of a row and the values
// read by the DDL parser, so that ApplyDataType has a single form to work from.
struct TImportDataTypeValues {
    QString Values[12];
    bool Empty() const
    {
        for (const QString& v : Values)
            if (!v.isEmpty())
                return false;
        return true;
    }
};

// Only columns and domains own a data type here; for other objects the result is null, and
// ApplyDataType then returns without changing anything.
TBRNDataType* importload_DataTypeOf(TBRNNamedObject* object)
{
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(object))
        return attribute->DataType.get();
    if (auto* domain = dynamic_cast<TBRNDomain*>(object))
        return domain->DataType.get();
    return nullptr;
}

// The run's state: the objects found so far by their keys.
class TImportLoader {
public:
    TImportLoader(TBRNSQLiteImportModel& model, TBRNDataDictionary* dictionary, const QString& dialect,
                  const QString& terminator)
        : m_model(model), m_dd(dictionary), m_dialect(dialect), m_terminator(terminator)
    {
        // "t" and "public.t" in one script are one table.
        if (const TBRNDatabaseSettings* settings = dictionary->DatabaseSettings.get())
            m_defaultSchema = RemoveQuoteChars(settings->defaultschema.trimmed());
        // Only names with a blank in them are passed on to the parsers as KnownTypes; a one-word
        // type is a single token and needs no help. Blanks are collapsed and the text is put in
        // upper case because KnownTypes expects that form.
        if (TSLDatatypes* types = dictionary->DataTypes.get())
            for (const QString& name : types->NamesAndSynonyms) {
                const QString upper = name.simplified().toUpper();
                if (upper.contains(QLatin1Char(' ')))
                    m_knownTypes.append(upper);
            }
        // Objects already in the dictionary are registered first, so that imported rows update
        // them instead of creating a second object of the same name. The default schema must be
        // known by now, since KeyOf leaves it out of the keys.
        QList<TBRNNamedObject*> list;
        dictionary->GetEntities(list);
        for (TBRNNamedObject* o : list)
            m_entities.insert(KeyOf(o), static_cast<TBRNEntity*>(o));
        list.clear();
        dictionary->GetDomains(list);
        for (TBRNNamedObject* o : list)
            m_domains.insert(KeyOf(o), static_cast<TBRNDomain*>(o));
        list.clear();
        dictionary->GetViews(list);
        for (TBRNNamedObject* o : list)
            m_views.insert(KeyOf(o), o);
        list.clear();
        dictionary->GetProcedures(list);
        for (TBRNNamedObject* o : list)
            m_procedures.insert(KeyOf(o), o);
        list.clear();
        dictionary->GetSequences(list);
        for (TBRNNamedObject* o : list)
            m_sequences.insert(KeyOf(o), o);
    }

    // Runs the whole load once. The hashes describe the dictionary as it was built up during this
    // run and are of no use afterwards.
    void Run();

private:
    QString KeyOf(const TBRNNamedObject* o) const
    {
        // The cast is unchecked, so this may only be given objects that derive from
        // TBRNDatabaseObject, such as the entities, domains, views, procedures and sequences
        // listed by the constructor.
        return Key(static_cast<const TBRNDatabaseObject*>(o)->SchemaName, o->Name);
    }
    // The look-up key of schema.name; the target's default schema counts as
    // no schema.
    QString Key(const QString& schema, const QString& name) const
    {
        // Quotes and letter case do not count in the comparison. With the default schema "dbo",
        // the pairs ("DBO", "Orders") and ("", "orders") both give "orders", while ("sales",
        // "Orders") gives "sales.orders". When the target has no default schema, no schema is
        // dropped.
        const QString s = schema.trimmed();
        const bool isDefault =
            !m_defaultSchema.isEmpty() && RemoveQuoteChars(s).compare(m_defaultSchema, Qt::CaseInsensitive) == 0;
        return importload_Key(isDefault ? QString() : s, name);
    }
    void Each(const QString& sql, const std::function<void(const TImportLoadRow&)>& fn);
    // Rows of one object mostly follow each other: the same message is
    // reported once.
    void Status(const QString& format, const QString& name)
    {
        // Compares with the last message only, not with all earlier ones, so a table whose rows
        // are interleaved with those of another is reported again each time it returns.
        if (name == m_statusName && format == m_statusFormat)
            return;
        m_statusName = name;
        m_statusFormat = format;
        m_model.Progress(&m_model, format.arg(name));
    }
    // Counts and logs a row that cannot be loaded. The load goes on with the next row, and Run
    // reports the total at the end.
    void Skip(const QString& table, const QString& what, const QString& reason);

    TBRNEntity* Entity(const TImportLoadRow& row) const
    {
        // Null when no table of that key was loaded or existed before; the callers decide whether
        // that means a skipped row or something other than a table.
        return m_entities.value(Key(row.Text("schema_name"), row.Text("table_name")));
    }
    TBRNAttribute* Attribute(TBRNEntity* entity, const QString& name);
    TBRNDomain* Domain(const QString& schema, const QString& name) const
    {
        // The exact key goes first. The look-up by bare name then finds a domain whose schema the
        // row left out or wrote differently. It relies on m_domainsByName, which stays empty until
        // Domains has run.
        TBRNDomain* d = m_domains.value(Key(schema, name));
        return d ? d : m_domainsByName.value(importload_NameKey(name));
    }

    // The domain schema.type that a row for table.column may mean.
    TBRNDomain* FallbackDomain(const TImportLoadRow& row) const
    {
        // Applies only to a target of exactly two parts. For "hr.phone" the row holds table "hr"
        // and column "phone", which can equally be read as schema and type; a third part, the
        // schema, rules that out.
        if (row.Text("column_name").isEmpty() || !row.Text("schema_name").isEmpty())
            return nullptr;
        // The key is built without the default-schema rule. A domain of the default schema is
        // registered under its bare name, so it is missed here and found by the look-up on the
        // next line instead.
        TBRNDomain* d = m_domains.value(importload_Key(row.Text("table_name"), row.Text("column_name")));
        return d ? d : m_domainsByName.value(importload_NameKey(row.Text("column_name")));
    }
    void ApplyDataTypeFromRow(TBRNNamedObject* object, const TImportLoadRow& row);
    void ApplyDataType(TBRNNamedObject* object, const TImportDataTypeValues& v, const QString& sqlType);
    void ApplySQLDataType(TBRNNamedObject* object, const QString& text);
    QString PlainNationalType(const QString& typeName) const;

    void Scripts();
    void Statements();
    void Domains();
    void Tables();
    void Columns();
    void ForeignKeys();
    void PrimaryKeys();
    void PendingPairs();
    void RepeatedRelationships();
    void UniqueConstraints();
    void CheckConstraints();
    void Defaults();
    void CodeObjects(bool views);
    void Triggers();
    void Sequences();
    void Indexes();
    void PlaceholderNames();

    TBRNSQLiteImportModel& m_model;
    TBRNDataDictionary* m_dd;
    QString m_dialect;
    QString m_terminator;
    // Without quotes and blanks; empty when the dictionary has no database settings or they name
    // no default schema.
    QString m_defaultSchema;
    QStringList m_knownTypes;
    QHash<QString, TBRNEntity*> m_entities;
    QHash<QString, TBRNDomain*> m_domains;
    // Domains by name alone, for columns that give a type name without a schema. Filled by
    // Domains, with imported domains taking precedence over those that were in the dictionary
    // before.
    QHash<QString, TBRNDomain*> m_domainsByName;
    QHash<QString, TBRNNamedObject*> m_views;
    QHash<QString, TBRNNamedObject*> m_procedures;
    QHash<QString, TBRNNamedObject*> m_sequences;
    // Columns by name for each table, filled for a table at its first look-up. Whoever adds a
    // column afterwards must enter it here as well, as Columns does, or later steps will not find
    // it.
    QHash<const TBRNEntity*, QHash<QString, TBRNAttribute*>> m_attributes;
    // Relationships by constraint name and child table.
    QHash<QString, TBRNRelationship*> m_relationships;
    // Child columns of foreign keys that name no parent column, in order.
    QList<QPair<TBRNRelationship*, QString>> m_pendingPairs;
    // Comments that COMMENT ON TABLE gave to a view.
    QHash<QString, QString> m_viewComments;
    int m_skipped = 0;
    QString m_statusFormat;
    QString m_statusName;
};

void TImportLoader::Each(const QString& sql, const std::function<void(const TImportLoadRow&)>& fn)
{
    // The column names are read once, from the first row, and serve the whole result. A query
    // without rows never calls the callback.
    bool first = true;
    TImportLoadColumns columns;
    m_model.ForEachStatementRow(sql, [&](sqlite3_stmt* statement) {
        if (first) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns.Add(QString::fromUtf8(sqlite3_column_name(statement, i)), i);
            first = false;
        }
        fn(TImportLoadRow(statement, columns));
    });
}

void TImportLoader::Skip(const QString& table, const QString& what, const QString& reason)
{
    ++m_skipped;
    m_model.Log(TBRNLogger::Warning, nullptr,
                QStringLiteral("Skipped a row of \"%1\" (%2): %3.").arg(table, what, reason));
}

// Finds a column by name without regard to quotes and case, or returns null. The table's columns
// are indexed on the first call, which keeps the foreign key, primary key, index and constraint
// steps from scanning the columns for each row. Of two columns whose names differ only in case,
// the first is the one found.
TBRNAttribute* TImportLoader::Attribute(TBRNEntity* entity, const QString& name)
{
    auto it = m_attributes.find(entity);
    if (it == m_attributes.end()) {
        it = m_attributes.insert(entity, {});
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TBRNAttribute* a = entity->GetAttribute(i);
            if (!it->contains(importload_NameKey(a->Name)))
                it->insert(importload_NameKey(a->Name), a);
        }
    }
    return it->value(importload_NameKey(name));
}

void TImportLoader::ApplyDataTypeFromRow(TBRNNamedObject* object, const TImportLoadRow& row)
{
    TImportDataTypeValues v;
    for (int i = 0; i < 12; ++i)
        v.Values[i] = row.Text(importload_DataTypeColumns[i]);
    // In domains the domain name is the domain's own, not a base domain.
    if (dynamic_cast<TBRNDomain*>(object))
        v.Values[0].clear();
    // A type written as SQL text takes precedence: when it is present, ApplyDataType ignores the
    // separate data type columns of the row.
    const QString sqlType = row.Text("sql_data_type");
    // A row that carries no data type (a comment) leaves the type as it is.
    if (sqlType.trimmed().isEmpty() && v.Empty())
        return;
    ApplyDataType(object, v, sqlType);
}

void TImportLoader::ApplyDataType(TBRNNamedObject* object, const TImportDataTypeValues& v, const QString& sqlType)
{
    // ApplySQLDataType parses the text and calls back into this method with an empty sqlType, so
    // the second call takes the path below and the recursion ends after one step.
    if (!sqlType.trimmed().isEmpty()) {
        ApplySQLDataType(object, sqlType);
        return;
    }
    TBRNDataType* dataType = importload_DataTypeOf(object);
    if (!dataType)
        return;
    // For MySQL a column declared NVARCHAR becomes VARCHAR with the character set utf8mb3, unless
    // the target's type list knows NVARCHAR. A character set given in the row is kept and wins
    // over this one.
    QString characterSet = v.Values[8];
    QString typeName = v.Values[1];
    if (const QString plain = PlainNationalType(typeName); !plain.isEmpty()) {
        typeName = plain;
        if (characterSet.isEmpty())
            characterSet = QStringLiteral("utf8mb3");
    }
    // A column may name its domain in two ways: in domain_name, or by using the domain's name as
    // its data type. With a domain "email", a column declared as "email" is linked to that domain
    // rather than given a type called "email". If domain_name is filled but no such domain exists,
    // the text of data_type is used.
    if (auto* attribute = dynamic_cast<TBRNAttribute*>(object)) {
        TBRNDomain* domain = nullptr;
        if (!v.Values[0].isEmpty())
            domain = Domain(QString(), v.Values[0]);
        else if (!v.Values[1].isEmpty() && !m_domainsByName.isEmpty())
            domain = m_domainsByName.value(importload_NameKey(v.Values[1]));
        if (domain)
            attribute->SetDomainID(domain->ID);
        else
            dataType->SetDataType(typeName);
    } else {
        dataType->SetDataType(typeName);
    }
    dataType->SetLength(v.Values[2]);
    bool ok = false;
    // An empty or unreadable precision becomes 0, replacing what the object had before.
    const int precision = v.Values[3].trimmed().toInt(&ok);
    dataType->SetPrecision(ok ? precision : 0);
    // The flag is only ever switched on here. A row without it leaves auto-numbering, seed and
    // increment as they are, whereas zero fill and unsigned further down are set from every row
    // that carries a type.
    if (IsOneOrYes(v.Values[4])) {
        const int seed = v.Values[5].trimmed().toInt(&ok);
        dataType->SetSeed(ok ? seed : 0);
        const int increment = v.Values[6].trimmed().toInt(&ok);
        dataType->SetIncrement(ok ? increment : 0);
        dataType->SetAutoNumber(true);
    }
    dataType->SetExpression(v.Values[7]);
    dataType->SetCharacterSet(characterSet);
    dataType->SetItems(v.Values[9]);
    dataType->SetZeroFill(IsOneOrYes(v.Values[10]));
    dataType->SetUnsigned(IsOneOrYes(v.Values[11]));
    dataType->MatchPhysicalText();
}

// MySQL has no national character types of its own: NCHAR and NVARCHAR are
// CHAR and VARCHAR in its national character set (utf8mb3). The plain type
// of such a name where the target's list does not know it; "" otherwise.
QString TImportLoader::PlainNationalType(const QString& typeName) const
{
    if (typeName.isEmpty() || m_dialect.compare(QLatin1String("mysql"), Qt::CaseInsensitive) != 0)
        return QString();
    // Collapsing blanks lets "national   varchar" match the two-word name below, however the
    // script spaced it.
    const QString upper = typeName.simplified().toUpper();
    QString plain;
    if (upper == QLatin1String("NCHAR") || upper == QLatin1String("NATIONAL CHAR") ||
        upper == QLatin1String("NATIONAL CHARACTER"))
        plain = QStringLiteral("CHAR");
    else if (upper == QLatin1String("NVARCHAR") || upper == QLatin1String("NCHAR VARYING") ||
             upper == QLatin1String("NATIONAL CHAR VARYING") || upper == QLatin1String("NATIONAL CHARACTER VARYING") ||
             upper == QLatin1String("NATIONAL VARCHAR"))
        plain = QStringLiteral("VARCHAR");
    else
        return QString();
    // A target list that knows the national name keeps it. Without any type list the plain type is
    // used.
    const TSLDatatypes* types = m_dd->DataTypes.get();
    if (types && types->IndexOfNameOrSynonym(upper) >= 0)
        return QString();
    return plain;
}

// Reads a type given as SQL text with the DDL parser's own type reader, so that it is understood
// in the same way as a column type in a CREATE TABLE statement. Text from which no type name can
// be read leaves the object's type unchanged.
void TImportLoader::ApplySQLDataType(TBRNNamedObject* object, const QString& text)
{
    TBRNDDLParser parser;
    parser.KnownTypes = m_knownTypes;
    QStringList tokens;
    TokenizeSQL(text, tokens);
    // ReadDataType starts exactly at the index it is given, so leading blank tokens have to be
    // passed over first.
    int first = 0;
    while (first < tokens.size() && tokens.at(first).trimmed().isEmpty())
        ++first;
    TBRNSettingsList values;
    parser.ReadDataType(first, values, tokens);
    if (values.GetValue(QStringLiteral("data_type")).isEmpty())
        return;
    TImportDataTypeValues v;
    for (int i = 0; i < 12; ++i)
        v.Values[i] = values.GetValue(QString::fromLatin1(importload_DataTypeColumns[i]));
    ApplyDataType(object, v, QString());
}

// Cuts each collected script into statements and appends them to the definitions table, where
// Statements picks them up together with those that were collected singly. It must therefore run
// before Statements.
void TImportLoader::Scripts()
{
    m_model.Progress(&m_model, QStringLiteral("Parsing collected DDL scripts."));
    // The scripts are copied out first, so that the query is finished before rows are written to
    // the model.
    QStringList scripts;
    Each(QStringLiteral("select * from scripts order by rowid"), [&](const TImportLoadRow& row) {
        const QString script = row.Text("script");
        if (!script.trimmed().isEmpty())
            scripts.append(script);
    });
    for (const QString& script : scripts) {
        QList<QStringList> statements;
        SplitSQLScript(script, m_dialect, m_terminator, statements);
        m_model.Progress(&m_model, QStringLiteral("Analyzing SQL statements."));
        TBRNSettingsList row;
        for (const QStringList& statement : statements) {
            row.Clear();
            // A statement arrives as a list of lines and is stored as one text, joined with CR LF,
            // so line breaks within view and procedure code survive.
            row.InternalSetValue(QStringLiteral("ddl"), statement.join(QStringLiteral("\r\n")));
            m_model.AddRow(QStringLiteral("definitions"), row);
        }
    }
}

void TImportLoader::Statements()
{
    m_model.Progress(&m_model, QStringLiteral("Parsing collected DDL statements."));
    // Collected completely before parsing starts, because ParseStatement appends rows to the same
    // model while it works.
    QList<QPair<QString, QString>> statements;
    Each(QStringLiteral("select * from definitions order by rowid"), [&](const TImportLoadRow& row) {
        statements.append({row.Text("ddl"), row.Text("restrictions")});
    });
    int number = 0;
    int unused = 0;
    for (const auto& [ddl, restrictions] : statements) {
        // Empty statements are counted as well, so the number in a message is the position of the
        // statement in the definitions table and not that among the statements parsed.
        ++number;
        if (ddl.trimmed().isEmpty())
            continue;
        // A new parser for each statement: its literals and options belong to one statement, and
        // placeholder indexes from an earlier one would point at the wrong texts.
        TBRNDDLParser parser;
        parser.KnownTypes = m_knownTypes;
        parser.OnProgress = [this](void*, const QString& message) { m_model.Progress(&m_model, message); };
        // The restriction belongs to this statement alone. It is set just before parsing and
        // cleared on both ways out, so that it cannot affect rows added for the next statement or
        // by later steps.
        m_model.TableRestriction = restrictions;
        TBRNDDLParseResult result;
        try {
            result = parser.ParseStatement(&m_model, ddl, m_dialect, m_terminator);
        } catch (...) {
            m_model.TableRestriction.clear();
            throw;
        }
        m_model.TableRestriction.clear();
        for (const QString& note : std::as_const(result.Notes))
            m_model.Log(TBRNLogger::Warning, nullptr, QStringLiteral("Statement %1: %2.").arg(number).arg(note));
        // A statement can count here although it added rows: when the parser stopped early, the
        // rows written up to then stay in the model, and the message tells that the rest is
        // absent.
        if (result.Rows == 0 || result.Skipped) {
            ++unused;
            const QString head = ddl.simplified().left(80);
            const QString reason = result.Skipped
                                       ? (result.Reason.isEmpty() ? QStringLiteral("not understood") : result.Reason)
                                       : QStringLiteral("nothing to import");
            // Head and reason go into the text in a single arg call. Chained calls would search
            // the inserted statement text again, and a "%3" in the user's SQL would then be taken
            // for the place of the reason.
            m_model.Log(TBRNLogger::Warning, nullptr,
                        QStringLiteral("Statement %1 \"%2\": %3.").arg(number).arg(head, reason));
        }
    }
    if (unused > 0)
        m_model.Log(TBRNLogger::Warning, nullptr,
                    QStringLiteral("%1 of %2 statements imported nothing or not all.").arg(unused).arg(number));
}

// Creates or updates domains. This runs before Columns because a column is linked to a domain at
// the moment its type is applied, and a domain loaded later would be missed.
void TImportLoader::Domains()
{
    Each(QStringLiteral("select * from domains order by rowid"), [&](const TImportLoadRow& row) {
        const QString name = row.Text("domain_name");
        const QString schema = row.Text("schema_name");
        if (name.isEmpty()) {
            Skip(QStringLiteral("domains"), QString(), QStringLiteral("no domain name"));
            return;
        }
        const QString key = Key(schema, name);
        TBRNDomain* domain = m_domains.value(key);
        if (!domain) {
            domain = static_cast<TBRNDomain*>(m_dd->AddNewNamed(ClassOf<TBRNDomain>(), name));
            m_domains.insert(key, domain);
            // Of two new domains with the same name in different schemas, the later one is found
            // by bare name; both remain reachable through their full keys.
            m_domainsByName.insert(importload_NameKey(name), domain);
        }
        Status(QStringLiteral("Loading domain \"%1\"."), name);
        domain->SetName(name);
        domain->SchemaName = row.Def(domain->SchemaName, "schema_name");
        domain->Comment = row.Def(domain->Comment, "domain_comment");
        domain->SetDefault(TrimTrailingBlanks(row.Def(domain->GetDefault(), "default_value")));
        domain->SetCheck(TrimTrailingBlanks(row.Def(domain->GetCheck(), "check_constraint")));
        ApplyDataTypeFromRow(domain, row);
    });
    // Domains that were in the dictionary before get their bare-name entry only now and only where
    // the name is free, so a newly created domain is preferred over an older one of the same name.
    QList<TBRNNamedObject*> list;
    m_dd->GetDomains(list);
    for (TBRNNamedObject* o : list)
        if (!m_domainsByName.contains(importload_NameKey(o->Name)))
            m_domainsByName.insert(importload_NameKey(o->Name), static_cast<TBRNDomain*>(o));
}

void TImportLoader::Tables()
{
    // The views are not loaded yet at this point, so their names are read directly from the import
    // rows to recognise comments meant for a view.
    QSet<QString> viewKeys;
    Each(QStringLiteral("select schema_name, view_name from views"), [&](const TImportLoadRow& row) {
        viewKeys.insert(Key(row.Text("schema_name"), row.Text("view_name")));
    });
    // A name that has column rows is a table even if a view shares the name. The query is left out
    // when there are no views, since the set is only consulted after a match in viewKeys.
    QSet<QString> columnTables;
    if (!viewKeys.isEmpty())
        Each(QStringLiteral("select distinct schema_name, table_name from columns"), [&](const TImportLoadRow& row) {
            columnTables.insert(Key(row.Text("schema_name"), row.Text("table_name")));
        });
    Each(QStringLiteral("select * from tables order by rowid"), [&](const TImportLoadRow& row) {
        const QString name = row.Text("table_name");
        if (name.isEmpty()) {
            Skip(QStringLiteral("tables"), QString(), QStringLiteral("no table name"));
            return;
        }
        const QString key = Key(row.Text("schema_name"), name);
        TBRNEntity* entity = m_entities.value(key);
        // For COMMENT ON TABLE v_sales, where v_sales is a view, the parser leaves a table row
        // with just a name and a comment. Without this test an empty table v_sales would appear
        // beside the view. The comment is parked under the view's key and CodeObjects assigns it
        // later.
        if (!entity && !row.Text("table_comment").isEmpty() && viewKeys.contains(key) && !columnTables.contains(key)) {
            // COMMENT ON TABLE of a view (Oracle writes it so).
            m_viewComments.insert(key, row.Text("table_comment"));
            return;
        }
        if (!entity) {
            entity = static_cast<TBRNEntity*>(m_dd->AddNewNamed(ClassOf<TBRNEntity>(), name));
            m_entities.insert(key, entity);
        }
        // Done for existing tables as well, so the spelling of the imported name replaces the old
        // one. The key does not change, because it ignores case and quotes.
        entity->SetName(name);
        Status(QStringLiteral("Loading table \"%1\"."), entity->Name);
        entity->SchemaName = row.Def(entity->SchemaName, "schema_name");
        entity->Comment = row.Def(entity->Comment, "table_comment");
        entity->TableOptions = row.Def(entity->TableOptions, "table_options");
    });
}

void TImportLoader::Columns()
{
    // New columns are appended in the order in which the rows arrive, so column_position decides
    // the column order of a table and rowid settles ties. Rows of different tables are
    // interleaved, which is why each row looks up its table anew.
    Each(QStringLiteral("select * from columns order by column_position, rowid"), [&](const TImportLoadRow& row) {
        TBRNEntity* entity = Entity(row);
        const QString name = row.Text("column_name");
        if (!entity) {
            Skip(QStringLiteral("columns"), row.Text("table_name") + QLatin1Char('.') + name,
                 QStringLiteral("no such table"));
            return;
        }
        Status(QStringLiteral("Loading columns for table \"%1\"."), entity->Name);
        TBRNAttribute* attribute = Attribute(entity, name);
        if (!attribute) {
            attribute = entity->AddAttribute(true);
            if (!name.isEmpty())
                attribute->SetName(name);
            // Attribute has already indexed this table in the look-up above, so a new column must
            // be entered by hand. Otherwise a second row for the same column would create it
            // again, and keys and indexes would not find it.
            m_attributes[entity].insert(importload_NameKey(attribute->Name), attribute);
        }
        if (!name.isEmpty())
            attribute->SetName(name);
        // The current state serves as the default: a row that says nothing about nullability, such
        // as a column comment, leaves a NOT NULL column as it is. For a NOT NULL column the
        // default is "0", which is not yes, so SetNotNull receives true again.
        const QString nullable =
            row.Def(attribute->IsNotNull() ? QStringLiteral("0") : QStringLiteral("1"), "is_nullable");
        attribute->SetNotNull(!IsOneOrYes(nullable.trimmed()));
        // A constraint name is only applied when the column has the constraint, so the state is
        // set first and the name second. The default and the check below follow the same order.
        if (attribute->IsNotNull() && !row.Text("not_null_constraint_name").isEmpty())
            attribute->NotNullCon()->SetNameTemplate(EscapeNameTemplate(row.Text("not_null_constraint_name")));
        attribute->SetDefaultValue(TrimTrailingBlanks(row.Def(attribute->GetDefaultValue(), "default_value")));
        if (!attribute->GetDefaultValue().isEmpty() && !row.Text("default_constraint_name").isEmpty())
            attribute->DefaultCon()->SetNameTemplate(EscapeNameTemplate(row.Text("default_constraint_name")));
        attribute->SetCheckExpression(TrimTrailingBlanks(row.Def(attribute->GetCheckExpression(), "check_constraint")));
        if (!attribute->GetCheckExpression().isEmpty() && !row.Text("check_constraint_name").isEmpty())
            attribute->CheckCon()->SetNameTemplate(EscapeNameTemplate(row.Text("check_constraint_name")));
        attribute->Comment = row.Def(attribute->Comment, "column_comment");
        attribute->Options = row.Def(attribute->Options, "column_options");
        attribute->Collation = row.Def(attribute->Collation, "collation_name");
        ApplyDataTypeFromRow(attribute, row);
    });
}

// Creates one relationship per foreign key and adds a column pair for each row. It needs the
// tables and columns in place, and it leaves rows without a parent column to PendingPairs, since
// the primary keys are not loaded yet.
void TImportLoader::ForeignKeys()
{
    Each(QStringLiteral("select * from foreign_key_constraints order by column_position, rowid"),
         [&](const TImportLoadRow& row) {
             const QString name = row.Text("constraint_name");
             Status(QStringLiteral("Loading relationship \"%1\"."), name);
             TBRNEntity* child = Entity(row);
             TBRNEntity* parent =
                 m_entities.value(Key(row.Text("key_schema_name"), row.Text("key_table_name")));
             // Both ends must exist, either in this import or in the dictionary already; a foreign
             // key to a table outside both is skipped with a message.
             if (!child || !parent) {
                 Skip(QStringLiteral("foreign_key_constraints"), name,
                      child ? QStringLiteral("no parent table \"%1\"").arg(row.Text("key_table_name"))
                            : QStringLiteral("no child table \"%1\"").arg(row.Text("table_name")));
                 return;
             }
             // The child table is part of the key because constraint names can repeat between
             // tables. Sorting by column position puts the first columns of all foreign keys ahead
             // of the second ones, so a two-column key's rows may be far apart and are brought
             // together through this key.
             const QString key = importload_NameKey(name) + QLatin1Char('\x1f') +
                                 Key(row.Text("schema_name"), row.Text("table_name"));
             // A reference into the hash: assigning the new relationship below also stores it for
             // the key's remaining rows.
             TBRNRelationship*& relationship = m_relationships[key];
             if (!relationship) {
                 relationship =
                     static_cast<TBRNRelationship*>(m_dd->AddNewNamed(ClassOf<TBRNRelationship>(), name));
                 relationship->SetConnectionEnds(parent->ID, child->ID);
                 relationship->ForeignKeyConstraint->SetNameTemplate(EscapeNameTemplate(name));
                 relationship->SetNameTemplate(EscapeNameTemplate(name));
             }
             relationship->Comment = row.Def(relationship->Comment, "relationship_comment");
             // Only a filled rule is applied, so a further column row without one does not reset
             // the rule to 0, the code for no special action.
             if (!row.Text("delete_rule").isEmpty())
                 relationship->DeleteRule = quint8(ReferentialActionFromCode(row.Text("delete_rule")));
             if (!row.Text("update_rule").isEmpty())
                 relationship->UpdateRule = quint8(ReferentialActionFromCode(row.Text("update_rule")));
             auto* parentEntity = static_cast<TBRNEntity*>(relationship->GetParentEntity());
             auto* childEntity = static_cast<TBRNEntity*>(relationship->GetChildEntity());
             TBRNAttribute* fk = childEntity ? Attribute(childEntity, row.Text("fk_column_name")) : nullptr;
             // "REFERENCES parent" without a column list. The child column is remembered by ID
             // together with its relationship, in row order, which is the order the pairing with
             // the primary key depends on.
             if (row.Text("key_column_name").isEmpty()) {
                 if (fk)
                     m_pendingPairs.append({relationship, fk->ID});
                 return;
             }
             TBRNAttribute* pk = parentEntity ? Attribute(parentEntity, row.Text("key_column_name")) : nullptr;
             if (pk && fk)
                 relationship->AddPair(pk->ID, fk->ID);
             else
                 Skip(QStringLiteral("foreign_key_constraints"), name, QStringLiteral("a column is not found"));
         });
}

// Foreign-key columns that name no parent column take the parent's primary
// key columns in order.
void TImportLoader::PendingPairs()
{
    // Groups the remembered columns by relationship. The separate list keeps the order of first
    // appearance, since iterating a QHash gives no stable order and the warnings and pairs would
    // vary between runs.
    QHash<TBRNRelationship*, QStringList> children;
    QList<TBRNRelationship*> order;
    for (const auto& [relationship, id] : m_pendingPairs) {
        if (!children.contains(relationship))
            order.append(relationship);
        children[relationship].append(id);
    }
    for (TBRNRelationship* relationship : order) {
        auto* parent = static_cast<TBRNEntity*>(relationship->GetParentEntity());
        const QStringList& ids = children[relationship];
        const QStringList keys = parent ? QStringList(parent->PrimaryKey->GetAttributeIDs()) : QStringList();
        // A mismatch is reported but the common part is still paired. Child columns a, b against a
        // key of x, y, z give the pairs x-a and y-b, and z stays without a partner.
        if (keys.size() != ids.size())
            m_model.Log(TBRNLogger::Warning, nullptr,
                        QStringLiteral("Relationship \"%1\": %2 columns refer to a primary key of %3 columns.")
                            .arg(relationship->Name)
                            .arg(ids.size())
                            .arg(keys.size()));
        for (int i = 0; i < ids.size() && i < keys.size(); ++i)
            relationship->AddPair(keys.at(i), ids.at(i));
    }
}

// A script that creates a table more than once gives its unnamed foreign
// keys once more each time: one relationship of each is kept.
void TImportLoader::RepeatedRelationships()
{
    // Runs after PendingPairs because the signature is made of the two tables and all column
    // pairs. With pairs still open, two different foreign keys between the same tables, such as a
    // billing and a shipping address, would look alike and one would be dropped.
    QList<TBRNNamedObject*> list;
    m_dd->GetRelationships(list);
    QSet<QString> seen;
    QStringList repeated;
    for (TBRNNamedObject* o : list) {
        auto* relationship = static_cast<TBRNRelationship*>(o);
        QString signature = relationship->ParentObjectID + QLatin1Char('|') + relationship->ChildObjectID;
        for (int i = 0; i < relationship->PairCount(); ++i)
            signature += QLatin1Char('|') + relationship->GetPair(i)->KeyID + QLatin1Char('=')
                         + relationship->GetPair(i)->ForeignKeyID;
        // Only a relationship with a placeholder name is removed, and only when an equal one came
        // before it. Two named foreign keys over the same columns both stay, since their names
        // show that they were declared separately. PlaceholderNames erases the prefix tested here
        // and so has to run later.
        if (seen.contains(signature)
            && relationship->NameTemplate.startsWith(QLatin1String("generateduniquename"), Qt::CaseInsensitive))
            repeated << relationship->ID;
        seen.insert(signature);
    }
    // Stays in force until the end of the method and so covers the deletions below, which must run
    // with propagation to the foreign key columns switched off.
    const TBRNOptionOverride<bool> keepColumns(KeyMigrationOptions().fkpropagateondelete, false);
    for (const QString& id : std::as_const(repeated))
        m_dd->DeleteByID(id);
}

// Fills the primary key that each table already owns, one column per row. It must run before
// PendingPairs, which reads the finished column list.
void TImportLoader::PrimaryKeys()
{
    Each(QStringLiteral("select * from primary_key_constraints order by column_position, rowid"),
         [&](const TImportLoadRow& row) {
             TBRNEntity* entity = Entity(row);
             if (!entity) {
                 Skip(QStringLiteral("primary_key_constraints"), row.Text("table_name"), QStringLiteral("no such table"));
                 return;
             }
             Status(QStringLiteral("Loading primary key constraint for table \"%1\"."), entity->Name);
             TBRNConstraint* key = entity->PrimaryKey.get();
             if (!row.Text("constraint_name").isEmpty())
                 key->SetNameTemplate(EscapeNameTemplate(row.Text("constraint_name")));
             key->PKClustering = row.Def(key->PKClustering, "pk_clustering");
             key->ConstraintOptions = row.Def(key->ConstraintOptions, "constraint_options");
             // A script that creates a table twice, or an import into an existing table, delivers
             // the same key columns again; the test keeps each of them in the key once.
             if (TBRNAttribute* a = Attribute(entity, row.Text("column_name")))
                 if (!key->GetAttributeIDs().contains(a->ID))
                     key->GetAttributeIDs().AddAttribute(a);
         });
}

void TImportLoader::UniqueConstraints()
{
    Each(QStringLiteral("select * from unique_constraints order by column_position, rowid"),
         [&](const TImportLoadRow& row) {
             TBRNEntity* entity = Entity(row);
             if (!entity) {
                 Skip(QStringLiteral("unique_constraints"), row.Text("table_name"), QStringLiteral("no such table"));
                 return;
             }
             Status(QStringLiteral("Loading unique constraints for table \"%1\"."), entity->Name);
             const QString name = row.Text("constraint_name");
             TBRNConstraint* constraint = nullptr;
             for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                 TBRNConstraint* c = entity->TableConstraints.GetConstraint(i);
                 // Names are compared in their escaped form, because that is how SetNameTemplate
                 // received them; comparing with the raw name would miss names that need escaping.
                 if (c->ConstraintType == ctUnique && c->NameTemplate == EscapeNameTemplate(name)) {
                     constraint = c;
                     break;
                 }
             }
             if (!constraint) {
                 constraint = entity->AddTableConstraint(ctUnique, clTable);
                 constraint->SetNameTemplate(EscapeNameTemplate(name));
             }
             constraint->ConstraintOptions = row.Def(constraint->ConstraintOptions, "constraint_options");
             if (TBRNAttribute* a = Attribute(entity, row.Text("column_name")))
                 constraint->GetAttributeIDs().AddAttribute(a);
         });
}

// Loads checks of domains and tables. A row with a domain name goes to the domain, and any other
// is taken as a table check, with a bound rule's type as the last possibility.
void TImportLoader::CheckConstraints()
{
    Each(QStringLiteral("select * from check_constraints order by column_position, rowid"),
         [&](const TImportLoadRow& row) {
             if (!row.Text("domain_name").isEmpty()) {
                 if (TBRNDomain* domain = Domain(row.Text("schema_name"), row.Text("domain_name")))
                     domain->SetCheck(row.Text("check_constraint"));
                 else
                     Skip(QStringLiteral("check_constraints"), row.Text("domain_name"), QStringLiteral("no such domain"));
                 return;
             }
             TBRNEntity* entity = Entity(row);
             if (!entity) {
                 // A bound rule's two-part target may be schema.type.
                 if (TBRNDomain* domain = FallbackDomain(row)) {
                     domain->SetCheck(row.Text("check_constraint"));
                     return;
                 }
                 Skip(QStringLiteral("check_constraints"), row.Text("table_name"), QStringLiteral("no such table"));
                 return;
             }
             Status(QStringLiteral("Loading check constraints for table \"%1\"."), entity->Name);
             const QString name = row.Text("constraint_name");
             TBRNConstraint* constraint = nullptr;
             // Unnamed checks are never merged: two of them on one table are separate conditions,
             // and treating the empty name as a match would let the second overwrite the first.
             if (!name.isEmpty())
                 for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                     TBRNConstraint* c = entity->TableConstraints.GetConstraint(i);
                     if (c->ConstraintType == ctCheck && c->NameTemplate == EscapeNameTemplate(name)) {
                         constraint = c;
                         break;
                     }
                 }
             if (!constraint) {
                 constraint = entity->AddTableConstraint(ctCheck, clTable);
                 constraint->SetNameTemplate(EscapeNameTemplate(name));
             }
             constraint->ConstraintOptions = row.Def(constraint->ConstraintOptions, "constraint_options");
             constraint->Value = row.Def(constraint->Value, "check_constraint");
             // The column is optional, as a check may concern the table as a whole; such a row
             // adds the condition without linking a column.
             if (TBRNAttribute* a = Attribute(entity, row.Text("column_name")))
                 constraint->GetAttributeIDs().AddAttribute(a);
         });
}

// Applies defaults that were declared apart from their column. It runs after Columns, so a filled
// value here replaces the default given with the column itself.
void TImportLoader::Defaults()
{
    Each(QStringLiteral("select * from default_constraints order by rowid"), [&](const TImportLoadRow& row) {
        if (!row.Text("domain_name").isEmpty()) {
            if (TBRNDomain* domain = Domain(row.Text("schema_name"), row.Text("domain_name")))
                domain->SetDefault(row.Text("default_value"));
            else
                Skip(QStringLiteral("default_constraints"), row.Text("domain_name"), QStringLiteral("no such domain"));
            return;
        }
        TBRNEntity* entity = Entity(row);
        TBRNAttribute* attribute = entity ? Attribute(entity, row.Text("column_name")) : nullptr;
        if (!entity) {
            if (TBRNDomain* domain = FallbackDomain(row)) {
                domain->SetDefault(row.Text("default_value"));
                return;
            }
        }
        // Covers both failures, since the attribute is also null when the table is absent; the
        // entity then decides which reason is reported.
        if (!attribute) {
            Skip(QStringLiteral("default_constraints"), row.Text("table_name") + QLatin1Char('.') + row.Text("column_name"),
                 entity ? QStringLiteral("no such column") : QStringLiteral("no such table"));
            return;
        }
        Status(QStringLiteral("Loading defaults for table \"%1\"."), entity->Name);
        if (!row.Text("constraint_name").isEmpty())
            attribute->DefaultCon()->SetNameTemplate(EscapeNameTemplate(row.Text("constraint_name")));
        attribute->SetDefaultValue(row.Def(attribute->GetDefaultValue(), "default_value"));
    });
}

// Views and procedures have the same shape, so one routine serves both with the table, column
// names and hash chosen up front. Both classes are handled as TBRNCodeObject.
void TImportLoader::CodeObjects(bool views)
{
    const QString table = views ? QStringLiteral("views") : QStringLiteral("procedures");
    const char* nameColumn = views ? "view_name" : "procedure_name";
    const char* codeColumn = views ? "view_code" : "procedure_code";
    const char* commentColumn = views ? "view_comment" : "procedure_comment";
    QHash<QString, TBRNNamedObject*>& known = views ? m_views : m_procedures;
    Each(QStringLiteral("select * from %1 order by rowid").arg(table), [&](const TImportLoadRow& row) {
        const QString name = row.Text(nameColumn);
        if (name.isEmpty()) {
            Skip(table, QString(), QStringLiteral("no name"));
            return;
        }
        Status(views ? QStringLiteral("Loading view \"%1\".") : QStringLiteral("Loading procedure \"%1\"."), name);
        const QString key = Key(row.Text("schema_name"), name);
        // A reference into m_views or m_procedures, so a newly created object is registered at
        // once and a second row of the same name updates it.
        TBRNNamedObject*& object = known[key];
        if (!object)
            object = m_dd->AddNewNamed(views ? ClassOf<TBRNView>() : ClassOf<TBRNProcedure>(), name);
        auto* code = static_cast<TBRNCodeObject*>(object);
        code->SetName(name);
        code->SchemaName = row.Def(code->SchemaName, "schema_name");
        code->Comment = row.Def(code->Comment, commentColumn);
        code->Code = row.Def(code->Code, codeColumn);
    });
    // Comments that Tables set aside are assigned once all views exist, and they replace a comment
    // from the view's own row. When views are switched off this is not reached and the comments
    // are not used.
    if (views)
        for (auto it = m_viewComments.cbegin(); it != m_viewComments.cend(); ++it)
            if (TBRNNamedObject* view = m_views.value(it.key()))
                static_cast<TBRNCodeObject*>(view)->Comment = it.value();
}

void TImportLoader::Triggers()
{
    Each(QStringLiteral("select * from triggers order by rowid"), [&](const TImportLoadRow& row) {
        TBRNEntity* entity = Entity(row);
        const QString name = row.Text("trigger_name");
        if (!entity) {
            Skip(QStringLiteral("triggers"), name, QStringLiteral("no table \"%1\"").arg(row.Text("table_name")));
            return;
        }
        Status(QStringLiteral("Loading triggers for table \"%1\"."), entity->Name);
        // Trigger names are compared within their table only, so triggers of the same name on two
        // tables stay apart. A row matching an existing trigger updates its comment and code.
        TBRNTrigger* trigger = nullptr;
        for (int i = 0; i < entity->Triggers.Count(); ++i)
            if (importload_NameKey(entity->GetTrigger(i)->Name) == importload_NameKey(name)) {
                trigger = entity->GetTrigger(i);
                break;
            }
        if (!trigger)
            trigger = entity->AddTrigger(false);
        if (!name.isEmpty())
            trigger->SetName(name);
        trigger->Comment = row.Def(trigger->Comment, "trigger_comment");
        trigger->Code = row.Def(trigger->Code, "trigger_code");
    });
}

void TImportLoader::Sequences()
{
    Each(QStringLiteral("select * from sequences order by rowid"), [&](const TImportLoadRow& row) {
        const QString name = row.Text("sequence_name");
        if (name.isEmpty()) {
            Skip(QStringLiteral("sequences"), QString(), QStringLiteral("no name"));
            return;
        }
        Status(QStringLiteral("Loading sequence \"%1\"."), name);
        // A reference into m_sequences, so the object created below is found again by further rows
        // of the same sequence.
        TBRNNamedObject*& object = m_sequences[Key(row.Text("schema_name"), name)];
        if (!object)
            object = m_dd->AddNewNamed(ClassOf<TBRNSequence>(), name);
        auto* sequence = static_cast<TBRNSequence*>(object);
        sequence->SetName(name);
        sequence->SchemaName = row.Def(sequence->SchemaName, "schema_name");
        sequence->Comment = row.Def(sequence->Comment, "sequence_comment");
        sequence->Increment = row.Number("sequence_increment", 1);
        sequence->Seed = row.Number("sequence_seed", 0);
        sequence->Min = row.Text("sequence_minvalue");
        sequence->Max = row.Text("sequence_maxvalue");
        sequence->IntegerType = row.Text("sequence_integertype");
        sequence->CacheCode = row.Text("sequence_cachecode");
        sequence->Cache = row.Text("sequence_cache");
        sequence->Cycle = row.Text("sequence_cycle");
        sequence->Order = row.Text("sequence_order");
    });
}

void TImportLoader::Indexes()
{
    // Indexes by name for each table, with those already in the dictionary entered at the table's
    // first row. The sort by column position mixes the rows of different indexes, so the index
    // must be looked up for every row and cannot be carried over from the previous one.
    QHash<const TBRNEntity*, QHash<QString, TBRNIndex*>> indexes;
    Each(QStringLiteral("select * from indexes order by index_column_position, rowid"), [&](const TImportLoadRow& row) {
        TBRNEntity* entity = Entity(row);
        const QString name = row.Text("index_name");
        if (!entity) {
            Skip(QStringLiteral("indexes"), name, QStringLiteral("no table \"%1\"").arg(row.Text("table_name")));
            return;
        }
        Status(QStringLiteral("Loading indexes for table \"%1\"."), entity->Name);
        auto it = indexes.find(entity);
        if (it == indexes.end()) {
            it = indexes.insert(entity, {});
            for (int i = 0; i < entity->Indexes.Count(); ++i)
                it->insert(importload_NameKey(entity->GetIndex(i)->GetName()), entity->GetIndex(i));
        }
        TBRNIndex*& index = (*it)[importload_NameKey(name)];
        if (!index) {
            index = entity->AddIndex();
            index->SetNameTemplate(EscapeNameTemplate(name));
        }
        index->IndexOptions = row.Def(index->IndexOptions, "index_options");
        index->IndexType = row.Def(index->IndexType, "index_type");
        index->SortOption = row.Def(index->SortOption, "index_sortoption");
        index->CaseOption = row.Def(index->CaseOption, "index_caseprop");
        index->Compression = row.Def(index->Compression, "index_compression");
        index->Clustering = row.Def(index->Clustering, "index_clustering");
        index->Comment = row.Def(index->Comment, "index_comment");
        // When the name matches a column of the table, the index column points at it. Otherwise
        // the entry is an expression, for example lower(name), and is stored as text without a
        // column.
        TBRNAttribute* attribute = Attribute(entity, row.Text("index_column_column_name"));
        TBRNIndexColumn* column = attribute ? index->AddColumn(attribute)
                                            : index->AddColumn(nullptr, row.Text("index_column_expression"));
        column->SortOption = row.Text("index_column_sortoption");
    });
}

// Names with this prefix stand for objects that the source left unnamed. They were needed to keep
// the rows of one object together while loading, and are emptied once nothing matches by them any
// more.
void TImportLoader::PlaceholderNames()
{
    QList<TBRNNamedObject*> list;
    m_dd->GetAllObjects(list);
    const QString prefix = QStringLiteral("generateduniquename");
    for (TBRNNamedObject* o : list) {
        if (o->Name.startsWith(prefix, Qt::CaseInsensitive) || o->NameTemplate.startsWith(prefix, Qt::CaseInsensitive)) {
            o->SetName(QString());
            o->SetNameTemplate(QString());
        }
    }
}

void TImportLoader::Run()
{
    // The order is a chain of dependencies: scripts become statements, statements become rows, and
    // rows are loaded from the objects others refer to (domains, tables, columns) to those that
    // refer to them (keys, constraints, triggers, indexes).
    Scripts();
    Statements();
    Domains();
    Tables();
    Columns();
    // Only the exact value "0" switches a kind of object off; a missing option counts as on.
    // Without relationships no pairs are pending, so PendingPairs and its warnings have nothing to
    // do for this import.
    if (m_model.Options.GetValue(QStringLiteral("RevEngRelationships")) != QLatin1String("0"))
        ForeignKeys();
    PrimaryKeys();
    PendingPairs();
    RepeatedRelationships();
    if (m_model.Options.GetValue(QStringLiteral("RevEngUniqueConstraints")) != QLatin1String("0"))
        UniqueConstraints();
    if (m_model.Options.GetValue(QStringLiteral("RevEngCheckConstraints")) != QLatin1String("0"))
        CheckConstraints();
    Defaults();
    if (m_model.Options.GetValue(QStringLiteral("RevEngViews")) != QLatin1String("0"))
        CodeObjects(true);
    if (m_model.Options.GetValue(QStringLiteral("RevEngProcedures")) != QLatin1String("0"))
        CodeObjects(false);
    if (m_model.Options.GetValue(QStringLiteral("RevEngTriggers")) != QLatin1String("0"))
        Triggers();
    if (m_model.Options.GetValue(QStringLiteral("RevEngSequences")) != QLatin1String("0"))
        Sequences();
    if (m_model.Options.GetValue(QStringLiteral("RevEngIndexes")) != QLatin1String("0"))
        Indexes();
    PlaceholderNames();
    if (m_skipped > 0)
        m_model.Log(TBRNLogger::Warning, nullptr, QStringLiteral("%1 import rows were skipped.").arg(m_skipped));
    QStringList notes;
    // From here on the work is on the dictionary as a whole and no longer on import rows. It needs
    // all objects loaded and the placeholder names gone.
    RefreshImportedEntities(m_dd, &notes);
    for (const QString& note : std::as_const(notes))
        m_model.Log(TBRNLogger::Warning, nullptr, note);
    RemoveImportedKeyIndexes(m_dd, m_model.Options);
    PostProcessImportedCode(m_dd, m_model.Options);
    // The dictionary is written to text, emptied and read back, so the caller receives objects
    // built by the normal loading path. The pointers in the loader's hashes belong to the objects
    // from before Clear and must not be used after this.
    const QString text = m_dd->SaveToText();
    m_dd->Clear();
    m_dd->LoadFromText(text);
}

} // namespace

// Accepts the spelled-out rule, with a blank or an underscore, and the one-letter code, regardless
// of case and surrounding blanks: "set_null", "SET NULL" and "n" all give 3. Everything else,
// including "NO ACTION" and empty text, gives 0. ForeignKeys stores the number directly in
// DeleteRule and UpdateRule, so the values must match what those fields mean.
int ReferentialActionFromCode(const QString& text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("CASCADE") || t == QLatin1String("C"))
        return 2;
    if (t == QLatin1String("SET NULL") || t == QLatin1String("SET_NULL") || t == QLatin1String("N"))
        return 3;
    if (t == QLatin1String("RESTRICT") || t == QLatin1String("R"))
        return 1;
    if (t == QLatin1String("SET DEFAULT") || t == QLatin1String("SET_DEFAULT") || t == QLatin1String("D"))
        return 4;
    return 0;
}

void TBRNSQLiteImportModel::LoadIntoDictionary(TBRNDataDictionary* dictionary, const QString& sqlDialect,
                                               const QString& terminator)
{
    // Without a dictionary nothing is read, parsed or committed.
    if (!dictionary)
        return;
    // The loader takes a snapshot of the dictionary's objects when it is constructed, so the
    // dictionary must not be changed between this line and Run.
    TImportLoader loader(*this, dictionary, sqlDialect, terminator);
    loader.Run();
    // Reached only when Run returns normally; an exception from the load leaves without committing
    // here.
    Commit();
}
