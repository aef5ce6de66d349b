/*
 * Tests automatic diagram layout stage by stage: settings are read, a list of controls is cut into
 * groups, a group is laid out in rows or in layers, and the finished groups are placed side by
 * side on the surface. The tests of the whole chain then check that a failing method hands the
 * same list on to the next one. Layouts write Left and Top straight into the controls, so most
 * checks read the positions back from there. Tests that replace CreateLayoutMethod must clear it
 * again before they end.
 */
#include "DiagramFixture.h"

#include "diagram/core/DGEntityControl.h"
#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zLinearLayout.h"
#include "diagram/core/zSugiyamaLayout.h"
#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "model/zDatabaseObject.h"

#include <map>
#include <random>
#include <set>

namespace {

// Base of the layout fixtures. It supplies entity controls with their model objects and short
// forms of the grouping call, so that a test can compare group sizes in one line.
class AutoLayoutTest : public DiagramTest {
protected:
    // The layouts get a pointer to this generator; the fixed seed makes a run repeatable.
    TBRNLayoutRandom random{12345};
    // Owns the model objects, as the controls are handed raw pointers. Growing the vector moves
    // only the unique_ptrs, so those pointers stay valid.
    std::vector<std::unique_ptr<TBRNDatabaseObject>> objects;

    void SetUp() override
    {
        DiagramTest::SetUp();
        // The tests compare exact pixels such as 20 and 220, which snapping to the grid could
        // shift.
        panel.SnapGrid = false;
    }

    // An entity control (the layered method draws edges between these).
    TDGEntityControl* entity(int width, int height, const QString& schema = QString())
    {
        auto* e = panel.CreateObject<TDGEntityControl>();
        // Turned off before the model object and the bounds are set, so that the control keeps the
        // width and height the test asked for.
        e->SetAutoSize(false);
        objects.push_back(std::make_unique<TBRNDatabaseObject>(nullptr));
        // The new object is already in the vector, so the count includes it: the first ID is E1,
        // and no ID repeats within a test.
        objects.back()->ID = QStringLiteral("E%1").arg(objects.size());
        objects.back()->Name = objects.back()->ID;
        objects.back()->SchemaName = schema;
        e->SetModelObject(objects.back().get());
        // Every entity starts at the same point. Distinct positions after a run can therefore only
        // come from the layout.
        e->SetBounds(500, 500, width, height);
        return e;
    }
    std::vector<TDGControl*> all() const
    {
        std::vector<TDGControl*> list;
        panel.GetControls(list);
        return list;
    }
    // Groups come back in the order they were built, which the tests rely on. A max of 0 means no
    // limit.
    std::vector<std::unique_ptr<TDGControlsList>> groups(const std::vector<TDGControl*>& list, int mode, int min,
                                                         int max)
    {
        std::vector<std::unique_ptr<TDGControlsList>> result;
        BuildLayoutGroups(&panel, list, result, mode, min, max);
        return result;
    }
    static std::vector<size_t> sizes(const std::vector<std::unique_ptr<TDGControlsList>>& g)
    {
        std::vector<size_t> s;
        for (const auto& x : g)
            s.push_back(x->Items.size());
        return s;
    }
    // A chain of N boxes starting with the returned vector's first entry.
    std::vector<TDGControl*> chain(int n)
    {
        std::vector<TDGControl*> list;
        for (int i = 0; i < n; ++i) {
            list.push_back(entity(100, 80));
            // Links each control to the one before it, so n controls get n - 1 connectors and form
            // a single connected component.
            if (i > 0)
                connect(list[size_t(i) - 1], list[size_t(i)]);
        }
        return list;
    }
};

TEST_F(AutoLayoutTest, SettingsAreReadAsTheTableSays)
{
    struct Case {
        const char *grouping, *min, *max;
        int mode, expectMin, expectMax;
    };
    // A null text leaves the key out of the list, which shows the defaults: no grouping, min 500,
    // max 0. The second row shows that case and outer spaces do not matter. In the fourth, a min
    // of 0 is raised to 1 and a negative max becomes 0, no limit.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, lgNone, 500, 0},
        {" connected OBJECTS ", " 3 ", " 7 ", lgConnected, 3, 7},
        {"Schema/owner name", "x", "y", lgSchema, 500, 0},
        {"schema name and connected objects", "0", "-3", lgSchemaConnected, 1, 0},
        {"nonsense", "10", "5", lgNone, 1, 0},   // max below min: min 1, no limit
        {"", "2.5", "6", lgNone, 1, 0},          // min no integer: 500; max 6 below it: min 1, no limit
    };
    for (const Case& c : cases) {
        // A fresh list for each case, so that a key left out is really absent and not carried over
        // from the row before.
        TBRNSettingsList s;
        if (c.grouping)
            s.SetValue(QStringLiteral("AutoLayoutGrouping"), QString::fromLatin1(c.grouping));
        if (c.min)
            s.SetValue(QStringLiteral("AutoLayoutMinControlsPerGroup"), QString::fromLatin1(c.min));
        if (c.max)
            s.SetValue(QStringLiteral("AutoLayoutMaxControlsPerGroup"), QString::fromLatin1(c.max));
        const TBRNLayoutGroupSettings r = ReadLayoutGroupSettings(s);
        EXPECT_EQ(r.Mode, c.mode) << (c.grouping ? c.grouping : "(none)");
        EXPECT_EQ(r.Min, c.expectMin) << (c.min ? c.min : "(none)");
        EXPECT_EQ(r.Max, c.expectMax) << (c.max ? c.max : "(none)");
    }
}

