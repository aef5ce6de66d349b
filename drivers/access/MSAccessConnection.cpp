/*
 * Builds the data dictionary from the schema rows of an Access file and refuses whatever would run
 * on or change that file. Connect reads the whole schema into memory, and from then on the loaders
 * work on these rows alone. LoadTables creates the entities and their attributes, then indexes and
 * primary keys; LoadRelationships links entities by name and so must run after it. Most failures
 * are logged for the one object concerned and loading goes on. Queries throw on use, and the
 * restructure part creates a database in script mode only.
 */
#include "drivers/access/MSAccessConnection.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBDataSet.h"
#include "foundation/BRNException.h"
#include "model/BRNDatabaseSettings.h"
#include "model/NameTemplates.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QSet>

#include <algorithm>

namespace {

// A column absent from the row, or one holding NULL, reads as empty text.
QString msaccess_Text(const QVariantMap& row, const char* name)
{
    return row.value(QString::fromLatin1(name)).toString();
}

// A row value read as a switch: a boolean, or a number other than 0.
bool msaccess_True(const QVariantMap& row, const char* name)
{
    const QVariant value = row.value(QString::fromLatin1(name));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    bool ok = false;
    // Numbers arrive as numbers or as text, so both go through the text form: -1 and "1" are true,
    // 0 is false. What is not a number counts as true only when it spells "true"; an absent value
    // is false.
    const double number = value.toString().toDouble(&ok);
    if (ok)
        return number != 0;
    return value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// "CASCADE" (any case) is the only rule an Access relationship carries.
quint8 msaccess_RuleFromText(const QString& text)
{
    return text.compare(QLatin1String("CASCADE"), Qt::CaseInsensitive) == 0 ? quint8(raCascade) : quint8(raNone);
}

// Indexes the entities by exact name, case included. If two share a name, the later one in the
// list is found. The table is a snapshot, so it must be made after the entities have been added.
QHash<QString, TBRNEntity*> msaccess_TablesByName(TBRNDataDictionary* dictionary)
{
    QHash<QString, TBRNEntity*> tables;
    QList<TBRNNamedObject*> list;
    dictionary->GetEntities(list);
    for (TBRNNamedObject* object : std::as_const(list))
        tables.insert(object->Name, static_cast<TBRNEntity*>(object));
    return tables;
}

} // namespace

// --- Connection -------------------------------------------------------------------------

TMSAccessConnection::TMSAccessConnection()
{
    // Restructure and query both receive this connection. CreateQuery called from a constructor
    // runs the version of this class, even while a derived connection is being built.
    Restructure = std::make_unique<TMSAccessRestructure>(this);
    DefaultQuery = CreateQuery();
}

TMSAccessConnection::~TMSAccessConnection()
{
    // Both were given a pointer to this connection, so they go while it is still whole.
    DefaultQuery.reset();
    Restructure.reset();
}

QString TMSAccessConnection::ReadOnlyMessage()
{
    return QStringLiteral("Access database files can be read here, but not created or changed. "
                          "Generate a script instead and run it in Access.");
}

// Maps an OLE DB type number to the type name used in the model. The number alone does not settle
// it for text, so the length is looked at afterwards. An unlisted number is kept visible in the
// name: 999 gives "UNKNOWN [999]".
QString TMSAccessConnection::AccessTypeName(int dataType, int columnFlags, const QVariant& maximumLength)
{
    QString name;
    switch (dataType) {
    case 2: name = QStringLiteral("SMALLINT"); break;
    case 3: name = QStringLiteral("INTEGER"); break;
    case 4: name = QStringLiteral("REAL"); break;
    case 5: name = QStringLiteral("FLOAT"); break;
    case 6: name = QStringLiteral("MONEY"); break;
    case 7: name = QStringLiteral("DATETIME"); break;
    case 11: name = QStringLiteral("BOOLEAN"); break;
    case 12: name = QStringLiteral("TEXT"); break;
    case 14: name = QStringLiteral("DECIMAL"); break;
    case 17: name = QStringLiteral("TINYINT"); break;
    case 20: name = QStringLiteral("INTEGER"); break;
    case 72: name = QStringLiteral("UNIQUEIDENTIFIER"); break;
    case 128: name = QStringLiteral("BINARY"); break;
    case 129: name = QStringLiteral("VARCHAR"); break;
    case 130: name = QStringLiteral("TEXT"); break;
    case 131: name = QStringLiteral("DECIMAL"); break;
    case 135: name = QStringLiteral("DATETIME"); break;
    case 200: name = QStringLiteral("TEXT"); break;
    case 201: name = QStringLiteral("MEMO"); break;
    case 202: name = QStringLiteral("TEXT"); break;
    case 203: name = QStringLiteral("MEMO"); break;
    case 204: name = QStringLiteral("BINARY"); break;
    case 205: name = QStringLiteral("BINARY"); break;
    default: name = QStringLiteral("UNKNOWN [%1]").arg(dataType); break;
    }
    if (columnFlags == 234 && dataType == 130)
        name = QStringLiteral("TEXT");
    // A text length of 0 marks a memo: type 130 with length 0 becomes MEMO, with length 50 it
    // stays TEXT. A null length means unknown and also leaves TEXT.
    if (name == QLatin1String("TEXT") && !maximumLength.isNull() && maximumLength.toInt() == 0)
        name = QStringLiteral("MEMO");
    return name;
}

// The loaders get their rows here, which makes "not connected" one error in one place. The
// reference is good only until the next Connect, Disconnect or SetSchemaRows.
const TAccessSchemaRows& TMSAccessConnection::Rows() const
{
    if (!m_rows)
        throw EDBError(QStringLiteral("Not connected to an Access database file."));
    return *m_rows;
}

void TMSAccessConnection::Connect()
{
    // Dropped before the read, so a file that fails to load leaves the connection closed instead
    // of still showing the schema of the previous file.
    m_rows.reset();
    m_rows = ReadAccessSchemaRows(ConnectionParameters.GetValue(QStringLiteral("DatabaseFile")));
}

void TMSAccessConnection::Disconnect()
{
    m_rows.reset();
}

bool TMSAccessConnection::IsConnected()
{
    return m_rows.has_value();
}

// Puts a copy of the given rows in place of a file; from then on IsConnected is true and the
// loaders work as after Connect.
void TMSAccessConnection::SetSchemaRows(const TAccessSchemaRows& rows)
{
    m_rows = rows;
}

QString TMSAccessConnection::GetConnectionDisplayText()
{
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseFile"));
}

void TMSAccessConnection::GetTableNames(QStringList& list, bool /*leaveOutSchema*/)
{
    // Cleared before Rows() can throw, so an unconnected call leaves the list empty.
    list.clear();
    for (const QVariantMap& row : Rows().Tables.Rows)
        if (msaccess_Text(row, "TABLE_TYPE") == QLatin1String("TABLE"))
            list.append(msaccess_Text(row, "TABLE_NAME"));
}

std::unique_ptr<TDBQuery> TMSAccessConnection::CreateQuery()
{
    return std::make_unique<TMSAccessQuery>(this);
}

// Adds an entity with its attributes for each table chosen for import. Indexes and primary keys
// wait until all tables are in, because their loaders find entities and attributes by name. An
// unconnected call throws from Rows(), outside the handler that logs errors of single tables.
void TMSAccessConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    for (const QVariantMap& row : Rows().Tables.Rows) {
        const QString name = msaccess_Text(row, "TABLE_NAME");
        if (msaccess_Text(row, "TABLE_TYPE") != QLatin1String("TABLE") || !IsTableToLoad(name))
            continue;
        // An error costs this table only. An entity added before the error stays in the
        // dictionary.
        try {
            auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
            entity->Comment = msaccess_Text(row, "DESCRIPTION");
            ReportObjectAdded(QStringLiteral("table"), entity);
            LoadTableColumns(entity);
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), e);
        }
    }
    if (ImportOptionOn(QStringLiteral("RevEngIndexes")))
        LoadIndexes(dictionary);
    // Runs whatever the index option says, so keys are imported even when plain indexes are not.
    LoadPrimaryKeys(dictionary);
}

