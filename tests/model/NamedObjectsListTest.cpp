/*
 * Tests the list that holds the model's objects: giving names and IDs, searching, sorting,
 * selecting and, in the last part, deleting. The ObjectsList fixture starts each of its tests with
 * an empty owning list, and its add puts in entities with chosen names. DeleteCascade extends it
 * with a small connected model and records the deletion callbacks, since deleting one object can
 * take others with it. The two ownership tests stand alone, because they use objects that the list
 * must not free.
 */
#include "ModelTestClasses.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class ObjectsList : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestModelClasses(); }

    // With automatic naming off the object comes without name and ID, and both are written
    // directly, so tests can set up duplicates. The name doubles as ID when none is given.
    TBRNNamedObject* add(const QString& name, const QString& id = QString())
    {
        TBRNNamedObject* o = list.AddNew(ClassOf<TTestEntity>(), false);
        o->Name = name;
        o->ID = id.isEmpty() ? name : id;
        return o;
    }
    QStringList names(const QList<TBRNNamedObject*>& objects) const
    {
        QStringList result;
        for (const TBRNNamedObject* o : objects)
            result << o->GetName();
        return result;
    }
    QStringList names() const { return names(list.Items()); }

    TBRNNamedObjectsList list;
};

// Automatic names take the lowest free number: with Entity1 and Entity3 present the next is
// Entity2. Just the name fills the gap; the object itself goes to the end.
TEST_F(ObjectsList, AddNewNamesByKindAndFillsGaps)
{
    TBRNNamedObject* e1 = list.AddNew(ClassOf<TTestEntity>());
    EXPECT_EQ(e1->GetName(), QStringLiteral("Entity1"));
    EXPECT_FALSE(e1->ID.isEmpty());
    EXPECT_EQ(e1->Owner, &list);
    add(QStringLiteral("Entity3"));
    TBRNNamedObject* e2 = list.AddNew(ClassOf<TTestEntity>());
    EXPECT_EQ(e2->GetName(), QStringLiteral("Entity2"));
    EXPECT_NE(e1->ID, e2->ID);
    EXPECT_EQ(list.IndexOf(e2), 2) << "appended";

    TBRNNamedObject other(nullptr);
    // The third argument becomes the Owner in place of the list, and false leaves name and ID
    // empty.
    TBRNNamedObject* owned = list.AddNew(ClassOf<TTestSubCategory>(), false, &other);
    EXPECT_EQ(owned->Owner, &other);
    EXPECT_TRUE(owned->Name.isEmpty());
    EXPECT_TRUE(owned->ID.isEmpty());
}

TEST_F(ObjectsList, UniqueNames)
{
    // With force the name is numbered even when the base is free, starting at 1. Without it a free
    // base stays as it is and numbering starts at 2. The result keeps the spelling of the base: b
    // among B1, B2 and B3 gives b4.
    struct Case {
        QStringList present;
        const char* base;
        bool force;
        const char* expected;
    } cases[] = {
        {{}, "B", false, "B"},
        {{"B"}, "B", false, "B2"},
        {{"b", "B2"}, "B", false, "B3"},
        {{}, "B", true, "B1"},
        {{"B1", "B2"}, "B", true, "B3"},
        {{"Orders", "ORDERS2"}, "Orders", false, "Orders3"},
        // The first gap after a taken name, whatever the order and case.
        {{"B4", "b2", "B1", "B10"}, "B", true, "B3"},
        {{"B1", "B3", "B2"}, "b", true, "b4"},
        // Only a-z are compared without regard to case.
        {{"\u00c4"}, "\u00e4", false, "\u00e4"},
        {{"\u00e41"}, "\u00e4", true, "\u00e42"},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty list, or names of the row before would count as taken.
        list.FreeAll();
        for (const QString& n : c.present)
            add(n);
        EXPECT_EQ(list.GetUniqueName(QString::fromUtf8(c.base), c.force),
                  QString::fromUtf8(c.expected))
            << c.base << " among " << c.present.join(',').toStdString();
    }
    // The excepted object does not count.
    list.FreeAll();
    TBRNNamedObject* b = add(QStringLiteral("B"));
    EXPECT_EQ(list.GetUniqueName(QStringLiteral("B"), false, b), QStringLiteral("B"));
    EXPECT_FALSE(list.IsNameUnique(QStringLiteral("b")));
    EXPECT_TRUE(list.IsNameUnique(QStringLiteral("b"), b));
}

