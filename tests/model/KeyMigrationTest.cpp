/*
 * Checks how a relationship copies its parent's key columns into the child table and keeps both
 * ends in step afterwards. A test builds tables through the fixture, links them with
 * AddRelationship, then reads the child's columns, its key and the relationship's pairs of key and
 * foreign key IDs. Parent key columns are added before the link, because the expected child
 * columns come from that call. Later edits take effect through a direct call, such as
 * ApplyRelationshipType or SynchronizePairs, or through an entry in a table's KeyChangeRecord that
 * dd.RefreshRelationships works off.
 */
#include "RelationshipModelFixture.h"

#include "model/zSubCategory.h"
#include "model/zSubCategoryConnection.h"

namespace {

using KeyMigration = RelationshipModelTest;

TEST_F(KeyMigration, IdentifyingRelationshipMigratesTheWholeKeyInOrder)
{
    TBRNEntity* parent = AddTable("Orders");
    TBRNAttribute* no = AddColumn(parent, "OrderNo", "INTEGER", true);
    TBRNAttribute* region = AddColumn(parent, "Region", "VARCHAR", true, "20");
    // Total stays outside the key, so its absence from the child shows that migration picks key
    // columns and not the whole table.
    AddColumn(parent, "Total", "DECIMAL");
    TBRNEntity* child = AddTable("Lines");
    // The child's own key column comes first; migrated columns are appended behind it in the
    // parent's key order.
    AddColumn(child, "LineNo", "INTEGER", true);

    TBRNRelationship* rel = AddRelationship(parent, child, rtIdentifying);
    EXPECT_TRUE(rel->MandatoryParent);
    EXPECT_EQ(Names(child), QStringList({"LineNo", "OrderNo", "Region"}));
    ASSERT_EQ(rel->PairCount(), 2);
    // Pairs hold column IDs, not names: KeyID is the parent's column and ForeignKeyID the child's,
    // and pair 0 belongs to the first key column.
    EXPECT_EQ(rel->GetPair(0)->KeyID, no->ID);
    EXPECT_EQ(rel->GetPair(1)->KeyID, region->ID);
    const TBRNAttribute* fkRegion = child->FindAttributeByName("Region");
    ASSERT_TRUE(fkRegion);
    EXPECT_EQ(rel->GetPair(1)->ForeignKeyID, fkRegion->ID);
    EXPECT_EQ(fkRegion->DataType->ListName, "VARCHAR");
    EXPECT_EQ(fkRegion->DataType->Length, "20");
    EXPECT_TRUE(fkRegion->IsNotNull());
    EXPECT_EQ(KeyNames(child), QStringList({"LineNo", "OrderNo", "Region"}));
    EXPECT_TRUE(rel->IsIdentifyingForm());
    EXPECT_EQ(rel->GetPropertyValue("ChildColumns"), "OrderNo,Region");
}

TEST_F(KeyMigration, NameConflictsReuseOrNumberTheColumn)
{
    TBRNEntity* parent = AddTable("Customer");
    AddColumn(parent, "id", "INTEGER", true);

    // Reuse: the child's column of the same name (other letter case) is paired
    // and keeps its own type.
    TBRNEntity* reuse = AddTable("Invoice");
    // The type differs from the parent's INTEGER on purpose: overwriting the reused column's type
    // would show up below.
    TBRNAttribute* existing = AddColumn(reuse, "ID", "VARCHAR");
    TBRNRelationship* rel = AddRelationship(parent, reuse, rtNonIdentifying);
    EXPECT_EQ(Names(reuse), QStringList({"ID"}));
    ASSERT_EQ(rel->PairCount(), 1);
    EXPECT_EQ(rel->GetPair(0)->ForeignKeyID, existing->ID);
    EXPECT_EQ(existing->DataType->ListName, "VARCHAR");

    // Auto (re)name: a new column, numbered past the names already taken.
    KeyMigrationOptions().nameconflictresolution = 1;
    TBRNEntity* rename = AddTable("Payment");
    AddColumn(rename, "id");
    AddRelationship(parent, rename, rtNonIdentifying);
    EXPECT_EQ(Names(rename), QStringList({"id", "id1"}));
    AddColumn(rename, "x");
    rename->FindAttributeByName("id1")->SetName("id1");
    // A second link between the same tables gets its own column instead of sharing id1. With id
    // and id1 taken, the next free number gives id2, placed after x.
    AddRelationship(parent, rename, rtNonIdentifying);
    EXPECT_EQ(Names(rename), QStringList({"id", "id1", "x", "id2"}));

    // The column name template sees the relationship's placeholders.
    KeyMigrationOptions().fkcolumnnamegenerationoption3 = "%parent%_%COLUMNNAME%";
    TBRNEntity* templated = AddTable("Refund");
    // %parent% becomes Customer and %COLUMNNAME% becomes id. Refund has no columns yet, so the
    // result needs no number although renaming is still switched on.
    AddRelationship(parent, templated, rtNonIdentifying);
    EXPECT_EQ(Names(templated), QStringList({"Customer_id"}));
}

TEST_F(KeyMigration, AutonumberKeyMigratesAsItsForeignKeyType)
{
    TBRNEntity* parent = AddTable("Item");
    TBRNAttribute* id = AddColumn(parent, "ItemID", "AUTONUMBER", true);
    // Guards the check below: if the parent's type were not AUTONUMBER here, an INTEGER foreign
    // key would prove nothing about the type change.
    ASSERT_EQ(id->DataType->ListName, "AUTONUMBER");
    TBRNEntity* child = AddTable("Stock");
    AddRelationship(parent, child, rtNonIdentifying);
    const TBRNAttribute* fk = child->FindAttributeByName("ItemID");
    ASSERT_TRUE(fk);
    EXPECT_EQ(fk->DataType->ListName, "INTEGER");
    EXPECT_FALSE(fk->IsPrimaryKey());
}

TEST_F(KeyMigration, NothingMigratesWithoutAutoCreate)
{
    // Has to be set before AddRelationship, which otherwise creates the foreign key column at
    // once.
    KeyMigrationOptions().autocreatefk = false;
    TBRNEntity* parent = AddTable("A");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("B");
    TBRNRelationship* rel = AddRelationship(parent, child, rtIdentifying);
    EXPECT_EQ(rel->PairCount(), 0);
    EXPECT_TRUE(Names(child).isEmpty());

    // A key change does not count as a change when nothing can be migrated,
    // so the refresh passes end.
    parent->KeyChangeRecord.append(parent->FindAttributeByName("id"));
    QList<TBRNNamedObject*> changed;
    EXPECT_FALSE(rel->SynchronizePairs(changed));
}

TEST_F(KeyMigration, SwitchingTheTypeMovesColumnsOutOfAndIntoTheKey)
{
    TBRNEntity* parent = AddTable("A");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("B");
    AddColumn(child, "no", "INTEGER", true);
    TBRNRelationship* rel = AddRelationship(parent, child, rtIdentifying);
    EXPECT_EQ(KeyNames(child), QStringList({"no", "id"}));

    // Changing the type takes the column out of the key but keeps both the column and its pair, so
    // the link itself survives.
    rel->RelType = rtNonIdentifying;
    rel->ApplyRelationshipType();
    EXPECT_EQ(KeyNames(child), QStringList({"no"}));
    EXPECT_EQ(rel->PairCount(), 1);
    // The change is recorded on the child, so that relationships in which B is the parent can
    // follow at the next refresh.
    EXPECT_TRUE(child->KeyChangeRecord.contains(child->FindAttributeByName("id")));

    // Cleared first, so that the true value expected at the end must come from applying the
    // identifying type.
    rel->MandatoryParent = false;
    rel->RelType = rtIdentifying;
    rel->ApplyRelationshipType();
    EXPECT_EQ(KeyNames(child), QStringList({"no", "id"}));
    EXPECT_TRUE(rel->MandatoryParent);
}

TEST_F(KeyMigration, SelfReferenceIsNeverIdentifying)
{
    TBRNEntity* table = AddTable("Employee");
    AddColumn(table, "id", "INTEGER", true);
    // Parent and child are one table, so reusing id would pair the key column with itself. A
    // numbered column is made although this test does not switch the renaming option on.
    TBRNRelationship* rel = AddRelationship(table, table, rtNonIdentifying);
    EXPECT_EQ(Names(table), QStringList({"id", "id1"}));
    rel->MandatoryParent = true;
    EXPECT_FALSE(rel->IsIdentifyingForm());
    // A table identifying itself counts as a cycle of length one. Applying the type then leaves
    // id1 out of the key and keeps the existing pair.
    rel->RelType = rtIdentifying;
    EXPECT_TRUE(rel->HasIdentifyingCycle());
    rel->ApplyRelationshipType();
    EXPECT_EQ(KeyNames(table), QStringList({"id"}));
    EXPECT_EQ(rel->PairCount(), 1);
}

TEST_F(KeyMigration, RemovingARelationshipDeletesOnlySafeColumns)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* other = AddTable("Q");
    AddColumn(other, "id", "INTEGER", true);

