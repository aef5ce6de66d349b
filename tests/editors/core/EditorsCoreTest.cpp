// The editors' headless logic: the label working list and what applying it
// does to a project, the in-place link, and the row commands of the entity's
// child pages.
#include "editors/core/EntityPagesCore.h"
#include "editors/core/InplaceEditCore.h"
#include "editors/core/LabelEdits.h"
#include "model/zAttributeIDs.h"
#include "model/zIndex.h"
#include "project/BRNDiagrams.h"
#include "project/ProjectFixture.h"

#include "diagram/core/zDiagram.h"
#include "foundation/BRNException.h"

namespace {

// Every test gets its own small project with the tables CUSTOMER and ORDERS and the labels Core
// and Sales. Core is on both the customer table and the main diagram, so label changes can be
// followed to an object and to a diagram.
class EditorsCore : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
        // Objects and diagrams hold their labels as plain names and not as pointers, which is why
        // a rename or a delete has to visit them all.
        p.Diagrams->GetMainDiagram()->Labels << QStringLiteral("Core");
    }
    TBRNLabel* label(const char* name) const { return p.Labels->FindLabelByName(QLatin1String(name)); }
    // A table of five columns A..E.
    TBRNEntity* fiveColumns()
    {
        // Reuses ORDERS and empties it first. Deleting always takes the first column, because the
        // rest move up after each removal.
        auto* e = static_cast<TBRNEntity*>(Entity(p, "ORDERS"));
        while (e->Attributes.Count() > 0)
            e->Attributes.Delete(e->Attributes.GetObject(0));
        for (const char* n : {"A", "B", "C", "D", "E"})
            e->AddAttribute()->SetName(QLatin1String(n));
        return e;
    }
    // Column names in table order, for comparing a whole table at once.
    static QStringList names(const TBRNEntity* e)
    {
        QStringList result;
        for (TBRNNamedObject* o : e->Attributes)
            result << o->GetName();
        return result;
    }
    TBRNProject p;
    // Points into the project, which owns the table; it must not be deleted here.
    TBRNEntity* customer = nullptr;
};

TEST_F(EditorsCore, ManagingLabelsTouchesTheProjectOnlyWhenApplied)
{
    // The whole model as text, so that a change anywhere in the project would show up in the
    // comparison.
    const QString before = ProjectModelText(p);
    {
        TLabelWorkList work(*p.Labels);
        ASSERT_EQ(work.Count(), 2);
        // The working copies keep the IDs of the project's labels, which lets Apply match them up
        // even after a rename.
        EXPECT_EQ(work.Label(0)->ID, label("Core")->ID);
        // Labels are looked up in the working list, since its methods act on the copies and not on
        // the project's own labels.
        work.Delete(work.Labels().FindLabelByName(QStringLiteral("Core")));
        work.Rename(work.Labels().FindLabelByName(QStringLiteral("Sales")), QStringLiteral("Revenue"));
        // Dropped without Apply (Cancel): nothing changed.
    }
    EXPECT_EQ(ProjectModelText(p), before);

    // Deleting and applying takes the label off every object and diagram.
    TLabelWorkList work(*p.Labels);
    work.Delete(work.Labels().FindLabelByName(QStringLiteral("Core")));
    work.Apply(&p, *p.Labels);
    EXPECT_EQ(LabelNames(*p.Labels), QStringList{QStringLiteral("Sales")});
    // Core was the only label on the customer, so its list ends up empty.
    EXPECT_TRUE(customer->Labels.isEmpty());
    EXPECT_TRUE(p.Diagrams->GetMainDiagram()->Labels.isEmpty());
}

TEST_F(EditorsCore, RenamingFollowsTheLabelEverywhereAndAColourAloneRenamesNothing)
{
    const QString coreID = label("Core")->ID;
    TLabelWorkList rename(*p.Labels);
    // The blanks around the new name are trimmed off before it is stored.
    rename.Rename(rename.Labels().FindLabelByName(QStringLiteral("Core")), QStringLiteral("  Kernel "));
    rename.Apply(&p, *p.Labels);
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(p.Diagrams->GetMainDiagram()->Labels, QStringList{QStringLiteral("Kernel")});
    ASSERT_NE(label("Kernel"), nullptr);
    // The same ID shows that the label was renamed in place, not deleted and added again.
    EXPECT_EQ(label("Kernel")->ID, coreID);

    // A new working list starts from the project as it is after the first Apply.
    TLabelWorkList colour(*p.Labels);
    colour.SetColor(colour.Labels().FindLabelByName(QStringLiteral("Kernel")), QStringLiteral("clRed"));
    colour.Apply(&p, *p.Labels);
    EXPECT_EQ(label("Kernel")->LabelColor, QStringLiteral("clRed"));
    // The name did not change, so the labels on the objects stay as they were.
    EXPECT_EQ(customer->Labels, QStringList{QStringLiteral("Kernel")});
    EXPECT_EQ(LabelNames(*p.Labels), (QStringList{QStringLiteral("Kernel"), QStringLiteral("Sales")}));
}

