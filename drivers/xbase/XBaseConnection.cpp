/*
 * Turns a folder of table files into model entities, and model entities back into table files and
 * index tags. Loading runs from the folder setting through the table list to each file's header,
 * then its columns, then its index tags, with errors logged per table, column and tag so that the
 * rest still loads. Creating goes the other way through THalcyonRestructure, which asks its
 * connection for the folder, flavour and index extension. In script mode it appends descriptive
 * comment lines to Script and writes no file. An index can be written only once its table file
 * exists, so tables must be created first.
 */
#include "drivers/xbase/XBaseConnection.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBDataSet.h"
#include "drivers/xbase/XBaseIndex.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/NameTemplates.h"
#include "model/zIndex.h"

#include <QDir>
#include <QFileInfo>

namespace {

[[noreturn]] void XBaseDriverFail(const QString& message)
{
    // EDBError is also the type CreateIndex catches around CreateTag, so an error raised here
    // reads the same to callers as one it rethrows.
    throw EDBError(message);
}

QString XBaseFolderOf(TDBConnection* connection)
{
    return connection->ConnectionParameters.GetValue(QStringLiteral("DatabaseDirectory"));
}

// A table name that names a file of the folder, never one elsewhere.
QString XBaseCheckedTableName(const QString& name)
{
    // Trimming comes first so that the tests and the returned name see the same text: " ORDERS "
    // gives "ORDERS".
    const QString n = name.trimmed();
    // Separators of either kind are refused on every platform, and a leading dot rules out "." and
    // "..". A null character could end the path early in a system call.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || n.startsWith(QLatin1Char('.'))
        || n.contains(QChar(0)))
        XBaseDriverFail(QStringLiteral("\"%1\" is not a table name of this folder.").arg(name));
    return n;
}


}  // namespace

QString XBaseTypeName(char fieldType)
{
    // Several field letters share one type name, so the mapping cannot be reversed exactly: a 'T'
    // field loads as DATE, and XBaseFieldLetter turns DATE into 'D'. Unknown letters load as
    // CHARACTER instead of failing the table.
    switch (fieldType) {
    case 'N': case 'I': return QStringLiteral("NUMBER");
    case 'L': return QStringLiteral("LOGICAL");
    case 'F': case 'Y': case 'O': return QStringLiteral("FLOAT");
    case 'D': case 'T': case '@': return QStringLiteral("DATE");
    case 'M': case 'G': case 'B': case 'P': return QStringLiteral("MEMO");
    default: return QStringLiteral("CHARACTER");
    }
}

char XBaseFieldLetter(const QString& physicalType)
{
    // Only the word before the parenthesis counts: "NUMBER(10,2)" has it at position 6, leaving
    // "NUMBER" and so 'N'. Length and decimals are taken from the data type in TableFields, not
    // from this text.
    const qsizetype paren = physicalType.indexOf(QLatin1Char('('));
    const QString name = (paren < 0 ? physicalType : physicalType.left(paren)).trimmed();
    const auto is = [&](const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("DATE"))
        return 'D';
    if (is("LOGICAL"))
        return 'L';
    if (is("MEMO"))
        return 'M';
    if (is("NUMBER"))
        return 'N';
    if (is("FLOAT"))
        return 'F';
    // Any other type name becomes a character field, so "VARCHAR(20)" gives 'C' and no type is
    // refused here.
    return 'C';
}

// --- Connection ---------------------------------------------------------------------------

THalcyonConnection::THalcyonConnection(TXBaseFlavour flavour, const QString& indexExtension)
    : m_flavour(flavour), m_indexExtension(indexExtension)
{
    Restructure = std::make_unique<THalcyonRestructure>(this);
}

THalcyonConnection::~THalcyonConnection()
{
    // The restructure object was built with a pointer to this connection, so it goes first, while
    // the flavour, extension and base class are still alive.
    Restructure.reset();
}

TdBaseIVConnection::TdBaseIVConnection() : THalcyonConnection(TXBaseFlavour::dBaseIV, QStringLiteral(".MDX")) {}
TFoxProConnection::TFoxProConnection() : THalcyonConnection(TXBaseFlavour::FoxPro, QStringLiteral(".CDX")) {}
TClipperConnection::TClipperConnection() : THalcyonConnection(TXBaseFlavour::Clipper, QStringLiteral(".NTX")) {}