TEST_F(AutoLayoutTest, GroupingCutsMergesAndSplitsBySchema)
{
    // A component of 20 with Min 1, Max 6: 6 and 14 (the new group is not cut again).
    std::vector<TDGControl*> c20 = chain(20);
    EXPECT_EQ(sizes(groups(c20, lgConnected, 1, 6)), (std::vector<size_t>{6, 14}));
    // Without settings: one group of everything.
    EXPECT_EQ(sizes(groups(c20, lgNone, 500, 0)), (std::vector<size_t>{20}));

    // Components of 10, 20 and 30 under the default minimum become one group of 60.
    std::vector<TDGControl*> list = chain(10);
    // The chain of 20 was created first but is appended second. The sizes 10, 20, 30 below thus
    // follow the order of the list, not of creation.
    for (TDGControl* c : c20)
        list.push_back(c);
    for (TDGControl* c : chain(30))
        list.push_back(c);
    EXPECT_EQ(sizes(groups(list, lgConnected, 1, 0)), (std::vector<size_t>{10, 20, 30}));
    const auto merged = groups(list, lgConnected, 500, 0);
    ASSERT_EQ(sizes(merged), (std::vector<size_t>{60}));
    // The size alone would not notice a control that was merged in twice while another was lost;
    // 60 distinct pointers rule that out.
    EXPECT_EQ(std::set<TDGControl*>(merged[0]->Items.begin(), merged[0]->Items.end()).size(), 60u);
}

// Schema names are matched without regard to case and outer spaces, so "sales" and " SALES " are
// one group, and a blank name counts as no schema. Groups are ordered by their first member in the
// list.
TEST_F(AutoLayoutTest, SchemaGroupsKeepObjectsWithoutSchemaTogether)
{
    TDGControl* a1 = entity(50, 50, QStringLiteral("sales"));
    TDGControl* none1 = entity(50, 50);
    TDGControl* a2 = entity(50, 50, QStringLiteral(" SALES "));
    TDGControl* b = entity(50, 50, QStringLiteral("hr"));
    TDGControl* none2 = entity(50, 50, QStringLiteral("  "));
    TDGControl* box1 = box(0, 0, 10, 10);   // no database object: in no group
    // Joins two schemas on purpose: grouping by schema must not merge them because of it.
    connect(a1, b);
    const auto g = groups({a1, none1, a2, b, none2, box1}, lgSchema, 1, 0);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0]->Items, (std::vector<TDGControl*>{a1, a2}));
    EXPECT_EQ(g[1]->Items, (std::vector<TDGControl*>{none1, none2}));
    EXPECT_EQ(g[2]->Items, (std::vector<TDGControl*>{b}));
    // Schema and connected objects: the schema groups split, the connector across schemas ignored.
    connect(a1, a2);
    // The sales pair stays together through its new connector. The two controls without a schema
    // have none between them and fall apart, and hr stands alone: 2, 1, 1, 1.
    const auto g3 = groups({a1, none1, a2, b, none2}, lgSchemaConnected, 1, 0);
    EXPECT_EQ(sizes(g3), (std::vector<size_t>{2, 1, 1, 1}));
}

