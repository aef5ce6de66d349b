/*
 * Reads the PostgreSQL catalogue into the model and supplies queries, scripts and transactions
 * over one AccessConnection. LoadFromDatabase sets m_loading between two calls of ResetLoadCaches;
 * meanwhile columns, keys, indexes, constraints and triggers are read with one query per kind and
 * divided by a key of schema, line feed and table name. Outside a load the same methods ask for a
 * single table. Columns look up domains and relationships look up tables, so those have to be in
 * the dictionary first. Catalogue expressions lose CHECK wrappers and redundant casts on the way
 * into the model.
 */
#include "drivers/postgresql/PostgreSQLConnection.h"
#include "model/NameTemplates.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "dbms/SQLTextUtils.h"
#include "dbms/SplitSQLScript.h"
#include "drivers/postgresql/PostgreSQLRestructure.h"
#include "foundation/BRNException.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/SLDatatypes.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The text of a field of the current row ("" for none or NULL).
QString pg_Field(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// The same through the fields of the row found once for the query.
QString pg_Field(TDBFieldLookup& fields, const char* name)
{
    return TDBQuery::FieldText(fields.Field(name));
}

bool pg_True(const QString& text)
{
    // Beyond what IsTrueText accepts, this takes the server's own text form of a boolean, "t".
    return IsTrueText(text) || text.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
}

// An option value for the pack's connect options: no ";" that would start
// another option.
QString pg_OptionValue(const QString& name, const QString& value)
{
    if (value.contains(QLatin1Char(';')))
        throw EBRNException(QStringLiteral("The connection parameter \"%1\" may not contain \";\".").arg(name));
    return value;
}

// The dictionary's domain of that schema and name (both ignoring case).
TBRNDomain* pg_FindDomain(TBRNDataDictionary* dictionary, const QString& schema, const QString& name)
{
    // Goes through the domains at each call and returns the first match. LoadColumn does not use
    // it: there the names are compared with their case.
    QList<TBRNNamedObject*> domains;
    dictionary->GetDomains(domains);
    for (TBRNNamedObject* object : domains) {
        auto* domain = dynamic_cast<TBRNDomain*>(object);
        if (domain && domain->Name.compare(name, Qt::CaseInsensitive) == 0
            && domain->SchemaName.compare(schema, Qt::CaseInsensitive) == 0)
            return domain;
    }
    return nullptr;
}

// The default of a column as the catalogue writes it. A default refers to no
// column, so it is written without the table's context (which the server
// would otherwise build for every row, opening the table); only an
// expression that does refer to columns (a generated column's) is written
// with its table. Both give the same text for an expression of no column.
const char* const pg_ColumnDefaultExpression =
    "pg_get_expr(d.adbin, CASE WHEN strpos(d.adbin::text, '{VAR ') = 0 THEN 0 ELSE d.adrelid END)";

// What the column reads need beyond the base's fields: the kind of the
// column's type ("b" base, "d" domain, "e" enumeration, "r" range, ...), of
// its element type for an array, with that type's schema and name, and
// whether the column is a serial one: its default takes the next value of a
// sequence of the default numbering that belongs to the column (only a column
// with a default is looked for among the sequences). Written
// after the select list of a column query over pg_attribute a, pg_class c,
// pg_type t (the column's type) and pg_attrdef d.
const char* const pg_ColumnTypeFields =
    " , COALESCE(et.typtype, t.typtype) AS re_typkind, (et.oid IS NOT NULL) AS re_isarray"
    " , COALESCE(et.typname, t.typname) AS re_typname, tn.nspname AS re_typschema"
    " , d.adbin IS NOT NULL AND EXISTS (SELECT 1 FROM pg_depend dp INNER JOIN pg_sequence sq ON sq.seqrelid = dp.objid"
    " WHERE dp.classid = 'pg_class'::regclass AND dp.refclassid = 'pg_class'::regclass"
    " AND dp.refobjid = c.oid AND dp.refobjsubid = a.attnum AND dp.deptype = 'a'"
    " AND sq.seqstart = 1 AND sq.seqincrement = 1"
    " AND a.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype)"
    " AND pg_get_expr(d.adbin, d.adrelid) = 'nextval(''' || dp.objid::regclass::text || '''::regclass)')"
    " AS re_serial";
// The kind of generated column ("s" stored; "" for any other column), from
// the servers that have them (12 on).
const char* const pg_ColumnGeneratedField = " , a.attgenerated AS re_generated";
// The element type et is joined for array types alone, so the COALESCE calls in
// pg_ColumnTypeFields describe the element of an array and the type itself otherwise. A text[]
// column gives re_typname "text" with re_isarray true.
const char* const pg_ColumnTypeJoins =
    " LEFT OUTER JOIN pg_type et ON et.oid = t.typelem AND t.typcategory = 'A'"
    " LEFT OUTER JOIN pg_namespace tn ON tn.oid = COALESCE(et.typnamespace, t.typnamespace)";

// The end of the single-quoted literal that starts at `from` (the position
// after its closing quote); -1 when the text holds no whole literal there.
qsizetype pg_LiteralEnd(const QString& text, qsizetype from)
{
    // The position has to be on the opening quote itself; leading spaces are not skipped.
    if (from >= text.size() || text.at(from) != u'\'')
        return -1;
    // Two quotes in a row are one quote of the content and are stepped over together. For
    // 'a''b'::text the pair at 2 and 3 is skipped, the quote at 5 closes, and the result is 6.
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text.at(i) != u'\'')
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

// A type name without its modifiers, in lower case ("character varying(10)"
// gives "character varying").
// The parenthesis that closes the one the text begins with; -1 when none.
// Parentheses inside literals, delimited names and comments do not count.
qsizetype pg_ClosingParenthesis(const QString& text)
{
    // Built once, at the first call, and shared by later ones.
    static const TSQLSkipRules rules = SQLSkipRulesForDialect(QStringLiteral("postgresql"));
    // Counts open parentheses and returns where the count falls back to 0: "(a) AND (b)" gives 2,
    // "((a) AND (b))" gives its last position.
    int depth = 0;
    for (qsizetype i = 0; i < text.size();) {
        const TSQLSpan span = SQLSpanAt(text, i, rules);
        if (span.Kind != TSQLSpanKind::None) {
            // Moves at least one character even when a span reports no length, so the loop cannot
            // stand still.
            i = span.End > i ? span.End : i + 1;
            continue;
        }
        const QChar c = text.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

// Makes type names comparable: trimmed, in lower case and without the first pair of parentheses.
// "NUMERIC(10,2)" gives "numeric".
QString pg_BareType(const QString& type)
{
    QString text = type.trimmed().toLower();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    // Modifiers may stand in the middle of a name, so the text behind them is kept: "timestamp(3)
    // without time zone" gives "timestamp without time zone". Without a closing parenthesis the
    // text stays as it is.
    const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char(')'), open);
    if (close > open)
        text = QString(text.left(open) + text.mid(close + 1)).simplified();
    return text;
}

} // namespace

// --- Connection -------------------------------------------------------------------------

TPostgreSQLConnection::TPostgreSQLConnection()
{
    // These schemas are left out as long as no SCHEMANAME is set; SchemaFilter turns them into a
    // NOT IN condition.
    ExcludedSchemas = {QStringLiteral("pg_catalog"), QStringLiteral("information_schema")};
    Restructure = std::make_unique<TPostgreSQLRestructure>(this);
    // The query gets a pointer to AccessConnection. In a constructor the call reaches this class's
    // CreateQuery, not that of a derived class.
    DefaultQuery = CreateQuery();
}

TPostgreSQLConnection::~TPostgreSQLConnection()
{
    // The default query works on AccessConnection, so it is released before the connection is
    // closed.
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

// Brings the version to a scale where ten steps are one main version, so that it can be compared
// with numbers such as 90 or 120. Values from 70 to 99 already have that form (96 stays 96);
// others are multiplied, so 8 gives 80 and 12 gives 120.
int TPostgreSQLConnection::PostgreSQLVersion()
{
    // Calls the base method by name. The override below reports 85 as 8, which would come out here
    // as 80 instead of 85.
    const int digits = TDBConnection::GetDBIDVersion();
    if (digits >= 70 && digits <= 99)
        return digits;
    return digits * 10;
}

// Reports 85 as plain 8 and passes other versions through. Code that needs the finer step has to
// ask PostgreSQLVersion.
int TPostgreSQLConnection::GetDBIDVersion()
{
    const int version = TDBConnection::GetDBIDVersion();
    return version == 85 ? 8 : version;
}

QString TPostgreSQLConnection::GetConnectionDisplayText()
{
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseName")) + QStringLiteral(" on ")
        + ConnectionParameters.GetValue(QStringLiteral("Host"));
}

QString TPostgreSQLConnection::GetExcludedSchemas()
{
    return ExcludedSchemasAsSQLList();
}

// Gives the condition that limits a catalogue query to the wanted schemas. With SCHEMANAME "sales"
// the piece " AND n.nspname = '%schemaname'" becomes " AND n.nspname = 'sales'"; without one the
// result is notInPrefix followed by the excluded schemas, or nothing when that list is empty. The
// caller picks the prefix so that it fits behind the text it already has.
QString TPostgreSQLConnection::SchemaFilter(const QString& piece, const QString& notInPrefix, bool formatted)
{
    const QString schema = ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
    if (schema.isEmpty()) {
        const QString list = GetExcludedSchemas();
        return list.isEmpty() ? QString() : notInPrefix + list;
    }
    // The value is escaped without quotes of its own, because the pieces already have them around
    // the placeholder.
    QString value = QuoteCatalogValue(schema);
    // Texts that the base formats keep a percent sign of the value as it is.
    if (formatted)
        value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A chosen schema replaces the excluded list altogether, so naming pg_catalog would read that
    // schema.
    QString result = piece;
    result.replace(QStringLiteral("%schemaname"), value);
    return result;
}

// Gives the SQL for a kind of metadata. The placeholders '%s' and '%schemaobject' are left in the
// text to be filled in before the query runs, while %schemaname is replaced here through
// SchemaFilter. The column aliases are the names by which readers fetch the values, so they must
// not change on one side alone.
QString TPostgreSQLConnection::GetMetadataQuery(int kind)
{
    // Chooses between pg_get_constraintdef and the old consrc column, which later servers no
    // longer have. The two differ in form: the function gives "CHECK (...)", the column the
    // expression alone, and StripCheckKeyword accepts both.
    const bool v10 = PostgreSQLVersion() >= 100;
    const QString andNotIn = QStringLiteral(" AND n.nspname not in ");
    switch (kind) {
    case mqTableNames:
    case mqTables:
        return QStringLiteral("SELECT DISTINCT c.relname AS re_tablename , ds.description as re_comment"
                              " , n.nspname as re_schemaname FROM pg_class c"
                              " LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid AND ds.objsubid = 0"
                              " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                              " WHERE c.relkind = 'r'")
            + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), andNotIn, false)
            // A stable order: the same catalogue gives the same model.
            + QStringLiteral(" ORDER BY re_schemaname, re_tablename");
    // ReadColumnRows selects the same values for all tables at once, and LoadColumn reads rows of
    // either query. A field added to one of them has to be added to the other.
    case mqTableColumns:
        return QStringLiteral(
            "Select a.attname as re_columnname , a.attnotnull as re_required , ")
            + QLatin1String(pg_ColumnDefaultExpression)
            + QStringLiteral(" as re_defaultvalue , ds.description as re_comment"
            " , format_type(a.atttypid, a.atttypmod) AS re_scriptdatatype, n.nspname AS re_schemaname"
            " , a.attidentity AS re_identity")
            + QLatin1String(pg_ColumnTypeFields)
            + (PostgreSQLVersion() >= 120 ? QLatin1String(pg_ColumnGeneratedField) : QLatin1String(""))
            + QStringLiteral(" FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid"
                             " INNER JOIN pg_type t ON a.atttypid = t.oid")
            + QLatin1String(pg_ColumnTypeJoins)
            + QStringLiteral(
                " LEFT OUTER JOIN pg_description ds ON ds.objoid = a.attrelid AND ds.objsubid=a.attnum"
                " LEFT OUTER JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum, pg_namespace n"
                " WHERE attnum > 0 AND attisdropped <> 't' AND c.relname = '%s' and c.relnamespace = n.oid "
                " and n.nspname = '%schemaobject'  ORDER BY a.attnum");
    case mqTableCheckCons:
        return (v10 ? QStringLiteral("SELECT conname AS re_conname , pg_get_constraintdef(ch.oid) AS re_constraint , ")
                    : QStringLiteral("SELECT conname AS re_conname , consrc AS re_constraint , "))
            + QStringLiteral("       ds.description as re_comment, n.nspname AS re_schemaname "
                             " FROM pg_constraint ch INNER JOIN pg_class t ON ch.conrelid = t.oid LEFT OUTER JOIN "
                             "     pg_description ds ON ds.objoid = ch.oid, pg_namespace n "
                             " WHERE ch.contype = 'c'  AND t.relname = '%s'  AND t.relnamespace = n.oid "
                             " AND n.nspname = '%schemaobject' ");
    case mqViews:
        return QStringLiteral("SELECT c.relname AS re_viewname , ds.description AS re_comment"
                              " , n.nspname AS re_schemaname"
                              " , pg_get_viewdef(c.oid) AS re_body"
                              " FROM pg_class c LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid"
                              " INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind = 'v'")
            + SchemaFilter(QStringLiteral(" AND n.nspname='%schemaname'"), andNotIn, false)
            + QStringLiteral(" ORDER BY re_schemaname, re_viewname");
    // There is no WHERE clause before the filter, so both pieces bring the word themselves; with
    // no filter at all the statement is still complete.
    case mqProcedures:
        return QStringLiteral("SELECT n.nspname as re_schemaname, p.proname AS re_procname "
                              "FROM pg_proc p LEFT OUTER JOIN pg_description ds ON ds.objoid = p.oid "
                              "INNER JOIN pg_namespace n ON p.pronamespace = n.oid "
                              "LEFT JOIN pg_type t ON t.oid = p.prorettype "
                              "INNER JOIN pg_language l ON l.oid = p.prolang ")
            + SchemaFilter(QStringLiteral("WHERE n.nspname= '%schemaname' "), QStringLiteral("WHERE n.nspname not in "),
                           true);
    // A domain with several checks comes back as several rows, one for each row of pg_constraint,
    // and a domain without a check as one row with a null check.
    case mqDomains:
        return QStringLiteral("SELECT t.typname AS re_domainname , n.nspname as re_schemaname"
                              " , format_type(bt.oid, t.typtypmod) AS re_scriptdatatype"
                              " , t.typdefault as re_defaultvalue , ds.description as re_comment"
                              " , conname as re_checkconname")
            + (v10 ? QStringLiteral(" , pg_get_constraintdef(ch.oid) as re_checkconstraint")
                   : QStringLiteral(" , consrc as re_checkconstraint"))
            + QStringLiteral(" FROM pg_type t LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid"
                             " INNER JOIN pg_namespace n ON t.typnamespace = n.oid"
                             " LEFT OUTER JOIN pg_type bt ON t.typbasetype = bt.oid"
                             " LEFT OUTER JOIN pg_constraint ch ON ch.contypid = t.oid"
                             " WHERE t.typtype = 'd'")
            + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), andNotIn, true);
    case mqSequences:
        return QStringLiteral("SELECT n.nspname as re_schemaname, c.relname AS RE_SEQUENCENAME"
                              " FROM pg_class c INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                              " WHERE c.relkind = 'S'")
            + SchemaFilter(QStringLiteral(" AND n.nspname= '%schemaname' "), andNotIn, false);
    // An empty text means there is no query for that kind.
    default:
        return QString();
    }
}

