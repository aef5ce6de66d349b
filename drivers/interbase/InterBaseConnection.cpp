/*
 * Reads the schema of an InterBase or Firebird database from its RDB$ system tables into the
 * model's data dictionary, and opens the connection those reads run on. The loaders run a
 * catalogue statement, walk its rows and add model objects, with helpers that turn type codes,
 * rule texts and source text into the model's form. Several loaders walk the shared DefaultQuery,
 * so the lookups inside their loops use queries of their own. Columns find their domains only if
 * the domains are loaded first, and triggers and relationships likewise need the tables. Two small
 * driver classes supply the query and restructure objects.
 */
#include "drivers/interbase/InterBaseConnection.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBQuery.h"
#include "drivers/interbase/InterBaseRestructure.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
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

#include <QSet>

#include <cstdlib>

namespace {

QString ib_Text(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// The catalogue pads its name columns with blanks to a fixed width. A name must be trimmed before
// it is compared, logged or put into a literal, or "ORDERS" would not equal the padded form.
QString ib_Trimmed(TDBQuery* query, const char* name)
{
    return ib_Text(query, name).trimmed();
}

// A NULL or empty integer reads as 0.
int ib_Int(TDBQuery* query, const char* name)
{
    // toInt gives 0 on failure, so text that is no whole number or does not fit an int reads as 0
    // too. A caller that must tell NULL from a real 0 asks ib_IsNull first.
    return ib_Text(query, name).trimmed().toInt();
}

// A column that the result does not have counts as NULL. This lets the loaders use "SELECT *" and
// ask for columns that only some engine versions keep, without a version test for each.
bool ib_IsNull(TDBQuery* query, const char* name)
{
    const TDBField* field = query->FieldByName(QString::fromLatin1(name));
    return !field || field->Value().isNull();
}

bool ib_StartsWithWord(const QString& text, const char* word)
{
    return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Code read from the server as the model keeps code: line ends as CR LF,
// percent signs escaped for the template filler.
QString ib_Code(const QString& text)
{
    QString code = text;
    // Existing CR LF pairs go down to LF first. Without this step the next replacement would turn
    // "\r\n" into "\r\r\n".
    code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    code.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return TBRNTemplateText::EscapeCodePercents(code);
}

// A name as a statement writes it: between double quotes (doubled inside),
// or plain when it is an upper-case identifier and the engine may not know
// quoted names (InterBase's older dialect).
QString ib_StatementName(const QString& name, bool alwaysQuoted)
{
    // The first character must be a letter from A to Z and the rest letters, digits, "_" or "$".
    // So ORDERS stays plain when alwaysQuoted is false, while Orders, 1ST and an empty name get
    // quotes. The loop can only turn plain from true to false.
    bool plain = !alwaysQuoted && !name.isEmpty() && name.at(0) >= QLatin1Char('A') && name.at(0) <= QLatin1Char('Z');
    for (const QChar c : name)
        plain = plain && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                          || c == QLatin1Char('_') || c == QLatin1Char('$'));
    if (plain)
        return name;
    QString inner = name;
    // A quote inside the name is doubled before the outer pair is added: A"B becomes "A""B". Done
    // the other way round, the outer quotes would be doubled as well.
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

// --- Shared helpers ---------------------------------------------------------------------

QString TInterBaseFamilyConnection::InterBaseTypeName(int fieldType, int subType)
{
    // For the whole-number codes the sub type decides: 8 with 0 is INTEGER, 8 with 2 is DECIMAL
    // and 8 with 1 is NUMERIC. A NULL sub type arrives here as 0 through ib_Int. Callers compare
    // the result with "NUMERIC", "DECIMAL", "CHAR" and "VARCHAR" to choose which catalogue columns
    // hold the length, so these spellings must stay in step with them. A code not listed reads as
    // VARCHAR.
    switch (fieldType) {
    case 7:
        return subType == 0 ? QStringLiteral("SMALLINT") : QStringLiteral("NUMERIC");
    case 8:
        return subType == 0 ? QStringLiteral("INTEGER") : subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
    case 9:
        return QStringLiteral("QUAD");
    case 10:
    case 11:
        return QStringLiteral("FLOAT");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 14:
    case 15:
        return QStringLiteral("CHAR");
    case 16:
        return subType == 0 ? QStringLiteral("BIGINT") : subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC");
    case 17:
        return QStringLiteral("BOOLEAN");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 45:
    case 261:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("VARCHAR");
    }
}

// Looks for "$" as the fourth character of a name of at least five, as in RDB$12 or RDB$PRIMARY1.
// The loaders use it to leave out the domains, indexes and foreign keys that the engine named
// itself.
bool TInterBaseFamilyConnection::IsInterBaseSystemName(const QString& name)
{
    return name.size() > 4 && name.at(3) == QLatin1Char('$');
}

// Turns the rule text of RDB$REF_CONSTRAINTS into the number that LoadRelationships hands to
// AddLoadedRelationship. Case and outer blanks do not matter. Any other text, such as RESTRICT, NO
// ACTION or an empty one, gives 0.
quint8 TInterBaseFamilyConnection::InterBaseRuleFromText(const QString& text)
{
    const QString rule = text.trimmed();
    if (rule.compare(QLatin1String("CASCADE"), Qt::CaseInsensitive) == 0)
        return 2;
    if (rule.compare(QLatin1String("SET NULL"), Qt::CaseInsensitive) == 0)
        return 3;
    if (rule.compare(QLatin1String("SET DEFAULT"), Qt::CaseInsensitive) == 0)
        return 4;
    return 0;
}

QString TInterBaseFamilyConnection::TriggerEventText(int triggerType)
{
    // In this table odd numbers are BEFORE and even ones AFTER. Several numbers share a text
    // because the engine numbers the same events differently by the order in which they were
    // declared: 11 and 17 both mean insert or update. The six numbers of each three-event group
    // are the six possible orders. The default also serves type 1, BEFORE INSERT.
    switch (triggerType) {
    case 2:
        return QStringLiteral("AFTER INSERT");
    case 3:
        return QStringLiteral("BEFORE UPDATE");
    case 4:
        return QStringLiteral("AFTER UPDATE");
    case 5:
        return QStringLiteral("BEFORE DELETE");
    case 6:
        return QStringLiteral("AFTER DELETE");
    case 11:
    case 17:
        return QStringLiteral("BEFORE INSERT OR UPDATE");
    case 12:
    case 18:
        return QStringLiteral("AFTER INSERT OR UPDATE");
    case 13:
    case 25:
        return QStringLiteral("BEFORE INSERT OR DELETE");
    case 14:
    case 26:
        return QStringLiteral("AFTER INSERT OR DELETE");
    case 21:
    case 27:
        return QStringLiteral("BEFORE UPDATE OR DELETE");
    case 22:
    case 28:
        return QStringLiteral("AFTER UPDATE OR DELETE");
    case 53:
    case 59:
    case 77:
    case 89:
    case 107:
    case 113:
        return QStringLiteral("BEFORE INSERT OR UPDATE OR DELETE");
    case 54:
    case 60:
    case 78:
    case 90:
    case 108:
    case 114:
        return QStringLiteral("AFTER INSERT OR UPDATE OR DELETE");
    default:
        return QStringLiteral("BEFORE INSERT");
    }
}

// Builds an SQL text literal, doubling inner apostrophes: O'NEIL becomes 'O''NEIL'. The catalogue
// statements here are put together as text, so a name has to pass through this before it is joined
// to one.
QString TInterBaseFamilyConnection::Literal(const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The catalogue keeps a default with its keyword, while the model wants the value alone: "DEFAULT
// 0" becomes "0". Text without the keyword comes back just trimmed, and an empty source stays
// empty.
QString TInterBaseFamilyConnection::StripDefaultKeyword(const QString& text)
{
    QString value = text.trimmed();
    if (ib_StartsWithWord(value, "DEFAULT"))
        value = value.mid(7);
    return value.trimmed();
}

QString TInterBaseFamilyConnection::StripCheckKeyword(const QString& text)
{
    QString value = text.trimmed();
    if (ib_StartsWithWord(value, "CHECK")) {
        value = value.mid(5).trimmed();
        // One outer pair of parentheses goes with the keyword: "CHECK (VALUE > 0)" gives "VALUE >
        // 0". Text that does not begin with CHECK keeps its parentheses, since this test runs only
        // after the keyword was cut.
        if (value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')')))
            value = value.mid(1, value.size() - 2);
    }
    return value.trimmed();
}

// --- Connection -------------------------------------------------------------------------

TInterBaseFamilyConnection::TInterBaseFamilyConnection() : TQtPackDBConnection(QStringLiteral("QIBASE")) {}

// The default query was built on a pointer to AccessConnection, so it is released before that
// connection closes. The restructure object was made with a pointer to this connection and goes
// while the object's members still exist.
TInterBaseFamilyConnection::~TInterBaseFamilyConnection()
{
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

bool TInterBaseFamilyConnection::OpensLocalFile() const
{
    // An empty ConnectionType counts as a server connection, so settings without this parameter
    // keep using the server name. Any other text than "Server", in whatever case, means a local
    // file.
    const QString type = ConnectionParameters.GetValue(QStringLiteral("ConnectionType")).trimmed();
    return !type.isEmpty() && type.compare(QLatin1String("Server"), Qt::CaseInsensitive) != 0;
}

// A local connection prefers DatabaseFile, but falls back to DatabaseName when no file is given. A
// server connection looks at DatabaseName alone, even if a file name is still stored.
QString TInterBaseFamilyConnection::DatabaseToOpen() const
{
    if (OpensLocalFile()) {
        const QString file = ConnectionParameters.GetValue(QStringLiteral("DatabaseFile")).trimmed();
        if (!file.isEmpty())
            return file;
    }
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseName"));
}

QString TInterBaseFamilyConnection::GetConnectionDisplayText()
{
    return DatabaseToOpen();
}

void TInterBaseFamilyConnection::Connect()
{
    // The settings below are changed on a closed connection. An earlier connection is therefore
    // gone even when this call ends in an exception.
    AccessConnection.Close();
    // A server name typed earlier and hidden by the local connection type is not used.
    AccessConnection.HostName = OpensLocalFile() ? QString() : ConnectionParameters.GetValue(QStringLiteral("ServerName"));
    AccessConnection.DatabaseName = DatabaseToOpen();
    AccessConnection.UserName = ConnectionParameters.GetValue(QStringLiteral("UserName"));
    AccessConnection.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    if (AccessConnection.DatabaseName.isEmpty())
        throw EDBError(QStringLiteral("No database name given."));
    AccessConnection.Open();
    // The remembered character set belongs to the database opened before. Clearing the flag makes
    // DatabaseCharacterSet ask the new one on its next call.
    m_charsetRead = false;
}

// Views are rows of RDB$RELATIONS as well; a NULL RDB$VIEW_BLR picks out the tables. The system
// flag may be 0 or NULL for a user's table, so both are accepted. The second parameter has no
// effect here, because the names carry no schema.
void TInterBaseFamilyConnection::GetTableNames(QStringList& list, bool)
{
    list.clear();
    const QList<QStringList> rows =
        CatalogueRows(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL"
                                     " AND (RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL) ORDER BY RDB$RELATION_NAME"));
    for (const QStringList& row : rows)
        list.append(row.value(0).trimmed());
}

// Answers false for a trigger that is not found, and for one whose inactive flag is 0 or NULL.
// Triggers that the engine made for check constraints are shut out by the subselect, so they too
// read as not disabled.
bool TInterBaseFamilyConnection::IsTriggerDisabled(const QString& triggerName)
{
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral("SELECT RDB$TRIGGER_NAME AS RE_TRIGGERNAME, RDB$TRIGGER_INACTIVE AS RE_TRIGGER_INACTIVE "
                       "FROM RDB$TRIGGERS WHERE((RDB$SYSTEM_FLAG = 0) or (RDB$SYSTEM_FLAG is NULL)) "
                       " and (RDB$TRIGGER_NAME not in (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS)) "
                       " AND (RDB$TRIGGER_NAME = ")
        + Literal(triggerName) + QStringLiteral(") "));
    return !query->Eof() && ib_Int(query.get(), "RE_TRIGGER_INACTIVE") == 1;
}

// Entries have the form "TABLE.TRIGGER", both parts trimmed. The result is true even with an empty
// list; a failing catalogue read leaves by exception instead.
bool TInterBaseFamilyConnection::GetDisabledTriggers(QStringList& list)
{
    list.clear();
    const QList<QStringList> rows = CatalogueRows(
        QStringLiteral("SELECT RDB$RELATION_NAME, RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"
                       " AND (RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL)"));
    for (const QStringList& row : rows)
        list.append(row.value(0).trimmed() + QLatin1Char('.') + row.value(1).trimmed());
    return true;
}

// Tells ReadColumns whether it may name the identity columns of the catalogue, which Firebird has
// from version 3 on. The upper bound matters for ids that write the version without a point, such
// as firebird15, where a number of 10 or more must not pass as a late version.
bool TInterBaseFamilyConnection::HasIdentityColumns()
{
    return DBID().startsWith(QLatin1String("firebird")) && GetDBIDVersion() >= 3 && GetDBIDVersion() < 10;
}

QString TInterBaseFamilyConnection::DatabaseCharacterSet()
{
    if (!m_charsetRead) {
        // Set before the query runs, so an engine that refuses the statement is asked once and not
        // again for every column. Connect and LoadFromDatabase clear the flag again.
        m_charsetRead = true;
        m_databaseCharset.clear();
        try {
            const QList<QStringList> rows = CatalogueRows(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
            if (!rows.isEmpty())
                m_databaseCharset = rows.first().value(0).trimmed();
        } catch (const std::exception&) {
            // An engine without the column: every character set is kept.
        }
        // A failed read, no row and an empty value all end here as "NONE", so callers never
        // compare a character set with an empty text.
        if (m_databaseCharset.isEmpty())
            m_databaseCharset = QStringLiteral("NONE");
    }
    return m_databaseCharset;
}

// Wraps the base class's load. m_loading is true only while that load runs, and it is put back on
// both ways out: the catch resets it and passes the exception on unchanged. The character set is
// read afresh for each load.
void TInterBaseFamilyConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    m_loading = true;
    m_charsetRead = false;
    try {
        TDBConnection::LoadFromDatabase(dictionary);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

// True only when the type list knows the type and its capabilities lack dtcLength. With no list or
// an unknown name the answer is false, so the length from the catalogue is kept rather than lost.
bool TInterBaseFamilyConnection::TypeTakesNoLength(const TSLDatatypes* types, const QString& typeName)
{
    if (!types || types->IndexOfListName(typeName) < 0)
        return false;
    return (types->GetCapabilities(typeName) & dtcLength) == 0;
}

// Both ids are needed, because collation ids are numbered anew within each character set. A pair
// that is not in the catalogue gives an empty name.
QString TInterBaseFamilyConnection::GetCollationName(int collationId, int characterSetId)
{
    std::unique_ptr<TDBQuery> query =
        OpenCatalogQuery(QStringLiteral("select * from rdb$collations where rdb$collation_id = %1 and rdb$character_set_id = %2")
                             .arg(collationId)
                             .arg(characterSetId));
    return query->Eof() ? QString() : ib_Trimmed(query.get(), "RDB$COLLATION_NAME");
}

// Gives an empty text for an unknown id. The id is an int, so a caller with a NULL column passes 0
// and must test for NULL itself where the difference counts.
QString TInterBaseFamilyConnection::GetCharacterSetName(int characterSetId)
{
    std::unique_ptr<TDBQuery> query =
        OpenCatalogQuery(QStringLiteral("select * from rdb$character_sets where rdb$character_set_id = %1").arg(characterSetId));
    return query->Eof() ? QString() : ib_Trimmed(query.get(), "RDB$CHARACTER_SET_NAME");
}

// --- Domains ----------------------------------------------------------------------------

void TInterBaseFamilyConnection::LoadDomains(TBRNDataDictionary* dictionary)
{
    const QString dbid = DBID();
    // The branches differ in how a collation name is found. The InterBase statement joins it in,
    // while the Firebird one brings only the ids and the loop looks up the name. The aliases both
    // statements share let one loop read either result.
    const bool interbase = dbid.left(9) == QLatin1String("interbase");
    QString sql;
    if (interbase) {
        // The fields of RDB$FIELDS are qualified: the joined tables have
        // columns of the same names, which an engine may refuse as ambiguous.
        sql = QStringLiteral(
            "select f.RDB$FIELD_NAME as DomainName,f.RDB$FIELD_LENGTH as DomainLen,f.RDB$FIELD_SCALE as DomainScale,f.RDB$FIELD_TYPE as DomainType,"
            "f.RDB$NULL_FLAG as CantBeNull,f.RDB$FIELD_SUB_TYPE as SubType,f.RDB$SEGMENT_LENGTH as SegmentLen,"
            "f.RDB$DEFAULT_SOURCE as DefaultSource,f.RDB$COLLATION_ID as CollateId,f.RDB$CHARACTER_SET_ID as CharSetId, "
            "f.RDB$DIMENSIONS as Dimensions,f.RDB$VALIDATION_SOURCE as CheckConstraint,f.RDB$SYSTEM_FLAG as SystemFlag,"
            "f.rdb$DESCRIPTION as Description,"
            "f.RDB$COMPUTED_SOURCE as ComputedSource,f.RDB$FIELD_PRECISION,f.RDB$CHARACTER_LENGTH as CharLen,"
            "co.RDB$COLLATION_NAME as Collation_Name, cr.rdb$character_set_name"
            " from RDB$FIELDS f"
            " left join rdb$collations co on ((f.rdb$collation_id = co.rdb$collation_id) and (f.rdb$character_set_id = co.rdb$character_set_id))"
            " left join rdb$character_sets cr on cr.rdb$character_set_id = f.rdb$character_set_id");
    } else if (dbid.left(8) == QLatin1String("firebird")) {
        sql = QStringLiteral(
            "select RDB$FIELD_NAME as DomainName,RDB$FIELD_LENGTH as DomainLen,RDB$FIELD_SCALE as DomainScale,RDB$FIELD_TYPE as DomainType, "
            "RDB$NULL_FLAG as CantBeNull,RDB$FIELD_SUB_TYPE as SubType,RDB$SEGMENT_LENGTH as SegmentLen, "
            "RDB$DEFAULT_SOURCE as DefaultSource,RDB$COLLATION_ID as CollateId,RDB$CHARACTER_SET_ID as CharSetId, "
            "RDB$DIMENSIONS as Dimensions,RDB$VALIDATION_SOURCE as CheckConstraint,RDB$SYSTEM_FLAG as SystemFlag, "
            "rdb$DESCRIPTION as Description, "
            "RDB$COMPUTED_SOURCE as ComputedSource,RDB$FIELD_PRECISION,RDB$CHARACTER_LENGTH as CharLen "
            "from RDB$FIELDS f ");
    } else {
        // Raised before the dictionary is tested, so an unknown database id is reported even when
        // there is nothing to load into.
        throw EBRNException(QStringLiteral("unsupported database dbid: \"%1\" found").arg(dbid));
    }
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving domains."), [&] {
        // From here to Close the loop's position lives in DefaultQuery. Code inside the loop must
        // not run another statement on it; GetCollationName, GetCharacterSetName and
        // DatabaseCharacterSet leave it alone by using queries of their own.
        OpenSQL(sql);
        TDBQuery* query = DefaultQuery.get();
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query, "DomainName");
            // A column declared with a plain type gets an unnamed domain from the engine, called
            // RDB$ and a number. Leaving these out is also what lets ReadColumns tell a real
            // domain from a plain type: for a plain type it finds no domain in the dictionary.
            if (IsInterBaseSystemName(name))
                continue;
            auto* domain = static_cast<TBRNDomain*>(dictionary->AddNewNamed(ClassOf<TBRNDomain>(), name));
            ReportObjectLoaded(domain);
            Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding domain \"%1\".").arg(name));
            LoadGuarded(QStringLiteral("Error while retrieving domain \"%1\".").arg(name), [&] {
                TBRNDataType* type = domain->DataType.get();
                type->SetDataType(InterBaseTypeName(ib_Int(query, "DomainType"), ib_Int(query, "SubType")));
                type->SetLength(QString::number(ib_Int(query, "DomainLen")));
                type->SetPrecision(ib_Int(query, "RDB$FIELD_PRECISION"));
                const QString list = type->ListName;
                // These types keep their digits in the model's length and their decimals in its
                // precision. The catalogue stores the scale as a negative number, so NUMERIC(9,2)
                // arrives as precision 9 and scale -2 and ends as length "9" and precision 2. Both
                // values set above are replaced.
                if (list == QLatin1String("NUMERIC") || list == QLatin1String("DECIMAL")) {
                    type->SetLength(QString::number(ib_Int(query, "RDB$FIELD_PRECISION")));
                    type->SetPrecision(std::abs(ib_Int(query, "DomainScale")));
                } else if (list == QLatin1String("VARCHAR") || list == QLatin1String("CHAR")) {
                    // RDB$FIELD_LENGTH counts bytes and RDB$CHARACTER_LENGTH counts characters. A
                    // VARCHAR(10) in UTF8 has 40 and 10, and only the 10 may go back into a
                    // script.
                    type->SetLength(QString::number(ib_Int(query, "CharLen")));
                }
                QString collation;
                if (interbase)
                    collation = ib_Trimmed(query, "Collation_Name");
                else if (!ib_IsNull(query, "CollateId") && !ib_IsNull(query, "CharSetId"))
                    collation = GetCollationName(ib_Int(query, "CollateId"), ib_Int(query, "CharSetId"));
                QString charset = GetCharacterSetName(ib_Int(query, "CharSetId"));
                // The database's own character set and a set's default
                // collation are what a domain gets without naming them.
                if (!ib_IsNull(query, "CharSetId") && charset == DatabaseCharacterSet())
                    charset.clear();
                // The name is fetched again because charset may have been emptied just above.
                // Compared with that empty text, the default collation of the database's own
                // character set would stay and be written out.
                if (collation == GetCharacterSetName(ib_Int(query, "CharSetId")))
                    collation.clear();
                if (!collation.isEmpty())
                    domain->Collate = collation;
                type->SetCharacterSet(charset);
                // The source texts carry their keywords, "DEFAULT 0" or "CHECK (VALUE > 0)", and
                // the model keeps only what follows them.
                domain->SetDefault(StripDefaultKeyword(ib_Text(query, "DefaultSource")));
                domain->SetCheck(StripCheckKeyword(ib_Text(query, "CheckConstraint")));
                domain->Comment = ConvertComment(ib_Trimmed(query, "Description"));
            });
        }
        query->Close();
    });
}