// Collects the table's rows, sorts them by position and makes one attribute from each, then
// attaches the validation rules to the attributes just made. Rows are matched on the entity's
// exact name, so the entity must still carry the name it has in the file.
void TMSAccessConnection::LoadTableColumns(TBRNEntity* entity)
{
    QList<QVariantMap> columns;
    for (const QVariantMap& row : Rows().Columns.Rows)
        if (msaccess_Text(row, "TABLE_NAME") == entity->Name)
            columns.append(row);
    // The attributes in the order of their positions.
    std::stable_sort(columns.begin(), columns.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("ORDINAL_POSITION")).toInt() < b.value(QStringLiteral("ORDINAL_POSITION")).toInt();
    });
    for (const QVariantMap& row : std::as_const(columns)) {
        const QString columnName = msaccess_Text(row, "COLUMN_NAME");
        // Each column has its own handler: one bad column is logged and the following ones are
        // still loaded.
        try {
            TBRNAttribute* attribute = entity->AddAttribute(false);
            attribute->SetName(columnName);
            const int dataType = row.value(QStringLiteral("DATA_TYPE")).toInt();
            const QVariant maximumLength = row.value(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
            // This first name is refined twice below. An autonumber of type 3 turns from INTEGER
            // into COUNTER, and an OLE column, type 128 with flags 234 and length 0, turns from
            // BINARY into LONGBINARY, while a BINARY of length 50 stays as it is.
            QString typeName =
                AccessTypeName(dataType, row.value(QStringLiteral("COLUMN_FLAGS")).toInt(), maximumLength);
            if (dataType == 3 && msaccess_True(row, "IS_AUTOINCREMENT"))
                typeName = QStringLiteral("COUNTER");
            // A long binary (OLE object) holds up to a gigabyte: written back
            // as BINARY(n) it would be cut to a few hundred bytes.
            if (typeName == QLatin1String("BINARY")
                && ((row.value(QStringLiteral("COLUMN_FLAGS")).toInt() & 0x80) != 0 || dataType == 205
                    || (!maximumLength.isNull() && maximumLength.toInt() == 0)))
                typeName = QStringLiteral("LONGBINARY");
            TBRNDataType* type = attribute->DataType.get();
            // Set after the refinements, since the length and precision steps below choose by the
            // final name. MEMO and LONGBINARY match none of them and get no length.
            type->SetDataType(typeName);
            if (typeName == QLatin1String("TEXT") || typeName == QLatin1String("VARCHAR")
                || typeName == QLatin1String("BINARY"))
                if (!maximumLength.isNull() && maximumLength.toInt() > 0)
                    type->SetLength(maximumLength.toString());
            // A decimal keeps its digits as its length and its scale as its
            // precision (the length of a text column alone would lose them).
            if (typeName == QLatin1String("DECIMAL")) {
                // A DECIMAL(18,4) column gets length 18 and precision 4. A null value leaves the
                // type's own setting alone.
                if (!row.value(QStringLiteral("NUMERIC_PRECISION")).isNull())
                    type->SetLength(row.value(QStringLiteral("NUMERIC_PRECISION")).toString());
                if (!row.value(QStringLiteral("NUMERIC_SCALE")).isNull())
                    type->SetPrecision(row.value(QStringLiteral("NUMERIC_SCALE")).toInt());
            }
            Log(TBRNLogger::Info, nullptr,
                QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, columnName));
            // The row says what is nullable and the model what is not, hence the negation. A row
            // without IS_NULLABLE reads as false and so gives NOT NULL.
            attribute->SetNotNull(!msaccess_True(row, "IS_NULLABLE"));
            if (msaccess_True(row, "COLUMN_HASDEFAULT"))
                attribute->SetDefaultValue(msaccess_Text(row, "COLUMN_DEFAULT"));
            attribute->Comment = msaccess_Text(row, "DESCRIPTION");
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving column \"%1.%2\". ").arg(entity->Name, columnName), e);
        }
    }

    // Validation rules, named "[table].[column].ValidationRule".
    if (!Rows().CheckConstraints.Readable)
        return;
    // The closing bracket and the dot belong to the prefix, so the rules of "[Orders]" are not
    // taken for those of a table named "Order". Both sides are in upper case, which makes the
    // match ignore case.
    const QString prefix = QStringLiteral("[%1].").arg(entity->Name).toUpper();
    for (const QVariantMap& row : Rows().CheckConstraints.Rows) {
        const QString name = msaccess_Text(row, "CONSTRAINT_NAME").toUpper();
        if (!name.startsWith(prefix))
            continue;
        try {
            for (int i = 0; i < entity->AttributeCount(); ++i) {
                auto* attribute = static_cast<TBRNAttribute*>(entity->Attributes.GetObject(i));
                // Builds the full constraint name for each attribute and compares it whole, so the
                // name never has to be split at its brackets and dots.
                if (QStringLiteral("[%1].[%2].ValidationRule").arg(entity->Name, attribute->Name).toUpper() != name)
                    continue;
                attribute->SetCheckExpression(msaccess_Text(row, "CHECK_CLAUSE"));
                // Uses the row's own spelling, as the local name has been put in upper case.
                // SetNameTemplate takes a template, so the fixed name is escaped first.
                attribute->CheckCon()->SetNameTemplate(EscapeNameTemplate(msaccess_Text(row, "CONSTRAINT_NAME")));
                break;
            }
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving check constraint \"%1\". ").arg(name), e);
        }
    }
}