bool TPostgreSQLConnection::AddDomainCheck(TBRNDataDictionary* dictionary, const QString& domainName,
                                           const QString& schemaName, const QString& checkText)
{
    // False means that nothing was changed: there was no check text, no dictionary, or no domain
    // of that schema and name.
    if (checkText.isEmpty() || !dictionary)
        return false;
    // Looked up with its schema: domains of the same name may stand in several schemas.
    TBRNDomain* domain = pg_FindDomain(dictionary, schemaName, domainName);
    if (!domain)
        return false;
    const QString check = StripCheckKeyword(checkText);
    const QString old = StripCheckKeyword(domain->GetCheck());
    domain->SetCheck(old.isEmpty() ? check : old + QStringLiteral(" AND (") + check + QLatin1Char(')'));
    // Several checks made one: no single name is the name of it.
    if (!old.isEmpty())
        domain->CheckConstraint->SetNameTemplate(QString());
    return true;
}

QString TPostgreSQLConnection::StripCheckKeyword(const QString& text)
{
    // pg_get_constraintdef gives "CHECK (expr)" (with " NOT VALID" for a
    // check not yet validated); the model keeps the expression alone.
    QString result = text.trimmed();
    // Text without the keyword comes back untouched, parentheses and spaces included. So "(a >
    // 0)", the result of an earlier call, does not lose its parentheses in a second one.
    if (!result.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive))
        return text;
    // 5 is the length of CHECK, and the 9 cut off below is that of NOT VALID.
    result = result.mid(5).trimmed();
    if (result.endsWith(QLatin1String("NOT VALID"), Qt::CaseInsensitive))
        result = result.left(result.size() - 9).trimmed();
    // One pair of parentheses around the whole expression goes.
    if (result.startsWith(QLatin1Char('(')) && result.endsWith(QLatin1Char(')'))) {
        // Starting with "(" and ending with ")" does not prove that the two belong together. In
        // "(a > 0) OR (b > 0)" the first one closes at position 6, before the end, so both pairs
        // stay; in "((a > 0))" the outer pair goes and "(a > 0)" remains.
        const qsizetype closing = pg_ClosingParenthesis(result);
        if (closing == result.size() - 1)
            result = result.mid(1, result.size() - 2);
    }
    return result;
}

// Divides a definition into the expression and what follows it. "CHECK ((a > 0)) NO INHERIT NOT
// VALID" gives the expression "(a > 0)" and the options "NO INHERIT".
void TPostgreSQLConnection::SplitCheckDefinition(const QString& text, QString& expression, QString& options)
{
    // "CHECK ((a > 0)) NO INHERIT": the options stand behind the closing
    // parenthesis of the check.
    options.clear();
    QString rest = text.trimmed();
    // The old consrc form has no keyword and no options, so the whole text is the expression.
    if (!rest.startsWith(QLatin1String("CHECK"), Qt::CaseInsensitive)) {
        expression = StripCheckKeyword(text);
        return;
    }
    rest = rest.mid(5).trimmed();
    const qsizetype closing = pg_ClosingParenthesis(rest);
    // The first test is needed as well, because pg_ClosingParenthesis would also find a pair that
    // starts further on in the text. With no whole pair at the front the options stay empty.
    if (!rest.startsWith(QLatin1Char('(')) || closing < 0) {
        expression = StripCheckKeyword(text);
        return;
    }
    options = rest.mid(closing + 1).trimmed();
    // A check not yet validated is written as a valid one.
    if (options.endsWith(QLatin1String("NOT VALID"), Qt::CaseInsensitive))
        options = options.left(options.size() - 9).trimmed();
    // The keyword is put back because StripCheckKeyword removes the outer parentheses only behind
    // it.
    expression = StripCheckKeyword(QStringLiteral("CHECK ") + rest.left(closing + 1));
}

QString TPostgreSQLConnection::RemoveCasts(const QString& text)
{
    // Only the casts the catalogue puts behind a literal of its own go:
    // "'x'::text", "'y'::character varying", "'s'::regclass" mean what the
    // literal alone means there. A cast of anything else ("(now())::date",
    // "(a)::text") is part of the expression's meaning and stays, and so does
    // a cast to an array ("::text[]") or to a type with a length
    // ("::character varying(20)").
    static const QRegularExpression casts(
        QStringLiteral("\\G::(?:text|regclass|character varying)\\b(?!\\s*[\\[(])"),
        QRegularExpression::CaseInsensitiveOption);
    // The text is copied piece by piece: literals as a whole, then the cast behind them is skipped
    // or kept, and the rest one character at a time. "lower('a'::text)" gives "lower('a')", while
    // "(a)::text" is copied unchanged.
    QString result;
    result.reserve(text.size());
    // Holds the double quote while the scan is inside a delimited name, so an apostrophe in such a
    // name does not begin a literal. A doubled quote within the name closes and reopens it, which
    // leaves the state right.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' && quote.isNull()) {
            quote = c;
        } else if (c == u'"' && quote == c) {
            quote = QChar();
        } else if (c == u'\'' && quote.isNull()) {
            // The search for casts needs the end of the literal. When it is not closed, the rest
            // of the text is taken over as it is and the scan stops.
            const qsizetype end = pg_LiteralEnd(text, i);
            if (end < 0) {
                result += text.mid(i);
                break;
            }
            result += text.mid(i, end - i);
            // One less than the next position, because the loop adds one before it goes on; the
            // same holds for the end of a cast below.
            i = end - 1;
            // \G ties the match to the position right behind the literal, so a cast further on in
            // the text is not taken for this literal's.
            const QRegularExpressionMatch cast = casts.match(text, end);
            if (cast.hasMatch())
                i = cast.capturedEnd() - 1;
            continue;
        }
        result += c;
    }
    return result;
}

// Gives out the SQL by which column defaults are read, so that other queries get the same text.
// Such a query has to name pg_attrdef d.
QString TPostgreSQLConnection::ColumnDefaultExpression()
{
    return QLatin1String(pg_ColumnDefaultExpression);
}

