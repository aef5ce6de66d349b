// Comparing two data dictionaries in both text modes: equal copies, one
// change of each kind, objects on one side only, schema mappings, ignored
// case, unselected objects, hostile names and bad input.
#include "ComparerFixture.h"

#include "compare/core/Diff.h"
#include "foundation/BRNException.h"
#include "foundation/TaggedText.h"
#include "model/zAttribute.h"
#include "model/zDataType.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

namespace {

// Most tests here follow one path: build a left dictionary, copy it so that the IDs stay equal,
// alter one side, run Compare and look up single differences by object ID. They run both text
// modes, since the same change can show in other lines in DDL than in a description. The fixture's
// differences object is shared by all calls within a test and describes the latest successful
// Compare, so the tests fetch a difference again after each run. Dictionaries made outside a mode
// loop live through both passes, and edits to them must be undone or meant for both.
const char* const cmp_Pg = "postgresql15";

// One row of the model table: the name goes into failure messages, the number picks the builder.
struct ModelCase {
    const char* name;
    int which;  // 0 shop project, 1 live fixture model, 2 hostile model
};

// A new model needs a row here and a branch in the test below, where a number other than 0 and 1
// falls through to the hostile model.
const ModelCase cmp_Models[] = {{"shop", 0}, {"live fixture", 1}, {"hostile", 2}};

} // namespace

// Two copies with equal IDs must give no difference at all, whatever the model contains.
TEST_F(ComparerTest, TwoCopiesCompareUnchangedLineByLine)
{
    for (const ModelCase& model : cmp_Models) {
        TBRNDataDictionary left;
        if (model.which == 0)
            LoadShop(left);
        else if (model.which == 1)
            BuildLive(left, QString::fromLatin1(cmp_Pg));
        else
            BuildHostile(left, QString::fromLatin1(cmp_Pg));
        // Guards against an empty model, for which the equalities below would hold as 0 = 0.
        ASSERT_GT(ComparedCount(left), 3) << model.name;
        const auto right = CopyOf(left);
        // Both texts are taken once, before the first comparison, so a change made to a source in
        // either mode would be noticed.
        const QString leftText = left.SaveToText();
        const QString rightText = right->SaveToText();
        for (bool descriptive : {false, true}) {
            SCOPED_TRACE(std::string(model.name) + (descriptive ? " description" : " DDL"));
            Compare(left, *right, descriptive);
            // One difference is expected for each selected object that is not a connection. With
            // all of them unchanged, the other three counters can only add up to 0.
            EXPECT_EQ(differences.Count(), ComparedCount(left));
            EXPECT_EQ(differences.UnchangedCount, ComparedCount(left));
            EXPECT_EQ(differences.ChangedCount + differences.LeftOnlyCount + differences.RightOnlyCount, 0);
            int tables = 0;
            for (int i = 0; i < differences.Count(); ++i) {
                const TBRNDifference* d = differences.Item(i);
                EXPECT_NE(d->ObjectKind, okRelationship);
                // The two line lists and the details run in step: detail i belongs to line i of
                // both sides.
                EXPECT_EQ(d->LeftLines, d->RightLines);
                EXPECT_EQ(int(d->Details.size()), d->LeftLines.size());
                for (const auto& item : d->Details) {
                    EXPECT_EQ(item->Status, dsUnchanged);
                    EXPECT_EQ(item->LeftString, item->RightString);
                }
                if (d->ObjectClassName == QLatin1String("TBRNEntity")) {
                    ++tables;
                    // A table must give real text. Two empty texts would also compare as equal and
                    // hide a failure to write it.
                    EXPECT_GT(d->LeftLines.size(), 2) << d->LeftName.toStdString();
                }
            }
            EXPECT_GT(tables, 0);
            // The sources were not touched.
            EXPECT_TRUE(left.SaveToText() == leftText);
            // Written as a plain truth test so that a failure does not print two whole models.
            EXPECT_TRUE(right->SaveToText() == rightText);
        }
    }
}

