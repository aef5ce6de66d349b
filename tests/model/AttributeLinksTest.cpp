// A column's links to other objects of the model: its domain when columns
// are copied with new IDs, and its numbering sequence and trigger across
// targets that do not number through them.
#include "TableTestFixture.h"

#include "model/ObjectKinds.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

namespace {

class AttributeLinks : public TableModelTest {
protected:
    void SetUp() override
    {
        TableModelTest::SetUp();
        m_savedSequenceClass = GetObjectKindClass(okSequence);
        RegisterObjectKindClass(okSequence, ClassOf<TBRNSequence>());
    }
    void TearDown() override
    {
        RegisterObjectKindClass(okSequence, m_savedSequenceClass);
        TableModelTest::TearDown();
    }
    TBRNNamedObjectClass m_savedSequenceClass = nullptr;
};

TEST_F(AttributeLinks, CopiesWithNewIDsTakeTheNewIDOfTheirDomain)
{
    // The copied objects (a clipboard): a domain and a table using it.
    TBRNDataDictionary copied;
    copied.SetDBID(QStringLiteral("dbindependent"));
    auto* money = static_cast<TBRNDomain*>(copied.AddNew(ClassOf<TBRNDomain>()));
    money->SetName(QStringLiteral("money"));
    money->DataType->SetDataType(QStringLiteral("DECIMAL"));
    auto* table = static_cast<TBRNEntity*>(copied.AddNew(ClassOf<TBRNEntity>()));
    table->SetName(QStringLiteral("prices"));
    TBRNAttribute* amount = table->AddAttribute();
    amount->SetName(QStringLiteral("amount"));
    amount->SetDomainID(money->ID);
    TBRNAttribute* plain = table->AddAttribute();
    plain->SetName(QStringLiteral("plain"));
    plain->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
    const QString oldDomainID = money->ID;

    TBRNAttribute* column = nullptr;
    // The column is a domain user through the interface the dictionary uses.
    ASSERT_NE(dynamic_cast<IBRNDomainUser*>(amount), nullptr);
    dd.AddCopiesWithNewIDs(copied);
    auto* domainCopy = dynamic_cast<TBRNDomain*>(dd.FindByName(QStringLiteral("money")));
    auto* tableCopy = dynamic_cast<TBRNEntity*>(dd.FindByName(QStringLiteral("prices")));
    ASSERT_TRUE(domainCopy && tableCopy);
    ASSERT_EQ(tableCopy->AttributeCount(), 2);
    column = tableCopy->GetAttribute(0);
    EXPECT_NE(domainCopy->ID, oldDomainID);
    EXPECT_EQ(column->GetDomainID(), domainCopy->ID);
    EXPECT_EQ(column->GetDomain(), domainCopy);
    EXPECT_EQ(tableCopy->GetAttribute(1)->GetDomainID(), QString());

    // A column whose domain is not among the copies loses the link.
    TBRNDataDictionary alone;
    alone.SetDBID(QStringLiteral("dbindependent"));
    auto* other = static_cast<TBRNEntity*>(alone.AddNew(ClassOf<TBRNEntity>()));
    other->SetName(QStringLiteral("other"));
    TBRNAttribute* orphan = other->AddAttribute();
    orphan->SetName(QStringLiteral("orphan"));
    orphan->DomainID = QStringLiteral("NOSUCHDOMAIN");
    dd.AddCopiesWithNewIDs(alone);
    auto* otherCopy = dynamic_cast<TBRNEntity*>(dd.FindByName(QStringLiteral("other")));
    ASSERT_TRUE(otherCopy);
    EXPECT_EQ(otherCopy->GetAttribute(0)->GetDomainID(), QString());
}

TEST_F(AttributeLinks, NumberingLinksSurviveATargetWithoutSequences)
{
    target().simulateautonumber = 2;
    target().autonumbertriggertemplate = QStringLiteral("CREATE TRIGGER %triggername% ...");
    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    sequence->SetName(QStringLiteral("seq_id"));
    TBRNEntity* table = addTable(QStringLiteral("t"));
    TBRNAttribute* id = addColumns(table, {QStringLiteral("id")}).first();
    id->SetSequenceID(sequence->ID);
    ASSERT_EQ(table->Triggers.Count(), 1);
    const QString triggerID = table->GetTrigger(0)->ID;
    ASSERT_EQ(id->GetAutoNumberTriggerID(), triggerID);

    // Saved while the model is on a target that numbers otherwise.
    target().simulateautonumber = 0;
    EXPECT_EQ(id->GetSequenceID(), QString());
    const QString text = dd.SaveToText();

    TBRNDataDictionary loaded;
    loaded.LoadFromText(text);
    // Back on a target that numbers through sequences and triggers.
    loaded.DatabaseSettings->simulateautonumber = 2;
    auto* tableCopy = dynamic_cast<TBRNEntity*>(loaded.FindByID(table->ID));
    ASSERT_TRUE(tableCopy);
    TBRNAttribute* column = tableCopy->GetAttribute(0);
    EXPECT_EQ(column->GetSequenceID(), sequence->ID);
    EXPECT_EQ(column->GetAutoNumberTriggerID(), triggerID);
    EXPECT_TRUE(column->HasAutoNumberTrigger());
}

} // namespace
