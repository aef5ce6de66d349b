/*
 * Gives database connections their common behaviour: loading the target definition, running
 * statements, quoting table names and driving reverse engineering. SetDBID comes first, since
 * quoting, display text and import read the definition it loads. ReverseEngineer fills the
 * dictionary from a script file or the catalogue, then cleans up and rebuilds it. Several virtual
 * operations do nothing or answer empty or null here; the shared code takes such answers as "not
 * offered", so a driver overrides what it supports. ExecuteSQL and OpenSQL share DefaultQuery,
 * while the other operations make a query of their own and leave its result alone.
 */
#include "dbms/DBConnection.h"

#include "dbms/BRNImportModel.h"
#include "dbms/DBDataSet.h"
#include "dbms/DBQuery.h"
#include "dbms/DBRestructure.h"
#include "dbms/DBScript.h"
#include "dbms/RevEngPostProcessing.h"
#include "foundation/BRNException.h"
#include "foundation/ConnectionText.h"
#include "foundation/Services.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/ConnectionParameters.h"
#include "model/ObjectKinds.h"
#include "model/zNamedObject.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Joins a further filter term onto a filter, as the filters are ";"-separated lists.
QString dbconn_JoinFilter(const QString& filter, const QString& extra)
{
    const QString base = filter.trimmed();
    if (extra.isEmpty())
        return base;
    if (base.isEmpty())
        return extra;
    // Just one separator ends up between the terms: "a" and "b" give "a;b", and so do "a;" and
    // "b".
    if (base.endsWith(QLatin1Char(';')))
        return base + extra;
    return base + QLatin1Char(';') + extra;
}

// A plain identifier part: letters, digits, "_", "$", "#" and "@".
bool dbconn_IsPlainIdentifier(const QString& part)
{
    // The loop below would accept an empty part, as it has no character to refuse.
    if (part.isEmpty())
        return false;
    for (const QChar c : part)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'$' && c != u'#' && c != u'@')
            return false;
    return true;
}

// Kinds of the objects that stand for something in a database (every kind
// but the diagram, the user-defined property, the label and the dictionary).
bool dbconn_IsDatabaseObjectKind(int kind)
{
    return kind > okNone && kind < ObjectKindCount && kind != okDiagram && kind != okUserDefinedProperty
        && kind != okLabel && kind != okDataDictionary;
}

bool dbconn_IsPasswordName(const QString& name)
{
    return IsPasswordKeyName(name);
}

} // namespace

TDBConnection::TDBConnection()
    : m_databaseSettings(std::make_unique<TBRNDatabaseSettings>())
{
    // Until a definition is loaded, the target counts as one without schemas.
    m_databaseSettings->enableschemas = false;
}

TDBConnection::~TDBConnection()
{
    // A driver frees these in its own destructor; whatever is left goes
    // before the target definition it may refer to.
    Restructure.reset();
    DefaultQuery.reset();
}

void TDBConnection::SetDBID(const QString& id)
{
    // Setting the current id again does not reload the definition. An empty id clears m_dbid alone
    // and leaves the settings as they were.
    if (id == m_dbid)
        return;
    m_dbid = id;
    if (id.isEmpty())
        return;
    // LoadDefinition takes no argument, so the id has to be in the settings before the call.
    m_databaseSettings->ID = id;
    try {
        m_databaseSettings->LoadDefinition();
    } catch (...) {
        // Without its definition the target is not set: a later SetDBID of
        // the same id tries again, and reverse engineering refuses to start.
        m_dbid.clear();
        throw;
    }
}

void TDBConnection::ExecuteSQL(const QString& text)
{
    if (!DefaultQuery)
        throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
    // The query is shared, so a result still open from an earlier OpenSQL is closed before the
    // text changes. Whoever was reading that result cannot go on.
    DefaultQuery->Close();
    DefaultQuery->SetSQLText(text);
    DefaultQuery->ExecSQL();
}

void TDBConnection::OpenSQL(const QString& text)
{
    if (!DefaultQuery)
        throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
    DefaultQuery->Close();
    DefaultQuery->SetSQLText(text);
    DefaultQuery->Open();
}

