// The query of the drivers that use the Qt SQL pack: a TDBParamsQuery over a
// TQtPackDataSet on the driver's pack connection. A driver derives its query
// class from it (or uses it as it is) and hands its pack connection over.
#pragma once

#include "dbms/DBQuery.h"
#include "drivers/qtpack/QtPackConnection.h"

class TQtPackQuery : public TDBParamsQuery {
public:
    // Makes the dataset on access (which must outlive the query).
    TQtPackQuery(TDBConnection* connection, TQtPackConnection* access);

    TQtPackConnection* AccessConnection() const { return m_access; }
    TQtPackDataSet* QtDataSet() const { return static_cast<TQtPackDataSet*>(DataSet.get()); }

    void CreateDataSet() override;
    // The number of rows of the open statement (0 when closed).
    int GetRecordCount() override;
    void SetUniDirectional(bool value) override;

private:
    TQtPackConnection* m_access;
};
