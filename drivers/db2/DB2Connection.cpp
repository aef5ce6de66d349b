#include "drivers/db2/DB2Connection.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBRestructure.h"

#include <QSqlDatabase>

TDB2Connection::TDB2Connection() : TQtPackDBConnection(QStringLiteral("QDB2"))
{
    DefaultQuery = std::make_unique<TDB2Query>(this, &AccessConnection);
    Restructure = std::make_unique<TDBRestructure>(this);
}

TDB2Connection::~TDB2Connection()
{
    DefaultQuery.reset();
    AccessConnection.Close();
    Restructure.reset();
}

QString TDB2Connection::ExcludedSchemaList()
{
    return QStringLiteral("('SYSCAT', 'SYSIBM', 'SYSIBMADM', 'SYSSTAT','SYSTOOLS', 'SYSFUN', 'SYSPROC')");
}

QString TDB2Connection::SchemaName() const
{
    return ConnectionParameters.GetValue(QStringLiteral("SCHEMANAME"));
}

QString TDB2Connection::GetConnectionString() const
{
    return QStringLiteral("Provider=IBM OLE DB provider for DB2;Data Source=")
        + ConnectionParameters.GetValue(QStringLiteral("Databasename")) + QStringLiteral(";Password=")
        + ConnectionParameters.GetValue(QStringLiteral("PassWord")) + QStringLiteral(";User ID=")
        + ConnectionParameters.GetValue(QStringLiteral("UserName")) + QStringLiteral(";Persist Security Info=False");
}

QString TDB2Connection::GetConnectionDisplayText()
{
    return ConnectionParameters.GetValue(QStringLiteral("Databasename"));
}

QString TDB2Connection::GetMetadataQuery(int kind)
{
    const bool schema = !SchemaName().isEmpty();
    const QString excluded = ExcludedSchemaList();
    // The table's schema when no schema is given.
    const QString tableSchema = schema ? QStringLiteral("%schemaname") : QStringLiteral("%schemaobject");
    // Index columns belong to the index of that schema and name.
    const QString indexKey = QStringLiteral(" FROM SYSCAT.INDEXES ind"
                                            " LEFT JOIN SYSCAT.INDEXCOLUSE cols on cols.INDNAME = ind.INDNAME"
                                            " AND cols.INDSCHEMA = ind.INDSCHEMA");
    QString text;
    switch (kind) {
    case 0:
    case 1:
        text = QStringLiteral("SELECT TABSCHEMA as re_schemaname, TABNAME as re_tablename, REMARKS as re_comment"
                              " FROM SYSCAT.TABLES WHERE TYPE = 'T'")
            + (schema ? QStringLiteral(" AND TABSCHEMA = '%schemaname'") : QStringLiteral(" AND TABSCHEMA not in ") + excluded);
        break;
    case 2:
        text = QStringLiteral("SELECT COLNAME as re_columnname, TYPENAME as re_datatype, LENGTH as re_length,"
                              " SCALE as re_precision, IDENTITY as re_autonumber, NULLS as re_notrequired,"
                              " COLNO as re_pos, DEFAULT as re_defaultvalue, REMARKS as re_comment"
                              " FROM SYSCAT.COLUMNS WHERE TABNAME = '%s' AND TABSCHEMA = '%schemaobject' ORDER BY COLNO");
        break;
    case 3:
    case 4:
        text = QStringLiteral("SELECT ind.INDNAME as re_conname, cols.COLNAME as re_columnname, cols.COLSEQ as re_pos,"
                              " ind.REMARKS as re_comment")
            + indexKey
            + (kind == 3 ? QStringLiteral(" WHERE ind.UNIQUERULE = 'P' AND ind.TABNAME = '%s'")
                         : QStringLiteral(" WHERE ind.UNIQUERULE = 'U' AND ind.TABNAME = '%s'"))
            + QStringLiteral(" AND ind.TABSCHEMA = '") + tableSchema + QStringLiteral("' ORDER BY cols.COLSEQ ASC");
        break;
    case 5:
        // Only the check constraints a user wrote (type C), not the
        // system-generated or functional-dependency ones.
        text = QStringLiteral("SELECT CONSTNAME as re_conname, TEXT as re_constraint FROM SYSCAT.CHECKS WHERE TABNAME = '%s'"
                              " AND TYPE = 'C' AND TABSCHEMA = '")
            + tableSchema + QStringLiteral("'");
        break;
    case 6:
        text = QStringLiteral("SELECT TRIGNAME as re_triggername, TEXT as re_body, REMARKS as re_comment"
                              " FROM SYSCAT.TRIGGERS WHERE TABNAME = '%s' AND TABSCHEMA = '")
            + tableSchema + QStringLiteral("'");
        break;
    case 7:
        text = QStringLiteral("SELECT ind.INDNAME as re_indexname, cols.COLNAME as re_columnname,"
                              " cols.COLORDER as re_sortoption, cols.COLSEQ as re_pos, REMARKS as re_comment")
            + indexKey
            + QStringLiteral(" WHERE ind.UNIQUERULE <> 'P' AND ind.TABNAME = '%s' AND ind.TABSCHEMA = '") + tableSchema
            + QStringLiteral("' ORDER BY cols.COLSEQ ASC");
        break;
    case 8:
        text = QStringLiteral("SELECT VIEWNAME AS re_viewname, TEXT AS re_body FROM SYSCAT.VIEWS")
            + (schema ? QStringLiteral(" WHERE VIEWSCHEMA = '%schemaname'") : QStringLiteral(" WHERE VIEWSCHEMA not in ") + excluded);
        break;
    case 9:
        text = QStringLiteral("SELECT PROCSCHEMA as re_schemaname, PROCNAME as re_procname, TEXT as re_body,"
                              " REMARKS as re_comment FROM SYSCAT.PROCEDURES")
            + (schema ? QStringLiteral(" WHERE PROCSCHEMA = '%schemaname'") : QStringLiteral(" WHERE PROCSCHEMA not in ") + excluded);
        break;
    case 10:
        text = QStringLiteral("SELECT FUNCSCHEMA as re_schemaname, FUNCNAME as re_procname, REMARKS as re_comment"
                              " FROM SYSCAT.FUNCTIONS")
            + (schema ? QStringLiteral(" WHERE FUNCSCHEMA = '%schemaname'") : QStringLiteral(" WHERE FUNCSCHEMA not in ") + excluded);
        break;
    case 13:
        // Key columns belong to the constraint of that table, not to every
        // constraint of that name.
        text = QStringLiteral("SELECT ref.REFTABSCHEMA as re_parentschema, ref.REFTABNAME as re_parent,"
                              " ref.TABSCHEMA as re_childschema, ref.TABNAME as re_child,"
                              " pkcols.COLNAME as re_parentcolumn, pkcols.COLSEQ as re_pos,"
                              " fkcols.COLNAME as re_childcolumn, ref.DELETERULE as re_deleterule,"
                              " ref.UPDATERULE as re_updaterule, ref.CONSTNAME as re_conname"
                              " FROM SYSCAT.REFERENCES ref"
                              " LEFT JOIN SYSCAT.KEYCOLUSE pkcols ON Pkcols.CONSTNAME = ref.REFKEYNAME"
                              " AND pkcols.TABSCHEMA = ref.REFTABSCHEMA AND pkcols.TABNAME = ref.REFTABNAME"
                              " LEFT JOIN SYSCAT.KEYCOLUSE fkcols ON fkcols.CONSTNAME = ref.CONSTNAME"
                              " AND fkcols.TABSCHEMA = ref.TABSCHEMA AND fkcols.TABNAME = ref.TABNAME"
                              " WHERE pkcols.COLSEQ = fkcols.COLSEQ")
            + (schema ? QStringLiteral(" AND ref.TABSCHEMA = '%schemaname'") : QString())
            + QStringLiteral(" ORDER BY pkcols.COLSEQ ASC");
        break;
    default:
        return QString();
    }
    QString value = SchemaName();
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Every text but those of the tables and views is formatted again by the
    // shared loaders, which read "%%" as a percent sign.
    if (kind != 0 && kind != 1 && kind != 8)
        value.replace(QLatin1Char('%'), QStringLiteral("%%"));
    text.replace(QStringLiteral("%schemaname"), value, Qt::CaseSensitive);
    return text;
}

