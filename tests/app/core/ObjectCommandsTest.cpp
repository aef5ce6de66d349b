// The editing commands without the window: connections of every tool with
// their undo, deletions with and without questions, links, drops, zoom and
// the status line, over a small host that answers and records.
#include "CommandsFixture.h"

#include "app/core/AppDialogs.h"
#include "app/core/AppOptions.h"
#include "app/core/AppStartup.h"
#include "app/core/CommandState.h"
#include "app/core/ObjectCommands.h"
#include "diagram/core/DGEntityControl.h"
#include "diagram/core/DGMath.h"
#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/Services.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zView.h"
#include "project/BRNProject.h"
#include "project/BRNUndo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Both arguments are evaluated once, the expected one first, and kept in locals. The difference is
// worked out only when the texts are unequal, since the streamed part runs only on failure. The
// do-while makes the macro one statement, also after an if without braces.
#define EXPECT_SAME_TEXT(expected, actual)                                                                   \
    do {                                                                                                      \
        const QString e_ = (expected);                                                                        \
        const QString a_ = (actual);                                                                          \
        EXPECT_TRUE(e_ == a_) << testsupport::TextDiff(e_, a_);                                               \
    } while (false)

// Gives each test two tables, A at 40, 40 and B at 400, 40, and the commands under test on top of
// the base fixture's project, host and services. The base SetUp has to come first because adding
// tables needs its project. The positions matter: later tests work out expected coordinates from
// them.
class ObjectCommandsTest : public TCommandsProjectFixture {
protected:
    void SetUp() override
    {
        TCommandsProjectFixture::SetUp();
        a = addTable("A", 40, 40);
        b = addTable("B", 400, 40);
    }

    // Stands for choosing a tool and dragging from one object to another. Tool keeps its value
    // afterwards, so a test that calls Connect itself has to set it first.
    void connect(TDrawingTool tool, TBRNNamedObject* from, TBRNNamedObject* to)
    {
        commands.Tool = tool;
        commands.Connect(control(from), control(to));
    }

    // Built over the base class's host, which exists before this member does. The table pointers
    // below are not owned here, and a test that deletes a table and undoes it looks the table up
    // again.
    TObjectCommands commands{host};
    TBRNEntity* a = nullptr;
    TBRNEntity* b = nullptr;
};


TEST(ObjectCommandsNumbers, ZoomFitAndWheel)
{
    // The results fit cutting the zoom down to a multiple of ten and then stepping by ten: 95
    // becomes 90, then 100 going in or 80 going out. These functions set no limits themselves,
    // hence 210 and 0 below.
    EXPECT_EQ(TObjectCommands::ZoomInValue(95), 100);
    EXPECT_EQ(TObjectCommands::ZoomOutValue(95), 80);
    EXPECT_EQ(TObjectCommands::ZoomInValue(200), 210);   // the diagram refuses it
    EXPECT_EQ(TObjectCommands::ZoomOutValue(10), 0);
    // The fit is the smaller of the two ratios between window and extent. In the second row 800 /
    // 1600 gives 50 and 600 / 600 gives 100, so 50 wins. The fifth row would give 0.1 from its
    // width and ends at the lower limit.
    const struct {
        int w, h, l, t, r, b, current, expected;
    } fits[] = {
        {800, 600, 0, 0, 400, 200, 100, 200},      // capped at 200
        {800, 600, 0, 0, 1600, 600, 100, 50},
        {1, 100, 0, 0, 8, 1, 100, 12},            // 12.5: halves to the even neighbour
        {3, 100, 0, 0, 8, 1, 100, 38},            // 37.5
        {100, 100, 0, 0, 100000, 100, 77, 10},     // raised to 10
        {800, 600, 50, 50, 50, 50, 77, 77},        // no extent: the zoom stays
    };
    for (const auto& f : fits)
        EXPECT_EQ(TObjectCommands::FitZoom(f.w, f.h, f.l, f.t, f.r, f.b, f.current), f.expected) << f.w << " " << f.r;
    // Three lines at 12 pixels each make 36. A delta of -240 is twice as large but gives the same
    // 36 with the other sign, so only the direction of the delta counts.
    EXPECT_EQ(TObjectCommands::WheelStep(120, 3), 36);
    EXPECT_EQ(TObjectCommands::WheelStep(-240, 3), -36);
    EXPECT_EQ(TObjectCommands::WheelStep(0, 3), 0);
}

