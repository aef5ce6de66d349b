// Matching the objects of two data dictionaries built apart (so every ID
// differs): twins by qualified name, by name under schema mappings, renamed
// tables by their relationships and by identical column lists, renamed
// columns by their characteristics, relationships by key pairs or constraint
// name, and the mends: no ID left on two right objects, each left object
// taken once.
#include "ComparerFixture.h"

#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QSet>

namespace {

// Both dictionaries of a test are built for this one database ID, so no result here depends on
// differing database types.
const char* const idmt_Pg = "postgresql15";

// A null pointer passes through the cast unchanged, so a missing table shows up as null; the tests
// that use the result directly rely on the name being in the fixture.
TBRNEntity* idmt_Table(TBRNDataDictionary& dd, const char* name)
{
    return static_cast<TBRNEntity*>(dd.FindEntity(QLatin1String(name)));
}

// The table must not be null, as it is dereferenced at once.
TBRNAttribute* idmt_Column(TBRNEntity* table, const char* name)
{
    return table->FindAttributeByName(QLatin1String(name));
}

// No two top-level objects share an ID, nor two columns of one table.
void idmt_ExpectUniqueIDs(const TBRNDataDictionary& dd)
{
    // IDs are compared in upper case, so two that differ only in letter case count as duplicates.
    QSet<QString> ids;
    for (TBRNNamedObject* object : dd) {
        EXPECT_FALSE(ids.contains(object->ID.toUpper())) << object->GetName().toStdString();
        ids.insert(object->ID.toUpper());
        if (auto* table = dynamic_cast<TBRNEntity*>(object)) {
            // The set starts empty for each table, because column IDs have to be unique only
            // within their table.
            QSet<QString> columns;
            for (TBRNNamedObject* column : table->Attributes) {
                EXPECT_FALSE(columns.contains(column->ID.toUpper())) << column->GetName().toStdString();
                columns.insert(column->ID.toUpper());
            }
        }
    }
}

// A table of `count` columns c1..cN of type INTEGER.
TBRNEntity* idmt_WideTable(TBRNDataDictionary& dd, const QString& name, int count)
{
    // Two calls with the same count give identical column lists under different table names, which
    // is what matching by column list needs.
    TBRNEntity* table = livefix::livefix_AddTable(dd, name);
    for (int i = 1; i <= count; ++i)
        livefix::livefix_AddColumn(table, QStringLiteral("c%1").arg(i), QStringLiteral("INTEGER"));
    return table;
}

} // namespace

// Adds nothing of its own; it gives these tests their own suite name on top of what ComparerTest
// provides.
class MatcherTest : public ComparerTest {};

TEST_F(MatcherTest, TwinsBuiltApartTakeTheLeftIDsEverywhereAndCompareUnchanged)
{
    for (int which : {1, 2}) {
        SCOPED_TRACE(which == 1 ? "live fixture" : "hostile");
        TBRNDataDictionary left, right;
        if (which == 1) {
            BuildLive(left, QString::fromLatin1(idmt_Pg));
            BuildLive(right, QString::fromLatin1(idmt_Pg));
        } else {
            BuildHostile(left, QString::fromLatin1(idmt_Pg));
            BuildHostile(right, QString::fromLatin1(idmt_Pg));
        }
        // The text taken before the call shows that matching changes the right dictionary only.
        const QString leftText = left.SaveToText();
        MatchDataDictionaryIDs(&left, &right, nullptr, false);
        EXPECT_TRUE(left.SaveToText() == leftText);
        int tables = 0, relationships = 0;
        for (TBRNNamedObject* object : right) {
            // An object of the right whose ID is unknown on the left was not matched. The test
            // stops there, because the twin is dereferenced next.
            TBRNNamedObject* twin = left.FindByID(object->ID);
            ASSERT_TRUE(twin) << object->GetName().toStdString();
            EXPECT_EQ(twin->GetName(), object->GetName());
            // The comparison yields 0 or 1, so this counts the relationships.
            relationships += object->Kind == okRelationship;
            auto* table = dynamic_cast<TBRNEntity*>(object);
            if (!table)
                continue;
            ++tables;
            // The cast relies on the twin being a table too, which holds when the ID and name
            // checked above belong to the same object.
            auto* leftTable = static_cast<TBRNEntity*>(twin);
            for (TBRNNamedObject* column : table->Attributes)
                EXPECT_EQ(column->ID, leftTable->Attributes.FindByName(column->GetName())->ID);
            // The children are paired by name and must carry the left ID. A child without a
            // namesake on the left would give a null pointer here, so both sides need the same
            // names.
            const std::pair<TBRNNamedObjectsList*, TBRNNamedObjectsList*> lists[] = {
                {&table->Indexes, &leftTable->Indexes},
                {&table->Triggers, &leftTable->Triggers},
                {&table->TableConstraints, &leftTable->TableConstraints}};
            for (const auto& [mine, theirs] : lists)
                for (TBRNNamedObject* child : *mine)
                    EXPECT_EQ(child->ID, theirs->FindByName(child->GetName())->ID) << child->GetName().toStdString();
        }
        // Guards against a pass without content: with an empty right dictionary the loop above
        // would check nothing.
        EXPECT_GT(tables, 2);
        if (which == 1)
            EXPECT_EQ(relationships, 3);
        idmt_ExpectUniqueIDs(right);
        // The twins have to compare as equal with either value of the last argument. The three
        // counts are summed because a sum of zero leaves room for none of them.
        Compare(left, right, true);
        EXPECT_EQ(differences.ChangedCount + differences.LeftOnlyCount + differences.RightOnlyCount, 0);
        Compare(left, right, false);
        EXPECT_EQ(differences.ChangedCount + differences.LeftOnlyCount + differences.RightOnlyCount, 0);
    }
}

