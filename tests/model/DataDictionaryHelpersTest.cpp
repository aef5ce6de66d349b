/*
 * Builds small table graphs in memory and checks the free functions that order, walk, sort and
 * search a dictionary's object list. Tables and connections are tied together by ID text alone, so
 * each test first adds its tables and then relates them. The helpers get the dictionary's item
 * list or a list made from it and write into a result list. Many tests put something in that list
 * beforehand, which shows whether a helper replaces or extends it. Expected lists are compared
 * with their order, since the order is part of what each helper promises.
 */
#include "DictionaryTestClasses.h"

#include "model/DataDictionaryHelpers.h"

namespace {

struct ddhelp_test_Model {
    TBRNDataDictionary dd;
    TDDTestEntity* AddEntity(const QString& name, const QString& schema = QString())
    {
        auto* e = static_cast<TDDTestEntity*>(dd.AddNew(ClassOf<TDDTestEntity>(), false));
        e->Name = name;
        // The ID comes from the name, so names must differ within a model; Relate finds its ends
        // by these IDs.
        e->ID = "ID_" + name;
        e->SchemaName = schema;
        return e;
    }
    TDDTestRelationship* Relate(TBRNNamedObject* parent, TBRNNamedObject* child)
    {
        auto* r = static_cast<TDDTestRelationship*>(dd.AddNew(ClassOf<TDDTestRelationship>(), false));
        // The count already includes the new connection, so two connections between the same
        // tables differ: with eight tables, the second and third become R_Product_OrderLine10 and
        // R_Product_OrderLine11.
        r->ID = "R_" + parent->Name + "_" + child->Name + QString::number(dd.Count());
        r->Name = r->ID;
        r->ParentObjectID = parent->ID;
        r->ChildObjectID = child->ID;
        return r;
    }
    TBRNObjectList Entities() const
    {
        TBRNObjectList list;
        dd.GetEntities(list);
        return list;
    }
};

QStringList ddhelp_test_Names(const TBRNObjectList& list)
{
    QStringList names;
    for (const TBRNNamedObject* object : list)
        names << object->Name;
    return names;
}

} // namespace

using DataDictionaryHelpers = DictionaryTest;

TEST_F(DataDictionaryHelpers, DependencyOrderPutsParentsFirstAndEndsOnCycles)
{
    ddhelp_test_Model m;
    auto* orderLine = m.AddEntity("OrderLine");
    auto* order = m.AddEntity("Order");
    auto* customer = m.AddEntity("Customer");
    auto* cycleA = m.AddEntity("CycleA");
    auto* cycleB = m.AddEntity("CycleB");
    auto* dependant = m.AddEntity("Dependant");
    auto* self = m.AddEntity("Self");
    auto* product = m.AddEntity("Product");
    m.Relate(order, orderLine);
    m.Relate(product, orderLine);
    m.Relate(product, orderLine);
    m.Relate(customer, order);
    m.Relate(cycleA, cycleB);
    m.Relate(cycleB, cycleA);
    m.Relate(cycleB, dependant);
    m.Relate(self, self);

    TBRNObjectList list = m.Entities();
    OrderByDependencies(list);
    // Customer, Self and Product have no other table as parent and go first in list order. Order
    // follows Customer, then OrderLine follows Order and Product. CycleA and CycleB wait for each
    // other and Dependant waits for CycleB, so these three keep their order at the end.
    EXPECT_EQ(ddhelp_test_Names(list),
              QStringList({"Customer", "Self", "Product", "Order", "OrderLine", "CycleA", "CycleB", "Dependant"}));
    for (int i = 0; i < list.size(); ++i)
        for (TBRNNamedObject* parent : [&] {
                 // The loop keeps the returned list alive until it ends, so the lambda can hand it
                 // over by value.
                 TBRNObjectList parents;
                 GetParentEntities(list[i]->ID, m.dd.Items(), parents);
                 return parents;
             }()) {
            // Just the first five places can be put in order. A table that is its own parent and
            // parents within the cycle part, from index 5 on, are left out of the check.
            if (parent != list[i] && list.indexOf(parent) < 5) {
                EXPECT_LT(list.indexOf(parent), i) << list[i]->Name.toStdString();
            }
        }

    // A parent outside the list holds nothing back.
    TBRNObjectList partial{orderLine, order};
    OrderByDependencies(partial);
    EXPECT_EQ(ddhelp_test_Names(partial), QStringList({"Order", "OrderLine"}));
    // Both parents of OrderLine are outside this list, and the single entry must survive.
    partial = {orderLine};
    OrderByDependencies(partial);
    EXPECT_EQ(partial.size(), 1);
}