TEST_F(ObjectsList, UniqueNamesWithinLength)
{
    add(QStringLiteral("Entity1"));
    add(QStringLiteral("Entit1"));
    // Entity2 is too long for 6: one character is cut at a time and numbered again.
    EXPECT_EQ(list.GetUniqueNameMaxLen(QStringLiteral("Entity"), 6, true), QStringLiteral("Entit2"));
    // A limit of 0 means no limit: Entity2 is kept with its 7 characters.
    EXPECT_EQ(list.GetUniqueNameMaxLen(QStringLiteral("Entity"), 0, true), QStringLiteral("Entity2"));
    EXPECT_EQ(list.GetUniqueNameMaxLen(QStringLiteral("Entity"), 20, true), QStringLiteral("Entity2"));
}

TEST_F(ObjectsList, UniqueNameWithinLengthEndsWhenOnlyTheNumberIsLeft)
{
    // AB1 and A1 are too long, so the base is cut to nothing, and then 1 to 9 are taken. With no
    // character left to cut, 10 is returned although it has two characters: being unique comes
    // before the length.
    for (int i = 1; i <= 9; ++i)
        add(QString::number(i));
    // No name of one character is free: the loop ends with a unique name
    // although it is too long.
    const QString name = list.GetUniqueNameMaxLen(QStringLiteral("AB"), 1, true);
    EXPECT_EQ(name, QStringLiteral("10"));
    EXPECT_TRUE(list.IsNameUnique(name));
}

TEST_F(ObjectsList, FindByIDIgnoresCaseWhileIDUniquenessIsExact)
{
    // An ID that differs in case alone passes IsIDUnique, yet a search for it finds the object
    // already there. A unique ID is therefore not always one that FindByID leaves unmatched.
    TBRNNamedObject* o = add(QStringLiteral("X"), QStringLiteral("ABC"));
    EXPECT_EQ(list.FindByID(QStringLiteral("abc")), o);
    EXPECT_TRUE(list.IDExists(QStringLiteral("aBc")));
    EXPECT_TRUE(list.IsIDUnique(QStringLiteral("abc")));
    EXPECT_FALSE(list.IsIDUnique(QStringLiteral("ABC")));
    EXPECT_TRUE(list.IsIDUnique(QStringLiteral("ABC"), o));
    EXPECT_EQ(list.FindByID(QStringLiteral("nope")), nullptr);
}

TEST_F(ObjectsList, FindByOriginalIDAfterNewIDs)
{
    TBRNNamedObject* a = add(QStringLiteral("A"), QStringLiteral("old-a"));
    TBRNNamedObject* b = add(QStringLiteral("B"), QStringLiteral("old-b"));
    a->LoadedID = a->ID;
    b->LoadedID = b->ID;
    EXPECT_EQ(list.FindByOriginalID(QStringLiteral("old-a")), a);
    // A copy whose objects got new IDs: old-b is now the current ID of a.
    a->ID = QStringLiteral("old-b");
    b->ID = QStringLiteral("new-b");
    EXPECT_EQ(list.FindByOriginalID(QStringLiteral("old-b")), b);
    EXPECT_EQ(list.FindByOriginalID(QStringLiteral("old-a")), a);
    // No object has old-a as its current ID any more, so nothing is found once the loaded IDs are
    // gone.
    list.ClearLoadedIDs();
    EXPECT_EQ(list.FindByOriginalID(QStringLiteral("old-a")), nullptr);
}