// The left model is built once, while the right one is copied anew in each mode, so the edits do
// not pile up.
TEST_F(ComparerTest, OneChangeOfEachKind)
{
    TBRNDataDictionary left;
    // Holds pointers into the left dictionary. The test uses their IDs to find the counterparts in
    // the copy.
    livefix::livefix_Model parts;
    left.SetDBID(QString::fromLatin1(cmp_Pg));
    parts = livefix::livefix_Build(left);
    // Added before the copies are made and deleted from each of them later, which leaves a table
    // known to the left side only.
    auto* archive = static_cast<TBRNEntity*>(left.AddNew(ClassOf<TBRNEntity>()));
    archive->SetName(QStringLiteral("archive"));
    archive->Selected = true;
    archive->AddAttribute(true)->SetName(QStringLiteral("archived"));
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        auto right = CopyOf(left);
        // Looked up by ID in the copy, since writing through parts.Customer would change the left
        // model instead.
        auto* customer = static_cast<TBRNEntity*>(right->FindByID(parts.Customer->ID));
        auto* orderLine = static_cast<TBRNEntity*>(right->FindByID(parts.OrderLine->ID));
        // A column added in the middle of the customer table.
        TBRNAttribute* phone = customer->AddAttribute(true);
        phone->SetName(QStringLiteral("phone"));
        phone->DataType->SetDataType(QStringLiteral("VARCHAR"));
        phone->DataType->SetLength(QStringLiteral("30"));
        // The new column stands last, and Move brings it to index 2, the third place. With six
        // columns, phone included, it goes from 5 to 2. The columns behind it shift down and must
        // still be paired with their old lines.
        customer->Attributes.Move(customer->Attributes.Count() - 1, 2);
        // INTEGER to BIGINT.
        orderLine->FindAttributeByName(QStringLiteral("quantity"))->DataType->SetDataType(QStringLiteral("BIGINT"));
        // A table only on the right, and one only on the left.
        auto* extra = static_cast<TBRNEntity*>(right->AddNew(ClassOf<TBRNEntity>()));
        extra->SetName(QStringLiteral("supplier"));
        extra->Selected = true;
        TBRNAttribute* key = extra->AddAttribute(true);
        key->SetName(QStringLiteral("supplier_id"));
        key->DataType->SetDataType(QStringLiteral("INTEGER"));
        key->SetPrimaryKey(true);
        // archive itself stays alive in the left dictionary; only the copy with the same ID goes.
        right->Delete(right->FindByID(archive->ID));

        Compare(left, *right, descriptive);
        // One table was added and one removed, so each one-sided counter must be exactly 1, next
        // to the changed tables.
        EXPECT_EQ(differences.RightOnlyCount, 1);
        EXPECT_EQ(differences.LeftOnlyCount, 1);

        const TBRNDifference* added = Find(customer->ID);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Status, dsChanged);
        const QStringList addedLines = ChangedLines(added);
        if (descriptive) {
            // The left part between the two bars is empty because the line has no partner. The
            // exact match also proves that the shifted columns after phone are not reported.
            EXPECT_EQ(addedLines, QStringList{QStringLiteral("Right only||phone VARCHAR(30)")});
        } else {
            // In DDL the number of affected lines is left open. Added and changed lines are
            // allowed, but a left-only line is not, as nothing was taken away from the table.
            ASSERT_FALSE(addedLines.isEmpty());
            EXPECT_TRUE(addedLines.join(u'\n').contains(QLatin1String("phone"))) << addedLines.join(u'\n').toStdString();
            for (const QString& line : addedLines)
                EXPECT_TRUE(line.startsWith(QLatin1String("Right only|")) || line.startsWith(QLatin1String("Changed|")))
                    << line.toStdString();
        }

        const TBRNDifference* retyped = Find(orderLine->ID);
        ASSERT_TRUE(retyped);
        EXPECT_EQ(retyped->Status, dsChanged);
        const QStringList typeLines = ChangedLines(retyped);
        // Changing a type must alter one line in place, not give a removed line and an added one.
        ASSERT_EQ(typeLines.size(), 1) << typeLines.join(u'\n').toStdString();
        // ChangedLines joins status, left text and right text with bars, so the parts are 0, 1 and
        // 2. This works as long as the line itself contains no bar.
        const QStringList sides = typeLines.first().split(u'|');
        EXPECT_EQ(sides.at(0), QStringLiteral("Changed"));
        // Only the type word is highlighted on each side.
        EXPECT_EQ(sides.at(1).count(QLatin1String("<BOLD>")), 1);
        EXPECT_EQ(sides.at(2).count(QLatin1String("<BOLD>")), 1);
        EXPECT_TRUE(sides.at(1).contains(QLatin1String("<BOLD>INTEGER</BOLD>"))) << sides.at(1).toStdString();
        EXPECT_TRUE(sides.at(2).contains(QLatin1String("<BOLD>BIGINT</BOLD>"))) << sides.at(2).toStdString();
        if (descriptive)
            EXPECT_EQ(sides.at(2), QStringLiteral("quantity <BOLD>BIGINT</BOLD> DEFAULT 1 NOT NULL CONSTRAINT "
                                                  "ck_order_line_quantity CHECK (quantity > 0)"));

        // Without highlighting the words stay plain.
        Compare(left, *right, descriptive, false, nullptr, QString(), false);
        // The last argument of Compare switched highlighting off. This run also refilled
        // differences, so the checks below read its result and not the one before.
        EXPECT_FALSE(ChangedLines(Find(orderLine->ID)).join(u'\n').contains(QLatin1String("<BOLD>")));

        // The ID of supplier exists in the right dictionary only.
        const TBRNDifference* rightOnly = Find(extra->ID);
        ASSERT_TRUE(rightOnly);
        EXPECT_EQ(rightOnly->Status, dsRightOnly);
        EXPECT_EQ(rightOnly->RightName, QStringLiteral("supplier"));
        EXPECT_EQ(rightOnly->LeftName, QString());
        // Without any lines, the padding check and the loop below would pass without testing
        // anything.
        ASSERT_GT(rightOnly->RightLines.size(), 0);
        // The side that lacks the object is filled with empty strings, one for each line of the
        // other side, so both columns keep the same length.
        EXPECT_EQ(rightOnly->LeftLines, QStringList(rightOnly->RightLines.size(), QString()));
        EXPECT_EQ(int(rightOnly->Details.size()), rightOnly->RightLines.size());
        for (const auto& item : rightOnly->Details) {
            EXPECT_EQ(item->Status, dsRightOnly);
            EXPECT_EQ(item->LeftString, QString());
        }

        // The mirror case: text on the left, and on the right as many empty strings as the left
        // has lines.
        const TBRNDifference* leftOnly = Find(archive->ID);
        ASSERT_TRUE(leftOnly);
        EXPECT_EQ(leftOnly->Status, dsLeftOnly);
        EXPECT_EQ(leftOnly->LeftName, QStringLiteral("archive"));
        EXPECT_EQ(leftOnly->RightLines, QStringList(leftOnly->LeftLines.size(), QString()));
        for (const auto& item : leftOnly->Details) {
            EXPECT_EQ(item->Status, dsLeftOnly);
            EXPECT_EQ(item->RightString, QString());
        }
        // The untouched view.
        EXPECT_EQ(Find(parts.View->ID)->Status, dsUnchanged);
    }
}

