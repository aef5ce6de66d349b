// Building ODBC connection strings ("KEY=value;KEY=value") from values that
// come from the user. A value is always written between braces with every
// "}" doubled, so that ";", "=", "{" and blanks in a password, a server or a
// database name stay part of that value and can never start another key.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The value in the braced form of the ODBC syntax: "{" + value + "}" with
// each "}" doubled.
QString ODBCConnectionValue(const QString& value);

// "KEY1={v1};KEY2={v2}" from the pairs in order; pairs with an empty value
// are left out. Keys are the caller's own constants and written as given.
QString BracedODBCConnectionString(const QList<QPair<QString, QString>>& pairs);
