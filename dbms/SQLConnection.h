// The connection of the plain SQL target: no database behind it, scripts
// only. It exists so that script generation, which always runs through a
// connection and its restructure object, works for this target as for any
// other. Driver key "sql".
#pragma once

#include "dbms/DBConnection.h"

// Makes only a plain TDBRestructure on itself (the target's templates do all
// the work): no access-library connection and no default query. Every other
// operation is the base's: CreateQuery gives nullptr, Connect does nothing,
// IsConnected is true and every catalogue query is empty, so an import
// through it finds nothing.
class TSQLConnection : public TDBConnection {
public:
    TSQLConnection();
    ~TSQLConnection() override;
};
