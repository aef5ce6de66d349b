/*
 * Checks that undo takes a project back to the exact text it had before an edit. An edit runs
 * between BeginAction and EndAction: it hands the objects to the recorders, changes them, and the
 * records become one action in the list. Undo then plays the newest action back and drops it.
 * State has to be recorded before it changes, while an added object is recorded once it exists.
 * Further tests cover objects that came back by another way, the length of the history, cancelled
 * actions and the moments when undo is refused.
 */
#include "ProjectFixture.h"

#include "diagram/core/DGConnector.h"
#include "diagram/core/DGEntityControl.h"
#include "foundation/TaggedText.h"
#include "foundation/gfx/Colors.h"
#include "project/BRNUndo.h"

#include <functional>

namespace {

// Puts settings, data dictionary, diagrams and labels into one text, so one comparison covers them
// all. A difference that is not written to this text goes unnoticed.
QString ProjectText(TBRNProject& p)
{
    return BuildVersionText(QString(), p.ProjectSettings.get(), p.DataDictionary.get(), p.Diagrams.get(),
                            p.Labels.get());
}

// Finds the drawn object on one diagram by the ID of its model object. Callers use the result
// without a check, so the object must be drawn on that diagram.
TDGObject* Control(TBRNDiagram* d, const TBRNNamedObject* object) { return d->FindObjectByID(object->ID); }

// Every drawn object of a model object on every diagram, recorded as deleted.
void RecordControlsDeleted(TBRNUndoList& undo, TBRNProject& p, const TBRNNamedObject* object)
{
    // The list is complete before the first record is made. Call this while the drawn objects
    // still exist, that is, before the model object is deleted.
    std::vector<TDGObject*> controls;
    p.Diagrams->GetControlsOfObject(object->ID, controls);
    for (TDGObject* c : controls)
        undo.RecordDelete(c);
}

} // namespace

