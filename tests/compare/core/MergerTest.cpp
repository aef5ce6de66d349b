// Merging the selected differences of a comparison into the target: deletions,
// additions with labels, updates that keep the target's model properties,
// comments, domains, relationships following their child tables, the
// foreign-key deletion option, broken key pairs and the schema mapping.
#include "ComparerFixture.h"

#include "foundation/BRNException.h"
#include "model/ProgramOptions.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zTextArea.h"

namespace {

// Target and source are built for the same database ID, so no difference between them comes from
// the database type.
const char* const mrgt_Pg = "postgresql15";

// A null pointer passes through the cast, which lets a test check that a table is gone after the
// merge.
TBRNEntity* mrgt_Table(TBRNDataDictionary& dd, const char* name)
{
    return static_cast<TBRNEntity*>(dd.FindEntity(QLatin1String(name)));
}

// Gives null when the table or the column is missing, so a test can check for a column without
// looking up its table first.
TBRNAttribute* mrgt_Column(TBRNDataDictionary& dd, const char* table, const char* name)
{
    TBRNEntity* t = mrgt_Table(dd, table);
    return t ? t->FindAttributeByName(QLatin1String(name)) : nullptr;
}

} // namespace

// Shared steps of the merge tests. Prepare has to come first, because it fills the differences
// that Merge hands to the merger; in between a test may change the selection and set the merger's
// options.
class MergerTest : public ComparerTest {
protected:
    // Target and source built apart, matched and compared; every difference selected.
    void Prepare(TBRNDataDictionary& target, TBRNDataDictionary& source)
    {
        // The target is the left side, so the source objects take over its IDs. Left only
        // therefore means present in the target alone, a deletion when merged, and Right only
        // means an addition.
        MatchDataDictionaryIDs(&target, &source, nullptr, false);
        Compare(target, source, true);
        for (TBRNNamedObject* d : differences)
            d->Selected = true;
    }
    void Merge(TBRNDataDictionary& target, TBRNDataDictionary& source, TBRNDDMerger& merger)
    {
        // The merger comes from the test with its options already set; only the two dictionaries
        // are filled in here.
        merger.Target = &target;
        merger.Source = &source;
        merger.Merge(&differences);
    }
};

TEST_F(MergerTest, AddsDeletesAndUpdatesKeepingTheModelsOwnProperties)
{
    for (bool keepComments : {false, true}) {
        SCOPED_TRACE(keepComments);
        TBRNDataDictionary target, source;
        BuildLive(target, QString::fromLatin1(mrgt_Pg));
        BuildLive(source, QString::fromLatin1(mrgt_Pg));
        // The model's own notes on a column of a table the database changed.
        TBRNAttribute* name = mrgt_Column(target, "customer", "name");
        name->Note = QStringLiteral("model note");
        name->ToDo = QStringLiteral("check length");
        name->AddLabel(QStringLiteral("reviewed"));
        name->Comment = QStringLiteral("model comment");
        // The two comments differ, so the result tells which side won under each value of
        // keepComments.
        mrgt_Column(source, "customer", "name")->Comment = QStringLiteral("database comment");
        livefix::livefix_AddColumn(mrgt_Table(source, "customer"), QStringLiteral("phone"), QStringLiteral("VARCHAR"),
                                   QStringLiteral("30"));
        // A table only in the model, one only in the database, a text area only in the database.
        livefix::livefix_AddTable(target, QStringLiteral("archive"));
        livefix::livefix_AddColumn(mrgt_Table(target, "archive"), QStringLiteral("id"), QStringLiteral("INTEGER"));
        livefix::livefix_AddTable(source, QStringLiteral("supplier"));
        livefix::livefix_AddColumn(mrgt_Table(source, "supplier"), QStringLiteral("id"), QStringLiteral("INTEGER"));
        auto* note = source.AddNew(ClassOf<TBRNTextArea>());
        note->SetName(QStringLiteral("remark"));
        note->Selected = true;
        options.SetValue(QStringLiteral("DONOTDELETETEXTAREASANDGROUPBOXES"), QStringLiteral("1"));
        Prepare(target, source);

        TBRNDDMerger merger;
        merger.KeepComments = keepComments;
        merger.LabelForNewObjects = QStringLiteral("new 2026-12-18");
        merger.LabelForChangedObjects = QStringLiteral("changed 2026-12-18");
        Merge(target, source, merger);

        // "archive" was Left only and selected, so the merge deletes it; "supplier" was Right only
        // and is added.
        EXPECT_FALSE(mrgt_Table(target, "archive"));
        ASSERT_TRUE(mrgt_Table(target, "supplier"));
        EXPECT_EQ(mrgt_Table(target, "supplier")->Labels, QStringList{QStringLiteral("new 2026-12-18")});
        // Found by the ID it has in the source, which an added object keeps in the target.
        TBRNNamedObject* remark = target.FindByID(note->ID);
        ASSERT_TRUE(remark);
        // The text area is new as well but gets no label, unlike the added table.
        EXPECT_TRUE(remark->Labels.isEmpty());
        EXPECT_TRUE(mrgt_Column(target, "customer", "phone"));
        EXPECT_TRUE(mrgt_Table(target, "customer")->Labels.contains(QStringLiteral("changed 2026-12-18")));
        TBRNAttribute* merged = mrgt_Column(target, "customer", "name");
        ASSERT_TRUE(merged);
        EXPECT_EQ(merged->Note, QStringLiteral("model note"));
        EXPECT_EQ(merged->ToDo, QStringLiteral("check length"));
        // The label for changed objects goes on the table, not on its columns, so the column still
        // has just its own label.
        EXPECT_EQ(merged->Labels, QStringList{QStringLiteral("reviewed")});
        EXPECT_EQ(merged->Comment, keepComments ? QStringLiteral("model comment") : QStringLiteral("database comment"));
        // Apart from the kept note (and comment) the model now equals the database.
        Compare(target, source, true);
        EXPECT_EQ(differences.LeftOnlyCount + differences.RightOnlyCount, 0);
        // The one changed object is the customer table: its name column has a note that the source
        // lacks, and with keepComments a differing comment too.
        EXPECT_EQ(differences.ChangedCount, 1);
        const QStringList lines = ChangedLines(Find(mrgt_Table(target, "customer")->ID));
        ASSERT_EQ(lines.size(), 1);
        // With the comments taken over, the database comment stands directly before the note in
        // the line. With keepComments the model's own text stands there, so the fragment must be
        // absent.
        EXPECT_EQ(lines.first().contains(QLatin1String("database comment\" <BOLD>NOTE")), !keepComments)
            << lines.first().toStdString();
    }
}

