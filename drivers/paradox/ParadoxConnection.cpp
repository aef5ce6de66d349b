/*
 * Presents a folder of Paradox table files as a database connection, with no server or session
 * behind it. Loading lists the ".db" files, reads their descriptions through the restructure
 * component and turns fields, keys and checks into model entities; relationships follow in a
 * second pass, once both tables can be found in the dictionary. Generation goes the other way:
 * BuildParadoxCreateTable writes a statement, TParadoxQuery parses such a statement and creates
 * the file, and TParadoxRestructure then opens that file to add defaults, required flags and keys.
 * Statement text and parser must therefore agree on quoting, type names and lengths.
 */
#include "drivers/paradox/ParadoxConnection.h"

#include "dbms/BRNTokenizer.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/DBDataSet.h"
#include "drivers/restructure/ParadoxFiles.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zAttributeIDs.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

// One row of the name table below. Several names may stand for one type, such as ALPHA, CHAR and
// VARCHAR for pxAlpha, but a second row with the same name would have no effect, since the search
// stops at the first match.
struct TParadoxTypeName {
    const char* Name;
    TdBasePxFieldType Type;
};

// The type names of this driver's statements, then those other targets'
// models bring along.
constexpr TParadoxTypeName ParadoxTypeNames[] = {
    {"ALPHA", pxAlpha}, {"NUMBER", pxNumber}, {"MONEY", pxMoney}, {"SHORT", pxShort},
    {"LONG", pxLongInteger}, {"BCD", pxBCD}, {"DATE", pxDate}, {"TIME", pxTime},
    {"TIMESTAMP", pxTimestamp}, {"MEMO", pxMemo}, {"FMTMEMO", pxFormattedMemo},
    {"GRAPHIC", pxGraphic}, {"OLE", pxOLE}, {"LOGICAL", pxLogical}, {"AUTOINC", pxAutoincrement},
    {"BINARY", pxBinary}, {"BYTES", pxBytes},
    {"CHAR", pxAlpha}, {"VARCHAR", pxAlpha}, {"SMALLINT", pxShort}, {"INTEGER", pxLongInteger},
    {"FLOAT", pxNumber}, {"BIT", pxLogical}, {"DATETIME", pxTimestamp}, {"TEXT", pxMemo},
    {"IMAGE", pxGraphic},
};

// The throw is what ends a parse or a statement: callers go on as if the failed condition could
// not hold after the call.
[[noreturn]] void ParadoxFail(const QString& message)
{
    throw EDBError(message);
}

// Types that cannot do without a length: Parse puts in 50 for them when the statement gives none,
// and LoadTable stores their length even when it is 0.
bool ParadoxNeedsLength(TdBasePxFieldType t)
{
    return t == pxAlpha || t == pxBytes;
}

// Lets LoadTable keep a length of 0 for these types, which it leaves out for a type such as a
// date.
bool ParadoxIsBlob(TdBasePxFieldType t)
{
    return t == pxMemo || t == pxFormattedMemo || t == pxBinary || t == pxOLE || t == pxGraphic;
}

}  // namespace

// Compares the bare name without regard to case, so "varchar" gives pxAlpha. A length must be
// split off first, and an empty name matches no row and gives pxUnknown, which Parse reports as an
// error.
TdBasePxFieldType ParadoxTypeOfName(const QString& name)
{
    for (const auto& t : ParadoxTypeNames)
        if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
            return t.Type;
    return pxUnknown;
}

// Not the reverse of ParadoxTypeOfName: pxBytes, pxBinary and pxOLE share the name BINARY, which
// reads back as pxBinary. A name returned here must also stand in ParadoxTypeNames, or a table
// that was loaded could not be created again from the model.
QString ParadoxTypeName(TdBasePxFieldType type)
{
    switch (type) {
    case pxShort: return QStringLiteral("SMALLINT");
    case pxLongInteger: return QStringLiteral("INTEGER");
    case pxLogical: return QStringLiteral("BIT");
    case pxNumber: return QStringLiteral("FLOAT");
    // The type file's own name: its decimals are kept as the precision.
    case pxBCD: return QStringLiteral("BCD");
    case pxMoney: return QStringLiteral("MONEY");
    case pxDate: return QStringLiteral("DATE");
    case pxTime: return QStringLiteral("TIME");
    case pxTimestamp: return QStringLiteral("DATETIME");
    case pxBytes: case pxBinary: case pxOLE: return QStringLiteral("BINARY");
    case pxAutoincrement: return QStringLiteral("AUTOINC");
    case pxMemo: case pxFormattedMemo: return QStringLiteral("TEXT");
    case pxGraphic: return QStringLiteral("IMAGE");
    // pxAlpha takes this branch, as does a type with no case of its own.
    default: return QStringLiteral("VARCHAR");
    }
}

