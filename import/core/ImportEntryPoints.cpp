/*
 * Runs an import into a data dictionary and keeps the import parameters in the registry. Both
 * import functions get their connection from one helper, hang a log copier on it, set its options
 * and hand over to ReverseEngineer; the database variant also connects first and settles which
 * tables to load. An import that left the dictionary empty can be turned into an exception whose
 * text depends on the driver. The load and store functions share one key per DBMS and pass over
 * password names in both directions, so a password has to be entered again after stored values
 * were loaded.
 */
#include "import/core/ImportEntryPoints.h"

#include "dbms/ConnectionFactory.h"
#include "foundation/BRNException.h"
#include "foundation/ConnectionText.h"
#include "foundation/RegistryStore.h"
#include "foundation/zSettingsList.h"
#include "foundation/zTarvikGlobals.h"
#include "model/BRNDatabaseSettings.h"
#include "model/zDataDictionary.h"

#include <memory>

namespace {

// Steps 1 to 3 of both entry points: the connection of the dictionary's
// target with the events wired and the dictionary's DBID.
std::unique_ptr<TDBConnection> importentry_Connection(TBRNDataDictionary* dictionary,
                                                      const TImportProgressEvent& progress,
                                                      const TImportObjectLoadedEvent& objectLoaded)
{
    // Checked first because the driver name is read through DatabaseSettings on the next line. The
    // exception leaves before a log copier exists, so the caller's log stays as it was.
    if (!dictionary || !dictionary->DatabaseSettings)
        throw EBRNException(QStringLiteral("No data dictionary to import into."));
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(dictionary->DatabaseSettings->drivername);
    // The events are wired before the connection is handed out, so that connecting and listing
    // tables already run with them in place.
    connection->OnObjectLoaded = objectLoaded;
    connection->OnProgress = progress;
    connection->SetDBID(dictionary->GetDBID());
    return connection;
}

// The connection's messages reach the caller's log also when the import fails.
struct importentry_LogCopy {
    // Copies in its destructor, which runs on a normal return and while an exception unwinds. It
    // holds a reference, so it must be declared after the connection: locals are destroyed in
    // reverse order, and the messages are then read while the connection still exists. The copy
    // replaces what the caller's list held; a null Log skips it.
    TDBConnection& Connection;
    QStringList* Log;
    ~importentry_LogCopy()
    {
        if (Log)
            *Log = Connection.Messages;
    }
};

} // namespace

void ImportIntoDictionary(TBRNDataDictionary* dictionary, const TBRNSettingsList* options,
                          const QString& sqlFileName, const TImportProgressEvent& progress,
                          const TImportObjectLoadedEvent& objectLoaded, QStringList* log)
{
    std::unique_ptr<TDBConnection> connection = importentry_Connection(dictionary, progress, objectLoaded);
    const importentry_LogCopy copy{*connection, log};
    if (options)
        connection->ImportOptions.Assign(options);
    connection->ReverseEngineer(dictionary, sqlFileName);
}

void ImportDatabaseIntoDictionary(TBRNDataDictionary* dictionary, const TBRNSettingsList& parameters,
                                  const TBRNSettingsList* options, const TImportProgressEvent& progress,
                                  const TImportObjectLoadedEvent& objectLoaded, const QStringList* tableNames,
                                  QStringList* log)
{
    std::unique_ptr<TDBConnection> connection = importentry_Connection(dictionary, progress, objectLoaded);
    const importentry_LogCopy copy{*connection, log};
    connection->ConnectionParameters.Assign(&parameters);
    // The parameters must be assigned before this call, and the table names can be asked for only
    // after it.
    connection->Connect();
    // Only a null pointer asks for the full table list. A list that is given but empty is passed
    // on as it is.
    if (tableNames) {
        connection->TablesToLoad = *tableNames;
    } else {
        QStringList names;
        connection->GetTableNames(names, false);
        connection->TablesToLoad = names;
    }
    if (options)
        connection->ImportOptions.Assign(options);
    // The empty file name selects the database instead of a script.
    connection->ReverseEngineer(dictionary, QString());
    // Runs last, since it judges the filled dictionary. Its exception still passes through the log
    // copier, so the caller gets the messages together with the hint. Without options there is no
    // check.
    if (options && options->GetValue(QStringLiteral("CheckWhetherImportWasSuccessFul")) == QLatin1String("1"))
        CheckImportResult(dictionary);
}