TEST_F(MatcherTest, RenamedTableFoundThroughItsRelationship)
{
    TBRNDataDictionary left, right;
    BuildLive(left, QString::fromLatin1(idmt_Pg));
    BuildLive(right, QString::fromLatin1(idmt_Pg));
    // The fixture's relationships are unnamed; these two get their names.
    for (TBRNDataDictionary* dd : {&left, &right})
        for (TBRNNamedObject* object : *dd)
            if (auto* rel = dynamic_cast<TBRNRelationship*>(object))
                rel->SetNameTemplate(rel->Name);
    // Only the right table gets the new name; the left one is still called "order_line", so a
    // search by table name finds no partner for it.
    TBRNEntity* item = idmt_Table(right, "order_line");
    item->SetName(QStringLiteral("order_item"));
    MatchDataDictionaryIDs(&left, &right, nullptr, false);
    // The pointer is still valid after matching, since IDs are changed in place on the right
    // objects.
    EXPECT_EQ(item->ID, idmt_Table(left, "order_line")->ID);
    // Its columns and its relationships follow.
    EXPECT_EQ(idmt_Column(item, "quantity")->ID, idmt_Column(idmt_Table(left, "order_line"), "quantity")->ID);
    for (const char* rel : {"fk_order_line_order", "fk_order_line_product"})
        EXPECT_EQ(right.FindRelationship(QLatin1String(rel))->ID, left.FindRelationship(QLatin1String(rel))->ID);
    idmt_ExpectUniqueIDs(right);
}

