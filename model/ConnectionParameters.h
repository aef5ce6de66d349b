// The vocabulary of connection parameters: their captions in the connection
// dialogs, the way back from a caption to a name, the one-line text that names
// a connection, and the file and folder parameters of a set.
#pragma once

#include <QString>
#include <QStringList>

class TBRNSettingsList;

// The caption of a parameter name (compared without regard to case); "" for
// a name that is not a known parameter.
QString GetConnectionParameterCaption(const QString& name);
// The upper-case parameter name of a caption (compared exactly, without ":");
// "" for any other text.
QString GetConnectionParameterKey(const QString& caption);
// The short text that names a connection of the driver with these parameters.
QString GetConnectionDisplayText(const QString& driverKey, const TBRNSettingsList& parameters);
// For every parameter of the set named SQLCREATEFILE, SQLMODIFYFILE,
// SQLDROPFILE, DATABASEFILE or CLIENTLIBRARY (any case): its value in values,
// appended to result when not empty. Returns the number appended.
int CollectConnectionFiles(const TBRNSettingsList& parameterSet, const TBRNSettingsList& values, QStringList& result);
// The same for DATABASEDIRECTORY; an empty value is appended too.
int CollectConnectionDirectories(const TBRNSettingsList& parameterSet, const TBRNSettingsList& values,
                                 QStringList& result);
