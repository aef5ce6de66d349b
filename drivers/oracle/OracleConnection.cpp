/*
 * Connects to Oracle through Qt's QOCI plugin, reads the catalogue into the data dictionary and
 * builds the Oracle forms of INSERT and UPDATE. Tables are created by the shared loader first;
 * passes over the catalogue then match rows to them through a map of keys and add constraints,
 * indexes, triggers and storage options. The order of these passes matters, because an index is
 * recognised as part of a constraint by the name an earlier pass stored. Procedures, functions and
 * views also come from the shared loaders and are completed here, while sequences are read here
 * from start to end.
 */
#include "drivers/oracle/OracleConnection.h"

#include "dbms/BRNTemplateText.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"
#include "drivers/oracle/OracleRestructure.h"
#include "dbms/SQLTextUtils.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/ObjectKinds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zTrigger.h"
#include "model/zView.h"

#include <QSqlDatabase>

#include <cmath>

namespace {

QString ora_Field(TDBQuery* query, const char* name)
{
    return query->FieldTextByName(QString::fromLatin1(name));
}

// Whether the row has the field with a value that is not NULL.
bool ora_HasValue(TDBQuery* query, const char* name)
{
    // A missing column counts like a NULL, so the passes over SELECT * also work when the
    // catalogue view lacks one of the columns.
    const TDBField* field = query->FieldByName(QString::fromLatin1(name));
    return field && !field->IsNull();
}

// Strips the left side only, so the line ends at the end of a source text survive, which trimmed()
// would remove. A text of blanks alone becomes empty.
QString ora_TrimLeft(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

// The form under which tables are stored and looked up, so both sides have to build it here.
// Quotes go and case is folded: schema SCOTT and name "Emp" give scott.emp. Without a schema the
// key is just emp, so a table held without a schema is not found by a row that names one.
QString ora_TableKey(const QString& schema, const QString& name)
{
    const QString plain = RemoveQuoteChars(name);
    return (schema.isEmpty() ? plain : RemoveQuoteChars(schema) + QLatin1Char('.') + plain).toCaseFolded();
}

} // namespace

// The default query and the restructure object both receive a pointer to this connection, and the
// query one to AccessConnection as well. They must not outlive it, which the destructor takes care
// of.
TOracleConnection::TOracleConnection() : TQtPackDBConnection(QStringLiteral("QOCI"))
{
    DefaultQuery = std::make_unique<TOracleQuery>(this, &AccessConnection);
    Restructure = std::make_unique<TOracleRestructure>(this);
}

TOracleConnection::~TOracleConnection()
{
    // The query goes first because it works on AccessConnection, which is closed next. Restructure
    // is released here too, while this object is still a whole TOracleConnection.
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

// Any other value, an empty one included, selects the form with host, port and database name.
bool TOracleConnection::IsTnsConnection() const
{
    return ConnectionParameters.GetValue(QStringLiteral("CONNECTIONTYPE")).compare(QStringLiteral("Tns name"), Qt::CaseInsensitive)
        == 0;
}

// Gives the TNS name alone, or a text such as db1:1521:sn=ORCL. The same text is the database name
// handed to the plugin and the server name in the error of Connect, so it has to stay free of the
// user name and password.
QString TOracleConnection::ServerText() const
{
    if (IsTnsConnection())
        return ConnectionParameters.GetValue(QStringLiteral("TNSNAME"));
    return ConnectionParameters.GetValue(QStringLiteral("Host")) + QLatin1Char(':')
        + ConnectionParameters.GetValue(QStringLiteral("Port")) + QStringLiteral(":sn=")
        + ConnectionParameters.GetValue(QStringLiteral("DatabaseName"));
}

// For display, not for connecting: SCOTT@ORCL on db1:1521:ORCL, with the database name at both
// places, or SCOTT@ followed by the TNS name.
QString TOracleConnection::GetConnectionDisplayText()
{
    const QString user = ConnectionParameters.GetValue(QStringLiteral("UserName"));
    if (IsTnsConnection())
        return user + QLatin1Char('@') + ConnectionParameters.GetValue(QStringLiteral("TNSNAME"));
    const QString database = ConnectionParameters.GetValue(QStringLiteral("DatabaseName"));
    return user + QLatin1Char('@') + database + QStringLiteral(" on ") + ConnectionParameters.GetValue(QStringLiteral("Host"))
        + QLatin1Char(':') + ConnectionParameters.GetValue(QStringLiteral("Port")) + QLatin1Char(':') + database;
}

// The text of the client stays first and unchanged; the general hints follow after a blank line.
// Only Connect's failed Open leads here, not a missing plugin, for which the hints would be of no
// use.
QString TOracleConnection::ConnectFailureMessage(const QString& clientMessage)
{
    return clientMessage
        + QStringLiteral("\r\n\r\nCommon mistakes:\r\n\r\n* Case sensitive\r\n"
                         "All fields (database name, schema/owner etc) are case sensitive when connecting to an Oracle "
                         "database. Please be sure you use the correct casing.\r\n\r\n"
                         "* Special characters in password\r\n"
                         "Sometimes, special characters such as %, $, # etc in the password will result in a "
                         "\u201CNET: Invalid SID\u201D error. Please try to connect with a different user/password.\r\n\r\n"
                         "* Firewall\r\n"
                         "Your firewall can block TCP/IP connections to your server. You will see the  \u201CNET: "
                         "Invalid SID\u201D error in that case. It is also possible that traffic from Tarvik for "
                         "Databases is blocked on the client side.\r\n\r\n"
                         "* Owner/Schema name\r\n"
                         "When you don't see any tables but you can connect to your Oracle database, then please try it "
                         "with an empty Owner/Schema name field.");
}

void TOracleConnection::Connect()
{
    // The server text and the options are those the client would get; this
    // system has no Oracle client, so the connect stops there.
    AccessConnection.DatabaseName = ServerText();
    AccessConnection.UserName = ConnectionParameters.GetValue(QStringLiteral("UserName"));
    AccessConnection.Password = ConnectionParameters.GetValue(QStringLiteral("Password"));
    // Tested before Open so that a missing client gives its own clear message and not the list of
    // common mistakes. The three connection fields are already filled at this point and stay so
    // after the exception.
    if (!QSqlDatabase::isDriverAvailable(AccessConnection.DriverName))
        throw EDBError(QStringLiteral("Cannot connect to Oracle server \"%1\": this system has no Oracle client. "
                                      "Generate the script to a file and run it with the Oracle tools instead.")
                           .arg(ServerText()));
    try {
        AccessConnection.Open();
    } catch (const EDBError& e) {
        // The error is thrown again with the same type, so callers need to catch nothing new.
        // Exceptions of other types pass through without the hints.
        throw EDBError(ConnectFailureMessage(e.Message()));
    }
}

// Reads just the first row. A trigger that the catalogue does not show gives false, the same
// answer as an enabled one.
bool TOracleConnection::IsTriggerDisabled(const QString& triggerName)
{
    std::unique_ptr<TDBQuery> query = OpenCatalogQuery(DisabledTriggerQuery(triggerName));
    return !query->Eof() && ora_Field(query.get(), "RE_DISABLED") == QLatin1String("DISABLED");
}

std::unique_ptr<TDBQuery> TOracleConnection::CreateQuery()
{
    return std::make_unique<TOracleQuery>(this, &AccessConnection);
}

std::unique_ptr<TDBScript> TOracleConnection::CreateScript()
{
    return std::make_unique<TOracleScript>(this);
}

// --- Data types ---------------------------------------------------------------------

void TOracleConnection::ApplyDataType(TBRNNamedObject* object, const QString& typeText, const QString& lengthText,
                                      int precision, const QString& scaleText, bool, int, int)
{
    // The object may be a column or a domain; both own a data type that is filled the same way.
    // Any other object, or a null pointer, is left alone without an error.
    auto* attribute = dynamic_cast<TBRNAttribute*>(object);
    auto* domain = dynamic_cast<TBRNDomain*>(object);
    if (!attribute && !domain)
        return;
    // A type such as TIMESTAMP(6) carries its size in the text. It is parsed as a whole, and the
    // separate length, precision and scale arguments are not used.
    if (typeText.contains(QLatin1Char('('))) {
        ParseColumnDefinition(object, typeText);
        return;
    }
    TBRNDataType* dataType = attribute ? attribute->DataType.get() : domain->DataType.get();
    dataType->SetDataType(typeText);
    // The model keeps the number of digits as length and the scale as precision: NUMBER with
    // precision 10 and scale "2" gets length 10 and precision 2. NUMBER takes this branch even
    // with precision 0, because its length in the catalogue is a storage size in bytes. ListName
    // is tested after SetDataType, which has to run first.
    if (dataType->ListName.compare(QStringLiteral("NUMBER"), Qt::CaseInsensitive) == 0 || precision != 0) {
        dataType->SetLength(QString::number(precision));
        // A blank scale, as a NULL in the catalogue gives, counts as 0.
        dataType->SetPrecision(scaleText.trimmed().isEmpty() ? 0 : scaleText.trimmed().toInt());
    } else {
        // Types without a precision use the length text as it is, for instance 50 for a VARCHAR2.
        dataType->SetLength(lengthText);
    }
}

// --- Tables ----------------------------------------------------------------------------

QHash<QString, TBRNEntity*> TOracleConnection::TablesByKey(TBRNDataDictionary* dictionary) const
{
    // Each pass builds its own map, so a row finds its table without a search through the whole
    // dictionary. The pointers are borrowed: the dictionary owns the tables, and the map must not
    // be kept beyond changes to them.
    QHash<QString, TBRNEntity*> result;
    QList<TBRNNamedObject*> list;
    dictionary->GetEntities(list);
    for (TBRNNamedObject* object : list) {
        auto* table = static_cast<TBRNEntity*>(object);
        const QString key = ora_TableKey(table->SchemaName, table->Name);
        // When two tables give the same key, the first one in the list keeps it.
        if (!result.contains(key))
            result.insert(key, table);
    }
    return result;
}

// Gives a null pointer for a table that is not in the dictionary, for example one left out of the
// import. The queries return rows for such tables too, so every caller has to test the result.
TBRNEntity* TOracleConnection::TableOfRow(const QHash<QString, TBRNEntity*>& tables, TDBQuery* query) const
{
    return tables.value(ora_TableKey(ora_Field(query, "RE_SCHEMANAME").trimmed(), ora_Field(query, "RE_TABLENAME")));
}

// Primary keys and unique constraints have to be loaded before the indexes: LoadAllIndexes leaves
// out an index whose name one of them already has. With the import of unique constraints switched
// off, the index behind such a constraint comes in as an ordinary index.
void TOracleConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadTables(dictionary);
    if (!dictionary)
        return;
    // Primary keys and, at the end, table options are read without asking for an import option.
    LoadAllPrimaryKeys(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngCheckConstraints")))
        LoadAllCheckConstraints(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngUniqueConstraints")))
        LoadAllUniqueConstraints(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngIndexes")))
        LoadAllIndexes(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngTriggers")))
        LoadAllTriggers(dictionary);
    LoadTableOptions(dictionary);
}

// Walks through the rows once and depends on the order of PrimaryKeysQuery, in which the columns
// of one key follow each other.
void TOracleConnection::LoadAllPrimaryKeys(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    QString lastTable;
    QString lastSchema;
    bool first = true;
    LoadGuarded(QStringLiteral("Error while retrieving primary keys for tables. "), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(PrimaryKeysQuery());
        for (; !query->Eof(); query->Next()) {
            const QString table = ora_Field(query.get(), "RE_TABLENAME");
            const QString schema = ora_Field(query.get(), "RE_SCHEMANAME");
            TBRNEntity* entity = TableOfRow(tables, query.get());
            // The flag is needed for the very first row, because an empty table and schema name
            // would equal the starting values. A later row starts a new key when the table or the
            // owner changes, so equal table names of two owners stay apart.
            const bool start = first || table != lastTable || schema != lastSchema;
            first = false;
            lastTable = table;
            lastSchema = schema;
            if (!entity)
                continue;
            // The name is stored once per key, as an escaped template. LoadAllIndexes compares
            // against this escaped form, so both places must use the same escaping.
            if (start)
                entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(ora_Field(query.get(), "RE_CONNAME")));
            // A column that the table does not have is left out of the key without an error.
            if (TBRNAttribute* attribute = entity->FindAttributeByName(ora_Field(query.get(), "RE_COLUMNNAME")))
                entity->PrimaryKey->GetAttributeIDs().AddAttribute(attribute);
        }
    });
}

// Sorts the conditions into two kinds: a simple NOT NULL on a known column becomes a property of
// that column, and the rest become check constraints of the table.
void TOracleConnection::LoadAllCheckConstraints(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    ForEachCatalogRow([&] { return OpenCatalogQuery(CheckConstraintsQuery()); },
                      QStringLiteral("Error while retrieving check constraints for tables. "),
                      [&](TDBQuery* query, QString& rowFailure) {
                          TBRNEntity* entity = TableOfRow(tables, query);
                          if (!entity)
                              return;
                          // Set once the table is known, so that a failure in the following steps
                          // is reported with its name.
                          rowFailure = QStringLiteral("Error while retrieving check table constraint for table \"%1\". ")
                                           .arg(entity->Name);
                          const QString name = ora_Field(query, "RE_CONNAME");
                          QString expression = ora_Field(query, "RE_CONSTRAINT");
                          // One enclosing pair of parentheses is removed, so (QTY > 0) is stored
                          // as QTY > 0.
                          if (expression.size() >= 2 && expression.startsWith(QLatin1Char('('))
                              && expression.endsWith(QLatin1Char(')')))
                              expression = expression.mid(1, expression.size() - 2);
                          const QString notNull = QStringLiteral("IS NOT NULL");
                          // For "NAME" IS NOT NULL, 18 characters long, the last 11 are cut off;
                          // trimming leaves "NAME", and without its quotes the column is NAME. The
                          // test ignores case, but the column is taken from the unchanged
                          // expression.
                          if (expression.toUpper().endsWith(notNull)) {
                              QString column = expression.left(expression.size() - notNull.size()).trimmed();
                              if (column.size() >= 2 && column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')))
                                  column = column.mid(1, column.size() - 2);
                              // The lookup is what proves the simple form. A > 0 AND B IS NOT NULL
                              // also ends with the words, but no column is called A > 0 AND B, so
                              // it goes on to become a table check.
                              if (TBRNAttribute* attribute = entity->FindAttributeByName(column)) {
                                  attribute->SetNotNull(true);
                                  attribute->NotNullCon()->SetNameTemplate(EscapeNameTemplate(name));
                                  return;
                              }
                          }
                          TBRNConstraint* constraint = entity->AddTableConstraint(ctCheck, clTable);
                          constraint->SetNameTemplate(EscapeNameTemplate(name));
                          constraint->Value = expression;
                          constraint->Comment = ConvertComment(ora_Field(query, "RE_COMMENT"));
                      });
}

// A constraint over several columns arrives as several rows, possibly with others in between. The
// first row creates it and the later ones find it by name and add their column.
void TOracleConnection::LoadAllUniqueConstraints(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    ForEachCatalogRow([&] { return OpenCatalogQuery(UniqueConstraintsQuery()); },
                      QStringLiteral("Error while retrieving unique constraints for tables. "),
                      [&](TDBQuery* query, QString& rowFailure) {
                          TBRNEntity* entity = TableOfRow(tables, query);
                          if (!entity)
                              return;
                          rowFailure =
                              QStringLiteral("Error while retrieving unique constraints for table \"%1\". ").arg(entity->Name);
                          const QString name = ora_Field(query, "RE_CONNAME");
                          TBRNConstraint* constraint = nullptr;
                          for (int i = 0; i < entity->TableConstraints.Count(); ++i) {
                              TBRNConstraint* c = entity->GetTableConstraint(i);
                              // Either the resulting name or the escaped template may match, so a
                              // constraint whose name contains a percent sign is found again as
                              // well. The type is compared too, so a check constraint of the same
                              // name is not taken.
                              if (c->ConstraintType == ctUnique
                                  && (c->GetName() == name || c->NameTemplate == EscapeNameTemplate(name))) {
                                  constraint = c;
                                  break;
                              }
                          }
                          if (!constraint)
                              constraint = entity->AddTableConstraint(ctUnique, clTable);
                          constraint->SetNameTemplate(EscapeNameTemplate(name));
                          if (TBRNAttribute* attribute = entity->FindAttributeByName(ora_Field(query, "RE_COLUMNNAME")))
                              constraint->GetAttributeIDs().AddAttribute(attribute);
                      });
}

// Each row is one column of an index. Rows belonging to the primary key or to a unique constraint
// are dropped, the first remaining row of an index creates it, and every remaining row appends a
// column.
void TOracleConnection::LoadAllIndexes(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    const TBRNDatabaseSettings* settings = DatabaseSettings();
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(IndexesQuery()); }, QStringLiteral("Error while retrieving indexes for tables. "),
        [&](TDBQuery* query, QString& rowFailure) {
            TBRNEntity* entity = TableOfRow(tables, query);
            if (!entity)
                return;
            rowFailure = QStringLiteral("Error while retrieving index for table \"%1\". ").arg(entity->Name);
            const QString name = ora_Field(query, "RE_INDEXNAME");
            // The index of the primary key or of a unique constraint comes
            // with its constraint.
            const QString nameTemplate = EscapeNameTemplate(name);
            // Compares templates, not finished names, since the earlier passes stored the name in
            // this escaped form.
            if (entity->PrimaryKey->NameTemplate == nameTemplate)
                return;
            for (int i = 0; i < entity->TableConstraints.Count(); ++i)
                if (entity->GetTableConstraint(i)->ConstraintType == ctUnique
                    && entity->GetTableConstraint(i)->NameTemplate == nameTemplate)
                    return;
            const QString sortOption = NormalizeCatalogName(ora_Field(query, "RE_SORTOPTION"));
            TBRNIndex* index = nullptr;
            // Finds the index that an earlier row created; without this, an index over three
            // columns would become three indexes.
            for (int i = 0; i < entity->Indexes.Count(); ++i)
                if (entity->GetIndex(i)->GetName() == name
                    || entity->GetIndex(i)->NameTemplate == EscapeNameTemplate(name)) {
                    index = entity->GetIndex(i);
                    break;
                }
            if (!index) {
                index = entity->AddIndex();
                index->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
                const QString type = ora_Field(query, "RE_INDEXTYPE");
                // The type stays empty unless the target lists the catalogue word among its type
                // codes. Case is ignored in the comparison, and the spelling of the target is
                // stored.
                index->IndexType.clear();
                if (settings)
                    for (const QString& code : settings->idxtypecodes)
                        if (code.compare(type, Qt::CaseInsensitive) == 0) {
                            index->IndexType = code;
                            break;
                        }
                // Taken from the first row, thus from the leading column. Later rows do not change
                // it.
                index->SortOption = sortOption;
            }
            const QString expression = ora_Field(query, "RE_EXPRESSION");
            TBRNAttribute* attribute = entity->FindAttributeByName(ora_Field(query, "RE_COLUMNNAME"));
            // Oracle keeps a descending column as an expression: the column name is a generated
            // one and the expression is "NAME". Without the first and last character that is NAME,
            // and the real column is found. UPPER("NAME") becomes PPER("NAME" by the same cut,
            // matches nothing and stays an expression.
            if (!attribute && expression.size() >= 2)
                attribute = entity->FindAttributeByName(expression.mid(1, expression.size() - 2));
            TBRNIndexColumn* column = attribute ? index->AddColumn(attribute) : index->AddColumn(nullptr, expression);
            // The order of a single column is stored only for a target that has codes for it.
            if (settings && !settings->idxcolumnordercodes.isEmpty())
                column->SortOption = sortOption;
        });
}

// Besides the list of triggers, this pass runs one more query per trigger to read its source.
void TOracleConnection::LoadAllTriggers(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    ForEachCatalogRow([&] { return OpenCatalogQuery(TriggersQuery()); },
                      QStringLiteral("Error while retrieving triggers for tables. "),
                      [&](TDBQuery* query, QString& rowFailure) {
                          TBRNEntity* entity = TableOfRow(tables, query);
                          if (!entity)
                              return;
                          rowFailure = QStringLiteral("Error while retrieving trigger for table \"%1\". ").arg(entity->Name);
                          const QString name = ora_Field(query, "RE_TRIGGERNAME");
                          TBRNTrigger* trigger = nullptr;
                          // A trigger already present under this exact name is kept and gets its
                          // code replaced, so a repeated load does not add it twice.
                          for (int i = 0; i < entity->Triggers.Count(); ++i)
                              if (entity->GetTrigger(i)->Name == name) {
                                  trigger = entity->GetTrigger(i);
                                  break;
                              }
                          if (!trigger) {
                              trigger = entity->AddTrigger(false);
                              trigger->SetName(name);
                              Log(TBRNLogger::Info, nullptr,
                                  QStringLiteral("Adding trigger \"%1.%2\".").arg(entity->Name, trigger->Name));
                          }
                          // The source in the catalogue begins with the word TRIGGER, so the
                          // prefix turns it into a full statement. Percent signs are escaped
                          // because Code is read as a template, where they would mark
                          // placeholders.
                          trigger->Code = TBRNTemplateText::EscapeCodePercents(
                              QStringLiteral("CREATE OR REPLACE ")
                              + ReadSource(name, entity->SchemaName, QStringLiteral("TRIGGER")));
                      });
}

// Rebuilds the clauses that follow the column list of a CREATE TABLE, one per line, from the row
// of the table in ALL_TABLES.
void TOracleConnection::LoadTableOptions(TBRNDataDictionary* dictionary)
{
    const QHash<QString, TBRNEntity*> tables = TablesByKey(dictionary);
    LoadGuarded(QStringLiteral("Error while retrieving table options. "), [&] {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(TableOptionsQuery());
        for (; !query->Eof(); query->Next()) {
            TDBQuery* q = query.get();
            // These rows carry the column names of Oracle and no RE_ aliases, so TableOfRow cannot
            // be used; the key is built the same way by hand.
            TBRNEntity* entity =
                tables.value(ora_TableKey(ora_Field(q, "OWNER").trimmed(), ora_Field(q, "TABLE_NAME")));
            if (!entity)
                continue;
            QStringList lines;
            // Adds a clause only for a value that is present: PCT_FREE 10 gives "PCTFREE 10", a
            // NULL gives no line at all.
            auto line = [&](const char* field, const QString& head) {
                if (ora_HasValue(q, field))
                    lines.append(head + ora_Field(q, field));
            };
            // A table in a cluster takes its space from the cluster, and Oracle accepts no storage
            // settings of its own for it. Such a table gets the CLUSTER clause instead.
            if (!ora_HasValue(q, "CLUSTER_NAME")) {
                line("PCT_FREE", QStringLiteral("PCTFREE "));
                line("PCT_USED", QStringLiteral("PCTUSED "));
                line("INI_TRANS", QStringLiteral("INITRANS "));
                // The group is opened only when at least one of these five values is there, and
                // each of them writes a line, so STORAGE never gets empty parentheses.
                // PCT_INCREASE and the free lists alone do not open it.
                if (ora_HasValue(q, "MIN_EXTENTS") || ora_HasValue(q, "MAX_EXTENTS") || ora_HasValue(q, "BUFFER_POOL")
                    || ora_HasValue(q, "INITIAL_EXTENT") || ora_HasValue(q, "NEXT_EXTENT")) {
                    lines.append(QStringLiteral("STORAGE ("));
                    line("INITIAL_EXTENT", QStringLiteral("    INITIAL "));
                    line("NEXT_EXTENT", QStringLiteral("    NEXT "));
                    line("MIN_EXTENTS", QStringLiteral("    MINEXTENTS "));
                    line("MAX_EXTENTS", QStringLiteral("    MAXEXTENTS "));
                    line("PCT_INCREASE", QStringLiteral("    PCTINCREASE "));
                    line("FREELISTS", QStringLiteral("    FREELISTS "));
                    line("FREELIST_GROUPS", QStringLiteral("    FREELIST GROUPS "));
                    line("BUFFER_POOL", QStringLiteral("    BUFFER_POOL "));
                    lines.append(QStringLiteral(") "));
                }
                line("TABLESPACE_NAME", QStringLiteral("TABLESPACE "));
            } else {
                const QString cluster = ora_Field(q, "CLUSTER_NAME");
                // A second query runs while the outer one stays on its row, whose fields are still
                // read further down.
                std::unique_ptr<TDBQuery> columns =
                    OpenCatalogQuery(ClusterColumnsQuery(ora_Field(q, "TABLE_NAME"), cluster, entity->SchemaName));
                QStringList names;
                for (; !columns->Eof(); columns->Next())
                    names.append(ora_Field(columns.get(), "TAB_COLUMN_NAME"));
                // Without any column the clause would read CLUSTER C1(), which is not valid SQL,
                // so it is left out.
                if (!names.isEmpty())
                    lines.append(QStringLiteral("CLUSTER ") + cluster + QLatin1Char('(') + names.join(QLatin1Char(','))
                                 + QLatin1Char(')'));
            }
            auto is = [&](const char* field, const char* value) {
                return ora_Field(q, field).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
            };
            if (is("LOGGING", "YES"))
                lines.append(QStringLiteral("LOGGING"));
            // The catalogue pads this value with blanks on the left, as in "    Y", so it is
            // trimmed before the comparison. Anything but Y gives NOCACHE.
            lines.append(ora_TrimLeft(ora_Field(q, "CACHE")).compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("CACHE")
                             : QStringLiteral("NOCACHE"));
            if (is("MONITORING", "YES"))
                lines.append(QStringLiteral("MONITORING"));
            lines.append(is("DEPENDENCIES", "ENABLED") ? QStringLiteral("ROWDEPENDENCIES")
                                                       : QStringLiteral("NOROWDEPENDENCIES"));
            QString text;
            for (const QString& l : lines)
                text += l + QStringLiteral("\r\n");
            // Replaces earlier options of the table. The text is not empty for any table found,
            // because a CACHE and a ROWDEPENDENCIES line are written in one form or the other.
            entity->TableOptions = text;
        }
    });
}

// --- Code objects and sequences ------------------------------------------------------------

QString TOracleConnection::ReadSource(const QString& name, const QString& owner, const QString& type)
{
    // Joins the source lines of one object. A failure is logged and not thrown, so one unreadable
    // object does not stop the pass; the lines read before it are returned. An object without
    // source gives an empty text.
    QString text;
    try {
        std::unique_ptr<TDBQuery> query = OpenCatalogQuery(SourceQuery(name, type, owner));
        for (; !query->Eof(); query->Next()) {
            QString line = ora_Field(query.get(), "TEXT");
            // Both steps are needed: turning a bare line feed into CR LF directly would make CR CR
            // LF of an ending that already was CR LF.
            line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            line.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            text += line;
        }
    } catch (const std::exception& e) {
        LogLoadError(QStringLiteral("Error while retrieving code for object \"%1\".").arg(name), e);
    }
    return text;
}

// Fills in the code of the procedures that have none yet. Functions are kept in the same list, so
// LoadProcedures and LoadFunctions share this method and differ in the type they pass.
void TOracleConnection::LoadSources(TBRNDataDictionary* dictionary, const QString& type)
{
    QList<TBRNNamedObject*> list;
    dictionary->GetProcedures(list);
    for (TBRNNamedObject* object : list) {
        auto* procedure = static_cast<TBRNProcedure*>(object);
        // Also keeps the FUNCTION pass from reading again what the PROCEDURE pass has filled.
        if (!procedure->Code.isEmpty())
            continue;
        QString source = ora_TrimLeft(ReadSource(procedure->Name, procedure->SchemaName, type));
        // An object without readable source keeps its empty code, so no lone CREATE OR REPLACE is
        // stored.
        if (source.isEmpty())
            continue;
        // Brings the gap after the keyword to one blank. The keyword and one separator make 10
        // characters: "PROCEDURE   ADD_ROW" is cut to "  ADD_ROW", trimmed and written as
        // "PROCEDURE ADD_ROW".
        if (type == QLatin1String("PROCEDURE") && source.startsWith(QStringLiteral("PROCEDURE")))
            source = QStringLiteral("PROCEDURE ") + ora_TrimLeft(source.mid(10));
        procedure->Code = TBRNTemplateText::EscapeCodePercents(QStringLiteral("CREATE OR REPLACE ") + source);
    }
}

void TOracleConnection::LoadProcedures(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadProcedures(dictionary);
    // The shared loader has already run by then; the option guards only the reading of sources and
    // the functions.
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngProcedures")))
        return;
    LoadSources(dictionary, QStringLiteral("PROCEDURE"));
    // The import reads procedures only: functions come with them.
    LoadFunctions(dictionary);
}

// The dictionary and the option are tested again here, since this override can also be called on
// its own and not just from LoadProcedures.
void TOracleConnection::LoadFunctions(TBRNDataDictionary* dictionary)
{
    TDBConnection::LoadFunctions(dictionary);
    if (dictionary && ImportOptionOn(QStringLiteral("RevEngProcedures")))
        LoadSources(dictionary, QStringLiteral("FUNCTION"));
}

void TOracleConnection::LoadViews(TBRNDataDictionary* dictionary)
{
    // Remembers the views that exist before the load. Only the added ones are changed below;
    // otherwise a second load would put another CREATE in front of code that already has one.
    QList<TBRNNamedObject*> before;
    if (dictionary)
        dictionary->GetViews(before);
    TDBConnection::LoadViews(dictionary);
    if (!dictionary)
        return;
    // The catalogue gives the query only. A target whose view template
    // writes the CREATE itself takes it as it is; else it gets the CREATE.
    const TBRNDatabaseSettings* settings = DatabaseSettings();
    const bool templateCreates =
        settings && settings->SQLCreateView.trimmed().startsWith(QStringLiteral("CREATE"), Qt::CaseInsensitive);
    QList<TBRNNamedObject*> list;
    dictionary->GetViews(list);
    for (TBRNNamedObject* object : list) {
        if (before.contains(object))
            continue;
        auto* view = static_cast<TBRNView*>(object);
        QString code = view->Code;
        // Trailing line ends are removed in any mix of CR and LF, so whatever follows the code in
        // a script joins it directly.
        while (code.endsWith(QLatin1Char('\n')) || code.endsWith(QLatin1Char('\r')))
            code.chop(1);
        // The %viewname% placeholder is left unfilled, so the name is not fixed in the stored
        // code.
        view->Code = templateCreates ? code : QStringLiteral("CREATE OR REPLACE VIEW %viewname%\r\nAS\r\n") + code;
    }
}

// Does not call the shared loader: both the objects and their properties come from the one query
// of SequencesQuery.
void TOracleConnection::LoadSequences(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngSequences")))
        return;
    // A bound beyond the integer range (Oracle's default maximum has 28
    // digits) is kept as the catalogue writes it.
    auto truncated = [](const QString& text, bool& ok) -> QString {
        // Gives whole numbers below 9.0e18 in size as plain digits, so that the cast to a 64-bit
        // integer cannot overflow. For anything else, text that is no number included, ok becomes
        // false and the result is empty.
        const double value = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) >= 9.0e18) {
            ok = false;
            return QString();
        }
        return QString::number(qint64(std::trunc(value)));
    };
    ForEachCatalogRow(
        [&] { return OpenCatalogQuery(SequencesQuery()); }, QStringLiteral("Error while retrieving sequences."),
        [&](TDBQuery* query, QString& rowFailure) {
            const QString name = ora_Field(query, "SEQUENCE_NAME");
            rowFailure = QStringLiteral("Error while retrieving sequence \"%1\".").arg(name);
            const QString schema = ora_Field(query, "SEQUENCE_OWNER");
            // Asked before the sequence is created, so an excluded one leaves nothing behind in
            // the dictionary.
            if (!IncludeObject(CatalogKey(schema, name)))
                return;
            auto* sequence = static_cast<TBRNSequence*>(dictionary->AddNewNamed(ClassOf<TBRNSequence>(), name));
            sequence->SchemaName = schema;
            ReportObjectAdded(QStringLiteral("sequence"), sequence);
            sequence->Increment = ora_Field(query, "INCREMENT_BY").trimmed().toInt();
            bool ok = false;
            sequence->Min = truncated(ora_Field(query, "MIN_VALUE"), ok);
            const QString max = ora_Field(query, "MAX_VALUE");
            sequence->Max = truncated(max, ok);
            // A maximum of 28 nines is about 1e28, beyond the limit of the conversion, so the
            // catalogue text itself is stored.
            if (!ok)
                sequence->Max = max;
            sequence->Seed = ora_Field(query, "LAST_NUMBER").trimmed().toInt();
            // Only N counts as no; an empty or unknown flag is read as cycle, and below in the
            // same way as order.
            sequence->Cycle = ora_Field(query, "CYCLE_FLAG").compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("nocycle")
                : QStringLiteral("cycle");
            sequence->Order = ora_Field(query, "ORDER_FLAG").compare(QStringLiteral("N"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("noorder")
                : QStringLiteral("order");
            // The cache code too, which the script templates write.
            sequence->Cache = QStringLiteral("nocache");
            sequence->CacheCode = QStringLiteral("NOCACHE");
            const int cache = ora_Field(query, "CACHE_SIZE").trimmed().toInt(&ok);
            // Replaces the defaults set above: a cache size of 20 gives Cache "20" with the code
            // CACHE. With 0, or a text that is no number, both fields stay at their nocache
            // values.
            if (ok && cache > 0) {
                sequence->Cache = QString::number(cache);
                sequence->CacheCode = QStringLiteral("CACHE");
            }
        });
}

// --- Query -------------------------------------------------------------------------------------

QString TOracleQuery::GetParamPlaceholder(const TDBColumnRef& column)
{
    const QString placeholder = QLatin1Char(':') + GetColumnParamName(column);
    const QString& type = column.DataTypeName;
    // A large object is not bound in the value list: the statement writes an empty one, and the
    // parameter appears in the RETURNING clause, through which the content is filled in.
    // GetParamPlaceholder and ReturningClause belong together for this reason.
    if (type == QLatin1String("BLOB"))
        return QStringLiteral("EMPTY_BLOB()");
    if (type == QLatin1String("BFILE"))
        return QStringLiteral("BFILENAME(") + placeholder + QLatin1Char(')');
    // Oracle has no separate function for NCLOB; EMPTY_CLOB() serves both types.
    if (type == QLatin1String("CLOB") || type == QLatin1String("NCLOB"))
        return QStringLiteral("EMPTY_CLOB()");
    if (type == QLatin1String("RAW"))
        return QStringLiteral("RAWTOHEX(%1)").arg(placeholder);
    return placeholder;
}

// Names and parameters are collected in step, because Oracle pairs the two lists by position. A
// CLOB column NOTES with the parameter name P1 gives " RETURNING NOTES INTO :P1 ". Columns of
// other types are skipped.
QString TOracleQuery::ReturningClause(const std::vector<TDBColumnRef>& columns)
{
    QStringList names;
    QStringList params;
    for (const TDBColumnRef& column : columns) {
        const QString type = column.DataTypeName.toUpper();
        if (type != QLatin1String("BLOB") && type != QLatin1String("CLOB") && type != QLatin1String("NCLOB"))
            continue;
        names.append(RemoveQuoteChars(column.Name));
        params.append(QLatin1Char(':') + GetColumnParamName(column));
    }
    // Without a large object the result is empty and the statement stays as the shared builder
    // wrote it.
    if (names.isEmpty())
        return QString();
    return QStringLiteral(" RETURNING ") + names.join(QLatin1Char(',')) + QStringLiteral(" INTO ")
        + params.join(QLatin1Char(',')) + QLatin1Char(' ');
}

// The clause has to come last, after the value list. The columns passed to both calls must be the
// same, so that each empty large object gets its parameter.
QString TOracleQuery::BuildInsertSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& columns)
{
    return TQtPackQuery::BuildInsertSQL(qualifiedTableName, columns) + ReturningClause(columns);
}

QString TOracleQuery::BuildUpdateSQL(const QString& qualifiedTableName, const std::vector<TDBColumnRef>& setColumns,
                                     const std::vector<TDBColumnRef>& keyColumns, const QStringList& nullKeyColumns)
{
    // The clause follows the WHERE part. It is built from the set columns alone, since the key
    // columns are compared and not written.
    return TQtPackQuery::BuildUpdateSQL(qualifiedTableName, setColumns, keyColumns, nullKeyColumns)
        + ReturningClause(setColumns);
}

// Has to run before a connection is requested under the key "oracle". The factory creates a new
// connection at each call and hands over its ownership.
void RegisterOracleDriver()
{
    RegisterDBConnectionClass(QStringLiteral("oracle"), [] { return std::make_unique<TOracleConnection>(); });
}