// Reads the columns of all tables of the load with one query and notes which rows belong to which
// table. LoadColumns and FindAttributeByNumber then work from m_columnRows; a second call returns
// at once.
void TPostgreSQLConnection::ReadColumnRows()
{
    if (m_columnRows.Read)
        return;
    // The same columns as the catalogue query of one table, for every table
    // of the schemas read, with the table they belong to.
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral(
            "Select a.attname as re_columnname , a.attnotnull as re_required , ")
        + QLatin1String(pg_ColumnDefaultExpression)
        + QStringLiteral(" as re_defaultvalue , ds.description as re_comment"
            " , format_type(a.atttypid, a.atttypmod) AS re_scriptdatatype, n.nspname AS re_schemaname"
            " , a.attidentity AS re_identity , c.relname AS pg_tablename , a.attnum AS pg_attnum")
        + QLatin1String(pg_ColumnTypeFields)
        + (PostgreSQLVersion() >= 120 ? QLatin1String(pg_ColumnGeneratedField) : QLatin1String(""))
        + QStringLiteral(
            " FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid"
            " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
            " INNER JOIN pg_type t ON a.atttypid = t.oid")
        + QLatin1String(pg_ColumnTypeJoins)
        + QStringLiteral(
            " LEFT OUTER JOIN pg_description ds ON ds.objoid = a.attrelid AND ds.objsubid = a.attnum"
            " LEFT OUTER JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum"
            " WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind = 'r'")
        + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), QStringLiteral(" AND n.nspname not in "), false));
    // The server does not sort the rows (a sort of all columns of a large
    // database spills to disk): a table's rows are put in the order of their
    // numbers here. The rows stay with the query, which reads them by number
    // when their table is loaded, so they are not copied.
    TColumnRows rows;
    // Positions are found by name, so the select list may change its order. A field that is
    // missing stays at -1 and is refused below, before it could serve as an index.
    int schemaField = -1;
    int tableField = -1;
    int numberField = -1;
    int nameField = -1;
    const std::vector<TDBField*> fields = query->Fields();
    // The position in this list is also the column number passed to RowValue when the rows are
    // scanned.
    for (int i = 0; i < int(fields.size()); ++i) {
        const QString& name = fields[i]->FieldName();
        if (name.compare(QLatin1String("pg_tablename"), Qt::CaseInsensitive) == 0)
            tableField = i;
        else if (name.compare(QLatin1String("pg_attnum"), Qt::CaseInsensitive) == 0)
            numberField = i;
        else if (name.compare(QLatin1String("re_schemaname"), Qt::CaseInsensitive) == 0)
            schemaField = i;
        else if (name.compare(QLatin1String("re_columnname"), Qt::CaseInsensitive) == 0)
            nameField = i;
    }
    if (schemaField < 0 || tableField < 0 || numberField < 0 || nameField < 0)
        throw EBRNException(QStringLiteral("The column catalogue query gave no table names."));
    // The rows of a table mostly come one after the other, so a table's row
    // numbers are found again only when the table changes. Only the values
    // needed here are read of each row. The columns that keys and indexes
    // name by number are found in the same rows (FindAttributeByNumber).
    const TQtPackDataSet* dataSet = static_cast<TQtPackQuery*>(query.get())->QtDataSet();
    const int rowCount = dataSet->RecordCount();
    // The scan and the reserve need a real count, so a data set that cannot tell its size is
    // refused here.
    if (rowCount < 0)
        throw EBRNException(QStringLiteral("The column catalogue query gave no row count."));
    // Indexed by row: one number is appended for each row, so numbers.at(row) is the attnum of
    // that row. The sort below and FindAttributeByNumber depend on this.
    QList<int> numbers;
    numbers.reserve(rowCount);
    QString schema;
    QString table;
    // Points into the hash and is used only until the next table is looked up, because an
    // insertion into a QHash may move its values.
    QList<int>* tableRows = nullptr;
    bool sorted = true;
    m_columnNumbers.clear();
    m_columnNumbersRead = false;
    for (int row = 0; row < rowCount; ++row) {
        const QString rowSchema = dataSet->RowValue(row, schemaField).toString();
        const QString rowTable = dataSet->RowValue(row, tableField).toString();
        // Starts or resumes the list of a table. When the rows of a table do not stand together,
        // the lookup finds the list begun earlier and the rows go on there.
        if (!tableRows || rowTable != table || rowSchema != schema) {
            schema = rowSchema;
            table = rowTable;
            // The line feed keeps the two names apart: without it, schema "ab" with table "c" and
            // schema "a" with table "bc" would share a key.
            tableRows = &rows.ByTable[schema + QLatin1Char('\n') + table];
        }
        const int number = dataSet->RowValue(row, numberField).toInt();
        // Compares with the row added before for the same table. Attribute numbers 1, 3, 2 in rows
        // 0, 1, 2 clear the flag, and the sort then orders the rows 0, 2, 1. Rows that came in
        // order are not sorted.
        if (!tableRows->isEmpty() && numbers.at(tableRows->constLast()) > number)
            sorted = false;
        tableRows->append(row);
        numbers.append(number);
    }
    // The tables of these rows have their column numbers here; another
    // table's are read on their own.
    m_columnNumbersRead = true;
    if (!sorted)
        for (QList<int>& tableRowNumbers : rows.ByTable)
            std::stable_sort(tableRowNumbers.begin(), tableRowNumbers.end(),
                             [&numbers](int a, int b) { return numbers.at(a) < numbers.at(b); });
    // The query moves into the cache along with the row lists, since those are only positions in
    // its result and mean nothing without it.
    rows.Numbers = std::move(numbers);
    rows.NameField = nameField;
    rows.Query = std::move(query);
    rows.Read = true;
    // Stored as the last step: if an error is thrown before this, m_columnRows is still marked as
    // unread and the next table tries again.
    m_columnRows = std::move(rows);
}

// Fills the columns of one table in three steps: the rows themselves, the casts in their check
// expressions, and the numbering of identity columns. The last step finds its columns by name and
// so has to follow the first.
void TPostgreSQLConnection::LoadColumns(TBRNEntity* entity)
{
    if (m_loading) {
        // The rows of this table from the one column query of the load, handed
        // to the common column reader as a query of their own.
        LoadGuarded(QStringLiteral("Error while retrieving columns for table \"%1\".").arg(entity->Name), [&] {
            ReadColumnRows();
            // A table that the column query did not return has no entry and simply gets no columns
            // here.
            const auto found = m_columnRows.ByTable.constFind(entity->SchemaName + QLatin1Char('\n') + entity->Name);
            if (found != m_columnRows.ByTable.constEnd()) {
                TQtPackDataSet* rows = static_cast<TQtPackQuery*>(m_columnRows.Query.get())->QtDataSet();
                // LoadColumn reads the current row of the query, so the data set is moved to each
                // of the table's rows first. A row it cannot move to is skipped.
                for (const int row : *found)
                    if (rows->Seek(row))
                        LoadColumn(entity, m_columnRows.Query.get());
            }
        });
    } else {
        TDBConnection::LoadColumns(entity);
    }
    for (int i = 0; i < entity->AttributeCount(); ++i) {
        TBRNAttribute* attribute = entity->GetAttribute(i);
        attribute->SetCheckExpression(RemoveCasts(attribute->GetCheckExpression()));
    }
    // Identity columns: the catalogue gives the kind in attidentity; the
    // numbering comes from the sequence behind the column. During a load the
    // identity columns of all tables are read with one query.
    LoadGuarded(QStringLiteral("Error while retrieving columns for table \"%1\".").arg(entity->Name), [&] {
        const QString key = entity->SchemaName + QLatin1Char('\n') + entity->Name;
        // Outside a load the cache holds a single table's identity columns, so it is read again at
        // each call; within a load the first table reads them for all.
        if (!m_identitiesRead || !m_loading) {
            m_identities.clear();
            std::unique_ptr<TDBQuery> query = NewQuery(
                QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, a.attname AS colname,"
                               " s.seqstart AS seed, s.seqincrement AS inc"
                               " FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid"
                               " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                               " INNER JOIN pg_depend dp ON dp.refobjid = c.oid AND dp.refobjsubid = a.attnum"
                               " AND dp.deptype = 'i' INNER JOIN pg_sequence s ON s.seqrelid = dp.objid"
                               " WHERE a.attidentity <> ''")
                + (m_loading ? QString() : QStringLiteral(" AND c.relname = :tablename AND n.nspname = :schemaname")));
            // The parameters exist only in the form of the query that names one table.
            if (!m_loading) {
                query->SetParamValueByName(QStringLiteral("tablename"), entity->Name);
                query->SetParamValueByName(QStringLiteral("schemaname"), entity->SchemaName);
            }
            query->Open();
            for (; !query->Eof(); query->Next())
                m_identities[pg_Field(query.get(), "schemaname") + QLatin1Char('\n') + pg_Field(query.get(), "tablename")]
                    .append({pg_Field(query.get(), "colname"), pg_Field(query.get(), "seed").toInt(),
                             pg_Field(query.get(), "inc").toInt()});
            // Set after the rows were read, so a failed query is tried again with the next table.
            // Outside a load it stays false and nothing counts as cached.
            m_identitiesRead = m_loading;
        }
        // A table without identity columns gives an empty list. Columns the entity lacks are
        // passed over.
        for (const TIdentityColumn& identity : m_identities.value(key))
            if (TBRNAttribute* attribute = entity->FindAttributeByName(identity.Column)) {
                attribute->DataType->SetSeed(identity.Seed);
                attribute->DataType->SetIncrement(identity.Increment);
                attribute->DataType->SetAutoNumber(true);
            }
    });
}

// Finds the text to store as default so that the script writes the catalogue's expression again.
// targetOf stores a candidate and returns what the model would write for it; the first candidate
// that gives back the same expression wins. For 'abc'::character varying the plain abc is tried
// first, then the quoted form, and if neither fits the result is the expression in square
// brackets.
QString TPostgreSQLConnection::ModelDefault(const QString& catalogueText, const QString& columnType,
                                            const std::function<QString(const QString&)>& targetOf)
{
    const QString text = catalogueText.trimmed();
    if (text.isEmpty())
        return text;
    // A whole literal, with no cast or the column's own (or a text) cast
    // behind it, is the literal alone; anything else is an expression.
    QString literal;
    const qsizetype end = pg_LiteralEnd(text, 0);
    // The literal is the whole text, so there is no cast to judge. The end is -1 when the text
    // does not begin with a literal, and then neither branch applies.
    if (end == text.size()) {
        literal = text;
    } else if (end > 0 && text.mid(end).startsWith(QLatin1String("::"))) {
        // Modifiers are ignored in the comparison: for a column of type character varying(10) the
        // cast ::character varying counts as the column's own. A cast to another type keeps the
        // whole text as an expression.
        const QString cast = pg_BareType(text.mid(end + 2));
        static const QStringList textCasts = {QStringLiteral("text"), QStringLiteral("character varying"),
                                              QStringLiteral("bpchar"), QStringLiteral("character")};
        if (cast == pg_BareType(columnType) || textCasts.contains(cast))
            literal = text.left(end);
    }
    // A literal gives two candidates, its content with doubled quotes made single and then the
    // literal itself. An expression gives one, without the casts behind its literals.
    QStringList candidates;
    QString expression;
    if (!literal.isEmpty()) {
        expression = literal;
        candidates << literal.mid(1, literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) << literal;
    } else {
        expression = RemoveCasts(text);
        candidates << expression;
    }
    // targetOf changes the attribute as it goes, so after this loop the attribute holds the last
    // candidate tried. LoadColumn therefore stores the returned value once more.
    for (const QString& candidate : std::as_const(candidates))
        if (targetOf(candidate) == expression)
            return candidate;
    // Square brackets hand an expression to the script as it stands.
    return QLatin1Char('[') + expression + QLatin1Char(']');
}

