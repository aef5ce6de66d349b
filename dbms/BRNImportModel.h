// The intermediate import database that reverse engineering fills row by row
// and then turns into model objects. The import library supplies the working
// database; the connections only see this interface and make one through the
// maker registered at start-up (none by default, so CreateImportModel gives
// nullptr where no import library is linked).
#pragma once

#include "foundation/BRNLogger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TBRNDataDictionary;
class TBRNSettingsList;

class TBRNImportModel : public TBRNLogger {
public:
    ~TBRNImportModel() override = default;

    // Makes a fresh working database and opens its tables.
    virtual void Open() = 0;
    // The tables of the working database, in their fixed order.
    virtual QStringList TableNames() const = 0;
    // Appends one row: every field whose name equals a setting name gets that
    // setting's text; a setting that names no field of the table is an error
    // naming table and column.
    virtual void AddRow(const QString& tableName, const TBRNSettingsList& values) = 0;
    // Creates the model objects of all tables in the dictionary.
    virtual void LoadIntoDictionary(TBRNDataDictionary* dictionary, const QString& sqlDialect,
                                    const QString& terminator) = 0;
    // A placeholder name for an object the script leaves unnamed:
    // "generateduniquename" and the next number of this model, from 1. The
    // loader removes these names again.
    virtual QString NewUniqueName();
    // The import options of the connection, for the post-processing of the
    // loaded dictionary (none by default).
    virtual void SetImportOptions(const TBRNSettingsList& options) {}

private:
    int m_uniqueNameCounter = 0;
};

using TImportModelMaker = std::function<std::unique_ptr<TBRNImportModel>()>;

// Registers the maker of import models (an empty function removes it).
void SetImportModelMaker(TImportModelMaker maker);
// A new import model from the registered maker; nullptr without one.
std::unique_ptr<TBRNImportModel> MakeImportModel();