// Names pass through here before they become part of a path. "orders" and " orders " give
// "orders.db", "Orders.DB" stays as it is, and "a/b" or an empty name throws.
QString ParadoxCheckedTableFile(const QString& name)
{
    QString file = name.trimmed();
    // Either slash can be a path separator, and a leading dot would let through ".." or a bare
    // ".db" with no table name before it. The message quotes the name as it was given, before
    // trimming.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\'))
        || file.startsWith(QLatin1Char('.')) || file.contains(QChar(0)))
        ParadoxFail(QStringLiteral("\"%1\" is not a table name of this folder.").arg(name));
    if (!file.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
        file += QStringLiteral(".db");
    return file;
}

// Reads the statement in one pass: at is the index of the next token, isWord and isSymbol look at
// it without moving, and name steps past it. For CREATE TABLE "orders.db" ("Id" INTEGER, "Name"
// VARCHAR(30)) the result has the file orders.db and two columns, the second with Length 30. An
// error throws, so no half-read statement is returned.
TParadoxStatement TParadoxStatement::Parse(const QString& text)
{
    TBRNTokenizer tokenizer;
    // NoEndToken matters for the last check of this method, which compares the cursor with the
    // number of tokens; an end token would make that number one too high.
    const TBRNTokenDynArray tokens = tokenizer.Tokenize(
        text, TBRNTokenizer::DropWhitespace | TBRNTokenizer::DropComments | TBRNTokenizer::NoEndToken
                  | TBRNTokenizer::DashComments | TBRNTokenizer::OneNumberKind);
    qsizetype at = 0;
    // QList::value gives a default token past the end, so the lookups need no bounds check and a
    // statement cut short ends in an error.
    const auto peek = [&](qsizetype ahead = 0) { return tokens.value(at + ahead); };
    const auto isWord = [&](const char* word) {
        return peek().Kind == tkWord && peek().Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const auto isSymbol = [&](const char* symbol) { return peek().Kind == tkSymbol && peek().Text == QLatin1String(symbol); };
    const auto fail = [&](const QString& what) -> void {
        ParadoxFail(QStringLiteral("The Paradox driver runs only CREATE TABLE and DROP TABLE statements: %1 "
                                   "(near \"%2\").").arg(what, peek().Text));
    };
    // Takes a delimited name or a plain word and moves on. Doubled quotes inside a delimited name
    // become single ones, so "a""b" between quotes gives a"b; other tokens fail.
    const auto name = [&]() {
        const TBRNToken t = peek();
        QString n;
        if (t.Kind == tkQuoted && t.Text.size() >= 2 && t.Text.startsWith(QLatin1Char('"')))
            n = t.Text.mid(1, t.Text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        else if (t.Kind == tkWord)
            n = t.Text;
        else
            fail(QStringLiteral("a name is missing"));
        ++at;
        return n;
    };
    TParadoxStatement s;
    if (isWord("DROP")) {
        ++at;
        if (!isWord("TABLE"))
            fail(QStringLiteral("TABLE expected"));
        ++at;
        s.Kind = DropTable;
        s.TableFile = ParadoxCheckedTableFile(name());
    } else if (isWord("CREATE")) {
        ++at;
        if (!isWord("TABLE"))
            fail(QStringLiteral("TABLE expected"));
        ++at;
        s.TableFile = ParadoxCheckedTableFile(name());
        if (!isSymbol("("))
            fail(QStringLiteral("\"(\" expected"));
        ++at;
        for (;;) {
            TParadoxColumnText c;
            c.Name = name();
            // A token that is not a word gives an empty type name. That is unknown too, so a
            // missing type and a misspelt one end in the same error.
            const QString typeName = peek().Kind == tkWord ? peek().Text : QString();
            c.Type = ParadoxTypeOfName(typeName);
            if (c.Type == pxUnknown)
                fail(QStringLiteral("unknown type of column \"%1\"").arg(c.Name));
            ++at;
            if (isSymbol("(")) {
                ++at;
                bool ok = false;
                // toUShort clears ok for a number above 65535, so VARCHAR(70000) is refused
                // instead of being cut to 16 bits.
                c.Length = peek().Kind == tkNumber ? peek().Text.toUShort(&ok) : 0;
                if (!ok)
                    fail(QStringLiteral("a length is expected"));
                ++at;
                if (isSymbol(",")) {
                    ++at;
                    c.Decimals = peek().Kind == tkNumber ? peek().Text.toUShort(&ok) : 0;
                    if (!ok)
                        fail(QStringLiteral("decimals are expected"));
                    ++at;
                }
                if (!isSymbol(")"))
                    fail(QStringLiteral("\")\" expected"));
                ++at;
            }
            // A length of 0 stands for "none given", so both VARCHAR and VARCHAR(0) become 50
            // long.
            if (ParadoxNeedsLength(c.Type) && c.Length == 0)
                c.Length = 50;
            s.Columns << c;
            // After a comma the loop needs another column: in "(a DATE, )" the closing parenthesis
            // reaches name() and fails there.
            if (isSymbol(",")) {
                ++at;
                continue;
            }
            if (isSymbol(")")) {
                ++at;
                break;
            }
            fail(QStringLiteral("\",\" or \")\" expected"));
        }
    } else {
        fail(QStringLiteral("statement not supported"));
    }
    if (isSymbol(";"))
        ++at;
    // One call takes one statement. "DROP TABLE a; DROP TABLE b" fails here, before ExecSQL has
    // touched a file.
    if (at != tokens.size())
        fail(QStringLiteral("text after the end of the statement"));
    return s;
}

// --- Connection ---------------------------------------------------------------------------

TParadoxConnection::TParadoxConnection()
{
    Restructure = std::make_unique<TParadoxRestructure>(this);
    // In a constructor the call goes to this class's own CreateQuery, even when the object being
    // built is of a derived class.
    DefaultQuery = CreateQuery();
}

TParadoxConnection::~TParadoxConnection()
{
    // Both objects were made with a pointer to this connection, so they are released while it is
    // still whole, before the base destructor runs.
    DefaultQuery.reset();
    Restructure.reset();
}

QString TParadoxConnection::Folder()
{
    // Read from the parameters at each call, so a changed directory counts from the next call on.
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseDirectory"));
}

void TParadoxConnection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    Q_UNUSED(leaveOutSchema);
    // Cleared before the folder is looked at, so an unset folder gives an empty list and not the
    // caller's old contents. The names added carry no suffix; LoadTable appends ".db" to them.
    list.clear();
    const QString folder = Folder();
    if (folder.isEmpty())
        return;
    list << ListTableFiles(folder, QStringLiteral("db"));
}

bool TParadoxConnection::IsConnected()
{
    // There is no open handle to ask, so the folder is listed anew and counts as connected when it
    // holds a table file.
    QStringList names;
    GetTableNames(names, true);
    return !names.isEmpty();
}

void TParadoxConnection::Connect()
{
    // Opens nothing: the files are opened later, by the load or the statement that needs them.
    const QString folder = Folder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        ParadoxFail(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
}

std::unique_ptr<TDBQuery> TParadoxConnection::CreateQuery()
{
    return std::make_unique<TParadoxQuery>(this);
}

void TParadoxConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Tables go first, because LoadRelationships looks up both ends of a rule in the dictionary
    // and skips a rule whose master table it does not find.
    LoadTables(dictionary);
    if (ImportOptionOn(QStringLiteral("RevEngRelationships")))
        LoadRelationships(dictionary);
}

void TParadoxConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Errors are caught at two levels: the guard takes a failure of the listing, the inner try
    // that of a single table, so one damaged file is logged and the tables after it still load.
    LoadGuarded(QStringLiteral("Error while retrieving tables. "), [&] {
        QStringList names;
        GetTableNames(names, true);
        for (const QString& name : std::as_const(names)) {
            if (!IsTableToLoad(name))
                continue;
            try {
                LoadTable(dictionary, name);
            } catch (const std::exception& e) {
                LogLoadError(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), e);
            }
        }
    });
}