QString THalcyonConnection::Folder()
{
    // Read from the parameters on each call and not kept, so a changed folder setting takes effect
    // at once.
    return XBaseFolderOf(this);
}

void THalcyonConnection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    Q_UNUSED(leaveOutSchema);
    const QString folder = Folder();
    // With no folder set the list is left as it came; otherwise names are appended to what it
    // already holds.
    if (folder.isEmpty())
        return;
    list << ListTableFiles(folder, QStringLiteral("dbf"));
}

bool THalcyonConnection::IsConnected()
{
    // There is no session to ask about, so the answer is whether the folder lists at least one
    // table. Connect asks less: an existing folder is enough for it, even one without tables.
    QStringList names;
    GetTableNames(names, true);
    return !names.isEmpty();
}

void THalcyonConnection::Connect()
{
    const QString folder = Folder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        XBaseDriverFail(QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
}

void THalcyonConnection::LoadFromDatabase(TBRNDataDictionary* dictionary)
{
    if (dictionary)
        LoadTables(dictionary);
}

void THalcyonConnection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    LoadGuarded(QStringLiteral("Error while retrieving tables. "), [&] {
        QStringList names;
        GetTableNames(names, true);
        for (const QString& name : std::as_const(names)) {
            if (!IsTableToLoad(name))
                continue;
            // The try block sits inside the loop so that one unreadable file is logged and the
            // next table is still loaded.
            try {
                // The whole header is checked before anything is added: a
                // damaged table adds no half entity.
                const TXBaseTableInfo info =
                    XBaseFiles::ReadHeader(XBaseFilePath(Folder(), name, QStringLiteral(".DBF")));
                auto* entity = static_cast<TBRNEntity*>(dictionary->AddNewNamed(ClassOf<TBRNEntity>(), name));
                ReportObjectAdded(QStringLiteral("table"), entity);
                // Columns must come before indexes, because LoadTableIndexes matches key
                // expressions against the attributes added here.
                LoadTableColumns(entity, info);
                LoadTableIndexes(entity);
            } catch (const std::exception& e) {
                LogLoadError(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), e);
            }
        }
    });
}

void THalcyonConnection::LoadTableColumns(TBRNEntity* entity, const TXBaseTableInfo& info)
{
    for (const TXBaseField& field : info.Fields) {
        try {
            TBRNAttribute* attribute = entity->AddAttribute(false);
            attribute->SetName(field.Name);
            Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding column \"%1.%2\".").arg(entity->Name, field.Name));
            attribute->SetNotNull(false);
            TBRNDataType* type = attribute->DataType.get();
            type->SetDataType(XBaseTypeName(field.Type));
            // The header's width and decimals are carried over unchanged: an 'N' field of width 10
            // with 2 decimals becomes NUMBER with length "10" and precision 2.
            type->SetLength(QString::number(field.Length));
            type->SetPrecision(field.Decimals);
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving column \"%1.%2\". ").arg(entity->Name, field.Name), e);
        }
    }
}

QStringList THalcyonConnection::KeyExpressionColumns(const QString& expression, TBRNEntity* entity)
{
    QStringList names;
    for (int i = 0; i < entity->AttributeCount(); ++i)
        names << entity->GetAttribute(i)->Name;
    return XBaseIndexes::KeyExpressionColumns(expression, names);
}