    // The last field is the expected outcome. The column goes when it is outside the child's key,
    // the option is on and no other relationship uses it; the last three rows each break one of
    // these conditions.
    struct Case {
        const char* what;
        int type;
        bool propagate;
        bool shared;
        bool deleted;
    } cases[] = {
        {"outside the key", rtNonIdentifying, true, false, true},
        {"in the child's key", rtIdentifying, true, false, false},
        {"option off", rtNonIdentifying, false, false, false},
        {"shared by two relationships", rtNonIdentifying, true, true, false},
    };
    for (const Case& c : cases) {
        KeyMigrationOptions().fkpropagateondelete = c.propagate;
        // Tables of earlier rounds stay in the dictionary, so its growing count gives each child a
        // different name.
        TBRNEntity* child = AddTable(QString("C_%1").arg(dd.Count()));
        TBRNRelationship* rel = AddRelationship(parent, child, c.type);
        if (c.shared)
            AddRelationship(other, child, rtNonIdentifying);  // reuses the column "id"
        // One column is expected in the shared case too, since both parents' keys are called id.
        // The count after the delete therefore measures the delete alone.
        ASSERT_EQ(child->AttributeCount(), 1) << c.what;
        dd.Delete(rel);
        EXPECT_EQ(child->AttributeCount(), c.deleted ? 0 : 1) << c.what;
    }
}