// --- Sequences --------------------------------------------------------------------------

void TInterBaseFamilyConnection::LoadSequences(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    const QString dbid = DBID();
    // Two things decide this: the id must begin with firebird, and firebird15 is taken out, so its
    // generators and those of InterBase load without a comment. Case is ignored in both tests.
    const bool withComment = dbid.left(8).compare(QLatin1String("firebird"), Qt::CaseInsensitive) == 0
                             && dbid.compare(QLatin1String("firebird15"), Qt::CaseInsensitive) != 0;
    LoadGuarded(QStringLiteral("Error while retrieving generators."), [&] {
        OpenSQL(QStringLiteral("SELECT * FROM RDB$GENERATORS WHERE ((RDB$SYSTEM_FLAG = 0) OR (RDB$SYSTEM_FLAG IS NULL))"));
        TDBQuery* query = DefaultQuery.get();
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query, "RDB$GENERATOR_NAME");
            // Uses its own try instead of LoadGuarded, because a failure here must also take back
            // the sequence that was already added.
            try {
                auto* sequence = static_cast<TBRNSequence*>(dictionary->AddNewNamed(ClassOf<TBRNSequence>(), name));
                ReportObjectLoaded(sequence);
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding generator \"%1\".").arg(name));
                // These values hold for engines that keep no start or step. They are set first, so
                // the NULL tests below replace them only where the catalogue really has a value.
                sequence->Increment = 1;
                sequence->Seed = 0;
                sequence->Min = QStringLiteral("0");
                // Engines that keep a generator's start and step (Firebird 3
                // and later) give them.
                if (!ib_IsNull(query, "RDB$GENERATOR_INCREMENT"))
                    sequence->Increment = ib_Int(query, "RDB$GENERATOR_INCREMENT");
                if (!ib_IsNull(query, "RDB$INITIAL_VALUE"))
                    sequence->Seed = ib_Int(query, "RDB$INITIAL_VALUE");
                if (withComment)
                    sequence->Comment = ConvertComment(ib_Text(query, "RDB$DESCRIPTION"));
            } catch (const std::exception& e) {
                LogLoadError(QStringLiteral("Error while retrieving generator \"%1\".").arg(name), e);
                // The object is looked up by name, since the pointer from the try block is out of
                // reach here. The cast makes sure that only a sequence is deleted: if adding it
                // failed, the name may belong to another kind of object or to none.
                if (TBRNNamedObject* made = dictionary->FindByName(name); dynamic_cast<TBRNSequence*>(made))
                    dictionary->Delete(made);
            }
        }
        query->Close();
    });
}