// Each kind of edit, recorded as the commands record it, is taken back to
// the very text the project had before.
TEST_F(ProjectTest, UndoOfEveryKindOfEditGivesBackTheSameProjectText)
{
    using Edit = std::function<void(TBRNProject&, TBRNUndoList&)>;
    // Each row runs on a project of its own, so rows cannot influence each other. An edit must
    // change the project text, or the loop below reports it, and it must leave opening and closing
    // the action to the loop.
    const struct {
        const char* caption;
        Edit edit;
    } edits[] = {
        {"add entity",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNDiagram* main = p.Diagrams->GetMainDiagram();
             TBRNNamedObject* e = p.AddNewObject(ClassOf<TBRNEntity>(), main, 600, 600);
             // The model object and its drawn object are separate objects, and each needs its own
             // record. Both exist by now, since AddNewObject makes the pair.
             u.RecordAdd(e);
             u.RecordAdd(Control(main, e));
         }},
        {"edit entity",
         [](TBRNProject& p, TBRNUndoList& u) {
             auto* e = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
             u.RecordChange(e);
             e->SetDescription(QStringLiteral("changed"));
             e->AddAttribute()->SetName(QStringLiteral("EXTRA"));
             // By now the description is "changed" and EXTRA exists. If this state replaced the
             // first one, undo would stop here and the text would differ from the start.
             u.RecordChange(e); // a second record keeps the first state
             e->GetAttribute(0)->SetName(QStringLiteral("KEY"));
         }},
        {"delete entity",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNNamedObject* orders = Entity(p, "ORDERS");
             QList<TBRNNamedObject*> relationships;
             p.DataDictionary->GetRelationships(relationships);
             // The Delete call at the end is the only one that removes anything, so all records
             // come before it. Drawn objects go ahead of their model object, and relationships
             // ahead of the entity.
             for (TBRNNamedObject* r : relationships) {
                 RecordControlsDeleted(u, p, r);
                 u.RecordDelete(r);
             }
             RecordControlsDeleted(u, p, orders);
             u.RecordDelete(orders);
             p.DataDictionary->Delete(orders);
         }},
        {"delete object(s)",
         [](TBRNProject& p, TBRNUndoList& u) {
             TDGObject* c = Control(p.Diagrams->GetMainDiagram(), Entity(p, "CUSTOMER"));
             QList<TBRNNamedObject*> relationships;
             p.DataDictionary->GetRelationships(relationships);
             // Only drawn objects are recorded here, the connector and then the entity's box. The
             // entity and the relationship stay in the data dictionary.
             u.RecordDelete(Control(p.Diagrams->GetMainDiagram(), relationships.front()));
             u.RecordDelete(c);
             c->Delete();
         }},
        {"move objects",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNDiagram* main = p.Diagrams->GetMainDiagram();
             TDGObject* c = Control(main, Entity(p, "CUSTOMER"));
             // RecordMove takes the selection, so the object has to be selected first, and
             // recorded before Left and Top change.
             main->SelectObject(c, false);
             u.RecordMove(main->Selection);
             c->AsControl()->Left += 70;
             c->AsControl()->Top += 20;
             c->Changed();
         }},
        {"change color",
         [](TBRNProject& p, TBRNUndoList& u) {
             TDGObject* c = Control(p.Diagrams->GetMainDiagram(), Entity(p, "CUSTOMER"));
             // Brush and font are recorded apart, and an edit that changes both needs both
             // records.
             u.RecordBrush(c);
             u.RecordFont(c);
             c->AsControl()->SetBrush(TBrush{bsSolid, TColor(clRed)});
             TFont font = c->Font;
             font.Size = 14;
             c->SetFont(font);
         }},
        {"change line color",
         [](TBRNProject& p, TBRNUndoList& u) {
             QList<TBRNNamedObject*> relationships;
             p.DataDictionary->GetRelationships(relationships);
             TDGConnector* k = Control(p.Diagrams->GetMainDiagram(), relationships.front())->AsConnector();
             u.RecordPen(k);
             TPen pen = k->Pen;
             pen.Color = TColor(clBlue);
             pen.Width = 3;
             k->SetPen(pen);
         }},
        {"change attribute colors",
         [](TBRNProject& p, TBRNUndoList& u) {
             auto* c = dynamic_cast<TDGEntityControl*>(Control(p.Diagrams->GetMainDiagram(), Entity(p, "ORDERS")));
             u.RecordAttributeColors(c);
             // The color is set on the drawn entity under the attribute's ID; the attribute itself
             // is not touched.
             c->SetAttributeColorOf(static_cast<TBRNEntity*>(Entity(p, "ORDERS"))->GetAttribute(0)->ID,
                                    TColor(clGreen));
         }},
        {"add diagram",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNDiagram* d = p.Diagrams->AddDiagram();
             u.RecordAdd(d);
             p.Diagrams->SetActiveDiagram(p.Diagrams->GetMainDiagram());
         }},
        {"edit diagram",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNDiagram* d = p.Diagrams->FindByName(QStringLiteral("Orders"));
             u.RecordChange(d);
             d->SetDiagramName(QStringLiteral("Renamed"));
         }},
        {"delete diagram",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNDiagram* d = p.Diagrams->FindByName(QStringLiteral("Orders"));
             std::vector<TDGObject*> list;
             d->GetAllObjects(list);
             // The drawn objects are recorded first, then the diagram, and all of it before
             // Release. Neither d nor the listed objects may be used after that call.
             for (TDGObject* o : list)
                 u.RecordDelete(o);
             u.RecordDelete(d);
             d->Release();
             p.Diagrams->SetActiveDiagram(p.Diagrams->GetMainDiagram());
         }},
        {"rename",
         [](TBRNProject& p, TBRNUndoList& u) {
             TBRNNamedObject* e = Entity(p, "CUSTOMER");
             u.RecordRename(e);
             e->SetName(QStringLiteral("CLIENT"));
         }},
        {"changing schema/owner",
         [](TBRNProject& p, TBRNUndoList& u) {
             auto* e = static_cast<TBRNDatabaseObject*>(Entity(p, "CUSTOMER"));
             // Takes the old schema name as an argument, so the call has to stand before the
             // assignment.
             u.RecordSchemaChange(e, e->SchemaName);
             e->SchemaName = QStringLiteral("sales");
         }},
    };
    for (const auto& c : edits) {
        SCOPED_TRACE(c.caption);
        TBRNProject p;
        BuildSmallProject(p);
        TBRNUndoList undo;
        // Undo does nothing without a data dictionary, so it is set before the edit runs.
        undo.DataDictionary = p.DataDictionary.get();
        const QString before = ProjectText(p);
        undo.BeginAction();
        c.edit(p, undo);
        undo.EndAction(QLatin1String(c.caption), true);
        // However many records an edit makes, the user gets a single step to undo.
        ASSERT_EQ(undo.Count(), 1);
        EXPECT_EQ(undo.GetAction(0)->Caption, QLatin1String(c.caption));
        // Makes sure the edit had an effect; otherwise the last comparison would prove nothing.
        EXPECT_NE(ProjectText(p), before);
        int undone = 0;
        undo.OnUndone = [&](TBRNUndoList*) { ++undone; };
        undo.Undo(&p);
        EXPECT_EQ(undone, 1);
        EXPECT_EQ(undo.Count(), 0);
        EXPECT_EQ(ProjectText(p), before);
    }
}