TEST_F(EditorsCore, LabelNamesAndParentsThatWouldMergeOrCycleAreRefused)
{
    TLabelWorkList work(*p.Labels);
    TBRNLabel* core = work.Labels().FindLabelByName(QStringLiteral("Core"));
    TBRNLabel* sales = work.Labels().FindLabelByName(QStringLiteral("Sales"));
    // Empty and blank names are refused, and so are names that equal Sales once blanks and letter
    // case are ignored.
    for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("sales"), QStringLiteral("SALES ")})
        EXPECT_THROW(work.Rename(core, bad), EBRNException) << bad.toStdString();
    // Four refused renames have left the old name in place.
    EXPECT_EQ(core->GetName(), QStringLiteral("Core"));
    work.Rename(core, QStringLiteral("core"));   // its own name in another case
    EXPECT_EQ(core->GetName(), QStringLiteral("core"));

    // core > sales > extra: neither sales nor extra may become core's parent.
    TBRNLabel* extra = work.Add();
    // A new label comes with a generated name and is placed after the two existing ones, at index
    // 2.
    EXPECT_FALSE(extra->GetName().isEmpty());
    EXPECT_EQ(work.Labels().IndexOf(extra), 2);
    work.SetParent(sales, core);
    work.SetParent(extra, sales);
    // Both other labels lie below core, and a label is never its own parent, so no choice is left.
    EXPECT_TRUE(work.ParentChoices(core).isEmpty());
    // Extra has nothing below it, so everything else is offered, its present parent included.
    EXPECT_EQ(work.ParentChoices(extra), (QList<TBRNLabel*>{core, sales}));
    // Would close the ring core, extra, sales, core. The next line is the shortest such ring, a
    // label under itself.
    EXPECT_THROW(work.SetParent(core, extra), EBRNException);
    EXPECT_THROW(work.SetParent(core, core), EBRNException);
    EXPECT_TRUE(core->ParentLabelID.isEmpty());

    // Deleting a parent leaves its child a top label.
    work.Delete(sales);
    // The child is not handed up to core, the parent of the deleted label.
    EXPECT_TRUE(extra->ParentLabelID.isEmpty());
    // With extra cut loose from core's branch, it has become a possible parent for core.
    EXPECT_EQ(work.ParentChoices(core), QList<TBRNLabel*>{extra});
}

TEST_F(EditorsCore, SelectLabelsKeepsOnlyCheckedNamesThatStillExist)
{
    // The result follows the order of the project's labels and not that of the checked names;
    // "Gone" is dropped.
    EXPECT_EQ(KeptLabelNames(*p.Labels, {QStringLiteral("Sales"), QStringLiteral("Gone"), QStringLiteral("Core")}),
              (QStringList{QStringLiteral("Core"), QStringLiteral("Sales")}));
    // Here the letter case counts, unlike in the check for duplicate names.
    EXPECT_TRUE(KeptLabelNames(*p.Labels, {QStringLiteral("core")}).isEmpty());
}

