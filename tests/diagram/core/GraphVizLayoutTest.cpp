/*
 * Follows a hierarchical layout from the graph text it writes, through the reading of node
 * positions, to full runs of the layout engine and the change to another method when a run fails.
 * The tests put boxes and connectors on the fixture's panel, hand a group of them to the layout,
 * and compare the resulting positions. The engine's name and its time limit are global, so a test
 * that changes them affects the next one unless they are put back. Several tests really run the
 * engine and fail, rather than skip, where it can't be loaded.
 */
#include "DiagramFixture.h"

#include "diagram/core/zGraphVizLayout.h"
#include "diagram/core/zSugiyamaLayout.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "support/RecordingServices.h"

#include <map>
#include <set>

namespace {

class GraphVizLayoutTest : public DiagramTest {
protected:
    void SetUp() override
    {
        DiagramTest::SetUp();
        // Snapping is off because a run is compared with the engine's positions to the pixel. The
        // diagram is made huge so that wide layouts have room.
        panel.SnapGrid = false;
        panel.DiagramWidth = 1000000;
        panel.DiagramHeight = 1000000;
    }
    void TearDown() override
    {
        // Puts the global engine settings back after each test, also after one that stopped at a
        // failed ASSERT.
        GraphVizEngineName = QStringLiteral("dot");
        GraphVizTimeLimitMs = 30000;
    }
    static QStringList textLines(const TBRNGraphVizLayout& layout)
    {
        // A text that ends with CR LF leaves one empty piece at the end of the split. It is
        // checked and then removed, so callers see only real lines.
        QStringList lines = layout.GraphText().split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.last(), QString());   // every line ended by CR LF
        lines.removeLast();
        return lines;
    }
    // N boxes in a ring of connectors with Chords connectors across it.
    std::vector<TDGControl*> ring(int n, int chords)
    {
        // The boxes all start at the same place, so a later check for overlaps can pass only if a
        // layout has really moved them.
        std::vector<TDGControl*> list;
        for (int i = 0; i < n; ++i)
            list.push_back(box(0, 0, 100, 60));
        for (int i = 0; i < n; ++i)
            connect(list[size_t(i)], list[size_t((i + 1) % n)]);
        // Chord 0 goes from box 0 to 3, chord 1 from 1 to 10, and so on around the ring. With an
        // even n no chord joins a box to itself, since i * 7 + 3 and i differ by an odd number.
        for (int i = 0; i < chords; ++i)
            connect(list[size_t(i % n)], list[size_t((i * 7 + 3) % n)]);
        return list;
    }
    // No two controls of the list overlap.
    static void expectNoOverlap(const std::vector<TDGControl*>& list)
    {
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j) {
                const TDGControl* a = list[i];
                const TDGControl* b = list[j];
                // Boxes whose edges just touch count as apart.
                const bool apart = a->Left + a->Width <= b->Left || b->Left + b->Width <= a->Left ||
                                   a->Top + a->Height <= b->Top || b->Top + b->Height <= a->Top;
                EXPECT_TRUE(apart) << a->ModelObject()->ID.toStdString() << " overlaps "
                                   << b->ModelObject()->ID.toStdString();
            }
    }
};