void TParadoxConnection::LoadTable(TBRNDataDictionary* dictionary, const QString& name)
{
    auto store = std::make_shared<TParadoxFileStore>();
    TRestructure restructure(store);
    restructure.SetDatabaseName(Folder());
    // Read the whole description first: a damaged table adds nothing.
    restructure.SetTableName(name + QStringLiteral(".db"));
    auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
    ReportObjectAdded(QStringLiteral("table"), entity);
    // Without a primary index the count stays 0, which makes the comparisons with i below false
    // for all fields.
    const int keyCount = restructure.HasPrimaryIndex() ? restructure.PrimaryIndexFieldCount : 0;
    for (int i = 1; i <= restructure.FieldCount(); ++i) {
        // Fields count from 1. GetField has to come before the reads of Field and ValCheck in this
        // round of the loop.
        restructure.GetField(i);
        TBRNAttribute* attribute = entity->AddAttribute(false);
        attribute->SetName(restructure.Field.Name);
        Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding column \"%1.%2\".").arg(name, attribute->Name));
        TBRNDataType* type = attribute->DataType.get();
        type->SetDataType(ParadoxTypeName(restructure.Field.FieldType));
        if (restructure.Field.FieldType == pxBCD) {
            // A BCD field keeps only its decimals.
            type->SetPrecision(restructure.Field.Length);
        } else {
            // A memo or binary field's length is the part kept in the record,
            // which may be 0.
            if (ParadoxNeedsLength(restructure.Field.FieldType) || ParadoxIsBlob(restructure.Field.FieldType)
                || restructure.Field.Length > 0)
                type->SetLength(QString::number(restructure.Field.Length));
            if (restructure.Field.Precision > 0)
                type->SetPrecision(restructure.Field.Precision);
        }
        // A Paradox key consists of the leading fields: with keyCount 2, fields 1 and 2 are key
        // columns and field 3 is not. Key columns become not null even where the file has no
        // required flag for them.
        attribute->SetNotNull(restructure.ValCheck.Required || i <= keyCount);
        attribute->SetDefaultValue(restructure.ValCheck.DefaultValue);
        const QString check = RestructureCheckExpression(restructure.Field.FieldType,
                                                         restructure.ValCheck.MinimumValue,
                                                         restructure.ValCheck.MaximumValue);
        if (!check.isEmpty())
            attribute->SetCheckExpression(check);
        if (i <= keyCount)
            attribute->SetPrimaryKey(true);
    }
    if (keyCount > 0)
        Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding primary key constraint for table \"%1\".").arg(name));
}