// Joins the one-row-per-column index list back into indexes with several columns. Primary key rows
// are left to LoadPrimaryKeys, and rows of tables that were not imported are passed over.
void TMSAccessConnection::LoadIndexes(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    const QHash<QString, TBRNEntity*> tables = msaccess_TablesByName(dictionary);
    // The indexes behind relationships carry the relationships' names.
    QSet<QString> keyNames;
    // Names are compared in upper case. An index that has the name of a relationship is left out,
    // whichever table it belongs to.
    for (const QVariantMap& row : Rows().ForeignKeys.Rows)
        keyNames.insert(msaccess_Text(row, "FK_NAME").toUpper());
    QString uniqueCode = QStringLiteral("UNIQUE");
    QString plainCode;
    if (TBRNDatabaseSettings* settings = DatabaseSettings()) {
        // The first code in the settings serves for plain indexes, and an entry equal to "UNIQUE"
        // in any case replaces the default, so the index type has exactly the spelling of the
        // settings. Without settings plain indexes get an empty type.
        plainCode = settings->idxtypecodes.value(0);
        for (const QString& code : settings->idxtypecodes)
            if (code.compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0)
                uniqueCode = code;
    }
    QHash<QString, TBRNIndex*> made;
    for (const QVariantMap& row : Rows().Indexes.Rows) {
        TBRNEntity* entity = tables.value(msaccess_Text(row, "TABLE_NAME"));
        if (!entity || msaccess_True(row, "PRIMARY_KEY"))
            continue;
        const QString name = msaccess_Text(row, "INDEX_NAME");
        if (keyNames.contains(name.toUpper()))
            continue;
        try {
            // Index names repeat between tables, so the entity's ID is part of the key: an index
            // "Name" on Customers and one on Orders stay two indexes.
            const QString key = entity->ID + QLatin1Char('\n') + name;
            TBRNIndex* index = made.value(key);
            // The first row of an index creates it, and later rows with the same key only add
            // columns. Columns are added in row order without sorting, so the rows of an index
            // must come in key order.
            if (!index) {
                index = entity->AddIndex();
                index->SetNameTemplate(EscapeNameTemplate(name));
                index->SetName(name);
                index->IndexType = row.contains(QStringLiteral("UNIQUE")) && msaccess_True(row, "UNIQUE") ? uniqueCode
                                                                                                          : plainCode;
                made.insert(key, index);
                Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, name));
            }
            // A column that was not imported is left out, and the index keeps its other columns.
            if (TBRNAttribute* attribute = entity->FindAttributeByName(msaccess_Text(row, "COLUMN_NAME"))) {
                TBRNIndexColumn* column = index->AddColumn(attribute);
                // 2 means descending; for other values the sort option is left as it is.
                if (row.value(QStringLiteral("COLLATION")).toInt() == 2)
                    column->SortOption = QStringLiteral("DESC");
            }
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving index \"%1.%2\". ").arg(entity->Name, name), e);
        }
    }
}

