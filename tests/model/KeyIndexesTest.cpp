/*
 * Checks how indexes that support primary, foreign and alternate keys are found, deleted and
 * rebuilt on a small two-table model. The fixture links Parent to Child with a non-identifying
 * relationship, and each test adds indexes by hand or lets the update functions create them. An
 * index can match a key through its uniqueness and columns or through its stored key kind and
 * relationship ID, and the tests cover both routes. The update functions report through added,
 * deleted and updated counters, which the tests zero between most calls.
 */
#include "RelationshipModelFixture.h"

#include "model/DataDictionaryHelpers.h"
#include "model/zIndex.h"

class KeyIndexesTest : public RelationshipModelTest {
protected:
    TBRNEntity* parent = nullptr;
    TBRNEntity* child = nullptr;
    TBRNRelationship* rel = nullptr;
    TBRNAttribute* code = nullptr;

    void SetUp() override
    {
        RelationshipModelTest::SetUp();
        parent = AddTable("Parent");
        AddColumn(parent, "Id", "INTEGER", true);
        code = AddColumn(parent, "Code");
        child = AddTable("Child");
        AddColumn(child, "ChildId", "INTEGER", true);
        // Comes after the parent's columns because the relationship takes its pair from the
        // parent's primary key, Id.
        rel = AddRelationship(parent, child, rtNonIdentifying);
    }

    // With the default kind 0 the index carries no key mark, so lookups can match it only by its
    // uniqueness and columns.
    static TBRNIndex* AddIndex(TBRNEntity* table, const QList<TBRNAttribute*>& columns, bool unique, int kind = 0)
    {
        TBRNIndex* index = table->AddIndex();
        index->IndexType = unique ? QStringLiteral("UNIQUE") : QString();
        index->KeyKind = static_cast<quint8>(kind);
        for (TBRNAttribute* column : columns)
            index->AddColumn(column);
        return index;
    }
    // Reads pair 0, so the relationship must have at least one pair when this is called.
    TBRNAttribute* ForeignKeyColumn() const { return child->FindAttributeByID(rel->GetPair(0)->ForeignKeyID); }
};

TEST_F(KeyIndexesTest, FindsKeyIndexesByKindAndColumns)
{
    ASSERT_EQ(rel->PairCount(), 1);
    TBRNIndex* pk = AddIndex(child, {child->GetAttribute(0)}, true);
    TBRNIndex* pkNotUnique = AddIndex(child, {child->GetAttribute(0)}, false);
    TBRNIndex* fk = AddIndex(child, {ForeignKeyColumn()}, false);
    // Its column is ChildId, not the foreign key column, so just the kind and the relationship ID
    // tie it to the relationship.
    TBRNIndex* fkKind = AddIndex(child, {child->GetAttribute(0)}, false, ikForeignKey);
    fkKind->RelationshipID = rel->ID;
    TBRNIndex* uniqueOther = AddIndex(child, {ForeignKeyColumn()}, true);
    TBRNIndex* empty = AddIndex(child, {}, false);
    Q_UNUSED(empty);

    TBRNIndexList result;
    GetPrimaryKeyIndexes(child, result);
    EXPECT_EQ(result, (TBRNIndexList{pk}));
    result.clear();
    // The column-based search skips fkKind, and also uniqueOther, which has the right column but
    // is unique. The search by constraint below also returns fkKind.
    GetForeignKeyIndexes(child, result);
    EXPECT_EQ(result, (TBRNIndexList{fk}));
    result.clear();
    GetAllForeignKeyIndexesOfConstraint(child, rel->ForeignKeyConstraint.get(), result);
    EXPECT_EQ(result, (TBRNIndexList{fk, fkKind}));
    result.clear();
    GetAlternateKeyIndexes(child, result);
    EXPECT_EQ(result, (TBRNIndexList{uniqueOther}));
    Q_UNUSED(pkNotUnique);

    // The alternate key of a relationship is on the parent side.
    TBRNIndex* ak = AddIndex(parent, {parent->GetAttribute(0), code}, true);
    result.clear();
    // The relationship refers to Id alone, so a unique index over Id and Code does not match it,
    // though the table-wide search below finds it.
    GetAlternateKeyIndexesOfRelationship(parent, rel->ForeignKeyConstraint.get(), result);
    EXPECT_TRUE(result.isEmpty());
    result.clear();
    GetAlternateKeyIndexes(parent, result);
    EXPECT_EQ(result, (TBRNIndexList{ak}));

    // Deleting alternate key indexes takes user-defined unique indexes off the key too.
    EXPECT_EQ(DeleteAlternateKeyIndexes(child), 1);
    EXPECT_FALSE(child->Indexes.Contains(uniqueOther));
    EXPECT_EQ(DeleteForeignKeyIndexes(child), 2);
    EXPECT_EQ(DeletePrimaryKeyIndexes(child), 1);
    // Six indexes less one, two and one deleted leaves pkNotUnique and the empty one.
    EXPECT_EQ(child->Indexes.Count(), 2);
    DeleteAllKeyIndexes(parent);
    EXPECT_EQ(parent->Indexes.Count(), 0);
}