// --- Tables -----------------------------------------------------------------------------

void TInterBaseFamilyConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving tables."), [&] {
        QStringList names;
        // The names are read in full before the first table is loaded, so no open result is held
        // while the many statements for each table run.
        GetTableNames(names, false);
        for (const QString& name : std::as_const(names)) {
            if (!IsTableToLoad(name))
                continue;
            LoadGuarded(QStringLiteral("Error while retrieving table \"%1\".").arg(name), [&] {
                auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding table \"%1\".").arg(name));
                ReportObjectLoaded(entity);
                // Columns come first: ReadIndexes and ReadPrimaryKey find their columns by name in
                // the entity and pass over a name they cannot find. Run earlier, they would leave
                // indexes and the key empty.
                ReadColumns(entity);
                ReadIndexes(entity);
                ReadPrimaryKey(entity);
                ReadCheckConstraints(entity);
                // The comment is read last and has its own try, so an engine that refuses this
                // statement costs the table nothing that was read before.
                try {
                    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
                        QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=") + Literal(name));
                    if (!query->Eof() && !query->Fields().empty())
                        entity->Comment = ConvertComment(TDBQuery::FieldText(query->Fields().at(0)));
                } catch (const std::exception&) {
                    // A table without its comment is still the table.
                }
            });
        }
    });
}