TEST_F(MatcherTest, TablesWithIdenticalColumnListsMatchFromTenColumns)
{
    // The limit lies between nine and ten columns. The last case has enough columns but one
    // differing type, and that alone prevents the match.
    struct Case {
        int columns;
        bool retype;
        bool matches;
    } const cases[] = {{9, false, false}, {10, false, true}, {12, false, true}, {10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        TBRNDataDictionary left, right;
        left.SetDBID(QString::fromLatin1(idmt_Pg));
        right.SetDBID(QString::fromLatin1(idmt_Pg));
        // The names differ and neither dictionary has relationships, so the column lists are all
        // that can pair these tables.
        TBRNEntity* old = idmt_WideTable(left, QStringLiteral("measure"), c.columns);
        TBRNEntity* renamed = idmt_WideTable(right, QStringLiteral("measurement"), c.columns);
        // Only the last column changes its type: nine of the ten columns still agree, and that is
        // not enough.
        if (c.retype)
            static_cast<TBRNAttribute*>(renamed->Attributes.Items().last())->DataType->SetDataType(QStringLiteral("BIGINT"));
        MatchDataDictionaryIDs(&left, &right, nullptr, false);
        // Comparing the equality with the flag covers both directions: a match that is due and one
        // that must not happen.
        EXPECT_EQ(renamed->ID == old->ID, c.matches);
        // The first column stands for the rest: once the tables are paired, their columns take
        // over the left IDs as well.
        if (c.matches)
            EXPECT_EQ(renamed->Attributes.Items().first()->ID, old->Attributes.Items().first()->ID);
    }
}

TEST_F(MatcherTest, SameNameInOtherSchemaMatchesUnderTheMappings)
{
    // Without a mapping the schema is ignored. "S1" to "S2" fits the two tables, in any letter
    // case. "S1" to "S3" sends the left table elsewhere, so S2 is refused. A mapping of "OTHER"
    // says nothing about S1, so the name alone decides again.
    struct Case {
        const char* from;
        const char* to;
        bool matches;
    } const cases[] = {{nullptr, nullptr, true}, {"S1", "S2", true}, {"s1", "s2", true}, {"S1", "S3", false},
                       {"OTHER", "S3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to ? c.to : "no mapping");
        TBRNDataDictionary left, right;
        left.SetDBID(QString::fromLatin1(idmt_Pg));
        right.SetDBID(QString::fromLatin1(idmt_Pg));
        // Two columns are too few for a match by column list, so the result rests on the name and
        // the schemas.
        TBRNEntity* a = idmt_WideTable(left, QStringLiteral("a"), 2);
        a->SchemaName = QStringLiteral("S1");
        TBRNEntity* b = idmt_WideTable(right, QStringLiteral("a"), 2);
        b->SchemaName = QStringLiteral("S2");
        TBRNStringMappingList mappings;
        if (c.from)
            mappings.Add(QLatin1String(c.from), QLatin1String(c.to));
        // The case without a mapping passes a null pointer, not an empty list.
        MatchDataDictionaryIDs(&left, &right, c.from ? &mappings : nullptr, false);
        EXPECT_EQ(b->ID == a->ID, c.matches);
    }
}

TEST_F(MatcherTest, RenamedColumnsFoundByTheirCharacteristics)
{
    // Each renamed column is found by one step: its named check constraint,
    // its position in a named index, or its position and type.
    struct Case {
        const char* table;
        const char* column;
    } const cases[] = {{"customer", "status"},   // check constraint ck_customer_status
                       {"product", "price"},     // position in ix_product_price
                       {"order", "customer_id"}, // position in ix_order_customer; a foreign key
                       {"order", "note"}};       // position and type
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TBRNDataDictionary left, right;
        BuildLive(left, QString::fromLatin1(idmt_Pg));
        BuildLive(right, QString::fromLatin1(idmt_Pg));
        // The pointer is fetched before the renaming, because the column can no longer be found by
        // its old name afterwards.
        TBRNAttribute* column = idmt_Column(idmt_Table(right, c.table), c.column);
        column->SetName(QStringLiteral("renamed"));
        MatchDataDictionaryIDs(&left, &right, nullptr, false);
        EXPECT_EQ(column->ID, idmt_Column(idmt_Table(left, c.table), c.column)->ID);
        idmt_ExpectUniqueIDs(right);
        // The relationships still match by their key pairs.
        for (TBRNNamedObject* object : right)
            if (object->Kind == okRelationship)
                EXPECT_TRUE(left.FindByID(object->ID)) << object->GetName().toStdString();
        // The only difference left is the name.
        Compare(left, right, true);
        EXPECT_EQ(differences.LeftOnlyCount + differences.RightOnlyCount, 0);
        // A count of one shows that the new name does not spread: relationships and other tables
        // that use the column still compare as unchanged.
        EXPECT_EQ(differences.ChangedCount, 1);
    }
}

TEST_F(MatcherTest, RelationshipsByKeyPairsOrByConstraintName)
{
    // Equal key pairs are enough without a constraint name, and an equal constraint name is enough
    // with differing pairs. With neither, the relationship stays unmatched.
    struct Case {
        bool pairsDiffer;
        bool named;
        bool matches;
    } const cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pairsDiffer) + std::to_string(c.named));
        TBRNDataDictionary left, right;
        BuildLive(left, QString::fromLatin1(idmt_Pg));
        BuildLive(right, QString::fromLatin1(idmt_Pg));
        // The relationships are renamed so that only their ends and keys can pair them.
        for (TBRNDataDictionary* dd : {&left, &right}) {
            TBRNRelationship* rel = RelationshipTo(*dd, "order");
            ASSERT_TRUE(rel);
            // Each side gets a different relationship name, so a match by that name is ruled out
            // in all three cases.
            rel->SetNameTemplate(dd == &left ? QStringLiteral("r_left") : QStringLiteral("r_right"));
            rel->ForeignKeyConstraint->SetNameTemplate(c.named ? QStringLiteral("fk_same") : QString());
        }
        TBRNRelationship* rel = RelationshipTo(right, "order");
        if (c.pairsDiffer) {
            // The right relationship now takes its key from "note", while the left one keeps its
            // original column, so the pairs disagree even once the columns are matched.
            auto* pair = static_cast<TBRNPair*>(rel->Pairs.Items().first());
            pair->ForeignKeyID = idmt_Column(idmt_Table(right, "order"), "note")->ID;
        }
        const QString own = rel->ID;
        MatchDataDictionaryIDs(&left, &right, nullptr, false);
        EXPECT_EQ(rel->ID == RelationshipTo(left, "order")->ID, c.matches);
        // Differing from the left ID would not be enough, as a newly made ID would pass too; an
        // unmatched relationship has to keep the one it had.
        if (!c.matches)
            EXPECT_EQ(rel->ID, own);
    }
}