TEST_F(GraphVizLayoutTest, GraphTextForTheFourDirections)
{
    TDGControl* a = box(0, 0, 100, 60, QStringLiteral("A"));
    TDGControl* b = box(0, 0, 120, 70, QStringLiteral("B"));
    TDGControl* outside = box(0, 0, 50, 50, QStringLiteral("X"));
    connect(a, b, QStringLiteral("R1"));
    connect(b, outside, QStringLiteral("R2"));   // one end outside the group: not written
    struct Case {
        const char* direction;
        const char* rankdir;
        bool reversed;
    };
    // The two reversed directions keep the rankdir of their counterparts and swap the ends of each
    // edge instead. An empty direction counts as top to bottom.
    const Case cases[] = {{"Top to bottom", " rankdir=TB;", false},
                          {"Left to right", " rankdir=LR;", false},
                          {"Bottom to top", " rankdir=TB;", true},
                          {"Right to left", " rankdir=LR;", true},
                          {"", " rankdir=TB;", false}};
    for (const Case& c : cases) {
        TBRNGraphVizLayout layout(&panel, QString::fromLatin1(c.direction));
        layout.Controls.Items = {a, b};
        const QString edge = c.reversed ? QStringLiteral("\"nB\" -> \"nA\" [label=\"eR1\"];")
                                        : QStringLiteral("\"nA\" -> \"nB\" [label=\"eR1\"];");
        // A node is written larger than its box, by 80 in width and 90 in height: 100 by 60
        // becomes 180 by 150. Node names are "n" and the ID, edge labels "e" and the ID.
        EXPECT_EQ(textLines(layout),
                  (QStringList{QStringLiteral("digraph G {"), QStringLiteral("  ordering=out;"),
                               QString::fromLatin1(c.rankdir),
                               QStringLiteral("\"nA\" [shape=box,width=180,height=150];"),
                               QStringLiteral("\"nB\" [shape=box,width=200,height=160];"), edge,
                               QStringLiteral("}")}))
            << c.direction;
    }
}

TEST_F(GraphVizLayoutTest, IDsAreEscapedInTheGraphText)
{
    // These IDs hold characters that would end a quoted name early or break the line. Quotes and
    // backslashes get a backslash in front, while CR and LF are dropped, so the third becomes
    // "ncd".
    TDGControl* a = box(0, 0, 10, 10, QStringLiteral("a\"];evil=1;\"x"));
    TDGControl* b = box(0, 0, 10, 10, QStringLiteral("b\\"));
    TDGControl* c = box(0, 0, 10, 10, QStringLiteral("c\r\nd"));
    connect(a, b, QStringLiteral("k\"1"));
    TBRNGraphVizLayout layout(&panel, QString());
    layout.Controls.Items = {a, b, c};
    const QStringList lines = textLines(layout);
    EXPECT_EQ(lines[3], QStringLiteral("\"na\\\"];evil=1;\\\"x\" [shape=box,width=90,height=100];"));
    EXPECT_EQ(lines[4], QStringLiteral("\"nb\\\\\" [shape=box,width=90,height=100];"));
    EXPECT_EQ(lines[5], QStringLiteral("\"ncd\" [shape=box,width=90,height=100];"));
    EXPECT_EQ(lines[6], QStringLiteral("\"na\\\"];evil=1;\\\"x\" -> \"nb\\\\\" [label=\"ek\\\"1\"];"));
    // Three opening lines, three nodes, one edge and the closing brace make 8. An ID that broke
    // out of its line would change the count.
    EXPECT_EQ(lines.size(), 8);
}

TEST_F(GraphVizLayoutTest, ReadPositionsCases)
{
    TDGControl* a = box(5, 5, 10, 10, QStringLiteral("A"));
    // The ID has an "n" of its own, which must survive when the leading "n" of the node name is
    // taken off.
    TDGControl* b = box(5, 5, 10, 10, QStringLiteral("Bn1"));
    TDGControl* c = box(5, 5, 10, 10, QStringLiteral("C"));
    TBRNGraphVizLayout layout(&panel, QString());
    // The first line is skipped even when it is a node line; "," and "." are
    // decimal separators; halves go to the even neighbour; letter case of
    // "node" does not matter; runs of blanks are one separator; unknown names
    // and other lines change nothing.
    layout.ReadPositions(QStringLiteral("node nA 1 1\r\n"
                                        "NODE  nBn1   2.5 3,5\n"
                                        "edge nA nBn1\n"
                                        "node nZ 9 9\n"
                                        "node nC 10.51 -4.5\n"));
    EXPECT_EQ(TPoint(a->Left, a->Top), TPoint(5, 5));
    // 2.5 becomes 2 and 3.5 becomes 4, each the even neighbour; below, 10.51 becomes 11 and -4.5
    // becomes -4.
    EXPECT_EQ(TPoint(b->Left, b->Top), TPoint(2, 4));
    EXPECT_EQ(TPoint(c->Left, c->Top), TPoint(11, -4));
    // A short line or a coordinate that is no number fails; lines read before
    // keep their positions.
    for (const char* bad : {"x\nnode nA 7 7\nnode nC 1\n", "x\nnode nA 7 7\nnode nC 1 y\n",
                            "x\nnode nA 7 7\nnode nC 1 1e300\n"}) {
        // Box A goes back to 5 before each bad text, so that finding it at 7 proves the good line
        // was applied before the failure. The value 1e300 is a number but far outside the range of
        // a coordinate, and fails too.
        a->Left = a->Top = 5;
        EXPECT_THROW(layout.ReadPositions(QString::fromLatin1(bad)), EBRNException) << bad;
        EXPECT_EQ(TPoint(a->Left, a->Top), TPoint(7, 7));
    }
}