TEST_F(ObjectsList, FindsByNameAndClass)
{
    add(QStringLiteral("Alpha"));
    TBRNNamedObject* view = list.AddNew(ClassOf<TTestView>(), false);
    view->Name = QStringLiteral("Beta");
    // The connection shares its name with the first entity but for case: the search by name stops
    // at the entity at 0, while the search by class and name passes it over.
    TBRNNamedObject* conn = list.AddNew(ClassOf<TTestConnection>(), false);
    conn->Name = QStringLiteral("alpha");
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ALPHA")), 0);
    EXPECT_EQ(list.FindByName(QStringLiteral("beta")), view);
    EXPECT_EQ(list.FindByName(QStringLiteral("gamma")), nullptr);
    EXPECT_EQ(list.FindByClassAndName(ClassOf<TTestConnection>(), QStringLiteral("ALPHA")), conn);
    EXPECT_EQ(list.CountOfClass(ClassOf<TTestEntity>()), 2) << "descendants count";
    EXPECT_EQ(list.FindFirstOfClass(ClassOf<TTestView>()), view);
    // From index 2 on there is just the connection, which is no entity.
    EXPECT_EQ(list.FindNextOfClass(2, ClassOf<TTestEntity>()), nullptr);
    QList<TBRNNamedObject*> found;
    list.AddObjectsOfClass(ClassOf<TTestEntity>(), found);
    EXPECT_EQ(names(found), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(list.GetNamesCommaText(), QStringLiteral("Alpha,Beta,alpha"));
    QStringList ids;
    // Objects without an ID add empty text, so the values stay in step with the list.
    list.AddPropertyValues(ids, QStringLiteral("ID"));
    EXPECT_EQ(ids, (QStringList{"Alpha", "", ""}));
}

TEST_F(ObjectsList, SortedByPropertyKeepsTheOrderOfTies)
{
    const char* todos[] = {"x", "X", "a", "x"};
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("o%1").arg(i + 1))->ToDo = QString::fromLatin1(todos[i]);
    QList<TBRNNamedObject*> sorted;
    // An object already in the result is not kept beside the new ones: four names come back, not
    // five.
    sorted << list[0];
    list.GetSortedByProperty(sorted, QStringLiteral("ToDo"), true);
    // x and X compare equal. Ascending, the three ties come out last to first, as o4, o2, o1;
    // descending is the exact reverse, which puts them back in list order.
    EXPECT_EQ(names(sorted), (QStringList{"o3", "o4", "o2", "o1"}));
    list.GetSortedByProperty(sorted, QStringLiteral("ToDo"), false);
    EXPECT_EQ(names(sorted), (QStringList{"o1", "o2", "o4", "o3"}));
}

TEST_F(ObjectsList, Sorts)
{
    struct Item {
        const char* name;
        const char* id;
        int pos;
    } items[] = {{"c", "b2", 3}, {"A", "a", 1}, {"b", "B1", 3}, {"a", "c", 0}, {"B", "A", 2}};
    // The sorts rearrange the list itself, so the items are put in afresh, in their unsorted
    // order, before the next one.
    auto fill = [&] {
        list.FreeAll();
        for (const Item& i : items)
            add(QString::fromLatin1(i.name), QString::fromLatin1(i.id))->PosNR = i.pos;
    };
    fill();
    list.SortByPosNR();
    // c and b share position 3 and keep the order they were added in.
    EXPECT_EQ(names(), (QStringList{"a", "A", "B", "c", "b"}));
    fill();
    list.SortByID();
    QStringList ids;
    list.AddPropertyValues(ids, QStringLiteral("ID"));
    EXPECT_EQ(ids, (QStringList{"A", "B1", "a", "b2", "c"})) << "by character code";
    fill();
    list.SelectionSortByName();
    // Of equal names the last found moves forward.
    EXPECT_EQ(names(), (QStringList{"a", "A", "B", "b", "c"}));
    fill();
    list.SortByName();
    // Comparing in upper case leaves open whether A or a comes first.
    QStringList upper;
    for (const QString& n : names())
        upper << n.toUpper();
    EXPECT_EQ(upper, (QStringList{"A", "A", "B", "B", "C"}));
}