// Three separate checks share one left model that lives through both modes. Each works on its own
// copy, and what it changes on the left is set back before the next pass.
TEST_F(ComparerTest, SchemaMappingIgnoredCaseAndSelection)
{
    TBRNDataDictionary left;
    left.SetDBID(QString::fromLatin1(cmp_Pg));
    livefix::livefix_Model parts = livefix::livefix_Build(left);
    // Set before copying, so both sides start with s1 and only the right customer is then moved to
    // s2.
    parts.Customer->SchemaName = QStringLiteral("s1");
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        auto right = CopyOf(left);
        static_cast<TBRNEntity*>(right->FindByID(parts.Customer->ID))->SchemaName = QStringLiteral("s2");

        Compare(left, *right, descriptive);
        // Without a mapping the schema name alone is enough to make the table differ.
        EXPECT_EQ(Find(parts.Customer->ID)->Status, dsChanged);

        TBRNStringMappingList mappings;
        // The pair is given as left name, then right name. Both are replaced by one joint name,
        // s1<>s2, so customer is called s1<>s2.customer on either side and the texts become equal.
        mappings.Add(QStringLiteral("s1"), QStringLiteral("s2"));
        Compare(left, *right, descriptive, false, &mappings);
        const TBRNDifference* mapped = Find(parts.Customer->ID);
        EXPECT_EQ(mapped->Status, dsUnchanged) << ChangedLines(mapped).join(u'\n').toStdString();
        EXPECT_EQ(mapped->LeftName, QStringLiteral("s1<>s2.customer"));
        EXPECT_EQ(mapped->RightName, QStringLiteral("s1<>s2.customer"));
        EXPECT_TRUE(mapped->LeftLines.join(u'\n').contains(QLatin1String("s1<>s2")));
        // Counts the whole model, so tables that mention customer in their text must come out
        // equal as well.
        EXPECT_EQ(differences.ChangedCount, 0);
        // The mapping renamed the copies only.
        EXPECT_EQ(static_cast<TBRNEntity*>(right->FindByID(parts.Customer->ID))->SchemaName, QStringLiteral("s2"));

        // Texts that differ only in letter case.
        auto upper = CopyOf(left);
        // The copy was made before either comment is set. The right side then says "ALL ORDERS"
        // and the left "All orders", which differ in case alone.
        static_cast<TBRNEntity*>(upper->FindByID(parts.Order->ID))->Comment = QStringLiteral("ALL ORDERS");
        parts.Order->Comment = QStringLiteral("All orders");
        Compare(left, *upper, descriptive);
        EXPECT_EQ(Find(parts.Order->ID)->Status, dsChanged);
        // The fourth argument turns on ignoring case. Texts are folded to upper case before
        // comparing, and the result keeps the folded form, so the left line shows "ALL ORDERS"
        // too.
        Compare(left, *upper, descriptive, true);
        const TBRNDifference* folded = Find(parts.Order->ID);
        EXPECT_EQ(folded->Status, dsUnchanged);
        EXPECT_TRUE(folded->LeftLines.join(u'\n').contains(QLatin1String("ALL ORDERS")));
        // The whole line is folded, not just the comment in it.
        for (const auto& item : folded->Details)
            EXPECT_EQ(item->LeftString, item->LeftString.toUpper());
        // left is used again in the next mode, so the comment must not stay behind.
        parts.Order->Comment.clear();

        // An unselected object on either side gives no difference at all.
        auto unselected = CopyOf(left);
        // The view is still present in both dictionaries. Being unselected on one side must drop
        // the pair and not turn it into a left-only or right-only object.
        unselected->FindByID(parts.View->ID)->Selected = false;
        Compare(left, *unselected, descriptive);
        EXPECT_EQ(Find(parts.View->ID), nullptr);
        // The other direction: right was copied while the view was still selected, so now only the
        // left one is off.
        parts.View->Selected = false;
        Compare(left, *right, descriptive);
        EXPECT_EQ(Find(parts.View->ID), nullptr);
        // Selected again, or the next pass would copy an unselected view and its first check would
        // prove nothing.
        parts.View->Selected = true;
    }
}

