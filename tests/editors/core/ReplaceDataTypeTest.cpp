// Finding attributes and domains by data type and replacing it: lengths,
// domains given with "@", what is skipped and reported.
#include "editors/core/ReplaceDataTypeCore.h"
#include "model/SLDatatypes.h"
#include "model/zDataType.h"
#include "model/zDomain.h"
#include "project/ProjectFixture.h"

namespace {

// Checks the search for attributes and domains by data type and the replacing of what it finds.
// SetUp gives the model known types, so the expected hits can be listed exactly: INTEGER keys, two
// VARCHAR columns of length 40 and 80, and a VARCHAR domain of length 40. One set of criteria
// drives both steps: CollectDataTypeHits returns the hits, and ReplaceDataTypes changes the
// selected ones and reports how many it changed and what it skipped. The steps of the second test
// build on each other, so their order matters.
class ReplaceDataTypes : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        p.DataDictionary->SetDBID(QStringLiteral("postgresql15"));
        customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
        // Fixes the type of the ID columns so that they can't turn up in the searches for VARCHAR.
        for (const char* table : {"CUSTOMER", "ORDERS"})
            static_cast<TBRNAttribute*>(static_cast<TBRNEntity*>(Entity(p, table))->Attributes.FindByName("ID"))
                ->DataType->SetDataType(QStringLiteral("INTEGER"));
        for (const auto& [name, length] : {std::pair{"NAME", "40"}, std::pair{"CITY", "80"}}) {
            TBRNAttribute* a = customer->AddAttribute();
            a->SetName(QLatin1String(name));
            a->DataType->SetDataType(QStringLiteral("VARCHAR"));
            a->DataType->SetLength(QLatin1String(length));
        }
        domain = static_cast<TBRNDomain*>(p.DataDictionary->AddNew(ClassOf<TBRNDomain>()));
        domain->SetName(QStringLiteral("DM_TEXT"));
        domain->DataType->SetDataType(QStringLiteral("VARCHAR"));
        domain->DataType->SetLength(QStringLiteral("40"));
    }
    TBRNAttribute* attr(const char* name) const
    {
        return static_cast<TBRNAttribute*>(customer->Attributes.FindByName(QLatin1String(name)));
    }
    // Joins kind and name, so one comparison checks what was found, where and in which order.
    static QStringList names(const TSearchHits& hits)
    {
        QStringList r;
        for (const auto& h : hits)
            r << h.ep_objecttype + QLatin1Char(':') + h.ep_objectname;
        return r;
    }
    TBRNProject p;
    TBRNEntity* customer = nullptr;
    TBRNDomain* domain = nullptr;
};

TEST_F(ReplaceDataTypes, IgnoringLengthFindsEveryLengthAndDomainsOnlyWhenAsked)
{
    // The searches below rely on the target's type list knowing VARCHAR.
    ASSERT_GE(p.DataDictionary->DataTypes->IndexOfListName(QStringLiteral("VARCHAR")), 0);
    TDataTypeCriteria c;
    c.SearchType = QStringLiteral("VARCHAR");
    EXPECT_EQ(names(CollectDataTypeHits(*p.DataDictionary, c)),
              (QStringList{"Attribute:CUSTOMER.NAME", "Attribute:CUSTOMER.CITY", "Domain:DM_TEXT"}));
    c.IgnoreLength = false;
    // NAME and the domain have length 40 and drop out, which leaves CITY with 80.
    c.SearchLength = 80;
    EXPECT_EQ(names(CollectDataTypeHits(*p.DataDictionary, c)), QStringList{"Attribute:CUSTOMER.CITY"});
    c.IgnoreLength = true;
    c.SearchDomains = false;
    // The three hits of the first search less the domain.
    EXPECT_EQ(CollectDataTypeHits(*p.DataDictionary, c).size(), 2u);
    // An unknown type finds nothing and raises no error.
    c.SearchType = QStringLiteral("NO_SUCH_TYPE");
    EXPECT_TRUE(CollectDataTypeHits(*p.DataDictionary, c).empty());
    // The choices: list names sorted, then the domains with "@".
    const QStringList choices = DataTypeChoices(*p.DataDictionary);
    // Domains follow the sorted type names, and with only one domain it comes last.
    EXPECT_EQ(choices.last(), QStringLiteral("@DM_TEXT"));
    EXPECT_TRUE(choices.contains(QStringLiteral("VARCHAR")));
}

