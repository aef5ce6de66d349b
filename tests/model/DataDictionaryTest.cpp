/*
 * Checks the data dictionary from end to end: saving and loading as text and as a folder, pasting,
 * look-ups by ID and name, events, deletion, repairs and copies. Most tests build a model in code,
 * turn it into text or change it, and compare names, IDs or the whole text. The helpers write IDs
 * straight into the fields after AddNew, so look-ups must notice such writes without being told.
 * Several load tests read deliberately damaged text and then check that the Loading flag is down
 * again. Handlers on the dictionary's events record which objects were reported and in what order.
 */
#include "DictionaryTestClasses.h"

#include "foundation/TaggedText.h"
#include "model/BRNDatabaseSettings.h"
#include "model/SLDatatypes.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstring>
#include <utility>
#include <vector>

namespace {

struct dd_test_Model {
    TBRNDataDictionary dd;
    TDDTestEntity* AddEntity(const QString& name, const QString& id, const QString& schema = QString())
    {
        auto* e = static_cast<TDDTestEntity*>(dd.AddNew(ClassOf<TDDTestEntity>(), false));
        e->Name = name;
        e->ID = id;
        e->SchemaName = schema;
        return e;
    }
    // The ends are plain ID text and nothing here checks that they exist. Tests use this to make
    // connections that lead to no table.
    TDDTestRelationship* AddRelationship(const QString& id, const QString& parent, const QString& child)
    {
        auto* r = static_cast<TDDTestRelationship*>(dd.AddNew(ClassOf<TDDTestRelationship>(), false));
        r->Name = "Rel_" + id;
        r->ID = id;
        r->ParentObjectID = parent;
        r->ChildObjectID = child;
        return r;
    }
};

QStringList dd_test_Names(const TBRNDataDictionary& dd)
{
    QStringList names;
    dd.GetNames(names);
    return names;
}

} // namespace

using DataDictionary = DictionaryTest;

TEST_F(DataDictionary, EmptyTextIsFixed)
{
    TBRNDataDictionary dd;
    // The whole text is compared, so a new list, another block order or a changed line break fails
    // here. Each block is written even when its list is empty.
    EXPECT_EQ(dd.SaveToText(),
              "\r\n<DATADICT>\r\n<DBID></DBID>"
              "\r\n<DOMAINS>\r\n</DOMAINS>\r\n<ENTITIES>\r\n</ENTITIES>\r\n<SUBCATEGORIES>\r\n</SUBCATEGORIES>"
              "\r\n<TEXTAREAS>\r\n</TEXTAREAS>\r\n<GROUPBOXES>\r\n</GROUPBOXES>\r\n<STAMPS>\r\n</STAMPS>"
              "\r\n<SEQUENCES>\r\n</SEQUENCES>\r\n<PROCEDURES>\r\n</PROCEDURES>\r\n<VIEWS>\r\n</VIEWS>"
              "\r\n<RELATIONSHIPS>\r\n</RELATIONSHIPS>\r\n<SUBCATEGORYCONNECTIONS>\r\n</SUBCATEGORYCONNECTIONS>"
              "\r\n<USERDEFINEDPROPERTIES>\r\n</USERDEFINEDPROPERTIES>\r\n</DATADICT>");
    dd.SetDBID("testdb");
    EXPECT_TRUE(dd.SaveToText().startsWith("\r\n<DATADICT>\r\n<DBID>testdb</DBID>\r\n<DOMAINS>"));
}

TEST_F(DataDictionary, SaveLoadSaveIsIdenticalAndSortsByID)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    auto* dom = static_cast<TBRNDatabaseObject*>(m.dd.AddNew(ClassOf<TDDTestDomain>(), false));
    dom->Name = "Money";
    dom->ID = "D-1";
    // E-2 is added before E-1, so list order and ID order differ and the sort on loading has
    // something to do.
    TDDTestEntity* b = m.AddEntity("Order", "E-2", "sales");
    // The ampersand and angle brackets would break the markup if they were written as they are;
    // they must come back unchanged below.
    b->Comment = "Orders & <returns>";
    b->AddColumn("id", "E-2-A1");
    m.AddEntity("Customer", "E-1");
    m.AddRelationship("R-1", "E-1", "E-2");
    auto* view = static_cast<TBRNCodeObject*>(m.dd.AddNew(ClassOf<TDDTestView>(), true));
    view->ID = "V-1";
    view->Code = "SELECT 1\r\nFROM t";
    const QString first = m.dd.SaveToText();

    TBRNDataDictionary loaded;
    int added = 0;
    const TEventConnection c1 = loaded.OnObjectAdded.Connect([&](TBRNNamedObject*) { ++added; });
    loaded.LoadFromText(first);
    EXPECT_EQ(loaded.GetDBID(), "testdb");
    // One domain, two tables, one relationship and one view are reported. The column inside the
    // table is read as well but raises no event of its own.
    EXPECT_EQ(added, 5);
    EXPECT_FALSE(loaded.Loading);
    // Domains first on reading, then everything sorted by ID.
    QStringList ids;
    for (TBRNNamedObject* o : loaded)
        ids << o->ID;
    EXPECT_EQ(ids, QStringList({"D-1", "E-1", "E-2", "R-1", "V-1"}));
    // Saved again, the loaded model gives the text of the original in ID order.
    m.dd.SortByID();
    EXPECT_EQ(loaded.SaveToText(), m.dd.SaveToText());
    TBRNDataDictionary again;
    again.LoadFromText(loaded.SaveToText());
    EXPECT_EQ(again.SaveToText(), loaded.SaveToText());
    auto* order = static_cast<TDDTestEntity*>(loaded.FindByID("E-2"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Comment, "Orders & <returns>");
    EXPECT_EQ(order->Attributes.Count(), 1);
    EXPECT_EQ(static_cast<TBRNCodeObject*>(loaded.FindByID("V-1"))->Code, "SELECT 1\r\nFROM t");
}

TEST_F(DataDictionary, MissingDBIDTakesTheDefaultTarget)
{
    TBRNDataDictionary dd;
    dd.LoadFromText("\r\n<DATADICT>\r\n<ENTITIES>\r\n</ENTITIES>\r\n</DATADICT>");
    // The default comes from loading: a dictionary that has loaded nothing has an empty DBID. The
    // settings object has to follow the ID.
    EXPECT_EQ(dd.GetDBID(), "oracle12");
    EXPECT_EQ(dd.DatabaseSettings->ID, "oracle12");
}

TEST_F(DataDictionary, UnknownTargetRaisesAndResetsLoading)
{
    TBRNDataDictionary dd;
    EXPECT_THROW(dd.LoadFromText("<DATADICT><DBID>nosuchtarget</DBID></DATADICT>"), EBRNException);
    // An exception must not leave the flag set, or the dictionary would go on behaving as if a
    // load were running.
    EXPECT_FALSE(dd.Loading);
}