TEST_F(ComparerTest, RelationshipsShowInTheirChildTablesOnly)
{
    TBRNDataDictionary left;
    left.SetDBID(QString::fromLatin1(cmp_Pg));
    livefix::livefix_Model parts = livefix::livefix_Build(left);
    // Selects the relationships too, so that their absence from the result comes from their kind
    // and not from a missing selection.
    left.SelectAll();
    auto right = CopyOf(left);
    QList<TBRNNamedObject*> relationships;
    right->GetRelationships(relationships);
    ASSERT_FALSE(relationships.isEmpty());
    TBRNRelationship* toCustomer = nullptr;
    // Looks in the copy for a relationship whose child is the order table. Only the child end is
    // tested, and with several matches the last one is kept.
    for (TBRNNamedObject* object : relationships) {
        QString parentID;
        QString childID;
        if (object->GetConnectionEnds(parentID, childID) && childID == parts.Order->ID)
            toCustomer = static_cast<TBRNRelationship*>(object);
    }
    ASSERT_TRUE(toCustomer);
    // Changed on the right side alone and before the loop, so it holds for both modes.
    toCustomer->DeleteRule = raSetNull;
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, *right, descriptive);
        for (int i = 0; i < differences.Count(); ++i)
            EXPECT_FALSE(differences.Item(i)->ObjectKind == okRelationship
                         || differences.Item(i)->ObjectKind == okSubCategoryConnection);
        // ComparedCount leaves out both connection kinds, so an extra entry for a relationship
        // would break this equality.
        EXPECT_EQ(differences.Count(), ComparedCount(left));
        // The changed rule shows in the child table only.
        EXPECT_EQ(Find(parts.Order->ID)->Status, dsChanged);
        EXPECT_EQ(Find(parts.Customer->ID)->Status, dsUnchanged);
        // Exactly one table may change, which rules out the rule being reported a second time
        // elsewhere.
        EXPECT_EQ(differences.ChangedCount, 1);
    }
}

