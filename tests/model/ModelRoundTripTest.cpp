#include "RelationshipModelFixture.h"

#include "foundation/TaggedText.h"
#include "foundation/TextWriteAhead.h"
#include "model/zIndex.h"
#include "model/zDomain.h"
#include "model/zProcedure.h"
#include "model/zSequence.h"
#include "model/zView.h"

#include <algorithm>

namespace {

using ModelRoundTrip = RelationshipModelTest;

TEST_F(ModelRoundTrip, TablesRelationshipsAndCodeObjectsComeBackByteForByte)
{
    auto* money = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    money->SetName("Money");
    money->DataType->SetDataType("DECIMAL");
    money->SetCheck("VALUE >= 0");
    money->SetDefault("0");
    auto* seq = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    seq->SetName("OrderSeq");
    seq->Increment = 5;
    seq->Max = "99999";

    TBRNEntity* customer = AddTable("Customer");
    customer->Comment = QString::fromUtf8("Kunden & \xe2\x82\xac <VIP>");
    AddColumn(customer, "cust_id", "INTEGER", true);
    AddColumn(customer, "name", "VARCHAR", false, "80");
    TBRNEntity* orders = AddTable("Orders");
    AddColumn(orders, "order_no", "INTEGER", true);
    TBRNEntity* lines = AddTable("OrderLines");
    AddColumn(lines, "line_no", "INTEGER", true);
    AddColumn(lines, "amount", "DECIMAL")->SetDomainID(money->ID);

    TBRNRelationship* placed = AddRelationship(customer, orders, rtNonIdentifying);
    placed->ParentPhrase = "places";
    placed->DeleteRule = raRestrict;
    AddRelationship(orders, lines, rtIdentifying);

    auto* view = static_cast<TBRNView*>(dd.AddNew(ClassOf<TBRNView>()));
    view->SetName("BigOrders");
    view->Code = "CREATE VIEW BigOrders AS\r\nSELECT * FROM Orders WHERE x > 1";
    auto* proc = static_cast<TBRNProcedure*>(dd.AddNew(ClassOf<TBRNProcedure>()));
    proc->SetName("Purge");
    proc->Code = "CREATE PROCEDURE Purge AS\r\nBEGIN DELETE FROM Orders; END";

    const QByteArray first = TaggedTextToBytes(dd.SaveToText());
    ASSERT_TRUE(first.contains("<REL>"));
    ASSERT_TRUE(first.contains("<PAIR>"));
    ASSERT_TRUE(first.contains("&#8364;"));

    // Reading sorts the objects by ID; a file written from a read model
    // reads back and writes again byte for byte, and the first writing lost
    // nothing (the same lines, in another order).
    TBRNDataDictionary once;
    once.LoadFromText(QString::fromLatin1(first));
    const QByteArray file = TaggedTextToBytes(once.SaveToText());
    QList<QByteArray> firstLines = first.split('\n');
    QList<QByteArray> fileLines = file.split('\n');
    std::sort(firstLines.begin(), firstLines.end());
    std::sort(fileLines.begin(), fileLines.end());
    EXPECT_EQ(fileLines, firstLines);

    TBRNDataDictionary loaded;
    loaded.LoadFromText(QString::fromLatin1(file));
    EXPECT_EQ(loaded.Count(), dd.Count());
    EXPECT_EQ(TaggedTextToBytes(loaded.SaveToText()), file);

    // The objects are back with their own classes and links.
    auto* rel = dynamic_cast<TBRNRelationship*>(loaded.FindByID(placed->ID));
    ASSERT_TRUE(rel);
    EXPECT_EQ(rel->GetName(), "Customer_Orders");
    EXPECT_EQ(rel->GetPropertyValue("ChildColumns"), "cust_id");
    EXPECT_TRUE(dynamic_cast<TBRNDomain*>(loaded.FindByID(money->ID)));
    auto* loadedCustomer = dynamic_cast<TBRNEntity*>(loaded.FindByID(customer->ID));
    ASSERT_TRUE(loadedCustomer);
    EXPECT_EQ(loadedCustomer->Comment, customer->Comment);
}

TEST_F(ModelRoundTrip, ALargeModelTextIsGrownOnlyByItsWriteAhead)
{
    // A model text of some megabytes: the writer grows it in blocks of whole
    // huge pages. A piece appended as a sum of strings would make the string
    // library double the text on its own and leave it off that size.
    for (int t = 0; t < 150; ++t) {
        TBRNEntity* table = AddTable(QStringLiteral("Table%1").arg(t));
        for (int c = 0; c < 20; ++c)
            AddColumn(table, QStringLiteral("Column%1").arg(c), QStringLiteral("INTEGER"), c == 0);
        table->AddIndex()->AddColumn(table->GetAttribute(1));
    }
    const QString text = dd.SaveToText();
    ASSERT_GT(text.size(), 2 * TextWriteAhead::MinSize);
    constexpr qsizetype hugeBytes = qsizetype(2) << 20;
    EXPECT_EQ((text.capacity() * 2 + TextWriteAhead::BlockOverhead) % hugeBytes, 0) << text.capacity();
    EXPECT_LE(text.capacity(), std::max(TextWriteAhead::WholeHugePages(TextWriteAhead::FirstCapacity),
                                        2 * (text.size() + TextWriteAhead::Step + TextWriteAhead::Window)));
    TBRNDataDictionary loaded;
    loaded.LoadFromText(text);
    EXPECT_EQ(loaded.Count(), dd.Count());
}

}  // namespace