// Walks the entities of the dictionary, not the files of the folder, and treats each one as the
// child, since a rule is read from the child's file and names its master.
void TParadoxConnection::LoadRelationships(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    QList<TBRNNamedObject*> entities;
    dictionary->GetEntities(entities);
    for (TBRNNamedObject* object : std::as_const(entities)) {
        auto* child = dynamic_cast<TBRNEntity*>(object);
        if (!child)
            continue;
        try {
            TParadoxFileStore store;
            // Throws for an entity whose file cannot be read; the catch below then goes on with
            // the next entity.
            const TRSTableDescription d = store.Load(Folder(), child->Name + QStringLiteral(".db"));
            for (const auto& rule : d.RefInts.Records) {
                if (rule.Type != 1)
                    continue;
                // Drops the folder and the last suffix, so "customer.db" is looked up as
                // "customer", the name LoadTable gave the entity.
                const QString masterName = QFileInfo(rule.MasterTable).completeBaseName();
                auto* parent = dynamic_cast<TBRNEntity*>(dictionary->FindEntity(masterName));
                if (!parent)
                    continue;   // the master table is not imported
                // The file holds a flag per operation: set means cascade, not set means restrict.
                const quint8 deleteRule = rule.DeleteOp ? raCascade : raRestrict;
                const quint8 updateRule = rule.ModifyOp ? raCascade : raRestrict;
                TBRNRelationship* relationship =
                    AddLoadedRelationship(dictionary, parent, child, rule.Name, deleteRule, updateRule);
                // The field count comes from the file and is capped before it serves as an index
                // into the rule's field lists.
                for (int k = 0; k < rule.FieldCount && k < RestructureMaxKeyFields; ++k) {
                    // Field numbers in the file start at 1, attributes in the model at 0, so field
                    // 3 is GetAttribute(2). A pair with a number of 0, or with a column the model
                    // lacks, is left out.
                    TBRNAttribute* childColumn = child->GetAttribute(rule.Fields[k] - 1);
                    TBRNAttribute* parentColumn = parent->GetAttribute(rule.MasterFields[k] - 1);
                    if (rule.Fields[k] > 0 && rule.MasterFields[k] > 0 && childColumn && parentColumn)
                        relationship->AddPair(parentColumn->ID, childColumn->ID);
                }
            }
        } catch (const std::exception&) {
            // A table whose rules cannot be read gives no relationships.
        }
    }
}

