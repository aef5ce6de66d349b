// Object IDs, the sessions counter and the application folders.
//
// An object ID is a text (nothing parses it):
//   IdPrefix (16) + TimestampId (22) + "-" + session random + "-" + sessions
//   counter + "-" + running number
// The prefix identifies the machine, the session numbers the program start and
// the running number the object within one start, so IDs are unique across
// machines, runs and objects made in the same millisecond.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class RegistryStore;

// A new object ID.
QString GenerateObjectId();
// Start-up: InitObjectIdGenerator, then the per-user data folder with its
// sub-folders "temp" and "samples". A registry error is raised to the caller.
void InitApplicationFolders();
// Draws the session's random numbers, advances the sessions counter in the
// registry (value "sessionscounter" under AppRegistryKey; above 61000 it wraps
// to 0) and sets the ID prefix.
void InitObjectIdGenerator();
// 16 upper-case hexadecimal digits identifying the machine (a keyed hash of
// the machine's identification, never the identification itself); "" when the
// machine cannot be identified.
QString GetMachineId();
// "yyyymmdd hh:nn:ss." + the microseconds of the second in 6 digits.
QString FormatTimestamp(const QDateTime& time);
// The current time (TarvikNow) as 22 digits: yyyymmddhhnnss, microseconds, "00".
QString TimestampId();

// UserDataFolder when it is set and exists, else the temporary folder.
QString GetUserDataFolder();
// LastDirectory when it is not blank, else the documents folder.
QString GetLastFolder();
// The application folder + "sample models/".
QString GetSampleModelsFolder();
// AppVersionText in lower case without "v", "." replaced by "-" ("14-4-1").
QString GetVersionPageText();
// "tarvik-for-databases-14-4-1-perp.html"
QString GetUpdatePageName();
// UpdatePagesAddress + GetUpdatePageName().
QString GetUpdateCheckURL();
// The folder of the update pages on the maker's web server.
inline constexpr const char* UpdatePagesAddress = "https://www.brennholt.example/tarvik/updates/";

// Module state, for the start-up code and tests.
QString GetObjectIdPrefix();
int SessionsCounter();
int SessionRandom();
int RunningCounter();
void SetRunningCounter(int value);
// The per-user data folder with a trailing "/" ("" until set up).
QString UserDataFolderSetting();
// Name of the product's folder inside the maker's folder; AppProductName when empty.
extern QString ProductFolderName;

// Test hooks. Each empty function (or nullptr) restores the default.
// Random integer r with 0 <= r < bound; default: the system's random generator.
void SetObjectIdRandom(std::function<int(int bound)> random);
// The machine's raw identification; default: /etc/machine-id (or the D-Bus copy).
void SetMachineIdSource(std::function<QByteArray()> source);
// The registry that keeps the sessions counter; default: RegistryStore::instance().
void SetSessionsCounterStore(RegistryStore* store);
