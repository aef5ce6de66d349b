// The script generator of a connection: turns model objects into statements
// for the connection's target and appends them to a script or runs them.
// Every connection owns one; drivers derive their own restructure classes.
//
// This is the frame the connections need: the owning connection and its
// target definition. The generation runs build on it.
#pragma once

#include "foundation/BRNLogger.h"

class TDBConnection;
class TBRNDatabaseSettings;

class TDBRestructure : public TBRNLogger {
public:
    // The connection is not owned; it outlives its restructure object.
    explicit TDBRestructure(TDBConnection* connection);
    ~TDBRestructure() override;
    TDBRestructure(const TDBRestructure&) = delete;
    TDBRestructure& operator=(const TDBRestructure&) = delete;

    TDBConnection* Connection = nullptr;

    // The target definition of the connection; nullptr without a connection.
    TBRNDatabaseSettings* GetDatabaseSettings() const;
};