TEST_F(ProjectTest, UndoNeverMakesASecondObjectWithTheSameID)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNUndoList undo;
    undo.DataDictionary = p.DataDictionary.get();
    TBRNNamedObject* view = p.DataDictionary->FindFirstOfClass(ClassOf<TBRNView>());
    const QString id = view->ID;
    // Has to be taken before the deletion, after which view must not be used.
    const QString text = view->WriteElement(QString());
    undo.BeginAction();
    undo.RecordDelete(view);
    p.DataDictionary->Delete(view);
    undo.EndAction(QStringLiteral("delete object(s)"), true);
    // The object came back another way (a paste of the same text, say).
    TBRNNamedObject* back = p.DataDictionary->AddNew(ClassOf<TBRNView>(), true);
    back->ReadProperties(text);
    // The text carries the ID, so the new object takes over the old one. Without equal IDs the
    // count below would say nothing about duplicates.
    ASSERT_EQ(back->ID, id);
    undo.Undo(&p);
    int withID = 0;
    for (TBRNNamedObject* o : *p.DataDictionary)
        withID += o->ID == id ? 1 : 0;
    EXPECT_EQ(withID, 1);
}

TEST_F(ProjectTest, UndoHistoryCapCancelAndIdleRules)
{
    TBRNProject p;
    BuildSmallProject(p);
    TBRNUndoList undo;
    undo.DataDictionary = p.DataDictionary.get();
    int ended = 0;
    undo.OnActionEnded = [&](TBRNUndoList*) { ++ended; };
    // Runs 31 actions, "step 0" to "step 30", against a limit of 30. The newest is at index 0, and
    // "step 0" has dropped out, so index 29 holds "step 1". Actions without a single record count
    // as well.
    for (int i = 0; i < 31; ++i) {
        undo.BeginAction();
        undo.EndAction(QStringLiteral("step %1").arg(i), true);
    }
    EXPECT_EQ(ended, 31);
    ASSERT_EQ(undo.Count(), 30);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("step 30"));
    EXPECT_EQ(undo.GetAction(29)->Caption, QStringLiteral("step 1"));
    // Also empties the list, which the counts further down rely on.
    for (int i = 0; i < 30; ++i)
        undo.Undo(&p);
    EXPECT_EQ(undo.Count(), 0);

    // A failed command keeps no half action; recorders outside an action add nothing.
    undo.RecordChange(Entity(p, "CUSTOMER"));
    undo.BeginAction();
    undo.RecordChange(Entity(p, "CUSTOMER"));
    // False marks the command as failed: its records are thrown away and recording ends.
    undo.EndAction(QStringLiteral("edit"), false);
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_FALSE(undo.Recording);

    // No undo while recording, nor without a data dictionary.
    TBRNNamedObject* e = Entity(p, "CUSTOMER");
    undo.BeginAction();
    undo.RecordRename(e);
    e->SetName(QStringLiteral("X"));
    // Refused because the action is still open, so the name stays "X".
    undo.Undo(&p);
    EXPECT_EQ(e->GetName(), QStringLiteral("X"));
    undo.EndAction(QStringLiteral("rename"), true);
    undo.DataDictionary = nullptr;
    undo.Undo(&p);
    // A refused undo keeps its action. Once the data dictionary is set again, the same action
    // brings back "CUSTOMER".
    EXPECT_EQ(undo.Count(), 1);
    undo.DataDictionary = p.DataDictionary.get();
    undo.Undo(&p);
    EXPECT_EQ(e->GetName(), QStringLiteral("CUSTOMER"));

    // An added object that is changed in the same action goes on undo.
    undo.BeginAction();
    TBRNNamedObject* added = p.AddNewObject(ClassOf<TBRNEntity>(), p.Diagrams->GetMainDiagram(), 10, 10);
    undo.RecordAdd(added);
    // The action now holds an add and a change for one object. Undo must not let the recorded
    // state bring the object back after the add was reversed.
    undo.RecordChange(added);
    added->SetDescription(QStringLiteral("new"));
    // Copied because added must not be used once undo has removed the object.
    const QString addedID = added->ID;
    undo.EndAction(QStringLiteral("add entity"), true);
    undo.Undo(&p);
    EXPECT_FALSE(p.DataDictionary->FindByID(addedID));

    // A connector drag that changed nothing leaves no action.
    QList<TBRNNamedObject*> relationships;
    p.DataDictionary->GetRelationships(relationships);
    TDGObject* k = Control(p.Diagrams->GetMainDiagram(), relationships.front());
    undo.BeginAction();
    undo.RecordConnectorRoute(k->AsConnector());
    undo.EndAction(QStringLiteral("change line routing"), true);
    // EndAction keeps the action although the route never changed, as it does with empty ones.
    // This call compares and takes it off the list.
    undo.DiscardUnchangedConnectorAction(k);
    EXPECT_EQ(undo.Count(), 0);
}