void TInterBaseFamilyConnection::ReadColumns(TBRNEntity* entity)
{
    auto* dictionary = dynamic_cast<TBRNDataDictionary*>(entity->GetRootOwner());
    // Decides whether the statement below names the identity columns and joins the generators. An
    // engine without those columns would refuse the whole statement, and with it every column of
    // the table. The same flag guards the reading of the results further down.
    const bool identities = HasIdentityColumns();
    LoadGuarded(QStringLiteral("Error while retrieving columns for table \"%1\".").arg(entity->Name), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral(
                "select f.rdb$field_name,f.rdb$field_source,f.rdb$null_flag,f.rdb$default_source,fs.rdb$null_flag,"
                "fs.rdb$field_name,fs.rdb$field_type,fs.rdb$field_length,fs.rdb$field_scale,fs.rdb$field_sub_type,"
                "fs.rdb$segment_length,fs.rdb$dimensions,d.rdb$dimension,d.rdb$lower_bound,d.rdb$upper_bound,"
                "fs.rdb$character_set_id,f.rdb$collation_id,cr.rdb$character_set_name,co.rdb$collation_name,"
                "f.rdb$field_position,fs.rdb$computed_source,fs.rdb$character_length,fs.rdb$field_precision,f.rdb$description")
            + (identities ? QStringLiteral(",f.rdb$identity_type as re_identity, g.rdb$initial_value as re_seed,"
                                           " g.rdb$generator_increment as re_increment")
                          : QString())
            + QStringLiteral(
                " from rdb$relation_fields f left join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source"
                " left join rdb$field_dimensions d on d.rdb$field_name = fs.rdb$field_name"
                " left join rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id"
                " left join rdb$collations co on ((f.rdb$collation_id = co.rdb$collation_id) and"
                " (fs.rdb$character_set_id = co.rdb$character_set_id))")
            + (identities ? QStringLiteral(" left join rdb$generators g on g.rdb$generator_name = f.rdb$generator_name")
                          : QString())
            + QStringLiteral(" where f.rdb$relation_name = ") + Literal(entity->Name)
            + QStringLiteral(" order by f.rdb$field_position, d.rdb$dimension"));
        QString previous;
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query.get(), "RDB$FIELD_NAME");
            TBRNAttribute* attribute = entity->AddAttribute(false);
            attribute->SetName(name);
            if (name != previous)
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, name));
            previous = name;
            LoadGuarded(QStringLiteral("Error while retrieving column \"%1.%2\".").arg(entity->Name, name), [&] {
                TBRNDataType* type = attribute->DataType.get();
                type->SetDataType(InterBaseTypeName(ib_Int(query.get(), "rdb$field_type"),
                                                    ib_Int(query.get(), "RDB$FIELD_SUB_TYPE")));
                // A copy of the type name taken before the domain is applied. The choices below
                // between length, precision and collation therefore follow the catalogue's type,
                // whatever ApplyDomain does to the attribute.
                const QString t = type->ListName;
                TBRNDomain* domain = nullptr;
                if (dictionary)
                    domain = dynamic_cast<TBRNDomain*>(dictionary->FindDomain(ib_Trimmed(query.get(), "RDB$FIELD_SOURCE")));
                // The field source names the column's domain. It is found only for a domain that
                // LoadDomains put into this dictionary; for an engine-made RDB$ domain the column
                // keeps the plain type set above.
                if (domain) {
                    attribute->SetDomainID(domain->ID);
                    attribute->ApplyDomain();
                }
                const bool numeric = t == QLatin1String("NUMERIC") || t == QLatin1String("DECIMAL");
                const QString charset = ib_Trimmed(query.get(), "rdb$character_set_name");
                // Text types take their length in characters and other types in bytes. Where the
                // type list says that a type has no length, the byte count is replaced by "0": an
                // INTEGER comes with 4, which no script may write as INTEGER(4).
                if (!numeric) {
                    const bool text = t == QLatin1String("VARCHAR") || t == QLatin1String("CHAR");
                    type->SetLength(QString::number(ib_Int(query.get(), text ? "rdb$character_length" : "rdb$field_length")));
                    type->SetPrecision(ib_Int(query.get(), "rdb$field_precision"));
                    QString collation = domain ? domain->Collate.trimmed() : ib_Trimmed(query.get(), "rdb$collation_name");
                    // A character set's default collation bears its name.
                    if (!domain && collation == charset)
                        collation.clear();
                    attribute->Collation = collation;
                    if (TypeTakesNoLength(entity->GetDataTypes(), t))
                        type->SetLength(QStringLiteral("0"));
                } else {
                    // The same split as for domains: precision 15 with scale -4 becomes length
                    // "15" and precision 4.
                    type->SetLength(QString::number(ib_Int(query.get(), "rdb$field_precision")));
                    type->SetPrecision(std::abs(ib_Int(query.get(), "rdb$field_scale")));
                }
                // The database's own character set is what a column gets
                // without naming one.
                type->SetCharacterSet(charset == DatabaseCharacterSet() ? QString() : charset);
                attribute->SetNotNull(ib_Int(query.get(), "RDB$NULL_FLAG") == 1);
                attribute->SetDefaultValue(StripDefaultKeyword(ib_Text(query.get(), "rdb$default_Source")));
                const QString expression = ib_Text(query.get(), "RDB$computed_source");
                type->SetExpression(expression);
                // A computed column overrides what was set above: its type becomes COMPUTED BY,
                // with no length and no collation. This has to stay after the ordinary type
                // handling, which would otherwise write its values back.
                if (!expression.trimmed().isEmpty()) {
                    type->SetDataType(QStringLiteral("COMPUTED BY"));
                    type->SetLength(QStringLiteral("0"));
                    // The engine keeps the expression in its parentheses.
                    QString inner = expression.trimmed();
                    // "(PRICE * QTY)" is stored as "PRICE * QTY". An expression without an outer
                    // pair is only trimmed.
                    if (inner.startsWith(QLatin1Char('(')) && inner.endsWith(QLatin1Char(')')))
                        inner = inner.mid(1, inner.size() - 2).trimmed();
                    type->SetExpression(inner);
                    attribute->Collation.clear();
                }
                if (identities && !ib_IsNull(query.get(), "re_identity")) {
                    type->SetAutoNumber(true);
                    // A NULL step means 1, because ib_Int alone would give 0 and an identity that
                    // never moves. A NULL start value reads as 0.
                    const int increment = ib_IsNull(query.get(), "re_increment") ? 1 : ib_Int(query.get(), "re_increment");
                    type->SetIncrement(increment);
                    type->SetSeed(ib_Int(query.get(), "re_seed"));
                }
                attribute->Comment = ConvertComment(ib_Trimmed(query.get(), "rdb$description"));
            });
        }
    });
}

