/*
 * Holds one table that pairs parameter names with captions, and reads parameter lists to describe
 * a connection or to gather its paths. The two lookups walk the table in opposite directions,
 * while the display text and the two collectors work on the parameter lists alone. Both collectors
 * share one loop and differ in the names they accept and in how they treat empty values. The
 * caption table also steers the planning of the connection controls, where an ordinary parameter
 * without a caption gets no control.
 */
#include "model/ConnectionParameters.h"

#include "foundation/zSettingsList.h"

namespace {

struct connparam_Entry {
    const char* Name;
    const char* Caption;
};

// In the order in which names are tested.
const connparam_Entry connparam_Entries[] = {
    {"PROJECTID", "Project id"},
    {"DATASETID", "Dataset id"},
    {"KEYFILEPATH", "Key file path"},
    {"GOOGLESERVICEACCOUNTEMAIL", "Google service account email"},
    {"SNOWFLAKEACCOUNTID", "Snowflake account id"},
    {"SERVERNAME", "Server name"},
    {"CONFIGFILE", "Configuration file"},
    {"DATABASENAME", "Database name"},
    {"CLIENTLIBRARY", "Client library (optional)"},
    {"HOST", "Host"},
    {"PORT", "Port"},
    {"AUTHENTICATIONMODE", "Authentication mode"},
    {"TNSNAME", "TNS name"},
    {"DATABASEDIRECTORY", "Database directory"},
    {"DATABASEFILE", "Database file"},
    {"USERNAME", "User name"},
    {"PASSWORD", "Password"},
    {"FILTERBYOWNER", "Filter by owner"},
    {"SCHEMANAME", "Schema/owner"},
    {"SQLCREATEFILE", "SQL create file"},
    {"SQLDROPFILE", "SQL drop file"},
    {"SQLMODIFYFILE", "SQL modify file"},
    {"CONNECTIONTYPE", "Connection type"},
    {"CONNECTIONMETHOD", "Connection method"},
    {"SECURITY", "Security"},
    {"CLIENTKEY", "Client key"},
    {"CLIENTCERTIFICATE", "Client certificate"},
    {"AUTHORITYCERTIFICATE", "Authority certificate"},
    {"CIPHER", "Cipher"},
    {"CONNECTIONSTRING", "Connection string"},
};

// The names come from parameterSet and the values from a second list, so a parameter that values
// alone holds is not collected. Entries in names must be upper case. Results follow the order of
// parameterSet and are added behind what result already holds; the count covers only the new ones.
int connparam_Collect(const TBRNSettingsList& parameterSet, const TBRNSettingsList& values,
                      const QStringList& names, bool keepEmpty, QStringList& result)
{
    int count = 0;
    for (int i = 0; i < parameterSet.GetCount(); ++i) {
        const QString name = parameterSet.GetName(i);
        if (!names.contains(name.toUpper()))
            continue;
        const QString value = values.GetValue(name);
        if (value.isEmpty() && !keepEmpty)
            continue;
        result.append(value);
        ++count;
    }
    return count;
}

} // namespace

QString GetConnectionParameterCaption(const QString& name)
{
    // Whole names are compared, so "HOST" does not match a longer name that merely begins with it.
    for (const connparam_Entry& e : connparam_Entries)
        if (name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0)
            return QLatin1String(e.Caption);
    return QString();
}

QString GetConnectionParameterKey(const QString& caption)
{
    // The caption must be complete, including additions such as in "Client library (optional)".
    // The ":" that PlanConnectionControls puts behind a caption has to be cut off first.
    for (const connparam_Entry& e : connparam_Entries)
        if (caption == QLatin1String(e.Caption))
            return QLatin1String(e.Name);
    return QString();
}

QString GetConnectionDisplayText(const QString& driverKey, const TBRNSettingsList& p)
{
    auto v = [&p](const char* name) { return p.GetValue(QLatin1String(name)); };
    QString text = v("DatabaseName");
    // The server name goes before the host: database sales with host db1 gives "sales on db1", but
    // a server name srv beside it gives "sales on srv".
    if (!v("ServerName").isEmpty())
        text += QStringLiteral(" on ") + v("ServerName");
    else if (!v("Host").isEmpty())
        text += QStringLiteral(" on ") + v("Host");
    // A project id replaces the text built so far instead of adding to it; the driver branches
    // below may in turn replace it.
    if (!v("Projectid").isEmpty())
        text = v("Projectid");

    if (driverKey == QLatin1String("oracle")) {
        // User scott, database ORCL, host db1 and port 1521 give "scott@ORCL on db1:1521:ORCL"; a
        // schema HR adds ":HR".
        text = v("UserName") + QLatin1Char('@') + v("DatabaseName") + QStringLiteral(" on ") + v("Host")
            + QLatin1Char(':') + v("Port") + QLatin1Char(':') + v("DatabaseName");
        if (!v("SchemaName").isEmpty())
            text += QLatin1Char(':') + v("SchemaName");
    } else if (driverKey.contains(QLatin1String("msaccess"))) {
        // Found anywhere in the key, unlike the other drivers, whose keys must match exactly and
        // in case.
        text = v("DatabaseFile");
    } else if (driverKey == QLatin1String("interbase") || driverKey == QLatin1String("firebird")) {
        text = v("DatabaseName");
    } else if (driverKey == QLatin1String("paradox") || driverKey == QLatin1String("dbase")
               || driverKey == QLatin1String("clipper") || driverKey == QLatin1String("foxpro")) {
        text = v("DatabaseDirectory");
    } else if (driverKey == QLatin1String("sqlite")) {
        text = v("DatabaseFile");
    } else if (driverKey == QLatin1String("DBISAM4Driver.DLL")) {
        text = v("DatabaseDirectory");
    }
    return text;
}

int CollectConnectionFiles(const TBRNSettingsList& parameterSet, const TBRNSettingsList& values, QStringList& result)
{
    static const QStringList names = {QStringLiteral("SQLCREATEFILE"), QStringLiteral("SQLMODIFYFILE"),
                                      QStringLiteral("SQLDROPFILE"), QStringLiteral("DATABASEFILE"),
                                      QStringLiteral("CLIENTLIBRARY")};
    return connparam_Collect(parameterSet, values, names, false, result);
}

int CollectConnectionDirectories(const TBRNSettingsList& parameterSet, const TBRNSettingsList& values,
                                 QStringList& result)
{
    static const QStringList names = {QStringLiteral("DATABASEDIRECTORY")};
    // Keeping empty values means the count equals the number of matching parameters, filled in or
    // not.
    return connparam_Collect(parameterSet, values, names, true, result);
}
