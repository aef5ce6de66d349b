// The model the diagram benchmarks draw: N tables with a number of columns
// (the first the primary key, integers and texts in turn) and 1.5 N
// non-identifying relationships between them.
#pragma once

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QString>

#include <vector>

struct bench_DiagramModel {
    std::vector<TBRNEntity*> Tables;
    std::vector<TBRNRelationship*> Relationships;
};

// Table number T ("T000042", "Table42") with its columns: the first the
// primary key, integers and texts in turn.
inline TBRNEntity* bench_AddTable(TBRNDataDictionary& dd, int t, int columns)
{
    auto* table = static_cast<TBRNEntity*>(dd.AddNew(ClassOf<TBRNEntity>(), false));
    table->SetID(QStringLiteral("T%1").arg(t, 6, 10, QLatin1Char('0')));
    table->SetName(QStringLiteral("Table%1").arg(t));
    for (int c = 0; c < columns; ++c) {
        TBRNAttribute* column = table->AddAttribute(false);
        column->SetName(QStringLiteral("Column%1").arg(c));
        column->DataType->SetPropertyValue(QStringLiteral("DataType"),
                                           c % 2 ? QStringLiteral("VARCHAR") : QStringLiteral("INTEGER"));
        if (c == 0)
            column->SetPrimaryKey(true);
    }
    return table;
}

inline bench_DiagramModel bench_BuildDiagramModel(TBRNDataDictionary& dd, int n, int columns)
{
    bench_DiagramModel model;
    dd.SetDBID(QStringLiteral("dbindependent"));
    for (int t = 0; t < n; ++t)
        model.Tables.push_back(bench_AddTable(dd, t, columns));
    for (int r = 0; r < n + n / 2; ++r) {
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        rel->SetID(QStringLiteral("R%1").arg(r, 6, 10, QLatin1Char('0')));
        rel->SetName(QStringLiteral("Rel%1").arg(r));
        rel->RelType = rtNonIdentifying;
        const int parent = r % n;
        const int child = r < n ? (r + 1) % n : (r * 7 + 3) % n;
        rel->SetConnectionEnds(model.Tables[size_t(parent)]->ID, model.Tables[size_t(child)]->ID);
        model.Relationships.push_back(rel);
    }
    return model;
}