TEST_F(DataDictionaryHelpers, DependencyOrderOfAChainListedChildFirst)
{
    // Every table the parent of the one before it, and a table of its own in
    // between: each pass places the next parent, the rest keep their order.
    ddhelp_test_Model m;
    QList<TDDTestEntity*> chain;
    for (int i = 0; i < 40; ++i)
        chain.append(m.AddEntity(QStringLiteral("C%1").arg(i)));
    m.AddEntity("Loose");
    auto* last = m.AddEntity("Last");
    for (int i = 0; i + 1 < chain.size(); ++i)
        m.Relate(chain[i + 1], chain[i]);
    // Last hangs on C0, the end of the chain, so it has to wait until all 40 chained tables are
    // placed.
    m.Relate(chain[0], last);
    TBRNObjectList list = m.Entities();
    OrderByDependencies(list);
    // C39 is the one chained table without a parent. The first pass places it and then Loose,
    // which stands behind it in the list; C38 down to C0 follow.
    QStringList expected{"C39", "Loose"};
    for (int i = 38; i >= 0; --i)
        expected << QStringLiteral("C%1").arg(i);
    expected << "Last";
    EXPECT_EQ(ddhelp_test_Names(list), expected);
}

TEST(DataDictionaryHelpersNames, DottedNames)
{
    // Stripping the qualifier leaves the brackets on the last part, while the Extract functions
    // below take them off. A part that is not there comes back empty.
    EXPECT_EQ(StripQualifier("[db].[dbo].[T]"), "[T]");
    EXPECT_EQ(StripQualifier("T"), "T");
    EXPECT_EQ(ExtractLastNamePart("[db].[dbo].[T]"), "T");
    EXPECT_EQ(ExtractSecondLastNamePart("[db].[dbo].[T]"), "dbo");
    EXPECT_EQ(ExtractThirdLastNamePart("[db].[dbo].[T]"), "db");
    EXPECT_EQ(ExtractFourthLastNamePart("[db].[dbo].[T]"), "");
    EXPECT_EQ(ExtractFourthLastNamePart("s.d.o.t"), "s");
    EXPECT_EQ(ExtractSecondLastNamePart("T"), "");
    EXPECT_EQ(ExtractLastNamePart(""), "");
    EXPECT_EQ(BuildQualifiedName("", "\"T\""), "T");
    EXPECT_EQ(BuildQualifiedName("`o`", "[T]"), "o.T");

    // The outputs start with text in them, so a part that the call fails to overwrite would show.
    QString first = "x", second = "y", name = "z";
    // With these flags the part before the name goes to first, second is emptied and the leading a
    // is dropped. With the flags swapped, as below, first takes a and second takes b.
    SplitQualifiedName("a.b.c", first, second, name, false, true);
    EXPECT_EQ(name, "c");
    EXPECT_EQ(first, "b");
    EXPECT_EQ(second, "");
    SplitQualifiedName("a.[b].c", first, second, name, true, false);
    EXPECT_EQ(name, "c");
    EXPECT_EQ(second, "b");
    EXPECT_EQ(first, "a");
    SplitQualifiedName("", first, second, name, true, false);
    EXPECT_TRUE(first.isEmpty() && second.isEmpty() && name.isEmpty());

    EXPECT_TRUE(IsLandscape("landscape"));
    EXPECT_FALSE(IsLandscape("Portrait"));
    EXPECT_EQ(OrientationToText(1), "LANDSCAPE");
    EXPECT_EQ(OrientationToText(0), "PORTRAIT");
    EXPECT_EQ(PaperSizeFromText("a4"), 4);
    EXPECT_EQ(PaperSizeFromText("B5"), 4);
    EXPECT_EQ(PaperSizeFromText("CUSTOM"), 13);
    EXPECT_EQ(PaperSizeFromText("letter"), 0);
}