TEST_F(DataDictionary, BadElementStopsTheLoadWithoutAHalfReadObject)
{
    dd_test_Model m;
    m.AddEntity("A", "E-1");
    m.AddEntity("B", "E-2")->PosNR = 4;
    QString text = m.dd.SaveToText();
    // The element structure stays intact and just a value is unreadable, so the error arises while
    // the second table is being read. The first table is already in the list by then and stays,
    // whereas text with broken structure is refused before any object is read.
    text.replace("<POSNR>4</POSNR>", "<POSNR>four</POSNR>");
    TBRNDataDictionary dd;
    EXPECT_ANY_THROW(dd.LoadFromText(text));
    EXPECT_EQ(dd_test_Names(dd), QStringList({"A"}));
    EXPECT_FALSE(dd.Loading);
}

TEST_F(DataDictionary, ElementsOfAKindWithoutClassAreAnError)
{
    TBRNDataDictionary dd;
    // The test classes provide none for sequences. Skipping the element would lose an object
    // without notice, so the load raises an error.
    EXPECT_THROW(dd.LoadFromText("<DATADICT><DBID></DBID><SEQUENCES><SEQUENCE><NAME>S</NAME></SEQUENCE>"
                                 "</SEQUENCES></DATADICT>"),
                 EBRNException);
}

TEST_F(DataDictionary, PasteKeepsOrderRenamesAndMapsConnections)
{
    dd_test_Model source;
    source.AddEntity("Entity1", "E-9");
    source.AddEntity("Child", "E-3");
    source.AddRelationship("R-1", "E-9", "E-3");
    source.AddRelationship("R-2", "E-9", "X-OUTSIDE");
    // E-1 is not a table of the source; it names the one in the target. The relationship can
    // therefore be pasted there although its ends are not part of the text.
    source.AddRelationship("R-3", "E-1", "E-1");
    const QString text = source.dd.SaveToText();

    dd_test_Model target;
    target.AddEntity("Entity1", "E-1");
    QList<TBRNNamedObject*> pasted;
    const TEventConnection c2 = target.dd.OnNewObjectLoaded.Connect([&](TBRNNamedObject* o) { pasted << o; });
    target.dd.LoadObjects(text, true, true);
    // Two tables and the relationships R-1 and R-3 are reported. R-2 is left out and must not be
    // reported either. The checks below index into this list, so a wrong size has to stop the
    // test.
    ASSERT_EQ(pasted.size(), 4);
    // A taken name gets the lowest free number appended.
    EXPECT_EQ(pasted[0]->GetName(), "Entity12");
    EXPECT_EQ(pasted[1]->GetName(), "Child");
    // Each pasted object gets a new ID and keeps the one from the text here. That pair is what
    // links the ends of pasted relationships to their new tables.
    EXPECT_EQ(pasted[0]->LoadedID, "E-9");
    for (TBRNNamedObject* o : pasted)
        EXPECT_NE(o->ID, o->LoadedID);
    // Text order is kept (no sort by ID).
    // A relationship with an end that is not in this model is left out,
    // never left pointing at nothing.
    EXPECT_EQ(dd_test_Names(target.dd), QStringList({"Entity1", "Entity12", "Child", "Rel_R-1", "Rel_R-3"}));
    auto* r1 = static_cast<TDDTestRelationship*>(pasted[2]);
    EXPECT_EQ(r1->ParentObjectID, pasted[0]->ID);
    EXPECT_EQ(r1->ChildObjectID, pasted[1]->ID);
    // A relationship whose ends were not pasted but are in this model keeps
    // both ends as read.
    auto* r3 = static_cast<TDDTestRelationship*>(pasted[3]);
    EXPECT_EQ(r3->ParentObjectID, "E-1");
    EXPECT_EQ(r3->ChildObjectID, "E-1");

    // Without mapping, connections are not pasted at all.
    dd_test_Model plain;
    plain.dd.LoadObjects(text, true, false);
    // Entity1 keeps its name because this target is empty, and all three relationships are gone.
    EXPECT_EQ(dd_test_Names(plain.dd), QStringList({"Entity1", "Child"}));
}

TEST_F(DataDictionary, PastedNamesTakeTheLowestFreeNumberIgnoringLetterCase)
{
    dd_test_Model source;
    source.AddEntity("Entity1", "S-1");
    source.AddEntity("ENTITY1", "S-2");
    source.AddEntity("Entity12", "S-3");
    source.AddEntity("Other", "S-4");
    const QString text = source.dd.SaveToText();
    dd_test_Model target;
    target.AddEntity("entity1", "T-1");
    target.dd.LoadObjects(text, true, true);
    // Each name given counts for the ones after it.
    EXPECT_EQ(dd_test_Names(target.dd), QStringList({"entity1", "Entity12", "ENTITY13", "Entity122", "Other"}));
}

TEST_F(DataDictionary, FindByIDUsesTheIndexAndSurvivesChanges)
{
    dd_test_Model m;
    // IDs run against the list order, as T0 has ID-49 and T49 has ID-00. A look-up that mixed up
    // position and ID would return the wrong table; ID-07 belongs to T42.
    for (int i = 0; i < 50; ++i)
        m.AddEntity(QString("T%1").arg(i), QString("ID-%1").arg(49 - i, 2, 10, QChar('0')));
    EXPECT_EQ(m.dd.FindByID(""), nullptr);
    // An ID of nothing but blanks counts as no ID and matches no object.
    EXPECT_EQ(m.dd.FindByID("  "), nullptr);
    EXPECT_EQ(m.dd.FindByID("ID-07")->GetName(), "T42");
    EXPECT_EQ(m.dd.IndexedIDCount(), 50);
    EXPECT_EQ(m.dd.FindByID("id-07")->GetName(), "T42");

    TBRNNamedObject* moved = m.dd.FindByID("ID-10");
    moved->SetID("NEW-ID");
    EXPECT_EQ(m.dd.FindByID("NEW-ID"), moved);
    EXPECT_EQ(m.dd.FindByID("ID-10"), nullptr);
    // This removes T0, which moves every other table up one place. An index that remembered places
    // would now be off by one.
    m.dd.Delete(m.dd.GetObject(0));
    EXPECT_EQ(m.dd.FindByID("ID-48")->GetName(), "T1");
    EXPECT_EQ(m.dd.FindByID("ID-49"), nullptr);
    // The ID is written into the field after the object was added, without SetID, and the look-up
    // must still find it.
    m.AddEntity("Late", "ID-99");
    EXPECT_EQ(m.dd.FindByID("ID-99")->GetName(), "Late");
}