void TInterBaseFamilyConnection::ReadIndexes(TBRNEntity* entity)
{
    LoadGuarded(QStringLiteral("Error while retrieving indexes for table \"%1\".").arg(entity->Name), [&] {
        // The indexes that the engine made for a primary or foreign key
        // under the key's own name come with the key: created again as
        // indexes of their own they would clash with it.
        QSet<QString> keyIndexes;
        for (const QStringList& row : CatalogueRows(
                 QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = ")
                 + Literal(entity->Name) + QStringLiteral(" AND RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY')")))
            keyIndexes.insert(row.value(0).trimmed());
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral("SELECT * FROM RDB$INDICES WHERE (RDB$RELATION_NAME = ") + Literal(entity->Name)
            + QStringLiteral(") ORDER BY RDB$INDEX_ID"));
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query.get(), "RDB$INDEX_NAME");
            // Two kinds of key index are left out. Those under engine names such as RDB$PRIMARY1
            // fail the first test, and those under the name of the key itself are in the set
            // gathered above.
            if (IsInterBaseSystemName(name) || keyIndexes.contains(name))
                continue;
            TBRNIndex* index = entity->AddIndex();
            // The model keeps a template here and not a plain name, so the name is escaped to come
            // out again as it was read.
            index->SetNameTemplate(EscapeNameTemplate(name));
            Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
            LoadGuarded(QStringLiteral("Error while retrieving index \"%1.%2\".").arg(entity->Name, name), [&] {
                index->Comment = ConvertComment(ib_Text(query.get(), "RDB$DESCRIPTION"));
                // NULL flags read as 0 through ib_Int, so an index without them is ascending and
                // not unique.
                index->IndexType = ib_Int(query.get(), "RDB$UNIQUE_FLAG") >= 1 ? QStringLiteral("UNIQUE") : QString();
                index->SortOption = ib_Int(query.get(), "RDB$INDEX_TYPE") < 1 ? QStringLiteral("ASC") : QStringLiteral("DESC");
                std::unique_ptr<TDBQuery> segments = OpenCatalogQuery(
                    QStringLiteral("select * from rdb$index_segments where (RDB$INDEX_NAME = ") + Literal(name)
                    + QStringLiteral(") order by RDB$FIELD_POSITION"));
                // Columns are added in the order of their position, which is part of what the
                // index means. A segment whose column is not in the entity is passed over, and the
                // index keeps the others.
                for (; !segments->Eof(); segments->Next())
                    if (TBRNAttribute* attribute = entity->FindAttributeByName(ib_Trimmed(segments.get(), "RDB$FIELD_NAME")))
                        index->AddColumn(attribute);
            });
        }
    });
}