TEST_F(ObjectsList, SortByIDOnManyObjects)
{
    // 7919 and 200 have no common divisor, so the 200 IDs all differ, as the strict comparison
    // below needs: i = 1 gives 119, i = 2 gives 038. Padding to three digits makes the text order
    // the same as the number order.
    for (int i = 0; i < 200; ++i)
        add(QStringLiteral("n%1").arg(i), QStringLiteral("%1").arg((i * 7919) % 200, 3, 10, QLatin1Char('0')));
    list.SortByID();
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list[i - 1]->ID, list[i]->ID);
}

TEST_F(ObjectsList, SelectionAndMarks)
{
    add(QStringLiteral("a"));
    add(QStringLiteral("b"))->Selected = true;
    EXPECT_EQ(list.SelectedCount(), 1);
    list.SelectAll();
    QList<TBRNNamedObject*> selected;
    list.GetSelected(selected);
    EXPECT_EQ(selected.size(), 2);
    list.DeselectAll();
    EXPECT_EQ(list.SelectedCount(), 0);
    list.SetAllMarked(true);
    EXPECT_TRUE(list[0]->Marked && list[1]->Marked);
}

TEST_F(ObjectsList, ConvertNameCase)
{
    // Mode 0 changes nothing, 4 raises the first letter of each part between underscores, and 1
    // raises all letters. Mode 4 is seen to convert the template along with the name.
    TBRNNamedObject* o = add(QStringLiteral("order_line"));
    o->NameTemplate = QStringLiteral("pk_table");
    list.ConvertNameCase(0);
    EXPECT_EQ(o->Name, QStringLiteral("order_line"));
    list.ConvertNameCase(4);
    EXPECT_EQ(o->Name, QStringLiteral("Order_Line"));
    EXPECT_EQ(o->NameTemplate, QStringLiteral("Pk_Table"));
    list.ConvertNameCase(1);
    EXPECT_EQ(o->Name, QStringLiteral("ORDER_LINE"));
}

// --- Deleting ---------------------------------------------------------------

class DeleteCascade : public ObjectsList {
protected:
    // The connection R has the entity E as parent and the subcategory S as child end, and S cannot
    // stay without such a connection. A is attached to E through its AOID, and Z is linked to
    // nothing.
    void SetUp() override
    {
        ObjectsList::SetUp();
        entity = add(QStringLiteral("E"));
        subcat = list.AddNew(ClassOf<TTestSubCategory>(), false);
        subcat->Name = subcat->ID = QStringLiteral("S");
        subcat->RequiresConnectionAsChild = true;
        auto* c = static_cast<TTestConnection*>(list.AddNew(ClassOf<TTestConnection>(), false));
        c->Name = c->ID = QStringLiteral("R");
        c->ParentObjectID = QStringLiteral("E");
        c->ChildObjectID = QStringLiteral("S");
        connection = c;
        attached = add(QStringLiteral("A"));
        attached->AOID = QStringLiteral("E");
        bystander = add(QStringLiteral("Z"));
        list.OnBeforeDelete = [this](TBRNNamedObjectsList* sender, TBRNNamedObject* o) {
            EXPECT_EQ(sender, &list);
            events << QStringLiteral("before ") + o->Name;
        };
        // At this point the object is out of the list but still alive, since its name is read here
        // and again in OnRemoved; freeing has to come after both.
        list.OnAfterDelete = [this](TBRNNamedObjectsList*, TBRNNamedObject* o) {
            EXPECT_FALSE(list.Contains(o));
            events << QStringLiteral("after ") + o->Name;
        };
        list.OnRemoved = [this](TBRNNamedObject* o) { events << QStringLiteral("removed ") + o->Name; };
    }
    TBRNNamedObject* entity = nullptr;
    TBRNNamedObject* subcat = nullptr;
    TBRNNamedObject* connection = nullptr;
    TBRNNamedObject* attached = nullptr;
    TBRNNamedObject* bystander = nullptr;
    QStringList events;
};