TEST_F(ObjectCommandsTest, ZoomCommandsOnTheDiagramAndFitOfAnEmptyDiagram)
{
    main->SetZoom(95);
    commands.ZoomIn();
    EXPECT_EQ(main->Zoom(), 100);
    main->SetZoom(200);
    commands.ZoomIn();
    EXPECT_EQ(main->Zoom(), 200);
    commands.ZoomTo100();
    EXPECT_EQ(main->Zoom(), 100);

    // Objects far from the origin: after the fit all of them are in the
    // window, also when the smallest zoom is still too large (then the
    // middle of them is).
    for (const int far : {3000, 60000}) {
        SCOPED_TRACE(far);
        main->SetClientSize(800, 600);
        // The diagram is made larger than the new position before the table is moved there. B
        // stays near the origin, so the extent runs from B to the far table.
        main->SetDiagramWidth(far + 2000);
        main->SetDiagramHeight(far + 2000);
        TDGControl* ca = main->FindObjectByID(a->ID)->AsControl();
        ca->SetBounds(far, far / 2, ca->Width, ca->Height);
        // The two passes start from different zooms, so a fit that measured the extent at the old
        // zoom would show up.
        main->SetZoom(far == 3000 ? 40 : 100);   // from any zoom
        commands.FitToView();
        // The extent in window pixels.
        const int z = main->Zoom();
        const int left = DGScale(main->GetObjectsLeft(false), z);
        const int right = DGScale(main->GetObjectsRight(false, false), z);
        const int top = DGScale(main->GetObjectsTop(false), z);
        const int bottom = DGScale(main->GetObjectsBottom(false, false), z);
        if (far == 3000) {
            EXPECT_GT(main->Zoom(), 10);
            EXPECT_GE(left, main->ScrollX);
            EXPECT_LE(right, main->ScrollX + 800);
            EXPECT_GE(top, main->ScrollY);
            EXPECT_LE(bottom, main->ScrollY + 600);
        } else {
            // At 60000 the extent is nearly 60000 wide and 800 pixels would need a zoom of about
            // 1. The limit of 10 leaves some 6000 pixels, so only the middle can be checked: 400
            // is half the window width, and 2 pixels are left for rounding.
            EXPECT_EQ(main->Zoom(), 10);
            EXPECT_NEAR((left + right) / 2, main->ScrollX + 400, 2);
        }
    }

    TBRNDiagram* empty = project->Diagrams->AddDiagram();
    // The fit works on the active diagram, so the empty one has to be made active first. Without
    // objects there is no extent to divide by, and its zoom of 70 must stay.
    project->Diagrams->SetActiveDiagram(empty);
    empty->SetClientSize(800, 600);
    empty->SetZoom(70);
    commands.FitToView();
    EXPECT_EQ(empty->Zoom(), 70);
}

// Each tool's connection is one undo action, and undo gives back the text
// before it byte for byte.
TEST_F(ObjectCommandsTest, ConnectionsAreOneActionEachAndUndoRestoresTheText)
{
    for (TDrawingTool tool : {dtIdentifying, dtNonIdentifying, dtManyToMany, dtSubCategory}) {
        SCOPED_TRACE(int(tool));
        // Taken anew in each pass. As the pass ends by undoing its connection, every tool starts
        // from the same two unconnected tables.
        const QString before = text();
        const int actions = host.Undo.Count();
        connect(tool, a, b);
        EXPECT_EQ(host.Undo.Count(), actions + 1);
        EXPECT_EQ(newestCaption(), QStringLiteral("add relationship"));
        EXPECT_FALSE(text() == before);
        undo();
        EXPECT_SAME_TEXT(before, text());
        EXPECT_EQ(host.Undo.Count(), actions);
    }
    // The commands only ask the host to select the pointer; they don't change Tool themselves. The
    // last tool of the loop is therefore still set, and the host has counted at least one request
    // for each of the four.
    EXPECT_EQ(commands.Tool, dtSubCategory);   // the window's host puts the pointer back
    EXPECT_GE(host.PointerSelected, 4);
}