std::unique_ptr<TDBQuery> TDBConnection::NewQuery(const QString& text)
{
    std::unique_ptr<TDBQuery> query = CreateQuery();
    // CreateQuery returns null where a driver offers no query. The null is passed on, and the
    // caller decides: the name lists return quietly, while statements and row counts raise an
    // exception.
    if (query)
        query->SetSQLText(text);
    return query;
}

void TDBConnection::ExecuteOnNewQuery(const QString& text)
{
    std::unique_ptr<TDBQuery> query = NewQuery(text);
    if (!query)
        throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
    // The query lives for this one statement and is freed on return, also when ExecSQL raises.
    query->ExecSQL();
}

void TDBConnection::ExecuteOnNewQueryIfAny(const QString& text)
{
    // Empty text means that the driver needs no statement for the operation, so even a connection
    // without queries gets through here.
    if (!text.isEmpty())
        ExecuteOnNewQuery(text);
}

void TDBConnection::ReportObjectLoaded(TBRNNamedObject* object)
{
    if (!object)
        return;
    // The callback hears of objects of every kind, while the progress message is kept to those
    // that stand for something in a database.
    if (OnObjectLoaded)
        OnObjectLoaded(object);
    if (dbconn_IsDatabaseObjectKind(object->Kind)) {
        if (!object->Name.isEmpty())
            Progress(this, QStringLiteral("Loading database object \"%1\".").arg(object->Name));
        else
            Progress(this, QStringLiteral("Loading database. Loading database object."));
    }
}

void TDBConnection::ReportObjectAdded(const QString& term, TBRNNamedObject* object)
{
    // The object must not be null here, as its name is read before ReportObjectLoaded does its
    // check. Passing both texts in one call to arg keeps a "%2" inside the term from being taken
    // for a placeholder.
    Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding %1 \"%2\".").arg(term, object->Name));
    ReportObjectLoaded(object);
}

bool TDBConnection::ReverseEngineer(TBRNDataDictionary* dictionary, const QString& sqlFileName)
{
    if (m_dbid.isEmpty())
        throw EBRNException(QStringLiteral("Please set DBID first before calling this procedure."));
    // A missing dictionary is answered with false, whereas a missing DBID raises; true means that
    // all the steps below ran.
    if (!dictionary)
        return false;
    Log(4, nullptr,
        QStringLiteral("Reverse engineer/import ") + m_databaseSettings->dbmsname + QStringLiteral(" database."));
    Log(4, nullptr,
        QStringLiteral("Date/time: ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // A file name, when given, takes the place of the catalogue; the steps after loading are the
    // same for both sources.
    if (!sqlFileName.isEmpty())
        LoadFromSQLFile(dictionary, sqlFileName);
    else
        LoadFromDatabase(dictionary);
    // Schema names are cleared before the next two steps, so that these work with the names that
    // will stay.
    if (!m_databaseSettings->enableschemas)
        ClearDictionarySchemaNames(dictionary);
    PostProcessDictionary(dictionary);
    RebuildDictionary(dictionary);
    return true;
}

QString TDBConnection::QuoteTableNameForDML(const QString& tableName) const
{
    const QString open = m_databaseSettings->DELIMITERDMLBEGIN;
    const QString close = m_databaseSettings->DELIMITERDMLEND;
    // Quote characters already around the parts are dropped first, so a name
    // the caller quoted comes out the same.
    const QStringList parts = RemoveQuoteChars(tableName.trimmed()).split(QLatin1Char('.'));
    QStringList quoted;
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        // Splitting gives an empty part for an empty name, for "a..b" and for a dot at either end,
        // so all of these are refused.
        if (part.isEmpty())
            throw EBRNException(QStringLiteral("Invalid table name \"%1\".").arg(tableName));
        // Without both delimiters the part goes into the statement bare, so it must be a plain
        // identifier: Orders passes, Order Details raises.
        if (open.isEmpty() || close.isEmpty()) {
            if (!dbconn_IsPlainIdentifier(part))
                throw EBRNException(QStringLiteral("Invalid table name \"%1\".").arg(tableName));
            quoted.append(part);
        } else {
            QString inner = part;
            // A closing delimiter inside the name is doubled, or it would end the quoted name
            // early. With a double quote as delimiter, the part a"b becomes "a""b".
            inner.replace(close, close + close);
            quoted.append(open + inner + close);
        }
    }
    return quoted.join(QLatin1Char('.'));
}

namespace {

// The name with every character folded to one case on its own, as names are
// compared ignoring case: two names compare equal exactly when these are equal.
QString dbconn_FoldedName(const QString& name)
{
    QString folded;
    folded.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        // A character beyond 16 bits is stored as two halves and can be folded only as a whole, so
        // the pair is joined and its second half skipped. A half without its partner is folded by
        // itself.
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        const char32_t f = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(f)) {
            folded.append(QChar(QChar::highSurrogate(f)));
            folded.append(QChar(QChar::lowSurrogate(f)));
        } else {
            folded.append(QChar(char16_t(f)));
        }
    }
    return folded;
}

} // namespace