TEST_F(GraphVizLayoutTest, RealRunPlacesEveryControlOnItsNode)
{
    ASSERT_TRUE(TBRNGraphVizLayout::LoadGraphVizLibrary());
    // A small hierarchy with awkward IDs among them.
    std::vector<TDGControl*> list;
    const QStringList ids{QStringLiteral("root"), QStringLiteral("q\"uote"), QStringLiteral("back\\"),
                          QStringLiteral("c3"),   QStringLiteral("c4"),      QStringLiteral("c5"),
                          QStringLiteral("c6"),   QStringLiteral("c7"),      QStringLiteral("c8")};
    for (int i = 0; i < ids.size(); ++i)
        list.push_back(box(0, 0, 100 + 20 * (i % 3), 60 + 15 * (i % 2), ids[i]));
    // Box i hangs under box (i - 1) / 2, which gives a binary tree: 1 and 2 under the root, 3 and
    // 4 under box 1.
    for (int i = 1; i < ids.size(); ++i)
        connect(list[size_t((i - 1) / 2)], list[size_t(i)]);
    for (const char* direction : {"Top to bottom", "Left to right", "Bottom to top", "Right to left"}) {
        TBRNGraphVizLayout layout(&panel, QString::fromLatin1(direction));
        layout.Options = loResetRouting;
        layout.Controls.Items = list;
        QStringList names;
        for (const QString& id : ids)
            names << QStringLiteral("n") + id;
        // The engine is first run directly on the same graph text. Its output says where
        // LayoutControls() has to put each box, so the test needs no fixed coordinates, but it
        // does rely on two runs giving equal results.
        const QString output = RunGraphVizLayout(layout.GraphText(), names, 30000);
        std::map<QString, TPoint> expected;
        const QStringList lines = output.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Starts at 1 because the first line of the output is not a node line.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList w = lines[i].split(QLatin1Char(' '));
            ASSERT_EQ(w.size(), 4) << lines[i].toStdString();
            // Takes off the leading "n" to get the ID back and rounds halves to even, in the same
            // way as ReadPositions().
            expected[w[1].mid(1)] = TPoint(int(std::nearbyint(w[2].toDouble())), int(std::nearbyint(w[3].toDouble())));
        }
        // One position for each ID, so none of the awkward IDs was lost or merged with another on
        // its way through the engine.
        ASSERT_EQ(expected.size(), size_t(ids.size()));
        layout.LayoutControls(list);
        for (TDGControl* c : list)
            EXPECT_EQ(TPoint(c->Left, c->Top), expected[c->ModelObject()->ID]) << direction;
        expectNoOverlap(list);
        // Parents come before their children in the direction of the layout.
        const TDGControl* root = list[0];
        const TDGControl* child = list[1];
        const QString d = QString::fromLatin1(direction);
        if (d == QLatin1String("Top to bottom"))
            EXPECT_LT(root->Top, child->Top);
        else if (d == QLatin1String("Left to right"))
            EXPECT_LT(root->Left, child->Left);
        else if (d == QLatin1String("Bottom to top"))
            EXPECT_GT(root->Top, child->Top);
        else
            EXPECT_GT(root->Left, child->Left);
    }
}