TEST_F(DataDictionary, FindByQualifiedNameAndDisplayNames)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    m.AddEntity("Order", "E-1", "sales");
    m.AddEntity("Customer", "E-2", "sales");
    m.AddEntity("Customer", "E-3", "crm");
    m.AddEntity("Customer", "E-4");
    // Brackets or double quotes around the parts and differences in letter case do not matter.
    EXPECT_EQ(m.dd.FindByQualifiedName("[SALES].[order]"), m.dd.FindByID("E-1"));
    EXPECT_EQ(m.dd.FindEntity("\"sales\".\"ORDER\""), m.dd.FindByID("E-1"));
    // The table has a schema, so its bare name is not its qualified name. The view search below
    // fails for another reason: the name fits but the object is a table.
    EXPECT_EQ(m.dd.FindEntity("Order"), nullptr);
    EXPECT_EQ(m.dd.FindView("sales.Order"), nullptr);
    QStringList names;
    m.dd.GetDisplayNames(names);
    // Order is unique and stays bare. Customer occurs three times, so the schema is added where
    // there is one; the table without a schema has nothing to add.
    EXPECT_EQ(names, QStringList({"Order", "Customer (sales)", "Customer (crm)", "Customer"}));
}

TEST_F(DataDictionary, AddNewNamesBindsAndRelaysEvents)
{
    dd_test_Model m;
    QList<TBRNNamedObject*> added, changed, renamed, removed;
    const TEventConnection c3 = m.dd.OnObjectAdded.Connect([&](TBRNNamedObject* o) { added << o; });
    const TEventConnection c4 = m.dd.OnObjectChange.Connect([&](TBRNNamedObject* o) { changed << o; });
    m.dd.OnRemoved = [&](TBRNNamedObject* o) { removed << o; };
    TBRNNamedObject* e1 = m.dd.AddNew(ClassOf<TDDTestEntity>());
    TBRNNamedObject* e2 = m.dd.AddNew(ClassOf<TDDTestEntity>());
    auto* view = static_cast<TBRNCodeObject*>(m.dd.AddNew(ClassOf<TDDTestView>()));
    // Numbers are drawn separately for each kind, so the view starts at 1 after two tables.
    EXPECT_EQ(e1->GetName(), "Entity1");
    EXPECT_EQ(e2->GetName(), "Entity2");
    EXPECT_EQ(view->GetName(), "View1");
    EXPECT_EQ(view->Code, "CREATE VIEW %viewname% AS\r\n");
    EXPECT_FALSE(e1->ID.isEmpty());
    EXPECT_EQ(e1->Owner, &m.dd);
    EXPECT_EQ(added, QList<TBRNNamedObject*>({e1, e2, view}));

    TDDTestRelationship* rel = m.AddRelationship("R-1", e1->ID, e2->ID);
    // Drops what was reported while the objects were set up, so that just the rename counts.
    changed.clear();
    // Without a name-change listener nothing but the change relay is heard.
    e1->SetName("Customer");
    EXPECT_EQ(changed, QList<TBRNNamedObject*>({e1}));
    int fkRenames = 0;
    rel->FKConstraint.OnNameChange = [&](TBRNNamedObject*) { ++fkRenames; };
    const TEventConnection c5 = m.dd.OnObjectNameChange.Connect([&](TBRNNamedObject* o) { renamed << o; });
    e1->SetName("Client");
    // With a listener present, renaming a table also reports each relationship that touches it,
    // after the table itself. The foreign key constraint of the relationship hears of it through
    // its own handler.
    EXPECT_EQ(renamed, QList<TBRNNamedObject*>({e1, rel}));
    EXPECT_EQ(fkRenames, 1);

    // A child added to a table reaches OnObjectAdded through the table's relay.
    added.clear();
    // The callbacks are called by hand with the view, which is already in the dictionary. Nothing
    // is really added or removed, so the events can come from the relay alone.
    static_cast<TDDTestEntity*>(e1)->OnChildAdded(view);
    EXPECT_EQ(added, QList<TBRNNamedObject*>({view}));
    static_cast<TDDTestEntity*>(e1)->OnAttributeRemoved(view);
    EXPECT_EQ(removed, QList<TBRNNamedObject*>({view}));
}

TEST_F(DataDictionary, AddNewNamedTakesTheGivenNameWithoutARenameAndStartsLikeAddNew)
{
    dd_test_Model m;
    QList<TBRNNamedObject*> added, renamed;
    QStringList namesWhenAdded;
    const TEventConnection c10 = m.dd.OnObjectAdded.Connect([&](TBRNNamedObject* o) {
        added << o;
        // The name is read inside the handler because it must already be set when the object is
        // announced. Reading it afterwards would not show a name that came too late.
        namesWhenAdded << o->GetName();
    });
    const TEventConnection c6 = m.dd.OnObjectNameChange.Connect([&](TBRNNamedObject* o) { renamed << o; });
    m.dd.AddNew(ClassOf<TDDTestEntity>());
    // The given name is taken as it is, even where a drawn name would differ.
    TBRNNamedObject* e = m.dd.AddNewNamed(ClassOf<TDDTestEntity>(), QStringLiteral("Entity1"));
    auto* view = static_cast<TBRNCodeObject*>(m.dd.AddNewNamed(ClassOf<TDDTestView>(), QStringLiteral("v_all")));
    EXPECT_EQ(e->GetName(), "Entity1");
    EXPECT_FALSE(e->ID.isEmpty());
    // Sharing a name must not lead to sharing an ID.
    EXPECT_NE(e->ID, m.dd.GetObject(0)->ID);
    EXPECT_EQ(view->Code, "CREATE VIEW %viewname% AS\r\n");
    EXPECT_EQ(namesWhenAdded, QStringList({"Entity1", "Entity1", "v_all"}));
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_TRUE(e->OnChange) << "events are bound";
}

TEST_F(DataDictionary, DeletingARelationshipRemovesItsPairsUnlessPreparing)
{
    dd_test_Model m;
    TDDTestEntity* parent = m.AddEntity("P", "E-1");
    TDDTestEntity* child = m.AddEntity("C", "E-2");
    QList<TBRNNamedObject*> before;
    const TEventConnection c7 = m.dd.OnBeforeObjectChange.Connect([&](TBRNNamedObject* o) { before << o; });
    TDDTestRelationship* r1 = m.AddRelationship("R-1", "E-1", "E-2");
    int pairs1 = 0;
    r1->BeforeAttributeDelete = nullptr;
    m.dd.OnRemoved = [&](TBRNNamedObject* o) {
        // The count has to be read inside the handler, since r1 no longer exists once Delete
        // returns.
        if (o == r1)
            pairs1 = r1->PairsRemoved;
    };
    m.dd.Delete(r1);
    EXPECT_EQ(pairs1, 0); // OnRemoved fires before the pairs go
    // The child table loses the columns that came through the relationship, so it is announced
    // before the change. The parent keeps its own columns and is not.
    EXPECT_EQ(before, QList<TBRNNamedObject*>({child}));

    TDDTestRelationship* r2 = m.AddRelationship("R-2", "E-1", "E-2");
    m.dd.Preparing = true;
    // The handler compares with r1, whose memory is free by now and may have been given to another
    // object.
    m.dd.OnRemoved = nullptr;
    before.clear();
    m.dd.Delete(r2);
    // While Preparing is set, the relationship goes without announcing a change to the child.
    EXPECT_TRUE(before.isEmpty());
    // Deleting a table deletes the relationships that touch it.
    m.AddRelationship("R-3", "E-1", "E-2");
    m.dd.Preparing = false;
    // R-3 touches the parent and goes with it. The child table stays, as it is just the other end.
    m.dd.Delete(parent);
    EXPECT_EQ(dd_test_Names(m.dd), QStringList({"C"}));
}