TEST_F(MergerTest, UnselectedAndUnchangedDifferencesChangeNothing)
{
    TBRNDataDictionary target, source;
    BuildLive(target, QString::fromLatin1(mrgt_Pg));
    BuildLive(source, QString::fromLatin1(mrgt_Pg));
    livefix::livefix_AddColumn(mrgt_Table(source, "customer"), QStringLiteral("phone"), QStringLiteral("VARCHAR"),
                               QStringLiteral("30"));
    Prepare(target, source);
    // Reverses the selection made by Prepare: the changed customer table is now unselected, and
    // only differences without a change are selected. Neither kind may touch the target.
    for (TBRNNamedObject* object : differences) {
        auto* d = static_cast<TBRNDifference*>(object);
        d->Selected = d->Status == dsUnchanged;
    }
    const QString before = target.SaveToText();
    TBRNDDMerger merger;
    // A label is set on purpose, since one put on an untouched object would show in the saved
    // text.
    merger.LabelForChangedObjects = QStringLiteral("changed");
    Merge(target, source, merger);
    EXPECT_TRUE(target.SaveToText() == before);
}

TEST_F(MergerTest, ColumnsGetTheirDomainBackWhenTheTypeAgrees)
{
    // The domain has length 100. A source column of 100 agrees and gets the domain back; one of
    // 120 does not, though the domain itself stays. Without KeepDomains the domain is deleted and
    // there is nothing to link to.
    struct Case {
        const char* length;
        bool keepDomains;
        bool domainBack;
    } const cases[] = {{"100", true, true}, {"120", true, false}, {"100", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.length) + (c.keepDomains ? " keep" : ""));
        TBRNDataDictionary target, source;
        BuildLive(target, QString::fromLatin1(mrgt_Pg));
        BuildLive(source, QString::fromLatin1(mrgt_Pg));
        auto* domain = static_cast<TBRNDomain*>(target.AddNew(ClassOf<TBRNDomain>()));
        domain->SetName(QStringLiteral("d_name"));
        domain->Selected = true;
        domain->DataType->SetDataType(QStringLiteral("VARCHAR"));
        domain->DataType->SetLength(QStringLiteral("100"));
        mrgt_Column(target, "customer", "name")->DomainID = domain->ID;
        // Only the length is varied, so it alone decides whether the column agrees with the
        // domain.
        mrgt_Column(source, "customer", "name")->DataType->SetLength(QLatin1String(c.length));
        // The database knows no domains: the model's is Left only.
        Prepare(target, source);
        TBRNDDMerger merger;
        merger.KeepDomains = c.keepDomains;
        Merge(target, source, merger);
        // Compared with keepDomains rather than domainBack, because a kept domain stays even when
        // no column returns to it.
        EXPECT_EQ(target.FindByID(domain->ID) != nullptr, c.keepDomains);
        EXPECT_EQ(mrgt_Column(target, "customer", "name")->DomainID == domain->ID, c.domainBack);
    }
}