// --- Query ---------------------------------------------------------------------------------

void TParadoxQuery::Open()
{
    ParadoxFail(QStringLiteral("Paradox tables are read from their files; the driver runs no queries."));
}

void TParadoxQuery::ExecSQL()
{
    auto* connection = static_cast<TParadoxConnection*>(Connection);
    // Parsed before the folder is looked at, so a statement that is not understood changes nothing
    // on disk. The lines are joined with line feeds so that a "--" comment ends with its own line.
    const TParadoxStatement s = TParadoxStatement::Parse(m_sql.join(QLatin1Char('\n')));
    const QString folder = connection->Folder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        ParadoxFail(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
    const QString path = QDir(folder).filePath(s.TableFile);
    if (s.Kind == TParadoxStatement::DropTable) {
        if (!QFile::exists(path))
            ParadoxFail(QStringLiteral("Table \"%1\" does not exist.").arg(s.TableFile));
        // The table file goes last. If a file beside it cannot be removed, the table still exists
        // and the DROP can be run again.
        for (const QString& file : {TParadoxFileStore::ValPath(path), TParadoxFileStore::IndexPath(path),
                                    TParadoxFileStore::BlobPath(path), path})
            if (QFile::exists(file) && !QFile::remove(file))
                ParadoxFail(QStringLiteral("\"%1\" could not be removed.").arg(file));
        return;
    }
    // The whole description is built in memory first; a duplicate column throws before CreateTable
    // gets to write a file.
    TRSTableDescription d;
    QSet<QString> seen;
    for (const TParadoxColumnText& c : s.Columns) {
        // Names are compared in upper case, so "Id" and "ID" count as the same column.
        if (seen.contains(c.Name.toUpper()))
            ParadoxFail(QStringLiteral("Column \"%1\" is named twice.").arg(c.Name));
        seen.insert(c.Name.toUpper());
        TRSFieldRecord field;
        field.Name = c.Name;
        TRestructure::SetPhysicalFieldType(field, c.Type);
        // BCD keeps its decimals in the second unit, and a single number is taken as the decimals:
        // BCD(10,2) stores 2 and BCD(4) stores 4. Other types put their length in the first unit.
        if (c.Type == pxBCD)
            field.Units2 = c.Decimals ? c.Decimals : c.Length;
        else
            field.Units1 = c.Length;
        d.Fields.Append(field, roAdd);
    }
    TParadoxFileStore::CreateTable(path, d);
}

// --- Restructure ---------------------------------------------------------------------------

namespace {

QString ParadoxErrorText(const std::exception& e)
{
    // The project's own exceptions carry their message as a QString; other exceptions give bytes
    // in the local encoding, which have to be converted.
    if (const auto* own = dynamic_cast<const EBRNException*>(&e))
        return own->Message();
    return QString::fromLocal8Bit(e.what());
}

// A default as a Paradox check keeps it: the current date and time of SQL
// become TODAY and NOW, a quoted text loses its quotes.
QString ParadoxDefaultValue(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper == QLatin1String("CURRENT_DATE") || upper == QLatin1String("(CURRENT_DATE)"))
        return QStringLiteral("TODAY");
    if (upper == QLatin1String("CURRENT_TIMESTAMP") || upper == QLatin1String("CURRENT_TIME")
        || upper == QLatin1String("NOW()") || upper == QLatin1String("(CURRENT_TIMESTAMP)"))
        return QStringLiteral("NOW");
    const QString t = text.trimmed();
    // 'it''s' between its quotes becomes it's. The size test keeps a lone quote from counting as
    // both the opening and the closing one.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    return text;
}

QString ParadoxFolderOf(TDBConnection* connection)
{
    return connection->ConnectionParameters.GetValue(QStringLiteral("DatabaseDirectory"));
}

QString ParadoxTableFileOf(TDBConnection* connection, TBRNEntity* table)
{
    // The name is checked before it is joined to the folder, so a table name with a slash in it
    // throws here.
    return QDir(ParadoxFolderOf(connection)).filePath(ParadoxCheckedTableFile(table->Name));
}

}  // namespace