TEST_F(DataDictionary, RefreshRelationships)
{
    dd_test_Model m;
    TDDTestEntity* a = m.AddEntity("A", "E-1");
    TDDTestEntity* b = m.AddEntity("B", "E-2");
    TDDTestRelationship* good = m.AddRelationship("R-1", "E-1", "E-2");
    m.AddRelationship("R-2", "E-1", "E-GONE");
    TDDTestRelationship* second = m.AddRelationship("R-3", "E-2", "E-1");
    // Each pending change makes one synchronization report that it altered something, which starts
    // the passes again from the first relationship.
    good->PendingChanges = 2;
    second->PendingChanges = 1;
    QList<TBRNNamedObject*> before, changed;
    const TEventConnection c8 = m.dd.OnBeforeObjectChange.Connect([&](TBRNNamedObject* o) { before << o; });
    const TEventConnection c9 = m.dd.OnObjectChange.Connect([&](TBRNNamedObject* o) { changed << o; });
    m.dd.RefreshRelationships();
    // R-2 points to a table that does not exist and is removed; the others keep their order.
    EXPECT_EQ(dd_test_Names(m.dd), QStringList({"A", "B", "Rel_R-1", "Rel_R-3"}));
    EXPECT_FALSE(good->PairsDropped);
    // Passes: R-1 true; R-1 true; R-1 false, R-3 true; R-1 false, R-3 false.
    EXPECT_EQ(good->Synchronizations, 4);
    EXPECT_EQ(second->Synchronizations, 2);
    // The child is announced before each synchronization that alters it: B twice for R-1 and then
    // A once for R-3, whose child is A.
    EXPECT_EQ(before, QList<TBRNNamedObject*>({b, b, a}));
    // The refresh must not leave its hook on the relationship, or later changes would still call
    // it.
    EXPECT_FALSE(good->BeforeObjectChange);
    EXPECT_EQ(a->KeyRecordClears, 1);
    EXPECT_EQ(b->KeyRecordClears, 1);
    // However many passes it takes, each altered table is reported once at the end, in the order
    // of its first change.
    EXPECT_EQ(changed, QList<TBRNNamedObject*>({b, a}));
}

TEST_F(DataDictionary, RefreshRelationshipsEndsForKeysThatNeverSettle)
{
    dd_test_Model m;
    m.AddEntity("A", "E-1");
    m.AddEntity("B", "E-2");
    TDDTestRelationship* r = m.AddRelationship("R-1", "E-1", "E-2");
    // Over a billion pending changes stand for keys that go on changing. The refresh has to give
    // up by itself, well before that many passes.
    r->PendingChanges = 1 << 30;
    m.dd.RefreshRelationships();
    EXPECT_LT(r->Synchronizations, 1000);
}

TEST_F(DataDictionary, RepairDuplicateAttributeIDs)
{
    dd_test_Model m;
    TDDTestEntity* e = m.AddEntity("T", "E-1");
    TDDTestColumn* c1 = e->AddColumn("a", "X");
    TDDTestColumn* c2 = e->AddColumn("b", "X");
    TDDTestColumn* c3 = e->AddColumn("c", "X");
    TDDTestColumn* c4 = e->AddColumn("d", "Y");
    TDDTestEntity* other = m.AddEntity("U", "E-2");
    TDDTestColumn* d1 = other->AddColumn("a", "Z");
    TDDTestColumn* d2 = other->AddColumn("b", "z");
    m.dd.RepairDuplicateAttributeIDs();
    // The first column keeps the ID, so references to it still hold. Each later one gets an ID of
    // its own, and these must differ from each other too.
    EXPECT_EQ(c1->ID, "X");
    EXPECT_NE(c2->ID, "X");
    EXPECT_NE(c3->ID, "X");
    EXPECT_NE(c2->ID, c3->ID);
    EXPECT_EQ(c4->ID, "Y");
    // IDs differing only in case count as duplicates, but neither is repeated exactly.
    EXPECT_EQ(d1->ID, "Z");
    EXPECT_EQ(d2->ID, "z");
}

TEST_F(DataDictionary, CopiesAndCounterparts)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    TDDTestEntity* e = m.AddEntity("T", "E-1");
    TDDTestColumn* col = e->AddColumn("a", "E-1-A");
    auto* dom = static_cast<TBRNDatabaseObject*>(m.dd.AddNew(ClassOf<TDDTestDomain>(), false));
    dom->ID = "D-1";
    col->DomainID = "D-1";
    m.AddEntity("U", "E-2");
    m.AddRelationship("R-1", "E-1", "E-2");

    TBRNDataDictionary copy;
    copy.CopyFrom(m.dd);
    EXPECT_EQ(copy.GetDBID(), "testdb");
    EXPECT_EQ(copy.SaveToText(), m.dd.SaveToText());
    // CopyFrom keeps the IDs and the target but binds no events, unlike AddNew. A change to a
    // copied object is not relayed by the dictionary.
    EXPECT_FALSE(copy.GetObject(0)->OnChange);
    auto* copied = static_cast<TDDTestEntity*>(copy.FindCounterpart(e));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, e);
    // The dictionary also searches inside its tables, so a column finds the column of the copied
    // table.
    EXPECT_EQ(copy.FindCounterpart(col), copied->Attributes.GetObject(0));
    EXPECT_EQ(copy.FindCounterpart(nullptr), nullptr);
    // A plain list of database objects does not look into tables.
    TBRNDatabaseObjectsList plain(false);
    plain.Add(copied);
    EXPECT_EQ(plain.FindCounterpart(e), copied);
    EXPECT_EQ(plain.FindCounterpart(col), nullptr);

    TBRNDataDictionary target;
    // Here each copy gets a new ID, and references between the copied objects must follow.
    // FindByOriginalID leads from an old ID to its copy.
    target.AddCopiesWithNewIDs(copy);
    ASSERT_EQ(target.Count(), 4);
    auto* newE1 = target.FindByOriginalID("E-1");
    auto* newE2 = target.FindByOriginalID("E-2");
    auto* newRel = static_cast<TDDTestRelationship*>(target.FindByOriginalID("R-1"));
    ASSERT_TRUE(newE1 && newE2 && newRel);
    EXPECT_NE(newE1->ID, "E-1");
    EXPECT_EQ(newRel->ParentObjectID, newE1->ID);
    EXPECT_EQ(newRel->ChildObjectID, newE2->ID);
    auto* newCol = static_cast<TDDTestColumn*>(static_cast<TDDTestEntity*>(newE1)->Attributes.GetObject(0));
    // The reference sits in a column, one level below the list, and must be mapped as well. In the
    // source the domain was added after the table that uses it.
    EXPECT_EQ(newCol->DomainID, target.FindByOriginalID("D-1")->ID);
}