quint8 TDB2Connection::ReferentialRuleFromText(const QString& text)
{
    const QString code = text.trimmed().toUpper();
    if (code == QLatin1String("R"))
        return 1;
    if (code == QLatin1String("C"))
        return 2;
    if (code == QLatin1String("N"))
        return 3;
    return 0;
}

QString TDB2Connection::NormalizeCatalogName(const QString& text)
{
    if (text == QLatin1String("A"))
        return QStringLiteral("ASC");
    if (text == QLatin1String("D"))
        return QStringLiteral("DESC");
    return QString();
}

std::unique_ptr<TDBQuery> TDB2Connection::CreateQuery()
{
    return std::make_unique<TDB2Query>(this, &AccessConnection);
}

void TDB2Connection::Connect()
{
    // The string the client would get (never shown: it holds the password).
    AccessConnection.DatabaseName = GetConnectionString();
    if (!QSqlDatabase::isDriverAvailable(AccessConnection.DriverName))
        throw EDBError(QStringLiteral("Cannot connect to DB2 database \"%1\": this system has no DB2 client. "
                                      "Generate the script to a file and run it with the DB2 tools instead.")
                           .arg(GetConnectionDisplayText()));
    try {
        AccessConnection.Open();
    } catch (const EDBError& e) {
        throw EDBError(e.Message() + QStringLiteral(";\nFor connecting to DB2 you need to install the DB2 client software. "
                                                    " You can download it as part of DB2 express software for free, "
                                                    "search for DB2 express download on the internet."));
    }
}

void RegisterDB2Driver()
{
    RegisterDBConnectionClass(QStringLiteral("db2"), [] { return std::make_unique<TDB2Connection>(); });
}
