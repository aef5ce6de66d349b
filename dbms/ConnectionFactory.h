// The connection factory: makes the connection object of a driver key (the
// "drivername" of a target definition). The caller owns the connection.
//
// The key table is a registration map. The script-only driver "sql" is
// built in; every driver library registers its keys once at start-up (for
// example RegisterDBConnectionClass("mysql", [] { return std::make_unique<TMySQLConnection>(); })).
// Keys are compared exactly, with regard to case and blanks.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDBConnection;

using TDBConnectionConstructor = std::function<std::unique_ptr<TDBConnection>()>;

// A new connection of the class the key names. Raises EBRNException
// "Invalid database driver. Database driver \"<key>\" not found." for any
// other key, the empty key included; nothing is created then.
std::unique_ptr<TDBConnection> CreateDBConnection(const QString& driverKey);

// Adds or replaces the constructor of a key. An empty key or constructor is ignored.
void RegisterDBConnectionClass(const QString& driverKey, TDBConnectionConstructor constructor);
// Removes a key (tests, drivers unloaded); the built-in "sql" comes back
// with ResetDBConnectionClasses.
void UnregisterDBConnectionClass(const QString& driverKey);
// Back to the built-in table: only "sql".
void ResetDBConnectionClasses();
// Whether a key is registered (compared exactly).
bool IsDBConnectionClassRegistered(const QString& driverKey);
// The registered keys, sorted.
QStringList RegisteredDBConnectionKeys();