TEST_F(DataDictionary, UserDefinedPropertyCountsAndDefaults)
{
    dd_test_Model m;
    auto* udp = static_cast<TDDTestUDP*>(m.dd.AddNew(ClassOf<TDDTestUDP>(), false));
    udp->ID = "U-1";
    // The kinds are separated by commas and must match the display names exactly, so view in small
    // letters applies to no kind.
    udp->ObjectTypes = "Entity,Attribute,view";
    udp->DefaultValue = "n/a";
    m.dd.UpdateUserDefinedPropertyCounts();
    EXPECT_EQ(m.dd.UDPCounts.GetItem(okEntity), 1);
    EXPECT_EQ(m.dd.UDPCounts.GetItem(okAttribute), 1);
    EXPECT_EQ(m.dd.UDPCounts.GetItem(okView), 0); // display names compare with case
    QList<TBRNNamedObject*> defs;
    m.dd.GetUserDefinedPropertiesForKind(okEntity, defs);
    EXPECT_EQ(defs, QList<TBRNNamedObject*>({udp}));
    m.dd.GetUserDefinedPropertiesForKind(okView, defs);
    // The list still held the definition from the call before, so this also shows that it is
    // replaced.
    EXPECT_TRUE(defs.isEmpty());

    TDDTestEntity* e = m.AddEntity("T", "E-1");
    // Nothing is stored for this table yet, so the default of the definition is given. Once a
    // value has been set, that value is returned instead.
    EXPECT_EQ(e->GetPropertyValue("udp_U-1"), "n/a");
    e->SetPropertyValue("udp_U-1", "");
    EXPECT_EQ(e->GetPropertyValue("udp_U-1"), "");
    e->SetPropertyValue("udp_GONE", "x");
    auto* view = m.dd.AddNew(ClassOf<TDDTestView>());
    view->SetPropertyValue("udp_U-1", "y");
    // Two kinds of values go: those whose definition does not exist, such as udp_GONE, and those
    // whose definition does not cover the object's kind, as with the view.
    m.dd.RemoveObsoleteUserDefinedPropertyValues();
    EXPECT_EQ(e->UserDefinedProperties.Names(), QStringList({"udp_U-1"}));
    EXPECT_TRUE(view->UserDefinedProperties.Names().isEmpty());
}

TEST_F(DataDictionary, TargetAndDataTypes)
{
    TBRNDataDictionary dd;
    EXPECT_EQ(dd.GetDBID(), "");
    dd.SetDBID("testdb");
    EXPECT_EQ(dd.DataTypes->size(), 5);
    // Each part of a dotted name is quoted by itself, not the name as a whole.
    EXPECT_EQ(dd.DatabaseSettings->QuoteDDLName("a.b"), "[a].[b]");
    // A target without its own type file keeps the types held so far.
    dd.SetDBID("oracle12");
    EXPECT_EQ(dd.DataTypes->size(), 5);
    // The target testdb is known, yet the same name behind a path step is refused.
    EXPECT_THROW(dd.SetDBID("../testdb"), EBRNException);
}

TEST_F(DataDictionary, ObjectLists)
{
    dd_test_Model m;
    TDDTestEntity* e = m.AddEntity("T", "E-1", "s1");
    TDDTestColumn* c = e->AddColumn("a", "A-1");
    TBRNTrigger* t = e->AddTrigger("Trg_T", "T-1");
    TDDTestRelationship* r = m.AddRelationship("R-1", "E-1", "E-1");
    r->SchemaName = "hidden";
    auto* v = static_cast<TBRNDatabaseObject*>(m.dd.AddNew(ClassOf<TDDTestView>()));
    v->SchemaName = "s2";
    QList<TBRNNamedObject*> list;
    m.dd.GetAllObjects(list);
    // A table is followed at once by its columns and triggers, before the next object of the
    // dictionary.
    EXPECT_EQ(list, QList<TBRNNamedObject*>({e, c, t, r, v}));
    list.clear();
    m.dd.GetAllCodeObjects(list);
    // The view comes first although the table was added before it: triggers are gathered from the
    // tables after the dictionary's own code objects.
    EXPECT_EQ(list, QList<TBRNNamedObject*>({v, t}));
    list.clear();
    m.dd.GetObjectsOfKind(okTrigger, list);
    // The three calls add to the same list, and a kind without objects adds nothing.
    m.dd.GetObjectsOfKind(okRelationship, list);
    m.dd.GetObjectsOfKind(okLabel, list);
    EXPECT_EQ(list, QList<TBRNNamedObject*>({t, r}));
    QStringList schemas;
    m.dd.GetSchemaNames(schemas);
    // The relationship carries a schema name too, but it does not count as a schema of the model.
    EXPECT_EQ(schemas, QStringList({"s1", "s2"}));
    m.dd.SelectAll();
    EXPECT_TRUE(c->Selected && t->Selected && v->Selected);
    m.dd.UnselectAll();
    EXPECT_FALSE(c->Selected || e->Selected);
}

TEST_F(DataDictionary, ConvertNameCaseReachesChildren)
{
    dd_test_Model m;
    TDDTestEntity* e = m.AddEntity("order_item", "E-1");
    TDDTestColumn* c = e->AddColumn("item_no", "A-1");
    TBRNTrigger* t = e->AddTrigger("trg_order", "T-1");
    TDDTestRelationship* r = m.AddRelationship("R-1", "E-1", "E-1");
    r->FKConstraint.NameTemplate = "fk_%child%";
    m.dd.ConvertNameCase(1);
    EXPECT_EQ(e->GetName(), "ORDER_ITEM");
    EXPECT_EQ(c->GetName(), "ITEM_NO");
    EXPECT_EQ(t->GetName(), "TRG_ORDER");
    // The whole template is converted, including the placeholder between the percent signs.
    EXPECT_EQ(r->FKConstraint.NameTemplate, "FK_%CHILD%");
}