// Names and comments full of markup, quotes and non-ASCII characters must come through the
// comparison, the highlighting and the stored form without losing anything.
TEST_F(ComparerTest, HostileNamesAndTextsReachTextsAndDetailsUnharmed)
{
    TBRNDataDictionary left;
    BuildHostile(left, QString::fromLatin1(cmp_Pg));
    auto right = CopyOf(left);
    // Every table's comment gets another hostile text on the right.
    QList<TBRNNamedObject*> tables;
    right->GetEntities(tables);
    // A loop over a few or no tables would say little, so the model has to be large enough first.
    ASSERT_GT(tables.size(), 10);
    // Appended to the existing comment, so what was there is tested along with markup characters,
    // both kinds of quotes and a non-ASCII character.
    for (TBRNNamedObject* object : tables)
        static_cast<TBRNEntity*>(object)->Comment += QStringLiteral(" <&> \"\u65e5\" it's");
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, *right, descriptive);
        // Each table was edited and nothing else was, so the two numbers must agree.
        EXPECT_EQ(differences.ChangedCount, tables.size());
        for (TBRNNamedObject* object : tables) {
            auto* table = static_cast<TBRNEntity*>(object);
            const TBRNDifference* d = Find(table->ID);
            ASSERT_TRUE(d);
            // Only comments were changed, so the name of the right table is the expected name for
            // both sides.
            EXPECT_EQ(d->LeftName, table->GetUnquotedQualifiedName());
            EXPECT_EQ(d->RightName, table->GetUnquotedQualifiedName());
            if (descriptive)
                EXPECT_EQ(d->RightLines.first(), QStringLiteral("Name: ") + table->GetUnquotedQualifiedName());
            bool commentSeen = false;
            for (const auto& item : d->Details) {
                // Every detail line survives its stored form.
                const QString saved = item->SaveToText();
                // Saving has to escape markup in the line and reading has to undo it, otherwise a
                // line with < or & would be cut short or altered.
                EXPECT_EQ(ReadXMLTag(QStringLiteral("LEFTSTRING"), saved), item->LeftString);
                EXPECT_EQ(ReadXMLTag(QStringLiteral("RIGHTSTRING"), saved), item->RightString);
                // Looks for the quoted character only. The rest of the added text has an
                // apostrophe, which an SQL string literal has to double.
                commentSeen = commentSeen || item->RightString.contains(QStringLiteral("\"\u65e5\""));
            }
            EXPECT_TRUE(commentSeen) << table->GetName().toStdString();
        }
    }
}

TEST_F(ComparerTest, BadInputIsReportedAndStopsTheComparison)
{
    TBRNDataDictionary left;
    BuildLive(left, QString::fromLatin1(cmp_Pg));
    const auto right = CopyOf(left);
    // A marker entry. It must survive the failing calls below, which shows that input is checked
    // before old results are cleared.
    differences.Add(QStringLiteral("kept"), dsChanged, true);
    // Runs a call and returns the message of its EBRNException, or an empty string if nothing was
    // thrown. A missing exception thus fails the comparison with the expected text; other
    // exception types pass through.
    const auto message = [&](const std::function<void()>& run) {
        try {
            run();
        } catch (const EBRNException& e) {
            return e.Message();
        }
        return QString();
    };
    // The left dictionary is missing here and the right one in the next call, once in each text
    // mode.
    EXPECT_EQ(message([&] {
                  CompareDataDictionaries(nullptr, right.get(), &differences, options, nullptr, QString(), false,
                                          false, true, false);
              }),
              QStringLiteral("Missing source and/or reference data dictionary."));
    EXPECT_EQ(message([&] {
                  CompareDataDictionaries(&left, nullptr, &differences, options, nullptr, QString(), false, true,
                                          true, false);
              }),
              QStringLiteral("Missing source and/or reference data dictionary."));
    // A comparer that was never given its dictionaries must report the same message as the
    // function.
    TBRNDDComparer comparer;
    EXPECT_EQ(message([&] { comparer.Compare(&differences, false, false, QString(), true, false); }),
              QStringLiteral("Missing source and/or reference data dictionary."));

    // An invalid regular expression names its rule; nothing is compared.
    TBRNComparisonRules rules;
    auto good = std::make_unique<TBRNComparisonRule>();
    good->SetName(QStringLiteral("plain"));
    // A lone parenthesis would be an invalid expression, but this rule is plain text and therefore
    // valid. The error has to name the second rule, not this one.
    good->TextToFind = QStringLiteral("(");
    rules.push_back(std::move(good));
    auto bad = std::make_unique<TBRNComparisonRule>();
    bad->SetName(QStringLiteral("broken <rule>"));
    bad->TextToFind = QStringLiteral("TABLESPACE (");
    bad->IsRegularExpression = true;
    rules.push_back(std::move(bad));
    const QString rulesText = ComparisonRulesToText(rules);
    for (bool descriptive : {false, true}) {
        const QString text = message([&] {
            CompareDataDictionaries(&left, right.get(), &differences, options, nullptr, rulesText, false, descriptive,
                                    true, false);
        });
        EXPECT_TRUE(text.contains(QLatin1String("\"broken <rule>\""))) << text.toStdString();
        // Still just the marker entry, so the rules were checked before the list was touched.
        ASSERT_EQ(differences.Count(), 1);
        EXPECT_EQ(differences.Item(0)->ObjectID, QStringLiteral("kept"));
    }
    // Applied to a text directly, the engine's failure carries the rule's name as well.
    EXPECT_TRUE(message([&] { TBRNDDComparer::ApplyComparisonRules(QStringLiteral("x"), rulesText); })
                    .contains(QLatin1String("broken <rule>")));
}

