// The keys by which left-out objects are remembered, the nodes of the object
// check tree and deselecting by stored keys without the tree.
#include "RelationshipModelFixture.h"

#include "model/ObjectCheckList.h"
#include "model/zView.h"

namespace {

using ObjectCheckList = RelationshipModelTest;

// The kind comes first in a key, then a colon, then the schema and table where the object has
// them. Two tables with same-named indexes and triggers show which keys tell such objects apart.
TEST_F(ObjectCheckList, KeysNameTheKindAndTheQualifiedName)
{
    TBRNEntity* customer = AddTable(QStringLiteral("customer"));
    // Only this table gets a schema, so its key and its index's key carry the shop prefix.
    customer->SchemaName = QStringLiteral("shop");
    AddColumn(customer, QStringLiteral("id"), QStringLiteral("INTEGER"), true);
    TBRNEntity* orders = AddTable(QStringLiteral("orders"));
    AddColumn(orders, QStringLiteral("id"), QStringLiteral("INTEGER"), true);
    TBRNIndex* index = customer->AddIndex();
    TBRNIndex* sameName = orders->AddIndex();
    for (TBRNIndex* i : {index, sameName}) {
        i->UseNameTemplate = false;
        i->SetName(QStringLiteral("ix_name"));
    }
    TBRNTrigger* trigger = customer->AddTrigger();
    trigger->SetName(QStringLiteral("audit"));
    TBRNTrigger* twin = orders->AddTrigger();
    twin->SetName(QStringLiteral("audit"));
    auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    // The quotes are part of the name given here, and the key is expected without them.
    view->SetName(QStringLiteral("\"Big Orders\""));

    EXPECT_EQ(GetObjectCheckKey(customer), QStringLiteral("ENT:shop.customer"));
    EXPECT_EQ(GetObjectCheckKey(view), QStringLiteral("VIEW:Big Orders"));
    EXPECT_EQ(GetObjectCheckKey(index), QStringLiteral("INDEX:shop.customer.ix_name"));
    EXPECT_NE(GetObjectCheckKey(index), GetObjectCheckKey(sameName));
    // A trigger's key has no table: two triggers of one name share it.
    EXPECT_EQ(GetObjectCheckKey(trigger), GetObjectCheckKey(twin));
    // A constraint names its table (its own name is "" where the target names none).
    EXPECT_EQ(GetObjectCheckKey(customer->PrimaryKey.get()),
              QStringLiteral("CONSTRAINT:shop.customer.") + customer->PrimaryKey->GetName());

    // Without the tree, stored keys (any letter case) deselect their objects.
    dd.SelectAll();
    // The first key differs from the built one in letter case, the second matches both triggers,
    // and the third matches no object and must simply be passed over.
    DeselectObjectsByKeys(dd, {QStringLiteral("ent:SHOP.CUSTOMER"), GetObjectCheckKey(trigger),
                               QStringLiteral("VIEW:gone")});
    EXPECT_FALSE(customer->Selected);
    EXPECT_FALSE(trigger->Selected);
    EXPECT_FALSE(twin->Selected);
    EXPECT_TRUE(orders->Selected);
    EXPECT_TRUE(view->Selected);
    // A renamed object loses its place among the keys.
    customer->SetName(QStringLiteral("client"));
    // The earlier call left customer deselected, so without selecting again the last check would
    // fail whatever the key did.
    dd.SelectAll();
    DeselectObjectsByKeys(dd, {QStringLiteral("ENT:shop.customer")});
    EXPECT_TRUE(customer->Selected);
}

// The tables are created as beta, then Alpha, so the expected order can come from sorting and not
// from creation.
TEST_F(ObjectCheckList, NodesListEachFolderSortedWithTheStoredChoice)
{
    TBRNEntity* b = AddTable(QStringLiteral("beta"));
    AddColumn(b, QStringLiteral("id"), QStringLiteral("INTEGER"), true);
    TBRNEntity* a = AddTable(QStringLiteral("Alpha"));
    AddColumn(a, QStringLiteral("id"), QStringLiteral("INTEGER"), true);
    TBRNIndex* index = a->AddIndex();
    index->UseNameTemplate = false;
    index->SetName(QStringLiteral("ix"));
    // Each pair is a folder caption and a class name, and the folders come out in this order. No
    // rule is created, yet its folder is still expected as a node.
    const TObjectCheckKinds kinds{{QStringLiteral("Tables"), QStringLiteral("TBRNEntity")},
                                  {QStringLiteral("Indexes"), QStringLiteral("TBRNIndex")},
                                  {QStringLiteral("Rules"), QStringLiteral("TBRNRule")},
                                  {QStringLiteral("Constraints"), QStringLiteral("TBRNConstraint")}};
    const std::vector<TObjectCheckNode> nodes = BuildObjectCheckNodes(dd, kinds, {QStringLiteral("ENT:beta")});
    QStringList texts;
    // Each node shrinks to its level and the text before the first space or colon. The mark is
    // added just for an unchecked node that has an object, so beta becomes "1 beta -" while a
    // folder is never marked.
    for (const TObjectCheckNode& n : nodes)
        texts << QString::number(n.Level) + QLatin1Char(' ') + n.Text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0)
                     + (n.Object && !n.Checked ? QStringLiteral(" -") : QString());
    // Constraints have one level more than the other kinds: the groups sit at level 1 and the
    // tables at level 2. Unique and Check are listed although they are empty.
    EXPECT_EQ(texts, (QStringList{"0 Tables", "1 Alpha", "1 beta -", "0 Indexes", "1 [Alpha].ix", "0 Rules",
                                  "0 Constraints", "1 Primary", "2 [Alpha]", "2 [beta]", "1 Unique", "1 Check"}));
}

} // namespace
