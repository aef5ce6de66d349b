// The automatic layout on generated schemas of 40, 500 and 2,000 tables, for
// each method: no two tables overlap (shadows included), every table lies
// inside the diagram (which grows when the result is larger) and every
// relationship is routed, in the diagram and in the project saved and opened
// again.
#include "LayoutSchemas.h"

#include "diagram/core/zAutoLayout.h"
#include "diagram/core/zGraphVizLayout.h"
#include "foundation/FileUtils.h"
#include "foundation/zSettingsList.h"
#include "model/ModelStartup.h"
#include "project/BRNDiagrams.h"
#include "project/BRNProject.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

const char* layoutMethodName(int method)
{
    return method == lmLinear ? "linear" : method == lmSugiyama ? "layered" : "hierarchical";
}

std::map<QString, TRect> controlBounds(const TDGPanel& diagram)
{
    std::map<QString, TRect> result;
    for (int i = 0; i < diagram.ControlCount(); ++i) {
        const TDGControl* c = diagram.GetControl(i);
        result[c->ModelObject()->ID] = TRect{c->Left, c->Top, c->Left + c->Width, c->Top + c->Height};
    }
    return result;
}

class LayoutSizesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        SetAppFolder(testsupport::sourceDir());
        InitializeModel();
    }
    void TearDown() override { SetAppFolder(QString()); }

    // Lays a generated schema out with one method (no fallback: a failing
    // method fails the test) and checks the diagram, then (when asked: it
    // takes longer than the layout) the project saved and opened again.
    void check(int n, TLayoutSchemaShape shape, int method, bool saveAndOpen)
    {
        SCOPED_TRACE(testing::Message() << n << " tables, " << LayoutSchemaShapeName(shape) << ", "
                                        << layoutMethodName(method));
        TBRNProject project;
        TBRNDiagram* main = project.Diagrams->AddMainDiagram();
        std::vector<TDGControl*> controls = BuildLayoutSchema(*project.DataDictionary, *main, n, shape);
        TBRNSettingsList settings;
        if (shape == lssSchemas) {
            settings.SetValue(QStringLiteral("AutoLayoutGrouping"), QStringLiteral("Schema name and connected objects"));
            settings.SetValue(QStringLiteral("AutoLayoutMinControlsPerGroup"), QStringLiteral("1"));
        }
        TBRNLayoutRandom random(7);
        {
            const TDGRelationsScope relations(project.DataDictionary.get());
            ASSERT_NO_THROW(LayoutControlsInGroups(main, method, controls, &settings, &random));
        }
        const TLayoutFaults faults = CheckLaidOutDiagram(*main);
        EXPECT_EQ(faults.Overlaps, 0);
        EXPECT_EQ(faults.Outside, 0);
        EXPECT_EQ(faults.Unrouted, 0);
        EXPECT_GE(main->DiagramWidth, TBRNDiagram::DefaultDiagramWidth);
        EXPECT_GE(main->DiagramHeight, TBRNDiagram::DefaultDiagramHeight);
        const bool grew = main->DiagramWidth > TBRNDiagram::DefaultDiagramWidth ||
                          main->DiagramHeight > TBRNDiagram::DefaultDiagramHeight;
        // A result that fits leaves the diagram as it was.
        if (main->GetObjectsRight(false, true) + LayoutDiagramMargin <= TBRNDiagram::DefaultDiagramWidth &&
            main->GetObjectsBottom(false, true) + LayoutDiagramMargin <= TBRNDiagram::DefaultDiagramHeight)
            EXPECT_FALSE(grew);

        if (!saveAndOpen)
            return;
        const QString file = dir.filePath(QStringLiteral("layout %1 %2 %3.tvk").arg(n).arg(int(shape)).arg(method));
        project.SetFileName(file);
        project.Save();
        TBRNProject again;
        again.OpenFile(file);
        TBRNDiagram* reread = again.Diagrams->GetMainDiagram();
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->DiagramWidth, main->DiagramWidth);
        EXPECT_EQ(reread->DiagramHeight, main->DiagramHeight);
        EXPECT_EQ(controlBounds(*reread), controlBounds(*main));
        const TLayoutFaults saved = CheckLaidOutDiagram(*reread);
        EXPECT_EQ(saved.Overlaps, 0);
        EXPECT_EQ(saved.Outside, 0);
        EXPECT_EQ(saved.Unrouted, 0);
    }
};

const TLayoutSchemaShape kShapes[] = {lssTree, lssCycles, lssUnconnected, lssSchemas};
const int kMethods[] = {lmLinear, lmSugiyama, lmGraphViz};

TEST_F(LayoutSizesTest, FortyTablesEveryShapeAndMethod)
{
    for (TLayoutSchemaShape shape : kShapes)
        for (int method : kMethods)
            check(40, shape, method, true);
}

TEST_F(LayoutSizesTest, FiveHundredTablesEveryShapeAndMethod)
{
    // Each shape saved and opened again after one of the methods, in turn.
    for (TLayoutSchemaShape shape : kShapes)
        for (int method : kMethods)
            check(500, shape, method, (int(shape) + method) % 3 == 0);
}

TEST_F(LayoutSizesTest, TwoThousandTablesEveryMethod)
{
    // Each method once, on a shape that takes it long enough (the ring with
    // the hierarchical method needs the diagram most to grow).
    check(2000, lssCycles, lmLinear, false);
    check(2000, lssTree, lmSugiyama, false);
    check(2000, lssSchemas, lmSugiyama, false);
    check(2000, lssCycles, lmGraphViz, true);
}

} // namespace