// Marks the key attributes of each entity and gives its primary key the name from the file. One
// handler covers the whole loop, so an error ends the loading of all remaining keys with a single
// log entry, and an unconnected call is logged here instead of thrown.
void TMSAccessConnection::LoadPrimaryKeys(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    try {
        const QHash<QString, TBRNEntity*> tables = msaccess_TablesByName(dictionary);
        QSet<TBRNEntity*> named;
        for (const QVariantMap& row : Rows().Indexes.Rows) {
            TBRNEntity* entity = tables.value(msaccess_Text(row, "TABLE_NAME"));
            if (!entity || !msaccess_True(row, "PRIMARY_KEY"))
                continue;
            const QString name = msaccess_Text(row, "INDEX_NAME");
            // A key over two columns comes as two rows: the first sets the name and logs it, and
            // both mark their attribute.
            if (!named.contains(entity)) {
                named.insert(entity);
                entity->PrimaryKey->SetNameTemplate(EscapeNameTemplate(name));
                Log(TBRNLogger::Info, nullptr,
                    QStringLiteral("Adding primary key constraint \"%1.%2\".").arg(entity->Name, name));
            }
            if (TBRNAttribute* attribute = entity->FindAttributeByName(msaccess_Text(row, "COLUMN_NAME")))
                attribute->SetPrimaryKey(true);
        }
    } catch (const std::exception&) {
        Log(TBRNLogger::Error, nullptr, QStringLiteral("Error while retrieving primary key constraints."));
    }
}

