// What the fuzz targets share: a connection that only writes scripts, and a
// file that holds the input for readers that take a file name.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

class fuzz_ScriptConnection : public TDBConnection {
public:
    explicit fuzz_ScriptConnection(const QString& dbid)
    {
        SetDBID(dbid);
        Restructure = std::make_unique<TDBRestructure>(this);
        Restructure->WriteHeader = false;
    }
    ~fuzz_ScriptConnection() override { Restructure.reset(); }
};

// Writes the input to `name` in a temporary folder kept for the whole run;
// its path, or "" when it cannot be written.
inline QString fuzz_WriteInputFile(const QString& name, const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    // A new file each time: rewriting a file in place (truncated, then
    // written) makes the file system write it out to disk on closing.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        return QString();
    return path;
}