TEST_F(ComparerTest, RulesMakeDifferencesDisappear)
{
    TBRNDataDictionary left;
    left.SetDBID(QString::fromLatin1(cmp_Pg));
    livefix::livefix_Model parts = livefix::livefix_Build(left);
    auto right = CopyOf(left);
    // Differs from the left comment in a single word, which the rule below makes equal.
    static_cast<TBRNEntity*>(right->FindByID(parts.Customer->ID))->Comment = QStringLiteral("People and firms that buy");
    TBRNComparisonRules rules;
    auto rule = std::make_unique<TBRNComparisonRule>();
    rule->SetName(QStringLiteral("order is buy"));
    // CaseSensitive is not set, so this finds the word in lower case as well.
    rule->TextToFind = QStringLiteral("ORDER");
    rule->ReplaceText = QStringLiteral("buy");
    // Leaves longer words that merely contain these letters alone.
    rule->WholeWordsOnly = true;
    rules.push_back(std::move(rule));
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, *right, descriptive);
        // Shows that the tables differ without the rule; otherwise the next check would prove
        // nothing.
        EXPECT_EQ(Find(parts.Customer->ID)->Status, dsChanged);
        Compare(left, *right, descriptive, false, nullptr, ComparisonRulesToText(rules));
        EXPECT_EQ(Find(parts.Customer->ID)->Status, dsUnchanged);
        // Both sides were rewritten.
        EXPECT_TRUE(Find(parts.Customer->ID)->LeftLines.join(u'\n').contains(QLatin1String("that buy")));
        // The rule runs over the text of each object, but changes both sides alike, so it brings
        // no new differences with it.
        EXPECT_EQ(differences.ChangedCount, 0);
    }
}

TEST_F(ComparerTest, LinesWithEqualHashesStillDiffer)
{
    // Two words whose CRC-32 values are equal.
    const QString a = QStringLiteral("plumless");
    const QString b = QStringLiteral("buckeroo");
    // The test only makes sense while these two words collide. If the hash changes, it stops here
    // instead of passing for the wrong reason.
    ASSERT_EQ(TextHash(a, false, false), TextHash(b, false, false));
    TBRNDataDictionary left;
    left.SetDBID(QString::fromLatin1(cmp_Pg));
    livefix::livefix_Model parts = livefix::livefix_Build(left);
    // Set before the copy is made; the copy then gets the other word, so this comment is the only
    // thing that differs.
    parts.Order->Comment = a;
    auto right = CopyOf(left);
    static_cast<TBRNEntity*>(right->FindByID(parts.Order->ID))->Comment = b;
    for (bool descriptive : {false, true}) {
        SCOPED_TRACE(descriptive ? "description" : "DDL");
        Compare(left, *right, descriptive);
        const TBRNDifference* d = Find(parts.Order->ID);
        // Equal hashes may only suggest equal lines. A comparison that trusted them alone would
        // call this table unchanged.
        EXPECT_EQ(d->Status, dsChanged);
        const QStringList lines = ChangedLines(d);
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(QLatin1String("Changed|")));
        // Finding the differing words inside the line must not be fooled by the equal hashes
        // either.
        EXPECT_TRUE(lines.first().contains(QLatin1String("<BOLD>"))) << lines.first().toStdString();
    }
}