// Turns the column pairs of the file into relationships between entities already in the
// dictionary. With the import option off nothing is read or logged.
void TMSAccessConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary || !ImportOptionOn(QStringLiteral("RevEngRelationships")))
        return;
    // Only a warning: the loop below still runs, over whatever rows there are, and the imported
    // tables stay.
    if (!Rows().ForeignKeys.Readable)
        Log(TBRNLogger::Warning, nullptr,
            QStringLiteral("The relationships of \"%1\" could not be read; the tables are imported without them.")
                .arg(GetConnectionDisplayText()));
    const QHash<QString, TBRNEntity*> tables = msaccess_TablesByName(dictionary);
    QList<QVariantMap> rows = Rows().ForeignKeys.Rows;
    // Sorting by position alone mixes the relationships: A with two pairs and B with one come as
    // A1, B1, A2. The lookup by name below brings them together again, and each gets its pairs in
    // the right order.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("ORDINAL")).toInt() < b.value(QStringLiteral("ORDINAL")).toInt();
    });
    QHash<QString, TBRNRelationship*> made;
    for (const QVariantMap& row : std::as_const(rows)) {
        const QString name = msaccess_Text(row, "FK_NAME");
        // A relationship whose tables were not imported is not one of the model.
        TBRNEntity* child = tables.value(msaccess_Text(row, "FK_TABLE_NAME"));
        TBRNEntity* parent = tables.value(msaccess_Text(row, "PK_TABLE_NAME"));
        if (!child || !parent)
            continue;
        try {
            // Both columns are looked up before the relationship is made, so a pair with an
            // unknown column does not create an empty one. The error thrown for it is logged
            // below, and the next pair is tried.
            TBRNAttribute* childColumn = child->FindAttributeByName(msaccess_Text(row, "FK_COLUMN_NAME"));
            TBRNAttribute* parentColumn = parent->FindAttributeByName(msaccess_Text(row, "PK_COLUMN_NAME"));
            if (!childColumn || !parentColumn)
                throw EDBError(QStringLiteral("Column \"%1.%2\" or \"%3.%4\" was not imported.")
                                   .arg(child->Name, msaccess_Text(row, "FK_COLUMN_NAME"), parent->Name,
                                        msaccess_Text(row, "PK_COLUMN_NAME")));
            TBRNRelationship* relationship = made.value(name);
            // The first usable pair creates the relationship and decides its tables and rules;
            // later pairs of the same name add only their columns.
            if (!relationship) {
                relationship = AddLoadedRelationship(dictionary, parent, child, name,
                                                     msaccess_RuleFromText(msaccess_Text(row, "DELETE_RULE")),
                                                     msaccess_RuleFromText(msaccess_Text(row, "UPDATE_RULE")));
                made.insert(name, relationship);
            }
            // Parent first, then child, by ID instead of by name.
            relationship->AddPair(parentColumn->ID, childColumn->ID);
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving relationship \"%1\". ").arg(name), e);
        }
    }
}