void TInterBaseFamilyConnection::ReadPrimaryKey(TBRNEntity* entity)
{
    // Emptied first, so a table without a primary key in the catalogue is not left with the
    // template its new entity came with. When a key is found, its real name replaces the empty one
    // below.
    entity->PrimaryKey->SetNameTemplate(QString());
    LoadGuarded(QStringLiteral("Error while retrieving primary key for table \"%1\".").arg(entity->Name), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral("SELECT * FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME=") + Literal(entity->Name)
            + QStringLiteral(" AND RDB$CONSTRAINT_TYPE='PRIMARY KEY'"));
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query.get(), "RDB$CONSTRAINT_NAME");
            entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
            Log(TBRNLogger::Info, nullptr,
                QStringLiteral("Adding primary key constraint \"%1.%2\".").arg(entity->Name, name));
            // The key's columns hang on its index and not on the constraint. The index name from
            // the constraint's row is used for the lookup, since the two names can differ.
            std::unique_ptr<TDBQuery> segments = OpenCatalogQuery(
                QStringLiteral("SELECT * FROM RDB$INDEX_SEGMENTS WHERE (RDB$INDEX_NAME = ")
                + Literal(ib_Trimmed(query.get(), "RDB$INDEX_NAME")) + QStringLiteral(") ORDER BY RDB$FIELD_POSITION"));
            for (; !segments->Eof(); segments->Next())
                if (TBRNAttribute* attribute = entity->FindAttributeByName(ib_Trimmed(segments.get(), "RDB$FIELD_NAME"))) {
                    attribute->SetPrimaryKey(true);
                    // The order of this list is the order of the key's columns, which the
                    // statement delivers by position. The test keeps a column from standing in the
                    // list twice if SetPrimaryKey has already entered it.
                    if (!entity->PrimaryKey->GetAttributeIDs().ContainsAttribute(attribute))
                        entity->PrimaryKey->GetAttributeIDs().AddAttribute(attribute);
                }
        }
    });
}

void TInterBaseFamilyConnection::ReadCheckConstraints(TBRNEntity* entity)
{
    if (!ImportOptionOn(QStringLiteral("RevEngCheckConstraints")))
        return;
    // The engine enforces a check with more than one trigger, each holding the same source. Asking
    // for trigger type 1 alone, the one before an insert, brings each constraint once.
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral("select A.RDB$CONSTRAINT_NAME, A.RDB$CONSTRAINT_TYPE, A.RDB$RELATION_NAME, C.RDB$TRIGGER_SOURCE "
                       "from RDB$RELATION_CONSTRAINTS A, RDB$CHECK_CONSTRAINTS B, RDB$TRIGGERS C "
                       "where (A.RDB$CONSTRAINT_TYPE = 'CHECK') and (A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME) "
                       "and (B.RDB$TRIGGER_NAME = C.RDB$TRIGGER_NAME) and (C.RDB$TRIGGER_TYPE = 1) "
                       "and (A.RDB$RELATION_NAME = ")
        + Literal(entity->Name) + QStringLiteral(") order by A.RDB$CONSTRAINT_NAME"));
    for (; !query->Eof(); query->Next()) {
        TBRNConstraint* check = entity->AddTableConstraint(ctCheck, clTable);
        check->SetNameTemplate(EscapeNameTemplate(ib_Trimmed(query.get(), "RDB$CONSTRAINT_NAME")));
        // The trigger source holds the whole clause, so "CHECK (QTY > 0)" is cut down to "QTY >
        // 0". The keyword is not part of the value the model keeps.
        check->Value = StripCheckKeyword(ib_Text(query.get(), "RDB$TRIGGER_SOURCE"));
        check->Comment.clear();
        check->Selected = true;
    }
}

// --- Triggers, procedures, views --------------------------------------------------------

void TInterBaseFamilyConnection::LoadTriggers(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving triggers."), [&] {
        OpenSQL(QStringLiteral("SELECT * FROM RDB$TRIGGERS WHERE((RDB$SYSTEM_FLAG = 0) or (RDB$SYSTEM_FLAG is NULL)) and "
                               "(RDB$TRIGGER_NAME not in (SELECT RDB$TRIGGER_NAME FROM RDB$CHECK_CONSTRAINTS))"
                               " ORDER BY RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_NAME"));
        TDBQuery* query = DefaultQuery.get();
        for (; !query->Eof(); query->Next()) {
            const QString tableName = ib_Trimmed(query, "RDB$RELATION_NAME");
            // A trigger needs its table in the dictionary. One whose table was left out of the
            // load, or that belongs to no table, is passed over without a message.
            auto* table = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(tableName));
            if (!table)
                continue;
            const QString name = ib_Trimmed(query, "RDB$TRIGGER_NAME");
            LoadGuarded(QStringLiteral("Error while retrieving trigger \"%1.%2\".").arg(tableName, name), [&] {
                TBRNTrigger* trigger = table->AddTrigger(false);
                trigger->SetName(name);
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding trigger \"%1.%2\".").arg(tableName, name));
                // The table name is quoted, so that the code runs again
                // whatever its case (or a reserved word); the trigger's own
                // name becomes a placeholder after the load.
                const bool quoted = DBID().startsWith(QLatin1String("firebird"));
                // The catalogue has only the body, so the head is put together from the other
                // columns: for type 1 on ORDERS in Firebird it reads CREATE TRIGGER, the name, FOR
                // "ORDERS", then BEFORE INSERT on a line of its own. ib_Code runs over the whole
                // text, so percent signs in names are escaped as well.
                trigger->Code = ib_Code(QStringLiteral("CREATE TRIGGER ") + name
                                        + QStringLiteral(" FOR ") + ib_StatementName(tableName, quoted)
                                        + QStringLiteral("\r\n") + TriggerEventText(ib_Int(query, "RDB$TRIGGER_TYPE"))
                                        + QStringLiteral("\r\n") + ib_Trimmed(query, "RDB$TRIGGER_SOURCE"));
                trigger->Comment = ConvertComment(ib_Trimmed(query, "RDB$DESCRIPTION"));
            });
        }
        query->Close();
    });
}