TEST_F(EditorsCore, InplaceLinksNameTheTableOrOneOfItsColumns)
{
    TBRNAttribute* id = customer->FindAttributeByName(QStringLiteral("ID"));
    ASSERT_NE(id, nullptr);
    // A link holds left, top, right, the property, the table's ID and the column's ID, parted by
    // "|". Without a column ID it means the table.
    const struct {
        QString link;
        TBRNNamedObject* object;
    } cases[] = {
        {QStringLiteral("10|20|110|objectname|") + customer->ID + QStringLiteral("|"), customer},
        {QStringLiteral("10|20|110|objectname|") + customer->ID, customer},
        {QStringLiteral("10|40|110|objectname|") + customer->ID + QStringLiteral("|") + id->ID, id},
        {QStringLiteral("10|40|110|objectname|") + customer->ID + QStringLiteral("|nosuchid"), nullptr},
        {QStringLiteral("10|40|110|objectname|nosuchid|"), nullptr},
        {QStringLiteral("x|40|110|objectname|") + customer->ID, nullptr},
        {QString(), nullptr},
    };
    // An unknown column does not fall back to its table, and a position that is not a number voids
    // the whole link. Both give null, as an empty link does.
    for (const auto& c : cases)
        EXPECT_EQ(FindInplaceObject(p.DataDictionary.get(), ParseInplaceLink(c.link)), c.object)
            << c.link.toStdString();
    // Positions may be negative.
    const TInplaceLink link = ParseInplaceLink(QStringLiteral("-5|7|99|objectname|X|Y"));
    EXPECT_EQ(link.Left, -5);
    EXPECT_EQ(link.Top, 7);
    EXPECT_EQ(link.Right, 99);
    // The text "###" stands for the present value of the property; other text is taken over as it
    // was typed.
    EXPECT_EQ(InplaceInitialText(customer, QStringLiteral("ObjectName"), QStringLiteral("###")),
              QStringLiteral("CUSTOMER"));
    EXPECT_EQ(InplaceInitialText(customer, QStringLiteral("ObjectName"), QStringLiteral("typed")),
              QStringLiteral("typed"));

    // A refused value raises and changes nothing; an equal one writes nothing.
    TBRNAttribute* second = customer->AddAttribute();
    // The column gives the next check something to clash with: "id" equals the existing ID apart
    // from letter case.
    second->SetName(QStringLiteral("NAME"));
    const QString before = ProjectModelText(p);
    EXPECT_THROW(WriteInplaceValue(second, QStringLiteral("ObjectName"), QStringLiteral("id")), EBRNException);
    // Two tables never share a name, whatever the letter case.
    EXPECT_THROW(WriteInplaceValue(customer, QStringLiteral("ObjectName"), QStringLiteral("orders")), EBRNException);
    EXPECT_THROW(WriteInplaceValue(customer, QStringLiteral("ObjectName"), QStringLiteral(" ")), EBRNException);
    // False means that nothing was written, because the value is already there. It is not an
    // error.
    EXPECT_FALSE(WriteInplaceValue(customer, QStringLiteral("ObjectName"), QStringLiteral("CUSTOMER")));
    // Compared once after all four attempts, so none of them may have left a trace.
    EXPECT_EQ(ProjectModelText(p), before);
    EXPECT_TRUE(WriteInplaceValue(customer, QStringLiteral("ObjectName"), QStringLiteral("CLIENT")));
    EXPECT_EQ(customer->GetName(), QStringLiteral("CLIENT"));
}

TEST_F(EditorsCore, InsertingPutsTheNewColumnAtTheFocusedRowWithoutTouchingIDs)
{
    TBRNEntity* e = fiveColumns();
    QStringList ids;
    for (TBRNNamedObject* o : e->Attributes)
        ids << o->ID;
    // Row 2 is C, so the new column takes its place and pushes C, D and E one down.
    TBRNAttribute* added = InsertAttributeAt(e, 2);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(e->Attributes.IndexOf(added), 2);
    EXPECT_EQ(names(e), (QStringList{QStringLiteral("A"), QStringLiteral("B"), added->GetName(), QStringLiteral("C"),
                                     QStringLiteral("D"), QStringLiteral("E")}));
    // The IDs without the new column must still be the old ones in the old order: the columns move
    // as whole objects.
    QStringList after;
    for (TBRNNamedObject* o : e->Attributes)
        if (o != added)
            after << o->ID;
    EXPECT_EQ(after, ids);
    EXPECT_TRUE(added->GetName().startsWith(QStringLiteral("Attribute_")));

    // Without a focused row, or on the last row's far side, it is appended.
    TBRNAttribute* appended = InsertAttributeAt(e, -1);
    // Row -1 stands for no focused row and puts the column at the end.
    EXPECT_EQ(e->Attributes.IndexOf(appended), e->Attributes.Count() - 1);
    // Row 0 is a real row and must not be mistaken for "none".
    TBRNAttribute* first = InsertAttributeAt(e, 0);
    EXPECT_EQ(e->Attributes.IndexOf(first), 0);
}

