// The project the project benchmarks save, open and generate: N tables of
// three columns (the first the primary key) on the main diagram, each table
// after the first the child of a relationship from the table at (i - 1) / 2.
#pragma once

#include "foundation/ObjectIds.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "project/BRNProject.h"

#include <QString>

#include <vector>

inline void BuildBenchProject(TBRNProject& p, int tables, const QString& dbid)
{
    p.DataDictionary->SetDBID(dbid);
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    main->BeginUpdate();
    std::vector<TBRNEntity*> list;
    for (int i = 0; i < tables; ++i) {
        auto* e = static_cast<TBRNEntity*>(
            p.AddNewObject(ClassOf<TBRNEntity>(), main, 40 + (i % 100) * 130, 40 + (i / 100) * 110));
        e->SetName(QStringLiteral("TABLE_%1").arg(i));
        TBRNAttribute* id = e->AddAttribute(false);
        id->SetName(QStringLiteral("ID"));
        id->SetPrimaryKey(true);
        for (const char* name : {"NAME", "CREATED"})
            e->AddAttribute(false)->SetName(QLatin1String(name));
        list.push_back(e);
    }
    // Relationships get their IDs and names here: making a unique name for
    // each new one expands the templated names of all the others.
    for (int i = 1; i < tables; ++i) {
        auto* rel = static_cast<TBRNRelationship*>(p.DataDictionary->AddNew(ClassOf<TBRNRelationship>(), false));
        rel->ID = GenerateObjectId();
        rel->SetName(QStringLiteral("REL_%1").arg(i));
        rel->SetParentObjectID(list[size_t((i - 1) / 2)]->ID);
        rel->SetChildObjectID(list[size_t(i)]->ID);
        rel->ForeignKeyConstraint->ID = rel->ID + QStringLiteral("-FK");
        rel->MigrateParentKey();
        p.Diagrams->AddControlForObject(rel, main);
    }
    main->EndUpdate();
}

// The same kind of project built as the program builds one (the import, a
// paste, a new table from the window): every table and relationship made
// through TBRNProject::AddNewObject on the main diagram, `columns` columns a
// table (the first the primary key), each table after the first the child of
// a relationship from the table at (i - 1) / 2.
inline void BuildBenchProjectThroughAPI(TBRNProject& p, int tables, int columns, const QString& dbid)
{
    p.DataDictionary->SetDBID(dbid);
    TBRNDiagram* main = p.Diagrams->AddMainDiagram();
    main->BeginUpdate();
    std::vector<TBRNEntity*> list;
    list.reserve(size_t(tables));
    for (int i = 0; i < tables; ++i) {
        auto* e = static_cast<TBRNEntity*>(
            p.AddNewObject(ClassOf<TBRNEntity>(), main, 40 + (i % 100) * 130, 40 + (i / 100) * 110));
        e->SetName(QStringLiteral("TABLE_%1").arg(i));
        for (int c = 0; c < columns; ++c) {
            TBRNAttribute* a = e->AddAttribute(false);
            a->SetName(c == 0 ? QStringLiteral("ID") : QStringLiteral("COLUMN_%1").arg(c));
            if (c == 0)
                a->SetPrimaryKey(true);
        }
        list.push_back(e);
        if (i > 0) {
            auto* rel = static_cast<TBRNRelationship*>(p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0,
                                                                       list[size_t((i - 1) / 2)]->ID, e->ID));
            rel->MigrateParentKey();
        }
    }
    main->EndUpdate();
}