TEST_F(ObjectCommandsTest, RelationshipMigratesTheKeyAndCycleIsRefused)
{
    // A non-identifying relationship brings A's key into B as an ordinary column, outside B's
    // primary key.
    connect(dtNonIdentifying, a, b);
    ASSERT_NE(b->FindAttributeByName(QStringLiteral("A_ID")), nullptr);
    EXPECT_FALSE(b->FindAttributeByName(QStringLiteral("A_ID"))->IsPrimaryKey());

    // With A as identifying parent of B, the reverse connection would close a circle of keys. The
    // text and the action count are taken after this step, so they show that the refused attempt
    // left nothing behind in the model or the undo list.
    connect(dtIdentifying, a, b);
    const QString before = text();
    const int actions = host.Undo.Count();
    try {
        connect(dtIdentifying, b, a);
        ADD_FAILURE() << "no error";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Recursive relationship."));
    }
    EXPECT_SAME_TEXT(before, text());
    EXPECT_EQ(host.Undo.Count(), actions);
}

TEST_F(ObjectCommandsTest, ManyToManyNamesTheNewTableAndPlacesTheSelfCase)
{
    connect(dtManyToMany, a, b);
    // The same pair again: the name A_B is taken by now, so the second table gets a number and
    // becomes A_B2.
    connect(dtManyToMany, a, b);
    auto* first = static_cast<TBRNEntity*>(project->DataDictionary->FindEntity(QStringLiteral("A_B")));
    auto* second = static_cast<TBRNEntity*>(project->DataDictionary->FindEntity(QStringLiteral("A_B2")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both keys migrate into the new table's key.
    EXPECT_TRUE(first->FindAttributeByName(QStringLiteral("A_ID"))->IsPrimaryKey());
    EXPECT_TRUE(first->FindAttributeByName(QStringLiteral("B_ID"))->IsPrimaryKey());
    // The new table is placed halfway between the two: (40 + 400) / 2 = 220.
    EXPECT_EQ(control(first)->Left, (40 + 400) / 2);

    connect(dtManyToMany, a, a);
    auto* self = project->DataDictionary->FindEntity(QStringLiteral("A_A"));
    ASSERT_NE(self, nullptr);
    // Halfway between A and itself would be 40, right on top of A; the self case is placed at 30,
    // 30 instead.
    EXPECT_EQ(control(self)->Left, 30);
    EXPECT_EQ(control(self)->Top, 30);
}

TEST_F(ObjectCommandsTest, SubCategoryErrors)
{
    connect(dtSubCategory, a, b);
    QList<TBRNNamedObject*> subs;
    project->DataDictionary->GetSubCategories(subs);
    ASSERT_EQ(subs.size(), 1);
    const QString before = text();
    // The first case makes the existing subcategory the child, the second uses one table as both
    // ends. Each must fail with its own message and leave the text as it was.
    const struct {
        TDGControl* from;
        TDGControl* to;
        const char* error;
    } cases[] = {
        {control(a), control(subs[0]), "Unable to create a relationship with a subcategory as child."},
        {control(a), control(a), "Self referencing subcategory not allowed."},
    };
    for (const auto& c : cases) {
        commands.Tool = dtSubCategory;
        try {
            commands.Connect(c.from, c.to);
            ADD_FAILURE() << c.error;
        } catch (const EBRNException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.error));
        }
        EXPECT_SAME_TEXT(before, text());
    }
    commands.Tool = dtManyToMany;
    // The other tools refuse a subcategory too, as the parent of a many-to-many and as the child
    // of an identifying relationship. Only the exception type is checked here, not the message.
    EXPECT_THROW(commands.Connect(control(subs[0]), control(a)), EBRNException);
    commands.Tool = dtIdentifying;
    EXPECT_THROW(commands.Connect(control(a), control(subs[0])), EBRNException);
    EXPECT_SAME_TEXT(before, text());
}