TEST_F(AutoLayoutTest, SingleControlGroupsGoToTheLastGroup)
{
    TDGControl* a = box(0, 0, 10, 10);
    TDGControl* b = box(0, 0, 10, 10);
    std::vector<std::unique_ptr<TDGControlsList>> g;
    for (int i = 0; i < 3; ++i)
        g.push_back(std::make_unique<TDGControlsList>(&panel));
    g[0]->Items = {a};
    g[1]->Items = {b};
    for (int i = 0; i < 5; ++i)
        g[2]->Items.push_back(box(0, 0, 10, 10));
    // Copied before the call, because the group list shrinks to one entry and g[2] no longer
    // exists afterwards.
    const std::vector<TDGControl*> c = g[2]->Items;
    GatherSingleControlGroups(g);
    ASSERT_EQ(g.size(), 1u);
    // The singles are appended from the back of the list, so b from g[1] comes before a from g[0].
    EXPECT_EQ(g[0]->Items, (std::vector<TDGControl*>{c[0], c[1], c[2], c[3], c[4], b, a}));
}

TEST_F(AutoLayoutTest, ArrangeWideAndTall)
{
    // Makes a group of one box, placed well away from the expected spots so that a group left
    // unmoved would fail.
    auto group = [&](int w, int h) {
        auto g = std::make_unique<TDGControlsList>(&panel);
        g->Items.push_back(box(700, 900, w, h));
        return g;
    };
    {
        auto one = group(120, 40);
        TBRNGroupsAutoLayout(&panel).Arrange({one.get()});
        EXPECT_EQ(one->GetLeft(), 10);
        EXPECT_EQ(one->GetTop(), 10);
    }
    {   // wide: 300 >= 250
        // Passed in with the widest last, to show that the order of the argument does not decide
        // the places. g1 goes first, g2 to its right at 10 + 300 + 10 = 320, and g3 below g1 at 10
        // + 100 + 10 = 120.
        auto g1 = group(300, 100), g2 = group(100, 250), g3 = group(80, 80);
        TBRNGroupsAutoLayout(&panel).Arrange({g3.get(), g2.get(), g1.get()});
        EXPECT_EQ(TPoint(g1->GetLeft(), g1->GetTop()), TPoint(10, 10));
        EXPECT_EQ(TPoint(g2->GetLeft(), g2->GetTop()), TPoint(320, 10));
        EXPECT_EQ(TPoint(g3->GetLeft(), g3->GetTop()), TPoint(10, 120));
    }
    {   // tall: 300 > 250; the rest go into columns right of the first
        auto g1 = group(100, 300), g2 = group(250, 100), g3 = group(80, 200), g4 = group(60, 150);
        // The mirrored case: the tallest group goes first, the widest below it at 10 + 300 + 10 =
        // 320, and g3 starts a column at 10 + 100 + 10 = 120. The column for g4 then starts at 120
        // + 80 + 10 = 210.
        TBRNGroupsAutoLayout(&panel).Arrange({g1.get(), g2.get(), g3.get(), g4.get()});
        EXPECT_EQ(TPoint(g1->GetLeft(), g1->GetTop()), TPoint(10, 10));
        EXPECT_EQ(TPoint(g2->GetLeft(), g2->GetTop()), TPoint(10, 320));
        EXPECT_EQ(TPoint(g3->GetLeft(), g3->GetTop()), TPoint(120, 10));
        // 10 + 200 + 10 + 150 > 300: a new column one widest-width and the
        // gap further (touching, the shadows would overlap).
        EXPECT_EQ(TPoint(g4->GetLeft(), g4->GetTop()), TPoint(210, 10));
    }
}