TEST_F(KeyIndexesTest, RebuildingCountsAddedDeletedAndUpdated)
{
    // Two indexes serve the foreign key: one updated, one deleted.
    AddIndex(child, {ForeignKeyColumn()}, false)->SetNameTemplate("FK_KEEP");
    AddIndex(child, {ForeignKeyColumn()}, false);
    TBRNIndex* stale = AddIndex(child, {child->GetAttribute(0)}, false, ikForeignKey);
    stale->RelationshipID = "gone";
    int added = 0, deleted = 0, updated = 0;
    // The two deletions are the second index on the foreign key column and the stale one, whose
    // relationship ID matches no relationship. Passing true keeps the survivor's own name
    // template, so FK_KEEP is not replaced by IX_%table%.
    UpdateForeignKeyIndexes(child, added, deleted, "IX_%table%", true, updated);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(updated, 1);
    TBRNIndexList fk;
    GetAllForeignKeyIndexes(child, fk);
    ASSERT_EQ(fk.size(), 1);
    EXPECT_EQ(fk[0]->KeyKind, ikForeignKey);
    EXPECT_EQ(fk[0]->NameTemplate, "FK_KEEP");
    EXPECT_EQ(fk[0]->RelationshipID, rel->ID);

    added = deleted = updated = 0;
    UpdatePrimaryKeyIndex(child, added, deleted, "PK_IX", true, updated);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(deleted + updated, 0);
    TBRNIndexList pk;
    GetAllPrimaryKeyIndexes(child, pk);
    ASSERT_EQ(pk.size(), 1);
    EXPECT_EQ(pk[0]->NameTemplate, "PK_IX");
    EXPECT_EQ(pk[0]->KeyKind, ikPrimaryKey);
    // Passing false makes the given template overwrite the existing one, so the same index goes
    // from PK_IX to OTHER and counts as updated.
    UpdatePrimaryKeyIndex(child, added, deleted, "OTHER", false, updated);
    EXPECT_EQ(updated, 1);
    pk.clear();
    GetAllPrimaryKeyIndexes(child, pk);
    ASSERT_EQ(pk.size(), 1);
    EXPECT_EQ(pk[0]->NameTemplate, "OTHER");

    // A table without a key loses its key-kind 1 indexes.
    child->GetAttribute(0)->SetPrimaryKey(false);
    added = deleted = updated = 0;
    UpdatePrimaryKeyIndex(child, added, deleted, "PK_IX", true, updated);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(added + updated, 0);

    // Alternate keys: the relationship's parent key is the primary key, so none.
    added = deleted = updated = 0;
    UpdateAlternateKeyIndexes(parent, added, deleted, "AK", true, updated);
    EXPECT_EQ(added + deleted + updated, 0);
    EXPECT_EQ(AddAlternateKeyIndex(parent, rel->ForeignKeyConstraint.get()), nullptr);
}

TEST_F(KeyIndexesTest, AlternateKeyIndexOfARelationshipToANonKeyColumn)
{
    // Swaps the pair on Id for one on Code, which is outside the primary key, so the parent now
    // needs a unique index for the relationship.
    rel->RemoveAllPairs();
    TBRNAttribute* target = AddColumn(child, "ParentCode");
    rel->AddPair(code->ID, target->ID);
    ASSERT_EQ(GetRelationshipParentKey(rel), QStringList({code->ID}));
    int added = 0, deleted = 0, updated = 0;
    UpdateAlternateKeyIndexes(parent, added, deleted, "AK_%table%", false, updated);
    EXPECT_EQ(added, 1);
    TBRNIndexList ak;
    GetAllAlternateKeyIndexesOfRelationship(parent, rel->ForeignKeyConstraint.get(), ak);
    ASSERT_EQ(ak.size(), 1);
    EXPECT_EQ(ak[0]->IndexType, "UNIQUE");
    EXPECT_EQ(ak[0]->KeyKind, ikAlternateKey);
    EXPECT_EQ(ak[0]->RelationshipID, rel->ID);
    // A second run must reuse the index it finds: updated becomes 1 and the parent still has one
    // index. The added counter is not reset here, so it is not checked again.
    UpdateAlternateKeyIndexes(parent, added, deleted, "AK_%table%", false, updated);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(parent->Indexes.Count(), 1);
}