TEST_F(ObjectCommandsTest, DeletingWithAndWithoutQuestionsAndUndo)
{
    connect(dtNonIdentifying, a, b);
    // Drops the action of the connection, so that a count of 0 after the undo means the deletion
    // was recorded as exactly one action.
    host.Undo.Clear();
    const QString before = text();

    // Confirmations off: no question.
    main->Selection.Clear();
    main->SelectObject(control(a), false);
    // No control is passed, so what gets deleted comes from the diagram's selection.
    EXPECT_TRUE(commands.DeleteSelectionCommand(nullptr));
    EXPECT_TRUE(services.Questions.isEmpty());
    EXPECT_EQ(project->DataDictionary->FindEntity(QStringLiteral("A")), nullptr);
    // The relationship goes with its parent table, and the column it had brought into B goes with
    // the relationship.
    EXPECT_EQ(b->FindAttributeByName(QStringLiteral("A_ID")), nullptr);
    EXPECT_EQ(newestCaption(), QStringLiteral("delete object(s)"));
    undo();
    EXPECT_SAME_TEXT(before, text());
    EXPECT_EQ(host.Undo.Count(), 0);

    // Confirmations on: the question names the one object; No keeps it.
    AppOptions().ConfirmDeletions = true;
    services.Answer = false;
    // The deletion and its undo may have replaced the object, so the old pointer is not used
    // again; the table is looked up by name.
    a = static_cast<TBRNEntity*>(project->DataDictionary->FindEntity(QStringLiteral("A")));
    main->SelectObject(control(a), false);
    EXPECT_FALSE(commands.DeleteSelectionCommand(control(a)));
    // value(0) gives an empty string if no question was asked, so the test then fails on the
    // comparison instead of an index out of range.
    EXPECT_EQ(services.Questions.value(0), QStringLiteral("Are you sure that you want to delete entity \"A\"?"));
    EXPECT_EQ(host.Undo.Count(), 0);
    EXPECT_SAME_TEXT(before, text());

    // The main diagram is refused also without questions.
    AppOptions().ConfirmDeletions = false;
    try {
        commands.DeleteDiagram(main, true);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("You can not delete the main diagram."));
    }
}

TEST_F(ObjectCommandsTest, DeletingSeveralSkipsWhatWentWithAnEarlierOne)
{
    connect(dtIdentifying, a, b);
    QList<TBRNNamedObject*> rels;
    project->DataDictionary->GetRelationships(rels);
    ASSERT_EQ(rels.size(), 1);
    // The relationship is selected between the two tables. When its turn comes it has already gone
    // with B, and the command must pass over it instead of deleting it a second time.
    main->Selection.Clear();
    // The relationship goes with the first table deleted (last first: B, then A).
    for (TDGObject* o : {static_cast<TDGObject*>(control(a)), main->FindObjectByID(rels[0]->ID),
                         static_cast<TDGObject*>(control(b))})
        main->SelectObject(o, false);
    const QString before = text();
    EXPECT_TRUE(commands.DeleteSelectionCommand(nullptr));
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    EXPECT_TRUE(entities.isEmpty());
    // A single undo has to bring back both tables and the relationship, so the whole selection is
    // one action.
    undo();
    EXPECT_SAME_TEXT(before, text());
}

TEST_F(ObjectCommandsTest, DeleteFromTheSubDiagramOnlyKeepsTheModel)
{
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    project->Diagrams->CopyControlsToDiagram({main->FindObjectByID(a->ID), main->FindObjectByID(b->ID)}, sub);
    project->Diagrams->SetActiveDiagram(sub);
    sub->SelectObject(control(a, sub), false);
    sub->SelectObject(control(b, sub), false);
    // This answer picks the first button, "Delete from Diagram". The controls leave the sub
    // diagram, while those on the main diagram and the tables in the model stay.
    host.ButtonAnswer = 6;
    EXPECT_TRUE(commands.DeleteSelectionCommand(nullptr));
    ASSERT_EQ(host.ButtonQuestions.size(), 1);
    EXPECT_TRUE(host.ButtonQuestions[0].startsWith(QStringLiteral("+Delete from &Diagram,&Delete from &Project,&Cancel | "
                                                                   "Do you want to delete the selected entities(s)")));
    EXPECT_EQ(sub->ControlCount(), 0);
    EXPECT_NE(control(a), nullptr);
    EXPECT_NE(control(b), nullptr);
    EXPECT_NE(project->DataDictionary->FindEntity(QStringLiteral("A")), nullptr);
}