TEST_F(EditorsCore, DeletingAPackageColumnTakesItsPackageAlongLastFirst)
{
    TBRNEntity* e = fiveColumns();
    // B, C and E share the package "audit". A gets a package to itself below, and D stays without
    // one.
    for (int i : {1, 2, 4})
        static_cast<TBRNAttribute*>(e->Attributes.GetObject(i))->PackageName = QStringLiteral("audit");
    static_cast<TBRNAttribute*>(e->Attributes.GetObject(0))->PackageName = QStringLiteral("alone");
    auto* b = static_cast<TBRNAttribute*>(e->Attributes.GetObject(1));
    // The list is in table order and includes the column that was asked about.
    const QList<TBRNAttribute*> along = PackageColumnsToDelete(e, b);
    ASSERT_EQ(along.size(), 3);
    // Compared word for word, line breaks included; the names come in table order although the
    // deletion runs backwards.
    EXPECT_EQ(PackageDeleteQuestion(along),
              QStringLiteral("Attribute is part of a package. When you delete this attribute, the following "
                             "attributes will deleted: B, C, E.\r\n\r\n Delete attributes?"));
    // A column alone in its package, or in none, asks nothing.
    EXPECT_TRUE(PackageColumnsToDelete(e, static_cast<TBRNAttribute*>(e->Attributes.GetObject(0))).isEmpty());
    EXPECT_TRUE(PackageColumnsToDelete(e, static_cast<TBRNAttribute*>(e->Attributes.GetObject(3))).isEmpty());

    // Last first: the order the table loses them in.
    QStringList order;
    // The hook runs before each removal, while the column can still be asked for its name.
    e->Attributes.OnBeforeDelete = [&order](TBRNNamedObjectsList*, TBRNNamedObject* o) { order << o->GetName(); };
    // Going from the last to the first keeps the positions of the columns still to be deleted from
    // shifting.
    DeleteAttributes(e, along);
    // The hook refers to a local variable, while the project lives on until the fixture is
    // destroyed. Left in place, it could run after that variable is gone.
    e->Attributes.OnBeforeDelete = nullptr;
    EXPECT_EQ(order, (QStringList{QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(names(e), (QStringList{QStringLiteral("A"), QStringLiteral("D")}));
}

TEST_F(EditorsCore, IndexColumnsAlreadyInTheIndexAreNeitherOfferedNorAddedAgain)
{
    TBRNEntity* e = fiveColumns();
    TBRNIndex* index = e->AddIndex();
    index->AddColumn(e->FindAttributeByName(QStringLiteral("B")));
    // B is in the index already, so it is missing from the choices.
    EXPECT_EQ(IndexColumnChoices(e, index),
              (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
    // Starting from B, "d" adds D whatever its letter case, the second B is skipped, A is added,
    // and D is by then a duplicate. The unknown name is passed over without an error, which leaves
    // B, D, A.
    TBRNIndexColumn* last = AddIndexColumns(e, index, {QStringLiteral("d"), QStringLiteral("B"), QStringLiteral("A"),
                                                      QStringLiteral("D"), QStringLiteral("nosuch")});
    ASSERT_EQ(index->ColumnCount(), 3);
    // The last column really added is returned, here A, and not the one for the last name in the
    // request.
    EXPECT_EQ(last, index->GetColumn(2));
    QStringList got;
    for (int i = 0; i < index->ColumnCount(); ++i)
        got << index->GetColumn(i)->GetName();
    EXPECT_EQ(got, (QStringList{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("A")}));
    // When nothing was added there is no last column, and the result is null.
    EXPECT_EQ(AddIndexColumns(e, index, {QStringLiteral("B")}), nullptr);
}

TEST_F(EditorsCore, ColumnsMovedTogetherArriveInReverseOrderAndWriteThroughToTheIDs)
{
    const QStringList items{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    // The rows are put in falling order and the repeated 2 counts once: 3, 2, 0 gives D, C, A.
    EXPECT_EQ(DualListMoveOrder(items, {3, 0, 2, 2}),
              (QStringList{QStringLiteral("D"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_TRUE(DualListMoveOrder(items, {}).isEmpty());
    // A row beyond the end of the list is ignored.
    EXPECT_TRUE(DualListMoveOrder(items, {7}).isEmpty());

    TBRNEntity* e = fiveColumns();
    TBRNAttributeIDs ids;
    ids.Entity = e;
    // The order of the moves is settled before the first one, from a list of names taken once.
    // Rows 0, 1 and 3 go over as D, B, A, each behind the one before.
    for (const QString& name : DualListMoveOrder(names(e), {0, 1, 3}))
        MoveAttributeID(e, ids, name, true);
    QStringList chosen;
    ids.GetAttributeNames(chosen);
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("A")}));
    // The last argument chooses the direction: true adds the column's ID, false takes it out. The
    // name is matched without regard to letter case.
    MoveAttributeID(e, ids, QStringLiteral("b"), false);
    // The list still holds three names from the earlier call and ends with two, so it is refilled
    // and not extended.
    ids.GetAttributeNames(chosen);
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("D"), QStringLiteral("A")}));
}

} // namespace
