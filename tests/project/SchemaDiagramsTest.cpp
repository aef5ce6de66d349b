/*
 * Exercises the planning and building of one diagram for each schema of a project. The fixture
 * draws four entities on a main diagram, three of them in two schemas and one in none. A test then
 * adds diagrams of its own, asks for a plan, checks which diagrams the plan links, creates or
 * leaves over, applies it and looks at the result. A plan describes the project as it was when the
 * plan was made, so a test that goes on after applying one makes a new one. The last two tests
 * take the undoable command and the import entry point instead.
 */
#include "ProjectFixture.h"

#include "diagram/core/zDiagram.h"
#include "project/BRNSchemaDiagrams.h"
#include "project/BRNUndo.h"

namespace {

class SchemaDiagramsTest : public ProjectTest {
protected:
    TBRNProject p;
    TBRNDiagram* main = nullptr;
    // SetUp fills these pointers, and they point into p. s1 and s2 share the schema "sales", h1 is
    // alone in "hr", and n1 has an empty schema name.
    TBRNEntity *s1 = nullptr, *s2 = nullptr, *h1 = nullptr, *n1 = nullptr;

    void SetUp() override
    {
        ProjectTest::SetUp();
        p.DataDictionary->SetDBID(QStringLiteral("dbindependent"));
        // Has to come before the entity() calls, which draw on main.
        main = p.Diagrams->AddMainDiagram();
        s1 = entity("CUSTOMER", "sales", 40);
        s2 = entity("ORDERS", "sales", 300);
        h1 = entity("EMPLOYEE", "hr", 560);
        n1 = entity("LOOSE", "", 820);
        // The one relationship joins two entities of the same schema, so a "sales" diagram can
        // show a connector and an "hr" diagram cannot.
        static_cast<TBRNRelationship*>(p.AddNewObject(ClassOf<TBRNRelationship>(), main, 0, 0, s1->ID, s2->ID))
            ->MigrateParentKey();
        p.Diagrams->SetActiveDiagram(main);
    }
    // Adds an entity to the model and draws it on main. All share the same top and differ in left,
    // so on main nothing starts near the top-left corner in both directions.
    TBRNEntity* entity(const char* name, const char* schema, int left)
    {
        auto* e = static_cast<TBRNEntity*>(p.AddNewObject(ClassOf<TBRNEntity>(), main, left, 400));
        e->SetName(QLatin1String(name));
        e->SchemaName = QLatin1String(schema);
        TBRNAttribute* key = e->AddAttribute();
        key->SetName(QStringLiteral("ID"));
        // Gives MigrateParentKey in SetUp a key to work on.
        key->SetPrimaryKey(true);
        return e;
    }
    // Copies the drawn objects from main, looked up by entity ID, so each entity passed in must
    // already be drawn there. An empty list gives a diagram that shows nothing. Main is active
    // again on return, and a test that needs another active diagram sets it afterwards.
    TBRNDiagram* subdiagram(const char* name, std::initializer_list<TBRNEntity*> shown)
    {
        TBRNDiagram* d = p.Diagrams->AddDiagram();
        d->SetDiagramName(QLatin1String(name));
        for (TBRNEntity* e : shown)
            p.Diagrams->CopyControlToDiagram(main->FindObjectByID(e->ID), d);
        p.Diagrams->SetActiveDiagram(main);
        return d;
    }
    TBRNSchemaDiagramPlan plan()
    {
        TBRNSchemaDiagramPlan result;
        PlanSchemaDiagrams(SchemaDiagramEntities(*p.DataDictionary), *p.Diagrams, result);
        return result;
    }
    // Returns the number of diagrams created: 2 when both schemas lacked one, 0 when both were
    // found. The fixed false switches automatic layout off, which keeps the positions predictable.
    int apply(const TBRNSchemaDiagramPlan& pl, bool deleteUnlinked, bool rename)
    {
        return ApplySchemaDiagrams(*p.Diagrams, *p.DataDictionary, SchemaDiagramEntities(*p.DataDictionary), pl,
                                   false, deleteUnlinked, rename);
    }
    // The names of the entities a diagram shows, sorted.
    static QStringList shown(const TBRNDiagram* d)
    {
        QStringList names;
        // Connectors and other drawn objects whose model object is no entity fail the cast and are
        // skipped.
        for (int i = 0; i < d->ControlCount(); ++i)
            if (auto* e = dynamic_cast<TBRNEntity*>(d->GetControl(i)->ModelObject()))
                names << e->Name;
        names.sort();
        return names;
    }
    // Writes each link as "schema->diagram", for example "sales->Sales". The plan's order is kept,
    // so the comparisons check the order as well.
    static QStringList mapping(const TBRNSchemaDiagramPlan& pl)
    {
        QStringList out;
        for (int i = 0; i < pl.Mapping.GetCount(); ++i)
            out << pl.Mapping.FromTexts()[i] + QStringLiteral("->") + pl.Mapping.ToTexts()[i];
        return out;
    }
    QStringList diagramNames() const
    {
        QStringList names;
        p.Diagrams->GetDiagramNames(names);
        return names;
    }
};

// The schemas are listed in the order their entities were added, "sales" before "hr", not by
// alphabet. Main shows both schemas, yet it is not reported as a diagram without schema. The count
// of 3 is main plus the two new ones.
TEST_F(SchemaDiagramsTest, TwoSchemasGiveTwoDiagramsAndEntitiesWithoutSchemaNone)
{
    const TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(pl.SchemaNames, (QStringList{QStringLiteral("sales"), QStringLiteral("hr")}));
    EXPECT_EQ(pl.DiagramsToCreate, (QStringList{QStringLiteral("sales"), QStringLiteral("hr")}));
    EXPECT_EQ(pl.Mapping.GetCount(), 0);
    EXPECT_TRUE(pl.DiagramsWithoutSchema.isEmpty());
    EXPECT_EQ(apply(pl, false, false), 2);
    ASSERT_EQ(p.Diagrams->Count(), 3);
    TBRNDiagram* sales = p.Diagrams->FindByName(QStringLiteral("sales"));
    TBRNDiagram* hr = p.Diagrams->FindByName(QStringLiteral("hr"));
    ASSERT_TRUE(sales && hr);
    EXPECT_EQ(shown(sales), (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}));
    EXPECT_EQ(shown(hr), (QStringList{QStringLiteral("EMPLOYEE")}));
    EXPECT_EQ(sales->ConnectorCount(), 1);   // the relationship between its two entities
    EXPECT_EQ(p.Diagrams->ActiveDiagram, main);
    // Without automatic layout the content moves to the top-left corner.
    EXPECT_EQ(sales->GetObjectsLeft(false), 10);
    // On main the leftmost "sales" entity was placed at 40 and 400, so a 10 in both directions
    // shows that the content was moved and not just copied.
    EXPECT_EQ(sales->GetObjectsTop(false), 10);
    // A second run finds both diagrams by name and creates nothing.
    const TBRNSchemaDiagramPlan again = plan();
    EXPECT_TRUE(again.DiagramsToCreate.isEmpty());
    EXPECT_EQ(mapping(again), (QStringList{QStringLiteral("sales->sales"), QStringLiteral("hr->hr")}));
}