TEST_F(AutoLayoutTest, ArrangePlacesGroupsAtTheSamePlacesAtAnyZoom)
{
    for (int zoom : {50, 100, 150}) {
        SCOPED_TRACE(zoom);
        panel.SetZoom(zoom);
        auto g = std::make_unique<TDGControlsList>(&panel);
        g->Items = {box(400, 500, 100, 60), box(560, 500, 100, 60), box(400, 700, 100, 60)};
        TBRNGroupsAutoLayout(&panel).Arrange({g.get()});
        // At 10, 10 give or take the rounding to pixels, and the same shape.
        EXPECT_NEAR(g->Items[0]->Left, 10, 2);
        EXPECT_NEAR(g->Items[0]->Top, 10, 2);
        // The distances between the boxes come from their starting places, 560 - 400 and 700 -
        // 500. They must match exactly, since a group moves as a whole and rounding may only shift
        // all of it.
        EXPECT_EQ(g->Items[1]->Left - g->Items[0]->Left, 160);
        EXPECT_EQ(g->Items[2]->Top - g->Items[0]->Top, 200);
        // Clears the boxes off the shared panel, so the next zoom starts without them.
        for (TDGControl* c : g->Items)
            c->Delete();
    }
    panel.SetZoom(100);
}

TEST_F(AutoLayoutTest, ArrangeGrowsTheDiagramForAResultThatDoesNotFit)
{
    // Two groups laid out far beyond the 4000 x 4000 diagram: they keep
    // their shapes and the diagram grows to hold them; nothing is pushed
    // back to its edge.
    auto wide = std::make_unique<TDGControlsList>(&panel);
    for (int i = 0; i < 30; ++i)
        wide->Items.push_back(box(0, 0, 100, 60));
    auto tall = std::make_unique<TDGControlsList>(&panel);
    for (int i = 0; i < 30; ++i)
        tall->Items.push_back(box(0, 0, 100, 60));
    for (int i = 0; i < 30; ++i) {
        wide->Items[size_t(i)]->Left = 9000 + 200 * i;   // a layout writes its places directly
        wide->Items[size_t(i)]->Top = 20000;
        tall->Items[size_t(i)]->Left = 30000;
        tall->Items[size_t(i)]->Top = 40000 + 150 * i;
    }
    // The wide group measures 29 * 200 + 100 = 5900 across and the tall one 29 * 150 + 60 = 4410
    // down. As 5900 is the larger, the wide group goes first and the tall one to its right at 10 +
    // 5900 + 10 = 5920.
    TBRNGroupsAutoLayout(&panel).Arrange({wide.get(), tall.get()});
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(TPoint(wide->Items[size_t(i)]->Left, wide->Items[size_t(i)]->Top), TPoint(10 + 200 * i, 10));
        EXPECT_EQ(TPoint(tall->Items[size_t(i)]->Left, tall->Items[size_t(i)]->Top),
                  TPoint(5900 + 20, 10 + 150 * i));
    }
    EXPECT_EQ(panel.DiagramWidth, 5900 + 20 + 100 + LayoutDiagramMargin);
    EXPECT_EQ(panel.DiagramHeight, 10 + 29 * 150 + 60 + LayoutDiagramMargin);
    // A result that fits leaves the size alone.
    TBRNGroupsAutoLayout(&panel).Arrange({tall.get()});
    // The tall group alone needs far less width now, yet the diagram keeps its size: arranging
    // grows it but does not shrink it.
    EXPECT_EQ(panel.DiagramWidth, 5900 + 20 + 100 + LayoutDiagramMargin);
    EXPECT_EQ(panel.DiagramHeight, 10 + 29 * 150 + 60 + LayoutDiagramMargin);
}

// ---------------------------------------------------------------------------
// Linear

class LinearLayoutTest : public AutoLayoutTest {
protected:
    // Runs the row layout with no option set, so routing is neither reset nor straightened, and
    // without the later step that moves groups to (10, 10).
    void run(const std::vector<TDGControl*>& list)
    {
        TBRNLinearLayout layout(&panel);
        layout.Random = &random;
        layout.Options = 0;
        layout.LayoutControls(list);
    }
};