// An entity placed by the tool: kept as created without an editor, gone
// without a trace when its editor is cancelled.
TEST_F(ObjectCommandsTest, InsertClickWithAMissingOrCancelledEditor)
{
    commands.Tool = dtEntity;
    // The press is in window pixels and the diagram is at 200 percent, so the table lands at half
    // the values: 200 becomes 100 and 300 becomes 150.
    commands.LastPress = TPoint{200, 300};
    main->SetZoom(200);
    commands.InsertClick();
    QList<TBRNNamedObject*> entities;
    project->DataDictionary->GetEntities(entities);
    ASSERT_EQ(entities.size(), 3);
    EXPECT_EQ(control(entities.last())->Left, 100);
    EXPECT_EQ(control(entities.last())->Top, 150);
    EXPECT_EQ(newestCaption(), QStringLiteral("add entity"));
    // A missing editor passes silently when placing an entity; asking to edit a relationship
    // without an editor does tell the user, as a later test shows.
    EXPECT_TRUE(services.Infos.isEmpty());

    const QString before = text();
    const int actions = host.Undo.Count();
    int opened = 0;
    // Returning false stands for Cancel. The entity exists while its editor is open, so cancelling
    // has to remove both the entity and its undo action.
    AppDialogs().EditEntity = [&](TBRNEntity*, TBRNNamedObject*, QList<TBRNEntity*>&, int, int) {
        ++opened;
        return false;
    };
    commands.InsertClick();
    EXPECT_EQ(opened, 1);
    EXPECT_SAME_TEXT(before, text());
    EXPECT_EQ(host.Undo.Count(), actions);
}

TEST_F(ObjectCommandsTest, ObjectLinksAndMissingEditors)
{
    QStringList edited;
    // Notes the name and page of each entity to be edited and returns false, so the links change
    // nothing in the model.
    AppDialogs().EditEntity = [&](TBRNEntity* e, TBRNNamedObject*, QList<TBRNEntity*>&, int, int page) {
        edited << e->GetName() + QStringLiteral("@") + QString::number(page);
        return false;
    };
    // A colon in the name shows that a link is split at its first colon only. The links below also
    // vary in case and spaces: "object:b" with blanks around it finds B, and "OBJECT: X:Y" finds
    // this table.
    a->SetName(QStringLiteral("X:Y"));
    commands.OpenObjectLink(QStringLiteral("  object:b "));
    commands.OpenObjectLink(QStringLiteral("OBJECT: X:Y"));
    EXPECT_EQ(edited, (QStringList{QStringLiteral("B@1"), QStringLiteral("X:Y@1")}));

    TBRNDiagram* second = project->Diagrams->AddDiagram();
    second->SetDiagramName(QStringLiteral("Sales"));
    commands.OpenObjectLink(QStringLiteral("diagram:Sales"));
    EXPECT_EQ(project->GetActiveDiagram(), second);
    EXPECT_EQ(host.DiagramChanges, 1);

    // A link that starts with neither prefix is handed to the host as it stands.
    commands.OpenObjectLink(QStringLiteral("https://example.org/x"));
    EXPECT_EQ(host.Opened, QStringList{QStringLiteral("https://example.org/x")});

    // A relationship's editor is missing: the user is told.
    connect(dtNonIdentifying, a, b);
    QList<TBRNNamedObject*> rels;
    project->DataDictionary->GetRelationships(rels);
    EXPECT_FALSE(commands.EditObject(rels[0], 0));
    EXPECT_EQ(services.Infos.size(), 1);
}