// Builds the part of a procedure's head between its name and AS, which the catalogue does not keep
// as text. The rows come sorted by kind and number, and kind 0 goes into the input list, kind 1
// into the RETURNS list. With no parameters at all the result is a single line end.
QString TInterBaseFamilyConnection::GetProcedureParameters(const QString& procedureName, const TSLDatatypes* types)
{
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
        QStringLiteral("select pr.rdb$procedure_name, fs.rdb$field_length, pp.rdb$parameter_type, pp.rdb$parameter_name, "
                       "fs.rdb$field_precision, fs.rdb$field_scale, fs.rdb$character_length, fs.RDB$field_type as field_type, "
                       "fs.rdb$field_sub_type as field_sub_type, fs.rdb$field_name as field_name from rdb$procedures pr "
                       "left join rdb$procedure_parameters pp on pp.rdb$procedure_name = pr.rdb$procedure_name "
                       "left join rdb$fields fs on fs.rdb$field_name = pp.rdb$field_source "
                       "left join rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id "
                       "left join rdb$collations co on ((fs.rdb$collation_id = co.rdb$collation_id) and "
                       "(fs.rdb$character_set_id = co.rdb$character_set_id)) where pr.rdb$procedure_name in (")
        + Literal(procedureName)
        + QStringLiteral(") order by pr.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number "));
    QString inputs;
    QString outputs;
    for (; !query->Eof(); query->Next()) {
        if (ib_IsNull(query.get(), "rdb$parameter_name"))
            continue; // a procedure without parameters gives one empty row
        const int kind = ib_Int(query.get(), "RDB$PARAMETER_TYPE");
        if (kind != 0 && kind != 1)
            continue;
        const QString fieldName = ib_Trimmed(query.get(), "field_name");
        QString typeName;
        QString size;
        int second = 0;
        // A parameter declared with a plain type has an engine-made domain, so its type is worked
        // out from the codes. Otherwise the parameter was declared with a named domain, and that
        // name stands as the type with no size after it.
        if (fieldName.left(4).compare(QLatin1String("RDB$"), Qt::CaseInsensitive) == 0) {
            typeName = InterBaseTypeName(ib_Int(query.get(), "field_type"), ib_Int(query.get(), "field_sub_type"));
            if (typeName == QLatin1String("NUMERIC") || typeName == QLatin1String("DECIMAL")) {
                size = QString::number(ib_Int(query.get(), "rdb$field_precision"));
                second = std::abs(ib_Int(query.get(), "rdb$field_scale"));
            } else {
                size = QString::number(ib_Int(query.get(), "rdb$field_length"));
                second = ib_Int(query.get(), "rdb$field_precision");
            }
        } else {
            typeName = fieldName;
        }
        QString& list = kind == 0 ? inputs : outputs;
        list += ib_Trimmed(query.get(), "RDB$PARAMETER_NAME") + QLatin1Char(' ') + typeName.trimmed();
        // Sets the size to "0" for a type such as INTEGER, which the test below treats as no size.
        // Without a type list the byte length would be written out.
        if (TypeTakesNoLength(types, typeName))
            size = QStringLiteral("0");
        // Both branches end in a comma and a blank, which the end of the method relies on. A
        // NUMERIC of precision 9 and scale -2 named PRICE adds "PRICE NUMERIC(9,2), ", and an
        // INTEGER named ID adds "ID INTEGER , ".
        if (!size.isEmpty() && size != QLatin1String("0")) {
            list += QLatin1Char('(') + size;
            if (second > 0)
                list += QLatin1Char(',') + QString::number(second);
            list += QStringLiteral("), ");
        } else {
            list += QStringLiteral(" , ");
        }
    }
    QString header;
    // Taking off two characters removes the last comma and blank but keeps a closing parenthesis:
    // "PRICE NUMERIC(9,2), " becomes "(PRICE NUMERIC(9,2))". An empty list writes nothing, so no
    // empty pair of parentheses appears.
    if (!inputs.isEmpty())
        header += QLatin1Char('(') + inputs.left(inputs.size() - 2) + QStringLiteral(")\r\n");
    if (!outputs.isEmpty())
        header += QStringLiteral("RETURNS (") + outputs.left(outputs.size() - 2) + QStringLiteral(")\r\n");
    return header + QStringLiteral("\r\n");
}

void TInterBaseFamilyConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving procedures."), [&] {
        OpenSQL(QStringLiteral("SELECT * FROM RDB$PROCEDURES WHERE (RDB$SYSTEM_FLAG = 0 OR RDB$SYSTEM_FLAG IS NULL)"));
        TDBQuery* query = DefaultQuery.get();
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query, "RDB$PROCEDURE_NAME");
            LoadGuarded(QStringLiteral("Error while retrieving procedure \"%1\".").arg(name), [&] {
                auto* procedure = static_cast<TBRNProcedure*>(dictionary->AddNewNamed(ClassOf<TBRNProcedure>(), name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding procedure \"%1\".").arg(name));
                ReportObjectLoaded(procedure);
                // When both parameter counts are NULL the lookup is spared and the head stays
                // empty. One count alone is enough to ask for the parameters.
                const QString header = ib_IsNull(query, "RDB$PROCEDURE_INPUTS") && ib_IsNull(query, "RDB$PROCEDURE_OUTPUTS")
                                           ? QString()
                                           : GetProcedureParameters(name, dictionary->DataTypes.get());
                // The first line stays outside ib_Code on purpose: its percent signs mark the
                // placeholder for the name, and escaping would turn it into plain text. The
                // parameters and the body are the server's own text and have to be escaped.
                procedure->Code = QStringLiteral("CREATE PROCEDURE %procname%\r\n")
                                  + ib_Code(header + QStringLiteral("AS\r\n") + ib_Text(query, "RDB$PROCEDURE_SOURCE"));
                procedure->Comment = ConvertComment(ib_Text(query, "RDB$DESCRIPTION"));
            });
        }
        query->Close();
    });
}

void TInterBaseFamilyConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving views."), [&] {
        // A view is a relation whose source is not NULL. Rows with the system flag set are the
        // engine's own and stay out.
        OpenSQL(QStringLiteral("select r.rdb$relation_name,r.rdb$view_source, r.rdb$description from rdb$relations r "
                               "where not (rdb$view_source is null) and (r.rdb$system_flag = 0 or r.rdb$system_flag is null)"));
        TDBQuery* query = DefaultQuery.get();
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query, "RDB$RELATION_NAME");
            LoadGuarded(QStringLiteral("Error while retrieving view \"%1\".").arg(name), [&] {
                auto* view = static_cast<TBRNView*>(dictionary->AddNewNamed(ClassOf<TBRNView>(), name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding view \"%1\".").arg(name));
                ReportObjectLoaded(view);
                // The catalogue keeps the query alone; the post-processing
                // puts the statement's head before it.
                view->Code = ib_Code(ib_Text(query, "RDB$VIEW_SOURCE").trimmed());
                view->Comment = ConvertComment(ib_Text(query, "RDB$DESCRIPTION"));
            });
        }
        query->Close();
    });
}

// --- Relationships ----------------------------------------------------------------------

void TInterBaseFamilyConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving relationships."), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(
            QStringLiteral("SELECT * FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE='FOREIGN KEY'"
                           " ORDER BY RDB$RELATION_NAME, RDB$CONSTRAINT_NAME"));
        for (; !query->Eof(); query->Next()) {
            const QString name = ib_Trimmed(query.get(), "RDB$CONSTRAINT_NAME");
            const QString tableName = ib_Trimmed(query.get(), "RDB$RELATION_NAME");
            // Skips foreign keys whose own name is engine-made in the RDB$ pattern. This comes
            // before the table lookup, so such a key never logs a missing child table.
            if (IsInterBaseSystemName(name))
                continue;
            auto* child = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(tableName));
            if (!child) {
                Log(TBRNLogger::Error, nullptr,
                    QStringLiteral("Error while retrieving relationship \"%1\". Child table \"%2\" not found.")
                        .arg(name, tableName));
                continue;
            }
            LoadGuarded(QStringLiteral("Error while retrieving relationship \"%1\".").arg(name), [&] {
                // Both rules start as 0, which is also what InterBaseRuleFromText gives for a text
                // it does not know. A key without a row in RDB$REF_CONSTRAINTS is therefore loaded
                // with 0 for both.
                quint8 deleteRule = 0;
                quint8 updateRule = 0;
                LoadGuarded(QStringLiteral("Error while retrieving referential integrity rules for relationship \"%1\".") .arg(name), [&] {
                    std::unique_ptr<TDBQuery> rules = OpenCatalogQuery(
                        QStringLiteral("SELECT * FROM RDB$REF_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ") + Literal(name));
                    if (!rules->Eof()) {
                        deleteRule = InterBaseRuleFromText(ib_Text(rules.get(), "RDB$DELETE_RULE"));
                        updateRule = InterBaseRuleFromText(ib_Text(rules.get(), "RDB$UPDATE_RULE"));
                    }
                });
                // The pairs first: a relationship is made only when all of them are found.
                std::unique_ptr<TDBQuery> pairs = OpenCatalogQuery(
                    QStringLiteral("SELECT FT.RDB$RELATION_NAME AS FKTABLE, F.RDB$FIELD_NAME AS FKFIELD, PT.RDB$RELATION_NAME AS PKTABLE, "
                                   "P.RDB$FIELD_NAME AS PKFIELD FROM RDB$INDEX_SEGMENTS F, RDB$INDEX_SEGMENTS P, RDB$INDICES FT, "
                                   "RDB$INDICES PT WHERE (F.RDB$INDEX_NAME = ")
                    + Literal(ib_Trimmed(query.get(), "RDB$INDEX_NAME"))
                    + QStringLiteral(") AND (FT.RDB$INDEX_NAME = F.RDB$INDEX_NAME) AND (P.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) "
                                     "AND (PT.RDB$INDEX_NAME = FT.RDB$FOREIGN_KEY) AND (F.RDB$FIELD_POSITION = P.RDB$FIELD_POSITION) "
                                     "ORDER BY P.RDB$FIELD_POSITION"));
                // The statement matches the segments of the key's index with those of the index it
                // refers to, by position: in a two-column key, position 0 pairs with 0 and 1 with
                // 1. All rows name the same parent table, so setting parent again in each round
                // changes nothing.
                TBRNEntity* parent = nullptr;
                QList<std::pair<QString, QString>> keyPairs;
                for (; !pairs->Eof(); pairs->Next()) {
                    const QString fkField = ib_Trimmed(pairs.get(), "FKFIELD");
                    TBRNAttribute* childColumn = child->FindAttributeByName(fkField);
                    // Each of the throws in this loop leaves before AddLoadedRelationship is
                    // reached. A key with one column missing is thus dropped whole, with no
                    // relationship left holding only some of its pairs.
                    if (!childColumn)
                        throw EBRNException(QStringLiteral("FK column \"%1\" not found.").arg(fkField));
                    const QString pkTable = ib_Trimmed(pairs.get(), "PKTABLE");
                    parent = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(pkTable));
                    if (!parent)
                        throw EBRNException(QStringLiteral("Parent table \"%1\" not found.").arg(pkTable));
                    const QString pkField = ib_Trimmed(pairs.get(), "PKFIELD");
                    TBRNAttribute* parentColumn = parent->FindAttributeByName(pkField);
                    if (!parentColumn)
                        throw EBRNException(QStringLiteral("Parent column \"%1\" not found.").arg(pkField));
                    keyPairs.append(std::make_pair(parentColumn->ID, childColumn->ID));
                }
                // No row at all leaves parent null, for instance when the key's index has no
                // segments. The check keeps a null parent from reaching the call below.
                if (!parent)
                    throw EBRNException(QStringLiteral("The foreign key has no columns."));
                // By now the parent, the child and all pairs are known. The pairs are added by
                // column ID in the order of the key, parent first and child second, as they were
                // collected.
                TBRNRelationship* relationship = AddLoadedRelationship(dictionary, parent, child, name, deleteRule, updateRule);
                for (const auto& [parentID, childID] : std::as_const(keyPairs))
                    relationship->AddPair(parentID, childID);
            });
        }
    });
}

// --- Query ------------------------------------------------------------------------------

int TInterBaseQuery::GetRecordCount()
{
    // The count comes from the dataset's RowsAffected, and -1 says that no dataset exists yet,
    // which a caller can tell from a count of 0.
    return DataSet ? DataSet->RowsAffected() : -1;
}

// --- Drivers ----------------------------------------------------------------------------

TInterBaseConnection::TInterBaseConnection()
{
    // Made here and not in the family's constructor, because a virtual call made there would not
    // reach this class's CreateQuery. The family's destructor releases both objects.
    DefaultQuery = CreateQuery();
    Restructure = std::make_unique<TInterBaseRestructure>(this);
}

TInterBaseConnection::~TInterBaseConnection() = default;

// The new query works on this object's AccessConnection and is handed to the caller, who owns it.
// It must not be used after this connection object is gone.
std::unique_ptr<TDBQuery> TInterBaseConnection::CreateQuery()
{
    return std::make_unique<TInterBaseQuery>(this, &AccessConnection);
}

TFirebirdConnection::TFirebirdConnection()
{
    // Follows the same pattern as the InterBase driver, with Firebird's own query and restructure
    // classes. The loading code is the family's, which tells the engines apart by DBID.
    DefaultQuery = CreateQuery();
    Restructure = std::make_unique<TFirebirdRestructure>(this);
}

TFirebirdConnection::~TFirebirdConnection() = default;

std::unique_ptr<TDBQuery> TFirebirdConnection::CreateQuery()
{
    return std::make_unique<TFirebirdQuery>(this, &AccessConnection);
}

// Ties each driver key to a function that makes a new connection object on every call. Until this
// has run, the registry has no InterBase or Firebird entry from here.
void RegisterInterBaseDrivers()
{
    RegisterDBConnectionClass(QStringLiteral("interbase"), [] { return std::make_unique<TInterBaseConnection>(); });
    RegisterDBConnectionClass(QStringLiteral("firebird"), [] { return std::make_unique<TFirebirdConnection>(); });
}