TEST_F(LinearLayoutTest, PlacesUnderParentsAndSpansRows)
{
    TDGControl* one = box(0, 0, 100, 100);
    run({one});
    // Cells are 140 wide and 200 high, counted from (20, 20). The first control goes into column 0
    // of row 1, hence 20 + 200 = 220.
    EXPECT_EQ(TPoint(one->Left, one->Top), TPoint(20, 220));

    TDGControl* a = box(0, 0, 100, 100);
    TDGControl* b = box(0, 0, 100, 100);
    connect(a, b);
    run({a, b});
    EXPECT_EQ(TPoint(a->Left, a->Top), TPoint(20, 220));
    EXPECT_EQ(TPoint(b->Left, b->Top), TPoint(20, 420));
    // Run again: the connectors are walked again.
    run({a, b});
    EXPECT_EQ(TPoint(b->Left, b->Top), TPoint(20, 420));

    TDGControl* tall = box(0, 0, 100, 450);
    TDGControl* under = box(0, 0, 100, 100);
    connect(tall, under);
    run({tall, under});
    EXPECT_EQ(tall->Top, 220);
    // The tall box covers 220 to 670 and so takes rows 1 to 3, the last of which starts at 620.
    // The first free row below it is row 4, at 820.
    EXPECT_EQ(under->Top, 20 + 4 * 200);
}

TEST_F(LinearLayoutTest, UnconnectedControlsFillTheRowAndWrap)
{
    panel.DiagramWidth = 600;   // columns 0..4 of 140
    std::vector<TDGControl*> list;
    for (int i = 0; i < 7; ++i)
        list.push_back(box(0, 0, 100, 100));
    run(list);
    std::multiset<std::pair<int, int>> cells;
    // Turns a position back into its cell: Left 160 and Top 220 give column 1, row 1. A multiset
    // keeps duplicates, so two boxes in one cell would fail the comparison.
    for (TDGControl* c : list)
        cells.insert({(c->Left - 20) / 140, (c->Top - 20) / 200});
    EXPECT_EQ(cells, (std::multiset<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 2}}));
}

TEST_F(LinearLayoutTest, GoesUnderTheEntitiesAlreadyShown)
{
    TDGEntityControl* shown = entity(100, 100);
    // An entity that is not in the list pushes the rows down: row 0 now starts at its bottom, 800,
    // and row 1 at 1000.
    shown->SetBounds(0, 700, 100, 100);   // bottom 800
    std::vector<TDGControl*> list;
    for (int i = 0; i < 2; ++i)
        list.push_back(box(0, 0, 100, 100));
    run(list);
    // A set, because the test does not fix which of the two boxes gets the upper row.
    std::set<int> tops{list[0]->Top, list[1]->Top};
    EXPECT_EQ(tops, (std::set<int>{800, 1000}));
}

TEST_F(LinearLayoutTest, LongChainsAndManyRowsStayInsideTheGrid)
{
    // Deeper than the starting grid and than the stack would allow recursively.
    std::vector<TDGControl*> list = chain(10000);
    // Set up by hand instead of through run(), because the number of grid rows is read from the
    // same object afterwards.
    TBRNLinearLayout layout(&panel);
    layout.Random = &random;
    layout.Options = 0;
    layout.Controls.Items = list;
    layout.Execute();
    std::set<std::pair<int, int>> positions;
    for (TDGControl* c : list)
        positions.insert({c->Left, c->Top});
    // As many distinct positions as controls means that no two share a cell, even after the grid
    // has grown.
    EXPECT_EQ(positions.size(), list.size());
    EXPECT_GT(layout.GridRows(), TBRNLinearLayout::InitialGridSize);
}