// Lets the base read the row and then corrects what needs catalogue knowledge: the domain or array
// type, the serial type, a generated expression, and last the default. Serial and generated
// columns return early, because their catalogue default is part of the type and must not appear as
// a default as well.
TBRNAttribute* TPostgreSQLConnection::LoadColumn(TBRNEntity* entity, TDBQuery* query)
{
    TBRNAttribute* attribute = TDBConnection::LoadColumn(entity, query);
    if (!attribute)
        return attribute;
    // The fields a column row is read by, found once for all rows of the query.
    thread_local TDBFieldLookup fields;
    // The lookup outlives the call, so it has to be tied to the current query before a field is
    // read.
    fields.Use(query);
    const QString scriptType = pg_Field(fields, "re_scriptdatatype");
    // For an array this is the kind of its element type, so an array of an enumeration also takes
    // the domain branch below.
    const QString kind = pg_Field(fields, "re_typkind").trimmed();
    const bool isArray = pg_True(pg_Field(fields, "re_isarray"));
    const QString typeName = pg_Field(fields, "re_typname");
    const QString typeSchema = pg_Field(fields, "re_typschema");
    const QString where = entity->Name + QLatin1Char('.') + attribute->Name;
    TBRNDataType* dataType = attribute->DataType.get();
    if (kind == QLatin1String("d") || kind == QLatin1String("e")) {
        // A domain or enumeration type is the model's domain of that name.
        TBRNDataDictionary* dictionary = attribute->GetDataDictionary();
        TBRNDomain* domain = nullptr;
        if (dictionary) {
            // Compares schema and name with their case, as the server does for names. The domains,
            // enumerations included, must have been loaded before the columns, or the column ends
            // in the warning below.
            QList<TBRNNamedObject*> domains;
            dictionary->GetDomains(domains);
            for (TBRNNamedObject* object : std::as_const(domains)) {
                auto* candidate = dynamic_cast<TBRNDomain*>(object);
                if (candidate && candidate->Name == typeName && candidate->SchemaName == typeSchema)
                    domain = candidate;
            }
        }
        if (domain) {
            // Linked by ID; the type text of the column row is not parsed in this case.
            attribute->SetDomainID(domain->ID);
            if (isArray)
                Log(TBRNLogger::Warning, nullptr,
                    QStringLiteral("Column \"%1\" is an array of \"%2\"; the model keeps the column as one \"%2\".")
                        .arg(where, typeName));
        } else {
            Log(TBRNLogger::Warning, nullptr,
                QStringLiteral("The type \"%1\" of column \"%2\" was not read; the column keeps the type name.")
                    .arg(scriptType, where));
        }
    } else {
        QString text = scriptType;
        // "integer[]" is parsed as "integer" and the brackets are set as array options afterwards.
        // Without the suffix the type keeps what the base read.
        if (isArray && text.endsWith(QLatin1String("[]"))) {
            text.chop(2);
            ParseColumnDefinition(attribute, text);
            dataType->SetArrayOptions(QStringLiteral("[]"));
        }
        const TSLDatatypes* types = attribute->GetDataTypes();
        // Only a warning: the column stays in the model with the name that was read. Without a
        // type list there is nothing to compare with.
        if (types && types->IndexOfNameOrSynonym(dataType->ListName) < 0)
            Log(TBRNLogger::Warning, nullptr,
                QStringLiteral("The data type \"%1\" of column \"%2\" is not one of the target's data types; "
                               "the column cannot keep it.")
                    .arg(scriptType, where));
    }
    // A serial column: its own sequence is its numbering.
    if (pg_True(pg_Field(fields, "re_serial"))) {
        // The catalogue shows a serial column as its integer type with a nextval default. These
        // are the model's names for the three integer types that re_serial lets through.
        static const QHash<QString, QString> serials = {{QStringLiteral("SMALLINT"), QStringLiteral("SMALLSERIAL")},
                                                        {QStringLiteral("INTEGER"), QStringLiteral("SERIAL")},
                                                        {QStringLiteral("BIGINT"), QStringLiteral("BIGSERIAL")}};
        const QString serial = serials.value(dataType->ListName);
        if (!serial.isEmpty()) {
            dataType->SetDataType(serial);
            // The serial type already stands for the nextval default, so the default that was read
            // is removed.
            attribute->SetDefaultValue(QString());
            return attribute;
        }
    }
    const QString catalogueDefault = pg_Field(fields, "re_defaultvalue");
    // A generated column: the catalogue's default is its expression, which the
    // data type writes as "GENERATED ALWAYS AS (...) STORED".
    if (pg_Field(fields, "re_generated").trimmed() == QLatin1String("s") && !catalogueDefault.isEmpty()) {
        // The expression moves from the default to the data type. On servers where the query does
        // not select re_generated, the field reads as empty and this branch is passed over.
        dataType->SetExpression(RemoveCasts(catalogueDefault));
        attribute->SetDefaultValue(QString());
        return attribute;
    }
    // A catalogue default of NULL says the same as no default and is not converted.
    if (!catalogueDefault.isEmpty() && catalogueDefault.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
        // Each candidate is really set on the attribute, because the text the model writes can
        // depend on the column's type.
        const QString own = ModelDefault(catalogueDefault, scriptType, [attribute](const QString& value) {
            attribute->SetDefaultValue(value);
            return attribute->DefaultCon()->GetTargetExpression();
        });
        attribute->SetDefaultValue(own);
    }
    return attribute;
}

// Finds the column that a key or index names by its attnum. It looks in the rows of the column
// query first, then in the numbers of all tables read at once, and last asks for the single table.
// Null means that the table has no such column, so callers test the result.
TBRNAttribute* TPostgreSQLConnection::FindAttributeByNumber(TBRNEntity* entity, const QString& number)
{
    // The column numbers of a table are read once per load (one query per
    // table instead of one per key or index column).
    const QString key = entity->SchemaName + QLatin1Char('\n') + entity->Name;
    // The rows alone hold the answer for a table found here: a number that is not among them
    // returns null without another query.
    if (m_loading && m_columnRows.Read) {
        // A table of the column rows: its rows are in the order of its numbers.
        const auto rows = m_columnRows.ByTable.constFind(key);
        if (rows != m_columnRows.ByTable.constEnd()) {
            const QString wanted = number.trimmed();
            bool isNumber = false;
            // The text is compared with the number written back, so "01" and "+1" are refused. The
            // other path uses the catalogue's text as its key and would not find them either.
            const int value = wanted.toInt(&isNumber);
            if (!isNumber || QString::number(value) != wanted)
                return nullptr;
            for (const int row : *rows)
                if (m_columnRows.Numbers.at(row) == value) {
                    const auto* dataSet = static_cast<TQtPackQuery*>(m_columnRows.Query.get())->QtDataSet();
                    // The column's name is read from the same result, by position and without
                    // moving the query's current row.
                    return entity->FindAttributeByName(dataSet->RowValue(row, m_columnRows.NameField).toString());
                }
            return nullptr;
        }
    }
    // Needed when the column rows were not read, for example after an error. ReadColumnRows sets
    // the same flag, so the two do not both query all tables.
    if (m_loading && !m_columnNumbersRead) {
        // All tables of the load at once.
        std::unique_ptr<TDBQuery> query = NewQuery(
            QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, attname, attnum"
                           " FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid"
                           " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                           " WHERE attnum > 0 AND NOT attisdropped AND c.relkind = 'r'")
            + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), QStringLiteral(" AND n.nspname not in "),
                           false));
        query->Open();
        // The fields in the order of the select; the rows of a table mostly
        // come one after the other.
        const std::vector<TDBField*> fields = query->Fields();
        // The rows are read by position below, in the order schema, table, name, number.
        if (fields.size() < 4)
            throw EBRNException(QStringLiteral("The column number query gave too few fields."));
        QString schema;
        QString table;
        QHash<QString, QString>* numbers = nullptr;
        for (; !query->Eof(); query->Next()) {
            const QString rowSchema = TDBQuery::FieldText(fields[0]);
            const QString rowTable = TDBQuery::FieldText(fields[1]);
            // As in ReadColumnRows, the pointer into the hash is renewed when the table changes
            // and not used after another insertion.
            if (!numbers || rowTable != table || rowSchema != schema) {
                schema = rowSchema;
                table = rowTable;
                numbers = &m_columnNumbers[schema + QLatin1Char('\n') + table];
            }
            numbers->insert(TDBQuery::FieldText(fields[3]).trimmed(), TDBQuery::FieldText(fields[2]));
        }
        m_columnNumbersRead = true;
    }
    auto it = m_columnNumbers.find(key);
    // A table that neither bulk read returned is asked for by itself, with schema and name as
    // parameters.
    if (it == m_columnNumbers.end()) {
        QHash<QString, QString> numbers;
        std::unique_ptr<TDBQuery> query = NewQuery(QStringLiteral(
            "SELECT attname, attnum FROM pg_attribute a INNER JOIN pg_class c ON a.attrelid = c.oid"
            " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
            " WHERE attnum > 0 AND NOT attisdropped AND c.relname = :tablename AND n.nspname = :schemaname"));
        query->SetParamValueByName(QStringLiteral("tablename"), entity->Name);
        query->SetParamValueByName(QStringLiteral("schemaname"), entity->SchemaName);
        query->Open();
        for (; !query->Eof(); query->Next())
            numbers.insert(pg_Field(query.get(), "attnum").trimmed(), pg_Field(query.get(), "attname"));
        // Outside a load nothing is cached, since the table may have changed by the next call.
        if (!m_loading) {
            const auto once = numbers.constFind(number.trimmed());
            return once == numbers.constEnd() ? nullptr : entity->FindAttributeByName(*once);
        }
        // Kept even when no rows came back, so that a table without an answer is not asked for
        // again during the load.
        it = m_columnNumbers.insert(key, numbers);
    }
    const auto found = it->constFind(number.trimmed());
    if (found == it->constEnd())
        return nullptr;
    return entity->FindAttributeByName(*found);
}

// Brings the caches to the state in which nothing was read and sets the mode. Data of one load
// must not reach the next, and the rows of the column query, which can be large, are released
// here.
void TPostgreSQLConnection::ResetLoadCaches(bool loading)
{
    m_columnRows = TColumnRows();
    m_loading = loading;
    m_columnNumbers.clear();
    m_columnNumbersRead = false;
    m_tableRows.clear();
    m_identities.clear();
    m_identitiesRead = false;
}

void TPostgreSQLConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    // The flag has to be set before the base runs its steps, since LoadColumns, TableRows and the
    // others choose their query by it.
    ResetLoadCaches(true);
    try {
        TDBConnection::LoadFromDatabase(dictionary);
    } catch (...) {
        // Without this an error would leave m_loading set, and later reads of a single table would
        // be answered from old caches.
        ResetLoadCaches(false);
        throw;
    }
    ResetLoadCaches(false);
    // Comes after the reset because it uses no caches, and it is not reached when the load fails.
    ReportLeftOutObjects();
}

// Logs a warning for partitioned tables, materialized views and policies, which the load does not
// bring into the model, so that their absence is noticed.
void TPostgreSQLConnection::ReportLeftOutObjects()
{
    const QString schemas =
        SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), QStringLiteral(" AND n.nspname not in "), false);
    // Each select has to end inside a WHERE clause, because the schema condition added to it
    // begins with AND; "WHERE true" serves the one that has no condition of its own.
    const struct {
        const char* select;
        const char* kind;
    } kinds[] = {
        {"SELECT n.nspname AS schemaname, c.relname AS name FROM pg_class c"
         " INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind = 'p'",
         "Partitioned table"},
        {"SELECT n.nspname AS schemaname, c.relname AS name FROM pg_class c"
         " INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE c.relkind = 'm'",
         "Materialized view"},
        {"SELECT n.nspname AS schemaname, c.relname || '.' || p.polname AS name FROM pg_policy p"
         " INNER JOIN pg_class c ON p.polrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
         " WHERE true",
         "Policy"},
    };
    for (const auto& k : kinds) {
        // The try stands inside the loop, so a kind the server does not know leaves the other
        // kinds to be reported.
        try {
            std::unique_ptr<TDBQuery> query =
                OpenCatalogQuery(QLatin1String(k.select) + schemas + QStringLiteral(" ORDER BY 1, 2"));
            for (; !query->Eof(); query->Next()) {
                const std::vector<TDBField*> fields = query->Fields();
                if (fields.size() < 2)
                    break;
                const QString name =
                    TDBQuery::FieldText(fields[0]) + QLatin1Char('.') + TDBQuery::FieldText(fields[1]);
                Log(TBRNLogger::Warning, nullptr,
                    QStringLiteral("%1 \"%2\" left out: the model cannot hold it.")
                        .arg(QLatin1String(k.kind), name));
            }
        } catch (const std::exception&) {
            // A server without the catalogue table (an old one): nothing of the kind.
        }
    }
}

