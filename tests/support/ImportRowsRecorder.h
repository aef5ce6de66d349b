// An import model that only records the rows it is given, for the tests, the
// fuzz replay and the benchmarks of the script parser.
#pragma once

#include "dbms/BRNImportModel.h"
#include "foundation/zSettingsList.h"

#include <QList>
#include <QString>
#include <QStringList>

class TImportRowsRecorder : public TBRNImportModel {
public:
    struct Row {
        QString Table;
        QStringList Names;
        QStringList Values;
        QString Get(const QString& name) const
        {
            const qsizetype k = Names.indexOf(name);
            return k >= 0 ? Values.at(k) : QString();
        }
    };

    void Open() override {}
    QStringList TableNames() const override { return {}; }
    void AddRow(const QString& tableName, const TBRNSettingsList& values) override
    {
        if (!Keep)
            return;
        Rows.append(Row{tableName, values.Names(), values.Values()});
    }
    void LoadIntoDictionary(TBRNDataDictionary*, const QString&, const QString&) override {}

    // The rows of a table.
    QList<Row> RowsOf(const QString& table) const
    {
        QList<Row> result;
        for (const Row& r : Rows)
            if (r.Table == table)
                result.append(r);
        return result;
    }

    bool Keep = true;
    QList<Row> Rows;
};
