// The DB2 driver: connection and query classes. The catalogue is read from
// the SYSCAT views with fixed texts by the shared loaders; scripts use the
// base script and restructure classes with the target's templates.
//
// This system has no DB2 client: Connect builds the connection string and
// then fails with a message saying so. Scripts are generated fully.
#pragma once

#include "drivers/qtpack/QtPackDBConnection.h"
#include "drivers/qtpack/QtPackQuery.h"

class TDB2Connection : public TQtPackDBConnection {
public:
    TDB2Connection();
    ~TDB2Connection() override;

    // DB2's own schemas, read only when the schema names one of them.
    static QString ExcludedSchemaList();

    // The provider connection string of the parameters. It holds the
    // password: it is handed to the client only, never logged or shown.
    virtual QString GetConnectionString() const;

    QString GetConnectionDisplayText() override;
    QString GetMetadataQuery(int kind) override;
    // "R" restrict, "C" cascade, "N" set null; "A" (no action) and anything else none.
    quint8 ReferentialRuleFromText(const QString& text) override;
    // An index column order code: "A" "ASC", "D" "DESC", anything else "".
    QString NormalizeCatalogName(const QString& text) override;
    std::unique_ptr<TDBQuery> CreateQuery() override;
    void Connect() override;

private:
    QString SchemaName() const;
};

class TDB2Query : public TQtPackQuery {
public:
    using TQtPackQuery::TQtPackQuery;
};

// Registers the driver key "db2"; safe to call more than once.
void RegisterDB2Driver();