TEST_F(GraphVizLayoutTest, MissingEngineGivesTheMessageAndTheChainGoesOn)
{
    GraphVizEngineName = QStringLiteral("no-such-engine");
    EXPECT_FALSE(TBRNGraphVizLayout::LoadGraphVizLibrary());
    std::vector<TDGControl*> list{box(0, 0, 100, 60), box(0, 0, 100, 60), box(0, 0, 100, 60)};
    connect(list[0], list[1]);
    connect(list[1], list[2]);
    TBRNGraphVizLayout layout(&panel, QString());
    try {
        layout.LayoutControls(list);
        // Reached only when no exception came; a missing engine must not pass as a finished
        // layout.
        ADD_FAILURE() << "no failure";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(GraphVizMissingMessage));
    }
    // A fixed seed keeps the random part of the fallback the same from run to run.
    TBRNLayoutRandom random(7);
    // All boxes are piled on one spot again, so the check below shows that the method which took
    // over has really placed them.
    for (TDGControl* c : list)
        c->SetBounds(500, 500, 100, 60);
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random));
    expectNoOverlap(list);
}

TEST_F(GraphVizLayoutTest, ARunOverItsTimeLimitFailsAndTheChainGoesOnWithAWord)
{
    // A ring with chords, given a limit far below what the engine needs.
    std::vector<TDGControl*> list = ring(300, 300);
    GraphVizTimeLimitMs = 1;
    TBRNGraphVizLayout layout(&panel, QString());
    try {
        layout.LayoutControls(list);
        ADD_FAILURE() << "no failure";
    } catch (const EGraphVizTimeLimit& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("did not finish"))) << e.Message().toStdString();
    }
    // The chain says which method took over; another failure says nothing.
    testsupport::RecordingServices services;
    SetUserServices(&services);
    TBRNLayoutRandom random(7);
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random));
    expectNoOverlap(list);
    // Exactly one message, although the chain may try more than one method. It must name both the
    // limit that was passed and the method used instead.
    ASSERT_EQ(services.infos.size(), 1);
    EXPECT_TRUE(services.infos[0].startsWith(QLatin1String("The hierarchical layout did not finish within")))
        << services.infos[0].toStdString();
    EXPECT_TRUE(services.infos[0].endsWith(QLatin1String("The layered (Sugiyama) method was used instead.")))
        << services.infos[0].toStdString();
    // Now the failure is of the other kind: the limit is ample but the engine is missing. The list
    // is cleared so that only messages from this run would show.
    GraphVizTimeLimitMs = 30000;
    GraphVizEngineName = QStringLiteral("no-such-engine");
    services.infos.clear();
    EXPECT_NO_THROW(LayoutControlsWithFallback(&panel, lmGraphViz, list, nullptr, &random));
    EXPECT_TRUE(services.infos.isEmpty());
    SetUserServices(nullptr);
}

TEST_F(GraphVizLayoutTest, TablesReferencingEachOtherInRingsLayOutInRanksOfAFewLevels)
{
    // A ring of 400 through all tables with chords across it: left as it
    // is, the engine would stack the ring 400 ranks deep (and take minutes).
    const int n = 400;
    // 400 ring connectors and 400 * 2 / 5 = 160 chords, 560 in all. Chord 133 ends at box 134 and
    // so doubles a ring connector; both must appear in the graph text.
    std::vector<TDGControl*> list = ring(n, n * 2 / 5);
    TBRNGraphVizLayout layout(&panel, QStringLiteral("Top to bottom"));
    layout.Options = 0;
    ASSERT_NO_THROW(layout.LayoutControls(list));
    expectNoOverlap(list);
    std::set<int> ranks;
    // The boxes are equally high and the layout runs from top to bottom, so the number of
    // different tops stands for the number of ranks.
    for (const TDGControl* c : list)
        ranks.insert(c->Top);
    EXPECT_LT(ranks.size(), 40u);
    // The graph text itself is unchanged: every reference, with its label.
    EXPECT_EQ(layout.GraphText().count(QLatin1String(" -> ")), n + n * 2 / 5);
    EXPECT_EQ(layout.GraphText().count(QLatin1String("[label=\"e")), n + n * 2 / 5);
}

} // namespace
