// The restructure object of the SQL Server driver: when an altered table is
// re-created through a copy, how identity columns are copied, and which
// columns the copy leaves to the server.
#pragma once

#include "dbms/DBRestructure.h"

#include <memory>

class TBRNAttribute;
class TBRNEntity;

class TSQLServerRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;

    // True for a schema change (with schemas on), a moved column, an
    // identity lost or gained, or a new column before existing ones; the
    // target's restructure options are not consulted.
    bool RecreateTableNeeded(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // Identity insert is needed when every identity column of the new table
    // has a counterpart in the old one (its values are copied).
    bool WrapDataCopy(TBRNEntity* newTable, TBRNEntity* oldTable) override;
    // Only for a table with an identity column.
    bool BeforeInsertData(TBRNEntity* table) override;
    bool AfterInsertData(TBRNEntity* table) override;
    // Row version (timestamp) and computed columns are filled by the server.
    bool CopiesColumnData(const TBRNAttribute* column) const override;
    // sp_rename takes the names as string literals: they are written here
    // with every single quote doubled ("EXEC sp_rename N'old', N'new'"), so a
    // name never ends the literal. A target whose rename template is empty
    // or disabled ("*") renames nothing, as before.
    bool RenameTable(TBRNEntity* table) override;
    bool RenameColumn(TBRNAttribute* column) override;
};

std::unique_ptr<TDBRestructure> CreateSQLServerRestructure(TDBConnection* connection);