TEST_F(ReplaceDataTypes, DomainsByAtAndPlainTypesWithWhatIsSkipped)
{
    TDataTypeCriteria c;
    c.SearchType = QStringLiteral("VARCHAR");
    // Written in lower case on purpose: the domain DM_TEXT is still found, as the ID checked below
    // shows.
    c.ReplaceType = QStringLiteral("@dm_text");
    TSearchHits hits = CollectDataTypeHits(*p.DataDictionary, c);
    ASSERT_EQ(hits.size(), 3u);
    // Hits come as NAME, CITY, DM_TEXT, so index 1 is CITY.
    hits[1].Selected = false; // CITY stays
    int recorded = 0;
    // The leading colons are needed: inside these tests the bare name means the fixture class, not
    // the function.
    TDataTypeReplaceOutcome outcome =
        ::ReplaceDataTypes(hits, *p.DataDictionary, c, [&](TBRNNamedObject*) { ++recorded; });
    // Three hits, less the unticked CITY and the domain that was skipped.
    EXPECT_EQ(outcome.Changed, 1);
    EXPECT_EQ(attr("NAME")->DomainID, domain->ID);
    EXPECT_TRUE(attr("CITY")->DomainID.isEmpty());
    // The domain itself gets no domain: skipped and reported.
    ASSERT_EQ(outcome.Skipped.size(), 1);
    EXPECT_TRUE(outcome.Skipped[0].startsWith(QStringLiteral("DM_TEXT: ")));
    // The callback is told of objects being changed; how often is left open.
    EXPECT_GE(recorded, 1);

    // An "@" name that is no domain is skipped, not used as a type name.
    c.ReplaceType = QStringLiteral("@NOPE");
    // Searching again gives fresh hits with CITY ticked once more, so its unchanged type shows
    // that the bad name was skipped.
    hits = CollectDataTypeHits(*p.DataDictionary, c);
    outcome = ::ReplaceDataTypes(hits, *p.DataDictionary, c, {});
    EXPECT_EQ(outcome.Changed, 0);
    EXPECT_EQ(attr("CITY")->DataType->ListName, QStringLiteral("VARCHAR"));

    // Found through its domain and given a plain type: the column leaves the
    // domain, and a type without a length keeps none.
    c.SearchType = QStringLiteral("@DM_TEXT");
    c.IgnoreLength = c.IgnorePrecision = false;
    // Length and precision now count, so they are taken from the column itself to make it match.
    c.SearchLength = attr("NAME")->DataType->Length.toInt();
    c.SearchPrecision = attr("NAME")->DataType->Precision;
    c.ReplaceType = QStringLiteral("INTEGER");
    c.SearchDomains = false;
    hits = CollectDataTypeHits(*p.DataDictionary, c);
    ASSERT_EQ(names(hits), QStringList{"Attribute:CUSTOMER.NAME"});
    outcome = ::ReplaceDataTypes(hits, *p.DataDictionary, c, {});
    EXPECT_EQ(outcome.Changed, 1);
    EXPECT_TRUE(attr("NAME")->DomainID.isEmpty());
    EXPECT_EQ(attr("NAME")->DataType->ListName, QStringLiteral("INTEGER"));
    // Explains the next check: INTEGER takes no length, so the one NAME had as VARCHAR must not
    // stay behind.
    EXPECT_FALSE(p.DataDictionary->DataTypes->GetCapabilities(QStringLiteral("INTEGER")) & dtcLength);
    EXPECT_EQ(attr("NAME")->DataType->Length, QStringLiteral("0"));

    // Preserving the length takes the old one over.
    c = TDataTypeCriteria{};
    c.SearchType = QStringLiteral("VARCHAR");
    c.ReplaceType = QStringLiteral("CHAR");
    c.SearchDomains = false;
    // Finds only CITY: NAME is an INTEGER by now and domains are left out.
    hits = CollectDataTypeHits(*p.DataDictionary, c);
    ::ReplaceDataTypes(hits, *p.DataDictionary, c, {});
    EXPECT_EQ(attr("CITY")->DataType->ListName, QStringLiteral("CHAR"));
    // The fresh criteria ask for no new length, and the 80 from SetUp is carried over to CHAR.
    EXPECT_EQ(attr("CITY")->DataType->Length, QStringLiteral("80"));
}

} // namespace