// Returns the catalogue rows of one table. Within a load the select runs once for all tables under
// cacheName and later calls are answered from that result; otherwise it runs for the entity alone.
// A cache name must therefore belong to one select, since a different text under the same name
// would not be run.
QList<TPostgreSQLConnection::TCatalogueRow> TPostgreSQLConnection::TableRows(const QString& cacheName,
                                                                          const QString& select,
                                                                          const QString& order, TBRNEntity* entity)
{
    // The select names its table columns "schemaname" and "tablename" and
    // ends with a WHERE clause that more conditions may follow.
    const QString key = entity->SchemaName + QLatin1Char('\n') + entity->Name;
    auto read = [](TDBQuery* query, QList<TCatalogueRow>* all, QHash<QString, QList<TCatalogueRow>>* byTable) {
        const std::vector<TDBField*> fields = query->Fields();
        // The lower-case field names are kept once and shared by the rows through the pointer,
        // instead of being copied into each.
        auto names = std::make_shared<QStringList>();
        for (TDBField* field : fields)
            names->append(field->FieldName().toLower());
        // A select without these columns gives -1, and that part of the key stays empty.
        const qsizetype schemaField = names->indexOf(QStringLiteral("schemaname"));
        const qsizetype tableField = names->indexOf(QStringLiteral("tablename"));
        for (; !query->Eof(); query->Next()) {
            TCatalogueRow row{names, {}};
            row.Values.reserve(qsizetype(fields.size()));
            for (TDBField* field : fields)
                row.Values.append(TDBQuery::FieldText(field));
            // Exactly one of the two targets is given: the map during a load, the plain list
            // otherwise.
            if (byTable)
                (*byTable)[(schemaField < 0 ? QString() : row.Values.at(schemaField)) + QLatin1Char('\n')
                           + (tableField < 0 ? QString() : row.Values.at(tableField))]
                    .append(row);
            else
                all->append(row);
        }
    };
    if (m_loading) {
        // One query for all tables of the load.
        auto cached = m_tableRows.find(cacheName);
        // The entry is made after the rows were read, so a query that throws leaves no empty cache
        // behind.
        if (cached == m_tableRows.end()) {
            std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
                select
                + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), QStringLiteral(" AND n.nspname not in "),
                               false)
                + QStringLiteral(" ORDER BY schemaname, tablename, ") + order);
            QHash<QString, QList<TCatalogueRow>> byTable;
            read(query.get(), nullptr, &byTable);
            cached = m_tableRows.insert(cacheName, byTable);
        }
        // A table without rows of this kind gives an empty list.
        return cached->value(key);
    }
    // The added conditions rely on the aliases c for the table and n for its schema, which each
    // select passed in has to use.
    std::unique_ptr<TDBQuery> query =
        NewQuery(select + QStringLiteral(" AND c.relname = :tablename AND n.nspname = :schemaname ORDER BY ") + order);
    query->SetParamValueByName(QStringLiteral("tablename"), entity->Name);
    query->SetParamValueByName(QStringLiteral("schemaname"), entity->SchemaName);
    query->Open();
    QList<TCatalogueRow> rows;
    read(query.get(), &rows, nullptr);
    return rows;
}

// The number of key columns of an index, from the servers that have INCLUDE
// columns (11 on): those follow the key columns in its column list.
QString TPostgreSQLConnection::KeyColumnCountField()
{
    // On older servers the value is NULL, which KeyColumns takes as "no limit known".
    return PostgreSQLVersion() >= 110 ? QStringLiteral(", i.indnkeyatts AS nkeys") : QStringLiteral(", NULL AS nkeys");
}

// The numbers of an index row's key columns, without its INCLUDE columns:
// the model has no place for those, and as key columns they would change
// what a unique index or a primary key holds.
QStringList TPostgreSQLConnection::KeyColumns(const TCatalogueRow& row)
{
    // The numbers come as text with spaces between them, "1 3 5" for example, in the order of the
    // index.
    QStringList numbers = row.value(QStringLiteral("indkey")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const int keys = row.value(QStringLiteral("nkeys")).toInt(&ok);
    // With "1 3 5" and two key columns, 1 and 3 are left. A NULL count does not convert, ok is
    // false and the list stays whole.
    if (ok && keys >= 0 && keys < numbers.size())
        numbers = numbers.mid(0, keys);
    return numbers;
}

void TPostgreSQLConnection::LoadPrimaryKey(TBRNEntity* entity)
{
    // Emptied first, so a table without a primary key does not keep the template its key was
    // created with.
    entity->PrimaryKey->SetNameTemplate(QString());
    LoadGuarded(QStringLiteral("Error while retrieving primary key for table \"%1\".").arg(entity->Name), [&] {
        // The condition on indisprimary ends the select, which lets TableRows add its own
        // conditions behind it.
        const QList<TCatalogueRow> rows = TableRows(
            QStringLiteral("pk"),
            QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, ic.relname AS index_name,"
                           " array_to_string(i.indkey, ' ') AS indkey")
                + KeyColumnCountField()
                + QStringLiteral(" FROM pg_index i INNER JOIN pg_class c ON i.indrelid = c.oid"
                           " INNER JOIN pg_class ic ON i.indexrelid = ic.oid"
                           " INNER JOIN pg_namespace n ON c.relnamespace = n.oid WHERE indisprimary = true"),
            QStringLiteral("index_name"), entity);
        for (const TCatalogueRow& row : rows) {
            const QString name = row.value(QStringLiteral("index_name"));
            entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
            Log(TBRNLogger::Info, nullptr,
                QStringLiteral("Adding primary key constraint \"%1.%2\".").arg(entity->Name, name));
            // The order of the numbers is the order of the key's columns, and attributes are added
            // in that order. A number that leads to no attribute is left out.
            for (const QString& number : KeyColumns(row))
                if (TBRNAttribute* attribute = FindAttributeByNumber(entity, number))
                    entity->PrimaryKey->GetAttributeIDs().AddAttribute(attribute);
        }
    });
}

// Reads the indexes that belong neither to the primary key nor to a unique constraint. Numbers,
// sort options and definitions of an index are lists that run side by side, one entry per key
// column. For an index on (a, lower(b) DESC) they are "1 0", "0 3" and the two column texts, which
// gives column a and a descending expression.
void TPostgreSQLConnection::LoadIndexes(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngIndexes")))
        return;
    const bool readExpressions = !DBID().endsWith(QLatin1Char('7'));
    LoadGuarded(QStringLiteral("Error while retrieving indexes for table \"%1\".").arg(entity->Name), [&] {
        const QList<TCatalogueRow> rows = TableRows(
            QStringLiteral("indexes"),
            QStringLiteral("select n.nspname AS schemaname, c.relname AS tablename, ic.relname as constraint_name,"
                           " ds.description, i.indisunique, array_to_string(i.indkey, ' ') AS indkey,"
                           " array_to_string(i.indoption::int2[], ' ') AS indoption")
                + KeyColumnCountField() + QStringLiteral(",")
                + (readExpressions ? QStringLiteral(" pg_get_expr(i.indexprs, i.indrelid) AS exprs,"
                                                    " pg_get_expr(i.indpred, i.indrelid) AS pred,"
                                                    // Every key column as CREATE INDEX writes it: an
                                                    // expression with the parentheses it needs there.
                                                    " CASE WHEN i.indexprs IS NULL THEN NULL ELSE"
                                                    " array_to_string(ARRAY(SELECT pg_get_indexdef(i.indexrelid, k, false)"
                                                    " FROM generate_series(1, i.indnkeyatts) AS k ORDER BY k), chr(1))"
                                                    " END AS columndefs")
                                   : QStringLiteral(" NULL AS exprs, NULL AS pred, NULL AS columndefs"))
                + QStringLiteral(" FROM pg_index i INNER JOIN pg_class c ON i.indrelid = c.oid"
                                 " INNER JOIN pg_class ic ON i.indexrelid = ic.oid"
                                 " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                                 " LEFT OUTER JOIN pg_description ds ON ds.objoid = ic.oid"
                                 " WHERE indisprimary = false"
                                 // The index of a unique constraint comes with its constraint.
                                 " AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid"
                                 " AND k.conrelid = i.indrelid AND k.contype = 'u')"),
            QStringLiteral("constraint_name"), entity);
        for (const TCatalogueRow& row : rows) {
            const QString name = row.value(QStringLiteral("constraint_name"));
            // A guard per index, inside the one for the table: a failure is logged with the
            // index's name and the remaining indexes are still read.
            LoadGuarded(QStringLiteral("Error while retrieving index \"%1.%2\".").arg(entity->Name, name), [&] {
                TBRNIndex* index = entity->AddIndex();
                index->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
                index->Comment = ConvertComment(row.value(QStringLiteral("description")));
                index->IndexType =
                    pg_True(row.value(QStringLiteral("indisunique"))) ? QStringLiteral("UNIQUE") : QString();
                // With sort options per column (each column read below has
                // its own), an index-wide option would be taken over by the
                // columns when the model is read back, adding " ASC" to each.
                const TBRNDatabaseSettings* settings = DatabaseSettings();
                if (!settings || settings->idxcolumnordercodes.isEmpty())
                    index->SortOption = QStringLiteral("ASC");
                // The server gives the expressions of an index as one text;
                // it becomes one expression column.
                bool expressionAdded = false;
                const QStringList numbers = KeyColumns(row);
                // Per key column: bit 1 of its option stands for a descending column.
                const QStringList options =
                    row.value(QStringLiteral("indoption")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // Split at the same character 1 that the query puts between the texts. An index
                // without expressions has a NULL here; its numbers are not 0, so the definitions
                // are not looked at.
                const QStringList definitions = row.value(QStringLiteral("columndefs")).split(QChar(1));
                for (qsizetype k = 0; k < numbers.size(); ++k) {
                    const QString& number = numbers.at(k);
                    // A 0 among the numbers marks an expression in place of a table column.
                    if (number.trimmed() != QLatin1String("0")) {
                        if (TBRNAttribute* attribute = FindAttributeByNumber(entity, number)) {
                            TBRNIndexColumn* column = index->AddColumn(attribute);
                            if (column && k < options.size() && (options.at(k).toInt() & 1))
                                column->SortOption = QStringLiteral("DESC");
                        }
                    } else if (readExpressions && k < definitions.size()) {
                        // The definition comes from pg_get_indexdef for this very position, so
                        // several expressions in one index become separate columns.
                        TBRNIndexColumn* column = index->AddColumn(nullptr, definitions.at(k));
                        if (column && k < options.size() && (options.at(k).toInt() & 1))
                            column->SortOption = QStringLiteral("DESC");
                    } else if (readExpressions && !expressionAdded) {
                        // Reached when there is no definition for the position. The text holds the
                        // index's expressions together, so it is added once, however many zeros
                        // follow.
                        const QString expression = row.value(QStringLiteral("exprs"));
                        if (!expression.isEmpty())
                            index->AddColumn(nullptr, expression);
                        expressionAdded = true;
                    }
                }
                // The condition of a partial index. The catalogue gives the bare expression, so
                // the keyword is put before it.
                const QString predicate = row.value(QStringLiteral("pred"));
                if (readExpressions && !predicate.isEmpty())
                    index->IndexOptions = QStringLiteral("WHERE ") + predicate;
            });
        }
    });
}

// Reads unique constraints from pg_constraint and not from their indexes; LoadIndexes leaves those
// indexes out, so that the same rule does not appear twice.
void TPostgreSQLConnection::LoadUniqueConstraints(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngUniqueConstraints")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving unique table constraints for table \"%1\".").arg(entity->Name), [&] {
        const QList<TCatalogueRow> rows = TableRows(
            QStringLiteral("unique"),
            QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, k.conname,"
                           " array_to_string(k.conkey, ' ') AS conkey, ds.description FROM pg_constraint k"
                           " INNER JOIN pg_class c ON k.conrelid = c.oid"
                           " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                           " LEFT OUTER JOIN pg_description ds ON ds.objoid = k.oid WHERE k.contype = 'u'"),
            QStringLiteral("conname"), entity);
        for (const TCatalogueRow& row : rows) {
            TBRNConstraint* constraint = entity->AddTableConstraint(ctUnique, clTable);
            constraint->SetNameTemplate(EscapeNameTemplate(row.value(QStringLiteral("conname"))));
            constraint->Comment = ConvertComment(row.value(QStringLiteral("description")));
            // conkey lists the constrained columns by number in the order of the constraint, and
            // that order is kept.
            for (const QString& number : row.value(QStringLiteral("conkey")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (TBRNAttribute* attribute = FindAttributeByNumber(entity, number))
                    constraint->GetAttributeIDs().AddAttribute(attribute);
        }
    });
}

void TPostgreSQLConnection::LoadCheckConstraints(TBRNEntity* entity)
{
    TDBConnection::LoadCheckConstraints(entity);
    // Cleans the table's check constraints, whichever query they came from. An expression already
    // taken out of its CHECK wrapper passes through StripCheckKeyword unchanged and loses only the
    // casts behind its literals.
    for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
        TBRNConstraint* constraint = entity->GetTableConstraint(i);
        if (constraint->ConstraintType == ctCheck)
            constraint->Value = RemoveCasts(StripCheckKeyword(constraint->Value));
    }
}

