// Where the files of the target definitions live: the folder "definitions" of
// the application folder. Names are found without regard to case.
#pragma once

#include <QString>

// The folder "definitions" of the application folder, with a trailing "/".
QString GetDefinitionsFolder();

// A target id becomes part of a file name: only plain names are accepted
// (letters, digits, "_", "." and "-", no "..", 1 to 30 characters).
bool IsValidTargetId(const QString& id);

// The path of an existing file of the given name in a folder (the definitions
// folder when folder is empty), the name compared exactly first and then
// without regard to case; "" when there is none or the name holds a folder part.
QString FindDefinitionFile(const QString& fileName, const QString& folder = QString());

// The existing file of a target: id + ext (for example ".def", ".typ") in the
// definitions folder; "" when the id is not a valid target id or no such file exists.
QString FindTargetFile(const QString& id, const QString& ext);