TEST_F(DeleteCascade, DeletingAnEntityTakesItsDependantsInOrder)
{
    // The deletion of E stays open while its dependants go: R is deleted first, S then lacks its
    // required connection and follows, and after that E leaves. A comes last, when E has been
    // removed, because E owns what is attached to it.
    list.Delete(entity);
    EXPECT_EQ(events, (QStringList{"before E", "before R", "after R", "removed R", "before S",
                                   "after S", "removed S", "after E", "removed E", "before A",
                                   "after A", "removed A"}));
    EXPECT_EQ(names(), QStringList{"Z"});
}

TEST_F(DeleteCascade, ConnectionEndsAreComparedExactly)
{
    // FindByID would match e with E, but a connection end does not. R thus survives E, and S keeps
    // its connection; A still goes, as its AOID is unchanged.
    static_cast<TTestConnection*>(connection)->ParentObjectID = QStringLiteral("e");
    list.Delete(entity);
    EXPECT_EQ(names(), (QStringList{"S", "R", "Z"}));
}

TEST_F(DeleteCascade, DeleteByIDAndUnknownObjects)
{
    // The ID is looked up ignoring case, so z deletes Z. An unknown ID and a null object change
    // nothing.
    list.DeleteByID(QStringLiteral("z"));
    EXPECT_EQ(names(), (QStringList{"E", "S", "R", "A"}));
    list.DeleteByID(QStringLiteral("none"));
    list.Delete(nullptr);
    EXPECT_EQ(list.Count(), 4);
}

TEST(ObjectsListOwnership, NonOwningListNeverFrees)
{
    auto owned = std::make_unique<TTestEntity>(nullptr);
    owned->Name = QStringLiteral("kept");
    {
        // With false the list does not own its objects: Delete takes the object out, calls
        // OnRemoved and leaves it marked as Deleting, but the unique_ptr still has to free it.
        TBRNNamedObjectsList refs(false);
        refs.Add(owned.get());
        QStringList removed;
        refs.OnRemoved = [&](TBRNNamedObject* o) { removed << o->Name; };
        refs.Delete(owned.get());
        EXPECT_EQ(removed, QStringList{"kept"});
        EXPECT_EQ(refs.Count(), 0);
        // Added again so that the list is not empty when it is destroyed.
        refs.Add(owned.get());
    }  // destroying a non-owning list frees nothing
    EXPECT_EQ(owned->Name, QStringLiteral("kept"));
    EXPECT_TRUE(owned->Deleting);
}

TEST(ObjectsListOwnership, ObjectOutsideTheListIsNotFreed)
{
    TBRNNamedObjectsList list;
    auto outsider = std::make_unique<TTestEntity>(nullptr);
    // Deleting an object the list does not hold marks it but must not free it, or the unique_ptr
    // would free it a second time.
    list.Delete(outsider.get());
    EXPECT_TRUE(outsider->Deleting);
    auto* extracted = list.AddNew(ClassOf<TTestEntity>(), false);
    // Extract hands the object over without freeing it, so a new owner has to take it.
    EXPECT_TRUE(list.Extract(extracted));
    std::unique_ptr<TBRNNamedObject> takeOver(extracted);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(DeleteCascade, ObjectsWithoutTheirRequiredConnectionGoWithAnyDeletion)
{
    // An unrelated object that needs to be a parent end and is none is deleted
    // by the next deletion in the list, whatever is deleted.
    TBRNNamedObject* lonely = list.AddNew(ClassOf<TTestSubCategory>(), false);
    lonely->Name = lonely->ID = QStringLiteral("L");
    lonely->RequiresConnectionAsParent = true;
    // The roles are turned: S now has to be a parent end, and R has it as one. S therefore
    // outlasts the first deletion while L, which no connection names, does not.
    subcat->RequiresConnectionAsParent = true;
    subcat->RequiresConnectionAsChild = false;
    static_cast<TTestConnection*>(connection)->ParentObjectID = QStringLiteral("S");
    static_cast<TTestConnection*>(connection)->ChildObjectID = QStringLiteral("E");
    list.Delete(bystander);
    EXPECT_EQ(names(), (QStringList{"E", "S", "R", "A"}));
    list.Delete(connection);
    EXPECT_EQ(names(), (QStringList{"E", "A"})) << "S is no parent end any more";
}