// --- Query ------------------------------------------------------------------------------

void TMSAccessQuery::Open()
{
    // The rows in memory cannot answer SQL, so opening a query fails with the same message as
    // running a statement.
    throw EDBError(TMSAccessConnection::ReadOnlyMessage());
}

void TMSAccessQuery::ExecSQL()
{
    throw EDBError(TMSAccessConnection::ReadOnlyMessage());
}

// --- Restructure ------------------------------------------------------------------------

bool TMSAccessRestructure::DoCreateDatabase()
{
    // A script run writes statements only; a run on a file would change it.
    if (ScriptMode)
        return true;
    // Outside script mode this stops the run before a database is created.
    throw EDBError(TMSAccessConnection::ReadOnlyMessage());
}

bool TMSAccessRestructure::RecreateTableNeeded(TBRNEntity* /*newTable*/, TBRNEntity* /*oldTable*/)
{
    // Answers true for any pair of tables, without comparing them.
    return true;
}

void TMSAccessRestructure::CollectConstraintsToDrop(QList<TBRNNamedObject*>& list, TBRNDifferences* /*differences*/)
{
    // Lists all foreign keys of the old dictionary whatever the differences are, in line with
    // RecreateTableNeeded: a table cannot be replaced while keys still refer to it. Without an old
    // dictionary the list stays as it is.
    if (OldDictionary)
        OldDictionary->GetForeignKeyConstraints(list);
}

void TMSAccessRestructure::CollectConstraintsToAdd(QList<TBRNNamedObject*>& list, TBRNDifferences* /*differences*/)
{
    // The counterpart of CollectConstraintsToDrop: all foreign keys of the new dictionary are
    // listed, so the ones dropped there and still in the model come back.
    if (Dictionary)
        Dictionary->GetForeignKeyConstraints(list);
}

// Must run before a connection is requested under one of these names. Each entry holds a function
// that makes a new connection per call, so connections share no rows.
void RegisterMSAccessDriver()
{
    RegisterDBConnectionClass(QStringLiteral("msaccess97"), [] { return std::make_unique<TMSAccessConnection97>(); });
    RegisterDBConnectionClass(QStringLiteral("msaccess2000"), [] { return std::make_unique<TMSAccessConnection2000>(); });
    RegisterDBConnectionClass(QStringLiteral("msaccess2003"), [] { return std::make_unique<TMSAccessConnection2003>(); });
    RegisterDBConnectionClass(QStringLiteral("msaccess2007"), [] { return std::make_unique<TMSAccessConnection2007>(); });
}