// Reads the check constraints of one table through TableRows, so a load needs one query for them.
// Both forms of the select call the text "definition", which keeps the loop independent of the
// server's version.
void TPostgreSQLConnection::LoadCheckConstraintRows(TBRNEntity* entity)
{
    try {
        const QList<TCatalogueRow> rows = TableRows(
            QStringLiteral("checks"),
            (PostgreSQLVersion() >= 100 ? QStringLiteral("SELECT conname, pg_get_constraintdef(ch.oid) AS definition,")
                                        : QStringLiteral("SELECT conname, consrc AS definition,"))
                + QStringLiteral(" ds.description, n.nspname AS schemaname, c.relname AS tablename"
                                 " FROM pg_constraint ch INNER JOIN pg_class c ON ch.conrelid = c.oid"
                                 " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                                 " LEFT OUTER JOIN pg_description ds ON ds.objoid = ch.oid WHERE ch.contype = 'c'"),
            QStringLiteral("conname"), entity);
        for (const TCatalogueRow& row : rows) {
            TBRNConstraint* constraint = entity->AddTableConstraint(ctCheck, clTable);
            constraint->SetNameTemplate(EscapeNameTemplate(row.value(QStringLiteral("conname"))));
            QString options;
            // The expression is written straight into the constraint's Value; the options come
            // back in a variable of their own and are stored afterwards.
            SplitCheckDefinition(row.value(QStringLiteral("definition")), constraint->Value, options);
            constraint->ConstraintOptions = options;
            constraint->Comment = ConvertComment(row.value(QStringLiteral("description")));
        }
    } catch (const std::exception&) {
        // A check the catalogue cannot describe is left out of the table.
    }
}

void TPostgreSQLConnection::LoadTableTriggers(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngTriggers")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving triggers."), [&] {
        // Leaves out the triggers the server makes for its own use. The column that marks them has
        // another name before version 9.0. The condition completes the WHERE that ends the select,
        // so TableRows can add AND behind it.
        const QString internal = PostgreSQLVersion() >= 90 ? QStringLiteral(" t.tgisinternal = 'f'")
                                                            : QStringLiteral(" t.tgisconstraint = 'f'");
        const QList<TCatalogueRow> rows = TableRows(
            QStringLiteral("triggers"),
            QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, t.tgname AS trigger_name,"
                           " pg_get_triggerdef(t.oid) AS def, ds.description FROM pg_trigger t"
                           " INNER JOIN pg_class c ON t.tgrelid = c.oid INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                           " LEFT OUTER JOIN pg_description ds ON ds.objoid = t.oid WHERE")
                + internal,
            QStringLiteral("trigger_name"), entity);
        for (const TCatalogueRow& row : rows) {
            const QString name = row.value(QStringLiteral("trigger_name")).trimmed();
            LoadGuarded(QStringLiteral("Error while retrieving trigger \"%1.%2\".").arg(entity->Name, name), [&] {
                // The triggers of foreign keys on servers that do not mark them as internal are
                // known by this beginning of their name, which is 20 characters long.
                if (!name.left(20).startsWith(QLatin1String("RI_ConstraintTrigger"), Qt::CaseInsensitive)
                    && IncludeObject(name)) {
                    TBRNTrigger* trigger = entity->AddTrigger(false);
                    trigger->SetName(name);
                    Log(TBRNLogger::Info, nullptr,
                        QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
                    // The code is held as template text, where a percent sign has a meaning, so
                    // those of the definition are escaped.
                    trigger->Code = TBRNTemplateText::EscapeCodePercents(row.value(QStringLiteral("def")));
                    trigger->Comment = ConvertComment(row.value(QStringLiteral("description")).trimmed());
                }
            });
        }
    });
}

// Reads the free-standing sequences. The NOT EXISTS condition for serial columns repeats the test
// behind re_serial in pg_ColumnTypeFields: a sequence may be left out only where its column
// becomes a serial one. If one test changes without the other, a sequence is lost or appears
// twice.
void TPostgreSQLConnection::LoadSequences(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving sequences."), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral("SELECT n.nspname as re_schemaname, c.relname AS SEQUENCE_NAME,"
                           " ds.description AS re_comment FROM pg_class c"
                           " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                           " LEFT OUTER JOIN pg_description ds ON ds.objoid = c.oid AND ds.objsubid = 0"
                           " WHERE c.relkind = 'S'"
                           // Sequences that belong to identity columns come with their column.
                           " AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = c.oid AND d.deptype = 'i')"
                           // and so do those of serial columns (the serial type stands for them).
                           " AND NOT EXISTS (SELECT 1 FROM pg_depend dp INNER JOIN pg_sequence sq ON sq.seqrelid = dp.objid"
                           " INNER JOIN pg_attribute at ON at.attrelid = dp.refobjid AND at.attnum = dp.refobjsubid"
                           " INNER JOIN pg_attrdef ad ON ad.adrelid = dp.refobjid AND ad.adnum = dp.refobjsubid"
                           " WHERE dp.objid = c.oid AND dp.classid = 'pg_class'::regclass"
                           " AND dp.refclassid = 'pg_class'::regclass AND dp.deptype = 'a'"
                           " AND sq.seqstart = 1 AND sq.seqincrement = 1"
                           " AND at.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype)"
                           " AND pg_get_expr(ad.adbin, ad.adrelid) = 'nextval(''' || c.oid::regclass::text || '''::regclass)')")
            + SchemaFilter(QStringLiteral(" AND n.nspname='%schemaname'"), QStringLiteral(" AND n.nspname not in "),
                           false)
            + QStringLiteral(" ORDER BY 1, 2"));
        while (!query->Eof()) {
            const QString name = pg_Field(query.get(), "SEQUENCE_NAME");
            const QString schema = pg_Field(query.get(), "re_schemaname").trimmed();
            // The name is tested together with its schema, so equal names in two schemas can be
            // told apart.
            if (IncludeObject(CatalogKey(schema, name))) {
                auto* sequence = static_cast<TBRNSequence*>(dictionary->AddNewNamed(ClassOf<TBRNSequence>(), name));
                sequence->SchemaName = schema;
                sequence->Comment = ConvertComment(pg_Field(query.get(), "re_comment"));
                ReportObjectAdded(QStringLiteral("sequence"), sequence);
                // The numbers are read with a second query under its own guard; when it fails, the
                // sequence stays in the model without them.
                LoadGuarded(QStringLiteral("Error while retrieving sequence \"%1\".").arg(name), [&] {
                    std::unique_ptr<TDBQuery> details = NewQuery(QStringLiteral(
                        "SELECT * FROM pg_sequences where schemaname=:schemaname and sequencename=:sequencename"));
                    details->SetParamValueByName(QStringLiteral("schemaname"), schema);
                    details->SetParamValueByName(QStringLiteral("sequencename"), name);
                    details->Open();
                    // No row leaves the sequence with its initial values.
                    if (!details->Eof()) {
                        sequence->Increment = pg_Field(details.get(), "INCREMENT_BY").toInt();
                        sequence->Seed = pg_Field(details.get(), "START_VALUE").toInt();
                        // The limits are kept as text, so a bound as large as 9223372036854775807
                        // does not have to fit into an int.
                        sequence->Min = pg_Field(details.get(), "MIN_VALUE");
                        sequence->Max = pg_Field(details.get(), "MAX_VALUE");
                        sequence->Cycle = pg_True(pg_Field(details.get(), "CYCLE")) ? QStringLiteral("cycle") : QString();
                        sequence->Cache = pg_Field(details.get(), "CACHE_SIZE");
                        // The script writes a cache only with its keyword; one
                        // value at a time is the server's default.
                        if (!sequence->Cache.isEmpty() && sequence->Cache != QLatin1String("1"))
                            sequence->CacheCode = QStringLiteral("CACHE");
                    }
                });
            }
            // Outside the inner guard, so the loop moves on after a sequence whose details could
            // not be read.
            query->Next();
        }
    });
}

void TPostgreSQLConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngProcedures")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving procedures."), [&] {
        // Limited to functions and procedures, because pg_get_functiondef raises an error for an
        // aggregate, and that would end the whole query.
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral("SELECT n.nspname as re_schemaname, p.proname AS NAME, ds.description AS DESCRIPTION,"
                           " pg_get_functiondef(p.oid) AS DEF FROM pg_proc p"
                           " LEFT OUTER JOIN pg_description ds ON ds.objoid = p.oid"
                           " INNER JOIN pg_namespace n ON p.pronamespace = n.oid WHERE p.prokind IN ('f','p')")
            + SchemaFilter(QStringLiteral(" AND n.nspname='%schemaname'"), QStringLiteral(" AND n.nspname not in "),
                           false)
            + QStringLiteral(" ORDER BY 1, 2, p.oid"));
        // The qualified names of the procedures the dictionary holds, case
        // folded: overloads of a name are read once.
        QSet<QString> known;
        QList<TBRNNamedObject*> existing;
        dictionary->GetProcedures(existing);
        for (TBRNNamedObject* o : existing)
            known.insert(static_cast<TBRNDatabaseObject*>(o)->GetQualifiedName().toCaseFolded());
        while (!query->Eof()) {
            const QString name = pg_Field(query.get(), "NAME").trimmed();
            LoadGuarded(QStringLiteral("Error while retrieving procedure \"%1\".").arg(name), [&] {
                const QString schema = pg_Field(query.get(), "re_schemaname").trimmed();
                const QString key = CatalogKey(schema, name);
                // The rows of a name come in the order of their oid, so of several overloads the
                // one with the lowest oid is taken and the later ones are skipped. Procedures that
                // were in the dictionary before also count as known.
                if (IncludeObject(key) && !known.contains(key.toCaseFolded())) {
                    auto* procedure = static_cast<TBRNProcedure*>(dictionary->AddNewNamed(ClassOf<TBRNProcedure>(), name));
                    procedure->SchemaName = schema;
                    // Added in the form GetQualifiedName gives, as for the procedures that were
                    // there at the start.
                    known.insert(procedure->GetQualifiedName().toCaseFolded());
                    ReportObjectAdded(QStringLiteral("procedure"), procedure);
                    procedure->Code = TBRNTemplateText::EscapeCodePercents(pg_Field(query.get(), "DEF").trimmed());
                    procedure->Comment = ConvertComment(pg_Field(query.get(), "DESCRIPTION"));
                }
            });
            // Must stay outside the guard: an error in one procedure would otherwise leave the
            // query on the same row, and the loop would not end.
            query->Next();
        }
    });
}