TEST_F(DataDictionary, FolderProjectRoundTripStaysInsideTheFolder)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    // Name and schema both hold steps to a parent folder, and the next name holds both kinds of
    // slash. Object files are named by ID, so none of this reaches a path.
    m.AddEntity("../../escape", "E-1", "..");
    m.AddEntity("a/b\\c", "E-2");
    m.AddRelationship("R-1", "E-1", "E-2");
    testsupport::TempDir dir;
    const QString folder = dir.path() + "/project";
    QStringList files;
    int progress = 0;
    const TEventConnection c = m.dd.OnSaveProgress.Connect([&](TBRNPersistent*, qint64 step) { progress += int(step); });
    m.dd.SaveToFolderProject(folder, "../My:Project", &files);
    EXPECT_EQ(progress, 3);
    // One file for each of the three objects and one for the project itself.
    ASSERT_EQ(files.size(), 4);
    for (const QString& f : files)
        EXPECT_TRUE(QFileInfo(f).canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath())) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/data dictionary/entities/E-1.xml"));
    // The project name loses its slash and colon but keeps the dots, so it can no longer lead out
    // of the folder.
    EXPECT_TRUE(QFileInfo::exists(folder + "/..MyProject.dds"));
    // The search starts one level above the project folder, so a file that ended up beside it is
    // found. Hidden files are included because the project file's name begins with a dot.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        EXPECT_TRUE(it.next().startsWith(folder));
        ++count;
    }
    EXPECT_EQ(count, 4);

    TBRNDataDictionary loaded;
    QStringList errors, loadedFiles;
    // Loading takes the same raw project name and must reduce it to the same file name as saving
    // did.
    loaded.LoadFromFolderProject(folder, "../My:Project", &errors, &loadedFiles);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(loadedFiles.size(), 4);
    EXPECT_EQ(loaded.GetDBID(), "testdb");
    EXPECT_EQ(loaded.Count(), 3);
    EXPECT_TRUE(loaded.GetObject(0)->OnChange); // read through AddNew
    // The files need not be read in the order they were written, so the model is sorted before its
    // text is compared. The original is already in ID order.
    loaded.SortByID();
    EXPECT_EQ(loaded.SaveToText(), m.dd.SaveToText());

    // A missing project file reads as a model of the default target.
    TBRNDataDictionary empty;
    empty.LoadFromFolderProject(dir.path() + "/none", "x");
    EXPECT_EQ(empty.GetDBID(), "oracle12");
}

TEST_F(DataDictionary, LookUpsByNameAndKind)
{
    dd_test_Model m;
    TDDTestEntity* e = m.AddEntity("Orders", "E-1", "s");
    TDDTestRelationship* r = m.AddRelationship("R-1", "E-1", "E-1");
    auto* dom = static_cast<TBRNDatabaseObject*>(m.dd.AddNew(ClassOf<TDDTestDomain>()));
    dom->SchemaName = "s";
    auto* udp = m.dd.AddNew(ClassOf<TDDTestUDP>());
    // The relationship has no schema set itself. It is found with s, the schema of the table at
    // both its ends.
    EXPECT_EQ(m.dd.FindRelationship("[s].[rel_r-1]"), r);
    EXPECT_EQ(m.dd.FindRelationship("Orders"), nullptr);
    // This search goes by the bare name. FindDomain takes the qualified name, so it needs the
    // schema when the domain has one.
    EXPECT_EQ(m.dd.FindDomainByName("DOMAIN1"), dom);
    EXPECT_EQ(m.dd.FindDomain("s.Domain1"), dom);
    EXPECT_EQ(m.dd.FindDomain("Domain1"), nullptr);
    EXPECT_EQ(m.dd.FindEntity("S.ORDERS"), e);
    EXPECT_EQ(m.dd.FindUserDefinedProperty("udp_" + udp->ID), udp);
    // The prefix is compared with letter case, unlike the object names above.
    EXPECT_EQ(m.dd.FindUserDefinedProperty("UDP_" + udp->ID), nullptr);
    EXPECT_EQ(m.dd.FindByKindAndName(okEntity, "orders"), e);
    EXPECT_EQ(m.dd.FindByKindAndName(okView, "orders"), nullptr);
    QList<TBRNNamedObject*> list;
    m.dd.GetConnections(list);
    m.dd.GetDomains(list);
    EXPECT_EQ(list, QList<TBRNNamedObject*>({r, dom}));
}

TEST_F(DataDictionary, LoadRunsTheRepairs)
{
    dd_test_Model m;
    TDDTestEntity* e = m.AddEntity("T", "E-1");
    e->AddColumn("a", "X");
    e->AddColumn("b", "X");
    // A name with a blank suits a caption rather than an object name. Loading moves it to the
    // caption and draws a fresh name, Groupbox1.
    auto* box = static_cast<TDDTestGroupbox*>(m.dd.AddNew(ClassOf<TDDTestGroupbox>(), false));
    box->Name = "Sales area";
    box->ID = "G-1";
    auto* udp = static_cast<TDDTestUDP*>(m.dd.AddNew(ClassOf<TDDTestUDP>(), false));
    udp->ID = "U-1";
    m.AddRelationship("R-1", "E-1", "E-MISSING");

    TBRNDataDictionary loaded;
    loaded.LoadFromText(m.dd.SaveToText());
    auto* table = static_cast<TDDTestEntity*>(loaded.FindByID("E-1"));
    ASSERT_EQ(table->Attributes.Count(), 2);
    EXPECT_NE(table->Attributes.GetObject(0)->ID, table->Attributes.GetObject(1)->ID);
    auto* loadedBox = static_cast<TDDTestGroupbox*>(loaded.FindByID("G-1"));
    EXPECT_EQ(loadedBox->Caption, "Sales area");
    EXPECT_EQ(loadedBox->GetName(), "Groupbox1");
    EXPECT_EQ(loaded.FindByID("R-1"), nullptr); // relationship without its child table
    // The counts hold an entry for every kind of object, including kinds without any property.
    EXPECT_EQ(loaded.UDPCounts.Count(), ObjectKindCount);
}

TEST_F(DataDictionary, ObjectsAreReadOnlyFromTheirListBlock)
{
    const QString a = "<ENT><NAME>A</NAME><ID>E-1</ID></ENT>";
    const QString b = "<ENT><NAME>B</NAME><ID>E-2</ID></ENT>";
    struct Case {
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {"<DATADICT><ENTITIES>" + a + "</ENTITIES>" + b + "</DATADICT>", {"A"}}, // behind the block
        {"<DATADICT>" + a + b + "</DATADICT>", {"A", "B"}},                       // no block: bare elements
        {"<DATADICT><ENTITIES></ENTITIES>" + a + "</DATADICT>", {}},              // empty block
        {"<DATADICT><ENTITIES>" + a + "<ENT></ENT>" + b + "</ENTITIES></DATADICT>", {"A"}}, // empty element ends
    };
    for (const Case& c : cases) {
        TBRNDataDictionary dd;
        dd.LoadFromText(c.text);
        EXPECT_EQ(dd_test_Names(dd), c.names) << c.text.toStdString();
    }
    // An element that closes behind its block is closed by the block's tag:
    // refused, not read as an empty list.
    TBRNDataDictionary dd;
    EXPECT_THROW(dd.LoadFromText("<DATADICT><ENTITIES><ENT><NAME>A</NAME></ENTITIES></ENT></DATADICT>"),
                 EBRNException);
    // The structure is refused as a whole, so table A is not kept although its name could be read.
    EXPECT_EQ(dd.Count(), 0);
}