// A name between double quotes, its own double quotes doubled.
QString ParadoxQuoted(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The result has to stay readable for TParadoxStatement::Parse: delimited names, a type text after
// each name, commas between columns and none after the last. A table without columns gives empty
// parentheses, which the parser refuses.
QString BuildParadoxCreateTable(TBRNEntity* table)
{
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE ") + ParadoxQuoted(ParadoxCheckedTableFile(table->Name)) + QStringLiteral(" (");
    const int count = table->AttributeCount();
    for (int i = 0; i < count; ++i) {
        TBRNAttribute* a = table->GetAttribute(i);
        lines << ParadoxQuoted(a->Name) + QLatin1Char(' ') + a->DataType->GetPhysicalText() + (i + 1 < count ? QStringLiteral(",") : QString());
    }
    lines << QStringLiteral(");");
    return lines.join(QStringLiteral("\r\n"));
}

// Works in two stages: the statement makes a bare table, then the file is reopened to add what the
// statement cannot carry. The result is that of the statement alone; errors of the second stage
// for defaults and required flags go to the log.
bool TParadoxRestructure::CreateTable(TBRNEntity* table)
{
    if (!table)
        return false;
    const bool result = EmitStatement(BuildParadoxCreateTable(table), table);
    const QString path = ParadoxTableFileOf(Connection, table);
    if (!QFile::exists(path))
        return result;   // a script run: nothing on disk to complete
    for (int i = 0; i < table->AttributeCount(); ++i) {
        TBRNAttribute* column = table->GetAttribute(i);
        // A column with no default that allows nulls has nothing to add, which spares a
        // restructuring of the file.
        if (column->GetDefaultValue().isEmpty() && !column->IsNotNull())
            continue;
        try {
            // A new component per column, so a default that is refused is logged and the next
            // column starts again from the file as it stands.
            TRestructure restructure(std::make_shared<TParadoxFileStore>());
            restructure.SetDatabaseName(ParadoxFolderOf(Connection));
            restructure.SetTableName(QFileInfo(path).fileName());
            restructure.ValCheck.DefaultValue = ParadoxDefaultValue(column->GetDefaultValue());
            restructure.ValCheck.Required = column->IsNotNull();
            restructure.AddValCheck(column->Name);
            restructure.Execute();
        } catch (const std::exception& e) {
            Log(TBRNLogger::Error, nullptr,
                QStringLiteral("Error while setting not null and/or default value for column \"%1\". ").arg(column->Name)
                    + ParadoxErrorText(e));
        }
    }
    QList<TBRNNamedObject*> keys;
    table->GetPrimaryKeyAttributes(keys);
    if (!keys.isEmpty() && table->PrimaryKey)
        AddPKConstraint(table->PrimaryKey.get());
    return result;
}

// Returns false whether or not the key was set; a refusal shows in the log.
bool TParadoxRestructure::AddPKConstraint(TBRNConstraint* constraint)
{
    TBRNEntity* table = constraint ? constraint->GetEntity() : nullptr;
    if (!table)
        return false;
    const QString path = ParadoxTableFileOf(Connection, table);
    if (!QFile::exists(path))
        return false;
    QStringList names;
    constraint->GetAttributeIDs().GetAttributeNames(names);
    try {
        TRestructure restructure(std::make_shared<TParadoxFileStore>());
        restructure.SetDatabaseName(ParadoxFolderOf(Connection));
        restructure.SetTableName(QFileInfo(path).fileName());
        // A Paradox key is always the leading fields: anything else is refused.
        restructure.SetPrimaryKeyFields(names);
        restructure.Execute();
    } catch (const std::exception& e) {
        Log(TBRNLogger::Error, nullptr,
            QStringLiteral("Error while adding the primary key of table \"%1\". ").arg(table->Name)
                + ParadoxErrorText(e));
    }
    return false;
}

// Writes the rule into the child's table file. Exceptions of the component leave this method,
// while AddPKConstraint turns them into log lines.
bool TParadoxRestructure::AddFKConstraint(TBRNConstraint* constraint)
{
    // A null constraint, or one without a relationship, makes all three pointers null, so a single
    // test covers these cases.
    auto* relationship = constraint ? dynamic_cast<TBRNRelationship*>(constraint->GetOwnerRelationship()) : nullptr;
    TBRNEntity* child = relationship ? relationship->ChildEntity() : nullptr;
    TBRNEntity* parent = relationship ? relationship->ParentEntity() : nullptr;
    if (!child || !parent)
        return false;
    const QString path = ParadoxTableFileOf(Connection, child);
    QList<TBRNNamedObject*> columns;
    constraint->GetAttributeIDs().GetAttributes(columns);
    QList<TBRNIndex*> indexes;
    child->FindIndexesOnAttributes(columns, indexes);
    // Without an index over the key in the model no rule is written.
    if (!columns.isEmpty() && indexes.isEmpty())
        LogFor(Warning, constraint,
               QStringLiteral("Foreign key \"%1\" is not created: table \"%2\" has no index over its columns.")
                   .arg(constraint->GetName().isEmpty() ? relationship->Name : constraint->GetName(), child->Name));
    if (!QFile::exists(path) || indexes.isEmpty() || columns.isEmpty())
        return false;
    TRestructure restructure(std::make_shared<TParadoxFileStore>());
    restructure.SetDatabaseName(ParadoxFolderOf(Connection));
    restructure.SetTableName(QFileInfo(path).fileName());
    // The model's column names become field numbers of the file, in the order of the constraint's
    // columns.
    QList<int> fields;
    for (TBRNNamedObject* column : std::as_const(columns))
        fields << restructure.FieldNumber(column->Name);
    restructure.RefInt.MasterTableName = ParadoxCheckedTableFile(parent->Name);
    // For other update rules ModifyOperation keeps the value the component gave it.
    if (relationship->UpdateRule == raRestrict)
        restructure.RefInt.ModifyOperation = urRestrict;
    const QString name = constraint->GetName().isEmpty() ? relationship->Name : constraint->GetName();
    restructure.AddRefIntOnFields(name, fields);
    restructure.Execute();
    return false;
}

namespace {

// "table.constraint", as the log names a constraint (by its name template
// where the target gives constraints no names).
QString ParadoxObjectName(TBRNConstraint* constraint)
{
    TBRNEntity* table = constraint->GetEntity();
    QString name = constraint->GetName();
    if (name.isEmpty())
        name = constraint->NameTemplate;
    return (table ? table->Name + QLatin1Char('.') : QString()) + name;
}

} // namespace

bool TParadoxRestructure::CreateIndex(TBRNIndex* index)
{
    if (index)
        LogFor(Warning, index,
               QStringLiteral("Index \"%1\" is not created: the Paradox driver makes no secondary indexes.")
                   .arg(index->GetDisplayName()));
    return false;
}

bool TParadoxRestructure::AddCheckConstraint(TBRNConstraint* constraint)
{
    if (constraint)
        LogFor(Warning, constraint,
               QStringLiteral("Check constraint \"%1\" (%2) is not created: the Paradox driver writes no checks, "
                              "nor minimum and maximum values.")
                   .arg(ParadoxObjectName(constraint), constraint->Value));
    return false;
}

bool TParadoxRestructure::AddUniqueConstraint(TBRNConstraint* constraint)
{
    if (constraint)
        LogFor(Warning, constraint,
               QStringLiteral("Unique constraint \"%1\" is not created: the Paradox driver makes no secondary "
                              "indexes.")
                   .arg(ParadoxObjectName(constraint)));
    return false;
}

void RegisterParadoxDriver()
{
    RegisterDBConnectionClass(QStringLiteral("paradox"), [] { return std::make_unique<TParadoxConnection>(); });
}
