// Text search and replace over a model: matching rules, "Found in" texts,
// the scope per target, and what a replace run writes, skips and reports.
#include "editors/core/SearchReplaceCore.h"
#include "foundation/StringUtils.h"
#include "model/BRNDatabaseSettings.h"
#include "project/ProjectFixture.h"

namespace {

class SearchReplace : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        BuildSmallProject(p);
        customer = static_cast<TBRNEntity*>(Entity(p, "CUSTOMER"));
        customer->AddAttribute()->SetName(QStringLiteral("CUSTOMERID"));
        customer->Note = QStringLiteral("Keeps the customers");
    }
    TSearchHits search(const QString& text, bool caseSensitive, bool wholeWords, bool regEx, const QStringList& keys)
    {
        QList<TBRNNamedObject*> objects;
        p.DataDictionary->GetAllObjects(objects);
        TSearchHits hits;
        SearchObjects(TTextSearcher(text, QString(), caseSensitive, wholeWords, regEx), objects, keys, &hits, {});
        return hits;
    }
    static QStringList foundIn(const TSearchHits& hits)
    {
        QStringList result;
        for (const auto& h : hits)
            result << h.ep_objecttype + QLatin1Char('|') + h.ep_objectname + QLatin1Char('|') + h.ep_propname;
        return result;
    }
    TBRNProject p;
    TBRNEntity* customer = nullptr;
    const QStringList names{QStringLiteral("Entity_ObjectName"), QStringLiteral("Attribute_ObjectName")};
};

TEST_F(SearchReplace, MatchingRulesAndFoundInTexts)
{
    // Whole words: ID does not hit CUSTOMERID; "Found in" of an attribute is
    // the table's name, a point and the attribute's name.
    EXPECT_EQ(foundIn(search(QStringLiteral("id"), false, true, false, names)),
              (QStringList{QStringLiteral("Attribute|CUSTOMER.ID|ObjectName"),
                           QStringLiteral("Attribute|ORDERS.ID|ObjectName")}));
    EXPECT_EQ(search(QStringLiteral("id"), false, false, false, names).size(), 3u);
    EXPECT_EQ(search(QStringLiteral("id"), true, false, false, names).size(), 0u);
    // A regular expression ignores case when asked and ignores whole words.
    const TSearchHits re = search(QStringLiteral("^cust\\w*$"), false, true, true, names);
    EXPECT_EQ(foundIn(re), (QStringList{QStringLiteral("Entity|CUSTOMER|ObjectName"),
                                        QStringLiteral("Attribute|CUSTOMER.CUSTOMERID|ObjectName")}));
    EXPECT_EQ(re.front().ep_displaytext, QStringLiteral("<BOLD>CUSTOMER</BOLD>"));
    EXPECT_TRUE(search(QStringLiteral("^cust"), true, false, true, names).empty());
    // A key of another kind names no property; the scope decides what is searched.
    EXPECT_TRUE(search(QStringLiteral("customers"), false, false, false, names).empty());
    EXPECT_EQ(foundIn(search(QStringLiteral("customers"), false, false, false, {QStringLiteral("entity_note")})),
              QStringList{QStringLiteral("Entity|CUSTOMER|note")});
    // Whole words: "_" belongs to a word, so "ID" is no word of "CUSTOMER_ID".
    {
        TTextSearcher whole(QStringLiteral("ID"), QStringLiteral("K"), true, true, false);
        QString out;
        EXPECT_FALSE(whole.Run(QStringLiteral("CUSTOMER_ID"), true, out));
        EXPECT_TRUE(whole.Run(QStringLiteral("ID of CUSTOMER_ID (ID)"), true, out));
        EXPECT_EQ(out, QStringLiteral("K of CUSTOMER_ID (K)"));
    }
    // A pattern that does not compile ends the run before anything is searched.
    EXPECT_THROW(TTextSearcher(QStringLiteral("("), QString(), false, false, true), ERegExError);
}