bool TDBConnection::IsTableToLoad(const QString& key) const
{
    // A load asks for every table of the database: the names are looked up
    // in a set instead of comparing each with every name of the list.
    if (TablesToLoad.size() < 8)
        return TablesToLoad.contains(key, Qt::CaseInsensitive);
    // m_tablesToLoadIndexed is a shared copy of the list from which the set was built. Changing
    // TablesToLoad detaches it from that copy, so the test fails and the set is built anew; for an
    // unchanged list the test is cheap. The method updates these members although it is const, so
    // calls on one connection must not overlap.
    if (!m_tablesToLoadIndexed.isSharedWith(TablesToLoad) || m_tablesToLoadIndexed.size() != TablesToLoad.size()) {
        m_tablesToLoadFolded.clear();
        m_tablesToLoadFolded.reserve(TablesToLoad.size());
        for (const QString& name : TablesToLoad)
            m_tablesToLoadFolded.insert(dbconn_FoldedName(name));
        // Remembered only once the set is complete, so a rebuild broken off by an exception is
        // repeated on the next call.
        m_tablesToLoadIndexed = TablesToLoad;
    }
    return m_tablesToLoadFolded.contains(dbconn_FoldedName(key));
}

bool TDBConnection::ImportOptionOn(const QString& name) const
{
    // Only the exact text "0" switches an option off; an empty value counts as on.
    return ImportOptions.GetValue(name) != QLatin1String("0");
}

QString TDBConnection::ConnectionParametersTextWithoutPassword() const
{
    TBRNSettingsList copy;
    // The passwords are removed from a copy, because the connection still needs them in
    // ConnectionParameters to log in.
    copy.Assign(&ConnectionParameters);
    for (int i = 0; i < copy.GetCount(); ++i) {
        const QString name = copy.GetName(i);
        if (dbconn_IsPasswordName(name))
            copy.SetValue(name, QString());
        else
            // A connection string (or any value) may carry a password of its own.
            copy.SetValue(name, RemovePasswordsFromConnectionText(copy.GetValue(name)));
    }
    return copy.GetAsText();
}

// --- Virtual operations ----------------------------------------------------------

QString TDBConnection::ConvertComment(const QString& text)
{
    return text;
}

void TDBConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    // The order follows the references: a column can name a domain and a relationship joins
    // tables, so domains come before tables and relationships last. Domains and tables have no
    // option and are loaded on every run.
    if (ImportOptionOn(QStringLiteral("RevEngSequences")))
        LoadSequences(dictionary);
    LoadDomains(dictionary);
    LoadTables(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngTriggers")))
        LoadTriggers(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngProcedures")))
        LoadProcedures(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngViews")))
        LoadViews(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngRelationships")))
        LoadRelationships(dictionary);
}

bool TDBConnection::IncludeObject(const QString& name)
{
    const QString include = dbconn_JoinFilter(IncludeFilter, ExtraIncludeFilter);
    const QString exclude = dbconn_JoinFilter(ExcludeFilter, ExtraExcludeFilter);
    // Without filters every object is taken, and MatchFilter is not asked.
    if (include.isEmpty() && exclude.isEmpty())
        return true;
    const int inc = MatchFilter(name, include);
    // For the include filter the results 0 and 1 both let the name pass; for the exclude filter 1
    // shuts it out. Exclusion wins, so a name with 1 from both filters is left out.
    return (inc == 0 || inc == 1) && MatchFilter(name, exclude) != 1;
}

QString TDBConnection::GetConnectionDisplayText()
{
    // The display text is made from the parameters without the password, so
    // no driver's display form can show it.
    TBRNSettingsList parameters;
    parameters.Assign(&ConnectionParameters);
    // Counted downwards, because deleting an entry moves the later ones up and an upward loop
    // would step over the next one.
    for (int i = parameters.GetCount() - 1; i >= 0; --i) {
        const QString name = parameters.GetName(i);
        if (dbconn_IsPasswordName(name))
            parameters.Delete(name);
        else
            parameters.SetValue(name, RemovePasswordsFromConnectionText(parameters.GetValue(name)));
    }
    // The leading colons pick the free function; without them the name would mean this method,
    // which takes no arguments.
    return ::GetConnectionDisplayText(m_databaseSettings->drivername, parameters);
}

QString TDBConnection::GetExcludedSchemas()
{
    return QString();
}

QString TDBConnection::ExcludedSchemasAsSQLList() const
{
    // An empty list gives empty text instead of "()", which SQL does not accept as a list, so the
    // caller has to leave the condition out.
    if (ExcludedSchemas.isEmpty())
        return QString();
    QStringList items;
    // The name is taken by value, so doubling its quotes leaves ExcludedSchemas alone. The names
    // dbo and o'hare give ('dbo','o''hare').
    for (QString name : ExcludedSchemas)
        items.append(QLatin1Char('\'') + name.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TDBConnection::GetMetadataQuery(int kind)
{
    // Empty text stands for "no such query"; GetSchemaNames and GetTableNames then leave the
    // caller's list as it is.
    return QString();
}

bool TDBConnection::AddDomainCheck(TBRNDataDictionary* dictionary, const QString& domainName,
                                   const QString& schemaName, const QString& checkText)
{
    return false;
}

// The catalogue loaders are in DBConnectionLoaders.cpp.

quint8 TDBConnection::ReferentialRuleFromText(const QString& text)
{
    // The whole text is compared, ignoring case but not blanks, so "cascade" gives 2 while
    // "cascade " with a trailing blank gives 0.
    auto is = [&text](const char* word) { return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("CASCADE"))
        return 2;
    if (is("SET NULL") || is("SET_NULL"))
        return 3;
    if (is("RESTRICT"))
        return 1;
    if (is("SET DEFAULT") || is("SET_DEFAULT"))
        return 4;
    // Every other text ends here, "NO ACTION" and the empty text included.
    return 0;
}

QString TDBConnection::NormalizeCatalogName(const QString& text)
{
    return text.toUpper();
}

int TDBConnection::GetDBIDVersion()
{
    QString digits;
    // Digits are gathered from the whole id and read as one number: "abc12" gives 12 and "x9y2"
    // gives 92.
    for (const QChar c : m_dbid)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    bool ok = false;
    const int version = digits.toInt(&ok, 10);
    // The conversion fails when the id has no digits or the number is too large for an int; both
    // give 0.
    return ok ? version : 0;
}

// Empty by default, so shared code can call the transaction methods on a driver that has no
// transactions.
void TDBConnection::StartTransaction() {}
void TDBConnection::Commit() {}
void TDBConnection::Rollback() {}

std::unique_ptr<TDBQuery> TDBConnection::CreateQuery()
{
    return nullptr;
}

std::unique_ptr<TDBScript> TDBConnection::CreateScript()
{
    return std::make_unique<TDBScript>(this);
}

std::unique_ptr<TBRNImportModel> TDBConnection::CreateImportModel()
{
    std::unique_ptr<TBRNImportModel> model = MakeImportModel();
    // The handler keeps a pointer to this connection, so the model must not report progress after
    // the connection is gone. Messages are passed on with the connection as sender, not the model.
    if (model)
        model->OnProgress = [this](auto sender, const QString& message) { Progress(this, message); };
    return model;
}

std::unique_ptr<TDBDataSet> TDBConnection::CreateTableDataSet(const QString& tableName)
{
    return nullptr;
}

void TDBConnection::Connect() {}
void TDBConnection::Disconnect() {}

bool TDBConnection::IsConnected()
{
    return true;
}

void TDBConnection::GetDatabaseNames(QStringList& list) {}

void TDBConnection::GetSchemaNames(QStringList& list)
{
    // Schemas are collected from the rows of the table query, so one that has no row there is not
    // listed.
    const QString text = GetMetadataQuery(mqTableNames);
    if (text.isEmpty())
        return;
    std::unique_ptr<TDBQuery> query = NewQuery(text);
    if (!query)
        return;
    query->Open();
    while (!query->Eof()) {
        const QString schema = query->FieldTextByName(QStringLiteral("RE_SCHEMANAME")).trimmed();
        // Names already in the caller's list count as well, and the first spelling met is kept:
        // after "Sales", "SALES" is not added.
        if (!schema.isEmpty() && !list.contains(schema, Qt::CaseInsensitive))
            list.append(schema);
        query->Next();
    }
}

void TDBConnection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    const QString text = GetMetadataQuery(mqTableNames);
    if (text.isEmpty())
        return;
    std::unique_ptr<TDBQuery> query = NewQuery(text);
    if (!query)
        return;
    query->Open();
    while (!query->Eof()) {
        const QString table = query->FieldTextByName(QStringLiteral("RE_TABLENAME"));
        const QString schema = query->FieldTextByName(QStringLiteral("RE_SCHEMANAME")).trimmed();
        // Schema dbo and table Orders give "dbo.Orders". With leaveOutSchema, equally named tables
        // of two schemas appear as two equal entries.
        if (!schema.isEmpty() && !leaveOutSchema)
            list.append(schema + QLatin1Char('.') + table);
        else
            list.append(table);
        query->Next();
    }
}

qint64 TDBConnection::GetRowCount(const QString& tableName)
{
    std::unique_ptr<TDBQuery> query =
        NewQuery(QStringLiteral("SELECT COUNT(*) FROM ") + QuoteTableNameForDML(tableName));
    if (!query)
        throw EBRNException(QStringLiteral("This connection has no query to run statements on."));
    query->Open();
    const std::vector<TDBField*> fields = query->Fields();
    // A result without a row or a column counts as zero rows.
    if (query->Eof() || fields.empty())
        return 0;
    // The count is read as text and converted to 64 bits; text that is not a whole number gives 0.
    return TDBQuery::FieldText(fields.front()).trimmed().toLongLong();
}

void TDBConnection::DeleteAllRows(const QString& tableName)
{
    // No transaction is begun here, so whether the deletion can be undone depends on the caller
    // and the driver.
    ExecuteOnNewQuery(QStringLiteral("DELETE FROM ") + QuoteTableNameForDML(tableName));
}

QString TDBConnection::GetIdentityInsertOnSQL(const QString& tableName)
{
    return QString();
}

void TDBConnection::EnableIdentityInsert(const QString& tableName)
{
    // The name is already quoted when the driver's method receives it, so an override must not
    // quote it again. Quoting comes first, so an invalid name raises even where the driver has no
    // statement to run.
    ExecuteOnNewQueryIfAny(GetIdentityInsertOnSQL(QuoteTableNameForDML(tableName)));
}

QString TDBConnection::GetIdentityInsertOffSQL(const QString& tableName)
{
    return QString();
}

void TDBConnection::DisableIdentityInsert(const QString& tableName)
{
    ExecuteOnNewQueryIfAny(GetIdentityInsertOffSQL(QuoteTableNameForDML(tableName)));
}

bool TDBConnection::GetDisabledTriggers(QStringList& list)
{
    // False with the list untouched is the answer of a driver that does not override this.
    return false;
}

void TDBConnection::ClearDictionarySchemaNames(TBRNDataDictionary* dictionary) {}
void TDBConnection::PostProcessDictionary(TBRNDataDictionary* dictionary)
{
    QStringList notes;
    // Whatever the refresh has to say is gathered in the notes and logged as warnings before the
    // next steps run.
    RefreshImportedEntities(dictionary, &notes);
    for (const QString& note : std::as_const(notes))
        Log(TBRNLogger::Warning, nullptr, note);
    // This step and the next are given the import options, whereas the refresh above runs without
    // regard to them.
    RemoveImportedKeyIndexes(dictionary, ImportOptions);
    PostProcessImportedCode(dictionary, ImportOptions);
}
// ReverseEngineer calls this last, once post-processing is done, so an override finds the
// dictionary in its cleaned-up form.
void TDBConnection::RebuildDictionary(TBRNDataDictionary* dictionary) {}
