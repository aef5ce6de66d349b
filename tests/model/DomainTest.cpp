/*
 * Tests TBRNDomain as part of a model: its two constraints, what Check says about it, when it may
 * be deleted and how it is written and read. The tests work in the dictionary of the shared
 * relationship fixture and connect domains to table columns by ID. Sequences are covered only
 * where deletion is concerned, as both follow the same rule there.
 */
#include "RelationshipModelFixture.h"

#include "foundation/BRNException.h"
#include "model/ModelPersistence.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

namespace {

using Domain = RelationshipModelTest;

TEST_F(Domain, DerivedConstraintIDsAndValues)
{
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    // The constraints take their IDs from the domain, so setting the ID must rename both: "X"
    // gives "X-CC" and "X-DEF".
    domain->SetID("X");
    EXPECT_EQ(domain->CheckConstraint->ID, "X-CC");
    EXPECT_EQ(domain->DefaultConstraint->ID, "X-DEF");
    domain->SetPropertyValue("DefaultValue", "0");
    domain->SetPropertyValue("CheckConstraint", "VALUE > 0");
    EXPECT_EQ(domain->GetDefault(), "0");
    EXPECT_EQ(domain->GetPropertyValue("checkconstraint"), "VALUE > 0");
    EXPECT_EQ(domain->GetPropertyAccess("Comment"), 2);
    // Access to the collation depends on the target, so the flag is switched off before asking.
    dd.DatabaseSettings->enablecolumncollate = false;
    EXPECT_EQ(domain->GetPropertyAccess("Collate"), 2);
}

TEST_F(Domain, CheckReportsBinaryDefaultAndUnusedDomain)
{
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->DataType->SetDataType("BLOB");
    // A binary type alone is no error; the complaint needs a default value as well, which the
    // second half of the test supplies.
    domain->Check(0, collect);
    EXPECT_FALSE(messages.contains("3 Binary data type \"BLOB\" does not allow a default value."));
    EXPECT_TRUE(messages.contains("2 Domain declared but never used."));

    messages.clear();
    domain->SetDefault("x");
    TBRNEntity* table = AddTable("T");
    // One column holding the domain's ID is enough to make the domain count as used.
    AddColumn(table, "c")->SetDomainID(domain->ID);
    domain->Check(0, collect);
    EXPECT_TRUE(messages.contains("3 Binary data type \"BLOB\" does not allow a default value."));
    EXPECT_FALSE(messages.contains("2 Domain declared but never used."));
}

TEST_F(Domain, DomainsAndSequencesInUseCannotBeDeleted)
{
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->SetName("Money");
    auto* sequence = static_cast<TBRNSequence*>(dd.AddNew(ClassOf<TBRNSequence>()));
    sequence->SetName("Seq");
    // CanDelete answers true for an object nobody uses, but for one in use it raises with the
    // reason instead of answering false.
    EXPECT_TRUE(domain->CanDelete());
    EXPECT_TRUE(sequence->CanDelete());
    TBRNEntity* table = AddTable("T");
    AddColumn(table, "a")->SetDomainID(domain->ID);
    // Two columns use the sequence because its message states a number; the domain's message does
    // not.
    AddColumn(table, "b")->SetSequenceID(sequence->ID);
    AddColumn(table, "c")->SetSequenceID(sequence->ID);
    try {
        domain->CanDelete();
        ADD_FAILURE() << "no exception";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), "Unable to delete domain \"Money\" because one or more attributes use this domain.");
    }
    try {
        sequence->CanDelete();
        ADD_FAILURE() << "no exception";
    } catch (const EBRNException& e) {
        EXPECT_EQ(e.Message(), "Unable to delete sequence \"Seq\" because 2 attributes are associated with this sequence.");
    }
}

TEST_F(Domain, ElementWritesConstraintsOnlyWhenSet)
{
    auto* domain = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>()));
    domain->DataType->SetDataType("VARCHAR");
    domain->DataType->SetLength("30");
    QString text = domain->WriteProperties();
    EXPECT_FALSE(text.contains("<CCON>"));
    EXPECT_FALSE(text.contains("<DEFCON>"));
    auto* copy = static_cast<TBRNDomain*>(dd.AddNew(ClassOf<TBRNDomain>(), false));
    ASSERT_TRUE(copy->ReadProperties(text));
    EXPECT_EQ(copy->WriteProperties(), text);
    // The text held no check constraint, yet the object must exist after reading with its level
    // and type in place.
    EXPECT_EQ(copy->CheckConstraint->Level, clColumn);
    EXPECT_EQ(copy->CheckConstraint->ConstraintType, ctCheck);
    EXPECT_EQ(copy->DataType->Length, "30");

    // The "<>" in the check would break the markup if it were written raw.
    domain->SetCheck("VALUE <> ''");
    domain->SetDefault("'n/a'");
    domain->Collate = "C";
    text = domain->WriteProperties();
    EXPECT_TRUE(text.contains("<CCON>"));
    // Reads into the object that was already filled once, so values from the first reading must
    // give way completely.
    ASSERT_TRUE(copy->ReadProperties(text));
    EXPECT_EQ(copy->WriteProperties(), text);
    EXPECT_EQ(copy->GetCheck(), "VALUE <> ''");
    EXPECT_EQ(copy->DefaultConstraint->ConstraintType, ctDefault);
}

}  // namespace