TEST_F(KeyMigration, KeyChangesCascadeThroughIdentifyingChains)
{
    TBRNEntity* a = AddTable("A");
    AddColumn(a, "a_id", "INTEGER", true);
    TBRNEntity* b = AddTable("B");
    TBRNEntity* c = AddTable("C");
    TBRNEntity* d = AddTable("D");
    AddRelationship(a, b, rtIdentifying);
    AddRelationship(b, c, rtIdentifying);
    TBRNRelationship* cd = AddRelationship(c, d, rtNonIdentifying);
    // Drops the records left by building the chain, so the refresh below starts from a_no alone.
    for (TBRNEntity* e : {a, b, c, d})
        e->ClearKeyChangeRecord();
    EXPECT_EQ(Names(d), QStringList({"a_id"}));

    TBRNAttribute* extra = AddColumn(a, "a_no", "INTEGER");
    extra->SetPrimaryKey(true);
    // The refresh works from this record, so the test enters the changed key column itself.
    a->KeyChangeRecord.append(extra);
    dd.RefreshRelationships();
    // One refresh carries a_no from A through B and C to D. The identifying links put it into the
    // next key; the last link is non-identifying, so D gets a plain column.
    EXPECT_EQ(KeyNames(b), QStringList({"a_id", "a_no"}));
    EXPECT_EQ(KeyNames(c), QStringList({"a_id", "a_no"}));
    EXPECT_EQ(Names(d), QStringList({"a_id", "a_no"}));
    EXPECT_TRUE(KeyNames(d).isEmpty());
    EXPECT_EQ(cd->PairCount(), 2);

    // Out of C's key again: D's pair goes, and its column with it.
    TBRNAttribute* cNo = c->FindAttributeByName("a_no");
    // The change enters the chain halfway: C is edited and recorded, while the keys of A and B are
    // left as they are.
    cNo->SetPrimaryKey(false);
    c->KeyChangeRecord.append(cNo);
    dd.RefreshRelationships();
    EXPECT_EQ(cd->PairCount(), 1);
    EXPECT_EQ(Names(d), QStringList({"a_id"}));
}

TEST_F(KeyMigration, IdentifyingCyclesAreRefusedAndNeverFollowed)
{
    TBRNEntity* a = AddTable("A");
    AddColumn(a, "a_id", "INTEGER", true);
    TBRNEntity* b = AddTable("B");
    TBRNEntity* c = AddTable("C");
    TBRNRelationship* ab = AddRelationship(a, b, rtIdentifying);
    TBRNRelationship* bc = AddRelationship(b, c, rtIdentifying);
    EXPECT_FALSE(ab->HasIdentifyingCycle());
    EXPECT_FALSE(bc->HasIdentifyingCycle());

    TBRNRelationship* ca = AddRelationship(c, a, rtIdentifying, false);
    // C to A closes the loop A, B, C. The same link stops being a cycle once it is
    // non-identifying, because only identifying links pass keys on.
    EXPECT_TRUE(ca->HasIdentifyingCycle());
    ca->RelType = rtNonIdentifying;
    EXPECT_FALSE(ca->HasIdentifyingCycle());

    // A cycle read from a file: a key change ends instead of growing the keys
    // round the cycle.
    ca->RelType = rtIdentifying;
    TBRNAttribute* extra = AddColumn(a, "a_no", "INTEGER");
    extra->SetPrimaryKey(true);
    a->KeyChangeRecord.append(extra);
    dd.RefreshRelationships();
    // A holds a_id and a_no before the refresh, so the limit leaves room for one more column. Keys
    // feeding each other round the loop would soon pass it.
    EXPECT_LE(a->AttributeCount(), 3);
    EXPECT_LE(c->AttributeCount(), 3);
}