TEST_F(LinearLayoutTest, LoneConnectorsStraightenedOnlyWhenAsked)
{
    for (const bool straighten : {false, true}) {
        TDGControl* a = box(0, 0, 100, 100);
        // Wider than a on purpose: with the left edges in line, the middles lie 100 apart (50
        // against 150), so a connector between them is not straight by itself.
        TDGControl* b = box(0, 0, 300, 100);
        TDGConnector* k = connect(a, b);
        TBRNLinearLayout layout(&panel);
        layout.Random = &random;
        // Routing is reset in both passes, so the straightening flag is the only difference
        // between them.
        layout.Options = loResetRouting | (straighten ? loStraightenLone : 0);
        layout.LayoutControls({a, b});
        ASSERT_EQ(b->Top, a->Top + 200);
        // Stops the test here if the route is not the expected one, before the first and last
        // points are compared.
        ASSERT_EQ(k->Points.size(), 4u);
        EXPECT_EQ(k->Points.front().X == k->Points.back().X, straighten) << straighten;
        a->Delete();
        b->Delete();
    }
}

// ---------------------------------------------------------------------------
// Layered

class SugiyamaLayoutTest : public AutoLayoutTest {
protected:
    // Hands the layout object back, because the tests also inspect its nodes and layers, which the
    // controls do not show.
    std::unique_ptr<TBRNSugiyamaLayout> run(const std::vector<TDGControl*>& list)
    {
        auto layout = std::make_unique<TBRNSugiyamaLayout>(&panel);
        layout->Random = &random;
        layout->Options = 0;
        layout->LayoutControls(list);
        return layout;
    }
};

TEST_F(SugiyamaLayoutTest, ParentAboveItsChildrenBalancedToTheMiddle)
{
    TDGControl* parent = entity(100, 100);
    std::vector<TDGControl*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(entity(100, 80));
        connect(parent, children.back());
    }
    // The parent is not first in the list, so its place on top has to come from the connectors.
    run({children[1], parent, children[0], children[2]});
    EXPECT_EQ(parent->Top, 40);
    std::set<int> lefts;
    for (TDGControl* c : children) {
        EXPECT_EQ(c->Top, 40 + 100 + 90);
        lefts.insert(c->Left);
    }
    // Children 100 wide with a gap of 30 stand 130 apart. They span 30 to 390, whose middle is
    // 210, and the parent at 160 has its middle there too.
    EXPECT_EQ(lefts, (std::set<int>{30, 160, 290}));
    EXPECT_EQ(parent->Left, 160);
}

TEST_F(SugiyamaLayoutTest, CyclesSelfReferencesAndLongEdges)
{
    TDGControl* a = entity(100, 100);
    TDGControl* b = entity(100, 100);
    connect(a, b);
    connect(b, a);
    TDGConnector* self = connect(a, a);
    // The two connectors form a cycle. With only two layers, one of them has to be taken against
    // its own direction, yet both still count as edges.
    auto layout = run({a, b});
    EXPECT_EQ(layout->Layers.size(), 2u);
    EXPECT_NE(a->Top, b->Top);
    int edges = 0;
    for (TNode* n : layout->Nodes)
        edges += int(n->OutEdges.size());
    EXPECT_EQ(edges, 2);   // the self reference adds none
    EXPECT_EQ(self->Routing, drtAutoRouting);

    // A -> B -> C -> D and A -> D: the long edge gets two dummies, 200 wide.
    std::vector<TDGControl*> c4 = chain(4);
    connect(c4[0], c4[3]);
    auto long_ = run(c4);
    int dummies = 0;
    for (TNode* n : long_->Nodes) {
        if (n->IsDummy) {
            ++dummies;
            EXPECT_EQ(n->Width, 200);
            EXPECT_EQ(n->Height, 0);
        }
        // After the dummies are in, an edge leads to the very next layer and never skips one;
        // counting crossings between neighbouring layers depends on this.
        for (const TEdge& e : n->OutEdges)
            EXPECT_EQ(e.Target->Layer, n->Layer + 1);
    }
    EXPECT_EQ(dummies, 2);
    ASSERT_EQ(long_->Layers.size(), 4u);
    // The long edge runs from layer 0 to layer 3, so layer 1 holds B and a dummy, and layer 2
    // holds C and a dummy.
    EXPECT_EQ(long_->Layers[1].size(), 2u);
    EXPECT_EQ(long_->Layers[2].size(), 2u);
}