void THalcyonConnection::LoadTableIndexes(TBRNEntity* entity)
{
    QString indexFile;
    // The search ignores the connection's flavour and stops at the first extension found, so the
    // order matters: a table with both a .cdx and an .mdx file gets its indexes from the .cdx
    // alone.
    for (const char* extension : {".ndx", ".cdx", ".ntx", ".mdx"}) {
        indexFile = XBaseFindFile(Folder(), entity->Name + QLatin1String(extension));
        if (!indexFile.isEmpty())
            break;
    }
    if (indexFile.isEmpty())
        return;
    QList<TXBaseIndexTag> tags;
    // A failure here gives up all indexes of the table but keeps its columns; inside the loop
    // below, a failure costs only the one tag.
    try {
        tags = XBaseIndexes::ReadTags(indexFile);
    } catch (const std::exception& e) {
        LogLoadError(QStringLiteral("Error while retrieving index \"%1.%2\". ").arg(entity->Name, QFileInfo(indexFile).fileName()), e);
        return;
    }
    for (const TXBaseIndexTag& tag : std::as_const(tags)) {
        try {
            TBRNIndex* index = entity->AddIndex();
            // An index shows the name of its template: the tag's name as it
            // stands (the name itself as a reopened project holds it).
            index->SetName(tag.Name);
            index->SetNameTemplate(EscapeNameTemplate(tag.Name));
            Log(TBRNLogger::Info, nullptr, QStringLiteral("Adding index \"%1.%2\".").arg(entity->Name, tag.Name));
            index->IndexType = tag.Unique ? QStringLiteral("UNIQUE") : QString();
            index->SortOption = tag.Descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
            // The model index keeps columns, not the key expression itself. Names that match no
            // attribute are skipped.
            for (const QString& column : KeyExpressionColumns(tag.Expression, entity))
                if (TBRNAttribute* attribute = entity->FindAttributeByName(column))
                    index->AddColumn(attribute);
        } catch (const std::exception& e) {
            LogLoadError(QStringLiteral("Error while retrieving index \"%1.%2\". ").arg(entity->Name, tag.Name), e);
        }
    }
}

// --- Restructure ---------------------------------------------------------------------------

QList<TXBaseField> THalcyonRestructure::TableFields(TBRNEntity* table)
{
    QList<TXBaseField> fields;
    for (int i = 0; i < table->AttributeCount(); ++i) {
        TBRNAttribute* column = table->GetAttribute(i);
        TXBaseField f;
        f.Name = column->Name;
        f.Type = XBaseFieldLetter(column->DataType->GetPhysicalText());
        f.Length = column->DataType->Length.toInt();
        f.Decimals = column->DataType->Precision;
        // A missing, zero or non-numeric length reads as 0 through toInt, and a character field
        // needs a width, so it gets 10.
        if (f.Type == 'C' && f.Length <= 0)
            f.Length = 10;
        // Only numeric and float fields carry decimals; a precision left over on another type is
        // dropped.
        if (f.Type != 'N' && f.Type != 'F')
            f.Decimals = 0;
        fields << f;
    }
    return fields;
}

bool THalcyonRestructure::CreateTable(TBRNEntity* table)
{
    if (!table)
        return false;
    auto* connection = static_cast<THalcyonConnection*>(Connection);
    const QString name = XBaseCheckedTableName(table->Name);
    const QList<TXBaseField> fields = TableFields(table);
    if (ScriptMode) {
        // Tables are made as files, never through a script: the script only
        // tells what would be made.
        QStringList lines{QStringLiteral("-- Table file %1.DBF").arg(name)};
        for (const TXBaseField& in : fields) {
            // The line shows the field as CheckedField returns it, not as the model holds it.
            const TXBaseField f = XBaseFiles::CheckedField(in);
            lines << QStringLiteral("--   %1 %2(%3,%4)").arg(f.Name, QString(QLatin1Char(f.Type))).arg(f.Length).arg(f.Decimals);
        }
        Script.append(QString());
        Script.append(lines.join(QStringLiteral("\r\n")));
        return true;
    }
    const QString folder = connection->Folder();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".DBF"));
    // An existing table file stops the creation before anything is written, so its records are not
    // overwritten.
    if (!XBaseFindFile(folder, name + QStringLiteral(".DBF")).isEmpty())
        XBaseDriverFail(QStringLiteral("File \"%1\" already exists.").arg(QDir::toNativeSeparators(path)));
    XBaseFiles::CreateTable(path, connection->Flavour(), fields);
    return true;
}

