// What the fuzz targets share: a connection that only writes scripts.
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"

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