TEST_F(SugiyamaLayoutTest, UnrelatedTablesFillLayersOfSixteen)
{
    std::vector<TDGControl*> list;
    for (int i = 0; i < 40; ++i)
        list.push_back(entity(100, 60));
    auto layout = run(list);
    std::map<int, int> perTop;
    for (TDGControl* c : list)
        ++perTop[c->Top];
    // The map is sorted by Top, so the counts run from the top layer down: 40 tables fill 16, 16
    // and then 8.
    std::vector<int> counts;
    for (const auto& [top, n] : perTop)
        counts.push_back(n);
    EXPECT_EQ(counts, (std::vector<int>{16, 16, 8}));
    EXPECT_EQ(perTop.begin()->first, 40);
}

TEST_F(SugiyamaLayoutTest, CountCrossingsMatchesBruteForce)
{
    // A fixed seed, so the graph number printed on a failure leads to the same graph in the next
    // run.
    std::mt19937 gen(7);
    for (int graph = 0; graph < 200; ++graph) {
        TBRNSugiyamaLayout layout(&panel);
        // One to four layers; a single layer has no edges and must count zero crossings.
        const int layers = 1 + int(gen() % 4);
        for (int l = 0; l < layers; ++l) {
            layout.Layers.emplace_back();
            const int n = 1 + int(gen() % 7);
            for (int i = 0; i < n; ++i) {
                TNode* node = layout.AddNode();
                node->Layer = l;
                layout.Layers.back().push_back(node);
            }
            std::shuffle(layout.Layers.back().begin(), layout.Layers.back().end(), gen);
            // Order must match the index within the layer. It is set after the shuffle, so it
            // differs from the order in which the nodes were created.
            for (size_t i = 0; i < layout.Layers.back().size(); ++i)
                layout.Layers.back()[i]->Order = int(i);
        }
        for (int l = 0; l + 1 < layers; ++l) {
            const int edges = int(gen() % 12);
            for (int e = 0; e < edges; ++e) {
                const TNodeList& up = layout.Layers[size_t(l)];
                const TNodeList& down = layout.Layers[size_t(l) + 1];
                TBRNSugiyamaLayout::AddEdge(up[gen() % up.size()], down[gen() % down.size()]);
            }
        }
        long long brute = 0;
        for (int l = 0; l + 1 < layers; ++l) {
            std::vector<std::pair<int, int>> e;
            for (TNode* u : layout.Layers[size_t(l)])
                for (const TEdge& x : u->OutEdges)
                    e.emplace_back(u->Order, x.Target->Order);
            // Two edges cross when their upper and lower ends lie in opposite order. For 0 -> 2
            // and 1 -> 0 the product is (0 - 1) * (2 - 0) = -2, a crossing. A shared end or a
            // doubled edge gives 0 and is not counted.
            for (size_t i = 0; i < e.size(); ++i)
                for (size_t j = i + 1; j < e.size(); ++j)
                    if ((e[i].first - e[j].first) * (e[i].second - e[j].second) < 0)
                        ++brute;
        }
        ASSERT_EQ(layout.CountCrossings(), brute) << "graph " << graph;
    }
}

TEST_F(SugiyamaLayoutTest, TooManyCyclePassesFailAndTheChainLaysOutLinearly)
{
    // Every pair of 30 tables references each other both ways.
    std::vector<TDGControl*> list;
    for (int i = 0; i < 30; ++i)
        list.push_back(entity(100, 60));
    // 30 tables make 435 pairs and so 870 connectors, with a cycle in each pair.
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            connect(list[i], list[j]);
            connect(list[j], list[i]);
        }
    try {
        run(list);
        FAIL() << "no failure";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Layout failed."));
    }
    std::vector<int> tried;
    // Stands in for the creation of the layout methods and records what is asked for. GraphViz
    // fails at creation, the layered method is real and fails on the cycles as above, and the
    // linear one succeeds.
    CreateLayoutMethod = [&](TDGPanel* d, int method) -> std::unique_ptr<TBRNAutoLayout> {
        tried.push_back(method);
        if (method == lmLinear)
            return std::make_unique<TBRNLinearLayout>(d);
        if (method == lmSugiyama)
            return std::make_unique<TBRNSugiyamaLayout>(d);
        throw EBRNException(QStringLiteral("library missing"));
    };
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random));
    // Cleared before the test ends, because the lambda refers to the local vector of tried
    // methods.
    CreateLayoutMethod = nullptr;
    EXPECT_EQ(tried, (std::vector<int>{lmGraphViz, lmSugiyama, lmLinear}));
    std::set<std::pair<int, int>> positions;
    for (TDGControl* c : list)
        positions.insert({c->Left, c->Top});
    // The tables all began at one point, so distinct positions show that the last method really
    // laid them out.
    EXPECT_EQ(positions.size(), list.size());
}