// Lets the base read the domains, cleans their checks and defaults, and then adds enumeration
// types as domains. Columns are linked to both by name, so an enumeration that is missing here
// costs its columns their type.
void TPostgreSQLConnection::LoadDomains(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadDomains(dictionary);
    if (!dictionary)
        return;
    // A domain's own check comes back through the query; the first row's
    // check was stored as it was read.
    QList<TBRNNamedObject*> domains;
    dictionary->GetDomains(domains);
    for (TBRNNamedObject* object : domains)
        if (auto* domain = dynamic_cast<TBRNDomain*>(object)) {
            // The name the server gives a check that was not named is no
            // name of the model.
            if (domain->CheckConstraint->NameTemplate == EscapeNameTemplate(domain->GetName() + QStringLiteral("_check")))
                domain->CheckConstraint->SetNameTemplate(QString());
            // The same cleaning that table checks get: the CHECK wrapper goes first, then the
            // casts behind literals.
            domain->SetCheck(RemoveCasts(StripCheckKeyword(domain->GetCheck())));
            domain->SetDefault(RemoveCasts(domain->GetDefault()));
        }
    // Enumeration types (servers from 8.3 on) become domains of type ENUM
    // with their labels as the items.
    if (PostgreSQLVersion() < 83)
        return;
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral("SELECT n.nspname AS re_schemaname, t.typname AS re_domainname, e.enumlabel AS re_label"
                       " FROM pg_type t INNER JOIN pg_enum e ON e.enumtypid = t.oid"
                       " INNER JOIN pg_namespace n ON t.typnamespace = n.oid WHERE t.typtype = 'e'")
        + SchemaFilter(QStringLiteral(" AND n.nspname='%schemaname'"), QStringLiteral(" AND n.nspname not in "), false)
        + QStringLiteral(" ORDER BY n.nspname, t.typname, e.enumsortorder"));
    // Gives one row per label, sorted by type and then by the server's order of the labels. The
    // first row of a type makes the domain, and the following ones find it and add their label.
    while (!query->Eof()) {
        const QString name = pg_Field(query.get(), "re_domainname");
        const QString schema = pg_Field(query.get(), "re_schemaname").trimmed();
        const QString key = CatalogKey(schema, name);
        if (IncludeObject(key)) {
            TBRNDomain* domain = pg_FindDomain(dictionary, schema, name);
            if (!domain) {
                domain = static_cast<TBRNDomain*>(dictionary->AddNewNamed(ClassOf<TBRNDomain>(), name));
                domain->SchemaName = schema;
                domain->DataType->SetDataType(QStringLiteral("ENUM"));
                ReportObjectAdded(QStringLiteral("domain"), domain);
            }
            const QString label = pg_Field(query.get(), "re_label");
            // Labels are collected into one text: "red" and then "green" give 'red','green'.
            // Quotes within a label are escaped before the quotes around it are added.
            if (!label.isEmpty()) {
                // Labels are written as the literals of the type's definition.
                const QString item = QLatin1Char('\'') + QuoteCatalogValue(label) + QLatin1Char('\'');
                const QString items = domain->DataType->Items();
                domain->DataType->SetItems(items.isEmpty() ? item : items + QLatin1Char(',') + item);
            }
        }
        query->Next();
    }
}

// Reads the foreign keys and joins tables that are already in the dictionary. A key whose parent
// or child was not loaded is passed over without a message.
void TPostgreSQLConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    LoadGuarded(QStringLiteral("Error while retrieving relationships."), [&] {
        // A chosen schema limits the parent tables. The child's schema is read with the row and
        // used to look up the child.
        const QString schema = ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
        std::unique_ptr<TDBQuery> query = NewQuery(
            QStringLiteral("SELECT c.conname AS constraint_name, t.relname AS child_table, ft.relname AS parent_table,"
                           " c.confupdtype AS UPDATE_RULE, c.confdeltype AS DELETE_RULE,"
                           " array_to_string(c.conkey, ' ') AS child_attributes,"
                           " array_to_string(c.confkey, ' ') AS parent_attributes,"
                           " nft.nspname AS parent_schema, nt.nspname AS child_schema"
                           " FROM pg_constraint c INNER JOIN pg_class t ON t.oid = c.conrelid"
                           " INNER JOIN pg_class ft ON ft.oid = c.confrelid"
                           " INNER JOIN pg_namespace nft ON nft.oid = ft.relnamespace"
                           " INNER JOIN pg_namespace nt ON nt.oid = t.relnamespace WHERE c.contype = 'f'")
            + (schema.isEmpty() ? QString() : QStringLiteral(" AND nft.nspname = :schemaname"))
            + QStringLiteral(" ORDER BY nt.nspname, t.relname, c.conname"));
        if (!schema.isEmpty())
            query->SetParamValueByName(QStringLiteral("schemaname"), schema);
        query->Open();
        // The tables by the key the dictionary finds them by (the first of a
        // key wins, as in the dictionary's own search), built once instead of
        // a search through all objects for both ends of every relationship.
        // PostgreSQL tells names apart by their case: "Item" and "item" are
        // two tables, and a key names the one spelt as the catalogue spells it.
        QHash<QString, TBRNEntity*> tables;
        // The class is fetched once, before the loop, and compared with each object, so that the
        // cast below is made for entities alone.
        const TBRNNamedObjectClass entityClass = GetObjectKindClass(okEntity);
        for (TBRNNamedObject* object : dictionary->Items())
            if (object->IsClass(entityClass)) {
                auto* table = dynamic_cast<TBRNEntity*>(object);
                const QString key = table->SchemaName + QLatin1Char('\n') + table->Name;
                if (!tables.contains(key))
                    tables.insert(key, table);
            }
        // The key has the same form as the one above and is compared with its case. An unknown
        // table gives null.
        auto findTable = [&tables](const QString& schemaName, const QString& tableName) -> TBRNEntity* {
            return tables.value(schemaName + QLatin1Char('\n') + tableName);
        };
        while (!query->Eof()) {
            const QString name = pg_Field(query.get(), "constraint_name");
            LoadGuarded(QStringLiteral("Error while retrieving relationship \"%1\".").arg(name), [&] {
                TBRNEntity* parent =
                    findTable(pg_Field(query.get(), "parent_schema"), pg_Field(query.get(), "parent_table"));
                TBRNEntity* child = findTable(pg_Field(query.get(), "child_schema"), pg_Field(query.get(), "child_table"));
                if (parent && child) {
                    const QStringList parentNumbers =
                        pg_Field(query.get(), "parent_attributes").split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    const QStringList childNumbers =
                        pg_Field(query.get(), "child_attributes").split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    TBRNRelationship* relationship = nullptr;
                    // The two lists run side by side: child numbers "2 3" and parent numbers "1 2"
                    // pair child column 2 with parent column 1, and 3 with 2. The shorter list
                    // sets the end, so neither is read past its last number.
                    for (qsizetype i = 0; i < qMin(parentNumbers.size(), childNumbers.size()); ++i) {
                        TBRNAttribute* parentColumn = FindAttributeByNumber(parent, parentNumbers.at(i));
                        TBRNAttribute* childColumn = FindAttributeByNumber(child, childNumbers.at(i));
                        if (!parentColumn || !childColumn)
                            continue;
                        // Made with the first pair whose two columns are found, so a foreign key
                        // without a single usable pair leaves no empty relationship in the model.
                        if (!relationship)
                            relationship = AddLoadedRelationship(
                                dictionary, parent, child, name,
                                RuleFromCatalogCode(pg_Field(query.get(), "DELETE_RULE")),
                                RuleFromCatalogCode(pg_Field(query.get(), "UPDATE_RULE")));
                        relationship->AddPair(parentColumn->ID, childColumn->ID);
                    }
                }
            });
            query->Next();
        }
    });
}

// Breaks a view's query, which the server may give on long lines, before its main keywords and
// list commas: "SELECT a, b FROM t WHERE a > 1" gets new lines before the comma, FROM and WHERE.
// With withHead the statement's head is put before the query, its name left as a placeholder.
QString TPostgreSQLConnection::LayoutViewCode(const QString& code, bool withHead)
{
    QString text = withHead ? QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n") + code : code;
    // The search texts include the spaces around a word, so a name that merely contains FROM or ON
    // is not broken apart.
    static const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral(", "), QStringLiteral("\r\n, ")},
        {QStringLiteral(" FROM"), QStringLiteral("\r\nFROM")},
        {QStringLiteral(" WHERE"), QStringLiteral("\r\nWHERE")},
        {QStringLiteral(" SELECT"), QStringLiteral("\r\nSELECT")},
        {QStringLiteral(" AND "), QStringLiteral("\r\nAND ")},
        {QStringLiteral(" ON "), QStringLiteral("\r\nON ")},
        {QStringLiteral(" ON("), QStringLiteral("\r\nON(")},
        {QStringLiteral(" LEFT JOIN "), QStringLiteral("\r\nLEFT JOIN ")},
        {QStringLiteral(" RIGHT JOIN "), QStringLiteral("\r\nRIGHT JOIN ")},
    };
    // Literals and names keep their text.
    return ReplaceInCode(text, pairs,
                         CodeQuotingOf(QStringLiteral("postgresql"), QStringLiteral("\""), QStringLiteral("\""), false));
}

void TPostgreSQLConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngViews")))
        return;
    // One row per view; "V" and "v" are two views (the base would take a
    // second row of the same name in another case for more of one view's code).
    LoadGuarded(QStringLiteral("Error while retrieving views."), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(GetMetadataQuery(mqViews));
        for (; !query->Eof(); query->Next()) {
            const QString name = pg_Field(query.get(), "re_viewname");
            const QString schema = pg_Field(query.get(), "re_schemaname").trimmed();
            // Asked with schema and name before the view is made, so an excluded view leaves no
            // trace in the dictionary.
            if (!IncludeObject(CatalogKey(schema, name)))
                continue;
            auto* view = static_cast<TBRNView*>(dictionary->AddNew(ClassOf<TBRNView>()));
            view->SetName(name);
            view->SchemaName = schema;
            // The text is tidied before its percent signs are escaped for use as template text.
            view->Code = TBRNTemplateText::EscapeCodePercents(
                TrimLinesRight(RemoveLeadingTabs(pg_Field(query.get(), "re_body"))));
            view->Comment = ConvertComment(pg_Field(query.get(), "re_comment"));
            ReportObjectAdded(QStringLiteral("view"), view);
        }
    });
    // The query laid out; the post-processing puts the statement's head
    // before it (ViewCodeWithHead), as for every driver.
    QList<TBRNNamedObject*> views;
    // The layout is done after the guarded read, so views read before an error are laid out as
    // well.
    dictionary->GetViews(views);
    for (TBRNNamedObject* o : views) {
        auto* view = static_cast<TBRNView*>(o);
        view->Code = LayoutViewCode(view->Code, false);
    }
}

