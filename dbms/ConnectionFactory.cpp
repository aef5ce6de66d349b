/*
 * Maps driver keys to constructor functions and makes connections through them. The map is built
 * on first use with the built-in entry already in it, so a driver may register during static
 * initialisation in whatever order the sources start. Resetting empties the map and adds the
 * built-in entry through the same helper.
 */
#include "dbms/ConnectionFactory.h"

#include "dbms/DBConnection.h"
#include "dbms/SQLConnection.h"
#include "foundation/BRNException.h"

#include <map>

namespace {

using connfactory_Map = std::map<QString, TDBConnectionConstructor>;

void connfactory_AddBuiltIns(connfactory_Map& map)
{
    map[QStringLiteral("sql")] = [] { return std::unique_ptr<TDBConnection>(new TSQLConnection()); };
}

connfactory_Map& connfactory_Table()
{
    static connfactory_Map map = [] {
        connfactory_Map m;
        connfactory_AddBuiltIns(m);
        return m;
    }();
    return map;
}

} // namespace

std::unique_ptr<TDBConnection> CreateDBConnection(const QString& driverKey)
{
    const connfactory_Map& map = connfactory_Table();
    // Looked up with find, because the index operator would add an empty constructor for an
    // unknown key.
    const auto it = map.find(driverKey);
    if (it == map.end() || !it->second)
        throw EBRNException(QStringLiteral("Invalid database driver. Database driver \"") + driverKey
                            + QStringLiteral("\" not found."));
    std::unique_ptr<TDBConnection> connection = it->second();
    // A constructor may itself return null; raising here means the caller never receives a null
    // connection.
    if (!connection)
        throw EBRNException(QStringLiteral("Invalid database driver. Database driver \"") + driverKey
                            + QStringLiteral("\" not found."));
    return connection;
}

void RegisterDBConnectionClass(const QString& driverKey, TDBConnectionConstructor constructor)
{
    if (driverKey.isEmpty() || !constructor)
        return;
    connfactory_Table()[driverKey] = std::move(constructor);
}

void UnregisterDBConnectionClass(const QString& driverKey)
{
    connfactory_Table().erase(driverKey);
}

void ResetDBConnectionClasses()
{
    connfactory_Map& map = connfactory_Table();
    map.clear();
    connfactory_AddBuiltIns(map);
}

bool IsDBConnectionClassRegistered(const QString& driverKey)
{
    return connfactory_Table().count(driverKey) != 0;
}

QStringList RegisteredDBConnectionKeys()
{
    QStringList keys;
    // The map is walked in key order, which makes the list sorted, capitals before small letters.
    for (const auto& entry : connfactory_Table())
        keys.append(entry.first);
    return keys;
}