TEST_F(KeyMigration, SynchronizeDropsPairsOfVanishedColumns)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    QList<TBRNNamedObject*> fired;
    rel->OnBeforeObjectChange = [&](TBRNNamedObject* o) { fired.append(o); };
    // Deleted directly from the child's list, which leaves the relationship with a pair whose
    // foreign key column no longer exists.
    child->Attributes.Delete(child->FindAttributeByName("id"));
    QList<TBRNNamedObject*> changed;
    // The pair is dropped and not rebuilt, although id is still in the parent's key. Both tables
    // are reported as changed.
    EXPECT_TRUE(rel->SynchronizePairs(changed));
    EXPECT_EQ(rel->PairCount(), 0);
    EXPECT_EQ(rel->PairsDropped, 1);
    EXPECT_TRUE(changed.contains(child));
    EXPECT_TRUE(changed.contains(parent));
    EXPECT_TRUE(fired.contains(rel));
    // A second run finds nothing to do. The list still holds the earlier entries, so the result
    // speaks for this run and not for the list's contents.
    EXPECT_FALSE(rel->SynchronizePairs(changed));
}

}  // namespace

namespace {

TEST_F(KeyMigration, SubtypeReceivesTheSupertypeKeyThroughTheSubcategory)
{
    TBRNEntity* super = AddTable("Person");
    AddColumn(super, "person_id", "INTEGER", true);
    TBRNEntity* sub = AddTable("Employee");
    auto* category = static_cast<TBRNSubCategory*>(dd.AddNew(ClassOf<TBRNSubCategory>()));
    category->AOID = super->ID;
    auto* connection = static_cast<TBRNSubCategoryConnection*>(dd.AddNew(ClassOf<TBRNSubCategoryConnection>()));
    connection->SetConnectionEnds(super->ID, category->ID);
    auto* rel = static_cast<TBRNRelationship*>(dd.AddNew(ClassOf<TBRNRelationship>()));
    // The relationship starts at the category, not at a table. GetParentEntity has to go through
    // the category to reach Person, whose key then migrates into Employee's key.
    rel->SetConnectionEnds(category->ID, sub->ID);
    rel->RelType = rtSubCategory;
    rel->MigrateParentKey();
    EXPECT_EQ(rel->GetParentEntity(), super);
    EXPECT_EQ(KeyNames(sub), QStringList({"person_id"}));
    EXPECT_EQ(category->GetPropertyValue("ParentEntity"), "Person");
    EXPECT_EQ(category->GetPropertyValue("ChildEntities"), "Employee");

    // Synchronization leaves the subcategory type alone.
    QList<TBRNNamedObject*> changed;
    rel->SynchronizePairs(changed);
    EXPECT_EQ(rel->RelType, rtSubCategory);
}

}  // namespace

namespace {

TEST_F(KeyMigration, MandatoryParentMakesForeignKeysNotNull)
{
    TBRNEntity* parent = AddTable("P");
    AddColumn(parent, "id", "INTEGER", true);
    TBRNEntity* child = AddTable("C");
    TBRNRelationship* rel = AddRelationship(parent, child, rtNonIdentifying);
    TBRNAttribute* fk = child->FindAttributeByName("id");
    EXPECT_FALSE(fk->IsNotNull());
    // Without a mandatory parent this call changes nothing, so the foreign key stays nullable
    // until the flag is set.
    rel->MakeForeignKeyNotNull();
    EXPECT_FALSE(fk->IsNotNull());
    rel->MandatoryParent = true;
    rel->MakeForeignKeyNotNull();
    EXPECT_TRUE(fk->IsNotNull());
    // Clearing the flag makes nothing nullable; synchronization sets the flag
    // back while every foreign key is not null.
    rel->MandatoryParent = false;
    QList<TBRNNamedObject*> changed;
    rel->SynchronizePairs(changed);
    EXPECT_TRUE(fk->IsNotNull());
    EXPECT_TRUE(rel->MandatoryParent);
}

}  // namespace