// Names match without regard to case, and a match by name comes before the content: "Sales" shows
// two schemas here and is still linked to "sales".
TEST_F(SchemaDiagramsTest, ADiagramNamedLikeASchemaIsItsDiagramAndRenamedWhenAsked)
{
    TBRNDiagram* d = subdiagram("Sales", {s1, h1});
    TBRNDiagram* kept = subdiagram("HR", {h1});
    const TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(mapping(pl), (QStringList{QStringLiteral("sales->Sales"), QStringLiteral("hr->HR")}));
    EXPECT_TRUE(pl.DiagramsToCreate.isEmpty());
    // The result counts created diagrams only. It is 0 although the content of "Sales" changes.
    EXPECT_EQ(apply(pl, false, false), 0);
    EXPECT_EQ(d->Name(), QStringLiteral("Sales"));
    // The entity of another schema left, the missing one of its own came.
    EXPECT_EQ(shown(d), (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}));
    // Needs a new plan, because the first run has changed what the diagrams show. With rename on,
    // only the case of the two names changes.
    apply(plan(), false, true);
    EXPECT_EQ(d->Name(), QStringLiteral("sales"));
    EXPECT_EQ(kept->Name(), QStringLiteral("hr"));
}

// "Mixed" matches no schema by name and shows two, so neither rule links it. The first run leaves
// it alone and active; the second, with deletion on, removes it.
TEST_F(SchemaDiagramsTest, ATwoSchemaDiagramIsNotLinkedAndRemovedWhenAsked)
{
    TBRNDiagram* mixed = subdiagram("Mixed", {s1, h1});
    p.Diagrams->SetActiveDiagram(mixed);
    TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(pl.DiagramsWithoutSchema, (QStringList{QStringLiteral("Mixed")}));
    apply(pl, false, false);
    EXPECT_EQ(p.Diagrams->FindByName(QStringLiteral("Mixed")), mixed);
    EXPECT_EQ(p.Diagrams->ActiveDiagram, mixed);
    pl = plan();
    EXPECT_EQ(pl.DiagramsWithoutSchema, (QStringList{QStringLiteral("Mixed")}));
    apply(pl, true, false);
    EXPECT_EQ(p.Diagrams->FindByName(QStringLiteral("Mixed")), nullptr);
    // The removed diagram was the active one: the main diagram took over.
    EXPECT_EQ(p.Diagrams->ActiveDiagram, main);
}

