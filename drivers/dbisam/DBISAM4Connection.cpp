#include "drivers/dbisam/DBISAM4Connection.h"

#include "dbms/BRNTemplateFiller.h"
#include "dbms/ConnectionFactory.h"
#include "dbms/SQLParams.h"
#include "foundation/FileUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zIndex.h"

#include <QDir>
#include <QFileInfo>

QString DBISAM4TypeName(int fieldType)
{
    switch (fieldType) {
    case 1: return QStringLiteral("VARCHAR");
    case 2: return QStringLiteral("SMALLINT");
    case 3: return QStringLiteral("INTEGER");
    case 4: return QStringLiteral("WORD");
    case 5: return QStringLiteral("BOOLEAN");
    case 6: return QStringLiteral("FLOAT");
    case 7: return QStringLiteral("MONEY");
    case 8: return QStringLiteral("DECIMAL");
    case 9: return QStringLiteral("DATE");
    case 10: return QStringLiteral("TIME");
    case 11: return QStringLiteral("TIMESTAMP");
    case 12: return QStringLiteral("BYTES");
    // Variable-length bytes stay binary (not a text type).
    case 13: return QStringLiteral("VARBYTES");
    case 14: return QStringLiteral("AUTOINC");
    case 15: return QStringLiteral("BLOB");
    case 16: return QStringLiteral("MEMO");
    case 17: return QStringLiteral("GRAPHIC");
    case 23: return QStringLiteral("CHAR");
    case 25: return QStringLiteral("LARGEINT");
    case 35: return QStringLiteral("GUID");
    default: return QStringLiteral("VARCHAR");
    }
}

QString DBISAM4DatabaseComponentName(const QString& directory)
{
    QString name = directory;
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.remove(QLatin1Char(':'));
    return name;
}

bool DBISAM4IsTableFile(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)
        && fileName.size() > 4;
}

// --- Connection ---------------------------------------------------------------------------

TDBISAM4Connection::TDBISAM4Connection()
{
    EmptyTextPlaceholder = EmptyStringMarker();
    Restructure = std::make_unique<TDBISAM4Restructure>(this);
    DefaultQuery = CreateQuery();
}

TDBISAM4Connection::~TDBISAM4Connection()
{
    DefaultQuery.reset();
    Restructure.reset();
}

QString TDBISAM4Connection::Folder() const
{
    return ConnectionParameters.GetValue(QStringLiteral("DatabaseDirectory"));
}

QString TDBISAM4Connection::EngineMissingText() const
{
    return QStringLiteral("Cannot open the DBISAM database in \"%1\": this system has no DBISAM database engine. "
                          "Generate the script to a file and run it with the DBISAM tools instead.")
        .arg(Folder());
}

QString TDBISAM4Connection::GetConnectionDisplayText()
{
    return Folder();
}

void TDBISAM4Connection::GetTableNames(QStringList& list, bool leaveOutSchema)
{
    Q_UNUSED(leaveOutSchema);
    list.clear();
    const QString folder = Folder();
    if (folder.isEmpty())
        return;
    // The mask ignores case: "a.dat" and "B.DAT" are both tables.
    QStringList files;
    ListFilesOnly(QDir(folder).path() + QLatin1Char('/'), QStringLiteral("*.dat"), files);
    for (const QString& file : std::as_const(files))
        if (DBISAM4IsTableFile(QFileInfo(file).fileName()))
            list << ExtractFileNameWithoutExt(file);
}

bool TDBISAM4Connection::IsConnected()
{
    QStringList names;
    GetTableNames(names, true);
    return !names.isEmpty();
}

void TDBISAM4Connection::Connect()
{
    throw EDBError(EngineMissingText());
}

void TDBISAM4Connection::Disconnect() {}

void TDBISAM4Connection::StartTransaction()
{
    throw EDBError(EngineMissingText());
}

void TDBISAM4Connection::Commit()
{
    throw EDBError(EngineMissingText());
}

void TDBISAM4Connection::Rollback()
{
    throw EDBError(EngineMissingText());
}

std::unique_ptr<TDBQuery> TDBISAM4Connection::CreateQuery()
{
    return std::make_unique<TDBISAM4Query>(this);
}

void TDBISAM4Connection::LoadTables(TBRNDataDictionary* dictionary)
{
    if (!dictionary)
        return;
    QStringList names;
    GetTableNames(names, true);
    const EDBError missing(EngineMissingText());
    for (const QString& name : std::as_const(names))
        if (IsTableToLoad(name))
            LogLoadError(QStringLiteral("Error while retrieving table \"%1\". ").arg(name), missing);
}

// --- Query ---------------------------------------------------------------------------------

