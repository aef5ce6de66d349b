/*
 * Builds ODBC connection strings from key and value pairs, bracing each value.
 */
#include "drivers/qtpack/ODBCConnectionString.h"

#include <QStringList>

QString ODBCConnectionValue(const QString& value)
{
    QString doubled = value;
    // A single "}" would end the value early: "a}b" is written as "{a}}b}".
    doubled.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + doubled + QLatin1Char('}');
}

QString BracedODBCConnectionString(const QList<QPair<QString, QString>>& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs)
        if (!value.isEmpty())
            parts.append(key + QLatin1Char('=') + ODBCConnectionValue(value));
    return parts.join(QLatin1Char(';'));
}
