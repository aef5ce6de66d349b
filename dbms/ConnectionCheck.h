// What the connection frame asks of a target's driver: a test connection and
// the names of the server's databases. Errors reach the caller with the
// password never in their text.
#pragma once

#include <QString>
#include <QStringList>

class TBRNSettingsList;

// Connects with the parameters to the target's database and disconnects
// again, the progress window showing "Testing connection to <display text>."
// while it tries (hidden whatever happens). Raises EBRNException with the
// driver's error (the password starred out) when the connection fails.
void TestDatabaseConnection(const QString& dbid, const TBRNSettingsList& parameters);

// The database names of the server the parameters reach, sorted, the progress
// window showing "Collecting database names. Please wait...." meanwhile.
// Raises as TestDatabaseConnection.
QStringList CollectDatabaseNames(const QString& dbid, const TBRNSettingsList& parameters);

// The text with every occurrence of the password replaced by "*****".
QString HideConnectionPassword(const QString& text, const QString& password);