// With no match by name the content decides. The entity without schema does not count as a second
// schema, so "hr" is the only one found.
TEST_F(SchemaDiagramsTest, ADiagramShowingOneSchemaIsItsDiagramWhateverItsName)
{
    TBRNDiagram* overview = subdiagram("Overview", {h1, n1});
    const TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(mapping(pl), (QStringList{QStringLiteral("hr->Overview")}));
    EXPECT_EQ(pl.DiagramsToCreate, (QStringList{QStringLiteral("sales")}));
    apply(pl, false, true);
    EXPECT_EQ(overview->Name(), QStringLiteral("hr"));
    EXPECT_EQ(shown(overview), (QStringList{QStringLiteral("EMPLOYEE")}));   // the entity without schema left
}

// Main is left out of the matching even when it bears a schema's name, so "sales" goes to X by its
// content. Deletion is on as well, and main must survive that too.
TEST_F(SchemaDiagramsTest, TheMainDiagramIsNoSchemasDiagramAndARenameKeepsNamesUnique)
{
    main->SetDiagramName(QStringLiteral("sales"));
    TBRNDiagram* x = subdiagram("X", {s2});
    // Taken before the run, to show that main neither gains nor loses a drawn object.
    const int mainControls = main->ControlCount();
    const TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(mapping(pl), (QStringList{QStringLiteral("sales->X")}));
    apply(pl, true, true);
    EXPECT_EQ(main->ControlCount(), mainControls);
    EXPECT_EQ(main->Name(), QStringLiteral("sales"));
    EXPECT_EQ(x->Name(), QStringLiteral("X"));   // "sales" is taken by the main diagram
    EXPECT_EQ(shown(x), (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}));
}

TEST_F(SchemaDiagramsTest, ASchemaNamedLikeTheMainDiagramGetsADiagramOfAFreeName)
{
    main->SetDiagramName(QStringLiteral("HR"));
    apply(plan(), false, false);
    QStringList names = diagramNames();
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("sales")));
    // Finds main's "HR" and the new diagram, whose name must contain "hr" but is not fixed any
    // further.
    EXPECT_EQ(names.filter(QStringLiteral("hr"), Qt::CaseInsensitive).size(), 2);
    EXPECT_EQ(main->Name(), QStringLiteral("HR"));
}

// The four added diagrams cover the cases together: linked by name, two schemas, nothing shown,
// and linked by content. Undo has to reverse renaming, creation, deletion and changed content in
// one step.
TEST_F(SchemaDiagramsTest, TheCommandIsOneActionWhoseUndoRestoresTheProjectText)
{
    subdiagram("Sales", {s1, h1});
    subdiagram("Mixed", {s2, h1});
    subdiagram("Empty", {});
    TBRNDiagram* overview = subdiagram("Overview", {h1});
    // Moves "Overview" from index 4 to 1, so the order differs from the order of creation and undo
    // has to restore it.
    p.Diagrams->MoveDiagram(p.Diagrams->Count() - 1, 1);
    // The active diagram is one the command deletes, so undo must bring it back and make it active
    // again.
    p.Diagrams->SetActiveDiagram(p.Diagrams->FindByName(QStringLiteral("Mixed")));
    TBRNUndoList undo;
    undo.DataDictionary = p.DataDictionary.get();
    const QString before = ProjectModelText(p);
    const TBRNSchemaDiagramPlan pl = plan();
    EXPECT_EQ(pl.DiagramsWithoutSchema, (QStringList{QStringLiteral("Mixed"), QStringLiteral("Empty")}));
    ApplySchemaDiagramsCommand(p, pl, true, true, &undo);
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, QStringLiteral("create diagrams for each schema"));
    EXPECT_EQ(overview->Name(), QStringLiteral("hr"));
    EXPECT_EQ(p.Diagrams->FindByName(QStringLiteral("Mixed")), nullptr);
    // Without this check, a command that did nothing would pass the comparison after undo.
    EXPECT_NE(ProjectModelText(p), before);
    undo.Undo(&p);
    EXPECT_EQ(ProjectModelText(p), before);
    EXPECT_EQ(p.Diagrams->ActiveDiagram->Name(), QStringLiteral("Mixed"));
}

// The second call returns 0 because both diagrams now exist. The 2 controls are the entities;
// connectors are counted apart.
TEST_F(SchemaDiagramsTest, AfterAnImportNewDiagramsAreLaidOutAndCounted)
{
    EXPECT_EQ(CreateSchemaDiagramsAfterImport(p), 2);
    TBRNDiagram* sales = p.Diagrams->FindByName(QStringLiteral("sales"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->ControlCount(), 2);
    EXPECT_EQ(CreateSchemaDiagramsAfterImport(p), 0);
}

} // namespace