TEST_F(ObjectCommandsTest, DropsOfEntitiesViewsAndPackages)
{
    TBRNDiagram* sub = project->Diagrams->AddDiagram();
    project->Diagrams->SetActiveDiagram(sub);
    const QString start = text();

    commands.Drop(a->ID, 100, 60);
    EXPECT_EQ(newestCaption(), QStringLiteral("add object to diagram"));
    ASSERT_NE(control(a, sub), nullptr);
    EXPECT_EQ(control(a, sub)->Left, 100);
    try {
        // The spot is empty, but A is already on this diagram; the refusal depends on the entity,
        // not on the place.
        commands.Drop(a->ID, 600, 600);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Entity \"A\" already on this diagram"));
    }
    // Taken from the control itself, so the point lies on A whatever size the control has. An
    // entity dropped on another entity is refused.
    const TPoint inside = control(a, sub)->GetCenter();
    try {
        commands.Drop(b->ID, inside.X, inside.Y);
        ADD_FAILURE();
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to drag entity \"B\" into entity \"A\""));
    }
    TBRNNamedObject* view = project->AddNewObject(ClassOf<TBRNView>(), main, 700, 40);
    // A view passes CanDrop, yet the drop below leaves the project text as it was. An unknown id
    // is turned down by CanDrop already.
    EXPECT_TRUE(commands.CanDrop(view->ID));
    const QString withView = text();
    commands.Drop(view->ID, 300, 300);
    EXPECT_SAME_TEXT(withView, text());
    EXPECT_FALSE(commands.CanDrop(QStringLiteral("no such id")));

    // One undo takes A off the sub diagram again, which works only if the refused drops, the view
    // added directly and its drop recorded no action after A's.
    host.Undo.Undo(project);
    EXPECT_EQ(control(a, sub), nullptr);

    // A package: inherited once, refused the second time.
    TBRNPackages* store = TBRNPackages::ForDataDictionary(project->DataDictionary.get());
    ASSERT_NE(store, nullptr);
    // The package is filled directly in the model, without the commands. Its single item accounts
    // for the one extra column expected after the drop.
    auto* package = static_cast<TBRNPackage*>(store->Packages.AddNew(ClassOf<TBRNPackage>(), true, store));
    package->SetName(QStringLiteral("audit"));
    package->AddItem()->SetName(QStringLiteral("CREATED_AT"));
    // The undo above removed A from this diagram, so it is dropped again; a package applies to the
    // entity under the drop point.
    commands.Drop(a->ID, 100, 60);
    const TPoint onA = control(a, sub)->GetCenter();
    host.ButtonAnswer = 6;   // Inherit
    const int columns = a->AttributeCount();
    commands.Drop(package->ID, onA.X, onA.Y);
    EXPECT_EQ(a->AttributeCount(), columns + 1);
    EXPECT_EQ(newestCaption(), QStringLiteral("apply attribute package"));
    EXPECT_TRUE(host.ButtonQuestions.last().contains(
        QStringLiteral("You're about to add attribute package \"audit\" to entity \"A\". Inherit or copy the attributes?")));
    // The answer is still Inherit, and the same package can't be inherited twice by one entity.
    EXPECT_THROW(commands.Drop(package->ID, onA.X, onA.Y), EBRNException);
    // With Cancel the same drop raises no error, although the package is already inherited: the
    // refusal depends on the answer given.
    host.ButtonAnswer = 2;   // Cancel changes nothing
    const QString cancelled = text();
    commands.Drop(package->ID, onA.X, onA.Y);
    EXPECT_SAME_TEXT(cancelled, text());

    // A package on empty space: a new table with the package's columns.
    commands.Drop(package->ID, 600, 500);
    EXPECT_TRUE(newestCaption().startsWith(QStringLiteral("Add entity to diagram: ")));
    (void)start;
}