// The key must match exactly, in lower case. An empty result is what makes CheckImportResult stay
// silent for other drivers.
QString ImportResultHint(const QString& driverKey)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString schemaHint =
        QStringLiteral("* Owner/Schema name") + crlf +
        QStringLiteral("Suggestion, use an empty Owner/Schema name field to see which schemas can be imported with "
                       "your user name/password.");
    const QString found = QStringLiteral("Connection to the database is correct but no database objects were found. "
                                         "This is often caused by a \"typo\" in one of the connection parameters:");
    if (driverKey == QLatin1String("oracle"))
        return found + crlf + crlf + QStringLiteral("* Case sensitive") + crlf +
               QStringLiteral("All fields (database name, schema/owner etc) are case sensitive when connecting to an "
                              "Oracle database. Please be sure you use the correct casing.") +
               crlf + crlf + schemaHint;
    if (driverKey == QLatin1String("mssqlserver"))
        return found + crlf + crlf + schemaHint;
    if (driverKey == QLatin1String("postgresql"))
        return QStringLiteral("Connection to the database is correct but no database objects were found. Please try "
                              "it again without an Owner/schema name.") +
               crlf + crlf + schemaHint;
    return QString();
}

void CheckImportResult(const TBRNDataDictionary* dictionary)
{
    // Count covers the entire dictionary, so objects that were there before the import also
    // suppress the hint.
    if (!dictionary || dictionary->Count() > 0 || !dictionary->DatabaseSettings)
        return;
    const QString hint = ImportResultHint(dictionary->DatabaseSettings->drivername);
    if (!hint.isEmpty())
        throw EBRNException(hint);
}

QString StoredImportParametersKey(const QString& dbmsId)
{
    return AppRegistryKey + QStringLiteral("\\REDBParams\\") + dbmsId;
}

bool LoadStoredImportParameters(RegistryStore& store, const QString& dbmsId, TBRNSettingsList& parameters)
{
    if (dbmsId.isEmpty())
        return false;
    const QString key = StoredImportParametersKey(dbmsId);
    bool fromRegistry = false;
    // Loops over a list of its own, because SetValue changes the parameters during the loop. Only
    // names the list already has are looked up; other values under the key are ignored.
    for (const QString& name : QStringList(parameters.Names())) {
        if (IsPasswordKeyName(name))
            continue;
        // A value of another type than text is no stored parameter.
        std::optional<QString> value;
        // A registry error for one value counts as "not stored" and the loop goes on with the next
        // name; other exceptions leave the function.
        try {
            value = store.tryReadString(key, name);
        } catch (const ERegistryError&) {
            value.reset();
        }
        if (value && !value->isEmpty()) {
            parameters.SetValue(name, *value);
            fromRegistry = true;
        }
    }
    // Needs a pass of its own: a password may stand before the first stored value, when it is not
    // yet known whether anything will be loaded. For example, Password=x followed by a Server
    // stored as db1 ends as an empty Password and Server=db1. With nothing stored, x remains.
    if (fromRegistry)
        for (const QString& name : QStringList(parameters.Names()))
            if (IsPasswordKeyName(name))
                parameters.SetValue(name, QString());
    return fromRegistry;
}

void StoreImportParameters(RegistryStore& store, const QString& dbmsId, const TBRNSettingsList& parameters)
{
    if (dbmsId.isEmpty())
        return;
    const QString key = StoredImportParametersKey(dbmsId);
    // Empty values are written too. The next load skips them, so a field the user cleared comes
    // back with the definition's value.
    for (int i = 0; i < parameters.GetCount(); ++i) {
        const QString name = parameters.GetName(i);
        if (name.isEmpty())
            continue;
        if (IsPasswordKeyName(name)) {
            if (store.valueExists(key, name))
                store.deleteValue(key, name);
            continue;
        }
        store.writeString(key, name, RemovePasswordsFromConnectionText(parameters.GetValue(name)));
    }
}