TEST_F(DataDictionaryHelpers, ConnectionWalks)
{
    ddhelp_test_Model m;
    auto* a = m.AddEntity("A");
    auto* b = m.AddEntity("B");
    auto* c = m.AddEntity("C");
    auto* ab = m.Relate(a, b);
    auto* cb = m.Relate(c, b);
    auto* bc = m.Relate(b, c);
    const TBRNObjectList& all = m.dd.Items();

    // The walk over all relationships replaces what is in the list, so A disappears; the walk by
    // child ID further down appends and keeps it.
    TBRNObjectList result{a};
    GetRelationshipsOfObject(b->ID, all, result);
    EXPECT_EQ(result, (TBRNObjectList{ab, cb, bc}));
    result = {a};
    GetConnectionsByChildID(b->ID, all, result);
    EXPECT_EQ(result, (TBRNObjectList{a, ab, cb}));
    result.clear();
    // These helpers compare IDs with letter case, so id_B in small letters finds nothing.
    GetConnectionsByChildID(b->ID.toLower(), all, result);
    EXPECT_TRUE(result.isEmpty());
    TBRNObjectList asChild, asParent;
    GetParentAndChildRelationships(b->ID, all, asChild, asParent);
    EXPECT_EQ(asChild, (TBRNObjectList{ab, cb}));
    EXPECT_EQ(asParent, (TBRNObjectList{bc}));
    result.clear();
    GetRelatedEntities(b->ID, all, result);
    // C is listed twice, once as parent through cb and once as child through bc. The parent and
    // child walks below follow one direction and give it once.
    EXPECT_EQ(result, (TBRNObjectList{a, c, c}));
    result.clear();
    GetParentEntities(b->ID, all, result);
    EXPECT_EQ(result, (TBRNObjectList{a, c}));
    result.clear();
    GetChildEntities(a->ID, all, result);
    EXPECT_EQ(result, (TBRNObjectList{b}));

    SetConnectionsMarked(true, all);
    EXPECT_TRUE(ab->Marked && bc->Marked);
    EXPECT_FALSE(a->Marked);
    SetConnectionsMarked(false, all);
    result.clear();
    GetIdentifyingAncestors(all, b, result);
    // A and C are parents of B, and B is in turn a parent of C. The start therefore turns up among
    // its own ancestors, and the walk still ends on the cycle.
    EXPECT_EQ(ddhelp_test_Names(result), QStringList({"A", "C", "B"}));

    auto* lonely = m.AddEntity("Lonely");
    lonely->RequiresConnectionAsChild = true;
    // B needs a parent too but has ab and cb, so Lonely is the one object reported.
    b->RequiresConnectionAsChild = true;
    lonely->AOID = a->ID;
    result.clear();
    GetObjectsWithoutParentConnection(m.dd.Items(), result);
    EXPECT_EQ(result, (TBRNObjectList{lonely}));
    result.clear();
    GetAttachedObjects(a->ID, m.dd.Items(), result);
    EXPECT_EQ(result, (TBRNObjectList{lonely}));
    lonely->Deleting = true;
    result.clear();
    GetAttachedObjects(a->ID, m.dd.Items(), result);
    EXPECT_TRUE(result.isEmpty());

    TBRNObjectList byId{c, a, b};
    // Compared with letter case, id_a would sort behind ID_B and ID_C; coming first shows that the
    // sort ignores case.
    a->ID = "id_a";
    SortByID(byId);
    EXPECT_EQ(byId, (TBRNObjectList{a, b, c}));
    EXPECT_EQ(GetOwningDataDictionary(a), &m.dd);
    EXPECT_EQ(GetOwningDataDictionary(&m.dd), &m.dd);
}