TEST_F(MatcherTest, TableRenamedAndRecreatedInACopyKeepsIDsUnique)
{
    // A copied model shares every ID; on the right "customer" was renamed to
    // "client" and a new "customer" made.
    TBRNDataDictionary left;
    BuildLive(left, QString::fromLatin1(idmt_Pg));
    auto right = CopyOf(left);
    // The renamed table still carries the ID of the left "customer", while the new table made
    // below starts with another one.
    TBRNEntity* client = idmt_Table(*right, "customer");
    client->SetName(QStringLiteral("client"));
    TBRNEntity* fresh = idmt_WideTable(*right, QStringLiteral("customer"), 3);
    const QString leftCustomer = idmt_Table(left, "customer")->ID;
    MatchDataDictionaryIDs(&left, right.get(), nullptr, false);
    // The name outweighs the inherited ID: the new "customer" takes the left ID, and "client" has
    // to give it up for a different one.
    EXPECT_EQ(fresh->ID, leftCustomer);
    EXPECT_NE(client->ID, leftCustomer);
    idmt_ExpectUniqueIDs(*right);
    // The relationship to the renamed table moved with it.
    TBRNRelationship* rel = RelationshipTo(*right, "order");
    ASSERT_TRUE(rel);
    // The relationship has to follow in both its object and its stored ID. A ParentObjectID left
    // at the old value would now point to the new "customer".
    EXPECT_EQ(rel->GetParentEntity(), client);
    EXPECT_EQ(rel->ParentObjectID, client->ID);
}

TEST_F(MatcherTest, EachLeftObjectIsTakenOnce)
{
    // Two right tables of the same name in other schemas both qualify by
    // name for the one left table: the first takes it, the second keeps its own.
    TBRNDataDictionary left, right;
    left.SetDBID(QString::fromLatin1(idmt_Pg));
    right.SetDBID(QString::fromLatin1(idmt_Pg));
    TBRNEntity* a = idmt_WideTable(left, QStringLiteral("a"), 2);
    TBRNEntity* first = idmt_WideTable(right, QStringLiteral("a"), 2);
    first->SchemaName = QStringLiteral("s1");
    TBRNEntity* second = idmt_WideTable(right, QStringLiteral("a"), 2);
    second->SchemaName = QStringLiteral("s2");
    // Kept for the comparison below: the second table must hold on to this very ID, not merely to
    // one that differs from the left table's.
    const QString own = second->ID;
    MatchDataDictionaryIDs(&left, &right, nullptr, false);
    EXPECT_EQ(first->ID, a->ID);
    EXPECT_EQ(second->ID, own);
    idmt_ExpectUniqueIDs(right);
}

TEST_F(MatcherTest, DomainAndSequenceUsersFollowTheirIDs)
{
    TBRNDataDictionary left, right;
    for (TBRNDataDictionary* dd : {&left, &right}) {
        BuildLive(*dd, QString::fromLatin1(idmt_Pg));
        auto* domain = dd->AddNew(ClassOf<TBRNDomain>());
        domain->SetName(QStringLiteral("d_email"));
        // The reference is stored as an ID, and each side has its own domain, so the two columns
        // hold different values before matching.
        idmt_Column(idmt_Table(*dd, "customer"), "email")->DomainID = domain->ID;
        idmt_Column(idmt_Table(*dd, "order"), "order_id")->SequenceID =
            dd->FindSequence(QStringLiteral("order_no_seq"))->ID;
    }
    MatchDataDictionaryIDs(&left, &right, nullptr, false);
    // The left IDs can be read after matching because the left side is not changed by it.
    const QString domainID = left.FindDomain(QStringLiteral("d_email"))->ID;
    const QString sequenceID = left.FindSequence(QStringLiteral("order_no_seq"))->ID;
    EXPECT_EQ(right.FindDomain(QStringLiteral("d_email"))->ID, domainID);
    // The column has to be rewritten along with the domain; otherwise it would name an ID that its
    // dictionary no longer contains.
    EXPECT_EQ(idmt_Column(idmt_Table(right, "customer"), "email")->DomainID, domainID);
    EXPECT_EQ(idmt_Column(idmt_Table(right, "order"), "order_id")->SequenceID, sequenceID);
}
