// Generated schemas for the automatic layout at realistic sizes, and the
// checks of a laid-out diagram: overlapping tables (shadows included),
// tables outside the diagram, relationships without a route. The layout
// benchmark uses them too.
#pragma once

#include "bench/BenchDiagramModel.h"
#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zDiagram.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QString>

#include <algorithm>
#include <random>
#include <vector>

// Tree-like: each table references one of the eight tables before it, with
// some second references (as an imported schema does). Cycles: a ring of
// references through all tables with chords across it. Unconnected: two
// tables in three reference nothing, the others are tree-like. Schemas: two
// schemas, each tree-like with a few cycles, laid out grouped by schema and
// connected objects.
enum TLayoutSchemaShape { lssTree, lssCycles, lssUnconnected, lssSchemas };

inline const char* LayoutSchemaShapeName(TLayoutSchemaShape shape)
{
    switch (shape) {
    case lssTree: return "tree";
    case lssCycles: return "cycles";
    case lssUnconnected: return "unconnected";
    case lssSchemas: return "schemas";
    }
    return "";
}

// Fills the dictionary with N tables (two to nine columns, so that their
// heights differ) and their relationships, and shows all of them on the
// diagram in a plain grid. Returns the tables' controls.
inline std::vector<TDGControl*> BuildLayoutSchema(TBRNDataDictionary& dd, TBRNDiagram& diagram, int n,
                                                  TLayoutSchemaShape shape, unsigned seed = 42)
{
    if (dd.GetDBID().isEmpty())
        dd.SetDBID(QStringLiteral("dbindependent"));
    std::mt19937 gen(seed);
    std::vector<TBRNEntity*> tables;
    for (int t = 0; t < n; ++t) {
        TBRNEntity* table = bench_AddTable(dd, t, 2 + int(gen() % 8u));
        if (shape == lssSchemas)
            table->SchemaName = t % 2 ? QStringLiteral("sales") : QStringLiteral("hr");
        tables.push_back(table);
    }
    std::vector<std::pair<int, int>> references;   // parent, child
    // A table that references one of the eight before it (of the same
    // schema: two apart).
    const int step = shape == lssSchemas ? 2 : 1;
    auto treeReference = [&](int child) {
        const int back = step * (1 + int(gen() % 8u));
        if (child - back >= 0)
            references.push_back({child - back, child});
    };
    for (int t = 1; t < n; ++t) {
        switch (shape) {
        case lssTree:
            treeReference(t);
            if (gen() % 3u == 0)
                treeReference(t);
            break;
        case lssCycles:
            references.push_back({t - 1, t});
            break;
        case lssUnconnected:
            if (t % 3 == 0)
                treeReference(t);
            break;
        case lssSchemas:
            treeReference(t);
            // Now and then a reference back up: a cycle inside the schema.
            if (t % 10 == 0 && t >= 2 * step)
                references.push_back({t, t - 2 * step});
            break;
        }
    }
    if (shape == lssCycles && n > 1) {
        references.push_back({n - 1, 0});
        for (int c = 0; c < n * 2 / 5; ++c)
            references.push_back({c, (c * 7 + 3) % n});
    }
    for (size_t r = 0; r < references.size(); ++r) {
        auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>(), false));
        rel->SetID(QStringLiteral("R%1").arg(r, 6, 10, QLatin1Char('0')));
        rel->SetName(QStringLiteral("Rel%1").arg(r));
        rel->RelType = rtNonIdentifying;
        rel->SetConnectionEnds(tables[size_t(references[r].first)]->ID, tables[size_t(references[r].second)]->ID);
    }
    diagram.DisplayLevel = 0;
    diagram.BeginUpdate();
    std::vector<TDGControl*> controls;
    for (int i = 0; i < n; ++i) {
        TDGObject* o = CreateControlForObject(&diagram, tables[size_t(i)]);
        o->AsControl()->SetBounds(50 + (i % 40) * 300, 50 + (i / 40) * 300, 100, 100);
        controls.push_back(o->AsControl());
    }
    QList<TBRNNamedObject*> rels;
    dd.GetRelationships(rels);
    for (TBRNNamedObject* rel : rels)
        CreateControlForObject(&diagram, rel);
    {
        const TDGRelationsScope relations(&dd);
        diagram.EndUpdate();
    }
    return controls;
}

// What is wrong with a laid-out diagram.
struct TLayoutFaults {
    long long Overlaps = 0;   // pairs of controls whose rectangles (shadows included) overlap
    int Outside = 0;          // controls not wholly inside the diagram
    int Unrouted = 0;         // connectors whose line does not start and end on its controls
    bool Clean() const { return Overlaps == 0 && Outside == 0 && Unrouted == 0; }
};

inline TLayoutFaults CheckLaidOutDiagram(const TDGPanel& diagram)
{
    TLayoutFaults faults;
    struct TBox {
        int Left, Top, Right, Bottom;
    };
    std::vector<TBox> boxes;
    for (int i = 0; i < diagram.ControlCount(); ++i) {
        const TDGControl* c = diagram.GetControl(i);
        const TBox b{c->ObjectLeft(), c->ObjectTop(), c->ObjectRight(true), c->ObjectBottom(true)};
        if (b.Left < 0 || b.Top < 0 || b.Right > diagram.DiagramWidth || b.Bottom > diagram.DiagramHeight)
            ++faults.Outside;
        boxes.push_back(b);
    }
    // Sweep from left to right: only boxes that reach past a box's left edge
    // can overlap it.
    std::sort(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) { return a.Left < b.Left; });
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size() && boxes[j].Left < boxes[i].Right; ++j)
            if (boxes[j].Top < boxes[i].Bottom && boxes[i].Top < boxes[j].Bottom)
                ++faults.Overlaps;
    auto onBorder = [](const TDGControl* c, const TDGPoint& p) {
        const bool inside = p.X >= c->Left - 1 && p.X <= c->Left + c->Width + 1 && p.Y >= c->Top - 1 &&
                            p.Y <= c->Top + c->Height + 1;
        const bool nearEdge = std::abs(p.X - c->Left) <= 1 || std::abs(p.X - (c->Left + c->Width)) <= 1 ||
                              std::abs(p.Y - c->Top) <= 1 || std::abs(p.Y - (c->Top + c->Height)) <= 1;
        return inside && nearEdge;
    };
    for (int i = 0; i < diagram.ConnectorCount(); ++i) {
        const TDGConnector* k = diagram.GetConnector(i);
        if (!k->FromControl() || !k->ToControl() || k->Points.size() < 2 ||
            !onBorder(k->FromControl(), k->Points.front()) || !onBorder(k->ToControl(), k->Points.back()))
            ++faults.Unrouted;
    }
    return faults;
}
