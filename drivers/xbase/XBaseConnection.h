// The xBase driver: a database is a folder ("DatabaseDirectory") of ".DBF"
// table files with their memo and index files, for the dBase IV, FoxPro and
// Clipper targets. Tables and index tags are read from and written to the
// files by this program's own code (XBaseFiles, XBaseIndex); the driver runs
// no SQL. The three variants differ only in the kind of index file they
// create: ".MDX", ".CDX" or ".NTX".
#pragma once

#include "dbms/DBConnection.h"
#include "dbms/DBRestructure.h"
#include "drivers/xbase/XBaseFiles.h"

#include <QStringList>

class TBRNEntity;
class TBRNIndex;

// The type name a column read from a table gets, by its field type letter.
QString XBaseTypeName(char fieldType);
// The field type letter for a physical data type text ("NUMBER(10,2)").
char XBaseFieldLetter(const QString& physicalType);

class THalcyonConnection : public TDBConnection {
public:
    THalcyonConnection(TXBaseFlavour flavour, const QString& indexExtension);
    ~THalcyonConnection() override;

    TXBaseFlavour Flavour() const { return m_flavour; }
    const QString& IndexExtension() const { return m_indexExtension; }
    QString Folder();

    bool IsConnected() override;
    void Connect() override;
    void GetTableNames(QStringList& list, bool leaveOutSchema) override;
    void LoadFromDatabase(TBRNDataDictionary* dictionary) override;
    void LoadTables(TBRNDataDictionary* dictionary) override;

    // The fields of a key expression that are columns of the entity.
    static QStringList KeyExpressionColumns(const QString& expression, TBRNEntity* entity);

private:
    void LoadTableColumns(TBRNEntity* entity, const TXBaseTableInfo& info);
    void LoadTableIndexes(TBRNEntity* entity);

    TXBaseFlavour m_flavour;
    QString m_indexExtension;
};

class TdBaseIVConnection : public THalcyonConnection {
public:
    TdBaseIVConnection();
};

class TFoxProConnection : public THalcyonConnection {
public:
    TFoxProConnection();
};

class TClipperConnection : public THalcyonConnection {
public:
    TClipperConnection();
};

class THalcyonRestructure : public TDBRestructure {
public:
    using TDBRestructure::TDBRestructure;
    bool CreateTable(TBRNEntity* table) override;
    bool CreateIndex(TBRNIndex* index) override;

    // The fields a table of the model is created with.
    static QList<TXBaseField> TableFields(TBRNEntity* table);
};

// Registers the driver keys "dbase", "foxpro" and "clipper"; safe to call
// more than once.
void RegisterXBaseDrivers();