// A changed element name (one of its two tags, or both) never lets a model
// load with fewer objects: the load is refused, naming where the text broke.
TEST_F(DataDictionary, ChangedElementNamesAreRefusedWithTheirPosition)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    m.AddEntity("A", "E-1")->AddColumn("id", "E-1-A1");
    m.AddEntity("B", "E-2")->AddColumn("id", "E-2-A1");
    m.AddRelationship("R-1", "E-1", "E-2");
    const QString text = m.dd.SaveToText();
    // The replacements below need a column element in the text; without one the cases for it would
    // test nothing.
    ASSERT_TRUE(text.contains("<ATTR>"));
    struct Case {
        std::vector<std::pair<const char*, const char*>> changes; // each made once, in order
        const char* message;
    };
    const Case cases[] = {
        {{{"<ENT>", "<ENX>"}}, "is closed by </ENT>"},    // opening tag changed
        {{{"</ENT>", "</EXT>"}}, "closed by </EXT>"},      // closing tag changed
        {{{"<ATTR>", "<ATR>"}}, "closed by </ATTR>"},
        {{{"</NAME>", "</NAM>"}}, "closed by </NAM>"},      // a value element
        {{{"<REL>", "<RXL>"}}, "closed by </REL>"},
        {{{"<ENT>", "<ENX>"}, {"</ENT>", "</ENX>"}}, "the list <ENTITIES> holds <ENX>"}, // both tags of a table
        {{{"<REL>", "<RXL>"}, {"</REL>", "</RXL>"}}, "the list <RELATIONSHIPS> holds <RXL>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes.front().second);
        QString damaged = text;
        // The search goes on from the last change, so an opening tag and the closing tag after it
        // belong to the same element. Starting from the front each time could damage two different
        // ones.
        qsizetype at = 0;
        for (const auto& [from, to] : c.changes) {
            at = damaged.indexOf(QLatin1String(from), at);
            ASSERT_GE(at, 0);
            damaged.replace(at, qsizetype(std::strlen(from)), QLatin1String(to));
        }
        TBRNDataDictionary dd;
        try {
            dd.LoadFromText(damaged);
            // Reaching this line means the damage went unnoticed. The failure is recorded without
            // an exception, so the handler below does not swallow it.
            ADD_FAILURE() << "loaded " << dd.Count() << " objects without an error";
        } catch (const EBRNException& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.message))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("line ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains("offset ")) << e.Message().toStdString();
        }
        EXPECT_FALSE(dd.Loading);
    }
}

TEST_F(DataDictionary, ATextCutAnywhereIsRefusedWithWhereItBrokeAndLoadsNothing)
{
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    m.AddEntity("A", "E-1")->Comment = "first\r\nsecond";
    m.AddEntity("B", "E-2");
    m.AddRelationship("R-1", "E-1", "E-2");
    const QString text = m.dd.SaveToText();
    // A file as written ends with a line break; cutting only that loses nothing.
    for (qsizetype cut = 0; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        TBRNDataDictionary dd;
        try {
            dd.LoadFromText(text.left(cut));
            ADD_FAILURE() << "loaded without an error";
        } catch (const EBRNException& e) {
            EXPECT_TRUE(e.Message().startsWith("The model text is damaged")) << e.Message().toStdString();
            // The text begins with a line break of two characters. Up to there nothing has been
            // read that a position could refer to.
            EXPECT_TRUE(cut <= 2 || e.Message().contains("line ")) << e.Message().toStdString();
        }
        // Even when the cut lies behind a complete table, that table must not remain. The
        // structure is checked before the first object is created.
        EXPECT_EQ(dd.Count(), 0);
        EXPECT_FALSE(dd.Loading);
    }
    // Nor is a text that holds no model at all read as an empty one.
    for (const QString& junk : {QString(100000, 'x'), QString(100000, '<'), QString("<DBID>testdb</DBID>")}) {
        TBRNDataDictionary dd;
        EXPECT_THROW(dd.LoadFromText(junk), EBRNException);
    }
    TBRNDataDictionary whole;
    whole.LoadFromText(text + "\r\n");
    EXPECT_EQ(whole.Count(), 3);
}

TEST_F(DataDictionary, LineBreaksInNamesAndCommentsComeBackExactly)
{
    // Every break stays as it was, also at either end of a comment (names
    // are trimmed whenever they are set).
    const QString texts[] = {"in\nside", "cr\ronly", "a\r\nb", "x\n\ry\n\nz", "tab\t\nend"};
    dd_test_Model m;
    m.dd.SetDBID("testdb");
    int n = 0;
    for (const QString& t : texts) {
        // The helper writes the name into the field directly, so the breaks inside it reach the
        // saved text as they are.
        TDDTestEntity* e = m.AddEntity(t, QStringLiteral("E-%1").arg(++n));
        e->Comment = "\n" + t + "\r\n";
    }
    auto check = [&](const TBRNDataDictionary& loaded) {
        // The counter is shared with the loop above and starts again for each check, so the IDs
        // run from E-1 to E-5 in step with the texts.
        n = 0;
        for (const QString& t : texts) {
            const auto* e = dynamic_cast<const TDDTestEntity*>(loaded.FindByID(QStringLiteral("E-%1").arg(++n)));
            // A failed assertion leaves just this lambda. It covers both a table that was not
            // found and an object of another class.
            ASSERT_TRUE(e);
            EXPECT_EQ(e->Name, t);
            EXPECT_EQ(e->Comment, "\n" + t + "\r\n");
        }
    };
    TBRNDataDictionary fromText;
    fromText.LoadFromText(m.dd.SaveToText());
    check(fromText);

    testsupport::TempDir dir;
    m.dd.SaveToFolderProject(dir.path() + "/p", "p");
    TBRNDataDictionary fromFolder;
    QStringList errors;
    fromFolder.LoadFromFolderProject(dir.path() + "/p", "p", &errors);
    EXPECT_TRUE(errors.isEmpty());
    check(fromFolder);

    // A damaged object file is listed as an error and not read.
    const QString file = dir.path() + "/p/data dictionary/entities/E-1.xml";
    // Cutting the last 12 bytes breaks the closing tags of this one table; the other files stay
    // whole.
    testsupport::writeBytes(file, testsupport::readBytes(file).chopped(12));
    TBRNDataDictionary damaged;
    errors.clear();
    damaged.LoadFromFolderProject(dir.path() + "/p", "p", &errors);
    EXPECT_EQ(errors, QStringList({file}));
    EXPECT_EQ(damaged.FindByID("E-1"), nullptr);
    // One damaged file does not stop the load of the rest, unlike damage in a single text.
    EXPECT_NE(damaged.FindByID("E-2"), nullptr);
}

namespace {

// A model with connections before and after their ends, a connection of a
// table to itself and objects attached to a table.
void dd_test_FillForDeleteAll(dd_test_Model& m)
{
    // This relationship stands in front of both its tables. Deleting from the end therefore
    // reaches T2 first, and R0 goes along with it.
    m.AddRelationship("R0", "E2", "E1");
    for (int i = 1; i <= 6; ++i) {
        TDDTestEntity* e = m.AddEntity(QStringLiteral("T%1").arg(i), QStringLiteral("E%1").arg(i));
        e->OwnsAttachedObjects = true;
    }
    m.AddRelationship("R1", "E1", "E2");
    m.AddRelationship("R2", "E3", "E3");
    m.AddRelationship("R3", "E4", "E1");
    for (int i = 0; i < 3; ++i) {
        TBRNNamedObject* g = m.dd.AddNew(ClassOf<TDDTestGroupbox>(), false);
        g->Name = QStringLiteral("G%1").arg(i);
        g->ID = QStringLiteral("G%1").arg(i);
        // G0 and G1 are attached to T2 and G2 to T6, and those tables own what is attached to
        // them.
        g->AOID = i == 2 ? QStringLiteral("E6") : QStringLiteral("E2");
    }
    m.AddRelationship("R4", "E6", "E5");
}

} // namespace