TEST_F(SugiyamaLayoutTest, LongChainNeedsNoDeepRecursion)
{
    std::vector<TDGControl*> list = chain(10000);
    connect(list.back(), list.front());   // one long cycle to break
    EXPECT_EQ(sizes(groups(list, lgConnected, 1, 0)), (std::vector<size_t>{10000}));
    auto layout = run(list);
    // Breaking the cycle leaves a path through all the controls, one to a layer. The turned edge
    // spans the whole path and needs a dummy in each of the 9998 layers between.
    EXPECT_EQ(layout->Layers.size(), 10000u);
}

// ---------------------------------------------------------------------------
// The chain

TEST_F(AutoLayoutTest, ChainOrderFinalMessageAndEmptyList)
{
    TDGControl* first = box(300, 300, 100, 100);
    std::vector<TDGControl*> list{first, box(500, 500, 100, 100)};
    std::vector<int> tried;
    CreateLayoutMethod = [&](TDGPanel*, int method) -> std::unique_ptr<TBRNAutoLayout> {
        tried.push_back(method);
        throw EBRNException(QStringLiteral("no"));
    };
    try {
        LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random);
        // Records the failure without leaving the test, so the replaced creation function is still
        // cleared further down.
        ADD_FAILURE() << "no failure";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Layout failed. Try another auto layout method by selecting \"Diagram | Layout diagram...\""));
    }
    EXPECT_EQ(tried, (std::vector<int>{lmGraphViz, lmSugiyama, lmLinear}));
    tried.clear();
    std::vector<TDGControl*> none;
    // The creation function still throws here. An empty list passes because no method is asked for
    // at all, as the next check shows.
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmLinear, none, nullptr, &random));
    EXPECT_TRUE(tried.empty());
    CreateLayoutMethod = nullptr;
    EXPECT_EQ(TPoint(first->Left, first->Top), TPoint(300, 300));   // nothing moved
    // The built-in methods lay the list out.
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random));
}

TEST_F(AutoLayoutTest, LayoutByIDResetsEveryConnectorsRouting)
{
    TDGControl* a = entity(100, 60);
    TDGControl* b = entity(100, 60);
    TDGControl* outside = entity(100, 60);
    TDGConnector* k = connect(a, b);
    // Belongs to a control that is not laid out, to show that routing is reset on the whole
    // diagram and not just between the listed controls.
    TDGConnector* far = connect(outside, outside);
    k->SetRouting(drtLeftRight);
    far->SetRouting(drtTopBottom);
    TBRNSettingsList settings;
    settings.SetValue(QStringLiteral("AutoLayoutResizeControls"), QStringLiteral("0"));
    outside->SetBounds(2000, 2000, 100, 60);
    // One ID is given in lower case, so the lookup has to ignore case.
    LayoutObjectsByID(&panel, lmSugiyama, {a->GetObjectID().toLower(), b->GetObjectID()}, &settings, &random);
    EXPECT_EQ(k->Routing, drtAutoRouting);
    EXPECT_EQ(far->Routing, drtAutoRouting);
    EXPECT_EQ(TPoint(outside->Left, outside->Top), TPoint(2000, 2000));
    // One group at (10, 10), the parent above the child.
    EXPECT_EQ(std::min(a->Left, b->Left), 10);
    // The layered method by itself starts at 40; the 10 comes from arranging the finished group
    // afterwards.
    EXPECT_EQ(a->Top, 10);
    EXPECT_GT(b->Top, a->GetBottom());
}

} // namespace