bool THalcyonRestructure::CreateIndex(TBRNIndex* index)
{
    TBRNEntity* table = index ? index->GetEntity() : nullptr;
    if (!table)
        return false;
    auto* connection = static_cast<THalcyonConnection*>(Connection);
    const QString indexName = index->GetName().isEmpty() ? index->Name : index->GetName();
    TXBaseIndexTag tag;
    // Tag names are cut to 11 characters for .NTX files and 10 for the others: "CUSTOMER_NAME"
    // becomes "CUSTOMER_NA" or "CUSTOMER_N".
    tag.Name = indexName.left(connection->IndexExtension().compare(QLatin1String(".NTX"), Qt::CaseInsensitive) == 0 ? 11 : 10);
    tag.Descending = index->SortOption.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    tag.Unique = index->IndexType == QLatin1String("UNIQUE");
    QStringList fields;
    for (int i = 0; i < index->ColumnCount(); ++i) {
        TBRNIndexColumn* column = index->GetColumn(i);
        TBRNAttribute* attribute = column ? column->GetAttribute() : nullptr;
        if (!attribute)
            XBaseDriverFail(QStringLiteral("Index \"%1\": an xBase index key is made of columns; expressions are not "
                                           "written.").arg(indexName));
        // Field names in a table file hold at most ten characters, so the key must use the same
        // short form: "CUSTOMER_CITY" is looked up as "CUSTOMER_C".
        fields << attribute->Name.left(10);
    }
    const QString tableName = XBaseCheckedTableName(table->Name);
    if (ScriptMode) {
        // As with tables, the script only tells what would be made.
        TXBaseTableInfo info;
        // The key expression depends on the field definitions. Here they come from the model,
        // since the script needs no table file to exist.
        for (const TXBaseField& f : TableFields(table))
            info.Fields << XBaseFiles::CheckedField(f);
        Script.append(QString());
        Script.append(QStringLiteral("-- Index tag %1 in %2%3: %4%5%6")
                          .arg(tag.Name.toUpper(), tableName, connection->IndexExtension(),
                               XBaseIndexes::KeyExpression(info, fields, connection->IndexExtension().mid(1)),
                               tag.Unique ? QStringLiteral(", unique") : QString(),
                               tag.Descending ? QStringLiteral(", descending") : QString()));
        return false;
    }
    const QString folder = connection->Folder();
    const QString tablePath = XBaseFindFile(folder, tableName + QStringLiteral(".DBF"));
    if (tablePath.isEmpty())
        return false;
    // The index file takes its base name from the table file as found on disk, not from the model,
    // so the two stay paired.
    const QString indexPath = XBaseFilePath(folder, QFileInfo(tablePath).completeBaseName(), connection->IndexExtension());
    try {
        XBaseIndexes::CreateTag(tablePath, indexPath, tag, fields);
    } catch (const EDBError& e) {
        // Cutting can make two names equal: "CUSTOMER_NAME" and "CUSTOMER_NUMBER" both end as
        // "CUSTOMER_N". The extra sentence explains that clash and depends on the wording of the
        // message from XBaseIndexes; other errors pass on unchanged.
        if (tag.Name != indexName && e.Message().contains(QLatin1String("already holds a tag")))
            XBaseDriverFail(e.Message() + QStringLiteral(" The index name \"%1\" was cut to the %2 characters of a tag name.")
                                              .arg(indexName).arg(tag.Name.size()));
        throw;
    }
    // The flag in the table header tells dBase and FoxPro to open the index along with the table;
    // Clipper tables are left without it. It is set after CreateTag, so a failed tag does not
    // touch the header.
    if (connection->Flavour() != TXBaseFlavour::Clipper)
        XBaseFiles::SetProductionIndexFlag(tablePath, true);
    Log(Info, nullptr, QStringLiteral("Index tag \"%1\" written into \"%2\".").arg(tag.Name, QFileInfo(indexPath).fileName()));
    return false;
}

void RegisterXBaseDrivers()
{
    // Each factory call builds a fresh connection whose constructor fixes its flavour and index
    // extension, so the key alone selects the file format.
    RegisterDBConnectionClass(QStringLiteral("dbase"), [] { return std::make_unique<TdBaseIVConnection>(); });
    RegisterDBConnectionClass(QStringLiteral("foxpro"), [] { return std::make_unique<TFoxProConnection>(); });
    RegisterDBConnectionClass(QStringLiteral("clipper"), [] { return std::make_unique<TClipperConnection>(); });
}