TEST_F(SearchReplace, ReplaceWritesLiterallySkipsRefusedNamesAndCountsEmptiedTexts)
{
    // Group references in the replacement stay literal.
    {
        TSearchHits hits = search(QStringLiteral("(CUSTOMER)"), false, false, true, {QStringLiteral("Entity_ObjectName")});
        ASSERT_EQ(hits.size(), 1u);
        TTextSearcher re(QStringLiteral("(CUSTOMER)"), QStringLiteral("$1_X"), false, false, true);
        const TReplaceOutcome outcome = ReplaceInResults(re, hits, {});
        EXPECT_EQ(outcome.Changed, 1);
        EXPECT_EQ(customer->GetName(), QStringLiteral("$1_X"));
        customer->SetName(QStringLiteral("CUSTOMER"));
    }
    // Equal text changes nothing and writes nothing.
    {
        TSearchHits hits = search(QStringLiteral("ID"), false, false, false, names);
        int written = 0;
        const TReplaceOutcome outcome =
            ReplaceInResults(TTextSearcher(QStringLiteral("ID"), QStringLiteral("ID"), false, false, false), hits,
                             [&](TBRNNamedObject*) { ++written; });
        EXPECT_EQ(outcome.Processed, 3);
        EXPECT_EQ(outcome.Changed, 0);
        EXPECT_EQ(written, 0);
    }
    // CUSTOMERID -> ID would clash with CUSTOMER.ID: skipped and reported;
    // the other selected hit is replaced, an unticked one is left alone.
    {
        TSearchHits hits = search(QStringLiteral("CUSTOMER"), false, false, false, names);
        ASSERT_EQ(hits.size(), 2u);
        QList<TBRNNamedObject*> recorded;
        const TReplaceOutcome outcome =
            ReplaceInResults(TTextSearcher(QStringLiteral("CUSTOMER"), QString(), true, false, false), hits,
                             [&](TBRNNamedObject* o) { recorded << o; });
        // The entity's name would become empty: refused too.
        EXPECT_EQ(outcome.Changed, 0);
        ASSERT_EQ(outcome.Refused.size(), 2);
        EXPECT_TRUE(outcome.Refused[1].startsWith(QStringLiteral("CUSTOMER.CUSTOMERID: "))) << outcome.Refused[1].toStdString();
        EXPECT_TRUE(recorded.isEmpty());
        EXPECT_EQ(customer->GetName(), QStringLiteral("CUSTOMER"));
    }
    // A replacement that empties a text is a hit and is written.
    {
        TSearchHits hits = search(QStringLiteral("Keeps the customers"), true, false, false, {QStringLiteral("Entity_Note")});
        ASSERT_EQ(hits.size(), 1u);
        const TReplaceOutcome outcome = ReplaceInResults(
            TTextSearcher(QStringLiteral("Keeps the customers"), QString(), true, false, false), hits, {});
        EXPECT_EQ(outcome.Changed, 1);
        EXPECT_TRUE(customer->Note.isEmpty());
    }
}

TEST_F(SearchReplace, ScopeFollowsTheTargetsSwitchesAndBoldPiecesSplit)
{
    TBRNDatabaseSettings settings;
    settings.enabletriggers = false;
    settings.enableviews = true;
    QStringList kinds;
    for (const auto& k : BuildSearchScope(&settings))
        kinds << k.Caption;
    EXPECT_FALSE(kinds.contains(QStringLiteral("Trigger")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("View")));
    settings.enabletriggers = true;
    const auto scope = BuildSearchScope(&settings);
    const auto trigger = std::find_if(scope.begin(), scope.end(), [](const auto& k) { return k.Caption == "Trigger"; });
    ASSERT_NE(trigger, scope.end());
    EXPECT_EQ(trigger->Properties.front().Key, QStringLiteral("Trigger_ObjectName"));
    EXPECT_EQ(scope.back().Properties.front().Key, QStringLiteral("Groupbox_ObjectName"));

    const auto pieces = SplitBoldPieces(QStringLiteral("a<BOLD>b</BOLD>c<BOLD>d</BOLD>"));
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_EQ(pieces[1], qMakePair(QStringLiteral("b"), true));
    EXPECT_EQ(pieces[2], qMakePair(QStringLiteral("c"), false));
}

} // namespace