TEST_F(DataDictionary, ClearRemovesInTheOrderOfDeletingTheLastOneByOne)
{
    // Without a listener touching the list, and with one that does (the
    // searches then scan the list again).
    for (const bool touching : {false, true}) {
        dd_test_Model byOne;
        dd_test_Model cleared;
        dd_test_FillForDeleteAll(byOne);
        dd_test_FillForDeleteAll(cleared);
        QStringList expected;
        QStringList removed;
        byOne.dd.OnRemoved = [&](TBRNNamedObject* o) { expected << o->Name; };
        cleared.dd.OnRemoved = [&](TBRNNamedObject* o) {
            removed << o->Name;
            // The third removal marks the list as changed in the middle of clearing, and the order
            // must stay the same.
            if (touching && removed.size() == 3)
                cleared.dd.Touch();
        };
        // The count is read anew each time because deleting a table can take others with it, as T2
        // does with R0.
        while (byOne.dd.Count() > 0)
            byOne.dd.Delete(byOne.dd.GetObject(byOne.dd.Count() - 1));
        cleared.dd.Clear();
        EXPECT_EQ(cleared.dd.Count(), 0);
        // Each object is reported exactly once: six tables, five relationships and three group
        // boxes.
        EXPECT_EQ(expected.size(), 14);
        EXPECT_EQ(removed, expected) << "touching " << touching;
    }
}

// The index answers as a scan of the list would: IDs written straight after
// an object was added, changed through SetID or Assign, objects taken out,
// the same ID twice (the first in the list wins, also after a reorder), and
// objects owned elsewhere whose ID changes the dictionary is not told of.
TEST_F(DataDictionary, FindByIDFollowsEveryChangeAsAScanWould)
{
    dd_test_Model m;
    QStringList ids;
    // The plain scan is the measure for the index: the first object in list order whose ID matches
    // with letter case ignored, or null.
    auto scan = [&](const QString& id) -> TBRNNamedObject* {
        for (TBRNNamedObject* object : m.dd)
            if (DbObjSameTextAscii(object->ID, id))
                return object;
        return nullptr;
    };
    auto check = [&](const char* step) {
        // All IDs are tried at each step, also those that belong to no object yet or no longer. A
        // stale entry would show as an object where the scan finds none.
        for (const QString& id : ids)
            EXPECT_EQ(m.dd.FindByID(id), scan(id)) << step << " " << id.toStdString();
    };
    for (int i = 0; i < 6; ++i)
        ids << QString("E-%1").arg(i);
    ids << "e-9" << "NEW" << "SAME" << "FOREIGN" << "FOREIGN-2" << "ASSIGNED";
    TDDTestEntity* first = m.AddEntity("T0", "E-0");
    // This look-up comes before the other tables are added, so the index has to take them in
    // afterwards.
    EXPECT_EQ(m.dd.FindByID("E-0"), first);
    for (int i = 1; i < 6; ++i)
        m.AddEntity(QString("T%1").arg(i), QString("E-%1").arg(i));
    check("added, IDs written after");
    m.dd.FindByID("E-5")->SetID("NEW");
    check("SetID");
    TDDTestEntity* late = m.AddEntity("Late", "E-9");
    check("added after a look-up");
    EXPECT_EQ(m.dd.FindByID("e-9"), late);
    // The same ID (letter case aside) twice: the first in the list.
    TDDTestEntity* twinA = m.AddEntity("TwinA", "same");
    TDDTestEntity* twinB = m.AddEntity("TwinB", "SAME");
    EXPECT_EQ(m.dd.FindByID("SAME"), twinA);
    // Swapping the twins changes which one is first, though no ID has changed. The index has to
    // follow the order as well.
    m.dd.Exchange(m.dd.IndexOf(twinA), m.dd.IndexOf(twinB));
    check("reordered");
    EXPECT_EQ(m.dd.FindByID("Same"), twinB);
    m.dd.Extract(twinB);
    check("taken out");
    EXPECT_EQ(m.dd.FindByID("SAME"), twinA);
    // Extract takes the object out without freeing it, so it has to be freed here.
    delete twinB;
    // An object owned elsewhere tells its owner, not the dictionary.
    TDDTestEntity outside(nullptr);
    outside.ID = "FOREIGN";
    m.dd.Add(&outside);
    check("foreign added");
    // The field is written directly and the object has no owner to tell. An index that relied on
    // notices alone would miss this.
    outside.ID = "FOREIGN-2";
    check("foreign changed");
    // The object lives on the stack and must leave the dictionary before it is destroyed.
    m.dd.Extract(&outside);
    TDDTestEntity source(nullptr);
    source.ID = "ASSIGNED";
    // Assign carries the ID over too, so the table is now found as ASSIGNED and no longer as E-0.
    first->Assign(&source);
    check("assigned");
    m.dd.Delete(late);
    check("deleted");
    m.dd.SortByID();
    check("sorted");
    m.dd.DeleteAllObjects();
    check("all deleted");
}

// Connections by their ends, in list order, after every kind of change.
TEST_F(DataDictionary, ConnectionsOfAnObjectFollowTheirEnds)
{
    dd_test_Model m;
    TDDTestEntity* a = m.AddEntity("A", "A");
    TDDTestEntity* b = m.AddEntity("B", "B");
    TDDTestRelationship* r1 = m.AddRelationship("R-1", "A", "B");
    TDDTestRelationship* r2 = m.AddRelationship("R-2", "B", "A");
    auto connections = [&](TBRNNamedObject* object) {
        QList<TBRNNamedObject*> list;
        m.dd.GetConnectionsOf(object, list);
        return list;
    };
    using L = QList<TBRNNamedObject*>;
    // An object's connections include those where it is the parent and those where it is the
    // child.
    EXPECT_EQ(connections(a), L({r1, r2}));
    m.dd.Move(m.dd.IndexOf(r2), 0);
    EXPECT_EQ(connections(a), L({r2, r1}));
    // Both ends are written straight into the fields. A connection from A to itself must then be
    // listed once for A, not once for each end, and no longer for B.
    r1->ChildObjectID = "A";
    r1->ParentObjectID = "A";
    EXPECT_EQ(connections(b), L({r2}));
    m.dd.Delete(r2);
    EXPECT_EQ(connections(a), L({r1}));
    EXPECT_TRUE(connections(b).isEmpty());
}