TEST_F(MergerTest, RelationshipsFollowTheirChildTables)
{
    // The relationship goes only if its child table is merged and relationships are not kept. In
    // the third case it stays although its own difference is selected, because the child table
    // "order" is not.
    struct Case {
        bool keepRelationships;
        bool selectChild;
        bool relationshipStays;
    } const cases[] = {{false, true, false}, {true, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepRelationships) + std::to_string(c.selectChild));
        TBRNDataDictionary target, source;
        BuildLive(target, QString::fromLatin1(mrgt_Pg));
        BuildLive(source, QString::fromLatin1(mrgt_Pg));
        // The database lost the relationship from order to customer, not its column.
        {
            // With this option off, deleting the relationship leaves its foreign key column in
            // place. The block limits the override to this one deletion.
            TBRNOptionOverride<bool> keepColumns(KeyMigrationOptions().fkpropagateondelete, false);
            source.Delete(RelationshipTo(source, "order"));
        }
        // Confirms the starting point: without the column this would be a different case, that of
        // a vanished key column.
        ASSERT_TRUE(mrgt_Column(source, "order", "customer_id"));
        Prepare(target, source);
        const QString relID = RelationshipTo(target, "order")->ID;
        if (!c.selectChild)
            differences.FindByObjectID(mrgt_Table(target, "order")->ID)->Selected = false;
        // Switched on before the merge, so that deleting a relationship would normally take the
        // foreign key column with it. The merge must spare the column and leave the option on.
        KeyMigrationOptions().fkpropagateondelete = true;
        TBRNDDMerger merger;
        merger.KeepRelationships = c.keepRelationships;
        Merge(target, source, merger);
        EXPECT_EQ(target.FindByID(relID) != nullptr, c.relationshipStays);
        // The foreign key column stays, and so does the option.
        EXPECT_TRUE(mrgt_Column(target, "order", "customer_id"));
        EXPECT_TRUE(KeyMigrationOptions().fkpropagateondelete);
    }
}

TEST_F(MergerTest, KeptRelationshipsLoseKeyPairsOfVanishedColumns)
{
    TBRNDataDictionary target, source;
    BuildLive(target, QString::fromLatin1(mrgt_Pg));
    BuildLive(source, QString::fromLatin1(mrgt_Pg));
    // The database has the relationship's column gone from the order table.
    source.Delete(RelationshipTo(source, "order"));
    TBRNEntity* order = mrgt_Table(source, "order");
    // The indexes go first, so that none of them still refers to the column when it is deleted.
    order->Indexes.FreeAll();
    order->Attributes.Delete(order->FindAttributeByName(QStringLiteral("customer_id")));
    Prepare(target, source);
    TBRNDDMerger merger;
    merger.KeepRelationships = true;
    Merge(target, source, merger);
    TBRNRelationship* kept = RelationshipTo(target, "order");
    ASSERT_TRUE(kept);
    // The relationship itself is kept, but the merged order table no longer has customer_id, so
    // the key pair that used it is dropped and none remains.
    EXPECT_EQ(kept->PairCount(), 0);
    // The loss of key pairs is not silent: exactly one report is expected for the one relationship
    // affected.
    ASSERT_EQ(merger.Reports.size(), 1);
    EXPECT_TRUE(merger.Reports.first().contains(QLatin1String("key pairs removed")));
}

TEST_F(MergerTest, OnlyObjectsTakenFromTheSourceAreRenamedBackByTheSchemaMapping)
{
    TBRNDataDictionary target, source;
    target.SetDBID(QString::fromLatin1(mrgt_Pg));
    source.SetDBID(QString::fromLatin1(mrgt_Pg));
    // Both tables are in schema B and differ only in their side: this one belongs to the target,
    // the other comes from the source.
    TBRNEntity* own = livefix::livefix_AddTable(target, QStringLiteral("own"));
    own->SchemaName = QStringLiteral("B");
    TBRNEntity* fresh = livefix::livefix_AddTable(source, QStringLiteral("fresh"));
    fresh->SchemaName = QStringLiteral("B");
    // Prepare also selects the deletion of "own". The loop below takes that back, because the
    // table is read again after the merge.
    Prepare(target, source);
    // Only the addition is chosen.
    for (TBRNNamedObject* d : differences)
        d->Selected = static_cast<TBRNDifference*>(d)->Status == dsRightOnly;
    TBRNDDMerger merger;
    // The mapping pairs A in the target with B in the source. It is applied backwards to what
    // comes from the source, so the added table moves from B to A.
    merger.SchemaMappings->Add(QStringLiteral("A"), QStringLiteral("B"));
    Merge(target, source, merger);
    auto* added = dynamic_cast<TBRNEntity*>(target.FindByID(fresh->ID));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->SchemaName, QStringLiteral("A"));
    // Although this table is in B as well, it keeps its schema: the mapping is not applied to
    // objects that were already in the target.
    EXPECT_EQ(own->SchemaName, QStringLiteral("B"));
}

TEST_F(MergerTest, MergingWithoutBothDictionariesIsRefused)
{
    TBRNDDMerger merger;
    // Neither Target nor Source is set, since the test calls the merger directly and not through
    // the fixture's Merge. An exception is expected even though no comparison has filled the
    // differences.
    EXPECT_THROW(merger.Merge(&differences), EBRNException);
}