// Translates the letters of confdeltype and confupdtype into the rule numbers that
// AddLoadedRelationship takes: r is restrict, c cascade, n set null and d set default.
quint8 TPostgreSQLConnection::RuleFromCatalogCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("r"))
        return 1;
    if (c == QLatin1String("c"))
        return 2;
    if (c == QLatin1String("n"))
        return 3;
    if (c == QLatin1String("d"))
        return 4;
    // The server's letter for no action, a, ends here, as does an empty or unknown code.
    return 0;
}

// Asks the server at each call. A trigger that is not found counts as enabled, so false does not
// prove that it exists.
bool TPostgreSQLConnection::IsTriggerDisabled(const QString& tableName, const QString& triggerName)
{
    const QString internal =
        PostgreSQLVersion() >= 90 ? QStringLiteral("t.tgisinternal = 'f'") : QStringLiteral("t.tgisconstraint = 'f'");
    std::unique_ptr<TDBQuery> query =
        NewQuery(QStringLiteral("SELECT t.tgname AS TRIGGER_NAME, (t.tgenabled) AS re_enabled FROM pg_trigger t"
                                " INNER JOIN pg_class c ON t.tgrelid = c.oid WHERE ")
                 + internal + QStringLiteral(" AND t.tgname = :triggername AND c.relname = :tablename"));
    query->SetParamValueByName(QStringLiteral("triggername"), triggerName);
    query->SetParamValueByName(QStringLiteral("tablename"), tableName);
    query->Open();
    if (query->Eof())
        return false;
    // Newer servers give a letter, of which D means disabled; old ones have a boolean in the same
    // column, where false means disabled. The letters for triggers that fire in some replication
    // role count as enabled.
    const QString enabled = pg_Field(query.get(), "re_enabled").toUpper();
    return enabled == QLatin1String("D") || enabled == QLatin1String("FALSE");
}

// Adds entries of the form schema.table.trigger to the list without clearing it first. Errors of
// the query leave as exceptions.
bool TPostgreSQLConnection::GetDisabledTriggers(QStringList& list)
{
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral("SELECT n.nspname AS schemaname, c.relname AS tablename, t.tgname AS trigger_name"
                       " FROM pg_trigger t INNER JOIN pg_class c ON t.tgrelid = c.oid"
                       " INNER JOIN pg_namespace n ON c.relnamespace = n.oid"
                       " WHERE NOT t.tgisinternal AND t.tgenabled = 'D'")
        + SchemaFilter(QStringLiteral(" AND n.nspname = '%schemaname'"), QStringLiteral(" AND n.nspname not in "),
                       false)
        + QStringLiteral(" ORDER BY 1, 2, 3"));
    for (; !query->Eof(); query->Next())
        list.append(pg_Field(query.get(), "schemaname") + QLatin1Char('.') + pg_Field(query.get(), "tablename")
                    + QLatin1Char('.') + pg_Field(query.get(), "trigger_name"));
    return true;
}

void TPostgreSQLConnection::StartTransaction()
{
    // A call inside a running transaction joins it and does not start another. There is no count
    // of such calls, so the first Commit or Rollback ends the transaction for all of them.
    if (!AccessConnection.InTransaction())
        AccessConnection.StartTransaction();
}

void TPostgreSQLConnection::Commit()
{
    AccessConnection.Commit();
}

void TPostgreSQLConnection::Rollback()
{
    AccessConnection.Rollback();
}

std::unique_ptr<TDBQuery> TPostgreSQLConnection::CreateQuery()
{
    // Queries made here share AccessConnection, so they see each other's uncommitted changes and
    // end with the same commit or rollback. The catalogue reader also relies on their type when it
    // casts a query to TQtPackQuery.
    return std::make_unique<TPostgreSQLQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TPostgreSQLConnection::CreateScript()
{
    return std::make_unique<TPostgreSQLScript>(this);
}

std::unique_ptr<TDBDataSet> TPostgreSQLConnection::CreateTableDataSet(const QString& tableName)
{
    // The data set comes back closed, with its text set; the caller opens it.
    auto dataSet = std::make_unique<TQtPackDataSet>(&AccessConnection);
    dataSet->SQL = QStringList{QStringLiteral("SELECT * FROM ") + QuoteTableNameForDML(tableName)};
    return dataSet;
}

// Copies the connection parameters into AccessConnection without opening it, so a changed
// parameter has no effect until the next Open.
void TPostgreSQLConnection::ApplyAccessParameters(bool withDatabase)
{
    AccessConnection.HostName = ConnectionParameters.GetValue(QStringLiteral("Host"));
    bool ok = false;
    // An empty port, or one that is not a number, gives the server's standard port 5432.
    const int port = ConnectionParameters.GetValue(QStringLiteral("Port")).trimmed().toInt(&ok);
    AccessConnection.Port = ok ? port : 5432;
    // Without a chosen database the session still needs one to connect to; "postgres" is the one a
    // server normally has.
    AccessConnection.DatabaseName =
        withDatabase ? ConnectionParameters.GetValue(QStringLiteral("DatabaseName")) : QStringLiteral("postgres");
    AccessConnection.UserName = ConnectionParameters.GetValue(QStringLiteral("UserName"));
    AccessConnection.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    QStringList options;
    // The file options are looked at only with SECURITY set to "1", and those left empty are not
    // passed on.
    if (ConnectionParameters.GetValue(QStringLiteral("SECURITY")) == QLatin1String("1")) {
        options << QStringLiteral("sslmode=require");
        const struct {
            const char* parameter;
            const char* option;
        } files[] = {{"CLIENTKEY", "sslkey"}, {"AUTHORITYCERTIFICATE", "sslrootcert"}, {"CLIENTCERTIFICATE", "sslcert"}};
        for (const auto& f : files) {
            const QString name = QString::fromLatin1(f.parameter);
            const QString value = ConnectionParameters.GetValue(name);
            if (!value.isEmpty())
                options << QString::fromLatin1(f.option) + QLatin1Char('=') + pg_OptionValue(name, value);
        }
    }
    // Set even when the list is empty, so options of an earlier connection do not remain.
    AccessConnection.ConnectOptions = options.join(QLatin1Char(';'));
}

void TPostgreSQLConnection::Connect()
{
    ApplyAccessParameters(true);
    try {
        AccessConnection.Open();
    } catch (const std::exception& e) {
        // Failures of opening arrive as EDBError with a hint, because a database name in the wrong
        // case is reported by the server as unknown.
        throw EDBError(LoadErrorMessage(e) + QStringLiteral(". Please note that the database name is CaSe Sensitive."));
    }
}

void TPostgreSQLConnection::Disconnect()
{
    AccessConnection.Close();
}

bool TPostgreSQLConnection::IsConnected()
{
    return AccessConnection.Connected();
}

void TPostgreSQLConnection::GetDatabaseNames(QStringList& list)
{
    // Uses a connection of its own, so a session that is open on AccessConnection is not disturbed
    // and no database has to be chosen yet.
    TQtPackConnection server(QStringLiteral("QPSQL"));
    // Goes through AccessConnection to reuse the reading of the parameters, which leaves
    // "postgres" as its database name; Connect sets the name again before it opens.
    ApplyAccessParameters(false);
    server.HostName = AccessConnection.HostName;
    server.Port = AccessConnection.Port;
    server.DatabaseName = AccessConnection.DatabaseName;
    server.UserName = AccessConnection.UserName;
    server.Password = AccessConnection.Password;
    server.ConnectOptions = AccessConnection.ConnectOptions;
    server.Open();
    // Declared after the connection, so it is destroyed before it, also when Open throws.
    TQtPackDataSet dataSet(&server);
    dataSet.SQL = QStringList{QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname")};
    dataSet.Open();
    // The select has one column, so the inner loop adds one name per row. The names go to the end
    // of the list, which is not cleared.
    for (; !dataSet.Eof(); dataSet.Next())
        for (const auto& field : dataSet.Fields())
            list.append(field->AsString());
    dataSet.Close();
    server.Close();
}

// --- Query ------------------------------------------------------------------------------

TPostgreSQLQuery::TPostgreSQLQuery(TDBConnection* connection, TQtPackConnection* access)
    : TQtPackQuery(connection, access)
{
}

int TPostgreSQLQuery::GetRecordCount()
{
    // Reports the rows the last statement affected, and 0 while there is no data set.
    return DataSet ? DataSet->RowsAffected() : 0;
}

QString TPostgreSQLQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    const QString placeholder = TQtPackQuery::GetParamPlaceholder(column);
    // A text search column cannot take the plain parameter text, so the placeholder is wrapped in
    // to_tsquery and the server does the conversion.
    if (column.DataTypeName == QLatin1String("TSQUERY"))
        return QStringLiteral("to_tsquery(") + placeholder + QLatin1Char(')');
    return placeholder;
}

// --- Script -----------------------------------------------------------------------------

void TPostgreSQLScript::RemoveComments()
{
    // Function bodies between "$BODY$" marks are kept out of the comment
    // stripping and put back as they were.
    const QString mark = QStringLiteral("$BODY$");
    // Works on the script as one text, because a function body can run over many lines.
    QString text = Script.join(QStringLiteral("\r\n"));
    QStringList bodies;
    QString masked;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(mark, from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(mark, open + mark.size());
        // With no further pair of marks the rest is copied as it is; an opening mark that is never
        // closed thus counts as ordinary text.
        if (open < 0 || close < 0) {
            masked += text.mid(from);
            break;
        }
        // The character's distance from 0xE000 is the index of the body in bodies: the first body
        // becomes 0xE000, the second 0xE001. Appending the body has to come after this, or the
        // index would be one too high.
        masked += text.mid(from, open - from) + QChar(char16_t(0xE000 + bodies.size()));
        // The marks are stored with the body, so putting it back restores the text between and
        // including them.
        bodies.append(text.mid(open, close + mark.size() - open));
        from = close + mark.size();
    }
    QStringList lines = masked.split(QStringLiteral("\r\n"));
    StripScriptComments(lines, QStringLiteral("'"), QStringLiteral("'"), QStringLiteral("'"));
    QString result;
    // Runs after the comments were stripped, so text that looks like a comment inside a body comes
    // back unharmed.
    for (const QChar c : lines.join(QStringLiteral("\r\n"))) {
        const int slot = c.unicode() - 0xE000;
        if (slot >= 0 && slot < bodies.size())
            result += bodies.at(slot);
        else
            result.append(c);
    }
    // Split into lines again, since the bodies that were put back bring their own line breaks.
    Script = result.split(QStringLiteral("\r\n"));
}

// Cuts the script at semicolons by the splitter's rules for PostgreSQL and adds one statement
// object for each part. Lines are joined with the same line break by which they were taken apart.
void TPostgreSQLScript::ParseStatements()
{
    QList<QStringList> statements;
    SplitSQLScript(Script.join(QStringLiteral("\r\n")), QStringLiteral("postgresql"), QStringLiteral(";"),
                   statements);
    for (const QStringList& lines : statements) {
        auto statement = std::make_unique<TBRNStatement>();
        statement->SQL = lines.join(QStringLiteral("\r\n"));
        Statements.push_back(std::move(statement));
    }
}

void RegisterPostgreSQLDriver()
{
    // The factory makes a new connection object at each call, so connections share no caches and
    // no session.
    RegisterDBConnectionClass(QStringLiteral("postgresql"), [] { return std::make_unique<TPostgreSQLConnection>(); });
}