TEST_F(ObjectCommandsTest, StatusLineEscapesNamesAndUndoCaption)
{
    // The name holds all three characters that need escaping. It appears twice in the status line,
    // in the link target and as the visible text, and both must read A&lt;b&gt;&amp; or the name
    // would be taken for markup.
    a->SetName(QStringLiteral("A<b>&"));
    connect(dtNonIdentifying, a, b);
    QList<TBRNNamedObject*> rels;
    project->DataDictionary->GetRelationships(rels);
    const QString status = TObjectCommands::StatusText(main->FindObjectByID(rels[0]->ID));
    EXPECT_TRUE(status.contains(QStringLiteral("OBJECT:A&lt;b&gt;&amp;\">A&lt;b&gt;&amp;</A>"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("<b>&")));
    EXPECT_TRUE(status.contains(QStringLiteral(" [0:N]  -  [0:1] ")));
    EXPECT_EQ(TObjectCommands::StatusText(nullptr), QString());

    EXPECT_EQ(TObjectCommands::UndoCaption(host.Undo), QStringLiteral("Undo add relationship"));
    undo();
    // The connection was the only recorded action; the rename went straight to the model. With the
    // list empty, the caption is the bare word.
    EXPECT_EQ(TObjectCommands::UndoCaption(host.Undo), QStringLiteral("Undo"));
}

TEST_F(ObjectCommandsTest, MovesAndConnectorMovesAreRecorded)
{
    connect(dtNonIdentifying, a, b);
    const QString before = text();
    main->Selection.Clear();
    main->SelectObject(control(a), false);
    // Has to be called before the control moves, because it records the state that undo goes back
    // to. Called afterwards, it would keep the new position and the undo would change nothing.
    commands.SelectionMoved(&main->Selection);
    control(a)->MoveBy(50, 70);
    control(a)->Changed();
    EXPECT_EQ(newestCaption(), QStringLiteral("move objects"));
    undo();
    EXPECT_SAME_TEXT(before, text());

    QList<TBRNNamedObject*> rels;
    project->DataDictionary->GetRelationships(rels);
    TDGConnector* k = main->FindObjectByID(rels[0]->ID)->AsConnector();
    ASSERT_NE(k, nullptr);
    const int actions = host.Undo.Count();
    commands.ConnectorMoved(k);
    EXPECT_EQ(newestCaption(), QStringLiteral("move relationship"));
    // ConnectorMoved has already added an action when the drag starts. Since the connector didn't
    // move, ending the drag takes that action out again, and the count returns to where it was.
    commands.ConnectorMoveEnded(k);   // released where it was
    EXPECT_EQ(host.Undo.Count(), actions);
}

// Without an active diagram the tools, zoom and display commands are off;
// commands whose only dialog is not built are off.
TEST(ObjectCommandsState, DiagramCommandsNeedADiagramAndDialogCommandsTheirDialog)
{
    TCommandStateInput input;
    input.HasProject = true;
    input.HasDiagram = false;
    // A fresh set of dialogs has no callbacks assigned, so the commands that depend on one are
    // listed here as unbuilt.
    input.UnbuiltDialogCommands = UnbuiltDialogCommands(TAppDialogs());
    TCommandState state = ComputeCommandState(input);
    for (const char* name : {"ToolButtonClick_1", "sbToolHand1Click", "mnuInsertEntityClick", "mnuZoomInClick",
                             "mnuFittoviewClick", "mnuAttributeDisplayLevel", "mnuIndicators", "mnuDiagramClick",
                             "mnuDomainsClick"})
        EXPECT_FALSE(state.IsEnabled(QString::fromLatin1(name))) << name;
    // Saving needs a project but neither a diagram nor a dialog, so it stays enabled.
    EXPECT_TRUE(state.IsEnabled(QStringLiteral("mnuSaveProjectClick")));

    input.HasDiagram = true;
    TAppDialogs built;
    // Assigning a callback is what counts as built; it isn't called here. The list must then be
    // worked out again, as the input keeps the result and not the dialogs.
    built.EditDiagramProperties = [](TBRNDiagram*, int) { return true; };
    input.UnbuiltDialogCommands = UnbuiltDialogCommands(built);
    state = ComputeCommandState(input);
    for (const char* name : {"ToolButtonClick_1", "mnuZoomInClick", "mnuAttributeDisplayLevel", "mnuDiagramClick"})
        EXPECT_TRUE(state.IsEnabled(QString::fromLatin1(name))) << name;
    // A diagram alone is not enough for this command: its own dialog is still unassigned.
    EXPECT_FALSE(state.IsEnabled(QStringLiteral("mnuDomainsClick")));
}

} // namespace
