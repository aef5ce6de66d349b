// The entry points of an import: a script file or a live database read into
// a data dictionary through the connection of the dictionary's target, the
// check of a database import that found nothing, and the connection
// parameters that the import dialog keeps per DBMS in the registry (never the
// password).
#pragma once

#include "dbms/DBConnection.h"

#include <QString>
#include <QStringList>

class RegistryStore;
class TBRNDataDictionary;
class TBRNSettingsList;

using TImportProgressEvent = TBRNLogger::TProgressEvent;
using TImportObjectLoadedEvent = TDBConnection::TObjectLoadedEvent;

// Imports the SQL script file (or, with an empty file name, the database of
// the connection's default parameters) into the dictionary, through a
// connection of the dictionary's target. Options replace the connection's
// import options when given; Log receives the connection's messages (also
// after a failure). Errors propagate; the connection is freed in every case.
void ImportIntoDictionary(TBRNDataDictionary* dictionary, const TBRNSettingsList* options,
                          const QString& sqlFileName, const TImportProgressEvent& progress,
                          const TImportObjectLoadedEvent& objectLoaded, QStringList* log);

// Connects with the parameters and imports the database (the given tables,
// else every table) into the dictionary. With "CheckWhetherImportWasSuccessFul"
// = "1" among the options, an import that found nothing raises the hints of
// CheckImportResult.
void ImportDatabaseIntoDictionary(TBRNDataDictionary* dictionary, const TBRNSettingsList& parameters,
                                  const TBRNSettingsList* options, const TImportProgressEvent& progress,
                                  const TImportObjectLoadedEvent& objectLoaded, const QStringList* tableNames,
                                  QStringList* log);

// Raises the hints of the target's driver ("oracle", "mssqlserver",
// "postgresql") when the dictionary holds no object; any other driver passes.
void CheckImportResult(const TBRNDataDictionary* dictionary);
// The text CheckImportResult raises for a driver key; "" when it raises none.
QString ImportResultHint(const QString& driverKey);

// The registry key of the import parameters of a DBMS:
// "<program key>\REDBParams\<id>".
QString StoredImportParametersKey(const QString& dbmsId);
// The parameter list of the definition with the values stored for the DBMS
// put in (an empty stored value leaves the definition's); when any value came
// from the registry the password is emptied. Returns whether one did.
bool LoadStoredImportParameters(RegistryStore& store, const QString& dbmsId, TBRNSettingsList& parameters);
// Writes every parameter but the password, one string value per key. Values
// that are connection strings lose the passwords they hold; a password key
// ("Password", "PWD", "DB_PASSWORD" ...) is never written, and one written by
// an older run is removed.
void StoreImportParameters(RegistryStore& store, const QString& dbmsId, const TBRNSettingsList& parameters);