QString TDBISAM4DataSet::EngineMissingText() const
{
    return m_connection ? m_connection->EngineMissingText()
                        : QStringLiteral("This system has no DBISAM database engine.");
}

void TDBISAM4DataSet::Open()
{
    throw EDBError(EngineMissingText());
}

void TDBISAM4DataSet::ExecSQL()
{
    throw EDBError(EngineMissingText());
}

void TDBISAM4DataSet::RefreshParams()
{
    Params.SetNames(SQLParamNames(SQLText()));
}

TDBISAM4Query::TDBISAM4Query(TDBISAM4Connection* connection) : TDBQuery(connection)
{
    EmptyTextPlaceholder = connection ? connection->EmptyTextPlaceholder : TDBISAM4Connection::EmptyStringMarker();
    CreateDataSet();
}

void TDBISAM4Query::CreateDataSet()
{
    DataSet = std::make_unique<TDBISAM4DataSet>(static_cast<const TDBISAM4Connection*>(Connection));
}

int TDBISAM4Query::GetRecordCount()
{
    return DataSet ? DataSet->RowsAffected() : 0;
}

QStringList* TDBISAM4Query::GetSQL()
{
    return DataSet ? &DataSet->SQL : nullptr;
}

TDBParams* TDBISAM4Query::GetParams()
{
    if (!DataSet)
        return nullptr;
    DataSet->RefreshParams();
    return &DataSet->Params;
}

namespace {

bool dbisam_IsText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

QVariant dbisam_FromStored(const QVariant& value, const QString& marker)
{
    if (dbisam_IsText(value) && value.toString() == marker)
        return QString(QLatin1String(""));
    return value;
}

}  // namespace

QVariant TDBISAM4Query::GetFieldValue(const TDBField* field)
{
    if (!field || field->IsNull())
        return QVariant();
    return dbisam_FromStored(field->Value(), EmptyTextPlaceholder);
}

bool TDBISAM4Query::FieldIsNull(const TDBField* field)
{
    return !field || field->IsNull();
}

TDBParam* TDBISAM4Query::FindParam(const QString& name)
{
    TDBParams* params = GetParams();
    if (!params)
        return nullptr;
    const QString encoded = EncodeParamName(name);
    if (const TBRNDatabaseSettings* settings = GetDatabaseSettings())
        if (TDBParam* param = params->FindParam(settings->QuoteDDLName(encoded)))
            return param;
    return params->FindParam(TBRNDatabaseSettings::UnquoteDDLName(encoded));
}

TDBParam* TDBISAM4Query::GetParam(int index)
{
    TDBParams* params = GetParams();
    return params ? params->Items(index) : nullptr;
}

QString TDBISAM4Query::GetParamName(int index)
{
    const TDBParam* param = GetParam(index);
    return param ? param->Name : QString();
}

QVariant TDBISAM4Query::GetParamValue(const TDBParam* param)
{
    if (!param || param->IsNull())
        return QVariant();
    return dbisam_FromStored(param->Value, EmptyTextPlaceholder);
}

void TDBISAM4Query::SetParamValue(TDBParam* param, const QVariant& value)
{
    if (!param)
        return;
    if (!value.isValid() || value.isNull()) {
        param->Clear();
        return;
    }
    if (dbisam_IsText(value) && value.toString().isEmpty()) {
        if (param->DataType == ftString || param->DataType == ftMemo)
            param->Value = EmptyTextPlaceholder;
        else
            param->Clear();
        return;
    }
    param->Value = value;
}

void TDBISAM4Query::LoadParamFromFile(TDBParam* param, const QString& fileName, TDBFieldType dataType)
{
    Q_UNUSED(dataType);
    if (!param)
        return;
    param->DataType = ftBlob;
    param->LoadFromFile(fileName, ftBlob);
}

void TDBISAM4Query::ClearParams()
{
    if (DataSet)
        DataSet->Params.Clear();
}

void TDBISAM4Query::ClearParamValues()
{
    if (TDBParams* params = GetParams())
        params->ClearValues();
}

void TDBISAM4Query::AssignParamTypes() {}

// --- Restructure ---------------------------------------------------------------------------

bool TDBISAM4Restructure::CreateIndex(TBRNIndex* index)
{
    const TBRNDatabaseSettings* settings = GetDatabaseSettings();
    if (!index || !settings)
        return false;
    return EmitStatement(Filler->FillIndexTemplateAndMark(index, settings->SQLCreateIndex), index);
}

void RegisterDBISAM4Driver()
{
    RegisterDBConnectionClass(QStringLiteral("DBISAM4Driver.DLL"), [] { return std::make_unique<TDBISAM4Connection>(); });
}