TEST_F(DataDictionaryHelpers, DomainAndSequenceUsers)
{
    ddhelp_test_Model m;
    auto* e = m.AddEntity("E");
    auto* c1 = e->AddColumn("C1", "c1");
    auto* c2 = e->AddColumn("C2", "c2");
    c1->DomainID = "D1";
    // The sequence is not in the dictionary. Its users are found through the pointer each column
    // holds, compared by ID.
    TBRNDatabaseObject sequence(nullptr);
    sequence.ID = "S1";
    c2->Sequence = &sequence;
    EXPECT_TRUE(IsDomainUsed("D1", m.dd.Items()));
    EXPECT_FALSE(IsDomainUsed("d1", m.dd.Items()));
    TBRNObjectList result{e};
    GetAttributesOfDomain("D1", m.dd.Items(), result);
    EXPECT_EQ(result, (TBRNObjectList{c1}));
    // The list still holds c1 from the call before, and it is replaced.
    GetAttributesOfSequence("S1", m.dd.Items(), result);
    EXPECT_EQ(result, (TBRNObjectList{c2}));
}

TEST_F(DataDictionaryHelpers, SelectRelatedObjects)
{
    ddhelp_test_Model m;
    auto* a = m.AddEntity("A", "s1");
    auto* b = m.AddEntity("B", "s2");
    auto* c = m.AddEntity("C", "s1");
    auto* d = m.AddEntity("D", "s2");
    auto* e = m.AddEntity("E", "s3");
    m.Relate(a, b);
    m.Relate(b, c);
    m.Relate(d, c);
    const TBRNObjectList universe = m.dd.Items();

    struct {
        int mode;
        TBRNNamedObject* start;
        // The graph is A to B to C, with D as a second parent of C. Mode 0 from C goes up through
        // B to A before it takes D. Modes 2 and 9 from B stop at its neighbours, while mode 3 goes
        // on through C to D. Mode 6 from A gives C, which shares schema s1.
        QStringList expected;
    } cases[] = {
        {0, c, {"C", "B", "A", "D"}}, {1, a, {"A", "B", "C"}},       {2, b, {"B", "A", "C"}},
        {3, b, {"B", "A", "C", "D"}}, {9, b, {"B", "A", "C"}},       {6, a, {"A", "C"}},
        {5, a, {}},                   {7, a, {}},
    };
    for (const auto& t : cases) {
        TBRNObjectList result{e};
        // The null among the starts must be skipped, and the E put into the result must be gone
        // afterwards.
        SelectRelatedObjects({t.start, nullptr}, universe, t.mode, false, result);
        EXPECT_EQ(ddhelp_test_Names(result), t.expected) << "mode " << t.mode;
    }

    TBRNObjectList result;
    // Several starts: each with its relatives, none twice; a connection whose
    // other end is outside the universe leads nowhere.
    SelectRelatedObjects({a, e, c}, universe, 1, false, result);
    EXPECT_EQ(ddhelp_test_Names(result), QStringList({"A", "B", "C", "E"}));
    // This universe holds three tables and no connections, so C stays alone although B and D are
    // in it.
    SelectRelatedObjects({c}, TBRNObjectList{c, d, b}, 3, false, result);
    EXPECT_EQ(ddhelp_test_Names(result), QStringList({"C"}));
    // Without a start, mode 4 gives the five tables from last to first and leaves the connections
    // out.
    SelectRelatedObjects({}, universe, 4, false, result);
    EXPECT_EQ(ddhelp_test_Names(result), QStringList({"E", "D", "C", "B", "A"}));

    e->AddLabel("Red");
    // A label on a column counts for its table, so E is found by Blue although its own label is
    // Red.
    e->AddColumn("X", "x")->AddLabel("Blue");
    b->AddLabel("Blue");
    SelectRelatedObjects({}, universe, 8, false, result, "Blue");
    EXPECT_EQ(ddhelp_test_Names(result), QStringList({"B", "E"}));
}
